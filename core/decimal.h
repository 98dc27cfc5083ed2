// Exact decimal numbers for the arithmetic of documents.
//
// Amounts, prices, quantities and percentages are short decimal texts wherever the user types or
// a table stores them; a double only comes near them (0,1 is no binary fraction), so a product of
// doubles that is a half cent on paper may land a hair below it. TDecimal holds such a number
// exactly, as an integer of up to 36 digits and a count of decimals; it adds, subtracts and
// multiplies exactly, and rounds the exact value by the suite's rule for amounts (the rule of
// RedondearImporte and RedondearEntero): first to six more decimals than wanted, then to the
// decimals wanted, each half away from zero. 1,005 euros round to 1,01, -1,005 to -1,01 and
// 5,694999995 to 5,70, as RedondearImporte gives them; 695,9 × 0,15 rounds to 104,39 although
// its double is 104.38499999999999.
//
// A double comes in through its shortest decimal text (the double read from "12,1" gives exactly
// 12,1), cut to 12 decimals; it goes out as the nearest double, so a value rounded to cents is the
// same double RedondearImporte gives for it.
//
// Failures: a number of 10^24 or more, or a result beyond 36 digits, throws EQuantoria with
// TextoCifraExcesiva; a division by zero throws EQuantoria with TextoDivisionPorCero. Nothing
// else fails.
#pragma once

#include "core/basico.h"

#include <QString>

#include <compare>

class TDecimal {
public:
    // Zero.
    TDecimal() = default;
    // The integer.
    TDecimal(qint64 entero);

    // The value of a double, read through its shortest decimal text and rounded to 12 decimals.
    // Not a number and the infinities give zero.
    static TDecimal DeReal(double valor);
    // TextoAReal of the text, exactly as typed: "1.234,50 Euros" gives 1234,5.
    static TDecimal DeTexto(const QString &texto);
    // unidades × 10^-decimales: (1234, 2) gives 12,34.
    static TDecimal DeUnidades(qint64 unidades, int decimales);

    // The nearest double.
    double AReal() const;
    // The digits with "." as separator and a leading "-" ("-12.5", "0.005"); for messages and tests.
    QString Texto() const;

    bool EsCero() const { return mantisa_ == 0; }
    bool EsNegativo() const { return mantisa_ < 0; }
    int Signo() const { return mantisa_ < 0 ? -1 : (mantisa_ > 0 ? 1 : 0); }
    // Decimals of the shortest exact form (12,50 has 1).
    int Decimales() const { return escala_; }

    TDecimal operator-() const;
    friend TDecimal operator+(const TDecimal &a, const TDecimal &b);
    friend TDecimal operator-(const TDecimal &a, const TDecimal &b);
    friend TDecimal operator*(const TDecimal &a, const TDecimal &b);
    TDecimal &operator+=(const TDecimal &b) { return *this = *this + b; }
    TDecimal &operator-=(const TDecimal &b) { return *this = *this - b; }

    friend bool operator==(const TDecimal &a, const TDecimal &b)
    {
        return a.mantisa_ == b.mantisa_ && a.escala_ == b.escala_;
    }
    friend std::strong_ordering operator<=>(const TDecimal &a, const TDecimal &b);

    // The value rounded to that many decimals (0 or more) by the suite's rule: to six more
    // decimals first, then to these, each half away from zero.
    TDecimal Redondeado(int decimales) const;
    // The value rounded to the decimals of the currency: 2 in euros, none in pesetas and moNinguna.
    TDecimal Redondeado(TMoneda moneda) const { return Redondeado(DecimalesMoneda(moneda)); }
    // This value divided by the divisor: the exact quotient rounded to that many decimals by the
    // same rule.
    TDecimal Dividido(const TDecimal &divisor, int decimales) const;
    TDecimal Dividido(const TDecimal &divisor, TMoneda moneda) const
    {
        return Dividido(divisor, DecimalesMoneda(moneda));
    }
    // The value rounded to that many decimals, in units of the last one (12,34 with 2 gives 1234).
    qint64 Unidades(int decimales) const;

    // Decimals of amounts in a currency: 2 for moEuros, 0 for the others.
    static int DecimalesMoneda(TMoneda moneda) { return moneda == moEuros ? 2 : 0; }

private:
    TDecimal(__int128 mantisa, int escala);
    void Normalizar();
    // One rounding step to that many decimals, half away from zero.
    TDecimal RedondeoSimple(int decimales) const;

    __int128 mantisa_ = 0; // value = mantisa_ / 10^escala_, no trailing zero digit when escala_ > 0
    int escala_ = 0;
};

// The messages of the two failures.
QString TextoCifraExcesiva();
QString TextoDivisionPorCero();

// ---- The rounding of every document figure ----

// R(x): the exact value rounded to the decimals of the currency, as a double: RedondearImporte's
// rule applied to the exact value, so it never sees a product's binary error.
inline double RedondearExacto(TMoneda moneda, const TDecimal &valor)
{
    return valor.Redondeado(moneda).AReal();
}

// The value as a percentage of the base: R(base × porcentaje / 100).
TDecimal PorcentajeDe(TMoneda moneda, const TDecimal &porcentaje, const TDecimal &base);
