/*
 * Walks the expense table of one activity along its date index and adds up, per group, the bases,
 * the withheld amounts and the payees' names. The constructor turns the chosen month or quarter
 * into a half-open date range, and each call of Paso then opens the table, handles one record or
 * finishes. Leer picks the group of the current record and updates its running sums, which the
 * getters expose. The figures are complete once Paso has returned false, and Calcular simply loops
 * until then.
 */
#include "treasury/calculoretenciones.h"

#include "core/comun.h"
#include "core/estado.h"
#include "platform/db/table.h"

#include <algorithm>

TCalculoRetenciones::TCalculoRetenciones(const TEntradasRetenciones &entradas)
        : entradas_(entradas), ano_(AnoCompleto(entradas.Ano)),
          tabla_(std::make_unique<db::Table>())
{
    // Quarter index 2 gives 3 * 2 + 1 = 7, so the range runs from 1 July up to, but not including,
    // 1 October.
    const int mes = entradas.Mensual ? entradas.Indice + 1 : 3 * entradas.Indice + 1;
    inicio_ = QDate(ano_, mes, 1);
    fin_ = inicio_.addMonths(entradas.Mensual ? 1 : 3);
}

TCalculoRetenciones::~TCalculoRetenciones() = default;

int TCalculoRetenciones::AnoCompleto(int ano)
{
    if (ano >= 100)
        return ano;
    return ano < 90 ? 2000 + ano : 1900 + ano;
}

bool TCalculoRetenciones::Paso()
{
    if (hecho_)
        return false;
    if (!abierta_) {
        tabla_->setDatabaseName(DirDatos);
        tabla_->setTableName(QStringLiteral("gastos") + DigitoActividad + QStringLiteral(".dbf"));
        tabla_->setReadOnly(true);
        tabla_->open();
        abierta_ = true;
        tabla_->setIndexName(QStringLiteral("FECHA"));
        tabla_->findNearest({inicio_});
        fecha_ = &tabla_->fieldByName(QStringLiteral("FECHA"));
        nombre_ = &tabla_->fieldByName(QStringLiteral("NOMBREF"));
        retenido_ = &tabla_->fieldByName(QStringLiteral("RETENIDO"));
        epigrafe_ = &tabla_->fieldByName(QStringLiteral("EPIGRAFE"));
        euro_ = &tabla_->fieldByName(QStringLiteral("EURO"));
        return true;
    }
    // The end of the table becomes an invalid date, so one test covers it, a blank date and a date
    // outside the period.
    const QDate fecha = tabla_->eof() ? QDate() : fecha_->asDate();
    if (!fecha.isValid() || fecha < inicio_ || fecha >= fin_) {
        tabla_->close();
        abierta_ = false;
        hecho_ = true;
        return false;
    }
    Leer();
    tabla_->next();
    return true;
}

void TCalculoRetenciones::Calcular()
{
    while (Paso()) {
    }
}

void TCalculoRetenciones::Leer()
{
    // Records that fit no group leave here with grupo at -1, before any sum or payee is touched.
    const int epigrafe = int(epigrafe_->asInteger());
    const double retenido = retenido_->asFloat();
    const bool sueldos = epigrafe == entradas_.EpigrafeSueldos;
    const bool alquileres = epigrafe == entradas_.EpigrafeAlquileres;
    int grupo = -1;
    if (entradas_.DosGrupos) {
        if (sueldos)
            grupo = 0;
        else if (!alquileres && retenido != 0)
            grupo = 1;
    } else if (alquileres && retenido != 0)
        grupo = 0;
    if (grupo < 0)
        return;
    TGrupoRetenciones &g = grupos_[grupo];
    const TMoneda moneda = entradas_.Moneda;
    g.Base = RedondearImporte(moneda, g.Base + TotalDocumento(*tabla_, mtBases, moneda));
    const bool deRegistro = euro_->asBoolean();
    const double r =
        deRegistro == EuroDeMoneda(moneda)
            ? retenido
            : RedondearImporte(moneda, ConvertirMoneda(deRegistro, EuroDeMoneda(moneda), retenido));
    g.Retenido = RedondearImporte(moneda, g.Retenido + r);
    const QString nombre = nombre_->asString().trimmed();
    auto menor = [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    };
    // The search needs the list sorted by this same comparison; inserting at the position found
    // keeps it so.
    auto it = std::lower_bound(g.Perceptores.begin(), g.Perceptores.end(), nombre, menor);
    if (it == g.Perceptores.end() || QString::compare(*it, nombre, Qt::CaseInsensitive) != 0)
        g.Perceptores.insert(it, nombre);
}

double TCalculoRetenciones::TotalRetenido() const
{
    return RedondearImporte(entradas_.Moneda, grupos_[0].Retenido + grupos_[1].Retenido);
}
