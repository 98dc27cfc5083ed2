// The documents of the VAT register books, without windows.
//
// TLectorLibro reads one book's table (issued invoices INGRESO, counter-sale tickets MOSTRAD or
// received invoices GASTOS of the current activity) of one series, as the books show it: every
// document with its three VAT groups converted into the listing's currency and rounded, each
// group's tax amounts rounded apart, and the document's total. The register books and the
// accountant's books only lay these figures out; their sums and the carry-over of earlier
// documents come from here too, so that every book adds up the same way.
#pragma once

#include "core/basico.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace db {
class Table;
}

// The three books: issued invoices, substitute documents (tickets) and received invoices.
enum class TLibroIVA : int { Emitidas = 0, Sustitutivos = 1, Recibidas = 2 };

// The number of expense headings a received invoice may go under.
constexpr int NumeroEpigrafes = 10;

// One VAT group of a document, in the listing's currency.
struct TGrupoLibro {
    double Base = 0; // converted and rounded
    double TipoIVA = 0, TipoRE = 0; // rates (percent); no surcharge on tickets
    double CuotaIVA = 0, CuotaRE = 0; // each R(rate × base / 100)
    double Tipo() const { return TipoIVA + TipoRE; }
    double Cuota() const { return CuotaIVA + CuotaRE; }
};

// One document of a book.
struct TDocumentoLibro {
    QDate Fecha;
    QString Numero; // with its series
    QString NombreF, Cif, NumFactura; // not for tickets; NumFactura only for received invoices
    int Epigrafe = -1; // received invoices: expense heading (0..9; others in no heading)
    int Deducible = 0; // received invoices: 0 yes, 1 no, 2 only the VAT
    bool Facturado = false; // tickets: invoiced later
    bool Euro = true; // the record's own currency
    double Retenido = 0; // withholding in the listing's currency (not for tickets)
    std::array<TGrupoLibro, 3> Grupos{};
    double Bases() const;
    double Impuestos() const;
    // Bases plus tax amounts.
    double Total() const { return RedondearImporte(moEuros, Bases() + Impuestos()); }
    // The amount a received invoice spreads into its heading: the total for a company under the
    // equivalence surcharge, else the bases.
    double ImporteEpigrafe(bool empresaRE) const { return empresaRE ? Total() : Bases(); }
    bool EpigrafeValido() const { return Epigrafe >= 0 && Epigrafe < NumeroEpigrafes; }
};

// Sums of a run of documents.
struct TSumasLibro {
    double Bases = 0;
    double Impuestos = 0;
    std::array<double, NumeroEpigrafes> Epigrafes{};
    double Total() const;
    void Sumar(const TDocumentoLibro &d, bool empresaRE);
};

class TLectorLibro {
public:
    // The book of the current activity (DirDatos, DigitoActividad), its amounts in the currency.
    // serie: the three characters of the series (FiltrarSerie). epigrafe -1: every document; 0..9
    // only received invoices of that heading.
    TLectorLibro(TLibroIVA libro, TMoneda moneda, const QString &serie, int epigrafe = -1);

    TLibroIVA Libro() const { return libro_; }
    TMoneda Moneda() const { return moneda_; }

    // The documents dated from `desde` to `hasta` (both included; an invalid date leaves that
    // end open), in the order of date then number (number compared without regard to case).
    // sinFacturados drops tickets invoiced later. Throws the engine's errors (a missing or
    // damaged table) as they come.
    QList<TDocumentoLibro> Documentos(const QDate &desde, const QDate &hasta,
                                      bool sinFacturados = false) const;

    // The sums of the documents dated from `desde` (invalid: from the earliest) up to `hasta`
    // excluded (invalid: nothing): the carry-over of a book starting at `hasta`.
    TSumasLibro Anteriores(const QDate &desde, const QDate &hasta, bool empresaRE) const;

    // The figures of the table's current record. REQUIRES: the table holds the book's fields.
    TDocumentoLibro Leer(const db::Table &tabla) const;

private:
    // The book's fields of one open table, looked up once for all its records.
    struct Campos;
    TDocumentoLibro Leer(const Campos &c, bool textos) const;
    void Recorrer(const QDate &desde, const QDate &hasta, bool hastaExcluido,
                  const std::function<void(const Campos &)> &cada) const;
    TLibroIVA libro_;
    TMoneda moneda_;
    QString serie_;
    int epigrafe_;
};

// The table's base name of a book: "INGRESO", "MOSTRAD", "GASTOS".
QString TablaLibro(TLibroIVA libro);
// The kind of series of a book for LlenarSeries: 0, 3, 4.
int TipoSerieLibro(TLibroIVA libro);
