#include "platform/db/restructure.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/fileswap.h"
#include "platform/db/keyexpr.h"
#include "platform/db/maintenanceimpl.h"
#include "platform/db/mdxfile.h"
#include "platform/db/mdxindex.h"
#include "platform/db/recordconvert.h"

#include <QFileInfo>

namespace db {

void restructureTable(const QString &folder, const QString &name, const QList<FieldChange> &fields,
                      const QList<IndexDef> &tags)
{
    completePendingSwaps(folder);
    const QString path = findTableFile(folder, name);
    if (path.isEmpty())
        throw EngineError(ErrorCode::TableNotFound,
                          QStringLiteral("No existe la tabla \"%1\" en \"%2\".").arg(name, folder));
    ExclusiveUse use(path);
    TableFile &file = use.file();
    const DbfHeader &old = file.header();

    QList<FieldDef> defs;
    QList<int> sourceOf;
    for (const FieldChange &c : fields) {
        int found = -1;
        if (!c.from.isEmpty()) {
            for (int i = 0; i < old.fields.size(); ++i) {
                if (QString::fromLatin1(old.fields[i].name).compare(c.from, Qt::CaseInsensitive) ==
                    0)
                    found = i;
            }
            if (found < 0)
                throw EngineError(
                    ErrorCode::FieldNotFound,
                    QStringLiteral("La tabla \"%1\" no tiene el campo %2.").arg(path, c.from));
        }
        FieldDef d = c.def;
        d.name = d.name.trimmed().toUpper();
        defs << d;
        sourceOf << found;
    }
    DbfHeader header = dbf::headerFromFields(defs, old.languageDriver);
    for (FieldDescriptor &d : header.fields) {
        for (const IndexDef &tag : tags) {
            if (tag.expression.trimmed().compare(QString::fromLatin1(d.name),
                                                 Qt::CaseInsensitive) == 0)
                d.indexFlag = 1;
        }
    }
    // Tags are checked against the new fields before anything is written.
    for (const IndexDef &tag : tags)
        KeyExpression::parse(tag.expression, defs);

    QString storedName;
    if (old.productionIndex) {
        const QString mdxPath = productionIndexPath(path, true);
        try {
            if (!mdxPath.isEmpty())
                storedName = MdxFile::open(openMdxFileStorage(mdxPath, false), fieldDefsOf(old))
                                 ->tableName();
        } catch (const EngineError &) {
            // A damaged old index is simply replaced.
        }
    }

    const RecordConverter converter(old, header, sourceOf);
    replaceTable(use, header, tags, storedName, [&](TableWriter &w) {
        QByteArray out(header.recordLength, ' ');
        forEachRecord(file, [&](quint32, const char *rec) {
            if (rec[0] == dbf::kDeletedFlag)
                return;
            converter.convert(rec, out.data());
            w.append(out);
        });
    });
}

} // namespace db
