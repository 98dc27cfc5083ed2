#include "documents/estructuras.h"

#include "core/estructuras.h"

using db::FieldDef;
using db::TableLayout;

namespace {

// Widths chosen where the documented layouts leave them open: amounts N14.2 like RETENIDO and
// PENDIENTE; VAT and surcharge rates N5.2; discounts and commissions up to 100,00; quantities of
// up to twelve typed digits with three decimals; prices of up to fourteen with five.
FieldDef Importe(const char *nombre) { return CampoN(nombre, 14, 2); }
FieldDef Tipo(const char *nombre) { return CampoN(nombre, 5, 2); }
FieldDef Porcentaje(const char *nombre) { return CampoN(nombre, 6, 2); }

// The three VAT groups: base, VAT rate and, with surcharge, surcharge rate of each.
QList<FieldDef> GruposIVA(bool conRecargo)
{
    QList<FieldDef> campos;
    for (int i = 1; i <= 3; ++i) {
        campos.append(Importe(QStringLiteral("BASE%1").arg(i).toLatin1().constData()));
        campos.append(Tipo(QStringLiteral("IVA%1").arg(i).toLatin1().constData()));
        if (conRecargo)
            campos.append(Tipo(QStringLiteral("RE%1").arg(i).toLatin1().constData()));
    }
    return campos;
}

// Invoices, delivery notes and quotes share one layout; delivery notes and quotes add FACTURADO
// before EURO.
TableLayout CabeceraVenta(const char *nombre, bool conFacturado)
{
    TableLayout t;
    t.name = QString::fromLatin1(nombre);
    t.fields = {
        CampoC("NUMERO", 10),     CampoD("FECHA"),       CampoC("NOMBREF", 40),
        CampoC("DIRECCIONF", 40), CampoC("CIUDADF", 40), CampoC("CIF", 20),
    };
    t.fields += GruposIVA(true);
    t.fields += {
        CampoL("EXENTO"),          CampoL("IVAINCL"),       Porcentaje("DESCUENTO"),
        CampoN("RETENCION", 5, 2), Importe("RETENIDO"),     Importe("PENDIENTE"),
        CampoD("FECHAOPERA"),      CampoC("AGENTE", 20), // the agent's NOMBRE
        Porcentaje("COMISION"),    CampoC("FORMAPAGO", 20), CampoC("DIASPAGO", 10),
        CampoC("DOMICILIA", 40),   CampoC("CCC", 29),       CampoC("BIC", 11),
    };
    if (conFacturado)
        t.fields.append(CampoL("FACTURADO"));
    t.fields.append(CampoL("EURO"));
    t.indexes = {
        Etiqueta("NUMERO", "NUMERO"),
        Etiqueta("FECHA", "FECHA"),
        Etiqueta("NOMBREF", "NOMBREF"),
    };
    return t;
}

// Expenses and orders share one layout, so that an order turns into an expense field by field;
// the fields placed by choice sit at 19 and 22 to 25, and position 25 holds each kind's own flag
// (SINCONT for an expense, RECIBIDO for an order). FACTURADO means something only on orders and
// NUMFACTURA only on expenses; each stays empty on the other kind.
TableLayout CabeceraCompra(const char *nombre, const char *indicadorPropio)
{
    TableLayout t;
    t.name = QString::fromLatin1(nombre);
    t.fields = {
        CampoC("NUMERO", 10),
        CampoD("FECHA"),
        CampoC("NOMBREF", 40),
        CampoC("CIF", 20),
    };
    t.fields += GruposIVA(true);
    t.fields += {
        CampoL("EXENTO"),         CampoL("IVAINCL"),
        Porcentaje("DESCUENTO"),  CampoN("RETENCION", 5, 2),
        Importe("RETENIDO"),      CampoN("EPIGRAFE", 1), // expense heading 0..9
        Importe("PENDIENTE"),     CampoD("FECHAOPERA"),
        CampoN("DEDUCIBLE", 1), // 0 yes, 1 no, 2 only the VAT
        CampoC("NUMFACTURA", 10), CampoL("FACTURADO"),
        CampoL(indicadorPropio),  CampoC("FORMAPAGO", 20),
        CampoC("DIASPAGO", 10),   CampoL("EURO"),
    };
    t.indexes = {
        Etiqueta("NUMERO", "NUMERO"),
        Etiqueta("FECHA", "FECHA"),
        Etiqueta("NOMBREF", "NOMBREF"),
    };
    return t;
}

} // namespace

const TableLayout &EstructuraINGRESO()
{
    static const TableLayout estructura = CabeceraVenta("INGRESO", false);
    return estructura;
}

const TableLayout &EstructuraALBARAN()
{
    static const TableLayout estructura = CabeceraVenta("ALBARAN", true);
    return estructura;
}

const TableLayout &EstructuraPRESUPU()
{
    static const TableLayout estructura = CabeceraVenta("PRESUPU", true);
    return estructura;
}

const TableLayout &EstructuraMOSTRAD()
{
    // A ticket has no party, surcharge, withholding or instalments.
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("MOSTRAD");
        t.fields = {CampoC("NUMERO", 10), CampoD("FECHA")};
        t.fields += GruposIVA(false);
        t.fields += {
            CampoL("EXENTO"),        CampoL("IVAINCL"),
            Porcentaje("DESCUENTO"), CampoL("FACTURADO"),
            CampoC("FORMAPAGO", 20), CampoC("AGENTE", 20), // the seller's NOMBRE
            CampoL("EURO"),
        };
        t.indexes = {
            Etiqueta("NUMERO", "NUMERO"),
            Etiqueta("FECHA", "FECHA"),
        };
        return t;
    }();
    return estructura;
}

const TableLayout &EstructuraGASTOS()
{
    static const TableLayout estructura = CabeceraCompra("GASTOS", "SINCONT");
    return estructura;
}

const TableLayout &EstructuraPEDIDOS()
{
    static const TableLayout estructura = CabeceraCompra("PEDIDOS", "RECIBIDO");
    return estructura;
}

const TableLayout &EstructuraCabecera(int tipoDocumento)
{
    switch (tipoDocumento) {
    case 0:
        return EstructuraINGRESO();
    case 1:
        return EstructuraALBARAN();
    case 2:
        return EstructuraPRESUPU();
    case 3:
        return EstructuraMOSTRAD();
    case 4:
        return EstructuraGASTOS();
    default:
        Q_ASSERT(tipoDocumento == 5);
        return EstructuraPEDIDOS();
    }
}

const TableLayout &EstructuraCONTENI()
{
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("CONTENI");
        t.fields = {
            CampoC("RFALIN", 15),
            CampoD("FECHA"),
            CampoC("CODIGO", 14),
            CampoC("CONCEPTO", 100),
            CampoN("CANTIDAD", 16, 3),
            CampoN("PRECIO", 20, 5),
            Porcentaje("DESCUENTO"),
            Tipo("IVA"), // the line's VAT rate (in ARTICULO, IVA is an index instead)
            CampoL("VALESTOCK"),
            CampoL("COMENTARIO"),
            CampoL("EURO"),
        };
        t.indexes = {
            Etiqueta("RFALIN", "RFALIN"),
            Etiqueta("CODIGO", "CODIGO"),
        };
        return t;
    }();
    return estructura;
}

const TableLayout &EstructuraPLAZOS()
{
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("PLAZOS");
        t.fields = {
            CampoC("REFERENCIA", 11), CampoC("TIPO", 1),  CampoD("FECHA"),
            CampoC("CONCEPTO", 30),   Importe("IMPORTE"), CampoL("EURO"),
        };
        // FECHA: the collections desk walks the pending instalments in due-date order.
        t.indexes = {Etiqueta("REFERENCIA", "REFERENCIA"), Etiqueta("FECHA", "FECHA")};
        return t;
    }();
    return estructura;
}

void RegistrarEstructurasDocumentos()
{
    for (int tipo = 0; tipo <= 5; ++tipo)
        RegistrarEstructura(EstructuraCabecera(tipo), TNombreTabla::DeActividad);
    RegistrarEstructura(EstructuraCONTENI(), TNombreTabla::DeActividad);
    RegistrarEstructura(EstructuraPLAZOS(), TNombreTabla::DeActividad);
}
