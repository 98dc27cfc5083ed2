/*
 * Lays out and fills a listing of parties with one amount each, for paper and for HTML, from rows
 * handed over complete at construction. Preparar rewinds the cursor and the running total, and the
 * needData callback then moves to the next row and adds its amount. The print callbacks and
 * DetalleHTML only read the row under the cursor, so both outputs share one total and depend on
 * needData having run first.
 */
#include "treasury/lmayores.h"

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

const QString kAcumulado = QStringLiteral("Acumulado ..........");

} // namespace

// Type 0 means customers; any other value is titled as suppliers.
QString TLMay::Titulo(int tipo)
{
    return QStringLiteral("Listado de ") +
           (tipo == 0 ? QStringLiteral("clientes") : QStringLiteral("proveedores")) +
           QStringLiteral(" que superan cantidad");
}

// The callbacks set here capture this and read the members, so they are valid only while this
// object lives at the same address. Moneda is set here because every amount is formatted with it.
TLMay::TLMay(const TPeticionMayores &peticion, QList<TParteMayor> partes)
        : peticion_(peticion), partes_(std::move(partes))
{
    title = Titulo(peticion_.tipo);
    Moneda = peticion_.moneda;
    Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 30, 5), QStringLiteral("CIF/NIF"));
    Etiqueta(ColumnHeaderBand1, QRectF(32, 0.5, 120, 5), QStringLiteral("Razón social"));
    Etiqueta(ColumnHeaderBand1, QRectF(152, 0.5, 38, 5), QStringLiteral("Importe"), 1);
    Cif = Etiqueta(DetailBand1, QRectF(0, 0.5, 30, 4.5));
    Nombre = Etiqueta(DetailBand1, QRectF(32, 0.5, 150, 4.5));
    Direccion = Etiqueta(DetailBand1, QRectF(32, 5, 150, 4.5));
    Ciudad = Etiqueta(DetailBand1, QRectF(32, 9.5, 150, 4.5));
    DesgloseL = Etiqueta(DetailBand1, QRectF(32, 14, 120, 4.5));
    ImporteL = Etiqueta(DetailBand1, QRectF(152, 14, 38, 4.5), {}, 1);
    // The lowest labels start at 14 and are 4.5 high, ending at 18.5, so 19.5 leaves 1 between
    // parties. The height is fixed: a party without address or quarters takes the same space.
    DetailBand1->height = 19.5;
    Etiqueta(PageFooterBand1, QRectF(100, 1, 50, 5), kAcumulado);
    Acumulador = Etiqueta(PageFooterBand1, QRectF(152, 1, 38, 5), {}, 1);
    // With three rows, the calls set the cursor to 0, 1 and 2, and a fourth sets it to 3 and
    // reports the end. The total is touched only for an existing row, which keeps the index in
    // range.
    needData = [this] {
        ++fila_;
        const bool hay = fila_ < partes_.size();
        if (hay)
            acumulado_ += partes_[fila_].total;
        return HayMasDatos(hay);
    };
    DetailBand1->beforePrint = [this](const report::PrintContext &) {
        const TParteMayor &p = partes_[fila_];
        Cif->Caption = p.cif;
        Nombre->Caption = p.nombre;
        Direccion->Caption = p.direccion;
        Ciudad->Caption = p.ciudad;
        // The label is reused for each party, so it is emptied when quarters were not requested.
        DesgloseL->Caption = peticion_.trimestres ? Desglose(p) : QString();
        ImporteL->Caption = Importe(p.total);
        return true;
    };
    PageFooterBand1->beforePrint = [this](const report::PrintContext &) {
        Acumulador->Caption = Importe(acumulado_);
        return true;
    };
}

// Amounts are added up as whole smallest units and become decimal only here, so the running total
// gathers no rounding error.
QString TLMay::Importe(qint64 unidades) const
{
    return FormatoImporte(Moneda, DeUnidades(unidades, Moneda));
}

QString TLMay::Desglose(const TParteMayor &p) const
{
    QStringList trimestres;
    for (int q = 0; q < 4; ++q)
        trimestres << QString::number(q + 1) + QStringLiteral("T = ") + Importe(p.trimestre[q]);
    return trimestres.join(QStringLiteral(" / "));
}

// Must run before each pass, or the cursor and the total would carry on from the previous one.
// Returns false when there are no parties.
bool TLMay::Preparar()
{
    TListado::Preparar();
    fila_ = -1;
    acumulado_ = 0;
    expectedDetails = int(partes_.size());
    return !partes_.isEmpty();
}

bool TLMay::ListadoBeforePrint()
{
    if (!TListadoAct::ListadoBeforePrint())
        return false;
    // A period left open at either end is printed with the years 1000 or 9999 as its limit; the
    // request itself is not changed.
    const QDate desde = peticion_.desde.isValid() ? peticion_.desde : QDate(1000, 1, 1);
    const QDate hasta = peticion_.hasta.isValid() ? peticion_.hasta : QDate(9999, 12, 31);
    AsignarParametros(QStringLiteral("Desde el \\") + FechaATexto(desde) +
                      QStringLiteral("\\ hasta el \\") + FechaATexto(hasta) +
                      QStringLiteral("\\.\r\nCantidad a superar: \\") +
                      FormatoImporte(Moneda, peticion_.cantidad) + u'\\');
    return true;
}

QString TLMay::CabeceraHTML()
{
    return QStringLiteral("<table WIDTH=100% BORDER=0 CELLSPACING=0 CELLPADDING=2>\r\n"
                          "<TR><TH WIDTH=15%>CIF/NIF</TH><TH WIDTH=70%>Razón social</TH>"
                          "<TH WIDTH=15% ID=d>Importe</TH></TR>\r\n") +
           FilaEspacioHTML(3);
}

QString TLMay::DetalleHTML()
{
    const TParteMayor &p = partes_[fila_];
    QString html;
    // With an address or a town the party takes three table rows, spanned by the tax id cell, and
    // the third is left open after the town for the amount. Otherwise one open row holds tax id
    // and name.
    if (!p.direccion.isEmpty() || !p.ciudad.isEmpty())
        html = FormatoHTML(QStringLiteral("<TR><TD ROWSPAN=3 VALIGN=TOP>%c</TD><TD COLSPAN=2>%c"
                                          "</TD></TR>\r\n<TR><TD COLSPAN=2>%c</TD></TR>\r\n"
                                          "<TR><TD>%c</TD>"),
                           {p.cif, p.nombre, p.direccion, p.ciudad});
    else
        html =
            FormatoHTML(QStringLiteral("<TR CLASS=lin><TD>%c</TD><TD>%c</TD>"), {p.cif, p.nombre});
    // Closes the open row with an empty amount cell and starts another for the quarters, whose
    // empty first cell stands under the tax id. The amount appended below thus always lands in the
    // last column.
    if (peticion_.trimestres)
        html +=
            FormatoHTML(QStringLiteral("<TD></TD></TR><TR><TD></TD><TD>%c</TD>"), {Desglose(p)});
    return html + FormatoHTML(QStringLiteral("<TD ID=d>%c</TD></TR>"), {Importe(p.total)}) +
           QStringLiteral("\r\n") + FilaRayaHTML(3);
}

QString TLMay::PieHTML()
{
    return FilaEspacioHTML(3) + QStringLiteral("\r\n") +
           FormatoHTML(QStringLiteral("<TR><TD COLSPAN=2 ID=d>%s</TD><TD ID=d><B>%s</B></TD></TR>"),
                       {kAcumulado, Importe(acumulado_)});
}
