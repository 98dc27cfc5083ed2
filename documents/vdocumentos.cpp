/*
 * Builds the list windows for three kinds of customer document, told apart by Tipo: 0 Ingresos, 1
 * Albaranes, 2 Presupuestos. RegistrarDocumentos ties each kind to its main menu item and to one
 * shared window pointer. Printing, mailing, converting and listing are not carried out here: they
 * go through a replaceable set of functions, looked up at each use, where an empty function means
 * that the action is not available. The popup menu, the main buttons and dropped data all lead to
 * that set.
 */
#include "documents/vdocumentos.h"

#include "documents/edfap.h"

#include "core/aplicacion.h"
#include "core/estado.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "masters/fichmaestro.h"

#include "platform/db/table.h"

#include <QAction>
#include <QMenu>
#include <utility>

namespace {

struct TClaseDocumentos {
    const char *titulo;
    const char *item; // the main menu's item that opens the window
    const char *conversion; // the main menu's item of button 3
    int ayuda; // help context
};
// The order is the numbering of Tipo, on which the constructor, CrearEditor and
// RegistrarDocumentos also rely; a new kind needs an entry here and its own handling there.
const TClaseDocumentos kClases[] = {
    {"Ingresos", "Ingresos1", "Abono1", 336},
    {"Albaranes", "Albaranes1", "ConAlb1", 350},
    {"Presupuestos", "Presupuestos1", "ConPre1", 356},
};

TServiciosDocumentos &Servicios()
{
    static TServiciosDocumentos servicios;
    return servicios;
}

// The pointer turns null by itself when the window is destroyed. It has to be static because
// Registrar keeps a reference to it inside the menu action, which outlasts the call.
QPointer<TVIngresos> &VIngresos()
{
    static QPointer<TVIngresos> ventana;
    return ventana;
}
QPointer<TVAlbaranes> &VAlbaranes()
{
    static QPointer<TVAlbaranes> ventana;
    return ventana;
}
QPointer<TVPresupuestos> &VPresupuestos()
{
    static QPointer<TVPresupuestos> ventana;
    return ventana;
}

TEdFAP *CrearEditor(TVDocumentos *ventana, int tipo)
{
    switch (tipo) {
    case 0:
        return new TEdIng(ventana);
    case 1:
        return new TEdAlb(ventana);
    default:
        return new TEdPre(ventana);
    }
}

template <class T>
void Registrar(const char *item, TArchivo archivo, QPointer<T> &ventana)
{
    RegistrarAccion(QString::fromLatin1(item),
                    [&ventana](QAction *) { return AbrirVentanaFichero(ventana) != nullptr; });
    RegistrarClaseFichero(ventana, archivo);
}

} // namespace

// Replaces the whole set, so a function left empty in the new one becomes unavailable. The
// previous set is returned, which lets a caller put it back.
TServiciosDocumentos FijarServiciosDocumentos(TServiciosDocumentos servicios)
{
    return std::exchange(Servicios(), std::move(servicios));
}

const TServiciosDocumentos &ServiciosDocumentos() { return Servicios(); }

TVIngresos *VentanaIngresos() { return VIngresos().data(); }
TVAlbaranes *VentanaAlbaranes() { return VAlbaranes().data(); }
TVPresupuestos *VentanaPresupuestos() { return VPresupuestos().data(); }

TVDocumentos::TVDocumentos(QWidget *propietario, int tipo)
        : TVFicherosDoc(propietario, tipo, QStringLiteral("Cliente"))
{
    setWindowTitle(QString::fromLatin1(kClases[tipo].titulo));
    setProperty("HelpContext", kClases[tipo].ayuda);
    AbrirTabla();

    PopupMenu1->addSeparator();
    if (tipo != 0)
        ConmutarFacturado1 = NuevaOpcion(QStringLiteral("Conmutar facturado"), 0, nullptr,
                                         [this] { ConmutarFacturado(); });
    Listado1 = NuevaOpcion(QStringLiteral("Listado..."), 0, nullptr, [this] { BotonPrincipal(0); });
    Duplicado1 = NuevaOpcion(QStringLiteral("Imprimir duplicado"), 0, nullptr,
                             [this] { BotonPrincipal(1); });
    // Decided once, when the window is built, whereas the mail button is decided again at each
    // activation by BotonesDisponibles.
    if (!RutaDorizev.isEmpty())
        Enviar1 = NuevaOpcion(QStringLiteral("Enviar por correo-e"), 0, nullptr,
                              [this] { BotonPrincipal(2); });
    if (tipo == 0) {
        Abonar1 = NuevaOpcion(QStringLiteral("Abonar..."), 0, nullptr, [this] {
            if (Servicios().Abonar && !TablaVacia())
                Servicios().Abonar(NumeroActual());
        });
        Estadistica1 = NuevaOpcion(QStringLiteral("Estadística..."), 0, nullptr,
                                   [this] { BotonPrincipal(4); });
    } else {
        Facturar1 = NuevaOpcion(QStringLiteral("Facturar..."), 10, nullptr, [this] {
            if (Servicios().Facturar && !TablaVacia())
                Servicios().Facturar(Tipo, NumeroActual());
        });
    }
    PopupMenu1->addSeparator();
    PDF1 = NuevaOpcion(QStringLiteral("Guardar como PDF..."), 1, nullptr, [this] {
        if (Servicios().GuardarPDF && !TablaVacia())
            Servicios().GuardarPDF(Tipo, NumeroActual());
    });
    Configurar1 =
        NuevaOpcion(QStringLiteral("Configurar..."), 1, nullptr, [this] { BotonPrincipal(5); });

    EdFAP = CrearEditor(this, tipo);
    AsignarEditorDoc(EdFAP);
    // Each open window of these kinds hears of a format change, but the display belongs to the
    // main window, so only its active child of the changed kind updates it. Passing this as
    // context ends the connection with the window.
    connect(&Aplicacion(), &TAplicacion::formatoCambiado, this, [this](int impresor) {
        if (impresor == Tipo && TVQN::VQN() && TVQN::VQN()->FicheroActivo() == this)
            MostrarFormato();
    });
    CambiaFormStyle(TEstiloFichero::HijaMdi);
}

void TVDocumentos::DefinirColumnas()
{
    // Type 0 has neither this column nor the option to switch it, and ConmutarFacturado does
    // nothing for it.
    if (Tipo != 0)
        ColumnaFacturado();
    DefinirCampo(QStringLiteral("NUMERO"), QStringLiteral("Número"), 23);
    DefinirCampo(QStringLiteral("FECHA"), QStringLiteral("Fecha"), 0);
    DefinirCampo(QStringLiteral("NOMBREF"), QStringLiteral("Cliente"), 0);
    DefinirCampo(QStringLiteral("DIRECCIONF"), QStringLiteral("Dirección"), 0);
    DefinirCampo(QStringLiteral("CIUDADF"), QStringLiteral("Ciudad"), 0);
    ColumnasImpuestos();
    DefinirCampo(QStringLiteral("AGENTE"), QStringLiteral("Agente"), 0);
    DefinirCampo(QStringLiteral("COMISION"), QStringLiteral("Comisión"), 3);
    DefinirCampo(QStringLiteral("FORMAPAGO"), QStringLiteral("Forma de pago"), 0);
    DefinirCampo(QStringLiteral("DIASPAGO"), QStringLiteral("Días de pago"), 0);
    DefinirCampo(QStringLiteral("DOMICILIA"), QStringLiteral("Domiciliación"), 0);
    DefinirCampo(QStringLiteral("CCC"), QStringLiteral("IBAN"), 0);
    DefinirCampo(QStringLiteral("EURO"), QStringLiteral("EURO"), 0).Visible = false;
}

QString TVDocumentos::OpcionConversion() const
{
    return QString::fromLatin1(kClases[Tipo].conversion);
}

// ---- Menu and main toolbar ----

void TVDocumentos::MenuPopup()
{
    // The base class has to go first: exigir only disables, so an option already turned off stays
    // off. Its null test covers options this kind does not create. Configurar1 and PDF1 are set
    // outright, whatever the base class chose.
    TFicheros::MenuPopup();
    const TServiciosDocumentos &s = Servicios();
    const auto exigir = [](QAction *a, bool servicio) {
        if (a && !servicio)
            a->setEnabled(false);
    };
    exigir(Listado1, bool(s.Listado));
    exigir(Duplicado1, bool(s.ImprimirDuplicado));
    exigir(Enviar1, bool(s.EnviarCorreo));
    exigir(Abonar1, bool(s.Abonar));
    exigir(Estadistica1, bool(s.Estadistica));
    exigir(Facturar1, bool(s.Facturar));
    // Tag 1: always, once its service is there.
    Configurar1->setEnabled(bool(s.Configurar));
    // The format is checked only if FormatoPaginado is set; without it, the service and a
    // non-empty table suffice.
    PDF1->setEnabled(s.GuardarPDF && !TablaVacia() &&
                     (!s.FormatoPaginado || s.FormatoPaginado(Tipo)));
}

// Bit i stands for button i. For type 1 with just Listado and Configurar set, the services give 1
// + 32 = 33, and BotonSiOpcion accounts for button 3.
quint8 TVDocumentos::BotonesDisponibles() const
{
    const TServiciosDocumentos &s = Servicios();
    quint8 botones = TFicheroMaestro::BotonSiOpcion(3, OpcionConversion());
    if (s.Listado)
        botones |= 1u << 0;
    if (s.ImprimirDuplicado)
        botones |= 1u << 1;
    if (s.EnviarCorreo && !RutaDorizev.isEmpty())
        botones |= 1u << 2;
    if (Tipo == 0 && s.Estadistica)
        botones |= 1u << 4;
    if (s.Configurar)
        botones |= 1u << 5;
    return botones;
}

// The buttons are worked out again at each activation, so a service set in the meantime shows
// then. Printer menu and format are touched only as a child of the main window, and Desactivada
// removes the menu under the same condition.
void TVDocumentos::Activada()
{
    BotonesPrincipales = BotonesDisponibles();
    TFicheros::Activada();
    if (!EsHijaMdi())
        return;
    if (Servicios().MenuImpresora)
        MenuPrincipal(Servicios().MenuImpresora(Tipo));
    MostrarFormato();
}

void TVDocumentos::Desactivada()
{
    TFicheros::Desactivada();
    if (!EsHijaMdi())
        return;
    MenuPrincipal(nullptr);
}

void TVDocumentos::MostrarFormato()
{
    MostrarFormatoPrincipal(Servicios().NombreFormato ? Servicios().NombreFormato(Tipo)
                                                      : QString());
}

// Serves popup options as well as buttons, so it tests the services again itself. The duplicate
// and the mailing also need a current record for its number; listing, statistics and configuration
// run on an empty table too.
void TVDocumentos::BotonPrincipal(int indice)
{
    const TServiciosDocumentos &s = Servicios();
    switch (indice) {
    case 0:
        if (s.Listado)
            s.Listado(Tipo, QString());
        break;
    case 1:
        if (s.ImprimirDuplicado && !TablaVacia())
            s.ImprimirDuplicado(Tipo, NumeroActual(), EuroActual());
        break;
    case 2:
        if (s.EnviarCorreo && !RutaDorizev.isEmpty() && !TablaVacia())
            s.EnviarCorreo(Tipo, NumeroActual(), EuroActual());
        break;
    case 3:
        TFicheroMaestro::PulsarOpcionPrincipal(OpcionConversion());
        break;
    case 4:
        if (Tipo == 0 && s.Estadistica)
            s.Estadistica(Tipo);
        break;
    case 5:
        if (s.Configurar)
            s.Configurar(Tipo);
        break;
    default:
        break;
    }
}

// The range test comes first because the index is used as a shift. Bit 4 exists only for type 0,
// so the mask and the test after it together keep buttons 4 and 5 from taking a drop in any of
// these windows.
bool TVDocumentos::AceptaArrastre(const QMimeData *datos, int indice)
{
    // A button this window does not offer is disabled: nothing lands on it.
    if (indice < 0 || indice > 5 || !(BotonesDisponibles() & (1u << indice)))
        return false;
    if (indice == 5 || (indice == 4 && Tipo == 0))
        return false;
    if (indice == 3) {
        if (Tipo == 0)
            return Servicios().Abonar && TFicheros::AceptaArrastre(datos, indice);
        return AceptaFacturar(datos);
    }
    return TFicheros::AceptaArrastre(datos, indice);
}

void TVDocumentos::SoltarEnBoton(const QMimeData *datos, int indice)
{
    // Acceptance is tested again at the drop itself, and an empty table is refused because the
    // conversions below need the number of the current record.
    if (!AceptaArrastre(datos, indice) || TablaVacia())
        return;
    const TServiciosDocumentos &s = Servicios();
    if (indice == 0) {
        ListarParte();
    } else if (indice == 3) {
        if (Tipo == 0)
            s.Abonar(NumeroActual());
        else
            s.Facturar(Tipo, NumeroActual());
    } else {
        TFicheros::SoltarEnBoton(datos, indice);
    }
}

// ---- Operations ----

void TVDocumentos::ConmutarFacturado()
{
    if (Tipo != 0)
        TVFicherosDoc::ConmutarFacturado();
}

// Each call has to keep the item, file and window pointer of one kind together, as nothing here
// checks that they match.
void RegistrarDocumentos()
{
    Registrar(kClases[0].item, arIngresos, VIngresos());
    Registrar(kClases[1].item, arAlbaranes, VAlbaranes());
    Registrar(kClases[2].item, arPresupuestos, VPresupuestos());
}
