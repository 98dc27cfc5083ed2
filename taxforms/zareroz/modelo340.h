// Form 340: the register-books return of one month or quarter, read from the activity's books.
//
// Escribir340 reads the issued invoices (INGRESO), the received ones (GASTOS), optionally the
// counter-sale tickets (MOSTRAD) and the capital goods with an entry for the year (BIENES, with
// their invoice in GASTOS), read only, and makes the agency's 500-character records with no line
// ends: the declarant's record first, with the count and the totals of the others, then one
// record per VAT group with a base (per good for the capital goods). Amounts are summed in whole
// cents, so the first record's totals and the summary are exactly the sums of the records.
#pragma once

#include "taxforms/common/registro.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>

// Books of the return, in the order of the counters and of the summary.
enum TLibro340 { lbEmitidas = 0, lbRecibidas = 1, lbTiques = 2, lbBienes = 3 };

struct TDatos340 {
    QString Carpeta; // the company folder
    QString Actividad; // "1" to "3"
    bool Igic = false;
    QString Cif, Apellidos, Nombre; // the declarant's boxes
    int Ano = 0;
    int Periodo = 0; // item of the period list: 0-3 the quarters, 4-15 the months
    bool Tiques = false, Bienes = false;
    std::array<bool, 10> Epigrafes{}; // expense headings whose invoices without VAT count
    bool Sustitutiva = false;
    QString NumeroSustituida;
    QString Contacto, Telefono;
};

// What the summary shows, in cents.
struct TResumen340 {
    std::array<qint64, 4> Registros{}, Bases{}, Cuotas{};
    qint64 Regularizacion = 0; // the capital goods' annual regularisations
    qint64 TotalRegistros() const;
    qint64 TotalBase() const;
    qint64 TotalCuota() const;
};

// The text of a period item ("1T".."4T", "01".."12") and its code in the record ("03", "06",
// "09", "12" for the quarters, the month for the months).
QString TextoPeriodo340(int periodo);
QString CodigoPeriodo340(int periodo);
// The first day of the period and the first day after it.
void FechasPeriodo340(int ano, int periodo, QDate *inicio, QDate *fin);
// The default period on a day: the quarter before it ("4T" of the year before in the first
// quarter).
void PeriodoPorDefecto340(const QDate &hoy, int *ano, int *periodo);

// The records, or false with *error saying why (a table that will not open, a good whose invoice
// is unknown, a damaged schedule, a text outside the agency's characters naming its document).
bool Escribir340(const TDatos340 &d, QByteArray *bytes, TResumen340 *resumen, QString *error);
