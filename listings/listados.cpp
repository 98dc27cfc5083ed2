#include "listings/listados.h"

#include "listings/beneficio.h"
#include "listings/vestcli.h"
#include "listings/vliq.h"
#include "listings/vlistdoc.h"
#include "listings/vlistfpago.h"

void RegistrarListados()
{
    RegistrarListadoDocumentos();
    RegistrarVentasFormaPago();
    RegistrarLiquidaciones();
    RegistrarEstadisticaClientes();
    RegistrarBeneficio();
}
