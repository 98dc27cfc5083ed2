/*
 * Adds up income and expenses over a period from up to five tables, at most one record per call.
 * TImporteRegistro turns the current record of a table into an amount in the wanted currency,
 * through fields bound once at construction. TCalculoBeneficio goes through the chosen sources in
 * the order of kFuentes; the totals are complete once Paso returns false, and AlAnotar, when set,
 * receives each amount as it is added.
 */
#include "listings/calculobeneficio.h"

#include "core/comun.h"
#include "core/estado.h"
#include "listings/listadofilas.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <algorithm>

namespace {

struct TDatosFuente {
    const char *base;
    TTipoFuente tipo;
    const char *fecha;
};
// The position is also the index into Condiciones::Fuentes, and the count of 5 is repeated in
// AbrirSiguiente and Paso. The date name serves both as index tag and as field.
const TDatosFuente kFuentes[] = {{"ingreso", tfIngreso, "FECHA"},
                                 {"albaran", tfIngreso, "FECHA"},
                                 {"mostrad", tfIngreso, "FECHA"},
                                 {"gastos", tfGasto, "FECHA"},
                                 {"bienes", tfBienes, "FCOMIENZO"}};

double Real(const db::Field *f) { return f && !f->isNull() ? f->asFloat() : 0.0; }

} // namespace

// Keeps pointers to the fields of tabla, which must outlive this object. For tfBienes importes_
// stays null, and operator() does not use it for that type.
TImporteRegistro::TImporteRegistro(const db::Table &tabla, TTipoFuente tipo, bool recargo,
                                   bool soloPagado, TMoneda moneda)
        : tipo_(tipo), recargo_(recargo), soloPagado_(soloPagado), moneda_(moneda)
{
    euro_ = tabla.findField(QStringLiteral("EURO"));
    if (tipo == tfBienes) {
        base_ = &tabla.fieldByName(QStringLiteral("BASE"));
        iva_ = &tabla.fieldByName(QStringLiteral("IVA"));
        return;
    }
    importes_ = std::make_unique<TLectorImportes>(tabla);
    pendiente_ = tabla.findField(QStringLiteral("PENDIENTE"));
}

TImporteRegistro::~TImporteRegistro() = default;

double TImporteRegistro::operator()() const
{
    // A table without EURO, or a record with it blank, counts as being in euros.
    const bool euro = !euro_ || euro_->isNull() || euro_->asBoolean();
    const TMoneda propia = MonedaDeEuro(euro);
    double importe;
    if (tipo_ == tfBienes) {
        const double base = Real(base_);
        importe = base;
        // A base of 200 with IVA 21 adds 42, rounded in the record's own currency.
        if (recargo_ && !ImportesIguales(base, 0))
            importe += RedondearImporte(propia, Real(iva_) * base / 100);
    } else {
        const TCabeceraImportes cabecera = importes_->Leer();
        importe = TotalCabecera(cabecera, recargo_ ? mtSinRetencion : mtBases, propia);
        const double pendiente = Real(pendiente_);
        // Caps the amount at what has been paid. With 121 to pay, 100 pending and bases of 100, 21
        // is paid and 21 counts; for the same figures in negative, max gives -21. Nothing pending
        // leaves the amount whole.
        if (soloPagado_ && pendiente_ && pendiente != 0) {
            double pagado = TotalCabecera(cabecera, mtAPagar, propia) - pendiente;
            if (ImportesIguales(0, pagado))
                pagado = 0;
            importe = importe >= 0 ? std::min(importe, pagado) : std::max(importe, pagado);
        }
    }
    const bool euros = moneda_ == moEuros;
    // Converted last, because the pending amount is in the record's currency too.
    if (euro != euros)
        importe = RedondearImporte(moneda_, ConvertirMoneda(euro, euros, importe));
    return importe;
}

double ImporteRegistro(const db::Table &tabla, TTipoFuente tipo, bool recargo, bool soloPagado,
                       TMoneda moneda)
{
    return TImporteRegistro(tabla, tipo, recargo, soloPagado, moneda)();
}

TCalculoBeneficio::TCalculoBeneficio(const Condiciones &condiciones) : c_(condiciones) {}

TCalculoBeneficio::~TCalculoBeneficio() = default;

void TCalculoBeneficio::AbrirSiguiente()
{
    // importe_ goes first, as it points into the fields of tabla_.
    importe_.reset();
    tabla_.reset();
    for (++fuente_; fuente_ < 5 && !c_.Fuentes[size_t(fuente_)]; ++fuente_) {
    }
    if (fuente_ >= 5)
        return;
    const TDatosFuente &f = kFuentes[fuente_];
    tabla_ = std::make_unique<db::Table>();
    tabla_->setReadOnly(true);
    const QString fecha = QString::fromLatin1(f.fecha);
    tabla_->open(DirDatos, QString::fromLatin1(f.base) + DigitoActividad + QStringLiteral(".dbf"),
                 fecha);
    fecha_ = &tabla_->fieldByName(fecha);
    facturado_ = tabla_->findField(QStringLiteral("FACTURADO"));
    importe_ =
        std::make_unique<TImporteRegistro>(*tabla_, f.tipo, c_.Recargo, c_.SoloPagado, c_.Moneda);
    // The period alone: a source with nothing from the initial date adds nothing.
    tabla_->setRange({c_.Desde}, {c_.Hasta});
    tabla_->first();
}

bool TCalculoBeneficio::Paso()
{
    if (fuente_ >= 5)
        return false;
    // Moving to another table takes a step of its own that adds nothing, so true does not mean
    // that an amount was recorded. An empty source is simply left on the next call.
    if (!tabla_ || tabla_->eof()) {
        AbrirSiguiente();
        return fuente_ < 5;
    }
    // A record marked FACTURADO is passed over, so that it does not count again beside its
    // invoice.
    if (!(facturado_ && !facturado_->isNull() && facturado_->asBoolean())) {
        const double importe = (*importe_)();
        // Whatever is not income goes to expenses, tfBienes included.
        const bool ingreso = kFuentes[fuente_].tipo == tfIngreso;
        (ingreso ? ingresos_ : gastos_) += importe;
        if (AlAnotar)
            AlAnotar(ingreso ? 1 : 2, importe, fecha_->asDate());
    }
    tabla_->next();
    return true;
}
