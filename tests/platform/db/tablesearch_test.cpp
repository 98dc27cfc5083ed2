// Index orders through the cursor: active tag, FindKey, FindNearest, ranges, the text filter,
// counts, tag upkeep on every write, and tags added to and dropped from a table with rows.
#include "dbtest.h"
#include "worker.h"

#include "platform/db/file.h"
#include "platform/db/journal.h"
#include "platform/db/tablefile.h"

#include "platform/db/mdxindex.h"
#include "platform/text/numformat.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <algorithm>
#include <map>
#include <random>
#include <set>

using namespace dbtest;
using db::Table;

namespace {

// The table most tests here use. The tags cover the kinds of key under test: plain text, an
// UPPER() expression, two fields joined, a date and a number. Their order matters, because
// TagsOrderTheView expects indexNames() to give them back in this order.
db::TableLayout invoiceLayout()
{
    db::TableLayout l;
    l.name = QStringLiteral("INGRESO1");
    l.fields = {C("NUMERO", 10), C("NOMBREF", 20), C("FAMILIA", 4), D("FECHA"), N("TOTAL", 10, 2)};
    // The two flags after the expression are unique and descending, in that order. Later tests
    // switch them on one at a time: FAMILIA is added with true, false and INVERSO with false,
    // true.
    l.indexes = {
        {QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), false, false},
        {QStringLiteral("NOMBREF"), QStringLiteral("UPPER(NOMBREF)"), false, false},
        {QStringLiteral("FAMNUM"), QStringLiteral("FAMILIA+NUMERO"), false, false},
        {QStringLiteral("FECHA"), QStringLiteral("FECHA"), false, false},
        {QStringLiteral("TOTAL"), QStringLiteral("TOTAL"), false, false},
    };
    return l;
}

// Helpers shared by the tests on the invoice table. GoogleTest builds a new fixture object for
// each TEST_F, so a test starts with no cursor of its own: it declares its Table and calls fill()
// or openNew() first.
class TableSearch : public DbTest {
protected:
    // Stores one record through the cursor's own append and post, so the tags are kept up by the
    // same path the tests check. The cursor is left on the new record;
    // CursorWritesKeepEveryTagInStep reads recNo() straight after it. A default QDate() stores a
    // blank date.
    void add(Table &t, const QString &numero, const QString &nombre, const QString &familia,
             QDate fecha, double total)
    {
        t.append();
        t.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        t.fieldByName(QStringLiteral("NOMBREF")).setAsString(nombre);
        t.fieldByName(QStringLiteral("FAMILIA")).setAsString(familia);
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
        t.fieldByName(QStringLiteral("TOTAL")).setAsFloat(total);
        t.post();
    }

    // Collects one field over the current view, whatever tag, range and filter are in force. The
    // cursor ends at eof, so a test that needs a position must search or move again afterwards.
    QStringList walk(Table &t, const char *field = "NUMERO")
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(QString::fromLatin1(field)).asString();
        return out;
    }

    // Stores six records, numbered 1 to 6 in the order added, and the expected lists below depend
    // on that. The NUMERO order is records 2, 5, 3, 1, 6, 4 and the FECHA order is 5, 2, 4, 1, 3,
    // 6, so a walk that fell back to record order would be noticed. Adding a row or moving one
    // changes nearly every expectation.
    void fill(Table &t)
    {
        openNew(t, invoiceLayout());
        add(t, QStringLiteral("A  0000002"), QStringLiteral("Peña"), QStringLiteral("FRU"),
            QDate(2026, 1, 10), 10);
        add(t, QStringLiteral("   0000001"), QStringLiteral("ÁLVAREZ"), QStringLiteral("VER"),
            QDate(2026, 1, 5), -3.5);
        add(t, QStringLiteral("A  0000001"), QStringLiteral("pena"), QStringLiteral("FRU"),
            QDate(2026, 2, 1), 100);
        add(t, QStringLiteral("B  0000001"), QStringLiteral("Ñandú"), QStringLiteral("CAR"),
            QDate(2026, 1, 5), 7.25);
        add(t, QStringLiteral("   0000002"), QStringLiteral("Nube"), QStringLiteral("VER"), QDate(),
            0);
        add(t, QStringLiteral("A  0000003"), QStringLiteral("Oca"), QStringLiteral("FRU"),
            QDate(2026, 3, 1), 55);
    }
};

} // namespace

// Walks the same six records under one tag after another, then backwards, then with names that
// match no tag, and at last without a tag.
TEST_F(TableSearch, TagsOrderTheView)
{
    Table t;
    fill(t);
    EXPECT_EQ(t.indexNames(), (QStringList{"NUMERO", "NOMBREF", "FAMNUM", "FECHA", "TOTAL"}));
    // The tag was declared in upper case, so this also checks that names are matched without
    // regard to case.
    t.setIndexName(QStringLiteral("numero"));
    EXPECT_EQ(walk(t), (QStringList{"   0000001", "   0000002", "A  0000001", "A  0000002",
                                    "A  0000003", "B  0000001"}));
    t.setIndexName(QStringLiteral("NOMBREF"));
    // Two things are pinned here. Á sorts with A, ahead of Nube, and not after Z. And n and ñ give
    // different keys: pena is record 3 and Peña is record 1, so with equal keys the record number
    // would put Peña first.
    EXPECT_EQ(walk(t, "NOMBREF"), (QStringList{"ÁLVAREZ", "Nube", "Ñandú", "Oca", "pena", "Peña"}));
    t.setIndexName(QStringLiteral("FECHA")); // blank date first, equal dates by record number
    EXPECT_EQ(walk(t), (QStringList{"   0000002", "   0000001", "B  0000001", "A  0000002",
                                    "A  0000001", "A  0000003"}));
    t.setIndexName(QStringLiteral("TOTAL"));
    // Numbers sort by value with negatives first: -3.5, 0, 7.25, 10, 55, 100. As text, 10 would
    // come before 7.25.
    EXPECT_EQ(walk(t), (QStringList{"   0000001", "   0000002", "B  0000001", "A  0000002",
                                    "A  0000003", "A  0000001"}));
    // A field list separated by semicolons picks the tag whose expression joins just those fields,
    // here FAMILIA+NUMERO, and the tag's name can then be read back.
    t.setIndexFieldNames(QStringLiteral("FAMILIA;NUMERO"));
    EXPECT_EQ(t.indexName(), QStringLiteral("FAMNUM"));
    EXPECT_EQ(t.indexFieldNames(), QStringLiteral("FAMILIA;NUMERO"));
    EXPECT_EQ(walk(t), (QStringList{"B  0000001", "A  0000001", "A  0000002", "A  0000003",
                                    "   0000001", "   0000002"}));
    // Backwards.
    QStringList back;
    // Walking from the last record with prior() and putting each value in front rebuilds the
    // forward order, so both directions can be compared as one list.
    for (t.last(); !t.bof(); t.prior())
        back.prepend(t.fieldByName(QStringLiteral("NUMERO")).asString());
    EXPECT_EQ(back, walk(t));
    EXPECT_ENGINE_ERROR(t.setIndexName(QStringLiteral("NADA")), db::ErrorCode::NoSuchIndex);
    // FAMILIA alone leads the FAMNUM tag but is not its whole field list, and that is not enough
    // to select it.
    EXPECT_ENGINE_ERROR(t.setIndexFieldNames(QStringLiteral("FAMILIA")),
                        db::ErrorCode::NoSuchIndex);
    t.setIndexName(QString());
    EXPECT_EQ(walk(t).first(), QStringLiteral("A  0000002")); // record order again
}

// FindKey wants an exact match on the values given and reports whether there was one; FindNearest
// goes to the first record at or after them in the tag's order, or to eof. Both follow the active
// tag, so the test changes tags as it goes along.
TEST_F(TableSearch, FindKeyAndFindNearest)
{
    Table t;
    fill(t);
    t.setIndexName(QStringLiteral("NUMERO"));
    EXPECT_TRUE(t.findKey({QStringLiteral("A  0000001")}));
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBREF")).asString(), QStringLiteral("pena"));
    EXPECT_FALSE(t.findKey({QStringLiteral("A  00000")})); // exact only; the cursor stays
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBREF")).asString(), QStringLiteral("pena"));
    t.findNearest({QStringLiteral("A")});
    EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO")).asString(), QStringLiteral("A  0000001"));
    t.findNearest({QStringLiteral("A  00000")}); // a partial key: blanks sort before digits
    EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO")).asString(), QStringLiteral("A  0000001"));
    t.findNearest({QStringLiteral("A  0000003")});
    EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO")).asString(), QStringLiteral("A  0000003"));
    // No number reaches Z, so there is no record at or after it and the cursor ends at eof instead
    // of on the last record.
    t.findNearest({QStringLiteral("Z")});
    EXPECT_TRUE(t.eof());
    t.setIndexName(QStringLiteral("NOMBREF"));
    t.findNearest({QStringLiteral("ñ")}); // case and accents do not matter to the search
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBREF")).asString(), QStringLiteral("Ñandú"));
    t.setIndexName(QStringLiteral("FECHA"));
    // No record has 6 January. The next date present is 10 January, which is record 1 with number
    // A  0000002.
    t.findNearest({QDate(2026, 1, 6)});
    EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO")).asString(), QStringLiteral("A  0000002"));
    // A date may be given as text, read day first: 05/01/2026 is 5 January. Records 2 and 4 share
    // that date and the search takes the lower record number. Read as 1 May it would find nothing.
    EXPECT_TRUE(t.findKey({QStringLiteral("05/01/2026")}));
    EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO")).asString(), QStringLiteral("   0000001"));
    t.setIndexName(QStringLiteral("FAMNUM"));
    EXPECT_TRUE(t.findKey({QStringLiteral("FRU"), QStringLiteral("A  0000003")}));
    EXPECT_EQ(t.recNo(), 6u);
    // Fewer values than key fields: the first record whose leading fields match.
    EXPECT_TRUE(t.findKey({QStringLiteral("FRU")}));
    EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO")).asString(), QStringLiteral("A  0000001"));
    // Leaving out the later values makes a partial key, but each value given must still be the
    // whole field: FR is not a beginning that FRU satisfies.
    EXPECT_FALSE(t.findKey({QStringLiteral("FR")}));
    // Record 7 differs from the FRU group only in case. It sorts in front of them, so the search
    // for FRU has to pass over it to reach A  0000001, while the search for fru has to stop on it.
    t.append();
    t.fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("A  0000000"));
    t.fieldByName(QStringLiteral("FAMILIA")).setAsString(QStringLiteral("fru"));
    t.post(); // sorts before the FRU records, but does not match them byte for byte
    EXPECT_TRUE(t.findKey({QStringLiteral("FRU")}));
    EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO")).asString(), QStringLiteral("A  0000001"));
    EXPECT_TRUE(t.findKey({QStringLiteral("fru")}));
    EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO")).asString(), QStringLiteral("A  0000000"));
    t.findNearest({QStringLiteral("VER")});
    EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO")).asString(), QStringLiteral("   0000001"));
    t.setIndexName(QString());
    EXPECT_ENGINE_ERROR(t.findKey({QStringLiteral("x")}), db::ErrorCode::NoSuchIndex);
}

// Fewer values than the tag's fields stand for every key that begins with them: FindKey and
// FindNearest go to the first record of that group in the tag's order, and a range covers the
// whole group, on ascending and descending concatenated tags alike.
TEST_F(TableSearch, PartialKeysOnAscendingAndDescendingConcatenatedTags)
{
    // The same two expressions are declared ascending and descending, so each case can be run on
    // both. DTOS() turns the date into text, which lets it be joined to an account on either side.
    db::TableLayout l;
    l.name = QStringLiteral("APUNTE");
    l.fields = {D("FECHA"), C("CUENTA", 6)};
    l.indexes = {
        {QStringLiteral("FECCTA"), QStringLiteral("DTOS(FECHA)+CUENTA"), false, false},
        {QStringLiteral("FECCTAD"), QStringLiteral("DTOS(FECHA)+CUENTA"), false, true},
        {QStringLiteral("CTAFEC"), QStringLiteral("CUENTA+DTOS(FECHA)"), false, false},
        {QStringLiteral("CTAFECD"), QStringLiteral("CUENTA+DTOS(FECHA)"), false, true},
    };
    Table t;
    openNew(t, l);
    // 29 February and 4 March have no row. They serve as searches that miss, one inside the stored
    // dates and one beyond the last of them.
    const QDate feb28(2024, 2, 28), feb29(2024, 2, 29), mar1(2024, 3, 1), mar2(2024, 3, 2),
        mar3(2024, 3, 3), mar4(2024, 3, 4);
    // The rows become records 1 to 7 in this order, and the numbers in the tables below are those
    // record numbers. Record 7 has a blank account, which sorts before the other accounts of 1
    // March.
    const std::pair<QDate, const char *> rows[] = {
        {mar1, "430001"}, {mar2, "430001"}, {mar1, "400002"}, {feb28, "430001"},
        {mar1, "572000"}, {mar3, "400002"}, {mar1, ""},
    };
    for (const auto &[fecha, cuenta] : rows) {
        t.append();
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
        t.fieldByName(QStringLiteral("CUENTA")).setAsString(QString::fromLatin1(cuenta));
        t.post();
    }
    // Key order: FECCTA 4 7 3 1 5 2 6, FECCTAD 6 2 5 1 3 7 4, CTAFEC 7 3 6 4 1 2 5, CTAFECD 5 2 1 4 6 3 7.
    struct Case {
        const char *tag;
        QVariantList values;
        quint32 findKey; // 0: not found
        quint32 findNearest; // 0: the end of the view
    };
    // After a miss, nearest means the next record in the tag's own direction. For 1 March and
    // 450000, the accounts around it are 430001 (record 1) and 572000 (record 5): the ascending
    // tag goes on to 5, the descending one to 1. An empty string counts as a value given, the
    // blank account, and finds record 7. On CTAFECD, 5 is below 572000, so that record is already
    // passed and the answer is record 2.
    const Case cases[] = {
        {"FECCTA", {mar1, QStringLiteral("430001")}, 1, 1},
        {"FECCTAD", {mar1, QStringLiteral("430001")}, 1, 1},
        {"FECCTA", {mar1, QStringLiteral("450000")}, 0, 5},
        {"FECCTAD", {mar1, QStringLiteral("450000")}, 0, 1},
        {"FECCTA", {mar1}, 7, 7},
        {"FECCTAD", {mar1}, 5, 5},
        {"FECCTA", {mar2}, 2, 2},
        {"FECCTAD", {mar2}, 2, 2},
        {"FECCTA", {feb29}, 0, 7},
        {"FECCTAD", {feb29}, 0, 4},
        {"FECCTA", {mar4}, 0, 0},
        {"FECCTAD", {mar4}, 0, 6},
        {"FECCTAD", {QDate(2024, 1, 1)}, 0, 0},
        {"CTAFEC", {QStringLiteral("430001")}, 4, 4},
        {"CTAFECD", {QStringLiteral("430001")}, 2, 2},
        {"CTAFEC", {QStringLiteral("400002"), mar3}, 6, 6},
        {"CTAFECD", {QStringLiteral("400002"), mar3}, 6, 6},
        {"CTAFECD", {QStringLiteral("400002"), mar2}, 0, 3},
        {"CTAFEC", {QStringLiteral("")}, 7, 7},
        {"CTAFECD", {QStringLiteral("")}, 7, 7},
        {"CTAFECD", {QStringLiteral("5")}, 0, 2},
    };
    for (const Case &c : cases) {
        const std::string why =
            std::string(c.tag) + " " + QVariant(c.values).toStringList().join(u',').toStdString();
        t.setIndexName(QString::fromLatin1(c.tag));
        // The cursor is put on a real record first, so that a search that fails can be shown to
        // leave it where it was.
        t.last();
        const quint32 before = t.recNo();
        EXPECT_EQ(t.findKey(c.values), c.findKey != 0) << why;
        EXPECT_EQ(t.recNo(), c.findKey != 0 ? c.findKey : before) << why;
        t.findNearest(c.values);
        // Zero in the table stands for eof. The record number is compared only when a record was
        // reached.
        EXPECT_EQ(t.eof(), c.findNearest == 0) << why;
        if (c.findNearest != 0) {
            EXPECT_EQ(t.recNo(), c.findNearest) << why;
        }
    }

    // Start and end are given in the tag's order, so on a descending tag the start is the larger
    // key: FECCTAD runs from 2 March to 1 March. An empty list leaves that end open.
    struct Range {
        const char *tag;
        QVariantList start, end;
        // Excluding a partial key drops the whole group, not one entry. Starting after 1 March on
        // FECCTA skips records 7, 3, 1 and 5 and leaves 2 and 6; on FECCTAD it leaves just record
        // 4, of 28 February.
        bool startExcluded, endExcluded;
        std::vector<quint32> want;
    };
    const Range ranges[] = {
        {"FECCTA", {mar1}, {mar1}, false, false, {7, 3, 1, 5}},
        {"FECCTAD", {mar1}, {mar1}, false, false, {5, 1, 3, 7}},
        {"FECCTA", {mar1}, {mar2}, false, false, {7, 3, 1, 5, 2}},
        {"FECCTAD", {mar2}, {mar1}, false, false, {2, 5, 1, 3, 7}},
        {"FECCTA", {mar1}, {}, true, false, {2, 6}},
        {"FECCTAD", {mar1}, {}, true, false, {4}},
        {"FECCTA", {}, {mar1}, false, true, {4}},
        {"FECCTAD", {}, {mar1}, false, true, {6, 2}},
        {"CTAFECD",
         {QStringLiteral("430001")},
         {QStringLiteral("400002")},
         false,
         false,
         {2, 1, 4, 6, 3}},
    };
    for (const Range &r : ranges) {
        t.setIndexName(QString::fromLatin1(r.tag));
        // No cancelRange stands between the cases, so each setRange has to take the place of the
        // range before it.
        t.setRange(r.start, r.end, r.startExcluded, r.endExcluded);
        std::vector<quint32> got;
        for (t.first(); !t.eof(); t.next())
            got.push_back(t.recNo());
        EXPECT_EQ(got, r.want) << r.tag;
        // The count is checked against the list as well, since a range could be walked correctly
        // and still be counted wrongly at its ends.
        EXPECT_EQ(t.recordCount(), quint32(r.want.size())) << r.tag;
        std::vector<quint32> back;
        for (t.last(); !t.bof(); t.prior())
            back.insert(back.begin(), t.recNo());
        EXPECT_EQ(back, r.want) << r.tag;
    }
}

// A STR() tag with fewer decimals than its field keeps each number under the text the suite shows
// for it at those decimals: numbers shown alike lie together, a search or a range by one value
// finds every record shown as it, and none shown otherwise.
TEST_F(TableSearch, StrKeysOrderAndRangeAsTheirShownValues)
{
    db::TableLayout l;
    l.name = QStringLiteral("PRECIO");
    l.fields = {N("VALOR", 10, 3)};
    l.indexes = {{QStringLiteral("UNO"), QStringLiteral("STR(VALOR,8,1)"), false, false},
                 {QStringLiteral("DOS"), QStringLiteral("STR(VALOR,8,2)"), false, false}};
    Table t;
    openNew(t, l);
    // The values sit on and around the halves where rounding is decided, for one decimal (0.140,
    // 0.150, 0.160) and for two (2.670, 2.675, 2.680). As doubles 2.675 and 1.005 lie slightly
    // below what is written. Small negatives such as -0.040 test what becomes of the sign when the
    // digits shown are zero.
    const double values[] = {0.150,  -0.150, 2.675, 0.140,  0.160, -0.140, 2.670, 2.680,
                             -0.040, 0.040,  0.000, -2.675, 1.005, 1.010,  0.050, -0.050};
    for (double v : values) {
        t.append();
        t.field(0).setAsFloat(v);
        t.post();
    }
    const std::pair<const char *, int> tags[] = {{"UNO", 1}, {"DOS", 2}};
    for (const auto &[tag, decimals] : tags) {
        // The expected grouping comes from formatFixed, the suite's own number format, so the test
        // ties the index keys to it instead of listing the texts by hand.
        const auto shown = [decimals](double v) { return text::formatFixed(v, decimals); };
        t.setIndexName(QString::fromLatin1(tag));
        // Numbers shown alike lie together; positive ones in the order of what is shown.
        std::vector<QString> walked;
        for (t.first(); !t.eof(); t.next())
            walked.push_back(shown(t.field(0).asFloat()));
        std::set<QString> seen;
        // A text is entered in the set when a new run of it begins. If the walk gave 0.1, 0.2,
        // 0.1, the third entry would begin a second run, the insert would fail, and the text would
        // be reported as lying apart.
        for (size_t i = 0; i < walked.size(); ++i) {
            if (i == 0 || walked[i] != walked[i - 1]) {
                EXPECT_TRUE(seen.insert(walked[i]).second)
                    << tag << ": " << walked[i].toStdString() << " apart";
            }
            // Order is asked for only between neighbours without a minus sign. The keys are text,
            // and as text -0.1 comes before -0.2, the reverse of their values.
            if (i > 0 && !walked[i].startsWith(u'-') && !walked[i - 1].startsWith(u'-')) {
                EXPECT_LE(text::strToFloat(walked[i - 1]), text::strToFloat(walked[i])) << tag;
            }
        }
        for (size_t k = 0; k < std::size(values); ++k) {
            const double v = values[k];
            // Record numbers follow the order of the array, so entry r is record r + 1. The set
            // holds the records shown as v is; its smallest member is where findKey must land, as
            // equal keys are kept in record number order.
            std::set<quint32> want;
            for (size_t r = 0; r < std::size(values); ++r)
                if (shown(values[r]) == shown(v))
                    want.insert(quint32(r + 1));
            const std::string why =
                std::string(tag) + " " + shown(v).toStdString() + " from " + std::to_string(v);
            ASSERT_TRUE(t.findKey({v})) << why;
            EXPECT_EQ(t.recNo(), *want.begin()) << why;
            t.setRange({v}, {v});
            std::set<quint32> got;
            for (t.first(); !t.eof(); t.next())
                got.insert(t.recNo());
            EXPECT_EQ(got, want) << why;
            // The range must go before the next value is tried, because findKey looks only inside
            // the range in force.
            t.cancelRange();
        }
    }
}

// Ranges on a tag with repeated dates. The FECHA order is record 5 (blank), 2 and 4 (5 January), 1
// (10 January), 3 (1 February), 6 (1 March).
TEST_F(TableSearch, RangesWithIncludedExcludedAndOpenEnds)
{
    Table t;
    fill(t);
    t.setIndexName(QStringLiteral("FECHA"));
    struct Case {
        QVariantList start, end;
        bool startExcluded, endExcluded;
        QStringList want;
    };
    const QDate d5(2026, 1, 5), d10(2026, 1, 10), f1(2026, 2, 1);
    // An excluded end leaves out every record with that date: excluding 5 January at the start
    // drops both records 2 and 4. With an open start the blank date is inside the range. The last
    // case starts after all the dates and must give an empty view with a count of 0.
    const Case cases[] = {
        {{d5}, {f1}, false, false, {"   0000001", "B  0000001", "A  0000002", "A  0000001"}},
        {{d5}, {f1}, false, true, {"   0000001", "B  0000001", "A  0000002"}},
        {{d5}, {f1}, true, false, {"A  0000002", "A  0000001"}},
        {{}, {d10}, false, true, {"   0000002", "   0000001", "B  0000001"}},
        {{d10}, {}, false, false, {"A  0000002", "A  0000001", "A  0000003"}},
        {{QDate(2027, 1, 1)}, {}, false, false, {}},
    };
    for (const Case &c : cases) {
        t.setRange(c.start, c.end, c.startExcluded, c.endExcluded);
        EXPECT_EQ(walk(t), c.want);
        EXPECT_EQ(t.recordCount(), quint32(c.want.size()));
        QStringList back;
        for (t.last(); !t.bof(); t.prior())
            back.prepend(t.fieldByName(QStringLiteral("NUMERO")).asString());
        EXPECT_EQ(back, c.want);
    }
    t.setRange({d5}, {d5});
    // Record 1 does have 10 January, so it is the range alone that makes this search fail.
    EXPECT_FALSE(t.findKey({d10})); // outside the range
    t.cancelRange();
    EXPECT_EQ(t.recordCount(), 6u);
}

// The filter is kept as text and applied on top of the active tag and range. A star at the end of
// the quoted value matches by prefix; without it the whole value must match.
TEST_F(TableSearch, PrefixFilterIsKeptAsTextAndCombines)
{
    Table t;
    fill(t);
    // Lower case sorts among the upper-case numbers; the filter compares bytes.
    add(t, QStringLiteral("a  0000002"), QStringLiteral("x"), QStringLiteral("FRU"),
        QDate(2026, 1, 10), 1);
    // This repeats a number already stored, so the filtered walk has to return both records with A
    // 0000001.
    add(t, QStringLiteral("A  0000001"), QStringLiteral("x"), QStringLiteral("FRU"),
        QDate(2026, 1, 10), 1);
    t.setIndexName(QStringLiteral("NUMERO"));
    t.setFilter(QStringLiteral("NUMERO = 'A  *'"));
    EXPECT_EQ(walk(t).size(), 8); // not filtered yet
    t.setFiltered(true);
    EXPECT_EQ(t.filter(), QStringLiteral("NUMERO = 'A  *'"));
    EXPECT_EQ(walk(t), (QStringList{"A  0000001", "A  0000001", "A  0000002", "A  0000003"}));
    EXPECT_EQ(t.recordCount(), 4u);
    t.last(); // the last number of the series, as the numbering does
    EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO")).asString(), QStringLiteral("A  0000003"));
    // Filtering is already on, so a new filter text must take effect at once, without another
    // setFiltered call.
    t.setFilter(QStringLiteral("NUMERO = 'a  *'"));
    EXPECT_EQ(walk(t), (QStringList{"a  0000002"}));
    t.setFilter(QStringLiteral("NUMERO = 'A  0000002'"));
    EXPECT_EQ(walk(t), (QStringList{"A  0000002"}));
    EXPECT_EQ(t.recordCount(), 1u);
    // Two filters set in a row with no movement between them: the view must follow the second and
    // keep nothing of the first.
    t.setFilter(QStringLiteral("NUMERO = 'A  *'"));
    t.setFilter(QStringLiteral("NUMERO = '   *'"));
    EXPECT_EQ(walk(t), (QStringList{"   0000001", "   0000002"}));
    QStringList back;
    for (t.last(); !t.bof(); t.prior())
        back.prepend(t.fieldByName(QStringLiteral("NUMERO")).asString());
    EXPECT_EQ(back, (QStringList{"   0000001", "   0000002"}));
    EXPECT_FALSE(t.findKey({QStringLiteral("A  0000001")})); // filtered out
    // Here the filter is on a field the active tag does not hold, together with a range. Of the
    // five FRU records, number A  0000003 falls outside the range with its date of 1 March, which
    // leaves four. Three of them share 10 January and come in record order 1, 7, 8.
    t.setFilter(QStringLiteral("FAMILIA = 'FRU'"));
    t.setIndexName(QStringLiteral("FECHA"));
    t.setRange({QDate(2026, 1, 1)}, {QDate(2026, 2, 1)});
    EXPECT_EQ(walk(t), (QStringList{"A  0000002", "a  0000002", "A  0000001", "A  0000001"}));
    EXPECT_EQ(t.recordCount(), 4u);
    EXPECT_ENGINE_ERROR(t.setFilter(QStringLiteral("NUMERO > 3")), db::ErrorCode::InvalidParameter);
    // Kept across close and open, as the browse windows rely on.
    t.setFilter(QStringLiteral("NUMERO = 'B  *'"));
    t.close();
    t.open();
    EXPECT_TRUE(t.filtered());
    EXPECT_EQ(walk(t), (QStringList{"B  0000001"}));
}

// A count adds up whole leaves and looks inside only the leaf where its range ends (and every key
// under a prefix filter): over thousands of records and several tree levels it must agree with a
// walk for every kind of range end, on text, date and number tags, a descending one too.
TEST_F(TableSearch, CountsOverManyLeavesAgreeWithTheWalk)
{
    db::TableLayout l = invoiceLayout();
    l.indexes.append({QStringLiteral("INVERSO"), QStringLiteral("NUMERO"), false, true});
    Table t;
    openNew(t, l);
    // The fixed seed gives the same draws on each run, so a failing probe can be repeated.
    QRandomGenerator rng(41);
    static const char *series[] = {"A  ", "a  ", "B  ", "   ", "AB "};
    {
        // The posts are made as one group, which counts as written once commit() is called. With 5
        // series of 400 numbers there are 2000 possible keys for 3000 records, so repeated keys
        // are certain.
        db::WriteGroup group(folder());
        for (int i = 0; i < 3000; ++i)
            add(t,
                QStringLiteral("%1%2")
                    .arg(QLatin1String(series[rng.bounded(5)]))
                    .arg(rng.bounded(400), 7, 10, QChar(u'0')),
                QStringLiteral("n"), QStringLiteral("F"),
                QDate(2026, 1, 1).addDays(rng.bounded(300)), rng.bounded(2000) - 1000);
        group.commit();
    }
    // Records 5, 16, 27 and so on are deleted, 273 of them, which leaves 2727 and takes entries
    // out of leaves all over the trees.
    for (int r = 5; r <= 3000; r += 11) { // deleted records are in no tag
        t.setRecNo(quint32(r));
        t.deleteRecord();
    }
    // The plain count the fast one is held against. It moves the cursor to eof, which does no harm
    // here because recordCount() is asked for the whole view and not from a position.
    const auto walked = [&] {
        quint32 n = 0;
        for (t.first(); !t.eof(); t.next())
            ++n;
        return n;
    };
    // Draws a range end somewhat wider than the stored values: dates from 10 days before the
    // first, totals from -1100 to 1099 against -1000 to 999, numbers up to 419 against 399. Some
    // ends therefore fall off the tree or between two keys.
    const auto someKey = [&](const char *tag) -> QVariant {
        const QString which = QString::fromLatin1(tag);
        if (which == QLatin1String("FECHA"))
            return QDate(2026, 1, 1).addDays(rng.bounded(320) - 10);
        if (which == QLatin1String("TOTAL"))
            return double(rng.bounded(2200) - 1100);
        return QStringLiteral("%1%2")
            .arg(QLatin1String(series[rng.bounded(5)]))
            .arg(rng.bounded(420), 7, 10, QChar(u'0'));
    };
    for (const char *tag : {"NUMERO", "FECHA", "TOTAL", "INVERSO"}) {
        t.setIndexName(QString::fromLatin1(tag));
        EXPECT_EQ(t.recordCount(), walked()) << tag;
        for (int probe = 0; probe < 40; ++probe) {
            QVariantList start, end;
            // About one end in five is left open. The two ends are drawn apart from each other, so
            // the start may lie after the end; count and walk must agree on that too.
            if (rng.bounded(5) != 0)
                start = {someKey(tag)};
            if (rng.bounded(5) != 0)
                end = {someKey(tag)};
            t.setRange(start, end, rng.bounded(2) == 0, rng.bounded(2) == 0);
            ASSERT_EQ(t.recordCount(), walked()) << tag << " probe " << probe;
        }
        t.cancelRange();
    }
    t.setIndexName(QStringLiteral("NUMERO"));
    // The prefix A* takes in both the A and the AB series, while 'A  *' takes in the first alone.
    // The last filter has no star and asks for one exact number.
    for (const char *filter : {"NUMERO = 'A  *'", "NUMERO = 'a  *'", "NUMERO = 'A*'",
                               "NUMERO = '   *'", "NUMERO = 'B  0000017'"}) {
        t.setFilter(QString::fromLatin1(filter));
        t.setFiltered(true);
        EXPECT_EQ(t.recordCount(), walked()) << filter;
        // Range and prefix are combined. For the blank series nothing is left, because its numbers
        // sort before A  0000100, so the count has to come out as 0.
        t.setRange({QStringLiteral("A  0000100")}, {QStringLiteral("B  0000300")});
        EXPECT_EQ(t.recordCount(), walked()) << filter << " in a range";
        t.cancelRange();
        t.setFiltered(false);
    }
}

// A unique tag does not refuse a second record with the same key: the record is stored and simply
// has no entry. With this tag active, walk and count therefore show 2 records of the 3 in the
// table.
TEST_F(TableSearch, UniqueTagIndexesTheFirstRecordOfEachKey)
{
    db::TableLayout l = invoiceLayout();
    l.indexes.append({QStringLiteral("FAMILIA"), QStringLiteral("FAMILIA"), true, false});
    Table t;
    openNew(t, l);
    add(t, QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("FRU"), QDate(), 1);
    add(t, QStringLiteral("2"), QStringLiteral("y"), QStringLiteral("FRU"), QDate(),
        2); // stored, no entry
    add(t, QStringLiteral("3"), QStringLiteral("z"), QStringLiteral("VER"), QDate(), 3);
    EXPECT_EQ(t.recordCount(), 3u);
    t.setIndexName(QStringLiteral("FAMILIA"));
    EXPECT_EQ(walk(t), (QStringList{"1", "3"}));
    EXPECT_EQ(t.recordCount(), 2u);
    EXPECT_EQ(t.checkIndexes(), QStringList());
    // The holder goes: the other record with the key takes its place.
    t.findKey({QStringLiteral("FRU")});
    t.deleteRecord();
    EXPECT_EQ(walk(t), (QStringList{"2", "3"}));
    EXPECT_EQ(t.checkIndexes(), QStringList());
}

// Tags are built from rows that already exist, and one is dropped while it is the active one.
TEST_F(TableSearch, TagsAreAddedAndDroppedOnATableWithRows)
{
    Table t;
    db::TableLayout l = clientLayout();
    openNew(t, l); // no index at all
    // 7919 shares no factor with 1000, so the 300 codes are all different and come scattered:
    // 000000, 000919, 000838 and so on. They are six digits wide, which is why a plain string sort
    // can stand in for the tag's order below.
    for (int i = 0; i < 300; ++i)
        addClient(t, QString::number((i * 7919) % 1000).rightJustified(6, '0'),
                  QStringLiteral("n%1").arg(i));
    EXPECT_TRUE(t.indexNames().isEmpty());
    t.addIndex({QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false});
    t.addIndex({QStringLiteral("NOMBRE"), QStringLiteral("UPPER(NOMBRE)"), false, true});
    EXPECT_EQ(t.indexNames(), (QStringList{"CODIGO", "NOMBRE"}));
    // The table itself has to record that it now has an index, as it was created with none.
    EXPECT_TRUE(t.tableFile().productionIndex());
    EXPECT_EQ(t.checkIndexes(), QStringList());
    t.setIndexName(QStringLiteral("CODIGO"));
    const QStringList codes = walk(t, "CODIGO");
    QStringList sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(codes, sorted);
    EXPECT_EQ(codes.size(), 300);
    // CODIGO is the active tag at this point. Dropping it must leave the cursor without a tag, and
    // NOMBRE must come through intact.
    t.deleteIndex(QStringLiteral("CODIGO"));
    EXPECT_EQ(t.indexName(), QString());
    EXPECT_EQ(t.indexNames(), (QStringList{"NOMBRE"}));
    t.regenerateIndexes();
    EXPECT_EQ(t.checkIndexes(), QStringList());
    t.close();
    // A second cursor opened later sees the same tags.
    Table u;
    u.setDatabaseName(folder());
    u.setTableName(QStringLiteral("cliente"));
    u.open();
    EXPECT_EQ(u.indexNames(), (QStringList{"NOMBRE"}));
}

// Changes the index file by hand with the cursor closed, then opens again to see how the change is
// reported. checkIndexes() returns a list of findings, so an empty list means that the index
// agrees with the table.
TEST_F(TableSearch, MissingOrDamagedIndexIsReportedOnOpen)
{
    Table t;
    fill(t);
    t.close();
    const QString mdx = path(QStringLiteral("INGRESO1.MDX"));
    QByteArray bytes = readAll(mdx);
    QByteArray bad = bytes;
    bad[28] = 99; // tag count
    writeAll(mdx, bad);
    EXPECT_ENGINE_ERROR(t.open(), db::ErrorCode::IndexHeaderCorrupt);
    QFile::remove(mdx);
    // A missing index file also stops the open, with its own error code, instead of giving a table
    // that quietly has no tags.
    EXPECT_ENGINE_ERROR(t.open(), db::ErrorCode::IndexOutOfDate);
    // A damaged block: opening works (headers are sound), the walk reports it, the rebuild mends it.
    db::ProductionIndex::create(path(QStringLiteral("INGRESO1.DBF")), invoiceLayout().indexes);
    bytes = readAll(mdx);
    // Both offsets are read from the file as a two-byte block number, low byte first, times 512:
    // bytes 4 and 0 would give block 4, at offset 2048. The quint8 casts matter because char may
    // be signed, and a byte above 127 would otherwise turn into a negative number.
    const int header = (quint8(bytes[544]) | (quint8(bytes[545]) << 8)) * 512;
    const int root = (quint8(bytes[header]) | (quint8(bytes[header + 1]) << 8)) * 512;
    bytes[root] = char(0x7F); // the root leaf claims 127 keys
    writeAll(mdx, bytes);
    // The tag is chosen while the table is closed, so open() itself goes to the tag's first record
    // and meets the damaged block. With no tag chosen the same file opens, and checkIndexes() is
    // what finds the damage.
    t.setIndexName(QStringLiteral("NUMERO"));
    EXPECT_ENGINE_ERROR(t.open(), db::ErrorCode::IndexCorrupt);
    t.setIndexName(QString());
    t.open();
    EXPECT_FALSE(t.checkIndexes().isEmpty());
    t.close();
    db::ProductionIndex::rebuild(path(QStringLiteral("INGRESO1.DBF")));
    t.open();
    EXPECT_EQ(t.checkIndexes(), QStringList());
    t.close();
    QFile::remove(mdx);
    // Rebuilt from the table's rows with the declared tags.
    db::ProductionIndex::create(path(QStringLiteral("INGRESO1.DBF")), invoiceLayout().indexes);
    t.open();
    EXPECT_EQ(t.checkIndexes(), QStringList());
}

// Thousands of random appends, edits and deletes through cursors, checked after each batch: every
// tag walks the model's order and the index check finds nothing.
TEST_F(TableSearch, CursorWritesKeepEveryTagInStep)
{
    Table t;
    openNew(t, invoiceLayout());
    Table other; // a second cursor on the same file, writing too
    other.setDatabaseName(folder());
    other.setTableName(QStringLiteral("ingreso1"));
    other.open();
    QRandomGenerator rng(99);
    // What the table should hold, kept beside it. Two cursors write to the file, but both are
    // checked against this one map.
    std::map<quint32, QString> model; // recNo -> NUMERO
    // The names differ from one another just in case or accents, or are empty, so the UPPER() tag
    // gets many keys that are equal or close together.
    const char *names[] = {"Peña", "PENA", "Álvarez", "alvarez", "Ñu", "Nube", "Oca", ""};
    for (int batch = 0; batch < 10; ++batch) {
        for (int op = 0; op < 150; ++op) {
            Table &c = rng.bounded(2) ? t : other;
            // The check at the end of a batch leaves t on the NUMERO tag. Each operation starts
            // again from record order before it picks its record by number.
            c.setIndexName(QString());
            const int what = rng.bounded(10);
            const QString numero = QStringLiteral("%1%2")
                                       .arg(QChar(u'A' + rng.bounded(3)))
                                       .arg(rng.bounded(200), 9, 10, QChar(u'0'));
            // Half the draws append, three in ten edit and two in ten delete. With fewer than 3
            // records it appends in any case, so an edit or a delete has a record to choose and
            // the model is not empty when it is probed below.
            if (what < 5 || model.size() < 3) {
                add(c, numero, QString::fromUtf8(names[rng.bounded(8)]),
                    QStringLiteral("F%1").arg(rng.bounded(4)),
                    QDate(2026, 1, 1).addDays(rng.bounded(30)), rng.bounded(1000) / 10.0);
                model[c.recNo()] = numero;
            } else {
                auto it = model.begin();
                std::advance(it, rng.bounded(int(model.size())));
                c.setRecNo(it->first);
                if (what < 8) {
                    c.edit();
                    c.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
                    // Half the edits move the date as well, so that one post has to shift entries
                    // in two or more tags.
                    if (rng.bounded(2))
                        c.fieldByName(QStringLiteral("FECHA"))
                            .setAsDate(QDate(2026, 2, 1).addDays(rng.bounded(5)));
                    c.post();
                    it->second = numero;
                } else {
                    c.deleteRecord();
                    model.erase(it);
                }
            }
        }
        // The check is made through t, although about half the writes came from the other cursor,
        // so t must see those too.
        ASSERT_EQ(t.checkIndexes(), QStringList()) << "batch " << batch;
        t.setIndexName(QStringLiteral("NUMERO"));
        // Pairs of number and record number sort by number first and then by record, which is the
        // tag's own rule for equal keys. The numbers fill the field's 10 characters and hold
        // capitals and digits alone, so comparing strings gives the tag's order.
        std::vector<std::pair<QString, quint32>> want;
        for (const auto &[r, n] : model)
            want.emplace_back(n, r);
        std::sort(want.begin(), want.end());
        std::vector<std::pair<QString, quint32>> got;
        for (t.first(); !t.eof(); t.next())
            got.emplace_back(t.fieldByName(QStringLiteral("NUMERO")).asString(), t.recNo());
        ASSERT_EQ(got, want) << "batch " << batch;
        EXPECT_EQ(t.recordCount(), quint32(model.size()));
        // Searches land where the model says.
        for (int probe = 0; probe < 10; ++probe) {
            const auto &target = want[size_t(rng.bounded(int(want.size())))];
            ASSERT_TRUE(t.findKey({target.first}));
            // Several records may have the number that was drawn. The first pair with it has the
            // lowest record number, and that is where findKey must stop.
            const auto firstOfKey = std::find_if(
                want.begin(), want.end(), [&](const auto &e) { return e.first == target.first; });
            EXPECT_EQ(t.recNo(), firstOfKey->second);
        }
    }
}

// A write of the index that fails leaves the post to be repeated; the index ends in step.
TEST_F(TableSearch, FailedIndexWriteIsReportedAndMendedByTheNextPost)
{
    Table t;
    fill(t);
    t.setIndexName(QStringLiteral("NUMERO"));
    // Every write of the post in turn fails (the record, the table header, each index block).
    for (int okBefore = 0; okBefore < 8; ++okBefore) {
        const QString numero = QStringLiteral("C  %1").arg(okBefore, 7, 10, QChar(u'0'));
        // The same record is edited in each round and is found by its latest number: B  0000001 in
        // the first, then the C number given by the round before. The second search runs only when
        // the first finds nothing.
        ASSERT_TRUE(t.findKey({QStringLiteral("B  0000001")}) ||
                    t.findKey({QStringLiteral("C  %1").arg(okBefore - 1, 7, 10, QChar(u'0'))}));
        t.edit();
        t.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        t.fieldByName(QStringLiteral("NOMBREF"))
            .setAsString(QStringLiteral("Zoe %1").arg(okBefore));
        {
            // The fault lasts until the end of this block. The retry has to stay outside it, or it
            // would fail as well.
            db::WriteFault fault(okBefore, db::WriteFault::Kind::Fail, true);
            try {
                t.post();
            } catch (const db::EngineError &e) {
                EXPECT_EQ(e.code(), db::ErrorCode::WriteError);
            }
        }
        // The state tells what the failure left behind. Still in Edit, the record waits to be
        // posted again; in another state the post has gone through, and a second one would have
        // nothing to store.
        if (t.state() == Table::State::Edit)
            t.post(); // the user tries again
        ASSERT_EQ(t.checkIndexes(), QStringList()) << "failing write " << okBefore;
        ASSERT_TRUE(t.findKey({numero})) << okBefore;
    }
    // Appends too: a record that reached the file is not stored twice by posting again.
    for (int okBefore = 0; okBefore < 8; ++okBefore) {
        // Taken before the fault, so the later comparison can demand exactly one more live record,
        // whether add() succeeded at once or had to be posted again.
        const quint32 before = t.tableFile().liveRecordCount();
        {
            db::WriteFault fault(okBefore, db::WriteFault::Kind::Fail, true);
            try {
                add(t, QStringLiteral("D  %1").arg(okBefore, 7, 10, QChar(u'0')),
                    QStringLiteral("x"), QStringLiteral("FRU"), QDate(), 1);
            } catch (const db::EngineError &) {
            }
        }
        // The error is let go above because the outcome is judged here: if the cursor is still in
        // Insert, posting again must finish the append without storing the record a second time.
        if (t.state() == Table::State::Insert)
            t.post();
        EXPECT_EQ(t.tableFile().liveRecordCount(), before + 1) << "failing write " << okBefore;
        ASSERT_EQ(t.checkIndexes(), QStringList()) << "failing write " << okBefore;
    }
    t.close();
    t.open();
    EXPECT_EQ(t.checkIndexes(), QStringList());
}

// Perl's XBase reads the tags of a table made through the engine.
TEST_F(TableSearch, PerlXBaseListsTheTagsOfATable)
{
    const QString dump = QStandardPaths::findExecutable(QStringLiteral("index_dump"));
    if (dump.isEmpty())
        GTEST_SKIP() << "index_dump (libdbd-xbase-perl) is not installed";
    // The table is closed before another program reads its files.
    Table t;
    fill(t);
    t.close();
    QProcess p;
    p.start(dump, {path(QStringLiteral("INGRESO1.MDX")), QStringLiteral("NUMERO")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Each line holds a key and its record number, so this checks the order of the keys and also
    // where they point: A  0000001 is record 3 because fill() added it third.
    EXPECT_EQ(QString::fromLatin1(p.readAllStandardOutput()),
              QStringLiteral("   0000001 2\n   0000002 5\nA  0000001 3\nA  0000002 1\nA  0000003 "
                             "6\nB  0000001 4\n"));
    // Its table reader walks a tag in order from a key it finds (dates come out in date order).
    const QString perl = QStandardPaths::findExecutable(QStringLiteral("perl"));
    // Prints NUMERO for each row the index hands over. Given a key it starts at that key and goes
    // on to the end of the tag; with an empty key it walks the whole tag.
    const QString script = QStringLiteral(
        "use XBase; my ($dbf, $mdx, $tag, $key) = @ARGV; my $t = XBase->new($dbf) or die "
        "XBase->errstr;"
        "my $c = $t->prepare_select_with_index([$mdx, $tag], 'NUMERO') or die $t->errstr;"
        "$c->find_eq($key) if length $key; while (my @r = $c->fetch) { print \"@r\\n\" }");
    auto select = [&](const QString &tag, const QString &key) {
        QProcess q;
        q.start(perl, {QStringLiteral("-e"), script, path(QStringLiteral("INGRESO1.DBF")),
                       path(QStringLiteral("INGRESO1.MDX")), tag, key});
        EXPECT_TRUE(q.waitForFinished(60000));
        EXPECT_EQ(q.exitCode(), 0) << q.readAllStandardError().toStdString();
        return QString::fromLatin1(q.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };
    // The walk does not stop after the equal record: the two numbers that sort after A  0000002
    // follow it.
    EXPECT_EQ(select(QStringLiteral("NUMERO"), QStringLiteral("A  0000002")),
              (QStringList{"A  0000002", "A  0000003", "B  0000001"}));
    EXPECT_EQ(select(QStringLiteral("FECHA"), QString()),
              (QStringList{"   0000002", "   0000001", "B  0000001", "A  0000002", "A  0000001",
                           "A  0000003"}));
}

// A series filter ("CODIGO = 'R  *'") while the cursor walks another tag (the customers') is
// decided on the entries of the tag that CODIGO leads, reading no record to skip the others. The
// view must be exactly the one the same filter gives tested record by record: its walks both
// ways, count, positions, ends and searches, for a series of a few records, one of nearly every
// record and two of about half, under a range too; and it follows the writes of this process's
// cursors (a record moved into the series, a member renamed, one deleted) and of another process
// (records appended, a group seen only once it commits, a record deleted).
class FilterOnAnotherTag : public DbTest {
protected:
    // CODIGO is the field the filters name and NOMBRE the tag that is walked. CODIGO has to stay
    // the first field, because expectSameView looks for it at the start of the record.
    static db::TableLayout layout(const QString &name)
    {
        db::TableLayout l;
        l.name = name;
        l.fields = {C("CODIGO", 10), C("NOMBRE", 20)};
        l.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
                     {QStringLiteral("NOMBRE"), QStringLiteral("UPPER(NOMBRE)"), false, false}};
        return l;
    }
    // The table with that many records of each series, their names spread over a few hundred
    // (equal names in several series), in a random order of records.
    void fill(Table &t, const QString &name, const std::map<QString, int> &series)
    {
        openNew(t, layout(name));
        std::vector<QString> codes;
        // The numbers are not padded with zeros, so the series "R  " with 7 records gives R  1 to
        // R  7, and the prefix "R  1" matches a single one of them.
        for (const auto &[serie, count] : series)
            for (int i = 1; i <= count; ++i)
                codes.push_back(serie + QString::number(i));
        QRandomGenerator rng(7);
        std::shuffle(codes.begin(), codes.end(), std::mt19937(7));
        db::WriteGroup group(folder());
        for (const QString &code : codes) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(code);
            t.fieldByName(QStringLiteral("NOMBRE"))
                .setAsString(QStringLiteral("Cliente %1").arg(rng.bounded(300)));
            t.post();
        }
        group.commit();
    }
    // Both directions return the records in forward order, as the backward walk inserts at the
    // front, so either result can be compared with the same list.
    static std::vector<quint32> walk(Table &t, bool forward)
    {
        std::vector<quint32> out;
        if (forward) {
            for (t.first(); !t.eof(); t.next())
                out.push_back(t.recNo());
        } else {
            for (t.last(); !t.bof(); t.prior())
                out.insert(out.begin(), t.recNo());
        }
        return out;
    }
    // The cursor on the tag under the text filter against one on the same tag whose filter is
    // tested on each record.
    void expectSameView(Table &t, const QString &serie, const QVariantList &from = {},
                        const QVariantList &to = {})
    {
        SCOPED_TRACE(("series '" + serie + "'").toStdString());
        Table ref;
        // The reference cursor walks the same tag but tests the bytes of each record, so it does
        // not depend on how the text filter is worked out. It is opened anew on each call and so
        // reads the table as it is after the latest writes.
        ref.open(folder(), t.tableName(), QStringLiteral("NOMBRE"), Table::Access::ReadOnly);
        const QByteArray want = serie.toLatin1();
        // The first byte of a dBASE record is its deletion mark, so the first field, CODIGO,
        // begins at offset 1. The comparison is by bytes, which keeps the series R and r apart.
        ref.setRecordFilter([want](QByteArrayView rec) { return rec.sliced(1).startsWith(want); });
        t.setIndexName(QStringLiteral("NOMBRE"));
        t.setFilter(QStringLiteral("CODIGO = '") + serie + QStringLiteral("*'"));
        t.setFiltered(true);
        if (!from.isEmpty() || !to.isEmpty()) {
            t.setRange(from, to);
            ref.setRange(from, to);
        }
        const std::vector<quint32> view = walk(ref, true);
        ASSERT_EQ(walk(t, true), view);
        EXPECT_EQ(walk(t, false), view);
        EXPECT_EQ(t.recordCount(), quint32(view.size()));
        EXPECT_EQ(t.isEmpty(), view.empty());
        // Small views are tested at every position and large ones at about 40: with 7 records the
        // step is 1, with 2500 it is 63. Positions count from 1, hence i + 1.
        for (size_t i = 0; i < view.size(); i += 1 + view.size() / 40) {
            t.setRecNo(view[i]);
            EXPECT_EQ(t.seqNo(), quint32(i + 1)) << "record " << view[i];
            // Moving to the first record in between makes setSeqNo do the work of getting back,
            // instead of finding the cursor already in place.
            t.first();
            ASSERT_TRUE(t.setSeqNo(quint32(i + 1)));
            EXPECT_EQ(t.recNo(), view[i]) << "position " << i + 1;
        }
        // One past the last position must be refused. For an empty view this asks for position 1,
        // and the lines after it expect record number 0.
        EXPECT_FALSE(t.setSeqNo(quint32(view.size() + 1)));
        t.last();
        EXPECT_EQ(t.recNo(), view.empty() ? 0u : view.back());
        // The searches cover an empty text, names in other cases, and a text after all the names.
        // Both cursors are moved alike, and record numbers are compared only when the reference
        // has a record to compare with.
        for (const char *typed : {"", "CLIENTE 1", "cliente 15", "Cliente 299", "Cliente 3", "Z"}) {
            t.findNearest({QString::fromLatin1(typed)});
            ref.findNearest({QString::fromLatin1(typed)});
            EXPECT_EQ(t.eof(), ref.eof()) << typed;
            if (!ref.eof()) {
                EXPECT_EQ(t.recNo(), ref.recNo()) << typed;
            }
            const bool found = t.findKey({QString::fromLatin1(typed)});
            EXPECT_EQ(found, ref.findKey({QString::fromLatin1(typed)})) << typed;
            if (found) {
                EXPECT_EQ(t.recNo(), ref.recNo()) << typed;
            }
        }
        // The range is lifted, but the tag and the filter stay on.
        // FollowsTheWritesOfThisProcessAndOfAnother relies on that when it asks t for its count or
        // first record after this call.
        if (!from.isEmpty() || !to.isEmpty())
            t.cancelRange();
    }
};

TEST_F(FilterOnAnotherTag, GivesTheViewOfTheFilterTestedOnEachRecord)
{
    // A few outside a large series; two of about half (more than are ordered by key either way).
    Table t;
    fill(t, QStringLiteral("MUCHOS"), {{"   ", 2500}, {"R  ", 7}, {"r  ", 30}});
    // X matches nothing and "R  1" matches one record, so an empty view and a view of one are
    // covered along with the small and the large series.
    for (const char *serie : {"   ", "R  ", "r  ", "X  ", "R  1"})
        expectSameView(t, QString::fromLatin1(serie));
    // Names are ordered as text, so this range also takes in names such as CLIENTE 10 and CLIENTE
    // 199, which sort between its two ends.
    expectSameView(t, QStringLiteral("   "), {QStringLiteral("CLIENTE 1")},
                   {QStringLiteral("CLIENTE 2")});
    expectSameView(t, QStringLiteral("R  "), {QStringLiteral("CLIENTE 1")}, {});
    Table mitades;
    // Of 4355 records 2200 and 2150 belong to the two large series, so neither the members nor the
    // others are few.
    fill(mitades, QStringLiteral("MITADES"), {{"A  ", 2200}, {"B  ", 2150}, {"R  ", 5}});
    for (const char *serie : {"A  ", "B  ", "R  "})
        expectSameView(mitades, QString::fromLatin1(serie));
}

// One cursor stays open with its filter while others write, and expectSameView compares it each
// time with a newly opened one. The R series starts with 4 members and its count is followed
// through each change.
TEST_F(FilterOnAnotherTag, FollowsTheWritesOfThisProcessAndOfAnother)
{
    Table t;
    fill(t, QStringLiteral("ESCRITOS"), {{"   ", 2100}, {"R  ", 4}});
    expectSameView(t, QStringLiteral("R  "));
    // Another cursor of this process moves a record into the series, renames a member (its
    // place in the customers' order changes) and deletes another.
    Table other;
    other.open(folder(), QStringLiteral("ESCRITOS"), QStringLiteral("CODIGO"));
    ASSERT_TRUE(other.findKey({QStringLiteral("   17")}));
    other.edit();
    other.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("R  99"));
    other.post();
    expectSameView(t, QStringLiteral("R  "));
    // The record that moved to R  99 has to leave the blank series as well as join the other one.
    expectSameView(t, QStringLiteral("   "));
    ASSERT_TRUE(other.findKey({QStringLiteral("R  2")}));
    other.edit();
    // The code does not change here, only the place in the walked tag: AAA sorts before the names
    // that begin with Cliente, so R  2 must become the first record of the view.
    other.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("AAA primero"));
    other.post();
    expectSameView(t, QStringLiteral("R  "));
    t.first();
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("R  2"));
    ASSERT_TRUE(other.findKey({QStringLiteral("R  3")}));
    other.deleteRecord();
    expectSameView(t, QStringLiteral("R  "));
    EXPECT_EQ(t.recordCount(), 4u);

    // Another process: records appended to the series, then a group seen only once it commits,
    // then a record deleted.
    const auto worker = [&](QStringList args) {
        args.insert(1, folder());
        args.insert(2, QStringLiteral("ESCRITOS"));
        return args;
    };
    {
        Worker w(worker({QStringLiteral("append"), QStringLiteral("3"), QStringLiteral("R  5")}));
        w.finish();
    }
    expectSameView(t, QStringLiteral("R  "));
    EXPECT_EQ(t.recordCount(), 7u);
    {
        Worker w(
            worker({QStringLiteral("groupwrite"), QStringLiteral("R  7"), QStringLiteral("2")}));
        // The worker prints this line once its records are written but not committed. Without
        // waiting for it, the count below might be taken before the worker had written anything
        // and would prove nothing.
        ASSERT_EQ(w.line(), QStringLiteral("written"));
        EXPECT_EQ(t.recordCount(), 7u) << "not committed yet";
        expectSameView(t, QStringLiteral("R  "));
        // finish() lets the worker commit and end. After it the two records must show, taking the
        // count from 7 to 9.
        w.finish();
    }
    expectSameView(t, QStringLiteral("R  "));
    EXPECT_EQ(t.recordCount(), 9u);
    t.first();
    // The record number is noted before the worker runs, since the other process is told which
    // record to delete by its number.
    const quint32 gone = t.recNo();
    {
        Worker w(worker({QStringLiteral("delete"), QString::number(gone)}));
        w.finish();
    }
    expectSameView(t, QStringLiteral("R  "));
    EXPECT_EQ(t.recordCount(), 8u);
    expectSameView(t, QStringLiteral("   "));
}
