/*
 * Reads a year's expenses of one activity and adds them up by recipient. ClavePerceptor decides
 * whether an expense counts and under which key, and CentimosGasto turns its amounts into cents of
 * euros before they are added. CalcularPerceptores joins the two in a single pass, using a hash
 * from key and name to the position in the list, and looks up the supplier's province when a
 * recipient first appears. Both tables are opened for reading.
 */
#include "taxforms/vorm180y190/perceptores.h"

#include "core/basico.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "taxforms/common/asistenteanual.h"
#include "taxforms/common/comun.h"

#include <QDate>
#include <QHash>

QChar ClavePerceptor(bool es190, int epigrafe, qint64 retenidoCentimos, int epigrafeSueldos,
                     int epigrafeAlquileres)
{
    if (es190) {
        // Wages are tested first and without looking at the amount withheld, so a payroll expense
        // with nothing withheld still counts. Rent is left out before the "G" test, where it would
        // otherwise enter when withheld.
        if (epigrafe == epigrafeSueldos)
            return QLatin1Char('A');
        if (epigrafe == epigrafeAlquileres)
            return {};
        return retenidoCentimos != 0 ? QLatin1Char('G') : QChar();
    }
    return epigrafe == epigrafeAlquileres && retenidoCentimos != 0 ? QLatin1Char('1') : QChar();
}

qint64 CentimosGasto(double importe, bool euro)
{
    if (!euro)
        importe = RedondearImporte(moEuros, ConvertirMoneda(false, true, importe));
    return RedondearEntero(importe * 100);
}

QList<TPerceptor> CalcularPerceptores(const TParametros190 &p)
{
    // Checked before the year is used to build the date range.
    if (p.Ano < 1 || p.Ano > 9999)
        throw db::EngineError(0, QStringLiteral("El ejercicio %1 no es válido.").arg(p.Ano));
    db::Table gastos;
    gastos.open(p.CarpetaEmpresa, QStringLiteral("gastos") + p.Actividad, QStringLiteral("FECHA"),
                db::Table::Access::ReadOnly);
    // The range works on FECHA, the index chosen when the table was opened.
    gastos.setRange({QDate(p.Ano, 1, 1)}, {QDate(p.Ano, 12, 31)});
    db::Table proveedores;
    proveedores.open(p.CarpetaEmpresa, QStringLiteral("proveedo"), QStringLiteral("NOMBREF"),
                     db::Table::Access::ReadOnly);

    // The fields are looked up once; inside the loop they give the values of the current row.
    db::Field &fecha = gastos.fieldByName(QStringLiteral("FECHA"));
    db::Field &nombre = gastos.fieldByName(QStringLiteral("NOMBREF"));
    db::Field &cif = gastos.fieldByName(QStringLiteral("CIF"));
    db::Field &euro = gastos.fieldByName(QStringLiteral("EURO"));
    db::Field &epigrafe = gastos.fieldByName(QStringLiteral("EPIGRAFE"));
    db::Field &retenido = gastos.fieldByName(QStringLiteral("RETENIDO"));
    db::Field &retencion = gastos.fieldByName(QStringLiteral("RETENCION"));
    db::Field *bases[3];
    for (int i = 0; i < 3; ++i)
        bases[i] = &gastos.fieldByName(QStringLiteral("BASE%1").arg(i + 1));
    db::Field &ciudad = proveedores.fieldByName(QStringLiteral("CIUDADF"));

    QList<TPerceptor> lista;
    QHash<QString, qsizetype> indices;
    for (gastos.first(); !gastos.eof(); gastos.next()) {
        if (!fecha.asDate().isValid())
            continue;
        const bool enEuros = euro.asBoolean();
        const qint64 retenidoCentimos = CentimosGasto(retenido.asFloat(), enEuros);
        const QChar letra = ClavePerceptor(p.Es190, int(epigrafe.asInteger()), retenidoCentimos,
                                           p.EpigrafeSueldos, p.EpigrafeAlquileres);
        if (letra.isNull())
            continue;
        const QString guardado = nombre.asString();
        const QString nif = cif.asString();
        // The grouping uses the filtered name, while the supplier is searched below by the name as
        // stored in the expense.
        const QString clave = letra + FiltroNombrePorNIF(nif, guardado);
        const QString indice = clave.toUpper();
        auto it = indices.constFind(indice);
        qsizetype n;
        if (it != indices.constEnd()) {
            n = *it;
        } else {
            TPerceptor nuevo;
            nuevo.Clave = clave;
            // findKey moves to the supplier's row, which is what ciudad then reads. Without a
            // match the province is "01".
            const QString provincia = proveedores.findKey({guardado})
                                          ? ProvinciaDeCodigoPostal(ciudad.asString())
                                          : QStringLiteral("01");
            nuevo.Cifras = TCifras190(LimpiarNIF(nif).left(9), provincia);
            n = lista.size();
            lista << nuevo;
            indices.insert(indice, n);
        }
        TCifras190 &c = lista[n].Cifras;
        // The three bases are added before the conversion, so an expense in pesetas is rounded
        // once and not three times.
        c.Integro +=
            CentimosGasto(bases[0]->asFloat() + bases[1]->asFloat() + bases[2]->asFloat(), enEuros);
        c.Retenido += retenidoCentimos;
        // Overwritten by each expense, so the last one read sets it: 19 becomes 1900.
        if (!p.Es190)
            c.NacimientoOPorcentaje = int(RedondearEntero(retencion.asFloat() * 100));
    }
    return lista;
}
