// Unit EstCli: what the customer statistics count, without a window.
//
// A customer is its fiscal name (NOMBREF): every customer record and every document sharing the
// stored name is one customer. Its counted documents in a period (both ends included) are its
// income invoices and its delivery notes not yet invoiced (FACTURADO false); each counts its
// total (TotalDocumento: bases, VAT and surcharge without deducting the withholding under the
// equivalence surcharge, else the bases alone) in the chosen currency, and its lines that moved
// stock, carry an article code and are no comment, valued by ImporteLineaCliente.
//
// TCalculoCliente reads one customer's documents a document at a time (for a stepped window);
// TRejillaArticulos keeps the articles grid as the window shows it; TPreparacionEstCli gathers
// the figures of every customer of a range of names for the listing, reading the period's FECHA
// range of both tables, and writes them into the listing's two work tables; the customer cursor
// helpers step through CLIENTE's NOMBREF tag one fiscal name at a time. Names are compared with
// the bounds as the NOMBREF tag orders them (db::compareTextPrimary). GUI thread only.
#pragma once

#include "core/basico.h"
#include "core/comun.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Field;
class Table;
} // namespace db
class TLectorImportes;

// ---- Line amounts ----

// What a line's amount needs of its document header.
struct TCabeceraLinea {
    double Descuento = 0; // DESCUENTO, the general discount in percent
    bool Euro = true;
    bool IVAIncluido = false; // IVAINCL
    std::array<double, 3> IVA{}; // IVA1..IVA3
    std::array<double, 3> RE{}; // RE1..RE3
};

// The surcharge rate of the header's first VAT group whose rate is the line's (0 when none).
double RecargoDeLinea(const TCabeceraLinea &cabecera, double ivaLinea);

// A line's amount (ImporteLinea, listings/importelinea.h) with the header's currency taken as the
// line's, each step rounded in it: net = R((1 − header discount/100)(1 − line discount/100) ×
// price × quantity); with VAT included the base is R(net / (1 + VAT/100)) and the amount net +
// R(re/100 × base) under the surcharge, else the base; otherwise net + R(VAT/100 × net) +
// R(re/100 × net) under the surcharge, else net. Then converted and rounded into `moneda` when
// the header's currency differs.
double ImporteLineaCliente(const TCabeceraLinea &cabecera, double precio, double cantidad,
                           double descuentoLinea, double ivaLinea, bool recargo, TMoneda moneda);

// An amount in the record's currency (`euro`) taken into the currency `moneda`, rounded in it;
// unchanged when both are the same.
double ConvertirImporte(bool euro, TMoneda moneda, double importe);

// ---- Name bounds ----

// "&Desde" not past "&Hasta" as the NOMBREF tag orders names (case and accents ignored).
bool RangoNombresValido(const QString &desde, const QString &hasta);
// The name lies within the bounds, both included, in the tag's order.
bool NombreEnRango(const QString &nombre, const QString &desde, const QString &hasta);

// ---- Documents of a customer ----

// Figures of one customer.
struct TFigurasCliente {
    double Total = 0;
    QDate Primera; // invalid: no counted document
    QDate Ultima;
    bool ConCompras() const { return Primera.isValid(); }
    void Anotar(double valor, const QDate &fecha);
};

// Counts documents of a header table (INGRESO or ALBARAN of the activity): whether a document is
// counted, its value and its taken lines. The lines are read from the activity's CONTENI by the
// letter and the document's NUMERO. REQUIRES: the header table stays open while it is used.
class TContadorDocumentos {
public:
    // letra 'F' (invoices) or 'A' (delivery notes); `lineas` opens CONTENI (carpeta, file name)
    // to read the lines, else LineasDe reads none. Throws db::EngineError as Table::open does.
    TContadorDocumentos(const db::Table &cabeceras, QChar letra, const QDate &desde,
                        const QDate &hasta, TMoneda moneda, bool recargo, bool lineas);
    ~TContadorDocumentos();

    // The current document is counted: its FECHA within the period and, when the table has
    // FACTURADO, not invoiced.
    bool Cuenta() const;
    QDate Fecha() const;
    // Its value in the currency: TotalDocumento (mtSinRetencion under the surcharge, else
    // mtBases).
    double Valor() const;
    // Its lines that moved stock (VALESTOCK), are no comment and carry a code: code, quantity
    // and amount (ImporteLineaCliente), in line-number order.
    void LineasDe(const std::function<void(const QString &, double, double)> &anotar);

private:
    const db::Table &cabeceras_;
    QChar letra_;
    QDate desde_, hasta_;
    TMoneda moneda_;
    bool recargo_;
    std::unique_ptr<TLectorImportes> importes_;
    const db::Field *fecha_, *numero_, *facturado_, *descuento_, *euro_, *ivaincl_;
    std::array<const db::Field *, 3> iva_{}, re_{};
    std::unique_ptr<db::Table> conteni_;
    const db::Field *rfalin_ = nullptr, *codigo_ = nullptr, *cantidad_ = nullptr,
                    *precio_ = nullptr, *dtoLinea_ = nullptr, *ivaLinea_ = nullptr,
                    *valestock_ = nullptr, *comentario_ = nullptr;
};

// The articles grid of the window: rows of code, description, quantity and amount texts, kept
// sorted by code, one per article; the sums go through the shown texts (FormatoCantidad,
// FormatoImporte).
class TRejillaArticulos {
public:
    struct Fila {
        QString Codigo, Concepto, Cantidad, Importe;
    };
    // The row of the code: the first whose code is not below it; equal: its quantity and amount
    // add the line's, else a row opens there (its description from `descripcion`).
    void Anotar(const QString &codigo, double cantidad, double importe, TMoneda moneda,
                const std::function<QString(const QString &)> &descripcion);
    // Row index of the code's row (or where it would open) and whether it exists.
    int Lugar(const QString &codigo, bool &existe) const;
    void Vaciar() { filas_.clear(); }
    const std::vector<Fila> &Filas() const { return filas_; }

private:
    std::vector<Fila> filas_;
};

// One customer's figures in a period, a document per step: invoices, then delivery notes, each
// read by the NOMBREF tag from the customer's first document (only the stored name itself).
class TCalculoCliente {
public:
    // Opens the tables of the company folder's current activity (throws db::EngineError).
    // `detalle` reads the lines too (AlAnotar gets them).
    TCalculoCliente(const QString &nombre, const QDate &desde, const QDate &hasta, TMoneda moneda,
                    bool recargo, bool detalle = true);
    ~TCalculoCliente();

    // One document; false once both tables are done.
    bool Paso();
    void Completar()
    {
        while (Paso()) {
        }
    }

    const TFigurasCliente &Figuras() const { return figuras_; }
    // Each taken line of a counted document: code, quantity, amount.
    std::function<void(const QString &, double, double)> AlAnotar;

private:
    bool Abrir(int tipo);
    QString nombre_;
    QDate desde_, hasta_;
    TMoneda moneda_;
    bool recargo_, detalle_;
    int tabla_ = -1; // 0 invoices, 1 delivery notes, 2 done
    std::unique_ptr<db::Table> cabeceras_;
    std::unique_ptr<TContadorDocumentos> contador_;
    const db::Field *nombref_ = nullptr;
    TFigurasCliente figuras_;
};

// ---- Stepping through the customers (CLIENTE by NOMBREF) ----

// The cursor on the first customer at or after the name (every customer when it is empty); false
// at the end of the table.
bool SituarCliente(db::Table &clientes, const QString &nombre);
// From the first customer of the fiscal name, the next (or previous) name: every customer sharing
// the name is passed. False, left at an end, when there is none.
bool ClienteSiguiente(db::Table &clientes, const QString &actual);
bool ClienteAnterior(db::Table &clientes, const QString &actual);

// ---- The listing's preparation ----

// The listing's figures of every customer whose fiscal name lies within the bounds (all with
// `todos`), gathered a document per step over the period's FECHA range of the invoices and then
// of the delivery notes, and written into the work tables: the customers table (CLIENTE,
// ACUMULADO, PRIMERA, ULTIMA; tag "CLIENTE") and, with the detail, the detail table (CLIART: the
// name blank-padded to 40 and the code; CANTIDAD, IMPORTE; tag "CLIART"), one row per stored
// fiscal name with a counted document (per name and article). The work tables are created in
// the folder under free eight-digit names and deleted by Borrar or the destructor, also after a
// failure or a cancel.
class TPreparacionEstCli {
public:
    struct Condiciones {
        bool Todos = true;
        QString Desde, Hasta;
        QDate FechaInicial, FechaFinal;
        bool Detallar = true;
        TMoneda Moneda = moEuros;
        bool Recargo = false;
    };
    // The carpeta is the folder of the work tables (the program folder).
    TPreparacionEstCli(const Condiciones &condiciones, const QString &carpeta);
    ~TPreparacionEstCli();
    TPreparacionEstCli(const TPreparacionEstCli &) = delete;
    TPreparacionEstCli &operator=(const TPreparacionEstCli &) = delete;

    // One document (or the writing of the work tables at the end); false when done. Throws
    // db::EngineError; the work tables are then deleted.
    bool Paso();
    void Completar()
    {
        while (Paso()) {
        }
    }
    // Progress: documents read and the documents the period holds in both tables.
    qint64 Leidos() const { return leidos_; }
    qint64 Total() const { return total_; }

    // Once done: whether a customer qualified, and the work tables' paths (detail empty without
    // it).
    bool HayClientes() const { return clientes_ > 0; }
    QString RutaClientes() const { return rutaClientes_; }
    QString RutaDetalle() const { return rutaDetalle_; }
    // Deletes both work tables (each only when it is there); nothing left behind.
    void Borrar();

private:
    struct Acumulado {
        TFigurasCliente figuras;
        std::map<QString, std::pair<double, double>> articulos; // by code: quantity, amount
    };
    bool AbrirTabla(int cual);
    void Escribir();
    Condiciones c_;
    QString carpeta_;
    QString rutaClientes_, rutaDetalle_;
    int tabla_ = -1; // 0 invoices, 1 delivery notes, 2 writing, 3 done
    std::unique_ptr<db::Table> cabeceras_;
    std::unique_ptr<TContadorDocumentos> contador_;
    const db::Field *nombref_ = nullptr;
    std::map<QString, Acumulado> nombres_; // by stored name
    qint64 leidos_ = 0, total_ = 0;
    int clientes_ = 0;
};

// The names of the two work tables' layouts (tests and the report).
inline constexpr int AnchoNombreCliente = 40;
