// Units Saldo and Extractos, without a window: the balance of a bank account at a date and the
// statement of a period, computed a slice at a time so their windows keep answering.
//
// Amounts are taken in the display currency: a movement whose EURO matches it as stored, any
// other converted and rounded to that currency (whole pesetas, cents of euro) one by one. Sums are
// kept in whole units of the currency (cents or pesetas), so years of movements add up exactly to
// the cent as each row shows them.
#pragma once

#include "core/basico.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

namespace db {
class Table;
}

// The movement's amount in the display currency, rounded to it, in its whole units (cents of
// euro, pesetas).
qint64 UnidadesEnMoneda(double importe, bool euro, TMoneda moneda);
// Units of the currency back to an amount.
double ImporteDeUnidades(qint64 unidades, TMoneda moneda);

// The balance of the account table `fichero` (in DirDatos) at the end of `fecha`: every movement
// dated on or before it. Paso() reads a slice and answers whether more remains; Completar() runs
// the rest. Throws what the engine throws.
class TCalculoSaldo {
public:
    TCalculoSaldo(const QString &fichero, const QDate &fecha, TMoneda moneda);
    ~TCalculoSaldo();
    bool Paso();
    void Completar();
    bool Terminado() const { return terminado_; }
    double Saldo() const { return ImporteDeUnidades(total_, moneda_); }

private:
    std::unique_ptr<db::Table> tabla_;
    TMoneda moneda_;
    qint64 total_ = 0;
    bool terminado_ = false;
};

// One row of a statement.
struct TLineaExtracto {
    QDate fecha;
    QString concepto;
    double importe = 0; // signed, in the display currency
    double saldo = 0; // running balance after it
};

// The statement of the account table `fichero` from `desde` to `hasta`, both included: the
// balance before the period, its movements in date order with the running balance, and the final
// balance. REQUIRES: desde <= hasta. Throws what the engine throws.
class TCalculoExtracto {
public:
    TCalculoExtracto(const QString &fichero, const QDate &desde, const QDate &hasta,
                     TMoneda moneda);
    ~TCalculoExtracto();
    bool Paso();
    void Completar();
    bool Terminado() const { return fase_ == Fin; }
    // Known once the period's first movement is reached (AnteriorListo).
    bool AnteriorListo() const { return fase_ != Anterior; }
    double SaldoAnterior() const { return ImporteDeUnidades(anterior_, moneda_); }
    double SaldoFinal() const { return ImporteDeUnidades(saldo_, moneda_); }
    const QList<TLineaExtracto> &Lineas() const { return lineas_; }

private:
    enum Fase { Anterior, Periodo, Fin };
    std::unique_ptr<db::Table> tabla_;
    QDate desde_, hasta_;
    TMoneda moneda_;
    Fase fase_ = Anterior;
    qint64 anterior_ = 0, saldo_ = 0;
    QList<TLineaExtracto> lineas_;
};

// The account's name from its table file name: between the leading "_" and the first ".".
QString NombreDeCuenta(const QString &fichero);
