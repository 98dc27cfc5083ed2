#include "treasury/textobanco.h"

#include "core/textos.h"
#include "platform/text/codepage.h"

namespace textobanco {

namespace {

// The plain letter of an accented one, or the character itself.
QChar SinAcento(QChar c)
{
    switch (c.unicode()) {
    case u'À': case u'Á': return u'A';
    case u'È': case u'É': return u'E';
    case u'Ì': case u'Í': return u'I';
    case u'Ò': case u'Ó': return u'O';
    case u'Ù': case u'Ú': case u'Ü': return u'U';
    case u'à': case u'á': return u'a';
    case u'è': case u'é': return u'e';
    case u'ì': case u'í': return u'i';
    case u'ò': case u'ó': return u'o';
    case u'ù': case u'ú': case u'ü': return u'u';
    default: return c;
    }
}

bool EnJuegoSEPA(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    switch (u) {
    case u' ': case u'\'': case u'(': case u')': case u'+': case u',': case u'-': case u'.':
    case u'/': case u':': case u'?':
        return true;
    default:
        return false;
    }
}

} // namespace

QString TextoSEPA(const QString &texto)
{
    QString resultado;
    resultado.reserve(texto.size());
    for (QChar c : texto) {
        c = SinAcento(c);
        if (c == u'Ñ')
            c = u'N';
        else if (c == u'ñ')
            c = u'n';
        else if (c == u'Ç')
            c = u'C';
        else if (c == u'ç')
            c = u'c';
        if (EnJuegoSEPA(c))
            resultado.append(c);
    }
    return resultado;
}

QString MayusculasOEM(const QString &texto)
{
    QString resultado;
    resultado.reserve(texto.size());
    for (QChar c : texto) {
        // Windows upper-cases within its own code page: a capital outside it (µ, ÿ) is not taken.
        const QChar mayuscula = c.toUpper();
        if (mayuscula.unicode() <= 0xFF)
            c = mayuscula;
        resultado.append(SinAcento(c));
    }
    return resultado;
}

QByteArray CodificarAEB(const QString &registro)
{
    return text::fromUnicode(registro, text::CodePage::Cp850);
}

QByteArray CodificarSEPA(const QString &registro)
{
    QByteArray bytes = registro.toLatin1();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80 || registro[i].unicode() > 0xFF)
            bytes[i] = '?';
    }
    return bytes;
}

QString CCCDeIBAN(const QString &ibanEspaciado)
{
    if (ibanEspaciado.size() != 29)
        return QString();
    QString ccc = ibanEspaciado.right(24);
    ccc.remove(19, 1);
    ccc.remove(14, 1);
    ccc.insert(12, u' ');
    return ccc;
}

QString NumeroConSerie(const QString &numero)
{
    const QString serie = numero.left(3).trimmed();
    const QString resto = numero.mid(3);
    return serie.isEmpty() ? resto : serie + u'/' + resto;
}

QString Digitos(const QString &texto)
{
    return FiltrarCaracteres(u"0123456789", texto);
}

bool LeerCentimos(const QString &texto, qint64 &centimos)
{
    bool negativo = false;
    bool hayComa = false;
    QString entera, decimales;
    for (QChar c : texto) {
        if (c == u'-') {
            negativo = true;
        } else if (c == u',') {
            if (hayComa)
                return false;
            hayComa = true;
        } else if (c >= u'0' && c <= u'9') {
            (hayComa ? decimales : entera).append(c);
        }
    }
    if (entera.isEmpty() && decimales.isEmpty())
        return false;
    // Leading zeros do not count; 18 digits would not fit the amount fields anyway.
    while (entera.size() > 1 && entera.front() == u'0')
        entera.remove(0, 1);
    if (entera.size() > 16)
        return false;
    qint64 valor = entera.isEmpty() ? 0 : entera.toLongLong();
    const QString dos = (decimales + QStringLiteral("00")).left(2);
    valor = valor * 100 + dos.toLongLong();
    if (decimales.size() > 2 && decimales[2] >= u'5')
        ++valor;
    centimos = negativo ? -valor : valor;
    return true;
}

QString FormatoCentimos(qint64 centimos)
{
    const bool negativo = centimos < 0;
    const quint64 absoluto = negativo ? quint64(0) - quint64(centimos) : quint64(centimos);
    QString entera = QString::number(absoluto / 100);
    for (qsizetype i = entera.size() - 3; i > 0; i -= 3)
        entera.insert(i, u'.');
    return (negativo ? QStringLiteral("-") : QString()) + entera + u','
           + QStringLiteral("%1").arg(absoluto % 100, 2, 10, QChar(u'0')) + QStringLiteral(" Euros");
}

} // namespace textobanco
