#include "listings/listados.h"

#include "listings/borblo.h"
#include "listings/modpre.h"
#include "listings/vherramientas.h"
#include "listings/vliq.h"
#include "listings/vlistdoc.h"
#include "listings/vlistfpago.h"

void RegistrarListados()
{
    RegistrarListadoDocumentos();
    RegistrarVentasFormaPago();
    RegistrarLiquidaciones();
    RegistrarBorBlo();
    RegistrarHerramientas();
    RegistrarModPre();
}
