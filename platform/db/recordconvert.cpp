#include "platform/db/recordconvert.h"

#include "platform/db/dbfvalue.h"
#include "platform/db/error.h"

#include <cstring>

namespace db {
namespace {

text::CodePage pageOf(const DbfHeader &h)
{
    return dbf::isCp850Driver(h.languageDriver) ? text::CodePage::Cp850
                                                : text::CodePage::Windows1252;
}

bool isNumber(FieldType t) { return t == FieldType::Numeric || t == FieldType::Float; }

QString trimmedLatin(QByteArrayView raw)
{
    return QString::fromLatin1(raw.data(), raw.size()).trimmed();
}

} // namespace

RecordConverter::RecordConverter(const DbfHeader &source, const DbfHeader &destination,
                                 QList<int> sourceOf)
        : source_(source), destination_(destination), sourceOf_(std::move(sourceOf))
{
}

void RecordConverter::convert(const char *source, char *destination) const
{
    std::memset(destination, ' ', size_t(destination_.recordLength));
    destination[0] = source[0];
    const text::CodePage fromPage = pageOf(source_);
    const text::CodePage toPage = pageOf(destination_);
    for (int i = 0; i < destination_.fields.size(); ++i) {
        const FieldDescriptor &to = destination_.fields[i];
        char *out = destination + to.offset;
        const int from = sourceOf_.value(i, -1);
        if (from < 0)
            continue;
        const FieldDescriptor &f = source_.fields[from];
        const QByteArrayView raw(source + f.offset, f.width);
        if (dbf::isBlank(raw))
            continue;
        const bool sameShape =
            f.type == to.type && f.width == to.width && f.decimals == to.decimals;
        if (sameShape && (f.type != FieldType::Character || fromPage == toPage)) {
            std::memcpy(out, raw.data(), size_t(to.width));
            continue;
        }
        auto outOfRange = [&]() {
            return EngineError(ErrorCode::ValueOutOfRange,
                               QStringLiteral("El valor \"%1\" no cabe en el campo %2 (%3,%4).")
                                   .arg(trimmedLatin(raw), QString::fromLatin1(to.name))
                                   .arg(to.width)
                                   .arg(to.decimals));
        };
        switch (to.type) {
        case FieldType::Character: {
            QString value;
            if (f.type == FieldType::Character)
                value = dbf::decodeText(raw, fromPage);
            else
                value = trimmedLatin(raw);
            dbf::encodeText(value, toPage, out, to.width);
            break;
        }
        case FieldType::Numeric:
        case FieldType::Float: {
            double v = 0;
            bool ok = false;
            if (isNumber(f.type))
                ok = dbf::parseStoredNumber(raw, &v);
            else if (f.type == FieldType::Character)
                ok = dbf::parseNumberText(dbf::decodeText(raw, fromPage), &v);
            if (ok && !dbf::encodeNumber(v, to.width, to.decimals, out))
                throw outOfRange();
            break;
        }
        case FieldType::Date: {
            QDate d;
            bool ok = false;
            if (f.type == FieldType::Date) {
                ok = dbf::parseStoredDate(raw, &d);
            } else if (f.type == FieldType::Character) {
                const QString t = dbf::decodeText(raw, fromPage).trimmed();
                ok = dbf::parseStoredDate(QByteArrayView(t.toLatin1()), &d) ||
                     dbf::parseDateText(t, &d);
            }
            if (ok && d.isValid())
                dbf::encodeDate(d, out);
            break;
        }
        case FieldType::Logical: {
            int v = -2;
            if (f.type == FieldType::Logical)
                v = dbf::parseStoredLogical(raw[0]);
            else if (f.type == FieldType::Character)
                v = dbf::parseLogicalText(dbf::decodeText(raw, fromPage).trimmed());
            if (v == 0 || v == 1)
                out[0] = dbf::encodeLogical(v);
            break;
        }
        case FieldType::Memo:
            break;
        }
    }
}

} // namespace db
