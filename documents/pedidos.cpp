/*
 * Runs the browse window for supplier orders: printing, e-mail, PDF, listing, invoicing and the
 * toolbar state that goes with them. Menu items, clicks and drops meet in Imprimir, Facturar and
 * the document services, which work on the current record. The order printer is asked for at each
 * use and may be missing, as may the services, so commands are disabled or do nothing without
 * them. Activada lends the editor's menu to the main window and Desactivada withdraws it.
 */
#include "documents/pedidos.h"

#include "documents/edpedidos.h"
#include "documents/vdocumentos.h"

#include "core/aplicacion.h"
#include "core/estado.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "masters/fichmaestro.h"
#include "output/impresor.h"

#include "platform/db/table.h"

#include <QAction>
#include <QMenu>

namespace {

const QString kOpcionConversion = QStringLiteral("ConPed1");

// The pointer clears itself when the window is destroyed, so VentanaPedidos does not return a
// dangling one.
QPointer<TVPedidos> &VPedidos()
{
    static QPointer<TVPedidos> ventana;
    return ventana;
}

} // namespace

TVPedidos *VentanaPedidos() { return VPedidos().data(); }

TVPedidos::TVPedidos(QWidget *propietario)
        : TVFicherosDoc(propietario, tdPedidos, QStringLiteral("Proveedor"))
{
    setWindowTitle(QStringLiteral("Pedidos"));
    AbrirTabla();

    PopupMenu1->addSeparator();
    ConmutarFacturado1 = NuevaOpcion(QStringLiteral("Conmutar facturado"), 0, nullptr,
                                     [this] { ConmutarFacturado(); });
    Listado1 = NuevaOpcion(QStringLiteral("Listado..."), 0, nullptr, [this] { BotonPrincipal(0); });
    Imprimir1 = NuevaOpcion(QStringLiteral("Imprimir"), 0, nullptr, [this] { Imprimir(); });
    // With an empty path the item is never created and Enviar1 stays null, which is why MenuPopup
    // tests it before use.
    if (!RutaDorizev.isEmpty())
        Enviar1 = NuevaOpcion(QStringLiteral("Enviar por correo-e"), 0, nullptr,
                              [this] { Imprimir(true); });
    Facturar1 = NuevaOpcion(QStringLiteral("Facturar..."), 10, nullptr, [this] { Facturar(); });
    PopupMenu1->addSeparator();
    PDF1 = NuevaOpcion(QStringLiteral("Guardar como PDF..."), 0, nullptr, [this] {
        // Printer and record are looked up when the item is chosen, since both may have changed
        // since the menu was built.
        if (TImpresorD *i = ImpresorD(); i && !TablaVacia())
            i->ExportarPDF(NumeroActual());
    });
    Configurar1 =
        NuevaOpcion(QStringLiteral("Configurar..."), 1, nullptr, [this] { BotonPrincipal(5); });

    EdPed = new TEdPed(this);
    AsignarEditorDoc(EdPed);
    connect(&Aplicacion(), &TAplicacion::formatoCambiado, this, [this](int impresor) {
        // Changes to other printers are ignored, and so are those that arrive while another window
        // owns the toolbar hints.
        if (impresor == 4 && TVQN::VQN() && TVQN::VQN()->FicheroActivo() == this)
            MostrarFormato();
    });
    CambiaFormStyle(TEstiloFichero::HijaMdi);
}

void TVPedidos::DefinirColumnas()
{
    ColumnaFacturado();
    DefinirCampo(QStringLiteral("NUMERO"), QStringLiteral("Número"), 23);
    DefinirCampo(QStringLiteral("FECHA"), QStringLiteral("Fecha"), 0);
    DefinirCampo(QStringLiteral("NOMBREF"), QStringLiteral("Proveedor"), 0);
    ColumnasImpuestos();
    DefinirCampo(QStringLiteral("RECIBIDO"), QStringLiteral("Recibido"), 4);
    DefinirCampo(QStringLiteral("FORMAPAGO"), QStringLiteral("Forma de pago"), 0);
    DefinirCampo(QStringLiteral("DIASPAGO"), QStringLiteral("Días de pago"), 0);
    DefinirCampo(QStringLiteral("EPIGRAFE"), QStringLiteral("Epígrafe"), 13);
    DefinirCampo(QStringLiteral("DEDUCIBLE"), QStringLiteral("Deducible"), 14);
    DefinirCampo(QStringLiteral("EURO"), QStringLiteral("EURO"), 0).Visible = false;
}

// ---- Menu and main toolbar ----

void TVPedidos::MenuPopup()
{
    TFicheros::MenuPopup();
    const TServiciosDocumentos &s = ServiciosDocumentos();
    TImpresorD *i = ImpresorD();
    if (!s.Listado)
        Listado1->setEnabled(false);
    if (!i) {
        Imprimir1->setEnabled(false);
        if (Enviar1)
            Enviar1->setEnabled(false);
        Configurar1->setEnabled(false);
    }
    if (!s.Facturar)
        Facturar1->setEnabled(false);
    // Set outright and not just turned off, so it replaces what the base decided. The printer is
    // tested first, which keeps FormatoPaginado from being called on null.
    PDF1->setEnabled(i && !TablaVacia() && i->FormatoPaginado(1));
}

// With listing, printer and e-mail path the bits add 1 + 2 + 4 + 32 = 39 to what BotonSiOpcion
// gives for button 3; without the path they add 35.
quint8 TVPedidos::BotonesDisponibles() const
{
    quint8 botones = TFicheroMaestro::BotonSiOpcion(3, kOpcionConversion);
    if (ServiciosDocumentos().Listado)
        botones |= 1u << 0;
    if (ImpresorD())
        botones |= (1u << 1) | (1u << 5);
    if (ImpresorD() && !RutaDorizev.isEmpty())
        botones |= 1u << 2;
    return botones;
}

void TVPedidos::Activada()
{
    BotonesPrincipales = BotonesDisponibles();
    TFicheros::Activada();
    if (!EsHijaMdi())
        return;
    // The editor's menu deals with the order format and printer, so it is lent only when there is
    // a printer.
    if (ImpresorD())
        MenuPrincipal(EdPed->PopupMenu1);
    MostrarFormato();
}

void TVPedidos::Desactivada()
{
    TFicheros::Desactivada();
    // Cleared without asking for the printer, so a menu set earlier goes even if the printer has
    // since disappeared.
    if (EsHijaMdi())
        MenuPrincipal(nullptr);
}

void TVPedidos::MostrarFormato()
{
    TImpresorD *i = ImpresorD();
    MostrarFormatoPrincipal(i ? i->NombreFormato() : QString());
}

void TVPedidos::BotonPrincipal(int indice)
{
    switch (indice) {
    case 0:
        if (ServiciosDocumentos().Listado)
            ServiciosDocumentos().Listado(Tipo, QString());
        break;
    case 1:
        Imprimir();
        break;
    case 2:
        // Tested here as well as in the button mask, so a direct call without the path sends
        // nothing.
        if (!RutaDorizev.isEmpty())
            Imprimir(true);
        break;
    case 3:
        TFicheroMaestro::PulsarOpcionPrincipal(kOpcionConversion);
        break;
    case 5:
        if (TImpresorD *i = ImpresorD())
            i->ConfigurarFormato();
        break;
    default:
        break;
    }
}

// The range test precedes the shift, which would be undefined for a negative index. Button 5 is
// refused even when it is offered, because configuring the format has no use for a row.
bool TVPedidos::AceptaArrastre(const QMimeData *datos, int indice)
{
    // A button this window does not offer is disabled: nothing lands on it.
    if (indice < 0 || indice > 5 || !(BotonesDisponibles() & (1u << indice)) || indice == 5)
        return false;
    if (indice == 3) {
        return AceptaFacturar(datos);
    }
    return TFicheros::AceptaArrastre(datos, indice);
}

void TVPedidos::SoltarEnBoton(const QMimeData *datos, int indice)
{
    if (!AceptaArrastre(datos, indice) || TablaVacia())
        return;
    // A drop carries a row, so it lists that row's supplier, while a click on the same button asks
    // for the listing with an empty second argument.
    if (indice == 0)
        ListarParte();
    else if (indice == 3)
        Facturar();
    else
        TFicheros::SoltarEnBoton(datos, indice);
}

// ---- Operations ----

void TVPedidos::Imprimir(bool correo)
{
    TImpresorD *i = ImpresorD();
    if (!i || TablaVacia())
        return;
    // The currency follows the order's own EURO mark; only the send mode differs between printing
    // and e-mail.
    i->Imprimir(correo ? meCorreo : meImprimir, NumeroActual(), MonedaDeEuro(EuroActual()), 1);
}

void TVPedidos::Facturar()
{
    const TServiciosDocumentos &s = ServiciosDocumentos();
    // The order of the tests matters: FACTURADO is read only once there is known to be a current
    // record.
    if (!s.Facturar || TablaVacia() || Tabla.fieldByName(QStringLiteral("FACTURADO")).asBoolean())
        return;
    s.Facturar(Tipo, NumeroActual());
}

void RegistrarPedidos()
{
    RegistrarAccion(QStringLiteral("Pedidos1"),
                    [](QAction *) { return AbrirVentanaFichero(VPedidos()) != nullptr; });
    RegistrarClaseFichero(VPedidos(), arPedidos);
}
