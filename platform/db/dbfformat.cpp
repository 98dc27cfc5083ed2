/*
 * Translates between the raw header bytes of a table file and a DbfHeader, and builds the header
 * of a new table from field definitions. declaredHeaderLength tells from the first 32 bytes how
 * long the header is; parseHeader then takes the whole of it and throws at the first
 * inconsistency, so a header it returns has fields that fill the record exactly and records that
 * fit in the file. headerFromFields accepts less than parseHeader does, so some tables can be read
 * that could not be created here. encodeHeader writes what parseHeader reads, byte for byte at the
 * same places.
 */
#include "platform/db/dbfformat.h"

#include <QRandomGenerator>

#include "platform/db/error.h"

#include <QDateTime>
#include <QSet>

namespace db::dbf {
namespace {

// These four helpers check no bounds: callers make sure of the size first. The offsets need no
// alignment.
quint16 u16(QByteArrayView b, int at) { return qFromLittleEndian<quint16>(b.data() + at); }

quint32 u32(QByteArrayView b, int at) { return qFromLittleEndian<quint32>(b.data() + at); }

void put16(QByteArray &b, int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }

void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

// Never returns, so the code after a failed check can rely on what was checked.
[[noreturn]] void corrupt(const QString &path, const QString &why)
{
    throw EngineError(ErrorCode::TableCorrupt,
                      QStringLiteral("La tabla \"%1\" está dañada: %2.").arg(path, why));
}

// The memo versions pass here; a table is refused for memos only when parseHeader meets a field of
// type 'M'.
bool knownVersion(quint8 v)
{
    // dBASE III and IV without memo, and with a .dbt memo (III, IV).
    return v == 0x03 || v == 0x83 || v == 0x8B;
}

bool validNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// The result is not judged here and may be anything from 0 to 65535; parseHeader decides whether
// it makes sense.
int declaredHeaderLength(QByteArrayView prefix, const QString &path)
{
    if (prefix.size() < kPrefixSize)
        corrupt(path, QStringLiteral("el fichero es más corto que la cabecera"));
    return u16(prefix, 8);
}

bool isCp850Driver(quint8 d)
{
    switch (d) {
    case 0x02:
    case 0x0A:
    case 0x0E:
    case 0x10:
    case 0x12:
    case 0x14:
    case 0x16:
    case 0x1A:
    case 0x1D:
    case 0x25:
    case 0x37:
        return true;
    default:
        return false;
    }
}

DbfHeader parseHeader(QByteArrayView b, qint64 fileSize, const QString &path)
{
    if (b.size() < kPrefixSize || fileSize < kPrefixSize)
        corrupt(path, QStringLiteral("el fichero es más corto que la cabecera"));
    DbfHeader h;
    h.version = quint8(b[0]);
    if (!knownVersion(h.version))
        throw EngineError(ErrorCode::TableCorrupt,
                          QStringLiteral("\"%1\" no es una tabla dBASE (versión 0x%2).")
                              .arg(path)
                              .arg(h.version, 2, 16, QLatin1Char('0')));
    // Byte 124 means 2024. An impossible month or day gives an invalid QDate and is not treated as
    // damage.
    h.lastUpdate = QDate(1900 + quint8(b[1]), quint8(b[2]), quint8(b[3]));
    h.recordCount = u32(b, 4);
    h.headerLength = u16(b, kOffsetHeaderLength);
    h.recordLength = u16(b, kOffsetRecordLength);
    h.productionIndex = b[kOffsetProductionIndex] != 0;
    h.languageDriver = quint8(b[kOffsetLanguage]);
    h.incarnation = u32(b, kOffsetIncarnation);

    // The least possible header is 65 bytes: the prefix, one descriptor and the terminator.
    if (h.headerLength < kPrefixSize + kDescriptorSize + 1)
        corrupt(path,
                QStringLiteral("la longitud de cabecera %1 no es válida").arg(h.headerLength));
    // Both limits matter: the loop below reads b up to headerLength, and the records are later
    // located in the file from it.
    if (h.headerLength > fileSize || h.headerLength > b.size())
        corrupt(path, QStringLiteral("la cabecera declara %1 bytes y el fichero es más corto")
                          .arg(h.headerLength));
    // The shortest record is the deletion flag and a field of one byte.
    if (h.recordLength < 2)
        corrupt(path,
                QStringLiteral("la longitud de registro %1 no es válida").arg(h.recordLength));

    QSet<QByteArray> names;
    // Byte 0 of a record is the deletion flag, so the first field starts at 1.
    int offset = 1;
    int at = kPrefixSize;
    for (;;) {
        // The order of these tests keeps the reads inside the header: first that a byte is left,
        // then whether it is the terminator, which needs no 32 bytes after it, and only then that
        // a whole descriptor fits. Bytes between the terminator and headerLength are ignored.
        if (at >= h.headerLength)
            corrupt(path, QStringLiteral("falta el final de la lista de campos"));
        if (b[at] == kFieldTerminator)
            break;
        if (at + kDescriptorSize > h.headerLength)
            corrupt(path, QStringLiteral("la descripción de un campo sobrepasa la cabecera"));
        const QByteArrayView d = b.sliced(at, kDescriptorSize);
        FieldDescriptor f;
        int len = 0;
        // Looks at 11 bytes at most; a name with no zero among them ends with len 11 and is
        // refused.
        while (len <= kMaxFieldNameLength && d[len] != '\0')
            ++len;
        if (len == 0 || len > kMaxFieldNameLength)
            corrupt(
                path,
                QStringLiteral("el campo %1 no tiene un nombre válido").arg(h.fields.size() + 1));
        f.name = d.first(len).toByteArray();
        for (char c : f.name) {
            if (validNameChar(c))
                continue;
            // Old MS-DOS tables name fields "%IVA1": read, but never written (see the header).
            if (c <= ' ' || c > '~')
                corrupt(path, QStringLiteral("el campo %1 no tiene un nombre válido")
                                  .arg(h.fields.size() + 1));
            // Only the first such field is noted. It is not in the list yet, hence the + 1.
            if (h.readOnlyNameField == 0)
                h.readOnlyNameField = int(h.fields.size()) + 1;
        }
        // Names differing only in case count as repeated, but the field keeps its name as stored.
        const QByteArray upper = f.name.toUpper();
        if (names.contains(upper))
            corrupt(path,
                    QStringLiteral("el campo %1 está repetido").arg(QString::fromLatin1(f.name)));
        names.insert(upper);
        const char type = d[11];
        f.width = quint8(d[16]);
        f.decimals = quint8(d[17]);
        f.indexFlag = quint8(d[31]);
        const QString fname = QString::fromLatin1(f.name);
        switch (type) {
        case 'C':
            // Width byte 44 with decimals byte 1 makes 1 * 256 + 44 = 300 characters. The decimals
            // are cleared afterwards because that byte has been used up as width.
            f.type = FieldType::Character;
            // Clipper and FoxPro keep the high byte of a long text's width in the decimals byte.
            f.width |= f.decimals << 8;
            f.decimals = 0;
            if (f.width < 1)
                corrupt(path, QStringLiteral("el campo %1 tiene longitud 0").arg(fname));
            break;
        case 'N':
        case 'F':
            f.type = type == 'N' ? FieldType::Numeric : FieldType::Float;
            // Looser than headerFromFields: widths up to 32 are read, and a width of 5 may have 4
            // decimals.
            if (f.width < 1 || f.width > 32 || (f.decimals > 0 && f.decimals >= f.width))
                corrupt(path,
                        QStringLiteral("el campo %1 tiene una longitud o decimales no válidos")
                            .arg(fname));
            break;
        case 'D':
            f.type = FieldType::Date;
            if (f.width != 8)
                corrupt(path,
                        QStringLiteral("el campo de fecha %1 no tiene longitud 8").arg(fname));
            f.decimals = 0;
            break;
        case 'L':
            f.type = FieldType::Logical;
            if (f.width != 1)
                corrupt(path, QStringLiteral("el campo lógico %1 no tiene longitud 1").arg(fname));
            f.decimals = 0;
            break;
        case 'M':
            throw EngineError(
                ErrorCode::UnsupportedField,
                QStringLiteral(
                    "La tabla \"%1\" tiene el campo memo %2, que este programa no utiliza.")
                    .arg(path, fname));
        default:
            throw EngineError(
                ErrorCode::UnsupportedField,
                QStringLiteral("La tabla \"%1\" tiene el campo %2 de un tipo no admitido (%3).")
                    .arg(path, fname, QString::fromLatin1(QByteArray(1, type).toHex())));
        }
        f.offset = offset;
        offset += f.width;
        // Checked at each field, so the error comes before a field outside the record is added;
        // the test after the loop also refuses a record with bytes left over.
        if (offset > h.recordLength)
            corrupt(path, QStringLiteral("los campos no caben en la longitud de registro"));
        h.fields.append(f);
        at += kDescriptorSize;
    }
    if (h.fields.isEmpty())
        corrupt(path, QStringLiteral("no tiene campos"));
    if (offset != h.recordLength)
        corrupt(path, QStringLiteral("la longitud de registro no corresponde a sus campos"));
    // Computed in 64 bits, as count times length can exceed 32. Two fields (header 97) and 10
    // records of 20 bytes need 297 bytes; a longer file passes, which leaves room for the
    // end-of-file byte.
    const qint64 needed = qint64(h.headerLength) + qint64(h.recordCount) * h.recordLength;
    if (needed > fileSize)
        corrupt(path, QStringLiteral("la cabecera declara %1 registros y el fichero contiene %2")
                          .arg(h.recordCount)
                          .arg((fileSize - h.headerLength) / h.recordLength));
    return h;
}

QDate today()
{
    static qint64 lookedAt = 0;
    static QDate date;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A clock set back makes now smaller than lookedAt; without that test the old date would stay
    // until the clock caught up.
    if (!date.isValid() || now - lookedAt >= 1000 || now < lookedAt) {
        date = QDate::currentDate();
        lookedAt = now;
    }
    return date;
}

// Index 0 here is byte 1 of the header, so the count goes at 3. 5 March 2024 gives 124, 3, 5; a
// null date or a year outside 1900-2155 leaves three zeros, which parseHeader reads as no date.
QByteArray encodeDateAndCount(QDate date, quint32 recordCount)
{
    QByteArray b(7, '\0');
    int year = 0, month = 0, day = 0;
    if (date.isValid())
        date.getDate(&year, &month, &day); // one conversion where year(), month(), day() made three
    if (year >= 1900 && year <= 1900 + 255) {
        b[0] = char(year - 1900);
        b[1] = char(month);
        b[2] = char(day);
    }
    put32(b, 3, recordCount);
    return b;
}

QByteArray encodeHeader(const DbfHeader &h)
{
    // Taken from the number of fields, not from h.headerLength.
    const int length = kPrefixSize + kDescriptorSize * int(h.fields.size()) + 1;
    // Bytes not set below stay zero, among them the change counter, the durable mark and the
    // writing flags, which DbfHeader does not carry. Written over the header of a table in use,
    // these bytes would reset them.
    QByteArray b(length, '\0');
    b[0] = char(h.version);
    b.replace(1, 7, encodeDateAndCount(h.lastUpdate, h.recordCount));
    put16(b, 8, quint16(length));
    put16(b, 10, quint16(h.recordLength));
    b[kOffsetProductionIndex] = h.productionIndex ? 1 : 0;
    b[kOffsetLanguage] = char(h.languageDriver);
    for (int i = 0; i < 4; ++i)
        b[kOffsetIncarnation + i] = char((h.incarnation >> (8 * i)) & 0xFF);
    int at = kPrefixSize;
    for (const FieldDescriptor &f : h.fields) {
        // The zeros already in b end the name: with at most 10 characters, the eleventh byte stays
        // zero as parseHeader needs.
        for (int i = 0; i < f.name.size() && i < kMaxFieldNameLength; ++i)
            b[at + i] = f.name[i];
        // The enumerator's value is stored as it is, so it has to be the letter parseHeader
        // switches on.
        b[at + 11] = char(f.type);
        b[at + 16] = char(f.width & 0xFF);
        // The reverse of the split width in parseHeader: 300 is stored as 44 and 1.
        b[at + 17] = char(f.type == FieldType::Character ? (f.width >> 8) : f.decimals);
        b[at + 31] = char(f.indexFlag);
        at += kDescriptorSize;
    }
    b[at] = kFieldTerminator;
    return b;
}

quint32 newIncarnation()
{
    quint32 v = 0;
    // 0 stands for a file without an incarnation, so a 0 is drawn again.
    while (v == 0)
        v = QRandomGenerator::global()->generate();
    return v;
}

// Date, record count and incarnation keep their defaults; whoever creates the file fills them in.
DbfHeader headerFromFields(const QList<FieldDef> &fields, quint8 languageDriver)
{
    auto bad = [](const QString &why) {
        throw EngineError(ErrorCode::InvalidParameter,
                          QStringLiteral("Definición de tabla no válida: %1.").arg(why));
    };
    DbfHeader h;
    h.languageDriver = languageDriver;
    if (fields.isEmpty())
        bad(QStringLiteral("no tiene campos"));
    if (fields.size() > 255)
        bad(QStringLiteral("tiene más de 255 campos"));
    QSet<QByteArray> names;
    int offset = 1;
    for (const FieldDef &def : fields) {
        FieldDescriptor f;
        // Capitals come before the comparison, so "iva" and "IVA" are repeated. Accented letters
        // are refused by validNameChar.
        f.name = def.name.toLatin1().toUpper();
        if (f.name.isEmpty() || f.name.size() > kMaxFieldNameLength)
            bad(QStringLiteral("el nombre de campo \"%1\" no es válido").arg(def.name));
        for (char c : f.name)
            if (!validNameChar(c))
                bad(QStringLiteral("el nombre de campo \"%1\" no es válido").arg(def.name));
        if (names.contains(f.name))
            bad(QStringLiteral("el campo %1 está repetido").arg(def.name));
        names.insert(f.name);
        f.type = def.type;
        f.width = def.width;
        f.decimals = 0;
        switch (def.type) {
        case FieldType::Character:
            if (def.width < 1 || def.width > kMaxCharacterWidth)
                bad(QStringLiteral("el campo %1 debe tener entre 1 y 254 caracteres")
                        .arg(def.name));
            break;
        case FieldType::Numeric:
        case FieldType::Float:
            // Decimals need room for the point and one digit before it: a width of 5 allows 3
            // decimals ("9.999"), not 4.
            if (def.width < 1 || def.width > kMaxNumericWidth || def.decimals < 0 ||
                (def.decimals > 0 && def.decimals > def.width - 2))
                bad(QStringLiteral("el campo numérico %1 tiene una longitud o decimales no válidos")
                        .arg(def.name));
            f.decimals = def.decimals;
            break;
        // Dates and logicals have one possible width, so the one in the definition is ignored.
        case FieldType::Date:
            f.width = 8;
            break;
        case FieldType::Logical:
            f.width = 1;
            break;
        case FieldType::Memo:
            throw EngineError(
                ErrorCode::UnsupportedField,
                QStringLiteral("Los campos memo no se admiten (campo %1).").arg(def.name));
        }
        f.offset = offset;
        offset += f.width;
        h.fields.append(f);
    }
    // The file keeps the record length in two bytes; encodeHeader would cut a larger one.
    if (offset > 0xFFFF)
        bad(QStringLiteral("el registro es demasiado largo"));
    // Having started at 1, offset now counts the flag too: fields of 10 and 8 bytes give 19.
    h.recordLength = offset;
    h.headerLength = kPrefixSize + kDescriptorSize * int(h.fields.size()) + 1;
    return h;
}

} // namespace db::dbf
