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
#pragma once

#include "platform/db/layout.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace db {

class Table;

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

private:
    friend class Table;
    Field(Table *table, int index, QString name, FieldType type, int width, int decimals, int offset, bool calculated);

    QByteArrayView raw() const;
    char *writable();
    [[noreturn]] void invalid(const QString &what) const;
    [[noreturn]] void damaged() const;
    double storedNumber() const;

    Table *table_;
    int index_;
    QString name_;
    FieldType type_;
    int width_;
    int decimals_;
    int offset_;
    bool calculated_;
};

} // namespace db
