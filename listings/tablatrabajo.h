// Unit TablaTrabajo: TTablaTrabajo, the work table of one run of a listing.
//
// A listing that gathers its rows before printing them keeps them in a dBASE table of the program
// folder (DirLocal) under the first free eight-digit name, made for the run and deleted after it,
// on every way out (done, cancelled, failed, a listing with nothing to show): the guard owns the
// table from its creation to its deletion, so no run leaves one behind. GUI thread only.
#pragma once

#include "platform/db/layout.h"
#include "platform/db/table.h"

#include <QString>

class TTablaTrabajo {
public:
    // Creates the table (layout.name is replaced by the first eight-digit name, from 00000000,
    // that no table of the folder has in any letter case) in `carpeta` with the layout's fields
    // and tags, and opens it read-write on the tag `indice` (record order when empty). Throws
    // db::EngineError when it cannot be made or opened (nothing is left then), EQuantoria when
    // every name is taken.
    TTablaTrabajo(const QString &carpeta, db::TableLayout layout, const QString &indice = {});
    // Closes the table and deletes it with its index, only while the cursor still names the table
    // made (its folder and file); a failure to delete is not reported.
    ~TTablaTrabajo();
    TTablaTrabajo(const TTablaTrabajo &) = delete;
    TTablaTrabajo &operator=(const TTablaTrabajo &) = delete;

    db::Table &Tabla() { return tabla_; }
    // The file name of the table, without its folder ("00000000.DBF").
    QString Nombre() const { return nombre_; }
    // The table's full path.
    const QString &Ruta() const { return ruta_; }

private:
    QString carpeta_, nombre_, ruta_;
    db::Table tabla_;
};
