#include "platform/db/mdxstorage.h"

#include "platform/db/error.h"

#include "platform/db/file.h"

#include "platform/db/fileswap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace db {

namespace {

// The index file through the engine's file layer, so its failure seam and locking apply here too.
class FileStorage : public MdxStorage {
public:
    FileStorage(const QString &path, bool create)
    {
        if (create) {
            QFile::remove(path);
            file_.create(path);
        } else {
            openExisting(file_, path);
        }
        identify();
    }

    void read(qint64 offset, char *data, qint64 len) override
    {
        if (file_.read(offset, data, len) != len)
            throw EngineError(
                ErrorCode::IndexCorrupt,
                QStringLiteral("El índice %1 está dañado: falta el bloque de la posición %2.")
                    .arg(file_.path())
                    .arg(offset));
    }

    void write(qint64 offset, const char *data, qint64 len) override
    {
        unsynced_ = true;
        file_.write(offset, data, len);
    }
    qint64 size() override { return file_.size(); }
    void resize(qint64 size) override
    {
        unsynced_ = true;
        file_.truncate(size);
    }
    // A group that changed no key of this index costs it no sync.
    void sync() override
    {
        if (!unsynced_)
            return;
        file_.sync();
        unsynced_ = false;
    }
    bool replaced() override
    {
        qint64 size = 0;
        return replacedElseSize(size);
    }
    bool replacedElseSize(qint64 &size) override
    {
        if (!identified_)
            return true; // replaced already when it was opened (see identify())
        dev_t device = 0;
        ino_t inode = 0;
        // The file at the path is the open one when the identities match: its size is the
        // open file's.
        qint64 atPath = 0;
        if (!File::identityAt(file_.path(), file_.isNetwork(), &device, &inode, &atPath))
            return true;
        if (inode_ != inode || device_ != device)
            return true;
        size = atPath;
        return false;
    }
    bool awaitLateWrites() override
    {
        if (!file_.isNetwork())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(File::kLateWritesMs));
        return true;
    }
    void reopen() override
    {
        File fresh;
        try {
            openExisting(fresh, file_.path());
        } catch (const EngineError &e) {
            if (e.code() != ErrorCode::TableNotFound || !putReadyIndexInPlace(file_.path()))
                throw;
            openExisting(fresh, file_.path());
        }
        file_ = std::move(fresh);
        unsynced_ = false; // whoever put it there synced it
        identify();
    }
    File &file() { return file_; }

private:
    // For writing where this process may write, for reading otherwise (a read-only table's index:
    // the table refuses every write before its index would see one).
    static void openExisting(File &file, const QString &path)
    {
        if (File::mayWrite(path)) {
            try {
                file.open(path, File::Mode::ReadWrite);
                return;
            } catch (const EngineError &e) {
                if (e.code() != ErrorCode::FileNoAccess)
                    throw;
            }
        }
        file.open(path, File::Mode::ReadOnly);
    }

    // The open file's identity, asked once: replaced() then costs one stat of the name. On NFS
    // another process may put a new index in place between the open by name and this look (a
    // reopen needs no lock): the handle is stale then and gives no identity, and the file counts
    // as replaced, so its first read that fails opens the new one.
    void identify() { identified_ = file_.identity(&device_, &inode_); }

    File file_;
    bool identified_ = false;
    ino_t inode_ = 0;
    dev_t device_ = 0;
    bool unsynced_ = true; // until the first sync: what was written before opening is not known
};

} // namespace

QString readyIndexPath(const QString &indexPath)
{
    const QFileInfo info(indexPath);
    return info.dir().filePath(QStringLiteral(".qr-") + info.fileName());
}

bool putReadyIndexInPlace(const QString &indexPath)
{
    const QByteArray target = QFile::encodeName(indexPath);
    struct stat st {};
    if (::stat(target.constData(), &st) == 0)
        return true;
    const QString ready = readyIndexPath(indexPath);
    if (!File::mayWrite(ready))
        return false;
    if (std::rename(QFile::encodeName(ready).constData(), target.constData()) != 0)
        return ::stat(target.constData(), &st) == 0; // another process put it there first
    syncFolder(QFileInfo(indexPath).absolutePath());
    return true;
}

std::unique_ptr<MdxStorage> openMdxFileStorage(const QString &path, bool create)
{
    return std::make_unique<FileStorage>(path, create);
}

void MemoryMdxStorage::read(qint64 offset, char *data, qint64 len)
{
    if (offset < 0 || offset + len > bytes.size())
        throw EngineError(
            ErrorCode::IndexCorrupt,
            QStringLiteral("El índice está dañado: falta el bloque de la posición %1.")
                .arg(offset));
    std::memcpy(data, bytes.constData() + offset, static_cast<size_t>(len));
}

void MemoryMdxStorage::write(qint64 offset, const char *data, qint64 len)
{
    if (failWrite && failWrite(offset, len))
        throw EngineError(ErrorCode::WriteError,
                          QStringLiteral("No se ha podido escribir el índice: disco lleno."));
    if (offset + len > bytes.size())
        bytes.resize(offset + len, '\0');
    std::memcpy(bytes.data() + offset, data, static_cast<size_t>(len));
}

void MemoryMdxStorage::resize(qint64 size) { bytes.resize(size, '\0'); }

} // namespace db
