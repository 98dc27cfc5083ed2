// Unit Dialogo1: TVDialogo1, the dialog with "Aceptar", "Ayuda" and "Cancelar".
//
// The three buttons (81 x 25) stand at the bottom left of Panel1; "Ayuda" is visible and disabled
// (no help content exists). The dialog's controls go into Cuerpo, above them.
#pragma once

#include "core/dialogo0.h"

class QPushButton;

class TVDialogo1 : public TVDialogo0 {
    Q_OBJECT
public:
    explicit TVDialogo1(QWidget *parent = nullptr);

    QWidget *Cuerpo; // the dialog's controls, above the buttons
    QPushButton *BtnAceptar; // default; accepts the dialog
    QPushButton *BtnAyuda; // disabled
    QPushButton *BtnCancelar; // Escape; rejects the dialog
};
