#include "platform/db/textkey.h"

#include "platform/db/keyorder.h"
#include "platform/text/codepage.h"

namespace db {

namespace {

QByteArray StoredKey(const QString &text, int width)
{
    QByteArray bytes = text::fromUnicode(text).left(width);
    if (bytes.size() < width)
        bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

} // namespace

int compareTextKeys(const QString &a, const QString &b, int width)
{
    if (width <= 0)
        return 0;
    const QByteArray ka = StoredKey(a, width), kb = StoredKey(b, width);
    return compareCharKeys(reinterpret_cast<const unsigned char *>(ka.constData()),
                           reinterpret_cast<const unsigned char *>(kb.constData()), width);
}

} // namespace db
