// What the program registers before its main window is made: the windows and actions behind the
// menu items (frame/lanzadores.h), the printers' services, the format editor and the preview. The
// program calls it once at start-up; the test that opens every window calls it too, so a window
// registered here is opened by that test without being named in it.
#pragma once

// Registers every option's window or action and installs the printing services. The document
// printers are made apart (CrearImpresores), as they live as long as the run.
void RegistrarQuantoria();
