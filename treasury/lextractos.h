// Unit LExtractos: TLExtracto, "Extracto", the printed or published statement of a bank account:
// the movements of a period with the balance before it and a running balance, every page opening
// with "Saldo anterior ....." and the balance carried to it.
#pragma once

#include "output/listado.h"
#include "treasury/saldos.h"

#include <QDate>
#include <QString>

#include <memory>

class TLExtracto : public TListado {
public:
    // The account table file ("_CAJA.DBF"), the period (both days included), whether the rows are
    // shaded alternately, the currency of the figures.
    TLExtracto(QString fichero, QDate desde, QDate hasta, bool resaltar, TMoneda moneda);
    ~TLExtracto() override;

    // Computes the statement; false (the base says "No hay registros...") when the period holds
    // no movement. Throws what the engine throws.
    bool Preparar() override;
    bool ListadoBeforePrint() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;

    double SaldoAnterior() const { return calculo_ ? calculo_->SaldoAnterior() : 0; }
    // The balance carried to the page being laid out ("Saldo anterior ....." of its top).
    double SaldoArrastrado() const;

private:
    QString fichero_;
    QDate desde_, hasta_;
    bool resaltar_;
    std::unique_ptr<TCalculoExtracto> calculo_;
    int fila_ = -1;
    int pagina_ = 0;
    bool gris_ = false;
    TQRLabel *SaldoAnteriorValor, *Fecha, *Concepto, *Cargo, *Abono, *Saldo;
};
