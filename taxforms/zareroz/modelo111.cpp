/*
 * Computes the results of forms 111 and 115 and lays each out as a fixed-width record. Registro111
 * and Registro115 run the matching Calcular function themselves, so the figures written always
 * follow from the boxes passed in. Fields are written strictly in record order, and Casilla names
 * the box of the writes after it so that a refusal can point to it. The result and payment lists,
 * the declaration letter and the date writer depend only on their arguments.
 */
#include "taxforms/zareroz/modelo111.h"

#include "taxforms/common/comun.h"
#include "taxforms/zareroz/modelo303.h"

#include <QDate>

const char *const NombresFila111[Filas111] = {"RTD", "RTE", "AED", "AEE", "PRD",
                                              "PRE", "AFD", "AFE", "DIM"};

// The figures decide the kind of result, so each list has a single item. An unknown kind falls
// into the default, as in ClaseDeclaracion.
QStringList ListaResultadoRetencion(int tipo)
{
    switch (tipo) {
    case trDeducir:
        return {QStringLiteral("A deducir")};
    case trNegativa:
        return {QStringLiteral("Negativa")};
    default:
        return {QStringLiteral("A ingresar")};
    }
}

// The order must follow TPagoRetencion, whose values are positions in this list: 0 debit, 1 direct
// debit, 2 cash.
QStringList ListaPagoRetencion(int tipo)
{
    if (tipo != trIngresar)
        return {};
    return {QStringLiteral("Adeudo en cuenta"), QStringLiteral("Domiciliación"),
            QStringLiteral("En efectivo")};
}

// The way of paying counts only when there is something to pay: trIngresar with prDomiciliacion
// gives "U", with the other two "I".
QString ClaseDeclaracion(int tipo, int pago)
{
    switch (tipo) {
    case trDeducir:
        return QStringLiteral("B");
    case trNegativa:
        return QStringLiteral("N");
    default:
        return pago == prDomiciliacion ? QStringLiteral("U") : QStringLiteral("I");
    }
}

void EscribirFechaLetra(TRegistroAEAT &r, const QString &fecha)
{
    r.Casilla(QStringLiteral("Fecha"));
    const QDate f = QDate::fromString(fecha, QStringLiteral("dd/MM/yyyy"));
    if (!f.isValid()) {
        r.WFecha(QDate()); // refused: the date is empty or wrong
        return;
    }
    // The day and year are cut by position, which holds because the date has just parsed as
    // dd/MM/yyyy. "05/03/2013" gives "05", the name at index 2 in a field of 10, and "2013".
    r.Literal(fecha.left(2));
    r.WStr(NombresMes[f.month() - 1], 10);
    r.Literal(fecha.mid(6, 4));
}

TTotales111 Calcular111(const TDatos111 &d)
{
    TTotales111 t;
    double suma = 0;
    for (double r : d.Retenciones)
        suma += r;
    t.Total = ValorEtiqueta(suma);
    t.Resultado = ValorEtiqueta(t.Total - d.Deducir);
    // Zero counts as negative, not as payable: withholdings of 150.25 and 49.75 with 200 to deduct
    // leave 0 and trNegativa. A result below zero ends there too; this form does not yield
    // trDeducir.
    t.Tipo = t.Resultado > 0 ? trIngresar : trNegativa;
    return t;
}

TRegistroAEAT Registro111(const TDatos111 &d, const TDatosInternet &i)
{
    const TTotales111 t = Calcular111(d);
    TRegistroAEAT r;
    r.Literal(QStringLiteral("<T11101> "));
    r.Literal(ClaseDeclaracion(t.Tipo, d.Pago));
    r.Casilla(QStringLiteral("NIF"));
    r.WStr(d.Cif, 9);
    r.Casilla(QStringLiteral("Apellidos o Razón social"));
    r.WStr(d.Apellidos + QLatin1Char(' ') + d.Nombre, 45);
    r.Casilla(QStringLiteral("Ejercicio"));
    r.WNum(4, 0, double(TextoAEntero(d.Ejercicio)));
    // The quarter is stored from 0, so 0 becomes "1T" and 3 "4T". Values outside 0-3 are clamped,
    // which keeps the field at two characters.
    r.Literal(QString::number(qBound(0, d.Trimestre, 3) + 1) + QLatin1Char('T'));
    // Each row adds 42 characters: a count of 8 and two amounts of 17. The suffixes 1, 2 and 3
    // make the box names, such as "RTD1".
    for (int f = 0; f < Filas111; ++f) {
        const QString fila = QString::fromLatin1(NombresFila111[f]);
        r.Casilla(fila + QLatin1Char('1'));
        r.WNum(8, 0, double(d.Perceptores[f]));
        r.Casilla(fila + QLatin1Char('2'));
        r.WMonN(17, d.Percepciones[f]);
        r.Casilla(fila + QLatin1Char('3'));
        r.WMonN(17, d.Retenciones[f]);
    }
    r.Casilla(QStringLiteral("Total liquidación"));
    r.WMonN(17, t.Total);
    r.Casilla(QStringLiteral("A deducir"));
    r.WMonN(17, d.Deducir);
    r.Casilla(QStringLiteral("Resultado"));
    r.WMonN(17, t.Resultado);
    r.Casilla(QStringLiteral("Número de cuenta"));
    // Without a payment through the account the field is still written, empty, so that later
    // fields keep their positions.
    r.WStr(t.Tipo == trIngresar && PagoConCuenta(d.Pago) ? DigitosCuenta(d.Cuenta) : QString(), 20);
    r.Literal(d.Complementaria ? QStringLiteral("1") : QStringLiteral("0"));
    r.Casilla(QStringLiteral("Nº Justificante"));
    r.WStr(d.Justificante, 13);
    // The export dialog does not ask this form for the earlier declaration's code.
    r.WStr(QString(), 16);
    r.Casilla(QStringLiteral("Persona de contacto"));
    r.WStr(i.Contacto, 100);
    r.Casilla(QStringLiteral("Teléfono"));
    r.WStr(i.Telefono, 9);
    // Filler that brings the record to 1191 characters; the closing tag's nine make 1200 before CR
    // LF. A change in any field's width has to be made up here.
    r.WStr(QString(), 533);
    r.Literal(QStringLiteral("</T11101>\r\n"));
    return r;
}

TTotales115 Calcular115(const TDatos115 &d)
{
    TTotales115 t;
    t.Resultado = ValorEtiqueta(d.Retenciones - d.Deducir);
    // As in form 111, a result of exactly zero is trNegativa.
    t.Tipo = t.Resultado > 0 ? trIngresar : trNegativa;
    return t;
}

TRegistroAEAT Registro115(const TDatos115 &d, const TDatosInternet &i)
{
    const TTotales115 t = Calcular115(d);
    const bool ingresar = t.Tipo == trIngresar;
    TRegistroAEAT r;
    r.Literal(QStringLiteral("11501 "));
    r.Literal(ClaseDeclaracion(t.Tipo, d.Pago));
    r.Casilla(QStringLiteral("Delegación"));
    r.WNum(5, 0, double(TextoAEntero(d.Delegacion)));
    r.Casilla(QStringLiteral("NIF"));
    r.WStr(d.Cif, 9);
    r.Casilla(QStringLiteral("Letras de la etiqueta"));
    r.WStr(i.Letras, 4);
    r.Casilla(QStringLiteral("Apellidos o Razón social"));
    r.WStr(d.Apellidos, 30);
    r.Casilla(QStringLiteral("Nombre"));
    r.WStr(d.Nombre, 15);
    r.WStr(QString(), 78);
    r.Casilla(QStringLiteral("Ejercicio"));
    r.WNum(4, 0, double(TextoAEntero(d.Ejercicio)));
    r.Casilla(QStringLiteral("Período"));
    r.WStr(d.Periodo, 2);
    r.Casilla(QStringLiteral("Nº de perceptores"));
    r.WNum(6, 0, double(d.Perceptores));
    r.Casilla(QStringLiteral("Base de las retenciones"));
    r.WMon(11, d.Base);
    r.Casilla(QStringLiteral("Retenciones"));
    r.WMon(11, d.Retenciones);
    r.Casilla(QStringLiteral("A deducir"));
    r.WMon(11, d.Deducir);
    r.Casilla(QStringLiteral("Resultado"));
    r.WMon(11, t.Resultado);
    r.Casilla(QStringLiteral("Código electrónico declaración anterior"));
    r.WStr(i.Anterior, 16);
    r.Casilla(QStringLiteral("Nº Justificante"));
    r.WStr(d.Justificante, 13);
    r.Casilla(QStringLiteral("Persona de contacto"));
    r.WStr(i.Contacto, 100);
    r.Casilla(QStringLiteral("Teléfono"));
    r.WStr(i.Telefono, 9);
    r.Casilla(QStringLiteral("Observaciones"));
    r.WStr(i.Observaciones, 350);
    // Two one-character marks: cash fills the first ("X "), direct debit puts D and account debit
    // X in the second. Both stay blank when nothing is payable.
    QString forma = QStringLiteral("  ");
    if (ingresar)
        forma = d.Pago == prEfectivo
                    ? QStringLiteral("X ")
                    : (d.Pago == prDomiciliacion ? QStringLiteral(" D") : QStringLiteral(" X"));
    r.Literal(forma);
    r.Casilla(QStringLiteral("Resultado"));
    // The result goes in a second time as the amount to pay, so a negative one becomes 0 here
    // while the earlier field keeps it.
    r.WMon(11, ingresar ? t.Resultado : 0);
    r.Casilla(QStringLiteral("Número de cuenta"));
    r.WStr(ingresar && PagoConCuenta(d.Pago) ? DigitosCuenta(d.Cuenta) : QString(), 20);
    EscribirFechaLetra(r, d.Fecha);
    r.Literal(QStringLiteral("\r\n"));
    return r;
}
