#include "core/crc.h"

#include "platform/text/codepage.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace {

const QString kPrefijo = QStringLiteral("PBKDF2-SHA256");
constexpr int kBytesSal = 16;
constexpr int kBytesClave = 32;
// A stored text asking for more is damaged (or hostile): checking it would hang the window.
constexpr int kIteracionesMaximas = 10000000;

const std::array<quint32, 256> &TablaCRC()
{
    static const std::array<quint32, 256> tabla = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return tabla;
}

QByteArray Base64(const QByteArray &datos)
{
    return datos.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals);
}

QByteArray Derivar(const QString &clave, const QByteArray &sal, int iteraciones)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, clave.toUtf8(), sal,
                                              iteraciones, kBytesClave);
}

// Compares without stopping at the first difference, so the time says nothing of the key.
bool MismosBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diferencia = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diferencia |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diferencia == 0;
}

} // namespace

QString TextoCRC(const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return QString();
    const auto &tabla = TablaCRC();
    quint32 c = 0;
    for (const char b : text::fromUnicode(texto))
        c = tabla[(static_cast<quint8>(b) ^ c) & 0xFF] ^ (c >> 8);
    static const char digitos[] = "0123456789ABCDEF";
    QString resultado;
    for (int i = 0; i < 8; ++i) {
        resultado += QLatin1Char(digitos[c & 0xF]);
        c >>= 4;
    }
    return resultado;
}

QString TextoClave(const QString &clave)
{
    if (clave.trimmed().isEmpty())
        return QString();
    QByteArray sal(kBytesSal, '\0');
    QRandomGenerator::system()->generate(sal.begin(), sal.end());
    return QStringList{kPrefijo, QString::number(IteracionesClave),
                       QString::fromLatin1(Base64(sal)),
                       QString::fromLatin1(Base64(Derivar(clave, sal, IteracionesClave)))}
        .join(u'$');
}

bool ClaveCorrecta(const QString &clave, const QString &almacenado)
{
    const QString guardado = almacenado.trimmed();
    if (guardado.isEmpty())
        return true;
    if (EsTextoAntiguo(guardado))
        return TextoCRC(clave) == guardado;
    const QStringList partes = guardado.split(u'$');
    if (partes.size() != 4 || partes[0] != kPrefijo)
        return false;
    bool ok = false;
    const int iteraciones = partes[1].toInt(&ok);
    if (!ok || iteraciones < 1 || iteraciones > kIteracionesMaximas)
        return false;
    const auto sal = QByteArray::fromBase64Encoding(partes[2].toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    const auto esperado = QByteArray::fromBase64Encoding(partes[3].toLatin1(),
                                                         QByteArray::AbortOnBase64DecodingErrors);
    if (!sal || !esperado || sal.decoded.isEmpty() || esperado.decoded.size() != kBytesClave)
        return false;
    return MismosBytes(Derivar(clave, sal.decoded, iteraciones), esperado.decoded);
}

bool EsTextoAntiguo(const QString &almacenado)
{
    const QString t = almacenado.trimmed();
    return t.size() == 8 && !t.contains(u'$');
}
