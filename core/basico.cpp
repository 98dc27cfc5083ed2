#include "core/basico.h"

#include "platform/text/numformat.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

void FijarFormatosDelPrograma() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }

TMoneda OtraMoneda(TMoneda moneda)
{
    switch (moneda) {
    case moPesetas:
        return moEuros;
    case moEuros:
        return moPesetas;
    default:
        return moNinguna;
    }
}

namespace {

// A finite value as decimal digits: |value| = 0.<digitos> x 10^punto. The digits are the shortest
// that read back as the same double (the text a person reads), as every display text uses them.
struct Cifras {
    bool negativo = false;
    std::string digitos; // empty for zero
    int punto = 0; // digits before the decimal point (may be <= 0 or beyond the digits)
};

Cifras CifrasDe(double valor)
{
    Cifras c;
    c.negativo = std::signbit(valor);
    if (valor == 0)
        return c;
    char buf[40];
    const char *fin =
        std::to_chars(buf, buf + sizeof buf, std::fabs(valor), std::chars_format::scientific).ptr;
    const char *e = std::find(static_cast<const char *>(buf), fin, 'e');
    for (const char *p = buf; p < e; ++p)
        if (*p != '.')
            c.digitos.push_back(*p);
    int exponente = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), fin, exponente);
    c.punto = exponente + 1;
    return c;
}

// Keeps `decimales` digits after the point, rounding half away from zero on the next digit.
void RedondearCifras(Cifras &c, int decimales)
{
    const int conservar = c.punto + decimales;
    if (conservar >= int(c.digitos.size()))
        return;
    if (conservar < 0) {
        c.digitos.clear(); // the first digit lies beyond the next one: less than half
        return;
    }
    const bool arriba = c.digitos[conservar] >= '5';
    c.digitos.resize(conservar);
    if (!arriba)
        return;
    int i = conservar - 1;
    while (i >= 0 && c.digitos[i] == '9')
        c.digitos[i--] = '0';
    if (i >= 0) {
        ++c.digitos[i];
    } else {
        c.digitos.insert(c.digitos.begin(), '1');
        ++c.punto;
    }
}

// The value rounded as every amount is rounded: its decimal text first to `decimales` + 6
// decimals, then that text to `decimales`, each half away from zero. A double's representation
// error never reaches the sixth decimal, so a value that is a half in decimal goes away from
// zero in the second step. Both steps work on the same digits, never on a double read back in
// between, so no binary fraction and no magnitude can move a half. The result is a plain number
// text ("-1234.57", "." for the point) for from_chars; zero has no sign. REQUIRES: finite.
std::string TextoRedondeado(double valor, int decimales)
{
    Cifras c = CifrasDe(valor);
    RedondearCifras(c, decimales + 6);
    RedondearCifras(c, decimales);
    if (std::all_of(c.digitos.cbegin(), c.digitos.cend(), [](char d) { return d == '0'; }))
        return "0";
    std::string texto = c.negativo ? "-" : "";
    if (c.punto <= 0) {
        texto += "0.";
        texto.append(-c.punto, '0');
        texto += c.digitos;
    } else if (c.punto >= int(c.digitos.size())) {
        texto += c.digitos;
        texto.append(c.punto - c.digitos.size(), '0');
    } else {
        texto += c.digitos.substr(0, c.punto) + '.' + c.digitos.substr(c.punto);
    }
    return texto;
}

} // namespace

qint64 RedondearEntero(double valor)
{
    if (!std::isfinite(valor))
        return 0;
    const std::string texto = TextoRedondeado(valor, 0);
    qint64 resultado = 0;
    const auto res = std::from_chars(texto.data(), texto.data() + texto.size(), resultado);
    return res.ec == std::errc() ? resultado : 0;
}

double RedondearImporte(TMoneda moneda, double valor)
{
    if (!std::isfinite(valor))
        return valor;
    // The whole amount as decimal digits, so the integer part never limits the range and a half
    // cent is a half at any magnitude (67108864.085 euros are 67108864.09, as the figures show).
    const std::string texto = TextoRedondeado(valor, moneda == moEuros ? 2 : 0);
    double resultado = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), resultado);
    return resultado;
}

double AjustarEntero(double valor)
{
    const double entero = std::round(valor);
    return std::fabs(valor - entero) < 0.001 ? entero : valor;
}

bool ImportesIguales(double a, double b) { return std::fabs(a - b) < 0.00001; }

double CambioMoneda(TMoneda monedaOrigen, double valor)
{
    return monedaOrigen == moPesetas ? valor / PesetasPorEuro : valor * PesetasPorEuro;
}

double ConvertirMoneda(bool origenEnEuros, bool destinoEnEuros, double valor)
{
    if (origenEnEuros == destinoEnEuros)
        return valor;
    return CambioMoneda(MonedaDeEuro(origenEnEuros), valor);
}

QString FormatoNumero(TMoneda moneda, double valor)
{
    if (moneda == moEuros) {
        QString s = text::formatFixed(valor, 5, true);
        const qsizetype coma = s.indexOf(text::kDecimalSeparator);
        if (coma >= 0)
            while (s.size() - coma - 1 > 2 && s.endsWith(u'0'))
                s.chop(1);
        return s;
    }
    QString s = text::formatFixed(valor, 3, true);
    if (s.contains(text::kDecimalSeparator)) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(text::kDecimalSeparator))
            s.chop(1);
    }
    return s;
}

QString FormatoImporte(TMoneda moneda, double valor)
{
    QString s = FormatoNumero(moneda, valor);
    if (moneda == moPesetas || moneda == moEuros)
        s += u' ' + NombresMoneda[nmCorto][moneda];
    return s;
}

QString FormatoNumeroSinMiles(TMoneda moneda, double valor)
{
    return FormatoNumero(moneda, valor).remove(text::kThousandsSeparator);
}

QString FormatoCantidad(double valor) { return FormatoImporte(moNinguna, valor); }

QString FormatoContravalor(TMoneda moneda, double valor)
{
    const TMoneda otra = OtraMoneda(moneda);
    return FormatoNumero(otra, RedondearImporte(otra, CambioMoneda(moneda, valor)));
}

QString FormatoImporteContravalor(TMoneda moneda, double valor)
{
    QString s = FormatoContravalor(moneda, valor);
    const TMoneda otra = OtraMoneda(moneda);
    if (otra == moPesetas || otra == moEuros)
        s += u' ' + NombresMoneda[nmCorto][otra];
    return s;
}

double TextoAReal(const QString &texto)
{
    std::string limpio;
    limpio.reserve(texto.size());
    for (const QChar c : texto) {
        if (c == text::kDecimalSeparator)
            limpio.push_back('.');
        else if (c == u'-' || (c >= u'0' && c <= u'9'))
            limpio.push_back(char(c.unicode()));
    }
    if (limpio.empty())
        return 0;
    double valor = 0;
    const auto res = std::from_chars(limpio.data(), limpio.data() + limpio.size(), valor,
                                     std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr != limpio.data() + limpio.size())
        return 0;
    return valor;
}

qint64 TextoAEntero(const QString &texto) { return RedondearEntero(TextoAReal(texto)); }

int DecimalesEscritos(const QString &texto)
{
    int decimales = 0;
    bool trasComa = false;
    for (const QChar c : texto) {
        if (c == text::kDecimalSeparator && !trasComa)
            trasComa = true;
        else if (trasComa && (c == text::kDecimalSeparator || (c >= u'0' && c <= u'9')))
            ++decimales;
    }
    return decimales;
}
