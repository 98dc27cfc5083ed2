#include "core/ordenartabla.h"

#include "core/cursorespera.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/mensajes.h"
#include "platform/db/error.h"
#include "platform/db/sorttable.h"
#include "platform/db/table.h"

#include <QDir>

bool OrdenarTabla(db::Table &tabla, const QList<quint16> &campos, QString &nuevoNombre)
{
    bool bien = false;
    const TCursorEspera espera;
    try {
        QList<db::SortField> orden;
        for (quint16 numero : campos)
            orden.append(db::SortField{int(numero) - 1, true});
        const QString nombre = FicheroTemporalLibre(DirLocal, QStringLiteral("dbf"));
        if (nombre.isEmpty())
            throw db::EngineError(db::ErrorCode::FileNoAccess, QString());
        const QString ruta = QDir(DirLocal).filePath(nombre + QStringLiteral(".dbf"));
        db::sortTable(tabla, orden, ruta);
        nuevoNombre = ruta;
        bien = true;
    } catch (const db::EngineError &) {
        MostrarError(
            QStringLiteral("Ha sido imposible ordenar el archivo por los campos solicitados."));
    }
    return bien;
}
