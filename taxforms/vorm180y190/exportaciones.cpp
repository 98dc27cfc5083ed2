// The library's exports (treasury/modeloshacienda.h): the request builds the wizard of form 190
// or 180, shows it owned by the program's window and leaves nothing behind. Errors are shown
// here, inside the library: nothing crosses the C boundary.
#include "core/basico.h"
#include "core/mensajes.h"
#include "platform/db/error.h"
#include "taxforms/common/comun.h"
#include "taxforms/vorm180y190/vm190.h"
#include "treasury/modeloshacienda.h"

#include <QWidget>

#include <exception>

#define EXPORTAR extern "C" __attribute__((visibility("default")))

namespace {

// One request: the program's formats; this library reads no agency folder and looks for no Java
// runtime, PDF reader or printer. The state is cleared on every way out.
struct Peticion {
    Peticion()
    {
        FijarFormatosDelPrograma();
        Comun() = TEstadoComun();
    }
    ~Peticion() { LiberarComun(); }
};

} // namespace

EXPORTAR int32_t QnVersionModelos(int32_t versionPrograma)
{
    return versionPrograma == QN_VERSION_MODELOS ? QN_VERSION_MODELOS : 0;
}

EXPORTAR void Modelo_180_190(int32_t modelo, void *ventana, const char *raiz, const char *empresa,
                             int32_t actividad, int32_t epigrafeSueldos, int32_t epigrafeAlquileres,
                             const char *impresora)
{
    (void)impresora;
    try {
        Peticion p;
        TVM190 v(static_cast<QWidget *>(ventana));
        v.IniciarModelo(modelo != 0, QString::fromUtf8(raiz), QString::fromUtf8(empresa), actividad,
                        epigrafeSueldos, epigrafeAlquileres);
        v.exec();
    } catch (const db::EngineError &e) {
        MostrarError(e.message());
    } catch (const std::exception &e) {
        MostrarError(QString::fromLocal8Bit(e.what()));
    }
}
