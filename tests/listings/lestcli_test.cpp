// The customer statistics listing: every customer of a range of accented names, with and without
// the articles, one customer a page printed to the tests' CUPS server, and the published page with
// its nested tables against a golden file.
#include "listings/estcli.h"
#include "listings/lestcli.h"

#include "output/paginahtml.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/capturas.h"
#include "tests/listings/listados_prueba.h"
#include "tests/output/cups_prueba.h"
#include "tests/output/listado_prueba.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using lpruebas::Empresa;

// Runs the customer statistics from stored documents to finished output. SetUp writes articles,
// invoices and a delivery note; Listado() runs a preparation over them and hands its two paths to
// a listing; the tests then read what that listing publishes or prints. Preparation and listing
// are separate objects joined by those paths, so both must get the same range, dates and detail
// flag. The expected figures derive from SetUp's amounts: a change there also has to reach the
// expected rows and the golden file.
QString U(const char *t) { return QString::fromUtf8(t); }

class LEstCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        // Built here and not as a plain member, because members are constructed before SetUp runs
        // and this has to come after AplicacionDeWidgets().
        principal_.emplace();
        DirLocal = local_.path() + u'/';
        Empresa::Escribir(QStringLiteral("ARTICULO"),
                          {{QStringLiteral("CODIGO"), U("A1")},
                           {QStringLiteral("DESCRIPCIO"), U("Aceite <virgen> extra")}});
        Empresa::Escribir(
            QStringLiteral("ARTICULO"),
            {{QStringLiteral("CODIGO"), U("B2")},
             {QStringLiteral("DESCRIPCIO"), U("Bandeja de cartón reciclado para frutas y verduras "
                                              "de temporada, tamaño grande")}});
        // Written out of alphabetical order, so the sorted rows expected later cannot come from
        // the order of writing. By plain character code À, Ñ and Ò come after Z, and a comparison
        // of that kind would drop three of the four from "A" to "ZZZ".
        const char *nombres[] = {"Zurita", "Òscar Puig", "Àngels Roca", "Ñúñez"};
        int n = 0;
        for (const char *nombre : nombres) {
            ++n;
            // For n = 1 this gives "   2400001": three blanks, the year and five digits. A line's
            // RFALIN is a letter, this number and a four-digit line number, as in "F
            // 24000010001".
            const QString numero = QStringLiteral("   24%1").arg(n, 5, 10, QLatin1Char('0'));
            Empresa::Cabecera(QStringLiteral("INGRESO1"), numero, QDate(2024, n, 10), U(nombre),
                              10.0 * n, 21);
            Linea(u'F' + numero + QStringLiteral("0001"), QStringLiteral("A1"), n, 10);
            // Òscar Puig (2) and Ñúñez (4) also buy B2, but the header's base stays 10 * n.
            // Òscar's lines add up to 22,50 while his expected total is 20,00: the total follows
            // the header, not the lines.
            if (n % 2 == 0)
                Linea(u'F' + numero + QStringLiteral("0002"), QStringLiteral("B2"), 1, 2.5);
        }
        // A delivery note of Zurita's, later in the year.
        Empresa::Cabecera(QStringLiteral("ALBARAN1"), QStringLiteral("   2400001"),
                          QDate(2024, 11, 30), U("Zurita"), 5, 21);
        // The note has the same number as Zurita's invoice, so the leading A instead of F is what
        // tells their lines apart. Two at 2,50 make the 5 of its header.
        Linea(QStringLiteral("A   24000010001"), QStringLiteral("B2"), 2, 2.5);
    }
    static void Linea(const QString &rfalin, const QString &codigo, double cantidad, double precio)
    {
        Empresa::Escribir(QStringLiteral("CONTENI1"), {{QStringLiteral("RFALIN"), rfalin},
                                                       {QStringLiteral("CODIGO"), codigo},
                                                       {QStringLiteral("CANTIDAD"), cantidad},
                                                       {QStringLiteral("PRECIO"), precio},
                                                       {QStringLiteral("IVA"), 21.0},
                                                       {QStringLiteral("VALESTOCK"), true}});
    }
    // The listing of "A" to "ZZZ" in 2024 over work tables prepared as the dialog prepares them.
    std::unique_ptr<TLEstCli> Listado(bool detallar, bool unoPorHoja = false)
    {
        TPreparacionEstCli::Condiciones c;
        c.Todos = false;
        c.Desde = U("A");
        c.Hasta = U("ZZZ");
        c.FechaInicial = QDate(2024, 1, 1);
        c.FechaFinal = QDate(2024, 12, 31);
        c.Detallar = detallar;
        // Kept in the fixture because the listing works from this object's paths after Listado()
        // returns. A further call destroys the earlier preparation, so finish with one listing
        // before asking for the next.
        preparacion_.emplace(c, DirLocal);
        preparacion_->Completar();
        auto l = std::make_unique<TLEstCli>();
        l->Todos = false;
        l->Desde = c.Desde;
        l->Hasta = c.Hasta;
        l->FechaInicial = c.FechaInicial;
        l->FechaFinal = c.FechaFinal;
        l->Detallar = detallar;
        l->UnoPorHoja = unoPorHoja;
        l->RutaClientes = preparacion_->RutaClientes();
        l->RutaDetalle = preparacion_->RutaDetalle();
        l->now = QDateTime(QDate(2026, 2, 14), QTime(9, 0));
        return l;
    }

    // Members are built in this order and destroyed in reverse: raiz_ is there before Empresa
    // creates its tables in DirDatos, and preparacion_ goes before local_ removes the folder it
    // was given.
    RaizDePrueba raiz_;
    Empresa empresa_;
    QTemporaryDir local_;
    std::optional<lprueba::Principal> principal_;
    std::optional<TPreparacionEstCli> preparacion_;
};

TEST_F(LEstCli, ARangeOfAccentedNamesMissesNoneWithOrWithoutTheArticles)
{
    // The first cell is the row's ID, empty here. Zurita's 15,00 is the invoice's 10 plus the
    // delivery note's 5, without VAT, and the two documents give the first and last dates.
    const QList<QStringList> clientes = {
        {QString(), U("Àngels Roca"), U("30,00"), U("10/03/2024"), U("10/03/2024")},
        {QString(), U("Ñúñez"), U("40,00"), U("10/04/2024"), U("10/04/2024")},
        {QString(), U("Òscar Puig"), U("20,00"), U("10/02/2024"), U("10/02/2024")},
        {QString(), U("Zurita"), U("15,00"), U("10/01/2024"), U("30/11/2024")},
    };
    auto sin = Listado(false);
    QList<QStringList> filas = lpruebas::Publicado(*sin);
    ASSERT_FALSE(filas.isEmpty());
    EXPECT_EQ(filas.first(), (QStringList{QString(), U("Cliente"), U("Acumulado"), U("1.ª compra"),
                                          U("Últ. compra")}));
    filas.removeFirst();
    EXPECT_EQ(filas, clientes);
    EXPECT_FALSE(sin->TextoParametros().isEmpty());
    // Once the C++ escapes are resolved, the text has a backslash just outside both quoted names,
    // and those backslashes are part of what is compared.
    EXPECT_TRUE(sin->TextoParametros().contains(U("Desde \\\"A\"\\ hasta \\\"ZZZ\"\\.")));

    auto con = Listado(true);
    QStringList lineas;
    ASSERT_TRUE(con->Publicar(lineas));
    const QString html = lineas.join(u'\n');
    EXPECT_EQ(html.count(QStringLiteral("<TABLE WIDTH=90%>")), 4);
    EXPECT_EQ(html.count(QStringLiteral("<HR COLOR=BLACK SIZE=1>")), 4) << "a rule per customer";
    // Every customer's articles right under it: Zurita's B2 from its delivery note.
    const qsizetype zurita = html.indexOf(U("<TD>Zurita</TD>"));
    ASSERT_GT(zurita, 0);
    // Zurita sorts last, so the rest of the page holds no other customer's articles.
    const QString bajoZurita = html.mid(zurita);
    EXPECT_TRUE(bajoZurita.contains(U("<TD WIDTH=20%>A1</TD>")));
    EXPECT_TRUE(bajoZurita.contains(U("<TD WIDTH=8% ID=d>2</TD><TD WIDTH=12% ID=d>5,00</TD>")));
    // The long description is cut to 50 characters in the page.
    EXPECT_TRUE(
        html.contains(U("<TD WIDTH=60%>Bandeja de cartón reciclado para frutas y verduras</TD>")));
    // The published text escapes "<" but leaves ">" as it is.
    EXPECT_TRUE(html.contains(U("Aceite &lt;virgen> extra")));
}

TEST_F(LEstCli, NamesDifferingInLetterCaseKeepTheirOwnArticles)
{
    // "ZURITA" shares the name tag's first level with "Zurita": their detail rows come mixed
    // by code, and each must still get only its own.
    Empresa::Cabecera(QStringLiteral("INGRESO1"), QStringLiteral("   2400009"), QDate(2024, 8, 8),
                      U("ZURITA"), 7.5, 21);
    Linea(QStringLiteral("F   24000090001"), QStringLiteral("B2"), 3, 2.5);
    auto l = Listado(true);
    QStringList lineas;
    ASSERT_TRUE(l->Publicar(lineas));
    const QString html = lineas.join(u'\n');
    const qsizetype mayusculas = html.indexOf(U("<TD>ZURITA</TD>"));
    const qsizetype minusculas = html.indexOf(U("<TD>Zurita</TD>"));
    ASSERT_GT(mayusculas, 0);
    ASSERT_GT(minusculas, mayusculas);
    // Capital U sorts before small u, so ZURITA's block comes first and ends where Zurita's name
    // cell begins. It must hold one detail row, 3 x 2,50 = 7,50, and Zurita's block two, A1 and
    // B2.
    const QString suyos = html.mid(mayusculas, minusculas - mayusculas);
    EXPECT_EQ(suyos.count(U("<TR VALIGN=TOP>")), 1);
    EXPECT_TRUE(suyos.contains(U("<TD WIDTH=8% ID=d>3</TD><TD WIDTH=12% ID=d>7,50</TD>")));
    const QString deZurita = html.mid(minusculas);
    EXPECT_EQ(deZurita.count(U("<TR VALIGN=TOP>")), 2);
    EXPECT_TRUE(deZurita.contains(U("<TD WIDTH=8% ID=d>2</TD><TD WIDTH=12% ID=d>5,00</TD>")));
}

TEST_F(LEstCli, ThePublishedPageMatchesItsGoldenFile)
{
    // One customer a page is requested on purpose: without it the final check for page breaks
    // would prove nothing.
    auto l = Listado(true, true);
    QStringList lineas;
    ASSERT_TRUE(l->Publicar(lineas));
    const QString html = lineas.join(QStringLiteral("\n"));
    // The rows from the column header on; the title block holds the run's date and company.
    const qsizetype inicio = html.indexOf(QStringLiteral("<TR><TH WIDTH=55%>"));
    ASSERT_GE(inicio, 0);
    const QString filas = html.mid(inicio);
    // Opened without QIODevice::Text, so line ends are compared as stored: the golden file needs
    // plain "\n" and no newline after the last line beyond what the listing itself writes.
    QFile golden(QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/listings/golden/estcli.htm"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    const QString esperado = QString::fromUtf8(golden.readAll());
    // An EXPECT, so that a mismatch still reaches the block below that saves the page.
    EXPECT_EQ(filas, esperado);
    if (filas != esperado) {
        // What the listing wrote, beside the build's screenshots, for a person to compare.
        QFile escrito(Capturas() + QStringLiteral("/estcli.htm"));
        if (escrito.open(QIODevice::WriteOnly))
            escrito.write(filas.toUtf8());
    }
    EXPECT_FALSE(filas.contains(QStringLiteral("page-break"))) << "no page breaks in HTML";
}

TEST_F(LEstCli, OneCustomerAPagePrintedToCups)
{
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Listados"), true));
    impprueba::ImpresionEnCups enCups;
    NombreImpresora = QStringLiteral("Listados");
    // One customer a page takes effect with the articles listed: without them the four customers
    // are expected on a single page even when it is requested.
    const struct {
        bool detallar, unoPorHoja;
        int paginas;
    } casos[] = {{true, true, 4}, {true, false, 1}, {false, true, 1}};
    // The queue keeps the jobs of earlier cases, so the count expected grows by one per case and
    // the last job is the current one.
    int trabajos = 0;
    for (const auto &c : casos) {
        auto l = Listado(c.detallar, c.unoPorHoja);
        ASSERT_TRUE(l->Ejecutar(false));
        ++trabajos;
        const auto t = servidor.Trabajos(QStringLiteral("Listados"), trabajos);
        ASSERT_EQ(t.size(), trabajos);
        const QString texto = servidor.TextoDocumento(t.last().id);
        const QStringList paginas = texto.split(u'\f');
        // pdftotext ends the last page with a form feed: nothing blank after the last customer.
        QStringList llenas;
        for (const QString &p : paginas)
            if (!p.trimmed().isEmpty())
                llenas << p;
        EXPECT_EQ(llenas.size(), c.paginas) << c.detallar << c.unoPorHoja;
        // Four pages give "1\f2\f3\f4\f", which splits into five pieces, the last one empty. A
        // blank page in between would raise this count but not that of llenas.
        EXPECT_EQ(paginas.size() - 1, c.paginas) << "no blank page";
        for (const char *n : {"Àngels Roca", "Ñúñez", "Òscar Puig", "Zurita"})
            EXPECT_EQ(texto.count(U(n)), 1) << n;
        if (c.detallar && c.unoPorHoja) {
            EXPECT_TRUE(llenas[0].contains(U("Àngels Roca")));
            EXPECT_TRUE(llenas[3].contains(U("Zurita")));
            EXPECT_TRUE(llenas[3].contains(U("Aceite <virgen> extra")));
            // The second page is Ñúñez's, who bought B2; the description is cut to 50 characters
            // as in the published page.
            EXPECT_TRUE(llenas[1].contains(
                U("Bandeja de cartón reciclado para frutas y verduras de temporada, tamaño grande")
                    .left(50)));
        }
        // The four customers all bought A1, so its description must appear exactly when the
        // articles are listed.
        EXPECT_EQ(texto.contains(U("Aceite")), c.detallar);
    }
}

} // namespace
