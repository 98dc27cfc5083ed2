/*
 * Checks the CORRESPO table layout against the shared structure rules, listing the errors found,
 * and confirms that it defines no index.
 */
#include "output/estructuras.h"
#include "tests/comun/comprobar_estructura.h"

#include <gtest/gtest.h>

TEST(EstructurasSalida, CorrespondenceIsSoundAndHasNoIndex)
{
    const db::TableLayout &t = EstructuraCORRESPO();
    EXPECT_TRUE(comprobar::ErroresDeEstructura(t).isEmpty())
        << comprobar::ErroresDeEstructura(t).join(u'\n').toStdString();
    EXPECT_TRUE(t.indexes.isEmpty());
}
