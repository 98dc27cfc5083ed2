// The expense editor shown offscreen on a small company with suppliers: expenses typed and stored
// whole (supplier by name, lines by code, supplier reference and scanned bar code), their stock
// brought in, the purchase prices updated, modified and deleted; expenses without contents; a
// supplier without VAT; every failed write leaving the tables as they were; the number switch and
// the date rules; a few hundred generated expenses whose stored figures give what was shown.
// The stored tables are read back by python3-dbfread.
#include "documents/edgastos.h"
#include "documents/guardardoc.h"

#include "documentos_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/comun/dbfread.h"
#include "tests/comun/otro_puesto.h"
#include "tests/core/raiz_prueba.h"

#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/comun.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/reloj.h"

#include "platform/db/faults.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QKeyEvent>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

// QString lives in the global namespace, and gtest finds this printer by argument-dependent lookup
// there. Moved into the anonymous namespace below it would not be found, and a failed comparison
// would no longer show the text in quotes.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace docprueba;

namespace {

// Rounding to the cent, half away from zero, computed here apart from the suite's own.
double R(double x)
{
    // The 1e-7 lifts products that binary arithmetic leaves just under a half cent: 37,5 × 0,15 is
    // 5,625, so 562,5 + 0,5 floors to 563 and gives 5,63. The sign is taken off first and put back
    // after, so that negative amounts round away from zero too.
    const double a = std::floor(std::fabs(x) * 100 + 0.5 + 1e-7) / 100;
    return x < 0 ? -a : a;
}

// One article of the test company. The reference in rfaprov is a second way to find the article
// from the code cell of a line.
struct Articulo {
    const char *codigo, *descripcion, *rfaprov;
    double compra;
    int iva; // index into TiposIVA: 0 → 0 %, 1 → 4 %, 2 → 10 %, 3 → 21 %
};
// Each article has another purchase price, so a line that took the wrong article shows it in its
// price. The order does not matter, as the tests look articles up by code.
const Articulo kArticulos[] = {
    {"ART1", "Camisa de algodón", "PROV-1", 6, 3},
    {"ART2", "Pantalón vaquero", "", 20, 2},
    {"1234", "Gorra de visera", "", 2.5, 3}, // read as the bar code 0000000012345
};

// One supplier of the test company, with what the editor copies into an expense when the supplier
// is picked. The heading in epigrafe counts from 0.
struct Proveedor {
    const char *codigo, *nombre, *nombref, *cif;
    int epigrafe; // -1: blank
    double retencion;
    bool exento;
    const char *formaPago, *diasPago;
};
// The first supplier fills everything the editor can copy: tax name, heading, withholding and two
// instalments. The second covers the gaps: no tax name, so the plain name is used; a blank
// heading, which has to become 0; and exemption from VAT.
const Proveedor kProveedores[] = {
    {"000001", "Mayorista Norte", "Mayorista Norte S.A.", "A11111111", 3, 15, false, "30/60 días",
     "5"},
    {"000002", "Importador Canario", "", "B22222222", -1, 0, true, "Contado", ""},
};

// Holds one test company and at most one editor over it. A test calls Empresa() first, then
// Nuevo() or Abrir() to show an editor, fills it through the helpers and stores with Aceptar().
// The results are read back from the tables, not from the editor.
class EdGas : public ::testing::Test {
protected:
    // The expected values depend on this date: new numbers begin with 26, the "H" key writes
    // 14/03/2026, and the dates typed in the tests are compared with one another within that same
    // month.
    void SetUp() override { FijarReloj(QDateTime(QDate(2026, 3, 14), QTime(10, 0))); }
    // The order matters: the editor goes first because it works on the data module and the tables,
    // the global DM1 is cleared before its object is destroyed so that it never points to a dead
    // one, and the root goes once nothing uses its tables.
    void TearDown() override
    {
        ed_.reset();
        DM1 = nullptr;
        dm_.reset();
        LiberarTablaRed();
        raiz_.reset();
        LiberarReloj();
    }

    // Builds the company from nothing and may be called again within a test, as the size and batch
    // tests do. What a former call left is released first, in the same order as in TearDown. The
    // mode decides which extra tables the lines work with.
    void Empresa(Modo m = Ninguno)
    {
        ed_.reset();
        DM1 = nullptr;
        dm_.reset();
        LiberarTablaRed();
        raiz_.reset();
        raiz_ = std::make_unique<RaizDePrueba>();
        CrearTablas(m);
        db::Table a;
        AbrirEn(a, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        for (const Articulo &x : kArticulos) {
            // CrearTablas may have made the article already. It is then edited, and its STOCK is
            // left as it was: the tests count from 14 for ART1 and 5 for ART2, while the appended
            // 1234 starts with nothing.
            if (a.findKey({QString::fromLatin1(x.codigo)})) {
                a.edit();
            } else {
                a.append();
                a.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(x.codigo));
            }
            a.fieldByName(QStringLiteral("DESCRIPCIO"))
                .setAsString(QString::fromUtf8(x.descripcion));
            a.fieldByName(QStringLiteral("RFAPROV")).setAsString(QString::fromLatin1(x.rfaprov));
            a.fieldByName(QStringLiteral("COMPRA")).setAsFloat(x.compra);
            // Sale prices far from any purchase price, so that a line priced from a tariff would
            // be noticed, and so that an unwanted price update shows as a change from 99 or 88.
            a.fieldByName(QStringLiteral("VENTA1")).setAsFloat(99);
            a.fieldByName(QStringLiteral("VENTA2")).setAsFloat(88);
            // The article holds the position of the rate, not the percentage: 3 here becomes "21"
            // in a line.
            a.fieldByName(QStringLiteral("IVA")).setAsFloat(x.iva);
            a.post();
        }
        CrearTablaSiFalta(QStringLiteral("PROVEEDO"), true, QString());
        db::Table p;
        AbrirEn(p, QStringLiteral("PROVEEDO"), QStringLiteral("CODIGO"));
        for (const Proveedor &x : kProveedores) {
            p.append();
            auto s = [&p](const char *f, const char *v) {
                p.fieldByName(QString::fromLatin1(f)).setAsString(QString::fromUtf8(v));
            };
            s("CODIGO", x.codigo);
            s("NOMBRE", x.nombre);
            s("NOMBREF", x.nombref);
            s("CIF", x.cif);
            s("FORMAPAGO", x.formaPago);
            s("DIASPAGO", x.diasPago);
            // A negative heading leaves the field unwritten, so it is stored blank and not as 0.
            if (x.epigrafe >= 0)
                p.fieldByName(QStringLiteral("EPIGRAFE")).setAsFloat(x.epigrafe);
            p.fieldByName(QStringLiteral("RETENCION")).setAsFloat(x.retencion);
            p.fieldByName(QStringLiteral("EXENTO")).setAsBoolean(x.exento);
            p.post();
        }
        // The list is global and would grow with each company if it were not cleared. Its texts
        // count from 1 and the stored index from 0, so heading 3 reads "Epígrafe 4".
        ListaEpigrafes.clear();
        for (int i = 1; i <= 10; ++i)
            ListaEpigrafes << QStringLiteral("Epígrafe %1").arg(i);
        // These options are global and outlive a test. Some tests change them, and storing an
        // expense with VAT included changes IvaIncluidoGD by itself, so they are put back here for
        // each company. A test that needs another value must set it after this call.
        OpcionesDM.PagoPendientePorOmision[tdGastos] = true;
        OpcionesDM.IvaIncluidoGD = false;
        EmpresaEnRE = false;
        RetencionSobreTotal = false;
        ModificarCompra = false;
        dm_ = std::make_unique<TDM1>();
        DM1 = dm_.get();
    }

    void Editor()
    {
        // The old editor is destroyed before the new one is made. The assignment alone would build
        // the second while the first was still alive, with both open on the same tables.
        ed_.reset();
        ed_ = std::make_unique<TEdGas>(nullptr);
        ed_->setModal(false);
    }
    void Nuevo()
    {
        ReiniciarTecleo(); // no earlier keys count as a reader's
        Editor();
        // Preparar(1) starts a new expense, while Preparar(0), used in Abrir, loads the record the
        // table stands on.
        ed_->Preparar(1);
        ASSERT_TRUE(MostrarActiva(ed_.get()));
    }
    void Abrir(const QString &numero)
    {
        Editor();
        // The series is the first three characters of a number, blank here. The filter is set
        // before the search, because the search has to find the record within it, and the key must
        // have the full ten characters of the field.
        FiltrarSerie(ed_->Tabla, QStringLiteral("   "));
        ASSERT_TRUE(ed_->Tabla.findKey({AjustarAncho(numero, 10)}));
        ed_->Preparar(0);
        ASSERT_TRUE(MostrarActiva(ed_.get()));
    }
    // Typing into an edit bound to the header and leaving it.
    void Teclear(QLineEdit *edit, const QString &texto)
    {
        // The whole text is selected so that typing replaces it. The typing itself is done by the
        // free function of the same name, which this member hides, hence the leading colons.
        Enfocar(edit);
        edit->selectAll();
        ::Teclear(edit, texto);
        // The value is taken when the edit loses the focus, so the focus must really move: to the
        // tax id, or to the supplier's invoice number when the tax id is the one being typed.
        Enfocar(edit == ed_->EditCIF ? static_cast<QLineEdit *>(ed_->EditNUMFACTURA)
                                     : static_cast<QLineEdit *>(ed_->EditCIF));
    }
    void Lineas(const QList<Linea> &lineas)
    {
        // Replaces the rows of the grid as a whole, so a shorter list also removes lines. Nothing
        // is typed, so the totals are brought up to date by an explicit Calcula().
        ed_->PonerFilas(Filas(lineas));
        ed_->Calcula();
    }
    // A code typed into the code cell of a data row (from 1) and committed.
    void Codigo(int row, const QString &codigo)
    {
        // Row 0 holds the headings. A row past the end is added and given the defaults of a normal
        // line, such as quantity 1, before the code is written. Rows are meant to be added one
        // after another.
        if (row >= ed_->GridCont->RowCount()) {
            ed_->GridCont->setRowCount(row + 1);
            ed_->LineaNormal(row);
        }
        ed_->GridCont->setCells(1, row, codigo);
        // Writing the cell does not look the article up. This call does, and fills in description,
        // price and VAT as when the cell is left.
        ed_->ArticuloEnLinea(1, row);
    }
    // A bar code read at a reader's speed into the current row.
    void Lectura(const QString &codigo)
    {
        // The limit is a fraction of a day: 0,0864 seconds for a character. Text that comes in
        // faster than that counts as read by a bar code reader and not typed by hand.
        OpcionesDM.TiempoPorCaracterLector = 0.0864 / 86400;
        ReiniciarTecleo();
        // Three key times one unit apart, 1000, 1001 and 1002, are what makes the next code count
        // as a reading. The earlier measurements were dropped just before, so that slow keys
        // cannot spoil it.
        for (quint64 t = 0; t < 3; ++t)
            MedirTecleo(1, 1000 + t);
        // The row is asked for on each call, because a reading may move the cursor to another
        // line.
        const int row = ed_->GridCont->Row();
        ed_->GridCont->setCells(1, row, codigo);
        ed_->ArticuloEnLinea(1, row);
    }
    // Presses the accept button and says whether the editor closed, which it does only when the
    // expense was stored. A refusal or a failed write leaves it visible, so false means that
    // nothing was accepted.
    bool Aceptar()
    {
        ed_->BtnAceptar->click();
        QCoreApplication::processEvents();
        return !ed_->isVisible();
    }

    // Every field of every record in the header, line, instalment and article tables, as text. Two
    // equal lists mean that a failed store left no trace in these four. The size and batch tables
    // are not part of it.
    QStringList Instantanea() const
    {
        QStringList filas;
        for (const QString &t : {TablaCabecera(tdGastos), TablaLineas(), TablaPlazos(),
                                 QStringLiteral("ARTICULO.DBF")}) {
            // A table opened afresh and read-only shows what is stored and not what the editor has
            // pending in its own record.
            db::Table x;
            x.setDatabaseName(DirDatos);
            x.setTableName(t);
            x.setReadOnly(true);
            x.open();
            for (x.first(); !x.eof(); x.next()) {
                QStringList campos;
                for (int i = 0; i < x.fieldCount(); ++i)
                    campos << x.field(i).asString();
                filas << t + u':' + campos.join(u'|');
            }
        }
        return filas;
    }
    // Keeps the rows whose text field begins with the prefix. Line references begin with the kind
    // letter and the number, so the prefix "G   2600001" picks the lines of that expense.
    static QJsonArray Donde(const QJsonArray &filas, const QString &campo, const QString &prefijo)
    {
        QJsonArray r;
        for (const QJsonValue &v : filas)
            if (v.toObject().value(campo).toString().startsWith(prefijo))
                r.append(v);
        return r;
    }
    // Opens the table again on each call in order to read the stored value. An unknown code gives
    // -1, which no test expects, so a missing article fails the comparison.
    static double Campo(const QString &tabla, const QString &codigo, const char *campo)
    {
        db::Table a;
        AbrirEn(a, tabla, QStringLiteral("CODIGO"));
        return a.findKey({codigo}) ? a.fieldByName(QString::fromLatin1(campo)).asFloat() : -1;
    }
    static double Stock(const QString &codigo)
    {
        return Campo(QStringLiteral("ARTICULO"), codigo, "STOCK");
    }
    // A row that does not exist gives an empty object, whose values read as 0, false and empty
    // text. A check for zero therefore means something only beside another that proves the row is
    // there.
    QJsonObject Cabecera(int i = 0) const
    {
        const QJsonArray cab = dbfread::Leer(DirDatos, QStringLiteral("GASTOS1"));
        return i < cab.size() ? cab[i].toObject() : QJsonObject();
    }

    // Declared first, so that the application exists before any widget is made.
    QApplication &aplicacion_ = AplicacionDeWidgets();
    // Members are destroyed from last to first, so even without TearDown the editor would go
    // before the data module, and the module before the root.
    std::unique_ptr<RaizDePrueba> raiz_;
    std::unique_ptr<TDM1> dm_;
    std::unique_ptr<TEdGas> ed_;
};

// The fields are code, description, size or batch, colour or expiry, quantity, price, discount and
// VAT. The bases are 4 × 6 = 24 at 21 % and 2 × 20 less 10 % = 36 at 10 %, and storing them adds 4
// to ART1 and 2 to ART2.
const QList<Linea> kDos = {
    {"ART1", "Camisa de algodón", "", "", "4", "6", "0", "21"},
    {"ART2", "Pantalón vaquero", "", "", "2", "20", "10", "10"},
};

} // namespace

// Follows one expense from the empty editor to the tables: supplier, three ways of entering a
// line, totals on screen, then header, lines, instalments and stock as stored. The screen is
// checked before storing, so a failure tells which half is wrong.
TEST_F(EdGas, ANewExpenseTypedWholeIsStoredWithItsLinesInstalmentsAndStockIn)
{
    Empresa();
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    EXPECT_EQ(ed_->windowTitle(), QStringLiteral("Edición de Gastos"));
    // The year of the fixed clock followed by the first number of the company.
    EXPECT_EQ(ed_->EditNUMERO->text(), QStringLiteral("2600001"));
    ASSERT_EQ(ed_->GridCont->RowCount(), 2) << "one new empty line";
    // Deductibility is the document's own: picking a supplier leaves it.
    ed_->EditDEDUCIBLE->setCurrentIndex(2);
    // The name typed is the supplier's plain one. Leaving the edit finds the supplier and replaces
    // the text with the tax name, together with the other data checked below.
    Teclear(ed_->EditNOMBREF, QStringLiteral("Mayorista Norte"));
    // Reads the editor's pending record, which is not stored yet.
    auto h = [this](const char *campo) -> db::Field & {
        return ed_->Tabla.fieldByName(QString::fromLatin1(campo));
    };
    EXPECT_EQ(h("NOMBREF").asString(), QStringLiteral("Mayorista Norte S.A."));
    EXPECT_EQ(h("CIF").asString(), QStringLiteral("A11111111"));
    EXPECT_EQ(h("EPIGRAFE").asFloat(), 3);
    EXPECT_EQ(ed_->EditEPIGRAFE->currentText(), QStringLiteral("Epígrafe 4"));
    EXPECT_EQ(h("RETENCION").asFloat(), 15);
    EXPECT_TRUE(ed_->EditRETIENE->isChecked());
    EXPECT_EQ(h("DIASPAGO").asString().trimmed(), QStringLiteral("5"));
    EXPECT_EQ(ed_->EditFORMAPAGO->currentText(), QStringLiteral("30/60 días"));
    EXPECT_EQ(h("DEDUCIBLE").asFloat(), 2);
    Teclear(ed_->EditNUMFACTURA, QStringLiteral("FN-881"));

    // By code, by the supplier's reference, and a bar code read three times: one line of 3.
    Codigo(1, QStringLiteral("ART1"));
    EXPECT_EQ(ed_->GridCont->Cells(ColPrecio, 1), QStringLiteral("6,00")) << "COMPRA, no tariff";
    ed_->GridCont->setCells(ColCantidad, 1, QStringLiteral("4"));
    Codigo(2, QStringLiteral("PROV-1"));
    EXPECT_EQ(ed_->GridCont->Cells(1, 2), QStringLiteral("ART1"));
    // Leaves an empty third line for the reader, and the cursor has to be put on it because
    // Lectura writes in the current row.
    Codigo(3, QString());
    ed_->IrACelda(1, 3);
    for (int i = 0; i < 3; ++i)
        Lectura(QStringLiteral("0000000012345"));
    // The reader's line is searched for by code, as its row is not assumed. Finding it once, with
    // quantity 3, shows that the second and third readings were added to the first one's line.
    int gorras = 0;
    for (int r = 1; r < ed_->GridCont->RowCount(); ++r)
        if (ed_->GridCont->Cells(1, r) == QStringLiteral("1234")) {
            ++gorras;
            EXPECT_EQ(ed_->GridCont->Cells(ColCantidad, r), QStringLiteral("3"));
        }
    EXPECT_EQ(gorras, 1);
    // Quantities were written straight into the cells, so the totals have to be worked out before
    // they are read.
    ed_->Calcula();
    // 4 × 6 + 1 × 6 at 21 %, 3 × 2,50 at 21 %: base 37,50, VAT 7,88, withheld 5,63.
    const double base = 37.5, iva = R(base * 0.21), ret = R(base * 0.15);
    // 37,50 + 7,88 − 5,63 = 39,75. VAT and withholding are rounded before they are added, as the
    // editor does, so that the total agrees to the cent.
    const double total = base + iva - ret;
    EXPECT_EQ(ed_->LabelBI[0]->text(), QStringLiteral("37,50"));
    EXPECT_EQ(ed_->LabelTotal->text(), FormatoImporte(moEuros, total));
    ::Guardar(ed_.get(), QStringLiteral("edgastos"));
    // The reader left the cursor on a new line below: leaving the grid for "Ac&eptar" drops it.
    Enfocar(ed_->GridCont);
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();

    const QJsonObject c = Cabecera();
    // The number is stored aligned to its ten characters, with the blank series in front, though
    // the editor shows it without the blanks.
    EXPECT_EQ(c.value(QStringLiteral("NUMERO")).toString(), QStringLiteral("   2600001"));
    EXPECT_EQ(c.value(QStringLiteral("NUMFACTURA")).toString(), QStringLiteral("FN-881"));
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("BASE1")).toDouble(), base);
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("IVA1")).toDouble(), 21);
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("RETENCION")).toDouble(), 15);
    EXPECT_NEAR(c.value(QStringLiteral("RETENIDO")).toDouble(), ret, 1e-9);
    // Expenses start unpaid in this company, so all of the total is still owed.
    EXPECT_NEAR(c.value(QStringLiteral("PENDIENTE")).toDouble(), total, 1e-9);
    EXPECT_EQ(c.value(QStringLiteral("EPIGRAFE")).toDouble(), 3);
    EXPECT_EQ(c.value(QStringLiteral("DEDUCIBLE")).toDouble(), 2);
    EXPECT_FALSE(c.value(QStringLiteral("SINCONT")).toBool());
    EXPECT_TRUE(c.value(QStringLiteral("EURO")).toBool());

    const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
    ASSERT_EQ(lin.size(), 3);
    for (const QJsonValue &v : lin) {
        EXPECT_TRUE(v.toObject()
                        .value(QStringLiteral("RFALIN"))
                        .toString()
                        .startsWith(QStringLiteral("G   2600001")));
        EXPECT_TRUE(v.toObject().value(QStringLiteral("VALESTOCK")).toBool());
    }
    const QJsonArray pl = dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1"));
    ASSERT_EQ(pl.size(), 3) << "the own row and the two instalments of 30/60";
    // The row of type 1 carries the total with a minus sign and the instalments carry it split in
    // parts, so −39,75 and the two instalments must add up to zero.
    double suma = 0;
    for (const QJsonValue &v : pl) {
        const QJsonObject o = v.toObject();
        EXPECT_EQ(o.value(QStringLiteral("REFERENCIA")).toString(), QStringLiteral("G   2600001"));
        if (o.value(QStringLiteral("TIPO")).toString() != QStringLiteral("1")) {
            EXPECT_TRUE(
                o.value(QStringLiteral("CONCEPTO")).toString().contains(QStringLiteral("fra.")))
                << o.value(QStringLiteral("CONCEPTO")).toString().toStdString();
        }
        suma += o.value(QStringLiteral("IMPORTE")).toDouble();
    }
    EXPECT_NEAR(suma, 0, 1e-9);
    // Both lines of ART1 count, the 4 entered by code and the 1 by reference. ART2 is not in the
    // expense and keeps its 5.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 + 5);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("1234")), 3);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5);
    EXPECT_DOUBLE_EQ(Campo(QStringLiteral("ARTICULO"), QStringLiteral("ART1"), "COMPRA"), 6)
        << "prices stay without \"Modificar compra\"";
}

// Stores, stores again with other lines and deletes the same expense, checking the stock after
// each step: 14, 17, 19 and back to 14 for ART1. Each figure holds only if the earlier entry is
// taken into account and not added once more.
TEST_F(EdGas, ModificarCompraSetsThePurchaseAndSalePricesAndReStoringMovesOnlyTheDifference)
{
    Empresa();
    pruebas::CapturaMensajes mensajes;
    ModificarCompra = true;
    {
        // The block closes this table before the editor works on the same article. Only the first
        // tariff gets a margin, so the second shows what happens to a price without one.
        db::Table a;
        AbrirEn(a, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        ASSERT_TRUE(a.findKey({QStringLiteral("ART1")}));
        a.edit();
        a.fieldByName(QStringLiteral("MARGEN1")).setAsFloat(50);
        a.fieldByName(QStringLiteral("MARGEN2")).setAsFloat(0);
        a.fieldByName(QStringLiteral("IVAINCL")).setAsBoolean(false);
        a.post();
    }
    Nuevo();
    Teclear(ed_->EditNOMBREF, QStringLiteral("Mayorista Norte"));
    ed_->CheckIVAINCL->click(); // the document's prices include VAT
    Lineas({{"ART1", "Camisa de algodón", "", "", "3", "12,10", "0", "21"},
            {"ART2", "Pantalón vaquero", "", "", "2", "20", "0", "10"}});
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    // The price typed includes 21 % VAT: 12,10 / 1,21 = 10 is the new purchase price. With a
    // margin of 50 % the first sale price is 15, and the second, with margin 0, keeps its 88.
    EXPECT_DOUBLE_EQ(Campo(QStringLiteral("ARTICULO"), QStringLiteral("ART1"), "COMPRA"), 10);
    EXPECT_DOUBLE_EQ(Campo(QStringLiteral("ARTICULO"), QStringLiteral("ART1"), "VENTA1"), 15);
    EXPECT_DOUBLE_EQ(Campo(QStringLiteral("ARTICULO"), QStringLiteral("ART1"), "VENTA2"), 88);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 + 3);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5 + 2);
    EXPECT_TRUE(OpcionesDM.IvaIncluidoGD) << "the next purchase starts with VAT included";
    EXPECT_FALSE(OpcionesDM.IvaIncluidoFAP) << "the sales documents keep their own choice";
    Nuevo();
    EXPECT_TRUE(ed_->CheckIVAINCL->isChecked());

    // Stored again with one line changed and one removed: only the difference moves.
    Abrir(QStringLiteral("   2600001"));
    ASSERT_EQ(ContarFilasDatos(*ed_->GridCont), 2);
    // ART1 goes from 3 to 5 and ART2 disappears. The stock ends at 14 + 5 and at 5, not at 14 + 3
    // + 5 and 5 + 2.
    Lineas({{"ART1", "Camisa de algodón", "", "", "5", "12,10", "0", "21"}});
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 + 5);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5);
    EXPECT_EQ(dbfread::Leer(DirDatos, QStringLiteral("CONTENI1")).size(), 1);

    // Deleting takes everything out.
    Abrir(QStringLiteral("   2600001"));
    // Deletes the expense the editor has open: its header, lines and instalments go, and the 5
    // units it had brought in leave the stock.
    ed_->BorrarSinVista();
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14);
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("GASTOS1")).isEmpty());
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("CONTENI1")).isEmpty());
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1")).isEmpty());
}

// An expense may have its bases, rates and withheld amount typed instead of worked out from lines.
// The test turns a stored expense with lines into such a one, then stores it again with several
// awkward figures.
TEST_F(EdGas, AnExpenseWithoutContentsTakesTypedFiguresAndLosesTheLinesItHad)
{
    Empresa();
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Teclear(ed_->EditNOMBREF, QStringLiteral("Mayorista Norte"));
    Lineas(kDos);
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    ASSERT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 + 4);

    Abrir(QStringLiteral("   2600001"));
    ed_->CheckSINCON->click();
    // isVisibleTo tells whether the control would show if its parents did, so the answer does not
    // depend on which page is in front.
    EXPECT_FALSE(ed_->GridCont->isVisibleTo(ed_.get()));
    EXPECT_FALSE(ed_->EditDESCUENTO->isVisibleTo(ed_.get()));
    EXPECT_FALSE(ed_->CheckEXENTO->isVisibleTo(ed_.get()));
    EXPECT_TRUE(ed_->EditBASEi[0]->isVisibleTo(ed_.get()));
    EXPECT_TRUE(ed_->EditRETENIDO->isVisibleTo(ed_.get()));
    Teclear(ed_->EditBASEi[0], QStringLiteral("100"));
    Teclear(ed_->EditIVAi[0], QStringLiteral("21"));
    Teclear(ed_->EditREi[0], QStringLiteral("5,2"));
    // The lines had given a second base of 36, which would stay in the total if it were not set to
    // zero. Its label then shows a blank and not 0,00.
    Teclear(ed_->EditBASEi[1], QStringLiteral("0"));
    Teclear(ed_->EditRETENIDO, QStringLiteral("15"));
    EXPECT_EQ(ed_->LabelIVA[0]->text(), QStringLiteral("21,00"));
    EXPECT_EQ(ed_->LabelRE[0]->text(), QStringLiteral("5,20"));
    EXPECT_EQ(ed_->LabelIVA[1]->text(), QStringLiteral(" "));
    // 100 + 21 + 5,20 − 15 = 111,20.
    EXPECT_EQ(ed_->LabelTotal->text(), QStringLiteral("111,20 Euros"));
    ::Guardar(ed_.get(), QStringLiteral("edgastos_sin_contenido"));
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    QJsonObject c = Cabecera();
    EXPECT_TRUE(c.value(QStringLiteral("SINCONT")).toBool());
    // The percentage is worked back from the amount: 15 withheld on a base of 100 is 15 %.
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("RETENCION")).toDouble(), 15);
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("RETENIDO")).toDouble(), 15);
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("BASE1")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("RE1")).toDouble(), 5.2);
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("CONTENI1")).isEmpty());
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14) << "the lines' entries are undone";
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5);
    double suma = 0;
    for (const QJsonValue &v : dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1")))
        suma += v.toObject().value(QStringLiteral("IMPORTE")).toDouble();
    EXPECT_NEAR(suma, 0, 1e-9);

    // The withholding percent from the withheld amount; more decimals than a cent are not kept.
    const struct {
        // What is typed comes first, then what must be stored, then the total shown. The last case
        // has a half cent and less than half a cent, to see the rounding of each.
        const char *base, *retenido;
        double retencion, baseGuardada, retenidoGuardado;
        const char *total;
    } casos[] = {
        {"300", "10", 3, 300, 10, "290,00 Euros"},
        {"300", "11", 4, 300, 11, "289,00 Euros"}, // 3,67 rounds half away from zero
        {"0", "50", 0, 0, 50, "-50,00 Euros"}, // withheld with zero bases
        {"100,005", "0,004", 0, 100.01, 0, "100,01 Euros"},
    };
    // 10 on 300 is 3,33 %, stored as 3, and 11 is 3,67 %, stored as 4. With a base of zero there
    // is nothing to divide by and the percentage stays 0, though the 50 withheld are kept. The
    // cases reuse the same expense, so each also replaces the figures of the one before.
    for (const auto &k : casos) {
        SCOPED_TRACE(k.base + std::string(" / ") + k.retenido);
        Abrir(QStringLiteral("   2600001"));
        ASSERT_TRUE(ed_->CheckSINCON->isChecked());
        Teclear(ed_->EditBASEi[0], QString::fromLatin1(k.base));
        // With the rates at zero the total is just the base less the withheld amount.
        Teclear(ed_->EditIVAi[0], QStringLiteral("0"));
        Teclear(ed_->EditREi[0], QStringLiteral("0"));
        Teclear(ed_->EditRETENIDO, QString::fromLatin1(k.retenido));
        EXPECT_EQ(ed_->LabelTotal->text(), QString::fromUtf8(k.total));
        ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
        c = Cabecera();
        EXPECT_DOUBLE_EQ(c.value(QStringLiteral("RETENCION")).toDouble(), k.retencion);
        EXPECT_DOUBLE_EQ(c.value(QStringLiteral("BASE1")).toDouble(), k.baseGuardada);
        EXPECT_DOUBLE_EQ(c.value(QStringLiteral("RETENIDO")).toDouble(), k.retenidoGuardado);
        // The total is worked out again from the stored header alone. It must give the text the
        // editor showed, which would fail if a figure were stored with more decimals than were
        // shown.
        db::Table g;
        AbrirEn(g, QStringLiteral("GASTOS1"), QStringLiteral("NUMERO"));
        ASSERT_TRUE(g.findKey({QStringLiteral("   2600001")}));
        EXPECT_EQ(FormatoImporte(moEuros, TotalDocumento(g, mtAPagar, moEuros)),
                  QString::fromUtf8(k.total));
    }
}

// The lines and the surcharge are there before the supplier is picked, so the exemption has to
// change lines already entered and to win over a surcharge that stays ticked.
TEST_F(EdGas, ASupplierWithoutVatPutsEveryLineAtZeroEvenUnderTheSurcharge)
{
    Empresa();
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Lineas(kDos);
    ed_->EditRE->click();
    Teclear(ed_->EditNOMBREF, QStringLiteral("000002")); // found by its code
    EXPECT_EQ(ed_->Tabla.fieldByName(QStringLiteral("NOMBREF")).asString(),
              QStringLiteral("Importador Canario"));
    EXPECT_TRUE(ed_->CheckEXENTO->isChecked());
    EXPECT_EQ(ed_->Tabla.fieldByName(QStringLiteral("EPIGRAFE")).asFloat(), 0)
        << "a blank heading is the first";
    for (int r = 1; r < ed_->GridCont->RowCount(); ++r)
        EXPECT_EQ(ed_->GridCont->Cells(ColIVA, r), QStringLiteral("0")) << r;
    // The VAT column refuses typing with the exemption message.
    ed_->GridCont->setFocus();
    ed_->IrACelda(ColIVA, 1);
    // Earlier messages are dropped, so that the comparison below sees only the one this key gives
    // rise to.
    mensajes.textos.clear();
    QTest::keyClick(ed_->GridCont, Qt::Key_2);
    EXPECT_EQ(mensajes.textos, QStringList{TextoAvisoExento()});
    EXPECT_EQ(ed_->GridCont->Cells(ColIVA, 1), QStringLiteral("0"));
    ASSERT_TRUE(ed_->EditRE->isChecked());
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    const QJsonObject c = Cabecera();
    for (const char *f : {"IVA1", "IVA2", "IVA3", "RE1", "RE2", "RE3"})
        EXPECT_EQ(c.value(QString::fromLatin1(f)).toDouble(), 0) << f;
    // At rate zero both lines fall into the first base: 24 + 36 = 60.
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("BASE1")).toDouble(), 4 * 6 + R(2 * 20 * 0.9));
    EXPECT_EQ(c.value(QStringLiteral("EPIGRAFE")).toDouble(), 0);
    // The supplier's heading is blank, but the expense must hold a real 0 and not a blank. The
    // numeric check above cannot tell the two apart.
    EXPECT_FALSE(c.value(QStringLiteral("EPIGRAFE")).isNull());
    EXPECT_FALSE(c.value(QStringLiteral("DEDUCIBLE")).isNull());
}

// Makes the store fail at one write after another until it goes through. After each failure the
// tables, the state of the record and the editor must be as before, because the next attempt uses
// the same editor without any repair.
TEST_F(EdGas, AWriteFailureAtEachWriteOfAStoreLeavesTheTablesAsTheyWereAndTheEditorAbleToStore)
{
    for (const bool insertando : {true, false}) {
        SCOPED_TRACE(insertando ? "inserting" : "modifying");
        Empresa();
        // The price update adds writes to the articles, so failures fall on these too.
        ModificarCompra = true;
        pruebas::CapturaMensajes mensajes;
        Nuevo();
        // The modified expense gets another number, supplier and set of lines, so its store has to
        // move records and take the old lines out, and not only add new ones.
        if (!insertando) {
            Teclear(ed_->EditNOMBREF, QStringLiteral("Importador Canario"));
            Lineas({kDos[1]});
            ASSERT_TRUE(Aceptar());
            Abrir(QStringLiteral("   2600001"));
            ed_->EditNUMERO->setText(QStringLiteral("77"));
        }
        Teclear(ed_->EditNOMBREF, QStringLiteral("Mayorista Norte"));
        Lineas({{"ART1", "Camisa de algodón", "", "", "4", "7,5", "0", "21"}, kDos[1]});
        const QStringList antes = Instantanea();
        const auto estado = ed_->Tabla.state();
        int fallidas = 0;
        // Each turn lets the store get further than the one before. The loop ends once the store
        // is done before the failure is reached, and the limit of 400 only keeps it from running
        // on for ever.
        for (int k = 0; k < 400; ++k) {
            int fallos = 0;
            mensajes.textos.clear();
            {
                // The failure lasts only for this block. It has to be gone before the snapshot,
                // and its count is read while it still exists.
                db::WriteFault fallo(k, db::WriteFault::Kind::Fail, true);
                ed_->BtnAceptar->click();
                QCoreApplication::processEvents();
                fallos = fallo.failures();
            }
            if (!ed_->isVisible())
                break; // stored
            ++fallidas;
            ASSERT_GT(fallos, 0) << "the editor stayed open without a failure at write " << k;
            ASSERT_EQ(Instantanea(), antes) << "write " << k;
            // The record must still be in insertion or edition. Otherwise the next attempt would
            // store something else or nothing.
            ASSERT_EQ(ed_->Tabla.state(), estado) << "write " << k;
            ASSERT_FALSE(mensajes.textos.isEmpty()) << "the failure was shown";
        }
        // More than five failed attempts show that failures hit several steps of the store and not
        // just its first write.
        EXPECT_GT(fallidas, 5);
        ASSERT_FALSE(ed_->isVisible());
        const QString numero = insertando ? QStringLiteral("2600001") : QStringLiteral("77");
        const QJsonArray cab = dbfread::Leer(DirDatos, QStringLiteral("GASTOS1"));
        ASSERT_EQ(cab.size(), 1);
        EXPECT_EQ(cab[0].toObject().value(QStringLiteral("NUMERO")).toString().trimmed(), numero);
        const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
        // Two lines under the final number and two in all: neither failed attempts nor the old
        // number left any behind.
        EXPECT_EQ(Donde(lin, QStringLiteral("RFALIN"), QStringLiteral("G   ") + numero).size(), 2);
        EXPECT_EQ(lin.size(), 2);
        EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 + 4);
        // When modifying, the 2 units were already in stock from the first store, so the same 5 +
        // 2 shows that they were not counted twice.
        EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5 + 2);
        EXPECT_DOUBLE_EQ(Campo(QStringLiteral("ARTICULO"), QStringLiteral("ART1"), "COMPRA"), 7.5)
            << "the price update is part of the store";
        // The editor is released while this turn's message capture is still in place.
        ed_.reset();
    }
}

// Goes through the cases in which the editor changes document or refuses one: a number already in
// use, a document without lines, dates out of order, pesetas at a date that does not allow them
// and too many VAT rates.
TEST_F(EdGas, TheNumberSwitchTheDateRulesAndTheFourthRateKeepTheEditorOnTheRightDocument)
{
    Empresa();
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Teclear(ed_->EditNOMBREF, QStringLiteral("Mayorista Norte"));
    Lineas({kDos[0], kDos[1], {"1234", "Gorra de visera", "", "", "1", "2,5", "0", "21"}});
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();

    // A new expense typed with the stored one's number switches the editor to it, lines and all.
    Nuevo();
    EXPECT_EQ(ed_->EditNUMERO->text(), QStringLiteral("2600002"));
    Teclear(ed_->EditNUMERO, QStringLiteral("2600001"));
    // The state goes from insertion to edition: the number typed belongs to a stored expense, so
    // the new one is given up and that one is loaded.
    EXPECT_EQ(ed_->Tabla.state(), db::Table::State::Edit);
    EXPECT_EQ(ed_->Tabla.fieldByName(QStringLiteral("NOMBREF")).asString(),
              QStringLiteral("Mayorista Norte S.A."));
    EXPECT_EQ(ContarFilasDatos(*ed_->GridCont), 3);

    // A document without lines opened after one with three shows one empty line.
    {
        // The header is written straight into the table, with no lines, to have a document the
        // editor would load with an empty grid.
        db::Table g;
        AbrirEn(g, QStringLiteral("GASTOS1"), QStringLiteral("NUMERO"));
        g.append();
        g.fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("   2500001"));
        g.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2026, 3, 1));
        g.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        g.post();
    }
    // The same editor is used again instead of Abrir(), which would make a new one with a clean
    // grid. Here the three rows of the former expense are still there and must go. The pending
    // record is cancelled before moving to another.
    ed_->BtnCancelar->click();
    ed_->Tabla.cancel();
    FiltrarSerie(ed_->Tabla, QStringLiteral("   "));
    ASSERT_TRUE(ed_->Tabla.findKey({QStringLiteral("   2500001")}));
    ed_->Preparar(0);
    ASSERT_TRUE(MostrarActiva(ed_.get()));
    EXPECT_EQ(ContarFilasDatos(*ed_->GridCont), 1);
    EXPECT_EQ(ed_->GridCont->Cells(1, 1), QString());
    EXPECT_EQ(ed_->GridCont->Cells(2, 1), QString());
    EXPECT_EQ(ed_->GridCont->Cells(ColCantidad, 1), QStringLiteral("1"));

    // The date rules, and the operation date that follows the document date.
    Nuevo();
    Teclear(ed_->EditNOMBREF, QStringLiteral("Mayorista Norte"));
    Lineas({kDos[0]});
    // The operation date has not been typed yet, so it takes the document's new date. Once it is
    // typed as the 5th, moving the document to the 12th leaves it alone.
    Teclear(ed_->EditFECHA, QStringLiteral("10/03/2026"));
    EXPECT_EQ(ed_->Tabla.fieldByName(QStringLiteral("FECHAOPERA")).asDate(), QDate(2026, 3, 10));
    Teclear(ed_->EditFECHAOPERA, QStringLiteral("05/03/2026"));
    Teclear(ed_->EditFECHA, QStringLiteral("12/03/2026"));
    EXPECT_EQ(ed_->Tabla.fieldByName(QStringLiteral("FECHAOPERA")).asDate(), QDate(2026, 3, 5))
        << "a typed operation date stays";
    // An operation on the 13th is later than the document of the 12th, so storing is refused and
    // the editor turns to its second page.
    Teclear(ed_->EditFECHAOPERA, QStringLiteral("13/03/2026"));
    mensajes.textos.clear();
    EXPECT_FALSE(Aceptar());
    EXPECT_EQ(mensajes.textos, QStringList{TextoFalloFechas(TFalloFechas::Operacion)});
    EXPECT_EQ(ed_->PageControl1->currentIndex(), 1);
    Teclear(ed_->EditFECHAOPERA, QStringLiteral("12/03/2026"));
    // The dates are now right and only the currency is wrong, so the message expected is the one
    // about pesetas in a document of 2026.
    ed_->BarraDeEstado1->setEuros(false);
    mensajes.textos.clear();
    EXPECT_FALSE(Aceptar());
    EXPECT_EQ(mensajes.textos, QStringList{TextoFalloFechas(TFalloFechas::Pesetas)});
    ed_->BarraDeEstado1->setEuros(true);

    // A fourth VAT rate: the message names the kind and storing is refused on that row.
    mensajes.textos.clear();
    // The rates are 21, 10, 4 and 0. Zero counts as a rate of its own, so the fourth line is one
    // too many and the cursor ends on its VAT cell.
    Lineas({kDos[0],
            kDos[1],
            {"1234", "Gorra de visera", "", "", "1", "2,5", "0", "4"},
            {"", "Sellos", "", "", "1", "3", "0", "0"}});
    EXPECT_TRUE(mensajes.textos.contains(QStringLiteral("Tres IVAS son el máximo por factura.")));
    EXPECT_FALSE(Aceptar());
    EXPECT_EQ(ed_->GridCont->Row(), 4);
    EXPECT_EQ(ed_->GridCont->Col(), ColIVA);
    // The two headers are the expense stored at the start and the one written by hand. None of the
    // refused attempts got in.
    EXPECT_EQ(dbfread::Leer(DirDatos, QStringLiteral("GASTOS1")).size(), 2);
}

// Every figure the editor shows is what a reader of the stored header computes.
TEST_F(EdGas, GeneratedExpensesStoreTheWithheldAmountAndTotalTheyShowed)
{
    Empresa();
    pruebas::CapturaMensajes mensajes;
    // The fixed seed gives the same expenses on each run, so the turn number in the trace is
    // enough to find a failing one again.
    QRandomGenerator azar(60);
    const char *tipos[] = {"0", "4", "10", "21"};
    for (int n = 0; n < 200; ++n) {
        SCOPED_TRACE(n);
        Nuevo();
        Teclear(ed_->EditNOMBREF, QStringLiteral("Mayorista Norte"));
        QString mostrado, retenidoMostrado;
        // About one expense in four has no contents. Its bases go from 0,001 to 199,999, with
        // three decimals on purpose so that they have to be rounded to the cent. The point becomes
        // a comma because the edits read Spanish numbers.
        if (azar.bounded(4) == 0) {
            ed_->CheckSINCON->click();
            for (std::size_t g = 0; g < 3; ++g) {
                Teclear(ed_->EditBASEi[g],
                        QString::number(double(azar.bounded(1, 200000)) / 1000, 'f', 3)
                            .replace(u'.', u','));
                Teclear(ed_->EditIVAi[g], QString::fromLatin1(tipos[azar.bounded(4)]));
                Teclear(ed_->EditREi[g], azar.bounded(2) ? QStringLiteral("5,2") : QString());
            }
            Teclear(ed_->EditRETENIDO,
                    QString::number(double(azar.bounded(5000)) / 100, 'f', 2).replace(u'.', u','));
            retenidoMostrado = ed_->EditRETENIDO->text();
        } else {
            // One to five lines with rates of 4, 10 or 21 %. Zero is left out so that there are
            // never more than the three rates an expense admits, which would block the store.
            QList<Linea> lineas;
            for (int l = 0, k = 1 + int(azar.bounded(5)); l < k; ++l)
                lineas.append({"", "Línea", "", "", QString::number(azar.bounded(1, 20)),
                               QString::number(double(azar.bounded(1, 100000)) / 100, 'f', 2)
                                   .replace(u'.', u','),
                               QString::number(azar.bounded(0, 30)),
                               QString::fromLatin1(tipos[azar.bounded(3) + 1])});
            if (azar.bounded(2))
                ed_->EditRE->click();
            if (azar.bounded(2))
                ed_->CheckIVAINCL->click();
            // Picking the supplier ticked the withholding, so this click takes it off in about one
            // case in three.
            if (!azar.bounded(3))
                ed_->EditRETIENE->click();
            Teclear(ed_->EditDESCUENTO, QString::number(azar.bounded(0, 15)));
            Lineas(lineas);
            // Without withholding the label is hidden and its text means nothing, so zero is
            // expected.
            retenidoMostrado =
                ed_->LabelRet->isVisibleTo(ed_.get()) ? ed_->LabelRet->text() : QStringLiteral("0");
        }
        // Read before storing, as this is the figure the stored header has to give back.
        mostrado = ed_->LabelTotal->text();
        ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
        db::Table g;
        AbrirEn(g, QStringLiteral("GASTOS1"), QStringLiteral("NUMERO"));
        ASSERT_TRUE(g.findKey({ed_->Tabla.fieldByName(QStringLiteral("NUMERO")).asString()}));
        EXPECT_EQ(FormatoImporte(moEuros, TotalDocumento(g, mtAPagar, moEuros)), mostrado);
        EXPECT_EQ(FormatoNumero(moEuros, g.fieldByName(QStringLiteral("RETENIDO")).asFloat()),
                  FormatoNumero(moEuros, TextoAReal(retenidoMostrado)));
        // The instalments add up to nothing: the own row is minus the total shown.
        double suma = 0;
        // The amounts in the schedule are texts in the editor's format and are turned into numbers
        // before adding.
        for (const TFilaPlazo &f : ed_->Plazos().Filas())
            suma += TextoAReal(f.Importe);
        EXPECT_NEAR(suma, 0, 1e-9);
    }
}

// The totals of the purchase side are the sales documents' arithmetic, to the cent.
TEST_F(EdGas, TotalsFollowDiscountVatInclusionSurchargeWithholdingAndCurrency)
{
    Empresa();
    pruebas::CapturaMensajes mensajes;
    // Each case gives the lines, the options and then the texts expected in the first row of
    // totals. An empty withheld text goes with a case that withholds nothing.
    struct Caso {
        const char *nombre;
        QList<Linea> lineas;
        double descuento;
        bool ivaIncluido, recargo, retiene;
        double retencion;
        bool sobreTotal, pesetas;
        // The surcharge percentage is "0" both without surcharge and for a rate that has none, but
        // the amount differs: "0" when the surcharge is off and "0,00" when it is on and finds
        // nothing.
        const char *bi, *pi, *iva, *pr, *re, *ret, *total;
    } casos[] = {
        {"VAT included",
         {{"", "Caja", "", "", "1", "121", "0", "21"}},
         0,
         true,
         false,
         false,
         0,
         false,
         false,
         "100,00",
         "21",
         "21,00",
         "0",
         "0",
         "",
         "121,00 Euros"},
        {"VAT included after a 10 % discount",
         {{"", "Caja", "", "", "1", "121", "0", "21"}},
         10,
         true,
         false,
         false,
         0,
         false,
         false,
         "90,00",
         "21",
         "18,90",
         "0",
         "0",
         "",
         "108,90 Euros"},
        {"surcharge of a listed rate",
         {{"", "Caja", "", "", "1", "100", "0", "21"}},
         0,
         false,
         true,
         false,
         0,
         false,
         false,
         "100,00",
         "21",
         "21,00",
         "5,2",
         "5,20",
         "",
         "126,20 Euros"},
        {"no surcharge for a rate not listed",
         {{"", "Caja", "", "", "1", "100", "0", "7"}},
         0,
         false,
         true,
         false,
         0,
         false,
         false,
         "100,00",
         "7",
         "7,00",
         "0",
         "0,00",
         "",
         "107,00 Euros"},
        {"withholding on the bases",
         {{"", "Obra", "", "", "1", "1000", "0", "21"}},
         0,
         false,
         false,
         true,
         15,
         false,
         false,
         "1.000,00",
         "21",
         "210,00",
         "0",
         "0",
         "150,00",
         "1.060,00 Euros"},
        {"withholding on the total",
         {{"", "Obra", "", "", "1", "1000", "0", "21"}},
         0,
         false,
         false,
         true,
         15,
         true,
         false,
         "1.000,00",
         "21",
         "210,00",
         "0",
         "0",
         "181,50",
         "1.028,50 Euros"},
        {"pesetas in whole units",
         {{"", "Caja", "", "", "1", "1234", "0", "10"}},
         0,
         false,
         false,
         false,
         0,
         false,
         true,
         "1.234",
         "10",
         "123",
         "0",
         "0",
         "",
         "1.357 Ptas"},
    };
    // With VAT included, 121 is 100 + 21, and after 10 % off, 108,90 is 90 + 18,90. Withholding 15
    // % of the base of 1.000 takes 150, and of the total of 1.210 takes 181,50. In pesetas 10 % of
    // 1.234 is 123,4, kept as 123.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        RetencionSobreTotal = c.sobreTotal;
        Nuevo();
        ed_->BarraDeEstado1->setEuros(!c.pesetas);
        // The figures go straight into the record, without a supplier, so that nothing but the
        // case decides them. The lines come last because Lineas() works out the totals with the
        // options already set.
        ed_->Tabla.fieldByName(QStringLiteral("DESCUENTO")).setAsFloat(c.descuento);
        ed_->Tabla.fieldByName(QStringLiteral("IVAINCL")).setAsBoolean(c.ivaIncluido);
        ed_->Tabla.fieldByName(QStringLiteral("RETENCION")).setAsFloat(c.retencion);
        ed_->EditRE->setChecked(c.recargo);
        ed_->EditRETIENE->setChecked(c.retiene);
        Lineas(c.lineas);
        EXPECT_EQ(ed_->LabelBI[0]->text(), QString::fromUtf8(c.bi));
        EXPECT_EQ(ed_->LabelPI[0]->text(), QString::fromUtf8(c.pi));
        EXPECT_EQ(ed_->LabelIVA[0]->text(), QString::fromUtf8(c.iva));
        EXPECT_EQ(ed_->LabelPR[0]->text(), QString::fromUtf8(c.pr));
        EXPECT_EQ(ed_->LabelRE[0]->text(), QString::fromUtf8(c.re));
        EXPECT_EQ(ed_->LabelRet->isVisibleTo(ed_.get()), c.retiene);
        if (c.retiene) {
            EXPECT_EQ(ed_->LabelRet->text(), QString::fromUtf8(c.ret));
        }
        EXPECT_EQ(ed_->LabelTotal->text(), QString::fromUtf8(c.total));
        EXPECT_EQ(ed_->LabelBI[1]->text(), QStringLiteral(" "));
    }
    // No case is stored, so the rule on pesetas is not applied and no message may appear.
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
}

// Stock per size and colour, or per batch: an expense's lines bring each in, a new batch too.
TEST_F(EdGas, LinesBringStockInPerSizeAndColourOrPerBatch)
{
    // Reads the stock of the first record whose field holds the value, and of that article only
    // when a code is given. A size and colour key already contains the code, while a batch needs
    // both. -1 means that no record matches.
    const auto stockDe = [](const QString &tabla, const QString &tag, const QString &clave,
                            const char *campo, const QString &valor) {
        db::Table t;
        AbrirEn(t, tabla, tag);
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName(QString::fromLatin1(campo)).asString().trimmed() == valor &&
                (clave.isEmpty() ||
                 t.fieldByName(QStringLiteral("CODIGO")).asString().trimmed() == clave))
                return t.fieldByName(QStringLiteral("STOCK")).asFloat();
        return -1.0;
    };
    {
        Empresa(Tallas);
        pruebas::CapturaMensajes mensajes;
        Nuevo();
        Teclear(ed_->EditNOMBREF, QStringLiteral("Mayorista Norte"));
        // Size and colour are given at their full width, because the stored key is the padded code
        // followed by both, as the CTC value checked below shows.
        Lineas({{"ART1", "Camisa roja M", "M   ", "0FF0000", "2", "6", "0", "21"},
                {"ART2", "Pantalón azul XL", "XL  ", "00000FF", "3", "20", "0", "10"}});
        ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
        EXPECT_DOUBLE_EQ(stockDe(QStringLiteral("TALLASYC"), QStringLiteral("CTC"), QString(),
                                 "CTC", QStringLiteral("ART1          M   0FF0000")),
                         10 + 2);
        EXPECT_DOUBLE_EQ(stockDe(QStringLiteral("TALLASYC"), QStringLiteral("CTC"), QString(),
                                 "CTC", QStringLiteral("ART2          XL  00000FF")),
                         5 + 3);
        // The article's own stock moves along with that of the size and colour.
        EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 + 2);
        const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
        ASSERT_EQ(lin.size(), 2);
        EXPECT_EQ(lin[0].toObject().value(QStringLiteral("CTC")).toString(),
                  QStringLiteral("ART1          M   0FF0000"));
    }
    {
        // A second company replaces the first, so its stock figures start again.
        Empresa(Lotes);
        pruebas::CapturaMensajes mensajes;
        Nuevo();
        Teclear(ed_->EditNOMBREF, QStringLiteral("Mayorista Norte"));
        // The article's last batch row is proposed and the cursor goes to it to be typed over.
        Codigo(1, QStringLiteral("ART1"));
        EXPECT_EQ(ed_->GridCont->Cells(ColTallaLote, 1), QStringLiteral("L2"));
        EXPECT_EQ(ed_->GridCont->Cells(ColColorCaducidad, 1), QStringLiteral("01/06/2030"));
        EXPECT_EQ(ed_->GridCont->Col(), ColTallaLote);
        ed_->GridCont->setCells(ColCantidad, 1, QStringLiteral("3"));
        Codigo(2, QStringLiteral("ART1"));
        // Text set this way is tidied as when a cell is typed: the batch goes to capitals and the
        // short date gets its full form.
        ed_->FijarTextoCelda(ColTallaLote, 2, QStringLiteral("nuevo"));
        ed_->FijarTextoCelda(ColColorCaducidad, 2, QStringLiteral("1/1/32"));
        EXPECT_EQ(ed_->GridCont->Cells(ColTallaLote, 2), QStringLiteral("NUEVO"));
        EXPECT_EQ(ed_->GridCont->Cells(ColColorCaducidad, 2), QStringLiteral("01/01/2032"));
        ed_->Calcula();
        ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
        // The 3 units go to the batch proposed. The new batch gets a record of its own holding the
        // default quantity of 1, and the article gains both: 14 + 4.
        EXPECT_DOUBLE_EQ(stockDe(QStringLiteral("TRAZABIL"), QStringLiteral("CODIGO"),
                                 QStringLiteral("ART1"), "LOTE", QStringLiteral("L2")),
                         4 + 3);
        EXPECT_DOUBLE_EQ(stockDe(QStringLiteral("TRAZABIL"), QStringLiteral("CODIGO"),
                                 QStringLiteral("ART1"), "LOTE", QStringLiteral("NUEVO")),
                         1);
        EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 + 4);
    }
}

// The typed expiry of a purchase line moves with the arrow keys and takes today with "H".
TEST_F(EdGas, TheTypedExpiryMovesByDaysAndMonthsAndTakesTodayWithH)
{
    Empresa(Lotes);
    Nuevo();
    ed_->GridCont->setFocus();
    ed_->IrACelda(ColColorCaducidad, 1);
    // The key goes to the grid while the cell has no editor open, and the date is that of the
    // fixed clock.
    QTest::keyClick(ed_->GridCont, Qt::Key_H);
    EXPECT_EQ(ed_->GridCont->Cells(ColColorCaducidad, 1), QStringLiteral("14/03/2026"));
    ed_->GridCont->MostrarEditor();
    QLineEdit *editor = ed_->GridCont->EditorTexto();
    ASSERT_TRUE(editor) << "the cell is typed in its own text editor, not chosen from a list";
    EXPECT_EQ(editor->text(), QStringLiteral("14/03/2026"));
    // An arrow alone moves the date by a day and with Ctrl by a month, so 15/03 goes back to
    // 15/02.
    QTest::keyClick(editor, Qt::Key_Up);
    EXPECT_EQ(editor->text(), QStringLiteral("15/03/2026"));
    QTest::keyClick(editor, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("15/02/2026"));
    QTest::keyClick(editor, Qt::Key_X);
    EXPECT_EQ(editor->text(), QStringLiteral("15/02/2026")) << "letters are refused";
}

// Turning a stored expense with lines into one without contents deletes its lines and their
// stock in the same group: a failure at any write leaves all of it as it was.
TEST_F(EdGas, AWriteFailureWhileAnExpenseLosesItsLinesLeavesThemAndTheirStock)
{
    Empresa();
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Teclear(ed_->EditNOMBREF, QStringLiteral("Mayorista Norte"));
    Lineas(kDos);
    ASSERT_TRUE(Aceptar());
    Abrir(QStringLiteral("   2600001"));
    ed_->CheckSINCON->click();
    // The bases the lines gave are there to be typed over: the second one is taken away.
    EXPECT_EQ(TextoAReal(ed_->EditBASEi[1]->text()), 36);
    Teclear(ed_->EditBASEi[0], QStringLiteral("300"));
    Teclear(ed_->EditBASEi[1], QStringLiteral("0"));
    Teclear(ed_->EditIVAi[0], QStringLiteral("21"));
    Teclear(ed_->EditRETENIDO, QStringLiteral("11"));
    // Taken from the stored expense that still has its two lines, so it holds them, their
    // instalments and the stock they brought in.
    const QStringList antes = Instantanea();
    int fallidas = 0;
    for (int k = 0; k < 400; ++k) {
        mensajes.textos.clear();
        {
            // As in the test of the other writes, each turn fails one write later. Here the writes
            // include those that delete lines and take stock out.
            db::WriteFault fallo(k, db::WriteFault::Kind::Fail, true);
            ed_->BtnAceptar->click();
            QCoreApplication::processEvents();
        }
        if (!ed_->isVisible())
            break;
        ++fallidas;
        ASSERT_EQ(Instantanea(), antes) << "write " << k;
        ASSERT_EQ(ed_->Tabla.state(), db::Table::State::Edit) << "write " << k;
        // The tick is still there after a failure, so the next attempt again stores the expense
        // without contents.
        ASSERT_TRUE(ed_->CheckSINCON->isChecked()) << "write " << k;
    }
    EXPECT_GT(fallidas, 5);
    ASSERT_FALSE(ed_->isVisible());
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("CONTENI1")).isEmpty());
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5);
    const QJsonObject c = Cabecera();
    // 11 on a base of 300 is 3,67 %, stored as 4.
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("RETENCION")).toDouble(), 4);
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("BASE1")).toDouble(), 300);
}

// "Gastos pagados por omisión": a new expense starts paid, owes nothing and its instalments are
// created paid; unticking "P&agado" makes them pending again.
TEST_F(EdGas, ExpensesPaidByDefaultStartPaidAndOweNothing)
{
    Empresa();
    pruebas::CapturaMensajes mensajes;
    // Set after Empresa(), which puts the usual choice back, and before the editor is made ready.
    OpcionesDM.PagoPendientePorOmision[tdGastos] = false;
    Nuevo();
    EXPECT_TRUE(ed_->EditPAGADO1->isChecked());
    EXPECT_TRUE(ed_->EditPAGADO2->isChecked());
    Teclear(ed_->EditNOMBREF, QStringLiteral("Mayorista Norte"));
    Lineas(kDos);
    EXPECT_EQ(ed_->Adeudado(), 0);
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(Cabecera().value(QStringLiteral("PENDIENTE")).toDouble(), 0);
    for (const QJsonValue &v : dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1"))) {
        const QString tipo = v.toObject().value(QStringLiteral("TIPO")).toString();
        // Type 1 is the expense's own row. Here the instalments are of type A, the one they get
        // when they are created paid.
        EXPECT_TRUE(tipo == QStringLiteral("1") || tipo == QStringLiteral("A"))
            << tipo.toStdString();
    }

    Abrir(QStringLiteral("   2600001"));
    EXPECT_TRUE(ed_->EditPAGADO1->isChecked());
    // The two ticks show the same thing on two pages, so a click on one must also change the
    // other.
    ed_->EditPAGADO1->click();
    EXPECT_FALSE(ed_->EditPAGADO2->isChecked());
    EXPECT_GT(ed_->Adeudado(), 0);
    // Once unpaid, all of it is owed: 60 + 5,04 + 3,60 − 9 withheld = 59,64.
    EXPECT_EQ(ed_->Adeudado(), ed_->Total());
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_NEAR(Cabecera().value(QStringLiteral("PENDIENTE")).toDouble(), ed_->Total(), 1e-9);
}

// Another workstation storing an expense under the proposed number, or under the number typed
// while modifying: renumbered after the commit, or refused with nothing written.
TEST_F(EdGas, ANumberAnotherWorkstationTookIsRenumberedOrRefusedWithNothingWritten)
{
    Empresa();
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Teclear(ed_->EditNOMBREF, QStringLiteral("Mayorista Norte"));
    Lineas(kDos);
    {
        // The other workstation stores its expense after this editor has proposed 2600001 and
        // before it stores, so the number is free when shown and taken when accepted.
        pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
            Guardar(tdGastos, QStringLiteral("   2600001"), QString(), Filas({kDos[0]}), {});
            esperar();
        });
        ASSERT_TRUE(otro.Listo());
    }
    // The notice comes once, after the commit: nothing is held while it is shown.
    QStringList durante;
    {
        // While this capture is in place it answers the messages itself and marks those shown with
        // the network lock held. Such a mark would make the comparison below fail.
        pruebas::CapturaMensajes aviso([&durante](const PeticionMensaje &p) {
            durante << (HayBloqueoRed() ? QStringLiteral("bloqueado: ") : QString()) + p.texto;
            return mrOk;
        });
        ASSERT_TRUE(Aceptar());
    }
    EXPECT_EQ(durante, QStringList{TEdTable::TextoRenumerado(QStringLiteral("2600002"))});
    QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
    EXPECT_EQ(Donde(lin, QStringLiteral("RFALIN"), QStringLiteral("G   2600001")).size(), 1);
    EXPECT_EQ(Donde(lin, QStringLiteral("RFALIN"), QStringLiteral("G   2600002")).size(), 2);
    // Both expenses count, 4 units from each, as renumbering keeps the two.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 + 4 + 4);

    Abrir(QStringLiteral("   2600002"));
    // The number is taken on leaving the edit. 900 is still free at that moment, and the other
    // workstation takes it only afterwards, so the clash comes up on storing.
    Enfocar(ed_->EditNUMERO);
    ed_->EditNUMERO->setText(QStringLiteral("900"));
    Enfocar(ed_->EditFECHA);
    {
        pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
            Guardar(tdGastos, QStringLiteral("   900"), QString(), Filas({kDos[1]}), {});
            esperar();
        });
        ASSERT_TRUE(otro.Listo());
    }
    const QStringList antes = Instantanea();
    mensajes.textos.clear();
    EXPECT_FALSE(Aceptar());
    // A number chosen by hand for a stored expense is not replaced by the next one, unlike that of
    // a new expense. The user is told and has to choose another.
    EXPECT_EQ(mensajes.textos, QStringList{TextoNumeroOcupado(QStringLiteral("900"))});
    EXPECT_EQ(Instantanea(), antes);
    EXPECT_EQ(ed_->Tabla.state(), db::Table::State::Edit);
    Enfocar(ed_->EditNUMERO);
    ed_->EditNUMERO->setText(QStringLiteral("901"));
    Enfocar(ed_->EditFECHA);
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
    // The blank after 901 keeps longer numbers with the same beginning out of the count. The lines
    // must all have left the old number.
    EXPECT_EQ(Donde(lin, QStringLiteral("RFALIN"), QStringLiteral("G   901 ")).size(), 2);
    EXPECT_EQ(Donde(lin, QStringLiteral("RFALIN"), QStringLiteral("G   2600002")).size(), 0);
}

// F5 switches the currency: line prices converted, totals and the schedule in the new one; an
// expense without contents shows its typed figures' totals in the new currency's decimals.
TEST_F(EdGas, SwitchingTheCurrencyConvertsThePricesTotalsAndInstalments)
{
    Empresa();
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Teclear(ed_->EditNOMBREF, QStringLiteral("Importador Canario"));
    ed_->CheckEXENTO->click(); // the supplier is exempt: the tick is taken off
    Lineas({{"", "Caja", "", "", "2", "12,5", "0", "21"}});
    EXPECT_EQ(ed_->LabelTotal->text(), FormatoImporte(moEuros, 30.25));
    QTest::keyClick(ed_.get(), Qt::Key_F5);
    ASSERT_EQ(ed_->BarraDeEstado1->MonedaActual(), moPesetas);
    // The price is converted without rounding: 12,5 × 166,386 = 2.079,825.
    EXPECT_EQ(TextoAReal(ed_->GridCont->Cells(ColPrecio, 1)), 12.5 * 166.386);
    // Only the amounts are rounded to whole pesetas: 25 × 166,386 = 4.159,65 gives 4.160, and with
    // 21 % VAT 5.033,6 gives 5.034.
    const double pesetas = std::round(std::round(25 * 166.386) * 1.21);
    EXPECT_EQ(ed_->LabelTotal->text(), FormatoImporte(moPesetas, pesetas));
    EXPECT_EQ(TextoAReal(ed_->Plazos().Filas().value(0).Importe), -pesetas);
    QTest::keyClick(ed_.get(), Qt::Key_F5);
    // Going back gives the first total again, so the roundings in pesetas did not reach the price.
    EXPECT_EQ(ed_->LabelTotal->text(), FormatoImporte(moEuros, 30.25));

    ed_->CheckSINCON->click();
    Teclear(ed_->EditBASEi[0], QStringLiteral("100"));
    Teclear(ed_->EditIVAi[0], QStringLiteral("21"));
    EXPECT_EQ(ed_->LabelTotal->text(), QStringLiteral("121,00 Euros"));
    QTest::keyClick(ed_.get(), Qt::Key_F5);
    // Typed figures are not converted. 121 stays 121, and only the decimals and the name of the
    // currency change.
    EXPECT_EQ(ed_->LabelTotal->text(), QStringLiteral("121 Ptas"));
    EXPECT_EQ(TextoAReal(ed_->Plazos().Filas().value(0).Importe), -121);
}

// The tax id takes what a tax id can hold, upper-cased; Ctrl+Tab goes to the next page.
TEST_F(EdGas, TheTaxIdEditUpperCasesAndDropsWhatATaxIdCannotHold)
{
    Empresa();
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Enfocar(ed_->EditCIF);
    ed_->EditCIF->clear();
    QTest::keyClicks(ed_->EditCIF, QStringLiteral("b-12%a."));
    // QTest::keyClicks works with ASCII characters, so the key for ñ is sent as an event made by
    // hand. It must be dropped, like the "%" before it and the blank after it.
    QKeyEvent enie(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ñ"));
    QCoreApplication::sendEvent(ed_->EditCIF, &enie);
    QTest::keyClicks(ed_->EditCIF, QStringLiteral("/3 z"));
    EXPECT_EQ(ed_->EditCIF->text(), QStringLiteral("B-12A./3Z"));
    QTest::keyClick(ed_.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(ed_->PageControl1->currentIndex(), 1);
    // An editable combo box may pass the focus to its inner edit, so either of the two counts.
    EXPECT_TRUE(ed_->EditFORMAPAGO->hasFocus() || ed_->EditFORMAPAGO->lineEdit()->hasFocus());
}
