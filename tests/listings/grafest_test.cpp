// The statistics chart: where its points, date labels and value steps go, what the real widget
// shows offscreen (sampled from its image and read from its drawing), and its printed page.
#include "listings/escalagrafico.h"
#include "listings/grafest.h"

#include "core/estado.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/capturas.h"
#include "tests/listings/listados_prueba.h"
#include "tests/platform/report/cupsd_prueba.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Takes day, month and year in the order of the dates on the chart; QDate wants them the other way
// round.
QDate F(int d, int m, int a) { return QDate(a, m, d); }

// With d days and n points, the day at offset k goes to point k x (n - 1) / (d - 1). For 51 days
// on 50 points, offset 25 gives 25 x 49 / 50 = 24,5, rounded to 25, and the last offset, 50, gives
// exactly 49. A one-day range would divide by zero in that formula and has to yield point 0.
TEST(PuntoDeFecha, SpreadsTheDaysOfTheRangeOverItsPoints)
{
    struct Caso {
        QDate fecha;
        int dias;
        int esperado;
        const char *por_que;
    } casos[] = {
        {F(1, 1, 2025), 51, 0, "the first day is the first point"},
        {F(26, 1, 2025), 51, 25, "day 26 of 51 lies at point 25 (24,5 rounded away from zero)"},
        {F(20, 2, 2025), 51, 49, "the last day of 51 is the last of 50 points"},
        {F(17, 1, 2025), 50, 16, "up to 50 days, one point per day"},
        {F(1, 1, 2025), 1, 0, "a one-day range has one point"},
        {F(31, 12, 2024), 51, -1, "a date before the range is ignored"},
        {F(21, 2, 2025), 51, -1, "a date after the range is ignored"},
    };
    // The chart holds at most 50 points, so longer ranges share points between days and shorter
    // ones have a point for each day.
    for (const Caso &c : casos)
        EXPECT_EQ(PuntoDeFecha(c.fecha, F(1, 1, 2025), c.dias, std::min(c.dias, 50)), c.esperado)
            << c.por_que;
}

// Keeps only the texts, so that a case can list what is read along the axis without giving
// positions.
QStringList Textos(const QList<TEtiquetaFecha> &etiquetas)
{
    QStringList t;
    for (const auto &e : etiquetas)
        t << e.texto;
    return t;
}

// The range's length picks days, months or years; the two end dates stay in every labelled case,
// and an inner label gives way when it is too near one of them.
TEST(EtiquetasFecha, LabelDaysMonthsOrYearsByTheLengthOfTheRange)
{
    struct Caso {
        QDate inicial, final;
        QStringList textos;
        const char *por_que;
        // With 0 the texts take no room and only the rules on days can drop a label. With 5 an end
        // date of eight letters is 40 pixels wide and a month 15, so collisions count too.
        int pixelesPorLetra = 0; // how wide each letter of a text is drawn; 0: texts as points
    } casos[] = {
        {F(5, 3, 2025), F(5, 3, 2025), {"05/03/25", "05/03/25"}, "one day: the date at both ends"},
        {F(1, 3, 2025),
         F(10, 3, 2025),
         {"01/03/25", "03/03/25", "06/03/25", "08/03/25", "10/03/25"},
         "ten days: five dates, the inner ones at 10 x j div 4 days"},
        {F(1, 3, 2025), F(3, 3, 2025), {"01/03/25", "02/03/25", "03/03/25"}, "three days, three"},
        {F(10, 1, 2025), F(20, 3, 2025), {"10/01/25", "feb", "mar", "20/03/25"}, "months"},
        {F(20, 1, 2025),
         F(14, 3, 2025),
         {"20/01/25", "14/03/25"},
         "the 15-day rule: a month starting 13 days in and one 14 days before the end go"},
        {F(15, 7, 2024),
         F(14, 7, 2025),
         {"15/07/24", "ago", "sep", "oct", "nov", "dic", "ene", "feb", "mar", "abr", "may", "jun",
          "14/07/25"},
         "twelve months across New Year, July's first day 13 days before the end left out"},
        {F(1, 1, 2020),
         F(31, 12, 2024),
         {"01/01/20", "2021", "2022", "2023", "2024", "31/12/24"},
         "years"},
        {F(1, 10, 2020),
         F(20, 3, 2024),
         {"01/10/20", "2022", "2023", "20/03/24"},
         "years: 2021 begins 93 days in and 2024 79 days before the end: both left out"},
        {F(1, 1, 2000), F(31, 12, 2020), {}, "over 7300 days: no labels"},
        {F(1, 1, 2026),
         F(31, 12, 2026),
         {"01/01/26", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "31/12/26"},
         "a year: February's name (21 pixels in) and December's (20 before the end) would run "
         "into the ends' dates, 40 pixels wide",
         5},
        {F(10, 1, 2025),
         F(20, 3, 2025),
         {"10/01/25", "feb", "mar", "20/03/25"},
         "months clear of the ends' dates stay",
         5},
        {F(1, 3, 2025),
         F(10, 3, 2025),
         {"01/03/25", "03/03/25", "06/03/25", "08/03/25", "10/03/25"},
         "days spread a quarter of the axis apart stay",
         5},
    };
    for (const Caso &c : casos) {
        // Stands in for font metrics, so the results don't depend on the fonts installed.
        const TAnchoTexto ancho = [&](const QString &t) {
            return int(t.size()) * c.pixelesPorLetra;
        };
        // 243 is the length of the axis in pixels. In the 2026 case 1 February is day 32, at 243 x
        // 32 / 365 = 21, inside the first date's reach, while 1 March is day 60, at 40, and stays.
        EXPECT_EQ(Textos(EtiquetasFecha(c.inicial, c.final, 243, ancho)), c.textos) << c.por_que;
    }
}

// Days count from 1 here: the start is day 1, so 1 February is day 23 and not 22. Counting from 0
// would shift every month by some 3 pixels.
TEST(EtiquetasFecha, PlacesEachMonthByItsDaysFromTheStart)
{
    // 10/01 to 20/03/2025 is 70 days; February's first day is the 23rd day, March's the 51st.
    const auto e = EtiquetasFecha(F(10, 1, 2025), F(20, 3, 2025), 243);
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e[0].desplazamiento, 0);
    // 243 x 23 / 70 = 79,8, rounded to 80; March lies at 177.
    EXPECT_EQ(e[1].desplazamiento, RedondearCoordenada(243.0 * 23 / 70));
    EXPECT_EQ(e[2].desplazamiento, RedondearCoordenada(243.0 * 51 / 70));
    EXPECT_EQ(e[3].desplazamiento, 243);
    const auto d = EtiquetasFecha(F(1, 3, 2025), F(10, 3, 2025), 243);
    // Day labels are spread evenly over the axis by whole division, 60 and 121, and not placed by
    // their date.
    EXPECT_EQ(d[1].desplazamiento, 243 / 4);
    EXPECT_EQ(d[2].desplazamiento, 243 * 2 / 4);
}

// The expected values are the step, the steps above zero and the steps below. The step starts as a
// power of ten and is doubled when the steps are too many: 170 would need 17 of 10, so it takes 9
// of 20. Both sides count together: 990 and -990 need ten each of 100, hence five each of 200.
TEST(EscalaValores, RoundStepsAroundZero)
{
    struct Caso {
        double maximo, minimo;
        TEscalaValores esperada;
        const char *por_que;
    } casos[] = {
        {170, 0, {20, 9, 0}, "17 steps of 10 are too many: 0 to 180 by 20"},
        {0, -50, {10, 0, 5}, "negatives only: zero on top, every step below"},
        {0.5, 0, {1, 1, 0}, "under 1: one step of 1"},
        {10, 0, {10, 1, 0}, "10: one step of 10"},
        {100, 0, {10, 10, 0}, "100: ten steps of 10"},
        {1000, 0, {100, 10, 0}, "1000: ten steps of 100"},
        {1e12, 0, {100000000000LL, 10, 0}, "10^12 fits the 64-bit step"},
        {250, -120, {100, 3, 2}, "both sides, each rounded up"},
        {120, -250, {100, 2, 3}, "the larger side below"},
        {990, -990, {200, 5, 5}, "ten up and ten down are doubled"},
        {3.5, -0.2, {1, 4, 1}, "small values on both sides"},
    };
    // Zero is always a step of the scale, so each side is rounded up by itself: 250 takes three
    // steps of 100 and -120 takes two.
    for (const Caso &c : casos)
        EXPECT_EQ(EscalaValores(c.maximo, c.minimo), c.esperada) << c.por_que;
}

// A chart of ten days with exits (series 1) and entries (series 2).
class GrafEst : public ::testing::Test {
protected:
    // Leaves the series in the order 2, 1, 0, front first: the balance in front and the exits at
    // the back. The tests on colours and clicks depend on that order.
    void SetUp() override
    {
        g_.Moneda = moEuros;
        g_.InvertirOrden();
        g_.Rango(QStringLiteral("01/03/2025"), QStringLiteral("10/03/2025"));
    }
    // Puts the k-th value on the k-th day of March and closes the filling. `AsignaPunto` numbers
    // the series 1 and 2, while `Valor`, the colours and the order count from 0; the balance is
    // never assigned, since it is exits less entries. Empty lists leave every point at zero.
    void Llenar(const QList<double> &salidas, const QList<double> &entradas, bool acumulado)
    {
        for (int k = 0; k < salidas.size(); ++k)
            g_.AsignaPunto(1, salidas[k], F(1 + k, 3, 2025));
        for (int k = 0; k < entradas.size(); ++k)
            g_.AsignaPunto(2, entradas[k], F(1 + k, 3, 2025));
        g_.Terminado(acumulado);
    }
    // Painting is what renews `UltimoDibujo`, so a test calls this before reading the drawing, and
    // again after each change. The format has no transparency, so a pixel can be compared directly
    // with a series' colour.
    QImage Imagen()
    {
        g_.show();
        QImage imagen(g_.size(), QImage::Format_RGB32);
        g_.render(&imagen);
        return imagen;
    }
    static QStringList Textos(const QList<TMarcaGrafico> &marcas)
    {
        QStringList t;
        for (const auto &m : marcas)
            t << m.texto;
        return t;
    }
    // Qt needs its application object before any widget is built. Members are built in order of
    // declaration, so this one has to stay above `g_`.
    struct ConAplicacion {
        ConAplicacion() { AplicacionDeWidgets(); }
    } aplicacion_;
    TGrafEst g_;
};

// Exits add up to 10 + 20 + 30 + 5 + 1 = 66 and entries to 10 x 2 = 20, so the last balance is 46.
// At the third point the exits have reached 60.
TEST_F(GrafEst, TheAccumulatedLastPointIsTheTotalOfEachSeries)
{
    Llenar({10, 20, 30, 0, 5, 0, 0, 0, 0, 1}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, true);
    g_.Disponer(false, {}, g_.size());
    EXPECT_DOUBLE_EQ(g_.Valor(0, 9), 66);
    EXPECT_DOUBLE_EQ(g_.Valor(1, 9), 20);
    EXPECT_DOUBLE_EQ(g_.Valor(2, 9), 46) << "the balance of the running sums";
    EXPECT_DOUBLE_EQ(g_.Valor(0, 2), 60);
    EXPECT_EQ(g_.Estado, TGrafEst::Dibujado);
    // A window is laid out again at each repaint; summing the sums once more would change the
    // figures, so the last point has to stay at 66.
    g_.Disponer(false, {}, g_.size());
    EXPECT_DOUBLE_EQ(g_.Valor(0, 9), 66) << "the sums are made once";
}

// Checks the drawing twice: the recorded coordinates against the values, and then a few pixels,
// which show that the areas are really painted in that order.
TEST_F(GrafEst, OffscreenShowsTheTicksTheAreasAndEachPointAtItsValue)
{
    // Exits rise to 170, entries stay at 40; the balance goes from -40 to 130.
    Llenar({0, 20, 40, 60, 80, 100, 120, 140, 160, 170}, {40, 40, 40, 40, 40, 40, 40, 40, 40, 40},
           false);
    const QImage imagen = Imagen();
    Guardar(&g_, QStringLiteral("grafest_diez_dias"));
    const TDibujoGrafEst &d = g_.UltimoDibujo();
    EXPECT_EQ(Textos(d.fechas),
              (QStringList{"01/03/25", "03/03/25", "06/03/25", "08/03/25", "10/03/25"}));
    // M = 170 gives 0 to 180 by 20, and the balance's -40 two steps below zero.
    EXPECT_EQ(Textos(d.pasos),
              (QStringList{"-40,00", "-20,00", "0,00", "20,00", "40,00", "60,00", "80,00", "100,00",
                           "120,00", "140,00", "160,00", "180,00"}));
    ASSERT_EQ(d.series.size(), 3);
    EXPECT_EQ(d.series[0].serie, 0) << "series 1 at the back";
    EXPECT_EQ(d.series[2].serie, 2) << "the balance in front";
    // The plot leaves 20 pixels above and 30 below, so its foot is at H - 30 and its height is H -
    // 50.
    const int H = g_.height(), PH = H - 50;
    const int y0 = d.lineaCero.y1();
    // The scale has 9 steps above zero and 2 below, 11 in all, so the zero line lies 2/11 of the
    // plot's height above its foot.
    EXPECT_EQ(y0, H - 30 - RedondearCoordenada(PH * 2.0 / 11));
    for (const TSerieDibujada &s : d.series) {
        ASSERT_EQ(s.puntos.size(), 10);
        // The 11 steps of 20 span 220. A value v lies v / 220 of the plot's height above the zero
        // line, or below it when negative, like the balance's first point at -40.
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(y0 - s.puntos[k].y(), RedondearCoordenada(PH * g_.Valor(s.serie, k) / 220.0))
                << "series " << s.serie << " point " << k;
    }
    // Where only the exits lie (above the entries and the balance), the image is navy; under
    // zero, between the balance and the line, the balance's colour; above everything, white.
    const QPoint salidas((d.series[0].puntos[9].x() + d.series[0].puntos[8].x()) / 2,
                         (d.series[0].puntos[9].y() + d.series[1].puntos[9].y()) / 2 + 2);
    // Halfway between the last two points the exits are at 165 and the balance at 125, while this
    // pixel is near 105. Both areas lie there, so the front one gives the colour.
    EXPECT_EQ(QColor(imagen.pixel(salidas)), TGrafEst::ColoresSerie[2])
        << "the balance (in front) covers the exits up to its own height";
    // Just under 170 and one pixel before the last point, well above the balance's 130: only the
    // exits reach it.
    const QPoint soloSalidas(d.series[0].puntos[9].x() - 1, d.series[0].puntos[9].y() + 3);
    EXPECT_EQ(QColor(imagen.pixel(soloSalidas)), TGrafEst::ColoresSerie[0]);
    // The balance starts at -40, so its area hangs from the zero line; no other series goes under
    // it.
    const QPoint bajoCero(d.series[2].puntos[0].x() + 2, y0 + 3);
    EXPECT_EQ(QColor(imagen.pixel(bajoCero)), TGrafEst::ColoresSerie[2]);
    // Two pixels under the plot's top, where the scale is near 180, above anything drawn.
    EXPECT_EQ(QColor(imagen.pixel(QPoint(200, 22))), QColor(Qt::white));
}

// The scale comes from all the series, hidden or not, so switching one off and on doesn't make the
// others jump.
TEST_F(GrafEst, HidingASeriesKeepsTheScale)
{
    Llenar({0, 20, 40, 60, 80, 100, 120, 140, 160, 170}, {40, 40, 40, 40, 40, 40, 40, 40, 40, 40},
           false);
    Imagen();
    // Kept as a copy, because the next painting replaces the drawing it was read from.
    const QStringList antes = Textos(g_.UltimoDibujo().pasos);
    g_.Mostrar({false, true, true});
    const QImage imagen = Imagen();
    const TDibujoGrafEst &d = g_.UltimoDibujo();
    EXPECT_EQ(Textos(d.pasos), antes);
    // The hidden series is left out of the list altogether, so index 0 is now the entries and
    // index 1 the balance.
    ASSERT_EQ(d.series.size(), 2);
    EXPECT_EQ(d.series[0].serie, 1);
    // Between where the exits reached (170) and the balance's top (130), right of the plot.
    const int y0 = d.lineaCero.y1(), PH = g_.height() - 50;
    const QPoint dondeEstabanLasSalidas(d.series[1].puntos[9].x() - 1,
                                        y0 - RedondearCoordenada(PH * 150 / 220.0));
    // Value 150 lay inside the exits, which reached 170, and is above the balance's 130. With the
    // exits hidden the background has to show through.
    EXPECT_EQ(QColor(imagen.pixel(dondeEstabanLasSalidas)), QColor(Qt::white));
}

// At each point the exits are 100, the entries 30 and the balance 70, so a spot near the zero line
// is inside all three areas.
TEST_F(GrafEst, AClickOnTheFrontSeriesWhereAreasOverlapSendsItBack)
{
    Llenar({100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
           {30, 30, 30, 30, 30, 30, 30, 30, 30, 30}, false);
    Imagen();
    const TDibujoGrafEst &d = g_.UltimoDibujo();
    const int y0 = d.lineaCero.y1();
    // Just above zero all three areas lie; the balance is in front.
    const QPoint punto(d.series[0].puntos[4].x(), y0 - 3);
    // Of the areas under a spot, the answer is the one in front.
    EXPECT_EQ(d.SerieEn(punto), 2);
    QTest::mouseClick(&g_, Qt::RightButton, {}, punto);
    EXPECT_EQ(g_.OrdenSeries, (std::array<int, 3>{2, 1, 0})) << "only the left button acts";
    QTest::mouseClick(&g_, Qt::LeftButton, {}, punto);
    // The clicked series goes from the front to the back and the other two move up keeping their
    // order: 2, 1, 0 becomes 1, 0, 2.
    EXPECT_EQ(g_.OrdenSeries, (std::array<int, 3>{1, 0, 2}));
    // The click changes the order; the drawing asked below has to be painted anew to follow it.
    const QImage imagen = Imagen();
    EXPECT_EQ(g_.UltimoDibujo().SerieEn(punto), 1) << "the entries are in front now";
    EXPECT_EQ(QColor(imagen.pixel(punto)), TGrafEst::ColoresSerie[1]);
}

// With nothing but zeros there is no scale to work out, so the steps and the series are skipped
// while the axes and the dates remain.
TEST_F(GrafEst, AllZerosDrawsTheAxesAndDatesOnly)
{
    Llenar({}, {}, false);
    const QImage imagen = Imagen();
    const TDibujoGrafEst &d = g_.UltimoDibujo();
    EXPECT_TRUE(d.ejes);
    EXPECT_EQ(d.fechas.size(), 5);
    EXPECT_FALSE(d.valores);
    EXPECT_TRUE(d.series.isEmpty());
    // The state stays at complete instead of moving on to drawn, as it does in the test with
    // accumulated values.
    EXPECT_EQ(g_.Estado, TGrafEst::Completo);
    g_.Inicia();
    // Inicia also drops the range, so not even the axes are left.
    EXPECT_FALSE(g_.Disponer(false, {}, g_.size()).ejes) << "blank after Inicia";
}

// One point makes no line to fill under, so its value is spread over the whole width of the plot.
TEST_F(GrafEst, AOneDayRangeIsABarAcrossThePlot)
{
    // Replaces the ten days set in `SetUp`.
    g_.Rango(QStringLiteral("05/03/2025"), QStringLiteral("05/03/2025"));
    g_.AsignaPunto(1, 50, F(5, 3, 2025));
    // Were this taken in, it would add to the only point there is and raise the scale.
    g_.AsignaPunto(1, 999, F(6, 3, 2025)); // outside: ignored
    g_.Terminado(false);
    const QImage imagen = Imagen();
    Guardar(&g_, QStringLiteral("grafest_un_dia"));
    const TDibujoGrafEst &d = g_.UltimoDibujo();
    EXPECT_EQ(g_.NumPuntos, 1);
    EXPECT_EQ(Textos(d.fechas), (QStringList{"05/03/25", "05/03/25"}));
    ASSERT_EQ(d.series.size(), 3);
    const QRect barra = d.series[0].area.boundingRect();
    // The plot starts at x 50 and is as wide as the widget less 70; the area begins one pixel
    // before it.
    EXPECT_EQ(barra.left(), 49);
    EXPECT_EQ(barra.right(), 50 + g_.width() - 70);
    // There are no entries, so the balance equals the exits at 50 and covers their bar completely.
    EXPECT_EQ(QColor(imagen.pixel(QPoint(60, d.lineaCero.y1() - 5))), TGrafEst::ColoresSerie[2]);
}

// The words pdftotext -bbox finds on a page, with their boxes in points.
struct Palabra {
    QString texto;
    QRectF caja;
};
// Has pdftotext write to its standard output and takes each word's box and text from the tags. If
// the program can't run, the list is empty, which the printing test checks first. Boxes are
// measured from the top left corner of the page, with y growing downwards.
QList<Palabra> Palabras(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression palabra(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Palabra> lista;
    for (auto m = palabra.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        // The fifth group is the text; the first four are left, top, right and bottom.
        lista.append(
            {w.captured(5), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                   QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
    }
    return lista;
}
// Returns the first word with exactly this text, or null. The pointer goes into the caller's list,
// so the list has to outlive it.
const Palabra *Buscar(const QList<Palabra> &palabras, const QString &texto)
{
    for (const Palabra &p : palabras)
        if (p.texto == texto)
            return &p;
    return nullptr;
}

// Prints to a real CUPS queue and measures the resulting PDF. Positions are given as shares of the
// page, so they hold for any paper size.
TEST_F(GrafEst, PrintedOnOneLandscapePageWithTitleAxesAndLegend)
{
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Graficos"), true));
    NombreImpresora = QStringLiteral("NoExiste"); // no such queue: the default one prints
    g_.setNombreSerie(0, QStringLiteral("Salidas"));
    g_.setNombreSerie(1, QStringLiteral("Entradas"));
    g_.setNombreSerie(2, QStringLiteral("Balance de más de diez"));
    // The same figures as in the offscreen test, so the printed scale also ends at 180,00.
    Llenar({0, 20, 40, 60, 80, 100, 120, 140, 160, 170}, {40, 40, 40, 40, 40, 40, 40, 40, 40, 40},
           false);
    g_.Imprimir(QStringLiteral("AGUA - Agua mineral (en Euros)"));
    // Starts a second job with an empty chart. The range is set again because Inicia clears it.
    g_.Inicia();
    g_.Rango(QStringLiteral("01/03/2025"), QStringLiteral("10/03/2025"));
    g_.Terminado(false);
    g_.Imprimir(QStringLiteral("Vacío (en Euros)"));
    const auto trabajos = servidor.Trabajos(QStringLiteral("Graficos"), 2);
    ASSERT_EQ(trabajos.size(), 2);
    EXPECT_EQ(trabajos[0].titulo, QStringLiteral("AGUA - Agua mineral (en Euros)"));

    const QList<Palabra> palabras = Palabras(servidor.Documento(trabajos[0].id));
    ASSERT_FALSE(palabras.isEmpty());
    // One landscape page: the page box from pdfinfo.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {servidor.Documento(trabajos[0].id)});
    info.waitForFinished(60000);
    const QString datos = QString::fromUtf8(info.readAllStandardOutput());
    // The line break after the 1 matters: without it "Pages: 10" would match too.
    EXPECT_TRUE(datos.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    const auto tam =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(datos);
    ASSERT_TRUE(tam.hasMatch());
    const double ancho = tam.captured(1).toDouble(), alto = tam.captured(2).toDouble();
    EXPECT_GT(ancho, alto) << "landscape";

    // Words are split at spaces, so the bracket belongs to the title's last word.
    const Palabra *euros = Buscar(palabras, QStringLiteral("Euros)"));
    ASSERT_TRUE(euros) << "the title";
    EXPECT_GT(euros->caja.top(), alto * 0.9) << "the title at the foot of the page";
    const Palabra *agua = Buscar(palabras, QStringLiteral("AGUA"));
    ASSERT_TRUE(agua);
    // Half way between the left of the first word and the right of the last is the middle of the
    // title.
    EXPECT_NEAR((agua->caja.left() + euros->caja.right()) / 2, ancho / 2, ancho * 0.02)
        << "centred across the page";
    // The legend: the names after their squares, in a row above the title; the third cut to 10.
    const Palabra *salidas = Buscar(palabras, QStringLiteral("Salidas"));
    const Palabra *entradas = Buscar(palabras, QStringLiteral("Entradas"));
    ASSERT_TRUE(salidas && entradas);
    // The legend is laid out in thirtieths of the page's width: names start at 7,5 and 14,5, seven
    // units from one to the next.
    const double N = ancho / 30;
    EXPECT_NEAR(salidas->caja.left(), N * 7.5, N * 0.3);
    EXPECT_NEAR(entradas->caja.left(), N * 14.5, N * 0.3);
    EXPECT_LT(salidas->caja.bottom(), euros->caja.top() + 2);
    // "Balance de más de diez" is cut to "Balance de", which is exactly ten characters, so its
    // last word can't be on the page.
    EXPECT_TRUE(Buscar(palabras, QStringLiteral("diez")) == nullptr) << "names cut to 10";
    // The axes: "180,00" at the top of the value axis, right-aligned at x 42 of 313; the first
    // date under the vertical axis.
    const Palabra *tope = Buscar(palabras, QStringLiteral("180,00"));
    ASSERT_TRUE(tope);
    // The page is treated as the window's 313 x 177 area enlarged: on it the value labels end at
    // 42 and the plot's top is at 20. The tolerance of 3 points leaves room for font metrics and
    // rounding.
    EXPECT_NEAR(tope->caja.right(), ancho * 42 / 313, 3);
    EXPECT_NEAR((tope->caja.top() + tope->caja.bottom()) / 2, alto * 20 / 177, 3);
    const Palabra *primera = Buscar(palabras, QStringLiteral("01/03/25"));
    ASSERT_TRUE(primera);
    EXPECT_NEAR((primera->caja.left() + primera->caja.right()) / 2, ancho * 50 / 313, 3);
    // The plot's foot is at 177 - 30 = 147, and the dates begin 5 units under it.
    EXPECT_NEAR(primera->caja.top(), alto * 152 / 177, 3);

    // All zeros: the axes and the dates only, no title and no legend.
    const QList<Palabra> vacio = Palabras(servidor.Documento(trabajos[1].id));
    QStringList textos;
    for (const Palabra &p : vacio)
        textos << p.texto;
    // Comparing every word of the page also shows what must be absent: a title, a legend or a
    // value label would lengthen the list.
    EXPECT_EQ(textos, (QStringList{"01/03/25", "03/03/25", "06/03/25", "08/03/25", "10/03/25"}));
}

} // namespace
