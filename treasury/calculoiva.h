// The VAT settlement's computation (form 303), without windows.
//
// TCalculoIVA reads the activity's income invoices (INGRESO), expense invoices (GASTOS), the
// counter sales not yet invoiced (MOSTRAD, optional) and the capital goods (BIENES, optional)
// from 1 January of the year to the end of the chosen period, each on its date tag from the
// year's first day (a nearest-key search), one record per step, each record counted in the
// period of its own date. The last step computes the figures of the chosen period: output tax
// and surcharge per rate, deductible tax of current operations and capital goods, the exempt
// base, what earlier periods and the previous year leave to set off, and the result. Amounts are
// in the display currency; a record in the other currency is converted and rounded.
//
// The carry-over of a year ("Compensar " + year in section "Zareroz" of the company's
// Empresa.ini) is read and written through LeerCompensacion and GuardarCompensacion.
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

// One rate of a period: its rate (percent), the base and the tax amount.
struct TTipoAcumulado {
    double Tipo = 0;
    double Base = 0;
    double Cuota = 0;
};

// The distinct rates of one period, at most six; Cuenta is the highest slot in use (-1 none).
struct TTablaTipos {
    static constexpr int MaximoTipos = 6;
    std::array<TTipoAcumulado, MaximoTipos> Huecos{};
    int Cuenta = -1;
    int Numero() const { return Cuenta + 1; }
};

// What the settlement is asked for.
struct TEntradasIVA {
    int Ano = 0;
    bool Mensual = false;
    int Indice = 0; // 0-3 the quarter, or 0-11 the month
    bool Ventas = true; // counter sales not invoiced
    bool Bienes = true; // capital goods (only read before 2009)
    TMoneda Moneda = moEuros;
};

// The figures of the chosen period.
struct TResultadoIVA {
    TTablaTipos Devengado; // output tax per rate (after the 2012 merge)
    TTablaTipos Recargo; // surcharge per rate
    double BaseCorrientes = 0, CuotaCorrientes = 0; // deductible, current operations
    double BaseBienes = 0, CuotaBienes = 0; // deductible, capital goods
    double Exenta = 0; // exempt base
    double TotalDevengado = 0;
    double TotalDeducible = 0;
    double Diferencia = 0;
    double Compensar = 0; // from earlier periods and the previous year
    double Resultado = 0;
    double CompensarAnterior = 0; // the previous year's stored carry-over
    double CompensarActual = 0; // the year's stored carry-over
    // The form takes at most three rates of each kind.
    bool Presentable() const { return Devengado.Numero() <= 3 && Recargo.Numero() <= 3; }
};

// The text of the error of a seventh rate in one period.
extern const QString TextoDemasiadosTipos;

class TCalculoIVA {
public:
    // Fixes the period. REQUIRES: Ano in 1..9999, Indice within its list.
    explicit TCalculoIVA(const TEntradasIVA &entradas);
    ~TCalculoIVA();
    TCalculoIVA(const TCalculoIVA &) = delete;
    TCalculoIVA &operator=(const TCalculoIVA &) = delete;

    // Does one small piece of the work (opens a table or reads one record, or computes the
    // results); false when everything is done and Resultado() holds the figures. Throws the
    // engine's errors, EQuantoria with TextoDemasiadosTipos for a seventh rate in a period, and
    // that of LeerCompensacion.
    bool Paso();
    // All the steps at once.
    const TResultadoIVA &Calcular();

    const TResultadoIVA &Resultado() const { return resultado_; }
    const TEntradasIVA &Entradas() const { return entradas_; }
    QDate InicioAno() const { return inicioAno_; }
    QDate InicioPeriodo() const { return inicio_; }
    QDate FinPeriodo() const { return fin_; } // the first day after the period
    int Periodo() const { return periodo_; }
    bool Terminado() const { return fase_ == Fase::Hecho; }
    // How far the reading has gone, 0 to 100.
    int Avance() const;

    // The rates table's operations, public for their tests. AcumularTipo adds a base (already in
    // the display currency) under a rate; a zero base is ignored. FusionarTipos folds the old
    // rate's slot into the new rate's when both exist.
    static void AcumularTipo(TTablaTipos &tabla, double tipo, double base);
    static void FusionarTipos(TTablaTipos &tabla, double viejo, double nuevo);

private:
    enum class Fase { Ingresos, Gastos, Mostrador, Bienes, Resultados, Hecho };
    void LeerDocumento(bool gasto, bool mostrador);
    void LeerBien();
    void Resultados();
    double EnMoneda(double valor) const; // converted and rounded when the record's currency differs
    double Deducible(double valor) const; // converted, always rounded
    int PeriodoDe(const QDate &fecha) const;
    void Siguiente();

    TEntradasIVA entradas_;
    QDate inicioAno_, inicio_, fin_;
    int periodo_ = 0;
    Fase fase_ = Fase::Ingresos;
    TLibroActividad libro_;
    db::Field *base_ = nullptr, *iva_ = nullptr; // of the capital goods

    std::array<TTablaTipos, 12> devengado_{}, recargo_{};
    std::array<double, 12> baseCorrientes_{}, cuotaCorrientes_{}, baseBienes_{}, cuotaBienes_{};
    TResultadoIVA resultado_;
};

// The carry-over stored for a year; 0 when there is none. Throws EQuantoria when the stored text
// is not a number.
double LeerCompensacion(int ano);
// Stores the carry-over of a year at once, on any workstation: that key alone is merged into the
// company's Empresa.ini, written "0.##" with a decimal comma. Throws EQuantoria when the file
// cannot be written.
void GuardarCompensacion(int ano, double importe);
