#include "apps/quantoria/registro.h"

#include "core/formatoscb.h"
#include "documents/gastos.h"
#include "documents/pedidos.h"
#include "documents/vdocumentos.h"
#include "frame/empresas.h"
#include "masters/agentes.h"
#include "masters/clientes.h"
#include "masters/crptyc.h"
#include "masters/proveedores.h"
#include "masters/varticulos.h"
#include "masters/vimportar.h"
#include "output/etiquetas/eticorn.h"
#include "output/formeditor/maquetor.h"
#include "output/guardarpdf.h"
#include "output/qrstandardpreview.h"
#include "output/selimpresora.h"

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
    RegistrarPedidos();
    RegistrarFormatosCB();
    RegistrarPersonalizarCB();
    RegistrarEtiquetas();
    // The printers configure and choose their formats in the program's own format editor.
    InstalarEditorFormatos();
    // "Guardar como PDF" of stored documents.
    InstalarGuardarPDF();
    // Every report's preview opens in the program's own window.
    InstalarVistaPrevia();
    // "Seleccionar impresora...": the station's printer for listings.
    RegistrarSeleccionarImpresora();
}
