/*
 * Prints instalments next to the documents they belong to, in two money columns with separate
 * running totals, on paper or as HTML. Preparar reads the rows and seeds both totals with the
 * amounts from before the period; needData only moves the cursor. The totals grow while a row is
 * being output, in the detail band's callback or in DetalleHTML, so a row must go through just one
 * of them per pass. Header and footer show the totals as they stand at that moment.
 */
#include "treasury/lplazos.h"

#include "core/basico.h"
#include "core/fechas.h"
#include "core/series.h"
#include "treasury/mayores.h"

namespace {

const QString kAcumuladoAnterior = QStringLiteral("..... Acumulado anterior");
const QString kAcumulado = QStringLiteral("..... Acumulado");

TQRLabel *Etiqueta(report::Band *banda, QRectF r, const QString &texto = {}, int alineacion = 0)
{
    TQRLabel *l = banda->add<TQRLabel>();
    l->geometry = r;
    l->Font = QFont(QStringLiteral("Arial"), 8);
    l->Alineacion = alineacion;
    l->Caption = texto;
    return l;
}

} // namespace

// Types 1 and 2 are expenses and delivery notes; any other value falls through to income invoices.
// The column titles and the conditions text test the same values, so a new type has to be added in
// each place.
QString TLPla::Titulo(const TPeticionPlazos &p)
{
    return QStringLiteral("Listado de plazos ") +
           (p.pagados ? QStringLiteral("pagados") : QStringLiteral("pendientes")) +
           QStringLiteral(" en ") +
           (p.tipo == 1   ? QStringLiteral("facturas de gastos")
            : p.tipo == 2 ? QStringLiteral("albaranes")
                          : QStringLiteral("facturas de ingresos"));
}

// Builds the bands and hooks their callbacks, which capture this. No data is read yet: that waits
// for Preparar, so the object can be built before the rows are needed.
TLPla::TLPla(const TPeticionPlazos &peticion, bool resaltar)
        : peticion_(peticion), resaltar_(resaltar)
{
    title = Titulo(peticion_);
    Moneda = peticion_.moneda;
    const QString pendiente =
        peticion_.pagados ? QStringLiteral("Pagado") : QStringLiteral("Pendiente");
    Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 24, 5), QStringLiteral("Importe"), 1);
    Etiqueta(ColumnHeaderBand1, QRectF(26, 0.5, 24, 5), pendiente, 1);
    Etiqueta(ColumnHeaderBand1, QRectF(52, 0.5, 16, 5), QStringLiteral("Fecha"));
    Etiqueta(ColumnHeaderBand1, QRectF(70, 0.5, 22, 5),
             peticion_.tipo == 2 ? QStringLiteral("Albarán") : QStringLiteral("Factura"));
    Etiqueta(ColumnHeaderBand1, QRectF(94, 0.5, 48, 5),
             peticion_.tipo == 1 ? QStringLiteral("Proveedor") : QStringLiteral("Cliente"));
    Etiqueta(ColumnHeaderBand1, QRectF(144, 0.5, 46, 5), QStringLiteral("Concepto"));
    AAImporte = Etiqueta(ColumnHeaderBand1, QRectF(0, 6.5, 24, 5), {}, 1);
    AAPendiente = Etiqueta(ColumnHeaderBand1, QRectF(26, 6.5, 24, 5), {}, 1);
    Etiqueta(ColumnHeaderBand1, QRectF(94, 6.5, 60, 5), kAcumuladoAnterior);
    // The carried-forward line starts at 6.5 and is 5 high, ending at 11.5, so the band needs at
    // least 12. A greater height already set is kept.
    ColumnHeaderBand1->height = std::max(ColumnHeaderBand1->height, 12.0);
    CImporte = Etiqueta(DetailBand1, QRectF(0, 0.5, 24, 4.5), {}, 1);
    CPendiente = Etiqueta(DetailBand1, QRectF(26, 0.5, 24, 4.5), {}, 1);
    CFecha = Etiqueta(DetailBand1, QRectF(52, 0.5, 16, 4.5));
    CFactura = Etiqueta(DetailBand1, QRectF(70, 0.5, 22, 4.5));
    CCliente = Etiqueta(DetailBand1, QRectF(94, 0.5, 48, 4.5));
    CConcepto = Etiqueta(DetailBand1, QRectF(144, 0.5, 46, 4.5));
    AImporte = Etiqueta(PageFooterBand1, QRectF(0, 1, 24, 5), {}, 1);
    APendiente = Etiqueta(PageFooterBand1, QRectF(26, 1, 24, 5), {}, 1);
    Etiqueta(PageFooterBand1, QRectF(94, 1, 40, 5), kAcumulado);
    AContrario = Etiqueta(PageFooterBand1, QRectF(134, 1, 56, 5), {}, 1);

    // Unlike the totals, the cursor is shared by paper and HTML. Adding amounts here as well would
    // count each row twice.
    needData = [this] {
        ++fila_;
        return HayMasDatos(fila_ < datos_.filas.size());
    };
    // Shows the totals before this page's rows are added. If 500 was carried in and the first page
    // adds 300, its header shows 500, its footer 800, and the second page's header 800.
    ColumnHeaderBand1->beforePrint = [this](const report::PrintContext &) {
        AAImporte->Caption = Importe(importe_);
        AAPendiente->Caption = Importe(plazos_);
        return true;
    };
    DetailBand1->beforePrint = [this](const report::PrintContext &contexto) {
        const TFilaListPlazos &f = datos_.filas[fila_];
        // A document row feeds the first column and its total, an instalment row the second. The
        // opposite label must be cleared, since the labels are reused and would still show an
        // earlier row's amount.
        if (f.documento) {
            importe_ += f.importe;
            CImporte->Caption = Importe(f.importe);
            CPendiente->Caption.clear();
        } else {
            plazos_ += f.importe;
            CImporte->Caption.clear();
            CPendiente->Caption = Importe(f.importe);
        }
        CFecha->Caption = FechaATexto(f.fecha);
        CFactura->Caption = f.factura;
        CCliente->Caption = f.cliente;
        CConcepto->Caption = f.concepto;
        // Shading restarts on a new page. As the flag is flipped before use, the first row of
        // every page is the grey one when highlighting is on.
        if (contexto.pageNumber != pagina_) {
            pagina_ = contexto.pageNumber;
            gris_ = false;
        }
        gris_ = !gris_;
        // The band keeps its colour between rows, so plain rows have to set an empty colour
        // explicitly.
        DetailBand1->color = resaltar_ && gris_ ? QColor(0xF0, 0xF0, 0xF0) : QColor();
        return true;
    };
    PageFooterBand1->beforePrint = [this](const report::PrintContext &) {
        AImporte->Caption = Importe(importe_);
        APendiente->Caption = Importe(plazos_);
        // The complement is documents minus instalments: with 1000 in documents and 400 in
        // instalments it shows 600, named as pending in the paid listing and as paid in the
        // pending one.
        AContrario->Caption =
            QStringLiteral("(") +
            (peticion_.pagados ? QStringLiteral("Pendiente") : QStringLiteral("Pagado")) +
            QStringLiteral(": ") + Importe(importe_ - plazos_) + QStringLiteral(")");
        return true;
    };
}

QString TLPla::Importe(qint64 unidades) const
{
    return FormatoNumero(Moneda, DeUnidades(unidades, Moneda));
}

// Queries the instalments again on every call, so a second pass shows current data. It must
// precede the other steps, because they all work on datos_.
bool TLPla::Preparar()
{
    TListado::Preparar();
    datos_ = LeerPlazos(peticion_);
    fila_ = -1;
    // Page 0 makes the first row count as a page change when pages are numbered from 1, which also
    // resets the shading.
    pagina_ = 0;
    importe_ = datos_.anteriorImporte;
    plazos_ = datos_.anteriorPlazos;
    expectedDetails = int(datos_.filas.size());
    // Only rows of the period count: with none, the result is false even if earlier amounts exist.
    return !datos_.filas.isEmpty();
}

bool TLPla::ListadoBeforePrint()
{
    if (!TListadoAct::ListadoBeforePrint())
        return false;
    // A document number takes precedence over the party, and only one of them is named. With
    // neither, the text stays empty. A number made only of blanks counts as absent.
    QString condiciones;
    if (!peticion_.numero.trimmed().isEmpty())
        condiciones =
            (peticion_.tipo == 2 ? QStringLiteral("Albarán: \\") : QStringLiteral("Factura: \\")) +
            NumeroConSerie(peticion_.numero).trimmed() + u'\\';
    else if (!peticion_.parte.isEmpty())
        condiciones = (peticion_.tipo == 1 ? QStringLiteral("Proveedor: \\")
                                           : QStringLiteral("Cliente: \\")) +
                      peticion_.parte + u'\\';
    AsignarParametros(condiciones);
    return true;
}

QString TLPla::CabeceraHTML()
{
    // Totals and shading start afresh here because DetalleHTML accumulates on its own, so this has
    // to run before the first row. The carried-forward row written below uses the same starting
    // amounts.
    importe_ = datos_.anteriorImporte;
    plazos_ = datos_.anteriorPlazos;
    gris_ = false;
    return QStringLiteral("<table WIDTH=100% BORDER=0 CELLSPACING=0 CELLPADDING=2>\r\n") +
           FormatoHTML(
               QStringLiteral("<TR><TH ID=d>%s</TH><TH ID=d>%s</TH><TH>%s</TH><TH>%s</TH>"
                              "<TH WIDTH=30%%>%s</TH><TH WIDTH=30%%>%s</TH></TR>\r\n"),
               {QStringLiteral("Importe"),
                peticion_.pagados ? QStringLiteral("Pagado") : QStringLiteral("Pendiente"),
                QStringLiteral("Fecha"),
                peticion_.tipo == 2 ? QStringLiteral("Albarán") : QStringLiteral("Factura"),
                peticion_.tipo == 1 ? QStringLiteral("Proveedor") : QStringLiteral("Cliente"),
                QStringLiteral("Concepto")}) +
           FilaEspacioHTML(6) + QStringLiteral("\r\n") +
           FormatoHTML(QStringLiteral("<TR><TD ID=d>%s</TD><TD ID=d>%s</TD><TD COLSPAN=2></TD>"
                                      "<TD>%s</TD><TD></TD></TR>\r\n"),
                       {Importe(datos_.anteriorImporte), Importe(datos_.anteriorPlazos),
                        kAcumuladoAnterior}) +
           FilaEspacioHTML(6);
}

// Needs a cursor already placed by needData. Call it once per row, as each call adds the amount
// and flips the shading.
QString TLPla::DetalleHTML()
{
    const TFilaListPlazos &f = datos_.filas[fila_];
    if (f.documento)
        importe_ += f.importe;
    else
        plazos_ += f.importe;
    gris_ = !gris_;
    // The amount goes in one of the first two cells and the other stays empty, so the columns keep
    // their place.
    return FormatoHTML(
        QStringLiteral("<TR%x><TD ID=d>%c</TD><TD ID=d>%c</TD><TD>%c</TD><TD>%c</TD><TD>%c</TD>"
                       "<TD>%c</TD></TR>"),
        {resaltar_ && gris_ ? QStringLiteral(" ID=g") : QString(),
         f.documento ? Importe(f.importe) : QString(), f.documento ? QString() : Importe(f.importe),
         FechaATexto(f.fecha), f.factura, f.cliente, f.concepto});
}

// Correct only after the last row, when both totals are complete; the complement is worked out as
// in the printed footer.
QString TLPla::PieHTML()
{
    return FilaEspacioHTML(6) + QStringLiteral("\r\n") +
           FormatoHTML(
               QStringLiteral("<TR><TD ID=d><B>%s</B></TD><TD ID=d><B>%s</B></TD><TD COLSPAN=2>"
                              "</TD><TD>%s</TD><TD ID=d><B>%s</B></TD></TR>"),
               {Importe(importe_), Importe(plazos_), kAcumulado,
                QStringLiteral("(") +
                    (peticion_.pagados ? QStringLiteral("Pendiente") : QStringLiteral("Pagado")) +
                    QStringLiteral(": ") + Importe(importe_ - plazos_) + QStringLiteral(")")});
}
