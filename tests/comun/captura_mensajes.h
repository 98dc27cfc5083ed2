// The one way tests answer message boxes unseen: every box is kept (its request and its text) and
// answered as told, for the lifetime of the object; the previous handler comes back at its end.
#pragma once

#include "core/mensajes.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace pruebas {

class CapturaMensajes {
public:
    using Respuesta = std::function<TModalResult(const PeticionMensaje &)>;

    // Every box answered with respuesta ("Aceptar" unless told).
    explicit CapturaMensajes(TModalResult respuesta = mrOk)
            : CapturaMensajes([respuesta](const PeticionMensaje &) { return respuesta; })
    {
    }
    // Each box answered by what respuesta gives for it.
    explicit CapturaMensajes(Respuesta respuesta)
            : guarda_([this, respuesta = std::move(respuesta)](const PeticionMensaje &p) {
                  peticiones.append(p);
                  textos.append(p.texto);
                  return respuesta(p);
              })
    {
    }
    CapturaMensajes(const CapturaMensajes &) = delete;
    CapturaMensajes &operator=(const CapturaMensajes &) = delete;

    QList<PeticionMensaje> peticiones;
    QStringList textos;

private:
    ManejadorMensajesTemporal guarda_;
};

} // namespace pruebas
