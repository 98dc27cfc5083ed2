// Quantoria, the main program.
#include "frame/arranque.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    PrepararAplicacion(aplicacion);
    return EjecutarQuantoria();
}
