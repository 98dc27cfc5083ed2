// Forms 111 (withholdings on work and professional income) and 115 (withholdings on rents): their
// figures, the chain of the result and their records.
//
// The pages' boxes are read into TDatos111 / TDatos115; Calcular111 / Calcular115 run the chain as
// the page does (each computed label kept as the two-decimal text it shows and read back from
// it); Registro111 writes the 1200 characters of "<T11101>", Registro115 the 751 of form 115,
// each followed by CR LF.
#pragma once

#include "taxforms/common/registro.h"

#include <QString>
#include <QStringList>

// What the export dialog adds to a record for electronic filing; all empty when printing.
struct TDatosInternet {
    QString Contacto, Letras, Anterior, Observaciones, Telefono;
};

// Kinds of result of the withholding forms and of form 130.
enum TTipoRetencion { trDeducir = 0, trNegativa = 1, trIngresar = 2 };
QStringList ListaResultadoRetencion(int tipo);
// The payment list of a kind: the three ways for trIngresar, none otherwise.
QStringList ListaPagoRetencion(int tipo);
// Items of the payment list.
enum TPagoRetencion { prAdeudo = 0, prDomiciliacion = 1, prEfectivo = 2 };
// The account is asked for and written only when paying through it.
inline bool PagoConCuenta(int pago) { return pago == prAdeudo || pago == prDomiciliacion; }

// Rows of form 111, in the order of the page and of the record.
enum { Filas111 = 9 };
extern const char *const NombresFila111[Filas111]; // "RTD", "RTE", ... "DIM"

struct TDatos111 {
    QString Cif, Apellidos, Nombre;
    QString Ejercicio;
    int Trimestre = 0; // item of the period list, 0-3
    qint64 Perceptores[Filas111] = {};
    double Percepciones[Filas111] = {};
    double Retenciones[Filas111] = {};
    double Deducir = 0;
    bool Complementaria = false;
    QString Justificante;
    int Pago = prAdeudo;
    QString Cuenta; // "BBBB OOOO DD NNNNNNNNNN"
};

struct TTotales111 {
    double Total = 0, Resultado = 0;
    int Tipo = trNegativa;
};
TTotales111 Calcular111(const TDatos111 &d);
// The record, or an invalid one naming the box that does not fit.
TRegistroAEAT Registro111(const TDatos111 &d, const TDatosInternet &i);

struct TDatos115 {
    QString Delegacion, Cif, Apellidos, Nombre;
    QString Ejercicio, Periodo; // "2013"; "1T".."4T" or "01".."12"
    qint64 Perceptores = 0;
    double Base = 0, Retenciones = 0, Deducir = 0;
    bool Complementaria = false;
    QString Justificante;
    int Pago = prAdeudo;
    QString Cuenta;
    QString Fecha; // dd/mm/yyyy
};

struct TTotales115 {
    double Resultado = 0;
    int Tipo = trNegativa;
};
TTotales115 Calcular115(const TDatos115 &d);
// The record, or an invalid one naming the box that does not fit or the date that is wrong.
TRegistroAEAT Registro115(const TDatos115 &d, const TDatosInternet &i);

// Shared by the pages' records: the day, the month's name and the year of a dd/mm/yyyy date, or
// the record refused when the date is not one.
void EscribirFechaLetra(TRegistroAEAT &r, const QString &fecha);
// The kind-of-declaration letter of the withholding forms and of form 130.
QString ClaseDeclaracion(int tipo, int pago);
