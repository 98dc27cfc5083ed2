// The file systems a data folder may be on.
//
// Tables shared by several processes and workstations stay whole only where every process sees
// every other's byte-range locks, where a file may be renamed over one that others hold open, and
// where what a process reads after taking a lock is what the last holder wrote. Some file systems
// give none of that for sure, and on them writers would tear one another's groups without a word:
// - SMB/CIFS mounts (Windows shares, Samba): a rename over an open file or of a folder holding
//   one fails, a shared lock cannot become exclusive, a blocked lock wait ignores its deadline,
//   and a process on the server's own disk does not see a client's locks;
// - FUSE file systems (sshfs and the like; "fuse" and "fuseblk" alike): their locks stay on the
//   machine that took them.
// A table in a folder on one of them is not opened, created, swept or recovered: the engine
// refuses it (UnsafeFileSystem) before it reads or writes anything there.
//
// NFS is accepted when mounted as shared tables need it, read from the machine's mount table
// (/proc/self/mountinfo):
// - version 4 (its locks are the server's, held by open files and seen by the server's own
//   processes too);
// - no directory attributes cached ("actimeo=0" or "noac": acdirmax=0): a journal or a table that
//   another workstation has just made or removed is seen at once;
// - locks sent to the server ("local_lock=none", the default);
// - one cache of the export's files on this machine: no "nosharecache", and no other mount of the
//   same export with caches of its own. Two such mounts are one client to the server, which then
//   lets one of them keep a delegation of a file (and trust its cached size) while the other
//   writes the file: committed groups were lost and torn so.
// The engine itself reads and writes files there past the client's caches (see file.h). Every
// other file system is accepted: local disks.
//
// The answer is kept per folder for the life of the process: a folder costs one statfs (and, on
// NFS, one read of the mount table), at its first table. Like the rest of the engine's
// per-process state, it is used from one thread.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace db {

// The statfs numbers (f_type) of the file systems named here.
namespace fsmagic {
inline constexpr quint32 kCifs = 0xFF534D42; // cifs
inline constexpr quint32 kSmb2 = 0xFE534D42; // smb2/smb3 ("smb3" in newer kernels)
inline constexpr quint32 kSmb = 0x517B; // the old smbfs
inline constexpr quint32 kFuse = 0x65735546; // fuse and fuseblk
inline constexpr quint32 kNfs = 0x6969;
inline constexpr quint32 kExt4 = 0xEF53; // ext2, ext3 and ext4
inline constexpr quint32 kTmpfs = 0x01021994;
inline constexpr quint32 kBtrfs = 0x9123683E;
inline constexpr quint32 kXfs = 0x58465342;
} // namespace fsmagic

// Throws UnsafeFileSystem, with a Spanish text naming the folder and saying what to do, when
// folder is on a file system where shared tables cannot be kept safe; returns otherwise. A folder
// that does not exist, or whose file system cannot be asked, passes: its caller reports what it
// finds there. canonicalFolder: the folder as QFileInfo::canonicalFilePath gives it (the answer
// is kept under that name).
void requireSafeFolder(const QString &canonicalFolder);
// requireSafeFolder for a folder named in any way (relative, through links).
void requireSafeFolderAt(const QString &folder);

// The statfs number of the file system a folder is on; nullopt when it cannot be asked.
using FileSystemTypeReader = std::function<std::optional<quint32>(const QString &folder)>;
// Test seam: every later check asks reader (empty: statfs again); the answers kept so far are
// forgotten. Returns the reader that was in place.
FileSystemTypeReader setFileSystemTypeReader(FileSystemTypeReader reader);

// One mount of this machine, as a line of /proc/self/mountinfo gives it (escapes undone).
// device is the "major:minor" of the mounted file system: mounts that show the same one share one
// copy of it and of its caches (a bind mount, or a second NFS mount of an export that shares the
// first one's cache).
struct MountEntry {
    QString device;
    QString root; // the folder of that file system mounted here ("/" for the whole of it)
    QString point; // where it is mounted
    QString type; // "nfs4", "ext4", ...
    QString source; // for NFS "server:/path"
    QString options; // the mount's own options, then the file system's ("rw,relatime,vers=4.2,...")
};
// The mounts of a mount table in the format of /proc/self/mountinfo, in its order.
QList<MountEntry> mountEntries(const QByteArray &mountInfo);
// The mount that holds canonicalFolder: the longest mount point that holds it, the last listed of
// equal ones (the one on top); nullopt when none does.
std::optional<MountEntry> mountHolding(const QList<MountEntry> &mounts,
                                       const QString &canonicalFolder);
// What an NFS mount's options lack for shared tables, in words for the user; empty when nothing.
QString nfsOptionsMissing(const QString &options);
// The other NFS mounts of this machine through which the files of canonicalFolder (on the NFS
// mount `mount`) are reached with caches of their own: mounts of the same server (the address the
// mount options name) whose folder on the server holds the folder's, on another copy of the file
// system (another device number). Each keeps its own copies of the files and, as one client of
// the server, may hold a delegation while the other writes: what one of them writes the other
// does not see in time. Their mount points, in the table's order.
QStringList otherMountsOfExport(const QList<MountEntry> &mounts, const MountEntry &mount,
                                const QString &canonicalFolder);

// This machine's mount table, in the format of /proc/self/mountinfo; nullopt when it cannot be
// read (an NFS mount is then accepted: its type is all the engine knows of it).
using MountTableReader = std::function<std::optional<QByteArray>()>;
// Test seam, as setFileSystemTypeReader (empty: /proc/self/mountinfo again).
MountTableReader setMountTableReader(MountTableReader reader);

// Whether this machine's NFS server serves canonicalFolder to others: it lies in a folder that the
// server's export tables list (/var/lib/nfs/etab, /proc/fs/nfsd/exports). A process on the server's disk then shares the tables with NFS
// clients, whose requests may reach the disk after the client process that sent them died. Asked
// once per folder and process.
bool servedOverNfs(const QString &canonicalFolder);
// Whether an export table in the format of /proc/fs/nfsd/exports or /var/lib/nfs/etab (a path, its
// spaces and other signs as octal escapes, then its clients) lists canonicalFolder or a folder
// that holds it.
bool exportTableHolds(const QByteArray &exportTable, const QString &canonicalFolder);
// Test seam: every later servedOverNfs asks reader (empty: the files above again); the answers
// kept so far are forgotten. Returns the reader that was in place.
using ExportTableReader = std::function<std::optional<QByteArray>()>;
ExportTableReader setExportTableReader(ExportTableReader reader);

} // namespace db
