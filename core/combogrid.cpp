#include "core/combogrid.h"

#include "core/teclas.h"
#include "core/estado.h"
#include "core/muestrascolor.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

// Milliseconds in a day: TiempoPorCaracterLector is kept in days.
constexpr double kMsPorDia = 86400000.0;

// The entries of a colour list: the name, then the 7-character code, drawn with its swatch.
class TDelegadoColores : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QString texto = index.data(Qt::DisplayRole).toString();
        const bool elegida = option.state & QStyle::State_Selected;
        p->save();
        p->setBrush(option.palette.brush(elegida ? QPalette::Highlight : QPalette::Base));
        p->setPen(option.palette.color(elegida ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(option.font);
        DibujarTextoColor(*p, option.rect, texto.right(7),
                          texto.left(qMax<qsizetype>(0, texto.size() - 7)));
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        return QSize(base.width() + 20, qMax(14, option.fontMetrics.height()));
    }
};

// A closed colour combo: the frame and arrow of the style, and in its field the entry's swatch and
// name (an entry is the name followed by the 7-character code).
void PintarComboColor(QComboBox *combo, const QString &texto)
{
    QStylePainter p(combo);
    QStyleOptionComboBox opcion;
    opcion.initFrom(combo);
    opcion.editable = combo->isEditable();
    opcion.frame = combo->hasFrame();
    opcion.subControls = QStyle::SC_All;
    p.drawComplexControl(QStyle::CC_ComboBox, opcion);
    const QRect campo = combo->style()->subControlRect(QStyle::CC_ComboBox, &opcion,
                                                       QStyle::SC_ComboBoxEditField, combo);
    const QRect r = campo.adjusted(1, 1, -1, -1);
    p.setBrush(combo->palette().brush(QPalette::Base));
    p.setPen(combo->palette().color(QPalette::Text));
    if (texto.trimmed().isEmpty())
        p.fillRect(r, combo->palette().brush(QPalette::Base));
    else
        DibujarTextoColor(p, r, texto.right(7), texto.left(qMax<qsizetype>(0, texto.size() - 7)));
}

} // namespace

TComboColor::TComboColor(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new TDelegadoColores(this));
}

void TComboColor::paintEvent(QPaintEvent *) { PintarComboColor(this, currentText()); }

bool EsTeclaSuprimirPalabra(const QKeyEvent *tecla)
{
    return (tecla->key() == Qt::Key_Backspace && (tecla->modifiers() & Qt::ControlModifier)) ||
           tecla->text() == QString(QChar(127));
}

// ---- TInplaceCombo ----

TInplaceCombo::TInplaceCombo(TComboGrid *rejilla, int col, int row, int tipo, QWidget *parent)
        : QComboBox(parent), rejilla_(rejilla), col_(col), row_(row), tipo_(tipo)
{
    setObjectName(QStringLiteral("InplaceCombo"));
    setEditable(false);
    setMaxVisibleItems(8);
    setFocusPolicy(Qt::StrongFocus);
    if (tipo_ == 22)
        view()->setItemDelegate(new TDelegadoColores(view()));
    connect(this, &QComboBox::activated, this, [this](int i) {
        texto_ = itemText(i);
        update();
    });
}

void TInplaceCombo::setTexto(const QString &texto)
{
    texto_ = texto;
    update();
}

QStringList TInplaceCombo::Entradas() const
{
    QStringList entradas;
    for (int i = 0; i < count(); ++i)
        entradas << itemText(i);
    return entradas;
}

void TInplaceCombo::showEvent(QShowEvent *event)
{
    QComboBox::showEvent(event);
    if (abrirAlMostrar_) {
        abrirAlMostrar_ = false;
        showPopup();
    }
}

void TInplaceCombo::showPopup()
{
    const QSignalBlocker bloqueo(this);
    clear();
    addItems(rejilla_->ListaDe(col_, row_));
    setCurrentIndex(findText(texto_, Qt::MatchExactly));
    abierta_ = true;
    QComboBox::showPopup();
    // The list's container filters the list's keys too: this editor must see them first (an
    // object's filters run from the last installed), so that Enter and Tab end a reader burst.
    view()->removeEventFilter(this);
    view()->installEventFilter(this);
    if (currentIndex() < 0 && count() > 0)
        view()->setCurrentIndex(model()->index(0, 0));
}

void TInplaceCombo::hidePopup()
{
    const bool estaba = abierta_;
    abierta_ = false;
    QComboBox::hidePopup();
    // Closed by the mouse (an entry clicked, or a click elsewhere): the entry, if any, is taken
    // after this returns, so the editing ends from the event loop.
    if (estaba && !cerrandoConTecla_)
        QMetaObject::invokeMethod(
            this, [this] { AlCerrarLista(false); }, Qt::QueuedConnection);
}

void TInplaceCombo::AlCerrarLista(bool teclaEsperando)
{
    if (teclaEsperando)
        rejilla_->LeerCodigoLector();
    if (!cerradoPorLector_)
        rejilla_->TerminarEdicion(this);
}

bool TInplaceCombo::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto != view() || !abierta_)
        return QComboBox::eventFilter(objeto, evento);
    if (evento->type() == QEvent::ShortcutOverride) {
        // The list's container would take Enter already here; claimed, it comes as a key press.
        const int k = static_cast<QKeyEvent *>(evento)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab ||
            k == Qt::Key_Escape) {
            evento->accept();
            return true;
        }
        return false;
    }
    if (evento->type() != QEvent::KeyPress)
        return QComboBox::eventFilter(objeto, evento);
    auto *tecla = static_cast<QKeyEvent *>(evento);
    rejilla_->AnotarInstante(tecla->timestamp());
    if (EsTeclaSuprimirPalabra(tecla))
        return true;
    const auto cerrar = [&](bool tomar, bool teclaEsperando) {
        if (tomar && view()->currentIndex().isValid()) {
            setCurrentIndex(view()->currentIndex().row());
            texto_ = currentText();
        }
        cerrandoConTecla_ = true;
        hidePopup();
        cerrandoConTecla_ = false;
        AlCerrarLista(teclaEsperando);
    };
    switch (tecla->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        cerrar(true, true);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        cerrar(false, true);
        return true;
    case Qt::Key_Escape:
        cerrar(false, false);
        return true;
    default:
        break;
    }
    const QString texto = tecla->text();
    if (texto.size() == 1) {
        const QChar c = texto[0];
        if (c.unicode() > 31 && c.unicode() != 127) {
            if (tipo_ == 25)
                rejilla_->AnotarCaracter(c, tecla->timestamp());
        } else if (c.unicode() < 32) {
            rejilla_->LeerCodigoLector();
        }
    }
    return false; // the list's own handling: arrows move, a letter finds an entry
}

void TInplaceCombo::keyPressEvent(QKeyEvent *event) { TeclaListaCerrada(event); }

void TInplaceCombo::TeclaListaCerrada(QKeyEvent *event)
{
    // The list is closed here (an open list takes the keys itself).
    rejilla_->AnotarInstante(event->timestamp());
    if (EsTeclaSuprimirPalabra(event)) {
        event->accept();
        return;
    }
    const QString texto = event->text();
    if (texto.size() == 1 && texto[0].unicode() >= 32) {
        event->accept(); // characters are not typed into a list
        return;
    }
    if (texto.size() == 1 && texto[0].unicode() < 32 && event->key() != Qt::Key_Escape &&
        event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        const bool leido = rejilla_->LeerCodigoLector();
        if (EsIntro(event) && !leido)
            rejilla_->TerminarEdicion(this);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event); // F4, Alt+Down reopen the list; arrows move in it
}

void TInplaceCombo::mousePressEvent(QMouseEvent *event) { event->accept(); }

void TInplaceCombo::paintEvent(QPaintEvent *)
{
    if (tipo_ == 22) {
        PintarComboColor(this, texto_);
        return;
    }
    QStylePainter p(this);
    QStyleOptionComboBox opcion;
    initStyleOption(&opcion);
    opcion.currentText = texto_;
    opcion.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opcion);
    p.drawControl(QStyle::CE_ComboBoxLabel, opcion);
}

// ---- TComboGrid ----

TComboGrid::TComboGrid(QWidget *parent) : THintStringGrid(parent) {}

QStringList TComboGrid::ListaDe(int col, int row) const
{
    QStringList lista;
    if (onInitList_)
        onInitList_(col, row, lista);
    return lista;
}

QWidget *TComboGrid::CrearEditor(QWidget *padre, int col, int row)
{
    const int tipo = col >= 0 && col < TiposColumna.size() ? TiposColumna[col] : 0;
    if (!EsTipoLista(tipo))
        return nullptr;
    return new TInplaceCombo(this, col, row, tipo, padre);
}

void TComboGrid::PonerEnEditor(QWidget *editor, const QString &texto)
{
    if (auto *lista = qobject_cast<TInplaceCombo *>(editor))
        lista->setTexto(texto);
    else
        THintStringGrid::PonerEnEditor(editor, texto);
}

QString TComboGrid::LeerDeEditor(QWidget *editor) const
{
    if (auto *lista = qobject_cast<TInplaceCombo *>(editor))
        return lista->Texto();
    return THintStringGrid::LeerDeEditor(editor);
}

bool TComboGrid::TeclaEditor(QWidget *editor, QKeyEvent *tecla)
{
    if (EsTeclaSuprimirPalabra(tecla))
        return true;
    // Enter on a closed list is the list's own (it may end a reader burst); the view would take
    // it to close the editor at once.
    if (auto *lista = qobject_cast<TInplaceCombo *>(editor); lista && EsIntro(tecla)) {
        lista->TeclaListaCerrada(tecla);
        return true;
    }
    return false;
}

void TComboGrid::keyPressEvent(QKeyEvent *event)
{
    if (EsTeclaSuprimirPalabra(event)) {
        event->accept();
        return;
    }
    THintStringGrid::keyPressEvent(event);
}

TInplaceCombo *TComboGrid::EditorLista() const
{
    return qobject_cast<TInplaceCombo *>(EditorAbierto());
}

void TComboGrid::AnotarCaracter(QChar c, quint64 instante)
{
    if (buffer_.isEmpty())
        inicio_ = instante;
    buffer_ += c.toUpper();
    ultimo_ = instante;
}

bool TComboGrid::LeerCodigoLector()
{
    if (buffer_.isEmpty())
        return false;
    const QString codigo = buffer_;
    buffer_.clear();
    const double transcurrido = ultimo_ >= inicio_ ? double(ultimo_ - inicio_) : 0.0;
    const bool deLector =
        transcurrido < codigo.size() * OpcionesDM.TiempoPorCaracterLector * kMsPorDia;
    if (!deLector || !EditorLista())
        return true;
    QString lote;
    QDate caducidad;
    return LeerLoteCaducidad(codigo, this, lote, 10, caducidad);
}

bool TComboGrid::ElegirEntradaLista(const QString &entrada)
{
    TInplaceCombo *editor = EditorLista();
    if (!editor || !editor->Entradas().contains(entrada))
        return false;
    editor->MarcarCerradoPorLector();
    CerrarEditor(editor, false);
    SetEditText(Col(), Row(), entrada);
    return true;
}

void TComboGrid::TerminarEdicion(TInplaceCombo *editor)
{
    if (editor && editor == EditorAbierto())
        CerrarEditor(editor, true);
}
