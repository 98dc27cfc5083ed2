/*
 * Turns document lines into VAT groups, taxes, withholding and total, formats them as label texts
 * and writes the figures into a header record. LineasDeFilas feeds CalcularTotales, whose result
 * TCalculoTotales keeps; its labels and GuardarDatosContables read that result, so Calcula has to
 * run before them and again after a change of lines or options. Sums are carried in TDecimal and
 * become double only in the result. A document without lines takes a separate path, with
 * CalcularSinContenido for the figures and GuardarDatosContablesSinContenido for the header.
 */
#include "documents/totales.h"

#include "core/decimal.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/textos.h"

#include "platform/db/table.h"

namespace {

const TDecimal kCien(100);

// A group while lines are being added: base sums line amounts already rounded to the currency,
// before the header discount and before VAT is taken out.
struct TGrupoExacto {
    TDecimal tipo;
    TDecimal base;
};

void PonerReal(db::Table &tabla, const QString &campo, double valor)
{
    if (db::Field *f = tabla.findField(campo))
        f->setAsFloat(valor);
}

} // namespace

QString TTotalesDocumento::MensajeError() const
{
    if (Almacenable())
        return QString();
    return QStringLiteral("Tres IVAS son el máximo por ") + NombreTipo + u'.';
}

QString TTotalesDocumento::TextoNoAlmacenable() const
{
    if (Almacenable())
        return QString();
    return MensajeError() +
           QStringLiteral(
               "\r\rEl documento no puede guardarse mientras tenga líneas con un cuarto tipo de "
               "IVA, porque quedarían fuera de sus bases y de los libros de IVA. Cambie su tipo "
               "o páselas a otro documento.");
}

// Gives one entry per grid row, comment rows included, so an index in LineasFueraDeTotales is also
// the row number in the grid.
QList<TLineaTotales> LineasDeFilas(const TFilasTexto &filas)
{
    QList<TLineaTotales> lineas;
    lineas.reserve(filas.size());
    for (qsizetype f = 0; f < filas.size(); ++f)
        lineas.append({CeldaDe(filas, f, ColCantidad), CeldaDe(filas, f, ColPrecio),
                       CeldaDe(filas, f, ColDescuento), CeldaDe(filas, f, ColIVA)});
    return lineas;
}

// Positions count from 1 because 0 means that no group was free. With 21 and 10 in use, "4" is
// appended and returns 3; a further "0" then returns 0 and leaves the list unchanged.
int GrupoIVA(const QString &tipo, QList<TGrupoIVA> &grupos)
{
    const double valor = TextoAReal(tipo);
    for (qsizetype i = 0; i < grupos.size(); ++i)
        if (grupos[i].TipoIVA == valor)
            return int(i) + 1;
    if (grupos.size() >= 3)
        return 0;
    TGrupoIVA nuevo;
    nuevo.TipoIVA = valor;
    grupos.append(nuevo);
    return int(grupos.size());
}

QString RecargoDeIVA(double tipoIVA, const QList<TTipoIVA> &guardados)
{
    const TDecimal tipo = TDecimal::DeReal(tipoIVA);
    for (const TTipoIVA &t : TiposIVA)
        if (TDecimal::DeReal(t.IVA) == tipo)
            return FormatoCantidad(t.RE);
    // A rate the workstation no longer lists keeps the surcharge the document was stored with.
    for (const TTipoIVA &t : guardados)
        if (TDecimal::DeReal(t.IVA) == tipo)
            return FormatoCantidad(t.RE);
    return QStringLiteral("0");
}

QList<TTipoIVA> RecargosDeCabecera(const db::Table &cabecera)
{
    QList<TTipoIVA> pares;
    for (int i = 1; i <= 3; ++i) {
        const db::Field *iva = cabecera.findField(QStringLiteral("IVA%1").arg(i));
        const db::Field *re = cabecera.findField(QStringLiteral("RE%1").arg(i));
        if (!iva || !re)
            continue;
        // A null rate counts as 0. A pair with just one rate at 0 is kept, so a surcharge stored
        // against a VAT rate of 0 can still be found by RecargoDeIVA.
        const TTipoIVA par{iva->isNull() ? 0 : iva->asFloat(), re->isNull() ? 0 : re->asFloat()};
        if (par.IVA != 0 || par.RE != 0)
            pares.append(par);
    }
    return pares;
}

double RetencionDeRetenido(double retenido, double sumaBases)
{
    const TDecimal bases = TDecimal::DeReal(sumaBases);
    const TDecimal importe = TDecimal::DeReal(retenido);
    // Without bases there is nothing to take a percentage of.
    if (importe.EsCero() || bases.EsCero())
        return 0;
    // Multiplying first leaves a single rounding at the end: 37.50 withheld on 250 gives 3750 /
    // 250 = 15, and 1.50 on 100 gives 1.5, rounded to 2.
    return (importe * kCien).Dividido(bases, 0).AReal();
}

TTotalesDocumento CalcularTotales(const QList<TLineaTotales> &lineas, const TOpcionesTotales &o)
{
    const TMoneda m = o.Moneda;
    TTotalesDocumento t;
    t.Moneda = m;
    t.NombreTipo = o.NombreTipo;
    const bool recargo = o.Recargo && !o.Tique;
    const bool retiene = o.Retiene && !o.Tique;

    QList<TGrupoExacto> grupos;
    TDecimal bruto;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const TLineaTotales &l = lineas[i];
        // One blank cell of the four is enough to skip the line. Other lines take their group
        // before the amount is known, so a line amounting to 0 still uses up one of the three
        // rates.
        if (EnBlanco(l.Cantidad) || EnBlanco(l.Precio) || EnBlanco(l.Descuento) || EnBlanco(l.IVA))
            continue;
        const TDecimal tipo = TDecimal::DeTexto(l.IVA);
        qsizetype g = 0;
        while (g < grupos.size() && grupos[g].tipo != tipo)
            ++g;
        if (g == grupos.size()) {
            // Only the lines of the extra rate drop out, and they miss the gross as well. With
            // rates 21, 10, 4, 0, 21 the index 3 is recorded and the last line still joins the
            // first group.
            if (grupos.size() == 3) {
                t.LineasFueraDeTotales.append(int(i));
                continue;
            }
            grupos.append({tipo, TDecimal()});
        }
        const TDecimal importe = TDecimal::DeTexto(l.Precio) * TDecimal::DeTexto(l.Cantidad);
        // Each line is rounded before it is added. Price 10, quantity 3 and discount 10 add 30 ×
        // 90 / 100 = 27 to the base, while the gross takes the undiscounted 30.
        grupos[g].base += (importe * (kCien - TDecimal::DeTexto(l.Descuento))).Dividido(kCien, m);
        bruto += importe.Redondeado(m);
    }

    const TDecimal descuento = TDecimal::DeReal(o.Descuento);
    TDecimal sumaBases, sumaIVA, sumaImpuestos;
    for (const TGrupoExacto &ge : grupos) {
        TDecimal base = (ge.base * (kCien - descuento)).Dividido(kCien, m);
        TDecimal cuota;
        if (o.IVAIncluido && !ge.tipo.EsCero()) {
            const TDecimal conIVA = base;
            base = (base * kCien).Dividido(kCien + ge.tipo, m);
            // For 10.00 at 21 percent the base is 1000 / 121 = 8.26. The percentage of that base
            // gives 1.73 and a sum of 9.99; an adjusted ticket takes 10.00 − 8.26 = 1.74 and keeps
            // 10.00.
            cuota = o.Tique && o.AjustarTiques ? conIVA - base : PorcentajeDe(m, ge.tipo, base);
        } else {
            cuota = PorcentajeDe(m, ge.tipo, base);
        }
        TGrupoIVA g;
        g.Base = base.AReal();
        g.TipoIVA = ge.tipo.AReal();
        g.CuotaIVA = cuota.AReal();
        g.TextoTipoRE = QStringLiteral("0");
        // The sums add the rounded group amounts, so the total agrees with the groups as shown.
        // sumaIVA leaves the surcharge out because the discount below needs the VAT alone.
        sumaBases += base;
        sumaIVA += cuota;
        sumaImpuestos += cuota;
        if (recargo) {
            g.TextoTipoRE = RecargoDeIVA(g.TipoIVA, o.RecargosDocumento);
            // The rate as shown is the rate stored and the rate every reader recomputes with.
            const TDecimal tipoRE = TDecimal::DeTexto(g.TextoTipoRE);
            const TDecimal cuotaRE = PorcentajeDe(m, tipoRE, base);
            g.TipoRE = tipoRE.AReal();
            g.CuotaRE = cuotaRE.AReal();
            sumaImpuestos += cuotaRE;
        }
        t.Grupos.append(g);
    }

    // With VAT-inclusive prices the gross holds the VAT but never the surcharge, which is charged
    // on top of the price: only the VAT comes off.
    const TDecimal importeDescuento =
        o.IVAIncluido ? bruto - sumaBases - sumaIVA : bruto - sumaBases;

    TDecimal retenido;
    if (retiene) {
        // On bases of 300 and taxes of 63, 15 percent withholds 45 on the bases, for a total of
        // 318, or 54.45 on the total, leaving 308.55.
        const TDecimal sobre = o.RetencionSobreTotal ? sumaBases + sumaImpuestos : sumaBases;
        retenido = PorcentajeDe(m, TDecimal::DeReal(o.Retencion), sobre);
        t.Retencion = o.Retencion;
    }
    t.Recargo = recargo;
    t.Retiene = retiene;
    t.SumaBases = sumaBases.AReal();
    t.SumaIVA = sumaIVA.AReal();
    t.SumaImpuestos = sumaImpuestos.AReal();
    t.Bruto = bruto.AReal();
    // Holds line and header discounts together: 3 × 10 less 10 percent on the line and 10 on the
    // header gives 30 − 24.30 = 5.70.
    t.ImporteDescuento = importeDescuento.AReal();
    t.Retenido = retenido.AReal();
    t.Total = (sumaImpuestos + sumaBases - retenido).AReal();
    return t;
}

TEtiquetasTotales EtiquetasTotales(const TTotalesDocumento &t, bool tique)
{
    TEtiquetasTotales e;
    for (int i = 0; i < 3; ++i) {
        const size_t k = size_t(i);
        if (i < t.Grupos.size()) {
            const TGrupoIVA &g = t.Grupos[i];
            e.BI[k] = FormatoNumero(t.Moneda, g.Base);
            e.PI[k] = FormatoCantidad(g.TipoIVA);
            e.IVA[k] = FormatoNumero(t.Moneda, g.CuotaIVA);
            e.PR[k] = g.TextoTipoRE;
            e.RE[k] = t.Recargo ? FormatoNumero(t.Moneda, g.CuotaRE) : QStringLiteral("0");
            continue;
        }
        const bool cero = tique ? i == t.Grupos.size() : i == 0;
        const QString texto = cero ? QStringLiteral("0") : QStringLiteral(" ");
        e.BI[k] = e.PI[k] = e.IVA[k] = e.PR[k] = e.RE[k] = texto;
    }
    e.RetVisible = t.Retiene;
    e.Ret = t.Retiene ? FormatoNumero(t.Moneda, t.Retenido) : QString();
    e.Total = tique ? FormatoNumero(t.Moneda, t.Total) : FormatoImporte(t.Moneda, t.Total);
    return e;
}

const TTotalesDocumento &TCalculoTotales::Calcula(const QList<TLineaTotales> &lineas)
{
    totales_ = CalcularTotales(lineas, Opciones);
    if (!totales_.Almacenable())
        MostrarError(totales_.MensajeError());
    return totales_;
}

void TCalculoTotales::GuardarDatosContables(db::Table &cabecera, double adeudado) const
{
    if (!totales_.Almacenable())
        throw EQuantoria(totales_.TextoNoAlmacenable());
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        const bool enUso = i < totales_.Grupos.size();
        // Zeros for a group not in use clear the base and rates left by an earlier save with more
        // groups.
        const TGrupoIVA g = enUso ? totales_.Grupos[i] : TGrupoIVA();
        PonerReal(cabecera, QStringLiteral("BASE") + n, g.Base);
        PonerReal(cabecera, QStringLiteral("IVA") + n, g.TipoIVA);
        PonerReal(cabecera, QStringLiteral("RE") + n, g.TipoRE);
    }
    PonerReal(cabecera, QStringLiteral("RETENIDO"), totales_.Retenido);
    PonerReal(cabecera, QStringLiteral("RETENCION"), totales_.Retencion);
    PonerReal(cabecera, QStringLiteral("PENDIENTE"), adeudado);
    cabecera.fieldByName(QStringLiteral("EURO")).setAsBoolean(totales_.Moneda == moEuros);
}

void GuardarDatosContablesSinContenido(db::Table &cabecera, double adeudado, TMoneda moneda)
{
    // Reads the record itself, so the typed bases and RETENIDO have to be in it before the call;
    // an absent or null field counts as 0.
    auto leer = [&](const QString &campo) {
        const db::Field *f = cabecera.findField(campo);
        return f && !f->isNull() ? f->asFloat() : 0.0;
    };
    const double bases = (TDecimal::DeReal(leer(QStringLiteral("BASE1"))) +
                          TDecimal::DeReal(leer(QStringLiteral("BASE2"))) +
                          TDecimal::DeReal(leer(QStringLiteral("BASE3"))))
                             .AReal();
    PonerReal(cabecera, QStringLiteral("RETENCION"),
              RetencionDeRetenido(leer(QStringLiteral("RETENIDO")), bases));
    PonerReal(cabecera, QStringLiteral("PENDIENTE"), adeudado);
    cabecera.fieldByName(QStringLiteral("EURO")).setAsBoolean(moneda == moEuros);
}

TTotalesSinContenido CalcularSinContenido(const TEntradaSinContenido &e, TMoneda moneda)
{
    TTotalesSinContenido t;
    TDecimal total;
    for (std::size_t i = 0; i < 3; ++i) {
        const TDecimal base = TDecimal::DeReal(e.Base[i]).Redondeado(moneda);
        // The test is on the rounded base: in euros 0.004 counts as no base, and its group adds no
        // tax even if rates were typed.
        if (base.EsCero()) {
            t.IVA[i] = t.RE[i] = i == 0 ? QStringLiteral("0") : QStringLiteral(" ");
            continue;
        }
        const TDecimal iva = PorcentajeDe(moneda, TDecimal::DeReal(e.IVA[i]), base);
        const TDecimal re = PorcentajeDe(moneda, TDecimal::DeReal(e.RE[i]), base);
        t.CuotaIVA[i] = iva.AReal();
        t.CuotaRE[i] = re.AReal();
        t.IVA[i] = FormatoNumero(moneda, t.CuotaIVA[i]);
        t.RE[i] = FormatoNumero(moneda, t.CuotaRE[i]);
        total += base + iva + re;
    }
    total -= TDecimal::DeReal(e.Retenido).Redondeado(moneda);
    t.Total = total.AReal();
    t.TextoTotal = FormatoImporte(moneda, t.Total);
    return t;
}
