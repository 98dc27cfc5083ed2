// Unit LRecibos: TLRec, the printed list of the receipts gathered in the receipts window, meant
// to go with a remittance file or a batch of printed receipts.
//
// A listing (TListadoAct: title block with the activity) whose rows are the selected grid's
// texts (due date dd/mm/yy, customer, concept, amount in euros) instead of a table's records.
// Each page footer shows the total accumulated up to its last row, so the last one is the sum of
// the whole list.
#pragma once

#include "output/listado.h"

#include <QList>
#include <QStringList>

class TLRec : public TListadoAct {
public:
    // The rows (four texts each) and whether the rows are shaded alternately ("Líneas
    // resaltadas": light grey and white, grey first on every page). Currency euros.
    TLRec(QList<QStringList> filas, bool resaltar);

    bool Preparar() override;
    bool ListadoBeforePrint() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;
    QString PieHTML() override;

    // The running total so far (the last page's footer once printed).
    double Acumulado() const { return Totales[1]; }

private:
    QList<QStringList> filas_;
    bool resaltar_;
    int fila_ = -1;
    int pagina_ = 0;
    bool gris_ = false;
    TQRLabel *Vto, *Cliente, *Concepto, *Importe, *Acumulado_;
};
