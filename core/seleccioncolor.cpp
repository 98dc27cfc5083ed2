#include "core/seleccioncolor.h"

#include <utility>

namespace {

const QString kHex = QStringLiteral("0123456789ABCDEF");

int ValorHex(QChar c)
{
    const int i = int(kHex.indexOf(c.toUpper()));
    return i < 0 ? 0 : i;
}

// A colour whose blue, green and red take the three digits as their high four bits.
TColor ColorDeDigitos(const QString &digitos)
{
    const auto digito = [&digitos](int i) { return i < digitos.size() ? digitos.at(i) : QChar(); };
    return TColor(ValorHex(digito(0)) << 20 | ValorHex(digito(1)) << 12 | ValorHex(digito(2)) << 4);
}

} // namespace

QChar TSeleccionColor::RedondearDigito(int byte)
{
    int alto = (byte >> 4) & 0x0F;
    if ((byte & 0x0F) >= 8 && alto < 15)
        ++alto;
    return kHex.at(alto);
}

QString TSeleccionColor::DigitosReducidos(TColor color)
{
    QString digitos;
    digitos += RedondearDigito((color >> 16) & 0xFF);
    digitos += RedondearDigito((color >> 8) & 0xFF);
    digitos += RedondearDigito(color & 0xFF);
    return digitos;
}

QString TSeleccionColor::TextoPatron(TColor principal, TColor secundario)
{
    return DigitosReducidos(secundario) + DigitosReducidos(principal);
}

void TSeleccionColor::Iniciar(const QString &codigo)
{
    Codigo = codigo.left(7);
    if (Codigo.startsWith(u'0')) {
        ColorPrincipal = ValorColor(Codigo);
        ColorSecundario = ColorPrincipal == 0xFFFFFF ? 0 : 0xFFFFFF;
    } else {
        ColorPrincipal = ColorDeDigitos(Codigo.mid(4, 3));
        ColorSecundario = ColorDeDigitos(Codigo.mid(1, 3));
    }
    SepararColores();
}

bool TSeleccionColor::SepararColores()
{
    const QString principal = DigitosReducidos(ColorPrincipal);
    if (principal != DigitosReducidos(ColorSecundario))
        return false;
    ColorSecundario = ColorComplementario(principal);
    return true;
}

void TSeleccionColor::Intercambiar() { std::swap(ColorPrincipal, ColorSecundario); }

QString TSeleccionColor::CodigoDePatron(QChar patron) const
{
    if (patron == u'0')
        return QStringLiteral("0") + ColorAHex(ColorPrincipal);
    return patron + TextoPatron(ColorPrincipal, ColorSecundario);
}

TColor TSeleccionColor::ColorContorno() const
{
    TColor c = 1;
    while (c == ColorPrincipal || c == ColorSecundario)
        ++c;
    return c;
}
