#include "platform/db/catalog.h"

#include "platform/db/dbfformat.h"
#include "platform/db/error.h"
#include "platform/db/mdxindex.h"
#include "platform/db/file.h"
#include "platform/db/maintenance.h"
#include "platform/db/tablefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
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

// The file in folder whose name equals fileName ignoring case; an exact match wins.
QString findIgnoringCase(const QString &folder, const QString &fileName)
{
    const QString exact = QDir(folder).filePath(fileName);
    if (QFileInfo(exact).isFile())
        return exact;
    QString found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString candidate = it.fileName();
        if (candidate.compare(fileName, Qt::CaseInsensitive) == 0 && (found.isEmpty() || candidate < found))
            found = candidate;
    }
    return found.isEmpty() ? QString() : QDir(folder).filePath(found);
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

QString tableFileName(const QString &name)
{
    return withDefaultExtension(name).toUpper();
}

QString createTable(const QString &folder, const TableLayout &layout, const CreateOptions &options)
{
    checkName(layout.name);
    if (!QFileInfo(folder).isDir())
        throw EngineError(ErrorCode::FileNoAccess,
                          QStringLiteral("No existe la carpeta \"%1\".").arg(folder));
    DbfHeader header = dbf::headerFromFields(layout.fields, options.codePage == text::CodePage::Cp850
                                                                ? dbf::kLanguageCp850
                                                                : dbf::kLanguageWindows1252);
    header.lastUpdate = QDate::currentDate();
    // Byte 31 of a field's descriptor marks a field that is a tag's whole key.
    for (FieldDescriptor &d : header.fields) {
        for (const IndexDef &tag : layout.indexes) {
            if (tag.expression.trimmed().compare(QString::fromLatin1(d.name), Qt::CaseInsensitive) == 0)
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

    // Written under a temporary name and renamed, so the table is never seen half-written.
    const QString temp = QDir(folder).filePath(
        QStringLiteral(".%1.%2.tmp").arg(fileName).arg(QCoreApplication::applicationPid()));
    QFile::remove(temp);
    {
        File file;
        file.create(temp);
        try {
            QByteArray bytes = dbf::encodeHeader(header);
            bytes.append(dbf::kEndOfFile);
            file.write(0, bytes.constData(), bytes.size());
            file.sync();
        } catch (...) {
            file.close();
            QFile::remove(temp);
            throw;
        }
    }
    if (!existing.isEmpty()) {
        removeCompanions(folder, existing);
        if (existing != path)
            removeFile(existing);
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        throw EngineError(ErrorCode::FileNoAccess,
                          QStringLiteral("No se puede crear la tabla \"%1\".").arg(path));
    }
    if (!layout.indexes.isEmpty()) {
        try {
            ProductionIndex::create(path, layout.indexes);
        } catch (...) {
            removeFile(path);
            removeCompanions(folder, path);
            throw;
        }
    }
    return path;
}

void deleteTable(const QString &folder, const QString &name)
{
    // Held for exclusive use and removed together with its index (maintenance.cpp).
    dropTable(folder, name);
}

} // namespace db
