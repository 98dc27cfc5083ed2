// The till road of sizes and colours: a label printed with the company's code of an article in a
// size and colour (the standard pattern, drawn as EAN-13) and read back by an outside scanner
// decodes to the same article, size and colour.
#include "core/dm1.h"
#include "core/estado.h"
#include "core/formatoscb.h"
#include "output/barcode.h"
#include "tests/core/raiz_prueba.h"
#include "tests/core/stock_prueba.h"
#include "tests/output/pintura.h"

#include "platform/text/inifile.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The digits an outside scanner reads in an EAN-13 label of the code; empty when none.
QString Escanear(const QString &codigo)
{
    // The 280 x 80 bars sit at (40, 40) in a 360 x 160 image, which leaves 40 pixels of white on
    // all four sides. A scanner needs that quiet zone to find the start and the end of the symbol.
    QImage imagen = ImagenEnBlanco(360, 160);
    {
        // The inner block ends the painter before the image is saved; a QPainter must be finished
        // before its device is used for anything else.
        QPainter pintor(&imagen);
        DibujarCodigoBarras(codigo, pintor, QRect(40, 40, 280, 80), cbEAN13);
    }
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) {
        ADD_FAILURE() << "zbarimg (zbar-tools) is not installed; run scripts/setup";
        return {};
    }
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(QStringLiteral("etiqueta.png"));
    // A failed save or a scanner that does not finish in time gives the same empty text as an
    // image with no symbol.
    if (!imagen.save(fichero))
        return {};
    QProcess proceso;
    // With --raw the scanner prints the digits without the "EAN-13:" prefix, so the result can go
    // straight into DescomponerCB.
    proceso.start(zbarimg, {QStringLiteral("-q"), QStringLiteral("--raw"), fichero});
    if (!proceso.waitForFinished(30000))
        return {};
    return QString::fromLatin1(proceso.readAllStandardOutput()).trimmed();
}

class CaminoCaja : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the globals set here replace whatever
    // was there before. DM1 has to point to dm_ before the tables and the articles are made.
    CaminoCaja()
    {
        AsegurarAplicacionGrafica();
        DM1 = &dm_;
        UsarTallas = UsarColores = UsarTallasOColores = true;
        ListaTallas = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")};
        // The first seven characters are the colour as the combinations carry it ("0FF0000"); the
        // name follows without a separator.
        ListaColores = {QStringLiteral("0FF0000Azul"), QStringLiteral("00000FFRojo"),
                        QStringLiteral("0000000Negro")};
        stock::CrearTablas();
        f_.Cargar(text::IniFile::fromText(QString()));
    }
    // This body runs before dm_ is destroyed, so the global never points to a dead object.
    ~CaminoCaja() override { DM1 = nullptr; }

    // Each combination is the size padded with blanks to four characters plus the seven characters
    // of the colour: "M   0FF0000" is size "M   " and colour "0FF0000".
    void Articulo(const QString &codigo, const QStringList &combinaciones)
    {
        stock::Articulo(codigo, 0);
        for (const QString &c : combinaciones)
            stock::FilaTyC(codigo, c, 1);
    }

    // Declaration order matters: the root is built first and destroyed last, so it outlives dm_
    // and f_.
    RaizDePrueba raiz_;
    TDM1 dm_;
    TFmtsCB f_;
};

} // namespace

TEST_F(CaminoCaja, EveryCombinationPrintedByTheStandardPatternScansBackToItself)
{
    const struct {
        const char *codigo;
        QStringList combinaciones;
    } articulos[] = {
        {"1234", {"M   0FF0000", "L   0FF0000", "38  00000FF", "####0000000"}},
        {"7", {"S   00000FF", "XL  0000000"}},
        {"12345678", {"M   0000000"}},
    };
    int leidos = 0;
    for (const auto &a : articulos) {
        const QString codigo = QString::fromLatin1(a.codigo);
        Articulo(codigo, a.combinaciones);
        for (const QString &c : a.combinaciones) {
            const QString talla = c.left(4), color = c.mid(4);
            QString impreso;
            f_.ComponerCB(codigo, talla, color, impreso);
            // Twelve digits, because the thirteenth, the check digit, is added when the code is
            // drawn.
            ASSERT_EQ(impreso.size(), 12) << c.toStdString();
            const QString escaneado = Escanear(impreso);
            ASSERT_FALSE(escaneado.isEmpty()) << impreso.toStdString();
            // What the scanner should read is rebuilt here: the twelve printed digits and their
            // check digit. The reading without its first digit is accepted too.
            const QString completo = impreso + DigitoControlEAN(impreso);
            EXPECT_TRUE(escaneado == completo || escaneado == completo.mid(1))
                << escaneado.toStdString();
            QString articulo, t, col;
            EXPECT_TRUE(f_.DescomponerCB(escaneado, articulo, t, col)) << escaneado.toStdString();
            EXPECT_EQ(articulo, codigo);
            // The size must come back with its padding, as the combination holds it.
            EXPECT_EQ(t, talla);
            EXPECT_EQ(col, color);
            // A reader that drops the leading 0 of the EAN-13 gives 12 digits: still decoded.
            if (escaneado.size() == 13 && escaneado.startsWith(u'0')) {
                EXPECT_TRUE(f_.DescomponerCB(escaneado.mid(1), articulo, t, col));
            }
            ++leidos;
        }
    }
    // 4 + 2 + 1 combinations; the count shows that the loops really went through all of them.
    EXPECT_EQ(leidos, 7);
}

TEST_F(CaminoCaja, ASuppliersLayoutDecodesThroughALaterPattern)
{
    Articulo(QStringLiteral("4321"), {QStringLiteral("M   00000FF")});
    f_.Agregar(QStringLiteral("Proveedor"));
    f_.Seleccionar(1);
    // T, C and A mark the places of size, colour and article: three, two and seven digits. Size
    // 702, colour 51 and article 4321 padded to 0004321 give 702510004321.
    f_.FijarPatron(QStringLiteral("TTTCCAAAAAAA"));
    f_.LeerTallas({{QStringLiteral("M"), QStringLiteral("702")}});
    f_.LeerColores({{QStringLiteral("00000FF"), QStringLiteral("51")}});
    QString etiqueta;
    bool a = false, t = true, c = true;
    f_.Componer(QStringLiteral("4321"), QStringLiteral("M"), QStringLiteral("00000FF"), a, t, c,
                etiqueta);
    ASSERT_EQ(etiqueta, QStringLiteral("702510004321"));
    // The scanner also reads the check digit: the weighted sum of 702510004321 is 43, so it is 7,
    // and the decoder is given 7025100043217.
    const QString escaneado = Escanear(etiqueta);
    QString articulo, talla, color;
    EXPECT_TRUE(f_.DescomponerCB(escaneado, articulo, talla, color)) << escaneado.toStdString();
    EXPECT_EQ(articulo, QStringLiteral("4321"));
    // Composed from "M", the size still comes back padded to four characters.
    EXPECT_EQ(talla, QStringLiteral("M   "));
    EXPECT_EQ(color, QStringLiteral("00000FF"));
    EXPECT_EQ(f_.Actual, 1);
    // A code no pattern explains is left to be read as a plain article code.
    EXPECT_FALSE(f_.DescomponerCB(QStringLiteral("999999999999"), articulo, talla, color));
    // Both variables still held the size and colour of the previous decoding, so this shows that a
    // refused code clears them.
    EXPECT_TRUE(talla.isEmpty());
    EXPECT_TRUE(color.isEmpty());
}
