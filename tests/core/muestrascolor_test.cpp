// Colour swatches drawn pixel for pixel: plain, generic, striped, checked and printed codes, the
// blank code, the text beside a swatch, and the painter left as it was found.
#include "core/muestrascolor.h"

#include "aplicacion_prueba.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr QRgb kFondo = 0xFF123456;

QImage Lienzo(int ancho = 20, int alto = 20)
{
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    imagen.fill(kFondo);
    return imagen;
}

QImage Muestra(const char *codigo)
{
    QImage imagen = Lienzo();
    QPainter p(&imagen);
    DibujarColor(p, RectanguloLTRB(0, 0, 20, 20), QString::fromLatin1(codigo));
    return imagen;
}

QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

// The rows (or columns) of the inside that hold a pixel of the colour.
QList<int> LineasCon(const QImage &imagen, QRgb color, bool filas)
{
    QList<int> lineas;
    for (int i = 1; i < 19; ++i) {
        bool hay = false;
        for (int j = 1; j < 19; ++j)
            hay = hay || imagen.pixel(filas ? j : i, filas ? i : j) == color;
        if (hay)
            lineas << i;
    }
    return lineas;
}

} // namespace

TEST(DibujarColor, PlainAndGenericCodesFillABlackBorderedSquare)
{
    const QImage rojo = Muestra("00000FF");
    EXPECT_EQ(rojo.pixel(0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(rojo.pixel(19, 19), Rgb(0, 0, 0));
    EXPECT_EQ(rojo.pixel(10, 4), Rgb(255, 0, 0));
    const QImage generico = Muestra("#######");
    EXPECT_EQ(generico.pixel(0, 10), Rgb(0, 0, 0));
    EXPECT_EQ(generico.pixel(10, 10), Rgb(0xC0, 0xC0, 0xC0)); // the X crosses the centre
    EXPECT_EQ(generico.pixel(3, 3), Rgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(generico.pixel(10, 3), Rgb(255, 255, 255));
}

TEST(DibujarColor, PatternsDrawStripesChecksAndAPrint)
{
    const QRgb rojo = Rgb(0xF0, 0, 0);
    const QRgb fondo = Rgb(0xF0, 0xF0, 0xF0);
    // Horizontal stripes: whole rows of red between rows of the ground.
    const QImage listas = Muestra("1FFF00F");
    EXPECT_EQ(listas.pixel(0, 0), Rgb(0, 0, 0));
    EXPECT_FALSE(LineasCon(listas, rojo, true).isEmpty());
    EXPECT_FALSE(LineasCon(listas, fondo, true).isEmpty());
    EXPECT_EQ(LineasCon(listas, rojo, false).size(), 18); // every column crosses a stripe
    for (int fila : LineasCon(listas, rojo, true))
        EXPECT_EQ(listas.pixel(10, fila), rojo) << fila;
    // Vertical stripes only.
    const QImage verticales = Muestra("2FFF00F");
    EXPECT_EQ(LineasCon(verticales, rojo, true).size(), 18);
    EXPECT_LT(LineasCon(verticales, rojo, false).size(), 18);
    // Checks: both.
    const QImage cuadros = Muestra("3FFF00F");
    EXPECT_EQ(LineasCon(cuadros, rojo, true).size(), 18);
    EXPECT_EQ(LineasCon(cuadros, rojo, false).size(), 18);
    EXPECT_FALSE(LineasCon(cuadros, fondo, true).isEmpty());
    // Print: the second colour as ground, a cross of the first, a dot in its complement.
    const QImage estampado = Muestra("400F8FF");
    EXPECT_EQ(estampado.pixel(2, 2), Rgb(0xF0, 0xF0, 0x80));
    EXPECT_EQ(estampado.pixel(10, 10), Rgb(0, 0xF0, 0xF0));
    EXPECT_EQ(estampado.pixel(10, 3), Rgb(0xF0, 0, 0));
}

TEST(DibujarColor, ABlankCodeDrawsNothing) { EXPECT_EQ(Muestra("       "), Lienzo()); }

// Swatches 1 to 4 pixels high: at 3 pixels or less the stripe step is 0, and such a swatch draws
// its border and ground and no stripes; at 4 the step is 1 and the stripes fill the inside. Each
// size is drawn in a child process given a few seconds, so a drawing that never ends fails the
// test instead of hanging it.
TEST(DibujarColor, SwatchesOneToFourPixelsHighEnd)
{
    const QRgb rojo = Rgb(0xF0, 0, 0);
    const QRgb fondo = Rgb(0xF0, 0xF0, 0xF0);
    for (const char *codigo : {"1FFF00F", "2FFF00F", "3FFF00F", "4FFF00F"}) {
        for (int lado : {1, 2, 3, 4}) {
            SCOPED_TRACE(std::string(codigo) + " " + std::to_string(lado));
            bool termina = true;
            for (bool alto : {true, false}) { // 1-4 high and 12 wide, or the reverse
                const int ancho = alto ? 12 : lado, altura = alto ? lado : 12;
                const pid_t hijo = fork();
                ASSERT_GE(hijo, 0);
                if (hijo == 0) {
                    QImage imagen = Lienzo(ancho, altura);
                    QPainter p(&imagen);
                    DibujarColor(p, RectanguloLTRB(0, 0, ancho, altura),
                                 QString::fromLatin1(codigo));
                    _exit(0);
                }
                int estado = -1;
                for (int i = 0; i < 500 && waitpid(hijo, &estado, WNOHANG) == 0; ++i)
                    usleep(10000);
                if (waitpid(hijo, &estado, WNOHANG) == 0) {
                    kill(hijo, SIGKILL);
                    waitpid(hijo, &estado, 0);
                    ADD_FAILURE() << "the drawing never ended";
                    termina = false;
                    continue;
                }
                EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
            }
            if (!termina)
                continue;
            QImage imagen = Lienzo(lado, lado);
            QPainter p(&imagen);
            DibujarColor(p, RectanguloLTRB(0, 0, lado, lado), QString::fromLatin1(codigo));
            p.end();
            if (lado >= 2) {
                EXPECT_EQ(imagen.pixel(0, 0), Rgb(0, 0, 0)); // the border
            }
            if (lado >= 3 && codigo[0] != '4') {
                EXPECT_EQ(imagen.pixel(1, 1), lado == 3 ? fondo : rojo);
            }
        }
    }
}

TEST(DibujarTextoColor, PutsTheSwatchLeftOfTheTextAndLeavesThePainterAsItWas)
{
    AplicacionDePrueba();
    QImage imagen = Lienzo(120, 16);
    QPainter p(&imagen);
    const QPen lapiz(QColor(1, 2, 3), 2, Qt::DashLine);
    const QBrush relleno(QColor(255, 255, 255));
    p.setPen(lapiz);
    p.setBrush(relleno);
    DibujarTextoColor(p, RectanguloLTRB(0, 0, 120, 16), QStringLiteral("00000FF"),
                      QStringLiteral("Rojo"));
    EXPECT_EQ(p.pen(), lapiz);
    EXPECT_EQ(p.brush(), relleno);
    p.end();
    EXPECT_EQ(imagen.pixel(1, 1), Rgb(0, 0, 0)); // the swatch's border in the square
    EXPECT_EQ(imagen.pixel(7, 7), Rgb(255, 0, 0));
    EXPECT_EQ(imagen.pixel(16, 0), Rgb(255, 255, 255)); // filled with the brush
    // Without a code the square stays empty and the text still starts 18 pixels in.
    QImage sin = Lienzo(120, 16);
    QPainter q(&sin);
    q.setPen(QColor(0, 0, 0));
    q.setBrush(QColor(255, 255, 255));
    DibujarTextoColor(q, RectanguloLTRB(0, 0, 120, 16), QStringLiteral("       "),
                      QStringLiteral("Sin color"));
    q.end();
    for (int x = 0; x < 18; ++x)
        for (int y = 0; y < 16; ++y)
            ASSERT_EQ(sin.pixel(x, y), Rgb(255, 255, 255)) << x << "," << y;
    bool texto = false;
    for (int x = 18; x < 120 && !texto; ++x)
        for (int y = 0; y < 16; ++y)
            texto = texto || sin.pixel(x, y) != Rgb(255, 255, 255);
    EXPECT_TRUE(texto);
}
