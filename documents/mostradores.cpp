/*
 * Runs the browse window for counter-sale tickets, from which they are printed, copied, pasted,
 * marked and sent to invoicing. Menu items, toolbar clicks and drops end in the same few
 * operations, which work on the current record of Tabla. The listing and invoicing services and
 * the ticket printer may be absent, so they are tested both when a command is offered and when it
 * runs. The toolbar belongs to the main window: Activada puts this window's menu and hints on it
 * and Desactivada takes them off again.
 */
#include "documents/mostradores.h"

#include "documents/edmostrad.h"
#include "documents/servicioslineas.h"
#include "documents/tiposdocumento.h"
#include "documents/vdocumentos.h"

#include "output/impresor.h"

#include "core/aplicacion.h"
#include "core/bloqueored.h"
#include "core/controleshint.h"
#include "core/estado.h"
#include "core/seriesdocumentos.h"
#include "core/toolbuttonmenu.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "masters/fichmaestro.h"

#include "platform/db/table.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <memory>

namespace {

// A function-local static is built on first use, so it is ready whoever asks first. The QPointer
// turns null by itself when the window is destroyed.
QPointer<TVMostradores> &VMostradores()
{
    static QPointer<TVMostradores> ventana;
    return ventana;
}

const QString kOpcionConversion = QStringLiteral("ConVen1");

// Gives nullptr when there is no main window, so callers test the result before they touch the
// button.
QToolButton *BotonPrincipalDe(int indice)
{
    TVQN *principal = TVQN::VQN();
    return principal ? principal->BotonHerramientas(indice) : nullptr;
}

} // namespace

TVMostradores *VentanaMostradores() { return VMostradores().data(); }

TVMostradores::TVMostradores(QWidget *propietario) : TFicheros(propietario)
{
    setWindowTitle(QStringLiteral("Ventas en Mostrador"));
    setProperty("HelpContext", 360);
    // The table has to be named before AbrirTabla opens it further down.
    Tabla.setDatabaseName(DirDatos);
    Tabla.setTableName(FicheroDocumento(tdMostrador));
    CampoBusqueda1 = QStringLiteral("NUMERO");
    CampoBusqueda2 = QStringLiteral("FECHA");
    TextoBanda(3, QStringLiteral("Fecha"));
    Global = false;
    ModoPegar = 0;
    UsarSeries(tdMostrador);
    AbrirTabla();

    PopupMenu1->addSeparator();
    ConmutarFacturado1 = NuevaOpcion(QStringLiteral("Conmutar facturado"), 0, nullptr,
                                     [this] { ConmutarFacturado(); });
    Listado1 = NuevaOpcion(QStringLiteral("Listado..."), 0, nullptr, [this] { BotonPrincipal(0); });
    Duplicado1 = NuevaOpcion(QStringLiteral("Imprimir duplicado"), 0, nullptr,
                             [this] { ImprimirDuplicado(); });
    Facturar1 = NuevaOpcion(QStringLiteral("Facturar..."), 10, nullptr, [this] { Facturar(); });
    PopupMenu1->addSeparator();
    Configurar1 =
        NuevaOpcion(QStringLiteral("Configurar..."), 1, nullptr, [this] { BotonPrincipal(5); });

    EdMos = new TEdMos(this);
    AsignarEditor(EdMos);
    // Copies of the lambda below share this one search object, which lives until the last copy is
    // gone.
    auto contenido =
        std::make_shared<TBuscarEnContenido>(::TipoDocumento(tdMostrador).Letra, false);
    BusquedaExtra = [contenido](const QString &clave, const QString &texto, const QString &patron,
                                bool comodines) {
        return (*contenido)(clave, texto, patron, comodines);
    };
    // The signal also comes for other printers. The hints sit on a shared toolbar, so they are
    // rewritten only while this window is the active one. With `this` as context, Qt drops the
    // connection when the window is destroyed.
    connect(&Aplicacion(), &TAplicacion::formatoCambiado, this, [this](int impresor) {
        if (impresor == tdMostrador && TVQN::VQN() && TVQN::VQN()->FicheroActivo() == this)
            MostrarFormato();
    });
    CambiaFormStyle(TEstiloFichero::HijaMdi);
}

void TVMostradores::DefinirColumnas()
{
    DefinirCampo(QStringLiteral("FACTURADO"), QStringLiteral("S/F"), 6);
    QList<TCampoRejilla> &campos = Campos();
    // Brings FACTURADO to the front wherever it was: found at index 7, it goes to 0 and the
    // columns 0 to 6 shift one place right. The loop stops there because the list has just been
    // reordered under it.
    for (qsizetype i = 0; i < campos.size(); ++i)
        if (campos[i].Campo.compare(QStringLiteral("FACTURADO"), Qt::CaseInsensitive) == 0) {
            campos.move(i, 0);
            break;
        }
    DefinirCampo(QStringLiteral("NUMERO"), QStringLiteral("Número"), 23);
    DefinirCampo(QStringLiteral("FECHA"), QStringLiteral("Fecha"), 0);
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        DefinirCampo(QStringLiteral("BASE") + n, QStringLiteral("Base ") + n, 2);
    }
    // The titles are built from NombreIVA at run time, so they follow whatever name the tax has
    // been given; the field names stay IVA1 to IVA3.
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        DefinirCampo(QStringLiteral("IVA") + n, NombreIVA + u' ' + n, 3);
    }
    DefinirCampo(QStringLiteral("EXENTO"), QStringLiteral("Exento ") + NombreIVA, 4);
    DefinirCampo(QStringLiteral("IVAINCL"), NombreIVA + QStringLiteral(" incluido"), 4);
    DefinirCampo(QStringLiteral("DESCUENTO"), QStringLiteral("Dto."), 3);
    DefinirCampo(QStringLiteral("FORMAPAGO"), QStringLiteral("Forma de pago"), 0);
    DefinirCampo(QStringLiteral("AGENTE"), QStringLiteral("Vendedor"), 0);
    // Hidden from the user, yet the field matters: ImprimirDuplicado reads it to choose the
    // currency.
    DefinirCampo(QStringLiteral("EURO"), QStringLiteral("EURO"), 0).Visible = false;
}

QString TVMostradores::NumeroActual()
{
    return Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
}

// ---- Menu and main toolbar ----

void TVMostradores::MenuPopup()
{
    // The base sets the items by their tags first. The lines after it only disable, so they cannot
    // turn on an item that the base has turned off.
    TFicheros::MenuPopup();
    const TServiciosDocumentos &s = ServiciosDocumentos();
    if (!s.Listado)
        Listado1->setEnabled(false);
    if (!ImpresorM()) {
        Duplicado1->setEnabled(false);
        Configurar1->setEnabled(false);
    }
    if (!s.Facturar)
        Facturar1->setEnabled(false);
}

// Bit i stands for button i. With a listing service and a printer, bits 0, 1 and 5 add 1 + 2 + 32
// = 35 to what BotonSiOpcion gives for button 3.
quint8 TVMostradores::BotonesDisponibles() const
{
    quint8 botones = TFicheroMaestro::BotonSiOpcion(3, kOpcionConversion);
    if (ServiciosDocumentos().Listado)
        botones |= 1u << 0;
    if (ImpresorM())
        botones |= (1u << 1) | (1u << 5);
    return botones;
}

void TVMostradores::Activada()
{
    // Worked out again on each activation, because services, printer and menu option may have
    // changed since the last one.
    BotonesPrincipales = BotonesDisponibles();
    TFicheros::Activada();
    // Only an MDI child takes over the main toolbar; in any other style the window leaves it
    // alone.
    if (!EsHijaMdi())
        return;
    if (auto *b = qobject_cast<TToolButtonMenu *>(BotonPrincipalDe(5))) {
        b->setPopupMenu(EdMos->PopupMenu1);
        // In this Qt mode a plain click still acts as a click, and the menu opens when the button
        // is held down.
        b->setPopupMode(QToolButton::DelayedPopup);
    }
    MostrarFormato();
}

void TVMostradores::Desactivada()
{
    TFicheros::Desactivada();
    if (!EsHijaMdi())
        return;
    // The menu is the till's, so it must not stay on the shared button once another window is
    // active.
    if (auto *b = qobject_cast<TToolButtonMenu *>(BotonPrincipalDe(5)))
        b->setPopupMenu(nullptr);
    if (QToolButton *b = BotonPrincipalDe(1))
        b->setToolTip(QStringLiteral("Imprimir"));
    if (QToolButton *b = BotonPrincipalDe(5))
        b->setToolTip(QStringLiteral("Configurar"));
}

// Without a printer the format name is empty and both hints fall back to their plain texts. With a
// format called Largo they read: Imprimir con "Largo" and Configurar "Largo".
void TVMostradores::MostrarFormato()
{
    const QString formato = ImpresorM() ? ImpresorM()->NombreFormato() : QString();
    const QString entre = u'"' + formato + u'"';
    if (QToolButton *b = BotonPrincipalDe(1))
        b->setToolTip(formato.isEmpty() ? QStringLiteral("Imprimir")
                                        : QStringLiteral("Imprimir con ") + entre);
    if (QToolButton *b = BotonPrincipalDe(5))
        b->setToolTip(formato.isEmpty() ? QStringLiteral("Configurar")
                                        : QStringLiteral("Configurar ") + entre);
}

// The menu items for listing and configuration also come through here, so the service and the
// printer are tested again instead of relying on the button's state. Buttons 2 and 4 do nothing.
void TVMostradores::BotonPrincipal(int indice)
{
    switch (indice) {
    case 0:
        if (ServiciosDocumentos().Listado)
            ServiciosDocumentos().Listado(tdMostrador, QString());
        break;
    case 1:
        ImprimirDuplicado();
        break;
    case 3:
        // Presses the main menu's option by its name and hands over no ticket, whereas Facturar
        // passes the current number.
        TFicheroMaestro::PulsarOpcionPrincipal(kOpcionConversion);
        break;
    case 5:
        if (ImpresorM())
            ImpresorM()->ConfigurarFormato();
        break;
    default:
        break;
    }
}

bool TVMostradores::AceptaArrastre(const QMimeData *datos, int indice)
{
    // The range is tested before the shift, since shifting by a negative count is undefined. With
    // a mask of 35, index 2 is refused because 35 & 4 is 0.
    if (indice < 0 || indice > 5 || !(BotonesDisponibles() & (1u << indice)))
        return false;
    if (indice == 5)
        return false;
    if (indice == 3) {
        // The empty table is ruled out here because the next statement reads FACTURADO from the
        // current record.
        if (!ServiciosDocumentos().Facturar || !ArrastreDeRejilla(datos) || TablaVacia())
            return false;
        return !Tabla.fieldByName(QStringLiteral("FACTURADO")).asBoolean();
    }
    return TFicheros::AceptaArrastre(datos, indice);
}

void TVMostradores::SoltarEnBoton(const QMimeData *datos, int indice)
{
    // The drop repeats the hover test. That is also why Listado can be called below without a
    // check: bit 0 is set only while the service is installed.
    if (!AceptaArrastre(datos, indice) || TablaVacia())
        return;
    if (indice == 3)
        Facturar();
    else if (indice == 0)
        ServiciosDocumentos().Listado(tdMostrador, QString());
    else
        TFicheros::SoltarEnBoton(datos, indice);
}

// ---- Operations ----

void TVMostradores::ConmutarFacturado()
{
    if (TablaVacia())
        return;
    // A failure must not leave the record in edit state: the change is cancelled, the buttons are
    // refreshed and the exception goes on to the caller. The state test covers a failure that came
    // before editing had begun.
    try {
        EditarConEspera(Tabla);
        db::Field &f = Tabla.fieldByName(QStringLiteral("FACTURADO"));
        f.setAsBoolean(!f.asBoolean());
        Tabla.post();
    } catch (...) {
        if (Tabla.state() != db::Table::State::Browse)
            Tabla.cancel();
        ActualizaBotones();
        throw;
    }
    ActualizaBotones();
}

void TVMostradores::ImprimirDuplicado()
{
    // The currency below comes from the ticket's own EURO mark, so a ticket in pesetas is
    // reprinted in pesetas.
    if (TablaVacia() || !ImpresorM())
        return;
    ImpresorM()->Imprimir(
        NumeroActual(), Tabla.fieldByName(QStringLiteral("EURO")).asBoolean() ? moEuros : moPesetas,
        1, 2, 0, 0);
}

void TVMostradores::Facturar()
{
    // Drops and direct calls arrive here without passing through the menu, so an invoiced ticket
    // is refused at this point too.
    if (TablaVacia() || Tabla.fieldByName(QStringLiteral("FACTURADO")).asBoolean())
        return;
    if (ServiciosDocumentos().Facturar)
        ServiciosDocumentos().Facturar(tdMostrador, NumeroActual());
}

void TVMostradores::Copiar()
{
    if (TablaVacia())
        return;
    TFicheros::Copiar();
    // The key is the document type's letter followed by the ticket number.
    CopiarContenido(::TipoDocumento(tdMostrador).Letra + NumeroActual());
    ActualizaMenuEditar();
}

void TVMostradores::Pegar(bool abrirEditor)
{
    if (!PuedePegar())
        return;
    // The base is told not to open the editor, because the new ticket has no lines until
    // PegarContenido has run.
    TFicheros::Pegar(false);
    // The new record is appended in the till's table: its lines go to the till's grid.
    PegarContenido(EdMos->GridCont);
    if (!abrirEditor)
        return;
    // Pegado is true only while Editar runs. Both the normal and the exception path reset it;
    // otherwise the till would still count as pasted at its next edit.
    EdMos->Pegado = true;
    try {
        EdMos->Editar(true, true);
    } catch (...) {
        EdMos->Pegado = false;
        throw;
    }
    EdMos->Pegado = false;
    ActualizaBotones();
}

void RegistrarMostradores()
{
    // The action succeeds when AbrirVentanaFichero gives back a window.
    RegistrarAccion(QStringLiteral("Mostrador1"),
                    [](QAction *) { return AbrirVentanaFichero(VMostradores()) != nullptr; });
    RegistrarClaseFichero(VMostradores(), arMostradores);
}
