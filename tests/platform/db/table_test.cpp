// Cursor behaviour: creating, opening by any name, moving, reading and writing fields, states.
#include "dbtest.h"

#include "platform/db/dbfformat.h"
#include "platform/db/order.h"
#include "platform/db/recordwatch.h"
#include "platform/db/tablefile.h"
#include "platform/db/writegroup.h"

#include <memory>
#include <random>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbtest;
using db::ErrorCode::RecordLocked;

namespace {

// The fixture adds nothing of its own to DbTest. Inside the tests the bare name Table means this
// fixture, so the cursor class has to be written as db::Table throughout.
class Table : public DbTest {};

// The layout is named in lower case while the file must come out as CLIENTE.DBF. Every lookup then
// has to reach that one file, with or without the extension and in mixed case, even where the file
// system tells cases apart.
TEST_F(Table, CreatedTableIsUpperCaseAndOpensByAnyNameAndCase)
{
    const QString created = db::createTable(folder(), clientLayout("cliente"));
    EXPECT_EQ(QFileInfo(created).fileName(), QStringLiteral("CLIENTE.DBF"));
    for (const char *name : {"CLIENTE", "cliente", "cliente.dbf", "CLIENTE.DBF", "Cliente.Dbf"}) {
        db::Table t;
        t.setDatabaseName(folder());
        t.setTableName(QString::fromLatin1(name));
        ASSERT_NO_THROW(t.open()) << name;
        EXPECT_EQ(t.fieldCount(), 7);
        EXPECT_TRUE(t.isEmpty());
        // An empty table has no record to stand on, so both ends are reported at once. A loop on
        // !eof() therefore does not run at all.
        EXPECT_TRUE(t.bof() && t.eof());
    }
    EXPECT_TRUE(db::tableExists(folder(), QStringLiteral("Cliente")));
    // With an empty folder the second argument is a full path. The answer is the path as stored on
    // disk, in upper case, not the spelling that was asked for.
    EXPECT_EQ(db::findTableFile(QString(), path(QStringLiteral("cliente.dbf"))), created);
    // A table name may not carry a path separator when a folder is given, so a name cannot lead
    // into another directory.
    EXPECT_ENGINE_ERROR(db::findTableFile(folder(), QStringLiteral("sub/cliente")),
                        db::ErrorCode::InvalidFileName);
    EXPECT_FALSE(db::tableExists(folder(), QStringLiteral("PROVEEDO")));
    // The existing table differs from the new name only in case, and that already counts as the
    // same table.
    EXPECT_ENGINE_ERROR(db::createTable(folder(), clientLayout("Cliente")),
                        db::ErrorCode::TableExists);

    db::Table missing;
    missing.setDatabaseName(folder());
    missing.setTableName(QStringLiteral("proveedo.dbf"));
    EXPECT_ENGINE_ERROR(missing.open(), db::ErrorCode::TableNotFound);
    // A failed open leaves the cursor closed, so a caller may correct the name and try again.
    EXPECT_FALSE(missing.isOpen());
}

// A layout with an index needs two files, RED.DBF and RED.MDX. Whoever sees the table must be able
// to count on its index, so the tests below look at both the contents of the folder and the moment
// at which the table becomes visible.
TEST_F(Table, CreatorsAtOnceMakeOneTableAlwaysFoundWithItsIndex)
{
    db::TableLayout layout = clientLayout("RED");
    layout.indexes = {
        db::IndexDef{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
    // Naming the index makes open() depend on it: a table without that tag is refused. A call that
    // does not throw thus proves that the table and its index are both usable.
    const auto openWithIndex = [&] {
        db::Table t;
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("RED"));
        t.setIndexName(QStringLiteral("CODIGO"));
        t.open();
    };

    // An index left by a creator that died before putting its table in place blocks nobody.
    {
        // A hundred bytes of 'x' are no index, so createTable() has to replace this file and
        // cannot adopt it. The openWithIndex() call after it would fail on the old contents.
        QFile leftover(path(QStringLiteral("RED.MDX")));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write(QByteArray(100, 'x'));
    }
    db::createTable(folder(), layout);
    EXPECT_NO_THROW(openWithIndex());
    EXPECT_ENGINE_ERROR(db::createTable(folder(), layout), db::ErrorCode::TableExists);
    // Hidden files are listed too, so a work file left behind by the successful creation or by the
    // refused one would show up here. entryList() sorts by name, which fixes the order of the two
    // expected entries.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("RED.DBF"), QStringLiteral("RED.MDX")}));
    // The rounds below need a folder with neither file, otherwise all the creators would be told
    // that the table exists.
    QFile::remove(path(QStringLiteral("RED.DBF")));
    QFile::remove(path(QStringLiteral("RED.MDX")));

    // Creators and openers in separate processes: one creator wins, the others are told the table
    // exists, and no opener ever meets the table without its index.
    constexpr int kCreators = 4, kOpeners = 2, kRounds = 15;
    for (int round = 0; round < kRounds; ++round) {
        QList<pid_t> children;
        for (int i = 0; i < kCreators + kOpeners; ++i) {
            // Separate processes share no memory, so the creators can be kept apart only by what
            // they do in the file system. The child inherits the fixture and uses the same folder.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The exit code is the child's whole report: 0 when its work succeeded, 1 when the
                // table already existed, 2 for another engine error.
                int code = 3;
                try {
                    if (i < kCreators) {
                        db::createTable(folder(), layout);
                        code = 0;
                    } else {
                        // An opener spins until the table can be found and opens it straight away,
                        // which aims at the gap between the two files appearing. If the table
                        // showed up before its index, this open would fail and the child would
                        // return 2.
                        while (!db::tableExists(folder(), QStringLiteral("RED")))
                            sched_yield();
                        openWithIndex();
                        code = 0;
                    }
                } catch (const db::EngineError &e) {
                    code = e.code() == db::ErrorCode::TableExists ? 1 : 2;
                }
                // _exit() ends the child without running destructors or exit handlers. A normal
                // return would carry on with the test program in the child, fixture clean-up
                // included, while the parent still uses the folder.
                _exit(code);
            }
            children.append(child);
        }
        int created = 0;
        for (int i = 0; i < children.size(); ++i) {
            int status = 0;
            // Each child is waited for by its own pid, so position i still tells creators (0 to 3)
            // from openers (4 and 5) when the code is judged.
            ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
            ASSERT_TRUE(WIFEXITED(status));
            const int code = WEXITSTATUS(status);
            // Code 1 is a proper answer for a creator that lost the race, but not for an opener,
            // which never asks to create anything.
            EXPECT_TRUE(code == 0 || (code == 1 && i < kCreators))
                << "round " << round << " child " << i << " code " << code;
            if (i < kCreators && code == 0)
                ++created;
        }
        EXPECT_EQ(created, 1) << "round " << round;
        EXPECT_NO_THROW(openWithIndex());
        // Both files go before the next round, so each round starts the race from an empty folder.
        QFile::remove(path(QStringLiteral("RED.DBF")));
        QFile::remove(path(QStringLiteral("RED.MDX")));
    }
}

TEST_F(Table, NonDbfExtensionIsOpenedAsGiven)
{
    const QString created = db::createTable(folder(), clientLayout("EMPRESA"));
    // The extension is changed on disk after creation. The open below names it in another case,
    // and an extension that is given must be matched as it stands, not replaced by .DBF.
    QFile::rename(created, path(QStringLiteral("EMPRESA._bf")));
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("empresa._BF"));
    EXPECT_NO_THROW(t.open());
    // A name without extension means a .DBF file, so the renamed table no longer answers to its
    // plain name.
    EXPECT_FALSE(db::tableExists(folder(), QStringLiteral("EMPRESA")));
}

TEST_F(Table, BadLayoutsAreRefused)
{
    struct Case {
        db::TableLayout layout;
        const char *why;
    };
    // Each layout breaks one rule and is otherwise acceptable, so a refusal points at that rule.
    // NOMBRELARGO1 has 12 characters against a limit of 10. A number 5 wide with 4 decimals has
    // one character left, which the point takes, leaving none for a digit before it.
    const Case cases[] = {
        {{QStringLiteral("T"), {}, {}}, "no fields"},
        {{QStringLiteral("T"), {C("NOMBRELARGO1", 5)}, {}}, "name over 10 characters"},
        {{QStringLiteral("T"), {C("A", 5), C("a", 3)}, {}}, "repeated name"},
        {{QStringLiteral("T"), {C("A", 255)}, {}}, "text over 254"},
        {{QStringLiteral("T"), {N("A", 21, 0)}, {}}, "number over 20 digits"},
        {{QStringLiteral("T"), {N("A", 5, 4)}, {}}, "decimals leave no room for the point"},
        {{QStringLiteral("T"), {{QStringLiteral("M"), db::FieldType::Memo, 10, 0}}, {}}, "memo"},
        {{QStringLiteral("T"), {C("A B", 5)}, {}}, "blank in a name"},
    };
    for (const Case &c : cases) {
        try {
            db::createTable(folder(), c.layout);
            ADD_FAILURE() << c.why;
        } catch (const db::EngineError &e) {
            // Either code counts as a refusal: the kind of field can be at fault, or its name and
            // measures. Another engine error fails the case, and the next case still runs.
            EXPECT_TRUE(e.code() == db::ErrorCode::InvalidParameter ||
                        e.code() == db::ErrorCode::UnsupportedField)
                << c.why;
        }
        // The check has to come before anything is written, or at least leave nothing behind: a
        // refused layout must not produce a table that can be found. All cases share the name T,
        // so a leftover would also disturb the following ones.
        EXPECT_FALSE(db::tableExists(folder(), QStringLiteral("T"))) << c.why;
    }
    // The layout itself is valid here, so the slash in the table name is the sole reason for the
    // refusal.
    EXPECT_ENGINE_ERROR(db::createTable(folder(), {QStringLiteral("A/B"), {C("A", 1)}, {}}),
                        db::ErrorCode::InvalidFileName);
}

TEST_F(Table, ValuesSurviveCloseAndReopen)
{
    {
        // This cursor lives in its own block and is destroyed before the values are read. The
        // second cursor has to get them from the stored table, not from the first one's record
        // buffer.
        db::Table t;
        openNew(t, clientLayout());
        t.append();
        // The name is given in lower case on purpose: fields are found without regard to case.
        t.fieldByName(QStringLiteral("codigo")).setAsString(QStringLiteral("000001"));
        t.fieldByName(QStringLiteral("NOMBRE"))
            .setAsString(QStringLiteral("Muñoz Peñalver, Íñigo"));
        t.fieldByName(QStringLiteral("SALDO")).setAsFloat(-1234.5);
        t.fieldByName(QStringLiteral("UNIDADES")).setAsInteger(42);
        t.fieldByName(QStringLiteral("TIPO")).setAsFloat(0.125);
        t.fieldByName(QStringLiteral("ALTA")).setAsDate(QDate(2024, 2, 29));
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        t.post();
        EXPECT_EQ(t.recNo(), 1u);
    }
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("cliente"));
    t.open();
    ASSERT_EQ(t.recordCount(), 1u);
    EXPECT_EQ(t.field(0).asString(), QStringLiteral("000001"));
    EXPECT_EQ(t.field(1).asString(), QStringLiteral("Muñoz Peñalver, Íñigo"));
    EXPECT_DOUBLE_EQ(t.field(2).asFloat(), -1234.5);
    // Text uses a decimal comma and drops trailing zeros. The field keeps two decimals, so -1234.5
    // fills them as 50 and still reads back as -1234,5.
    EXPECT_EQ(t.field(2).asString(), QStringLiteral("-1234,5"));
    EXPECT_EQ(t.field(3).asInteger(), 42);
    EXPECT_EQ(t.field(4).asString(), QStringLiteral("0,125"));
    EXPECT_EQ(t.field(5).asDate(), QDate(2024, 2, 29));
    // Dates read as day/month/year with two digits for day and month. 29 February 2024 also shows
    // that a leap day survives the round trip.
    EXPECT_EQ(t.field(5).asString(), QStringLiteral("29/02/2024"));
    EXPECT_TRUE(t.field(6).asBoolean());
    EXPECT_EQ(t.field(6).asString(), QStringLiteral("True"));
    EXPECT_EQ(t.field(2).size(), 12);
    EXPECT_EQ(t.field(2).decimals(), 2);
    EXPECT_EQ(t.field(2).type(), db::FieldType::Numeric);
    // field() counts from 0 and fieldNo() from 1, so the last of the seven fields is field(6) with
    // number 7.
    EXPECT_EQ(t.field(6).fieldNo(), 7);
}

// A field reuses the buffer of the text it gave last when nobody holds that text any more: texts
// kept by the caller never change under it, whatever the cursor reads next.
TEST_F(Table, TextsAFieldGaveStayAsTheyWereWhileHeld)
{
    db::Table t;
    openNew(t, clientLayout());
    // The lengths go from long to short to none to long again, and the last text has characters
    // outside Latin-1. A reused buffer that kept an old length or old contents would give a wrong
    // text at one of these steps.
    const QStringList names = {QStringLiteral("Muñoz Peñalver, Íñigo"), QStringLiteral("Ana"),
                               QString(), QStringLiteral("Zoë Ñ 0123456789 €uro")};
    for (const QString &name : names)
        addClient(t, QStringLiteral("1"), name);
    db::Field &nombre = t.fieldByName(QStringLiteral("NOMBRE"));
    QStringList kept;
    for (t.first(); !t.eof(); t.next()) {
        (void)nombre.asString().size(); // read and dropped, as a grid does
        // The text dropped just before leaves the buffer without a holder, so this read may reuse
        // it. From here on the list holds the text, and later reads must leave it untouched.
        kept << nombre.asString();
        const QString again = nombre.asString();
        EXPECT_EQ(again, kept.last());
    }
    EXPECT_EQ(kept, names);
    t.first();
    // The same rule for a single holder: the cursor moves on and the field is read again before
    // the held text is compared, so a buffer overwritten in place would show names[1] in both.
    const QString held = nombre.asString();
    t.next();
    EXPECT_EQ(nombre.asString(), names[1]);
    EXPECT_EQ(held, names[0]);
}

TEST_F(Table, BlankFieldsAreNullAndDistinctFromZero)
{
    db::Table t;
    openNew(t, clientLayout());
    // Record 1 is posted with no field set, and record 2 gets the values most easily taken for
    // blank: 0, False and the date 01/01/1000. The two records must remain distinguishable field
    // by field.
    t.append();
    t.post(); // all blank
    t.append();
    t.fieldByName(QStringLiteral("SALDO")).setAsFloat(0);
    t.fieldByName(QStringLiteral("UNIDADES")).setAsInteger(0);
    t.fieldByName(QStringLiteral("EURO")).setAsBoolean(false);
    t.fieldByName(QStringLiteral("ALTA")).setAsString(QStringLiteral("01/01/1000"));
    t.post();

    t.first();
    for (const char *name : {"SALDO", "UNIDADES", "TIPO", "ALTA", "EURO", "NOMBRE"}) {
        const db::Field &f = t.fieldByName(QString::fromLatin1(name));
        EXPECT_TRUE(f.isNull()) << name;
        EXPECT_EQ(f.asString(), QString()) << name;
        EXPECT_FALSE(f.value().isValid()) << name;
    }
    // The typed reads of a null give a neutral value: 0, an invalid date, false. They cannot tell
    // a blank from a stored zero or False, so a caller who cares must ask isNull().
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 0.0);
    EXPECT_FALSE(t.fieldByName(QStringLiteral("ALTA")).asDate().isValid());
    EXPECT_FALSE(t.fieldByName(QStringLiteral("EURO")).asBoolean());

    t.next();
    EXPECT_FALSE(t.fieldByName(QStringLiteral("SALDO")).isNull());
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asString(), QStringLiteral("0"));
    EXPECT_FALSE(t.fieldByName(QStringLiteral("UNIDADES")).isNull());
    EXPECT_FALSE(t.fieldByName(QStringLiteral("EURO")).isNull());
    EXPECT_EQ(t.fieldByName(QStringLiteral("EURO")).asString(), QStringLiteral("False"));
    // The year 1000 is a real date to the engine. A caller that uses it to mean "no date" has to
    // test for it, since isNull() will not report it.
    EXPECT_EQ(t.fieldByName(QStringLiteral("ALTA")).asDate(), QDate(1000, 1, 1));

    // Written back as null.
    t.edit();
    for (const char *name : {"SALDO", "UNIDADES", "ALTA", "EURO"})
        t.fieldByName(QString::fromLatin1(name)).clear();
    t.post();
    // The record is read again before the checks, so they do not rest on the buffer that clear()
    // changed.
    t.refresh();
    for (const char *name : {"SALDO", "UNIDADES", "ALTA", "EURO"})
        EXPECT_TRUE(t.fieldByName(QString::fromLatin1(name)).isNull()) << name;
}

TEST_F(Table, TextAccessOfEveryType)
{
    db::Table t;
    openNew(t, clientLayout());
    struct Case {
        const char *field;
        QString input;
        QString shown;
    };
    // A single dot or comma is the decimal sign, but in "1.234,56" the dot groups thousands.
    // "7,005" must round to 7,01 although the nearest double lies just under 7.005, so rounding
    // that double as it stands would give 7,00. "-0,001" rounds to zero and loses its sign. A year
    // written 99 becomes 2099.
    const Case cases[] = {
        {"SALDO", QStringLiteral("12,1"), QStringLiteral("12,1")},
        {"SALDO", QStringLiteral("12.10"), QStringLiteral("12,1")},
        {"SALDO", QStringLiteral("-0,5"), QStringLiteral("-0,5")},
        {"SALDO", QStringLiteral("1.234,56"), QStringLiteral("1234,56")},
        {"SALDO", QStringLiteral("100"), QStringLiteral("100")},
        {"SALDO", QStringLiteral("  7,005 "), QStringLiteral("7,01")},
        {"SALDO", QStringLiteral("-0,001"), QStringLiteral("0")},
        {"UNIDADES", QStringLiteral("99999"), QStringLiteral("99999")},
        {"UNIDADES", QStringLiteral("-9999"), QStringLiteral("-9999")},
        {"TIPO", QStringLiteral("3,14159"), QStringLiteral("3,142")},
        {"ALTA", QStringLiteral("01/01/1000"), QStringLiteral("01/01/1000")},
        {"ALTA", QStringLiteral("5/3/2024"), QStringLiteral("05/03/2024")},
        {"ALTA", QStringLiteral("31/12/99"), QStringLiteral("31/12/2099")},
        {"ALTA", QString(), QString()},
        {"EURO", QStringLiteral("True"), QStringLiteral("True")},
        {"EURO", QStringLiteral("false"), QStringLiteral("False")},
        {"EURO", QStringLiteral("T"), QStringLiteral("True")},
        {"EURO", QStringLiteral("N"), QStringLiteral("False")},
        {"NOMBRE", QStringLiteral("  con blancos delante"),
         QStringLiteral("  con blancos delante")},
        {"CODIGO", QStringLiteral("ABCDEFGHIJ"), QStringLiteral("ABCDEF")}, // cut at the width
    };
    for (const Case &c : cases) {
        t.append();
        t.fieldByName(QString::fromLatin1(c.field)).setAsString(c.input);
        t.post();
        // Reading the record again makes the comparison below look at the value as it was stored,
        // already rounded or cut to the field, not at the text that was typed.
        t.refresh();
        EXPECT_EQ(t.fieldByName(QString::fromLatin1(c.field)).asString(), c.shown)
            << c.field << " <- " << c.input.toStdString();
    }

    struct Bad {
        const char *field;
        QString input;
    };
    // Width is judged on the value as stored: "1234567890,5" gets two decimals, so 10 digits, the
    // point and 2 decimals make 13 characters. UNIDADES holds 5, and the sign counts: -9999 fits
    // above while -10000 needs 6.
    const Bad bad[] = {
        {"SALDO", QStringLiteral("abc")},
        {"SALDO", QStringLiteral("12,3,4")},
        {"SALDO", QStringLiteral("1e5")},
        {"SALDO", QStringLiteral("1234567890,5")}, // 13 characters in a 12-wide field
        {"UNIDADES", QStringLiteral("100000")},
        {"UNIDADES", QStringLiteral("-10000")},
        {"ALTA", QStringLiteral("31/02/2024")},
        {"ALTA", QStringLiteral("hoy")},
        {"ALTA", QStringLiteral("2024-01-01")},
        {"EURO", QStringLiteral("quizá")},
    };
    // One new record serves all the bad values. It stays open for editing after each refusal, and
    // no refusal may leave a trace in it.
    t.append();
    for (const Bad &b : bad)
        EXPECT_ENGINE_ERROR(t.fieldByName(QString::fromLatin1(b.field)).setAsString(b.input),
                            db::ErrorCode::ValueOutOfRange);
    EXPECT_ENGINE_ERROR(t.fieldByName(QStringLiteral("SALDO")).setAsFloat(1e12),
                        db::ErrorCode::ValueOutOfRange);
    // NaN has no form in digits, so it is refused like a number that is too wide.
    EXPECT_ENGINE_ERROR(t.fieldByName(QStringLiteral("SALDO")).setAsFloat(std::nan("")),
                        db::ErrorCode::ValueOutOfRange);
    // A refused value leaves the field as it was (null here), never a silent 0.
    EXPECT_TRUE(t.fieldByName(QStringLiteral("SALDO")).isNull());
    EXPECT_TRUE(t.fieldByName(QStringLiteral("UNIDADES")).isNull());
    // The record was used just to try values, so it is dropped without being written.
    t.cancel();
}

TEST_F(Table, FieldLookupAndWritesOutsideEditMode)
{
    db::Table t;
    openNew(t, clientLayout());
    addClient(t, QStringLiteral("000001"));
    EXPECT_TRUE(t.fieldExists(QStringLiteral("nombre")));
    EXPECT_FALSE(t.fieldExists(QStringLiteral("NOMBREF")));
    // The two lookups differ on an unknown name: findField() gives a null pointer, for callers who
    // can do without the field, while fieldByName() throws.
    EXPECT_EQ(t.findField(QStringLiteral("NOMBREF")), nullptr);
    EXPECT_ENGINE_ERROR(t.fieldByName(QStringLiteral("NOMBREF")), db::ErrorCode::FieldNotFound);
    // Seven fields have positions 0 to 6, so 7 is the first one past the end.
    EXPECT_ENGINE_ERROR(t.field(7), db::ErrorCode::FieldNotFound);
    // Outside edit or insert a write is refused before it reaches the record: the value read on
    // the next line is still the old one.
    EXPECT_ENGINE_ERROR(t.field(0).setAsString(QStringLiteral("X")), db::ErrorCode::NotInEditMode);
    EXPECT_EQ(t.field(0).asString(), QStringLiteral("000001"));
}

TEST_F(Table, NavigationSkipsDeletedRecords)
{
    db::Table t;
    openNew(t, clientLayout());
    // The codes match the record numbers, 000001 in record 1 and so on, so code() tells which
    // physical record the cursor stands on.
    for (int i = 1; i <= 6; ++i)
        addClient(t, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
    auto code = [&] { return t.fieldByName(QStringLiteral("CODIGO")).asString().toInt(); };

    t.first();
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(code(), 1);
    // prior() on the first record does not move. The cursor keeps a current record and bof() stays
    // true.
    t.prior();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(code(), 1);
    t.next();
    EXPECT_FALSE(t.bof());
    EXPECT_EQ(code(), 2);

    // Delete 2 (moves to 3) and 6 (moves back to 5, at the end).
    t.deleteRecord();
    EXPECT_EQ(code(), 3);
    t.last();
    // last() reports the end at once, while next() arriving on the last record does not: that
    // takes one more next(). This is why a loop on !eof() still visits record 5 below. first(),
    // prior() and bof() mirror it.
    EXPECT_TRUE(t.eof());
    t.deleteRecord();
    EXPECT_EQ(code(), 5);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recordCount(), 4u);

    std::vector<int> seen;
    for (t.first(); !t.eof(); t.next())
        seen.push_back(code());
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(code(), 5); // next() at the end stays on the last record
    seen.clear();
    for (t.last(); !t.bof(); t.prior())
        seen.push_back(code());
    EXPECT_EQ(seen, (std::vector<int>{5, 4, 3, 1}));

    t.first();
    // moveBy() counts records it can visit and returns the steps it really took. From 1, two steps
    // over 3 reach 4, as 2 is deleted. From 4 there is one step left to 5, so asking for 5 gives
    // 1. From 5, the way back is 4, 3, 1, so -10 gives -3.
    EXPECT_EQ(t.moveBy(2), 2);
    EXPECT_EQ(code(), 4);
    EXPECT_EQ(t.moveBy(5), 1);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.moveBy(-10), -3);
    EXPECT_TRUE(t.bof());

    // Record numbers are physical; deleted records cannot be reached.
    t.setRecNo(4);
    EXPECT_EQ(code(), 4);
    EXPECT_EQ(t.recNo(), 4u);
    // The bookmark is taken on record 4 and used after moving away, so it must carry the position
    // itself and not follow the cursor.
    const db::Bookmark mark = t.bookmark();
    t.first();
    t.gotoBookmark(mark);
    EXPECT_EQ(code(), 4);
    // Three ways of not being there: record 2 is deleted, 7 lies past the six physical records,
    // and 0 is no record at all.
    EXPECT_ENGINE_ERROR(t.setRecNo(2), db::ErrorCode::RecordNotFound);
    EXPECT_ENGINE_ERROR(t.setRecNo(7), db::ErrorCode::RecordNotFound);
    EXPECT_ENGINE_ERROR(t.setRecNo(0), db::ErrorCode::RecordNotFound);

    // Deleting everything leaves an empty view.
    t.first();
    // Each deletion moves the cursor to a neighbour that is left, so the loop needs no move of its
    // own and ends when none remains.
    while (!t.isEmpty())
        t.deleteRecord();
    EXPECT_TRUE(t.bof() && t.eof());
    EXPECT_EQ(t.recNo(), 0u);
    EXPECT_EQ(t.recordCount(), 0u);
    EXPECT_ENGINE_ERROR(t.deleteRecord(), db::ErrorCode::NoCurrentRecord);
}

// A walk reads ahead in large pieces through a cache smaller than the table: forwards, backwards
// and by record number it meets every record as written, writes of other cursors made while it
// walks included (also to records its read ahead already holds), and a file cut short under it is
// reported, never read past.
TEST_F(Table, WalksReadAheadThroughABoundedCacheAndSeeEveryWrite)
{
    db::TableLayout layout;
    layout.name = QStringLiteral("GRANDE");
    layout.fields = {N("NUMERO", 8, 0), C("TEXTO", 250)}; // 259-byte records, 11 MB in all
    constexpr int kRecords = 42000;
    db::Table t;
    openNew(t, layout);
    {
        // All 42,000 posts go into one group and are committed together, not handled one by one as
        // separate changes.
        db::WriteGroup group(folder());
        for (int i = 1; i <= kRecords; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("NUMERO")).setAsInteger(i);
            t.fieldByName(QStringLiteral("TEXTO")).setAsString(QStringLiteral("r%1").arg(i));
            t.post();
        }
        group.commit();
    }
    // The references are taken once, outside the loops, and stay good while the cursor remains
    // open.
    db::Field &number = t.fieldByName(QStringLiteral("NUMERO"));
    db::Field &text = t.fieldByName(QStringLiteral("TEXTO"));
    // ASSERT_* returns from the function it stands in, here the lambda, so a mismatch marks the
    // test as failed but the loop that called it carries on.
    const auto expectRecord = [&](qint64 want, const QString &wantText) {
        ASSERT_EQ(number.asInteger(), want);
        ASSERT_EQ(text.asString(), wantText);
    };

    // Another cursor changes records ahead of the walk and behind it while the walk goes on.
    db::Table other;
    other.open(folder(), QStringLiteral("GRANDE"), QString(), db::Table::Access::ReadWrite);
    const auto rewrite = [&](quint32 recNo, const QString &value) {
        other.setRecNo(recNo);
        other.edit();
        other.fieldByName(QStringLiteral("TEXTO")).setAsString(value);
        other.post();
    };
    qint64 seen = 0;
    for (t.first(); !t.eof(); t.next()) {
        ++seen;
        const quint32 r = t.recNo();
        ASSERT_EQ(r, quint32(seen));
        // Record 20005 is rewritten while the walk stands on 20000. Being just five records ahead
        // it is likely to be in memory already, and the walk must still show the new text.
        expectRecord(seen, r == 20005 ? QStringLiteral("cambiado") : QStringLiteral("r%1").arg(r));
        if (r == 20000)
            rewrite(20005, QStringLiteral("cambiado"));
    }
    EXPECT_EQ(seen, kRecords);
    // The original text goes back, so the backward walk and the random visits can expect the same
    // pattern for every record.
    rewrite(20005, QStringLiteral("r20005"));

    seen = kRecords;
    // The counter falls along with prior(), so it is the number expected in the record and also
    // proves that none was skipped: it has to end at 0.
    for (t.last(); !t.bof(); t.prior(), --seen)
        expectRecord(seen, QStringLiteral("r%1").arg(seen));
    EXPECT_EQ(seen, 0);

    std::mt19937 rng(5);
    for (int i = 0; i < 5000; ++i) {
        // The remainder runs from 0 to 41,999, so adding 1 covers exactly the valid record
        // numbers. The seed is fixed, and each run therefore visits the same records in the same
        // order.
        const quint32 r = quint32(rng() % kRecords) + 1;
        t.setRecNo(r);
        expectRecord(r, QStringLiteral("r%1").arg(r));
    }

    // The file loses its last records behind the header's back: damage, reported as such.
    other.close();
    t.close();
    t.open(folder(), QStringLiteral("GRANDE"), QString(), db::Table::Access::ReadOnly);
    const QString path = db::findTableFile(folder(), QStringLiteral("GRANDE"));
    // The cut comes after open(), so it is the walk that meets the damage. 5,000 records of 259
    // bytes disappear while the header goes on announcing 42,000.
    ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() - 259 * 5000));
    db::Field &reopened = t.fieldByName(QStringLiteral("NUMERO")); // fields are made anew by open
    // The walk is expected to run through the records that remain and throw on reaching one that
    // is no longer in the file. Ending quietly there would pass off a damaged table as a shorter
    // one.
    EXPECT_ENGINE_ERROR(
        {
            for (t.first(); !t.eof(); t.next())
                (void)reopened.asInteger();
        },
        db::ErrorCode::TableCorrupt);
}

TEST_F(Table, EditPostCancelAndStates)
{
    db::Table t;
    openNew(t, clientLayout());
    EXPECT_EQ(t.state(), db::Table::State::Browse);
    // Edit on an empty view starts a new record.
    t.edit();
    EXPECT_EQ(t.state(), db::Table::State::Insert);
    t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("000001"));
    t.post();
    EXPECT_EQ(t.state(), db::Table::State::Browse);
    addClient(t, QStringLiteral("000002"));

    t.first();
    t.edit();
    EXPECT_EQ(t.state(), db::Table::State::Edit);
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("cambiado"));
    t.cancel();
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBRE")).asString(), QString());

    // Moving posts a changed record and cancels an unchanged new one.
    t.edit();
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("guardado al moverse"));
    // next() posts the pending change before it moves. first() then comes back to the record, so
    // the text is read from the stored record and not from the edit buffer.
    t.next();
    t.first();
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBRE")).asString(),
              QStringLiteral("guardado al moverse"));
    // Nothing is set in this new record, so leaving it must not write a blank one. The count stays
    // at 2.
    t.append();
    t.first();
    EXPECT_EQ(t.recordCount(), 2u);

    // Cancel of an insert returns to the record that was current.
    t.last();
    t.insert();
    // A record being inserted has no place in the file yet, and 0 stands for that until it is
    // posted.
    EXPECT_EQ(t.recNo(), 0u);
    t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("000009"));
    t.cancel();
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("000002"));
    EXPECT_EQ(t.recordCount(), 2u);

    // Closing with a pending change drops it.
    t.first();
    t.edit();
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("perdido"));
    t.close();
    t.open();
    // open() stands on the first record by itself, so the field can be read without a call to
    // first().
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBRE")).asString(),
              QStringLiteral("guardado al moverse"));
}

TEST_F(Table, HooksAndCalculatedFields)
{
    db::Table t;
    // Calculated fields are declared before the table is opened. They come after the seven stored
    // ones, which makes nine in all and gives DOBLE the number 8.
    t.addCalculatedField(QStringLiteral("DOBLE"), db::FieldType::Float);
    t.addCalculatedField(QStringLiteral("ETIQUETA"), db::FieldType::Character, 20);
    int calcs = 0;
    t.setOnCalcFields([&](db::Table &tt) {
        ++calcs;
        tt.fieldByName(QStringLiteral("DOBLE"))
            .setAsFloat(tt.fieldByName(QStringLiteral("SALDO")).asFloat() * 2);
        tt.fieldByName(QStringLiteral("ETIQUETA"))
            .setAsString(tt.fieldByName(QStringLiteral("CODIGO")).asString() + "-x");
    });
    QStringList log;
    // The hook runs before anything is written, and an exception thrown in it stops the post and
    // reaches the caller of post(). The log line comes before the check, so a refused attempt is
    // recorded as well.
    t.setBeforePost([&](db::Table &tt) {
        log << QStringLiteral("antes");
        if (tt.fieldByName(QStringLiteral("CODIGO")).isNull())
            throw db::EngineError(db::ErrorCode::InvalidParameter,
                                  QStringLiteral("Falta el código."));
    });
    t.setAfterPost([&](db::Table &) { log << QStringLiteral("después"); });
    openNew(t, clientLayout());
    EXPECT_EQ(t.fieldCount(), 9);
    EXPECT_TRUE(t.fieldByName(QStringLiteral("doble")).isCalculated());
    EXPECT_EQ(t.fieldByName(QStringLiteral("DOBLE")).fieldNo(), 8);

    t.append();
    t.fieldByName(QStringLiteral("SALDO")).setAsString(QStringLiteral("10,25"));
    EXPECT_ENGINE_ERROR(t.post(), db::ErrorCode::InvalidParameter);
    EXPECT_EQ(t.state(), db::Table::State::Insert); // refused: still inserting
    t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("000001"));
    t.post();
    // The first post is refused and leaves one "antes". The second, with the code filled in, adds
    // "antes" and "después", so the hook after a post runs for successful posts alone.
    EXPECT_EQ(log, (QStringList{"antes", "antes", "después"}));
    EXPECT_EQ(t.recordCount(), 1u);
    // 10.25 times 2 is 20.5. The handler reads stored fields and writes calculated ones through
    // the same cursor it is given.
    EXPECT_EQ(t.fieldByName(QStringLiteral("DOBLE")).asString(), QStringLiteral("20,5"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("ETIQUETA")).asString(), QStringLiteral("000001-x"));
    // How many times the handler runs is left open, so nothing should rely on it being called once
    // per record.
    EXPECT_GT(calcs, 0);
}

TEST_F(Table, CursorsOnOneTableAreIndependentAndShareLocks)
{
    db::Table a, b;
    openNew(a, clientLayout());
    for (int i = 1; i <= 3; ++i)
        addClient(a, QString::number(i));
    b.setDatabaseName(folder());
    b.setTableName(QStringLiteral("cliente.dbf"));
    b.open();
    // Two cursors on the same file share one TableFile even though they named it differently.
    // Position, state and record buffer belong to each cursor, while locks and the record count
    // are shared.
    EXPECT_EQ(&a.tableFile(), &b.tableFile());

    a.first();
    b.last();
    EXPECT_EQ(a.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("1"));
    EXPECT_EQ(b.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("3"));

    // A record being edited by one cursor is locked for the other, until post or cancel.
    b.first();
    // Both cursors now stand on record 1, which is what makes them compete for the same lock.
    // Deleting needs the lock just as editing does.
    a.edit();
    EXPECT_ENGINE_ERROR(b.edit(), RecordLocked);
    EXPECT_ENGINE_ERROR(b.deleteRecord(), RecordLocked);
    EXPECT_EQ(b.state(), db::Table::State::Browse);
    a.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("de a"));
    a.post();
    b.edit(); // reads what a posted
    EXPECT_EQ(b.fieldByName(QStringLiteral("NOMBRE")).asString(), QStringLiteral("de a"));
    // The lock has changed hands: b holds it since its edit(), and cancel() gives it back as
    // post() did before, without writing.
    EXPECT_ENGINE_ERROR(a.edit(), RecordLocked);
    b.cancel();
    EXPECT_NO_THROW(a.edit());
    a.cancel();

    // An append by one cursor is seen by the other; a deletion by one makes edit fail in the other.
    addClient(a, QStringLiteral("4"));
    EXPECT_EQ(b.recordCount(), 4u);
    b.last();
    EXPECT_EQ(b.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("4"));
    a.last();
    a.deleteRecord();
    // b still stands on record 4, which a has just deleted. Its edit() must look at the record as
    // it is now and refuse, leaving b in browse state.
    EXPECT_ENGINE_ERROR(b.edit(), db::ErrorCode::RecordDeleted);
    EXPECT_EQ(b.state(), db::Table::State::Browse);
    EXPECT_EQ(b.recordCount(), 3u);
    // Closing a cursor releases its lock.
    a.first();
    a.edit();
    // The edit is neither posted nor cancelled here. Closing alone has to free the record, or it
    // would stay locked for b.
    a.close();
    b.first();
    EXPECT_NO_THROW(b.edit());
}

TEST_F(Table, DeleteTableRemovesFileAndIndexButNotWhileOpen)
{
    db::Table t;
    openNew(t, clientLayout());
    // The index file has a lower-case name beside the upper-case table and holds no valid index.
    // It must be found by name regardless of case and removed without being read.
    writeAll(path(QStringLiteral("cliente.mdx")), "x");
    // The refusal must come before anything is removed, as the open cursor still depends on the
    // file.
    EXPECT_ENGINE_ERROR(db::deleteTable(folder(), QStringLiteral("cliente")),
                        db::ErrorCode::FileInUse);
    t.close();
    db::deleteTable(folder(), QStringLiteral("cliente.dbf"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("CLIENTE.DBF"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("cliente.mdx"))));
    EXPECT_ENGINE_ERROR(db::deleteTable(folder(), QStringLiteral("cliente")),
                        db::ErrorCode::TableNotFound);
}

TEST_F(Table, Cp850TablesReadAndWriteTheirOwnCodePage)
{
    db::createTable(folder(), {QStringLiteral("ANTIGUO"), {C("NOMBRE", 10)}, {}},
                    {false, text::CodePage::Cp850});
    {
        db::Table t;
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("antiguo"));
        t.open();
        EXPECT_EQ(t.codePage(), text::CodePage::Cp850); // from the language byte
        t.append();
        t.field(0).setAsString(QStringLiteral("Ñandú"));
        t.post();
    }
    const QByteArray bytes = readAll(path(QStringLiteral("ANTIGUO.DBF")));
    EXPECT_EQ(quint8(bytes[29]), db::dbf::kLanguageCp850);
    // Ñ is A5 and ú is A3 in CP850. The literal is split because a hex escape takes every hex
    // digit that follows it, and the "a" of "and" would be read as part of \xA5.
    EXPECT_TRUE(bytes.contains(QByteArray("\xA5"
                                          "and\xA3")));

    // A table whose language byte says nothing useful is read as CP850 when the caller says so.
    QByteArray plain = bytes;
    // Byte 29 of the header is the language byte. Clearing it leaves the text bytes as they were
    // but removes what told the reader how to decode them.
    plain[29] = 0;
    writeAll(path(QStringLiteral("ANTIGUO.DBF")), plain);
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("ANTIGUO"));
    t.open();
    // Without a hint the bytes are decoded with another code page and the name comes out wrong,
    // which shows that the next open owes its result to setCodePage().
    EXPECT_NE(t.field(0).asString(), QStringLiteral("Ñandú"));
    t.close();
    // The code page is set while the table is closed and takes effect with the next open().
    t.setCodePage(text::CodePage::Cp850);
    t.open();
    EXPECT_EQ(t.field(0).asString(), QStringLiteral("Ñandú"));
}

TEST_F(Table, HeaderKeepsCountDateAndProductionIndexFlag)
{
    db::Table t;
    db::TableLayout layout = clientLayout();
    layout.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
    openNew(t, layout);
    addClient(t, QStringLiteral("1"));
    addClient(t, QStringLiteral("2"));
    t.close();
    // The file is read after close(). Bytes 1 to 3 hold the date of the last change as year since
    // 1900, month and day, so 2024 is stored as 124. Byte 4 is the low byte of the record count,
    // byte 28 flags the production index, and the last byte marks the end of the file.
    QByteArray bytes = readAll(path(QStringLiteral("CLIENTE.DBF")));
    EXPECT_EQ(quint8(bytes[0]), 0x03);
    EXPECT_EQ(quint8(bytes[4]), 2);
    EXPECT_EQ(bytes[28], 1);
    EXPECT_EQ(quint8(bytes[29]), 0x57);
    EXPECT_EQ(bytes.back(), 0x1A);
    const QDate today = QDate::currentDate();
    // The year goes through quint8 because from 2028 on it is 128 or more, which a signed char
    // would turn negative.
    EXPECT_EQ(QDate(1900 + quint8(bytes[1]), bytes[2], bytes[3]), today);

    t.open();
    EXPECT_TRUE(t.tableFile().productionIndex());
    t.edit();
    t.field(1).setAsString(QStringLiteral("x"));
    t.post();
    t.close();
    bytes = readAll(path(QStringLiteral("CLIENTE.DBF")));
    EXPECT_EQ(bytes[28], 1); // a post leaves the flag alone
}

// Index upkeep hooks: every write is announced with the record before and after.
class Recorder : public db::RecordObserver {
public:
    QStringList calls;
    bool refuse = false;
    // For an append the old record is empty, hence the qMin. The new one always has at least 7
    // bytes in this layout: the deletion mark and the six characters of CODIGO.
    void beforeWrite(db::TableFile &, quint32 recNo, QByteArrayView oldRecord,
                     QByteArrayView newRecord) override
    {
        calls << QStringLiteral("antes %1 [%2] [%3]")
                     .arg(recNo)
                     .arg(
                         QString::fromLatin1(oldRecord.first(qMin<qsizetype>(oldRecord.size(), 7))),
                         QString::fromLatin1(newRecord.first(7)));
        // The call is noted before the refusal. Throwing here stops the write, so nothing is
        // stored and afterWrite() is not called for it.
        if (refuse)
            throw db::EngineError(db::ErrorCode::KeyViolation, QStringLiteral("Clave repetida."));
    }
    void afterWrite(db::TableFile &, quint32 recNo, QByteArrayView, QByteArrayView) override
    {
        calls << QStringLiteral("después %1").arg(recNo);
    }
};

TEST_F(Table, ObserversSeeEveryWriteAndCanRefuseIt)
{
    db::Table t;
    openNew(t, clientLayout());
    Recorder rec;
    // The observer is handed over as a pointer and lives on this stack. It is destroyed before t,
    // being declared later, so it has to be removed again at the end of the test.
    t.tableFile().addObserver(&rec);
    addClient(t, QStringLiteral("A"));
    t.edit();
    t.field(0).setAsString(QStringLiteral("B"));
    t.post();
    t.deleteRecord();
    // The first character inside the brackets is the deletion mark. Deleting is a write like the
    // others: the same record with '*' in place of the blank, announced before and after.
    EXPECT_EQ(rec.calls,
              (QStringList{"antes 1 [] [ A     ]", "después 1", "antes 1 [ A     ] [ B     ]",
                           "después 1", "antes 1 [ B     ] [*B     ]", "después 1"}));
    rec.refuse = true;
    t.append();
    t.field(0).setAsString(QStringLiteral("C"));
    EXPECT_ENGINE_ERROR(t.post(), db::ErrorCode::KeyViolation);
    EXPECT_EQ(t.state(), db::Table::State::Insert);
    t.cancel();
    // The file count is physical: the deleted record A/B still counts, and the refused append has
    // added nothing.
    EXPECT_EQ(t.tableFile().recordCount(), 1u);
    t.tableFile().removeObserver(&rec);
}

} // namespace

namespace {

// Record numbers backwards: enough to show that moving, counting and going to a record all follow
// the order set on the cursor.
class BackwardsOrder : public db::RecordOrder {
public:
    // The order keeps a reference to the file and asks it for the count on each call, so appended
    // records are included at once. It must not outlive the file.
    explicit BackwardsOrder(db::TableFile &file) : file_(file) {}
    quint32 first() override { return file_.recordCount(); }
    // 0 means that there is no record. With five records first() gives 5, next() goes down to 1
    // and then gives 0, and prior() goes up from 1 and gives 0 after 5.
    quint32 last() override { return file_.recordCount() > 0 ? 1 : 0; }
    quint32 next(quint32 r, QByteArrayView) override { return r > 1 ? r - 1 : 0; }
    quint32 prior(quint32 r, QByteArrayView) override
    {
        return r < file_.recordCount() ? r + 1 : 0;
    }
    // Going to a record by number asks contains(), while walking follows first() and next(). That
    // is why record 1 turns up in the walk below although setRecNo(1) is refused.
    bool contains(quint32 r, QByteArrayView) override { return r >= 2; } // a range without record 1
    bool isWholeTable() const override { return false; }

private:
    db::TableFile &file_;
};

TEST_F(Table, OrdersAndFiltersDecideWhatTheCursorWalks)
{
    db::Table t;
    openNew(t, clientLayout());
    for (int i = 1; i <= 5; ++i)
        addClient(t, QString::number(i), i % 2 ? QStringLiteral("impar") : QStringLiteral("par"));
    t.setRecNo(3);
    t.deleteRecord();
    auto walk = [&] {
        QStringList codes;
        for (t.first(); !t.eof(); t.next())
            codes << t.field(0).asString();
        return codes.join(QLatin1Char(','));
    };
    // The cursor takes ownership of the order, and a later setOrder() replaces it.
    t.setOrder(std::make_unique<BackwardsOrder>(t.tableFile()));
    // The order itself would hand out 3 as well. It is the cursor that skips deleted records, so
    // an order need not know about them.
    EXPECT_EQ(walk(), QStringLiteral("5,4,2,1"));
    EXPECT_EQ(t.recordCount(), 4u);
    EXPECT_ENGINE_ERROR(t.setRecNo(1), db::ErrorCode::RecordNotFound);

    // A record starts with one byte for the deletion mark, so CODIGO with its width of 6 begins at
    // 1 and NOMBRE at 7.
    const int offset = 1 + t.field(0).size(); // NOMBRE follows CODIGO
    // The filter sees the raw bytes of the record, not decoded fields. It refers to offset in this
    // function, so it has to be taken off before that variable goes.
    t.setRecordFilter(
        [&](QByteArrayView rec) { return rec.sliced(offset, 5) == QByteArrayView("impar"); });
    EXPECT_EQ(walk(), QStringLiteral("5,1"));
    EXPECT_EQ(t.recordCount(), 2u);
    // A null order returns the cursor to record order but leaves the filter in force. The two are
    // set and removed independently.
    t.setOrder(nullptr);
    EXPECT_EQ(walk(), QStringLiteral("1,5"));
    t.setRecordFilter(nullptr);
    EXPECT_EQ(walk(), QStringLiteral("1,2,4,5"));
}

TEST_F(Table, ReadOnlyCursorsRefuseChanges)
{
    db::Table w;
    openNew(w, clientLayout());
    addClient(w, QStringLiteral("1"));
    const QList<db::FieldDef> defs = w.fieldDefs(), declared = clientLayout().fields;
    ASSERT_EQ(defs.size(), declared.size());
    for (qsizetype i = 0; i < defs.size(); ++i) {
        EXPECT_EQ(defs[i].name, declared[i].name);
        EXPECT_EQ(defs[i].type, declared[i].type);
        EXPECT_EQ(defs[i].width, declared[i].width);
        EXPECT_EQ(defs[i].decimals, declared[i].decimals);
    }
    w.flushBuffers();

    db::Table r;
    // Read-only is chosen before opening and cannot be changed while the table is open, as the
    // refusal further down shows.
    r.setReadOnly(true);
    r.setDatabaseName(folder());
    r.setTableName(QStringLiteral("CLIENTE"));
    r.open();
    EXPECT_ENGINE_ERROR(r.edit(), db::ErrorCode::TableReadOnly);
    EXPECT_ENGINE_ERROR(r.append(), db::ErrorCode::TableReadOnly);
    EXPECT_ENGINE_ERROR(r.deleteRecord(), db::ErrorCode::TableReadOnly);
    EXPECT_ENGINE_ERROR(r.setReadOnly(false), db::ErrorCode::TableOpen);
    // The refused calls have not moved the cursor out of browse state, and the refused append and
    // deletion have left the count as it was.
    EXPECT_EQ(r.state(), db::Table::State::Browse);
    EXPECT_EQ(r.recordCount(), 1u);
}

TEST_F(Table, OneCallOpenNamesTheTableItsTagAndItsAccess)
{
    db::TableLayout layout = clientLayout();
    layout.indexes = {db::IndexDef{QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE")}};
    db::createTable(folder(), layout);
    {
        db::Table t;
        t.open(folder(), QStringLiteral("CLIENTE"));
        addClient(t, QStringLiteral("2"), QStringLiteral("ANA"));
        addClient(t, QStringLiteral("1"), QStringLiteral("BEA"));
    }
    db::Table t;
    // The tag is found without regard to case, but indexName() returns it as the caller spelled
    // it.
    t.open(folder(), QStringLiteral("cliente"), QStringLiteral("nombre"),
           db::Table::Access::ReadOnly);
    EXPECT_EQ(t.indexName(), QStringLiteral("nombre"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("2"));
    EXPECT_TRUE(t.isReadOnly());
    EXPECT_ENGINE_ERROR(t.edit(), db::ErrorCode::TableReadOnly);
    // A cursor that is already open refuses to be opened again and must do so before touching its
    // settings, so the tag it was opened with remains.
    EXPECT_ENGINE_ERROR(t.open(folder(), QStringLiteral("CLIENTE")), db::ErrorCode::TableOpen);
    EXPECT_EQ(t.indexName(), QStringLiteral("nombre")); // an open table keeps what it was opened by

    db::Table other;
    EXPECT_ENGINE_ERROR(other.open(folder(), QStringLiteral("CLIENTE"), QStringLiteral("SALDO")),
                        db::ErrorCode::NoSuchIndex);
    EXPECT_FALSE(other.isOpen());
    // The same cursor works after the failed open. The missing tag must not linger: a call that
    // names no index opens in record order and with write access.
    other.open(folder(), QStringLiteral("CLIENTE"));
    EXPECT_FALSE(other.isReadOnly());
    EXPECT_EQ(other.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("2"));
}

TEST_F(Table, WriteWatchAndChangeStampFollowEveryWriteToTheFile)
{
    db::createTable(folder(), clientLayout());
    db::Table reader;
    reader.open(folder(), QStringLiteral("CLIENTE"), QString(), db::Table::Access::ReadOnly);
    int written = 0;
    // The watch is held by pointer so the test can end it at a chosen moment with reset(). It is
    // made from the reader but reports writes by any cursor on the file.
    auto watch = std::make_unique<db::Table::WriteWatch>(reader, [&] { ++written; });
    // A stamp is meaningful just in comparison with another: a different one means that the file
    // was written in between.
    const db::Table::ChangeStamp before = reader.changeStamp();

    db::Table writer;
    writer.open(folder(), QStringLiteral("CLIENTE"));
    addClient(writer, QStringLiteral("1"));
    // Filling in the fields of a new record counts for nothing. It is the post that writes, so one
    // appended client makes one call.
    EXPECT_EQ(written, 1);
    EXPECT_NE(reader.changeStamp(), before);
    const db::Table::ChangeStamp afterAppend = reader.changeStamp();
    writer.edit();
    writer.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("ANA"));
    writer.post();
    EXPECT_EQ(written, 2);
    EXPECT_NE(reader.changeStamp(), afterAppend);

    // The watch keeps the file's state alive past the cursor it was made from.
    reader.close();
    addClient(writer, QStringLiteral("2"));
    EXPECT_EQ(written, 3);
    watch.reset();
    addClient(writer, QStringLiteral("3"));
    EXPECT_EQ(written, 3);
    // Unlike the watch, asking for a stamp goes through the cursor, so it needs the cursor to be
    // open.
    EXPECT_ENGINE_ERROR(reader.changeStamp(), db::ErrorCode::TableClosed);
}

// What a grid needs to insert only the rows of records just appended: each write's record and
// whether it appended it, inside a group of writes too, and record 0 when a rolled-back group
// leaves the table to be read again.
TEST_F(Table, ARecordWatchIsToldTheRecordWrittenAndWhetherItWasAppended)
{
    db::createTable(folder(), clientLayout());
    db::Table reader;
    reader.open(folder(), QStringLiteral("CLIENTE"), QString(), db::Table::Access::ReadOnly);
    QStringList heard;
    db::RecordWatch watch(reader, [&](quint32 recNo, bool appended) {
        // Each notice becomes the record number and a sign: "2+" is record 2 appended, "1=" record
        // 1 rewritten.
        heard << QString::number(recNo) + QLatin1Char(appended ? '+' : '=');
    });
    db::Table writer;
    writer.open(folder(), QStringLiteral("CLIENTE"));
    addClient(writer, QStringLiteral("1"));
    addClient(writer, QStringLiteral("2"));
    writer.first();
    writer.edit();
    writer.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("ANA"));
    writer.post();
    EXPECT_EQ(heard,
              (QStringList{QStringLiteral("1+"), QStringLiteral("2+"), QStringLiteral("1=")}));
    heard.clear();
    {
        db::WriteGroup group(folder());
        addClient(writer, QStringLiteral("3"));
        group.commit();
    }
    // Inside a group just the first notice is checked, the one for the appended record. ASSERT
    // guards the access, since first() on an empty list is undefined.
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.first(), QStringLiteral("3+"));
    heard.clear();
    {
        db::WriteGroup group(folder());
        addClient(writer, QStringLiteral("4"));
        group.rollback();
    }
    ASSERT_FALSE(heard.isEmpty());
    // After a rollback the last notice counts. Whatever was said about record 4 no longer holds,
    // and record 0 tells the listener to read the table again in full.
    EXPECT_EQ(heard.last(), QStringLiteral("0="));
}

} // namespace
