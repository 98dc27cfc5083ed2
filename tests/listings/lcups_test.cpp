// The documents listing as the user gets it out: printed from its preview to a CUPS queue of the
// tests' own server (read back with pdftotext), and published as a page a headless browser reads.
#include "listings/ldoc.h"

#include "output/paginahtml.h"
#include "output/qrstandardpreview.h"
#include "platform/report/preview.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/capturas.h"
#include "tests/listings/listados_prueba.h"
#include "tests/output/cups_prueba.h"
#include "tests/output/listado_prueba.h"

#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

using lpruebas::Empresa;

// 150 invoices of January 2025 (four pages), amounts 1,21 × n, every third one still owed.
class LDocSalida : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        // Members are built before SetUp runs. Being optional, this one can wait until the
        // application object exists.
        principal_.emplace();
        // The day is 1 + i % 31, so invoice 30 falls on the 31st and invoice 31 on the 1st, and no
        // date leaves January. Invoice 3 still owes its full 3.63, invoice 4 nothing.
        for (int i = 1; i <= 150; ++i)
            Empresa::Cabecera(QStringLiteral("INGRESO1"),
                              QStringLiteral("   %1").arg(i, 7, 10, QLatin1Char('0')),
                              QDate(2025, 1, 1 + i % 31),
                              QStringLiteral("Cliente %1").arg(i, 4, 10, QLatin1Char('0')), i, 21,
                              {{QStringLiteral("PENDIENTE"), i % 3 == 0 ? i * 1.21 : 0.0}});
    }
    // The listing that both tests run: January 2025 with the pending column and highlighted rows,
    // under a fixed date and time so the output does not change from day to day.
    static std::unique_ptr<TLDoc> Listado()
    {
        auto l = std::make_unique<TLDoc>();
        l->Desde = QDate(2025, 1, 1);
        l->Hasta = QDate(2025, 1, 31);
        l->ConPendiente = true;
        l->LineasResaltadas = true;
        l->title = TLDoc::TituloDe(elIngresos);
        l->now = QDateTime(QDate(2026, 2, 14), QTime(9, 0));
        return l;
    }
    // Takes whole cents so that expected totals are added without rounding, then formats them with
    // the program's own function: 121 gives "1,21".
    static QString Importe(qint64 centimos)
    {
        return FormatoNumero(moEuros, double(centimos) / 100);
    }

    RaizDePrueba raiz_;
    Empresa empresa_;
    std::optional<lprueba::Principal> principal_;
};

TEST_F(LDocSalida, PrintedFromThePreviewThePagesHoldEveryRowOnceAndTheTotals)
{
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Listados"), true));
    impprueba::ImpresionEnCups enCups;
    NombreImpresora = QStringLiteral("Listados");
    InstalarVistaPrevia();
    auto l = Listado();
    QStringList previstas; // the totals the preview showed at the foot of each page
    bool abierta = false;
    QTimer reloj;
    reloj.setInterval(10);
    // Runs inside Ejecutar, from the event loop of the modal preview. Until a preview with an
    // enabled Print button is there it does nothing; then it checks, prints and closes it once.
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto *v = qobject_cast<TQRStandardPreview *>(QApplication::activeModalWidget());
        if (!v || !v->Print->isEnabled())
            return;
        reloj.stop();
        abierta = true;
        EXPECT_EQ(v->Panel0->text(), u"Página 1 de 4");
        EXPECT_EQ(l->TablasAbiertas(), 1) << "the preview keeps its table until it closes";
        v->resize(1000, 760);
        Guardar(v, QStringLiteral("listados_vista_previa"));
        v->TodasLasPaginasClick();
        // Ends the modal dialog, and with it the wait in Ejecutar.
        v->reject();
    });
    reloj.start();
    ASSERT_TRUE(l->Ejecutar(true));
    report::setPreviewWindow({});
    // Shows that the callback did its work; otherwise its checks could be skipped without notice.
    EXPECT_TRUE(abierta);
    EXPECT_EQ(l->TablasAbiertas(), 0) << "closed with the preview";

    const auto trabajos = servidor.Trabajos(QStringLiteral("Listados"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    const QString texto = servidor.TextoDocumento(trabajos[0].id);
    const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(paginas.size(), 4);
    // In cents, the invoices add up to 121 × 11325 = 1370325, or 13.703,25. The multiples of three
    // add up to 3825, so the pending total is 121 × 3825 = 462825, or 4.628,25.
    qint64 total = 0, pendiente = 0;
    for (int i = 1; i <= 150; ++i) {
        EXPECT_EQ(texto.count(QStringLiteral("Cliente %1").arg(i, 4, 10, QLatin1Char('0'))), 1)
            << i;
        total += i * 121;
        if (i % 3 == 0)
            pendiente += i * 121;
    }
    // Each page's footer is the running total of the rows above it; the last one, the whole.
    EXPECT_TRUE(paginas.last().contains(Importe(total))) << paginas.last().toStdString();
    EXPECT_TRUE(paginas.last().contains(Importe(pendiente)));
    for (const QString &p : paginas)
        EXPECT_TRUE(p.contains(QStringLiteral("Acumulado")));
}

// Publishes the listing to a file, has the browser load it and print the resulting document tree,
// and checks that tree. This covers what a browser makes of the page, not just the text written.
TEST_F(LDocSalida, AHeadlessBrowserReadsThePublishedPageBack)
{
    const QString chromium = QStringLiteral("/usr/bin/chromium");
    if (!QFile::exists(chromium))
        GTEST_SKIP() << "chromium is not installed";
    auto l = Listado();
    QStringList lineas;
    ASSERT_TRUE(l->Publicar(lineas));
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("documentos.htm"));
    GuardarPaginaHTML(fichero, lineas);
    QProcess p;
    // The profile lives in the temporary folder, so the run neither uses nor changes the user's
    // own. With --dump-dom the browser writes the loaded page to standard output and exits.
    p.start(chromium,
            {QStringLiteral("--no-sandbox"), QStringLiteral("--headless"),
             QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
             QStringLiteral("--disable-background-networking"),
             QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
             QStringLiteral("--user-data-dir=") + carpeta.filePath(QStringLiteral("perfil")),
             QStringLiteral("--dump-dom"), QUrl::fromLocalFile(fichero).toString()});
    if (!p.waitForFinished(30000)) {
        // The process is ended and waited for before the test fails, so it is not still running
        // when its profile folder is removed.
        p.kill();
        p.waitForFinished(5000);
        FAIL() << "the browser did not answer in time";
    }
    const QString dom = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_FALSE(dom.isEmpty());
    EXPECT_TRUE(dom.contains(QStringLiteral("Listado de ingresos")));
    // Highlighting starts with the first row and alternates: 150 / 2 = 75.
    EXPECT_EQ(dom.count(QStringLiteral("<tr id=\"g\">")), 75) << "every other row grey";
    EXPECT_TRUE(dom.contains(QStringLiteral("<td>Cliente 0150</td>")));
    qint64 total = 0;
    for (int i = 1; i <= 150; ++i)
        total += i * 121;
    EXPECT_TRUE(dom.contains(QStringLiteral("<b>") + Importe(total) + QStringLiteral("</b>")));
}

} // namespace
