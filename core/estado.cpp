#include "core/estado.h"

TEstadoProceso EstadoProceso;

void RestablecerTiposIVA()
{
    const TEstadoProceso inicial;
    NombreIVA = inicial.NombreIVA;
    NombreRE = inicial.NombreRE;
    TiposIVA = inicial.TiposIVA;
}
