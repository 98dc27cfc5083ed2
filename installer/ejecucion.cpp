/*
 * Runs a whole installation from one request, passing a single record to the steps that put files,
 * keys and launchers in place. The file plan is made first because both the stage's maximum and
 * the package check come from it. Nothing is caught here: an error leaves at once, and the stage
 * it interrupts is never reported as finished.
 */
#include "installer/ejecucion.h"

#include "core/iniprograma.h"
#include "installer/corte.h"
#include "installer/mascara.h"
#include "installer/raizdatos.h"
#include "installer/registroinstalacion.h"

#include <QDir>

namespace {

void Empezar(const TAvisosInstalacion &avisos, int etapa, qint64 maximo)
{
    // Calling an empty std::function throws, hence the test.
    if (avisos.empiezaEtapa)
        avisos.empiezaEtapa(etapa, maximo);
}

void Terminar(const TAvisosInstalacion &avisos, int etapa)
{
    if (avisos.terminaEtapa)
        avisos.terminaEtapa(etapa);
}

} // namespace

TResultadoActualizacion EjecutarInstalacion(const TPeticionInstalacion &p,
                                            const TAvisosInstalacion &avisos)
{
    // A named local, so that it lasts until the run returns or throws.
    const TMascaraInstalacion mascara;
    const TDisposicion &d = p.disposicion;
    const bool servidor = p.modulos.modo == u'S';
    const TPlanArchivos plan = PlanificarArchivos(p.origen, d.raiz, p.modulos);

    Empezar(avisos, 1, plan.TotalSeleccionado());
    // Must stay ahead of the record and the first folder, so that a missing package stops the run
    // with nothing written.
    ComprobarPaquetes(plan);
    TRegistroInstalacion registro(d.FicheroRegistro());
    HacerCarpeta(plan.carpetaPrograma, registro);
    if (!p.instalador.isEmpty())
        CopiarDesinstalador(p.instalador, plan.carpetaPrograma, registro);
    InstalarArchivos(plan, registro, avisos.extraccion);
    if (p.modulos.programa) {
        // The data root is the user's: made here, never recorded, so the uninstaller keeps it.
        if (servidor && !QDir().mkpath(p.dirRed))
            throw ErrorInstalacion(1, p.dirRed);
        PuntoEscrituraInstalacion();
        // On a server InstalarDatosServidor writes this value again later, as an absolute path.
        EscribirDirectorioRed(d.iniPrograma, p.dirRed);
    }
    Terminar(avisos, 1);

    Empezar(avisos, 2, 100);
    EscribirClavesInstalacion(d, p.modulos, registro);
    Terminar(avisos, 2);

    TResultadoActualizacion resultado;
    if (p.modulos.programa) {
        if (servidor) {
            resultado = InstalarDatosServidor(d, p.dirRed, avisos.actualizacion);
        } else {
            const QString iniUsuario = d.sistema ? FicheroIniPrograma() : d.iniPrograma;
            for (const QString &seccion : SeccionesPerfilVentana())
                if (!LimpiarPerfilVentana(iniUsuario, seccion))
                    throw ErrorInstalacion(3, iniUsuario);
        }
    }

    Empezar(avisos, 3, 5);
    // Without a launcher folder the stage is still opened and closed, so the window sees it end.
    if (!d.aplicaciones.isEmpty())
        CrearLanzadores(d, registro);
    Terminar(avisos, 3);
    return resultado;
}
