// The uninstallation: what the page "Desinstalacion" runs. It removes what the installations of
// this computer recorded (installer/registroinstalacion.h) and nothing else: the recorded files
// and launchers, the product's letter on the maker's shared keys (a key that another product's
// letter keeps stays, with its folder), the recorded keys and values once no product uses them,
// then each folder an installation made, when it is left empty. The data stay: data roots,
// company folders and whatever programs or users wrote (a PDF in a tax-form folder) are never
// recorded and so never removed. It never follows a symbolic link, and never removes a file
// outside the folders the layout installs into, a mount point, the home folder or a folder that
// holds a data root, whatever the record or the registry say.
//
// The run has no fatal error: what cannot be removed is listed at its end and stays in the record,
// so that a later uninstallation tries it again. A run cut at any point is completed by running
// it again.
#pragma once

#include "installer/instalacion.h"

#include <QString>
#include <QStringList>

#include <functional>

// The stages of the page: 1 registry, 2 program modules, 3 (the database engine: part of the
// program, nothing of its own), 4 launchers. Each optional.
struct TAvisosDesinstalacion {
    std::function<void(int etapa)> empiezaEtapa;
    std::function<void(int etapa)> terminaEtapa;
};

class TDesinstalacion {
public:
    // The installation of the layout: its record, its registry store and its program INI (whose
    // "Directorio de red" is a data root that stays).
    explicit TDesinstalacion(const TDisposicion &disposicion);

    // Runs the uninstallation as the header says. Returns what could not be removed (paths, and
    // keys as "ROOT\path"), in the order met; empty when everything went.
    QStringList Ejecutar(const TAvisosDesinstalacion &avisos = {});

private:
    TDisposicion disposicion_;
};
