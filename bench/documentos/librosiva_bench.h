// The VAT books' other documents for the shop's five years, for the tax-form benchmarks: expenses
// (4,000 a year), counter-sale tickets (10,000 a year) and, when asked, capital goods, in the
// program's tables of activity 1 and, row for row, in SQLite's table "docs" (clase 0 income
// invoices already in the shop, 1 expenses, 2 tickets, 3 capital goods; fecha as ISO text, base,
// iva, deducible, facturado), indexed on (clase, fecha).
#pragma once

namespace benchsql {
class Database;
}

struct TLibrosIVABench {
    int anoFinal = 2025; // the last of the five years
    unsigned semilla = 1; // the same seed gives the same rows
    int deducibleMaximo = 2; // an expense's DEDUCIBLE drawn from 0 to this
    int bienesPorAno = 0; // capital goods (rate 21 %) a year, none by default
};

void CrecerLibrosIVA(benchsql::Database &sql, const TLibrosIVABench &opciones);
