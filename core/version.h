// The suite's version, and the version file the installation leaves in the data root.
//
// A workstation compares its own version with the one of the installation on the server (the
// data root's version file) at start-up: a newer server version of the same major number means
// this workstation should be updated. The file holds one line "major.minor.release" (UTF-8);
// a missing or unreadable file reads as 0.0.0, which is never newer.
#pragma once

#include <QByteArray>
#include <QString>

struct TVersion {
    int Mayor = 0;
    int Menor = 0;
    int Revision = 0;
    bool operator==(const TVersion &) const = default;
};

// The version of this build of the suite.
TVersion VersionPrograma();

// The name of the version file in the data root.
inline const QString FicheroVersionRaiz = QStringLiteral("QUANTORIA.VER");

// The bytes of a version file for the version: "5.0.0\n".
QByteArray TextoVersionRaiz(const TVersion &version);
// The version read from the version file of the folder (found in any letter case); 0.0.0 when the
// file is missing, cannot be read or does not begin with three numbers joined by ".".
TVersion LeerVersionRaiz(const QString &dirRed);

// True when the server's version is newer than this one by the workstation update rule: the same
// major number, and a higher minor number, or the same minor number and a higher release number.
// A different major number never counts as newer.
bool VersionMasNueva(const TVersion &servidor, const TVersion &local);
