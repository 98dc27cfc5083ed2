// Windows laid out at fixed positions grow to what their contents need with the machine's fonts:
// a caption, check box or option whose text is wider than its room widens up to the next control
// on its right, and every panel, box and tab page grows to hold its controls, up to the window.
// Windows laid out by Qt's layouts already do this; their fixed-position parts are grown here too.
// GUI thread only.
#pragma once

class QWidget;

// Grows the window's contents as said above, and the window to hold them.
void AjustarAContenido(QWidget *ventana);
