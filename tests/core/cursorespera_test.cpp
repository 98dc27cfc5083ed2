// The hourglass guard: shown while it lives, the cursor before it back on every way out.
#include "core/cursorespera.h"
#include "aplicacion_prueba.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

Qt::CursorShape CursorActual()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BlankCursor;
}

} // namespace

TEST(TCursorEspera, ShowsTheHourglassWhileItLivesAndLeavesNoCursorBehind)
{
    AplicacionDePrueba();
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        TCursorEspera espera;
        EXPECT_EQ(CursorActual(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(TCursorEspera, GivesBackThePreviousCursorWhenNestedAndWhenAnExceptionLeaves)
{
    AplicacionDePrueba();
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    try {
        TCursorEspera fuera;
        {
            TCursorEspera dentro;
            EXPECT_EQ(CursorActual(), Qt::WaitCursor);
        }
        EXPECT_EQ(CursorActual(), Qt::WaitCursor);
        throw std::runtime_error("falla a mitad");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(CursorActual(), Qt::ArrowCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(TCursorEspera, DoesNothingWithoutAGraphicalApplication)
{
    // Each case runs in a process of its own under CTest; a whole run may have made the
    // application already.
    if (QCoreApplication::instance())
        GTEST_SKIP() << "the application of another case is alive";
    TCursorEspera espera; // would crash touching the cursor list of an application that is not
    SUCCEED();
}
