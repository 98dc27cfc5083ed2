// Where the bytes of a production index live: the one place all .mdx reads and writes go through.
//
// The index layer never touches a file directly; it asks an MdxStorage for byte ranges. The plain
// implementation wraps a QFile; tests substitute one that fails on demand, and the locking and
// journalling layers can wrap either.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace db {

class MdxStorage {
public:
    virtual ~MdxStorage() = default;
    // Reads exactly len bytes at offset; throws EngineError when the file is shorter or unreadable.
    virtual void read(qint64 offset, char *data, qint64 len) = 0;
    // Writes len bytes at offset (growing the file as needed); throws EngineError on failure.
    virtual void write(qint64 offset, const char *data, qint64 len) = 0;
    virtual qint64 size() = 0;
    // Cuts or extends the file to the given size; throws EngineError on failure.
    virtual void resize(qint64 size) = 0;
    // Pushes what was written to the disk (a group of writes commits only after it). Throws
    // WriteError.
    virtual void sync() {}
    // True when the file at the storage's path is no longer the one it has open (another process
    // put a rebuilt index in its place, or removed it).
    virtual bool replaced() { return false; }
    // replaced(), and when it is not, the file's size from the same look (one system call where
    // the two asked apart took three).
    virtual bool replacedElseSize(qint64 &size)
    {
        if (replaced())
            return true;
        size = this->size();
        return false;
    }
    // Opens the file now at the storage's path in place of the old one. Throws EngineError
    // (TableNotFound, FileNoAccess) when it cannot; the old one stays open then.
    virtual void reopen() {}
    // On a network share (NFS), where this client's view of the file's size can lag a moment
    // behind bytes it has just read, waits as long as writes of another client may take to land
    // and returns true; elsewhere returns false at once.
    virtual bool awaitLateWrites() { return false; }
};

// Where an index built anew waits, whole and on the disk, to be renamed over the index at
// indexPath (ProductionIndex::rebuildBeside): ".qr-" before its name, in its folder.
QString readyIndexPath(const QString &indexPath);
// Finishes the put-in-place of a builder that died between taking the old index away and renaming
// the ready one in its place (on NFS a rename over a file the client has open is two requests:
// the old file is moved aside first). Called under the table's lock, when no index is at
// indexPath: renames the ready index there, if one is waiting and this process may write the
// folder. True when an index is at indexPath afterwards (put there by this or another process).
bool putReadyIndexInPlace(const QString &indexPath);

// Opens (or creates, when create is true, replacing any file there) an index file on disk.
// Goes through db::File (its write-fault seam applies). Throws EngineError (TableNotFound,
// FileNoAccess, TableExists) when the file cannot be opened or created.
std::unique_ptr<MdxStorage> openMdxFileStorage(const QString &path, bool create);

// A storage kept in memory, with a hook that tests use to make a chosen write fail.
class MemoryMdxStorage : public MdxStorage {
public:
    void read(qint64 offset, char *data, qint64 len) override;
    void write(qint64 offset, const char *data, qint64 len) override;
    qint64 size() override { return bytes.size(); }
    void resize(qint64 size) override;

    QByteArray bytes;
    std::function<bool(qint64 offset, qint64 len)> failWrite; // true: the write fails
};

} // namespace db
