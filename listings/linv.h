// Unit LInv: TLInv, "Listado de inventario": the stock valued at purchase price.
//
// Every article with stock above 0, of all suppliers or one, of all families or one (a supplier's
// articles of one family: the family folded with NormalizarBusqueda, cut to 14 characters;
// listings/selarticulos.h), by code. Each article's price is its purchase price with the VAT
// added or taken out as "Incluir el IVA" asks and the price holds it or not, rounded to cents; a
// listing in pesetas converts it and rounds it to whole pesetas before it is multiplied. The
// value (stock × price) is rounded in the listing's currency; quantities and values are summed
// exactly into the page footer. With a break-down chosen each article is followed by every one
// of its size and colour groups with its stock and value (TTYCBanda). Window-free apart from its
// preview; TVListArt (listings/vlistart.h) makes it.
#pragma once

#include "listings/listadobloques.h"

#include <memory>

namespace db {
class Field;
class Table;
} // namespace db
class TSelArticulos;
class TTYCBanda;

// The unit price of the inventory: the purchase price (euros) with the VAT rate added when the
// price lacks it and incluirIVA, taken out when it holds it and not incluirIVA, rounded to cents;
// then, for a listing in pesetas, converted and rounded to whole pesetas.
double PrecioInventario(double compra, double tipoIVA, bool ivaIncluido, bool incluirIVA,
                        TMoneda moneda);

class TLInv : public TListadoBloques {
public:
    TLInv();
    ~TLInv() override;

    // ---- Settings (the dialog fills them) ----
    bool SoloProveedor = false;
    QString NombreProveedor;
    bool SoloFamilia = false;
    QString NombreFamilia;
    bool IncluirIVA = false;

    bool Preparar() override;
    bool ListadoBeforePrint() override;
    QString EstiloHTML() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;
    QString SubdetalleHTML() override;
    QString PieHTML() override;

    TQRLabel *QRLabel1, *QRLabel2, *QRLabel3, *QRLabel4, *QRLabel5, *QRLabel6;
    TQRLabel *CCodigo, *CConcepto, *CPrecio, *CCantidad, *CImporte;
    TQRLabel *ACantidad, *AImporte;

protected:
    void EscribirPie() override;

private:
    bool NecesitaDatos();
    bool SiguienteGrupo();
    void Saltar();

    std::unique_ptr<TSelArticulos> seleccion_;
    db::Field *codigo_ = nullptr, *descripcion_ = nullptr, *stock_ = nullptr, *compra_ = nullptr,
              *iva_ = nullptr, *ivaIncluido_ = nullptr;
    int linea_ = 0, lineas_ = 0;
    double precio_ = 0; // of the article just listed, for its groups
    bool grupos_ = false;
    std::unique_ptr<TTYCBanda> banda_;
    TQRLabel *GConcepto = nullptr, *GCantidad = nullptr, *GImporte = nullptr;
};
