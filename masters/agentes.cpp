#include "masters/agentes.h"

#include "masters/edagentes.h"

#include "frame/qn.h"
#include "platform/db/field.h"

#include <QAction>
#include <QDialog>
#include <QMenu>

namespace {

const QString kLiquidacion = QStringLiteral("LiqAge1");

QPointer<TVAgentes> &VAgentes()
{
    static QPointer<TVAgentes> ventana;
    return ventana;
}

} // namespace

TVAgentes *VentanaAgentes() { return VAgentes().data(); }

TVAgentes::TVAgentes(QWidget *propietario)
        : TFicheroMaestro(propietario, QStringLiteral("Agentes y Vendedores"),
                          QStringLiteral("agente.dbf"), QStringLiteral("NOMBRE"))
{
    AbrirTabla();
    PopupMenu1->addSeparator();
    Listado1 = NuevaOpcion(QStringLiteral("Listado..."), 0, nullptr, [this] { Liquidar(); });
    EdAge = new TEdAge(this);
    AsignarEditor(EdAge);
    CambiaFormStyle(TEstiloFichero::HijaMdi);
}

void TVAgentes::DefinirColumnas()
{
    DefinirCampo(QStringLiteral("CODIGO"), QStringLiteral("Cód."), 0);
    DefinirCampo(QStringLiteral("NOMBRE"), QStringLiteral("Nombre"), 0);
    DefinirCampo(QStringLiteral("COMISION"), QStringLiteral("Comisión"), 3);
    // A seller's access code and permissions are the company's data, never shown.
    // A table brought from an earlier generation may lack some of them.
    for (const char *campo : {"CLAVE", "MOSTRADOR", "INGRESO", "ALBARAN", "PRESUPUEST", "ARTICULO",
                              "CLIENTE", "PROVEEDOR"}) {
        const QString nombre = QString::fromLatin1(campo);
        if (Tabla.findField(nombre))
            DefinirCampo(nombre, nombre, 0).Visible = false;
    }
}

quint8 TVAgentes::BotonesDisponibles() const { return BotonSiOpcion(0, kLiquidacion); }

void TVAgentes::MenuPopup()
{
    TFicheroMaestro::MenuPopup();
    Listado1->setEnabled(!TablaVacia() && OpcionPrincipal(kLiquidacion));
}

void TVAgentes::BotonPrincipal(int indice)
{
    if (indice == 0)
        Liquidar();
}

void TVAgentes::Liquidar()
{
    TVQN *principal = TVQN::VQN();
    if (!principal || !OpcionPrincipal(kLiquidacion))
        return;
    const QString nombre =
        TablaVacia() ? QString() : Tabla.fieldByName(QStringLiteral("NOMBRE")).asString();
    // The settlement's window takes the agent through its invokable SoloUno(QString), so this
    // unit does not build on the listings that build on it.
    principal->AbrirDialogoPreparado(kLiquidacion, [&](QDialog *dialogo) {
        if (!nombre.isEmpty() && dialogo->metaObject()->indexOfMethod("SoloUno(QString)") >= 0)
            QMetaObject::invokeMethod(dialogo, "SoloUno", Q_ARG(QString, nombre));
    });
}

void RegistrarAgentes()
{
    RegistrarFicheroMaestro(QStringLiteral("Agentes1"), arAgentes, VAgentes());
}
