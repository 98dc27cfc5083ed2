#include "listings/listados.h"

#include "listings/estadisticaarticulos.h"
#include "listings/vliq.h"
#include "listings/vlistdoc.h"
#include "listings/vlistfpago.h"

void RegistrarListados()
{
    RegistrarListadoDocumentos();
    RegistrarVentasFormaPago();
    RegistrarLiquidaciones();
    RegistrarEstadisticaArticulos();
}
