/*
 * Prints a price list: for each article a unit price without VAT, the VAT rate and the amount with
 * VAT, and optionally that amount in the other currency. Preparar() settles the columns, the order
 * and the price field; NecesitaDatos() then supplies one row per call, which may be a blank
 * separator, a family title or a line of an article. Precios() turns the stored price into the
 * printed figures through CalcularPreciosTarifa(), which touches no report state. What the next
 * row will be is carried between calls in pendiente_ and linea_, both reset in
 * ListadoBeforePrint().
 */
#include "listings/ltar.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/textos.h"
#include "listings/selarticulos.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDesplazamiento = 19.84; // the amounts' move to the right without Dual

double Real(const db::Field *campo) { return campo && !campo->isNull() ? campo->asFloat() : 0; }

QString SinBlancosFinales(QString texto)
{
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1) == u' ')
        --n;
    texto.truncate(n);
    return texto;
}

} // namespace

// Only the fraction is scaled and rounded, and the whole part is put back afterwards: 12.347 to 2
// decimals gives 34.7, rounded to 35, hence 12.35.
double RedondearDecimales(int decimales, double valor)
{
    const double escala = std::pow(10.0, decimales);
    const double entera = std::trunc(valor);
    return entera + double(RedondearEntero((valor - entera) * escala)) / escala;
}

// Counts the decimals of the shortest text that reads back as the same number, with a floor of
// two: 0.125 has 3, 1.5 counts as 2. The floor keeps the d - 2 of CalcularPreciosTarifa() from
// going below zero.
int DecimalesPrecio(double precio)
{
    QString texto = QString::number(precio, 'f', QLocale::FloatingPointShortest);
    texto.replace(u'.', u',');
    return std::max(2, DecimalesEscritos(texto));
}

// The stored price is in euros whatever the listing's currency. With 10 stored, 21 % VAT not
// included, euros and dual, the unit price is 10.00, the amount 12.10 and the amount in pesetas,
// with two decimals fewer, 2013. With VAT included the stored price is already the amount, and the
// unit price becomes 10 / 1.21 = 8.26.
TPreciosTarifa CalcularPreciosTarifa(double guardado, double tipoIVA, bool ivaIncluido, bool euros,
                                     bool dual)
{
    TPreciosTarifa p;
    const int d = DecimalesPrecio(guardado);
    const double pesetas = ConvertirMoneda(true, false, guardado);
    if (euros) {
        p.Unidad = p.Importe = guardado;
        p.Decimales = d;
        p.Importe2 = dual ? pesetas : 0;
        p.Decimales2 = d - 2;
    } else {
        p.Importe2 = dual ? guardado : 0;
        p.Decimales2 = d;
        p.Unidad = p.Importe = pesetas;
        p.Decimales = d - 2;
    }
    const double factor = 1 + tipoIVA / 100;
    if (ivaIncluido) {
        p.Unidad /= factor;
    } else {
        p.Importe *= factor;
        p.Importe2 *= factor;
    }
    // Rounding comes last, so that the VAT factor works on the full values.
    p.Unidad = RedondearDecimales(p.Decimales, p.Unidad);
    p.Importe = RedondearDecimales(p.Decimales, p.Importe);
    p.Importe2 = RedondearDecimales(p.Decimales2, p.Importe2);
    return p;
}

TLTar::TLTar()
{
    title = QStringLiteral("Tarifa de precios");
    QRLabel1 = Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 24, 5), QStringLiteral("Código"));
    QRLabel2 = Etiqueta(ColumnHeaderBand1, QRectF(26, 0.5, 74, 5), QStringLiteral("Concepto"));
    QRLabel3 =
        Etiqueta(ColumnHeaderBand1, QRectF(102, 0.5, 22, 5), QStringLiteral("Precio/ud."), 1);
    QRLabel4 = Etiqueta(ColumnHeaderBand1, QRectF(126, 0.5, 12, 5), QStringLiteral("IVA"), 1);
    QRLabel6 = Etiqueta(ColumnHeaderBand1, QRectF(140, 0.5, 24, 5), QStringLiteral("Importe"), 1);
    QRLabel7 = Etiqueta(ColumnHeaderBand1, QRectF(166, 0.5, 24, 5), QStringLiteral("Importe"), 1);
    for (TQRLabel *l : {QRLabel1, QRLabel2, QRLabel3, QRLabel4, QRLabel6, QRLabel7})
        l->Font.setBold(true);
    CCodigo = Etiqueta(DetailBand1, QRectF(0, 0.5, 24, 4.5));
    CConcepto = Etiqueta(DetailBand1, QRectF(26, 0.5, 74, 4.5));
    CPrecio = Etiqueta(DetailBand1, QRectF(102, 0.5, 22, 4.5), {}, 1);
    CIVA = Etiqueta(DetailBand1, QRectF(126, 0.5, 12, 4.5), {}, 1);
    CImporte = Etiqueta(DetailBand1, QRectF(140, 0.5, 24, 4.5), {}, 1);
    CImporte2 = Etiqueta(DetailBand1, QRectF(166, 0.5, 24, 4.5), {}, 1);
    PageFooterBand1->enabled = false;
    needData = [this] { return NecesitaDatos(); };
}

// Does its work once, as the shifts and widenings would add up on a second pass. Without Dual the
// room of the second amount goes to the description: it ends at 119.84 instead of 100 and the
// price begins at 121.84, so the gap of 2 remains.
void TLTar::Columnas()
{
    if (!PrimeraVez)
        return;
    PrimeraVez = false;
    if (Dual) {
        QRLabel6->Caption = QString(NombresMoneda[nmLargo][Moneda]);
        QRLabel7->Caption = QString(NombresMoneda[nmLargo][OtraMoneda(Moneda)]);
        return;
    }
    QRLabel7->enabled = false;
    CImporte2->enabled = false;
    for (TQRLabel *l : {QRLabel6, QRLabel4, QRLabel3, CImporte, CIVA, CPrecio})
        l->geometry.translate(kDesplazamiento, 0);
    CConcepto->geometry.setWidth(CConcepto->geometry.width() + kDesplazamiento);
    QRLabel2->geometry.setWidth(QRLabel2->geometry.width() + kDesplazamiento);
}

bool TLTar::Preparar()
{
    TListadoBloques::Preparar();
    linea_ = lineas_ = 0;
    if (++corridas_ > 1 && tabla_) {
        // Printed again from the preview: the same articles, neither reopened nor sorted again.
        tabla_->first();
        return true;
    }
    Columnas();
    tabla_ = nullptr;
    TSeleccionArticulos s;
    // Any order other than 0 and 1 selects by family; 1 and 3 are also sorted below, while 0 and 2
    // keep the order of the selection.
    s.Indice = Orden == 0   ? TSeleccionArticulos::siCodigo
               : Orden == 1 ? TSeleccionArticulos::siDescripcion
                            : TSeleccionArticulos::siFamilia;
    s.Todos = Todos;
    s.Desde = Desde;
    s.Hasta = Hasta;
    TSelArticulos seleccion(AbrirArticulos(), s);
    if (!seleccion.Primero())
        return false;
    if (Orden == 1 && !Ordenar({QStringLiteral("DESCRIPCIO"), QStringLiteral("CODIGO")}))
        return false;
    if (Orden == 3 && !Ordenar({QStringLiteral("FAMILIA"), QStringLiteral("DESCRIPCIO"),
                                QStringLiteral("CODIGO")}))
        return false;
    // Taken after the sorts, which may change what Tabla holds, so the field pointers belong to
    // the table that is read.
    tabla_ = Tabla.get();
    codigo_ = &tabla_->fieldByName(QStringLiteral("CODIGO"));
    descripcion_ = &tabla_->fieldByName(QStringLiteral("DESCRIPCIO"));
    familia_ = &tabla_->fieldByName(QStringLiteral("FAMILIA"));
    iva_ = &tabla_->fieldByName(QStringLiteral("IVA"));
    ivaIncluido_ = &tabla_->fieldByName(QStringLiteral("IVAINCL"));
    static const char *const kTarifas[] = {"COMPRA", "VENTA1", "VENTA2", "VENTA3"};
    // Values above 3 fall back to VENTA3 rather than reading past the array.
    precio_ = &tabla_->fieldByName(QLatin1String(kTarifas[std::min<int>(Tarifa, 3)]));
    return true;
}

bool TLTar::ListadoBeforePrint()
{
    if (!TListadoAct::ListadoBeforePrint())
        return false;
    MonedaLabel->enabled = !Dual && Moneda != moNinguna;
    QString t = QStringLiteral("Listado de ") + Resaltado(NombreTarifa) +
                QStringLiteral(" ordenado por ") + Resaltado(NombreOrden) + u'\n';
    if (Todos)
        t += QStringLiteral("De ") + Resaltado(QStringLiteral("todos los artículos"));
    else
        t += QStringLiteral("Desde ") + Citado(Desde) + QStringLiteral(" hasta ") + Citado(Hasta);
    AsignarParametros(t);
    linea_ = lineas_ = 0;
    pendiente_ = pNada;
    // Forgetting the last family makes a reprint begin with its title again.
    familiaVista_ = false;
    ultimaFamilia_.clear();
    return true;
}

void TLTar::Estilo(bool titulo)
{
    for (TQRLabel *l : {CCodigo, CConcepto, CPrecio, CIVA, CImporte, CImporte2}) {
        l->Color = titulo ? QColor(Qt::white) : QColor(Qt::black);
        l->Font.setBold(titulo);
    }
}

// A change of family takes two extra calls, separator and title, before the article's own rows;
// the first family has the title alone. The cursor stays on the article until its last line is
// written.
bool TLTar::NecesitaDatos()
{
    if (!tabla_)
        return false;
    // A family's title (and the blank row before it) comes before its first article.
    if (Orden >= 2 && pendiente_ == pNada && linea_ == 0 && !tabla_->eof()) {
        const QString familia = SinBlancosFinales(familia_->asString());
        // Compared folded, so names that differ only in case or accents stay under one title.
        const QString plegada = NormalizarBusqueda(familia);
        if ((!familiaVista_ || plegada != ultimaFamilia_) && !EnBlanco(familia)) {
            pendiente_ = familiaVista_ ? pSeparador : pTitulo;
            familiaTitulo_ = familia;
        }
        // Noted for blank families too, which get no title: the next named family then starts with
        // a separator.
        familiaVista_ = true;
        ultimaFamilia_ = plegada;
    }
    if (pendiente_ != pNada) {
        Estilo(pendiente_ == pTitulo);
        for (TQRLabel *l : {CCodigo, CConcepto, CPrecio, CIVA, CImporte, CImporte2})
            l->Caption.clear();
        if (pendiente_ == pTitulo) {
            CConcepto->Caption = QLocale(QLocale::Spanish).toLower(familiaTitulo_);
            Fila(fTitulo);
            pendiente_ = pNada;
        } else {
            Fila(fSeparador);
            pendiente_ = pTitulo;
        }
        return HayMasDatos(true);
    }
    if (linea_ == 0 && tabla_->eof())
        return HayMasDatos(false);
    if (linea_ == 0) {
        // Has to precede ContarLineas(), which measures with the font of CConcepto: after a title
        // that font is still bold.
        Estilo(false);
        // An empty description still takes one row.
        lineas_ = std::max(1, ContarLineas(descripcion_->asString(), CConcepto->Font,
                                           CConcepto->geometry.width()));
    }
    ++linea_;
    CCodigo->Caption = linea_ == 1 ? SinBlancosFinales(codigo_->asString()) : QString();
    CConcepto->Caption = Linea(linea_);
    if (linea_ >= lineas_) {
        Precios();
        Fila(linea_ == 1 ? fPrimera : fSiguiente);
        tabla_->next();
        linea_ = lineas_ = 0;
    } else {
        for (TQRLabel *l : {CPrecio, CIVA, CImporte, CImporte2})
            l->Caption.clear();
        Fila(linea_ == 1 ? fPrimera : fSiguiente);
    }
    return HayMasDatos(true);
}

void TLTar::Precios()
{
    // The IVA field holds a position in TiposIVA, not a rate, and is kept within the table: a null
    // or negative value uses the first entry, one too high the last.
    const int indice = std::clamp(int(Real(iva_)), 0, int(TiposIVA.size()) - 1);
    const double tipo = TiposIVA[size_t(indice)].IVA;
    // Any currency but pesetas is treated as euros, and the figures are then formatted as such.
    const bool euros = Moneda != moPesetas;
    const TPreciosTarifa p =
        CalcularPreciosTarifa(Real(precio_), tipo, ivaIncluido_->asBoolean(), euros, Dual);
    const TMoneda moneda = euros ? moEuros : moPesetas;
    CPrecio->Caption = FormatoNumero(moneda, p.Unidad);
    CIVA->Caption = FormatoCantidad(tipo);
    CImporte->Caption = FormatoNumero(moneda, p.Importe);
    CImporte2->Caption = Dual ? FormatoNumero(OtraMoneda(moneda), p.Importe2) : QString();
}

QString TLTar::EstiloHTML()
{
    return QStringLiteral(
        "    #nfam {color:#ffffff; font-size:10pt; font-weight:bold; background-color:#000000}");
}

QString TLTar::CabeceraHTML()
{
    QString f = QStringLiteral(
        "<TR><TH>%s</TH><TH>%s</TH><TH ID=d>%s</TH><TH ID=d>%s</TH><TH ID=d>%s</TH>");
    QStringList a{QRLabel1->Caption, QRLabel2->Caption, QRLabel3->Caption, QRLabel4->Caption,
                  QRLabel6->Caption};
    // The sixth column needs its placeholder and its text added together, here and in
    // DetalleHTML().
    if (Dual) {
        f += QStringLiteral("<TH ID=d>%s</TH>");
        a << QRLabel7->Caption;
    }
    f += QStringLiteral("</TR>");
    return FormatoHTML(f, a) + QStringLiteral("\r\n") + FilaEspacioHTML(Dual ? 6 : 5);
}

QString TLTar::DetalleHTML()
{
    QString f = QStringLiteral(
        "<TR%s><TD>%c</TD><TD>%s</TD><TD ID=d>%c</TD><TD ID=d>%c</TD><TD ID=d>%c</TD>");
    QStringList a{ClaseFila(),      CCodigo->Caption, CConcepto->Caption,
                  CPrecio->Caption, CIVA->Caption,    CImporte->Caption};
    if (Dual) {
        f += QStringLiteral("<TD ID=d>%c</TD>");
        a << CImporte2->Caption;
    }
    f += QStringLiteral("</TR>");
    return FormatoHTML(f, a);
}
