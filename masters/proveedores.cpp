/*
 * Sets up the suppliers' browse window on top of TFicheroMaestro, which gets the table, the search
 * field and the column definitions from here. The menu option and toolbar button 0 both end in
 * Listar, and both depend on the main window's option named by kListado. The open window is
 * tracked by a single guarded pointer shared by VentanaProveedores and the registration.
 */
#include "masters/proveedores.h"

#include "core/estado.h"
#include "masters/edproveedores.h"

#include <QAction>
#include <QMenu>

namespace {

const QString kListado = QStringLiteral("CliPro1");

// A QPointer turns null by itself when the window is destroyed, so VentanaProveedores does not
// return a dangling pointer. Being a local static, it is built on first use.
QPointer<TVProveedores> &VProveedores()
{
    static QPointer<TVProveedores> ventana;
    return ventana;
}

} // namespace

TVProveedores *VentanaProveedores() { return VProveedores().data(); }

TVProveedores::TVProveedores(QWidget *propietario)
        : TFicheroMaestro(propietario, QStringLiteral("Proveedores"),
                          QStringLiteral("proveedo.dbf"), QStringLiteral("NOMBREF"))
{
    AbrirTabla();
    PopupMenu1->addSeparator();
    Listado1 = NuevaOpcion(QStringLiteral("Listado..."), 0, nullptr, [this] { Listar(); });
    EdPro = new TEdPro(this);
    AsignarEditor(EdPro);
    CambiaFormStyle(TEstiloFichero::HijaMdi);
}

void TVProveedores::DefinirColumnas()
{
    // The table is built anew on each call, not kept static, so the title of EXENTO takes the
    // value NombreIVA has at that moment.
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
        {"TELEFONO", QStringLiteral("Teléfono"), 0},
        {"MOVIL", QStringLiteral("Móvil"), 0},
        {"FAX", QStringLiteral("Fax"), 0},
        {"DORIZEV", QStringLiteral("Correo electrónico"), 0},
        {"URL", QStringLiteral("Sitio en Internet"), 0},
        {"CONTACTO", QStringLiteral("Contacto"), 0},
        {"EPIGRAFE", QStringLiteral("Epígrafe"), 13},
        {"RETENCION", QStringLiteral("Retención"), 1},
        {"EXENTO", QStringLiteral("Exento ") + NombreIVA, 4},
        {"FORMAPAGO", QStringLiteral("Forma de pago"), 0},
        {"DIASPAGO", QStringLiteral("Días de pago"), 0},
        {"LIBRE1", QStringLiteral("Campo libre 1"), 0},
        {"LIBRE2", QStringLiteral("Campo libre 2"), 0},
        {"LIBRE3", QStringLiteral("Campo libre 3"), 0},
    };
    for (const auto &c : columnas)
        DefinirCampo(QString::fromLatin1(c.campo), c.titulo, c.tipo);
}

void TVProveedores::MenuPopup()
{
    TFicheroMaestro::MenuPopup();
    // Checked each time the menu opens, because the main window's option can change state while
    // this window is open.
    Listado1->setEnabled(OpcionPrincipal(kListado) != nullptr);
}

quint8 TVProveedores::BotonesDisponibles() const { return BotonSiOpcion(0, kListado); }

void TVProveedores::BotonPrincipal(int indice)
{
    if (indice == 0)
        Listar();
}

void TVProveedores::Listar()
{
    // With an empty table there is no current record to read, so the listing is opened with an
    // empty name.
    const QString nombre =
        TablaVacia() ? QString() : Tabla.fieldByName(QStringLiteral("NOMBRE")).asString();
    ListarClientesProveedores(kListado, 1, nombre);
}

void RegistrarProveedores()
{
    RegistrarFicheroMaestro(QStringLiteral("Proveedores1"), arProveedores, VProveedores());
}
