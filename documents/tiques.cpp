/*
 * Checks, stores and deletes counter tickets and works out the change to hand back. Saving
 * computes the totals from the grid rows and refuses an unacceptable ticket before anything is
 * written; the header is then posted, the lines follow, and the whole is confirmed last. Deleting
 * either removes the lines or, through ConservarVenta, keeps them detached from the ticket with
 * net prices, and then removes the header. Lines and header are tied by the number, which the line
 * key carries after the letter M.
 */
#include "documents/tiques.h"

#include "documents/guardardoc.h"
#include "documents/lineasdoc.h"
#include "documents/tiposdocumento.h"

#include "core/bloqueored.h"
#include "core/decimal.h"
#include "core/edtable.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/series.h"
#include "core/textos.h"

#include "platform/db/table.h"
#include "platform/db/writegroup.h"

namespace {

// Must equal the letter of MOSTRAD in kTipos, or readers going by that table would not find the
// lines.
const QChar kLetra = u'M';

} // namespace

TOpcionesTotales OpcionesTique(TMoneda moneda, double descuento, bool ivaIncluido,
                               bool ajustarTiques)
{
    TOpcionesTotales o;
    o.Moneda = moneda;
    o.Descuento = descuento;
    o.IVAIncluido = ivaIncluido;
    o.NombreTipo = QStringLiteral("venta");
    o.Tique = true;
    o.AjustarTiques = ajustarTiques;
    return o;
}

// The first failing check decides the answer. The empty second date leaves just the ticket's own
// date to be tested, and results other than Pesetas are not treated as a rejection.
TRechazoTique ComprobarTique(const TTotalesDocumento &totales, TMoneda moneda, const QDate &fecha,
                             bool impedir3000)
{
    if (!totales.Almacenable())
        return TRechazoTique::CuartoIVA;
    if (ComprobarFechasDocumento(moneda, fecha, QDate()) == TFalloFechas::Pesetas)
        return TRechazoTique::Pesetas;
    if (impedir3000) {
        // The limit is in euros, so a total in pesetas is converted and rounded first.
        const double euros = moneda == moPesetas
                                 ? RedondearImporte(moEuros, CambioMoneda(moPesetas, totales.Total))
                                 : totales.Total;
        // Exactly 3000 is accepted; the ImportesIguales test keeps a rounding trace just above it
        // from being refused.
        if (euros > 3000 && !ImportesIguales(euros, 3000))
            return TRechazoTique::Mas3000;
    }
    return TRechazoTique::Ninguno;
}

QString TextoRechazoTique(TRechazoTique rechazo, const TTotalesDocumento &totales)
{
    switch (rechazo) {
    case TRechazoTique::CuartoIVA:
        return totales.MensajeError();
    case TRechazoTique::Pesetas:
        return TextoFalloFechas(TFalloFechas::Pesetas);
    case TRechazoTique::Mas3000:
        return QStringLiteral("El tique es de más de 3.000 euros.");
    case TRechazoTique::Ninguno:
        break;
    }
    return QString();
}

// An empty anterior means a new ticket; otherwise it is the number under which the ticket is
// stored now, which may differ from tique.Numero. Returns the stored number and throws EQuantoria
// when the ticket is refused or anterior does not exist.
QString GuardarTique(TEdTable &cabecera, const TTique &tique, const QString &anterior,
                     bool impedir3000, bool ajustarTiques)
{
    TCalculoTotales calculo;
    calculo.Opciones =
        OpcionesTique(tique.Moneda, tique.Descuento, tique.IVAIncluido, ajustarTiques);
    calculo.Calcula(LineasDeFilas(tique.Filas));
    const TRechazoTique rechazo =
        ComprobarTique(calculo.Totales(), tique.Moneda, tique.Fecha, impedir3000);
    if (rechazo != TRechazoTique::Ninguno)
        throw EQuantoria(TextoRechazoTique(rechazo, calculo.Totales()));

    // Declared before grabacion, so it is destroyed after it, also when an exception leaves the
    // function.
    db::Table lineas;
    TGrabacionDocumento grabacion(cabecera);
    if (anterior.isEmpty()) {
        cabecera.append();
    } else {
        // The number is padded to ten characters, the width of NUMERO.
        if (!cabecera.findKey({AjustarAncho(anterior, 10)}))
            throw EQuantoria(QStringLiteral("La venta nº ") + NumeroConSerie(anterior) +
                             QStringLiteral(" no existe."));
        EditarConEspera(cabecera);
    }
    try {
        cabecera.fieldByName(QStringLiteral("NUMERO")).setAsString(tique.Numero);
        cabecera.fieldByName(QStringLiteral("FECHA")).setAsDate(tique.Fecha);
        cabecera.fieldByName(QStringLiteral("EXENTO")).setAsBoolean(tique.Exento);
        cabecera.fieldByName(QStringLiteral("IVAINCL")).setAsBoolean(tique.IVAIncluido);
        cabecera.fieldByName(QStringLiteral("DESCUENTO")).setAsFloat(tique.Descuento);
        cabecera.fieldByName(QStringLiteral("FORMAPAGO")).setAsString(tique.FormaPago);
        cabecera.fieldByName(QStringLiteral("AGENTE")).setAsString(tique.Agente);
        // Set on new tickets only, so editing one keeps its invoiced mark.
        if (anterior.isEmpty())
            cabecera.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(false);
        calculo.GuardarDatosContables(cabecera, 0);
        cabecera.post();
    } catch (...) {
        // Drops the half-filled record so the header table is not left in edit mode, then lets the
        // error go on.
        cabecera.cancel();
        throw;
    }
    // Read back from the posted record, so the lines are keyed with the number as the header holds
    // it.
    const QString numero = cabecera.fieldByName(QStringLiteral("NUMERO")).asString();
    GuardarLineasDocumento(lineas, tique.Filas, tique.Moneda != moPesetas, tique.Fecha, numero,
                           anterior, kLetra, true, true, false);
    grabacion.Confirmar();
    return numero;
}

// Takes a table open or closed and closes it again only if it opened it. The caller passes the
// ticket's own discount and VAT setting, since the lines lose their link to the header here.
void ConservarVenta(db::Table &lineas, const QString &numero, bool ivaIncluido, double descuento)
{
    const bool abierta = lineas.isOpen();
    if (!abierta) {
        lineas.setDatabaseName(DirDatos);
        lineas.setTableName(TablaLineas());
    }
    lineas.setIndexName(QStringLiteral("RFALIN"));
    if (!abierta)
        lineas.open();
    try {
        db::WriteGroup grupo = db::joinOrBeginGroup(lineas);
        const QString prefijo = AjustarAncho(QString(kLetra) + numero, 11);
        for (;;) {
            // The search restarts on each pass because changing RFALIN moves the row to another
            // place in the index, where next() would continue. Each post takes one row out of the
            // prefix, so the loop ends.
            lineas.findNearest({prefijo});
            if (lineas.eof() ||
                !lineas.fieldByName(QStringLiteral("RFALIN")).asString().startsWith(prefijo))
                break;
            EditarConEspera(lineas);
            lineas.fieldByName(QStringLiteral("RFALIN")).setAsString(QStringLiteral("S"));
            db::Field &precio = lineas.fieldByName(QStringLiteral("PRECIO"));
            if (!precio.isNull()) {
                double valor = precio.asFloat();
                // Discount first, then VAT: 121 with 10 % discount and 21 % VAT included gives
                // 108.9 and then 90. A rate of -100 is left out because the divisor would be zero.
                if (descuento != 0)
                    valor = valor * (1 - descuento / 100);
                const double iva = lineas.fieldByName(QStringLiteral("IVA")).asFloat();
                if (ivaIncluido && iva != -100)
                    valor = valor / (iva / 100 + 1);
                precio.setAsFloat(valor);
            }
            lineas.post();
        }
        grupo.commit();
    } catch (...) {
        // An error between edit and post leaves the record pending, so it is cancelled before the
        // table is closed.
        if (lineas.state() != db::Table::State::Browse)
            lineas.cancel();
        if (!abierta)
            lineas.close();
        throw;
    }
    if (!abierta)
        lineas.close();
}

bool BorrarTique(db::Table &cabecera, const QString &numero, bool conservar)
{
    TGrabacionDocumento grabacion(cabecera);
    // An unknown number returns false with nothing deleted or confirmed.
    if (!cabecera.findKey({AjustarAncho(numero, 10)}))
        return false;
    db::Table lineas;
    // The header is read here, while its record still exists; it is deleted only after the lines
    // are dealt with.
    if (conservar)
        ConservarVenta(lineas, numero, cabecera.fieldByName(QStringLiteral("IVAINCL")).asBoolean(),
                       cabecera.fieldByName(QStringLiteral("DESCUENTO")).asFloat());
    else
        BorrarLineasDocumento(lineas, kLetra, numero);
    BorrarConEspera(cabecera);
    grabacion.Confirmar();
    return true;
}

TCambio CalcularCambio(TMoneda moneda, double total, double entregado)
{
    // Both amounts are rounded to the currency before subtracting: 20 given for 17.35 leaves 2.65
    // and covers it, while 10 for 12.50 gives -2.50 and does not.
    const TDecimal diferencia =
        TDecimal::DeReal(entregado).Redondeado(moneda) - TDecimal::DeReal(total).Redondeado(moneda);
    TCambio c;
    c.Cambio = RedondearExacto(moneda, diferencia);
    // A trace that counts as zero becomes exactly 0, so a tiny negative cannot make an exact
    // payment look short.
    if (ImportesIguales(c.Cambio, 0))
        c.Cambio = 0;
    c.Cubre = c.Cambio >= 0;
    return c;
}
