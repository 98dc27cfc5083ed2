// Registry keys of the product and of the maker's shared modules.
//
// The installer writes them under HKEY_LOCAL_MACHINE (platform/registry keeps them in files);
// the program reads them at the moment of use to find the folders of the shared modules.
#pragma once

#include <QString>

// Values "Path" (the maker's folder) and "Flags" (letters of the maker's installed products).
inline const QString ClaveVerozera = QStringLiteral("\\SOFTWARE\\Verozera");
// Values "Directorio" (the program folder) and "Versión" (installation mode: "S" server,
// "P" workstation, "M" single computer of an earlier installation).
inline const QString ClaveProducto = QStringLiteral("\\SOFTWARE\\Verozera\\Zidividir 5");
// The tax-form libraries, the format editor, the e-mail library and the extra modules:
// value "Directorio" each.
inline const QString ClaveAEAT = QStringLiteral("\\SOFTWARE\\Verozera\\AEAT");
inline const QString ClaveMaquetor = QStringLiteral("\\SOFTWARE\\Verozera\\Maquetor");
inline const QString ClaveDorizev = QStringLiteral("\\SOFTWARE\\Verozera\\Dorizev");
inline const QString ClaveExtras = QStringLiteral("\\SOFTWARE\\Verozera\\Extras");
// The maker's accounting program: value "Directorio".
inline const QString ClaveSumavel = QStringLiteral("\\SOFTWARE\\Verozera\\Sumavel 5");

// The folder named by the value "Directorio" of a key of HKEY_LOCAL_MACHINE (opened read-only),
// with a trailing "/"; empty when the key or the value is missing or empty.
QString DirectorioRegistrado(const QString &clave);
