// Unit basico: money and numbers of the whole suite.
//
// The two currencies (pesetas and euros) and the fixed rate between them, the rounding and equality
// of amounts, the display texts of numbers with or without a currency name or a countervalue, and
// the lenient reading of typed numbers. Every amount is a double. Texts never depend on the
// machine's locale: decimal ",", thousands ".". The tax-form libraries use these same functions,
// so a figure is the same to the last digit everywhere.
//
// The unit's text, date and message routines live in their own headers, included here so that
// including "core/basico.h" gives the whole unit.
#pragma once

#include "core/fechas.h"
#include "core/mensajes.h"
#include "core/textos.h"

#include <QLatin1String>
#include <QString>
#include <QtGlobal>

#include <array>

// ---- Process-wide formats ----

// Makes Qt's own number and date widgets and texts follow the program's convention (decimal ",",
// thousands ".", Spanish month and day names) whatever the machine's locale; called once at
// start-up, before any window exists. The functions of this unit never depend on it.
void FijarFormatosDelPrograma();

// ---- Currencies ----

// Currency of an amount; moNinguna for quantities and percentages.
enum TMoneda : quint8 { moNinguna = 0, moPesetas = 1, moEuros = 2 };

// Pesetas to one euro. No other rate exists.
inline constexpr double PesetasPorEuro = 166.386;

// The two tables of currency names, indexed [nmCorto or nmLargo][TMoneda]; moNinguna has none.
enum TNombreMoneda { nmCorto = 0, nmLargo = 1 };
inline constexpr QLatin1String NombresMoneda[2][3] = {
    {QLatin1String(""), QLatin1String("Ptas"), QLatin1String("Euros")},
    {QLatin1String(""), QLatin1String("Pesetas"), QLatin1String("Euros")},
};

// moNinguna -> moNinguna, moPesetas -> moEuros, moEuros -> moPesetas.
TMoneda OtraMoneda(TMoneda moneda);

// Currency of a record's logical field EURO: false is pesetas, true euros.
inline TMoneda MonedaDeEuro(bool euro) { return euro ? moEuros : moPesetas; }

// Value of the field EURO for a currency: only moEuros gives true.
inline bool EuroDeMoneda(TMoneda moneda) { return moneda == moEuros; }

// ---- Rounding and comparison ----

// The value rounded to an integer in two steps: first to six decimals, then to none, each half
// away from zero on the decimal digits; the first step removes a double's representation error
// (2.4999996 gives 3, 2.4999994 gives 2, -2.5 gives -3). A value beyond the 64-bit range, an
// infinity or NaN gives 0.
qint64 RedondearEntero(double valor);

// The value rounded to the decimals of the currency (euros 2, pesetas and moNinguna 0) in the same
// two steps as RedondearEntero, on the value's decimal text: first to six more decimals, then to
// the currency's, each half away from zero. So pesetas round exactly as RedondearEntero does,
// cents are RedondearEntero of the amount in cents, and at any magnitude a half cent goes away
// from zero as the two-decimal display shows it: 1.005 and 2.675 euros give 1.01 and 2.68, -1.005
// gives -1.01, 67108864.085 gives 67108864.09, 5.694999995 gives 5.70. The result is the double
// nearest the rounded decimal. An infinity or NaN is returned as it is.
double RedondearImporte(TMoneda moneda, double valor);

// The nearest integer when the value lies less than 0.001 from it, else the value unchanged.
double AjustarEntero(double valor);

// True when the two amounts differ by less than 0.00001.
bool ImportesIguales(double a, double b);

// The value in the other currency, not rounded: from moPesetas it is divided by the rate, from any
// other currency multiplied.
double CambioMoneda(TMoneda monedaOrigen, double valor);

// The value of a record whose EURO flag is origenEnEuros, expressed for the flag destinoEnEuros;
// unchanged when the flags are equal. Not rounded.
double ConvertirMoneda(bool origenEnEuros, bool destinoEnEuros, double valor);

// ---- Display texts ----

// The display text of a number: euros with thousands separators and 2 to 5 decimals (1.234,50;
// 0,12346); pesetas and moNinguna with 0 to 3 decimals (1.500; 2,125).
QString FormatoNumero(TMoneda moneda, double valor);

// FormatoNumero followed, for pesetas and euros, by a blank and the short name (1.234,50 Euros).
QString FormatoImporte(TMoneda moneda, double valor);

// FormatoNumero without thousands separators: the text to put into an edit for typing.
QString FormatoNumeroSinMiles(TMoneda moneda, double valor);

// A quantity: 0 to 3 decimals, no currency name.
QString FormatoCantidad(double valor);

// The value converted into the other currency, rounded and formatted in it (1 euro gives "166").
// REQUIRES: moneda is moPesetas or moEuros.
QString FormatoContravalor(TMoneda moneda, double valor);

// FormatoContravalor, a blank and the short name of the other currency (1000 pesetas give
// "6,01 Euros").
QString FormatoImporteContravalor(TMoneda moneda, double valor);

// ---- Reading typed numbers ----

// Lenient reading of a typed or displayed number: "," is the decimal separator; "-" and digits are
// kept; everything else (thousands points, blanks, currency names, "%", "+") is dropped. An empty
// text, or one that is still not a number once cleaned ("1,2,3", "5-"), gives 0.
// "1.234,50 Euros" gives 1234.5 and "-3,5 %" gives -3.5.
double TextoAReal(const QString &texto);

// RedondearEntero of TextoAReal: "2,5" gives 3.
qint64 TextoAEntero(const QString &texto);

// Number of decimal digits written in a number text: the digits after the first ","
// ("1.234,500" gives 3, "12" gives 0).
int DecimalesEscritos(const QString &texto);
