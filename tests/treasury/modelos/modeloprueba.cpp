// A tax-form library for the tests: every export writes its arguments, one line per call, into
// the file named by the environment variable QN_REGISTRO_MODELOS, and loading and unloading write
// "carga" and "descarga". Variants: MODELO_SIN_115 lacks Modelo_115; MODELO_OTRA_VERSION answers
// another version of the contract.
#include "treasury/modeloshacienda.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Opens and closes the log on each call, so lines from successive loads of the library pile up in
// call order and each one is on file before the export returns. With the variable unset, or a file
// that cannot be opened, the line is dropped and the caller notices nothing.
void Escribir(const std::string &linea)
{
    const char *fichero = std::getenv("QN_REGISTRO_MODELOS");
    if (!fichero)
        return;
    if (FILE *f = std::fopen(fichero, "a")) {
        std::fprintf(f, "%s\n", linea.c_str());
        std::fclose(f);
    }
}

// Fixed at six decimals so that a test can compare text: 150.5 becomes 150.500000. The decimal
// separator is the one of the process's C locale.
std::string N(double v)
{
    char texto[64];
    std::snprintf(texto, sizeof texto, "%.6f", v);
    return texto;
}

// Common start of the log lines. The window is reduced to 1 or 0 because its address changes from
// run to run and could not be compared. The texts must not be null, since they are joined as C
// strings.
std::string Cabeza(const char *modelo, void *ventana, const char *raiz, const char *empresa)
{
    return std::string(modelo) + "|ventana=" + (ventana ? "1" : "0") + "|raiz=" + raiz +
           "|empresa=" + empresa;
}

// A grid as the form reads it: only the header of a hidden grid.
std::string Tabla(const QnTablaModelo *t)
{
    // Mostrada is written as received, so the log tells a hidden grid from a shown one that has a
    // single row.
    std::string s = "|tabla=" + std::to_string(t->Mostrada);
    // A hidden grid with 5 rows counts as 1 and one with no rows as 0; a shown grid keeps its
    // Filas.
    const int filas = t->Mostrada ? t->Filas : (t->Filas > 0 ? 1 : 0);
    // The cells are one flat array, row after row, so row f starts at f * Columnas. A shown grid
    // of two rows and two columns holding a, b, c, d gives "|tabla=1:a/b;c/d".
    for (int f = 0; f < filas; ++f) {
        s += f ? ";" : ":";
        for (int c = 0; c < t->Columnas; ++c)
            s += std::string(c ? "/" : "") + t->Celdas[f * t->Columnas + c];
    }
    return s;
}

// A static object: its constructor runs when the library is loaded and its destructor when it is
// unloaded or the process ends. The environment variable must therefore be set before loading, or
// "carga" is lost.
struct Vida {
    Vida() { Escribir("carga"); }
    ~Vida() { Escribir("descarga"); }
} vida;

} // namespace

extern "C" {

// C linkage and default visibility keep the plain name exported, so the program can look it up by
// name even in a build that hides symbols.
__attribute__((visibility("default"))) int32_t QnVersionModelos(int32_t versionPrograma)
{
#ifdef MODELO_OTRA_VERSION
    (void)versionPrograma;
    // Ignores what the program asks for and answers one more than the contract's version, so the
    // answer differs from the program's constant.
    return QN_VERSION_MODELOS + 1;
#else
    // Accepts only an exact match: a caller with another version gets 0, not the version this
    // library was built with.
    return versionPrograma == QN_VERSION_MODELOS ? QN_VERSION_MODELOS : 0;
#endif
}

// The three grids are logged in parameter order. Tabla starts with its own bar, so no separator is
// added between them, but one is needed before compensar.
__attribute__((visibility("default"))) void
Modelo_300(void *ventana, const char *raiz, const char *empresa, int32_t ano, int32_t periodo,
           const QnTablaModelo *devengado, const QnTablaModelo *recargo,
           const QnTablaModelo *deducible, double compensar, double baseExenta,
           const char *impresora)
{
    Escribir(Cabeza("Modelo_300", ventana, raiz, empresa) + "|" + std::to_string(ano) + "|" +
             std::to_string(periodo) + Tabla(devengado) + Tabla(recargo) + Tabla(deducible) + "|" +
             N(compensar) + "|" + N(baseExenta) + "|impresora=" + impresora);
}

// The fields follow the parameter order, with integers in plain digits and doubles through N.
// Several neighbours share a type, so a caller that swaps two of them still compiles; the order in
// the log is what shows it.
__attribute__((visibility("default"))) void Modelo_110(void *ventana, const char *raiz,
                                                       const char *empresa, int32_t ano,
                                                       int32_t trimestre, int32_t p1, double b1,
                                                       double r1, int32_t p2, double b2, double r2,
                                                       const char *impresora)
{
    Escribir(Cabeza("Modelo_110", ventana, raiz, empresa) + "|" + std::to_string(ano) + "|" +
             std::to_string(trimestre) + "|" + std::to_string(p1) + "|" + N(b1) + "|" + N(r1) +
             "|" + std::to_string(p2) + "|" + N(b2) + "|" + N(r2) + "|impresora=" + impresora);
}

#ifndef MODELO_SIN_115
// Under MODELO_SIN_115 this symbol is absent while the others remain, so a lookup by name fails
// for this form alone.
__attribute__((visibility("default"))) void
Modelo_115(void *ventana, const char *raiz, const char *empresa, int32_t ano, int32_t periodo,
           int32_t arrendadores, double base, double retenido, const char *impresora)
{
    Escribir(Cabeza("Modelo_115", ventana, raiz, empresa) + "|" + std::to_string(ano) + "|" +
             std::to_string(periodo) + "|" + std::to_string(arrendadores) + "|" + N(base) + "|" +
             N(retenido) + "|impresora=" + impresora);
}
#endif

// The six doubles are logged in order from a to f, after the year, the quarter and the regime, so
// a test can give each a different value and see where it lands.
__attribute__((visibility("default"))) void Modelo_130(void *ventana, const char *raiz,
                                                       const char *empresa, int32_t ano,
                                                       int32_t trimestre, int32_t regimen, double a,
                                                       double b, double c, double d, double e,
                                                       double f, const char *impresora)
{
    Escribir(Cabeza("Modelo_130", ventana, raiz, empresa) + "|" + std::to_string(ano) + "|" +
             std::to_string(trimestre) + "|" + std::to_string(regimen) + "|" + N(a) + "|" + N(b) +
             "|" + N(c) + "|" + N(d) + "|" + N(e) + "|" + N(f) + "|impresora=" + impresora);
}

__attribute__((visibility("default"))) void Modelo_340(void *ventana, const char *raiz,
                                                       const char *empresa, int32_t actividad,
                                                       const QnListaTextos *epigrafes,
                                                       int32_t sueldos, int32_t seguridadSocial,
                                                       int32_t igic, const char *impresora)
{
    // The texts are joined with "/", so two entries x and y give "x/y". An empty list leaves
    // nothing between its two bars, and the field still keeps its place.
    std::string lista;
    for (int i = 0; i < epigrafes->Numero; ++i)
        lista += std::string(i ? "/" : "") + epigrafes->Textos[i];
    Escribir(Cabeza("Modelo_340", ventana, raiz, empresa) + "|" + std::to_string(actividad) + "|" +
             lista + "|" + std::to_string(sueldos) + "|" + std::to_string(seguridadSocial) + "|" +
             std::to_string(igic) + "|impresora=" + impresora);
}

// Here alquileres stands between sueldos and seguridadSocial, unlike in Modelo_340, which has no
// such argument.
__attribute__((visibility("default"))) void
Modelo_347(void *ventana, const char *raiz, const char *empresa, int32_t actividad, int32_t sueldos,
           int32_t alquileres, int32_t seguridadSocial, const char *impresora)
{
    Escribir(Cabeza("Modelo_347", ventana, raiz, empresa) + "|" + std::to_string(actividad) + "|" +
             std::to_string(sueldos) + "|" + std::to_string(alquileres) + "|" +
             std::to_string(seguridadSocial) + "|impresora=" + impresora);
}

__attribute__((visibility("default"))) void
Modelo_180_190(int32_t modelo, void *ventana, const char *raiz, const char *empresa,
               int32_t actividad, int32_t sueldos, int32_t alquileres, const char *impresora)
{
    // The selector is this export's first argument, before the window, so it is logged ahead of
    // the common start. A test that looks for the export's name at the beginning of the line will
    // not find it here.
    Escribir("selector=" + std::to_string(modelo) + "|" +
             Cabeza("Modelo_180_190", ventana, raiz, empresa) + "|" + std::to_string(actividad) +
             "|" + std::to_string(sueldos) + "|" + std::to_string(alquileres) +
             "|impresora=" + impresora);
}

__attribute__((visibility("default"))) void Modelo_390(void *ventana, const char *raiz,
                                                       const char *empresa, int32_t actividad,
                                                       const char *impresora)
{
    // The shortest line: after the common start come the activity and the printer.
    Escribir(Cabeza("Modelo_390", ventana, raiz, empresa) + "|" + std::to_string(actividad) +
             "|impresora=" + impresora);
}
}
