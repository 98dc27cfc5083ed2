#include "platform/db/mdxfile.h"

#include "platform/db/dbfformat.h"
#include "platform/db/mdxbytes.h"
#include "platform/db/error.h"
#include "platform/db/keyorder.h"
#include "platform/text/codepage.h"

#include <QDate>
#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace db {

using namespace mdx;

namespace {

constexpr int kHeaderSize = MdxFile::kHeaderSize;
constexpr int kTagTableAt = 544;
constexpr int kTagEntrySize = 32;
constexpr int kBlockPages = MdxFile::kBlockSize / MdxFile::kPageSize;
// 4 MB of blocks per index: enough for the leaves of a count or walk over hundreds of thousands
// of keys to stay read, still bounded for a folder of hundreds of open tables.
constexpr int kDefaultCacheBlocks = 4096;

// The change log (header bytes 48-543, reserved in dBASE IV and zero in a new index): the blocks
// each of the last commits changed, so that a process that sees other processes' commits forgets
// only those blocks instead of its whole cache. Signature, base (every change of the index with a
// sequence number past it is listed), entry count, then entries of 32 bytes, oldest first: the
// commit's sequence number (the table's change counter after it), a count n and n block numbers
// (page / 2) of 3 bytes, or n = 0xFF and a bit per block number modulo 216 for a larger commit.
// Zeros (or anything else) there: no log, every cached block is read again.
constexpr int kLogAt = 48;
constexpr int kLogEnd = kTagTableAt;
constexpr char kLogSignature[4] = {'Q', 'C', 'L', '1'};
constexpr int kLogEntriesAt = 64;
constexpr int kLogEntrySize = 32;
constexpr int kLogEntries = (kLogEnd - kLogEntriesAt) / kLogEntrySize; // 15
constexpr int kLogExact = (kLogEntrySize - 5) / 3; // 9
constexpr int kLogBits = (kLogEntrySize - 5) * 8; // 216
constexpr unsigned char kLogBitmap = 0xFF;

void stampDate(unsigned char *p)
{
    const QDate today = dbf::today();
    p[0] = static_cast<unsigned char>(today.year() - 1900);
    p[1] = static_cast<unsigned char>(today.month());
    p[2] = static_cast<unsigned char>(today.day());
}

QString asciiz(const unsigned char *p, int max)
{
    int n = 0;
    while (n < max && p[n] != 0)
        ++n;
    return text::toUnicode(QByteArrayView(reinterpret_cast<const char *>(p), n)).trimmed();
}

} // namespace

MdxFile::MdxFile(std::unique_ptr<MdxStorage> storage, const QList<FieldDef> &fields)
        : storage_(std::move(storage)),
          cache_(std::make_unique<MdxBlockCache>(*storage_, kBlockSize, kDefaultCacheBlocks)),
          fields_(fields), header_(kHeaderSize, '\0')
{
}

MdxFile::~MdxFile() = default;

void MdxFile::damaged(const QString &what) const
{
    throw EngineError(ErrorCode::IndexCorrupt,
                      QStringLiteral("El índice de %1 está dañado: %2.").arg(tableName(), what));
}

QString MdxFile::tableName() const
{
    return asciiz(reinterpret_cast<const unsigned char *>(header_.constData()) + 4, 16);
}

bool MdxFile::validBlockPage(quint32 page) const
{
    return page >= 4 && page % kBlockPages == 0 && quint64(page) + kBlockPages <= pageCount_;
}

std::unique_ptr<MdxFile> MdxFile::create(std::unique_ptr<MdxStorage> storage,
                                         const QString &tableName, const QList<FieldDef> &fields,
                                         const QList<IndexDef> &tags)
{
    if (tags.size() > kMaxTags)
        throw EngineError(
            ErrorCode::InvalidParameter,
            QStringLiteral("Un índice admite como mucho %1 etiquetas.").arg(kMaxTags));
    std::unique_ptr<MdxFile> f(new MdxFile(std::move(storage), fields));
    auto *h = reinterpret_cast<unsigned char *>(f->header_.data());
    const QByteArray name = text::fromUnicode(tableName.toUpper()).left(16);
    std::memcpy(h + 4, name.constData(), static_cast<size_t>(name.size()));
    stampDate(h + 1);
    f->stampFixedHeader(h);
    f->pageCount_ = kHeaderSize / kPageSize;
    f->freeHead_ = 0;
    f->headerDirty_ = true;
    f->storage_->resize(0);
    for (const IndexDef &def : tags) {
        if (f->findTag(def.name))
            throw EngineError(ErrorCode::InvalidParameter,
                              QStringLiteral("La etiqueta %1 está repetida.").arg(def.name));
        const quint32 headerPage = f->allocBlock(nullptr);
        f->tags_.push_back(f->makeTag(def, headerPage));
        MdxTag &tag = *f->tags_.back();
        f->writeTagHeader(tag);
        MdxSortedEntries none;
        none.keyLength = tag.keyLength_;
        tag.build(none);
    }
    f->writeTagTable();
    f->flush();
    return f;
}

void MdxFile::stampFixedHeader(unsigned char *h)
{
    h[0] = 2;
    wr16(h + 20, kBlockPages);
    wr16(h + 22, kBlockSize);
    h[24] = 1; // production index
    h[25] = 48; // tag table entries
    h[26] = kTagEntrySize;
    h[31] = 0x1B;
    stampDate(h + 44);
}

std::unique_ptr<MdxTag> MdxFile::makeTag(const IndexDef &def, quint32 headerPage)
{
    const QString name = def.name.trimmed().toUpper();
    if (name.isEmpty() || name.size() > 10)
        throw EngineError(ErrorCode::InvalidParameter,
                          QStringLiteral("Nombre de etiqueta no válido: \"%1\".").arg(def.name));
    std::unique_ptr<MdxTag> tag(new MdxTag(*this, headerPage));
    tag->name_ = name;
    tag->expr_ = KeyExpression::parse(def.expression, fields_);
    tag->keyLength_ = tag->expr_.length();
    tag->itemLength_ = (tag->keyLength_ + 4 + 3) / 4 * 4;
    tag->maxKeys_ = (kBlockSize - 12) / tag->itemLength_;
    tag->unique_ = def.unique;
    tag->descending_ = def.descending;
    return tag;
}

void MdxFile::writeTagHeader(MdxTag &tag)
{
    MdxBlockPtr b = cache_->fresh(tag.headerPage_);
    unsigned char *p = b->bytes();
    wr32(p + 0, tag.root_);
    wr32(p + 4, tag.sizePages_);
    p[8] =
        static_cast<unsigned char>(0x10 | (tag.descending_ ? 0x08 : 0) | (tag.unique_ ? 0x40 : 0));
    p[9] = static_cast<unsigned char>(tag.keyType());
    p[11] = 0x1B;
    wr16(p + 12, static_cast<quint16>(tag.keyLength_));
    wr16(p + 14, static_cast<quint16>(tag.maxKeys_));
    wr16(p + 16, tag.keyType() == KeyType::Date ? 1 : 0);
    wr16(p + 18, static_cast<quint16>(tag.itemLength_));
    p[20] = 1;
    p[23] = tag.unique_ ? 1 : 0;
    const QByteArray expr = text::fromUnicode(tag.expr_.text()).left(219);
    std::memcpy(p + 24, expr.constData(), static_cast<size_t>(expr.size()));
    wr32(p + 248, tag.root_);
    wr32(p + 252, tag.root_);
    stampDate(p + 257);
    p[480] = tag.expr_.isSingleField() ? 1 : 0;
    cache_->markDirty(b);
}

void MdxFile::writeTagTable()
{
    auto *h = reinterpret_cast<unsigned char *>(header_.data());
    std::memset(h + kTagTableAt, 0, kHeaderSize - kTagTableAt);
    const int n = tagCount();
    // The tag table also threads the tags into a binary tree by name, in order of creation.
    std::vector<int> left(static_cast<size_t>(n), 0), right(static_cast<size_t>(n), 0),
        parent(static_cast<size_t>(n), 0);
    for (int i = 1; i < n; ++i) {
        int at = 0;
        for (int guard = 0; guard < n; ++guard) {
            auto &slot =
                tags_[static_cast<size_t>(i)]->name_ < tags_[static_cast<size_t>(at)]->name_
                    ? left[static_cast<size_t>(at)]
                    : right[static_cast<size_t>(at)];
            if (slot == 0) {
                slot = i + 1;
                parent[static_cast<size_t>(i)] = at + 1;
                break;
            }
            at = slot - 1;
        }
    }
    for (int i = 0; i < n; ++i) {
        const MdxTag &tag = *tags_[static_cast<size_t>(i)];
        unsigned char *e = h + kTagTableAt + i * kTagEntrySize;
        wr32(e, tag.headerPage_);
        const QByteArray name = text::fromUnicode(tag.name_).left(10);
        std::memcpy(e + 4, name.constData(), static_cast<size_t>(name.size()));
        e[15] = 0x10;
        e[16] = static_cast<unsigned char>(left[static_cast<size_t>(i)]);
        e[17] = static_cast<unsigned char>(right[static_cast<size_t>(i)]);
        e[18] = static_cast<unsigned char>(parent[static_cast<size_t>(i)]);
        e[19] = 0x02;
        e[20] = static_cast<unsigned char>(tag.keyType());
    }
    wr16(h + 28, static_cast<quint16>(n));
    h[30] = static_cast<unsigned char>(n + 1);
    headerDirty_ = true;
}

std::unique_ptr<MdxFile> MdxFile::open(std::unique_ptr<MdxStorage> storage,
                                       const QList<FieldDef> &fields)
{
    std::unique_ptr<MdxFile> f(new MdxFile(std::move(storage), fields));
    try {
        f->readLayout();
    } catch (const EngineError &e) {
        if (e.code() != ErrorCode::ReadError || !f->storage_->replaced())
            throw;
        f->refresh(); // replaced since it was opened (see refresh())
    }
    return f;
}

template <class Valid>
bool MdxFile::sameTagsAs(const unsigned char *h, int n, const Valid &valid) const
{
    // The same tag table as the header this process read last, and every tag's header block
    // still cached: a block another commit changed was dropped from the cache by its log, so a
    // cached one is the file's, and the tag's root and size were taken from it.
    if (stale_ || n != int(tags_.size()) || header_.size() < kTagTableAt + n * kTagEntrySize ||
        std::memcmp(h + kTagTableAt, header_.constData() + kTagTableAt,
                    size_t(n) * kTagEntrySize) != 0)
        return false;
    for (int i = 0; i < n; ++i) {
        const MdxTag *t = tags_[size_t(i)].get();
        if (!t || t->dropped_ || t->headerPage_ != rd32(h + kTagTableAt + i * kTagEntrySize) ||
            !cache_->isCached(t->headerPage_) || !valid(t->root_))
            return false;
    }
    return true;
}

void MdxFile::readLayout(const QByteArray *readHeader, qint64 fileSize)
{
    // Everything is read and checked first and taken only when sound, so a failure leaves the
    // layout known before it.
    QByteArray fresh(kHeaderSize, '\0');
    if (fileSize < 0)
        fileSize = storage_->size();
    if (fileSize < kHeaderSize)
        throw EngineError(ErrorCode::IndexHeaderCorrupt,
                          QStringLiteral("El índice está dañado: la cabecera está incompleta."));
    if (readHeader)
        fresh = *readHeader;
    else
        storage_->read(0, fresh.data(), kHeaderSize);
    const auto *h = reinterpret_cast<const unsigned char *>(fresh.constData());
    const QString table = asciiz(h + 4, 16);
    const auto bad = [&](const QString &what) {
        return EngineError(
            ErrorCode::IndexHeaderCorrupt,
            QStringLiteral("La cabecera del índice de %1 está dañada: %2.").arg(table, what));
    };
    const auto outOfDate = [&](const QString &what) {
        return EngineError(
            ErrorCode::IndexOutOfDate,
            QStringLiteral("El índice de %1 no corresponde a la tabla: %2").arg(table, what));
    };
    if (h[0] < 2 || h[0] > 4 || rd16(h + 20) != kBlockPages || rd16(h + 22) != kBlockSize)
        throw bad(
            QStringLiteral("la cabecera no es la de un índice de dBASE IV con bloques de %1 bytes")
                .arg(kBlockSize));
    const int n = rd16(h + 28);
    if (n > kMaxTags)
        throw bad(QStringLiteral("la cabecera dice tener %1 etiquetas").arg(n));
    const quint32 pageCount = rd32(h + 32);
    if (pageCount >= 4 && qint64(pageCount) * kPageSize > fileSize) {
        // The size was taken before the header was read: a writer that grew the file and then
        // wrote its header in between shows the size now. On NFS this client's view of the size
        // can also lag behind a header just read (as behind a table's count), so it is asked once
        // more when the late writes have landed before the header is called damaged.
        fileSize = storage_->size();
        if (qint64(pageCount) * kPageSize > fileSize && storage_->awaitLateWrites())
            fileSize = storage_->size();
    }
    if (pageCount < 4 || qint64(pageCount) * kPageSize > fileSize)
        throw bad(QStringLiteral("la cabecera cuenta %1 páginas y el fichero tiene menos")
                      .arg(pageCount));
    const auto valid = [&](quint32 page) {
        return page >= 4 && page % kBlockPages == 0 && quint64(page) + kBlockPages <= pageCount;
    };
    const quint32 freeHead = rd32(h + 36);
    if (freeHead != 0 && !valid(freeHead))
        throw bad(QStringLiteral("la lista de bloques libres apunta fuera del fichero"));
    if (readHeader && sameTagsAs(h, n, valid)) {
        // Another process's commit that changed no tag's header block: the tags this process
        // knows stand as they are (their key expressions are not made again at every commit of
        // another process); only what the header itself says is taken.
        header_ = fresh;
        logKnown_ = true;
        pageCount_ = pageCount;
        freeHead_ = freeHead;
        for (auto &t : tags_)
            t->changed();
        headerDirty_ = false;
        logStamped_ = false;
        stale_ = false;
        return;
    }
    std::vector<std::unique_ptr<MdxTag>> found;
    for (int i = 0; i < n; ++i) {
        const unsigned char *e = h + kTagTableAt + i * kTagEntrySize;
        const quint32 headerPage = rd32(e);
        const QString name = asciiz(e + 4, 11);
        if (!valid(headerPage))
            throw bad(QStringLiteral("la etiqueta %1 apunta a una cabecera inexistente").arg(name));
        MdxBlockPtr b = cache_->get(headerPage);
        const unsigned char *p = b->bytes();
        IndexDef def;
        def.name = name;
        def.expression = asciiz(p + 24, 220);
        def.descending = (p[8] & 0x08) != 0;
        def.unique = (p[8] & 0x40) != 0 || p[23] != 0;
        std::unique_ptr<MdxTag> tag;
        try {
            tag = makeTag(def, headerPage);
        } catch (const EngineError &e) {
            throw outOfDate(e.message());
        }
        const int keyLength = rd16(p + 12);
        const int itemLength = rd16(p + 18);
        const int maxKeys = rd16(p + 14);
        if (static_cast<char>(p[9]) != static_cast<char>(tag->keyType()) ||
            keyLength != tag->keyLength_)
            throw outOfDate(QStringLiteral("la clave de %1 ha cambiado.").arg(name));
        if (itemLength < keyLength + 4 || itemLength % 4 != 0 || maxKeys < 1 ||
            12 + maxKeys * itemLength > kBlockSize)
            throw bad(QStringLiteral("la cabecera de la etiqueta %1 no es coherente").arg(name));
        tag->itemLength_ = itemLength;
        tag->maxKeys_ = maxKeys;
        tag->root_ = rd32(p);
        tag->sizePages_ = rd32(p + 4);
        if (!valid(tag->root_))
            throw bad(QStringLiteral("la raíz de la etiqueta %1 está fuera del fichero").arg(name));
        found.push_back(std::move(tag));
    }
    // A root is a block of its own tag's tree, never a tag's header block.
    for (const auto &t : found) {
        for (const auto &other : found) {
            if (t->root_ == other->headerPage_)
                throw bad(
                    QStringLiteral("la raíz de la etiqueta %1 es la cabecera de la etiqueta %2")
                        .arg(t->name_, other->name_));
        }
    }

    header_ = fresh;
    logKnown_ = true;
    pageCount_ = pageCount;
    freeHead_ = freeHead;
    // The tag objects cursors hold are kept: each takes its place in the new layout (another
    // process may have laid the blocks out anew); a tag no longer there is dropped.
    std::vector<std::unique_ptr<MdxTag>> next;
    for (auto &tag : found) {
        const auto same = std::find_if(tags_.begin(), tags_.end(), [&](const auto &t) {
            return t && t->name_ == tag->name_ && t->expr_.text() == tag->expr_.text() &&
                   t->unique_ == tag->unique_ && t->descending_ == tag->descending_ &&
                   t->keyLength_ == tag->keyLength_;
        });
        if (same == tags_.end()) {
            next.push_back(std::move(tag));
            continue;
        }
        MdxTag &kept = **same;
        kept.headerPage_ = tag->headerPage_;
        kept.itemLength_ = tag->itemLength_;
        kept.maxKeys_ = tag->maxKeys_;
        kept.root_ = tag->root_;
        kept.sizePages_ = tag->sizePages_;
        kept.changed();
        next.push_back(std::move(*same));
    }
    for (auto &gone : tags_) {
        if (!gone)
            continue;
        gone->dropped_ = true;
        gone->changed();
        retired_.push_back(std::move(gone));
    }
    tags_ = std::move(next);
    headerDirty_ = false;
    logStamped_ = false; // the file's log now: only a commit's own stamp is written out
    stale_ = false;
}

MdxTag *MdxFile::findTag(const QString &name)
{
    const QString wanted = name.trimmed();
    for (auto &t : tags_) {
        if (t->name_.compare(wanted, Qt::CaseInsensitive) == 0)
            return t.get();
    }
    return nullptr;
}

QList<IndexDef> MdxFile::tagDefs() const
{
    QList<IndexDef> defs;
    for (const auto &t : tags_)
        defs.append(IndexDef{t->name_, t->expr_.text(), t->unique_, t->descending_});
    return defs;
}

quint32 MdxFile::allocBlock(MdxTag *owner)
{
    quint32 page = 0;
    if (freeHead_ != 0) {
        if (!validBlockPage(freeHead_))
            damaged(QStringLiteral("la lista de bloques libres apunta fuera del fichero"));
        page = freeHead_;
        MdxBlockPtr b = cache_->get(page);
        const quint32 next = rd32(b->bytes() + 4);
        freeHead_ = (next != 0 && validBlockPage(next) && next != page) ? next : 0;
    } else {
        page = pageCount_;
        pageCount_ += kBlockPages;
    }
    cache_->fresh(page);
    headerDirty_ = true;
    if (owner) {
        owner->sizePages_ += kBlockPages;
        MdxBlockPtr h = cache_->get(owner->headerPage_);
        wr32(h->bytes() + 4, owner->sizePages_);
        cache_->markDirty(h);
    }
    return page;
}

void MdxFile::freeBlock(quint32 page, MdxTag *owner)
{
    MdxBlockPtr b = cache_->fresh(page);
    wr32(b->bytes() + 4, freeHead_);
    freeHead_ = page;
    headerDirty_ = true;
    if (owner && owner->sizePages_ >= quint32(kBlockPages)) {
        owner->sizePages_ -= kBlockPages;
        MdxBlockPtr h = cache_->get(owner->headerPage_);
        wr32(h->bytes() + 4, owner->sizePages_);
        cache_->markDirty(h);
    }
}

void MdxFile::insertRecord(quint32 recno, const char *record)
{
    unsigned char key[128];
    for (auto &t : tags_) {
        t->expr_.evaluate(record, key);
        t->insert(key, recno);
    }
}

void MdxFile::removeRecord(quint32 recno, const char *record)
{
    unsigned char key[128];
    for (auto &t : tags_) {
        t->expr_.evaluate(record, key);
        if (t->remove(key, recno) && t->unique_)
            promote(*t, key, recno);
    }
}

void MdxFile::promote(MdxTag &tag, const unsigned char *key, quint32 lostBy)
{
    if (!scan_)
        return;
    quint32 found = 0;
    unsigned char other[128];
    scan_([&](quint32 recno, const char *record) {
        if (found != 0 || recno == lostBy)
            return;
        tag.expr_.evaluate(record, other);
        if (std::memcmp(other, key, static_cast<size_t>(tag.keyLength_)) == 0)
            found = recno;
    });
    if (found != 0)
        tag.insert(key, found);
}

void MdxFile::updateRecord(quint32 recno, const char *oldRecord, const char *newRecord)
{
    unsigned char before[128];
    unsigned char after[128];
    for (auto &t : tags_) {
        t->expr_.evaluate(oldRecord, before);
        t->expr_.evaluate(newRecord, after);
        if (std::memcmp(before, after, static_cast<size_t>(t->keyLength_)) == 0)
            continue;
        if (t->remove(before, recno) && t->unique_)
            promote(*t, before, recno);
        t->insert(after, recno);
    }
}

// Every live record's key for the tag, sorted in the tag's order (record number order among
// equal keys). The sort compares eight bytes of each key's sort key at a time, held beside the
// entry, and goes on to the next eight only among entries whose words so far are equal: a quarter
// of a million keys sort in a fraction of what comparing whole keys pair by pair costs.
void MdxFile::collect(MdxTag &tag, const RecordScan &scan, MdxSortedEntries &out,
                      bool firstOfEachKey)
{
    const size_t length = static_cast<size_t>(tag.keyLength_);
    out.keyLength = tag.keyLength_;
    // The entries of the tag before (a rebuild goes through every tag with the same buffers)
    // tell how many there will be.
    out.keys.clear();
    out.keys.reserve(out.recnos.capacity() * length);
    out.recnos.clear();
    out.order.clear();
    size_t used = 0;
    scan([&](quint32 recno, const char *record) {
        if (used + length > out.keys.size())
            out.keys.resize(
                std::max<size_t>({2 * out.keys.size(), used + length, out.keys.capacity(), 65536}));
        tag.expr_.evaluate(record, out.keys.data() + used);
        used += length;
        out.recnos.push_back(recno);
    });
    out.keys.resize(used);

    const size_t n = out.recnos.size();
    const KeyType type = tag.keyType();
    const int width = sortKeyLength(type, tag.keyLength_);
    const auto word = [&](quint32 index, int offset) {
        return sortKeyWord(type, out.keys.data() + size_t(index) * length, tag.keyLength_,
                           tag.descending_, offset);
    };
    struct Item {
        quint64 word;
        quint32 index;
    };
    std::vector<Item> items(n);
    for (size_t i = 0; i < n; ++i)
        items[i] = {word(quint32(i), 0), quint32(i)};
    const auto byWord = [](const Item &a, const Item &b) { return a.word < b.word; };
    const auto byRecno = [&](const Item &a, const Item &b) {
        return out.recnos[a.index] < out.recnos[b.index];
    };
    // Sorts [begin, end) whose sort keys are equal before offset.
    const std::function<void(Item *, Item *, int)> sortFrom = [&](Item *begin, Item *end,
                                                                  int offset) {
        std::sort(begin, end, byWord);
        for (Item *run = begin; run != end;) {
            Item *runEnd = run + 1;
            while (runEnd != end && runEnd->word == run->word)
                ++runEnd;
            if (runEnd - run > 1) {
                // Keys equal to the last byte (a frequent name, a repeated code) need no more
                // words: record number order is all that is left.
                const unsigned char *first = out.keys.data() + size_t(run->index) * length;
                bool same = true;
                for (Item *i = run + 1; same && i != runEnd; ++i)
                    same = std::memcmp(first, out.keys.data() + size_t(i->index) * length,
                                       length) == 0;
                if (!same && offset + 8 < width) {
                    for (Item *i = run; i != runEnd; ++i)
                        i->word = word(i->index, offset + 8);
                    sortFrom(run, runEnd, offset + 8);
                } else {
                    std::sort(run, runEnd, byRecno);
                }
            }
            run = runEnd;
        }
    };
    sortFrom(items.data(), items.data() + n, 0);

    out.order.reserve(n);
    for (const Item &item : items) {
        // A unique tag keeps the first record of each key (equal bytes lie together).
        if (firstOfEachKey && !out.order.empty() &&
            std::memcmp(out.keys.data() + size_t(out.order.back()) * length,
                        out.keys.data() + item.index * length, length) == 0)
            continue;
        out.order.push_back(item.index);
    }
}

void MdxFile::addTag(const IndexDef &def, const RecordScan &scan)
{
    ensureCurrent();
    if (tagCount() >= kMaxTags)
        throw EngineError(
            ErrorCode::InvalidParameter,
            QStringLiteral("Un índice admite como mucho %1 etiquetas.").arg(kMaxTags));
    if (findTag(def.name))
        throw EngineError(ErrorCode::InvalidParameter,
                          QStringLiteral("La etiqueta %1 ya existe.").arg(def.name));
    std::unique_ptr<MdxTag> probe = makeTag(def, 0); // validates before anything is allocated
    const quint32 headerPage = allocBlock(nullptr);
    probe->headerPage_ = headerPage;
    tags_.push_back(std::move(probe));
    MdxTag &tag = *tags_.back();
    writeTagHeader(tag);
    MdxSortedEntries entries;
    collect(tag, scan, entries, tag.unique_);
    tag.build(entries);
    writeTagTable();
}

void MdxFile::dropTag(const QString &name)
{
    ensureCurrent();
    auto it = std::find_if(tags_.begin(), tags_.end(), [&](const auto &t) {
        return t->name_.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (it == tags_.end())
        throw EngineError(ErrorCode::InvalidParameter,
                          QStringLiteral("No existe la etiqueta %1.").arg(name));
    try {
        (*it)->freeTree();
    } catch (const EngineError &) {
        // A damaged tree: its blocks are simply not reused.
    }
    freeBlock((*it)->headerPage_, nullptr);
    (*it)->dropped_ = true;
    retired_.push_back(std::move(*it)); // cursors may still hold it
    tags_.erase(it);
    writeTagTable();
}

void MdxFile::rebuildAll(const RecordScan &scan)
{
    // The tag objects stay (cursors hold them); only their blocks are laid out anew.
    cache_->discard();
    auto *h = reinterpret_cast<unsigned char *>(header_.data());
    std::memset(h + kTagTableAt, 0, kHeaderSize - kTagTableAt);
    stampFixedHeader(h);
    pageCount_ = kHeaderSize / kPageSize;
    freeHead_ = 0;
    headerDirty_ = true;
    unlogged_ = true;
    storage_->resize(0);
    MdxSortedEntries entries; // its buffers serve every tag in turn
    for (auto &t : tags_) {
        t->headerPage_ = allocBlock(nullptr);
        t->root_ = 0;
        t->sizePages_ = 0;
        t->maxKeys_ = (kBlockSize - 12) / t->itemLength_;
        writeTagHeader(*t);
        collect(*t, scan, entries, t->unique_);
        t->build(entries);
    }
    writeTagTable();
    stale_ = false;
    flush();
}

QStringList MdxFile::check(const RecordScan &scan)
{
    ensureCurrent();
    QStringList problems;
    for (auto &t : tags_) {
        std::vector<std::pair<QByteArray, quint32>> walked;
        const QStringList structural = t->checkStructure(&walked);
        problems << structural;
        if (!structural.isEmpty())
            continue;
        MdxSortedEntries sorted;
        collect(*t, scan, sorted, false);
        std::vector<std::pair<QByteArray, quint32>> expected;
        expected.reserve(sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            expected.emplace_back(
                QByteArray(reinterpret_cast<const char *>(sorted.key(i)), t->keyLength_),
                sorted.recno(i));
        if (!t->unique_) {
            if (walked != expected)
                problems << QStringLiteral("%1: las entradas no coinciden con los registros (%2 "
                                           "entradas, %3 registros)")
                                .arg(t->name_)
                                .arg(walked.size())
                                .arg(expected.size());
            continue;
        }
        // Unique: one entry per distinct key, on a live record with that key.
        std::unordered_map<quint32, QByteArray> keyOf;
        std::vector<QByteArray> distinct;
        for (const auto &e : expected) {
            keyOf.emplace(e.second, e.first);
            if (distinct.empty() || distinct.back() != e.first)
                distinct.push_back(e.first);
        }
        std::vector<QByteArray> walkedKeys;
        for (const auto &w : walked) {
            walkedKeys.push_back(w.first);
            auto found = keyOf.find(w.second);
            if (found == keyOf.end() || found->second != w.first)
                problems << QStringLiteral(
                                "%1: la entrada del registro %2 no corresponde a ese registro")
                                .arg(t->name_)
                                .arg(w.second);
        }
        if (walkedKeys != distinct)
            problems << QStringLiteral("%1: las claves únicas no coinciden con los registros")
                            .arg(t->name_);
    }
    return problems;
}

void MdxFile::sync()
{
    flush();
    storage_->sync();
}

void MdxFile::holdChanges(bool on)
{
    holding_ = on;
    cache_->setHoldDirty(on);
}

void MdxFile::discardChanges()
{
    cache_->discard();
    headerDirty_ = false;
    logStamped_ = false;
    logKnown_ = false;
    invalidateCache();
}

bool MdxFile::readChangeLog(const QByteArray &header, quint32 &base,
                            std::vector<LoggedCommit> &entries)
{
    static_assert(kLogEntrySize - 5 == LoggedCommit::kBytes && kLogBitmap == LoggedCommit::kBitmap);
    entries.clear();
    entries.reserve(kLogEntries + 1); // a commit adds its own
    const auto *h = reinterpret_cast<const unsigned char *>(header.constData());
    if (header.size() < kLogEnd || std::memcmp(h + kLogAt, kLogSignature, 4) != 0)
        return false;
    base = rd32(h + kLogAt + 4);
    const int n = h[kLogAt + 8];
    if (n > kLogEntries)
        return false;
    quint32 last = base;
    for (int i = 0; i < n; ++i) {
        const unsigned char *e = h + kLogEntriesAt + i * kLogEntrySize;
        LoggedCommit &c = entries.emplace_back();
        c.seq = rd32(e);
        if (c.seq <= last)
            return false; // out of order: not a log this engine wrote
        last = c.seq;
        c.count = e[4];
        if (c.count != kLogBitmap && c.count > kLogExact)
            return false;
        const size_t used = c.isBitmap() ? c.bytes.size() : size_t(3 * c.count);
        std::memcpy(c.bytes.data(), e + 5, used); // the rest stays zero, as it is written
    }
    return true;
}

void MdxFile::writeChangeLog(QByteArray &header, quint32 base,
                             const std::vector<LoggedCommit> &entries)
{
    clearChangeLog(header);
    auto *h = reinterpret_cast<unsigned char *>(header.data());
    std::memcpy(h + kLogAt, kLogSignature, 4);
    wr32(h + kLogAt + 4, base);
    h[kLogAt + 8] = static_cast<unsigned char>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        unsigned char *e = h + kLogEntriesAt + i * kLogEntrySize;
        const LoggedCommit &c = entries[i];
        wr32(e, c.seq);
        e[4] = c.count;
        std::memcpy(e + 5, c.bytes.data(), c.bytes.size());
    }
}

void MdxFile::clearChangeLog(QByteArray &header)
{
    std::memset(header.data() + kLogAt, 0, kLogEnd - kLogAt);
}

bool MdxFile::changeLogClearOnFile()
{
    if (storage_->size() < kLogEnd)
        return true; // a file being made: no log yet
    QByteArray onFile(kLogEnd - kLogAt, '\0');
    try {
        storage_->read(kLogAt, onFile.data(), onFile.size());
    } catch (const EngineError &) {
        return false;
    }
    return onFile.count('\0') == onFile.size();
}

void MdxFile::logCommit(quint32 seq, bool logKnown)
{
    // What the file's log holds now: this process's copy of the header may predate a commit of
    // another process that changed no block it cached.
    if (cache_->takeEvictionWrites())
        unlogged_ = true;
    quint32 base = 0;
    std::vector<LoggedCommit> entries;
    bool sound = false;
    if (logKnown && logKnown_) {
        sound = readChangeLog(header_, base, entries);
    } else {
        QByteArray onFile(kHeaderSize, '\0');
        try {
            storage_->read(0, onFile.data(), kHeaderSize);
            sound = readChangeLog(onFile, base, entries);
        } catch (const EngineError &) {
        }
    }
    logKnown_ = false; // header_ holds this commit's log until the flush writes it
    if (!sound || base >= seq) {
        base = seq - 1; // from here on every change is listed
        entries.clear();
    }
    while (!entries.empty() && entries.back().seq >= seq)
        entries.pop_back();
    LoggedCommit mine;
    mine.seq = seq;
    const std::vector<quint32> pages = cache_->dirtyPages();
    const bool fits = std::all_of(pages.begin(), pages.end(),
                                  [](quint32 page) { return page / kBlockPages < (1u << 24); });
    if (pages.size() <= size_t(kLogExact) && fits) {
        mine.count = quint8(pages.size());
        for (size_t k = 0; k < pages.size(); ++k) {
            const quint32 block = pages[k] / kBlockPages;
            mine.bytes[3 * k] = static_cast<unsigned char>(block);
            mine.bytes[3 * k + 1] = static_cast<unsigned char>(block >> 8);
            mine.bytes[3 * k + 2] = static_cast<unsigned char>(block >> 16);
        }
    } else {
        mine.count = kLogBitmap;
        for (quint32 page : pages) {
            const quint32 bit = (page / kBlockPages) % kLogBits;
            mine.bytes[bit / 8] =
                static_cast<unsigned char>(mine.bytes[bit / 8] | (1 << (bit % 8)));
        }
    }
    entries.push_back(mine);
    while (entries.size() > size_t(kLogEntries)) {
        base = entries.front().seq;
        entries.erase(entries.begin());
    }
    if (unlogged_)
        clearChangeLog(header_); // blocks written past the cache: no list of them
    else
        writeChangeLog(header_, base, entries);
    logStamped_ = true;
}

void MdxFile::discardChangesSince(quint32 seen)
{
    cache_->discardDirty();
    headerDirty_ = false;
    logStamped_ = false;
    logKnown_ = false;
    invalidateCacheSince(seen);
}

std::vector<std::pair<qint64, QByteArray>> MdxFile::heldChanges()
{
    auto out = cache_->dirtyBlocks();
    if (headerDirty_) {
        stampHeader();
        out.emplace(out.begin(), 0, header_.left(kHeaderSize));
    } else if (logStamped_) {
        out.emplace(out.begin(), kLogAt, header_.mid(kLogAt, kLogEnd - kLogAt));
    }
    return out;
}

void MdxFile::stampHeader()
{
    auto *h = reinterpret_cast<unsigned char *>(header_.data());
    wr32(h + 32, pageCount_);
    wr32(h + 36, freeHead_);
    stampDate(h + 44);
}

bool MdxFile::flush()
{
    if (holding_)
        return false;
    if (cache_->takeEvictionWrites())
        unlogged_ = true;
    if (!logStamped_ && (unlogged_ || headerDirty_ || cache_->hasDirty())) {
        // A change no commit logged (a tag added, dropped or built, a write outside a group):
        // the log no longer lists every change, and goes, before any block of it is written.
        logKnown_ = false;
        clearChangeLog(header_);
        if (!changeLogClearOnFile())
            storage_->write(kLogAt, header_.constData() + kLogAt, kLogEnd - kLogAt);
    }
    cache_->flush();
    if (headerDirty_) {
        stampHeader();
        storage_->write(0, header_.constData(), kHeaderSize);
        headerDirty_ = false;
    } else if (logStamped_) {
        // Only the log changed: the rest of the header is written when it changes, as ever.
        storage_->write(kLogAt, header_.constData() + kLogAt, kLogEnd - kLogAt);
    }
    const bool wroteLog = logStamped_;
    if (wroteLog)
        logKnown_ = true;
    logStamped_ = false;
    unlogged_ = false;
    return wroteLog;
}

void MdxFile::refresh()
{
    // On NFS, once another process has put a new index in place, the old file's size and reads
    // fail through the handle this process still has (a stale handle). Put there between the
    // look at the path and the read, it fails the read: the new file is opened and read then.
    constexpr int kReplacementsFollowed = 3;
    for (int followed = 0;; ++followed) {
        try {
            refreshOnce();
            return;
        } catch (const EngineError &e) {
            if (e.code() != ErrorCode::ReadError || followed == kReplacementsFollowed ||
                !storage_->replaced())
                throw;
        }
    }
}

void MdxFile::refreshOnce()
{
    logKnown_ = false;
    if (storage_->replaced()) {
        storage_->reopen();
        // Nothing of the old file applies to the new one, this process's unwritten changes included.
        cache_->discard();
        headerDirty_ = false;
    } else {
        cache_->invalidate();
        if (headerDirty_ && !stale_) {
            // This process's own unwritten header stands; its log may be behind the file's, so
            // the next write of it clears the log instead of putting an older one back.
            logStamped_ = false;
            return;
        }
    }
    readLayout();
}

void MdxFile::invalidateCacheSince(quint32 seen)
{
    logKnown_ = false;
    if (stale_ || headerDirty_) {
        invalidateCache();
        return;
    }
    try {
        qint64 size = 0;
        if (storage_->replacedElseSize(size)) {
            refresh();
            return;
        }
        QByteArray fresh(kHeaderSize, '\0');
        if (size < kHeaderSize) {
            refresh(); // reports the damage
            return;
        }
        storage_->read(0, fresh.data(), kHeaderSize);
        quint32 base = 0;
        std::vector<LoggedCommit> entries;
        if (!readChangeLog(fresh, base, entries) || base > seen) {
            cache_->invalidate();
        } else {
            std::vector<quint32> exact;
            std::vector<const LoggedCommit *> bitmaps;
            for (const LoggedCommit &c : entries) {
                if (c.seq <= seen)
                    continue;
                if (!c.isBitmap()) {
                    for (int k = 0; k < c.count; ++k)
                        exact.push_back(c.block(k));
                } else {
                    bitmaps.push_back(&c);
                }
            }
            if (!exact.empty() || !bitmaps.empty()) {
                std::sort(exact.begin(), exact.end());
                cache_->invalidateIf([&](quint32 page) {
                    const quint32 block = page / kBlockPages;
                    if (std::binary_search(exact.begin(), exact.end(), block))
                        return true;
                    const quint32 bit = block % kLogBits;
                    return std::any_of(bitmaps.begin(), bitmaps.end(), [&](const LoggedCommit *c) {
                        return (c->bytes[bit / 8] >> (bit % 8) & 1) != 0;
                    });
                });
            }
        }
        readLayout(&fresh, size);
    } catch (const EngineError &e) {
        stale_ = true;
        staleError_ = e.message();
        for (auto &t : tags_)
            t->changed();
    }
}

void MdxFile::invalidateCache()
{
    try {
        refresh();
    } catch (const EngineError &e) {
        // Read while damaged or missing: no tag is read through the old layout; the next use
        // tries again and reports what stays.
        stale_ = true;
        staleError_ = e.message();
        for (auto &t : tags_)
            t->changed();
    }
}

void MdxFile::ensureCurrent()
{
    if (stale_)
        refresh();
}

void MdxFile::staleDamaged() const { throw EngineError(ErrorCode::IndexCorrupt, staleError_); }

} // namespace db
