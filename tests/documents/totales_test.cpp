// Document totals and taxes to the cent: the worked examples, both currencies, VAT-inclusive and
// exclusive prices, surcharge, withholding on the base or the total, header and line discounts,
// tickets, the fourth VAT rate that stops storing, and a few thousand random documents checked
// against a plain computation in integer cents written here.
#include "documents/totales.h"

#include "core/comun.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"

#include "platform/db/table.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>

// Sits in the global namespace, outside the anonymous one below, because gtest finds PrintTo by
// argument-dependent lookup in the namespace of QString. Failures then show the text in quotes,
// which makes a lone blank label visible.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The four texts follow the field order of TLineaTotales: quantity, price, line discount, VAT
// rate. They stay texts, so the parsing of typed figures is tested along with the arithmetic.
TLineaTotales L(const char *cantidad, const char *precio, const char *descuento, const char *iva)
{
    return {QString::fromUtf8(cantidad), QString::fromUtf8(precio), QString::fromUtf8(descuento),
            QString::fromUtf8(iva)};
}

// One group as (base, VAT rate, VAT, surcharge rate, surcharge).
struct Grupo {
    double base, tipo, cuota, tipoRE, cuotaRE;
    // Compares the doubles exactly, with no tolerance. An expected 5.39 matches only if the
    // computed amount is the double nearest to 5.39, so a figure left unrounded fails even when it
    // prints the same.
    friend bool operator==(const Grupo &, const Grupo &) = default;
    friend std::ostream &operator<<(std::ostream &os, const Grupo &g)
    {
        return os << "{" << g.base << ", " << g.tipo << ", " << g.cuota << ", " << g.tipoRE << ", "
                  << g.cuotaRE << "}";
    }
};

// Keeps the order of t.Grupos, and the comparisons depend on it: groups are expected in the order
// in which their rates first appear in the lines.
QList<Grupo> Grupos(const TTotalesDocumento &t)
{
    QList<Grupo> g;
    for (const TGrupoIVA &x : t.Grupos)
        g.append({x.Base, x.TipoIVA, x.CuotaIVA, x.TipoRE, x.CuotaRE});
    return g;
}

// The workstation's VAT table back to its defaults around each test.
class CalcularTotales : public ::testing::Test {
protected:
    // Resetting on both sides means that neither a table left changed by an earlier test nor one
    // changed here can reach another test.
    CalcularTotales() { RestablecerTiposIVA(); }
    ~CalcularTotales() override { RestablecerTiposIVA(); }
};

// ---- The examples ----

TEST_F(CalcularTotales, WorkedExampleOfAnInvoiceWithLineAndHeaderDiscounts)
{
    TOpcionesTotales o;
    o.Descuento = 5;
    // The leading :: is needed in these tests: inside a TEST_F body the plain name CalcularTotales
    // means the fixture class, not the function under test.
    const TTotalesDocumento t =
        ::CalcularTotales({L("3", "10,00", "10", "21"), L("1", "5,55", "0", "10")}, o);
    // First line: 3 × 10,00 less 10 % is 27,00, less the header's 5 % is 25,65, and 21 % of that
    // is 5,3865, so 5,39. Second line: 5,55 × 0,95 = 5,2725, so 5,27, with VAT 0,53.
    EXPECT_EQ(Grupos(t), (QList<Grupo>{{25.65, 21, 5.39, 0, 0}, {5.27, 10, 0.53, 0, 0}}));
    EXPECT_EQ(t.Total, 36.84);
    EXPECT_EQ(t.Bruto, 35.55);
    // The discount amount is the difference 35,55 − 30,92, which covers line and header discounts
    // together.
    EXPECT_EQ(t.ImporteDescuento, 4.63);
    EXPECT_EQ(t.SumaBases, 30.92);
    EXPECT_TRUE(t.Almacenable());
}

TEST_F(CalcularTotales, CasesToTheCent)
{
    struct Caso {
        const char *porque;
        QList<TLineaTotales> lineas;
        TOpcionesTotales opciones;
        QList<Grupo> grupos;
        double retenido, total, descuento;
    };
    // Starts from the default options and applies the changes of one row, so a row names just the
    // options that matter to it.
    auto opc = [](auto cambiar) {
        TOpcionesTotales o;
        cambiar(o);
        return o;
    };
    // In the peseta row 3 × 333 = 999 less 10 % is 899,1, rounded to 899 before VAT is taken: 21 %
    // is 188,79, so 189, and the total is 1088. Rounding only the final sum of the euro row,
    // 1087,91, would give the same total, but the group figures would differ.
    const Caso casos[] = {
        {"rate 0 is a group of its own and VAT-inclusive prices leave it whole",
         {L("1", "10", "0", "0"), L("1", "12,10", "0", "21")},
         opc([](TOpcionesTotales &o) { o.IVAIncluido = true; }),
         {{10, 0, 0, 0, 0}, {10, 21, 2.10, 0, 0}},
         0,
         22.10,
         0},
        {"a 100 % line discount keeps its group with base 0",
         {L("1", "50", "100", "21")},
         TOpcionesTotales(),
         {{0, 21, 0, 0, 0}},
         0,
         0,
         50},
        {"pesetas round every figure to whole units",
         {L("3", "333", "10", "21")},
         opc([](TOpcionesTotales &o) { o.Moneda = moPesetas; }),
         {{899, 21, 189, 0, 0}},
         0,
         1088,
         100},
        {"the same lines in euros keep cents",
         {L("3", "333", "10", "21")},
         TOpcionesTotales(),
         {{899.1, 21, 188.81, 0, 0}},
         0,
         1087.91,
         99.9},
        {"VAT-inclusive 12,10 at 21 %",
         {L("1", "12,10", "0", "21")},
         opc([](TOpcionesTotales &o) { o.IVAIncluido = true; }),
         {{10, 21, 2.10, 0, 0}},
         0,
         12.10,
         0},
        {"and with surcharge 5,2 % on top of the price",
         {L("1", "12,10", "0", "21")},
         opc([](TOpcionesTotales &o) { o.IVAIncluido = o.Recargo = true; }),
         {{10, 21, 2.10, 5.2, 0.52}},
         0,
         12.62,
         0},
        {"VAT-inclusive 121 at 21 % with a 10 % header discount: R(108,90 / 1,21)",
         {L("1", "121", "0", "21")},
         opc([](TOpcionesTotales &o) {
             // 121 less 10 % is 108,90 with VAT. Dividing by 1,21 gives base 90 and VAT 18,90, and
             // the discount amount is 121 − 90 − 18,90 = 12,10, so it is a VAT-inclusive amount
             // too.
             o.IVAIncluido = true;
             o.Descuento = 10;
         }),
         {{90, 21, 18.90, 0, 0}},
         0,
         108.90,
         12.10},
        {"withholding on the base",
         {L("1", "100", "0", "21")},
         opc([](TOpcionesTotales &o) {
             // 15 % of the base 100 is 15, taken from 121, which leaves 106.
             o.Retiene = true;
             o.Retencion = 15;
         }),
         {{100, 21, 21, 0, 0}},
         15,
         106,
         0},
        {"withholding on the total (TIPORET)",
         {L("1", "100", "0", "21")},
         opc([](TOpcionesTotales &o) {
             // With RetencionSobreTotal the 15 % is taken on 121, VAT included: 18,15 withheld and
             // 102,85 to pay.
             o.Retiene = true;
             o.Retencion = 15;
             o.RetencionSobreTotal = true;
         }),
         {{100, 21, 21, 0, 0}},
         18.15,
         102.85,
         0},
        {"withholding on bases 1000 and VAT 210",
         {L("10", "100", "0", "21")},
         opc([](TOpcionesTotales &o) {
             o.Retiene = true;
             o.Retencion = 15;
             o.RetencionSobreTotal = true;
         }),
         {{1000, 21, 210, 0, 0}},
         181.50,
         1028.50,
         0},
        {"a VAT rate without an entry in TiposIVA has no surcharge",
         {L("1", "100", "0", "21"), L("1", "100", "0", "7")},
         opc([](TOpcionesTotales &o) { o.Recargo = true; }),
         {{100, 21, 21, 5.2, 5.2}, {100, 7, 7, 0, 0}},
         0,
         233.2,
         0},
        {"the product 441,70 × 0,95 is 419,615 exactly, so its half cent goes up",
         {L("1", "441,70", "5", "0")},
         TOpcionesTotales(),
         {{419.62, 0, 0, 0, 0}},
         0,
         419.62,
         22.08},
        {"a credit note's negative quantities",
         {L("-3", "10", "0", "21")},
         TOpcionesTotales(),
         {{-30, 21, -6.30, 0, 0}},
         0,
         -36.30,
         0},
        {"comment lines and incomplete lines count for nothing",
         {L("", "", "", ""), L("2", "5", "", "21"), L(" ", "5", "0", "21")},
         TOpcionesTotales(),
         {},
         0,
         0,
         0},
        {"quantities with decimals and prices with five",
         {L("2,5", "1,23456", "0", "10"), L("0,333", "3", "12,5", "10")},
         TOpcionesTotales(),
         {{3.96, 10, 0.40, 0, 0}},
         0,
         4.36,
         0.13},
        {"typed texts are read leniently",
         {L("1.000", "1.234,50 Euros", "0 %", "21 %")},
         TOpcionesTotales(),
         {{1234500, 21, 259245, 0, 0}},
         0,
         1493745,
         0},
    };
    // The rows share one loop, so the text in porque is what tells in a failure message which row
    // went wrong.
    for (const Caso &c : casos) {
        const TTotalesDocumento t = ::CalcularTotales(c.lineas, c.opciones);
        EXPECT_EQ(Grupos(t), c.grupos) << c.porque;
        EXPECT_EQ(t.Retenido, c.retenido) << c.porque;
        EXPECT_EQ(t.Total, c.total) << c.porque;
        EXPECT_EQ(t.ImporteDescuento, c.descuento) << c.porque;
    }
}

TEST_F(CalcularTotales, TicketsHaveNoSurchargeNorWithholdingAndMayAdjustVATToTheGross)
{
    TOpcionesTotales o;
    o.Tique = true;
    o.NombreTipo = QStringLiteral("venta");
    o.IVAIncluido = true;
    o.Recargo = o.Retiene = true; // flags a ticket ignores
    o.Retencion = 15;
    const QList<TLineaTotales> lineas = {L("1", "10,00", "0", "21")};

    TTotalesDocumento t = ::CalcularTotales(lineas, o);
    // 10,00 / 1,21 is 8,2645, so the base is 8,26. VAT computed from the rounded base is 1,7346,
    // so 1,73, and the sum comes to 9,99, one cent short of the price paid.
    EXPECT_EQ(Grupos(t), (QList<Grupo>{{8.26, 21, 1.73, 0, 0}}));
    EXPECT_EQ(t.Total, 9.99);
    EXPECT_EQ(t.Retenido, 0);

    // With the adjustment VAT is the gross less the base, 10,00 − 8,26 = 1,74, so the ticket adds
    // up to the price shown to the customer.
    o.AjustarTiques = true;
    t = ::CalcularTotales(lineas, o);
    EXPECT_EQ(Grupos(t), (QList<Grupo>{{8.26, 21, 1.74, 0, 0}}));
    EXPECT_EQ(t.Total, 10);

    // Outside tickets the option changes nothing.
    o.Tique = false;
    // These two flags were ignored while Tique was set. They must be cleared now, or surcharge and
    // withholding would enter the total and hide what AjustarTiques does.
    o.Recargo = o.Retiene = false;
    EXPECT_EQ(::CalcularTotales(lineas, o).Total, 9.99);
}

// ---- The totals block ----

TEST_F(CalcularTotales, LabelsOfGroupsNotInUseWithholdingAndTotal)
{
    TOpcionesTotales o;
    TEtiquetasTotales e = EtiquetasTotales(::CalcularTotales({L("", "", "", "")}, o));
    // A document without groups shows 0 in the first slot and a single blank, not an empty text,
    // in the other two.
    EXPECT_EQ(e.BI, (std::array<QString, 3>{"0", " ", " "}));
    EXPECT_EQ(e.RE, (std::array<QString, 3>{"0", " ", " "}));
    EXPECT_EQ(e.Total, QStringLiteral("0,00 Euros"));
    EXPECT_FALSE(e.RetVisible);

    o.Recargo = o.Retiene = true;
    o.Retencion = 15;
    // Withholding is 15 % of the bases, 1244,50 × 0,15 = 186,675, so 186,68. The total is 1244,50
    // + 259,95 VAT + 64,19 surcharge − 186,68 = 1381,96. The 7 % group is not in the VAT table and
    // shows surcharge rate 0.
    e = EtiquetasTotales(
        ::CalcularTotales({L("1", "1234,5", "0", "21"), L("1", "10", "0", "7")}, o));
    EXPECT_EQ(e.BI, (std::array<QString, 3>{"1.234,50", "10,00", " "}));
    EXPECT_EQ(e.PI, (std::array<QString, 3>{"21", "7", " "}));
    EXPECT_EQ(e.IVA, (std::array<QString, 3>{"259,25", "0,70", " "}));
    EXPECT_EQ(e.PR, (std::array<QString, 3>{"5,2", "0", " "}));
    EXPECT_EQ(e.RE, (std::array<QString, 3>{"64,19", "0,00", " "}));
    EXPECT_TRUE(e.RetVisible);
    EXPECT_EQ(e.Ret, QStringLiteral("186,68"));
    EXPECT_EQ(e.Total, QStringLiteral("1.381,96 Euros"));

    o = TOpcionesTotales();
    o.Moneda = moPesetas;
    // With true as second argument the total comes without the currency name, and the unused
    // second slot reads 0 instead of a blank.
    e = EtiquetasTotales(::CalcularTotales({L("1", "1000", "0", "21")}, o), true);
    EXPECT_EQ(e.BI, (std::array<QString, 3>{"1.000", "0", " "}));
    EXPECT_EQ(e.PR, (std::array<QString, 3>{"0", "0", " "}));
    EXPECT_EQ(e.Total, QStringLiteral("1.210"));
}

// ---- Faults mended ----

TEST_F(CalcularTotales, AFourthVATRateIsShownAtEveryComputationAndStopsTheDocumentFromBeingStored)
{
    // Declared before the table object, so it is destroyed after it.
    RaizDePrueba raiz;
    CrearTablaSiFalta(QStringLiteral("INGRESO1"), true, QString());
    db::Table cabecera;
    cabecera.setDatabaseName(DirDatos);
    cabecera.setTableName(QStringLiteral("INGRESO1"));
    cabecera.open();
    // The new record stays open and unposted to the end of the test, so its fields can be read
    // after the refused store and written by the accepted one.
    cabecera.append();

    pruebas::CapturaMensajes mensajes;
    TCalculoTotales calculo;
    // The line at index 3 brings the fourth distinct rate and is the one left out. The last line
    // comes after it but still counts, because its 21 % already has a group: 200 + 100 + 100 makes
    // the 400 of SumaBases.
    const QList<TLineaTotales> lineas = {L("1", "100", "0", "21"), L("1", "100", "0", "10"),
                                         L("1", "100", "0", "4"), L("1", "100", "0", "0"),
                                         L("1", "100", "0", "21")};
    calculo.Calcula(lineas);
    // The second, identical computation must give the message again, so a notice shown once and
    // then suppressed would fail here.
    calculo.Calcula(lineas);
    EXPECT_EQ(mensajes.textos,
              (QStringList{QStringLiteral("Tres IVAS son el máximo por factura."),
                           QStringLiteral("Tres IVAS son el máximo por factura.")}));
    const TTotalesDocumento &t = calculo.Totales();
    EXPECT_EQ(t.LineasFueraDeTotales, QList<int>{3});
    EXPECT_EQ(t.SumaBases, 400);
    EXPECT_EQ(t.Total, 400 + 2 * 21 + 10 + 4);
    EXPECT_FALSE(t.Almacenable());

    // Written as try and catch instead of EXPECT_THROW because the text of the exception is
    // checked too. FAIL leaves the test at once if nothing is thrown.
    try {
        calculo.GuardarDatosContables(cabecera, 0);
        FAIL() << "stored with a line out of the totals";
    } catch (const EQuantoria &e) {
        EXPECT_TRUE(
            e.mensaje().startsWith(QStringLiteral("Tres IVAS son el máximo por factura.\r\r")));
        EXPECT_EQ(e.mensaje(), t.TextoNoAlmacenable());
    }
    // A null BASE1 shows that the refusal comes before that field is written, so the header is not
    // left half filled with figures that lack a line.
    EXPECT_TRUE(cabecera.fieldByName(QStringLiteral("BASE1")).isNull());

    // Changing the line lets it be stored.
    mensajes.textos.clear();
    QList<TLineaTotales> corregidas = lineas;
    // At 4 % the line joins the third group, which leaves three distinct rates, and the same
    // calculator object recovers with a new call to Calcula.
    corregidas[3].IVA = QStringLiteral("4");
    calculo.Calcula(corregidas);
    EXPECT_TRUE(mensajes.textos.isEmpty());
    EXPECT_NO_THROW(calculo.GuardarDatosContables(cabecera, 0));

    // Each kind names itself.
    for (const char *tipo : {"pedido", "albaran", "presupuesto", "venta"}) {
        // NombreTipo is the word placed at the end of the message. Without it the text ends in
        // "factura", as in the messages captured above.
        TOpcionesTotales o;
        o.NombreTipo = QString::fromLatin1(tipo);
        EXPECT_EQ(::CalcularTotales(lineas, o).MensajeError(),
                  QStringLiteral("Tres IVAS son el máximo por %1.").arg(QLatin1String(tipo)));
    }
}

TEST_F(CalcularTotales, VATInclusiveDiscountAmountSubtractsOnlyTheVAT)
{
    TOpcionesTotales o;
    o.IVAIncluido = o.Recargo = true;
    // 12,10 less base 10 and VAT 2,10 is 0. If the surcharge of 0,52 were subtracted as well, a
    // document without discounts would show a negative discount.
    EXPECT_EQ(::CalcularTotales({L("1", "12,10", "0", "21")}, o).ImporteDescuento, 0);
    o.Descuento = 10;
    const TTotalesDocumento t = ::CalcularTotales({L("1", "12,10", "0", "21")}, o);
    // 12,10 less 10 % is 10,89, and 10,89 / 1,21 gives base 9. VAT is 1,89 and the surcharge
    // 0,468, so 0,47.
    EXPECT_EQ(Grupos(t), (QList<Grupo>{{9, 21, 1.89, 5.2, 0.47}}));
    EXPECT_EQ(t.ImporteDescuento, 1.21); // a tenth of 12,10, the surcharge not taken off
}

TEST_F(CalcularTotales, AnOldRateKeepsTheSurchargeStoredInTheDocument)
{
    TOpcionesTotales o;
    o.Recargo = true;
    const QList<TLineaTotales> lineas = {L("1", "100", "0", "16"), L("1", "100", "0", "21")};
    EXPECT_EQ(Grupos(::CalcularTotales(lineas, o)),
              (QList<Grupo>{{100, 16, 16, 0, 0}, {100, 21, 21, 5.2, 5.2}}));

    // The stored pair is used for 16 %, which the table lacks. For 21 % the table's 5,2 wins over
    // the stored 4, so stored pairs fill gaps and do not override current rates.
    o.RecargosDocumento = {{16, 4}, {21, 4}}; // as stored when 16 % was still a rate
    EXPECT_EQ(Grupos(::CalcularTotales(lineas, o)),
              (QList<Grupo>{{100, 16, 16, 4, 4}, {100, 21, 21, 5.2, 5.2}}));
    EXPECT_EQ(RecargoDeIVA(16, o.RecargosDocumento), QStringLiteral("4"));
    EXPECT_EQ(RecargoDeIVA(16), QStringLiteral("0"));
    EXPECT_EQ(RecargoDeIVA(10), QStringLiteral("1,4"));

    RaizDePrueba raiz;
    CrearTablaSiFalta(QStringLiteral("INGRESO1"), true, QString());
    db::Table cabecera;
    cabecera.setDatabaseName(DirDatos);
    cabecera.setTableName(QStringLiteral("INGRESO1"));
    cabecera.open();
    cabecera.append();
    cabecera.fieldByName(QStringLiteral("IVA1")).setAsFloat(16);
    cabecera.fieldByName(QStringLiteral("RE1")).setAsFloat(4);
    cabecera.fieldByName(QStringLiteral("IVA2")).setAsFloat(7);
    cabecera.fieldByName(QStringLiteral("RE2")).setAsFloat(1);
    // The third IVA and RE slot was not filled in the new record, and it must not yield a pair: a
    // pair of zeros would make the size 3.
    const QList<TTipoIVA> pares = RecargosDeCabecera(cabecera);
    ASSERT_EQ(pares.size(), 2);
    EXPECT_EQ(pares[0].IVA, 16);
    EXPECT_EQ(pares[0].RE, 4);
    EXPECT_EQ(pares[1].IVA, 7);
    EXPECT_EQ(pares[1].RE, 1);
}

TEST_F(CalcularTotales, AWithholdingPercentFromAnAmountOnZeroBasesIsZero)
{
    struct Caso {
        double retenido, bases, esperado;
    } casos[] = {
        {10, 0, 0}, {10, 300, 3},    {11, 300, 4},  {15, 100, 15}, {0, 100, 0},
        {0, 0, 0},  {-15, -100, 15}, {1.5, 100, 2}, {10, -0.0, 0},
    };
    // The percentage is rounded to a whole number: 10 of 300 is 3,33, so 3, 11 of 300 is 3,67, so
    // 4, and 1,5 of 100 goes up to 2. Two negative figures give a positive percentage, and zero
    // bases, negative zero included, give 0 instead of a division by zero.
    for (const Caso &c : casos)
        EXPECT_EQ(RetencionDeRetenido(c.retenido, c.bases), c.esperado)
            << c.retenido << " / " << c.bases;

    RaizDePrueba raiz;
    CrearTablaSiFalta(QStringLiteral("GASTOS1"), true, QString());
    db::Table gastos;
    gastos.setDatabaseName(DirDatos);
    gastos.setTableName(QStringLiteral("GASTOS1"));
    gastos.open();
    gastos.append();
    gastos.fieldByName(QStringLiteral("RETENIDO")).setAsFloat(10);
    // The record has an amount withheld but no bases yet, so there is nothing to divide by and
    // RETENCION must become 0.
    GuardarDatosContablesSinContenido(gastos, 0, moEuros);
    EXPECT_EQ(gastos.fieldByName(QStringLiteral("RETENCION")).asFloat(), 0);
    // BASE2 is left unset and counts as 0, so the percentage is 11 of 200 + 100, rounded to 4.
    gastos.fieldByName(QStringLiteral("BASE1")).setAsFloat(200);
    gastos.fieldByName(QStringLiteral("BASE3")).setAsFloat(100);
    gastos.fieldByName(QStringLiteral("RETENIDO")).setAsFloat(11);
    GuardarDatosContablesSinContenido(gastos, 12.5, moPesetas);
    EXPECT_EQ(gastos.fieldByName(QStringLiteral("RETENCION")).asFloat(), 4);
    EXPECT_EQ(gastos.fieldByName(QStringLiteral("PENDIENTE")).asFloat(), 12.5);
    EXPECT_FALSE(gastos.fieldByName(QStringLiteral("EURO")).asBoolean());
}

// ---- Storing ----

TEST_F(CalcularTotales, StoredFiguresGiveReadersTheSameTotal)
{
    RaizDePrueba raiz;
    for (const char *nombre : {"INGRESO1", "MOSTRAD1"})
        CrearTablaSiFalta(QString::fromLatin1(nombre), true, QString());
    db::Table ingresos, tiques;
    ingresos.setDatabaseName(DirDatos);
    ingresos.setTableName(QStringLiteral("INGRESO1"));
    ingresos.open();
    tiques.setDatabaseName(DirDatos);
    tiques.setTableName(QStringLiteral("MOSTRAD1"));
    tiques.open();

    TCalculoTotales calculo;
    calculo.Opciones.Recargo = calculo.Opciones.Retiene = true;
    calculo.Opciones.Retencion = 7;
    calculo.Opciones.Descuento = 3;
    const QList<TLineaTotales> lineas = {L("3", "19,99", "5", "21"), L("1", "7,35", "0", "10"),
                                         L("2", "1,05", "0", "4")};
    calculo.Calcula(lineas);
    ingresos.append();
    ingresos.fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("   2600001"));
    calculo.GuardarDatosContables(ingresos, 41.5);
    ingresos.post();
    // 3 × 19,99 = 59,97 less 5 % is 56,9715, so 56,97, and less the header's 3 % is 55,2609, so
    // 55,26. RE1 and IVA3 hold the rates, not the amounts.
    EXPECT_EQ(ingresos.fieldByName(QStringLiteral("BASE1")).asFloat(), 55.26);
    EXPECT_EQ(ingresos.fieldByName(QStringLiteral("RE1")).asFloat(), 5.2);
    EXPECT_EQ(ingresos.fieldByName(QStringLiteral("IVA3")).asFloat(), 4);
    EXPECT_EQ(ingresos.fieldByName(QStringLiteral("RETENCION")).asFloat(), 7);
    EXPECT_EQ(ingresos.fieldByName(QStringLiteral("RETENIDO")).asFloat(),
              calculo.Totales().Retenido);
    EXPECT_EQ(ingresos.fieldByName(QStringLiteral("PENDIENTE")).asFloat(), 41.5);
    EXPECT_TRUE(ingresos.fieldByName(QStringLiteral("EURO")).asBoolean());
    // The reader works the total out again from the stored bases, rates and withheld amount, so
    // equality here shows that the stored figures are enough to rebuild it.
    EXPECT_EQ(TotalDocumento(ingresos, mtAPagar, moEuros), calculo.Totales().Total);

    // Without withholding both RETENIDO and RETENCION become 0.
    calculo.Opciones.Retiene = false;
    // Options are read by Calcula, so they are changed before the next call and not between
    // computing and storing. Retencion still holds 7, and the zero expected in RETENCION comes
    // from Retiene alone.
    calculo.Opciones.Moneda = moPesetas;
    calculo.Calcula(lineas);
    // The record was posted above, so it has to go back into edit state before its fields are
    // written again.
    ingresos.edit();
    calculo.GuardarDatosContables(ingresos, 0);
    ingresos.post();
    EXPECT_EQ(ingresos.fieldByName(QStringLiteral("RETENIDO")).asFloat(), 0);
    EXPECT_EQ(ingresos.fieldByName(QStringLiteral("RETENCION")).asFloat(), 0);
    EXPECT_FALSE(ingresos.fieldByName(QStringLiteral("EURO")).asBoolean());
    EXPECT_EQ(TotalEnMonedaDocumento(ingresos, mtAPagar), calculo.Totales().Total);

    // A ticket's header has no surcharge, withholding or owed amount to write.
    TCalculoTotales tique;
    tique.Opciones.Tique = true;
    tique.Calcula(lineas);
    tiques.append();
    tiques.fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("   2600001"));
    tique.GuardarDatosContables(tiques, 0);
    tiques.post();
    EXPECT_EQ(TotalDocumento(tiques, mtAPagar, moEuros), tique.Totales().Total);
}

// ---- Random documents against a plain computation in integer cents ----

using i128 = __int128;

// The 128-bit type is needed by the intermediate products: a price of 10^8 × a quantity of 2 ×
// 10^4 × 10^4 for the discount × 10^2 for cents × the 10^6 in R is about 2 × 10^24, far beyond 64
// bits. For n = 0 the result is 1, which is what pesetas use.
i128 P10(int n)
{
    i128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// num / den rounded half away from zero; den > 0.
i128 DivR(i128 num, i128 den)
{
    // Integer division in C++ cuts toward zero and the remainder takes the sign of num. For −5 /
    // 2, q is −2 and r is −1; with r made positive, 2 × 1 >= 2 moves q to −3.
    i128 q = num / den;
    i128 r = num % den;
    if (r < 0)
        r = -r;
    // The direction comes from num and not from q, because q can be 0: −1 / 2 has quotient 0 and
    // must still become −1.
    if (2 * r >= den)
        q += num < 0 ? -1 : 1;
    return q;
}

// num / den in the currency's units, rounded as every amount is: to six more decimals first,
// then to the units, each half away from zero.
i128 R(i128 num, i128 den) { return DivR(DivR(num * 1000000, den), 1000000); }

// A decimal text of m × 10^-d with the decimal comma, sometimes with thousands points or a
// trailing zero, as a user might type it.
QString Texto(qint64 m, int d, QRandomGenerator &azar)
{
    const bool negativo = m < 0;
    // The sign is taken off first so that the padding zeros do not land before it. Padding to d +
    // 1 digits guarantees a digit ahead of the comma: 5 with two decimals becomes 005 and then
    // 0,05.
    QString digitos = QString::number(negativo ? -m : m).rightJustified(d + 1, u'0');
    QString entero = digitos.left(digitos.size() - d);
    const QString fraccion = digitos.right(d);
    // Points go in from the right, every three digits: 1234567 becomes 1234.567 and then
    // 1.234.567. The condition i > 0 keeps a three-digit number from getting a leading point.
    if (azar.bounded(4) == 0)
        for (qsizetype i = entero.size() - 3; i > 0; i -= 3)
            entero.insert(i, u'.');
    QString s = (negativo ? QStringLiteral("-") : QString()) + entero;
    if (d > 0)
        s += u',' + fraccion;
    // The extra zeros leave the value as it is. They check that the parser scales by the digits
    // actually typed.
    if (azar.bounded(5) == 0)
        s += d > 0 ? QStringLiteral("0") : QStringLiteral(",00");
    return s;
}

// A price of 12,34 is held as precio 1234 with dp 2, so no binary fraction enters the reference
// computation.
struct LineaOraculo {
    qint64 precio; // × 10^-dp
    int dp;
    qint64 cantidad; // × 10^-dq
    int dq;
    int descuento; // hundredths of a percent
    int iva; // hundredths of a percent
    bool comentario;
};

struct DocumentoOraculo {
    bool euros, incluido, recargo, retiene, sobreTotal, tique, ajustar;
    int descuento, retencion; // hundredths of a percent
    QList<LineaOraculo> lineas;
};

// The rates iva and tipoRE are in hundredths of a percent, while base, cuota and cuotaRE are in
// cents or whole pesetas. Hence the division by 10000 wherever a rate multiplies an amount.
struct GrupoOraculo {
    int iva;
    i128 base = 0, cuota = 0, tipoRE = 0, cuotaRE = 0;
};

struct ResultadoOraculo {
    QList<GrupoOraculo> grupos;
    i128 bruto = 0, bases = 0, ivas = 0, recargos = 0, descuento = 0, retenido = 0, total = 0;
    QList<int> fuera;
};

// The surcharge of the default VAT table, hundredths of a percent.
int RecargoOraculo(int iva)
{
    // Repeats by hand the surcharges that the fixture restores before the test, so a change to the
    // default table must be made here too. Rates outside it, such as 7 or 16 %, give 0.
    switch (iva) {
    case 400:
        return 50;
    case 1000:
        return 140;
    case 2100:
        return 520;
    default:
        return 0;
    }
}

// Works in the order that fixes the cents: each line is rounded and added to its group, the header
// discount is applied to the group's sum, and taxes come from the rounded base. Applying the
// header discount line by line would round at other points and give different totals.
ResultadoOraculo Oraculo(const DocumentoOraculo &d)
{
    const int dec = d.euros ? 2 : 0;
    ResultadoOraculo r;
    for (int i = 0; i < d.lineas.size(); ++i) {
        const LineaOraculo &l = d.lineas[i];
        if (l.comentario)
            continue;
        int g = 0;
        while (g < r.grupos.size() && r.grupos[g].iva != l.iva)
            ++g;
        if (g == r.grupos.size()) {
            // A fourth rate leaves the line out before it reaches base or gross, so it does not
            // distort the discount amount either. Later lines with one of the first three rates
            // are still added.
            if (g == 3) {
                r.fuera.append(i);
                continue;
            }
            r.grupos.append(GrupoOraculo{l.iva});
        }
        const i128 pq = i128(l.precio) * l.cantidad;
        // The gross and the discounted amount are rounded separately from the exact product. For 3
        // × 10,00 less 10 %, pq is 3000 and 3000 × 9000 × 100 / (100 × 10000) gives 2700 cents.
        r.grupos[g].base += R(pq * (10000 - l.descuento) * P10(dec), P10(l.dp + l.dq) * 10000);
        r.bruto += R(pq * P10(dec), P10(l.dp + l.dq));
    }
    for (GrupoOraculo &g : r.grupos) {
        i128 base = R(g.base * (10000 - d.descuento), 10000);
        // A group at rate 0 has no VAT inside its price, so it takes the other branch, where the
        // base stays whole and the VAT comes out as 0.
        if (d.incluido && g.iva != 0) {
            const i128 bruto = base;
            // The quotient here may have endless decimals, which is where the two steps of R can
            // matter: 0,49999996 of a unit becomes 0,500000 in the first and 1 in the second,
            // while a single rounding would give 0.
            base = R(base * 10000, 10000 + g.iva);
            g.cuota = d.tique && d.ajustar ? bruto - base : R(base * g.iva, 10000);
        } else {
            g.cuota = R(base * g.iva, 10000);
        }
        g.base = base;
        // The surcharge is taken on the base after VAT has been removed and is added on top, even
        // when prices include VAT.
        if (d.recargo && !d.tique) {
            g.tipoRE = RecargoOraculo(g.iva);
            g.cuotaRE = R(base * g.tipoRE, 10000);
        }
        r.bases += g.base;
        r.ivas += g.cuota;
        r.recargos += g.cuotaRE;
    }
    // With VAT-inclusive prices the gross contains VAT, so both bases and VAT are subtracted. The
    // surcharge was not in the price and stays out of the difference.
    r.descuento = d.incluido ? r.bruto - r.bases - r.ivas : r.bruto - r.bases;
    if (d.retiene && !d.tique)
        r.retenido =
            R(i128(d.retencion) * (d.sobreTotal ? r.bases + r.ivas + r.recargos : r.bases), 10000);
    r.total = r.bases + r.ivas + r.recargos - r.retenido;
    return r;
}

// The stored header read back in the other currency, with the same per-group rounding.
i128 TotalEnOtraMoneda(const DocumentoOraculo &d, const ResultadoOraculo &r)
{
    // euros (cents) → pesetas: × 166386 / 100000; pesetas → euro cents: × 100000 / 166386.
    auto convertir = [&](i128 v) {
        // One euro is 100 cents, 166,386 pesetas, so 166. Going back, 166 pesetas are 99,77 cents,
        // so 100.
        return d.euros ? R(v * 166386, 100000) : R(v * 100000, 166386);
    };
    i128 total = 0;
    for (const GrupoOraculo &g : r.grupos) {
        const i128 base = convertir(g.base);
        total += base;
        if (base == 0)
            continue;
        // Taxes are computed again from the converted base instead of converting their amounts,
        // because the header holds only bases and rates. The withheld sum is stored as an amount
        // and is therefore converted directly.
        total += R(base * g.iva, 10000);
        if (!d.tique)
            total += R(base * g.tipoRE, 10000);
    }
    if (!d.tique)
        total -= convertir(r.retenido);
    return total;
}

DocumentoOraculo DocumentoAlAzar(QRandomGenerator &azar)
{
    // The order matters: a document draws from the first entries of this list, as many as
    // distintos says. With up to three it sees 21, 10 and 4 %, and a fourth distinct rate needs at
    // least four entries. The repeated 21 and 10 % make shared groups likelier.
    static const int kTipos[] = {2100, 1000, 400, 0, 2100, 1000, 700, 1600, 550};
    static const int kRetenciones[] = {700, 1500, 1900, 1800, 2100, 250};
    DocumentoOraculo d;
    d.euros = azar.bounded(4) != 0;
    d.incluido = azar.bounded(3) == 0;
    d.tique = azar.bounded(8) == 0;
    d.ajustar = azar.bounded(2) == 0;
    d.recargo = azar.bounded(3) == 0;
    d.retiene = azar.bounded(3) == 0;
    d.sobreTotal = azar.bounded(2) == 0;
    // The upper limit of bounded is exclusive, so 10001 includes a discount of exactly 100 %. The
    // remaining two thirds of the documents are split between none and 5 %.
    d.descuento = azar.bounded(3) == 0 ? int(azar.bounded(10001)) : (azar.bounded(2) ? 0 : 500);
    d.retencion = kRetenciones[azar.bounded(int(std::size(kRetenciones)))];
    const int numero = int(azar.bounded(13));
    // Few distinct rates in most documents, sometimes a fourth.
    const int distintos = 1 + int(azar.bounded(azar.bounded(5) == 0 ? 9 : 3));
    for (int i = 0; i < numero; ++i) {
        LineaOraculo l{};
        l.comentario = azar.bounded(10) == 0;
        // Euro prices get two to four decimals. Peseta prices are mostly whole, since the
        // comparison yields 0 as a factor three times out of four.
        l.dp = d.euros ? int(azar.bounded(2, 5)) : int(azar.bounded(3)) * (azar.bounded(4) == 0);
        l.precio = qint64(azar.bounded(azar.bounded(4) == 0 ? 100000000 : 100000));
        l.dq = int(azar.bounded(4));
        l.cantidad = qint64(azar.bounded(1, 20000)) * (azar.bounded(10) == 0 ? -1 : 1);
        l.descuento = azar.bounded(3) == 0 ? int(azar.bounded(10001)) : 0;
        l.iva = kTipos[azar.bounded(distintos)];
        d.lineas.append(l);
    }
    return d;
}

// Prints the raw integers with their scales, so a failing document can be rebuilt by hand as a
// fixed case.
std::string Describir(const DocumentoOraculo &d)
{
    QString s = QStringLiteral("%1 incl=%2 re=%3 ret=%4/%5 total=%6 tique=%7/%8 dto=%9:")
                    .arg(QLatin1String(d.euros ? "euros" : "pesetas"))
                    .arg(d.incluido)
                    .arg(d.recargo)
                    .arg(d.retiene)
                    .arg(d.retencion)
                    .arg(d.sobreTotal)
                    .arg(d.tique)
                    .arg(d.ajustar)
                    .arg(d.descuento);
    for (const LineaOraculo &l : d.lineas)
        s += QStringLiteral(" [%1e-%2 x %3e-%4 -%5 @%6%7]")
                 .arg(l.precio)
                 .arg(l.dp)
                 .arg(l.cantidad)
                 .arg(l.dq)
                 .arg(l.descuento)
                 .arg(l.iva)
                 .arg(QLatin1String(l.comentario ? " comentario" : ""));
    return s.toStdString();
}

// The amounts generated here stay well inside 64 bits and the exact range of a double, so dividing
// whole cents by 100 gives the double nearest to the amount. That is what lets the comparisons use
// plain equality.
double Importe(i128 unidades, bool euros)
{
    return euros ? double(qint64(unidades)) / 100 : double(qint64(unidades));
}

TEST_F(CalcularTotales, RandomDocumentsAgreeWithAPlainComputationInIntegerCents)
{
    // The fixed seed gives the same documents on each run. Texto draws from the same generator, so
    // adding or removing a draw anywhere changes all the documents that follow.
    QRandomGenerator azar(20250630);
    int comprobados = 0;
    for (int n = 0; n < 5000; ++n) {
        const DocumentoOraculo d = DocumentoAlAzar(azar);
        QList<TLineaTotales> lineas;
        for (const LineaOraculo &l : d.lineas) {
            if (l.comentario) {
                lineas.append({QString(), QString(), QString(), QString()});
                continue;
            }
            // Braced initialisation evaluates from left to right, so the four calls take their
            // draws from azar in a fixed order.
            lineas.append({Texto(l.cantidad, l.dq, azar), Texto(l.precio, l.dp, azar),
                           Texto(l.descuento, 2, azar), Texto(l.iva, 2, azar)});
        }
        TOpcionesTotales o;
        o.Moneda = d.euros ? moEuros : moPesetas;
        o.Descuento = double(d.descuento) / 100;
        o.IVAIncluido = d.incluido;
        o.Recargo = d.recargo;
        o.Retiene = d.retiene;
        o.Retencion = double(d.retencion) / 100;
        o.RetencionSobreTotal = d.sobreTotal;
        // Surcharge and withholding flags are passed on even when the document is a ticket, which
        // tests that tickets ignore them.
        o.Tique = d.tique;
        o.AjustarTiques = d.ajustar;

        const TTotalesDocumento t = ::CalcularTotales(lineas, o);
        const ResultadoOraculo r = Oraculo(d);
        const std::string que = Describir(d);
        // Must be fatal: the loop below indexes t.Grupos up to the reference's size and would run
        // past its end if the groups were fewer.
        ASSERT_EQ(t.Grupos.size(), r.grupos.size()) << que;
        for (int g = 0; g < r.grupos.size(); ++g) {
            EXPECT_EQ(t.Grupos[g].TipoIVA, double(r.grupos[g].iva) / 100) << que;
            EXPECT_EQ(t.Grupos[g].Base, Importe(r.grupos[g].base, d.euros))
                << que << " group " << g;
            EXPECT_EQ(t.Grupos[g].CuotaIVA, Importe(r.grupos[g].cuota, d.euros))
                << que << " group " << g;
            EXPECT_EQ(t.Grupos[g].TipoRE, double(r.grupos[g].tipoRE) / 100)
                << que << " group " << g;
            EXPECT_EQ(t.Grupos[g].CuotaRE, Importe(r.grupos[g].cuotaRE, d.euros))
                << que << " group " << g;
        }
        EXPECT_EQ(t.Bruto, Importe(r.bruto, d.euros)) << que;
        EXPECT_EQ(t.ImporteDescuento, Importe(r.descuento, d.euros)) << que;
        EXPECT_EQ(t.Retenido, Importe(r.retenido, d.euros)) << que;
        EXPECT_EQ(t.Total, Importe(r.total, d.euros)) << que;
        EXPECT_EQ(t.LineasFueraDeTotales, r.fuera) << que;

        // A reader of the stored header (bases and rates only) finds the same total, in the
        // document's currency and in the other one. An adjusted ticket's VAT is not what its
        // rate gives, so its readers differ by design.
        if (d.tique && d.ajustar && d.incluido)
            continue;
        // Only bases, rates and the withheld amount are copied. The VAT and surcharge amounts are
        // left out on purpose, so the reader has to arrive at them by itself.
        TCabeceraImportes cabecera;
        for (int g = 0; g < t.Grupos.size(); ++g) {
            cabecera.Base[size_t(g)] = t.Grupos[g].Base;
            cabecera.IVA[size_t(g)] = t.Grupos[g].TipoIVA;
            cabecera.RE[size_t(g)] = t.Grupos[g].TipoRE;
        }
        cabecera.Retenido = t.Retenido;
        cabecera.Euro = d.euros;
        cabecera.Mostrador = d.tique;
        EXPECT_EQ(TotalCabecera(cabecera, mtAPagar, o.Moneda), t.Total) << que;
        EXPECT_EQ(TotalCabecera(cabecera, mtAPagar, OtraMoneda(o.Moneda)),
                  Importe(TotalEnOtraMoneda(d, r), !d.euros))
            << que;
        ++comprobados;
    }
    // Guards against the skip above swallowing the checks. Adjusted VAT-inclusive tickets are
    // about one document in 48, some hundred out of 5000, so 4000 leaves ample room.
    EXPECT_GT(comprobados, 4000);
}

TEST_F(CalcularTotales, FiguresBeyondReckoningFailWithAMessage)
{
    TOpcionesTotales o;
    try {
        ::CalcularTotales({L("1000000000000000000000000000", "1", "0", "21")}, o);
        FAIL() << "no failure";
    } catch (const EQuantoria &e) {
        EXPECT_EQ(e.mensaje(), TextoCifraExcesiva());
    }
    // At −100 % the divisor that takes VAT out of the price, 1 + rate, is 0. The computation must
    // end in an EQuantoria and not in an infinite figure.
    o.IVAIncluido = true;
    EXPECT_THROW(::CalcularTotales({L("1", "10", "0", "-100")}, o), EQuantoria);
    // The largest figures the fields hold still compute.
    EXPECT_NO_THROW(
        ::CalcularTotales({L("999999999999,999", "99999999999999,99999", "12,34", "21")}, o));
}

} // namespace

// ---- An expense without contents ----

TEST(CalcularSinContenido, TypedBasesGiveTaxesAndTheTotalLessTheWithheldAmount)
{
    // The braces of e are the three bases, the three VAT rates, the three surcharge rates and the
    // withheld amount. The labels of the third group are not compared, but its figures would still
    // enter the total.
    struct Caso {
        const char *nombre;
        TEntradaSinContenido e;
        TMoneda moneda;
        const char *iva1, *re1, *iva2, *re2, *total;
    } casos[] = {
        {"one group with surcharge and withholding",
         {{100, 0, 0}, {21, 0, 0}, {5.2, 0, 0}, 15},
         moEuros,
         "21,00",
         "5,20",
         " ",
         " ",
         "111,20 Euros"},
        {"nothing typed", {}, moEuros, "0", "0", " ", " ", "0,00 Euros"},
        {"withheld with zero bases",
         {{0, 0, 0}, {21, 0, 0}, {0, 0, 0}, 50},
         moEuros,
         "0",
         "0",
         " ",
         " ",
         "-50,00 Euros"},
        {"two groups, the first empty",
         {{0, 200, 0}, {21, 10, 0}, {0, 1.4, 0}, 0},
         moEuros,
         "0",
         "0",
         "20,00",
         "2,80",
         "222,80 Euros"},
        // Half cents of the product round away from zero.
        {"half cents",
         {{10.5, 0, 0}, {21, 0, 0}, {0, 0, 0}, 0},
         moEuros,
         "2,21",
         "0,00",
         " ",
         " ",
         "12,71 Euros"},
        // A base typed with more decimals than the currency has counts as stored, to the cent.
        {"base beyond the cent",
         {{100.005, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.004},
         moEuros,
         "0,00",
         "0,00",
         " ",
         " ",
         "100,01 Euros"},
        {"pesetas in whole units",
         {{1000.4, 0, 0}, {16, 0, 0}, {4, 0, 0}, 0},
         moPesetas,
         "160",
         "40",
         " ",
         " ",
         "1.200 Ptas"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // No :: is needed here, since a plain TEST makes no class with the bare suite name that
        // could hide the function.
        const TTotalesSinContenido t = CalcularSinContenido(c.e, c.moneda);
        // An empty first group shows 0 and an empty second one a blank, whereas a group with a
        // base but rate 0 shows 0,00. In the case beyond the cent, 100,005 becomes 100,01 and the
        // withheld 0,004 becomes 0, so the total is 100,01.
        EXPECT_EQ(t.IVA[0], QString::fromUtf8(c.iva1));
        EXPECT_EQ(t.RE[0], QString::fromUtf8(c.re1));
        EXPECT_EQ(t.IVA[1], QString::fromUtf8(c.iva2));
        EXPECT_EQ(t.RE[1], QString::fromUtf8(c.re2));
        EXPECT_EQ(t.TextoTotal, QString::fromUtf8(c.total));
    }
}

// What readers compute from the stored header is what the editor showed.
TEST(CalcularSinContenido, TheTotalIsWhatReadersComputeFromTheStoredFigures)
{
    QRandomGenerator azar(20261214);
    const double tipos[] = {0, 4, 10, 21};
    const double recargos[] = {0, 0.5, 1.4, 5.2};
    for (int n = 0; n < 500; ++n) {
        TEntradaSinContenido e;
        TCabeceraImportes c;
        for (std::size_t i = 0; i < 3; ++i) {
            // One index picks both the VAT rate and its surcharge, so a group has either the
            // matching pair or no surcharge at all.
            const int t = int(azar.bounded(4));
            // Bases run from −500,00 to 49999,99, and a third are 0 in any position, so an empty
            // group may come before a used one.
            e.Base[i] = azar.bounded(3) == 0 ? 0 : double(azar.bounded(-50000, 5000000)) / 100;
            e.IVA[i] = tipos[t];
            e.RE[i] = azar.bounded(2) ? recargos[t] : 0;
            c.Base[i] = e.Base[i];
            c.IVA[i] = e.IVA[i];
            c.RE[i] = e.RE[i];
        }
        e.Retenido = double(azar.bounded(100000)) / 100;
        c.Retenido = e.Retenido;
        const TTotalesSinContenido t = CalcularSinContenido(e, moEuros);
        // Stops at the first difference. With the fixed seed, n is enough to find the same entry
        // again.
        ASSERT_EQ(t.Total, TotalCabecera(c, mtAPagar, moEuros)) << n;
    }
}
