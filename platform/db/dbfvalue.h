// Field values as dBASE stores them: the bytes of one field of a record, to and from C++ values.
//
// Text is blank-padded on the right; numbers are right-aligned decimal text with '.'; dates are
// "yyyymmdd"; logicals 'T'/'F' ('Y'/'N' also read). A field of blanks is null for numbers, dates
// and logicals (a null logical is written '?', as dBASE IV does). Pure functions over byte spans;
// none reads outside the span it is given.
#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>

#include "platform/text/codepage.h"

namespace db::dbf {

// True when every byte is a blank (or the span is empty).
bool isBlank(QByteArrayView raw);

// Text of a character field, trailing blanks removed.
QString decodeText(QByteArrayView raw, text::CodePage page);
// The same into out, reusing its buffer when out holds it alone (a cursor reading field after
// field then allocates nothing).
void decodeText(QByteArrayView raw, text::CodePage page, QString &out);
// Writes text into a field of out.size() bytes, blank-padded; a longer text is cut at the width.
void encodeText(QStringView value, text::CodePage page, char *out, int width);

// The number stored in a numeric field. False for a blank field (null) and for bytes that are not
// a number.
bool parseStoredNumber(QByteArrayView raw, double *value);
// The shortest text of a stored number with ',' as the decimal separator ("  12.10" gives "12,1").
// Empty for a blank field. False for bytes that are not a number.
bool storedNumberText(QByteArrayView raw, QString *out);
// Writes value right-aligned with the given decimals. False, leaving out untouched, when it does not
// fit the width or is not finite.
bool encodeNumber(double value, int width, int decimals, char *out);
// A number typed as text: optional sign, digits, one ',' or '.' decimal separator; blanks around
// it are ignored. '.' followed by exactly three digits and a later ',' is taken as thousands.
bool parseNumberText(QStringView text, double *value);

// The date stored in a date field. False for bytes that are not a date; a blank or all-zero field
// is null (valid true, *value a null QDate).
bool parseStoredDate(QByteArrayView raw, QDate *value);
// Writes "yyyymmdd", or blanks for a null date. False for a year outside 1..9999.
bool encodeDate(QDate value, char *out);
// "dd/mm/yyyy" (also d/m/yy; '-' and '.' as separators). False when not a date.
bool parseDateText(QStringView text, QDate *value);
// "dd/mm/yyyy"; empty for a null date.
QString dateText(QDate value);

// A stored logical: 1 true, 0 false, -1 null, -2 not a logical.
int parseStoredLogical(char raw);
char encodeLogical(int value); // 1, 0 or -1 (null)
// "True"/"False" and their prefixes, any case, also "S"/"Sí", "Y", "N"; -1 for an empty text;
// -2 when not a logical.
int parseLogicalText(QStringView text);

} // namespace db::dbf
