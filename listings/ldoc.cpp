/*
 * Lists the documents of one kind dated within a period, one row per document or, with Resumir,
 * one row per party with its sums. PrepararDatos opens the table by date, binds its fields and
 * either stops on the first document that passes Valido or groups all of them in memory and closes
 * the table. SiguienteFila then delivers rows from the table or from the groups, writing the
 * labels and the running sums that EscribirPie and the HTML methods use. Between calls in document
 * mode, the table stands on a document that passes the filters or at its end; SiguienteValido
 * restores this after each move.
 */
#include "listings/ldoc.h"

#include "core/basico.h"
#include "core/comun.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/series.h"
#include "core/seriesdocumentos.h"
#include "core/textos.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/db/sorttable.h"

#include <algorithm>
#include <map>

namespace {

// Per kind, in the order of the dialog's "Tipo de documento".
struct TDatosTipo {
    const char *titulo;
};
// Indexed by the numeric value of TElementoListado in TituloDe, which does no range check: the
// order must follow that type, and a new kind needs its entry here.
const TDatosTipo kTipos[] = {{"ingresos"},     {"gastos"},  {"albaranes"},
                             {"presupuestos"}, {"pedidos"}, {"ventas en mostrador"}};

constexpr int kAnchoNombre = 40; // NOMBREF, the width of its tag's keys

} // namespace

// Equal when the texts have the same length and differ at most in the case of the letters a to z.
// Accented letters must match exactly: "García" equals "GARCíA" but not "GARCÍA".
bool MismoTexto(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a.at(i), y = b.at(i);
        if (x == y)
            continue;
        // Lower and upper case are 32 apart in this range: a is 97 and A is 65. Other characters
        // are returned unchanged.
        const auto mayuscula = [](QChar c) {
            return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c;
        };
        if (mayuscula(x) != mayuscula(y))
            return false;
    }
    return true;
}

QString TLDoc::TituloDe(TElementoListado tipo)
{
    return QStringLiteral("Listado de ") + QString::fromUtf8(kTipos[int(tipo)].titulo);
}

TLDoc::TLDoc()
{
    QRLabel1 = Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 22, 5), QStringLiteral("Número"));
    QRLabel2 = Etiqueta(ColumnHeaderBand1, QRectF(24, 0.5, 20, 5), QStringLiteral("Fecha"));
    QRLabel3 = Etiqueta(ColumnHeaderBand1, QRectF(46, 0.5, 90, 5), QStringLiteral("Cliente"));
    QRLabel4 = Etiqueta(ColumnHeaderBand1, QRectF(138, 0.5, 26, 5), QStringLiteral("Importe"), 1);
    QRLabel5 = Etiqueta(ColumnHeaderBand1, QRectF(166, 0.5, 24, 5), QStringLiteral("Pendiente"), 1);
    for (TQRLabel *l : {QRLabel1, QRLabel2, QRLabel3, QRLabel4, QRLabel5})
        l->Font.setBold(true);
    CNumero = Etiqueta(DetailBand1, QRectF(0, 0.5, 22, 4.5));
    CFecha = Etiqueta(DetailBand1, QRectF(24, 0.5, 20, 4.5));
    CCliente = Etiqueta(DetailBand1, QRectF(46, 0.5, 90, 4.5));
    // A name too wide for its column goes on in further lines and the label grows with it.
    CCliente->WordWrap = true;
    CCliente->AutoStretch = true;
    CImporte = Etiqueta(DetailBand1, QRectF(138, 0.5, 26, 4.5), {}, 1);
    CPendiente = Etiqueta(DetailBand1, QRectF(166, 0.5, 24, 4.5), {}, 1);
    QRLabel6 =
        Etiqueta(PageFooterBand1, QRectF(80, 1, 56, 5), QStringLiteral("Acumulado ..........."));
    AImporte = Etiqueta(PageFooterBand1, QRectF(138, 1, 26, 5), {}, 1);
    APendiente = Etiqueta(PageFooterBand1, QRectF(166, 1, 24, 5), {}, 1);
    AImporte->Font.setBold(true);
    APendiente->Font.setBold(true);
}

// Returns whether there is anything to list. On return, document mode has the table open on its
// first row, while summary mode has only grupos_ to read.
bool TLDoc::PrepararDatos()
{
    // Folded once here, because Valido compares it with the folded name of each record.
    nombreBuscado_ = NormalizarBusqueda(Nombre);
    euroListado_ = Moneda == moEuros;
    // Emptied so that a second run does not add to, or continue after, the groups of the first.
    grupos_.clear();
    grupo_ = 0;
    const TTipoDocumento *tipo = TipoDeListado(int(Tipo));
    if (!tipo)
        return false;
    // Both modes read the date range through the FECHA tag; the summary groups in memory by
    // party, so a five-year table is never walked for a month's summary.
    tabla_ = &AbrirTabla(DirDatos, FicheroDocumento(int(tipo->Tipo)), QStringLiteral("FECHA"));
    // Works out totals from the record tabla_ stands on, so it is built again for each table
    // opened.
    importes_.emplace(*tabla_);
    numero_ = &tabla_->fieldByName(QStringLiteral("NUMERO"));
    fecha_ = &tabla_->fieldByName(QStringLiteral("FECHA"));
    // EURO and the fields below may be missing, which leaves a null pointer: without EURO amounts
    // are taken as euros, without PENDIENTE nothing is outstanding, and without FACTURADO no
    // document is left out.
    euro_ = tabla_->findField(QStringLiteral("EURO"));
    // Counter sales are read without a name, so the name filter does not apply to them and a
    // summary puts them in a single unnamed group.
    nombref_ = Tipo == elMostrador ? nullptr : tabla_->findField(QStringLiteral("NOMBREF"));
    pendiente_ = ConPendiente ? tabla_->findField(QStringLiteral("PENDIENTE")) : nullptr;
    facturado_ = SoloSinFacturar ? tabla_->findField(QStringLiteral("FACTURADO")) : nullptr;
    // The series is tested record by record inside the date range (as the series filter would
    // let them through): the engine's filter would gather the series' members over the whole
    // table first, so a month would cost more on five years than on one.
    serieBuscada_ = SerieValida(Serie);
    tabla_->setRange({Desde}, {Hasta});
    tabla_->first();
    // The first record of the range may fail the filters, so the table is moved to one that passes
    // before eof is tested.
    SiguienteValido();
    if (!Resumir)
        return !tabla_->eof();

    std::map<QString, Grupo> porNombre; // by stored name
    // The step is a move followed by a skip, so the body sees only documents that pass the
    // filters.
    for (; !tabla_->eof(); tabla_->next(), SiguienteValido()) {
        const QString nombre = nombref_ ? nombref_->asString() : QString();
        // A name seen for the first time gets an empty group, whose sums start at zero.
        Grupo &g = porNombre[nombre];
        g.nombre = nombre;
        g.importe += Importe();
        if (ConPendiente)
            g.pendiente += Pendiente();
    }
    // The names in the NOMBREF tag's order: sorted by their keys' sort strings.
    std::vector<std::pair<QByteArray, Grupo>> nombres;
    nombres.reserve(porNombre.size());
    for (auto &[clave, g] : porNombre)
        nombres.emplace_back(db::textSortKey(clave, kAnchoNombre), std::move(g));
    std::sort(nombres.begin(), nombres.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[clave, g] : nombres) {
        // Only neighbours are compared, so this relies on the sort having put such names together.
        // "Ana" with 10.00 and "ANA" with 5.50 become one row of 15.50 under whichever spelling
        // sorted first.
        if (!grupos_.empty() && MismoTexto(grupos_.back().nombre, g.nombre)) {
            grupos_.back().importe += g.importe;
            grupos_.back().pendiente += g.pendiente;
        } else {
            grupos_.push_back(std::move(g));
        }
    }
    // The groups hold everything the rows need. From here on the field pointers refer to a closed
    // table and must not be used; the summary branch of SiguienteFila does not touch them.
    CerrarTablas();
    tabla_ = nullptr;
    importes_.reset();
    return !grupos_.empty();
}

// Tests the current record against the series, name, payment and invoicing filters. It does not
// move the table, and the dates are left to the range.
bool TLDoc::Valido() const
{
    // Numbers shorter than three characters are filled with spaces on the right before the
    // comparison, so "7" is tested as a 7 and two spaces.
    if (!numero_->asString().leftJustified(3, u' ').startsWith(serieBuscada_))
        return false;
    if (!Todos && nombref_ && NormalizarBusqueda(nombref_->asString()) != nombreBuscado_)
        return false;
    if (ConPendiente && EstadoPago != 2) {
        // EstadoPago 0 keeps documents with something outstanding, 1 those with nothing, and 2
        // skips the test. With 1 and 12.50 outstanding, true differs from false and the document
        // is rejected. The figure is the one Pendiente returns, so a remainder that rounds to zero
        // when converted counts as paid.
        const bool hayPendiente = !Pendiente().EsCero();
        if (hayPendiente != (EstadoPago == 0))
            return false;
    }
    if (facturado_ && facturado_->asBoolean())
        return false;
    return true;
}

// Stays put when the current record already passes, so a caller that wants the following document
// must call next first.
void TLDoc::SiguienteValido()
{
    while (!tabla_->eof() && !Valido())
        tabla_->next();
}

TDecimal TLDoc::Importe() const { return importes_->Total(mtAPagar, Moneda); }

// What is outstanding on the current document, in the listing's currency; zero when the field was
// not bound.
TDecimal TLDoc::Pendiente() const
{
    if (!pendiente_)
        return {};
    const double p = pendiente_->asFloat();
    const bool euro = euro_ ? euro_->asBoolean() : true;
    // A figure already in the listing's currency is taken as stored; only a converted one is
    // rounded.
    if (euro == euroListado_)
        return TDecimal::DeReal(p);
    return TDecimal::DeReal(RedondearImporte(Moneda, ConvertirMoneda(euro, euroListado_, p)));
}

bool TLDoc::SiguienteFila()
{
    // Nothing outstanding is left blank in the rows.
    const auto pendienteTexto = [this](const TDecimal &p) {
        return p.EsCero() ? QString() : FormatoNumero(Moneda, p.AReal());
    };
    if (Resumir) {
        if (grupo_ >= grupos_.size())
            return false;
        // The index moves on as the group is taken, so each call gives the next one until they run
        // out.
        const Grupo &g = grupos_[grupo_++];
        CCliente->Caption = g.nombre;
        CImporte->Caption = FormatoNumero(Moneda, g.importe.AReal());
        CPendiente->Caption = ConPendiente ? pendienteTexto(g.pendiente) : QString();
        SumarFila(1, g.importe);
        if (ConPendiente)
            SumarFila(2, g.pendiente);
        return true;
    }
    // tabla_ is null once a summary has closed it, hence the test before asking for eof.
    if (!tabla_ || tabla_->eof())
        return false;
    const TDecimal importe = Importe();
    CNumero->Caption = QuitarSerie(numero_->asString());
    CFecha->Caption = FechaATexto(fecha_->asDate());
    CCliente->Caption = Tipo == elMostrador ? QStringLiteral("Ventas en mostrador")
                                            : (nombref_ ? nombref_->asString() : QString());
    CImporte->Caption = FormatoNumero(Moneda, importe.AReal());
    SumarFila(1, importe);
    if (ConPendiente) {
        const TDecimal p = Pendiente();
        CPendiente->Caption = pendienteTexto(p);
        SumarFila(2, p);
    } else {
        CPendiente->Caption.clear();
    }
    // Moved only after the captions and sums have been taken from the record, and then on to the
    // next document that passes, so eof at the next call means that no rows are left.
    tabla_->next();
    SiguienteValido();
    return true;
}

// Unlike the rows, the footer prints an outstanding total of zero as a number; it is blank only
// when that column is not wanted.
void TLDoc::EscribirPie()
{
    AImporte->Caption = FormatoNumero(Moneda, Acumulado(1).AReal());
    APendiente->Caption = ConPendiente ? FormatoNumero(Moneda, Acumulado(2).AReal()) : QString();
}

QString TLDoc::Condiciones() const
{
    QString t = QStringLiteral("Serie ") + Resaltado(NombreSerie(Serie)) +
                QStringLiteral(". Desde ") + Citado(FechaATexto(Desde)) +
                QStringLiteral(" hasta ") + Citado(FechaATexto(Hasta)) + QStringLiteral(".");
    // EstadoPago 2 sets no condition, so nothing is said about payment.
    if (ConPendiente && EstadoPago == 0)
        t += QStringLiteral(" Listar ") + Resaltado(QStringLiteral("pendientes")) + u'.';
    else if (ConPendiente && EstadoPago == 1)
        t += QStringLiteral(" Listar ") + Resaltado(QStringLiteral("pagados")) + u'.';
    if (SoloSinFacturar)
        t += QStringLiteral(" Sólo ") + Resaltado(QStringLiteral("sin facturar")) + u'.';
    // Counter sales listed without a name filter get no line about the party.
    if (!Todos)
        t += QStringLiteral("\nDe ") + Citado(Nombre) + u'.';
    else if (Tipo != elMostrador)
        t +=
            QStringLiteral("\nDe ") +
            Resaltado(QStringLiteral("todos los ") + (EsProveedor() ? QStringLiteral("proveedores")
                                                                    : QStringLiteral("clientes"))) +
            u'.';
    return t;
}

bool TLDoc::ListadoBeforePrint()
{
    if (!TListadoAct::ListadoBeforePrint())
        return false;
    AsignarParametros(Condiciones());
    for (TQRLabel *l : {QRLabel5, CPendiente, APendiente})
        l->enabled = ConPendiente;
    QRLabel3->Caption = EsProveedor() ? QStringLiteral("Proveedor") : QStringLiteral("Cliente");
    // Worked out again from Moneda, so that Pendiente converts to the same currency the amounts
    // are formatted in.
    euroListado_ = Moneda == moEuros;
    for (TQRLabel *l : {QRLabel1, QRLabel2, CNumero, CFecha})
        l->enabled = !Resumir;
    // Without number and date the name column starts at the left margin, while its right edge
    // stays at 136: it is 136 wide in a summary and 90 otherwise.
    const double izquierda = Resumir ? 0 : 46;
    QRLabel3->geometry = QRectF(izquierda, 0.5, 136 - izquierda, 5);
    CCliente->geometry = QRectF(izquierda, 0.5, 136 - izquierda, 4.5);
    return true;
}

QString TLDoc::CabeceraHTML()
{
    // The summary has three columns against five for the document list, and the blank row takes
    // the same count. DetalleHTML and PieHTML must keep to the same split.
    if (Resumir)
        return FormatoHTML(QStringLiteral(
                               "<TR><TH WIDTH=100%%>%s</TH><TH ID=d>%s</TH><TH ID=d>%s</TH></TR>"),
                           {Texto(QRLabel3), Texto(QRLabel4), Texto(QRLabel5)}) +
               QStringLiteral("\r\n") + FilaEspacioHTML(3);
    return FormatoHTML(QStringLiteral("<TR><TH>%s</TH><TH>%s</TH><TH WIDTH=100%%>%s</TH>"
                                      "<TH ID=d>%s</TH><TH ID=d>%s</TH></TR>"),
                       {QRLabel1->Caption, QRLabel2->Caption, Texto(QRLabel3), Texto(QRLabel4),
                        Texto(QRLabel5)}) +
           QStringLiteral("\r\n") + FilaEspacioHTML(5);
}

// Reads the captions that SiguienteFila wrote for the current row.
QString TLDoc::DetalleHTML()
{
    if (Resumir)
        return FormatoHTML(QStringLiteral("<TR%s><TD>%s</TD><TD ID=d>%s</TD><TD ID=d>%s</TD></TR>"),
                           {ClaseFila(), Texto(CCliente), Texto(CImporte), Texto(CPendiente)});
    return FormatoHTML(QStringLiteral("<TR%s><TD>%s</TD><TD>%s</TD><TD>%s</TD><TD ID=d>%s</TD>"
                                      "<TD ID=d>%s</TD></TR>"),
                       {ClaseFila(), CNumero->Caption, CFecha->Caption, Texto(CCliente),
                        Texto(CImporte), Texto(CPendiente)});
}

QString TLDoc::PieHTML()
{
    if (Resumir)
        return FilaEspacioHTML(3) + QStringLiteral("\r\n") +
               FormatoHTML(QStringLiteral("<TR><TD ID=d>%s</TD><TD ID=d><B>%s</B></TD>"
                                          "<TD ID=d><B>%s</B></TD></TR>"),
                           {Texto(QRLabel6), Texto(AImporte), Texto(APendiente)});
    // The label spans number, date and name, so both sums fall under their own columns. They are
    // the captions EscribirPie last wrote.
    return FilaEspacioHTML(5) + QStringLiteral("\r\n") +
           FormatoHTML(QStringLiteral("<TR><TD COLSPAN=3 ID=d>%s</TD><TD ID=d><B>%s</B></TD>"
                                      "<TD ID=d><B>%s</B></TD></TR>"),
                       {Texto(QRLabel6), Texto(AImporte), Texto(APendiente)});
}
