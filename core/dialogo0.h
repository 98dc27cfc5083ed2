// Unit Dialogo0: TVDialogo0, the dialog with a status bar and the F5 key.
//
// Under the dialog's panel (Panel1, lowered) stands the status bar BarraDeEstado1
// (core/barraestado.h), without converter unless a descendant turns it on. F5 anywhere in the
// dialog switches the displayed currency when the bar has a converter the user may switch. Design
// size 530 x 342, the bar 19 pixels high.
#pragma once

#include "core/ventanas.h"

class QFrame;
class QHBoxLayout;
class QShortcut;
class TBarraDeEstado;

class TVDialogo0 : public TVentana {
    Q_OBJECT
public:
    explicit TVDialogo0(QWidget *parent = nullptr);

    // F5 in the dialog: when the bar has Conversor and Convierte, toggles its Euros (a failure is
    // shown with MostrarFallo) and returns true; any other key, or a bar without converter,
    // returns false and the key goes on.
    bool FormKeyDown(int tecla);

    TBarraDeEstado *BarraDeEstado1;
    QFrame *Panel1; // the dialog's panel, lowered; TVDialogo0 gives it no layout

protected:
    QHBoxLayout *Paneles; // Panel1 (and TVDialogo3's Panel2) over the bar

private:
    QShortcut *f5_;
};
