// Form 303 (quarterly VAT): its figures, the chain of totals and its "<T30301>" record.
//
// The window's boxes are read into TDatos303; Calcular303 runs the chain as the window does
// (each total kept as the two-decimal text its label shows and read back from it), and
// Registro303 writes the 1351 characters and CR LF of the agency's record.
#pragma once

#include "taxforms/common/registro.h"

#include <QString>

// Result lists of the form by kind of result.
enum TTipo303 { t303Negativo = 0, t303Cero = 1, t303Positivo = 2 };
QStringList ListaResultado303(int tipo);
QStringList ListaPago303(int tipo);

struct TDatos303 {
    QString Cif, Apellidos, Nombre;
    bool Registro = false; // registered for monthly refunds
    QString Ejercicio, Periodo; // "2013", "1T".."4T" or "01".."12"
    QString Devengado[3][3]; // rows of output VAT: base, rate, quota (cell texts)
    QString Recargo[3][3]; // equivalence surcharge, the same
    double DevIntBase = 0, DevIntCuota = 0;
    QString Interiores[2][2]; // deductible: current goods, capital goods; base, quota
    QString Importaciones[2][2];
    QString Intracomunitarias[2][2];
    double Comp = 0, Regul = 0, Prorrata = 0;
    double Atribuible = 100; // percentage
    double AComp = 0, Entregas = 0, Exportaciones = 0, OpNoSuj = 0, DipFor = 0;
    int Resultado = 0; // item of the result list
    int Pago = 0; // item of the payment list (kind 2)
    QString Cuenta; // "BBBB OOOO DD NNNNNNNNNN"
    QString Localidad;
    QString Fecha; // dd/mm/yyyy
};

struct TTotales303 {
    double Devengado = 0, Deducible = 0, Diferencia = 0, Atribuible = 0, Total = 0;
    int Tipo = t303Cero;
};

// A computed label's value: the euro text it shows, read back.
double ValorEtiqueta(double valor);
// A row's quota from its base and rate (rounded to cents).
double Cuota303(double base, double tipo);
TTotales303 Calcular303(const TDatos303 &d);
// The record, or an invalid one naming the box that does not fit or the date that is wrong.
TRegistroAEAT Registro303(const TDatos303 &d);
