// A busy year of a company computed by the library and, apart, by a script over python3-dbfread
// with exact decimals; the script also cuts every record of the library's file at the layout's
// positions and compares each field with its own computation.
#include "tests/taxforms/vorm347/empresa347.h"
#include "taxforms/vorm347/declarados.h"
#include "taxforms/vorm347/fichero347.h"

#include <QProcess>
#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

using pruebas347::Empresa347;
using pruebas347::Factura;

namespace {

// Parties drawn from a fixed list in which some names differ only in case, accents or signs,
// a supplier and a customer share a name, some are natural persons and some have a master
// record; invoices of every VAT group, surcharges, pesetas, credit notes, withholdings under
// every heading and a few of the years around.
void AnoConcurrido(Empresa347 &e, int ano, unsigned semilla)
{
    // The same seed repeats the same year, and each call to entre moves the sequence on: a draw
    // added or removed changes all the invoices after it.
    std::mt19937 azar(semilla);
    // Both ends are included: entre(0, 39) has 40 outcomes, so one given value comes up about once
    // in 40.
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    const QStringList nombres = {QStringLiteral("Gestoría Pérez"),
                                 QStringLiteral("gestoria perez"),
                                 QStringLiteral("GESTORÍA PÉREZ!"),
                                 QStringLiteral("Papelería Núñez"),
                                 QStringLiteral("Mixto, S.L."),
                                 QStringLiteral("López García, Ana"),
                                 QStringLiteral("Ñandú Obras"),
                                 QStringLiteral("Casero"),
                                 QStringLiteral("Asesor"),
                                 QStringLiteral("Çelik & Hijos"),
                                 QStringLiteral("Ferretería 2000"),
                                 QStringLiteral("Muñoz D'Ors"),
                                 QStringLiteral("Transportes Ávila"),
                                 QStringLiteral("Uno"),
                                 QStringLiteral("Dos"),
                                 QStringLiteral("Tres"),
                                 QStringLiteral("Cuatro"),
                                 QStringLiteral("Cinco"),
                                 QStringLiteral("Seis"),
                                 QStringLiteral("Siete")};
    const QStringList ciudades = {QStringLiteral("18001 Granada"),
                                  QStringLiteral("28080 Madrid (Madrid)"),
                                  QStringLiteral("Ceuta"),
                                  QStringLiteral("99999 Nada"),
                                  QString(),
                                  QStringLiteral("07001 Palma")};
    // The number depends only on the position in nombres, so a party keeps it all year and the
    // spellings of one name get different ones: 0 gives 10000000-Z, 1 gives B-20000001.
    auto cif = [&](int n) {
        return n % 3 == 0 ? QStringLiteral("%1-Z").arg(10000000 + n)
                          : QStringLiteral("B-%1").arg(20000000 + n);
    };
    // Even positions become suppliers and odd ones customers, under the same codes: "Gestoría
    // Pérez" is supplier 000000 and "gestoria perez" customer 000000. The list must keep an even
    // size, or nombres[n + 1] would run past its end on the last turn.
    for (int n = 0; n < nombres.size(); n += 2) {
        e.Proveedor(QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')), nombres[n],
                    QStringLiteral("Calle %1").arg(n), ciudades[n % ciudades.size()]);
        e.Cliente(QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')), nombres[n + 1],
                  QStringLiteral("Plaza %1").arg(n), ciudades[(n + 1) % ciudades.size()]);
    }
    // The two arrays go by the same index t: 21 takes the surcharge 5.2, 10 takes 1.4 and 4 takes
    // 0.5.
    const double tipos[] = {21, 10, 4, 0};
    const double recargos[] = {5.2, 1.4, 0.5, 0};
    // The first turn writes 1500 income invoices and the second 900 expenses. Both draw from the
    // whole list of names, so a party can be on both sides.
    for (int gasto = 0; gasto < 2; ++gasto)
        for (int n = 0; n < (gasto ? 900 : 1500); ++n) {
            Factura f;
            const int cual = entre(0, int(nombres.size()) - 1);
            f.nombre = nombres[cual];
            f.cif = cif(cual);
            // About one invoice in 40 falls in the 30 days before the year and one in 40 starts
            // 365 days after 1 January. In 2024, a leap year, that day is still 31 December, so
            // the second group begins inside the year and the ordinary dates end on 30 December.
            const int desvio = entre(0, 39);
            f.fecha = QDate(ano, 1, 1).addDays(desvio == 0   ? -entre(1, 30)
                                               : desvio == 1 ? 365 + entre(0, 30)
                                                             : entre(0, 364));
            f.euro = entre(0, 19) != 0;
            const bool conRecargo = entre(0, 9) == 0;
            const int grupos = entre(1, 3);
            for (int i = 0; i < grupos; ++i) {
                // Euros carry cents, from 0.01 to 1500.00, while pesetas are whole numbers.
                double base = f.euro ? entre(1, 150000) / 100.0 : entre(1, 250000);
                // The sign is drawn for each group apart, so one invoice can mix positive and
                // negative bases.
                if (entre(0, 29) == 0)
                    base = -base;
                const int t = entre(0, 3);
                f.base[size_t(i)] = base;
                f.iva[size_t(i)] = tipos[t];
                f.re[size_t(i)] = conRecargo ? recargos[t] : 0;
            }
            if (gasto) {
                // The range takes in 1, 7 and 9, the headings that the test sets for payroll,
                // rents and social security.
                f.epigrafe = entre(0, 9);
                f.retenido = entre(0, 5) == 0 ? 15 : 0;
            } else {
                f.retenido = entre(0, 5) == 0 ? 30 : 0;
                f.direccion = QStringLiteral("Avda. %1").arg(entre(1, 9));
                f.ciudad = ciudades[entre(0, int(ciudades.size()) - 1)];
            }
            if (gasto)
                e.Gasto(f);
            else
                e.Ingreso(f);
        }
}

} // namespace

TEST(CalcularDeclarados, EveryPartyOfABusyYearAgreesWithAnIndependentComputationAndTheFile)
{
    for (const unsigned semilla : {1u, 2u}) {
        SCOPED_TRACE(semilla);
        RaizDePrueba raiz;
        Empresa347 e;
        AnoConcurrido(e, 2024, semilla);
        TParametros347 p;
        p.CarpetaEmpresa = DirDatos;
        p.Ano = 2024;
        p.EpigrafeSueldos = 1;
        p.EpigrafeAlquileres = 7;
        p.EpigrafeSeguridadSocial = 9;
        const QList<TDeclarado> lista = CalcularDeclarados(p);
        // Keeps the comparison from passing on an empty or tiny list.
        ASSERT_GT(lista.size(), 10);
        TDeclarante347 d;
        d.Ano = 2024;
        d.NIF = QStringLiteral("B12345674");
        d.Nombre = QStringLiteral("EMPRESA");
        d.Telefono = QStringLiteral("958000000");
        d.Contacto = QStringLiteral("ANA");
        QTemporaryDir dir;
        const QString fichero = dir.filePath(NombreFichero347(2024));
        QString error;
        ASSERT_TRUE(EscribirFichero347(fichero, d, lista, true, &error)) << error.toStdString();

        QProcess py;
        // The year and the three headings repeat as text the values set in p, in the order
        // payroll, rents, social security; a change in one place needs the same change in the
        // other, or the two computations answer different questions.
        py.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/taxforms/vorm347/independiente347.py"),
             QDir::cleanPath(DirDatos), QStringLiteral("2024"), QStringLiteral("1"),
             QStringLiteral("7"), QStringLiteral("9"), fichero});
        // False both when the script cannot be started and when it runs for more than two minutes;
        // the exit code means something only once it has finished.
        ASSERT_TRUE(py.waitForFinished(120000));
        const QString salida = QString::fromUtf8(py.readAllStandardOutput());
        EXPECT_EQ(py.exitCode(), 0)
            << salida.toStdString() << py.readAllStandardError().toStdString();
        // The script's output has to be just the number of parties, compared with the size of the
        // library's list in addition to the exit code.
        EXPECT_EQ(salida.trimmed(), QString::number(lista.size()));
    }
}
