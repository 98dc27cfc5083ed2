#include "output/edprocs.h"
#include "output/fuentes.h"

#include "tests/output/pintura.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Where the ink of a drawing lies: its bounding box on the image, and its extent in the frame of
// a line turned by an angle around a centre (s along the run, r across it toward the top of the
// glyphs).
struct Tinta {
    int pixeles = 0;
    QRect caja;
    double ejeGrados = 0; // direction of the ink's long axis, counter-clockwise, 0..180
    double sMin = 0, sMax = 0, sMedia = 0;
    double rMin = 0, rMax = 0, rMedia = 0;
};

Tinta MedirTinta(const QImage &imagen, double anguloGrados, QPointF centro)
{
    const double a = anguloGrados * kPi / 180.0;
    // Image coordinates grow downwards: a run counter-clockwise by a goes (cos a, -sin a), and the
    // top of its glyphs lies toward (-sin a, -cos a).
    const double ux = std::cos(a), uy = -std::sin(a);
    const double vx = -std::sin(a), vy = -std::cos(a);

    Tinta t;
    QList<QPointF> puntos;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            if (qGray(imagen.pixel(x, y)) < 128) {
                puntos.append(QPointF(x + 0.5, y + 0.5) - centro);
                t.caja = t.caja.isNull() ? QRect(x, y, 1, 1) : t.caja.united(QRect(x, y, 1, 1));
            }
    t.pixeles = int(puntos.size());
    if (puntos.isEmpty())
        return t;

    double mx = 0, my = 0;
    t.sMin = t.rMin = 1e9;
    t.sMax = t.rMax = -1e9;
    for (const QPointF &p : puntos) {
        mx += p.x();
        my += p.y();
        const double s = p.x() * ux + p.y() * uy;
        const double r = p.x() * vx + p.y() * vy;
        t.sMin = std::min(t.sMin, s);
        t.sMax = std::max(t.sMax, s);
        t.rMin = std::min(t.rMin, r);
        t.rMax = std::max(t.rMax, r);
        t.sMedia += s;
        t.rMedia += r;
    }
    mx /= t.pixeles;
    my /= t.pixeles;
    t.sMedia /= t.pixeles;
    t.rMedia /= t.pixeles;

    double cxx = 0, cyy = 0, cxy = 0;
    for (const QPointF &p : puntos) {
        cxx += (p.x() - mx) * (p.x() - mx);
        cyy += (p.y() - my) * (p.y() - my);
        cxy += (p.x() - mx) * (p.y() - my);
    }
    // Principal axis in image coordinates, turned into a counter-clockwise angle.
    const double eje = -0.5 * std::atan2(2 * cxy, cxx - cyy) * 180.0 / kPi;
    t.ejeGrados = std::fmod(eje + 360.0, 180.0);
    return t;
}

double DiferenciaDeEje(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 180.0);
    return std::min(d, 180.0 - d);
}

} // namespace

class TextoGirado : public ::testing::Test {
protected:
    void SetUp() override { AsegurarAplicacionGrafica(); }

    QFont Fuente() const { return FuenteWindows(QStringLiteral("Arial"), 20); }

    QImage Dibujar(const QRect &rectangulo, int angulo, const QString &texto) const
    {
        QImage imagen = ImagenEnBlanco(400, 400);
        QPainter pintor(&imagen);
        pintor.setFont(Fuente());
        pintor.setPen(Qt::black);
        ::TextoGirado(pintor, rectangulo, angulo, texto);
        return imagen;
    }
};

TEST_F(TextoGirado, AFontOfAFormatIsDrawnWithItsMetricTwin)
{
    EXPECT_EQ(FamiliaDeFuente(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(FamiliaDeFuente(QStringLiteral("times new roman")),
              QStringLiteral("Liberation Serif"));
    EXPECT_EQ(FamiliaDeFuente(QStringLiteral("Courier New")), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(FamiliaDeFuente(QStringLiteral("Wingdings")), QStringLiteral("Wingdings"));
    EXPECT_EQ(QFontInfo(Fuente()).family(), QStringLiteral("Liberation Sans"));

    const QFont negritaCursiva = FuenteWindows(QStringLiteral("Courier New"), 12, 3 + 8);
    EXPECT_EQ(QFontInfo(negritaCursiva).family(), QStringLiteral("Liberation Mono"));
    EXPECT_TRUE(negritaCursiva.bold());
    EXPECT_TRUE(negritaCursiva.italic());
    EXPECT_FALSE(negritaCursiva.underline());
    EXPECT_EQ(negritaCursiva.pointSize(), 12);
}

// The line is centred on the rectangle whatever the angle, and runs counter-clockwise by it.
TEST_F(TextoGirado, IsCentredAndTurnedCounterclockwise)
{
    const QRect rectangulo(20, 20, 360, 360);
    const QPointF centro = QPointF(rectangulo.center()) + QPointF(0.5, 0.5);
    const QFontMetrics medidas(Fuente(), nullptr);
    const double alto = medidas.height();
    const QString hs = QStringLiteral("HHHHHH");
    const double largo = medidas.horizontalAdvance(hs);
    const QString blancos = QStringLiteral("      ");
    const double largoBlancos = medidas.horizontalAdvance(blancos);

    for (int angulo : {0, 90, 180, 270, 30, 135}) {
        SCOPED_TRACE(angulo);
        const double a = angulo * kPi / 180.0;

        // The H's fill their cell along the run and their capitals sit across the middle of
        // the line's height, so their ink is centred on the rectangle's centre.
        const Tinta t = MedirTinta(Dibujar(rectangulo, angulo, hs), angulo, centro);
        ASSERT_GT(t.pixeles, 0);
        EXPECT_LT(DiferenciaDeEje(t.ejeGrados, angulo), 1.0) << t.ejeGrados;
        EXPECT_GE(t.sMin, -largo / 2 - 1.5);
        EXPECT_LE(t.sMax, largo / 2 + 1.5);
        EXPECT_GE(t.sMax - t.sMin, 0.9 * largo);
        EXPECT_GE(t.rMin, -alto / 2 - 1.5);
        EXPECT_LE(t.rMax, alto / 2 + 1.5);
        EXPECT_NEAR((t.sMin + t.sMax) / 2, 0.0, 2.0);
        EXPECT_NEAR((t.rMin + t.rMax) / 2, 0.0, 2.0);

        // On the image: the bounding box of the turned line, around the rectangle's centre.
        const double anchoCaja = std::abs(largo * std::cos(a)) + std::abs(alto * std::sin(a));
        const double altoCaja = std::abs(largo * std::sin(a)) + std::abs(alto * std::cos(a));
        EXPECT_LE(t.caja.width(), anchoCaja + 2);
        EXPECT_LE(t.caja.height(), altoCaja + 2);
        EXPECT_GE(t.caja.width(), 0.9 * std::abs(largo * std::cos(a)));
        EXPECT_GE(t.caja.height(), 0.9 * std::abs(largo * std::sin(a)));
        EXPECT_NEAR(QRectF(t.caja).center().x(), centro.x(), 2.0);
        EXPECT_NEAR(QRectF(t.caja).center().y(), centro.y(), 2.0);

        // Trailing blanks take room without ink: the H's move toward the start of the run.
        const Tinta conBlancos =
            MedirTinta(Dibujar(rectangulo, angulo, hs + blancos), angulo, centro);
        EXPECT_NEAR((conBlancos.sMin + conBlancos.sMax) / 2, -largoBlancos / 2, 2.0);

        // The bars of the T's are toward the top of the glyphs.
        const Tinta ts =
            MedirTinta(Dibujar(rectangulo, angulo, QStringLiteral("TTTTTT")), angulo, centro);
        EXPECT_GT(ts.rMedia - (ts.rMin + ts.rMax) / 2, 0.05 * alto);
    }
}

TEST_F(TextoGirado, IsClippedToItsRectangleWithoutBackground)
{
    // A rectangle shorter than the text: nothing is drawn outside it.
    const QRect pequeno(150, 180, 100, 40);
    const QImage imagen = Dibujar(pequeno, 0, QStringLiteral("MMMMMMMMMMMMMMMMMMMM"));
    const Tinta t = MedirTinta(imagen, 0, {});
    ASSERT_GT(t.pixeles, 0);
    EXPECT_TRUE(pequeno.contains(t.caja))
        << t.caja.x() << "," << t.caja.y() << " " << t.caja.width() << "x" << t.caja.height();
    EXPECT_EQ(t.caja.left(), pequeno.left());
    EXPECT_EQ(t.caja.right(), pequeno.right());

    // What was under the text stays: only the glyphs are painted, in the painter's pen.
    QImage fondo = ImagenEnBlanco(400, 400, QColor(0, 0, 255));
    {
        QPainter pintor(&fondo);
        pintor.setFont(Fuente());
        pintor.setPen(Qt::red);
        pintor.setBackground(Qt::green);
        pintor.setBackgroundMode(Qt::OpaqueMode);
        ::TextoGirado(pintor, QRect(0, 0, 400, 400), 45, QStringLiteral("Hola"));
        EXPECT_EQ(pintor.backgroundMode(), Qt::OpaqueMode); // the painter's state comes back
        EXPECT_FALSE(pintor.hasClipping());
    }
    bool rojo = false;
    for (int y = 0; y < fondo.height(); ++y)
        for (int x = 0; x < fondo.width(); ++x) {
            const QColor c = fondo.pixelColor(x, y);
            ASSERT_EQ(c.green(), 0) << x << "," << y;
            rojo = rojo || c == Qt::red;
        }
    EXPECT_TRUE(rojo);
}
