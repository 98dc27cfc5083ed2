// The modes of what the installer makes: folders 0755 and files 0644 (0755 for the programs,
// which the install archives mark), whatever the umask of the process that runs it, so that the
// programs and the data root are readable by every account of the computer and writable by the
// installing one alone. Extracted files get their modes set one by one (installer/archivos.h);
// this mask covers the rest: folders, the data root's templates and tables, the settings, the
// registry store, the launchers and the record of the installation.
#pragma once

// For its lifetime the process's umask is 022; the previous one comes back at its end. The umask
// is the process's: what another thread makes meanwhile gets it too.
class TMascaraInstalacion {
public:
    TMascaraInstalacion();
    ~TMascaraInstalacion();
    TMascaraInstalacion(const TMascaraInstalacion &) = delete;
    TMascaraInstalacion &operator=(const TMascaraInstalacion &) = delete;

private:
    unsigned anterior_;
};
