// Keyboard help: the text of the status bar's first panel that tells which keys the focused
// control takes (shown by TDM1::MostrarAyudaTeclado, core/dm1.h, whenever the focus moves).
//
// A control chooses its text through its tag: the dynamic property "Tag" (an integer, 0 when
// absent), r = Tag mod 1000:
//   r from 900: text r - 900, a blank and the control's tool tip (its hint);
//   r from 600: text r - 600, ". " and "\Ctrl+Intro\ disponible";
//   r from 300: text r - 300, ". " and "\Ctrl+Intro\ y \Alt+Intro\ disponibles";
//   below 300: text r.
// Text 0 means the control's kind chooses it (numeric edits by their sign and decimals, check
// boxes, tab widgets, buttons by their caption, list boxes, combo boxes, radio buttons, edits,
// and every control of a browse window by what the window allows). Every text ends with a full
// stop. A number outside the list (0 to 48), or a negative tag, gives no text at all. In the
// texts a key name stands between backslashes (drawn in bold) and arrows between vertical bars.
//
// Other markers the kinds read: a button is the window's cancel button with the property "Cancel"
// true, a help button with "Kind" "bkHelp"; a radio button belongs to a radio group when its
// parent has the property "Columns" (its column count) or is a group box of radio buttons only
// (its grid layout's column count, else one column).
#pragma once

#include <QString>

class QWidget;

// The 49 texts, numbered 0 to 48.
extern const QString TextosAyudaTeclado[49];

// A browse window as the keyboard help sees it (the browse-window base implements it).
class TAyudaFicheros {
public:
    virtual ~TAyudaFicheros() = default;
    // The window's "&Selección" button (a modal pick, or the companies browse) is enabled.
    virtual bool SeleccionHabilitada() const = 0;
    // The window's "&Modificar" button is enabled (the table is not empty).
    virtual bool ModificarHabilitado() const = 0;
};

// The control's "Tag" property (0 without one), and setting it.
int TagDe(const QWidget *control);
void FijarTag(QWidget *control, int tag);

// The help text of a control (see the header); empty for nullptr.
QString TextoAyudaTeclado(QWidget *control);
