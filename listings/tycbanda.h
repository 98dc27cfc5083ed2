// Unit TyCBanda: TTYCBanda, the band that prints under each article of a stock, inventory or
// statistics listing one smaller row per size, colour or size-and-colour group (the break-down
// of core/desglosadortyc.h).
//
// It is a sub-detail band named "TYCBanda" under the listing's detail band DetailBand1, 0.85 mm
// lower than it, its rows asked from the listing's own data callback. Its labels copy the place
// and alignment of detail labels at 8 points, so each figure of a group stands under the
// article's. A listing makes the band once, on its first run with a break-down, and finds it again
// by name on later runs of the same report. GUI thread only.
#pragma once

#include <functional>

class TListado;
class TQRLabel;

namespace report {
class SubDetailBand;
}

class TTYCBanda {
public:
    static inline const char *const Nombre = "TYCBanda";

    // Makes the band under the listing's DetailBand1 (owned by that band) with the data callback:
    // true when one more group row follows, its labels filled.
    TTYCBanda(TListado &listado, std::function<bool()> necesitaDatos);
    // The band already made for the listing; nullptr when none.
    static report::SubDetailBand *Buscar(const TListado &listado);

    // A new label of the band, placed like the detail label: a left-aligned one at the same left
    // position, any other with the same right edge; same alignment, 8 points, transparent.
    TQRLabel *NuevaEtiqueta(const TQRLabel &etiqueta);

    report::SubDetailBand *Banda() const { return banda_; }

private:
    report::SubDetailBand *banda_;
};
