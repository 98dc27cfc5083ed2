// The article's price rules without a window: sale prices from a margin keep the decimals the
// purchase price was typed with, the labels' prices with the VAT added or removed, and Ctrl+I and
// Ctrl+D on a typed price.
#include "masters/precios.h"

#include <gtest/gtest.h>

namespace {

// The price goes in twice because a double can't say how many decimals were typed: 1.234 with a
// margin of 10 gives 1.3574, and the three decimals of "1,234" make it 1.357. Ties matter too:
// 1.35795 has no exact binary form, so rounding the raw product could land on either side.
TEST(VentaDesdeMargen, RoundsToTheDecimalsTypedInThePurchasePriceWhenMoreThanTwo)
{
    struct Caso {
        double compra;
        const char *texto;
        // A percentage added to the purchase price: 1.2 with 33 is 1.2 × 1.33 = 1.596, stored as
        // 1.60.
        double margen;
        double venta;
        const char *por;
    } casos[] = {
        {10, "10", 25, 12.5, "two decimals at most: cents"},
        {1.234, "1,234", 10, 1.357, "1,3574 keeps the three decimals typed"},
        {1.2, "1,2", 33, 1.6, "1,596 to cents"},
        {1.2345, "1,2345", 10, 1.358, "1,35795 to four decimals, half away from zero"},
        {0.005, "0,005", 10, 0.006, "0,0055 to three decimals"},
        {2.675, "2,675 Euros", 0.0001, 2.675, "a shown text counts its written decimals"},
        {-10, "-10", 25, -12.5, "a negative price rounds away from zero"},
        {1.005, "1,005", 100, 2.01, "2,01 exactly"},
        {100, "100,00", 33.333, 133.33, "133,333 to cents"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.por);
        const std::optional<double> venta =
            VentaDesdeMargen(c.compra, QString::fromUtf8(c.texto), c.margen);
        // Stops the test here, since reading an empty optional on the next line would be
        // undefined.
        ASSERT_TRUE(venta.has_value());
        EXPECT_DOUBLE_EQ(*venta, c.venta);
    }
    EXPECT_FALSE(VentaDesdeMargen(10, QStringLiteral("10"), 0).has_value())
        << "a margin of 0 leaves the sale price as typed";
}

TEST(PrecioConImpuesto, RemovesOrAddsTheVatAfterTheDiscountAndRoundsToCents)
{
    // With incluido the price already carries the VAT, which is divided out: 121 / 1.21 = 100,
    // less 10 % is 90. Without it the VAT is added: 100 less 10 % is 90, × 1.21 = 108.90.
    struct Caso {
        double precio, tipo, descuento;
        bool incluido;
        const char *texto;
    } casos[] = {
        {121, 21, 0, true, "100,00 Euros"},  {121, 21, 10, true, "90,00 Euros"},
        {100, 21, 0, false, "121,00 Euros"}, {100, 21, 10, false, "108,90 Euros"},
        {10, 0, 0, true, "10,00 Euros"},     {1.05, 10, 0, true, "0,95 Euros"}, // 0,954545...
        {0.05, 10, 0, false, "0,06 Euros"}, // 0,055 exactly: half away from zero
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TextoPrecioConImpuesto(c.precio, c.tipo, c.descuento, c.incluido),
                  QString::fromUtf8(c.texto))
            << c.precio << " " << c.tipo << " " << c.descuento;
}

// Deducting divides by the rate instead of taking the percentage off: 10 / 1.04 = 9.615 gives
// "9,62", where 10 less 4 % would give 9,60.
TEST(SumarORestarImpuesto, AddsOrDeductsTheRateKeepingAtLeastTwoDecimals)
{
    struct Caso {
        const char *texto;
        double tipo;
        bool sumar;
        const char *resultado;
    } casos[] = {
        {"100", 21, true, "121,00"},  {"121,00", 21, false, "100,00"},
        {"1,234", 21, true, "1,493"}, // 1,49314: three decimals typed
        {"10", 4, false, "9,62"}, // 9,615...
        {"0,005", 10, true, "0,006"}, // 0,0055: half away from zero
    };
    for (const Caso &c : casos) {
        const std::optional<QString> r =
            SumarORestarImpuesto(QString::fromUtf8(c.texto), c.tipo, c.sumar);
        ASSERT_TRUE(r.has_value()) << c.texto;
        EXPECT_EQ(*r, QString::fromUtf8(c.resultado)) << c.texto;
    }
    // An empty result tells "nothing to do" apart from a price that was merely reformatted, such
    // as "100,00".
    EXPECT_FALSE(SumarORestarImpuesto(QStringLiteral("100"), 0, true).has_value())
        << "a rate of 0 lets the key pass";
}

} // namespace
