// Screenshots for people to look at: a widget grabbed offscreen and written as a PNG file into the
// build tree's capturas/ folder.
#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

inline QString Capturas()
{
    const QString carpeta = QStringLiteral(QUANTORIA_BINARY_DIR "/capturas");
    QDir().mkpath(carpeta);
    return carpeta;
}

// Writes capturas/<nombre>.png with what the widget shows.
inline void Guardar(QWidget *w, const QString &nombre)
{
    const QPixmap imagen = w->grab();
    ASSERT_FALSE(imagen.isNull()) << nombre.toStdString();
    EXPECT_GT(imagen.width(), 100);
    const QString ruta = Capturas() + u'/' + nombre + QStringLiteral(".png");
    EXPECT_TRUE(imagen.save(ruta, "PNG")) << ruta.toStdString();
}
