// The QApplication that widget tests of this folder share (offscreen).
#pragma once

#include <QApplication>

inline QApplication &AplicacionDePrueba()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return *app;
    static int argc = 1;
    static char nombre[] = "test_core";
    static char *argv[] = {nombre, nullptr};
    static QApplication app(argc, argv);
    return app;
}
