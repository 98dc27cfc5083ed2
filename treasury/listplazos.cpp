// Instalments paid or pending: see listplazos.h.
#include "treasury/listplazos.h"

#include "core/comun.h"
#include "core/series.h"
#include "core/textos.h"
#include "documents/tiposdocumento.h"
#include "platform/db/table.h"
#include "treasury/mayores.h"

#include <QHash>

namespace {

QString Texto(const db::Table &t, const QString &campo)
{
    return t.fieldExists(campo) ? t.fieldByName(campo).asString() : QString();
}

} // namespace

QChar LetraPlazos(int tipo) { return tipo == 1 ? u'G' : tipo == 2 ? u'A' : u'F'; }

TPlazosListado LeerPlazos(const TPeticionPlazos &p)
{
    const QChar letra = LetraPlazos(p.tipo);
    const int tipoDoc = p.tipo == 1 ? tdGastos : p.tipo == 2 ? tdAlbaranes : tdIngresos;
    const bool omitir = p.omitirPagados || !p.pagados;
    const QString numero = p.numero.isEmpty() ? QString() : AjustarAncho(p.numero, 10).trimmed();
    const QString parte = NormalizarBusqueda(p.parte);
    const bool euros = p.moneda == moEuros;

    struct Cabecera {
        bool hay = false, facturado = false, pagado = false;
        QString nombre;
    };
    QHash<QString, Cabecera> leidas;
    db::Table plazos, cabeceras;
    plazos.open(DirDatos, TablaPlazos(), QStringLiteral("FECHA"), db::Table::Access::ReadOnly);
    cabeceras.open(DirDatos, TablaCabecera(tipoDoc), QStringLiteral("NUMERO"),
                   db::Table::Access::ReadOnly);

    // Whether the current instalment row is one of the listing's; `nombre` gets the party. The
    // header is read only when a choice or the row's party needs it.
    const bool filtraCabecera = p.tipo == 2 || omitir || !parte.isEmpty();
    auto elegido = [&](QString &nombre, bool conNombre) {
        const QString tipo = Texto(plazos, QStringLiteral("TIPO")).trimmed();
        if (p.pagados ? tipo.isEmpty() : (tipo == u"A" || tipo == u"X"))
            return false;
        const QString referencia = Texto(plazos, QStringLiteral("REFERENCIA"));
        if (referencia.isEmpty() || referencia[0] != letra)
            return false;
        const QString doc = referencia.mid(1, 10).trimmed();
        if (!numero.isEmpty() && doc != numero)
            return false;
        if (!filtraCabecera && !conNombre)
            return true;
        // Each document has several rows: its header is looked up once.
        auto it = leidas.constFind(doc);
        if (it == leidas.cend()) {
            Cabecera c;
            c.hay = cabeceras.findKey({AjustarAncho(referencia.mid(1, 10), 10)});
            if (c.hay) {
                c.nombre = Texto(cabeceras, QStringLiteral("NOMBREF"));
                c.facturado =
                    p.tipo == 2 && cabeceras.fieldByName(QStringLiteral("FACTURADO")).asBoolean();
                c.pagado = cabeceras.fieldByName(QStringLiteral("PENDIENTE")).asFloat() == 0;
            }
            it = leidas.insert(doc, c);
        }
        nombre = it->nombre;
        if (p.tipo == 2 && (!it->hay || it->facturado))
            return false;
        if (omitir && (!it->hay || it->pagado))
            return false;
        if (!parte.isEmpty() && NormalizarBusqueda(nombre) != parte)
            return false;
        return true;
    };
    auto importe = [&] {
        double v = plazos.fieldByName(QStringLiteral("IMPORTE")).asFloat();
        const bool euro = plazos.fieldByName(QStringLiteral("EURO")).asBoolean();
        if (euro != euros)
            v = RedondearImporte(p.moneda, ConvertirMoneda(euro, euros, v));
        return EnUnidades(v, p.moneda);
    };

    TPlazosListado r;
    QString nombre;
    if (p.desde.isValid()) {
        plazos.setRange({}, {p.desde.addDays(-1)});
        for (; !plazos.eof(); plazos.next()) {
            if (!elegido(nombre, false))
                continue;
            if (Texto(plazos, QStringLiteral("TIPO")).trimmed() == u"1")
                r.anteriorImporte -= importe();
            else
                r.anteriorPlazos += importe();
        }
    }
    plazos.setRange({p.desde.isValid() ? p.desde : QDate(1000, 1, 1)},
                    {p.hasta.isValid() ? p.hasta : QDate(9999, 12, 31)});
    for (; !plazos.eof(); plazos.next()) {
        if (!elegido(nombre, true))
            continue;
        TFilaPlazo f;
        f.fecha = plazos.fieldByName(QStringLiteral("FECHA")).asDate();
        f.factura =
            NumeroConSerie(AjustarAncho(Texto(plazos, QStringLiteral("REFERENCIA")).mid(1, 10), 10))
                .trimmed();
        f.cliente = nombre;
        f.concepto = Texto(plazos, QStringLiteral("CONCEPTO"));
        f.documento = Texto(plazos, QStringLiteral("TIPO")).trimmed() == u"1";
        f.importe = f.documento ? -importe() : importe();
        r.filas.append(f);
    }
    return r;
}
