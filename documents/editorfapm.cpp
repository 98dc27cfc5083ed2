/*
 * Runs the lines grid of a document editor: its keys, the entry of articles, changes to rows and
 * the recomputing of totals. A key goes from TRejillaLineas to TeclaGrid, then to TeclaLineas, and
 * what neither takes goes to the base grid. Work on lines copies the grid with Filas, changes the
 * copy and writes it back with PonerFilas. Changes of the grid's model reach PedirCalculo, which
 * queues one Calcula for the event loop. Grid rows count the fixed rows and TFilasTexto indexes do
 * not, so the code converts between them with FixedRows().
 */
#include "documents/editorfapm.h"

#include "documents/rejillalineas.h"
#include "documents/visorcliente.h"

#include "core/barraestado.h"
#include "core/basico.h"
#include "core/columnastyc.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/reloj.h"
#include "core/mensajes.h"
#include "core/pitido.h"
#include "core/serviciosventanas.h"
#include "core/tallasycolores.h"
#include "core/ventanasfichero.h"

#include "platform/db/table.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// The character of a key as the grid's rules read it: Tab 9, Backspace 8 (Ctrl: 127), Enter 13
// (Ctrl: 10), Ctrl+C 3, Ctrl+V 22, Ctrl+X 24, Ctrl+Z 26, else the typed character; null for a key
// that types nothing.
QChar CaracterDe(const QKeyEvent *e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Tab:
        return QChar(9);
    case Qt::Key_Backspace:
        return QChar(ctrl ? 127 : 8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(ctrl ? 10 : 13);
    default:
        break;
    }
    // Other Ctrl combinations give a null character, so they are left to the grid instead of being
    // typed into the cell.
    if (ctrl) {
        switch (e->key()) {
        case Qt::Key_C:
            return QChar(3);
        case Qt::Key_V:
            return QChar(22);
        case Qt::Key_X:
            return QChar(24);
        case Qt::Key_Z:
            return QChar(26);
        default:
            return QChar();
        }
    }
    const QString t = e->text();
    if (t.isEmpty() || !t.at(0).isPrint())
        return QChar();
    return t.at(0);
}

const QString kPreguntaOrdenar =
    QStringLiteral("Las líneas valoradas se ordenarán por código y los comentarios "
                   "desaparecerán.\r¿Está seguro de que desea continuar?");

} // namespace

int ContarFilasDatos(const THintStringGrid &rejilla)
{
    return rejilla.RowCount() - rejilla.FixedRows();
}

// ---- The grid ----

TRejillaLineas::TRejillaLineas(TVEditorFAPM *editor, QWidget *parent)
        : TComboGrid(parent), editor_(editor)
{
}

// Null when no editor is open and also when the open one is not a line edit, such as a list;
// callers test for both with one check.
QLineEdit *TRejillaLineas::EditorTexto() const
{
    return qobject_cast<QLineEdit *>(EditorAbierto());
}

QWidget *TRejillaLineas::CrearEditor(QWidget *padre, int col, int row)
{
    // The base gets the first say, so a cell that it edits with its own list keeps it; the rest
    // get a plain line edit.
    if (QWidget *lista = TComboGrid::CrearEditor(padre, col, row))
        return lista;
    auto *edit = new QLineEdit(padre);
    edit->setFrame(false);
    connect(edit, &QLineEdit::textEdited, this, [this, col](const QString &texto) {
        if (editor_)
            editor_->TextoTecleado(col, texto);
    });
    return edit;
}

// TeclaGrid sees the key first, with a null edit when a list is open. TeclaLineas runs only for a
// text edit, so a list keeps its own typing keys.
bool TRejillaLineas::TeclaEditor(QWidget *editor, QKeyEvent *tecla)
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!editor_)
        return TComboGrid::TeclaEditor(editor, tecla);
    if (editor_->TeclaGrid(tecla, edit))
        return true;
    if (edit && editor_->TeclaLineas(tecla, edit))
        return true;
    return TComboGrid::TeclaEditor(editor, tecla);
}

void TRejillaLineas::keyPressEvent(QKeyEvent *event)
{
    // With no cell editor open both handlers get null and work on the stored cell text. Accepting
    // the event keeps the key from going on to the dialog.
    if (editor_ && (editor_->TeclaGrid(event, nullptr) || editor_->TeclaLineas(event, nullptr))) {
        event->accept();
        return;
    }
    TComboGrid::keyPressEvent(event);
}

bool TRejillaLineas::focusNextPrevChild(bool next)
{
    // Qt calls this for Tab and Shift+Tab. True means the move was made inside the grid; past its
    // first or last cell TabEnRejilla answers false and the base takes the focus out.
    if (editor_ && hasFocus() && editor_->TabEnRejilla(next))
        return true;
    return TComboGrid::focusNextPrevChild(next);
}

void TRejillaLineas::focusOutEvent(QFocusEvent *event)
{
    TComboGrid::focusOutEvent(event);
    if (!editor_)
        return;
    // Leaving for the cell editor or a picker of the grid is not leaving the grid.
    QWidget *foco = QApplication::focusWidget();
    // With no focused widget at all the test fails too, and that counts as leaving the grid.
    if (foco && (foco == this || isAncestorOf(foco)))
        return;
    editor_->SalirGrid();
}

// ---- The editor ----

TVEditorFAPM::TVEditorFAPM(QWidget *propietario, const QString &tabla, const QString &indice)
        : TVEditor(propietario, tabla, indice, false)
{
    GridCont = new TRejillaLineas(this, Panel1);
    GridCont->setObjectName(QStringLiteral("GridCont"));
    GridCont->setColCount(7);
    GridCont->setRowCount(2);
    GridCont->setEditable(true);
    GridCont->setColWidths(0, 11);
    GridCont->setColWidths(1, 90);
    GridCont->setColWidths(2, 200);
    for (int c = 3; c < 7; ++c)
        GridCont->setColWidths(c, 60);
    TitulosLineas(*GridCont);
    InstalarDibujoDocumento(*GridCont);
    InstalarImagenesLineas(*GridCont, true);
    GridCont->setOnSelectCell([this](int col, int row) { return PuedeSeleccionarCelda(col, row); });
    GridCont->setGeometry(4, 4, 440, 220);
    connect(GridCont, &THintStringGrid::textoEditado, this,
            [this](int col, int row, const QString &texto) {
                // The cell is stored while its editor is still closing: the entry, which may
                // change the rows, runs once it has closed, on the text still in the cell.
                QMetaObject::invokeMethod(
                    this,
                    [this, col, row, texto] {
                        // By the time the queued call runs, the row may have been deleted or the
                        // cell rewritten. The entry is then dropped, so that it does not act on
                        // another line.
                        if (row >= GridCont->RowCount() || GridCont->Cells(col, row) != texto)
                            return;
                        try {
                            FijarTextoCelda(col, row, texto);
                        } catch (...) {
                            MostrarFallo();
                        }
                    },
                    Qt::QueuedConnection);
            });
    // The totals follow the cells whatever changed them: typing, the article entry, a row inserted,
    // deleted or emptied, prices re-computed.
    connect(GridCont->model(), &QAbstractItemModel::modelReset, this, [this] { PedirCalculo(); });
    // These signals come from the model, which GridCont->blockSignals does not silence. They still
    // arrive while events are suspended, and PedirCalculo notes them for later.
    connect(GridCont->model(), &QAbstractItemModel::layoutChanged, this,
            [this] { PedirCalculo(); });
    connect(GridCont->model(), &QAbstractItemModel::dataChanged, this, [this] { PedirCalculo(); });
    connect(GridCont->model(), &QAbstractItemModel::rowsInserted, this, [this] { PedirCalculo(); });
    connect(GridCont->model(), &QAbstractItemModel::rowsRemoved, this, [this] { PedirCalculo(); });
    connect(GridCont->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &actual, const QModelIndex &anterior) {
                // Without a previous or a current cell there is no move to handle. The model
                // counts from the first data cell: with one fixed row and one fixed column, its
                // cell 0, 0 is grid cell 1, 1.
                if (anterior.isValid() && actual.isValid())
                    SeleccionarCelda(actual.column() + GridCont->FixedCols(),
                                     actual.row() + GridCont->FixedRows(),
                                     anterior.row() + GridCont->FixedRows());
            });
    connect(GridCont->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int seccion) {
        PulsarTitulo(seccion + GridCont->FixedCols(),
                     QApplication::keyboardModifiers() & Qt::AltModifier);
    });
    // The size, colour and batch lists of the row's article.
    GridCont->setOnInitList([this](int col, int row, QStringList &lista) {
        const QString articulo = GridCont->Cells(1, row).trimmed();
        // With batches both columns ask for their list with true. Otherwise the flag is true just
        // for the size column while sizes are in use, and false for the colour column.
        if (UsarTrazabilidad) {
            if (col == ColTallaLote || col == ColColorCaducidad)
                ListaTallasColores(articulo, true, lista);
        } else if (col == ColTallaLote || col == ColColorCaducidad) {
            ListaTallasColores(articulo, col == ColTallaLote && UsarTallas, lista);
        }
    });

    BtnImprimir = new QPushButton(QStringLiteral("I&mprimir"), Panel1);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    BtnImprimir->setGeometry(448, 168, 81, 26);
    BtnImprimir->setEnabled(false); // the descendant prints
    BtnConfigurar = new QPushButton(QStringLiteral("Config."), Panel1);
    BtnConfigurar->setObjectName(QStringLiteral("BtnConfigurar"));
    BtnConfigurar->setGeometry(448, 200, 81, 26);
    PopupMenu1 = new QMenu(BtnConfigurar);
    Formato1 = PopupMenu1->addAction(QStringLiteral("Formato..."));
    Impresora1 = PopupMenu1->addMenu(QStringLiteral("Impresora"));
    // A click on "Config." configures the format (the descendant's); its menu comes with the
    // right button or the menu key. "Formato..." waits for a descendant that prints; "Impresora"
    // is enabled when opened for a descendant that names its format's printer.
    Formato1->setEnabled(false);
    Impresora1->setEnabled(false);
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    BtnConfigurar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(BtnConfigurar, &QWidget::customContextMenuRequested, this, [this](QPoint punto) {
        if (BtnConfigurar->isEnabled())
            PopupMenu1->popup(BtnConfigurar->mapToGlobal(punto));
    });

    EtiquetaSugerencia = new QLabel(this);
    EtiquetaSugerencia->setObjectName(QStringLiteral("EtiquetaSugerencia"));
    EtiquetaSugerencia->setAutoFillBackground(true);
    EtiquetaSugerencia->setStyleSheet(
        QStringLiteral("background: #FFFFE1; border: 1px solid black; padding: 1px"));
    EtiquetaSugerencia->hide();

    Tabla.setBeforePost([this](db::Table &) { TablaBeforePost(); });
    // The descendant's defaults of a new line go through the grid: the rows being worked on are
    // written to it, the row filled by LineaNormal and read back.
    Entrada.LineaNormal = [this](TFilasTexto &filas, qsizetype fila) {
        const int row = int(fila) + GridCont->FixedRows();
        // The rows are written first because the grid may still have fewer of them than filas, for
        // instance when the entry has just appended one.
        PonerFilas(filas);
        // Emptied before the defaults, so that nothing of an earlier line remains in the row read
        // back.
        GridCont->VaciarFila(row);
        LineaNormal(row);
        filas[fila] = GridCont->Rows(row);
    };
}

TVEditorFAPM::~TVEditorFAPM()
{
    // The dialog's own end hides it and moves the focus out of the grid: nothing of the editor
    // may run by then.
    GridCont->Desligar();
}

// Found by object name at each call, so the result is null in an editor without that control.
// Politica reads a missing tick as false; EditEXENTO works the same way.
QCheckBox *TVEditorFAPM::EditIVAINCL() const
{
    return findChild<QCheckBox *>(QStringLiteral("EditIVAINCL"));
}

QCheckBox *TVEditorFAPM::EditEXENTO() const
{
    return findChild<QCheckBox *>(QStringLiteral("EditEXENTO"));
}

// Suspensions nest: each call needs its own ActivaEventos, and the grid's signals come back with
// the outermost one.
void TVEditorFAPM::DesactivaEventos()
{
    ++eventosDesactivados_;
    GridCont->blockSignals(true);
}

void TVEditorFAPM::ActivaEventos()
{
    // A call without a matching suspension is ignored. When the last one ends, a calculation asked
    // for in the meantime is queued now.
    if (eventosDesactivados_ > 0 && --eventosDesactivados_ == 0) {
        GridCont->blockSignals(false);
        if (calculoPedido_)
            PedirCalculo();
    }
}

void TVEditorFAPM::PedirCalculo()
{
    // The request is noted before the test, so that one made during a suspension is not lost.
    // While a call is queued further requests add none: the many cell changes of one PonerFilas
    // end in a single queued Calcula.
    calculoPedido_ = true;
    if (calculoEnCola_ || eventosDesactivados_ > 0)
        return;
    calculoEnCola_ = true;
    QMetaObject::invokeMethod(
        this, [this] { CalcularPedido(); }, Qt::QueuedConnection);
}

void TVEditorFAPM::CalcularPedido()
{
    // Cleared before anything else, so that later changes can queue a new call even if this one
    // returns without computing.
    calculoEnCola_ = false;
    // A message box shown while events are suspended runs the event loop: the computation waits
    // for the work that suspended them to end.
    if (!calculoPedido_ || eventosDesactivados_ > 0)
        return;
    // Cleared before Calcula rather than after, so that a change made during the calculation asks
    // for another.
    calculoPedido_ = false;
    try {
        Calcula();
    } catch (...) {
        MostrarFallo();
    }
}

// The base's defaults of a new line, quantity 1 and discount 0; the row is expected to be empty
// already.
void TVEditorFAPM::LineaNormal(int row)
{
    GridCont->setCells(ColCantidad, row, QStringLiteral("1"));
    GridCont->setCells(ColDescuento, row, QStringLiteral("0"));
}

// Every currency other than pesetas counts as euros here.
bool TVEditorFAPM::EnEuros() const { return BarraDeEstado1->MonedaActual() != moPesetas; }

// Gathers the current choices of the header into one value for the line rules. It is read from the
// controls at each call, so a changed tick or tariff takes effect at the next one. Compra keeps
// its default value here.
TPoliticaVenta TVEditorFAPM::Politica() const
{
    TPoliticaVenta p;
    p.Tarifa = Tarifa();
    p.IVAIncluido = EditIVAINCL() && EditIVAINCL()->isChecked();
    p.Exento = EditEXENTO() && EditEXENTO()->isChecked();
    p.EnEuros = EnEuros();
    return p;
}

void TVEditorFAPM::showEvent(QShowEvent *event)
{
    // The columns are set before the base shows the editor, so it does not appear with the old
    // layout.
    Columnas();
    TVEditor::showEvent(event);
}

void TVEditorFAPM::Columnas() { ColumnasTYC(EstadoColumnas, *GridCont, Politica().Compra); }

// ---- Rows ----

TFilasTexto TVEditorFAPM::Filas() const
{
    // The result is a copy: changing it does nothing to the grid until PonerFilas. Index 0 is the
    // first data row.
    TFilasTexto filas;
    for (int r = GridCont->FixedRows(); r < GridCont->RowCount(); ++r)
        filas.append(GridCont->Rows(r));
    return filas;
}

// Replaces the data rows by filas and keeps the cursor on its row when that row still exists. An
// empty list leaves one row, because the rest of the editor counts on a current line. Column 0 is
// not written.
void TVEditorFAPM::PonerFilas(const TFilasTexto &filas)
{
    const int fijas = GridCont->FixedRows();
    const int col = GridCont->Col(), row = GridCont->Row();
    // The earlier state is put back at the end instead of unblocking, since the caller may itself
    // have suspended events.
    const bool bloqueado = GridCont->signalsBlocked();
    GridCont->blockSignals(true);
    // The selection model still reports moves while the grid's own signals are blocked. Without
    // this mark, SeleccionarCelda would treat the resizing as the user leaving a row, and would
    // write the rows again from inside this method.
    cambiandoFilas_ = true;
    GridCont->setRowCount(fijas + int(qMax<qsizetype>(1, filas.size())));
    for (qsizetype f = 0; f < qMax<qsizetype>(1, filas.size()); ++f)
        for (int c = 1; c < GridCont->ColCount(); ++c)
            GridCont->setCells(c, fijas + int(f), CeldaDe(filas, f, c));
    if (row >= fijas && row < GridCont->RowCount())
        GridCont->setRow(row);
    if (col >= 1)
        GridCont->setCol(col);
    cambiandoFilas_ = false;
    GridCont->blockSignals(bloqueado);
}

// Row and column are set in two steps, and each would otherwise count as a move of the user. The
// mark prevents the row being left from being normalised and empty last rows from being removed on
// the way.
void TVEditorFAPM::IrACelda(int col, int row)
{
    cambiandoFilas_ = true;
    GridCont->setRow(row);
    GridCont->setCol(col);
    cambiandoFilas_ = false;
}

// ---- Line entry ----

void TVEditorFAPM::ArticuloEnLinea(int col, int row)
{
    // The row is checked because callers may hold a number from before the rows changed; a
    // disabled grid takes no entry.
    if (!GridCont->isEnabled() || row < GridCont->FixedRows() || row >= GridCont->RowCount())
        return;
    TFilasTexto filas = Filas();
    const qsizetype fila = row - GridCont->FixedRows();
    // Kept for the whole entry: reader input counts in the code column alone, and the end of the
    // method decides by the same value whether to restart the measuring.
    const bool lector = col == 1 && ModoLector();
    DesactivaEventos();
    try {
        const TEntradaLinea r = Entrada.ArticuloEnLinea(filas, fila, col, Politica(), lector);
        // Written back before the display and the cursor move, since both work with the rows as
        // the entry left them.
        PonerFilas(filas);
        // When the article was added to an existing line, that line is shown; a negative
        // FilaAcumulada means the typed line itself. With one fixed row, index 0 is grid row 1.
        if (lector && r.Encontrado && MostrarEnVisor() && Visor().Usar())
            MostrarLineaEnVisor(int(r.FilaAcumulada >= 0 ? r.FilaAcumulada : fila) +
                                GridCont->FixedRows());
        if (r.Pitido)
            Pitido();
        // A negative row means that the cursor stays where it is.
        if (r.Siguiente.Fila >= 0)
            IrACelda(r.Siguiente.Columna, int(r.Siguiente.Fila) + GridCont->FixedRows());
        if (r.Encontrado)
            Calcula();
    } catch (...) {
        // Events come back before the exception goes on. Otherwise the count would stay raised and
        // the totals would stop following the grid.
        ActivaEventos();
        throw;
    }
    ActivaEventos();
    // Each code from a reader is measured afresh, so the next typing is not judged by the speed of
    // this one.
    if (lector)
        ReiniciarTecleo();
}

void TVEditorFAPM::MostrarLineaEnVisor(int row)
{
    const auto numero = [this, row](int col) { return TextoAReal(GridCont->Cells(col, row)); };
    Visor().MostrarArticulo(GridCont->Cells(2, row).trimmed(), Politica().IVAIncluido, EnEuros(),
                            numero(ColIVA), numero(ColDescuento), numero(ColPrecio),
                            numero(ColCantidad));
}

// Continues the entry after a cell editor has closed. Code and description look up the article,
// and the batch, expiry and list columns go through their own rules. In the other columns the text
// is already in the cell and the model's change has asked for the totals.
void TVEditorFAPM::FijarTextoCelda(int col, int row, const QString &texto)
{
    if (col == 1 || col == 2) {
        OcultarSugerencia();
        ArticuloEnLinea(col, row);
        return;
    }
    const bool compra = Politica().Compra;
    // In purchases with batches the lot and expiry are typed freely, so they are handled before
    // the list columns and do not reach that branch.
    if (compra && UsarTrazabilidad && (col == ColTallaLote || col == ColColorCaducidad)) {
        TFilasTexto filas = Filas();
        FijarTextoLoteCompra(filas, row - GridCont->FixedRows(), col, texto,
                             col == ColTallaLote && ModoLector());
        PonerFilas(filas);
        if (col == ColTallaLote && ModoLector())
            ReiniciarTecleo();
    } else if (EsColumnaLista(col, compra)) {
        TFilasTexto filas = Filas();
        FijarTextoLista(filas, row - GridCont->FixedRows(), col, texto);
        PonerFilas(filas);
    }
}

void TVEditorFAPM::TextoTecleado(int col, const QString &texto)
{
    if (col != 1 && col != 2)
        return;
    // Just an article window that is already open is consulted; typing does not open one. Without
    // a window the suggestion gets a null pointer instead of a value.
    const TClaseVentanaFichero *clase = ClaseVentanaFichero(arArticulos);
    TVentanaElegir *ventana = clase && clase->Abierta ? clase->Abierta() : nullptr;
    QString valorVentana;
    if (ventana && !ventana->TablaFichero().eof())
        valorVentana =
            ventana->TablaFichero()
                .fieldByName(col == 1 ? QStringLiteral("CODIGO") : QStringLiteral("DESCRIPCIO"))
                .asString();
    Sugerencia = Entrada.Sugerencia(col, texto, ventana ? &valorVentana : nullptr);
    // With suggestions switched off the label is hidden but Sugerencia keeps its value, so
    // Alt+Enter can still take it.
    if (Sugerencia.isEmpty() || !SugerenciasFichero) {
        EtiquetaSugerencia->hide();
        return;
    }
    EtiquetaSugerencia->setText(QStringLiteral("Alt+Intro = ") + Sugerencia);
    EtiquetaSugerencia->adjustSize();
    const int r = GridCont->Row() - GridCont->FixedRows();
    // The label goes two row heights below the top of the cell: a row at 40 with height 20 puts it
    // at 80, which leaves the next line visible.
    const QPoint p = GridCont->viewport()->mapTo(
        this, QPoint(GridCont->columnViewportPosition(col - GridCont->FixedCols()),
                     GridCont->rowViewportPosition(r) + 2 * GridCont->rowHeight(r)));
    EtiquetaSugerencia->move(p);
    EtiquetaSugerencia->raise();
    EtiquetaSugerencia->show();
}

// The text is cleared along with the label, so that a later Alt+Enter cannot take a suggestion
// made for another cell.
void TVEditorFAPM::OcultarSugerencia()
{
    EtiquetaSugerencia->hide();
    Sugerencia.clear();
}

// Handles the keys that act on the grid as a whole. True means that the key is used up; false lets
// TeclaLineas and the base grid try it. The editor is null when no text editor is open, and the
// branches that change rows close an open one first.
bool TVEditorFAPM::TeclaGrid(QKeyEvent *tecla, QLineEdit *editor)
{
    const int col = GridCont->Col();
    const int row = GridCont->Row();
    const Qt::KeyboardModifiers m = tecla->modifiers();
    const bool exento = Politica().Exento;
    const int k = tecla->key();
    // In an exempt document the VAT cell cannot be edited or cleared by these keys either; the
    // user gets the reason instead.
    if ((k == Qt::Key_Delete || k == Qt::Key_F2) && exento && col == ColIVA) {
        MostrarError(TextoAvisoExento());
        return true;
    }
    // A typed expiry of a purchase moves by days (Up, Down) and months (with Ctrl).
    if ((k == Qt::Key_Up || k == Qt::Key_Down) && editor && UsarTrazabilidad &&
        col == ColColorCaducidad && Politica().Compra &&
        !(m & (Qt::AltModifier | Qt::ShiftModifier))) {
        // Up moves forward and Down back: Ctrl+Down passes 0 days and -1 month. When MoverFecha
        // gives an empty text the key is not used here and goes on to the rules below.
        const int paso = k == Qt::Key_Up ? 1 : -1;
        const QString movida = (m & Qt::ControlModifier) ? MoverFecha(editor->text(), 0, paso)
                                                         : MoverFecha(editor->text(), paso, 0);
        if (!movida.isEmpty()) {
            editor->setText(movida);
            return true;
        }
    }
    if (k == Qt::Key_Escape) {
        // While a cell is being edited Escape belongs to its editor; otherwise it cancels the
        // document.
        if (editor || GridCont->EditorMode())
            return false;
        BtnCancelar->click();
        return true;
    }
    if (k == Qt::Key_Backspace && (m & Qt::ControlModifier)) {
        if (editor)
            GridCont->OcultarEditor();
        BorrarFilaActual();
        return true;
    }
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && (m & Qt::AltModifier) &&
        (col == 1 || col == 2)) {
        // Closing the editor stores what was typed, which forgets the suggestion being taken.
        const QString sugerencia = Sugerencia;
        if (editor)
            GridCont->OcultarEditor();
        Sugerencia = sugerencia;
        TomarDeArticulos();
        return true;
    }
    if (k == Qt::Key_Down) {
        // Alt+Down opens the list of a list column, provided that no editor is open yet.
        if ((m & Qt::AltModifier) && EsColumnaLista(col, Politica().Compra) && !editor &&
            !GridCont->EditorMode()) {
            GridCont->MostrarEditor();
            return true;
        }
        // Down on the last row appends a line with its defaults and goes to its code. On other
        // rows the key is left to the grid, which just moves.
        if (!(m & Qt::AltModifier) && row == GridCont->RowCount() - 1) {
            if (editor)
                GridCont->OcultarEditor();
            // Events stay suspended until the new row has its defaults and the cursor, so the
            // totals are not computed on a half-made line.
            DesactivaEventos();
            GridCont->setRowCount(GridCont->RowCount() + 1);
            LineaNormal(GridCont->RowCount() - 1);
            IrACelda(1, GridCont->RowCount() - 1);
            ActivaEventos();
            return true;
        }
        return false;
    }
    if (k == Qt::Key_Insert) {
        if (editor)
            GridCont->OcultarEditor();
        InsertarLinea();
        return true;
    }
    if ((k == Qt::Key_Tab || k == Qt::Key_Backtab) &&
        !(m & (Qt::ControlModifier | Qt::AltModifier)) && editor) {
        // The cell editor closes storing its text; the grid then takes the key as it does with
        // no editor open: the next cell, or out of the grid.
        GridCont->OcultarEditor();
        // The key is sent again to the grid itself. Its cell editor is closed by now, so the
        // second pass does not enter this branch again.
        QKeyEvent otra(QEvent::KeyPress, k, m, tecla->text());
        QApplication::sendEvent(GridCont, &otra);
        return true;
    }
    if (k == Qt::Key_O && (m & Qt::ControlModifier)) {
        if (editor)
            GridCont->OcultarEditor();
        OrdenarLineas();
        return true;
    }
    return false;
}

// Turns the key into a character, lets DecidirTeclaLineas judge it by column and text, and carries
// out the decision. False leaves the key to the base grid.
bool TVEditorFAPM::TeclaLineas(QKeyEvent *tecla, QLineEdit *editor)
{
    const QChar c = CaracterDe(tecla);
    if (c.isNull())
        return false;
    const int col = GridCont->Col();
    // The rules judge the text being typed when an editor is open, and otherwise the stored cell.
    const QString texto = editor ? editor->text() : GridCont->Cells(col, GridCont->Row());
    const TPoliticaVenta politica = Politica();
    const TDecisionTecla d =
        DecidirTeclaLineas(col, c, texto, editor != nullptr, editor && editor->hasSelectedText(),
                           politica.Exento, politica.Compra);
    // The moment of each key feeds the measuring behind ModoLector; a key refused because of the
    // exemption is left out.
    if (d.Accion != TAccionTecla::AvisoExento)
        MedirTecleo(col, quint64(tecla->timestamp()));
    switch (d.Accion) {
    case TAccionTecla::Pasar:
        if (c.unicode() < 32)
            return false; // Tab, Enter and the editing keys are the grid's and the editor's
        if (!editor) {
            // Typing on a closed cell opens its editor and replaces the old text. If what opens is
            // not a text editor, the key is passed on.
            GridCont->MostrarEditor();
            editor = GridCont->EditorTexto();
            if (!editor)
                return false;
            editor->clear();
        }
        editor->insert(QString(d.Caracter));
        TextoTecleado(col, editor->text());
        return true;
    // Anular swallows the key in silence, while Rechazar also beeps.
    case TAccionTecla::Anular:
        return true;
    case TAccionTecla::Rechazar:
        Pitido();
        return true;
    case TAccionTecla::AvisoExento:
        if (editor)
            GridCont->OcultarEditor();
        MostrarError(TextoAvisoExento());
        return true;
    case TAccionTecla::CambiarSigno:
        // With an editor open the sign changes in the text being typed, otherwise directly in the
        // cell.
        if (editor)
            editor->setText(CambiarSigno(editor->text()));
        else
            GridCont->setCells(col, GridCont->Row(), CambiarSigno(texto));
        return true;
    case TAccionTecla::MostrarLista:
        GridCont->MostrarEditor();
        return true;
    case TAccionTecla::Calculadora:
        if (editor)
            GridCont->OcultarEditor();
        // The editor was closed first, so the calculator starts from the stored cell and no open
        // text can overwrite its result.
        CalculadoraEnCelda(*GridCont, col);
        return true;
    case TAccionTecla::ElegirArticulo:
        if (editor)
            GridCont->OcultarEditor();
        ElegirArticulo();
        return true;
    case TAccionTecla::Hoy:
        if (editor)
            editor->setText(FechaATexto(::Hoy()));
        else
            GridCont->setCells(col, GridCont->Row(), FechaATexto(::Hoy()));
        return true;
    case TAccionTecla::Calendario:
        if (editor)
            GridCont->OcultarEditor();
        CalendarioEnCelda(*GridCont, col);
        return true;
    case TAccionTecla::Partir: {
        // The description is split on a copy of the rows. If PartirDescripcion refuses, the key
        // ends in a beep and the grid is as it was.
        TFilasTexto filas = Filas();
        const int row = GridCont->Row();
        TEditorDescripcion ed{editor ? editor->text() : texto,
                              editor ? editor->cursorPosition() : 0};
        qsizetype destino = -1;
        if (!PartirDescripcion(filas, row - GridCont->FixedRows(), LongitudColumna(2), c, ed,
                               &destino)) {
            Pitido();
            return true;
        }
        // The editor closes on the row as it is now; the wrapped rows are written after.
        if (editor) {
            editor->setText(CeldaDe(filas, row - GridCont->FixedRows(), 2));
            GridCont->OcultarEditor();
        }
        PonerFilas(filas);
        const int nueva = int(destino) + GridCont->FixedRows();
        // The editor opens again on the row where the typing continues, with the cursor where the
        // split left it. Any selection is dropped so that the next character does not replace the
        // text.
        IrACelda(2, nueva);
        GridCont->MostrarEditor();
        if (QLineEdit *e = GridCont->EditorTexto()) {
            e->setText(CeldaDe(filas, destino, 2));
            e->deselect();
            e->setCursorPosition(ed.Cursor);
        }
        return true;
    }
    }
    return false;
}

// Looks for the next cell that can take the cursor, skipping hidden columns and those of zero
// width. With 7 columns, Tab in column 6 goes on to column 1 of the next row, and Shift+Tab in
// column 1 to column 6 of the row above. Past the first or last row it returns false without
// having moved.
bool TVEditorFAPM::TabEnRejilla(bool adelante)
{
    const int fijas = GridCont->FixedRows();
    int col = GridCont->Col(), row = GridCont->Row();
    const int paso = adelante ? 1 : -1;
    for (;;) {
        col += paso;
        if (col < 1 || col >= GridCont->ColCount()) {
            row += paso;
            col = adelante ? 1 : GridCont->ColCount() - 1;
        }
        if (row < fijas || row >= GridCont->RowCount())
            return false;
        if (GridCont->ColWidths(col) > 0 &&
            !GridCont->isColumnHidden(col - GridCont->FixedCols()) &&
            PuedeSeleccionarCelda(col, row))
            break;
    }
    // The move is made without the mark that IrACelda sets, so leaving a row runs CambioDeFila as
    // with the arrow keys.
    GridCont->setRow(row);
    GridCont->setCol(col);
    return true;
}

void TVEditorFAPM::PulsarTitulo(int col, bool alt)
{
    // A click on a title works like a picker for the current row. Code and description open the
    // article window, or with Alt take its current record; quantity, price and discount open the
    // calculator; the expiry opens the calendar when batches are in use.
    if (col == 1 || col == 2) {
        GridCont->setCol(col);
        if (alt)
            TomarDeArticulos();
        else
            ElegirArticulo();
    } else if (col == ColCantidad || col == ColPrecio || col == ColDescuento) {
        CalculadoraEnCelda(*GridCont, col);
    } else if (UsarTrazabilidad && col == ColColorCaducidad) {
        CalendarioEnCelda(*GridCont, col);
    }
}

void TVEditorFAPM::ElegirArticulo()
{
    const TClaseVentanaFichero *clase = ClaseVentanaFichero(arArticulos);
    // The article window is reached through its registered class, which may be absent; the user is
    // then told so.
    if (!clase || !clase->Abrir) {
        MostrarError(TextoSinVentanaFichero());
        return;
    }
    TVentanaElegir *ventana = clase->Abrir();
    if (!ventana)
        return;
    // From the description column the search goes by description, and from any other column by
    // code.
    const int col = GridCont->Col() == 2 ? 2 : 1;
    const int row = GridCont->Row();
    // A choice that was not made leaves the line untouched.
    if (!ventana->ElegirRegistro(col, GridCont->Cells(col, row)))
        return;
    const QString valor =
        ventana->TablaFichero()
            .fieldByName(col == 1 ? QStringLiteral("CODIGO") : QStringLiteral("DESCRIPCIO"))
            .asString()
            .trimmed();
    GridCont->setFocus();
    GridCont->setCells(col, row, valor);
    ArticuloEnLinea(col, row);
    // The row is read again because the entry may have moved the cursor to another line.
    IrACelda(ColCantidad, GridCont->Row());
}

void TVEditorFAPM::TomarDeArticulos()
{
    const int col = GridCont->Col();
    if (col != 1 && col != 2)
        return;
    // The shown suggestion wins. Without one, the current record of the article window is taken,
    // opening the window behind the editor if it was closed.
    QString valor = Sugerencia;
    if (valor.isEmpty()) {
        const TClaseVentanaFichero *clase = ClaseVentanaFichero(arArticulos);
        TVentanaElegir *ventana = clase && clase->Abierta ? clase->Abierta() : nullptr;
        if (!ventana && clase && clase->Abrir) {
            ventana = clase->Abrir();
            if (ventana)
                ventana->Relegar();
        }
        if (ventana && !ventana->TablaFichero().eof())
            valor =
                ventana->TablaFichero()
                    .fieldByName(col == 1 ? QStringLiteral("CODIGO") : QStringLiteral("DESCRIPCIO"))
                    .asString()
                    .trimmed();
    }
    // The value is already in its own variable, so clearing the suggestion does not lose it.
    OcultarSugerencia();
    if (valor.isEmpty())
        return;
    const int row = GridCont->Row();
    GridCont->setCells(col, row, valor);
    ArticuloEnLinea(col, row);
    if (!ModoLector())
        IrACelda(ColCantidad, GridCont->Row());
}

void TVEditorFAPM::CambiarTarifa(int tarifa)
{
    // A negative value means that no tariff is chosen. The number is not used further: the prices
    // are recomputed with Politica, which asks Tarifa itself.
    if (tarifa < 0)
        return;
    DesactivaEventos();
    RecalcularPrecios();
    ActivaEventos();
}

void TVEditorFAPM::RecalcularPrecios()
{
    // Prices change just while the document is being edited or inserted; a document that is merely
    // shown keeps its own.
    if (Tabla.state() != db::Table::State::Edit && Tabla.state() != db::Table::State::Insert)
        return;
    TFilasTexto filas = Filas();
    Entrada.RecalcularPrecios(filas, Politica());
    PonerFilas(filas);
    Calcula();
    GridCont->viewport()->update();
}

void TVEditorFAPM::CambiarExento(bool exento)
{
    DesactivaEventos();
    TFilasTexto filas = Filas();
    TPoliticaVenta p = Politica();
    // The new value comes from the argument, so the result does not depend on whether the tick
    // already shows it.
    p.Exento = exento;
    Entrada.CambiarExento(filas, p);
    PonerFilas(filas);
    Calcula();
    ActivaEventos();
}

// Completes the line the cursor is on as if its row had been left, brings the totals up to date
// and closes what the line entry had open.
void TVEditorFAPM::SalirGrid()
{
    GridCont->viewport()->update();
    TFilasTexto filas = Filas();
    const qsizetype fila = GridCont->Row() - GridCont->FixedRows();
    if (fila >= 0 && fila < filas.size()) {
        NormalizarLineaComentario(filas, fila, false);
        PonerFilas(filas);
    }
    Calcula();
    Entrada.Cerrar();
    OcultarSugerencia();
}

// Completes the row just left and removes empty rows at the end. Moves made by the program are
// ignored through cambiandoFilas_.
void TVEditorFAPM::CambioDeFila(int anterior, int actual)
{
    if (cambiandoFilas_ || anterior < GridCont->FixedRows())
        return;
    TFilasTexto filas = Filas();
    const qsizetype fila = anterior - GridCont->FixedRows();
    if (fila < filas.size()) {
        NormalizarLineaComentario(filas, fila, false);
        // Empty rows are removed only on leaving the last one, and not above the row now current.
        // With one fixed row and 4 lines, going from row 4 to row 2 with rows 3 and 4 empty leaves
        // 2 lines: the last grid row is 4, then 3, and at 2 the loop stops. One line remains in
        // any case.
        if (anterior == GridCont->RowCount() - 1)
            while (filas.size() > 1 && filas.size() + GridCont->FixedRows() - 1 > actual &&
                   UltimaFilaVacia(filas))
                filas.removeLast();
        PonerFilas(filas);
    }
    Calcula();
    OcultarSugerencia();
}

bool TVEditorFAPM::PuedeSeleccionarCelda(int col, int row) const
{
    return GridCont->isEnabled() && col > 0 && row > 0;
}

void TVEditorFAPM::SeleccionarCelda(int col, int row, int anterior)
{
    Q_UNUSED(col);
    if (cambiandoFilas_)
        return;
    // CambioDeFila computes the totals and hides the suggestion itself, so nothing is left to do
    // after it.
    if (anterior != row) {
        CambioDeFila(anterior, row);
        return;
    }
    Calcula();
    OcultarSugerencia();
}

// Runs just before the header is written. A renumbered header drops its starting number, so that
// nothing is compared with it afterwards.
void TVEditorFAPM::TablaBeforePost()
{
    Tabla.Coincidencia();
    if (Tabla.Renumerado())
        NumeroInicial.clear();
}

// The printer menu is filled each time it opens, so it shows the printers and the format's choice
// of that moment.
void TVEditorFAPM::PopupMenu1Popup()
{
    LlenarMenuImpresoras(Impresora1, LeerImpresora(),
                         [this](QAction *item) { ElegirImpresora(item); });
}

void TVEditorFAPM::ElegirImpresora(QAction *item)
{
    if (item)
        AsignarImpresora(item->data().toString());
}

void TVEditorFAPM::BorrarFilaActual()
{
    const int row = GridCont->Row();
    DesactivaEventos();
    // The last remaining line is emptied and given its defaults instead of being removed, so the
    // grid keeps one row to type in.
    if (ContarFilasDatos(*GridCont) <= 1) {
        GridCont->VaciarFila(row);
        LineaNormal(row);
    } else {
        GridCont->BorrarFila(row);
    }
    // After the last row is deleted the cursor goes to the new last one: deleting row 4 of 4 with
    // one fixed row puts it on row 3.
    IrACelda(1, qMin(row, GridCont->RowCount() - 1));
    Calcula();
    ActivaEventos();
}

void TVEditorFAPM::InsertarLinea()
{
    // The new line goes below the current one.
    const int row = GridCont->Row() + 1;
    DesactivaEventos();
    GridCont->InsertarFila(row);
    GridCont->VaciarFila(row);
    LineaNormal(row);
    IrACelda(1, row);
    ActivaEventos();
}

void TVEditorFAPM::OrdenarLineas()
{
    // Asked before anything is touched, because sorting removes the comment lines.
    if (!Confirmar(kPreguntaOrdenar))
        return;
    TFilasTexto filas = Filas();
    // False means that there is nothing to write back, so the grid and its cursor stay as they
    // are.
    if (!OrdenarPorCodigo(filas))
        return;
    DesactivaEventos();
    PonerFilas(filas);
    IrACelda(1, GridCont->FixedRows());
    Calcula();
    ActivaEventos();
}

void TVEditorFAPM::Borrar()
{
    if (!Fichero || !Fichero->BorrarHabilitado())
        return;
    // Printing and its configuration wait while the document is only shown for deleting; after
    // the view printing stays as the descendant set it.
    const bool imprimir = BtnImprimir->isEnabled();
    BtnImprimir->setEnabled(false);
    BtnConfigurar->setEnabled(false);
    TVEditor::Borrar();
    BtnImprimir->setEnabled(imprimir);
    BtnConfigurar->setEnabled(true);
    // The browse follows the editor: the record after a deleted one, its first record when none
    // is left after it.
    try {
        db::Table &fichero = Fichero->TablaFichero();
        if (Tabla.isEmpty() || Tabla.eof() || !Tabla.bookmark().isValid())
            fichero.first();
        else
            fichero.gotoBookmark(Tabla.bookmark());
    } catch (...) {
        // A failure to move the browse is shown and not passed on, so its buttons are still
        // brought up to date below.
        MostrarFallo();
    }
    Fichero->ActualizaBotones();
}
