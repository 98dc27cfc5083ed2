#include "treasury/librosiva.h"

#include "core/estado.h"
#include "core/numeracion.h"
#include "platform/db/table.h"

#include <algorithm>

QString TablaLibro(TLibroIVA libro)
{
    switch (libro) {
    case TLibroIVA::Emitidas:
        return QStringLiteral("INGRESO");
    case TLibroIVA::Sustitutivos:
        return QStringLiteral("MOSTRAD");
    case TLibroIVA::Recibidas:
        break;
    }
    return QStringLiteral("GASTOS");
}

int TipoSerieLibro(TLibroIVA libro)
{
    switch (libro) {
    case TLibroIVA::Emitidas:
        return 0;
    case TLibroIVA::Sustitutivos:
        return 3;
    case TLibroIVA::Recibidas:
        break;
    }
    return 4;
}

double TDocumentoLibro::Bases() const
{
    double s = 0;
    for (const TGrupoLibro &g : Grupos)
        s += g.Base;
    return RedondearImporte(moEuros, s);
}

double TDocumentoLibro::Impuestos() const
{
    double s = 0;
    for (const TGrupoLibro &g : Grupos)
        s += g.Cuota();
    return RedondearImporte(moEuros, s);
}

double TSumasLibro::Total() const { return RedondearImporte(moEuros, Bases + Impuestos); }

void TSumasLibro::Sumar(const TDocumentoLibro &d, bool empresaRE)
{
    // Amounts already rounded to the currency: rounding the sums only removes a double's noise.
    Bases = RedondearImporte(moEuros, Bases + d.Bases());
    Impuestos = RedondearImporte(moEuros, Impuestos + d.Impuestos());
    if (d.EpigrafeValido())
        Epigrafes[d.Epigrafe] =
            RedondearImporte(moEuros, Epigrafes[d.Epigrafe] + d.ImporteEpigrafe(empresaRE));
}

TLectorLibro::TLectorLibro(TLibroIVA libro, TMoneda moneda, const QString &serie, int epigrafe)
        : libro_(libro), moneda_(moneda), serie_(serie),
          epigrafe_(libro == TLibroIVA::Recibidas ? epigrafe : -1)
{
}

TDocumentoLibro TLectorLibro::Leer(const db::Table &t) const
{
    auto campo = [&](const char *nombre) -> const db::Field * {
        return t.findField(QLatin1String(nombre));
    };
    auto texto = [&](const char *nombre) {
        const db::Field *f = campo(nombre);
        return f ? f->asString() : QString();
    };
    auto numero = [&](const QString &nombre) {
        const db::Field *f = t.findField(nombre);
        return f && !f->isNull() ? f->asFloat() : 0.0;
    };
    TDocumentoLibro d;
    const db::Field *fecha = campo("FECHA");
    d.Fecha = fecha ? fecha->asDate() : QDate();
    d.Numero = texto("NUMERO");
    const db::Field *euro = campo("EURO");
    d.Euro = euro && euro->asBoolean();
    const bool euros = EuroDeMoneda(moneda_);
    auto convertir = [&](double v) {
        return RedondearImporte(moneda_, ConvertirMoneda(d.Euro, euros, v));
    };
    const bool tique = libro_ == TLibroIVA::Sustitutivos;
    for (int i = 0; i < 3; ++i) {
        TGrupoLibro &g = d.Grupos[i];
        g.Base = convertir(numero(QStringLiteral("BASE%1").arg(i + 1)));
        g.TipoIVA = numero(QStringLiteral("IVA%1").arg(i + 1));
        g.CuotaIVA = RedondearImporte(moneda_, g.TipoIVA * g.Base / 100);
        if (!tique) {
            g.TipoRE = numero(QStringLiteral("RE%1").arg(i + 1));
            g.CuotaRE = RedondearImporte(moneda_, g.TipoRE * g.Base / 100);
        }
    }
    if (!tique) {
        d.NombreF = texto("NOMBREF");
        d.Cif = texto("CIF");
        d.Retenido = convertir(numero(QStringLiteral("RETENIDO")));
    }
    d.Epigrafe = -1; // only received invoices go under a heading
    if (libro_ == TLibroIVA::Recibidas) {
        d.NumFactura = texto("NUMFACTURA");
        d.Epigrafe = int(numero(QStringLiteral("EPIGRAFE")));
        d.Deducible = int(numero(QStringLiteral("DEDUCIBLE")));
    }
    if (const db::Field *f = campo("FACTURADO"))
        d.Facturado = f->asBoolean();
    return d;
}

void TLectorLibro::Recorrer(const QDate &desde, const QDate &hasta, bool hastaExcluido,
                            const std::function<void(const db::Table &)> &cada) const
{
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(TablaLibro(libro_) + DigitoActividad + QStringLiteral(".DBF"));
    t.setReadOnly(true);
    t.setIndexName(QStringLiteral("FECHA"));
    t.open();
    FiltrarSerie(t, serie_);
    QVariantList inicio, fin;
    if (desde.isValid())
        inicio = {desde};
    if (hasta.isValid())
        fin = {hasta};
    t.setRange(inicio, fin, false, hastaExcluido);
    const db::Field *epigrafe = epigrafe_ >= 0 ? t.findField(QStringLiteral("EPIGRAFE")) : nullptr;
    for (t.first(); !t.eof(); t.next()) {
        if (epigrafe && epigrafe->asInteger() != epigrafe_)
            continue;
        cada(t);
    }
    t.close();
}

QList<TDocumentoLibro> TLectorLibro::Documentos(const QDate &desde, const QDate &hasta,
                                                bool sinFacturados) const
{
    QList<TDocumentoLibro> documentos;
    Recorrer(desde, hasta, false, [&](const db::Table &t) {
        TDocumentoLibro d = Leer(t);
        if (!(sinFacturados && d.Facturado))
            documentos.append(std::move(d));
    });
    // The index gives the dates in order; within a day the numbers, as the books list them.
    std::stable_sort(documentos.begin(), documentos.end(),
                     [](const TDocumentoLibro &a, const TDocumentoLibro &b) {
                         if (a.Fecha != b.Fecha)
                             return a.Fecha < b.Fecha;
                         return a.Numero.compare(b.Numero, Qt::CaseInsensitive) < 0;
                     });
    return documentos;
}

TSumasLibro TLectorLibro::Anteriores(const QDate &desde, const QDate &hasta, bool empresaRE) const
{
    TSumasLibro sumas;
    if (!hasta.isValid())
        return sumas;
    Recorrer(desde, hasta, true, [&](const db::Table &t) { sumas.Sumar(Leer(t), empresaRE); });
    return sumas;
}
