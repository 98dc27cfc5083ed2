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

enum class Verdict { Safe, Smb, Fuse };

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

QHash<QString, Verdict> &verdicts()
{
    static QHash<QString, Verdict> kept;
    return kept;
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

[[noreturn]] void refuse(const QString &folder, Verdict verdict)
{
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

void requireSafeFolder(const QString &canonicalFolder)
{
    if (canonicalFolder.isEmpty())
        return;
    auto kept = verdicts().constFind(canonicalFolder);
    Verdict verdict;
    if (kept != verdicts().constEnd()) {
        verdict = *kept;
    } else {
        const FileSystemTypeReader &reader = typeReader();
        verdict = verdictOf(reader ? reader(canonicalFolder) : statfsType(canonicalFolder));
        verdicts().insert(canonicalFolder, verdict);
    }
    if (verdict != Verdict::Safe)
        refuse(canonicalFolder, verdict);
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
