#include "platform/db/exclusiveuse.h"

#include "platform/db/error.h"

namespace db {

ExclusiveUse::ExclusiveUse(const QString &path) : path_(path)
{
    if (TableFile::isOpenInProcess(path))
        throw EngineError(ErrorCode::FileInUse, QStringLiteral("La tabla \"%1\" está en uso.").arg(path));
    file_ = TableFile::open(path);
}

ExclusiveUse::~ExclusiveUse() = default;

} // namespace db
