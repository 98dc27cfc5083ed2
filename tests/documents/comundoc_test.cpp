// Instalment routines shared by every editor: payment terms, the schedule in cents with its due
// dates, the order of the rows, the owed amount and the conversion of amounts to the other
// currency; a few thousand random schedules against a plain computation in integer cents.
#include "documents/comundoc.h"

#include "core/reloj.h"
#include "tests/comun/captura_mensajes.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <ostream>

// These two overloads stay outside the unnamed namespace because GoogleTest finds PrintTo through
// the namespace of the argument's type, here the global one. Inside it, failures would fall back
// to the generic printing.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const TFilaPlazo &f, std::ostream *os)
{
    *os << "{" << f.Marca.toStdString() << "|" << f.Fecha.toStdString() << "|"
        << f.Concepto.toStdString() << "|" << f.Importe.toStdString() << "}";
}

namespace {

// The arguments follow the field order of TFilaPlazo: mark, date, concept, amount. Texts are read
// as UTF-8 because concepts contain "nº".
TFilaPlazo F(const char *marca, const char *fecha, const char *concepto, const char *importe)
{
    return {QString::fromUtf8(marca), QString::fromUtf8(fecha), QString::fromUtf8(concepto),
            QString::fromUtf8(importe)};
}

// Base document that the cases alter. The number is given as stored, with blanks after the series,
// and the concepts show it as "A/2500007". DiasPago and FormatoPlazo keep their defaults unless a
// case sets them.
TDatosPlazos Datos(const char *formaPago, double total, TMoneda moneda = moEuros)
{
    TDatosPlazos d;
    d.Moneda = moneda;
    d.FormaPago = QString::fromUtf8(formaPago);
    d.Numero = QStringLiteral("A  2500007");
    d.Fecha = QStringLiteral("10/03/2025");
    d.PalabraTipo = QStringLiteral("fra.");
    d.Total = total;
    return d;
}

// CalcularPlazos with the owed amount taken as the editors take it (rows sorted first).
TFilasPlazos Calcular(const TDatosPlazos &d, TFilasPlazos filas = {}, bool pagados = false,
                      int *llamadas = nullptr)
{
    ::CalcularPlazos(d, pagados, filas, [&] {
        if (llamadas)
            ++*llamadas;
        // The callback captures filas by reference, so it sorts and sums the very list that
        // CalcularPlazos is changing, not a copy from before the call.
        OrdenarPlazos(filas);
        return AdeudadoDeFilas(filas, d.Moneda);
    });
    return filas;
}

// The document's own row is included, so the first amount of a fresh schedule is the total with
// its sign turned.
QStringList Importes(const TFilasPlazos &filas)
{
    QStringList t;
    for (const TFilaPlazo &f : filas)
        t << f.Importe;
    return t;
}

QStringList Fechas(const TFilasPlazos &filas)
{
    QStringList t;
    for (const TFilaPlazo &f : filas)
        t << f.Fecha;
    return t;
}

// From here on, plain CalcularPlazos inside this namespace names the fixture; the function under
// test needs the leading ::.
class CalcularPlazos : public ::testing::Test {
protected:
    // Two days after the date in Datos, so a schedule dated from today (12/03/2025) cannot be
    // mistaken for one dated from the document (10/03/2025).
    RelojFijo reloj_{QDateTime(QDate(2025, 3, 12), QTime(9, 0))};
};

TEST(LeerTerminosPago, ReadsDaysOrMonths)
{
    // 30, 60, up to 750: the capped result expected for "30 meses", which also reports an error.
    const QList<int> meses25 = [] {
        QList<int> m;
        for (int k = 1; k <= 25; ++k)
            m << 30 * k;
        return m;
    }();
    const QList<int> primeros25 = [] {
        QList<int> m;
        for (int k = 1; k <= 25; ++k)
            m << k;
        return m;
    }();
    const QString veintiseis = [] {
        QString s;
        for (int k = 1; k <= 26; ++k)
            s += QString::number(k) + u'/';
        return s;
    }();
    // When the text contains "mes", in capitals or inside another word, its single number is a
    // count of months: 4 becomes 30, 60, 90, 120. Otherwise each number is a term in days. A text
    // that yields no usable number gives one term of 0 and not an empty list.
    struct Caso {
        QString texto;
        QList<int> plazos;
        const char *error;
    } casos[] = {
        {QStringLiteral("30/60/90 días"), {30, 60, 90}, ""},
        {QStringLiteral("Contado"), {0}, ""},
        {QString(), {0}, ""},
        {QStringLiteral("4 meses"), {30, 60, 90, 120}, ""},
        {QStringLiteral("3 MESES"), {30, 60, 90}, ""},
        {QStringLiteral("30 meses"), meses25, "El número máximo de plazos o meses es 25."},
        {QStringLiteral("2 y 3 meses"),
         {0},
         "Si especifica el aplazamiento en meses, sólo puede utilizar una cifra."},
        {QStringLiteral("0 meses"), {0}, ""},
        {QStringLiteral("Semestral"), {0}, ""}, // "mes" inside a word, no number
        {QStringLiteral("Trimestral 2"), {30, 60}, ""}, // counts months too
        {QStringLiteral("6000 días"), {0}, ""}, // above 5000 counts as 0
        {QStringLiteral("6000 meses"), {0}, ""},
        {QStringLiteral("0/30"), {0, 30}, ""},
        {QStringLiteral("99999999999999 días"), {0}, ""},
        {veintiseis, primeros25, ""}, // only the first 25 numbers are read
    };
    for (const Caso &c : casos) {
        const TTerminosPago t = LeerTerminosPago(c.texto);
        EXPECT_EQ(t.Plazos, c.plazos) << c.texto.toStdString();
        // Compared in the cases without error too, so an unexpected message fails them.
        EXPECT_EQ(t.Error, QString::fromUtf8(c.error)) << c.texto.toStdString();
    }
}

TEST_F(CalcularPlazos, ThirtySixtyNinetyDaysOnOneHundred)
{
    // Each instalment is the remainder over the instalments left: 100/3 gives 33,33; 66,67/2 is
    // 33,335 and rounds to 33,34; the last takes 33,33. The odd cent therefore falls in the
    // middle, not at the end.
    const TFilasPlazos filas = Calcular(Datos("30/60/90 días", 100));
    EXPECT_EQ(filas, (TFilasPlazos{
                         F("1", "10/03/2025", "Importe fra. A/2500007", "-100,00"),
                         F("", "10/04/2025", "Plazo nº 1 fra. A/2500007", "33,33"),
                         F("", "10/05/2025", "Plazo nº 2 fra. A/2500007", "33,34"),
                         F("", "10/06/2025", "Plazo nº 3 fra. A/2500007", "33,33"),
                     }));
    // Instalments without a mark are still owed, so the whole total remains.
    EXPECT_EQ(AdeudadoDeFilas(filas, moEuros), 100);
}

TEST_F(CalcularPlazos, SchedulesToTheCent)
{
    struct Caso {
        const char *porque;
        TDatosPlazos datos;
        QStringList importes, fechas;
    };
    // Takes the data by value, applies the change and returns the copy, which lets one field be
    // altered inside the table's initialiser.
    auto con = [](TDatosPlazos d, auto cambiar) {
        cambiar(d);
        return d;
    };
    // Amounts show the rounding: 0,07 in three is 7/3 = 2 cents, then 5/2 = 2,5 raised to 3, then
    // 2. With 0,02 in three, two instalments of one cent use it all and the third is not created.
    // Dates show two rules: a term of 30 moves one calendar month, 10/03 to 10/04, while 15 and 45
    // are counted in days, 10/03 to 25/03 and 24/04.
    const Caso casos[] = {
        {"cash: one instalment on the document date",
         Datos("Contado", 50),
         {"-50,00", "50,00"},
         {"10/03/2025", "10/03/2025"}},
        {"cash moves to the customer's next payment day",
         con(Datos("Contado", 50), [](TDatosPlazos &d) { d.DiasPago = QStringLiteral("5,20"); }),
         {"-50,00", "50,00"},
         {"10/03/2025", "20/03/2025"}},
        {"four months",
         Datos("4 meses", 100),
         {"-100,00", "25,00", "25,00", "25,00", "25,00"},
         {"10/03/2025", "10/04/2025", "10/05/2025", "10/06/2025", "10/07/2025"}},
        {"a total of 0 gives only the document's row",
         Datos("30/60/90", 0),
         {"0,00"},
         {"10/03/2025"}},
        {"0,02 in three stops when nothing remains",
         Datos("30/60/90", 0.02),
         {"-0,02", "0,01", "0,01"},
         {"10/03/2025", "10/04/2025", "10/05/2025"}},
        {"0,01 in three: never an instalment of 0",
         Datos("30/60/90", 0.01),
         {"-0,01", "0,01"},
         {"10/03/2025", "10/04/2025"}},
        {"a negative total",
         Datos("30/60/90", -100),
         {"100,00", "-33,33", "-33,34", "-33,33"},
         {"10/03/2025", "10/04/2025", "10/05/2025", "10/06/2025"}},
        {"-0,01 in three",
         Datos("30/60/90", -0.01),
         {"0,01", "-0,01"},
         {"10/03/2025", "10/04/2025"}},
        {"pesetas in whole units",
         Datos("30/60/90", 1000, moPesetas),
         {"-1000", "333", "334", "333"},
         {"10/03/2025", "10/04/2025", "10/05/2025", "10/06/2025"}},
        {"days that are not months",
         Datos("15/45", 10),
         {"-10,00", "5,00", "5,00"},
         {"10/03/2025", "25/03/2025", "24/04/2025"}},
        {"a blank date is today",
         con(Datos("30", 10), [](TDatosPlazos &d) { d.Fecha = QString(); }),
         {"-10,00", "10,00"},
         {"12/03/2025", "12/04/2025"}},
        {"a date typed short is normalised",
         con(Datos("0", 10), [](TDatosPlazos &d) { d.Fecha = QStringLiteral("1/2"); }),
         {"-10,00", "10,00"},
         {"01/02/2025", "01/02/2025"}},
        {"seven in three",
         Datos("1/2/3", 0.07),
         {"-0,07", "0,02", "0,03", "0,02"},
         {"10/03/2025", "11/03/2025", "12/03/2025", "13/03/2025"}},
    };
    for (const Caso &c : casos) {
        const TFilasPlazos filas = Calcular(c.datos);
        // Whole lists are compared, so a surplus or lacking row fails as well as a wrong value.
        EXPECT_EQ(Importes(filas), c.importes) << c.porque;
        EXPECT_EQ(Fechas(filas), c.fechas) << c.porque;
    }
}

TEST_F(CalcularPlazos, TermErrorsAreShownAndStillGiveASchedule)
{
    // Must exist before the calculation, since it gathers the messages shown while it is alive.
    pruebas::CapturaMensajes mensajes;
    TFilasPlazos filas = Calcular(Datos("30 meses", 250));
    EXPECT_EQ(mensajes.textos,
              QStringList{QStringLiteral("El número máximo de plazos o meses es 25.")});
    // The document's row plus the 25 instalments left after the cap.
    EXPECT_EQ(filas.size(), 26);
    // The last term is 750, that is 25 months after 10/03/2025.
    EXPECT_EQ(filas.last().Fecha, QStringLiteral("10/04/2027"));
    EXPECT_EQ(filas.last().Importe, QStringLiteral("10,00"));

    // Emptied so that the next comparison sees only the message of the second calculation.
    mensajes.textos.clear();
    filas = Calcular(Datos("2 y 3 meses", 250));
    EXPECT_EQ(mensajes.textos,
              QStringList{QStringLiteral(
                  "Si especifica el aplazamiento en meses, sólo puede utilizar una cifra.")});
    // The rejected terms fall back to a single term of 0: the full amount at once.
    EXPECT_EQ(Importes(filas), (QStringList{"-250,00", "250,00"}));
}

TEST_F(CalcularPlazos, PaidRowsSurviveWithAWarningAndTheRestIsRebuiltAroundThem)
{
    pruebas::CapturaMensajes mensajes;
    // Only the X row is kept as paid. The unmarked row and the one marked A are dropped, and the
    // 60,00 still owed is split over the two new terms as 30,00 each.
    const TFilasPlazos antes = {
        F("1", "10/03/2025", "Importe fra. A/2500007", "-100,00"),
        F("X", "15/03/2025", "Pagado en mano", "40,00"),
        F("", "10/04/2025", "Plazo nº 1 fra. A/2500007", "60,00"),
        F("A", "10/05/2025", "Otro", "1,00"),
    };
    int llamadas = 0;
    const TFilasPlazos filas = Calcular(Datos("30/60 días", 100), antes, false, &llamadas);
    EXPECT_EQ(
        mensajes.textos,
        QStringList{QStringLiteral(
            "Hay plazos que no se eliminarán para recalcular los vencimientos porque usted los "
            "marcó personalmente o porque se corresponden con recibos ya realizados.")});
    EXPECT_EQ(filas, (TFilasPlazos{
                         F("1", "10/03/2025", "Importe fra. A/2500007", "-100,00"),
                         F("X", "15/03/2025", "Pagado en mano", "40,00"),
                         F("", "10/04/2025", "Plazo nº 1 fra. A/2500007", "30,00"),
                         F("", "10/05/2025", "Plazo nº 2 fra. A/2500007", "30,00"),
                     }));
    // Pins how often the owed amount is requested in one calculation; the callback sorts the rows
    // each time, so an extra request is also an extra sort.
    EXPECT_EQ(llamadas, 2);

    // Nothing marked paid: no warning.
    mensajes.textos.clear();
    // The only previous row has no mark, so it can be replaced without telling the user.
    Calcular(Datos("30/60 días", 100), {F("", "10/04/2025", "x", "60,00")});
    EXPECT_TRUE(mensajes.textos.isEmpty());
}

TEST_F(CalcularPlazos, CreatedPaidConceptTextsAndPurchaseWords)
{
    TDatosPlazos d = Datos("30/60", 10);
    d.FormatoPlazo = QStringLiteral("Vencimiento %1 del documento %2 y más texto");
    // With the third argument true, new instalments are born with the mark A.
    TFilasPlazos filas = Calcular(d, {}, true);
    // Stops here if rows are missing, because the next lines index them.
    ASSERT_EQ(filas.size(), 3);
    EXPECT_EQ(filas[1].Marca, QStringLiteral("A"));
    // The concept is cut at 30 characters, which here falls just after "A/" and loses the number
    // and the remaining text.
    EXPECT_EQ(filas[1].Concepto, QStringLiteral("Vencimiento 1 del documento A/"));
    // A counts as paid when summing, unlike when recalculating: 10 less two instalments of 5.
    EXPECT_EQ(AdeudadoDeFilas(filas, moEuros), 0);

    d = Datos("30", 10);
    // A blank series leaves neither letter nor slash in the concept.
    d.Numero = QStringLiteral("   2500001");
    d.PalabraTipo = ClaseDocumento(5).PalabraPlazos;
    filas = Calcular(d);
    EXPECT_EQ(filas[0].Concepto, QStringLiteral("Importe ped. 2500001"));
    EXPECT_EQ(filas[1].Concepto, QStringLiteral("Plazo nº 1 ped. 2500001"));
}

TEST(ClaseDocumento, LettersAndWordsOfEachKind)
{
    // The row index is the kind passed to ClaseDocumento; the columns are Letra, NombreTipo,
    // PalabraPlazos and FormatoPlazos. The last is held as text to share the table and converted
    // when compared. Kind 3 has no word for instalments and the value -1.
    const char *esperado[6][4] = {{"F", "factura", "fra.", "0"},     {"A", "albaran", "alb.", "1"},
                                  {"P", "presupuesto", "pre.", "2"}, {"M", "venta", "", "-1"},
                                  {"G", "factura", "fra.", "3"},     {"D", "pedido", "ped.", "4"}};
    for (int t = 0; t <= 5; ++t) {
        const TClaseDocumento &c = ClaseDocumento(t);
        EXPECT_EQ(QString(c.Letra), QString::fromUtf8(esperado[t][0]));
        EXPECT_EQ(c.NombreTipo, QString::fromUtf8(esperado[t][1]));
        EXPECT_EQ(c.PalabraPlazos, QString::fromUtf8(esperado[t][2]));
        EXPECT_EQ(c.FormatoPlazos, QString::fromUtf8(esperado[t][3]).toInt());
    }
}

TEST(OrdenarPlazos, ByDateWithTheDocumentsRowFirstAmongEquals)
{
    TFilasPlazos filas = {
        F("", "10/05/2025", "c", "1"),
        F("X", "10/04/2025", "b", "1"),
        F("1", "10/04/2025", "a", "-2"),
        F("", "01/01/2025", "0", "1"),
    };
    // Goes in as the index of a row and comes back as that row's index after sorting: "c" starts
    // at 0 and ends at 3.
    qsizetype seguida = 0;
    OrdenarPlazos(filas, &seguida);
    EXPECT_EQ(filas, (TFilasPlazos{F("", "01/01/2025", "0", "1"), F("1", "10/04/2025", "a", "-2"),
                                   F("X", "10/04/2025", "b", "1"), F("", "10/05/2025", "c", "1")}));
    EXPECT_EQ(seguida, 3);

    // A date that cannot be read stops exchanges with its neighbours.
    filas = {F("", "10/05/2025", "a", "1"), F("", "", "b", "1"), F("", "01/05/2025", "c", "1"),
             F("", "01/01/2025", "d", "1")};
    // The blank date at index 1 acts as a wall: 10/05/2025 stays ahead of it although earlier
    // dates follow, and only the two rows after it change places.
    OrdenarPlazos(filas);
    EXPECT_EQ(filas, (TFilasPlazos{F("", "10/05/2025", "a", "1"), F("", "", "b", "1"),
                                   F("", "01/01/2025", "d", "1"), F("", "01/05/2025", "c", "1")}));
    TFilasPlazos vacias;
    // An empty list is accepted, and the index argument may be omitted.
    OrdenarPlazos(vacias);
    EXPECT_TRUE(vacias.isEmpty());
}

TEST(AdeudadoDeFilas, TotalLessWhatIsMarkedPaid)
{
    // The row marked 1 gives the total; X, A and X after a blank are subtracted, while the
    // unmarked 66,67 is not. Empty or unreadable amounts count as 0. So 100 - 33,33 - 0,005 - 1,00
    // = 65,665.
    const TFilasPlazos filas = {
        F("1", "10/03/2025", "", "-100,00"), F("X", "10/04/2025", "", "33,33"),
        F("A", "10/05/2025", "", "0,005"),   F("", "10/06/2025", "", "66,67"),
        F(" X", "10/06/2025", "", "1,00"),   F("X", "", "", ""),
        F("X", "", "", "no es un número"),
    };
    EXPECT_EQ(AdeudadoDeFilas(filas, moEuros), 65.67); // 65,665 exactly
    // The same sum rounded to whole pesetas.
    EXPECT_EQ(AdeudadoDeFilas(filas, moPesetas), 66);
    EXPECT_EQ(AdeudadoDeFilas({}, moEuros), 0);
}

TEST(AvisoLineaImporte, SaysTheDocumentsRowCannotChange)
{
    pruebas::CapturaMensajes mensajes;
    AvisoLineaImporte();
    // Guards the two indexed reads that follow.
    ASSERT_EQ(mensajes.peticiones.size(), 1);
    EXPECT_EQ(mensajes.peticiones[0].tipo, mtError);
    EXPECT_EQ(mensajes.textos[0],
              QStringLiteral("La línea referente al importe del documento no admite cambios."));
}

TEST(ConvertirColumnaMoneda, ConvertsPricesUnroundedAndPaidInstalmentsRounded)
{
    // moneda is the currency converted to, at 166,386 pesetas per euro. 6,01 euros are 999,97986
    // pesetas: shown as 999,98 without rounding, and as 1000 when rounded to the unit of the
    // target currency.
    struct Caso {
        const char *texto;
        TMoneda moneda;
        bool redondear;
        const char *esperado;
    } casos[] = {
        {"6,01012", moPesetas, false, "1000"}, {"6,01", moPesetas, false, "999,98"},
        {"6,01", moPesetas, true, "1000"},     {"1000", moEuros, false, "6,01012"},
        {"1000", moEuros, true, "6,01"},       {"-60,10", moPesetas, true, "-10000"},
        {"166,386", moEuros, false, "1,00"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ConvertirTextoMoneda(QString::fromUtf8(c.texto), c.moneda, c.redondear),
                  QString::fromUtf8(c.esperado))
            << c.texto;

    TFilasTexto lineas = {{"", "A", "a", "1", "6,01012", "0", "21"},
                          {"", "", "Comentario", "", "", "", ""}};
    // Only column 4 is converted; the comment line's empty price stays empty and does not turn
    // into a zero.
    ConvertirColumnaMoneda(lineas, 4, moPesetas);
    EXPECT_EQ(lineas[0][4], QStringLiteral("1000"));
    EXPECT_EQ(lineas[1][4], QString());

    TFilasPlazos plazos = {F("1", "", "", "-120,20"), F("X", "", "", "60,10"),
                           F("", "", "", "60,10")};
    // Only the row marked X changes. The document's row and the pending instalment keep their old
    // amounts, being rows that CalcularPlazos builds again.
    ConvertirPlazosPagados(plazos, moPesetas);
    EXPECT_EQ(Importes(plazos), (QStringList{"-120,20", "10000", "60,10"}));
}

// ---- Random schedules against a plain computation in integer cents ----

TEST_F(CalcularPlazos, RandomSchedulesAddUpToTheOwedAmountInCents)
{
    // Fixed seed, so a failing schedule can be reproduced.
    QRandomGenerator azar(30);
    for (int n = 0; n < 3000; ++n) {
        const bool euros = azar.bounded(4) != 0;
        const TMoneda m = euros ? moEuros : moPesetas;
        const double escala = euros ? 100.0 : 1.0;
        // Counted in the smallest unit, cents or pesetas. A third of the totals stay below 100, so
        // that many have fewer units than instalments, and about one in eight is negative.
        const qint64 total = qint64(azar.bounded(azar.bounded(3) == 0 ? 100 : 10000000)) *
                             (azar.bounded(8) ? 1 : -1);
        // At most 25, the number of terms LeerTerminosPago reads; with more, the expected list
        // would be longer than the real one.
        const int plazos = 1 + int(azar.bounded(25));
        QString terminos;
        for (int k = 1; k <= plazos; ++k)
            terminos += QString::number(30 * k) + u'/';
        TFilasPlazos previas;
        qint64 pagado = 0;
        for (int x = int(azar.bounded(3)); x > 0; --x) {
            // Each payment is at most half the total and there are at most two, so a positive
            // total is never overpaid.
            const qint64 p = qint64(azar.bounded(qint64(qAbs(total) / 2 + 1)));
            pagado += p;
            previas.append({MarcaPagado, QStringLiteral("01/01/2025"), QStringLiteral("pagado"),
                            FormatoNumeroSinMiles(m, double(p) / escala)});
        }
        TDatosPlazos d = Datos("", double(total) / escala, m);
        d.FormaPago = terminos;
        // Keeps the warning about paid rows from being shown; its text is checked in another test.
        pruebas::CapturaMensajes mensajes;
        const TFilasPlazos filas = Calcular(d, previas);

        // The plain computation: each instalment is the remainder over the instalments left,
        // rounded half away from zero, never 0, until nothing remains.
        QStringList esperados;
        qint64 resto = total - pagado;
        for (int k = 1; k <= plazos && resto != 0; ++k) {
            const qint64 quedan = plazos - k + 1;
            // Integer division truncates toward zero, so the remainder is taken in absolute value
            // and the unit added carries the sign: -5 over 2 gives -2, remainder 1, and becomes
            // -3.
            qint64 importe = resto / quedan;
            const qint64 r = qAbs(resto % quedan);
            if (2 * r >= quedan)
                importe += resto < 0 ? -1 : 1;
            // 1 over 3 rounds to 0 and is raised to 1, which uses up the remainder and ends the
            // loop.
            if (importe == 0)
                importe = resto < 0 ? -1 : 1;
            resto -= importe;
            esperados << FormatoNumeroSinMiles(m, double(importe) / escala);
        }
        QStringList obtenidos;
        qint64 suma = 0;
        for (const TFilaPlazo &f : filas)
            if (MarcaDe(f).isEmpty()) {
                // Rows without a mark are the newly created instalments; the document's row and
                // the earlier payments both carry one.
                obtenidos << f.Importe;
                // Rounded and not truncated, because an amount read as a double and multiplied by
                // 100 can land just below the whole cent.
                suma += qint64(std::llround(TextoAReal(f.Importe) * escala));
            }
        ASSERT_EQ(obtenidos, esperados)
            << "total " << total << " paid " << pagado << " in " << plazos;
        EXPECT_EQ(suma, total - pagado);
        // Exact comparison of doubles: the owed amount must equal the integer result divided by
        // the scale, with no residue from adding decimals.
        EXPECT_EQ(AdeudadoDeFilas(filas, m), double(total - pagado) / escala);
    }
}

} // namespace
