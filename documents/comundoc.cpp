/*
 * Builds, orders and sums instalment rows whose dates and amounts are texts, and converts amount
 * texts between pesetas and euros. CalcularPlazos is the main path: it keeps the paid rows, gets
 * the terms in days from LeerTerminosPago, adds the document's own row and splits what its
 * callback says is owed. Sums and divisions go through TDecimal, so binary fractions do not build
 * up from row to row. The rows belong to the caller and are changed in place; nothing is
 * remembered between calls.
 */
#include "documents/comundoc.h"

#include "core/decimal.h"
#include "core/mensajes.h"
#include "core/reloj.h"
#include "core/series.h"
#include "core/textos.h"

#include <algorithm>

namespace {

const TDecimal kPesetasPorEuro = TDecimal::DeReal(PesetasPorEuro);

// Decimals kept of an amount converted to euros without rounding: a price keeps five.
constexpr int kDecimalesSinRedondeo = 12;

// True when the two rows are to be exchanged (the upper one first).
bool Intercambiar(const TFilaPlazo &arriba, const TFilaPlazo &abajo)
{
    const QDate a = TextoAFecha(arriba.Fecha);
    const QDate b = TextoAFecha(abajo.Fecha);
    // As just neighbours are exchanged, a row with an unreadable date also acts as a barrier: no
    // row moves past it, and the rows above and below are sorted separately.
    if (!a.isValid() || !b.isValid())
        return false;
    if (a != b)
        return a > b;
    return MarcaDe(abajo) == MarcaDocumento && MarcaDe(arriba) != MarcaDocumento;
}

} // namespace

const TClaseDocumento &ClaseDocumento(int tipoDocumento)
{
    static const TClaseDocumento clases[6] = {
        {u'F', QStringLiteral("factura"), QStringLiteral("fra."), 0},
        {u'A', QStringLiteral("albaran"), QStringLiteral("alb."), 1},
        {u'P', QStringLiteral("presupuesto"), QStringLiteral("pre."), 2},
        {u'M', QStringLiteral("venta"), QString(), -1},
        {u'G', QStringLiteral("factura"), QStringLiteral("fra."), 3},
        {u'D', QStringLiteral("pedido"), QStringLiteral("ped."), 4},
    };
    // The kind is the position in the table, so the order of its entries matters. The assertion is
    // gone in release builds, which leaves the range to the caller.
    Q_ASSERT(tipoDocumento >= 0 && tipoDocumento <= 5);
    return clases[tipoDocumento];
}

void OrdenarPlazos(TFilasPlazos &filas, qsizetype *seguida)
{
    bool cambio = true;
    while (cambio) {
        cambio = false;
        for (qsizetype i = 0; i + 1 < filas.size(); ++i) {
            if (!Intercambiar(filas[i], filas[i + 1]))
                continue;
            filas.swapItemsAt(i, i + 1);
            // The followed row may be either half of the exchanged pair: with *seguida at 0 and
            // rows dated 20/05 and 10/05, the exchange moves it to 1.
            if (seguida && *seguida == i)
                *seguida = i + 1;
            else if (seguida && *seguida == i + 1)
                *seguida = i;
            cambio = true;
        }
    }
}

double AdeudadoDeFilas(const TFilasPlazos &filas, TMoneda moneda)
{
    TDecimal adeudado;
    for (const TFilaPlazo &f : filas)
        if (!MarcaDe(f).isEmpty() && !EnBlanco(f.Importe))
            adeudado -= TDecimal::DeTexto(f.Importe);
    return RedondearExacto(moneda, adeudado);
}

void AvisoLineaImporte()
{
    MostrarError(QStringLiteral("La línea referente al importe del documento no admite cambios."));
}

TTerminosPago LeerTerminosPago(const QString &formaPago)
{
    QList<int> numeros;
    QString resto = formaPago;
    QString numero;
    while (numeros.size() < MaximoPlazos) {
        ExtraerNumero(resto, numero);
        if (numero.isEmpty())
            break;
        bool ok = false;
        const qlonglong valor = numero.toLongLong(&ok);
        // The limit is checked on the 64-bit value before narrowing to int; a run of digits too
        // long even for that fails to convert and also counts as 0.
        numeros.append(ok && valor <= MaximoDiasPlazo ? int(valor) : 0);
    }

    TTerminosPago t;
    if (formaPago.toLower().contains(QStringLiteral("mes"))) {
        if (numeros.size() > 1) {
            t.Error = QStringLiteral(
                "Si especifica el aplazamiento en meses, sólo puede utilizar una cifra.");
        } else if (numeros.size() == 1) {
            int meses = numeros.first();
            if (meses > MaximoPlazos) {
                t.Error = QStringLiteral("El número máximo de plazos o meses es 25.");
                meses = MaximoPlazos;
            }
            for (int k = 1; k <= meses; ++k)
                t.Plazos.append(30 * k);
        }
    } else {
        t.Plazos = numeros;
    }
    // At least one term must come out, or CalcularPlazos would run no loop and leave the owed
    // amount without an instalment.
    if (t.Plazos.isEmpty())
        t.Plazos.append(0);
    return t;
}

void CalcularPlazos(const TDatosPlazos &d, bool creadosPagados, TFilasPlazos &filas,
                    const std::function<double()> &calcAdeudado)
{
    const TMoneda m = d.Moneda;
    if (std::any_of(filas.cbegin(), filas.cend(),
                    [](const TFilaPlazo &f) { return MarcaDe(f) == MarcaPagado; }))
        MostrarAviso(QStringLiteral(
            "Hay plazos que no se eliminarán para recalcular los vencimientos porque usted los "
            "marcó personalmente o porque se corresponden con recibos ya realizados."));
    filas.removeIf([](const TFilaPlazo &f) { return MarcaDe(f) != MarcaPagado; });

    const TTerminosPago terminos = LeerTerminosPago(d.FormaPago);
    if (!terminos.Error.isEmpty())
        MostrarError(terminos.Error);

    QString textoFecha = NormalizarFecha(d.Fecha, false);
    if (textoFecha.isEmpty())
        textoFecha = FechaATexto(Hoy());
    const QDate fechaBase = TextoAFecha(textoFecha);
    const QString numero = NumeroConSerie(d.Numero);

    // Has to be in the rows before calcAdeudado is called: a sum over marked rows, as in
    // AdeudadoDeFilas, takes the total from this row.
    filas.append({MarcaDocumento, textoFecha,
                  QStringLiteral("Importe ") + d.PalabraTipo + u' ' + numero,
                  FormatoNumeroSinMiles(m, (-TDecimal::DeReal(d.Total)).AReal())});

    TDecimal restante = TDecimal::DeReal(calcAdeudado()).Redondeado(m);
    const qsizetype n = terminos.Plazos.size();
    const TDecimal minimo = TDecimal::DeUnidades(1, TDecimal::DecimalesMoneda(m));
    for (qsizetype k = 1; k <= n && !restante.EsCero(); ++k) {
        // Dividing the remainder afresh absorbs earlier rounding: 100,00 in three starts with
        // 33,33, the second is half of 66,67 rounded, and the third divides by 1 and takes the
        // rest.
        TDecimal importe = restante.Dividido(TDecimal(n - k + 1), m);
        // A share that rounds to 0 becomes the smallest unit, so 0,02 euros over five terms give
        // two instalments of 0,01 and the loop ends with nothing remaining.
        if (importe.EsCero())
            importe = restante.EsNegativo() ? -minimo : minimo;
        restante -= importe;
        const QString concepto =
            d.FormatoPlazo.isEmpty()
                ? QStringLiteral("Plazo nº %1 %2 %3").arg(k).arg(d.PalabraTipo, numero)
                : ExpandirPlantilla(d.FormatoPlazo, QString::number(k), numero);
        filas.append(
            {creadosPagados ? MarcaCreadoPagado : QString(),
             FechaATexto(CalcularVencimiento(fechaBase, terminos.Plazos[k - 1], d.DiasPago)),
             concepto.left(30), FormatoNumeroSinMiles(m, importe.AReal())});
    }
    // The result is dropped; the call lets the caller's routine see the finished rows, where those
    // marked "A" now count as paid.
    calcAdeudado();
}

QString ConvertirTextoMoneda(const QString &texto, TMoneda nuevaMoneda, bool redondear)
{
    const TDecimal valor = TDecimal::DeTexto(texto);
    TDecimal convertido = nuevaMoneda == moPesetas
                              ? valor * kPesetasPorEuro
                              : valor.Dividido(kPesetasPorEuro, kDecimalesSinRedondeo);
    if (redondear)
        return FormatoNumeroSinMiles(nuevaMoneda, RedondearExacto(nuevaMoneda, convertido));
    // With 6,01012 euros the product is 999,99982632, close enough to become 1000; with 6,01 it is
    // 999,97986, which stays and is written as "999,98".
    return FormatoNumeroSinMiles(nuevaMoneda, AjustarEntero(convertido.AReal()));
}

void ConvertirColumnaMoneda(TFilasTexto &filas, int columna, TMoneda nuevaMoneda)
{
    for (QStringList &fila : filas)
        if (columna >= 0 && columna < fila.size() && !fila[columna].isEmpty())
            fila[columna] = ConvertirTextoMoneda(fila[columna], nuevaMoneda, false);
}

void ConvertirPlazosPagados(TFilasPlazos &filas, TMoneda nuevaMoneda)
{
    // These are the rows CalcularPlazos keeps, so they must be converted before it runs, or the
    // owed amount would mix two currencies.
    for (TFilaPlazo &f : filas)
        if (MarcaDe(f) == MarcaPagado && !f.Importe.isEmpty())
            f.Importe = ConvertirTextoMoneda(f.Importe, nuevaMoneda, true);
}
