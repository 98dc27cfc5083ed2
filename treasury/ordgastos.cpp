// Renumbering of expenses: see ordgastos.h.
#include "treasury/ordgastos.h"

#include "core/comun.h"
#include "core/series.h"
#include "core/textos.h"
#include "documents/tiposdocumento.h"
#include "platform/db/error.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>

namespace {

// One hook for the whole process; while it is null, the calls to Etapa do nothing.
void (*etapa_)(int) = nullptr;

void Etapa(int n)
{
    if (etapa_)
        etapa_(n);
}

const QString kNUMERO = QStringLiteral("NUMERO");
const QString kFECHA = QStringLiteral("FECHA");
const QString kRFALIN = QStringLiteral("RFALIN");
const QString kREFERENCIA = QStringLiteral("REFERENCIA");
const QString kCONCEPTO = QStringLiteral("CONCEPTO");
const QString kFACTURA = QStringLiteral("FACTURA");

// One expense to renumber and the records that refer to it.
struct Gasto {
    // The record number is the way back to the row when writing, since the NUMERO it was found by
    // changes during the run.
    quint32 registro = 0;
    QString antiguo, nuevo; // NUMERO, ten characters
    // Record numbers in CONTENI, PLAZOS and BIENES, gathered before the first write.
    QList<quint32> lineas, plazos, bienes;
};

ResultadoOrdenarGastos Fin(FinOrdenarGastos fin, const QString &mensaje = QString())
{
    ResultadoOrdenarGastos r;
    r.fin = fin;
    r.mensaje = mensaje;
    return r;
}

// Opens a table exclusively on a tag; false (and the message) when another cursor holds it.
bool AbrirExclusiva(db::Table &tabla, const QString &nombre, const QString &etiqueta,
                    QString &mensaje)
{
    // Name, tag and exclusive mode are set before open, which is the call that applies them and
    // can fail.
    tabla.setDatabaseName(DirDatos);
    tabla.setTableName(nombre);
    tabla.setIndexName(etiqueta);
    tabla.setExclusive(true);
    try {
        tabla.open();
        return true;
    } catch (const db::EngineError &e) {
        // Only a file in use gets the advice to close other programs; any other failure passes on
        // the engine's own message.
        if (e.code() != db::ErrorCode::FileInUse) {
            mensaje = e.message();
            return false;
        }
        mensaje = QStringLiteral("Ha sido imposible abrir el archivo ") + nombre +
                  QStringLiteral(" en modo exclusivo.\r\rCompruebe que ninguna otra aplicación o "
                                 "usuario lo tiene abierto.");
        return false;
    }
}

QString Campo(const db::Table &t, const QString &nombre)
{
    return t.fieldByName(nombre).asString();
}

// The records whose key, trimmed, equals `clave` (nearest search, then while equal).
QList<quint32> Iguales(db::Table &t, const QString &campo, const QString &clave)
{
    // The active tag must be the one on `campo`, because equal keys are neighbours only there.
    // Both sides are trimmed, so padding does not matter, and the cursor ends past the last match.
    QList<quint32> registros;
    t.findNearest({clave});
    while (!t.eof() && Campo(t, campo).trimmed() == clave.trimmed()) {
        registros.append(t.recNo());
        t.next();
    }
    return registros;
}

QList<quint32> Lineas(db::Table &t, const QString &numero)
{
    // The first 11 characters of RFALIN, a letter and the ten of the number, name the document;
    // what follows belongs to the line itself. The field is padded back to 11 in case the read
    // dropped trailing spaces.
    QList<quint32> registros;
    const QString prefijo = PrefijoLineas(u'G', numero);
    t.findNearest({prefijo});
    while (!t.eof() && AjustarAncho(Campo(t, kRFALIN).left(11), 11) == prefijo) {
        registros.append(t.recNo());
        t.next();
    }
    return registros;
}

void Poner(db::Table &t, quint32 registro, const QString &campo, const QString &valor)
{
    // Moves the cursor to the record before editing, so callers must not rely on the table's
    // position afterwards.
    t.setRecNo(registro);
    t.edit();
    t.fieldByName(campo).setAsString(valor);
    t.post();
}

} // namespace

void FijarEtapaOrdenarGastos(void (*etapa)(int)) { etapa_ = etapa; }

int AnoDeOrdenar(int valor)
{
    if (valor >= 0 && valor <= 80)
        return 2000 + valor;
    if (valor >= 81 && valor <= 99)
        return 1900 + valor;
    return valor;
}

ResultadoOrdenarGastos OrdenarGastos(int ano, const QString &serieTecleada, const QString &inicial)
{
    // Padded to three characters because it is compared with the first three of each NUMERO and
    // glued in front of each new number.
    const QString serie = AjustarAncho(serieTecleada, 3);
    const QString digito(DigitoActividad);
    db::Table gastos, lineas, plazos, bienes;
    QString mensaje;
    // A company that never recorded a capital good may lack its table.
    const bool conBienes =
        db::tableExists(DirDatos, QStringLiteral("BIENES") + digito + QStringLiteral(".DBF"));
    // The chain stops at the first table that fails, whose call has filled `mensaje`. BIENES takes
    // part only when it exists.
    if (!AbrirExclusiva(gastos, QStringLiteral("GASTOS") + digito + QStringLiteral(".DBF"), kFECHA,
                        mensaje) ||
        !AbrirExclusiva(lineas, QStringLiteral("CONTENI") + digito + QStringLiteral(".DBF"),
                        kRFALIN, mensaje) ||
        !AbrirExclusiva(plazos, QStringLiteral("PLAZOS") + digito + QStringLiteral(".DBF"),
                        kREFERENCIA, mensaje) ||
        (conBienes &&
         !AbrirExclusiva(bienes, QStringLiteral("BIENES") + digito + QStringLiteral(".DBF"),
                         kFACTURA, mensaje)))
        return Fin(FinOrdenarGastos::EnUso, mensaje);

    try {
        // The year's expenses of the series, in date order.
        QList<Gasto> lista;
        // Records that will all receive a new number, so a number one of them holds now does not
        // count as taken.
        QSet<quint32> delAno;
        // The table is on its FECHA tag: the walk starts at 1 January, and the first date of
        // another year ends it.
        gastos.findNearest({QDate(ano, 1, 1)});
        while (!gastos.eof()) {
            const QDate fecha = gastos.fieldByName(kFECHA).asDate();
            if (!fecha.isValid() || fecha.year() != ano)
                break;
            const QString numero = AjustarAncho(Campo(gastos, kNUMERO), 10);
            if (numero.left(3) == serie) {
                Gasto g;
                g.registro = gastos.recNo();
                g.antiguo = numero;
                lista.append(g);
                delAno.insert(g.registro);
            }
            gastos.next();
        }
        // Leaving here, as with the checks below, happens before any write.
        if (lista.isEmpty())
            return Fin(FinOrdenarGastos::SinGastos, QStringLiteral("No hay gastos en ese año."));

        // The new numbers: room for all of them, none held by an expense of another year. Only
        // the number part counts up: a series of digits is never carried into.
        gastos.setIndexName(kNUMERO);
        // Iguales needs the NUMERO tag just selected; the earlier walk needed FECHA, which is why
        // the tag changes midway.
        QString numero = inicial.trimmed();
        for (int i = 0; i < lista.size(); ++i) {
            if (i > 0)
                numero = IncrementarCodigo(numero);
            // An empty text means either an empty initial number or no digits left to count with;
            // the run ends before anything is written.
            if (numero.isEmpty())
                return Fin(FinOrdenarGastos::Corto,
                           QStringLiteral(
                               "El número inicial es demasiado corto.\r\rImposible reordenar."));
            const QString nuevo = AjustarAncho(serie + numero, 10);
            // With 1 becoming 2 and 2 becoming 3, number 2 is held by a member of the list and is
            // accepted; the same number on an expense outside the list stops the run.
            for (const quint32 r : Iguales(gastos, kNUMERO, nuevo))
                if (!delAno.contains(r))
                    return Fin(FinOrdenarGastos::Solapamiento,
                               QStringLiteral("Solapamiento en el gasto nº ") +
                                   NumeroConSerie(nuevo).trimmed() +
                                   QStringLiteral(".\rEsa factura no es del año ") +
                                   QString::number(ano) +
                                   QStringLiteral(".\r\rImposible reordenar."));
            lista[i].nuevo = nuevo;
        }

        // What refers to each expense, read before anything is rewritten.
        for (Gasto &g : lista) {
            // Reading these while writing would mix documents: with 1 becoming 2 and 2 becoming 3,
            // the lines just moved to 2 would also be found for the second expense.
            g.lineas = Lineas(lineas, g.antiguo);
            g.plazos = Iguales(plazos, kREFERENCIA, ReferenciaPlazos(u'G', g.antiguo));
            // BIENES keeps its source invoice in the form NumeroConSerie gives, trimmed, so it is
            // searched and rewritten in that form rather than as the padded key.
            if (conBienes)
                g.bienes = Iguales(bienes, kFACTURA, NumeroConSerie(g.antiguo).trimmed());
        }
        Etapa(1);

        // Opened after the last check that can refuse the run, so those refusals never leave a
        // group half written.
        db::WriteGroup grupo(DirDatos);
        for (const Gasto &g : lista) {
            if (g.nuevo == g.antiguo)
                continue;
            Poner(gastos, g.registro, kNUMERO, g.nuevo);
            const QString prefijo = PrefijoLineas(u'G', g.nuevo);
            for (const quint32 r : g.lineas) {
                // The cursor must stand on this line before the call below, whose argument reads
                // its RFALIN. Only the first 11 characters are replaced; the rest, from position
                // 11 on, is kept.
                lineas.setRecNo(r);
                Poner(lineas, r, kRFALIN, prefijo + Campo(lineas, kRFALIN).mid(11));
            }
            const QString antes = QuitarSerie(g.antiguo).trimmed();
            const QString despues = QuitarSerie(g.nuevo).trimmed();
            for (const quint32 r : g.plazos) {
                plazos.setRecNo(r);
                QString concepto = Campo(plazos, kCONCEPTO);
                // An empty old number is barred because indexOf finds an empty text at position 0,
                // and the new number would be inserted at the front of the concept.
                const qsizetype en = antes.isEmpty() ? -1 : concepto.indexOf(antes);
                if (en >= 0)
                    concepto.replace(en, antes.size(), despues);
                // Both fields change within one edit and post, so reference and concept are stored
                // together.
                plazos.edit();
                plazos.fieldByName(kREFERENCIA).setAsString(ReferenciaPlazos(u'G', g.nuevo));
                plazos.fieldByName(kCONCEPTO).setAsString(concepto);
                plazos.post();
            }
            for (const quint32 r : g.bienes)
                Poner(bienes, r, kFACTURA, NumeroConSerie(g.nuevo).trimmed());
        }
        Etapa(2);
        grupo.commit();
        ResultadoOrdenarGastos r = Fin(FinOrdenarGastos::Ordenado);
        // Counts the whole list, including expenses whose number stayed as it was.
        r.gastos = int(lista.size());
        return r;
    } catch (const db::EngineError &e) {
        return Fin(FinOrdenarGastos::Error,
                   e.message() + QStringLiteral("\r\rNo se ha cambiado ningún gasto."));
    } catch (const std::exception &e) {
        return Fin(FinOrdenarGastos::Error,
                   QString::fromUtf8(e.what()) +
                       QStringLiteral("\r\rNo se ha cambiado ningún gasto."));
    }
}
