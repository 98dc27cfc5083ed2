// A computer for the installer's tests in one temporary folder: a user's folders (data, settings,
// registry store, applications menu) and a folder of small install archives, so that a whole
// installation and uninstallation run in a fraction of a second.
#pragma once

#include "installer/instalacion.h"
#include "installer/registroinstalacion.h"
#include "platform/registry/regfile.h"
#include "platform/registry/registry.h"
#include "tests/installer/zip_prueba.h"
#include "tests/qt_printers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The per-user layout of a user whose home is `casa`.
inline TDisposicion DisposicionEn(const QString &casa)
{
    TDisposicion d;
    d.raiz = casa + u"/.local/share/"_qs;
    d.aplicaciones = casa + u"/.local/share/applications"_qs;
    d.directoriosMenu = casa + u"/.local/share/desktop-directories"_qs;
    d.menus = casa + u"/.config/menus/applications-merged"_qs;
    d.registro = casa + u"/.config/quantoria/registro.reg"_qs;
    d.iniPrograma = casa + u"/.local/share/Verozera/Quantoria/Quantoria.ini"_qs;
    d.datosPropuestos = casa + u"/.local/share/Verozera/Datos/"_qs;
    return d;
}

inline void EscribirFichero(const QString &ruta, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
    f.write(bytes);
}

// The manifest entry of a program of that version (no Debian package needed).
inline QByteArray Manifiesto(const QByteArray &programa, const QByteArray &version,
                             const QByteArray &descripcion = "Zidividir 5")
{
    return "[" + programa + "]\nVersión=" + version + "\nDescripción=" + descripcion +
           "\nPaquetes=\n";
}

// Small install archives in `origen`: the program (a script standing for it), the e-mail module,
// the quarterly tax forms and the 390; the licence and the installer itself beside them.
inline void CrearOrigen(const QString &origen, const QByteArray &version = "5.0.0.0")
{
    QDir().mkpath(origen);
    CrearZip(origen + u"/PROG1.ZIP"_qs, {{"quantoria", "#!/bin/sh\nexit 0\n", S_IFREG | 0755},
                                         {"MANIFIESTO.INI", Manifiesto("quantoria", version)},
                                         {"ayuda/manual.txt", "Manual"}});
    CrearZip(origen + u"/PROG2.ZIP"_qs, {{"servidor.txt", "servidor"}});
    CrearZip(origen + u"/PROG3.ZIP"_qs, {{"maquet.txt", "editor"}});
    CrearZip(origen + u"/PROGE.ZIP"_qs, {{"extras.txt", "extras"}});
    CrearZip(origen + u"/DORIZEV.ZIP"_qs, {{"dorizev.txt", "correo"}});
    CrearZip(origen + u"/MOD1.ZIP"_qs, {{"libzareroz.so", QByteArray(64, 'z')},
                                        {"MANIFIESTO.INI", Manifiesto("libzareroz.so", version)}});
    CrearZip(origen + u"/MOD2.ZIP"_qs, {{"mod190.txt", "190"}});
    CrearZip(origen + u"/MOD3.ZIP"_qs, {{"mod180.txt", "180"}});
    CrearZip(origen + u"/MOD5.ZIP"_qs, {{"mod347.txt", "347"}});
    CrearZip(origen + u"/MOD4.ZIP"_qs, {{"libvorm390.so", QByteArray(48, 'v')},
                                        {"MANIFIESTO.INI", Manifiesto("libvorm390.so", version)}});
    EscribirFichero(origen + u"/LICENCIA.TXT"_qs, "Contrato de prueba.\n");
    EscribirFichero(origen + u"/rirarezi"_qs, "#!/bin/sh\nexit 0\n");
}

// Every file under the folder (relative path and a digest of its bytes, but of tables), every key and value of
// the registry store and the record's items, sorted: what an installation left, whatever the
// order it left it in.
inline QStringList Estado(const QString &carpeta, const TDisposicion &d)
{
    QStringList lineas;
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        const QFileInfo info(ruta);
        if (ruta == d.registro || ruta == d.FicheroRegistro() || ruta.endsWith(u".lock"_qs))
            continue;
        QString linea = QDir(carpeta).relativeFilePath(ruta);
        // Tables and their templates carry the time they were written in their header: they are
        // compared by name.
        const QString sufijo = info.suffix().toUpper();
        const bool tabla = sufijo == u"_BF"_qs || sufijo == u"_DX"_qs || sufijo == u"DBF"_qs ||
                           sufijo == u"MDX"_qs || sufijo == u"DBT"_qs;
        if (info.isFile() && !info.isSymLink() && !tabla) {
            QFile f(ruta);
            if (f.open(QIODevice::ReadOnly))
                linea +=
                    u' ' +
                    QString::fromLatin1(
                        QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
        } else if (info.isDir()) {
            linea += u'/';
        }
        lineas << linea;
    }
    const reg::RegDocument doc = reg::readRegFile(d.registro).document;
    for (const QString &k : doc.keys()) {
        lineas << u"clave "_qs + k;
        for (const reg::RegValue &v : doc.values(reg::foldKey(k)))
            lineas << u"valor "_qs + k + u'|' + v.name + u'=' + v.text;
    }
    for (const TElementoInstalado &e : TRegistroInstalacion::Leer(d.FicheroRegistro()))
        lineas << u"anotado "_qs + QString::number(int(e.tipo)) + u' ' + e.ruta + u' ' + e.nombre;
    lineas.sort();
    return lineas;
}

// The lines of `obtenido` that `esperado` lacks ("+") and those it lacks ("-"); empty when equal.
inline std::string Diferencias(const QStringList &obtenido, const QStringList &esperado)
{
    QStringList d;
    for (const QString &l : obtenido)
        if (!esperado.contains(l))
            d << u"+ "_qs + l;
    for (const QString &l : esperado)
        if (!obtenido.contains(l))
            d << u"- "_qs + l;
    return d.join(u'\n').toStdString();
}

// Copies the folder's tree (files, folders; links as links) into destino, which must not exist.
inline void CopiarArbol(const QString &origen, const QString &destino)
{
    QDir().mkpath(destino);
    for (const QFileInfo &e : QDir(origen).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot)) {
        const QString a = QDir(destino).filePath(e.fileName());
        if (e.isSymLink())
            QFile::link(e.symLinkTarget(), a);
        else if (e.isDir())
            CopiarArbol(e.filePath(), a);
        else
            QFile::copy(e.filePath(), a);
    }
}

} // namespace
