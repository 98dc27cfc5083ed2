#include "core/basico.h"

#include "platform/text/numformat.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

QString NombreIVA = QStringLiteral("IVA");
QString NombreRE = QStringLiteral("RE");
std::array<TTipoIVA, 4> TiposIVA = {{{0, 0}, {4, 0.5}, {10, 1.4}, {21, 5.2}}};

void FijarFormatosDelPrograma() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }

void RestablecerTiposIVA()
{
    NombreIVA = QStringLiteral("IVA");
    NombreRE = QStringLiteral("RE");
    TiposIVA = {{{0, 0}, {4, 0.5}, {10, 1.4}, {21, 5.2}}};
}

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

qint64 RedondearEntero(double valor)
{
    if (!std::isfinite(valor))
        return 0;
    // Six decimals first: the representation error of a double never reaches the sixth decimal, so
    // a value that is a half in decimal goes away from zero in the second step.
    const double seis = text::strToFloat(text::formatFixed(valor, 6));
    const QString entero = text::formatFixed(seis, 0);
    bool ok = false;
    const qint64 resultado = entero.toLongLong(&ok);
    return ok ? resultado : 0;
}

double RedondearImporte(TMoneda moneda, double valor)
{
    const double parteEntera = std::trunc(valor);
    const double fraccion = valor - parteEntera;
    if (moneda != moEuros)
        return parteEntera + double(RedondearEntero(fraccion));
    const qint64 centimos = RedondearEntero(fraccion * 100);
    // Whole cents divided once give the double nearest to the amount (1.14, not 1 + 0.14).
    if (std::fabs(parteEntera) < 9e13)
        return (parteEntera * 100 + double(centimos)) / 100;
    return parteEntera + double(centimos) / 100;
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
