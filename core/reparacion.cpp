#include "core/reparacion.h"

#include "core/cursorespera.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/mensajes.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/exclusiveuse.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

// Removes the work folder at every ending.
class CarpetaTrabajo {
public:
    explicit CarpetaTrabajo(const QString &carpeta)
    {
        QDir dir(carpeta);
        for (int n = 1; n <= 999; ++n) {
            const QString nombre = QStringLiteral("_Borrame%1").arg(n, 3, 10, QLatin1Char('0'));
            if (dir.exists(nombre))
                continue;
            if (dir.mkdir(nombre))
                ruta_ = dir.filePath(nombre);
            break;
        }
    }
    ~CarpetaTrabajo()
    {
        if (!ruta_.isEmpty())
            QDir(ruta_).removeRecursively();
    }
    const QString &ruta() const { return ruta_; }
    QString fichero(const QString &nombre) const { return QDir(ruta_).filePath(nombre); }

private:
    QString ruta_;
};

struct ErrorCopia {};

void Copiar(const QString &origen, const QString &destino)
{
    if (origen.isEmpty() || !QFile::copy(origen, destino))
        throw ErrorCopia{};
}

bool RegistroVacio(db::Table &t)
{
    for (int i = 0; i < t.fieldCount(); ++i) {
        db::Field &campo = t.field(i);
        if (campo.isCalculated())
            continue;
        if (!campo.isNull() &&
            !(campo.type() == db::FieldType::Character && campo.asString().trimmed().isEmpty()))
            return false;
    }
    return true;
}

void BorrarRegistrosVacios(const QString &carpeta, const QString &nombre)
{
    db::Table t;
    t.open(carpeta, nombre);
    t.first();
    while (!t.eof()) {
        if (RegistroVacio(t))
            t.deleteRecord(); // moves on to the next one
        else
            t.next();
    }
    t.close();
}

// The template's base: the name with its extension replaced by "." and, for a per-activity
// table, without the activity digit before it.
QString BasePlantilla(const QString &fichero, bool *deActividad)
{
    const int punto = int(fichero.indexOf(QLatin1Char('.')));
    QString base = punto < 0 ? fichero : fichero.left(punto);
    *deActividad = false;
    if (!base.isEmpty()) {
        const QChar ultimo = base.back();
        if (ultimo >= QLatin1Char('1') && ultimo <= QLatin1Char('3')) {
            *deActividad = !base.startsWith(QLatin1Char('_'));
            base.chop(1);
        }
    }
    return base + QLatin1Char('.');
}

bool TieneEtiqueta(const QList<db::IndexDef> &etiquetas, const QString &nombre)
{
    return std::any_of(etiquetas.begin(), etiquetas.end(), [&nombre](const db::IndexDef &e) {
        return e.name.compare(nombre, Qt::CaseInsensitive) == 0;
    });
}

// Whether the index serves the table with every declared tag its fields take, as a cursor finds
// it: the table opens with its index, has each tag, and a walk to each tag's ends meets no tag
// short of the records. A table that cannot be looked at for another reason (held by a
// maintenance elsewhere, damaged itself) is not the repair's: whoever uses it says so.
bool IndiceCompleto(const QString &carpeta, const QString &fichero,
                    const QList<db::IndexDef> &declaradas)
{
    try {
        db::Table t;
        t.open(carpeta, fichero, QString(), db::Table::Access::ReadOnly);
        const QStringList nombres = t.indexNames();
        const QList<db::FieldDef> campos = t.fieldDefs();
        for (const db::IndexDef &d : declaradas)
            if (db::tagFits(d, campos) && !nombres.contains(d.name, Qt::CaseInsensitive))
                return false;
        for (const QString &nombre : nombres) {
            t.setIndexName(nombre);
            t.last();
        }
    } catch (const db::EngineError &e) {
        return !db::isIndexError(e.code());
    }
    return true;
}

} // namespace

bool EsErrorIndice(int codigo) { return db::isIndexError(codigo); }

bool IrARegistro(db::Table &tabla, quint32 registro)
{
    try {
        tabla.setRecNo(registro);
    } catch (const db::EngineError &) {
        return false;
    }
    return tabla.recNo() == registro;
}

bool RegenerarMDX(db::Table *tabla, const QString &ficheroDado, const QString &carpetaDada)
{
    QString fichero = ficheroDado;
    QString carpeta = carpetaDada;
    if (tabla) {
        tabla->close();
        fichero = tabla->tableName();
        carpeta = tabla->databaseName();
    }
    if (!fichero.contains(QLatin1Char('.')))
        fichero += QStringLiteral(".DBF");
    fichero = fichero.toUpper();
    MostrarAviso(
        QStringLiteral(
            "El fichero de datos \"%1\" tiene el fichero índice MDX corrupto.\r\r"
            "Regenerando fichero índice MDX.\r(Esta operación puede tardar varios minutos.)")
            .arg(fichero));
    TCursorEspera espera;
    QCoreApplication::processEvents();

    const QString mensajeCopia =
        QStringLiteral("Imposible regenerar fichero índice MDX de \"%1\".\r\r"
                       "Error al copiar fichero (CopyFile).")
            .arg(fichero);
    try {
        const QString ruta = db::findTableFile(carpeta, fichero);
        if (ruta.isEmpty())
            throw db::EngineError(
                db::ErrorCode::TableNotFound,
                QStringLiteral("No existe la tabla \"%1\" en \"%2\".").arg(fichero, carpeta));
        // Held from here to the end: no other workstation can post meanwhile.
        db::ExclusiveUse uso(ruta);
        CarpetaTrabajo trabajo(carpeta);
        if (trabajo.ruta().isEmpty())
            throw ErrorCopia{};

        const QString copia = QLatin1Char('_') + fichero;
        Copiar(ruta, trabajo.fichero(copia));
        // The copy's index is gone: no index, and the record count its size gives.
        db::fitHeaderToFile(trabajo.fichero(copia));
        db::packTable(trabajo.ruta(), copia);
        BorrarRegistrosVacios(trabajo.ruta(), copia);

        bool deActividad = false;
        const QString base = BasePlantilla(fichero, &deActividad);
        const QString nombreBase = fichero.left(fichero.indexOf(QLatin1Char('.')));
        Copiar(db::findTableFile(DirRed, base + QStringLiteral("_BF")), trabajo.fichero(fichero));
        Copiar(db::findTableFile(DirRed, base + QStringLiteral("_DX")),
               trabajo.fichero(nombreBase + QStringLiteral(".MDX")));
        if (deActividad)
            db::writeIndexTableName(trabajo.fichero(nombreBase + QStringLiteral(".MDX")),
                                    nombreBase);
        db::emptyTable(trabajo.ruta(), fichero);
        db::appendRecords(trabajo.ruta(), copia, trabajo.ruta(), fichero);
        db::installTable(uso, trabajo.fichero(fichero));
    } catch (const ErrorCopia &) {
        MostrarError(mensajeCopia);
        return false;
    } catch (const db::EngineError &e) {
        MostrarError(TextoErrorRegeneracion(fichero, e.code(), e.message()));
        return false;
    }
    MostrarInformacion(
        QStringLiteral("Fichero índice MDX de %1 regenerado con éxito.").arg(fichero));
    return true;
}

QString TextoErrorRegeneracion(const QString &fichero, int codigo, const QString &mensaje)
{
    return QStringLiteral("Imposible regenerar fichero índice MDX de \"%1\".\r\rError %2: %3")
        .arg(fichero, QString::number(codigo, 16), mensaje);
}

bool ReconstruccionLarga(quint64 lecturas) { return lecturas >= 20000; }

TReparacionIndice RepararIndiceDeclarado(const QString &carpeta, const QString &fichero,
                                         const TProgresoIndice &progreso)
{
    const std::optional<db::TableLayout> estructura = EstructuraDeclarada(fichero);
    if (!estructura || estructura->indexes.isEmpty())
        return TReparacionIndice::SinDeclarar;
    if (IndiceCompleto(carpeta, fichero, estructura->indexes))
        return TReparacionIndice::Sano;
    const QString ruta = db::findTableFile(carpeta, fichero);
    if (ruta.isEmpty())
        throw db::EngineError(
            db::ErrorCode::TableNotFound,
            QStringLiteral("No existe la tabla \"%1\" en \"%2\".").arg(fichero, carpeta));
    // The tags are taken under the hold: those the index file still holds when it reads, and the
    // declared ones it lacks.
    db::ExclusiveUse uso(ruta);
    const db::IndexHealth salud = db::inspectIndex(uso);
    QList<db::IndexDef> etiquetas = salud.tags;
    for (const db::IndexDef &d : estructura->indexes)
        if (db::tagFits(d, salud.fields) && !TieneEtiqueta(etiquetas, d.name))
            etiquetas.append(d);
    db::rebuildIndex(uso, etiquetas, progreso);
    return TReparacionIndice::Reparado;
}

void RepararIndicesEmpresa(const TProgresoTablas &progreso)
{
    const QString carpeta = QDir::cleanPath(DirDatos);
    QStringList tablas;
    for (const QFileInfo &f : QDir(carpeta).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (f.fileName().size() > 4 &&
            f.fileName().endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive))
            tablas.append(f.fileName());
    for (const QString &tabla : tablas) {
        try {
            RepararIndiceDeclarado(carpeta, tabla, [&](quint64 hechos, quint64 total) {
                if (progreso)
                    progreso(tabla, hechos, total);
            });
        } catch (const db::EngineError &e) {
            MostrarError(TextoErrorRegeneracion(tabla.toUpper(), e.code(), e.message()));
        }
    }
}
