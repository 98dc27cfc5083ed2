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
        // The switch reads the record again once it holds it, and the group keeps it held to
        // the end: the marks below are the stored ones, not what this cursor showed before.
        InvertirFacturado(cabecera);
        if (TipoDocumento(tipo).Stock != ssNinguno) {
            const QString numero = cabecera.fieldByName(QStringLiteral("NUMERO")).asString();
            const bool facturado = cabecera.fieldByName(QStringLiteral("FACTURADO")).asBoolean();
            bool valeStock = !facturado;
            // An order moves stock only while it is received and not invoiced. Its lines are set
            // even when it is not received, so none can be left counting what never arrived.
            if (tipo == tdPedidos)
                valeStock =
                    valeStock && cabecera.fieldByName(QStringLiteral("RECIBIDO")).asBoolean();
            CambiarValeStock(lineas, TipoDocumento(tipo).Letra, numero, valeStock);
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
