// Unit SelArticulos: the articles a listing or a bulk tool takes from ARTICULO, in the order of
// one of its tags.
//
// A selection walks one tag of ARTICULO.DBF: CODIGO, DESCRIPCIO, FAMILIA ("FAMILIA+CODIGO") or
// PROVEEDOR ("PROVEEDOR+CODIGO"). It takes every article, or the keys from Desde to Hasta of the
// tag's first field: an empty Hasta leaves the end open, and a family or supplier bound takes
// every code of that family or supplier (the range ends on the family or supplier alone, so no
// code, however it sorts, falls out of the last one). Bounds are compared as the tag orders its
// keys at first, letter case and accents aside: "frutas" takes the articles of "FRUTAS", and the
// bounds a dialog accepts (LimitesEnOrden) are exactly those that select something in order.
// Under the supplier tag a family may be asked too: only the supplier's articles whose family,
// folded with NormalizarBusqueda, equals the first 14 characters of the family asked, folded.
//
// The range is the table's own (Table::setRange), so a sort of the table's view (OrdenarTabla)
// sorts the selection and nothing else; the family filter is applied while walking. Nothing is
// held in memory: the cursor is the caller's, walked record by record. GUI thread only.
#pragma once

#include <QString>

#include <functional>

namespace db {
class Table;
}

struct TSeleccionArticulos {
    enum TIndice { siCodigo, siDescripcion, siFamilia, siProveedor };
    TIndice Indice = siCodigo; // the tag walked
    bool Todos = true; // every article of the tag; otherwise Desde..Hasta
    QString Desde, Hasta; // bounds on the tag's first field (Hasta empty: to the end)
    QString Familia; // with siProveedor: only this family (empty: every family)
};

// The tag's name in ARTICULO for the selection's index.
QString EtiquetaSeleccion(TSeleccionArticulos::TIndice indice);
// A family text as selections take it: its first 14 characters (the width of FAMILIA).
QString FamiliaSeleccion(const QString &texto);
// Whether Desde does not come after Hasta in the tags' order, letter case and accents aside (an
// empty Hasta is the open end: true). The dialogs' check of a range.
bool LimitesEnOrden(const QString &desde, const QString &hasta);

// A walk over the selected articles of an open ARTICULO cursor.
class TSelArticulos {
public:
    // Puts the cursor on the selection's tag and range. REQUIRES: the table open on ARTICULO,
    // outliving this object. Throws db::EngineError as the engine does.
    TSelArticulos(db::Table &articulos, TSeleccionArticulos seleccion);

    // To the first selected article; false (eof) when none.
    bool Primero();
    // To the next selected article; false (eof) past the last.
    bool Siguiente();
    // Skips forward to the first selected article at or after the current record (the family
    // filter); false at the end. Primero and Siguiente call it.
    bool Saltar();
    bool Fin() const;

    const TSeleccionArticulos &Seleccion() const { return seleccion_; }
    db::Table &Tabla() const { return tabla_; }

private:
    void PonerRango();
    QString Inicio(const QString &desde);
    QString Final(const QString &hasta);
    void TrasGrupo(const QString &valor);
    bool Compuesta() const;

    db::Table &tabla_;
    TSeleccionArticulos seleccion_;
    QString campo_; // the tag's first field
    QString familia_; // folded, with siProveedor; empty: no filter
};

// Walks the selected articles of ARTICULO.DBF of the folder (opened read-only for the walk) in
// the tag's order, calling visita on each; stops early when visita returns false. Returns the
// number of articles visited. Throws db::EngineError when the table cannot be opened or read.
qint64 RecorrerArticulos(const QString &carpeta, const TSeleccionArticulos &seleccion,
                         const std::function<bool(const db::Table &)> &visita);
