#include "core/ordenartabla.h"

#include "core/cursorespera.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/sorttable.h"
#include "platform/db/table.h"

#include <QDir>

QString CrearConNombreLibre(const QString &carpeta,
                            const std::function<QString(const QString &nombre)> &crear)
{
    int perdidos = 0;
    for (int i = 0; i < 100000000; ++i) {
        const QString nombre = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
        if (db::tableExists(carpeta, nombre))
            continue;
        try {
            return crear(nombre);
        } catch (const db::EngineError &e) {
            // Taken by someone else since the look; a bound keeps a folder that refuses every
            // name (a table made under another name each time) from looping for ever.
            if (e.code() != db::ErrorCode::TableExists || ++perdidos > 1000)
                throw;
        }
    }
    throw db::EngineError(
        db::ErrorCode::FileNoAccess,
        QStringLiteral("No queda ningún nombre libre en la carpeta \"%1\".").arg(carpeta));
}

bool OrdenarTabla(db::Table &tabla, const QList<quint16> &campos, QString &nuevoNombre)
{
    bool bien = false;
    const TCursorEspera espera;
    try {
        QList<db::SortField> orden;
        for (quint16 numero : campos)
            orden.append(db::SortField{int(numero) - 1, true});
        nuevoNombre = CrearConNombreLibre(DirLocal, [&](const QString &nombre) {
            const QString ruta = QDir(DirLocal).filePath(nombre + QStringLiteral(".dbf"));
            db::sortTable(tabla, orden, ruta);
            return ruta;
        });
        bien = true;
    } catch (const db::EngineError &) {
        MostrarError(
            QStringLiteral("Ha sido imposible ordenar el archivo por los campos solicitados."));
    }
    return bien;
}
