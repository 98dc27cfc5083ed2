// The size, colour and batch columns of the document lines grid, and the choice of how a stock,
// inventory or statistics listing is broken down by size and colour.
//
// The lines grid has seven basic columns: 0 line marker, 1 article code, 2 description, 3
// quantity, 4 price, 5 discount, 6 VAT rate. While sizes or colours are in use, "Talla" and
// "Color" stand before the quantity; while batches are, "Lote" and "Caducidad". The column
// numbers ColCantidad, ColPrecio, ColDescuento, ColIVA, ColTallaLote and ColColorCaducidad
// (core/estado.h) say where each editable column is now (-1: not shown); every editor reads them.
// Everything runs on the GUI thread.
#pragma once

#include <QtGlobal>

class QComboBox;
class QLabel;
class THintStringGrid;

// Lays the grid out for the company's options when they differ from `estado`, the editor's own
// record of the options it last laid out (bit 0 sizes, bit 1 colours, bit 2 batches), and
// updates it; with unchanged options nothing changes. Every column after the basic seven is taken
// away first, its width given back to the description; then, at position 3, the batch column
// ("Lote", 80) and the expiry column ("Caducidad", 80), or the size column ("Talla", 54) and/or
// the colour column ("Color", 80), each taking its width and one pixel from the description.
// Sizes and colours edit with their drop-down lists (kinds 21 and 22); batches and expiry too
// (25 and 26) in sales documents, while in purchase documents (compra) they are plain text and
// the expiry's title is preceded by seven blanks. Sets the column numbers of core/estado.h.
// REQUIRES: a grid laid out with the seven basic columns and perhaps columns added by an earlier
// call.
void ColumnasTYC(quint8 &estado, THintStringGrid &rejilla, bool compra);

// Prepares a listing dialog's break-down choice: combo and label are shown only while sizes or
// colours are in use; the combo then offers "No", "Tallas" (sizes in use), "Colores" (colours in
// use) and "Tallas y colores" (both), its items replaced only when they differ, and selects the
// workstation's choice (OpcionesDM.DesglosarTallas and DesglosarColores).
void LlenarDesglose(QComboBox &combo, QLabel &etiqueta);

// Reads the break-down choice back into the workstation's choice (only the parts in use change)
// and sets DesglosePorTallas, DesglosePorColores and HayDesglose for the listing about to run;
// returns HayDesglose. No selection counts as "No".
bool LeerDesglose(const QComboBox &combo);
