/*
 * Keeps the QString beside the runtime_error text, so message() needs no conversion.
 */
#include "platform/db/error.h"

namespace db {

EngineError::EngineError(int code, const QString &message)
        : std::runtime_error(message.toStdString()), code_(code), message_(message)
{
}

} // namespace db
