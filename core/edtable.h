// TEdTable: the table of every record editor, with the multi-user rule for inserted keys.
//
// When the key of a record being inserted was stored by another workstation since the editor
// proposed it, the post gives the record the next free number instead and then tells the user
// the number it finally got. Every post is forced to the disk afterwards. Editors post through
// GrabarConBloqueo (core/bloqueored.h), so the check and the write happen under the table's
// network lock and no other workstation posting under it can take the number in between.
//
// Assumptions: the first field is the key (a character field: NUMERO of documents, CODIGO of
// masters), the table is opened on an index whose first field is that key, and a document table
// is filtered by its series (NUMERO = 'SSS*').
#pragma once

#include "platform/db/table.h"

#include <QString>

class TEdTable : public db::Table {
public:
    // A closed table whose before-post hook is the key check and whose after-post hook is the
    // report and flush. A form that sets its own before-post hook calls Coincidencia first.
    TEdTable();

    // The key check: only in insert mode, with a character first field and an active index, looks
    // the first field's text up in a second cursor on the same table, index and filter; when it is
    // there, puts the next key of that cursor (SiguienteCodigo without series: only the digits at
    // the right count, so a document keeps its series) into the first field. The new key is not
    // checked again. Returns true when the key changed, and keeps it for the after-post report.
    // Throws db::EngineError when the second cursor fails, ESerieAgotada when there is no next
    // key; the record then stays in insert mode.
    bool Coincidencia();
    // True when the last post that went through the check changed the key.
    bool Renumerado() const { return renumerado_; }

    // The warning after a renumbered post, for the number as shown (without the series).
    static QString TextoRenumerado(const QString &numero);

private:
    void DespuesDeGrabar();

    bool renumerado_ = false;
};
