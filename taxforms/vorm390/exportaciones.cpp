// The library's exports (treasury/modeloshacienda.h): the request builds the wizard of form 390,
// shows it owned by the program's window and leaves nothing behind (the activity chooser goes
// with the wizard). Errors are shown here, inside the library: nothing crosses the C boundary.
#include "core/basico.h"
#include "core/claves.h"
#include "core/mensajes.h"
#include "platform/db/error.h"
#include "taxforms/common/comun.h"
#include "taxforms/vorm390/vm390.h"
#include "treasury/modeloshacienda.h"

#include <QWidget>

#include <exception>

#define EXPORTAR extern "C" __attribute__((visibility("default")))

namespace {

// One request: the program's formats and the agency's folder; no Java runtime or printer is
// looked for, since this form is not printed by the agency's module.
struct Peticion {
    Peticion()
    {
        FijarFormatosDelPrograma();
        Comun() = TEstadoComun();
        Comun().DirAEAT = DirectorioRegistrado(ClaveAEAT);
    }
    ~Peticion() { LiberarComun(); }
};

} // namespace

EXPORTAR int32_t QnVersionModelos(int32_t versionPrograma)
{
    return versionPrograma == QN_VERSION_MODELOS ? QN_VERSION_MODELOS : 0;
}

EXPORTAR void Modelo_390(void *ventana, const char *raiz, const char *empresa, int32_t actividad,
                         const char *impresora)
{
    (void)impresora;
    try {
        Peticion p;
        TVM390 v(static_cast<QWidget *>(ventana));
        if (v.Iniciar(QString::fromUtf8(raiz), QString::fromUtf8(empresa), actividad,
                      TVM390::CarpetaFormulario390(Comun().DirAEAT)))
            v.exec();
    } catch (const db::EngineError &e) {
        MostrarError(e.message());
    } catch (const std::exception &e) {
        MostrarError(QString::fromUtf8(e.what()));
    }
}
