#include "platform/db/exclusiveuse.h"

#include "platform/db/error.h"
#include "platform/db/tablefile.h"

namespace db {

ExclusiveUse::ExclusiveUse(const QString &path) : path_(path)
{
    // The cursors of this process would keep reading the old file after the swap, so they count
    // as users too; other processes are kept out by the exclusive open.
    if (TableFile::isOpenInProcess(path))
        throw EngineError(ErrorCode::FileInUse,
                          QStringLiteral("La tabla \"%1\" está en uso.").arg(path));
    file_ = TableFile::open(path, TableFile::OpenMode::Exclusive);
    // A table whose field names only a reader accepts ("%IVA1") is never rewritten.
    if (const int campo = file_->header().readOnlyNameField) {
        file_.reset();
        throw EngineError(ErrorCode::TableCorrupt,
                          QStringLiteral("La tabla \"%1\" está dañada: el campo %2 no tiene un "
                                         "nombre válido.")
                              .arg(path)
                              .arg(campo));
    }
}

ExclusiveUse::~ExclusiveUse() = default;

} // namespace db
