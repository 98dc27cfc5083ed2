/*
 * Draws a two-panel status bar by hand and carries a currency switch through the window that owns
 * it. A click on the right panel ends in setEuros, which works in a fixed order: typed text to its
 * field, edits to the new currency, the record's EURO field, then the signal. Progress is a child
 * widget laid over the left panel, and its mere existence tells the running work to go on.
 * TRangoClaves supplies the percentage when that work walks an index by key.
 */
#include "core/barraestado.h"

#include "core/bancos.h"
#include "core/colores.h"
#include "core/editnum.h"
#include "core/errores.h"
#include "core/estado.h"
#include "platform/db/table.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/text/codepage.h"

#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStyleOption>

#include <algorithm>

namespace {

const QString kSugerencia = QStringLiteral("Haga clic o pulse F5");
constexpr int kAnchoMoneda = 40;

// The form a widget belongs to: its top-level window, or the form inside an MDI sub-window.
QWidget *FormularioDe(QWidget *w)
{
    // The climb stops at a form held by an MDI sub-window. Without that test it would go on to the
    // main window, and all open MDI forms would seem to have one owner.
    for (; w; w = w->parentWidget()) {
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            return w;
    }
    return nullptr;
}

} // namespace

QChar SimboloWingdings(QChar c)
{
    switch (c.unicode()) {
    case 0xDF:
        return QChar(0x2190); // ←
    case 0xE0:
        return QChar(0x2192); // →
    case 0xE1:
        return QChar(0x2191); // ↑
    case 0xE2:
        return QChar(0x2193); // ↓
    case 0xE7:
        return QChar(0x2B05); // ⬅
    case 0xE8:
        return QChar(0x27A1); // ➡
    case 0xE9:
        return QChar(0x2B06); // ⬆
    case 0xEA:
        return QChar(0x2B07); // ⬇
    case 0xEF:
        return QChar(0x21E6); // ⇦
    case 0xF0:
        return QChar(0x21E8); // ⇨
    case 0xF1:
        return QChar(0x21E7); // ⇧
    case 0xF2:
        return QChar(0x21E9); // ⇩
    case 0xAB:
        return QChar(0x2605); // ★
    case 0x9F:
        return QChar(0x2022); // •
    case 0xFB:
        return QChar(0x2718); // ✘
    case 0xFC:
        return QChar(0x2714); // ✔
    // This code and the next are the plain letters l and n, so only text meant for the symbol font
    // may be passed through here.
    case 0x6C:
        return QChar(0x25CF); // ●
    case 0x6E:
        return QChar(0x25A0); // ■
    default:
        return c;
    }
}

// ---- TRangoClaves ----

quint32 TRangoClaves::Numero(const QString &clave) const
{
    // The shared prefix is skipped without being compared, so the key must come from the same
    // index range as the two end keys.
    QString resto = clave.mid(prefijo_);
    if (resto.size() < 4)
        resto = resto.leftJustified(4, u' ');
    const QByteArray bytes = text::fromUnicode(MayusculasOEM(resto.left(4)), text::CodePage::Cp850);
    // The first byte weighs most, as in the index order: "AB", padded with two blanks, gives
    // 0x41422020. Missing bytes count as blanks.
    quint32 n = 0;
    for (int i = 0; i < 4; ++i)
        n = (n << 8) | quint8(i < bytes.size() ? bytes[i] : ' ');
    return n & 0x7FFFFFFFu;
}

void TRangoClaves::Calcular()
{
    // The prefix must be known before Numero is called, as Numero skips it. "CLI00100" and
    // "CLI00900" share five characters, so "100 " and "900 " are compared; without the skip both
    // would count as "CLI0" and the interval would be zero.
    prefijo_ = 0;
    while (prefijo_ < primera_.size() && prefijo_ < ultima_.size() &&
           primera_[prefijo_] == ultima_[prefijo_])
        ++prefijo_;
    numeroPrimera_ = Numero(primera_);
    numeroUltima_ = Numero(ultima_);
    // The difference is signed, so in a descending index, where the last key is the smaller, both
    // differences are negative and the percentage still rises from 0 to 100.
    intervalo_ = qint64(numeroUltima_) - qint64(numeroPrimera_);
}

void TRangoClaves::ClaveInicial(const QString &clave)
{
    // The key is folded before it is compared, so the same key in other case or accents causes no
    // new calculation.
    const QString indice = MayusculasOEM(clave.left(255));
    if (indice == primera_)
        return;
    primera_ = indice;
    Calcular();
}

void TRangoClaves::ClaveFinal(const QString &clave)
{
    const QString indice = MayusculasOEM(clave.left(255));
    if (indice == ultima_)
        return;
    ultima_ = indice;
    Calcular();
}

std::optional<int> TRangoClaves::Porcentaje(const QString &clave) const
{
    // A zero interval would divide by zero below. It occurs when both ends are equal or differ
    // only beyond the four characters compared.
    if (intervalo_ == 0)
        return std::nullopt;
    // Between "A" and "C", the key "B" lies 0x01000000 into an interval of 0x02000000, which gives
    // 50.
    const double parte =
        double(qint64(Numero(clave)) - qint64(numeroPrimera_)) * 100.0 / double(intervalo_);
    return int(RedondearEntero(parte));
}

// ---- TBarraDeEstado ----

TBarraDeEstado::TBarraDeEstado(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("BarraDeEstado1"));
    setSizeGripEnabled(false);
    // Without tracking, move events arrive only while a button is held, and the hand cursor would
    // not appear on hovering.
    setMouseTracking(true);
    if (!FuenteInterfaz.isEmpty()) {
        QFont f = font();
        f.setFamily(FuenteInterfaz);
        setFont(f);
    }
}

QSize TBarraDeEstado::sizeHint() const
{
    return QSize(QStatusBar::sizeHint().width(), std::max(19, QFontMetrics(font()).height() + 5));
}

QWidget *TBarraDeEstado::Dueno() const { return FormularioDe(const_cast<TBarraDeEstado *>(this)); }

QRect TBarraDeEstado::RectanguloPanel(int panel) const
{
    // A bar 300 pixels wide is divided at 260; one narrower than the currency panel leaves panel 0
    // with no width. The division is the same when the converter is off.
    const int corte = std::max(0, width() - kAnchoMoneda);
    return panel == 0 ? QRect(0, 0, corte, height()) : QRect(corte, 0, width() - corte, height());
}

TMoneda TBarraDeEstado::MonedaActual() const
{
    if (!conversor_)
        return moNinguna;
    return euros_ ? moEuros : moPesetas;
}

void TBarraDeEstado::setConversor(bool on)
{
    if (on == conversor_)
        return;
    conversor_ = on;
    // The member is set directly, not through setConvierte, so that one change sends one signal.
    convierte_ = on;
    // The pointer may be resting on the panel, and the hand cursor would otherwise stay until the
    // next mouse move.
    if (!on)
        unsetCursor();
    update();
    emit conversorCambiado();
}

void TBarraDeEstado::setConvierte(bool on)
{
    if (on == convierte_)
        return;
    convierte_ = on;
    if (!on)
        unsetCursor();
    emit conversorCambiado();
}

void TBarraDeEstado::setTextoAyuda(const QString &texto)
{
    if (texto == ayuda_)
        return;
    ayuda_ = texto;
    update(RectanguloPanel(0));
}

void TBarraDeEstado::setEuros(bool euros)
{
    QWidget *dueno = Dueno();
    // findChildren goes down the whole tree, including forms nested in this window, so each edit
    // is checked for having the same owner.
    const auto esDelDueno = [dueno](QWidget *w) { return FormularioDe(w) == dueno; };
    if (euros == euros_) {
        // A record was loaded: the bound edits show its fields in the currency again.
        if (dueno)
            for (TDBEditNum *e : dueno->findChildren<TDBEditNum *>())
                if (esDelDueno(e) && e->field() && !e->hasPendingChange()) {
                    // The formats are set before the edit shows its field again. Edits with a
                    // pending change are passed over, so what the user is typing is not reset.
                    e->AjustarFormatos();
                    e->reset();
                }
        return;
    }
    // Changed before the edits are visited, because MonedaActual reads it to give them their new
    // currency.
    euros_ = euros;
    update();
    if (!dueno) {
        emit cambiaMoneda();
        return;
    }
    // The record interface is not a QWidget, so it is looked for at run time. Other windows give
    // nullptr, and then no field is committed or written.
    auto *registro = dynamic_cast<TVentanaDeRegistro *>(dueno);
    db::Table *tabla = registro ? registro->TablaDeRegistro() : nullptr;
    const bool editando =
        tabla && tabla->isOpen() &&
        (tabla->state() == db::Table::State::Edit || tabla->state() == db::Table::State::Insert);
    // Nothing the user typed is lost: it reaches its field before the edits convert.
    if (editando)
        db::commitFocusedControl(dueno);
    // Without the converter the window's amounts do not follow the bar.
    if (conversor_) {
        const TMoneda moneda = MonedaActual();
        // An edit without a currency holds a plain number, and converting it would be wrong.
        for (TEditNum *e : dueno->findChildren<TEditNum *>())
            if (esDelDueno(e) && e->Moneda() != moNinguna)
                e->setMoneda(moneda);
        for (TDBEditNum *e : dueno->findChildren<TDBEditNum *>())
            if (esDelDueno(e) && e->Moneda() != moNinguna) {
                e->setMoneda(moneda);
                if (e->hasFocus())
                    e->update();
            }
    }
    // A table without the field EURO is passed over. A null EURO is written even when it would
    // read as the same value, and one that already agrees is left untouched.
    if (editando)
        if (db::Field *euro = tabla->findField(QStringLiteral("EURO"));
            euro && (euro->isNull() || euro->asBoolean() != euros_))
            euro->setAsBoolean(euros_);
    // Sent last, so that listeners find the edits and the record already in the new currency.
    emit cambiaMoneda();
}

// ---- Progress ----

void TBarraDeEstado::IniciarProgreso(int minimo, int maximo)
{
    // Starting again while a bar exists keeps it and only resets its range and position.
    if (!progreso_) {
        progreso_ = new QProgressBar(this);
        progreso_->setTextVisible(false);
        progreso_->setToolTip(QStringLiteral("Haga clic aquí para detener el proceso"));
        // The filter lets this object see the click that stops the work. Mouse events are
        // delivered only while events are processed, so the work must allow that between records.
        progreso_->installEventFilter(this);
        const QRect r = RectanguloPanel(0);
        progreso_->setGeometry(r.left(), 2, r.width(), height() - 2);
        progreso_->show();
    }
    progreso_->setRange(minimo, maximo);
    progreso_->setValue(minimo);
}

void TBarraDeEstado::PosicionProgreso(int posicion)
{
    // After a stop there is no bar and the call does nothing, so the work may still report a
    // position before it notices.
    if (progreso_ && progreso_->value() != posicion)
        progreso_->setValue(posicion);
}

void TBarraDeEstado::TerminarProgreso()
{
    if (!progreso_)
        return;
    // The member is cleared first, so HayProgreso turns false at once, although the widget lives
    // on until the event loop deletes it.
    QProgressBar *barra = progreso_;
    progreso_ = nullptr;
    barra->hide();
    barra->deleteLater(); // it may be running its own click handler
}

void TBarraDeEstado::IniciarPorcentaje() { IniciarProgreso(0, 100); }

void TBarraDeEstado::ProgresoClave(const QString &clave)
{
    if (!progreso_)
        return;
    // A key outside the range can give a value such as 120; QProgressBar ignores values outside
    // its limits, so the bar stays where it was.
    if (const std::optional<int> p = rango_.Porcentaje(clave))
        PosicionProgreso(*p);
}

bool TBarraDeEstado::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == progreso_ && evento->type() == QEvent::MouseButtonPress) {
        TerminarProgreso();
        // Consuming the press keeps it from going on to the bar underneath.
        return true;
    }
    return QStatusBar::eventFilter(objeto, evento);
}

// ---- Drawing and mouse ----

void TBarraDeEstado::DibujarAyuda(QPainter &p, const QRect &r)
{
    QFont normal = font();
    normal.setBold(false);
    bool negrita = false;
    bool simbolos = false;
    int x = r.left() + 2;
    QString tramo;
    // Draws the text gathered so far in the current style and moves x past it. It must run before
    // a marker changes the style: "Utilice |éê|, \RePág\" is drawn as four runs: plain, bold
    // symbols, plain, bold.
    const auto escribir = [&] {
        if (tramo.isEmpty())
            return;
        QFont f = normal;
        f.setBold(negrita);
        QString texto = tramo;
        if (simbolos) {
            f.setFamily(QStringLiteral("DejaVu Sans"));
            for (QChar &c : texto)
                c = SimboloWingdings(c);
        }
        p.setFont(f);
        const QFontMetrics fm(f);
        // The baseline comes from the normal font for every run, so bold and symbol runs stand on
        // the same line as the rest.
        p.drawText(QPoint(x, r.top() + 1 + QFontMetrics(normal).ascent() +
                                 (r.height() - 2 - QFontMetrics(normal).height()) / 2),
                   texto);
        x += fm.horizontalAdvance(texto);
        tramo.clear();
    };
    for (QChar c : ayuda_) {
        if (c == u'\\' || c == u'|') {
            escribir();
            negrita = !negrita;
            if (c == u'|')
                simbolos = !simbolos;
        } else {
            tramo += c;
        }
    }
    // Text after the last marker has no marker to trigger its drawing.
    escribir();
}

void TBarraDeEstado::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    for (int panel = 0; panel < (conversor_ ? 2 : 1); ++panel) {
        QStyleOption opcion;
        opcion.initFrom(this);
        opcion.rect = RectanguloPanel(panel).adjusted(0, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &opcion, &p, this);
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.save();
    // Clipping keeps a long help text from running into the currency panel.
    p.setClipRect(RectanguloPanel(0));
    DibujarAyuda(p, RectanguloPanel(0));
    p.restore();
    if (conversor_) {
        const QRect r = RectanguloPanel(1);
        const TMoneda moneda = MonedaActual();
        QFont f = font();
        f.setBold(false);
        p.setFont(f);
        const QFontMetrics fm(f);
        p.drawText(
            QPoint(r.left() + 6, r.top() + 1 + fm.ascent() + (r.height() - 2 - fm.height()) / 2),
            QString(NombresMoneda[nmCorto][moneda]));
        QPainterPath triangulo;
        triangulo.moveTo(r.left(), r.top());
        triangulo.lineTo(r.left() + 5, r.top());
        triangulo.lineTo(r.left(), r.top() + 5);
        triangulo.closeSubpath();
        p.fillPath(triangulo, QColorDe(ColoresMoneda[moneda], palette()));
    }
}

void TBarraDeEstado::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    if (progreso_) {
        // The progress bar is placed by hand, outside any layout, so its geometry has to be set
        // again on each resize.
        const QRect r = RectanguloPanel(0);
        progreso_->setGeometry(r.left(), 2, r.width(), height() - 2);
    }
}

bool TBarraDeEstado::EnPanelMoneda(const QPoint &punto) const
{
    // In a bar 300 pixels wide the panel begins at 260 and reacts from 262. Both flags are needed:
    // one shows the panel, the other permits the switch.
    return conversor_ && convierte_ && punto.x() > width() - 39;
}

void TBarraDeEstado::mouseMoveEvent(QMouseEvent *event)
{
    if (EnPanelMoneda(event->position().toPoint())) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(kSugerencia);
    } else {
        unsetCursor();
        setToolTip(QString());
    }
    QStatusBar::mouseMoveEvent(event);
}

void TBarraDeEstado::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && EnPanelMoneda(event->position().toPoint())) {
        event->accept();
        // Writing the focused control or the EURO field may throw, and Qt does not support
        // exceptions leaving an event handler, so they are shown here.
        try {
            setEuros(!euros_);
        } catch (...) {
            MostrarFallo();
        }
        return;
    }
    QStatusBar::mousePressEvent(event);
}
