// Form 130 (income-tax instalment of the self-employed): its figures, the chain of partial
// results and its 878-character record.
//
// The page's boxes are read into TDatos130; Calcular130 runs the chain as the page does (each
// computed label kept as the two-decimal text it shows and read back from it); Registro130
// writes the record followed by CR LF.
#pragma once

#include "taxforms/zareroz/modelo111.h"

struct TDatos130 {
    QString Delegacion, Cif, Apellidos, Nombre;
    QString Ejercicio;
    int Trimestre = 0; // item of the period list, 0-3 (3 is the fourth quarter)
    int Porcentaje = 2; // of farm income: 2 or 1
    double AEIng = 0, AEGas = 0, AEPag = 0, AEReten = 0;
    double AAIng = 0, AARet = 0;
    double TLMinoracion = 0, TLResNeg = 0, TLAdqViv = 0;
    double Deducir = 0;
    bool Complementaria = false;
    QString Justificante;
    int Pago = prAdeudo;
    QString Cuenta;
    QString Localidad;
    QString Fecha; // dd/mm/yyyy
};

struct TTotales130 {
    double AERend = 0, AE20 = 0, AETotal = 0;
    double AA2 = 0, AATotal = 0;
    double TLSuma = 0, TLDiferencia = 0, Total = 0, Resultado = 0;
    int Tipo = trNegativa;
};

// The percentage of farm income by regime (1 farming at 2 %, 2 farming at 1 %; 0 activities
// keeps 2, the caption's own).
int PorcentajeRegimen130(int regimen);
TTotales130 Calcular130(const TDatos130 &d);
// The kind of a result: to deduct later only in the first three quarters.
int TipoResultado130(double resultado, int trimestre);
// The record, or an invalid one naming the box that does not fit or the date that is wrong.
TRegistroAEAT Registro130(const TDatos130 &d, const TDatosInternet &i);
