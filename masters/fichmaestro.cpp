/*
 * Sets up a browse window over one master table and ties its extra commands to the main window's
 * items. OpcionPrincipal is the single gate: buttons, clicks and the listing all ask it at the
 * moment of use, so nothing is cached between calls.
 */
#include "masters/fichmaestro.h"

#include "core/estado.h"
#include "core/controleshint.h"
#include "frame/qn.h"

#include <QAction>
#include <QDialog>

TFicheroMaestro::TFicheroMaestro(QWidget *propietario, const QString &titulo, const QString &tabla,
                                 const QString &campoDrop)
        : TFicheros(propietario)
{
    setWindowTitle(titulo);
    Tabla.setDatabaseName(DirDatos);
    Tabla.setTableName(tabla);
    TextoBanda(2, QStringLiteral("Código"));
    TextoBanda(3, QStringLiteral("Nombre"));
    CampoBusqueda1 = QStringLiteral("CODIGO");
    CampoBusqueda2 = QStringLiteral("NOMBRE");
    // The kinds go in step with the two search fields above: the code first, then the text.
    TipoBusqueda = {tbCodigo, tbTexto};
    Edit2->setCampoDrop(campoDrop);
    Global = false;
}

void TFicheroMaestro::Activada()
{
    // Worked out again before the base runs, since items may have been enabled or disabled since
    // the last activation.
    BotonesPrincipales = BotonesDisponibles();
    TFicheros::Activada();
}

QAction *TFicheroMaestro::OpcionPrincipal(const QString &item)
{
    // There may be no main window; the item then counts as not available.
    TVQN *principal = TVQN::VQN();
    QAction *a = principal ? principal->Opcion(item) : nullptr;
    return a && a->isEnabled() ? a : nullptr;
}

bool TFicheroMaestro::PulsarOpcionPrincipal(const QString &item)
{
    QAction *a = OpcionPrincipal(item);
    if (!a)
        return false;
    a->trigger();
    return true;
}

quint8 TFicheroMaestro::BotonSiOpcion(int indice, const QString &item)
{
    // Bit i stands for button i, so index 3 gives 8 and several results can be joined with OR. The
    // index must be 0 to 7 to fit the byte.
    return OpcionPrincipal(item) ? quint8(1u << indice) : quint8(0);
}

void TFicheroMaestro::ListarClientesProveedores(const QString &item, int tipo,
                                                const QString &nombre)
{
    TVQN *principal = TVQN::VQN();
    if (!principal || !OpcionPrincipal(item))
        return;
    // The lambda holds its arguments by reference, so it has to run before this call returns.
    principal->AbrirDialogoPreparado(item, [&](QDialog *dialogo) {
        // The signature must be written in Qt's normalized form, without a blank after the comma,
        // or the lookup fails and the dialog opens unprepared.
        if (dialogo->metaObject()->indexOfMethod("Preparar(int,QString)") >= 0)
            QMetaObject::invokeMethod(dialogo, "Preparar", Q_ARG(int, tipo),
                                      Q_ARG(QString, nombre));
    });
}
