// The withholding settlements' computation (forms 111 and 115), without windows.
//
// TCalculoRetenciones reads the activity's expense invoices (GASTOS) of the chosen period on
// their date tag, one per step, and sums per group of payees the bases paid, the amounts withheld
// and the distinct payees (names compared without regard to case). Form 111 has two groups: wages
// (the expense heading of wages, whatever was withheld) and professionals and other activities
// (any other heading but rents, with an amount withheld); form 115 one: rents with an amount
// withheld. Amounts are in the display currency; a record in the other currency is converted and
// rounded.
#pragma once

#include "core/basico.h"

#include <QDate>
#include <QStringList>

#include <array>
#include <memory>

namespace db {
class Table;
class Field;
} // namespace db

struct TEntradasRetenciones {
    int Ano = 0; // as typed: below 100 a two-digit year (below 90 20xx, else 19xx)
    bool Mensual = false;
    int Indice = 0; // 0-3 the quarter, or 0-11 the month
    bool DosGrupos = true; // form 111; false form 115
    TMoneda Moneda = moEuros;
    int EpigrafeSueldos = 10; // 0-based headings; 10 matches none
    int EpigrafeAlquileres = 10;
};

struct TGrupoRetenciones {
    QStringList Perceptores; // sorted, without repeats regardless of case
    double Base = 0;
    double Retenido = 0;
};

class TCalculoRetenciones {
public:
    explicit TCalculoRetenciones(const TEntradasRetenciones &entradas);
    ~TCalculoRetenciones();
    TCalculoRetenciones(const TCalculoRetenciones &) = delete;
    TCalculoRetenciones &operator=(const TCalculoRetenciones &) = delete;

    // One small piece of the work; false when done. Throws the engine's errors.
    bool Paso();
    void Calcular();

    // The year meant by a typed one.
    static int AnoCompleto(int ano);
    int Ano() const { return ano_; }
    QDate InicioPeriodo() const { return inicio_; }
    QDate FinPeriodo() const { return fin_; } // the first day after the period
    const std::array<TGrupoRetenciones, 2> &Grupos() const { return grupos_; }
    double TotalRetenido() const;

private:
    void Leer();
    TEntradasRetenciones entradas_;
    int ano_ = 0;
    QDate inicio_, fin_;
    std::unique_ptr<db::Table> tabla_;
    bool abierta_ = false, hecho_ = false;
    db::Field *fecha_ = nullptr, *nombre_ = nullptr, *retenido_ = nullptr, *epigrafe_ = nullptr,
              *euro_ = nullptr;
    std::array<TGrupoRetenciones, 2> grupos_;
};
