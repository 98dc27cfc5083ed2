// One field of a cursor's current record: its definition and typed access to its value.
//
// Fields belong to their db::Table and live while it is open; they read and write the cursor's
// record buffer, so a value written is stored only by the table's post(). Writing requires the
// table in edit or insert state (NotInEditMode otherwise), except for calculated fields, which
// hold values in memory that the table's calculation callback fills.
//
// Null: a blank numeric, date or logical field is null, distinct from 0, false or no date; a blank
// text field is null too. Reading a null gives "" / 0 / false / a null QDate; clear() makes a field
// null. Text access works for every type: numbers as their shortest text with ',' ("12,1"), dates
// as "dd/mm/yyyy", logicals as "True"/"False". A text too long for a character field is cut at its
// width; a number, date or logical text that is not valid or does not fit raises ValueOutOfRange.
//
// Handlers and formats (for the windows and the controls bound to a field): the on-change handler,
// the set-text handler, the display and edit formats. They are kept by the table under the
// field's name, so they outlast close() and open() and may be given while the table is closed
// (Table::setFieldOnChange and friends); the setters here are the same for an open field.
#pragma once

#include "platform/db/layout.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

namespace db {

class Field;
class Table;

// What a table keeps for a field name: handlers and formats (see Field).
struct FieldSettings {
    std::function<void(Field &)> onChange;
    std::function<void(Field &, const QString &)> onSetText;
    QString displayFormat;
    QString editFormat;
    bool inOnChange = false; // the on-change handler is running
};

class Field {
public:
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    const QString &name() const { return name_; }
    FieldType type() const { return type_; }
    // Width in the record (characters or digits); for calculated fields, the declared size.
    int size() const { return width_; }
    int decimals() const { return decimals_; }
    // Position among the table's fields, counted from 1 (calculated fields after the stored ones).
    int fieldNo() const { return index_ + 1; }
    bool isCalculated() const { return calculated_; }
    Table &table() const { return *table_; }

    bool isNull() const;
    void clear();

    QString asString() const;
    void setAsString(const QString &value);
    double asFloat() const;
    void setAsFloat(double value);
    qint64 asInteger() const;
    void setAsInteger(qint64 value);
    QDate asDate() const;
    void setAsDate(QDate value);
    bool asBoolean() const;
    void setAsBoolean(bool value);

    // The value as a variant of the field's natural type (QString, double, QDate, bool); an
    // invalid QVariant when null. setValue accepts those types, and text for any field.
    QVariant value() const;
    void setValue(const QVariant &value);

    // --- Handlers and formats ------------------------------------------------------------------
    using ChangeHook = std::function<void(Field &)>;
    using SetTextHook = std::function<void(Field &, const QString &text)>;

    // Called after every write of the value (setAs*, setValue, clear, setText), whether a control
    // or code made it: once per call, with the new value in the record. Not called when the write
    // failed, nor for calculated fields filled by the table's calculation callback. A write that
    // the handler makes to its own field does not call it again; writes to other fields do call
    // theirs. An exception from the handler leaves the value written and reaches the writer.
    void setOnChange(ChangeHook hook);
    // True when the field has an on-change handler.
    bool hasOnChange() const { return settings_ && settings_->onChange; }
    // The on-change handler (empty when none), so that a caller may take it away for a while and
    // give it back.
    ChangeHook onChange() const { return settings_ ? settings_->onChange : ChangeHook(); }
    // Decides what a text typed into a control stores: setText() hands the text to the handler,
    // which stores what it wants (or nothing) through the setters above. Code that writes with
    // setAsString does not go through it.
    void setOnSetText(SetTextHook hook);
    // Number masks as text::formatFloat reads them ("#,##0.00 Euros"), used for numeric fields
    // only; empty: none.
    void setDisplayFormat(const QString &mask);
    QString displayFormat() const;
    void setEditFormat(const QString &mask);
    QString editFormat() const;

    // The text a control shows while the user is not typing in it: empty when null; a number
    // through the display format when there is one; otherwise asString().
    QString displayText() const;
    // The text a control shows for typing: as displayText() with the edit format (the display
    // format when there is no edit format); a number without any format has no thousands
    // separators ("1234,5").
    QString editText() const;
    // Stores a text typed into a control: through the set-text handler when there is one,
    // otherwise as setAsString. Fails as setAsString does.
    void setText(const QString &text);

    // The field's bytes in the current record as stored, untrimmed and undecoded (a one-byte code
    // field of an old table gives its byte). Valid until the cursor moves or the record changes.
    // REQUIRES: a stored field (not calculated).
    QByteArrayView raw() const { return QByteArrayView(record_->constData() + offset_, width_); }

private:
    friend class Table;
    Field(Table *table, const QByteArray *record, int index, QString name, FieldType type,
          int width, int decimals, int offset, bool calculated);

    // The writes themselves; the public setters add the notification of written().
    void storeNull();
    void storeString(const QString &value);
    void storeFloat(double value);
    void storeDate(QDate value);
    void storeBoolean(bool value);
    void storeValue(const QVariant &value);
    // After a successful write: the on-change handler, then the table's listeners.
    void written();
    QString formatted(const QString &mask) const;

    char *writable();
    [[noreturn]] void invalid(const QString &what) const;
    [[noreturn]] void damaged() const;
    double storedNumber() const;

    Table *table_;
    const QByteArray *record_; // the table's record buffer: raw() is read field after field
    int index_;
    QString name_;
    FieldType type_;
    int width_;
    int decimals_;
    int offset_;
    bool calculated_;
    FieldSettings *settings_ = nullptr; // owned by the table; null when none was given
    mutable QString text_; // the last text asString() gave, its buffer reused by the next
};

} // namespace db
