// The VAT register books and the accountant's book printed to a CUPS queue of the virtual PDF
// printer: every document of the quarter once, the last page's "Acumulado..." the independent
// sums, and a book printed from its preview the same pages as the preview showed.
#include "treasury/libros.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/epigrafes.h"
#include "core/series.h"
#include "output/qrstandardpreview.h"
#include "platform/report/preview.h"
#include "treasury/librocontable.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/output/cups_prueba.h"
#include "tests/output/listado_prueba.h"
#include "tests/treasury/documentos_prueba.h"
#include "tests/treasury/libros_prueba.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(TListLibrosCups, EveryInvoiceOfTheQuarterPrintsOnceAndTheLastFooterIsTheIndependentSum)
{
    // The book is printed straight to a private CUPS queue and the text of the finished job is
    // read back. The sums are then built from the independent book's figures, not from anything
    // the printed book reports about itself.
    AplicacionDeWidgets();
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Listados"), true));
    impprueba::ImpresionEnCups enCups;
    // The global printer name has to equal the queue just added, because the jobs are later looked
    // up under that same name.
    NombreImpresora = QStringLiteral("Listados");
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    pruebas::AnoConcurrido(2012, 2012u);
    pruebas::NumerarLibros();
    lprueba::Principal principal;
    TOpcionesLibro o;
    o.Inicial = QDate(2012, 4, 1);
    o.Final = QDate(2012, 6, 30);
    o.Acumular = QDate(2012, 1, 1);
    // The series is three characters wide, padded with blanks, exactly as NumerarLibros writes it
    // in front of the number. The documents numbered in series "B  " must therefore stay out of
    // this book.
    o.Serie = QStringLiteral("A  ");
    TListLibros libro(o);
    // With false the book goes to the printer without a preview; the last test of this group
    // passes true to go through one.
    ASSERT_TRUE(libro.Ejecutar(false));
    const QJsonObject x =
        pruebas::LibroIndependiente(0, o.Serie, o.Inicial, o.Final, o.Acumular, true);
    const auto trabajos = servidor.Trabajos(QStringLiteral("Listados"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    const QString texto = servidor.TextoDocumento(trabajos[0].id);
    // Sums are kept as whole cents and divided by 100 only when formatted, so adding many
    // documents brings no rounding error. They start from the carry-over, since the printed
    // "Acumulado..." includes it: 10000 carried plus documents of 2500 and 500 must print as
    // 130,00.
    qint64 bases =
        x.value(QStringLiteral("previas")).toObject().value(QStringLiteral("bases")).toInteger();
    qint64 cuotas = x.value(QStringLiteral("previas"))
                        .toObject()
                        .value(QStringLiteral("impuestos"))
                        .toInteger();
    for (const QJsonValue &v : x.value(QStringLiteral("documentos")).toArray()) {
        const QJsonObject d = v.toObject();
        bases += d.value(QStringLiteral("bases")).toInteger();
        cuotas += d.value(QStringLiteral("impuestos")).toInteger();
        // The number as a word of its own (the tax ids hold the same digits).
        const QRegularExpression numero(QStringLiteral("(^|\\s)") +
                                        QuitarSerie(d.value(QStringLiteral("numero")).toString()) +
                                        QStringLiteral("(\\s|$)"));
        // Exactly one match is asked for, so a document left out and a document printed twice both
        // fail.
        EXPECT_EQ(texto.count(numero), 1);
    }
    EXPECT_TRUE(texto.contains(QStringLiteral("Libro registro de facturas emitidas")));
    // Form feeds separate the pages in the extracted text. Empty parts are dropped so that a form
    // feed at the very end does not make last() an empty page.
    const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
    for (const qint64 u : {bases, cuotas, bases + cuotas})
        EXPECT_TRUE(paginas.last().contains(FormatoNumero(moEuros, u / 100.0))) << u;
}

namespace {

qint64 Previa(const QJsonObject &x, const char *clave)
{
    // A missing object or key reads as 0 in QJson, so a misspelt key shows up as a wrong sum and
    // not as an error here.
    return x.value(QStringLiteral("previas")).toObject().value(QLatin1String(clave)).toInteger();
}

// The number as a word of its own (the tax ids and amounts hold the same digits).
int Veces(const QString &texto, const QString &numero)
{
    // The optional asterisk lets a number that the book has marked as not deductible still count:
    // both "0000012" and "0000012*" match when 0000012 is looked for. The number is escaped so
    // that a character with a meaning in patterns is taken literally.
    const QRegularExpression palabra(QStringLiteral("(^|\\s)") +
                                     QRegularExpression::escape(numero) +
                                     QStringLiteral("\\*?(\\s|$)"));
    return int(texto.count(palabra));
}

} // namespace

// The tickets book (every ticket of the quarter, also those invoiced later) and the received
// book with its distribution pages, printed: each document once, the last main page's
// "Acumulado..." the independent sums and the last distribution page each heading's.
TEST(TListLibrosCups, TicketsAndReceivedBooksPrintEveryDocumentOnceWithTheIndependentSums)
{
    AplicacionDeWidgets();
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Listados"), true));
    impprueba::ImpresionEnCups enCups;
    NombreImpresora = QStringLiteral("Listados");
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    pruebas::AnoConcurrido(2012, 2012u);
    pruebas::NumerarLibros();
    lprueba::Principal principal;
    // The heading titles are global state, so they are cleared and refilled with ten known ones
    // before the received book, which has a column for each heading, is laid out.
    ListaEpigrafes.clear();
    for (int i = 0; i < 10; ++i)
        ListaEpigrafes << QStringLiteral("Epígrafe %1").arg(i);
    // Both books go to the same queue, so its job count grows with each turn: one job after the
    // tickets, two after the received invoices. The last job is the one belonging to the current
    // book.
    int esperados = 0;
    for (const TLibroIVA l : {TLibroIVA::Sustitutivos, TLibroIVA::Recibidas}) {
        SCOPED_TRACE(int(l));
        TOpcionesLibro o;
        o.Libro = l;
        o.Inicial = QDate(2012, 4, 1);
        o.Final = QDate(2012, 6, 30);
        o.Acumular = QDate(2012, 1, 1);
        o.Serie = QStringLiteral("A  ");
        o.MarcarNoDeducibles = true;
        // Both objects are built but just the one chosen through the reference is run. The
        // received book needs the derived class, which adds the distribution pages.
        TListLibroGastos gastos(o);
        TListLibros tiques(o);
        TListLibros &libro = l == TLibroIVA::Recibidas ? gastos : tiques;
        ASSERT_TRUE(libro.Ejecutar(false));
        const QJsonObject x =
            pruebas::LibroIndependiente(int(l), o.Serie, o.Inicial, o.Final, o.Acumular, true);
        const auto trabajos = servidor.Trabajos(QStringLiteral("Listados"), ++esperados);
        ASSERT_EQ(trabajos.size(), esperados);
        const QString texto = servidor.TextoDocumento(trabajos.last().id);
        qint64 bases = Previa(x, "bases"), cuotas = Previa(x, "impuestos");
        std::array<qint64, 10> epigrafes{};
        // The headings have a carry-over of their own, to which the quarter's documents are added
        // below.
        for (int i = 0; i < 10; ++i)
            epigrafes[size_t(i)] = x.value(QStringLiteral("previas"))
                                       .toObject()
                                       .value(QStringLiteral("epigrafes"))
                                       .toArray()[i]
                                       .toInteger();
        int facturados = 0;
        for (const QJsonValue &v : x.value(QStringLiteral("documentos")).toArray()) {
            const QJsonObject d = v.toObject();
            bases += d.value(QStringLiteral("bases")).toInteger();
            cuotas += d.value(QStringLiteral("impuestos")).toInteger();
            facturados += d.value(QStringLiteral("facturado")).toBool();
            // The heading is used directly as an index into ten sums, so the expenses of the test
            // year must stay within 0 to 9.
            if (l == TLibroIVA::Recibidas)
                epigrafes[size_t(d.value(QStringLiteral("epigrafe")).toInt())] +=
                    d.value(QStringLiteral("importe_epigrafe")).toInteger();
            EXPECT_EQ(Veces(texto, QuitarSerie(d.value(QStringLiteral("numero")).toString())), 1);
        }
        // Without at least one invoiced ticket in the quarter, the check that such tickets are
        // printed would pass without having tested anything.
        if (l == TLibroIVA::Sustitutivos) {
            EXPECT_GT(facturados, 0) << "invoiced tickets are in the book too";
        }
        const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
        // The printed page count must match the layout before pages are picked by position below.
        ASSERT_EQ(paginas.size(), qsizetype(libro.pages().size()));
        // In the received book main and distribution pages alternate, ending with a distribution
        // page. With 6 pages the last main page is at index 4 and its distribution page at 5; the
        // tickets book has main pages only, so its last is at 5.
        const QString ultimaPrincipal =
            paginas[paginas.size() - (l == TLibroIVA::Recibidas ? 2 : 1)];
        for (const qint64 u : {bases, cuotas, bases + cuotas})
            EXPECT_TRUE(ultimaPrincipal.contains(FormatoNumero(moEuros, u / 100.0))) << u;
        if (l == TLibroIVA::Recibidas) {
            ASSERT_EQ(paginas.size() % 2, 0);
            for (const qint64 u : epigrafes)
                EXPECT_TRUE(paginas.last().contains(FormatoNumero(moEuros, u / 100.0))) << u;
            EXPECT_TRUE(texto.contains(QStringLiteral("Libro registro de facturas recibidas")));
        } else {
            EXPECT_TRUE(
                texto.contains(QStringLiteral("Libro registro de documentos sustitutivos")));
        }
    }
}

// The accountant's book of issued invoices printed: every invoice of the quarter once and the
// last foot the independent sums of bases and totals.
TEST(TLContCups, EveryInvoiceOfTheQuarterPrintsOnceAndTheLastFootIsTheIndependentSum)
{
    AplicacionDeWidgets();
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Listados"), true));
    impprueba::ImpresionEnCups enCups;
    NombreImpresora = QStringLiteral("Listados");
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    pruebas::AnoConcurrido(2013, 2013u);
    pruebas::NumerarLibros();
    lprueba::Principal principal;
    const QDate desde(2013, 4, 1), hasta(2013, 6, 30);
    // The accountant's book takes its choices as constructor arguments, in place of the options
    // structure that the register books use.
    TLCont libro(TLibroIVA::Emitidas, desde, hasta, moEuros, true, QStringLiteral("A  "));
    ASSERT_TRUE(libro.Ejecutar(false));
    // The invalid date is passed to the script as "-", meaning no carry-over, which is why the
    // sums below start at zero.
    const QJsonObject x =
        pruebas::LibroIndependiente(0, QStringLiteral("A  "), desde, hasta, QDate(), true);
    const auto trabajos = servidor.Trabajos(QStringLiteral("Listados"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    const QString texto = servidor.TextoDocumento(trabajos[0].id);
    EXPECT_TRUE(texto.contains(QStringLiteral("Libro para el contable")));
    qint64 bases = 0, totales = 0;
    for (const QJsonValue &v : x.value(QStringLiteral("documentos")).toArray()) {
        const QJsonObject d = v.toObject();
        bases += d.value(QStringLiteral("bases")).toInteger();
        // The total expected in the foot is net of the amount withheld: 12100 less 1500 withheld
        // counts as 10600.
        totales += d.value(QStringLiteral("total")).toInteger() -
                   d.value(QStringLiteral("retenido")).toInteger();
        // This book prints the number with its series, so the expected text comes from
        // NumeroConSerie and not from QuitarSerie as in the register books.
        EXPECT_EQ(Veces(texto, NumeroConSerie(d.value(QStringLiteral("numero")).toString())), 1);
    }
    const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(paginas.size(), qsizetype(libro.pages().size()));
    // At least two pages are needed for the last foot to prove that sums are carried from one page
    // to the next.
    ASSERT_GE(paginas.size(), 2);
    for (const qint64 u : {bases, totales})
        EXPECT_TRUE(paginas.last().contains(FormatoNumero(moEuros, u / 100.0))) << u;
}

// The received book with its distribution pages previewed and printed from the preview: the
// print lays out the very pages the preview showed, and no scratch file is left behind.
TEST(TListLibrosCups, PrintedFromThePreviewTheBookKeepsItsPagesAndLeavesNoScratchFile)
{
    AplicacionDeWidgets();
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Listados"), true));
    impprueba::ImpresionEnCups enCups;
    NombreImpresora = QStringLiteral("Listados");
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    pruebas::AnoConcurrido(2012, 2012u);
    pruebas::NumerarLibros();
    lprueba::Principal principal;
    // Scratch files go to a fresh directory of this test, so the listing taken before the run can
    // be compared with the one taken at the end.
    QTemporaryDir local;
    DirLocal = local.path() + u'/';
    const QStringList locales = QDir(DirLocal).entryList(QDir::Files);
    TOpcionesLibro o;
    o.Libro = TLibroIVA::Recibidas;
    o.Inicial = QDate(2012, 4, 1);
    o.Final = QDate(2012, 6, 30);
    o.Acumular = QDate(2012, 1, 1);
    o.Serie = QStringLiteral("A  ");
    o.PrimeraPagina = 7;
    o.Resaltar = true;
    TListLibroGastos libro(o);
    // This reads the book's pages as they are at the moment of the call, so calling it during the
    // preview and again after printing compares two layouts of the same object. Only text items
    // are compared.
    auto textos = [&] {
        QList<QStringList> r;
        for (const report::Page &p : libro.pages()) {
            QStringList t;
            for (const report::Item &item : p.items)
                if (const auto *ti = std::get_if<report::TextItem>(&item))
                    t << ti->lines.join(u' ');
            r << t;
        }
        return r;
    };
    // The preview has to be installed before Ejecutar(true), which opens it.
    InstalarVistaPrevia();
    QList<QStringList> vistas;
    QTimer reloj;
    reloj.setInterval(10);
    // Ejecutar(true) does not return while the modal preview is open, so the timer, served by the
    // preview's own event loop, plays the user. It polls because the preview appears and enables
    // its print button at no fixed moment.
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto *v = qobject_cast<TQRStandardPreview *>(QApplication::activeModalWidget());
        if (!v || !v->Print->isEnabled())
            return; // not yet up, or still laying the book out
        // The timer is stopped first so that events handled during printing cannot start this step
        // again.
        reloj.stop();
        // The texts are copied before the print is launched, because printing lays the book out
        // again and replaces the pages.
        vistas = textos();
        v->TodasLasPaginasClick();
        // Closing the preview is what lets the blocked Ejecutar(true) return to the test.
        v->reject();
    });
    reloj.start();
    ASSERT_TRUE(libro.Ejecutar(true));
    // The preview hook is global, so it is emptied to keep it from reaching later tests.
    report::setPreviewWindow({});
    // Four pages are two spreads, the least that shows the page number advancing from 7 to 8.
    ASSERT_GE(vistas.size(), 4);
    EXPECT_EQ(textos(), vistas) << "the print laid out the pages the preview showed";
    const auto trabajos = servidor.Trabajos(QStringLiteral("Listados"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    const QStringList paginas =
        servidor.TextoDocumento(trabajos[0].id).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(paginas.size(), vistas.size());
    // Both pages of a spread under one number, from 7.
    for (int p = 0; p < paginas.size(); ++p)
        EXPECT_TRUE(paginas[p].contains(QStringLiteral("Página %1").arg(7 + p / 2))) << p;
    EXPECT_EQ(QDir(DirLocal).entryList(QDir::Files), locales);
}
