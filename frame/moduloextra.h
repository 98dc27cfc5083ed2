/* Quantoria extra modules: the binary contract between the program and a module library.
 *
 * An extra module is a shared library (".so") placed in the folder that the registry value
 * "Directorio" of "\Software\Verozera\Extras" names; Quantoria loads it from there only. It
 * exports three functions with C linkage, found by name (a library lacking one is skipped):
 *
 *   void InfoModuloExtra(void *ventanaPrincipal, RegistroDatosExtra **datos);
 *       Fills the module's fields of *datos (marked "module" below).
 *   void InfoOpcionExtra(int32_t indice, RegistroOpcionExtra **opcion);
 *       Fills the module's fields of the option's description; Indice is already set.
 *   void EjecutarOpcionExtra(int32_t indice, RegistroContextoExtra *contexto, char *ruta);
 *       Runs the option. ruta is a 256-byte string field holding the library's full path.
 *
 * A C++ module may throw out of these functions: the program catches the exception and shows
 * its message. Everything runs on the program's GUI thread; a module blocks the program until
 * it returns.
 *
 * Strings are short strings: a length byte followed by that many characters in Windows-1252, in
 * a field of a fixed size (length + 1 bytes); the bytes after the counted characters mean
 * nothing. Booleans are one byte, 0 false and 1 true. Integers are 32-bit, signed, little-endian.
 * Pointers and handles are 64-bit. Windows and controls cross as QWidget pointers. Every offset
 * is fixed by the assertions at the end of this file.
 */
#ifndef QUANTORIA_MODULOEXTRA_H
#define QUANTORIA_MODULOEXTRA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A short string of up to n characters. */
#define QN_CADENA(nombre, n) uint8_t nombre[(n) + 1]

/* The module's description. The program presets every field before InfoModuloExtra; the module
 * writes only its own. */
typedef struct RegistroDatosExtra {
    void *Tipo; /* program: never touched by the module */
    QN_CADENA(Nombre, 40); /* module: its name */
    QN_CADENA(Version, 10); /* module: its version text */
    uint8_t Residente; /* module: stays loaded between uses; preset 0 */
    uint8_t NecesitaEmpresa; /* module: options (but help items) disabled until a company opens */
    uint8_t Reservado1[2];
    int32_t NumeroOpciones; /* module: preset 0 */
    uint8_t Activo; /* module: 0 makes the program discard the module */
    uint8_t Reservado2[3];
    int32_t OpcionAutomatica; /* module: option run right after loading; preset -1, none */
    QN_CADENA(Ruta, 255); /* program: the library's full path */
    uint8_t Cargada; /* program: the library is loaded */
    uint8_t Reservado3[3];
    void *Manejador; /* program: the library's handle */
    uint8_t FalloCarga; /* program: the library could not be loaded */
    QN_CADENA(RutaEjecucion, 255); /* program: the path again, passed to EjecutarOpcionExtra */
    uint8_t Reservado4[7];
    void *Opciones; /* program: its list of option descriptions */
    void *DirInfoOpcion; /* program: the addresses of the three entry points */
    void *DirInfoModulo;
    void *DirEjecutarOpcion;
} RegistroDatosExtra;

/* An option's description. */
typedef struct RegistroOpcionExtra {
    void *Tipo; /* program */
    uint8_t Clase; /* module: 0 an option run by EjecutarOpcionExtra; else an item that opens
                      the module's help (the library's path with ".pdf"); preset 0 */
    QN_CADENA(Titulo, 100); /* module: the item's caption, "&" before its accelerator */
    uint16_t Atajo; /* module: shortcut, a virtual-key code plus 0x2000 Shift, 0x4000 Ctrl,
                       0x8000 Alt; preset 0 */
    int32_t Padre; /* module: index of an earlier option under whose item this one goes; -1 (the
                      preset) or any other value: directly under the module's item */
    int32_t Indice; /* program: the option's own index, set before InfoOpcionExtra */
    void *Item; /* program: the option's menu item */
} RegistroOpcionExtra;

/* The program's services offered to an option while it runs. */

/* Lets the user pick a record from the browse window of the class named (a short string such as
 * "TVClientes"); edicion 1 picks its code, 2 its name; *valor (a short string of up to maximo
 * characters) is the value shown first and receives the chosen one. 1 when the user chose a
 * record; 0 when not, or when the program has no window of that class. */
typedef uint8_t (*ServicioElegirDeFichero)(const uint8_t *clase, uint8_t edicion, uint8_t *valor,
                                           int32_t maximo);
/* Opens the date picker at the line edit control (a QLineEdit) and writes the chosen date into
 * its text ("dd/mm/aaaa"). */
typedef void (*ServicioElegirFecha)(void *control);
/* Closes the program's open tables of the names given (ultimo + 1 consecutive 256-byte string
 * fields; one empty name: every table), so the module may use them alone. Every call must be
 * followed by one call of ServicioReabrirTablas before the option returns. */
typedef void (*ServicioCerrarTablas)(const uint8_t *nombres, int32_t ultimo);
typedef void (*ServicioReabrirTablas)(void);

/* The context handed to every call of EjecutarOpcionExtra, filled afresh each time. */
typedef struct RegistroContextoExtra {
    void *VentanaPrincipal;
    QN_CADENA(DirLocal, 255); /* the program's own writable folder */
    QN_CADENA(DirRed, 255); /* the data root */
    QN_CADENA(DirDatos, 255); /* the open company's folder */
    QN_CADENA(FicheroIni, 255); /* the program's settings file */
    QN_CADENA(EmpresaCodigo, 255); /* empty with no company open */
    QN_CADENA(EmpresaNombre, 255);
    int32_t ActividadActual; /* 0..2 */
    QN_CADENA(Producto, 255); /* "Quantoria" */
    uint8_t Servidor; /* 'S' on the server workstation, else 'P' */
    uint8_t Reservado[3];
    ServicioElegirDeFichero ElegirDeFichero;
    ServicioElegirFecha ElegirFecha;
    ServicioCerrarTablas CerrarTablas;
    ServicioReabrirTablas ReabrirTablas;
    QN_CADENA(Actividad, 255); /* caption of the selected activity tab; empty when none */
    void *VentanaActiva; /* the program's active window */
} RegistroContextoExtra;

/* The entry points, by these names. */
typedef void (*FuncionInfoModuloExtra)(void *ventanaPrincipal, RegistroDatosExtra **datos);
typedef void (*FuncionInfoOpcionExtra)(int32_t indice, RegistroOpcionExtra **opcion);
typedef void (*FuncionEjecutarOpcionExtra)(int32_t indice, RegistroContextoExtra *contexto,
                                           uint8_t *ruta);

#ifdef __cplusplus
}
#define QN_AFIRMAR(c, m) static_assert(c, m)
#else
#define QN_AFIRMAR(c, m) _Static_assert(c, m)
#endif

#define QN_EN(tipo, campo, desplazamiento)                                                         \
    QN_AFIRMAR(offsetof(tipo, campo) == (desplazamiento), #tipo "." #campo)

QN_EN(RegistroDatosExtra, Tipo, 0);
QN_EN(RegistroDatosExtra, Nombre, 8);
QN_EN(RegistroDatosExtra, Version, 49);
QN_EN(RegistroDatosExtra, Residente, 60);
QN_EN(RegistroDatosExtra, NecesitaEmpresa, 61);
QN_EN(RegistroDatosExtra, NumeroOpciones, 64);
QN_EN(RegistroDatosExtra, Activo, 68);
QN_EN(RegistroDatosExtra, OpcionAutomatica, 72);
QN_EN(RegistroDatosExtra, Ruta, 76);
QN_EN(RegistroDatosExtra, Cargada, 332);
QN_EN(RegistroDatosExtra, Manejador, 336);
QN_EN(RegistroDatosExtra, FalloCarga, 344);
QN_EN(RegistroDatosExtra, RutaEjecucion, 345);
QN_EN(RegistroDatosExtra, Opciones, 608);
QN_EN(RegistroDatosExtra, DirInfoOpcion, 616);
QN_EN(RegistroDatosExtra, DirInfoModulo, 624);
QN_EN(RegistroDatosExtra, DirEjecutarOpcion, 632);
QN_AFIRMAR(sizeof(RegistroDatosExtra) == 640, "RegistroDatosExtra size");

QN_EN(RegistroOpcionExtra, Tipo, 0);
QN_EN(RegistroOpcionExtra, Clase, 8);
QN_EN(RegistroOpcionExtra, Titulo, 9);
QN_EN(RegistroOpcionExtra, Atajo, 110);
QN_EN(RegistroOpcionExtra, Padre, 112);
QN_EN(RegistroOpcionExtra, Indice, 116);
QN_EN(RegistroOpcionExtra, Item, 120);
QN_AFIRMAR(sizeof(RegistroOpcionExtra) == 128, "RegistroOpcionExtra size");

QN_EN(RegistroContextoExtra, VentanaPrincipal, 0);
QN_EN(RegistroContextoExtra, DirLocal, 8);
QN_EN(RegistroContextoExtra, DirRed, 264);
QN_EN(RegistroContextoExtra, DirDatos, 520);
QN_EN(RegistroContextoExtra, FicheroIni, 776);
QN_EN(RegistroContextoExtra, EmpresaCodigo, 1032);
QN_EN(RegistroContextoExtra, EmpresaNombre, 1288);
QN_EN(RegistroContextoExtra, ActividadActual, 1544);
QN_EN(RegistroContextoExtra, Producto, 1548);
QN_EN(RegistroContextoExtra, Servidor, 1804);
QN_EN(RegistroContextoExtra, ElegirDeFichero, 1808);
QN_EN(RegistroContextoExtra, ElegirFecha, 1816);
QN_EN(RegistroContextoExtra, CerrarTablas, 1824);
QN_EN(RegistroContextoExtra, ReabrirTablas, 1832);
QN_EN(RegistroContextoExtra, Actividad, 1840);
QN_EN(RegistroContextoExtra, VentanaActiva, 2096);
QN_AFIRMAR(sizeof(RegistroContextoExtra) == 2104, "RegistroContextoExtra size");

#undef QN_EN

#endif
