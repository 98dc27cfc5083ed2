#include "frame/cerrartablas.h"

#include "core/dm1.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/hintdbgrid.h"
#include "core/iniprograma.h"
#include "core/reparacion.h"
#include "core/textos.h"
#include "frame/tipofichero.h"
#include "platform/db/table.h"

#include <QFileInfo>
#include <QPointer>

namespace {

struct TCursor {
    db::Table *Tabla;
    QPointer<QObject> Propietario;
};

struct TEntradaCerrada {
    db::Table *Tabla;
    QPointer<TFicheros> Ficheros;
    quint32 Registro = 0;
    QList<TCampoRejilla> Campos;
};

QList<TCursor> &Cursores()
{
    static QList<TCursor> cursores;
    return cursores;
}

QList<TEntradaCerrada> &Cerradas()
{
    static QList<TEntradaCerrada> cerradas;
    return cerradas;
}

QList<db::Table *> TablasDM1()
{
    if (!DM1)
        return {};
    TDM1 &d = *DM1;
    return {&d.TablaEntSal, &d.TablaTyC, &d.TablaTrz, &d.TablaCon, &d.TablaDoc,
            &d.TablaPla,    &d.TablaCP,  &d.TablaEmp, &d.Tabla1,   &d.Tabla2,
            &d.Tabla3,      &d.Tabla4,   &d.Tabla5,   &d.Tabla6,   &d.Tabla7};
}

TFicheros *FicherosDe(db::Table *tabla)
{
    for (const TCursor &c : Cursores())
        if (c.Tabla == tabla)
            if (auto *f = qobject_cast<TFicheros *>(c.Propietario.data()); f && &f->Tabla == tabla)
                return f;
    return nullptr;
}

} // namespace

void RegistrarCursor(db::Table *tabla, QObject *propietario)
{
    for (TCursor &c : Cursores())
        if (c.Tabla == tabla) {
            c.Propietario = propietario;
            return;
        }
    Cursores().append({tabla, propietario});
}

void OlvidarCursor(db::Table *tabla)
{
    Cursores().removeIf([tabla](const TCursor &c) { return c.Tabla == tabla; });
    Cerradas().removeIf([tabla](const TEntradaCerrada &e) { return e.Tabla == tabla; });
}

void OlvidarCursoresDe(QObject *propietario)
{
    QList<db::Table *> suyas;
    for (const TCursor &c : Cursores())
        if (c.Propietario == propietario || !c.Propietario)
            suyas.append(c.Tabla);
    for (db::Table *t : suyas)
        OlvidarCursor(t);
}

QList<db::Table *> CursoresDelProceso()
{
    QList<db::Table *> r;
    for (const TCursor &c : Cursores())
        if (c.Propietario)
            r.append(c.Tabla);
    for (db::Table *t : TablasDM1())
        if (!r.contains(t))
            r.append(t);
    return r;
}

void CerrarTablas(const QStringList &nombres)
{
    Cerradas().clear();
    const bool todas = nombres.size() == 1 && nombres.first().isEmpty();
    QStringList buscados;
    for (const QString &n : nombres)
        buscados.append(NormalizarBusqueda(n));
    const QString raiz = NormalizarBusqueda(DirRed);

    QList<db::Table *> elegidas;
    for (db::Table *t : CursoresDelProceso()) {
        if (!t->isOpen())
            continue;
        if (!NormalizarBusqueda(IncluirBarra(t->databaseName())).startsWith(raiz))
            continue;
        if (!todas && !buscados.contains(NormalizarBusqueda(t->tableName())))
            continue;
        if (TFicheros *f = FicherosDe(t); f && f->Campos().size() > MaximoColumnasGuardadas)
            throw EFinPrograma(TextoEstructuraSeguridad);
        elegidas.append(t);
    }
    for (db::Table *t : elegidas) {
        TEntradaCerrada e{t, FicherosDe(t), t->recNo(), {}};
        if (e.Ficheros) {
            e.Campos = e.Ficheros->Campos();
            e.Ficheros->DibujoSuspendido = true;
        }
        Cerradas().append(e);
        t->flushBuffers();
        t->close();
    }
}

void ReabrirTablas()
{
    QList<TEntradaCerrada> pila;
    std::swap(pila, Cerradas());
    const auto refrescar = [] {
        for (TFicheros *f : VentanasFicheroAbiertas())
            if (f->Tabla.isOpen())
                f->DBGrid1->Modelo()->refresh();
    };
    try {
        while (!pila.isEmpty()) {
            TEntradaCerrada e = pila.takeLast();
            e.Tabla->open();
            if (e.Registro)
                IrARegistro(*e.Tabla, e.Registro);
            if (TFicheros *f = e.Ficheros) {
                f->DibujoSuspendido = false;
                QList<TCampoRejilla> campos;
                for (const TCampoRejilla &c : e.Campos)
                    if (f->Tabla.fieldExists(c.Campo))
                        campos.append(c);
                f->Campos() = campos;
                f->AplicarCampos();
                f->ActualizaBotones();
            }
        }
    } catch (...) {
        for (const TEntradaCerrada &e : pila)
            if (e.Ficheros)
                e.Ficheros->DibujoSuspendido = false;
        refrescar();
        throw;
    }
    refrescar();
}

int TablasCerradas() { return int(Cerradas().size()); }

void ReabrirVistasDe(const db::Table &tabla)
{
    if (!tabla.isOpen())
        return;
    const QString ruta = QFileInfo(tabla.filePath()).canonicalFilePath();
    QList<TEntradaCerrada> vistas;
    for (db::Table *t : CursoresDelProceso()) {
        if (t == &tabla || !t->isOpen() || QFileInfo(t->filePath()).canonicalFilePath() != ruta)
            continue;
        // A cursor in the middle of a change keeps it.
        if (t->state() != db::Table::State::Browse)
            continue;
        vistas.append({t, FicherosDe(t), t->recNo(), {}});
    }
    for (TEntradaCerrada &e : vistas) {
        if (e.Ficheros)
            e.Campos = e.Ficheros->Campos();
        e.Tabla->close();
    }
    Cerradas().append(vistas);
    ReabrirTablas();
}
