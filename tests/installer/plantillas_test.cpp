#include "installer/plantillas.h"
#include "tests/comun/comprobar_estructura.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(PlantillasRaiz, AreSoundAndDistinct)
{
    QSet<QString> nombres;
    for (const Plantilla &p : PlantillasRaiz()) {
        // A per-activity template's name takes one more character, the activity digit.
        const QStringList errores =
            comprobar::ErroresDeEstructura(p.estructura, p.deActividad ? 7 : 8);
        EXPECT_TRUE(errores.isEmpty()) << errores.join(u'\n').toStdString();
        EXPECT_FALSE(nombres.contains(p.estructura.name)) << p.estructura.name.toStdString();
        nombres.insert(p.estructura.name);
        // Bank-account tables begin with "_" and are never per activity; no template does.
        EXPECT_FALSE(p.estructura.name.startsWith(u'_'));
    }
}

TEST(PlantillasRaiz, TablesMadeOtherwiseHaveNoTemplate)
{
    for (const Plantilla &p : PlantillasRaiz()) {
        EXPECT_NE(p.estructura.name, u"RED"_qs); // created by definition on first lock
        EXPECT_NE(p.estructura.name, u"NRBE"_qs); // shipped with its rows
    }
}
