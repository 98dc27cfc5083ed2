// The library's exports (treasury/modeloshacienda.h): each request builds the window of its
// form, shows it owned by the program's window and leaves nothing behind.
#include "core/mensajes.h"
#include "taxforms/common/comun.h"
#include "taxforms/zareroz/vmods.h"

#include <QWidget>

#include <exception>

#define EXPORTAR extern "C" __attribute__((visibility("default")))

namespace {

// One request: the shared state initialised, and cleared on every way out.
struct Peticion {
    Peticion() { InicializarComun(); }
    ~Peticion() { LiberarComun(); }
};

QString T(const char *texto) { return QString::fromUtf8(texto); }

// One request of a form: its window prepared and shown modally. Nothing thrown crosses back into
// the program (the library is unloaded right after the call, and with it the exception's code):
// a failure is shown here, in the library's own words.
template <typename F>
void Atender(void *ventana, F preparar)
{
    try {
        Peticion p;
        TVMods v(static_cast<QWidget *>(ventana));
        preparar(v);
        v.exec();
    } catch (const std::exception &e) {
        MostrarError(QStringLiteral("No se ha podido preparar el modelo:\r\r%1")
                         .arg(QString::fromUtf8(e.what())));
    } catch (...) {
        MostrarError(QStringLiteral("No se ha podido preparar el modelo."));
    }
}

} // namespace

EXPORTAR int32_t QnVersionModelos(int32_t versionPrograma)
{
    return versionPrograma == QN_VERSION_MODELOS ? QN_VERSION_MODELOS : 0;
}

EXPORTAR void Modelo_300(void *ventana, const char *raiz, const char *empresa, int32_t ano,
                         int32_t periodo, const QnTablaModelo *devengado,
                         const QnTablaModelo *recargo, const QnTablaModelo *deducible,
                         double compensar, double baseExenta, const char *impresora)
{
    Atender(ventana, [&](TVMods &v) {
        v.Preparar303(T(raiz), T(empresa), ano, periodo, devengado, recargo, deducible, compensar,
                      baseExenta, T(impresora));
    });
}

EXPORTAR void Modelo_110(void *ventana, const char *raiz, const char *empresa, int32_t ano,
                         int32_t trimestre, int32_t perceptoresTrabajo, double baseTrabajo,
                         double retenidoTrabajo, int32_t perceptoresActividades,
                         double baseActividades, double retenidoActividades, const char *impresora)
{
    Atender(ventana, [&](TVMods &v) {
        v.Preparar111(T(raiz), T(empresa), ano, trimestre, perceptoresTrabajo, baseTrabajo,
                      retenidoTrabajo, perceptoresActividades, baseActividades, retenidoActividades,
                      T(impresora));
    });
}

EXPORTAR void Modelo_115(void *ventana, const char *raiz, const char *empresa, int32_t ano,
                         int32_t periodo, int32_t perceptores, double base, double retenido,
                         const char *impresora)
{
    Atender(ventana, [&](TVMods &v) {
        v.Preparar115(T(raiz), T(empresa), ano, periodo, perceptores, base, retenido, T(impresora));
    });
}

EXPORTAR void Modelo_130(void *ventana, const char *raiz, const char *empresa, int32_t ano,
                         int32_t trimestre, int32_t regimen, double ingresos, double gastos,
                         double anteriores, double retenciones, double negativos, double minoracion,
                         const char *impresora)
{
    Atender(ventana, [&](TVMods &v) {
        v.Preparar130(T(raiz), T(empresa), ano, trimestre, regimen, ingresos, gastos, anteriores,
                      retenciones, negativos, minoracion, T(impresora));
    });
}

EXPORTAR void Modelo_340(void *ventana, const char *raiz, const char *empresa, int32_t actividad,
                         const QnListaTextos *epigrafes, int32_t sueldos, int32_t seguridadSocial,
                         int32_t igic, const char *impresora)
{
    Atender(ventana, [&](TVMods &v) {
        QStringList textos;
        if (epigrafes && epigrafes->Textos)
            for (int32_t n = 0; n < epigrafes->Numero; ++n)
                textos << T(epigrafes->Textos[n] ? epigrafes->Textos[n] : "");
        v.Preparar340(T(raiz), T(empresa), actividad, textos, sueldos, seguridadSocial, igic != 0,
                      T(impresora));
    });
}
