#include "core/edtable.h"

#include "core/mensajes.h"
#include "core/numeracion.h"

#include "platform/db/field.h"

TEdTable::TEdTable()
{
    setBeforePost([this](db::Table &) { Coincidencia(); });
    setAfterPost([this](db::Table &) { DespuesDeGrabar(); });
}

QString TEdTable::TextoRenumerado(const QString &numero)
{
    return QStringLiteral("Por coincidencia con otro usuario de la red, el registro ha sido "
                          "insertado finalmente con el número %1.")
        .arg(numero);
}

bool TEdTable::Coincidencia()
{
    bool resultado = false;
    const QString campos = isOpen() ? indexFieldNames() : QString();
    if (state() == State::Insert && fieldCount() > 0 &&
        field(0).type() == db::FieldType::Character && !campos.isEmpty()) {
        db::Table otra;
        otra.setDatabaseName(databaseName());
        otra.setTableName(tableName());
        otra.setCodePage(codePage());
        otra.setReadOnly(true);
        if (!indexName().isEmpty())
            otra.setIndexName(indexName());
        otra.open();
        if (indexName().isEmpty())
            otra.setIndexFieldNames(campos);
        CopiarFiltro(*this, otra);
        if (otra.findKey({field(0).asString()})) {
            resultado = true;
            field(0).setAsString(SiguienteCodigo(otra, false));
        }
    }
    renumerado_ = resultado;
    return resultado;
}

void TEdTable::DespuesDeGrabar()
{
    if (renumerado_) {
        QString numero = field(0).asString();
        if (filtered())
            numero = QuitarSerie(numero);
        MostrarAviso(TextoRenumerado(numero));
    }
    flushBuffers();
}
