/*
 * Computes the quarterly payment of form 130 and writes its fixed-width record. Calcular130 works
 * out two separate blocks, one on income less expenses and one on a percentage of turnover, then
 * joins them and takes off the reductions. Registro130 runs that chain itself and writes its
 * figures beside the boxes typed in. The kind of result chosen by TipoResultado130 steers the
 * declaration letter, the amount to pay, the payment code, the account and the deduction mark.
 */
#include "taxforms/zareroz/modelo130.h"

#include "taxforms/common/comun.h"
#include "taxforms/zareroz/modelo303.h"

// In whole percent: regime 2 gives 1, and any other value, known or not, gives 2.
int PorcentajeRegimen130(int regimen) { return regimen == 2 ? 1 : 2; }

int TipoResultado130(double resultado, int trimestre)
{
    if (resultado > 0 && !ImportesIguales(resultado, 0))
        return trIngresar;
    // Quarters count from 0, so a result of -50 is trDeducir in the first three and trNegativa in
    // the fourth. Amounts that ImportesIguales takes as equal to 0 are trNegativa in any quarter.
    if (resultado < 0 && !ImportesIguales(resultado, 0) && trimestre < 3)
        return trDeducir;
    return trNegativa;
}

// Each step starts from the rounded figure before it, so the order matters. Income 10000 and
// expenses 4000 give 6000, and 20% is 1200; less 300 paid and 100 withheld leaves 800. With the
// second block at 0 and a reduction of 100, the result is 700, trIngresar.
TTotales130 Calcular130(const TDatos130 &d)
{
    TTotales130 t;
    t.AERend = ValorEtiqueta(d.AEIng - d.AEGas);
    // A loss yields 0, not a negative 20%.
    t.AE20 = t.AERend >= 0 ? ValorEtiqueta(RedondearImporte(moEuros, t.AERend * 20 / 100)) : 0;
    t.AETotal = ValorEtiqueta(t.AE20 - d.AEPag - d.AEReten);
    t.AA2 = ValorEtiqueta(RedondearImporte(moEuros, d.AAIng * d.Porcentaje / 100));
    t.AATotal = ValorEtiqueta(t.AA2 - d.AARet);
    const double suma = ValorEtiqueta(t.AETotal + t.AATotal);
    // Only the sum is floored, so one block can offset the other: -200 and 150 give -50, kept as
    // 0. The subtractions that follow can still turn the result negative.
    t.TLSuma = suma < 0 ? 0 : suma;
    t.TLDiferencia = ValorEtiqueta(t.TLSuma - d.TLMinoracion);
    t.Total = ValorEtiqueta(t.TLDiferencia - d.TLResNeg - d.TLAdqViv);
    t.Resultado = ValorEtiqueta(t.Total - d.Deducir);
    t.Tipo = TipoResultado130(t.Resultado, d.Trimestre);
    return t;
}

TRegistroAEAT Registro130(const TDatos130 &d, const TDatosInternet &i)
{
    const TTotales130 t = Calcular130(d);
    const bool ingresar = t.Tipo == trIngresar;
    TRegistroAEAT r;
    r.Literal(QStringLiteral("13001 "));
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
    r.Casilla(QStringLiteral("Ejercicio"));
    r.WNum(4, 0, double(TextoAEntero(d.Ejercicio)));
    r.Literal(QString::number(qBound(0, d.Trimestre, 3) + 1) + QLatin1Char('T'));
    // The order of this table is the order of the record. Two names appear twice because both
    // blocks have a box so called.
    const struct {
        const char *casilla;
        double valor;
    } importes[] = {
        {"Ingresos computables", d.AEIng},
        {"Gastos deducibles", d.AEGas},
        {"Rendimiento", t.AERend},
        {"20% del rendimiento", t.AE20},
        {"Pagos fraccionados anteriores", d.AEPag},
        {"Retenciones", d.AEReten},
        {"Pago fraccionado", t.AETotal},
        {"Volumen de ingresos", d.AAIng},
        {"Porcentaje de los ingresos", t.AA2},
        {"Retenciones", d.AARet},
        {"Pago fraccionado", t.AATotal},
        {"Suma de pagos fraccionados del trimestre", t.TLSuma},
        {"Minoración", d.TLMinoracion},
        {"Diferencia", t.TLDiferencia},
        {"Resultados negativos de trimestres anteriores", d.TLResNeg},
        {"Por préstamos para vivienda habitual", d.TLAdqViv},
        {"Total liquidación", t.Total},
        {"A deducir", d.Deducir},
        {"Resultado", t.Resultado},
    };
    for (const auto &c : importes) {
        r.Casilla(QString::fromUtf8(c.casilla));
        r.WMon(11, c.valor);
    }
    r.Casilla(QStringLiteral("Resultado"));
    r.WMon(11, ingresar ? t.Resultado : 0);
    // These codes are not the TPagoRetencion values: cash is 1, account debit 2, direct debit 3,
    // and 0 means nothing to pay.
    QString forma = QStringLiteral("0");
    if (ingresar)
        forma = d.Pago == prEfectivo
                    ? QStringLiteral("1")
                    : (d.Pago == prAdeudo ? QStringLiteral("2") : QStringLiteral("3"));
    r.Literal(forma);
    r.Casilla(QStringLiteral("Número de cuenta"));
    r.WStr(ingresar && PagoConCuenta(d.Pago) ? DigitosCuenta(d.Cuenta) : QString(), 20);
    // The mark goes with the letter "B" that ClaseDeclaracion gives for the same kind.
    r.Literal(t.Tipo == trDeducir ? QStringLiteral("X") : QStringLiteral(" "));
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
    r.Casilla(QStringLiteral("Localidad"));
    r.WStr(d.Localidad, 16);
    // A date that does not parse refuses the whole record, not just this field.
    EscribirFechaLetra(r, d.Fecha);
    r.Literal(QStringLiteral("\r\n"));
    return r;
}
