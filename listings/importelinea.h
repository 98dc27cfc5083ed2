// The amount a document line counts for in the statistics (article statistics, customer
// statistics, profit chart): its net amount after its own and the document's discount, with VAT
// and equivalence surcharge when the company is under the surcharge (EmpresaEnRE), its base
// alone otherwise, in the statistics' currency, to the cent.
//
// ImporteLinea is the rule itself, on the figures of the line and of its document's header;
// TCabecerasLineas finds a line's header among the document tables of the activity.
#pragma once

#include "core/basico.h"

#include <QChar>
#include <QString>

#include <array>
#include <memory>

namespace db {
class Field;
}

// The figures of a CONTENI line that its amount depends on.
struct TDatosLinea {
    QChar letra; // first character of RFALIN
    double precio = 0;
    double cantidad = 0;
    double descuento = 0; // the line's discount, percent
    double iva = 0; // the line's VAT rate, percent
    bool euro = true;
};

// The figures of the line's document header (none for a line without header).
struct TDatosCabecera {
    double descuento = 0; // the header's discount, percent
    bool ivaIncluido = false; // IVAINCL: prices include VAT
    std::array<double, 3> iva{}, re{}; // IVA1..IVA3 and RE1..RE3
};

// The line's amount, each step rounded in the line's currency (R):
//   net = R((1 - dto/100) x PRECIO x CANTIDAD x (1 - hdto/100));
//   re  = the header's REn of the first group whose IVAn is the line's IVA (0 on a ticket, M,
//         without header or when no group matches);
//   VAT included: base = R(net / (1 + IVA/100)); amount = net + R(re/100 x base) under the
//         surcharge, else base;
//   otherwise: net + R(IVA/100 x net) + R(re/100 x net) under the surcharge, else net;
// then, when the line's currency is not the statistics' (enEuros), converted and rounded in it.
// Exact decimal arithmetic throughout (core/decimal.h); a figure beyond 24 digits throws
// EQuantoria. `cabecera` null: a line without header (S, or its document is gone).
// Short figures (a few digits, at most six decimals: nearly every line) are worked in 128-bit
// integers on the same exact values, each step rounded alike, so the result is the same double;
// any other figure goes through TDecimal.
double ImporteLinea(const TDatosLinea &linea, const TDatosCabecera *cabecera, bool conRecargo,
                    bool enEuros);
// The same rule always in TDecimal: what ImporteLinea must equal (its tests compare the two).
double ImporteLineaDecimal(const TDatosLinea &linea, const TDatosCabecera *cabecera,
                           bool conRecargo, bool enEuros);

// A line of stock in: letters D, E and G; every other letter took stock out.
bool EsEntrada(QChar letra);

// The headers of the lines of one activity: INGRESO (F), ALBARAN (A), MOSTRAD (M), GASTOS (G)
// and PEDIDOS (D) of the folder, opened read-only by NUMERO while the object lives (a table
// missing from the folder counts as holding no document). Buscar finds the header of a line from
// its RFALIN. The last headers found are kept, so the lines of one document read it once.
class TCabecerasLineas {
public:
    // Throws db::EngineError when a table exists but cannot be opened.
    TCabecerasLineas(const QString &carpeta, QChar digito);
    ~TCabecerasLineas();
    TCabecerasLineas(const TCabecerasLineas &) = delete;
    TCabecerasLineas &operator=(const TCabecerasLineas &) = delete;

    // The header of the line: letter A, D, F, G or M and the number in characters 2 to 11 of
    // RFALIN; null for other letters or a number not found. The pointer is valid until the next
    // call.
    const TDatosCabecera *Buscar(const QString &rfalin);
    // The same for RFALIN's field on the current line: found from its stored bytes once a table
    // was read whole, the field's text looked up otherwise.
    const TDatosCabecera *Buscar(const db::Field &rfalin);

private:
    struct Tabla;
    std::array<std::unique_ptr<Tabla>, 5> tablas_;
};
