// A listing's work table: a dBASE table made for one run of a listing in the program folder
// (DirLocal) under the first free eight-digit name, and deleted after it whatever way the run
// ends (done, cancelled, failed).
#pragma once

#include "platform/db/layout.h"
#include "platform/db/table.h"

#include <QString>

class TTablaTrabajo {
public:
    // Creates the table with the layout's fields and tags (the layout's name is replaced by the
    // free name) in the folder and opens it read-write in record order. Throws
    // db::EngineError when no name is free or the table cannot be made; nothing is left then.
    TTablaTrabajo(const QString &carpeta, db::TableLayout estructura);
    // Closes the table and deletes its files, only while the cursor still names the table made
    // (its folder and file name); a failure to delete is ignored.
    ~TTablaTrabajo();
    TTablaTrabajo(const TTablaTrabajo &) = delete;
    TTablaTrabajo &operator=(const TTablaTrabajo &) = delete;

    db::Table &Tabla() { return tabla_; }
    // The table's full path.
    const QString &Ruta() const { return ruta_; }

private:
    db::Table tabla_;
    QString carpeta_, nombre_, ruta_;
};
