#include "treasury/textobanco.h"

#include "core/textos.h"
#include "platform/text/codepage.h"

namespace textobanco {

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

QString Digitos(const QString &texto) { return FiltrarCaracteres(u"0123456789", texto); }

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
    return (negativo ? QStringLiteral("-") : QString()) + entera + u',' +
           QStringLiteral("%1").arg(absoluto % 100, 2, 10, QChar(u'0')) + QStringLiteral(" Euros");
}

} // namespace textobanco
