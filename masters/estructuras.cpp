#include "masters/estructuras.h"

#include "core/estructuras.h"

using db::TableLayout;

namespace {

// Widths chosen where the documented layouts leave them open: prices in euros with five decimals
// and room for any amount the editors take; percentages up to 100,00 (margins up to 99999,99);
// quantities with three decimals; small integers (0..9) in one digit.
constexpr int AnchoPrecio = 20, DecimalesPrecio = 5;
constexpr int AnchoPorcentaje = 6;
constexpr int AnchoMargen = 8;
constexpr int AnchoCantidad = 16, DecimalesCantidad = 3;

} // namespace

const TableLayout &EstructuraARTICULO()
{
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("ARTICULO");
        t.fields = {
            CampoC("CODIGO", 14),
            CampoC("DESCRIPCIO", 100),
            CampoC("FAMILIA", 14),
            CampoC("PROVEEDOR", 40), // the supplier's NOMBRE, not its code
            CampoC("RFAPROV", 14),
            CampoN("COMPRA", AnchoPrecio, DecimalesPrecio),
            CampoN("MARGEN1", AnchoMargen, 2),
            CampoN("MARGEN2", AnchoMargen, 2),
            CampoN("MARGEN3", AnchoMargen, 2),
            CampoN("VENTA1", AnchoPrecio, DecimalesPrecio),
            CampoN("VENTA2", AnchoPrecio, DecimalesPrecio),
            CampoN("VENTA3", AnchoPrecio, DecimalesPrecio),
            CampoN("IVA", 1), // index 0..3 into the workstation's VAT table, not a rate
            CampoL("IVAINCL"),
            CampoN("DESCUENTO", 6, 2),
            CampoL("SINDTO"),
            CampoN("COMISION", AnchoPorcentaje, 2),
            CampoN("STOCK", AnchoCantidad, DecimalesCantidad),
            CampoN("STOCKMIN", AnchoCantidad, DecimalesCantidad),
        };
        t.indexes = {
            Etiqueta("CODIGO", "CODIGO"),
            Etiqueta("DESCRIPCIO", "DESCRIPCIO"),
            Etiqueta("FAMILIA", "FAMILIA+CODIGO"), // by family, then code
            Etiqueta("PROVEEDOR", "PROVEEDOR+CODIGO"), // by supplier, then code
            Etiqueta("RFAPROV", "RFAPROV"),
        };
        return t;
    }();
    return estructura;
}

const TableLayout &EstructuraCLIENTE()
{
    // Field order as the customer editor declares it; every other reader goes by field name.
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("CLIENTE");
        t.fields = {
            CampoC("CODIGO", 6),
            CampoC("NOMBRE", 40),
            CampoC("DIRECCION", 40),
            CampoC("CIUDAD", 40),
            CampoC("NOMBREF", 40),
            CampoC("DIRECCIONF", 40),
            CampoC("CIUDADF", 40),
            CampoC("CIF", 20),
            CampoN("TARIFA", 1),
            CampoN("DESCUENTO", AnchoPorcentaje, 2),
            CampoL("RECARGO"),
            CampoL("RETIENE"),
            CampoL("EXENTO"),
            CampoC("TELEFONO", 14),
            CampoC("FAX", 14),
            CampoC("MOVIL", 14),
            CampoC("CONTACTO", 30),
            CampoC("DORIZEV", 40),
            CampoC("URL", 40),
            CampoC("AGENTE", 3), // the agent's code
            CampoN("COMISION", AnchoPorcentaje, 2),
            CampoC("RUTA", 20),
            CampoC("FORMAPAGO", 20),
            CampoC("DIASPAGO", 10),
            CampoC("DOMICILIA", 40),
            CampoC("CCC", 29),
            CampoC("BIC", 11),
            CampoC("LIBRE1", 55),
            CampoC("LIBRE2", 55),
            CampoC("LIBRE3", 55),
        };
        // NOMBREF is not unique: two customers may share a fiscal name (branches of one firm);
        // a lookup by it finds the first, as a unique tag would.
        t.indexes = {
            Etiqueta("CODIGO", "CODIGO"),
            Etiqueta("NOMBRE", "NOMBRE"),
            Etiqueta("NOMBREF", "NOMBREF"),
        };
        return t;
    }();
    return estructura;
}

const TableLayout &EstructuraPROVEEDO()
{
    // Field order as the supplier editor declares it.
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("PROVEEDO");
        t.fields = {
            CampoC("CODIGO", 6),       CampoC("NOMBRE", 40),
            CampoC("DIRECCION", 40),   CampoC("CIUDAD", 40),
            CampoC("NOMBREF", 40),     CampoC("DIRECCIONF", 40),
            CampoC("CIUDADF", 40),     CampoC("CIF", 20),
            CampoC("TELEFONO", 14),    CampoC("FAX", 14),
            CampoC("MOVIL", 14),       CampoC("CONTACTO", 30),
            CampoC("DORIZEV", 40),     CampoC("URL", 40),
            CampoN("EPIGRAFE", 1), // expense heading 0..9
            CampoN("RETENCION", 5, 2), // as the documents' withholding percentage
            CampoL("EXENTO"),          CampoC("FORMAPAGO", 20),
            CampoC("DIASPAGO", 10),    CampoC("LIBRE1", 55),
            CampoC("LIBRE2", 55),      CampoC("LIBRE3", 55),
        };
        t.indexes = {
            Etiqueta("CODIGO", "CODIGO"),
            Etiqueta("NOMBRE", "NOMBRE"),
            Etiqueta("NOMBREF", "NOMBREF"),
        };
        return t;
    }();
    return estructura;
}

const TableLayout &EstructuraAGENTE()
{
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("AGENTE");
        t.fields = {
            CampoC("CODIGO", 3),
            CampoC("NOMBRE", 20), // what documents store in their AGENTE field (also 20)
            CampoN("COMISION", AnchoPorcentaje, 2),
            // A seller's access code (kept as a salted hash text, like the company password) and
            // permissions, kept for data transferred from earlier generations; the permissions
            // are logicals, as the transfer adds them.
            CampoC("CLAVE", AnchoClave),
            CampoL("MOSTRADOR"),
            CampoL("INGRESO"),
            CampoL("ALBARAN"),
            CampoL("PRESUPUEST"),
            CampoL("ARTICULO"),
            CampoL("CLIENTE"),
            CampoL("PROVEEDOR"),
        };
        t.indexes = {
            Etiqueta("CODIGO", "CODIGO"),
            Etiqueta("NOMBRE", "NOMBRE"),
        };
        return t;
    }();
    return estructura;
}

const TableLayout &EstructuraTALLASYC()
{
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("TALLASYC");
        t.fields = {
            CampoC("CTC", 25), // article code padded to 14, size 4, colour 7
            CampoN("STOCK", AnchoCantidad, DecimalesCantidad),
            CampoN("STOCKMIN", AnchoCantidad, DecimalesCantidad),
        };
        t.indexes = {Etiqueta("CTC", "CTC")};
        return t;
    }();
    return estructura;
}

const TableLayout &EstructuraTRAZABIL()
{
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("TRAZABIL");
        t.fields = {
            CampoC("CODIGO", 14),
            CampoC("LOTE", 10),
            CampoD("CADUCIDAD"),
            CampoN("STOCK", AnchoCantidad, DecimalesCantidad),
        };
        // CODIGO keeps an article's batches in the order they were written, which the stock
        // movements keep in expiry order; CADUCIDAD serves the expiry listings.
        t.indexes = {
            Etiqueta("CODIGO", "CODIGO"),
            Etiqueta("CADUCIDAD", "CADUCIDAD"),
        };
        return t;
    }();
    return estructura;
}

void RegistrarEstructurasMaestros()
{
    for (const TableLayout *e : {&EstructuraARTICULO(), &EstructuraCLIENTE(), &EstructuraPROVEEDO(),
                                 &EstructuraAGENTE(), &EstructuraTALLASYC(), &EstructuraTRAZABIL()})
        RegistrarEstructura(*e);
}
