// Unit DialogoGrafico: TVDialogoGraf, the base of the dialogs that chart statistics beside their
// figures (the article statistics, the profit chart).
//
// The chart GrafEst1 (listings/grafest.h) with its title band Panel4 under it and the colour
// legend (a raised swatch: its series is shown; a click on a swatch toggles its series), the
// period ("Fecha &inicial:", "Fecha &final:" with their date buttons), the three series boxes of
// "Contabilizar", "A&cumulado", "Agili&zar" (the running computation stops yielding to the window)
// and "I&mprimir" (the chart on one landscape page, with the title and the currency). The status
// bar converts between pesetas and euros; the chart's values follow its currency.
//
// A derived dialog gives the captions, puts its own controls into ColumnaControles (left),
// ColumnaResultados (under the chart) and Botones, and overrides Valida: check the inputs, enable
// the buttons and start or restart the computation. ValidaF forgets the last completed chart so
// the next computation cannot be skipped. The stepped computation itself is TCalculoPasos.
// GUI thread only.
#pragma once

#include "core/dialogo0.h"

#include <QDate>

#include <functional>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TGrafEst;
class TPasos;
class TRFecha;

// The stepped computation of the statistics dialogs: a state byte Paso names the next step;
// Calculando says a loop runs (only one does); between steps, while AtenderMensajes holds, the
// window answers (the runner returns to the event loop), and an input change only sets Paso
// (0 again, 255 when the inputs became invalid). Steps 250 (clear), 251 (close) and 255 (end)
// are the dialog's; a Paso no step handles goes to 251. A step that throws ends the loop (Paso
// 255) and the failure is shown.
class TCalculoPasos {
public:
    // paso: runs the step Paso names and sets Paso to the next one.
    TCalculoPasos(QObject *dueno, std::function<void()> paso);
    ~TCalculoPasos();
    TCalculoPasos(const TCalculoPasos &) = delete;
    TCalculoPasos &operator=(const TCalculoPasos &) = delete;

    int Paso = 0;
    bool Calculando() const { return calculando_; }
    bool AtenderMensajes = true;

    // Starts the loop (atender: yield to the window between steps); without yielding the loop
    // runs to its end here. Does nothing while a loop runs.
    void Calcular(bool atender);
    // Stops yielding: the rest of a running loop runs to its end here and now.
    void Agilizar();

private:
    bool Turno();
    TPasos *pasos_;
    std::function<void()> paso_;
    bool calculando_ = false;
};

class TVDialogoGraf : public TVDialogo0 {
    Q_OBJECT
public:
    explicit TVDialogoGraf(QWidget *parent = nullptr);

    // ---- Components ----
    QGroupBox *GroupPeriodo;
    QLineEdit *Edit3, *Edit4; // initial and final date
    TRFecha *RFecha1, *RFecha2;
    QGroupBox *GroupContabilizar;
    QCheckBox *CheckSal, *CheckEnt, *CheckBal; // series 1, 2, 3
    TGrafEst *GrafEst1;
    QLabel *Panel4; // the chart's title
    QPushButton *PanelSal, *PanelEnt, *PanelBal; // the legend's swatches
    QLabel *Label6, *Label7, *Label8; // their names
    QPushButton *BtnAgilizar, *BtnImpGraf, *BtnOK, *BtnAyuda;
    QCheckBox *CheckBox1; // "A&cumulado"

    // The period of the last completed chart; a computation for the same inputs ends at once.
    QDate UltimaFechaInicial, UltimaFechaFinal;
    bool AtenderMensajes = true;

    // Forgets the last completed chart, then Valida.
    void ValidaF();
    // The derived dialog checks its inputs, enables its buttons and (re)starts its computation.
    virtual void Valida() {}
    // The chart shows the series whose boxes are ticked.
    void MostrarSeries();
    // "I&mprimir": the chart printed with Panel4's title and " (en Euros)" or " (en Ptas)".
    void BtnImpGrafClick();
    // The title printed under the chart.
    QString TituloImpreso() const;
    virtual void BtnAgilizarClick();
    // The currency switch of the status bar: the chart's currency, then ValidaF.
    virtual void BarraDeEstado1CambiaMoneda();

protected:
    // Left of the chart, above the period; under the chart's legend; the row of buttons.
    QVBoxLayout *ColumnaControles;
    QVBoxLayout *ColumnaResultados;
    QHBoxLayout *Botones;
    void AlMostrar() override;

private:
    void Muestra(QPushButton *panel, QCheckBox *caja);
};
