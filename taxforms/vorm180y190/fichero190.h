// Unit Fichero190: the submission files of forms 190 and 180 in the agency's fixed-width layout.
//
// One record of type 1 for the withholder, then one record of type 2 per recipient in list
// order; form 190 records are 500 characters, form 180 records 250, each followed by CR LF, in
// Windows-1252. The layout of each record is spelled once, in fichero190.cpp. A value that does
// not fit its field (a count above 9 in a one-digit field, an amount beyond its digits, a
// negative amount in a field without sign, a telephone that is not a number) refuses the whole
// file naming its box.
#pragma once

#include "taxforms/vorm180y190/cifras190.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct TRetenedor190 {
    bool Es190 = true;
    int Ano = 0;
    QString NIF; // the company's, LimpiarNIF
    QString Nombre; // row 0 of the names grid
    QString Telefono; // the box's digits
    QString Contacto; // written through the person filter
};

// Length of a record without its line end.
inline int LongitudRegistro190(bool es190) { return es190 ? 500 : 250; }

// The file's bytes; empty, with *error naming the box and the reason, when a value is refused.
QByteArray ContenidoFichero190(const TRetenedor190 &retenedor, const QList<TPerceptor> &lista,
                               bool telematico, QString *error);
// Writes the file at `ruta` through a temporary name renamed when complete: on failure no file
// of that name is left half written (an earlier one stays as it was), *error says why and false
// is returned.
bool EscribirFichero190(const QString &ruta, const TRetenedor190 &retenedor,
                        const QList<TPerceptor> &lista, bool telematico, QString *error);
// "Modelo 190 " or "Modelo 180 " + year.
QString NombreFichero190(bool es190, int ano);
