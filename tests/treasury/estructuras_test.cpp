#include "documents/estructuras.h"
#include "treasury/estructuras.h"
#include "tests/comun/campos.h"
#include "tests/comun/comprobar_estructura.h"

#include <gtest/gtest.h>

TEST(EstructurasTesoreria, AreSound)
{
    // BIENES is per activity (room for the digit); BANCOS lends its layout to every account.
    EXPECT_TRUE(comprobar::ErroresDeEstructura(EstructuraBIENES(), 7).isEmpty())
        << comprobar::ErroresDeEstructura(EstructuraBIENES(), 7).join(u'\n').toStdString();
    EXPECT_TRUE(comprobar::ErroresDeEstructura(EstructuraBANCOS()).isEmpty())
        << comprobar::ErroresDeEstructura(EstructuraBANCOS()).join(u'\n').toStdString();
}

TEST(EstructurasTesoreria, CapitalGoodNamesItsInvoiceInDisplayForm)
{
    // The source invoice is shown as series, "/" and number: three, one and the number part.
    const int numero = comprobar::Ancho(EstructuraGASTOS(), "NUMERO");
    EXPECT_GE(comprobar::Ancho(EstructuraBIENES(), "FACTURA"), numero + 1);
    ASSERT_FALSE(EstructuraBIENES().fields.isEmpty());
    EXPECT_EQ(EstructuraBIENES().fields.first().name, u"FACTURA"_qs);
}
