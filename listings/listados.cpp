#include "listings/listados.h"

#include "listings/vlistart.h"
#include "listings/vliq.h"
#include "listings/vlistdoc.h"
#include "listings/vlistfpago.h"

void RegistrarListados()
{
    RegistrarListadoDocumentos();
    RegistrarVentasFormaPago();
    RegistrarLiquidaciones();
    RegistrarListadoArticulos();
}
