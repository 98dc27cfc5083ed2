/*
 * Checks the rows of a document's grid, then stores, reloads or deletes them as line records with
 * the stock they move, and does the same for its instalments without stock. The writing routines
 * share one shape: TTablaAbierta points the caller's cursor at the right table, a write group is
 * joined or begun, the records change, and the group commits last. Stock is queued in TMovimientos
 * while the lines change and applied just before that commit, so a failing move takes the lines
 * back with it. Stores receive the old and the new number: records are found under the old one and
 * rewritten under the new. TGrabacionDocumento wraps a whole store or delete, so a caller creates
 * it first and ends with Confirmar.
 */
#include "documents/lineasdoc.h"

#include "documents/tiposdocumento.h"

#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/mensajes.h"
#include "core/tallasycolores.h"
#include "core/textos.h"

#include "platform/db/writegroup.h"
#include "platform/db/table.h"

#include <algorithm>
#include <optional>

namespace {

const QString kRFALIN = QStringLiteral("RFALIN");
const QString kREFERENCIA = QStringLiteral("REFERENCIA");

// Points the caller's cursor at the activity's table on its tag and opens it; closes it on every
// way out. A cursor the caller already keeps open there, on that tag and unfiltered (a till
// storing ticket after ticket: AbrirLineasDocumento), is used as it stands and left open, with
// any change the routine left unposted cancelled.
class TTablaAbierta {
public:
    TTablaAbierta(db::Table &tabla, const QString &nombre, const QString &indice) : tabla_(tabla)
    {
        // Decided before anything is opened, because afterwards the cursor looks the same whether
        // the caller or this guard opened it, and the destructor has to know which.
        mantener_ = Abierta(tabla_, nombre, indice);
        if (!mantener_)
            Abrir(tabla_, nombre, indice);
    }
    ~TTablaAbierta()
    {
        // The destructor also runs while another exception is unwinding; one that escaped from
        // here would end the process, so failures of close and cancel are swallowed.
        try {
            if (!mantener_)
                tabla_.close();
            else if (tabla_.state() != db::Table::State::Browse)
                tabla_.cancel();
        } catch (...) {
        }
    }
    TTablaAbierta(const TTablaAbierta &) = delete;
    TTablaAbierta &operator=(const TTablaAbierta &) = delete;

    static void Abrir(db::Table &tabla, const QString &nombre, const QString &indice)
    {
        // Closed first, since the folder, table and index are about to change under a cursor that
        // may be open elsewhere.
        tabla.close();
        tabla.setDatabaseName(DirDatos);
        tabla.setTableName(nombre);
        tabla.setIndexName(indice);
        tabla.open();
    }
    // True when the cursor can be used without reopening. A single mismatch, such as a filter, a
    // pending edit or another tag, makes the guard close and reopen it, because key look-ups and
    // counter walks rely on seeing all the records in that order.
    static bool Abierta(const db::Table &tabla, const QString &nombre, const QString &indice)
    {
        return tabla.isOpen() && tabla.state() == db::Table::State::Browse && !tabla.filtered() &&
               tabla.databaseName() == DirDatos && tabla.tableName() == nombre &&
               tabla.indexName() == indice;
    }

private:
    db::Table &tabla_;
    // True when the cursor was the caller's open one: the destructor then leaves it open.
    bool mantener_ = false;
};

// The stock moves of one store, made after its lines are written, in article-code order (the
// order every writer of stock takes articles in), each article's moves in the order they came.
class TMovimientos {
public:
    // `entrada` picks the pair of DM1 routines for the whole batch: entries or exits. One instance
    // therefore serves a single document letter.
    explicit TMovimientos(bool entrada) : entrada_(entrada) {}
    // Keeps a copy of the line as it was read, since by the time Hacer runs the record has been
    // overwritten or deleted.
    void Anular(const TLineaStock &l) { movs_.append({l, true}); }
    void Mover(const TLineaStock &l) { movs_.append({l, false}); }
    void Hacer(TDM1 &dm, bool modificarPrecios, bool ivaIncluido)
    {
        // The sort must be stable: an undo queued before a move of the same article has to stay
        // before it. Moves queued for B, A, B run as A, B, B with the two B moves in their first
        // order. Codes are compared trimmed, so padding does not split an article into two groups.
        std::stable_sort(movs_.begin(), movs_.end(), [](const Mov &a, const Mov &b) {
            return a.linea.Codigo.trimmed() < b.linea.Codigo.trimmed();
        });
        for (const Mov &m : movs_) {
            // The price flags reach EntradaStock alone; undoing a move or making an exit ignores
            // them.
            if (m.anular && entrada_)
                dm.AnularEntradaStock(m.linea);
            else if (m.anular)
                dm.AnularSalidaStock(m.linea);
            else if (entrada_)
                dm.EntradaStock(m.linea, modificarPrecios, ivaIncluido, false);
            else
                dm.SalidaStock(m.linea, false);
        }
    }

private:
    struct Mov {
        TLineaStock linea;
        bool anular;
    };
    bool entrada_;
    QList<Mov> movs_;
};

// The routines that need DM1 call this before they open a table or join a group, so a missing
// module stops them with nothing begun.
TDM1 &Modulo()
{
    if (!DM1)
        throw std::logic_error("DM1 does not exist");
    return *DM1;
}

// The group the routine writes in: the caller's, or its own.
db::WriteGroup Grupo(const db::Table &tabla) { return db::joinOrBeginGroup(tabla); }

// Blank text becomes null and not 0, so an omitted number stays distinct from a typed zero when it
// is read back. Turning the text into a number is left to the field.
void FijarNumero(db::Field &campo, const QString &texto)
{
    if (EnBlanco(texto))
        campo.clear();
    else
        campo.setAsString(texto.trimmed());
}

// Text that does not parse as a date clears the field without an error; a caller that needs a date
// must check it beforehand.
void FijarFecha(db::Field &campo, const QString &texto)
{
    const QDate fecha = TextoAFecha(texto.trimmed());
    if (fecha.isValid())
        campo.setAsDate(fecha);
    else
        campo.clear();
}

// Writes one cell and pads a short row first: for column 5 in a row of 3 cells, three empty cells
// are appended and the last of them is set. A negative column is ignored. `fila` must be an
// existing row, as it is not checked here.
void FijarCelda(TFilasTexto &filas, qsizetype fila, int columna, const QString &texto)
{
    if (columna < 0)
        return;
    QStringList &celdas = filas[fila];
    while (celdas.size() <= columna)
        celdas.append(QString());
    celdas[columna] = texto;
}

// The result is false in all cases, so a check can show its message, report the cell and leave in
// one return statement. `celda` may be null.
bool Fallo(const QString &texto, qsizetype fila, int columna, TCeldaRejilla *celda)
{
    MostrarError(texto);
    if (celda)
        *celda = {fila, columna};
    return false;
}

// Counterpart of FijarNumero: null comes back as an empty text.
QString NumeroDeCampo(const db::Field &campo)
{
    return campo.isNull() ? QString() : campo.asString();
}

// Fills the current record only. The caller must already have put it in edit or append, sets
// REFERENCIA itself where that changes, and posts.
void EscribirPlazo(db::Table &plazos, const TFilaPlazo &fila, bool enEuros)
{
    plazos.fieldByName(QStringLiteral("TIPO")).setAsString(fila.Marca);
    FijarFecha(plazos.fieldByName(QStringLiteral("FECHA")), fila.Fecha);
    plazos.fieldByName(QStringLiteral("CONCEPTO")).setAsString(fila.Concepto);
    FijarNumero(plazos.fieldByName(QStringLiteral("IMPORTE")), fila.Importe);
    plazos.fieldByName(QStringLiteral("EURO")).setAsBoolean(enEuros);
}

// The records of the reference, in index order.
QList<db::Bookmark> FilasDe(db::Table &plazos, const QString &referencia)
{
    // Bookmarks are gathered before the caller changes anything, because editing or deleting
    // during the walk could shift the cursor's place in the index.
    QList<db::Bookmark> filas;
    // Both sides of the comparison are adjusted to 11 characters, so a stored reference matches
    // whether or not its padding was kept.
    const QString clave = AjustarAncho(referencia, 11);
    if (!plazos.findKey({clave}))
        return filas;
    // A reference to the cursor's own field: it reads the current record, so it follows next()
    // without another look-up by name.
    const db::Field &ref = plazos.fieldByName(kREFERENCIA);
    for (; !plazos.eof() && AjustarAncho(ref.asString(), 11) == clave; plazos.next())
        filas.append(plazos.bookmark());
    return filas;
}

} // namespace

// ---- Grid helpers ----

bool UltimaFilaVacia(const TFilasTexto &filas)
{
    // Column 0 is left out of the test, so a row whose only filled cell is the first still counts
    // as empty.
    if (filas.isEmpty())
        return true;
    const QStringList &ultima = filas.last();
    for (qsizetype c = 1; c < ultima.size(); ++c)
        if (!EnBlanco(ultima[c]))
            return false;
    return true;
}

void NormalizarLineaComentario(TFilasTexto &filas, qsizetype fila, bool forzar)
{
    if (fila < 0 || fila >= filas.size())
        return;
    // Without `forzar`, a grid with a single row is left alone even when its price is blank. A row
    // that has a price is not touched in either case.
    if (!(forzar || filas.size() > 1) || !EnBlanco(CeldaDe(filas, fila, ColPrecio)))
        return;
    for (int c : {ColCantidad, ColDescuento, ColIVA})
        FijarCelda(filas, fila, c, QString());
    if (UsarTallas)
        FijarCelda(filas, fila, ColTallaLote, Blancos(4));
    if (UsarColores)
        FijarCelda(filas, fila, ColColorCaducidad, Blancos(7));
    // Runs last because batches share these two columns with sizes and colours: when both are in
    // use, the cells end empty and not filled with blanks.
    if (UsarTrazabilidad) {
        FijarCelda(filas, fila, ColTallaLote, QString());
        FijarCelda(filas, fila, ColColorCaducidad, QString());
    }
}

bool ValidarLineas(TFilasTexto &filas, TCeldaRejilla *celda)
{
    // Stops at one row, so a wholly empty grid keeps a single empty row, which then passes as a
    // comment row.
    while (filas.size() > 1 && UltimaFilaVacia(filas))
        filas.removeLast();
    for (qsizetype f = 0; f < filas.size(); ++f) {
        // The order of the tests decides which message appears. Quantity 1, price 10 and discount
        // 0 with neither description nor VAT is reported as missing VAT, since the description
        // test needs all four numbers filled.
        const bool concepto = !EnBlanco(CeldaDe(filas, f, 2));
        const bool cantidad = !EnBlanco(CeldaDe(filas, f, ColCantidad));
        const bool precio = !EnBlanco(CeldaDe(filas, f, ColPrecio));
        const bool descuento = !EnBlanco(CeldaDe(filas, f, ColDescuento));
        const bool iva = !EnBlanco(CeldaDe(filas, f, ColIVA));
        if (!concepto && cantidad && precio && descuento && iva)
            return Fallo(QStringLiteral("Concepto omitido.\r\rUna línea no puede tener cantidad, "
                                        "precio, descuento\re IVA y carecer de concepto."),
                         f, 2, celda);
        if (precio && !cantidad)
            return Fallo(QStringLiteral("Cantidad omitida.\r\rUna línea no puede tener precio\ry "
                                        "carecer de cantidad."),
                         f, ColCantidad, celda);
        if (precio && !descuento)
            return Fallo(QStringLiteral("Descuento omitido.\r\rUna línea no puede tener precio\ry "
                                        "carecer de descuento."),
                         f, ColDescuento, celda);
        if (precio && !iva)
            return Fallo(QStringLiteral("IVA omitido.\r\rUna línea no puede tener precio\ry "
                                        "carecer de IVA."),
                         f, ColIVA, celda);
        // Reached by rows that passed. Quantity 2 with no price raises no fault above, and loses
        // its quantity here because the blank price makes it a comment row. Forced, so that a
        // single-row grid is normalised too.
        NormalizarLineaComentario(filas, f, true);
    }
    return true;
}

bool ComprobarLotes(TFilasTexto &filas, bool compra, bool insertando, TCeldaRejilla *celda)
{
    TDM1 &dm = Modulo();
    db::Table &trz = dm.TablaTrz;
    // Remembered so that a table the caller had open stays open afterwards.
    const bool abierta = trz.isOpen();
    if (!abierta)
        dm.AbrirTrazabilidad();
    // Closes the table on every way out, the many early returns and exceptions included, but only
    // if it was opened here. Errors of the close are swallowed, as a destructor must not throw.
    struct Cierre {
        db::Table &t;
        bool cerrar;
        ~Cierre()
        {
            if (cerrar) {
                try {
                    t.close();
                } catch (...) {
                }
            }
        }
    } cierre{trz, !abierta};

    const db::Field &codigoTrz = trz.fieldByName(QStringLiteral("CODIGO"));
    for (qsizetype f = 0; f < filas.size(); ++f) {
        const QString codigo = CeldaDe(filas, f, 1).trimmed();
        // Besides testing for the article, findKey leaves the cursor on its first row; the LOTE
        // test and the walk below both start from there.
        if (codigo.isEmpty() || !trz.findKey({codigo}))
            continue;
        const QString lote = CeldaDe(filas, f, ColTallaLote).trimmed();
        const QString caducidad = CeldaDe(filas, f, ColColorCaducidad).trimmed();
        // The first row speaks for the whole article: a blank batch there means it is kept without
        // batches.
        const bool conLotes = !EnBlanco(trz.fieldByName(QStringLiteral("LOTE")).asString());
        if (!conLotes && !lote.isEmpty())
            return Fallo(QStringLiteral("Debe suprimir un lote.\r\rEl artículo \"%1\" se dio de "
                                        "alta sin trazabilidad y no puede tener lote.")
                             .arg(codigo),
                         f, ColTallaLote, celda);
        if (!conLotes && !caducidad.isEmpty())
            return Fallo(QStringLiteral("Debe suprimir una fecha de caducidad.\r\rEl artículo "
                                        "\"%1\" se dio de alta sin trazabilidad y no puede tener "
                                        "caducidad.")
                             .arg(codigo),
                         f, ColColorCaducidad, celda);
        if (!conLotes)
            continue;
        if (lote.isEmpty())
            return Fallo(QStringLiteral("Lote omitido.\r\rDebe especificar un lote para el "
                                        "artículo \"%1\".")
                             .arg(codigo),
                         f, ColTallaLote, celda);
        if (caducidad.isEmpty())
            return Fallo(QStringLiteral("Fecha de caducidad omitida.\r\rDebe especificar una fecha "
                                        "de caducidad para el artículo \"%1\".")
                             .arg(codigo),
                         f, ColColorCaducidad, celda);
        bool hallado = false;
        // Walks the article's rows, which the index keeps together, until the code changes or the
        // batch is found. The first row with that batch settles the matter.
        for (; !trz.eof() && codigoTrz.asString().trimmed() == codigo; trz.next()) {
            if (trz.fieldByName(QStringLiteral("LOTE")).asString().trimmed() != lote)
                continue;
            hallado = true;
            const QDate guardada = trz.fieldByName(QStringLiteral("CADUCIDAD")).asDate();
            // Compared as dates and not as texts, so the way the expiry was typed does not matter
            // in itself.
            if (TextoAFecha(caducidad) != guardada) {
                FijarCelda(filas, f, ColColorCaducidad, FechaATexto(guardada));
                return Fallo(QStringLiteral("El lote \"%1\" del artículo \"%2\" se ha introducido "
                                            "con una fecha de caducidad errónea.\rEl programa ha "
                                            "puesto la correcta.")
                                 .arg(lote, codigo),
                             f, ColColorCaducidad, celda);
            }
            break;
        }
        if (!hallado && !compra && insertando)
            return Fallo(QStringLiteral("El lote \"%1\" no existe dentro del artículo \"%2\".")
                             .arg(lote, codigo),
                         f, ColTallaLote, celda);
    }
    return true;
}

// ---- Lines ----

void AbrirLineasDocumento(db::Table &lineas)
{
    // Uses the same test as the TTablaAbierta constructor, which is what makes later stores
    // recognise this cursor and keep it open.
    if (!TTablaAbierta::Abierta(lineas, TablaLineas(), kRFALIN))
        TTablaAbierta::Abrir(lineas, TablaLineas(), kRFALIN);
}

void GuardarLineasDocumento(db::Table &lineas, const TFilasTexto &filas, bool enEuros,
                            const QDate &fecha, const QString &numeroNuevo,
                            const QString &numeroAnterior, QChar letra, bool valeStock,
                            bool escribirLineas, bool preciosIvaIncluido)
{
    // Works in one pass over the rows, then a second loop that carries on from the same counter to
    // remove leftovers, then the stock, then the commit.
    TDM1 &dm = Modulo();
    // A letter without an entry gives null, and `valeStock` is then taken as passed.
    const TTipoDocumento *tipo = TipoDeLetra(letra);
    // A quote's lines never move stock, whatever the caller passes.
    const bool vale = valeStock && !(tipo && tipo->Stock == ssNinguno);
    // The order of these declarations matters. The cursor is placed before the group is asked for,
    // and on the way out the locals are destroyed in reverse: the group ends, rolling back if
    // uncommitted, before the articles are released and the cursor is closed.
    TTablaAbierta abierta(lineas, TablaLineas(), kRFALIN);
    TArticulosAbiertos articulos(dm, true);
    db::WriteGroup grupo = Grupo(lineas);
    TMovimientos movimientos(LetraDeEntrada(letra));

    // Counters start at 1 while rows start at 0, so row f is stored under f + 1.
    int contador = 1;
    if (escribirLineas) {
        for (qsizetype f = 0; f < filas.size(); ++f, ++contador) {
            const QString clave = ClaveLinea(letra, numeroNuevo, contador);
            if (lineas.findKey({ClaveLinea(letra, numeroAnterior, contador)})) {
                // Must come before the edit: it records what the stored line moved, not what the
                // row says now.
                movimientos.Anular(LeerLineaStock(lineas));
                EditarConEspera(lineas);
            } else {
                lineas.append();
            }
            const QString codigo = CeldaDe(filas, f, 1);
            // Set on overwritten lines as well, since this is what carries a line over to a
            // changed number.
            lineas.fieldByName(kRFALIN).setAsString(clave);
            lineas.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
            lineas.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
            lineas.fieldByName(QStringLiteral("CONCEPTO")).setAsString(CeldaDe(filas, f, 2));
            FijarNumero(lineas.fieldByName(QStringLiteral("CANTIDAD")),
                        CeldaDe(filas, f, ColCantidad));
            FijarNumero(lineas.fieldByName(QStringLiteral("PRECIO")), CeldaDe(filas, f, ColPrecio));
            FijarNumero(lineas.fieldByName(QStringLiteral("DESCUENTO")),
                        CeldaDe(filas, f, ColDescuento));
            FijarNumero(lineas.fieldByName(QStringLiteral("IVA")), CeldaDe(filas, f, ColIVA));
            lineas.fieldByName(QStringLiteral("VALESTOCK")).setAsBoolean(vale);
            lineas.fieldByName(QStringLiteral("COMENTARIO"))
                .setAsBoolean(EnBlanco(CeldaDe(filas, f, ColPrecio)));
            lineas.fieldByName(QStringLiteral("EURO")).setAsBoolean(enEuros);
            // Size and colour are not stored apart: they are packed with the code into CTC, from
            // which CargarLineasDocumento cuts them out again.
            if (UsarTallasOColores)
                lineas.fieldByName(QStringLiteral("CTC"))
                    .setAsString(ComponerCTC(codigo, CeldaDe(filas, f, ColTallaLote),
                                             CeldaDe(filas, f, ColColorCaducidad)));
            if (UsarTrazabilidad) {
                lineas.fieldByName(QStringLiteral("LOTE"))
                    .setAsString(CeldaDe(filas, f, ColTallaLote));
                FijarFecha(lineas.fieldByName(QStringLiteral("CADUCIDAD")),
                           CeldaDe(filas, f, ColColorCaducidad));
            }
            lineas.post();
            // Read back from the posted record, so the stock moved matches the stored values and
            // not the cell texts.
            movimientos.Mover(LeerLineaStock(lineas));
        }
    }
    // What the document had beyond its rows, or under its old number, goes.
    for (; contador <= 9999 && lineas.findKey({ClaveLinea(letra, numeroAnterior, contador)});
         ++contador) {
        // Queued before the delete, while the record can still be read. With `escribirLineas`
        // false the counter is still 1 here, so the removal starts at the document's first line.
        movimientos.Anular(LeerLineaStock(lineas));
        BorrarConEspera(lineas);
    }
    // Inside the group and before the commit: if a stock move throws, the line changes are undone
    // with it.
    movimientos.Hacer(dm, ModificarCompra, preciosIvaIncluido);
    grupo.commit();
}

bool CargarLineasDocumento(db::Table &lineas, TFilasTexto &filas, QChar letra,
                           const QString &numero)
{
    QList<TLineaDocumento> leidas;
    {
        // The inner scope ends the use of the cursor before the grid is built, and `filas` is not
        // cleared until lines are known to exist.
        TTablaAbierta abierta(lineas, TablaLineas(), kRFALIN);
        leidas = LeerLineas(lineas, letra, numero);
    }
    if (leidas.isEmpty())
        return false;
    filas.clear();
    for (const TLineaDocumento &l : leidas) {
        // The first cell stays empty so that code and description land in columns 1 and 2, where
        // the store reads them.
        filas.append(QStringList{QString(), l.Codigo, l.Concepto});
        const qsizetype f = filas.size() - 1;
        // Numbers a comment line may hold in its record are not shown; its cells get the same
        // values NormalizarLineaComentario gives.
        if (l.Comentario) {
            for (int c : {ColCantidad, ColPrecio, ColDescuento, ColIVA})
                FijarCelda(filas, f, c, QString());
            if (UsarTallas)
                FijarCelda(filas, f, ColTallaLote, Blancos(4));
            if (UsarColores)
                FijarCelda(filas, f, ColColorCaducidad, Blancos(7));
            if (UsarTrazabilidad) {
                FijarCelda(filas, f, ColTallaLote, QString());
                FijarCelda(filas, f, ColColorCaducidad, QString());
            }
            continue;
        }
        FijarCelda(filas, f, ColCantidad, l.Cantidad);
        FijarCelda(filas, f, ColPrecio, l.Precio);
        FijarCelda(filas, f, ColDescuento, l.Descuento);
        FijarCelda(filas, f, ColIVA, l.IVA);
        if (UsarTallasOColores) {
            // Brought to its full width first so the fixed positions hold: the size is characters
            // 14 to 17 and the colour 18 to 24, counted from 0, the same 4 and 7 characters used
            // as blanks above.
            const QString ctc = AjustarCTC(l.CTC);
            if (UsarTallas)
                FijarCelda(filas, f, ColTallaLote, ctc.mid(14, 4));
            if (UsarColores)
                FijarCelda(filas, f, ColColorCaducidad, ctc.mid(18, 7));
        }
        if (UsarTrazabilidad) {
            FijarCelda(filas, f, ColTallaLote, l.Lote);
            FijarCelda(filas, f, ColColorCaducidad, FechaATexto(l.Caducidad));
        }
    }
    return true;
}

void BorrarLineasDocumento(db::Table &lineas, QChar letra, const QString &numero)
{
    BorrarLineasDocumentos(lineas, letra, {numero}, true);
}

void BorrarLineasDocumentos(db::Table &lineas, QChar letra, const QStringList &numeros,
                            bool conStock)
{
    // Deletes number by number but queues the stock of all of them in one TMovimientos, so that a
    // single sort covers every document.
    TDM1 &dm = Modulo();
    TTablaAbierta abierta(lineas, TablaLineas(), kRFALIN);
    // Optional, so the articles are opened only when stock will move, yet declared before the
    // group so that they still outlive it.
    std::optional<TArticulosAbiertos> articulos;
    if (conStock)
        articulos.emplace(dm, true);
    db::WriteGroup grupo = Grupo(lineas);
    TMovimientos movimientos(LetraDeEntrada(letra));
    for (const QString &numero : numeros) {
        QList<db::Bookmark> marcas;
        // The walk only collects bookmarks; deleting inside it would change the index it is moving
        // through.
        RecorrerLineas(lineas, letra, numero,
                       [&marcas](const db::Table &t) { marcas.append(t.bookmark()); });
        for (const db::Bookmark &m : marcas) {
            lineas.gotoBookmark(m);
            if (conStock)
                movimientos.Anular(LeerLineaStock(lineas));
            BorrarConEspera(lineas);
        }
    }
    // Only undos were queued, so both price flags have no effect, and without `conStock` the queue
    // is empty and this does nothing.
    movimientos.Hacer(dm, false, false);
    grupo.commit();
}

void CambiarValeStock(db::Table &lineas, QChar letra, const QString &numero, bool valor)
{
    TDM1 &dm = Modulo();
    TTablaAbierta abierta(lineas, TablaLineas(), kRFALIN);
    TArticulosAbiertos articulos(dm, true);
    db::WriteGroup grupo = Grupo(lineas);
    TMovimientos movimientos(LetraDeEntrada(letra));
    for (int contador = 1;
         contador <= 9999 && lineas.findKey({ClaveLinea(letra, numero, contador)}); ++contador) {
        // The line is read twice, before and after VALESTOCK changes, so the undo sees the old
        // flag and the new move sees the new one. The key does not change, so the counter walk
        // stays valid while it edits.
        movimientos.Anular(LeerLineaStock(lineas));
        EditarConEspera(lineas);
        lineas.fieldByName(QStringLiteral("VALESTOCK")).setAsBoolean(valor);
        lineas.post();
        movimientos.Mover(LeerLineaStock(lineas));
    }
    movimientos.Hacer(dm, false, false);
    grupo.commit();
}

// ---- Instalments ----

TFilasPlazos CargarPlazosDocumento(db::Table &plazos, QChar letra, const QString &numero)
{
    TTablaAbierta abierta(plazos, TablaPlazos(), kREFERENCIA);
    TFilasPlazos filas;
    for (const db::Bookmark &m : FilasDe(plazos, ReferenciaPlazos(letra, numero))) {
        plazos.gotoBookmark(m);
        // The values are positional and must follow the order of TFilaPlazo: mark, date, concept,
        // amount.
        filas.append({plazos.fieldByName(QStringLiteral("TIPO")).asString(),
                      FechaATexto(plazos.fieldByName(QStringLiteral("FECHA")).asDate()),
                      plazos.fieldByName(QStringLiteral("CONCEPTO")).asString(),
                      NumeroDeCampo(plazos.fieldByName(QStringLiteral("IMPORTE")))});
    }
    return filas;
}

void GuardarPlazosDocumento(db::Table &plazos, const TFilasPlazos &filas, bool enEuros,
                            const QString &numeroNuevo, const QString &numeroAnterior, QChar letra)
{
    TTablaAbierta abierta(plazos, TablaPlazos(), kREFERENCIA);
    db::WriteGroup grupo = Grupo(plazos);
    const QString nueva = ReferenciaPlazos(letra, numeroNuevo);
    const QString anterior = ReferenciaPlazos(letra, numeroAnterior);
    // The two cases cannot share one method. The second finds its next row by searching the old
    // reference, and with equal references it would find the row just written again, then delete
    // the new rows at the end.
    if (nueva == anterior) {
        // Fixed before the first write, so rows appended below are not mistaken for stored ones.
        // With three stored and two in the grid, two are overwritten and the third deleted; with
        // one stored and three in the grid, one is overwritten and two appended.
        const QList<db::Bookmark> guardadas = FilasDe(plazos, nueva);
        qsizetype i = 0;
        for (const TFilaPlazo &fila : filas) {
            if (i < guardadas.size()) {
                plazos.gotoBookmark(guardadas[i++]);
                EditarConEspera(plazos);
            } else {
                plazos.append();
                plazos.fieldByName(kREFERENCIA).setAsString(nueva);
            }
            EscribirPlazo(plazos, fila, enEuros);
            plazos.post();
        }
        // `i` continues from the loop above and points at the first stored row that was not
        // reused.
        for (; i < guardadas.size(); ++i) {
            plazos.gotoBookmark(guardadas[i]);
            BorrarConEspera(plazos);
        }
    } else {
        const QString clave = AjustarAncho(anterior, 11);
        for (const TFilaPlazo &fila : filas) {
            // Each post moves the row to the new reference and so out of this key; the same search
            // then yields the next old row, until none is left and rows are appended.
            if (plazos.findKey({clave}))
                EditarConEspera(plazos);
            else
                plazos.append();
            plazos.fieldByName(kREFERENCIA).setAsString(nueva);
            EscribirPlazo(plazos, fila, enEuros);
            plazos.post();
        }
        // Ends because each delete removes the row the search has just found.
        while (plazos.findKey({clave}))
            BorrarConEspera(plazos);
    }
    grupo.commit();
}

void BorrarPlazosDocumento(db::Table &plazos, QChar letra, const QString &numero)
{
    BorrarPlazosDocumentos(plazos, letra, {numero});
}

void BorrarPlazosDocumentos(db::Table &plazos, QChar letra, const QStringList &numeros)
{
    TTablaAbierta abierta(plazos, TablaPlazos(), kREFERENCIA);
    db::WriteGroup grupo = Grupo(plazos);
    for (const QString &numero : numeros)
        for (const db::Bookmark &m : FilasDe(plazos, ReferenciaPlazos(letra, numero))) {
            // The bookmarks of one number are complete before its first delete, so deleting does
            // not disturb the search.
            plazos.gotoBookmark(m);
            BorrarConEspera(plazos);
        }
    grupo.commit();
}

TFilasPlazos TAlmacenPlazosTabla::CargarPlazosDocumento(QChar letra, const QString &numero)
{
    // The leading :: is needed in these three members: the member of the same name hides the free
    // function.
    return ::CargarPlazosDocumento(plazos_, letra, numero);
}

void TAlmacenPlazosTabla::GuardarPlazosDocumento(const TFilasPlazos &filas, bool enEuros,
                                                 const QString &numeroNuevo,
                                                 const QString &numeroAnterior, QChar letra)
{
    ::GuardarPlazosDocumento(plazos_, filas, enEuros, numeroNuevo, numeroAnterior, letra);
}

void TAlmacenPlazosTabla::BorrarPlazosDocumento(QChar letra, const QString &numero)
{
    ::BorrarPlazosDocumento(plazos_, letra, numero);
}

// ---- Storing or deleting a whole document ----

struct TGrabacionDocumento::Grupo {
    // Defined here so that the header needs no write group type. Inside the class the name Grupo
    // means this struct, hence ::Grupo for the free function.
    explicit Grupo(const db::Table &t) : grupo(::Grupo(t)) {}
    db::WriteGroup grupo;
};

TGrabacionDocumento::TGrabacionDocumento(const db::Table &cabecera)
{
    // The lock comes first, so that no group is held open while waiting for another workstation.
    BloquearEnRed(cabecera);
    bloqueado_ = true;
    try {
        grupo_ = std::make_unique<Grupo>(cabecera);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the lock has to be released here
        // by hand.
        DesbloquearRed();
        throw;
    }
}

TGrabacionDocumento::~TGrabacionDocumento()
{
    grupo_.reset(); // rolled back unless confirmed
    // False after Confirmar, whether it succeeded or threw, so the lock is not released a second
    // time.
    if (bloqueado_)
        DesbloquearRed();
}

void TGrabacionDocumento::Confirmar()
{
    // Call it once at most: the group is gone afterwards and `grupo_` is null.
    try {
        grupo_->grupo.commit();
    } catch (...) {
        // Ends the failed group before the lock goes, so that others cannot enter while its writes
        // are still being rolled back.
        grupo_.reset();
        DesbloquearRed();
        bloqueado_ = false;
        throw;
    }
    grupo_.reset();
    DesbloquearRed();
    bloqueado_ = false;
}
