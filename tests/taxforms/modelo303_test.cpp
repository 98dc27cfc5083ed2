// Form 303: the chain of totals and the "<T30301>" record read field by field at the positions
// of the agency's layout (typed here from the layout, not from the writer).
#include "taxforms/zareroz/modelo303.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Has no kind, unlike CampoDisposicion: the fields of this form are compared as raw text, so zero
// filling, the "N" of a negative and blanks are part of what is expected.
struct Campo {
    int posicion, ancho;
    const char *nombre;
};

// The layout of the record, position (from 1) and width of each field.
const Campo Disposicion303[] = {
    {1, 9, "etiqueta"},       {10, 1, "clase"},       {11, 9, "nif"},
    {20, 30, "apellidos"},    {50, 15, "nombre"},     {65, 1, "registro"},
    {66, 4, "ejercicio"},     {70, 2, "periodo"},     {72, 17, "dev1base"},
    {89, 5, "dev1tipo"},      {94, 17, "dev1cuota"},  {111, 17, "dev2base"},
    {128, 5, "dev2tipo"},     {133, 17, "dev2cuota"}, {150, 17, "dev3base"},
    {167, 5, "dev3tipo"},     {172, 17, "dev3cuota"}, {189, 17, "rec1base"},
    {206, 5, "rec1tipo"},     {211, 17, "rec1cuota"}, {228, 17, "rec2base"},
    {245, 5, "rec2tipo"},     {250, 17, "rec2cuota"}, {267, 17, "rec3base"},
    {284, 5, "rec3tipo"},     {289, 17, "rec3cuota"}, {306, 17, "intbase"},
    {323, 17, "intcuota"},    {340, 17, "devengado"}, {357, 17, "int1base"},
    {374, 17, "int1cuota"},   {391, 17, "int2base"},  {408, 17, "int2cuota"},
    {425, 17, "imp1base"},    {442, 17, "imp1cuota"}, {459, 17, "imp2base"},
    {476, 17, "imp2cuota"},   {493, 17, "adq1base"},  {510, 17, "adq1cuota"},
    {527, 17, "adq2base"},    {544, 17, "adq2cuota"}, {561, 17, "comp"},
    {578, 17, "regul"},       {595, 17, "prorrata"},  {612, 17, "deducible"},
    {629, 17, "diferencia"},  {646, 5, "porcentaje"}, {651, 17, "atribuible"},
    {668, 17, "acomp"},       {685, 17, "entregas"},  {702, 17, "exportaciones"},
    {719, 17, "nosujetas"},   {736, 17, "conjunta"},  {753, 17, "total"},
    {770, 17, "cero"},        {787, 17, "total2"},    {804, 17, "compensar"},
    {821, 1, "sinactividad"}, {822, 17, "devolver"},  {839, 20, "cuentadevolver"},
    {859, 1, "formapago"},    {860, 17, "ingresar"},  {877, 20, "cuentaingresar"},
    {897, 1, "cero1"},        {898, 413, "blancos"},  {1311, 16, "localidad"},
    {1327, 2, "dia"},         {1329, 10, "mes"},      {1339, 4, "ano"},
    {1343, 9, "cierre"},
};

// Cuts the record into fields by name without converting them. The layout counts from 1 and
// QString from 0, hence the - 1. A record that is too short gives short or empty fields, which
// then fail their comparison.
QMap<QString, QString> Leer(const QString &registro)
{
    QMap<QString, QString> campos;
    for (const Campo &c : Disposicion303)
        campos[QString::fromLatin1(c.nombre)] = registro.mid(c.posicion - 1, c.ancho);
    return campos;
}

const QString Cero17 = QString(17, QLatin1Char('0'));

// 210 + 40 of output VAT less 150 of deductible VAT leaves 100 to pay. The grid cells are texts:
// base, rate and quota in a row of Devengado, base and quota in a row of Interiores. What is not
// set keeps the defaults of TDatos303.
TDatos303 Base()
{
    TDatos303 d;
    d.Cif = QStringLiteral("B12345678");
    d.Apellidos = QStringLiteral("CAL PAGES SL");
    d.Ejercicio = QStringLiteral("2013");
    d.Periodo = QStringLiteral("2T");
    d.Devengado[0][0] = QStringLiteral("1000");
    d.Devengado[0][1] = QStringLiteral("21");
    d.Devengado[0][2] = QStringLiteral("210");
    d.Devengado[1][0] = QStringLiteral("400");
    d.Devengado[1][1] = QStringLiteral("10");
    d.Devengado[1][2] = QStringLiteral("40");
    d.Interiores[0][0] = QStringLiteral("750");
    d.Interiores[0][1] = QStringLiteral("150");
    d.Cuenta = QStringLiteral("2100 0418 45 0200051332");
    d.Localidad = QStringLiteral("GIRONA");
    d.Fecha = QStringLiteral("20/07/2013");
    return d;
}

// Checks what holds for any valid record of this form and returns its fields. The checks are
// EXPECT because the function returns a value, which a gtest ASSERT does not allow.
QMap<QString, QString> Registro(const TDatos303 &d)
{
    const TRegistroAEAT r = Registro303(d);
    EXPECT_TRUE(r.Valido()) << r.Error().toStdString();
    // 1343 + 9 - 1 = 1351 characters of fields, plus CR LF. In this form the length is taken with
    // the line end included.
    EXPECT_EQ(r.Longitud(), 1353);
    EXPECT_TRUE(r.Texto().endsWith(QStringLiteral("</T30301>\r\n")));
    return Leer(r.Texto());
}

} // namespace

TEST(Modelo303, AnAmountToPayByDebitFillsItsBoxes)
{
    const TDatos303 d = Base();
    const TTotales303 t = Calcular303(d);
    EXPECT_DOUBLE_EQ(t.Total, 100);
    EXPECT_EQ(t.Tipo, t303Positivo);
    EXPECT_EQ(ListaResultado303(t.Tipo), QStringList{QStringLiteral("A ingresar")});
    // Not const, so that c["..."] can be used: a misspelt name gives an empty string, which fails
    // against the filled texts expected below.
    auto c = Registro(d);
    EXPECT_EQ(c["etiqueta"], QStringLiteral("<T30301> "));
    EXPECT_EQ(c["clase"], QStringLiteral("I"));
    EXPECT_EQ(c["nif"], QStringLiteral("B12345678"));
    EXPECT_EQ(c["apellidos"], QStringLiteral("CAL PAGES SL").leftJustified(30));
    EXPECT_EQ(c["nombre"], QString(15, QLatin1Char(' ')));
    EXPECT_EQ(c["registro"], QStringLiteral("2"));
    EXPECT_EQ(c["ejercicio"], QStringLiteral("2013"));
    EXPECT_EQ(c["periodo"], QStringLiteral("2T"));
    EXPECT_EQ(c["dev1base"], QStringLiteral("00000000000100000"));
    // Rates have five digits, the last two being decimals: 21 % is "02100".
    EXPECT_EQ(c["dev1tipo"], QStringLiteral("02100"));
    EXPECT_EQ(c["dev1cuota"], QStringLiteral("00000000000021000"));
    EXPECT_EQ(c["dev2tipo"], QStringLiteral("01000"));
    // A row with no text in its cells is written with zeros.
    EXPECT_EQ(c["dev3base"], Cero17);
    EXPECT_EQ(c["dev3tipo"], QStringLiteral("00000"));
    for (const char *k : {"rec1base", "rec1cuota", "rec2base", "rec3cuota", "intbase", "intcuota"})
        EXPECT_EQ(c[k], Cero17) << k;
    // 210 + 40 = 250,00: the quotas are added up, not the bases.
    EXPECT_EQ(c["devengado"], QStringLiteral("00000000000025000"));
    EXPECT_EQ(c["int1base"], QStringLiteral("00000000000075000"));
    EXPECT_EQ(c["int1cuota"], QStringLiteral("00000000000015000"));
    EXPECT_EQ(c["deducible"], QStringLiteral("00000000000015000"));
    EXPECT_EQ(c["diferencia"], QStringLiteral("00000000000010000"));
    // 100 % with two decimals. Base() does not set Atribuible, so this comes from its default, and
    // "atribuible" equals the whole difference.
    EXPECT_EQ(c["porcentaje"], QStringLiteral("10000"));
    EXPECT_EQ(c["atribuible"], QStringLiteral("00000000000010000"));
    EXPECT_EQ(c["total"], QStringLiteral("00000000000010000"));
    EXPECT_EQ(c["cero"], Cero17);
    EXPECT_EQ(c["total2"], QStringLiteral("00000000000010000"));
    EXPECT_EQ(c["compensar"], Cero17);
    EXPECT_EQ(c["sinactividad"], QStringLiteral("0"));
    EXPECT_EQ(c["devolver"], Cero17);
    // The account goes to one of two fields depending on the direction of the money. Here
    // something is paid, so the one for refunds stays blank.
    EXPECT_EQ(c["cuentadevolver"], QString(20, QLatin1Char(' ')));
    EXPECT_EQ(c["formapago"], QStringLiteral("2"));
    EXPECT_EQ(c["ingresar"], QStringLiteral("00000000000010000"));
    EXPECT_EQ(c["cuentaingresar"], QStringLiteral("21000418450200051332"));
    EXPECT_EQ(c["cero1"], QStringLiteral("0"));
    EXPECT_EQ(c["blancos"], QString(413, QLatin1Char(' ')));
    EXPECT_EQ(c["localidad"], QStringLiteral("GIRONA").leftJustified(16));
    EXPECT_EQ(c["dia"], QStringLiteral("20"));
    EXPECT_EQ(c["mes"], QStringLiteral("JULIO     "));
    EXPECT_EQ(c["ano"], QStringLiteral("2013"));
    EXPECT_EQ(c["cierre"], QStringLiteral("</T30301>"));
}

TEST(Modelo303, KindsOfResultAndPaymentTable)
{
    struct Caso {
        const char *deducible; // quota of current goods against 250 of output VAT
        double acomp;
        // Indexes of the choices for result and payment. With -50,00, "resultado" decides between
        // a refund (1, class "D") and carrying it forward (0, class "C").
        int resultado, pago;
        const char *clase, *formapago, *sinactividad;
        // An empty text stands for an amount of zero, except in "total", which is written out in
        // full in each case.
        const char *compensar, *devolver, *ingresar, *total;
        bool cuentaDevolver, cuentaIngresar;
    } casos[] = {
        {"150", 0, 0, 1, "U", "3", "0", "", "", "00000000000010000", "00000000000010000", false,
         true},
        {"150", 0, 0, 2, "I", "1", "0", "", "", "00000000000010000", "00000000000010000", false,
         false},
        {"300", 0, 1, 0, "D", "0", "0", "", "00000000000005000", "", "N0000000000005000", true,
         false},
        {"300", 0, 0, 0, "C", "0", "0", "00000000000005000", "", "", "N0000000000005000", false,
         false},
        {"250", 0, 0, 0, "N", "0", "1", "", "", "", "00000000000000000", false, false},
        {"150", 100, 0, 0, "N", "0", "1", "", "", "", "00000000000000000", false, false},
    };
    for (const Caso &k : casos) {
        TDatos303 d = Base();
        d.Interiores[0][1] = QString::fromLatin1(k.deducible);
        // The last case: 250 - 150 = 100, less 100 brought forward, is 0. It must give the same
        // class "N" and "sinactividad" as quotas that cancel out.
        d.AComp = k.acomp;
        d.Resultado = k.resultado;
        d.Pago = k.pago;
        auto c = Registro(d);
        // Looks at the first character: an empty text becomes 17 zeros, anything else is taken as
        // given.
        auto o = [](const char *v) { return *v ? QString::fromLatin1(v) : Cero17; };
        SCOPED_TRACE(std::string(k.clase) + k.formapago);
        EXPECT_EQ(c["clase"], QString::fromLatin1(k.clase));
        EXPECT_EQ(c["formapago"], QString::fromLatin1(k.formapago));
        EXPECT_EQ(c["sinactividad"], QString::fromLatin1(k.sinactividad));
        EXPECT_EQ(c["compensar"], o(k.compensar));
        EXPECT_EQ(c["devolver"], o(k.devolver));
        EXPECT_EQ(c["ingresar"], o(k.ingresar));
        // The total keeps its sign, so 250 - 300 reads "N0000000000005000", while the same 50,00
        // goes without sign into "compensar" or "devolver".
        EXPECT_EQ(c["total"], QString::fromLatin1(k.total));
        EXPECT_EQ(c["total2"], QString::fromLatin1(k.total));
        EXPECT_EQ(c["cuentadevolver"], k.cuentaDevolver ? QStringLiteral("21000418450200051332")
                                                        : QString(20, QLatin1Char(' ')));
        EXPECT_EQ(c["cuentaingresar"], k.cuentaIngresar ? QStringLiteral("21000418450200051332")
                                                        : QString(20, QLatin1Char(' ')));
    }
    // A refund to an empty account keeps its 20 places.
    TDatos303 d = Base();
    // 250 - 300 = -50 again, asked for as a refund. Registro also checks that the record is valid,
    // so a missing account is no reason to refuse it.
    d.Interiores[0][1] = QStringLiteral("300");
    d.Resultado = 1;
    d.Cuenta.clear();
    EXPECT_EQ(Registro(d)["cuentadevolver"], QString(20, QLatin1Char(' ')));
}

TEST(Modelo303, AttributablePercentageGridTextsAndNames)
{
    TDatos303 d = Base();
    // 50 % of 100,01 is 50,005: half a cent away from zero.
    d.Interiores[0][1] = QStringLiteral("149,99");
    // The difference is 250 - 149,99 = 100,01, and its half of 50,005 is written as 5001 cents.
    d.Atribuible = 50;
    // Cells as the settlement shows them, with thousands points; the 2012 mean rate.
    d.Devengado[2][0] = QStringLiteral("1.234.567,89");
    // The comma is the decimal mark and the points just separate thousands: "19,5" gives "01950"
    // and "1.234.567,89" gives 123456789 cents.
    d.Devengado[2][1] = QStringLiteral("19,5");
    // A quota of 0 keeps the large base of this row out of the totals, so the difference is still
    // 100,01.
    d.Devengado[2][2] = QStringLiteral("0");
    // A cell that is not a number counts as 0 and does not make the record invalid.
    d.Recargo[0][0] = QStringLiteral("no es un número");
    d.Apellidos = QStringLiteral("MUÑOZ ÇAVA");
    d.Nombre = QStringLiteral("JOSEÑ");
    // Longer than the 16 places: it is cut there, after the blank that follows "DE". Texts are
    // cut, while a figure that is too wide is refused.
    d.Localidad = QStringLiteral("L'HOSPITALET DE LLOBREGAT");
    d.Periodo = QStringLiteral("05");
    // Written as "1"; the base, which leaves it unset, gives "2".
    d.Registro = true;
    const TRegistroAEAT r = Registro303(d);
    ASSERT_TRUE(r.Valido()) << r.Error().toStdString();
    auto c = Leer(r.Texto());
    EXPECT_EQ(c["diferencia"], QStringLiteral("00000000000010001"));
    EXPECT_EQ(c["porcentaje"], QStringLiteral("05000"));
    EXPECT_EQ(c["atribuible"], QStringLiteral("00000000000005001"));
    EXPECT_EQ(c["dev3base"], QStringLiteral("00000000123456789"));
    EXPECT_EQ(c["dev3tipo"], QStringLiteral("01950"));
    EXPECT_EQ(c["rec1base"], Cero17);
    EXPECT_EQ(c["apellidos"], QStringLiteral("MUÑOZ ÇAVA").leftJustified(30));
    EXPECT_EQ(c["localidad"], QStringLiteral("L'HOSPITALET DE "));
    EXPECT_EQ(c["periodo"], QStringLiteral("05"));
    EXPECT_EQ(c["registro"], QStringLiteral("1"));
    // One byte a character in the agency's code page.
    const QByteArray b = r.Bytes();
    // The byte count equals the character count although the texts hold Ñ and Ç, which would not
    // be so in UTF-8.
    ASSERT_EQ(b.size(), 1353);
    // Byte 19 is position 20, where the surname starts. The literal is split after \xC7 because
    // the "A" that follows is a hexadecimal digit and would be read as part of the escape.
    EXPECT_EQ(b.mid(19, 10), QByteArray("MU\xD1OZ \xC7"
                                        "AVA"));
}

TEST(Modelo303, AnEmptyDateOrAFigureTooWideWritesNothing)
{
    TDatos303 d = Base();
    d.Fecha.clear();
    EXPECT_FALSE(Registro303(d).Valido());
    d = Base();
    // Well formed but not a day of the calendar, so it is refused just like the empty date.
    d.Fecha = QStringLiteral("31/02/2013");
    EXPECT_FALSE(Registro303(d).Valido());
    d = Base();
    // 16 digits of euros make 18 of cents, one more than the 17 places of the field.
    d.Devengado[0][0] = QStringLiteral("1000000000000000");
    const TRegistroAEAT r = Registro303(d);
    EXPECT_FALSE(r.Valido());
    // The message names the grid and counts its rows from 1, so index 0 is "fila 1". No bytes are
    // given for a refused record.
    EXPECT_TRUE(r.Error().startsWith(QStringLiteral("IVA devengado, fila 1")))
        << r.Error().toStdString();
    EXPECT_TRUE(r.Bytes().isEmpty());
}

TEST(Modelo303, GoldenRecordByteForByte)
{
    // Made by hand from the layout: 100,00 to pay by debit, the Base() figures.
    QByteArray g = "<T30301> IB12345678CAL PAGES SL                  " + QByteArray(15, ' ') +
                   "22013"
                   "2T";
    g += "00000000000100000"
         "02100"
         "00000000000021000";
    g += "00000000000040000"
         "01000"
         "00000000000004000";
    g += "00000000000000000"
         "00000"
         "00000000000000000";
    // The three surcharge rows, with the same base, rate and quota shape as the rows above and all
    // zero.
    for (int i = 0; i < 3; ++i)
        g += "00000000000000000"
             "00000"
             "00000000000000000";
    // The two boxes "intbase" and "intcuota", then the sum of output VAT.
    g += "00000000000000000"
         "00000000000000000"
         "00000000000025000";
    g += "00000000000075000"
         "00000000000015000";
    // 2 + 4 + 4 boxes from "int2base" to "adq2cuota", then "comp", "regul" and "prorrata": 13 in
    // all.
    g += QByteArray(17 * 13, '0'); // rows 2 of the deductible grids, then 3 boxes
    g += "00000000000015000"
         "00000000000010000"
         "10000"
         "00000000000010000";
    // The five boxes from "acomp" to "conjunta".
    g += QByteArray(17 * 5, '0');
    g += "00000000000010000"
         "00000000000000000"
         "00000000000010000";
    // Nothing to carry forward, "0" in "sinactividad", no refund and a blank account for it.
    g += "00000000000000000"
         "0"
         "00000000000000000" +
         QByteArray(20, ' ');
    // Payment "2", the amount, the account without spaces, the fixed "0" and the reserved blanks.
    g += "2"
         "00000000000010000"
         "21000418450200051332"
         "0" +
         QByteArray(413, ' ');
    g += "GIRONA          "
         "20"
         "JULIO     "
         "2013"
         "</T30301>\r\n";
    // 1351 characters of fields and CR LF, so a wrong count in the handmade text stops the test
    // before the comparison.
    ASSERT_EQ(g.size(), 1353);
    EXPECT_EQ(Registro303(Base()).Bytes(), g);
}
