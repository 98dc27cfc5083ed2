/*
 * Turns what is typed, scanned or picked in a document's line grid into finished cells, working on
 * rows of plain text instead of the widget. ArticuloEnLinea is the main path: it finds the
 * article, prices it through the policy, proposes a batch or size and, for a scan, hands the row
 * to AcumularLinea. The tables are opened read-only on first use and shared by the lookups until
 * Cerrar, so a lookup on the article table selects its own index first. The key functions only
 * decide what a key means and leave the action to the caller. Scanner detection rests on one
 * shared count, which MedirTecleo has to be given key by key.
 */
#include "documents/entradaarticulos.h"

#include "core/formatoscb.h"
#include "core/basico.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/tallasycolores.h"
#include "core/textos.h"

#include "platform/db/table.h"

#include <QDate>

namespace {

const QString kCodigo = QStringLiteral("CODIGO");
const QString kDescripcio = QStringLiteral("DESCRIPCIO");
const QString kRfaprov = QStringLiteral("RFAPROV");
// Batch text that marks goods still to come; LoteCompra writes it on orders and LoteInicial passes
// over it.
const QString kPendiente = QStringLiteral("***PDTE");
// Turns the scanner limit, kept as a fraction of a day, into milliseconds: 1/1728000 of a day is
// 50 ms.
constexpr double kMsPorDia = 86400000.0;

// Rows may be shorter than the grid, so the row is padded first: asking column 6 of a 3-cell row
// appends four empty cells. The row must exist and the column must not be negative. The reference
// is good only until the row or the list changes.
QString &Celda(TFilasTexto &filas, qsizetype fila, int columna)
{
    QStringList &f = filas[fila];
    while (f.size() <= columna)
        f.append(QString());
    return f[columna];
}

// A negative column stands for one the grid does not have, so the write is dropped.
void PonerCelda(TFilasTexto &filas, qsizetype fila, int columna, const QString &texto)
{
    if (columna >= 0)
        Celda(filas, fila, columna) = texto;
}

// Both cells describe one batch, so they are emptied together and no expiry date outlives its
// batch.
void VaciarLote(TFilasTexto &filas, qsizetype fila)
{
    PonerCelda(filas, fila, ColTallaLote, QString());
    PonerCelda(filas, fila, ColColorCaducidad, QString());
}

QString FechaTexto(const db::Field &f)
{
    return f.isNull() ? QString() : f.asDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// The value is cut to the typed length before both sides are normalised, so the comparison covers
// only the beginning.
bool ComienzaPor(const QString &valor, const QString &tecleado)
{
    return NormalizarBusqueda(valor.left(tecleado.size())) == NormalizarBusqueda(tecleado);
}

// Cuenta is the number of quick keys after the first of a run. Hay tells whether Ultimo holds a
// real instant, as 0 could be one.
struct TEstadoTecleo {
    int Cuenta = 0;
    quint64 Ultimo = 0;
    bool Hay = false;
};
TEstadoTecleo &Tecleo()
{
    static TEstadoTecleo estado;
    return estado;
}

} // namespace

// ---- Policy ----

QString TPoliticaVenta::Precio(const TArticuloLinea &a) const
{
    // The clamps keep a stray tariff or VAT class inside the arrays: tariff 5 reads the third
    // price. The conversion gets both VAT flags, the article's and the document's, because the
    // stored price may follow the other convention.
    const int t = qBound(0, Tarifa, 2);
    const double tipo = TiposIVA[std::size_t(qBound(0, a.IVA, 3))].IVA;
    return ConvertirPrecio(a.IVAIncluido, IVAIncluido, Exento, EnEuros, tipo,
                           Compra ? a.Compra : a.Venta[t]);
}

QString TPoliticaVenta::IVA(const TArticuloLinea &a) const
{
    if (Exento)
        return QStringLiteral("0");
    return FormatoCantidad(TiposIVA[std::size_t(qBound(0, a.IVA, 3))].IVA);
}

// ---- Tables ----

TEntradaArticulos::TEntradaArticulos()
        : DescomponerCB([](const QString &leido, TCodigoTallaColor &r) {
              // FormatosCB() is asked at each scan, not when the object is built.
              return FormatosCB().DescomponerCB(leido, r.Articulo, r.Talla, r.Color);
          })
{
}
TEntradaArticulos::~TEntradaArticulos() = default;

// The next lookup opens its table again. References obtained from Articulos() or Lotes() are dead
// after this.
void TEntradaArticulos::Cerrar()
{
    articulos_.reset();
    tallas_.reset();
    lotes_.reset();
}

db::Table &TEntradaArticulos::Articulos()
{
    if (!articulos_) {
        auto t = std::make_unique<db::Table>();
        t->open(DirDatos, QStringLiteral("ARTICULO.DBF"), kCodigo, db::Table::Access::ReadOnly);
        // Kept only once open has succeeded; if it throws, the member stays null and the next call
        // tries again.
        articulos_ = std::move(t);
    }
    return *articulos_;
}

// Reads the current record, so it may be called only after a successful search on an open
// articulos_.
void TEntradaArticulos::Leer(TArticuloLinea &a)
{
    const db::Table &t = *articulos_;
    a.Codigo = t.fieldByName(kCodigo).asString().trimmed();
    a.Descripcion = t.fieldByName(kDescripcio).asString().trimmed();
    for (int i = 0; i < 3; ++i)
        a.Venta[std::size_t(i)] = t.fieldByName(QStringLiteral("VENTA%1").arg(i + 1)).asFloat();
    // Clamped to the four VAT classes, so the value can index TiposIVA.
    a.IVA = qBound(0, int(t.fieldByName(QStringLiteral("IVA")).asFloat()), 3);
    a.IVAIncluido = t.fieldByName(QStringLiteral("IVAINCL")).asBoolean();
    a.Descuento = t.fieldByName(QStringLiteral("DESCUENTO")).asFloat();
    a.SinDescuento = t.fieldByName(QStringLiteral("SINDTO")).asBoolean();
    a.Compra = t.fieldByName(QStringLiteral("COMPRA")).asFloat();
}

// ---- Lookups ----

bool TEntradaArticulos::ArticuloDeCodigo(const QString &codigo, TArticuloLinea &articulo)
{
    const QString c = codigo.trimmed();
    if (c.isEmpty())
        return false;
    db::Table &t = Articulos();
    // A previous search may have left the table on the description or supplier reference index,
    // where this key would be looked up in the wrong field.
    if (t.indexName().compare(kCodigo, Qt::CaseInsensitive) != 0)
        t.setIndexName(kCodigo);
    if (!t.findKey({c}))
        return false;
    Leer(articulo);
    return true;
}

bool TEntradaArticulos::BuscarArticulo(const QString &texto, int columna, TArticuloLinea &articulo,
                                       QString &talla, QString &color)
{
    // Cleared first, so a size or colour comes back only when a barcode carried one. The article
    // is left untouched when nothing is found.
    talla.clear();
    color.clear();
    const QString buscado = texto.trimmed();
    if (buscado.isEmpty())
        return false;
    db::Table &t = Articulos();
    auto en = [&t](const QString &tag) {
        if (t.indexName().compare(tag, Qt::CaseInsensitive) != 0)
            t.setIndexName(tag);
    };
    bool hallado = false;
    if (columna == 2) {
        en(kDescripcio);
        hallado = t.findKey({buscado});
    } else {
        en(kCodigo);
        // The order sets the precedence: an exact code wins over a barcode reading of the same
        // text, and both win over the supplier's reference, which is tried exactly and then as a
        // barcode.
        hallado =
            t.findKey({buscado}) || BuscarCodigoBarras(t, buscado, talla, color, DescomponerCB);
        if (!hallado) {
            en(kRfaprov);
            hallado = t.findKey({buscado});
        }
        if (!hallado) {
            en(kRfaprov);
            hallado = BuscarCodigoBarras(t, buscado, talla, color, DescomponerCB);
        }
    }
    if (hallado)
        Leer(articulo);
    return hallado;
}

// Stays on the CODIGO index, so one article's batches are adjacent and can be walked from the
// first one found.
db::Table &TEntradaArticulos::Lotes()
{
    if (!lotes_) {
        auto t = std::make_unique<db::Table>();
        t->open(DirDatos, QStringLiteral("TRAZABIL.DBF"), kCodigo, db::Table::Access::ReadOnly);
        lotes_ = std::move(t);
    }
    return *lotes_;
}

void TEntradaArticulos::LoteCompra(TFilasTexto &filas, qsizetype fila, const QString &codigo,
                                   bool pedido)
{
    VaciarLote(filas, fila);
    db::Table &t = Lotes();
    if (!t.findKey({codigo}))
        return;
    // An order has no real batch yet. If the article's first record names a batch, the pending
    // mark and a fixed date are proposed instead.
    if (pedido && !t.fieldByName(QStringLiteral("LOTE")).asString().trimmed().isEmpty()) {
        PonerCelda(filas, fila, ColTallaLote, kPendiente);
        PonerCelda(filas, fila, ColColorCaducidad, QStringLiteral("01/01/1000"));
        return;
    }
    // Each record overwrites the one before, so the last batch in index order remains: L1, L2, L3
    // leaves L3. Stock is not looked at. The code must come trimmed, or the comparison stops the
    // walk at once.
    for (; !t.eof() && t.fieldByName(kCodigo).asString().trimmed() == codigo; t.next()) {
        PonerCelda(filas, fila, ColTallaLote,
                   t.fieldByName(QStringLiteral("LOTE")).asString().trimmed());
        PonerCelda(filas, fila, ColColorCaducidad,
                   FechaTexto(t.fieldByName(QStringLiteral("CADUCIDAD"))));
    }
}

void TEntradaArticulos::LoteInicial(TFilasTexto &filas, qsizetype fila, const QString &codigo)
{
    VaciarLote(filas, fila);
    db::Table &t = Lotes();
    if (!t.findKey({codigo}))
        return;
    // The first batch goes in as a fallback, kept when the walk below finds none with stock.
    PonerCelda(filas, fila, ColTallaLote,
               t.fieldByName(QStringLiteral("LOTE")).asString().trimmed());
    PonerCelda(filas, fila, ColColorCaducidad,
               FechaTexto(t.fieldByName(QStringLiteral("CADUCIDAD"))));
    // Takes the first batch with stock that is not pending. With L1 at 0 and L2 at 5 it writes L2;
    // with both at 0, L1 stays.
    for (; !t.eof() && t.fieldByName(kCodigo).asString().trimmed() == codigo; t.next()) {
        const QString lote = t.fieldByName(QStringLiteral("LOTE")).asString().trimmed();
        if (t.fieldByName(QStringLiteral("STOCK")).asFloat() > 0 && lote != kPendiente) {
            PonerCelda(filas, fila, ColTallaLote, lote);
            PonerCelda(filas, fila, ColColorCaducidad,
                       FechaTexto(t.fieldByName(QStringLiteral("CADUCIDAD"))));
            return;
        }
    }
}

bool TEntradaArticulos::TallaInicial(const QString &codigo, QString &talla, QString &color)
{
    if (!tallas_) {
        auto t = std::make_unique<db::Table>();
        t->open(DirDatos, QStringLiteral("TALLASYC.DBF"), QStringLiteral("CTC"),
                db::Table::Access::ReadOnly);
        tallas_ = std::move(t);
    }
    db::Table &t = *tallas_;
    // CTC is a fixed-width key: 14 characters of article, 4 of size and 7 of colour. The code is
    // padded to 14 so that it matches as a whole and not as the start of a longer code.
    const QString clave = AjustarAncho(codigo, 14);
    t.findNearest({clave});
    if (t.eof())
        return false;
    const QString ctc = AjustarCTC(t.fieldByName(QStringLiteral("CTC")).asString());
    // findNearest may land on the next article when this one has no sizes, so the prefix is
    // checked. On false, talla and color keep what they held.
    if (ctc.left(14) != clave)
        return false;
    talla = ctc.mid(14, 4);
    color = ctc.mid(18, 7);
    return true;
}

// ---- Article entry ----

TEntradaLinea TEntradaArticulos::ArticuloEnLinea(TFilasTexto &filas, qsizetype fila, int columna,
                                                 const TPoliticaVenta &politica, bool lector)
{
    // The result tells the caller what happened and where the cursor goes; the cells are changed
    // in place. An invalid row or column returns it with its defaults and changes nothing.
    TEntradaLinea r;
    if (fila < 0 || fila >= filas.size() || (columna != 1 && columna != 2))
        return r;
    const QString texto = CeldaDe(filas, fila, columna);
    if (texto.trimmed().isEmpty()) {
        // Emptying the code drops the batch that belonged to it; emptying the description does
        // not.
        if (UsarTrazabilidad && columna == 1)
            VaciarLote(filas, fila);
        return r;
    }
    TArticuloLinea a;
    QString tallaLeida, colorLeido;
    if (!BuscarArticulo(texto, columna, a, tallaLeida, colorLeido)) {
        // The unknown text stays in its cell, but the batch of the earlier article must not stay
        // with it. Only a scan in the code column asks for the beep.
        if (UsarTrazabilidad)
            VaciarLote(filas, fila);
        r.Pitido = columna == 1 && lector;
        return r;
    }
    r.Encontrado = true;
    // Written back because the text may have been a barcode, a supplier's reference or a
    // description, while later lookups need the code itself.
    PonerCelda(filas, fila, 1, a.Codigo);
    PonerCelda(filas, fila, 2, a.Descripcion);
    PonerCelda(filas, fila, ColPrecio, politica.Precio(a));
    PonerCelda(filas, fila, ColIVA, politica.IVA(a));
    bool conTalla = false;
    if (UsarTrazabilidad && politica.Compra) {
        LoteCompra(filas, fila, a.Codigo, politica.Pedido);
        // A purchase's batch is typed over: the cursor goes to it when one was proposed.
        conTalla = !CeldaDe(filas, fila, ColTallaLote).isEmpty();
    } else if (UsarTrazabilidad) {
        // conTalla stays false here, so in a sale the cursor goes on to the quantity although a
        // batch was proposed.
        LoteInicial(filas, fila, a.Codigo);
    } else if (UsarTallasOColores) {
        QString talla = tallaLeida, color = colorLeido;
        // What the barcode said comes first. The article's first size and colour are proposed only
        // if it gave neither.
        if (talla.trimmed().isEmpty() && color.trimmed().isEmpty())
            TallaInicial(a.Codigo, talla, color);
        if (UsarTallas && ColTallaLote >= 0 && !talla.isEmpty()) {
            PonerCelda(filas, fila, ColTallaLote, AjustarTalla(talla));
            conTalla = true;
        }
        if (UsarColores && ColColorCaducidad >= 0 && !color.isEmpty()) {
            PonerCelda(filas, fila, ColColorCaducidad, NormalizarColor(color));
            conTalla = true;
        }
    }
    // A purchase leaves the discount cell alone. In a sale the no-discount mark beats the
    // article's own discount, and an article discount of 0 leaves the cell as it was.
    if (politica.Compra)
        ; // a supplier's price carries no article discount
    else if (a.SinDescuento)
        PonerCelda(filas, fila, ColDescuento, QStringLiteral("0"));
    else if (a.Descuento != 0)
        PonerCelda(filas, fila, ColDescuento, FormatoCantidad(a.Descuento));
    // Last, because merging compares the code and the batch or size cells filled above, and may
    // then empty this row or insert one below it.
    if (lector && columna == 1) {
        const TEntradaLinea acumulada = AcumularLinea(filas, fila, LineaNormal);
        r.FilaAcumulada = acumulada.FilaAcumulada;
        r.FilaNueva = acumulada.FilaNueva;
        r.Siguiente = acumulada.Siguiente;
    } else if ((UsarTrazabilidad && !politica.Compra) || !conTalla) {
        r.Siguiente = {fila, ColCantidad};
    } else {
        // With colours but no size column, the cursor goes to the colour.
        r.Siguiente = {fila, ColTallaLote >= 0 ? ColTallaLote : ColColorCaducidad};
    }
    return r;
}

// Writes the article's price over any typed by hand. Rows with a blank price are skipped, and rows
// whose code is not found keep their price.
void TEntradaArticulos::RecalcularPrecios(TFilasTexto &filas, const TPoliticaVenta &politica)
{
    for (qsizetype f = 0; f < filas.size(); ++f) {
        if (CeldaDe(filas, f, ColPrecio).trimmed().isEmpty())
            continue;
        TArticuloLinea a;
        if (ArticuloDeCodigo(CeldaDe(filas, f, 1), a))
            PonerCelda(filas, f, ColPrecio, politica.Precio(a));
    }
}

// Ticking exempt puts 0 in each row, blank ones included. Unticking brings back the article's
// rate, and a row without a known article keeps the rate it has.
void TEntradaArticulos::CambiarExento(TFilasTexto &filas, const TPoliticaVenta &politica)
{
    for (qsizetype f = 0; f < filas.size(); ++f) {
        if (politica.Exento) {
            PonerCelda(filas, f, ColIVA, QStringLiteral("0"));
            continue;
        }
        TArticuloLinea a;
        if (ArticuloDeCodigo(CeldaDe(filas, f, 1), a))
            PonerCelda(filas, f, ColIVA, politica.IVA(a));
    }
}

QString TEntradaArticulos::Sugerencia(int columna, const QString &tecleado, const QString *ventana)
{
    // Under three typed characters too many articles would match, so nothing is searched.
    if (tecleado.size() <= 2 || (columna != 1 && columna != 2))
        return QString();
    // The caller's text is tried before the table, and is taken without checking that it is the
    // only match.
    if (ventana) {
        const QString v = ventana->trimmed();
        if (ComienzaPor(v, tecleado) && v != tecleado)
            return v;
    }
    db::Table &t = Articulos();
    const QString &tag = columna == 1 ? kCodigo : kDescripcio;
    const QString &campo = tag;
    if (t.indexName().compare(tag, Qt::CaseInsensitive) != 0)
        t.setIndexName(tag);
    t.findNearest({tecleado});
    if (t.eof())
        return QString();
    const QString valor = t.fieldByName(campo).asString().trimmed();
    if (!ComienzaPor(valor, tecleado) || valor == tecleado)
        return QString();
    // Matches are neighbours in the index, so one step shows whether the completion is unique.
    // Typing "TOR" with TORNILLO and TORNO in the table suggests nothing; with TORNILLO alone it
    // suggests that.
    t.next();
    if (!t.eof() && ComienzaPor(t.fieldByName(campo).asString().trimmed(), tecleado))
        return QString();
    return valor;
}

// ---- Rows ----

TEntradaLinea AcumularLinea(TFilasTexto &filas, qsizetype fila,
                            const std::function<void(TFilasTexto &, qsizetype)> &lineaNormal)
{
    TEntradaLinea r;
    r.Encontrado = true;
    const QString codigo = CeldaDe(filas, fila, 1).trimmed();
    // With batches in use the two cells hold batch and expiry, so both have to match whatever the
    // size and colour settings say.
    const bool porTalla = UsarTallas || UsarTrazabilidad;
    const bool porColor = UsarColores || UsarTrazabilidad;
    // The blank row is at least wide enough for the VAT column. The callback, when there is one,
    // can then give it the look or values of a normal line.
    auto vaciar = [&](qsizetype f) {
        const qsizetype ancho = qMax<qsizetype>(filas[f].size(), ColIVA + 1);
        filas[f] = QStringList(ancho);
        if (lineaNormal)
            lineaNormal(filas, f);
    };
    for (qsizetype f = 0; f < filas.size(); ++f) {
        // Price and discount are not compared: the same article at another price is still added to
        // the earlier line.
        if (f == fila || CeldaDe(filas, f, 1).trimmed() != codigo)
            continue;
        if (porTalla && CeldaDe(filas, f, ColTallaLote) != CeldaDe(filas, fila, ColTallaLote))
            continue;
        if (porColor &&
            CeldaDe(filas, f, ColColorCaducidad) != CeldaDe(filas, fila, ColColorCaducidad))
            continue;
        // Adds one unit, not the scanned row's quantity: with "2" in row 0, scanning the same
        // article in row 3 leaves 3 in row 0, and row 3 blank with the cursor on its code.
        Celda(filas, f, ColCantidad) =
            FormatoNumeroSinMiles(moNinguna, TextoAReal(CeldaDe(filas, f, ColCantidad)) + 1);
        vaciar(fila);
        r.FilaAcumulada = f;
        r.Siguiente = {fila, 1};
        return r;
    }
    // With no equal line the scanned row stays, and a blank one goes in right below it for the
    // next scan. Rows further down move by one, so indexes held by the caller past this row are
    // out of date.
    filas.insert(fila + 1, QStringList(qMax<qsizetype>(filas[fila].size(), ColIVA + 1)));
    vaciar(fila + 1);
    r.FilaNueva = true;
    r.Siguiente = {fila + 1, 1};
    return r;
}

bool OrdenarPorCodigo(TFilasTexto &filas)
{
    bool conPrecio = false;
    for (qsizetype f = 0; f < filas.size() && !conPrecio; ++f)
        conPrecio = !CeldaDe(filas, f, ColPrecio).trimmed().isEmpty();
    // Leaves before anything is dropped; otherwise a grid without prices would be emptied. False
    // means the rows are unchanged.
    if (!conPrecio)
        return false;
    TFilasTexto quedan;
    for (qsizetype f = 0; f < filas.size(); ++f)
        if (!CeldaDe(filas, f, ColPrecio).trimmed().isEmpty())
            quedan.append(filas[f]);
    // Neighbour exchanges, so rows of one code keep their order.
    bool cambio = true;
    while (cambio) {
        cambio = false;
        // Codes compare as text, so "10" goes before "9". The strict comparison never swaps equal
        // codes, which also lets the passes come to an end.
        for (qsizetype f = 0; f + 1 < quedan.size(); ++f)
            if (CeldaDe(quedan, f, 1) > CeldaDe(quedan, f + 1, 1)) {
                quedan.swapItemsAt(f, f + 1);
                cambio = true;
            }
    }
    filas = quedan;
    return true;
}

void FijarTextoLista(TFilasTexto &filas, qsizetype fila, int columna, const QString &texto)
{
    if (fila < 0 || fila >= filas.size() || columna < 0)
        return;
    // The expiry column drops down the same batch list: an entry taken there fills both cells,
    // while a date typed or picked stays in the expiry cell alone.
    const bool entradaLote =
        UsarTrazabilidad && columna == ColColorCaducidad && texto.contains(QStringLiteral(" ("));
    if (UsarTrazabilidad && (columna == ColTallaLote || entradaLote)) {
        // An entry without a parenthesis names no batch and clears both cells.
        const qsizetype abre = texto.indexOf(u'(');
        if (abre < 0) {
            VaciarLote(filas, fila);
            return;
        }
        // "L23 (dd/mm/yyyy)" gives L23 as the batch and the ten characters after the parenthesis
        // as the expiry. An entry that begins with the parenthesis gives an empty batch.
        const qsizetype corte = texto.indexOf(QStringLiteral(" ("));
        PonerCelda(filas, fila, ColTallaLote, texto.left(corte < 0 ? abre : corte).trimmed());
        PonerCelda(filas, fila, ColColorCaducidad, texto.mid(abre + 1, 10));
        return;
    }
    if (!UsarTrazabilidad && UsarTallas && columna == ColTallaLote) {
        Celda(filas, fila, columna) = texto == QStringLiteral("(Genérica)") ? TallaGenerica : texto;
        return;
    }
    if (!UsarTrazabilidad && UsarColores && columna == ColColorCaducidad) {
        // The colour code is the last seven characters of the entry, the width it has in the CTC
        // key.
        Celda(filas, fila, columna) = texto.right(7);
        return;
    }
    Celda(filas, fila, columna) = texto;
}

// ---- Keys ----

int LongitudColumna(int columna, bool compra)
{
    // The result is the greatest number of characters, and 0 means no limit. The test for a
    // negative column stops an absent column from matching an absent batch column.
    if (compra && UsarTrazabilidad && columna >= 0) {
        if (columna == ColTallaLote)
            return 20;
        if (columna == ColColorCaducidad)
            return 10;
    }
    if (columna == 1 || columna == ColPrecio)
        return 14;
    if (columna == 2)
        return 100;
    if (columna == ColCantidad)
        return 12;
    if (columna == ColDescuento || columna == ColIVA)
        return 5;
    return 0;
}

bool EsColumnaLista(int columna, bool compra)
{
    // In a purchase the batch and expiry are typed, since the batch may be new, so neither column
    // drops a list.
    if (compra && UsarTrazabilidad)
        return false;
    return columna >= 0 && (columna == ColTallaLote || columna == ColColorCaducidad);
}

QString CambiarSigno(const QString &texto)
{
    // "5" becomes "-5" and back again; an empty text becomes "-".
    return texto.startsWith(u'-') ? texto.mid(1) : QStringLiteral("-") + texto;
}

QString TextoAvisoExento()
{
    return QStringLiteral("No es posible editar la columna del ") + NombreIVA +
           QStringLiteral(" en un documento exento.\r\rSi lo desea puede quitar la marca de "
                          "exento al documento.");
}

// Decides only; the caller acts and must use the returned key, which may differ from the one
// pressed. The order of the tests matters: the exempt notice comes before all else, and editing
// keys are let through before the length limit.
TDecisionTecla DecidirTeclaLineas(int columna, QChar tecla, const QString &texto,
                                  bool editorAbierto, bool haySeleccion, bool exento, bool compra)
{
    const ushort k = tecla.unicode();
    const bool loteTecleado = compra && UsarTrazabilidad && columna >= 0 &&
                              (columna == ColTallaLote || columna == ColColorCaducidad);
    const bool numerica = columna == ColCantidad || columna == ColPrecio ||
                          columna == ColDescuento || columna == ColIVA;
    // Tab and delete raise no notice, so the user can still tab out of the locked column.
    if (exento && columna == ColIVA && k != 9 && k != 127)
        return {TAccionTecla::AvisoExento, tecla};
    // Copy, backspace, Enter, paste, cut and undo. They pass before the length test, or a full
    // cell could not be corrected.
    if (k == 3 || k == 8 || k == 13 || k == 22 || k == 24 || k == 26)
        return {TAccionTecla::Pasar, tecla};
    // The line feed key opens the column's helper: calendar, list, calculator or article search. A
    // list that is already open swallows it.
    if (k == 10) {
        if (loteTecleado)
            return {columna == ColColorCaducidad ? TAccionTecla::Calendario : TAccionTecla::Anular,
                    tecla};
        if (EsColumnaLista(columna))
            return {editorAbierto ? TAccionTecla::Anular : TAccionTecla::MostrarLista, tecla};
        if (columna == ColCantidad || columna == ColPrecio || columna == ColDescuento)
            return {TAccionTecla::Calculadora, tecla};
        if (columna == 1 || columna == 2)
            return {TAccionTecla::ElegirArticulo, tecla};
        return {TAccionTecla::Anular, tecla};
    }
    if (k == 127)
        return {TAccionTecla::Anular, tecla};
    if (!EsColumnaLista(columna, compra) && k != 9) {
        const int maximo = LongitudColumna(columna, compra);
        // With a selection the key replaces text, so a full cell still takes it. A full
        // description can be split when joining lines is allowed; other full cells refuse the key.
        if (maximo > 0 && editorAbierto && !haySeleccion && texto.size() >= maximo)
            return {columna == 2 && PermitirConcatenar ? TAccionTecla::Partir
                                                       : TAccionTecla::Rechazar,
                    tecla};
    }
    if (numerica) {
        if (k == 9 || tecla.isDigit())
            return {TAccionTecla::Pasar, tecla};
        // In a cell with text the minus sign flips the sign wherever the cursor is, instead of
        // being inserted.
        if (tecla == u'-')
            return {texto.isEmpty() ? TAccionTecla::Pasar : TAccionTecla::CambiarSigno, tecla};
        // Point and comma both give the decimal comma: "12" and a point go on as "12,", while in
        // "12,5" a second one is refused.
        if (tecla == u'.' || tecla == u',') {
            if (texto.contains(u','))
                return {TAccionTecla::Rechazar, tecla};
            return {TAccionTecla::Pasar, QChar(u',')};
        }
        return {TAccionTecla::Rechazar, tecla};
    }
    if (loteTecleado && k != 9) {
        if (columna == ColTallaLote) {
            // Raised to upper case before the test, so "b" is accepted and returned as "B".
            // Letters outside A to Z are refused.
            const QChar c = tecla.toUpper();
            const bool admitida = c == u' ' || c == u'*' || c == u'-' || c == u'/' ||
                                  (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
            return {admitida ? TAccionTecla::Pasar : TAccionTecla::Rechazar, c};
        }
        if (tecla == u'H' || tecla == u'h')
            return {TAccionTecla::Hoy, tecla};
        const bool admitida = tecla == u'-' || tecla == u'.' || tecla == u'/' || tecla.isDigit();
        return {admitida ? TAccionTecla::Pasar : TAccionTecla::Rechazar, tecla};
    }
    if (columna == 1)
        return {TAccionTecla::Pasar, tecla.toUpper()};
    return {TAccionTecla::Pasar, tecla};
}

QString MoverFecha(const QString &texto, int dias, int meses)
{
    const QDate fecha = TextoAFecha(texto.trimmed());
    if (!fecha.isValid())
        return QString();
    // Months go first, and the day is cut to the month's length before the days are added: 30
    // January plus one month and one day gives 1 March in a common year, where days first would
    // give 28 February.
    return FechaATexto(fecha.addMonths(meses).addDays(dias));
}

void FijarTextoLoteCompra(TFilasTexto &filas, qsizetype fila, int columna, const QString &texto,
                          bool lector)
{
    if (fila < 0 || fila >= filas.size() || columna < 0)
        return;
    if (columna == ColTallaLote) {
        QString lote;
        QDate caducidad;
        // One scan may carry batch and expiry together, and then fills both cells. If it cannot be
        // read that way it is taken as a plain batch and the expiry is left alone.
        if (lector && LeerLoteCaducidad(texto, nullptr, lote, 20, caducidad)) {
            PonerCelda(filas, fila, ColTallaLote, lote);
            PonerCelda(filas, fila, ColColorCaducidad, FechaATexto(caducidad));
            return;
        }
        PonerCelda(filas, fila, ColTallaLote, texto.left(10).trimmed().toUpper());
    } else if (columna == ColColorCaducidad) {
        PonerCelda(filas, fila, ColColorCaducidad, NormalizarFecha(texto, true));
    }
}

// ---- Scanner timing ----

int MedirTecleo(int columna, quint64 instanteMs)
{
    // To be called once per key. With a limit of 50 ms, keys at 1000, 1020 and 1040 count 0, 1 and
    // 2; one at 1200 starts again at 0. A clock that has gone back also starts a new run.
    TEstadoTecleo &e = Tecleo();
    if (columna == 1 || (UsarTrazabilidad && columna == ColTallaLote)) {
        const double limite = OpcionesDM.TiempoPorCaracterLector * kMsPorDia;
        if (!e.Hay || instanteMs < e.Ultimo || double(instanteMs - e.Ultimo) >= limite)
            e.Cuenta = 0;
        else
            ++e.Cuenta;
        e.Ultimo = instanteMs;
        e.Hay = true;
    } else {
        // A key in any other column ends the run, since scans are expected only in the code and
        // batch cells.
        e.Cuenta = 0;
    }
    return e.Cuenta;
}

int CuentaTecleo() { return Tecleo().Cuenta; }

// Two quick keys after the first are enough, so the third key of a scan is the first one seen as
// coming from the reader.
bool ModoLector() { return Tecleo().Cuenta >= 2; }

// Forgets the last instant too, so the next key counts 0 however soon it comes.
void ReiniciarTecleo() { Tecleo() = TEstadoTecleo(); }
