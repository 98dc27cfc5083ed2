// Unit LMayores: TLMay, the listing of customers or suppliers over an amount (rows gathered by
// TReunirMayores, treasury/mayores.h): NIF, fiscal name, address and town, the amount and, for a
// whole calendar year, its four quarters; each page footer shows the amount accumulated so far.
#pragma once

#include "output/listado.h"
#include "treasury/mayores.h"

class TLMay : public TListadoAct {
public:
    TLMay(const TPeticionMayores &peticion, QList<TParteMayor> partes);

    bool Preparar() override;
    bool ListadoBeforePrint() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;
    QString PieHTML() override;

    // "Listado de clientes que superan cantidad" or "... proveedores ...".
    static QString Titulo(int tipo);
    // "1T = 1.210,00 / 2T = ..." of a party.
    QString Desglose(const TParteMayor &parte) const;

private:
    QString Importe(qint64 unidades) const;

    TPeticionMayores peticion_;
    QList<TParteMayor> partes_;
    int fila_ = -1;
    qint64 acumulado_ = 0;
    TQRLabel *Cif, *Nombre, *Direccion, *Ciudad, *DesgloseL, *ImporteL, *Acumulador;
};
