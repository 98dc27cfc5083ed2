#include "frame/calculadoraprincipal.h"

#include "core/calculadora.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "platform/text/inifile.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QTabBar>

#include <memory>

namespace {

const QString kSeccion = QStringLiteral("Calculadora");
const QString kX = QStringLiteral("X");
const QString kY = QStringLiteral("Y");

// Whether a window of that size placed there can be seen and moved: its centre lies on a screen.
bool EnAlgunaPantalla(const QPoint &posicion, const QSize &tamano)
{
    return QGuiApplication::screenAt(QRect(posicion, tamano).center()) != nullptr;
}

} // namespace

QPoint PosicionCalculadoraPorOmision(const TVQN &principal, const TVCalculadora &calculadora)
{
    const QTabBar *pestanas = principal.Actividades();
    const QMdiArea *mdi = principal.AreaMdi();
    // Hidden tabs (no company open) take no room: their place is the bottom of the MDI area.
    const QPoint origen = pestanas->isVisible() ? pestanas->mapToGlobal(QPoint(0, 0))
                                                : mdi->mapToGlobal(QPoint(0, mdi->height()));
    return {origen.x(), origen.y() - calculadora.height()};
}

void AbrirCalculadora(TVQN &principal)
{
    std::unique_ptr<text::IniFile> ini;
    if (!FicheroIni.isEmpty()) {
        ini = std::make_unique<text::IniFile>(FicheroIni);
        // What could not be read is not written back over.
        if (!ini->errorString().isEmpty())
            ini.reset();
    }
    TVCalculadora calculadora(&principal);
    // Its own size now, not when it is shown: the default place depends on its height.
    calculadora.adjustSize();
    calculadora.VentanaHerramienta();
    const QPoint omision = PosicionCalculadoraPorOmision(principal, calculadora);
    QPoint posicion = omision;
    if (ini)
        posicion = QPoint(ini->readInteger(kSeccion, kX, omision.x()),
                          ini->readInteger(kSeccion, kY, omision.y()));
    if (!EnAlgunaPantalla(posicion, calculadora.size()))
        posicion = omision;
    calculadora.move(posicion);
    double valor = 0;
    calculadora.Calcular(valor);
    if (!ini)
        return;
    ini->writeInteger(kSeccion, kX, calculadora.x());
    ini->writeInteger(kSeccion, kY, calculadora.y());
    if (!ini->updateFile())
        MostrarError(ini->errorString());
}

void RegistrarCalculadora()
{
    RegistrarAccion(QStringLiteral("Calculadora1"), [](QAction *) {
        TVQN *principal = TVQN::VQN();
        if (!principal)
            return false;
        AbrirCalculadora(*principal);
        return true;
    });
}
