// Unit LSto: TLSto, "Listado de existencias": each article's stock against its minimum, every
// article or only those below their minimum ("Faltan", the shortfall).
//
// The articles are every one, a code range, one family or one supplier (listings/selarticulos.h;
// a family or supplier takes all its codes), by code or, for a family or supplier, by description
// (the range sorted first into a work file that lives as long as the report). With sizes or
// colours in use an article's figures are the sums of its combinations that pass the filters
// (DesglosadorTyC, core/desglosadortyc.h), not its own STOCK; with a break-down chosen, each
// article is followed by one smaller row per size, colour or size-and-colour group (TTYCBanda).
// The page footer carries the running totals of stock and shortfall. Window-free apart from its
// preview; TVListArt (listings/vlistart.h) makes it.
#pragma once

#include "listings/listadobloques.h"

#include <memory>

namespace db {
class Field;
class Table;
} // namespace db
class TTYCBanda;

class TLSto : public TListadoBloques {
public:
    TLSto();
    ~TLSto() override;

    // ---- Settings (the dialog fills them) ----
    bool Todos = true;
    bool PorCodigos = false;
    bool PorFamilia = false, FamiliaPorConcepto = false;
    bool PorProveedor = false, ProveedorPorConcepto = false;
    QString Desde, Hasta; // codes, or the family or supplier twice
    bool BajoMinimos = false;
    bool IgnorarSinExistencias = false; // only without BajoMinimos

    bool Preparar() override;
    bool ListadoBeforePrint() override;
    QString EstiloHTML() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;
    QString SubdetalleHTML() override;
    QString PieHTML() override;

    TQRLabel *QRLabel1, *QRLabel2, *QRLabel3, *QRLabel4, *QRLabel5, *QRLabel6;
    TQRLabel *CCodigo, *CConcepto, *CStock, *CMinimo, *CFaltan;
    TQRLabel *AStock, *AFaltan;

protected:
    void EscribirPie() override;

private:
    bool NecesitaDatos();
    bool SiguienteGrupo();
    void Saltar();
    bool Cumple();

    db::Table *tabla_ = nullptr;
    db::Field *codigo_ = nullptr, *descripcion_ = nullptr, *stock_ = nullptr, *minimo_ = nullptr;
    int corridas_ = 0;
    int linea_ = 0, lineas_ = 0;
    bool grupos_ = false; // the group rows of the article just listed are due
    std::unique_ptr<TTYCBanda> banda_;
    TQRLabel *GConcepto = nullptr, *GStock = nullptr, *GMinimo = nullptr, *GFaltan = nullptr;
};
