// The text printer: text formats printed on a dot-matrix or ticket printer attached to a port.
//
// The format engine (output/imprform.h) loads a text format into a report measured in characters
// and lines and hands it here. The report's bands are walked by hand: each band is composed into
// lines of characters (objects placed at their columns, overprinted after a carriage return when
// they start left of what the line already holds, wrapped in the format's printer commands for
// bold, double width and condensed type), converted to CP850 and written to the format's port
// (core/puertos.h) page by page, with the format's start, page-end and blank-line settings. A
// detail row that would reach into the footer's lines starts the next page instead, so the
// footer always prints where the form expects it.
#pragma once

#include "output/imprform.h"

#include <QStringList>

#include <algorithm>

// The wrapping control handed to the line callback for the line field "CONCEPTO": a text wrapped
// at a width in characters, as a multi-line edit of that many character cells wraps it.
class TAjusteTexto : public TQRLabel {
public:
    explicit TAjusteTexto(int ancho) : AnchoCaracteres(std::max(1, ancho)) {}
    int AnchoCaracteres;
    // Replaces the text by the value wrapped at the width.
    void FijarTexto(const QString &texto);
    // The wrapped lines (none until FijarTexto).
    QStringList Lineas;
    bool Fijado = false;
};

// Wraps a text at `ancho` characters: at its line breaks, then between words (a blank run ends
// a line), a word longer than the width cut into pieces of the width.
QStringList AjustarTexto(const QString &texto, int ancho);

// Prints the report on the state's port and returns the copies printed: `copias`, or 1 for −1
// (text output does not use the format's own number). Nothing at all is printed when the lines
// run out before the first (no line from the callback or an empty data set). A port that cannot
// be used is reported (MostrarFallo) and nothing is printed; Cancelar in the port window stops
// the output between objects and lines.
int ImprimirTexto(TInformeFormato &informe, TEstadoFormato &estado, int copias, db::Table *datos);

// Makes ImprimirTexto the format engine's text printer.
void InstalarImpresionTexto();
