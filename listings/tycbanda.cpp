/*
 * Makes the group band under DetailBand1 and clones detail labels into it. The constructor and
 * Buscar share the constant Nombre, which is how a later run finds the band already made.
 */
#include "listings/tycbanda.h"

#include "output/imprformctrls.h"
#include "output/listado.h"

#include <algorithm>

TTYCBanda::TTYCBanda(TListado &listado, std::function<bool()> necesitaDatos)
        : banda_(listado.DetailBand1->addSubDetail(QString::fromLatin1(Nombre)))
{
    banda_->height = std::max(1.0, listado.DetailBand1->height - 0.85);
    banda_->needData = std::move(necesitaDatos);
}

report::SubDetailBand *TTYCBanda::Buscar(const TListado &listado)
{
    return listado.DetailBand1->findSubDetail(QString::fromLatin1(Nombre));
}

TQRLabel *TTYCBanda::NuevaEtiqueta(const TQRLabel &etiqueta)
{
    TQRLabel *l = banda_->add<TQRLabel>();
    l->Alineacion = etiqueta.Alineacion;
    l->Font = etiqueta.Font;
    l->Font.setPointSizeF(8);
    l->Font.setBold(false);
    const QRectF &r = etiqueta.geometry;
    // The band is lower than the detail band, so a label starting at 3 in a band of 4 is cut to 1.
    const double alto = std::min(r.height(), banda_->height - r.top());
    l->geometry = QRectF(r.left(), r.top(), r.width(), std::max(1.0, alto));
    // A right-aligned (or centred) label keeps its right edge: same left and width here.
    return l;
}
