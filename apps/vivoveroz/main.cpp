// Vivoveroz: brings the companies of an earlier installation of the program into the data root.
// Every workstation must have closed Quantoria while it runs.
#include "core/iniprograma.h"
#include "core/mensajes.h"
#include "transfer/principal.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    NombrarPrograma();
    try {
        // The Spanish formats and the data root of this workstation's program INI.
        InicializarBasico();
    } catch (const EFinPrograma &e) {
        if (!e.mensaje().isEmpty())
            MostrarError(e.mensaje());
        return 1;
    }
    TVVivoveroz asistente;
    asistente.show();
    return aplicacion.exec();
}
