// Unit Grafesta, its window-free half: where the statistics chart puts its points, its date labels
// and its value steps.
//
// The chart (listings/grafest.h) spreads the days of a range over at most 50 points per series,
// labels its date axis with days, months or years as the range's length asks, and scales its value
// axis in round steps around zero. These rules are plain functions so that the widget, the printed
// page and the tests agree on every coordinate.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

// rnd(x): x rounded half away from zero (RedondearEntero), as every coordinate of the chart.
int RedondearCoordenada(double valor);

// The index, within its series, of the point of a date: with e the days from `inicial` to the date
// counting both ends (1 for the first day), rnd((e - 1) x (puntos - 1) / (dias - 1)); 0 when the
// range has one day. -1 for a date outside the range (the chart ignores it).
// REQUIRES: puntos = min(dias, 50), dias >= 1.
int PuntoDeFecha(const QDate &fecha, const QDate &inicial, int dias, int puntos);

// A label of the date axis: the tick's offset from the vertical axis (0 .. ancho) and its text.
struct TEtiquetaFecha {
    int desplazamiento = 0;
    QString texto;
    bool operator==(const TEtiquetaFecha &) const = default;
};

// The short month name, "ene" to "dic", whatever the machine's language.
QString MesCorto(int mes);

// How wide a label's text is drawn, in pixels of the axis.
using TAnchoTexto = std::function<int(const QString &)>;

// The labels of the date axis of a range drawn `ancho` pixels wide: up to 50 days, five (or as
// many as days) "dd/mm/yy" dates spread evenly; up to 366 days, the ends as "dd/mm/yy" and the
// first day of each month between them by its short name (a month starting fewer than 15 days
// after the start, or a last month whose first day is fewer than 15 days before the end, left
// out); up to 7300 days, the same with the years ("yyyy", 100 days); beyond, none.
// Each text is centred on its tick; a label between the ends whose text, measured by
// `anchoTexto`, would come closer than EspacioEntreFechas to the text of either end's date is
// left out too, so the ends always read whole. Without a measure the texts count as points.
// REQUIRES: final not before inicial.
QList<TEtiquetaFecha> EtiquetasFecha(const QDate &inicial, const QDate &final, int ancho,
                                     const TAnchoTexto &anchoTexto = {});
// The blank pixels kept between the text of an end's date and the label beside it.
constexpr int EspacioEntreFechas = 3;

// The value axis: `paso` the value of one step, `arriba` the steps above zero and `abajo` those
// below. The axis spans paso x (arriba + abajo).
struct TEscalaValores {
    qint64 paso = 1;
    int arriba = 0;
    int abajo = 0;
    bool operator==(const TEscalaValores &) const = default;
};

// The scale for the largest and smallest values of a chart (maximo >= 0 >= minimo, not both 0):
// the step is the power of ten of the larger magnitude (1 under 1; a tenth of it when the
// magnitude is under twice the power and the power is above 10), the steps rounded up to cover
// both sides, and doubled (with half the steps) when more than 15 would be drawn. 170 gives 0 to
// 180 in steps of 20. The step is a 64-bit integer: magnitudes up to 10^18 scale.
TEscalaValores EscalaValores(double maximo, double minimo);
