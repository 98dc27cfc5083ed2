// What is already installed on this computer, read once when the installer starts: the product's
// program folder and mode, the folders of the maker's shared modules and the installation root,
// from the registry (the machine-wide store and the user's, as every program reads them).
#pragma once

#include "installer/procs.h"

#include <QChar>
#include <QString>

#include <array>

struct TInstalacionDetectada {
    // The product's key names a program folder where the program "quantoria" can be read.
    bool instalado = false;
    TVersionFichero version{0, 0, 0, 0}; // of that program (its manifest); zeros when not installed
    QString carpetaPrograma; // "Directorio" of \SOFTWARE\Verozera\Zidividir 5, without a final "/"
    // The first letter of its "Versión" (M, S or P); '?' when the key is there but the program is
    // not; none (null) without the key.
    QChar modo;
    bool dorizev = false; // \SOFTWARE\Verozera\Dorizev names a folder that exists
    QString carpetaDorizev;
    bool maquetor = false; // \SOFTWARE\Verozera\Maquetor likewise
    QString carpetaMaquetor;
    // The tax-form keys Trimestrales, 190, 180, 390, 347 of \SOFTWARE\Verozera\AEAT with a
    // non-empty "Directorio".
    std::array<bool, 5> hacienda{};
    std::array<QString, 5> carpetasHacienda;
    // The installation root with a final "/": "Path" of \SOFTWARE\Verozera less the maker folder's
    // name, or, without it and with the product installed, the program folder less
    // "Verozera/QN5".
    QString raiz;
    int otrosProductos = 0; // letters in Flags of \SOFTWARE\Verozera other than the product's
};

// Reads the registry; keys that are missing leave their fields cleared.
TInstalacionDetectada DetectarInstalacion();

// The mode's description: M "MONOPUESTO", S "RED (SERVIDOR)", any other "RED (PUESTO)".
QString DescripcionModo(QChar modo);

// True when the installed program is newer than the installer by its major number, or by its
// minor number under the same major one (release and build never block), so the installation
// must stop.
bool InstaladaMasNueva(const TVersionFichero &instalador, const TVersionFichero &instalada);

// The rule of a workstation's installation for the server's data folder it is pointed at: the
// folder holds the version file of an installation (core/version.h) whose second line names the
// product, "Zidividir 5", and whose major number is this program's.
bool CarpetaServidorValida(const QString &carpeta);
