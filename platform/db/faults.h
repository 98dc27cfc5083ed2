// The engine's failure seams for tests, in every folder: arm one and the file layer (file.h, under
// every write of the engine) fails a chosen write as a full disk would, or ends the process as a
// crash or a power cut would at that point; or a folder seems to be on a network share.
#pragma once

#include <QString>
#include <QtGlobal>

namespace db {

// Test seam: while one of these lives, the write operations of every File (write, truncate,
// sync) succeed `okBefore` times and then fail with WriteError; `failOnce` makes only that one fail.
// A torn fault writes the first half of the failing write before failing, like a crash mid-write.
// A crash fault kills the process (SIGKILL) instead of doing the operation: the files keep what
// the system had been given, as after kill -9 at that point.
class WriteFault {
public:
    enum class Kind { Fail, Torn, Crash };
    explicit WriteFault(int okBefore = 0, Kind kind = Kind::Fail, bool failOnce = false);
    ~WriteFault();
    WriteFault(const WriteFault &) = delete;
    WriteFault &operator=(const WriteFault &) = delete;

    // How many operations the fault has made fail so far.
    int failures() const;
};

// Test seam for a power cut: while one lives, every file written through db::File is followed as
// a disk would keep it. What each file held at its last sync is remembered with the writes and
// truncations made since. At the `okBefore`-th operation after arming (write, truncate or sync),
// each such file is put back to its synced state plus a random choice of those operations, in
// order, each kept, lost, or torn at a 512-byte sector boundary, as the disk may have them after
// losing power; then the process kills itself. The choice follows `seed`.
class PowerCut {
public:
    PowerCut(int okBefore, quint64 seed);
    ~PowerCut();
    PowerCut(const PowerCut &) = delete;
    PowerCut &operator=(const PowerCut &) = delete;
};

// Test seam for a slow share: while one lives, every write, cut and sync of a File takes ms
// milliseconds longer, so a group's commit holds its tables' write locks for long while it goes
// on writing, as on a share many times slower than a disk.
class SlowWrites {
public:
    explicit SlowWrites(int ms);
    ~SlowWrites();
    SlowWrites(const SlowWrites &) = delete;
    SlowWrites &operator=(const SlowWrites &) = delete;

private:
    int before_;
};

// Test seam for an NFS client's stale handles: while one lives, a File whose file no longer has a
// name (another process renamed a file over it, or removed it) fails its reads and its size as
// such a client's handle does once the server has let the old file go. Without one, a file so
// replaced reads on as a local disk lets it.
class StaleHandles {
public:
    StaleHandles();
    // Also the next open of `path` is followed at once by `by` renamed over it, as another
    // process may put a new file in place between this process's open and its next look.
    StaleHandles(const QString &path, const QString &by);
    ~StaleHandles();
    StaleHandles(const StaleHandles &) = delete;
    StaleHandles &operator=(const StaleHandles &) = delete;
};

// Test seam for the file system a folder is on: while one lives, folder and every folder under it
// are taken to be on the file system of that statfs number (0xFF534D42 cifs, 0x65735546 fuse,
// 0x6969 nfs, 0xEF53 ext4), so the engine refuses or accepts them as it would a real share; other
// folders are asked as before. The answers the engine kept are forgotten when it is made and when
// it goes.
class SimulatedFileSystem {
public:
    SimulatedFileSystem(const QString &folder, quint32 statfsType);
    ~SimulatedFileSystem();
    SimulatedFileSystem(const SimulatedFileSystem &) = delete;
    SimulatedFileSystem &operator=(const SimulatedFileSystem &) = delete;
};

} // namespace db
