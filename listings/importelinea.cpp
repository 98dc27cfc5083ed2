#include "listings/importelinea.h"

#include "core/decimal.h"
#include "core/ficheros.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

const TDecimal Cien(100);

TDecimal Uno_Menos(double porcentaje) { return (Cien - TDecimal::DeReal(porcentaje)); }

} // namespace

bool EsEntrada(QChar letra) { return letra == u'D' || letra == u'E' || letra == u'G'; }

double ImporteLinea(const TDatosLinea &linea, const TDatosCabecera *cabecera, bool conRecargo,
                    bool enEuros)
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
    double resultado = importe.AReal();
    if (linea.euro != enEuros)
        resultado = RedondearImporte(MonedaDeEuro(enEuros),
                                     ConvertirMoneda(linea.euro, enEuros, resultado));
    return resultado;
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
    void Cargar();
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

void Anadir(QByteArray &bytes, const db::Field *f)
{
    if (f)
        bytes.append(f->raw());
    bytes.append('|');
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
    QHash<QByteArray, quint32> vistas; // the stored bytes of each set of figures
    QByteArray bytes;
    for (; !t.eof(); t.next()) {
        const QByteArrayView n = numero.raw();
        quint64 clave;
        if (!Empaquetar(n.data(), n.size(), clave))
            continue;
        bytes.clear();
        Anadir(bytes, dto);
        Anadir(bytes, incl);
        for (int i = 0; i < 3; ++i) {
            Anadir(bytes, ivas[i]);
            Anadir(bytes, res[i]);
        }
        auto hallada = vistas.constFind(bytes);
        if (hallada == vistas.cend()) {
            TDatosCabecera c;
            c.descuento = Valor(dto);
            c.ivaIncluido = incl && !incl->isNull() && incl->asBoolean();
            for (int i = 0; i < 3; ++i) {
                c.iva[i] = Valor(ivas[i]);
                c.re[i] = Valor(res[i]);
            }
            figuras.push_back(c);
            hallada = vistas.insert(bytes, quint32(figuras.size() - 1));
        }
        numeros.emplace_back(clave, hallada.value());
    }
    // The first record of each number, as the tag finds it.
    std::stable_sort(numeros.begin(), numeros.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    numeros.erase(std::unique(numeros.begin(), numeros.end(),
                              [](const auto &a, const auto &b) { return a.first == b.first; }),
                  numeros.end());
    numeros.shrink_to_fit();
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
        if (rfalin.size() >= 11 && Empaquetar(rfalin.utf16() + 1, 10, clave)) {
            const auto hallado =
                std::lower_bound(t.numeros.cbegin(), t.numeros.cend(), clave,
                                 [](const auto &e, quint64 k) { return e.first < k; });
            if (hallado != t.numeros.cend() && hallado->first == clave)
                return &t.figuras[hallado->second];
        }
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
