// Key expressions of index tags: parsed once against a table's fields, evaluated over raw records.
//
// The forms the suite's tags use: one field ("CODIGO"), character pieces joined with "+"
// ("FAMILIA+CODIGO"), UPPER(), DTOS() and STR(value[, width[, decimals]]). A lone numeric field
// gives a numeric key, a lone date field a date key; everything else is a character key. Keys come
// out in the form the .mdx file stores (see keyorder.h), so they can be compared and written as
// they are.
#pragma once

#include "platform/db/keyorder.h"
#include "platform/db/layout.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {

class KeyExpression {
public:
    KeyExpression() = default;

    // Parses the expression against the fields of a table (names in any letter case).
    // Throws EngineError when the expression is malformed, names an unknown field or mixes types.
    static KeyExpression parse(const QString &expression, const QList<FieldDef> &fields);

    const QString &text() const { return text_; }
    KeyType type() const { return type_; }
    int length() const { return length_; } // stored key length in bytes
    QStringList fieldNames() const; // fields the key depends on, in order of use
    // Bytes of the key that the first n fields of fieldNames() make (the whole key for n at or
    // past their number).
    int prefixLength(int fieldCount) const;
    bool isSingleField() const { return pieces_.size() == 1 && pieces_[0].op == Op::Raw; }
    // The width of the named field when the key begins with that field's bytes as stored (no
    // UPPER); 0 otherwise. Keys whose field begins with some text then lie between known bounds.
    int leadingRawWidth(const QString &field) const;

    // Writes the key of a record to out (length() bytes). The record is the record as stored:
    // the deletion flag byte followed by the fields in file order.
    void evaluate(const char *record, unsigned char *out) const;
    QByteArray evaluate(QByteArrayView record) const;

private:
    enum class Op { Raw, Dtos, Str, Numeric, Date };
    struct Piece {
        Op op = Op::Raw;
        int offset = 0; // of the field within the record (flag byte included)
        int width = 0; // of the field
        int outWidth = 0; // bytes this piece writes
        int decimals = 0; // STR
        bool upper = false;
        QString field;
    };
    QString text_;
    KeyType type_ = KeyType::Character;
    int length_ = 0;
    std::vector<Piece> pieces_;

    friend class KeyExpressionParser;
};

// The stored forms of numeric and date keys.
void encodeNumericKey(QByteArrayView decimalText, unsigned char out[12]); // "  -12.50" -> BCD
QByteArray numericKey(double value);
void encodeDateKey(QByteArrayView yyyymmdd, unsigned char out[8]); // blank -> 0
QByteArray dateKey(const QDate &date); // invalid -> 0

// Windows-1252 upper case of one byte; 0xFF is left as it is (the top sentinel).
unsigned char upperByte(unsigned char byte);

} // namespace db
