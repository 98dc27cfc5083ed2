// Answers message boxes in tests and records them.
#pragma once

#include "core/mensajes.h"

#include <QStringList>

class CapturaMensajes {
public:
    explicit CapturaMensajes(TModalResult respuesta = mrOk)
            : guarda_([this, respuesta](const PeticionMensaje &p) {
                  peticiones.append(p);
                  textos.append(p.texto);
                  return respuesta;
              })
    {
    }

    QList<PeticionMensaje> peticiones;
    QStringList textos;

private:
    // Declared after the lists, so it goes first on destruction: the handler captures this and
    // must be gone before the lists it appends to are destroyed.
    ManejadorMensajesTemporal guarda_;
};
