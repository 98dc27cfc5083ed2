// Unit LPlazos: TLPla, the listing of instalments paid or pending (rows from LeerPlazos,
// treasury/listplazos.h). Every page opens with "..... Acumulado anterior" (the totals before it,
// also those before the period) and closes with "..... Acumulado" and the complement: what is
// still pending (paid listing) or already paid (pending listing).
#pragma once

#include "output/listado.h"
#include "treasury/listplazos.h"

class TLPla : public TListadoAct {
public:
    TLPla(const TPeticionPlazos &peticion, bool resaltar);

    bool Preparar() override;
    bool ListadoBeforePrint() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;
    QString PieHTML() override;

    // "Listado de plazos pagados en facturas de ingresos"...
    static QString Titulo(const TPeticionPlazos &peticion);

private:
    QString Importe(qint64 unidades) const;

    TPeticionPlazos peticion_;
    bool resaltar_;
    TPlazosListado datos_;
    int fila_ = -1;
    int pagina_ = 0;
    bool gris_ = false;
    qint64 importe_ = 0, plazos_ = 0; // running totals, smallest unit
    TQRLabel *CFecha, *CFactura, *CCliente, *CConcepto, *CImporte, *CPendiente;
    TQRLabel *AAImporte, *AAPendiente, *AImporte, *APendiente, *AContrario;
};
