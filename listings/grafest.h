// Unit Grafesta: TGrafEst, the statistics chart.
//
// Three series of amounts over a date range drawn as filled areas over a date axis and a value
// axis in a currency: series 1 and 2 are fed by the dialog (AsignaPunto), series 3 is always
// their balance (1 minus 2, point by point). Ranges of up to 50 days have one point per day;
// longer ranges spread their days over 50 points. The chart draws on screen and on one printed
// landscape page from one laid-out drawing (TDibujoGrafEst, made by Disponer): screen, paper and
// the tests read the same ticks, texts, points, title and legend. A left click on a series area
// sends that series to the back.
//
// Calling order of a computation: Inicia, Rango, any number of AsignaPunto, Terminado; Mostrar at
// any time; Imprimir once Terminado has been called. GUI thread only.
#pragma once

#include "core/basico.h"

#include <QColor>
#include <QDate>
#include <QLine>
#include <QList>
#include <QPolygon>
#include <QRect>
#include <QWidget>

#include <array>

class QPainter;

// A tick of an axis with its text: the tick's line and the point the text hangs from (date axis:
// the middle of the text's top; value axis: the right end of the text's middle).
struct TMarcaGrafico {
    QLine raya;
    QString texto;
    QPoint ancla;
};

// One series as drawn: its number (0..2), colour, points (one per value) and the area they close
// with the zero line (for a one-point series, the bar's rectangle).
struct TSerieDibujada {
    int serie = 0;
    QColor color;
    QList<QPoint> puntos;
    QPolygon area;
    bool barra = false;
};

// Everything one drawing of the chart puts on its device, in the device's pixels.
struct TDibujoGrafEst {
    bool imprimiendo = false;
    QRect fondo; // filled white on screen
    bool ejes = false; // Estado is not 0
    QLine ejeVertical, ejeHorizontal;
    int anchoEjes = 1;
    QList<TMarcaGrafico> fechas;
    bool valores = false; // the value axis, the areas and the zero line (values not all 0)
    QList<TMarcaGrafico> pasos;
    QList<QLine> rejilla;
    QLine lineaCero;
    QList<TSerieDibujada> series; // back to front, visible ones only
    // Printed only: the title (its top centre) and the legend's squares and names.
    QString titulo;
    QPoint anclaTitulo;
    std::array<QRect, 3> cuadros{};
    std::array<QPoint, 3> anclasNombres{}; // left end of each name's middle
    bool leyenda = false;
    int anchoLeyenda = 1;
    // The series under a point: the front-most visible area holding it; -1 when none.
    int SerieEn(const QPoint &punto) const;
};

class TGrafEst : public QWidget {
    Q_OBJECT
public:
    explicit TGrafEst(QWidget *parent = nullptr);

    enum : quint8 { Blanco = 0, RangoFijado = 1, Completo = 2, Dibujado = 100 };
    static constexpr int MaxPuntos = 50;
    static const std::array<QColor, 3> ColoresSerie;

    // ---- The computation ----
    // Converts both "dd/mm/yyyy" texts, Dias := days of the range counting both ends, NumPuntos
    // := min(Dias, 50), NumSeries := 3, then Dimensionar. REQUIRES: final not before inicial.
    void Rango(const QString &fechaInicial, const QString &fechaFinal);
    void Rango(const QDate &fechaInicial, const QDate &fechaFinal);
    // Zeroes every value; Estado := 1; repaint.
    void Dimensionar();
    // Adds the value to the point of the date in series 1..3. A date outside the range, or a
    // series out of 1..3, is ignored.
    void AsignaPunto(int serie, double valor, const QDate &fecha);
    // The values are complete: Estado := 2, Acumulado := acumulado; repaint.
    void Terminado(bool acumulado);
    // Estado := 0 (a blank white area); repaint.
    void Inicia();
    // The series shown (the first three elements); repaint. The scale does not change.
    void Mostrar(const std::array<bool, 3> &visibles);
    // The balance in front and series 1 at the back.
    void InvertirOrden();

    // ---- Drawing ----
    // Lays the drawing out for a device of that size (on screen the widget's size): with
    // imprimiendo the screen coordinates are scaled to the page and the title and legend placed.
    // The first layout after Terminado makes the values running sums when Acumulado (Estado
    // becomes 100); every layout recomputes the balance.
    TDibujoGrafEst Disponer(bool imprimiendo, const QString &titulo, const QSize &pagina);
    // Draws the chart on the painter: on screen the widget's area, when printing `pagina` (the
    // page's size in the painter's units, from its origin).
    void Dibuja(QPainter &canvas, bool imprimiendo, const QString &titulo, QSize pagina = {});
    // The drawing last painted on screen.
    const TDibujoGrafEst &UltimoDibujo() const { return ultimo_; }

    // One landscape page with the chart and the title, sent to the program's printer
    // (NombreImpresora), or to the default queue when no queue has that name; the print job's
    // title is the title. The hourglass shows meanwhile. A refused job throws EQuantoria with the
    // reason.
    void Imprimir(const QString &titulo);

    // ---- State ----
    std::array<double, 3 * MaxPuntos> Valores{};
    int NumSeries = 0;
    int NumPuntos = 0;
    double ValorMaximo = 0, ValorMinimo = 0;
    quint8 Estado = Blanco;
    QDate FechaInicial, FechaFinal;
    int Dias = 0;
    bool Acumulado = false;
    std::array<bool, 3> Visible{true, true, true};
    std::array<int, 3> OrdenSeries{0, 1, 2}; // [2] drawn first (back), [0] last (front)
    TMoneda Moneda = moNinguna;

    // Series names for the printed legend (up to 10 characters; longer ones are cut).
    QString NombreSerie(int serie) const { return nombres_.at(serie); }
    void setNombreSerie(int serie, const QString &nombre);

    // The value of point k of series s (0-based) as stored.
    double Valor(int serie, int punto) const { return Valores[serie * NumPuntos + punto]; }

signals:
    // A series was sent to the back by a click.
    void ordenCambiado();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void Pintar(QPainter &p, const TDibujoGrafEst &d) const;
    std::array<QString, 3> nombres_;
    TDibujoGrafEst ultimo_;
};
