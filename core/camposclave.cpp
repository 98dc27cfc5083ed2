#include "core/camposclave.h"

#include "core/bloqueored.h"
#include "core/tallasycolores.h"
#include "core/textos.h"

#include "platform/db/writegroup.h"
#include "platform/db/table.h"
#include "transfer/restructurer/reestructurador.h"

#include <functional>

namespace {

// Rows filled per group of writes: one sync per group instead of one per row, and few enough
// records held locked at a time.
constexpr int kFilasPorGrupo = 256;

struct TCampoNuevo {
    QString nombre;
    quint16 tipo;
    quint16 ancho;
};

// Opens the table and, when it lacks the first of the fields, appends them all after its last
// field with the restructurer. The table is left open.
void AgregarCampos(db::Table &tabla, const QList<TCampoNuevo> &campos)
{
    if (!tabla.isOpen())
        tabla.open();
    if (tabla.fieldExists(campos.first().nombre))
        return;
    LeerEstructura(tabla, quint16(campos.size()), 0);
    quint16 posicion = quint16(tabla.fieldDefs().size());
    for (const TCampoNuevo &c : campos)
        InsertarCampo(++posicion, c.nombre, c.tipo, c.ancho, 0);
    Reestructurar(tabla);
    tabla.open();
}

// Fills, in groups of writes, every row for which enBlanco holds (checked again once the row is
// held, in case another workstation filled it meanwhile).
void RellenarFilas(db::Table &tabla, const std::function<bool(const db::Table &)> &enBlanco,
                   const std::function<void(db::Table &)> &rellenar)
{
    tabla.first();
    while (!tabla.eof()) {
        db::WriteGroup grupo = db::joinOrBeginGroup(tabla);
        for (int hechas = 0; hechas < kFilasPorGrupo && !tabla.eof(); tabla.next()) {
            if (!enBlanco(tabla))
                continue;
            EditarConEspera(tabla);
            if (!enBlanco(tabla)) {
                tabla.cancel();
                continue;
            }
            rellenar(tabla);
            tabla.post();
            ++hechas;
        }
        grupo.commit();
    }
}

} // namespace

void AgregarCampoCTC(db::Table &lineas)
{
    AgregarCampos(lineas, {{QStringLiteral("CTC"), fldDBCHAR, 25}});
    RellenarFilas(
        lineas,
        [](const db::Table &t) {
            return t.fieldByName(QStringLiteral("CTC")).asString().trimmed().isEmpty();
        },
        [](db::Table &t) {
            const QString codigo = t.fieldByName(QStringLiteral("CODIGO")).asString();
            t.fieldByName(QStringLiteral("CTC"))
                .setAsString(AjustarAncho(codigo, 14) + TallaGenerica + ColorGenerico);
        });
}

void AgregarCamposLote(db::Table &lineas)
{
    AgregarCampos(lineas, {{QStringLiteral("LOTE"), fldDBCHAR, 10},
                           {QStringLiteral("CADUCIDAD"), fldDBDATE, 8}});
    RellenarFilas(
        lineas,
        [](const db::Table &t) {
            return t.fieldByName(QStringLiteral("LOTE")).asString().trimmed().isEmpty() &&
                   t.fieldByName(QStringLiteral("CADUCIDAD")).isNull();
        },
        [](db::Table &t) {
            t.fieldByName(QStringLiteral("LOTE")).setAsString(LoteGenerico);
            t.fieldByName(QStringLiteral("CADUCIDAD")).setAsDate(QDate(1000, 1, 1));
        });
}

TEnlaceTallasLotes EnlaceTallasLotes()
{
    TEnlaceTallasLotes enlace;
    enlace.AjustarCTC = [](const QString &clave) { return AjustarCTC(clave); };
    enlace.NombreColor = [](const QString &codigo) { return NombreColor(codigo); };
    enlace.AgregarCampoCTC = [](db::Table &lineas) { AgregarCampoCTC(lineas); };
    enlace.AgregarCamposLote = [](db::Table &lineas) { AgregarCamposLote(lineas); };
    return enlace;
}
