// The prices of an article: the sale price a margin gives over the purchase price, the price
// with the VAT added or removed as the editor's labels show it, and the VAT added to or deducted
// from a typed price (Ctrl+I, Ctrl+D). Window-free; the article editor calls these and shows the
// results. Figures are computed exactly (core/decimal.h) and rounded by the suite's rule, so a
// price typed with three decimals keeps three and a half cent always goes away from zero.
#pragma once

#include <QString>

#include <optional>

// The sale price of a tariff: compra × (margen / 100 + 1), rounded to the decimals written in the
// purchase text (textoCompra, as the purchase edit shows it) when they are more than two, else
// to cents. Nothing (the sale price stays as typed) when the margin is 0. Throws EQuantoria for a
// figure beyond reckoning.
std::optional<double> VentaDesdeMargen(double compra, const QString &textoCompra, double margen);

// The price a label beside a price edit shows: with the VAT included in the price, the price
// without it, (1 − descuento / 100) × precio / (tipo / 100 + 1); otherwise the price with it,
// (1 − descuento / 100) × precio × (tipo / 100 + 1); rounded to cents. tipo and descuento in
// percent (descuento 0 for the purchase price).
double PrecioConImpuesto(double precio, double tipo, double descuento, bool ivaIncluido);
// The label's text: the figure in euros with the currency's name ("100,00 Euros").
QString TextoPrecioConImpuesto(double precio, double tipo, double descuento, bool ivaIncluido);

// The typed price with the VAT added (sumar) or deducted: valor × (tipo / 100 + 1) or
// valor / (tipo / 100 + 1), rounded to the decimals written in the text (at least two); as the
// text to put into the edit (no thousands separators). Nothing when the rate is 0: the key then
// goes on as any other. Throws EQuantoria for a figure beyond reckoning.
std::optional<QString> SumarORestarImpuesto(const QString &texto, double tipo, bool sumar);
