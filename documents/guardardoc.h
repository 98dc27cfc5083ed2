// What every document editor with lines runs around storing: the date rules, the operation date
// that follows the document date, the look-up of a number typed over another document, the check
// of a changed number under the network lock, and the store itself as one group of writes
// (TVEditorFAPM::GrabarDocumento, documents/editorfapm.h). The sales editor (documents/edfap.h)
// and the purchase editor (documents/editorgp.h) both run these; nothing here shows a window.
#pragma once

#include "core/basico.h"

#include <QDate>
#include <QString>

namespace db {
class Table;
}

// ---- Dates ----

// Which date rule a document breaks before it is stored.
enum class TFalloFechas {
    Ninguno,
    // Shown in pesetas with a date on or after 01/01/2002 (euros only from then on).
    Pesetas,
    // The operation date is after the document date.
    Operacion,
};
TFalloFechas ComprobarFechasDocumento(TMoneda moneda, const QDate &fecha, const QDate &opera);
// The error of a broken rule ("" for Ninguno).
QString TextoFalloFechas(TFalloFechas fallo);

// The operation date after the document date changed from `anterior` to `nueva`: none when the
// new date is none; the operation date kept when it is a date that differs from the previous
// document date and is not after the new one (typed by the user); otherwise the new date.
QDate FechaOperacionTrasFecha(const QDate &anterior, const QDate &nueva, const QDate &opera);

// ---- Numbers ----

// Whether another document of the header table (same folder and file, read on its own cursor by
// the NUMERO tag) is stored under `numero` (series and number). Throws what opening throws.
bool NumeroOcupado(const db::Table &cabecera, const QString &numero);

// "Otro usuario de la red ha almacenado un documento con el número N mientras usted editaba
// éste. ..." (N without its series).
QString TextoNumeroOcupado(const QString &numero);

// The check a header being modified runs before its post, under the network lock: when its
// NUMERO differs from `numeroInicial` and another document holds it now, throws EQuantoria
// (TextoNumeroOcupado). Inserts and unchanged numbers pass.
void ComprobarNumeroCambiado(const db::Table &cabecera, const QString &numeroInicial);
