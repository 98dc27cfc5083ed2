#include "masters/estructuras.h"
#include "tests/comun/campos.h"
#include "tests/comun/comprobar_estructura.h"

#include <gtest/gtest.h>

using comprobar::Ancho;

namespace {

const db::TableLayout *const Maestros[] = {&EstructuraARTICULO(), &EstructuraCLIENTE(),
                                           &EstructuraPROVEEDO(), &EstructuraAGENTE(),
                                           &EstructuraTALLASYC(), &EstructuraTRAZABIL()};

} // namespace

TEST(EstructurasMaestros, AreSound)
{
    for (const db::TableLayout *t : Maestros)
        EXPECT_TRUE(comprobar::ErroresDeEstructura(*t).isEmpty())
            << comprobar::ErroresDeEstructura(*t).join(u'\n').toStdString();
}

TEST(EstructurasMaestros, NewCodesComeFromTheFirstFieldWithItsTag)
{
    // The next free code is taken from the first field through the tag of the same name.
    const struct {
        const db::TableLayout *t;
        int ancho;
    } casos[] = {{&EstructuraARTICULO(), 14},
                 {&EstructuraCLIENTE(), 6},
                 {&EstructuraPROVEEDO(), 6},
                 {&EstructuraAGENTE(), 3}};
    for (const auto &c : casos) {
        ASSERT_FALSE(c.t->fields.isEmpty());
        EXPECT_EQ(c.t->fields.first().name, u"CODIGO"_qs) << c.t->name.toStdString();
        EXPECT_EQ(c.t->fields.first().width, c.ancho) << c.t->name.toStdString();
        bool conEtiqueta = false;
        for (const db::IndexDef &ix : c.t->indexes)
            conEtiqueta |= ix.name == u"CODIGO"_qs && ix.expression == u"CODIGO"_qs;
        EXPECT_TRUE(conEtiqueta) << c.t->name.toStdString();
    }
}

// Values copied from one table into another must fit where they land.
TEST(EstructurasMaestros, ValuesCopiedBetweenTablesFit)
{
    const struct {
        const db::TableLayout *destino;
        const char *campo;
        const db::TableLayout *origen;
        const char *de;
    } casos[] = {
        {&EstructuraARTICULO(), "PROVEEDOR", &EstructuraPROVEEDO(), "NOMBRE"},
        {&EstructuraCLIENTE(), "AGENTE", &EstructuraAGENTE(), "CODIGO"},
        {&EstructuraTRAZABIL(), "CODIGO", &EstructuraARTICULO(), "CODIGO"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Ancho(*c.destino, c.campo), Ancho(*c.origen, c.de))
            << c.destino->name.toStdString() << "." << c.campo;
    // CTC = article code padded to 14, size of 4, colour of 7.
    EXPECT_EQ(Ancho(EstructuraARTICULO(), "CODIGO"), 14);
    EXPECT_EQ(Ancho(EstructuraTALLASYC(), "CTC"), 14 + 4 + 7);
}

TEST(EstructurasMaestros, FiscalTwinsHaveTheWidthOfTheirTradeFields)
{
    // While editing, a fiscal field follows its trade twin; a wider twin would be cut.
    for (const db::TableLayout *t : {&EstructuraCLIENTE(), &EstructuraPROVEEDO()})
        for (const char *campo : {"NOMBRE", "DIRECCION", "CIUDAD"})
            EXPECT_EQ(Ancho(*t, campo), Ancho(*t, (QByteArray(campo) + 'F').constData()))
                << t->name.toStdString() << "." << campo;
}
