// Helpers of the core tests: files in temporary folders and message boxes answered unseen.
#pragma once

#include "core/mensajes.h"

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

// Answers every box with "Aceptar" and keeps its text.
class CapturaMensajes {
public:
    CapturaMensajes()
            : manejador_([this](const PeticionMensaje &p) {
                  Textos.append(p.texto);
                  return TModalResult(mrOk);
              })
    {
    }
    QStringList Textos;

private:
    ManejadorMensajesTemporal manejador_;
};

} // namespace pruebas
