/*
 * Groups the rows of size and colour combinations by an 11-character key and gives each group its
 * sums. ClaveDesglose makes the key and EntradaDe finds or creates the group, for both classes.
 * TTyCDesglosador reads an article's stock rows in Cargar, and its cursor then serves the entries
 * one by one; TTyCDesglosadorEA gathers figures line by line in Acumular until Volcar writes them
 * out. Keys and descriptions both read the global break-down flags, so these must stay the same
 * from grouping to printing. After a change of flags, PonerFiltros or Cerrar must precede a Cargar
 * of the same article.
 */
#include "core/desglosadortyc.h"

#include "core/basico.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/tallasycolores.h"
#include "core/textos.h"

#include <algorithm>

namespace {

// Means "no date yet": Volcar writes only later dates, so an entry without exits leaves SALULT
// alone.
const QDate kSinFecha(1001, 1, 1);

template <class E>
E &EntradaDe(QList<E> &entradas, const QString &clave)
{
    // The list stays sorted by key, which the binary search needs and which makes entries come out
    // by size, then colour. The reference returned holds only until the next insertion.
    auto it = std::lower_bound(entradas.begin(), entradas.end(), clave,
                               [](const E &e, const QString &c) { return e.clave < c; });
    if (it == entradas.end() || it->clave != clave) {
        E nueva;
        nueva.clave = clave;
        it = entradas.insert(it, nueva);
    }
    return *it;
}

double Valor(const db::Field &campo) { return campo.isNull() ? 0.0 : campo.asFloat(); }

} // namespace

QString ClaveDesglose(const QString &ctc)
{
    // Characters 14 to 24 are size (4) and colour (7). Blanking keeps the length, so the colour
    // always starts at 4: by sizes only, "38  0000012" becomes "38" and nine blanks.
    QString clave = AjustarCTC(ctc).mid(14, 11);
    if (!DesglosePorTallas)
        clave.replace(0, 4, QString(4, u' '));
    if (!DesglosePorColores)
        clave.replace(4, 7, QString(7, u' '));
    return clave;
}

QString DescripcionDesglose(const QString &clave)
{
    QString texto = QStringLiteral("* ");
    if (DesglosePorTallas) {
        const QString talla = clave.left(4);
        texto += talla == TallaGenerica ? QStringLiteral("(Genérica)") : talla.trimmed();
        if (DesglosePorColores)
            texto += QStringLiteral(" / ");
    }
    if (DesglosePorColores) {
        const QString nombre = NombreColor(clave.mid(4, 7));
        texto += nombre.isEmpty() ? QStringLiteral("Sin nombre") : nombre;
    }
    return texto;
}

// ---- TTyCDesglosador ----

TTyCDesglosador::TTyCDesglosador()
{
    tabla_.setTableName(QStringLiteral("TALLASYC"));
    tabla_.setIndexName(QStringLiteral("CTC"));
}

void TTyCDesglosador::PonerFiltros(bool soloConExistencias, bool soloBajoMinimo)
{
    soloConExistencias_ = soloConExistencias;
    soloBajoMinimo_ = soloBajoMinimo;
    cargado_ = false;
}

void TTyCDesglosador::Cargar(const QString &articulo)
{
    // carpeta_ is set only once open has succeeded, so after a failure the next call tries again.
    // Clearing cargado_ keeps an article with the same code in another company from being taken as
    // loaded.
    if (!tabla_.isOpen() || carpeta_ != DirDatos) {
        tabla_.close();
        cargado_ = false;
        carpeta_.clear();
        tabla_.setDatabaseName(DirDatos);
        tabla_.open();
        carpeta_ = DirDatos;
    }
    if (cargado_ && articulo == articulo_)
        return;
    // State is emptied before reading and the rows go into a local list, so an engine error midway
    // leaves no entries and no half-made totals.
    cargado_ = false;
    entradas_.clear();
    actual_ = 0;
    TotalExistencias = TotalMinimo = TotalFalta = 0;
    const QString prefijo = AjustarAncho(articulo, 14);
    db::Field &ctc = tabla_.fieldByName(QStringLiteral("CTC"));
    db::Field &stock = tabla_.fieldByName(QStringLiteral("STOCK"));
    db::Field &minimo = tabla_.fieldByName(QStringLiteral("STOCKMIN"));
    QList<Entrada> entradas;
    // In CTC order an article's rows are contiguous: the walk starts at its prefix and stops at
    // the first row of another.
    tabla_.findNearest({prefijo});
    for (; !tabla_.eof(); tabla_.next()) {
        const QString clave = AjustarCTC(ctc.asString());
        if (clave.left(14) != prefijo)
            break;
        if (stock.isNull() && minimo.isNull())
            continue;
        // Filters judge each row before grouping, so an entry sums only the rows that pass. With
        // both filters on, a row needs 0 < stock < minimum.
        const double s = Valor(stock), m = Valor(minimo);
        if (soloBajoMinimo_ && !(m > s))
            continue;
        if (soloConExistencias_ && !(s > 0))
            continue;
        Entrada &e = EntradaDe(entradas, ClaveDesglose(clave));
        e.existencias += s;
        e.minimo += m;
        // The shortfall is summed row by row, not taken from the entry's sums. By sizes only, red
        // with stock 2 and minimum 5 and blue with 10 and 4 give stock 12, minimum 9 and shortfall
        // 3: spare blue does not cover missing red.
        if (m > s)
            e.falta += m - s;
    }
    entradas_ = std::move(entradas);
    for (const Entrada &e : entradas_) {
        TotalExistencias += e.existencias;
        TotalMinimo += e.minimo;
        TotalFalta += e.falta;
    }
    articulo_ = articulo;
    cargado_ = true;
}

const TTyCDesglosador::Entrada &TTyCDesglosador::Actual() const
{
    // Posicionar accepts any index, so a negative one is refused here too.
    if (Fin() || actual_ < 0)
        throw EQuantoria(QStringLiteral("Final alcanzado en el desglosador de tallas y colores."));
    return entradas_[actual_];
}

void TTyCDesglosador::Descripcion(QString &texto) const
{
    texto = DescripcionDesglose(Actual().clave);
}

double TTyCDesglosador::Existencias() const { return Actual().existencias; }
double TTyCDesglosador::Minimo() const { return Actual().minimo; }
double TTyCDesglosador::Falta() const { return Actual().falta; }

void TTyCDesglosador::TextoExistencias(QString &texto) const
{
    texto = FormatoCantidad(Existencias());
}

void TTyCDesglosador::TextoMinimo(QString &texto) const { texto = FormatoCantidad(Minimo()); }
void TTyCDesglosador::TextoFalta(QString &texto) const { texto = FormatoCantidad(Falta()); }

void TTyCDesglosador::Cerrar()
{
    tabla_.close();
    carpeta_.clear();
    cargado_ = false;
}

TTyCDesglosador &DesglosadorTyC()
{
    static TTyCDesglosador desglosador;
    return desglosador;
}

// ---- TTyCDesglosadorEA ----

void TTyCDesglosadorEA::Acumular(const QString &ctc, bool salida, double importe, double cantidad,
                                 const QDate &fecha)
{
    Entrada &e = EntradaDe(entradas_, ClaveDesglose(ctc));
    // An invalid date marks an entry just created; both dates are set together, so testing one is
    // enough.
    if (!e.entUlt.isValid())
        e.entUlt = e.salUlt = kSinFecha;
    if (salida) {
        e.salPtas += importe;
        e.salCan += cantidad;
        if (fecha > e.salUlt)
            e.salUlt = fecha;
    } else {
        e.entPtas += importe;
        e.entCan += cantidad;
        if (fecha > e.entUlt)
            e.entUlt = fecha;
    }
}

void TTyCDesglosadorEA::Volcar(bool mezclar, db::Table &trabajo) const
{
    if (entradas_.isEmpty())
        return;
    // Read first, because the search and the append below move the table off the article's row.
    const QString prefijo =
        AjustarAncho(trabajo.fieldByName(QStringLiteral("ARTICULO")).asString(), 14);
    const QString indice = trabajo.indexName();
    // Runs on normal exit and on an exception alike: a row left half-edited is cancelled before
    // the index is put back. Errors are swallowed because one leaving a destructor would end the
    // program.
    struct Restaurar {
        db::Table &t;
        QString indice;
        ~Restaurar()
        {
            try {
                if (t.state() != db::Table::State::Browse && t.isOpen())
                    t.cancel();
                t.setIndexName(indice);
            } catch (...) {
            }
        }
    } restaurar{trabajo, indice};
    trabajo.setIndexName(QStringLiteral("CTC"));
    const auto fecha = [&trabajo](const char *nombre, const QDate &valor) {
        db::Field &f = trabajo.fieldByName(QString::fromLatin1(nombre));
        if (valor > kSinFecha && (f.isNull() || f.asDate() < valor))
            f.setAsDate(valor);
    };
    // A null field counts as zero, so the same sum serves an appended row and an existing one.
    const auto sumar = [&trabajo](const char *nombre, double valor) {
        db::Field &f = trabajo.fieldByName(QString::fromLatin1(nombre));
        f.setAsFloat(Valor(f) + valor);
    };
    for (const Entrada &e : entradas_) {
        const QString clave = prefijo + e.clave;
        // Without mezclar no search is made and each entry gets its own row.
        if (mezclar && trabajo.findKey({clave})) {
            trabajo.edit();
        } else {
            trabajo.append();
            trabajo.fieldByName(QStringLiteral("CTC")).setAsString(clave);
            trabajo.fieldByName(QStringLiteral("DESCRIPCIO"))
                .setAsString(DescripcionDesglose(e.clave));
            if (mezclar)
                trabajo.fieldByName(QStringLiteral("ARTICULO")).setAsString(prefijo);
        }
        sumar("ENTPTAS", e.entPtas);
        sumar("SALPTAS", e.salPtas);
        sumar("ENTCAN", e.entCan);
        sumar("SALCAN", e.salCan);
        fecha("ENTULT", e.entUlt);
        fecha("SALULT", e.salUlt);
        // Posted here, the last row too: closing the table would cancel a row left to the caller.
        trabajo.post();
    }
}
