// Unit Declarados: the party totals of form 347.
//
// One pass over the year's expense invoices (suppliers, key "A") and one over the income invoices
// (customers, key "B") of an activity, read once through their date tag restricted to the year,
// each invoice added in cents to its party, and every party whose yearly amount reaches
// 3.005,06 euros returned in the order of a character tag on its key text. Nothing is written
// anywhere: the grouping is held in memory for one computation.
#pragma once

#include "taxforms/vorm347/cifras347.h"

#include <QList>
#include <QString>

struct TParametros347 {
    QString CarpetaEmpresa; // the company folder (data root + company code), with a final "/"
    QChar Actividad = QLatin1Char('1'); // the digit that ends the activity's table names
    int Ano = 0;
    // Expense headings (0-9) of wages, rents and social security; any other value matches none.
    int EpigrafeSueldos = 10, EpigrafeAlquileres = 10, EpigrafeSeguridadSocial = 10;
};

// The amount of one invoice in cents of euros: each VAT group's base, with its VAT and surcharge
// rounded to the invoice's currency when the base is not 0; an invoice in pesetas converted and
// rounded to cents. Withholdings are not subtracted.
qint64 ImporteDocumento347(const double base[3], const double iva[3], const double re[3],
                           bool euro);

// The declared parties of the year: suppliers before customers, each group in the order of the
// key text as a 41-character tag. Expenses under the wages or social-security heading, or with
// a withholding, do not count; a supplier whose first counted expense of the year is under the
// rent heading is marked as business rent. Throws db::EngineError when a table cannot be opened
// or read (a missing table or field); nothing is left behind then.
QList<TDeclarado> CalcularDeclarados(const TParametros347 &p);
