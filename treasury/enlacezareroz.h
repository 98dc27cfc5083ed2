// Unit EnlaceZareroz: the program's only bridge to the tax-form libraries.
//
// Four library slots live for the whole process: 1 "vorm180y190", 2 "zareroz", 3 "vorm347",
// 4 "vorm390". BuscarTodasLibreriasZareroz (run at start-up) fixes the path of each: the folder
// registered under ClaveAEAT, "lib", the base name and ".so", kept only when that file exists.
// Each request (EjecutarModelo_*) loads its slot's library by that full path, resolves the
// version export and every export of the slot, checks the version (treasury/modeloshacienda.h),
// calls one export with the company's context and the caller's figures, and unloads the library
// before it returns, also when the call throws. A library that cannot be loaded, answers another
// version or lacks an export is not installed: AvisoModuloNoInstalado, nothing called, and the
// request returns false. Nothing comes back from a library. Everything runs on the GUI thread.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

enum TLibreriaZareroz { lzVorm180y190 = 0, lzZareroz = 1, lzVorm347 = 2, lzVorm390 = 3 };

// The path of a library by its base name, or empty: the registered folder is missing, or the
// file is not there (no message).
QString BuscarLibreriasZareroz(const QString &nombreBase);
// Fixes the four slots' paths again (start-up; tests after pointing the registry elsewhere).
void BuscarTodasLibreriasZareroz();
// The slot's path; empty when the library is not installed.
QString RutaLibreriaZareroz(TLibreriaZareroz libreria);
bool LibreriaZarerozInstalada(TLibreriaZareroz libreria);
// True while a request holds the slot's library loaded.
bool LibreriaZarerozCargada(TLibreriaZareroz libreria);

// A grid handed to a form: its rows of text cells (row 0 the header) and whether it is shown.
struct TTablaModelo {
    QList<QStringList> Filas;
    bool Mostrada = false;
};

// The requests. Each returns true when the export was called; false, after
// AvisoModuloNoInstalado, when the library is not installed or not usable. Exceptions of the
// call reach the caller after the library is unloaded.
bool EjecutarModelo_180_190(int modelo); // 0 form 180, 1 form 190
bool EjecutarModelo_300(int ano, int periodo, const TTablaModelo &devengado,
                        const TTablaModelo &recargo, const TTablaModelo &deducible,
                        double compensar, double baseExenta);
bool EjecutarModelo_110(int ano, int trimestre, int perceptoresTrabajo, double baseTrabajo,
                        double retenidoTrabajo, int perceptoresActividades, double baseActividades,
                        double retenidoActividades);
bool EjecutarModelo_115(int ano, int periodo, int arrendadores, double base, double retenido);
bool EjecutarModelo_130(int ano, int trimestre, int regimen, double ingresos, double gastos,
                        double anteriores, double retenciones, double negativos, double minoracion);
bool EjecutarModelo_340();
bool EjecutarModelo_347();
bool EjecutarModelo_390();

// Registers the main menu's items of the annual forms (the libraries' own windows).
void RegistrarModelosHacienda();
