// The dialog "Clientes/proveedores que superan cantidad": the conditions, the scan of the period
// in small steps from the event loop (TReunirMayores on TPasos) with its progress in the status
// bar, then the listing TLMay. "Cerrar", closing the dialog or a click on the progress bar stops a
// scan, and nothing is listed. Made once and kept by the main window.
#pragma once

#include "output/dialogo2.h"
#include "treasury/mayores.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TEditNum;
class TPasos;
class TRFecha;
class TRNumero;

class TVMayores : public TVDialogo2 {
    Q_OBJECT
public:
    explicit TVMayores(QWidget *parent = nullptr);
    ~TVMayores() override;

    std::unique_ptr<TListado> CrearListado() override;
    // Runs the scan, then the inherited output with its result; ignored while a scan runs.
    void Listar(bool publicar, bool segundo) override;
    // The choices as the scan takes them.
    TPeticionMayores Peticion() const;
    bool Examinando() const;
    // Both dates normalised; the quarterly breakdown enabled only for 01/01 to 31/12 of a year.
    void FechaChange();
    void Valida();
    // Stops a scan; nothing is listed.
    void Detener();

    QRadioButton *Clientes, *Proveedores;
    QLineEdit *FechaInicial, *FechaFinal;
    QCheckBox *CheckDesglosar;
    TRFecha *RFechaInicial, *RFechaFinal; // the calendars of the dates
    TEditNum *EditCantidad;
    TRNumero *RCantidad; // the calculator of the amount
    QLabel *Label4, *Label5; // "Si lo que desea es imprimir el modelo 347, " "pinche aquí."

protected:
    void showEvent(QShowEvent *evento) override;
    void reject() override;

private:
    void Terminar(bool listar);

    TPasos *pasos_;
    std::unique_ptr<TReunirMayores> reunir_;
    TPeticionMayores peticion_; // of the scan running or last done
    QList<TParteMayor> partes_;
    bool publicar_ = false, segundo_ = false;
};

// Registers the item "Mayores1" of the main menu to open TVMayores.
void RegistrarMayores();
