// Restructuring keeps every live row: new fields blank, changed ones converted, tags rebuilt.
#include "dbtest.h"

#include "platform/db/maintenance.h"
#include "platform/db/restructure.h"

using namespace dbtest;

namespace {

// Each test starts from the same table: twelve records K0 to K11, of which K3 is deleted, so
// eleven are live. The expected values in the tests come from the formulas in SetUp, so a change
// there moves them too.
class Restructure : public DbTest {
protected:
    void SetUp() override
    {
        db::TableLayout l = clientLayout();
        // The second tag's key is an expression over NOMBRE, not a bare field. No test asks for
        // this tag again, so it must disappear along with its field or its old name.
        l.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
                     {QStringLiteral("NOMBRE"), QStringLiteral("UPPER(NOMBRE)"), false, false}};
        db::Table t;
        openNew(t, l);
        for (int i = 0; i < 12; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("K%1").arg(i));
            t.fieldByName(QStringLiteral("NOMBRE"))
                .setAsString(QStringLiteral("Nombre largo número %1").arg(i));
            // Multiples of three keep a blank SALDO, so K0 tests a blank and K1, with 1.5, a
            // value.
            if (i % 3)
                t.fieldByName(QStringLiteral("SALDO")).setAsFloat(i * 1.5);
            t.fieldByName(QStringLiteral("ALTA")).setAsDate(QDate(2020, 1, 1 + i));
            t.fieldByName(QStringLiteral("EURO")).setAsBoolean(i % 2);
            t.post();
        }
        // Record numbers start at 1, so record 4 is the one made with i = 3, K3.
        t.setRecNo(4);
        t.deleteRecord();
    }

    // Expects a cursor that is not open yet. An empty list from checkIndexes means no problem was
    // found, which must also hold for a table left without tags.
    void openAgain(db::Table &t)
    {
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("CLIENTE"));
        t.open();
        EXPECT_EQ(t.checkIndexes(), QStringList());
    }
};

TEST_F(Restructure, AddDropChangeFieldsAndTags)
{
    // Each pair gives the source field and the new definition. An empty source makes a new field,
    // and a source field that no pair names is dropped.
    db::restructureTable(folder(), QStringLiteral("cliente"),
                         {
                             {QString(), C("NUEVO", 5)},
                             {QStringLiteral("CODIGO"), C("CODIGO", 10)}, // wider
                             {QStringLiteral("NOMBRE"), C("NOMBRECORT", 8)}, // renamed and cut
                             {QStringLiteral("SALDO"), N("SALDO", 14, 4)}, // more decimals
                             {QStringLiteral("ALTA"), C("ALTATEXTO", 8)}, // date to text
                             {QStringLiteral("EURO"), L("EURO")},
                             // UNIDADES and TIPO dropped
                         },
                         {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
                          {QStringLiteral("SALDO"), QStringLiteral("SALDO"), false, false}});
    db::Table t;
    openAgain(t);
    EXPECT_EQ(t.fieldCount(), 6);
    EXPECT_EQ(t.indexNames(), (QStringList{"CODIGO", "SALDO"}));
    EXPECT_EQ(t.recordCount(), 11u);
    // No index is chosen yet, so the walk follows record order and starts at K0.
    t.first();
    EXPECT_TRUE(t.fieldByName(QStringLiteral("NUEVO")).isNull());
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("K0"));
    // "Nombre largo número 0" keeps its first 8 characters.
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBRECORT")).asString(), QStringLiteral("Nombre l"));
    // A blank number has to stay blank through the conversion, not turn into 0.
    EXPECT_TRUE(t.fieldByName(QStringLiteral("SALDO")).isNull());
    EXPECT_EQ(t.fieldByName(QStringLiteral("ALTATEXTO")).asString(), QStringLiteral("20200101"));
    // K1: 1 * 1.5 gives 1.5, and an odd i sets EURO.
    t.next();
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 1.5);
    EXPECT_TRUE(t.fieldByName(QStringLiteral("EURO")).asBoolean());
    t.setIndexName(QStringLiteral("CODIGO"));
    EXPECT_FALSE(t.findKey({QStringLiteral("K3")})); // the deleted row is gone
    EXPECT_TRUE(t.findKey({QStringLiteral("K11")}));
    // The new tag is kept up to date on later posts.
    t.append();
    t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("Z"));
    t.fieldByName(QStringLiteral("SALDO")).setAsFloat(-1);
    t.post();
    t.setIndexName(QStringLiteral("SALDO"));
    t.first();
    t.next(); // blank saldos first
    EXPECT_EQ(t.checkIndexes(), QStringList());
}

TEST_F(Restructure, BadRequestsChangeNothing)
{
    // Both files are kept byte for byte and compared once after all three refused requests, so
    // even a partial write by one of them would show.
    const QByteArray dbf = readAll(path("CLIENTE.DBF"));
    const QByteArray mdx = readAll(path("CLIENTE.MDX"));
    EXPECT_ENGINE_ERROR(db::restructureTable(folder(), QStringLiteral("CLIENTE"),
                                             {{QStringLiteral("NADA"), C("NADA", 3)}}, {}),
                        db::ErrorCode::FieldNotFound);
    // The field exists, but its data does not fit: K11 holds 16.5, which needs more than one
    // digit.
    EXPECT_ENGINE_ERROR(db::restructureTable(folder(), QStringLiteral("CLIENTE"),
                                             {{QStringLiteral("SALDO"), N("SALDO", 1, 0)}}, {}),
                        db::ErrorCode::ValueOutOfRange);
    // NOMBRE exists in the old table but not in the new field list, and a tag's key may use only
    // fields that remain.
    EXPECT_ENGINE_ERROR(
        db::restructureTable(folder(), QStringLiteral("CLIENTE"),
                             {{QStringLiteral("CODIGO"), C("CODIGO", 6)}},
                             {{QStringLiteral("X"), QStringLiteral("NOMBRE"), false, false}}),
        db::ErrorCode::InvalidParameter);
    EXPECT_EQ(readAll(path("CLIENTE.DBF")), dbf);
    EXPECT_EQ(readAll(path("CLIENTE.MDX")), mdx);
}

TEST_F(Restructure, DroppingEveryTagLeavesNoIndex)
{
    db::restructureTable(folder(), QStringLiteral("CLIENTE"),
                         {{QStringLiteral("CODIGO"), C("CODIGO", 6)}}, {});
    // The exact listing shows that the index file is gone and that no working file stays behind.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"CLIENTE.DBF"});
    db::Table t;
    openAgain(t);
    EXPECT_EQ(t.recordCount(), 11u);
    EXPECT_TRUE(t.indexNames().isEmpty());
}

} // namespace
