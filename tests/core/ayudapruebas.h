// Helpers of the core tests: files in temporary folders, and message boxes answered unseen
// (tests/comun/captura_mensajes.h).
#pragma once

#include "tests/comun/captura_mensajes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace pruebas {

inline void EscribirFichero(const QString &ruta, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

inline QByteArray LeerFichero(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a file written in UTF-8, without line ends.
inline QStringList LineasFichero(const QString &ruta)
{
    QString texto = QString::fromUtf8(LeerFichero(ruta));
    texto.remove(QLatin1Char('\r'));
    return texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace pruebas
