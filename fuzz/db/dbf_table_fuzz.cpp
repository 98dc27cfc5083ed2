// libFuzzer target: any bytes as a table file. Opening, scanning every field of every record and
// rewriting the first record must end in success or an EngineError, never in a crash or a read
// outside the file.
#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("FUZZ.DBF"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        db::Table t;
        t.setDatabaseName(dir.path());
        t.setTableName(QStringLiteral("fuzz"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            for (int i = 0; i < t.fieldCount(); ++i)
                (void)t.field(i).asString();
        (void)t.recordCount();
        t.first();
        if (!t.isEmpty()) {
            t.edit();
            for (int i = 0; i < t.fieldCount(); ++i)
                t.field(i).setAsString(t.field(i).asString());
            t.post();
        }
        t.append();
        t.post();
    } catch (const db::EngineError &) {
    }
    return 0;
}
