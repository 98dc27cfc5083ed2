// The sales-document editor shown offscreen on a small company: invoices typed and stored whole,
// modified, deleted; delivery notes and quotes; every refusal and every failed write leaving the
// tables as they were and the editor able to store again; numbers taken by another workstation.
// The stored tables are read back by python3-dbfread against figures computed here.
#include "documents/edfap.h"

#include "documentos_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/comun/dbfread.h"
#include "tests/comun/otro_puesto.h"
#include "tests/comun/tabulacion_prueba.h"
#include "tests/core/puesto_prueba.h"
#include "tests/core/raiz_prueba.h"

#include "core/ayudateclado.h"
#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/combogrid.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/rapidos.h"
#include "core/reloj.h"
#include "core/ventanasfichero.h"

#include "platform/db/faults.h"
#include "platform/db/writegroup.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <ostream>

// GoogleTest looks for PrintTo in the namespace of the printed type. QString is a global type, so
// this overload stands outside the anonymous namespace; inside it, a failed comparison would print
// the bytes of the object instead of its text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace docprueba;

namespace {

// Rounding to the cent, half away from zero, computed here apart from the suite's own.
double R(double x)
{
    // The small 1e-7 lifts products that binary floating point leaves a hair under a half cent.
    // 24.3 * 0.95 is 23.085 on paper and may be held as 23.08499999; with the addition it still
    // gives 23.09. The sign is taken off first and put back after, so -23.085 gives -23.09.
    const double a = std::floor(std::fabs(x) * 100 + 0.5 + 1e-7) / 100;
    return x < 0 ? -a : a;
}

// An article's prices under the three tariffs, before VAT. The rate is kept as a position in a
// table and not as a percentage, so ART1 with iva 3 is expected to show "21" in the grid.
struct Articulo {
    const char *codigo, *descripcion;
    double venta1, venta2, venta3;
    int iva; // index into TiposIVA: 0 → 0 %, 1 → 4 %, 2 → 10 %, 3 → 21 %
};
// The five articles cover all four VAT rates, which the test of the fourth rate needs. The first
// three have prices that differ by tariff, so a price in the grid shows which tariff was applied:
// ART1 is 10 under tariff 1 and 9 under tariff 2.
const Articulo kPrecios[] = {
    {"ART1", "Camisa de algodón", 10, 9, 8, 3},  {"ART2", "Pantalón vaquero", 30, 28, 26, 3},
    {"ART3", "Libro de cuentas", 12, 11, 10, 2}, {"ART4", "Pan de molde", 2, 2, 2, 1},
    {"ART5", "Sello de correos", 1, 1, 1, 0},
};

// A customer's row. The tests type `nombre` into the editor and expect `nombref`, the billing
// name, to take its place in the header. `tarifa` counts from 1, while the editor's Tarifas array
// counts from 0.
struct Cliente {
    const char *codigo, *nombre, *nombref, *direccion, *ciudad, *cif;
    int tarifa;
    bool recargo, retiene;
    double descuento;
    const char *formaPago, *diasPago;
};
// Two opposites. The first customer brings tariff 2, surcharge, withholding, a 5 % discount and
// three instalments; the second brings none of these and pays in cash. A value left over from one
// customer therefore shows up when the other is expected. The cash customer's documents have two
// instalment rows, the other's have four.
const Cliente kClientes[] = {
    {"000001", "Comercial Pérez", "Comercial Pérez S.L.", "Calle Mayor 1", "28001 Madrid",
     "B12345678", 2, true, true, 5, "30/60/90 días", "5"},
    {"000002", "Bazar Luna", "Bazar Luna S.C.", "Plaza Nueva 3", "41001 Sevilla", "J87654321", 1,
     false, false, 0, "Contado", ""},
};

// The invoice most tests store: Comercial Pérez, three ART1 and two ART2.
const QList<Linea> kLineas = {
    {QStringLiteral("ART1"), QStringLiteral("Camisa de algodón"), QString(), QString(),
     QStringLiteral("3"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("21")},
    {QStringLiteral("ART2"), QStringLiteral("Pantalón vaquero"), QString(), QString(),
     QStringLiteral("2"), QStringLiteral("28"), QStringLiteral("0"), QStringLiteral("10")}};

// The fixture under all the editor tests. A test lays a company with Empresa, opens an editor with
// Nuevo or Abrir, fills it with Teclear and Lineas, presses the accept button through Aceptar and
// then reads the tables back. The company must come first, because the editor works on the tables
// and on the global DM1 that Empresa sets up.
class EdFAP : public ::testing::Test {
protected:
    // The clock stands still at one date so that the proposed numbers and the dates in the stored
    // rows can be compared with constants, and so that 20 March counts as later than the
    // document's date.
    void SetUp() override { FijarReloj(QDateTime(QDate(2026, 3, 14), QTime(10, 0))); }
    // Taken down in the reverse order of use: the editor, then the data module, then the lock
    // cursor, then the root folder those tables lie in. The clock is given back last, after
    // everything that could still ask for the time.
    void TearDown() override
    {
        ed_.reset();
        // DM1 only borrows what dm_ owns, so it is cleared first; otherwise it would point to a
        // destroyed object while the rest is taken down.
        DM1 = nullptr;
        dm_.reset();
        LiberarTablaRed();
        raiz_.reset();
        LiberarReloj();
    }

    // Lays a fresh company with its articles, customers and options. Tests that loop over cases
    // call it again in each round, so it begins by taking down what the round before left, in the
    // same order as TearDown.
    void Empresa(Modo m)
    {
        ed_.reset();
        DM1 = nullptr;
        dm_.reset();
        // The process's one lock cursor must lie in this root's RED, not in an earlier one's.
        LiberarTablaRed();
        raiz_.reset(); // its state guard puts the state back before the next root is laid
        raiz_ = std::make_unique<RaizDePrueba>();
        CrearTablas(m);
        db::Table a;
        AbrirEn(a, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        // An article that CrearTablas already laid is edited and one that is missing is appended.
        // STOCK is not written here, so the opening figures the tests count from, 14 for ART1 and
        // 5 for ART2, are the ones CrearTablas gave.
        for (const Articulo &x : kPrecios) {
            if (!a.findKey({QString::fromLatin1(x.codigo)})) {
                a.append();
                a.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(x.codigo));
            } else {
                a.edit();
            }
            a.fieldByName(QStringLiteral("DESCRIPCIO"))
                .setAsString(QString::fromUtf8(x.descripcion));
            a.fieldByName(QStringLiteral("VENTA1")).setAsFloat(x.venta1);
            a.fieldByName(QStringLiteral("VENTA2")).setAsFloat(x.venta2);
            a.fieldByName(QStringLiteral("VENTA3")).setAsFloat(x.venta3);
            // The position in the VAT table goes into the column, not the percentage.
            a.fieldByName(QStringLiteral("IVA")).setAsFloat(x.iva);
            a.post();
        }
        CrearTablaSiFalta(QStringLiteral("CLIENTE"), true, QString());
        db::Table c;
        AbrirEn(c, QStringLiteral("CLIENTE"), QStringLiteral("CODIGO"));
        for (const Cliente &x : kClientes) {
            c.append();
            // Field names are plain ASCII, but the values hold accents and are UTF-8 in this
            // source, hence the two different conversions.
            auto p = [&c](const char *f, const char *v) {
                c.fieldByName(QString::fromLatin1(f)).setAsString(QString::fromUtf8(v));
            };
            p("CODIGO", x.codigo);
            p("NOMBRE", x.nombre);
            p("NOMBREF", x.nombref);
            p("DIRECCIONF", x.direccion);
            p("CIUDADF", x.ciudad);
            p("CIF", x.cif);
            p("FORMAPAGO", x.formaPago);
            p("DIASPAGO", x.diasPago);
            c.fieldByName(QStringLiteral("TARIFA")).setAsFloat(x.tarifa);
            c.fieldByName(QStringLiteral("RECARGO")).setAsBoolean(x.recargo);
            c.fieldByName(QStringLiteral("RETIENE")).setAsBoolean(x.retiene);
            c.fieldByName(QStringLiteral("DESCUENTO")).setAsFloat(x.descuento);
            c.post();
        }
        // The withholding rate in percent. The stored header is expected to carry it as RETENCION
        // 15.
        RetencionEmpresa = 15;
        // With these options on, the tests expect a new document to owe its whole total until an
        // instalment is marked paid; PENDIENTE is checked on that basis.
        OpcionesDM.PagoPendientePorOmision[tdIngresos] = true;
        OpcionesDM.PagoPendientePorOmision[tdAlbaranes] = true;
        // The expected figures take the withholding from the bases alone, without VAT or
        // surcharge, and this option has to agree with them.
        RetencionSobreTotal = false;
        dm_ = std::make_unique<TDM1>();
        DM1 = dm_.get();
    }

    // A new editor of the kind, shown active.
    void Editor(int tipo)
    {
        // The old editor is destroyed before the new one is built. Assigning the new one directly
        // would build it while the old one still had its tables open.
        ed_.reset();
        ed_ = std::make_unique<TEdFAP>(nullptr, tipo);
        ed_->setModal(false);
    }
    void Nuevo(int tipo = tdIngresos)
    {
        Editor(tipo);
        // Preparar is told how the editor is entered: 1 here for a new document, 0 in Abrir for a
        // stored one, 2 in the test of the pasted one.
        ed_->Preparar(1);
        // ASSERT_TRUE returns from the function it stands in, so it can be used only in functions
        // that return void. The helpers that show an editor therefore return nothing.
        ASSERT_TRUE(MostrarActiva(ed_.get()));
    }
    // Opens the stored document for modifying (or for the delete view).
    void Abrir(int tipo, const QString &numero)
    {
        Editor(tipo);
        // The series is the first three characters of a number, here three blanks for the unnamed
        // series.
        FiltrarSerie(ed_->Tabla, QStringLiteral("   "));
        // The key is padded to the column's ten characters: three of series and seven of number. "
        // 500" is looked up as "   500    ". The record has to be current before Preparar(0),
        // which loads the document the table stands on.
        ASSERT_TRUE(ed_->Tabla.findKey({AjustarAncho(numero, 10)}));
        ed_->Preparar(0);
        ASSERT_TRUE(MostrarActiva(ed_.get()));
    }

    // Typing into an edit bound to the header and leaving it.
    void Teclear(QLineEdit *edit, const QString &texto)
    {
        // The whole text is selected so that the typing replaces it. The call that follows needs
        // its leading colons: this member has the same name as the free function and would
        // otherwise call itself.
        Enfocar(edit);
        edit->selectAll();
        ::Teclear(edit, texto);
        // An edit hands over its text when it loses the focus, so the focus has to go to some
        // other control. That is the CIF edit, or the address when the CIF edit is the one being
        // left.
        Enfocar(ed_->EditCIF == edit ? ed_->EditDIRECCIONF
                                     : static_cast<QLineEdit *>(ed_->EditCIF));
    }

public:
    // A public door to the protected Lineas. The refusal cases get the fixture as an EdFAP
    // reference, and C++ does not let code in a derived test class reach protected members through
    // a reference to the base.
    void PonerLineas(const QList<Linea> &lineas) { Lineas(lineas); }

protected:
    void Lineas(const QList<Linea> &lineas)
    {
        // The rows are put in the grid at once instead of being typed, so no key triggers the
        // figures. Calcula has to follow for the totals and instalments to match the new rows.
        ed_->PonerFilas(Filas(lineas));
        ed_->Calcula();
    }
    // A new invoice typed for Comercial Pérez with the lines most tests store, not yet stored.
    void FacturaTecleada()
    {
        Nuevo();
        Teclear(ed_->EditNOMBREF, QStringLiteral("Comercial Pérez"));
        Lineas(kLineas);
    }
    // "Ac&eptar": true when the editor closed.
    bool Aceptar()
    {
        // A refused store leaves the editor open, so its visibility is the answer. The events are
        // run first because part of the work may be queued by the click.
        ed_->BtnAceptar->click();
        QCoreApplication::processEvents();
        return !ed_->isVisible();
    }

    // The stored rows of the tables a store writes, read through the engine.
    QStringList Instantanea() const
    {
        // Each row becomes one string of table name and field values, so two snapshots compare as
        // plain lists and a failure prints the row that changed. Headers of all three kinds,
        // lines, instalments, articles, size and colour stock and batches are covered, so a
        // half-done store shows in at least one of them.
        QStringList filas;
        for (const QString &t :
             {TablaCabecera(tdIngresos), TablaCabecera(tdAlbaranes), TablaCabecera(tdPresupuestos),
              TablaLineas(), TablaPlazos(), QStringLiteral("ARTICULO.DBF"),
              QStringLiteral("TALLASYC.DBF"), QStringLiteral("TRAZABIL.DBF")}) {
            db::Table x;
            x.setDatabaseName(DirDatos);
            x.setTableName(t);
            // Read-only, so that taking a snapshot cannot itself change what it is measuring.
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

    // The first row whose field equals the value exactly. If there is none the object is empty,
    // and its missing values read as 0, false or an empty string, so the checks that follow fail
    // on their figures instead of crashing.
    static QJsonObject Fila(const QJsonArray &filas, const QString &campo, const QString &valor)
    {
        for (const QJsonValue &v : filas)
            if (v.toObject().value(campo).toString() == valor)
                return v.toObject();
        return {};
    }
    // Matches by prefix because a line's reference is the document's reference plus a line number:
    // "F   2600001" finds "F   26000010001" and "F   26000010002". An empty result is an empty
    // array.
    static QJsonArray Donde(const QJsonArray &filas, const QString &campo, const QString &prefijo)
    {
        QJsonArray r;
        for (const QJsonValue &v : filas)
            if (v.toObject().value(campo).toString().startsWith(prefijo))
                r.append(v);
        return r;
    }
    // How many lines and instalment rows the tables hold for a reference ("F   2600001").
    static std::pair<int, int> LineasYPlazos(const QString &ref)
    {
        const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
        const QJsonArray pl = dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1"));
        // The sizes are cut to int so that the pair has the same type as the std::make_pair(1, 2)
        // the tests compare it with.
        return {int(Donde(lin, QStringLiteral("RFALIN"), ref).size()),
                int(Donde(pl, QStringLiteral("REFERENCIA"), ref).size())};
    }
    static double Stock(const QString &codigo)
    {
        // A table of its own is opened on each call, so the figure comes from what is stored and
        // not from a cursor the editor is holding. An article that is not found gives -1.
        db::Table a;
        AbrirEn(a, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        return a.findKey({codigo}) ? a.fieldByName(QStringLiteral("STOCK")).asFloat() : -1;
    }

    // Declared before the other members so that the application exists before any widget and
    // outlives all of them; members are destroyed from the last to the first.
    QApplication &aplicacion_ = AplicacionDeWidgets();
    std::unique_ptr<RaizDePrueba> raiz_;
    std::unique_ptr<TDM1> dm_;
    std::unique_ptr<TEdFAP> ed_;
};

} // namespace

// The reference case. It follows one invoice from typing to the stored rows, with two VAT rates, a
// comment line, a general discount, surcharge, withholding and one paid instalment. Its total is
// 76.96, reached step by step below, and the other tests that store the same lines rely on the
// same rules.
TEST_F(EdFAP, ANewInvoiceIsStoredWholeWithTotalsInstalmentsAndStock)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    EXPECT_EQ(ed_->EditNUMERO->text(), QStringLiteral("2600001"));
    // Row 0 of the grid holds the titles, so two rows mean a single line, and line numbers in the
    // grid count from 1.
    ASSERT_EQ(ed_->GridCont->RowCount(), 2) << "one new empty line";
    EXPECT_EQ(ed_->GridCont->Cells(ColCantidad, 1), QStringLiteral("1"));
    EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Comercial Pérez"));
    // Only the short name was typed. The billing name in the field shows that the customer was
    // looked up, and the next checks follow the other things that come with him.
    EXPECT_EQ(ed_->Tabla.fieldByName(QStringLiteral("NOMBREF")).asString(),
              QStringLiteral("Comercial Pérez S.L."));
    // Tarifas counts from 0, so index 1 is the customer's tariff 2.
    EXPECT_TRUE(ed_->Tarifas[1]->isChecked());
    EXPECT_TRUE(ed_->EditRE->isChecked());
    EXPECT_TRUE(ed_->EditRETIENE->isChecked());
    EXPECT_EQ(ed_->EditFORMAPAGO->currentText(), QStringLiteral("30/60/90 días"));
    Lineas(
        {{QStringLiteral("ART1"), QStringLiteral("Camisa de algodón"), QString(), QString(),
          QStringLiteral("3"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("21")},
         {QString(), QStringLiteral("Entrega en tienda"), QString(), QString(), QString(),
          QString(), QString(), QString()},
         {QStringLiteral("ART2"), QStringLiteral("Pantalón vaquero"), QString(), QString(),
          QStringLiteral("2"), QStringLiteral("28"), QStringLiteral("0"), QStringLiteral("10")}});
    // The figures, computed here: bases after the 5 % discount, VAT, surcharge, withholding.
    const double b1 = R(R(9 * 3 * 0.9) * 0.95), b2 = R(R(28 * 2) * 0.95);
    // The first base is 9 × 3 less 10 %, 24.30, less 5 %, 23.085, rounded to 23.09; the second is
    // 56 less 5 %, 53.20. VAT is 4.85 + 5.32 = 10.17 and the surcharge 1.20 + 0.74 = 1.94. Each
    // group is rounded by itself before adding, so rounding only the sum could differ by a cent.
    const double iva = R(b1 * 0.21) + R(b2 * 0.10), re = R(b1 * 0.052) + R(b2 * 0.014);
    // The withholding is worked out once on the sum of the bases: 15 % of 76.29 is 11.4435, so
    // 11.44.
    const double ret = R((b1 + b2) * 0.15);
    // 76.29 + 10.17 + 1.94 - 11.44 = 76.96.
    const double total = b1 + b2 + iva + re - ret;
    EXPECT_EQ(ed_->LabelTotal->text(), FormatoImporte(moEuros, total));
    // The first instalment is marked paid.
    const TFilasPlazos plazos = ed_->Plazos().Filas();
    // Four rows for a payment in three terms: the first is the document itself and the other three
    // are the instalments.
    ASSERT_EQ(plazos.size(), 4);
    // Row 0 is the document's own row, so 1 is the first instalment.
    ed_->Plazos().ConmutaPago(1);
    ed_->MostrarPlazos();
    // A third of 76.96 is 25.653, so the first instalment is 25.65 and 51.31 is still owed.
    const double primero = R(total / 3);
    EXPECT_EQ(ed_->Label_Adeudado->text(), FormatoImporte(moEuros, total - primero));
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();

    // From here on the files are read by a separate reader and not by the engine that wrote them,
    // so a mistake shared by the engine's writing and reading would not go unnoticed.
    const QJsonArray cab = dbfread::Leer(DirDatos, QStringLiteral("INGRESO1"));
    ASSERT_EQ(cab.size(), 1);
    const QJsonObject h = cab[0].toObject();
    // Three blanks of series and then the number; the edit showed it without the series.
    EXPECT_EQ(h.value(QStringLiteral("NUMERO")).toString(), QStringLiteral("   2600001"));
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("BASE1")).toDouble(), b1);
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("IVA1")).toDouble(), 21);
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("RE1")).toDouble(), 5.2);
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("BASE2")).toDouble(), b2);
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("IVA2")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("RE2")).toDouble(), 1.4);
    // Only two rates were used, so the third slot has to be zero and not carry anything over.
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("BASE3")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("RETENCION")).toDouble(), 15);
    EXPECT_NEAR(h.value(QStringLiteral("RETENIDO")).toDouble(), ret, 1e-9);
    EXPECT_NEAR(h.value(QStringLiteral("PENDIENTE")).toDouble(), total - primero, 1e-9);
    EXPECT_EQ(h.value(QStringLiteral("FORMAPAGO")).toString(), QStringLiteral("30/60/90 días"));
    EXPECT_EQ(h.value(QStringLiteral("CIF")).toString(), QStringLiteral("B12345678"));
    EXPECT_EQ(h.value(QStringLiteral("FECHA")).toString(), QStringLiteral("14/03/2026"));
    EXPECT_TRUE(h.value(QStringLiteral("EURO")).toBool());

    const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
    ASSERT_EQ(lin.size(), 3);
    // A line's reference is the kind's letter, the ten characters of the number and a four-digit
    // line number: "F", "   2600001", "0001".
    EXPECT_EQ(lin[0].toObject().value(QStringLiteral("RFALIN")).toString(),
              QStringLiteral("F   26000010001"));
    // VALESTOCK marks a line whose quantity has been taken from the stock; the test of the
    // delivery note expects it to go off when the stock is given back.
    EXPECT_TRUE(lin[0].toObject().value(QStringLiteral("VALESTOCK")).toBool());
    EXPECT_TRUE(lin[1].toObject().value(QStringLiteral("COMENTARIO")).toBool());
    EXPECT_DOUBLE_EQ(lin[2].toObject().value(QStringLiteral("PRECIO")).toDouble(), 28);

    const QJsonArray pl = dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1"));
    ASSERT_EQ(pl.size(), 4);
    double suma = 0;
    for (const QJsonValue &v : pl) {
        EXPECT_EQ(v.toObject().value(QStringLiteral("REFERENCIA")).toString(),
                  QStringLiteral("F   2600001"));
        suma += v.toObject().value(QStringLiteral("IMPORTE")).toDouble();
    }
    // The document's row holds the total with a minus sign and the instalments hold their shares,
    // so the rows of one document add up to zero: -76.96 + 25.65 + 51.31.
    EXPECT_NEAR(suma, 0, 1e-9);
    const QJsonObject uno = Fila(pl, QStringLiteral("TIPO"), QStringLiteral("1"));
    EXPECT_NEAR(uno.value(QStringLiteral("IMPORTE")).toDouble(), -total, 1e-9);
    // A paid instalment is told by TIPO "X", the document's own row by "1".
    const QJsonObject pagado = Fila(pl, QStringLiteral("TIPO"), QStringLiteral("X"));
    EXPECT_NEAR(pagado.value(QStringLiteral("IMPORTE")).toDouble(), primero, 1e-9);

    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 - 3);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5 - 2);
    EXPECT_FALSE(OpcionesDM.IvaIncluidoFAP);
}

// Repeats the same store with the failure placed one write further each time, until k passes the
// last write and the store succeeds. After each failed try the tables must be unchanged and the
// editor must still hold the document, which is proved by pressing accept again in the next turn
// of the loop without retyping anything.
TEST_F(EdFAP, AWriteFailureAtEachWriteOfAStoreLeavesTheTablesAsTheyWereAndTheEditorAbleToStore)
{
    for (const bool insertando : {true, false}) {
        SCOPED_TRACE(insertando ? "inserting" : "modifying");
        Empresa(Ninguno);
        pruebas::CapturaMensajes mensajes;
        if (insertando) {
            Nuevo();
        } else {
            Nuevo();
            // The invoice to be modified differs from its new content in customer, lines, number
            // and instalment count, so a store that left any of the old parts behind would be
            // seen.
            EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Bazar Luna"));
            Lineas({kLineas[0]});
            ASSERT_TRUE(Aceptar());
            Abrir(tdIngresos, QStringLiteral("   2600001"));
            // The modified document also changes its number, so the store has to move the lines
            // and instalments from the old reference to the new one, which adds writes that can
            // fail.
            ed_->EditNUMERO->setText(QStringLiteral("77"));
        }
        EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Comercial Pérez"));
        Lineas(kLineas);
        const QStringList antes = Instantanea();
        // Insert for a new document and Edit for a stored one. It must survive a failure, or the
        // next try would write the header in the wrong way.
        const auto estado = ed_->Tabla.state();
        int fallidas = 0;
        for (int k = 0; k < 400; ++k) {
            int fallos = 0;
            mensajes.textos.clear();
            {
                // The fault lives only in this block. It has to be gone before the snapshot below
                // opens the tables again, so that the failure touches nothing but the store.
                db::WriteFault fallo(k, db::WriteFault::Kind::Fail, true);
                ed_->BtnAceptar->click();
                QCoreApplication::processEvents();
                // Read while the fault still exists; the count is needed after the block.
                fallos = fallo.failures();
            }
            if (!ed_->isVisible())
                break; // stored
            ++fallidas;
            // Tells a store stopped by the injected failure from one refused for some other
            // reason. Without it the loop would run to its end with each try looking like a
            // handled failure.
            ASSERT_GT(fallos, 0) << "the editor stayed open without a failure at write " << k;
            ASSERT_EQ(Instantanea(), antes) << "write " << k;
            ASSERT_EQ(ed_->Tabla.state(), estado) << "write " << k;
            ASSERT_FALSE(mensajes.textos.isEmpty()) << "the failure was shown";
            // This text announces the number a document was finally stored under, so it may not
            // appear after a store that was undone.
            for (const QString &t : mensajes.textos)
                EXPECT_FALSE(t.contains(QStringLiteral("finalmente con el número"))) << k;
        }
        // Proves that failures really were injected at several points. If faults stopped working,
        // the first try would succeed and the loop would have tested nothing.
        EXPECT_GT(fallidas, 5);
        ASSERT_FALSE(ed_->isVisible());
        const QString numero = insertando ? QStringLiteral("2600001") : QStringLiteral("77");
        const QJsonArray cab = dbfread::Leer(DirDatos, QStringLiteral("INGRESO1"));
        ASSERT_EQ(cab.size(), 1);
        EXPECT_EQ(cab[0].toObject().value(QStringLiteral("NUMERO")).toString().trimmed(), numero);
        EXPECT_EQ(cab[0].toObject().value(QStringLiteral("NOMBREF")).toString(),
                  QStringLiteral("Comercial Pérez S.L."));
        const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
        ASSERT_EQ(lin.size(), 2);
        // The whole table is counted first and then the rows under the expected number. Both
        // giving 2 means that no line was left under the number the document had before.
        EXPECT_EQ(Donde(lin, QStringLiteral("RFALIN"), QStringLiteral("F   ") + numero).size(), 2);
        const QJsonArray pl = dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1"));
        EXPECT_EQ(pl.size(), 4);
        EXPECT_EQ(Donde(pl, QStringLiteral("REFERENCIA"), QStringLiteral("F   ") + numero).size(),
                  4);
        // The figures are the same in both rounds. When modifying, the 3 ART1 of the first version
        // come back before 3 are taken again, so 14 goes to 11 and stays there.
        EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 - 3);
        EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5 - 2);
        // The editor goes while this round's message capture is still in place, since the capture
        // ends with the loop body.
        ed_.reset();
    }
}

// Each case starts from an invoice that would be stored and spoils one thing in it, so the refusal
// can only come from that change. The editor must stay in insert mode with the tables untouched.
TEST_F(EdFAP, EachRefusalShowsItsMessageAndWritesNothing)
{
    // `preparar` gets the fixture and the editor as arguments because the table of cases is built
    // before any editor exists. A null `mensaje` asks for some message to be shown without fixing
    // its wording.
    struct Caso {
        const char *porque;
        std::function<void(EdFAP &, TEdFAP &)> preparar;
        const char *mensaje;
    };
    const Caso casos[] = {
        {"a fourth VAT rate would leave a line out of the bases",
         [](EdFAP &t, TEdFAP &) {
             QList<Linea> l = kLineas;
             l << Linea{QStringLiteral("ART4"),
                        QStringLiteral("Pan de molde"),
                        QString(),
                        QString(),
                        QStringLiteral("1"),
                        QStringLiteral("2"),
                        QStringLiteral("0"),
                        QStringLiteral("4")}
               << Linea{QStringLiteral("ART5"),
                        QStringLiteral("Sello de correos"),
                        QString(),
                        QString(),
                        QStringLiteral("1"),
                        QStringLiteral("1"),
                        QStringLiteral("0"),
                        QStringLiteral("0")};
             t.PonerLineas(l);
         },
         "Tres IVAS son el máximo por factura."},
        {"a customer is required",
         [](EdFAP &, TEdFAP &ed) { ed.Tabla.fieldByName(QStringLiteral("NOMBREF")).clear(); },
         "El campo \"Cliente\" no puede omitirse."},
        {"a line with a price needs its quantity",
         [](EdFAP &t, TEdFAP &) {
             QList<Linea> l = kLineas;
             // The price of 28 stays in the line, so it counts as a line with an amount and not as
             // a comment.
             l[1].cantidad.clear();
             t.PonerLineas(l);
         },
         nullptr},
        {"documents dated from 2002 are stored only in euros",
         [](EdFAP &, TEdFAP &ed) { ed.BarraDeEstado1->setEuros(false); },
         "Los documentos con fecha 01/01/2002 o posterior sólo pueden ser almacenados en euros."},
        {"the operation date may not follow the document's",
         [](EdFAP &, TEdFAP &ed) {
             // Six days after the document's date, which the fixed clock sets to 14 March.
             ed.Tabla.fieldByName(QStringLiteral("FECHAOPERA")).setAsDate(QDate(2026, 3, 20));
         },
         "La fecha de la operación no puede ser posterior a la fecha del documento."},
        {"an IBAN needs its BIC",
         [](EdFAP &, TEdFAP &ed) {
             ed.Tabla.fieldByName(QStringLiteral("CCC"))
                 .setAsString(QStringLiteral("ES91 2100 0418 4502 0005 1332"));
             ed.Tabla.fieldByName(QStringLiteral("BIC")).clear();
         },
         "IBAN y BIC deben estar los dos rellenos o los dos en blanco."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porque);
        // Each case gets a company of its own, so nothing from the case before can be the reason
        // for a refusal.
        Empresa(Ninguno);
        pruebas::CapturaMensajes mensajes;
        FacturaTecleada();
        const QStringList antes = Instantanea();
        c.preparar(*this, *ed_);
        // Clears what typing and spoiling the invoice may have shown, so that only the messages of
        // the store are judged.
        mensajes.textos.clear();
        EXPECT_FALSE(Aceptar());
        EXPECT_EQ(Instantanea(), antes);
        ASSERT_FALSE(mensajes.textos.isEmpty());
        if (c.mensaje) {
            EXPECT_TRUE(mensajes.textos.contains(QString::fromUtf8(c.mensaje)))
                << mensajes.textos.join(u'\n').toStdString();
        }
        EXPECT_EQ(ed_->Tabla.state(), db::Table::State::Insert);
        // The case is recognised by the word "fourth" in its description. If that text is
        // reworded, this check must be changed with it or it will no longer run.
        if (QString::fromUtf8(c.porque).contains(QStringLiteral("fourth"))) {
            EXPECT_EQ(ed_->GridCont->Row(), 4) << "the row of the fourth rate is shown";
            EXPECT_EQ(ed_->GridCont->Col(), ColIVA);
        }
        ed_.reset();
    }
}

// Changes the lines and the number in one store. The header, the remaining line and the
// instalments have to end up under 500 with nothing left under 2600001, and the removed ART2 line
// has to give its 2 units back.
TEST_F(EdFAP, ModifyingWithALineRemovedAndTheNumberChangedMovesTheWholeDocument)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    FacturaTecleada();
    ASSERT_TRUE(Aceptar());
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 3);

    Abrir(tdIngresos, QStringLiteral("   2600001"));
    ASSERT_EQ(ed_->GridCont->RowCount(), 3) << "the stored lines are loaded";
    // Cells takes the column first and then the row: this is the code in the second line.
    EXPECT_EQ(ed_->GridCont->Cells(1, 2), QStringLiteral("ART2"));
    Lineas({kLineas[0]});
    Enfocar(ed_->EditNUMERO);
    ed_->EditNUMERO->setText(QStringLiteral("500"));
    // Moving the focus to the date makes the editor take the new number, as it would when a user
    // leaves the field.
    Enfocar(ed_->EditFECHA);
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();

    const QJsonArray cab = dbfread::Leer(DirDatos, QStringLiteral("INGRESO1"));
    ASSERT_EQ(cab.size(), 1);
    EXPECT_EQ(cab[0].toObject().value(QStringLiteral("NUMERO")).toString(),
              QStringLiteral("   500"));
    const double b1 = R(R(9 * 3 * 0.9) * 0.95);
    EXPECT_DOUBLE_EQ(cab[0].toObject().value(QStringLiteral("BASE1")).toDouble(), b1);
    // The old invoice had a second rate. Its slot has to be emptied along with the line, or the
    // header would keep a base that no line supports.
    EXPECT_DOUBLE_EQ(cab[0].toObject().value(QStringLiteral("BASE2")).toDouble(), 0);
    const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
    ASSERT_EQ(lin.size(), 1);
    // Shorter numbers are padded inside the reference: "F", then "   500" with four blanks to make
    // ten, then "0001".
    EXPECT_EQ(lin[0].toObject().value(QStringLiteral("RFALIN")).toString(),
              QStringLiteral("F   500    0001"));
    const QJsonArray pl = dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1"));
    // Still four rows, but for the smaller total; the zero sum below shows that the document's row
    // and the instalments were both worked out again.
    ASSERT_EQ(pl.size(), 4);
    double suma = 0;
    for (const QJsonValue &v : pl) {
        EXPECT_EQ(v.toObject().value(QStringLiteral("REFERENCIA")).toString(),
                  QStringLiteral("F   500"));
        suma += v.toObject().value(QStringLiteral("IMPORTE")).toDouble();
    }
    EXPECT_NEAR(suma, 0, 1e-9);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 11);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5) << "the removed line's stock is back";
}

// Two invoices are stored and the first is deleted. The second shares ART2 with it, so the test
// sees both that the right quantity comes back and that the neighbour's rows are left alone.
TEST_F(EdFAP, DeletingReturnsTheStockAndLeavesNoRowsOfTheDocument)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    FacturaTecleada();
    ASSERT_TRUE(Aceptar());
    Nuevo();
    EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Bazar Luna"));
    Lineas({kLineas[1]});
    ASSERT_TRUE(Aceptar());
    // Each invoice took 2 of the 5 in stock.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 1);

    // The delete button works on the record the table stands on. The editor is therefore only
    // placed on the document, without Preparar and without being shown.
    Editor(tdIngresos);
    FiltrarSerie(ed_->Tabla, QStringLiteral("   "));
    ASSERT_TRUE(ed_->Tabla.findKey({QStringLiteral("   2600001")}));
    ed_->BtnBorrar->click();
    QCoreApplication::processEvents();
    const QJsonArray cab = dbfread::Leer(DirDatos, QStringLiteral("INGRESO1"));
    ASSERT_EQ(cab.size(), 1);
    EXPECT_EQ(cab[0].toObject().value(QStringLiteral("NUMERO")).toString(),
              QStringLiteral("   2600002"));
    const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
    EXPECT_EQ(lin.size(), 1);
    EXPECT_EQ(Donde(lin, QStringLiteral("RFALIN"), QStringLiteral("F   2600001")).size(), 0);
    const QJsonArray pl = dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1"));
    EXPECT_EQ(Donde(pl, QStringLiteral("REFERENCIA"), QStringLiteral("F   2600001")).size(), 0);
    // The remaining invoice is the cash one, with its document row and one instalment.
    EXPECT_EQ(Donde(pl, QStringLiteral("REFERENCIA"), QStringLiteral("F   2600002")).size(), 2);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14);
    // 1 was left, and the 2 of the deleted invoice come back; the other invoice keeps its own 2.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 3);
}

// The stock follows the kind of document. A delivery note takes it out on storing and gives it
// back once it is marked as invoiced, and a quote leaves it alone both times. The lines show which
// state they are in through VALESTOCK.
TEST_F(EdFAP, ADeliveryNoteMarkedFacturadoGivesItsStockBackAndAQuoteNeverMovesStock)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    Nuevo(tdAlbaranes);
    EXPECT_EQ(ed_->windowTitle(), QStringLiteral("Edición de Albaranes"));
    // The "invoiced" check is asserted before it is used, since the test clicks it below through
    // the pointer.
    ASSERT_NE(ed_->EditFRADO, nullptr);
    EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Bazar Luna"));
    Lineas(kLineas);
    ASSERT_TRUE(Aceptar());
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 11);

    Abrir(tdAlbaranes, QStringLiteral("   2600001"));
    // Only the mark changes, not the lines, so the return of the stock can only come from it.
    ed_->EditFRADO->click();
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    const QJsonArray alb = dbfread::Leer(DirDatos, QStringLiteral("ALBARAN1"));
    ASSERT_EQ(alb.size(), 1);
    EXPECT_TRUE(alb[0].toObject().value(QStringLiteral("FACTURADO")).toBool());
    for (const QJsonValue &v : dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"))) {
        // Lines of all kinds share one table and are told apart by the first letter of the
        // reference: F for invoices, A for delivery notes and P for quotes.
        EXPECT_TRUE(v.toObject().value(QStringLiteral("RFALIN")).toString().startsWith(u'A'));
        EXPECT_FALSE(v.toObject().value(QStringLiteral("VALESTOCK")).toBool());
    }
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5);

    Nuevo(tdPresupuestos);
    EXPECT_EQ(ed_->windowTitle(), QStringLiteral("Edición de Presupuestos"));
    EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Bazar Luna"));
    Lineas(kLineas);
    ASSERT_TRUE(Aceptar());
    const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
    // The delivery note's two lines are still in the table, so the quote's have to be picked out
    // by their letter. Its number is 2600001 again, since each kind has a header table and
    // numbering of its own.
    const QJsonArray pre = Donde(lin, QStringLiteral("RFALIN"), QStringLiteral("P"));
    ASSERT_EQ(pre.size(), 2);
    for (const QJsonValue &v : pre)
        EXPECT_FALSE(v.toObject().value(QStringLiteral("VALESTOCK")).toBool());
    EXPECT_EQ(Donde(dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1")),
                    QStringLiteral("REFERENCIA"), QStringLiteral("P   2600001"))
                  .size(),
              2);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14);
}

// Two workstations were proposed the same number and the other one stores first. This one must
// take the next number for the whole document and say so only when the store is finished and the
// network lock released.
TEST_F(EdFAP, ANumberAnotherWorkstationTookIsRenumberedAfterTheCommitWithItsLinesAndInstalments)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    FacturaTecleada();
    {
        // The other workstation stores an invoice of one ART1 at 10 plus 21 % VAT, 12.10, with two
        // instalment rows, and then waits. Listo is checked before going on, because the test
        // means nothing if the number has not been taken yet.
        pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
            Guardar(tdIngresos, QStringLiteral("   2600001"), QString(),
                    Filas({{QStringLiteral("ART1"), QStringLiteral("Otra"), QString(), QString(),
                            QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("0"),
                            QStringLiteral("21")}}),
                    {{QStringLiteral("1"), QStringLiteral("14/03/2026"), QStringLiteral("Otra"),
                      QStringLiteral("-12,1")},
                     {QString(), QStringLiteral("14/03/2026"), QStringLiteral("Otra"),
                      QStringLiteral("12,1")}});
            esperar();
        });
        ASSERT_TRUE(otro.Listo());
    }
    // The notice comes after the commit: nothing was held while it was shown.
    QStringList durante;
    pruebas::CapturaMensajes aviso([&durante](const PeticionMensaje &p) {
        // Puts the state of the lock into the recorded text. If the notice were shown with the
        // lock held, the text would start with "bloqueado: " and the comparison below would fail,
        // whatever the notice said.
        durante << (HayBloqueoRed() ? QStringLiteral("bloqueado: ") : QString()) + p.texto;
        return mrOk;
    });
    ASSERT_TRUE(Aceptar());
    EXPECT_EQ(durante, QStringList{TEdTable::TextoRenumerado(QStringLiteral("2600002"))});
    const QJsonArray cab = dbfread::Leer(DirDatos, QStringLiteral("INGRESO1"));
    ASSERT_EQ(cab.size(), 2);
    const QJsonObject mio = Fila(cab, QStringLiteral("NUMERO"), QStringLiteral("   2600002"));
    EXPECT_EQ(mio.value(QStringLiteral("NOMBREF")).toString(),
              QStringLiteral("Comercial Pérez S.L."));
    // One line and two instalment rows are what the other workstation stored under the disputed
    // number, so nothing of this invoice was mixed in with them; its own two lines and four rows
    // are under the next one.
    EXPECT_EQ(LineasYPlazos(QStringLiteral("F   2600001")), std::make_pair(1, 2));
    EXPECT_EQ(LineasYPlazos(QStringLiteral("F   2600002")), std::make_pair(2, 4));
    // Both documents moved the same article, and neither update was lost: 14 - 1 - 3 = 10.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 - 1 - 3);
}

// Differs from the renumbering case in that the user chose this number for a stored document. It
// is not swapped for another: the store is refused, and the editor must still know where the
// document came from so that a second choice works.
TEST_F(EdFAP, ANumberChangedIntoOneJustStoredElsewhereIsRefusedWithNothingWritten)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    FacturaTecleada();
    ASSERT_TRUE(Aceptar());
    Abrir(tdIngresos, QStringLiteral("   2600001"));
    Enfocar(ed_->EditNUMERO);
    ed_->EditNUMERO->setText(QStringLiteral("900"));
    Enfocar(ed_->EditFECHA);
    EXPECT_EQ(ed_->Tabla.state(), db::Table::State::Edit) << "900 was free when typed";
    {
        pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
            // Stored with a line and no instalments after 900 was accepted in the edit, so only
            // the check made during the store can find it taken.
            Guardar(tdIngresos, QStringLiteral("   900"), QString(), Filas({kLineas[1]}), {});
            esperar();
        });
        ASSERT_TRUE(otro.Listo());
    }
    const QStringList antes = Instantanea();
    mensajes.textos.clear();
    EXPECT_FALSE(Aceptar());
    EXPECT_EQ(mensajes.textos, QStringList{TEdFAP::TextoNumeroOcupado(QStringLiteral("900"))});
    EXPECT_EQ(Instantanea(), antes);
    EXPECT_EQ(ed_->Tabla.state(), db::Table::State::Edit);
    // The number the document is stored under must stay as it was. The next store uses it to find
    // the old lines and instalments that have to be moved.
    EXPECT_EQ(ed_->NumeroInicial, QStringLiteral("   2600001"));
    // Another number stores the document whole.
    Enfocar(ed_->EditNUMERO);
    ed_->EditNUMERO->setText(QStringLiteral("901"));
    Enfocar(ed_->EditFECHA);
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
    // The trailing blank belongs to the padded number and keeps the prefix from matching longer
    // ones such as 9001.
    EXPECT_EQ(Donde(lin, QStringLiteral("RFALIN"), QStringLiteral("F   900 ")).size(), 1);
    EXPECT_EQ(Donde(lin, QStringLiteral("RFALIN"), QStringLiteral("F   901 ")).size(), 2);
    EXPECT_EQ(Donde(lin, QStringLiteral("RFALIN"), QStringLiteral("F   2600001")).size(), 0);
}

namespace {

// The customers' browse as the lookup button sees it: the user picks "Bazar Luna".
class VentanaClientes : public TVentanaElegir {
public:
    // Opened on the name index so that findKey below searches by name.
    VentanaClientes() { AbrirEn(tabla, QStringLiteral("CLIENTE"), QStringLiteral("NOMBRE")); }
    bool ElegirRegistro(int, const QString &) override
    {
        return tabla.findKey({QStringLiteral("Bazar Luna")});
    }
    void Relegar() override {}
    // Gives out the table itself, placed on the chosen record, so the editor can read the customer
    // from it.
    db::Table &TablaFichero() override { return tabla; }
    db::Table tabla;
};

} // namespace

// Adds a keyboard to the fixture: real key events with time stamps, sent to the grid, to its cell
// editor or to its list. Its tests run once for each break-down of the articles, by size and
// colour or by batch.
class EdFAPTecleada : public EdFAP, public ::testing::WithParamInterface<Modo> {
protected:
    // Once a cell editor is open it is the one that gets the keys; before that, the grid does. It
    // is asked anew for each key, since the first character typed into a cell can open the editor.
    QWidget *Destino() const
    {
        if (QLineEdit *e = ed_->GridCont->EditorTexto())
            return e;
        return ed_->GridCont;
    }
    // A key to the lines grid (or its open cell editor), `paso` milliseconds after the last one:
    // 200 is typing by hand, 5 a bar-code reader.
    void Tecla(int key, const QString &texto = QString(), Qt::KeyboardModifiers m = Qt::NoModifier,
               int paso = 200)
    {
        EnviarA(Destino(), key, texto, m, paso);
    }
    void EnviarA(QWidget *w, int key, const QString &texto,
                 Qt::KeyboardModifiers m = Qt::NoModifier, int paso = 200)
    {
        // Time passes only in the events' stamps, so nothing really waits and a slow machine does
        // not turn a scan into typing by hand.
        instante_ += paso;
        QKeyEvent e(QEvent::KeyPress, key, m, texto);
        e.setTimestamp(instante_);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QApplication::sendEvent(w, &e);
        // The editor commits on a queued call, and the entry runs on another after it.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    void Escribir(const QString &texto, int paso = 200)
    {
        for (QChar c : texto)
            Tecla(c.isLetterOrNumber() ? int(c.toUpper().unicode()) : int(c.unicode()), QString(c),
                  Qt::NoModifier, paso);
    }
    void EscribirCelda(int row, int col, const QString &texto)
    {
        Ir(row, col);
        Escribir(texto);
        Tecla(Qt::Key_Return, QStringLiteral("\r"));
    }
    // Takes the row first, unlike IrACelda and Cells, which take the column first. Celda below
    // follows the same order as this one.
    void Ir(int row, int col)
    {
        ed_->IrACelda(col, row);
        Enfocar(ed_->GridCont);
    }
    // A bar-code reader: the characters 5 ms apart and Enter.
    void Escanear(const QString &codigo)
    {
        // The Enter comes at the same pace as the characters, because the reader sends it as part
        // of the code.
        Escribir(codigo, 5);
        Tecla(Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, 5);
    }
    // Alt+Down opens the current cell's drop-down list; the arrows reach the first entry that
    // `elegida` accepts and Enter takes it.
    void Elegir(const std::function<bool(const QString &)> &elegida)
    {
        Tecla(Qt::Key_Down, QString(), Qt::AltModifier);
        TInplaceCombo *e = ed_->GridCont->EditorLista();
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->ListaAbierta());
        // Stays at -1 when no entry is accepted, and the check after the loop then prints the
        // entries that were offered.
        int destino = -1;
        for (int i = 0; i < e->Entradas().size() && destino < 0; ++i)
            if (elegida(e->Entradas()[i]))
                destino = i;
        ASSERT_GE(destino, 0) << e->Entradas().join(u'|').toStdString();
        // The list opens on the cell's current entry, so the distance is counted from there:
        // positive goes down, negative up, and zero leaves only the Enter.
        const int pasos = destino - e->view()->currentIndex().row();
        for (int i = 0; i < qAbs(pasos); ++i)
            EnviarA(e->view(), pasos > 0 ? Qt::Key_Down : Qt::Key_Up, QString());
        EnviarA(e->view(), Qt::Key_Return, QStringLiteral("\r"));
        // The offscreen platform gives the activation to no window when a popup closes.
        if (!ed_->isActiveWindow()) {
            EXPECT_TRUE(MostrarActiva(ed_.get()));
        }
        // The focus goes back to the grid so that the next keys find it, as they would after a
        // user's choice.
        ed_->GridCont->setFocus();
    }
    QString Celda(int row, int col) const { return ed_->GridCont->Cells(col, row); }

    // Grows through the whole test and is never set back, so each key is later than the one before
    // it.
    quint64 instante_ = 100000;
};

// Enters an invoice through the customer lookup, a typed customer name and a typed article code,
// then completes the lines with their break-down. It ends in the stored rows and in the stock of
// the size and colour or of the batch, besides that of the article.
TEST_P(EdFAPTecleada, AnInvoiceTypedAsAUserWouldIsStoredWithItsBreakDown)
{
    const Modo m = GetParam();
    Empresa(m);
    // The window belongs to the test. Both registered functions return the same object, so it is
    // deleted at the end, after the former registration has been put back.
    auto *ventana = new VentanaClientes;
    const TClaseVentanaFichero anterior = RegistrarVentanaFichero(
        arClientes, {[ventana] { return ventana; }, [ventana] { return ventana; }});
    // Answering no makes the second customer's billing replace the first one's. With a yes the
    // tariff, payment and discount of Bazar Luna would stay, and the figures below would not come
    // out.
    pruebas::CapturaMensajes mensajes([](const PeticionMensaje &p) {
        // Not keeping the billing of the first customer.
        return p.texto.startsWith(TEdFAP::TextoConservarFacturacion) ? mrNo : mrOk;
    });
    OpcionesDM.DetenerseEnCampoLibre = true;
    Nuevo();
    // The customer by the lookup button, then another one by its typed name.
    Enfocar(ed_->EditNOMBREF);
    // The lookup button; the registered window answers it with Bazar Luna.
    ed_->RBase1->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(ed_->Tabla.fieldByName(QStringLiteral("NOMBREF")).asString(),
              QStringLiteral("Bazar Luna S.C."));
    EXPECT_EQ(ed_->EditFORMAPAGO->currentText(), QStringLiteral("Contado"));
    EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Comercial Pérez"));
    EXPECT_TRUE(mensajes.textos.contains(TEdFAP::TextoConservarFacturacion +
                                         QStringLiteral("Bazar Luna S.C.?")));
    EXPECT_EQ(ed_->Tabla.fieldByName(QStringLiteral("NOMBREF")).asString(),
              QStringLiteral("Comercial Pérez S.L."));
    EXPECT_TRUE(ed_->Tarifas[1]->isChecked()) << "the billing was not kept: tariff 2";
    EXPECT_EQ(ed_->EditFORMAPAGO->currentText(), QStringLiteral("30/60/90 días"));

    // The articles by their codes, typed into the grid: the tariff-2 prices come in.
    EscribirCelda(1, 1, QStringLiteral("ART1"));
    EXPECT_EQ(ed_->GridCont->Cells(2, 1), QStringLiteral("Camisa de algodón"));
    // 9 is the tariff-2 price; under tariff 1 it would be 10,00. The figure therefore also proves
    // that the second customer's tariff reached the grid.
    EXPECT_EQ(ed_->GridCont->Cells(ColPrecio, 1).trimmed(), QStringLiteral("9,00"));
    EXPECT_EQ(ed_->GridCont->Cells(ColIVA, 1), QStringLiteral("21"));
    // The break-down and the rest of the lines go in as the drop-downs and cells leave them.
    TFilasTexto filas = ed_->Filas();
    // Makes sure there are three rows to fill. A row has ColIVA + 1 cells because the VAT column
    // is the last one.
    while (filas.size() < 3)
        filas.append(QStringList(ColIVA + 1));
    filas[0][ColCantidad] = QStringLiteral("3");
    filas[0][ColDescuento] = QStringLiteral("10");
    filas[1] = Filas({{QString(), QStringLiteral("Entrega en tienda"), QString(), QString(),
                       QString(), QString(), QString(), QString()}})[0];
    // ART2 goes in at 21 % here, not at the 10 % of the usual lines, so that the invoice has a
    // single VAT group.
    filas[2] = Filas({{QStringLiteral("ART2"), QStringLiteral("Pantalón vaquero"), QString(),
                       QString(), QStringLiteral("2"), QStringLiteral("28"), QStringLiteral("0"),
                       QStringLiteral("21")}})[0];
    if (m == Tallas) {
        // Sizes are padded to four characters and colours have seven, the widths they have in the
        // stored key.
        filas[0][ColTallaLote] = QStringLiteral("M   ");
        filas[0][ColColorCaducidad] = QStringLiteral("0FF0000");
        filas[2][ColTallaLote] = QStringLiteral("XL  ");
        filas[2][ColColorCaducidad] = QStringLiteral("00000FF");
    } else {
        filas[0][ColTallaLote] = QStringLiteral("L1");
        filas[0][ColColorCaducidad] = QStringLiteral("01/03/2030");
        filas[2][ColTallaLote] = QStringLiteral("B7");
        filas[2][ColColorCaducidad] = QStringLiteral("01/01/2031");
    }
    ed_->PonerFilas(filas);
    ed_->Calcula();
    // 24.30 + 56 = 80.30, less 5 % is 76.285, so the base is 76.29. The discount is applied to the
    // sum of the group and not line by line, which could round differently.
    const double b1 = R(R(R(9 * 3 * 0.9) + 28 * 2) * 0.95);
    // 76.29 + 16.02 of VAT + 3.97 of surcharge - 11.44 withheld = 84.84.
    const double total = b1 + R(b1 * 0.21) + R(b1 * 0.052) - R(b1 * 0.15);
    EXPECT_EQ(ed_->LabelTotal->text(), FormatoImporte(moEuros, total));
    Guardar(ed_.get(), QStringLiteral("edfap_factura_") + QString::fromLatin1(NombreModo(m)));
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();

    const QJsonArray cab = dbfread::Leer(DirDatos, QStringLiteral("INGRESO1"));
    ASSERT_EQ(cab.size(), 1);
    EXPECT_DOUBLE_EQ(cab[0].toObject().value(QStringLiteral("BASE1")).toDouble(), b1);
    EXPECT_NEAR(cab[0].toObject().value(QStringLiteral("PENDIENTE")).toDouble(), total, 1e-9);
    const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
    ASSERT_EQ(lin.size(), 3);
    if (m == Tallas) {
        // The key joins the article code in 14 characters, the size in 4 and the colour in 7.
        EXPECT_EQ(lin[0].toObject().value(QStringLiteral("CTC")).toString(),
                  QStringLiteral("ART1          M   0FF0000"));
        db::Table t;
        AbrirEn(t, QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
        ASSERT_TRUE(t.findKey({QStringLiteral("ART1          M   0FF0000")}));
        // The stock is kept both per size and colour and per article. This row goes from 10 to 7,
        // and the article's own figure, checked below, from 14 to 11.
        EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("STOCK")).asFloat(), 10 - 3);
    } else {
        EXPECT_EQ(lin[0].toObject().value(QStringLiteral("LOTE")).toString(), QStringLiteral("L1"));
        EXPECT_EQ(lin[0].toObject().value(QStringLiteral("CADUCIDAD")).toString(),
                  QStringLiteral("01/03/2030"));
        const QJsonArray lotes = dbfread::Leer(DirDatos, QStringLiteral("TRAZABIL"));
        const QJsonObject l1 = Fila(lotes, QStringLiteral("LOTE"), QStringLiteral("L1"));
        EXPECT_DOUBLE_EQ(l1.value(QStringLiteral("STOCK")).toDouble(), 10 - 3);
    }
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 - 3);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5 - 2);
    // The old registration is put back before the window is deleted, so the registered functions
    // never return a destroyed object.
    RegistrarVentanaFichero(arClientes, anterior);
    delete ventana;
}

namespace {

// The totals the labels should show for the rows the grid shows and the header's discount,
// surcharge and withholding, computed here: each line rounded, the general discount on each VAT
// group's sum.
struct TotalesEsperados {
    QStringList bases; // "base @ rate", one per group, sorted
    QString retenido, total;
};

double Numero(const QString &texto)
{
    // Reads a figure as the screen writes it, with a dot for thousands and a comma for decimals:
    // "1.234,50" becomes 1234.5. An empty text gives 0, which suits a blank discount.
    QString t = texto.trimmed();
    t.remove(u'.').replace(u',', u'.');
    return t.toDouble();
}

TotalesEsperados Esperados(const TFilasTexto &filas, double descuento, bool recargo, bool retiene,
                           double retencion)
{
    // Keyed by rate, so lines with the same rate add up in one base. The keys are parsed from the
    // same kind of text, so equal rates give equal doubles.
    QMap<double, double> grupos;
    for (const QStringList &f : filas) {
        // A row without a price is a comment and belongs to no VAT group; counting it would add a
        // group at rate 0.
        if (f.value(ColPrecio).trimmed().isEmpty())
            continue;
        // For instance 10 units at 12,5 less 7 % give 116.25, rounded here before it is added to
        // its group.
        const double importe = R(Numero(f.value(ColCantidad)) * Numero(f.value(ColPrecio)) *
                                 (1 - Numero(f.value(ColDescuento)) / 100));
        grupos[Numero(f.value(ColIVA))] += importe;
    }
    TotalesEsperados e;
    double bases = 0, total = 0;
    for (auto g = grupos.cbegin(); g != grupos.cend(); ++g) {
        const double base = R(g.value() * (1 - descuento / 100));
        // The surcharge goes with the VAT rate and is looked up in the table by it. Without
        // surcharge, or with a rate the table does not have, it stays at 0.
        double re = 0;
        for (const TTipoIVA &t : TiposIVA)
            if (t.IVA == g.key() && recargo)
                re = R(base * t.RE / 100);
        bases += base;
        total += base + R(base * g.key() / 100) + re;
        // Only the figure is kept, without the currency that follows it after a blank, and it is
        // joined to its rate so that a base shown beside the wrong rate does not match.
        e.bases << FormatoImporte(moEuros, base).section(u' ', 0, 0) + QStringLiteral(" @ ") +
                       FormatoCantidad(g.key());
    }
    const double retenido = retiene ? R(bases * retencion / 100) : 0;
    // Sorted here and in the test because the order of the groups on screen need not be that of
    // the map.
    e.bases.sort();
    e.retenido = FormatoImporte(moEuros, retenido).section(u' ', 0, 0);
    e.total = FormatoImporte(moEuros, total - retenido);
    return e;
}

} // namespace

// After each step the labels are compared with figures worked out apart from what the grid and
// header show at that moment. A key that changes a cell without refreshing the totals is caught at
// the step where it happens, and the step's name is printed.
TEST_P(EdFAPTecleada, TheTotalsFollowEveryKeyThatMovesThem)
{
    Empresa(GetParam());
    Nuevo();
    EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Bazar Luna"));
    auto comprobar = [this](const char *paso) {
        SCOPED_TRACE(paso);
        // The input is read from the editor and not assumed, so this checks the arithmetic and the
        // refreshing; whether a key put the right value in its cell is for the stored-row tests
        // and the few cell checks.
        const TotalesEsperados e =
            Esperados(ed_->Filas(), ed_->Tabla.fieldByName(QStringLiteral("DESCUENTO")).asFloat(),
                      ed_->EditRE->isChecked(), ed_->EditRETIENE->isChecked(),
                      ed_->Tabla.fieldByName(QStringLiteral("RETENCION")).asFloat());
        QStringList bases;
        // There are three slots for the bases, and those at zero are left out, as the expected
        // list has only the groups in use.
        for (int g = 0; g < 3; ++g)
            if (Numero(ed_->LabelBI[g]->text().section(u' ', 0, 0)) != 0)
                bases << ed_->LabelBI[g]->text().section(u' ', 0, 0) + QStringLiteral(" @ ") +
                             ed_->LabelPI[g]->text().trimmed();
        bases.sort();
        EXPECT_EQ(bases, e.bases);
        EXPECT_EQ(ed_->LabelTotal->text(), e.total);
        // The withheld amount is compared only while withholding is on.
        if (ed_->EditRETIENE->isChecked()) {
            EXPECT_EQ(ed_->LabelRet->text().section(u' ', 0, 0), e.retenido);
        }
    };
    EscribirCelda(1, 1, QStringLiteral("ART1"));
    comprobar("an article by its code");
    // Each figure typed and confirmed with Enter, the cell staying where it is.
    Ir(1, ColCantidad);
    Escribir(QStringLiteral("10"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Celda(1, ColCantidad).trimmed(), QStringLiteral("10"));
    comprobar("the quantity");
    Tecla(Qt::Key_Tab, QStringLiteral("\t"));
    Ir(1, ColPrecio);
    // 10 at 12,5 make 125, so with 21 % the total goes to 151.25.
    Escribir(QStringLiteral("12,5"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    comprobar("the price");
    Ir(1, ColDescuento);
    // The base drops to 116.25 and its VAT to 24.41, a total of 140.66. Leaving with Tab must
    // commit the cell just as Enter does.
    Escribir(QStringLiteral("7"));
    Tecla(Qt::Key_Tab, QStringLiteral("\t"));
    comprobar("the line discount, left with Tab");
    // A line inserted below, then given an article at another rate and its quantity.
    Ir(1, 1);
    Tecla(Qt::Key_Insert);
    comprobar("a line inserted");
    // ART3 brings 10 %, so a second group appears beside the one at 21 %: 12 plus 1.20 raises the
    // total to 153.86.
    EscribirCelda(2, 1, QStringLiteral("ART3"));
    comprobar("an article at another rate");
    Ir(2, ColCantidad);
    Escribir(QStringLiteral("3"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    comprobar("its quantity");
    Ir(2, ColIVA);
    // The typed rate takes the place of the article's. 36 at 4 % gives 1.44 of VAT, and the total
    // becomes 178.10.
    Escribir(QStringLiteral("4"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    comprobar("its VAT rate typed");
    // The general discount, the surcharge and the withholding of the header.
    EdFAP::Teclear(ed_->EditDESCUENTO, QStringLiteral("5"));
    comprobar("the general discount");
    ed_->EditRE->click();
    comprobar("the surcharge");
    ed_->EditRETIENE->click();
    QCoreApplication::processEvents();
    comprobar("the withholding");
    // A line deleted, then the last one emptied.
    Ir(2, ColCantidad);
    // Ctrl+Backspace removes the line the cursor is on. On the only line left it empties it
    // instead.
    Tecla(Qt::Key_Backspace, QStringLiteral("\x7f"), Qt::ControlModifier);
    EXPECT_EQ(ed_->Filas().size(), 1);
    comprobar("a line deleted");
    Tecla(Qt::Key_Backspace, QStringLiteral("\x7f"), Qt::ControlModifier);
    comprobar("the last line emptied");
    EXPECT_EQ(ed_->LabelTotal->text(), FormatoImporte(moEuros, 0));
}

// Fills each line in a different way: by hand with drop-downs, by a scanner that repeats a code,
// and by accepting a suggestion. What tells the scanner from the hand is the pace of the keys, so
// the threshold is set first.
TEST_P(EdFAPTecleada, TheBreakDownComesThroughTheDropDownsAndLinesFromScansAndSuggestions)
{
    const Modo m = GetParam();
    Empresa(m);
    pruebas::CapturaMensajes mensajes;
    // The threshold has to lie between the two paces used here, so that keys 5 ms apart count as a
    // scan and keys 200 ms apart as typing.
    OpcionesDM.TiempoPorCaracterLector = 0.0864 / 86400; // 1 ms a character reads as a scanner
    ReiniciarTecleo();
    SugerenciasFichero = true;
    Nuevo();
    if (m == Tallas)
        ed_->Entrada.DescomponerCB = [](const QString &leido, TCodigoTallaColor &r) {
            // Stands in for the reader of size and colour bar codes: codes starting with 84 mean
            // ART2, XL, blue, and for others false leaves them to be read in another way.
            if (!leido.startsWith(QStringLiteral("84")))
                return false;
            r = {QStringLiteral("ART2"), QStringLiteral("XL"), QStringLiteral("00000FF")};
            return true;
        };
    EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Bazar Luna"));

    // Row 1: the code typed by hand, its break-down from the drop-downs.
    EscribirCelda(1, 1, QStringLiteral("ART1"));
    EXPECT_EQ(Celda(1, 2), QStringLiteral("Camisa de algodón"));
    Ir(1, ColTallaLote);
    if (m == Tallas) {
        // The list's entries may be padded, so they are trimmed before comparing.
        Elegir([](const QString &e) { return e.trimmed() == QStringLiteral("L"); });
        Ir(1, ColColorCaducidad);
        Elegir([](const QString &e) { return e.endsWith(QStringLiteral("0FF0000")); });
        EXPECT_EQ(Celda(1, ColTallaLote), QStringLiteral("L   "));
        EXPECT_EQ(Celda(1, ColColorCaducidad), QStringLiteral("0FF0000"));
    } else {
        // The blank after the name keeps L2 from matching a longer batch name that begins the same
        // way.
        Elegir([](const QString &e) { return e.startsWith(QStringLiteral("L2 ")); });
        EXPECT_EQ(Celda(1, ColTallaLote).trimmed(), QStringLiteral("L2"));
        // Only the batch was chosen; its expiry date came with it.
        EXPECT_EQ(Celda(1, ColColorCaducidad), QStringLiteral("01/06/2030"));
    }
    EscribirCelda(1, ColCantidad, QStringLiteral("2"));

    // Row 2: scanned twice (a size-colour bar code with sizes and colours, the article's code
    // with batches), one line of two.
    Ir(1, 1);
    Tecla(Qt::Key_Down); // a new line below the last one
    const QString leido = m == Tallas ? QStringLiteral("8400000000001") : QStringLiteral("ART2");
    Escanear(leido);
    Escanear(leido);
    EXPECT_EQ(Celda(2, 1), QStringLiteral("ART2"));
    // The second scan of the same article raises the quantity of the line instead of adding
    // another one.
    EXPECT_EQ(Celda(2, ColCantidad), QStringLiteral("2"));
    if (m == Tallas) {
        EXPECT_EQ(Celda(2, ColTallaLote), QStringLiteral("XL  "));
        EXPECT_EQ(Celda(2, ColColorCaducidad), QStringLiteral("00000FF"));
    } else {
        // A scanned article code says nothing of the batch, so this has to be chosen from the list
        // afterwards.
        Ir(2, ColTallaLote);
        Elegir([](const QString &e) { return e.startsWith(QStringLiteral("B7 ")); });
    }

    // Row 3: the description typed until the suggestion shows, Alt+Enter takes it.
    Ir(3, 2);
    // Three letters are enough to find "Libro de cuentas" whatever the case of the letters.
    Escribir(QStringLiteral("lib"));
    EXPECT_EQ(ed_->EtiquetaSugerencia->text(), QStringLiteral("Alt+Intro = Libro de cuentas"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"), Qt::AltModifier);
    EXPECT_EQ(Celda(3, 1), QStringLiteral("ART3"));
    EXPECT_EQ(Celda(3, ColIVA), QStringLiteral("10"));

    const TFilasTexto filas = ed_->Filas();
    ASSERT_GE(filas.size(), 3);
    // This customer has tariff 1: 2 × 10 + 2 × 30 = 80 at 21 %, and 12 at 10 %. With VAT of 16.80
    // and 1.20 the total is 110.00.
    const double b1 = R(10 * 2 + 30 * 2), b2 = 12;
    EXPECT_EQ(ed_->LabelTotal->text(),
              FormatoImporte(moEuros, b1 + R(b1 * 0.21) + b2 + R(b2 * 0.1)))
        << filas.value(0).join(u'|').toStdString() << '\n'
        << filas.value(1).join(u'|').toStdString() << '\n'
        << filas.value(2).join(u'|').toStdString();
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
    ASSERT_EQ(lin.size(), 3);
    if (m == Tallas) {
        EXPECT_EQ(lin[0].toObject().value(QStringLiteral("CTC")).toString(),
                  QStringLiteral("ART1          L   0FF0000"));
        EXPECT_EQ(lin[1].toObject().value(QStringLiteral("CTC")).toString(),
                  QStringLiteral("ART2          XL  00000FF"));
    } else {
        EXPECT_EQ(lin[0].toObject().value(QStringLiteral("LOTE")).toString(), QStringLiteral("L2"));
        EXPECT_EQ(lin[1].toObject().value(QStringLiteral("LOTE")).toString(), QStringLiteral("B7"));
    }
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 - 2);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5 - 2);
}

// Runs the typed tests once with sizes and colours and once with batches. The mode's name becomes
// part of the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modos, EdFAPTecleada, ::testing::Values(Tallas, Lotes),
                         [](const auto &i) { return std::string(NombreModo(i.param)); });

// Plays the part of the browse that pastes a copy: it appends the header and fills the grid before
// the editor is prepared. The editor has to take the lines as they are, without loading or
// clearing any.
TEST_F(EdFAP, APastedDocumentIsStoredWithTheLinesItCameWith)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    Editor(tdIngresos);
    // The browse appended the copy and put its lines in the grid.
    FiltrarSerie(ed_->Tabla, QStringLiteral("   "));
    const QString numero = SiguienteCodigo(ed_->Tabla, true);
    ed_->Tabla.append();
    auto poner = [this](const char *campo, const QString &valor) {
        ed_->Tabla.fieldByName(QString::fromLatin1(campo)).setAsString(valor);
    };
    poner("NUMERO", numero);
    poner("FECHA", QStringLiteral("14/03/2026"));
    poner("FECHAOPERA", QStringLiteral("14/03/2026"));
    poner("NOMBREF", QStringLiteral("Bazar Luna S.C."));
    poner("DIRECCIONF", QStringLiteral("Plaza Nueva 3"));
    poner("CIUDADF", QStringLiteral("41001 Sevilla"));
    poner("CIF", QStringLiteral("J87654321"));
    poner("FORMAPAGO", QStringLiteral("Contado"));
    ed_->Tabla.fieldByName(QStringLiteral("PENDIENTE")).setAsFloat(1);
    ed_->Tabla.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
    ed_->PonerFilas(Filas(kLineas));
    // Set before Preparar, which must already know that the grid's lines are the document's.
    ed_->Pegado = true;
    ed_->Preparar(2);
    ASSERT_TRUE(MostrarActiva(ed_.get()));
    EXPECT_EQ(ed_->GridCont->Cells(1, 2), QStringLiteral("ART2")) << "the pasted lines stay";
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
    // The proposed number already starts with the three characters of its series, so only the
    // kind's letter goes before it.
    EXPECT_EQ(Donde(lin, QStringLiteral("RFALIN"), QStringLiteral("F") + numero).size(), 2);
    const QJsonArray pl = dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1"));
    EXPECT_EQ(pl.size(), 2) << "cash: the document's row and one instalment";
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 3);
}

// The proposed number 2600001 never belonged to this document, since it was not stored under it.
// When the user picks 700, the store must not treat 2600001 as an old number to clean up, because
// by then the lines under it are another workstation's.
TEST_F(EdFAP, ANewDocumentGivenAnotherNumberLeavesTheLinesOfTheNumberItWasProposed)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    EXPECT_EQ(ed_->EditNUMERO->text(), QStringLiteral("2600001"));
    EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Comercial Pérez"));
    Lineas(kLineas);
    {
        // Meanwhile another workstation stores the number this one was proposed.
        pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
            Guardar(tdIngresos, QStringLiteral("   2600001"), QString(), Filas({kLineas[1]}),
                    {{QStringLiteral("1"), QStringLiteral("14/03/2026"), QStringLiteral("Otra"),
                      QStringLiteral("-56")},
                     {QString(), QStringLiteral("14/03/2026"), QStringLiteral("Otra"),
                      QStringLiteral("56")}});
            esperar();
        });
        ASSERT_TRUE(otro.Listo());
    }
    Enfocar(ed_->EditNUMERO);
    ed_->EditNUMERO->setText(QStringLiteral("700"));
    Enfocar(ed_->EditFECHA);
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    // The other workstation's one line and two instalment rows are intact.
    EXPECT_EQ(LineasYPlazos(QStringLiteral("F   2600001")), std::make_pair(1, 2));
    EXPECT_EQ(LineasYPlazos(QStringLiteral("F   700")), std::make_pair(2, 4));
    // Each of the two invoices takes 2 of the 5.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5 - 2 - 2);
}

// The delete is tried with the failure one write further each time, like the store. A half-done
// delete could lose lines while keeping the header, or give the stock back for a document that is
// still there.
TEST_F(EdFAP, AWriteFailureAtEachWriteOfADeleteLeavesTheDocumentWhole)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    FacturaTecleada();
    ASSERT_TRUE(Aceptar());
    Editor(tdIngresos);
    FiltrarSerie(ed_->Tabla, QStringLiteral("   "));
    ASSERT_TRUE(ed_->Tabla.findKey({QStringLiteral("   2600001")}));
    // Shown here because the loop tells a finished delete by the editor closing.
    ed_->show();
    const QStringList antes = Instantanea();
    int fallidas = 0;
    for (int k = 0; k < 400; ++k) {
        int fallos = 0;
        {
            db::WriteFault fallo(k, db::WriteFault::Kind::Fail, true);
            ed_->BtnBorrar->click();
            QCoreApplication::processEvents();
            fallos = fallo.failures();
        }
        if (!ed_->isVisible())
            break;
        ++fallidas;
        ASSERT_GT(fallos, 0) << k;
        ASSERT_EQ(Instantanea(), antes) << "write " << k;
        // The table is read again and the record looked up, which proves that the document can
        // still be found and puts the cursor on it for the next try.
        ed_->Tabla.refresh();
        ASSERT_TRUE(ed_->Tabla.findKey({QStringLiteral("   2600001")}));
    }
    EXPECT_GT(fallidas, 5);
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("INGRESO1")).isEmpty());
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("CONTENI1")).isEmpty());
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1")).isEmpty());
    // The stock came back once, although the delete was tried many times; a try that had given it
    // back and then failed would have left more than 14.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14);
}

TEST_F(EdFAP, SwitchingTheCurrencyConvertsThePricesTotalsAndPaidInstalments)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Bazar Luna"));
    Lineas(
        {{QStringLiteral("ART1"), QStringLiteral("Camisa"), QString(), QString(),
          QStringLiteral("2"), QStringLiteral("12,5"), QStringLiteral("0"), QStringLiteral("21")}});
    EXPECT_EQ(ed_->LabelTotal->text(), FormatoImporte(moEuros, 30.25));
    QTest::keyClick(ed_.get(), Qt::Key_F5);
    EXPECT_EQ(ed_->BarraDeEstado1->MonedaActual(), moPesetas);
    // 2079.825, with its decimals: rounding the price here would make the way back miss 12.5.
    EXPECT_EQ(TextoAReal(ed_->GridCont->Cells(ColPrecio, 1)), 12.5 * 166.386);
    // 25 euros are 4159.65 pesetas, so a base of 4160; with 21 % that is 5033.6, shown as 5034.
    // The base is rounded before the VAT is added.
    EXPECT_EQ(ed_->LabelTotal->text(),
              FormatoImporte(moPesetas, std::round(std::round(25 * 166.386) * 1.21)));
    EXPECT_EQ(ed_->Plazos().Filas().value(0).Importe,
              QStringLiteral("-") + QString::number(std::round(std::round(25 * 166.386) * 1.21)));
    QTest::keyClick(ed_.get(), Qt::Key_F5);
    EXPECT_EQ(TextoAReal(ed_->GridCont->Cells(ColPrecio, 1)), 12.5);
    EXPECT_EQ(ed_->LabelTotal->text(), FormatoImporte(moEuros, 30.25));
    ASSERT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    const QJsonArray cab = dbfread::Leer(DirDatos, QStringLiteral("INGRESO1"));
    ASSERT_EQ(cab.size(), 1);
    EXPECT_DOUBLE_EQ(cab[0].toObject().value(QStringLiteral("BASE1")).toDouble(), 25);
    EXPECT_TRUE(cab[0].toObject().value(QStringLiteral("EURO")).toBool());
}

// ---- Captions, keys and the key help ----

TEST_F(EdFAP, TheColumnTitlesFollowTheTaxNamesAndTheInstalmentsTitlesCarryTheirGlyphs)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    // The tax names are global, so they are kept here and put back after the loop for the tests
    // that follow.
    const QString iva = NombreIVA, re = NombreRE;
    struct Caso {
        QString iva, re, incluido;
    };
    // The caption for IVA has an access key on its V; the other name, which has no such letter, is
    // shown without one.
    for (const Caso &c : {Caso{QStringLiteral("IVA"), QStringLiteral("RE"), "I&VA incluido"},
                          Caso{QStringLiteral("IGIC"), QStringLiteral("AIEM"), "IGIC incluido"}}) {
        SCOPED_TRACE(c.iva.toStdString());
        NombreIVA = c.iva;
        NombreRE = c.re;
        // A new editor for each pair of names, opened after they are set.
        Nuevo();
        auto titulo = [this](const char *nombre) {
            auto *l = ed_->findChild<QLabel *>(QString::fromLatin1(nombre));
            // A missing label gives a text that no title equals, so the check fails with a
            // readable message instead of reading through a null pointer.
            return l ? l->text() : QStringLiteral("(none)");
        };
        EXPECT_EQ(titulo("TituloLabelPI"), QStringLiteral("% ") + c.iva);
        EXPECT_EQ(titulo("TituloLabelIVA"), c.iva);
        EXPECT_EQ(titulo("TituloLabelPR"), QStringLiteral("% ") + c.re);
        EXPECT_EQ(titulo("TituloLabelRE"), c.re);
        EXPECT_EQ(ed_->CheckIVAINCL->text(), c.incluido);
        EXPECT_EQ(ed_->CheckEXENTO->text(), QStringLiteral("E&xento de ") + c.iva);
        EXPECT_EQ(ed_->GridCont->Cells(ColIVA, 0), c.iva);
    }
    NombreIVA = iva;
    NombreRE = re;
    // The calendar over the date and the calculator over the amount.
    QAbstractItemModel *modelo = ed_->GridPlazos->model();
    EXPECT_TRUE(modelo->headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
    EXPECT_FALSE(modelo->headerData(1, Qt::Horizontal, Qt::DecorationRole).isValid());
    EXPECT_TRUE(modelo->headerData(2, Qt::Horizontal, Qt::DecorationRole).isValid());
}

// A date that does not exist and an IBAN that is too short, each on its own page. The user must be
// left in the refused field with the text selected, so that typing again replaces it.
TEST_F(EdFAP, ARefusedValueKeepsTheFocusWithItsTextSelected)
{
    Empresa(Ninguno);
    Nuevo();
    struct Caso {
        QLineEdit *edit;
        int pagina;
        const char *texto, *mensaje;
    } casos[] = {
        {ed_->EditFECHA, 0, "31/02/2026", "Fecha errónea"},
        {ed_->EditCCC, 1, "ES00 1234", "El IBAN debe especificarse con sus 24 caracteres."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        // A new capture for each case, so that the comparison below also proves the message was
        // shown just once and not again when the focus returned.
        pruebas::CapturaMensajes mensajes;
        // A control on a hidden page cannot take the focus, so its page is brought forward first.
        ed_->PageControl1->setCurrentIndex(c.pagina);
        Enfocar(c.edit);
        c.edit->selectAll();
        ::Teclear(c.edit, QString::fromUtf8(c.texto));
        // Tab, as the user leaves it: the refusal, then the keys land in the refused field.
        QTest::keyClick(c.edit, Qt::Key_Tab);
        // The focus comes back through queued calls, so the events are run before looking at it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(mensajes.textos, QStringList{QString::fromUtf8(c.mensaje)});
        EXPECT_EQ(QApplication::focusWidget(), c.edit);
        EXPECT_EQ(c.edit->selectedText(), c.edit->text());
    }
    EXPECT_TRUE(ed_->Tabla.fieldByName(QStringLiteral("FECHA")).isNull())
        << "a refused date empties";
}

// Walks the whole window with Tab and again with Shift+Tab and compares the two walks, then checks
// the grid, where Tab moves between cells before it leaves.
TEST_F(EdFAP, TabAndShiftTabReachEveryControlAndTheGridIsWalkedCellByCell)
{
    Empresa(Ninguno);
    Nuevo();
    Lineas(kLineas);
    const QList<QWidget *> adelante = RecorridoTab(ed_->EditNUMERO, true);
    // (Without the document printers "I&mprimir" and the copies are disabled.)
    const QList<QWidget *> todos = {ed_->EditFECHA, ed_->EditNOMBREF,   ed_->EditDIRECCIONF,
                                    ed_->EditCIF,   ed_->EditDESCUENTO, ed_->CheckIVAINCL,
                                    ed_->GridCont,  ed_->BtnAceptar,    ed_->BtnCancelar};
    for (QWidget *w : todos)
        EXPECT_TRUE(adelante.contains(w)) << w->objectName().toStdString();
    // Reading order: the header above the grid, the grid, then what is below it, then the buttons.
    auto en = [&adelante](QWidget *w) { return adelante.indexOf(w); };
    EXPECT_LT(en(ed_->EditNOMBREF), en(ed_->EditDIRECCIONF));
    EXPECT_LT(en(ed_->EditDIRECCIONF), en(ed_->GridCont));
    EXPECT_LT(en(ed_->GridCont), en(ed_->BtnAceptar));
    EXPECT_LT(en(ed_->BtnAceptar), en(ed_->BtnCancelar));
    // Shift+Tab goes the same way back.
    QList<QWidget *> atras = RecorridoTab(ed_->EditNUMERO, false);
    // Both walks begin at the number. Forward N, A, B, C and backward N, C, B, A: without its
    // first entry and reversed, the second gives A, B, C, which is the first one without N.
    atras.removeFirst();
    std::reverse(atras.begin(), atras.end());
    auto nombres = [](const QList<QWidget *> &l) {
        QStringList r;
        for (QWidget *w : l)
            r << (w ? w->objectName() + u':' + QString::fromLatin1(w->metaObject()->className())
                    : QStringLiteral("-"));
        return r.join(u' ').toStdString();
    };
    EXPECT_EQ(atras, adelante.mid(1)) << nombres(atras) << "\n" << nombres(adelante);

    // In the grid Tab moves cell by cell, with the cell editor open or not, and past the last
    // cell it leaves the grid; Shift+Tab leaves before the first.
    ed_->IrACelda(1, 1);
    Enfocar(ed_->GridCont);
    QTest::keyClick(ed_->GridCont, Qt::Key_Tab);
    EXPECT_EQ(ed_->GridCont->Col(), 2);
    EXPECT_EQ(QApplication::focusWidget(), ed_->GridCont);
    // The last column of the second and last line, so there is no cell left to move to.
    ed_->IrACelda(ColIVA, 2);
    ed_->GridCont->MostrarEditor();
    ASSERT_NE(ed_->GridCont->EditorTexto(), nullptr);
    // The key goes to the cell editor, which holds the focus here; it must leave the grid
    // altogether and not just close the editor.
    QTest::keyClick(ed_->GridCont->EditorTexto(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), ed_->GridCont);
    EXPECT_FALSE(ed_->GridCont->isAncestorOf(QApplication::focusWidget()));
    ed_->IrACelda(1, 1);
    Enfocar(ed_->GridCont);
    QTest::keyClick(ed_->GridCont, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), ed_->GridCont);
}

// The tax id is filtered while typing and the BIC is checked on leaving the field, so the first
// shows nothing and the second can show a message.
TEST_F(EdFAP, TheTaxIdEditDropsWhatATaxIdCannotHoldAndATypedBicIsChecked)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Enfocar(ed_->EditCIF);
    ed_->EditCIF->clear();
    QTest::keyClicks(ed_->EditCIF, QStringLiteral("b 12!-3.4/5*_x"));
    // The blank, the exclamation mark, the asterisk and the underscore are dropped; letters,
    // digits, hyphen, dot and slash stay. The filter must also let Backspace through, which the
    // next step checks.
    EXPECT_EQ(ed_->EditCIF->text(), QStringLiteral("b12-3.4/5x"));
    QTest::keyClick(ed_->EditCIF, Qt::Key_Backspace);
    EXPECT_EQ(ed_->EditCIF->text(), QStringLiteral("b12-3.4/5"));

    ed_->PageControl1->setCurrentIndex(1);
    auto bic = [this](const QString &texto) {
        Enfocar(ed_->EditBIC);
        ed_->EditBIC->selectAll();
        ::Teclear(ed_->EditBIC, texto);
        Enfocar(ed_->EditCCC);
        return ed_->Tabla.fieldByName(QStringLiteral("BIC")).asString();
    };
    // Blanks are taken out, and eight characters are completed to eleven with XXX.
    EXPECT_EQ(bic(QStringLiteral("CAIX ESBB")), QStringLiteral("CAIXESBBXXX"));
    EXPECT_TRUE(mensajes.textos.isEmpty());
    // Six characters are neither 8 nor 11, so the value is refused and the field left empty.
    EXPECT_EQ(bic(QStringLiteral("CAIXES")), QString());
    EXPECT_EQ(mensajes.textos,
              QStringList{
                  QStringLiteral("El BIC se solicita con 11 caracteres, o en su defecto, con 8.")});
}

TEST_F(EdFAP, TheKeyHelpFollowsTheColumnOfEachGrid)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    FacturaTecleada();
    Enfocar(ed_->GridCont);
    struct Caso {
        int col, tag;
    };
    // The columns are visited in an order that changes the tag at each step, so a tag that did not
    // follow the cursor would be noticed.
    for (const Caso &c : {Caso{ColCantidad, 643}, Caso{ColIVA, 43}, Caso{2, 343},
                          Caso{ColDescuento, 643}, Caso{1, 343}}) {
        SCOPED_TRACE(c.col);
        ed_->IrACelda(c.col, 1);
        EXPECT_EQ(TagDe(ed_->GridCont), c.tag);
        // The status bar has to show the text for the grid's present tag, not the one from when
        // the grid got the focus.
        EXPECT_EQ(ed_->BarraDeEstado1->TextoAyuda(), TextoAyudaTeclado(ed_->GridCont));
    }
    ed_->PageControl1->setCurrentIndex(1);
    Enfocar(ed_->GridPlazos);
    for (const Caso &c : {Caso{2, 28}, Caso{3, 628}}) {
        SCOPED_TRACE(c.col);
        ed_->GridPlazos->setCol(c.col);
        QCoreApplication::processEvents();
        EXPECT_EQ(TagDe(ed_->GridPlazos), c.tag);
        EXPECT_EQ(ed_->BarraDeEstado1->TextoAyuda(), TextoAyudaTeclado(ed_->GridPlazos));
    }
}

// ---- The browse moving and the editor closing ----

TEST_F(EdFAP, TheBrowseMovingLoadsTheOtherDocumentAndNeverPostsATypedHeaderAlone)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    FacturaTecleada();
    ASSERT_TRUE(Aceptar());
    Nuevo();
    EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Bazar Luna"));
    Lineas(
        {{QStringLiteral("ART1"), QStringLiteral("Camisa"), QString(), QString(),
          QStringLiteral("2"), QStringLiteral("12,5"), QStringLiteral("0"), QStringLiteral("21")}});
    ASSERT_TRUE(Aceptar());
    const QStringList antes = Instantanea();

    Abrir(tdIngresos, QStringLiteral("   2600001"));
    // Both invoices differ in line count, payment and tariff, so anything left from the first
    // after the move shows in the checks below.
    ASSERT_EQ(ContarFilasDatos(*ed_->GridCont), 2);
    // The user changes the discount, then the browse moves to the other invoice.
    EdFAP::Teclear(ed_->EditDESCUENTO, QStringLiteral("50"));
    // A cursor of its own plays the browse; the editor only learns of the move through
    // Sincronizar.
    db::Table vista;
    AbrirEn(vista, TablaCabecera(tdIngresos), QStringLiteral("NUMERO"));
    ASSERT_TRUE(vista.findKey({QStringLiteral("   2600002")}));
    ed_->Sincronizar(vista);
    // Posting the header on the move would store a 50 % discount while the lines, instalments and
    // stock still belonged to the old figures.
    EXPECT_EQ(Instantanea(), antes) << "the typed header was not posted on its own";
    EXPECT_EQ(ed_->Tabla.fieldByName(QStringLiteral("NUMERO")).asString(),
              QStringLiteral("   2600002"));
    EXPECT_EQ(ed_->Tabla.state(), db::Table::State::Edit);
    EXPECT_EQ(ed_->EditNUMERO->text(), QStringLiteral("2600002"));
    ASSERT_EQ(ContarFilasDatos(*ed_->GridCont), 1);
    EXPECT_EQ(ed_->GridCont->Cells(ColCantidad, 1), QStringLiteral("2"));
    EXPECT_EQ(ed_->LabelTotal->text(), FormatoImporte(moEuros, 30.25));
    EXPECT_EQ(ed_->Plazos().Filas().size(), 2) << "cash: its own instalments";
    EXPECT_EQ(ed_->EditFORMAPAGO->currentText(), QStringLiteral("Contado"));
    EXPECT_TRUE(ed_->Tarifas[0]->isChecked());
}

// With the stock warning on, opening a stored document notes how much of each article it already
// holds. The list is global, so if closing left it filled, the next document would be credited
// with quantities that are not its own.
TEST_F(EdFAP, ClosingForgetsTheQuantitiesTheDocumentTookOut)
{
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    AvisoExistencias = true;
    FacturaTecleada();
    ASSERT_TRUE(Aceptar());
    Abrir(tdIngresos, QStringLiteral("   2600001"));
    // One entry for each of the two articles in the invoice.
    EXPECT_EQ(TotalesArticulo.size(), 2);
    ed_->BtnCancelar->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ed_->isVisible());
    EXPECT_TRUE(TotalesArticulo.isEmpty());
}

// ---- Commit point and other workstations ----

TEST_F(EdFAP, AStoreWhoseCommitFailsAfterItsCommitPointIsStoredOnce)
{
    // Held by pointer because each round makes a new capture and the last one has to outlive the
    // loop for the checks after it.
    std::unique_ptr<pruebas::CapturaMensajes> mensajes;
    // Every write from the k-th on fails, as on a disk that filled up: before the commit point
    // the store rolls back and the editor stays open; past it the journal holds the document.
    // When the engine leaves the whole apply to later (a store that needs no write past its
    // commit point during the click), the round starts again on a new company.
    bool pasado = false;
    for (int ronda = 0; ronda < 8 && !pasado; ++ronda) {
        mensajes.reset();
        Empresa(Ninguno);
        mensajes = std::make_unique<pruebas::CapturaMensajes>();
        FacturaTecleada();
        for (int k = 0; k < 400 && !pasado; ++k) {
            mensajes->textos.clear();
            bool almacenado = false;
            {
                // Here the later writes go on failing as well, so the engine gets no chance to
                // finish the group during the click.
                db::WriteFault fallo(k, db::WriteFault::Kind::Fail);
                ed_->BtnAceptar->click();
                QCoreApplication::processEvents();
                // No failure means the store needed fewer than k writes, so this round can reach
                // nothing further.
                almacenado = fallo.failures() == 0;
            }
            if (almacenado)
                break;
            // Asked after each failed store. True means the document is already safe in the
            // journal, although the click ended in an error; false means it was rolled back, and
            // the editor has to be open for another try.
            pasado = db::commitFailedAfterCommitPoint();
            if (!pasado) {
                ASSERT_TRUE(ed_->isVisible()) << k;
            }
        }
    }
    // Whether a failure can land past the commit point depends on the engine, so the test is
    // skipped rather than failed when none does.
    if (!pasado)
        GTEST_SKIP() << "no store failed past its commit point";
    EXPECT_FALSE(ed_->isVisible()) << "the document counts as stored";
    EXPECT_FALSE(mensajes->textos.isEmpty()) << "the failure is shown";
    // A user who finds the editor still open presses "Ac&eptar" again.
    if (ed_->isVisible()) {
        ed_->BtnAceptar->click();
        QCoreApplication::processEvents();
    }
    // The editor and its tables are closed first, so that the next opening has the journal to
    // finish.
    ed_.reset();
    Instantanea(); // an opening completes the group from its journal
    const QJsonArray cab = dbfread::Leer(DirDatos, QStringLiteral("INGRESO1"));
    // Exactly one header: the document was not lost, and accepting again did not store it a second
    // time.
    ASSERT_EQ(cab.size(), 1);
    EXPECT_EQ(cab[0].toObject().value(QStringLiteral("NUMERO")).toString(),
              QStringLiteral("   2600001"));
    EXPECT_EQ(dbfread::Leer(DirDatos, QStringLiteral("CONTENI1")).size(), 2);
    EXPECT_EQ(dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1")).size(), 4);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 - 3);
}

// Two programs store in the same series at the same time, so proposed numbers collide and have to
// be sorted out during each store. At the end each number must be there once, with its own lines
// and instalments, and the stock must account for every document.
TEST_F(EdFAP, TwoWorkstationsStoringInvoicesOfOneSeriesGetEveryNumberOnceWithItsLines)
{
    Empresa(Ninguno);
    constexpr int kPorPuesto = 12;
    // Each workstation types its invoices in its own editor, proposed the same next numbers:
    // here for Comercial Pérez (four instalment rows), there for Bazar Luna (cash: two).
    Puesto otro(QStringLiteral(DOCWORKER_PATH),
                {QStringLiteral("facturas"), raiz_->raiz(), QStringLiteral("00001"),
                 QString::number(kPorPuesto), QStringLiteral("Bazar Luna")});
    int almacenadas = 0;
    {
        pruebas::CapturaMensajes mensajes;
        for (int i = 0; i < kPorPuesto; ++i) {
            FacturaTecleada();
            if (Aceptar())
                ++almacenadas;
        }
        // The editor is closed before waiting for the other program, so that it holds no table
        // meanwhile.
        ed_.reset();
    }
    EXPECT_EQ(almacenadas, kPorPuesto);
    const QStringList suyas = otro.Terminar();
    EXPECT_EQ(suyas.size(), kPorPuesto) << suyas.join(u'\n').toStdString();

    const QJsonArray cab = dbfread::Leer(DirDatos, QStringLiteral("INGRESO1"));
    const QJsonArray lin = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
    const QJsonArray pl = dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1"));
    ASSERT_EQ(cab.size(), 2 * kPorPuesto);
    QSet<QString> numeros;
    for (const QJsonValue &v : cab) {
        const QString numero = v.toObject().value(QStringLiteral("NUMERO")).toString();
        EXPECT_FALSE(numeros.contains(numero)) << numero.toStdString();
        numeros.insert(numero);
        SCOPED_TRACE(numero.toStdString());
        // The lines and instalments are looked up by the number that was finally stored, so an
        // invoice renumbered without its rows would find none here, or someone else's.
        const QString ref = QStringLiteral("F") + numero;
        const bool contado = v.toObject().value(QStringLiteral("NOMBREF")).toString() ==
                             QStringLiteral("Bazar Luna S.C.");
        EXPECT_EQ(Donde(lin, QStringLiteral("RFALIN"), ref).size(), 2);
        const QJsonArray suyos = Donde(pl, QStringLiteral("REFERENCIA"), ref);
        // The customer tells who stored the invoice, and with it how many instalment rows belong
        // to it. Rows mixed between two documents would spoil the count or the zero sum.
        EXPECT_EQ(suyos.size(), contado ? 2 : 4);
        double suma = 0;
        for (const QJsonValue &p : suyos)
            suma += p.toObject().value(QStringLiteral("IMPORTE")).toDouble();
        EXPECT_NEAR(suma, 0, 1e-9);
    }
    EXPECT_EQ(lin.size(), 2 * 2 * kPorPuesto);
    EXPECT_EQ(pl.size(), (2 + 4) * kPorPuesto);
    // 24 invoices take 3 each, so 14 - 72 = -58. The stock may go below zero here; what counts is
    // that no update overwrote another.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 14 - 3 * 2 * kPorPuesto);
}

// ---- Agent and stock ----

TEST_F(EdFAP, TheAgentIsFoundByItsNameOrCodeAndComesWithTheCustomer)
{
    // The agent can be found by code or by name, and the commission may come from the agent or
    // from the customer. The two commissions differ, 3.5 and 2, so the figure tells where it came
    // from.
    Empresa(Ninguno);
    pruebas::CapturaMensajes mensajes;
    CrearTablaSiFalta(QStringLiteral("AGENTE"), true, QString());
    {
        db::Table a;
        AbrirEn(a, QStringLiteral("AGENTE"), QStringLiteral("CODIGO"));
        a.append();
        a.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("007"));
        a.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Ana Ruiz"));
        a.fieldByName(QStringLiteral("COMISION")).setAsFloat(3.5);
        a.post();
        db::Table c;
        AbrirEn(c, QStringLiteral("CLIENTE"), QStringLiteral("CODIGO"));
        ASSERT_TRUE(c.findKey({QStringLiteral("000002")}));
        c.edit();
        c.fieldByName(QStringLiteral("AGENTE")).setAsString(QStringLiteral("007"));
        c.fieldByName(QStringLiteral("COMISION")).setAsFloat(2);
        c.post();
    }
    Nuevo();
    ed_->PageControl1->setCurrentIndex(1);
    auto agente = [this](const QString &texto) {
        Enfocar(ed_->EditAGENTE);
        ed_->EditAGENTE->selectAll();
        ::Teclear(ed_->EditAGENTE, texto);
        Enfocar(ed_->EditCOMISION);
        // Gives the name and the commission as one text, so each check covers both.
        return ed_->Tabla.fieldByName(QStringLiteral("AGENTE")).asString() + u'|' +
               FormatoCantidad(ed_->Tabla.fieldByName(QStringLiteral("COMISION")).asFloat());
    };
    // "7" finds the code stored as "007".
    EXPECT_EQ(agente(QStringLiteral("7")), QStringLiteral("Ana Ruiz|3,5"));
    // Put to zero so that a commission of 3,5 in a later check can only come from a new lookup.
    ed_->Tabla.fieldByName(QStringLiteral("COMISION")).setAsFloat(0);
    EXPECT_EQ(agente(QStringLiteral("Nadie")), QStringLiteral("Nadie|0")) << "kept as typed";
    EXPECT_EQ(agente(QStringLiteral("Ana Ruiz")), QStringLiteral("Ana Ruiz|3,5"));
    // The customer's agent code gives its name; the commission is the customer's.
    ed_->PageControl1->setCurrentIndex(0);
    EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Bazar Luna"));
    EXPECT_EQ(ed_->Tabla.fieldByName(QStringLiteral("AGENTE")).asString(),
              QStringLiteral("Ana Ruiz"));
    EXPECT_DOUBLE_EQ(ed_->Tabla.fieldByName(QStringLiteral("COMISION")).asFloat(), 2);
}

// The warning compares what is asked for with the stock plus what the stored document already
// took. Each step changes only the quantity, from a refused 6 to an accepted 6.
TEST_F(EdFAP, TheStockWarningCountsOnlyWhatAModifiedDocumentAdds)
{
    Empresa(Ninguno);
    AvisoExistencias = true;
    // The capture keeps a reference to this, so the answer can be changed halfway through the
    // test.
    TModalResult respuesta = mrNo;
    pruebas::CapturaMensajes mensajes([&respuesta](const PeticionMensaje &p) {
        return p.texto.contains(QStringLiteral("sólo dispone de")) ? respuesta : mrOk;
    });
    auto pantalones = [](const char *cantidad) {
        return QList<Linea>{{QStringLiteral("ART2"), QStringLiteral("Pantalón vaquero"), QString(),
                             QString(), QString::fromLatin1(cantidad), QStringLiteral("28"),
                             QStringLiteral("0"), QStringLiteral("21")}};
    };
    Nuevo();
    EdFAP::Teclear(ed_->EditNOMBREF, QStringLiteral("Bazar Luna"));
    Lineas(pantalones("6")); // 5 in stock
    const QStringList vacio = Instantanea();
    EXPECT_FALSE(Aceptar()) << "answered no";
    EXPECT_EQ(mensajes.textos.size(), 1);
    EXPECT_EQ(Instantanea(), vacio);
    Lineas(pantalones("2"));
    mensajes.textos.clear();
    ASSERT_TRUE(Aceptar());
    EXPECT_TRUE(mensajes.textos.isEmpty());
    // From now on 3 are in stock and 2 are in the document.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 3);

    // Modifying: the 2 already taken out count as available.
    Abrir(tdIngresos, QStringLiteral("   2600001"));
    // 5 is exactly what is available, 3 + 2, so there is no warning. Measured against the stock
    // alone it would have given one.
    Lineas(pantalones("5"));
    EXPECT_TRUE(Aceptar()) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes.textos.isEmpty());
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 0);
    Abrir(tdIngresos, QStringLiteral("   2600001"));
    // With 0 in stock and 5 in the document, 6 is one too many.
    Lineas(pantalones("6"));
    EXPECT_FALSE(Aceptar());
    EXPECT_EQ(mensajes.textos.size(), 1);
    respuesta = mrYes;
    mensajes.textos.clear();
    EXPECT_TRUE(Aceptar());
    // The accepted warning lets the stock fall below zero: 0 + 5 - 6.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), -1);
}
