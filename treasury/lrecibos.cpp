/*
 * Lists receipts that arrive as rows of text: due date, customer, concept and amount, in columns 0
 * to 3. Preparar rewinds the cursor, and needData advances it and adds the row's amount to
 * Totales[1], which the page footer and PieHTML show. The detail callback and DetalleHTML only
 * present the current row.
 */
#include "treasury/lrecibos.h"

#include "core/basico.h"
#include "core/fechas.h"

namespace {

TQRLabel *Etiqueta(report::Band *banda, QRectF r, const QString &texto = {}, int alineacion = 0)
{
    TQRLabel *l = banda->add<TQRLabel>();
    l->geometry = r;
    l->Font = QFont(QStringLiteral("Arial"), 9);
    l->Alineacion = alineacion;
    l->Caption = texto;
    return l;
}

} // namespace

// Takes over the list of rows, so later changes in its source do not reach the listing. The
// currency is always the euro, whatever the rows contain.
TLRec::TLRec(QList<QStringList> filas, bool resaltar)
        : filas_(std::move(filas)), resaltar_(resaltar)
{
    title = QStringLiteral("Listado de recibos");
    Moneda = moEuros;
    Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 22, 5), QStringLiteral("Vto."));
    Etiqueta(ColumnHeaderBand1, QRectF(24, 0.5, 62, 5), QStringLiteral("Cliente"));
    Etiqueta(ColumnHeaderBand1, QRectF(88, 0.5, 62, 5), QStringLiteral("Concepto"));
    Etiqueta(ColumnHeaderBand1, QRectF(152, 0.5, 38, 5), QStringLiteral("Importe"), 1);
    Vto = Etiqueta(DetailBand1, QRectF(0, 0.5, 22, 4.5));
    Cliente = Etiqueta(DetailBand1, QRectF(24, 0.5, 62, 4.5));
    Concepto = Etiqueta(DetailBand1, QRectF(88, 0.5, 62, 4.5));
    Importe = Etiqueta(DetailBand1, QRectF(152, 0.5, 38, 4.5), {}, 1);
    Etiqueta(PageFooterBand1, QRectF(90, 1, 60, 5), QStringLiteral("Acumulado .............."));
    Acumulado_ = Etiqueta(PageFooterBand1, QRectF(152, 1, 38, 5), {}, 1);
    // The amount is parsed back from its text for the sum, while the detail line prints that text
    // untouched. value() gives an empty string for a row with fewer columns instead of failing.
    needData = [this] {
        ++fila_;
        const bool hay = fila_ < filas_.size();
        if (hay)
            Totales[1] += TextoAReal(filas_[fila_].value(3));
        return HayMasDatos(hay);
    };
    DetailBand1->beforePrint = [this](const report::PrintContext &contexto) {
        const QStringList &f = filas_[fila_];
        Vto->Caption = NormalizarFecha(f.value(0), false);
        Cliente->Caption = f.value(1);
        Concepto->Caption = f.value(2);
        Importe->Caption = f.value(3);
        // The flag is cleared on a page change and flipped before use, so each page starts with a
        // grey row if highlighting is on.
        if (contexto.pageNumber != pagina_) {
            pagina_ = contexto.pageNumber;
            gris_ = false;
        }
        gris_ = !gris_;
        DetailBand1->color = resaltar_ && gris_ ? QColor(0xF0, 0xF0, 0xF0) : QColor();
        return true;
    };
    PageFooterBand1->beforePrint = [this](const report::PrintContext &) {
        Acumulado_->Caption = FormatoImporte(Moneda, Totales[1]);
        return true;
    };
}

bool TLRec::ListadoBeforePrint()
{
    if (!TListadoAct::ListadoBeforePrint())
        return false;
    AsignarParametros(QStringLiteral("Recibos presentados en el día de la fecha"));
    return true;
}

// Has to run before needData is first called: from -1 the first step lands on row 0. An empty list
// gives false.
bool TLRec::Preparar()
{
    TListado::Preparar();
    fila_ = -1;
    pagina_ = 0;
    expectedDetails = int(filas_.size());
    return !filas_.isEmpty();
}

QString TLRec::CabeceraHTML()
{
    return QStringLiteral("<table WIDTH=100% BORDER=0 CELLSPACING=0 CELLPADDING=2>\r\n"
                          "<TR><TH>Vto.</TH><TH>Cliente</TH><TH>Concepto</TH>"
                          "<TH ID=d>Importe</TH></TR>");
}

// Adds nothing to the total, because needData has already counted this row. The highlighting
// choice affects only the printed band.
QString TLRec::DetalleHTML()
{
    const QStringList &f = filas_[fila_];
    return FormatoHTML(QStringLiteral("<TR><TD>%c</TD><TD>%c</TD><TD>%c</TD><TD ID=d>%c</TD></TR>"),
                       {NormalizarFecha(f.value(0), false), f.value(1), f.value(2), f.value(3)});
}

// Reads the same total as the printed footer, so it belongs after the last row.
QString TLRec::PieHTML()
{
    return FilaRayaHTML(4) + QStringLiteral("\r\n") +
           FormatoHTML(QStringLiteral("<TR><TD COLSPAN=3><B>Acumulado</B></TD>"
                                      "<TD ID=d><B>%s</B></TD></TR>"),
                       {FormatoImporte(Moneda, Totales[1])});
}
