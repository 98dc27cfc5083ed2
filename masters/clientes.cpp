/*
 * Shows the customers table as a browse window and links its current row to two dialogs of the
 * main window, the listing and the statistics. Menu items and toolbar buttons end in the same two
 * methods, Listar and Estadistica, which read the name from the current row and hand it to the
 * dialog. Availability comes from the main window's items, looked up by the two keys below.
 */
#include "masters/clientes.h"

#include "core/estado.h"
#include "frame/qn.h"
#include "masters/edclientes.h"
#include "platform/db/field.h"

#include <QAction>
#include <QDialog>
#include <QMenu>

namespace {

// The same key decides whether the button is offered, whether the menu item is enabled and which
// dialog opens, so all three stay in step.
const QString kEstadistica = QStringLiteral("EstCli1");
const QString kListado = QStringLiteral("CliPro1");

QPointer<TVClientes> &VClientes()
{
    // A QPointer becomes null by itself when the window is destroyed, so VentanaClientes() cannot
    // return a dangling pointer. RegistrarClientes passes this same variable to the registration,
    // hence the reference.
    static QPointer<TVClientes> ventana;
    return ventana;
}

} // namespace

TVClientes *VentanaClientes() { return VClientes().data(); }

TVClientes::TVClientes(QWidget *propietario)
        : TFicheroMaestro(propietario, QStringLiteral("Clientes"), QStringLiteral("cliente.dbf"),
                          QStringLiteral("NOMBREF"))
{
    AbrirTabla();
    PopupMenu1->addSeparator();
    Listado1 = NuevaOpcion(QStringLiteral("Listado..."), 0, nullptr, [this] { Listar(); });
    Estadistica1 =
        NuevaOpcion(QStringLiteral("Estadística..."), 0, nullptr, [this] { Estadistica(); });
    EdCli = new TEdCli(this);
    AsignarEditor(EdCli);
    CambiaFormStyle(TEstiloFichero::HijaMdi);
}

void TVClientes::DefinirColumnas()
{
    // The array is built on each call and is not static, because NombreRE and NombreIVA are
    // variables; a static array would keep the titles they had on the first call.
    const struct {
        const char *campo;
        QString titulo;
        int tipo;
    } columnas[] = {
        {"CODIGO", QStringLiteral("Cód."), 0},
        {"NOMBRE", QStringLiteral("Nombre"), 0},
        {"DIRECCION", QStringLiteral("Dirección"), 0},
        {"CIUDAD", QStringLiteral("CP y Población"), 0},
        {"NOMBREF", QStringLiteral("Nombre fiscal"), 0},
        {"DIRECCIONF", QStringLiteral("Dirección fiscal"), 0},
        {"CIUDADF", QStringLiteral("CP y Población fiscal"), 0},
        {"TARIFA", QStringLiteral("Tarifa"), 1},
        {"DESCUENTO", QStringLiteral("Dto."), 3},
        {"RECARGO", NombreRE, 4},
        {"RETIENE", QStringLiteral("Retiene"), 4},
        {"EXENTO", QStringLiteral("Exento ") + NombreIVA, 4},
        {"TELEFONO", QStringLiteral("Teléfono"), 0},
        {"MOVIL", QStringLiteral("Móvil"), 0},
        {"FAX", QStringLiteral("Fax"), 0},
        {"CONTACTO", QStringLiteral("Contacto"), 0},
        {"DORIZEV", QStringLiteral("Correo electrónico"), 0},
        {"URL", QStringLiteral("Sitio en Internet"), 0},
        {"AGENTE", QStringLiteral("Agente"), 0},
        {"COMISION", QStringLiteral("Comisión"), 3},
        {"RUTA", QStringLiteral("Ruta"), 0},
        {"FORMAPAGO", QStringLiteral("Forma de pago"), 0},
        {"DIASPAGO", QStringLiteral("Días de pago"), 0},
        {"DOMICILIA", QStringLiteral("Domiciliación"), 0},
        {"CCC", QStringLiteral("IBAN"), 0},
        {"LIBRE1", QStringLiteral("Campo libre 1"), 0},
        {"LIBRE2", QStringLiteral("Campo libre 2"), 0},
        {"LIBRE3", QStringLiteral("Campo libre 3"), 0},
    };
    for (const auto &c : columnas)
        DefinirCampo(QString::fromLatin1(c.campo), c.titulo, c.tipo);
}

quint8 TVClientes::BotonesDisponibles() const
{
    // Positions 0 and 4 must match the indices BotonPrincipal handles, or an offered button would
    // do nothing.
    return BotonSiOpcion(0, kListado) | BotonSiOpcion(4, kEstadistica);
}

void TVClientes::MenuPopup()
{
    TFicheroMaestro::MenuPopup();
    // The listing stays available on an empty table, since Listar then passes an empty name; the
    // statistics item also needs a record.
    Listado1->setEnabled(OpcionPrincipal(kListado) != nullptr);
    Estadistica1->setEnabled(!TablaVacia() && OpcionPrincipal(kEstadistica));
}

void TVClientes::BotonPrincipal(int indice)
{
    if (indice == 0)
        Listar();
    else if (indice == 4)
        Estadistica();
}

void TVClientes::Estadistica()
{
    TVQN *principal = TVQN::VQN();
    // The item is checked again here because this method is public and can be reached without
    // passing through the menu's enabling.
    if (!principal || !OpcionPrincipal(kEstadistica))
        return;
    // The statistics receive the fiscal name, NOMBREF, whereas Listar passes NOMBRE; the two
    // fields are not interchangeable. An empty table yields an empty name, and the dialog then
    // opens without a preset customer.
    const QString nombre =
        TablaVacia() ? QString() : Tabla.fieldByName(QStringLiteral("NOMBREF")).asString();
    // The statistics take the customer through their invokable DeUno(QString), so this unit does
    // not build on the listings that build on it.
    principal->AbrirDialogoPreparado(kEstadistica, [&](QDialog *dialogo) {
        // indexOfMethod gives -1 when the dialog has no such invokable method, and the dialog then
        // opens without a preset. The method is found by its text, so renaming it or changing its
        // parameter breaks the link without a compile error.
        if (!nombre.isEmpty() && dialogo->metaObject()->indexOfMethod("DeUno(QString)") >= 0)
            QMetaObject::invokeMethod(dialogo, "DeUno", Q_ARG(QString, nombre));
    });
}

void TVClientes::Listar()
{
    // Reading the field is skipped on an empty table, where there is no current customer to take
    // it from.
    const QString nombre =
        TablaVacia() ? QString() : Tabla.fieldByName(QStringLiteral("NOMBRE")).asString();
    ListarClientesProveedores(kListado, 0, nombre);
}

void RegistrarClientes()
{
    RegistrarFicheroMaestro(QStringLiteral("Clientes1"), arClientes, VClientes());
}
