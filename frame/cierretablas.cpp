#include "frame/cierretablas.h"

namespace {

TCierreTablas &Instalado()
{
    static TCierreTablas cierre;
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
