// The start of Quantoria: from the program's main to the main window's message loop and back.
//
// In order: the units' start-up (the program INI with its data root, the shared lists), the
// frame's own menu items registered (frame/lanzadores.h), the single
// running copy (a second start brings the first copy's main window forward and ends), the splash
// that runs the start-up stages on its status line (the workstation update check, the main
// window, the data module, the companies table made when missing, the companies window), the main
// window enabled, the accounting program looked for, the welcome without companies, the message
// loop; at the end the program INI written back and the network lock table released. A failure
// that makes running impossible shows its message and ends the program cleanly: no window stays
// open.
#pragma once

class QApplication;
class TVAcerca;

// Sets the organisation and application names (from which the program's writable folder is
// derived) and loads Qt's own Spanish texts. Call once, right after the QApplication is made.
void PrepararAplicacion(QApplication &aplicacion);

// Registers the main window's own options (deleting a fiscal year, the options, optimising, the
// calculator) with the launchers; EjecutarQuantoria calls it.
void RegistrarMarco();

// The whole run after PrepararAplicacion; returns the process's exit code (0 also when another
// copy was brought forward, 1 after a start-up failure).
int EjecutarQuantoria();

// The stages the splash runs (its FormActivate), writing each on its status line: the workstation
// update check, the main window TVQN, the data module DM1, the companies table EMPRESA made from
// its template when missing, the companies window (the item "&Empresas", when registered), and
// the main window shown, disabled while the splash waits. Throws what the stages throw.
void EtapasArranque(TVAcerca &splash);
