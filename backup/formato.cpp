/*
 * Turns marker names and descriptors into bytes and back, and computes the checksum kept for each
 * file. Text read from a set goes through one decoder that tries UTF-8 first and falls back to
 * Windows-1252. Reading is tolerant: a name that is no marker gives nothing, and a bad entry in
 * the file list raises a flag while the rest is still read. The encoder and the decoder of the
 * descriptor must change together, since each relies on the same apostrophes, section names and
 * comma order.
 */
#include "backup/formato.h"

#include "platform/text/codepage.h"
#include "platform/text/inifile.h"

#include <QStringDecoder>

#include <algorithm>

#include <zlib.h>

namespace resguardo {

namespace {

const QString kEmpresa = QStringLiteral("EMPRESA");
const QString kFicheros = QStringLiteral("FICHEROS");

bool EsDigito(char c) { return c >= '0' && c <= '9'; }

QString Decodificar(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error; otherwise it would be held
    // back for a next call and the fallback would not be taken.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8(bytes);
    if (!utf8.hasError())
        return texto;
    return text::toUnicode(bytes, text::CodePage::Windows1252);
}

// The INI reader removes double quotes only; values written between apostrophes lose them here.
QString SinApostrofes(const QString &valor)
{
    // Only the outer pair goes, so 'O'Neill' reads as O'Neill; the size test keeps a lone
    // apostrophe from serving as both ends.
    if (valor.size() >= 2 && valor.front() == u'\'' && valor.back() == u'\'')
        return valor.mid(1, valor.size() - 2);
    return valor;
}

} // namespace

QString NombreMarcador(const Marcador &m)
{
    return m.codigo + (m.ultimo ? QString(SignoUltimo) : QStringLiteral("+")) +
           QStringLiteral("%1").arg(m.disco, 2, 10, QChar(u'0'));
}

std::optional<Marcador> LeerMarcador(const QByteArray &nombre)
{
    qsizetype signo = 1;
    bool ultimo = false;
    // The length tells the spellings apart: five digits, a one-byte sign and two digits make 8
    // bytes, and "¬" in UTF-8 makes 9. The casts are needed because a plain char may be signed and
    // would not equal 0xAC.
    if (nombre.size() == 8 && (nombre[5] == '+' || static_cast<unsigned char>(nombre[5]) == 0xAC)) {
        ultimo = nombre[5] != '+';
    } else if (nombre.size() == 9 && static_cast<unsigned char>(nombre[5]) == 0xC2 &&
               static_cast<unsigned char>(nombre[6]) == 0xAC) {
        signo = 2;
        ultimo = true;
    } else {
        return std::nullopt;
    }
    for (int i = 0; i < 5; ++i)
        if (!EsDigito(nombre[i]))
            return std::nullopt;
    // signo is the sign's length in bytes, so the volume digits sit at 6 and 7, or at 7 and 8
    // after a UTF-8 "¬". "00012¬03" gives company 00012, volume 3, last.
    const char d1 = nombre[5 + signo], d2 = nombre[6 + signo];
    if (!EsDigito(d1) || !EsDigito(d2))
        return std::nullopt;
    const int disco = (d1 - '0') * 10 + (d2 - '0');
    if (disco == 0)
        return std::nullopt;
    return Marcador{QString::fromLatin1(nombre.left(5)), disco, ultimo};
}

QString NombreFichero(const QByteArray &nombre) { return Decodificar(nombre); }

std::optional<QString> Descriptor::Campo(const QString &nombre) const
{
    for (const auto &[clave, valor] : campos)
        if (clave.compare(nombre, Qt::CaseInsensitive) == 0)
            return valor;
    return std::nullopt;
}

QByteArray CodificarDescriptor(const Descriptor &d)
{
    text::IniFile ini;
    ini.writeString(kEmpresa, QStringLiteral("VERSION"), d.version);
    ini.writeInteger(kEmpresa, QStringLiteral("NUM_FICHEROS"), d.numFicheros);
    for (const auto &[clave, valor] : d.campos) {
        QString texto = valor;
        // An INI value ends with its line, so a break inside a field's text would cut it short;
        // each one becomes a blank and is not recovered on reading.
        texto.replace(u'\r', u' ').replace(u'\n', u' ');
        ini.writeString(kEmpresa, clave, u'\'' + texto + u'\'');
    }
    if (d.ficheros) {
        int i = 0;
        // The name goes last because it may hold commas itself. Size 1500 and CRC 0xAB12 give
        // "1500,0000AB12,name". Passing the three texts to one arg call keeps a "%1" inside a name
        // from being replaced.
        for (const FicheroCopia &f : *d.ficheros)
            ini.writeString(kFicheros, QString::number(++i),
                            QStringLiteral("%1,%2,%3")
                                .arg(QString::number(f.tamano),
                                     QStringLiteral("%1").arg(f.crc, 8, 16, QChar(u'0')).toUpper(),
                                     f.nombre));
    }
    return ini.toBytes();
}

Descriptor DecodificarDescriptor(const QByteArray &bytes)
{
    const text::IniFile ini = text::IniFile::fromText(Decodificar(bytes));
    Descriptor d;
    d.version = ini.readString(kEmpresa, QStringLiteral("VERSION"));
    d.numFicheros = ini.readInteger(kEmpresa, QStringLiteral("NUM_FICHEROS"), -1);
    for (const QString &clave : ini.readSection(kEmpresa)) {
        if (clave.compare(QStringLiteral("VERSION"), Qt::CaseInsensitive) == 0 ||
            clave.compare(QStringLiteral("NUM_FICHEROS"), Qt::CaseInsensitive) == 0)
            continue;
        d.campos.append({clave.toUpper(), SinApostrofes(ini.readString(kEmpresa, clave))});
    }
    if (ini.sectionExists(kFicheros)) {
        QList<FicheroCopia> lista;
        for (const QString &clave : ini.readSection(kFicheros)) {
            const QString valor = ini.readString(kFicheros, clave);
            // Splits at the first two commas only, leaving later ones in the name. With a comma
            // missing, both ok flags stay false and the entry counts as damaged.
            const qsizetype c1 = valor.indexOf(u','), c2 = valor.indexOf(u',', c1 + 1);
            bool ok1 = false, ok2 = false;
            FicheroCopia f;
            if (c1 > 0 && c2 > c1) {
                f.tamano = valor.left(c1).toLongLong(&ok1);
                f.crc = valor.mid(c1 + 1, c2 - c1 - 1).toUInt(&ok2, 16);
                f.nombre = valor.mid(c2 + 1);
            }
            // A name listed twice would leave another file of the set unchecked.
            if (!ok1 || !ok2 || f.tamano < 0 || f.nombre.isEmpty() ||
                std::any_of(lista.cbegin(), lista.cend(),
                            [&](const FicheroCopia &otro) { return otro.nombre == f.nombre; }))
                d.listaDanada = true;
            else
                lista.append(f);
        }
        d.ficheros = lista;
    }
    return d;
}

quint32 Crc32(quint32 crc, const char *datos, qsizetype tamano)
{
    while (tamano > 0) {
        // zlib takes the length as a uInt, narrower than qsizetype on 64-bit systems, so large
        // blocks go in pieces of at most 1 GiB; feeding each result into the next call gives the
        // same value as one pass. A file's first call passes 0 as crc.
        const uInt trozo = static_cast<uInt>(std::min<qsizetype>(tamano, 1 << 30));
        crc = static_cast<quint32>(crc32(crc, reinterpret_cast<const Bytef *>(datos), trozo));
        datos += trozo;
        tamano -= trozo;
    }
    return crc;
}

} // namespace resguardo
