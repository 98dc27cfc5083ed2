// Quantoria, the main program.
#include "apps/quantoria/registro.h"

#include "frame/arranque.h"
#include "output/impresor.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    PrepararAplicacion(aplicacion);
    RegistrarQuantoria();
    // The document printers live as long as the run; freeing them stores their format choice.
    CrearImpresores();
    const int resultado = EjecutarQuantoria();
    LiberarImpresores();
    return resultado;
}
