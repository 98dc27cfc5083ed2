/*
 * Computes the calculated boxes of form 390 from one year's accounting tables. Invoices, expenses,
 * capital goods and counter tickets are read in turn; taxed sales gather in two tables of bases by
 * quarter and rate, and deductible quotas in one sum per quarter. Only when reading is done are
 * the quotas worked out and the four quarters settled in order, each passing its balance to the
 * next. The boxes are written last, and a failure at any point sets them to zero before the
 * exception goes on to the caller.
 */
#include "taxforms/vorm390/calculo390.h"

#include "core/basico.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"

#include <QDate>
#include <QFileInfo>

#include <array>
#include <stdexcept>

namespace {

// One rate of one quarter: Base grows as records are read, while Cuota stays 0 until Cuotas()
// runs.
struct TRanura {
    double Tipo = 0, Base = 0, Cuota = 0;
};

// Four quarters of six rates each.
struct TTablaTipos {
    std::array<std::array<TRanura, 6>, 4> Filas{};
    // Index of the last slot in use per quarter, not a count: -1 is an empty quarter and 5 a full
    // one. Loops run up to and including it.
    std::array<int, 4> Ultima{-1, -1, -1, -1};

    // Adds a base to the slot of its rate, taking a new slot the first time the quarter sees that
    // rate. A zero base returns at once, so an empty group on a record never uses up a slot.
    void Anadir(int ano, int trimestre, double tipo, double base)
    {
        if (base == 0)
            return;
        auto &fila = Filas[trimestre];
        int i = 0;
        while (i <= Ultima[trimestre] && fila[i].Tipo != tipo)
            ++i;
        if (i > Ultima[trimestre]) {
            // Tested before Ultima moves, so a seventh distinct rate in a quarter throws with the
            // table still consistent. The limit is per quarter: the year as a whole may hold more
            // than six rates.
            if (i >= 6)
                throw std::runtime_error(TextoDemasiadosTipos390(ano).toStdString());
            Ultima[trimestre] = i;
            fila[i] = TRanura{tipo, 0, 0};
        }
        fila[i].Base = RedondearImporte(moEuros, fila[i].Base + base);
    }
    // Must run after the last Anadir and before the settlement. The quota comes from the summed
    // base of the quarter, not from each invoice: 100.10 at 21 gives 21.021, kept as 21.02.
    void Cuotas()
    {
        for (int t = 0; t < 4; ++t)
            for (int i = 0; i <= Ultima[t]; ++i)
                Filas[t][i].Cuota =
                    RedondearImporte(moEuros, Filas[t][i].Base * Filas[t][i].Tipo / 100);
    }
    // Sums the year's base at exactly this rate; 0 when no quarter has it.
    double BaseDeTipo(double tipo) const
    {
        double s = 0;
        for (int t = 0; t < 4; ++t)
            for (int i = 0; i <= Ultima[t]; ++i)
                if (Filas[t][i].Tipo == tipo)
                    s += Filas[t][i].Base;
        return RedondearImporte(moEuros, s);
    }
};

// Quarter as an index from 0 to 3: March gives (3 - 1) / 3 = 0 and April gives 1. The date must be
// valid.
int Trimestre(const QDate &f) { return (f.month() - 1) / 3; }

// A base in euros: as stored in euros, converted and rounded to the cent from pesetas.
double Base(bool euro, double valor)
{
    return euro ? valor : RedondearImporte(moEuros, ConvertirMoneda(false, true, valor));
}

// A quota computed from a record: converted from pesetas, always rounded to the cent.
double Cuota(bool euro, double valor)
{
    return RedondearImporte(moEuros, euro ? valor : ConvertirMoneda(false, true, valor));
}

// The table of the activity on its date tag, positioned on the first record of the year;
// false when none is.
bool Abrir(db::Table &t, const TEntradas390 &e, const QString &nombre, const QString &etiqueta)
{
    t.open(e.DirDatos, nombre + e.Digito + QStringLiteral(".DBF"), etiqueta,
           db::Table::Access::ReadOnly);
    // The record found may already belong to a later year, so a true result does not prove that
    // the year has data; callers still compare the date with 31 December.
    t.findNearest({QDate(e.Ano, 1, 1)});
    return !t.eof();
}

// Fields of one rate group of a record. The pointers are borrowed from the table and read whatever
// record it stands on, so they are fetched once before the loop. RE is null when Grupos is called
// without surcharge.
struct TGrupo {
    db::Field *Base = nullptr, *IVA = nullptr, *RE = nullptr;
};

std::array<TGrupo, 3> Grupos(db::Table &t, bool conRecargo)
{
    std::array<TGrupo, 3> g;
    for (int k = 0; k < 3; ++k) {
        g[k].Base = &t.fieldByName(QStringLiteral("BASE%1").arg(k + 1));
        g[k].IVA = &t.fieldByName(QStringLiteral("IVA%1").arg(k + 1));
        g[k].RE = conRecargo ? &t.fieldByName(QStringLiteral("RE%1").arg(k + 1)) : nullptr;
    }
    return g;
}

// Leaves the model untouched until all tables are read and settled; everything before that works
// on local sums.
void Calcular(const TEntradas390 &e, TModelo390 &m)
{
    const QDate fin(e.Ano, 12, 31);
    TTablaTipos iva, recargo;
    double exenta = 0;
    std::array<double, 4> deducciones{};
    double corrientesBase = 0, corrientesCuota = 0, inversionBase = 0, inversionCuota = 0;

    { // income invoices
        db::Table t;
        if (Abrir(t, e, QStringLiteral("INGRESO"), QStringLiteral("FECHA"))) {
            db::Field &fecha = t.fieldByName(QStringLiteral("FECHA"));
            db::Field &euro = t.fieldByName(QStringLiteral("EURO"));
            const auto g = Grupos(t, true);
            for (; !t.eof(); t.next()) {
                const QDate f = fecha.asDate();
                // The FECHA tag gives the records in date order, so the first date past the year
                // ends the reading. A record without a valid date ends it too.
                if (!f.isValid() || f > fin)
                    break;
                const bool eu = euro.asBoolean();
                const int q = Trimestre(f);
                for (const TGrupo &k : g) {
                    const double tipo = k.IVA->asFloat(), re = k.RE->asFloat();
                    const double base = Base(eu, k.Base->asFloat());
                    // A group with neither rate is exempt. Unused groups also come through here,
                    // and add 0.
                    if (tipo == 0 && re == 0) {
                        exenta += base;
                        continue;
                    }
                    // With both rates the same base enters both tables, because each quota is
                    // worked out on it separately.
                    if (tipo != 0)
                        iva.Anadir(e.Ano, q, tipo, base);
                    if (re != 0)
                        recargo.Anadir(e.Ano, q, re, base);
                }
            }
        }
    }
    { // expense invoices
        db::Table t;
        if (Abrir(t, e, QStringLiteral("GASTOS"), QStringLiteral("FECHA"))) {
            db::Field &fecha = t.fieldByName(QStringLiteral("FECHA"));
            db::Field &euro = t.fieldByName(QStringLiteral("EURO"));
            db::Field &deducible = t.fieldByName(QStringLiteral("DEDUCIBLE"));
            const auto g = Grupos(t, true);
            for (; !t.eof(); t.next()) {
                const QDate f = fecha.asDate();
                if (!f.isValid() || f > fin)
                    break;
                // Class 1 is left out altogether, 2 counts as investment and any other value as
                // current expense. Both kinds that remain reduce the quarter's settlement.
                const qint64 clase = RedondearEntero(deducible.asFloat());
                if (clase == 1)
                    continue;
                const bool eu = euro.asBoolean();
                double base = 0, cuota = 0;
                for (const TGrupo &k : g) {
                    const double tipo = k.IVA->asFloat(), re = k.RE->asFloat();
                    const double b = k.Base->asFloat();
                    if (tipo == 0 && re == 0)
                        continue;
                    // The base counts once even when the group has both rates, while the quotas
                    // add up: 1000 at 21 and 5.2 gives base 1000 and quota 210 + 52 = 262.
                    base += Base(eu, b);
                    if (tipo != 0)
                        cuota += Cuota(eu, tipo * b / 100);
                    if (re != 0)
                        cuota += Cuota(eu, re * b / 100);
                }
                deducciones[Trimestre(f)] += cuota;
                if (clase == 2) {
                    inversionBase += base;
                    inversionCuota += cuota;
                } else {
                    corrientesBase += base;
                    corrientesCuota += cuota;
                }
            }
        }
    }
    inversionBase = RedondearImporte(moEuros, inversionBase);
    inversionCuota = RedondearImporte(moEuros, inversionCuota);
    // The two sources are alternatives: reading both would count a purchase twice if it appears in
    // each. Rounding first keeps a tiny floating-point residue from passing for an amount.
    if (inversionBase == 0 && inversionCuota == 0) { // capital goods, when no expense was one
        db::Table t;
        if (Abrir(t, e, QStringLiteral("BIENES"), QStringLiteral("FCOMIENZO"))) {
            db::Field &fecha = t.fieldByName(QStringLiteral("FCOMIENZO"));
            db::Field &euro = t.fieldByName(QStringLiteral("EURO"));
            db::Field &base = t.fieldByName(QStringLiteral("BASE"));
            db::Field &tipo = t.fieldByName(QStringLiteral("IVA"));
            for (; !t.eof(); t.next()) {
                const QDate f = fecha.asDate();
                if (!f.isValid() || f > fin)
                    break;
                const bool eu = euro.asBoolean();
                const double b = base.asFloat();
                const double cuota = Cuota(eu, tipo.asFloat() * b / 100);
                deducciones[Trimestre(f)] += cuota;
                inversionBase += Base(eu, b);
                inversionCuota += cuota;
            }
        }
    }
    { // counter tickets not yet invoiced, when the user wants them
        db::Table t;
        if (Abrir(t, e, QStringLiteral("MOSTRAD"), QStringLiteral("FECHA"))) {
            db::Field &fecha = t.fieldByName(QStringLiteral("FECHA"));
            const QDate primera = fecha.asDate();
            // The order of the tests matters: the user is asked only when the first ticket found
            // falls in the year and a callback is set. Without a callback the tickets stay out.
            if (primera.isValid() && primera <= fin && e.PreguntarTiques && e.PreguntarTiques()) {
                db::Field &euro = t.fieldByName(QStringLiteral("EURO"));
                db::Field &facturado = t.fieldByName(QStringLiteral("FACTURADO"));
                const auto g = Grupos(t, false);
                for (; !t.eof(); t.next()) {
                    const QDate f = fecha.asDate();
                    if (!f.isValid() || f > fin)
                        break;
                    // Tickets already invoiced are skipped, since their amounts would otherwise be
                    // added to those of the income invoices.
                    if (facturado.asBoolean())
                        continue;
                    const bool eu = euro.asBoolean();
                    for (const TGrupo &k : g) {
                        const double tipo = k.IVA->asFloat();
                        const double base = Base(eu, k.Base->asFloat());
                        if (tipo != 0)
                            iva.Anadir(e.Ano, Trimestre(f), tipo, base);
                        else
                            exenta += base;
                    }
                }
            }
        }
    }
    iva.Cuotas();
    recargo.Cuotas();

    // The quarterly settlements, from the balance carried from the year before.
    double arrastre = 0;
    // For 2023 the key read is "Compensar 2022". Without a settings file the year starts with no
    // balance to offset.
    if (!e.FicheroIni.isEmpty() && QFileInfo::exists(e.FicheroIni)) {
        text::IniFile ini(e.FicheroIni);
        arrastre = TextoAReal(ini.readString(QStringLiteral("Zareroz"),
                                             QStringLiteral("Compensar %1").arg(e.Ano - 1),
                                             QStringLiteral("0")));
    }
    // Kept apart because the loop below uses up or enlarges arrastre, and the boxes need the
    // opening figure.
    const double compensacion = arrastre;
    double ingresado = 0, baseIVA = 0, baseRecargo = 0;
    // Example with 100 carried in and results of 60, -30, 200 and 50: the first quarter pays
    // nothing and leaves 40, the second raises it to 70, the third pays 130 and leaves 0, the
    // fourth pays 50. That makes 180 paid and nothing left over.
    for (int q = 0; q < 4; ++q) {
        double r = 0;
        for (int i = 0; i <= iva.Ultima[q]; ++i) {
            r += iva.Filas[q][i].Cuota;
            baseIVA += iva.Filas[q][i].Base;
        }
        for (int i = 0; i <= recargo.Ultima[q]; ++i) {
            r += recargo.Filas[q][i].Cuota;
            baseRecargo += recargo.Filas[q][i].Base;
        }
        // Rounded before the sign is tested, so that a residue below a cent cannot turn a zero
        // quarter into a negative one.
        r = RedondearImporte(moEuros, r - deducciones[q]);
        if (r >= 0) {
            // Must come before the balance is reduced, as the payment depends on what was
            // available at the start of the quarter.
            if (arrastre < r)
                ingresado += r - arrastre;
            if (arrastre > 0)
                arrastre = std::max(0.0, RedondearImporte(moEuros, arrastre - r));
        } else {
            // Here r is negative, so subtracting it increases the balance.
            arrastre -= r;
        }
    }

    // Each box asks for the base at its own rate. A base whose rate matches no box appears in none
    // of them, yet still counts in the VO1 or VO9 total.
    for (int n = 1; n <= 5; ++n) {
        const QString c = QStringLiteral("ROB%1").arg(n);
        m.Fijar(c, iva.BaseDeTipo(TModelo390::TipoDe(c)));
    }
    for (int n = 1; n <= 6; ++n) {
        const QString c = QStringLiteral("RQB%1").arg(n);
        m.Fijar(c, recargo.BaseDeTipo(TModelo390::TipoDe(c)));
    }
    m.Fijar(QStringLiteral("BDB1"), RedondearImporte(moEuros, corrientesBase));
    m.Fijar(QStringLiteral("BDC1"), RedondearImporte(moEuros, corrientesCuota));
    m.Fijar(QStringLiteral("BDB2"), RedondearImporte(moEuros, inversionBase));
    m.Fijar(QStringLiteral("BDC2"), RedondearImporte(moEuros, inversionCuota));
    m.Fijar(QStringLiteral("EditCompensacion1"), compensacion);
    m.Fijar(QStringLiteral("EditCompensacion2"), compensacion);
    m.Fijar(QStringLiteral("EditTotIng"), RedondearImporte(moEuros, ingresado));
    m.Fijar(QStringLiteral("EditADev"), RedondearImporte(moEuros, arrastre));
    m.Fijar(QStringLiteral("VO1"), RedondearImporte(moEuros, baseIVA));
    m.Fijar(QStringLiteral("VO3"), RedondearImporte(moEuros, exenta));
    m.Fijar(QStringLiteral("VO9"), RedondearImporte(moEuros, baseRecargo));
}

} // namespace

QString TextoDemasiadosTipos390(int ano)
{
    return QStringLiteral("En el ejercicio %1 hay más tipos distintos de IVA de los que el "
                          "programa es capaz de procesar.\r\rNo es posible ayudarle rellenando "
                          "automáticamente los datos de esta declaración.")
        .arg(ano);
}

// Either fills the calculated boxes or sets them to 0 and rethrows the same exception, so figures
// from an earlier calculation do not survive a failed one. The caller has to handle the exception,
// which may be the one for too many rates or one from reading the tables.
void Calcular390(const TEntradas390 &entradas, TModelo390 &modelo)
{
    try {
        Calcular(entradas, modelo);
    } catch (...) {
        for (const QString &c : TModelo390::CasillasCalculadas())
            modelo.Fijar(c, 0);
        throw;
    }
}
