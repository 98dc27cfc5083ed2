#include "listings/importelinea.h"

#include "core/decimal.h"
#include "core/ficheros.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QHash>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const TDecimal Cien(100);

TDecimal Uno_Menos(double porcentaje) { return (Cien - TDecimal::DeReal(porcentaje)); }

// ---- The rule in integers ----
//
// Nearly every figure of a line is a short decimal (a price with cents, a quantity, a rate): then
// the same exact values TDecimal works with fit a 128-bit integer with room to spare, and the
// rule is computed on them directly, each division rounded as TDecimal::Dividido rounds it. The
// bounds below keep every intermediate value of both ways far from TDecimal's limits, so where
// the integers give an amount TDecimal gives that amount too and throws nothing; any figure
// outside them goes the TDecimal way.

using i128 = __int128;

constexpr qint64 kPotencias[] = {1,      10,      100,      1000,      10000,
                                 100000, 1000000, 10000000, 100000000, 1000000000};

// A decimal: mantisa x 10^-escala.
struct TCorto {
    qint64 mantisa = 0;
    int escala = 0;
    friend bool operator==(const TCorto &, const TCorto &) = default;
};

// The decimal TDecimal::DeReal reads from the double (its shortest text), when that has at most
// six decimals and fifteen digits: the decimal of fewest decimals whose nearest double is the
// value. Fifteen digits or fewer tell doubles apart, so it is the shortest text's.
bool Corto(double valor, TCorto &c)
{
    if (valor == 0) {
        c = {};
        return true;
    }
    if (!(std::fabs(valor) < 1e9)) // not a number and the infinities too
        return false;
    for (int k = 0; k <= 6; ++k) {
        const double escalado = std::round(valor * double(kPotencias[k]));
        if (escalado / double(kPotencias[k]) == valor) {
            c = {qint64(escalado), k};
            return c.mantisa > -1000000000000000 && c.mantisa < 1000000000000000;
        }
    }
    return false;
}

// A rate or a discount: a short decimal of a few digits.
bool Porcentaje(double valor, TCorto &c)
{
    return Corto(valor, c) && std::abs(c.mantisa) < 100000000;
}

// num / den rounded half away from zero. REQUIRES: den > 0.
i128 DividirRedondeando(i128 num, i128 den)
{
    i128 q = num / den;
    const i128 r = num % den < 0 ? -(num % den) : num % den;
    if (r >= den - r)
        q += num < 0 ? -1 : 1;
    return q;
}

// The exact num / den (den not 0) in units of 10^-d, rounded as TDecimal::Dividido does: to six
// more decimals, then to d. `num` comes already multiplied by 10^(d + 6).
i128 Redondeo(i128 num, i128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return DividirRedondeando(DividirRedondeando(num, den), 1000000);
}

i128 Potencia(int n)
{
    i128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Below this many units the integers are far from every limit (see the header of this part).
constexpr i128 kLimiteUnidades = i128(1000000000000000); // 10^15

// R(p% of base), base in units of 10^-d: units of 10^-d.
i128 PorcentajeCorto(const TCorto &p, i128 base, int d)
{
    return Redondeo(i128(p.mantisa) * base * Potencia(d + 6), Potencia(p.escala + d + 2));
}

// ImporteLinea's amount before any change of currency, in integers: false when a figure is out
// of the bounds (the TDecimal way then).
bool ImporteCorto(const TDatosLinea &linea, const TDatosCabecera *cabecera, bool conRecargo,
                  double &resultado)
{
    TCorto dto, precio, cantidad, iva, hdto, re;
    if (!Porcentaje(linea.descuento, dto) || !Corto(linea.precio, precio) ||
        !Corto(linea.cantidad, cantidad) || !Porcentaje(linea.iva, iva))
        return false;
    if (cabecera && !Porcentaje(cabecera->descuento, hdto))
        return false;
    if (cabecera && linea.letra != u'M')
        for (int n = 0; n < 3; ++n) {
            TCorto grupo;
            if (!Porcentaje(cabecera->iva[n], grupo))
                return false;
            if (grupo == iva) {
                if (!Porcentaje(cabecera->re[n], re))
                    return false;
                break;
            }
        }
    const int d = TDecimal::DecimalesMoneda(MonedaDeEuro(linea.euro));
    // (100 - dto) x precio x cantidad x (100 - hdto), exactly: below 10^8 x 10^15 x 10^15 x 10^8.
    const i128 menosDto = 100 * i128(kPotencias[dto.escala]) - dto.mantisa;
    const i128 menosHdto = 100 * i128(kPotencias[hdto.escala]) - hdto.mantisa;
    i128 bruto;
    if (__builtin_mul_overflow(menosDto * precio.mantisa, i128(cantidad.mantisa), &bruto) ||
        __builtin_mul_overflow(bruto, menosHdto, &bruto))
        return false;
    constexpr i128 kLimiteBruto = kLimiteUnidades * kLimiteUnidades / 100000; // 10^25
    if (bruto >= kLimiteBruto || bruto <= -kLimiteBruto)
        return false;
    const int escala = dto.escala + precio.escala + cantidad.escala + hdto.escala + 4;
    const i128 neto = Redondeo(bruto * Potencia(d + 6), Potencia(escala));
    if (neto >= kLimiteUnidades || neto <= -kLimiteUnidades)
        return false;
    i128 importe;
    if (cabecera && cabecera->ivaIncluido) {
        // base = R(neto x 100 / (100 + iva))
        const i128 divisor = 100 * i128(kPotencias[iva.escala]) + iva.mantisa;
        if (divisor == 0)
            return false;
        const i128 base =
            Redondeo(neto * 100 * i128(kPotencias[iva.escala]) * Potencia(6), divisor);
        if (base >= kLimiteUnidades || base <= -kLimiteUnidades)
            return false;
        importe = conRecargo ? neto + PorcentajeCorto(re, base, d) : base;
    } else {
        importe =
            conRecargo ? neto + PorcentajeCorto(iva, neto, d) + PorcentajeCorto(re, neto, d) : neto;
    }
    // The nearest double of importe x 10^-d: both exact doubles, one correctly rounded division.
    constexpr i128 kExacto = i128(1) << 53;
    if (importe >= kExacto || importe <= -kExacto)
        return false;
    resultado = double(qint64(importe)) / double(kPotencias[d]);
    return true;
}

// The rule in TDecimal throughout, before any change of currency.
double ImporteDecimal(const TDatosLinea &linea, const TDatosCabecera *cabecera, bool conRecargo)
{
    const TMoneda m = MonedaDeEuro(linea.euro);
    const double hd = cabecera ? cabecera->descuento : 0;
    // (100 - dto) x precio x cantidad x (100 - hdto) / 10000, exactly.
    const TDecimal bruto = Uno_Menos(linea.descuento) * TDecimal::DeReal(linea.precio) *
                           TDecimal::DeReal(linea.cantidad) * Uno_Menos(hd);
    const TDecimal neto = bruto.Dividido(TDecimal(10000), m);
    const TDecimal iva = TDecimal::DeReal(linea.iva);
    TDecimal re;
    if (cabecera && linea.letra != u'M')
        for (int n = 0; n < 3; ++n)
            if (TDecimal::DeReal(cabecera->iva[n]) == iva) {
                re = TDecimal::DeReal(cabecera->re[n]);
                break;
            }
    TDecimal importe;
    if (cabecera && cabecera->ivaIncluido) {
        const TDecimal base = (neto * Cien).Dividido(Cien + iva, m);
        importe = conRecargo ? neto + PorcentajeDe(m, re, base) : base;
    } else {
        importe = conRecargo ? neto + PorcentajeDe(m, iva, neto) + PorcentajeDe(m, re, neto) : neto;
    }
    return importe.AReal();
}

double EnMoneda(const TDatosLinea &linea, double resultado, bool enEuros)
{
    if (linea.euro != enEuros)
        resultado = RedondearImporte(MonedaDeEuro(enEuros),
                                     ConvertirMoneda(linea.euro, enEuros, resultado));
    return resultado;
}

} // namespace

bool EsEntrada(QChar letra) { return letra == u'D' || letra == u'E' || letra == u'G'; }

double ImporteLinea(const TDatosLinea &linea, const TDatosCabecera *cabecera, bool conRecargo,
                    bool enEuros)
{
    double resultado;
    if (!ImporteCorto(linea, cabecera, conRecargo, resultado))
        resultado = ImporteDecimal(linea, cabecera, conRecargo);
    return EnMoneda(linea, resultado, enEuros);
}

double ImporteLineaDecimal(const TDatosLinea &linea, const TDatosCabecera *cabecera,
                           bool conRecargo, bool enEuros)
{
    return EnMoneda(linea, ImporteDecimal(linea, cabecera, conRecargo), enEuros);
}

struct TCabecerasLineas::Tabla {
    db::Table tabla;
    QString carpeta, nombre;
    db::Field *descuento = nullptr, *ivaincl = nullptr;
    std::array<db::Field *, 3> iva{}, re{};
    QHash<QString, TDatosCabecera> recientes; // the documents read since the cache was emptied
    // Once many documents were looked up one by one, the whole table read once in record order:
    // each number of plain characters packed (Empaquetar) beside its figures' entry, in order.
    int buscadas = 0;
    bool cargada = false;
    std::vector<std::pair<quint64, quint32>> numeros;
    std::vector<TDatosCabecera> figuras; // each set of figures once
    quint64 ultimaClave = 0; // the last number found in `numeros`
    const TDatosCabecera *ultima = nullptr;
    void Cargar();
    // The figures of a packed number once the table was read whole; null when it is not there.
    const TDatosCabecera *Hallar(quint64 clave);
};
namespace {

const QChar Letras[5] = {u'F', u'A', u'M', u'G', u'D'};
const char *const Nombres[5] = {"INGRESO", "ALBARAN", "MOSTRAD", "GASTOS", "PEDIDOS"};

double Valor(const db::Field *f) { return f && !f->isNull() ? f->asFloat() : 0; }

// Documents looked up one by one in a table before the table is read whole.
constexpr int BuscadasAntesDeCargar = 1000;

// A document number of ten blanks, digits, capital letters and . - / as 6 bits a character;
// false for any other number, which is looked up in the table itself.
template <typename Caracter>
bool Empaquetar(const Caracter *c, qsizetype n, quint64 &clave)
{
    if (n != 10)
        return false;
    quint64 k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto u = c[i];
        quint64 v;
        if (u == ' ')
            v = 1;
        else if (u >= '0' && u <= '9')
            v = 2 + quint64(u - '0');
        else if (u >= 'A' && u <= 'Z')
            v = 12 + quint64(u - 'A');
        else if (u == '.')
            v = 38;
        else if (u == '-')
            v = 39;
        else if (u == '/')
            v = 40;
        else
            return false;
        k = (k << 6) | v;
    }
    clave = k;
    return true;
}

// Whether the fields hold the bytes Anadir laid out in `bytes`.
bool MismasCifras(const std::string &bytes, const std::array<const db::Field *, 8> &campos)
{
    size_t p = 0;
    for (const db::Field *f : campos) {
        if (f) {
            const QByteArrayView v = f->raw();
            if (p + size_t(v.size()) > bytes.size() ||
                std::memcmp(bytes.data() + p, v.data(), size_t(v.size())) != 0)
                return false;
            p += size_t(v.size());
        }
        if (p >= bytes.size() || bytes[p] != '|')
            return false;
        ++p;
    }
    return p == bytes.size();
}

void Anadir(std::string &bytes, const db::Field *f)
{
    if (f) {
        const QByteArrayView v = f->raw();
        bytes.append(v.data(), size_t(v.size()));
    }
    bytes.push_back('|');
}

} // namespace

void TCabecerasLineas::Tabla::Cargar()
{
    cargada = true;
    db::Table t;
    t.open(carpeta, nombre, {}, db::Table::Access::ReadOnly);
    db::Field &numero = t.fieldByName(QStringLiteral("NUMERO"));
    db::Field *dto = t.findField(QStringLiteral("DESCUENTO"));
    db::Field *incl = t.findField(QStringLiteral("IVAINCL"));
    std::array<db::Field *, 3> ivas{}, res{};
    for (int n = 0; n < 3; ++n) {
        ivas[n] = t.findField(QStringLiteral("IVA%1").arg(n + 1));
        res[n] = t.findField(QStringLiteral("RE%1").arg(n + 1));
    }
    // The stored bytes of each set of figures. Documents mostly repeat the figures of the one
    // before them, so those are compared first.
    std::unordered_map<std::string, quint32> vistas;
    std::string bytes, anteriores;
    quint32 anterior = 0;
    const std::array<const db::Field *, 8> cifras = {dto,     incl,   ivas[0], res[0],
                                                     ivas[1], res[1], ivas[2], res[2]};
    numeros.reserve(t.changeStamp().records);
    for (; !t.eof(); t.next()) {
        const QByteArrayView n = numero.raw();
        quint64 clave;
        if (!Empaquetar(n.data(), n.size(), clave))
            continue;
        if (!figuras.empty() && MismasCifras(anteriores, cifras))
            numeros.emplace_back(clave, anterior);
        else {
            bytes.clear();
            for (const db::Field *f : cifras)
                Anadir(bytes, f);
            auto hallada = vistas.find(bytes);
            if (hallada == vistas.end()) {
                TDatosCabecera c;
                c.descuento = Valor(dto);
                c.ivaIncluido = incl && !incl->isNull() && incl->asBoolean();
                for (int i = 0; i < 3; ++i) {
                    c.iva[i] = Valor(ivas[i]);
                    c.re[i] = Valor(res[i]);
                }
                figuras.push_back(c);
                hallada = vistas.emplace(bytes, quint32(figuras.size() - 1)).first;
            }
            anterior = hallada->second;
            anteriores = bytes;
            numeros.emplace_back(clave, anterior);
        }
    }
    // The first record of each number, as the tag finds it. Numbers are mostly given in the
    // order the documents are written, already in order then.
    const auto antes = [](const auto &a, const auto &b) { return a.first < b.first; };
    if (!std::is_sorted(numeros.begin(), numeros.end(), antes))
        std::stable_sort(numeros.begin(), numeros.end(), antes);
    numeros.erase(std::unique(numeros.begin(), numeros.end(),
                              [](const auto &a, const auto &b) { return a.first == b.first; }),
                  numeros.end());
    numeros.shrink_to_fit();
}

const TDatosCabecera *TCabecerasLineas::Tabla::Hallar(quint64 clave)
{
    // The lines of a document lie together: its number is mostly the last one found.
    if (ultima && clave == ultimaClave)
        return ultima;
    const auto hallado = std::lower_bound(numeros.cbegin(), numeros.cend(), clave,
                                          [](const auto &e, quint64 k) { return e.first < k; });
    if (hallado == numeros.cend() || hallado->first != clave)
        return nullptr;
    ultimaClave = clave;
    ultima = &figuras[hallado->second];
    return ultima;
}

TCabecerasLineas::TCabecerasLineas(const QString &carpeta, QChar digito)
{
    for (int i = 0; i < 5; ++i) {
        const QString nombre = QString::fromLatin1(Nombres[i]) + digito + QStringLiteral(".DBF");
        if (BuscarFichero(carpeta, nombre).isEmpty())
            continue;
        auto t = std::make_unique<Tabla>();
        t->carpeta = carpeta;
        t->nombre = nombre;
        t->tabla.open(carpeta, nombre, QStringLiteral("NUMERO"), db::Table::Access::ReadOnly);
        t->descuento = t->tabla.findField(QStringLiteral("DESCUENTO"));
        t->ivaincl = t->tabla.findField(QStringLiteral("IVAINCL"));
        for (int n = 0; n < 3; ++n) {
            t->iva[n] = t->tabla.findField(QStringLiteral("IVA%1").arg(n + 1));
            t->re[n] = t->tabla.findField(QStringLiteral("RE%1").arg(n + 1));
        }
        tablas_[i] = std::move(t);
    }
}

TCabecerasLineas::~TCabecerasLineas() = default;

const TDatosCabecera *TCabecerasLineas::Buscar(const QString &rfalin)
{
    if (rfalin.isEmpty())
        return nullptr;
    int i = 0;
    while (i < 5 && Letras[i] != rfalin.at(0))
        ++i;
    if (i == 5 || !tablas_[i])
        return nullptr;
    Tabla &t = *tablas_[i];
    if (t.cargada) {
        quint64 clave;
        if (rfalin.size() >= 11 && Empaquetar(rfalin.utf16() + 1, 10, clave))
            if (const TDatosCabecera *c = t.Hallar(clave))
                return c;
    }
    const QString numero = rfalin.mid(1, 10);
    if (auto visto = t.recientes.constFind(numero); visto != t.recientes.cend())
        return &visto.value();
    if (!t.cargada && ++t.buscadas == BuscadasAntesDeCargar)
        t.Cargar();
    if (!t.tabla.findKey({numero}))
        return nullptr;
    TDatosCabecera c;
    c.descuento = Valor(t.descuento);
    c.ivaIncluido = t.ivaincl && !t.ivaincl->isNull() && t.ivaincl->asBoolean();
    for (int n = 0; n < 3; ++n) {
        c.iva[n] = Valor(t.iva[n]);
        c.re[n] = Valor(t.re[n]);
    }
    // A few thousand documents at most are kept: the memory of a scan stays bounded.
    if (t.recientes.size() >= 4096)
        t.recientes.clear();
    return &t.recientes.insert(numero, c).value();
}

const TDatosCabecera *TCabecerasLineas::Buscar(const db::Field &rfalin)
{
    // The text is the bytes without their trailing blanks and NULs, and an ASCII letter reads the
    // same in every code page: when the letter and the ten characters of the number are there, the
    // bytes find what the text would.
    const QByteArrayView bytes = rfalin.raw();
    qsizetype fin = bytes.size();
    while (fin > 0 && (bytes[fin - 1] == ' ' || bytes[fin - 1] == '\0'))
        --fin;
    if (fin >= 11 && bytes[0] >= 'A' && bytes[0] <= 'Z') {
        int i = 0;
        while (i < 5 && Letras[i] != QLatin1Char(bytes[0]))
            ++i;
        if (i == 5 || !tablas_[i])
            return nullptr;
        Tabla &t = *tablas_[i];
        quint64 clave;
        if (t.cargada && Empaquetar(bytes.data() + 1, 10, clave))
            if (const TDatosCabecera *c = t.Hallar(clave))
                return c;
    }
    return Buscar(rfalin.asString());
}
