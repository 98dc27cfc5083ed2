// Windows installations of the generations 3.00 and 4.00, written by the tests through the engine:
// each table from the current declaration with what the transfer adds taken away again (fields
// removed, narrower keys, CIF and accounts, amounts in whole pesetas, PAGADO and EURO where those
// generations had them). Two companies: 00001 with activities 1 and 3 named (2 empty), withholding
// over the bases; 00002 with one activity, withholding over the total. Each record is a case.
#pragma once

#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "treasury/estructuras.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QVariant>

#include <gtest/gtest.h>

namespace antigua300 {

// What the old layout lacks or has otherwise.
struct Deshacer {
    // Wins over cambiar: a field named in both is left out.
    QStringList quitar; // fields the transfer adds
    // Replaces the whole definition, so each entry must be complete. A name the layout does not
    // have changes nothing.
    QList<db::FieldDef> cambiar; // old type, width and decimals of a field by its name
    QList<db::FieldDef> anadir; // fields the transfer drops, at the end
    QStringList quitarIndices;
};

// Works on a copy of the current layout, so fields not mentioned in d follow the declarations as
// they change. A nombre, when given, replaces the table's name, as for the numbered tables of an
// activity.
inline db::TableLayout Antigua(const db::TableLayout &actual, const Deshacer &d,
                               const QString &nombre = {})
{
    db::TableLayout t = actual;
    if (!nombre.isEmpty())
        t.name = nombre;
    t.fields.clear();
    for (db::FieldDef f : actual.fields) {
        if (d.quitar.contains(f.name))
            continue;
        // The field keeps its position in the record; only its definition changes.
        for (const db::FieldDef &c : d.cambiar)
            if (c.name == f.name)
                f = c;
        t.fields.append(f);
    }
    t.fields += d.anadir;
    // Indexes are kept unless named in quitarIndices. An index on a removed field must be named
    // there, as RFAPROV is for the articles.
    t.indexes.clear();
    for (const db::IndexDef &i : actual.indexes)
        if (!d.quitarIndices.contains(i.name))
            t.indexes.append(i);
    return t;
}

inline db::FieldDef Cd(const char *n, int w)
{
    return {QLatin1String(n), db::FieldType::Character, w, 0};
}
inline db::FieldDef Nd(const char *n, int w, int d = 0)
{
    return {QLatin1String(n), db::FieldType::Numeric, w, d};
}
inline db::FieldDef Ld(const char *n) { return {QLatin1String(n), db::FieldType::Logical, 1, 0}; }

using Fila = QList<std::pair<const char *, QVariant>>;

// Creates the folder if needed, replaces a table of the same name and adds the rows in order. A
// row sets only the fields it names, and each must exist in estructura, which is why the callers
// add fields such as EURO or PAGADO by generation.
inline void Escribir(const QString &carpeta, const db::TableLayout &estructura,
                     const QList<Fila> &filas)
{
    QDir().mkpath(carpeta);
    db::createTable(carpeta, estructura, {.overwrite = true});
    db::Table t;
    t.open(carpeta, estructura.name + QStringLiteral(".DBF"));
    for (const Fila &f : filas) {
        t.append();
        for (const auto &[campo, valor] : f)
            t.fieldByName(QLatin1String(campo)).setValue(valor);
        t.post();
    }
}

// The widest peseta price of each old width of the 3.00 articles.
inline const QList<std::pair<const char *, int>> &AnchosPrecio()
{
    // Static because a reference to it is returned. Both the layout and the row MAX are made from
    // this list, so widths and values stay in step.
    static const QList<std::pair<const char *, int>> a = {
        {"COMPRA", 10}, {"VENTA1", 12}, {"VENTA2", 14}, {"VENTA3", 8}};
    return a;
}
// All the digits of the width are nines: 8 gives 99999999. Even 14 digits are exact in a double.
inline double PrecioMaximo(int ancho) { return std::pow(10.0, ancho) - 1; }

// The old account of a customer of 00001: a right one, 23 characters.
inline const QString kCuenta = QStringLiteral("2100 0418 45 0200051332");
// 23 characters with 19 digits: cannot become an IBAN.
inline const QString kCuentaMala = QStringLiteral("2100 0418 4X 0200051332");

// Gives the changes for the document tables, which share most header fields. Any generacion other
// than '3' is taken as 4.00.
inline Deshacer Cabecera(char generacion, const char *tabla)
{
    const bool g3 = generacion == '3';
    const QString t = QLatin1String(tabla);
    Deshacer d;
    d.cambiar = {Cd("NUMERO", 7), Cd("CIF", 15)};
    // These three tables get no change to an account field.
    if (t != QLatin1String("MOSTRAD") && t != QLatin1String("GASTOS") &&
        t != QLatin1String("PEDIDOS"))
        d.cambiar.append(Cd("CCC", 23));
    // Bases, withheld and pending amounts have no decimals in 3.00, and there is no EURO flag to
    // tell the currency.
    if (g3) {
        for (const char *b : {"BASE1", "BASE2", "BASE3"})
            d.cambiar.append(Nd(b, 14));
        d.cambiar += {Nd("RETENIDO", 12), Nd("PENDIENTE", 12)};
        d.quitar << QStringLiteral("EURO");
    }
    // Returns here, so none of the removals below apply to MOSTRAD.
    if (t == QLatin1String("MOSTRAD")) {
        d.quitar << QStringLiteral("AGENTE");
        return d;
    }
    d.quitar << QStringLiteral("RETENCION") << QStringLiteral("FECHAOPERA");
    if (t == QLatin1String("INGRESO"))
        d.quitar << QStringLiteral("DIRECCIONF") << QStringLiteral("CIUDADF");
    if (t == QLatin1String("INGRESO") || t == QLatin1String("ALBARAN") ||
        t == QLatin1String("PRESUPU"))
        d.quitar << QStringLiteral("BIC");
    if (t == QLatin1String("PRESUPU"))
        d.quitar << QStringLiteral("PENDIENTE");
    // Generation 3.00 has a yes or no PAGADO in place of the pending amount. PENDIENTE is also in
    // cambiar from above, but quitar wins and the field goes.
    if (g3 && (t == QLatin1String("GASTOS") || t == QLatin1String("PEDIDOS"))) {
        d.quitar << QStringLiteral("PENDIENTE") << QStringLiteral("FORMAPAGO")
                 << QStringLiteral("DIASPAGO");
        if (t == QLatin1String("PEDIDOS"))
            d.quitar << QStringLiteral("RECIBIDO");
        d.anadir.append(Ld("PAGADO"));
    }
    return d;
}

// The tables of one activity of a company.
inline void EscribirActividad(const QString &carpeta, char generacion, int digito, bool sobreTotal)
{
    // Decides both the layouts and which fields the rows may set; the two must agree.
    const bool g3 = generacion == '3';
    // Tables carry the activity as one last digit, INGRESO1 for activity 1, so digito must be from
    // 0 to 9.
    const QChar dig = QChar(u'0' + digito);
    const auto nombre = [&](const db::TableLayout &e) { return e.name + dig; };
    const QDate fecha(2001, 3, 5);

    Deshacer conteni;
    // Twelve characters: the document's letter, its seven-digit number and a four-digit line, as
    // F, 0000012 and 0001 in the first row. The second row has only a letter.
    conteni.cambiar = {Cd("RFALIN", 12)};
    if (g3) {
        conteni.cambiar.append(Nd("PRECIO", 12));
        conteni.quitar << QStringLiteral("EURO");
    }
    Escribir(carpeta, Antigua(EstructuraCONTENI(), conteni, nombre(EstructuraCONTENI())),
             {{{"RFALIN", u"F00000120001"_qs}, {"CODIGO", u"A1"_qs}, {"PRECIO", 1000.0}},
              {{"RFALIN", u"S"_qs}, {"CONCEPTO", u"UNA LETRA"_qs}}});

    Deshacer plazos;
    plazos.cambiar = {Cd("REFERENCIA", 8)};
    if (g3) {
        plazos.cambiar.append(Nd("IMPORTE", 12));
        plazos.quitar << QStringLiteral("EURO");
    }
    // The first amount is what invoice 0000012 comes to: 1000 + 160 - 116 = 1044, stored as
    // negative. Quotation 0000020 has -500 and then 300 and 200, which bring it to zero. The last
    // row refers to 0000021, which is not among the quotations written below.
    Escribir(carpeta, Antigua(EstructuraPLAZOS(), plazos, nombre(EstructuraPLAZOS())),
             {{{"REFERENCIA", u"F0000012"_qs}, {"TIPO", u"1"_qs}, {"IMPORTE", -1044.0}},
              {{"REFERENCIA", u"P0000020"_qs}, {"TIPO", u"1"_qs}, {"IMPORTE", -500.0}},
              {{"REFERENCIA", u"P0000020"_qs}, {"IMPORTE", 300.0}},
              {{"REFERENCIA", u"P0000020"_qs}, {"IMPORTE", 200.0}},
              {{"REFERENCIA", u"P0000021"_qs}, {"IMPORTE", 999.0}}});

    // Used for an invoice and a delivery note. The 116 withheld is 10 % of the total of 1160 but
    // 11.6 % of the base, so the two ways of withholding give different rates. Its account is the
    // one that cannot become an IBAN.
    const Fila factura = {
        {"NUMERO", u"0000012"_qs}, {"FECHA", fecha}, {"NOMBREF", u"CLIENTE UNO SL"_qs},
        {"BASE1", 1000.0},         {"IVA1", 16.0},   {"RETENIDO", 116.0},
        {"CCC", kCuentaMala}};
    Fila sinRetencion = {{"NUMERO", u"0000013"_qs},
                         {"FECHA", fecha},
                         {"BASE1", 500.0},
                         {"IVA1", 16.0},
                         {"CCC", kCuenta}};
    // An amount withheld with no bases: a rate worked out from them would divide by zero.
    Fila sinBases = {{"NUMERO", u"0000014"_qs}, {"FECHA", fecha}, {"RETENIDO", 10.0}};
    // Only the 4.00 layout has EURO. One invoice has it set and the other clear, while factura
    // does not set it.
    if (!g3) {
        sinRetencion.append({"EURO", true});
        sinBases.append({"EURO", false});
    }
    Escribir(
        carpeta,
        Antigua(EstructuraINGRESO(), Cabecera(generacion, "INGRESO"), nombre(EstructuraINGRESO())),
        {factura, sinRetencion, sinBases});
    Escribir(
        carpeta,
        Antigua(EstructuraALBARAN(), Cabecera(generacion, "ALBARAN"), nombre(EstructuraALBARAN())),
        {factura});
    Escribir(
        carpeta,
        Antigua(EstructuraPRESUPU(), Cabecera(generacion, "PRESUPU"), nombre(EstructuraPRESUPU())),
        {{{"NUMERO", u"0000020"_qs}, {"FECHA", fecha}, {"BASE1", 500.0}, {"IVA1", 0.0}}});
    Escribir(
        carpeta,
        Antigua(EstructuraMOSTRAD(), Cabecera(generacion, "MOSTRAD"), nombre(EstructuraMOSTRAD())),
        {{{"NUMERO", u"0000001"_qs}, {"FECHA", fecha}, {"BASE1", 100.0}}});

    // 10000 at 16 % comes to 11600, the PENDIENTE given below for 4.00, so nothing of this expense
    // is paid. The next one comes to 2000 + 320 - 300 = 2020 and is paid: in 3.00 by its flag, in
    // 4.00 by having no pending amount.
    Fila gasto = {{"NUMERO", u"0000007"_qs}, {"FECHA", fecha}, {"BASE1", 10000.0}, {"IVA1", 16.0}};
    Fila pagado = {{"NUMERO", u"0000008"_qs},
                   {"FECHA", fecha},
                   {"BASE1", 2000.0},
                   {"IVA1", 16.0},
                   {"RETENIDO", 300.0}};
    if (g3) {
        gasto.append({"PAGADO", false});
        pagado.append({"PAGADO", true});
    } else {
        gasto.append({"PENDIENTE", 11600.0});
    }
    Escribir(
        carpeta,
        Antigua(EstructuraGASTOS(), Cabecera(generacion, "GASTOS"), nombre(EstructuraGASTOS())),
        {gasto, pagado});
    // The only document here with a surcharge: 100 + 16 + 4 = 120.
    Fila pedido = {{"NUMERO", u"0000003"_qs},
                   {"FECHA", fecha},
                   {"BASE1", 100.0},
                   {"IVA1", 16.0},
                   {"RE1", 4.0}};
    if (g3)
        pedido.append({"PAGADO", false});
    Escribir(
        carpeta,
        Antigua(EstructuraPEDIDOS(), Cabecera(generacion, "PEDIDOS"), nombre(EstructuraPEDIDOS())),
        {pedido});
    // These tables are written for 4.00 only. The index FACTURA goes together with the field it is
    // named after.
    if (!g3) {
        Deshacer bienes;
        bienes.quitar = {QStringLiteral("FACTURA")};
        bienes.quitarIndices = {QStringLiteral("FACTURA")};
        Escribir(carpeta, Antigua(EstructuraBIENES(), bienes, nombre(EstructuraBIENES())),
                 {{{"DESCRIPCIO", u"FURGONETA"_qs}, {"BASE", 12000.0}}});
    }
    Q_UNUSED(sobreTotal);
}

inline void EscribirEmpresa(const QString &raiz, const QString &codigo, char generacion,
                            bool sobreTotal, int actividades)
{
    const bool g3 = generacion == '3';
    const QString carpeta = raiz + u'/' + codigo;

    Deshacer articulo;
    // Neither generation has these three fields; the two differ in the prices and in EURO.
    articulo.quitar = {u"RFAPROV"_qs, u"DESCUENTO"_qs, u"SINDTO"_qs};
    articulo.quitarIndices = {u"RFAPROV"_qs};
    if (g3)
        for (const auto &[campo, ancho] : AnchosPrecio())
            articulo.cambiar.append(Nd(campo, ancho));
    else
        articulo.anadir.append(Ld("EURO"));
    // A1 is priced in pesetas in both generations. For 4.00, E1 has EURO set and amounts already
    // in euros, so one table mixes the two currencies.
    QList<Fila> articulos = {{{"CODIGO", u"A1"_qs}, {"COMPRA", 1000.0}, {"VENTA1", 2000.0}}};
    if (g3) {
        // Fills each price to its full old width, the largest value that the transfer has to find
        // room for.
        Fila maximo = {{"CODIGO", u"MAX"_qs}};
        for (const auto &[campo, ancho] : AnchosPrecio())
            maximo.append({campo, PrecioMaximo(ancho)});
        articulos.append(maximo);
    } else {
        articulos[0].append({"EURO", false});
        articulos.append(
            {{"CODIGO", u"E1"_qs}, {"COMPRA", 6.01}, {"VENTA1", 12.5}, {"EURO", true}});
    }
    Escribir(carpeta, Antigua(EstructuraARTICULO(), articulo), articulos);

    Deshacer cliente;
    cliente.cambiar = {Cd("CIF", 15), Cd("CCC", 23)};
    if (g3) {
        cliente.quitar = {u"MOVIL"_qs, u"DORIZEV"_qs, u"URL"_qs, u"BIC"_qs};
    } else {
        cliente.quitar = {u"URL"_qs, u"BIC"_qs};
        cliente.anadir.append(Ld("EURO"));
    }
    // Three cases of account: a right one, none, and one with too few digits. The first also has
    // an invoicing name and address, and that name is the NOMBREF of invoice 0000012.
    Escribir(carpeta, Antigua(EstructuraCLIENTE(), cliente),
             {{{"CODIGO", u"000001"_qs},
               {"NOMBRE", u"CLIENTE UNO"_qs},
               {"NOMBREF", u"CLIENTE UNO SL"_qs},
               {"DIRECCIONF", u"C/ MAYOR 1"_qs},
               {"CIUDADF", u"MADRID"_qs},
               {"CIF", u"B12345678"_qs},
               {"CCC", kCuenta}},
              {{"CODIGO", u"000002"_qs}, {"NOMBRE", u"SIN CUENTA"_qs}},
              {{"CODIGO", u"000003"_qs}, {"NOMBRE", u"CUENTA MALA"_qs}, {"CCC", kCuentaMala}}});

    Deshacer proveedor;
    proveedor.cambiar = {Cd("CIF", 15)};
    proveedor.quitar = {u"URL"_qs,    u"EPIGRAFE"_qs,  u"RETENCION"_qs,
                        u"EXENTO"_qs, u"FORMAPAGO"_qs, u"DIASPAGO"_qs};
    if (g3)
        proveedor.quitar << u"MOVIL"_qs << u"DORIZEV"_qs;
    Escribir(carpeta, Antigua(EstructuraPROVEEDO(), proveedor),
             {{{"CODIGO", u"000001"_qs}, {"NOMBRE", u"PROVEEDOR UNO"_qs}}});

    Deshacer agente;
    agente.quitar = {u"CLAVE"_qs,      u"MOSTRADOR"_qs, u"INGRESO"_qs, u"ALBARAN"_qs,
                     u"PRESUPUEST"_qs, u"ARTICULO"_qs,  u"CLIENTE"_qs, u"PROVEEDOR"_qs};
    Escribir(carpeta, Antigua(EstructuraAGENTE(), agente),
             {{{"CODIGO", u"001"_qs}, {"NOMBRE", u"AGENTE UNO"_qs}, {"COMISION", 5.0}}});

    // Activity 2 is skipped, so a count of 3 writes the tables of 1 and 3 only, the two that
    // company 00001 has names for.
    for (int d = 1; d <= actividades; ++d)
        if (d != 2)
            EscribirActividad(carpeta, generacion, d, sobreTotal);

    Deshacer banco;
    if (g3) {
        banco.cambiar = {Nd("IMPORTE", 12)};
        banco.quitar = {u"EURO"_qs};
    }
    // The third argument names the table after the account, so the file is _CAJA.DBF and not that
    // of the current declaration.
    Escribir(carpeta, Antigua(EstructuraBANCOS(), banco, u"_CAJA"_qs),
             {{{"FECHA", QDate(2001, 1, 2)}, {"CONCEPTO", u"APERTURA"_qs}, {"IMPORTE", 50000.0}}});
}

// Writes the companies' table in raiz and then a folder for each company, named by its code. The
// codes, the number of activities and the kind of withholding passed below must match the rows
// here.
inline void EscribirInstalacion(const QString &raiz, char generacion)
{
    Deshacer empresa;
    empresa.quitar = {u"BIC"_qs};
    // The old account has 23 characters, four groups with spaces between them, which is the form
    // of kCuenta.
    empresa.cambiar = {Cd("CCC", 23), Cd("CLAVE", 10)};
    empresa.anadir = {Ld("CABECERAS"), Ld("TIPODTO"), Ld("AVISOSTOCK")};
    Escribir(raiz, Antigua(EstructuraEMPRESA(), empresa),
             {{{"CODIGO", u"00001"_qs},
               {"NOMBRE", u"PRIMERA SL"_qs},
               {"ACTIVIDAD1", u"TIENDA"_qs},
               {"ACTIVIDAD3", u"TALLER"_qs},
               {"RETENCION", 15.0},
               {"TIPORET", false},
               {"CCC", kCuenta},
               {"CLAVE", u"1A2B3C4D"_qs},
               {"CABECERAS", true},
               {"TIPODTO", false},
               {"AVISOSTOCK", true}},
              {{"CODIGO", u"00002"_qs},
               {"NOMBRE", u"SEGUNDA SL"_qs},
               {"ACTIVIDAD1", u"OFICINA"_qs},
               {"TIPORET", true},
               {"CCC", kCuentaMala}}});
    EscribirEmpresa(raiz, u"00001"_qs, generacion, false, 3);
    EscribirEmpresa(raiz, u"00002"_qs, generacion, true, 1);
    // The other files the wizard's folder check looks for.
    for (const char *f : {"empresa._bf", "empresa._dx"})
        QFile::copy(raiz + u"/EMPRESA.DBF"_qs, raiz + u'/' + QLatin1String(f));
    // The program's file name is the one that goes with the generation. Opening it for writing is
    // enough to create it, empty.
    QFile programa(raiz + (generacion == '3' ? u"/qnw.exe"_qs : u"/quantoria.exe"_qs));
    EXPECT_TRUE(programa.open(QIODevice::WriteOnly));
}

} // namespace antigua300
