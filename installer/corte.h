// The failure seam of the installation and the uninstallation: each of their writes outside the
// table engine (a file or folder put in place or removed, a registry key written or deleted, an
// item recorded) passes a point first, so that a test can kill the process there, as kill -9 or a
// power cut would, and check that running again leaves a sound state.
#pragma once

// Called before each write of the installation's and the uninstallation's own; nothing unless a
// TCorteInstalacion is armed.
void PuntoEscrituraInstalacion();

// Test seam: while one lives, `bien` points pass and the process kills itself (SIGKILL) at the
// next one.
class TCorteInstalacion {
public:
    explicit TCorteInstalacion(int bien);
    ~TCorteInstalacion();
    TCorteInstalacion(const TCorteInstalacion &) = delete;
    TCorteInstalacion &operator=(const TCorteInstalacion &) = delete;

    // How many points were passed while armed.
    static int Pasados();
};
