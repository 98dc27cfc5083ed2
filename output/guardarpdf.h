// Unit GuardarPDF: "Guardar como PDF..." of a stored document (invoice, delivery note, quote or
// supplier order).
//
// The document's printer lays the document out through its e-mail format and hands the pages
// here; the user names the file in a save dialog and the pages are written as a protected PDF
// (platform/pdf/documentopdf.h): titled with the file's name, the company as author, "Brunafel"
// as creator, one page per laid-out page at its size in points. Cancelling writes nothing; a
// failure is shown and leaves no partial file.
// GUI thread only.
#pragma once

#include "platform/report/page.h"

#include <QString>

#include <functional>
#include <vector>

// The e-mail subject template of a document kind (0 invoice, 1 delivery note, 2 quote, 3 supplier
// order), which also names its PDF file; empty while the station has no e-mail settings, and then
// no name is proposed. Returns the previous provider.
using TPlantillaAsuntoPDF = std::function<QString(int tipo)>;
TPlantillaAsuntoPDF FijarPlantillaAsuntoPDF(TPlantillaAsuntoPDF plantilla);

// The file name proposed for document `numero` (series and number as stored): the template with
// "%1" = the number as shown (NumeroConSerie) and "%2" = the company's name, made a valid file
// name (SanearNombreFichero). Empty for an empty template.
QString NombrePropuestoPDF(const QString &plantilla, const QString &numero);

// Asks where and writes the pages of document `numero` of kind `tipo` as a PDF file.
void GuardarPDF(const std::vector<report::Page> &paginas, const QString &numero, int tipo);

// Makes GuardarPDF the printers' "Guardar como PDF" (TServiciosImpresores::GuardarPDF).
void InstalarGuardarPDF();
