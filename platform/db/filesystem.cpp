#include "platform/db/filesystem.h"

#include "platform/db/error.h"
#include "platform/db/faults.h"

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

enum class Verdict { Safe, Smb, Fuse, NfsOptions };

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

FileSystemTypeReader &typeReader()
{
    static FileSystemTypeReader reader;
    return reader;
}

MountOptionsReader &optionsReader()
{
    static MountOptionsReader reader;
    return reader;
}

struct Judged {
    Verdict verdict = Verdict::Safe;
    QString missing; // for NfsOptions
};

QHash<QString, Judged> &verdicts()
{
    static QHash<QString, Judged> kept;
    return kept;
}

std::optional<QString> procMountOptions(const QString &folder)
{
    QFile mounts(QStringLiteral("/proc/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return std::nullopt;
    return mountOptionsIn(mounts.readAll(), folder);
}

// A field of /proc/mounts with its octal escapes (\040 for a space, ...) undone.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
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

[[noreturn]] void refuse(const QString &folder, const Judged &judged)
{
    const Verdict verdict = judged.verdict;
    if (verdict == Verdict::NfsOptions)
        throw EngineError(
            ErrorCode::UnsafeFileSystem,
            QStringLiteral("La carpeta de datos \"%1\" está en una unidad de red NFS montada sin "
                           "lo que necesitan las tablas que comparten varios puestos (%2). Así un "
                           "puesto podría leer datos atrasados y se podrían perder o mezclar datos "
                           "sin aviso, de modo que no se abre ni se escribe nada en ella. Monte la "
                           "unidad con NFS versión 4 y las opciones \"actimeo=0\" y "
                           "\"local_lock=none\" en cada puesto, o lleve la carpeta de datos a un "
                           "disco local.")
                .arg(folder, judged.missing));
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

std::optional<QString> mountOptionsIn(const QByteArray &mountTable, const QString &canonicalFolder)
{
    std::optional<QString> options;
    qsizetype longest = -1;
    for (const QByteArray &line : mountTable.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 4)
            continue;
        const QString point = unescapeMountField(fields[1]);
        const bool holds = canonicalFolder == point || point == QLatin1String("/") ||
                           canonicalFolder.startsWith(point + QLatin1Char('/'));
        // The last of equal mount points is the one on top.
        if (holds && point.size() >= longest) {
            longest = point.size();
            options = QString::fromLatin1(fields[3]);
        }
    }
    return options;
}

QString nfsOptionsMissing(const QString &options)
{
    QHash<QString, QString> given;
    for (const QString &option : options.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = option.indexOf(QLatin1Char('='));
        given.insert(eq < 0 ? option : option.left(eq), eq < 0 ? QString() : option.mid(eq + 1));
    }
    QStringList missing;
    const QString version =
        given.value(QStringLiteral("vers"), given.value(QStringLiteral("nfsvers")));
    if (version != QLatin1String("4") && !version.startsWith(QLatin1String("4.")))
        missing << QStringLiteral("está montada con NFS %1, no con la versión 4")
                       .arg(version.isEmpty() ? QStringLiteral("de versión desconocida") : version);
    if (!given.contains(QStringLiteral("noac")) &&
        given.value(QStringLiteral("acdirmax")) != QLatin1String("0"))
        missing << QStringLiteral("guarda en memoria los datos de las carpetas (falta "
                                  "\"actimeo=0\")");
    const QString localLock = given.value(QStringLiteral("local_lock"), QStringLiteral("none"));
    if (localLock != QLatin1String("none"))
        missing << QStringLiteral("sus bloqueos no llegan al servidor (\"local_lock=%1\")")
                       .arg(localLock);
    return missing.join(QStringLiteral("; "));
}

void requireSafeFolder(const QString &canonicalFolder)
{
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
            const MountOptionsReader &options = optionsReader();
            const std::optional<QString> given =
                options ? options(canonicalFolder) : procMountOptions(canonicalFolder);
            if (given) {
                judged.missing = nfsOptionsMissing(*given);
                if (!judged.missing.isEmpty())
                    judged.verdict = Verdict::NfsOptions;
            }
        }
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
    for (const char *name : {"/var/lib/nfs/etab", "/proc/fs/nfsd/exports"}) {
        QFile table(QString::fromLatin1(name));
        if (table.open(QIODevice::ReadOnly))
            tables = tables.value_or(QByteArray()) + table.readAll() + '\n';
    }
    return tables;
}
} // namespace

bool exportTableHolds(const QByteArray &exportTable, const QString &canonicalFolder)
{
    for (const QByteArray &line : exportTable.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        qsizetype end = 0;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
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

ExportTableReader setExportTableReader(ExportTableReader reader)
{
    servedFolders().clear();
    return std::exchange(exportReader(), std::move(reader));
}

void requireSafeFolderAt(const QString &folder)
{
    requireSafeFolder(QFileInfo(folder).canonicalFilePath());
}

FileSystemTypeReader setFileSystemTypeReader(FileSystemTypeReader reader)
{
    verdicts().clear();
    return std::exchange(typeReader(), std::move(reader));
}

MountOptionsReader setMountOptionsReader(MountOptionsReader reader)
{
    verdicts().clear();
    return std::exchange(optionsReader(), std::move(reader));
}

namespace {
std::vector<FileSystemTypeReader> &simulatedBefore()
{
    static std::vector<FileSystemTypeReader> stack;
    return stack;
}
} // namespace

SimulatedFileSystem::SimulatedFileSystem(const QString &folder, quint32 type)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    FileSystemTypeReader outer = typeReader();
    simulatedBefore().push_back(setFileSystemTypeReader(
        [root, type, outer](const QString &asked) -> std::optional<quint32> {
            if (!root.isEmpty() && (asked == root || asked.startsWith(root + QLatin1Char('/'))))
                return type;
            return outer ? outer(asked) : statfsType(asked);
        }));
}

SimulatedFileSystem::~SimulatedFileSystem()
{
    setFileSystemTypeReader(std::move(simulatedBefore().back()));
    simulatedBefore().pop_back();
}

} // namespace db
