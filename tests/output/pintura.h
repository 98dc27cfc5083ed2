// Shared by the drawing tests: a GUI application for fonts and painters, and blank images.
#pragma once

#include <QApplication>
#include <QImage>

// Painting text needs a QGuiApplication, and the dialogs of printing a QApplication; the tests run
// offscreen and share one for the process.
inline void AsegurarAplicacionGrafica()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char nombre[] = "test_output";
    static char *argv[] = {nombre, nullptr};
    new QApplication(argc, argv); // lives until the process ends
}

inline QImage ImagenEnBlanco(int ancho, int alto, QColor fondo = Qt::white)
{
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    imagen.fill(fondo);
    return imagen;
}
