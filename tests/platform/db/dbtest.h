// Helpers shared by the table-engine tests: a temporary folder, small layouts, raw file access.
#pragma once

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/layout.h"
#include "platform/db/table.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dbtest {

// Gives the table tests a common ground: short builders for field definitions, a ready-made
// layout, raw access to files and a fixture with its own folder. A test usually derives from
// DbTest, passes a layout to openNew and works through the cursor it gets back. readAll and
// writeAll go around the engine, so a test can inspect or replace the bytes on disk.
inline db::FieldDef C(const char *name, int width)
{
    return {QString::fromLatin1(name), db::FieldType::Character, width, 0};
}
// width counts the whole stored text, with sign and decimal point: 12 with two decimals holds at
// most 999999999.99.
inline db::FieldDef N(const char *name, int width, int dec)
{
    return {QString::fromLatin1(name), db::FieldType::Numeric, width, dec};
}
inline db::FieldDef F(const char *name, int width, int dec)
{
    return {QString::fromLatin1(name), db::FieldType::Float, width, dec};
}
inline db::FieldDef D(const char *name)
{
    return {QString::fromLatin1(name), db::FieldType::Date, 8, 0};
}
inline db::FieldDef L(const char *name)
{
    return {QString::fromLatin1(name), db::FieldType::Logical, 1, 0};
}

// A customer-like table: CODIGO C6, NOMBRE C40, SALDO N12,2, UNIDADES N5,0, TIPO F10,3, ALTA D, EURO L.
inline db::TableLayout clientLayout(const char *name = "CLIENTE")
{
    db::TableLayout l;
    l.name = QString::fromLatin1(name);
    // Other tests rely on this order and these widths, by field index and by byte offset: SALDO is
    // field 2 and starts 47 bytes into a record.
    l.fields = {C("CODIGO", 6),   C("NOMBRE", 40), N("SALDO", 12, 2), N("UNIDADES", 5, 0),
                F("TIPO", 10, 3), D("ALTA"),       L("EURO")};
    return l;
}

// Appends one record with CODIGO code and NOMBRE name.
inline void addClient(db::Table &t, const QString &code, const QString &name = QString())
{
    t.append();
    t.fieldByName(QStringLiteral("CODIGO")).setAsString(code);
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(name);
    t.post();
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    // EXPECT is used because ASSERT returns without a value and would not compile here; if the
    // file cannot be opened, the result is empty.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failure leaves only this helper, and the calling test goes on. Truncating keeps the tail
    // of a longer old file from surviving behind shorter bytes.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Expects statement to throw db::EngineError with the given code.
#define EXPECT_ENGINE_ERROR(statement, expectedCode)                                               \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
            ADD_FAILURE() << "no EngineError from " #statement;                                    \
        } catch (const db::EngineError &e) {                                                       \
            EXPECT_EQ(e.code(), expectedCode) << e.message().toStdString();                        \
            EXPECT_FALSE(e.message().isEmpty());                                                   \
        }                                                                                          \
    } while (0)

class DbTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so no test sees another's tables; the
    // folder goes with the object.
    QTemporaryDir dir;
    QString folder() const { return dir.path(); }
    QString path(const QString &file) const { return QDir(dir.path()).filePath(file); }

    // Creates the layout's table and opens a cursor on it.
    void openNew(db::Table &t, const db::TableLayout &layout)
    {
        // The table must exist before t.open(), which looks it up by the folder and name set here.
        db::createTable(folder(), layout);
        t.setDatabaseName(folder());
        t.setTableName(layout.name);
        t.open();
    }
};

} // namespace dbtest
