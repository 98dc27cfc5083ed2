/*
 * Searches the pending instalments of the income invoices, marks them as paid or reopens them, and
 * creates the remittance file for the bank. The searches give rows whose link joins invoice number
 * and record number; marking follows that link, checks that the record is still what the row
 * shows, and moves the invoice's PENDIENTE in the same group of writes. A remittance goes in fixed
 * order: contents in memory, note on disk, temporary file, marks, final name, note removed. If
 * that is cut short, the note lets ResolverRemesaInterrumpida finish or drop the file according to
 * the marks.
 */
#include "treasury/recibos.h"

#include "core/basico.h"
#include "core/bloqueored.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/reloj.h"
#include "core/series.h"
#include "core/textos.h"
#include "treasury/remesainterno.h"
#include "treasury/textobanco.h"

#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString kTIPO = QStringLiteral("TIPO");
const QString kFECHA = QStringLiteral("FECHA");
const QString kCONCEPTO = QStringLiteral("CONCEPTO");
const QString kIMPORTE = QStringLiteral("IMPORTE");
const QString kEURO = QStringLiteral("EURO");
const QString kREFERENCIA = QStringLiteral("REFERENCIA");
const QString kPENDIENTE = QStringLiteral("PENDIENTE");

// Created on first use and returned by reference, so that FijarEtapaRemesa can swap its contents.
TEtapaRemesa &EtapaRemesa()
{
    static TEtapaRemesa etapa;
    return etapa;
}

void Etapa(int n)
{
    if (EtapaRemesa())
        EtapaRemesa()(n);
}

// Built on each call from the current DigitoActividad, not once like the constants above.
QString TablaPlazos() { return QStringLiteral("PLAZOS") + DigitoActividad; }
QString TablaIngresos() { return QStringLiteral("INGRESO") + DigitoActividad; }

QString Texto(const db::Table &t, const QString &campo) { return t.fieldByName(campo).asString(); }

// The fields of an open PLAZOS, looked up once for a whole walk or run.
struct CamposPlazo {
    // Holds references to the table's own fields: the table must be open beforehand and outlive
    // this object. The loops build it once and read each new record through it after moving the
    // cursor.
    explicit CamposPlazo(const db::Table &t)
            : referencia(t.fieldByName(kREFERENCIA)), tipo(t.fieldByName(kTIPO)),
              fecha(t.fieldByName(kFECHA)), concepto(t.fieldByName(kCONCEPTO)),
              importe(t.fieldByName(kIMPORTE)), euro(t.fieldByName(kEURO))
    {
    }
    // The amount as the rows show it and as EsElListado compares it, whatever currency the
    // instalment is kept in.
    double Euros() const { return EnEuros(importe.asFloat(), euro.asBoolean()); }
    db::Field &referencia, &tipo, &fecha, &concepto, &importe, &euro;
};

// A row of the current instalment, its invoice's fiscal name given.
ReciboRemesa FilaDePlazo(const db::Table &plazos, const CamposPlazo &c, const QString &nombreF)
{
    ReciboRemesa r;
    r.vencimiento = c.fecha.asDate();
    r.nombre = nombreF.trimmed();
    r.concepto = c.concepto.asString().trimmed();
    r.importe = FormatoImporte(moEuros, c.Euros());
    // Position 0 of REFERENCIA is the document's letter, so the number is taken from position 1.
    // The record number lets the marking come back to this very row.
    r.enlacePlazo = EnlacePlazo(c.referencia.asString().mid(1, 10), plazos.recNo());
    return r;
}

bool SinCuenta(const db::Table &factura)
{
    // Lacking either the CCC or the BIC is enough. A CCC made only of spaces counts as empty.
    return Texto(factura, QStringLiteral("CCC")).remove(u' ').isEmpty() ||
           Texto(factura, QStringLiteral("BIC")).trimmed().isEmpty();
}

QString FacturaPerdida(const QString &numero)
{
    return QStringLiteral("La factura nº ") + NumeroConSerie(numero) +
           QStringLiteral(" no se encuentra");
}

// Whether the current instalment is still the one the row lists (its amount as shown, in
// cents).
bool EsElListado(const CamposPlazo &c, const ReciboRemesa &r)
{
    // A record number alone does not prove identity, so number, date, concept and amount must all
    // agree. Amounts are compared as whole cents, 123.45 on both sides giving 12345, which avoids
    // comparing doubles; a text that cannot be read as an amount counts as different. The paid
    // mark is left to the callers.
    qint64 centimos = 0;
    const QString referencia = c.referencia.asString();
    return referencia.startsWith(u'F') &&
           AjustarAncho(referencia.mid(1), 10) == AjustarAncho(NumeroDeEnlace(r.enlacePlazo), 10) &&
           c.fecha.asDate() == r.vencimiento &&
           c.concepto.asString().trimmed() == r.concepto.trimmed() &&
           textobanco::LeerCentimos(r.importe, centimos) && centimos == qRound64(c.Euros() * 100);
}

QString Describir(const ReciboRemesa &r)
{
    // The four texts go in through a single arg call, so a "%1" typed inside a concept is not
    // taken for a placeholder.
    return QStringLiteral("El plazo \"%1\" de la factura %2 (%3, %4)")
        .arg(r.concepto.trimmed(), NumeroConSerie(NumeroDeEnlace(r.enlacePlazo)),
             FechaATexto(r.vencimiento), r.importe);
}

// The linked rows in record-number order: every run takes its records in this order.
QList<const ReciboRemesa *> Enlazados(const QList<ReciboRemesa> &recibos)
{
    // The pointers look into the caller's list, which must stay alive and unchanged while they are
    // used. Rows whose link holds no record number are left out.
    QList<const ReciboRemesa *> r;
    for (const ReciboRemesa &recibo : recibos)
        if (RegistroDeEnlace(recibo.enlacePlazo) != 0)
            r.append(&recibo);
    // With one common order, two stations marking overlapping lists reach the shared records in
    // the same sequence and do not end up each waiting for a record the other holds.
    std::stable_sort(r.begin(), r.end(), [](const ReciboRemesa *a, const ReciboRemesa *b) {
        return RegistroDeEnlace(a->enlacePlazo) < RegistroDeEnlace(b->enlacePlazo);
    });
    return r;
}

// Marks (or reopens) the instalments and moves their invoices' PENDIENTE, in one group. With
// `omitidos` a mark passes over what it cannot mark instead of refusing the run: an instalment
// no longer pending silently, one changed since the search (or whose invoice is gone) named there.
int CambiarMarcas(const QList<ReciboRemesa> &recibos, bool marcar, QStringList *omitidos = nullptr)
{
    const QList<const ReciboRemesa *> enlazados = Enlazados(recibos);
    if (enlazados.isEmpty())
        return 0;
    db::Table plazos, facturas;
    plazos.open(DirDatos, TablaPlazos());
    facturas.open(DirDatos, TablaIngresos(), QStringLiteral("NUMERO"));
    // An exception thrown below leaves before commit, so instalments already posted in this run
    // are not kept without their invoices.
    db::WriteGroup grupo(DirDatos);
    const CamposPlazo c(plazos);
    db::Field &pendiente = facturas.fieldByName(kPENDIENTE);
    db::Field &euro = facturas.fieldByName(kEURO);

    // Summed by invoice so that each one is edited once: two instalments of 50 lower its PENDIENTE
    // by 100 in a single write.
    QMap<QString, double> cambios; // invoice NUMERO -> amount in the instalments' own currency
    int cambiados = 0;
    for (const ReciboRemesa *r : enlazados) {
        // A record number that can no longer be reached makes setRecNo throw; that counts as a
        // changed instalment, not as a failure of the run.
        bool encontrado = true;
        try {
            plazos.setRecNo(RegistroDeEnlace(r->enlacePlazo));
        } catch (const db::EngineError &) {
            encontrado = false;
        }
        if (encontrado) {
            // Edit comes before the comparison, so the row checked is the one held for writing;
            // comparing first would leave a gap in which another station could change it.
            EditarConEspera(plazos);
            encontrado = EsElListado(c, *r);
        }
        if (!encontrado) {
            // The row is in edit only when it was reached and then failed the comparison; after a
            // failed setRecNo there is nothing to cancel.
            if (plazos.state() != db::Table::State::Browse)
                plazos.cancel();
            // Reopening passes over what it no longer recognises, without naming it.
            if (!marcar)
                continue;
            if (omitidos) {
                omitidos->append(Describir(*r) +
                                 QStringLiteral(" ha cambiado o ya no existe desde que se buscó."));
                continue;
            }
            throw EQuantoria(Describir(*r) +
                             QStringLiteral(" ha cambiado o ya no existe desde que se buscó.\r"
                                            "Vuelva a buscar los plazos antes de continuar."));
        }
        const QString tipo = c.tipo.asString().trimmed();
        // Marking expects a blank TIPO and reopening expects "X". This keeps an instalment already
        // in the wanted state from moving the invoice's PENDIENTE a second time.
        if (tipo != (marcar ? QString() : QStringLiteral("X"))) {
            plazos.cancel();
            if (!marcar || omitidos)
                continue;
            throw EQuantoria(Describir(*r) +
                             QStringLiteral(" ya no está pendiente de pago: no puede cobrarse "
                                            "otra vez.\rVuelva a buscar los plazos antes de "
                                            "continuar."));
        }
        // In this mode the invoice is looked for before the mark is written, so that its absence
        // costs one row; the loop below would throw and undo the whole run.
        if (omitidos && !facturas.findKey({NumeroDeEnlace(r->enlacePlazo)})) {
            plazos.cancel();
            omitidos->append(QStringLiteral("La factura %1 no está en el fichero.")
                                 .arg(NumeroConSerie(NumeroDeEnlace(r->enlacePlazo))));
            continue;
        }
        c.tipo.setAsString(marcar ? QStringLiteral("X") : QString());
        plazos.post();
        // A number not yet in the map starts at 0, so the first instalment of an invoice needs no
        // separate case.
        cambios[NumeroDeEnlace(r->enlacePlazo)] += c.importe.asFloat();
        ++cambiados;
    }
    // Invoices after the instalments, by number (QMap's order).
    for (auto i = cambios.cbegin(); i != cambios.cend(); ++i) {
        if (!facturas.findKey({i.key()})) {
            // When reopening, the instalments stay reopened even if their invoice is gone; when
            // marking, the exception drops the whole group.
            if (!marcar)
                continue;
            throw EQuantoria(QStringLiteral("La factura %1 no está en el fichero.")
                                 .arg(NumeroConSerie(i.key())));
        }
        EditarConEspera(facturas);
        const TMoneda moneda = MonedaDeEuro(euro.asBoolean());
        // Marking subtracts and reopening adds back: 300 pending with instalments of 100 and 50
        // goes to 150, and returns to 300. Rounding in the invoice's currency removes the residue
        // of adding doubles, which would keep a settled invoice from reaching exactly 0.
        pendiente.setAsFloat(
            RedondearImporte(moneda, pendiente.asFloat() + (marcar ? -i.value() : i.value())));
        facturas.post();
    }
    grupo.commit();
    // Instalments changed, not invoices; rows passed over are not counted.
    return cambiados;
}

// ---- The note that follows a remittance run on this workstation ----

QString RutaNota() { return DirLocal + QStringLiteral("Remesa en curso.json"); }

// The note carries the data folder and the PLAZOS table name because the interrupted run may be
// resolved while another company or activity is current. The instalments go in as the rows show
// them, enough for EsElListado to recognise them later.
void EscribirNota(const DatosRemesa &datos, const QString &temporal,
                  const QList<ReciboRemesa> &recibos)
{
    QJsonArray plazos;
    for (const ReciboRemesa &r : recibos)
        if (RegistroDeEnlace(r.enlacePlazo) != 0)
            plazos.append(QJsonObject{{QStringLiteral("enlace"), r.enlacePlazo},
                                      {QStringLiteral("fecha"), FechaATexto(r.vencimiento)},
                                      {QStringLiteral("concepto"), r.concepto},
                                      {QStringLiteral("importe"), r.importe}});
    const QJsonObject nota{{QStringLiteral("fichero"), datos.fichero},
                           {QStringLiteral("temporal"), temporal},
                           {QStringLiteral("carpeta"), DirDatos},
                           {QStringLiteral("plazos"), TablaPlazos()},
                           {QStringLiteral("recibos"), plazos}};
    // QSaveFile replaces the note only on commit, so a cut while writing leaves no half-written
    // note.
    QSaveFile f(RutaNota());
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(nota).toJson()) < 0 || !f.commit())
        throw EQuantoria(QStringLiteral("No se ha podido anotar la remesa en \"%1\".\r%2")
                             .arg(RutaNota(), f.errorString()));
}

void BorrarNota() { QFile::remove(RutaNota()); }

} // namespace

// The number fills exactly ten characters, so no separator is needed: "A  0000012" and record 57
// give "A  000001257", which the two functions below split at position 10.
QString EnlacePlazo(const QString &numero, quint32 registro)
{
    return AjustarAncho(numero, 10) + QString::number(registro);
}

QString NumeroDeEnlace(const QString &enlace) { return enlace.left(10); }

// A link with nothing numeric after the tenth character gives 0, which the marking and the note
// treat as a row without an instalment.
quint32 RegistroDeEnlace(const QString &enlace)
{
    bool ok = false;
    const quint32 n = enlace.mid(10).toUInt(&ok);
    return ok ? n : 0;
}

// Pesetas are rounded to cents right after converting, 1000 pesetas giving 6.01 euros, so every
// later comparison sees the same figure.
double EnEuros(double importe, bool euro)
{
    return euro ? importe : RedondearImporte(moEuros, CambioMoneda(moPesetas, importe));
}

// Date, customer, concept, amount: the four texts and the order that TLRec expects in its rows.
QStringList TextosRecibo(const ReciboRemesa &r)
{
    return {r.vencimiento.toString(QStringLiteral("dd/MM/yy")), r.nombre, r.concepto, r.importe};
}

ResultadoBusqueda BuscarVencidos(const QDate &limite, bool ignorarSinCuenta)
{
    ResultadoBusqueda resultado;
    db::Table plazos, facturas;
    plazos.open(DirDatos, TablaPlazos(), {}, db::Table::Access::ReadOnly);
    facturas.open(DirDatos, TablaIngresos(), QStringLiteral("NUMERO"), db::Table::Access::ReadOnly);
    // The FECHA tag walks only the instalments up to the limit; when they are most of the table
    // (a limit near today), reading the table in record order is quicker, and the rows are put
    // in date order afterwards, as the tag would have given them.
    bool porFecha = false;
    if (plazos.indexNames().contains(kFECHA, Qt::CaseInsensitive)) {
        const quint32 total = plazos.recordCount();
        plazos.setIndexName(kFECHA);
        plazos.setRange({}, {limite});
        // With 10000 instalments, 4000 up to the limit keep the tag (8000 is less than 10000),
        // while 6000 lead to reading in record order.
        porFecha = plazos.recordCount() * 2 < total;
        if (!porFecha) {
            plazos.cancelRange();
            plazos.setIndexName(QString());
        }
    } else {
        // Not an error: the search goes on in record order and the caller learns that the tag is
        // lacking.
        resultado.sinIndiceFecha = true;
    }
    // Most instalments are paid: the letter and the mark are read from the record's bytes, and
    // only a pending invoice instalment is decoded.
    const CamposPlazo c(plazos);
    const db::Field &referencia = c.referencia;
    const db::Field &tipo = c.tipo;
    QString numero, nombre;
    bool hay = false, sinCuenta = false;
    for (plazos.first(); !plazos.eof(); plazos.next()) {
        // PLAZOS also holds the instalments of expenses, whose references start with G; only those
        // starting with F come from income invoices.
        const QByteArrayView letra = referencia.raw();
        const QByteArrayView marca = tipo.raw();
        if (letra.isEmpty() || letra[0] != 'F' || (!marca.isEmpty() && marca[0] != ' '))
            continue;
        const QDate fecha = c.fecha.asDate();
        // Needed even with the range above, since in record order nothing else bounds the dates.
        if (!fecha.isValid() || fecha > limite)
            continue;
        const QString n = AjustarAncho(referencia.asString().mid(1, 10), 10);
        // Consecutive instalments of one invoice share a single lookup. `numero` starts empty and
        // `n` is ten characters wide, so the first row always searches.
        if (n != numero) {
            numero = n;
            hay = facturas.findKey({n});
            if (hay) {
                nombre = Texto(facturas, QStringLiteral("NOMBREF"));
                sinCuenta = SinCuenta(facturas);
            }
        }
        if (!hay) {
            resultado.facturasPerdidas.append(FacturaPerdida(n));
            continue;
        }
        if (ignorarSinCuenta && sinCuenta) {
            // Tells the caller that rows were left out, which the list itself cannot show.
            resultado.ignorados = true;
            continue;
        }
        resultado.filas.append(FilaDePlazo(plazos, c, nombre));
    }
    // Reading by the tag already gives date order. The stable sort keeps instalments of the same
    // day in record order.
    if (!porFecha)
        std::stable_sort(resultado.filas.begin(), resultado.filas.end(),
                         [](const ReciboRemesa &a, const ReciboRemesa &b) {
                             return a.vencimiento < b.vencimiento;
                         });
    return resultado;
}

ResultadoBusqueda BuscarDeCliente(const QString &nombreFiscal, bool ignorarSinCuenta)
{
    ResultadoBusqueda resultado;
    db::Table plazos, facturas;
    plazos.open(DirDatos, TablaPlazos(), kREFERENCIA, db::Table::Access::ReadOnly);
    facturas.open(DirDatos, TablaIngresos(), QStringLiteral("NOMBREF"),
                  db::Table::Access::ReadOnly);
    const CamposPlazo c(plazos);
    const QString clave = AjustarAncho(nombreFiscal, 40);
    // A range with equal ends limits the walk to the invoices whose key matches this name.
    facturas.setRange({clave}, {clave});
    for (facturas.first(); !facturas.eof(); facturas.next()) {
        if (Texto(facturas, QStringLiteral("NOMBREF")).trimmed() != nombreFiscal.trimmed())
            continue; // the key compares without case and accents; the name must be the same
        if (ignorarSinCuenta && SinCuenta(facturas)) {
            // An invoice with nothing pending hides no instalment, so it does not raise the flag.
            if (facturas.fieldByName(kPENDIENTE).asFloat() != 0)
                resultado.ignorados = true;
            continue;
        }
        const QString numero = Texto(facturas, QStringLiteral("NUMERO"));
        const QString referencia = QStringLiteral("F") + AjustarAncho(numero, 10);
        // On the REFERENCIA tag this range holds just this invoice's instalments. It is replaced
        // for each invoice, so the rows come out grouped by invoice, not by date.
        plazos.setRange({referencia}, {referencia});
        for (plazos.first(); !plazos.eof(); plazos.next())
            if (c.tipo.asString().trimmed().isEmpty())
                resultado.filas.append(FilaDePlazo(plazos, c, nombreFiscal));
        plazos.cancelRange();
    }
    return resultado;
}

// All or nothing: the first instalment that changed or is no longer pending throws, and none is
// marked.
int MarcarPagados(const QList<ReciboRemesa> &recibos) { return CambiarMarcas(recibos, true); }

// Tolerant by contrast: what changed, or is not marked as paid, is passed over, and the result
// says how many were reopened.
int DeshacerPagados(const QList<ReciboRemesa> &recibos) { return CambiarMarcas(recibos, false); }

// Marks what it can. `omitidos` is appended to and not cleared, so earlier entries stay.
int MarcarImpresos(const QList<ReciboRemesa> &recibos, QStringList &omitidos)
{
    return CambiarMarcas(recibos, true, &omitidos);
}

// The fields of both tables, looked up once. Names ending in F after `numero` and `fecha` belong
// to the invoice, while `nombreF` is the customer's fiscal name; the references follow each
// table's cursor.
struct OrigenRemesaTablas::Campos {
    Campos(const db::Table &c, const db::Table &f)
            : codigo(c.fieldByName(QStringLiteral("CODIGO"))),
              nombreF(c.fieldByName(QStringLiteral("NOMBREF"))),
              cif(c.fieldByName(QStringLiteral("CIF"))), ccc(c.fieldByName(QStringLiteral("CCC"))),
              bic(c.fieldByName(QStringLiteral("BIC"))),
              numero(f.fieldByName(QStringLiteral("NUMERO"))), fecha(f.fieldByName(kFECHA)),
              cifF(f.fieldByName(QStringLiteral("CIF"))),
              cccF(f.fieldByName(QStringLiteral("CCC"))),
              bicF(f.fieldByName(QStringLiteral("BIC"))),
              direccionF(f.fieldByName(QStringLiteral("DIRECCIONF"))),
              ciudadF(f.fieldByName(QStringLiteral("CIUDADF")))
    {
    }
    db::Field &codigo, &nombreF, &cif, &ccc, &bic;
    db::Field &numero, &fecha, &cifF, &cccF, &bicF, &direccionF, &ciudadF;
};

OrigenRemesaTablas::OrigenRemesaTablas()
        : clientes_(std::make_unique<db::Table>()), facturas_(std::make_unique<db::Table>())
{
    clientes_->open(DirDatos, QStringLiteral("CLIENTE"), QStringLiteral("NOMBREF"),
                    db::Table::Access::ReadOnly);
    facturas_->open(DirDatos, TablaIngresos(), QStringLiteral("NUMERO"),
                    db::Table::Access::ReadOnly);
    // Built after both tables are open, since it takes references to their fields.
    campos_ = std::make_unique<Campos>(*clientes_, *facturas_);
}

// Defaulted here, where Campos is complete and can be deleted.
OrigenRemesaTablas::~OrigenRemesaTablas() = default;

QList<ClienteRemesa> OrigenRemesaTablas::clientesPorNombreFiscal(const QString &nombreFiscal)
{
    QList<ClienteRemesa> r;
    const Campos &c = *campos_;
    // The key finds the candidates and this exact text decides, so a name equal only without case
    // or accents is not returned.
    const QString buscado = nombreFiscal.trimmed();
    // Namesakes have equal keys, which sit together on the tag from the first one found.
    if (!clientes_->findKey({AjustarAncho(nombreFiscal, c.nombreF.size())}))
        return r;
    for (; !clientes_->eof() && c.nombreF.asString().trimmed() == buscado; clientes_->next())
        r.append({c.codigo.asString(), c.cif.asString(), c.ccc.asString(), c.bic.asString()});
    return r;
}

std::optional<FacturaRemesa> OrigenRemesaTablas::factura(const QString &numero)
{
    // The number is padded to the ten characters of the key; an invoice not found is an empty
    // result, not an exception.
    if (!facturas_->findKey({AjustarAncho(numero, 10)}))
        return std::nullopt;
    const Campos &c = *campos_;
    return FacturaRemesa{c.numero.asString(), c.fecha.asDate(),  c.cifF.asString(),
                         c.cccF.asString(),   c.bicF.asString(), c.direccionF.asString(),
                         c.ciudadF.asString()};
}

bool CrearRemesa(const DatosRemesa &datos, const QList<ReciboRemesa> &recibos, OrigenRemesa &origen,
                 QString &error)
{
    // The bank refuses a collection date already past; the writers would not know it.
    if (datos.formato == RemesaSEPA1914 && datos.fecha.isValid() && datos.fecha < Hoy()) {
        error = QStringLiteral("La fecha de cobro %1 es anterior a la de hoy: el banco "
                               "rechazaría el fichero.\rIndique una fecha de hoy en adelante.")
                    .arg(FechaATexto(datos.fecha));
        return false;
    }
    // The contents are composed whole in memory, so data the composer refuses leaves no note, no
    // file and no marks behind.
    QByteArray contenido;
    const bool compuesto = datos.formato == RemesaSEPA1914
                               ? ComponerFicheroSEPA(datos, recibos, origen, contenido, error)
                               : ComponerFicheroAEB(datos.formato == RemesaAEB58, datos, recibos,
                                                    origen, contenido, error);
    if (!compuesto)
        return false;

    const QString temporal = remesainterno::NombreTemporal(datos.fichero);
    try {
        // The note comes before the temporary file, so that a run cut at any later step can be
        // traced to that file and its instalments.
        EscribirNota(datos, temporal, recibos);
    } catch (const EQuantoria &e) {
        error = e.mensaje();
        return false;
    }
    Etapa(1);
    if (!remesainterno::EscribirTemporal(datos.fichero, temporal, contenido, error)) {
        // Nothing is marked yet, so there is nothing for a later session to resolve.
        BorrarNota();
        return false;
    }
    Etapa(2);
    try {
        // The commit inside this call decides the run: before it the file is dropped, after it the
        // file must be completed.
        MarcarPagados(recibos);
    } catch (const std::exception &e) {
        // Removing the file is right only while the marks are not stored; past the commit point it
        // would leave instalments paid with no file to present.
        if (!db::commitFailedAfterCommitPoint()) {
            QFile::remove(temporal);
            BorrarNota();
            // The program's and the engine's exceptions carry their text as QString; for any
            // other, what() is read in the local encoding.
            const auto *q = dynamic_cast<const EQuantoria *>(&e);
            const auto *d = dynamic_cast<const db::EngineError *>(&e);
            error = q ? q->mensaje() : d ? d->message() : QString::fromLocal8Bit(e.what());
            error = QStringLiteral("No se ha creado el fichero ni se ha marcado ningún plazo.\r") +
                    error;
            return false;
        }
        // Past the commit point the marks are stored (the journal completes them): so is the
        // file.
    }
    Etapa(3);
    // This false differs from the earlier ones: the instalments stay marked, and both the
    // temporary file and the note are kept.
    if (!remesainterno::DarNombre(temporal, datos.fichero, error)) {
        // The marks are stored; the note makes the next showing of the desk try again.
        error += QStringLiteral("\rLos plazos ya están marcados como pagados; el fichero está "
                                "completo con el nombre \"%1\".")
                     .arg(temporal);
        return false;
    }
    Etapa(4);
    // Removed last: a cut just before this leaves a note whose temporary file is gone, which the
    // next check simply discards.
    BorrarNota();
    return true;
}

// Returns the text to show the user, or an empty one when there is nothing to tell. The note
// survives the failures that a later call may overcome.
QString ResolverRemesaInterrumpida()
{
    QFile f(RutaNota());
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return QString();
    // A note that is not valid JSON gives an empty object, hence an empty `temporal`, and is
    // discarded below.
    const QJsonObject nota = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    const QString fichero = nota.value(QStringLiteral("fichero")).toString();
    const QString temporal = nota.value(QStringLiteral("temporal")).toString();
    if (temporal.isEmpty() || !QFileInfo::exists(temporal)) {
        BorrarNota(); // cut before the file was begun, or after it took its name
        return QString();
    }
    // The marks were committed when every instalment of the run is still "X".
    bool marcados = true;
    try {
        db::Table plazos;
        // Opens the folder and table written in the note, not those of the current company and
        // activity.
        plazos.open(nota.value(QStringLiteral("carpeta")).toString(),
                    nota.value(QStringLiteral("plazos")).toString(), QString(),
                    db::Table::Access::ReadOnly);
        const CamposPlazo c(plazos);
        for (const QJsonValue &v : nota.value(QStringLiteral("recibos")).toArray()) {
            const QJsonObject o = v.toObject();
            // Rebuilds the row as it was listed, so the same comparison used for marking decides
            // here. The customer's name is not needed for it.
            ReciboRemesa r;
            r.enlacePlazo = o.value(QStringLiteral("enlace")).toString();
            r.vencimiento = TextoAFecha(o.value(QStringLiteral("fecha")).toString());
            r.concepto = o.value(QStringLiteral("concepto")).toString();
            r.importe = o.value(QStringLiteral("importe")).toString();
            try {
                plazos.setRecNo(RegistroDeEnlace(r.enlacePlazo));
            } catch (const db::EngineError &) {
                marcados = false;
                break;
            }
            // One instalment that differs or lacks its "X" settles the matter, because the run
            // marks all of them in one group or none.
            if (!EsElListado(c, r) || c.tipo.asString().trimmed() != u"X") {
                marcados = false;
                break;
            }
        }
    } catch (const db::EngineError &e) {
        // The tables cannot be read now: the note stays for the next showing.
        return QStringLiteral("No se ha podido comprobar la remesa interrumpida del fichero "
                              "\"%1\".\r%2")
            .arg(fichero, e.message());
    }
    QString mensaje;
    if (marcados) {
        QString error;
        // When the name cannot be given, the note and the temporary file stay, so the next call
        // tries again.
        if (!remesainterno::DarNombre(temporal, fichero, error))
            return error;
        mensaje = QStringLiteral("La creación del fichero \"%1\" se interrumpió después de marcar "
                                 "sus plazos como pagados. El fichero se ha completado y ya está "
                                 "listo para presentar en su banco o caja.")
                      .arg(fichero);
    } else {
        // Without the marks the file would claim instalments that are still pending and could be
        // remitted again.
        QFile::remove(temporal);
        mensaje = QStringLiteral("La creación del fichero \"%1\" se interrumpió antes de marcar "
                                 "sus plazos como pagados: no se ha creado el fichero y los plazos "
                                 "siguen pendientes.")
                      .arg(fichero);
    }
    BorrarNota();
    return mensaje;
}

TEtapaRemesa FijarEtapaRemesa(TEtapaRemesa etapa)
{
    // After the swap the parameter holds the previous hook, which is returned so that the caller
    // can restore it.
    std::swap(EtapaRemesa(), etapa);
    return etapa;
}
