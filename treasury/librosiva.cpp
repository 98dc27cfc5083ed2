/*
 * Turns the records of one book's table into documents with converted and rounded figures, and
 * adds runs of them up. Documentos and Anteriores both go through Recorrer, which opens the table,
 * narrows it by series, dates and heading, and hands the fields of each remaining record to a
 * callback. That callback calls the private Leer, so a listing and its carry-over come from the
 * same rounding. Documentos then sorts what it gathered, while Anteriores keeps no documents and
 * only feeds TSumasLibro.
 */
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
        // Leaves the switch so that the last return serves received invoices and gives the
        // function a value on every path.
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
    // The groups are already rounded; this clears the noise of adding doubles, as when 0.1 + 0.2
    // gives 0.30000000000000004.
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
    // The test also guards the array index. A document under no heading still counts in Bases and
    // Impuestos, so the headings may add up to less than the book.
    if (d.EpigrafeValido())
        Epigrafes[d.Epigrafe] =
            RedondearImporte(moEuros, Epigrafes[d.Epigrafe] + d.ImporteEpigrafe(empresaRE));
}

TLectorLibro::TLectorLibro(TLibroIVA libro, TMoneda moneda, const QString &serie, int epigrafe)
        : libro_(libro), moneda_(moneda), serie_(serie),
          epigrafe_(libro == TLibroIVA::Recibidas ? epigrafe : -1)
{
}

// A field the table lacks is held as null, and the readers test for that before using it. The
// pointers belong to the open table and must not outlive it.
struct TLectorLibro::Campos {
    explicit Campos(const db::Table &t)
    {
        auto campo = [&](const QString &nombre) { return t.findField(nombre); };
        Fecha = campo(QStringLiteral("FECHA"));
        Numero = campo(QStringLiteral("NUMERO"));
        Euro = campo(QStringLiteral("EURO"));
        for (int i = 0; i < 3; ++i) {
            Base[i] = campo(QStringLiteral("BASE%1").arg(i + 1));
            Iva[i] = campo(QStringLiteral("IVA%1").arg(i + 1));
            Re[i] = campo(QStringLiteral("RE%1").arg(i + 1));
        }
        NombreF = campo(QStringLiteral("NOMBREF"));
        Cif = campo(QStringLiteral("CIF"));
        Retenido = campo(QStringLiteral("RETENIDO"));
        NumFactura = campo(QStringLiteral("NUMFACTURA"));
        Epigrafe = campo(QStringLiteral("EPIGRAFE"));
        Deducible = campo(QStringLiteral("DEDUCIBLE"));
        Facturado = campo(QStringLiteral("FACTURADO"));
    }
    const db::Field *Fecha, *Numero, *Euro, *Base[3], *Iva[3], *Re[3], *NombreF, *Cif, *Retenido,
        *NumFactura, *Epigrafe, *Deducible, *Facturado;
};

TDocumentoLibro TLectorLibro::Leer(const db::Table &t) const { return Leer(Campos(t), true); }

// With textos false the strings are left empty, which spares reading them when only sums are
// wanted.
TDocumentoLibro TLectorLibro::Leer(const Campos &c, bool textos) const
{
    auto texto = [](const db::Field *f) { return f ? f->asString() : QString(); };
    auto numero = [](const db::Field *f) { return f && !f->isNull() ? f->asFloat() : 0.0; };
    TDocumentoLibro d;
    d.Fecha = c.Fecha ? c.Fecha->asDate() : QDate();
    d.Euro = c.Euro && c.Euro->asBoolean();
    const bool euros = EuroDeMoneda(moneda_);
    // From the record's own currency into the listing's. Bases are rounded here before any tax is
    // worked out, so each tax amount follows from the base as printed.
    auto convertir = [&](double v) {
        return RedondearImporte(moneda_, ConvertirMoneda(d.Euro, euros, v));
    };
    const bool tique = libro_ == TLibroIVA::Sustitutivos;
    for (int i = 0; i < 3; ++i) {
        TGrupoLibro &g = d.Grupos[i];
        g.Base = convertir(numero(c.Base[i]));
        g.TipoIVA = numero(c.Iva[i]);
        g.CuotaIVA = RedondearImporte(moneda_, g.TipoIVA * g.Base / 100);
        if (!tique) {
            g.TipoRE = numero(c.Re[i]);
            // Rounded apart from the VAT: a base of 1.65 at 21% and 5.2% gives 0.35 + 0.09 = 0.44,
            // while 26.2% in one go would give 0.43.
            g.CuotaRE = RedondearImporte(moneda_, g.TipoRE * g.Base / 100);
        }
    }
    if (!tique)
        d.Retenido = convertir(numero(c.Retenido));
    d.Epigrafe = -1; // only received invoices go under a heading
    if (libro_ == TLibroIVA::Recibidas) {
        d.Epigrafe = int(numero(c.Epigrafe));
        d.Deducible = int(numero(c.Deducible));
    }
    if (c.Facturado)
        d.Facturado = c.Facturado->asBoolean();
    if (textos) {
        d.Numero = texto(c.Numero);
        if (!tique) {
            d.NombreF = texto(c.NombreF);
            d.Cif = texto(c.Cif);
        }
        if (libro_ == TLibroIVA::Recibidas)
            d.NumFactura = texto(c.NumFactura);
    }
    return d;
}

void TLectorLibro::Recorrer(const QDate &desde, const QDate &hasta, bool hastaExcluido,
                            const std::function<void(const Campos &)> &cada) const
{
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(TablaLibro(libro_) + DigitoActividad + QStringLiteral(".DBF"));
    t.setReadOnly(true);
    // The range below holds dates, so the date index has to be chosen before it is set.
    t.setIndexName(QStringLiteral("FECHA"));
    t.open();
    FiltrarSerie(t, serie_);
    // An empty list leaves that end of the range open.
    QVariantList inicio, fin;
    if (desde.isValid())
        inicio = {desde};
    if (hasta.isValid())
        fin = {hasta};
    t.setRange(inicio, fin, false, hastaExcluido);
    const Campos campos(t);
    // Null means no filter by heading.
    const db::Field *epigrafe = epigrafe_ >= 0 ? campos.Epigrafe : nullptr;
    for (t.first(); !t.eof(); t.next()) {
        if (epigrafe && epigrafe->asInteger() != epigrafe_)
            continue;
        cada(campos);
    }
    t.close();
}

QList<TDocumentoLibro> TLectorLibro::Documentos(const QDate &desde, const QDate &hasta,
                                                bool sinFacturados) const
{
    QList<TDocumentoLibro> documentos;
    Recorrer(desde, hasta, false, [&](const Campos &c) {
        TDocumentoLibro d = Leer(c, true);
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
    // Recorrer would take an invalid end as open and add up the whole table, so the case is
    // settled here with zero sums.
    if (!hasta.isValid())
        return sumas;
    // The end is excluded: for a book starting on 1 April, 31 March counts here and 1 April is
    // left to the book itself.
    Recorrer(desde, hasta, true, [&](const Campos &c) { sumas.Sumar(Leer(c, false), empresaRE); });
    return sumas;
}
