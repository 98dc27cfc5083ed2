// Unit Perceptores: the recipients of withholdings of one year, for form 190 or form 180.
//
// One pass over the year's expense invoices of an activity, read through their date tag
// restricted to the year. Each expense that carries the chosen kind of withholding is added in
// cents to its recipient: form 190 takes the payroll heading under key "A" (withheld or not) and
// any other withheld expense but rent under key "G"; form 180 takes only withheld rent, under
// modality "1", with the percentage of the recipient's last expense. Recipients are grouped by
// key character and filtered name, without regard to case, and listed in the order of their
// first expense. Nothing is written anywhere.
#pragma once

#include "taxforms/vorm180y190/cifras190.h"

#include <QList>
#include <QString>

struct TParametros190 {
    bool Es190 = true;
    QString CarpetaEmpresa; // the company folder (data root + company code), with a final "/"
    QChar Actividad = QLatin1Char('1'); // the digit that ends the activity's table names
    int Ano = 0;
    // Expense headings (0-9) of wages and rents; any other value matches none.
    int EpigrafeSueldos = 10, EpigrafeAlquileres = 10;
};

// The key character of one expense: "A", "G" or none (190); "1" or none (180). A null QChar is
// none.
QChar ClavePerceptor(bool es190, int epigrafe, qint64 retenidoCentimos, int epigrafeSueldos,
                     int epigrafeAlquileres);

// An expense amount in cents of euros: in pesetas converted and rounded to cents first.
qint64 CentimosGasto(double importe, bool euro);

// The recipients of the year. Throws db::EngineError when a table cannot be opened or read (a
// missing table or field); nothing is left behind then.
QList<TPerceptor> CalcularPerceptores(const TParametros190 &p);
