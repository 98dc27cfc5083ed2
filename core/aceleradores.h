// The accelerators of a window's captions: a label whose caption marks a letter with "&" gives
// the focus to a control, the one that follows it in the window's tab order when the window did
// not name one, so that the letter is underlined and Alt with it works instead of the "&" being
// shown as written. GUI thread only.
#pragma once

class QString;
class QWidget;

// Whether the caption marks a letter as its accelerator ("&&" is a written "&").
bool TieneAcelerador(const QString &texto);

// Gives each label of the window (and of its children) whose caption has an accelerator and no
// control its control: the first control after the label in the tab order that takes the focus
// by Tab. A label with no such control keeps none.
void CompletarAceleradores(QWidget *ventana);
