// Operating-system layer of the table engine: one open file, read and written at byte offsets.
//
// All file I/O of platform/db goes through db::File (pread/pwrite/fsync on a POSIX descriptor), so
// that locking (fcntl on handle()) and failure tests have a single place to work on. Every failure
// is thrown as an EngineError with a Spanish text naming the file.
//
// Failure seams (faults.h): a WriteFault armed by a test makes a chosen write (or every write
// from then on) fail as a full disk would, so "a failure in the middle" can be tried anywhere
// above this layer; a PowerCut ends the process as a power cut would.
#pragma once

#include "platform/db/faults.h"

#include <QString>

#include <sys/types.h>

#include <QtGlobal>

struct statx;

namespace db {

class File {
public:
    enum class Mode { ReadOnly, ReadWrite };

    File() = default;
    ~File();
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    File(File &&other) noexcept;
    File &operator=(File &&other) noexcept;

    // Opens an existing file. Throws TableNotFound when it does not exist, FileNoAccess otherwise.
    void open(const QString &path, Mode mode);
    // Creates a new empty file for reading and writing; fails (TableExists) when it exists.
    void create(const QString &path);
    // Closes the descriptor; harmless when not open.
    void close();

    // Whether this process may change the file at path and the entries of its folder: both
    // writable to it, and (for the superuser, whom permissions do not stop) neither one without
    // every write permission, as a user makes a file or a folder read-only. A table for which this
    // is false is opened read-only and nothing of it or of its folder is written.
    static bool mayWrite(const QString &path);

    bool isOpen() const { return fd_ >= 0; }
    bool isWritable() const { return writable_; }
    const QString &path() const { return path_; }
    // Records a new name after the file was renamed.
    void setPath(const QString &path) { path_ = path; }
    // The descriptor, for the locking layer. -1 when closed.
    int handle() const { return fd_; }

    // Whether the open file is still the one its path names: false once another process removed
    // it or put another file in its place. On NFS an open file that another client removed reads
    // as a stale handle rather than as the file it was, so a file found by its name and then
    // locked is asked this before it is read.
    bool stillAtPath() const;
    // Whether the file is on NFS (and so read and written past the client's caches).
    bool isNetwork() const { return network_; }
    // How long the requests a process killed on NFS left on the wire may take to reach the
    // server after its locks are gone (they land within milliseconds; this leaves room for a
    // loaded server). Whoever finds such a process's unfinished work waits this long first.
    static constexpr int kLateWritesMs = 1500;
    // The device and inode of the file a path names now, as stat gives them; on NFS, as the
    // server has it (a client may keep a removed name's old file for a while). False when the
    // name is gone or cannot be asked.
    static bool identityAt(const QString &path, bool network, dev_t *device, ino_t *inode,
                           qint64 *size = nullptr);
    // The device and inode of the open file; on NFS, as the server has it. False when they
    // cannot be had: on NFS, once another process has put a new file in its place or removed it
    // (a stale handle), even right after this process opened it by its name.
    bool identity(dev_t *device, ino_t *inode) const;

    // Current size of the file in bytes; on NFS, as the server has it. Throws ReadError.
    qint64 size() const;
    // Reads up to len bytes at offset; returns how many were read (fewer only at the end of the
    // file). Throws ReadError.
    qint64 read(qint64 offset, char *data, qint64 len) const;
    // One piece of a scattered read: len bytes into data.
    struct Piece {
        char *data;
        qint64 len;
    };
    // Reads consecutive bytes from offset into the pieces in turn, in one system call where the
    // system allows; returns how many bytes were read in all (fewer only at the end of the file).
    // Throws ReadError.
    qint64 read(qint64 offset, const Piece *pieces, int count) const;
    // Writes all len bytes at offset or throws WriteError (nothing is promised about a partial
    // write, as with the system call).
    void write(qint64 offset, const char *data, qint64 len);
    // Cuts or extends the file. Throws WriteError.
    void truncate(qint64 size);
    // Pushes written data to the disk. Throws WriteError. With QUANTORIA_DB_NOSYNC set in the
    // environment (the test suite does, to spare the disk) the system call is skipped; the
    // fault seams (faults.h) still see every sync.
    void sync();
    // write() then sync(), in one system call where the system can and no earlier write of this
    // File waits for a sync (the call pushes only its own bytes to the disk). written, when
    // given, is set once the bytes may be in the file, even if the call then fails.
    void writeAndSync(qint64 offset, const char *data, qint64 len, bool *written = nullptr);

private:
    void adopt(int fd);
    // pwrite until all len bytes are written; throws WriteError.
    void writeAll(qint64 offset, const char *data, qint64 len);
    // statx of the open file for mask; on NFS, as the server has it. False when it fails.
    bool statOpen(unsigned int mask, struct statx &sx) const;

    int fd_ = -1;
    bool writable_ = false;
    bool network_ = false; // on NFS: read and written past the client's caches
    bool unsynced_ = false; // written or cut since the last sync
    QString path_;
};

} // namespace db
