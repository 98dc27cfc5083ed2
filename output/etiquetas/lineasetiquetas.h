// What the label dialogs hand the format engine: the field catalogues of article and mailing
// labels, and the line callbacks that walk the selected rows, each as many times as its labels,
// and give the value of every field of the current label.
//
// The callbacks know nothing of windows: they take the rows as texts (the columns of the dialog's
// selected list) and find the master record of a row through a lookup the dialog gives, asked at
// most once per row. Everything runs on the GUI thread.
#pragma once

#include "output/imprform.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <bitset>
#include <functional>

namespace db {
class Table;
}

// ---- Catalogues ----

// The 12 codes of article labels, in the order the format editor offers them: COD, DES, PVP,
// PVPO, A>FAMILIA, A>PROVEEDOR, TAL, COL, LOT, CAD, CBLC, CB. Each is a line field; DES is
// multi-line, PVP and PVPO numeric, CBLC and CB bar codes.
const TCatalogo &CatalogoEtiquetaArticulo();
// The 8 codes of mailing labels: NOM, CON, DIR, CIU, C>TELEFONO, C>FAX, CODI, COBA. Each is a
// line field; COBA a bar code.
const TCatalogo &CatalogoEtiquetaCorrespondencia();
// The first n positions of a catalogue, as the format editor takes them.
std::bitset<256> PrimerosCampos(int n);

// ---- Texts of the dialogs ----

// The caption of a list: Format("&Disponible%s %d %s%s") (or "&Seleccionado...") with the rows
// that hold data (a blank first row does not count); the "s" is dropped for exactly one row.
QString RotuloLista(bool seleccionados, int filas, bool primeraEnBlanco, const QString &nombre);

// Compares two texts as the name and code tags order them at first, letter case and accents aside
// (Ñ between N and O, blanks before digits before letters): <0, 0 or >0. The shorter text counts
// as padded with blanks.
int CompararOrdenClave(const QString &a, const QString &b);

// Whether Desde does not come after Hasta in the key order of the tables' name and code tags,
// letter case and accents aside ("M" and "b": false; "a" and "A": true).
bool DesdeNoPasaHasta(const QString &desde, const QString &hasta);

// The tariff price (1..3) of the article on which the table stands, with VAT: VENTA1..3, times
// (1 + rate / 100) when IVAINCL is false (the rate of TiposIVA at the article's IVA index),
// rounded to cents. Unknown tariffs read as 1.
double PrecioArticulo(const db::Table &articulos, int tarifa);

// ---- Line callbacks ----

// The walk over the rows: request 0 starts at the first row, request 1 moves to the next label
// (the next row once the current one has printed its labels); both answer whether the rows are
// over. Request 2 asks for a value of the current row. The labels of a row are its copies column
// as a whole number (TextoAEntero: "2,5" prints 3), and at least one.
class TLineasEtiquetas {
public:
    // The record of a row for the codes holding ">": a table standing on it, or null when the
    // file has none. Asked once per row, at the first such code.
    using TBuscarRegistro = std::function<const db::Table *(const QStringList &fila)>;

    TLineasEtiquetas(QList<QStringList> filas, int columnaCopias, TBuscarRegistro buscar);
    virtual ~TLineasEtiquetas() = default;

    // The engine's call (TValorLinea's arguments).
    void Evento(int peticion, const QString &codigo, QString &valor, bool &sinMasLineas);
    // A TValorLinea bound to this object, which must outlive the print.
    TValorLinea Callback();

    int FilaActual() const { return actual_; }

protected:
    // The value of a code for a row; codes holding ">" are answered before this is asked.
    virtual QString Valor(const QStringList &fila, const QString &codigo) = 0;
    // The record found for the current row (null when none).
    const db::Table *Registro();

private:
    void EmpezarFila(int fila);

    QList<QStringList> filas_;
    int columnaCopias_;
    TBuscarRegistro buscar_;
    int actual_ = 0;
    int impresas_ = 0;
    int copias_ = 1;
    bool buscado_ = false;
    const db::Table *registro_ = nullptr;
};

// The columns in use of article labels: code, description, then the size and colour (with sizes
// or colours) or the batch (with batches alone), then price and "Etq.".
struct TColumnasArticulo {
    bool Tallas = false;
    bool Colores = false;
    bool Lotes = false;
    // From the company's options: sizes and colours win over batches, which never go with them.
    static TColumnasArticulo DeLaEmpresa();
    int Talla() const { return Tallas ? 2 : -1; }
    int Color() const { return Colores ? (Tallas ? 3 : 2) : -1; }
    int Lote() const { return Lotes ? 2 : -1; }
    int Precio() const { return 2 + int(Tallas) + int(Colores) + int(Lotes); }
    int Copias() const { return Precio() + 1; }
    int Columnas() const { return Copias() + 1; }
    friend bool operator==(const TColumnasArticulo &, const TColumnasArticulo &) = default;
};

// Article labels. Codes: COD, DES, PVP (the price cell), PVPO (the price in pesetas with the
// currency's name), TAL (the size; empty for the generic size), COL (the colour's name; empty
// for the generic colour), LOT and CAD (the batch and its expiry from the batch cell "L7
// (05/03/2024)"), CBLC ("20240305 L7"), CB (with sizes or colours the company's bar code by its
// standard pattern, else the code); "X>FIELD" the field of the row's article.
class TLineasEtiArt : public TLineasEtiquetas {
public:
    TLineasEtiArt(QList<QStringList> filas, TColumnasArticulo columnas, TBuscarRegistro buscar);

protected:
    QString Valor(const QStringList &fila, const QString &codigo) override;

private:
    TColumnasArticulo c_;
};

// Mailing labels, rows [code, name, address, town, copies] (code " " for a name not on file).
// Codes: CODI and COBA (the code, empty for " "), NOM, DIR, CIU, CON ("A/A. " and the contact of
// the row's record; empty without one); "X>FIELD" the field of the row's record.
class TLineasEtiCorN : public TLineasEtiquetas {
public:
    TLineasEtiCorN(QList<QStringList> filas, TBuscarRegistro buscar);

protected:
    QString Valor(const QStringList &fila, const QString &codigo) override;
};
