// Unit CalculoBeneficio: the income, the expenses and the profit of a period, without a window
// (the profit chart, listings/beneficio.h, draws them).
//
// Income comes from income invoices, delivery notes not yet invoiced and counter sales not yet
// invoiced; expenses from expense documents and capital goods (by the date they start to be
// used). Each source can be left out. A document counts its total (TotalEnMonedaDocumento:
// bases, VAT and surcharge without deducting the withholding under the equivalence surcharge, else
// the bases alone); with "only what is paid" an income invoice or expense counts no more than its
// paid part (total to pay less PENDIENTE); a capital good counts its base, plus its VAT under the
// surcharge, and is never cut. Every amount is taken into the chosen currency, rounded in it.
// GUI thread only.
#pragma once

#include "core/basico.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace db {
class Field;
class Table;
} // namespace db
class TLectorImportes;

// The kinds of source: income, expense, capital goods.
enum TTipoFuente : int { tfIngreso = 0, tfGasto = 1, tfBienes = 2 };

// The amount of the current record of a source table as the chart counts it, with the fields
// looked up once. REQUIRES: the table stays open, with the same fields, while it is used.
class TImporteRegistro {
public:
    TImporteRegistro(const db::Table &tabla, TTipoFuente tipo, bool recargo, bool soloPagado,
                     TMoneda moneda);
    ~TImporteRegistro();
    double operator()() const;

private:
    TTipoFuente tipo_;
    bool recargo_, soloPagado_;
    TMoneda moneda_;
    std::unique_ptr<TLectorImportes> importes_;
    const db::Field *pendiente_ = nullptr, *euro_ = nullptr, *base_ = nullptr, *iva_ = nullptr;
};

// TImporteRegistro of the current record, once.
double ImporteRegistro(const db::Table &tabla, TTipoFuente tipo, bool recargo, bool soloPagado,
                       TMoneda moneda);

// The computation of a period, a record per step, source by source: "ingreso", "albaran",
// "mostrad", "gastos", "bienes" of the current activity in the company folder, each read through
// its date tag (FECHA; FCOMIENZO for the goods) over the period; records marked FACTURADO are
// skipped.
class TCalculoBeneficio {
public:
    // The sources in the table's order: invoices, delivery notes, counter sales, expenses,
    // capital goods.
    enum TFuente { fIngresos, fAlbaranes, fMostrador, fGastos, fBienes };
    struct Condiciones {
        QDate Desde, Hasta;
        std::array<bool, 5> Fuentes{true, true, true, true, true};
        bool SoloPagado = false;
        bool Recargo = false;
        TMoneda Moneda = moEuros;
    };
    explicit TCalculoBeneficio(const Condiciones &condiciones);
    ~TCalculoBeneficio();

    // One record; false once every source is done. Throws db::EngineError as Table::open does.
    bool Paso();
    void Completar()
    {
        while (Paso()) {
        }
    }

    double Ingresos() const { return ingresos_; }
    double Gastos() const { return gastos_; }
    // Each counted record: series 1 (income) or 2 (expenses), its amount and its date.
    std::function<void(int serie, double importe, const QDate &fecha)> AlAnotar;

private:
    void AbrirSiguiente();
    Condiciones c_;
    int fuente_ = -1; // the source being read; 5 when done
    std::unique_ptr<db::Table> tabla_;
    std::unique_ptr<TImporteRegistro> importe_;
    const db::Field *fecha_ = nullptr, *facturado_ = nullptr;
    double ingresos_ = 0, gastos_ = 0;
};
