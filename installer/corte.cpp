/*
 * Counts write points in process-wide variables: armed with 2, two points pass and the third
 * raises SIGKILL; a negative gRestantes means disarmed.
 */
#include "installer/corte.h"

#include <csignal>

namespace {
int gRestantes = -1;
int gPasados = 0;
} // namespace

void PuntoEscrituraInstalacion()
{
    if (gRestantes < 0)
        return;
    if (gRestantes == 0)
        std::raise(SIGKILL);
    --gRestantes;
    ++gPasados;
}

TCorteInstalacion::TCorteInstalacion(int bien)
{
    gRestantes = bien;
    gPasados = 0;
}

TCorteInstalacion::~TCorteInstalacion() { gRestantes = -1; }

int TCorteInstalacion::Pasados() { return gPasados; }
