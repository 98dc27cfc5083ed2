/*
 * Lists articles with their stock, their minimum and, for those below it, the shortfall.
 * Preparar() selects the articles and sorts them if asked, and NecesitaDatos() then supplies one
 * printed row per call, spreading a long description over several. With a break-down,
 * SiguienteGrupo() follows with the rows of that article's groups, called by the band or, in HTML,
 * by SubdetalleHTML(). Both work on DesglosadorTyC(), which is loaded with one article at a time,
 * so its filters are set before any article is tested and its groups used up before another is
 * loaded.
 */
#include "listings/lsto.h"

#include "core/basico.h"
#include "core/desglosadortyc.h"
#include "core/estado.h"
#include "listings/selarticulos.h"
#include "listings/tycbanda.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <algorithm>

namespace {

double Real(const db::Field *campo) { return campo && !campo->isNull() ? campo->asFloat() : 0; }

} // namespace

TLSto::TLSto()
{
    title = QStringLiteral("Listado de existencias");
    QRLabel1 = Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 24, 5), QStringLiteral("Código"));
    QRLabel2 = Etiqueta(ColumnHeaderBand1, QRectF(26, 0.5, 100, 5), QStringLiteral("Concepto"));
    QRLabel3 =
        Etiqueta(ColumnHeaderBand1, QRectF(128, 0.5, 20, 5), QStringLiteral("Existencias"), 1);
    QRLabel4 = Etiqueta(ColumnHeaderBand1, QRectF(150, 0.5, 18, 5), QStringLiteral("Mínimo"), 1);
    QRLabel5 = Etiqueta(ColumnHeaderBand1, QRectF(170, 0.5, 20, 5), QStringLiteral("Faltan"), 1);
    for (TQRLabel *l : {QRLabel1, QRLabel2, QRLabel3, QRLabel4, QRLabel5})
        l->Font.setBold(true);
    CCodigo = Etiqueta(DetailBand1, QRectF(0, 0.5, 24, 4.5));
    CConcepto = Etiqueta(DetailBand1, QRectF(26, 0.5, 100, 4.5));
    CStock = Etiqueta(DetailBand1, QRectF(128, 0.5, 20, 4.5), {}, 1);
    CMinimo = Etiqueta(DetailBand1, QRectF(150, 0.5, 18, 4.5), {}, 1);
    CFaltan = Etiqueta(DetailBand1, QRectF(170, 0.5, 20, 4.5), {}, 1);
    QRLabel6 =
        Etiqueta(PageFooterBand1, QRectF(60, 1, 66, 5), QStringLiteral("Acumulado .............."));
    AStock = Etiqueta(PageFooterBand1, QRectF(128, 1, 20, 5), {}, 1);
    AFaltan = Etiqueta(PageFooterBand1, QRectF(170, 1, 20, 5), {}, 1);
    for (TQRLabel *l : {QRLabel6, AStock, AFaltan})
        l->Font.setBold(true);
    needData = [this] { return NecesitaDatos(); };
}

// Defined here, where TTYCBanda is complete: the header only declares it, and unique_ptr needs the
// whole type to delete it.
TLSto::~TLSto() = default;

// Returns false when no article passes the filters or the sort fails; tabla_ is null in both
// cases, so a later run starts from scratch.
bool TLSto::Preparar()
{
    TListadoBloques::Preparar();
    linea_ = lineas_ = 0;
    grupos_ = false;
    // Set before Saltar() and even on a reprint, since Cumple() judges by totals that depend on
    // these filters.
    if (UsarTallasOColores)
        DesglosadorTyC().PonerFiltros(IgnorarSinExistencias, BajoMinimos);
    if (++corridas_ > 1 && tabla_) {
        // Printed again from the preview: the same articles, neither reopened nor sorted again.
        tabla_->first();
        return true;
    }
    tabla_ = nullptr;
    TSeleccionArticulos s;
    // A family takes precedence over a supplier if both are set, and neither means by code.
    s.Indice = PorFamilia     ? TSeleccionArticulos::siFamilia
               : PorProveedor ? TSeleccionArticulos::siProveedor
                              : TSeleccionArticulos::siCodigo;
    s.Todos = Todos;
    s.Desde = PorFamilia ? FamiliaSeleccion(Desde) : Desde;
    s.Hasta = PorFamilia ? FamiliaSeleccion(Hasta) : Hasta;
    TSelArticulos seleccion(AbrirArticulos(), s);
    codigo_ = &Tabla->fieldByName(QStringLiteral("CODIGO"));
    stock_ = &Tabla->fieldByName(QStringLiteral("STOCK"));
    minimo_ = &Tabla->fieldByName(QStringLiteral("STOCKMIN"));
    tabla_ = Tabla.get();
    // Finds out whether anything qualifies before the cost of sorting. Cumple() uses the three
    // fields, so they are fetched first.
    Saltar();
    if (tabla_->eof()) {
        tabla_ = nullptr;
        return false;
    }
    if ((PorFamilia && FamiliaPorConcepto) || (PorProveedor && ProveedorPorConcepto)) {
        tabla_ = nullptr;
        if (!Ordenar({QStringLiteral("DESCRIPCIO")}))
            return false;
        // Ordenar() puts the rows in a work file, so the fields are fetched again from the table
        // that Tabla now holds.
        codigo_ = &Tabla->fieldByName(QStringLiteral("CODIGO"));
        stock_ = &Tabla->fieldByName(QStringLiteral("STOCK"));
        minimo_ = &Tabla->fieldByName(QStringLiteral("STOCKMIN"));
        tabla_ = Tabla.get();
    }
    descripcion_ = &tabla_->fieldByName(QStringLiteral("DESCRIPCIO"));
    return true;
}

// Each active filter must hold: with stock 3 and minimum 5 the article is below its minimum, with
// 5 and 5 it isn't, and a stock of zero or less fails IgnorarSinExistencias. With sizes or colours
// this also leaves the article loaded in the desglosador.
bool TLSto::Cumple()
{
    if (UsarTallasOColores) {
        TTyCDesglosador &d = DesglosadorTyC();
        d.Cargar(codigo_->asString());
        return !(BajoMinimos && !(d.TotalFalta > 0)) &&
               !(IgnorarSinExistencias && !(d.TotalExistencias > 0));
    }
    const double stock = Real(stock_), minimo = Real(minimo_);
    return !(BajoMinimos && !(minimo > stock)) && !(IgnorarSinExistencias && !(stock > 0));
}

// Doesn't move when the current article already passes, so calling it in Preparar() and again for
// the first row loses nothing.
void TLSto::Saltar()
{
    while (!tabla_->eof() && !Cumple())
        tabla_->next();
}

bool TLSto::ListadoBeforePrint()
{
    if (!TListadoAct::ListadoBeforePrint())
        return false;
    MonedaLabel->enabled = false; // quantities only
    for (TQRLabel *l : {QRLabel5, CFaltan, AFaltan})
        l->enabled = BajoMinimos;
    // Built once and kept for reprints, with group labels made from the article's own. GFaltan
    // stays null without BajoMinimos, hence the checks before its use.
    if (HayDesglose && !banda_ && !TTYCBanda::Buscar(*this)) {
        for (TQRLabel *l : {CStock, CMinimo, CFaltan})
            l->Font.setBold(true);
        banda_ = std::make_unique<TTYCBanda>(*this, [this] { return SiguienteGrupo(); });
        ColocarGruposEn(*banda_->Banda());
        GConcepto = banda_->NuevaEtiqueta(*CConcepto);
        GStock = banda_->NuevaEtiqueta(*CStock);
        GMinimo = banda_->NuevaEtiqueta(*CMinimo);
        if (BajoMinimos)
            GFaltan = banda_->NuevaEtiqueta(*CFaltan);
    }
    if (banda_)
        banda_->Banda()->enabled = HayDesglose;
    QString t = QStringLiteral("Listado de ") +
                Resaltado(BajoMinimos ? QStringLiteral("existencias bajo mínimos")
                                      : QStringLiteral("todas las existencias")) +
                u'\n';
    if (Todos)
        t += QStringLiteral("De ") + Resaltado(QStringLiteral("todos los artículos"));
    else if (PorFamilia)
        t += QStringLiteral("De la familia ") + Citado(Desde);
    else if (PorProveedor)
        t += QStringLiteral("Del proveedor ") + Citado(Desde);
    else
        t += QStringLiteral("Desde ") + Citado(Desde) + QStringLiteral(" hasta ") + Citado(Hasta);
    AsignarParametros(t);
    linea_ = lineas_ = 0;
    grupos_ = false;
    return true;
}

// A linea_ of 0 means a new article is due. A description of three lines takes three calls: the
// first two leave the figures blank, the third writes them, adds them to the totals and moves on,
// so each article is summed once.
bool TLSto::NecesitaDatos()
{
    grupos_ = false;
    if (!tabla_)
        return false;
    if (linea_ == 0) {
        Saltar();
        if (tabla_->eof())
            return HayMasDatos(false);
        // An empty description still takes one row.
        lineas_ = std::max(1, ContarLineas(descripcion_->asString(), CConcepto->Font,
                                           CConcepto->geometry.width()));
    }
    ++linea_;
    CCodigo->Caption = linea_ == 1 ? codigo_->asString().trimmed() : QString();
    CConcepto->Caption = Linea(linea_);
    if (linea_ < lineas_) {
        for (TQRLabel *l : {CStock, CMinimo, CFaltan})
            l->Caption.clear();
        Fila(linea_ == 1 ? fPrimera : fSiguiente);
        return HayMasDatos(true);
    }
    double stock, minimo, falta;
    if (UsarTallasOColores) {
        TTyCDesglosador &d = DesglosadorTyC();
        d.Cargar(codigo_->asString());
        stock = d.TotalExistencias;
        minimo = d.TotalMinimo;
        falta = d.TotalFalta;
        d.Posicionar(0);
        grupos_ = HayDesglose;
    } else {
        stock = Real(stock_);
        minimo = Real(minimo_);
        // Negative when there is more than the minimum, but then it is neither printed nor summed:
        // with BajoMinimos, Cumple() has let through only articles whose minimum is higher.
        falta = minimo - stock;
    }
    CStock->Caption = FormatoCantidad(stock);
    CMinimo->Caption = FormatoCantidad(minimo);
    CFaltan->Caption = BajoMinimos ? FormatoCantidad(falta) : QString();
    SumarFila(1, TDecimal::DeReal(stock));
    if (BajoMinimos)
        SumarFila(2, TDecimal::DeReal(falta));
    Fila(linea_ == 1 ? fPrimera : fSiguiente);
    // Only steps on. Looking for the next article that passes waits for the following call, as
    // Cumple() would load it over the one whose groups are still to be listed.
    tabla_->next();
    linea_ = lineas_ = 0;
    return HayMasDatos(true);
}

// Writes one group row and steps to the next, or returns false and lowers grupos_ when none are
// left, when the article has no groups due, or when no band was built here to hold the labels.
bool TLSto::SiguienteGrupo()
{
    TTyCDesglosador &d = DesglosadorTyC();
    if (!grupos_ || !GConcepto || d.Fin()) {
        grupos_ = false;
        return false;
    }
    d.Descripcion(GConcepto->Caption);
    d.TextoExistencias(GStock->Caption);
    d.TextoMinimo(GMinimo->Caption);
    if (GFaltan)
        d.TextoFalta(GFaltan->Caption);
    Fila(fGrupo);
    d.Siguiente();
    return true;
}

void TLSto::EscribirPie()
{
    AStock->Caption = FormatoCantidad(Acumulado(1).AReal());
    AFaltan->Caption = BajoMinimos ? FormatoCantidad(Acumulado(2).AReal()) : QString();
}

QString TLSto::EstiloHTML()
{
    return HayDesglose ? QStringLiteral("    #t8d {font-size:8pt; text-align:right}")
                       : TListadoBloques::EstiloHTML();
}

// The widths add up to 90 % and the shortfall column brings the remaining 10 %.
QString TLSto::CabeceraHTML()
{
    QString f = QStringLiteral("<TR><TH WIDTH=15%%>%s</TH><TH WIDTH=55%%>%s</TH>"
                               "<TH WIDTH=10%% ID=d>%s</TH><TH WIDTH=10%% ID=d>%s</TH>");
    QStringList a{QRLabel1->Caption, QRLabel2->Caption, QRLabel3->Caption, QRLabel4->Caption};
    if (BajoMinimos) {
        f += QStringLiteral("<TH WIDTH=10%% ID=d>%s</TH>");
        a << QRLabel5->Caption;
    }
    f += QStringLiteral("</TR>");
    return FormatoHTML(f, a) + QStringLiteral("\r\n") + FilaEspacioHTML(BajoMinimos ? 5 : 4);
}

QString TLSto::DetalleHTML()
{
    const QString celda = HayDesglose ? QStringLiteral("<TD ID=d><B>%c</B></TD>")
                                      : QStringLiteral("<TD ID=d>%c</TD>");
    QString f = QStringLiteral("<TR%s><TD>%c</TD><TD>%s</TD>") + celda + celda;
    QStringList a{ClaseFila(), CCodigo->Caption, CConcepto->Caption, CStock->Caption,
                  CMinimo->Caption};
    if (BajoMinimos) {
        f += celda;
        a << CFaltan->Caption;
    }
    f += QStringLiteral("</TR>");
    return FormatoHTML(f, a);
}

QString TLSto::SubdetalleHTML()
{
    QString filas = TListadoBloques::SubdetalleHTML();
    if (!HayDesglose)
        return filas;
    // Unlike the band, which takes one group per call, this goes through all the article's groups
    // at once; the line break goes between rows only.
    while (SiguienteGrupo()) {
        QString f = QStringLiteral("<TR%s><TD ID=t8>&nbsp;</TD><TD ID=t8>%s</TD>"
                                   "<TD ID=t8d>%c</TD><TD ID=t8d>%c</TD>");
        QStringList a{ClaseFila(), GConcepto->Caption, GStock->Caption, GMinimo->Caption};
        if (BajoMinimos) {
            f += QStringLiteral("<TD ID=t8d>%c</TD>");
            a << (GFaltan ? GFaltan->Caption : QString());
        }
        f += QStringLiteral("</TR>");
        if (!filas.isEmpty())
            filas += QStringLiteral("\r\n");
        filas += FormatoHTML(f, a);
    }
    return filas;
}

QString TLSto::PieHTML()
{
    // Spans match the header: 2 + 1 + 2 with the shortfall, 2 + 1 + 1 without.
    QString t = FilaEspacioHTML(BajoMinimos ? 5 : 4) + QStringLiteral("\r\n") +
                FormatoHTML(QStringLiteral("<TR><TD COLSPAN=2 ID=d>%s</TD><TD ID=d><B>%s</B></TD>"),
                            {QRLabel6->Caption, AStock->Caption});
    if (BajoMinimos)
        t += FormatoHTML(QStringLiteral("<TD COLSPAN=2 ID=d><B>%s</B></TD></TR>"),
                         {AFaltan->Caption});
    else
        t += QStringLiteral("<TD></TD></TR>");
    return t;
}
