// The library's exports (treasury/modeloshacienda.h): each request builds the window of its
// form, shows it owned by the program's window and leaves nothing behind.
#include "core/mensajes.h"
#include "taxforms/common/comun.h"
#include "taxforms/zareroz/vmods.h"

#include <QWidget>

#define EXPORTAR extern "C" __attribute__((visibility("default")))

namespace {

// One request: the shared state initialised, and cleared on every way out.
struct Peticion {
    Peticion() { InicializarComun(); }
    ~Peticion() { LiberarComun(); }
};

void NoDisponible(void *ventana)
{
    (void)ventana;
    MostrarInformacion(QStringLiteral("Este modelo no está disponible en esta versión de la "
                                      "biblioteca de modelos trimestrales."));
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
    Peticion p;
    TVMods v(static_cast<QWidget *>(ventana));
    v.Preparar303(QString::fromUtf8(raiz), QString::fromUtf8(empresa), ano, periodo, devengado,
                  recargo, deducible, compensar, baseExenta, QString::fromUtf8(impresora));
    v.exec();
}

EXPORTAR void Modelo_110(void *ventana, const char *, const char *, int32_t, int32_t, int32_t,
                         double, double, int32_t, double, double, const char *)
{
    Peticion p;
    NoDisponible(ventana);
}

EXPORTAR void Modelo_115(void *ventana, const char *, const char *, int32_t, int32_t, int32_t,
                         double, double, const char *)
{
    Peticion p;
    NoDisponible(ventana);
}

EXPORTAR void Modelo_130(void *ventana, const char *, const char *, int32_t, int32_t, int32_t,
                         double, double, double, double, double, double, const char *)
{
    Peticion p;
    NoDisponible(ventana);
}

EXPORTAR void Modelo_340(void *ventana, const char *, const char *, int32_t, const QnListaTextos *,
                         int32_t, int32_t, int32_t, const char *)
{
    Peticion p;
    NoDisponible(ventana);
}
