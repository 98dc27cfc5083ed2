/*
 * Turns a date range of invoices or tickets into rows of base, rate and commission with running
 * totals. PrepararDatos() opens the tables, keeps pointers to their fields and stops on the first
 * document that qualifies. From there SiguienteFila() works out the amounts of the current
 * document and hands them to FilaComun(), which fills the labels, adds to the totals and moves on.
 * The cursor of cabeceras_ is the shared state, so whatever a row needs from a document is read
 * before FilaComun() leaves it. The HTML methods take their text from the same labels.
 */
#include "listings/lliq.h"

#include "core/basico.h"
#include "core/comun.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/series.h"
#include "core/seriesdocumentos.h"
#include "core/textos.h"
#include "documents/tiposdocumento.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

namespace {

const TDecimal kCien(100);

// A percentage of an amount, rounded in the currency: R(tasa × importe / 100).
TDecimal Porcentaje(const TDecimal &tasa, const TDecimal &importe, TMoneda moneda)
{
    // Multiplies first and divides once, so there is a single rounding: 5 % of 123.45 in euros is
    // 617.25 / 100 = 6.1725, which gives 6.17.
    return (tasa * importe).Dividido(kCien, moneda);
}

// A column the table lacks (null pointer) and an empty field both count as zero, which lets
// callers pass the result of findField() unchecked.
TDecimal Campo(const db::Field *campo)
{
    return campo && !campo->isNull() ? TDecimal::DeReal(campo->asFloat()) : TDecimal();
}

} // namespace

// ---- TLLiquidacion ----

TLLiquidacion::TLLiquidacion(const QString &documento, const QString &parte,
                             const QString &comision)
{
    QRLabel1 = Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 20, 5), QStringLiteral("Fecha"));
    QRLabel2 = Etiqueta(ColumnHeaderBand1, QRectF(22, 0.5, 24, 5), documento);
    QRLabel3 = Etiqueta(ColumnHeaderBand1, QRectF(48, 0.5, 80, 5), parte);
    QRLabel4 = Etiqueta(ColumnHeaderBand1, QRectF(130, 0.5, 22, 5), QStringLiteral("Base"), 1);
    QRLabel5 = Etiqueta(ColumnHeaderBand1, QRectF(154, 0.5, 12, 5), QStringLiteral("%"), 1);
    QRLabel6 = Etiqueta(ColumnHeaderBand1, QRectF(168, 0.5, 22, 5), comision, 1);
    for (TQRLabel *l : {QRLabel1, QRLabel2, QRLabel3, QRLabel4, QRLabel5, QRLabel6})
        l->Font.setBold(true);
    // Each detail label repeats the left edge and width of its heading, and ABase and AComision
    // those of the base and commission columns; move them together.
    CFecha = Etiqueta(DetailBand1, QRectF(0, 0.5, 20, 4.5));
    CFactura = Etiqueta(DetailBand1, QRectF(22, 0.5, 24, 4.5));
    CCliente = Etiqueta(DetailBand1, QRectF(48, 0.5, 80, 4.5));
    CCliente->WordWrap = true;
    CCliente->AutoStretch = true;
    CBase = Etiqueta(DetailBand1, QRectF(130, 0.5, 22, 4.5), {}, 1);
    CPorcentaje = Etiqueta(DetailBand1, QRectF(154, 0.5, 12, 4.5), {}, 1);
    CComision = Etiqueta(DetailBand1, QRectF(168, 0.5, 22, 4.5), {}, 1);
    QRLabel8 =
        Etiqueta(PageFooterBand1, QRectF(70, 1, 58, 5), QStringLiteral("Acumulado .........."));
    ABase = Etiqueta(PageFooterBand1, QRectF(130, 1, 22, 5), {}, 1);
    AComision = Etiqueta(PageFooterBand1, QRectF(168, 1, 22, 5), {}, 1);
    ABase->Font.setBold(true);
    AComision->Font.setBold(true);
}

QString TLLiquidacion::FechaTexto(const QDate &fecha) { return FechaATexto(fecha); }

// Must run before SiguienteValido(), which relies on the cursor, the AGENTE field and the folded
// name prepared here. NUMERO, FECHA and AGENTE are fetched with fieldByName(), while EURO goes
// through findField() and stays null in a table without it.
void TLLiquidacion::AbrirCabeceras(const QString &base)
{
    nombreBuscado_ = NormalizarBusqueda(Nombre);
    cabeceras_ = &AbrirTabla(DirDatos, base + DigitoActividad + QStringLiteral(".dbf"),
                             QStringLiteral("FECHA"));
    importes_.emplace(*cabeceras_);
    numero_ = &cabeceras_->fieldByName(QStringLiteral("NUMERO"));
    fecha_ = &cabeceras_->fieldByName(QStringLiteral("FECHA"));
    agente_ = &cabeceras_->fieldByName(QStringLiteral("AGENTE"));
    euro_ = cabeceras_->findField(QStringLiteral("EURO"));
    // The dates bound the FECHA index the table was opened on; first() then goes to the start of
    // that range.
    cabeceras_->setRange({Desde}, {Hasta});
    cabeceras_->first();
}

// Tests the current document before moving, so a caller that has used it must call next() first or
// it would be found again. Running off the range leaves the cursor at eof, which is how the
// settlements know they are finished.
void TLLiquidacion::SiguienteValido()
{
    for (; !cabeceras_->eof(); cabeceras_->next()) {
        const QString agente = agente_->asString();
        if (EnBlanco(agente))
            continue;
        if (!Todos && NormalizarBusqueda(agente) != nombreBuscado_)
            continue;
        if (Aceptable())
            return;
    }
}

// Takes amounts already computed, since those calculations read the current document and this
// method leaves it behind.
void TLLiquidacion::FilaComun(const TDecimal &base, const TDecimal &comision, const QString &parte,
                              const QString &porcentaje)
{
    CFecha->Caption = FechaATexto(fecha_->asDate());
    CFactura->Caption = NumeroConSerie(numero_->asString());
    CCliente->Caption = parte;
    CBase->Caption = FormatoNumero(Moneda, base.AReal());
    CPorcentaje->Caption = porcentaje;
    CComision->Caption = FormatoNumero(Moneda, comision.AReal());
    // Slot 1 holds the bases and slot 2 the commissions; EscribirPie() reads them back by the same
    // numbers.
    SumarFila(1, base);
    SumarFila(2, comision);
    cabeceras_->next();
    SiguienteValido();
}

void TLLiquidacion::EscribirPie()
{
    ABase->Caption = FormatoNumero(Moneda, Acumulado(1).AReal());
    AComision->Caption = FormatoNumero(Moneda, Acumulado(2).AReal());
}

bool TLLiquidacion::ListadoBeforePrint()
{
    if (!TListadoAct::ListadoBeforePrint())
        return false;
    AsignarParametros(Condiciones());
    return true;
}

QString TLLiquidacion::CabeceraHTML()
{
    return FormatoHTML(QStringLiteral("<TR><TH WIDTH=10%%>%s</TH><TH WIDTH=10%%>%s</TH>"
                                      "<TH WIDTH=55%%>%s</TH><TH WIDTH=10%% ID=d>%s</TH>"
                                      "<TH WIDTH=5%% ID=d>%s</TH><TH WIDTH=10%% ID=d>%s</TH></TR>"),
                       {Texto(QRLabel1), Texto(QRLabel2), Texto(QRLabel3), Texto(QRLabel4),
                        Texto(QRLabel5), Texto(QRLabel6)}) +
           QStringLiteral("\r\n") + FilaEspacioHTML(6);
}

QString TLLiquidacion::DetalleHTML()
{
    return FormatoHTML(QStringLiteral("<TR%s><TD>%s</TD><TD>%s</TD><TD>%s</TD><TD ID=d>%s</TD>"
                                      "<TD ID=d>%s</TD><TD ID=d>%s</TD></TR>"),
                       {ClaseFila(), Texto(CFecha), Texto(CFactura), Texto(CCliente), Texto(CBase),
                        Texto(CPorcentaje), Texto(CComision)});
}

QString TLLiquidacion::PieHTML()
{
    // The spans add up to the six columns of the header: 3 + 1 + 2.
    return FilaEspacioHTML(6) + QStringLiteral("\r\n") +
           FormatoHTML(QStringLiteral("<TR><TD COLSPAN=3 ID=d>%s</TD><TD ID=d><B>%s</B></TD>"
                                      "<TD COLSPAN=2 ID=d><B>%s</B></TD></TR>"),
                       {Texto(QRLabel8), Texto(ABase), Texto(AComision)});
}

// ---- TLLiqAge ----

TLLiqAge::TLLiqAge()
        : TLLiquidacion(QStringLiteral("Factura"), QStringLiteral("Cliente"),
                        QStringLiteral("Comisión"))
{
    title = QStringLiteral("Liquidación de agentes");
}

// Returns false when no invoice qualifies. SiguienteValido() has to come last, because it calls
// Aceptable(), which reads pendiente_.
bool TLLiqAge::PrepararDatos()
{
    // Cleared at each run, so that pointers from an earlier run by articles don't outlive a change
    // of PorArticulos.
    lineas_ = articulos_ = nullptr;
    if (PorArticulos) {
        lineas_ = &AbrirTabla(DirDatos, TablaLineas(), QStringLiteral("RFALIN"));
        articulos_ =
            &AbrirTabla(DirDatos, QStringLiteral("articulo.dbf"), QStringLiteral("CODIGO"));
    }
    AbrirCabeceras(QStringLiteral("ingreso"));
    nombref_ = &cabeceras_->fieldByName(QStringLiteral("NOMBREF"));
    comision_ = cabeceras_->findField(QStringLiteral("COMISION"));
    pendiente_ = cabeceras_->findField(QStringLiteral("PENDIENTE"));
    descuento_ = cabeceras_->findField(QStringLiteral("DESCUENTO"));
    ivaincl_ = cabeceras_->findField(QStringLiteral("IVAINCL"));
    SiguienteValido();
    return !cabeceras_->eof();
}

// With SoloCobradas set, a table without PENDIENTE yields no invoices at all, as payment can't be
// established.
bool TLLiqAge::Aceptable() const
{
    return !SoloCobradas || (pendiente_ && pendiente_->asFloat() == 0);
}

// Needs lineas_ and articulos_, which PrepararDatos() opens only with PorArticulos. Each step
// rounds in the invoice's currency: in euros, 3 units at 10 with 10 % discount give 27.00, without
// 21 % included VAT 22.31, and at 5 % commission 1.12; a general discount of 10 % then leaves
// 1.01.
TDecimal TLLiqAge::ComisionPorArticulos()
{
    // A table without EURO is taken to be in euros.
    const bool euro = !euro_ || euro_->asBoolean();
    const TMoneda moneda = MonedaDeEuro(euro);
    const bool conIVA = ivaincl_ && ivaincl_->asBoolean();
    // Taken once for the whole walk, but it gives the value of whichever article findKey() has
    // last reached.
    db::Field &comisionArticulo = articulos_->fieldByName(QStringLiteral("COMISION"));
    TDecimal suma;
    RecorrerLineas(*lineas_, u'F', numero_->asString(), [&](const db::Table &l) {
        if (!l.fieldByName(QStringLiteral("VALESTOCK")).asBoolean())
            return;
        const QString codigo = l.fieldByName(QStringLiteral("CODIGO")).asString();
        if (EnBlanco(codigo) || !articulos_->findKey({codigo}))
            return;
        const TDecimal descuento = Campo(l.findField(QStringLiteral("DESCUENTO")));
        TDecimal neto = ((kCien - descuento) * Campo(l.findField(QStringLiteral("PRECIO"))) *
                         Campo(l.findField(QStringLiteral("CANTIDAD"))))
                            .Dividido(kCien, moneda);
        if (conIVA)
            neto =
                (neto * kCien).Dividido(kCien + Campo(l.findField(QStringLiteral("IVA"))), moneda);
        suma += Porcentaje(Campo(&comisionArticulo), neto, moneda);
    });
    suma = ((kCien - Campo(descuento_)) * suma).Dividido(kCien, moneda);
    const bool euroListado = Moneda == moEuros;
    if (euro == euroListado)
        return suma;
    return TDecimal::DeReal(
        RedondearImporte(Moneda, ConvertirMoneda(euro, euroListado, suma.AReal())));
}

bool TLLiqAge::SiguienteFila()
{
    if (!cabeceras_ || cabeceras_->eof())
        return false;
    const TDecimal base = importes_->Total(mtBases, Moneda);
    const TDecimal tasa = Campo(comision_);
    TDecimal comision;
    QString porcentaje;
    if (PorArticulos) {
        comision = ComisionPorArticulos();
        // Works the rate back from the result, since articles may differ in theirs, to a whole
        // number: 1.12 on a base of 22.31 is 5.02, shown as 5. A zero base shows 0 instead of
        // dividing by it.
        porcentaje = base.EsCero() ? QStringLiteral("0")
                                   : FormatoCantidad(double(RedondearEntero(
                                         (comision * kCien).Dividido(base, 12).AReal())));
    } else {
        comision = Porcentaje(tasa, base, Moneda);
        porcentaje = FormatoCantidad(tasa.AReal());
    }
    FilaComun(base, comision, nombref_->asString(), porcentaje);
    return true;
}

// Builds two lines of text: who is settled and the paid-only condition first, then the dates and,
// if chosen, the mention of articles.
QString TLLiqAge::Condiciones() const
{
    QString t = QStringLiteral("Liquidación de ") +
                (Todos ? Resaltado(QStringLiteral("todos los agentes")) : Citado(Nombre));
    if (SoloCobradas)
        t += QStringLiteral(". Sólo ") + Resaltado(QStringLiteral("facturas cobradas"));
    t += QStringLiteral("\nDesde el día ") + Citado(FechaATexto(Desde)) +
         QStringLiteral(" hasta el día ") + Citado(FechaATexto(Hasta));
    if (PorArticulos)
        t += QStringLiteral(". Por ") + Resaltado(QStringLiteral("artículos"));
    return t;
}

// ---- TLLiqVen ----

TLLiqVen::TLLiqVen()
        : TLLiquidacion(QStringLiteral("Tique"), QStringLiteral("Vendedor"),
                        QStringLiteral("Incentivo"))
{
    title = QStringLiteral("Liquidación de vendedores");
}

bool TLLiqVen::PrepararDatos()
{
    // Opened by NOMBRE, because ComisionVendedor() looks sellers up by that key.
    agentes_ = &AbrirTabla(DirDatos, QStringLiteral("agente.dbf"), QStringLiteral("NOMBRE"));
    AbrirCabeceras(QStringLiteral("mostrad"));
    SiguienteValido();
    return !cabeceras_->eof();
}

// Looks up the seller of the current ticket, so it must run while the cursor still stands on it.
TDecimal TLLiqVen::ComisionVendedor()
{
    if (!agentes_->findKey({agente_->asString()}))
        return {};
    return Campo(agentes_->findField(QStringLiteral("COMISION")));
}

bool TLLiqVen::SiguienteFila()
{
    if (!cabeceras_ || cabeceras_->eof())
        return false;
    const TDecimal base = importes_->Total(mtBases, Moneda);
    const TDecimal tasa = ComisionVendedor();
    FilaComun(base, Porcentaje(tasa, base, Moneda), agente_->asString(),
              FormatoCantidad(tasa.AReal()));
    return true;
}

QString TLLiqVen::Condiciones() const
{
    return QStringLiteral("Liquidación de ") +
           (Todos ? Resaltado(QStringLiteral("todos los vendedores")) : Citado(Nombre)) +
           QStringLiteral("\nDesde el día ") + Citado(FechaATexto(Desde)) +
           QStringLiteral(" hasta el día ") + Citado(FechaATexto(Hasta));
}
