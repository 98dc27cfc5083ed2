// Unit LFPag: TLFPag, "Ventas por forma de pago": the sales of a period totalled by payment
// method.
//
// The counter-sale tickets, income invoices and delivery notes of the current activity that the
// user chooses (read in that order, each through its FECHA tag over the period, every series) are
// summed per text of their FORMAPAGO: texts that differ only in the letter case of A to Z are one
// method, listed as written in the first document met; documents without one form a line with an
// empty name. "Ignorar documentos facturados" leaves out tickets and delivery notes already
// invoiced. Each method is listed with its total (the document totals in the listing's currency,
// summed exactly) and its whole percentage of the grand total (0 % on every line when the grand
// total is zero), largest first; equal totals keep the order in which they were first met.
// The methods are few: they are the only thing held in memory, read once per report (printing
// from the preview lists the same lines again). Window-free apart from the preview; the dialog is
// listings/vlistfpago.h.
#pragma once

#include "listings/listadofilas.h"

#include <QDate>

#include <vector>

class TLFPag : public TListadoFilas {
public:
    TLFPag();

    QDate Desde, Hasta; // both included
    bool IgnorarFacturados = false;
    bool ConMostrador = true, ConFacturas = false, ConAlbaranes = false;

    struct TForma {
        QString Forma; // as first met
        TDecimal Total; // in the listing's currency
    };
    // The methods of the last preparation, in listing order.
    const std::vector<TForma> &Formas() const { return formas_; }
    const TDecimal &TotalGeneral() const { return totalGeneral_; }
    // The whole percentage of a total in the grand total ("0" when the grand total is zero).
    QString Porcentaje(const TDecimal &total) const;

    QString CabeceraHTML() override;
    QString DetalleHTML() override;
    QString PieHTML() override;

    TQRLabel *QRLabel1, *QRLabel2, *QRLabel3, *QRLabel7;
    TQRLabel *CForma, *CTotal, *CPct, *ATotal;

protected:
    bool PrepararDatos() override;
    bool SiguienteFila() override;
    void EscribirPie() override;

private:
    void AcumularFormas(const QString &base);
    size_t BuscarForma(const QString &nombre);

    std::vector<TForma> formas_;
    bool leidas_ = false;
    TDecimal totalGeneral_;
    size_t fila_ = 0;
};
