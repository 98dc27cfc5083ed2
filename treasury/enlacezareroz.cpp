/*
 * Runs tax forms that live in separately installed shared libraries, keeping each library loaded
 * only while one request uses it. RegistrarModelosHacienda looks for the libraries and ties five
 * of the forms to actions; the other forms are started by calling their function with the figures.
 * Each request builds a Peticion, which loads the library, hands out the form's entry point and
 * unloads the library when the function returns. All of them share the table in Ranuras, indexed
 * by TLibreriaZareroz. Its paths start empty, so BuscarTodasLibreriasZareroz has to run before the
 * first request, or the request ends in the not-installed notice.
 */
#include "treasury/enlacezareroz.h"

#include "core/claves.h"
#include "core/epigrafes.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "frame/lanzadores.h"
#include "treasury/modeloshacienda.h"

#include <QByteArray>
#include <QFile>

#include <array>
#include <vector>

#include <dlfcn.h>

namespace {

// One library's state. While it is loaded, entradas[i] is the address of exportaciones[i];
// otherwise manejador is null and entradas is empty. An empty ruta means the library was not
// found.
struct Ranura {
    const char *base;
    std::vector<const char *> exportaciones;
    QString ruta;
    void *manejador = nullptr;
    std::vector<void *> entradas;
};

std::array<Ranura, 4> &Ranuras()
{
    // The enum value is used directly as the index, so this order must follow TLibreriaZareroz.
    static std::array<Ranura, 4> ranuras = {{
        {"vorm180y190", {"Modelo_180_190"}, {}, nullptr, {}},
        {"zareroz",
         {"Modelo_300", "Modelo_110", "Modelo_115", "Modelo_130", "Modelo_340"},
         {},
         nullptr,
         {}},
        {"vorm347", {"Modelo_347"}, {}, nullptr, {}},
        {"vorm390", {"Modelo_390"}, {}, nullptr, {}},
    }};
    return ranuras;
}

void Liberar(Ranura &r)
{
    if (!r.manejador)
        return;
    // The resolved addresses point into the library being closed, so they are dropped along with
    // the handle. The path stays, which lets the next request load it again.
    dlclose(r.manejador);
    r.manejador = nullptr;
    r.entradas.clear();
}

// Loads the slot's library by its full path and resolves the version and every export; false
// (nothing kept loaded) when the path is empty, the library is loaded already, or it cannot be
// loaded, lacks an export or answers another version.
bool Cargar(Ranura &r)
{
    if (r.ruta.isEmpty() || r.manejador)
        return false;
    // A path with a "/" is never looked for along the system's library path.
    void *manejador = dlopen(QFile::encodeName(r.ruta).constData(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW makes a library with unresolved functions fail here instead of in the middle of a
    // form.
    if (!manejador)
        return false;
    // Stored before the checks so that Liberar can close the library if one of them fails.
    r.manejador = manejador;
    auto version = reinterpret_cast<QnVersionModelosFn>(dlsym(manejador, "QnVersionModelos"));
    std::vector<void *> entradas;
    bool completa = version != nullptr;
    for (const char *nombre : r.exportaciones) {
        void *e = dlsym(manejador, nombre);
        completa = completa && e != nullptr;
        // Missing exports are stored too, which keeps the positions equal to those of
        // exportaciones; completa remembers that one was missing.
        entradas.push_back(e);
    }
    // version is only called when completa is true, which also guarantees that it is not null.
    if (!completa || version(QN_VERSION_MODELOS) != QN_VERSION_MODELOS) {
        Liberar(r);
        return false;
    }
    r.entradas = std::move(entradas);
    return true;
}

// Holds a slot's library loaded for one request; unloads it on every way out.
class Peticion {
public:
    explicit Peticion(TLibreriaZareroz libreria) : r_(Ranuras()[libreria])
    {
        // A request while the same library is loaded (not reachable through modal windows)
        // does nothing.
        if (r_.manejador)
            return;
        // The notice covers a library that was found but would not load or answered another
        // version, as well as an empty path.
        cargada_ = Cargar(r_);
        if (!cargada_)
            AvisoModuloNoInstalado();
    }
    ~Peticion()
    {
        // A request that found the library already loaded leaves cargada_ false, so it does not
        // unload it under the request that is using it.
        if (cargada_)
            Liberar(r_);
    }
    Peticion(const Peticion &) = delete;
    Peticion &operator=(const Peticion &) = delete;

    explicit operator bool() const { return cargada_; }
    // Finds the address by the export's position: "Modelo_115" is third in its slot, so it gives
    // entradas[2]. The cast is unchecked, so F must be the export's real type. Callers use the
    // result without testing it, so the name must be listed in Ranuras.
    template <typename F>
    F Entrada(const char *nombre) const
    {
        for (size_t i = 0; i < r_.exportaciones.size(); ++i)
            if (qstrcmp(r_.exportaciones[i], nombre) == 0)
                return reinterpret_cast<F>(r_.entradas[i]);
        return nullptr;
    }

private:
    Ranura &r_;
    bool cargada_ = false;
};

// The common head: owner window, data root, company and printer as whole UTF-8 texts.
struct Cabeza {
    void *ventana = HandleVentanaActiva();
    // The calls receive pointers into these byte arrays, so the Cabeza must stay alive until the
    // library returns.
    QByteArray raiz = DirRed.toUtf8();
    QByteArray empresa = EmpresaCodigo.toUtf8();
    QByteArray impresora = NombreImpresora.toUtf8();
};

// A grid as it crosses the boundary; the texts live as long as this object.
class TablaC {
public:
    explicit TablaC(const TTablaModelo &tabla)
    {
        // The width is that of the longest row, and shorter rows are filled with empty texts. Rows
        // of 3 and 2 cells give 3 columns and 6 texts, with row f, column c at position f * 3 + c.
        int columnas = 0;
        for (const QStringList &fila : tabla.Filas)
            columnas = std::max(columnas, int(fila.size()));
        for (const QStringList &fila : tabla.Filas)
            for (int c = 0; c < columnas; ++c)
                textos_.push_back(fila.value(c).toUtf8());
        for (const QByteArray &t : textos_)
            punteros_.push_back(t.constData());
        c_.Filas = int32_t(tabla.Filas.size());
        c_.Columnas = columnas;
        // Taken once punteros_ is complete, because adding to the vector could move its storage.
        c_.Celdas = punteros_.data();
        c_.Mostrada = tabla.Mostrada ? 1 : 0;
    }
    const QnTablaModelo *c() const { return &c_; }

private:
    std::vector<QByteArray> textos_;
    std::vector<const char *> punteros_;
    QnTablaModelo c_{};
};

// The libraries receive the activity counted from one: an ActividadActual of 0 crosses as 1.
int32_t Actividad() { return int32_t(ActividadActual + 1); }

// Stops before the request when no path is known, so the notice appears once; otherwise the result
// is that of the request.
bool Accion(TLibreriaZareroz libreria, const std::function<bool()> &peticion)
{
    if (!LibreriaZarerozInstalada(libreria)) {
        AvisoModuloNoInstalado();
        return false;
    }
    return peticion();
}

} // namespace

QString BuscarLibreriasZareroz(const QString &nombreBase)
{
    const QString carpeta = DirectorioRegistrado(ClaveAEAT);
    if (carpeta.isEmpty())
        return {};
    // For the base name "vorm347" this gives libvorm347.so inside the registered folder.
    const QString ruta =
        IncluirBarra(carpeta) + QStringLiteral("lib") + nombreBase + QStringLiteral(".so");
    return ExisteFichero(ruta) ? ruta : QString();
}

void BuscarTodasLibreriasZareroz()
{
    for (Ranura &r : Ranuras()) {
        // Closes the library of the old path before replacing it. This must not run during a
        // request, whose code would be unloaded while in use.
        Liberar(r);
        r.ruta = BuscarLibreriasZareroz(QString::fromLatin1(r.base));
    }
}

QString RutaLibreriaZareroz(TLibreriaZareroz libreria) { return Ranuras()[libreria].ruta; }
// Tells only that the file was there at the last search; loading it may still fail.
bool LibreriaZarerozInstalada(TLibreriaZareroz libreria)
{
    return !Ranuras()[libreria].ruta.isEmpty();
}
bool LibreriaZarerozCargada(TLibreriaZareroz libreria)
{
    return Ranuras()[libreria].manejador != nullptr;
}

// The registered actions pass 0 for form 180 and 1 for form 190. True means that the library was
// loaded and called, not that the form was completed.
bool EjecutarModelo_180_190(int modelo)
{
    Peticion p(lzVorm180y190);
    if (!p)
        return false;
    // The 10 is what crosses if EpigrafesGasto leaves a variable untouched; null is passed for the
    // heading this form does not take.
    int sueldos = 10, alquileres = 10;
    EpigrafesGasto(&sueldos, &alquileres, nullptr);
    Cabeza c;
    p.Entrada<QnModelo180190Fn>("Modelo_180_190")(modelo, c.ventana, c.raiz.constData(),
                                                  c.empresa.constData(), Actividad(), sueldos,
                                                  alquileres, c.impresora.constData());
    return true;
}

bool EjecutarModelo_300(int ano, int periodo, const TTablaModelo &devengado,
                        const TTablaModelo &recargo, const TTablaModelo &deducible,
                        double compensar, double baseExenta)
{
    Peticion p(lzZareroz);
    if (!p)
        return false;
    Cabeza c;
    // Declared after p, so these tables are destroyed before the library is unloaded.
    const TablaC t1(devengado), t2(recargo), t3(deducible);
    p.Entrada<QnModelo300Fn>("Modelo_300")(c.ventana, c.raiz.constData(), c.empresa.constData(),
                                           ano, periodo, t1.c(), t2.c(), t3.c(), compensar,
                                           baseExenta, c.impresora.constData());
    return true;
}

bool EjecutarModelo_110(int ano, int trimestre, int perceptoresTrabajo, double baseTrabajo,
                        double retenidoTrabajo, int perceptoresActividades, double baseActividades,
                        double retenidoActividades)
{
    Peticion p(lzZareroz);
    if (!p)
        return false;
    Cabeza c;
    p.Entrada<QnModelo110Fn>("Modelo_110")(c.ventana, c.raiz.constData(), c.empresa.constData(),
                                           ano, trimestre, perceptoresTrabajo, baseTrabajo,
                                           retenidoTrabajo, perceptoresActividades, baseActividades,
                                           retenidoActividades, c.impresora.constData());
    return true;
}

bool EjecutarModelo_115(int ano, int periodo, int arrendadores, double base, double retenido)
{
    Peticion p(lzZareroz);
    if (!p)
        return false;
    Cabeza c;
    p.Entrada<QnModelo115Fn>("Modelo_115")(c.ventana, c.raiz.constData(), c.empresa.constData(),
                                           ano, periodo, arrendadores, base, retenido,
                                           c.impresora.constData());
    return true;
}

bool EjecutarModelo_130(int ano, int trimestre, int regimen, double ingresos, double gastos,
                        double anteriores, double retenciones, double negativos, double minoracion)
{
    Peticion p(lzZareroz);
    if (!p)
        return false;
    Cabeza c;
    // Six doubles follow one another here, so two swapped by mistake would still compile and reach
    // the form as wrong figures.
    p.Entrada<QnModelo130Fn>("Modelo_130")(
        c.ventana, c.raiz.constData(), c.empresa.constData(), ano, trimestre, regimen, ingresos,
        gastos, anteriores, retenciones, negativos, minoracion, c.impresora.constData());
    return true;
}

bool EjecutarModelo_340()
{
    Peticion p(lzZareroz);
    if (!p)
        return false;
    int sueldos = 10, seguridadSocial = 10;
    EpigrafesGasto(&sueldos, nullptr, &seguridadSocial);
    std::vector<QByteArray> textos;
    for (const QString &e : ListaEpigrafes)
        textos.push_back(e.toUtf8());
    std::vector<const char *> punteros;
    for (const QByteArray &t : textos)
        punteros.push_back(t.constData());
    // lista only points to punteros, which points into textos, so all three must last until the
    // call returns.
    const QnListaTextos lista{int32_t(punteros.size()), punteros.data()};
    // The flag is 1 only when the tax name, once normalised, is exactly "igic".
    const int32_t igic = NormalizarBusqueda(NombreIVA) == QLatin1String("igic") ? 1 : 0;
    Cabeza c;
    p.Entrada<QnModelo340Fn>("Modelo_340")(c.ventana, c.raiz.constData(), c.empresa.constData(),
                                           Actividad(), &lista, sueldos, seguridadSocial, igic,
                                           c.impresora.constData());
    return true;
}

bool EjecutarModelo_347()
{
    Peticion p(lzVorm347);
    if (!p)
        return false;
    int sueldos = 10, alquileres = 10, seguridadSocial = 10;
    EpigrafesGasto(&sueldos, &alquileres, &seguridadSocial);
    Cabeza c;
    p.Entrada<QnModelo347Fn>("Modelo_347")(c.ventana, c.raiz.constData(), c.empresa.constData(),
                                           Actividad(), sueldos, alquileres, seguridadSocial,
                                           c.impresora.constData());
    return true;
}

bool EjecutarModelo_390()
{
    Peticion p(lzVorm390);
    if (!p)
        return false;
    Cabeza c;
    p.Entrada<QnModelo390Fn>("Modelo_390")(c.ventana, c.raiz.constData(), c.empresa.constData(),
                                           Actividad(), c.impresora.constData());
    return true;
}

// The paths are searched first, since Accion rejects a library without one. Forms 300, 110, 115
// and 130 get no action here because their functions need figures from the caller.
void RegistrarModelosHacienda()
{
    BuscarTodasLibreriasZareroz();
    RegistrarAccion(QStringLiteral("Mod180"), [](QAction *) {
        return Accion(lzVorm180y190, [] { return EjecutarModelo_180_190(0); });
    });
    RegistrarAccion(QStringLiteral("Mod190"), [](QAction *) {
        return Accion(lzVorm180y190, [] { return EjecutarModelo_180_190(1); });
    });
    RegistrarAccion(QStringLiteral("Mod347"), [](QAction *) {
        return Accion(lzVorm347, [] { return EjecutarModelo_347(); });
    });
    RegistrarAccion(QStringLiteral("Mod390"), [](QAction *) {
        return Accion(lzVorm390, [] { return EjecutarModelo_390(); });
    });
    RegistrarAccion(QStringLiteral("Mod340"), [](QAction *) {
        return Accion(lzZareroz, [] { return EjecutarModelo_340(); });
    });
}
