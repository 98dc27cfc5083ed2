// Unit Fichero347: the submission file of form 347 in the agency's fixed-width layout.
//
// One record of type 1 for the declarant, then for each party in list order its record of type 2
// sheet "D" and, for key "B" with the business-rent mark, its sheet "I" with the property. Every
// record is 500 characters of Windows-1252 followed by CR LF. The layout of each record is spelled
// once, in fichero347.cpp; a value that does not fit its field (a house number above 99999, an
// amount beyond its digits, a negative amount in a field without sign, a telephone that is not a
// number) refuses the whole file naming its box.
#pragma once

#include "taxforms/vorm347/cifras347.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct TDeclarante347 {
    int Ano = 0;
    QString NIF; // the company's, LimpiarNIF
    QString Nombre; // row 0 of the names grid
    QString Telefono; // the box's digits
    QString Contacto; // written through the person filter
    QString NIFRepresentante;
};

// Length of a record without its line end.
inline constexpr int LongitudRegistro347 = 500;

// The file's bytes; empty, with *error naming the box and the reason, when a value is refused.
QByteArray ContenidoFichero347(const TDeclarante347 &declarante, const QList<TDeclarado> &lista,
                               bool telematico, QString *error);
// Writes the file at `ruta` through a temporary name renamed when complete: on failure no file
// of that name is left half written (an earlier one stays as it was), *error says why and false
// is returned.
bool EscribirFichero347(const QString &ruta, const TDeclarante347 &declarante,
                        const QList<TDeclarado> &lista, bool telematico, QString *error);
// "Modelo 347 " + year.
QString NombreFichero347(int ano);
