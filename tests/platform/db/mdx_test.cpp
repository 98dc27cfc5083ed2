#include "platform/db/error.h"
#include "platform/db/faults.h"
#include "platform/db/mdxfile.h"
#include "platform/db/mdxstorage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <utility>

using namespace db;

namespace {

const QList<FieldDef> kFields = {
    {QStringLiteral("CODIGO"), FieldType::Character, 6, 0},
    {QStringLiteral("NOMBRE"), FieldType::Character, 12, 0},
    {QStringLiteral("FAMILIA"), FieldType::Character, 3, 0},
    {QStringLiteral("FECHA"), FieldType::Date, 8, 0},
    {QStringLiteral("IMPORTE"), FieldType::Numeric, 9, 2},
};

const QList<IndexDef> kTags = {
    {QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
    {QStringLiteral("NOMBRE"), QStringLiteral("UPPER(NOMBRE)"), false, false},
    {QStringLiteral("FAMCOD"), QStringLiteral("FAMILIA+CODIGO"), false, false},
    {QStringLiteral("FECHA"), QStringLiteral("FECHA"), false, false},
    {QStringLiteral("IMPORTE"), QStringLiteral("IMPORTE"), false, false},
    {QStringLiteral("INVERSO"), QStringLiteral("NOMBRE"), false, true},
    {QStringLiteral("FAMILIA"), QStringLiteral("FAMILIA"), true, false},
    // Long keys: nine to a block, so the tree grows four levels deep and interior blocks split.
    {QStringLiteral("LARGA"),
     QStringLiteral("NOMBRE+NOMBRE+NOMBRE+NOMBRE+NOMBRE+NOMBRE+NOMBRE+CODIGO+FAMILIA"), false,
     false},
};

QByteArray pad(const QByteArray &s, int w, bool right = false)
{
    return right ? s.rightJustified(w, ' ', true) : s.leftJustified(w, ' ', true);
}

// Random records with many repeated keys, accents and blanks, so ties and the Spanish order matter.
QByteArray randomRecord(QRandomGenerator &rng)
{
    static const char *names[] = {"GARCIA", "garcia", "Peña", "PENA",   "Pérez",   "ÑANDU",
                                  "nube",   "Oca",    "",     "ZAPATA", "Álvarez", "alvarez"};
    static const char *families[] = {"FRU", "VER", "   ", "CAR", "fru"};
    QByteArray r(" ");
    r += pad(QByteArray::number(rng.bounded(500)).rightJustified(6, '0'), 6);
    r += pad(QString::fromUtf8(names[rng.bounded(12)]).toLatin1() +
                 (rng.bounded(3) == 0 ? QByteArray::number(rng.bounded(9)) : QByteArray()),
             12);
    r += pad(families[rng.bounded(5)], 3);
    r += rng.bounded(10) == 0 ? QByteArray(8, ' ')
                              : QDate(2020, 1, 1)
                                    .addDays(rng.bounded(60))
                                    .toString(QStringLiteral("yyyyMMdd"))
                                    .toLatin1();
    r += rng.bounded(10) == 0
             ? QByteArray(9, ' ')
             : pad(QByteArray::number((rng.bounded(20000) - 10000) / 100.0, 'f', 2), 9, true);
    return r;
}

struct Model {
    std::map<quint32, QByteArray> records; // live records
    std::map<QString, std::map<QByteArray, quint32>>
        holders; // unique tags: key -> record holding it

    MdxFile::RecordScan scan() const
    {
        return [this](const MdxFile::RecordVisitor &visit) {
            for (const auto &[recno, rec] : records)
                visit(recno, rec.constData());
        };
    }
};

std::vector<std::pair<QByteArray, quint32>> walk(MdxTag &tag)
{
    std::vector<std::pair<QByteArray, quint32>> out;
    MdxTag::Position pos;
    for (bool ok = tag.first(pos); ok; ok = tag.next(pos))
        out.emplace_back(pos.key(), pos.recordNumber());
    return out;
}

std::vector<std::pair<QByteArray, quint32>> expected(MdxTag &tag, const Model &m)
{
    std::vector<std::pair<QByteArray, quint32>> out;
    if (tag.unique()) {
        for (const auto &[key, recno] : m.holders.at(tag.name()))
            out.emplace_back(key, recno);
    } else {
        for (const auto &[recno, rec] : m.records)
            out.emplace_back(tag.expression().evaluate(rec), recno);
    }
    const auto b = [](const QByteArray &k) {
        return reinterpret_cast<const unsigned char *>(k.constData());
    };
    std::sort(out.begin(), out.end(), [&](const auto &x, const auto &y) {
        const int c = tag.compare(b(x.first), b(y.first));
        return c != 0 ? c < 0 : x.second < y.second;
    });
    return out;
}

} // namespace

// Thousands of random appends, edits and deletes over seven tags, checked after every batch
// against a model sorted by the same key order: walks both ways, seeks, counts.
TEST(MdxFile, StaysInStepWithAModelThroughRandomChanges)
{
    auto storage = std::make_unique<MemoryMdxStorage>();
    std::unique_ptr<MdxFile> mdx =
        MdxFile::create(std::move(storage), QStringLiteral("ARTICULO"), kFields, kTags);
    mdx->setCacheCapacity(16); // small, so eviction and write-back take part
    Model m;
    mdx->setRecordScan(m.scan());
    QRandomGenerator rng(20260315);
    quint32 nextRecno = 1;
    MdxTag &uniqueTag = *mdx->findTag(QStringLiteral("FAMILIA"));
    auto uniqueKey = [&](const QByteArray &rec) { return uniqueTag.expression().evaluate(rec); };
    auto &holders = m.holders[QStringLiteral("FAMILIA")];
    auto promote = [&](const QByteArray &key, quint32 lostBy) {
        for (const auto &[recno, rec] : m.records) {
            if (recno != lostBy && uniqueKey(rec) == key) {
                holders[key] = recno;
                return;
            }
        }
    };

    for (int batch = 0; batch < 30; ++batch) {
        for (int op = 0; op < 200; ++op) {
            const int what = rng.bounded(10);
            if (what < 5 || m.records.size() < 5) {
                const QByteArray rec = randomRecord(rng);
                const quint32 recno = nextRecno++;
                m.records[recno] = rec;
                mdx->insertRecord(recno, rec.constData());
                holders.try_emplace(uniqueKey(rec), recno);
            } else {
                auto it = m.records.begin();
                std::advance(it, rng.bounded(static_cast<int>(m.records.size())));
                const quint32 recno = it->first;
                const QByteArray old = it->second;
                const QByteArray oldKey = uniqueKey(old);
                const bool held = holders.count(oldKey) && holders[oldKey] == recno;
                if (what < 8) {
                    QByteArray rec = randomRecord(rng);
                    if (rng.bounded(2))
                        rec.replace(1, 6, old.mid(1, 6)); // keep some keys, change others
                    m.records[recno] = rec;
                    mdx->updateRecord(recno, old.constData(), rec.constData());
                    const QByteArray newKey = uniqueKey(rec);
                    if (newKey != oldKey) {
                        if (held) {
                            holders.erase(oldKey);
                            promote(oldKey, recno);
                        }
                        holders.try_emplace(newKey, recno);
                    }
                } else {
                    m.records.erase(it);
                    mdx->removeRecord(recno, old.constData());
                    if (held) {
                        holders.erase(oldKey);
                        promote(oldKey, recno);
                    }
                }
            }
        }
        mdx->flush();
        for (int t = 0; t < mdx->tagCount(); ++t) {
            MdxTag &tag = mdx->tag(t);
            const auto want = expected(tag, m);
            ASSERT_EQ(walk(tag), want) << tag.name().toStdString() << " batch " << batch;
            // Backwards too.
            std::vector<std::pair<QByteArray, quint32>> back;
            MdxTag::Position pos;
            for (bool ok = tag.last(pos); ok; ok = tag.prev(pos))
                back.emplace_back(pos.key(), pos.recordNumber());
            std::reverse(back.begin(), back.end());
            ASSERT_EQ(back, want) << tag.name().toStdString();
            ASSERT_EQ(tag.count(), want.size());
            // Seeks land where the model says: the first entry not below the key.
            for (int probe = 0; probe < 20 && !want.empty(); ++probe) {
                const auto &target =
                    want[static_cast<size_t>(rng.bounded(static_cast<int>(want.size())))];
                const auto *k = reinterpret_cast<const unsigned char *>(target.first.constData());
                ASSERT_TRUE(tag.seek(pos, k));
                const auto firstOfKey = std::find_if(want.begin(), want.end(), [&](const auto &e) {
                    return e.first == target.first;
                });
                EXPECT_EQ(pos.recordNumber(), firstOfKey->second);
                EXPECT_TRUE(tag.contains(k));
            }
            // Ordinal positions from the block counts, which the changes of the batch must
            // not leave stale.
            ASSERT_EQ(tag.entryCount(), want.size()) << tag.name().toStdString();
            for (int probe = 0; probe < 20 && !want.empty(); ++probe) {
                const size_t i = static_cast<size_t>(rng.bounded(static_cast<int>(want.size())));
                const auto *k = reinterpret_cast<const unsigned char *>(want[i].first.constData());
                ASSERT_EQ(tag.countBefore(k, want[i].second), i) << tag.name().toStdString();
                const auto firstOfKey = std::find_if(want.begin(), want.end(), [&](const auto &e) {
                    return e.first == want[i].first;
                });
                EXPECT_EQ(tag.countBefore(k), static_cast<quint64>(firstOfKey - want.begin()));
                ASSERT_TRUE(tag.seekOrdinal(pos, i));
                EXPECT_EQ(pos.recordNumber(), want[i].second);
                EXPECT_EQ(pos.key(), want[i].first);
                // A position found by its ordinal walks on like any other.
                if (i + 1 < want.size()) {
                    ASSERT_TRUE(tag.next(pos));
                    EXPECT_EQ(pos.recordNumber(), want[i + 1].second);
                }
            }
            EXPECT_FALSE(tag.seekOrdinal(pos, want.size()));
        }
        ASSERT_EQ(mdx->check(m.scan()), QStringList()) << "batch " << batch;
    }
}

TEST(MdxFile, PositionsSurviveChangesToTheTag)
{
    auto mdx = MdxFile::create(std::make_unique<MemoryMdxStorage>(), QStringLiteral("T"), kFields,
                               {kTags[0]});
    MdxTag &tag = mdx->tag(0);
    auto key = [](int n) { return QByteArray::number(n).rightJustified(6, '0'); };
    auto k = [](const QByteArray &b) {
        return reinterpret_cast<const unsigned char *>(b.constData());
    };
    for (int i = 1; i <= 1000; ++i)
        tag.insert(k(key(i)), static_cast<quint32>(i));
    MdxTag::Position pos;
    ASSERT_TRUE(tag.seek(pos, k(key(500))));
    ASSERT_EQ(pos.recordNumber(), 500u);
    // The entry under the position goes, and others come: next() continues after its key.
    tag.remove(k(key(500)), 500);
    tag.remove(k(key(501)), 501);
    tag.insert(k(key(0)), 2000);
    ASSERT_TRUE(tag.next(pos));
    EXPECT_EQ(pos.recordNumber(), 502u);
    ASSERT_TRUE(tag.prev(pos));
    EXPECT_EQ(pos.recordNumber(), 499u);
    // Past the end and before the start.
    ASSERT_TRUE(tag.last(pos));
    EXPECT_FALSE(tag.next(pos));
    ASSERT_TRUE(tag.first(pos));
    EXPECT_EQ(pos.recordNumber(), 2000u);
    EXPECT_FALSE(tag.prev(pos));
    const QByteArray top(6, '\xFF');
    EXPECT_FALSE(tag.seek(pos, k(top)));
}

TEST(MdxFile, ReopensFromDiskAndAddsAndDropsTags)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ARTICULO.MDX"));
    Model m;
    QRandomGenerator rng(7);
    for (quint32 r = 1; r <= 3000; ++r)
        m.records[r] = randomRecord(rng);
    {
        auto mdx = MdxFile::create(openMdxFileStorage(path, true), QStringLiteral("ARTICULO"),
                                   kFields, {kTags[0], kTags[2]});
        for (const auto &[recno, rec] : m.records)
            mdx->insertRecord(recno, rec.constData());
        mdx->flush();
    }
    auto mdx = MdxFile::open(openMdxFileStorage(path, false), kFields);
    EXPECT_EQ(mdx->tableName(), QStringLiteral("ARTICULO"));
    ASSERT_EQ(mdx->tagCount(), 2);
    EXPECT_EQ(mdx->check(m.scan()), QStringList());
    mdx->addTag(kTags[1], m.scan());
    mdx->addTag(kTags[3], m.scan());
    mdx->dropTag(QStringLiteral("codigo"));
    mdx->flush();
    const qint64 sizeBefore = QFileInfo(path).size();
    // The dropped tag's blocks are reused before the file grows.
    mdx->addTag(kTags[0], m.scan());
    mdx->flush();
    EXPECT_LE(QFileInfo(path).size(), sizeBefore + 2 * MdxFile::kBlockSize);
    mdx.reset();
    mdx = MdxFile::open(openMdxFileStorage(path, false), kFields);
    QStringList names;
    for (int i = 0; i < mdx->tagCount(); ++i)
        names << mdx->tag(i).name();
    EXPECT_EQ(names, (QStringList{"FAMCOD", "NOMBRE", "FECHA", "CODIGO"}));
    EXPECT_EQ(mdx->check(m.scan()), QStringList());
    EXPECT_THROW(mdx->addTag(kTags[1], m.scan()), EngineError); // exists
    EXPECT_THROW(mdx->dropTag(QStringLiteral("NADA")), EngineError);
    EXPECT_THROW(
        mdx->addTag(IndexDef{QStringLiteral("MALA"), QStringLiteral("NOEXISTE"), false, false},
                    m.scan()),
        EngineError);
    // A rebuild gives the same entries in fewer blocks.
    mdx->rebuildAll(m.scan());
    EXPECT_EQ(mdx->check(m.scan()), QStringList());
    EXPECT_LT(QFileInfo(path).size(), sizeBefore);
}

// A rebuild sorts every tag's keys at once and lays the tree out from them: every kind of tag
// (text, upper-cased, composite, date, numbers with signs, descending, unique, four levels of long
// keys) must walk exactly as the model orders it, here and after reopening the file.
TEST(MdxFile, ARebuildLaysEveryTagOutInItsOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ARTICULO.MDX"));
    Model m;
    QRandomGenerator rng(19);
    for (quint32 r = 1; r <= 5000; ++r) {
        if (rng.bounded(7) == 0)
            continue; // record numbers with gaps, as deleted records leave
        m.records[r] = randomRecord(rng);
    }
    auto &holders = m.holders[QStringLiteral("FAMILIA")];
    for (const auto &[recno, rec] : m.records)
        holders.try_emplace(KeyExpression::parse(QStringLiteral("FAMILIA"), kFields).evaluate(rec),
                            recno);
    const auto verify = [&](MdxFile &mdx) {
        for (int t = 0; t < mdx.tagCount(); ++t) {
            MdxTag &tag = mdx.tag(t);
            EXPECT_EQ(walk(tag), expected(tag, m)) << tag.name().toStdString();
        }
        EXPECT_EQ(mdx.check(m.scan()), QStringList());
    };
    {
        auto mdx = MdxFile::create(openMdxFileStorage(path, true), QStringLiteral("ARTICULO"),
                                   kFields, kTags);
        mdx->rebuildAll(m.scan());
        verify(*mdx);
    }
    auto mdx = MdxFile::open(openMdxFileStorage(path, false), kFields);
    verify(*mdx);
}

TEST(MdxFile, HoldsUpToFortySevenTags)
{
    QList<IndexDef> tags;
    for (int i = 0; i < MdxFile::kMaxTags; ++i)
        tags.append(IndexDef{QStringLiteral("T%1").arg(i), QStringLiteral("CODIGO"), false, false});
    auto mdx =
        MdxFile::create(std::make_unique<MemoryMdxStorage>(), QStringLiteral("T"), kFields, tags);
    EXPECT_EQ(mdx->tagCount(), 47);
    EXPECT_THROW(
        mdx->addTag(IndexDef{QStringLiteral("UNA"), QStringLiteral("CODIGO"), false, false},
                    [](const auto &) {}),
        EngineError);
    tags.append(IndexDef{QStringLiteral("T47"), QStringLiteral("CODIGO"), false, false});
    EXPECT_THROW(
        MdxFile::create(std::make_unique<MemoryMdxStorage>(), QStringLiteral("T"), kFields, tags),
        EngineError);
}

// A damaged file is reported with an engine error; nothing loops or crashes.
TEST(MdxFile, DamageIsReportedNotFollowed)
{
    Model m;
    QRandomGenerator rng(11);
    for (quint32 r = 1; r <= 2000; ++r)
        m.records[r] = randomRecord(rng);
    auto build = [&]() {
        auto storage = std::make_unique<MemoryMdxStorage>();
        auto *raw = storage.get();
        auto mdx = MdxFile::create(std::move(storage), QStringLiteral("T"), kFields, {kTags[0]});
        mdx->rebuildAll(m.scan());
        return std::make_pair(std::move(mdx), raw);
    };
    auto rootOf = [](const QByteArray &bytes) {
        const quint32 header =
            static_cast<unsigned char>(bytes[544]) | (static_cast<unsigned char>(bytes[545]) << 8);
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + header * 512;
        return quint32(p[0] | (p[1] << 8) | (p[2] << 16));
    };
    struct Damage {
        const char *what;
        std::function<void(QByteArray &, quint32 root)> apply;
    };
    const Damage damages[] = {
        {"key count too large", [](QByteArray &b, quint32 root) { b[root * 512] = char(0xFF); }},
        {"child beyond the file",
         [](QByteArray &b, quint32 root) { b[root * 512 + 8 + 3] = char(0x7F); }},
        {"child pointing to itself",
         [](QByteArray &b, quint32 root) {
             b[root * 512 + 8] = char(root & 0xFF);
             b[root * 512 + 9] = char(root >> 8);
         }},
        {"child pointing to the header",
         [](QByteArray &b, quint32 root) {
             b[root * 512 + 8] = 0;
             b[root * 512 + 9] = 0;
             b[root * 512 + 8] = 2;
         }},
    };
    for (const Damage &d : damages) {
        auto [mdx, raw] = build();
        QByteArray bytes = raw->bytes;
        d.apply(bytes, rootOf(bytes));
        auto copy = std::make_unique<MemoryMdxStorage>();
        copy->bytes = bytes;
        auto reopened = MdxFile::open(std::move(copy), kFields);
        MdxTag &tag = reopened->tag(0);
        MdxTag::Position pos;
        bool reported = false;
        try {
            int steps = 0;
            for (bool ok = tag.first(pos); ok && steps < 100000; ok = tag.next(pos))
                ++steps;
            tag.count();
            tag.insert(reinterpret_cast<const unsigned char *>("000001"), 99999);
        } catch (const EngineError &e) {
            reported = e.code() == ErrorCode::IndexCorrupt;
        }
        EXPECT_TRUE(reported) << d.what;
        EXPECT_FALSE(reopened->check(m.scan()).isEmpty()) << d.what;
    }
    // Wrong key count in a leaf and keys out of order: the check finds it.
    {
        auto [mdx, raw] = build();
        QByteArray bytes = raw->bytes;
        const quint32 root = rootOf(bytes);
        const quint32 firstLeaf = static_cast<unsigned char>(bytes[root * 512 + 8]) |
                                  (static_cast<unsigned char>(bytes[root * 512 + 9]) << 8);
        bytes[firstLeaf * 512 + 12] = 'Z'; // first key of the first leaf now sorts last
        bytes[firstLeaf * 512] = char(bytes[firstLeaf * 512] - 1);
        auto copy = std::make_unique<MemoryMdxStorage>();
        copy->bytes = bytes;
        auto reopened = MdxFile::open(std::move(copy), kFields);
        EXPECT_FALSE(reopened->check(m.scan()).isEmpty());
    }
    // Bad headers.
    {
        auto [mdx, raw] = build();
        QByteArray truncated = raw->bytes.left(1000);
        auto s1 = std::make_unique<MemoryMdxStorage>();
        s1->bytes = truncated;
        EXPECT_THROW(MdxFile::open(std::move(s1), kFields), EngineError);
        QByteArray badCount = raw->bytes;
        badCount[28] = 60;
        auto s2 = std::make_unique<MemoryMdxStorage>();
        s2->bytes = badCount;
        EXPECT_THROW(MdxFile::open(std::move(s2), kFields), EngineError);
        QList<FieldDef> changed = kFields;
        changed[0].width = 8; // the table changed under the index
        auto s3 = std::make_unique<MemoryMdxStorage>();
        s3->bytes = raw->bytes;
        try {
            MdxFile::open(std::move(s3), changed);
            ADD_FAILURE() << "opened an index whose key no longer fits";
        } catch (const EngineError &e) {
            EXPECT_EQ(e.code(), ErrorCode::IndexOutOfDate);
        }
    }
}

// Each step of a walk moves strictly on in key order, and each block is checked as it is read: a
// tree whose blocks are reached twice, hold an empty leaf or keys of another type ends the walk
// with IndexCorrupt instead of giving entries twice or going round.
// An index read while another writer grows it: the writer writes the new blocks and then the
// header counting them, and the reader takes the file's size before it reads that header. A
// header is called damaged only when the file still has fewer pages than it counts once the size
// is asked again (on NFS, again once a client's late view of the size has caught up).
TEST(MdxFile, AHeaderCountingPagesTheFileGrewByMeanwhileIsNotDamage)
{
    // The index before and after another writer's change that adds blocks at its end.
    auto first = std::make_unique<MemoryMdxStorage>();
    MemoryMdxStorage *bytes = first.get();
    auto mdx = MdxFile::create(std::move(first), QStringLiteral("T"), kFields, {kTags[0]});
    const auto key = [](int n) { return QByteArray::number(n).rightJustified(6, '0'); };
    const auto k = [](const QByteArray &b) {
        return reinterpret_cast<const unsigned char *>(b.constData());
    };
    for (int i = 1; i <= 50; ++i)
        mdx->tag(0).insert(k(key(i)), quint32(i));
    mdx->flush();
    const QByteArray before = bytes->bytes;
    for (int i = 51; i <= 600; ++i)
        mdx->tag(0).insert(k(key(i)), quint32(i));
    mdx->flush();
    const QByteArray after = bytes->bytes;
    ASSERT_GT(after.size(), before.size() + 1024);

    // The file as this reader sees it: the bytes before the change until its header is read, the
    // changed ones from then on; its size as asked lags by `lags` answers (all of them: damage).
    struct Racing : MemoryMdxStorage {
        QByteArray changed;
        qint64 shortSize = 0;
        int lags = 0;
        bool network = false;
        int waits = 0;
        void read(qint64 offset, char *data, qint64 len) override
        {
            if (offset == 0 && !changed.isEmpty())
                bytes = std::exchange(changed, QByteArray());
            MemoryMdxStorage::read(offset, data, len);
        }
        qint64 size() override { return lags-- > 0 ? shortSize : bytes.size(); }
        bool awaitLateWrites() override
        {
            waits += network ? 1 : 0;
            return network;
        }
    };
    struct Case {
        const char *what;
        int lags;
        bool network;
        bool sound;
        int waits;
    } cases[] = {
        {"grown between the size and the header", 1, false, true, 0},
        {"on NFS, the size lagging behind the header read", 2, true, true, 1},
        {"a header counting pages the file never gets", 100, false, false, 0},
        {"on NFS, likewise after the wait", 100, true, false, 1},
    };
    for (const Case &c : cases) {
        auto storage = std::make_unique<Racing>();
        Racing *racing = storage.get();
        racing->bytes = before;
        racing->changed = after;
        racing->shortSize = before.size();
        racing->lags = c.lags;
        racing->network = c.network;
        if (!c.sound) {
            racing->changed.resize(before.size()); // the blocks it counts never came
        }
        try {
            auto read = MdxFile::open(std::move(storage), kFields);
            EXPECT_TRUE(c.sound) << c.what;
            MdxTag::Position pos;
            quint32 n = 0;
            for (bool on = read->tag(0).first(pos); on; on = read->tag(0).next(pos))
                ++n;
            EXPECT_EQ(n, 600u) << c.what;
        } catch (const EngineError &e) {
            EXPECT_FALSE(c.sound) << c.what << ": " << e.message().toStdString();
            EXPECT_EQ(e.code(), ErrorCode::IndexHeaderCorrupt) << c.what;
        }
        EXPECT_EQ(racing->waits, c.waits) << c.what;
    }
}

// On NFS, once another process has put a new index in place, reads and the size through the
// old file's handle fail. Put there between the look at the path and the read, it is followed,
// not reported.
TEST(MdxFile, AnIndexReplacedBetweenTheLookAndTheReadIsReadAnew)
{
    const auto k = [](const QByteArray &b) {
        return reinterpret_cast<const unsigned char *>(b.constData());
    };
    const auto built = [&](int keys) {
        auto storage = std::make_unique<MemoryMdxStorage>();
        MemoryMdxStorage *bytes = storage.get();
        auto mdx = MdxFile::create(std::move(storage), QStringLiteral("T"), kFields, {kTags[0]});
        for (int i = 1; i <= keys; ++i)
            mdx->tag(0).insert(k(QByteArray::number(i).rightJustified(6, '0')), quint32(i));
        mdx->flush();
        return bytes->bytes;
    };
    const QByteArray before = built(50);
    const QByteArray after = built(600);

    // The old file up to the look at the path when `lookups` runs out; a new file is there right
    // after it, and the old handle fails as a stale one does until the new file is opened.
    struct Replaced : MemoryMdxStorage {
        QByteArray next;
        int lookups = -1; // none
        bool gone = false;
        bool replaced() override
        {
            if (!gone && lookups-- == 0) {
                gone = true; // right after this look, which still found the old file
                return false;
            }
            return gone;
        }
        void read(qint64 offset, char *data, qint64 len) override
        {
            if (gone)
                throw EngineError(ErrorCode::ReadError, QStringLiteral("Stale file handle"));
            MemoryMdxStorage::read(offset, data, len);
        }
        qint64 size() override
        {
            if (gone)
                throw EngineError(ErrorCode::ReadError, QStringLiteral("Stale file handle"));
            return bytes.size();
        }
        void reopen() override
        {
            bytes = std::exchange(next, QByteArray());
            gone = false;
        }
    };
    const auto count = [](MdxFile &mdx) {
        MdxTag::Position pos;
        quint32 n = 0;
        for (bool on = mdx.tag(0).first(pos); on; on = mdx.tag(0).next(pos))
            ++n;
        return n;
    };

    // Replaced before the open read its layout.
    {
        auto storage = std::make_unique<Replaced>();
        storage->bytes = before;
        storage->next = after;
        storage->gone = true;
        auto mdx = MdxFile::open(std::move(storage), kFields);
        EXPECT_EQ(count(*mdx), 600u);
    }
    // Replaced after the look that found the old file there, before the read of its layout.
    {
        auto storage = std::make_unique<Replaced>();
        Replaced *replaced = storage.get();
        storage->bytes = before;
        storage->next = after;
        auto mdx = MdxFile::open(std::move(storage), kFields);
        EXPECT_EQ(count(*mdx), 50u);
        replaced->lookups = 0;
        mdx->invalidateCache();
        EXPECT_FALSE(mdx->isStale());
        EXPECT_EQ(count(*mdx), 600u);
    }
}

// On NFS another process may put a new index in place between this process's open of the file
// by its name and its first look at the open file, whose handle is stale from then on and tells
// nothing of the file it was: the file is taken for replaced, and its layout is read from the
// new one.
TEST(MdxFile, AnIndexReplacedRightAfterItsOpenIsReadFromTheNewFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("T.MDX"));
    const QString next = dir.filePath(QStringLiteral("NUEVO.MDX"));
    for (const auto &[file, keys] : {std::pair{path, 50}, std::pair{next, 600}}) {
        auto mdx = MdxFile::create(openMdxFileStorage(file, true), QStringLiteral("T"), kFields,
                                   {kTags[0]});
        for (int i = 1; i <= keys; ++i)
            mdx->tag(0).insert(reinterpret_cast<const unsigned char *>(
                                   QByteArray::number(i).rightJustified(6, '0').constData()),
                               quint32(i));
        mdx->flush();
    }
    StaleHandles stale(path, next);
    auto mdx = MdxFile::open(openMdxFileStorage(path, false), kFields);
    MdxTag::Position pos;
    quint32 n = 0;
    for (bool on = mdx->tag(0).first(pos); on; on = mdx->tag(0).next(pos))
        ++n;
    EXPECT_EQ(n, 600u);
    EXPECT_FALSE(QFile::exists(next));
}

TEST(MdxFile, WalksMoveStrictlyOnOrReportDamage)
{
    Model m;
    QRandomGenerator rng(5);
    for (quint32 r = 1; r <= 600; ++r)
        m.records[r] = randomRecord(rng);
    const IndexDef importe = kTags[4];
    const IndexDef fecha = kTags[3];
    auto build = [&](const IndexDef &def) {
        auto storage = std::make_unique<MemoryMdxStorage>();
        auto *raw = storage.get();
        auto mdx = MdxFile::create(std::move(storage), QStringLiteral("T"), kFields, {def});
        mdx->rebuildAll(m.scan());
        return raw->bytes;
    };
    const auto u32 = [](const QByteArray &b, qint64 at) {
        return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
               quint32(quint8(b[at + 2])) << 16;
    };
    const auto root = [&](const QByteArray &b) {
        return qint64(u32(b, qint64(u32(b, 544)) * 512)) * 512;
    };
    const auto item = [&](const QByteArray &b) {
        return int(quint8(b[qint64(u32(b, 544)) * 512 + 18]));
    };
    const auto child = [&](const QByteArray &b, int i) {
        return qint64(u32(b, root(b) + 8 + i * item(b))) * 512;
    };
    struct Case {
        const char *what;
        const IndexDef &tag;
        std::function<void(QByteArray &)> damage;
    };
    const Case cases[] = {
        {"two children of the root sharing one leaf", importe,
         [&](QByteArray &b) { b.replace(root(b) + 8 + item(b), 4, b.mid(root(b) + 8, 4)); }},
        {"every child of the root the same leaf", importe,
         [&](QByteArray &b) {
             for (int i = 1; i <= int(u32(b, root(b))); ++i)
                 b.replace(root(b) + 8 + i * item(b), 4, b.mid(root(b) + 8, 4));
         }},
        {"an empty leaf below the root", importe,
         [&](QByteArray &b) { b.replace(child(b, 1), 8, QByteArray(8, '\0')); }},
        {"two entries of a leaf swapped", importe,
         [&](QByteArray &b) {
             const qint64 leaf = child(b, 1) + 8;
             const QByteArray first = b.mid(leaf + 5 * item(b), item(b));
             b.replace(leaf + 5 * item(b), item(b), b.mid(leaf + 6 * item(b), item(b)));
             b.replace(leaf + 6 * item(b), item(b), first);
         }},
        {"a numeric key that is not BCD", importe,
         [&](QByteArray &b) { b[child(b, 1) + 8 + 4 + 2] = char(0xAB); }},
        {"a date key that is not a day", fecha,
         [&](QByteArray &b) { b[child(b, 1) + 8 + 4 + 7] = char(0x7F); }},
        {"a leaf entry without a record", importe,
         [&](QByteArray &b) { b.replace(child(b, 1) + 8, 4, QByteArray(4, '\0')); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = build(c.tag);
        c.damage(bytes);
        auto storage = std::make_unique<MemoryMdxStorage>();
        storage->bytes = bytes;
        auto mdx = MdxFile::open(std::move(storage), kFields);
        MdxTag &tag = mdx->tag(0);
        const auto forward = [&] {
            MdxTag::Position pos;
            size_t steps = 0;
            for (bool ok = tag.first(pos); ok && steps <= m.records.size(); ok = tag.next(pos))
                ++steps;
        };
        const auto backward = [&] {
            MdxTag::Position pos;
            size_t steps = 0;
            for (bool ok = tag.last(pos); ok && steps <= m.records.size(); ok = tag.prev(pos))
                ++steps;
        };
        const auto scan = [&] {
            MdxTag::Position pos;
            size_t steps = 0;
            if (tag.first(pos))
                tag.scan(pos, [&](const unsigned char *, quint32) {
                    return ++steps <= m.records.size();
                });
        };
        const std::pair<const char *, std::function<void()>> walks[] = {
            {"forward", forward}, {"backward", backward}, {"scan", scan}};
        for (const auto &[name, walk] : walks) {
            try {
                walk();
                ADD_FAILURE() << "the walk went through: " << name;
            } catch (const EngineError &e) {
                EXPECT_EQ(e.code(), ErrorCode::IndexCorrupt)
                    << name << ": " << e.message().toStdString();
            }
        }
        EXPECT_FALSE(mdx->check(m.scan()).isEmpty());
    }
}

// A damaged pointer may lead one tag into another tag's blocks, laid out for other keys: each tag
// checks a block against its own layout, even one the other tag read and found sound.
TEST(MdxFile, ABlockOfAnotherTagIsCheckedAgainstTheTagReadingIt)
{
    Model m;
    QRandomGenerator rng(9);
    for (quint32 r = 1; r <= 300; ++r)
        m.records[r] = randomRecord(rng);
    auto storage = std::make_unique<MemoryMdxStorage>();
    auto *raw = storage.get();
    auto built =
        MdxFile::create(std::move(storage), QStringLiteral("T"), kFields, {kTags[0], kTags[7]});
    built->rebuildAll(m.scan());
    QByteArray bytes = raw->bytes;
    const auto u32 = [&](qint64 at) {
        return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
               quint32(quint8(bytes[at + 2])) << 16;
    };
    const auto rootOf = [&](int tag) {
        return qint64(u32(qint64(u32(544 + tag * 32)) * 512)) * 512;
    };
    // The long-key tag's first child becomes the short-key tag's first leaf (many more entries
    // than a block of long keys holds).
    bytes.replace(rootOf(1) + 8, 4, bytes.mid(rootOf(0) + 8, 4));
    auto copy = std::make_unique<MemoryMdxStorage>();
    copy->bytes = bytes;
    auto mdx = MdxFile::open(std::move(copy), kFields);
    EXPECT_EQ(mdx->tag(0).count(), m.records.size()); // read, and found sound, by its own tag
    MdxTag &longKeys = mdx->tag(1);
    MdxTag::Position pos;
    try {
        for (bool ok = longKeys.first(pos); ok; ok = longKeys.next(pos)) {
        }
        ADD_FAILURE() << "the walk went through";
    } catch (const EngineError &e) {
        EXPECT_EQ(e.code(), ErrorCode::IndexCorrupt) << e.message().toStdString();
        // Found by the entry count, before any entry is read past the block's end.
        EXPECT_TRUE(e.message().contains(QStringLiteral("dice tener")))
            << e.message().toStdString();
    }
}

TEST(MdxFile, AFailedWriteIsReported)
{
    auto storage = std::make_unique<MemoryMdxStorage>();
    auto *raw = storage.get();
    auto mdx = MdxFile::create(std::move(storage), QStringLiteral("T"), kFields, {kTags[0]});
    raw->failWrite = [](qint64, qint64) { return true; };
    const QByteArray rec = QByteArray(" 000001") + QByteArray(40, ' ');
    mdx->insertRecord(1, rec.constData());
    EXPECT_THROW(mdx->flush(), EngineError);
    raw->failWrite = nullptr;
    mdx->flush();
    EXPECT_EQ(mdx->tag(0).count(), 1u);
}

// The outside check: Perl's XBase lists our tags and walks their keys.
TEST(MdxFile, PerlXBaseReadsTagsAndKeys)
{
    const QString dump = QStandardPaths::findExecutable(QStringLiteral("index_dump"));
    if (dump.isEmpty())
        GTEST_SKIP() << "index_dump (libdbd-xbase-perl) is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ARTICULO.MDX"));
    Model m;
    QRandomGenerator rng(3);
    for (quint32 r = 1; r <= 4000; ++r)
        m.records[r] = randomRecord(rng);
    {
        auto mdx = MdxFile::create(openMdxFileStorage(path, true), QStringLiteral("ARTICULO"),
                                   kFields, kTags);
        for (const auto &[recno, rec] : m.records)
            mdx->insertRecord(recno, rec.constData());
        mdx->flush();
    }
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.start(dump, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    };
    QStringList listed = QString::fromLatin1(run({path})).split(u'\n', Qt::SkipEmptyParts);
    QStringList names;
    for (const auto &t : kTags)
        names << t.name;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(listed, names);

    auto mdx = MdxFile::open(openMdxFileStorage(path, false), kFields);
    for (const char *tagName : {"CODIGO", "FAMCOD", "NOMBRE"}) {
        MdxTag &tag = *mdx->findTag(QString::fromLatin1(tagName));
        const QList<QByteArray> lines = run({path, QString::fromLatin1(tagName)}).split('\n');
        QList<QByteArray> want;
        for (const auto &[key, recno] : walk(tag)) {
            // Perl prints the key as stored, then the record number.
            want << key + ' ' + QByteArray::number(recno);
        }
        QList<QByteArray> got = lines;
        got.removeAll(QByteArray());
        ASSERT_EQ(got.size(), want.size()) << tagName;
        EXPECT_EQ(got, want) << tagName;
    }
}
