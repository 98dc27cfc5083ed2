// The rules of the bar-code pattern wizard (masters/crptyc.h) that need no window: which letter
// may be typed where in a pattern text, the incidences of a size or colour mapping, and whether
// a new pattern text narrows a mapped segment.
#pragma once

#include "core/formatoscb.h"

#include <QString>
#include <QStringList>

// Whether the letter (already upper case) may be typed at the caret (0-based) of the pattern
// text: 'A' always, 'T' only with sizes in use, 'C' only with colours in use, and 'X'; a letter
// already in the text only next to or inside its run, so each segment stays in one piece; a new
// letter, and 'X' always, not between two equal characters (inside another segment).
bool LetraPatronAdmitida(const QString &texto, int cursor, QChar letra, bool tallas, bool colores);

// A pattern text lets the wizard go on: it holds A and at least one of T and C.
bool PatronCompleto(const QString &texto);

// The incidences of each row of a mapping (program code, bar-code code), as the wizard's third
// column shows them: "Celda vacía. ", "Repetición (col. izq.). ", "Repetición (col. der.). "
// (blocking); for sizes "Línea inútil. " when the size padded with '0' to the segment is the
// bar-code code already; with a pattern of 12 characters or fewer "Las letras en CB no son
// recomendables." for a bar-code code that is not all digits. `bloqueo` says whether any row has a
// blocking incidence.
QStringList IncidenciasCorrespondencia(const TCorrespondencia &filas, bool tallas,
                                       int anchoSegmento, int largoPatron, bool &bloqueo);

// The question before a new text narrows a segment whose mapping may lose information; empty when
// no question is needed. `formatos` stands on the pattern being edited.
QString PreguntaEstrechar(const TFmtsCB &formatos, const QString &nuevo, bool tallas, bool colores);
