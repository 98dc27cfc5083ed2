// Unit LEstadisticaClientes: TLEstCli, "Estadística de clientes", the listing of the customer
// statistics (TVEstCli, listings/vestcli.h, prepares its work tables: listings/estcli.h).
//
// One row per customer (fiscal name) with its accumulated amount and its first and last purchase
// and, with the detail, the articles it bought under it (code, description, quantity, amount),
// each customer under a rule, optionally one customer per page. The published page nests each
// customer's articles in a table of their own inside one cell spanning the four columns. The work
// tables are the dialog's: the listing only reads them, so preparing it twice (printing from the
// preview) gives the same pages. GUI thread only.
#pragma once

#include "listings/listadofilas.h"

#include <QDate>
#include <QHash>

#include <memory>

class TLEstCli : public TListadoFilas {
public:
    TLEstCli();

    // ---- The settings (the dialog gives them all) ----
    bool Todos = true;
    QString Desde, Hasta;
    QDate FechaInicial, FechaFinal;
    bool Detallar = true;
    bool UnoPorHoja = false; // only with the detail
    QString RutaClientes; // the customers work table (CLIENTE, ACUMULADO, PRIMERA, ULTIMA)
    QString RutaDetalle; // the detail work table (CLIART, CANTIDAD, IMPORTE); with the detail

    QString CabeceraHTML() override;
    QString DetalleHTML() override;
    QString SubdetalleHTML() override;

    // The next article of the current customer into the sub-detail labels; false when the
    // customer has no more (or without the detail).
    bool SiguienteArticulo();

    TQRLabel *QRLabel1, *QRLabel2, *QRLabel3, *QRLabel4;
    TQRLabel *CCliente, *CAcumulado, *CPri, *CUlt;
    TQRLabel *CCodigo, *CConcepto, *CCantidad, *CImporte;
    TQRShape *Raya; // the rule over each customer, with the detail
    report::SubDetailBand *QRSubDetail1; // the articles, under each customer

protected:
    bool PrepararDatos() override;
    bool SiguienteFila() override;

private:
    QString Condiciones() const;
    db::Table *clientes_ = nullptr, *detalle_ = nullptr, *articulos_ = nullptr;
    const db::Field *cliart_ = nullptr, *cantidad_ = nullptr, *importe_ = nullptr;
    QString prefijo_; // the current customer's name padded to 40
    QHash<QString, QString> descripciones_; // by code, this run's
};
