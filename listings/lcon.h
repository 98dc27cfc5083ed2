// Unit LCon: the consumers of an article, what the dialog TVEstCon (listings/vestcon.h) shows on
// screen and what its report TLCon ("Estadística de consumidores") prints.
//
// A line counts when it is of the article, its date lies in the period (both ends included), it
// moved stock (VALESTOCK) and it belongs to an income invoice ("F") or a delivery note ("A") of
// the current activity. The article's lines are read through the lines' CODIGO tag, never the
// whole table, and the customer of each counting line is its header's NOMBREF, found by one key
// search of the NUMERO tag; a line whose header is gone counts in the units only.
//
// On screen (TConsumidores) names that differ only in letter case or in the accents of á é í ó ú
// ü share one row; the listing's work table (LlenarConsumidores) keeps them apart, in the order of
// its CLIENTE tag, with names cut to 40 characters (so names equal in their first 40 share one).
#pragma once

#include "listings/listadofilas.h"
#include "platform/db/layout.h"

#include <QAbstractTableModel>
#include <QDate>

#include <memory>
#include <vector>

// One line of the article as the reader gives it.
struct TLineaConsumo {
    bool Cuenta = false; // a counting line (see the unit's comment)
    QChar Letra; // 'F' or 'A' when it counts
    double Cantidad = 0;
    bool ConCabecera = false; // its header was found
    QString Nombre; // the header's NOMBREF
};

// The lines of one article, one at a time: the lines table by CODIGO and the invoices and
// delivery notes by NUMERO, opened read-only in the folder for the activity's digit.
class TLineasConsumo {
public:
    // Throws db::EngineError when a table cannot be opened.
    TLineasConsumo(const QString &carpeta, QChar digito);
    ~TLineasConsumo();
    // Stands on the article's first line; false when it has none.
    bool Empezar(const QString &codigo, const QDate &desde, const QDate &hasta);
    // Reads the line it stands on and moves past it; false, reading nothing, past the article's
    // last line.
    bool Siguiente(TLineaConsumo &linea);

private:
    struct Tablas;
    std::unique_ptr<Tablas> t_;
    QString codigo_;
    QDate desde_, hasta_;
};

// The consumers on screen: rows in the order of the names folded with NormalizarBusqueda
// (compared by their characters), found by bisection; the name kept as first written.
class TConsumidores {
public:
    struct Fila {
        QString Nombre, Clave;
        double Factura = 0, Albaran = 0;
        bool EnFactura = false, EnAlbaran = false; // the column has been written
    };
    void Vaciar() { filas_.clear(); }
    // Adds a line's units ('F' invoice, 'A' delivery note) to the customer's row.
    void AnadirConsumo(const QString &nombre, QChar letra, double unidades);
    const std::vector<Fila> &Filas() const { return filas_; }

private:
    std::vector<Fila> filas_;
};

// TConsumidores as the grid's model: "Cliente", "en factura", "en albarán", "Suma", quantities
// with FormatoCantidad, a column never written left empty.
class TModeloConsumidores : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Poner(const TConsumidores &consumidores);
    QString Celda(int fila, int columna) const;

    int rowCount(const QModelIndex &padre = {}) const override;
    int columnCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &indice, int rol) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override;

private:
    std::vector<TConsumidores::Fila> filas_;
};

// The work table's shape: CLIENTE C40, FACTURA and ALBARAN floats, the tag "CLIENTE".
db::TableLayout EstructuraConsumidores();

// Fills the open work table (on its CLIENTE tag) with the article's consumers of the period: one
// row per name cut to 40 characters, units on invoices and on delivery notes. Returns whether it
// holds a row. Throws db::EngineError.
bool LlenarConsumidores(db::Table &trabajo, const QString &carpeta, QChar digito,
                        const QString &codigo, const QDate &desde, const QDate &hasta);

class TLCon : public TListadoFilas {
public:
    TLCon();

    QString Articulo;
    QDate Desde, Hasta;
    db::Table *Trabajo = nullptr; // the filled work table, the caller's

    bool ListadoBeforePrint() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;
    QString PieHTML() override;

    QString Descripcion; // at most 60 characters
    TQRLabel *QRLabel1, *QRLabel2, *QRLabel3, *QRLabel4;
    TQRLabel *CCliente, *CFacturado, *CEnAlbaran, *CTotal;
    TQRLabel *QRLabel12, *AFacturado, *AEnAlbaran, *ATotal;

protected:
    bool PrepararDatos() override;
    bool SiguienteFila() override;
    void EscribirPie() override;
};
