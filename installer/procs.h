// Unit Procs: what the installer needs of the system. Folders and file versions, copying a file
// only when it is not older, the letters that record which of the maker's products share a
// registry key, and the launchers of the desktop's menu.
//
// Programs and ".so" libraries carry no version resource: the build writes a manifest beside them
// ("MANIFIESTO.INI", one section per file name with "Versión" as "a.b.c.d", "Descripción" and
// "Paquetes", the Debian packages it needs separated by blanks), and VersionFichero and
// DescripcionFichero read it.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace reg {
class Registry;
}

class TRegistroInstalacion;

// The product's letter in the Flags of the maker's shared keys.
inline constexpr QChar LetraProducto = u'Q';

// ---- Folders and files ----

// Trims blanks; with barra true adds a trailing "/" when missing; with false removes trailing
// ones, but the bare root "/" keeps its "/". An empty path stays empty. "\" counts as "/".
QString NormalizarCarpeta(const QString &ruta, bool barra);

// True when the path names a file that can be opened for reading (a folder, a missing or an
// unreadable file give false).
bool FicheroAccesible(const QString &ruta);

// ---- Versions ----

using TVersionFichero = std::array<int, 4>; // major, minor, release, build

// Negative, zero or positive as a is lower, equal or higher, component by component from the
// major number; the first differing component decides.
int CompararVersiones(const TVersionFichero &a, const TVersionFichero &b);

// The manifest of a folder: its "MANIFIESTO.INI".
QString FicheroManifiesto(const QString &carpeta);
// The version of the file as the manifest of its folder gives it; zeros when the manifest does not
// list it (or has no valid "Versión").
TVersionFichero VersionFichero(const QString &fichero);
// Its "Descripción"; empty when not listed.
QString DescripcionFichero(const QString &fichero);
// True when the manifest of its folder lists the file with a version (a program or a library).
bool FicheroVersionado(const QString &fichero);

// The Debian packages the manifest of the folder names (every file's "Paquetes", each once, in
// order) that are not installed on this computer, as dpkg-query sees them. Empty when all are.
QStringList PaquetesQueFaltan(const QString &carpeta);

// ---- Copies ----

// Copies carpetaOrigen/nombre over carpetaDestino/nombre unless the file is versioned (listed in
// the source folder's manifest), the target exists and the source's version is lower than the
// target's: then nothing is copied and the result stays true. A missing or unreadable source
// gives false and nothing else happens. The copy is written whole under a temporary name and then
// renamed; the result is its success; the copied file is writable by its owner, keeps the
// source's execute bits and, when versioned, its manifest entry goes with it. With borrarOrigen
// the source is deleted afterwards, but only when the file was copied or skipped as older: a
// failed copy keeps it. Each file put in place is recorded when a record is given.
bool CopiarSiMasReciente(const QString &carpetaOrigen, const QString &carpetaDestino,
                         const QString &nombre, bool borrarOrigen,
                         TRegistroInstalacion *registro = nullptr);

// Deletes every file of the folder (and, recursive, its subfolders), then the folder itself when
// it is left empty. Nothing for an empty path; failures are silent.
void BorrarCarpeta(const QString &carpeta, bool recursivo);

// ---- Letters of the shared keys ----
// Every product of the maker writes its letter into the Flags of each shared key it uses; a key is
// removed only when no letter is left. An empty key name means the key already open in registro.

// Adds the product's letter to Flags of the key (opened without creating: nothing when missing).
void AnadirLetraProducto(reg::Registry &registro, const QString &clave);
// The letters in Flags other than the product's: its length minus one when it holds the letter;
// 0 for a missing key or an empty Flags.
int ContarOtrosProductos(reg::Registry &registro, const QString &clave);
// Removes the product's letter from Flags. True when the letter was there and nothing is left;
// then the key is deleted when it has no subkeys or forzar is true. False for a missing key.
bool QuitarLetraProducto(reg::Registry &registro, const QString &clave, bool forzar);
// Deletes the key when it exists and has no subkeys, or always with forzar.
void BorrarClaveSiVacia(reg::Registry &registro, const QString &clave, bool forzar);

// ---- Launchers ----

// A desktop entry for the desktop's application menu (freedesktop Desktop Entry Specification):
// file name "quantoria-<id>.desktop", in the sub-menu "Zidividir 5" of the menu.
struct TEntradaEscritorio {
    QString id; // "quantoria", "resguardo": part of the file name
    QString nombre; // Name: "Zidividir 5"
    QString programa; // the program's path (Exec, quoted)
    QString comentario; // Comment
    QString icono; // Icon: a theme icon's name
};

// The text of the desktop entry: Type Application, Name, Comment, Exec, Icon, Categories Office
// with the sub-menu's category "X-Zidividir-5", Terminal false.
QString TextoLanzador(const TEntradaEscritorio &lanzador);
// The directory entry "quantoria-zidividir5.directory" that names the sub-menu.
QString TextoDirectorioMenu();
// The menu file (freedesktop Desktop Menu Specification) merged into the applications menu: the
// sub-menu "Zidividir 5" with the launchers of the category "X-Zidividir-5".
QString TextoMenu();

// Writes the launcher into carpeta (the applications folder; created when missing), whole under a
// temporary name then renamed, and records it. Nothing when its program does not exist. Throws
// ErrorInstalacion 1 for the folder, 3 for the file.
void CrearLanzador(const TEntradaEscritorio &lanzador, const QString &carpeta,
                   TRegistroInstalacion *registro = nullptr);
