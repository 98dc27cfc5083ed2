/*
 * Checks the table layouts behind the document headers, their lines and their instalments against
 * each other and against the customer, supplier, agent, article and company layouts. It reads only
 * layout descriptions, so no table is opened or written. Most tests walk the six header layouts
 * gathered by one helper and compare field widths, field positions and index tags, so widening a
 * field in one table can fail a test about another.
 */
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "tests/comun/campos.h"
#include "tests/comun/comprobar_estructura.h"

#include <gtest/gtest.h>

using comprobar::Ancho;
using comprobar::Campo;

namespace {

// Keeps addresses, not copies, so each reference EstructuraCabecera returns must outlive the list.
QList<const db::TableLayout *> Cabeceras()
{
    QList<const db::TableLayout *> todas;
    // The upper bound is the last document kind; a seventh kind would go unchecked by the tests
    // using this list until it is raised.
    for (int tipo = 0; tipo <= 5; ++tipo)
        todas << &EstructuraCabecera(tipo);
    return todas;
}

// Both tag name and key expression must equal the given name, so a tag NUMERO built on a longer
// expression does not count.
bool TieneEtiqueta(const db::TableLayout &t, const char *nombre)
{
    for (const db::IndexDef &ix : t.indexes)
        if (ix.name == QLatin1String(nombre) && ix.expression == QLatin1String(nombre))
            return true;
    return false;
}

} // namespace

TEST(EstructurasDocumentos, AreSoundAndLeaveRoomForTheActivityDigit)
{
    QList<const db::TableLayout *> todas = Cabeceras();
    todas << &EstructuraCONTENI() << &EstructuraPLAZOS();
    for (const db::TableLayout *t : todas)
        EXPECT_TRUE(comprobar::ErroresDeEstructura(*t, 7).isEmpty())
            << comprobar::ErroresDeEstructura(*t, 7).join(u'\n').toStdString();
}

TEST(EstructurasDocumentos, KindsGiveTheirOwnTables)
{
    // The position in this array is the kind number: kind 3 must give MOSTRAD. Reordering the
    // names breaks the match.
    const char *nombres[] = {"INGRESO", "ALBARAN", "PRESUPU", "MOSTRAD", "GASTOS", "PEDIDOS"};
    for (int tipo = 0; tipo <= 5; ++tipo)
        EXPECT_EQ(EstructuraCabecera(tipo).name, QLatin1String(nombres[tipo]));
}

TEST(EstructurasDocumentos, HeadersAreNumberedFromTheirFirstField)
{
    for (const db::TableLayout *t : Cabeceras()) {
        // Stops the test here on an empty layout, since first() below needs at least one field.
        ASSERT_FALSE(t->fields.isEmpty());
        EXPECT_EQ(t->fields.first().name, u"NUMERO"_qs) << t->name.toStdString();
        EXPECT_EQ(t->fields.first().width, 10) << t->name.toStdString();
        EXPECT_TRUE(TieneEtiqueta(*t, "NUMERO")) << t->name.toStdString();
        EXPECT_TRUE(TieneEtiqueta(*t, "FECHA")) << t->name.toStdString();
        // Every kind with a party is found by its fiscal name.
        EXPECT_EQ(TieneEtiqueta(*t, "NOMBREF"), Campo(*t, u"NOMBREF"_qs).has_value())
            << t->name.toStdString();
    }
}

TEST(EstructurasDocumentos, LineAndInstalmentKeysHoldTheDocumentNumber)
{
    const int numero = Ancho(EstructuraINGRESO(), "NUMERO");
    // With NUMERO 10 wide this is 1 + 10 + 4 = 15, and the instalment key below is 11.
    EXPECT_EQ(Ancho(EstructuraCONTENI(), "RFALIN"), 1 + numero + 4); // letter, NUMERO, line 0001
    EXPECT_EQ(Ancho(EstructuraPLAZOS(), "REFERENCIA"), 1 + numero); // letter, NUMERO
    EXPECT_TRUE(TieneEtiqueta(EstructuraCONTENI(), "RFALIN"));
    EXPECT_TRUE(TieneEtiqueta(EstructuraCONTENI(), "CODIGO"));
    EXPECT_TRUE(TieneEtiqueta(EstructuraPLAZOS(), "REFERENCIA"));
    EXPECT_EQ(Ancho(EstructuraCONTENI(), "CODIGO"), Ancho(EstructuraARTICULO(), "CODIGO"));
}

// A header takes its party's data, the agent's name and an article's description; each must fit.
TEST(EstructurasDocumentos, PartyDataCopiedIntoHeadersFits)
{
    const char *deParte[] = {"NOMBREF",  "DIRECCIONF", "CIUDADF", "CIF", "FORMAPAGO",
                             "DIASPAGO", "DOMICILIA",  "CCC",     "BIC"};
    for (const db::TableLayout *t : Cabeceras()) {
        // These two kinds are measured against PROVEEDO, the other four against CLIENTE.
        const bool compra = t->name == u"GASTOS"_qs || t->name == u"PEDIDOS"_qs;
        const db::TableLayout &parte = compra ? EstructuraPROVEEDO() : EstructuraCLIENTE();
        for (const char *campo : deParte) {
            const int destino = Ancho(*t, campo), origen = Ancho(parte, campo);
            // A negative width on either side skips the pair, so only fields measured in both
            // tables are compared.
            if (destino >= 0 && origen >= 0) {
                EXPECT_GE(destino, origen) << t->name.toStdString() << "." << campo;
            }
        }
        if (Campo(*t, u"AGENTE"_qs)) {
            EXPECT_GE(Ancho(*t, "AGENTE"), Ancho(EstructuraAGENTE(), "NOMBRE"))
                << t->name.toStdString();
        }
    }
    EXPECT_GE(Ancho(EstructuraCONTENI(), "CONCEPTO"), Ancho(EstructuraARTICULO(), "DESCRIPCIO"));
}

TEST(EstructurasDocumentos, LinesCarryNoSizeOrBatchFieldsUntilTheCompanyUsesThem)
{
    for (const char *campo : {"CTC", "LOTE", "CADUCIDAD"})
        EXPECT_FALSE(Campo(EstructuraCONTENI(), QString::fromLatin1(campo))) << campo;
}

// Older files are brought up to date by inserting fields at fixed places; a new table must end up
// with the same shape as an upgraded one.
TEST(EstructurasDocumentos, FieldsAddedToOlderFilesSitWhereTheUpgradePutsThem)
{
    // Gives the zero-based place of the first field with that name, or -1 when there is none.
    const auto posicion = [](const db::TableLayout &t, const char *nombre) {
        for (int i = 0; i < t.fields.size(); ++i)
            if (t.fields[i].name == QLatin1String(nombre))
                return i;
        return -1;
    };
    QList<const db::TableLayout *> todas = Cabeceras();
    todas << &EstructuraCLIENTE() << &EstructuraEMPRESA();
    for (const db::TableLayout *t : todas) {
        if (posicion(*t, "FECHAOPERA") >= 0) {
            // With PENDIENTE at place 12, FECHAOPERA must be at 13. If PENDIENTE were absent the
            // expected place would be -1 + 1 = 0, which fails unless FECHAOPERA comes first.
            EXPECT_EQ(posicion(*t, "FECHAOPERA"), posicion(*t, "PENDIENTE") + 1)
                << t->name.toStdString();
        }
        if (posicion(*t, "BIC") >= 0) {
            EXPECT_EQ(posicion(*t, "BIC"), posicion(*t, "CCC") + 1) << t->name.toStdString();
        }
    }
    EXPECT_LT(posicion(EstructuraMOSTRAD(), "FECHAOPERA"), 0); // tickets never get it
}
