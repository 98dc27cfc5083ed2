// Prepares a per-user installation of Quantoria that is its own server, from the build tree, with
// the installer's own calls: the keys of the product in the user's registry store, the data root
// in a folder of its own (its data upgraded when it holds companies), the program INI naming it
// and the launchers of the desktop's menu. Does nothing when the program INI already names a data
// root that can be reached.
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
    // The tax-form libraries of the build tree.
    const QStringList modelos = {
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../taxforms/zareroz"))
            .absolutePath(),
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../taxforms/vorm347"))
            .absolutePath(),
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../taxforms/vorm180y190"))
            .absolutePath()};
    try {
        if (argumentos.isEmpty() && InstalacionPreparada()) {
            // An installation prepared before the e-mail module or the tax-form libraries
            // existed gets their folders now.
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
