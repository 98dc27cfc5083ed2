// The size and colour break-down of the stock listings and the article statistics.
//
// With sizes or colours in use an article's stock lives in TALLASYC, one row per combination
// (CTC: the article code blank-padded to 14, the size in 4, the colour in 7). The listings print,
// under each article, one line per size, per colour or per size and colour, as chosen in the
// listing's dialog (DesglosePorTallas, DesglosePorColores of core/estado.h). A part not broken
// down is blanked in the entry's 11-character key, so every row differing only in it falls into
// one entry; with neither, one entry with a blank key holds the article's totals.
//
// TTyCDesglosador loads an article's combinations with their stock, minimum and shortfall and
// walks through them; DesglosadorTyC is the one the listings share. TTyCDesglosadorEA adds up the
// entries and exits of an article's document lines per combination and writes them into the
// statistics work table. GUI thread only.
#pragma once

#include "platform/db/table.h"

#include <QDate>
#include <QList>
#include <QString>

// The 11-character key of a CTC (fitted to 25) with the parts not broken down blanked.
QString ClaveDesglose(const QString &ctc);
// "* " and the size ("(Genérica)" for "####") and/or the colour's name ("Sin nombre" when it has
// none, "(Genérico)" for "#######"), " / " between them, as the break-down chosen shows them.
QString DescripcionDesglose(const QString &clave);

class TTyCDesglosador {
public:
    TTyCDesglosador();
    TTyCDesglosador(const TTyCDesglosador &) = delete;
    TTyCDesglosador &operator=(const TTyCDesglosador &) = delete;

    // The filters of the next loads; the next load reads the table again even for the same
    // article.
    void PonerFiltros(bool soloConExistencias, bool soloBajoMinimo);
    // Loads the article's combinations from TALLASYC of DirDatos (the table is reopened when the
    // company folder changed since the last load; then the same article is read again). Rows
    // with STOCK and STOCKMIN both null are skipped, and with the filters rows without stock or
    // not below their minimum. The first entry becomes current. Engine errors propagate, with
    // nothing loaded.
    void Cargar(const QString &articulo);
    // True when the current entry is past the last.
    bool Fin() const { return actual_ >= entradas_.size(); }
    void Siguiente() { ++actual_; }
    void Posicionar(int indice) { actual_ = indice; }
    int Cuenta() const { return int(entradas_.size()); }

    // The current entry. Past the last each throws EQuantoria "Final alcanzado en el desglosador
    // de tallas y colores.".
    void Descripcion(QString &texto) const;
    double Existencias() const;
    double Minimo() const;
    double Falta() const;
    // The same as quantity texts (up to three decimals).
    void TextoExistencias(QString &texto) const;
    void TextoMinimo(QString &texto) const;
    void TextoFalta(QString &texto) const;

    // Closes the table and forgets its folder (before TALLASYC is restructured or deleted).
    void Cerrar();

    bool SoloConExistencias() const { return soloConExistencias_; }
    bool SoloBajoMinimo() const { return soloBajoMinimo_; }
    // Sums over the loaded entries: the article's own figures in the listings.
    double TotalExistencias = 0, TotalMinimo = 0, TotalFalta = 0;

private:
    struct Entrada {
        QString clave;
        double existencias = 0, minimo = 0, falta = 0;
    };
    const Entrada &Actual() const;

    db::Table tabla_;
    QString carpeta_;
    QList<Entrada> entradas_;
    QString articulo_;
    bool cargado_ = false;
    int actual_ = 0;
    bool soloConExistencias_ = false, soloBajoMinimo_ = false;
};

// The break-down of the stock and inventory listings, for the whole run of the program.
TTyCDesglosador &DesglosadorTyC();

class TTyCDesglosadorEA {
public:
    // Forgets every entry (at each new article).
    void Vaciar() { entradas_.clear(); }
    // Adds a line to its combination's entry: an exit (salida) or an entry, its amount, quantity
    // and date (the latest date of each kind is kept).
    void Acumular(const QString &ctc, bool salida, double importe, double cantidad,
                  const QDate &fecha);
    // Writes the entries into the statistics work table, which stands on the article's own row
    // (its ARTICULO gives the prefix of each row's CTC). With mezclar a row of the same CTC is
    // added to when found, and new rows get ARTICULO; otherwise a row is appended per entry with
    // its CTC and DESCRIPCIO. ENTPTAS, SALPTAS, ENTCAN and SALCAN grow by the entry's figures;
    // ENTULT and SALULT take a later date. Every row is posted, the last one too; the table's
    // index is switched to "CTC" and back. No entries: nothing. Engine errors propagate.
    void Volcar(bool mezclar, db::Table &trabajo) const;

    int Cuenta() const { return int(entradas_.size()); }

private:
    struct Entrada {
        QString clave;
        double entPtas = 0, salPtas = 0, entCan = 0, salCan = 0;
        QDate entUlt, salUlt;
    };
    QList<Entrada> entradas_;
};
