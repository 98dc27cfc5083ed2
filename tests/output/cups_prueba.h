// Printing to a CUPS server of the test's own (tests/platform/report/cupsd_prueba.h) through the
// program's printers.
#pragma once

#include "core/iniprograma.h"
#include "output/imprform.h"
#include "platform/report/print.h"
#include "tests/platform/report/cupsd_prueba.h"

namespace impprueba {

// While it lives, the program's printers are the queues of the CUPS server this process talks to
// (ServidorCups), and pages go to it for real instead of being captured.
class ImpresionEnCups {
public:
    ImpresionEnCups()
            : fuente_(FijarFuenteImpresoras([] {
                  const report::Queues colas = report::cupsQueues();
                  return TImpresorasSistema{colas.names, colas.defaultName};
              })),
              salida_(FijarSalidaImpresora({}))
    {
    }
    ~ImpresionEnCups()
    {
        FijarSalidaImpresora(salida_);
        FijarFuenteImpresoras(fuente_);
    }
    ImpresionEnCups(const ImpresionEnCups &) = delete;
    ImpresionEnCups &operator=(const ImpresionEnCups &) = delete;

private:
    std::function<TImpresorasSistema()> fuente_;
    TSalidaImpresora salida_;
};

} // namespace impprueba
