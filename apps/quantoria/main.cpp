// Quantoria, the main program.
#include "frame/arranque.h"
#include "masters/vimportar.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    PrepararAplicacion(aplicacion);
    RegistrarImportar();
    return EjecutarQuantoria();
}
