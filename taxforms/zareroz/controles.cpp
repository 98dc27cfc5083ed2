/*
 * Builds the input and result widgets for form pages, and restricts what can be typed into text
 * boxes and into the cells of a table. The factories return a widget owned by the parent passed
 * in, with its object name set so that it can be looked up later. Grid typing takes one path: a
 * key filter sits on the table and, through the delegate, on each cell editor, and asks
 * ClasificarTeclaRejilla for a verdict. That function and CambiarSignoTexto work on plain values,
 * with no widget involved, while the filter carries out the verdict.
 */
#include "taxforms/zareroz/controles.h"

#include "core/fechas.h"
#include "core/reloj.h"
#include "taxforms/common/comun.h"
#include "taxforms/common/dlleditnum.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>

QLineEdit *Texto(QWidget *padre, const QString &nombre, int largo, bool mayusculas)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(nombre);
    e->setMaxLength(largo);
    // textEdited fires for typing but not for setText, so the rewrite below cannot call itself.
    // setText sends the cursor to the end, hence the saved position: typing "b" inside "AC" gives
    // "ABC" with the cursor still after the B.
    if (mayusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            const int p = e->cursorPosition();
            if (t != t.toUpper()) {
                e->setText(t.toUpper());
                e->setCursorPosition(p);
            }
        });
    return e;
}

TDLLNum *Importe(QWidget *padre, const QString &nombre, bool entero)
{
    auto *e = new TDLLNum(padre);
    e->setObjectName(nombre);
    e->setMoneda(moEuros);
    e->setEntero(entero);
    return e;
}

TDLLNum *Cantidad(QWidget *padre, const QString &nombre)
{
    auto *e = new TDLLNum(padre);
    e->setObjectName(nombre);
    e->setMoneda(moNinguna);
    e->setEntero(true);
    e->setNegativo(false);
    return e;
}

QLabel *Calculado(QWidget *padre, const QString &nombre)
{
    auto *l = new QLabel(padre);
    l->setObjectName(nombre);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(110);
    return l;
}

// The validator must match the whole text, so a pattern has to accept every partial entry too;
// ending it in "*" does that and also lets the box be empty. The box owns the validator.
void Filtrar(QLineEdit *e, const QString &patron)
{
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(patron, QRegularExpression::CaseInsensitiveOption), e));
}

// Escaping keeps "-", "]" and "^" literal inside the brackets: "A-C" allows A, the hyphen and C,
// but not B.
QString Clase(const QString &caracteres)
{
    return QStringLiteral("[") + QRegularExpression::escape(caracteres) + QStringLiteral("]*");
}

namespace {

// "H" (either case) in a date box puts today's date instead of the letter.
class TeclaHoy : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const QString t = static_cast<QKeyEvent *>(e)->text();
        if (t.compare(QLatin1String("h"), Qt::CaseInsensitive) != 0)
            return false;
        // The cast is unchecked, so this filter may only be installed on a QLineEdit. It acts
        // before the box sees the key, whose validator would refuse a letter.
        static_cast<QLineEdit *>(o)->setText(Hoy().toString(QStringLiteral("dd/MM/yyyy")));
        return true;
    }
};

// The grid keys, on the grid itself and on the editor of the cell being typed.
class TeclasRejilla : public QObject {
public:
    TeclasRejilla(QTableWidget *rejilla) : QObject(rejilla), rejilla_(rejilla) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const QString t = static_cast<QKeyEvent *>(e)->text();
        // Enter, Tab, Escape, Backspace, Delete and the arrows give no text or a control
        // character; they must pass, or moving around and ending an edit would stop working.
        if (t.size() != 1 || t.at(0).unicode() < 0x20 || t.at(0).unicode() == 127)
            return false;
        const QModelIndex i = rejilla_->currentIndex();
        if (!i.isValid())
            return false;
        // The same filter serves both objects: a line edit means a cell is being typed, otherwise
        // the key reached the table itself.
        auto *editor = qobject_cast<QLineEdit *>(o);
        const QString texto = editor ? editor->text() : i.data().toString();
        switch (ClasificarTeclaRejilla(t.at(0), i.column(), texto, editor != nullptr,
                                       editor ? editor->cursorPosition() : 0)) {
        case TTeclaRejilla::Pasar:
            return false;
        case TTeclaRejilla::Anular:
            QApplication::beep();
            return true;
        case TTeclaRejilla::Decimal:
            if (editor) {
                editor->insert(QStringLiteral(","));
            } else {
                // Opening the editor by hand replaces the keystroke that would have started the
                // edit, since a "." must arrive as ",". The new editor has the focus by then; if
                // the cell cannot be edited the cast gives null and nothing changes.
                rejilla_->edit(i);
                if (auto *nuevo = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                    nuevo->setText(QStringLiteral(","));
            }
            return true;
        case TTeclaRejilla::Signo:
            if (editor) {
                const int p = editor->cursorPosition();
                const bool tenia = editor->text().startsWith(QLatin1Char('-'));
                editor->setText(CambiarSignoTexto(editor->text()));
                // Keeps the cursor beside the same digit: "12" with the cursor at 1 becomes "-12"
                // with it at 2. qMax covers removing the sign with the cursor at 0.
                editor->setCursorPosition(qMax(0, p + (tenia ? -1 : 1)));
            } else if (QTableWidgetItem *it = rejilla_->item(i.row(), i.column())) {
                it->setText(CambiarSignoTexto(it->text()));
            }
            return true;
        }
        return false;
    }

private:
    QTableWidget *rejilla_;
};

// Cell editors are created anew for each edit, so the key filter has to be attached here every
// time.
class DelegadoRejilla : public QStyledItemDelegate {
public:
    DelegadoRejilla(TeclasRejilla *teclas, QObject *padre)
            : QStyledItemDelegate(padre), teclas_(teclas)
    {
    }
    QWidget *createEditor(QWidget *padre, const QStyleOptionViewItem &o,
                          const QModelIndex &i) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(padre, o, i);
        if (w)
            w->installEventFilter(teclas_);
        return w;
    }

private:
    TeclasRejilla *teclas_;
};

} // namespace

QLineEdit *CajaFecha(QWidget *padre, const QString &nombre)
{
    QLineEdit *e = Texto(padre, nombre, 10, false);
    Filtrar(e, QStringLiteral("[-./0-9]*"));
    e->installEventFilter(new TeclaHoy(e));
    // Runs on leaving the box or pressing Enter, not on each key, so a half-typed date is left
    // alone.
    QObject::connect(e, &QLineEdit::editingFinished, e,
                     [e] { e->setText(NormalizarFecha(e->text(), true)); });
    return e;
}

QLineEdit *CajaCuenta(QWidget *padre, const QString &nombre)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(nombre);
    e->setInputMask(QStringLiteral("9999 9999 99 9999999999;_"));
    e->setMinimumWidth(
        e->fontMetrics().horizontalAdvance(QStringLiteral("0000 0000 00 0000000000")) + 16);
    QObject::connect(e, &QLineEdit::editingFinished, e, [e] {
        const QString t = e->text();
        // The mask's own spaces remain in the text even when no digit was typed, so they are
        // stripped before testing for an empty account.
        if (QuitarCaracter(QuitarCaracter(t, QLatin1Char(' ')), QLatin1Char('_')).isEmpty())
            return;
        const QString v = ValidarCCC(t);
        if (v != t)
            e->setText(v);
    });
    return e;
}

// Works on the text, not on a number: "12" gives "-12", "-12" gives "12", and an empty text gives
// a lone "-".
QString CambiarSignoTexto(const QString &texto)
{
    return texto.startsWith(QLatin1Char('-')) ? texto.mid(1) : QLatin1Char('-') + texto;
}

TTeclaRejilla ClasificarTeclaRejilla(QChar tecla, int columna, const QString &texto, bool editando,
                                     int cursor)
{
    // isDigit also accepts digits of other scripts, so the range check limits it to 0-9.
    if (tecla.isDigit() && tecla.unicode() < 128)
        return TTeclaRejilla::Pasar;
    if (tecla == QLatin1Char(',') || tecla == QLatin1Char('.')) {
        // While a cell is typed it holds one decimal comma at most; a key that starts the edit
        // replaces the text.
        if (editando && texto.contains(QLatin1Char(',')))
            return TTeclaRejilla::Anular;
        return tecla == QLatin1Char('.') ? TTeclaRejilla::Decimal : TTeclaRejilla::Pasar;
    }
    if (tecla == QLatin1Char('-')) {
        if (columna == 1)
            return TTeclaRejilla::Anular;
        // At the very start of an unsigned text the minus can be typed normally; anywhere else, or
        // with no editor open, it toggles the sign instead. With the cursor at 2 in "12", "-"
        // gives "-12" and not "12-".
        if (editando && cursor == 0 && !texto.startsWith(QLatin1Char('-')))
            return TTeclaRejilla::Pasar;
        return TTeclaRejilla::Signo;
    }
    return TTeclaRejilla::Anular;
}

void FiltrarTeclasRejilla(QTableWidget *rejilla)
{
    auto *teclas = new TeclasRejilla(rejilla);
    rejilla->installEventFilter(teclas);
    // setItemDelegate does not take ownership, so the table is passed as parent; it owns the
    // filter as well, and both live as long as it does.
    rejilla->setItemDelegate(new DelegadoRejilla(teclas, rejilla));
}
