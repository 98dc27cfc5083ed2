// Replacing a table and its index together or not at all.
//
// Every maintenance operation that rewrites a table builds the new files in a work folder beside
// the table (same file system, so a rename is atomic) and then swaps them in:
//
//   1. The work folder ".qw-<pid>-<n>" is created with an owner file ".owner" inside, which the
//      building process keeps locked (open-file-description lock) for as long as it lives.
//   2. The new files are written there and forced to the disk (fsync), the folder too.
//   3. Commit: the plan (one line per step: "R <from> <to>" rename, "D <name>" delete, names
//      relative to the table's folder) is written to "<work folder>.swap.tmp", forced to the disk
//      and renamed to "<work folder>.swap"; the folder is forced to the disk. From this instant
//      the new pair is the table.
//   4. The steps are applied in order (each one is idempotent: a rename whose source is gone, a
//      delete of a missing file, are already done), the folder is forced to the disk, then the
//      plan is removed, and the work folder last.
//
// A crash or a failure before step 3 leaves the old files untouched and a work folder without a
// plan: the next opener removes it. A crash after step 3 leaves a plan: the next opener applies
// its remaining steps (roll forward). completePendingSwaps() is that opener's part; it leaves
// alone the work of a process that is still alive (its owner file is locked).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace db {

class SwapWork {
public:
    // Creates a fresh work folder inside folder. Throws FileNoAccess when it cannot.
    explicit SwapWork(const QString &folder);
    // Removes the work folder unless the swap was committed (then the plan's owner removes it).
    ~SwapWork();
    SwapWork(const SwapWork &) = delete;
    SwapWork &operator=(const SwapWork &) = delete;

    const QString &folder() const { return folder_; }
    const QString &workFolder() const { return work_; }
    // The path of a file in the work folder.
    QString workPath(const QString &fileName) const;

    // Plan steps. from/to/name are file names: a work file (its name in the work folder) or a
    // file of the table's folder.
    void renameFromWork(const QString &workFile, const QString &target);
    void renameInFolder(const QString &from, const QString &to);
    void removeInFolder(const QString &name);

    // Forces the work files to the disk, writes the plan (the commit point) and applies it.
    // Throws WriteError/FileNoAccess; a failure before the commit changes nothing in the folder.
    void commit();

private:
    QString folder_;
    QString work_;
    QStringList plan_;
    int ownerFd_ = -1;
    bool committed_ = false;
};

// Finishes or discards the swaps that dead processes left in folder (see above). Harmless when
// there are none; errors are left for the next opener.
void completePendingSwaps(const QString &folder);

// Test seam: called with the name of each step of commit() ("built", "plan-written", "renamed-1",
// "renamed-2", ..., "applied"), so a test can stop the process at any of them.
void setSwapStepHook(std::function<void(const char *step)> hook);

// Forces a folder's entries to the disk. Throws WriteError.
void syncFolder(const QString &folder);

} // namespace db
