// Prepares a per-user installation of Quantoria that is its own server: the data root in a folder
// of its own, the program INI naming it and the installation mode in the user's registry store.
// Does nothing when the program INI already names a data root that can be reached.
//
//   prepararquantoria [carpeta de datos]
#include "core/iniprograma.h"
#include "core/estado.h"
#include "installer/instalacionpropia.h"
#include "installer/raizdatos.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    NombrarPrograma();
    const QStringList argumentos = QCoreApplication::arguments().mid(1);
    const QString carpeta = argumentos.isEmpty() ? DirectorioDatosPropio() : argumentos.first();
    try {
        if (argumentos.isEmpty() && InstalacionPreparada()) {
            // An installation prepared before the e-mail module existed gets its folder now.
            PrepararCorreoPropio();
            return 0;
        }
        PrepararInstalacionPropia(carpeta);
    } catch (const ErrorInstalacion &e) {
        std::fprintf(stderr, "%s\n",
                     (e.mensaje() + (e.detalle().isEmpty() ? QString() : u' ' + e.detalle()))
                         .toLocal8Bit()
                         .constData());
        return 1;
    }
    std::printf("%s\n", QStringLiteral("Quantoria preparado: datos en %1, configuración en %2")
                            .arg(carpeta, FicheroIniPrograma())
                            .toLocal8Bit()
                            .constData());
    return 0;
}
