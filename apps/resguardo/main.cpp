// Resguardo: backs a company up to a folder or across removable disks, and restores it. Quantoria
// starts it with "h" (backup) or "r" (restore) and the company's code; it starts Quantoria again
// when it closes. Every workstation must have closed Quantoria while it runs.
#include "backup/programa.h"
#include "backup/vresguardo.h"
#include "core/iniprograma.h"
#include "core/mensajes.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    NombrarPrograma();
    QApplication::setApplicationDisplayName(QStringLiteral("Copias de seguridad"));
    QStringList empresas;
    resguardo::Entorno entorno;
    try {
        // The Spanish formats and the data root of this workstation's program INI.
        InicializarBasico();
        entorno = resguardo::EntornoDelSistema();
        empresas = resguardo::CargarEmpresas(entorno.raizDatos);
    } catch (const EQuantoria &e) {
        if (!e.mensaje().isEmpty())
            MostrarError(e.mensaje());
        return 1;
    }
    resguardo::TVResguardo asistente(entorno, empresas,
                                     resguardo::LeerOrden(aplicacion.arguments().mid(1)));
    asistente.show();
    return aplicacion.exec();
}
