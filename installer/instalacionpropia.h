// A per-user installation that is its own server, for one computer used alone.
//
// The data root is laid by the installer's function in a folder of its own (never the program's
// writable folder), the program INI of the user names it as "Directorio de red", and the
// installation mode "S" is recorded under the product's key of HKEY_LOCAL_MACHINE in the user's
// registry store, so that this workstation is the server (EsServidor, core/empresaini.h) and
// writes the companies' settings.
#pragma once

#include <QString>

// The data folder a per-user installation uses by default: "QuantoriaDatos" in the user's data
// folder (XDG_DATA_HOME), with a trailing "/".
QString DirectorioDatosPropio();

// True when the program INI of this user names a data root that can be reached (the program can
// start with it).
bool InstalacionPreparada();

// Lays the data root in dirRed (InstalarRaizDatos), then writes "Directorio de red" of section
// "General" into the program INI (keeping every other key), "Versión" = "S" into
// \SOFTWARE\Verozera\Zidividir 5 of HKEY_LOCAL_MACHINE and the e-mail module's folder
// (PrepararCorreoPropio). Throws ErrorInstalacion (installer/raizdatos.h); the program INI or the
// registry that cannot be written: number 3 with the file's name and the reason.
void PrepararInstalacionPropia(const QString &dirRed);

// The e-mail module's folder of a per-user installation (its outbox and account):
// "QuantoriaCorreo" in the user's data folder, with a trailing "/".
QString DirectorioCorreoPropio();

// Makes the e-mail module present: when the registry names no folder for it ("Directorio" of
// \SOFTWARE\Verozera\Dorizev), names DirectorioCorreoPropio() there (the program makes the
// folder when it first finds it); a folder already named is kept. Throws ErrorInstalacion number
// 3 when the registry cannot be written.
void PrepararCorreoPropio();
