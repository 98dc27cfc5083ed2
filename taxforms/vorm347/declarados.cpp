/*
 * Adds up a year's invoices per party and returns the parties that reach the threshold of form
 * 347. CalcularDeclarados runs Pasada over the expenses and then over the income; both passes fill
 * the same vector of rows, with a hash from the grouping key to the row's position.
 * ImporteDocumento347 turns each counted invoice into cents, which go to the total and to one
 * quarter, so the four quarters add up to the total. Only after both passes are the rows filtered,
 * sorted and turned into TDeclarado records.
 */
#include "taxforms/vorm347/declarados.h"

#include "core/basico.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/db/textkey.h"
#include "taxforms/common/asistenteanual.h"
#include "taxforms/common/comun.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// Width of the key text as the grouping keeps it: the key letter and 40 characters of name.
constexpr int AnchoClave = 41;

// Running sums of one party. Its tax number, address and rent mark come from the first counted
// invoice; later ones only add to the amounts, which are in cents.
struct Fila {
    QString clave, direccion, ciudad, cif;
    bool alquiler = false;
    qint64 total = 0;
    std::array<qint64, 4> trimestres{};
};

QString Recortar(QString t)
{
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

// The grouping key: what a 41-character field would store (cut, trailing blanks not counting).
QString Clave(QChar letra, const QString &nombre)
{
    // The cut comes before the trim because it can leave a blank at the end: the letter, 39
    // characters and a blank become a key of 40. Names that differ only after their fortieth
    // character share a row.
    return Recortar((letra + TextoRazonSocialAnual(nombre)).left(AnchoClave));
}

// Reads one side of the year and adds to whatever rows are already there. The key letter keeps a
// supplier and a customer of the same name apart.
void Pasada(const TParametros347 &p, bool gastos, std::vector<Fila> &filas,
            QHash<QString, int> &indices)
{
    const QChar letra = gastos ? QLatin1Char('A') : QLatin1Char('B');
    db::Table docs;
    docs.open(p.CarpetaEmpresa,
              (gastos ? QStringLiteral("gastos") : QStringLiteral("ingreso")) + p.Actividad,
              QStringLiteral("FECHA"), db::Table::Access::ReadOnly);
    docs.setRange({QDate(p.Ano, 1, 1)}, {QDate(p.Ano, 12, 31)});
    db::Table maestro;
    maestro.open(p.CarpetaEmpresa, gastos ? QStringLiteral("proveedo") : QStringLiteral("cliente"),
                 QStringLiteral("NOMBREF"), db::Table::Access::ReadOnly);

    db::Field &fecha = docs.fieldByName(QStringLiteral("FECHA"));
    db::Field &nombre = docs.fieldByName(QStringLiteral("NOMBREF"));
    db::Field &cif = docs.fieldByName(QStringLiteral("CIF"));
    db::Field &euro = docs.fieldByName(QStringLiteral("EURO"));
    db::Field *bases[3], *ivas[3], *res[3];
    for (int i = 0; i < 3; ++i) {
        bases[i] = &docs.fieldByName(QStringLiteral("BASE%1").arg(i + 1));
        ivas[i] = &docs.fieldByName(QStringLiteral("IVA%1").arg(i + 1));
        res[i] = &docs.fieldByName(QStringLiteral("RE%1").arg(i + 1));
    }
    // These four fields are looked up only on the side that uses them; in the other pass the
    // pointer is null, so each use must stay behind a test of gastos.
    db::Field *epigrafe = gastos ? &docs.fieldByName(QStringLiteral("EPIGRAFE")) : nullptr;
    db::Field *retenido = gastos ? &docs.fieldByName(QStringLiteral("RETENIDO")) : nullptr;
    db::Field *direccionDoc = gastos ? nullptr : &docs.fieldByName(QStringLiteral("DIRECCIONF"));
    db::Field *ciudadDoc = gastos ? nullptr : &docs.fieldByName(QStringLiteral("CIUDADF"));

    for (docs.first(); !docs.eof(); docs.next()) {
        const QDate f = fecha.asDate();
        // Without this test an invalid date would count in the first quarter, since month() gives
        // 0 and (0 - 1) / 3 is 0.
        if (!f.isValid())
            continue;
        const int ep = gastos ? int(epigrafe->asInteger()) : -1;
        // The withholding is compared in cents, so 0,004 counts as none. An expense skipped here
        // neither opens a row nor decides the rent mark.
        if (gastos && (ep == p.EpigrafeSueldos || ep == p.EpigrafeSeguridadSocial ||
                       RedondearEntero(retenido->asFloat() * 100) != 0))
            continue;
        const QString guardado = nombre.asString();
        const QString clave = Clave(letra, guardado);
        auto it = indices.constFind(clave);
        int n;
        if (it != indices.constEnd()) {
            n = *it;
        } else {
            Fila fila;
            fila.clave = clave;
            fila.cif = LimpiarNIF(cif.asString());
            // The search uses the name as stored, not the filtered key. A customer not found takes
            // the address of the invoice; a supplier not found is left without one.
            if (maestro.findKey({guardado})) {
                fila.direccion = MayusculasSinAcentos(
                    Recortar(maestro.fieldByName(QStringLiteral("DIRECCIONF")).asString()));
                fila.ciudad = MayusculasSinAcentos(
                    Recortar(maestro.fieldByName(QStringLiteral("CIUDADF")).asString()));
            } else if (!gastos) {
                fila.direccion = MayusculasSinAcentos(Recortar(direccionDoc->asString()));
                fila.ciudad = MayusculasSinAcentos(Recortar(ciudadDoc->asString()));
            }
            fila.alquiler = gastos && ep == p.EpigrafeAlquileres;
            // A position is kept instead of a pointer because push_back can move the rows; the
            // reference used for adding is taken after it for the same reason.
            n = int(filas.size());
            filas.push_back(std::move(fila));
            indices.insert(clave, n);
        }
        double b[3], iv[3], r[3];
        for (int i = 0; i < 3; ++i) {
            b[i] = bases[i]->asFloat();
            iv[i] = ivas[i]->asFloat();
            r[i] = res[i]->asFloat();
        }
        const qint64 importe = ImporteDocumento347(b, iv, r, euro.asBoolean());
        Fila &fila = filas[size_t(n)];
        fila.total += importe;
        // May gives (5 - 1) / 3 = 1, the second quarter.
        fila.trimestres[size_t((f.month() - 1) / 3)] += importe;
    }
}

// The town without its leading digits and blanks, cut before "(", without trailing blanks.
QString Municipio(const QString &ciudad)
{
    // For example, "28013 MADRID (CENTRO)" becomes "MADRID".
    int i = 0;
    while (i < ciudad.size() && ciudad.at(i).isDigit())
        ++i;
    while (i < ciudad.size() && ciudad.at(i) == QLatin1Char(' '))
        ++i;
    QString m = ciudad.mid(i);
    const int parentesis = int(m.indexOf(QLatin1Char('(')));
    if (parentesis >= 0)
        m.truncate(parentesis);
    return Recortar(m).left(30);
}

} // namespace

qint64 ImporteDocumento347(const double base[3], const double iva[3], const double re[3], bool euro)
{
    // VAT and surcharge are rounded separately for each group. In euros, a base of 100,10 with 21
    // % and 5,2 % gives 100,10 + 21,02 + 5,21 = 126,33, returned as 12633.
    const TMoneda moneda = euro ? moEuros : moPesetas;
    double suma = 0;
    for (int i = 0; i < 3; ++i) {
        suma += base[i];
        if (base[i] != 0) {
            suma += RedondearImporte(moneda, base[i] * iva[i] / 100);
            suma += RedondearImporte(moneda, base[i] * re[i] / 100);
        }
    }
    if (!euro)
        suma = RedondearImporte(moEuros,
                                ConvertirMoneda(false, true, RedondearImporte(moPesetas, suma)));
    return RedondearEntero(suma * 100);
}

QList<TDeclarado> CalcularDeclarados(const TParametros347 &p)
{
    if (p.Ano < 1 || p.Ano > 9999)
        throw db::EngineError(0, QStringLiteral("El ejercicio %1 no es válido.").arg(p.Ano));
    std::vector<Fila> filas;
    QHash<QString, int> indices;
    Pasada(p, true, filas, indices);
    Pasada(p, false, filas, indices);

    // The threshold applies to the year's sum, so it can only be tested after both passes. The
    // pointers stay valid because filas no longer grows.
    std::vector<const Fila *> declarados;
    for (const Fila &f : filas)
        if (f.total >= UmbralCentimos347)
            declarados.push_back(&f);
    std::stable_sort(declarados.begin(), declarados.end(), [](const Fila *a, const Fila *b) {
        return db::compareTextKeys(a->clave, b->clave, AnchoClave) < 0;
    });

    QList<TDeclarado> lista;
    lista.reserve(qsizetype(declarados.size()));
    for (const Fila *f : declarados) {
        TDeclarado d;
        d.Clave = f->clave;
        // A name whose tax number starts with a letter, or is empty, stays as it was grouped; any
        // other key, letter included, goes through the filter for personal names. This comes after
        // the sort, so the order follows the unfiltered keys.
        if (!f->cif.isEmpty() &&
            !(f->cif.at(0) >= QLatin1Char('A') && f->cif.at(0) <= QLatin1Char('Z')))
            d.Clave = TextoNombreAnual(d.Clave);
        TCifras &c = d.Cifras;
        c.NIF = f->cif.left(9);
        c.Provincia = ProvinciaDeCodigoPostal(f->ciudad);
        c.Total = f->total;
        c.Trimestres = f->trimestres;
        // The mark arises only under key "A", so ConInmueble() stays false until the key is
        // changed to "B" on the wizard's data page.
        c.Arrendamiento = f->alquiler;
        c.TipoVia = TipoViaCalle;
        c.NombreVia = f->direccion.left(50);
        c.Municipio = Municipio(f->ciudad);
        c.ProvinciaInmueble = c.Provincia;
        c.CodigoPostal = CodigoPostalDeCiudad(f->ciudad);
        lista << d;
    }
    return lista;
}
