// The restructure sequence: positions of inserted, modified and dropped fields, added tags.
#include "transfer/restructurer/reestructurador.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Reestructurador : public ::testing::Test {
protected:
    // F01..F12: F01 C10 (tag F01), F02 N8,2, F03 D, F04 L, F05..F12 C15; three rows, one deleted.
    void SetUp() override
    {
        db::TableLayout l;
        l.name = QStringLiteral("LINEAS");
        l.fields = {{QStringLiteral("F01"), db::FieldType::Character, 10, 0},
                    {QStringLiteral("F02"), db::FieldType::Numeric, 8, 2},
                    {QStringLiteral("F03"), db::FieldType::Date, 8, 0},
                    {QStringLiteral("F04"), db::FieldType::Logical, 1, 0}};
        // The number is padded to two digits, so 5 gives F05 and 12 gives F12, which keeps the
        // names in step with the field positions.
        for (int i = 5; i <= 12; ++i)
            l.fields.append({QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0')),
                             db::FieldType::Character, 15, 0});
        l.indexes = {{QStringLiteral("F01"), QStringLiteral("F01"), false, false}};
        db::createTable(dir.path(), l);
        tabla.setDatabaseName(dir.path());
        // The table was created as LINEAS and is opened in lower case, so the name must be found
        // whatever its case.
        tabla.setTableName(QStringLiteral("lineas"));
        tabla.open();
        for (int r = 0; r < 3; ++r) {
            tabla.append();
            for (int i = 0; i < 12; ++i) {
                db::Field &f = tabla.field(i);
                // Text fields get the row and their own name, such as "r2 F12", so a value that
                // ends up in the wrong field or row after a restructure can be recognised. The
                // other types are filled by name below.
                if (f.type() == db::FieldType::Character)
                    f.setAsString(QStringLiteral("r%1 %2").arg(r).arg(f.name()));
            }
            tabla.fieldByName(QStringLiteral("F02")).setAsFloat(r + 0.25);
            tabla.fieldByName(QStringLiteral("F03")).setAsDate(QDate(2024, 5, r + 1));
            tabla.fieldByName(QStringLiteral("F04")).setAsBoolean(true);
            tabla.post();
        }
        // Record numbers start at 1, so the deleted record is the row written with r = 1; the rows
        // r0 and r2 remain.
        tabla.setRecNo(2);
        tabla.deleteRecord();
        tabla.close();
    }

    // Field names in table order. The table must be open with its new structure, so the tests
    // reopen it after Reestructurar before calling this.
    QStringList nombres()
    {
        QStringList out;
        for (int i = 0; i < tabla.fieldCount(); ++i)
            out << tabla.field(i).name();
        return out;
    }

    // Members are destroyed in reverse order, so the table goes before the directory that holds
    // its files is removed.
    QTemporaryDir dir;
    db::Table tabla;
};

TEST_F(Reestructurador, InsertsAtTheirPositionsAndKeepsTheData)
{
    // The 3 is the room for inserted fields, which the calls below must fill exactly; the 0 says
    // that no tag is added.
    LeerEstructura(tabla, 3, 0);
    InsertarCampo(5, QStringLiteral("TALLA"), fldDBCHAR, 5, 0);
    // Positions start at 1 and count the fields inserted before. TALLA at 5 moves F12 from 12 to
    // 13, LOTE at 13 moves it to 14 and CADUCIDAD at 14 moves it to 15, which is index 14 in the
    // list of names.
    InsertarCampo(13, QStringLiteral("LOTE"), fldDBCHAR, 20, 0);
    InsertarCampo(14, QStringLiteral("CADUCIDAD"), fldDBDATE, 8, 0);
    Reestructurar(tabla);
    EXPECT_FALSE(tabla.isOpen());
    tabla.open();
    const QStringList n = nombres();
    ASSERT_EQ(n.size(), 15);
    EXPECT_EQ(n[4], QStringLiteral("TALLA"));
    EXPECT_EQ(n[12], QStringLiteral("LOTE"));
    EXPECT_EQ(n[13], QStringLiteral("CADUCIDAD"));
    EXPECT_EQ(n[14], QStringLiteral("F12"));
    // The row deleted in SetUp is not counted, so last() lands on r2, whose date is 3 May because
    // the day is r + 1.
    EXPECT_EQ(tabla.recordCount(), 2u);
    tabla.last();
    EXPECT_EQ(tabla.fieldByName(QStringLiteral("F12")).asString(), QStringLiteral("r2 F12"));
    EXPECT_EQ(tabla.fieldByName(QStringLiteral("F03")).asDate(), QDate(2024, 5, 3));
    EXPECT_TRUE(tabla.fieldByName(QStringLiteral("LOTE")).isNull());
    EXPECT_EQ(tabla.indexNames(), QStringList{"F01"});
    EXPECT_EQ(tabla.checkIndexes(), QStringList());
}

TEST_F(Reestructurador, ModifyDropAndAppendAtTheEnd)
{
    // Room is asked for the one insertion; the changes and drops below don't count towards it.
    LeerEstructura(tabla, 1, 0);
    ModificarCampo(tabla.fieldByName(QStringLiteral("F05")), QString(), 0, 20, 0); // wider
    // An empty name or a zero leaves that property as it was: here the size stays 8 while the
    // decimals go from 2 to 3.
    ModificarCampo(tabla.fieldByName(QStringLiteral("F02")), QString(), 0, 0, 3); // only decimals
    ModificarCampo(tabla.fieldByName(QStringLiteral("F06")), QStringLiteral("NUEVONOM"), 0, 0, 0);
    BorrarCampo(tabla.fieldByName(QStringLiteral("F12"))); // the last one: nothing moves
    BorrarCampo(tabla.fieldByName(QStringLiteral("F07")));
    // Twelve fields less the two dropped leave ten, so position 11 is the first one after them.
    InsertarCampo(11, QStringLiteral("FIN"), fldDBNUM, 6, 0); // right after the last used field
    Reestructurar(tabla);
    tabla.open();
    EXPECT_EQ(nombres(), (QStringList{"F01", "F02", "F03", "F04", "F05", "NUEVONOM", "F08", "F09",
                                      "F10", "F11", "FIN"}));
    EXPECT_EQ(tabla.fieldByName(QStringLiteral("F05")).size(), 20);
    EXPECT_EQ(tabla.fieldByName(QStringLiteral("F02")).size(), 8);
    EXPECT_EQ(tabla.fieldByName(QStringLiteral("F02")).decimals(), 3);
    tabla.first();
    EXPECT_EQ(tabla.fieldByName(QStringLiteral("F05")).asString(), QStringLiteral("r0 F05"));
    // The text was written when the field was still called F06, so finding it under the new name
    // shows that renaming carries the data along.
    EXPECT_EQ(tabla.fieldByName(QStringLiteral("NUEVONOM")).asString(), QStringLiteral("r0 F06"));
    EXPECT_DOUBLE_EQ(tabla.fieldByName(QStringLiteral("F02")).asFloat(), 0.25);
}

TEST_F(Reestructurador, AddedTagIsBuiltAndMaintained)
{
    // No room for fields and room for one tag, which AgregarIndice fills.
    LeerEstructura(tabla, 0, 1);
    AgregarIndice(QDir(dir.path()).filePath(QStringLiteral("LINEAS.MDX")), QStringLiteral("F05"), 5,
                  fldDBCHAR);
    Reestructurar(tabla);
    tabla.open();
    EXPECT_EQ(tabla.indexNames(), (QStringList{"F01", "F05"}));
    tabla.append();
    // This row is added last but sorts before "r0 F05" and "r2 F05". Finding it with first() shows
    // that the new tag orders the table and takes in rows written after the restructure.
    tabla.fieldByName(QStringLiteral("F05")).setAsString(QStringLiteral("a primero"));
    tabla.post();
    tabla.setIndexName(QStringLiteral("F05"));
    tabla.first();
    EXPECT_EQ(tabla.fieldByName(QStringLiteral("F05")).asString(), QStringLiteral("a primero"));
    EXPECT_EQ(tabla.checkIndexes(), QStringList());
}

TEST_F(Reestructurador, UnfilledRoomOrATableInUseFailsAndChangesNothing)
{
    // The lambda closes the file as soon as its bytes are read, so this handle is gone before the
    // table is restructured.
    const QByteArray antes = [&] {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("LINEAS.DBF")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    LeerEstructura(tabla, 2, 0);
    InsertarCampo(1, QStringLiteral("UNO"), fldDBCHAR, 3, 0);
    EXPECT_THROW(Reestructurar(tabla), db::EngineError); // room for two, one filled
    // The failed call also discards what was prepared, so repeating it fails as well; a new
    // attempt has to begin with LeerEstructura.
    EXPECT_THROW(Reestructurar(tabla), db::EngineError); // nothing pending any more

    db::Table otra;
    otra.setDatabaseName(dir.path());
    otra.setTableName(QStringLiteral("LINEAS"));
    otra.open();
    // Nothing is to be inserted here, so no room is left unfilled and the error must come from the
    // table being open in otra.
    LeerEstructura(tabla, 0, 0);
    try {
        Reestructurar(tabla);
        ADD_FAILURE() << "restructured a table in use";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), db::ErrorCode::FileInUse);
    }
    otra.close();
    QFile f(QDir(dir.path()).filePath(QStringLiteral("LINEAS.DBF")));
    f.open(QIODevice::ReadOnly);
    // One comparison covers both failures, the unfilled room and the table in use: neither may
    // have changed a byte of the DBF.
    EXPECT_EQ(f.readAll(), antes);
}

} // namespace
