/*
 * Turns each message into a PeticionMensaje and sends it to MostrarPeticion, which answers it in
 * the first way that applies: the installed handler, a line on stderr, the HTML dialog or a plain
 * QMessageBox. MostrarMensaje and Confirmar wrap that call in a beep and an arrow cursor, while
 * MensajeBotones adds neither. ConfirmarHTML goes through MensajeHTML instead. The state shared
 * between calls is the handler, so one installed once answers the boxes of the whole process.
 */
#include "core/mensajes.h"

#include "platform/dbwidgets/datasource.h"

#include "core/labelhtml.h"
#include "core/pitido.h"
#include "platform/text/numformat.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace {

// A function-local static is built on first use, so a handler can be installed even while other
// globals are being initialised. The reference lets FijarManejadorMensajes move from it and assign
// to it.
ManejadorMensajes &manejadorActual()
{
    static ManejadorMensajes manejador;
    return manejador;
}

// A plain QCoreApplication counts as no graphics, and so does no application at all, because
// qobject_cast of null gives null.
bool hayAplicacionGrafica()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// The arrow cursor while a box is up; the previous cursor comes back on every exit path.
class CursorFlecha {
public:
    CursorFlecha()
    {
        // Qt stacks override cursors, so each one set needs exactly one restore; activo_ records
        // whether this object owes one.
        if (hayAplicacionGrafica()) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
            activo_ = true;
        }
    }
    ~CursorFlecha()
    {
        if (activo_)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore a second time and pop a cursor that someone else had set.
    CursorFlecha(const CursorFlecha &) = delete;
    CursorFlecha &operator=(const CursorFlecha &) = delete;

private:
    bool activo_ = false;
};

// The most cautious button present wins: {mbYes, mbNo} gives mrNo and {mbOK} gives mrOk. A set
// such as {mbAbort, mbRetry} gives mrCancel, although no button carries that result.
TModalResult escapeDe(const QList<TMsgDlgBtn> &botones)
{
    if (botones.contains(mbCancel))
        return mrCancel;
    if (botones.contains(mbNo))
        return mrNo;
    if (botones.contains(mbOK))
        return mrOk;
    return mrCancel;
}

PeticionMensaje peticionSimple(const QString &texto, TMsgDlgType tipo, QList<TMsgDlgBtn> botones,
                               TMsgDlgBtn porOmision)
{
    PeticionMensaje p;
    p.texto = texto;
    p.tipo = tipo;
    p.botones = std::move(botones);
    p.porOmision = porOmision;
    // Reads p.botones because the parameter was moved from two lines above.
    p.resultadoEscape = escapeDe(p.botones);
    return p;
}

} // namespace

ManejadorMensajes FijarManejadorMensajes(ManejadorMensajes manejador)
{
    // The old handler must be taken out before the assignment overwrites it, since the caller may
    // want to put it back.
    ManejadorMensajes anterior = std::move(manejadorActual());
    manejadorActual() = std::move(manejador);
    return anterior;
}

QString TituloMensaje(TMsgDlgType tipo)
{
    switch (tipo) {
    case mtWarning:
        return QStringLiteral("Aviso");
    case mtError:
        return QStringLiteral("Error");
    case mtInformation:
        return QStringLiteral("Información");
    case mtConfirmation:
        return QStringLiteral("Confirmación");
    case mtCustom:
        break;
    }
    return QGuiApplication::applicationDisplayName();
}

QString TextoBoton(TMsgDlgBtn boton)
{
    switch (boton) {
    case mbYes:
        return QStringLiteral("&Sí");
    case mbNo:
        return QStringLiteral("&No");
    case mbOK:
        return QStringLiteral("Aceptar");
    case mbCancel:
        return QStringLiteral("Cancelar");
    case mbAbort:
        return QStringLiteral("&Anular");
    case mbRetry:
        return QStringLiteral("&Reintentar");
    case mbIgnore:
        return QStringLiteral("&Ignorar");
    case mbAll:
        return QStringLiteral("&Todos");
    case mbNoToAll:
        return QStringLiteral("N&o a todos");
    case mbYesToAll:
        return QStringLiteral("Sí a t&odos");
    case mbHelp:
        return QStringLiteral("A&yuda");
    }
    return QString();
}

TModalResult ResultadoBoton(TMsgDlgBtn boton)
{
    switch (boton) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        return mrNone;
    }
    return mrNone;
}

PeticionMensaje PeticionBotones(const QString &texto, TMsgDlgType tipo,
                                const QList<TMsgDlgBtn> &botones, TMsgDlgBtn porOmision)
{
    QList<TMsgDlgBtn> unicos;
    for (TMsgDlgBtn b : botones)
        if (!unicos.contains(b))
            unicos.append(b);
    // Repeats or an unusual count lose the caller's order: {mbNo, mbYes} stays as given, but
    // {mbNo, mbYes, mbNo} shrinks to two buttons, differs in size from the list received and is
    // sorted by enum value into {mbYes, mbNo}.
    const bool ordenPropio =
        botones.size() >= 2 && botones.size() <= 16 && unicos.size() == botones.size();
    if (!ordenPropio)
        std::sort(unicos.begin(), unicos.end());
    return peticionSimple(texto, tipo, unicos, porOmision);
}

std::unique_ptr<QMessageBox> CrearDialogoMensaje(const PeticionMensaje &peticion)
{
    auto caja = std::make_unique<QMessageBox>(QApplication::activeWindow());
    switch (peticion.tipo) {
    case mtWarning:
        caja->setIcon(QMessageBox::Warning);
        break;
    case mtError:
        caja->setIcon(QMessageBox::Critical);
        break;
    case mtInformation:
        caja->setIcon(QMessageBox::Information);
        break;
    case mtConfirmation:
        caja->setIcon(QMessageBox::Question);
        break;
    case mtCustom:
        caja->setIcon(QMessageBox::NoIcon);
        break;
    }
    caja->setWindowTitle(TituloMensaje(peticion.tipo));
    // Message texts break lines with "\r" as the string table wrote them.
    QString texto = peticion.texto;
    // The pair goes first; otherwise "\r\n" would become two line breaks. "a\r\nb\rc" ends as
    // "a\nb\nc".
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    caja->setText(texto);
    // Without this Qt could take a text containing tags for rich text and hide them.
    caja->setTextFormat(Qt::PlainText);
    for (TMsgDlgBtn b : peticion.botones) {
        // One role for all, so the button box keeps our left-to-right order.
        QPushButton *boton = caja->addButton(TextoBoton(b), QMessageBox::ActionRole);
        // The result travels on the button itself, and MostrarPeticion reads it back under this
        // same property name.
        boton->setProperty("resultado", ResultadoBoton(b));
        if (b == peticion.porOmision)
            caja->setDefaultButton(boton);
        // When no button carries the Escape result, none is set here and Qt's own rules decide
        // what Escape does.
        if (ResultadoBoton(b) == peticion.resultadoEscape)
            caja->setEscapeButton(boton);
    }
    return caja;
}

TModalResult MostrarPeticion(const PeticionMensaje &peticion)
{
    // An empty std::function tests false. The handler comes before the check for graphics, so it
    // also serves programs without windows, and it receives marked-up texts with their marks.
    if (const ManejadorMensajes &manejador = manejadorActual())
        return manejador(peticion);
    if (!hayAplicacionGrafica()) {
        const QString texto = peticion.marcado ? TextoSinMarcas(peticion.texto) : peticion.texto;
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(TituloMensaje(peticion.tipo)),
                     qUtf8Printable(texto));
        return peticion.resultadoEscape;
    }
    if (peticion.marcado) {
        std::unique_ptr<QDialog> caja = CrearDialogoHTML(peticion);
        // Here the exec code is itself the answer, so a negative link number reaches the caller
        // unchanged.
        return caja->exec();
    }
    auto caja = CrearDialogoMensaje(peticion);
    // The return value is dropped because for custom buttons it is not a modal result; the button
    // clicked tells the answer.
    caja->exec();
    QAbstractButton *pulsado = caja->clickedButton();
    // Null means that the box closed without any button being chosen.
    if (!pulsado)
        return peticion.resultadoEscape;
    return pulsado->property("resultado").toInt();
}

void MostrarMensaje(const QString &texto, TMsgDlgType tipo)
{
    // Lives until the function returns, so the arrow covers the whole time the box is up.
    CursorFlecha cursor;
    Pitido();
    MostrarPeticion(peticionSimple(texto, tipo, {mbOK}, mbOK));
}

// The refusal is noted before the box, because MostrarMensaje returns only once the box has been
// answered.
void MostrarError(const QString &texto)
{
    // An error while a control writes its value is that value's refusal: the control keeps the
    // focus.
    db::noteControlRefusal();
    MostrarMensaje(texto, mtError);
}

void MostrarAviso(const QString &texto) { MostrarMensaje(texto, mtWarning); }

void MostrarInformacion(const QString &texto) { MostrarMensaje(texto, mtInformation); }

void MostrarErrorFmt(const QString &formato, const QVariantList &argumentos)
{
    // Goes through MostrarError rather than MostrarMensaje so that the control's refusal is noted
    // here too.
    MostrarError(text::format(formato, argumentos));
}

void MostrarAvisoFmt(const QString &formato, const QVariantList &argumentos)
{
    MostrarAviso(text::format(formato, argumentos));
}

void MostrarInformacionFmt(const QString &formato, const QVariantList &argumentos)
{
    MostrarInformacion(text::format(formato, argumentos));
}

bool Confirmar(const QString &texto)
{
    CursorFlecha cursor;
    Pitido();
    // Yes has the focus, while Escape gives mrNo and therefore false. A program with neither
    // handler nor windows gets false as well.
    return MostrarPeticion(peticionSimple(texto, mtConfirmation, {mbYes, mbNo}, mbYes)) == mrYes;
}

bool ConfirmarFmt(const QString &formato, const QVariantList &argumentos)
{
    return Confirmar(text::format(formato, argumentos));
}

bool ConfirmarHTML(const QString &texto)
{
    CursorFlecha cursor;
    const QString fuente = QStringLiteral("MS Sans Serif");
    // Any answer but mrYes is false, the negative number of a clicked link included.
    return MensajeHTML(texto, mtConfirmation, {mbYes, mbNo}, fuente) == mrYes;
}

TModalResult MensajeBotones(const QString &texto, TMsgDlgType tipo,
                            const QList<TMsgDlgBtn> &botones, TMsgDlgBtn porOmision)
{
    return MostrarPeticion(PeticionBotones(texto, tipo, botones, porOmision));
}

void AnularTecla(QChar &tecla)
{
    Pitido();
    // The parameter is a reference, so the zero lands in the caller's own variable.
    tecla = QChar(0);
}
