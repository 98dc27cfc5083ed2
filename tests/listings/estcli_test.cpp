// The customer statistics' counting without a window: line amounts, which documents count and for
// how much, the articles grid, stepping through fiscal names and the listing's work tables.
#include "listings/estcli.h"

#include "masters/estructuras.h"
#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "tests/listings/listados_prueba.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using lpruebas::Empresa;

QString U(const char *t) { return QString::fromUtf8(t); }

// Writes one line to CONTENI1. RFALIN joins the letter, the ten-character document number and a
// four-digit line number: "F", "   2400001" and "0001" give "F   24000010001", and a line belongs
// to the header whose number it carries. The arguments are inserted after `resto`, so they replace
// equal keys in it; VALESTOCK alone keeps the caller's value.
void Linea(const QString &rfalin, const QString &codigo, double cantidad, double precio, double iva,
           QVariantMap resto = {})
{
    resto.insert(QStringLiteral("RFALIN"), rfalin);
    resto.insert(QStringLiteral("CODIGO"), codigo);
    resto.insert(QStringLiteral("CANTIDAD"), cantidad);
    resto.insert(QStringLiteral("PRECIO"), precio);
    resto.insert(QStringLiteral("IVA"), iva);
    if (!resto.contains(QStringLiteral("VALESTOCK")))
        resto.insert(QStringLiteral("VALESTOCK"), true);
    // Set on every line, even those of a document in pesetas: the 10000 pesetas of Bea's line
    // still become 60,10 euros, so the currency is taken from the header.
    resto.insert(QStringLiteral("EURO"), true);
    Empresa::Escribir(QStringLiteral("CONTENI1"), resto);
}

// Stores a customer with just its code and fiscal name. Codes tell customers apart, while the
// statistics go by name, so tests may repeat a name under two codes.
void Cliente(const char *codigo, const char *nombref)
{
    Empresa::Escribir(QStringLiteral("CLIENTE"), {{QStringLiteral("CODIGO"), U(codigo)},
                                                  {QStringLiteral("NOMBREF"), U(nombref)}});
}

// Each case is a full calculation. 10 x 3 less 10 % is 27,00; with 21 % VAT and 5,2 % surcharge,
// 27 x 1,262 = 34,074, which must come back as 34,07.
TEST(ImporteLineaCliente, AmountsFollowDiscountsVatAndSurchargeToTheCent)
{
    // Rates and surcharges are paired by position: 21 goes with 5,2 and 10 with 1,4. The other
    // headers are copies of this one with one property changed, so a case differs from the base in
    // that property alone.
    TCabeceraLinea sinIVA;
    sinIVA.IVA = {21, 10, 0};
    sinIVA.RE = {5.2, 1.4, 0};
    TCabeceraLinea incluido = sinIVA;
    incluido.IVAIncluido = true;
    TCabeceraLinea conDto = sinIVA;
    conDto.Descuento = 10;
    TCabeceraLinea pesetas = sinIVA;
    pesetas.Euro = false;
    const struct {
        const char *por;
        const TCabeceraLinea &cabecera;
        double precio, cantidad, dtoLinea, iva;
        bool recargo;
        TMoneda moneda;
        // With VAT included the price is first taken down to its base: 121 / 1,21 = 100, and the
        // 5,2 % surcharge on that base gives 121 + 5,20 = 126,20. Discounts are applied one after
        // the other: 100 x 0,90 x 0,50 = 45, not 100 less 60 %.
        double esperado;
    } casos[] = {
        {"bases alone without the surcharge", sinIVA, 10, 3, 10, 21, false, moEuros, 27.00},
        {"net + VAT + surcharge of the line's group", sinIVA, 10, 3, 10, 21, true, moEuros, 34.07},
        {"a rate of another group takes that group's surcharge", sinIVA, 100, 1, 0, 10, true,
         moEuros, 111.40},
        {"a rate in no group has no surcharge", sinIVA, 100, 1, 0, 4, true, moEuros, 104.00},
        {"VAT included: the base without the surcharge", incluido, 121, 1, 0, 21, false, moEuros,
         100.00},
        {"VAT included: net plus the surcharge on the base", incluido, 121, 1, 0, 21, true, moEuros,
         126.20},
        {"header and line discounts multiply", conDto, 100, 1, 50, 21, false, moEuros, 45.00},
        {"pesetas into euros", pesetas, 1000, 1, 0, 0, false, moEuros, 6.01},
        {"pesetas stay pesetas", pesetas, 1000, 1, 0, 0, false, moPesetas, 1000},
        {"euros into pesetas, whole", sinIVA, 6.01, 1, 0, 0, false, moPesetas, 1000},
    };
    // EXPECT_DOUBLE_EQ tolerates only a few units in the last binary place, so an amount not
    // rounded to the cent (34,074 for 34,07) fails.
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(ImporteLineaCliente(c.cabecera, c.precio, c.cantidad, c.dtoLinea, c.iva,
                                             c.recargo, c.moneda),
                         c.esperado)
            << c.por;
}

// Both bounds are inclusive and compare whole names, ignoring case. An upper bound is not a
// prefix: whoever wants every name in Z has to type something that sorts after them all.
TEST(NombreEnRango, BoundsFollowTheNameTagOrderNotTheBytes)
{
    // Folding alone would put "à", "ò" and "ñ" after "z" in bytes; the tag's order does not.
    for (const char *n : {"Àngels Roca", "Òscar Puig", "Ñúñez", "Zurita", "agustín"})
        EXPECT_TRUE(NombreEnRango(U(n), U("A"), U("ZZZ"))) << n;
    // A longer name sorts after its own beginning, so "Zzzz" lies past "ZZZ".
    EXPECT_FALSE(NombreEnRango(U("Zzzz"), U("A"), U("ZZZ")));
    EXPECT_TRUE(NombreEnRango(U("JUAN"), U("Juan"), U("juan")));
    // For the same reason "Juan" to "Juan" takes in that name in any case, but not "Juan Pérez".
    EXPECT_FALSE(NombreEnRango(U("Juan Pérez"), U("Juan"), U("Juan")));
    EXPECT_TRUE(RangoNombresValido(U("Òscar"), U("Pablo")));
    // "Ñ" comes after every "N", so this range runs backwards and is refused; equal bounds, as in
    // the next check, are a valid range.
    EXPECT_FALSE(RangoNombresValido(U("Ñúñez"), U("Nuria")));
    EXPECT_TRUE(RangoNombresValido(U("ana"), U("ANA")));
}

// The codes arrive out of order and one comes twice, so the calls cover adding a row in front,
// adding one at the end and adding to a row already there.
TEST(TRejillaArticulos, RowsStaySortedByCodeAndSumThroughTheirTexts)
{
    TRejillaArticulos r;
    // Gives the concept of a row from its code. The fixture below passes an empty function
    // instead, as its tests don't look at concepts.
    const auto desc = [](const QString &c) { return QStringLiteral("Desc ") + c; };
    r.Anotar(QStringLiteral("B2"), 1, 10.01, moEuros, desc);
    r.Anotar(QStringLiteral("A1"), 2, 5, moEuros, desc);
    r.Anotar(QStringLiteral("C3"), 1.5, 1, moEuros, desc);
    // Adds to the existing B2 row: 1 + 2,25 = 3,25 and 10,01 + 0,10 = 10,11. Rows hold their
    // figures as text, with a decimal comma and the currency's name, so that is what the checks
    // compare.
    r.Anotar(QStringLiteral("B2"), 2.25, 0.10, moEuros, desc);
    ASSERT_EQ(r.Filas().size(), 3u);
    EXPECT_EQ(r.Filas()[0].Codigo, QStringLiteral("A1"));
    EXPECT_EQ(r.Filas()[1].Codigo, QStringLiteral("B2"));
    EXPECT_EQ(r.Filas()[1].Concepto, QStringLiteral("Desc B2"));
    EXPECT_EQ(r.Filas()[1].Cantidad, QStringLiteral("3,25"));
    EXPECT_EQ(r.Filas()[1].Importe, QStringLiteral("10,11 Euros"));
    EXPECT_EQ(r.Filas()[2].Codigo, QStringLiteral("C3"));
}

// Runs the same documents through two routes that have to agree. `Calcular` adds up one fiscal
// name in memory, as figures plus an articles grid; `Preparar` builds the listing's work tables
// for many names and reads them back. The company's tables are in DirDatos and the work tables in
// `carpeta_`, so leftovers can be counted without mixing the two.
class EstCli : public ::testing::Test {
protected:
    // The members are already built when this runs, so DirDatos points to the test's company.
    // CLIENTE has to exist before `Cliente` writes to it or a test opens it.
    void SetUp() override { db::createTable(DirDatos, EstructuraCLIENTE()); }

    struct Resultado {
        TFigurasCliente figuras;
        std::vector<TRejillaArticulos::Fila> filas;
    };
    // Collects the figures and the grid for one name; the default period is the whole of 2024. The
    // grid takes the same currency as the calculation, since its texts carry the currency's name.
    static Resultado Calcular(const QString &nombre, bool recargo, TMoneda moneda = moEuros,
                              QDate desde = QDate(2024, 1, 1), QDate hasta = QDate(2024, 12, 31))
    {
        TCalculoCliente c(nombre, desde, hasta, moneda, recargo);
        TRejillaArticulos r;
        // Set before `Completar`, which does the counting: lines noted while it runs reach the
        // grid only through this function.
        c.AlAnotar = [&](const QString &codigo, double q, double i) {
            r.Anotar(codigo, q, i, moneda, {});
        };
        c.Completar();
        return {c.Figuras(), r.Filas()};
    }
    // The listing's rows: name → (total, first, last), and the detail rows' keys and figures.
    struct Listado {
        QList<QStringList> clientes;
        QList<QStringList> detalle;
        bool hay = false;
    };
    // Copies the work tables into plain lists, because the tables disappear with `p` when this
    // method returns. The tables are declared after `p` and so are destroyed, and closed, before
    // it.
    Listado Preparar(TPreparacionEstCli::Condiciones c)
    {
        TPreparacionEstCli p(c, carpeta_.path());
        p.Completar();
        Listado l;
        l.hay = p.HayClientes();
        // Without customers no table is opened and both lists stay empty.
        if (!l.hay)
            return l;
        db::Table t;
        // The last argument picks the tag, so the rows are read in the order of the customers'
        // names and the tests can compare whole lists.
        t.open(carpeta_.path(), QFileInfo(p.RutaClientes()).fileName(), QStringLiteral("CLIENTE"));
        for (t.first(); !t.eof(); t.next())
            l.clientes << QStringList{
                t.fieldByName(QStringLiteral("CLIENTE")).asString(),
                QString::number(t.fieldByName(QStringLiteral("ACUMULADO")).asFloat(), 'f', 2),
                t.fieldByName(QStringLiteral("PRIMERA")).asDate().toString(Qt::ISODate),
                t.fieldByName(QStringLiteral("ULTIMA")).asDate().toString(Qt::ISODate)};
        if (c.Detallar) {
            db::Table d;
            d.open(carpeta_.path(), QFileInfo(p.RutaDetalle()).fileName(),
                   QStringLiteral("CLIART"));
            for (d.first(); !d.eof(); d.next())
                l.detalle << QStringList{
                    d.fieldByName(QStringLiteral("CLIART")).asString().simplified(),
                    QString::number(d.fieldByName(QStringLiteral("CANTIDAD")).asFloat()),
                    QString::number(d.fieldByName(QStringLiteral("IMPORTE")).asFloat(), 'f', 2)};
        }
        return l;
    }
    // A file is listed once even if both patterns match it, so the count is the number of tables.
    int TablasDeTrabajo() const
    {
        return int(QDir(carpeta_.path())
                       .entryList({QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}, QDir::Files)
                       .size());
    }

    // Members are built in this order and destroyed in reverse: the root folder exists before the
    // company and outlives it.
    RaizDePrueba raiz_;
    Empresa empresa_;
    QTemporaryDir carpeta_;
};

// The amounts left out are large or odd (999, 1000) so that counting one by mistake shows in a
// total, and their article codes are used nowhere else, so it would also add a row.
TEST_F(EstCli, CountedDocumentsToTheCent)
{
    const QString F = QStringLiteral("INGRESO1"), A = QStringLiteral("ALBARAN1");
    // Ana: an invoice and a delivery note, both counted.
    Empresa::Cabecera(F, QStringLiteral("   2400001"), QDate(2024, 3, 1), U("Ana"), 100, 21,
                      {{QStringLiteral("RE1"), 5.2}, {QStringLiteral("RETENIDO"), 15.0}});
    // 10 x 10 matches the header's base of 100, and 5 x 10 below matches the note's 50, so totals
    // by document and by article can be compared.
    Linea(QStringLiteral("F   24000010001"), QStringLiteral("A1"), 10, 10, 21);
    Empresa::Cabecera(A, QStringLiteral("   2400001"), QDate(2024, 5, 2), U("Ana"), 50, 10,
                      {{QStringLiteral("FACTURADO"), false}});
    Linea(QStringLiteral("A   24000010001"), QStringLiteral("A1"), 5, 10, 10);
    // Ana's invoiced note is left out (its invoice above counts it).
    Empresa::Cabecera(A, QStringLiteral("   2400002"), QDate(2024, 2, 1), U("Ana"), 999, 21,
                      {{QStringLiteral("FACTURADO"), true}});
    Linea(QStringLiteral("A   24000020001"), QStringLiteral("ZZ"), 1, 999, 21);
    // Bea: a document in pesetas, comment lines and lines without code.
    Empresa::Cabecera(F, QStringLiteral("   2400002"), QDate(2024, 6, 1), U("Bea"), 10000, 0,
                      {{QStringLiteral("EURO"), false}});
    Linea(QStringLiteral("F   24000020001"), QStringLiteral("B1"), 1, 10000, 0);
    // None of these three lines may reach the grid: Bea must end with the single row of B1, and
    // her total stays 10000 / 166,386 = 60,10.
    Linea(QStringLiteral("F   24000020002"), QStringLiteral("B2"), 1, 5, 0,
          {{QStringLiteral("COMENTARIO"), true}});
    Linea(QStringLiteral("F   24000020003"), QString(), 1, 7, 0);
    Linea(QStringLiteral("F   24000020004"), QStringLiteral("B3"), 1, 7, 0,
          {{QStringLiteral("VALESTOCK"), false}});
    // Out of the period.
    Empresa::Cabecera(F, QStringLiteral("   2300001"), QDate(2023, 12, 31), U("Ana"), 1000, 21);
    // Two customers share "Casa Pepe": one customer here.
    Cliente("000001", "Casa Pepe");
    Cliente("000002", "Casa Pepe");
    // The dates are the first and last day of the period, which shows that both ends count. These
    // documents have no lines, so the totals have to come from the headers and the grid stays
    // empty.
    Empresa::Cabecera(F, QStringLiteral("   2400003"), QDate(2024, 1, 1), U("Casa Pepe"), 10, 0);
    Empresa::Cabecera(A, QStringLiteral("   2400003"), QDate(2024, 12, 31), U("Casa Pepe"), 20, 0);
    // "CASA PEPE" differs in its letters: another customer.
    Empresa::Cabecera(F, QStringLiteral("   2400004"), QDate(2024, 7, 7), U("CASA PEPE"), 5, 0);

    const struct {
        const char *por;
        const char *nombre;
        bool recargo;
        double total;
        const char *primera, *ultima;
        int filas;
    } casos[] = {
        {"invoice and note, bases", "Ana", false, 150.00, "2024-03-01", "2024-05-02", 1},
        {"invoice and note with VAT and surcharge, no withholding taken", "Ana", true, 181.20,
         "2024-03-01", "2024-05-02", 1},
        {"pesetas in a euro dialog; comments, blank codes and no stock left out", "Bea", false,
         60.10, "2024-06-01", "2024-06-01", 1},
        {"two customers of one fiscal name", "Casa Pepe", false, 30.00, "2024-01-01", "2024-12-31",
         0},
        {"another name in other letters", "CASA PEPE", false, 5.00, "2024-07-07", "2024-07-07", 0},
        {"no documents", "Nadie", false, 0, "", "", 0},
    };
    // For a name without documents the dates are invalid, and Qt writes an invalid date as an
    // empty text, which matches the "" of the last case.
    for (const auto &c : casos) {
        const Resultado r = Calcular(U(c.nombre), c.recargo);
        EXPECT_DOUBLE_EQ(r.figuras.Total, c.total) << c.por;
        EXPECT_EQ(r.figuras.Primera.toString(Qt::ISODate), U(c.primera)) << c.por;
        EXPECT_EQ(r.figuras.Ultima.toString(Qt::ISODate), U(c.ultima)) << c.por;
        EXPECT_EQ(int(r.filas.size()), c.filas) << c.por;
    }
    // Ana's one article, from both documents.
    const Resultado ana = Calcular(U("Ana"), true);
    ASSERT_EQ(ana.filas.size(), 1u);
    EXPECT_EQ(ana.filas[0].Cantidad, QStringLiteral("15"));
    EXPECT_EQ(ana.filas[0].Importe, QStringLiteral("181,20 Euros")); // 126,20 + 55,00
    EXPECT_EQ(Calcular(U("Bea"), false).filas[0].Importe, QStringLiteral("60,10 Euros"));

    // The listing gives the same figures, one row per stored fiscal name with a document.
    TPreparacionEstCli::Condiciones c;
    // The conditions not set here keep their defaults: the result shows every customer, the detail
    // rows and amounts without VAT.
    c.FechaInicial = QDate(2024, 1, 1);
    c.FechaFinal = QDate(2024, 12, 31);
    const Listado l = Preparar(c);
    ASSERT_TRUE(l.hay);
    // "CASA PEPE" and "Casa Pepe" sort together but stay two rows, each with its own total.
    const QList<QStringList> esperados = {
        {U("Ana"), U("150.00"), U("2024-03-01"), U("2024-05-02")},
        {U("Bea"), U("60.10"), U("2024-06-01"), U("2024-06-01")},
        {U("CASA PEPE"), U("5.00"), U("2024-07-07"), U("2024-07-07")},
        {U("Casa Pepe"), U("30.00"), U("2024-01-01"), U("2024-12-31")},
    };
    EXPECT_EQ(l.clientes, esperados);
    // Only Ana and Bea have lines that count, so the other two customers have no detail.
    const QList<QStringList> detalle = {{U("Ana A1"), U("15"), U("150.00")},
                                        {U("Bea B1"), U("1"), U("60.10")}};
    EXPECT_EQ(l.detalle, detalle);
    EXPECT_EQ(TablasDeTrabajo(), 0) << "the work tables go with the preparation";
}

TEST_F(EstCli, ARangeOfAccentedNamesMissesNone)
{
    const char *nombres[] = {"Àngels", "Òscar", "Ñúñez", "Zurita", "Bernat"};
    int n = 0;
    for (const char *nombre : nombres) {
        ++n;
        // The number is padded to five digits, so the first is "   2400001". Each name gets one
        // document on its own day.
        Empresa::Cabecera(QStringLiteral("INGRESO1"),
                          QStringLiteral("   24%1").arg(n, 5, 10, QLatin1Char('0')),
                          QDate(2024, 2, n), U(nombre), 10, 21);
    }
    TPreparacionEstCli::Condiciones c;
    // `Desde` and `Hasta` apply once this is false.
    c.Todos = false;
    c.Desde = U("A");
    c.Hasta = U("ZZZ");
    c.FechaInicial = QDate(2024, 1, 1);
    c.FechaFinal = QDate(2024, 12, 31);
    c.Detallar = false;
    QStringList listados;
    // Binding the loop to a member of the returned value keeps that value alive until the loop
    // ends.
    for (const QStringList &f : Preparar(c).clientes)
        listados << f[0];
    // In the name tag's order.
    EXPECT_EQ(listados,
              (QStringList{U("Àngels"), U("Bernat"), U("Ñúñez"), U("Òscar"), U("Zurita")}));
    c.Desde = U("C");
    c.Hasta = U("O");
    listados.clear();
    for (const QStringList &f : Preparar(c).clientes)
        listados << f[0];
    // "Bernat" comes before C, and "Òscar" comes after O because it is longer; only "Ñúñez" is
    // left, between N and O.
    EXPECT_EQ(listados, (QStringList{U("Ñúñez")}));
    c.Desde = U("X");
    c.Hasta = U("Y");
    EXPECT_FALSE(Preparar(c).hay);
    EXPECT_EQ(TablasDeTrabajo(), 0);
}

// The two records of "Casa Pepe" count as one stop in both directions; moving record by record
// would stop twice at the same statistics.
TEST_F(EstCli, SteppingPassesEveryCustomerOfAFiscalName)
{
    Cliente("000001", "Ana");
    Cliente("000002", "Casa Pepe");
    Cliente("000003", "Casa Pepe");
    Cliente("000004", "Zoe");
    db::Table t;
    // Stepping follows the order of this tag, so the table has to be opened on it.
    t.open(DirDatos, QStringLiteral("CLIENTE.DBF"), QStringLiteral("NOMBREF"));
    const auto nombre = [&] { return t.fieldByName(QStringLiteral("NOMBREF")).asString(); };
    // No name is "B", so the table stands on the first one after it.
    ASSERT_TRUE(SituarCliente(t, U("B")));
    EXPECT_EQ(nombre(), U("Casa Pepe"));
    // Moves from the given name past both of its records.
    ASSERT_TRUE(ClienteSiguiente(t, U("Casa Pepe")));
    EXPECT_EQ(nombre(), U("Zoe"));
    EXPECT_FALSE(ClienteSiguiente(t, U("Zoe")));
    ASSERT_TRUE(ClienteAnterior(t, U("Zoe")));
    EXPECT_EQ(nombre(), U("Casa Pepe"));
    ASSERT_TRUE(ClienteAnterior(t, U("Casa Pepe")));
    EXPECT_EQ(nombre(), U("Ana"));
    EXPECT_FALSE(ClienteAnterior(t, U("Ana")));
    // Nothing sorts at or after "Zz", so there is no place to stand.
    EXPECT_FALSE(SituarCliente(t, U("Zz")));
}

TEST_F(EstCli, AFailedPreparationLeavesNoWorkTable)
{
    Empresa::Cabecera(QStringLiteral("INGRESO1"), QStringLiteral("   2400001"), QDate(2024, 3, 1),
                      U("Ana"), 100, 21);
    TPreparacionEstCli::Condiciones c;
    c.FechaInicial = QDate(2024, 1, 1);
    c.FechaFinal = QDate(2024, 12, 31);
    {
        // The block sets the lifetime: two tables, customers and detail, exist while `p` does.
        TPreparacionEstCli p(c, carpeta_.path());
        p.Completar();
        EXPECT_EQ(TablasDeTrabajo(), 2);
        // Cancelled: dropped before its listing ran.
    }
    EXPECT_EQ(TablasDeTrabajo(), 0);
    // The lines' table missing: the preparation fails and leaves nothing.
    QFile::remove(DirDatos + QStringLiteral("CONTENI1.DBF"));
    // The constructor itself throws, and C++ runs no destructor for an object that was never
    // completed. Whatever it had created by then must be removed on the way out, or the count
    // below would not be zero.
    EXPECT_THROW(TPreparacionEstCli(c, carpeta_.path()), db::EngineError);
    EXPECT_EQ(TablasDeTrabajo(), 0);
}

} // namespace
