#include "platform/dbwidgets/dbcontrols.h"

#include "platform/db/field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>

namespace db {

// --- DBEdit -------------------------------------------------------------------------------------

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), FieldLink(this)
{
    connect(this, &QLineEdit::textEdited, this, [this] { markModified(); });
    setReadOnly(true);
}

QString DBEdit::fieldText(Field &field, bool editing) const
{
    return editing ? field.editText() : field.displayText();
}

void DBEdit::showField(Field *field)
{
    if (!field) {
        setText(QString());
        setReadOnly(true);
        return;
    }
    setMaxLength(field->type() == FieldType::Character && !field->isCalculated() ? field->size()
                                                                                 : 32767);
    // The text already shown, as setText would leave it, is not set again: setText draws the
    // edit again even with the same text (a till's next ticket shows the same date and seller).
    const QString nuevo = fieldText(*field, hasFocus());
    if (nuevo != text() || isUndoAvailable() || isRedoAvailable() || hasSelectedText() ||
        cursorPosition() != nuevo.size())
        setText(nuevo);
    else
        setModified(false);
    setReadOnly(!canModify());
}

bool DBEdit::differs(Field &field) const
{
    // Either form of the field's text means the same value.
    const QString t = text();
    return t != fieldText(field, true) && t != fieldText(field, false);
}

void DBEdit::writeField(Field &field) { field.setText(text()); }

bool DBEdit::changesText(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
        event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteStartOfWord) ||
        event->matches(QKeySequence::DeleteEndOfWord) ||
        event->matches(QKeySequence::DeleteEndOfLine))
        return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && hasPendingChange()) {
        reset();
        selectAll();
        event->accept();
        return;
    }
    if (!isReadOnly() && changesText(event) && !ensureEditable()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    // The edit text is shown for typing; a change not yet written stays as typed.
    if (Field *f = field(); f && !hasPendingChange())
        setText(fieldText(*f, true));
    QLineEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    const bool pending = hasPendingChange(); // compared with the edit text while the focus is here
    QLineEdit::focusOutEvent(event);
    if (pending)
        commitOnExit();
    else if (Field *f = field())
        setText(fieldText(*f, false));
}

// --- DBCheckBox ---------------------------------------------------------------------------------

DBCheckBox::DBCheckBox(QWidget *parent) : QCheckBox(parent), FieldLink(this) {}

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent)
        : QCheckBox(text, parent), FieldLink(this)
{
}

void DBCheckBox::setValueChecked(const QString &value)
{
    checked_ = value;
    reset();
}

void DBCheckBox::setValueUnchecked(const QString &value)
{
    unchecked_ = value;
    reset();
}

bool DBCheckBox::fieldChecked(Field &field) const
{
    if (field.type() == FieldType::Logical)
        return field.asBoolean();
    return field.asString().trimmed().compare(checked_, Qt::CaseInsensitive) == 0;
}

void DBCheckBox::showField(Field *field) { setChecked(field && fieldChecked(*field)); }

bool DBCheckBox::differs(Field &field) const { return isChecked() != fieldChecked(field); }

void DBCheckBox::writeField(Field &field)
{
    if (field.type() == FieldType::Logical)
        field.setAsBoolean(isChecked());
    else
        field.setText(isChecked() ? checked_ : unchecked_);
}

void DBCheckBox::nextCheckState()
{
    if (!ensureEditable())
        return;
    QCheckBox::nextCheckState();
    markModified();
    try {
        commit();
    } catch (...) {
        reportControlError();
        reset();
    }
}

// --- DBMemo -------------------------------------------------------------------------------------

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent), FieldLink(this)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            markModified();
    });
    setReadOnly(true);
}

QString DBMemo::storedText() const { return toPlainText().replace(u'\n', QStringLiteral("\r\n")); }

void DBMemo::showField(Field *field)
{
    showing_ = true;
    QString text = field ? field->asString() : QString();
    setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
    showing_ = false;
    setReadOnly(!canModify());
}

bool DBMemo::differs(Field &field) const { return storedText() != field.asString(); }

void DBMemo::writeField(Field &field) { field.setText(storedText()); }

void DBMemo::keyPressEvent(QKeyEvent *event)
{
    const bool changes = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                         event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
                         event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
                         (!event->text().isEmpty() && event->text().at(0).isPrint() &&
                          !(event->modifiers() & Qt::ControlModifier));
    if (!isReadOnly() && changes && !ensureEditable()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::insertFromMimeData(const QMimeData *source)
{
    if (ensureEditable())
        QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    const bool pending = hasPendingChange();
    QPlainTextEdit::focusOutEvent(event);
    if (pending)
        commitOnExit();
}

} // namespace db
