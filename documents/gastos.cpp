/*
 * Gives the expenses their browse window, where menu options and toolbar buttons 0 and 4 both end
 * in BotonPrincipal. What is on offer depends on the installed services, asked again whenever the
 * menu is prepared, the window is activated or a button is used. RegistrarGastos passes one
 * guarded pointer to the launcher and to the class registration, and VentanaGastos reads that same
 * pointer.
 */
#include "documents/gastos.h"

#include "documents/edgastos.h"
#include "documents/vdocumentos.h"

#include "core/estado.h"
#include "frame/lanzadores.h"

#include "platform/db/table.h"

#include <QAction>
#include <QMenu>

namespace {

// A QPointer turns null by itself when the window is destroyed, so nobody has to clear it. Being a
// local static, it is made on first call and does not depend on the order in which units are
// initialised.
QPointer<TVGastos> &VGastos()
{
    static QPointer<TVGastos> ventana;
    return ventana;
}

} // namespace

TVGastos *VentanaGastos() { return VGastos().data(); }

TVGastos::TVGastos(QWidget *propietario)
        : TVFicherosDoc(propietario, tdGastos, QStringLiteral("Proveedor"))
{
    setWindowTitle(QStringLiteral("Gastos"));
    AbrirTabla();

    PopupMenu1->addSeparator();
    Listado1 = NuevaOpcion(QStringLiteral("Listado..."), 0, nullptr, [this] { BotonPrincipal(0); });
    Estadistica1 =
        NuevaOpcion(QStringLiteral("Estadística..."), 0, nullptr, [this] { BotonPrincipal(4); });

    EdGas = new TEdGas(this);
    AsignarEditorDoc(EdGas);
    CambiaFormStyle(TEstiloFichero::HijaMdi);
}

void TVGastos::DefinirColumnas()
{
    DefinirCampo(QStringLiteral("NUMERO"), QStringLiteral("Número"), 23);
    DefinirCampo(QStringLiteral("FECHA"), QStringLiteral("Fecha"), 0);
    DefinirCampo(QStringLiteral("NOMBREF"), QStringLiteral("Proveedor"), 0);
    ColumnasImpuestos();
    DefinirCampo(QStringLiteral("NUMFACTURA"), QStringLiteral("Nº Factura"), 0);
    DefinirCampo(QStringLiteral("FORMAPAGO"), QStringLiteral("Forma de pago"), 0);
    DefinirCampo(QStringLiteral("DIASPAGO"), QStringLiteral("Días de pago"), 0);
    DefinirCampo(QStringLiteral("SINCONT"), QStringLiteral("Sin cont."), 4);
    DefinirCampo(QStringLiteral("EPIGRAFE"), QStringLiteral("Epígrafe"), 13);
    DefinirCampo(QStringLiteral("DEDUCIBLE"), QStringLiteral("Deducible"), 14);
    DefinirCampo(QStringLiteral("EURO"), QStringLiteral("EURO"), 0).Visible = false;
}

// ---- Menu and main toolbar ----

void TVGastos::MenuPopup()
{
    TFicheros::MenuPopup();
    const TServiciosDocumentos &s = ServiciosDocumentos();
    // Disabling comes after the base method, so a missing service has the last word on its option.
    if (!s.Listado)
        Listado1->setEnabled(false);
    if (!s.Estadistica)
        Estadistica1->setEnabled(false);
}

// With both services the mask is 1 + 16 = 17; with the listing alone it is 1, and with neither 0.
quint8 TVGastos::BotonesDisponibles() const
{
    const TServiciosDocumentos &s = ServiciosDocumentos();
    quint8 botones = 0;
    if (s.Listado)
        botones |= 1u << 0;
    if (s.Estadistica)
        botones |= 1u << 4;
    return botones;
}

void TVGastos::Activada()
{
    // Computed before the base method runs, so that it finds the mask of the services installed
    // now.
    BotonesPrincipales = BotonesDisponibles();
    TFicheros::Activada();
}

void TVGastos::BotonPrincipal(int indice)
{
    const TServiciosDocumentos &s = ServiciosDocumentos();
    // The party is empty here because no supplier was chosen; a dropped row goes through
    // ListarParte instead, which passes its NOMBREF.
    if (indice == 0 && s.Listado)
        s.Listado(tdGastos, QString());
    else if (indice == 4 && s.Estadistica)
        s.Estadistica(tdGastos);
}

bool TVGastos::AceptaArrastre(const QMimeData *datos, int indice)
{
    if (indice != 0)
        return false;
    return ServiciosDocumentos().Listado && TFicheros::AceptaArrastre(datos, indice);
}

void TVGastos::SoltarEnBoton(const QMimeData *datos, int indice)
{
    // The drop repeats the test of the drag, so another button or a missing listing leaves it
    // without effect.
    if (AceptaArrastre(datos, indice))
        ListarParte();
}

void RegistrarGastos()
{
    RegistrarAccion(QStringLiteral("Gastos1"),
                    [](QAction *) { return AbrirVentanaFichero(VGastos()) != nullptr; });
    RegistrarClaseFichero(VGastos(), arGastos);
}
