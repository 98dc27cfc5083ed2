// The catalogue of the article benchmarks: N articles with scattered codes, descriptions of
// several words, 40 families, 25 suppliers, purchase and sale prices, stock and minimum; with
// combinations, each article in four sizes of one colour (TALLASYC), the article's stock the sum
// of its four. Written into the open company's tables with the engine's syncs skipped (the
// writing is never timed) and, for the comparisons, the same rows into SQLite.
#pragma once

#include <QString>

namespace catalogo {

enum class Codigos {
    Letra, // "A0001234": the browse's codes
    Numero, // "1234": codes a bar-code pattern holds in digits
};

struct TCatalogo {
    int Articulos = 50000;
    Codigos TipoCodigo = Codigos::Letra;
    bool Combinaciones = false; // the sizes and colours of each article in TALLASYC
};

// The rows of article i (0..Articulos-1).
QString Codigo(const TCatalogo &c, int i);
QString Descripcion(int i);
// The first words of the descriptions, one of 15 (k taken modulo 15).
QString Nombre(int k);
QString Familia(int i);
QString Proveedor(int i);
double Compra(int i); // four decimals at most
double Venta1(int i);
int IndiceIVA(int i); // into the VAT table: 1, 2 or 3
bool IvaIncluido(int i);
double StockMinimo(int i);
// Its combinations: size k (0..3) in the article's colour.
inline constexpr const char *Tallas[] = {"S   ", "M   ", "L   ", "XL  "};
QString Color(int i);
double StockCombinacion(int i, int k);
double MinimoCombinacion(int i, int k);
// The article's stock: with combinations their sum.
double Stock(const TCatalogo &c, int i);

// Creates ARTICULO (and TALLASYC with combinations) in DirDatos from the templates and writes the
// catalogue into them in one group of writes.
void Escribir(const TCatalogo &c);
// The same rows into the SQLite database at `ruta` (no syncs): "articulo" with ARTICULO's 19
// columns, indexed by descripcio, (familia, codigo) and (proveedor, codigo); with combinations
// "tallasyc" (ctc primary key, stock, stockmin).
void EscribirSQLite(const TCatalogo &c, const QString &ruta);

} // namespace catalogo
