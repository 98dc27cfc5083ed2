/*
 * Checks the single-copy guard inside one process, with several TInstanciaUnica objects acting as
 * separate copies of the program. The first object to ask with a title gets false and runs; a
 * later one with the same title gets true while the first lives. The request to come forward
 * arrives as a signal, hence the application object and event loop.
 */
#include "core/instancia.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void AsegurarAplicacion()
{
    if (!QCoreApplication::instance()) {
        // QCoreApplication keeps references to argc and argv, so these are static and outlive the
        // call that builds it.
        static int argc = 1;
        static char nombre[] = "test_core";
        static char *argv[] = {nombre, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

// A title no other test run shares, so parallel runs do not meet.
QString TituloUnico(const char *caso)
{
    return QStringLiteral("Zidividir 5 prueba %1 %2")
        .arg(QCoreApplication::applicationPid())
        .arg(caso);
}

} // namespace

TEST(InstanciaUnica, SecondCopyFindsTheFirstAndAsksItToComeForward)
{
    AsegurarAplicacion();
    const QString titulo = TituloUnico("activar");
    TInstanciaUnica primera;
    EXPECT_FALSE(primera.ActivarInstanciaPrevia(titulo, true));
    EXPECT_TRUE(primera.EsPrimera());

    bool pedida = false;
    QEventLoop bucle;
    QObject::connect(&primera, &TInstanciaUnica::activacionPedida, &bucle, [&] {
        pedida = true;
        bucle.quit();
    });
    QTimer::singleShot(5000, &bucle, &QEventLoop::quit); // a guard only; the signal ends the loop

    TInstanciaUnica segunda;
    EXPECT_TRUE(segunda.ActivarInstanciaPrevia(titulo, true));
    EXPECT_FALSE(segunda.EsPrimera());
    // Without the signal, the timer ends this loop with pedida still false, so the test fails
    // instead of hanging.
    bucle.exec();
    EXPECT_TRUE(pedida);
}

TEST(InstanciaUnica, OtherTitlesAndAFinishedCopyDoNotCount)
{
    AsegurarAplicacion();
    const QString titulo = TituloUnico("fin");
    {
        // The inner scope destroys primera, which frees the title before tras asks for it.
        TInstanciaUnica primera;
        EXPECT_FALSE(primera.ActivarInstanciaPrevia(titulo, false));
        TInstanciaUnica otra;
        EXPECT_FALSE(otra.ActivarInstanciaPrevia(titulo + " distinto", false));
        TInstanciaUnica segunda;
        EXPECT_TRUE(segunda.ActivarInstanciaPrevia(titulo, false))
            << "found even without activation";
    }
    TInstanciaUnica tras;
    EXPECT_FALSE(tras.ActivarInstanciaPrevia(titulo, true))
        << "the first copy ended, so this one runs";
    EXPECT_NE(TInstanciaUnica::NombreInstancia("a"), TInstanciaUnica::NombreInstancia("b"));
}
