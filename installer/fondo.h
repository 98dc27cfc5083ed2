// Unit Fondo: the background window of the installer, maximised and without a caption bar, with
// the maker's name, the large "Quantoria 5" and a vertical gradient from a pale blue at the top
// to a deep blue at the bottom, painted in bands. Once shown it opens the wizard modally over
// itself and closes when the wizard ends, which ends the program.
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

// One band of the gradient: from y down alto pixels, in its colour.
struct TBandaFondo {
    int y = 0;
    int alto = 0;
    QColor color;
};

// The bands for a window of that height on a display of that colour depth (bits per pixel): c =
// the height capped at 250, 50 on an 8-bit display, 4 below 8 bits; bands 0 to c (c + 1), band f
// from f * (height / c + 1) down (height / c + 1) pixels, each colour component
// start - ((100 * f / c) * (start - end)) / 100 in integer arithmetic, from RGB(245, 250, 255) to
// RGB(13, 33, 100). None for a height below 1.
QList<TBandaFondo> BandasFondo(int alto, int profundidad);

class QLabel;

class TVFondo : public QWidget {
    Q_OBJECT
public:
    // asistente runs the wizard modally with the background as its owner; the background closes
    // after it returns.
    explicit TVFondo(std::function<void(QWidget *fondo)> asistente, QWidget *parent = nullptr);

    QLabel *LProg, *LCinco, *LVersion;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::function<void(QWidget *)> asistente_;
    bool lanzado_ = false;
};
