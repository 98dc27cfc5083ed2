#include "core/hintdbgrid.h"

#include "core/basico.h"
#include "core/controleshint.h"
#include "core/estado.h"
#include "platform/dbwidgets/datasource.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>

#include <utility>

namespace {

// The row titles: a fixed width and one height for every row, so there is nothing to measure in
// them (the view would otherwise read two hundred rows' titles at each layout).
class TCabeceraFilas : public QHeaderView {
public:
    explicit TCabeceraFilas(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}
    QSize sizeHint() const override { return {width(), defaultSectionSize()}; }
};

// A scroll bar drawn again only when what it shows changes: on a big table a row more moves
// neither the handle nor the arrows by a pixel, and the bar need not be drawn after each one.
// What a change of its range, value or steps shows is looked at once the changes of the turn
// are over (the layout of a row inserted changes the range, then following the new row the
// value), before the window is drawn.
class TBarraDesplazamiento : public QScrollBar {
public:
    TBarraDesplazamiento(Qt::Orientation orientacion, QWidget *parent)
            : QScrollBar(orientacion, parent)
    {
    }

protected:
    void sliderChange(SliderChange cambio) override
    {
        if (cambio == SliderOrientationChange) {
            QScrollBar::sliderChange(cambio);
            return;
        }
        if (revisar_)
            return;
        revisar_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                revisar_ = false;
                if (AspectoActual() != pintado_)
                    update();
            },
            Qt::QueuedConnection);
    }
    void paintEvent(QPaintEvent *event) override
    {
        pintado_ = AspectoActual();
        QScrollBar::paintEvent(event);
    }

private:
    struct Aspecto {
        QRect asa;
        bool alPrincipio = false, alFinal = false, vacia = false;
        friend bool operator==(const Aspecto &, const Aspecto &) = default;
    };
    Aspecto AspectoActual() const
    {
        QStyleOptionSlider opcion;
        initStyleOption(&opcion);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &opcion, QStyle::SC_ScrollBarSlider,
                                        this),
                value() == minimum(), value() == maximum(), minimum() == maximum()};
    }
    Aspecto pintado_; // as last drawn (empty: not drawn yet)
    bool revisar_ = false;
};

const QString kFormatoRegistro = QStringLiteral("application/x-quantoria-registro");

QHash<quint64, QPointer<THintDBGrid>> &Rejillas()
{
    static QHash<quint64, QPointer<THintDBGrid>> rejillas;
    return rejillas;
}

QPixmap &CursorSoltar()
{
    static QPixmap cursor;
    return cursor;
}

bool EsNumero(const db::Field &f)
{
    return f.type() == db::FieldType::Numeric || f.type() == db::FieldType::Float;
}

} // namespace

THintDBGrid::THintDBGrid(QWidget *parent) : QTableView(parent), modelo_(new db::TableModel(this))
{
    static quint64 siguiente = 0;
    identidad_ = ++siguiente;
    Rejillas().insert(identidad_, this);

    setVerticalHeader(new TCabeceraFilas(this));
    setVerticalScrollBar(new TBarraDesplazamiento(Qt::Vertical, this));
    setHorizontalScrollBar(new TBarraDesplazamiento(Qt::Horizontal, this));
    // The scroll area lays its bars out again after every change of a bar's range, raising them
    // (which draws both again); only a bar that comes or goes needs it.
    for (QScrollBar *barra : {verticalScrollBar(), horizontalScrollBar()}) {
        disconnect(barra, SIGNAL(rangeChanged(int, int)), this, SLOT(_q_showOrHideScrollBars()));
        connect(barra, &QScrollBar::rangeChanged, this,
                [this, barra, necesaria = -1](int minimo, int maximo) mutable {
                    if (int(minimo < maximo) == std::exchange(necesaria, int(minimo < maximo)))
                        return;
                    QMetaObject::invokeMethod(this, "_q_showOrHideScrollBars",
                                              Qt::QueuedConnection);
                });
    }
    setModel(modelo_);
    modelo_->setCellFormatter(
        [this](db::Field &campo, db::TableModel::CellText &celda) { Formatear(campo, celda); });
    connect(modelo_, &db::TableModel::currentRowChanged, this, &THintDBGrid::SeguirFila);
    connect(modelo_, &db::TableModel::modelReset, this,
            [this] { SeguirFila(modelo_->currentRow()); });
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setWordWrap(false);
    // A row per record: fixed heights, so a table of any size lays out at once.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    // The column titles show nothing of the selection: they do not follow it (a row chosen
    // would otherwise draw every title again).
    horizontalHeader()->setSelectionModel(new QItemSelectionModel(modelo_, horizontalHeader()));
    // A row title changed (the mark of the current row moving) is drawn by the row titles
    // themselves; the views lay themselves out again only for the column titles (every view on
    // the model would otherwise lay itself out and draw itself whole after each move).
    for (QObject *vista : {static_cast<QObject *>(this), static_cast<QObject *>(verticalHeader()),
                           static_cast<QObject *>(horizontalHeader())})
        disconnect(modelo_, SIGNAL(headerDataChanged(Qt::Orientation, int, int)), vista,
                   SLOT(_q_headerDataChanged()));
    connect(modelo_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o) {
        if (o != Qt::Horizontal)
            return;
        redibujarTodo_ = true;
        scheduleDelayedItemsLayout();
        QMetaObject::invokeMethod(horizontalHeader(), "_q_headerDataChanged");
    });
    // Rows inserted: the row titles would draw themselves whole; the grid's layout draws those
    // from the first new row on (doItemsLayout). (The flag alone, not setUpdatesEnabled, which
    // draws the widget whole when it is set back.)
    connect(modelo_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this] { verticalHeader()->viewport()->setAttribute(Qt::WA_UpdatesDisabled, true); });
    // Anything but rows inserted lays the grid out and draws it whole.
    const auto todo = [this] { redibujarTodo_ = true; };
    connect(modelo_, &QAbstractItemModel::modelAboutToBeReset, this, todo);
    connect(modelo_, &QAbstractItemModel::layoutAboutToBeChanged, this, todo);
    connect(modelo_, &QAbstractItemModel::rowsAboutToBeRemoved, this, todo);
    connect(modelo_, &QAbstractItemModel::rowsAboutToBeMoved, this, todo);
    connect(modelo_, &QAbstractItemModel::columnsAboutToBeInserted, this, todo);
    connect(modelo_, &QAbstractItemModel::columnsAboutToBeRemoved, this, todo);
    connect(modelo_, &QAbstractItemModel::columnsAboutToBeMoved, this, todo);
}

THintDBGrid::~THintDBGrid()
{
    Rejillas().remove(identidad_);
    if (ControlSugerencia() == viewport())
        OcultarSugerenciaCelda();
}

void THintDBGrid::setDataSource(db::DataSource *fuente)
{
    fuente_ = fuente;
    modelo_->setTable(fuente ? fuente->table() : nullptr);
}

db::Table *THintDBGrid::Tabla() const { return modelo_->table(); }

void THintDBGrid::setCampos(const QStringList &campos) { modelo_->setFieldNames(campos); }

void THintDBGrid::setTituloColumna(int columna, const QString &titulo)
{
    modelo_->setColumnTitle(columna, titulo);
}

void THintDBGrid::setTipoCampo(const QString &campo, int tipo)
{
    tipos_.insert(campo.toUpper(), tipo);
    // The cells are drawn again with the new kind.
    modelo_->setCellFormatter(
        [this](db::Field &c, db::TableModel::CellText &celda) { Formatear(c, celda); });
}

int THintDBGrid::TipoCampo(const QString &campo) const { return tipos_.value(campo.toUpper(), 0); }

void THintDBGrid::setShowCellHint(bool on)
{
    showCellHint_ = on;
    if (!on)
        OlvidarSugerencia();
}

void THintDBGrid::Formatear(db::Field &campo, db::TableModel::CellText &celda) const
{
    const int tipo = TipoCampo(campo.name());
    if (tipo == 0) {
        celda.text = campo.displayText();
        celda.rightAligned = EsNumero(campo);
        return;
    }
    TColor color = 0;
    TextoCampo(campo, tipo, celda.text, color, celda.rightAligned);
    celda.color = color ? QColorDe(color, palette()) : QColor();
}

// --- Following the table -------------------------------------------------------------------------

void THintDBGrid::SeguirFila(int fila)
{
    siguiendo_ = true;
    if (fila >= 0 && fila < modelo_->rowCount()) {
        const QModelIndex i = modelo_->index(fila, qMax(currentIndex().column(), 0));
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
        scrollTo(i);
    } else {
        selectionModel()->clear();
    }
    siguiendo_ = false;
}

void THintDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (siguiendo_ || !current.isValid() || current.row() == modelo_->currentRow())
        return;
    try {
        modelo_->setCurrentRow(current.row());
    } catch (...) {
        db::reportControlError();
        // Back to the table's own record once the failure is shown.
        QTimer::singleShot(0, this, [this] { SeguirFila(modelo_->currentRow()); });
    }
}

// --- Layout after rows inserted -----------------------------------------------------------------

void THintDBGrid::rowsInserted(const QModelIndex &parent, int start, int end)
{
    verticalHeader()->viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
    QTableView::rowsInserted(parent, start, end);
    if (!parent.isValid())
        primeraInsertada_ = primeraInsertada_ < 0 ? start : qMin(primeraInsertada_, start);
}

void THintDBGrid::doItemsLayout()
{
    const int primera = std::exchange(primeraInsertada_, -1);
    const bool todo = std::exchange(redibujarTodo_, false);
    if (todo || primera <= 0 || !isVisible()) {
        QTableView::doItemsLayout();
        if (primera >= 0)
            verticalHeader()->viewport()->update();
        return;
    }
    // Only rows inserted, after others: the rows above the first new one are as they were.
    // (The view's own layout, run from its delayed-layout timer or before a position is asked
    // for, would draw every visible row again.)
    if (!AjustarBarraVertical())
        updateGeometries();
    const int y = rowViewportPosition(primera);
    for (QWidget *area : {viewport(), verticalHeader()->viewport()}) {
        if (y < 0)
            area->update();
        else if (y < area->height())
            area->update(QRect(0, y, area->width(), area->height() - y));
    }
}

bool THintDBGrid::AjustarBarraVertical()
{
    // Rows of one height scrolled a row at a time, the bar already shown: the rows inserted
    // change only its range. (The view's whole geometry, laid out again, would draw both bars
    // and both headers again.)
    QScrollBar *barra = verticalScrollBar();
    QHeaderView *filas = verticalHeader();
    const int alto = filas->defaultSectionSize();
    if (verticalScrollMode() != ScrollPerItem ||
        filas->sectionResizeMode(0) != QHeaderView::Fixed || alto <= 0 || !barra->isVisible() ||
        barra->maximum() <= 0 || filas->hiddenSectionCount() > 0)
        return false;
    const int filasCaben = qMin(filas->count(), viewport()->height() / alto);
    if (filasCaben != barra->pageStep())
        return false;
    barra->setRange(0, filas->count() - filasCaben);
    return true;
}

bool THintDBGrid::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        redibujarTodo_ = true;
        break;
    default:
        break;
    }
    return QTableView::event(event);
}

void THintDBGrid::wheelEvent(QWheelEvent *event)
{
    event->accept();
    db::Table *tabla = Tabla();
    if (!tabla || !tabla->isOpen())
        return;
    ruedaResto_ += event->angleDelta().y();
    try {
        for (; ruedaResto_ <= -120; ruedaResto_ += 120)
            tabla->next();
        for (; ruedaResto_ >= 120; ruedaResto_ -= 120)
            tabla->prior();
    } catch (...) {
        ruedaResto_ = 0;
        db::reportControlError();
    }
}

void THintDBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        modelo_->revalidate();
}

// --- Mouse: drags and hints ----------------------------------------------------------------------

void THintDBGrid::mousePressEvent(QMouseEvent *event)
{
    // A double click reaches mouseDoubleClickEvent instead: its second press drags nothing.
    if (event->button() == Qt::LeftButton) {
        arrastrePendiente_ = true;
        puntoPulsacion_ = event->position().toPoint();
    }
    QTableView::mousePressEvent(event);
}

void THintDBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    arrastrePendiente_ = false;
    QTableView::mouseReleaseEvent(event);
}

void THintDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    arrastrePendiente_ = false;
    QTableView::mouseDoubleClickEvent(event);
}

void THintDBGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint punto = event->position().toPoint();
    if (!arrastrePendiente_)
        QTableView::mouseMoveEvent(event);
    if (modelo_->rowCount() == 0)
        return;
    if (!indexAt(punto).isValid()) {
        OlvidarSugerencia();
        arrastrePendiente_ = false;
        return;
    }
    if (arrastrePendiente_) {
        if ((punto - puntoPulsacion_).manhattanLength() >= QApplication::startDragDistance()) {
            arrastrePendiente_ = false;
            OlvidarSugerencia();
            ArrastrarRegistro();
        }
        return;
    }
    if (showCellHint_)
        SugerenciaDeCelda(punto);
}

bool THintDBGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        // Gone from the grid: the hint is forgotten, and the rows are read again when it comes
        // back.
        OlvidarSugerencia();
        releer_ = true;
    }
    return QTableView::viewportEvent(event);
}

void THintDBGrid::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    OlvidarSugerencia();
    releer_ = true;
}

void THintDBGrid::OlvidarSugerencia()
{
    if (SugerenciaOcultable())
        OcultarSugerenciaCelda();
    filaSugerencia_ = columnaSugerencia_ = -1;
}

void THintDBGrid::SugerenciaDeCelda(const QPoint &punto)
{
    if (releer_) {
        releer_ = false;
        modelo_->revalidate();
    }
    const QModelIndex celda = indexAt(punto);
    if (!celda.isValid()) {
        OlvidarSugerencia();
        return;
    }
    const QRect r = visualRect(celda);
    const int fila = celda.row();
    const int columna = celda.column();
    const QString nombre = modelo_->fieldNameAt(columna);
    db::Table *registro = modelo_->recordAt(fila);
    db::Field *campo = registro ? registro->findField(nombre) : nullptr;
    if (!campo) {
        OlvidarSugerencia();
        return;
    }
    const int tipo = TipoCampo(nombre);
    const auto mostrar = [&](const QString &texto, bool derecha, TColor color) {
        if (fila == filaSugerencia_ && columna == columnaSugerencia_ &&
            TextoSugerencia() == texto && ControlSugerencia() == viewport())
            return;
        MostrarSugerenciaCelda(viewport(), r, derecha, texto, color);
        filaSugerencia_ = fila;
        columnaSugerencia_ = columna;
    };
    try {
        QString texto;
        bool derecha = false;
        bool forzada = false;
        if (SugerenciasLargo) {
            TColor color = 0;
            TextoCampo(*campo, tipo, texto, color, derecha);
            if (tipo == 0)
                derecha = EsNumero(*campo);
            if (onCellHint_) {
                const QString antes = texto;
                onCellHint_(this, nombre, texto);
                forzada = texto != antes;
            }
        }
        if (!texto.isEmpty() &&
            (fontMetrics().horizontalAdvance(texto) + 2 >= r.width() || forzada)) {
            mostrar(texto, derecha, cellHintColor_);
            return;
        }
        if (SugerenciasMoneda && (tipo == 2 || tipo == 20)) {
            const double valor = campo->asFloat();
            if (valor != 0) {
                const db::Field *euro = registro->findField(QStringLiteral("EURO"));
                const TMoneda moneda =
                    tipo == 20 ? moEuros : MonedaDeEuro(euro && euro->asBoolean());
                mostrar(FormatoImporteContravalor(moneda, valor), true, ColoresMonedaFondo[moneda]);
                return;
            }
        }
    } catch (...) {
        // A value that cannot be read has no hint; the cell itself shows the failure.
    }
    OlvidarSugerencia();
}

// --- Dragging ------------------------------------------------------------------------------------

QMimeData *THintDBGrid::DatosArrastre() const
{
    auto *datos = new QMimeData;
    datos->setData(kFormatoRegistro, QByteArray::number(identidad_));
    return datos;
}

THintDBGrid *THintDBGrid::OrigenArrastre(const QMimeData *datos)
{
    if (!datos || !datos->hasFormat(kFormatoRegistro))
        return nullptr;
    bool ok = false;
    const quint64 id = datos->data(kFormatoRegistro).toULongLong(&ok);
    return ok ? Rejillas().value(id).data() : nullptr;
}

void THintDBGrid::FijarCursorSoltar(const QPixmap &cursor) { CursorSoltar() = cursor; }

void THintDBGrid::ArrastrarRegistro()
{
    auto *arrastre = new QDrag(this);
    arrastre->setMimeData(DatosArrastre());
    if (!CursorSoltar().isNull())
        arrastre->setDragCursor(CursorSoltar(), Qt::CopyAction);
    arrastre->exec(Qt::CopyAction);
}
