// The shared modules' folders of each user after a system-wide installation.
//
// A system-wide installation names the folders of the tax-form libraries (key AEAT of
// \SOFTWARE\Verozera and its keys Trimestrales, 190, 180, 390, 347) and of the e-mail module (key
// Dorizev) in the registry's machine-wide file; those folders belong to the administrator, while
// the modules write their files where their folder is. At start-up each user therefore gets
// folders of their own, in the user's data folder ("Verozera/AEAT", "Verozera/Dorizev"), that
// mirror the system's: the same subfolders, each file a link to the system's (so a reinstallation
// reaches every user at once), and the user's registry store names them. The mirror is brought up
// to date at every start; a module whose folder the user's store names elsewhere is left alone.
#pragma once

#include <QString>

// Prepares the user's folders as above under datosUsuario (empty: the user's data folder,
// XDG_DATA_HOME). Failures are silent: the modules then use the system's folders as they are.
void PrepararCarpetasModulos(const QString &datosUsuario = {});
