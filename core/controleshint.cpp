#include "core/controleshint.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/hintdbgrid.h"
#include "core/series.h"
#include "core/serviciosventanas.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/dbwidgets/datasource.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

const QString kPropuesta = QStringLiteral("Alt+Intro = ");
constexpr int kAnchoMaximo = 640;
// The text stands 3 pixels from the hint's left edge and 2 from its top, so that laid one pixel
// up and left of a cell it covers the cell's own text, which stands 2 pixels in.
constexpr int kMargenX = 3;
constexpr int kMargenY = 2;

// The hint window: the text on its colour inside a thin frame; it takes no input, so the pointer
// stays over the cell beneath it.
class TVentanaSugerencia : public QWidget {
public:
    TVentanaSugerencia(QWidget *dueno, const QString &texto, const QColor &color)
            : QWidget(dueno, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                                 Qt::WindowDoesNotAcceptFocus),
              texto_(texto), color_(color)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("SugerenciaCelda"));
    }

    // The platform's hint size for the text, at most 640 pixels wide.
    QSize Tamano() const
    {
        const QFontMetrics fm(font());
        const QRect r = fm.boundingRect(QRect(0, 0, kAnchoMaximo - 2 * kMargenX, 10000),
                                        Qt::AlignLeft | Qt::TextWordWrap, texto_);
        return QSize(r.width() + 2 * kMargenX, r.height() + 2 * kMargenY);
    }
    const QString &Texto() const { return texto_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), color_);
        p.setPen(palette().color(QPalette::ToolTipText));
        p.drawText(rect().adjusted(kMargenX, kMargenY - 1, -1, -1),
                   Qt::AlignLeft | Qt::TextWordWrap, texto_);
        p.setPen(palette().color(QPalette::Shadow));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QString texto_;
    QColor color_;
};

// The one hint of the process.
class TSugerencia : public QObject {
public:
    TSugerencia() : QObject(QCoreApplication::instance())
    {
        temporizador_.setSingleShot(true);
        connect(&temporizador_, &QTimer::timeout, this, [this] {
            if (mostrar_)
                Mostrar();
            else
                OcultarSugerenciaCelda(true);
        });
    }
    ~TSugerencia() override { delete ventana_; }

    void Pedir(QWidget *control, const QRect &celda, bool derecha, const QString &texto,
               TColor color)
    {
        int pausa = PausasSugerencia().Pausa;
        if (ventana_) {
            Cerrar();
            pausa = PausasSugerencia().PausaCorta;
        }
        if (control == control_ && celda.topLeft() == celda_.topLeft() && texto == texto_ &&
            color == color_)
            return;
        control_ = control;
        celda_ = celda;
        derecha_ = derecha;
        texto_ = texto.left(255);
        color_ = color;
        mostrar_ = true;
        temporizador_.start(pausa);
        Vigilar(true);
    }

    void Ocultar(bool conservar)
    {
        temporizador_.stop();
        Cerrar();
        if (!conservar)
            texto_.clear();
        Vigilar(false);
    }

    const QString &Texto() const { return texto_; }
    QWidget *Control() const { return control_; }
    QWidget *Ventana() const { return ventana_; }

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (EsMensajeOcultaHint(evento->type()) && (ventana_ || temporizador_.isActive()) &&
            SugerenciaOcultable())
            Ocultar(true);
        return false;
    }

private:
    void Cerrar()
    {
        delete ventana_;
        ventana_ = nullptr;
    }

    // Closing events are watched only while a hint is pending or on screen.
    void Vigilar(bool si)
    {
        if (si == vigilando_ || !QCoreApplication::instance())
            return;
        vigilando_ = si;
        if (si)
            QCoreApplication::instance()->installEventFilter(this);
        else
            QCoreApplication::instance()->removeEventFilter(this);
    }

    void Mostrar()
    {
        if (!control_ || texto_.isEmpty() ||
            QGuiApplication::applicationState() != Qt::ApplicationActive) {
            Vigilar(false);
            return;
        }
        Cerrar();
        ventana_ = new TVentanaSugerencia(control_, texto_, QColorDe(color_, control_->palette()));
        const QSize tamano = ventana_->Tamano();
        const QPoint izquierda = control_->mapToGlobal(QPoint(celda_.left() - 1, celda_.top() - 1));
        const QPoint derecha =
            control_->mapToGlobal(QPoint(celda_.right() + 1 + 1, celda_.top() - 1));
        const int x = derecha_ ? derecha.x() - tamano.width() : izquierda.x();
        ventana_->setGeometry(QRect(QPoint(x, izquierda.y()), tamano));
        ventana_->show();
        mostrar_ = false;
        temporizador_.start(PausasSugerencia().Duracion);
    }

    QPointer<QWidget> control_;
    QRect celda_;
    bool derecha_ = false;
    QString texto_;
    TColor color_ = clInfoBk;
    TVentanaSugerencia *ventana_ = nullptr;
    QTimer temporizador_;
    bool mostrar_ = true;
    bool vigilando_ = false;
};

TSugerencia &Sugerencia()
{
    static QPointer<TSugerencia> sugerencia;
    if (!sugerencia)
        sugerencia = new TSugerencia;
    return *sugerencia;
}

} // namespace

TPausasSugerencia &PausasSugerencia()
{
    static TPausasSugerencia pausas;
    return pausas;
}

void MostrarSugerenciaCelda(QWidget *control, const QRect &celda, bool derecha,
                            const QString &texto, TColor color)
{
    Sugerencia().Pedir(control, celda, derecha, texto, color);
}

void OcultarSugerenciaCelda(bool conservar)
{
    if (QCoreApplication::instance())
        Sugerencia().Ocultar(conservar);
}

bool SugerenciaOcultable()
{
    return !QCoreApplication::instance() || !Sugerencia().Texto().startsWith(kPropuesta);
}

QString TextoSugerencia()
{
    return QCoreApplication::instance() ? Sugerencia().Texto() : QString();
}

QWidget *ControlSugerencia()
{
    return QCoreApplication::instance() ? Sugerencia().Control() : nullptr;
}

QWidget *VentanaSugerencia()
{
    return QCoreApplication::instance() ? Sugerencia().Ventana() : nullptr;
}

// ---- Display texts ----

void TextoCampo(const db::Field &campo, int tipo, QString &texto, TColor &color, bool &derecha)
{
    color = 0;
    derecha = true;
    switch (tipo) {
    case 1:
        texto = FormatoImporte(moNinguna, campo.asFloat());
        break;
    case 2: {
        const db::Field *euro = campo.table().findField(QStringLiteral("EURO"));
        const TMoneda moneda = MonedaDeEuro(euro && euro->asBoolean());
        texto = FormatoImporte(moneda, campo.asFloat());
        color = ColoresMonedaCelda[moneda];
        break;
    }
    case 3:
        texto = FormatoImporte(moNinguna, campo.asFloat()) + u'%';
        break;
    case 4:
        texto = campo.asBoolean() ? QStringLiteral("Sí") : QStringLiteral("No");
        derecha = false;
        break;
    case 5: {
        const qint64 i = campo.asInteger();
        texto = i >= 0 && i < qint64(TiposIVA.size())
                    ? FormatoImporte(moNinguna, TiposIVA[size_t(i)].IVA) + u'%'
                    : QString();
        break;
    }
    case 6:
        texto.clear();
        break;
    case 13: {
        const qint64 i = campo.asInteger();
        texto = i >= 0 && i < ListaEpigrafes.size() ? ListaEpigrafes[qsizetype(i)]
                                                    : campo.displayText();
        derecha = false;
        break;
    }
    case 20:
        texto = FormatoImporte(moEuros, campo.asFloat());
        color = ColoresMonedaCelda[moEuros];
        break;
    case 23:
        texto = QuitarSerie(campo.asString());
        derecha = false;
        break;
    default:
        texto = campo.displayText();
        derecha = false;
    }
}

// ---- THintListBox ----

THintListBox::THintListBox(QWidget *parent) : QListWidget(parent) { setMouseTracking(true); }

THintListBox::~THintListBox()
{
    if (ControlSugerencia() == viewport())
        OcultarSugerenciaCelda();
}

void THintListBox::setShowItemHint(bool on)
{
    showItemHint_ = on;
    if (!on)
        OcultarSugerenciaCelda();
}

void THintListBox::mouseMoveEvent(QMouseEvent *event)
{
    QListWidget::mouseMoveEvent(event);
    if (!showItemHint_ || !SugerenciasLargo || !window()->isActiveWindow())
        return;
    const QListWidgetItem *item = itemAt(event->position().toPoint());
    if (!item) {
        OcultarSugerenciaCelda();
        ultimo_ = -1;
        return;
    }
    const QString texto = item->text().left(255);
    // The item's row across the list (a list item spans the list's width), 2 pixels higher.
    QRect r = visualItemRect(item).adjusted(0, -2, 0, 0);
    r.setRight(viewport()->rect().right());
    if (fontMetrics().horizontalAdvance(texto) + 2 < r.width()) {
        OcultarSugerenciaCelda();
        ultimo_ = -1;
        return;
    }
    const int fila = row(item);
    if (fila == ultimo_ && TextoSugerencia() == texto)
        return;
    MostrarSugerenciaCelda(viewport(), r, false, texto, itemHintColor_);
    ultimo_ = fila;
}

void THintListBox::leaveEvent(QEvent *event)
{
    QListWidget::leaveEvent(event);
    if (ControlSugerencia() == viewport() && SugerenciaOcultable())
        OcultarSugerenciaCelda();
    ultimo_ = -1;
}

// ---- TDragEdit ----

TDragEdit::TDragEdit(QWidget *parent) : QLineEdit(parent) { setAcceptDrops(true); }

THintDBGrid *TDragEdit::Acepta(const QMimeData *datos) const
{
    THintDBGrid *rejilla = THintDBGrid::OrigenArrastre(datos);
    if (!rejilla || campoDrop_.isEmpty())
        return nullptr;
    const db::Table *tabla = rejilla->Tabla();
    return tabla && tabla->isOpen() && tabla->fieldExists(campoDrop_) ? rejilla : nullptr;
}

void TDragEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (Acepta(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TDragEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (Acepta(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TDragEdit::dropEvent(QDropEvent *event)
{
    THintDBGrid *rejilla = Acepta(event->mimeData());
    if (!rejilla) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    window()->raise();
    window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
    try {
        setText(rejilla->Tabla()->fieldByName(campoDrop_).asString());
    } catch (...) {
        db::reportControlError();
    }
}
