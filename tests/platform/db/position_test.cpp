// Positions in the view: Table::seqNo and Table::setSeqNo against a walk of the same view, in
// every kind of order (record order with deleted records, tags with duplicates, descending and
// unique tags, ranges, filters decided on the keys or on the records), after this process's
// writes and after another process's.
#include "dbtest.h"
#include "worker.h"

#include <QRandomGenerator>

#include <functional>

using namespace dbtest;
using db::Table;

namespace {

db::TableLayout positionLayout()
{
    db::TableLayout l;
    l.name = QStringLiteral("POSICION");
    l.fields = {C("CODIGO", 8), C("NOMBRE", 10), C("SERIE", 3)};
    l.indexes = {
        {QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
        {QStringLiteral("NOMBRE"), QStringLiteral("UPPER(NOMBRE)"), false, false},
        {QStringLiteral("INVERSO"), QStringLiteral("NOMBRE"), false, true},
        {QStringLiteral("SERIE"), QStringLiteral("SERIE"), true, false},
        {QStringLiteral("SERCOD"), QStringLiteral("SERIE+CODIGO"), false, false},
    };
    return l;
}

class TablePosition : public DbTest {
protected:
    // n records with repeated names and series in mixed letter case (so a series filter meets
    // keys inside its bounds that it refuses) and of digits, then about a tenth deleted, runs of 1024 apart.
    void fill(Table &t, int n)
    {
        openNew(t, positionLayout());
        QRandomGenerator rng(4711);
        static const char *series[] = {"A", "a", "AB", "B", "", "Á", "A0", "1", "10", "01"};
        for (int i = 1; i <= n; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO"))
                .setAsString(QString::number(rng.bounded(100000)).rightJustified(8, u'0'));
            t.fieldByName(QStringLiteral("NOMBRE"))
                .setAsString(QStringLiteral("N%1").arg(rng.bounded(300)));
            t.fieldByName(QStringLiteral("SERIE"))
                .setAsString(QString::fromUtf8(series[rng.bounded(10)]));
            t.post();
        }
        for (quint32 r : {1u, 2u, 1023u, 1024u, 1025u, 2048u, quint32(n)}) {
            if (r > quint32(n))
                continue;
            t.setRecNo(r);
            t.deleteRecord();
        }
        for (int i = 0; i < n / 10; ++i) {
            const quint32 r = quint32(1 + rng.bounded(n));
            try {
                t.setRecNo(r);
                t.deleteRecord();
            } catch (const db::EngineError &) {
                // deleted already
            }
        }
    }

    // The records of the view in order.
    static std::vector<quint32> walk(Table &t)
    {
        std::vector<quint32> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.recNo());
        return out;
    }

    // setSeqNo lands where the walk says and seqNo gives the position back, at the ends, at the
    // edges of the record runs and at random places; past the end nothing moves.
    static void expectPositions(Table &t, const std::string &view)
    {
        const std::vector<quint32> want = walk(t);
        const quint32 count = quint32(want.size());
        ASSERT_GT(count, 0u) << view; // every view holds records to probe
        ASSERT_EQ(t.recordCount(), count) << view;
        std::vector<quint32> probes = {1, 2, 1022, 1023, 1024, 1025, count / 2, count - 1, count};
        QRandomGenerator rng(count);
        for (int i = 0; i < 20; ++i)
            probes.push_back(quint32(1 + rng.bounded(int(count))));
        for (quint32 p : probes) {
            if (p < 1 || p > count)
                continue;
            ASSERT_TRUE(t.setSeqNo(p)) << view << " position " << p;
            ASSERT_EQ(t.recNo(), want[p - 1]) << view << " position " << p;
            EXPECT_EQ(t.seqNo(), p) << view;
            EXPECT_FALSE(t.eof());
            t.next();
            if (p < count) {
                EXPECT_EQ(t.recNo(), want[p]) << view << " after position " << p;
            } else {
                EXPECT_TRUE(t.eof()) << view;
            }
        }
        // Every 37th record of a walk knows its position.
        quint32 p = 0;
        for (t.first(); !t.eof(); t.next()) {
            ++p;
            if (p % 37 == 1 || p == count) {
                ASSERT_EQ(t.seqNo(), p) << view;
            }
        }
        t.setSeqNo(3);
        const quint32 here = t.recNo();
        EXPECT_FALSE(t.setSeqNo(count + 1)) << view;
        EXPECT_FALSE(t.setSeqNo(0)) << view;
        EXPECT_EQ(t.recNo(), here) << view;
    }
};

} // namespace

TEST_F(TablePosition, SeqNoAndSetSeqNoAgreeWithAWalkOfEveryKindOfView)
{
    Table t;
    fill(t, 3000);
    struct View {
        const char *name;
        std::function<void(Table &)> set;
    };
    const std::vector<View> views = {
        {"record order with deleted records", [](Table &) {}},
        {"tag", [](Table &v) { v.setIndexName(QStringLiteral("CODIGO")); }},
        {"tag with repeated keys", [](Table &v) { v.setIndexName(QStringLiteral("NOMBRE")); }},
        {"descending tag", [](Table &v) { v.setIndexName(QStringLiteral("INVERSO")); }},
        {"unique tag", [](Table &v) { v.setIndexName(QStringLiteral("SERIE")); }},
        {"range with an excluded end",
         [](Table &v) {
             v.setIndexName(QStringLiteral("CODIGO"));
             v.setRange({QStringLiteral("00020000")}, {QStringLiteral("00070000")}, false, true);
         }},
        {"filter decided on the keys",
         [](Table &v) {
             v.setIndexName(QStringLiteral("SERCOD"));
             v.setFilter(QStringLiteral("SERIE = 'A*'"));
             v.setFiltered(true);
         }},
        // Without letters in the series its keys lie together: counted on the tag's blocks.
        {"filter of a digit series decided on the keys",
         [](Table &v) {
             v.setIndexName(QStringLiteral("SERCOD"));
             v.setFilter(QStringLiteral("SERIE = '1*'"));
             v.setFiltered(true);
         }},
        {"filter of the blank series decided on the keys",
         [](Table &v) {
             v.setIndexName(QStringLiteral("SERCOD"));
             v.setFilter(QStringLiteral("SERIE = '   *'"));
             v.setFiltered(true);
         }},
        {"filter in record order",
         [](Table &v) {
             v.setFilter(QStringLiteral("SERIE = 'A*'"));
             v.setFiltered(true);
         }},
        {"record filter on a tag",
         [](Table &v) {
             v.setIndexName(QStringLiteral("NOMBRE"));
             v.setRecordFilter([](QByteArrayView rec) { return rec[10] != '7'; });
         }},
    };
    for (const View &view : views) {
        Table v;
        v.setDatabaseName(folder());
        v.setTableName(QStringLiteral("POSICION"));
        v.open();
        view.set(v);
        expectPositions(v, view.name);
    }
}

TEST_F(TablePosition, PositionsFollowTheWritesOfThisProcess)
{
    Table t;
    fill(t, 2500);
    Table byCode;
    byCode.setDatabaseName(folder());
    byCode.setTableName(QStringLiteral("POSICION"));
    byCode.open();
    byCode.setIndexName(QStringLiteral("CODIGO"));
    // Counted once, then changed by another cursor: appends, deletes and moved keys.
    expectPositions(t, "record order before the writes");
    expectPositions(byCode, "tag before the writes");
    Table writer;
    writer.setDatabaseName(folder());
    writer.setTableName(QStringLiteral("POSICION"));
    writer.open();
    for (int i = 0; i < 40; ++i)
        addClient(writer, QStringLiteral("9%1").arg(i, 7, 10, QLatin1Char('0')));
    for (quint32 p : {writer.recordCount(), 1500u, 5u}) { // one appended, one late, one early
        ASSERT_TRUE(writer.setSeqNo(p));
        writer.deleteRecord();
    }
    ASSERT_TRUE(writer.setSeqNo(10));
    const quint32 moved = writer.recNo();
    writer.edit();
    writer.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("00000000"));
    writer.post();
    expectPositions(t, "record order after the writes");
    expectPositions(byCode, "tag after the writes");
    byCode.setSeqNo(1);
    EXPECT_EQ(byCode.recNo(), moved);
}

TEST_F(TablePosition, PositionsFollowAnotherProcessAppending)
{
    Table t;
    fill(t, 1200);
    t.setIndexName(QStringLiteral("CODIGO"));
    Table natural;
    natural.setDatabaseName(folder());
    natural.setTableName(QStringLiteral("POSICION"));
    natural.open();
    const quint32 before = t.recordCount();
    natural.last();
    EXPECT_EQ(natural.seqNo(), before);
    {
        Worker w({QStringLiteral("append"), folder(), QStringLiteral("POSICION"),
                  QStringLiteral("30"), QStringLiteral("X")});
        w.finish();
    }
    EXPECT_EQ(natural.seqNo(), before); // the same record, still where it was
    ASSERT_TRUE(natural.setSeqNo(before + 30));
    EXPECT_EQ(natural.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("X30"));
    // "X..." sorts after every code of digits.
    ASSERT_TRUE(t.setSeqNo(before + 1));
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("X1"));
    EXPECT_EQ(t.seqNo(), before + 1);
    expectPositions(t, "tag after another process appended");
}

TEST_F(TablePosition, SetSeqNoIsHeardAsAMoveAndSeqNoIsZeroWithoutARecord)
{
    Table t;
    openNew(t, positionLayout());
    EXPECT_EQ(t.seqNo(), 0u);
    EXPECT_FALSE(t.setSeqNo(1));
    for (int i = 1; i <= 5; ++i)
        addClient(t, QString::number(i));
    int scrolls = 0;
    t.setAfterScroll([&](Table &) { ++scrolls; });
    ASSERT_TRUE(t.setSeqNo(4));
    EXPECT_EQ(scrolls, 1);
    EXPECT_FALSE(t.setSeqNo(9));
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(t.recNo(), 4u);
    t.append();
    EXPECT_EQ(t.seqNo(), 0u);
    t.cancel();
    // A record being changed keeps the position it is stored at until it is posted.
    t.setIndexName(QStringLiteral("CODIGO"));
    ASSERT_TRUE(t.setSeqNo(1));
    t.edit();
    t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("9"));
    EXPECT_EQ(t.seqNo(), 1u);
    t.post();
    EXPECT_EQ(t.seqNo(), 5u);
}
