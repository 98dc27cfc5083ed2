/* Quantoria tax-form libraries: the binary contract between the program and the libraries that
 * fill and print the tax agency's forms (libzareroz.so, libvorm347.so, libvorm180y190.so,
 * libvorm390.so).
 *
 * The program loads a library by its full path only: the folder that the registry value
 * "Directorio" of "\SOFTWARE\Verozera\AEAT" names, "lib", the base name and ".so"; never through
 * the system's library search. It resolves QnVersionModelos and every export of the library's
 * slot before calling anything; a library lacking one of them, or answering another version, is
 * treated as not installed and nothing of it is called. The library is loaded for one request
 * and unloaded right after it, also when the call throws.
 *
 * Every export has C linkage and no result. The export shows its own modal window owned by the
 * program's window given (a QWidget pointer), reads what it needs under the data root, lets the
 * user correct and print the form, writes its own files and returns; nothing comes back. It runs
 * on the program's GUI thread, and the program holds no table lock and no open group of writes
 * across the call. A C++ library may throw: the program shows the exception's message.
 *
 * Texts are null-terminated UTF-8, whole (never cut to a length). Integers and the bytes of the
 * forms (activity number, heading positions, flags, selectors) travel as 32-bit signed values,
 * amounts as 64-bit IEEE doubles. Tables and lists passed in stay owned by the program and are
 * valid only during the call; the library only reads them.
 */
#ifndef QUANTORIA_MODELOSHACIENDA_H
#define QUANTORIA_MODELOSHACIENDA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this contract. Both sides check it: the program passes its own to
 * QnVersionModelos, and the library answers its own version when it can serve that program, or
 * 0 when it cannot. The program calls nothing else unless the answer equals its own version. */
#define QN_VERSION_MODELOS 1

/* A grid of text cells as the settlement dialogs show it: Filas x Columnas cells in row order
 * (row 0 is the header), each a UTF-8 text as the dialog displays it (amounts with a decimal
 * comma and thousands points). Mostrada is 0 when the dialog does not show the grid: the
 * library then reads only row 0 and ignores the other rows, which belong to an earlier
 * computation. */
typedef struct QnTablaModelo {
    int32_t Filas;
    int32_t Columnas;
    const char *const *Celdas;
    int32_t Mostrada;
} QnTablaModelo;

/* A list of texts (the company's ten expense headings, in order). */
typedef struct QnListaTextos {
    int32_t Numero;
    const char *const *Textos;
} QnListaTextos;

/* Exported by every library. */
typedef int32_t (*QnVersionModelosFn)(int32_t versionPrograma);

/* libzareroz.so. Common head: owner window, data root (with a final "/"), company code; the
 * printer's name is always the last argument. */

/* Form 303. periodo 1-4 the quarters, 5-16 the months January to December. The three tables:
 * output tax and surcharge (row per rate: base, rate %, tax), deductible tax (row 1 current
 * operations, row 2 capital goods: base, tax). */
typedef void (*QnModelo300Fn)(void *ventana, const char *raiz, const char *empresa, int32_t ano,
                              int32_t periodo, const QnTablaModelo *devengado,
                              const QnTablaModelo *recargo, const QnTablaModelo *deducible,
                              double compensar, double baseExenta, const char *impresora);
/* Form 111. trimestre 1-4; wages, then professionals and other activities. */
typedef void (*QnModelo110Fn)(void *ventana, const char *raiz, const char *empresa, int32_t ano,
                              int32_t trimestre, int32_t perceptoresTrabajo, double baseTrabajo,
                              double retenidoTrabajo, int32_t perceptoresActividades,
                              double baseActividades, double retenidoActividades,
                              const char *impresora);
/* Form 115. periodo 0-3 the quarters, 4-15 the months January to December. */
typedef void (*QnModelo115Fn)(void *ventana, const char *raiz, const char *empresa, int32_t ano,
                              int32_t periodo, int32_t arrendadores, double base, double retenido,
                              const char *impresora);
/* Form 130. trimestre 0-3; regimen 0 business, 1 agricultural at 2 %, 2 agricultural at 1 %. */
typedef void (*QnModelo130Fn)(void *ventana, const char *raiz, const char *empresa, int32_t ano,
                              int32_t trimestre, int32_t regimen, double ingresos, double gastos,
                              double anteriores, double retenciones, double negativos,
                              double minoracion, const char *impresora);
/* Form 340. Heading positions are 0-based; 10 when the heading was not found. */
typedef void (*QnModelo340Fn)(void *ventana, const char *raiz, const char *empresa,
                              int32_t actividad, const QnListaTextos *epigrafes,
                              int32_t epigrafeSueldos, int32_t epigrafeSeguridadSocial,
                              int32_t igic, const char *impresora);
/* libvorm347.so: form 347. */
typedef void (*QnModelo347Fn)(void *ventana, const char *raiz, const char *empresa,
                              int32_t actividad, int32_t epigrafeSueldos,
                              int32_t epigrafeAlquileres, int32_t epigrafeSeguridadSocial,
                              const char *impresora);
/* libvorm180y190.so: form 180 (selector 0) or 190 (selector 1); the selector goes first. */
typedef void (*QnModelo180190Fn)(int32_t modelo, void *ventana, const char *raiz,
                                 const char *empresa, int32_t actividad, int32_t epigrafeSueldos,
                                 int32_t epigrafeAlquileres, const char *impresora);
/* libvorm390.so: form 390; it reads the key "Compensar " + year of section "Zareroz" of the
 * company's Empresa.ini. */
typedef void (*QnModelo390Fn)(void *ventana, const char *raiz, const char *empresa,
                              int32_t actividad, const char *impresora);

#ifdef __cplusplus
}
#endif

#endif
