// A small company of articles for the line entry: codes, descriptions, supplier references, VAT
// with and without inclusion, SINDTO and article discounts, batches with stock and expiry, and
// size-colour combinations.
#pragma once

#include "documentos_prueba.h"
#include "tests/core/raiz_prueba.h"
#include "tests/core/stock_prueba.h"

#include "core/comun.h"
#include "core/estado.h"
#include "core/ficheros.h"

#include "platform/db/table.h"

#include <QDate>

namespace artprueba {

// One ARTICULO record. kArticulos fills it by position, so a new field goes at the end or every
// row changes. codigo and rfaprov are later read as Latin-1, so they must stay plain ASCII; only
// descripcion may hold accents.
struct Art {
    const char *codigo, *descripcion, *rfaprov;
    double venta1, venta2, venta3;
    int iva;
    bool ivaIncl;
    double descuento;
    bool sinDto;
};

// CAMISA and CAMISETA share the start CAMIS, and 1234 is a code of digits only. CAMISA alone has
// VAT included; NETO alone sets sinDto, and does so beside a discount of 10.
inline const Art kArticulos[] = {
    {"CAMISA", "Camisa de algodón", "PROV-77", 12.10, 11, 10, 3, true, 0, false},
    {"CAMISETA", "Camiseta de tirantes", "", 6, 6, 6, 3, false, 0, false},
    {"1234", "Pantalón vaquero", "", 10, 9, 8, 3, false, 5, false},
    {"NETO", "Artículo neto", "", 8, 8, 8, 1, false, 10, true},
    {"GORRA", "Gorra de visera", "5555", 4, 4, 4, 3, false, 0, false},
    {"LECHE", "Leche entera", "", 1, 1, 1, 1, false, 0, false},
    {"AGUA", "Agua mineral", "", 0.5, 0.5, 0.5, 2, false, 0, false},
};

// caducidad must be written dd/MM/yyyy, the format Empresa parses; any other shape becomes an
// invalid date.
struct Lote {
    const char *codigo, *lote, *caducidad;
    double stock;
};
// In stored order, which the stock movements keep by expiry.
inline const Lote kLotes[] = {
    {"LECHE", "L1", "01/01/2027", 0},      {"LECHE", "L2", "01/02/2027", 0},
    {"LECHE", "***PDTE", "01/03/2027", 5}, {"LECHE", "L3", "01/04/2027", 3},
    {"AGUA", "A1", "01/05/2027", 0},       {"AGUA", "A2", "01/06/2027", 0},
};

struct TyC {
    const char *codigo, *tallaColor;
};
// The blanks inside tallaColor belong to the key: each text is eleven characters long, with the
// size padded before the colour.
inline const TyC kTyC[] = {
    {"CAMISA", "M   0FF0000"}, {"CAMISA", "L   00000FF"}, {"CAMISETA", "XL  0000000"}};

enum Modo { Ninguno, Tallas, Lotes };

inline void Configurar(Modo m)
{
    // Mapped by name and not by cast, so the two enums may order their values differently.
    docprueba::Configurar(m == Tallas  ? docprueba::Tallas
                          : m == Lotes ? docprueba::Lotes
                                       : docprueba::Ninguno);
}

// raiz_ is a member, so it exists before the constructor body creates and fills the tables, and it
// outlives that body for as long as the test holds the Empresa.
class Empresa {
public:
    explicit Empresa(Modo m = Ninguno)
    {
        Configurar(m);
        stock::CrearTablas();
        db::Table a;
        a.open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"));
        for (const Art &x : kArticulos) {
            a.append();
            a.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(x.codigo));
            // UTF-8, unlike the codes: read as Latin-1, the ó of "algodón" would become two
            // characters.
            a.fieldByName(QStringLiteral("DESCRIPCIO"))
                .setAsString(QString::fromUtf8(x.descripcion));
            a.fieldByName(QStringLiteral("RFAPROV")).setAsString(QString::fromLatin1(x.rfaprov));
            a.fieldByName(QStringLiteral("VENTA1")).setAsFloat(x.venta1);
            a.fieldByName(QStringLiteral("VENTA2")).setAsFloat(x.venta2);
            a.fieldByName(QStringLiteral("VENTA3")).setAsFloat(x.venta3);
            a.fieldByName(QStringLiteral("IVA")).setAsFloat(x.iva);
            a.fieldByName(QStringLiteral("IVAINCL")).setAsBoolean(x.ivaIncl);
            a.fieldByName(QStringLiteral("DESCUENTO")).setAsFloat(x.descuento);
            a.fieldByName(QStringLiteral("SINDTO")).setAsBoolean(x.sinDto);
            a.post();
        }
        for (const Lote &x : kLotes)
            stock::FilaTrz(
                QString::fromLatin1(x.codigo), QString::fromLatin1(x.lote),
                QDate::fromString(QString::fromLatin1(x.caducidad), QStringLiteral("dd/MM/yyyy")),
                x.stock);
        for (const TyC &x : kTyC)
            stock::FilaTyC(QString::fromLatin1(x.codigo), QString::fromLatin1(x.tallaColor), 0);
    }

private:
    RaizDePrueba raiz_;
};

// One empty line as the sales editor makes it: quantity 1, the customer's discount 7.
inline void LineaNormal(TFilasTexto &filas, qsizetype f)
{
    // filas[f] must already exist. The row is padded to ColIVA + 1 cells so that ColIVA is a valid
    // index; a longer row is not cut and cells already filled keep their text.
    QStringList &fila = filas[f];
    while (fila.size() <= ColIVA)
        fila.append(QString());
    fila[ColCantidad] = QStringLiteral("1");
    fila[ColDescuento] = QStringLiteral("7");
}

} // namespace artprueba
