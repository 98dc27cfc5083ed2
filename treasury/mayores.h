// Customers and suppliers over an amount: the totals of a period by fiscal name, window-free.
//
// The income invoices (INGRESO + DigitoActividad) or the expenses (GASTOS + digit) of the period
// are added up by NOMBREF, byte for byte, in the chosen currency (bases and taxes, the withholding
// not deducted; pesetas converted), each document rounded to the currency's smallest unit and the
// sums kept exact in that unit. A party keeps the NIF of its first document in date order and the
// address of the master (CLIENTE / PROVEEDO, index NOMBREF) with its fiscal name, or for customers
// without one, of that document. Expenses under the payroll or social-security heading are left out.
#pragma once

#include "core/basico.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <memory>

struct TParteMayor {
    QString nombre, direccion, ciudad, cif;
    std::array<qint64, 4> trimestre{}; // in the currency's smallest unit
    qint64 total = 0;
};

struct TPeticionMayores {
    int tipo = 0; // 0 customers, 1 suppliers
    QDate desde, hasta; // both included; invalid: open
    double cantidad = 0; // the amount to reach, as the edit holds it
    TMoneda moneda = moEuros;
    bool trimestres = false;
    int sueldos = -1, seguridadSocial = -1; // headings left out (suppliers); -1: none
};

// An amount in the currency's smallest unit (cents, or whole pesetas), rounded half away from 0.
qint64 EnUnidades(double importe, TMoneda moneda);
double DeUnidades(qint64 unidades, TMoneda moneda);

// The quarterly breakdown is offered for 1 January to 31 December of one year only.
bool TrimestresPosibles(const QDate &desde, const QDate &hasta);

// The scan in steps: one document a step, so that a window can run it on TPasos and stop it.
class TReunirMayores {
public:
    // Opens the documents and the master. Throws db::EngineError when they cannot be read.
    explicit TReunirMayores(const TPeticionMayores &peticion);
    ~TReunirMayores();
    TReunirMayores(const TReunirMayores &) = delete;
    TReunirMayores &operator=(const TReunirMayores &) = delete;

    // Adds the next document; false when none is left.
    bool Paso();
    // 0..100, by the date reached; never goes back.
    int Progreso() const { return progreso_; }
    // Every party gathered so far, in fiscal-name order.
    QList<TParteMayor> Todos() const;
    // The parties whose total reaches the amount, in fiscal-name order.
    QList<TParteMayor> Mayores() const;

private:
    struct Tablas;
    TPeticionMayores peticion_;
    std::unique_ptr<Tablas> t_;
    int progreso_ = 0;
    qint64 primerDia_ = 0, dias_ = 1;
};

// The whole scan in one call.
QList<TParteMayor> ReunirMayores(const TPeticionMayores &peticion);
