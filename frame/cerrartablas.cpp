#include "frame/cerrartablas.h"

#include "core/dm1.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/hintdbgrid.h"
#include "core/iniprograma.h"
#include "core/reparacion.h"
#include "core/textos.h"
#include "frame/tipofichero.h"
#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QFileInfo>
#include <QPointer>

namespace {

struct TCursor {
    db::Table *Tabla;
    QPointer<QObject> Propietario;
};

// Where a cursor stood, found again after its table was packed (which renumbers the records) or
// changed elsewhere: by the key of its tag and its place among the records of equal key (equal
// keys keep record-number order, and a pack keeps that order); without a tag, or when the key
// cannot be searched, by its position in the view. A cursor in the middle of a change keeps only
// its record number.
struct TLugar {
    quint32 Registro = 0; // 0: on no record
    QString Indice; // the tag active when the place was taken
    QVariantList Clave; // the values of the tag's key fields; empty: by position
    quint32 Entre = 0; // records of equal key before it in the tag's order
    quint32 Posicion = 0; // its position in the view, from 1; 0: by record number
};

struct TEntradaCerrada {
    db::Table *Tabla;
    QPointer<TFicheros> Ficheros;
    TLugar Lugar;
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

QVariantList ValoresClave(const db::Table &t)
{
    QVariantList valores;
    for (const QString &campo : t.indexFieldNames().split(u';', Qt::SkipEmptyParts))
        valores.append(t.fieldByName(campo).value());
    return valores;
}

TLugar LugarDe(db::Table &t)
{
    TLugar l;
    l.Registro = t.recNo();
    if (!l.Registro || t.state() != db::Table::State::Browse)
        return l;
    l.Indice = t.indexName();
    try {
        l.Posicion = t.seqNo();
        const QVariantList clave = ValoresClave(t);
        if (clave.isEmpty())
            return l;
        const db::Bookmark aqui = t.bookmark();
        const bool hallada = t.findKey(clave);
        const quint32 primero = hallada ? t.seqNo() : 0;
        t.gotoBookmark(aqui);
        if (hallada && primero <= l.Posicion) {
            l.Clave = clave;
            l.Entre = l.Posicion - primero;
        }
    } catch (const db::EngineError &) {
        // A key the tag cannot search for (a blank number): the position serves.
        if (t.recNo() != l.Registro)
            IrARegistro(t, l.Registro);
    }
    return l;
}

// Goes to the place; a record gone meanwhile leaves the cursor on the one that followed it (the
// last when it was the last), one of fewer records of its key on the last of them.
void VolverA(db::Table &t, const TLugar &l)
{
    if (!l.Registro)
        return;
    if (!l.Posicion || t.indexName() != l.Indice) {
        IrARegistro(t, l.Registro);
        return;
    }
    if (!l.Clave.isEmpty()) {
        if (!t.findKey(l.Clave)) {
            t.findNearest(l.Clave);
            if (t.eof())
                t.last();
            return;
        }
        const quint32 primero = t.seqNo();
        if (l.Entre == 0)
            return;
        if (!t.setSeqNo(primero + l.Entre))
            t.last();
        while (t.seqNo() > primero && ValoresClave(t) != l.Clave)
            t.prior();
        return;
    }
    if (!t.setSeqNo(l.Posicion))
        t.last();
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
        TEntradaCerrada e{t, FicherosDe(t), LugarDe(*t), {}};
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
            VolverA(*e.Tabla, e.Lugar);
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
        vistas.append({t, FicherosDe(t), LugarDe(*t), {}});
    }
    for (TEntradaCerrada &e : vistas) {
        if (e.Ficheros)
            e.Campos = e.Ficheros->Campos();
        e.Tabla->close();
    }
    Cerradas().append(vistas);
    ReabrirTablas();
}
