// Prepares a per-user installation of Quantoria that is its own server, from the build tree, with
// the installer's own calls: the keys of the product in the user's registry store, the data root
// in a folder of its own (its data upgraded when it holds companies), the program INI naming it
// and the launchers of the desktop's menu, with the four tax-form libraries linked where the program
// looks for them. When the program INI already names a data root that can be reached, it only adds
// what an earlier preparation lacked: the e-mail module's folder and the tax-form libraries.
//
//   prepararquantoria [carpeta de datos]
#include "core/iniprograma.h"
#include "core/estado.h"
#include "installer/instalacionpropia.h"
#include "installer/raizdatos.h"

#include "installer/actualizaciondatos.h"
#include "platform/db/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    NombrarPrograma();
    const QStringList argumentos = QCoreApplication::arguments().mid(1);
    const QString carpeta = argumentos.isEmpty() ? DirectorioDatosPropio() : argumentos.first();
    // The programs of the build tree: quantoria beside this program's folder.
    const QString programas =
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../quantoria"))
            .absolutePath();
    // The tax-form libraries of the build tree, each in its folder: all four, as the installer's
    // installation holds them.
    QStringList modelos;
    for (const char *base : {"zareroz", "vorm347", "vorm180y190", "vorm390"}) {
        const QString carpetaLibreria =
            QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../taxforms/") +
                 QLatin1String(base))
                .absolutePath();
        modelos << carpetaLibreria;
        const QString libreria =
            carpetaLibreria + QStringLiteral("/lib") + QLatin1String(base) + QStringLiteral(".so");
        if (!QFileInfo::exists(libreria))
            std::fprintf(stderr, "%s\n",
                         QStringLiteral("Falta la librería %1: los modelos de Hacienda que "
                                        "contiene no estarán disponibles.")
                             .arg(libreria)
                             .toLocal8Bit()
                             .constData());
    }
    try {
        if (argumentos.isEmpty() && InstalacionPreparada()) {
            // An installation prepared before the e-mail module or one of the tax-form libraries
            // existed gets them now.
            PrepararCorreoPropio();
            PrepararModelosPropios(modelos);
            return 0;
        }
        PrepararInstalacionPropia(carpeta, programas);
        PrepararModelosPropios(modelos);
    } catch (const db::EngineError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    } catch (const ErrorTablaEnUso &e) {
        std::fprintf(stderr, "%s\n", e.mensaje().toLocal8Bit().constData());
        return 1;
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
