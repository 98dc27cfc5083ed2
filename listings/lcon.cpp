/*
 * Adds up the units of one article per customer, split between invoices and delivery notes, for a
 * grid and for a printed or HTML report. TLineasConsumo is the common source: Empezar places it on
 * the article and repeated calls to Siguiente hand over one line at a time, with the customer's
 * name looked up in the header. From there the data take two paths: TConsumidores groups names in
 * memory and TModeloConsumidores shows a copy of its rows, while LlenarConsumidores groups them in
 * a work table. TLCon walks that table, which must be filled and assigned to Trabajo beforehand,
 * and its HTML methods reuse the captions of the printed labels.
 */
#include "listings/lcon.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/fechas.h"
#include "core/textos.h"
#include "documents/servicioslineas.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <algorithm>

// ---- The lines of an article ----

struct TLineasConsumo::Tablas {
    // The field pointers belong to these tables and read whatever record their table stands on, so
    // they are taken once and serve for the whole run.
    db::Table lineas, ingresos, albaranes;
    const db::Field *codigo, *fecha, *cantidad, *valestock, *rfalin, *nombreF, *nombreA;
};

// The digit completes each file name: with digit 1 the lines come from CONTENI1.DBF. If a later
// open throws, t_ is already built and its destruction releases the tables opened before.
TLineasConsumo::TLineasConsumo(const QString &carpeta, QChar digito) : t_(new Tablas)
{
    const auto abrir = [&](db::Table &t, const char *base, const char *indice) {
        t.open(carpeta, QString::fromLatin1(base) + digito + QStringLiteral(".DBF"),
               QString::fromLatin1(indice), db::Table::Access::ReadOnly);
    };
    abrir(t_->lineas, "CONTENI", "CODIGO");
    abrir(t_->ingresos, "INGRESO", "NUMERO");
    abrir(t_->albaranes, "ALBARAN", "NUMERO");
    t_->codigo = &t_->lineas.fieldByName(QStringLiteral("CODIGO"));
    t_->fecha = &t_->lineas.fieldByName(QStringLiteral("FECHA"));
    t_->cantidad = &t_->lineas.fieldByName(QStringLiteral("CANTIDAD"));
    t_->valestock = &t_->lineas.fieldByName(QStringLiteral("VALESTOCK"));
    t_->rfalin = &t_->lineas.fieldByName(QStringLiteral("RFALIN"));
    t_->nombreF = &t_->ingresos.fieldByName(QStringLiteral("NOMBREF"));
    t_->nombreA = &t_->albaranes.fieldByName(QStringLiteral("NOMBREF"));
}

// Defined here because unique_ptr needs the complete Tablas to delete it, and the header only
// declares that type.
TLineasConsumo::~TLineasConsumo() = default;

// Must come before Siguiente, which checks every line against the code and dates kept here. The
// tables stay open, so it can be called again for another article or period.
bool TLineasConsumo::Empezar(const QString &codigo, const QDate &desde, const QDate &hasta)
{
    codigo_ = codigo;
    desde_ = desde;
    hasta_ = hasta;
    return t_->lineas.findKey({codigo});
}

// True means a line was read, not that it counts: the caller has to look at Cuenta and go on. The
// lines are in CODIGO order, so the first one with a different code ends the article.
bool TLineasConsumo::Siguiente(TLineaConsumo &linea)
{
    db::Table &l = t_->lineas;
    if (l.eof() || t_->codigo->asString() != codigo_)
        return false;
    // Callers reuse the same object, so the flags and name of the previous line are wiped first.
    linea = TLineaConsumo();
    const QString rfalin = t_->rfalin->asString();
    // An empty RFALIN gives a null character, which matches neither letter, so the line is passed
    // over.
    const QChar letra = rfalin.isEmpty() ? QChar() : rfalin.at(0);
    if ((letra == u'F' || letra == u'A') && t_->valestock->asBoolean()) {
        const QDate fecha = t_->fecha->asDate();
        // A line without a valid date does not count, whatever the limits are.
        if (fecha.isValid() && fecha >= desde_ && fecha <= hasta_) {
            linea.Cuenta = true;
            linea.Letra = letra;
            linea.Cantidad = t_->cantidad->asFloat();
            db::Table &cabeceras = letra == u'F' ? t_->ingresos : t_->albaranes;
            // The letter chooses the table and the ten characters after it are the NUMERO key. The
            // units are already set at this point, so a failed search leaves a counting line with
            // an empty name and ConCabecera false.
            if (cabeceras.findKey({rfalin.mid(1, 10)})) {
                linea.ConCabecera = true;
                linea.Nombre = (letra == u'F' ? t_->nombreF : t_->nombreA)->asString();
            }
        }
    }
    // Moves on only after the values are copied, since the fields read the current record. It also
    // runs for lines that do not count; otherwise the caller's loop would stay on the same line.
    l.next();
    return true;
}

// ---- On screen ----

void TConsumidores::AnadirConsumo(const QString &nombre, QChar letra, double unidades)
{
    // Rows are matched by the folded name, while the row shows the spelling that arrived first.
    const QString clave = NormalizarBusqueda(nombre);
    // The bisection gives either the customer's row or the place where a new one keeps filas_
    // sorted, which the next search depends on.
    const auto i = std::lower_bound(filas_.begin(), filas_.end(), clave,
                                    [](const Fila &f, const QString &c) { return f.Clave < c; });
    Fila *f;
    if (i != filas_.end() && i->Clave == clave) {
        f = &*i;
    } else {
        // Inserting can move the whole vector, so the pointer is taken from the iterator that
        // insert returns. It is valid only until the next insertion.
        f = &*filas_.insert(i, Fila{nombre, clave});
    }
    // The flag tells a sum of zero from a column with no lines: 5 and then -5 units on invoices
    // show a formatted zero under invoices and an empty cell under delivery notes. Any letter
    // other than F is added to the delivery notes.
    if (letra == u'F') {
        f->Factura += unidades;
        f->EnFactura = true;
    } else {
        f->Albaran += unidades;
        f->EnAlbaran = true;
    }
}

// Copies the rows, so later additions to the consumers are not seen until this is called again.
// The copy must stay between the two reset calls, which make the views drop their old indexes.
void TModeloConsumidores::Poner(const TConsumidores &consumidores)
{
    beginResetModel();
    filas_ = consumidores.Filas();
    endResetModel();
}

// A row out of range gives an empty text. Any column other than 0, 1 or 2 gives the sum, which is
// written even when one of the two parts was left empty.
QString TModeloConsumidores::Celda(int fila, int columna) const
{
    if (fila < 0 || size_t(fila) >= filas_.size())
        return {};
    const TConsumidores::Fila &f = filas_[size_t(fila)];
    switch (columna) {
    case 0:
        return f.Nombre;
    case 1:
        return f.EnFactura ? FormatoCantidad(f.Factura) : QString();
    case 2:
        return f.EnAlbaran ? FormatoCantidad(f.Albaran) : QString();
    default:
        return FormatoCantidad(f.Factura + f.Albaran);
    }
}

// A flat table: a valid parent is a cell, and cells have no children. columnCount follows the same
// rule.
int TModeloConsumidores::rowCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : int(filas_.size());
}

int TModeloConsumidores::columnCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : 4;
}

QVariant TModeloConsumidores::data(const QModelIndex &indice, int rol) const
{
    if (!indice.isValid())
        return {};
    if (rol == Qt::DisplayRole)
        return Celda(indice.row(), indice.column());
    if (rol == Qt::TextAlignmentRole)
        return indice.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                    : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// Row headings and other roles go to the base class, which numbers the rows from 1.
QVariant TModeloConsumidores::headerData(int seccion, Qt::Orientation orientacion, int rol) const
{
    static const char *const kTitulos[] = {"Cliente", "en factura", "en albarán", "Suma"};
    if (orientacion == Qt::Horizontal && rol == Qt::DisplayRole && seccion >= 0 && seccion < 4)
        return QString::fromUtf8(kTitulos[seccion]);
    return QAbstractTableModel::headerData(seccion, orientacion, rol);
}

// ---- The work table ----

db::TableLayout EstructuraConsumidores()
{
    db::TableLayout t;
    t.name = QStringLiteral("CONSUMO");
    // CLIENTE's width must match the cut to 40 characters in LlenarConsumidores, so that the key
    // searched for is the same text that was stored.
    t.fields = {
        CampoC("CLIENTE", 40),
        db::FieldDef{QStringLiteral("FACTURA"), db::FieldType::Float, 20, 3},
        db::FieldDef{QStringLiteral("ALBARAN"), db::FieldType::Float, 20, 3},
    };
    t.indexes = {db::IndexDef{QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE")}};
    return t;
}

bool LlenarConsumidores(db::Table &trabajo, const QString &carpeta, QChar digito,
                        const QString &codigo, const QDate &desde, const QDate &hasta)
{
    // These fields act on the row the work table stands on: after findKey the existing one, after
    // append the new one.
    db::Field &cliente = trabajo.fieldByName(QStringLiteral("CLIENTE"));
    db::Field &factura = trabajo.fieldByName(QStringLiteral("FACTURA"));
    db::Field &albaran = trabajo.fieldByName(QStringLiteral("ALBARAN"));
    TLineasConsumo lineas(carpeta, digito);
    TLineaConsumo l;
    // The rows land together: one sync for the run instead of one per line (the table is the
    // run's alone and is deleted after it).
    db::WriteGroup grupo(trabajo.databaseName());
    if (lineas.Empezar(codigo, desde, hasta))
        while (lineas.Siguiente(l)) {
            // Without a header there is no name to group by, so those units do not reach the
            // listing.
            if (!l.Cuenta || !l.ConCabecera)
                continue;
            // Cut before the search as well as before storing; a longer key would not match the
            // row already written and would start another for the same customer.
            const QString nombre = l.Nombre.left(40);
            db::Field &columna = l.Letra == u'F' ? factura : albaran;
            if (trabajo.findKey({nombre})) {
                trabajo.edit();
                columna.setAsFloat(columna.asFloat() + l.Cantidad);
            } else {
                // Both quantities start at zero and the line's own column is written last, because
                // columna is one of those two fields. An invoice line of 3 and a delivery note
                // line of 2 for a new customer leave one row with 3 and 2.
                trabajo.append();
                cliente.setAsString(nombre);
                factura.setAsFloat(0);
                albaran.setAsFloat(0);
                columna.setAsFloat(l.Cantidad);
            }
            trabajo.post();
        }
    grupo.commit();
    // Leaves the table on its first row, ready to be listed, and makes the eof test below mean
    // that there are no rows.
    trabajo.first();
    return !trabajo.eof();
}

// ---- The report ----

TLCon::TLCon()
{
    title = QStringLiteral("Estadística de consumidores");
    // The report shows units, not amounts, so it has no currency.
    Moneda = moNinguna;
    MonedaLabel->enabled = false;
    QRLabel1 = Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 100, 5), QStringLiteral("Cliente"));
    QRLabel2 =
        Etiqueta(ColumnHeaderBand1, QRectF(102, 0.5, 28, 5), QStringLiteral("En factura"), 1);
    QRLabel3 =
        Etiqueta(ColumnHeaderBand1, QRectF(132, 0.5, 28, 5), QStringLiteral("En albarán"), 1);
    QRLabel4 = Etiqueta(ColumnHeaderBand1, QRectF(162, 0.5, 28, 5), QStringLiteral("Total"), 1);
    for (TQRLabel *l : {QRLabel1, QRLabel2, QRLabel3, QRLabel4})
        l->Font.setBold(true);
    CCliente = Etiqueta(DetailBand1, QRectF(0, 0.5, 100, 4.5));
    CFacturado = Etiqueta(DetailBand1, QRectF(102, 0.5, 28, 4.5), {}, 1);
    CEnAlbaran = Etiqueta(DetailBand1, QRectF(132, 0.5, 28, 4.5), {}, 1);
    CTotal = Etiqueta(DetailBand1, QRectF(162, 0.5, 28, 4.5), {}, 1);
    QRLabel12 =
        Etiqueta(PageFooterBand1, QRectF(60, 1, 40, 5), QStringLiteral("Acumulado ......."));
    AFacturado = Etiqueta(PageFooterBand1, QRectF(102, 1, 28, 5), {}, 1);
    AEnAlbaran = Etiqueta(PageFooterBand1, QRectF(132, 1, 28, 5), {}, 1);
    ATotal = Etiqueta(PageFooterBand1, QRectF(162, 1, 28, 5), {}, 1);
}

// Tells whether a work table was assigned, not whether it has rows.
bool TLCon::PrepararDatos()
{
    // The data exist already: the dialog filled the work table before making the listing.
    if (Trabajo)
        Trabajo->first();
    return Trabajo != nullptr;
}

bool TLCon::ListadoBeforePrint()
{
    if (!TListadoFilas::ListadoBeforePrint())
        return false;
    MonedaLabel->enabled = false;
    {
        // The inner block closes the article table as soon as the description has been read.
        db::Table articulos;
        articulos.open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"),
                       db::Table::Access::ReadOnly);
        Descripcion = DescripcionArticulo(articulos, Articulo, 60);
    }
    // Back to the first row, so that a listing made a second time does not begin at the end of the
    // table.
    if (Trabajo)
        Trabajo->first();
    AsignarParametros(
        QStringLiteral("De ") +
        Resaltado(Articulo + QStringLiteral(": \"") + Descripcion + QLatin1Char('"')) +
        QStringLiteral("\nDesde el día ") + Citado(FechaATexto(Desde)) +
        QStringLiteral(" hasta el ") + Citado(FechaATexto(Hasta)) + QLatin1Char('.'));
    return true;
}

// Fills the detail labels from the current row, adds it to the running sums and moves on. Sum 1 is
// for invoices and sum 2 for delivery notes.
bool TLCon::SiguienteFila()
{
    if (!Trabajo || Trabajo->eof())
        return false;
    const double factura = Trabajo->fieldByName(QStringLiteral("FACTURA")).asFloat();
    const double albaran = Trabajo->fieldByName(QStringLiteral("ALBARAN")).asFloat();
    CCliente->Caption = Trabajo->fieldByName(QStringLiteral("CLIENTE")).asString();
    CFacturado->Caption = FormatoCantidad(factura);
    CEnAlbaran->Caption = FormatoCantidad(albaran);
    CTotal->Caption = FormatoCantidad(factura + albaran);
    SumarFila(1, TDecimal::DeReal(factura));
    SumarFila(2, TDecimal::DeReal(albaran));
    Trabajo->next();
    return true;
}

// The grand total is worked out from the two running sums, so a third one is not kept: 3 and 2
// accumulated print 5.
void TLCon::EscribirPie()
{
    AFacturado->Caption = FormatoCantidad(Acumulado(1).AReal());
    AEnAlbaran->Caption = FormatoCantidad(Acumulado(2).AReal());
    ATotal->Caption = FormatoCantidad((Acumulado(1) + Acumulado(2)).AReal());
}

QString TLCon::CabeceraHTML()
{
    return FormatoHTML(
               QStringLiteral("<TR><TH>%s</TH><TH WIDTH=15%% ID=d>%s</TH>"
                              "<TH WIDTH=15%% ID=d>%s</TH><TH WIDTH=15%% ID=d>%s</TH></TR>"),
               {QRLabel1->Caption, QRLabel2->Caption, QRLabel3->Caption, QRLabel4->Caption}) +
           QStringLiteral("\r\n") + FilaEspacioHTML(4);
}

// Uses the captions as SiguienteFila left them, so it belongs after that call for each row.
QString TLCon::DetalleHTML()
{
    return FormatoHTML(
        QStringLiteral("<TR%s><TD>%s</TD><TD ID=d>%s</TD><TD ID=d>%s</TD><TD ID=d>%s</TD></TR>"),
        {ClaseFila(), CCliente->Caption, CFacturado->Caption, CEnAlbaran->Caption,
         CTotal->Caption});
}

// Writes the footer labels first, so the HTML carries the sums accumulated up to now.
QString TLCon::PieHTML()
{
    EscribirPie();
    return FilaEspacioHTML(4) + QStringLiteral("\r\n") +
           FormatoHTML(
               QStringLiteral("<TR><TD ID=d>%s</TD><TD ID=d><B>%s</B></TD>"
                              "<TD ID=d><B>%s</B></TD><TD ID=d><B>%s</B></TD></TR>"),
               {QRLabel12->Caption, AFacturado->Caption, AEnAlbaran->Caption, ATotal->Caption});
}
