// Number texts in the suite's fixed convention, independent of the machine's locale.
//
// Every number the suite shows, stores in a settings file or reads back uses the decimal separator
// "," and the thousands separator ".", whatever the system says. Rounding to a number of decimals
// is done on the value's decimal text (its shortest round-trip digits), half away from zero, so
// 2.675 shown with two decimals is 2,68 and 1.005 is 1,01, as a person would round them.
//
// The functions take the suite's own format texts: message formats ("%.2n"), number masks
// ("#,##0.00"), and the plain conversions of a number to its shortest text and back.
#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

namespace text {

inline constexpr QChar kDecimalSeparator = u',';
inline constexpr QChar kThousandsSeparator = u'.';

// The value with exactly `decimals` digits after ",", rounded half away from zero; with
// thousands separators when `thousands` is true. A value that rounds to zero has no "-".
// Infinities and NaN give "INF", "-INF" and "NAN".
QString formatFixed(double value, int decimals, bool thousands = false);

// The value formatted with a number mask: "0" and "#" digit places, "." the decimal point
// (shown as ","), "," anywhere asking for thousands separators (shown as "."), text in single or
// double quotes and any other character copied as it stands, and up to three sections split by
// ";" (positive and zero; negative; zero). An empty negative or zero section falls back to the
// first. An empty mask gives floatToStr(value). Exponent masks ("E+00") are not supported: their
// letters are copied as text.
QString formatFloat(QStringView mask, double value);

// The general text of a value: up to 15 significant digits, no trailing zeros, ","
// decimal; an exponent "E" form for values below 1E-5 or from 1E15 on (1E-6, 1,5E20).
QString floatToStr(double value);

// Reads a number written with "," as decimal separator (or "." when the text holds no ","), an
// optional sign and an optional exponent; surrounding blanks are ignored. *ok (when given) tells
// whether the whole text was a number; on failure the result is 0.
double strToFloat(QStringView text, bool *ok = nullptr);

// Format in the manner of the suite's message texts: specifiers "%" [index ":"] ["-"] [width]
// ["." precision] type, with the types d, u (integers; precision = minimum digits), x (upper-case
// hexadecimal), s (text; precision = maximum length), f (fixed, 2 decimals by default), n (as f
// with thousands separators), m (as n followed by " €"), e (scientific), g (general), p (pointer)
// and "%%" for "%"; "*" takes a width or precision from the arguments. Arguments are taken in
// order, an index sets the next one. A specifier without an argument is copied as it stands, so a
// wrong text never loses the rest of the message; an argument of another kind is converted.
QString format(QStringView fmt, const QVariantList &args);

} // namespace text
