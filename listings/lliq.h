// Unit LLiqAge: the settlements of commissions in a period, TLLiqAge ("Liquidación de agentes")
// over the income invoices and TLLiqVen ("Liquidación de vendedores") over the counter-sale
// tickets of the current activity, every series.
//
// Documents name their agent or seller by the NOMBRE of the agents file (AGENTE); a document
// with a blank AGENTE is never listed. One agent or seller is matched without regard to letter
// case and to the accents of á é í ó ú ü. An agent earns a percentage of each invoice's taxable
// base: the invoice's own COMISION, or article by article (each stock line's net, without VAT
// when prices include it, at its article's COMISION; lines without VALESTOCK and articles no
// longer on file earn nothing; the invoice's general discount once on the sum), in the invoice's
// currency and then converted and rounded again into the listing's. "Sólo las cobradas" keeps
// invoices whose PENDIENTE is exactly zero. A seller earns his own COMISION on each ticket's base
// (rate 0 when his name is not on file). Each row: date, number, party, base, rate, commission;
// running totals of the bases and commissions. Window-free apart from the preview; the dialogs
// are listings/vliq.h.
#pragma once

#include "listings/listadofilas.h"

#include <QDate>

#include <optional>

namespace db {
class Field;
}

// What both settlements share: the choices, the columns, the footer and the HTML rows.
class TLLiquidacion : public TListadoFilas {
public:
    QString Nombre; // the agent or seller, when not Todos
    QDate Desde, Hasta; // both included
    bool Todos = true;

    bool ListadoBeforePrint() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;
    QString PieHTML() override;

    TQRLabel *QRLabel1, *QRLabel2, *QRLabel3, *QRLabel4, *QRLabel5, *QRLabel6, *QRLabel8;
    TQRLabel *CFecha, *CFactura, *CCliente, *CBase, *CPorcentaje, *CComision;
    TQRLabel *ABase, *AComision;

protected:
    // The captions of the document, party and commission columns.
    TLLiquidacion(const QString &documento, const QString &parte, const QString &comision);
    void EscribirPie() override;
    // The text after "Liquidación de " with every agent or seller, and the conditions after it.
    virtual QString Condiciones() const = 0;
    // Opens the header table (tag FECHA) with the range set, and the row's common fields.
    void AbrirCabeceras(const QString &base);
    // Moves forward to the first document, from the current one, that has an AGENTE and, unless
    // Todos, the chosen one; Aceptable() adds the listing's own test.
    void SiguienteValido();
    virtual bool Aceptable() const { return true; }
    // Fills date and number of the current document and moves on after the row is filled.
    void FilaComun(const TDecimal &base, const TDecimal &comision, const QString &parte,
                   const QString &porcentaje);
    static QString FechaTexto(const QDate &fecha);

    db::Table *cabeceras_ = nullptr;
    std::optional<TLectorImportes> importes_;
    db::Field *numero_ = nullptr, *fecha_ = nullptr, *agente_ = nullptr, *euro_ = nullptr;
    QString nombreBuscado_;
};

class TLLiqAge : public TLLiquidacion {
public:
    TLLiqAge();
    bool SoloCobradas = false; // only invoices whose PENDIENTE is exactly zero
    bool PorArticulos = false; // commission article by article

    // The current invoice's commission computed from its lines, in the listing's currency.
    TDecimal ComisionPorArticulos();

protected:
    bool PrepararDatos() override;
    bool SiguienteFila() override;
    bool Aceptable() const override;
    QString Condiciones() const override;

private:
    db::Table *lineas_ = nullptr, *articulos_ = nullptr;
    db::Field *nombref_ = nullptr, *comision_ = nullptr, *pendiente_ = nullptr,
              *descuento_ = nullptr, *ivaincl_ = nullptr;
};

class TLLiqVen : public TLLiquidacion {
public:
    TLLiqVen();

    // The seller's rate: COMISION of the agents file's row whose NOMBRE is the ticket's AGENTE
    // (by key), 0 when there is none.
    TDecimal ComisionVendedor();

protected:
    bool PrepararDatos() override;
    bool SiguienteFila() override;
    QString Condiciones() const override;

private:
    db::Table *agentes_ = nullptr;
};
