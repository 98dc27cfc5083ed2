/*
 * Lists the documents still to be invoiced and converts a selection of them into new documents of
 * another kind. Each pass of the conversion gathers the leading rows with one name and equal
 * terms, then marks the sources, moves stock and writes lines, header and instalments inside one
 * write group, so a destination is stored whole or rejected whole. The source table and the
 * service's line table are shared cursors, so a search decides which record later reads see.
 * Messages and printing wait until the group is closed, and refreshing the views is a separate
 * step for after the run.
 */
#include "documents/conversor.h"
#include "documents/servicioconversion.h"

#include "documents/comundoc.h"
#include "documents/tiposdocumento.h"
#include "documents/totales.h"

#include "core/bloqueored.h"
#include "core/comun.h"
#include "core/decimal.h"
#include "core/dm1.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/numeracion.h"
#include "core/reloj.h"
#include "core/series.h"
#include "core/seriesdocumentos.h"
#include "core/textos.h"

#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QHash>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace conversion;

namespace {

const QString kNUMERO = QStringLiteral("NUMERO");
const QString kFECHA = QStringLiteral("FECHA");
const QString kFACTURADO = QStringLiteral("FACTURADO");
const QString kRFALIN = QStringLiteral("RFALIN");

// The word of a source kind in separators and in the paid instalment.
QString PalabraOrigen(int tipo)
{
    switch (tipo) {
    case tdAlbaranes:
        return QStringLiteral("albarán");
    case tdPresupuestos:
        return QStringLiteral("presupuesto");
    default:
        return QStringLiteral("pedido");
    }
}

// Index into FormatosCabeceras: delivery notes 0, quotes 1, anything else 2.
int IndiceCabeceras(int tipo) { return tipo == tdAlbaranes ? 0 : tipo == tdPresupuestos ? 1 : 2; }
// Index into FormatosPlazos by destination: delivery notes 1, expenses 3, anything else 0.
int IndicePlazos(int tipoDestino)
{
    return tipoDestino == tdAlbaranes ? 1 : tipoDestino == tdGastos ? 3 : 0;
}

// What a destination takes from its first source and a later source must share.
struct TTerminos {
    // Equality is exact, member by member, so any difference in discount or retention, however
    // small, starts another destination.
    bool IVAIncluido = false, Exento = false, Recargo = false;
    double Descuento = 0, Retencion = 0;
    friend bool operator==(const TTerminos &, const TTerminos &) = default;
};

TTerminos LeerTerminos(const db::Table &c)
{
    TTerminos t;
    t.IVAIncluido = Logico(c, QStringLiteral("IVAINCL"));
    t.Exento = Logico(c, QStringLiteral("EXENTO"));
    t.Descuento = Numero(c, QStringLiteral("DESCUENTO"));
    t.Retencion = Numero(c, QStringLiteral("RETENCION"));
    // One rate other than zero among RE1 to RE3 sets the flag; the comparison of terms sees that
    // there is a surcharge, not its rates.
    for (int i = 1; i <= 3; ++i)
        t.Recargo = t.Recargo || Numero(c, QStringLiteral("RE%1").arg(i)) != 0;
    return t;
}

// Half away from zero of a / b, b > 0.
qint64 Dividir(qint64 a, qint64 b)
{
    // Doubling before the division rounds in integers: 5 / 2 gives (10 + 2) / 4 = 3, and -5 / 2
    // gives -3. The sign is put back afterwards because integer division truncates.
    const qint64 q = (std::llabs(a) * 2 + b) / (2 * b);
    return a < 0 ? -q : q;
}

TPosicionarVentana &Posicionar()
{
    // A local static is built on first use, so it does not depend on the initialisation order of
    // other files.
    static TPosicionarVentana posicionar;
    return posicionar;
}

// The fields a destination copies from its first source, by the destination kind.
QStringList CamposCopiados(int tipoDestino)
{
    // A name may be absent from the source or the destination table: the conversion looks each one
    // up in both and skips those it does not find.
    QStringList campos = {QStringLiteral("NOMBREF")};
    if (tipoDestino != tdGastos)
        campos += {QStringLiteral("DIRECCIONF"), QStringLiteral("CIUDADF")};
    campos += {QStringLiteral("CIF"), QStringLiteral("EXENTO"), QStringLiteral("IVAINCL"),
               QStringLiteral("DESCUENTO")};
    if (tipoDestino == tdGastos)
        campos += {QStringLiteral("EPIGRAFE"), QStringLiteral("DEDUCIBLE")};
    else
        campos += {QStringLiteral("AGENTE"), QStringLiteral("COMISION"),
                   QStringLiteral("DOMICILIA"), QStringLiteral("CCC"), QStringLiteral("BIC")};
    campos += {QStringLiteral("FORMAPAGO"), QStringLiteral("DIASPAGO"), QStringLiteral("EURO")};
    return campos;
}

// The key of a source line for merging and for the destination's CTC, LOTE and CADUCIDAD.
QString ClaveDeLinea(const db::Table &l)
{
    // Sizes and colours take precedence over traceability when both settings are on.
    if (UsarTallasOColores)
        return Texto(l, QStringLiteral("CTC"));
    if (UsarTrazabilidad) {
        const db::Field *cad = l.findField(QStringLiteral("CADUCIDAD"));
        // Code at width 14 and batch at width 10 keep the parts aligned, so the expiry date starts
        // at position 24 and keys compare part by part. A null date adds nothing.
        return AjustarAncho(Texto(l, QStringLiteral("CODIGO")), 14) +
               AjustarAncho(Texto(l, QStringLiteral("LOTE")), 10) +
               (cad && !cad->isNull() ? FechaATexto(cad->asDate()) : QString());
    }
    // With neither setting on the key stays empty, and merging goes by Codigo instead.
    return QString();
}

void EscribirPlazo(db::Table &plazos, const QString &referencia, const QString &tipo,
                   const QDate &fecha, const QString &concepto, double importe, bool euro)
{
    plazos.append();
    plazos.fieldByName(QStringLiteral("REFERENCIA")).setAsString(referencia);
    plazos.fieldByName(QStringLiteral("TIPO")).setAsString(tipo);
    plazos.fieldByName(kFECHA).setAsDate(fecha);
    // The concept is cut to 30 characters here, so callers may pass longer text.
    plazos.fieldByName(QStringLiteral("CONCEPTO")).setAsString(concepto.left(30));
    plazos.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(importe);
    plazos.fieldByName(QStringLiteral("EURO")).setAsBoolean(euro);
    plazos.post();
}

// One destination being gathered: its sources (selection rows) in selection order.
struct TDestino {
    QList<int> Filas;
    TTerminos Terminos;
};

} // namespace

// ---- Pending lines ----

void AnadirLineaPendiente(TLineasPendientes &lista, const TLinMem &linea, bool resumir)
{
    // Without summarising, lines keep the order of their sources, comments and separators
    // included.
    if (!resumir) {
        lista.append(linea);
        return;
    }
    // Summarised lines no longer belong to one source, so comments, and with them the separators
    // between sources, are dropped.
    if (linea.Comentario)
        return;
    const bool porClave = UsarTallasOColores || UsarTrazabilidad;
    auto clave = [porClave](const TLinMem &l) { return porClave ? l.Clave : l.Codigo; };
    const QString k = clave(linea);
    qsizetype i = 0;
    // In this mode the list is kept sorted by key; the search stops at the first key not below the
    // new one, which is also the insertion point when the key is new.
    while (i < lista.size() && clave(lista[i]) < k)
        ++i;
    for (; i < lista.size() && clave(lista[i]) == k; ++i) {
        TLinMem &e = lista[i];
        // Lines join only when concept, price, discount and VAT all agree. With one key, 2 units
        // at 10 and 3 at 10 become 5 at 10, while 1 at 9 stays apart.
        if (e.Concepto.compare(linea.Concepto, Qt::CaseInsensitive) == 0 &&
            e.Precio == linea.Precio && e.Descuento == linea.Descuento && e.IVA == linea.IVA) {
            // Quantities are added with their sign, so 2 and -2 leave a line of quantity 0 rather
            // than removing it.
            e.Cantidad += linea.Cantidad;
            return;
        }
    }
    // Here i is just past the lines with the same key, which keeps the order and puts the variant
    // after its equals.
    lista.insert(i, linea);
}

// ---- Listing ----

QList<TDocumentoDisponible> DocumentosDisponibles(int tipo, const TCriteriosConversion &criterios)
{
    QList<TDocumentoDisponible> r;
    db::Table t;
    // The order by FECHA is what lets the scan start at the first date wanted and stop at the
    // last.
    Abrir(t, TablaCabecera(tipo), kFECHA);
    FiltrarSerie(t, criterios.Serie);
    // A missing limit becomes a date far outside normal use, so the loop needs no special case for
    // an open range.
    const QDate desde = criterios.Desde.isValid() ? criterios.Desde : QDate(1000, 1, 1);
    const QDate hasta = criterios.Hasta.isValid() ? criterios.Hasta : QDate(9999, 12, 31);
    const QString parte = NormalizarBusqueda(criterios.Parte).left(50);
    // Counter sales are listed without a name, and the filters by party and by payment do not
    // apply to them.
    const bool tiques = tipo == tdMostrador;
    t.findNearest({desde});
    for (; !t.eof(); t.next()) {
        const QDate fecha = t.fieldByName(kFECHA).asDate();
        // An invalid date does not end the scan; that record goes on to the other filters.
        if (fecha.isValid() && fecha > hasta)
            break;
        if (Logico(t, kFACTURADO))
            continue;
        if (!tiques && criterios.UnaParte &&
            NormalizarBusqueda(Texto(t, QStringLiteral("NOMBREF"))) != parte)
            continue;
        if (!tiques && criterios.SoloPagados && Numero(t, QStringLiteral("PENDIENTE")) != 0)
            continue;
        const bool euro = Logico(t, QStringLiteral("EURO"));
        const double total = TotalEnMonedaDocumento(t, tiques ? mtSinRetencion : mtAPagar);
        r.append({Texto(t, kNUMERO), FechaATexto(fecha),
                  tiques ? QString() : Texto(t, QStringLiteral("NOMBREF")),
                  FormatoNumero(euro ? moEuros : moPesetas, total)});
    }
    return r;
}

// ---- Messages ----

QString TextoNoEncontrado(const QString &numero)
{
    return QStringLiteral("El documento nº ") + NumeroConSerie(numero) +
           QStringLiteral(" no ha sido encontrado.\r\rImposible facturar.");
}

QString TextoYaFacturado(const QString &numero, bool tiques)
{
    return QStringLiteral("El documento nº ") + NumeroConSerie(numero) +
           QStringLiteral(" ha sido marcado como facturado, ") +
           (tiques ? QStringLiteral("por lo que no se facturará.")
                   : QStringLiteral("por lo que no se procesará."));
}

// ---- Documents into documents ----

TResultadoConversion ConvertirDocumentos(const TConversion &cv, const QList<TFilaConversion> &filas)
{
    TResultadoConversion resultado;
    if (filas.isEmpty())
        return resultado;
    // This one date serves the header, the lines and the due dates, so a run that passes midnight
    // stays consistent.
    const QDate hoy = cv.Fecha.isValid() ? cv.Fecha : Hoy();
    const TTipoDocumento &origenTipo = TipoDocumento(cv.TipoOrigen);
    const TTipoDocumento &destinoTipo = TipoDocumento(cv.TipoDestino);
    const QChar letraO = origenTipo.Letra, letraD = destinoTipo.Letra;
    const bool pedidos = cv.TipoOrigen == tdPedidos;

    TServicioConversion s(cv.TipoDestino, cv.Serie);
    db::Table origen;
    Abrir(origen, TablaCabecera(cv.TipoOrigen), kNUMERO);
    // Moves the shared cursor: later reads of origen refer to the record found last.
    auto buscar = [&origen](const QString &numero) {
        return origen.findKey({AjustarAncho(numero, 10)});
    };

    // Holds indices into filas, not the rows. The loop runs until they are all converted or
    // dropped, or until a source cannot be found.
    QList<int> pendientes;
    for (int i = 0; i < filas.size(); ++i)
        pendientes.append(i);

    while (!pendientes.isEmpty()) {
        // The destination: the next rows of the same party and the same terms, read without
        // holding them; those invoiced meanwhile are told and dropped.
        QStringList mensajes;
        TDestino d;
        const QString nombre = filas[pendientes.first()].Nombre;
        qsizetype p = 0;
        bool falta = false;
        // Only neighbouring rows are joined: names A, A, B, A give three destinations even with
        // equal terms.
        for (; p < pendientes.size() && filas[pendientes[p]].Nombre == nombre; ++p) {
            const QString &numero = filas[pendientes[p]].Numero;
            if (!buscar(numero)) {
                falta = true;
                mensajes << TextoNoEncontrado(numero);
                break;
            }
            if (Logico(origen, kFACTURADO)) {
                mensajes << TextoYaFacturado(numero, false);
                // The decrement cancels the loop's increment, so the row that slides into this
                // position is not skipped.
                pendientes.removeAt(p--);
                continue;
            }
            const TTerminos t = LeerTerminos(origen);
            // The first row not yet invoiced sets the terms; the first one that differs ends the
            // group and opens a later one.
            if (d.Filas.isEmpty())
                d.Terminos = t;
            else if (!(t == d.Terminos))
                break;
            d.Filas.append(pendientes[p]);
        }
        // A missing source ends the whole run before this group is written; destinations of
        // earlier passes stay stored.
        if (falta) {
            resultado.Interrumpida = true;
            Avisar(cv.Aviso, mensajes);
            break;
        }
        // The rows looked at were all invoiced already and have left the queue, so the next pass
        // still advances.
        if (d.Filas.isEmpty()) {
            Avisar(cv.Aviso, mensajes);
            continue;
        }

        QString numero, fallo;
        QList<int> hechas; // rows marked, in selection order
        QList<int> descartadas; // rows done without being marked
        bool escrito = false;
        try {
            // Everything up to Confirmar belongs to this group. On an exception it is destroyed
            // before a catch block runs, so TrasDescartar works with the group already closed.
            db::WriteGroup grupo(DirDatos);
            numero = s.SiguienteNumero();

            // Holding the sources, in number order.
            QList<int> porNumero = d.Filas;
            // Overlapping selections made in different orders take their sources in the same
            // sequence, which keeps two workstations from waiting on each other crosswise.
            std::sort(porNumero.begin(), porNumero.end(), [&filas](int a, int b) {
                return AjustarAncho(filas[a].Numero, 10) < AjustarAncho(filas[b].Numero, 10);
            });
            QList<int> marcadas;
            for (int f : porNumero) {
                if (!buscar(filas[f].Numero)) {
                    resultado.Interrumpida = true;
                    throw TDestinoRechazado{TextoNoEncontrado(filas[f].Numero)};
                }
                // The edit comes before the checks: the first reading held nothing, so the flag
                // and the terms count only when read again with the record in edit.
                EditarConEspera(origen);
                if (Logico(origen, kFACTURADO)) {
                    origen.cancel();
                    mensajes << TextoYaFacturado(filas[f].Numero, false);
                    descartadas.append(f);
                    continue;
                }
                if (!(LeerTerminos(origen) == d.Terminos)) {
                    // Changed at another workstation since it was listed: it waits for a
                    // destination of its own.
                    origen.cancel();
                    continue;
                }
                origen.fieldByName(kFACTURADO).setAsBoolean(true);
                origen.post();
                marcadas.append(f);
            }
            // Goes back from number order to selection order: choosing 7 and then 3 marks 3 first
            // but writes the lines of 7 first.
            for (int f : d.Filas)
                if (marcadas.contains(f))
                    hechas.append(f);
            // Nothing was marked. With no message and Todas false, rows whose terms changed stay
            // in the queue and are read again on the next pass.
            if (hechas.isEmpty())
                throw TDestinoRechazado{QString(), false};

            // The sources' lines, in selection order.
            TLineasPendientes lista;
            QList<TLineaStock> movimientos;
            QHash<QString, QVariant> copia;
            QList<TTipoIVA> recargos;
            bool euro = true, todoPagado = true;
            TMoneda moneda = moEuros;
            QDate opera;
            double pagado = 0;
            for (int f : hechas) {
                buscar(filas[f].Numero);
                resultado.UltimoOrigen = Texto(origen, kNUMERO);
                // The first source supplies the copied fields, the currency and the surcharges;
                // amounts of later sources are converted to that currency.
                if (copia.isEmpty()) {
                    for (const QString &c : CamposCopiados(cv.TipoDestino))
                        if (const db::Field *campo = origen.findField(c))
                            copia.insert(c, campo->value());
                    euro = Logico(origen, QStringLiteral("EURO"));
                    moneda = euro ? moEuros : moPesetas;
                    recargos = RecargosDeCabecera(origen);
                }
                const QDate o = origen.fieldByName(QStringLiteral("FECHAOPERA")).asDate();
                // Keeps the latest operation date among the sources, ignoring empty ones.
                if (o.isValid() && (!opera.isValid() || o > opera))
                    opera = o;
                const bool euroOrigen = Logico(origen, QStringLiteral("EURO"));
                const double pendiente = Numero(origen, QStringLiteral("PENDIENTE"));
                if (pendiente != 0)
                    todoPagado = false;
                // What was paid is the amount due less what is pending: 100 with 40 pending gives
                // 60. It is worked out in the source's currency before any conversion.
                double parte = TotalEnMonedaDocumento(origen, mtAPagar) - pendiente;
                if (euroOrigen != euro)
                    parte = RedondearImporte(moneda, ConvertirMoneda(euroOrigen, euro, parte));
                if (!ImportesIguales(parte, 0))
                    pagado += parte;

                const QString numOrigen = Texto(origen, kNUMERO);
                if (!SinCabeceras) {
                    QString plantilla =
                        FormatosCabeceras[size_t(IndiceCabeceras(cv.TipoOrigen))].left(40);
                    // An empty template means the built-in separator; %1 takes the source number
                    // and %2 its date.
                    if (plantilla.isEmpty())
                        plantilla = QStringLiteral("===== ") + PalabraOrigen(cv.TipoOrigen) +
                                    QStringLiteral(" nº %1 de %2 =====");
                    TLinMem sep;
                    sep.Comentario = true;
                    sep.Concepto =
                        ExpandirPlantilla(plantilla, NumeroConSerie(numOrigen),
                                          FechaATexto(origen.fieldByName(kFECHA).asDate()));
                    AnadirLineaPendiente(lista, sep, ResumirArticulos);
                }
                // Lines are numbered from 1 without gaps, so the first key not found marks the end
                // of the document.
                for (int k = 1; k <= 9999; ++k) {
                    if (!s.Lineas.findKey({ClaveLinea(letraO, numOrigen, k)}))
                        break;
                    const db::Table &l = s.Lineas;
                    TLinMem m;
                    m.Codigo = Texto(l, QStringLiteral("CODIGO"));
                    m.Concepto = Texto(l, QStringLiteral("CONCEPTO"));
                    m.Clave = ClaveDeLinea(l);
                    m.Comentario = Logico(l, QStringLiteral("COMENTARIO"));
                    m.IVA = Numero(l, QStringLiteral("IVA"));
                    m.Descuento = Numero(l, QStringLiteral("DESCUENTO"));
                    m.Precio =
                        ConvertirMoneda(euroOrigen, euro, Numero(l, QStringLiteral("PRECIO")));
                    m.Cantidad = Numero(l, QStringLiteral("CANTIDAD"));
                    // With the flag set the stock has already moved; clearing it here leaves the
                    // movement to the new line and avoids counting it twice. Otherwise the
                    // movement is gathered and posted below.
                    if (Logico(l, QStringLiteral("VALESTOCK"))) {
                        // The new line takes over the stock this line moved.
                        EditarConEspera(s.Lineas);
                        s.Lineas.fieldByName(QStringLiteral("VALESTOCK")).setAsBoolean(false);
                        s.Lineas.post();
                    } else if (!m.Comentario) {
                        movimientos.append(LeerLineaStock(l));
                    }
                    AnadirLineaPendiente(lista, m, ResumirArticulos);
                }
            }
            const bool ivaIncluido = copia.value(QStringLiteral("IVAINCL")).toBool();
            // Articles are updated in code order whatever the selection; the stable sort keeps
            // movements of one article in the order they were read.
            std::stable_sort(movimientos.begin(), movimientos.end(),
                             [](const TLineaStock &a, const TLineaStock &b) {
                                 return a.Codigo.trimmed() < b.Codigo.trimmed();
                             });
            for (const TLineaStock &m : movimientos) {
                // Orders bring goods in as purchases; the other kinds take them out.
                if (pedidos)
                    DM1->EntradaStock(m, ModificarCompra, ivaIncluido, true);
                else
                    DM1->SalidaStock(m, true);
            }

            // The destination's lines and totals.
            QList<TLineaTotales> totalesLineas;
            // Numbers start at 1 and have no gaps, as the reading loop above needs if this
            // document is converted later. Each call also returns the figures for the totals.
            for (qsizetype i = 0; i < lista.size(); ++i)
                totalesLineas.append(
                    EscribirLinea(s.Lineas, letraD, numero, int(i + 1), lista[i], hoy, euro));
            TCalculoTotales calculo;
            TOpcionesTotales &o = calculo.Opciones;
            o.Moneda = moneda;
            o.Descuento = d.Terminos.Descuento;
            o.IVAIncluido = d.Terminos.IVAIncluido;
            o.Recargo = d.Terminos.Recargo;
            o.Retiene = d.Terminos.Retencion != 0;
            o.Retencion = d.Terminos.Retencion;
            o.RetencionSobreTotal = RetencionSobreTotal;
            o.NombreTipo = QStringLiteral("documento");
            o.RecargosDocumento = recargos;
            const TTotalesDocumento previo = CalcularTotales(totalesLineas, o);
            // Totals that cannot be stored reject the destination before its header is added; the
            // lines, marks and stock already written belong to the same group.
            if (!previo.Almacenable())
                throw TDestinoRechazado{previo.MensajeError()};
            const TTotalesDocumento &tot = calculo.Calcula(totalesLineas);
            const double total = tot.Total;
            // Fully paid sources give exactly 0, even if the joint total differs from the sum of
            // their totals by rounding.
            const double pendiente = todoPagado ? 0 : RedondearImporte(moneda, total - pagado);

            // The header.
            db::Table &c = s.Cabecera;
            c.append();
            c.fieldByName(kNUMERO).setAsString(numero);
            c.fieldByName(kFECHA).setAsDate(hoy);
            for (auto it = copia.cbegin(); it != copia.cend(); ++it)
                if (db::Field *f = c.findField(it.key()))
                    f->setValue(it.value());
            if (db::Field *f = c.findField(QStringLiteral("SINCONT")))
                f->setAsBoolean(false);
            // A new delivery note starts as not invoiced, so it can be listed for a later
            // conversion.
            if (cv.TipoDestino == tdAlbaranes)
                c.fieldByName(kFACTURADO).setAsBoolean(false);
            // Delivery notes hand on their latest operation date, and the field is cleared if none
            // had one; other sources take the conversion date.
            const QDate fechaOpera = cv.TipoOrigen == tdAlbaranes ? opera : hoy;
            if (fechaOpera.isValid())
                c.fieldByName(QStringLiteral("FECHAOPERA")).setAsDate(fechaOpera);
            else
                c.fieldByName(QStringLiteral("FECHAOPERA")).clear();
            // The totals must be in the header before it is posted.
            calculo.GuardarDatosContables(c, pendiente);
            c.post();

            // Its instalments.
            if (!(todoPagado && BorrarPlazos)) {
                const QString abrev =
                    cv.TipoDestino == tdAlbaranes ? QStringLiteral("alb") : QStringLiteral("fra");
                const QString ref = ReferenciaPlazos(letraD, numero);
                const QString conSerie = NumeroConSerie(numero);
                // From here amounts are integer currency units, so the instalments add up to the
                // total with no floating-point remainder.
                const qint64 totalU = Unidades(moneda, total);
                // The document goes in as a negative amount and payments and instalments as
                // positive ones, so a full set sums to zero: -100 + 40 + 30 + 30.
                EscribirPlazo(s.Plazos, ref, MarcaDocumento, hoy,
                              QStringLiteral("Importe ") + abrev + QStringLiteral(". ") + conSerie,
                              -Importe(moneda, totalU), euro);
                // When all is paid the total itself is used, not the sum of the parts, so nothing
                // remains to split.
                qint64 pagadoU = todoPagado ? totalU : Unidades(moneda, pagado);
                if (pagadoU != 0)
                    EscribirPlazo(s.Plazos, ref, MarcaPagado, hoy,
                                  QStringLiteral("Pagado en ") + PalabraOrigen(cv.TipoOrigen),
                                  Importe(moneda, pagadoU), euro);
                const TTerminosPago terminos =
                    LeerTerminosPago(copia.value(QStringLiteral("FORMAPAGO")).toString());
                // An error in the payment terms is told but does not stop the conversion; the
                // instalments come from whatever terms were read.
                if (!terminos.Error.isEmpty())
                    mensajes << terminos.Error;
                const QString diasPago = copia.value(QStringLiteral("DIASPAGO")).toString();
                const QString plantilla =
                    FormatosPlazos[size_t(IndicePlazos(cv.TipoDestino))].left(26);
                qint64 resto = totalU - pagadoU;
                const qsizetype n = terminos.Plazos.size();
                for (qsizetype i = 0; i < n && resto != 0; ++i) {
                    // Each share is taken from what remains, and the last takes the rest: 100
                    // units in 3 give 33, then 67 / 2 = 34, then 33.
                    qint64 importe = i + 1 == n ? resto : Dividir(resto, n - i);
                    // A share that rounds to 0 becomes one unit with the sign of the rest: 2 units
                    // in 5 instalments give 1 and 1, and the loop then ends.
                    if (importe == 0)
                        importe = resto < 0 ? -1 : 1;
                    resto -= importe;
                    const QString concepto =
                        plantilla.isEmpty()
                            ? QStringLiteral("Plazo nº %1 %2. %3").arg(i + 1).arg(abrev, conSerie)
                            : ExpandirPlantilla(plantilla, QString::number(i + 1), conSerie);
                    EscribirPlazo(s.Plazos, ref, QString(),
                                  CalcularVencimiento(hoy, terminos.Plazos[i], diasPago), concepto,
                                  Importe(moneda, importe), euro);
                }
            }
            // A text returned here is told as a message, but the destination still counts as
            // written; only an exception leaves escrito false.
            fallo = Confirmar(grupo);
            escrito = true;
        } catch (const TDestinoRechazado &r) {
            s.TrasDescartar(origen);
            if (!r.Mensaje.isEmpty())
                mensajes << r.Mensaje;
            // The marks went with the rejected group, so these rows must not count as converted.
            hechas.clear();
            // With Todas the whole group leaves the queue, or the same refusal would repeat on
            // every pass; without it, rows not yet discarded are tried again.
            if (r.Todas)
                for (int f : d.Filas)
                    if (!descartadas.contains(f))
                        descartadas.append(f);
        } catch (...) {
            s.TrasDescartar(origen);
            // Messages gathered so far are told before the error goes on to the caller.
            Avisar(cv.Aviso, mensajes);
            throw;
        }
        if (escrito) {
            resultado.Destinos.append(numero);
            for (int f : hechas)
                resultado.Convertidos.append(filas[f].Numero);
        }
        // Rows set aside because their terms changed are in neither list, so they remain for
        // another destination.
        for (int f : hechas + descartadas)
            pendientes.removeAll(f);
        if (!fallo.isEmpty())
            mensajes << fallo;
        // Told once the group is closed, so a message waiting for the user holds no records.
        Avisar(cv.Aviso, mensajes);
        // Printing follows the writing, so it works on a stored document; expenses are not
        // printed.
        if (escrito && cv.TipoDestino != tdGastos)
            ImprimirSinFallo(cv.Imprimir, numero);
        // Set when a source vanished between the first reading and the edit; the remaining rows
        // are left unconverted.
        if (resultado.Interrumpida)
            break;
    }
    return resultado;
}

// ---- After a run ----

TPosicionarVentana FijarPosicionarVentana(TPosicionarVentana posicionar)
{
    // The previous function goes back to the caller, who can restore it with a second call.
    TPosicionarVentana anterior = std::move(Posicionar());
    Posicionar() = std::move(posicionar);
    return anterior;
}

void AnunciarConversion(int tipoOrigen, int tipoDestino, const QString &serie,
                        const TResultadoConversion &resultado)
{
    try {
        EnviarSerie(tipoOrigen, serie);
        EnviarSerie(tipoDestino, serie);
        for (const QString &nombre : {TablaCabecera(tipoOrigen), TablaCabecera(tipoDestino),
                                      TablaLineas(), TablaPlazos()}) {
            db::Table t;
            // Opened read-only, just to tell ReabrirVistasTabla which table's views to reopen.
            t.open(DirDatos, nombre, QString(), db::Table::Access::ReadOnly);
            ReabrirVistasTabla(t);
        }
        // An empty function means no window is to be positioned. Otherwise the last destination is
        // shown first and then the last source, each only if the run produced one.
        if (Posicionar()) {
            if (!resultado.Destinos.isEmpty())
                Posicionar()(tipoDestino, resultado.Destinos.last());
            if (!resultado.UltimoOrigen.isEmpty())
                Posicionar()(tipoOrigen, resultado.UltimoOrigen);
        }
    } catch (...) {
        // The documents are stored; a view that cannot be refreshed shows them when reopened.
    }
}
