/*
 * Changes many records of one table in a single call: the commission of articles, the agent of a
 * route's customers, or all stock. The commission and agent runs first walk the table and collect
 * record numbers with their codes, then pass them to a shared writer that sorts by code and tests
 * each record again with the same condition that selected it. The stock run has no selection, so
 * it edits articles as it walks them, together with their dependent rows. All three commit in
 * groups, so a failure part way loses no group already committed.
 */
#include "listings/herramientas.h"

#include "core/basico.h"
#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/reparacion.h"
#include "core/textos.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QList>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

const QString kCODIGO = QStringLiteral("CODIGO");

// A selected record: its number and its code, for taking the records in code order.
struct TRegistro {
    // Record numbers let the writer return to a record whatever index the selection walked.
    quint32 numero;
    // The code as read at selection. It serves only for sorting, since the record may have changed
    // by the time it is written.
    QString codigo;
};

// The key to seek a folded text with: in the engine's key order letter case and accents only
// break ties, capitals without accents first, so this key comes before every key that folds to
// the same text ("frutas" would land after "FRUTAS").
QString ClaveBusqueda(const QString &texto) { return NormalizarBusqueda(texto).toUpper(); }

// Writes the records in code order, many to a group: each one read again under its lock, and
// written by `escribir` only while `sigue` still holds for it (another workstation may have
// changed it since it was selected). Returns how many were written.
int EscribirEnCodigo(db::Table &tabla, QList<TRegistro> registros,
                     const std::function<bool(const db::Table &)> &sigue,
                     const std::function<void(db::Table &)> &escribir)
{
    // The selection may come in supplier, family or record order, so it is sorted here. Equal
    // codes keep the order in which they were selected.
    std::stable_sort(registros.begin(), registros.end(),
                     [](const TRegistro &a, const TRegistro &b) { return a.codigo < b.codigo; });
    int escritos = 0;
    // With groups of 250, 600 records are committed as 250, 250 and 100. An empty list opens no
    // group.
    for (qsizetype desde = 0; desde < registros.size(); desde += RegistrosPorGrupo) {
        db::WriteGroup grupo = db::joinOrBeginGroup(tabla);
        const qsizetype hasta = std::min(registros.size(), desde + RegistrosPorGrupo);
        for (qsizetype i = desde; i < hasta; ++i) {
            // A record that can no longer be reached is passed over and not counted.
            if (!IrARegistro(tabla, registros[i].numero))
                continue;
            // The edit comes before the test: with the record held, no other workstation can
            // change it between `sigue` and the post.
            EditarConEspera(tabla);
            if (!sigue(tabla)) {
                tabla.cancel();
                continue;
            }
            escribir(tabla);
            tabla.post();
            ++escritos;
        }
        // Reached once per group, also when some of its records were passed over. An exception
        // before this line leaves the group uncommitted.
        grupo.commit();
    }
    return escritos;
}

QString Campo(const db::Table &t, const QString &nombre)
{
    return t.fieldByName(nombre).asString();
}

} // namespace

// ---- Commissions ----

QString PreguntaComision(double porcentaje, const TSeleccionComision &s)
{
    // The names are quoted as typed, so a family longer than 14 characters appears whole here
    // although only the first 14 select articles.
    QString texto = QStringLiteral("¿Está seguro de querer establecer en el ") +
                    FormatoCantidad(porcentaje) + QStringLiteral("% las comisiones de ");
    const QString proveedor = u'"' + s.Proveedor + u'"';
    const QString familia = u'"' + s.Familia + u'"';
    if (s.UnProveedor && s.UnaFamilia)
        texto += QStringLiteral("los artículos del proveedor ") + proveedor +
                 QStringLiteral(" y la familia ") + familia + u'?';
    else if (s.UnProveedor)
        texto += QStringLiteral("los artículos del proveedor ") + proveedor + u'?';
    else if (s.UnaFamilia)
        texto += QStringLiteral("los artículos de la familia ") + familia + u'?';
    else
        texto += QStringLiteral("todos los artículos?");
    return texto;
}

int AsignarComisiones(double porcentaje, const TSeleccionComision &s)
{
    // One index drives the walk. With both conditions it is the supplier's, and the family is
    // tested on each record; with neither, the family index merely supplies an order for visiting
    // everything.
    const QString indice = s.UnProveedor ? QStringLiteral("PROVEEDOR") : QStringLiteral("FAMILIA");
    const QString clave =
        NormalizarBusqueda(s.UnProveedor ? s.Proveedor : s.Familia.left(14).trimmed());
    // Needed apart from `clave` when both conditions are set, because `clave` then holds the
    // supplier.
    const QString familia = NormalizarBusqueda(s.Familia.left(14).trimmed());
    db::Table t;
    t.open(DirDatos, QStringLiteral("ARTICULO"), indice);
    auto valorIndice = [&](const db::Table &a) {
        return NormalizarBusqueda(Campo(a, indice).trimmed());
    };
    // Used twice: to select during the walk and to confirm under the lock. An article moved to
    // another supplier in between fails the second test and keeps its commission.
    auto seleccionado = [&](const db::Table &a) {
        if (s.Modo() == 0)
            return true;
        if (valorIndice(a) != clave)
            return false;
        return s.Modo() < 2 ||
               NormalizarBusqueda(Campo(a, QStringLiteral("FAMILIA")).trimmed()) == familia;
    };
    QList<TRegistro> registros;
    if (s.Modo() == 0)
        t.first();
    else
        t.findNearest({ClaveBusqueda(s.UnProveedor ? s.Proveedor : s.Familia.left(14))});
    // Nothing is written during the walk. Keys that fold alike lie together in the index, so the
    // first different value ends the search; without conditions it runs to the end of the table.
    for (; !t.eof(); t.next()) {
        if (s.Modo() > 0 && valorIndice(t) != clave)
            break;
        if (seleccionado(t))
            registros.append({t.recNo(), Campo(t, kCODIGO)});
    }
    if (registros.isEmpty())
        return 0;
    EscribirEnCodigo(t, registros, seleccionado, [porcentaje](db::Table &a) {
        a.fieldByName(QStringLiteral("COMISION")).setAsFloat(porcentaje);
    });
    // Counts the selection, not the writes: if 10 articles were selected and one stopped matching
    // before its turn, 9 are written and 10 is returned.
    return int(registros.size());
}

// ---- Agents by route ----

std::optional<TAgente> BuscarAgente(const QString &codigo)
{
    // Blank must be ruled out before padding, which would turn it into "000" and look up that
    // agent.
    if (codigo.trimmed().isEmpty() || !db::tableExists(DirDatos, QStringLiteral("AGENTE")))
        return std::nullopt;
    db::Table t;
    t.open(DirDatos, QStringLiteral("AGENTE"), kCODIGO, db::Table::Access::ReadOnly);
    // Typing "7" seeks "007". The padded form is also what the caller receives in `Codigo`.
    const QString clave = RellenarCeros(codigo.trimmed(), 3);
    if (!t.findKey({clave}))
        return std::nullopt;
    TAgente a;
    a.Codigo = clave;
    a.Nombre = Campo(t, QStringLiteral("NOMBRE")).trimmed();
    a.Comision = t.fieldByName(QStringLiteral("COMISION")).asFloat();
    return a;
}

int AsignarAgenteRuta(const QString &ruta, const QString &agente, std::optional<double> comision)
{
    const QString codigo = RellenarCeros(agente.trimmed(), 3);
    const QString clave = NormalizarBusqueda(ruta.left(20).trimmed());
    db::Table t;
    // No index is chosen, so every customer is visited and compared, and the writer puts the
    // matches in code order afterwards.
    t.open(DirDatos, QStringLiteral("CLIENTE"));
    auto deLaRuta = [&clave](const db::Table &c) {
        return NormalizarBusqueda(Campo(c, QStringLiteral("RUTA")).trimmed()) == clave;
    };
    QList<TRegistro> registros;
    for (t.first(); !t.eof(); t.next())
        if (deLaRuta(t))
            registros.append({t.recNo(), Campo(t, kCODIGO)});
    // Unlike the commission run, this returns the records really written, leaving out customers
    // whose route changed after the selection.
    return EscribirEnCodigo(t, registros, deLaRuta, [&](db::Table &c) {
        c.fieldByName(QStringLiteral("AGENTE")).setAsString(codigo);
        // Without a value each customer keeps its own commission; a given 0 is a value and is
        // written.
        if (comision)
            c.fieldByName(QStringLiteral("COMISION")).setAsFloat(*comision);
    });
}

// ---- Stock to zero ----

int PonerStockACero(int porGrupo)
{
    if (!DM1)
        throw std::logic_error("DM1 does not exist");
    TDM1 &dm = *DM1;
    // Must come before the `isOpen` tests below, which depend on the tables it opens. It lives
    // until the function ends, covering every group.
    TArticulosAbiertos abiertos(dm, true);
    db::Table &art = dm.TablaEntSal;
    const bool tallas = UsarTallasOColores && dm.TablaTyC.isOpen();
    const bool lotes = UsarTrazabilidad && dm.TablaTrz.isOpen();
    const QString kSTOCK = QStringLiteral("STOCK");
    // Each row gets its own edit and post, inside the group opened for the articles.
    auto aCero = [&kSTOCK](db::Table &t) {
        EditarConEspera(t);
        t.fieldByName(kSTOCK).setAsFloat(0);
        t.post();
    };
    int articulos = 0;
    art.first();
    while (!art.eof()) {
        // The articles of a group in code order (the table's), each with its rows after it.
        db::WriteGroup grupo = db::joinOrBeginGroup(art);
        // The limit is at least 1: with 0 or less this loop would never advance `art`, and the
        // outer loop would never end.
        for (int n = 0; n < std::max(1, porGrupo) && !art.eof(); ++n) {
            // The article stays in edit while its rows are set to zero and is posted after them,
            // so it is held for the whole of its change.
            EditarConEspera(art);
            const QString codigo = Campo(art, kCODIGO).trimmed();
            art.fieldByName(kSTOCK).setAsFloat(0);
            // An article with a blank code still has its own stock set to zero, but no rows are
            // sought for it.
            if (tallas && !codigo.isEmpty()) {
                db::Table &tyc = dm.TablaTyC;
                // The code is brought to 14 characters before comparing, so that article "AB" does
                // not also take the rows of "ABC".
                const QString prefijo = AjustarAncho(codigo, 14);
                QList<quint32> filas;
                for (tyc.findNearest({prefijo});
                     !tyc.eof() && Campo(tyc, QStringLiteral("CTC")).startsWith(prefijo);
                     tyc.next())
                    if (!tyc.fieldByName(kSTOCK).isNull())
                        filas.append(tyc.recNo());
                // The rows were listed before the first edit, so the search does not depend on
                // where a post leaves the table.
                for (quint32 r : filas)
                    if (IrARegistro(tyc, r))
                        aCero(tyc);
            }
            if (lotes && !codigo.isEmpty()) {
                db::Table &trz = dm.TablaTrz;
                QList<quint32> filas;
                // An exact key is enough here because the batch rows are matched on the whole
                // code. When none is found the list stays empty.
                if (trz.findKey({codigo}))
                    for (; !trz.eof() && Campo(trz, kCODIGO).trimmed() == codigo; trz.next())
                        if (!trz.fieldByName(kSTOCK).isNull())
                            filas.append(trz.recNo());
                for (quint32 r : filas)
                    if (IrARegistro(trz, r))
                        aCero(trz);
            }
            art.post();
            ++articulos;
            // STOCK is the only article field changed, so the article keeps its place in code
            // order and the next one follows correctly.
            art.next();
        }
        grupo.commit();
    }
    return articulos;
}
