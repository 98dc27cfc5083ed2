// The notice of a record-lock wait: a small modal box without caption bar, centred on the screen,
// with the table's line, "Esperando desbloqueo..." in maroon and a "Cancelar" button. While it is
// up the hourglass cursor is shown and only the box takes input: other windows get no input, no
// timer of the program fires, and network sockets are left alone.
#pragma once

#include "core/bloqueored.h"

#include <memory>

class QDialog;

// The box as a wait notice. REQUIRES: a QApplication exists.
std::unique_ptr<TEsperaBloqueo> CrearVentanaEspera();

// The notice a wait uses when no maker is installed: the box when the program has a
// QApplication, otherwise a plain pause that never cancels.
std::unique_ptr<TEsperaBloqueo> CrearEsperaPorOmision();

// The box of the wait now shown, or nullptr (for tests that press its button).
QDialog *VentanaEsperaActiva();
