#include "platform/db/order.h"

#include "platform/db/tablefile.h"

namespace db {

quint32 NaturalOrder::first() { return file_.recordCount() > 0 ? 1 : 0; }

quint32 NaturalOrder::last() { return file_.recordCount(); }

quint32 NaturalOrder::next(quint32 recNo, QByteArrayView)
{
    return recNo < file_.recordCount() ? recNo + 1 : 0;
}

quint32 NaturalOrder::prior(quint32 recNo, QByteArrayView)
{
    if (recNo > file_.recordCount() + 1)
        return file_.recordCount();
    return recNo > 1 ? recNo - 1 : 0;
}

bool NaturalOrder::contains(quint32 recNo, QByteArrayView)
{
    return recNo >= 1 && recNo <= file_.recordCount();
}

} // namespace db
