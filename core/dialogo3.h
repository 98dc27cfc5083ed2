// Unit Dialogo3: TVDialogo3, the base of the tax settlements.
//
// The status bar converts (Conversor and Convierte on: F5 and its currency panel switch pesetas
// and euros); Panel1 (290 wide) holds the dialog's controls in Cuerpo and, at its bottom left,
// the buttons "&Presentar" (default), "Ayuda" (disabled) and "Cancelar" (89 x 25), one above the
// other; Panel2 (240 wide, raised, with a border of 6) stands at the right.
#pragma once

#include "core/dialogo0.h"

class QPushButton;

class TVDialogo3 : public TVDialogo0 {
    Q_OBJECT
public:
    explicit TVDialogo3(QWidget *parent = nullptr);

    QWidget *Cuerpo; // in Panel1, above the buttons
    QPushButton *BtnAeat; // "&Presentar": default; accepts the dialog
    QPushButton *BtnAyuda; // disabled
    QPushButton *BtnCancelar; // Escape; rejects the dialog
    QFrame *Panel2; // 240 wide, at the right
};
