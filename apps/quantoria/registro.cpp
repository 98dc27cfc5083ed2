#include "apps/quantoria/registro.h"

#include "core/formatoscb.h"
#include "documents/abonar.h"
#include "documents/avisaralbaranes.h"
#include "documents/conversores.h"
#include "documents/estructuras.h"
#include "documents/gastos.h"
#include "documents/mostradores.h"
#include "documents/nuevaserie.h"
#include "documents/pedidos.h"
#include "documents/reimprimir.h"
#include "documents/vdocumentos.h"
#include "frame/empresas.h"
#include "listings/listados.h"
#include "masters/agentes.h"
#include "masters/clientes.h"
#include "masters/crptyc.h"
#include "masters/estructuras.h"
#include "masters/proveedores.h"
#include "masters/varticulos.h"
#include "masters/vimportar.h"
#include "output/correoe/correoe.h"
#include "output/estructuras.h"
#include "output/etiquetas/eticorn.h"
#include "output/formeditor/maquetor.h"
#include "output/guardarpdf.h"
#include "output/qrstandardpreview.h"
#include "output/selimpresora.h"
#include "treasury/bancos.h"
#include "treasury/bienes.h"
#include "treasury/enlacezareroz.h"
#include "treasury/estructuras.h"
#include "treasury/librocontable.h"
#include "treasury/librobienes.h"
#include "treasury/libros.h"
#include "treasury/liquidariva.h"
#include "treasury/liquidarirpf.h"
#include "treasury/liquidarretenciones.h"
#include "treasury/listrec.h"
#include "treasury/vlistplazos.h"
#include "treasury/vmayores.h"
#include "treasury/vordgastos.h"

void RegistrarQuantoria()
{
    // The layouts of the company tables, by which opening and optimising a company repair their
    // indexes.
    RegistrarEstructurasMaestros();
    RegistrarEstructurasDocumentos();
    RegistrarEstructurasTesoreria();
    RegistrarEstructurasSalida();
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
    // Credit notes ("Abonar..." of the invoices browse), reprints and the browses' prints, the
    // new-series dialog of the series combos, the delivery-note warning on opening a company.
    RegistrarAbonos();
    RegistrarReimpresion();
    RegistrarNuevaSerie();
    RegistrarAvisoAlbaranes();
    RegistrarFormatosCB();
    RegistrarPersonalizarCB();
    RegistrarEtiquetas();
    RegistrarRecibos();
    RegistrarBancos();
    // The documents listing (also the document browses' "Listado..."), the sales by payment
    // method and the agents' and sellers' settlements.
    RegistrarListados();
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
    RegistrarLibros();
    RegistrarLibrosContable();
    RegistrarOrdenarGastos();
    RegistrarListadoPlazos();
    RegistrarMayores();
    RegistrarLibroBienes();
    // The e-mail module's items, listings and documents, when the module is installed.
    RegistrarCorreoE();
}
