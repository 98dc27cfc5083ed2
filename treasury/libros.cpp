/*
 * Lays out the VAT registers of issued invoices, substitute documents and received invoices, and
 * provides the dialog that gathers their options. The dialog turns its fields into a
 * TOpcionesLibro and builds the report from it. The report reads documents and carried totals
 * once, splits them into lines, and feeds them through one cursor to either the band callbacks or
 * the HTML methods. Received invoices printed for all epigraphs take physical pages in pairs: a
 * main page, then a distribution page replaying the same lines by epigraph. Sums carried between
 * pages rely on page start running before the lines and the footer after them.
 */
#include "treasury/libros.h"

#include "core/barraestado.h"
#include "core/epigrafes.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/opcionesdm.h"
#include "core/series.h"
#include "core/seriesdocumentos.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "frame/lanzadores.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The detail band's colour doubles as state: the line methods compare it with Gris to pick the
// next shade, so these two colours must stay different.
const QColor Gris(0xF0, 0xF0, 0xF0);
const QColor Blanco(Qt::white);

// Columns of the main page (millimetres from the left margin).
constexpr double XFecha = 0, XFactura = 17, XFraProv = 34, XNombre = 53, XCif = 106, XImporte = 125,
                 XPercent = 145, XIva = 153, XTotal = 171, XFin = 190;
// Used when the supplier's invoice number is left out of the received book: the name takes over
// that column and ends at 33.87 + 71.17 = 105.04, just short of XCif at 106.
constexpr double XNombreSinProv = 33.87, AnchoNombreSinProv = 71.17;
constexpr double AltoLinea = 4.2;
constexpr double YSumas = 9; // the "Suma anterior..." row under the two-line titles
// Epigraph columns can share the full 190 mm because they print on a page where the main columns
// are disabled.
constexpr double AnchoEpigrafe = XFin / NumeroEpigrafes;

// Adds a label to the band, which keeps it among its controls; the returned pointer is only for
// later access and must not be deleted. The amount columns pass 1 as alineacion.
TQRLabel *Etiqueta(report::Band *banda, double x, double y, double ancho, const QString &texto,
                   int alineacion = 0, bool negrita = false, bool cursiva = false,
                   double alto = AltoLinea)
{
    TQRLabel *l = banda->add<TQRLabel>();
    l->geometry = QRectF(x, y, ancho, alto);
    l->Font = QFont(QStringLiteral("Arial"), 8);
    l->Font.setBold(negrita);
    l->Font.setItalic(cursiva);
    l->Alineacion = alineacion;
    l->Caption = texto;
    return l;
}

void MoverIzquierda(TQRLabel *l, double x) { l->geometry.moveLeft(x); }

} // namespace

// ---- TListLibros ----

TListLibros::TListLibros(const TOpcionesLibro &opciones) : o_(opciones)
{
    if (o_.Libro != TLibroIVA::Recibidas) {
        o_.NumeroProveedor = o_.MarcarNoDeducibles = false;
        o_.TodosEpigrafes = true;
    }
    Moneda = o_.Moneda;
    PagLabel = Etiqueta(TitleBand1, XFin - 40, 1, 40, QString(), 1, true);
    // The built-in page number is switched off because EmpezarPagina computes its own, which the
    // two pages of a pair share.
    NumPagina->enabled = false;

    report::Band *c = ColumnHeaderBand1;
    c->height = YSumas + AltoLinea + 1;
    // Titles sit at 9 - 4.2 - 0.5 = 4.3 mm, directly above the row of carried sums.
    const double yt = YSumas - AltoLinea - 0.5;
    const bool recibidas = o_.Libro == TLibroIVA::Recibidas;
    Etiqueta(c, XFecha, yt, XFactura - XFecha, QStringLiteral("Fecha"), 0, true);
    NumeroLabel = Etiqueta(c, XFactura, yt, XFraProv - XFactura,
                           recibidas ? QStringLiteral("Just.") : QStringLiteral("Número"), 0, true);
    QRLabel3 = Etiqueta(c, XFraProv, yt, XNombre - XFraProv, QStringLiteral("Factura"), 0, true);
    NombreFiscalLabel =
        Etiqueta(c, XNombre, yt, XCif - XNombre,
                 recibidas ? QStringLiteral("Proveedor") : QStringLiteral("Cliente"), 0, true);
    QRLabel4 = Etiqueta(c, XCif, yt, XImporte - XCif, QStringLiteral("CIF/NIF"), 0, true);
    ImporteLabel =
        Etiqueta(c, XImporte, yt, XPercent - XImporte, QStringLiteral("Importe"), 1, true);
    Etiqueta(c, XPercent, yt, XIva - XPercent, QStringLiteral("%"), 1, true);
    IVALabel = Etiqueta(c, XIva, yt, XTotal - XIva, NombreIVA, 1, true);
    Etiqueta(c, XTotal, yt, XFin - XTotal, QStringLiteral("Total"), 1, true);
    SumaAnteriorLabel =
        Etiqueta(c, XNombre, YSumas, 40, QStringLiteral("Suma anterior..."), 0, false, true);
    // Sums start 5 mm further left than their column and are 5 mm wider, so the right edge stays
    // put (120 + 25 = 145) while longer figures get more room.
    SImporte = Etiqueta(c, XImporte - 5, YSumas, XPercent - XImporte + 5, {}, 1, false, true);
    SIVA = Etiqueta(c, XIva - 5, YSumas, XTotal - XIva + 5, {}, 1, false, true);
    STotal = Etiqueta(c, XTotal - 5, YSumas, XFin - XTotal + 5, {}, 1, false, true);

    report::Band *d = DetailBand1;
    d->height = AltoLinea + 0.2;
    Fecha = Etiqueta(d, XFecha, 0, XFactura - XFecha, {});
    Factura = Etiqueta(d, XFactura, 0, XFraProv - XFactura, {});
    FraProv = Etiqueta(d, XFraProv, 0, XNombre - XFraProv, {});
    NombreFiscal = Etiqueta(d, XNombre, 0, XCif - XNombre - 1, {});
    CIF = Etiqueta(d, XCif, 0, XImporte - XCif, {});
    Importe = Etiqueta(d, XImporte, 0, XPercent - XImporte, {}, 1);
    Percent = Etiqueta(d, XPercent, 0, XIva - XPercent, {}, 1);
    IVA = Etiqueta(d, XIva, 0, XTotal - XIva, {}, 1);
    Total = Etiqueta(d, XTotal, 0, XFin - XTotal, {}, 1);

    report::Band *p = PageFooterBand1;
    p->height = AltoLinea + 2;
    AcumuladoLabel = Etiqueta(p, XNombre, 1, 40, QStringLiteral("Acumulado..."), 0, false, true);
    AImporte = Etiqueta(p, XImporte - 5, 1, XPercent - XImporte + 5, {}, 1, false, true);
    AIVA = Etiqueta(p, XIva - 5, 1, XTotal - XIva + 5, {}, 1, false, true);
    ATotal = Etiqueta(p, XTotal - 5, 1, XFin - XTotal + 5, {}, 1, false, true);

    // The epigraph labels are created for the received book alone. Any code touching TE, SE, E or
    // AE must therefore stay behind a test for that book.
    if (recibidas) {
        for (int i = 0; i < NumeroEpigrafes; ++i) {
            const double x = i * AnchoEpigrafe;
            // Two lines of text from 0.5 mm end at 8.9, just above the sums at 9.
            TE[i] = Etiqueta(c, x, 0.5, AnchoEpigrafe - 0.5, {}, 1, true, false, 2 * AltoLinea);
            TE[i]->WordWrap = true;
            SE[i] = Etiqueta(c, x, YSumas, AnchoEpigrafe - 0.5, {}, 1, false, true);
            E[i] = Etiqueta(d, x, 0, AnchoEpigrafe - 0.5, {}, 1);
            AE[i] = Etiqueta(p, x, 1, AnchoEpigrafe - 0.5, {}, 1, false, true);
            // Tag 1 marks the labels of the distribution page; HabilitarEtiquetas shows either
            // these or the untagged ones.
            for (TQRLabel *l : {TE[i], SE[i], E[i], AE[i]})
                l->Tag = 1;
        }
    }

    // Decides whether another detail line follows, and forces the page changes that the amount of
    // data alone would not cause. It reads principal_, which EmpezarPagina sets, so its answer
    // depends on the kind of page now open.
    needData = [this] {
        if (Publicando() || !ConReparto()) {
            const bool mas = cursor_ < lineas_.size();
            return HayMasDatos(mas);
        }
        if (principal_) {
            if (cursor_ < lineas_.size())
                return HayMasDatos(true);
            // When the lines run out on a main page their distribution is still pending, so the
            // report cannot end yet. repartoHecho_ becomes true only once the last distribution
            // page has replayed its lines.
            if (repartoHecho_)
                return false;
            // The last main page gets its distribution page.
            newColumn();
            return true;
        }
        // The distribution page replays the lines from inicioPagina_ up to finPagina_, the stretch
        // its main page consumed, and then stops even if there is space left.
        if (reparto_ < finPagina_)
            return HayMasDatos(true);
        if (cursor_ >= lineas_.size()) {
            repartoHecho_ = true;
            return false;
        }
        // Lines remain in the book, so a new page is forced; being odd, it is a main page and
        // carries on from cursor_.
        newColumn();
        return true;
    };
    onStartPage = [this] { EmpezarPagina(); };
    // Leaving the band grey makes the next document's first line flip to white, so a page opening
    // with a new document starts white whatever shade the previous page ended on.
    onEndPage = [this] {
        if (o_.Resaltar)
            DetailBand1->color = Gris;
    };
    // principal_ has to be settled by the page start before this runs: a main page consumes a new
    // line, while a distribution page only replays one already consumed.
    DetailBand1->beforePrint = [this](const report::PrintContext &) {
        if (principal_)
            SiguienteLinea();
        else
            AsignarColumnaEpigrafe();
        return true;
    };
    PageFooterBand1->beforePrint = [this](const report::PrintContext &) {
        AImporte->Caption = FormatoNumero(Moneda, Totales[1]);
        AIVA->Caption = FormatoNumero(Moneda, Totales[2]);
        ATotal->Caption = FormatoNumero(Moneda, RedondearImporte(moEuros, Totales[1] + Totales[2]));
        // The epigraph sums become the next page's carry-over only once they have been shown.
        // Doing this in a main page's footer would make the distribution page open with sums that
        // already include its own lines.
        if (o_.Libro == TLibroIVA::Recibidas && (!principal_ || Publicando())) {
            for (int i = 0; i < NumeroEpigrafes; ++i)
                AE[i]->Caption = FormatoNumero(Moneda, epigrafes_[i]);
            epigrafesPagina_ = epigrafes_;
        }
        return true;
    };
}

// True when pages go in pairs. Publishing is excluded because the HTML puts the epigraph columns
// in the same table row as the main ones.
bool TListLibros::ConReparto() const
{
    return o_.Libro == TLibroIVA::Recibidas && o_.TodosEpigrafes && !Publicando();
}

// Resets the whole layout state on each call but reads the data only on the first, so the report
// can be laid out again with the same figures. Returns false when the period has no lines.
bool TListLibros::Preparar()
{
    TListado::Preparar();
    IVALabel->Caption = NombreIVA;
    if (!leido_) {
        const TLectorLibro lector(o_.Libro, o_.Moneda, o_.Serie,
                                  o_.TodosEpigrafes ? -1 : o_.Epigrafe);
        docs_ = lector.Documentos(o_.Inicial, o_.Final);
        // The carry-over runs up to the initial date; a blank initial date carries nothing.
        previas_ = lector.Anteriores(o_.Acumular, o_.Inicial, o_.EmpresaRE);
        lineas_.clear();
        // A document's first group gets a line even with a zero base, because that line carries
        // its date, name and total. The other two appear only with a base: bases 100, 0 and 50
        // give lines for groups 0 and 2.
        for (int n = 0; n < docs_.size(); ++n)
            for (int g = 0; g < 3; ++g)
                if (g == 0 || docs_[n].Grupos[g].Base != 0)
                    lineas_.append({n, g});
        leido_ = true;
    }
    if (lineas_.isEmpty())
        return false;
    // Running totals start from the carried figures, so the first page's "Suma anterior..." shows
    // what came before the period. Index 1 holds bases and index 2 tax.
    Totales[1] = previas_.Bases;
    Totales[2] = previas_.Impuestos;
    epigrafes_ = epigrafesPagina_ = previas_.Epigrafes;
    cursor_ = inicioPagina_ = finPagina_ = reparto_ = 0;
    principal_ = true;
    repartoHecho_ = false;
    paginaFisica_ = 0;
    gris_ = false;
    listaEpigrafe_.clear();
    listaImporte_.clear();
    columnaAnterior_ = -1;
    // With page pairs each line is laid out twice, once per page: 30 lines count as 60 details.
    expectedDetails = int(lineas_.size()) * (ConReparto() ? 2 : 1);
    return true;
}

bool TListLibros::ListadoBeforePrint()
{
    if (!TListadoAct::ListadoBeforePrint())
        return false;
    switch (o_.Libro) {
    case TLibroIVA::Emitidas:
        title = QStringLiteral("Libro registro de facturas emitidas");
        break;
    case TLibroIVA::Sustitutivos:
        title = QStringLiteral("Libro registro de documentos sustitutivos");
        break;
    case TLibroIVA::Recibidas:
        title = QStringLiteral("Libro registro de facturas recibidas");
        break;
    }
    printer.jobTitle = title;
    if (o_.Libro == TLibroIVA::Sustitutivos) {
        for (TQRLabel *l : {NombreFiscalLabel, NombreFiscal, QRLabel4, CIF})
            l->enabled = false;
        // The name column is hidden in this book, so the captions of the sums move to 125 - 50 =
        // 75 mm, nearer to the figures.
        MoverIzquierda(SumaAnteriorLabel, XImporte - 50);
        MoverIzquierda(AcumuladoLabel, XImporte - 50);
    }
    QString condiciones =
        QStringLiteral("Serie \\") + NombreSerie(o_.Serie) + QStringLiteral("\\. ");
    if (o_.Libro == TLibroIVA::Recibidas && !o_.TodosEpigrafes)
        condiciones += QStringLiteral("Epígrafe: \\") + ListaEpigrafes.value(o_.Epigrafe) +
                       QStringLiteral("\\.");
    AsignarParametros(condiciones);
    // White gives the alternation a known starting point: the first document then turns grey.
    // Without highlighting the colour stays unset, and the line methods leave it alone.
    DetailBand1->color = o_.Resaltar ? Blanco : QColor();
    principal_ = true;
    paginaFisica_ = 0;
    if (o_.Libro == TLibroIVA::Recibidas) {
        for (int i = 0; i < NumeroEpigrafes; ++i) {
            E[i]->Caption.clear();
            TE[i]->Caption = ListaEpigrafes.value(i);
        }
        if (!o_.NumeroProveedor) {
            NombreFiscal->geometry = QRectF(XNombreSinProv, 0, AnchoNombreSinProv, AltoLinea);
            for (TQRLabel *l : {NombreFiscalLabel, SumaAnteriorLabel, AcumuladoLabel})
                MoverIzquierda(l, XNombreSinProv);
        }
    }
    HabilitarEtiquetas();
    return true;
}

// Switches the labels of the three bands between main and distribution page according to
// principal_. It overwrites every label's enabled flag, so any exception has to be applied again
// after the loop, as done below for the supplier number and the substitute documents.
void TListLibros::HabilitarEtiquetas()
{
    for (report::Band *b : {ColumnHeaderBand1, DetailBand1, PageFooterBand1})
        for (const auto &control : b->controls)
            if (auto *l = dynamic_cast<TQRLabel *>(control.get()))
                l->enabled = l->Tag == 1 ? !principal_ : principal_;
    const bool prov = principal_ && o_.NumeroProveedor;
    FraProv->enabled = QRLabel3->enabled = prov;
    if (o_.Libro == TLibroIVA::Sustitutivos)
        for (TQRLabel *l : {NombreFiscalLabel, NombreFiscal, QRLabel4, CIF})
            l->enabled = false;
}

// Sets up the page about to be filled: its kind, its number and its opening sums. It must run
// before any line of the page, since it fixes the range of lines that the page pair shares.
void TListLibros::EmpezarPagina()
{
    ++paginaFisica_;
    // With distribution, odd physical pages are main pages and even ones show the distribution of
    // the page before.
    principal_ = Publicando() || !ConReparto() || paginaFisica_ % 2 == 1;
    // Both pages of a pair carry one number: starting at 5, physical pages 1 and 2 are numbered 5,
    // and 3 and 4 are numbered 6. Without pairs the number grows with each page.
    const int numero =
        o_.PrimeraPagina + (ConReparto() ? (paginaFisica_ - 1) / 2 : paginaFisica_ - 1);
    PagLabel->Caption = QStringLiteral("Página ") + QString::number(numero);
    if (principal_) {
        inicioPagina_ = cursor_;
        SImporte->Caption = FormatoNumero(Moneda, Totales[1]);
        SIVA->Caption = FormatoNumero(Moneda, Totales[2]);
        STotal->Caption = FormatoNumero(Moneda, RedondearImporte(moEuros, Totales[1] + Totales[2]));
        // The lists hold the current main page's lines only. They are emptied here and not on the
        // distribution page, which still has to read them.
        listaEpigrafe_.clear();
        listaImporte_.clear();
    } else {
        // cursor_ already points past the main page's last line, so it serves as the exclusive end
        // of the replay.
        finPagina_ = cursor_;
        reparto_ = inicioPagina_;
        columnaAnterior_ = -1;
        for (TQRLabel *l : E)
            l->Caption.clear();
    }
    if (o_.Libro == TLibroIVA::Recibidas) {
        HabilitarEtiquetas();
        for (int i = 0; i < NumeroEpigrafes; ++i)
            SE[i]->Caption = FormatoNumero(Moneda, epigrafesPagina_[i]);
    }
}

// Consumes one line: fills the main captions, adds to the running totals and, for the received
// book, records the line for the distribution. Both the printed and the HTML output go through it.
// Past the end it changes nothing.
void TListLibros::SiguienteLinea()
{
    if (cursor_ >= lineas_.size())
        return;
    const Linea linea = lineas_[cursor_++];
    const TDocumentoLibro &d = docs_[linea.documento];
    const TGrupoLibro &g = d.Grupos[linea.grupo];
    const bool primera = linea.grupo == 0;
    // Only a document's first line changes the shade, so all the VAT groups of a document share
    // one colour.
    if (o_.Resaltar && primera)
        DetailBand1->color = DetailBand1->color == Gris ? Blanco : Gris;
    FraProv->Caption = primera && o_.NumeroProveedor ? d.NumFactura : QString();
    if (primera) {
        Fecha->Caption = FechaATexto(d.Fecha);
        Factura->Caption =
            QuitarSerie(d.Numero) +
            (o_.MarcarNoDeducibles && d.Deducible != 0 ? QStringLiteral("*") : QString());
        NombreFiscal->Caption = d.NombreF;
        CIF->Caption = d.Cif;
        Total->Caption = FormatoNumero(Moneda, d.Total());
        if (o_.Libro == TLibroIVA::Recibidas) {
            // The epigraph amount belongs to the whole document, not to a VAT group, so it is
            // recorded and added up once, on the first line.
            const double importe = d.ImporteEpigrafe(o_.EmpresaRE);
            listaEpigrafe_.append(QString::number(d.Epigrafe));
            listaImporte_.append(FormatoNumero(Moneda, importe));
            // The epigraph indexes the array of sums, hence the check. A document with an invalid
            // one is still listed but adds to no epigraph.
            if (d.EpigrafeValido())
                epigrafes_[d.Epigrafe] =
                    RedondearImporte(moEuros, epigrafes_[d.Epigrafe] + importe);
        }
    } else {
        for (TQRLabel *l : {Fecha, Factura, NombreFiscal, CIF, Total})
            l->Caption.clear();
        // Continuation lines add a placeholder so both lists keep one entry per printed line. The
        // empty amount marks the row as blank; the "0" alone would point at the first epigraph.
        if (o_.Libro == TLibroIVA::Recibidas) {
            listaEpigrafe_.append(QStringLiteral("0"));
            listaImporte_.append(QString());
        }
    }
    Importe->Caption = FormatoNumero(Moneda, g.Base);
    Percent->Caption = FormatoCantidad(g.Tipo());
    IVA->Caption = FormatoNumero(Moneda, g.Cuota());
    // Totals are rounded after each addition, so they stay sums of rounded amounts. A document
    // with bases 100 and 50 takes the bases from 0 to 100, then to 150.
    Totales[1] = RedondearImporte(moEuros, Totales[1] + g.Base);
    Totales[2] = RedondearImporte(moEuros, Totales[2] + g.Cuota());
}

// Replays one line of the main page on the distribution page, writing its amount under its
// epigraph and leaving the other columns empty.
void TListLibros::AsignarColumnaEpigrafe()
{
    // Position within the page: with inicioPagina_ at 40, a reparto_ of 42 reads the third entry
    // of the lists.
    const int i = reparto_ - inicioPagina_;
    ++reparto_;
    if (i >= listaImporte_.size()) {
        if (columnaAnterior_ >= 0)
            E[columnaAnterior_]->Caption.clear();
        DetailBand1->color = o_.Resaltar ? Blanco : QColor();
        return;
    }
    const int epigrafe = listaEpigrafe_[i].toInt();
    const QString &importe = listaImporte_[i];
    // At most one column is filled per row, so clearing the previous one is enough to empty the
    // whole row.
    if (columnaAnterior_ >= 0)
        E[columnaAnterior_]->Caption.clear();
    columnaAnterior_ = -1;
    // An empty amount is a continuation line: it stays blank and keeps the shade of its document.
    if (!importe.isEmpty()) {
        if (o_.Resaltar)
            DetailBand1->color = DetailBand1->color == Gris ? Blanco : Gris;
        // An epigraph outside the columns leaves the row empty, but the row is still printed so
        // that it matches its line on the main page.
        if (epigrafe >= 0 && epigrafe < NumeroEpigrafes) {
            E[epigrafe]->Caption = importe;
            columnaAnterior_ = epigrafe;
        }
    }
}

// Number of columns before the name (date, number and, if asked for, the supplier's number), which
// the sum rows span to put their caption under the name.
QString TListLibros::Span() const
{
    return o_.NumeroProveedor ? QStringLiteral("3") : QStringLiteral("2");
}

QString TListLibros::EstiloHTML()
{
    return QStringLiteral("    TH {vertical-align:bottom}\r\n    TD {padding:0px 1px 0px 4px}\r\n"
                          "    #di {text-align:right; font-style:italic}\r\n"
                          "    #b {background-color:white; width:10px}");
}

namespace {

QString Str(const TQRLabel *l) { return l->enabled ? l->Caption : QStringLiteral("&nbsp;"); }

// Unlike ConReparto this ignores whether the report is being published, as the HTML methods need
// the epigraph columns precisely then.
bool RepartoHTML(const TOpcionesLibro &o)
{
    return o.Libro == TLibroIVA::Recibidas && o.TodosEpigrafes;
}

int ColumnasHTML(const TOpcionesLibro &o)
{
    // Eight fixed columns, one for the supplier's number and eleven for the distribution, so the
    // widest table has 20. The distribution cells are a spacer plus NumeroEpigrafes, so changing
    // that constant means revising the 11.
    return 8 + (RepartoHTML(o) ? 11 : 0) + (o.NumeroProveedor ? 1 : 0);
}

} // namespace

QString TListLibros::CabeceraHTML()
{
    const bool reparto = RepartoHTML(o_);
    const QString espacio = FilaEspacioHTML(ColumnasHTML(o_));
    QString titulos;
    QString sumas;
    if (reparto) {
        titulos = QStringLiteral("<TH ID=b>&nbsp;</TD>");
        sumas = QStringLiteral("<TD ID=b>&nbsp;</TD>");
        for (int i = 0; i < NumeroEpigrafes; ++i) {
            titulos += FormatoHTML(QStringLiteral("<TH ID=d>%c</TH>"), {ListaEpigrafes.value(i)});
            // Read from the carry-over and not from the running sums, which grow as the page's
            // lines are consumed.
            sumas += FormatoHTML(QStringLiteral("<TD ID=di>%c</TD>"),
                                 {FormatoNumero(Moneda, epigrafesPagina_[i])});
        }
    }
    QString r = FormatoHTML(
        QStringLiteral(
            "%x<TR><TH>%c</TH><TH>%c</TH>%x<TH WIDTH=100%%>%c</TH><TH>%c</TH>"
            "<TH ID=d>%c</TH><TH ID=d>%%</TH><TH ID=d>%c</TH><TH ID=d>%c</TH>%x</TR>\r\n"),
        {reparto ? QStringLiteral("<TABLE BORDER=0 CELLSPACING=0>\r\n") : QString(),
         QStringLiteral("Fecha"), NumeroLabel->Caption,
         o_.NumeroProveedor ? QStringLiteral("<TH>Factura</TH>") : QString(),
         Str(NombreFiscalLabel), Str(QRLabel4), QStringLiteral("Importe"), NombreIVA,
         QStringLiteral("Total"), titulos});
    r += espacio + QStringLiteral("\r\n");
    r += FormatoHTML(QStringLiteral("%x<TR><TD COLSPAN=%s></TD><TD><I>%c</I></TD><TD></TD>"
                                    "<TD ID=di>%c</TD><TD></TD><TD ID=di>%c</TD><TD ID=di>%c</TD>"
                                    "%x</TR>\r\n"),
                     {QString(), Span(), QStringLiteral("Suma anterior..."), SImporte->Caption,
                      SIVA->Caption, STotal->Caption, sumas});
    r += espacio;
    return r;
}

QString TListLibros::DetalleHTML()
{
    // Must be looked up before SiguienteLinea, which moves the cursor on to the following line.
    const bool primera = cursor_ < lineas_.size() && lineas_[cursor_].grupo == 0;
    if (primera)
        gris_ = !gris_;
    SiguienteLinea();
    const bool tique = o_.Libro == TLibroIVA::Sustitutivos;
    QString r = FormatoHTML(
        QStringLiteral("<TR%s><TD>%c</TD><TD>%c</TD>%x<TD>%c</TD><TD NOWRAP>%c</TD><TD ID=d>%c</TD>"
                       "<TD ID=d>%c</TD><TD ID=d>%c</TD><TD ID=d>%c</TD>"),
        {o_.Resaltar && gris_ ? QStringLiteral(" ID=g") : QString(), Fecha->Caption,
         Factura->Caption,
         o_.NumeroProveedor
             ? QStringLiteral("<TD>") + FraProv->Caption.toHtmlEscaped() + QStringLiteral("</TD>")
             : QString(),
         tique ? QString() : NombreFiscal->Caption, tique ? QString() : CIF->Caption,
         Importe->Caption, Percent->Caption, IVA->Caption, Total->Caption});
    if (RepartoHTML(o_)) {
        QStringList celdas;
        // SiguienteLinea has just appended this line's entry, so the last one is the current one.
        // On a continuation line it is empty and every epigraph cell comes out blank.
        const QString importe = listaImporte_.value(listaImporte_.size() - 1);
        const int epigrafe = listaEpigrafe_.value(listaEpigrafe_.size() - 1).toInt();
        QString fila = QStringLiteral("<TD ID=b>&nbsp;</TD>");
        QString formato;
        for (int i = 0; i < NumeroEpigrafes; ++i) {
            formato += QStringLiteral("<TD ID=d>%c</TD>");
            celdas << (i == epigrafe ? importe : QString());
        }
        r += FormatoHTML(QStringLiteral("%x") + formato, QStringList{fila} + celdas);
    }
    r += QStringLiteral("</TR>");
    return r;
}

// Reuses the captions that the page footer's callback fills, so that callback must have run for
// this page first.
QString TListLibros::PieHTML()
{
    QString r = FilaEspacioHTML(ColumnasHTML(o_)) + QStringLiteral("\r\n");
    r += FormatoHTML(QStringLiteral("<TR><TD COLSPAN=%s></TD><TD><I>%c</I></TD><TD></TD>"
                                    "<TD ID=di>%c</TD><TD></TD><TD ID=di>%c</TD><TD ID=di>%c</TD>"),
                     {Span(), QStringLiteral("Acumulado..."), AImporte->Caption, AIVA->Caption,
                      ATotal->Caption});
    if (RepartoHTML(o_)) {
        QStringList celdas{QStringLiteral("<TD ID=b>&nbsp;</TD>")};
        QString formato = QStringLiteral("%x");
        for (int i = 0; i < NumeroEpigrafes; ++i) {
            formato += QStringLiteral("<TD ID=di>%c</TD>");
            celdas << AE[i]->Caption;
        }
        r += FormatoHTML(formato, celdas);
    }
    r += QStringLiteral("</TR>");
    return r;
}

TListLibroGastos::TListLibroGastos(const TOpcionesLibro &opciones) : TListLibros(opciones) {}

// ---- TVLibros ----

TVLibros::TVLibros(QWidget *parent) : TVDialogo2(parent)
{
    setWindowTitle(QStringLiteral("Libros registro de facturas emitidas y recibidas"));
    setObjectName(QStringLiteral("VLibros"));
    auto *raiz = new QHBoxLayout(Cuerpo);
    auto *izquierda = new QVBoxLayout;
    raiz->addLayout(izquierda);
    auto *grupoLibro = new QGroupBox(QStringLiteral("Libro"), Cuerpo);
    auto *gl = new QVBoxLayout(grupoLibro);
    RadioLibro = new QButtonGroup(this);
    const char *textos[] = {"Facturas emi&tidas", "&Documentos sustitutivos",
                            "Facturas &recibidas"};
    for (int i = 0; i < 3; ++i) {
        Libros[i] = new QRadioButton(QString::fromUtf8(textos[i]), grupoLibro);
        Libros[i]->setObjectName(QStringLiteral("RadioLibroItem%1").arg(i));
        RadioLibro->addButton(Libros[i], i);
        gl->addWidget(Libros[i]);
    }
    Libros[0]->setChecked(true);
    izquierda->addWidget(grupoLibro);

    auto *datos = new QGridLayout;
    izquierda->addLayout(datos);
    auto fila = [&](int f, const QString &texto, QWidget *w) {
        auto *l = new QLabel(texto, Cuerpo);
        l->setBuddy(w);
        datos->addWidget(l, f, 0);
        datos->addWidget(w, f, 1);
    };
    ComboSerie = new QComboBox(Cuerpo);
    ComboSerie->setObjectName(QStringLiteral("ComboSerie"));
    ComboSerie->setEditable(true);
    fila(0, QStringLiteral("&Serie"), ComboSerie);
    EditInicial = new QLineEdit(Cuerpo);
    EditInicial->setObjectName(QStringLiteral("EditInicial"));
    fila(1, QStringLiteral("Fecha &inicial"), EditInicial);
    EditFinal = new QLineEdit(Cuerpo);
    EditFinal->setObjectName(QStringLiteral("EditFinal"));
    fila(2, QStringLiteral("Fecha &final"), EditFinal);
    EditAcumular = new QLineEdit(Cuerpo);
    EditAcumular->setObjectName(QStringLiteral("EditAcumular"));
    fila(3, QStringLiteral("&Acumular desde"), EditAcumular);
    EditNum1 = new QLineEdit(QStringLiteral("1"), Cuerpo);
    EditNum1->setObjectName(QStringLiteral("EditNum1"));
    fila(4, QStringLiteral("N&umerar desde página"), EditNum1);
    CheckResaltar = new QCheckBox(QStringLiteral("Lín&eas resaltadas"), Cuerpo);
    CheckResaltar->setObjectName(QStringLiteral("CheckResaltar"));
    izquierda->addWidget(CheckResaltar);

    GrupoRecibidas =
        new QGroupBox(QStringLiteral("Opciones para el libro de facturas recibidas"), Cuerpo);
    GrupoRecibidas->setObjectName(QStringLiteral("GrupoRecibidas"));
    auto *gr = new QVBoxLayout(GrupoRecibidas);
    CheckEpigrafe = new QCheckBox(QStringLiteral("&Listar sólo el epígrafe"), GrupoRecibidas);
    CheckEpigrafe->setObjectName(QStringLiteral("CheckEpigrafe"));
    EditEpigrafe = new QComboBox(GrupoRecibidas);
    EditEpigrafe->setObjectName(QStringLiteral("EditEpigrafe"));
    CheckNumProveedor =
        new QCheckBox(QStringLiteral("In&cluir número de factura del proveedor"), GrupoRecibidas);
    CheckNumProveedor->setObjectName(QStringLiteral("CheckNumProveedor"));
    CheckNoDeducibles = new QCheckBox(QStringLiteral("&Marcar no deducibles"), GrupoRecibidas);
    CheckNoDeducibles->setObjectName(QStringLiteral("CheckNoDeducibles"));
    for (QWidget *w :
         {static_cast<QWidget *>(CheckEpigrafe), static_cast<QWidget *>(EditEpigrafe),
          static_cast<QWidget *>(CheckNumProveedor), static_cast<QWidget *>(CheckNoDeducibles)})
        gr->addWidget(w);
    raiz->addWidget(GrupoRecibidas);

    BarraDeEstado1->setConversor(true);
    BarraDeEstado1->setEuros(true);

    connect(RadioLibro, &QButtonGroup::idClicked, this, [this](int) { ValidaOpciones(); });
    connect(CheckEpigrafe, &QCheckBox::toggled, this, [this] { ValidaOpciones(); });
    // textEdited fires only when the user types, so setting the initial date from code does not
    // overwrite the accumulation date.
    connect(EditInicial, &QLineEdit::textEdited, this, [this] { EditInicialChange(); });
    connect(EditFinal, &QLineEdit::textChanged, this, [this] { Valida(); });
    connect(EditAcumular, &QLineEdit::textChanged, this, [this] { Valida(); });
    connect(EditNum1, &QLineEdit::editingFinished, this, [this] { EditNum1Exit(); });
    ValidaOpciones();
    Valida();
}

void TVLibros::AlMostrar()
{
    CheckResaltar->setChecked(OpcionesDM.ResaltarLineas);
    QStringList actuales;
    for (int i = 0; i < EditEpigrafe->count(); ++i)
        actuales << EditEpigrafe->itemText(i);
    // The list is refilled only when the epigraphs have changed; otherwise showing the dialog
    // again would lose the one chosen.
    if (actuales != ListaEpigrafes) {
        EditEpigrafe->clear();
        EditEpigrafe->addItems(ListaEpigrafes);
        EditEpigrafe->setCurrentIndex(0);
    }
    ValidaOpciones();
    if (QAbstractButton *b = RadioLibro->checkedButton())
        b->setFocus();
}

// Keeps the highlighting preference whatever the result, so it is remembered even when no report
// is produced.
void TVLibros::done(int resultado)
{
    OpcionesDM.ResaltarLineas = CheckResaltar->isChecked();
    TVDialogo2::done(resultado);
}

void TVLibros::ValidaOpciones()
{
    const int libro = std::max(0, RadioLibro->checkedId());
    const bool recibidas = libro == int(TLibroIVA::Recibidas);
    GrupoRecibidas->setEnabled(recibidas);
    EditEpigrafe->setEnabled(recibidas && CheckEpigrafe->isChecked());
    // This runs from Qt signal handlers, and an exception must not escape through Qt's event loop,
    // so a failure to load the series is shown here.
    try {
        LlenarSeries(ComboSerie, TipoSerieLibro(TLibroIVA(libro)));
    } catch (...) {
        MostrarFallo(std::current_exception());
    }
}

// The accumulation date follows the initial one while it is typed, replacing anything entered
// there before. Valida is called explicitly because setText emits no change signal when the text
// is already the same.
void TVLibros::EditInicialChange()
{
    EditAcumular->setText(EditInicial->text());
    Valida();
}

// Enables the buttons only when all three dates can be read and are in order: accumulation,
// initial, final. Accumulating from January for a period starting in April passes; accumulating
// from May does not.
void TVLibros::Valida()
{
    QDate inicial, final_, acumular;
    const bool bien =
        LeerFechaOpcional(inicial, EditInicial->text(), QStringLiteral("01/01/1000")) &&
        LeerFechaOpcional(final_, EditFinal->text(), QStringLiteral("31/12/9999")) &&
        LeerFechaOpcional(acumular, EditAcumular->text(), QStringLiteral("01/01/1000")) &&
        inicial <= final_ && acumular <= inicial;
    HabilitarBotones(bien);
}

void TVLibros::EditNum1Exit()
{
    // Text that is not a number converts to 0, so it is also replaced by 1.
    if (EditNum1->text().trimmed().toInt() < 1)
        EditNum1->setText(QStringLiteral("1"));
}

// Takes a snapshot of the fields, replacing missing selections with usable values: checkedId and
// currentIndex give -1 when nothing is selected, which becomes 0. Options for received invoices
// are read only for that book, even if their boxes are still ticked.
TOpcionesLibro TVLibros::Opciones() const
{
    TOpcionesLibro o;
    o.Libro = TLibroIVA(std::max(0, RadioLibro->checkedId()));
    const bool recibidas = o.Libro == TLibroIVA::Recibidas;
    o.TodosEpigrafes = !(recibidas && CheckEpigrafe->isChecked());
    o.Epigrafe = std::max(0, EditEpigrafe->currentIndex());
    // A date that normalises to empty text becomes an invalid QDate, which stands for an open end.
    auto fecha = [](const QLineEdit *e) {
        const QString t = NormalizarFecha(e->text(), false);
        return t.isEmpty() ? QDate() : QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    };
    o.Inicial = fecha(EditInicial);
    o.Final = fecha(EditFinal);
    o.Acumular = fecha(EditAcumular);
    o.PrimeraPagina = std::max(1, EditNum1->text().trimmed().toInt());
    o.Moneda = BarraDeEstado1->MonedaActual();
    if (o.Moneda == moNinguna)
        o.Moneda = moEuros;
    o.Resaltar = CheckResaltar->isChecked();
    o.Serie = AjustarAncho(ComboSerie->currentText(), 3);
    o.NumeroProveedor = recibidas && CheckNumProveedor->isChecked();
    o.MarcarNoDeducibles = recibidas && CheckNoDeducibles->isChecked();
    o.EmpresaRE = EmpresaEnRE; // the open company's surcharge regime ("RE" of its record)
    return o;
}

// The report gets its own copy of the options, so later changes in the dialog do not affect it.
std::unique_ptr<TListado> TVLibros::CrearListado()
{
    const TOpcionesLibro o = Opciones();
    if (o.Libro == TLibroIVA::Recibidas)
        return std::make_unique<TListLibroGastos>(o);
    return std::make_unique<TListLibros>(o);
}

void RegistrarLibros()
{
    RegistrarDialogo(QStringLiteral("Libros1"),
                     [](QWidget *propietario) { return new TVLibros(propietario); });
}
