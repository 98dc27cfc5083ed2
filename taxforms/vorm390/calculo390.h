// Unit Calculo390: the boxes of form 390 computed from the year's stored documents.
//
// The income invoices give the accrued VAT and surcharge by rate, the deductible expenses and
// the capital goods the deductions, the counter tickets not yet invoiced (when the user wants
// them) more VAT; the quarterly settlements, with the balance carried from the year before,
// give what was paid and what is left to carry. Every figure is in euros, rounded to the cent
// as the quarterly forms round it. Rates are matched by exact equality; a quarter holds six.
#pragma once

#include "taxforms/vorm390/casillas390.h"

#include <QString>

#include <functional>

struct TEntradas390 {
    QString DirDatos; // the company's folder, ending in "/"
    QChar Digito = QLatin1Char('1'); // the activity digit that ends the table names
    int Ano = 0;
    QString FicheroIni; // the company's Empresa.ini (its [Zareroz] "Compensar " + year)
    // Asked only when a ticket is dated within the year: true to count the tickets.
    std::function<bool()> PreguntarTiques;
};

// The error of a quarter with a seventh rate.
QString TextoDemasiadosTipos390(int ano);

// Fills the computed boxes of `modelo` (each through its chain). Throws db::EngineError when a
// table cannot be read and std::runtime_error on a seventh rate; then the computed boxes are
// all 0 (no figure of another year stays) and the exception passes on.
void Calcular390(const TEntradas390 &entradas, TModelo390 &modelo);
