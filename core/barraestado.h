// Unit Korvel: the status bar of every dialog, record editor and browse window.
//
// TBarraDeEstado has three jobs:
// - the key-help panel (panel 0): a short text of the keys the focused control takes, in which
//   "\" toggles bold and "|" toggles bold and the symbol font ("Utilice |éê|, \RePág\");
// - the currency switch (panel 1, the rightmost 40 pixels, present while Conversor is on): it
//   shows "Ptas" or "Euros"; a click there, or F5 in the window (the dialog and editor bases),
//   switches the whole window between pesetas and euros: every numeric edit of the window with a
//   currency follows (core/editnum.h), and a record editor's record takes the new EURO value;
// - progress: a progress bar over the key-help panel during long work, also as the percentage of
//   a key between the first and last keys of an index. The work tests HayProgreso between
//   records and stops when it is gone; a click on the progress bar ends it (TerminarProgreso).
//
// The bar belongs to its window (the top-level window, or the form inside an MDI sub-window).
// Everything runs on the GUI thread.
#pragma once

#include "core/basico.h"

#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QString>

#include <optional>

namespace db {
class Table;
}

// A window whose record is edited through bound controls (the record editors). The currency
// switch of its bar first writes the focused control into its field, and sets the field EURO of
// a record being changed.
class TVentanaDeRegistro {
public:
    virtual ~TVentanaDeRegistro() = default;
    // The table of the record being edited; nullptr when none.
    virtual db::Table *TablaDeRegistro() const = 0;
};

// The percentage of a key between the first and the last key of an index: keys are compared by
// their first four characters after the prefix the first and last keys share, in index form
// (upper case, no accents, code page 850), as a number from 0 to 2^31 - 1.
class TRangoClaves {
public:
    // The first and the last key; a key equal to the one kept changes nothing.
    void ClaveInicial(const QString &clave);
    void ClaveFinal(const QString &clave);
    // The percentage of the key (RedondearEntero of the share times 100); none when the two keys
    // give the same number. A key outside the range gives a value outside 0..100.
    std::optional<int> Porcentaje(const QString &clave) const;
    // The number of a key after the common prefix (for tests).
    quint32 Numero(const QString &clave) const;

private:
    void Calcular();

    QString primera_, ultima_;
    int prefijo_ = 0;
    quint32 numeroPrimera_ = 0, numeroUltima_ = 0;
    qint64 intervalo_ = 0;
};

class TBarraDeEstado : public QStatusBar {
    Q_OBJECT
public:
    explicit TBarraDeEstado(QWidget *parent = nullptr);

    // The currency panel exists and the window's amounts follow the bar's currency. Turning it
    // on also turns Convierte on, turning it off turns Convierte off.
    bool Conversor() const { return conversor_; }
    void setConversor(bool on);
    // The user may switch the currency (click or F5).
    bool Convierte() const { return convierte_; }
    void setConvierte(bool on);
    // The current currency: true euros, false pesetas. Setting another value switches the window
    // (see the header); setting the same value only applies the display formats of the window's
    // bound numeric edits again (after a record was loaded). Throws what writing the focused
    // control or the field EURO throws; the window's event handler shows it.
    bool Euros() const { return euros_; }
    void setEuros(bool euros);
    // moNinguna without the converter; otherwise moEuros or moPesetas as Euros says.
    TMoneda MonedaActual() const;

    // The key-help text of panel 0, with its "\" and "|" markers.
    const QString &TextoAyuda() const { return ayuda_; }
    void setTextoAyuda(const QString &texto);

    // ---- Progress ----
    bool HayProgreso() const { return progreso_ != nullptr; }
    // Creates the progress bar over panel 0 when there is none; minimum, maximum, position at the
    // minimum.
    void IniciarProgreso(int minimo, int maximo);
    // Moves the progress bar when there is one.
    void PosicionProgreso(int posicion);
    // Removes the progress bar: also how the work is told to stop.
    void TerminarProgreso();
    // IniciarProgreso(0, 100).
    void IniciarPorcentaje();
    void ClaveInicial(const QString &clave) { rango_.ClaveInicial(clave); }
    void ClaveFinal(const QString &clave) { rango_.ClaveFinal(clave); }
    // Moves the percentage to the key's place between the first and last key (nothing when the
    // two keys give the same number, or without a progress bar).
    void ProgresoClave(const QString &clave);
    QProgressBar *BarraProgreso() const { return progreso_; }

    // The window the bar belongs to.
    QWidget *Dueno() const;
    // The rectangles of the two panels.
    QRect RectanguloPanel(int panel) const;

    QSize sizeHint() const override;

signals:
    // After every switch of the currency (OnCambiaMoneda).
    void cambiaMoneda();
    // Conversor or Convierte changed.
    void conversorCambiado();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    bool EnPanelMoneda(const QPoint &punto) const;
    void DibujarAyuda(QPainter &p, const QRect &r);

    bool conversor_ = false;
    bool convierte_ = false;
    bool euros_ = false;
    QString ayuda_;
    QPointer<QProgressBar> progreso_;
    TRangoClaves rango_;
};

// The Unicode symbol that stands for a character of the Wingdings font in key-help texts and
// labels ("é" the up arrow, "ê" the down arrow); a character without one is kept.
QChar SimboloWingdings(QChar c);
