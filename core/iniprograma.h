// The program INI of the workstation and the start and end of the program's shared units.
//
// Quantoria.ini lives in the program's writable folder (DirLocal) and holds, per workstation and
// user, the data root, the printer choice, hints, e-mail choices, the background and the data
// module's options (core/opcionesdm.h). It is read once at start-up, before any window exists, and
// written back once when the program ends. "Directorio de red" is written only by the installer.
//
// Failures that make running impossible (no data root, a data root that cannot be reached) throw
// EFinPrograma carrying the message; the program's main shows it and ends.
#pragma once

#include "core/errores.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace text {
class IniFile;
}

// A failure after which the program cannot go on. The caller shows it (MostrarFallo) and ends the
// process; an empty message means the user chose to stop and nothing is shown.
class EFinPrograma : public EQuantoria {
public:
    explicit EFinPrograma(const QString &mensaje) : EQuantoria(mensaje) {}
};

// Sets the organisation and application names of the running program ("Verozera",
// "Quantoria"), from which DirectorioPrograma derives the program's folder. Every program of the
// suite that reads or writes the program INI calls it first.
void NombrarPrograma();

// The program's writable folder of this user, with a trailing "/", created when missing:
// QStandardPaths::AppLocalDataLocation (named after the organisation and application names the
// program's main sets), or the folder fixed by FijarDirectorioPrograma.
QString DirectorioPrograma();
// Fixes the folder DirectorioPrograma answers (an empty text restores the standard one) and
// returns the folder fixed before. For tests.
QString FijarDirectorioPrograma(const QString &carpeta);

// The program INI of this user: DirectorioPrograma() + "Quantoria.ini".
QString FicheroIniPrograma();

// The machine-wide program INI that a system-wide installation writes, holding only "Directorio
// de red": the first folder of XDG_CONFIG_DIRS (/etc/xdg) + "quantoria/Quantoria.ini", or the
// file fixed by FijarFicheroIniSistema (which returns the one fixed before; an empty text
// restores the standard one; for tests).
QString FicheroIniSistema();
QString FijarFicheroIniSistema(const QString &fichero);

// The data root from the open program INI's key "Directorio de red" of "General" (or, when the
// user's INI lacks it, of the machine-wide one), with a trailing "/". Throws EFinPrograma when the key is missing or empty, or when the folder is not an absolute
// path to a folder that can be reached.
QString LeerDirectorioRed(const text::IniFile &ini);

// Loads the program INI: sets FicheroIni, DirLocal, DirRed and DirDatos, the printer choice and
// the other settings of core/estado.h, then the data module's options. A missing file reads as
// all defaults. Throws EFinPrograma as LeerDirectorioRed does, and when the file exists but
// cannot be read. With no printer installed the error
// "Su equipo no tiene configurada ninguna impresora..." is shown and the load goes on.
void CargarIniPrograma();
// Writes the settings and the data module's options back into the program INI, keeping every
// other key. "Directorio de red" is never written. False (after an error message) when the file
// cannot be written; the file on disk is then unchanged.
bool GuardarIniPrograma();

// The two halves of the above that work on an open file, for callers that hold one.
void LeerIniPrograma(const text::IniFile &ini);
void EscribirIniPrograma(text::IniFile &ini);

// The printers of the system as the printer choice sees them.
struct TImpresorasSistema {
    QStringList Nombres;
    QString PorOmision; // empty when the system names none
};
// The installed printers: the system's, or those of the source a test fixed.
TImpresorasSistema ImpresorasInstaladas();
// Replaces the source of the printer list (an empty function restores the system's) and returns
// the previous replacement. For tests.
std::function<TImpresorasSistema()>
FijarFuenteImpresoras(std::function<TImpresorasSistema()> fuente);

// The start of the program's shared state, before the first window: the program's number and
// date formats fixed, the program INI loaded, the company cleared, the interface font chosen
// ("Tahoma" when installed, else the application's font) and the web browser found (the
// desktop's program for ".html", else ".htm": ProgramaNavegador, core/serviciosventanas.h).
// Throws EFinPrograma.
void InicializarBasico();
// The end: the program INI written back when it was loaded.
void FinalizarBasico();
// The start and end of the program-wide lists and flags: empty lists, sizes, colours and batches
// off.
void InicializarComun();
void FinalizarComun();
