// Units basico and Comun: small services of windows, menus and the desktop that many windows share.
//
// Placing a drop-down form under a cell, a raised frame, enabling a panel, default buttons and
// focus, menu items built in code (also the list of installed printers), the window to give
// system dialogs as parent, shortening a text to a width, the events that close a cell hint,
// opening browse windows by number, closing bank-account windows, resetting the document
// printers around a change of company or activity, and opening a web address or a new e-mail
// with the desktop's programs.
//
// The services that act on windows and printers of other units reach them through interfaces
// those units fill in (FijarAbridorVentanas, RegistrarVentanaCuenta, FijarImpresoresDocumento);
// until they do, the services say so or do nothing, as each header line tells. Addresses from
// records are opened only as http, https or mailto addresses, handed to the desktop as data
// (QDesktopServices), never through a shell. Everything runs on the GUI thread.
#pragma once

#include <QEvent>
#include <QKeySequence>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QAction;
class QButtonGroup;
class QFontMetrics;
class QMainWindow;
class QMenu;
class QPainter;
class QPushButton;
class QWidget;

// ---- Placing, drawing, enabling ----

// Puts a drop-down form under a rectangle of a control (in the control's coordinates): its top at
// the rectangle's bottom on the screen, or, when it would then pass the bottom of the screen, 3
// pixels above the rectangle's top; its left 2 pixels left of the rectangle's.
void SituarDesplegable(QWidget *forma, QWidget *control, const QRect &rectangulo);

// A raised frame around a rectangle (right and bottom excluded): a black outline one pixel
// outside it, the bottom and right inner edges in the button-shadow colour, the left and top in
// white. The painter's pen and brush are left as they were.
void DibujarMarco3D(QPainter &p, const QRect &rectangulo);

// Enables or disables every direct child widget of the container, then the container.
void HabilitarControles(QWidget *contenedor, bool habilitar);

// Makes the button the default one of its window; every other push button of that window stops
// being one.
void BotonPorDefecto(QPushButton *boton);

// Gives the focus to the checked button of the group (none checked: nothing happens).
void EnfocarRadioGroup(QButtonGroup *grupo);

// ---- Menus ----

// A new item at the end of the menu, with its caption, shortcut, help context (property
// "HelpContext"), tag (the action's data) and click handler; owned by the menu.
QAction *AnadirOpcionMenu(QMenu *padre, const QString &titulo, const QKeySequence &atajo,
                          int contextoAyuda, int tag, std::function<void()> alPulsar);

// Fills the menu with the installed printers (the printer list of core/iniprograma.h, in its
// order): its items are cleared, it is enabled only when a current name is given, and each
// printer gets an item "n. name" (n from 1) holding the name as its data, checked when the name
// equals the current one exactly, whose click calls the handler with the item.
void LlenarMenuImpresoras(QMenu *menu, const QString &actual,
                          std::function<void(QAction *)> alPulsar);

// True when none of the window's toolbars is visible (shown or to be shown with the window).
bool BandasOcultas(const QMainWindow *ventana);

// ---- Windows ----

// The program's main window (set by the main window when it is made; nullptr before).
QWidget *VentanaPrincipal();
QWidget *FijarVentanaPrincipal(QWidget *ventana);

// The form a control belongs to: its window, or the form inside an MDI sub-window.
QWidget *FormaDe(QWidget *control);

// The active window, or the main window when none is active: the parent of system dialogs and of
// the tax-form libraries' windows.
QWidget *HandleVentanaActiva();

// The text cut to the width: while it is wider than the width with those font metrics and has
// four characters or more, its last four characters are replaced by "...". A shorter text is
// given back as it is, even when still wider: nothing is left to cut.
QString RecortarTexto(const QString &texto, int ancho, const QFontMetrics &metricas);

// True for the events on which a cell hint closes: keys (press, release, shortcut), mouse buttons
// and the wheel, a mouse move over a window frame, a window activated or deactivated, the mouse
// leaving a widget, and a menu command.
bool EsMensajeOcultaHint(QEvent::Type tipo);

// Deletes the object when there is one and empties the pointer.
template <typename T>
void LiberarYAnular(T *&objeto)
{
    delete objeto;
    objeto = nullptr;
}

// The number of a browse window from the first three letters of its caption ("Emp" 1, "Art" 2,
// "Cli" 3, "Pro" 4, "Age" 5, "Ing" 6, "Alb" 7, "Pre" 8, "Ven" 9, "Gas" 10, "Ped" 11, "Bie" 12),
// compared exactly; 13 for any other text.
int NumeroVentana(const QString &prefijo);

// Opens (or brings forward) the browse window of a number (NumeroVentana) through the opener the
// browse-window unit registers, which returns false when it could not. A number outside 1..12,
// no opener, or an opener that could not, shows "Ha sido imposible hacer siempre visible la
// ventana nº " and the number (MostrarError).
using TAbridorVentanas = std::function<bool(int numero)>;
void AbrirVentanaPorNumero(int numero);
// Sets the opener and returns the previous one.
TAbridorVentanas FijarAbridorVentanas(TAbridorVentanas abridor);

// The bank-account windows: each registers itself with a function that gives the file name of its
// table ("_CAIXA.DBF"); it leaves the list when destroyed.
void RegistrarVentanaCuenta(QWidget *ventana, std::function<QString()> ficheroTabla);
// Destroys (with its MDI frame, when it has one) every registered bank-account window whose table is "_" + the name in upper case +
// ".DBF" (without regard to case), or all of them for an empty name: before an account is renamed
// or deleted, and when the company changes. Must not be called from an event handler of one of
// those windows.
void CerrarVentanasCuenta(const QString &nombre);
// The registered bank-account windows still alive (for tests).
QList<QWidget *> VentanasCuenta();

// ---- Document printers ----

// A document printer as these two services see it (the printers' unit implements it).
class TImpresorReiniciable {
public:
    virtual ~TImpresorReiniciable() = default;
    // Forgets the loaded format, storing it first when guardar.
    virtual void ReiniciarFormato(bool guardar) = 0;
    // The format of the company or activity may be another now.
    virtual void AvisarCambioFormato() = 0;
};
// The five document printers in order: invoices, delivery notes, quotes, tickets, supplier
// orders (set by their unit; empty before). Returns the previous list.
QList<TImpresorReiniciable *> FijarImpresoresDocumento(QList<TImpresorReiniciable *> impresores);
// ReiniciarFormato(true) on each printer in order: before the company or the activity changes.
void ReiniciarImpresores();
// AvisarCambioFormato on each printer in order: after the change.
void NotificarImpresores();

// ---- Addresses and the desktop ----

// The desktop's program for files with the extension (".html"): the desktop entry of the default
// handler of the extension's file type ("firefox-esr.desktop"); empty when the type is unknown or
// has no handler. InicializarBasico keeps the one of ".html" (else ".htm") as ProgramaNavegador.
QString ProgramaAsociado(const QString &extension);
// Asks the desktop for the handler of a file type (the desktop's "xdg-mime query default"
// unless replaced); returns the previous replacement. For tests.
using TConsultaAsociacion = std::function<QString(const QString &tipo)>;
TConsultaAsociacion FijarConsultaAsociacion(TConsultaAsociacion consulta);

// Opens a new message to the address in the desktop's mail program (a mailto: address with the
// address alone: anything after a "?" is dropped). False for an empty address, one with control
// characters, or when the desktop cannot open it.
bool EnviarCorreoMAPI(const QString &direccion);

// Opens an address taken from a record: "mailto:" followed by an address goes to EnviarCorreoMAPI;
// otherwise, when a browser is known (ProgramaNavegador), an http or https address (one without a
// scheme is taken as http) goes to the desktop's handler. Any other scheme is refused with a
// message; without a browser nothing happens.
void AbrirURL(const QString &direccion);

// A new message to `direccion` (the e-mail buttons of the customer and supplier windows, the main
// window's "&Nuevo correo-e..."). Without the e-mail module (RutaDorizev empty) or with the
// station's "Usar propio" off (UsarPropio), and a browser known (ProgramaNavegador): "mailto:" +
// the address through AbrirURL. Otherwise, with the module present, its compose window (the call
// FijarNuevoDorizev installed). With neither nothing happens.
void EscribirDorizev(const QString &direccion);
// Installs the e-mail module's new message (output/dorizev.h does at start-up); returns the
// previous one.
using TNuevoDorizev = std::function<void(const QString &direccion)>;
TNuevoDorizev FijarNuevoDorizev(TNuevoDorizev nuevo);
