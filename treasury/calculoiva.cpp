/*
 * Settles VAT for one month or quarter with the same kind of stepwise reading: Paso goes through
 * income, expenses, counter sales and capital goods, and Resultados closes the computation.
 * Reading starts on 1 January whatever the period, because the balance to compensate is carried
 * through the earlier periods of the year. Output tax is gathered as bases per rate and taxed at
 * the end, while input tax is computed and rounded per record. The amount carried between years
 * lives in the company's ini file, read and written by the two free functions at the end.
 */
#include "treasury/calculoiva.h"

#include "core/empresaini.h"
#include "core/errores.h"
#include "core/estado.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"

#include <algorithm>

namespace {

const QString SeccionZareroz = QStringLiteral("Zareroz");

QString ClaveCompensar(int ano) { return QStringLiteral("Compensar %1").arg(ano); }

// Sums of amounts already rounded to the currency: rounding again only removes a double's noise.
double Suma(TMoneda moneda, double a, double b) { return RedondearImporte(moneda, a + b); }

} // namespace

const QString TextoDemasiadosTipos = QStringLiteral(
    "En el ejercicio hay más tipos distintos de IVA de los que el programa es capaz de "
    "procesar.");

TCalculoIVA::TCalculoIVA(const TEntradasIVA &entradas) : entradas_(entradas)
{
    inicioAno_ = QDate(entradas.Ano, 1, 1);
    // Indice counts from 0 and is a month or a quarter: 2 means March when monthly and July when
    // quarterly.
    const int mes = entradas.Mensual ? entradas.Indice + 1 : 3 * entradas.Indice + 1;
    const int meses = entradas.Mensual ? 1 : 3;
    inicio_ = QDate(entradas.Ano, mes, 1);
    fin_ = inicio_.addMonths(meses); // December and the fourth quarter end on 1 January
    periodo_ = PeriodoDe(inicio_);
}

TCalculoIVA::~TCalculoIVA() = default;

// The result indexes the per-period arrays: May is 4 when monthly and 1 when quarterly.
int TCalculoIVA::PeriodoDe(const QDate &fecha) const
{
    const int m = fecha.month() - 1;
    return entradas_.Mensual ? m : m / 3;
}

double TCalculoIVA::EnMoneda(double valor) const
{
    return libro_.EnMoneda(entradas_.Moneda, valor);
}

double TCalculoIVA::Deducible(double valor) const
{
    const bool euros = EuroDeMoneda(entradas_.Moneda);
    const bool deRegistro = libro_.Euro && libro_.Euro->asBoolean();
    // Rounds even when no conversion is needed, since callers pass raw products: 21 * 33.33 / 100
    // = 6.9993 becomes 7.00.
    return RedondearImporte(entradas_.Moneda, ConvertirMoneda(deRegistro, euros, valor));
}

void TCalculoIVA::Siguiente()
{
    libro_.Cerrar();
    base_ = iva_ = nullptr;
    switch (fase_) {
    case Fase::Ingresos:
        fase_ = Fase::Gastos;
        break;
    case Fase::Gastos:
        fase_ = Fase::Mostrador;
        break;
    case Fase::Mostrador:
        fase_ = Fase::Bienes;
        break;
    default:
        fase_ = Fase::Resultados;
        break;
    }
}

bool TCalculoIVA::Paso()
{
    switch (fase_) {
    case Fase::Ingresos:
    case Fase::Gastos:
    case Fase::Mostrador: {
        const bool gasto = fase_ == Fase::Gastos;
        const bool mostrador = fase_ == Fase::Mostrador;
        if (!libro_.Abierto()) {
            // When counter sales are not wanted the phase ends here, without opening their table.
            if (mostrador && !entradas_.Ventas) {
                Siguiente();
                return true;
            }
            const auto libro = gasto       ? TLibroActividad::Documentos::Gastos
                               : mostrador ? TLibroActividad::Documentos::Mostrador
                                           : TLibroActividad::Documentos::Ingresos;
            if (!libro_.AbrirDocumentos(libro, inicioAno_))
                Siguiente();
            return true;
        }
        if (libro_.Acabado(fin_)) {
            Siguiente();
            return true;
        }
        LeerDocumento(gasto, mostrador);
        libro_.Tabla().next();
        return true;
    }
    case Fase::Bienes:
        if (!libro_.Abierto()) {
            // Capital goods are settled apart only up to 2008.
            if (!entradas_.Bienes || entradas_.Ano > 2008 ||
                !libro_.Abrir(QStringLiteral("BIENES"), QStringLiteral("FCOMIENZO"), inicioAno_)) {
                Siguiente();
                return true;
            }
            // LeerBien takes its period from Fecha, and Deducible reads the record's currency
            // through Euro, so both must be set before the first good is read.
            libro_.Fecha = &libro_.Campo(QStringLiteral("FCOMIENZO"));
            libro_.Euro = &libro_.Campo(QStringLiteral("EURO"));
            base_ = &libro_.Campo(QStringLiteral("BASE"));
            iva_ = &libro_.Campo(QStringLiteral("IVA"));
            return true;
        }
        if (libro_.Acabado(fin_)) {
            Siguiente();
            return true;
        }
        LeerBien();
        libro_.Tabla().next();
        return true;
    case Fase::Resultados:
        Resultados();
        fase_ = Fase::Hecho;
        return false;
    case Fase::Hecho:
        break;
    }
    return false;
}

int TCalculoIVA::Avance() const
{
    const int fase = int(fase_);
    if (fase >= int(Fase::Resultados))
        return 100;
    const double dentro = libro_.Fraccion(inicioAno_, fin_);
    return std::clamp(int((fase + dentro) * 100 / int(Fase::Resultados)), 0, 100);
}

const TResultadoIVA &TCalculoIVA::Calcular()
{
    while (Paso()) {
    }
    return resultado_;
}

void TCalculoIVA::LeerDocumento(bool gasto, bool mostrador)
{
    const QDate fecha = libro_.Fecha->asDate();
    const int p = PeriodoDe(fecha);
    const TMoneda moneda = entradas_.Moneda;
    if (gasto) {
        const qint64 deducible = libro_.Deducible->asInteger();
        // Value 1 contributes nothing, 2 goes to the capital-goods totals and the rest to current
        // expenses. The income-tax computation differs: there a document counts as an expense when
        // the value is 0.
        if (deducible == 1)
            return;
        double &base = deducible == 2 ? baseBienes_[p] : baseCorrientes_[p];
        double &cuota = deducible == 2 ? cuotaBienes_[p] : cuotaCorrientes_[p];
        for (const auto &g : libro_.Grupos) {
            const double b = g[0]->asFloat(), iva = g[1]->asFloat(), re = g[2]->asFloat();
            // A group without tax is left out whole, its base included.
            if (iva == 0)
                continue;
            base = Suma(moneda, base, Deducible(b));
            // Tax and surcharge are rounded apart before being added, so the total follows the
            // documents and not the summed base.
            cuota = Suma(moneda, cuota, Deducible(iva * b / 100));
            if (re != 0)
                cuota = Suma(moneda, cuota, Deducible(re * b / 100));
        }
        return;
    }
    if (mostrador && libro_.Facturado->asBoolean())
        return; // its invoice counts already
    for (const auto &g : libro_.Grupos) {
        const double b = g[0]->asFloat(), iva = g[1]->asFloat();
        // Taxed bases are kept for each period, since earlier ones decide the compensation. Exempt
        // amounts have a single total and so count just for the chosen period.
        if (iva != 0)
            AcumularTipo(devengado_[p], iva, EnMoneda(b));
        else if (p == periodo_)
            resultado_.Exenta += EnMoneda(b);
        if (g[2] && g[2]->asFloat() != 0)
            AcumularTipo(recargo_[p], g[2]->asFloat(), EnMoneda(b));
    }
}

void TCalculoIVA::LeerBien()
{
    const int p = PeriodoDe(libro_.Fecha->asDate());
    const double b = base_->asFloat(), iva = iva_->asFloat();
    if (iva == 0)
        return;
    baseBienes_[p] = Suma(entradas_.Moneda, baseBienes_[p], Deducible(b));
    cuotaBienes_[p] = Suma(entradas_.Moneda, cuotaBienes_[p], Deducible(iva * b / 100));
}

// Cuenta is the index of the last slot in use, not a number of slots, hence the <= in the loops
// and the + 1 in the limit. A zero base takes no slot, and a rate that no longer fits raises an
// error instead of being lost.
void TCalculoIVA::AcumularTipo(TTablaTipos &tabla, double tipo, double base)
{
    if (base == 0)
        return;
    for (int i = 0; i <= tabla.Cuenta; ++i)
        if (tabla.Huecos[i].Tipo == tipo) {
            tabla.Huecos[i].Base += base;
            return;
        }
    if (tabla.Cuenta + 1 >= TTablaTipos::MaximoTipos)
        throw EQuantoria(TextoDemasiadosTipos);
    ++tabla.Cuenta;
    tabla.Huecos[tabla.Cuenta] = TTipoAcumulado{tipo, base, 0};
}

// Joins two rates into the slot of the new one and closes the gap. Bases of 100 at 18 and 200 at
// 21 become 300 with a tax of 60, shown at the mean rate of 20. If either rate is absent the table
// stays as it was.
void TCalculoIVA::FusionarTipos(TTablaTipos &tabla, double viejo, double nuevo)
{
    int iv = -1, in = -1;
    for (int i = 0; i <= tabla.Cuenta; ++i) {
        if (iv < 0 && tabla.Huecos[i].Tipo == viejo)
            iv = i;
        if (in < 0 && tabla.Huecos[i].Tipo == nuevo)
            in = i;
    }
    if (iv < 0 || in < 0)
        return;
    TTipoAcumulado &n = tabla.Huecos[in];
    n.Base += tabla.Huecos[iv].Base;
    n.Cuota += tabla.Huecos[iv].Cuota;
    n.Tipo = nuevo;
    if (n.Base != 0) {
        // The mean rate of the period, when it lies between the two.
        const double medio = RedondearImporte(moEuros, n.Cuota / n.Base * 100);
        // Negative bases can push the mean outside the two rates: -100 at 18 with 200 at 21 gives
        // 24 on 100, so 24 %. The new rate is kept then.
        if (medio >= std::min(viejo, nuevo) && medio <= std::max(viejo, nuevo))
            n.Tipo = medio;
    }
    // The shift can move the merged slot too, so n, a reference to its old place, must be finished
    // before this.
    for (int i = iv; i < tabla.Cuenta; ++i)
        tabla.Huecos[i] = tabla.Huecos[i + 1];
    tabla.Huecos[tabla.Cuenta] = {};
    --tabla.Cuenta;
}

void TCalculoIVA::Resultados()
{
    const TMoneda moneda = entradas_.Moneda;
    // Besides returning the total, it writes the rounded base and the tax into the table. It must
    // therefore run before the tables are copied to the result and before FusionarTipos, which
    // relies on those taxes. Taxing the summed base matters: three bases of 10.02 at 21 % give
    // 6.31, not three times 2.10.
    auto cuotas = [&](TTablaTipos &t) {
        double total = 0;
        for (int i = 0; i <= t.Cuenta; ++i) {
            t.Huecos[i].Base = RedondearImporte(moneda, t.Huecos[i].Base);
            t.Huecos[i].Cuota = RedondearImporte(moneda, t.Huecos[i].Base * t.Huecos[i].Tipo / 100);
            total = Suma(moneda, total, t.Huecos[i].Cuota);
        }
        return total;
    };
    resultado_.CompensarAnterior = LeerCompensacion(entradas_.Ano - 1);
    resultado_.CompensarActual = LeerCompensacion(entradas_.Ano);
    double compensar = resultado_.CompensarAnterior;
    // Carries last year's amount through the earlier periods: 500 with a balance of 200 to pay
    // leaves 300, and a following balance of -100 raises it to 400. A payable balance cannot take
    // it below zero.
    for (int p = 0; p < periodo_; ++p) {
        const double devengado = Suma(moneda, cuotas(devengado_[p]), cuotas(recargo_[p]));
        const double saldo =
            RedondearImporte(moneda, devengado - cuotaCorrientes_[p] - cuotaBienes_[p]);
        if (saldo >= 0) {
            if (compensar > 0)
                compensar = std::max(0.0, RedondearImporte(moneda, compensar - saldo));
        } else
            compensar = RedondearImporte(moneda, compensar - saldo);
    }
    TResultadoIVA &r = resultado_;
    // Taken before any rates are merged, so a rounded mean rate does not alter the total.
    const double devengado = Suma(moneda, cuotas(devengado_[periodo_]), cuotas(recargo_[periodo_]));
    r.Devengado = devengado_[periodo_];
    r.Recargo = recargo_[periodo_];
    // The rates rose during the second half of 2012, so a period can hold documents at both the
    // old and the new ones; each pair is shown as one line.
    if (entradas_.Ano == 2012 && inicio_ >= QDate(2012, 7, 1)) {
        FusionarTipos(r.Devengado, 18, 21);
        FusionarTipos(r.Devengado, 8, 10);
        FusionarTipos(r.Recargo, 4, 5.2);
        FusionarTipos(r.Recargo, 1, 1.4);
    }
    r.BaseCorrientes = baseCorrientes_[periodo_];
    r.CuotaCorrientes = cuotaCorrientes_[periodo_];
    r.BaseBienes = baseBienes_[periodo_];
    r.CuotaBienes = cuotaBienes_[periodo_];
    r.Exenta = RedondearImporte(moneda, r.Exenta);
    r.TotalDevengado = devengado;
    r.TotalDeducible = Suma(moneda, r.CuotaCorrientes, r.CuotaBienes);
    // Negative when more tax was borne than charged; the carried amount then lowers the result
    // further.
    r.Diferencia = RedondearImporte(moneda, devengado - r.TotalDeducible);
    r.Compensar = compensar;
    r.Resultado = RedondearImporte(moneda, r.Diferencia - compensar);
}

double LeerCompensacion(int ano)
{
    const text::IniFile ini(FicheroEmpresaIni());
    const QString texto =
        ini.readString(SeccionZareroz, ClaveCompensar(ano), QStringLiteral("0")).trimmed();
    bool ok = false;
    QString limpio = texto;
    // A comma marks the decimals, and dots are then thousands separators: "1.234,56" reads as
    // 1234.56. Without a comma a dot is the decimal point. Text that is not a number raises an
    // error naming the key, so that it is not taken for zero.
    if (limpio.contains(QLatin1Char(',')))
        limpio = limpio.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    const double valor = limpio.toDouble(&ok);
    if (!ok)
        throw EQuantoria(QStringLiteral("\"%1\" no es un importe válido (clave \"%2\" del "
                                        "fichero %3).")
                             .arg(texto, ClaveCompensar(ano), FicheroEmpresaIni()));
    return valor;
}

void GuardarCompensacion(int ano, double importe)
{
    QString texto = QString::number(RedondearImporte(moEuros, importe), 'f', 2);
    // Drops trailing zeros and a bare point: 1234.50 becomes 1234.5 and 300.00 becomes 300. The
    // loop stops once the point is gone, which protects the zeros of 300.
    while (texto.contains(QLatin1Char('.')) && (texto.endsWith(u'0') || texto.endsWith(u'.')))
        texto.chop(1);
    // A tiny negative amount can round to "-0.00", which the loop leaves as "-0".
    if (texto == QLatin1String("-0"))
        texto = QStringLiteral("0");
    // Written with a decimal comma and no thousands separators, a form LeerCompensacion reads
    // back.
    texto.replace(QLatin1Char('.'), QLatin1Char(','));
    text::IniFile ini(FicheroEmpresaIni());
    ini.writeString(SeccionZareroz, ClaveCompensar(ano), texto);
    // A failed write is raised with the ini file's own message, so the caller does not take the
    // amount as saved.
    if (!ini.updateFile())
        throw EQuantoria(ini.errorString());
}
