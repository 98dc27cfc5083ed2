// The bound controls: a line edit, a check box and a memo on a field of a table cursor.
//
// Each is a plain Qt control and a db::FieldLink (platform/dbwidgets/datasource.h): give it a
// DataSource and a field name and it shows the current record's value, follows every move and
// every write of the field, and writes what the user changed back into the field. They are
// read-only while the record may not be changed (DataSource::canModify).
#pragma once

#include "platform/dbwidgets/datasource.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace db {

// A line edit on a field. While it has the focus it shows the field's edit text, otherwise its
// display text (Field::editText, displayText); a character field limits the typing to its
// width. What the user typed is written through Field::setText when the edit loses the focus or
// on commit(); Escape puts the field's value back when the edit holds a change (and otherwise is
// left to the window, to close a dialog).
class DBEdit : public QLineEdit, public FieldLink {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

protected:
    // The text the edit shows for the field, while typing (editing) or not. Derived edits give
    // their own.
    virtual QString fieldText(Field &field, bool editing) const;

    void showField(Field *field) override;
    bool differs(Field &field) const override;
    void writeField(Field &field) override;

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    // True for a key that changes the text (a character, deletion, paste, cut, undo).
    static bool changesText(QKeyEvent *event);
};

// A check box on a field: a logical field is ticked when true; another field when its text equals
// the checked value ("True" unless set). The click writes the field at once.
class DBCheckBox : public QCheckBox, public FieldLink {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    explicit DBCheckBox(const QString &text, QWidget *parent = nullptr);

    // The texts a non-logical field holds when ticked and when not.
    void setValueChecked(const QString &value);
    void setValueUnchecked(const QString &value);

protected:
    void showField(Field *field) override;
    bool differs(Field &field) const override;
    void writeField(Field &field) override;
    void nextCheckState() override;

private:
    bool fieldChecked(Field &field) const;

    QString checked_ = QStringLiteral("True");
    QString unchecked_ = QStringLiteral("False");
};

// A memo on a character field: several lines, stored with carriage return and line feed between
// them, written when the memo loses the focus or on commit().
class DBMemo : public QPlainTextEdit, public FieldLink {
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);

protected:
    void showField(Field *field) override;
    bool differs(Field &field) const override;
    void writeField(Field &field) override;

    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QString storedText() const;
    bool showing_ = false;
};

} // namespace db
