// The lines and instalments grids of the document editors: their titles, their cell drawing, and
// the calculator and date picker dropped over a cell.
//
// GUI thread only.
#pragma once

#include <QPixmap>
#include <QRect>

class QPainter;
class THintStringGrid;

// Titles of the lines grid: "      Código", "      Descripción/Comentario", "Cant.", "Precio",
// "Dto.", "IVA" in columns 1-6 (the blanks leave room for the title glyphs); kinds quantity 1,
// price 2, discount 3, VAT 3.
void TitulosLineas(THintStringGrid &rejilla);
// Titles of the instalments grid: "X", "       Fecha", "Concepto", "Importe"; the amount of kind 2.
void TitulosPlazos(THintStringGrid &rejilla);
// Widths of the instalments grid's columns for a grid `ancho` pixels wide: a date and an amount
// with its currency whole in the grid's font, the concept in what is left.
void AnchosPlazos(THintStringGrid &rejilla, int ancho);

// The drawing of a data cell of a document grid (installed with InstalarDibujoDocumento): the
// text and alignment of THintStringGrid::TextoCelda; the current cell of the focused grid white on
// the highlight colour, others in the window-text colour on the window colour, grey text in a
// disabled grid; a colour cell (kind 22) as its swatch with the colour's name; an amount cell
// (kind 2) with a filled right triangle of 5 pixels in its bottom-right corner, red for pesetas
// and green for euros. No pending events are processed while drawing.
void DibujarCeldaDocumento(QPainter &p, const THintStringGrid &rejilla, int col, int row,
                           const QRect &rect, bool actual);
// Makes DibujarCeldaDocumento the grid's cell drawing.
void InstalarDibujoDocumento(THintStringGrid &rejilla);

// The glyphs of the document grids' titles, 16 pixels square: an article (a parcel) over the code
// and description titles, a calculator over the amounts, a calendar over the dates, a stripe in
// the fixed cell of an instalment with a mark. A click on those titles opens the matching picker.
enum class TImagenTitulo { Articulo, Calculadora, Calendario, Raya };
QPixmap ImagenTituloDocumento(TImagenTitulo imagen);
// The lines grid's titles get their glyphs: the article over code and description, the
// calculator over quantity, price and discount, and with `calendarioCaducidad` and batches in
// use the calendar over the expiry. Read by column when drawn, so they follow ColumnasTYC.
void InstalarImagenesLineas(THintStringGrid &rejilla, bool calendarioCaducidad);
// The instalments grid's: the calendar over the date, the calculator over the amount, and the
// stripe in the fixed cell of every row whose mark (column 0) is not blank.
void InstalarImagenesPlazos(THintStringGrid &rejilla);

// The calculator over a cell of the current row: the column becomes current; the calculator,
// owned by the grid and placed under the cell, starts from TextoAReal of the cell; on OK the cell
// gets FormatoNumeroSinMiles(moNinguna) of the result (textoEditado told). The calculator is
// freed; true when the cell changed.
bool CalculadoraEnCelda(THintStringGrid &rejilla, int columna);
// The date picker over a cell of the current row: the column becomes current; the picker, owned
// by the grid and placed under the cell, starts on the cell's date (today when empty or not a
// date); on OK the cell gets the date as dd/mm/yyyy (textoEditado told). True when it changed.
bool CalendarioEnCelda(THintStringGrid &rejilla, int columna);
