#include "treasury/saldos.h"

#include "core/estado.h"

#include "platform/db/table.h"

#include <cmath>

namespace {

// Movements read per slice: a few milliseconds of work.
constexpr int kPorPaso = 2000;

std::unique_ptr<db::Table> AbrirCuenta(const QString &fichero)
{
    auto t = std::make_unique<db::Table>();
    t->open(DirDatos, fichero, QStringLiteral("FECHA"), db::Table::Access::ReadOnly);
    return t;
}

} // namespace

qint64 UnidadesEnMoneda(double importe, bool euro, TMoneda moneda)
{
    const bool enEuros = moneda != moPesetas;
    const double valor = RedondearImporte(moneda, ConvertirMoneda(euro, enEuros, importe));
    return std::llround(enEuros ? valor * 100 : valor);
}

double ImporteDeUnidades(qint64 unidades, TMoneda moneda)
{
    return moneda == moPesetas ? double(unidades) : double(unidades) / 100;
}

QString NombreDeCuenta(const QString &fichero)
{
    const QString n = fichero.startsWith(u'_') ? fichero.mid(1) : fichero;
    const qsizetype punto = n.indexOf(u'.');
    return punto < 0 ? n : n.left(punto);
}

// ---- Balance ----

TCalculoSaldo::TCalculoSaldo(const QString &fichero, const QDate &fecha, TMoneda moneda)
        : tabla_(AbrirCuenta(fichero)), moneda_(moneda)
{
    // The FECHA tag stops the walk at the date; a blank date sorts first, before every date.
    tabla_->setRange({}, {fecha});
    tabla_->first();
}

TCalculoSaldo::~TCalculoSaldo() = default;

bool TCalculoSaldo::Paso()
{
    if (terminado_)
        return false;
    const db::Field &importe = tabla_->fieldByName(QStringLiteral("IMPORTE"));
    const db::Field &euro = tabla_->fieldByName(QStringLiteral("EURO"));
    for (int n = 0; n < kPorPaso && !tabla_->eof(); ++n, tabla_->next())
        total_ += UnidadesEnMoneda(importe.asFloat(), euro.asBoolean(), moneda_);
    if (tabla_->eof()) {
        terminado_ = true;
        tabla_.reset();
    }
    return !terminado_;
}

void TCalculoSaldo::Completar()
{
    while (Paso()) {
    }
}

// ---- Statement ----

TCalculoExtracto::TCalculoExtracto(const QString &fichero, const QDate &desde, const QDate &hasta,
                                   TMoneda moneda)
        : tabla_(AbrirCuenta(fichero)), desde_(desde), hasta_(hasta), moneda_(moneda)
{
    tabla_->setRange({}, {desde_.addDays(-1)});
    tabla_->first();
}

TCalculoExtracto::~TCalculoExtracto() = default;

bool TCalculoExtracto::Paso()
{
    if (fase_ == Fin)
        return false;
    const db::Field &fecha = tabla_->fieldByName(QStringLiteral("FECHA"));
    const db::Field &concepto = tabla_->fieldByName(QStringLiteral("CONCEPTO"));
    const db::Field &importe = tabla_->fieldByName(QStringLiteral("IMPORTE"));
    const db::Field &euro = tabla_->fieldByName(QStringLiteral("EURO"));
    int n = 0;
    if (fase_ == Anterior) {
        for (; n < kPorPaso && !tabla_->eof(); ++n, tabla_->next())
            anterior_ += UnidadesEnMoneda(importe.asFloat(), euro.asBoolean(), moneda_);
        if (!tabla_->eof())
            return true;
        saldo_ = anterior_;
        fase_ = Periodo;
        tabla_->setRange({desde_}, {hasta_});
        tabla_->first();
    }
    for (; n < kPorPaso && !tabla_->eof(); ++n, tabla_->next()) {
        const qint64 u = UnidadesEnMoneda(importe.asFloat(), euro.asBoolean(), moneda_);
        saldo_ += u;
        QString c = concepto.asString();
        while (c.endsWith(u' '))
            c.chop(1);
        lineas_.append(
            {fecha.asDate(), c, ImporteDeUnidades(u, moneda_), ImporteDeUnidades(saldo_, moneda_)});
    }
    if (!tabla_->eof())
        return true;
    fase_ = Fin;
    tabla_.reset();
    return false;
}

void TCalculoExtracto::Completar()
{
    while (Paso()) {
    }
}
