// Pack, index regeneration and repair, emptying, batch append, rename and delete: results, the
// index afterwards, and the old table intact after a failure or a crash at any point.
#include "dbtest.h"

#include "platform/db/file.h"
#include "platform/db/fileswap.h"
#include "platform/db/journal.h"
#include "platform/db/maintenance.h"
#include "platform/db/restructure.h"
#include "platform/db/tablefile.h"

#include <QDirIterator>
#include <QMap>
#include <QRandomGenerator>
#include <QtEndian>

#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbtest;
using db::ErrorCode::FileInUse;

namespace {

// Customer table with three tags (text, upper-cased text, number), blanks and deleted records.
db::TableLayout taggedLayout(const char *name = "CLIENTE")
{
    db::TableLayout l = clientLayout(name);
    l.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
                 {QStringLiteral("NOMBRE"), QStringLiteral("UPPER(NOMBRE)"), false, false},
                 {QStringLiteral("SALDO"), QStringLiteral("SALDO"), false, false}};
    return l;
}

// Every file of the folder with its bytes (work folders and plans included, so leftovers show).
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QByteArray bytes = QFileInfo(p).isDir() ? QByteArray("<dir>") : readAll(p);
        // Header bytes 24-27 of a table: the random number each new file is given.
        if (p.endsWith(QStringLiteral(".DBF"), Qt::CaseInsensitive) && bytes.size() >= 32)
            bytes.replace(24, 4, QByteArray(4, '\0'));
        files.insert(QDir(folder).relativeFilePath(p), bytes);
    }
    return files;
}

// The entries of the folder that are not a table's own file (.DBF, .MDX): work folders, plans,
// journals left behind.
QStringList strayEntries(const QString &folder)
{
    QStringList stray;
    for (const QString &entry :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!entry.endsWith(QStringLiteral(".DBF")) && !entry.endsWith(QStringLiteral(".MDX")))
            stray << entry;
    return stray;
}

struct Row {
    QString codigo, nombre;
    QString saldo;
    friend bool operator==(const Row &, const Row &) = default;
};

QList<Row> rows(db::Table &t)
{
    QList<Row> out;
    for (t.first(); !t.eof(); t.next())
        out.append({t.fieldByName(QStringLiteral("CODIGO")).asString(),
                    t.fieldByName(QStringLiteral("NOMBRE")).asString(),
                    t.fieldByName(QStringLiteral("SALDO")).asString()});
    return out;
}

class Maintenance : public DbTest {
protected:
    // 30 records; every third one deleted; SALDO blank on every fifth; NOMBRE blank on every seventh.
    void fill(const char *name = "CLIENTE")
    {
        db::Table t;
        openNew(t, taggedLayout(name));
        for (int i = 0; i < 30; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO"))
                .setAsString(QStringLiteral("C%1").arg(29 - i, 3, 10, QLatin1Char('0')));
            if (i % 7 != 0)
                t.fieldByName(QStringLiteral("NOMBRE"))
                    .setAsString(i % 2 ? QStringLiteral("nombre %1").arg(i)
                                       : QStringLiteral("Ñandú %1").arg(i));
            if (i % 5 != 0)
                t.fieldByName(QStringLiteral("SALDO")).setAsFloat(i * 10.25 - 100);
            t.post();
        }
        for (quint32 r = 3; r <= 30; r += 3) {
            t.setRecNo(r);
            t.deleteRecord();
        }
    }

    // Opens the table, checks its index and returns its rows in record order.
    QList<Row> contents(const char *name = "CLIENTE")
    {
        db::Table t;
        t.setDatabaseName(folder());
        t.setTableName(QString::fromLatin1(name));
        t.open();
        EXPECT_EQ(t.checkIndexes(), QStringList());
        return rows(t);
    }

    QStringList tags(const char *name = "CLIENTE")
    {
        db::Table t;
        t.setDatabaseName(folder());
        t.setTableName(QString::fromLatin1(name));
        t.open();
        return t.indexNames();
    }
};

TEST_F(Maintenance, PackDropsDeletedRecordsAndRebuildsEveryTag)
{
    fill();
    const QList<Row> before = contents();
    db::packTable(folder(), QStringLiteral("cliente"));
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("CLIENTE"));
    t.open();
    EXPECT_EQ(t.tableFile().recordCount(), 20u); // the deleted ten are gone from the file
    EXPECT_EQ(rows(t), before);
    EXPECT_EQ(t.checkIndexes(), QStringList());
    EXPECT_EQ(t.indexNames(), (QStringList{"CODIGO", "NOMBRE", "SALDO"}));
    t.setIndexName(QStringLiteral("NOMBRE"));
    ASSERT_TRUE(t.findKey({QStringLiteral("ÑANDÚ 4")}));
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("C025"));
    t.setIndexName(QStringLiteral("SALDO"));
    t.first();
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), -89.75);
    // Nothing is left beside the table.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"CLIENTE.DBF", "CLIENTE.MDX"}));
}

TEST_F(Maintenance, FitHeaderToFileCountsTheWholeRecordsAndDropsTheIndexFlag)
{
    db::createTable(folder(), taggedLayout());
    {
        db::Table t;
        t.open(folder(), QStringLiteral("CLIENTE"));
        for (const char *code : {"A", "B", "C"})
            addClient(t, QString::fromLatin1(code));
    }
    const QByteArray whole = readAll(path(QStringLiteral("CLIENTE.DBF")));
    ASSERT_EQ(whole.back(), '\x1a');
    ASSERT_EQ(whole[28], 1);
    const int recordLength = qFromLittleEndian<quint16>(whole.constData() + 10);
    const auto withCount = [](QByteArray bytes, quint32 count) {
        qToLittleEndian<quint32>(count, bytes.data() + 4);
        return bytes;
    };
    const QByteArray noMark = whole.chopped(1);
    struct Case {
        const char *why;
        QByteArray bytes;
        quint32 expected;
    };
    const Case cases[] = {
        {"a count that is right stays", whole, 3},
        {"a count past the file is lowered", withCount(whole, 9), 3},
        {"a count of none is raised", withCount(whole, 0), 3},
        {"without the end-of-file mark", noMark, 3},
        {"a torn last record is no record", noMark + QByteArray(recordLength / 2, ' '), 3},
        {"a whole record past the count is one", noMark + QByteArray(recordLength, ' '), 4},
    };
    const QString copy = path(QStringLiteral("COPIA.DBF"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        writeAll(copy, c.bytes);
        db::fitHeaderToFile(copy);
        const QByteArray fitted = readAll(copy);
        EXPECT_EQ(fitted[28], 0);
        EXPECT_EQ(qFromLittleEndian<quint32>(fitted.constData() + 4), c.expected);
        db::Table t;
        t.open(folder(), QStringLiteral("COPIA"));
        EXPECT_EQ(t.recordCount(), c.expected);
        EXPECT_TRUE(t.indexNames().isEmpty());
        EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("A"));
    }
    writeAll(copy, "abc");
    EXPECT_ENGINE_ERROR(db::fitHeaderToFile(copy), db::ErrorCode::TableCorrupt);
    EXPECT_ENGINE_ERROR(db::fitHeaderToFile(path(QStringLiteral("NADA.DBF"))),
                        db::ErrorCode::TableNotFound);
}

TEST_F(Maintenance, RegenerateRewritesOnlyTheIndex)
{
    fill();
    const QByteArray dbf = readAll(path("CLIENTE.DBF"));
    db::regenerateIndexes(folder(), QStringLiteral("CLIENTE"));
    EXPECT_EQ(readAll(path("CLIENTE.DBF")), dbf);
    EXPECT_EQ(contents().size(), 20);
}

TEST_F(Maintenance, DamagedOrMissingIndexIsDetectedAndRebuilt)
{
    struct Case {
        const char *why;
        std::function<void(const QString &mdx)> damage;
    };
    const QList<Case> cases = {
        {"header garbage",
         [](const QString &mdx) {
             QByteArray b = readAll(mdx);
             b.replace(0, 64, QByteArray(64, '\x7f'));
             writeAll(mdx, b);
         }},
        {"cut short", [](const QString &mdx) { writeAll(mdx, readAll(mdx).left(3000)); }},
        {"missing", [](const QString &mdx) { QFile::remove(mdx); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        fill();
        const QList<Row> before = contents();
        c.damage(path("CLIENTE.MDX"));
        db::Table t;
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("CLIENTE"));
        try {
            t.open();
            ADD_FAILURE() << "a damaged index opened";
        } catch (const db::EngineError &e) {
            EXPECT_TRUE(db::isIndexError(e.code())) << e.code();
        }
        db::rebuildIndex(folder(), QStringLiteral("CLIENTE"), taggedLayout().indexes);
        EXPECT_EQ(contents(), before);
    }
    EXPECT_TRUE(db::isIndexError(9997));
    EXPECT_FALSE(db::isIndexError(db::ErrorCode::TableCorrupt));
}

// What a repair learns of a held table's index: usable only when the header names it, its file
// reads and no tag is short of the live records; the tags of a file that reads in any case.
TEST_F(Maintenance, InspectIndexTellsAnIndexThatCannotServeTheTable)
{
    struct Case {
        const char *why;
        std::function<void()> damage;
        bool usable;
        int tags; // tags of a file that reads
    };
    const auto dropFlag = [this] {
        db::fitHeaderToFile(path("CLIENTE.DBF")); // clears the index byte, as outside tools do
    };
    const QList<Case> cases = {
        {"sound", [] {}, true, 3},
        {"missing", [this] { QFile::remove(path("CLIENTE.MDX")); }, false, 0},
        {"emptied", [this] { writeAll(path("CLIENTE.MDX"), QByteArray()); }, false, 0},
        {"header garbage",
         [this] {
             QByteArray b = readAll(path("CLIENTE.MDX"));
             b.replace(0, 64, QByteArray(64, '\x7f'));
             writeAll(path("CLIENTE.MDX"), b);
         },
         false, 0},
        {"an empty table's index beside the full one",
         [this] {
             db::Table vacia;
             openNew(vacia, taggedLayout("VACIA"));
             vacia.close();
             QFile::remove(path("CLIENTE.MDX"));
             QFile::copy(path("VACIA.MDX"), path("CLIENTE.MDX"));
             db::writeIndexTableName(path("CLIENTE.MDX"), QStringLiteral("CLIENTE"));
         },
         false, 3},
        {"the header names no index", dropFlag, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        fill();
        c.damage();
        const QByteArray dbf = readAll(path("CLIENTE.DBF"));
        {
            db::ExclusiveUse use(path("CLIENTE.DBF"));
            const db::IndexHealth health = db::inspectIndex(use);
            EXPECT_EQ(health.usable, c.usable);
            EXPECT_EQ(health.tags.size(), c.tags);
            EXPECT_EQ(health.fields.size(), taggedLayout().fields.size());
        }
        EXPECT_EQ(readAll(path("CLIENTE.DBF")), dbf) << "nothing written";
    }
}

// The rebuild under a hold the caller took: every tag back whether the header named the index or
// not, the records as they were, and the progress rising to the records read in all.
TEST_F(Maintenance, RebuildUnderAHoldTellsItsProgressAndKeepsTheRecords)
{
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        fill();
        const QList<Row> before = contents();
        QFile::remove(path("CLIENTE.MDX"));
        if (!flag)
            db::fitHeaderToFile(path("CLIENTE.DBF"));
        QList<std::pair<quint64, quint64>> told;
        {
            db::ExclusiveUse use(path("CLIENTE.DBF"));
            db::rebuildIndex(use, taggedLayout().indexes, [&told](quint64 done, quint64 total) {
                told.append({done, total});
            });
        }
        EXPECT_EQ(tags(), (QStringList{"CODIGO", "NOMBRE", "SALDO"}));
        EXPECT_EQ(contents(), before);
        // 30 records (deleted ones too) once per tag, and once more to write the table again.
        const quint64 total = flag ? 90 : 120;
        ASSERT_GE(told.size(), 2);
        EXPECT_EQ(told.first(), (std::pair<quint64, quint64>{0, total}));
        EXPECT_EQ(told.last(), (std::pair<quint64, quint64>{total, total}));
        for (qsizetype i = 1; i < told.size(); ++i)
            EXPECT_LE(told[i - 1].first, told[i].first);
    }
}

TEST(TagFits, OnlyATagWhoseFieldsAreThereFits)
{
    const QList<db::FieldDef> fields = clientLayout("CLIENTE").fields;
    EXPECT_TRUE(db::tagFits({QStringLiteral("N"), QStringLiteral("UPPER(NOMBRE)")}, fields));
    EXPECT_TRUE(db::tagFits({QStringLiteral("C"), QStringLiteral("CODIGO+NOMBRE")}, fields));
    EXPECT_FALSE(db::tagFits({QStringLiteral("F"), QStringLiteral("FECHA")}, fields));
    EXPECT_FALSE(db::tagFits({QStringLiteral("X"), QStringLiteral("CODIGO+")}, fields));
}

TEST_F(Maintenance, EmptyKeepsTheTagsAndTheTableStaysUsable)
{
    fill();
    db::emptyTable(folder(), QStringLiteral("CLIENTE"));
    EXPECT_TRUE(contents().isEmpty());
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("CLIENTE"));
    t.open();
    EXPECT_EQ(t.tableFile().recordCount(), 0u);
    addClient(t, QStringLiteral("X1"), QStringLiteral("nuevo"));
    t.setIndexName(QStringLiteral("CODIGO"));
    EXPECT_TRUE(t.findKey({QStringLiteral("X1")}));
    EXPECT_EQ(t.checkIndexes(), QStringList());
}

TEST_F(Maintenance, AppendMatchesFieldsByNameAndConverts)
{
    fill();
    db::TableLayout src;
    src.name = QStringLiteral("ORIGEN");
    src.fields = {C("NOMBRE", 10), N("SALDO", 8, 0), C("CODIGO", 8), C("OTRO", 3)};
    db::Table s;
    openNew(s, src);
    s.append();
    s.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("A1"));
    s.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("añadido"));
    s.fieldByName(QStringLiteral("SALDO")).setAsFloat(-42);
    s.post();
    addClient(s, QStringLiteral("A2"));
    addClient(s, QStringLiteral("A3"));
    s.deleteRecord();
    s.close();

    EXPECT_EQ(
        db::appendRecords(folder(), QStringLiteral("ORIGEN"), folder(), QStringLiteral("CLIENTE")),
        2u);
    const QList<Row> after = contents();
    ASSERT_EQ(after.size(), 22);
    EXPECT_EQ(after[20], (Row{"A1", "añadido", "-42"}));
    EXPECT_EQ(after[21], (Row{"A2", "", ""}));
    EXPECT_ENGINE_ERROR(
        db::appendRecords(folder(), QStringLiteral("CLIENTE"), folder(), QStringLiteral("cliente")),
        db::ErrorCode::InvalidParameter);
}

TEST_F(Maintenance, AppendRefusesANumberThatDoesNotFitAndChangesNothing)
{
    fill();
    db::TableLayout src;
    src.name = QStringLiteral("ORIGEN");
    src.fields = {C("CODIGO", 6), N("UNIDADES", 12, 0)};
    db::Table s;
    openNew(s, src);
    s.append();
    s.fieldByName(QStringLiteral("UNIDADES")).setAsFloat(1234567); // CLIENTE's UNIDADES is N5
    s.post();
    s.close();
    const auto before = snapshot(folder());
    EXPECT_ENGINE_ERROR(
        db::appendRecords(folder(), QStringLiteral("ORIGEN"), folder(), QStringLiteral("CLIENTE")),
        db::ErrorCode::ValueOutOfRange);
    EXPECT_EQ(snapshot(folder()), before);
}

TEST_F(Maintenance, RenameCarriesTheIndexAndTheNameInside)
{
    fill();
    const QList<Row> before = contents();
    db::renameTable(folder(), QStringLiteral("cliente"), QStringLiteral("Conteni2"));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), (QStringList{"CONTENI2.DBF", "CONTENI2.MDX"}));
    EXPECT_EQ(readAll(path("CONTENI2.MDX")).mid(4, 16),
              QByteArray("CONTENI2").leftJustified(16, '\0'));
    EXPECT_EQ(contents("CONTENI2"), before);

    fill("OTRA");
    EXPECT_ENGINE_ERROR(
        db::renameTable(folder(), QStringLiteral("CONTENI2"), QStringLiteral("otra")),
        db::ErrorCode::TableExists);
    EXPECT_ENGINE_ERROR(db::renameTable(folder(), QStringLiteral("NADA"), QStringLiteral("X")),
                        db::ErrorCode::TableNotFound);
}

TEST_F(Maintenance, RenameAsGivenKeepsTheLetterCaseOfTheNewName)
{
    fill();
    const QList<Row> before = contents();
    db::renameTable(folder(), QStringLiteral("cliente"), QStringLiteral("_Caja Chica"),
                    db::NameCase::AsGiven);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files),
              (QStringList{"_Caja Chica.DBF", "_Caja Chica.MDX"}));
    EXPECT_EQ(readAll(path("_Caja Chica.MDX")).mid(4, 16),
              QByteArray("_CAJA CHICA").leftJustified(16, '\0'));
    EXPECT_EQ(contents("_CAJA CHICA"), before);
    // Only the case changes: the same table.
    db::renameTable(folder(), QStringLiteral("_CAJA CHICA"), QStringLiteral("_caja chica"),
                    db::NameCase::AsGiven);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files),
              (QStringList{"_caja chica.DBF", "_caja chica.MDX"}));
    fill("OTRA");
    EXPECT_ENGINE_ERROR(db::renameTable(folder(), QStringLiteral("_caja chica"),
                                        QStringLiteral("Otra"), db::NameCase::AsGiven),
                        db::ErrorCode::TableExists);
}

TEST_F(Maintenance, DropRemovesTableAndIndex)
{
    fill();
    fill("OTRA");
    db::dropTable(folder(), QStringLiteral("cliente"));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), (QStringList{"OTRA.DBF", "OTRA.MDX"}));
    db::deleteTable(folder(), QStringLiteral("OTRA"));
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
}

TEST_F(Maintenance, EveryOperationRefusesATableInUseAndChangesNothing)
{
    fill();
    fill("OTRA");
    db::Table open;
    open.setDatabaseName(folder());
    open.setTableName(QStringLiteral("CLIENTE"));
    open.open();
    const auto before = snapshot(folder());
    EXPECT_ENGINE_ERROR(db::packTable(folder(), QStringLiteral("CLIENTE")), FileInUse);
    EXPECT_ENGINE_ERROR(db::regenerateIndexes(folder(), QStringLiteral("CLIENTE")), FileInUse);
    EXPECT_ENGINE_ERROR(db::rebuildIndex(folder(), QStringLiteral("CLIENTE"), {}), FileInUse);
    EXPECT_ENGINE_ERROR(db::emptyTable(folder(), QStringLiteral("CLIENTE")), FileInUse);
    EXPECT_ENGINE_ERROR(
        db::appendRecords(folder(), QStringLiteral("OTRA"), folder(), QStringLiteral("CLIENTE")),
        FileInUse);
    EXPECT_ENGINE_ERROR(db::renameTable(folder(), QStringLiteral("CLIENTE"), QStringLiteral("X")),
                        FileInUse);
    EXPECT_ENGINE_ERROR(db::dropTable(folder(), QStringLiteral("CLIENTE")), FileInUse);
    EXPECT_ENGINE_ERROR(db::restructureTable(folder(), QStringLiteral("CLIENTE"), {}, {}),
                        FileInUse);
    EXPECT_EQ(snapshot(folder()), before);
}

// Another workstation with the table open: a child process holds a cursor until told to stop.
class OtherProcess {
public:
    OtherProcess(const QString &folder, const QString &table)
    {
        int up[2], down[2];
        EXPECT_EQ(pipe(up), 0);
        EXPECT_EQ(pipe(down), 0);
        pid_ = fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            char c = 'x';
            db::Table t;
            try {
                t.setDatabaseName(folder);
                t.setTableName(table);
                t.open();
                c = 'o';
            } catch (...) {
            }
            (void)!::write(up[1], &c, 1);
            (void)!::read(down[0], &c, 1);
            _exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        toChild_ = down[1];
        char c = 0;
        EXPECT_EQ(::read(up[0], &c, 1), 1);
        EXPECT_EQ(c, 'o');
        ::close(up[0]);
    }
    ~OtherProcess()
    {
        ::close(toChild_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
};

TEST_F(Maintenance, AnotherWorkstationWithTheTableOpenStopsEveryOperation)
{
    fill();
    fill("OTRA");
    OtherProcess other(folder(), QStringLiteral("CLIENTE"));
    const auto before = snapshot(folder());
    EXPECT_ENGINE_ERROR(db::packTable(folder(), QStringLiteral("CLIENTE")), FileInUse);
    EXPECT_ENGINE_ERROR(db::rebuildIndex(folder(), QStringLiteral("CLIENTE"), {}), FileInUse);
    EXPECT_ENGINE_ERROR(
        db::appendRecords(folder(), QStringLiteral("OTRA"), folder(), QStringLiteral("CLIENTE")),
        FileInUse);
    EXPECT_ENGINE_ERROR(db::renameTable(folder(), QStringLiteral("CLIENTE"), QStringLiteral("X")),
                        FileInUse);
    EXPECT_ENGINE_ERROR(db::dropTable(folder(), QStringLiteral("CLIENTE")), FileInUse);
    EXPECT_ENGINE_ERROR(db::restructureTable(folder(), QStringLiteral("CLIENTE"), {}, {}),
                        FileInUse);
    EXPECT_EQ(snapshot(folder()), before);
    // The other table is free.
    db::packTable(folder(), QStringLiteral("OTRA"));
}

// A workstation died in the middle of a group of writes: the group is rolled back before the
// pack reads the table, so the packed table holds the rows as they were before the group.
TEST_F(Maintenance, PackAfterADeadGroupOfWritesSeesItRolledBack)
{
    fill();
    const QList<Row> before = contents();
    const QByteArray bytesBefore = readAll(path("CLIENTE.DBF"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            db::Table t;
            t.setDatabaseName(folder());
            t.setTableName(QStringLiteral("CLIENTE"));
            t.open();
            auto *group = new db::WriteGroup(folder()); // never ended: the process dies inside it
            t.first();
            t.deleteRecord();
            addClient(t, QStringLiteral("ZZZ"), QStringLiteral("a medias"));
            t.setRecNo(2);
            t.edit();
            t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("cambiado"));
            t.post();
            (void)group;
        } catch (...) {
            _exit(9);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_NE(readAll(path("CLIENTE.DBF")), bytesBefore); // the dead group's writes are in the file
    db::packTable(folder(), QStringLiteral("CLIENTE"));
    EXPECT_EQ(contents(), before);
}

TEST_F(Maintenance, TemplatesAreFoundIgnoringCase)
{
    writeAll(path("empresa._bf"), "x");
    writeAll(path("EMPRESA._DX"), "y");
    EXPECT_EQ(db::findTableFile(folder(), QStringLiteral("EMPRESA._BF")), path("empresa._bf"));
    EXPECT_EQ(db::findTableFile(folder(), QStringLiteral("Empresa._dx")), path("EMPRESA._DX"));
}

// The operations tried under failures and crashes.
struct Operation {
    const char *name;
    std::function<void(const QString &folder)> run;
};

QList<Operation> operations()
{
    return {
        {"pack", [](const QString &f) { db::packTable(f, QStringLiteral("CLIENTE")); }},
        {"regenerate",
         [](const QString &f) { db::regenerateIndexes(f, QStringLiteral("CLIENTE")); }},
        {"empty", [](const QString &f) { db::emptyTable(f, QStringLiteral("CLIENTE")); }},
        {"append",
         [](const QString &f) {
             db::appendRecords(f, QStringLiteral("OTRA"), f, QStringLiteral("CLIENTE"));
         }},
        {"rename",
         [](const QString &f) {
             db::renameTable(f, QStringLiteral("CLIENTE"), QStringLiteral("NUEVO"));
         }},
        {"drop", [](const QString &f) { db::dropTable(f, QStringLiteral("CLIENTE")); }},
        {"restructure",
         [](const QString &f) {
             db::restructureTable(
                 f, QStringLiteral("CLIENTE"),
                 {{QStringLiteral("NOMBRE"), C("NOMBRE", 50)},
                  {QString(), C("NUEVO", 4)},
                  {QStringLiteral("CODIGO"), C("CODIGO", 6)}},
                 {{QStringLiteral("COD"), QStringLiteral("CODIGO"), false, false}});
         }},
    };
}

TEST_F(Maintenance, AWriteFailingAnywhereLeavesTheOldTableIntact)
{
    fill();
    fill("OTRA");
    const auto pristine = snapshot(folder());
    for (const Operation &op : operations()) {
        for (auto kind : {db::WriteFault::Kind::Fail, db::WriteFault::Kind::Torn}) {
            bool succeeded = false;
            for (int ok = 0; !succeeded && ok < 200; ++ok) {
                SCOPED_TRACE(testing::Message() << op.name << " ok before fault " << ok);
                QDir(folder()).removeRecursively();
                QDir().mkpath(folder());
                for (auto f = pristine.begin(); f != pristine.end(); ++f)
                    writeAll(path(f.key()), f.value());
                const auto before = snapshot(folder());
                const QList<Row> rowsBefore = contents();
                int failures = 0;
                try {
                    db::WriteFault fault(ok, kind);
                    try {
                        op.run(folder());
                    } catch (...) {
                        failures = fault.failures();
                        throw;
                    }
                    failures = fault.failures();
                    succeeded = failures == 0;
                } catch (const db::EngineError &e) {
                    EXPECT_EQ(e.code(), db::ErrorCode::WriteError) << e.message().toStdString();
                    EXPECT_GT(failures, 0);
                    // The next opener finds the old table, and clears the swap mark that an
                    // operation failing past its marking could not: then not a byte has changed.
                    EXPECT_EQ(contents(), rowsBefore);
                    EXPECT_EQ(snapshot(folder()), before);
                }
            }
            EXPECT_TRUE(succeeded) << op.name;
        }
    }
}

// A crash at each step of the swap: the next opener finds either the old pair or the new one,
// whole, and nothing left beside it.
TEST_F(Maintenance, AProcessKilledAtAnyStepLeavesOneCompleteTable)
{
    fill();
    fill("OTRA");
    const auto pristine = snapshot(folder());
    auto restore = [&]() {
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        for (auto f = pristine.begin(); f != pristine.end(); ++f)
            writeAll(path(f.key()), f.value());
    };
    const QList<const char *> steps = {"work-made", "built",     "marked",    "plan-written",
                                       "renamed-1", "renamed-2", "renamed-3", "applied"};
    for (const Operation &op : operations()) {
        restore();
        op.run(folder());
        const auto done = snapshot(folder());
        for (const char *stop : steps) {
            SCOPED_TRACE(testing::Message() << op.name << " killed at " << stop);
            restore();
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                db::setSwapStepHook([stop](const char *step) {
                    if (qstrcmp(step, stop) == 0)
                        _exit(7);
                });
                try {
                    op.run(folder());
                } catch (...) {
                    _exit(9);
                }
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_NE(WEXITSTATUS(status), 9);
            // The next opener of the table finishes or discards what was left: by its new name (a
            // missing table too, before it is reported) and by its old one.
            for (const char *name : {"NUEVO", "CLIENTE"}) {
                try {
                    db::Table t;
                    t.setDatabaseName(folder());
                    t.setTableName(QString::fromLatin1(name));
                    t.open();
                } catch (const db::EngineError &e) {
                    EXPECT_EQ(e.code(), db::ErrorCode::TableNotFound) << e.message().toStdString();
                }
            }
            const auto after = snapshot(folder());
            if (qstrcmp(stop, "work-made") == 0 || qstrcmp(stop, "built") == 0 ||
                qstrcmp(stop, "marked") == 0)
                EXPECT_EQ(after, pristine);
            else
                EXPECT_EQ(after, done);
        }
    }
    // And a cursor opening the folder does the same.
    restore();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        db::setSwapStepHook([](const char *step) {
            if (qstrcmp(step, "renamed-1") == 0)
                _exit(7);
        });
        db::packTable(folder(), QStringLiteral("CLIENTE"));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    db::Table t;
    t.setDatabaseName(folder());
    t.setTableName(QStringLiteral("CLIENTE"));
    t.open();
    EXPECT_EQ(t.tableFile().recordCount(), 20u);
    EXPECT_EQ(t.checkIndexes(), QStringList());
    t.close();
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"CLIENTE.DBF", "CLIENTE.MDX", "OTRA.DBF", "OTRA.MDX"}));
}

// Every field of every live record of a table, its tags and what its index check finds; empty
// when the table is not there.
QStringList dump(const QString &folder, const char *name)
{
    QStringList out;
    db::Table t;
    t.setDatabaseName(folder);
    t.setTableName(QString::fromLatin1(name));
    try {
        t.open();
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), db::ErrorCode::TableNotFound) << e.message().toStdString();
        return out;
    }
    out << t.indexNames().join(u',') << t.checkIndexes();
    for (t.first(); !t.eof(); t.next()) {
        QStringList row;
        for (int i = 0; i < t.fieldCount(); ++i)
            row << t.field(i).asString();
        out << row.join(u'|');
    }
    return out;
}

// A power cut at any file operation of a maintenance operation: the disk keeps a random part of
// what was not synced. The table's next opener (by either name) finds the old table or the new
// one, whole with its index; once the new one is there nothing of the work is left beside it.
TEST_F(Maintenance, APowerCutAtAnyStepLeavesTheOldTableOrTheNewOne)
{
    fill();
    fill("OTRA");
    const auto pristine = snapshot(folder());
    auto restore = [&]() {
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        for (auto f = pristine.begin(); f != pristine.end(); ++f)
            writeAll(path(f.key()), f.value());
    };
    const auto state = [&] {
        return QList<QStringList>{dump(folder(), "CLIENTE"), dump(folder(), "NUEVO")};
    };
    const QList<QStringList> before = state();
    QRandomGenerator random(30);
    for (const Operation &op : operations()) {
        restore();
        op.run(folder());
        const QList<QStringList> after = state();
        bool finished = false;
        for (int cutAt = 1; !finished && cutAt < 200; ++cutAt) {
            SCOPED_TRACE(testing::Message() << op.name << " power cut at " << cutAt);
            restore();
            const quint64 seed = random.generate64();
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                db::PowerCut cut(cutAt, seed);
                try {
                    op.run(folder());
                } catch (...) {
                    _exit(9);
                }
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
            finished = WIFEXITED(status);
            // The next opener of any table leaves nothing of the work beside the tables.
            (void)dump(folder(), "OTRA");
            EXPECT_EQ(strayEntries(folder()), QStringList());
            const QList<QStringList> found = state(); // the openers
            EXPECT_TRUE(found == before || found == after);
            db::completePendingSwaps(folder()); // what a maintenance operation does first
            EXPECT_EQ(state(), found);
        }
        EXPECT_TRUE(finished);
    }
}

// What a builder of another table left is finished or removed by the next opener of any table of
// the folder, whatever the mark of the table it opens says.
TEST_F(Maintenance, AnyOpenerOfTheFolderFinishesWhatADeadBuilderOfAnotherTableLeft)
{
    fill();
    fill("OTRA");
    const auto mark = [&](const char *file) {
        return readAll(path(QString::fromLatin1(file))).at(db::kSwapMarkOffset);
    };
    for (const char *stop : {"built", "plan-written"}) {
        SCOPED_TRACE(stop);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            db::setSwapStepHook([stop](const char *step) {
                if (qstrcmp(step, stop) == 0)
                    _exit(7);
            });
            db::packTable(folder(), QStringLiteral("OTRA"));
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 7);
        EXPECT_FALSE(strayEntries(folder()).isEmpty());
        EXPECT_NE(mark("OTRA.DBF"), 0);

        EXPECT_EQ(contents().size(), 20); // CLIENTE, unmarked
        EXPECT_EQ(strayEntries(folder()), QStringList());
        EXPECT_EQ(mark("CLIENTE.DBF"), 0);

        EXPECT_EQ(contents("OTRA").size(), 20); // a mark left without its swap is cleared
        EXPECT_EQ(mark("OTRA.DBF"), 0);
    }
}

// A pack or a rename killed at any file operation: the next opener of any table of the folder
// leaves it holding only the tables' files.
TEST_F(Maintenance, APackOrRenameKilledAtAnyFileOperationLeavesOnlyTheTablesOnceOpened)
{
    fill();
    fill("OTRA");
    const auto pristine = snapshot(folder());
    const QList<Operation> all = operations();
    for (const Operation &op : all) {
        if (qstrcmp(op.name, "pack") != 0 && qstrcmp(op.name, "rename") != 0)
            continue;
        bool finished = false;
        for (int ok = 0; !finished && ok < 300; ++ok) {
            SCOPED_TRACE(testing::Message() << op.name << " killed at file operation " << ok);
            QDir(folder()).removeRecursively();
            QDir().mkpath(folder());
            for (auto f = pristine.begin(); f != pristine.end(); ++f)
                writeAll(path(f.key()), f.value());
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                try {
                    db::WriteFault crash(ok, db::WriteFault::Kind::Crash);
                    op.run(folder());
                } catch (...) {
                    _exit(9);
                }
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
            finished = WIFEXITED(status);
            // Another table's opener (a missing table's has the folder's swaps finished anyway).
            (void)dump(folder(), "OTRA");
            EXPECT_EQ(strayEntries(folder()), QStringList());
        }
        EXPECT_TRUE(finished) << op.name;
    }
}

// Work folders and plans left by dead builders, as a crash or a power cut leaves them: a fresh
// work folder never named, a named one without a plan, the plan and work folder of a finished
// pack whose removal the disk lost, a plan never renamed into place. The next opener of any table
// removes them, and so does the start of a maintenance operation; a live builder's work stays.
TEST_F(Maintenance, DeadBuildersWorkIsRemovedByTheNextOpenerAndALiveBuildersStays)
{
    fill();
    fill("OTRA");
    const auto leave = [&] {
        QDir dir(folder());
        for (const char *name : {".qn-999991-1", ".qn-999991-2", ".qw-999991-3", ".qw-999991-4"})
            ASSERT_TRUE(dir.mkdir(QString::fromLatin1(name)));
        writeAll(path(".qn-999991-1/.owner"), QByteArray());
        writeAll(path(".qw-999991-3/.owner"), QByteArray());
        writeAll(path(".qw-999991-3/CLIENTE.DBF"), QByteArray(100, 'x'));
        writeAll(path(".qw-999991-4/.owner"), QByteArray());
        writeAll(path(".qw-999991-4.swap"), "R\t.qw-999991-4/OTRA.MDX\tOTRA.MDX\n"
                                            "R\t.qw-999991-4/OTRA.DBF\tOTRA.DBF\n"
                                            "M\tOTRA.DBF\nEND\n");
        writeAll(path(".qw-999991-5.swap.tmp"), "R\tX\tY\n");
    };
    const QList<Row> before = contents();
    const QList<Row> otherBefore = contents("OTRA");

    leave();
    std::optional<db::SwapWork> live;
    live.emplace(folder());
    const QString liveName = QFileInfo(live->workFolder()).fileName();
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(strayEntries(folder()), QStringList{liveName});
    live.reset();
    EXPECT_EQ(strayEntries(folder()), QStringList());
    EXPECT_EQ(contents("OTRA"), otherBefore);

    leave();
    db::packTable(folder(), QStringLiteral("OTRA"));
    EXPECT_EQ(strayEntries(folder()), QStringList());
    EXPECT_EQ(contents("OTRA"), otherBefore);
}

} // namespace

// A table made anew carries its own incarnation (header bytes 24-27), never 0 and never the one
// of the file it replaces, so a journal entry written for the old file never lands in the new.
TEST_F(Maintenance, EveryTableMadeAnewCarriesAFreshIncarnation)
{
    const auto incarnation = [&] {
        const QByteArray bytes = readAll(path(QStringLiteral("CLIENTE.DBF")));
        return quint32(quint8(bytes[24])) | quint32(quint8(bytes[25])) << 8 |
               quint32(quint8(bytes[26])) << 16 | quint32(quint8(bytes[27])) << 24;
    };
    fill();
    fill("OTRA");
    quint32 last = incarnation();
    EXPECT_NE(last, 0u) << "created";
    for (const Operation &op : operations()) {
        const std::string name = op.name;
        if (name == "rename" || name == "drop" || name == "regenerate")
            continue; // the table file itself is kept, renamed, or gone
        op.run(folder());
        const quint32 now = incarnation();
        EXPECT_NE(now, 0u) << name;
        EXPECT_NE(now, last) << name;
        last = now;
    }
}
