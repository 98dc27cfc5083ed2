// What the backup tests write into and read out of folders: random bytes, a file written whole,
// a folder's files with their bytes, and a whole tree with its subfolders.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Every entry under a folder by its relative path: files with their bytes, folders (also empty
// ones) as the path with a trailing "/" and no bytes.
inline Contenido LeerArbol(const QString &carpeta, const QString &prefijo = {})
{
    Contenido c;
    QDir dir(carpeta);
    for (const QFileInfo &e :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        const QString ruta = prefijo + e.fileName();
        if (e.isDir() && !e.isSymLink()) {
            c[QFile::encodeName(ruta + u'/')] = {};
            c.merge(LeerArbol(e.filePath(), ruta + u'/'));
        } else {
            QFile f(e.filePath());
            if (f.open(QIODevice::ReadOnly))
                c[QFile::encodeName(ruta)] = f.readAll();
        }
    }
    return c;
}

} // namespace pruebas
