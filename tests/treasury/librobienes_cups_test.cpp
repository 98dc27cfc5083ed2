// The capital-goods book printed to a CUPS queue of the virtual PDF printer: every good of the
// year once, none that starts later, and the last page's foot the sums computed here in cents.
#include "treasury/librobienes.h"

#include "core/basico.h"
#include "core/estado.h"
#include "platform/db/table.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/output/cups_prueba.h"
#include "tests/output/listado_prueba.h"
#include "tests/core/raiz_prueba.h"
#include "tests/treasury/documentos_prueba.h"
#include "treasury/amortizacion.h"

#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

// Stores fifty goods, prints the 2010 book through a real CUPS queue and reads the text of the
// resulting document back. While it writes the table it adds up the expected totals in whole
// cents, leaving out the goods that start in 2011. The queue and the printer name must be in place
// before the book runs, and the table is closed before the book reads it. The text is then
// searched for each good's name, and its last page for the totals.
TEST(TLBienesCups, EveryGoodOfTheYearPrintsOnceAndTheLastFootIsTheSum)
{
    AplicacionDeWidgets();
    ServidorCups servidor;
    // No server means a skipped test, not a failed one.
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Listados"), true));
    impprueba::ImpresionEnCups enCups;
    NombreImpresora = QStringLiteral("Listados");
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    lprueba::Principal principal;
    qint64 bases = 0, ivas = 0, anteriores = 0, cuotas = 0;
    {
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QStringLiteral("BIENES1"));
        t.open();
        for (int i = 0; i < 50; ++i) {
            const int ano = 2009 + i % 3; // 2011: after the book's year
            // The instalment is an eighth of the base, the 12,5 % of the schedule, cut to whole
            // cents: 201999 gives 25249.
            const qint64 base = 200000 + i * 1999, cuota = base / 8;
            // Years from the start up to 2010: two for 2009 and one for 2010. A 2011 good would
            // give 0, so it is raised to 1 to keep its schedule valid.
            const int filas = std::max(1, 2010 - ano + 1);
            t.append();
            t.fieldByName(QStringLiteral("DESCRIPCIO"))
                .setAsString(QStringLiteral("Maquina%1").arg(i));
            t.fieldByName(QStringLiteral("FCOMIENZO")).setAsDate(QDate(ano, 1 + i % 12, 3));
            t.fieldByName(QStringLiteral("BASE")).setAsFloat(base / 100.0);
            t.fieldByName(QStringLiteral("IVA")).setAsFloat(18);
            t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
            t.fieldByName(QStringLiteral("LINEA"))
                .setAsString(QStringLiteral("%1#%2/12,5/%3/")
                                 .arg(ano)
                                 .arg(filas)
                                 .arg(NumeroLinea(cuota / 100.0)));
            t.post();
            // The 2011 goods are already stored at this point; they only stay out of the sums.
            if (ano > 2010)
                continue;
            bases += base;
            // 18 % rounded half up in integers: 201999 gives 36360.
            ivas += (base * 18 + 50) / 100;
            // All the rows but the current year's count as earlier amortisation.
            anteriores += cuota * (filas - 1);
            cuotas += cuota;
        }
    }
    TLBienes libro(2010, false, true, moEuros);
    ASSERT_TRUE(libro.Ejecutar(false));
    const auto trabajos = servidor.Trabajos(QStringLiteral("Listados"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    const QString texto = servidor.TextoDocumento(trabajos[0].id);
    for (int i = 0; i < 50; ++i) {
        // The ending keeps Maquina1 from also matching Maquina10 to Maquina19.
        const QRegularExpression nombre(QStringLiteral("Maquina%1(\\s|$)").arg(i));
        EXPECT_EQ(texto.count(nombre), 2009 + i % 3 > 2010 ? 0 : 1) << i;
    }
    EXPECT_TRUE(texto.contains(QStringLiteral("AMORTIZACIÓN DEL AÑO 2010")));
    // Form feeds separate the pages in the text. At least two are required, so that the last foot
    // differs from the first.
    const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(paginas.size(), 2);
    for (const qint64 u : {bases, ivas, anteriores, cuotas, anteriores + cuotas})
        EXPECT_TRUE(paginas.last().contains(FormatoNumero(moEuros, u / 100.0))) << u;
}
