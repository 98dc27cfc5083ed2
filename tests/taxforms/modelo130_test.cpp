// Form 130: the chain of partial results against the test's own figures in whole cents, and the
// record read field by field through the layout (typed here from the agency's layout, not from
// the writer) and byte for byte against a record made by hand.
#include "taxforms/zareroz/modelo130.h"
#include "tests/taxforms/disposicion.h"

#include <gtest/gtest.h>

using pruebas::Centimos;
using pruebas::ComprobarRegistro;
using pruebas::Disposicion;
using pruebas::Porciento;

namespace {

using Esperado = QMap<QString, QVariant>;

// "EditDeduc130" is the amount deducted, while "deducir" is a single character, an "X" or a blank.
// "forma" is one digit of kind 'F', so a case has to give it even when nothing is paid, as "0".
// The last field ends at 875 + 4 - 1 = 878.
const Disposicion Disposicion130 = {
    {1, 6, "etiqueta", 'F'},
    {7, 1, "clase", 'F'},
    {8, 5, "delegacion", 'C'},
    {13, 9, "nif", 'T'},
    {22, 4, "letras", 'T'},
    {26, 30, "apellidos", 'T'},
    {56, 15, "nombre", 'T'},
    {71, 4, "ejercicio", 'C'},
    {75, 1, "trimestre", 'F'},
    {76, 1, "t", 'F'},
    {77, 13, "AEIng", 'I'},
    {90, 13, "AEGas", 'I'},
    {103, 13, "LabelAERend", 'I'},
    {116, 13, "LabelAE20", 'I'},
    {129, 13, "AEPag", 'I'},
    {142, 13, "AEReten", 'I'},
    {155, 13, "LabelAETotal", 'I'},
    {168, 13, "AAIng", 'I'},
    {181, 13, "LabelAA2", 'I'},
    {194, 13, "AARet", 'I'},
    {207, 13, "LabelAATotal", 'I'},
    {220, 13, "LabelTLSuma", 'I'},
    {233, 13, "TLMinoracion", 'I'},
    {246, 13, "LabelTLDiferencia", 'I'},
    {259, 13, "TLResNeg", 'I'},
    {272, 13, "TLAdqViv", 'I'},
    {285, 13, "LabelTotal130", 'I'},
    {298, 13, "EditDeduc130", 'I'},
    {311, 13, "LabelResultado130", 'I'},
    {324, 13, "ingresar", 'I'},
    {337, 1, "forma", 'F'},
    {338, 20, "cuenta", 'T'},
    {358, 1, "deducir", 'T'},
    {359, 16, "anterior", 'T'},
    {375, 13, "justificante", 'T'},
    {388, 100, "contacto", 'T'},
    {488, 9, "telefono", 'T'},
    {497, 350, "observaciones", 'T'},
    {847, 16, "localidad", 'T'},
    {863, 2, "dia", 'T'},
    {865, 10, "mes", 'T'},
    {875, 4, "ano", 'T'},
};

// Gives a result of 600: 10.000 - 4.000 = 6.000, 20 % of it is 1.200, less 500 and 100. Trimestre
// counts from 0, so this is "1T".
TDatos130 Base130()
{
    TDatos130 d;
    d.Delegacion = QStringLiteral("08");
    d.Cif = QStringLiteral("12345678Z");
    d.Apellidos = QStringLiteral("GARCIA LOPEZ");
    d.Nombre = QStringLiteral("JUAN");
    d.Ejercicio = QStringLiteral("2013");
    d.Trimestre = 0;
    d.AEIng = 10000;
    d.AEGas = 4000;
    d.AEPag = 500;
    d.AEReten = 100;
    d.Cuenta = QStringLiteral("2100 0418 45 0200051332");
    d.Localidad = QStringLiteral("GIRONA");
    d.Fecha = QStringLiteral("20/04/2013");
    return d;
}

// The chain in whole cents, as the test reads the form.
struct Cifras {
    qint64 rend, ae20, aeTotal, aa2, aaTotal, suma, diferencia, total, resultado;
};

// Works in integers from the first step, rounding each input to cents and each percentage once, so
// its figures share no floating arithmetic with Calcular130 beyond the inputs.
Cifras Calcular(const TDatos130 &d)
{
    Cifras c{};
    c.rend = Centimos(d.AEIng) - Centimos(d.AEGas);
    // A loss gives 0 here and not a negative 20 %, though "rend" itself keeps its sign: 1.000 -
    // 3.000 stays at -2.000 in its own box.
    c.ae20 = c.rend >= 0 ? Porciento(c.rend, 20) : 0;
    c.aeTotal = c.ae20 - Centimos(d.AEPag) - Centimos(d.AEReten);
    // 1.000,25 at 2 % is 100025 * 2 = 200050, and (200050 + 50) / 100 = 2001 cents: 20,005 becomes
    // 20,01.
    c.aa2 = Porciento(Centimos(d.AAIng), d.Porcentaje);
    c.aaTotal = c.aa2 - Centimos(d.AARet);
    // The one place after the 20 % where a negative is cut to 0. The two partial totals keep their
    // sign, and the later steps can go below 0 again: with -400 and a reduction of 100 the sum is
    // 0 and the difference -100.
    c.suma = std::max<qint64>(0, c.aeTotal + c.aaTotal);
    c.diferencia = c.suma - Centimos(d.TLMinoracion);
    c.total = c.diferencia - Centimos(d.TLResNeg) - Centimos(d.TLAdqViv);
    c.resultado = c.total - Centimos(d.Deducir);
    return c;
}

// The caller still has to add "clase", "forma", "deducir" and "mes", and also "ingresar" and
// "cuenta" when there is something to pay. The partial results come from Calcular and not from the
// code under test.
Esperado Comun130(const TDatos130 &d, const TDatosInternet &i, const Cifras &c)
{
    Esperado e;
    e["etiqueta"] = QStringLiteral("13001 ");
    e["delegacion"] = qint64(d.Delegacion.toInt());
    e["nif"] = d.Cif;
    e["letras"] = i.Letras;
    e["apellidos"] = d.Apellidos;
    e["nombre"] = d.Nombre;
    e["ejercicio"] = qint64(2013);
    e["trimestre"] = QString::number(d.Trimestre + 1);
    e["t"] = QStringLiteral("T");
    e["AEIng"] = Centimos(d.AEIng);
    e["AEGas"] = Centimos(d.AEGas);
    e["LabelAERend"] = c.rend;
    e["LabelAE20"] = c.ae20;
    e["AEPag"] = Centimos(d.AEPag);
    e["AEReten"] = Centimos(d.AEReten);
    e["LabelAETotal"] = c.aeTotal;
    e["AAIng"] = Centimos(d.AAIng);
    e["LabelAA2"] = c.aa2;
    e["AARet"] = Centimos(d.AARet);
    e["LabelAATotal"] = c.aaTotal;
    e["LabelTLSuma"] = c.suma;
    e["TLMinoracion"] = Centimos(d.TLMinoracion);
    e["LabelTLDiferencia"] = c.diferencia;
    e["TLResNeg"] = Centimos(d.TLResNeg);
    e["TLAdqViv"] = Centimos(d.TLAdqViv);
    e["LabelTotal130"] = c.total;
    e["EditDeduc130"] = Centimos(d.Deducir);
    e["LabelResultado130"] = c.resultado;
    e["anterior"] = i.Anterior;
    e["justificante"] = d.Justificante;
    e["contacto"] = i.Contacto;
    e["telefono"] = i.Telefono;
    e["observaciones"] = i.Observaciones;
    e["localidad"] = d.Localidad;
    // Day and year are cut by position out of "20/04/2013". The month in words comes from the
    // case.
    e["dia"] = d.Fecha.left(2);
    e["ano"] = d.Fecha.mid(6);
    return e;
}

} // namespace

TEST(Modelo130, TheLayoutCoversTheRecord) { pruebas::ComprobarDisposicion(Disposicion130, 878); }

TEST(Modelo130, ChainKindsAndRecordFieldByField)
{
    struct Caso {
        const char *que;
        std::function<void(TDatos130 &, TDatosInternet &)> cambiar;
        // The expected kind also decides whether the amount to pay is filled. A negative result is
        // of either of two kinds, depending on the quarter.
        int tipo;
        const char *clase, *forma, *deducirX, *mes;
        bool cuenta;
    } casos[] = {
        {"10.000 less 4.000, 500 and 100: 600 by debit", [](TDatos130 &, TDatosInternet &) {},
         trIngresar, "I", "2", " ", "ABRIL", true},
        {"by direct debit", [](TDatos130 &d, TDatosInternet &) { d.Pago = prDomiciliacion; },
         trIngresar, "U", "3", " ", "ABRIL", true},
        {"in cash", [](TDatos130 &d, TDatosInternet &) { d.Pago = prEfectivo; }, trIngresar, "I",
         "1", " ", "ABRIL", false},
        {"a negative net income",
         [](TDatos130 &d, TDatosInternet &) {
             d.AEIng = 1000;
             d.AEGas = 3000;
             // With both at 0 the loss ends in a result of exactly 0, since its 20 % is taken as
             // 0. That is why the kind is trNegativa although this is the first quarter.
             d.AEPag = d.AEReten = 0;
         },
         trNegativa, "N", "0", " ", "ABRIL", false},
        {"negative in the second quarter",
         [](TDatos130 &d, TDatosInternet &) {
             // 600 - 700 = -100 before the fourth quarter: class "B" and the "X" that marks it as
             // to be deducted.
             d.Trimestre = 1;
             d.TLAdqViv = 700;
         },
         trDeducir, "B", "0", "X", "ABRIL", false},
        {"negative in the fourth quarter",
         [](TDatos130 &d, TDatosInternet &) {
             // The same -100 as in the case above, but in the last quarter it is class "N" and has
             // no "X". The pair differs in Trimestre alone.
             d.Trimestre = 3;
             d.TLAdqViv = 700;
         },
         trNegativa, "N", "0", " ", "ABRIL", false},
        {"exactly 0", [](TDatos130 &d, TDatosInternet &) { d.TLResNeg = 600; }, trNegativa, "N",
         "0", " ", "ABRIL", false},
        {"farming at 1 %: 50.000 gives 500",
         [](TDatos130 &d, TDatosInternet &) {
             // Empties the first activity so that the farming part stands alone: 5000000 cents at
             // 1 % are 50000, that is 500,00.
             d.AEIng = d.AEGas = d.AEPag = d.AEReten = 0;
             d.AAIng = 50000;
             d.Porcentaje = 1;
         },
         trIngresar, "I", "2", " ", "ABRIL", true},
        {"a sum below 0 shown as 0, the reduction making the difference negative",
         [](TDatos130 &d, TDatosInternet &) {
             d.AEPag = 1500; // 1.200 - 1.500 - 100 = -400
             d.TLMinoracion = 100;
         },
         trDeducir, "B", "0", "X", "ABRIL", false},
        {"half cents of farm income at 2 %",
         [](TDatos130 &d, TDatosInternet &) {
             d.AEIng = d.AEGas = d.AEPag = d.AEReten = 0;
             d.AAIng = 1000.25; // 20,005
             // Filed in the January after the year declared: month and year of the date change,
             // while "ejercicio" stays 2013.
             d.Fecha = QStringLiteral("05/01/2014");
         },
         trIngresar, "I", "2", " ", "ENERO", true},
        {"negative half cents",
         [](TDatos130 &d, TDatosInternet &) {
             d.AEIng = d.AEGas = d.AEPag = d.AEReten = 0;
             d.AAIng = -0.25; // -0,005: the sum of the quarter stays 0
         },
         trNegativa, "N", "0", " ", "ABRIL", false},
        {"complementary, exported, a legal person with Ñ and Ç",
         [](TDatos130 &d, TDatosInternet &i) {
             d.Cif = QStringLiteral("B12345678");
             d.Apellidos = QStringLiteral("PEÑA ÇALÇOTS SL");
             d.Nombre.clear();
             d.Complementaria = true;
             d.Justificante = QStringLiteral("1300000000077");
             // 600 - 250,50 leaves 349,50 to pay. The total before the deduction is still 600 in
             // its own box.
             d.Deducir = 250.5;
             d.Pago = prDomiciliacion;
             i.Anterior = QStringLiteral("ABCDEFGHIJKLMNOP");
             i.Contacto = QStringLiteral("MARIA GARCIA");
             i.Telefono = QStringLiteral("972000000");
             i.Observaciones = QStringLiteral("SEGUNDA DECLARACION");
         },
         trIngresar, "U", "3", " ", "ABRIL", true},
        {"a natural person's label letters",
         [](TDatos130 &, TDatosInternet &i) { i.Letras = QStringLiteral("GARC"); }, trIngresar, "I",
         "2", " ", "ABRIL", true},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.que);
        TDatos130 d = Base130();
        TDatosInternet i;
        k.cambiar(d, i);
        const Cifras c = Calcular(d);
        const TTotales130 t = Calcular130(d);
        // Each link is compared, and not just the result, so a failure shows the step where the
        // two chains part.
        EXPECT_EQ(Centimos(t.AERend), c.rend);
        EXPECT_EQ(Centimos(t.AE20), c.ae20);
        EXPECT_EQ(Centimos(t.AETotal), c.aeTotal);
        EXPECT_EQ(Centimos(t.AA2), c.aa2);
        EXPECT_EQ(Centimos(t.AATotal), c.aaTotal);
        EXPECT_EQ(Centimos(t.TLSuma), c.suma);
        EXPECT_EQ(Centimos(t.TLDiferencia), c.diferencia);
        EXPECT_EQ(Centimos(t.Total), c.total);
        EXPECT_EQ(Centimos(t.Resultado), c.resultado);
        EXPECT_EQ(t.Tipo, k.tipo);
        Esperado e = Comun130(d, i, c);
        e["clase"] = QString::fromLatin1(k.clase);
        e["forma"] = QString::fromLatin1(k.forma);
        e["deducir"] = QString::fromLatin1(k.deducirX);
        e["mes"] = QString::fromLatin1(k.mes);
        // For the other kinds the field is expected to be 0, even when the result is negative.
        if (k.tipo == trIngresar)
            e["ingresar"] = c.resultado;
        if (k.cuenta)
            e["cuenta"] = QStringLiteral("21000418450200051332");
        const TRegistroAEAT r = Registro130(d, i);
        ASSERT_TRUE(r.Valido()) << r.Error().toStdString();
        ComprobarRegistro(r.Bytes(), Disposicion130, 878, e);
    }
    // The Part's own figures for the first case.
    const TTotales130 t = Calcular130(Base130());
    // Fixed figures in euros that do not go through Calcular, so a mistake made alike in both
    // chains would show here.
    EXPECT_DOUBLE_EQ(t.AERend, 6000);
    EXPECT_DOUBLE_EQ(t.AE20, 1200);
    EXPECT_DOUBLE_EQ(t.Resultado, 600);
    TDatos130 d = Base130();
    d.AEPag = 1500;
    d.TLMinoracion = 100;
    // 1.200 - 1.500 - 100 = -400 is cut to 0, and the reduction of 100 then takes the difference
    // to -100.
    EXPECT_DOUBLE_EQ(Calcular130(d).TLSuma, 0);
    EXPECT_DOUBLE_EQ(Calcular130(d).TLDiferencia, -100);
}

TEST(Modelo130, AnEmptyDateWritesNothing)
{
    TDatos130 d = Base130();
    d.Fecha.clear();
    const TRegistroAEAT r = Registro130(d, {});
    EXPECT_FALSE(r.Valido());
    EXPECT_TRUE(r.Bytes().isEmpty());
    // The rates that go into Porcentaje: 2 % for the first two indexes and 1 % for the third.
    EXPECT_EQ(PorcentajeRegimen130(0), 2);
    EXPECT_EQ(PorcentajeRegimen130(1), 2);
    EXPECT_EQ(PorcentajeRegimen130(2), 1);
}

TEST(Modelo130, GoldenRecordByteForByte)
{
    // Made by hand from the layout: JUAN GARCIA LOPEZ, delegation 08, first quarter of 2013,
    // 10.000 of income, 4.000 of expenses, 500 paid before and 100 withheld: 600 by debit.
    QByteArray g = "13001 I"
                   "00008"
                   "12345678Z"
                   "    "
                   "GARCIA LOPEZ" +
                   QByteArray(18, ' ');
    g += "JUAN" + QByteArray(11, ' ') +
         "2013"
         "1T";
    // The first activity in the order of its boxes: income, expenses, net, 20 %, paid before,
    // withheld and its total, each in 13 digits of cents.
    g += "0000001000000"
         "0000000400000"
         "0000000600000"
         "0000000120000"
         "0000000050000"
         "0000000010000"
         "0000000060000";
    // The four farming boxes, zero because the base has no such income.
    g += QByteArray(4 * 13, '0');
    g += "0000000060000"
         "0000000000000"
         "0000000060000"
         "0000000000000"
         "0000000000000"
         "0000000060000"
         "0000000000000"
         "0000000060000";
    // Amount to pay, "2" for the debit, the account without spaces, and a blank where the "X"
    // would stand.
    g += "0000000060000"
         "2"
         "21000418450200051332"
         " ";
    // The five texts from "anterior" to "observaciones", empty in the base.
    g += QByteArray(16 + 13 + 100 + 9 + 350, ' ');
    g += "GIRONA          "
         "20"
         "ABRIL     "
         "2013"
         "\r\n";
    // 878 characters and CR LF, checked on the handmade record before the writer's is compared
    // with it.
    ASSERT_EQ(g.size(), 880);
    const TRegistroAEAT r = Registro130(Base130(), {});
    ASSERT_TRUE(r.Valido()) << r.Error().toStdString();
    EXPECT_EQ(r.Bytes(), g);
}
