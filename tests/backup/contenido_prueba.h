// What the backup tests write into and read out of folders: random bytes, a file written whole,
// and a folder's files with their bytes.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <map>

namespace pruebas {

using Contenido = std::map<QByteArray, QByteArray>; // file name -> bytes

inline QByteArray Aleatorios(qsizetype n, quint32 semilla)
{
    QRandomGenerator g(semilla);
    QByteArray b(n, Qt::Uninitialized);
    for (char &c : b)
        c = static_cast<char>(g.bounded(256));
    return b;
}

inline void Escribir(const QString &ruta, const QByteArray &datos)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(ruta);
    ASSERT_EQ(f.write(datos), datos.size());
}

// Every ordinary file of a folder with its bytes (names as bytes, so 0xAC names count too).
inline Contenido Leer(const QString &carpeta)
{
    Contenido c;
    QDir dir(carpeta);
    for (const QString &n : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile f(dir.filePath(n));
        if (f.open(QIODevice::ReadOnly))
            c[QFile::encodeName(n)] = f.readAll();
    }
    return c;
}

} // namespace pruebas
