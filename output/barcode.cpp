#include "output/barcode.h"

#include <QPainter>

#include <algorithm>

namespace {

// Left-hand odd-parity (L) codes of the digits; the even-parity (G) and right-hand (R) codes
// follow from them: R is L with every module inverted, G is R read backwards.
constexpr const char *kCodigoL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                      "0110001", "0101111", "0111011", "0110111", "0001011"};

// Parity of digits 2 to 7 ('L' odd, 'G' even) selected by the first digit, which is not drawn.
constexpr const char *kParidad[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                      "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

QString CodigoR(int digito)
{
    QString r;
    for (const char *m = kCodigoL[digito]; *m; ++m)
        r += *m == '1' ? QLatin1Char('0') : QLatin1Char('1');
    return r;
}

QString CodigoG(int digito)
{
    QString r = CodigoR(digito);
    std::reverse(r.begin(), r.end());
    return r;
}

// Code 39: the nine elements of each character, bar and space alternating from a bar;
// 'w' is a wide element, 'n' a narrow one. '*' is the start and stop character.
struct Caracter39 {
    char caracter;
    const char *elementos;
};

constexpr Caracter39 kCode39[] = {
    {'0', "nnnwwnwnn"}, {'1', "wnnwnnnnw"}, {'2', "nnwwnnnnw"}, {'3', "wnwwnnnnn"},
    {'4', "nnnwwnnnw"}, {'5', "wnnwwnnnn"}, {'6', "nnwwwnnnn"}, {'7', "nnnwnnwnw"},
    {'8', "wnnwnnwnn"}, {'9', "nnwwnnwnn"}, {'A', "wnnnnwnnw"}, {'B', "nnwnnwnnw"},
    {'C', "wnwnnwnnn"}, {'D', "nnnnwwnnw"}, {'E', "wnnnwwnnn"}, {'F', "nnwnwwnnn"},
    {'G', "nnnnnwwnw"}, {'H', "wnnnnwwnn"}, {'I', "nnwnnwwnn"}, {'J', "nnnnwwwnn"},
    {'K', "wnnnnnnww"}, {'L', "nnwnnnnww"}, {'M', "wnwnnnnwn"}, {'N', "nnnnwnnww"},
    {'O', "wnnnwnnwn"}, {'P', "nnwnwnnwn"}, {'Q', "nnnnnnwww"}, {'R', "wnnnnnwwn"},
    {'S', "nnwnnnwwn"}, {'T', "nnnnwnwwn"}, {'U', "wwnnnnnnw"}, {'V', "nwwnnnnnw"},
    {'W', "wwwnnnnnn"}, {'X', "nwnnwnnnw"}, {'Y', "wwnnwnnnn"}, {'Z', "nwwnwnnnn"},
    {'-', "nwnnnnwnw"}, {'.', "wwnnnnwnn"}, {' ', "nwwnnnwnn"}, {'$', "nwnwnwnnn"},
    {'/', "nwnwnnnwn"}, {'+', "nwnnnwnwn"}, {'%', "nnnwnwnwn"}, {'*', "nwnnwnwnn"},
};

const char *Elementos39(QChar c)
{
    for (const Caracter39 &e : kCode39)
        if (c == QLatin1Char(e.caracter))
            return e.elementos;
    return nullptr;
}

bool EsCandidatoEAN(const QString &texto)
{
    if (texto.isEmpty() || texto.size() > 13)
        return false;
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool EsCode39(const QString &texto)
{
    if (texto.isEmpty())
        return false;
    for (QChar c : texto)
        if (!Elementos39(c))
            return false;
    return true;
}

QString PatronEAN13(const QString &texto)
{
    if (!EsCandidatoEAN(texto))
        return {};
    QString codigo = texto;
    if (codigo.size() < 12)
        codigo = codigo.rightJustified(12, QLatin1Char('0'));
    if (codigo.size() == 12)
        codigo += DigitoControlEAN(codigo);

    auto digito = [&codigo](int posicion) { return codigo.at(posicion - 1).digitValue(); };
    const char *paridad = kParidad[digito(1)];
    QString patron = QStringLiteral("101");
    for (int i = 2; i <= 7; ++i)
        patron +=
            paridad[i - 2] == 'L' ? QString::fromLatin1(kCodigoL[digito(i)]) : CodigoG(digito(i));
    patron += QStringLiteral("01010");
    for (int i = 8; i <= 13; ++i)
        patron += CodigoR(digito(i));
    patron += QStringLiteral("101");
    return patron;
}

QString PatronCode39(const QString &texto)
{
    if (!EsCode39(texto))
        return {};
    QString patron;
    const QString completo = QLatin1Char('*') + texto + QLatin1Char('*');
    for (qsizetype i = 0; i < completo.size(); ++i) {
        const char *elementos = Elementos39(completo.at(i));
        for (int e = 0; e < 9; ++e) {
            const QChar color = e % 2 == 0 ? QLatin1Char('1') : QLatin1Char('0');
            patron += QString(elementos[e] == 'w' ? 3 : 1, color);
        }
        if (i + 1 < completo.size())
            patron += QLatin1Char('0'); // gap between characters, none after the stop
    }
    return patron;
}

} // namespace

QChar DigitoControlEAN(const QString &digitos)
{
    int pares = 0;
    int impares = 0;
    for (int posicion = 1; posicion <= 12; ++posicion) {
        const int d = digitos.at(posicion - 1).digitValue();
        if (posicion % 2 == 0)
            pares += d;
        else
            impares += d;
    }
    return QLatin1Char(char('0' + (10 - (3 * pares + impares) % 10) % 10));
}

TTipoCodigoBarras TipoEfectivo(const QString &texto, TTipoCodigoBarras tipo)
{
    if (tipo != cbAutomatico)
        return tipo;
    if (EsCode39(texto) && (!EsCandidatoEAN(texto) || texto.size() < 4))
        return cbCode39;
    return cbEAN13;
}

QString PatronCodigoBarras(const QString &texto, TTipoCodigoBarras tipo)
{
    switch (TipoEfectivo(texto, tipo)) {
    case cbEAN13:
        return PatronEAN13(texto);
    case cbCode39:
        return PatronCode39(texto);
    default:
        return {}; // a kind the formats do not know
    }
}

void DibujarCodigoBarras(const QString &texto, QPainter &canvas, const QRect &rectangulo,
                         TTipoCodigoBarras tipo)
{
    const QString patron = PatronCodigoBarras(texto, tipo);
    if (patron.isEmpty())
        return;
    const int ancho = rectangulo.width() / int(patron.size());
    if (ancho < 1)
        return;
    const int alto = rectangulo.height();
    int x = rectangulo.left();
    for (QChar modulo : patron) {
        canvas.fillRect(QRect(x, rectangulo.top(), ancho, alto),
                        modulo == QLatin1Char('1') ? Qt::black : Qt::white);
        x += ancho;
    }
}
