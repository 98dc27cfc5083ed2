#include "platform/db/mdxindex.h"

#include "platform/db/dbfformat.h"
#include "platform/db/error.h"
#include "platform/db/fileswap.h"
#include "platform/db/journalcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>
#include <unordered_map>

namespace db {

namespace {

// One production index per table file in the process.
std::unordered_map<const TableFile *, std::weak_ptr<ProductionIndex>> &registry()
{
    static std::unordered_map<const TableFile *, std::weak_ptr<ProductionIndex>> indexes;
    return indexes;
}

// Where rebuildBeside() builds the new index of the index at path.
QString besidePath(const QString &indexPath)
{
    const QFileInfo info(indexPath);
    return info.dir().filePath(QStringLiteral(".qi-") + info.fileName());
}

QString baseName(const QString &tablePath)
{
    const QString name = QFileInfo(tablePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

QString productionIndexPath(const QString &tablePath, bool existing)
{
    const QFileInfo info(tablePath);
    const QDir dir = info.dir();
    const QString base = baseName(tablePath);
    if (existing) {
        // The usual names by a stat each; the folder is listed only when neither is there.
        for (const QString &wanted :
             {base + QStringLiteral(".mdx"), base + QStringLiteral(".MDX")}) {
            struct stat st {};
            if (::stat(QFile::encodeName(dir.filePath(wanted)).constData(), &st) == 0 &&
                S_ISREG(st.st_mode))
                return dir.filePath(wanted);
        }
        const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
        for (const QString &e : entries) {
            if (e.compare(base + QStringLiteral(".mdx"), Qt::CaseInsensitive) == 0)
                return dir.filePath(e);
        }
        return QString();
    }
    return dir.filePath(base.toUpper() + QStringLiteral(".MDX"));
}

QList<FieldDef> fieldDefsOf(const DbfHeader &header)
{
    QList<FieldDef> defs;
    for (const FieldDescriptor &d : header.fields)
        defs.append(FieldDef{QString::fromLatin1(d.name).toUpper(), d.type, d.width, d.decimals});
    return defs;
}

ProductionIndex::ProductionIndex(std::shared_ptr<TableFile> file, std::unique_ptr<MdxFile> mdx)
        : file_(std::move(file)), mdx_(std::move(mdx))
{
    mdx_->setRecordScan(scan());
    file_->addObserver(this);
}

ProductionIndex::~ProductionIndex()
{
    try {
        mdx_->flush(); // changes a failed write left behind
    } catch (const EngineError &) {
        // Nothing more can be done here; the index will be found out of step and rebuilt.
    }
    file_->removeObserver(this);
    registry().erase(file_.get());
}

std::shared_ptr<ProductionIndex> ProductionIndex::of(const std::shared_ptr<TableFile> &file)
{
    if (!file->productionIndex())
        return nullptr;
    auto &reg = registry();
    auto found = reg.find(file.get());
    if (found != reg.end()) {
        if (auto live = found->second.lock())
            return live;
    }
    std::unique_ptr<MdxFile> mdx;
    for (;;) {
        file->revalidate(); // a group an applier left half-written is finished first (I6)
        TableFile::ReadLock lock(*file); // no other process is half-way through writing the index
        if (file->indexInDoubt())
            continue; // an applier died since: its group is finished before the index is read
        // Under the lock, what a writer killed on NFS left on the wire has landed before the
        // folder is looked at (a builder's rename may be among it).
        file->revalidate();
        QString path = productionIndexPath(file->path(), true);
        if (path.isEmpty() && file->isWritable()) {
            // A builder killed half-way through putting its new index in place.
            const QString target = productionIndexPath(file->path(), false);
            if (putReadyIndexInPlace(target))
                path = target;
        }
        if (path.isEmpty())
            throw EngineError(
                ErrorCode::IndexOutOfDate,
                QStringLiteral("Falta el índice de la tabla \"%1\".").arg(file->path()));
        mdx = MdxFile::open(openMdxFileStorage(path, false), fieldDefsOf(file->header()));
        // What a builder killed before putting its new index in place left beside it (no builder
        // is at work while the lock is held).
        if (file->isWritable()) {
            for (const QString &left : {besidePath(path), readyIndexPath(path)}) {
                if (QFileInfo::exists(left))
                    ::unlink(QFile::encodeName(left).constData());
            }
        }
        break;
    }
    std::shared_ptr<ProductionIndex> index(new ProductionIndex(file, std::move(mdx)));
    reg[file.get()] = index;
    return index;
}

MdxFile::RecordScan ProductionIndex::scan()
{
    TableFile *file = file_.get();
    return [file](const MdxFile::RecordVisitor &visit) {
        const quint32 n = file->recordCount();
        for (quint32 r = 1; r <= n; ++r) {
            const char *rec = file->record(r);
            if (rec[0] != dbf::kDeletedFlag)
                visit(r, rec);
        }
    };
}

void ProductionIndex::beforeWrite(TableFile &file, quint32 recNo, QByteArrayView oldRecord,
                                  QByteArrayView)
{
    if (file.inGroup() && !mdx_->holdingChanges())
        mdx_->holdChanges(true); // no block of the group reaches the file before its commit (I1)
    mdx_->ensureCurrent();
    reconcile();
    pending_ = Pending{recNo, oldRecord.toByteArray()};
}

bool ProductionIndex::reconcile()
{
    if (!pending_)
        return false;
    const Pending p = std::move(*pending_);
    pending_.reset();
    if (p.recNo > file_->recordCount())
        return false; // an append that did not happen
    const QByteArray now(file_->record(p.recNo), file_->recordLength());
    apply(p.recNo, p.old, now);
    return true;
}

void ProductionIndex::afterWrite(TableFile &, quint32 recNo, QByteArrayView oldRecord,
                                 QByteArrayView newRecord)
{
    pending_.reset();
    apply(recNo, oldRecord, newRecord);
    if (mdx_->holdingChanges())
        return;
    try {
        mdx_->flush();
    } catch (const EngineError &e) {
        // The changed blocks stay in the cache and go out with the next successful flush.
        throw EngineError(
            e.code(),
            QStringLiteral("El registro %1 se ha guardado, pero no se ha podido escribir el "
                           "índice de \"%2\": %3")
                .arg(recNo)
                .arg(file_->path(), e.message()));
    }
}

void ProductionIndex::tableChanged(TableFile &file)
{
    if (mdx_->holdingChanges())
        rebase(file.counterStepFrom());
    else if (const auto from = file.counterStepFrom())
        mdx_->invalidateCacheSince(*from); // only the blocks other processes' commits changed
    else
        mdx_->invalidateCache();
    // Told under a lock that keeps every writer out: a log read on the way is the file's now.
    if (mdx_->logKnown())
        logSeenAt_ = file.changesSeen();
    else
        logSeenAt_.reset();
}

void ProductionIndex::rebase(std::optional<quint32> from)
{
    pending_.reset();
    if (from)
        mdx_->discardChangesSince(*from); // the blocks no other commit changed stay cached
    else
        mdx_->discardChanges();
    mdx_->ensureCurrent();
    file_->forEachPending([this](quint32 recNo, QByteArrayView bytes, bool) {
        if (file_->isReservedSlot(recNo)) {
            apply(recNo, QByteArrayView(), bytes); // a deleted blank in the file: in no tag
            return;
        }
        const QByteArray inFile(file_->recordInFile(recNo), file_->recordLength());
        apply(recNo, inFile, bytes);
    });
}

void ProductionIndex::syncToDisk(TableFile &) { mdx_->sync(); }

void ProductionIndex::writeOut(TableFile &file)
{
    mdx_->holdChanges(false);
    if (mdx_->flush()) // what a failed try left dirty too
        logSeenAt_ = file.changesSeen(); // under the write lock of the commit
}

std::optional<std::vector<std::pair<qint64, QByteArray>>> ProductionIndex::heldChanges(quint32 seq)
{
    if (pending_ || mdx_->isStale())
        return std::nullopt;
    if (!mdx_->holdingChanges() || !mdx_->hasChanges())
        return std::vector<std::pair<qint64, QByteArray>>(); // nothing to log: no block changed
    mdx_->logCommit(seq, logSeenAt_ && *logSeenAt_ == file_->changesSeen());
    return mdx_->heldChanges();
}

const QByteArray &ProductionIndex::tagsEntry(const QString &table)
{
    const QList<IndexDef> defs = mdx_->tagDefs();
    const auto same = [](const IndexDef &a, const IndexDef &b) {
        return a.name == b.name && a.expression == b.expression && a.unique == b.unique &&
               a.descending == b.descending;
    };
    if (table != taggedTable_ || defs.size() != taggedDefs_.size() ||
        !std::equal(defs.begin(), defs.end(), taggedDefs_.begin(), same)) {
        taggedEntry_ = jnl::TagsEntry{table, defs}.encode();
        taggedTable_ = table;
        taggedDefs_ = defs;
    }
    return taggedEntry_;
}

void ProductionIndex::dropChanges(TableFile &)
{
    pending_.reset();
    if (!mdx_->holdingChanges())
        return;
    mdx_->discardChanges();
    mdx_->holdChanges(false);
}

std::shared_ptr<FilterMembers> ProductionIndex::filterMembers(MdxTag &tag, const QByteArray &prefix)
{
    constexpr size_t kKept = 4;
    auto found = std::find_if(filterMembers_.begin(), filterMembers_.end(),
                              [&](const auto &m) { return m->reads(tag, prefix); });
    std::shared_ptr<FilterMembers> members;
    if (found != filterMembers_.end()) {
        members = *found;
        filterMembers_.erase(found);
    } else {
        members = std::make_shared<FilterMembers>(*this, tag, prefix);
        if (filterMembers_.size() >= kKept)
            filterMembers_.erase(filterMembers_.begin());
    }
    filterMembers_.push_back(members);
    return members;
}

void ProductionIndex::apply(quint32 recNo, QByteArrayView oldRecord, QByteArrayView newRecord)
{
    const bool wasLive = !oldRecord.isEmpty() && oldRecord[0] != dbf::kDeletedFlag;
    const bool isLive = newRecord[0] != dbf::kDeletedFlag;
    if (wasLive && isLive)
        mdx_->updateRecord(recNo, oldRecord.data(), newRecord.data());
    else if (wasLive)
        mdx_->removeRecord(recNo, oldRecord.data());
    else if (isLive)
        mdx_->insertRecord(recNo, newRecord.data());
}

void ProductionIndex::create(const QString &tablePath, const QList<IndexDef> &tags)
{
    if (TableFile::isOpenInProcess(tablePath))
        throw EngineError(ErrorCode::FileInUse,
                          QStringLiteral("La tabla \"%1\" está en uso.").arg(tablePath));
    std::shared_ptr<TableFile> file = TableFile::open(tablePath);
    const QList<FieldDef> fields = fieldDefsOf(file->header());
    const QString old = productionIndexPath(tablePath, true);
    const QString path = productionIndexPath(tablePath, false);
    if (!old.isEmpty() && old != path)
        QFile::remove(old);
    std::unique_ptr<MdxFile> mdx = MdxFile::create(openMdxFileStorage(path, true),
                                                   baseName(tablePath).toUpper(), fields, tags);
    ProductionIndex filler(file, std::move(mdx));
    filler.mdx().rebuildAll(filler.scan());
    file->setProductionIndex(!tags.isEmpty());
}

void ProductionIndex::rebuild(const QString &tablePath)
{
    QList<IndexDef> tags;
    {
        if (TableFile::isOpenInProcess(tablePath))
            throw EngineError(ErrorCode::FileInUse,
                              QStringLiteral("La tabla \"%1\" está en uso.").arg(tablePath));
        std::shared_ptr<TableFile> file = TableFile::open(tablePath);
        const QString path = productionIndexPath(tablePath, true);
        if (path.isEmpty())
            throw EngineError(ErrorCode::IndexOutOfDate,
                              QStringLiteral("Falta el índice de la tabla \"%1\".").arg(tablePath));
        tags =
            MdxFile::open(openMdxFileStorage(path, false), fieldDefsOf(file->header()))->tagDefs();
    }
    create(tablePath, tags);
}

void ProductionIndex::rebuildBeside(TableFile &file, const QList<IndexDef> &tags,
                                    const QString &storedName)
{
    TableFile::WriteLock lock(file);
    const QString existing = productionIndexPath(file.path(), true);
    const QString target = existing.isEmpty() ? productionIndexPath(file.path(), false) : existing;
    const QString beside = besidePath(target);
    const QByteArray besideName = QFile::encodeName(beside);
    const QByteArray readyName = QFile::encodeName(readyIndexPath(target));
    // What a builder killed earlier left.
    ::unlink(besideName.constData());
    ::unlink(readyName.constData());
    try {
        std::unique_ptr<MdxFile> mdx = MdxFile::create(openMdxFileStorage(beside, true), storedName,
                                                       fieldDefsOf(file.header()), tags);
        TableFile *table = &file;
        mdx->rebuildAll([table](const MdxFile::RecordVisitor &visit) {
            // The records the file holds: a live group's pending ones are not in the file yet.
            for (quint32 r = 1; r <= table->recordCount(); ++r) {
                const char *rec = table->recordInFile(r);
                if (rec[0] != dbf::kDeletedFlag)
                    visit(r, rec);
            }
        });
        mdx->sync();
        // Raised before the new file goes in: a process that sees it reads the index again under
        // the write lock, so after this holder is done (or dead) it finds the new file.
        file.markChanged();
        // Named ready first, in one step (nothing is at that name): on NFS the rename over the
        // old index is two requests when this client has it open, the old file moved aside and
        // then the new one renamed, and a process killed between them leaves no index at its
        // name. Whoever finds it so puts the ready one there (putReadyIndexInPlace); a file
        // still named ".qi-" may be half-built and is never used.
        if (std::rename(besideName.constData(), readyName.constData()) != 0 ||
            std::rename(readyName.constData(), QFile::encodeName(target).constData()) != 0)
            throw EngineError(
                ErrorCode::FileNoAccess,
                QStringLiteral("No se puede poner el índice nuevo de \"%1\" en su sitio.")
                    .arg(file.path()));
    } catch (...) {
        ::unlink(besideName.constData());
        // Unless the old index is already gone: the ready one is then the only index there is.
        if (QFileInfo::exists(target))
            ::unlink(readyName.constData());
        throw;
    }
    syncFolder(QFileInfo(target).absolutePath());
    const auto found = registry().find(&file);
    if (found != registry().end()) {
        if (auto live = found->second.lock()) {
            live->pending_.reset(); // the new index holds the table as it is
            live->tableChanged(file); // a live group's kept changes are made again over it
        }
    }
}

// --- TagOrder -----------------------------------------------------------------------------------

TagOrder::TagOrder(std::shared_ptr<ProductionIndex> index, MdxTag &tag)
        : index_(std::move(index)), tag_(tag)
{
}

template <class Step>
auto TagOrder::guarded(Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const EngineError &e) {
        // On NFS a block read through the handle of an index another process has just replaced
        // fails (a stale handle): the walk starts again over the new file.
        const bool replaced = e.code() == ErrorCode::ReadError && index_->mdx().fileReplaced();
        if (e.code() != ErrorCode::IndexCorrupt && e.code() != ErrorCode::IndexHeaderCorrupt &&
            !replaced)
            throw;
        TableFile &file = index_->tableFile();
        const quint32 counter = file.changeCounter();
        const quint32 count = file.recordCount();
        {
            TableFile::ReadLock wait(file); // a writer half-way through its change finishes first
        }
        file.revalidate(); // as before every move, outside any lock
        const bool caughtUp = index_->reconcile();
        // Every write raises the table's change counter once its index blocks are out: when it has
        // not moved (and the index was read again since the last change), what was read is what
        // the files hold, and the damage stays. (Walking again would only go round it: a search
        // through disordered blocks can land past it.)
        if (!replaced && !caughtUp && !index_->mdx().isStale() && file.changeCounter() == counter &&
            file.recordCount() == count)
            throw;
    }
    TableFile &file = index_->tableFile();
    TableFile::ReadLock lock(file);
    index_->tableChanged(file);
    pos_ = MdxTag::Position();
    return step();
}

void TagOrder::setRange(std::optional<QByteArray> start, bool startExcluded,
                        std::optional<QByteArray> end, bool endExcluded)
{
    start_ = std::move(start);
    end_ = std::move(end);
    startExcluded_ = startExcluded;
    endExcluded_ = endExcluded;
}

void TagOrder::setBounds(std::optional<QByteArray> low, std::optional<QByteArray> high)
{
    low_ = std::move(low);
    high_ = std::move(high);
}

bool TagOrder::inRange(const QByteArray &key) const
{
    if (low_ && tag_.compare(bytes(key), bytes(*low_)) < 0)
        return false;
    if (high_ && tag_.compare(bytes(key), bytes(*high_)) > 0)
        return false;
    if (start_) {
        const int c = tag_.compare(bytes(key), bytes(*start_));
        if (c < 0 || (c == 0 && startExcluded_))
            return false;
    }
    if (end_) {
        const int c = tag_.compare(bytes(key), bytes(*end_));
        if (c > 0 || (c == 0 && endExcluded_))
            return false;
    }
    return true;
}

QByteArray TagOrder::keyOf(QByteArrayView record) const
{
    return tag_.expression().evaluate(record);
}

quint32 TagOrder::count(QByteArrayView keyPrefix)
{
    return guarded([&] {
        if (members_) {
            members_->ensureCurrent();
            // Every live record has its entry in both tags: the members are the order's entries.
            if (isWholeTable())
                return members_->size();
            MdxTag::Position p;
            if (!seekFirst(p))
                return quint32(0);
            quint32 n = 0;
            tag_.scan(p, [&](const unsigned char *found, quint32 r) {
                if (pastEnd(found))
                    return false;
                if (members_->contains(r) &&
                    (keyPrefix.isEmpty() ||
                     std::memcmp(found, keyPrefix.data(), size_t(keyPrefix.size())) == 0))
                    ++n;
                return true;
            });
            return n;
        }
        MdxTag::Position p;
        const bool fromLow = low_ && (!start_ || tag_.compare(bytes(*low_), bytes(*start_)) > 0);
        const bool on = fromLow ? tag_.seek(p, bytes(*low_), 0)
                        : start_
                            ? tag_.seek(p, bytes(*start_),
                                        startExcluded_ ? std::numeric_limits<quint32>::max() : 0)
                            : tag_.first(p);
        if (!on) {
            checkNotEmpty();
            return quint32(0);
        }
        if (!inRange(p.key()))
            return quint32(0);
        // Keys only grow from here: the lower of the range's end and the filter's high bound ends
        // the count.
        const unsigned char *bound = end_ ? bytes(*end_) : nullptr;
        bool excluded = end_ && endExcluded_;
        if (high_ && (!bound || tag_.compare(bytes(*high_), bound) < 0)) {
            bound = bytes(*high_);
            excluded = false;
        }
        return quint32(tag_.countFrom(p, bound, excluded, keyPrefix));
    });
}

quint32 TagOrder::here(bool forward)
{
    if (members_)
        skipToMember(forward);
    if (!pos_.onEntry()) {
        checkNotEmpty();
        return 0;
    }
    checkEntry();
    return inRange(pos_.key()) ? pos_.recordNumber() : 0;
}

bool TagOrder::entryLess(const std::pair<QByteArray, quint32> &a,
                         const std::pair<QByteArray, quint32> &b) const
{
    const int c = tag_.compare(bytes(a.first), bytes(b.first));
    return c != 0 ? c < 0 : a.second < b.second;
}

const FilterMembers::Ordered *TagOrder::orderedMembers()
{
    // Positions from the ordered records count from the tag's first entry: not under a range.
    if (!members_ || start_ || end_)
        return nullptr;
    return members_->orderedBy(tag_);
}

void TagOrder::skipToMember(bool forward)
{
    members_->ensureCurrent();
    if (!pos_.onEntry() || members_->contains(pos_.recordNumber()))
        return;
    if (const FilterMembers::Ordered *o = orderedMembers(); o && !o->outside) {
        // The few members in the tag's order: the nearest one in the walk's direction.
        const auto &e = o->entries;
        const auto less = [this](const auto &a, const auto &b) { return entryLess(a, b); };
        const auto at =
            std::lower_bound(e.begin(), e.end(), std::pair(pos_.key(), pos_.recordNumber()), less);
        const std::pair<QByteArray, quint32> *near = nullptr;
        if (forward && at != e.end())
            near = &*at;
        else if (!forward && at != e.begin())
            near = &*(at - 1);
        if (!near || (forward ? pastEnd(bytes(near->first)) : beforeStart(bytes(near->first)))) {
            pos_ = MdxTag::Position();
            return;
        }
        tag_.seek(pos_, bytes(near->first), near->second);
        if (pos_.onEntry() && pos_.recordNumber() == near->second)
            return;
        // The tag does not hold that entry as the record gave it: its entries decide.
    }
    QByteArray key(tag_.keyLength(), '\0');
    quint32 found = 0;
    MdxTag::Position p = pos_;
    const auto visit = [&](const unsigned char *k, quint32 r) {
        if (forward ? pastEnd(k) : beforeStart(k))
            return false;
        if (!members_->contains(r))
            return true;
        std::memcpy(key.data(), k, size_t(key.size()));
        found = r;
        return false;
    };
    if (forward)
        tag_.scan(p, visit);
    else
        tag_.scanBackward(p, visit);
    if (found)
        tag_.seek(pos_, bytes(key), found);
    else
        pos_ = MdxTag::Position();
}

bool TagOrder::beforeStart(const unsigned char *key) const
{
    if (low_ && tag_.compare(key, bytes(*low_)) < 0)
        return true;
    if (start_) {
        const int c = tag_.compare(key, bytes(*start_));
        if (c < 0 || (c == 0 && startExcluded_))
            return true;
    }
    return false;
}

// Every live record has an entry in a tag (the first of each key, in a unique one). Asked where a
// walk leaves the tag's ends: an empty tag, or a tag whose root is a leaf (a root pointing at one
// of the tag's own leaves looks so) holding fewer entries than the table has live records. Counting
// the live records reads the table once, while it does not change, and only for a tag that small.
void TagOrder::checkNotEmpty()
{
    const int entries = tag_.rootLeafEntries();
    if (entries < 0)
        return;
    TableFile &file = index_->tableFile();
    if (entries == 0) {
        if (file.liveRecordCount() > 0)
            tag_.reportDamage(QStringLiteral("la etiqueta %1 está vacía y la tabla tiene registros")
                                  .arg(tag_.name()));
        return;
    }
    if (!tag_.unique() && file.recordCount() > quint32(entries) &&
        file.liveRecordCount() > quint32(entries))
        tag_.reportDamage(QStringLiteral("la etiqueta %1 tiene %2 entradas y la tabla %3 registros")
                              .arg(tag_.name())
                              .arg(entries)
                              .arg(file.liveRecordCount()));
}

// The entry under the position belongs to a record of the table that has its key. Moving on from a
// record goes by its key, so an entry whose record has another key would send the walk back to
// where it was.
void TagOrder::checkEntry()
{
    TableFile &file = index_->tableFile();
    const quint32 recNo = pos_.recordNumber();
    if (recNo > file.recordCount())
        tag_.reportDamage(QStringLiteral("la etiqueta %1 señala el registro %2 y la tabla tiene %3")
                              .arg(tag_.name())
                              .arg(recNo)
                              .arg(file.recordCount()));
    unsigned char key[128];
    tag_.expression().evaluate(file.record(recNo), key);
    if (std::memcmp(key, pos_.key().constData(), size_t(tag_.keyLength())) != 0)
        tag_.reportDamage(
            QStringLiteral("la clave del registro %1 en la etiqueta %2 no es la del registro")
                .arg(recNo)
                .arg(tag_.name()));
}

quint32 TagOrder::seek(const QByteArray &key)
{
    return guarded([&] {
        if ((start_ && tag_.compare(bytes(key), bytes(*start_)) < 0) ||
            (low_ && tag_.compare(bytes(key), bytes(*low_)) < 0))
            return first();
        tag_.seek(pos_, bytes(key), 0);
        return here();
    });
}

quint32 TagOrder::first()
{
    return guarded([&] {
        // Start from the higher of the range's start and the filter's low bound.
        const bool fromLow = low_ && (!start_ || tag_.compare(bytes(*low_), bytes(*start_)) > 0);
        if (fromLow)
            tag_.seek(pos_, bytes(*low_), 0);
        else if (start_)
            tag_.seek(pos_, bytes(*start_),
                      startExcluded_ ? std::numeric_limits<quint32>::max() : 0);
        else
            tag_.first(pos_);
        return here();
    });
}

quint32 TagOrder::last()
{
    return guarded([&] {
        // End at the lower of the range's end and the filter's high bound.
        const bool fromHigh = high_ && (!end_ || tag_.compare(bytes(*high_), bytes(*end_)) < 0);
        const std::optional<QByteArray> &bound = fromHigh ? high_ : end_;
        if (bound) {
            const bool excluded = !fromHigh && endExcluded_;
            if (tag_.seek(pos_, bytes(*bound), excluded ? 0 : std::numeric_limits<quint32>::max()))
                tag_.prev(pos_);
            else
                tag_.last(pos_);
        } else {
            tag_.last(pos_);
        }
        return here(false);
    });
}

quint32 TagOrder::next(quint32 recNo, QByteArrayView record)
{
    return guarded([&] {
        const QByteArray key = keyOf(record);
        if (!(pos_.onEntry() && pos_.recordNumber() == recNo && pos_.key() == key))
            tag_.seek(pos_, bytes(key), recNo);
        if (pos_.onEntry() && pos_.recordNumber() == recNo && pos_.key() == key)
            tag_.next(pos_);
        return here();
    });
}

quint32 TagOrder::prior(quint32 recNo, QByteArrayView record)
{
    return guarded([&] {
        const QByteArray key = keyOf(record);
        if (!(pos_.onEntry() && pos_.recordNumber() == recNo && pos_.key() == key)) {
            if (!tag_.seek(pos_, bytes(key), recNo)) {
                tag_.last(pos_);
                return here(false);
            }
        }
        tag_.prev(pos_);
        return here(false);
    });
}

bool TagOrder::contains(quint32 recNo, QByteArrayView record)
{
    return guarded([&] {
        const QByteArray key = keyOf(record);
        if (!inRange(key))
            return false;
        if (members_) {
            members_->ensureCurrent();
            if (!members_->contains(recNo))
                return false;
        }
        MdxTag::Position p;
        if (tag_.seek(p, bytes(key), recNo))
            return p.recordNumber() == recNo && p.key() == key;
        checkNotEmpty();
        return false;
    });
}

// --- Positions in the order ---------------------------------------------------------------------

bool TagOrder::seekFirst(MdxTag::Position &p)
{
    // As first(): from the higher of the range's start and the filter's low bound.
    const bool fromLow = low_ && (!start_ || tag_.compare(bytes(*low_), bytes(*start_)) > 0);
    if (fromLow)
        tag_.seek(p, bytes(*low_), 0);
    else if (start_)
        tag_.seek(p, bytes(*start_), startExcluded_ ? std::numeric_limits<quint32>::max() : 0);
    else
        tag_.first(p);
    return p.onEntry() && inRange(p.key());
}

bool TagOrder::pastEnd(const unsigned char *key) const
{
    if (high_ && tag_.compare(key, bytes(*high_)) > 0)
        return true;
    if (end_) {
        const int c = tag_.compare(key, bytes(*end_));
        if (c > 0 || (c == 0 && endExcluded_))
            return true;
    }
    return false;
}

std::pair<quint64, quint64> TagOrder::ordinalBounds()
{
    MdxTag::Position p;
    if (!seekFirst(p))
        return {0, 0};
    const quint64 from = tag_.countBefore(bytes(p.key()), p.recordNumber());
    // Keys only grow from the first entry on: the order ends before the first key past the lower
    // of the range's end and the filter's high bound.
    const bool fromHigh = high_ && (!end_ || tag_.compare(bytes(*high_), bytes(*end_)) < 0);
    const std::optional<QByteArray> &bound = fromHigh ? high_ : end_;
    quint64 to = 0;
    if (bound) {
        const bool excluded = !fromHigh && endExcluded_;
        to = tag_.countBefore(bytes(*bound), excluded ? 0 : std::numeric_limits<quint32>::max());
    } else {
        to = tag_.entryCount();
    }
    return {from, std::max(from, to)};
}

quint32 TagOrder::ordinal(quint32 recNo, QByteArrayView record,
                          const std::function<bool(const QByteArray &key)> &accepts)
{
    return guarded([&] {
        const QByteArray key = keyOf(record);
        if (members_)
            members_->ensureCurrent();
        if (const FilterMembers::Ordered *o = accepts ? nullptr : orderedMembers()) {
            // Members before the entry, or every entry before it but the few outside.
            const auto &e = o->entries;
            const auto less = [this](const auto &a, const auto &b) { return entryLess(a, b); };
            const quint64 listed = quint64(
                std::lower_bound(e.begin(), e.end(), std::pair(key, recNo), less) - e.begin());
            if (!o->outside)
                return quint32(listed);
            const quint64 before = tag_.countBefore(bytes(key), recNo);
            return quint32(before - std::min(before, listed));
        }
        if (!accepts && !members_) {
            const auto [from, to] = ordinalBounds();
            const quint64 at = std::clamp(tag_.countBefore(bytes(key), recNo), from, to);
            return quint32(at - from);
        }
        MdxTag::Position p;
        if (!seekFirst(p))
            return quint32(0);
        quint32 n = 0;
        QByteArray k(tag_.keyLength(), '\0');
        tag_.scan(p, [&](const unsigned char *found, quint32 r) {
            if (pastEnd(found))
                return false;
            const int c = tag_.compare(found, bytes(key));
            if (c > 0 || (c == 0 && r >= recNo))
                return false;
            if (!member(r))
                return true;
            if (accepts) {
                std::memcpy(k.data(), found, size_t(k.size()));
                if (!accepts(k))
                    return true;
            }
            ++n;
            return true;
        });
        return n;
    });
}

quint32 TagOrder::atOrdinal(quint32 n, const std::function<bool(const QByteArray &key)> &accepts)
{
    return guarded([&] {
        if (members_)
            members_->ensureCurrent();
        if (const FilterMembers::Ordered *o = accepts ? nullptr : orderedMembers()) {
            const auto &e = o->entries;
            if (!o->outside) {
                if (n >= e.size())
                    return quint32(0);
                tag_.seek(pos_, bytes(e[n].first), e[n].second);
                return e[n].second;
            }
            // The n-th entry of the tag, moved on past each entry outside before it.
            quint64 at = n;
            for (const auto &[k, r] : e) {
                if (tag_.countBefore(bytes(k), r) > at)
                    break;
                ++at;
            }
            if (at >= tag_.entryCount() || !tag_.seekOrdinal(pos_, at))
                return quint32(0);
            return pos_.recordNumber();
        }
        if (!accepts && !members_) {
            const auto [from, to] = ordinalBounds();
            if (quint64(n) >= to - from)
                return quint32(0);
            tag_.seekOrdinal(pos_, from + n);
            return here();
        }
        MdxTag::Position p;
        if (!seekFirst(p))
            return quint32(0);
        quint32 seen = 0;
        quint32 found = 0;
        QByteArray k(tag_.keyLength(), '\0');
        tag_.scan(p, [&](const unsigned char *key, quint32 r) {
            if (pastEnd(key))
                return false;
            if (!member(r))
                return true;
            std::memcpy(k.data(), key, size_t(k.size()));
            if (accepts && !accepts(k))
                return true;
            if (seen++ < n)
                return true;
            found = r;
            return false;
        });
        if (found)
            tag_.seek(pos_, bytes(k), found);
        return found;
    });
}

} // namespace db
