// Reading and replacing a small file that several processes share (INI files, the registry store).
//
// A file is read whole; only "no such file" means it is missing, every other failure is one. A
// replacement is written beside the file, synced and renamed over it, so readers always see the
// old file or the new one, whole, and a full disk or a crash leaves the old one. Writers take
// turns through FileReplaceLock: an open-file-description lock on "<file>.lock" beside the file,
// which the kernel releases when its holder dies; the lock file is removed again on release.
// Failure texts are in Spanish and name the file.
#pragma once

#include <QByteArray>
#include <QString>

namespace text {

struct FileRead {
    enum State { Missing, Read, Failed } state = Missing;
    QByteArray bytes; // Read: the whole file
    QString error; // Failed: "No se puede leer el fichero <path>: <reason>"
};

// Reads a whole regular file. Missing when there is no such file (ENOENT); Failed for anything
// else that stops the reading (no permission, a folder or device in its place, an I/O error).
FileRead readWholeFile(const QString &path);

// The right to replace one file, held from construction to destruction. Waits up to timeoutMs
// for another holder, in this process or another.
class FileReplaceLock {
public:
    explicit FileReplaceLock(const QString &path, int timeoutMs = 10000);
    ~FileReplaceLock();
    FileReplaceLock(const FileReplaceLock &) = delete;
    FileReplaceLock &operator=(const FileReplaceLock &) = delete;

    bool isLocked() const { return fd_ >= 0; }
    // Why the lock could not be taken: "No se puede escribir el fichero <path>: <reason>".
    QString errorString() const { return error_; }

    // The file read again, as no other writer can now change it. REQUIRES: isLocked().
    FileRead read() const;
    // Replaces the file with bytes (a symbolic link keeps pointing at it; the old file's
    // permissions are kept). False with *error set ("No se puede escribir el fichero <path>:
    // <reason>"); the old file is then unchanged and no temporary file is left.
    // REQUIRES: isLocked().
    bool replace(const QByteArray &bytes, QString *error);

private:
    QString path_; // as given
    QString target_; // the file written: path_ with its symbolic links followed
    QString lockPath_;
    int fd_ = -1;
    QString error_;
};

// The reason of a failed system call on a file, in Spanish ("no queda espacio en el disco").
QString systemReason(int err);

namespace testing {
// Makes every FileReplaceLock::replace() fail after writing `bytes` bytes, as a full disk would
// (ENOSPC); a negative value ends it. For tests only.
void failFileWritesAfter(qint64 bytes);
} // namespace testing

} // namespace text
