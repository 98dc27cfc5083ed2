// Quantoria, the main program.
#include "core/carpetasmodulos.h"
#include "core/formatoscb.h"
#include "documents/gastos.h"
#include "documents/vdocumentos.h"
#include "frame/arranque.h"
#include "frame/empresas.h"
#include "frame/lanzadores.h"
#include "masters/agentes.h"
#include "masters/clientes.h"
#include "masters/crptyc.h"
#include "masters/proveedores.h"
#include "masters/varticulos.h"
#include "masters/vimportar.h"
#include "output/dorizev.h"
#include "output/etiquetas/eticorn.h"
#include "output/formeditor/maquetor.h"
#include "output/guardarpdf.h"
#include "output/impresor.h"
#include "output/qrstandardpreview.h"
#include "output/selimpresora.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    PrepararAplicacion(aplicacion);
    // After a system-wide installation the modules write into folders of this user's own.
    PrepararCarpetasModulos();
    RegistrarEmpresas();
    RegistrarImportar();
    RegistrarClientes();
    RegistrarProveedores();
    RegistrarAgentes();
    RegistrarArticulos();
    RegistrarDocumentos();
    RegistrarGastos();
    RegistrarFormatosCB();
    RegistrarPersonalizarCB();
    RegistrarEtiquetas();
    // The document printers live as long as the run; freeing them stores their format choice.
    CrearImpresores();
    // The printers configure and choose their formats in the program's own format editor.
    InstalarEditorFormatos();
    // "Guardar como PDF" of stored documents.
    InstalarGuardarPDF();
    // Every report's preview opens in the program's own window.
    InstalarVistaPrevia();
    // The e-mail module, when installed: documents e-mailed are queued in its outbox, and mail
    // still pending is offered for sending at exit.
    InstalarDorizev();
    EnlacesPrincipal().EnviarCorreoAlSalir = [] { EnviarDorizev(nullptr, true); };
    // "Seleccionar impresora...": the station's printer for listings.
    RegistrarSeleccionarImpresora();
    const int resultado = EjecutarQuantoria();
    LiberarImpresores();
    return resultado;
}
