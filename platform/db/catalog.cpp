#include "platform/db/catalog.h"

#include "platform/db/dbfformat.h"
#include "platform/db/error.h"
#include "platform/db/mdxindex.h"
#include "platform/db/file.h"
#include "platform/db/fileswap.h"
#include "platform/db/filesystem.h"
#include "platform/db/maintenance.h"
#include "platform/db/tablefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

void checkName(const QString &name)
{
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..") || name.contains(QChar(0)))
        throw EngineError(ErrorCode::InvalidFileName,
                          QStringLiteral("El nombre de tabla \"%1\" no es válido.").arg(name));
}

bool isFile(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file in folder whose name equals fileName ignoring case. The names a table is usually
// stored under are tried first, each with one stat: the name as given, then with its extension in
// capitals, then wholly in capitals (as tables are created), then wholly in small letters. Only
// when none is there is the folder listed, and then the first matching name in byte order wins,
// so every process finds the same file.
QString findIgnoringCase(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    const QString capitalExtension =
        dot < 0 ? fileName : fileName.left(dot) + fileName.mid(dot).toUpper();
    QStringList tried;
    for (const QString &candidate :
         {fileName, capitalExtension, fileName.toUpper(), fileName.toLower()}) {
        if (tried.contains(candidate))
            continue;
        tried << candidate;
        const QString path = dir.filePath(candidate);
        if (isFile(path))
            return path;
    }
    QString found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString candidate = it.fileName();
        if (candidate.compare(fileName, Qt::CaseInsensitive) == 0 &&
            (found.isEmpty() || candidate < found))
            found = candidate;
    }
    return found.isEmpty() ? QString() : dir.filePath(found);
}

QString withDefaultExtension(const QString &name)
{
    return name.contains(QLatin1Char('.')) ? name : name + QLatin1String(".dbf");
}

QString baseOf(const QString &fileName)
{
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? fileName : fileName.left(dot);
}

void removeFile(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        throw EngineError(ErrorCode::FileNoAccess,
                          QStringLiteral("No se puede borrar el fichero \"%1\".").arg(path));
}

void removeCompanions(const QString &folder, const QString &tablePath)
{
    const QString base = baseOf(QFileInfo(tablePath).fileName());
    for (const char *ext : {".mdx", ".dbt"}) {
        const QString companion = findIgnoringCase(folder, base + QLatin1String(ext));
        if (!companion.isEmpty())
            removeFile(companion);
    }
}

void renameInto(const QString &from, const QString &to, const QString &tablePath)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw EngineError(ErrorCode::FileNoAccess,
                          QStringLiteral("No se puede crear la tabla \"%1\".").arg(tablePath));
}

// Puts a built file in place unless one of that name is there already (then false): a hard link
// never replaces. A file system without hard links falls back on a rename after a check.
bool placeWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    if (::link(source.constData(), target.constData()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (QFileInfo::exists(to))
        return false;
    if (std::rename(source.constData(), target.constData()) != 0)
        throw EngineError(ErrorCode::FileNoAccess,
                          QStringLiteral("No se puede crear la tabla \"%1\".").arg(to));
    return true;
}

} // namespace

QString findTableFile(const QString &folder, const QString &name)
{
    const QFileInfo whole(name);
    if (whole.isAbsolute()) { // a table name that carries its own folder
        checkName(whole.fileName());
        return findIgnoringCase(whole.path(), withDefaultExtension(whole.fileName()));
    }
    checkName(name);
    return findIgnoringCase(folder, withDefaultExtension(name));
}

bool tableExists(const QString &folder, const QString &name)
{
    return !findTableFile(folder, name).isEmpty();
}

QString tableFileName(const QString &name) { return withDefaultExtension(name).toUpper(); }

QString createTable(const QString &folder, const TableLayout &layout, const CreateOptions &options)
{
    checkName(layout.name);
    if (!QFileInfo(folder).isDir())
        throw EngineError(ErrorCode::FileNoAccess,
                          QStringLiteral("No existe la carpeta \"%1\".").arg(folder));
    requireSafeFolderAt(folder);
    DbfHeader header = dbf::headerFromFields(
        layout.fields, options.codePage == text::CodePage::Cp850 ? dbf::kLanguageCp850
                                                                 : dbf::kLanguageWindows1252);
    header.lastUpdate = QDate::currentDate();
    header.incarnation = dbf::newIncarnation();
    // Byte 31 of a field's descriptor marks a field that is a tag's whole key.
    for (FieldDescriptor &d : header.fields) {
        for (const IndexDef &tag : layout.indexes) {
            if (tag.expression.trimmed().compare(QString::fromLatin1(d.name),
                                                 Qt::CaseInsensitive) == 0)
                d.indexFlag = 1;
        }
    }

    const QString fileName = tableFileName(layout.name);
    const QString path = QDir(folder).filePath(fileName);
    const QString existing = findTableFile(folder, layout.name);
    if (!existing.isEmpty()) {
        if (!options.overwrite)
            throw EngineError(ErrorCode::TableExists,
                              QStringLiteral("La tabla \"%1\" ya existe.").arg(existing));
        if (TableFile::isOpenInProcess(existing))
            throw EngineError(ErrorCode::FileInUse,
                              QStringLiteral("La tabla \"%1\" está en uso.").arg(existing));
    }

    // Both files are built in a work folder beside the table (same file system) and put in place
    // index first, table last: whoever finds the table finds its index beside it.
    SwapWork work(folder);
    const QString built = work.workPath(fileName);
    {
        File file;
        file.create(built);
        QByteArray bytes = dbf::encodeHeader(header);
        bytes.append(dbf::kEndOfFile);
        file.write(0, bytes.constData(), bytes.size());
        file.sync();
    }
    QString builtIndex;
    if (!layout.indexes.isEmpty()) {
        ProductionIndex::create(built, layout.indexes);
        builtIndex = productionIndexPath(built, true);
    }
    const QString indexPath =
        builtIndex.isEmpty() ? QString() : QDir(folder).filePath(QFileInfo(builtIndex).fileName());

    if (!existing.isEmpty()) { // replacing on purpose: the old pair goes, the new one comes
        removeCompanions(folder, existing);
        if (existing != path)
            removeFile(existing);
        if (!builtIndex.isEmpty())
            renameInto(builtIndex, indexPath, path);
        renameInto(built, path, path);
        return path;
    }
    if (!builtIndex.isEmpty() && !placeWithoutReplacing(builtIndex, indexPath)) {
        // An index is there already: another creator's, just put in place before its table, or
        // one left by a creator that died before its table. Only the table decides.
        if (!findTableFile(folder, layout.name).isEmpty())
            throw EngineError(ErrorCode::TableExists,
                              QStringLiteral("La tabla \"%1\" ya existe.").arg(path));
        renameInto(builtIndex, indexPath, path);
    }
    if (!placeWithoutReplacing(built, path))
        throw EngineError(ErrorCode::TableExists,
                          QStringLiteral("La tabla \"%1\" ya existe.").arg(path));
    return path;
}

void checkDataFolder(const QString &folder) { requireSafeFolderAt(folder); }

void deleteTable(const QString &folder, const QString &name)
{
    // Held for exclusive use and removed together with its index (maintenance.cpp).
    dropTable(folder, name);
}

QString findIndexFile(const QString &tablePath) { return productionIndexPath(tablePath, true); }

} // namespace db
