// The bulk tools on temporary companies: commissions by supplier and family, agents by route and
// every stock to zero, their dialogs, and what a killed process leaves of a stock run.
#include "listings/herramientas.h"
#include "listings/vherramientas.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/comun/otro_puesto.h"
#include "tests/core/raiz_prueba.h"

#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/editnum.h"
#include "core/editbase.h"
#include "core/rapidos.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/textos.h"
#include "masters/estructuras.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable texts in the tests' failures.
inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

// A company with DM1 in place for the test's lifetime.
class Empresa {
public:
    // Tests reach the data through the global DM1, so the constructor points it at this object's
    // own module and keeps the previous one. The tables are created after that, empty, in
    // DirDatos; the tests then fill the ones they need.
    Empresa()
    {
        anterior_ = DM1;
        DM1 = &dm_;
        for (const char *t : {"ARTICULO", "TALLASYC", "TRAZABIL"})
            CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
        db::createTable(DirDatos, EstructuraCLIENTE());
        db::createTable(DirDatos, EstructuraAGENTE());
    }
    // The body runs before the members are destroyed, so DM1 stops pointing at dm_ while dm_ still
    // exists.
    ~Empresa() { DM1 = anterior_; }

private:
    // Declaration order matters: raiz_ is built before dm_ and destroyed after it, so the test
    // root outlasts the module that works in it.
    RaizDePrueba raiz_;
    TDM1 dm_;
    TDM1 *anterior_ = nullptr;
};

// Adds one record with just the fields given. A field left out of the map is never assigned, which
// is how ArticulosConStock obtains its empty stocks. The table is opened and closed on each call,
// so no handle stays open between the fixture and the code under test.
void Anadir(const QString &tabla, const QVariantMap &campos)
{
    db::Table t;
    t.open(DirDatos, tabla);
    t.append();
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
        // The variant's type picks the setter: a double goes in as a number, anything else as
        // text. Numeric values therefore have to be written as doubles, 7.0 and not 7, to take the
        // numeric path.
        db::Field &f = t.fieldByName(it.key());
        if (it.value().typeId() == QMetaType::Double)
            f.setAsFloat(it.value().toDouble());
        else
            f.setAsString(it.value().toString());
    }
    t.post();
}

// Each record's field by code.
QMap<QString, QString> Valores(const QString &tabla, const QString &campo)
{
    // Values come back as the field's trimmed text, so a commission of 12.5 is compared as "12,5".
    // An empty field becomes the word "null", which keeps it apart from a stored 0. Two records
    // with the same code would leave the later one.
    QMap<QString, QString> r;
    db::Table t;
    t.open(DirDatos, tabla, {}, db::Table::Access::ReadOnly);
    // Every reading also checks the indexes, so a bulk change that wrote the records but left an
    // index out of step fails here, whichever field the test asked for.
    EXPECT_TRUE(t.checkIndexes().isEmpty());
    for (t.first(); !t.eof(); t.next()) {
        const db::Field &f = t.fieldByName(campo);
        r[t.fieldByName(QStringLiteral("CODIGO")).asString().trimmed()] =
            f.isNull() ? QStringLiteral("null") : f.asString().trimmed();
    }
    return r;
}

// Articles of two suppliers written in several ways, and families in capitals, with accents and
// in lower case; every commission 7.
void Articulos()
{
    // Some rows are near misses: A6's supplier shares its first letters with "Frutería Pérez" and
    // A7's family begins with "FRUTAS", so a search that compared just the beginning would pick
    // them up. A7 also has no supplier at all.
    const struct {
        const char *codigo, *proveedor, *familia;
    } arts[] = {
        {"A1", "FRUTERÍA PÉREZ", "FRUTAS"},
        {"A2", "Frutería Pérez", "Frútas"},
        {"A3", "frutería pérez", "VERDURAS"},
        {"A4", "HUERTA SUR", "frutas"},
        {"A5", "HUERTA SUR", "VERDURAS"},
        {"A6", "Fruterías Unidas", "FRUTAS"},
        {"A7", "", "FRUTAS SECAS"},
        // Families that fill the field: the seek must start before the capitals.
        {"A8", "HUERTA SUR", "HORTALIZA FINA"},
        {"A9", "HUERTA SUR", "hortaliza fina"},
        {"B1", "Huerta Sur", "Hortaliza Fina"},
    };
    for (const auto &a : arts)
        Anadir(QStringLiteral("ARTICULO"),
               {{QStringLiteral("CODIGO"), QString::fromLatin1(a.codigo)},
                {QStringLiteral("PROVEEDOR"), QString::fromUtf8(a.proveedor)},
                {QStringLiteral("FAMILIA"), QString::fromUtf8(a.familia)},
                {QStringLiteral("COMISION"), 7.0}});
}

} // namespace

TEST(AsignarComisiones, SuppliersAndFamiliesAreFoundFoldedAndOnlyTheSelectedArticlesChange)
{
    // Each case lists the codes expected to change, and the length of that list doubles as the
    // count AsignarComisiones must return. An empty list stands for a selection that matches
    // nothing and must return 0.
    const struct {
        bool unProveedor;
        const char *proveedor;
        bool unaFamilia;
        const char *familia;
        QStringList cambian;
    } casos[] = {
        {false, "", false, "", {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "B1"}},
        // Lower case and without accents finds every way the supplier was written, no other.
        {true, "fruteria perez", false, "", {"A1", "A2", "A3"}},
        // The family typed in lower case finds it in capitals and with accents.
        {false, "", true, "frutas", {"A1", "A2", "A4", "A6"}},
        {false, "", true, "FRÚTAS", {"A1", "A2", "A4", "A6"}},
        // Supplier with family: the supplier's articles of the family; the family's articles of
        // other suppliers keep their commission.
        {true, "Frutería Pérez", true, "frutas", {"A1", "A2"}},
        {true, "HUERTA SUR", true, "Verduras", {"A5"}},
        {false, "", true, "hortaliza fina", {"A8", "A9", "B1"}},
        {true, "huerta sur", true, "hortaliza fina", {"A8", "A9", "B1"}},
        {true, "Nadie", false, "", {}},
        {false, "", true, "CARNES", {}},
    };
    Empresa empresa;
    Articulos();
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.proveedor) + "/" + c.familia);
        // An empty selection covers every article, so this puts all commissions back to 7 before
        // each case. Without it the 12.5 written by one case would still be there in the next and
        // hide a wrong selection.
        AsignarComisiones(7, {});
        TSeleccionComision s;
        s.UnProveedor = c.unProveedor;
        s.Proveedor = QString::fromUtf8(c.proveedor);
        s.UnaFamilia = c.unaFamilia;
        s.Familia = QString::fromUtf8(c.familia);
        EXPECT_EQ(AsignarComisiones(12.5, s), c.cambian.size());
        const QMap<QString, QString> comisiones =
            Valores(QStringLiteral("ARTICULO"), QStringLiteral("COMISION"));
        // All the articles are looked at, not just the expected ones: those outside the list must
        // still read 7, which catches a change that spills over even when the count is right.
        for (auto it = comisiones.cbegin(); it != comisiones.cend(); ++it)
            EXPECT_EQ(it.value(),
                      c.cambian.contains(it.key()) ? QStringLiteral("12,5") : QStringLiteral("7"))
                << qPrintable(it.key());
    }
}

TEST(PreguntaComision, NamesTheSupplierAndTheFamilyBetweenQuotes)
{
    // The same selection is changed step by step through the four combinations of supplier and
    // family. The percentage is written with a decimal comma and without needless decimals: 12.5
    // gives "12,5%" and 3 gives "3%".
    TSeleccionComision s;
    EXPECT_EQ(PreguntaComision(12.5, s),
              QStringLiteral("¿Está seguro de querer establecer en el 12,5% las comisiones de "
                             "todos los artículos?"));
    s.UnProveedor = true;
    s.Proveedor = QStringLiteral("Huerta Sur");
    EXPECT_EQ(PreguntaComision(3, s),
              QStringLiteral("¿Está seguro de querer establecer en el 3% las comisiones de los "
                             "artículos del proveedor \"Huerta Sur\"?"));
    s.UnaFamilia = true;
    s.Familia = QStringLiteral("FRUTAS");
    EXPECT_EQ(PreguntaComision(3, s),
              QStringLiteral("¿Está seguro de querer establecer en el 3% las comisiones de los "
                             "artículos del proveedor \"Huerta Sur\" y la familia \"FRUTAS\"?"));
    // Proveedor still holds "Huerta Sur" here, so the expected text shows that the flag decides
    // whether the supplier is named, not the text left in the field.
    s.UnProveedor = false;
    EXPECT_EQ(PreguntaComision(3, s),
              QStringLiteral("¿Está seguro de querer establecer en el 3% las comisiones de los "
                             "artículos de la familia \"FRUTAS\"?"));
}

TEST(TVAsgCom, AcceptNeedsACommissionFromZeroToOneHundredAndTheChosenSupplierOrFamily)
{
    AplicacionDeWidgets();
    Empresa empresa;
    TVAsgCom v;
    // The window has to be active for Enfocar to give the commission edit the focus that the blank
    // case below depends on.
    ASSERT_TRUE(MostrarActiva(&v));
    // Both ends of the range are accepted, 0 and 100, while 100,5 and a blank are refused. With a
    // supplier or family option chosen its text must be filled in; the last row has the supplier
    // but lacks the family, so one of the two is not enough.
    const struct {
        const char *comision;
        bool uno, una;
        const char *proveedor, *familia;
        bool habilitado;
    } casos[] = {
        {"100", false, false, "", "", true},       {"100,5", false, false, "", "", false},
        {"0", false, false, "", "", true},         {"", false, false, "", "", false},
        {"12,5", true, false, "", "", false},      {"12,5", true, false, "Huerta", "", true},
        {"12,5", false, true, "", "", false},      {"12,5", false, true, "", "FRUTAS", true},
        {"12,5", true, true, "Huerta", "", false},
    };
    // One dialog serves all the cases, so each pass sets both pairs of radio buttons and all three
    // texts; anything skipped would carry over from the previous case.
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.comision) + (c.uno ? " uno" : "") + (c.una ? " una" : ""));
        (c.uno ? v.RadioButton2 : v.RadioButton1)->setChecked(true);
        (c.una ? v.RadioButton4 : v.RadioButton3)->setChecked(true);
        v.Edit1->setText(QString::fromLatin1(c.proveedor));
        v.Edit2->setEditText(QString::fromLatin1(c.familia));
        // Typed: only an edit with the focus keeps a blank text (it shows "0 %" once left).
        Enfocar(v.EditNum1);
        v.EditNum1->setText(QString::fromLatin1(c.comision));
        EXPECT_EQ(v.BtnAceptar->isEnabled(), c.habilitado);
    }
}

// "Aceptar" asks; No writes nothing, Yes writes; the dialog closes after either answer, and a
// selection without articles says so.
TEST(TVAsgCom, AcceptAsksAndWritesOnlyOnYesClosingEitherWay)
{
    AplicacionDeWidgets();
    Empresa empresa;
    Articulos();
    TVAsgCom v;
    v.EditNum1->setText(QStringLiteral("15"));
    v.RadioButton4->setChecked(true);
    v.Edit2->setEditText(QStringLiteral("frutas secas"));
    {
        // The capture answers the dialog's messages with No and keeps their texts. Its block ends
        // before the next capture is created, so each answer applies to its own click.
        pruebas::CapturaMensajes no(mrNo);
        v.BtnAceptar->click();
        ASSERT_EQ(no.textos.size(), 1);
        // The result is Accepted even though the answer was No: the question decides whether
        // anything is written, not how the dialog closes.
        EXPECT_EQ(v.result(), int(QDialog::Accepted));
    }
    // A7 is the one article in the family "FRUTAS SECAS", so its commission alone tells whether
    // the run wrote.
    EXPECT_EQ(Valores(QStringLiteral("ARTICULO"), QStringLiteral("COMISION")).value("A7"),
              QStringLiteral("7"));
    // The same dialog is used for the next click, so the Accepted left by the first one is
    // cleared.
    v.setResult(0);
    {
        pruebas::CapturaMensajes si(mrYes);
        v.BtnAceptar->click();
        // A run that finds articles ends without a further message, so the question is the single
        // text captured.
        EXPECT_EQ(si.textos.size(), 1);
    }
    EXPECT_EQ(Valores(QStringLiteral("ARTICULO"), QStringLiteral("COMISION")).value("A7"),
              QStringLiteral("15"));
    v.Edit2->setEditText(QStringLiteral("carnes"));
    pruebas::CapturaMensajes si(mrYes);
    v.BtnAceptar->click();
    // Two texts are expected: the question, answered Yes, and then the notice that nothing
    // matched. The notice comes after the confirmation, not in place of it.
    ASSERT_EQ(si.textos.size(), 2);
    EXPECT_EQ(si.textos[1], QStringLiteral("No hay artículos que cumplan esas condiciones."));
    ::Guardar(&v, QStringLiteral("asgcom"));
}

namespace {

void Clientes()
{
    // The three customers of the route are written in different ways and added out of code order.
    // "Norte alto" begins like the route searched for but is another one, so it must keep its
    // agent.
    const struct {
        const char *codigo, *ruta;
    } clientes[] = {{"000003", "Norte"},
                    {"000001", "NORTE"},
                    {"000002", "Nórte"},
                    {"000004", "Sur"},
                    {"000005", "Norte alto"}};
    // The starting agent 009 and commission 1 differ from those of agent 001, so an assignment is
    // visible in both fields.
    for (const auto &c : clientes)
        Anadir(QStringLiteral("CLIENTE"),
               {{QStringLiteral("CODIGO"), QString::fromLatin1(c.codigo)},
                {QStringLiteral("RUTA"), QString::fromUtf8(c.ruta)},
                {QStringLiteral("AGENTE"), QStringLiteral("009")},
                {QStringLiteral("COMISION"), 1.0}});
    Anadir(QStringLiteral("AGENTE"), {{QStringLiteral("CODIGO"), QStringLiteral("001")},
                                      {QStringLiteral("NOMBRE"), QStringLiteral("Ana Ruiz")},
                                      {QStringLiteral("COMISION"), 4.5}});
}

} // namespace

// A route typed in another case or without accents finds its customers, no other route; without
// the commission the customers keep theirs.
TEST(AsignarAgenteRuta, TheRouteIsFoundFoldedAndTheCommissionOnlyWhenAsked)
{
    // The company is built inside the loop, so the second pass starts from untouched customers
    // instead of the ones the first pass assigned.
    for (const bool conComision : {true, false}) {
        SCOPED_TRACE(conComision);
        Empresa empresa;
        Clientes();
        // The agent is asked for as "1" and stored as "001": the lookup must complete the code
        // before searching.
        const std::optional<TAgente> a = BuscarAgente(QStringLiteral("1"));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->Codigo, QStringLiteral("001"));
        EXPECT_EQ(a->Nombre, QStringLiteral("Ana Ruiz"));
        // The agent is again given as "1", but the customers must end up with "001", as checked
        // below. An absent commission, nullopt, means leave it alone, which is different from
        // passing 0.
        EXPECT_EQ(
            AsignarAgenteRuta(QStringLiteral("norte"), QStringLiteral("1"),
                              conComision ? std::optional<double>(a->Comision) : std::nullopt),
            3);
        const auto agentes = Valores(QStringLiteral("CLIENTE"), QStringLiteral("AGENTE"));
        const auto comisiones = Valores(QStringLiteral("CLIENTE"), QStringLiteral("COMISION"));
        for (const char *c : {"000001", "000002", "000003"}) {
            EXPECT_EQ(agentes.value(c), QStringLiteral("001")) << c;
            EXPECT_EQ(comisiones.value(c),
                      conComision ? QStringLiteral("4,5") : QStringLiteral("1"))
                << c;
        }
        for (const char *c : {"000004", "000005"}) {
            EXPECT_EQ(agentes.value(c), QStringLiteral("009")) << c;
            EXPECT_EQ(comisiones.value(c), QStringLiteral("1")) << c;
        }
        // A route with no customers is not an error: it returns 0, the value behind the dialog's
        // notice about an empty route.
        EXPECT_EQ(AsignarAgenteRuta(QStringLiteral("Oeste"), QStringLiteral("1"), std::nullopt), 0);
    }
}

TEST(TVAgeRut, AnUnknownAgentLeavesAcceptDisabledAndAKnownOneShowsItsCommission)
{
    AplicacionDeWidgets();
    Empresa empresa;
    Clientes();
    TVAgeRut v;
    // The route is filled in first, so the unknown agent is the one thing left that can keep
    // Aceptar disabled.
    v.Edit1->setEditText(QStringLiteral("norte"));
    v.Edit2->setText(QStringLiteral("7"));
    EXPECT_TRUE(v.LabelAgente->text().isEmpty());
    EXPECT_FALSE(v.BtnAceptar->isEnabled());
    v.Edit2->setText(QStringLiteral("1"));
    // The commission appears in the label before the test touches CheckBox1, so the box must start
    // checked.
    EXPECT_EQ(v.LabelAgente->text(), QStringLiteral("Ana Ruiz (4,5%)"));
    EXPECT_TRUE(v.BtnAceptar->isEnabled());
    v.CheckBox1->setChecked(false);
    EXPECT_EQ(v.LabelAgente->text(), QStringLiteral("Ana Ruiz"));
    // With a known agent still in place, emptying the route is enough to disable Aceptar: both are
    // required.
    v.Edit1->setEditText(QString());
    EXPECT_FALSE(v.BtnAceptar->isEnabled());
    v.Edit1->setEditText(QStringLiteral("norte"));
    // Checked again before accepting, because the question quotes the label with its percentage
    // and the commission is written to the customers only in that state.
    v.CheckBox1->setChecked(true);
    {
        pruebas::CapturaMensajes si(mrYes);
        v.BtnAceptar->click();
        ASSERT_EQ(si.textos.size(), 1);
        EXPECT_EQ(si.textos[0], QStringLiteral("¿Está seguro de querer asignar el agente \"Ana "
                                               "Ruiz (4,5%)\" a los clientes de la ruta "
                                               "\"norte\"?"));
    }
    // Customer 000002 has its route stored as "Nórte", so this also shows that the dialog's typed
    // "norte" reaches the accented spelling.
    EXPECT_EQ(Valores(QStringLiteral("CLIENTE"), QStringLiteral("COMISION")).value("000002"),
              QStringLiteral("4,5"));
    v.Edit1->setEditText(QStringLiteral("Oeste"));
    pruebas::CapturaMensajes si(mrYes);
    v.BtnAceptar->click();
    ASSERT_EQ(si.textos.size(), 2);
    EXPECT_EQ(si.textos[1], QStringLiteral("No hay clientes en esa ruta."));
    ::Guardar(&v, QStringLiteral("agerut"));
}

namespace {

// Six articles with stock; with sizes each has two size-and-colour rows (one of them empty for
// A3), with batches two batch rows (one empty for A3). A3's own STOCK is empty too.
void ArticulosConStock(bool tallas)
{
    // These are global switches, and exactly one of the two kinds of rows is on after this: sizes
    // and colours, or batches. All of them are set on each call, so a previous call with the other
    // value leaves nothing behind.
    UsarTallas = UsarColores = UsarTallasOColores = tallas;
    UsarTrazabilidad = !tallas;
    for (int i = 1; i <= 6; ++i) {
        const QString codigo = QStringLiteral("A%1").arg(i);
        // A3 is the article with gaps: its own STOCK is not assigned, its first row holds 0 and
        // its second has no STOCK. That makes exactly one empty row in the table, the number
        // FilasVacias is checked against.
        const bool vacio = i == 3;
        QVariantMap art{{QStringLiteral("CODIGO"), codigo}};
        if (!vacio)
            art[QStringLiteral("STOCK")] = double(i * 3);
        Anadir(QStringLiteral("ARTICULO"), art);
        for (int f = 0; f < 2; ++f) {
            QVariantMap fila;
            // The code is padded to 14 characters before the size and colour are appended, so
            // Existencias can recover it with left(14) and a trim.
            if (tallas)
                fila[QStringLiteral("CTC")] =
                    AjustarAncho(codigo, 14) +
                    (f ? QStringLiteral("L   0FF0000") : QStringLiteral("M   0FF0000"));
            else {
                fila[QStringLiteral("CODIGO")] = codigo;
                fila[QStringLiteral("LOTE")] = QStringLiteral("L%1").arg(f);
            }
            if (!(vacio && f == 1))
                fila[QStringLiteral("STOCK")] = double(vacio ? 0 : i + f * (2 * i));
            Anadir(tallas ? QStringLiteral("TALLASYC") : QStringLiteral("TRAZABIL"), fila);
        }
    }
}

// Each article's STOCK and the sum of its rows; "null" rows stay out.
QMap<QString, std::pair<QString, double>> Existencias(bool tallas)
{
    // Pairs each article's own STOCK, as text so that "null" shows, with the sum of its rows as a
    // number. Two of these maps can be compared directly; the stocks are small whole numbers, so
    // the sums are exact.
    QMap<QString, std::pair<QString, double>> r;
    const auto arts = Valores(QStringLiteral("ARTICULO"), QStringLiteral("STOCK"));
    for (auto it = arts.cbegin(); it != arts.cend(); ++it)
        r[it.key()] = {it.value(), 0};
    db::Table t;
    t.open(DirDatos, tallas ? QStringLiteral("TALLASYC") : QStringLiteral("TRAZABIL"), {},
           db::Table::Access::ReadOnly);
    for (t.first(); !t.eof(); t.next()) {
        const QString codigo = tallas ? t.fieldByName(QStringLiteral("CTC")).asString().left(14)
                                      : t.fieldByName(QStringLiteral("CODIGO")).asString();
        // The sum cannot tell an empty row from one holding 0, which is why FilasVacias counts the
        // empty ones separately.
        r[codigo.trimmed()].second += t.fieldByName(QStringLiteral("STOCK")).asFloat();
    }
    return r;
}

int FilasVacias(bool tallas)
{
    db::Table t;
    t.open(DirDatos, tallas ? QStringLiteral("TALLASYC") : QStringLiteral("TRAZABIL"), {},
           db::Table::Access::ReadOnly);
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        n += t.fieldByName(QStringLiteral("STOCK")).isNull();
    return n;
}

} // namespace

// Every article's STOCK becomes 0 (also an empty one) and so do its rows, empty rows staying
// empty, with sizes and colours and with batches.
TEST(PonerStockACero, EveryStockBecomesZeroAndEmptyRowsStayEmpty)
{
    for (const bool tallas : {true, false}) {
        SCOPED_TRACE(tallas);
        Empresa empresa;
        ArticulosConStock(tallas);
        // Confirms the fixture first: if no row were empty, the same check after the run would
        // prove nothing.
        ASSERT_EQ(FilasVacias(tallas), 1);
        // The count is of articles, 6, and not of the 12 rows that go with them. A3 is included
        // although its STOCK was empty.
        EXPECT_EQ(PonerStockACero(), 6);
        for (const auto &[stock, filas] : Existencias(tallas)) {
            EXPECT_EQ(stock, QStringLiteral("0"));
            EXPECT_EQ(filas, 0);
        }
        EXPECT_EQ(FilasVacias(tallas), 1);
    }
}

// A workstation killed at any write of the run, two articles to a group: each article is whole,
// its rows adding up to its STOCK (all as before or all zero); a second run finishes.
TEST(PonerStockACero, AProcessKilledAtAnyWriteLeavesEachArticleWithItsRowsAndARerunFinishes)
{
    Empresa empresa;
    ArticulosConStock(true);
    QTemporaryDir copia;
    // The destination is emptied first for two reasons: QFile::copy does not overwrite an existing
    // file, and a killed run may leave files that were not in the saved company.
    auto copiar = [](const QString &desde, const QString &hacia) {
        for (const QFileInfo &f : QDir(hacia).entryInfoList(QDir::Files))
            QFile::remove(f.filePath());
        for (const QFileInfo &f : QDir(desde).entryInfoList(QDir::Files))
            QFile::copy(f.filePath(), hacia + u'/' + f.fileName());
    };
    copiar(DirDatos, copia.path());
    const auto inicial = Existencias(true);
    bool completo = false, vistoAMedias = false;
    // Tries each cut point from 0 to 12, then grows by half: 18, 27, 40, 60 and so on, until the
    // child finishes by itself. Early cuts are covered one by one without making a long run take
    // too many passes.
    for (int bien = 0; !completo; bien = bien < 12 ? bien + 1 : bien * 3 / 2) {
        SCOPED_TRACE(bien);
        copiar(copia.path(), DirDatos);
        // The run happens in a child process, so a kill ends it without destructors or rollback,
        // as on a real workstation. The parent then reads what was left on disk.
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(bien, [] { PonerStockACero(2); });
        // An ending that is neither complete nor killed, such as a failure inside the child, stops
        // the test instead of passing for a cut.
        ASSERT_TRUE(fin.Completo() || fin.Matado()) << "the child ended otherwise: " << fin.estado;
        completo = fin.Completo();
        int aCero = 0;
        for (const auto &[codigo, e] : Existencias(true).asKeyValueRange()) {
            const auto &antes = inicial.value(codigo);
            // An article counts as zeroed when its STOCK and its rows are both 0. One zeroed
            // without the other matches neither this nor the initial pair, so the check below
            // fails.
            const bool cero = e.first == QStringLiteral("0") && e.second == 0;
            EXPECT_TRUE(cero || e == antes) << qPrintable(codigo);
            // Counts articles that really changed. A3 counts too, since it goes from "null" to "0"
            // although its rows add up to 0 in both states.
            aCero += cero && e != antes;
        }
        // With six articles in groups of two, a count from 1 to 4 means the cut fell between
        // groups. The final check requires this at least once; otherwise the test could pass
        // having seen just untouched and finished companies.
        if (aCero > 0 && aCero < 5)
            vistoAMedias = true;
        // The second run starts from whatever the kill left, with no repair in between, and must
        // bring every article to zero while the empty row stays empty.
        PonerStockACero(2);
        for (const auto &[stock, filas] : Existencias(true))
            ASSERT_EQ(stock, QStringLiteral("0"));
        EXPECT_EQ(FilasVacias(true), 1);
        // Bounds the loop in case the child never finishes by itself.
        ASSERT_LT(bien, 100000) << "the run never completed";
    }
    EXPECT_TRUE(vistoAMedias);
}

// A row held on another workstation is waited for; cancelling the wait rolls its group back.
TEST(PonerStockACero, ARowHeldElsewhereIsWaitedForAndCancellingRollsItsGroupBack)
{
    Empresa empresa;
    ArticulosConStock(false);
    const auto inicial = Existencias(false);
    // The other workstation puts one of A4's batch rows in edit and stays inside esperar(),
    // holding it until Soltar is called.
    pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
        db::Table t;
        t.open(DirDatos, QStringLiteral("TRAZABIL"), QStringLiteral("CODIGO"));
        if (!t.findKey({QStringLiteral("A4")}))
            return;
        t.edit();
        esperar();
    });
    ASSERT_TRUE(otro.Listo());
    // Stands in for the wait dialog: it shows nothing, and its Pausa answers true, which cancels
    // the wait at the first pause, so the test does not hang on the held row.
    struct Cancela : TEsperaBloqueo {
        void Mostrar(const QString &) override {}
        bool Pausa(int) override { return true; }
    };
    // The factory is global, so the previous one is kept and put back right after the run.
    // EXPECT_THROW, unlike ASSERT_THROW, lets the test go on to that line when it fails.
    const TFabricaEspera antes =
        FijarFabricaEspera([] { return std::unique_ptr<TEsperaBloqueo>(new Cancela); });
    EXPECT_THROW(PonerStockACero(3), db::EngineError);
    FijarFabricaEspera(antes);
    // Groups of three split the run into A1 to A3 and A4 to A6. The first group was already
    // committed and stays at zero; the second stops at A4 and returns whole to its initial values,
    // A5 and A6 included.
    const auto medio = Existencias(false);
    for (const char *c : {"A1", "A2", "A3"})
        EXPECT_EQ(medio.value(c).second, 0) << c;
    for (const char *c : {"A4", "A5", "A6"})
        EXPECT_EQ(medio.value(c), inicial.value(c)) << c;
    // The row has to be released before the second run, which then reaches the articles that were
    // rolled back.
    otro.Soltar();
    PonerStockACero(3);
    for (const auto &[stock, filas] : Existencias(false))
        EXPECT_EQ(filas, 0);
}

TEST(TVStockACero, CancelIsTheDefaultAndAcceptAsksAgainBeforeZeroingEveryStock)
{
    AplicacionDeWidgets();
    Empresa empresa;
    ArticulosConStock(true);
    const auto inicial = Existencias(true);
    {
        TVStockACero v;
        // With Cancelar as the default button, pressing Enter by habit does not start the run.
        EXPECT_TRUE(v.BtnCancelar->isDefault());
        EXPECT_FALSE(v.BtnAceptar->isDefault());
        ::Guardar(&v, QStringLiteral("stockacero"));
        pruebas::CapturaMensajes no(mrNo);
        v.BtnAceptar->click();
        ASSERT_EQ(no.textos.size(), 1);
        EXPECT_EQ(no.textos[0],
                  QStringLiteral("¿Está <B>completamente seguro</B> de querer proceder?"));
        // The text carries bold tags, so the request must be flagged as marked up for them to be
        // shown as formatting.
        EXPECT_TRUE(no.peticiones[0].marcado);
        EXPECT_EQ(v.result(), int(QDialog::Accepted));
    }
    // Compares the whole company, stocks and row sums, with the state before the dialog: answering
    // No must leave it unchanged even though the dialog closed as accepted.
    EXPECT_EQ(Existencias(true), inicial);
    TVStockACero v;
    pruebas::CapturaMensajes si(mrYes);
    v.BtnAceptar->click();
    for (const auto &[stock, filas] : Existencias(true)) {
        EXPECT_EQ(stock, QStringLiteral("0"));
        EXPECT_EQ(filas, 0);
    }
}
