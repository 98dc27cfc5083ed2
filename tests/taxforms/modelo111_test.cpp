// Forms 111 and 115: the chains of the result against the test's own figures in whole cents,
// and their records read field by field through the layouts (typed here from the agency's
// layouts, not from the writer) and byte for byte against records made by hand.
#include "taxforms/zareroz/modelo111.h"
#include "tests/taxforms/disposicion.h"

#include <gtest/gtest.h>

using pruebas::CampoDisposicion;
using pruebas::Centimos;
using pruebas::ComprobarRegistro;
using pruebas::Disposicion;

namespace {

using Esperado = QMap<QString, QVariant>;

// Built in a function because nine rows share one shape: the loop adds 9 by 42 characters,
// positions 71 to 448, and the lists add what stands before and after them. Keep the fields in
// record order, since ComprobarDisposicion expects each to start where the previous one ended.
Disposicion Disposicion111()
{
    Disposicion d = {{1, 9, "etiqueta", 'F'}, {10, 1, "clase", 'F'},     {11, 9, "nif", 'T'},
                     {20, 45, "nombre", 'T'}, {65, 4, "ejercicio", 'C'}, {69, 1, "trimestre", 'F'},
                     {70, 1, "t", 'F'}};
    // Rows RTD, RTE, AED, AEE, PRD, PRE, AFD, AFE, DIM: count (8), payments (17), withheld (17).
    static const char *const nombres[9][3] = {
        {"RTD1", "RTD2", "RTD3"}, {"RTE1", "RTE2", "RTE3"}, {"AED1", "AED2", "AED3"},
        {"AEE1", "AEE2", "AEE3"}, {"PRD1", "PRD2", "PRD3"}, {"PRE1", "PRE2", "PRE3"},
        {"AFD1", "AFD2", "AFD3"}, {"AFE1", "AFE2", "AFE3"}, {"DIM1", "DIM2", "DIM3"}};
    // Each start is the one before plus 42 (8 + 17 + 17), and 407 + 42 = 449 is where "total"
    // begins.
    const int inicio[9] = {71, 113, 155, 197, 239, 281, 323, 365, 407};
    for (int f = 0; f < 9; ++f) {
        // The layout stores the bare pointers to these names. They stay valid after the return
        // because the table is static.
        d.push_back({inicio[f], 8, nombres[f][0], 'C'});
        d.push_back({inicio[f] + 8, 17, nombres[f][1], 'I'});
        d.push_back({inicio[f] + 25, 17, nombres[f][2], 'I'});
    }
    // No 111 case names "anterior" or "blancos" in its expected values, so both must come out
    // blank, even in the case that fills i.Anterior. The last field ends at 1192 + 9 - 1 = 1200.
    d.insert(d.end(), {{449, 17, "total", 'I'},
                       {466, 17, "deducir", 'I'},
                       {483, 17, "resultado", 'I'},
                       {500, 20, "cuenta", 'T'},
                       {520, 1, "complementaria", 'F'},
                       {521, 13, "justificante", 'T'},
                       {534, 16, "anterior", 'T'},
                       {550, 100, "contacto", 'T'},
                       {650, 9, "telefono", 'T'},
                       {659, 533, "blancos", 'T'},
                       {1192, 9, "cierre", 'F'}});
    return d;
}

// Ends at 748 + 4 - 1 = 751. "forma" is two characters of kind 'T' compared as they stand, so " X"
// and "X " are different answers, while "delegacion" is a count and "00017" is read as 17.
const Disposicion Disposicion115 = {
    {1, 6, "etiqueta", 'F'},        {7, 1, "clase", 'F'},
    {8, 5, "delegacion", 'C'},      {13, 9, "nif", 'T'},
    {22, 4, "letras", 'T'},         {26, 30, "apellidos", 'T'},
    {56, 15, "nombre", 'T'},        {71, 78, "blancos", 'T'},
    {149, 4, "ejercicio", 'C'},     {153, 2, "periodo", 'T'},
    {155, 6, "perceptores", 'C'},   {161, 13, "base", 'I'},
    {174, 13, "retenciones", 'I'},  {187, 13, "deducir", 'I'},
    {200, 13, "resultado", 'I'},    {213, 16, "anterior", 'T'},
    {229, 13, "justificante", 'T'}, {242, 100, "contacto", 'T'},
    {342, 9, "telefono", 'T'},      {351, 350, "observaciones", 'T'},
    {701, 2, "forma", 'T'},         {703, 13, "ingresar", 'I'},
    {716, 20, "cuenta", 'T'},       {736, 2, "dia", 'T'},
    {738, 10, "mes", 'T'},          {748, 4, "ano", 'T'},
};

// The account as the data holds it, in groups, 23 characters with its spaces. The record has 20
// places for it, so the cases expect the form without spaces below.
const QString Cuenta = QStringLiteral("2100 0418 45 0200051332");
const QString Digitos = QStringLiteral("21000418450200051332");

// The starting point that each case changes: one payee in the first row and 1.234,56 withheld.
// Trimestre counts from 0, so 1 is written as "2T". What is not set here keeps the defaults of
// TDatos111, and the golden record depends on those as well.
TDatos111 Base111()
{
    TDatos111 d;
    d.Cif = QStringLiteral("B12345678");
    d.Apellidos = QStringLiteral("CAL PAGES SL");
    d.Ejercicio = QStringLiteral("2013");
    d.Trimestre = 1;
    d.Perceptores[0] = 1;
    d.Percepciones[0] = 5000;
    d.Retenciones[0] = 1234.56;
    d.Cuenta = Cuenta;
    return d;
}

// What every 111 record holds whatever the figures.
Esperado Comun111(const TDatos111 &d)
{
    // "clase", "cuenta", "contacto" and "telefono" are left to the caller. "clase" must be added,
    // because ComprobarRegistro fails an 'F' field that has no expected value; the other three
    // would be expected blank.
    Esperado e;
    e["etiqueta"] = QStringLiteral("<T11101> ");
    e["cierre"] = QStringLiteral("</T11101>");
    e["t"] = QStringLiteral("T");
    e["nif"] = d.Cif;
    // Surname and name share one field of 45. With an empty name the joining space merges into the
    // blank padding, so a company needs no separate branch.
    e["nombre"] = d.Apellidos + QLatin1Char(' ') + d.Nombre;
    // The year is fixed, so a case that changes d.Ejercicio would also have to replace this entry.
    e["ejercicio"] = qint64(2013);
    e["trimestre"] = QString::number(d.Trimestre + 1);
    e["complementaria"] = d.Complementaria ? QStringLiteral("1") : QStringLiteral("0");
    e["justificante"] = d.Justificante;
    static const char *const filas[9] = {"RTD", "RTE", "AED", "AEE", "PRD",
                                         "PRE", "AFD", "AFE", "DIM"};
    // The total adds rows already rounded to cents, in integers, so it does not depend on the
    // order or the binary error of a sum of doubles.
    qint64 total = 0;
    for (int f = 0; f < 9; ++f) {
        const QString n = QString::fromLatin1(filas[f]);
        e[n + QLatin1Char('1')] = d.Perceptores[f];
        e[n + QLatin1Char('2')] = Centimos(d.Percepciones[f]);
        e[n + QLatin1Char('3')] = Centimos(d.Retenciones[f]);
        total += Centimos(d.Retenciones[f]);
    }
    e["total"] = total;
    e["deducir"] = Centimos(d.Deducir);
    // May be 0 or negative; the record then carries the sign in the amount itself, as an "N"
    // before the digits.
    e["resultado"] = total - Centimos(d.Deducir);
    return e;
}

// Uses EXPECT and not ASSERT because a gtest ASSERT returns without a value and does not compile
// in a function that returns one. After a failure the bytes are still returned, so the caller's
// comparison runs too.
QByteArray Bytes(const TRegistroAEAT &r)
{
    EXPECT_TRUE(r.Valido()) << r.Error().toStdString();
    return r.Bytes();
}

} // namespace

// Checks the layouts themselves, without any writer. The lengths leave out the CR LF, which
// ComprobarRegistro adds as two more characters.
TEST(Modelo111, TheLayoutCoversTheRecord)
{
    pruebas::ComprobarDisposicion(Disposicion111(), 1200);
    pruebas::ComprobarDisposicion(Disposicion115, 751);
}

TEST(Modelo111, ResultKindsPaymentsAndExtraTextsFieldByField)
{
    struct Caso {
        const char *que;
        // Applied to a fresh base, and before any expected value is worked out, so a case states
        // just its differences.
        std::function<void(TDatos111 &, TDatosInternet &)> cambiar;
        const char *clase;
        int tipo;
        // Whether the account digits are expected. When false the field is not named, and so it
        // must be blank even if the data holds an account.
        bool cuenta;
    } casos[] = {
        {"1.234,56 withheld, by debit", [](TDatos111 &, TDatosInternet &) {}, "I", trIngresar,
         true},
        {"by direct debit", [](TDatos111 &d, TDatosInternet &) { d.Pago = prDomiciliacion; }, "U",
         trIngresar, true},
        {"in cash", [](TDatos111 &d, TDatosInternet &) { d.Pago = prEfectivo; }, "I", trIngresar,
         false},
        {"by debit without an account", [](TDatos111 &d, TDatosInternet &) { d.Cuenta.clear(); },
         "I", trIngresar, false},
        {"everything zero",
         [](TDatos111 &d, TDatosInternet &) {
             // Clears the row figures of the base, then restores what identifies the declarant.
             // The account is put back on purpose: with a result of zero it must still stay out of
             // the record.
             d = TDatos111();
             d.Cif = QStringLiteral("B12345678");
             d.Apellidos = QStringLiteral("CAL PAGES SL");
             d.Ejercicio = QStringLiteral("2013");
             d.Cuenta = Cuenta;
         },
         "N", trNegativa, false},
        {"complementary, deducted to nothing, exported",
         [](TDatos111 &d, TDatosInternet &i) {
             d.Complementaria = true;
             d.Justificante = QStringLiteral("1110123456789");
             // Equal to all that the base withholds, so the result is 123456 - 123456 = 0 cents.
             // That gives class "N" and no account, although the total is still 1.234,56.
             d.Deducir = 1234.56;
             i.Contacto = QStringLiteral("JUAN GARCIA");
             i.Telefono = QStringLiteral("912345678");
             i.Anterior = QStringLiteral("ABCDEFGHIJKLMNOP"); // never asked for this form
         },
         "N", trNegativa, false},
        {"negative amounts in other rows",
         [](TDatos111 &d, TDatosInternet &) {
             // The negative amounts are written with the leading "N": -120,01 is "N" and then
             // 12001 filled with zeros to 16 digits. The count 12345678 takes up all 8 places. The
             // total is 123456 - 12001 + 50 = 111505 cents.
             d.Percepciones[2] = -800;
             d.Retenciones[2] = -120.01;
             d.Perceptores[8] = 12345678;
             d.Retenciones[8] = 0.5;
         },
         "I", trIngresar, true},
        {"a natural person split at JUAN, with Ñ and Ç",
         [](TDatos111 &d, TDatosInternet &) {
             // Ñ and Ç must each take one byte. Two-byte characters would lengthen the record, and
             // the size check of ComprobarRegistro or the fields after the name would fail.
             d.Cif = QStringLiteral("12345678Z");
             d.Apellidos = QStringLiteral("MUÑOZ ÇAVA");
             d.Nombre = QStringLiteral("JUAN");
             d.Trimestre = 3;
         },
         "I", trIngresar, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        // Both are made anew in each turn, so nothing a case sets reaches the next one.
        TDatos111 d = Base111();
        TDatosInternet i;
        c.cambiar(d, i);
        const TTotales111 t = Calcular111(d);
        EXPECT_EQ(t.Tipo, c.tipo);
        // Must follow cambiar, since the expected values are read from the changed data.
        Esperado e = Comun111(d);
        // The chain is checked on its own before the record, so a wrong sum can be told from a
        // wrong field.
        EXPECT_EQ(Centimos(t.Total), e["total"].toLongLong());
        EXPECT_EQ(Centimos(t.Resultado), e["resultado"].toLongLong());
        e["clase"] = QString::fromLatin1(c.clase);
        if (c.cuenta)
            e["cuenta"] = Digitos;
        e["contacto"] = i.Contacto;
        e["telefono"] = i.Telefono;
        const TRegistroAEAT r = Registro111(d, i);
        // Ends the whole test and not just this case: an invalid record has no bytes to read. A
        // wrong size inside ComprobarRegistro returns from that helper alone, and the loop goes
        // on.
        ASSERT_TRUE(r.Valido()) << r.Error().toStdString();
        ComprobarRegistro(r.Bytes(), Disposicion111(), 1200, e);
    }
    EXPECT_EQ(ListaResultadoRetencion(trNegativa), QStringList{QStringLiteral("Negativa")});
    EXPECT_EQ(ListaPagoRetencion(trNegativa), QStringList());
    // value(1) gives an empty string when the list is too short, so that would be a failed
    // comparison and not an access out of range.
    EXPECT_EQ(ListaPagoRetencion(trIngresar).value(1), QStringLiteral("Domiciliación"));
}

TEST(Modelo111, HalfCentsRoundAwayFromZeroInTheLabels)
{
    TDatos111 d = Base111();
    // Each withheld box holds cents already; a half cent passed through the chain's sum of three
    // values in binary still gives the label's two decimals.
    d.Retenciones[0] = 0.1;
    // 0,1 + 0,2 + 0,005 is 0,305, or 30,5 cents, which goes to 31. Neither 0,1 nor 0,2 is exact in
    // binary, and Centimos first rounds to six decimals of a cent so that a sum falling just under
    // the half still counts as a half.
    d.Retenciones[1] = 0.2;
    d.Retenciones[2] = 0.005;
    const TTotales111 t = Calcular111(d);
    EXPECT_EQ(Centimos(t.Total), 31);
    d.Retenciones[2] = -0.005;
    // Leaves -0,005 alone in the total: -0,5 cents goes to -1. Rounding halves upwards would give
    // 0 instead.
    d.Retenciones[0] = d.Retenciones[1] = 0;
    EXPECT_EQ(Centimos(Calcular111(d).Total), -1);
}

TEST(Modelo111, ACountOrAnAmountTooWideIsRefusedNamingItsBox)
{
    TDatos111 d = Base111();
    // Nine digits for a count of eight places. It must be refused and not cut, and the message
    // starts with the row and column name that the layout uses too.
    d.Perceptores[0] = 123456789;
    TRegistroAEAT r = Registro111(d, {});
    EXPECT_FALSE(r.Valido());
    EXPECT_TRUE(r.Error().startsWith(QStringLiteral("RTD1"))) << r.Error().toStdString();
    EXPECT_TRUE(r.Bytes().isEmpty());
    // Back to the base before each new fault; otherwise the count that was too wide would still be
    // there and could be the box named.
    d = Base111();
    d.Percepciones[4] = 1e15; // 17 digits of cents do not fit 15 + 2
    r = Registro111(d, {});
    // Index 4 is the fifth row, PRD, and payments are its second column.
    EXPECT_TRUE(r.Error().startsWith(QStringLiteral("PRD2"))) << r.Error().toStdString();
    d = Base111();
    d.Apellidos = QStringLiteral("ŁÓDŹ"); // outside the agency's code page
    EXPECT_FALSE(Registro111(d, {}).Valido());
}

// Unlike the field tests, this one also fixes the zero filling and the exact place of each
// character, which are lost once a field has been read as a number.
TEST(Modelo111, GoldenRecordByteForByte)
{
    // Made by hand from the layout: 1.234,56 withheld from one payroll of 5.000,00, second
    // quarter of 2013, by debit.
    QByteArray g = "<T11101> I"
                   "B12345678"
                   "CAL PAGES SL" +
                   QByteArray(33, ' ') +
                   "2013"
                   "2T";
    g += "00000001"
         "00000000000500000"
         "00000000000123456";
    // The eight rows after RTD, each 8 + 17 + 17 = 42 zeros: an empty row is written with zeros
    // and not with blanks.
    g += QByteArray(8 * 42, '0');
    g += "00000000000123456"
         "00000000000000000"
         "00000000000123456";
    // The account, "0" for not complementary, then the five blank fields from "justificante" to
    // "blancos".
    g += "21000418450200051332"
         "0" +
         QByteArray(13 + 16 + 100 + 9 + 533, ' ');
    g += "</T11101>\r\n";
    // 1200 characters and CR LF. Checking the handmade record first keeps a slip in its counts
    // from looking like a fault of the writer.
    ASSERT_EQ(g.size(), 1202);
    EXPECT_EQ(Bytes(Registro111(Base111(), {})), g);
}

namespace {

// One payee, 1.500,00 of base and 300,00 withheld. The date is text in the order day, month, year
// with slashes, and Comun115 cuts it by position.
TDatos115 Base115()
{
    TDatos115 d;
    d.Delegacion = QStringLiteral("17");
    d.Cif = QStringLiteral("B12345678");
    d.Apellidos = QStringLiteral("CAL PAGES SL");
    d.Ejercicio = QStringLiteral("2013");
    d.Periodo = QStringLiteral("1T");
    d.Perceptores = 1;
    d.Base = 1500;
    d.Retenciones = 300;
    d.Cuenta = Cuenta;
    d.Fecha = QStringLiteral("20/04/2013");
    return d;
}

// The caller adds "clase", "forma", "mes", "ingresar" and "cuenta", which depend on the kind of
// result, the payment and the date. "clase" is of kind 'F' and cannot be left out.
Esperado Comun115(const TDatos115 &d, const TDatosInternet &i)
{
    Esperado e;
    e["etiqueta"] = QStringLiteral("11501 ");
    e["delegacion"] = qint64(d.Delegacion.toInt());
    e["nif"] = d.Cif;
    e["letras"] = i.Letras;
    e["apellidos"] = d.Apellidos;
    e["nombre"] = d.Nombre;
    e["ejercicio"] = qint64(2013);
    e["periodo"] = d.Periodo;
    e["perceptores"] = d.Perceptores;
    e["base"] = Centimos(d.Base);
    e["retenciones"] = Centimos(d.Retenciones);
    e["deducir"] = Centimos(d.Deducir);
    e["resultado"] = Centimos(d.Retenciones) - Centimos(d.Deducir);
    e["anterior"] = i.Anterior;
    e["justificante"] = d.Justificante;
    e["contacto"] = i.Contacto;
    e["telefono"] = i.Telefono;
    e["observaciones"] = i.Observaciones;
    // From "20/04/2013", left(2) is "20" and mid(6) is "2013". The month is written as a word, so
    // each case gives it.
    e["dia"] = d.Fecha.left(2);
    e["ano"] = d.Fecha.mid(6);
    return e;
}

} // namespace

TEST(Modelo115, PeriodsPaymentsComplementaryAndExtraTextsFieldByField)
{
    struct Caso {
        const char *que;
        std::function<void(TDatos115 &, TDatosInternet &)> cambiar;
        const char *clase, *forma, *mes;
        // "ingresar" stands both for the expected kind of result and for the amount to pay being
        // filled.
        bool ingresar, cuenta;
    } casos[] = {
        {"a quarter by debit", [](TDatos115 &, TDatosInternet &) {}, "I", " X", "ABRIL", true,
         true},
        {"March by direct debit",
         [](TDatos115 &d, TDatosInternet &) {
             d.Periodo = QStringLiteral("03");
             d.Pago = prDomiciliacion;
         },
         "U", " D", "ABRIL", true, true},
        {"in cash", [](TDatos115 &d, TDatosInternet &) { d.Pago = prEfectivo; }, "I", "X ", "ABRIL",
         true, false},
        {"complementary deducting all of it",
         [](TDatos115 &d, TDatosInternet &i) {
             d.Complementaria = true;
             d.Justificante = QStringLiteral("1150000000012");
             // 300 - 300 = 0, so there is nothing to pay: no payment mark, no account and a zero
             // in "ingresar". Here i.Anterior is expected in the record, unlike in form 111.
             d.Deducir = 300;
             i.Anterior = QStringLiteral("1234567890ABCDEF");
         },
         "N", "  ", "ABRIL", false, false},
        {"negative, exported by a natural person",
         [](TDatos115 &d, TDatosInternet &i) {
             d.Cif = QStringLiteral("12345678Z");
             d.Apellidos = QStringLiteral("GARCIA LOPEZ");
             d.Nombre = QStringLiteral("JUAN");
             // Read back as -2050 cents in "resultado", while "ingresar" must be 0 and not a
             // negative amount.
             d.Retenciones = -20.5;
             d.Base = -102.5;
             d.Fecha = QStringLiteral("01/12/2013");
             i.Contacto = QStringLiteral("PEÑA ÇALÇOT");
             i.Telefono = QStringLiteral("972000000");
             i.Observaciones = QStringLiteral("DEVOLUCION DE UNA FIANZA");
             i.Letras = QStringLiteral("GARC");
         },
         "N", "  ", "DICIEMBRE", false, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        TDatos115 d = Base115();
        TDatosInternet i;
        c.cambiar(d, i);
        Esperado e = Comun115(d, i);
        const TTotales115 t = Calcular115(d);
        EXPECT_EQ(Centimos(t.Resultado), e["resultado"].toLongLong());
        EXPECT_EQ(t.Tipo, c.ingresar ? trIngresar : trNegativa);
        e["clase"] = QString::fromLatin1(c.clase);
        e["forma"] = QString::fromLatin1(c.forma);
        e["mes"] = QString::fromLatin1(c.mes);
        // Left unnamed otherwise, which makes ComprobarRegistro expect 0.
        if (c.ingresar)
            e["ingresar"] = e["resultado"];
        if (c.cuenta)
            e["cuenta"] = Digitos;
        const TRegistroAEAT r = Registro115(d, i);
        ASSERT_TRUE(r.Valido()) << r.Error().toStdString();
        ComprobarRegistro(r.Bytes(), Disposicion115, 751, e);
    }
}

TEST(Modelo115, AnEmptyDateOrACountTooWideWritesNothing)
{
    // Empty, incomplete, and complete but not in the calendar: the three must be refused with a
    // message that starts with "Fecha".
    for (const char *fecha : {"", "20/04", "31/02/2013"}) {
        TDatos115 d = Base115();
        d.Fecha = QString::fromLatin1(fecha);
        const TRegistroAEAT r = Registro115(d, {});
        EXPECT_FALSE(r.Valido()) << fecha;
        EXPECT_TRUE(r.Error().startsWith(QStringLiteral("Fecha"))) << r.Error().toStdString();
    }
    TDatos115 d = Base115();
    // Seven digits for a count of six places.
    d.Perceptores = 1234567;
    const TRegistroAEAT r = Registro115(d, {});
    EXPECT_TRUE(r.Error().startsWith(QStringLiteral("Nº de perceptores")))
        << r.Error().toStdString();
}

TEST(Modelo115, GoldenRecordByteForByte)
{
    // Made by hand from the layout: 300,00 withheld on 1.500,00 of rent in the first quarter of
    // 2013, by debit, dated 20 April; printed (no extra texts).
    QByteArray g = "11501 I"
                   "00017"
                   "B12345678"
                   "    "
                   "CAL PAGES SL" +
                   QByteArray(18, ' ');
    // The empty name (15) and the reserved blanks (78), then year, period and the count in six
    // digits.
    g += QByteArray(15, ' ') + QByteArray(78, ' ') +
         "2013"
         "1T"
         "000001";
    g += "0000000150000"
         "0000000030000"
         "0000000000000"
         "0000000030000";
    // The five texts that the base leaves empty, from "anterior" to "observaciones": blanks, where
    // an empty amount would be zeros.
    g += QByteArray(16 + 13 + 100 + 9 + 350, ' ');
    g += " X"
         "0000000030000"
         "21000418450200051332"
         "20"
         "ABRIL     "
         "2013"
         "\r\n";
    // 751 characters and CR LF.
    ASSERT_EQ(g.size(), 753);
    EXPECT_EQ(Bytes(Registro115(Base115(), {})), g);
}
