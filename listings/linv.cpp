/*
 * Lists the articles with stock, one block of rows each, and values them at purchase price.
 * Preparar opens the table and moves to the first article that qualifies; NecesitaDatos then fills
 * one row per call, and SiguienteGrupo one size and colour row of the article just finished. In
 * print SiguienteGrupo is the group band's callback, while in the published page SubdetalleHTML
 * loops over it. linea_ and lineas_ keep the position inside a block between calls; precio_ and
 * grupos_ carry the finished article over to its groups, because the table has already moved on by
 * then.
 */
#include "listings/linv.h"

#include "core/basico.h"
#include "core/desglosadortyc.h"
#include "core/estado.h"
#include "listings/selarticulos.h"
#include "listings/tycbanda.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <algorithm>

namespace {

// A null pointer or a blank field reads as 0, so an article with a blank stock is passed over by
// Saltar.
double Real(const db::Field *campo) { return campo && !campo->isNull() ? campo->asFloat() : 0; }

// The value stock × price, exact, rounded in the currency.
TDecimal Valor(double cantidad, double precio, TMoneda moneda)
{
    // Both factors become decimals before the product, so the result is rounded once, at the end:
    // 3 units at 12.10 euros give 36.30.
    return (TDecimal::DeReal(cantidad) * TDecimal::DeReal(precio)).Redondeado(moneda);
}

} // namespace

// With a rate of 21 the factor is 1.21: a price of 121 that holds the VAT gives 100.00 without it,
// and a price of 10 that lacks it gives 12.10 with it. When ivaIncluido and incluirIVA agree,
// neither branch runs and the purchase price goes on as stored.
double PrecioInventario(double compra, double tipoIVA, bool ivaIncluido, bool incluirIVA,
                        TMoneda moneda)
{
    const TDecimal factor = TDecimal(1) + TDecimal::DeReal(tipoIVA).Dividido(TDecimal(100), 12);
    double precio = compra;
    if (ivaIncluido && !incluirIVA)
        precio = TDecimal::DeReal(compra).Dividido(factor, moEuros).AReal();
    else if (!ivaIncluido && incluirIVA)
        precio = (TDecimal::DeReal(compra) * factor).Redondeado(moEuros).AReal();
    // The conversion starts from the euro price already adjusted for VAT, so 10.00 euros become
    // 1663.86 and then 1664 pesetas.
    if (moneda == moPesetas)
        precio = RedondearImporte(moPesetas, ConvertirMoneda(true, false, precio));
    return precio;
}

TLInv::TLInv()
{
    title = QStringLiteral("Listado de inventario");
    QRLabel1 = Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 24, 5), QStringLiteral("Código"));
    QRLabel2 = Etiqueta(ColumnHeaderBand1, QRectF(26, 0.5, 84, 5), QStringLiteral("Concepto"));
    QRLabel3 = Etiqueta(ColumnHeaderBand1, QRectF(112, 0.5, 28, 5), QStringLiteral("Precio"), 1);
    QRLabel4 = Etiqueta(ColumnHeaderBand1, QRectF(142, 0.5, 18, 5), QStringLiteral("Cant."), 1);
    QRLabel5 = Etiqueta(ColumnHeaderBand1, QRectF(162, 0.5, 28, 5), QStringLiteral("Importe"), 1);
    for (TQRLabel *l : {QRLabel1, QRLabel2, QRLabel3, QRLabel4, QRLabel5})
        l->Font.setBold(true);
    CCodigo = Etiqueta(DetailBand1, QRectF(0, 0.5, 24, 4.5));
    CConcepto = Etiqueta(DetailBand1, QRectF(26, 0.5, 84, 4.5));
    CPrecio = Etiqueta(DetailBand1, QRectF(112, 0.5, 28, 4.5), {}, 1);
    CCantidad = Etiqueta(DetailBand1, QRectF(142, 0.5, 18, 4.5), {}, 1);
    CImporte = Etiqueta(DetailBand1, QRectF(162, 0.5, 28, 4.5), {}, 1);
    QRLabel6 =
        Etiqueta(PageFooterBand1, QRectF(46, 1, 64, 5), QStringLiteral("Acumulado .............."));
    // The right edges match the detail columns, so the totals line up under their figures: 130 +
    // 30 equals 142 + 18 for the quantity, and both amount labels span 162 to 190.
    ACantidad = Etiqueta(PageFooterBand1, QRectF(130, 1, 30, 5), {}, 1);
    AImporte = Etiqueta(PageFooterBand1, QRectF(162, 1, 28, 5), {}, 1);
    for (TQRLabel *l : {QRLabel6, ACantidad, AImporte})
        l->Font.setBold(true);
    needData = [this] { return NecesitaDatos(); };
    // The selection was built on the work table, so it goes first and the table is closed after
    // it.
    afterRun = [this] {
        seleccion_.reset();
        CerrarTabla();
    };
}

// Defined here because the header only forward-declares TSelArticulos and TTYCBanda, and
// unique_ptr needs the complete types to delete them. The members go before the base destructor
// closes the table.
TLInv::~TLInv() = default;

bool TLInv::Preparar()
{
    TListadoBloques::Preparar();
    linea_ = lineas_ = 0;
    grupos_ = false;
    // A selection left by an earlier run refers to the table that AbrirArticulos is about to
    // replace, so it is dropped first.
    seleccion_.reset();
    TSeleccionArticulos s;
    s.Todos = !SoloProveedor && !SoloFamilia;
    // Desde and Hasta hold the same value, which narrows the range to one supplier or one family.
    // When both are asked for, the supplier takes the index range and the family goes into
    // s.Familia as a further condition.
    if (SoloProveedor) {
        s.Indice = TSeleccionArticulos::siProveedor;
        s.Desde = s.Hasta = NombreProveedor;
        if (SoloFamilia)
            s.Familia = FamiliaSeleccion(NombreFamilia);
    } else if (SoloFamilia) {
        s.Indice = TSeleccionArticulos::siFamilia;
        s.Desde = s.Hasta = FamiliaSeleccion(NombreFamilia);
    }
    seleccion_ = std::make_unique<TSelArticulos>(AbrirArticulos(), s);
    const db::Table &t = *Tabla;
    // The field pointers belong to the table just opened, so they are looked up again on every
    // run. They must be set before Saltar, which reads stock_.
    codigo_ = &t.fieldByName(QStringLiteral("CODIGO"));
    descripcion_ = &t.fieldByName(QStringLiteral("DESCRIPCIO"));
    stock_ = &t.fieldByName(QStringLiteral("STOCK"));
    compra_ = &t.fieldByName(QStringLiteral("COMPRA"));
    iva_ = &t.fieldByName(QStringLiteral("IVA"));
    ivaIncluido_ = &t.fieldByName(QStringLiteral("IVAINCL"));
    seleccion_->Primero();
    Saltar();
    if (HayDesglose)
        DesglosadorTyC().PonerFiltros(false, false);
    // False when the selection holds no article with stock.
    return !Tabla->eof();
}

// Moves forward from the current record, which it keeps if it qualifies. The loop ends when the
// selection reports no further record or the stock is above 0; zero, negative and blank stocks are
// passed over.
void TLInv::Saltar()
{
    while (seleccion_->Saltar() && !(Real(stock_) > 0))
        Tabla->next();
}

bool TLInv::ListadoBeforePrint()
{
    if (!TListadoAct::ListadoBeforePrint())
        return false;
    // The band is made once and kept in banda_, so a second run of the same report reuses it. Its
    // labels are modelled on the detail labels, and the article's own figures turn bold to stand
    // out from those of its groups.
    if (HayDesglose && !banda_ && !TTYCBanda::Buscar(*this)) {
        for (TQRLabel *l : {CPrecio, CCantidad, CImporte})
            l->Font.setBold(true);
        banda_ = std::make_unique<TTYCBanda>(*this, [this] { return SiguienteGrupo(); });
        ColocarGruposEn(*banda_->Banda());
        GConcepto = banda_->NuevaEtiqueta(*CConcepto);
        GCantidad = banda_->NuevaEtiqueta(*CCantidad);
        GImporte = banda_->NuevaEtiqueta(*CImporte);
    }
    // A band kept from an earlier run is switched off when this run has no break-down.
    if (banda_)
        banda_->Banda()->enabled = HayDesglose;
    // The phrase is completed by what follows: "Inventario de" plus "l proveedor" reads
    // "Inventario del proveedor".
    QString t = QStringLiteral("Inventario de");
    if (SoloProveedor)
        t += QStringLiteral("l proveedor ") + Citado(NombreProveedor);
    if (SoloFamilia)
        t += (SoloProveedor ? QStringLiteral(" y ") : QString()) + QStringLiteral(" la familia ") +
             Citado(NombreFamilia);
    if (!SoloProveedor && !SoloFamilia)
        t += u' ' + Resaltado(QStringLiteral("todos los artículos"));
    t += QStringLiteral("\nPrecios ") +
         (IncluirIVA ? QStringLiteral("con") : QStringLiteral("sin")) + u' ' + NombreIVA;
    AsignarParametros(t);
    linea_ = lineas_ = 0;
    grupos_ = false;
    return true;
}

// Each call fills one row. For a description of three lines, the first two calls give text alone,
// and the third adds price, quantity and value, sums them and moves the table to the next article.
// A description of one line does it all in a single call.
bool TLInv::NecesitaDatos()
{
    grupos_ = false;
    if (!Tabla || !seleccion_ || Tabla->eof())
        return HayMasDatos(false);
    // linea_ at 0 marks a new article. Its groups are loaded now, while the table still stands on
    // it.
    if (linea_ == 0) {
        // An empty description still takes one row.
        lineas_ = std::max(1, ContarLineas(descripcion_->asString(), CConcepto->Font,
                                           CConcepto->geometry.width()));
        if (HayDesglose)
            DesglosadorTyC().Cargar(codigo_->asString());
    }
    ++linea_;
    CCodigo->Caption = linea_ == 1 ? codigo_->asString().trimmed() : QString();
    CConcepto->Caption = Linea(linea_);
    // Figures go on the block's last row, so the labels are cleared here; otherwise they would
    // still show the previous article's.
    if (linea_ < lineas_) {
        for (TQRLabel *l : {CPrecio, CCantidad, CImporte})
            l->Caption.clear();
        Fila(linea_ == 1 ? fPrimera : fSiguiente);
        return HayMasDatos(true);
    }
    // The IVA field is an index into TiposIVA, not a percentage. Values outside the list are
    // brought to its nearest end, so -1 gives entry 0.
    const int indice = std::clamp(int(Real(iva_)), 0, int(TiposIVA.size()) - 1);
    const TMoneda moneda = Moneda == moPesetas ? moPesetas : moEuros;
    // Kept in a member because SiguienteGrupo needs it after the table has left this article.
    precio_ = PrecioInventario(Real(compra_), TiposIVA[size_t(indice)].IVA,
                               ivaIncluido_->asBoolean(), IncluirIVA, moneda);
    const double stock = Real(stock_);
    const TDecimal valor = Valor(stock, precio_, moneda);
    CPrecio->Caption = FormatoNumero(moneda, precio_);
    CCantidad->Caption = FormatoCantidad(stock);
    CImporte->Caption = FormatoNumero(moneda, valor.AReal());
    // The figures are added before Fila, because while publishing Fila places the row at once and
    // takes in what is pending; added later, they would count with the next row.
    SumarFila(1, TDecimal::DeReal(stock));
    SumarFila(2, valor);
    Fila(linea_ == 1 ? fPrimera : fSiguiente);
    // Set on the last row alone, so the groups follow the whole description and do not split it.
    if (HayDesglose) {
        DesglosadorTyC().Posicionar(0);
        grupos_ = true;
    }
    // Saltar keeps a record that qualifies, so without this step the same article would be listed
    // again.
    Tabla->next();
    Saltar();
    linea_ = lineas_ = 0;
    return HayMasDatos(true);
}

// Fills one group row per call. At the end it clears grupos_, so further calls return false until
// NecesitaDatos finishes another article.
bool TLInv::SiguienteGrupo()
{
    TTyCDesglosador &d = DesglosadorTyC();
    if (!grupos_ || !GConcepto || d.Fin()) {
        grupos_ = false;
        return false;
    }
    const TMoneda moneda = Moneda == moPesetas ? moPesetas : moEuros;
    d.Descripcion(GConcepto->Caption);
    d.TextoExistencias(GCantidad->Caption);
    // Groups are valued at the article's price and are not passed to SumarFila, since the
    // article's row has already counted the whole stock. Each value is rounded on its own.
    GImporte->Caption = FormatoNumero(moneda, Valor(d.Existencias(), precio_, moneda).AReal());
    Fila(fGrupo);
    // Moves on after the captions are filled, as they are read from the current group.
    d.Siguiente();
    return true;
}

void TLInv::EscribirPie()
{
    const TMoneda moneda = Moneda == moPesetas ? moPesetas : moEuros;
    ACantidad->Caption = FormatoCantidad(Acumulado(1).AReal());
    AImporte->Caption = FormatoNumero(moneda, Acumulado(2).AReal());
}

QString TLInv::EstiloHTML()
{
    // The t8d class is used by the group rows that SubdetalleHTML writes.
    return HayDesglose ? QStringLiteral("    #t8d {font-size:8pt; text-align:right}")
                       : TListadoBloques::EstiloHTML();
}

QString TLInv::CabeceraHTML()
{
    // A doubled percent sign stands for a literal one in the format; the five widths add up to
    // 100.
    return FormatoHTML(QStringLiteral("<TR><TH WIDTH=15%%>%s</TH><TH WIDTH=45%%>%s</TH>"
                                      "<TH WIDTH=15%% ID=d>%s</TH><TH WIDTH=10%% ID=d>%s</TH>"
                                      "<TH WIDTH=15%% ID=d>%s</TH></TR>"),
                       {QRLabel1->Caption, QRLabel2->Caption, QRLabel3->Caption, QRLabel4->Caption,
                        QRLabel5->Caption}) +
           QStringLiteral("\r\n") + FilaEspacioHTML(5);
}

QString TLInv::DetalleHTML()
{
    // With a break-down the figures are bold, as ListadoBeforePrint makes them in print.
    const QString f = HayDesglose ? QStringLiteral("<TR%s><TD>%s</TD><TD>%s</TD>"
                                                   "<TD ID=d><B>%s</B></TD><TD ID=d><B>%s</B></TD>"
                                                   "<TD ID=d><B>%s</B></TD></TR>")
                                  : QStringLiteral("<TR%s><TD>%s</TD><TD>%s</TD><TD ID=d>%s</TD>"
                                                   "<TD ID=d>%s</TD><TD ID=d>%s</TD></TR>");
    return FormatoHTML(f, {ClaseFila(), CCodigo->Caption, CConcepto->Caption, CPrecio->Caption,
                           CCantidad->Caption, CImporte->Caption});
}

QString TLInv::SubdetalleHTML()
{
    QString filas = TListadoBloques::SubdetalleHTML();
    if (!HayDesglose)
        return filas;
    // SiguienteGrupo calls Fila, which while publishing settles the colour at once, so ClaseFila
    // below already answers for this group row.
    while (SiguienteGrupo()) {
        if (!filas.isEmpty())
            filas += QStringLiteral("\r\n");
        filas +=
            FormatoHTML(QStringLiteral("<TR%s><TD ID=t8>&nbsp;</TD><TD ID=t8>%s</TD>"
                                       "<TD ID=t8>&nbsp;</TD><TD ID=t8d>%c</TD>"
                                       "<TD ID=t8d>%c</TD></TR>"),
                        {ClaseFila(), GConcepto->Caption, GCantidad->Caption, GImporte->Caption});
    }
    return filas;
}

QString TLInv::PieHTML()
{
    // The spans 2 + 2 + 1 cover the five columns. The totals are the captions that EscribirPie
    // wrote, so it has to run before this.
    return FilaEspacioHTML(5) + QStringLiteral("\r\n") +
           FormatoHTML(QStringLiteral("<TR><TD COLSPAN=2 ID=d>%s</TD><TD COLSPAN=2 ID=d><B>%s</B>"
                                      "</TD><TD ID=d><B>%s</B></TD></TR>"),
                       {QRLabel6->Caption, ACantidad->Caption, AImporte->Caption});
}
