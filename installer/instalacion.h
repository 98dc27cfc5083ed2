// The steps of an installation after the copy of the files, as plain calls: the registry keys of
// the product and of the maker's shared modules, the program INI that names the data root, the
// data root of a server, the upgrade of its data and the launchers of the desktop's menu. The
// wizard calls them in order; prepararquantoria calls the same ones for a per-user server from
// the build tree.
//
// Two layouts. System-wide (run by the administrator): the root is /opt, so the program folder is
// /opt/Verozera/QN5 (never written after the installation); the keys go to the registry's
// machine-wide file and "Directorio de red" to the machine-wide Quantoria.ini beside it (both in
// /etc/xdg/quantoria), which every user reads before their own; launchers go to
// /usr/local/share/applications; a server's data root is proposed in /srv/Verozera/Datos. Per
// user: the root is the user's data folder, the keys go to the user's registry store,
// "Directorio de red" to the user's program INI, launchers to the user's applications folder, a
// server's data root is proposed in Verozera/Datos of the user's data folder. Every system-wide
// folder is a field, so tests point them at temporary folders.
#pragma once

#include "installer/actualizaciondatos.h"
#include "installer/archivos.h"

#include <QString>

class TRegistroInstalacion;

struct TDisposicion {
    bool sistema = false;
    QString raiz; // with a trailing "/": the maker folder is raiz + "Verozera"
    QString aplicaciones; // the launchers' folder
    QString directoriosMenu; // the sub-menu's directory entry ("desktop-directories")
    QString menus; // the menu file merged into the applications menu ("applications-merged")
    QString registro; // the registry store file the keys are written to
    QString iniPrograma; // the program INI that gets "Directorio de red"
    QString datosPropuestos; // the data root proposed for a server
    // The folder of the programs when it is not the maker folder's "QN5" (the build tree).
    QString programa;

    QString CarpetaFabricante() const { return raiz + QStringLiteral("Verozera"); }
    QString CarpetaPrograma() const
    {
        return programa.isEmpty() ? CarpetaFabricante() + QStringLiteral("/QN5") : programa;
    }
    // The record of the installation, beside the registry store it wrote to.
    QString FicheroRegistro() const;
};

// Sends the registry's writes (and its reads of the writable layer) to the layout's store file
// for the life of the object.
class TDestinoRegistro {
public:
    explicit TDestinoRegistro(const TDisposicion &disposicion);
    ~TDestinoRegistro();
    TDestinoRegistro(const TDestinoRegistro &) = delete;
    TDestinoRegistro &operator=(const TDestinoRegistro &) = delete;
};

// The system-wide layout under prefijo ("/" on a real installation).
TDisposicion DisposicionSistema(const QString &prefijo = QStringLiteral("/"));
// The per-user layout of the user running the installer (XDG folders, the user's registry store
// and program INI as the suite's programs find them).
TDisposicion DisposicionUsuario();

// Writes the keys of an installation into the layout's registry file, in this order, each opened
// with creation and recorded: \SOFTWARE\Verozera "Path" = the maker folder and the product's
// letter in "Flags"; with the program, \SOFTWARE\Verozera\Zidividir 5 "Directorio" = the program
// folder and "Versión" = the mode letter, and \SOFTWARE\Verozera\Maquetor "Directorio" = maker +
// "/Maquet" with the letter; \SOFTWARE\Verozera\Extras likewise with "/Extras"; with the e-mail
// module \SOFTWARE\Verozera\Dorizev with "/Dorizev"; for each tax-form item its key under
// \SOFTWARE\Verozera\AEAT ("Trimestrales", "190", "180", "390", "347") with its folder, and with
// any of them \SOFTWARE\Verozera\AEAT with "/AEAT" and the letter; then the letter on Maquetor,
// Dorizev and AEAT wherever they exist. Throws ErrorInstalacion 3 naming the store file.
void EscribirClavesInstalacion(const TDisposicion &disposicion, const TModulosElegidos &modulos,
                               TRegistroInstalacion &registro);

// Writes "Directorio de red" of "General" = carpeta (with a trailing "/") into the INI file,
// keeping every other key; the machine-wide INI of a system-wide layout holds nothing else.
// Throws ErrorInstalacion 3 naming the file.
void EscribirDirectorioRed(const QString &ficheroIni, const QString &carpeta);

// What a server's installation does with its data after the keys: the data root laid in dirRed
// (InstalarRaizDatos: templates, bank directory, formats, version file with the title "Zidividir
// 5" on its second line; companies, EMPRESA and RED kept), the INI naming it, the upgrade of its
// data (ActualizarDatos, with the avisos given) and the clean-up of the saved window layouts of
// the layout's program INI. Returns the upgrade's result. Throws what they throw.
TResultadoActualizacion InstalarDatosServidor(const TDisposicion &disposicion,
                                              const QString &dirRed,
                                              const TAvisosActualizacion &avisos);

// The launchers of an installation into the layout's applications folder, each only when its
// program is in the program folder: "Zidividir 5" (quantoria), "Copias de seguridad"
// (resguardo, on a server) and "Vivoveroz" (vivoveroz); with the first, the sub-menu "Zidividir
// 5" that holds them: its directory entry and its menu file merged into the desktop's menu.
void CrearLanzadores(const TDisposicion &disposicion, TRegistroInstalacion &registro);

// The unattended per-user installation of a server whose programs are those of programa (the
// build tree): keys with the program module and mode S, data root in dirRed with its upgrade, the
// INI naming it, launchers (none when the layout names no applications folder).
// prepararquantoria runs it.
void InstalarServidorPropio(const TDisposicion &disposicion, const QString &dirRed);
