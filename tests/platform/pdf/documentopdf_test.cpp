#include "platform/pdf/documentopdf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void AsegurarAplicacion()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char nombre[] = "test_platform_pdf";
    static char *argv[] = {nombre, nullptr};
    new QGuiApplication(argc, argv);
}

QString Ejecutar(const QString &programa, const QStringList &argumentos, int *codigo = nullptr)
{
    QProcess p;
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForFinished(30000)) << qPrintable(programa);
    if (codigo)
        *codigo = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

report::Page Pagina(QSizeF tamano, const QString &texto, double dpi = 96)
{
    report::Page p;
    p.size = tamano;
    p.dotsPerInch = dpi;
    report::TextItem t;
    t.rect = QRectF(10, 10, 150, 10);
    t.lines = {texto};
    t.font = QFont(QStringLiteral("Liberation Sans"), 12);
    p.items.push_back(t);
    return p;
}

const pdf::DocumentInfo kInfo{QStringLiteral("Factura A-12.pdf"),
                              QStringLiteral("Comercial Pruebas S.L."), QStringLiteral("Brunafel"),
                              QString()};

} // namespace

TEST(pagePoints, MillimetresBecomeWholePointsScaledByTheResolutionAwayFrom96)
{
    struct Caso {
        QSizeF mm;
        double dpi;
        QSize puntos;
    };
    const Caso casos[] = {
        {{210, 297}, 96, {595, 842}}, // A4
        {{210, 297}, 96.5, {595, 842}}, // within one dot of 96: as 96
        {{210, 297}, 95, {595, 842}}, // the same below
        {{210, 297}, 120, {744, 1052}}, // 1.25 times
        {{210, 297}, 72, {446, 631}}, // three quarters
        {{80, 431.5}, 96, {227, 1223}}, // roll paper
        {{25.4, 25.4}, 192, {144, 144}}, // one inch at twice the reference
    };
    for (const Caso &c : casos)
        EXPECT_EQ(pdf::pagePoints(c.mm, c.dpi), c.puntos) << c.mm.width() << " " << c.dpi;
}

TEST(randomOwnerPassword, IsTenUpperCaseLettersAndChangesEachTime)
{
    const QString a = pdf::randomOwnerPassword();
    EXPECT_EQ(a.size(), 10);
    for (QChar c : a)
        EXPECT_TRUE(c >= u'A' && c <= u'Z') << qPrintable(a);
    EXPECT_NE(a, pdf::randomOwnerPassword());
}

// The file passes qpdf's check, opens without a password, allows printing only, carries the
// information and the one-column layout, and has one page per laid-out page at its size.
TEST(writeProtected, WritesAProtectedFileWithItsInformationAndOnePagePerPage)
{
    AsegurarAplicacion();
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("Factura A-12.pdf"));
    const std::vector<report::Page> paginas{Pagina({210, 297}, QStringLiteral("FACTURA A/12")),
                                            Pagina({210, 297}, QStringLiteral("Segunda"), 120),
                                            Pagina({210, 297}, QStringLiteral("Tercera"), 96.5)};
    std::vector<pdf::SizedPage> tamanos;
    for (const report::Page &p : paginas)
        tamanos.push_back({&p, pdf::pagePoints(p.size, p.dotsPerInch)});
    QString error;
    ASSERT_TRUE(pdf::writeProtected(tamanos, ruta, kInfo, QStringLiteral("QWERTYUIOP"), &error))
        << qPrintable(error);

    int codigo = -1;
    const QString check =
        Ejecutar(QStringLiteral("qpdf"), {QStringLiteral("--check"), ruta}, &codigo);
    EXPECT_EQ(codigo, 0) << qPrintable(check);

    const QString cifrado =
        Ejecutar(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), ruta});
    EXPECT_TRUE(cifrado.contains(QStringLiteral("R = 6"))) << qPrintable(cifrado);
    EXPECT_TRUE(cifrado.contains(QStringLiteral("User password = \n"))) << qPrintable(cifrado);
    EXPECT_TRUE(cifrado.contains(QStringLiteral("print high resolution: allowed")));
    EXPECT_TRUE(cifrado.contains(QStringLiteral("extract for any purpose: not allowed")));
    EXPECT_TRUE(cifrado.contains(QStringLiteral("modify other: not allowed")));
    EXPECT_TRUE(cifrado.contains(QStringLiteral("modify annotations: not allowed")));

    const QString info =
        Ejecutar(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                             QStringLiteral("-l"), QStringLiteral("3"), ruta});
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           Factura A-12.pdf")))
        << qPrintable(info);
    EXPECT_TRUE(info.contains(QStringLiteral("Author:          Comercial Pruebas S.L.")));
    EXPECT_TRUE(info.contains(QStringLiteral("Creator:         Brunafel")));
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           3")));
    EXPECT_TRUE(info.contains(QStringLiteral("Page    1 size:  595 x 842 pts")));
    EXPECT_TRUE(info.contains(QStringLiteral("Page    2 size:  744 x 1052 pts")));
    EXPECT_TRUE(info.contains(QStringLiteral("Page    3 size:  595 x 842 pts"))) << "96.5 is as 96";

    const QString texto = Ejecutar(QStringLiteral("pdftotext"), {ruta, QStringLiteral("-")});
    EXPECT_TRUE(texto.contains(QStringLiteral("FACTURA A/12"))) << qPrintable(texto);
    EXPECT_TRUE(texto.contains(QStringLiteral("Segunda")));

    const QString claro = dir.filePath(QStringLiteral("claro.pdf"));
    Ejecutar(QStringLiteral("qpdf"),
             {QStringLiteral("--decrypt"), QStringLiteral("--qdf"), ruta, claro});
    QFile f(claro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("/PageLayout /OneColumn"));
}

// A file that cannot be written leaves what was there: nothing, or the previous file untouched.
TEST(writeProtected, AFailureLeavesNoPartialFileAndKeepsAPreviousOne)
{
    AsegurarAplicacion();
    QTemporaryDir dir;
    const report::Page pagina = Pagina({210, 297}, QStringLiteral("X"));
    const std::vector<pdf::SizedPage> paginas{{&pagina, {595, 842}}};
    QString error;
    const QString sinCarpeta = dir.filePath(QStringLiteral("no/existe.pdf"));
    EXPECT_FALSE(pdf::writeProtected(paginas, sinCarpeta, kInfo, QStringLiteral("A"), &error));
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("No se puede guardar el documento PDF \"existe.pdf\"")))
        << qPrintable(error);
    EXPECT_FALSE(QFile::exists(sinCarpeta));

    const QString ruta = dir.filePath(QStringLiteral("anterior.pdf"));
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    EXPECT_FALSE(pdf::writeProtected({}, ruta, kInfo, QStringLiteral("A"), &error));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("anterior"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("anterior.pdf")})
        << "no temporary file is left";
}
