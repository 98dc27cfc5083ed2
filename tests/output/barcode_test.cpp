#include "output/barcode.h"

#include "tests/output/pintura.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An article label of 38 x 21 mm on a 203 dpi label printer is about 300 x 170 dots; the bars
// take most of its width.
const QRect kRectanguloEtiqueta(0, 0, 280, 80);

// White around the bars, as the label's margins give them: at least ten modules on each side.
constexpr int kMargen = 40;

QImage DibujarEnEtiqueta(const QString &texto, TTipoCodigoBarras tipo)
{
    QImage imagen = ImagenEnBlanco(kRectanguloEtiqueta.width() + 2 * kMargen,
                                   kRectanguloEtiqueta.height() + 2 * kMargen);
    QPainter pintor(&imagen);
    DibujarCodigoBarras(texto, pintor, kRectanguloEtiqueta.translated(kMargen, kMargen), tipo);
    return imagen;
}

// What an outside scanner reads in the image: "EAN-13:..." or "CODE-39:...", empty when none.
QString LeerConZbar(const QImage &imagen)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) {
        ADD_FAILURE() << "zbarimg (zbar-tools) is not installed; run scripts/setup";
        return {};
    }
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("codigo.png"));
    if (!imagen.save(fichero)) {
        ADD_FAILURE() << "cannot write " << fichero.toStdString();
        return {};
    }
    QProcess proceso;
    proceso.start(zbarimg, {QStringLiteral("-q"), fichero});
    if (!proceso.waitForFinished(30000)) {
        ADD_FAILURE() << "zbarimg did not finish";
        return {};
    }
    // Exit code 4 means the image holds no symbol.
    if (proceso.exitStatus() != QProcess::NormalExit ||
        (proceso.exitCode() != 0 && proceso.exitCode() != 4)) {
        ADD_FAILURE() << "zbarimg failed: " << proceso.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromLatin1(proceso.readAllStandardOutput()).trimmed();
}

bool EstaEnBlanco(const QImage &imagen)
{
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            if (imagen.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

} // namespace

class CodigoBarras : public ::testing::Test {
protected:
    void SetUp() override { AsegurarAplicacionGrafica(); }
};

TEST(DigitoControlEAN, IsTheWeightedSumOfTheTwelveDigits)
{
    struct Caso {
        const char *digitos;
        char control;
    } casos[] = {
        {"123456789012", '8'}, {"400638133393", '1'},
        {"590123412345", '7'}, {"000000000000", '0'}, // sum 0: the outer "mod 10" gives 0, not 10
        {"100000000003", '0'}, // 3 x 3 + 1 = 10: again 0
        {"000000000001", '7'}, // the twelfth position weighs 3
        {"978020137962", '4'},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(DigitoControlEAN(QString::fromLatin1(c.digitos)), QLatin1Char(c.control))
            << c.digitos;
}

TEST(PatronCodigoBarras, ChoosesTheSymbologyAndRefusesTextsItCannotEncode)
{
    const QString ean1234567890128 = PatronCodigoBarras(QStringLiteral("1234567890128"), cbEAN13);
    ASSERT_EQ(ean1234567890128.size(), 95);
    EXPECT_TRUE(ean1234567890128.startsWith(QStringLiteral("101")));
    EXPECT_EQ(ean1234567890128.mid(45, 5), QStringLiteral("01010"));
    EXPECT_TRUE(ean1234567890128.endsWith(QStringLiteral("101")));

    struct Caso {
        const char *texto;
        TTipoCodigoBarras tipo;
        TTipoCodigoBarras efectivo;
        const char *igualQue; // text drawn the same way under that symbology; null: nothing drawn
    } casos[] = {
        {"123456789012", cbEAN13, cbEAN13, "1234567890128"}, // check digit added
        {"12345", cbEAN13, cbEAN13, "0000000123457"}, // padded, then check digit
        {"12345", cbAutomatico, cbEAN13, "0000000123457"}, // four or more digits: EAN-13
        {"1234", cbAutomatico, cbEAN13, "0000000012348"},
        {"123", cbAutomatico, cbCode39, "123"}, // fewer than four: Code 39
        {"12345678901234", cbAutomatico, cbCode39, "12345678901234"}, // too long for EAN-13
        {"ABC-1", cbAutomatico, cbCode39, "ABC-1"},
        {"ABC-1", cbEAN13, cbEAN13, nullptr},
        {"abc", cbEAN13, cbEAN13, nullptr},
        {"abc", cbCode39, cbCode39, nullptr},
        {"abc", cbAutomatico, cbEAN13, nullptr},
        {"", cbAutomatico, cbEAN13, nullptr},
        {"", cbCode39, cbCode39, nullptr},
        {"12345678901234", cbEAN13, cbEAN13, nullptr},
        {"ÑANDÚ", cbCode39, cbCode39, nullptr},
        {"12,5", cbAutomatico, cbEAN13, nullptr}, // ',' is not in Code 39
    };
    for (const Caso &c : casos) {
        const QString texto = QString::fromUtf8(c.texto);
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TipoEfectivo(texto, c.tipo), c.efectivo);
        const QString patron = PatronCodigoBarras(texto, c.tipo);
        if (!c.igualQue)
            EXPECT_TRUE(patron.isEmpty());
        else
            EXPECT_EQ(patron, PatronCodigoBarras(QString::fromLatin1(c.igualQue), c.efectivo));
    }

    // Code 39: start, characters and stop of 15 modules each (three wide elements of three
    // modules, six narrow of one), with one narrow space between characters.
    EXPECT_EQ(PatronCodigoBarras(QStringLiteral("123"), cbCode39).size(), 5 * 15 + 4);
    EXPECT_TRUE(PatronCodigoBarras(QStringLiteral("A"), cbAutomatico).startsWith(QLatin1Char('1')));
    EXPECT_TRUE(PatronCodigoBarras(QStringLiteral("A"), cbAutomatico).endsWith(QLatin1Char('1')));
}

TEST_F(CodigoBarras, AnOutsideReaderDecodesWhatIsDrawn)
{
    struct Caso {
        const char *texto;
        TTipoCodigoBarras tipo;
        const char *leido; // what the scanner reports; empty: it must read nothing
    } casos[] = {
        {"123456789012", cbEAN13, "EAN-13:1234567890128"},
        {"1234567890128", cbEAN13, "EAN-13:1234567890128"},
        {"4006381333931", cbAutomatico, "EAN-13:4006381333931"},
        {"590123412345", cbAutomatico, "EAN-13:5901234123457"},
        {"100000000003", cbEAN13, "EAN-13:1000000000030"}, // check digit 0
        {"978020137962", cbEAN13, "EAN-13:9780201379624"},
        // every first digit, each with its own parity pattern of the left half
        {"012345678901", cbEAN13, "EAN-13:0123456789012"},
        {"112345678901", cbEAN13, "EAN-13:1123456789011"},
        {"212345678901", cbEAN13, "EAN-13:2123456789010"},
        {"312345678901", cbEAN13, "EAN-13:3123456789019"},
        {"412345678901", cbEAN13, "EAN-13:4123456789018"},
        {"512345678901", cbEAN13, "EAN-13:5123456789017"},
        {"612345678901", cbEAN13, "EAN-13:6123456789016"},
        {"712345678901", cbEAN13, "EAN-13:7123456789015"},
        {"812345678901", cbEAN13, "EAN-13:8123456789014"},
        {"912345678901", cbEAN13, "EAN-13:9123456789013"},
        {"12345", cbEAN13, "EAN-13:0000000123457"},
        {"12345", cbAutomatico, "EAN-13:0000000123457"},
        {"7", cbEAN13, "EAN-13:0000000000079"},
        {"4006381333932", cbEAN13, ""}, // wrong check digit, drawn as given
        {"123", cbAutomatico, "CODE-39:123"},
        {"12345", cbCode39, "CODE-39:12345"},
        {"ABC-1", cbAutomatico, "CODE-39:ABC-1"},
        {"ABC-1", cbCode39, "CODE-39:ABC-1"},
        {"XYZ $/+%.", cbCode39, "CODE-39:XYZ $/+%."},
        {"QUANTORIA", cbAutomatico, "CODE-39:QUANTORIA"},
        {"0123456789", cbCode39, "CODE-39:0123456789"},
        {"DEFGHJKLMPSVW", cbCode39, "CODE-39:DEFGHJKLMPSVW"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        const QImage imagen = DibujarEnEtiqueta(QString::fromLatin1(c.texto), c.tipo);
        EXPECT_FALSE(EstaEnBlanco(imagen));
        EXPECT_EQ(LeerConZbar(imagen), QString::fromLatin1(c.leido));
    }
}

TEST_F(CodigoBarras, ATextThatCannotBeEncodedDrawsNothing)
{
    struct Caso {
        const char *texto;
        TTipoCodigoBarras tipo;
    } casos[] = {
        {"abc", cbEAN13},
        {"abc", cbCode39},
        {"abc", cbAutomatico},
        {"ABC-1", cbEAN13},
        {"", cbAutomatico},
        {"12345678901234", cbEAN13},
        {"12345", TTipoCodigoBarras(7)}, // a kind the formats do not have
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_TRUE(EstaEnBlanco(DibujarEnEtiqueta(QString::fromLatin1(c.texto), c.tipo)));
    }
}

TEST_F(CodigoBarras, ModulesAreWholePixelsFromTheLeftEdge)
{
    const QColor gris(128, 128, 128);
    const QString patron = PatronCodigoBarras(QStringLiteral("123456789012"), cbEAN13);

    // 200 units for 95 modules: modules of 2 units, the last 10 units untouched.
    QImage imagen = ImagenEnBlanco(220, 40, gris);
    {
        QPainter pintor(&imagen);
        DibujarCodigoBarras(QStringLiteral("123456789012"), pintor, QRect(5, 10, 200, 20), cbEAN13);
    }
    for (int x = 0; x < imagen.width(); ++x) {
        SCOPED_TRACE(x);
        QRgb esperado = gris.rgb();
        if (x >= 5 && x < 5 + 190)
            esperado =
                patron.at((x - 5) / 2) == QLatin1Char('1') ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        EXPECT_EQ(imagen.pixel(x, 9), gris.rgb()); // above the top edge
        EXPECT_EQ(imagen.pixel(x, 10), esperado); // top edge included
        EXPECT_EQ(imagen.pixel(x, 29), esperado); // bottom edge included
        EXPECT_EQ(imagen.pixel(x, 30), gris.rgb());
        if (HasFailure())
            break;
    }

    // 94 units cannot hold 95 modules: nothing at all is drawn.
    QImage estrecha = ImagenEnBlanco(120, 40, gris);
    {
        QPainter pintor(&estrecha);
        DibujarCodigoBarras(QStringLiteral("123456789012"), pintor, QRect(5, 10, 94, 20), cbEAN13);
    }
    EXPECT_EQ(estrecha, ImagenEnBlanco(120, 40, gris));
}
