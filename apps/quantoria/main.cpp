// Quantoria, the main program.
#include "core/formatoscb.h"
#include "documents/gastos.h"
#include "documents/vdocumentos.h"
#include "frame/arranque.h"
#include "frame/empresas.h"
#include "masters/agentes.h"
#include "masters/clientes.h"
#include "masters/crptyc.h"
#include "masters/proveedores.h"
#include "masters/varticulos.h"
#include "masters/vimportar.h"
#include "output/formeditor/maquetor.h"
#include "output/guardarpdf.h"
#include "output/impresor.h"
#include "output/qrstandardpreview.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    PrepararAplicacion(aplicacion);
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
    // The document printers live as long as the run; freeing them stores their format choice.
    CrearImpresores();
    // The printers configure and choose their formats in the program's own format editor.
    InstalarEditorFormatos();
    // "Guardar como PDF" of stored documents.
    InstalarGuardarPDF();
    // Every report's preview opens in the program's own window.
    InstalarVistaPrevia();
    const int resultado = EjecutarQuantoria();
    LiberarImpresores();
    return resultado;
}
