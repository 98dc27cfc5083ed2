// A per-user installation that is its own server, for one computer used alone.
//
// The data root is laid by the installer's function in a folder of its own (never the program's
// writable folder), the program INI of the user names it as "Directorio de red", and the
// installation mode "S" is recorded under the product's key of HKEY_LOCAL_MACHINE in the user's
// registry store, so that this workstation is the server (EsServidor, core/empresaini.h) and
// writes the companies' settings. The calls are those of the installer's own server installation,
// with its modes whatever the caller's umask (installer/mascara.h).
#pragma once

#include <QString>

// The data folder a per-user installation uses by default: "Verozera/Datos" in the user's data
// folder (XDG_DATA_HOME), with a trailing "/", so that "Formatos predefinidos" lands beside it.
QString DirectorioDatosPropio();

// True when the program INI of this user names a data root that can be reached (the program can
// start with it).
bool InstalacionPreparada();

// The unattended per-user server installation (InstalarServidorPropio, installer/instalacion.h)
// in the layout of this user, with the programs of carpetaProgramas (the build tree; empty: the
// maker folder's "QN5"): the keys of the product with the mode "S" in the user's registry store,
// the data root in dirRed with the upgrade of its data, "Directorio de red" in the program INI
// (every other key kept) and the launchers of the programs that are there. Throws
// ErrorInstalacion (installer/raizdatos.h); a table open elsewhere: ErrorTablaEnUso; the program
// INI or the registry that cannot be written: number 3 with the file's name and the reason. Ends
// with the e-mail module's folder (PrepararCorreoPropio).
void PrepararInstalacionPropia(const QString &dirRed, const QString &carpetaProgramas = {});

// The e-mail module's folder of a per-user installation (its outbox and account):
// "QuantoriaCorreo" in the user's data folder, with a trailing "/".
QString DirectorioCorreoPropio();

// Makes the e-mail module present: when the registry names no folder for it ("Directorio" of
// \SOFTWARE\Verozera\Dorizev), names DirectorioCorreoPropio() there (the program makes the
// folder when it first finds it); a folder already named is kept. Throws ErrorInstalacion number
// 3 when the registry cannot be written.
void PrepararCorreoPropio();

// The tax-form libraries' folder of a per-user installation: "Verozera/AEAT" in the user's data
// folder, with a trailing "/".
QString DirectorioModelosPropio();

// Makes the tax-form libraries present: lays DirectorioModelosPropio() with its agency folder
// "trimestrales/", links into it each library (lib*.so) of the folders given (the build tree's),
// and names it as "Directorio" of \SOFTWARE\Verozera\AEAT when the registry names no folder.
// Throws ErrorInstalacion number 3 when the folder or the registry cannot be written.
void PrepararModelosPropios(const QStringList &carpetasLibrerias);
