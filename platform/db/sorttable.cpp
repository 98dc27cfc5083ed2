#include "platform/db/sorttable.h"

#include "platform/db/dbfvalue.h"
#include "platform/db/error.h"
#include "platform/db/keyorder.h"
#include "platform/db/table.h"
#include "platform/db/tablefile.h"
#include "platform/db/tablewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <unistd.h>

namespace db {
namespace {

// Appends to key a form of the field's bytes that compares with memcmp in the sort's order.
void appendKey(QByteArray &key, const FieldDescriptor &f, const SortField &how, QByteArrayView raw,
               bool cp850)
{
    switch (f.type) {
    case FieldType::Character: {
        QByteArray bytes = raw.toByteArray();
        if (cp850)
            bytes = text::fromUnicode(text::toUnicode(bytes, text::CodePage::Cp850),
                                      text::CodePage::Windows1252)
                        .leftJustified(raw.size(), ' ', true);
        for (char c : bytes) {
            const std::uint16_t w = primaryWeight(static_cast<unsigned char>(c));
            key.append(char(w >> 8));
            key.append(char(w & 0xFF));
        }
        if (!how.caseInsensitive)
            key.append(bytes);
        break;
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        double v = 0;
        if (!dbf::parseStoredNumber(raw, &v)) {
            key.append(QByteArray(9, '\0'));
            break;
        }
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        bits = (bits & 0x8000000000000000ull) ? ~bits : (bits | 0x8000000000000000ull);
        key.append('\1');
        for (int i = 7; i >= 0; --i)
            key.append(char((bits >> (8 * i)) & 0xFF));
        break;
    }
    case FieldType::Date:
        key.append(raw.data(), raw.size());
        break;
    case FieldType::Logical: {
        const int v = dbf::parseStoredLogical(raw.isEmpty() ? ' ' : raw[0]);
        key.append(char(v == 1 ? 2 : v == 0 ? 1 : 0));
        break;
    }
    case FieldType::Memo:
        break;
    }
}

} // namespace

quint32 sortTable(Table &source, const QList<SortField> &fields, const QString &destPath)
{
    if (!source.isOpen())
        throw EngineError(ErrorCode::TableClosed,
                          QStringLiteral("La tabla a ordenar no está abierta."));
    TableFile &file = source.tableFile();
    const DbfHeader &h = file.header();
    for (const SortField &s : fields) {
        if (s.field < 0 || s.field >= h.fields.size())
            throw EngineError(ErrorCode::FieldNotFound,
                              QStringLiteral("La tabla \"%1\" no tiene el campo número %2.")
                                  .arg(source.tableName())
                                  .arg(s.field + 1));
    }
    if (QFileInfo::exists(destPath))
        throw EngineError(ErrorCode::TableExists,
                          QStringLiteral("La tabla \"%1\" ya existe.").arg(destPath));
    const bool cp850 = dbf::isCp850Driver(h.languageDriver);

    // Keys of the visible records, in the cursor's order.
    const Bookmark place = source.bookmark();
    std::vector<quint32> recNos;
    std::vector<QByteArray> keys;
    for (source.first(); !source.eof(); source.next()) {
        const QByteArrayView rec = source.recordBuffer();
        QByteArray key;
        for (const SortField &s : fields) {
            const FieldDescriptor &f = h.fields[s.field];
            appendKey(key, f, s, rec.sliced(f.offset, f.width), cp850);
        }
        recNos.push_back(source.recNo());
        keys.push_back(std::move(key));
    }
    if (place.isValid()) {
        try {
            source.gotoBookmark(place);
        } catch (const EngineError &) {
            source.first();
        }
    } else {
        source.first();
    }

    std::vector<quint32> order(recNos.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](quint32 a, quint32 b) { return keys[a] < keys[b]; });

    DbfHeader header = emptyCopyOf(h);
    header.productionIndex = false;
    for (FieldDescriptor &f : header.fields)
        f.indexFlag = 0;
    const QFileInfo dest(destPath);
    const QString temp = dest.dir().filePath(
        QStringLiteral(".%1.%2.sort").arg(dest.fileName()).arg(QCoreApplication::applicationPid()));
    QFile::remove(temp);
    try {
        TableWriter writer(temp, header);
        for (quint32 i : order) {
            QByteArray rec(file.record(recNos[i]), file.recordLength());
            rec[0] = dbf::kLiveFlag;
            writer.append(rec);
        }
        writer.finish();
        if (::link(QFile::encodeName(temp).constData(), QFile::encodeName(destPath).constData()) !=
            0)
            throw EngineError(QFileInfo::exists(destPath) ? ErrorCode::TableExists
                                                          : ErrorCode::FileNoAccess,
                              QStringLiteral("No se puede crear la tabla \"%1\".").arg(destPath));
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    QFile::remove(temp);
    return quint32(order.size());
}

} // namespace db

int db::compareTextPrimary(const QString &a, const QString &b)
{
    QByteArray x = text::fromUnicode(a, text::CodePage::Windows1252);
    QByteArray y = text::fromUnicode(b, text::CodePage::Windows1252);
    const qsizetype largo = std::max(x.size(), y.size());
    x = x.leftJustified(largo, ' ');
    y = y.leftJustified(largo, ' ');
    return comparePrimary(reinterpret_cast<const unsigned char *>(x.constData()),
                          reinterpret_cast<const unsigned char *>(y.constData()), int(largo));
}

namespace {

// A text as a key of a character tag of that width: Windows-1252, cut or blank-padded.
QByteArray claveTexto(const QString &texto, int ancho)
{
    QByteArray bytes = text::fromUnicode(texto, text::CodePage::Windows1252);
    if (bytes.size() > ancho)
        bytes.truncate(ancho);
    else if (bytes.size() < ancho)
        bytes.append(ancho - bytes.size(), ' ');
    return bytes;
}

} // namespace

int db::compareTextKeys(const QString &a, const QString &b, int width)
{
    const QByteArray x = claveTexto(a, width), y = claveTexto(b, width);
    return compareCharKeys(reinterpret_cast<const unsigned char *>(x.constData()),
                           reinterpret_cast<const unsigned char *>(y.constData()), width);
}

QByteArray db::textSortKey(const QString &text, int width)
{
    const QByteArray k = claveTexto(text, width);
    QByteArray salida(sortKeyLength(KeyType::Character, width), '\0');
    makeSortKey(KeyType::Character, reinterpret_cast<const unsigned char *>(k.constData()), width,
                false, reinterpret_cast<unsigned char *>(salida.data()));
    return salida;
}
