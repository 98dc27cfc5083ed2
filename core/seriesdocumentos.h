// Unit basico: the current series of the document kinds, and the series a document table holds.
//
// Every document header table (income invoices, delivery notes, quotes, counter sales, expenses,
// orders to suppliers) numbers its documents within series: NUMERO holds a three-character series
// and a seven-digit number. The process keeps one current series per kind (SerieActual,
// core/estado.h), shared by every window: browses filter on it, editors number in it, dialogs
// preselect it. It changes only through EnviarSerie, which stores it and tells every window
// (TAplicacion::serieCambiada, core/aplicacion.h) before it returns.
#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

namespace db {
class Table;
}

// Document kinds of the series, and their header tables' base names in this order.
enum TTipoSerie {
    tsIngresos = 0,
    tsAlbaranes = 1,
    tsPresupuestos = 2,
    tsMostrador = 3,
    tsGastos = 4,
    tsPedidos = 5
};
inline constexpr int NumeroTiposSerie = 6;
// "INGRESO", "ALBARAN", "PRESUPU", "MOSTRAD", "GASTOS", "PEDIDOS". REQUIRES: 0 <= tipo <= 5.
QString BaseDocumento(int tipo);
// The file of the kind's header table in the current activity: base name, DigitoActividad,
// ".DBF" ("INGRESO2.DBF"). REQUIRES: 0 <= tipo <= 5.
QString FicheroDocumento(int tipo);

// Announces the series (its first three characters, blank-padded) as the kind's current series:
// SerieActual holds it and every window has heard serieCambiada when the call returns. A kind
// outside 0..5 is ignored.
void EnviarSerie(int tipo, const QString &serie);
// Every kind back to the general series "   ", kinds 0 to 5 in order (opening a company,
// changing the activity).
void BorrarSeries();

// The distinct series of the table's records, in NUMERO order: "   " alone for an empty table.
// The table is read from its first record in the order of a tag on NUMERO, with no filter;
// its position is left where the search ended. REQUIRES: an open table whose active tag is
// NUMERO.
QStringList SeriesDeTabla(db::Table &tabla);

// Fills the combo with the series of the kind's header table (FicheroDocumento in DirDatos, read
// through its NUMERO tag, no series filter) and selects the kind's current series, or the first
// item when it has none. When the selected text then differs from the text the combo had, the
// combo's change signals (currentIndexChanged, currentTextChanged) are emitted once; while it is
// filled they are not. Throws db::EngineError when the table cannot be read; the combo keeps its
// items then.
void LlenarSeries(QComboBox *combo, int tipo);
