// Unit Calend: the month calendar, a 7 × 7 grid of Spanish day letters and up to six weeks.
//
// Row 0 holds the day letters ("DLMXJVS" from the first column's weekday on); rows 1 to 6 the
// days of the month, laid out so that day 1 is always in row 1. The column of Sundays is drawn
// white on red below the header. The current cell is the calendar date's day; the user moves it
// with the mouse or the arrow keys, only onto cells that hold a day and only while the calendar
// is not read-only. Today is the program clock's (core/reloj.h). GUI thread only.
#pragma once

#include <QDate>
#include <QPoint>
#include <QWidget>

#include <functional>

class TCalend : public QWidget {
    Q_OBJECT
public:
    // Asked for each day cell when set: true draws the day in bold.
    using TDiaResaltadoEvent = std::function<bool(TCalend *sender, const QDate &fecha)>;

    // On today (UseCurrentDate true), weeks from Sunday (StartOfWeek 0).
    explicit TCalend(QWidget *parent = nullptr);

    // ---- The date ----
    QDate Fecha() const { return fecha_; }
    // The date becomes the value, the month is laid out and OnChange fires.
    void FijarFechaCalendario(const QDate &fecha);
    // Day 3, month 2, year 1; any other index reads -1.
    int Parte(int indice) const;
    // Sets a part: values below 1, a month above 12, a day above the days of the month and an
    // unchanged value are ignored. Otherwise the date is rebuilt (a day past the end of the new
    // month or year becomes its last day), UseCurrentDate turns false, the month is laid out again
    // and OnChange fires.
    void FijarParte(int indice, int valor);
    int Day() const { return Parte(3); }
    int Month() const { return Parte(2); }
    int Year() const { return Parte(1); }
    void setDay(int v) { FijarParte(3, v); }
    void setMonth(int v) { FijarParte(2, v); }
    void setYear(int v) { FijarParte(1, v); }

    // One month back or forward, the day cut to the length of the new month; OnChange fires.
    void MesAnterior();
    void MesSiguiente();
    // One year back or forward, 29 February becoming 28 first; OnChange fires.
    void AnoAnterior();
    void AnoSiguiente();
    // Days of the date's month.
    int DiasMesCalendario() const;

    // ---- Settings ----
    // The weekday of the first column, 0 Sunday to 6 Saturday; the month is laid out again.
    int StartOfWeek() const { return inicioSemana_; }
    void setStartOfWeek(int dia);
    // Setting it to true makes the date today.
    bool UseCurrentDate() const { return usarHoy_; }
    void setUseCurrentDate(bool usar);
    // While true the user cannot move the current cell.
    bool ReadOnly() const { return soloLectura_; }
    void setReadOnly(bool on) { soloLectura_ = on; }
    void setOnDiaResaltado(TDiaResaltadoEvent evento);

    // ---- Cells ----
    // The text of a cell: a day letter in row 0, the day number in rows 1 to 6 (empty outside the
    // month).
    QString TextoDiaCelda(int columna, int fila) const;
    // The current cell (column, row).
    QPoint CeldaActual() const { return celda_; }
    // The user selects a cell: true when it held a day and the calendar is not read-only (the
    // day then becomes the cell's); false otherwise, nothing changed.
    bool SeleccionarCelda(int columna, int fila);
    // The cell under a point of the widget; (-1, -1) outside the grid.
    QPoint CeldaEn(const QPoint &punto) const;
    QRect RectanguloCelda(int columna, int fila) const;
    // True when the cell is drawn bold (OnDiaResaltado said so).
    bool CeldaResaltada(int columna, int fila) const;

signals:
    // After every change of the date.
    void OnChange();
    void dobleClic();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QSize sizeHint() const override;

private:
    int DiaDeCelda(int columna, int fila) const;
    void Maquetar();
    void CambiarFecha(const QDate &fecha, bool maquetar);

    QDate fecha_;
    int inicioSemana_ = 0;
    bool usarHoy_ = true;
    bool soloLectura_ = false;
    int desplazamiento_ = 0; // added to a cell's position to give its day
    QPoint celda_;
    TDiaResaltadoEvent resaltado_;
};
