#include "treasury/estructuras.h"

#include "core/estructuras.h"

using db::TableLayout;

const TableLayout &EstructuraBIENES()
{
    // Amounts N14.2 and the VAT rate N5.2, as in the document tables the goods come from.
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("BIENES");
        t.fields = {
            CampoC("FACTURA", 11), // "series/number" of the source expense invoice
            CampoD("FCOMIENZO"),
            CampoC("DESCRIPCIO", 30),
            CampoN("BASE", 14, 2),
            CampoN("IVA", 5, 2),
            CampoD("FBAJA"),
            CampoN("MOTIVO", 1), // 0 fully amortised, 1 sale, 2 other reason
            CampoN("VENTA", 14, 2),
            CampoC("OTRO", 25),
            CampoC("LINEA", 200), // the yearly schedule text
            CampoN("VARPATRI", 14, 2),
            CampoL("EURO"),
        };
        t.indexes = {
            Etiqueta("FCOMIENZO", "FCOMIENZO"),
            Etiqueta("DESCRIPCIO", "DESCRIPCIO"),
            Etiqueta("FACTURA", "FACTURA"),
        };
        return t;
    }();
    return estructura;
}

const TableLayout &EstructuraBANCOS()
{
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("BANCOS");
        t.fields = {
            CampoD("FECHA"),
            CampoC("CONCEPTO", 36), // as the company's list of bank concepts stores them
            CampoN("IMPORTE", 14, 2), // signed: positive money in, negative money out
            CampoL("EURO"),
        };
        t.indexes = {Etiqueta("FECHA", "FECHA")};
        return t;
    }();
    return estructura;
}

void RegistrarEstructurasTesoreria()
{
    RegistrarEstructura(EstructuraBIENES(), TNombreTabla::DeActividad);
    RegistrarEstructura(EstructuraBANCOS(), TNombreTabla::DeCuenta);
}
