// The income-tax instalment's computation (form 130), without windows.
//
// TCalculoIRPF reads, from 1 January of the year to the end of the chosen quarter, the activity's
// income invoices (INGRESO: bases and withholdings), its deductible expense invoices (GASTOS with
// DEDUCIBLE "Sí"), optionally the counter sales not yet invoiced (MOSTRAD) and the depreciation of
// its capital goods for the year (BIENES, through their schedule text), one record per step,
// each counted in the quarter of its own date. Under the equivalence surcharge the tax and the
// surcharge of each document count with its bases. The last step computes the three sections of
// the form: I business and professional activities (cumulative from 1 January), II agricultural
// activities (the quarter alone) and III the total with the reduction and the negative results
// of earlier quarters. The agricultural activity reads only the income invoices.
//
// Amounts are in the display currency: a record in the other currency is converted and rounded;
// a tax amount is first rounded in the record's own currency.
#pragma once

#include "core/basico.h"
#include "treasury/libroactividad.h"

#include <QDate>
#include <QString>

#include <array>
#include <memory>

namespace db {
class Table;
class Field;
} // namespace db

// What the instalment is asked for.
struct TEntradasIRPF {
    int Ano = 0;
    int Trimestre = 0; // 0-3
    bool Agricola = false; // section II instead of section I
    double Coeficiente = 0; // expenses hard to justify, percent (business only)
    bool SobreDiferencia = false; // the coefficient on income less expenses, not on income
    int PorcentajeAgricola = 2; // 1 or 2
    bool Mostradores = true; // counter sales not invoiced
    bool Recargo = false; // the company is under the equivalence surcharge
    TMoneda Moneda = moEuros;
    bool operator==(const TEntradasIRPF &) const = default;
};

// The figures of the form.
struct TResultadoIRPF {
    // Section I.
    double Ingresos = 0, Mostradores = 0, Gastos = 0, Amortizaciones = 0, Diferencia = 0;
    double Veinte = 0, Anteriores = 0, Retenciones = 0, Cuota = 0;
    // Section II.
    double IIIngresos = 0, IIPorcentaje = 0, IIRetenciones = 0, IICuota = 0;
    // Section III.
    double Suma = 0, Minoracion = 0, DiferenciaIII = 0, Negativos = 0, Resultado = 0;
};

class TCalculoIRPF {
public:
    // Fixes the quarter. REQUIRES: Ano in 1..9999, Trimestre in 0..3.
    explicit TCalculoIRPF(const TEntradasIRPF &entradas);
    ~TCalculoIRPF();
    TCalculoIRPF(const TCalculoIRPF &) = delete;
    TCalculoIRPF &operator=(const TCalculoIRPF &) = delete;

    // Does one small piece of the work (opens a table or reads one record, or computes the
    // results); false when everything is done and Resultado() holds the figures. Throws the
    // engine's errors.
    bool Paso();
    // All the steps at once.
    const TResultadoIRPF &Calcular();

    const TResultadoIRPF &Resultado() const { return resultado_; }
    const TEntradasIRPF &Entradas() const { return entradas_; }
    QDate FinTrimestre() const { return fin_; } // the first day after the quarter
    bool Terminado() const { return fase_ == Fase::Hecho; }
    // How far the reading has gone, 0 to 100.
    int Avance() const;

    // The depreciation of one good in each quarter of the year up to the chosen one, added into
    // `cuotas` (display currency). The good's amounts are in its own currency (euroBien) until
    // each quarter's share is converted. The year's percentage and ceiling come from its schedule
    // text; without a row for the year, or a zero ceiling, nothing is added.
    static void Amortizar(const TEntradasIRPF &entradas, const QDate &comienzo,
                          const QString &linea, double base, double iva, bool euroBien,
                          std::array<double, 4> &cuotas);
    // The reduction of the year and quarter index for a yield (display currency) of the quarter,
    // in the display currency: before 2008 none; 2008 0, 200, 100, 100; 2009 100; from 2010 by
    // the yearly yield (the quarter's times the quarters left): up to 8000 euros 100, above 12000
    // none, between them (400 - (E - 8000) x 0,1) / 4.
    static double Minoracion(int ano, int trimestre, double rendimiento, TMoneda moneda);

private:
    enum class Fase { Ingresos, Gastos, Mostrador, Bienes, Resultados, Hecho };
    void Siguiente();
    void LeerDocumento();
    void LeerBien();
    double EnMoneda(double valor) const; // converted and rounded when the record's currency differs
    double Impuesto(double tipo, double base) const; // rounded in its own currency, then converted
    void Resultados();
    double Coeficiente(double ingresos, double gastos) const;
    double Rendimiento(int trimestre, bool acumulado) const;
    double CalcularMinoracion(int trimestre);

    TEntradasIRPF entradas_;
    QDate inicioAno_, fin_;
    Fase fase_ = Fase::Ingresos;
    TLibroActividad libro_;
    // The capital goods' fields.
    db::Field *comienzo_ = nullptr, *linea_ = nullptr, *base_ = nullptr, *iva_ = nullptr;

    std::array<double, 4> ingresos_{}, mostradores_{}, gastos_{}, retenciones_{}, amortizaciones_{};
    // The reduction's memory within one computation.
    double minoracion_ = 0;
    bool porFijar_ = true, puedeAnularse_ = true;
    TResultadoIRPF resultado_;
};
