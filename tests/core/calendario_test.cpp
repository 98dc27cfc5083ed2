// The month calendar and the date picker: where day 1 lands for every first weekday, the header
// letters and the red Sundays, the date parts that are refused, month and year steps over short
// months and leap days, and the picker driven by its keys with the program clock fixed.
#include "core/calend.h"
#include "core/calendario.h"
#include "core/reloj.h"

#include "tests/comun/aplicacion_widgets.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class Calend : public ::testing::Test {
protected:
    Calend() { AplicacionDeWidgets(); }
    RelojFijo reloj_{QDateTime(QDate(2004, 3, 31), QTime(10, 0))};
};

// The cell that shows day n.
QPoint CeldaDelDia(const TCalend &c, int n)
{
    for (int f = 1; f <= 6; ++f)
        for (int col = 0; col < 7; ++col)
            if (c.TextoDiaCelda(col, f) == QString::number(n))
                return QPoint(col, f);
    return QPoint(-1, -1);
}

TEST_F(Calend, DayOneAlwaysStandsInTheFirstWeekRow)
{
    struct Caso {
        QDate fecha;
        int inicioSemana;
        QPoint dia1;
        const char *porque;
    } casos[] = {
        {QDate(2004, 3, 15), 1, {0, 1}, "1 March 2004 is a Monday: first column"},
        {QDate(2004, 2, 10), 1, {6, 1}, "1 February 2004 is a Sunday, the day before Monday"},
        {QDate(2004, 2, 10), 0, {0, 1}, "weeks from Sunday"},
        {QDate(2004, 5, 1), 0, {6, 1}, "1 May 2004 is a Saturday, the day before Sunday"},
        {QDate(2005, 6, 30), 1, {2, 1}, "1 June 2005 is a Wednesday"},
        {QDate(2005, 6, 30), 3, {0, 1}, "weeks from Wednesday"},
    };
    for (const Caso &k : casos) {
        TCalend c;
        c.setStartOfWeek(k.inicioSemana);
        c.FijarFechaCalendario(k.fecha);
        EXPECT_EQ(CeldaDelDia(c, 1), k.dia1) << k.porque;
        // The current cell is the date's day, and every day of the month is shown once in order.
        EXPECT_EQ(c.CeldaActual(), CeldaDelDia(c, k.fecha.day())) << k.porque;
        QStringList dias;
        for (int f = 1; f <= 6; ++f)
            for (int col = 0; col < 7; ++col)
                if (!c.TextoDiaCelda(col, f).isEmpty())
                    dias << c.TextoDiaCelda(col, f);
        EXPECT_EQ(dias.size(), k.fecha.daysInMonth()) << k.porque;
        EXPECT_EQ(dias.last(), QString::number(k.fecha.daysInMonth())) << k.porque;
    }
}

TEST_F(Calend, HeaderLettersFollowTheFirstWeekday)
{
    TCalend c;
    auto cabecera = [&] {
        QString t;
        for (int col = 0; col < 7; ++col)
            t += c.TextoDiaCelda(col, 0);
        return t;
    };
    EXPECT_EQ(cabecera(), u"DLMXJVS"_qs);
    c.setStartOfWeek(1);
    EXPECT_EQ(cabecera(), u"LMXJVSD"_qs);
}

TEST_F(Calend, RefusedDatePartsChangeNothing)
{
    struct Caso {
        int parte;
        int valor;
        QDate resultado;
        bool cambia;
    } casos[] = {
        {3, 31, QDate(2004, 4, 30), false}, // April has 30 days
        {3, 0, QDate(2004, 4, 30), false},
        {2, 13, QDate(2004, 4, 30), false},
        {1, 0, QDate(2004, 4, 30), false},
        {3, 30, QDate(2004, 4, 30), false}, // unchanged
        {7, 5, QDate(2004, 4, 30), false}, // no such part
        {3, 12, QDate(2004, 4, 12), true},
        {2, 2, QDate(2004, 2, 29), true}, // the 30th cut to February's last day
        {1, 2005, QDate(2005, 4, 30), true},
    };
    for (const Caso &k : casos) {
        TCalend c;
        c.FijarFechaCalendario(QDate(2004, 4, 30));
        QSignalSpy cambios(&c, &TCalend::OnChange);
        c.FijarParte(k.parte, k.valor);
        EXPECT_EQ(c.Fecha(), k.resultado) << k.parte << " " << k.valor;
        EXPECT_EQ(cambios.count(), k.cambia ? 1 : 0) << k.parte << " " << k.valor;
        EXPECT_EQ(c.UseCurrentDate(), !k.cambia) << k.parte << " " << k.valor;
        EXPECT_EQ(c.CeldaActual(), CeldaDelDia(c, c.Fecha().day()));
    }
    TCalend c;
    EXPECT_EQ(c.Parte(0), -1);
    EXPECT_EQ(c.Parte(4), -1);
}

TEST_F(Calend, MonthAndYearStepsKeepTheDayInsideTheMonth)
{
    struct Caso {
        QDate desde;
        void (TCalend::*paso)();
        QDate hasta;
    } casos[] = {
        {QDate(2004, 3, 31), &TCalend::MesAnterior, QDate(2004, 2, 29)},
        {QDate(2004, 1, 31), &TCalend::MesSiguiente, QDate(2004, 2, 29)},
        {QDate(2004, 12, 15), &TCalend::MesSiguiente, QDate(2005, 1, 15)},
        {QDate(2004, 2, 29), &TCalend::AnoSiguiente, QDate(2005, 2, 28)},
        {QDate(2004, 2, 29), &TCalend::AnoAnterior, QDate(2003, 2, 28)},
        {QDate(2005, 2, 28), &TCalend::AnoAnterior, QDate(2004, 2, 28)},
    };
    for (const Caso &k : casos) {
        TCalend c;
        c.FijarFechaCalendario(k.desde);
        (c.*k.paso)();
        EXPECT_EQ(c.Fecha(), k.hasta) << k.desde.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(Calend, OnlyDayCellsCanBeSelectedAndNotWhileReadOnly)
{
    TCalend c;
    c.setStartOfWeek(1);
    c.FijarFechaCalendario(QDate(2004, 2, 10)); // day 1 in the last column of row 1
    EXPECT_FALSE(c.SeleccionarCelda(0, 1)); // empty cell before day 1
    EXPECT_FALSE(c.SeleccionarCelda(3, 0)); // a header letter
    EXPECT_EQ(c.Fecha(), QDate(2004, 2, 10));
    EXPECT_TRUE(c.SeleccionarCelda(0, 2));
    EXPECT_EQ(c.Fecha(), QDate(2004, 2, 2));
    c.setReadOnly(true);
    EXPECT_FALSE(c.SeleccionarCelda(1, 2));
    EXPECT_EQ(c.Fecha(), QDate(2004, 2, 2));

    // The mouse and the arrow keys go the same way; an arrow onto an empty cell stays.
    c.setReadOnly(false);
    c.resize(210, 210);
    QTest::mouseClick(&c, Qt::LeftButton, {}, c.RectanguloCelda(2, 3).center());
    EXPECT_EQ(c.Fecha(), QDate(2004, 2, 11));
    QTest::mouseClick(&c, Qt::LeftButton, {}, c.RectanguloCelda(2, 1).center());
    EXPECT_EQ(c.Fecha(), QDate(2004, 2, 11));
    QTest::keyClick(&c, Qt::Key_Down);
    EXPECT_EQ(c.Fecha(), QDate(2004, 2, 18));
    c.FijarFechaCalendario(QDate(2004, 2, 1));
    QTest::keyClick(&c, Qt::Key_Left);
    EXPECT_EQ(c.Fecha(), QDate(2004, 2, 1));
}

TEST_F(Calend, HighlightedDaysAreAskedWithTheirDate)
{
    TCalend c;
    c.FijarFechaCalendario(QDate(2004, 3, 1));
    QList<QDate> preguntadas;
    c.setOnDiaResaltado([&](TCalend *, const QDate &d) {
        preguntadas << d;
        return d.day() == 19;
    });
    EXPECT_TRUE(c.CeldaResaltada(CeldaDelDia(c, 19).x(), CeldaDelDia(c, 19).y()));
    EXPECT_FALSE(c.CeldaResaltada(CeldaDelDia(c, 20).x(), CeldaDelDia(c, 20).y()));
    EXPECT_EQ(preguntadas, (QList<QDate>{QDate(2004, 3, 19), QDate(2004, 3, 20)}));
}

// ---- The picker ----

// Runs the picker on a date; once it is up, teclas acts on it.
std::pair<int, QDate> Elegir(const QDate &desde, std::function<void(TVCalendario &)> teclas)
{
    TVCalendario v;
    v.FijarFecha(desde);
    QTimer::singleShot(0, &v, [&] {
        EsperarHasta([&] { return v.isVisible(); });
        teclas(v);
        if (v.isVisible())
            v.reject();
    });
    const int r = v.exec();
    return {r, v.Fecha()};
}

TEST_F(Calend, PickerKeysMoveTheDateAndCloseIt)
{
    struct Caso {
        std::function<void(QWidget *)> teclas;
        int resultado;
        QDate fecha;
        const char *porque;
    } casos[] = {
        {[](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }, QDialog::Accepted,
         QDate(2005, 8, 20), "Enter accepts"},
        {[](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }, QDialog::Rejected,
         QDate(2005, 8, 20), "Escape cancels"},
        {[](QWidget *w) {
             QTest::keyClick(w, Qt::Key_PageUp);
             QTest::keyClick(w, Qt::Key_Return);
         },
         QDialog::Accepted, QDate(2005, 7, 20), "Page Up: a month back"},
        {[](QWidget *w) {
             QTest::keyClick(w, Qt::Key_PageDown, Qt::ControlModifier);
             QTest::keyClick(w, Qt::Key_Return);
         },
         QDialog::Accepted, QDate(2006, 8, 20), "Ctrl+Page Down: a year forward"},
        {[](QWidget *w) {
             QTest::keyClick(w, 'h');
             QTest::keyClick(w, Qt::Key_Return);
         },
         QDialog::Accepted, QDate(2004, 3, 31), "H: today, the program clock's"},
        {[](QWidget *w) {
             QTest::keyClick(w, Qt::Key_Right);
             QTest::keyClick(w, Qt::Key_Return);
         },
         QDialog::Accepted, QDate(2005, 8, 21), "arrows move in the grid"},
    };
    for (const Caso &k : casos) {
        const auto [r, fecha] =
            Elegir(QDate(2005, 8, 20), [&](TVCalendario &v) { k.teclas(v.Calend1); });
        EXPECT_EQ(r, k.resultado) << k.porque;
        EXPECT_EQ(fecha, k.fecha) << k.porque;
    }
}

TEST_F(Calend, PickerTitleButtonsAndDoubleClick)
{
    const auto [r, fecha] = Elegir(QDate(2004, 3, 31), [](TVCalendario &v) {
        EXPECT_EQ(v.Titulo->text(), u"marzo, 2004"_qs);
        v.PrevMonthBtn->click();
        EXPECT_EQ(v.Fecha(), QDate(2004, 2, 29));
        EXPECT_EQ(v.Titulo->text(), u"febrero, 2004"_qs);
        v.SpeedButton2->click();
        EXPECT_EQ(v.Fecha(), QDate(2005, 2, 28));
        v.NextMonthBtn->click();
        v.SpeedButton1->click();
        EXPECT_EQ(v.Titulo->text(), u"marzo, 2004"_qs);
        QTest::mouseDClick(
            v.Calend1, Qt::LeftButton, {},
            v.Calend1->RectanguloCelda(v.Calend1->CeldaActual().x(), v.Calend1->CeldaActual().y())
                .center());
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(fecha, QDate(2004, 3, 28));
}

} // namespace
