#include "core/comandos.h"

#include "core/mensajes.h"
#include "platform/text/codepage.h"

QString CodificarComando(const QByteArray &bytes)
{
    QString texto;
    bool entreComillas = false;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b <= 126 && b != 39) {
            if (!entreComillas) {
                texto += texto.isEmpty() ? QStringLiteral("'") : QStringLiteral("+'");
                entreComillas = true;
            }
            texto += QChar(b);
        } else {
            if (entreComillas) {
                texto += QStringLiteral("'+");
                entreComillas = false;
            } else if (!texto.isEmpty()) {
                texto += u'+';
            }
            texto += QString::number(b);
        }
    }
    if (entreComillas)
        texto += u'\'';
    return texto;
}

namespace {

enum Accion {
    A1,
    A3,
    A4,
    A5,
    Aceptar,
    Emitir2,
    EmitirAceptar,
    NoValido,
    SinTerminar,
    FaltanComillas
};

// Reader states: 0 start, 1 in a number, 2 after "+", 3 quote opened, 4 inside quotes, 5 quote
// closed. Character classes: digit, other, "+", quote, end of text.
constexpr Accion kTabla[6][5] = {
    {A1, NoValido, NoValido, A3, Aceptar},
    {A1, NoValido, Emitir2, NoValido, EmitirAceptar},
    {A1, SinTerminar, NoValido, A3, SinTerminar},
    {A4, A4, A4, A5, FaltanComillas},
    {A4, A4, A4, A5, FaltanComillas},
    {NoValido, NoValido, Emitir2, NoValido, EmitirAceptar},
};

int claseDe(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return 0;
    if (c == u'+')
        return 2;
    if (c == u'\'')
        return 3;
    return 1;
}

} // namespace

QString LeerBytesComando(const QString &texto, QByteArray &bytes, int longitudMaxima)
{
    bytes.clear();
    if (texto.isEmpty())
        return {};
    QByteArray salida;
    QString token;
    int estado = 0;
    auto fallar = [&](const char *error) {
        bytes.clear();
        return QString::fromUtf8(error);
    };
    // Emits the token; false when a number is above 255.
    auto emitir = [&]() {
        if (estado == 1) {
            bool ok = false;
            const uint valor = token.toUInt(&ok);
            if (!ok || valor > 255)
                return false;
            salida.append(char(valor));
        } else if (estado == 5) {
            salida.append(text::fromUnicode(QStringView(token).mid(1, token.size() - 2)));
        }
        token.clear();
        return true;
    };
    for (qsizetype i = 0; i <= texto.size(); ++i) {
        const bool fin = i == texto.size();
        if (!fin)
            token += texto[i];
        switch (kTabla[estado][fin ? 4 : claseDe(texto[i])]) {
        case A1:
            estado = 1;
            break;
        case A3:
            estado = 3;
            break;
        case A4:
            estado = 4;
            break;
        case A5:
            estado = 5;
            break;
        case Aceptar:
            bytes = salida.left(longitudMaxima);
            return {};
        case Emitir2:
            token.chop(1);
            if (!emitir())
                return fallar("Número superior a 255");
            estado = 2;
            break;
        case EmitirAceptar:
            if (!emitir())
                return fallar("Número superior a 255");
            bytes = salida.left(longitudMaxima);
            return {};
        case NoValido:
            return fallar("Comando no válido");
        case SinTerminar:
            return fallar("Comando sin terminar");
        case FaltanComillas:
            return fallar("Faltan comillas");
        }
    }
    return fallar("Comando no válido");
}

bool DecodificarComando(const QString &texto, QByteArray &bytes, int longitudMaxima)
{
    const QString error = LeerBytesComando(texto, bytes, longitudMaxima);
    if (error.isEmpty())
        return true;
    MostrarError(error + QStringLiteral(
                             ".\rPuede emplear la ayuda para averiguar cómo escribir el comando."));
    return false;
}
