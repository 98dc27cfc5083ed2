// The documents listing read back from its published page: filters, series, the summary's
// grouping in the name tag's order, currencies and the running totals.
#include "listings/ldoc.h"

#include "tests/listings/listados_prueba.h"

#include "platform/db/error.h"
#include "tests/comun/captura_mensajes.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using lpruebas::Empresa;

const QDate kDesde(2025, 1, 1), kHasta(2025, 12, 31);

// Two series, names differing only in case and accents, a credit note with a negative pending
// amount, surcharge, withholding, a document in pesetas, one outside the year.
class LDoc : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString t = QStringLiteral("INGRESO1");
        // Builds a document's extra fields: the pending amount, plus others such as a surcharge.
        // The map is taken by value, so the caller's is untouched.
        const auto p = [](double pendiente, QVariantMap m = {}) {
            m.insert(QStringLiteral("PENDIENTE"), pendiente);
            return m;
        };
        // 100 plus 21 % is 121, and the whole amount is still pending.
        Empresa::Cabecera(t, QStringLiteral("   0000001"), {2025, 1, 10}, QStringLiteral("GOMEZ"),
                          100, 21, p(121));
        // The surcharge adds to the tax: 200 plus 21 % and 5.2 % is 252.40. With nothing pending
        // it counts as paid.
        Empresa::Cabecera(t, QStringLiteral("   0000002"), {2025, 1, 12}, QStringLiteral("Gómez"),
                          200, 21, p(0, {{QStringLiteral("RE1"), 5.2}}));
        Empresa::Cabecera(t, QStringLiteral("   0000003"), {2025, 1, 15}, QStringLiteral("gomez"),
                          -50, 21, p(-60.5));
        // The only document of series A: 1000 plus 21 % is 1210, less 150 withheld is 1060.
        Empresa::Cabecera(t, QStringLiteral("A  0000001"), {2025, 1, 15}, QStringLiteral("Zapata"),
                          1000, 21, p(0, {{QStringLiteral("RETENIDO"), 150.0}}));
        // EURO is false, so the amounts are in pesetas: 11600, which at 166.386 to the euro is
        // 69.72.
        Empresa::Cabecera(t, QStringLiteral("   0000004"), {2025, 2, 20}, QStringLiteral("ALVAREZ"),
                          10000, 16, p(11600, {{QStringLiteral("EURO"), false}}));
        Empresa::Cabecera(t, QStringLiteral("   0000005"), {2025, 3, 1}, QStringLiteral("alvarez"),
                          10, 21, p(0));
        // Dated 2024, so it shows up only in the case that lists every date.
        Empresa::Cabecera(t, QStringLiteral("   0000006"), {2024, 1, 5}, QStringLiteral("Gómez"), 1,
                          21, p(1.21));
        // Delivery notes: one invoiced; quotes; counter sales.
        Empresa::Cabecera(
            QStringLiteral("ALBARAN1"), QStringLiteral("   0000001"), {2025, 4, 1},
            QStringLiteral("Gómez"), 10, 21,
            {{QStringLiteral("FACTURADO"), true}, {QStringLiteral("PENDIENTE"), 0.0}});
        Empresa::Cabecera(
            QStringLiteral("ALBARAN1"), QStringLiteral("   0000002"), {2025, 4, 2},
            QStringLiteral("Gómez"), 20, 21,
            {{QStringLiteral("FACTURADO"), false}, {QStringLiteral("PENDIENTE"), 24.2}});
        Empresa::Cabecera(QStringLiteral("PRESUPU1"), QStringLiteral("   0000001"), {2025, 5, 1},
                          QStringLiteral("Ruiz"), 30, 21, {{QStringLiteral("FACTURADO"), false}});
        // Counter sales are stored without a name; the listing is expected to print "Ventas en
        // mostrador" instead.
        Empresa::Cabecera(QStringLiteral("MOSTRAD1"), QStringLiteral("   0000001"), {2025, 6, 1},
                          QString(), 5, 21, {{QStringLiteral("FACTURADO"), false}});
        Empresa::Cabecera(QStringLiteral("MOSTRAD1"), QStringLiteral("   0000002"), {2025, 6, 2},
                          QString(), 7.5, 10, {{QStringLiteral("FACTURADO"), true}});
    }

    RaizDePrueba raiz_;
    Empresa empresa_;
};

// One row of the table-driven test below: a set of choices and the exact page they must give.
struct Caso {
    // Printed with a failure, to tell which case broke.
    const char *porque;
    // Changes a listing that already has the common settings, so a case states only what differs.
    std::function<void(TLDoc &)> elegir;
    QList<QStringList> filas; // the data table's rows: header, details, footer
};

// Turns UTF-8 literals into a row of cells, so expected rows can be written with accents.
QStringList F(std::initializer_list<const char *> celdas)
{
    QStringList l;
    for (const char *c : celdas)
        l << QString::fromUtf8(c);
    return l;
}

TEST_F(LDoc, PublishedRowsFollowTheChoices)
{
    // The first cell of each row holds the highlight mark, "g" or nothing, and has no heading.
    const QStringList cabecera = F({"", "Número", "Fecha", "Cliente", "Importe", "Pendiente"});
    // In the first case the amounts are 121 + 252.40 - 60.50 + 69.72 + 12.10 = 394.72, and the
    // pending ones 121 - 60.50 + 69.72 = 130.22. Zapata is missing because series A is not the
    // general one.
    const Caso casos[] = {
        {"general series, every party, pending and paid",
         [](TLDoc &) {},
         {cabecera, F({"g", "0000001", "10/01/2025", "GOMEZ", "121,00", "121,00"}),
          F({"", "0000002", "12/01/2025", "Gómez", "252,40", ""}),
          F({"g", "0000003", "15/01/2025", "gomez", "-60,50", "-60,50"}),
          F({"", "0000004", "20/02/2025", "ALVAREZ", "69,72", "69,72"}),
          F({"g", "0000005", "01/03/2025", "alvarez", "12,10", ""}),
          F({"", "Acumulado ...........", "394,72", "130,22"})}},
        {"series A alone",
         [](TLDoc &l) { l.Serie = QStringLiteral("A  "); },
         {cabecera, F({"g", "0000001", "15/01/2025", "Zapata", "1.060,00", ""}),
          F({"", "Acumulado ...........", "1.060,00", "0,00"})}},
        {"pending only: the credit note's negative pending counts as pending",
         [](TLDoc &l) { l.EstadoPago = 0; },
         {cabecera, F({"g", "0000001", "10/01/2025", "GOMEZ", "121,00", "121,00"}),
          F({"", "0000003", "15/01/2025", "gomez", "-60,50", "-60,50"}),
          F({"g", "0000004", "20/02/2025", "ALVAREZ", "69,72", "69,72"}),
          F({"", "Acumulado ...........", "130,22", "130,22"})}},
        {"paid only",
         [](TLDoc &l) { l.EstadoPago = 1; },
         {cabecera, F({"g", "0000002", "12/01/2025", "Gómez", "252,40", ""}),
          F({"", "0000005", "01/03/2025", "alvarez", "12,10", ""}),
          F({"", "Acumulado ...........", "264,50", "0,00"})}},
        {"one party folded: case and accents do not matter",
         [](TLDoc &l) {
             // Matches GOMEZ, Gómez and gomez: 121 + 252.40 - 60.50 = 312.90, of which 121 - 60.50
             // = 60.50 is pending.
             l.Todos = false;
             l.Nombre = QStringLiteral("gÓmez");
         },
         {cabecera, F({"g", "0000001", "10/01/2025", "GOMEZ", "121,00", "121,00"}),
          F({"", "0000002", "12/01/2025", "Gómez", "252,40", ""}),
          F({"g", "0000003", "15/01/2025", "gomez", "-60,50", "-60,50"}),
          F({"", "Acumulado ...........", "312,90", "60,50"})}},
        {"summary: ALVAREZ and alvarez are neighbours and join; GOMEZ and gomez have Gómez "
         "between them and stay apart",
         [](TLDoc &l) { l.Resumir = true; },
         {F({"", "Cliente", "Importe", "Pendiente"}), F({"g", "ALVAREZ", "81,82", "69,72"}),
          F({"", "GOMEZ", "121,00", "121,00"}), F({"g", "Gómez", "252,40", ""}),
          F({"", "gomez", "-60,50", "-60,50"}),
          F({"", "Acumulado ...........", "394,72", "130,22"})}},
        {"blank dates list every date",
         [](TLDoc &l) {
             // These two dates span every document, so the one of 2024 comes first: 1.21 + 121 -
             // 60.50 = 61.71.
             l.Desde = QDate(1000, 1, 1);
             l.Hasta = QDate(9999, 12, 31);
             l.Todos = false;
             l.Nombre = QStringLiteral("Gomez");
             l.EstadoPago = 0;
         },
         {cabecera, F({"g", "0000006", "05/01/2024", "Gómez", "1,21", "1,21"}),
          F({"", "0000001", "10/01/2025", "GOMEZ", "121,00", "121,00"}),
          F({"g", "0000003", "15/01/2025", "gomez", "-60,50", "-60,50"}),
          F({"", "Acumulado ...........", "61,71", "61,71"})}},
        {"pesetas: each amount converted and rounded, totals the sums of the rounded amounts",
         [](TLDoc &l) {
             // 121 euros are 20132.706 pesetas, printed as 20.133, and -60.50 gives -10.066. The
             // rounded amounts add up to 21667; adding first and rounding afterwards would give
             // 21666.
             l.Moneda = moPesetas;
             l.EstadoPago = 0;
         },
         {cabecera, F({"g", "0000001", "10/01/2025", "GOMEZ", "20.133", "20.133"}),
          F({"", "0000003", "15/01/2025", "gomez", "-10.066", "-10.066"}),
          F({"g", "0000004", "20/02/2025", "ALVAREZ", "11.600", "11.600"}),
          F({"", "Acumulado ...........", "21.667", "21.667"})}},
        {"delivery notes not invoiced",
         [](TLDoc &l) {
             // Note 1 is already invoiced and drops out, leaving note 2: 20 plus 21 % is 24.20.
             l.Tipo = elAlbaranes;
             l.SoloSinFacturar = true;
         },
         {cabecera, F({"g", "0000002", "02/04/2025", "Gómez", "24,20", "24,20"}),
          F({"", "Acumulado ...........", "24,20", "24,20"})}},
        {"quotes: no pending column",
         [](TLDoc &l) {
             // Without the pending column its cells stay in each row, but empty, heading and
             // footer included.
             l.Tipo = elPresupuestos;
             l.ConPendiente = false;
         },
         {F({"", "Número", "Fecha", "Cliente", "Importe", ""}),
          F({"g", "0000001", "01/05/2025", "Ruiz", "36,30", ""}),
          F({"", "Acumulado ...........", "36,30", ""})}},
        {"counter sales: every row a counter sale, no pending column",
         [](TLDoc &l) {
             // The two sales carry different rates: 5 plus 21 % is 6.05, 7.5 plus 10 % is 8.25,
             // together 14.30.
             l.Tipo = elMostrador;
             l.ConPendiente = false;
         },
         {F({"", "Número", "Fecha", "Cliente", "Importe", ""}),
          F({"g", "0000001", "01/06/2025", "Ventas en mostrador", "6,05", ""}),
          F({"", "0000002", "02/06/2025", "Ventas en mostrador", "8,25", ""}),
          F({"", "Acumulado ...........", "14,30", ""})}},
    };
    for (const Caso &c : casos) {
        // A new listing for each case, so no choice carries over to the next. The case's own
        // choices come after the common settings because they may replace them.
        TLDoc l;
        l.Desde = kDesde;
        l.Hasta = kHasta;
        l.ConPendiente = true;
        l.LineasResaltadas = true;
        c.elegir(l);
        EXPECT_EQ(lpruebas::Publicado(l), c.filas) << c.porque;
        EXPECT_EQ(l.TablasAbiertas(), 0) << c.porque << ": the work tables are closed";
    }
}

// Preparar reports an empty result by returning false. It is called here outside a full run, so
// the test calls afterRun itself before checking that no table is open.
TEST_F(LDoc, NothingQualifyingPreparesNothingAndClosesItsTables)
{
    TLDoc l;
    l.Desde = QDate(2030, 1, 1);
    l.Hasta = QDate(2030, 12, 31);
    EXPECT_FALSE(l.Preparar());
    l.afterRun();
    EXPECT_EQ(l.TablasAbiertas(), 0);
}

TEST_F(LDoc, ConditionsTextNamesTheChoices)
{
    TLDoc l;
    l.Desde = kDesde;
    l.Hasta = kHasta;
    l.ConPendiente = true;
    l.EstadoPago = 0;
    l.Todos = false;
    l.Nombre = QStringLiteral("Gómez");
    ASSERT_TRUE(l.Preparar());
    // The text is composed by this call from the current choices. Each chosen value stands between
    // backslashes in the result.
    l.ListadoBeforePrint();
    EXPECT_EQ(
        l.TextoParametros(),
        QStringLiteral("Serie \\General\\. Desde \\\"01/01/2025\"\\ hasta \\\"31/12/2025\"\\. "
                       "Listar \\pendientes\\.\nDe \\\"Gómez\"\\."));
    // The same listing with other choices, not prepared again. Orders turn the customer into a
    // supplier, in both the text and the heading. EstadoPago is still 0, but without the pending
    // column the text no longer mentions it.
    l.Tipo = elPedidos;
    l.Todos = true;
    l.ConPendiente = false;
    l.SoloSinFacturar = true;
    l.ListadoBeforePrint();
    EXPECT_EQ(
        l.TextoParametros(),
        QStringLiteral("Serie \\General\\. Desde \\\"01/01/2025\"\\ hasta \\\"31/12/2025\"\\. "
                       "Sólo \\sin facturar\\.\nDe \\todos los proveedores\\."));
    EXPECT_EQ(l.QRLabel3->Caption, QStringLiteral("Proveedor"));
    l.afterRun();
}

// Totals and highlighting must start afresh in each run. A total carried over would print 789,44
// instead of 394,72 the second time.
TEST_F(LDoc, PreparingAgainGivesTheSamePages)
{
    TLDoc l;
    l.Desde = kDesde;
    l.Hasta = kHasta;
    l.ConPendiente = true;
    const auto primera = lpruebas::Publicado(l);
    EXPECT_EQ(lpruebas::Publicado(l), primera);
}

// The same listing computed apart from the program (python3-dbfread, exact decimals, cents).
QStringList Independiente(const QString &serie, int estado)
{
    // Runs the script on the same data folder and returns its output, one row per line. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/listings/ldoc_independiente.py"),
             QDir::cleanPath(DirDatos), QStringLiteral("INGRESO1.DBF"), serie,
             QStringLiteral("20250101"), QStringLiteral("20251231"), QString::number(estado)});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

qint64 Centimos(const QString &importe)
{
    // An empty cell, as printed for a document with nothing pending, counts as zero.
    if (importe.isEmpty())
        return 0;
    QString t = importe;
    // The thousands dots go before the comma becomes the decimal point: "1.060,00" turns into
    // "1060.00" and then 106000 cents. The other way round, the decimal point would be removed
    // too.
    t.remove(u'.').replace(u',', u'.');
    return qRound64(t.toDouble() * 100);
}

// Runs both series with each of the three payment states and brings both results to the same form,
// with amounts in cents, before comparing them.
TEST_F(LDoc, AnIndependentReaderComputesTheSameRowsAndTotals)
{
    pruebas::CapturaMensajes mensajes; // "No hay registros..." where nothing qualifies
    for (const QString &serie : {QStringLiteral("   "), QStringLiteral("A  ")})
        for (int estado = 0; estado <= 2; ++estado) {
            TLDoc l;
            l.Desde = kDesde;
            l.Hasta = kHasta;
            l.ConPendiente = true;
            l.Serie = serie;
            l.EstadoPago = estado;
            QStringList nuestras;
            const auto filas = lpruebas::Publicado(l);
            // Skips the heading. When nothing was published the list is empty, and so is mid(1) of
            // it.
            for (const QStringList &f : filas.mid(1)) {
                // A document has six cells. The footer has fewer, so its two totals are in cells 2
                // and 3.
                if (f.size() == 6)
                    nuestras << QStringLiteral("%1|%2|%3|%4|%5")
                                    .arg(f[1], f[2], f[3])
                                    .arg(Centimos(f[4]))
                                    .arg(Centimos(f[5]));
                else
                    nuestras
                        << QStringLiteral("TOTAL|%1|%2").arg(Centimos(f[2])).arg(Centimos(f[3]));
            }
            QStringList suyas = Independiente(serie, estado);
            // The script prints its total line even when no document matches, as for series A with
            // pending only.
            if (suyas.size() == 1)
                suyas.clear(); // nothing qualifies: the listing publishes nothing
            EXPECT_EQ(nuestras, suyas)
                << "series \"" << serie.toStdString() << "\", state " << estado;
        }
}

// Publicar must close its tables on the way out of the error, since nothing here calls afterRun.
// The caller's lines stay empty, so no half-made page can be taken for a listing.
TEST_F(LDoc, ADamagedTableFailsWithTheEnginesMessageAndLeavesNoTableOpen)
{
    const QString ruta = DirDatos + QStringLiteral("ALBARAN1.DBF");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(20); // a header cut short
    f.close();
    TLDoc l;
    l.Tipo = elAlbaranes;
    l.Desde = kDesde;
    l.Hasta = kHasta;
    QStringList lineas;
    EXPECT_THROW(l.Publicar(lineas), db::EngineError);
    EXPECT_EQ(l.TablasAbiertas(), 0);
    EXPECT_TRUE(lineas.isEmpty());
}

} // namespace
