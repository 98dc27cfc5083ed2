/*
 * Provides the file, registry and launcher operations that the installation steps are built from.
 * Copies are decided by the versions listed in the MANIFIESTO.INI beside each file, not by the
 * file's contents or date, and a finished copy carries its manifest entry along to the
 * destination. Shared registry keys hold one letter per product in "Flags", so a key is given up
 * only when its last letter goes. Launchers and the menu are tied together by a common category.
 * Where a record of the installation is given, each file is noted in it before it is put in place.
 */
#include "installer/procs.h"

#include "installer/archivos.h"

#include "installer/raizdatos.h"
#include "installer/registroinstalacion.h"
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSet>

#include <optional>

namespace {

const QString kManifiesto = QStringLiteral("MANIFIESTO.INI");
const QString kVersion = QStringLiteral("Versión");
const QString kDescripcion = QStringLiteral("Descripción");
const QString kPaquetes = QStringLiteral("Paquetes");
const QString kFlags = QStringLiteral("Flags");

// Accepts one to four numbers separated by dots and leaves the missing ones at zero: "5.2" gives
// 5, 2, 0, 0. An empty text splits into one empty part, which is not a number, so it gives no
// version, as do negative or extra parts.
std::optional<TVersionFichero> LeerVersion(const QString &texto)
{
    const QStringList partes = texto.trimmed().split(u'.');
    if (partes.isEmpty() || partes.size() > 4)
        return std::nullopt;
    TVersionFichero v{0, 0, 0, 0};
    for (int i = 0; i < partes.size(); ++i) {
        bool ok = false;
        v[i] = partes[i].toInt(&ok);
        if (!ok || v[i] < 0)
            return std::nullopt;
    }
    return v;
}

QString TextoVersion(const TVersionFichero &v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

} // namespace

// With barra the result ends in "/", otherwise trailing ones are cut: "\datos\red" becomes
// "/datos/red/" or "/datos/red". An empty path stays empty, since adding a slash would turn it
// into the root, and the root itself is never cut to nothing.
QString NormalizarCarpeta(const QString &ruta, bool barra)
{
    QString r = ruta.trimmed();
    r.replace(u'\\', u'/');
    if (r.isEmpty())
        return r;
    if (barra) {
        if (!r.endsWith(u'/'))
            r += u'/';
        return r;
    }
    while (r.size() > 1 && r.endsWith(u'/'))
        r.chop(1);
    return r;
}

bool FicheroAccesible(const QString &ruta)
{
    if (ruta.isEmpty() || QFileInfo(ruta).isDir())
        return false;
    // Opening the file tests the actual right to read it; the destructor closes it again.
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly);
}

int CompararVersiones(const TVersionFichero &a, const TVersionFichero &b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

QString FicheroManifiesto(const QString &carpeta) { return QDir(carpeta).filePath(kManifiesto); }

namespace {

std::optional<TVersionFichero> VersionListada(const QString &fichero)
{
    const QFileInfo info(fichero);
    const text::IniFile ini(FicheroManifiesto(info.absolutePath()));
    if (!ini.sectionExists(info.fileName()))
        return std::nullopt;
    return LeerVersion(ini.readString(info.fileName(), kVersion));
}

} // namespace

TVersionFichero VersionFichero(const QString &fichero)
{
    return VersionListada(fichero).value_or(TVersionFichero{0, 0, 0, 0});
}

QString DescripcionFichero(const QString &fichero)
{
    const QFileInfo info(fichero);
    const text::IniFile ini(FicheroManifiesto(info.absolutePath()));
    return ini.readString(info.fileName(), kDescripcion);
}

bool FicheroVersionado(const QString &fichero) { return VersionListada(fichero).has_value(); }

QStringList PaquetesQueFaltan(const QString &carpeta)
{
    const text::IniFile ini(FicheroManifiesto(carpeta));
    QStringList paquetes;
    // A package named by several files is kept once, so it is queried once and the result follows
    // the order of first appearance.
    for (const QString &seccion : ini.readSections())
        for (const QString &p : ini.readString(seccion, kPaquetes).split(u' ', Qt::SkipEmptyParts))
            if (!paquetes.contains(p))
                paquetes << p;
    QStringList faltan;
    for (const QString &p : paquetes) {
        QProcess dpkg;
        dpkg.start(QStringLiteral("dpkg-query"),
                   {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), p});
        // The exit code is not enough: a package removed with its settings kept is still known to
        // dpkg, with another status. A query that cannot start or exceeds 30 seconds counts the
        // package as missing.
        const bool instalado = dpkg.waitForFinished(30000) && dpkg.exitCode() == 0 &&
                               dpkg.readAllStandardOutput().contains("install ok installed");
        if (!instalado)
            faltan << p;
    }
    return faltan;
}

// Returns false when the source cannot be read or a step fails, and true when the copy is skipped
// because the destination is newer. With 5.1 at the source and 5.2 at the destination the
// comparison gives -1 and nothing is copied, yet borrarOrigen still removes the source. Equal
// versions are copied again, and a source without a listed version is always copied.
bool CopiarSiMasReciente(const QString &carpetaOrigen, const QString &carpetaDestino,
                         const QString &nombre, bool borrarOrigen, TRegistroInstalacion *registro)
{
    const QString origen = QDir(carpetaOrigen).filePath(nombre);
    const QString destino = QDir(carpetaDestino).filePath(nombre);
    if (!FicheroAccesible(origen))
        return false;

    const std::optional<TVersionFichero> version = VersionListada(origen);
    bool copiar = true;
    if (version && FicheroAccesible(destino) &&
        CompararVersiones(*version, VersionFichero(destino)) < 0)
        copiar = false;

    bool bien = true;
    if (copiar) {
        QFile de(origen);
        // The data goes to a temporary file that replaces the destination only at commit, so a
        // copy that breaks off leaves the previous file whole.
        QSaveFile a(destino);
        bien = de.open(QIODevice::ReadOnly) && a.open(QIODevice::WriteOnly);
        while (bien && !de.atEnd()) {
            // Reads blocks of 1 MiB; an empty block before the end of the file means a read error
            // and stops the loop.
            const QByteArray trozo = de.read(1 << 20);
            bien = !trozo.isEmpty() && a.write(trozo) == trozo.size();
        }
        // Recorded before they are in place: a run cut right after still lists them.
        if (bien && registro) {
            registro->Anotar(TElementoInstalado::Tipo::Fichero,
                             QFileInfo(destino).absoluteFilePath());
            if (version)
                registro->Anotar(TElementoInstalado::Tipo::Fichero,
                                 QFileInfo(FicheroManifiesto(carpetaDestino)).absoluteFilePath());
        }
        if (bien) {
            // Only the execute bits come from the source; the rest is fixed at 0644, so a program
            // ends as 0755 if its source had all three. Set before commit, so the file never
            // appears under its final name with other modes.
            const QFileDevice::Permissions execs =
                de.permissions() &
                (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
            a.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ReadGroup | QFileDevice::ReadOther | execs);
            bien = a.commit();
        } else {
            a.cancelWriting();
        }
        if (bien && version) {
            // Written only after commit, so that the manifest does not announce a version that is
            // not in place. If this fails the result is false and the source is kept.
            text::IniFile ini(FicheroManifiesto(carpetaDestino));
            const text::IniFile fuente(FicheroManifiesto(carpetaOrigen));
            ini.writeString(nombre, kVersion, TextoVersion(*version));
            ini.writeString(nombre, kDescripcion, fuente.readString(nombre, kDescripcion));
            ini.writeString(nombre, kPaquetes, fuente.readString(nombre, kPaquetes));
            bien = ini.updateFile();
        }
    }
    // A failed copy keeps its source, so running again can still complete it.
    if (borrarOrigen && bien)
        QFile::remove(origen);
    return bien;
}

// Without recursivo the subfolders stay, and then so does the folder, because rmdir removes only
// empty ones. An empty path is refused because QDir would take it as the current folder.
void BorrarCarpeta(const QString &carpeta, bool recursivo)
{
    if (carpeta.isEmpty())
        return;
    QDir dir(carpeta);
    for (const QFileInfo &e :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A link to a folder is removed as a link, without entering the folder it points to.
        if (e.isDir() && !e.isSymLink()) {
            if (recursivo)
                BorrarCarpeta(e.filePath(), true);
        } else {
            QFile::setPermissions(e.filePath(),
                                  QFile::permissions(e.filePath()) | QFileDevice::WriteOwner);
            QFile::remove(e.filePath());
        }
    }
    QDir().rmdir(carpeta);
}

// ---- Letters ----

namespace {

// Opens the key without creating it; an empty name keeps the key already open.
bool AbrirClave(reg::Registry &registro, const QString &clave)
{
    if (clave.isEmpty())
        return registro.isKeyOpen();
    return registro.openKey(clave, false);
}

} // namespace

// Adding is repeatable: the letter goes in once. With an empty clave the caller's open key is used
// and left open.
void AnadirLetraProducto(reg::Registry &registro, const QString &clave)
{
    if (!AbrirClave(registro, clave))
        return;
    const QString flags = registro.readString(kFlags);
    if (!flags.contains(LetraProducto))
        registro.writeString(kFlags, flags + LetraProducto);
    if (!clave.isEmpty())
        registro.closeKey();
}

int ContarOtrosProductos(reg::Registry &registro, const QString &clave)
{
    if (!AbrirClave(registro, clave))
        return 0;
    const QString flags = registro.readString(kFlags);
    if (!clave.isEmpty())
        registro.closeKey();
    if (flags.isEmpty())
        return 0;
    // The product's own letter is not counted: three letters give 2 when it is among them and 3
    // when it is not.
    return flags.contains(LetraProducto) ? int(flags.size()) - 1 : int(flags.size());
}

// True only when this call took out the last letter; a key that did not hold the letter gives
// false and stays. True does not mean that the key is gone: with subkeys it is kept unless forzar
// is given.
bool QuitarLetraProducto(reg::Registry &registro, const QString &clave, bool forzar)
{
    if (!AbrirClave(registro, clave))
        return false;
    // The path is taken while the key is open, since it is closed before being deleted. This also
    // closes a key that the caller had open.
    const QString ruta = registro.currentPath();
    QString flags = registro.readString(kFlags);
    bool vacia = false;
    if (flags.contains(LetraProducto)) {
        flags.remove(LetraProducto);
        registro.writeString(kFlags, flags);
        vacia = flags.isEmpty();
    }
    const bool conSubclaves = registro.hasSubKeys();
    registro.closeKey();
    if (vacia && (!conSubclaves || forzar))
        registro.deleteKey(ruta);
    return vacia;
}

// Empty here means without subkeys: values are not looked at and go with the key.
void BorrarClaveSiVacia(reg::Registry &registro, const QString &clave, bool forzar)
{
    if (!AbrirClave(registro, clave))
        return;
    const QString ruta = registro.currentPath();
    const bool conSubclaves = registro.hasSubKeys();
    registro.closeKey();
    if (!conSubclaves || forzar)
        registro.deleteKey(ruta);
}

// ---- Launchers ----

namespace {

// A value of a desktop entry: line breaks and backslashes escaped as the format asks.
QString Valor(const QString &texto)
{
    QString v = texto;
    // Backslashes come first; otherwise those added for the line breaks would be doubled too.
    v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'\n', QStringLiteral("\\n"));
    v.replace(u'\r', QStringLiteral("\\r"));
    return v;
}

// An argument of Exec, quoted with the characters the format reserves escaped.
QString ArgumentoExec(const QString &ruta)
{
    QString a;
    for (QChar c : ruta) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            a += u'\\';
        a += c;
    }
    a.replace(u'%', QStringLiteral("%%"));
    // Two levels of escaping apply, the quoted argument's and then the value's: /opt/a$b becomes
    // /opt/a\$b in the loop and "/opt/a\\$b" in the file. The doubled percent sign keeps it from
    // being read as a field code.
    return Valor(u'"' + a + u'"');
}

} // namespace

QString TextoLanzador(const TEntradaEscritorio &l)
{
    QString t = QStringLiteral("[Desktop Entry]\n"
                               "Type=Application\n"
                               "Version=1.0\n");
    t += QStringLiteral("Name=") + Valor(l.nombre) + u'\n';
    if (!l.comentario.isEmpty())
        t += QStringLiteral("Comment=") + Valor(l.comentario) + u'\n';
    t += QStringLiteral("Exec=") + ArgumentoExec(l.programa) + u'\n';
    if (!l.icono.isEmpty())
        t += QStringLiteral("Icon=") + Valor(l.icono) + u'\n';
    // The last category is the one that TextoMenu includes, so the two texts must change together.
    t += QStringLiteral("Terminal=false\n"
                        "Categories=Office;Finance;X-Zidividir-5;\n");
    return t;
}

QString TextoDirectorioMenu()
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Directory\n"
                          "Version=1.0\n"
                          "Name=Zidividir 5\n"
                          "Icon=applications-office\n");
}

QString TextoMenu()
{
    // The outer name makes the file merge into the desktop's applications menu. The directory
    // entry from TextoDirectorioMenu must be saved under the name given in Directory for the
    // sub-menu to find its title and icon.
    return QStringLiteral("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                          "<Menu>\n"
                          "  <Name>Applications</Name>\n"
                          "  <Menu>\n"
                          "    <Name>Zidividir 5</Name>\n"
                          "    <Directory>quantoria-zidividir5.directory</Directory>\n"
                          "    <Include>\n"
                          "      <Category>X-Zidividir-5</Category>\n"
                          "    </Include>\n"
                          "  </Menu>\n"
                          "</Menu>\n");
}

void CrearLanzador(const TEntradaEscritorio &lanzador, const QString &carpeta,
                   TRegistroInstalacion *registro)
{
    // A program that is not there gives no launcher and no error, and the folder is not made for
    // it.
    if (!QFileInfo(lanzador.programa).isFile())
        return;
    if (registro)
        HacerCarpeta(carpeta, *registro);
    else if (!QDir().mkpath(carpeta))
        throw ErrorInstalacion(1, carpeta);
    const QString nombre = QStringLiteral("quantoria-%1.desktop").arg(lanzador.id);
    const QString ruta = QDir(carpeta).filePath(nombre);
    // As with the copies, an existing launcher is replaced only at commit, so a failed write
    // leaves it as it was.
    QSaveFile f(ruta);
    const QByteArray bytes = TextoLanzador(lanzador).toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw ErrorInstalacion(3, nombre, f.errorString());
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                     QFileDevice::ReadOther);
    // Recorded before it is in place: a run cut right after still lists it.
    if (registro)
        registro->Anotar(TElementoInstalado::Tipo::Lanzador, QFileInfo(ruta).absoluteFilePath());
    if (!f.commit())
        throw ErrorInstalacion(3, nombre, f.errorString());
}
