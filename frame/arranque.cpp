#include "frame/arranque.h"

#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/iniprograma.h"
#include "core/instancia.h"
#include "frame/acerca.h"
#include "frame/calculadoraprincipal.h"
#include "frame/extras.h"
#include "frame/lanzadores.h"
#include "frame/optimizar.h"
#include "frame/qn.h"
#include "frame/opciones.h"
#include "frame/suprimirejercicio.h"

#include <QAction>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <memory>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Milliseconds since this process started (for the start-up time, when asked for): the
// process's start in clock ticks after boot against the time since boot now.
qint64 MilisegundosDesdeInicioProceso()
{
    std::ifstream stat("/proc/self/stat");
    std::string linea;
    std::getline(stat, linea);
    const auto cierre = linea.rfind(')');
    if (cierre == std::string::npos)
        return -1;
    std::istringstream campos(linea.substr(cierre + 2));
    std::string campo;
    unsigned long long inicio = 0;
    for (int i = 3; i <= 22 && campos >> campo; ++i)
        if (i == 22)
            inicio = std::stoull(campo);
    timespec ahora{};
    clock_gettime(CLOCK_BOOTTIME, &ahora);
    const long ticks = sysconf(_SC_CLK_TCK);
    return qint64(ahora.tv_sec) * 1000 + ahora.tv_nsec / 1000000 -
           qint64(inicio * 1000 / (ticks > 0 ? ticks : 100));
}

} // namespace

void PrepararAplicacion(QApplication &aplicacion)
{
    NombrarPrograma();
    // Qt's own dialogs and buttons in Spanish.
    auto *qt = new QTranslator(&aplicacion);
    if (qt->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        aplicacion.installTranslator(qt);
}

void EtapasArranque(TVAcerca &splash)
{
    splash.MostrarEstado(QStringLiteral("Iniciando %1...").arg(NombreProducto));
    ActualizarPuesto();
    splash.MostrarEstado(QStringLiteral("...creando ventana principal..."));
    auto *principal = new TVQN;
    splash.MostrarEstado(QStringLiteral("...organizando estructura de datos..."));
    if (!DM1)
        DM1 = new TDM1;
    CrearTablaSiFalta(QString(), true, QString());
    splash.MostrarEstado(QStringLiteral("...iniciando ventanas..."));
    if (QAction *empresas = principal->Opcion(QStringLiteral("Empresas1")))
        if (Lanzador(empresas->objectName()).Accion)
            Lanzador(empresas->objectName()).Accion(empresas);
    splash.MostrarEstado(QStringLiteral("...ejecutando."));
    principal->showMaximized();
    principal->update();
    principal->setEnabled(false);
    if (qEnvironmentVariableIsSet("QUANTORIA_TIEMPO_ARRANQUE"))
        std::fprintf(stderr, "Quantoria: ventana principal mostrada a los %lld ms\n",
                     static_cast<long long>(MilisegundosDesdeInicioProceso()));
}

void RegistrarMarco()
{
    RegistrarSuprimirEjercicio();
    RegistrarOpciones();
    RegistrarOptimizar();
    RegistrarCalculadora();
}

int EjecutarQuantoria()
{
    InstalarFallosDeControles();
    try {
        InicializarComun();
        InicializarBasico();
    } catch (...) {
        MostrarFallo();
        FinalizarComun();
        return 1;
    }

    RegistrarMarco();

    TInstanciaUnica instancia;
    if (instancia.ActivarInstanciaPrevia(TituloAplicacion, true)) {
        // The running copy owns the program INI: nothing is written back.
        FinalizarComun();
        return 0;
    }

    bool arrancado = false;
    {
        TVAcerca splash;
        arrancado = splash.Presentacion([&splash] { EtapasArranque(splash); });
    }
    TVQN *principal = TVQN::VQN();
    int codigo = 1;
    std::unique_ptr<TExtras> extras;
    if (arrancado && principal) {
        QObject::connect(&instancia, &TInstanciaUnica::activacionPedida, principal, [principal] {
            principal->setWindowState(principal->windowState() & ~Qt::WindowMinimized);
            principal->show();
            principal->raise();
            principal->activateWindow();
        });
        principal->setEnabled(true);
        principal->activateWindow();
        principal->setFocus();
        principal->BuscarSumavel();
        // The extra modules' automatic options run before the welcome.
        extras = std::make_unique<TExtras>(principal, principal->MenuExtras());
        principal->ActualizarMenus();
        if (EnlacesPrincipal().BienvenidaSinEmpresas) {
            try {
                EnlacesPrincipal().BienvenidaSinEmpresas();
            } catch (...) {
                MostrarFallo();
            }
        }
        codigo = QApplication::exec();
    }
    extras.reset();
    delete principal;
    LiberarTablaRed();
    delete DM1;
    DM1 = nullptr;
    FinalizarBasico();
    FinalizarComun();
    return codigo;
}
