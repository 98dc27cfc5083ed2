// The default formats shipped with the program: the invoice, delivery note, quote, ticket,
// supplier order, receipt, article label and mailing label formats (installer/formatos/).
//
// The data root holds each under its name with the first "." turned into "_" ("Factura_fmt"),
// from where a company that lacks one gets its copy; the folder "Formatos predefinidos" beside
// the data root holds them as ".fmt" files for the user to load into the format editor.
#pragma once

#include <QByteArray>
#include <QStringList>

// "Factura.fmt", "Albaran.fmt", "Presupuesto.fmt", "Tique.fmt", "Pedido.fmt", "Recibo.fmt",
// "Etiqueta de articulo.fmt", "Etiqueta de correspondencia.fmt".
const QStringList &NombresFormatosPredefinidos();

// The bytes of the default format of that name (UTF-8 format file); empty for another name.
QByteArray FormatoPredefinido(const QString &nombre);

// The name a default format has in the data root: "Factura.fmt" gives "Factura_fmt".
QString NombreEnRaizDatos(const QString &nombre);

// The default e-mail bodies of the documents that can be e-mailed, short RTF texts: "Factura.rtf",
// "Albarán.rtf", "Presupuesto.rtf", "Pedido.rtf". The data root holds them as "Factura_rtf", ...;
// a company opened on a station with the e-mail module copies those it lacks into DirLocal.
const QStringList &NombresCuerposPredefinidos();
// The bytes of the default body of that name; empty for another name.
QByteArray CuerpoPredefinido(const QString &nombre);

// Writes every default format (and every default e-mail body) into dirRed (as NombreEnRaizDatos) and into the folder
// "Formatos predefinidos" of dirRed's parent folder (created when missing), each file complete
// or not at all. Throws ErrorInstalacion (installer/raizdatos.h): 1 when a folder cannot be
// created, 3 when a file cannot be written.
void InstalarFormatosPredefinidos(const QString &dirRed);
