// Unit Puertos: raw bytes to a port of the workstation (the customer pole display, the cash
// drawer, text-mode printing), one port at a time, on the GUI thread.
//
// A port is named as formats and settings name it ("COM1", "LPT2"; empty means "LPT1") and reaches
// its device through the port table of the program INI (platform/ports/porttable.h). A name
// beginning with "C" or "c" is a serial port, which takes the mode string of that table before
// anything is written. Bytes go out without blocking the program: a device that takes nothing
// for 1000 ms shows the port window (the title and port in its caption, an animation, "Cancelar");
// the same byte is tried again until it goes through or the user cancels, and after Cancelar the
// rest is dropped without a message. Pair every AbrirPuerto with CerrarPuerto (TPuertoAbierto
// does it).
#pragma once

#include "core/errores.h"

#include <QByteArray>
#include <QString>

class QWidget;

// A port that cannot be used: its text names the port and says why, in Spanish.
class EPuerto : public EQuantoria {
public:
    explicit EPuerto(const QString &mensaje) : EQuantoria(mensaje) {}
};

// Opens the port and makes its window (shown at once only when `mostrar`); clears the cancel
// flag. Throws EPuerto, with nothing open and no window, when the name is not a port of this
// workstation, its device cannot be opened, or the serial settings of the port are not valid or
// are refused by the device. A port left open is closed first.
void AbrirPuerto(const QString &puerto, const QString &titulo, bool mostrar);
// Writes the bytes in order (nothing once cancelled, or when no port is open).
void EscribirPuerto(QByteArrayView bytes);
// Closes the port and frees its window; nothing when none is open.
void CerrarPuerto();
// True once the user pressed Cancelar (and until the first AbrirPuerto of the process).
bool PuertoCancelado();
// The window of the open port (shown or not); null when no port is open.
QWidget *VentanaPuerto();

// Opens a port for a scope and closes it at every exit.
class TPuertoAbierto {
public:
    TPuertoAbierto(const QString &puerto, const QString &titulo, bool mostrar)
    {
        AbrirPuerto(puerto, titulo, mostrar);
    }
    ~TPuertoAbierto() { CerrarPuerto(); }
    TPuertoAbierto(const TPuertoAbierto &) = delete;
    TPuertoAbierto &operator=(const TPuertoAbierto &) = delete;
};
