// One of the activity's books (the table's name followed by the activity's digit) as the VAT and
// income-tax settlements read it: one record per step, from the year's first day on a date tag,
// with the fields they need looked up once.
#pragma once

#include "core/basico.h"

#include <QDate>
#include <QString>

#include <array>
#include <memory>

namespace db {
class Table;
class Field;
} // namespace db

class TLibroActividad {
public:
    enum class Documentos { Ingresos, Gastos, Mostrador };

    TLibroActividad();
    ~TLibroActividad();
    TLibroActividad(const TLibroActividad &) = delete;
    TLibroActividad &operator=(const TLibroActividad &) = delete;

    // Opens `nombre` read-only on `etiqueta` at the first record dated from `inicioAno` on (a
    // nearest-key search); without a tag, at the first record in record order. False when no
    // such record is left. Throws the engine's errors.
    bool Abrir(const QString &nombre, const QString &etiqueta, const QDate &inicioAno);
    // Opens INGRESO, GASTOS or MOSTRAD on FECHA as Abrir does and looks up FECHA, EURO, the three
    // groups of BASEn, IVAn and REn (counter sales have no surcharge) and the book's own field:
    // RETENIDO of income, DEDUCIBLE of expenses, FACTURADO of counter sales.
    bool AbrirDocumentos(Documentos libro, const QDate &inicioAno);
    // Closes the table and forgets every field.
    void Cerrar();

    bool Abierto() const { return abierto_; }
    db::Table &Tabla() { return *tabla_; }
    db::Field &Campo(const QString &nombre);
    // Whether a document book's reading is over: no record left, or the current one dated from
    // `fin` on.
    bool Acabado(const QDate &fin) const;
    // How far the current record's date lies between `inicioAno` and `fin`, 0 to 1 (0 closed).
    double Fraccion(const QDate &inicioAno, const QDate &fin) const;
    // A value of the current record in `moneda`: converted and rounded when the record's EURO
    // says the other currency.
    double EnMoneda(TMoneda moneda, double valor) const;

    // The fields found; null when the book open has none of that kind (or none is open).
    db::Field *Fecha = nullptr, *Euro = nullptr, *Retenido = nullptr, *Deducible = nullptr,
              *Facturado = nullptr;
    std::array<std::array<db::Field *, 3>, 3> Grupos{}; // BASE, IVA, RE per group

private:
    std::unique_ptr<db::Table> tabla_;
    bool abierto_ = false;
};
