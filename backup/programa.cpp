/*
 * Serves the backup program around the copy itself: it reads the command-line order, remembers the
 * last folder used for each company in an INI file of the data root, and finds the removable disks
 * that are mounted. Disks come from the kernel's mount table, filtered by what sysfs says of each
 * device; the variant that takes both sources as arguments does the work, so it can run on any
 * text and folder.
 */
#include "backup/programa.h"

#include "platform/text/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace resguardo {

namespace {

const QString kEmpresa = QStringLiteral("EMPRESA");

QString FicheroIni(const QString &raizDatos)
{
    return QDir(raizDatos).filePath(QStringLiteral("Resguardo.INI"));
}

// The mount table's octal escapes ("\040" for a blank).
QString SinEscapes(const QString &campo)
{
    // Works on bytes because an escape stands for one byte, which may be only part of a UTF-8
    // character. "/media/MI\040DISCO" becomes "/media/MI DISCO"; a backslash without three octal
    // digits after it is kept.
    QByteArray bytes = campo.toUtf8(), salida;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\' && i + 3 < bytes.size()) {
            bool ok = false;
            const int valor = bytes.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                salida.append(char(valor));
                i += 3;
                continue;
            }
        }
        salida.append(bytes[i]);
    }
    return QString::fromUtf8(salida);
}

bool Extraible(const QString &carpetaBloques, const QString &dispositivo)
{
    // A partition's folder holds no "removable"; its disk's (the folder above, resolved) does.
    const QString propio = carpetaBloques + u'/' + dispositivo;
    // The entries of /sys/class/block are links, so the path is resolved first: "sdb1" leads to a
    // folder inside that of "sdb", where ".." finds the disk. A device without an entry counts as
    // not removable.
    const QString real = QFileInfo(propio).canonicalFilePath();
    if (real.isEmpty())
        return false;
    for (const QString &f : {real + QStringLiteral("/removable"),
                             QDir::cleanPath(real + QStringLiteral("/../removable"))}) {
        QFile fichero(f);
        // The first of the two files that opens decides.
        if (fichero.open(QIODevice::ReadOnly))
            return fichero.readAll().trimmed() == "1";
    }
    return false;
}

} // namespace

Orden LeerOrden(const QStringList &argumentos)
{
    // Arguments past the second are ignored; too few, or an unknown letter, give a default Orden.
    if (argumentos.size() < 2)
        return {};
    if (argumentos[0] == QStringLiteral("h"))
        return {Orden::Hacer, argumentos[1]};
    if (argumentos[0] == QStringLiteral("r"))
        return {Orden::Restaurar, argumentos[1]};
    return {};
}

QString LeerUltimaCarpeta(const QString &raizDatos, const QString &codigo,
                          const QString &porDefecto)
{
    const text::IniFile ini(FicheroIni(raizDatos));
    const QString carpeta = ini.readString(kEmpresa, codigo);
    return carpeta.isEmpty() ? porDefecto : carpeta;
}

bool GuardarUltimaCarpeta(const QString &raizDatos, const QString &codigo, const QString &carpeta,
                          QString *error)
{
    text::IniFile ini(FicheroIni(raizDatos));
    // Stops before writing when the INI did not load, so a file that could not be read is not
    // replaced by one holding this company alone.
    if (!ini.errorString().isEmpty()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    ini.writeString(kEmpresa, codigo, carpeta);
    if (ini.updateFile())
        return true;
    if (error)
        *error = ini.errorString();
    return false;
}

QStringList DiscosExtraibles(const QString &montajes, const QString &carpetaBloques)
{
    QStringList discos;
    for (const QString &linea : montajes.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList campos = linea.split(u' ', Qt::SkipEmptyParts);
        if (campos.size() < 2 || !campos[0].startsWith(QStringLiteral("/dev/")))
            continue;
        const QString dispositivo = QFileInfo(campos[0]).fileName();
        if (Extraible(carpetaBloques, dispositivo))
            discos.append(SinEscapes(campos[1]));
    }
    return discos;
}

QStringList DiscosExtraibles()
{
    QFile montajes(QStringLiteral("/proc/self/mounts"));
    if (!montajes.open(QIODevice::ReadOnly))
        return {};
    return DiscosExtraibles(QString::fromUtf8(montajes.readAll()),
                            QStringLiteral("/sys/class/block"));
}

QString ElegirDisco(const QString &elegido, const QStringList &montados)
{
    const QString limpio = QDir::cleanPath(elegido);
    // Compares cleaned paths, so "/media/usb/" finds "/media/usb", but returns the path as listed.
    // Without a match a single mounted disk is taken; none or several give an empty text, as there
    // is no clear choice.
    for (const QString &m : montados)
        if (QDir::cleanPath(m) == limpio)
            return m;
    return montados.size() == 1 ? montados.front() : QString();
}

QString NombreVisible(const QString &nombre)
{
    // Only a name wholly in capitals is changed: "DATOS UNO" shows as "Datos uno", while "Datos
    // Uno" stays as it is.
    if (nombre.isEmpty() || nombre != nombre.toUpper())
        return nombre;
    return nombre.left(1) + nombre.mid(1).toLower();
}

} // namespace resguardo
