#include "listings/importelinea.h"

#include "core/decimal.h"
#include "core/ficheros.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QHash>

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
    db::Field *descuento = nullptr, *ivaincl = nullptr;
    std::array<db::Field *, 3> iva{}, re{};
    QHash<QString, TDatosCabecera> recientes; // the documents read since the cache was emptied
};

namespace {

const QChar Letras[5] = {u'F', u'A', u'M', u'G', u'D'};
const char *const Nombres[5] = {"INGRESO", "ALBARAN", "MOSTRAD", "GASTOS", "PEDIDOS"};

double Valor(const db::Field *f) { return f && !f->isNull() ? f->asFloat() : 0; }

} // namespace

TCabecerasLineas::TCabecerasLineas(const QString &carpeta, QChar digito)
{
    for (int i = 0; i < 5; ++i) {
        const QString nombre = QString::fromLatin1(Nombres[i]) + digito + QStringLiteral(".DBF");
        if (BuscarFichero(carpeta, nombre).isEmpty())
            continue;
        auto t = std::make_unique<Tabla>();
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
    const QString numero = rfalin.mid(1, 10);
    if (auto visto = t.recientes.constFind(numero); visto != t.recientes.cend())
        return &visto.value();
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
