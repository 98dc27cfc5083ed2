/*
 * Runs the part shared by the label dialogs: an upper list of what a search found and a lower list
 * of what was chosen. A search calls EmpezarBusqueda, queues rows with AgregarDisponible and ends
 * with MostrarDisponibles, which fills the upper grid at once. Anadir passes the selected rows to
 * the AgregarFila of the concrete dialog, and Eliminar takes rows out of the lower list. Both then
 * call ActualizarBotonesListas before SeleccionCambiada, whose overrides may read the button
 * states. TVEtiquetador2 adds the search of customers or suppliers by name and the sorted
 * insertion.
 */
#include "output/etiquetas/etiquetador.h"

#include "core/basico.h"
#include "core/cursorespera.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/rapidos.h"
#include "core/textos.h"
#include "output/etiquetas/lineasetiquetas.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Without auto-default, a focused button does not take over Enter from the one chosen with
// setDefault.
QPushButton *Boton(const char *nombre, const QString &texto, QWidget *padre)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setAutoDefault(false);
    b->setMinimumSize(81, 25);
    return b;
}

// Decides which keys may reach the copies column. With Ctrl only copy, paste, cut and undo pass;
// that test comes before the editing keys, so Left is accepted but Ctrl+Left is not.
bool EsTeclaDeCopias(const QKeyEvent *tecla)
{
    const int k = tecla->key();
    if (k == Qt::Key_Backspace || k == Qt::Key_Escape)
        return true;
    if (tecla->modifiers() & Qt::ControlModifier)
        return k == Qt::Key_C || k == Qt::Key_V || k == Qt::Key_X || k == Qt::Key_Z;
    if (k == Qt::Key_Enter || k == Qt::Key_Return || k == Qt::Key_Tab || k == Qt::Key_Left ||
        k == Qt::Key_Right || k == Qt::Key_Home || k == Qt::Key_End || k == Qt::Key_Delete)
        return true; // editing keys of the edit itself
    const QString t = tecla->text();
    return t.size() == 1 && t[0].isDigit();
}

} // namespace

// The key order decides first and a comparison without case breaks its ties, so 0 means that
// neither finds a difference. LugarPorNombre needs the selected rows to be in this order.
int CompararNombres(const QString &a, const QString &b)
{
    const int primario = CompararOrdenClave(a, b);
    return primario != 0 ? primario : a.compare(b, Qt::CaseInsensitive);
}

// ---- The lists ----

TRejillaEtiquetas::TRejillaEtiquetas(QWidget *parent) : TComboGrid(parent)
{
    setFixedRows(0);
    setFixedCols(0);
    // A grid without data keeps one blank row, which is why emptiness is judged by Vacia and not
    // by RowCount.
    setRowCount(1);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowCellHint(false);
    verticalHeader()->setDefaultSectionSize(16 + 2);
    // Pasting can bring in text that the key filter would have stopped, so the result is checked
    // once edited: "0" or anything not above zero becomes "1".
    connect(this, &THintStringGrid::textoEditado, this, [this](int col, int row, const QString &t) {
        if (col == ColumnaCopias && TextoAEntero(t) <= 0)
            setCells(col, row, QStringLiteral("1"));
    });
}

// Only the first cell of a single row is looked at, so a row must have something in column 0 to
// count. Callers without a code store one blank, which is enough.
bool TRejillaEtiquetas::Vacia() const { return RowCount() <= 1 && Cells(0, 0).isEmpty(); }

// The blank row of an empty grid is left out, so callers get an empty list instead of one row of
// empty texts.
QList<QStringList> TRejillaEtiquetas::Filas() const
{
    QList<QStringList> filas;
    if (Vacia())
        return filas;
    for (int r = 0; r < RowCount(); ++r)
        filas.append(Rows(r));
    return filas;
}

// On a filled copies cell the grid selects single cells and can be edited; elsewhere it selects
// whole rows and is read-only. It must be called after each change of column made in code, or the
// mode of the former column remains.
void TRejillaEtiquetas::AjustarSeleccion()
{
    const bool copias =
        ColumnaCopias >= 0 && Col() == ColumnaCopias && !Cells(ColumnaCopias, Row()).isEmpty();
    setSelectionBehavior(copias ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setEditable(copias);
}

// Sees the keys while a cell editor is open. Returning true marks the key as handled, so a letter
// typed in the copies goes no further.
bool TRejillaEtiquetas::TeclaEditor(QWidget *editor, QKeyEvent *tecla)
{
    if (ColumnaCopias < 0 || Col() != ColumnaCopias)
        return TComboGrid::TeclaEditor(editor, tecla);
    if (!EsTeclaDeCopias(tecla))
        return true;
    // Escape in the editor closes the whole dialog as cancelled, not just the editor. The grid is
    // put back to column 0 and row selection first.
    if (tecla->key() == Qt::Key_Escape) {
        CerrarEditor(editor, true);
        setCol(0);
        AjustarSeleccion();
        if (QWidget *ventana = window(); ventana && qobject_cast<QDialog *>(ventana))
            static_cast<QDialog *>(ventana)->reject();
        return true;
    }
    return TComboGrid::TeclaEditor(editor, tecla);
}

void TRejillaEtiquetas::keyPressEvent(QKeyEvent *event)
{
    const QString t = event->text();
    const bool caracter = t.size() == 1 && t[0].isPrint();
    // Accepting the event keeps the character from travelling up to the dialog. Plus and minus do
    // not get this far: the event filter of TVEtiquetador takes them first.
    if (caracter && !(ColumnaCopias >= 0 && Col() == ColumnaCopias && EsTeclaDeCopias(event))) {
        event->accept(); // nothing is typed outside the copies, and only digits in them
        return;
    }
    // Column 0 is restored before the base handles Escape, so the grid is back in row selection.
    if (event->key() == Qt::Key_Escape && ColumnaCopias >= 0 && Col() == ColumnaCopias) {
        setCol(0);
        AjustarSeleccion();
    }
    TComboGrid::keyPressEvent(event);
    // The base may have moved to another column, for example with an arrow key, so the mode is
    // worked out again.
    AjustarSeleccion();
}

void TRejillaEtiquetas::focusOutEvent(QFocusEvent *event)
{
    TComboGrid::focusOutEvent(event);
    // The cell editor taking the focus is not leaving the grid.
    if (EditorMode())
        return;
    // Leaving the grid returns it to row selection, so that "Eliminar" and the Delete key find
    // whole rows selected.
    if (Col() != 0) {
        setCol(0);
        AjustarSeleccion();
    }
}

// ---- TVEtiquetador ----

TVEtiquetador::TVEtiquetador(QWidget *parent) : TVDialogo0(parent)
{
    auto *vertical = new QVBoxLayout(Panel1);
    vertical->setContentsMargins(8, 8, 8, 8);
    vertical->setSpacing(6);

    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Uno"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Rango"));
    vertical->addWidget(PageControl1);
    // Left empty for the concrete dialogs, which add their own edits between the pages and the
    // lists.
    Pie = new QGridLayout;
    vertical->addLayout(Pie);

    // Builds one list group: titles, grid and two buttons. The pointers come in by reference
    // because the call fills in the dialog's members.
    auto lista = [&](QGroupBox *&grupo, const char *nombreGrupo, TRejillaEtiquetas *&rejilla,
                     const char *nombreRejilla, QPushButton *&uno, const char *n1,
                     const QString &t1, QPushButton *&dos, const char *n2, const QString &t2) {
        grupo = new QGroupBox(Panel1);
        grupo->setObjectName(QString::fromLatin1(nombreGrupo));
        auto *h = new QHBoxLayout(grupo);
        auto *columna = new QVBoxLayout;
        columna->setSpacing(0);
        auto *titulos = new QWidget(grupo);
        // Columnas finds this strip by its name and fills it; it stays hidden until there is a
        // title to show.
        titulos->setObjectName(QStringLiteral("Titulos"));
        new QHBoxLayout(titulos);
        titulos->layout()->setContentsMargins(1, 0, 0, 0);
        titulos->layout()->setSpacing(0);
        titulos->hide();
        columna->addWidget(titulos);
        rejilla = new TRejillaEtiquetas(grupo);
        rejilla->setObjectName(QString::fromLatin1(nombreRejilla));
        rejilla->setMinimumHeight(80);
        columna->addWidget(rejilla, 1);
        h->addLayout(columna, 1);
        auto *b = new QVBoxLayout;
        uno = Boton(n1, t1, grupo);
        dos = Boton(n2, t2, grupo);
        b->addWidget(uno);
        b->addWidget(dos);
        b->addStretch(1);
        h->addLayout(b);
        vertical->addWidget(grupo, 1);
        // The filter lets the dialog see Insert, Delete, plus and minus before the grid consumes
        // them.
        rejilla->installEventFilter(this);
    };
    lista(GroupBox3, "GroupBox3", StringGrid1, "StringGrid1", BitBtn5, "BitBtn5",
          QStringLiteral("A&ñadir"), BitBtn6, "BitBtn6", QStringLiteral("&Marcar todos"));
    lista(GroupBox4, "GroupBox4", StringGrid2, "StringGrid2", BitBtn7, "BitBtn7",
          QStringLiteral("E&liminar"), BitBtn8, "BitBtn8", QStringLiteral("M&arcar todos"));

    BotonesPie = new QHBoxLayout;
    BtnAyuda = Boton("BtnAyuda", QStringLiteral("A&yuda"), Panel1);
    BtnAyuda->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    BtnAyuda->setEnabled(false); // no help content exists
    BtnCancelar = Boton("BtnCancelar", QStringLiteral("Cancelar"), Panel1);
    BtnCancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BtnCancelar->setProperty("Cancel", true);
    // The stretch comes first, so a dialog that inserts buttons at index 0 or 1 gets them at the
    // left edge.
    BotonesPie->addStretch(1);
    BotonesPie->addWidget(BtnAyuda);
    BotonesPie->addWidget(BtnCancelar);
    vertical->addLayout(BotonesPie);

    connect(BitBtn5, &QPushButton::clicked, this, &TVEtiquetador::Anadir);
    connect(BitBtn7, &QPushButton::clicked, this, &TVEtiquetador::Eliminar);
    connect(BitBtn6, &QPushButton::clicked, StringGrid1, &THintStringGrid::SeleccionarTodo);
    connect(BitBtn8, &QPushButton::clicked, StringGrid2, &THintStringGrid::SeleccionarTodo);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Moving by mouse or keyboard changes the current cell, and the selection mode has to follow
    // it. Only the lower list can have editable copies.
    connect(StringGrid2->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { StringGrid2->AjustarSeleccion(); });
    // The signal covers the whole application, so windows other than this one are filtered out.
    // With this as context, the connection ends with the dialog.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *nuevo) {
        if (nuevo && nuevo->window() == this)
            FocoEn(nuevo);
    });
    FijarTamanoDiseno(QSize(640, 540));
}

// Columns count from 0 and a negative number means that there are no copies to edit.
void TVEtiquetador::setColumnaCopias(int columna)
{
    StringGrid1->ColumnaCopias = -1; // the available list is never typed into
    StringGrid2->ColumnaCopias = columna;
}

// May be called again to change the layout: TVEtiquetador2 sets three columns and TVEtiCorN then
// five. Both grids get the same columns because Anadir passes rows across unchanged.
void TVEtiquetador::Columnas(const QList<int> &anchos, const QStringList &titulos)
{
    for (TRejillaEtiquetas *g : {StringGrid1, StringGrid2}) {
        g->setColCount(int(anchos.size()));
        for (int i = 0; i < anchos.size(); ++i)
            g->setColWidths(i, anchos[i]);
        // The titles over the columns, each as wide as its column.
        auto *fila = g->parentWidget()->findChild<QWidget *>(QStringLiteral("Titulos"));
        // takeAt hands over the item, so both it and its label are deleted here. The final stretch
        // has no widget, and deleting null does nothing.
        while (QLayoutItem *item = fila->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        bool alguno = false;
        for (int i = 0; i < anchos.size(); ++i) {
            auto *titulo = new QLabel(titulos.value(i), fila);
            titulo->setFixedWidth(anchos[i] + 1);
            fila->layout()->addWidget(titulo);
            alguno = alguno || !titulos.value(i).isEmpty();
        }
        static_cast<QHBoxLayout *>(fila->layout())->addStretch(1);
        // With no titles at all the strip is hidden and takes up no room.
        fila->setVisible(alguno);
    }
}

// Walks up the parents, starting with the control itself, so a container is inside itself; a null
// control gives false.
bool TVEtiquetador::Dentro(const QWidget *control, const QWidget *contenedor)
{
    for (const QWidget *w = control; w; w = w->parentWidget())
        if (w == contenedor)
            return true;
    return false;
}

// Makes Enter press the button that belongs to the focused area. Overrides call this first and
// then choose for their own areas.
void TVEtiquetador::FocoEn(QWidget *control)
{
    if (Dentro(control, GroupBox3))
        BitBtn5->setDefault(true);
}

// Enables the buttons by what each list holds. BitBtn7 also serves the dialogs as the sign that
// something is selected.
void TVEtiquetador::ActualizarBotonesListas()
{
    const bool disponibles = !StringGrid1->Vacia();
    const bool seleccionados = !StringGrid2->Vacia();
    BitBtn5->setEnabled(disponibles);
    BitBtn6->setEnabled(disponibles);
    BitBtn7->setEnabled(seleccionados);
    BitBtn8->setEnabled(seleccionados);
}

// Blanks both lists but leaves the edits alone. The buttons can be switched off without asking, as
// both grids have just been emptied.
void TVEtiquetador::Limpiar()
{
    StringGrid1->Vaciar();
    StringGrid2->Vaciar();
    RotularDisponibles();
    RotularSeleccionados();
    StringGrid1->SeleccionarPrimeraFila();
    StringGrid2->SeleccionarPrimeraFila();
    for (QPushButton *b : {BitBtn5, BitBtn6, BitBtn7, BitBtn8})
        b->setEnabled(false);
}

// Starts a search afresh. Clearing the queue also drops rows left by an earlier search that failed
// before showing them.
void TVEtiquetador::EmpezarBusqueda()
{
    pendientes_.clear();
    StringGrid1->Vaciar();
}

// Only queues the row; nothing appears in the grid until MostrarDisponibles.
void TVEtiquetador::AgregarDisponible(const QStringList &valores) { pendientes_.append(valores); }

void TVEtiquetador::MostrarDisponibles()
{
    if (!pendientes_.isEmpty()) {
        // One change of the grid's size for the whole search, not one per row.
        const int primera = StringGrid1->Vacia() ? 0 : StringGrid1->RowCount();
        // Done before the signals are blocked, because the view must hear of the new size.
        StringGrid1->setRowCount(primera + int(pendientes_.size()));
        {
            // The new rows are painted from the cells when shown: no signal per cell.
            const QSignalBlocker bloqueo(StringGrid1->model());
            for (int i = 0; i < pendientes_.size(); ++i)
                for (int c = 0; c < pendientes_[i].size() && c < StringGrid1->ColCount(); ++c)
                    StringGrid1->setCells(c, primera + i, pendientes_[i][c]);
        }
        // The model said nothing about the new cells, so the repaint has to be asked for.
        StringGrid1->viewport()->update();
        pendientes_.clear();
    }
    const bool hay = !StringGrid1->Vacia();
    BitBtn5->setEnabled(hay);
    BitBtn6->setEnabled(hay);
    StringGrid1->setCol(0);
    StringGrid1->setRow(0);
    // Everything found starts selected, so "Añadir" without further choice takes the whole result.
    StringGrid1->SeleccionarTodo();
    // Focus moves only when the dialog is on screen; FocoEn then makes "Añadir" the default
    // button.
    if (hay && isVisible())
        StringGrid1->setFocus(); // Enter then adds what was found
    RotularDisponibles();
}

// The emptiness of the first cell is passed along with the count because a blank grid also reports
// one row.
void TVEtiquetador::RotularDisponibles()
{
    GroupBox3->setTitle(
        RotuloLista(false, StringGrid1->RowCount(), StringGrid1->Cells(0, 0).isEmpty(), Nombre));
}

void TVEtiquetador::RotularSeleccionados()
{
    GroupBox4->setTitle(
        RotuloLista(true, StringGrid2->RowCount(), StringGrid2->Cells(0, 0).isEmpty(), Nombre));
}

void TVEtiquetador::Anadir()
{
    const TCursorEspera espera;
    if (StringGrid1->Vacia())
        return;
    // The selection is read once, before AgregarFila can open a question over the dialog. Its
    // limits are clamped to rows that exist.
    const TGridRect s = StringGrid1->Selection();
    for (int r = std::max(0, s.Top); r <= s.Bottom && r < StringGrid1->RowCount(); ++r)
        AgregarFila(StringGrid1->Rows(r));
    // The selected rows leave the upper list even when AgregarFila did not add them, as with a
    // repeated name.
    StringGrid1->BorrarSeleccion();
    StringGrid1->SeleccionarPrimeraFila();
    StringGrid2->SeleccionarPrimeraFila();
    RotularDisponibles();
    RotularSeleccionados();
    // The buttons must be updated before SeleccionCambiada, whose overrides copy the state of
    // BitBtn7.
    ActualizarBotonesListas();
    SeleccionCambiada();
    StringGrid2->setFocus();
}

void TVEtiquetador::Eliminar()
{
    if (StringGrid2->Vacia())
        return;
    StringGrid2->BorrarSeleccion();
    // Leaving the copies column and calling AjustarSeleccion brings the list back to whole-row
    // selection after the deletion.
    StringGrid2->setCol(0);
    StringGrid2->SeleccionarPrimeraFila();
    StringGrid2->AjustarSeleccion();
    RotularSeleccionados();
    ActualizarBotonesListas();
    SeleccionCambiada();
}

// Does nothing by itself; dialogs override it to enable what depends on having rows selected, such
// as printing.
void TVEtiquetador::SeleccionCambiada() {}

// Returns true when the key was used. While an edit, a combo box or a cell editor has the focus
// these keys belong to the text, so nothing is deleted by correcting a number.
bool TVEtiquetador::TeclaLista(int tecla)
{
    QWidget *foco = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(foco) || qobject_cast<QComboBox *>(foco) ||
        StringGrid1->EditorMode() || StringGrid2->EditorMode())
        return false;
    if (tecla == Qt::Key_Insert || tecla == Qt::Key_Plus) {
        if (BitBtn5->isEnabled())
            Anadir();
        // The key counts as used even with the button disabled, so it does not go on to other
        // controls.
        return true;
    }
    if (tecla == Qt::Key_Delete || tecla == Qt::Key_Minus) {
        if (BitBtn7->isEnabled())
            Eliminar();
        return true;
    }
    return false;
}

void TVEtiquetador::keyPressEvent(QKeyEvent *event)
{
    // Catches the list keys when the focus is on a button or another control that let them
    // through; the grids are served by eventFilter.
    if (TeclaLista(event->key()))
        return;
    TVDialogo0::keyPressEvent(event);
}

bool TVEtiquetador::eventFilter(QObject *objeto, QEvent *evento)
{
    // Needed besides keyPressEvent because the grid swallows printable characters such as plus and
    // minus.
    if (evento->type() == QEvent::KeyPress && (objeto == StringGrid1 || objeto == StringGrid2) &&
        TeclaLista(static_cast<QKeyEvent *>(evento)->key()))
        return true;
    return TVDialogo0::eventFilter(objeto, evento);
}

// ---- TVEtiquetador2 ----

namespace {

QLineEdit *Edit(const char *nombre, int largo, QWidget *padre)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setMaxLength(largo);
    return e;
}

// The edit must already have a parent, as the lookup button is created beside it. The caller
// chooses the field that the lookup brings back and its index.
TRBase *Busqueda(QLineEdit *edit, TArchivo archivo, const char *devuelve, const char *indice)
{
    auto *b = new TRBase(edit->parentWidget());
    b->setArchivo(archivo);
    b->setDevuelve(QString::fromLatin1(devuelve));
    b->setIndice(QString::fromLatin1(indice));
    b->setCampoEdit(edit);
    return b;
}

// The layout has no parent, so the caller must add it to another one, which then owns it.
QHBoxLayout *ConBoton(QLineEdit *edit, TRBase *boton)
{
    auto *h = new QHBoxLayout;
    h->setSpacing(0);
    h->addWidget(edit, 1);
    h->addWidget(boton);
    return h;
}

} // namespace

TVEtiquetador2::TVEtiquetador2(QWidget *parent) : TVEtiquetador(parent)
{
    Nombre = QStringLiteral("destinatario");
    Columnas({42, 200, 205}, {QString(), QStringLiteral("Nombre"), QStringLiteral("Dirección")});

    RadioGroup1 = new QGroupBox(QStringLiteral("Buscar en"), Panel1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *radios = new QHBoxLayout(RadioGroup1);
    RadioClientes = new QRadioButton(QStringLiteral("&Clientes"), RadioGroup1);
    RadioProveedores = new QRadioButton(QStringLiteral("&Proveedores"), RadioGroup1);
    RadioClientes->setChecked(true);
    radios->addWidget(RadioClientes);
    radios->addWidget(RadioProveedores);
    // Index 0 puts the choice of file above the pages created by the base.
    static_cast<QVBoxLayout *>(Panel1->layout())->insertWidget(0, RadioGroup1);

    // "Uno"
    auto *uno = new QGridLayout(TabSheet1);
    EditNombre = Edit("EditNombre", 40, TabSheet1);
    RBase1 = Busqueda(EditNombre, arClientes, "NOMBRE", "CODIGO");
    auto *etiquetaNombre = new QLabel(QStringLiteral("Nom&bre"), TabSheet1);
    etiquetaNombre->setBuddy(EditNombre);
    EditDireccion = Edit("EditDireccion", 40, TabSheet1);
    LabelDireccion = new QLabel(QStringLiteral("Di&rección"), TabSheet1);
    LabelDireccion->setBuddy(EditDireccion);
    BtnSeleccionar = Boton("BtnSeleccionar", QStringLiteral("Seleccionar"), TabSheet1);
    // Starts disabled; the dialogs enable it from their own required edits.
    BtnSeleccionar->setEnabled(false);
    uno->addWidget(etiquetaNombre, 0, 0);
    uno->addLayout(ConBoton(EditNombre, RBase1), 0, 1);
    uno->addWidget(LabelDireccion, 1, 0);
    uno->addWidget(EditDireccion, 1, 1);
    uno->addWidget(BtnSeleccionar, 1, 2);

    // "Rango"
    auto *rango = new QGridLayout(TabSheet2);
    EditDesde = Edit("EditDesde", 40, TabSheet2);
    RBase2 = Busqueda(EditDesde, arClientes, "NOMBRE", "CODIGO");
    EditHasta = Edit("EditHasta", 40, TabSheet2);
    // Together with the empty "Desde", this makes the initial range run from the first name up to
    // "ZZZ".
    EditHasta->setText(QStringLiteral("ZZZ"));
    RBase3 = Busqueda(EditHasta, arClientes, "NOMBRE", "CODIGO");
    auto *desde = new QLabel(QStringLiteral("D&esde"), TabSheet2);
    desde->setBuddy(EditDesde);
    auto *hasta = new QLabel(QStringLiteral("&Hasta"), TabSheet2);
    hasta->setBuddy(EditHasta);
    rango->addWidget(desde, 0, 0);
    rango->addLayout(ConBoton(EditDesde, RBase2), 0, 1);
    rango->addWidget(hasta, 1, 0);
    rango->addLayout(ConBoton(EditHasta, RBase3), 1, 1);
    GroupOpcional = new QGroupBox(QStringLiteral("Opcional (vacío = todos)"), TabSheet2);
    GroupOpcional->setObjectName(QStringLiteral("GroupOpcional"));
    auto *opcional = new QGridLayout(GroupOpcional);
    EditRuta = new QComboBox(GroupOpcional);
    EditRuta->setObjectName(QStringLiteral("EditRuta"));
    EditRuta->setEditable(true);
    EditRuta->lineEdit()->setMaxLength(20);
    EditAgente = Edit("EditAgente", 3, GroupOpcional);
    EditAgente->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditAgente));
    RBase4 = Busqueda(EditAgente, arAgentes, "CODIGO", "CODIGO");
    auto *ruta = new QLabel(QStringLiteral("R&uta"), GroupOpcional);
    ruta->setBuddy(EditRuta);
    auto *agente = new QLabel(QStringLiteral("A&gente"), GroupOpcional);
    agente->setBuddy(EditAgente);
    opcional->addWidget(ruta, 0, 0);
    opcional->addWidget(EditRuta, 0, 1);
    opcional->addWidget(agente, 1, 0);
    opcional->addLayout(ConBoton(EditAgente, RBase4), 1, 1);
    rango->addWidget(GroupOpcional, 0, 2, 2, 1);
    BtnRango = Boton("BtnRango", QStringLiteral("&Buscar"), TabSheet2);
    rango->addWidget(BtnRango, 1, 3);

    // The two buttons exclude each other, so one signal tells of a change in either direction.
    connect(RadioClientes, &QRadioButton::toggled, this, [this] { BuscarEnCambiado(); });
    connect(EditDesde, &QLineEdit::textChanged, this, [this] { ActualizarBtnRango(); });
    connect(EditHasta, &QLineEdit::textChanged, this, [this] { ActualizarBtnRango(); });
    connect(BtnRango, &QPushButton::clicked, this, [this] {
        try {
            BuscarRango();
        } catch (...) {
            MostrarFallo();
        }
    });
    connect(RBase1, &TRBase::OnSelecciona, this, [this] {
        try {
            NombreElegido();
        } catch (...) {
            MostrarFallo();
        }
    });
    // Connected to textEdited, so it answers typing and not texts set by a lookup.
    auto porDefecto = [this] {
        if (BtnSeleccionar->isEnabled())
            BtnSeleccionar->setDefault(true);
    };
    connect(EditNombre, &QLineEdit::textEdited, this, porDefecto);
    connect(EditDireccion, &QLineEdit::textEdited, this, porDefecto);
    // The page itself takes the focus. Dentro counts a container as inside itself, so FocoEn can
    // already choose the button of the new page.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (QWidget *pagina = PageControl1->currentWidget())
            pagina->setFocus();
    });
}

bool TVEtiquetador2::Clientes() const { return RadioClientes->isChecked(); }

// The three name lookups must search the same file as AbrirTabla. Route and agent apply to
// customers only and are hidden for suppliers. Rows already listed stay.
void TVEtiquetador2::BuscarEnCambiado()
{
    const TArchivo archivo = Clientes() ? arClientes : arProveedores;
    for (TRBase *b : {RBase1, RBase2, RBase3})
        b->setArchivo(archivo);
    GroupOpcional->setVisible(Clientes());
}

// A start that comes after the end disables the search instead of giving an empty result.
void TVEtiquetador2::ActualizarBtnRango()
{
    BtnRango->setEnabled(DesdeNoPasaHasta(EditDesde->text(), EditHasta->text()));
}

void TVEtiquetador2::FocoEn(QWidget *control)
{
    TVEtiquetador::FocoEn(control);
    if (Dentro(control, TabSheet2) && BtnRango->isEnabled())
        BtnRango->setDefault(true);
}

void TVEtiquetador2::AlMostrar()
{
    // The routes are reloaded on showing, which would lose what was typed, so the text is put back
    // even if it is no longer in the list.
    const QString ruta = EditRuta->currentText();
    EditRuta->clear();
    EditRuta->addItems(ListaRutas);
    EditRuta->setEditText(ruta);
    (Clientes() ? RadioClientes : RadioProveedores)->setFocus();
}

// Closes first because the other file, or another index, may still be open. Opening on NOMBRE is
// what lets findKey and setRange work with names.
void TVEtiquetador2::AbrirTabla()
{
    Tabla.close();
    Tabla.open(DirDatos,
               Clientes() ? QStringLiteral("CLIENTE.DBF") : QStringLiteral("PROVEEDO.DBF"),
               QStringLiteral("NOMBRE"), db::Table::Access::ReadOnly);
}

void TVEtiquetador2::BuscarRango()
{
    const TCursorEspera espera;
    const CierreTabla cierre{Tabla};
    AbrirTabla();
    const QString desde = EditDesde->text();
    const QString hasta = EditHasta->text();
    // An empty edit leaves its end of the range open, so both empty read the whole file.
    Tabla.setRange(desde.isEmpty() ? QVariantList{} : QVariantList{desde},
                   hasta.isEmpty() ? QVariantList{} : QVariantList{hasta});
    // The route is normalised here and in each record, so both sides are compared in the same
    // form.
    const QString ruta = NormalizarBusqueda(EditRuta->currentText().left(20).trimmed());
    const QString agente = EditAgente->text().trimmed();
    const bool clientes = Clientes();
    EmpezarBusqueda();
    // The fields are looked up once, outside the loop, and are null for suppliers, whose filters
    // are not applied even if the hidden edits hold text.
    db::Field *campoRuta = clientes ? Tabla.findField(QStringLiteral("RUTA")) : nullptr;
    db::Field *campoAgente = clientes ? Tabla.findField(QStringLiteral("AGENTE")) : nullptr;
    for (; !Tabla.eof(); Tabla.next()) {
        // With a route given, a file without that field matches nothing instead of everything.
        if (clientes && !ruta.isEmpty() &&
            (!campoRuta || NormalizarBusqueda(campoRuta->asString().trimmed()) != ruta))
            continue;
        // Agents are compared as text, so "7" does not match a stored "007".
        if (clientes && !agente.isEmpty() &&
            (!campoAgente || campoAgente->asString().trimmed() != agente))
            continue;
        // A dialog refuses a record by returning an empty row, as the e-mail one does when there
        // is no address.
        const QStringList fila = FilaRango(Tabla);
        if (!fila.isEmpty())
            AgregarDisponible(fila);
    }
    MostrarDisponibles();
}

// Moves Tabla to another record by reopening it, so it must not be used during a search. A blank,
// not empty text, stands for an unknown code, since Vacia takes an empty first cell for a list
// without rows.
QString TVEtiquetador2::CodigoDeNombre(const QString &nombre)
{
    const CierreTabla cierre{Tabla};
    AbrirTabla();
    if (!nombre.trimmed().isEmpty() && Tabla.findKey({nombre}))
        return Tabla.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
    return QStringLiteral(" ");
}

// Gives the first place whose name does not come before nombre, where a new row keeps the order;
// it equals RowCount when the name goes last. An empty grid gives 0, its blank row.
int TVEtiquetador2::LugarPorNombre(const QString &nombre, bool &igual) const
{
    igual = false;
    if (StringGrid2->Vacia())
        return 0;
    int bajo = 0, alto = StringGrid2->RowCount();
    // Rows before bajo come before nombre and rows from alto on do not. With A, C, E and the name
    // D, medio 1 moves bajo to 2, medio 2 moves alto to 2, and 2 is the place.
    while (bajo < alto) {
        const int medio = (bajo + alto) / 2;
        if (CompararNombres(StringGrid2->Cells(1, medio), nombre) < 0)
            bajo = medio + 1;
        else
            alto = medio;
    }
    // Only the row at that place is compared, without regard to case; the bound is checked first
    // because bajo may be past the last row.
    igual = bajo < StringGrid2->RowCount() &&
            StringGrid2->Cells(1, bajo).compare(nombre, Qt::CaseInsensitive) == 0;
    return bajo;
}
