// Unit basico: the message boxes through which every window speaks to the user.
//
// Error, warning, information and question boxes, all modal and on the GUI thread, with the same
// sound and cursor handling everywhere: the arrow cursor while a box is up and the previous cursor
// back afterwards, also when the box raises.
//
// A handler can be installed that answers every box instead of showing it: tests use it, and so
// can a program without windows. With no handler and no QApplication, a box is written to the
// standard error output and answered as if Escape had been pressed.
//
// The *Fmt variants take the suite's message formats ("%s", "%d", "%.2n", ...) with the arguments
// as a list, e.g. MostrarErrorFmt("No se encuentra %s", {ruta}); see text::format.
#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class QMessageBox;

// Kind of a box: its icon and caption.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons a box may carry, in the standard order of message boxes.
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};

// What closed a modal window.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4,
                              mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9,
                              mrYesToAll = 10;

// One box as it would be shown.
struct PeticionMensaje {
    QString texto;
    TMsgDlgType tipo = mtInformation;
    QList<TMsgDlgBtn> botones; // left to right, as laid out
    TMsgDlgBtn porOmision = mbOK; // the button that has the focus
    TModalResult resultadoEscape = mrCancel; // what Escape answers
    // The text is in the mark-up of the HTML-like label (core/marcashtml.h), drawn in `fuente`;
    // the box may also answer minus the number of a link the user clicked.
    bool marcado = false;
    QString fuente;
};

// Answers a box in place of the user.
using ManejadorMensajes = std::function<TModalResult(const PeticionMensaje &)>;

// Installs the handler (an empty one shows boxes again) and returns the previous one.
ManejadorMensajes FijarManejadorMensajes(ManejadorMensajes manejador);

// Installs a handler for the lifetime of the object and puts the previous one back at the end.
class ManejadorMensajesTemporal {
public:
    explicit ManejadorMensajesTemporal(ManejadorMensajes manejador)
            : anterior_(FijarManejadorMensajes(std::move(manejador)))
    {
    }
    ~ManejadorMensajesTemporal() { FijarManejadorMensajes(std::move(anterior_)); }
    ManejadorMensajesTemporal(const ManejadorMensajesTemporal &) = delete;
    ManejadorMensajesTemporal &operator=(const ManejadorMensajesTemporal &) = delete;

private:
    ManejadorMensajes anterior_;
};

// ---- Boxes ----

// A box of the given kind with the one button "Aceptar". Sounds the error beep whatever the kind;
// arrow cursor while shown.
void MostrarMensaje(const QString &texto, TMsgDlgType tipo);

// MostrarMensaje with the kind error ("Error"), warning ("Aviso") or information ("Información").
// MostrarError is the program's usual way to report a failure.
void MostrarError(const QString &texto);
void MostrarAviso(const QString &texto);
void MostrarInformacion(const QString &texto);

// The same after formatting the text with the arguments (text::format).
void MostrarErrorFmt(const QString &formato, const QVariantList &argumentos);
void MostrarAvisoFmt(const QString &formato, const QVariantList &argumentos);
void MostrarInformacionFmt(const QString &formato, const QVariantList &argumentos);

// A question ("Confirmación") with the buttons "&Sí" and "&No"; true for "&Sí". Escape is "&No".
bool Confirmar(const QString &texto);
bool ConfirmarFmt(const QString &formato, const QVariantList &argumentos);
// Confirmar with a marked-up text (core/marcashtml.h), shown through MensajeHTML
// (core/labelhtml.h) in the font "MS Sans Serif" (or its replacement); the box's own beep.
bool ConfirmarHTML(const QString &texto);

// A box with the given buttons and the default one focused; returns the modal result of the button
// pressed. With 2 to 16 different buttons they stand left to right in the order given; otherwise
// (one button, more than 16, repeated ones) in the standard order. No sound, no cursor change.
TModalResult MensajeBotones(const QString &texto, TMsgDlgType tipo,
                            const QList<TMsgDlgBtn> &botones, TMsgDlgBtn porOmision);

// A key refused in a key handler: the default beep, and the key becomes #0.
void AnularTecla(QChar &tecla);

// ---- Pieces, for tests and for boxes built by other units ----

// The request MensajeBotones would show: buttons in their laid-out order, default and Escape.
PeticionMensaje PeticionBotones(const QString &texto, TMsgDlgType tipo,
                                const QList<TMsgDlgBtn> &botones, TMsgDlgBtn porOmision);

// The caption of a kind ("Aviso", "Error", "Información", "Confirmación"; the application's name
// for mtCustom), the caption of a button ("Aceptar", "&Sí", ...), and its modal result.
QString TituloMensaje(TMsgDlgType tipo);
QString TextoBoton(TMsgDlgBtn boton);
TModalResult ResultadoBoton(TMsgDlgBtn boton);

// Builds, without showing it, the box of a request. REQUIRES: a QApplication exists.
std::unique_ptr<QMessageBox> CrearDialogoMensaje(const PeticionMensaje &peticion);

// Shows a request: through the installed handler, or as a modal box. Returns its modal result.
TModalResult MostrarPeticion(const PeticionMensaje &peticion);
