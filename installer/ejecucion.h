// The installation run: what the wizard does once the user accepts its summary. Three stages that
// the window shows (1 copying files, 2 the registry, 3 the launchers), with the upgrade of a
// server's data between the second and the third.
//
// Every file, folder, key and launcher put in place is recorded (installer/registroinstalacion.h)
// as soon as it is there, so that the uninstaller removes them. A failure stops the run with
// ErrorInstalacion (or the upgrade's errors); what was written before stays, each file whole, and
// running the installation again completes it. Whatever the caller's umask, the run makes folders
// 0755 and files 0644 (installer/mascara.h).
#pragma once

#include "installer/actualizaciondatos.h"
#include "installer/archivos.h"
#include "installer/instalacion.h"

#include <QString>

#include <functional>

struct TPeticionInstalacion {
    TDisposicion disposicion;
    QString origen; // the folder of the install archives (the installer's own)
    QString instalador; // the running installer, copied into the program folder as "desinstalar"
    TModulosElegidos modulos;
    // "Directorio de red": a server's data root (never its program folder), or the server's data
    // folder that a workstation reaches.
    QString dirRed;
};

// What the run tells the window (each optional).
struct TAvisosInstalacion {
    std::function<void(int etapa, qint64 maximo)> empiezaEtapa; // etapa 1, 2 or 3
    std::function<void(int etapa)> terminaEtapa;
    TAvisosExtraccion extraccion;
    TAvisosActualizacion actualizacion;
};

// Runs the installation, in this order:
// 1. (stage 1, maximum the selected archives' size) the packages the programs need are checked
//    (nothing is written when some are missing); the program folder is made, the installer copied
//    there as "desinstalar", the selected archives extracted; with the program module, the
//    program INI gets "Directorio de red" = dirRed (a server's data root is made when missing);
// 2. (stage 2, maximum 100) the registry keys (EscribirClavesInstalacion);
// 3. with the program module: on a server the data root laid and its data upgraded
//    (InstalarDatosServidor); on a workstation the saved window layouts cleaned;
// 4. (stage 3, maximum 5) the launchers of the desktop's menu.
// Returns the upgrade's result. Throws ErrorInstalacion, ErrorTablaEnUso or db::EngineError.
TResultadoActualizacion EjecutarInstalacion(const TPeticionInstalacion &peticion,
                                            const TAvisosInstalacion &avisos = {});
