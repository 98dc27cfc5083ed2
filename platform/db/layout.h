// Declared shape of a dBASE table: its fields in file order and the tags of its production index.
//
// Every table of the suite is declared once with these types by the subsystem that owns it; the
// engine creates tables and their empty templates from a TableLayout, and tests compare files
// against it. Plain values, no behaviour.
#pragma once

#include <QList>
#include <QString>

namespace db {

// dBASE field types, by their letter in the field descriptor.
enum class FieldType : char {
    Character = 'C', // text, width 1..254
    Numeric = 'N', // number written as text, width 1..20, decimals < width
    Float = 'F', // as Numeric (dBASE IV float), width 1..20
    Date = 'D', // "yyyymmdd", width 8
    Logical = 'L', // 'T'/'F' (also 'Y'/'N' on read), width 1
    Memo = 'M', // block number into the table's .dbt, width 10
};

struct FieldDef {
    QString name; // upper case, at most 10 characters
    FieldType type = FieldType::Character;
    int width = 1;
    int decimals = 0;
};

// One tag of the production index (.mdx).
struct IndexDef {
    QString name; // tag name, upper case, at most 10 characters
    QString
        expression; // key expression: "CODIGO", "FAMILIA+CODIGO", "UPPER(NOMBRE)", "DTOS(FECHA)"
    bool unique = false; // dBASE IV unique: only the first record of each key value is indexed
    bool descending = false;
};

struct TableLayout {
    QString name; // base file name without extension, upper case ("CLIENTE", "CONTENI1")
    QList<FieldDef> fields; // in file order
    QList<IndexDef> indexes; // empty: the table has no production index
};

} // namespace db
