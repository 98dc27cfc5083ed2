#include "frame/cierretablas.h"

#include "frame/cerrartablas.h"

namespace {

TCierreTablas &Instalado()
{
    // The frame's own list of open cursors unless a caller installed another pair.
    static TCierreTablas cierre{CerrarTablas, ReabrirTablas};
    return cierre;
}

} // namespace

TCierreTablas FijarCierreTablas(TCierreTablas cierre)
{
    std::swap(Instalado(), cierre);
    return cierre;
}

void CerrarTablasPrograma(const QStringList &nombres)
{
    if (Instalado().Cerrar)
        Instalado().Cerrar(nombres);
}

void ReabrirTablasPrograma()
{
    if (Instalado().Reabrir)
        Instalado().Reabrir();
}
