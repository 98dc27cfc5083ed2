// The dialog "Plazos pagados o pendientes": the conditions of the instalments listing (TLPla,
// treasury/lplazos.h). Made once and kept by the main window.
#pragma once

#include "output/dialogo2.h"
#include "treasury/listplazos.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TRBase;

class TVListPla : public TVDialogo2 {
    Q_OBJECT
public:
    explicit TVListPla(QWidget *parent = nullptr);

    std::unique_ptr<TListado> CrearListado() override;
    // The choices as the listing takes them.
    TPeticionPlazos Peticion() const;
    // The output buttons follow the choices (see the dialog's rules).
    void Valida();

    QRadioButton *Pagados, *Pendientes;
    QRadioButton *Ingresos, *Gastos, *Albaranes;
    QRadioButton *RadioButton3, *RadioButton4; // every document / one: Edit2
    QLineEdit *Edit2;
    TRBase *RBase1; // looks up the kind's documents
    QGroupBox *GroupBox1; // "Clientes" or "Proveedores"
    QRadioButton *RadioButton1, *RadioButton2; // every party / one: Edit1
    QLineEdit *Edit1;
    TRBase *RBase2; // looks up customers or suppliers: their fiscal name
    QLineEdit *Edit3, *Edit4; // initial and final date
    QCheckBox *CheckResaltar, *CheckOmitir;

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void CambioTipo();
};

// Registers the item "ListPla1" of the main menu to open TVListPla.
void RegistrarListadoPlazos();
