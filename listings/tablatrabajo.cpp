#include "listings/tablatrabajo.h"

#include "core/ficheros.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"

#include <QDir>
#include <QFileInfo>

TTablaTrabajo::TTablaTrabajo(const QString &carpeta, db::TableLayout estructura) : carpeta_(carpeta)
{
    nombre_ = FicheroTemporalLibre(IncluirBarra(carpeta), QStringLiteral("DBF"));
    if (nombre_.isEmpty())
        throw db::EngineError(db::ErrorCode::FileNoAccess, QString());
    estructura.name = nombre_;
    ruta_ = db::createTable(carpeta, estructura);
    try {
        tabla_.open(carpeta, nombre_ + QStringLiteral(".dbf"));
    } catch (...) {
        try {
            db::deleteTable(carpeta, nombre_);
        } catch (...) {
        }
        throw;
    }
}

TTablaTrabajo::~TTablaTrabajo()
{
    const bool mismo = QFileInfo(tabla_.isOpen() ? tabla_.filePath() : ruta_).absoluteFilePath() ==
                           QFileInfo(ruta_).absoluteFilePath() &&
                       QDir(tabla_.databaseName()) == QDir(carpeta_);
    tabla_.close();
    if (!mismo)
        return;
    try {
        db::deleteTable(carpeta_, nombre_);
    } catch (...) {
    }
}
