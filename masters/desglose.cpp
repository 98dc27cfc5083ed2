/*
 * Breaks an article's stock down in a grid, by size and colour or by batch, and keeps that grid in
 * step with TALLASYC or TRAZABIL. Loading fills Rejilla from the table or from pasted text and
 * lets Marcar decide whether the break-down is in use. Later changes to the grid end in
 * TotalizarDesglose, which puts the sums in the article's record. Storing takes a last total,
 * writes the article and then replaces its rows, all within one write group. The layout depends on
 * modo_ throughout, and CodigoRecordado gives the code under which older rows are looked for.
 */
#include "masters/desglose.h"

#include "core/basico.h"
#include "core/bloqueored.h"
#include "core/decimal.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/reloj.h"
#include "core/tallasycolores.h"

#include "platform/db/writegroup.h"

#include <algorithm>

// ---- The break-down ----

namespace {

const QString kCODIGO = QStringLiteral("CODIGO");
const QString kCTC = QStringLiteral("CTC");
const QString kLOTE = QStringLiteral("LOTE");
const QString kCADUCIDAD = QStringLiteral("CADUCIDAD");
const QString kSTOCK = QStringLiteral("STOCK");
const QString kSTOCKMIN = QStringLiteral("STOCKMIN");
// Fills the 11 characters after the article code in a CTC: 4 of size, then 7 of colour.
const QString kTallaYColorGenericos = TallaGenerica + ColorGenerico;
// The header of the only size or colour removed from the grid: the next one added takes its place.
const QString kHuecoReutilizable = QString(QChar(0xFF));
// Grid texts are rounded to this many decimals before they are added or stored, so the total and
// the rows agree.
constexpr int kDecimalesStock = 3;

// A quantity as the stock fields hold it.
TDecimal Cantidad(const QString &texto)
{
    return TDecimal::DeTexto(texto).Redondeado(kDecimalesStock);
}

// Sums go back into grid cells as text, with a comma as the decimal sign: 1.5 is written "1,5".
QString TextoCantidad(const TDecimal &valor) { return valor.Texto().replace(u'.', u','); }

// A stock row of the article, from a table or from the clipboard.
struct FilaOrigen {
    QString clave; // TALLASYC: the CTC; TRAZABIL: the batch
    // Stays empty for TALLASYC rows, which carry no expiry.
    QString caducidad;
    QString existencias;
    // Stays empty for batches: their minimum stock belongs to the whole article.
    QString minimo;
};

// Closes one of the data module's stock tables when the operation ends.
class TCerrarTabla {
public:
    explicit TCerrarTabla(db::Table &tabla) : tabla_(tabla) {}
    ~TCerrarTabla()
    {
        // This can run while another exception is unwinding the stack; letting a second one out of
        // a destructor would end the program.
        try {
            tabla_.close();
        } catch (...) {
        }
    }
    // A copy would close the same table a second time, and earlier than the operation expects.
    TCerrarTabla(const TCerrarTabla &) = delete;
    TCerrarTabla &operator=(const TCerrarTabla &) = delete;

private:
    db::Table &tabla_;
};

// Leaves the table out of edit or insert state when a write fails half-way.
class TCancelarSiFalla {
public:
    explicit TCancelarSiFalla(db::Table &tabla) : tabla_(tabla) {}
    ~TCancelarSiFalla()
    {
        // Nothing is cancelled once Hecho has been called or when the table is back in browse
        // state. Errors of the cancel itself are swallowed so that the first failure is the one
        // that reaches the caller.
        try {
            if (!hecho_ && tabla_.isOpen() && tabla_.state() != db::Table::State::Browse)
                tabla_.cancel();
        } catch (...) {
        }
    }
    void Hecho() { hecho_ = true; }

private:
    db::Table &tabla_;
    bool hecho_ = false;
};

// The bookmarks of TALLASYC rows whose CTC begins with the article code padded to 14, with their
// CTCs. Codes are compared exactly; keys differing only in letter case may lie among them.
void RecogerTyC(db::Table &tyc, const QString &articulo,
                QList<std::pair<db::Bookmark, QString>> &filas)
{
    // The code must come already padded to 14, since it is compared with the first 14 characters
    // of each CTC. The scan stops where the code differs even ignoring case, while only exact
    // matches are gathered. Rows are returned as bookmarks, so callers can rewrite keys or delete
    // without disturbing the scan.
    for (tyc.findNearest({articulo}); !tyc.eof(); tyc.next()) {
        const QString ctc = AjustarCTC(tyc.fieldByName(kCTC).asString());
        if (ctc.left(14).compare(articulo, Qt::CaseInsensitive) != 0)
            break;
        if (ctc.left(14) == articulo)
            filas.append({tyc.bookmark(), ctc});
    }
}

// The bookmarks of TRAZABIL rows of the code, in the table's order.
void RecogerTrz(db::Table &trz, const QString &codigo, QList<db::Bookmark> &filas)
{
    // After the first match the rows of a code are read until another code turns up, so this
    // relies on the table being ordered by code. An unknown code leaves the list as it was;
    // callers use that to gather two codes into one list.
    if (!trz.findKey({codigo}))
        return;
    for (; !trz.eof() && trz.fieldByName(kCODIGO).asString() == codigo; trz.next())
        filas.append(trz.bookmark());
}

// The values of the clipboard text's lines "NAME=value" (the first of each name, any letter case).
QString ValorPegado(const QStringList &lineas, const QString &nombre)
{
    // The equals sign is part of the prefix: without it, looking for TYC1 would also accept the
    // line "TYC10=...".
    const QString prefijo = nombre + u'=';
    for (const QString &l : lineas)
        if (l.startsWith(prefijo, Qt::CaseInsensitive))
            return l.mid(prefijo.size());
    // A missing name and a name with nothing after the sign give the same empty result; the
    // loading loops take either as the end of the numbered lines.
    return QString();
}

QStringList LineasDe(const QString &texto)
{
    QString t = texto;
    // Clipboard lines may end in CR and LF; a CR left behind would stick to the last field of its
    // line.
    t.remove(u'\r');
    return t.split(u'\n');
}

} // namespace

TDesgloseArticulo::TDesgloseArticulo(db::Table &articulo, TDM1 &dm) : articulo_(articulo), dm_(dm)
{
}

int TDesgloseArticulo::ModoSegunOpciones()
{
    // Gives 1 for sizes, 2 for colours, 3 for both and 4 for batches. Sizes and colours can be
    // tested as bits, as the loading does. Loading, storing and deleting handle 1 to 4 and do
    // nothing for any other sum.
    return (UsarTallas ? 1 : 0) + (UsarColores ? 2 : 0) + (UsarTrazabilidad ? 4 : 0);
}

void TDesgloseArticulo::Marcar(bool marcado)
{
    // Must be set before the total is taken, because TotalizarDesglose returns at once while the
    // break-down is unticked.
    marcado_ = marcado;
    if (marcado) {
        // With the break-down in use the stock is a sum and cannot be typed. The minimum is summed
        // too, except for batches, which have none of their own, so in mode 4 it stays editable.
        stockEditable_ = false;
        stockMinEditable_ = modo_ == 4;
        TotalizarDesglose();
    } else {
        stockEditable_ = stockMinEditable_ = true;
    }
}

void TDesgloseArticulo::CargarDesglose()
{
    if (modo_ == 4)
        CargarLotes();
    else if (modo_ >= 1 && modo_ <= 3)
        CargarTallasColores();
}

void TDesgloseArticulo::CargarTallasColores()
{
    // Row 0 holds the codes, and data starts in row 2. Each size or colour across the top takes
    // two columns, stock on the left and minimum on the right. Mode 3 adds column 0 for the sizes,
    // so ColumnasFijas is 1 there and 0 in modes 1 and 2.
    Rejilla.Dimensionar(modo_ == 3 ? 3 : 2, 3);
    Rejilla.FilasFijas = 2;
    Rejilla.ColumnasFijas = Rejilla.Columnas() - 2;
    Rejilla.Columna = Rejilla.ColumnasFijas;
    Rejilla.Fila = 2;

    const QString codigo = articulo_.fieldByName(kCODIGO).asString();
    QList<FilaOrigen> filas;
    if (Pegando) {
        const QStringList lineas = LineasDe(TextoPegado);
        // Lines are read as TYC1, TYC2 and so on until a number is missing; anything after a gap
        // is ignored.
        for (int n = 1;; ++n) {
            const QString valor = ValorPegado(lineas, QStringLiteral("TYC%1").arg(n));
            if (valor.isEmpty())
                break;
            // The first 11 characters are size and colour and the twelfth is a semicolon. What
            // follows is "stock;minimum": "5;2" gives 5 and 2, and a lone "5" leaves the minimum
            // empty. The article part of the key is filled with 14 blanks, since storing builds
            // the keys from the article's own code.
            const QString resto = valor.mid(12);
            const qsizetype punto = resto.indexOf(u';');
            filas.append({Blancos(14) + valor.left(11), QString(),
                          punto < 0 ? resto : resto.left(punto),
                          punto < 0 ? QString() : resto.mid(punto + 1)});
        }
    } else if (!EnBlanco(codigo)) {
        dm_.AbrirTallasYColores();
        TCerrarTabla cerrar(dm_.TablaTyC);
        QList<std::pair<db::Bookmark, QString>> marcas;
        RecogerTyC(dm_.TablaTyC, AjustarAncho(codigo, 14), marcas);
        for (const auto &m : marcas) {
            dm_.TablaTyC.gotoBookmark(m.first);
            filas.append({m.second, QString(), dm_.TablaTyC.fieldByName(kSTOCK).asString(),
                          dm_.TablaTyC.fieldByName(kSTOCKMIN).asString()});
        }
    }
    // A stored or pasted article without rows keeps its stock in STOCK alone: it is its plain row.
    if (filas.isEmpty() &&
        (Pegando || (!EnBlanco(codigo) && articulo_.state() != db::Table::State::Insert)))
        filas.append({AjustarAncho(codigo, 14), QString(), articulo_.fieldByName(kSTOCK).asString(),
                      articulo_.fieldByName(kSTOCKMIN).asString()});

    // Ends up telling about the last row read; it is used afterwards only when there is exactly
    // one row.
    bool plana = false;
    for (const FilaOrigen &f : filas) {
        // A key with nothing after the article code is the plain row of an article without
        // break-down. It is placed under the generic size and colour, so its stock is already in
        // the grid if the user ticks the break-down.
        QString clave = AjustarCTC(f.clave);
        plana = EnBlanco(clave.mid(14));
        if (plana)
            clave = clave.left(14) + kTallaYColorGenericos;
        int columna = Rejilla.ColumnasFijas;
        int fila = 2;
        // Mode 2 ignores the size in the key and mode 1 the colour, so rows that differ only there
        // meet in one cell. In mode 2, stocks of 3 and 2 for two sizes of one colour show as 5.
        if (modo_ & 2)
            columna = LugarColor(clave.mid(18, 7));
        if (modo_ & 1) {
            if (modo_ == 3)
                fila = LugarTalla(clave.mid(14, 4));
            else
                columna = LugarTalla(clave.mid(14, 4));
        }
        // Two rows landing on one cell (old data) add up instead of hiding one another.
        const auto poner = [&](int c, const QString &texto) {
            const QString antes = Rejilla.Celda(c, fila);
            Rejilla.FijarCelda(c, fila,
                               antes.isEmpty() ? texto
                                               : TextoCantidad(Cantidad(antes) + Cantidad(texto)));
        };
        poner(columna, f.existencias);
        poner(columna + 1, f.minimo);
    }
    // A single plain row means the article is not broken down. No rows at all, as with a new
    // article, or any other set of rows leaves the break-down ticked.
    Marcar(!(filas.size() == 1 && plana));
    if (marcado_) {
        if (modo_ == 3 && Rejilla.Celda(0, 2).isEmpty())
            Rejilla.FijarCelda(0, 2, TallaGenerica);
        // With no rows nothing has named the first pair of columns yet, so it gets the generic
        // item and the user has a cell to type in.
        const int primera = Rejilla.ColumnasFijas;
        if (Rejilla.Celda(primera, 0).isEmpty()) {
            if (modo_ == 1) {
                Rejilla.FijarCelda(primera, 0, TallaGenerica);
            } else {
                Rejilla.FijarCelda(primera, 0, ColorGenerico);
                Rejilla.FijarCelda(primera + 1, 0, QStringLiteral("(Genérico)"));
            }
        }
    }
}

int TDesgloseArticulo::LugarColor(const QString &color)
{
    // Finds the pair of columns of a colour, or makes it where the codes stay in ascending order,
    // which Aplicar needs. With 0000003 and 0000007 present, 0000005 gets two new columns before
    // 0000007, and the later pairs move right. The empty pair of a fresh grid is taken as it is.
    // The result is the left column of the pair, the one for stock.
    int c = Rejilla.ColumnasFijas;
    for (;; c += 2) {
        const QString celda = Rejilla.Celda(c, 0);
        if (c >= Rejilla.Columnas() || (!celda.isEmpty() && celda != color && color < celda)) {
            Rejilla.InsertarColumna(c);
            Rejilla.InsertarColumna(c);
            break;
        }
        if (celda.isEmpty() || celda == color)
            break;
    }
    Rejilla.FijarCelda(c, 0, color);
    Rejilla.FijarCelda(c + 1, 0, NombreOCodigoColor(color));
    return c;
}

int TDesgloseArticulo::LugarTalla(const QString &talla)
{
    // With both sizes and colours each size is one row, so a single row is inserted and the result
    // is a row number. In mode 1 the result is the left column of a pair instead; the caller
    // stores it accordingly.
    if (modo_ == 3) {
        int r = 2;
        for (;; ++r) {
            const QString celda = Rejilla.Celda(0, r);
            if (r >= Rejilla.Filas() || (!celda.isEmpty() && celda != talla && talla < celda)) {
                Rejilla.InsertarFila(r);
                break;
            }
            if (celda.isEmpty() || celda == talla)
                break;
        }
        Rejilla.FijarCelda(0, r, talla);
        return r;
    }
    // Mode 1 has no fixed columns, so the pairs start at column 0.
    int c = 0;
    for (;; c += 2) {
        const QString celda = Rejilla.Celda(c, 0);
        if (c >= Rejilla.Columnas() || (!celda.isEmpty() && celda != talla && talla < celda)) {
            Rejilla.InsertarColumna(c);
            Rejilla.InsertarColumna(c);
            break;
        }
        if (celda.isEmpty() || celda == talla)
            break;
    }
    Rejilla.FijarCelda(c, 0, talla);
    return c;
}

void TDesgloseArticulo::CargarLotes()
{
    // Here the grid lies on its side: column 0 holds the three headings and each further column is
    // one batch. The first batch column starts as the generic one, so a new article has a batch to
    // work with.
    Rejilla.Dimensionar(2, 3);
    Rejilla.FilasFijas = 0;
    Rejilla.ColumnasFijas = 1;
    Rejilla.Columna = 1;
    Rejilla.Fila = 0;
    Rejilla.FijarCelda(0, 0, QStringLiteral("Lote"));
    Rejilla.FijarCelda(0, 1, QStringLiteral("Caducidad"));
    Rejilla.FijarCelda(0, 2, QStringLiteral("Existencias"));
    Rejilla.FijarCelda(1, 0, LoteGenerico);
    Rejilla.FijarCelda(1, 1, CaducidadGenerica);

    const QString codigo = articulo_.fieldByName(kCODIGO).asString();
    QList<FilaOrigen> filas;
    if (Pegando) {
        const QStringList lineas = LineasDe(TextoPegado);
        for (int n = 1;; ++n) {
            QString valor = ValorPegado(lineas, QStringLiteral("TRZ%1").arg(n));
            // Each line reads "code;batch;expiry;stock". The code only serves to tell that the
            // line exists; the stored rows take the code of the article itself.
            QString codigoFila, lote, caducidad, existencias;
            ExtraerCampo(valor, codigoFila, u';');
            if (codigoFila.isEmpty())
                break;
            ExtraerCampo(valor, lote, u';');
            ExtraerCampo(valor, caducidad, u';');
            ExtraerCampo(valor, existencias, u';');
            filas.append({lote, caducidad, existencias, QString()});
        }
    } else if (!EnBlanco(codigo)) {
        dm_.AbrirTrazabilidad();
        TCerrarTabla cerrar(dm_.TablaTrz);
        QList<db::Bookmark> marcas;
        RecogerTrz(dm_.TablaTrz, codigo, marcas);
        for (const db::Bookmark &m : marcas) {
            dm_.TablaTrz.gotoBookmark(m);
            filas.append({dm_.TablaTrz.fieldByName(kLOTE).asString(),
                          dm_.TablaTrz.fieldByName(kCADUCIDAD).asString(),
                          dm_.TablaTrz.fieldByName(kSTOCK).asString(), QString()});
        }
    }
    // A stored or pasted article without batch rows is shown through its own stock, as one plain
    // row. A new one gets none and therefore stays ticked with the generic batch.
    if (filas.isEmpty() &&
        (Pegando || (!EnBlanco(codigo) && articulo_.state() != db::Table::State::Insert)))
        filas.append({QString(), QString(), articulo_.fieldByName(kSTOCK).asString(), QString()});

    bool plana = false;
    // Counts the batch columns already filled. It starts at 0, so the first row overwrites the
    // generic column instead of being added after it.
    int columnas = 0;
    for (const FilaOrigen &f : filas) {
        plana = EnBlanco(f.clave);
        // The plain row's stock stays with it as the generic batch: ticking the break-down does not
        // lose what the article holds.
        const QString lote = plana ? LoteGenerico : f.clave;
        QString caducidad = plana ? QString() : NormalizarFecha(f.caducidad, false);
        if (caducidad.isEmpty())
            caducidad = CaducidadGenerica;
        // Looks for a column with both the same batch and the same expiry; with none, c ends one
        // past the filled columns. Batch A with one expiry and stocks 3 and 2 gives one column
        // holding 5, but A with two expiries gives two columns, which HayLoteIncorrecto will
        // report as a duplicate.
        int c = 1;
        while (c <= columnas && (Rejilla.Celda(c, 0) != lote || Rejilla.Celda(c, 1) != caducidad))
            ++c;
        if (c <= columnas) { // the same batch and expiry twice: one column holding both
            Rejilla.FijarCelda(
                c, 2, TextoCantidad(Cantidad(Rejilla.Celda(c, 2)) + Cantidad(f.existencias)));
            continue;
        }
        columnas = c;
        Rejilla.FijarColumnas(c + 1);
        Rejilla.FijarCelda(c, 0, lote);
        Rejilla.FijarCelda(c, 1, caducidad);
        Rejilla.FijarCelda(c, 2, f.existencias);
    }
    Marcar(!(filas.size() == 1 && plana));
    if (marcado_)
        OrdenarLotes();
}

void TDesgloseArticulo::TotalizarDesglose()
{
    if (!marcado_ || modo_ == 0)
        return;
    // The article's fields may only be set while it is being edited or inserted. Loading an
    // article that is just being browsed passes through here too and must leave the record alone.
    const db::Table::State estado = articulo_.state();
    if (estado != db::Table::State::Edit && estado != db::Table::State::Insert)
        return;
    TDecimal existencias, minimo;
    if (modo_ == 4) {
        for (int c = 1; c < Rejilla.Columnas(); ++c)
            existencias += Cantidad(Rejilla.Celda(c, 2));
    } else {
        // The distance from the first data column tells the two quantities apart: even is stock,
        // odd is minimum. In mode 3 a row with 5, 2, 3 and 1 in columns 1 to 4 adds 8 to the stock
        // and 3 to the minimum.
        for (int r = 2; r < Rejilla.Filas(); ++r)
            for (int c = Rejilla.ColumnasFijas; c < Rejilla.Columnas(); ++c)
                ((c - Rejilla.ColumnasFijas) % 2 == 0 ? existencias : minimo) +=
                    Cantidad(Rejilla.Celda(c, r));
        articulo_.fieldByName(kSTOCKMIN).setAsFloat(minimo.AReal());
    }
    articulo_.fieldByName(kSTOCK).setAsFloat(existencias.AReal());
}

bool TDesgloseArticulo::HayLoteIncorrecto()
{
    if (modo_ != 4 || !marcado_)
        return false;
    // Shows the message, moves the selection to the offending batch code and returns true, so that
    // the checks below can return its result directly.
    const auto senalar = [this](int columna, const QString &mensaje) {
        MostrarError(mensaje);
        Rejilla.Columna = columna;
        Rejilla.Fila = 0;
        return true;
    };
    // Codes are compared trimmed, as GuardarLotes stores them, and without regard to expiry. Of
    // two equal codes the later column is selected. GrabarConDesglose does not make this check
    // itself, so it has to be called before storing.
    for (int c = 1; c < Rejilla.Columnas(); ++c) {
        const QString lote = Rejilla.Celda(c, 0).trimmed();
        if (lote.isEmpty())
            return senalar(c, QStringLiteral("Lote vacío."));
        for (int d = c + 1; d < Rejilla.Columnas(); ++d)
            if (Rejilla.Celda(d, 0).trimmed() == lote)
                return senalar(d, QStringLiteral("Lote duplicado."));
    }
    return false;
}

void TDesgloseArticulo::OrdenarLotes()
{
    // An expiry that does not read as a date counts as the earliest one, so such batches go to the
    // front.
    const auto fecha = [this](int c) {
        const QDate f = TextoAFecha(Rejilla.Celda(c, 1));
        return f.isValid() ? f : FechaMinima();
    };
    // Swaps neighbouring columns until a whole pass changes nothing. The comparison is strict:
    // batches with equal expiry keep their order, and the loop could not end if they were swapped
    // as well.
    for (bool cambiado = true; cambiado;) {
        cambiado = false;
        for (int c = 1; c + 1 < Rejilla.Columnas(); ++c)
            if (fecha(c + 1) < fecha(c)) {
                Rejilla.MoverColumna(c + 1, c);
                cambiado = true;
            }
    }
}

QString TDesgloseArticulo::SiguienteLote(int columnaExcluida) const
{
    // A lone batch takes the generic code. Otherwise the code follows the greatest one in the
    // grid, compared as text, leaving out the column being named so that its old content does not
    // count.
    if (Rejilla.Columnas() <= 2)
        return LoteGenerico;
    QString mayor;
    for (int c = 1; c < Rejilla.Columnas(); ++c)
        if (c != columnaExcluida && Rejilla.Celda(c, 0) > mayor)
            mayor = Rejilla.Celda(c, 0);
    return SiguienteCodigoAlfanumerico(mayor);
}

void TDesgloseArticulo::NuevoLote()
{
    // The column is added before its code is asked for, so SiguienteLote already counts it: adding
    // to a single batch makes three columns and gives a code after the existing one, not the
    // generic code again.
    const int c = Rejilla.Columnas();
    Rejilla.FijarColumnas(c + 1);
    Rejilla.FijarCelda(c, 0, SiguienteLote(c));
    Rejilla.FijarCelda(c, 1, FechaATexto(Hoy()));
    Rejilla.Columna = c;
    Rejilla.Fila = 0;
    TotalizarDesglose();
}

void TDesgloseArticulo::EliminarLote()
{
    // The grid must keep at least one batch column, so the last batch is not removed but reset to
    // the generic code and expiry with no stock.
    if (Rejilla.Columnas() <= 2) {
        Rejilla.FijarColumnas(2);
        Rejilla.FijarCelda(1, 0, LoteGenerico);
        Rejilla.FijarCelda(1, 1, CaducidadGenerica);
        Rejilla.FijarCelda(1, 2, QString());
        Rejilla.Columna = 1;
    } else if (Rejilla.Columna >= 1) {
        // Column 0 holds the headings and is never deleted. When the last column goes, the
        // selection steps back to the one now at the end.
        Rejilla.BorrarColumna(Rejilla.Columna);
        Rejilla.Columna = std::min(Rejilla.Columna, Rejilla.Columnas() - 1);
    }
    Rejilla.Fila = 0;
    TotalizarDesglose();
}

void TDesgloseArticulo::EscribirCelda(int columna, int fila, const QString &texto)
{
    // Batch codes are trimmed and put in upper case, and a blank one gets the next free code. An
    // expiry that normalises to nothing becomes the generic one. Quantities stay in the cell as
    // typed; rounding happens when they are read.
    QString valor = texto;
    if (modo_ == 4 && fila == 0) {
        valor = EnBlanco(texto) ? SiguienteLote(columna) : texto.trimmed().toUpper();
    } else if (modo_ == 4 && fila == 1) {
        valor = NormalizarFecha(texto, true);
        if (valor.isEmpty())
            valor = CaducidadGenerica;
    }
    Rejilla.FijarCelda(columna, fila, valor);
    TotalizarDesglose();
}

QStringList TDesgloseArticulo::EnviarTallas() const
{
    QStringList tallas;
    if (modo_ == 3)
        for (int r = 2; r < Rejilla.Filas(); ++r)
            tallas.append(Rejilla.Celda(0, r));
    else if (modo_ == 1)
        for (int c = 0; c < Rejilla.Columnas(); c += 2)
            tallas.append(Rejilla.Celda(c, 0));
    return tallas;
}

QStringList TDesgloseArticulo::EnviarColores() const
{
    QStringList colores;
    if (modo_ == 2 || modo_ == 3)
        for (int c = Rejilla.ColumnasFijas; c < Rejilla.Columnas(); c += 2)
            colores.append(Rejilla.Celda(c, 0));
    return colores;
}

void TDesgloseArticulo::AplicarTallas(const QStringList &tallas)
{
    if (modo_ == 1 || modo_ == 3)
        Aplicar(tallas, true);
}

void TDesgloseArticulo::AplicarColores(const QStringList &colores)
{
    if (modo_ == 2 || modo_ == 3)
        Aplicar(colores, false);
}

void TDesgloseArticulo::Aplicar(const QStringList &lista, bool tallas)
{
    // The list as the grid holds its items, sorted, each once.
    QStringList deseados;
    // Padding to the grid's widths comes first: unpadded codes would neither equal the grid's
    // items nor sort like them.
    for (const QString &e : lista)
        deseados.append(tallas ? AjustarTalla(e) : AjustarAncho(e, 7));
    // An empty selection means the generic item, so the grid never ends up without a size or
    // colour.
    if (deseados.isEmpty())
        deseados.append(tallas ? TallaGenerica : ColorGenerico);
    std::sort(deseados.begin(), deseados.end());
    deseados.erase(std::unique(deseados.begin(), deseados.end()), deseados.end());

    // Sizes of mode 3 are rows; the other items are pairs of columns from `inicio`.
    const bool porFilas = tallas && modo_ == 3;
    // Sizes laid out in columns occur only in mode 1, where there are no fixed columns.
    const int inicio = tallas ? 0 : Rejilla.ColumnasFijas;
    const auto cuantos = [&] {
        return porFilas ? Rejilla.Filas() - 2 : (Rejilla.Columnas() - inicio) / 2;
    };
    const auto columna = [&](int i) { return inicio + 2 * i; };
    const auto item = [&](int i) {
        return porFilas ? Rejilla.Celda(0, 2 + i) : Rejilla.Celda(columna(i), 0);
    };
    const auto escribir = [&](int i, const QString &texto) {
        if (porFilas) {
            Rejilla.FijarCelda(0, 2 + i, texto);
        } else {
            Rejilla.FijarCelda(columna(i), 0, texto);
            if (!tallas)
                Rejilla.FijarCelda(columna(i) + 1, 0, NombreOCodigoColor(texto));
        }
    };
    // Walks the grid's items and the wanted ones together, both in ascending order. Items the grid
    // alone has are removed with their quantities, common ones keep theirs, and the missing ones
    // are inserted empty. With L and M in the grid and M and S wanted, L goes, M stays untouched
    // and S is added after it. After a removal i does not advance, because the next item has moved
    // into its place.
    int i = 0;
    qsizetype j = 0;
    while (i < cuantos() || j < deseados.size()) {
        const bool hayItem = i < cuantos();
        const bool hayDeseado = j < deseados.size();
        if (hayItem && (!hayDeseado || item(i) < deseados[j])) {
            if (cuantos() == 1) { // the only one: emptied, its place kept for the next
                if (!hayDeseado)
                    break;
                // The mark replaces the code until the next pass. Its character sorts after digits
                // and plain letters, so a wanted code starting with one of those reaches the
                // insertion branch, which finds the mark and writes in place instead of inserting.
                if (porFilas) {
                    Rejilla.VaciarFila(2 + i);
                    Rejilla.FijarCelda(0, 2 + i, kHuecoReutilizable);
                } else {
                    Rejilla.VaciarColumna(columna(i));
                    Rejilla.VaciarColumna(columna(i) + 1);
                    Rejilla.FijarCelda(columna(i), 0, kHuecoReutilizable);
                }
            } else if (porFilas) {
                Rejilla.BorrarFila(2 + i);
            } else {
                // Once the first column of the pair is gone the second has its index, so the same
                // position is deleted twice.
                Rejilla.BorrarColumna(columna(i));
                Rejilla.BorrarColumna(columna(i));
            }
        } else if (hayItem && item(i) == deseados[j]) {
            ++i;
            ++j;
        } else {
            if (!hayItem || item(i) != kHuecoReutilizable) {
                if (porFilas) {
                    Rejilla.InsertarFila(2 + i);
                } else {
                    Rejilla.InsertarColumna(columna(i));
                    Rejilla.InsertarColumna(columna(i));
                }
            }
            escribir(i, deseados[j]);
            ++i;
            ++j;
        }
    }
    // Rows and columns may have gone, so the selection returns to the first data cell, and the
    // total drops whatever was removed.
    Rejilla.Columna = Rejilla.ColumnasFijas;
    Rejilla.Fila = Rejilla.FilasFijas;
    TotalizarDesglose();
}

// ---- Storing ----

void TDesgloseArticulo::EliminarCaducados()
{
    // A single batch is kept even if expired, since the grid needs one.
    const int n = Rejilla.Columnas();
    if (n - 1 <= 1)
        return;
    // The batch with the greatest code is spared, because SiguienteLote works out new codes from
    // it; removing it could give its code out again.
    int mayor = 1;
    for (int c = 2; c < n; ++c)
        if (Rejilla.Celda(c, 0) > Rejilla.Celda(mayor, 0))
            mayor = c;
    const QDate hoy = Hoy();
    QList<int> caducados;
    // A batch goes only with no stock, a readable expiry and a date before today; one that expires
    // today stays.
    for (int c = 1; c < n; ++c) {
        const QDate caducidad = TextoAFecha(Rejilla.Celda(c, 1));
        if (c != mayor && ImportesIguales(TextoAReal(Rejilla.Celda(c, 2)), 0) &&
            caducidad.isValid() && caducidad < hoy)
            caducados.append(c);
    }
    if (caducados.isEmpty() ||
        !Confirmar(QStringLiteral(
            "Hay lotes caducados que no tienen existencias.\r\r¿Desea eliminarlos?")))
        return;
    // Deletes from right to left so that the remaining indexes stay true: with columns 2 and 4 to
    // go, deleting 2 first would turn 4 into 3.
    for (qsizetype k = caducados.size() - 1; k >= 0; --k)
        Rejilla.BorrarColumna(caducados[k]);
    Rejilla.Columna = std::min(Rejilla.Columna, Rejilla.Columnas() - 1);
}

void TDesgloseArticulo::GrabarConDesglose(const std::function<void()> &grabarArticulo)
{
    // Comes before the write group is opened, so the question to the user is not asked in the
    // middle of a write. Sorting here lets GuardarLotes write the batches in expiry order.
    if (modo_ == 4 && marcado_) {
        EliminarCaducados();
        OrdenarLotes();
    }
    // The stock stored is the grid's, whatever was typed since the last total.
    TotalizarDesglose();
    // The last total needs the article still in edit state, so it precedes grabarArticulo. The
    // article and its rows then share one group; if either write throws, the commit is not
    // reached.
    db::WriteGroup grupo = db::joinOrBeginGroup(articulo_);
    grabarArticulo();
    GuardarDesglose();
    if (grupo.isActive())
        grupo.commit();
}

void TDesgloseArticulo::BorrarConDesglose(const std::function<void()> &borrarArticulo)
{
    // Read before the deletion: afterwards the article's record no longer supplies the code that
    // its rows are found by.
    const QString codigo = articulo_.fieldByName(kCODIGO).asString();
    db::WriteGroup grupo = db::joinOrBeginGroup(articulo_);
    // The article before its rows: every writer of stock takes them in that order.
    borrarArticulo();
    BorrarDesglose(codigo);
    if (grupo.isActive())
        grupo.commit();
}

void TDesgloseArticulo::GuardarDesglose()
{
    if (modo_ == 4)
        GuardarLotes();
    else if (modo_ >= 1 && modo_ <= 3)
        GuardarTallasColores();
}

void TDesgloseArticulo::GuardarTallasColores()
{
    const QString codigo = articulo_.fieldByName(kCODIGO).asString();
    if (EnBlanco(codigo))
        return;
    // The guards are destroyed in reverse order, so after a failure the pending edit is cancelled
    // first and the table closed afterwards.
    dm_.AbrirTallasYColores();
    db::Table &tyc = dm_.TablaTyC;
    TCerrarTabla cerrar(tyc);
    TCancelarSiFalla cancelar(tyc);
    const QString nuevo = AjustarAncho(codigo, 14);
    const QString viejo = AjustarAncho(CodigoRecordado, 14);

    // The rows to replace: the remembered code's and any left under the final one.
    QList<std::pair<db::Bookmark, QString>> existentes;
    if (!EnBlanco(viejo))
        RecogerTyC(tyc, viejo, existentes);
    // With an unchanged code this second search is skipped; otherwise the same rows would be
    // listed twice and written or deleted twice.
    if (nuevo != viejo)
        RecogerTyC(tyc, nuevo, existentes);

    struct Deseada {
        QString ctc;
        TDecimal existencias, minimo;
    };
    QList<Deseada> deseadas;
    // Grid items that come to the same key are added together, so each key is wanted once.
    const auto anadir = [&](const QString &ctc, const TDecimal &existencias,
                            const TDecimal &minimo) {
        for (Deseada &d : deseadas)
            if (d.ctc == ctc) {
                d.existencias += existencias;
                d.minimo += minimo;
                return;
            }
        deseadas.append({ctc, existencias, minimo});
    };
    if (marcado_) {
        // In modes 1 and 2 row 2 is the only data row, and the part that the mode does not use
        // stays generic. The key is always 14 characters of code, 4 of size and 7 of colour.
        for (int r = 2; r < Rejilla.Filas(); ++r) {
            QString talla = TallaGenerica;
            QString color = ColorGenerico;
            if (modo_ == 3)
                talla = AjustarTalla(Rejilla.Celda(0, r));
            for (int c = Rejilla.ColumnasFijas; c < Rejilla.Columnas(); c += 2) {
                if (modo_ == 1)
                    talla = AjustarTalla(Rejilla.Celda(c, 0));
                else
                    color = AjustarAncho(Rejilla.Celda(c, 0), 7);
                anadir(nuevo + talla + color, Cantidad(Rejilla.Celda(c, r)),
                       Cantidad(Rejilla.Celda(c + 1, r)));
            }
        }
    } else {
        // Without break-down one row is written whose size and colour are blank;
        // CargarTallasColores recognises it by that and leaves the break-down unticked.
        anadir(AjustarCTC(nuevo), Cantidad(articulo_.fieldByName(kSTOCK).asString()),
               Cantidad(articulo_.fieldByName(kSTOCKMIN).asString()));
    }

    // A row already holding a key keeps it; the others are reused in turn, then appended.
    QList<int> destino(deseadas.size(), -1);
    QList<bool> usada(existentes.size(), false);
    // Exact keys are matched first so that no row is given a key another row still holds. With
    // rows M and L stored and L and S wanted, L keeps its row and S takes over the one of M. If
    // only L were wanted, the row of M would be deleted at the end.
    for (qsizetype d = 0; d < deseadas.size(); ++d)
        for (qsizetype e = 0; e < existentes.size(); ++e)
            if (!usada[e] && existentes[e].second == deseadas[d].ctc) {
                destino[d] = int(e);
                usada[e] = true;
                break;
            }
    for (qsizetype d = 0, e = 0; d < deseadas.size(); ++d) {
        if (destino[d] >= 0)
            continue;
        // The position e is kept between turns, since every row before it is already in use.
        while (e < existentes.size() && usada[e])
            ++e;
        if (e < existentes.size()) {
            destino[d] = int(e);
            usada[e] = true;
        }
    }
    for (qsizetype d = 0; d < deseadas.size(); ++d) {
        if (destino[d] >= 0) {
            tyc.gotoBookmark(existentes[destino[d]].first);
            EditarConEspera(tyc);
        } else {
            tyc.append();
        }
        tyc.fieldByName(kCTC).setAsString(deseadas[d].ctc);
        tyc.fieldByName(kSTOCK).setAsFloat(deseadas[d].existencias.AReal());
        tyc.fieldByName(kSTOCKMIN).setAsFloat(deseadas[d].minimo.AReal());
        tyc.post();
    }
    // Rows left without a wanted key are deleted last, once all the others have been written.
    for (qsizetype e = 0; e < existentes.size(); ++e)
        if (!usada[e]) {
            tyc.gotoBookmark(existentes[e].first);
            BorrarConEspera(tyc);
        }
    cancelar.Hecho();
}

void TDesgloseArticulo::GuardarLotes()
{
    const QString codigo = articulo_.fieldByName(kCODIGO).asString();
    if (EnBlanco(codigo))
        return;
    dm_.AbrirTrazabilidad();
    db::Table &trz = dm_.TablaTrz;
    TCerrarTabla cerrar(trz);
    TCancelarSiFalla cancelar(trz);
    // TRAZABIL codes are compared without padding, so the trailing blanks are removed, unlike the
    // 14-character codes of TALLASYC.
    const QString viejo = QuitarBlancosDerecha(CodigoRecordado);

    // The rows to replace, reused in record order so that the rewritten batches keep the expiry
    // order along the index; no other code's rows are ever touched.
    QList<db::Bookmark> existentes;
    if (!EnBlanco(viejo))
        RecogerTrz(trz, viejo, existentes);
    if (viejo != codigo)
        RecogerTrz(trz, codigo, existentes);
    std::sort(existentes.begin(), existentes.end(),
              [](const db::Bookmark &a, const db::Bookmark &b) { return a.recNo < b.recNo; });

    struct Deseada {
        QString lote;
        QDate caducidad;
        TDecimal existencias;
    };
    QList<Deseada> deseadas;
    // Without break-down a single row with no batch and no expiry holds the article's stock;
    // CargarLotes takes a blank batch as that plain row.
    if (marcado_) {
        for (int c = 1; c < Rejilla.Columnas(); ++c)
            deseadas.append({Rejilla.Celda(c, 0).trimmed(), TextoAFecha(Rejilla.Celda(c, 1)),
                             Cantidad(Rejilla.Celda(c, 2))});
    } else {
        deseadas.append({QString(), QDate(), Cantidad(articulo_.fieldByName(kSTOCK).asString())});
    }
    // Pairs batches and rows by position. With three stored rows and two batches, the first two
    // rows are rewritten and the third is deleted below; with more batches than rows, the rest are
    // appended.
    for (qsizetype d = 0; d < deseadas.size(); ++d) {
        if (d < existentes.size()) {
            trz.gotoBookmark(existentes[d]);
            EditarConEspera(trz);
        } else {
            trz.append();
        }
        trz.fieldByName(kCODIGO).setAsString(codigo);
        trz.fieldByName(kLOTE).setAsString(deseadas[d].lote);
        // A reused row may still hold the expiry of another batch, so the field is cleared when
        // there is no valid date.
        if (deseadas[d].caducidad.isValid())
            trz.fieldByName(kCADUCIDAD).setAsDate(deseadas[d].caducidad);
        else
            trz.fieldByName(kCADUCIDAD).clear();
        trz.fieldByName(kSTOCK).setAsFloat(deseadas[d].existencias.AReal());
        trz.post();
    }
    for (qsizetype e = deseadas.size(); e < existentes.size(); ++e) {
        trz.gotoBookmark(existentes[e]);
        BorrarConEspera(trz);
    }
    cancelar.Hecho();
}

void TDesgloseArticulo::BorrarDesglose(const QString &codigo)
{
    // A blank code stands for no article, so no search is made with it.
    if (EnBlanco(codigo))
        return;
    // Rows are gathered first and deleted through their bookmarks. The write group is the
    // caller's: BorrarConDesglose opens it.
    if (modo_ == 4) {
        dm_.AbrirTrazabilidad();
        TCerrarTabla cerrar(dm_.TablaTrz);
        QList<db::Bookmark> filas;
        RecogerTrz(dm_.TablaTrz, QuitarBlancosDerecha(codigo), filas);
        for (const db::Bookmark &f : filas) {
            dm_.TablaTrz.gotoBookmark(f);
            BorrarConEspera(dm_.TablaTrz);
        }
    } else if (modo_ >= 1 && modo_ <= 3) {
        dm_.AbrirTallasYColores();
        TCerrarTabla cerrar(dm_.TablaTyC);
        QList<std::pair<db::Bookmark, QString>> filas;
        RecogerTyC(dm_.TablaTyC, AjustarAncho(codigo, 14), filas);
        for (const auto &f : filas) {
            dm_.TablaTyC.gotoBookmark(f.first);
            BorrarConEspera(dm_.TablaTyC);
        }
    }
}

QStringList LineasPortapapeles(TDM1 &dm, const QString &codigo)
{
    // Writes the lines that the loading methods read back when Pegando is set. They are numbered
    // from 1 without gaps, because reading stops at the first missing number. The choice follows
    // the program's options, not a grid's mode, and sizes or colours come before batches.
    QStringList lineas;
    if (EnBlanco(codigo))
        return lineas;
    if (UsarTallasOColores) {
        dm.AbrirTallasYColores();
        TCerrarTabla cerrar(dm.TablaTyC);
        QList<std::pair<db::Bookmark, QString>> filas;
        RecogerTyC(dm.TablaTyC, AjustarAncho(codigo, 14), filas);
        for (const auto &f : filas) {
            // The 11 characters of size and colour go out without the article code, blanks
            // included, because the reader cuts the line at fixed positions. The texts are passed
            // in one call to arg, so a percent sign inside them is not taken as another place to
            // fill.
            dm.TablaTyC.gotoBookmark(f.first);
            lineas.append(QStringLiteral("TYC%1=%2;%3;%4")
                              .arg(lineas.size() + 1)
                              .arg(f.second.mid(14, 11), dm.TablaTyC.fieldByName(kSTOCK).asString(),
                                   dm.TablaTyC.fieldByName(kSTOCKMIN).asString()));
        }
    } else if (UsarTrazabilidad) {
        dm.AbrirTrazabilidad();
        TCerrarTabla cerrar(dm.TablaTrz);
        QList<db::Bookmark> filas;
        RecogerTrz(dm.TablaTrz, QuitarBlancosDerecha(codigo), filas);
        for (const db::Bookmark &f : filas) {
            dm.TablaTrz.gotoBookmark(f);
            lineas.append(QStringLiteral("TRZ%1=%2;%3;%4;%5")
                              .arg(lineas.size() + 1)
                              .arg(dm.TablaTrz.fieldByName(kCODIGO).asString(),
                                   dm.TablaTrz.fieldByName(kLOTE).asString(),
                                   dm.TablaTrz.fieldByName(kCADUCIDAD).asString(),
                                   dm.TablaTrz.fieldByName(kSTOCK).asString()));
        }
    }
    return lineas;
}
