// TipoFichero: the registry of open browse windows, the end of the program after a failure it
// cannot go on from, and what the frame installs for other units.
#include "frame/tipofichero.h"

#include "core/barraestado.h"
#include "core/basico.h"
#include "core/bloqueored.h"
#include "core/controleshint.h"
#include "core/cursorespera.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/hintdbgrid.h"
#include "core/iniprograma.h"
#include "core/reparacion.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "frame/barrabandas.h"
#include "frame/buscar.h"
#include "frame/cerrartablas.h"
#include "frame/lanzadores.h"
#include "frame/mapamenu.h"
#include "frame/qn.h"
#include "frame/rejillafichero.h"
#include "platform/db/error.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/text/numformat.h"

#include <QAction>
#include <QHash>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct TRegistroVentanas {
    QList<const QMetaObject *> clases;
    QList<QPointer<TFicheros>> ventanas;
};

TRegistroVentanas &Registro()
{
    static TRegistroVentanas registro;
    return registro;
}

// A class known by name: the opener of its window, and a selector standing in for its pick.
struct TClasePorNombre {
    TAbridorFichero Abrir;
    TSelectorFichero Elegir;
};

QHash<QString, TClasePorNombre> &ClasesPorNombre()
{
    static QHash<QString, TClasePorNombre> clases;
    return clases;
}

void Ajustar(const QString &nombre, const std::function<void(TClasePorNombre &)> &cambio)
{
    QHash<QString, TClasePorNombre> &clases = ClasesPorNombre();
    TClasePorNombre c = clases.value(nombre);
    cambio(c);
    if (c.Abrir || c.Elegir)
        clases.insert(nombre, std::move(c));
    else
        clases.remove(nombre);
}

TFinPrograma &FinPrograma()
{
    static TFinPrograma fin;
    return fin;
}

} // namespace

// ---- Texts ----

QString TextoImposibleAbrir(const QString &tabla, const QString &error)
{
    return text::format(QStringLiteral("Ha sido imposible abrir «%s» (pruebe a optimizar).\r%s no "
                                       "puede continuar y se cerrará.\r\rError: «%s»."),
                        {tabla, NombreProducto, error});
}

QString TextoCuentaRegistros(bool documentos, quint32 cuenta)
{
    const QString numero = FormatoImporte(moNinguna, double(cuenta));
    return documentos ? text::format(QStringLiteral("Hay %s documento(s) en la serie."), {numero})
                      : text::format(QStringLiteral("Hay %s registro(s) en el fichero."), {numero});
}

// ---- The end of the program ----

void TerminarPrograma()
{
    if (FinPrograma()) {
        FinPrograma()();
        return;
    }
    QTimer::singleShot(0, qApp, [] {
        if (TVQN *principal = TVQN::VQN())
            principal->close();
        QCoreApplication::exit(1);
    });
}

TFinPrograma FijarTerminarPrograma(TFinPrograma fin)
{
    std::swap(fin, FinPrograma());
    return fin;
}

// ---- Registry ----

bool AbrirVentanaFicheroDe(const QMetaObject &clase, QPointer<TFicheros> &ventana,
                           const std::function<TFicheros *(QWidget *)> &crear)
{
    TCursorEspera espera;
    TRegistroVentanas &r = Registro();
    if (!r.clases.contains(&clase)) {
        if (r.clases.size() >= MaximoVentanasFichero) {
            MostrarError(TextoDemasiadasVentanas);
            return false;
        }
        TFicheros *nueva = nullptr;
        try {
            nueva = crear(VentanaPrincipal());
        } catch (const EFinPrograma &) {
            MostrarFallo();
            TerminarPrograma();
            return false;
        } catch (...) {
            MostrarFallo();
            return false;
        }
        ventana = nueva;
        nueva->clase_ = &clase;
        r.clases.append(&clase);
        r.ventanas.append(nueva);
    }
    if (!ventana)
        return false;
    ventana->Mostrar();
    return true;
}

void RegistrarClaseFichero(const QString &nombre, TAbridorFichero abrir)
{
    Ajustar(nombre, [&](TClasePorNombre &c) { c.Abrir = std::move(abrir); });
}

void RegistrarSelectorClase(const QString &clase, TSelectorFichero selector)
{
    Ajustar(clase, [&](TClasePorNombre &c) { c.Elegir = std::move(selector); });
}

TFicheros *AbrirVentanaFicheroPorNombre(const QString &nombre)
{
    const TAbridorFichero abrir = ClasesPorNombre().value(nombre).Abrir;
    return abrir ? abrir() : nullptr;
}

std::optional<QString> ElegirDeFicheroPorNombre(const QString &clase, int edicion,
                                                const QString &valor)
{
    const TClasePorNombre c = ClasesPorNombre().value(clase);
    if (c.Elegir)
        return c.Elegir(edicion, valor);
    if (!c.Abrir)
        return std::nullopt;
    TFicheros *ventana = c.Abrir();
    if (!ventana || !ventana->ElegirRegistro(edicion == 1 ? 1 : 2, valor))
        return std::nullopt;
    const QString campo = edicion == 1 ? ventana->CampoBusqueda1 : ventana->CampoBusqueda2;
    const db::Field *f = ventana->Tabla.findField(campo);
    if (!f)
        return std::nullopt;
    return QuitarBlancosDerecha(f->asString());
}

void OlvidarVentanaFichero(const QMetaObject &clase)
{
    TRegistroVentanas &r = Registro();
    const qsizetype i = r.clases.indexOf(&clase);
    if (i >= 0) {
        r.clases.removeAt(i);
        r.ventanas.removeAt(i);
    }
}

int VentanaFicheroAbierta(const QMetaObject &clase)
{
    return int(Registro().clases.indexOf(&clase)) + 1;
}

QList<const QMetaObject *> VentanasFichero() { return Registro().clases; }

QList<TFicheros *> VentanasFicheroAbiertas()
{
    QList<TFicheros *> r;
    for (const QPointer<TFicheros> &v : Registro().ventanas)
        if (v)
            r.append(v);
    return r;
}

void CambiarEmpresaVentanas(const QString &anterior)
{
    for (TFicheros *f : VentanasFicheroAbiertas()) {
        if (f->Global)
            continue;
        try {
            f->CambioDeEmpresa(anterior);
        } catch (const EFinPrograma &) {
            MostrarFallo();
            TerminarPrograma();
            return;
        } catch (...) {
            MostrarFallo();
        }
    }
}

void InstalarFicheros()
{
    FijarAbridorVentanas([](int numero) {
        const QString item = OpcionesFicheros().value(numero - 1);
        const TLanzador lanzador = Lanzador(item);
        if (item.isEmpty() || !lanzador.Accion)
            return false;
        TVQN *principal = TVQN::VQN();
        return lanzador.Accion(principal ? principal->Opcion(item) : nullptr);
    });
    FijarReabrirVistas([](const db::Table &tabla) { ReabrirVistasDe(tabla); });
    FijarBuscarEnFichero([](TFicheros &ventana) { TVBuscar::Instancia()->Buscar(ventana); });
}
