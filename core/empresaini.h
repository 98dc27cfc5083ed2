// The company settings file Empresa.ini, shared by every workstation of a company.
//
// The file lives in the company folder (DirDatos) and is found whatever the letter case of its
// name. LeerEmpresaIni fills the company options of core/estado.h each time a company is opened;
// GuardarEmpresaIni writes them back when the company is left and when the main window closes,
// but only on the server, so that workstations never overwrite each other's changes. Sections kept
// by other units (bar-code patterns, saved combinations, the tax-form libraries' keys) are read and
// written by them through the hooks below; a write keeps every section and key it does not own.
//
// Long lists are stored as comma texts in parentheses, cut into parts of 1024 characters under
// the key and then the key followed by " (2)", " (3)", ...
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace text {
class IniFile;
}

// What other units do with the file while it is read or written. Each is optional.
struct TEnlacesEmpresaIni {
    // The main window adjusts its menus to the options just read.
    std::function<void()> AjustarMenus;
    // The bar-code patterns are loaded from / saved into the open file.
    std::function<void(const text::IniFile &ini)> CargarFormatosCB;
    std::function<void(text::IniFile &ini)> GuardarFormatosCB;
    // The company's e-mail settings are saved (on every workstation).
    std::function<void()> GuardarConfDorizev;
};
TEnlacesEmpresaIni &EnlacesEmpresaIni();

// The path of the open company's Empresa.ini: an existing file of that name in DirDatos in any
// letter case, else DirDatos + "Empresa.ini".
QString FicheroEmpresaIni();

// True when this workstation is the server, the one that writes Empresa.ini: the installation
// mode recorded by the installer (registry value "Versión" of \SOFTWARE\Verozera\Zidividir 5,
// HKEY_LOCAL_MACHINE) is "S" (server) or "M" (single computer).
bool EsServidor();
// Replaces the answer of EsServidor (an empty function restores it) and returns the previous
// replacement. For tests.
std::function<bool()> FijarEsServidor(std::function<bool()> consulta);

// Reads the open company's Empresa.ini into the company options; a missing file or key gives the
// defaults. Sets EmpresaIniLeido. Throws EFinPrograma (core/iniprograma.h) when sizes or colours
// are in use together with batches; nothing is then read further and nothing will be written.
void LeerEmpresaIni();
// Writes the company options back into Empresa.ini when a company is open, the file was read
// since the last write and this workstation is the server; saves the e-mail settings and clears
// EmpresaIniLeido in every case. False (after an error message) when the file cannot be written;
// the file on disk is then unchanged.
bool GuardarEmpresaIni();

// The same on an open file, without the file handling nor the server test.
void LeerOpcionesEmpresa(const text::IniFile &ini);
void EscribirOpcionesEmpresa(text::IniFile &ini);

// Writes a comma text as a long list: parts of 1024 characters, each in parentheses, under the
// key and the keys with the suffixes " (2)", " (3)", ...; at least the key itself. Continuation
// keys left from a longer earlier value are deleted.
void EscribirListaLarga(text::IniFile &ini, const QString &seccion, const QString &clave,
                        const QString &texto);
// The stored long list joined again and wrapped in parentheses; `omision` (already in parentheses)
// when the key itself is missing.
void LeerListaLarga(const text::IniFile &ini, const QString &seccion, const QString &clave,
                    QString &resultado, const QString &omision);
// False when the key is missing; else the value without its first and last character (a value of
// one character or none unchanged).
bool LeerTrozoLista(const text::IniFile &ini, const QString &seccion, const QString &clave,
                    QString &texto);
// Loads a list from a comma text in parentheses (the first and last character are dropped when
// the text is longer than one character).
void AsignarListaComas(QStringList &lista, const QString &texto);
