// Quantoria, the main program.
#include "apps/quantoria/registro.h"

#include "core/carpetasmodulos.h"
#include "frame/arranque.h"
#include "frame/lanzadores.h"
#include "output/dorizev.h"
#include "output/impresor.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    PrepararAplicacion(aplicacion);
    // After a system-wide installation the modules write into folders of this user's own.
    PrepararCarpetasModulos();
    RegistrarQuantoria();
    // The document printers live as long as the run; freeing them stores their format choice.
    CrearImpresores();
    // The e-mail module, when installed: documents e-mailed are queued in its outbox, and mail
    // still pending is offered for sending at exit.
    InstalarDorizev();
    EnlacesPrincipal().EnviarCorreoAlSalir = [] { EnviarDorizev(nullptr, true); };
    const int resultado = EjecutarQuantoria();
    LiberarImpresores();
    return resultado;
}
