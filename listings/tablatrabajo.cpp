#include "listings/tablatrabajo.h"

#include "core/ordenartabla.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"

#include <QDir>
#include <QFileInfo>

TTablaTrabajo::TTablaTrabajo(const QString &carpeta, db::TableLayout layout, const QString &indice)
        : carpeta_(carpeta)
{
    ruta_ = CrearConNombreLibre(carpeta, [&layout, &carpeta](const QString &nombre) {
        layout.name = nombre;
        return db::createTable(carpeta, layout);
    });
    nombre_ = QFileInfo(ruta_).fileName();
    try {
        tabla_.open(carpeta, nombre_, indice);
    } catch (...) {
        try {
            db::deleteTable(carpeta_, nombre_);
        } catch (const db::EngineError &) {
        }
        throw;
    }
}

TTablaTrabajo::~TTablaTrabajo()
{
    try {
        // A caller may have pointed the cursor at another table meanwhile: only the table made
        // here is deleted.
        const bool mismo =
            QFileInfo(tabla_.isOpen() ? tabla_.filePath() : ruta_).absoluteFilePath() ==
                QFileInfo(ruta_).absoluteFilePath() &&
            (!tabla_.isOpen() || QDir(tabla_.databaseName()) == QDir(carpeta_));
        if (tabla_.isOpen()) {
            if (tabla_.state() != db::Table::State::Browse)
                tabla_.cancel();
            tabla_.close();
        }
        if (mismo)
            db::deleteTable(carpeta_, nombre_);
    } catch (...) {
        // Nothing to tell the user: the name is free again at the next run only when deleted,
        // and the next run skips a name still taken.
    }
}
