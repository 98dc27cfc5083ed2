/*
 * Checks two ways out for a set of pages: a PDF, whose title and page sizes are read back with
 * pdfinfo, and jobs sent to a CUPS server started for the tests. The CupsTest cases share one
 * server and its two queues, so a job sent by one case is there for the others too. When the
 * server cannot start, those cases are skipped.
 */
#include "platform/report/print.h"

#include "cupsd_prueba.h"
#include "tests/comun/aplicacion_widgets.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryFile>

namespace {

// Makes one page per size, each holding a single text with its number, so that pages differ in
// size and still have content.
std::vector<report::Page> Paginas(std::initializer_list<QSizeF> tamanos)
{
    std::vector<report::Page> paginas;
    int n = 1;
    for (QSizeF t : tamanos) {
        report::Page p{t, {}};
        report::TextItem texto;
        texto.rect = QRectF(10, 10, 60, 10);
        texto.lines = {QStringLiteral("Página %1").arg(n++)};
        texto.font = QFont(QStringLiteral("Liberation Sans"), 12);
        p.items.push_back(texto);
        paginas.push_back(std::move(p));
    }
    return paginas;
}

TEST(writePdf, EachPageKeepsItsOwnSize)
{
    AplicacionDeWidgets();
    QTemporaryFile pdf;
    ASSERT_TRUE(pdf.open());
    ASSERT_TRUE(report::writePdf(Paginas({QSizeF(210, 297), QSizeF(80, 431.5), QSizeF(297, 210)}),
                                 pdf, QStringLiteral("PRUEBA")));
    // Closing flushes what is still buffered before another process reads the file; the temporary
    // file itself remains until the object is destroyed.
    pdf.close();
    QProcess info;
    // Without a page range pdfinfo gives the size of the first page; -f 1 -l 3 makes it list all
    // three.
    info.start(QStringLiteral("pdfinfo"),
               {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                QStringLiteral("3"), pdf.fileName()});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString salida = QString::fromUtf8(info.readAllStandardOutput());
    // The PDF gives page sizes in whole points.
    auto puntos = [](double mm) { return QString::number(qRound(mm * 72 / 25.4)); };
    EXPECT_TRUE(salida.contains(QStringLiteral("Title:           PRUEBA")));
    // 210 x 297 mm becomes 595 x 842 points, and 80 x 431.5 becomes 227 x 1223.
    EXPECT_TRUE(salida.contains(puntos(210) + QStringLiteral(" x ") + puntos(297)))
        << qPrintable(salida);
    EXPECT_TRUE(salida.contains(puntos(80) + QStringLiteral(" x ") + puntos(431.5)));
    EXPECT_TRUE(salida.contains(puntos(297) + QStringLiteral(" x ") + puntos(210)));
}

class CupsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AplicacionDeWidgets();
        servidor = new ServidorCups;
        // Queues are added only to a server that is running. Oficina is the one made default,
        // which the cases below count on.
        if (servidor->listo()) {
            servidor->AnadirCola(QStringLiteral("Oficina"), true);
            servidor->AnadirCola(QStringLiteral("Almacen"));
        }
    }
    static void TearDownTestSuite()
    {
        delete servidor;
        servidor = nullptr;
    }
    void SetUp() override
    {
        if (!servidor->listo())
            GTEST_SKIP() << "a CUPS server cannot be started here: "
                         << servidor->motivo().toStdString();
    }
    static ServidorCups *servidor;
};
ServidorCups *CupsTest::servidor = nullptr;

TEST_F(CupsTest, TheQueuesAndTheDefaultAreThoseOfTheServer)
{
    const report::Queues colas = report::cupsQueues();
    EXPECT_TRUE(colas.names.contains(QStringLiteral("Oficina")));
    EXPECT_TRUE(colas.names.contains(QStringLiteral("Almacen")));
    EXPECT_EQ(colas.defaultName, QStringLiteral("Oficina"));
}

TEST_F(CupsTest, AJobGoesToTheQueueByNameOrToTheDefaultAndReturnsItsId)
{
    const auto paginas = Paginas({QSizeF(210, 297), QSizeF(210, 297)});
    report::PrintSettings ajustes;
    ajustes.printer = QStringLiteral("Almacen");
    ajustes.jobTitle = QStringLiteral("Zidividir 5: factura");
    ajustes.quality = report::Quality::Draft;
    ajustes.color = false;
    QString error;
    const int almacen = report::printPages(paginas, ajustes, &error);
    EXPECT_GT(almacen, 0) << error.toStdString();
    // An empty printer name sends the job to the default queue, here Oficina. The server numbers
    // its jobs upwards across queues, hence the greater id.
    ajustes.printer.clear();
    const int porOmision = report::printPages(paginas, ajustes, &error);
    EXPECT_GT(porOmision, almacen) << error.toStdString();

    const auto enAlmacen = servidor->Trabajos(QStringLiteral("Almacen"), 1);
    // One job exactly is expected in each queue, so another case that printed to them could upset
    // this one.
    ASSERT_EQ(enAlmacen.size(), 1);
    EXPECT_EQ(enAlmacen[0].id, almacen);
    EXPECT_EQ(enAlmacen[0].titulo, QStringLiteral("Zidividir 5: factura"));
    EXPECT_TRUE(enAlmacen[0].completado);
    const auto enOficina = servidor->Trabajos(QStringLiteral("Oficina"), 1);
    ASSERT_EQ(enOficina.size(), 1);
    EXPECT_EQ(enOficina[0].id, porOmision);
    EXPECT_TRUE(enOficina[0].completado);
    EXPECT_GT(QFileInfo(servidor->Salida(QStringLiteral("Almacen"))).size(), 0)
        << "the printer wrote what it was sent";
}

TEST_F(CupsTest, AnUnknownQueueIsRefusedWithAReason)
{
    report::PrintSettings ajustes;
    ajustes.printer = QStringLiteral("NoExiste");
    QString error;
    EXPECT_EQ(report::printPages(Paginas({QSizeF(210, 297)}), ajustes, &error), 0);
    EXPECT_EQ(error, QStringLiteral("No se encuentra la impresora \"NoExiste\"."));
    // With no pages there is no job either, and the result is the same 0.
    EXPECT_EQ(report::printPages({}, {}, &error), 0);
}

} // namespace
