#include "core/carpetasmodulos.h"

#include "platform/registry/regfile.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kDirectorio = QStringLiteral("Directorio");

// "Directorio" of the key as the machine-wide files give it, and whether the user's file has one.
struct Origen {
    QString sistema;
    QString delUsuario; // the user's own "Directorio", if any
};

Origen LeerOrigen(const QString &clave)
{
    const QString plegada = reg::foldKey(QStringLiteral("HKEY_LOCAL_MACHINE") + clave);
    Origen o;
    for (const QString &f : reg::Registry::machineFiles())
        for (const reg::RegValue &v : reg::readRegFile(f).document.values(plegada))
            if (v.name.compare(kDirectorio, Qt::CaseInsensitive) == 0 && !v.text.isEmpty())
                o.sistema = v.text;
    for (const reg::RegValue &v :
         reg::readRegFile(reg::Registry::userFile()).document.values(plegada))
        if (v.name.compare(kDirectorio, Qt::CaseInsensitive) == 0 && !v.text.isEmpty())
            o.delUsuario = v.text;
    return o;
}

// Mirrors the folder: subfolders made, files linked; what is already there is kept.
void Reflejar(const QString &sistema, const QString &propia)
{
    QDir().mkpath(propia);
    for (const QFileInfo &e :
         QDir(sistema).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString destino = QDir(propia).filePath(e.fileName());
        if (e.isDir() && !e.isSymLink())
            Reflejar(e.filePath(), destino);
        else if (!QFileInfo(destino).exists() && !QFileInfo(destino).isSymLink())
            QFile::link(e.absoluteFilePath(), destino);
    }
}

void Escribir(const QString &clave, const QString &carpeta)
{
    reg::Registry r(reg::RootKey::LocalMachine);
    if (r.openKey(clave, true))
        r.writeString(kDirectorio, carpeta);
}

} // namespace

void PrepararCarpetasModulos(const QString &datosUsuario)
{
    const QString datos =
        datosUsuario.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            : datosUsuario;
    const QString base = QDir(datos).filePath(QStringLiteral("Verozera"));
    for (const char *modulo : {"AEAT", "Dorizev"}) {
        const QString clave = QStringLiteral("\\SOFTWARE\\Verozera\\") + QLatin1String(modulo);
        const Origen o = LeerOrigen(clave);
        const QString propia = QDir(base).filePath(QLatin1String(modulo));
        // The mirror made at an earlier start is brought up to date; a folder of the user's own
        // choice is kept.
        if (o.sistema.isEmpty() || !QFileInfo(o.sistema).isDir() ||
            (!o.delUsuario.isEmpty() && o.delUsuario != propia))
            continue;
        Reflejar(o.sistema, propia);
        Escribir(clave, propia);
        if (QLatin1String(modulo) != QLatin1String("AEAT"))
            continue;
        // The tax-form keys name subfolders of the system's tax-form folder.
        for (const char *forma : {"Trimestrales", "190", "180", "390", "347"}) {
            const QString sub = clave + QStringLiteral("\\") + QLatin1String(forma);
            const Origen s = LeerOrigen(sub);
            const QString relativa = QDir(o.sistema).relativeFilePath(s.sistema);
            if (s.sistema.isEmpty() || relativa.startsWith(QLatin1String("..")))
                continue;
            Escribir(sub, QDir::cleanPath(QDir(propia).filePath(relativa)));
        }
    }
}
