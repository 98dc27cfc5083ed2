/*
 * Adds up the documents of up to three tables by payment method and lists the sums with their
 * share of the whole. The first PrepararDatos has AcumularFormas read each chosen table into
 * formas_, then sorts the methods and adds the grand total, which must be complete before
 * Porcentaje can be used. SiguienteFila walks formas_ with fila_ and feeds the running total that
 * EscribirPie prints.
 */
#include "listings/lfpag.h"

#include "core/basico.h"
#include "core/comun.h"
#include "core/cursorespera.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "listings/ldoc.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <algorithm>

TLFPag::TLFPag()
{
    title = QStringLiteral("Ventas por forma de pago");
    QRLabel1 = Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 120, 5), QStringLiteral("Forma de pago"));
    QRLabel2 = Etiqueta(ColumnHeaderBand1, QRectF(122, 0.5, 40, 5), QStringLiteral("Total"), 1);
    QRLabel3 = Etiqueta(ColumnHeaderBand1, QRectF(164, 0.5, 26, 5), QStringLiteral("%"), 1);
    for (TQRLabel *l : {QRLabel1, QRLabel2, QRLabel3})
        l->Font.setBold(true);
    CForma = Etiqueta(DetailBand1, QRectF(0, 0.5, 120, 4.5));
    CTotal = Etiqueta(DetailBand1, QRectF(122, 0.5, 40, 4.5), {}, 1);
    CPct = Etiqueta(DetailBand1, QRectF(164, 0.5, 26, 4.5), {}, 1);
    QRLabel7 = Etiqueta(PageFooterBand1, QRectF(60, 1, 60, 5), QStringLiteral("Acumulado..."));
    ATotal = Etiqueta(PageFooterBand1, QRectF(122, 1, 40, 5), {}, 1);
}

bool TLFPag::PrepararDatos()
{
    // Reset on every preparation, even when the methods are kept, so that printing after the
    // preview starts again at the first line.
    fila_ = 0;
    // leidas_ is not cleared again, so the dates and the choice of documents must be set before
    // the first preparation.
    if (!leidas_) {
        // Printing from the preview prepares again: the methods read for the preview stay.
        const TCursorEspera espera;
        formas_.clear();
        if (ConMostrador)
            AcumularFormas(QStringLiteral("mostrad"));
        if (ConFacturas)
            AcumularFormas(QStringLiteral("ingreso"));
        if (ConAlbaranes)
            AcumularFormas(QStringLiteral("albaran"));
        // The sort is stable so that the order of the three readings above decides between equal
        // totals.
        std::stable_sort(formas_.begin(), formas_.end(),
                         [](const TForma &a, const TForma &b) { return a.Total > b.Total; });
        totalGeneral_ = TDecimal();
        for (const TForma &f : formas_)
            totalGeneral_ += f.Total;
        leidas_ = true;
    }
    QStringList tipos;
    if (ConMostrador)
        tipos << QStringLiteral("Ventas en mostrador");
    if (ConFacturas)
        tipos << QStringLiteral("Facturas");
    if (ConAlbaranes)
        tipos << QStringLiteral("Albaranes");
    AsignarParametros(tipos.join(QStringLiteral(", ")) + QStringLiteral("\nDesde ") +
                      Citado(FechaATexto(Desde)) + QStringLiteral(" hasta ") +
                      Citado(FechaATexto(Hasta)));
    return !formas_.empty();
}

void TLFPag::AcumularFormas(const QString &base)
{
    db::Table &t = AbrirTabla(DirDatos, base + DigitoActividad + QStringLiteral(".dbf"),
                              QStringLiteral("FECHA"));
    const db::Field &forma = t.fieldByName(QStringLiteral("FORMAPAGO"));
    // Null both when the choice is off and when the table has no such field; in either case every
    // document in the range counts.
    const db::Field *facturado =
        IgnorarFacturados ? t.findField(QStringLiteral("FACTURADO")) : nullptr;
    const TLectorImportes importes(t);
    t.setRange({Desde}, {Hasta});
    for (t.first(); !t.eof(); t.next()) {
        if (facturado && facturado->asBoolean())
            continue;
        const size_t i = BuscarForma(forma.asString());
        formas_[i].Total += importes.Total(mtAPagar, Moneda);
    }
    // The table, its fields and the amounts reader are finished with here; only formas_ outlives
    // the call.
    CerrarTablas();
}

// Finds the method or adds it with a zero total. It returns a position, not a reference, because
// push_back may move the elements. "Contado" followed by "CONTADO" gives position 0 twice, and the
// name stays "Contado".
size_t TLFPag::BuscarForma(const QString &nombre)
{
    for (size_t i = 0; i < formas_.size(); ++i)
        if (MismoTexto(formas_[i].Forma, nombre))
            return i;
    formas_.push_back({nombre, TDecimal()});
    return formas_.size() - 1;
}

QString TLFPag::Porcentaje(const TDecimal &total) const
{
    // The total can be zero with methods listed, for instance 50 and -50, and must not be divided
    // by.
    if (totalGeneral_.EsCero())
        return FormatoCantidad(0) + u'%';
    // Each line is rounded by itself, so the column need not add up to 100: three equal totals
    // show 33 % each, 99 in all.
    const TDecimal p = (total * TDecimal(100)).Dividido(totalGeneral_, 12);
    return FormatoCantidad(double(RedondearEntero(p.AReal()))) + u'%';
}

bool TLFPag::SiguienteFila()
{
    if (fila_ >= formas_.size())
        return false;
    const TForma &f = formas_[fila_++];
    CForma->Caption = f.Forma;
    CTotal->Caption = FormatoNumero(Moneda, f.Total.AReal());
    CPct->Caption = Porcentaje(f.Total);
    // Running total 1 is the one that EscribirPie reads, so both must use the same number.
    SumarFila(1, f.Total);
    return true;
}

void TLFPag::EscribirPie() { ATotal->Caption = FormatoNumero(Moneda, Acumulado(1).AReal()); }

QString TLFPag::CabeceraHTML()
{
    return QStringLiteral("<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=2>\r\n") +
           FormatoHTML(QStringLiteral("<TR><TH>%s</TH><TH WIDTH=100 ID=d>%s</TH>"
                                      "<TH WIDTH=40 ID=d>%s</TH></TR>"),
                       {Texto(QRLabel1), Texto(QRLabel2), Texto(QRLabel3)}) +
           QStringLiteral("\r\n") + FilaEspacioHTML(3);
}

QString TLFPag::DetalleHTML()
{
    return FormatoHTML(QStringLiteral("<TR%s><TD>%s</TD><TD ID=d>%s</TD><TD ID=d>%s</TD></TR>"),
                       {ClaseFila(), Texto(CForma), Texto(CTotal), Texto(CPct)});
}

// Takes the amount from ATotal, so EscribirPie has to have filled it first.
QString TLFPag::PieHTML()
{
    return FilaEspacioHTML(3) + QStringLiteral("\r\n") +
           FormatoHTML(QStringLiteral("<TR><TD ID=d>%s</TD><TD ID=d>%s</TD><TD></TD></TR>"),
                       {Texto(QRLabel7), Texto(ATotal)});
}
