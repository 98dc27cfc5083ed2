#include "platform/db/textorder.h"

#include "platform/db/keyorder.h"
#include "platform/text/codepage.h"

#include <QByteArray>

namespace db {

namespace {

QByteArray clave(const QString &texto, int ancho)
{
    QByteArray bytes = text::fromUnicode(texto, text::CodePage::Windows1252);
    if (bytes.size() > ancho)
        bytes.truncate(ancho);
    else if (bytes.size() < ancho)
        bytes.append(ancho - bytes.size(), ' ');
    return bytes;
}

} // namespace

int compareTextKeys(const QString &a, const QString &b, int width)
{
    const QByteArray ka = clave(a, width), kb = clave(b, width);
    return compareCharKeys(reinterpret_cast<const unsigned char *>(ka.constData()),
                           reinterpret_cast<const unsigned char *>(kb.constData()), width);
}

int compareTextKeysPrimary(const QString &a, const QString &b, int width)
{
    const QByteArray ka = clave(a, width), kb = clave(b, width);
    return comparePrimary(reinterpret_cast<const unsigned char *>(ka.constData()),
                          reinterpret_cast<const unsigned char *>(kb.constData()), width);
}

QByteArray textSortKey(const QString &text, int width)
{
    const QByteArray k = clave(text, width);
    QByteArray salida(sortKeyLength(KeyType::Character, width), '\0');
    makeSortKey(KeyType::Character, reinterpret_cast<const unsigned char *>(k.constData()), width,
                false, reinterpret_cast<unsigned char *>(salida.data()));
    return salida;
}

} // namespace db
