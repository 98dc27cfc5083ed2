/*
 * Turns the boxes of the quarterly VAT form into its totals and then into one fixed-position text
 * record. Calcular303 adds the quota cells, takes the deductible side away and classifies the
 * result as negative, zero or positive. Registro303 runs that chain itself, so a caller passes
 * just the boxes, and the kind it gets back decides which amounts, account number and codes are
 * filled in. The two list functions supply the choices whose positions Registro303 later reads
 * from Resultado and Pago, so lists and record have to change together.
 */
#include "taxforms/zareroz/modelo303.h"

#include "taxforms/common/comun.h"

#include <QDate>
#include <QStringList>

#include <cmath>

// The position of each item matters: for a negative result Registro303 reads 0 as carry forward
// and 1 as refund.
QStringList ListaResultado303(int tipo)
{
    switch (tipo) {
    case t303Negativo:
        return {QStringLiteral("A compensar"), QStringLiteral("A devolver")};
    case t303Cero:
        return {QStringLiteral("Sin actividad")};
    default:
        return {QStringLiteral("A ingresar")};
    }
}

// Item positions are what Registro303 tests in Pago: 0 debit, 1 direct debit, 2 cash. Other kinds
// of result have nothing to pay, so their list is empty.
QStringList ListaPago303(int tipo)
{
    if (tipo != t303Positivo)
        return {};
    return {QStringLiteral("Adeudo en cuenta"), QStringLiteral("Domiciliación"),
            QStringLiteral("En efectivo")};
}

// Formatting and parsing back drops whatever lies beyond the decimals shown, so later steps work
// with the figure the user sees.
double ValorEtiqueta(double valor) { return TextoAReal(FormatoNumero(moEuros, valor)); }

// For example, a base of 33.33 at 21 gives 6.9993, which is rounded to 7.00.
double Cuota303(double base, double tipo) { return RedondearImporte(moEuros, base * tipo / 100); }

namespace {

double C(const QString &celda) { return TextoAReal(celda); }

} // namespace

// Each total is settled as label text before the next step uses it. With 210.00 of output quotas,
// 84.00 deductible, 100 % attributable and 26.00 carried forward, the chain goes 126.00, 126.00,
// 100.00 and the kind is positive.
TTotales303 Calcular303(const TDatos303 &d)
{
    TTotales303 t;
    double devengado = d.DevIntCuota;
    // Quotas are taken from the third cell of each row as they stand; base and rate are not
    // multiplied again here, so a quota edited by hand is respected.
    for (int f = 0; f < 3; ++f)
        devengado += C(d.Devengado[f][2]) + C(d.Recargo[f][2]);
    t.Devengado = ValorEtiqueta(devengado);
    double deducible = d.Comp + d.Regul + d.Prorrata;
    for (int f = 0; f < 2; ++f)
        deducible +=
            C(d.Interiores[f][1]) + C(d.Importaciones[f][1]) + C(d.Intracomunitarias[f][1]);
    t.Deducible = ValorEtiqueta(deducible);
    t.Diferencia = ValorEtiqueta(t.Devengado - t.Deducible);
    // The percentage applies to the difference already settled: 60 % of 100.01 is 60.006, kept as
    // 60.01.
    t.Atribuible = ValorEtiqueta(RedondearImporte(moEuros, d.Atribuible * t.Diferencia / 100));
    t.Total = ValorEtiqueta(t.Atribuible - d.AComp - d.DipFor);
    // Comparing with exactly zero works because Total has just been read back from its two-decimal
    // text, so no tiny binary remainder can turn a zero result into a positive or negative one.
    t.Tipo = t.Total < 0 ? t303Negativo : (t.Total == 0 ? t303Cero : t303Positivo);
    return t;
}

// The record is positional, so the order of the writes is its layout and boxes that do not apply
// are still written, as zeros or blanks. Each Casilla call names the box for the writes after it,
// which is how an error can say where it arose.
TRegistroAEAT Registro303(const TDatos303 &d)
{
    const TTotales303 t = Calcular303(d);
    const bool compensar = t.Tipo == t303Negativo && d.Resultado == 0;
    const bool devolver = t.Tipo == t303Negativo && d.Resultado == 1;
    const bool ingresar = t.Tipo == t303Positivo;
    TRegistroAEAT r;
    r.Literal(QStringLiteral("<T30301> "));
    QString clase;
    // A result to pay gives "U" when payment item 1 (direct debit) is chosen and "I" for the other
    // two.
    if (ingresar)
        clase = d.Pago == 1 ? QStringLiteral("U") : QStringLiteral("I");
    else if (t.Tipo == t303Cero)
        clase = QStringLiteral("N");
    else
        clase = compensar ? QStringLiteral("C") : QStringLiteral("D");
    r.Literal(clase);
    r.Casilla(QStringLiteral("NIF"));
    r.WStr(d.Cif, 9);
    r.Casilla(QStringLiteral("Apellidos o Razón social"));
    r.WStr(d.Apellidos, 30);
    r.Casilla(QStringLiteral("Nombre"));
    r.WStr(d.Nombre, 15);
    r.Literal(d.Registro ? QStringLiteral("1") : QStringLiteral("2"));
    r.Casilla(QStringLiteral("Ejercicio"));
    r.WNum(4, 0, double(TextoAEntero(d.Ejercicio)));
    r.Casilla(QStringLiteral("Período"));
    r.WStr(d.Periodo, 2);
    // Writes the three rows as base, rate and quota; the row number in the box name starts at 1
    // for the reader of an error.
    auto tres = [&](const QString(&g)[3][3], const QString &nombre) {
        for (int f = 0; f < 3; ++f) {
            r.Casilla(QStringLiteral("%1, fila %2").arg(nombre).arg(f + 1));
            r.WMon(15, C(g[f][0]));
            r.WNum(3, 2, C(g[f][1]));
            r.WMon(15, C(g[f][2]));
        }
    };
    tres(d.Devengado, QStringLiteral("IVA devengado"));
    tres(d.Recargo, QStringLiteral("Recargo de equivalencia"));
    auto importe = [&](const QString &nombre, double valor) {
        r.Casilla(nombre);
        r.WMon(15, valor);
    };
    importe(QStringLiteral("Adquisiciones intracomunitarias, base imponible"), d.DevIntBase);
    importe(QStringLiteral("Adquisiciones intracomunitarias, cuota"), d.DevIntCuota);
    importe(QStringLiteral("Total devengado"), t.Devengado);
    // Deductible rows have no rate cell, so each gives two amounts: base, then quota.
    auto dos = [&](const QString(&g)[2][2], const QString &nombre) {
        for (int f = 0; f < 2; ++f) {
            r.Casilla(QStringLiteral("%1, fila %2").arg(nombre).arg(f + 1));
            r.WMon(15, C(g[f][0]));
            r.WMon(15, C(g[f][1]));
        }
    };
    dos(d.Interiores, QStringLiteral("Operaciones interiores"));
    dos(d.Importaciones, QStringLiteral("Importaciones"));
    dos(d.Intracomunitarias, QStringLiteral("Adquisiciones intracomunitarias deducibles"));
    importe(QStringLiteral("Comp. régimen especial A. G. y P."), d.Comp);
    importe(QStringLiteral("Regularización inversiones"), d.Regul);
    importe(QStringLiteral("Reg. aplic. del porc. def. de prorrata"), d.Prorrata);
    importe(QStringLiteral("Total deducible"), t.Deducible);
    importe(QStringLiteral("Diferencia"), t.Diferencia);
    r.Casilla(QStringLiteral("Atribuible a la administración del Estado"));
    r.WNum(3, 2, d.Atribuible);
    importe(QStringLiteral("Atribuible a la administración del Estado"), t.Atribuible);
    importe(QStringLiteral("A compensar de períodos anteriores"), d.AComp);
    importe(QStringLiteral("Entregas intracomunitarias"), d.Entregas);
    importe(QStringLiteral("Exportaciones y operaciones asimiladas"), d.Exportaciones);
    importe(QStringLiteral("Operaciones no sujetas"), d.OpNoSuj);
    importe(QStringLiteral("Exclusivamente tributación conjunta"), d.DipFor);
    importe(QStringLiteral("Total"), t.Total);
    importe(QStringLiteral("Total"), 0);
    importe(QStringLiteral("Total"), t.Total);
    // The sign is dropped because the box itself says which way the money goes: a total of -50.00
    // to carry forward is written as 50.00 here and as zero under the refund.
    importe(QStringLiteral("A compensar"), compensar ? std::fabs(t.Total) : 0);
    r.Literal(t.Tipo == t303Cero ? QStringLiteral("1") : QStringLiteral("0"));
    importe(QStringLiteral("A devolver"), devolver ? std::fabs(t.Total) : 0);
    r.Casilla(QStringLiteral("Número de cuenta"));
    // The account appears here for a refund and further down for a payment by debit or direct
    // debit; the other place stays blank.
    r.WStr(devolver ? DigitosCuenta(d.Cuenta) : QString(), 20);
    QString pago = QStringLiteral("0");
    // List positions are not the record's codes: items 0, 1 and 2 become "2", "3" and "1", and "0"
    // stands when there is nothing to pay.
    if (ingresar)
        pago = d.Pago == 0 ? QStringLiteral("2")
                           : (d.Pago == 1 ? QStringLiteral("3") : QStringLiteral("1"));
    r.Literal(pago);
    importe(QStringLiteral("A ingresar"), ingresar ? std::fabs(t.Total) : 0);
    r.Casilla(QStringLiteral("Número de cuenta"));
    r.WStr(ingresar && d.Pago <= 1 ? DigitosCuenta(d.Cuenta) : QString(), 20);
    r.Literal(QStringLiteral("0"));
    r.Literal(QString(413, QLatin1Char(' ')));
    r.Casilla(QStringLiteral("Localidad"));
    r.WStr(d.Localidad, 16);
    r.Casilla(QStringLiteral("Fecha"));
    // Parsing first guarantees that the text is a real date in this layout, which the slices for
    // day (first two characters) and year (from index 6) rely on.
    const QDate fecha = QDate::fromString(d.Fecha, QStringLiteral("dd/MM/yyyy"));
    if (!fecha.isValid()) {
        r.WFecha(QDate()); // refused: the date is wrong
    } else {
        r.Literal(d.Fecha.left(2));
        // The month goes in by name from a table that starts at 0, so March is entry 2.
        r.WStr(NombresMes[fecha.month() - 1], 10);
        r.Literal(d.Fecha.mid(6, 4));
    }
    r.Literal(QStringLiteral("</T30301>\r\n"));
    return r;
}
