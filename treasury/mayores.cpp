// Customers and suppliers over an amount: see mayores.h.
#include "treasury/mayores.h"

#include "core/comun.h"
#include "platform/db/table.h"

#include <QFile>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

const QString kNOMBREF = QStringLiteral("NOMBREF");

// A column the table lacks reads as empty text, so the CIF and address columns may be absent
// without stopping the scan.
QString Texto(const db::Table &t, const QString &campo)
{
    return t.fieldExists(campo) ? t.fieldByName(campo).asString() : QString();
}

} // namespace

qint64 EnUnidades(double importe, TMoneda moneda)
{
    // Euros are counted in cents (12.34 gives 1234) and pesetas whole, so DeUnidades must divide
    // by the same scale to undo it.
    const double escala = moneda == moEuros ? 100.0 : 1.0;
    return qint64(std::llround(importe * escala));
}

double DeUnidades(qint64 unidades, TMoneda moneda)
{
    return moneda == moEuros ? double(unidades) / 100.0 : double(unidades);
}

bool TrimestresPosibles(const QDate &desde, const QDate &hasta)
{
    // Both dates must lie in one year: a span of two full years would add the same quarter of each
    // into a single `trimestre` slot.
    return desde.isValid() && hasta.isValid() && desde <= hasta && desde.year() == hasta.year() &&
           desde.month() == 1 && desde.day() == 1 && hasta.month() == 12 && hasta.day() == 31;
}

// Completed only here, so the header needs no table types; the destructor is defaulted further
// down because unique_ptr must see the whole struct to delete it.
struct TReunirMayores::Tablas {
    db::Table documentos, maestro;
    bool conMaestro = false;
    QMap<QString, TParteMayor> partes; // by fiscal name, byte-exact
};

TReunirMayores::TReunirMayores(const TPeticionMayores &peticion)
        : peticion_(peticion), t_(std::make_unique<Tablas>())
{
    const QString base = peticion_.tipo == 0 ? QStringLiteral("INGRESO") : QStringLiteral("GASTOS");
    t_->documentos.open(DirDatos, base + DigitoActividad + QStringLiteral(".DBF"),
                        QStringLiteral("FECHA"), db::Table::Access::ReadOnly);
    const QString maestro =
        peticion_.tipo == 0 ? QStringLiteral("CLIENTE.DBF") : QStringLiteral("PROVEEDO.DBF");
    // Without a master file the scan still runs: customers take the address from the document,
    // suppliers have none.
    if (QFile::exists(DirDatos + maestro)) {
        t_->maestro.open(DirDatos, maestro, kNOMBREF, db::Table::Access::ReadOnly);
        t_->conMaestro = true;
    }
    // An open end becomes a date beyond any real document, so setRange is given two valid limits.
    const QDate desde = peticion_.desde.isValid() ? peticion_.desde : QDate(1000, 1, 1);
    const QDate hasta = peticion_.hasta.isValid() ? peticion_.hasta : QDate(9999, 12, 31);
    t_->documentos.setRange({desde}, {hasta});
    if (!t_->documentos.eof()) {
        // Day zero is the eve of the first document: for dates from 1 to 10 March `dias_` is 10,
        // and a document of the 5th gives 50 %.
        primerDia_ = t_->documentos.fieldByName(QStringLiteral("FECHA")).asDate().toJulianDay() - 1;
        t_->documentos.last();
        dias_ = qMax<qint64>(
            1, t_->documentos.fieldByName(QStringLiteral("FECHA")).asDate().toJulianDay() -
                   primerDia_);
        // Reading the last date moved the cursor, and Paso starts from wherever it stands.
        t_->documentos.first();
    }
}

TReunirMayores::~TReunirMayores() = default;

bool TReunirMayores::Paso()
{
    // A false result can come from the very call that added the last document, so it does not mean
    // that nothing was added.
    db::Table &d = t_->documentos;
    if (d.eof())
        return false;
    const QDate fecha = d.fieldByName(QStringLiteral("FECHA")).asDate();
    // A heading left out skips the sums only; progress and cursor still advance below.
    bool cuenta = true;
    if (peticion_.tipo == 1 && d.fieldExists(QStringLiteral("EPIGRAFE"))) {
        const int epigrafe = d.fieldByName(QStringLiteral("EPIGRAFE")).asInteger();
        cuenta = epigrafe != peticion_.sueldos && epigrafe != peticion_.seguridadSocial;
    }
    if (cuenta) {
        const QString nombre = Texto(d, kNOMBREF);
        auto it = t_->partes.find(nombre);
        if (it == t_->partes.end()) {
            TParteMayor p;
            p.nombre = nombre;
            p.cif = Texto(d, QStringLiteral("CIF"));
            if (t_->conMaestro && t_->maestro.findKey({nombre})) {
                p.direccion = Texto(t_->maestro, QStringLiteral("DIRECCIONF"));
                p.ciudad = Texto(t_->maestro, QStringLiteral("CIUDADF"));
            } else if (peticion_.tipo == 0) {
                p.direccion = Texto(d, QStringLiteral("DIRECCIONF"));
                p.ciudad = Texto(d, QStringLiteral("CIUDADF"));
            }
            it = t_->partes.insert(nombre, p);
        }
        const qint64 importe =
            EnUnidades(TotalDocumento(d, mtSinRetencion, peticion_.moneda), peticion_.moneda);
        it->total += importe;
        // May gives (5 - 1) / 3 = 1, the second quarter. An undated document would count in the
        // total but in no quarter.
        if (fecha.isValid())
            it->trimestre[(fecha.month() - 1) / 3] += importe;
    }
    if (fecha.isValid())
        progreso_ =
            qMax(progreso_,
                 int(std::clamp<qint64>((fecha.toJulianDay() - primerDia_) * 100 / dias_, 0, 100)));
    d.next();
    return !d.eof();
}

QList<TParteMayor> TReunirMayores::Todos() const { return t_->partes.values(); }

QList<TParteMayor> TReunirMayores::Mayores() const
{
    // The limit is rounded as the documents were, so a total of exactly that amount compares equal
    // and is listed.
    const qint64 minimo = EnUnidades(peticion_.cantidad, peticion_.moneda);
    QList<TParteMayor> lista;
    for (const TParteMayor &p : t_->partes)
        if (p.total >= minimo)
            lista.append(p);
    return lista;
}

QList<TParteMayor> ReunirMayores(const TPeticionMayores &peticion)
{
    TReunirMayores r(peticion);
    while (r.Paso()) {
    }
    return r.Mayores();
}
