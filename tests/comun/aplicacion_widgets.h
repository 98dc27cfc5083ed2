// The QApplication that widget tests share (offscreen), shown windows made active, and typing.
//
// Showing a window makes the platform register input devices as children of the application,
// which as a static outlives the platform's device registry at exit: the devices are freed first,
// by a handler registered once the registry exists.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QInputDevice>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

inline QApplication &AplicacionDeWidgets()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return *app;
    static int argc = 1;
    static char nombre[] = "prueba_widgets";
    static char *argv[] = {nombre, nullptr};
    static QApplication app(argc, argv);
    static const bool limpieza = [] {
        (void)QInputDevice::devices(); // the registry exists from here on
        std::atexit([] {
            const QList<const QInputDevice *> dispositivos = QInputDevice::devices();
            for (const QInputDevice *d : dispositivos)
                if (d->parent() == QCoreApplication::instance())
                    delete d;
        });
        return true;
    }();
    (void)limpieza;
    return app;
}

// Shows the window and makes it the active one, so that focus moves and shortcuts work as for a
// user. True when it became active.
inline bool MostrarActiva(QWidget *ventana)
{
    ventana->show();
    ventana->activateWindow();
    return QTest::qWaitForWindowActive(ventana);
}

// Runs `mirar` on the modal dialog of type D that the next call shows, once it is up (the loop's
// first turn after the call), counting it in *vistos; then closes it with reject when still open.
// The test fails at once when no such dialog is up by then.
template <class D>
void AlAbrirModal(std::function<void(D &)> mirar, int *vistos)
{
    QTimer::singleShot(0, [mirar = std::move(mirar), vistos] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no hay ningún diálogo modal del tipo esperado";
            return;
        }
        ++*vistos;
        mirar(*d);
        if (d->isVisible())
            d->reject();
    });
}

// Runs the event loop until the condition holds or the time is up; true when it held.
template <typename Condicion>
bool EsperarHasta(Condicion condicion, int milisegundos = 5000)
{
    return QTest::qWaitFor(condicion, milisegundos);
}

// Moves the keyboard focus as a click or Tab would, and lets the focus events arrive.
inline void Enfocar(QWidget *control)
{
    control->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

// Types the text into the control key by key, as a keyboard would (letters outside ASCII too).
inline void Teclear(QWidget *control, const QString &texto)
{
    for (QChar c : texto) {
        if (c.unicode() >= 32 && c.unicode() < 127)
            QTest::keyClick(control, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
