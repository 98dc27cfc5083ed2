#include "platform/db/fileswap.h"

#include "platform/db/error.h"
#include "platform/db/file.h"
#include "platform/db/filesystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

const QString kWorkPrefix = QStringLiteral(".qw-");
// A work folder's name until its owner file is locked (SwapWork's constructor).
const QString kFreshPrefix = QStringLiteral(".qn-");
const QString kPlanSuffix = QStringLiteral(".swap");
const QString kTempSuffix = QStringLiteral(".tmp");

std::function<void(const char *)> &stepHook()
{
    static std::function<void(const char *)> hook;
    return hook;
}

void step(const char *name)
{
    if (stepHook())
        stepHook()(name);
}

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// Takes the whole-file exclusive open-file-description lock of fd; false when another open file
// holds it.
bool tryOwnerLock(int fd)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// A work folder is removed in two steps around its owner file, which its remover holds open and
// locked: first everything else, then, once the owner file is closed, the owner file and the
// folder. On NFS a file removed while its own client holds it open is only renamed away
// (".nfs..."), which would keep the folder for ever (every later sweeper opening a new owner file
// in it and removing the folder with that file open).
void removeAllButOwner(const QString &work)
{
    const QDir dir(work);
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == QLatin1String(".owner"))
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            ::unlink(QFile::encodeName(entry.filePath()).constData());
    }
}

void removeOwnedWork(const QString &work, int &ownerFd)
{
    removeAllButOwner(work);
    if (ownerFd >= 0)
        ::close(ownerFd);
    ownerFd = -1;
    ::unlink(QFile::encodeName(QDir(work).filePath(QStringLiteral(".owner"))).constData());
    ::rmdir(QFile::encodeName(work).constData());
}

bool exists(const QString &path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

void renameOrThrow(const QString &from, const QString &to)
{
    if (std::rename(native(from).constData(), native(to).constData()) != 0)
        throw EngineError(
            ErrorCode::FileNoAccess,
            QStringLiteral("No se puede renombrar \"%1\" como \"%2\".").arg(from, to));
}

void removeOrThrow(const QString &path)
{
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        throw EngineError(ErrorCode::FileNoAccess,
                          QStringLiteral("No se puede borrar el fichero \"%1\".").arg(path));
}

// Clears the swap mark of the table file at path if it is there and marked.
void clearMarkAt(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    File table;
    table.open(path, File::Mode::ReadWrite);
    char mark = 0;
    if (table.read(kSwapMarkOffset, &mark, 1) == 1 && mark != 0)
        clearSwapMark(table);
}

// Clears the marks the plan names (its "M" lines), once its steps are applied. A mark that
// cannot be cleared only costs its table's next opener a look at the folder.
void clearPlanMarks(const QString &folder, const QStringList &lines)
{
    const QDir dir(folder);
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.value(0) != QLatin1String("M") || parts.size() != 2)
            continue;
        try {
            clearMarkAt(dir.filePath(parts[1]));
        } catch (const EngineError &) {
        }
    }
}

// Applies the plan's steps in folder; each is idempotent.
void applyPlan(const QString &folder, const QStringList &lines, bool withHook)
{
    const QDir dir(folder);
    int n = 0;
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.value(0) == QLatin1String("R") && parts.size() == 3) {
            const QString from = dir.filePath(parts[1]);
            if (exists(from))
                renameOrThrow(from, dir.filePath(parts[2]));
        } else if (parts.value(0) == QLatin1String("D") && parts.size() == 2) {
            removeOrThrow(dir.filePath(parts[1]));
        } else {
            continue;
        }
        if (withHook) {
            const QByteArray name = "renamed-" + QByteArray::number(++n);
            step(name.constData());
        }
    }
    syncFolder(folder);
}

QStringList readPlan(const QString &path, bool *ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    // The plan was renamed into place whole after its fsync, so it is complete; the final
    // "END" line guards against a file system that does not keep that promise.
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    *ok = !lines.isEmpty() && lines.last() == QLatin1String("END");
    if (*ok)
        lines.removeLast();
    return lines;
}

} // namespace

void syncFolder(const QString &folder)
{
    // As File::sync: the suite's tests spare the disk; the fault seams never reach this call.
    static const bool skip = qEnvironmentVariableIsSet("QUANTORIA_DB_NOSYNC");
    if (skip)
        return;
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw EngineError(ErrorCode::WriteError,
                          QStringLiteral("No se puede abrir la carpeta \"%1\".").arg(folder));
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        throw EngineError(
            ErrorCode::WriteError,
            QStringLiteral("No se puede asegurar en el disco la carpeta \"%1\".").arg(folder));
}

void setSwapStepHook(std::function<void(const char *)> hook) { stepHook() = std::move(hook); }

SwapWork::SwapWork(const QString &folder) : folder_(folder)
{
    static int counter = 0;
    const QDir dir(folder);
    // The folder is made under another name and takes its final one only once its owner file is
    // locked. A sweeper (completePendingSwaps) takes a folder of either name whose owner file it
    // can lock for a dead builder's: one that comes between the making and the lock removes the
    // fresh folder, which this builder then sees (the owner file it locked is not the one in the
    // folder it named, or the folder is gone) and makes another.
    for (int attempt = 0; attempt < 1000 && ownerFd_ < 0; ++attempt) {
        const QString name =
            kWorkPrefix +
            QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        if (exists(dir.filePath(name)) || exists(dir.filePath(name + kPlanSuffix)))
            continue;
        const QString fresh = dir.filePath(kFreshPrefix + name.mid(kWorkPrefix.size()));
        QDir(fresh).removeRecursively(); // a leftover of this pid's earlier life
        if (!dir.mkdir(QFileInfo(fresh).fileName()))
            break;
        const QString owner = QDir(fresh).filePath(QStringLiteral(".owner"));
        const int fd = ::open(native(owner).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            continue; // swept meanwhile
        struct stat locked {};
        struct stat named {};
        const bool ownerLocked = tryOwnerLock(fd) && ::fstat(fd, &locked) == 0;
        if (ownerLocked)
            step("work-made");
        if (!ownerLocked ||
            std::rename(native(fresh).constData(), native(dir.filePath(name)).constData()) != 0) {
            ::close(fd);
            QDir(fresh).removeRecursively();
            continue;
        }
        work_ = dir.filePath(name);
        const QString ownerNow = QDir(work_).filePath(QStringLiteral(".owner"));
        if (::stat(native(ownerNow).constData(), &named) != 0 || named.st_ino != locked.st_ino ||
            named.st_dev != locked.st_dev) {
            ::close(fd); // not ours any more: a sweeper removed it and left another in its place
            continue;
        }
        ownerFd_ = fd;
    }
    if (ownerFd_ < 0)
        throw EngineError(
            ErrorCode::FileNoAccess,
            QStringLiteral("No se puede crear una carpeta de trabajo en \"%1\".").arg(folder));
}

SwapWork::~SwapWork()
{
    // After a commit whose steps failed, the plan stays for the next opener and so does the work
    // folder it names, with the marks that send openers to it.
    const bool planLeft = committed_ && exists(work_ + kPlanSuffix);
    if (!planLeft)
        removeAllButOwner(work_);
    if (!committed_ && markSet_) {
        // Abandoned before its commit point: the tables stand as they were, unmarked again.
        for (const QString &path : std::as_const(marked_)) {
            try {
                clearMarkAt(path);
            } catch (const EngineError &) {
            }
        }
    }
    if (!planLeft && !committed_) {
        // The removal reaches the disk now, not at some later sync of the folder.
        try {
            syncFolder(folder_);
        } catch (const EngineError &) {
            // What a power cut brings back, the next opener sweeps.
        }
    }
    if (!planLeft)
        removeOwnedWork(work_, ownerFd_);
    else if (ownerFd_ >= 0)
        ::close(ownerFd_);
}

QString SwapWork::workPath(const QString &fileName) const { return QDir(work_).filePath(fileName); }

void SwapWork::renameFromWork(const QString &workFile, const QString &target)
{
    plan_ << QStringLiteral("R\t%1/%2\t%3").arg(QFileInfo(work_).fileName(), workFile, target);
}

void SwapWork::renameInFolder(const QString &from, const QString &to)
{
    plan_ << QStringLiteral("R\t%1\t%2").arg(from, to);
}

void SwapWork::removeInFolder(const QString &name) { plan_ << QStringLiteral("D\t%1").arg(name); }

namespace {
void writeMark(const QString &path, bool sync)
{
    File table;
    table.open(path, File::Mode::ReadWrite);
    const char mark = 1;
    table.write(kSwapMarkOffset, &mark, 1);
    if (sync)
        table.sync();
}
} // namespace

void SwapWork::markTable(const QString &tablePath, const QString &afterName)
{
    if (!marked_.contains(tablePath)) {
        marked_ << tablePath;
        // A table of the folder is marked at once, so that a builder dying before its commit
        // point also sends the next opener to sweep its work folder; the mark only has to reach
        // the disk before the plan does (commit).
        if (!tablePath.startsWith(work_ + QLatin1Char('/'))) {
            markSet_ = true;
            writeMark(tablePath, false);
        }
    }
    const QString clear = QStringLiteral("M\t%1").arg(
        afterName.isEmpty() ? QFileInfo(tablePath).fileName() : afterName);
    if (!plan_.contains(clear))
        plan_ << clear;
}

void clearSwapMark(File &table)
{
    const char clear = 0;
    table.write(kSwapMarkOffset, &clear, 1);
}

void SwapWork::commit()
{
    step("built");
    // The tables the plan touches, old and new, are marked before the plan can exist; a new one
    // (in the work folder) is forced to the disk with the other work files just below.
    for (const QString &path : std::as_const(marked_)) {
        markSet_ = true;
        writeMark(path, !path.startsWith(work_ + QLatin1Char('/')));
    }
    step("marked");
    // The work files: each one forced to the disk through the engine's file layer.
    const QStringList files = QDir(work_).entryList(QDir::Files);
    for (const QString &f : files) {
        if (f == QLatin1String(".owner"))
            continue;
        File file;
        file.open(QDir(work_).filePath(f), File::Mode::ReadWrite);
        file.sync();
    }
    syncFolder(work_);

    const QString plan = work_ + kPlanSuffix;
    const QString temp = plan + QStringLiteral(".tmp");
    {
        File file;
        file.create(temp);
        try {
            const QByteArray bytes =
                (plan_.join(QLatin1Char('\n')) + QStringLiteral("\nEND\n")).toUtf8();
            file.write(0, bytes.constData(), bytes.size());
            file.sync();
        } catch (...) {
            file.close();
            ::unlink(native(temp).constData());
            throw;
        }
    }
    if (std::rename(native(temp).constData(), native(plan).constData()) != 0) {
        ::unlink(native(temp).constData());
        throw EngineError(ErrorCode::WriteError,
                          QStringLiteral("No se puede escribir \"%1\".").arg(plan));
    }
    try {
        syncFolder(folder_);
    } catch (...) {
        // Not known to be on the disk: the swap is abandoned and the old files stand.
        ::unlink(native(plan).constData());
        throw;
    }
    committed_ = true;
    step("plan-written");

    applyPlan(folder_, plan_, true);
    step("applied");
    // The plan goes before the work folder: a work folder without a plan is discarded by the next
    // opener, while a plan without its work folder could not tell whether its owner still lives.
    removeOrThrow(plan);
    removeAllButOwner(work_); // the owner file and the folder go with the lock, at the end
    clearPlanMarks(folder_, plan_);
    try {
        syncFolder(folder_); // so that a power cut brings back neither the plan nor the work
    } catch (const EngineError &) {
        // The swap itself is on the disk; what comes back is swept by the next opener.
    }
}

bool completePendingSwaps(const QString &folder)
{
    requireSafeFolderAt(folder); // what it finishes or sweeps is written in the folder
    bool allDone = true;
    bool removed = false;
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList({kWorkPrefix + QLatin1Char('*'), kFreshPrefix + QLatin1Char('*')},
                      QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.startsWith(kFreshPrefix)) {
            // A work folder whose builder died before naming it: never a plan's.
            const QString work = dir.filePath(entry);
            const int fd = ::open(native(QDir(work).filePath(QStringLiteral(".owner"))).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (QFileInfo(work).isDir() && QDir(work).isEmpty())
                    removed = QDir(dir).rmdir(entry) || removed;
                continue;
            }
            if (tryOwnerLock(fd)) {
                int held = fd;
                removeOwnedWork(work, held);
                removed = true;
            } else {
                ::close(fd); // a lock refused: its builder is alive
            }
            continue;
        }
        if (entry.endsWith(kPlanSuffix + kTempSuffix)) {
            // A plan never written whole: handled with its work folder, alone when that is gone.
            const QString work = dir.filePath(entry.chopped((kPlanSuffix + kTempSuffix).size()));
            if (!exists(work)) {
                ::unlink(native(dir.filePath(entry)).constData());
                removed = true;
            }
            continue;
        }
        if (entry.endsWith(kTempSuffix))
            continue;
        const bool isPlan = entry.endsWith(kPlanSuffix);
        const QString work = dir.filePath(isPlan ? entry.chopped(kPlanSuffix.size()) : entry);
        if (!isPlan && exists(work + kPlanSuffix))
            continue; // handled with its plan
        const QString owner = QDir(work).filePath(QStringLiteral(".owner"));
        int fd = -1;
        if (QFileInfo(work).isDir()) {
            fd = ::open(native(owner).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) {
                allDone = allDone && !isPlan;
                continue;
            }
            if (!tryOwnerLock(fd)) {
                ::close(fd); // its builder is alive
                allDone = allDone && !isPlan && !exists(work + kPlanSuffix);
                continue;
            }
        }
        try {
            if (isPlan) {
                bool ok = false;
                const QStringList lines = readPlan(dir.filePath(entry), &ok);
                if (ok) {
                    applyPlan(folder, lines, false);
                    clearPlanMarks(folder, lines);
                }
                ::unlink(native(dir.filePath(entry)).constData());
            }
            ::unlink(native(dir.filePath(QFileInfo(work).fileName() + kPlanSuffix + kTempSuffix))
                         .constData());
            if (fd >= 0)
                removeOwnedWork(work, fd);
            else
                QDir(work).removeRecursively();
            syncFolder(folder);
        } catch (const EngineError &) {
            // Left for the next opener.
            allDone = allDone && !isPlan;
        }
        if (fd >= 0)
            ::close(fd);
    }
    if (removed) {
        try {
            syncFolder(folder);
        } catch (const EngineError &) {
        }
    }
    return allDone;
}

} // namespace db
