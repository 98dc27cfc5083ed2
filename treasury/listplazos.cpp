// Instalments paid or pending: see listplazos.h.
#include "treasury/listplazos.h"

#include "core/comun.h"
#include "core/series.h"
#include "core/textos.h"
#include "documents/tiposdocumento.h"
#include "platform/db/table.h"
#include "treasury/mayores.h"

#include <QByteArray>
#include <QHash>

namespace {

// A character field's stored bytes without the blanks (or zeros) that pad them.
QByteArrayView SinBlancos(const db::Field &f)
{
    // The view owns no bytes: chop() and sliced() only move its ends, so trimming a field for each
    // row copies nothing.
    QByteArrayView v = f.raw();
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\0'))
        v.chop(1);
    while (!v.isEmpty() && v.front() == ' ')
        v = v.sliced(1);
    return v;
}

} // namespace

// A tipo other than 1 or 2 gives F. LeerPlazos picks the header table with the same mapping, so
// the two must change together.
QChar LetraPlazos(int tipo) { return tipo == 1 ? u'G' : tipo == 2 ? u'A' : u'F'; }

TPlazosListado LeerPlazos(const TPeticionPlazos &p)
{
    const char letra = char(LetraPlazos(p.tipo).unicode());
    const int tipoDoc = p.tipo == 1 ? tdGastos : p.tipo == 2 ? tdAlbaranes : tdIngresos;
    const bool omitir = p.omitirPagados || !p.pagados;
    // Brought to ten characters and trimmed, the number takes the form in which the reference's
    // ten characters are compared below.
    const QString numero = p.numero.isEmpty() ? QString() : AjustarAncho(p.numero, 10).trimmed();
    const QString parte = NormalizarBusqueda(p.parte);
    const bool euros = p.moneda == moEuros;

    struct Cabecera {
        bool hay = false, facturado = false, pagado = false;
        QString nombre;
    };
    // Each document has several rows: its header is looked up once, by the stored bytes of its
    // number.
    QHash<QByteArray, Cabecera> leidas;
    db::Table plazos, cabeceras;
    plazos.open(DirDatos, TablaPlazos(), QStringLiteral("FECHA"), db::Table::Access::ReadOnly);
    cabeceras.open(DirDatos, TablaCabecera(tipoDoc), QStringLiteral("NUMERO"),
                   db::Table::Access::ReadOnly);
    // The fields are found once: a name looked up per row would cost more than the row.
    const db::Field &fTipo = plazos.fieldByName(QStringLiteral("TIPO"));
    const db::Field &fReferencia = plazos.fieldByName(QStringLiteral("REFERENCIA"));
    const db::Field &fImporte = plazos.fieldByName(QStringLiteral("IMPORTE"));
    const db::Field &fEuro = plazos.fieldByName(QStringLiteral("EURO"));
    const db::Field &fFecha = plazos.fieldByName(QStringLiteral("FECHA"));
    const db::Field *fConcepto = plazos.findField(QStringLiteral("CONCEPTO"));
    const db::Field *fNombre = cabeceras.findField(QStringLiteral("NOMBREF"));
    const db::Field *fFacturado = cabeceras.findField(QStringLiteral("FACTURADO"));
    const db::Field &fPendiente = cabeceras.fieldByName(QStringLiteral("PENDIENTE"));

    // Whether the current instalment row is one of the listing's; `nombre` gets the party. The
    // header is read only when a choice or the row's party needs it.
    const bool filtraCabecera = p.tipo == 2 || omitir || !parte.isEmpty();
    // The tests run from cheap to dear: first the row's own bytes, then the header. A row refused
    // early costs no search in the header table.
    auto elegido = [&](QString &nombre, bool conNombre) {
        const QByteArrayView tipo = SinBlancos(fTipo);
        // The paid listing takes a row with anything in TIPO, and the pending one leaves out only
        // "A" and "X". The "1" row passes both ways, so a document's own row appears in either
        // listing.
        if (p.pagados ? tipo.isEmpty() : (tipo == "A" || tipo == "X"))
            return false;
        const QByteArrayView referencia = fReferencia.raw();
        if (referencia.isEmpty() || referencia.front() != letra)
            return false;
        // The number is the ten bytes after the letter. qMin keeps the slice inside a shorter
        // field: with 6 bytes stored it takes 5.
        const QByteArrayView doc = referencia.sliced(1, qMin<qsizetype>(10, referencia.size() - 1));
        if (!numero.isEmpty() && fReferencia.asString().mid(1, 10).trimmed() != numero)
            return false;
        if (!filtraCabecera && !conNombre)
            return true;
        // A header that was not found is kept too, with hay false, so its other rows do not search
        // for it again.
        auto it = leidas.constFind(doc.toByteArray());
        if (it == leidas.cend()) {
            Cabecera c;
            c.hay = cabeceras.findKey({AjustarAncho(fReferencia.asString().mid(1, 10), 10)});
            if (c.hay) {
                // The fields show the row findKey() has just reached, so the values are copied
                // now, before another search moves the table.
                c.nombre = fNombre ? fNombre->asString() : QString();
                c.facturado = p.tipo == 2 && fFacturado && fFacturado->asBoolean();
                c.pagado = fPendiente.asFloat() == 0;
            }
            it = leidas.insert(doc.toByteArray(), c);
        }
        nombre = it->nombre;
        // A missing header excludes the row whenever the choice depends on it. With no such choice
        // the row stays, with an empty party.
        if (p.tipo == 2 && (!it->hay || it->facturado))
            return false;
        if (omitir && (!it->hay || it->pagado))
            return false;
        if (!parte.isEmpty() && NormalizarBusqueda(nombre) != parte)
            return false;
        return true;
    };
    auto importe = [&] {
        double v = fImporte.asFloat();
        const bool euro = fEuro.asBoolean();
        // Only a row in the other currency is converted, and it is rounded to the listing's
        // currency before it becomes whole units, so the sums add exact integers.
        if (euro != euros)
            v = RedondearImporte(p.moneda, ConvertirMoneda(euro, euros, v));
        return EnUnidades(v, p.moneda);
    };
    auto documento = [&] { return SinBlancos(fTipo) == "1"; };

    TPlazosListado r;
    QString nombre;
    if (p.desde.isValid()) {
        // The range ends the day before the period: with desde on 1 March it stops on the last day
        // of February. With no start date this pass is skipped and both carried totals stay 0.
        plazos.setRange({}, {p.desde.addDays(-1)});
        for (; !plazos.eof(); plazos.next()) {
            if (!elegido(nombre, false))
                continue;
            // The document's row is stored negative, so subtracting it adds its total: -500 raises
            // anteriorImporte by 500 in the currency's units. Instalments are added as they are.
            if (documento())
                r.anteriorImporte -= importe();
            else
                r.anteriorPlazos += importe();
        }
    }
    // An open end becomes a date far outside real use, so one range serves all four combinations
    // of open and closed ends.
    plazos.setRange({p.desde.isValid() ? p.desde : QDate(1000, 1, 1)},
                    {p.hasta.isValid() ? p.hasta : QDate(9999, 12, 31)});
    for (; !plazos.eof(); plazos.next()) {
        // Asking for the name makes each accepted row reach its header, so nombre never keeps the
        // party of an earlier row.
        if (!elegido(nombre, true))
            continue;
        TFilaListPlazos f;
        f.fecha = fFecha.asDate();
        f.factura = NumeroConSerie(AjustarAncho(fReferencia.asString().mid(1, 10), 10)).trimmed();
        f.cliente = nombre;
        f.concepto = fConcepto ? fConcepto->asString() : QString();
        f.documento = documento();
        f.importe = f.documento ? -importe() : importe();
        r.filas.append(f);
    }
    return r;
}
