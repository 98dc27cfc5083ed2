/*
 * Judges whether a data folder lies on a file system where table locks and reads hold between
 * processes and machines, and throws UnsafeFileSystem when it does not. requireSafeFolderAt
 * resolves the path, then requireSafeFolder asks the file system type and, for NFS alone, goes on
 * to the mount table to check the options and look for a second mount of the same server folder.
 * servedOverNfs answers the opposite question, whether this machine exports the folder, from the
 * export tables. Both keep their answers per canonical folder in static hashes, which are emptied
 * only when a reader is replaced. An empty reader means the system itself is asked, and
 * SimulatedFileSystem stacks substitute type readers on top of that.
 */
#include "platform/db/filesystem.h"

#include "platform/db/error.h"
#include "platform/db/faults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <utility>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sys/vfs.h>
#endif

namespace db {
namespace {

// Smb and Fuse follow from the type number alone; NfsOptions is set only by requireSafeFolder,
// once the mount table has been read.
enum class Verdict { Safe, Smb, Fuse, NfsOptions };

// Gives nullopt when statfs fails and on systems other than Linux. verdictOf takes that as Safe,
// so a folder whose type cannot be had is not refused.
std::optional<quint32> statfsType(const QString &folder)
{
#if defined(Q_OS_LINUX)
    struct statfs s {};
    if (::statfs(QFile::encodeName(folder).constData(), &s) != 0)
        return std::nullopt;
    return quint32(s.f_type); // f_type is signed on some targets; the numbers are 32-bit
#else
    Q_UNUSED(folder);
    return std::nullopt;
#endif
}

// Handed out by reference so that the setter can exchange it in place; while it is empty,
// statfsType is used.
FileSystemTypeReader &typeReader()
{
    static FileSystemTypeReader reader;
    return reader;
}

MountTableReader &mountReader()
{
    static MountTableReader reader;
    return reader;
}

// Holds all that refuse() needs, so a refusal repeated from the kept verdicts has the same text
// without reading the mount table again.
struct Judged {
    Verdict verdict = Verdict::Safe;
    QString missing; // for NfsOptions
    QString source; // for NfsOptions: the mount, "server:/path"
    QString point; // and where it is mounted
};

// Keyed by canonical folder. A folder remounted with other options keeps its first verdict until
// the process ends or a type or mount reader is set.
QHash<QString, Judged> &verdicts()
{
    static QHash<QString, Judged> kept;
    return kept;
}

std::optional<QByteArray> procMountTable()
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return std::nullopt;
    return mounts.readAll();
}

// A field of /proc/self/mountinfo (or of an export table) with its octal escapes (\040 for a
// space, ...) undone.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The bounds test wants three characters after the backslash. In "a\040b" the digits 040
        // are octal for 32, a space; i moves on by 3 here and by 1 in the loop, past the whole
        // escape. The bytes are decoded to text only at the end, since one letter may take several
        // of them.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '7') {
            out.append(char(field.mid(i + 1, 3).toInt(nullptr, 8)));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return QFile::decodeName(out);
}

// NFS falls under default with the local types: its number does not settle the matter, and
// requireSafeFolder looks at the mount afterwards.
Verdict verdictOf(std::optional<quint32> type)
{
    if (!type)
        return Verdict::Safe;
    switch (*type) {
    case fsmagic::kCifs:
    case fsmagic::kSmb2:
    case fsmagic::kSmb:
        return Verdict::Smb;
    case fsmagic::kFuse:
        return Verdict::Fuse;
    default:
        return Verdict::Safe;
    }
}

// To be called only with a verdict other than Safe. Whatever is neither NfsOptions nor Smb is
// worded as FUSE, so a new Verdict needs its own text here.
[[noreturn]] void refuse(const QString &folder, const Judged &judged)
{
    const Verdict verdict = judged.verdict;
    if (verdict == Verdict::NfsOptions)
        throw EngineError(
            ErrorCode::UnsafeFileSystem,
            QStringLiteral("La carpeta de datos \"%1\" está en la unidad de red NFS \"%2\" "
                           "(montada en \"%3\"), que no está montada como necesitan las tablas "
                           "que comparten varios puestos: %4. Así un puesto podría leer datos "
                           "atrasados y se podrían perder o mezclar datos sin aviso, de modo que "
                           "no se abre ni se escribe nada en ella. Monte la unidad una sola vez "
                           "en cada puesto, con NFS versión 4, las opciones \"actimeo=0\" y "
                           "\"local_lock=none\" y sin \"nosharecache\", o lleve la carpeta de "
                           "datos a un disco local.")
                .arg(folder, judged.source, judged.point, judged.missing));
    const QString where =
        verdict == Verdict::Smb
            ? QStringLiteral("en una unidad de red compartida por SMB/CIFS (una carpeta "
                             "compartida de Windows o de Samba)")
            : QStringLiteral("en un sistema de archivos FUSE (como sshfs o un disco NTFS "
                             "montado con ntfs-3g)");
    throw EngineError(
        ErrorCode::UnsafeFileSystem,
        QStringLiteral("La carpeta de datos \"%1\" está %2. Ahí los bloqueos no protegen las "
                       "tablas que comparten varios procesos y puestos, y se podrían perder o "
                       "mezclar datos sin aviso, así que no se abre ni se escribe nada en ella. "
                       "Lleve la carpeta de datos a un disco local del equipo que la guarda, "
                       "trabaje en ese equipo, y haga que el programa apunte a la carpeta "
                       "nueva.")
            .arg(folder, where));
}

} // namespace

namespace {

// A mount's folder on its server: the path of its source ("server:/path", "[::1]:/path") with
// the root it mounts of it; and the server, by the address the mount options name when they do
// (a server named by its name on one mount and by its address on another is one server).
struct ServerFolder {
    QString server;
    QString path;
};

// The first match wins. The name must start the option and be followed at once by "=", so "addr"
// finds neither "clientaddr=..." nor a bare "addr"; an absent option gives an empty string.
QString optionValue(const QString &options, QLatin1String name)
{
    for (const QString &option : options.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (option.size() > name.size() && option.startsWith(name) &&
            option.at(name.size()) == QLatin1Char('='))
            return option.mid(name.size() + 1);
    return QString();
}

// path with no "." or "..", no doubled or trailing "/": "/" for the root.
QString cleanFolder(const QString &path)
{
    QString clean = QDir::cleanPath(QLatin1Char('/') + path);
    return clean.isEmpty() ? QStringLiteral("/") : clean;
}

// Compares whole path components: "/data" holds "/data/x" but not "/data2". The root has its own
// test because "/" with another "/" added would be the start of no clean path. Both paths must
// come without a trailing "/".
bool folderHolds(const QString &outer, const QString &inner)
{
    return outer == QLatin1String("/") || inner == outer ||
           inner.startsWith(outer + QLatin1Char('/'));
}

// Source "srv:/export" with root "/a" gives server "srv" and path "/export/a". The bracketed form
// is taken first because an IPv6 address has colons of its own. A source without a host, such as
// "/dev/sda1", gives nullopt.
std::optional<ServerFolder> serverFolderOf(const MountEntry &mount)
{
    QString host;
    QString path;
    const QString &source = mount.source;
    if (source.startsWith(QLatin1Char('['))) {
        const qsizetype close = source.indexOf(QStringLiteral("]:"));
        if (close < 0)
            return std::nullopt;
        host = source.mid(1, close - 1);
        path = source.mid(close + 2);
    } else {
        const qsizetype colon = source.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            return std::nullopt;
        host = source.left(colon);
        path = source.mid(colon + 1);
    }
    const QString address = optionValue(mount.options, QLatin1String("addr"));
    return ServerFolder{(address.isEmpty() ? host : address).toLower(),
                        cleanFolder(path + QLatin1Char('/') + mount.root)};
}

bool isNfs(const MountEntry &mount)
{
    return mount.type == QLatin1String("nfs") || mount.type == QLatin1String("nfs4");
}

} // namespace

QList<MountEntry> mountEntries(const QByteArray &mountInfo)
{
    // "36 35 98:0 /root /point rw,noatime master:1 - ext4 /dev/sda1 rw,errors=continue": the
    // optional fields before "-" vary in number.
    QList<MountEntry> mounts;
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Fields 0 to 5 are fixed, so the search for "-" starts at 6. In the example above, field
        // 6 is "master:1" and "-" is field 7, which puts the type at 8, the source at 9 and the
        // file system's options at 10.
        qsizetype dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        // Also drops the empty piece after the last newline; past this test the type and the
        // source are known to exist.
        if (dash + 2 >= fields.size())
            continue;
        MountEntry m;
        m.device = QString::fromLatin1(fields[2]);
        m.root = unescapeMountField(fields[3]);
        m.point = unescapeMountField(fields[4]);
        m.type = QString::fromLatin1(fields[dash + 1]);
        m.source = unescapeMountField(fields[dash + 2]);
        // The options of the mount point come first and those of the file system after them; the
        // NFS ones (vers, addr, local_lock) are among the latter.
        m.options = QString::fromLatin1(fields[5]);
        if (dash + 3 < fields.size() && !fields[dash + 3].isEmpty())
            m.options += QLatin1Char(',') + QString::fromLatin1(fields[dash + 3]);
        mounts.append(std::move(m));
    }
    return mounts;
}

// The longest mount point that holds the folder wins: for "/mnt/data/x", "/mnt/data" is chosen
// over "/mnt" and "/". Gives nullopt when the list is empty or none holds it.
std::optional<MountEntry> mountHolding(const QList<MountEntry> &mounts,
                                       const QString &canonicalFolder)
{
    std::optional<MountEntry> holding;
    for (const MountEntry &m : mounts) {
        // The last of equal mount points is the one on top.
        if (folderHolds(m.point, canonicalFolder) &&
            (!holding || m.point.size() >= holding->point.size()))
            holding = m;
    }
    return holding;
}

// Turns the local folder into its path on the server and looks for other NFS mounts that show it.
// With "srv:/export" at "/mnt/a", the folder "/mnt/a/data" is "/export/data"; a mount of
// "srv:/export/data" at "/mnt/b" with another device number is then reported as "/mnt/b".
QStringList otherMountsOfExport(const QList<MountEntry> &mounts, const MountEntry &mount,
                                const QString &canonicalFolder)
{
    QStringList others;
    const std::optional<ServerFolder> at = serverFolderOf(mount);
    if (!at || !folderHolds(mount.point, canonicalFolder))
        return others;
    // The folder's path on the server.
    const QString folder =
        cleanFolder(at->path + QLatin1Char('/') + canonicalFolder.mid(mount.point.size()));
    for (const MountEntry &m : mounts) {
        // Mounts with the same device number are one file system in the kernel (a bind mount, say)
        // and share its cached files, so they do no harm; this also leaves out the mount itself.
        if (!isNfs(m) || m.device == mount.device || others.contains(m.point))
            continue;
        const std::optional<ServerFolder> there = serverFolderOf(m);
        if (there && there->server == at->server && folderHolds(there->path, folder))
            others << m.point;
    }
    return others;
}

// Returns an empty string when nothing is lacking, otherwise every reason found, as Spanish
// phrases that refuse() puts inside its sentence.
QString nfsOptionsMissing(const QString &options)
{
    QHash<QString, QString> given;
    for (const QString &option : options.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = option.indexOf(QLatin1Char('='));
        // A repeated option keeps its last value, so the file system's options prevail over those
        // of the mount point.
        given.insert(eq < 0 ? option : option.left(eq), eq < 0 ? QString() : option.mid(eq + 1));
    }
    QStringList missing;
    const QString version =
        given.value(QStringLiteral("vers"), given.value(QStringLiteral("nfsvers")));
    // "4" and "4.2" pass; "3" does not, nor does a mount that states no version.
    if (version != QLatin1String("4") && !version.startsWith(QLatin1String("4.")))
        missing << QStringLiteral("está montada con NFS %1, no con la versión 4")
                       .arg(version.isEmpty() ? QStringLiteral("de versión desconocida") : version);
    // The kernel lists actimeo=0 as the separate acreg and acdir times, so acdirmax is what can be
    // looked for. When it is absent the value is empty, which counts as lacking.
    if (!given.contains(QStringLiteral("noac")) &&
        given.value(QStringLiteral("acdirmax")) != QLatin1String("0"))
        missing << QStringLiteral("guarda en memoria los datos de las carpetas (falta "
                                  "\"actimeo=0\")");
    // An absent local_lock counts as "none", unlike an absent version, which is held against the
    // mount.
    const QString localLock = given.value(QStringLiteral("local_lock"), QStringLiteral("none"));
    if (localLock != QLatin1String("none"))
        missing << QStringLiteral("sus bloqueos no llegan al servidor (\"local_lock=%1\")")
                       .arg(localLock);
    if (given.contains(QStringLiteral("nosharecache")))
        missing << QStringLiteral("guarda copias de los ficheros solo suyas, aparte de las de "
                                  "otros montajes del mismo servidor (\"nosharecache\")");
    return missing.join(QStringLiteral("; "));
}

// The path must be canonical, since it is both the key of the kept verdicts and what mount points
// are compared with.
void requireSafeFolder(const QString &canonicalFolder)
{
    // canonicalFilePath gives an empty path for a folder that does not exist. It passes without
    // being kept, so the folder is judged once it is there.
    if (canonicalFolder.isEmpty())
        return;
    auto kept = verdicts().constFind(canonicalFolder);
    Judged judged;
    if (kept != verdicts().constEnd()) {
        judged = *kept;
    } else {
        const FileSystemTypeReader &reader = typeReader();
        const std::optional<quint32> type =
            reader ? reader(canonicalFolder) : statfsType(canonicalFolder);
        judged.verdict = verdictOf(type);
        if (type == fsmagic::kNfs) {
            const MountTableReader &reader = mountReader();
            const std::optional<QByteArray> table = reader ? reader() : procMountTable();
            const QList<MountEntry> mounts = table ? mountEntries(*table) : QList<MountEntry>();
            // When the mount table cannot be read, or no mount in it holds the folder, the verdict
            // stays Safe.
            if (const std::optional<MountEntry> mount = mountHolding(mounts, canonicalFolder)) {
                QStringList missing;
                if (const QString lacking = nfsOptionsMissing(mount->options); !lacking.isEmpty())
                    missing << lacking;
                // Looked for even when options are already lacking, so that one refusal names
                // everything to be put right.
                const QStringList others = otherMountsOfExport(mounts, *mount, canonicalFolder);
                if (!others.isEmpty())
                    missing << QStringLiteral("la misma carpeta del servidor está montada también "
                                              "en \"%1\", con copias de los ficheros aparte, y "
                                              "lo que se escribe por un montaje no se ve a tiempo "
                                              "por el otro")
                                   .arg(others.join(QStringLiteral("\", \"")));
                if (!missing.isEmpty()) {
                    judged.verdict = Verdict::NfsOptions;
                    judged.missing = missing.join(QStringLiteral("; "));
                    judged.source = mount->source;
                    judged.point = mount->point;
                }
            }
        }
        // Kept before the throw below, so a refused folder is refused again on each later call
        // without asking the system.
        verdicts().insert(canonicalFolder, judged);
    }
    if (judged.verdict != Verdict::Safe)
        refuse(canonicalFolder, judged);
}

namespace {
ExportTableReader &exportReader()
{
    static ExportTableReader reader;
    return reader;
}

QHash<QString, bool> &servedFolders()
{
    static QHash<QString, bool> kept;
    return kept;
}

// The exports exportfs wrote for the server and those the kernel's server holds (it lists only the
// ones clients have used), one after the other.
std::optional<QByteArray> systemExportTable()
{
    std::optional<QByteArray> tables;
    // Either file may be missing or unreadable; the result is nullopt only when neither opens. The
    // added newline keeps the last line of one from running into the first of the other.
    for (const char *name : {"/var/lib/nfs/etab", "/proc/fs/nfsd/exports"}) {
        QFile table(QString::fromLatin1(name));
        if (table.open(QIODevice::ReadOnly))
            tables = tables.value_or(QByteArray()) + table.readAll() + '\n';
    }
    return tables;
}
} // namespace

// Looks only at the path that begins each line, not at the clients or options after it, so an
// export to whichever client counts. With "/srv/data" exported, "/srv/data/x" is held;
// "/srv/database" and "/srv" are not.
bool exportTableHolds(const QByteArray &exportTable, const QString &canonicalFolder)
{
    for (const QByteArray &line : exportTable.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        qsizetype end = 0;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        // Unescaped only after the cut at the first blank: a space inside the path is still
        // written \040 at that point.
        QString path = unescapeMountField(line.left(end));
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (!path.startsWith(QLatin1Char('/')))
            continue;
        if (canonicalFolder == path || path == QLatin1String("/") ||
            canonicalFolder.startsWith(path + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Export tables that cannot be read count as not served. That answer is kept too, so an export
// added later goes unnoticed by this process.
bool servedOverNfs(const QString &canonicalFolder)
{
    if (canonicalFolder.isEmpty())
        return false;
    const auto kept = servedFolders().constFind(canonicalFolder);
    if (kept != servedFolders().constEnd())
        return *kept;
    const ExportTableReader &reader = exportReader();
    const std::optional<QByteArray> table = reader ? reader() : systemExportTable();
    const bool served = table && exportTableHolds(*table, canonicalFolder);
    servedFolders().insert(canonicalFolder, served);
    return served;
}

// Returns the reader that was in place, for the caller to put back. The kept answers are dropped
// because they came from that one.
ExportTableReader setExportTableReader(ExportTableReader reader)
{
    servedFolders().clear();
    return std::exchange(exportReader(), std::move(reader));
}

// Resolving symbolic links first gives each folder a single key and lets its path be matched
// against real mount points.
void requireSafeFolderAt(const QString &folder)
{
    requireSafeFolder(QFileInfo(folder).canonicalFilePath());
}

FileSystemTypeReader setFileSystemTypeReader(FileSystemTypeReader reader)
{
    verdicts().clear();
    return std::exchange(typeReader(), std::move(reader));
}

MountTableReader setMountTableReader(MountTableReader reader)
{
    verdicts().clear();
    return std::exchange(mountReader(), std::move(reader));
}

namespace {
// The readers that living SimulatedFileSystem objects have replaced, the newest last. The objects
// must be destroyed in the reverse order of their making, as nested scopes do, or a wrong reader
// is put back.
std::vector<FileSystemTypeReader> &simulatedBefore()
{
    static std::vector<FileSystemTypeReader> stack;
    return stack;
}
} // namespace

SimulatedFileSystem::SimulatedFileSystem(const QString &folder, quint32 type)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    // Copied before it is replaced, so folders outside this one are still answered by an enclosing
    // simulation, or by statfs when there is none.
    FileSystemTypeReader outer = typeReader();
    simulatedBefore().push_back(setFileSystemTypeReader(
        [root, type, outer](const QString &asked) -> std::optional<quint32> {
            // Without the test for an empty root, a folder that does not exist would make the
            // prefix "/" and the simulated type would apply to every absolute path.
            if (!root.isEmpty() && (asked == root || asked.startsWith(root + QLatin1Char('/'))))
                return type;
            return outer ? outer(asked) : statfsType(asked);
        }));
}

SimulatedFileSystem::~SimulatedFileSystem()
{
    // Going through the setter also drops the verdicts reached under the simulation.
    setFileSystemTypeReader(std::move(simulatedBefore().back()));
    simulatedBefore().pop_back();
}

} // namespace db
