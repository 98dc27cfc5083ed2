#include "documents/facturado.h"

#include "documents/lineasdoc.h"
#include "documents/tiposdocumento.h"

#include "core/comun.h"

#include "platform/db/table.h"
#include "platform/db/writegroup.h"

void ConmutarFacturado(db::Table &cabecera, int tipo, db::Table &lineas)
{
    if (cabecera.isEmpty())
        return;
    const db::Bookmark marca = cabecera.bookmark();
    try {
        db::WriteGroup grupo = db::joinOrBeginGroup(cabecera);
        InvertirFacturado(cabecera);
        if (TipoDocumento(tipo).Stock != ssNinguno) {
            const QString numero = cabecera.fieldByName(QStringLiteral("NUMERO")).asString();
            const bool facturado = cabecera.fieldByName(QStringLiteral("FACTURADO")).asBoolean();
            CambiarValeStock(lineas, TipoDocumento(tipo).Letra, numero, !facturado);
        }
        if (grupo.isActive())
            grupo.commit();
    } catch (...) {
        // The cursor still shows the switched mark the rollback took away.
        try {
            cabecera.refresh();
            if (marca.isValid())
                cabecera.gotoBookmark(marca);
        } catch (...) {
        }
        throw;
    }
}
