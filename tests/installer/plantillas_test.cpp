#include "installer/plantillas.h"
#include "tests/comun/comprobar_estructura.h"

#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "output/estructuras.h"
#include "treasury/estructuras.h"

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

// What the owners make known at start-up covers every template: each table made from one (of
// each activity, and each bank account for BANCOS) finds its layout by its file name.
TEST(PlantillasRaiz, EveryTemplatesTablesFindTheirDeclaredLayout)
{
    RegistrarEstructurasMaestros();
    RegistrarEstructurasDocumentos();
    RegistrarEstructurasTesoreria();
    RegistrarEstructurasSalida();
    for (const Plantilla &p : PlantillasRaiz()) {
        QStringList ficheros;
        if (p.deActividad)
            for (const char *d : {"1", "2", "3"})
                ficheros << p.estructura.name + QLatin1String(d) + u".DBF"_qs;
        else
            ficheros << p.estructura.name + u".DBF"_qs;
        if (p.estructura.name == u"BANCOS"_qs)
            ficheros << u"_Caja.DBF"_qs;
        for (const QString &f : ficheros) {
            const std::optional<db::TableLayout> e = EstructuraDeclarada(f);
            ASSERT_TRUE(e.has_value()) << f.toStdString();
            EXPECT_EQ(e->fields.size(), p.estructura.fields.size()) << f.toStdString();
            ASSERT_EQ(e->indexes.size(), p.estructura.indexes.size()) << f.toStdString();
            for (qsizetype i = 0; i < e->indexes.size(); ++i)
                EXPECT_EQ(e->indexes[i].expression, p.estructura.indexes[i].expression);
        }
    }
    OlvidarEstructuras();
}
