// Unit ListadoBloques: TListadoBloques, the base of the article listings whose rows come in blocks.
//
// An article takes a block of rows (its description word-wrapped over as many as it needs, one at
// least), perhaps followed by the smaller rows of its size-and-colour groups (TTYCBanda) and, in
// the price list, preceded by a family's title row (black, white bold text) and a blank separator.
// What the blocks share lives here:
//  - the shading ("Líneas resaltadas"): a block's first row and every group row take the next
//    colour of the alternation (light grey F0F0F0 after white, white after anything else, so the
//    first block after a title is white), the block's other rows keep it; every page starts the
//    alternation again so that its first block is grey, and a block that continues from the
//    previous page continues grey. The colour is settled when the row is placed on its page;
//  - the running totals: exact sums (TDecimal) of the figures of the rows placed so far, a row's
//    figures counted once it is on its page, so each page footer ("Acumulado") shows the sum of
//    the rows above it;
//  - the HTML row class of the row just filled (" ID=g", " ID=nfam" or nothing).
// A listing fills its labels in needData (or in the group band's callback), says the kind of the
// row it filled (Fila) and adds its figures (SumarFila); the base does the rest, in print and in
// the published page alike. GUI thread only.
#pragma once

#include "core/decimal.h"
#include "output/listado.h"

#include <QColor>

#include <array>
#include <memory>

namespace db {
class Table;
}
namespace report {
class Band;
}

class TListadoBloques : public TListadoAct {
public:
    TListadoBloques();
    // Closes the work table and deletes the sorted work file, if one was made.
    ~TListadoBloques() override;

    bool LineasResaltadas = false;

    // The base's (clears Totales) and a fresh start of the totals and the shading.
    bool Preparar() override;

    // Running total i (1..4): the exact sum of the figures of the rows placed so far.
    const TDecimal &Acumulado(int i) const { return acumulados_.at(size_t(i)); }

    static const QColor Gris; // F0F0F0

    // The sorted work file of this report (empty when none was made); it lives as long as the
    // report, so every run of the report reads it.
    const QString &ArchivoTrabajo() const { return trabajo_; }

    // The conditions text's mark-up: highlighted; highlighted between double quotes.
    static QString Resaltado(const QString &texto);
    static QString Citado(const QString &texto);

protected:
    // ---- The work table ----
    // Closes the work table and deletes the sorted work file, if any.
    void CerrarTabla();
    // Closes it and opens the company's ARTICULO read-only as the work table.
    db::Table &AbrirArticulos();
    // Sorts the records the work table shows by the fields (names) into a work file in DirLocal
    // (OrdenarTabla) and makes that file, without index, the work table, on its first record.
    // False when the sort failed (OrdenarTabla has shown why): the work table is then closed.
    bool Ordenar(const QStringList &campos);
    std::unique_ptr<db::Table> Tabla;

    enum TFila {
        fPrimera, // the first row of an article's block
        fSiguiente, // another row of the same block
        fTitulo, // a family title: black band
        fSeparador, // a blank row before a title: white band
        fGrupo, // a row of the size-and-colour band
    };
    // The row just filled is of that kind; while publishing it is placed at once.
    void Fila(TFila tipo);
    // Adds a figure of the row just filled to running total i (1..4).
    void SumarFila(int i, const TDecimal &valor);
    // The band of the group rows (TTYCBanda) places its rows as the detail band does.
    void ColocarGruposEn(report::Band &banda);
    // " ID=g" for a grey row, " ID=nfam" for a title, nothing otherwise: of the row placed last.
    QString ClaseFila() const;
    // The footer labels, from Acumulado (called as the footer prints).
    virtual void EscribirPie() {}
    // A 9-point Arial label of the band (alineacion 0 left, 1 right).
    static TQRLabel *Etiqueta(report::Band *banda, QRectF rect, const QString &texto = {},
                              int alineacion = 0);

private:
    QString trabajo_;
    void Colocar(report::Band &banda, int pagina);

    std::array<TDecimal, 5> acumulados_{};
    std::array<TDecimal, 5> pendientes_{};
    TFila tipo_ = fPrimera;
    QColor ultimo_; // colour of the last row placed in the alternation (invalid: white)
    QColor colocado_; // colour of the row placed last
    int pagina_ = 0;
};
