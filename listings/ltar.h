// Unit LTar: TLTar, "Tarifa de precios": the articles of a range with their price in one tariff,
// their VAT rate and the price with VAT, optionally in both currencies, optionally under family
// titles.
//
// The articles are read from the company's ARTICULO through the selection of
// listings/selarticulos.h (by code, description or family; a family range takes every code of
// its last family). The orders by description and by family and description sort the range first
// into a work table in DirLocal (OrdenarTabla), made once per report and deleted with the report,
// so printing from the preview lists the same articles without sorting again. Each article takes a
// block of rows, its description word-wrapped (one row at least); the prices stand on the block's
// last row. In the family orders each family starts with a title row (black, the family in lower
// case), after a blank row unless it is the first; articles without a family get no title.
//
// Prices are stored in euros. Each keeps the decimals written in its stored value (at least two)
// in euros, two fewer in pesetas, and rounds to them with RedondearDecimales. Window-free apart
// from its preview; TVListArt (listings/vlistart.h) makes it.
#pragma once

#include "listings/listadobloques.h"

namespace db {
class Field;
class Table;
} // namespace db

// Int(valor) + RedondearEntero(Frac(valor) × 10^decimales) / 10^decimales: the value rounded to
// that many decimals, half away from zero.
double RedondearDecimales(int decimales, double valor);
// The decimals a stored price is written with: those of its shortest text, at least two
// (12.5 gives 2, 1.2345 gives 4).
int DecimalesPrecio(double precio);

// The figures of one price-list row.
struct TPreciosTarifa {
    double Unidad = 0, Importe = 0, Importe2 = 0; // rounded to their decimals
    int Decimales = 2, Decimales2 = 2; // of Unidad and Importe; of Importe2
};
// The row's figures for a stored price (euros), the VAT rate, whether the price includes VAT, the
// listing's currency and whether the other currency is printed too.
TPreciosTarifa CalcularPreciosTarifa(double guardado, double tipoIVA, bool ivaIncluido, bool euros,
                                     bool dual);

class TLTar : public TListadoBloques {
public:
    TLTar();

    // ---- Settings (the dialog fills them) ----
    quint8 Orden = 0; // 0 code, 1 description, 2 family + code, 3 family + description
    quint8 Tarifa = 1; // 0 COMPRA, 1 VENTA1, 2 VENTA2, 3 VENTA3
    bool Todos = true;
    QString Desde, Hasta;
    bool Dual = true;
    QString NombreTarifa, NombreOrden;

    bool Preparar() override;
    bool ListadoBeforePrint() override;
    QString EstiloHTML() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;

    TQRLabel *QRLabel1, *QRLabel2, *QRLabel3, *QRLabel4, *QRLabel6, *QRLabel7;
    TQRLabel *CCodigo, *CConcepto, *CPrecio, *CIVA, *CImporte, *CImporte2;

private:
    bool NecesitaDatos();
    void Columnas();
    void Precios();
    void Estilo(bool titulo);

    db::Table *tabla_ = nullptr; // Tabla once prepared
    int corridas_ = 0;
    db::Field *codigo_ = nullptr, *descripcion_ = nullptr, *familia_ = nullptr, *iva_ = nullptr,
              *ivaIncluido_ = nullptr, *precio_ = nullptr;
    int linea_ = 0, lineas_ = 0;
    enum { pNada, pSeparador, pTitulo } pendiente_ = pNada;
    QString ultimaFamilia_;
    bool familiaVista_ = false;
    QString familiaTitulo_;
};
