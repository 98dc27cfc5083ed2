/*
 * Computes article prices in TDecimal, converting from double or text on entry and back on exit.
 * Factor turns a percentage into a multiplier that the other calculations share, and rounding
 * comes once, as the last step, so no intermediate error reaches the cents.
 */
#include "masters/precios.h"

#include "core/basico.h"
#include "core/decimal.h"

#include <algorithm>

namespace {

// tipo / 100 + 1, exactly.
TDecimal Factor(double porcentaje)
{
    // A rate of 21 gives 21 × 0.01 + 1 = 1.21.
    return TDecimal::DeReal(porcentaje) * TDecimal::DeUnidades(1, 2) + TDecimal(1);
}

} // namespace

std::optional<double> VentaDesdeMargen(double compra, const QString &textoCompra, double margen)
{
    if (margen == 0)
        return std::nullopt;
    const TDecimal p = TDecimal::DeReal(compra) * Factor(margen);
    // With a purchase price of "1,255" and a margin of 10, the product 1.3805 is rounded to three
    // decimals, 1.381.
    const int decimales = DecimalesEscritos(textoCompra);
    // Half away from zero on the whole value is the integer part kept apart and the fraction
    // rounded, as the price was typed.
    return p.Redondeado(decimales > 2 ? decimales : 2).AReal();
}

double PrecioConImpuesto(double precio, double tipo, double descuento, bool ivaIncluido)
{
    const TDecimal neto = TDecimal::DeReal(precio) *
                          (TDecimal(1) - TDecimal::DeReal(descuento) * TDecimal::DeUnidades(1, 2));
    // Dividido takes the decimals itself, so the quotient is rounded directly: 121 at 21 gives
    // 100.
    if (ivaIncluido)
        return neto.Dividido(Factor(tipo), moEuros).AReal();
    return (neto * Factor(tipo)).Redondeado(moEuros).AReal();
}

QString TextoPrecioConImpuesto(double precio, double tipo, double descuento, bool ivaIncluido)
{
    return FormatoImporte(moEuros, PrecioConImpuesto(precio, tipo, descuento, ivaIncluido));
}

std::optional<QString> SumarORestarImpuesto(const QString &texto, double tipo, bool sumar)
{
    if (tipo == 0)
        return std::nullopt;
    const TDecimal valor = TDecimal::DeTexto(texto);
    const int decimales = std::max(2, DecimalesEscritos(texto));
    const TDecimal v = sumar ? (valor * Factor(tipo)).Redondeado(decimales)
                             : valor.Dividido(Factor(tipo), decimales);
    return FormatoNumeroSinMiles(moEuros, v.AReal());
}
