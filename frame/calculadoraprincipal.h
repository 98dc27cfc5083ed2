// The main window's pocket calculator: the item "&Calculadora..." of "O&tros".
//
// It opens the calculator (core/calculadora.h) on zero as a tool window owned by the main window,
// where the user left it the last time on this workstation. The place is the window's left and
// top on the desktop, kept as the integers "X" and "Y" of section "Calculadora" of the program
// INI (FicheroIni). With no place kept, or with a place on no screen (a display taken away since),
// it opens at the left of the activity tabs, just above them. Everything runs on the GUI thread.
#pragma once

class QPoint;
class TVCalculadora;
class TVQN;

// Where the calculator opens by default: the client origin of the main window's activity tabs
// (where they stand when hidden: under the MDI area) less the calculator's height.
QPoint PosicionCalculadoraPorOmision(const TVQN &principal, const TVCalculadora &calculadora);

// Runs the calculator modally from 0 at its kept place, then writes its final place back into
// the program INI, however it was closed; the result is not used. Without a program INI loaded
// it opens at the default place and nothing is written. A program INI that cannot be saved shows
// its error after the calculator has closed.
void AbrirCalculadora(TVQN &principal);

// Registers AbrirCalculadora as the action of "Calculadora1" (the main window records the item
// for "Repetir la última opción"). Called once at start-up, before the main window is made.
void RegistrarCalculadora();
