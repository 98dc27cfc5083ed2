/*
 * Makes the listings available by calling fourteen registration functions in a row, declared in
 * the headers included here. The calls pass no arguments and return nothing to one another, so a
 * new listing needs just its header and its own call in this function.
 */
#include "listings/listados.h"

#include "listings/beneficio.h"
#include "listings/borblo.h"
#include "listings/cadlot.h"
#include "listings/clipro.h"
#include "listings/estadisticaarticulos.h"
#include "listings/modpre.h"
#include "listings/trzlot.h"
#include "listings/vestcli.h"
#include "listings/vestcon.h"
#include "listings/vherramientas.h"
#include "listings/vlistart.h"
#include "listings/vliq.h"
#include "listings/vlistdoc.h"
#include "listings/vlistfpago.h"

void RegistrarListados()
{
    RegistrarListadoDocumentos();
    RegistrarVentasFormaPago();
    RegistrarLiquidaciones();
    RegistrarConsumidores();
    RegistrarListadoClientesProveedores();
    RegistrarTrazarLote();
    RegistrarCaducidadLotes();
    RegistrarListadoArticulos();
    RegistrarEstadisticaArticulos();
    RegistrarEstadisticaClientes();
    RegistrarBeneficio();
    RegistrarBorBlo();
    RegistrarHerramientas();
    RegistrarModPre();
}
