// The program's animations: every named one draws frames of its size that move, the widget plays
// them in a loop on its timer, stops at rest or on the last frame, and shows nothing for a name
// it does not know.
#include "core/animacion.h"

#include "tests/comun/aplicacion_widgets.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

bool TienePixelesVisibles(const QImage &imagen)
{
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            if (qAlpha(imagen.pixel(x, y)) > 0)
                return true;
    return false;
}

// What the widget paints, on a transparent image of its size.
QImage Pintado(TAnimacion &a)
{
    QImage imagen(a.size(), QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    a.render(&imagen, QPoint(), QRegion(), QWidget::DrawChildren);
    return imagen;
}

// Processes events until the condition holds or two seconds pass.
bool Esperar(const std::function<bool()> &condicion)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!condicion() && reloj.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condicion();
}

} // namespace

TEST(TAnimacion, EveryNamedAnimationDrawsVisibleFramesOfItsSizeThatMove)
{
    AplicacionDeWidgets();
    const struct {
        QString nombre;
        QSize tamano;
    } casos[] = {
        {AnimacionBuscando, QSize(16, 16)}, // the search dialog's small animation
        {AnimacionOptimizando, QSize(32, 32)},
        {AnimacionBorrarFichero, QSize(96, 40)},
    };
    ASSERT_EQ(TAnimacion::Nombres().size(), std::size(casos));
    for (const auto &c : casos) {
        SCOPED_TRACE(qPrintable(c.nombre));
        EXPECT_TRUE(TAnimacion::Nombres().contains(c.nombre));
        EXPECT_EQ(TAnimacion::TamanoDe(c.nombre), c.tamano);
        const int n = TAnimacion::FotogramasDe(c.nombre);
        ASSERT_GE(n, 4);
        QList<QImage> vistas;
        for (int f = 0; f < n; ++f) {
            const QImage imagen = TAnimacion::Imagen(c.nombre, f);
            EXPECT_EQ(imagen.size(), c.tamano) << f;
            EXPECT_TRUE(TienePixelesVisibles(imagen)) << f;
            // Every frame differs from the one before it, the first from the last too.
            if (f > 0) {
                EXPECT_NE(imagen, vistas.last()) << f;
            }
            vistas.append(imagen);
        }
        EXPECT_NE(vistas.first(), vistas.last());
        EXPECT_TRUE(TAnimacion::Imagen(c.nombre, n).isNull());
        EXPECT_TRUE(TAnimacion::Imagen(c.nombre, -1).isNull());
        TAnimacion a(c.nombre);
        EXPECT_EQ(a.size(), c.tamano);
        EXPECT_EQ(a.sizeHint(), c.tamano);
        EXPECT_EQ(Pintado(a), vistas.first());
    }
}

TEST(TAnimacion, PlaysInALoopFromTheFrameShownUntilStoppedAtRestOrOnTheLastFrame)
{
    AplicacionDeWidgets();
    TAnimacion a(AnimacionBuscando);
    const int n = a.Fotogramas();
    EXPECT_FALSE(a.Activa());
    EXPECT_EQ(a.Fotograma(), 0);
    a.Iniciar();
    EXPECT_TRUE(a.Activa());
    a.Avanzar();
    a.Avanzar();
    EXPECT_EQ(a.Fotograma(), 2);
    EXPECT_EQ(Pintado(a), TAnimacion::Imagen(AnimacionBuscando, 2));
    for (int i = 2; i < n; ++i)
        a.Avanzar();
    EXPECT_EQ(a.Fotograma(), 0) << "after the last frame comes the first";
    a.Avanzar();
    a.Detener();
    EXPECT_FALSE(a.Activa());
    EXPECT_EQ(a.Fotograma(), 0);
    a.Iniciar();
    a.DetenerEnUltimo();
    EXPECT_FALSE(a.Activa());
    EXPECT_EQ(a.Fotograma(), n - 1);
    EXPECT_EQ(Pintado(a), TAnimacion::Imagen(AnimacionBuscando, n - 1));
    // Started again it goes on from the frame shown.
    a.Iniciar();
    a.Avanzar();
    EXPECT_EQ(a.Fotograma(), 0);
}

TEST(TAnimacion, ItsTimerMovesTheFramesOnlyWhileItPlays)
{
    AplicacionDeWidgets();
    TAnimacion a(AnimacionOptimizando);
    a.Iniciar();
    EXPECT_TRUE(Esperar([&a] { return a.Fotograma() >= 2; }));
    a.Detener();
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 4 * a.Intervalo())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(a.Fotograma(), 0);
}

TEST(TAnimacion, ChoosingAnotherAnimationStopsTheOneRunningAndTakesItsSize)
{
    AplicacionDeWidgets();
    TAnimacion a(AnimacionBuscando);
    a.Iniciar();
    a.Avanzar();
    a.setNombre(AnimacionBorrarFichero);
    EXPECT_FALSE(a.Activa());
    EXPECT_EQ(a.Nombre(), AnimacionBorrarFichero);
    EXPECT_EQ(a.Fotograma(), 0);
    EXPECT_EQ(a.size(), QSize(96, 40));
    EXPECT_EQ(a.Fotogramas(), TAnimacion::FotogramasDe(AnimacionBorrarFichero));
}

// A name the program does not know (or one in small letters) draws nothing and never plays.
TEST(TAnimacion, AnUnknownNameShowsNothingAndNeverPlays)
{
    AplicacionDeWidgets();
    for (const QString &nombre :
         {QStringLiteral("BUSCAR"), QStringLiteral("buscando"), QString()}) {
        SCOPED_TRACE(qPrintable(nombre));
        EXPECT_EQ(TAnimacion::FotogramasDe(nombre), 0);
        EXPECT_TRUE(TAnimacion::TamanoDe(nombre).isEmpty());
        EXPECT_TRUE(TAnimacion::Imagen(nombre, 0).isNull());
        TAnimacion a(nombre);
        a.Iniciar();
        EXPECT_FALSE(a.Activa());
        a.Avanzar();
        a.DetenerEnUltimo();
        EXPECT_EQ(a.Fotograma(), 0);
        EXPECT_EQ(a.size(), QSize(0, 0));
    }
    TAnimacion vacia;
    vacia.Iniciar();
    EXPECT_FALSE(vacia.Activa());
}
