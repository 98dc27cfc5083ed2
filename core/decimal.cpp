#include "core/decimal.h"

#include "core/errores.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using i128 = __int128;

// Numbers read from a double keep at most this many decimals and stay below 10^24.
constexpr int kDecimalesLeidos = 12;
constexpr double kLimiteLectura = 1e24;

constexpr std::array<i128, 39> Potencias()
{
    std::array<i128, 39> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}
constexpr std::array<i128, 39> kPotencias = Potencias();

[[noreturn]] void CifraExcesiva() { throw EQuantoria(TextoCifraExcesiva()); }

i128 Potencia(int n)
{
    if (n < 0 || n >= int(kPotencias.size()))
        CifraExcesiva();
    return kPotencias[size_t(n)];
}

i128 Multiplicar(i128 a, i128 b)
{
    i128 r;
    if (__builtin_mul_overflow(a, b, &r))
        CifraExcesiva();
    return r;
}

i128 Sumar(i128 a, i128 b)
{
    i128 r;
    if (__builtin_add_overflow(a, b, &r))
        CifraExcesiva();
    return r;
}

i128 Absoluto(i128 v) { return v < 0 ? -v : v; }

// num / den rounded half away from zero. REQUIRES: den > 0.
i128 DividirRedondeando(i128 num, i128 den)
{
    i128 q = num / den;
    const i128 r = Absoluto(num % den);
    if (r >= den - r)
        q += num < 0 ? -1 : 1;
    return q;
}

QString DigitosDe(i128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    const bool negativo = v < 0;
    while (v != 0) {
        const int d = int(v % 10);
        s.prepend(QChar(u'0' + (d < 0 ? -d : d)));
        v /= 10;
    }
    if (negativo)
        s.prepend(u'-');
    return s;
}

} // namespace

QString TextoCifraExcesiva()
{
    return QStringLiteral(
        "Una cifra es demasiado grande para calcular con ella: los importes, precios y "
        "cantidades no pueden pasar de veinticuatro cifras enteras.");
}

QString TextoDivisionPorCero() { return QStringLiteral("El cálculo pide una división por cero."); }

TDecimal::TDecimal(qint64 entero) : mantisa_(entero), escala_(0) {}

TDecimal::TDecimal(i128 mantisa, int escala) : mantisa_(mantisa), escala_(escala) { Normalizar(); }

void TDecimal::Normalizar()
{
    if (mantisa_ == 0) {
        escala_ = 0;
        return;
    }
    while (escala_ > 0 && mantisa_ % 10 == 0) {
        mantisa_ /= 10;
        --escala_;
    }
}

TDecimal TDecimal::DeReal(double valor)
{
    if (!std::isfinite(valor) || valor == 0)
        return TDecimal();
    if (std::fabs(valor) >= kLimiteLectura)
        CifraExcesiva();
    // The shortest fixed text that reads back as this double: what was typed or stored.
    char texto[400];
    const auto res = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::fixed);
    if (res.ec != std::errc())
        CifraExcesiva();
    const char *p = texto;
    const bool negativo = *p == '-';
    if (negativo)
        ++p;
    i128 mantisa = 0;
    int escala = 0;
    bool enDecimales = false;
    for (; p != res.ptr; ++p) {
        if (*p == '.') {
            enDecimales = true;
            continue;
        }
        const int digito = *p - '0';
        if (enDecimales && escala == kDecimalesLeidos) {
            if (digito >= 5) // half away from zero on the decimal text
                ++mantisa;
            break;
        }
        mantisa = mantisa * 10 + digito;
        if (enDecimales)
            ++escala;
    }
    return TDecimal(negativo ? -mantisa : mantisa, escala);
}

TDecimal TDecimal::DeTexto(const QString &texto) { return DeReal(TextoAReal(texto)); }

TDecimal TDecimal::DeUnidades(qint64 unidades, int decimales)
{
    return TDecimal(i128(unidades), decimales);
}

QString TDecimal::Texto() const
{
    QString digitos = DigitosDe(Absoluto(mantisa_));
    if (escala_ > 0) {
        if (digitos.size() <= escala_)
            digitos = QString(escala_ - digitos.size() + 1, u'0') + digitos;
        digitos.insert(digitos.size() - escala_, u'.');
    }
    if (mantisa_ < 0)
        digitos.prepend(u'-');
    return digitos;
}

double TDecimal::AReal() const
{
    if (mantisa_ == 0)
        return 0;
    const QByteArray texto = Texto().toLatin1();
    double valor = 0;
    std::from_chars(texto.constData(), texto.constData() + texto.size(), valor);
    return valor;
}

TDecimal TDecimal::operator-() const { return TDecimal(-mantisa_, escala_); }

TDecimal operator+(const TDecimal &a, const TDecimal &b)
{
    const int escala = std::max(a.escala_, b.escala_);
    return TDecimal(Sumar(Multiplicar(a.mantisa_, Potencia(escala - a.escala_)),
                          Multiplicar(b.mantisa_, Potencia(escala - b.escala_))),
                    escala);
}

TDecimal operator-(const TDecimal &a, const TDecimal &b) { return a + (-b); }

TDecimal operator*(const TDecimal &a, const TDecimal &b)
{
    return TDecimal(Multiplicar(a.mantisa_, b.mantisa_), a.escala_ + b.escala_);
}

std::strong_ordering operator<=>(const TDecimal &a, const TDecimal &b)
{
    const int signo = (a - b).Signo();
    return signo < 0 ? std::strong_ordering::less
                     : (signo > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

// The two steps keep amounts equal to those RedondearImporte gives: a value whose sixth further
// decimal already rounds to a half is a half.
constexpr int kDecimalesPrevios = 6;

TDecimal TDecimal::RedondeoSimple(int decimales) const
{
    if (escala_ <= decimales)
        return *this;
    return TDecimal(DividirRedondeando(mantisa_, Potencia(escala_ - decimales)), decimales);
}

TDecimal TDecimal::Redondeado(int decimales) const
{
    return RedondeoSimple(decimales + kDecimalesPrevios).RedondeoSimple(decimales);
}

TDecimal TDecimal::Dividido(const TDecimal &divisor, int decimales) const
{
    if (divisor.mantisa_ == 0)
        throw EQuantoria(TextoDivisionPorCero());
    // (ma / 10^sa) / (mb / 10^sb) in units of 10^-previos: ma · 10^(sb + previos) / (mb · 10^sa),
    // the first step of the rounding; the second follows.
    const int previos = decimales + kDecimalesPrevios;
    i128 num = Multiplicar(mantisa_, Potencia(divisor.escala_ + previos));
    i128 den = Multiplicar(divisor.mantisa_, Potencia(escala_));
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return TDecimal(DividirRedondeando(num, den), previos).RedondeoSimple(decimales);
}

qint64 TDecimal::Unidades(int decimales) const
{
    const TDecimal r = RedondeoSimple(decimales);
    const i128 v = Multiplicar(r.mantisa_, Potencia(decimales - r.escala_));
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        CifraExcesiva();
    return qint64(v);
}

TDecimal PorcentajeDe(TMoneda moneda, const TDecimal &porcentaje, const TDecimal &base)
{
    return (porcentaje * base).Dividido(TDecimal(100), moneda);
}
