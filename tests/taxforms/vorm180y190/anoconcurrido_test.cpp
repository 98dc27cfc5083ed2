// A busy year of a company computed by the library and, apart, by a script over python3-dbfread
// with exact decimals; the script also cuts every record of both files at the layouts' positions
// and compares each field with its own computation.
#include "taxforms/vorm180y190/fichero190.h"
#include "taxforms/vorm180y190/perceptores.h"
#include "tests/taxforms/vorm180y190/empresa190.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

using pruebas190::Empresa190;
using pruebas190::Gasto;

namespace {

// The same two headings go into the random expenses, the library's parameters and the script's
// arguments, so both computations sort by the same rule. They must stay within 0 to 9, the range
// of the free draw.
constexpr int kSueldos = 1, kAlquileres = 7;

// Recipients drawn from a fixed list in which some names differ only in case, accents or signs,
// some are natural persons (NIF beginning with a digit), some have no NIF and some no supplier
// record; expenses under every heading, with and without withholding, in pesetas, credit notes,
// several percentages and a few of the years around.
void AnoConcurrido(Empresa190 &e, int ano, unsigned semilla)
{
    // The fixed seed makes a failing year repeatable with the same standard library. Adding,
    // removing or reordering a draw changes all the data that follows it.
    std::mt19937 azar(semilla);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    const QStringList nombres = {QStringLiteral("Gestoría Pérez"),
                                 QStringLiteral("gestoria perez"),
                                 QStringLiteral("GESTORÍA PÉREZ!"),
                                 QStringLiteral("López García, Ana"),
                                 QStringLiteral("Ñandú Obras"),
                                 QStringLiteral("Casero"),
                                 QStringLiteral("Asesor/Fiscal"),
                                 QStringLiteral("Çelik & Hijos"),
                                 QStringLiteral("Muñoz D'Ors"),
                                 QStringLiteral("Transportes Ávila"),
                                 QStringLiteral("Uno"),
                                 QStringLiteral("Dos"),
                                 QStringLiteral("Tres"),
                                 QStringLiteral("Cuatro"),
                                 QStringLiteral("Inmobiliaria 2000"),
                                 QStringLiteral("Empleado Siete")};
    const QStringList ciudades = {QStringLiteral("18001 Granada"),
                                  QStringLiteral("28080 Madrid"),
                                  QStringLiteral("Ceuta"),
                                  QStringLiteral("99999 Nada"),
                                  QString(),
                                  QStringLiteral("07001 Palma")};
    // The number depends only on the position of the name, so a name keeps the same one through
    // the year. Position 4 gives "10000004-Z", 5 gives "B-20000005", 6 none and 7 "x30000007". The
    // three spellings at 0, 1 and 2 therefore get two different numbers and none.
    auto cif = [&](int n) {
        switch (n % 4) {
        case 0:
            return QStringLiteral("%1-Z").arg(10000000 + n);
        case 1:
            return QStringLiteral("B-%1").arg(20000000 + n);
        case 2:
            return QString();
        default:
            return QStringLiteral("x%1").arg(30000000 + n);
        }
    };
    // Six of the sixteen names get a supplier record, at positions 0, 3, 6, 9, 12 and 15, with the
    // position padded to six digits as code, such as "000003".
    for (int n = 0; n < nombres.size(); n += 3)
        Empresa190::Proveedor(QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')), nombres[n],
                              ciudades[n % ciudades.size()]);
    const double porcentajes[] = {19, 15, 7, 2, 1, 0};
    for (int n = 0; n < 2500; ++n) {
        Gasto g;
        const int cual = entre(0, int(nombres.size()) - 1);
        g.nombre = nombres[cual];
        g.cif = cif(cual);
        // One expense in forty falls 1 to 30 days before the year and another is placed 365 to 395
        // days after 1 January. As 2024 is a leap year, offset 365 is still 31 December, while the
        // ordinary draw ends on the 30th.
        const int desvio = entre(0, 39);
        g.fecha = QDate(ano, 1, 1).addDays(desvio == 0   ? -entre(1, 30)
                                           : desvio == 1 ? 365 + entre(0, 30)
                                                         : entre(0, 364));
        g.euro = entre(0, 19) != 0;
        // A quarter are wages and a quarter of the rest rents; the remainder take any heading from
        // 0 to 9, which can again be 1 or 7.
        g.epigrafe = entre(0, 3) == 0 ? kSueldos : entre(0, 3) == 0 ? kAlquileres : entre(0, 9);
        // The limit is drawn again at each test: the first base is always filled, the second in
        // two cases of three and the third in one of three of those.
        for (int i = 0; i < entre(1, 3); ++i) {
            double base = g.euro ? entre(1, 300000) / 100.0 : entre(1, 500000);
            if (entre(0, 29) == 0)
                base = -base;
            g.base[size_t(i)] = base;
        }
        if (entre(0, 2) != 0) {
            g.retencion = porcentajes[entre(0, 5)];
            // Only the first base bears withholding. Euros are rounded to cents: 1234.56 at 19
            // gives 23456.64, then 23457, then 234.57. Pesetas are rounded to units: 12345 at 19
            // gives 2346. Halves go away from zero, so a credit note mirrors its invoice.
            g.retenido = g.euro ? std::round(g.base[0] * g.retencion) / 100
                                : std::round(g.base[0] * g.retencion / 100);
        }
        e.Anadir(g);
    }
}

} // namespace

TEST(CalcularPerceptores, EveryRecipientOfABusyYearAgreesWithAnIndependentComputationAndTheFiles)
{
    for (const unsigned semilla : {1u, 2u}) {
        SCOPED_TRACE(semilla);
        RaizDePrueba raiz;
        Empresa190 e;
        AnoConcurrido(e, 2024, semilla);
        e.Cerrar();
        QTemporaryDir dir;
        QStringList rutas, cuentas;
        // Form 190 goes first, so rutas[0] is its file and rutas[1] that of form 180, and cuentas
        // keeps the same order for the script's output.
        for (const bool es190 : {true, false}) {
            TParametros190 p;
            p.Es190 = es190;
            p.CarpetaEmpresa = DirDatos;
            p.Ano = 2024;
            p.EpigrafeSueldos = kSueldos;
            p.EpigrafeAlquileres = kAlquileres;
            const QList<TPerceptor> lista = CalcularPerceptores(p);
            // Keeps the comparison from passing on an almost empty list.
            ASSERT_GT(lista.size(), 3);
            TRetenedor190 d;
            d.Es190 = es190;
            d.Ano = 2024;
            d.NIF = QStringLiteral("B12345674");
            d.Nombre = QStringLiteral("EMPRESA");
            d.Telefono = QStringLiteral("958000000");
            d.Contacto = QStringLiteral("ANA");
            rutas << dir.filePath(NombreFichero190(es190, 2024));
            QString error;
            ASSERT_TRUE(EscribirFichero190(rutas.last(), d, lista, true, &error))
                << error.toStdString();
            cuentas << QString::number(lista.size());
        }
        QProcess py;
        py.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/taxforms/vorm180y190/independiente190.py"),
             QDir::cleanPath(DirDatos), QStringLiteral("2024"), QString::number(kSueldos),
             QString::number(kAlquileres), rutas[0], rutas[1]});
        // False also when the interpreter cannot be started, not only after two minutes.
        ASSERT_TRUE(py.waitForFinished(120000));
        const QString salida = QString::fromUtf8(py.readAllStandardOutput());
        EXPECT_EQ(py.exitCode(), 0)
            << salida.toStdString() << py.readAllStandardError().toStdString();
        // On agreement the script must print nothing but the two recipient counts, 190 before 180,
        // separated by a space.
        EXPECT_EQ(salida.trimmed(), cuentas.join(QLatin1Char(' ')));
    }
}
