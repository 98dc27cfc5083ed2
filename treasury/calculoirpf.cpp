/*
 * Works out an instalment as a state machine: each call to Paso opens a book, reads one record or
 * computes the results, and Siguiente closes the book and picks the next phase. The reading phases
 * add amounts into arrays indexed by quarter, and Resultados turns those arrays into the form's
 * figures in one go. The reduction is remembered from one quarter to the next, so Resultados has
 * to ask for the quarters in ascending order. Sums are rounded at each addition, which keeps
 * binary noise out of the later comparisons with zero.
 */
#include "treasury/calculoirpf.h"

#include "core/estado.h"
#include "core/fechas.h"
#include "platform/db/table.h"
#include "treasury/amortizacion.h"

#include <algorithm>

namespace {

double Suma(TMoneda moneda, double a, double b) { return RedondearImporte(moneda, a + b); }

// Quarters count from 0: index 1 gives month 4, so 1 April.
QDate InicioTrimestre(int ano, int trimestre) { return QDate(ano, 3 * trimestre + 1, 1); }

// The end is exclusive, the first day after the quarter. Index 3 needs its own case because 3 * 3
// + 4 would be month 13, an invalid QDate.
QDate FinTrimestreDe(int ano, int trimestre)
{
    return trimestre == 3 ? QDate(ano + 1, 1, 1) : QDate(ano, 3 * trimestre + 4, 1);
}

// An amount of the display currency in euros, and back.
double AEuros(TMoneda moneda, double valor)
{
    return ConvertirMoneda(EuroDeMoneda(moneda), true, valor);
}

double DeEuros(TMoneda moneda, double valor)
{
    return RedondearImporte(moneda, ConvertirMoneda(true, EuroDeMoneda(moneda), valor));
}

} // namespace

TCalculoIRPF::TCalculoIRPF(const TEntradasIRPF &entradas) : entradas_(entradas)
{
    inicioAno_ = QDate(entradas.Ano, 1, 1);
    fin_ = FinTrimestreDe(entradas.Ano, entradas.Trimestre);
}

TCalculoIRPF::~TCalculoIRPF() = default;

double TCalculoIRPF::EnMoneda(double valor) const
{
    return libro_.EnMoneda(entradas_.Moneda, valor);
}

// The tax is rounded in the record's currency before conversion: 16 % of 1000 pesetas is 160
// pesetas, and that becomes 0.96 euros. A book without a currency field counts as pesetas.
double TCalculoIRPF::Impuesto(double tipo, double base) const
{
    const bool deRegistro = libro_.Euro && libro_.Euro->asBoolean();
    return EnMoneda(RedondearImporte(deRegistro ? moEuros : moPesetas, tipo * base / 100));
}

void TCalculoIRPF::Siguiente()
{
    libro_.Cerrar();
    // These fields belong to the table just closed, so they are dropped with it.
    comienzo_ = linea_ = base_ = iva_ = nullptr;
    switch (fase_) {
    case Fase::Ingresos:
        // The agricultural activity goes straight to the results, which leaves its expense,
        // counter and depreciation arrays at zero.
        fase_ = entradas_.Agricola ? Fase::Resultados : Fase::Gastos;
        break;
    case Fase::Gastos:
        fase_ = entradas_.Mostradores ? Fase::Mostrador : Fase::Bienes;
        break;
    case Fase::Mostrador:
        fase_ = Fase::Bienes;
        break;
    default:
        fase_ = Fase::Resultados;
        break;
    }
}

bool TCalculoIRPF::Paso()
{
    switch (fase_) {
    case Fase::Ingresos:
    case Fase::Gastos:
    case Fase::Mostrador: {
        const bool gasto = fase_ == Fase::Gastos;
        const bool mostrador = fase_ == Fase::Mostrador;
        if (!libro_.Abierto()) {
            const auto libro = gasto       ? TLibroActividad::Documentos::Gastos
                               : mostrador ? TLibroActividad::Documentos::Mostrador
                                           : TLibroActividad::Documentos::Ingresos;
            // A book that does not open is skipped and adds nothing; the answer is still true
            // because later phases remain.
            if (!libro_.AbrirDocumentos(libro, inicioAno_))
                Siguiente();
            return true;
        }
        if (libro_.Acabado(fin_)) {
            Siguiente();
            return true;
        }
        LeerDocumento();
        libro_.Tabla().next();
        return true;
    }
    case Fase::Bienes:
        if (!libro_.Abierto()) {
            if (!libro_.Abrir(QStringLiteral("BIENES"), QString(), inicioAno_)) {
                Siguiente();
                return true;
            }
            comienzo_ = &libro_.Campo(QStringLiteral("FCOMIENZO"));
            linea_ = &libro_.Campo(QStringLiteral("LINEA"));
            base_ = &libro_.Campo(QStringLiteral("BASE"));
            iva_ = &libro_.Campo(QStringLiteral("IVA"));
            libro_.Euro = &libro_.Campo(QStringLiteral("EURO"));
            return true;
        }
        // Goods are read to the end of the table instead of stopping at the quarter's end, and
        // LeerBien drops those that start after the year. Goods from earlier years may still have
        // a share in this one.
        if (libro_.Tabla().eof()) {
            Siguiente();
            return true;
        }
        LeerBien();
        libro_.Tabla().next();
        return true;
    case Fase::Resultados:
        Resultados();
        fase_ = Fase::Hecho;
        // The step that computes the results already answers false. Further calls find Hecho and
        // change nothing.
        return false;
    case Fase::Hecho:
        break;
    }
    return false;
}

int TCalculoIRPF::Avance() const
{
    const int fase = int(fase_);
    if (fase >= int(Fase::Resultados))
        return 100;
    const double dentro = libro_.Fraccion(inicioAno_, fin_);
    // Each of the four reading phases weighs a quarter: halfway through Gastos gives (1 + 0.5) *
    // 100 / 4, so 37. A skipped phase makes the figure jump.
    return std::clamp(int((fase + dentro) * 100 / int(Fase::Resultados)), 0, 100);
}

const TResultadoIRPF &TCalculoIRPF::Calcular()
{
    while (Paso()) {
    }
    return resultado_;
}

void TCalculoIRPF::LeerDocumento()
{
    const int t = (libro_.Fecha->asDate().month() - 1) / 3;
    const TMoneda moneda = entradas_.Moneda;
    // The book is recognised by which optional field it carries, not by the phase: Deducible means
    // expenses, Facturado counter sales, neither of them income.
    double *destino = &ingresos_[t];
    if (libro_.Deducible) {
        if (libro_.Deducible->asInteger() != 0)
            return; // "No" and "Sólo el IVA" are no expense here
        destino = &gastos_[t];
    } else if (libro_.Facturado) {
        if (libro_.Facturado->asBoolean())
            return; // its invoice counts already
        destino = &mostradores_[t];
    }
    for (const auto &g : libro_.Grupos) {
        const double b = g[0]->asFloat();
        if (b == 0)
            continue;
        *destino = Suma(moneda, *destino, EnMoneda(b));
        // Under the surcharge the taxes become part of the amount: a base of 100 with 21 and 5.2
        // adds 126.20. The surcharge field may be null, hence the test on g[2].
        if (entradas_.Recargo) {
            *destino = Suma(moneda, *destino, Impuesto(g[1]->asFloat(), b));
            if (g[2])
                *destino = Suma(moneda, *destino, Impuesto(g[2]->asFloat(), b));
        }
    }
    if (libro_.Retenido)
        retenciones_[t] = Suma(moneda, retenciones_[t], EnMoneda(libro_.Retenido->asFloat()));
}

void TCalculoIRPF::LeerBien()
{
    const QDate comienzo = comienzo_->asDate();
    if (!comienzo.isValid() || comienzo.year() > entradas_.Ano)
        return;
    Amortizar(entradas_, comienzo, linea_->asString(), base_->asFloat(), iva_->asFloat(),
              libro_.Euro->asBoolean(), amortizaciones_);
}

// Spreads the year's depreciation over the quarters by days. Each share is taken from what remains
// of the amount and of the days, so rounding does not pile up: 100 in 365 days gives 24.66 for the
// first 90 days, then 91 * 75.34 / 275 = 24.93, and the fourth quarter takes whatever is left.
void TCalculoIRPF::Amortizar(const TEntradasIRPF &e, const QDate &comienzo, const QString &linea,
                             double base, double iva, bool euroBien, std::array<double, 4> &cuotas)
{
    if (!comienzo.isValid() || comienzo.year() > e.Ano)
        return;
    const std::optional<TFilaAmortizacion> fila = AmortizacionDelAno(linea, e.Ano);
    if (!fila || ImportesIguales(fila->Cuota, 0))
        return;
    const TMoneda propia = euroBien ? moEuros : moPesetas;
    const bool euros = EuroDeMoneda(e.Moneda);
    const double tope = fila->Cuota;
    double valor = base;
    // With the surcharge the tax is part of the good's cost: 1000 at 21 % depreciates as 1210.
    if (e.Recargo)
        valor = RedondearImporte(propia, base * (1 + iva / 100));
    double anual = RedondearImporte(propia, valor * fila->Porcentaje / 100);
    double dias = DiasDelAno(e.Ano);
    // The part of the year before the start of use absorbs the first quarters' shares.
    double previo = 0;
    // The share of the days before the start of use, to be discounted from the first quarters.
    // Starting on 1 May with 100 a year in 365 days gives 120 * 100 / 365 = 32.88: the first
    // quarter's 24.66 is absorbed whole, 8.22 remain, and the second quarter counts 24.93 - 8.22 =
    // 16.71.
    if (comienzo.year() == e.Ano)
        previo =
            RedondearImporte(propia, double(QDate(e.Ano, 1, 1).daysTo(comienzo)) * anual / dias);
    double tomado = 0;
    for (int i = 0; i <= e.Trimestre; ++i) {
        const double d = double(InicioTrimestre(e.Ano, i).daysTo(FinTrimestreDe(e.Ano, i)));
        const double parte = RedondearImporte(propia, d * anual / dias);
        if (previo >= parte) {
            previo = RedondearImporte(propia, previo - parte);
        } else {
            // The schedule's ceiling limits the running total: with a ceiling of 30 and 24.66
            // taken, the next share is cut to 5.34 and later ones to zero. Both sides are in the
            // good's own currency, which is why conversion waits until after this line.
            const double h = std::min(RedondearImporte(propia, tope - tomado),
                                      RedondearImporte(propia, parte - previo));
            const double enPantalla =
                euroBien == euros ? h
                                  : RedondearImporte(e.Moneda, ConvertirMoneda(euroBien, euros, h));
            cuotas[size_t(i)] = RedondearImporte(e.Moneda, cuotas[size_t(i)] + enPantalla);
            tomado = RedondearImporte(propia, tomado + h);
            previo = 0;
        }
        // Reduced also for quarters absorbed by the time before the start; otherwise the following
        // shares would be too large.
        anual = RedondearImporte(propia, anual - parte);
        dias -= d;
    }
}

double TCalculoIRPF::Minoracion(int ano, int trimestre, double rendimiento, TMoneda moneda)
{
    double euros = 0;
    if (ano < 2008)
        euros = 0;
    else if (ano == 2008)
        euros = trimestre == 0 ? 0 : trimestre == 1 ? 200 : 100;
    else if (ano == 2009)
        euros = 100;
    else {
        // The limits are in euros, so the yield is converted first and then stretched by the
        // quarters left: 3000 at index 1 gives 3000 * 3 = 9000 and a reduction of (400 - 100) / 4
        // = 75. The formula meets the fixed values at both ends, 100 at 8000 and 0 at 12000.
        const double anual = AEuros(moneda, rendimiento) * (4 - trimestre);
        if (anual <= 8000)
            euros = 100;
        else if (anual > 12000)
            euros = 0;
        else
            euros = RedondearImporte(moEuros, (400 - (anual - 8000) * 0.1) / 4);
    }
    return DeEuros(moneda, euros);
}

double TCalculoIRPF::Coeficiente(double ingresos, double gastos) const
{
    if (entradas_.Coeficiente == 0)
        return 0;
    // At 5 %, income of 10000 and expenses of 4000 give 500 on income, or 300 on the difference.
    const double sobre = entradas_.SobreDiferencia ? ingresos - gastos : ingresos;
    return RedondearImporte(entradas_.Moneda, entradas_.Coeficiente * sobre / 100);
}

// The yield of the quarter for the reduction: business, the cumulative income less expenses,
// depreciation and the coefficient; agricultural, a quarter of the quarter's income (or of the
// cumulative income).
double TCalculoIRPF::Rendimiento(int trimestre, bool acumulado) const
{
    const TMoneda moneda = entradas_.Moneda;
    double ingresos = 0, gastos = 0;
    for (int i = 0; i <= trimestre; ++i) {
        // Leaves just the chosen quarter for an agricultural yield that is not cumulative.
        // Business yields ignore the flag and add up from January.
        if (entradas_.Agricola && !acumulado && i < trimestre)
            continue;
        ingresos = Suma(moneda, ingresos, Suma(moneda, ingresos_[i], mostradores_[i]));
        gastos = Suma(moneda, gastos, Suma(moneda, gastos_[i], amortizaciones_[i]));
    }
    if (entradas_.Agricola)
        return RedondearImporte(moneda, ingresos * 0.25);
    return RedondearImporte(moneda, ingresos - gastos - Coeficiente(ingresos, gastos));
}

// From 2010 the reduction is fixed by the first quarter that has figures and then kept. If index 1
// gives 75, later quarters also get 75, until a cumulative yield above 12000 euros cancels it for
// the rest of the computation. Because of this memory, calls must go from the earliest quarter to
// the chosen one.
double TCalculoIRPF::CalcularMinoracion(int trimestre)
{
    const TMoneda moneda = entradas_.Moneda;
    if (entradas_.Ano < 2010)
        return Minoracion(entradas_.Ano, trimestre, 0, moneda);
    if (porFijar_) {
        const size_t t = size_t(trimestre);
        // A quarter with nothing recorded leaves the amount pending, so an empty start of the year
        // does not fix it on a zero yield.
        const bool conCifras = ingresos_[t] != 0 || mostradores_[t] != 0 || gastos_[t] != 0 ||
                               amortizaciones_[t] != 0 || retenciones_[t] != 0;
        if (conCifras) {
            minoracion_ =
                Minoracion(entradas_.Ano, trimestre, Rendimiento(trimestre, false), moneda);
            porFijar_ = false;
        }
    }
    if (puedeAnularse_ && Rendimiento(trimestre, true) > DeEuros(moneda, 12000)) {
        minoracion_ = 0;
        porFijar_ = puedeAnularse_ = false;
    }
    return minoracion_;
}

void TCalculoIRPF::Resultados()
{
    const TMoneda moneda = entradas_.Moneda;
    const int elegido = entradas_.Trimestre;
    TResultadoIRPF &r = resultado_;
    double negativos = 0;
    // Keeps the pool of earlier negative results. A payment of 40 less a reduction of 100 adds 60
    // to it; a later net of 50 uses 50 and leaves 10. It cannot fall below zero.
    auto negativo = [&](double pago, int i) {
        const double neto = RedondearImporte(moneda, pago - CalcularMinoracion(i));
        if (neto > 0)
            negativos = RedondearImporte(moneda, negativos - std::min(negativos, neto));
        else
            negativos = RedondearImporte(moneda, negativos - neto);
    };
    if (!entradas_.Agricola) {
        double ingresos = 0, gastos = 0, mostradores = 0, amortizaciones = 0, retenciones = 0;
        double anteriores = 0;
        for (int i = 0; i <= elegido; ++i) {
            const size_t t = size_t(i);
            ingresos = Suma(moneda, ingresos, Suma(moneda, ingresos_[t], mostradores_[t]));
            gastos = Suma(moneda, gastos, Suma(moneda, gastos_[t], amortizaciones_[t]));
            mostradores = Suma(moneda, mostradores, mostradores_[t]);
            amortizaciones = Suma(moneda, amortizaciones, amortizaciones_[t]);
            retenciones = Suma(moneda, retenciones, retenciones_[t]);
            // The chosen quarter enters the totals but not the earlier payments; its own payment
            // is worked out after the loop.
            if (i == elegido)
                break;
            const double k = Coeficiente(ingresos, gastos);
            const double veinte = RedondearImporte(moneda, (ingresos - gastos - k) * 0.2);
            // The 20 % is cumulative, so earlier payments and all withholdings so far come off it:
            // 2000 paid on 10000, then 15000 accumulated, leaves 3000 - 2000 = 1000 without
            // withholdings. A negative outcome counts as no payment.
            const double pago =
                std::max(0.0, RedondearImporte(moneda, veinte - anteriores - retenciones));
            anteriores = Suma(moneda, anteriores, pago);
            negativo(pago, i);
        }
        // Added after the loop, because Coeficiente needs the expenses without it. From here it is
        // part of Gastos, Diferencia and Veinte.
        gastos = Suma(moneda, gastos, Coeficiente(ingresos, gastos));
        r.Ingresos = ingresos;
        // Counter sales and depreciation are shown apart but are already inside Ingresos and
        // Gastos; adding them again would count them twice.
        r.Mostradores = mostradores;
        r.Gastos = gastos;
        r.Amortizaciones = amortizaciones;
        r.Diferencia = RedondearImporte(moneda, ingresos - gastos);
        r.Veinte = std::max(0.0, RedondearImporte(moneda, (ingresos - gastos) * 0.2));
        r.Anteriores = anteriores;
        r.Retenciones = retenciones;
        r.Cuota = RedondearImporte(moneda, r.Veinte - anteriores - retenciones);
        r.Suma = std::max(0.0, r.Cuota);
    } else {
        const double p = entradas_.PorcentajeAgricola;
        // Agricultural quarters stand alone, so earlier payments are not deducted here. The loop
        // serves to build the pool of negatives and to move the reduction forward.
        for (int i = 0; i < elegido; ++i) {
            const size_t t = size_t(i);
            const double pago = std::max(
                0.0, RedondearImporte(moneda, RedondearImporte(moneda, p * ingresos_[t] / 100) -
                                                  retenciones_[t]));
            negativo(pago, i);
        }
        const size_t t = size_t(elegido);
        r.IIIngresos = ingresos_[t];
        r.IIPorcentaje = RedondearImporte(moneda, p * ingresos_[t] / 100);
        r.IIRetenciones = retenciones_[t];
        r.IICuota = RedondearImporte(moneda, r.IIPorcentaje - r.IIRetenciones);
        r.Suma = std::max(0.0, r.IICuota);
    }
    r.Minoracion = CalcularMinoracion(elegido);
    r.DiferenciaIII = RedondearImporte(moneda, r.Suma - r.Minoracion);
    // Negatives are used up to the amount due: 80 due against a pool of 100 uses 80 and leaves
    // zero. When the difference is already zero or below, none are used and it passes on as the
    // result.
    r.Negativos = r.DiferenciaIII > 0 ? std::min(r.DiferenciaIII, negativos) : 0;
    r.Resultado = RedondearImporte(moneda, r.DiferenciaIII - r.Negativos);
}
