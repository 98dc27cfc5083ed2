#include "apps/quantoria/registro.h"

#include "core/formatoscb.h"
#include "documents/conversores.h"
#include "documents/gastos.h"
#include "documents/mostradores.h"
#include "documents/pedidos.h"
#include "documents/vdocumentos.h"
#include "frame/empresas.h"
#include "masters/agentes.h"
#include "masters/clientes.h"
#include "masters/crptyc.h"
#include "masters/proveedores.h"
#include "masters/varticulos.h"
#include "masters/vimportar.h"
#include "output/correoe/correoe.h"
#include "output/etiquetas/eticorn.h"
#include "output/formeditor/maquetor.h"
#include "output/guardarpdf.h"
#include "output/qrstandardpreview.h"
#include "output/selimpresora.h"
#include "treasury/bancos.h"
#include "treasury/bienes.h"
#include "treasury/enlacezareroz.h"
#include "treasury/liquidariva.h"
#include "treasury/liquidarirpf.h"
#include "treasury/liquidarretenciones.h"
#include "treasury/listrec.h"
#include "treasury/vlistplazos.h"
#include "treasury/vmayores.h"
#include "treasury/vordgastos.h"

void RegistrarQuantoria()
{
    RegistrarEmpresas();
    RegistrarImportar();
    RegistrarClientes();
    RegistrarProveedores();
    RegistrarAgentes();
    RegistrarArticulos();
    RegistrarDocumentos();
    RegistrarGastos();
    RegistrarMostradores();
    RegistrarPedidos();
    // The conversions, and "Facturar..." of the delivery-note, quote and order browses.
    RegistrarConversiones();
    RegistrarFormatosCB();
    RegistrarPersonalizarCB();
    RegistrarEtiquetas();
    RegistrarRecibos();
    RegistrarBancos();
    // The printers configure and choose their formats in the program's own format editor.
    InstalarEditorFormatos();
    // "Guardar como PDF" of stored documents.
    InstalarGuardarPDF();
    // Every report's preview opens in the program's own window.
    InstalarVistaPrevia();
    // "Seleccionar impresora...": the station's printer for listings.
    RegistrarSeleccionarImpresora();
    // The settlements and the tax-form libraries' items.
    RegistrarModelosHacienda();
    RegistrarLiquidarIVA();
    RegistrarLiquidarRetenciones();
    RegistrarLiquidarIRPF();
    RegistrarBienes();
    RegistrarOrdenarGastos();
    RegistrarListadoPlazos();
    RegistrarMayores();
    // The e-mail module's items, listings and documents, when the module is installed.
    RegistrarCorreoE();
}
