// Quantoria, the main program.
#include "apps/quantoria/registro.h"

#include "core/carpetasmodulos.h"
#include "frame/arranque.h"
#include "output/confdorizev.h"
#include "output/dorizev.h"
#include "output/impresor.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    PrepararAplicacion(aplicacion);
    // After a system-wide installation the modules write into folders of this user's own.
    PrepararCarpetasModulos();
    // The e-mail module, when installed: documents e-mailed are queued in its outbox. Found before
    // the registrations, which offer its items only when it is there.
    InstalarDorizev();
    RegistrarQuantoria();
    // The document printers live as long as the run; freeing them stores their format choice.
    CrearImpresores();
    const int resultado = EjecutarQuantoria();
    LiberarImpresores();
    // Settings accepted after the last company save reach the disk.
    GuardarConfDorizev();
    return resultado;
}
