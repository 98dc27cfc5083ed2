/*
 * Rewrites, indexes, renames, empties and removes tables by building new files in a work folder
 * and swapping them in under the old names. A table operation given a folder and name finishes
 * pending swaps there, finds the table, takes it for exclusive use and then prepares a SwapWork
 * whose commit comes last, so an exception before that point leaves the folder's own table in
 * place. Operations that change records or the header's index flag share replaceTable, which
 * streams records from the old file through a fill callback and builds the tags from the new one.
 * Index tags are read before the swap, because the old index is their source.
 */
#include "platform/db/maintenance.h"

#include "platform/db/catalog.h"
#include "platform/db/dbfformat.h"
#include "platform/db/error.h"
#include "platform/db/exclusiveuse.h"
#include "platform/db/file.h"
#include "platform/db/fileswap.h"
#include "platform/db/keyexpr.h"
#include "platform/db/maintenanceimpl.h"
#include "platform/db/mdxfile.h"
#include "platform/db/mdxindex.h"
#include "platform/db/recordconvert.h"
#include "platform/db/tablewriter.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QtEndian>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace db {
namespace {

// Turns the empty path of a failed lookup into TableNotFound, so callers can use the result
// without testing it.
QString existingTable(const QString &folder, const QString &name)
{
    const QString path = findTableFile(folder, name);
    if (path.isEmpty())
        throw EngineError(ErrorCode::TableNotFound,
                          QStringLiteral("No existe la tabla \"%1\" en \"%2\".").arg(name, folder));
    return path;
}

// Cuts at the last dot, so "ventas.2.dbf" gives "ventas.2"; a name without a dot comes back whole.
QString baseOf(const QString &path)
{
    const QString file = QFileInfo(path).fileName();
    const int dot = int(file.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? file : file.left(dot);
}

// The scan of a table file's live records, for building tags; progress counts every record read.
MdxFile::RecordScan scanOf(TableFile &file, ReadProgress *progress = nullptr)
{
    // The scan holds the table by reference, so the table must outlive it. Each call reads the
    // whole table again, and deleted records are counted as progress though they get no index
    // entry.
    return [&file, progress](const MdxFile::RecordVisitor &visit) {
        forEachRecord(file, [&visit, progress](quint32 r, const char *rec) {
            if (progress)
                progress->read();
            if (rec[0] != dbf::kDeletedFlag)
                visit(r, rec);
        });
    };
}

// Empty tags tell replaceTable to write a table without an index; an empty storedName makes it
// take the table's file name.
struct IndexInfo {
    QList<IndexDef> tags;
    QString storedName; // the table name inside the index header
};

// A header that declares no index gives an empty result, but a declared index whose file is
// missing throws IndexOutOfDate. Without that distinction a pack would quietly produce a table
// that had lost its tags.
IndexInfo readIndex(const QString &tablePath, const DbfHeader &header)
{
    IndexInfo info;
    if (!header.productionIndex)
        return info;
    const QString path = productionIndexPath(tablePath, true);
    if (path.isEmpty())
        throw EngineError(ErrorCode::IndexOutOfDate,
                          QStringLiteral("Falta el índice de la tabla \"%1\".").arg(tablePath));
    std::unique_ptr<MdxFile> mdx =
        MdxFile::open(openMdxFileStorage(path, false), fieldDefsOf(header));
    info.tags = mdx->tagDefs();
    info.storedName = mdx->tableName();
    return info;
}

// Copies a whole file through the engine's file layer.
void copyFile(const QString &from, const QString &to)
{
    // Copies in pieces of 1 MiB until a read returns nothing, then syncs, so the copy's bytes are
    // on disk before the caller goes on to commit a swap that uses it.
    File in;
    in.open(from, File::Mode::ReadOnly);
    File out;
    out.create(to);
    QByteArray buf(1 << 20, Qt::Uninitialized);
    qint64 offset = 0;
    for (;;) {
        const qint64 n = in.read(offset, buf.data(), buf.size());
        if (n <= 0)
            break;
        out.write(offset, buf.constData(), n);
        offset += n;
    }
    out.sync();
}

} // namespace

// Visits records in order from 1, deleted ones included; visitors test the flag byte themselves.
// The record pointer leads into a buffer that the next read overwrites, so a visitor must copy
// what it wants to keep.
void forEachRecord(TableFile &table,
                   const std::function<void(quint32 recNo, const char *record)> &visit)
{
    const DbfHeader &h = table.header();
    const qint64 length = h.recordLength;
    const quint32 n = table.recordCount();
    // As many whole records as fit in 1 MiB, and at least one. With records of 200 bytes that is
    // 5242, so a table of 12000 is read as 5242, 5242 and 1516. The buffer is cut down to the
    // table's size when that is smaller.
    const quint32 perRead = quint32(std::max<qint64>(1, (qint64(1) << 20) / length));
    QByteArray buffer(qint64(std::min(perRead, std::max<quint32>(n, 1))) * length,
                      Qt::Uninitialized);
    for (quint32 first = 1; first <= n && first != 0; first += perRead) {
        const quint32 count = std::min(perRead, n - first + 1);
        const qint64 bytes = qint64(count) * length;
        // A short read means the header counts more records than the file holds. It is refused,
        // since the rest of the buffer would be stale or uninitialized bytes passed on as records.
        if (table.file().read(h.recordOffset(first), buffer.data(), bytes) != bytes)
            throw EngineError(
                ErrorCode::TableCorrupt,
                QStringLiteral(
                    "La tabla \"%1\" está dañada: el fichero es más corto que sus registros.")
                    .arg(table.path()));
        for (quint32 i = 0; i < count; ++i)
            visit(first + i, buffer.constData() + qint64(i) * length);
    }
}

// Separates errors that a rebuilt index can cure from those of the table or the disk, which
// inspectIndex lets through.
bool isIndexError(int code)
{
    return code == ErrorCode::IndexHeaderCorrupt || code == ErrorCode::IndexCorrupt ||
           code == ErrorCode::NoSuchIndex || code == ErrorCode::IndexOutOfDate;
}

// Overwrites the 16-byte name field at offset 4 of the index header in place. The name is
// upper-cased, converted to the code page, cut to 16 bytes and padded with zeros, so nothing of a
// longer earlier name remains; a name of 16 bytes or more leaves no terminating zero.
void writeIndexTableName(const QString &mdxPath, const QString &name)
{
    QByteArray bytes(16, '\0');
    const QByteArray n = text::fromUnicode(name.toUpper()).left(16);
    bytes.replace(0, n.size(), n);
    File f;
    f.open(mdxPath, File::Mode::ReadWrite);
    f.write(4, bytes.constData(), bytes.size());
}

IndexFileContents readIndexFile(const QString &mdxPath, const QList<FieldDef> &fields)
{
    std::unique_ptr<MdxFile> mdx = MdxFile::open(openMdxFileStorage(mdxPath, false), fields);
    return IndexFileContents{mdx->tableName(), mdx->tagDefs()};
}

// Makes the header agree with what the file really holds: the record count follows from the file's
// size, and the index flag is cleared so that the table can be opened without its .mdx.
void fitHeaderToFile(const QString &tablePath)
{
    File f;
    f.open(tablePath, File::Mode::ReadWrite);
    char prefix[dbf::kPrefixSize];
    if (f.read(0, prefix, dbf::kPrefixSize) < dbf::kPrefixSize)
        throw EngineError(ErrorCode::TableCorrupt,
                          QStringLiteral("La tabla \"%1\" está dañada.").arg(tablePath));
    const qint64 headerLength = qFromLittleEndian<quint16>(prefix + 8);
    const qint64 recordLength = qFromLittleEndian<quint16>(prefix + 10);
    const char none = 0;
    f.write(dbf::kOffsetProductionIndex, &none, 1);
    if (recordLength > 0) {
        // A final end-of-file marker is left out of the size, and a partial record at the end does
        // not count. With a header of 97 bytes and records of 20, a file of 158 bytes ending in
        // the marker gives 60 / 20 = 3, and one of 165 bytes also gives 3. A file shorter than its
        // header gives 0.
        qint64 size = f.size();
        char last = 0;
        if (size > headerLength && f.read(size - 1, &last, 1) == 1 && last == dbf::kEndOfFile &&
            (size - headerLength) % recordLength == 1)
            --size;
        const quint32 count = quint32(qMax<qint64>(0, size - headerLength) / recordLength);
        if (count != qFromLittleEndian<quint32>(prefix + dbf::kOffsetCount)) {
            char stored[4];
            qToLittleEndian<quint32>(count, stored);
            f.write(dbf::kOffsetCount, stored, 4);
        }
    }
    f.sync();
}

// Reports once at the start, so a caller can show zero progress before the first record is read.
ReadProgress::ReadProgress(Progress progress, quint64 total)
        : progress_(std::move(progress)), total_(total)
{
    tell();
}

void ReadProgress::finish()
{
    // Jumps to the total, which was only an estimate of the reads to come, so the last report is
    // complete even if fewer were made.
    done_ = total_;
    tell();
}

void ReadProgress::tell()
{
    // Clamped because more records may be read than were estimated; the caller never sees done
    // above total.
    if (progress_)
        progress_(std::min(done_, total_), total_);
}

// Creates the index with its tags defined and then fills them from the table's live records. The
// table must already be complete, since entries refer to its record numbers.
void buildIndexFile(const QString &mdxPath, TableFile &table, const QList<IndexDef> &tags,
                    const QString &storedName, ReadProgress *progress)
{
    std::unique_ptr<MdxFile> mdx = MdxFile::create(openMdxFileStorage(mdxPath, true), storedName,
                                                   fieldDefsOf(table.header()), tags);
    mdx->rebuildAll(scanOf(table, progress));
}

// Writes a new table and index beside the old ones and swaps both in with one commit. The old
// table stays open through use while fill runs, so fill can read from it. Progress passed here
// counts the reads of the index build; a fill that wants its own reads counted must do that
// itself.
void replaceTable(ExclusiveUse &use, const DbfHeader &newHeader, const QList<IndexDef> &tags,
                  const QString &storedName, const std::function<void(TableWriter &)> &fill,
                  ReadProgress *progress)
{
    const QString tablePath = use.path();
    const QString folder = QFileInfo(tablePath).absolutePath();
    const QString dbfName = QFileInfo(tablePath).fileName();
    const QString oldIndex = productionIndexPath(tablePath, true);
    // An existing index keeps the spelling of its file name, so the new one replaces it rather
    // than landing next to it under a different case.
    const QString indexName = oldIndex.isEmpty()
                                  ? baseOf(tablePath).toUpper() + QStringLiteral(".MDX")
                                  : QFileInfo(oldIndex).fileName();

    SwapWork work(folder);
    work.markTable(tablePath);
    DbfHeader header = newHeader;
    // The flag follows the tags, not the header handed in, so the new table declares an index
    // exactly when one is built below.
    header.productionIndex = !tags.isEmpty();
    {
        // The scope closes the writer before the finished table is opened again for the index
        // build.
        TableWriter writer(work.workPath(dbfName), header);
        fill(writer);
        writer.finish(TableWriter::Sync::Later); // forced to the disk once, by the swap's commit
    }
    if (!tags.isEmpty()) {
        std::shared_ptr<TableFile> built = TableFile::open(work.workPath(dbfName));
        buildIndexFile(work.workPath(indexName), *built, tags,
                       storedName.isEmpty() ? baseOf(tablePath).toUpper() : storedName, progress);
        // The index goes in first: until the table file itself is renamed, openers meet the old
        // table, which this process holds for exclusive use.
        work.renameFromWork(indexName, indexName);
    } else if (!oldIndex.isEmpty()) {
        work.removeInFolder(indexName);
    }
    work.renameFromWork(dbfName, dbfName);
    // The file taking the table's name is a new one, so it is marked too, under the name it will
    // have; the mark set earlier was on the old file.
    work.markTable(work.workPath(dbfName), dbfName);
    work.commit();
}

TableLayout readLayout(const QString &folder, const QString &name)
{
    const QString path = existingTable(folder, name);
    std::shared_ptr<TableFile> file = TableFile::open(path);
    TableLayout layout;
    layout.name = baseOf(path).toUpper();
    layout.fields = fieldDefsOf(file->header());
    layout.indexes = readIndex(path, file->header()).tags;
    return layout;
}

// Copies the live records alone. Those after a deleted one move up, so with record 2 of 3 deleted
// the old record 3 becomes 2; the index entries would then point to wrong records, which is why
// the tags are rebuilt too.
void packTable(const QString &folder, const QString &name)
{
    completePendingSwaps(folder);
    ExclusiveUse use(existingTable(folder, name));
    TableFile &file = use.file();
    const IndexInfo index = readIndex(use.path(), file.header());
    replaceTable(use, emptyCopyOf(file.header()), index.tags, index.storedName,
                 [&file](TableWriter &w) {
                     forEachRecord(file, [&](quint32, const char *rec) {
                         if (rec[0] != dbf::kDeletedFlag)
                             w.append(QByteArrayView(rec, file.recordLength()));
                     });
                 });
}

// Builds the index anew from the tag definitions in the present one, leaving the table file alone.
// The present index must therefore still be readable; when it is not, rebuildIndex takes the tags
// from its caller.
void regenerateIndexes(const QString &folder, const QString &name)
{
    completePendingSwaps(folder);
    ExclusiveUse use(existingTable(folder, name));
    const IndexInfo index = readIndex(use.path(), use.file().header());
    if (index.tags.isEmpty())
        return;
    const QString mdxName = QFileInfo(productionIndexPath(use.path(), true)).fileName();
    SwapWork work(folder);
    work.markTable(use.path());
    buildIndexFile(work.workPath(mdxName), use.file(), index.tags, index.storedName);
    work.renameFromWork(mdxName, mdxName);
    work.commit();
}

void rebuildIndex(const QString &folder, const QString &name, const QList<IndexDef> &tags)
{
    completePendingSwaps(folder);
    ExclusiveUse use(existingTable(folder, name));
    rebuildIndex(use, tags);
}

// Gives the table the tags passed in without opening the old index, so it also works when that
// index is damaged or missing. Deleted records are kept and record numbers do not change.
void rebuildIndex(ExclusiveUse &use, const QList<IndexDef> &tags, const Progress &progress)
{
    TableFile &file = use.file();
    const QString folder = QFileInfo(use.path()).absolutePath();
    const QString oldIndex = productionIndexPath(use.path(), true);
    const quint64 records = file.recordCount();
    // True when the table already declares an index and is to keep having one: its header is right
    // as it stands and the table file need not be rewritten. Otherwise the records are copied
    // under a header with the right flag.
    if (file.productionIndex() == !tags.isEmpty() && !tags.isEmpty()) {
        // Only the index changes.
        ReadProgress read(progress, records * quint64(tags.size()));
        const QString mdxName = oldIndex.isEmpty()
                                    ? baseOf(use.path()).toUpper() + QStringLiteral(".MDX")
                                    : QFileInfo(oldIndex).fileName();
        SwapWork work(folder);
        work.markTable(use.path());
        buildIndexFile(work.workPath(mdxName), file, tags, baseOf(use.path()).toUpper(), &read);
        work.renameFromWork(mdxName, mdxName);
        work.commit();
        read.finish();
        return;
    }
    // One pass for copying the records and one for each tag: 1000 records and 3 tags make 4000
    // reads, against 3000 when only the index is built.
    ReadProgress read(progress, records * quint64(tags.size() + 1));
    replaceTable(
        use, emptyCopyOf(file.header()), tags, QString(),
        [&file, &read](TableWriter &w) {
            forEachRecord(file, [&](quint32, const char *rec) {
                read.read();
                w.append(QByteArrayView(rec, file.recordLength()));
            });
        },
        &read);
    read.finish();
}

// Judges whether the index can be used, without changing anything. Index errors become part of the
// result, while other errors are thrown. When a later check fails, the tags already read stay in
// the result, so the caller can still rebuild from them.
IndexHealth inspectIndex(ExclusiveUse &use)
{
    IndexHealth health;
    TableFile &file = use.file();
    health.fields = fieldDefsOf(file.header());
    if (!file.productionIndex())
        return health;
    const QString path = productionIndexPath(use.path(), true);
    if (path.isEmpty())
        return health;
    std::unique_ptr<MdxFile> mdx;
    try {
        mdx = MdxFile::open(openMdxFileStorage(path, false), health.fields);
    } catch (const EngineError &e) {
        if (!isIndexError(e.code()))
            throw;
        return health;
    }
    health.tags = mdx->tagDefs();
    health.usable = true;
    // A tag short of the live records, as a cursor's walk finds it (TagOrder): told by its root
    // alone, the live records counted (one read of the table) only for a tag that small.
    std::optional<quint32> live;
    for (int i = 0; i < mdx->tagCount() && health.usable; ++i) {
        MdxTag &tag = mdx->tag(i);
        int entries = -1;
        try {
            entries = tag.rootLeafEntries();
        } catch (const EngineError &e) {
            if (!isIndexError(e.code()))
                throw;
            health.usable = false;
            break;
        }
        // A negative answer gives no count to compare, and a tag with at least as many entries as
        // the table has records, deleted ones included, cannot be short. Both avoid the read of
        // the table.
        if (entries < 0 || quint32(entries) >= file.recordCount())
            continue;
        // A unique tag with no entries at all still goes on to the check, because even one live
        // record should have given it a key.
        if (entries > 0 && tag.unique())
            continue; // one entry for each key: fewer than the records is no sign
        if (!live)
            live = file.liveRecordCount();
        // With 10 records of which 2 are deleted, 8 entries pass and 7 make the index unusable.
        if (*live > quint32(entries))
            health.usable = false;
    }
    return health;
}

// Tries the tag's expression against the fields by parsing it; an EngineError from the parser
// means that it does not fit, for example after a field it names has gone.
bool tagFits(const IndexDef &tag, const QList<FieldDef> &fields)
{
    try {
        KeyExpression::parse(tag.expression, fields);
        return true;
    } catch (const EngineError &) {
        return false;
    }
}

// Swaps in a table with the same fields and no records. The fill writes nothing, and the tags are
// built again over the empty table so their definitions survive.
void emptyTable(const QString &folder, const QString &name)
{
    completePendingSwaps(folder);
    ExclusiveUse use(existingTable(folder, name));
    const IndexInfo index = readIndex(use.path(), use.file().header());
    replaceTable(use, emptyCopyOf(use.file().header()), index.tags, index.storedName,
                 [](TableWriter &) {});
}

// Rewrites the target with the source's live records after its own, rather than extending it in
// place, so a failure midway leaves the target as it was. Target records keep their numbers,
// deleted ones included. The result counts source records only: 100 in the target and 50 in the
// source, 5 of them deleted, give 45.
quint32 appendRecords(const QString &sourceFolder, const QString &sourceName, const QString &folder,
                      const QString &name)
{
    completePendingSwaps(folder);
    const QString sourcePath = existingTable(sourceFolder, sourceName);
    const QString path = existingTable(folder, name);
    // Compared by canonical path, so the same table reached through a link or another folder
    // spelling is recognised.
    if (QFileInfo(sourcePath).canonicalFilePath() == QFileInfo(path).canonicalFilePath())
        throw EngineError(
            ErrorCode::InvalidParameter,
            QStringLiteral("No se puede añadir la tabla \"%1\" a sí misma.").arg(path));
    ExclusiveUse use(path);
    std::shared_ptr<TableFile> source = TableFile::open(sourcePath);
    TableFile &file = use.file();
    const IndexInfo index = readIndex(use.path(), file.header());

    // For each target field, the position of the source field with the same name, ignoring case,
    // or -1 when there is none. Should the source repeat a name, its last field is the one used.
    QList<int> sourceOf;
    for (const FieldDescriptor &to : file.header().fields) {
        int found = -1;
        for (int i = 0; i < source->header().fields.size(); ++i) {
            if (QString::fromLatin1(source->header().fields[i].name)
                    .compare(QString::fromLatin1(to.name), Qt::CaseInsensitive) == 0)
                found = i;
        }
        sourceOf << found;
    }
    const RecordConverter converter(source->header(), file.header(), sourceOf);
    quint32 appended = 0;
    replaceTable(use, emptyCopyOf(file.header()), index.tags, index.storedName,
                 [&](TableWriter &w) {
                     forEachRecord(file, [&](quint32, const char *rec) {
                         w.append(QByteArrayView(rec, file.recordLength()));
                     });
                     QByteArray out(file.recordLength(), ' ');
                     const quint32 m = source->recordCount();
                     for (quint32 r = 1; r <= m; ++r) {
                         const char *rec = source->record(r);
                         if (rec[0] == dbf::kDeletedFlag)
                             continue;
                         converter.convert(rec, out.data());
                         w.append(out);
                         ++appended;
                     }
                 });
    return appended;
}

void renameTable(const QString &folder, const QString &name, const QString &newName)
{
    renameTable(folder, name, newName, NameCase::Upper);
}

// Renames the table and its index in one swap. The index also carries the table's name inside its
// header, so it is copied to the work folder and changed there, leaving the original untouched
// until the swap.
void renameTable(const QString &folder, const QString &name, const QString &newName,
                 NameCase nameCase)
{
    completePendingSwaps(folder);
    const QString path = existingTable(folder, name);
    QString newFile = tableFileName(newName);
    // Keeps the caller's letter case but drops any folder and sets the extension: "Clientes.dbf"
    // becomes "Clientes.DBF".
    if (nameCase == NameCase::AsGiven) {
        const QString given = QFileInfo(newName).fileName();
        const int dot = int(given.lastIndexOf(QLatin1Char('.')));
        newFile = (dot < 0 ? given : given.left(dot)) + QStringLiteral(".DBF");
    }
    // Finding the table itself under the new name is allowed, which is what makes a change of
    // letter case alone possible.
    const QString existing = findTableFile(folder, newName);
    if (!existing.isEmpty() &&
        QFileInfo(existing).canonicalFilePath() != QFileInfo(path).canonicalFilePath())
        throw EngineError(ErrorCode::TableExists,
                          QStringLiteral("La tabla \"%1\" ya existe.").arg(existing));
    ExclusiveUse use(path);
    const QString oldIndex = productionIndexPath(path, true);
    const QString newBase = baseOf(newFile);
    SwapWork work(folder);
    work.markTable(path, newFile);
    if (!oldIndex.isEmpty()) {
        const QString newIndex = newBase + QStringLiteral(".MDX");
        copyFile(oldIndex, work.workPath(newIndex));
        writeIndexTableName(work.workPath(newIndex), newBase);
        work.renameFromWork(newIndex, newIndex);
        // When the name is unchanged the new index simply takes the old one's place; removing that
        // name as well would take away the new file.
        if (QFileInfo(oldIndex).fileName() != newIndex)
            work.removeInFolder(QFileInfo(oldIndex).fileName());
    }
    if (QFileInfo(path).fileName() != newFile)
        work.renameInFolder(QFileInfo(path).fileName(), newFile);
    work.commit();
}

void dropTable(const QString &folder, const QString &name)
{
    completePendingSwaps(folder);
    ExclusiveUse use(existingTable(folder, name));
    dropTable(use);
}

void dropTable(ExclusiveUse &use)
{
    const QString folder = QFileInfo(use.path()).absolutePath();
    SwapWork work(folder);
    work.markTable(use.path());
    const QString base = baseOf(use.path());
    // Companions are looked for by name whatever the header declares, so a stray index does not
    // stay behind to be met by a later table of the same name.
    for (const char *ext : {".mdx", ".dbt"}) {
        const QString companion = findTableFile(folder, base + QLatin1String(ext));
        if (!companion.isEmpty())
            work.removeInFolder(QFileInfo(companion).fileName());
    }
    work.removeInFolder(QFileInfo(use.path()).fileName());
    work.commit();
}

// Puts the table at newTablePath, with its index if it has one, in place of the one held in use.
// The files take the names already present in the folder, not those they came with.
void installTable(ExclusiveUse &use, const QString &newTablePath)
{
    if (!QFileInfo(newTablePath).isFile())
        throw EngineError(ErrorCode::TableNotFound,
                          QStringLiteral("No existe la tabla \"%1\".").arg(newTablePath));
    const QString folder = QFileInfo(use.path()).absolutePath();
    const QString dbfName = QFileInfo(use.path()).fileName();
    const QString oldIndex = productionIndexPath(use.path(), true);
    const QString indexName = oldIndex.isEmpty()
                                  ? baseOf(use.path()).toUpper() + QStringLiteral(".MDX")
                                  : QFileInfo(oldIndex).fileName();
    const QString newIndex = productionIndexPath(newTablePath, true);
    bool newHasIndex = false;
    {
        std::shared_ptr<TableFile> probe = TableFile::open(newTablePath);
        // The index counts only if the new table declares it and its file is there; in other cases
        // the table goes in without one. The probe is closed before the copy starts.
        newHasIndex = probe->productionIndex() && !newIndex.isEmpty();
    }
    SwapWork work(folder);
    work.markTable(use.path());
    // Copied, not moved: the new files stay where they were until the caller removes them, and a
    // failure here leaves them usable for another try.
    copyFile(newTablePath, work.workPath(dbfName));
    if (newHasIndex) {
        copyFile(newIndex, work.workPath(indexName));
        work.renameFromWork(indexName, indexName);
    } else {
        // The old index describes the records being replaced, so it must not remain beside the new
        // table.
        if (!oldIndex.isEmpty())
            work.removeInFolder(indexName);
        // A table without its index must not declare one.
        File f;
        f.open(work.workPath(dbfName), File::Mode::ReadWrite);
        const char zero = 0;
        f.write(dbf::kOffsetProductionIndex, &zero, 1);
    }
    work.renameFromWork(dbfName, dbfName);
    work.markTable(work.workPath(dbfName), dbfName);
    work.commit();
}

} // namespace db

// Writes the bytes after the present end of the file, creating it when absent, and syncs before
// returning, so the caller may rely on them being on disk.
void db::appendToFile(const QString &path, const QByteArray &bytes)
{
    File f;
    if (QFileInfo::exists(path))
        f.open(path, File::Mode::ReadWrite);
    else
        f.create(path);
    f.write(f.size(), bytes.constData(), bytes.size());
    f.sync();
}
