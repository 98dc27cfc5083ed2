#include "core/editnum.h"

#include "core/colores.h"
#include "core/estado.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/text/numformat.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// The currency's mark: a small right-angled triangle in the bottom-right corner.
void DibujarMarcaMoneda(QWidget *control, TMoneda moneda)
{
    if (moneda == moNinguna)
        return;
    QPainter p(control);
    const int w = control->width();
    const int h = control->height();
    const QColor color = QColorDe(ColoresMoneda[moneda], control->palette());
    QPainterPath triangulo;
    triangulo.moveTo(w, h);
    triangulo.lineTo(w - 6, h);
    triangulo.lineTo(w, h - 6);
    triangulo.closeSubpath();
    p.fillPath(triangulo, color);
}

void Pitar()
{
    QChar tecla(u'x');
    AnularTecla(tecla);
}

} // namespace

double TValorExacto::En(TMoneda moneda, bool entero) const
{
    if (moneda == moneda_ || moneda == moNinguna || moneda_ == moNinguna)
        return valor_;
    double v = moneda_ == moPesetas ? AjustarEntero(valor_ / PesetasPorEuro)
                                    : AjustarEntero(valor_ * PesetasPorEuro);
    if (entero)
        v = RedondearImporte(moneda, v);
    return v;
}

QString TextoParaTeclear(TMoneda moneda, double valor)
{
    return text::formatFloat(moneda == moPesetas ? u"0.###;;''" : u"0.#####;;''", valor);
}

QString TextoMostrado(TMoneda moneda, const QString &unidades, double valor)
{
    QString s = FormatoImporte(moneda, valor);
    if (moneda == moNinguna && !unidades.isEmpty())
        s += u' ' + unidades;
    return s;
}

QString SugerenciaMoneda(TMoneda moneda, double valor)
{
    if (moneda == moNinguna || !SugerenciasMoneda)
        return QString();
    const TMoneda otra = OtraMoneda(moneda);
    const double otroValor = RedondearImporte(otra, CambioMoneda(moneda, valor));
    return otroValor != 0 ? FormatoImporte(otra, otroValor) : QString();
}

qint64 ValorEntero(const QLineEdit *control) { return TextoAEntero(control->text()); }

TTeclaNumerica ClasificarTeclaNumerica(const QKeyEvent *tecla, const QString &texto, bool entero,
                                       TMoneda moneda, bool negativo)
{
    // Shortcuts (copy, paste, select all) and keys without a character keep their meaning; a
    // pasted text is read leniently like any other.
    if (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return TTeclaNumerica::Pasar;
    const QString t = tecla->text();
    if (t.isEmpty())
        return TTeclaNumerica::Pasar;
    const QChar c = t.front();
    if (c == u'-') {
        if (!negativo)
            return TTeclaNumerica::Anular;
        return texto.isEmpty() ? TTeclaNumerica::Pasar : TTeclaNumerica::Signo;
    }
    if (c.isDigit() && c.unicode() < 128)
        return TTeclaNumerica::Pasar;
    if (c == u',' || c == u'.') {
        if ((!entero || moneda == moEuros) && !texto.contains(u','))
            return TTeclaNumerica::Decimal;
        return TTeclaNumerica::Anular;
    }
    // Backspace, Enter, Tab, Escape and the like are the edit's and the window's.
    if (c.unicode() < 32 || c.unicode() == 127)
        return TTeclaNumerica::Pasar;
    return TTeclaNumerica::Anular;
}

void CambiarSigno(QLineEdit *edit)
{
    const QString texto = edit->text();
    const int inicio =
        edit->hasSelectedText() ? int(edit->selectionStart()) : edit->cursorPosition();
    QString nuevo;
    int posicion;
    if (texto.startsWith(u'-')) {
        nuevo = texto.mid(1);
        posicion = inicio - 1;
    } else {
        nuevo = u'-' + texto;
        posicion = inicio + 1;
    }
    // Through the edit's own insertion, so that it counts as typing (and can be undone).
    edit->selectAll();
    edit->insert(nuevo);
    edit->setCursorPosition(std::clamp(posicion, 0, int(nuevo.size())));
}

// ---- TEditNum ----

TEditNum::TEditNum(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &TEditNum::AlCambiar);
}

double TEditNum::Valor() const { return valor_.En(moneda_, entero_); }

void TEditNum::Mostrar(const QString &texto)
{
    reformateando_ = true;
    setText(texto);
    reformateando_ = false;
}

void TEditNum::AlCambiar(const QString &texto)
{
    if (reformateando_)
        return;
    valor_.Fijar(TextoAReal(texto), moneda_);
    if (!hasFocus())
        Mostrar(TextoMostrado(moneda_, unidades_, Valor()));
    ActualizarSugerencia();
}

void TEditNum::setValor(double valor)
{
    valor_.Fijar(valor, moneda_);
    Mostrar(hasFocus() ? TextoParaTeclear(moneda_, valor)
                       : TextoMostrado(moneda_, unidades_, valor));
    ActualizarSugerencia();
}

void TEditNum::ActualizarSugerencia() { setToolTip(SugerenciaMoneda(moneda_, Valor())); }

void TEditNum::setMoneda(TMoneda moneda)
{
    if (moneda == moneda_)
        return;
    if (moneda == moNinguna || moneda_ == moNinguna)
        valor_.Fijar(Valor(), moneda); // to or from no currency the number is kept
    moneda_ = moneda;
    unidades_ = QString(NombresMoneda[nmCorto][moneda]);
    const double v = Valor();
    if (hasFocus()) {
        Mostrar(FormatoNumeroSinMiles(moNinguna, v));
        selectAll();
    } else {
        Mostrar(FormatoImporte(moneda, v));
    }
    ActualizarSugerencia();
    update();
}

void TEditNum::setUnidades(const QString &unidades)
{
    const QString u = unidades.left(10);
    if (u == unidades_)
        return;
    unidades_ = u;
    if (moneda_ != moNinguna)
        valor_.Fijar(Valor(), moNinguna);
    moneda_ = moNinguna;
    setToolTip(QString());
    // Reformatted without telling the window.
    const QSignalBlocker callado(this);
    Mostrar(hasFocus() ? TextoParaTeclear(moneda_, Valor())
                       : TextoMostrado(moneda_, unidades_, Valor()));
    update();
}

void TEditNum::keyPressEvent(QKeyEvent *event)
{
    switch (ClasificarTeclaNumerica(event, text(), entero_, moneda_, negativo_)) {
    case TTeclaNumerica::Pasar:
        QLineEdit::keyPressEvent(event);
        return;
    case TTeclaNumerica::Anular:
        Pitar();
        break;
    case TTeclaNumerica::Decimal:
        insert(QString(text::kDecimalSeparator));
        break;
    case TTeclaNumerica::Signo:
        CambiarSigno(this);
        break;
    }
    event->accept();
}

void TEditNum::focusInEvent(QFocusEvent *event)
{
    Mostrar(TextoParaTeclear(moneda_, Valor()));
    QLineEdit::focusInEvent(event);
    // A click would place the caret after this; the whole text is selected once it has.
    selectAll();
    if (event->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, this, [this] {
            if (hasFocus())
                selectAll();
        });
}

void TEditNum::focusOutEvent(QFocusEvent *event)
{
    if (entero_ && valor_.Moneda() == moneda_)
        valor_.Fijar(RedondearImporte(moneda_, valor_.Valor()), moneda_);
    Mostrar(TextoMostrado(moneda_, unidades_, Valor()));
    ActualizarSugerencia();
    QLineEdit::focusOutEvent(event);
}

void TEditNum::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    DibujarMarcaMoneda(this, moneda_);
}

// ---- TDBEditNum ----

TDBEditNum::TDBEditNum(QWidget *parent) : db::DBEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { ActualizarSugerencia(); });
}

double TDBEditNum::Valor() const
{
    if (hasPendingChange() || !field())
        return TextoAReal(text());
    return valor_.En(moneda_, entero_);
}

void TDBEditNum::showField(db::Field *field)
{
    db::DBEdit::showField(field);
    // The field's value is the exact one, unless the edit itself wrote it converted.
    if (!convirtiendo_)
        valor_.Fijar(field && !field->isNull() ? field->asFloat() : 0, moneda_);
    ActualizarSugerencia();
}

void TDBEditNum::ActualizarSugerencia() { setToolTip(SugerenciaMoneda(moneda_, Valor())); }

void TDBEditNum::AjustarFormatos()
{
    db::Field *f = field();
    if (!f || (f->type() != db::FieldType::Numeric && f->type() != db::FieldType::Float))
        return;
    if (moneda_ == moEuros) {
        f->setEditFormat(QStringLiteral("0.#####"));
        f->setDisplayFormat(QStringLiteral("#,##0.00### ") + unidades_);
    } else if (moneda_ == moPesetas || f->displayFormat().isEmpty()) {
        f->setEditFormat(QStringLiteral("0.###"));
        f->setDisplayFormat(unidades_.isEmpty() ? QStringLiteral("#,##0.###")
                                                : QStringLiteral("#,##0.### ") + unidades_);
    }
}

void TDBEditNum::setMoneda(TMoneda moneda)
{
    if (moneda == moneda_)
        return;
    db::Field *f = field();
    const bool soloVista = f && f->table().state() == db::Table::State::Browse;
    if (hasPendingChange())
        valor_.Fijar(TextoAReal(text()), moneda_);
    else if (!f)
        valor_.Fijar(TextoAReal(text()), moneda_);
    if (!soloVista && (moneda == moNinguna || moneda_ == moNinguna))
        valor_.Fijar(Valor(), moneda);
    moneda_ = moneda;
    unidades_ = QString(NombresMoneda[nmCorto][moneda]);
    if (soloVista) {
        // The record keeps its own value; only the display follows.
        AjustarFormatos();
        reset();
        update();
        return;
    }
    const double v = valor_.En(moneda, entero_);
    if (f) {
        AjustarFormatos();
        convirtiendo_ = true;
        try {
            f->setText(FormatoNumeroSinMiles(moneda, v));
        } catch (...) {
            convirtiendo_ = false;
            throw;
        }
        convirtiendo_ = false;
    } else {
        setText(FormatoNumeroSinMiles(moneda, v));
    }
    if (hasFocus())
        selectAll();
    ActualizarSugerencia();
    update();
}

void TDBEditNum::setUnidades(const QString &unidades)
{
    const QString u = unidades.left(10);
    if (u == unidades_)
        return;
    unidades_ = u;
    moneda_ = moNinguna;
    AjustarFormatos();
    setToolTip(QString());
    const QSignalBlocker callado(this);
    reset();
    update();
}

void TDBEditNum::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        db::DBEdit::keyPressEvent(event);
        return;
    }
    switch (ClasificarTeclaNumerica(event, text(), entero_, moneda_, negativo_)) {
    case TTeclaNumerica::Pasar:
        db::DBEdit::keyPressEvent(event);
        return;
    case TTeclaNumerica::Anular:
        Pitar();
        break;
    case TTeclaNumerica::Decimal:
        if (ensureEditable())
            insert(QString(text::kDecimalSeparator));
        break;
    case TTeclaNumerica::Signo:
        if (ensureEditable())
            CambiarSigno(this);
        break;
    }
    event->accept();
}

void TDBEditNum::paintEvent(QPaintEvent *event)
{
    db::DBEdit::paintEvent(event);
    DibujarMarcaMoneda(this, moneda_);
}
