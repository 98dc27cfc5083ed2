// Unit LDoc: TLDoc, the listing of one document table of the current activity ("Listado de
// ingresos", "... de gastos", "... de albaranes", "... de presupuestos", "... de pedidos",
// "... de ventas en mostrador").
//
// The headers of one series in a date range (both included), read through the table's FECHA tag
// one at a time: number, date, customer or supplier, amount and pending amount, with running
// totals ("Acumulado"). Filters: one party (its NOMBREF without regard to letter case and to the
// accents of á é í ó ú ü), pending or paid or all (kinds with "Pendiente"), only documents not
// invoiced. The summarising mode gives one row per party: the range's documents are summed per
// stored NOMBREF and the names taken in the NOMBREF tag's order, neighbours that differ only in
// the letter case of unaccented letters joined into one row under the first name (as a walk of
// the tag meets them), so only the parties, not the documents, are held in memory.
//
// Amounts are the document totals (bases, VAT and surcharge, less the withholding except on
// tickets) in the listing's currency, each rounded in it; the totals are the exact sums of the
// amounts printed. Window-free apart from its preview; TVListDoc (listings/vlistdoc.h) makes it.
#pragma once

#include "documents/tiposdocumento.h"
#include "listings/listadofilas.h"

#include <QDate>

#include <optional>
#include <vector>

namespace db {
class Field;
}

class TLDoc : public TListadoFilas {
public:
    TLDoc();

    // ---- The choices (the dialog sets them all) ----
    TElementoListado Tipo = elIngresos;
    bool Todos = true; // every party
    QString Nombre; // the party, when not Todos
    QDate Desde, Hasta; // both included
    int EstadoPago = 2; // 0 pending only, 1 paid only, 2 all (with ConPendiente)
    bool SoloSinFacturar = false;
    bool ConPendiente = false; // the paid/pending choice and the "Pendiente" column
    bool Resumir = false; // one row per party
    QString Serie = QStringLiteral("   "); // three characters; blank: the general series

    // "Listado de " and the kind's title ("ingresos", ...).
    static QString TituloDe(TElementoListado tipo);

    bool ListadoBeforePrint() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;
    QString PieHTML() override;

    TQRLabel *QRLabel1, *QRLabel2, *QRLabel3, *QRLabel4, *QRLabel5, *QRLabel6;
    TQRLabel *CNumero, *CFecha, *CCliente, *CImporte, *CPendiente;
    TQRLabel *AImporte, *APendiente;

protected:
    bool PrepararDatos() override;
    bool SiguienteFila() override;
    void EscribirPie() override;

private:
    struct Grupo {
        QString nombre;
        TDecimal importe, pendiente;
    };
    bool EsProveedor() const { return Tipo == elGastos || Tipo == elPedidos; }
    bool Valido() const;
    void SiguienteValido();
    TDecimal Importe() const;
    TDecimal Pendiente() const;
    QString Condiciones() const;

    db::Table *tabla_ = nullptr;
    std::optional<TLectorImportes> importes_;
    db::Field *numero_ = nullptr, *fecha_ = nullptr, *nombref_ = nullptr, *pendiente_ = nullptr,
              *facturado_ = nullptr, *euro_ = nullptr;
    QString nombreBuscado_;
    QString serieBuscada_; // the series made valid, three characters
    bool euroListado_ = true;
    std::vector<Grupo> grupos_; // the summary's rows
    size_t grupo_ = 0;
};

// Whether two texts are equal ignoring the letter case of A to Z (accented letters must match).
bool MismoTexto(const QString &a, const QString &b);
