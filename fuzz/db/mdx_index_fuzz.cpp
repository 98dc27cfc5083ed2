// libFuzzer target: any bytes as the production index (.mdx) of a fixed table. Opening it, walking
// every tag both ways, searching, counting, ranges, a post and an append through it, and the
// repair (index regeneration, or a new index from the declared tags when its header cannot be
// read) must end in success or an EngineError, never in a crash, a read outside the file or a walk
// that does not end; after the repair the index is sound and holds every live record.
//
// The seed corpus (fuzz/db/mdx_corpus) holds sound indexes of the fixed table; this program writes
// one when QUANTORIA_MDX_SEED names a file to write it to.
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kRecords = 60;

db::TableLayout layout()
{
    db::TableLayout l;
    l.name = QStringLiteral("FUZZ");
    l.fields = {{QStringLiteral("CODIGO"), db::FieldType::Character, 8, 0},
                {QStringLiteral("NOMBRE"), db::FieldType::Character, 30, 0},
                {QStringLiteral("FECHA"), db::FieldType::Date, 8, 0},
                {QStringLiteral("IMPORTE"), db::FieldType::Numeric, 10, 3}};
    l.indexes = {
        {QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
        {QStringLiteral("NOMBRE"), QStringLiteral("UPPER(NOMBRE)"), false, true},
        {QStringLiteral("FECHA"), QStringLiteral("FECHA"), false, false},
        {QStringLiteral("IMPORTE"), QStringLiteral("IMPORTE"), false, false},
        {QStringLiteral("FECCOD"), QStringLiteral("DTOS(FECHA)+CODIGO"), false, true},
        // Long keys: ten to a block, so the tree has interior blocks.
        {QStringLiteral("LARGA"), QStringLiteral("NOMBRE+NOMBRE+NOMBRE"), false, false},
        {QStringLiteral("UNICO"), QStringLiteral("NOMBRE"), true, false},
        {QStringLiteral("REDONDO"), QStringLiteral("STR(IMPORTE,8,1)"), false, false},
    };
    return l;
}

QString nameOf(int i) { return QStringLiteral("Nombre %1").arg(i % 23); }

struct Fixture {
    QTemporaryDir dir;
    QByteArray table;
    QByteArray index;
    QString tablePath() const { return QDir(dir.path()).filePath(QStringLiteral("FUZZ.DBF")); }
    QString indexPath() const { return QDir(dir.path()).filePath(QStringLiteral("FUZZ.MDX")); }
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const char *data, qint64 size)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data, size);
}

Fixture &fixture()
{
    static Fixture *f = [] {
        auto *made = new Fixture;
        db::createTable(made->dir.path(), layout());
        db::Table t;
        t.setDatabaseName(made->dir.path());
        t.setTableName(QStringLiteral("FUZZ"));
        t.open();
        for (int i = 0; i < kRecords; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO"))
                .setAsString(QStringLiteral("C%1").arg((i * 37) % 100, 4, 10, QChar(u'0')));
            t.fieldByName(QStringLiteral("NOMBRE")).setAsString(nameOf(i));
            t.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2024, 3, 1).addDays(i % 9));
            t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat((i % 13 - 6) * 0.05);
            t.post();
        }
        for (int i = 5; i < kRecords; i += 11) {
            t.setRecNo(quint32(i));
            t.deleteRecord();
        }
        t.close();
        made->table = readFile(made->tablePath());
        made->index = readFile(made->indexPath());
        return made;
    }();
    return *f;
}

[[noreturn]] void finding(const char *what)
{
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

// A search value for the first field of a tag's key.
QVariant probeFor(const QString &field)
{
    if (field == u"FECHA")
        return QDate(2024, 3, 4);
    if (field == u"IMPORTE")
        return 0.15;
    if (field == u"NOMBRE")
        return nameOf(7);
    return QStringLiteral("C0037");
}

// Runs op; an engine error ends it, as a damaged file may.
void attempt(const std::function<void()> &op)
{
    try {
        op();
    } catch (const db::EngineError &) {
    }
}

void walkBothWays(db::Table &t)
{
    int steps = 0;
    for (t.first(); !t.eof(); t.next())
        if (++steps > 2 * kRecords + 8)
            finding("a walk forward that does not end");
    steps = 0;
    for (t.last(); !t.bof(); t.prior())
        if (++steps > 2 * kRecords + 8)
            finding("a walk backward that does not end");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QUANTORIA_DB_NOSYNC", "1");
    if (const char *seed = std::getenv("QUANTORIA_MDX_SEED")) {
        const QByteArray &index = fixture().index;
        writeFile(QString::fromLocal8Bit(seed), index.constData(), index.size());
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fixture &f = fixture();
    writeFile(f.tablePath(), f.table.constData(), f.table.size());
    writeFile(f.indexPath(), reinterpret_cast<const char *>(data), qint64(size));

    attempt([&] {
        db::Table t;
        t.setDatabaseName(f.dir.path());
        t.setTableName(QStringLiteral("FUZZ"));
        t.open();
        for (const QString &tag : t.indexNames()) {
            attempt([&] {
                t.setIndexName(tag);
                const QVariant probe = probeFor(t.indexFieldNames().section(u';', 0, 0));
                attempt([&] { walkBothWays(t); });
                attempt([&] { (void)t.recordCount(); });
                attempt([&] { (void)t.findKey({probe}); });
                attempt([&] { t.findNearest({probe}); });
                attempt([&] {
                    t.setRange({probe}, {probe});
                    walkBothWays(t);
                    (void)t.recordCount();
                });
                attempt([&] { t.cancelRange(); });
            });
        }
        attempt([&] {
            t.first();
            if (t.eof())
                return;
            t.edit();
            t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Cambiado"));
            t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(-0.25);
            t.post();
        });
        attempt([&] {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("NUEVO"));
            t.post();
        });
    });

    // The repair: regenerate the index with the tags it names, or, when it cannot be read, make it
    // anew from the declared tags. Either way it is sound: every live record in every tag.
    try {
        db::regenerateIndexes(f.dir.path(), QStringLiteral("FUZZ"));
    } catch (const db::EngineError &) {
        db::rebuildIndex(f.dir.path(), QStringLiteral("FUZZ"), layout().indexes);
    }
    try {
        db::Table t;
        t.setDatabaseName(f.dir.path());
        t.setTableName(QStringLiteral("FUZZ"));
        t.open();
        if (!t.checkIndexes().isEmpty())
            finding("the repaired index is not sound");
        for (const QString &tag : t.indexNames()) {
            t.setIndexName(tag);
            walkBothWays(t);
        }
    } catch (const db::EngineError &) {
        finding("the repaired index cannot be walked");
    }
    return 0;
}
