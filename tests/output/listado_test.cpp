/*
 * Tests the listing base class from its text helpers up to whole runs, without a real printer. The
 * first tests feed tables of cases to the static functions that build HTML and split the
 * conditions; the next ones check the title block, the margins and the printer settings. The rest
 * run the sales listing of listado_prueba.h, either laid out in pages or published as lines of
 * HTML, which are then turned into bytes, saved and read back by tidy and a browser. Several tests
 * set the station's global settings before the call that reads them.
 */
#include "output/listado.h"
#include "output/paginahtml.h"
#include "output/selimpresora.h"

#include "core/errores.h"
#include "core/estado.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/output/listado_prueba.h"
#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

using lprueba::Principal;
using lprueba::TLVentas;

namespace {

// A fixed moment for the listing's clock: the title block prints it as "Fecha: 14/02/2026", so the
// expected texts do not depend on the day of the run.
const QDateTime kMomento(QDate(2026, 2, 14), QTime(10, 30));

QString Repetido(char c, int n) { return QString(n, QLatin1Char(c)); }

} // namespace

TEST(TListado, FormatoHTMLEscapesArgumentsAndMarksCellsRawTextAndNegativeAmounts)
{
    // The specifier decides how its argument is treated: %s escapes "<", %c does the same and
    // turns an empty text into &nbsp;, and %x copies the argument raw. In "%%%c%%" the first pair
    // gives "%", then %c takes the empty argument, and the last pair gives "%" again.
    struct Caso {
        QString formato;
        QStringList argumentos;
        QString esperado;
        const char *por;
    };
    const Caso casos[] = {
        {"<TD>%c</TD><TD>%s</TD><TD>%x</TD>",
         {"", "a<b", "<B>x</B>"},
         "<TD>&nbsp;</TD><TD>a&lt;b</TD><TD><B>x</B></TD>",
         "an empty cell, a less-than sign, raw HTML"},
        {"%s", {"-12,00"}, "<NOBR>-12,00</NOBR>", "a negative amount stays on one line"},
        {"%c", {"-5"}, "<NOBR>-5</NOBR>", "a cell of a negative amount too"},
        {"%x", {"-12"}, "-12", "raw HTML is never wrapped"},
        {"%s|%s", {"-", "-a"}, "-|-a", "a lone minus and a minus before a letter stay"},
        {"100%% %s", {"x"}, "100% x", "%% takes no argument"},
        {"%%%c%%", {""}, "%&nbsp;%", "%% around a cell"},
        {"%c", {"x"}, "x", "a cell with a text is the text"},
        {"%-6s|%4s", {"ab", "c"}, "ab    |   c", "width and alignment of the standard format"},
        {"&nbsp;%s", {"&"}, "&nbsp;&", "only < is escaped; entities of the format pass"},
        {"%s > %s", {"a>b", "c"}, "a>b > c", "> is left as it is"},
        {"%d", {"7"}, "7", "a number specifier takes the text"},
        {"%s%s", {"a"}, "a%s", "a specifier without argument is copied"},
        {"%x%c%s", {"<I>", "", "<"}, "<I>&nbsp;&lt;", "each argument keeps its own mark"},
        {"%s", {"€ ñ <"}, "€ ñ &lt;", "letters beyond ASCII are kept"},
    };
    // The functions tested here are static, so this test needs neither a listing nor the widgets
    // application.
    for (const Caso &c : casos)
        EXPECT_EQ(TListado::FormatoHTML(c.formato, c.argumentos), c.esperado) << c.por;
    EXPECT_EQ(TListado::FilaEspacioHTML(5), u"<TR><TD HEIGHT=8 COLSPAN=5></TD></TR>");
    EXPECT_EQ(TListado::FilaRayaHTML(3), u"<TR><TD COLSPAN=3><HR COLOR=BLACK SIZE=1></TD></TR>");
}

TEST(TListado, ConditionsSwitchTheHighlightAtSingleBackslashesInPrintAndInHTML)
{
    using T = TListado::Tramo;
    // The outer list has one entry per printed line, and each entry the pieces of that line with
    // their highlight flag. An empty text still gives one line, with no pieces in it.
    struct Caso {
        QString texto;
        QList<QList<T>> tramos;
        QString html;
        const char *por;
    };
    // Each backslash of the text is written twice in these literals. In the fourth case the first
    // backslash turns the highlight on, the line feed ends the line but not the highlight, and the
    // second backslash turns it off before "z"; the page needs only one SPAN around both lines.
    const Caso casos[] = {
        {"uno\\dos\\tres",
         {{{"uno", false}, {"dos", true}, {"tres", false}}},
         "uno<SPAN ID=tnegro>dos</SPAN>tres",
         "the middle word black"},
        {"a\\\\b", {{{"a\\b", false}}}, "a\\b", "a doubled backslash writes one, no switch"},
        {"a\nb", {{{"a", false}}, {{"b", false}}}, "a<BR>b", "a line feed is a new line"},
        {"\\x\ny\\z",
         {{{"x", true}}, {{"y", true}, {"z", false}}},
         "<SPAN ID=tnegro>x<BR>y</SPAN>z",
         "the highlight carries over to the next line"},
        {"\\abierto",
         {{{"abierto", true}}},
         "<SPAN ID=tnegro>abierto</SPAN>",
         "a highlight left open is closed"},
        {"Cliente: \\<Ñ>\\",
         {{{"Cliente: ", false}, {"<Ñ>", true}}},
         "Cliente: <SPAN ID=tnegro>&lt;Ñ></SPAN>",
         "< escaped in the page, not in print"},
        {"", {{}}, "", "no conditions"},
    };
    for (const Caso &c : casos) {
        // Both functions read the same text, so a change in the rule for backslashes has to be
        // made for print and for HTML together.
        EXPECT_EQ(TListado::Tramos(c.texto), c.tramos) << c.por;
        EXPECT_EQ(TListado::ParametrosHTML(c.texto), c.html) << c.por;
    }
}

TEST(TListado, ConditionsInHTMLAreCutAt255CharactersBeforeATagOrEntityNeverInside)
{
    struct Caso {
        QString texto;
        QString html;
        const char *por;
    };
    const QString span = QStringLiteral("<SPAN ID=tnegro>");
    // The limit counts the finished HTML, tags included. "&lt;" takes 4, so it fits after 251
    // characters (255) but not after 252 (256). An open highlight costs 16 for its start and 7 for
    // its end, which leaves 255 - 23 = 232 letters. The cut is final: after the line break that
    // does not fit at 253, the "b" is dropped too, though there was room for it.
    const Caso casos[] = {
        {Repetido('a', 300), Repetido('a', 255), "plain text cut at the limit"},
        {Repetido('x', 251) + "<", Repetido('x', 251) + "&lt;", "an entity that fits whole"},
        {Repetido('x', 252) + "<", Repetido('x', 252), "an entity that does not fit is left out"},
        {"\\" + Repetido('y', 260), span + Repetido('y', 232) + "</SPAN>",
         "an open highlight keeps room for its closing tag"},
        {Repetido('y', 240) + "\\z\\", Repetido('y', 240),
         "a highlight that cannot close within the limit is not opened"},
        {Repetido('a', 253) + "\nb", Repetido('a', 253), "a line break that does not fit"},
    };
    for (const Caso &c : casos) {
        const QString html = TListado::ParametrosHTML(c.texto);
        EXPECT_EQ(html, c.html) << c.por;
        // Checked apart from the expected text, so that a case added with too long a result fails
        // as well.
        EXPECT_LE(html.size(), 255) << c.por;
    }
}

TEST(TListado, TheTitleBlockGrowsByOneLineOfConditionsPerLineFeed)
{
    AplicacionDeWidgets();
    TListado l;
    const double arriba = l.Parametros->geometry.top();
    struct Caso {
        QString texto;
        int lineas;
    };
    // One listing takes the texts in turn, so the heights must follow the present text alone:
    // going from three lines to two has to shrink the band. Three lines give 3 * 5.03 = 15.09 mm
    // for the conditions, and the band adds the space above them and 0.79 below.
    for (const Caso &c : {Caso{"", 1}, Caso{"uno", 1}, Caso{"a\nb\nc", 3}, Caso{"\n", 2}}) {
        l.AsignarParametros(c.texto);
        EXPECT_NEAR(l.TitleBand1->height, c.lineas * 5.03 + arriba + 0.79, 1e-9) << c.lineas;
        EXPECT_NEAR(l.Parametros->geometry.height(), c.lineas * 5.03, 1e-9);
    }
    // Assigning conditions leaves the title and the paper at their defaults, A4 upright in
    // millimetres.
    EXPECT_EQ(l.title, u"Título");
    EXPECT_EQ(l.setup.paper, QSizeF(210, 297));
}

TEST(TListado, ExtraBottomMarginMovesPortraitBottomAndSmallLandscapeSideMargins)
{
    AplicacionDeWidgets();
    struct Caso {
        int margen;
        bool apaisado;
        QMarginsF esperado; // left, top, right, bottom
        const char *por;
    };
    // In landscape the extra margin moves the print sideways: 5 gives a left margin of 15 - 5 = 10
    // and a right one of 5 + 10 = 15. At 15 the left margin reaches 0; at 20 it would be negative,
    // and the margins stay as they were.
    const Caso casos[] = {
        {0, false, {10, 10, 10, 10}, "no extra margin"},
        {-3, false, {10, 10, 10, 10}, "a negative margin is none"},
        {5, false, {10, 10, 10, 15}, "portrait: bottom margin + 10"},
        {20, false, {10, 10, 10, 30}, "portrait has no limit"},
        {5, true, {10, 10, 15, 10}, "landscape: left 15 - margin, right margin + 10"},
        {15, true, {0, 10, 25, 10}, "landscape up to 15"},
        {20, true, {10, 10, 10, 10}, "landscape above 15: no change"},
    };
    for (const Caso &c : casos) {
        MargenExtraInferior = c.margen;
        // A new listing for each case, because the call below changes the margins of the object
        // itself.
        TListado l;
        // The orientation follows from the paper being wider than high, so it must be set before
        // the margins are worked out.
        if (c.apaisado)
            l.setup.paper = QSizeF(297, 210);
        l.ListadoBeforePrint();
        EXPECT_EQ(l.setup.margins, c.esperado) << c.por;
    }
    // Publishing leaves the margins alone.
    MargenExtraInferior = 5;
    // With the extra margin of 5 a print would have a bottom margin of 15, so the 10 expected
    // below tells the two paths apart.
    TLVentas v(lprueba::FilasDePrueba());
    QStringList lineas;
    v.Publicar(lineas);
    EXPECT_EQ(v.setup.margins, QMarginsF(10, 10, 10, 10));
}

TEST(TListado, TheStationsPrinterChoiceBecomesThePrintSettingsOfTheChosenItem)
{
    struct Caso {
        int color, calidad, bandeja;
        bool enColor;
        report::Quality q;
        int origen;
        const char *por;
    };
    // The settings hold positions in a list. Qualities 0 to 3 run from High to Draft, and the 9 is
    // held at 3. The paper source is the tray less one, so 12 gives 11, and tray 0 is held at 0
    // instead of becoming -1.
    const Caso casos[] = {
        {1, 2, 1, true, report::Quality::Low, 0, "the defaults: \"&Baja\", upper tray"},
        {0, 0, 12, false, report::Quality::High, 11, "\"&Alta\", cassette, monochrome"},
        {1, 1, 4, true, report::Quality::Medium, 3, "\"M&edia\", manual feed"},
        {1, 3, 7, true, report::Quality::Draft, 6, "\"Bo&rrador\", automatic"},
        {1, 9, 0, true, report::Quality::Draft, 0, "values out of range are held at the ends"},
    };
    for (const Caso &c : casos) {
        NombreImpresora = QStringLiteral("Almacén");
        ImpresoraColor = quint8(c.color);
        ImpresoraCalidad = quint8(c.calidad);
        ImpresoraBandeja = quint8(c.bandeja);
        report::PrintSettings s;
        // Set beforehand to show that applying the station's choice leaves the page range alone.
        s.firstPage = 2;
        s.lastPage = 3;
        AplicarImpresoraListados(s);
        EXPECT_EQ(s.printer, u"Almacén") << c.por;
        EXPECT_EQ(s.color, c.enColor) << c.por;
        EXPECT_EQ(s.quality, c.q) << c.por;
        EXPECT_EQ(s.paperSource, c.origen) << c.por;
        EXPECT_EQ(s.firstPage, 2) << "the pages are the caller's";
        EXPECT_EQ(s.lastPage, 3);
    }
}

TEST(TListado, TheTitleBlockPrintsCompanyActivityPageDateCurrencyAndConditionsOnEveryPage)
{
    AplicacionDeWidgets();
    Principal principal;
    TLVentas l(lprueba::FilasNumeradas(130));
    l.now = kMomento;
    // Preparar comes first because it puts the reading position before the first row; prepare then
    // lays out the pages by asking for the rows one by one. Nothing is sent to a printer.
    ASSERT_TRUE(l.Preparar());
    l.prepare();
    ASSERT_EQ(l.pages().size(), 3u);
    EXPECT_EQ(l.printer.jobTitle, l.title);
    QStringList vistos;
    for (size_t p = 0; p < l.pages().size(); ++p) {
        QStringList textos;
        // A page holds items of several kinds, and only texts matter here. The lines of a wrapped
        // text are joined by a blank so that it compares as one string.
        for (const auto &item : l.pages()[p].items)
            if (const auto *t = std::get_if<report::TextItem>(&item))
                textos += t->lines.join(u' ');
        // The comparison is with whole texts, not parts of them, so "01/01/2026" is found only if
        // the highlighted words of the conditions are printed as an item of their own.
        for (const QString &esperado :
             {QStringLiteral("Comercial Ñandú & Hijos"), QStringLiteral("(Taller de reparación)"),
              QStringLiteral("Página %1").arg(p + 1), QStringLiteral("Fecha: 14/02/2026"),
              QStringLiteral("(Euros)"), QStringLiteral("Ventas: <enero> / 2026"),
              QStringLiteral("Importe"), QStringLiteral("01/01/2026")})
            EXPECT_TRUE(textos.contains(esperado)) << esperado.toStdString() << " page " << p + 1;
        // The blank after the word leaves out the column header "Cliente" and the "Clientes: " of
        // the conditions.
        for (const QString &t : textos)
            if (t.startsWith(u"Cliente "))
                vistos += t;
    }
    EXPECT_EQ(vistos.size(), 130) << "every row once, none lost at a page break";
    // removeDuplicates returns how many it took out. With the count of 130 above, 0 means that no
    // row is printed twice in place of a lost one.
    EXPECT_EQ(vistos.removeDuplicates(), 0);
}

TEST(TListado, NothingQualifyingShowsTheMessageOnceAndProducesNoPageOrJob)
{
    AplicacionDeWidgets();
    pruebas::CapturaMensajes mensajes;
    TLVentas l({});
    // The old line shows that Publicar empties the caller's list even when there is nothing to
    // publish.
    QStringList lineas{QStringLiteral("previa")};
    EXPECT_FALSE(l.Publicar(lineas));
    EXPECT_TRUE(lineas.isEmpty());
    EXPECT_FALSE(l.Publicando());
    EXPECT_FALSE(l.Ejecutar(false));
    // Two messages for two runs, one from Publicar and one from Ejecutar.
    EXPECT_EQ(mensajes.textos,
              QStringList(2, QStringLiteral(
                                 "No hay registros que cumplan las condiciones especificadas.")));
    EXPECT_TRUE(l.pages().empty());
    EXPECT_EQ(l.finales, 2) << "the after-run handler still runs";
}

TEST(TListado, APublishingFailureClearsThePublishingFlagAndPassesOn)
{
    AplicacionDeWidgets();
    TLVentas l(lprueba::FilasDePrueba());
    // Replaces the handler set by the constructor. The position starts at -1, so the calls compare
    // -1, 0 and 1: two rows are given and the third call throws, in the middle of publishing.
    l.needData = [&] {
        if (l.actual++ == 1)
            throw EQuantoria(QStringLiteral("No se puede leer el registro."));
        return true;
    };
    QStringList lineas;
    EXPECT_THROW(l.Publicar(lineas), EQuantoria);
    // A flag left on would make the listing look as if it were still publishing on its next use.
    EXPECT_FALSE(l.Publicando());
}

TEST(TListado, ContarLineasCountsWhatPrintsAndLineaGivesEachLine)
{
    AplicacionDeWidgets();
    TListado l;
    const QFont f(QStringLiteral("Arial"), 10);
    const QString texto = QStringLiteral("Artículo de prueba con una descripción bastante larga "
                                         "para que ocupe varias líneas");
    // Linea takes no text of its own: it gives the lines of the text counted last, so ContarLineas
    // has to be called first.
    const int n = l.ContarLineas(texto, f, 40);
    EXPECT_EQ(n, report::wrapText(f, texto, 40).size());
    EXPECT_GT(n, 1);
    QStringList unidas;
    for (int i = 1; i <= n; ++i)
        unidas += l.Linea(i);
    // Wrapping drops the blank at each break, so joining with one blank must give back the whole
    // text.
    EXPECT_EQ(unidas.join(u' '), texto);
    // Lines are numbered from 1 to n; the numbers just outside give an empty text, not an error.
    EXPECT_TRUE(l.Linea(0).isEmpty());
    EXPECT_TRUE(l.Linea(n + 1).isEmpty());
}

// The published page of the tests' listing, byte for byte against tests/output/golden.
// QUANTORIA_REGENERAR=1 writes the bytes anew (to be read before keeping).
TEST(TListado, ThePublishedPageEqualsItsGoldenFileAndPassesTidy)
{
    AplicacionDeWidgets();
    Principal principal;
    TLVentas l(lprueba::FilasDePrueba());
    l.now = kMomento;
    QStringList lineas;
    ASSERT_TRUE(l.Publicar(lineas));
    EXPECT_EQ(l.finales, 1);
    const QByteArray bytes = BytesPaginaHTML(lineas);
    const QString golden =
        QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/output/golden/listado_ventas.htm");
    if (qEnvironmentVariableIsSet("QUANTORIA_REGENERAR")) {
        // This file object closes at the end of the block, which writes its bytes out before the
        // file is opened again for reading. In such a run the comparison is with the bytes just
        // written.
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile f(golden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, f.readAll());

    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("ventas.htm"));
    GuardarPaginaHTML(fichero, lineas);
    QProcess tidy;
    // The code page is given to tidy because the saved bytes are Windows-1252; read as UTF-8, the
    // accents would be reported as invalid. With -e it only reports and writes no page.
    tidy.start(QStringLiteral("tidy"),
               {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-win1252"), fichero});
    // The comparison with the golden file has already been made by now, so a station without tidy
    // still checks the bytes.
    if (!tidy.waitForStarted(10000))
        GTEST_SKIP() << "tidy is not installed";
    ASSERT_TRUE(tidy.waitForFinished(30000));
    // tidy's exit status: 0 clean, 1 warnings (the page's old-style attributes), 2 errors.
    const QString informe = QString::fromUtf8(tidy.readAllStandardError());
    EXPECT_LT(tidy.exitCode(), 2) << informe.toStdString();
    EXPECT_FALSE(informe.contains(u"invalid")) << "every byte a character of the page's code page";
}

TEST(TListado, TheSavedPageIsWindows1252WithCrLfAndReferencesForOtherCharacters)
{
    // "€" and "ñ" have their own bytes, 0x80 and 0xF1. "α" becomes a reference, and so does the
    // emoji: its two UTF-16 units give the single number 128512. 0x81 stands for no character in
    // the code page, so it is written as a reference too. The "<" passes unchanged, because the
    // lines are already HTML.
    const QByteArray bytes =
        BytesPaginaHTML({QStringLiteral("€ñ<"), QStringLiteral("α😀"), QString(QChar(0x81))});
    EXPECT_EQ(bytes, QByteArray("\x80\xf1<\r\n&#945;&#128512;\r\n&#129;\r\n"));

    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("página.htm"));
    QFile previo(fichero);
    ASSERT_TRUE(previo.open(QIODevice::WriteOnly));
    previo.write("antes");
    // Closed so that the same object can open the path again further down and read the new
    // content.
    previo.close();
    // A folder that does not exist: nothing written, the message names the file.
    const QString imposible = carpeta.filePath(QStringLiteral("no/existe.htm"));
    try {
        GuardarPaginaHTML(imposible, {QStringLiteral("x")});
        // Reached only if saving into the missing folder did not throw.
        ADD_FAILURE() << "no failure";
    } catch (const EQuantoria &e) {
        EXPECT_TRUE(e.mensaje().contains(imposible)) << e.mensaje().toStdString();
    }
    GuardarPaginaHTML(fichero, {QStringLiteral("nueva")});
    ASSERT_TRUE(previo.open(QIODevice::ReadOnly));
    EXPECT_EQ(previo.readAll(), QByteArray("nueva\r\n"));
    // The file that was there has been replaced, and the failed attempt left nothing in the folder
    // either.
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
}

// A headless browser reads the page as a user's would: the euro sign, the eñe and the "<" of a
// customer's name come back as they were; its screenshot is kept in capturas/.
TEST(TListado, AHeadlessBrowserReadsTheSavedPageBack)
{
    AplicacionDeWidgets();
    const QString chromium = QStringLiteral("/usr/bin/chromium");
    if (!QFile::exists(chromium))
        GTEST_SKIP() << "chromium is not installed";
    Principal principal;
    TLVentas l(lprueba::FilasDePrueba());
    l.now = kMomento;
    QStringList lineas;
    ASSERT_TRUE(l.Publicar(lineas));
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("ventas.htm"));
    GuardarPaginaHTML(fichero, lineas);
    // In the build folder, not the temporary one, so that the image outlives the test.
    const QString capturas = QStringLiteral(QUANTORIA_BINARY_DIR "/capturas");
    QDir().mkpath(capturas);
    // Runs the browser once on the saved page and returns what it writes to its standard output.
    // Its profile lies in the temporary folder, so no user's settings take part. An empty text
    // means that it did not finish in time.
    auto navegador = [&](const QStringList &orden) {
        QProcess p;
        p.start(chromium,
                QStringList{QStringLiteral("--no-sandbox"), QStringLiteral("--headless"),
                            QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                            QStringLiteral("--disable-background-networking"),
                            QStringLiteral("--disable-component-update"),
                            QStringLiteral("--disable-sync"),
                            QStringLiteral("--user-data-dir=") + carpeta.filePath("perfil")} +
                    orden + QStringList{QUrl::fromLocalFile(fichero).toString()});
        if (!p.waitForFinished(20000)) {
            // The second wait lets the killed process end before its QProcess is destroyed.
            p.kill();
            p.waitForFinished(5000);
            return QString();
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString dom = navegador({QStringLiteral("--dump-dom")});
    ASSERT_FALSE(dom.isEmpty()) << "the browser did not answer in time";
    EXPECT_TRUE(dom.contains(u"Peñalver € Cía")) << dom.toStdString();
    // The browser writes out its own reading of the page, not the source: ">" comes back as "&gt;"
    // though FormatoHTML leaves it alone, "&" as "&amp;", and the tags in small letters.
    EXPECT_TRUE(dom.contains(u"Muñoz &lt;Hermanos&gt; S.L.")) << "the < read as text";
    EXPECT_TRUE(dom.contains(u"Comercial Ñandú &amp; Hijos"));
    EXPECT_TRUE(dom.contains(u"<nobr>-12,50</nobr>"));
    navegador({QStringLiteral("--screenshot=") + capturas + QStringLiteral("/listado_html.png"),
               QStringLiteral("--window-size=1024,768")});
    EXPECT_TRUE(QFile::exists(capturas + QStringLiteral("/listado_html.png")));
}

TEST(TListado, ABeforePrintHandlerThatRefusesPrintsAndPublishesNothing)
{
    AplicacionDeWidgets();
    // Does the normal work before printing and then answers false, so that the refusal is the only
    // difference from the usual listing.
    struct TLRehusa : TLVentas {
        using TLVentas::TLVentas;
        bool ListadoBeforePrint() override
        {
            TLVentas::ListadoBeforePrint();
            return false;
        }
    } l(lprueba::FilasDePrueba());
    int trabajos = 0;
    // Takes the place of the real output and counts the jobs. It refers to a local variable, so
    // the previous output has to be put back before the test ends.
    const report::PrintOutput anterior =
        report::setPrintOutput([&](const std::vector<report::Page> &, const report::PrintSettings &,
                                   QString *) { return ++trabajos; });
    EXPECT_FALSE(l.Ejecutar(false));
    report::setPrintOutput(anterior);
    EXPECT_EQ(trabajos, 0);
    EXPECT_TRUE(l.pages().empty());
    QStringList lineas;
    EXPECT_FALSE(l.Publicar(lineas));
    EXPECT_TRUE(lineas.isEmpty());
}

TEST(TListado, TheRowsGetATableStartUnlessTheColumnHeaderOpensOneInAnyLetterCase)
{
    AplicacionDeWidgets();
    // The sales listing with a column header that each case can set.
    struct TLCabecera : TLVentas {
        QString cabecera;
        using TLVentas::TLVentas;
        QString CabeceraHTML() override { return cabecera; }
    };
    const QString inicio =
        QStringLiteral("<TABLE WIDTH=100% BORDER=0 CELLSPACING=0 CELLPADDING=2>");
    struct Caso {
        QString cabecera;
        int inicios; // table starts after the title block
    };
    // A table start counts only at the very beginning of the header: mixed letter case is
    // recognised, but in " <TABLE>" the leading blank hides it and the listing adds its own start.
    for (const Caso &c : {Caso{"", 1}, Caso{"<TR><TH>Fecha</TH></TR>", 1},
                          Caso{"<TaBlE BORDER=1>", 0}, Caso{" <TABLE>", 1}}) {
        TLCabecera l(lprueba::FilasDePrueba());
        l.cabecera = c.cabecera;
        QStringList lineas;
        ASSERT_TRUE(l.Publicar(lineas));
        // This rule closes the title block. The count starts from it so that a table opened inside
        // the block is not taken for the start of the rows.
        const qsizetype regla = lineas.indexOf(u"<HR COLOR=BLACK WIDTH=100% SIZE=4><BR>"_qs);
        // Without the rule the index would be -1, and the search below would cover the title block
        // as well.
        ASSERT_GT(regla, 0);
        EXPECT_EQ(lineas.mid(regla).count(inicio), c.inicios) << c.cabecera.toStdString();
        if (!c.cabecera.isEmpty()) {
            EXPECT_TRUE(lineas.mid(regla).contains(c.cabecera));
        }
    }
}
