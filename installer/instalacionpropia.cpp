/*
 * Sets up a computer used alone as its own server: it works out the per-user folders, tells
 * whether the program could start and fills in the layout that InstalarServidorPropio carries out.
 * The folder functions only build paths from the user's generic data location; the preparing ones
 * write to the disk and the registry, each under its own umask object. The e-mail and tax-form
 * steps write their registry key only when it names no folder yet, so an earlier choice survives a
 * repeated run.
 */
#include "installer/instalacionpropia.h"

#include "core/claves.h"
#include "core/iniprograma.h"
#include "installer/instalacion.h"
#include "installer/mascara.h"
#include "installer/raizdatos.h"
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString DirectorioDatosPropio()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::fromNativeSeparators(QDir(base).filePath(QStringLiteral("Verozera/Datos"))) + u'/';
}

bool InstalacionPreparada()
{
    const text::IniFile ini(FicheroIniPrograma());
    if (!ini.errorString().isEmpty())
        return false;
    try {
        // The value read is not used: what matters is whether the call throws EFinPrograma, which
        // becomes false here. Any other exception reaches the caller.
        LeerDirectorioRed(ini);
        return true;
    } catch (const EFinPrograma &) {
        return false;
    }
}

void PrepararInstalacionPropia(const QString &dirRed, const QString &carpetaProgramas)
{
    // Declared first so that it covers every step below. PrepararCorreoPropio makes a second one,
    // which saves 022 and puts 022 back, and this one then restores the caller's umask.
    const TMascaraInstalacion mascara;
    TDisposicion disposicion = DisposicionUsuario();
    disposicion.programa = carpetaProgramas;
    // Launchers only for programs that were named: the default folder belongs to the installer's
    // own per-user installation, which makes its launchers itself.
    if (carpetaProgramas.isEmpty())
        disposicion.aplicaciones.clear();
    InstalarServidorPropio(disposicion, dirRed);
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
    const TMascaraInstalacion mascara;
    if (!DirectorioRegistrado(ClaveDorizev).isEmpty())
        return;
    // The folder itself is made when the program first finds it (LocalizarDorizev).
    const QString carpeta = DirectorioCorreoPropio();
    reg::Registry registro(reg::RootKey::LocalMachine);
    if (!registro.openKey(ClaveDorizev, true) ||
        !registro.writeString(QStringLiteral("Directorio"), carpeta))
        throw ErrorInstalacion(3, reg::Registry::userFile(), registro.errorString());
}

QString DirectorioModelosPropio()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::fromNativeSeparators(QDir(base).filePath(QStringLiteral("Verozera/AEAT"))) + u'/';
}

void PrepararModelosPropios(const QStringList &carpetasLibrerias)
{
    const TMascaraInstalacion mascara;
    const QString carpeta = DirectorioModelosPropio();
    // Making the subfolder also makes its parent, where the links go.
    if (!QDir().mkpath(carpeta + QStringLiteral("trimestrales")))
        throw ErrorInstalacion(3, carpeta, QStringLiteral("No se puede crear la carpeta."));
    for (const QString &origen : carpetasLibrerias)
        for (const QFileInfo &lib :
             QDir(origen).entryInfoList({QStringLiteral("lib*.so")}, QDir::Files)) {
            const QString destino = carpeta + lib.fileName();
            // QFile::link fails when the name exists, so an earlier link goes first; a missing one
            // is no error. With the same library name in two folders, the later folder wins.
            QFile::remove(destino);
            if (!QFile::link(lib.absoluteFilePath(), destino))
                throw ErrorInstalacion(3, destino, QStringLiteral("No se puede crear el enlace."));
        }
    // The links are renewed even when the key already names a folder; only the key is left alone.
    if (!DirectorioRegistrado(ClaveAEAT).isEmpty())
        return;
    reg::Registry registro(reg::RootKey::LocalMachine);
    if (!registro.openKey(ClaveAEAT, true) ||
        !registro.writeString(QStringLiteral("Directorio"), carpeta))
        throw ErrorInstalacion(3, reg::Registry::userFile(), registro.errorString());
}
