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
}

ExclusiveUse::~ExclusiveUse() = default;

} // namespace db
