/*
 * Opens one of the activity's tables read-only, places it at the start of a period and gives
 * access to its fields, its progress and its amounts in a chosen currency. AbrirDocumentos builds
 * on Abrir and keeps pointers to the fields, which Acabado, Fraccion and EnMoneda read. Those
 * pointers refer to the open table, so Cerrar clears them and Abrir calls it first.
 */
#include "treasury/libroactividad.h"

#include "core/estado.h"
#include "platform/db/table.h"

#include <algorithm>

TLibroActividad::TLibroActividad() : tabla_(std::make_unique<db::Table>()) {}

TLibroActividad::~TLibroActividad() = default;

bool TLibroActividad::Abrir(const QString &nombre, const QString &etiqueta, const QDate &inicioAno)
{
    Cerrar();
    tabla_->setDatabaseName(DirDatos);
    tabla_->setTableName(nombre + DigitoActividad + QStringLiteral(".DBF"));
    tabla_->setReadOnly(true);
    tabla_->setIndexName(etiqueta);
    tabla_->open();
    // Set only once open() has returned, so if it throws Cerrar does not try to close the table.
    abierto_ = true;
    // Without an index there is no date to seek, so the result only tells whether the table has a
    // record.
    if (etiqueta.isEmpty()) {
        tabla_->first();
        return !tabla_->eof();
    }
    tabla_->findNearest({inicioAno});
    if (tabla_->eof())
        return false;
    // `etiqueta` names both the index and the date field read back here, so the two must share a
    // name. A false result leaves the table open.
    const QDate f = tabla_->fieldByName(etiqueta).asDate();
    return f.isValid() && f >= inicioAno;
}

bool TLibroActividad::AbrirDocumentos(Documentos libro, const QDate &inicioAno)
{
    const bool gasto = libro == Documentos::Gastos;
    const bool mostrador = libro == Documentos::Mostrador;
    const QString nombre = gasto       ? QStringLiteral("GASTOS")
                           : mostrador ? QStringLiteral("MOSTRAD")
                                       : QStringLiteral("INGRESO");
    if (!Abrir(nombre, QStringLiteral("FECHA"), inicioAno))
        return false;
    Fecha = &Campo(QStringLiteral("FECHA"));
    Euro = &Campo(QStringLiteral("EURO"));
    for (int i = 0; i < 3; ++i) {
        // Field names count from 1 and positions from 0: Grupos[0] holds BASE1, IVA1 and RE1. For
        // MOSTRAD the third slot is null, so readers must test it.
        Grupos[i][0] = &Campo(QStringLiteral("BASE%1").arg(i + 1));
        Grupos[i][1] = &Campo(QStringLiteral("IVA%1").arg(i + 1));
        Grupos[i][2] = mostrador ? nullptr : &Campo(QStringLiteral("RE%1").arg(i + 1));
    }
    // The pointers that do not belong to the chosen book stay null, as Cerrar left them.
    if (libro == Documentos::Ingresos)
        Retenido = &Campo(QStringLiteral("RETENIDO"));
    if (gasto)
        Deducible = &Campo(QStringLiteral("DEDUCIBLE"));
    if (mostrador)
        Facturado = &Campo(QStringLiteral("FACTURADO"));
    return true;
}

void TLibroActividad::Cerrar()
{
    if (abierto_)
        tabla_->close();
    abierto_ = false;
    Fecha = Euro = Retenido = Deducible = Facturado = nullptr;
    Grupos = {};
}

db::Field &TLibroActividad::Campo(const QString &nombre) { return tabla_->fieldByName(nombre); }

bool TLibroActividad::Acabado(const QDate &fin) const
{
    // `fin` itself is excluded. Stopping at the first such date works because the FECHA index
    // gives the records in date order.
    return tabla_->eof() || Fecha->asDate() >= fin;
}

double TLibroActividad::Fraccion(const QDate &inicioAno, const QDate &fin) const
{
    if (!abierto_ || !Fecha || tabla_->eof())
        return 0;
    const QDate f = Fecha->asDate();
    if (!f.isValid())
        return 0;
    // Progress is measured in days, not records: 73 days into a period of 365 gives 0.2. The
    // minimum of 1 avoids a division by zero when both dates are equal.
    return double(inicioAno.daysTo(f)) / std::max<qint64>(1, inicioAno.daysTo(fin));
}

double TLibroActividad::EnMoneda(TMoneda moneda, double valor) const
{
    const bool euros = EuroDeMoneda(moneda);
    // A table without the EURO field loaded counts as not in euros. Matching currencies return the
    // value unrounded; only converted values are rounded, in the target currency.
    const bool deRegistro = Euro && Euro->asBoolean();
    if (deRegistro == euros)
        return valor;
    return RedondearImporte(moneda, ConvertirMoneda(deRegistro, euros, valor));
}
