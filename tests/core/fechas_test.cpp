/*
 * Checks the date helpers against a clock pinned to 15 March 2024, so results that borrow the
 * current day, month or year are fixed. Typed text goes through completion and validation first,
 * then through the optional-date reader, which adds a default for blank input. The remaining tests
 * cover fixed-format conversion, the current period, month lengths and intervals. Message captures
 * sit around the calls to show when a bad date is reported and when it just yields an empty
 * result.
 */
#include "core/fechas.h"

#include "core/reloj.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/qt_printers.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kAhora(QDate(2024, 3, 15), QTime(10, 30));

TEST(Fechas, NormalizarFechaCompletesAndChecksTypedDates)
{
    // Missing parts in the cases come from this instant, so it must outlive the loop: "15" becomes
    // 15/03/2024.
    RelojFijo reloj(kAhora);
    struct Case {
        const char *texto;
        // Zero means no default, and the clock's year is used; 2019 turns "1/2" into 01/02/2019.
        int anoPorOmision;
        const char *resultado;
        const char *porque;
    };
    // Short years split at 90: 89 gives 2089, 90 gives 1990. Three digits are kept, so 999 stays
    // 0999, and "0" means 2000 while "0000" is rejected.
    const Case cases[] = {
        {"", 0, "", "empty"},
        {"abc", 0, "", "no digits"},
        {"1/2", 0, "01/02/2024", "current year"},
        {"1/2", 2019, "01/02/2019", "default year"},
        {"15", 0, "15/03/2024", "current month and year"},
        {"3-4-05", 0, "03/04/2005", "any separator"},
        {"1.1.95", 0, "01/01/1995", "two-digit year from 90 on"},
        {"1/1/89", 0, "01/01/2089", "two-digit year below 90"},
        {"1/1/90", 0, "01/01/1990", "90 is the first of the 1900s"},
        {"1/1/5", 0, "01/01/2005", "one-digit year"},
        {"1/1/0", 0, "01/01/2000", "year 0 typed short"},
        {"1/1/999", 0, "01/01/0999", "three-digit year"},
        {"1/1/0000", 0, "", "year 0000 does not exist"},
        {"  7 de 8 de 2021", 0, "07/08/2021", "leading text and words between"},
        {"1/2/3/4", 0, "01/02/2003", "a fourth group is ignored"},
        {"29/2/24", 0, "29/02/2024", "leap day"},
        {"29/2/2023", 0, "", "not a leap year"},
        {"30/02/2004", 0, "", "no such day"},
        {"1/13", 0, "", "month 13"},
        {"0/1/2020", 0, "", "day 0"},
        {"123/1/2020", 0, "", "three digits in the day"},
        {"12345/1/2020", 0, "", "groups are cut to four digits"},
        {"31122020", 0, "", "one long group is a day"},
        {"/4", 0, "04/03/2024", "the first group is always the day"},
    };
    for (const auto &c : cases) {
        // A new capture for each row ties an unexpected message to the case that raised it.
        pruebas::CapturaMensajes mensajes;
        EXPECT_EQ(NormalizarFecha(QString::fromUtf8(c.texto), false, c.anoPorOmision),
                  QString::fromUtf8(c.resultado))
            << c.porque;
        EXPECT_TRUE(mensajes.textos.isEmpty()) << c.porque;
    }
}

TEST(Fechas, NormalizarFechaWarnsOnlyWhenAsked)
{
    RelojFijo reloj(kAhora);
    {
        pruebas::CapturaMensajes mensajes;
        EXPECT_EQ(NormalizarFecha(u"30/02/2004"_qs, true), u"");
        // This has to stop the test on failure, because the next lines index element 0.
        ASSERT_EQ(mensajes.peticiones.size(), 1);
        EXPECT_EQ(mensajes.textos[0], u"Fecha errónea");
        EXPECT_EQ(mensajes.peticiones[0].tipo, mtError);
    }
    {
        pruebas::CapturaMensajes mensajes;
        EXPECT_EQ(NormalizarFecha(u"sin fecha"_qs, true), u"");
        EXPECT_TRUE(mensajes.textos.isEmpty()); // no digits: no date, but no error either
    }
}

TEST(Fechas, LeerFechaOpcionalTakesABlankTextAsTheDefault)
{
    RelojFijo reloj(kAhora);
    pruebas::CapturaMensajes mensajes;
    // A starting value that no successful call below returns, so a stale result cannot pass as a
    // new one.
    QDate fecha(2000, 1, 1);
    EXPECT_TRUE(LeerFechaOpcional(fecha, u"   "_qs, u"01/01/2024"_qs));
    EXPECT_EQ(fecha, QDate(2024, 1, 1));
    EXPECT_TRUE(LeerFechaOpcional(fecha, u"5/6"_qs, u"01/01/2024"_qs));
    EXPECT_EQ(fecha, QDate(2024, 6, 5));
    EXPECT_TRUE(LeerFechaOpcional(fecha, u"5/6"_qs, QString(), 2010));
    EXPECT_EQ(fecha, QDate(2010, 6, 5));
    fecha = QDate(2000, 1, 1);
    // The default replaces blank text, not wrong text: 31/02 fails although a valid default is
    // supplied.
    EXPECT_FALSE(LeerFechaOpcional(fecha, u"31/02"_qs, u"01/01/2024"_qs));
    EXPECT_FALSE(LeerFechaOpcional(fecha, u""_qs, QString()));
    EXPECT_FALSE(LeerFechaOpcional(fecha, u""_qs, u"basura"_qs));
    EXPECT_EQ(fecha, QDate(2000, 1, 1)); // untouched on failure
    EXPECT_TRUE(mensajes.textos.isEmpty());
}

TEST(Fechas, DateTextsAndPeriodsFollowTheClock)
{
    RelojFijo reloj(kAhora);
    EXPECT_EQ(FechaATexto(QDate(2024, 3, 5)), u"05/03/2024");
    EXPECT_EQ(FechaATexto(QDate(999, 1, 5)), u"05/01/0999");
    EXPECT_EQ(FechaATexto(QDate()), u"");
    EXPECT_EQ(TextoAFecha(u"05/03/2024"_qs), QDate(2024, 3, 5));
    // Reading back is strict where typing is lenient: day and month need two digits here.
    EXPECT_FALSE(TextoAFecha(u"5/3/2024"_qs).isValid());
    EXPECT_FALSE(TextoAFecha(u"05/03/20a4"_qs).isValid());
    EXPECT_EQ(AnoActual(), u"2024");
    EXPECT_EQ(PeriodoDesde(), u"01/01/2024");
    EXPECT_EQ(PeriodoHasta(), u"31/12/2024");
    EXPECT_EQ(FechaMinima(), QDate(1000, 1, 1));
    EXPECT_EQ(FechaMaxima(), QDate(9999, 12, 31));
}

TEST(Fechas, MonthLengthsAndIntervalsFollowTheCalendar)
{
    struct Case {
        int ano, mes, dias;
    };
    // 1900 is divisible by 100 but not by 400, so February has 28 days; 2000 has 29. Month 13
    // gives 0 instead of failing.
    const Case cases[] = {{2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28},  {2000, 2, 29},
                          {2024, 1, 31}, {2024, 4, 30}, {2024, 12, 31}, {2024, 13, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(DiasDelMes(c.ano, c.mes), c.dias) << c.ano << "/" << c.mes;
    EXPECT_EQ(DiasDelAno(2024), 366);
    EXPECT_EQ(DiasDelAno(2023), 365);
    EXPECT_EQ(DiasDelAno(1900), 365);
    EXPECT_EQ(MesDe(QDate(2024, 7, 9)), 7);
    EXPECT_EQ(AnoDe(QDate(2024, 7, 9)), 2024);
    // Both ends count, so a day to itself is 1, and swapping the dates gives the same total.
    EXPECT_EQ(DiasEntre(QDate(2024, 1, 1), QDate(2024, 1, 1)), 1);
    EXPECT_EQ(DiasEntre(QDate(2024, 1, 1), QDate(2024, 12, 31)), 366);
    EXPECT_EQ(DiasEntre(QDate(2024, 12, 31), QDate(2024, 1, 1)), 366);
    EXPECT_TRUE(EnIntervalo(QDate(2024, 1, 1), FechaMinima(), FechaMaxima()));
    // The interval is closed: a date equal to both limits is inside.
    EXPECT_TRUE(EnIntervalo(QDate(2024, 1, 1), QDate(2024, 1, 1), QDate(2024, 1, 1)));
    EXPECT_FALSE(EnIntervalo(QDate(2024, 1, 2), QDate(2023, 1, 1), QDate(2024, 1, 1)));
    EXPECT_TRUE(EnIntervalo(5.0, 5.0, 6.0));
    EXPECT_FALSE(EnIntervalo(6.01, 5.0, 6.0));
}

} // namespace
