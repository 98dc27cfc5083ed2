#include "core/bloqueored.h"

#include "core/estado.h"
#include "core/estructuras.h"
#include "core/ventanaespera.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

using db::EngineError;
namespace ErrorCode = db::ErrorCode;

// Pause between two attempts on a locked record: short enough that the wait ends about as soon as
// the record is free, long enough not to spin on the lock.
constexpr int kPausaMs = 10;

TFabricaEspera &Fabrica()
{
    static TFabricaEspera fabrica;
    return fabrica;
}

TReabrirVistas &Reabrir()
{
    static TReabrirVistas reabrir;
    return reabrir;
}

// The one RED cursor of the process; while a lock is held it is in edit mode on the lock row.
std::unique_ptr<db::Table> &Red()
{
    static std::unique_ptr<db::Table> red;
    return red;
}

const QString kTablaRed = QStringLiteral("RED.DBF");

QString NombreFicheroTabla(const db::Table &tabla)
{
    return QFileInfo(tabla.tableName()).fileName();
}

// Creates RED with its index; createTable puts the index in place before the table and never
// replaces another workstation's copy, so two workstations creating it at once end with one table.
void CrearTablaRed()
{
    try {
        db::createTable(DirRed, EstructuraRED());
    } catch (const EngineError &e) {
        if (e.code() != ErrorCode::TableExists)
            throw;
    }
}

db::Table &TablaRed()
{
    std::unique_ptr<db::Table> &red = Red();
    if (red)
        return *red;
    if (!db::tableExists(DirRed, kTablaRed))
        CrearTablaRed();
    auto t = std::make_unique<db::Table>();
    t->open(DirRed, kTablaRed, QStringLiteral("FICHERO"));
    red = std::move(t);
    return *red;
}

// Puts the RED cursor on the row of the lock name, adding the row when there is none. The look-up
// and the append happen under the table's write lock, so two workstations asking for a new lock
// at once end on one row.
void IrAFilaBloqueo(db::Table &red, const QString &nombre)
{
    const QVariantList clave{nombre};
    db::Table::WriteLock escritura(red);
    if (red.findKey(clave))
        return;
    red.append();
    red.fieldByName(QStringLiteral("FICHERO")).setAsString(nombre);
    red.post();
    red.flushBuffers();
    if (!red.findKey(clave))
        throw EngineError(
            ErrorCode::IndexCorrupt,
            QStringLiteral("El índice de la tabla \"%1\" no encuentra la fila \"%2\".")
                .arg(kTablaRed, nombre));
}

} // namespace

// ---- The wait for a locked record ----

TFabricaEspera FijarFabricaEspera(TFabricaEspera fabrica)
{
    TFabricaEspera anterior = std::move(Fabrica());
    Fabrica() = std::move(fabrica);
    return anterior;
}

QString TextoRegistroBloqueado(const QString &tabla)
{
    return QStringLiteral("Registro bloqueado por otro usuario en el fichero \"%1\".").arg(tabla);
}

QString TextoEsperaCancelada(const QString &tabla)
{
    return QStringLiteral("Se ha cancelado la espera: el registro sigue bloqueado por otro usuario "
                          "en el fichero \"%1\".")
        .arg(tabla);
}

void EsperarDesbloqueo(const QString &tabla, const std::function<void()> &intentar)
{
    std::unique_ptr<TEsperaBloqueo> espera;
    for (;;) {
        try {
            intentar();
            return;
        } catch (const EngineError &e) {
            if (e.code() != ErrorCode::RecordLocked)
                throw;
        }
        if (!espera) {
            espera = Fabrica() ? Fabrica()() : CrearEsperaPorOmision();
            espera->Mostrar(tabla);
        }
        if (espera->Pausa(kPausaMs))
            throw EngineError(ErrorCode::RecordLocked, TextoEsperaCancelada(tabla));
    }
}

void EditarConEspera(db::Table &tabla)
{
    EsperarDesbloqueo(NombreFicheroTabla(tabla), [&tabla] { tabla.edit(); });
}

void BorrarConEspera(db::Table &tabla)
{
    EditarConEspera(tabla);
    tabla.deleteRecord();
}

// ---- The network lock of a table ----

QString NombreBloqueo(const db::Table &tabla)
{
    QString carpeta = tabla.databaseName();
    if (carpeta.endsWith(u'/') || carpeta.endsWith(u'\\'))
        carpeta.chop(1);
    int inicio = int(carpeta.size());
    while (inicio > 0 && carpeta[inicio - 1].isDigit() && carpeta[inicio - 1].unicode() < 128)
        --inicio;
    QString empresa;
    if (inicio > 0 && inicio < carpeta.size() &&
        (carpeta[inicio - 1] == u'/' || carpeta[inicio - 1] == u'\\'))
        empresa = carpeta.mid(inicio);
    QString fichero = NombreFicheroTabla(tabla).toUpper();
    if (!fichero.contains(u'.'))
        fichero += QStringLiteral(".DBF");
    return empresa + u'\\' + fichero;
}

void BloquearEnRed(const db::Table &tabla)
{
    db::Table &red = TablaRed();
    const QString nombre =
        NombreBloqueo(tabla).left(red.fieldByName(QStringLiteral("FICHERO")).size());
    for (;;) {
        // One lock per process: leaving the row held before releases it.
        if (red.state() != db::Table::State::Browse)
            red.cancel();
        // Another workstation adding a row holds RED's write lock for a moment: waited out too.
        EsperarDesbloqueo(kTablaRed, [&] { IrAFilaBloqueo(red, nombre); });
        try {
            EditarConEspera(red);
            return;
        } catch (const EngineError &e) {
            // The row was rolled back by the group of writes that added it: look it up again.
            if (e.code() != ErrorCode::RecordDeleted && e.code() != ErrorCode::RecordNotFound)
                throw;
        }
    }
}

void DesbloquearRed()
{
    if (Red() && Red()->state() != db::Table::State::Browse)
        Red()->cancel();
}

bool HayBloqueoRed() { return Red() && Red()->state() == db::Table::State::Edit; }

void GrabarConBloqueo(db::Table &tabla)
{
    BloquearEnRed(tabla);
    try {
        tabla.post();
        tabla.flushBuffers();
    } catch (...) {
        DesbloquearRed();
        throw;
    }
    DesbloquearRed();
}

void LiberarTablaRed() { Red().reset(); }

// ---- Other views of a table ----

TReabrirVistas FijarReabrirVistas(TReabrirVistas reabrir)
{
    TReabrirVistas anterior = std::move(Reabrir());
    Reabrir() = std::move(reabrir);
    return anterior;
}

void ReabrirVistasTabla(const db::Table &tabla)
{
    if (Reabrir())
        Reabrir()(tabla);
}
