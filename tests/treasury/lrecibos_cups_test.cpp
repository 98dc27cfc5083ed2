// The receipts listing printed to a CUPS queue of the virtual PDF printer: every receipt once,
// its column titles and conditions, and the last page's footer the sum of every amount.
#include "treasury/lrecibos.h"

#include "core/basico.h"
#include "core/estado.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/output/cups_prueba.h"
#include "tests/output/listado_prueba.h"

#include <gtest/gtest.h>

// Sends a listing through a real print queue and reads back the text of the resulting document, so
// layout, spooling and conversion are checked together.
TEST(TLRecCups, EveryReceiptPrintsOnceAndTheLastFooterIsTheSum)
{
    AplicacionDeWidgets();
    ServidorCups servidor;
    // A machine that cannot run the server skips the test with the reason, so that a lack in the
    // environment does not count as a failure.
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Listados"), true));
    impprueba::ImpresionEnCups enCups;
    NombreImpresora = QStringLiteral("Listados");
    lprueba::Principal principal;
    QList<QStringList> filas;
    double total = 0;
    for (int i = 1; i <= 120; ++i) {
        // The cents differ from row to row: 10.01 for the first, 1201.20 for the last, 72672.60 in
        // all. A row lost or added twice would change the sum.
        const double importe = i * 10 + i / 100.0;
        total += importe;
        // Days go from 01 to 28, valid in March, and the years have two digits on purpose: the
        // print must show them with four.
        filas.append({QStringLiteral("%1/03/26").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                      QStringLiteral("Cliente %1").arg(i, 4, 10, QLatin1Char('0')),
                      QStringLiteral("Plazo %1").arg(i), FormatoImporte(moEuros, importe)});
    }
    TLRec listado(filas, true);
    ASSERT_TRUE(listado.Ejecutar(false));
    ASSERT_GE(listado.pages().size(), 2u);
    EXPECT_DOUBLE_EQ(listado.Acumulado(), total);

    const auto trabajos = servidor.Trabajos(QStringLiteral("Listados"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    const QString texto = servidor.TextoDocumento(trabajos[0].id);
    for (const char *t : {"Listado de recibos", "Recibos presentados en el día de la fecha", "Vto.",
                          "Cliente", "Concepto", "Importe", "Acumulado"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    // The zero-filled names make the count reliable: without them "Cliente 1" would also be found
    // inside "Cliente 10".
    for (int i = 1; i <= 120; ++i)
        EXPECT_EQ(texto.count(QStringLiteral("Cliente %1").arg(i, 4, 10, QLatin1Char('0'))), 1)
            << i;
    EXPECT_TRUE(texto.contains(QStringLiteral("/03/2026"))) << "dates with four-digit years";
    // The extracted text parts its pages with form feeds; skipping empty parts keeps one at the
    // end from passing for the last page.
    const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
    EXPECT_TRUE(paginas.last().contains(FormatoImporte(moEuros, total)))
        << paginas.last().toStdString();
}
