/*
 * Joins the on-screen grid to a TDesgloseArticulo, which holds the cells and the mode. An edit
 * travels from the cell editor through CeldaEditada to EscribirCelda, and Mostrar then copies the
 * break-down back to the grid. mostrando_ mutes the grid's signals during that copy; escribiendo_
 * stops Mostrar from closing the editor or moving the current cell while an edit is being stored.
 * Modes 1 to 3 show pairs of stock and minimum columns under two title rows, mode 4 one lot per
 * column. Keys come in through the event filter and are judged by TeclaLotes and Tecla.
 */
#include "masters/rejillatyc.h"

#include "core/teclas.h"
#include "masters/desglose.h"

#include "core/ayudateclado.h"
#include "core/basico.h"
#include "core/calendario.h"
#include "core/combogrid.h"
#include "core/dm1.h"
#include "core/fechas.h"
#include "core/hintstringgrid.h"
#include "core/mensajes.h"
#include "core/muestrascolor.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"
#include "core/tallasycolores.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <qdrawutil.h>

namespace {

// In mode 4 the rows are the fields of a lot and column 0 holds their titles, so these numbers
// must match the order in which the break-down fills its rows.
constexpr int kFilaLote = 0;
constexpr int kFilaCaducidad = 1;
constexpr int kFilaExistencias = 2;
constexpr int kAnchoTallasColores = 60;
constexpr int kAnchoLotes = 100;
constexpr int kLadoMuestra = 12;

const QColor kFondoMinimo(255, 221, 221);
const QColor kFondoCaducadoSinStock(204, 204, 255);
const QColor kFondoCaducadoConStock(255, 204, 204);

// The editing keys every cell lets through: Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z.
bool EsTeclaEdicion(const QKeyEvent *tecla)
{
    if (!ConCtrl(tecla))
        return false;
    const int k = tecla->key();
    return k == Qt::Key_C || k == Qt::Key_V || k == Qt::Key_X || k == Qt::Key_Z;
}

// A Ctrl combination that would type a control character (Ctrl and a letter).
bool EsControlDeLetra(const QKeyEvent *tecla)
{
    return ConCtrl(tecla) && tecla->key() >= Qt::Key_A && tecla->key() <= Qt::Key_Z;
}

// The editor's text as a typed character would leave it before adding itself: without the
// selected part, which the character replaces.
QString TextoSinSeleccion(const QLineEdit *editor)
{
    QString texto = editor->text();
    // With "12,5" in the editor and ",5" selected this leaves "12", so a new comma is still
    // allowed.
    if (editor->hasSelectedText())
        texto.remove(editor->selectionStart(), editor->selectedText().size());
    return texto;
}

// Sends the key as if it had typed another character: the decimal comma or a capital letter.
void TeclearOtro(QObject *destino, QChar c)
{
    // Works for a comma or a capital from A to Z, nothing else: the key code is the distance from
    // A, so C gives Key_A + 2.
    const int tecla = c == u',' ? int(Qt::Key_Comma) : int(Qt::Key_A) + (c.unicode() - u'A');
    QKeyEvent otra(QEvent::KeyPress, tecla, Qt::NoModifier, QString(c));
    // sendEvent delivers at once, so an event on the stack is enough. It passes through the event
    // filter again, where Tecla now lets the replaced character through.
    QCoreApplication::sendEvent(destino, &otra);
}

// A title cell: raised in the button colours, with its text.
void Elevada(QPainter &p, const QRect &r, const QPalette &paleta)
{
    const QBrush cara = paleta.brush(QPalette::Button);
    qDrawShadePanel(&p, r, paleta, false, 1, &cara);
    p.setPen(paleta.color(QPalette::ButtonText));
}

QRect ConMargen(const QRect &r) { return r.adjusted(2, 0, -2, 0); }

QString TextoTalla(const QString &talla)
{
    return talla == TallaGenerica ? QStringLiteral("(Genérica)") : talla.trimmed();
}

// The reusable place AplicarTallas and AplicarColores leave holds a character 255: nothing to show.
bool EsHueco(const QString &texto) { return texto.startsWith(QChar(0xFF)); }

// A colour's swatch and name, the name shortened from its end until both fit, centred together.
void DibujarColorYNombre(QPainter &p, const QRect &r, const QString &codigo, QString nombre)
{
    const QFontMetrics fm = p.fontMetrics();
    const int hueco = 3;
    // A cell 60 wide leaves 56; the swatch takes 12 and the gap 3, so the name is cut until it
    // fits in 41. With no room for a name the swatch is drawn alone.
    const int disponible = r.width() - 4;
    const auto ancho = [&] {
        return kLadoMuestra + (nombre.isEmpty() ? 0 : hueco + fm.horizontalAdvance(nombre));
    };
    while (!nombre.isEmpty() && ancho() > disponible)
        nombre.chop(1);
    const int x = r.left() + qMax(2, (r.width() - ancho()) / 2);
    const int y = r.top() + (r.height() - kLadoMuestra) / 2;
    DibujarColor(p, RectanguloLTRB(x, y, x + kLadoMuestra, y + kLadoMuestra), codigo);
    if (!nombre.isEmpty())
        p.drawText(QRect(x + kLadoMuestra + hueco, r.top(), r.right() - x, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, nombre);
}

} // namespace

TRejillaTyC::TRejillaTyC(THintStringGrid *rejilla, TDesgloseArticulo *desglose, QObject *parent)
        : QObject(parent), rejilla_(rejilla), desglose_(desglose)
{
    // No rows or columns are fixed in the widget itself: the title cells are ordinary cells that
    // Dibujar paints as raised and PuedeSeleccionar keeps from being selected.
    rejilla_->setFixedRows(0);
    rejilla_->setFixedCols(0);
    rejilla_->setEditable(true);
    rejilla_->setSelectionMode(QAbstractItemView::SingleSelection);
    rejilla_->setOnSelectCell([this](int col, int row) { return PuedeSeleccionar(col, row); });
    rejilla_->setOnDrawCell([this](QPainter &p, int col, int row, const QRect &r, bool actual) {
        return Dibujar(p, col, row, r, actual);
    });
    // The default way to ask for a date, held in a replaceable function. It writes to fecha only
    // when the calendar is accepted, and returns false otherwise.
    ElegirFecha = [this](QDate &fecha, const QRect &celda) {
        TVCalendario calendario(rejilla_);
        calendario.FijarFecha(fecha);
        SituarDesplegable(&calendario, rejilla_->viewport(), celda);
        if (calendario.exec() != QDialog::Accepted)
            return false;
        fecha = calendario.Fecha();
        return true;
    };

    connect(rejilla_, &THintStringGrid::textoEditado, this, &TRejillaTyC::CeldaEditada);
    connect(rejilla_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &actual) { CeldaCambiada(actual); });
    // After the grid let the editor go: the help without an editor.
    connect(rejilla_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { AyudaCeldaLote(); });
    // The grid receives the keys while no cell is being edited; the viewport is watched because
    // cell editors are created as its children.
    rejilla_->installEventFilter(this);
    rejilla_->viewport()->installEventFilter(this);
}

TRejillaTyC::~TRejillaTyC()
{
    // The hooks capture this object, so a grid that outlives it must drop them. The test covers a
    // grid that was destroyed first.
    if (rejilla_) {
        rejilla_->setOnSelectCell(nullptr);
        rejilla_->setOnDrawCell(nullptr);
    }
}

int TRejillaTyC::PrimeraColumna() const { return desglose_->Rejilla.ColumnasFijas; }

// Lots have their titles in a column, so their cells start at row 0; the other modes have two
// title rows above.
int TRejillaTyC::PrimeraFila() const { return desglose_->Modo() == 4 ? 0 : 2; }

// The one test for an editable cell. Storing an edit and handling a key rely on it too, so title
// cells and modes outside 1 to 4 are refused there as well.
bool TRejillaTyC::PuedeSeleccionar(int col, int row) const
{
    const int modo = desglose_->Modo();
    return modo >= 1 && modo <= 4 && col >= PrimeraColumna() && row >= PrimeraFila();
}

void TRejillaTyC::Cargar()
{
    desglose_->CargarDesglose();
    Mostrar();
}

void TRejillaTyC::Mostrar()
{
    const int modo = desglose_->Modo();
    if (!rejilla_ || modo < 1 || modo > 4)
        return;
    // What is being typed goes into the break-down first (not while it is going there now).
    if (!escribiendo_)
        rejilla_->OcultarEditor();
    const TRejillaDesglose &r = desglose_->Rejilla;
    // Resizing the grid can move its current cell. Without this flag CeldaCambiada would overwrite
    // Rejilla.Columna and Fila before they are read below.
    mostrando_ = true;
    // An empty break-down still gives a grid of one cell, which Celda reads as empty because it
    // lies outside the table.
    rejilla_->setColCount(qMax(1, r.Columnas()));
    rejilla_->setRowCount(qMax(1, r.Filas()));
    for (int f = 0; f < rejilla_->RowCount(); ++f)
        for (int c = 0; c < rejilla_->ColCount(); ++c)
            rejilla_->setCells(c, f, r.Celda(c, f));
    // Widths and spans are redone only when the mode or the size changes, so a plain refresh after
    // an edit leaves the column widths as they are.
    if (modo != modoMostrado_ || r.Columnas() != columnasMostradas_ ||
        r.Filas() != filasMostradas_) {
        modoMostrado_ = modo;
        columnasMostradas_ = r.Columnas();
        filasMostradas_ = r.Filas();
        const int ancho = modo == 4 ? kAnchoLotes : kAnchoTallasColores;
        for (int c = 0; c < rejilla_->ColCount(); ++c)
            if (rejilla_->ColWidths(c) != ancho)
                rejilla_->setColWidths(c, ancho);
        rejilla_->clearSpans();
        if (modo != 4) {
            // The corner of mode 3 joins the two title rows of column 0.
            if (modo == 3 && rejilla_->RowCount() > 1)
                rejilla_->setSpan(0, 0, 2, 1);
            // In row 0 each pair of columns shares one heading. With the first data column at 1
            // and 5 columns, the spans start at 1 and 3.
            for (int c = PrimeraColumna(); c + 1 < rejilla_->ColCount(); c += 2)
                rejilla_->setSpan(0, c, 1, 2);
        }
    }
    // A cell stored on the way to another (an arrow or a click while typing) leaves the move to
    // the grid.
    if (!escribiendo_) {
        // The position kept in the break-down may not suit the present mode or size, for instance
        // row 0 once the first two rows are titles; the first editable cell is used then.
        int col = r.Columna;
        int row = r.Fila;
        if (!PuedeSeleccionar(col, row) || col >= rejilla_->ColCount() ||
            row >= rejilla_->RowCount()) {
            col = PrimeraColumna();
            row = PrimeraFila();
        }
        if (rejilla_->Col() != col || rejilla_->Row() != row || !rejilla_->currentIndex().isValid())
            rejilla_->setSelection({col, row, col, row});
        // Written back so that the break-down and the grid agree on the current cell even after
        // the fallback, as CeldaCambiada is muted here.
        desglose_->Rejilla.Columna = col;
        desglose_->Rejilla.Fila = row;
    }
    mostrando_ = false;
    if (modo == 4)
        AyudaCeldaLote();
    else
        FijarTag(rejilla_, 37);
    rejilla_->viewport()->update();
}

bool TRejillaTyC::Grabar(const std::function<void()> &grabarArticulo)
{
    // Closing the editor first brings the text being typed into the break-down, so that it is
    // checked and saved with the rest.
    rejilla_->OcultarEditor();
    // With an incorrect lot nothing is saved: grabarArticulo is not passed on, and the user is
    // returned to the grid.
    if (desglose_->HayLoteIncorrecto()) {
        Mostrar();
        rejilla_->setFocus();
        return false;
    }
    desglose_->GrabarConDesglose(grabarArticulo);
    Mostrar();
    return true;
}

void TRejillaTyC::NuevoLote()
{
    if (desglose_->Modo() != 4)
        return;
    // The cell being typed is stored before the new lot changes the columns; otherwise its text
    // could land in another lot.
    rejilla_->OcultarEditor();
    desglose_->NuevoLote();
    Mostrar();
    rejilla_->setFocus();
    Avisar();
}

void TRejillaTyC::EliminarLote()
{
    if (desglose_->Modo() != 4)
        return;
    rejilla_->OcultarEditor();
    // Copies the grid's column so that both sides stand on the same lot when the deletion runs.
    desglose_->Rejilla.Columna = rejilla_->Col();
    desglose_->EliminarLote();
    Mostrar();
    rejilla_->setFocus();
    Avisar();
}

// Picks the keyboard help for the lots grid by whether an editor is open and in which row. The tag
// is set before the help is requested, so this has to run again whenever the focus, the cell or
// the editor changes.
void TRejillaTyC::AyudaCeldaLote()
{
    if (!rejilla_ || desglose_->Modo() != 4)
        return;
    int tag = 44;
    if (rejilla_->EditorMode()) {
        switch (rejilla_->Row()) {
        case kFilaLote:
            tag = 25;
            break;
        case kFilaCaducidad:
            tag = 627;
            break;
        default:
            tag = 37;
            break;
        }
    }
    FijarTag(rejilla_, tag);
    desglose_->DM().MostrarAyudaTeclado();
}

void TRejillaTyC::Avisar()
{
    if (cambiado)
        cambiado();
}

void TRejillaTyC::CeldaEditada(int col, int row, const QString &texto)
{
    if (mostrando_ || !PuedeSeleccionar(col, row))
        return;
    {
        // The flag goes back to its earlier value at the end of the block, even on an exception,
        // so Avisar runs with the normal state restored.
        const QScopedValueRollback<bool> escribiendo(escribiendo_, true);
        desglose_->EscribirCelda(col, row, texto);
        // Shows what the break-down stored, which may differ from what was typed, along with any
        // other cell the edit changed.
        Mostrar();
    }
    Avisar();
}

void TRejillaTyC::CeldaCambiada(const QModelIndex &actual)
{
    // Moves caused by Mostrar are ignored; those made by the user are recorded in the break-down,
    // where Mostrar later finds the cell to return to.
    if (mostrando_ || !actual.isValid())
        return;
    desglose_->Rejilla.Columna = actual.column();
    desglose_->Rejilla.Fila = actual.row();
    AyudaCeldaLote();
}

bool TRejillaTyC::eventFilter(QObject *objeto, QEvent *evento)
{
    if (!rejilla_)
        return false;
    switch (evento->type()) {
    case QEvent::ChildPolished:
        // The cell's editor, made and polished by the view before it takes its first key.
        if (objeto == rejilla_->viewport())
            if (auto *editor =
                    qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(evento)->child())) {
                // Once an editor is open the keys go to it and not to the grid, so it needs the
                // filter as well. Qt keeps a filter object once per target, so a repeated install
                // does not handle a key twice.
                editor->installEventFilter(this);
                AyudaCeldaLote();
            }
        return false;
    case QEvent::FocusIn:
        if (objeto == rejilla_)
            AyudaCeldaLote();
        return false;
    case QEvent::KeyPress:
        if (objeto == rejilla_)
            return Tecla(static_cast<QKeyEvent *>(evento), nullptr);
        if (auto *editor = qobject_cast<QLineEdit *>(objeto))
            return Tecla(static_cast<QKeyEvent *>(evento), editor);
        return false;
    default:
        return false;
    }
}

void TRejillaTyC::Escribir(int col, int row, const QString &texto, QLineEdit *editor)
{
    // With an editor open only its text changes, and the value is stored when the editor closes.
    // Without one the value goes to the break-down at once and the change is announced.
    if (editor) {
        editor->setText(texto);
        return;
    }
    desglose_->EscribirCelda(col, row, texto);
    Mostrar();
    Avisar();
}

void TRejillaTyC::AbrirCalendario()
{
    // Closed first so that a date being typed is stored and the calendar starts from it.
    rejilla_->OcultarEditor();
    const int col = rejilla_->Col();
    const QString texto = rejilla_->Cells(col, kFilaCaducidad);
    QDate fecha = texto.isEmpty() ? Hoy() : TextoAFecha(NormalizarFecha(texto, false));
    // A text that gives no valid date starts the calendar at today, as an empty cell does.
    if (!fecha.isValid())
        fecha = Hoy();
    if (ElegirFecha &&
        ElegirFecha(fecha, rejilla_->visualRect(rejilla_->model()->index(kFilaCaducidad, col))))
        Escribir(col, kFilaCaducidad, FechaATexto(fecha), nullptr);
    rejilla_->setFocus();
}

// Handles the keys that have a meaning only for lots; true means the key is used up, false leaves
// it to the rest of Tecla.
bool TRejillaTyC::TeclaLotes(QKeyEvent *tecla, QLineEdit *editor)
{
    const int k = tecla->key();
    if (editor && rejilla_->Row() == kFilaCaducidad && (k == Qt::Key_Up || k == Qt::Key_Down)) {
        const QString normal = NormalizarFecha(editor->text(), false);
        QDate fecha = normal.isEmpty() ? QDate() : TextoAFecha(normal);
        const int paso = k == Qt::Key_Up ? 1 : -1;
        if (!fecha.isValid())
            fecha = Hoy(); // no date to step from: today's is the start
        else
            fecha = ConCtrl(tecla) ? fecha.addMonths(paso) : fecha.addDays(paso);
        editor->setText(FechaATexto(fecha));
        return true;
    }
    if (k == Qt::Key_Insert && !tecla->modifiers()) {
        NuevoLote();
        return true;
    }
    if (EsTeclaSuprimirPalabra(tecla)) {
        EliminarLote();
        return true;
    }
    return false;
}

// Returning true swallows the key, false lets the grid or the editor act on it. The order matters:
// lot commands come first, then keys that pass untouched, then the characters judged by the kind
// of cell. editor is null when the key came to the grid itself.
bool TRejillaTyC::Tecla(QKeyEvent *tecla, QLineEdit *editor)
{
    const int modo = desglose_->Modo();
    const int col = rejilla_->Col();
    const int row = rejilla_->Row();
    if (modo < 1 || modo > 4 || !PuedeSeleccionar(col, row))
        return false;
    if (modo == 4 && TeclaLotes(tecla, editor))
        return true;
    // In mode 4 TeclaLotes has already taken this key to delete the lot; in the other modes it
    // just closes the editor.
    if (EsTeclaSuprimirPalabra(tecla)) {
        rejilla_->OcultarEditor();
        return true;
    }
    const int k = tecla->key();
    // These go through before the character tests below, which would refuse them.
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Backspace ||
        EsTeclaEdicion(tecla) || (EsIntro(tecla) && !ConCtrl(tecla)))
        return false;
    // With an editor open Escape stops here after closing it, so it does not also act on the
    // window; with none it goes on.
    if (k == Qt::Key_Escape) {
        if (!editor)
            return false;
        rejilla_->OcultarEditor();
        return true;
    }
    const bool fecha = modo == 4 && row == kFilaCaducidad;
    const bool lote = modo == 4 && row == kFilaLote;
    if (fecha && EsIntro(tecla)) { // Ctrl+Enter
        AbrirCalendario();
        return true;
    }
    // Ctrl+C, V, X and Z have already been let through above, so this catches the other letters
    // with Ctrl, and Ctrl+Enter outside the expiry row.
    if (EsIntro(tecla) || EsControlDeLetra(tecla))
        return true; // control characters no cell takes
    QChar c = CaracterTecleado(tecla);
    if (c.isNull())
        return false; // movement and the grid's own keys
    // The selection does not count, since the new character replaces it: 10 characters with 3
    // selected leave room, 10 with none selected are full. Without an editor the limit does not
    // apply.
    const int seleccion = editor ? int(editor->selectedText().size()) : 0;
    const bool lleno = editor && editor->text().size() - seleccion > 9;
    if (fecha) {
        if (c == u'H' || c == u'h') {
            Escribir(col, row, FechaATexto(Hoy()), editor);
            return true;
        }
        // The range from '-' to '9' takes in '-', '.', '/' and the digits, which are the
        // characters a date may be typed with.
        return c < u'-' || c > u'9' || lleno;
    }
    if (lote) {
        const QChar mayuscula = c.toUpper();
        const bool admitida = mayuscula == u' ' || mayuscula == u'*' || mayuscula == u'-' ||
                              (mayuscula >= u'/' && mayuscula <= u'9') ||
                              (mayuscula >= u'A' && mayuscula <= u'Z');
        if (!admitida || lleno)
            return true;
        // A lower-case letter is swallowed and sent again as its capital; the second pass finds
        // nothing to change and returns false.
        if (mayuscula != c) {
            TeclearOtro(editor ? static_cast<QObject *>(editor) : rejilla_.data(), mayuscula);
            return true;
        }
        return false;
    }
    // A figure: stock or minimum.
    const QString texto = editor ? editor->text() : rejilla_->Cells(col, row);
    // The minus switches the sign wherever the caret is: "5" becomes "-5" and then "5" again. In
    // an empty cell it falls through and is typed as the first character.
    if (c == u'-' && !texto.isEmpty()) {
        Escribir(col, row, texto.startsWith(u'-') ? texto.mid(1) : QString(u'-') + texto, editor);
        return true;
    }
    if (c == u'.' || c == u',') {
        // A second comma is refused, unless the one already there is selected and about to be
        // replaced.
        if (editor && TextoSinSeleccion(editor).contains(u',')) {
            AnularTecla(c);
            return true;
        }
        if (c == u'.') {
            // The thousands separator of the keypad types the decimal comma.
            TeclearOtro(editor ? static_cast<QObject *>(editor) : rejilla_.data(), u',');
            return true;
        }
        return false;
    }
    // Digits pass and other characters are swallowed; a minus gets this far only when the text is
    // empty.
    return !(EsDigito(c) || c == u'-');
}

// Gives the text to paint, which can differ from the cell's own: cells keep the plain figures and
// keys, and quantities are formatted here. Editing and the key tests therefore go on reading
// Cells.
QString TRejillaTyC::TextoMostrado(int col, int row) const
{
    const int modo = desglose_->Modo();
    const QString texto = rejilla_ ? rejilla_->Cells(col, row) : QString();
    if (modo == 4) {
        if (col > 0 && row == kFilaExistencias && !texto.isEmpty())
            return FormatoCantidad(TextoAReal(texto));
        return texto;
    }
    if (modo < 1 || modo > 3)
        return texto;
    const int primera = PrimeraColumna();
    // The line break separates the two words of the corner, which Dibujar splits to place them on
    // either side of its diagonal.
    if (modo == 3 && col == 0)
        return row < 2 ? QStringLiteral("Colores\nTallas")
                       : (EsHueco(texto) ? QString() : TextoTalla(texto));
    // Columns alternate from the first data column: with that at 1, column 3 is stock and column 4
    // minimum.
    const bool existencias = (col - primera) % 2 == 0;
    if (row == 0) {
        // Goes back to the first column of the pair, 4 to 3 in the same case, because the key is
        // kept there; for colours the name is in the column after it.
        const int par = col - (col - primera) % 2;
        const QString clave = rejilla_->Cells(par, 0);
        if (EsHueco(clave))
            return QString();
        return modo == 1 ? TextoTalla(clave) : rejilla_->Cells(par + 1, 0);
    }
    if (row == 1)
        return existencias ? QStringLiteral("Existencias") : QStringLiteral("Mínimo");
    return texto.isEmpty() ? texto : FormatoCantidad(TextoAReal(texto));
}

// Returns true when the cell has been painted in full, and false in a mode outside 1 to 4, which
// leaves the painting to the grid.
bool TRejillaTyC::Dibujar(QPainter &p, int col, int row, const QRect &r, bool actual) const
{
    const int modo = desglose_->Modo();
    if (modo < 1 || modo > 4)
        return false;
    const QPalette &paleta = rejilla_->palette();
    const QString texto = TextoMostrado(col, row);
    p.setFont(rejilla_->font());

    if (modo == 4) {
        if (col == 0) {
            Elevada(p, r, paleta);
            p.drawText(ConMargen(r), Qt::AlignLeft | Qt::AlignVCenter, texto);
            return true;
        }
        QColor fondo = Qt::white;
        // Read from the column and not from the cell being painted, so the whole lot changes
        // colour. A lot that expires today is not yet marked, as the date has to be earlier than
        // today.
        const QDate caducidad = TextoAFecha(rejilla_->Cells(col, kFilaCaducidad));
        if (caducidad.isValid() && caducidad < Hoy())
            fondo = ImportesIguales(TextoAReal(rejilla_->Cells(col, kFilaExistencias)), 0)
                        ? kFondoCaducadoSinStock
                        : kFondoCaducadoConStock;
        p.fillRect(r, actual ? paleta.color(QPalette::Highlight) : fondo);
        p.setPen(actual ? paleta.color(QPalette::HighlightedText) : QColor(Qt::black));
        p.drawText(ConMargen(r), Qt::AlignRight | Qt::AlignVCenter, texto);
        return true;
    }

    const int primera = PrimeraColumna();
    if (modo == 3 && col == 0 && row < 2) { // the corner over the sizes, under the colours
        Elevada(p, r, paleta);
        p.drawLine(r.topLeft(), r.bottomRight());
        // value gives an empty text for a part that is missing, where indexing would go out of
        // range.
        const QStringList partes = texto.split(u'\n');
        p.drawText(ConMargen(r), Qt::AlignRight | Qt::AlignTop, partes.value(0));
        p.drawText(ConMargen(r), Qt::AlignLeft | Qt::AlignBottom, partes.value(1));
        return true;
    }
    if (modo == 3 && col == 0) {
        Elevada(p, r, paleta);
        p.drawText(ConMargen(r), Qt::AlignLeft | Qt::AlignVCenter, texto);
        return true;
    }
    if (row == 0) { // a pair of columns: the size, or the colour's swatch and name
        Elevada(p, r, paleta);
        // The swatch needs the colour's key, while texto already holds its name. A reusable place
        // gets the raised panel with nothing on it.
        const QString clave = rejilla_->Cells(col - (col - primera) % 2, 0);
        if (modo == 1)
            p.drawText(r, Qt::AlignCenter, texto);
        else if (!EsHueco(clave))
            DibujarColorYNombre(p, r, clave, texto);
        return true;
    }
    if (row == 1) {
        Elevada(p, r, paleta);
        p.drawText(r, Qt::AlignCenter, texto);
        return true;
    }
    const bool existencias = (col - primera) % 2 == 0;
    // The highlight of the current cell takes precedence over the tint that sets the minimum
    // columns apart from the stock ones.
    p.fillRect(r, actual ? paleta.color(QPalette::Highlight)
                         : (existencias ? QColor(Qt::white) : kFondoMinimo));
    p.setPen(actual ? paleta.color(QPalette::HighlightedText) : QColor(Qt::black));
    p.drawText(ConMargen(r), Qt::AlignRight | Qt::AlignVCenter, texto);
    return true;
}
