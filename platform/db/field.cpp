/*
 * Converts one field of a table between its stored form and C++ values. A stored field reads the
 * record bytes through raw() and writes them through writable(), while a calculated one keeps a
 * QVariant in the table's calcValues_. The as... readers convert according to the field's type.
 * The store... methods do the same for writing, passing a value on to one another until one
 * matches the type. The public setters call a store... method first and written() after it, so a
 * value that is refused with an exception notifies nobody.
 */
#include "platform/db/field.h"

#include "platform/db/dbfvalue.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/text/numformat.h"

#include <cmath>
#include <cstring>

namespace db {
namespace {

// Renders a calculated value in the form asString gives stored ones: decimal comma, no trailing
// zeros, empty text for null.
QString calcText(const QVariant &v, FieldType type)
{
    if (!v.isValid())
        return QString();
    switch (type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        // Fifteen decimals hide binary noise: 0.1 + 0.2 prints as "0.300000000000000" and ends as
        // "0,3". The zeros are cut only when there is a point, otherwise 100 could shrink to 1.
        QString s = QString::number(v.toDouble(), 'f', 15);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        // A tiny negative such as -1e-20 prints as "-0.000000000000000", which the trimming leaves
        // as "-0".
        if (s == QLatin1String("-0"))
            s = QStringLiteral("0");
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case FieldType::Date:
        return dbf::dateText(v.toDate());
    case FieldType::Logical:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

} // namespace

Field::Field(Table *table, const QByteArray *record, int index, QString name, FieldType type,
             int width, int decimals, int offset, bool calculated)
        : table_(table), record_(record), index_(index), name_(std::move(name)), type_(type),
          width_(width), decimals_(decimals), offset_(offset), calculated_(calculated)
{
}

// The pointer is asked for on each write and not kept. Writes to stored fields get their bytes
// here, so the table takes part in each of them.
char *Field::writable() { return table_->fieldBytesForWrite(offset_); }

// Rejects a value that does not suit the field, with ValueOutOfRange. One arg call places both
// texts, so a "%2" inside what is not taken for a placeholder.
void Field::invalid(const QString &what) const
{
    throw EngineError(
        ErrorCode::ValueOutOfRange,
        QStringLiteral("%1 no es un valor válido para el campo %2.").arg(what, name_));
}

// For stored bytes that break the format of the field's own type. Text in a character field that
// fails to read as a number or date goes to invalid() instead, since as text it is sound.
void Field::damaged() const
{
    throw EngineError(
        ErrorCode::TableCorrupt,
        QStringLiteral(
            "El campo %1 del registro %2 de la tabla \"%3\" contiene un valor no válido.")
            .arg(name_)
            .arg(table_->recNo())
            .arg(table_->tableName()));
}

bool Field::isNull() const
{
    // Calculated fields have the last indexes of the table, in the order of calcValues_. With 10
    // fields of which 3 are calculated, index 8 is slot 8 - (10 - 3) = 1.
    if (calculated_)
        return !table_
                    ->calcValues_[size_t(index_ -
                                         (table_->fieldCount() - int(table_->calcValues_.size())))]
                    .isValid();
    // A null logical may be stored as '?', which a blank test would miss.
    if (type_ == FieldType::Logical)
        return dbf::parseStoredLogical(raw()[0]) == -1;
    return dbf::isBlank(raw());
}

// Gives the number of a numeric field, with 0 for a blank one; callers that must tell null from
// zero ask isNull() first.
double Field::storedNumber() const
{
    double v = 0;
    if (dbf::parseStoredNumber(raw(), &v))
        return v;
    // The parser returns false both for blanks and for bad bytes, so blanks are told apart here
    // before anything is called damaged.
    if (dbf::isBlank(raw()))
        return 0;
    // A true answer means the bytes are worth parsing again, from the start; false ends in the
    // exception. asString, asDate and asBoolean follow the same pattern.
    if (table_->rereadAfterBadValue())
        return storedNumber();
    damaged();
}

QVariant Field::value() const
{
    if (calculated_)
        return table_->calcValues_[size_t(
            index_ - (table_->fieldCount() - int(table_->calcValues_.size())))];
    // Without this test a blank number would come out as 0 and a null logical as false. A blank
    // character field also gives an invalid QVariant, not an empty string.
    if (isNull())
        return QVariant();
    switch (type_) {
    case FieldType::Character:
        return dbf::decodeText(raw(), table_->codePage());
    case FieldType::Numeric:
    case FieldType::Float:
        return storedNumber();
    case FieldType::Date:
        return asDate();
    case FieldType::Logical:
        return asBoolean();
    case FieldType::Memo:
        break;
    }
    return QVariant();
}

QString Field::asString() const
{
    if (calculated_)
        return calcText(value(), type_);
    switch (type_) {
    case FieldType::Character:
        // Decodes into the member text_ so that its buffer can serve again on the next read, as
        // long as no caller still shares the string returned before.
        dbf::decodeText(raw(), table_->codePage(), text_);
        return text_;
    case FieldType::Numeric:
    case FieldType::Float: {
        QString s;
        // Works from the stored digits and not from a double, so "  12.10" becomes "12,1" with no
        // rounding on the way.
        if (!dbf::storedNumberText(raw(), &s)) {
            if (table_->rereadAfterBadValue())
                return asString();
            damaged();
        }
        return s;
    }
    case FieldType::Date:
        return dbf::dateText(asDate());
    case FieldType::Logical:
        // asBoolean answers false for null, so null has to be caught first to come out as empty
        // text and not as "False".
        if (isNull())
            return QString();
        return asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Memo:
        break;
    }
    return QString();
}

// Null reads as 0 for numbers, logicals and blank text alike. Character fields are parsed as typed
// numbers, and a date is refused.
double Field::asFloat() const
{
    if (calculated_)
        return value().toDouble();
    switch (type_) {
    case FieldType::Numeric:
    case FieldType::Float:
        return storedNumber();
    case FieldType::Character: {
        const QString s = asString();
        double v = 0;
        if (s.trimmed().isEmpty())
            return 0;
        if (!dbf::parseNumberText(s, &v))
            invalid(QStringLiteral("\"%1\"").arg(s));
        return v;
    }
    case FieldType::Logical:
        return asBoolean() ? 1 : 0;
    default:
        invalid(QStringLiteral("Una fecha"));
    }
}

qint64 Field::asInteger() const
{
    const double v = asFloat();
    // The limit lies just under 2^63, about 9.223e18, beyond which llround has no valid result.
    // Writing the test negated also rejects NaN, which fails every comparison.
    if (!(std::fabs(v) < 9.2e18))
        invalid(QString::number(v));
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::llround(v);
}

QDate Field::asDate() const
{
    if (calculated_)
        return value().toDate();
    if (type_ == FieldType::Date) {
        QDate d;
        // Blank and all-zero fields parse successfully as a null date, so only real garbage goes
        // on to the reread.
        if (!dbf::parseStoredDate(raw(), &d)) {
            if (table_->rereadAfterBadValue())
                return asDate();
            damaged();
        }
        return d;
    }
    if (type_ == FieldType::Character) {
        const QString s = asString();
        QDate d;
        if (s.trimmed().isEmpty())
            return QDate();
        if (!dbf::parseDateText(s, &d))
            invalid(QStringLiteral("\"%1\"").arg(s));
        return d;
    }
    invalid(QStringLiteral("Un número"));
}

bool Field::asBoolean() const
{
    if (calculated_)
        return value().toBool();
    if (type_ == FieldType::Logical) {
        const int v = dbf::parseStoredLogical(raw()[0]);
        if (v == -2) {
            if (table_->rereadAfterBadValue())
                return asBoolean();
            damaged();
        }
        // Null (-1) reads as false, the same as a stored false; only isNull() separates them.
        return v == 1;
    }
    if (type_ == FieldType::Character) {
        const int v = dbf::parseLogicalText(asString());
        if (v == -2)
            invalid(QStringLiteral("\"%1\"").arg(asString()));
        return v == 1;
    }
    // Numbers are true when not zero. A date field ends in the exception that asFloat throws.
    return asFloat() != 0;
}

// Writes the bytes that isNull() recognises: the null mark for a logical, blanks over the whole
// width for the rest.
void Field::storeNull()
{
    if (calculated_) {
        storeValue(QVariant());
        return;
    }
    char *out = writable();
    if (type_ == FieldType::Logical)
        out[0] = dbf::encodeLogical(-1);
    else
        std::memset(out, ' ', size_t(width_));
}

// Parses text according to the field's type and hands the result to the matching store method.
// Blank text means null for numbers and dates, and text that does not parse throws before the
// record is touched.
void Field::storeString(const QString &value)
{
    if (calculated_) {
        storeValue(value);
        return;
    }
    switch (type_) {
    case FieldType::Character:
        dbf::encodeText(value, table_->codePage(), writable(), width_);
        return;
    case FieldType::Numeric:
    case FieldType::Float: {
        if (value.trimmed().isEmpty()) {
            storeNull();
            return;
        }
        double v = 0;
        if (!dbf::parseNumberText(value, &v))
            invalid(QStringLiteral("\"%1\"").arg(value));
        storeFloat(v);
        return;
    }
    case FieldType::Date: {
        if (value.trimmed().isEmpty()) {
            storeNull();
            return;
        }
        QDate d;
        if (!dbf::parseDateText(value, &d))
            invalid(QStringLiteral("\"%1\"").arg(value));
        storeDate(d);
        return;
    }
    case FieldType::Logical: {
        const int v = dbf::parseLogicalText(value);
        if (v == -2)
            invalid(QStringLiteral("\"%1\"").arg(value));
        // Empty text gives -1, which has to be stored as null; passing it on as v == 1 would
        // record false.
        if (v == -1)
            storeNull();
        else
            storeBoolean(v == 1);
        return;
    }
    case FieldType::Memo:
        break;
    }
}

void Field::storeFloat(double value)
{
    if (calculated_) {
        storeValue(value);
        return;
    }
    switch (type_) {
    case FieldType::Numeric:
    case FieldType::Float: {
        char buf[64];
        // The number is built in a local buffer and copied only once it fits, so a refused value
        // leaves the record as it was. The width test comes first because encodeNumber writes
        // width_ bytes into buf. For example, 1234.5 needs 7 characters with 2 decimals
        // ("1234.50") and is refused by a field of width 6.
        if (width_ > int(sizeof buf) || !dbf::encodeNumber(value, width_, decimals_, buf))
            throw EngineError(
                ErrorCode::ValueOutOfRange,
                QStringLiteral("El valor %1 no cabe en el campo %2 (%3,%4).")
                    .arg(
                        QString::number(value, 'g', 17).replace(QLatin1Char('.'), QLatin1Char(',')),
                        name_)
                    .arg(width_)
                    .arg(decimals_));
        std::memcpy(writable(), buf, size_t(width_));
        return;
    }
    case FieldType::Character: {
        // Fifteen significant digits drop binary noise, so 0.1 + 0.2 is stored as "0,3".
        QString s = QString::number(value, 'g', 15);
        storeString(s.replace(QLatin1Char('.'), QLatin1Char(',')));
        return;
    }
    case FieldType::Logical:
        storeBoolean(value != 0);
        return;
    default:
        invalid(QString::number(value));
    }
}

void Field::storeDate(QDate value)
{
    if (calculated_) {
        // An invalid date becomes an empty QVariant, so that isNull() sees the calculated field as
        // null.
        storeValue(value.isValid() ? QVariant(value) : QVariant());
        return;
    }
    if (type_ == FieldType::Date) {
        char buf[8];
        // The local buffer keeps the record intact when the year is outside 1..9999. A null date
        // passes and writes eight blanks; 5 March 2024 writes "20240305".
        if (!dbf::encodeDate(value, buf))
            invalid(value.toString(Qt::ISODate));
        std::memcpy(writable(), buf, 8);
        return;
    }
    if (type_ == FieldType::Character) {
        storeString(dbf::dateText(value));
        return;
    }
    invalid(QStringLiteral("Una fecha"));
}

void Field::storeBoolean(bool value)
{
    if (calculated_) {
        storeValue(value);
        return;
    }
    if (type_ == FieldType::Logical) {
        writable()[0] = dbf::encodeLogical(value ? 1 : 0);
        return;
    }
    if (type_ == FieldType::Character) {
        storeString(value ? QStringLiteral("True") : QStringLiteral("False"));
        return;
    }
    // Numeric fields take 1 or 0, and storeFloat refuses the types it cannot convert. Logical
    // fields have returned above, so the two methods cannot call each other in a loop.
    storeFloat(value ? 1 : 0);
}

// For a calculated field this is where the other store methods end up. It converts the value to
// the field's type before keeping it, so value() and calcText find the type they expect. For a
// stored field it picks a store method by the type of the value, and that method converts to the
// type of the field: a QDate given to a character field is stored as "dd/mm/yyyy".
void Field::storeValue(const QVariant &value)
{
    if (calculated_) {
        const size_t slot =
            size_t(index_ - (table_->fieldCount() - int(table_->calcValues_.size())));
        QVariant v = value;
        if (v.isValid() && !v.isNull()) {
            switch (type_) {
            case FieldType::Numeric:
            case FieldType::Float:
                if (v.typeId() == QMetaType::QString) {
                    double d = 0;
                    if (!dbf::parseNumberText(v.toString(), &d)) {
                        // Blank text also fails to parse, but it means null; only other text is an
                        // error.
                        if (!v.toString().trimmed().isEmpty())
                            invalid(QStringLiteral("\"%1\"").arg(v.toString()));
                        v = QVariant();
                        break;
                    }
                    v = d;
                } else {
                    v = v.toDouble();
                }
                break;
            case FieldType::Date:
                if (v.typeId() == QMetaType::QString) {
                    QDate d;
                    // Blank text skips the parser and leaves d null, which the next statement
                    // turns into an empty QVariant.
                    if (!v.toString().trimmed().isEmpty() && !dbf::parseDateText(v.toString(), &d))
                        invalid(QStringLiteral("\"%1\"").arg(v.toString()));
                    v = d.isValid() ? QVariant(d) : QVariant();
                } else {
                    v = v.toDate().isValid() ? QVariant(v.toDate()) : QVariant();
                }
                break;
            case FieldType::Logical:
                if (v.typeId() == QMetaType::QString) {
                    const int b = dbf::parseLogicalText(v.toString());
                    if (b == -2)
                        invalid(QStringLiteral("\"%1\"").arg(v.toString()));
                    v = b == -1 ? QVariant() : QVariant(b == 1);
                } else {
                    v = v.toBool();
                }
                break;
            default:
                v = v.toString();
                // Cuts to the declared width as a stored character field would, but adds no
                // padding. A width of 0 means no limit.
                if (width_ > 0)
                    v = v.toString().left(width_);
                break;
            }
        } else {
            v = QVariant();
        }
        table_->calcValues_[slot] = v;
        return;
    }
    // Tested before the switch on type, since a null would otherwise reach the default case and be
    // stored as 0.
    if (!value.isValid() || value.isNull()) {
        storeNull();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        storeString(value.toString());
        break;
    case QMetaType::QDate:
        storeDate(value.toDate());
        break;
    case QMetaType::Bool:
        storeBoolean(value.toBool());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        storeFloat(double(value.toLongLong()));
        break;
    default:
        storeFloat(value.toDouble());
        break;
    }
}

// --- Public writes: the write, then its notification ------------------------------------------

void Field::clear()
{
    storeNull();
    written();
}

void Field::setAsString(const QString &value)
{
    storeString(value);
    written();
}

void Field::setAsFloat(double value)
{
    storeFloat(value);
    written();
}

void Field::setAsInteger(qint64 value) { setAsFloat(double(value)); }

void Field::setAsDate(QDate value)
{
    storeDate(value);
    written();
}

void Field::setAsBoolean(bool value)
{
    storeBoolean(value);
    written();
}

void Field::setValue(const QVariant &value)
{
    storeValue(value);
    written();
}

// Runs after the value is in place, so handlers read the new one. The field's own onChange comes
// first, then the table is told.
void Field::written()
{
    // Values set while the table is calculating are results and not edits, so they raise no
    // notification.
    if (calculated_ && table_->inCalc_)
        return;
    // The flag stops a handler that writes to its own field from calling itself without end. Such
    // an inner write still reaches notifyFieldChanged.
    if (settings_ && settings_->onChange && !settings_->inOnChange) {
        // The local pointer makes sure the flag is cleared on the same settings object it was set
        // on, even if settings_ changes during the handler.
        FieldSettings *s = settings_;
        s->inOnChange = true;
        try {
            s->onChange(*this);
        } catch (...) {
            // Without this reset, one exception would silence the handler for good. The exception
            // goes on to the caller and the table is not notified, though the new value stays
            // written.
            s->inOnChange = false;
            throw;
        }
        s->inOnChange = false;
    }
    table_->notifyFieldChanged(*this);
}

// --- Handlers and formats ------------------------------------------------------------------------

void Field::setOnChange(ChangeHook hook) { table_->setFieldOnChange(name_, std::move(hook)); }

void Field::setOnSetText(SetTextHook hook) { table_->setFieldOnSetText(name_, std::move(hook)); }

void Field::setDisplayFormat(const QString &mask) { table_->setFieldDisplayFormat(name_, mask); }

// settings_ may be null, and the mask then counts as empty.
QString Field::displayFormat() const { return settings_ ? settings_->displayFormat : QString(); }

void Field::setEditFormat(const QString &mask) { table_->setFieldEditFormat(name_, mask); }

QString Field::editFormat() const { return settings_ ? settings_->editFormat : QString(); }

// Applies the mask to numbers only; other types, and numbers without a mask, show their asString
// text.
QString Field::formatted(const QString &mask) const
{
    // Null comes first because asFloat gives 0 for it, and an empty field would then show as a
    // formatted zero.
    if (isNull())
        return QString();
    if ((type_ == FieldType::Numeric || type_ == FieldType::Float) && !mask.isEmpty())
        return text::formatFloat(mask, asFloat());
    return asString();
}

QString Field::displayText() const { return formatted(displayFormat()); }

QString Field::editText() const
{
    const QString mask = editFormat();
    // A field with only a display mask is edited in that same format.
    return formatted(mask.isEmpty() ? displayFormat() : mask);
}

// Entry point for typed text. When a handler is set it receives the text as typed and nothing is
// stored here, so the handler itself must write the field.
void Field::setText(const QString &text)
{
    if (settings_ && settings_->onSetText) {
        // A copy: the handler may replace itself.
        const SetTextHook hook = settings_->onSetText;
        hook(*this, text);
        return;
    }
    setAsString(text);
}

} // namespace db
