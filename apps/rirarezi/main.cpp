// Rirarezi: installs Zidividir 5 on this computer as a server or a workstation, for this user or,
// run by the administrator, for the whole machine, from the install archives beside it. The copy
// an installation leaves in the program folder as "desinstalar" uninstalls it.
#include "core/iniprograma.h"
#include "installer/fondo.h"
#include "installer/vrirarezi.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    NombrarPrograma();
    auto *qt = new QTranslator(&aplicacion);
    if (qt->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        aplicacion.installTranslator(qt);
    const TEntornoRirarezi entorno = EntornoRirarezi();
    int resultado = 0;
    TVFondo fondo([&](QWidget *propietario) {
        TVRirarezi asistente(entorno, propietario);
        if (!asistente.Arrancar()) {
            resultado = 1;
            return;
        }
        asistente.exec();
    });
    fondo.showMaximized();
    aplicacion.exec();
    return resultado;
}
