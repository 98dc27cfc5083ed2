#include "installer/instalacionpropia.h"

#include "core/claves.h"
#include "core/iniprograma.h"
#include "installer/raizdatos.h"
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DirectorioDatosPropio()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::fromNativeSeparators(QDir(base).filePath(QStringLiteral("QuantoriaDatos"))) + u'/';
}

bool InstalacionPreparada()
{
    const text::IniFile ini(FicheroIniPrograma());
    if (!ini.errorString().isEmpty())
        return false;
    try {
        LeerDirectorioRed(ini);
        return true;
    } catch (const EFinPrograma &) {
        return false;
    }
}

void PrepararInstalacionPropia(const QString &dirRed)
{
    QString carpeta = QDir::fromNativeSeparators(QDir(dirRed).absolutePath());
    if (!carpeta.endsWith(u'/'))
        carpeta += u'/';
    InstalarRaizDatos(carpeta);

    text::IniFile ini(FicheroIniPrograma());
    if (!ini.errorString().isEmpty())
        throw ErrorInstalacion(3, ini.fileName(), ini.errorString());
    ini.writeString(QStringLiteral("General"), QStringLiteral("Directorio de red"), carpeta);
    if (!ini.updateFile())
        throw ErrorInstalacion(3, ini.fileName(), ini.errorString());

    reg::Registry registro(reg::RootKey::LocalMachine);
    if (!registro.openKey(ClaveProducto, true) ||
        !registro.writeString(QStringLiteral("Versión"), QStringLiteral("S")))
        throw ErrorInstalacion(3, reg::Registry::userFile(), registro.errorString());
    PrepararCorreoPropio();
}

QString DirectorioCorreoPropio()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::fromNativeSeparators(QDir(base).filePath(QStringLiteral("QuantoriaCorreo"))) +
           u'/';
}

void PrepararCorreoPropio()
{
    if (!DirectorioRegistrado(ClaveDorizev).isEmpty())
        return;
    // The folder itself is made when the program first finds it (LocalizarDorizev).
    const QString carpeta = DirectorioCorreoPropio();
    reg::Registry registro(reg::RootKey::LocalMachine);
    if (!registro.openKey(ClaveDorizev, true) ||
        !registro.writeString(QStringLiteral("Directorio"), carpeta))
        throw ErrorInstalacion(3, reg::Registry::userFile(), registro.errorString());
}
