// Unit Fichero390: the XML file of form 390 for the agency's submission program.
//
// A tag tree written by hand: no declaration, no attributes, no line break, Windows-1252. Texts
// are cut to their element's length and "&", "<" and ">" are written as entities, each counted
// as one character for the cut; amounts of 0 and blank texts are left out. Every value is read
// from the boxes' model as the wizard shows it.
#pragma once

#include "taxforms/vorm390/casillas390.h"

#include <QByteArray>
#include <QString>

// "Modelo 390 " + year + ".xml".
QString NombreFichero390(int ano);
// The document for the computed year `ano` (its root is "AEATIVA" + year).
QByteArray ContenidoXML390(const TModelo390 &modelo, int ano);
// Writes the document under a temporary name renamed when complete; on failure no file of that
// name is left half written, *error says why and false is returned.
bool GrabarXML390(const QString &ruta, const TModelo390 &modelo, int ano, QString *error);
