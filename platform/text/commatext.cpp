#include "platform/text/commatext.h"

namespace text {
namespace {

bool needsQuotes(const QString &item)
{
    for (const QChar c : item)
        if (c <= u' ' || c == u'"' || c == u',')
            return true;
    return false;
}

// Control characters count as blanks, so no character can stall the reader.
bool isBlank(QChar c) { return c <= u' '; }

} // namespace

QString toCommaText(const QStringList &items)
{
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.append(u',');
        const QString &item = items[i];
        if (needsQuotes(item)) {
            out.append(u'"');
            out.append(QString(item).replace(u'"', QStringLiteral("\"\"")));
            out.append(u'"');
        } else {
            out.append(item);
        }
    }
    return out;
}

QStringList fromCommaText(QStringView text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item.append(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.append(text[i++]);
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i] > u' ' && text[i] != u',')
                ++i;
            item = text.mid(start, i - start).toString();
        }
        items.append(item);
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == u',') {
            if (i + 1 == n)
                items.append(QString());
            do
                ++i;
            while (i < n && isBlank(text[i]));
        }
    }
    return items;
}

} // namespace text
