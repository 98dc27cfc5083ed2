// Busy years computed by the library and, apart, by a script over python3-dbfread with exact
// decimals; the script reads the library's XML file back and compares every figure. 2012 crosses
// the rate change of September with pesetas, surcharges, exempt lines, tickets and expenses of
// every DEDUCIBLE; 2011 has no expense for capital goods, so its capital goods come from BIENES.
#include "tests/taxforms/vorm390/empresa390.h"
#include "tests/taxforms/vorm390/xmllint390.h"
#include "platform/text/inifile.h"
#include "taxforms/vorm390/calculo390.h"
#include "taxforms/vorm390/fichero390.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

using pruebas390::Documento;
using pruebas390::Empresa390;

namespace {

// Writes a year of random documents into the company: 1500 income invoices, 800 expenses and 800
// tickets (clase 0, 1 and 2), then 40 capital goods. Some dates fall outside the year on purpose,
// so the calculation has to pick its own documents.
void AnoConcurrido(Empresa390 &e, int ano, bool conInversion, unsigned semilla)
{
    // The fixed seed makes a run repeatable. Every value comes from this one sequence, so adding,
    // removing or moving a call to entre changes all the data after it.
    std::mt19937 azar(semilla);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    for (int clase = 0; clase < 3; ++clase)
        for (int n = 0; n < (clase == 0 ? 1500 : 800); ++n) {
            Documento d;
            // One document in 40 goes 1 to 30 days before 1 January and one in 40 goes 365 to 395
            // days after it. In 2012, a leap year, day 365 is still 31 December; in 2011 it is
            // already 1 January 2012.
            const int desvio = entre(0, 39);
            d.fecha = QDate(ano, 1, 1).addDays(desvio == 0   ? -entre(1, 30)
                                               : desvio == 1 ? 365 + entre(0, 30)
                                                             : entre(0, 364));
            const bool nuevos = d.fecha >= QDate(2012, 9, 1);
            // tipos and recargos are read with the same index, so their order must stay in step.
            // From 1 September 2012, index 0 pairs 21 with 5.2; before that, 18 with 4.0. The last
            // pair moves from 16 to 4 after July while its surcharge stays 0.5.
            const double tipos[] = {nuevos ? 21.0 : 18.0, nuevos ? 10.0 : 8.0, 4, 0,
                                    d.fecha.month() <= 7 ? 16.0 : 4.0};
            const double recargos[] = {nuevos ? 5.2 : 4.0, nuevos ? 1.4 : 1.0, 0.5, 0, 0.5};
            d.euro = entre(0, 14) != 0;
            // Tickets never carry a surcharge; of the invoices and expenses, about one in eight
            // does, on all its lines.
            const bool conRecargo = clase != 2 && entre(0, 7) == 0;
            const int grupos = entre(1, 3);
            for (int i = 0; i < grupos; ++i) {
                // Euro amounts run from 0.01 to 1500.00 in cents, the others are whole numbers up
                // to 250000.
                double base = d.euro ? entre(1, 150000) / 100.0 : entre(1, 250000);
                if (entre(0, 19) == 0)
                    base = -base; // a credit note's line
                // Drawn again for each line, so one document can hold the same rate twice.
                const int cual = entre(0, 4);
                d.base[size_t(i)] = base;
                d.iva[size_t(i)] = tipos[cual];
                d.re[size_t(i)] = conRecargo ? recargos[cual] : 0;
            }
            if (clase == 0) {
                e.Ingreso(d);
            } else if (clase == 1) {
                const int k = entre(0, 9);
                // Out of ten: 0 gives 1, 1 gives 2 if conInversion is set, 2 gives 5, and the rest
                // give 0. Without conInversion a draw of 1 falls through to 0.
                d.deducible = k == 0 ? 1 : (k == 1 && conInversion) ? 2 : (k == 2 ? 5 : 0);
                e.Gasto(d);
            } else {
                d.facturado = entre(0, 3) == 0;
                e.Tique(d);
            }
        }
    for (int n = 0; n < 40; ++n) {
        // One in five is not in euros. The dates again overrun the year at both ends, and the rate
        // is drawn without regard to the date.
        const bool euro = entre(0, 4) != 0;
        e.Bien(QDate(ano, 1, 1).addDays(entre(-40, 400)),
               euro ? entre(1, 5000000) / 100.0 : entre(1000, 5000000), entre(0, 1) ? 21 : 18,
               euro);
    }
}

} // namespace

TEST(Calcular390, BusyYearsEqualAnIndependentComputationInTheExportedFile)
{
    // Declared before the company, so it is also destroyed after it.
    RaizDePrueba raiz;
    Empresa390 e;
    // Both years go into the same tables, so a calculation that let in the other year's documents
    // would differ from the script.
    AnoConcurrido(e, 2012, true, 390);
    AnoConcurrido(e, 2011, false, 391);
    // The tables are let go before the calculation and the script read them from disk.
    e.Cerrar();
    const QString ini = DirDatos + QStringLiteral("Empresa.ini");
    {
        text::IniFile f(ini);
        // The amount carried from 2011 belongs to 2012, hence "1234,56" in both 2012 cases.
        // Nothing is stored for 2010, so the 2011 case expects "0".
        f.writeString(QStringLiteral("Zareroz"), QStringLiteral("Compensar 2011"),
                      QStringLiteral("1234,56"));
        f.updateFile();
    }
    struct Caso {
        int ano;
        bool tiques;
        const char *arrastre;
    };
    for (const Caso &c :
         {Caso{2012, true, "1234,56"}, Caso{2011, false, "0"}, Caso{2012, false, "1234,56"}}) {
        SCOPED_TRACE(c.ano);
        TModelo390 m;
        m.FijarTexto(QStringLiteral("EditEjercicio"), QString::number(c.ano));
        m.FijarTexto(QStringLiteral("EditCIF"), QStringLiteral("B12345674"));
        m.FijarTexto(QStringLiteral("EditApellidos"), QStringLiteral("COMERCIAL & CIA S.L."));
        TEntradas390 en;
        en.DirDatos = DirDatos;
        en.Ano = c.ano;
        en.FicheroIni = ini;
        // The ticket question is answered by the case, without a window.
        en.PreguntarTiques = [&] { return c.tiques; };
        Calcular390(en, m);
        // Keeps an empty result from passing: two computations that both found nothing would
        // agree.
        EXPECT_NE(m.Valor(QStringLiteral("BDC2")), 0);
        QTemporaryDir dir;
        const QString fichero = dir.filePath(NombreFichero390(c.ano));
        QString error;
        ASSERT_TRUE(GrabarXML390(fichero, m, c.ano, &error)) << error.toStdString();
        pruebas390::ValidarConXmllint(ContenidoXML390(m, c.ano));

        QProcess py;
        // The script gets its arguments by position: data folder, year, carried amount with a
        // decimal comma, tickets as 1 or 0, and the XML file to check.
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VORM390_PRUEBAS "/independiente390.py"), QDir::cleanPath(DirDatos),
                  QString::number(c.ano), QString::fromLatin1(c.arrastre),
                  c.tiques ? QStringLiteral("1") : QStringLiteral("0"), fichero});
        // Two minutes at most. It also returns false if the interpreter can't be started, and then
        // there is no output worth comparing.
        ASSERT_TRUE(py.waitForFinished(120000));
        const QString salida = QString::fromUtf8(py.readAllStandardOutput());
        EXPECT_EQ(py.exitCode(), 0)
            << salida.toStdString() << py.readAllStandardError().toStdString();
        // A zero exit code isn't enough: the script must also have reached its closing word.
        EXPECT_EQ(salida.trimmed(), QStringLiteral("bien"));
    }
}
