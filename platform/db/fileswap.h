// Replacing a table and its index together or not at all.
//
// Every maintenance operation that rewrites a table builds the new files in a work folder beside
// the table (same file system, so a rename is atomic) and then swaps them in:
//
//   1. The work folder is made as ".qn-<pid>-<n>" with an owner file ".owner" inside, which the
//      building process keeps locked (open-file-description lock) for as long as it lives, and
//      once the lock is held it is renamed ".qw-<pid>-<n>". The
//      table being replaced, renamed or deleted is marked at once: header byte 30 (reserved in
//      dBASE IV and ignored by other readers) set to 1.
//   2. The new files are written there; a new table that takes the old one's place is marked too.
//      The new files are forced to the disk (fsync), the folder and the old table's mark too.
//   3. Commit: the plan (one line per step: "R <from> <to>" rename, "D <name>" delete, "M <name>"
//      a mark to clear at the end; names relative to the table's folder) is written to
//      "<work folder>.swap.tmp", forced to the disk and renamed to "<work folder>.swap"; the
//      folder is forced to the disk. From this instant the new pair is the table.
//   4. The steps are applied in order (each one is idempotent: a rename whose source is gone, a
//      delete of a missing file, are already done), the folder is forced to the disk, then the
//      plan is removed, the work folder, and last the marks (on the new table, or on a table that
//      stays, such as one whose index alone was replaced); then the folder is forced to the disk,
//      so that a power cut brings back neither the plan nor the work folder.
//
// A crash or a failure before step 3 leaves the old files untouched (but for their mark) and a
// work folder without a plan (".qn-" or ".qw-"): it is removed by the next completePendingSwaps().
// A crash after step 3 leaves a plan: the next completePendingSwaps() applies its remaining steps
// (roll forward). It leaves alone the work of a process that is still alive (its owner file is
// locked). Every maintenance operation runs it first, and so does every opener that may write in
// the folder and meets a ".qn-" or ".qw-" name in the pass over the folder's names it makes for
// the journals anyway (journal.h), whatever the mark of the table it opens says.
//
// Openers do not list the folder again for plans on every open (a folder of hundreds of files).
// The mark also says when to: a plan that touches a table is written only once the table (and
// its replacement) is marked on the disk, and the file at the table's name stays marked until the
// plan is gone: the old one until the table file's own step (always the last), the new one after
// it. So an opener that finds its table unmarked knows no swap of it is pending; one that finds
// the mark (TableFile::open) runs completePendingSwaps() and opens the table again. A mark that
// outlives its swap (a builder that died before its commit point, or before clearing it) costs
// its openers one listing, until one of them finds no plan left and clears it. A table that
// cannot be found by its name also has the folder's swaps completed before it is reported missing
// (a rename's new name appears only at its end).
#pragma once

#include "platform/db/dbfformat.h"
#include "platform/db/file.h"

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
    // The table file at tablePath is replaced, renamed or deleted by the plan (or its index is),
    // or is the new table in the work folder that replaces one. A table of the folder is marked at
    // once (call this before building, so that a builder that dies sends the table's next opener
    // to sweep its work), a new one at commit(), and both reach the disk before the plan is
    // written; whoever applies the plan clears the mark of the file named afterName (the table's
    // file name in the folder once the plan is applied; by default tablePath's name) at the end.
    // Throws FileNoAccess, WriteError.
    void markTable(const QString &tablePath, const QString &afterName = QString());

    // Forces the work files to the disk, writes the plan (the commit point) and applies it.
    // Throws WriteError/FileNoAccess; a failure before the commit changes nothing in the folder.
    void commit();

private:
    QString folder_;
    QString work_;
    QStringList plan_;
    QStringList marked_; // tables to mark at commit
    bool markSet_ = false; // some mark may be on the disk
    int ownerFd_ = -1;
    bool committed_ = false;
};

// Finishes or discards the swaps that dead processes left in folder (see above). Harmless when
// there are none; errors are left for the next opener. True when no plan is left in the folder
// (none of a live builder, none that could not be applied).
bool completePendingSwaps(const QString &folder);

// Header byte 30 of a table file: 1 while a swap of the table may be pending (see above).
inline constexpr int kSwapMarkOffset = dbf::kOffsetSwapMark;
// Clears the mark of a table file open for writing. Throws WriteError.
void clearSwapMark(File &table);

// Test seam: called with the name of each step ("work-made" when the work folder's owner file is
// locked, before the folder takes its name; then commit()'s "built", "marked", "plan-written",
// "renamed-1", "renamed-2", ..., "applied"), so a test can stop the process at any of them.
void setSwapStepHook(std::function<void(const char *step)> hook);

// Forces a folder's entries to the disk. Throws WriteError.
void syncFolder(const QString &folder);

} // namespace db
