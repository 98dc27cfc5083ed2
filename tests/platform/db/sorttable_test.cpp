// Sorting a cursor's view into a new table: order, case, duplicates, ranges and filters.
#include "dbtest.h"

#include "platform/db/file.h"
#include "platform/db/sorttable.h"

using namespace dbtest;

namespace {

class SortTable : public DbTest {
protected:
    void SetUp() override
    {
        db::TableLayout l = clientLayout();
        l.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
        openNew(t, l);
        // CODIGO, NOMBRE, SALDO (blank when empty)
        const QList<std::tuple<const char *, const char *, const char *>> data = {
            {"01", "beta", "5"},  {"02", "Alfa", "3"}, {"03", "ALFA", ""}, {"04", "ñu", "-2"},
            {"05", "nube", "10"}, {"06", "alfa", "3"}, {"07", "", "1"},    {"08", "Beta", "-7,5"},
        };
        for (const auto &[codigo, nombre, saldo] : data) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromUtf8(codigo));
            t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QString::fromUtf8(nombre));
            if (*saldo)
                t.fieldByName(QStringLiteral("SALDO")).setAsString(QString::fromUtf8(saldo));
            t.post();
        }
        t.setRecNo(8);
        t.deleteRecord();
    }

    // The CODIGO column of the sorted table.
    QStringList sorted(const QList<db::SortField> &fields)
    {
        const QString dest = path(QStringLiteral("S%1.DBF").arg(++n));
        db::sortTable(t, fields, dest);
        db::Table s;
        s.setDatabaseName(folder());
        s.setTableName(QFileInfo(dest).fileName());
        s.open();
        EXPECT_TRUE(s.indexNames().isEmpty());
        QStringList out;
        for (s.first(); !s.eof(); s.next())
            out << s.fieldByName(QStringLiteral("CODIGO")).asString();
        return out;
    }

    db::Table t;
    int n = 0;
};

TEST_F(SortTable, OrderCaseAndDuplicates)
{
    const int NOMBRE = 1, SALDO = 2;
    struct Case {
        QList<db::SortField> fields;
        QStringList expected;
    } cases[] = {
        // Without regard to case (or accents) the three "alfa" are duplicates, kept in record
        // order; ñ after n; the blank name first; the deleted record never appears.
        {{{NOMBRE, true}}, {"07", "02", "03", "06", "01", "05", "04"}},
        // With case deciding ties, upper case comes first.
        {{{NOMBRE, false}}, {"07", "03", "02", "06", "01", "05", "04"}},
        // Numbers as numbers, a blank first; equal amounts in record order.
        {{{SALDO, true}}, {"03", "04", "07", "02", "06", "01", "05"}},
        // Second field breaks the ties of the first.
        {{{SALDO, true}, {NOMBRE, true}}, {"03", "04", "07", "02", "06", "01", "05"}},
        {{{NOMBRE, true}, {SALDO, true}}, {"07", "03", "02", "06", "01", "05", "04"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sorted(c.fields), c.expected);
}

TEST_F(SortTable, SortsOnlyWhatTheCursorSeesAndLeavesItInPlace)
{
    t.setIndexName(QStringLiteral("CODIGO"));
    t.setRange({QStringLiteral("02")}, {QStringLiteral("06")});
    t.first();
    t.next();
    const quint32 here = t.recNo();
    const QByteArray source = readAll(path("CLIENTE.DBF"));
    EXPECT_EQ(sorted({{2, true}}), (QStringList{"03", "04", "02", "06", "05"}));
    EXPECT_EQ(t.recNo(), here);
    t.cancelRange();
    t.setFilter(QStringLiteral("NOMBRE = 'beta'"));
    t.setFiltered(true);
    EXPECT_EQ(sorted({{2, true}}), (QStringList{"01"}));
    t.setFiltered(false);
    EXPECT_EQ(readAll(path("CLIENTE.DBF")), source);
}

TEST_F(SortTable, RefusesBadRequestsWithoutLeavingAFile)
{
    writeAll(path("EXISTE.DBF"), "x");
    EXPECT_ENGINE_ERROR(db::sortTable(t, {{1, true}}, path("EXISTE.DBF")),
                        db::ErrorCode::TableExists);
    EXPECT_EQ(readAll(path("EXISTE.DBF")), QByteArray("x"));
    EXPECT_ENGINE_ERROR(db::sortTable(t, {{99, true}}, path("X.DBF")),
                        db::ErrorCode::FieldNotFound);
    {
        db::WriteFault fault(0);
        EXPECT_ENGINE_ERROR(db::sortTable(t, {{1, true}}, path("X.DBF")),
                            db::ErrorCode::WriteError);
    }
    EXPECT_FALSE(QFileInfo::exists(path("X.DBF")));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".sort")),
              QStringList());
    db::Table closed;
    EXPECT_ENGINE_ERROR(db::sortTable(closed, {{1, true}}, path("Y.DBF")),
                        db::ErrorCode::TableClosed);
}

} // namespace
