// The stock listing as the user gets it out: printed from its preview to a CUPS queue of the
// tests' own server and read back with pdftotext.
#include "listings/lsto.h"

#include "output/qrstandardpreview.h"
#include "platform/report/preview.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/capturas.h"
#include "tests/listings/listados_prueba.h"
#include "tests/output/cups_prueba.h"
#include "tests/output/listado_prueba.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

using lpruebas::Empresa;

// Ejecutar does not return while the preview is open, so a timer started beforehand does the
// user's part: it prints the pages and closes the preview. The printed text is checked afterwards.
TEST(LStoSalida, PrintedFromThePreviewTheSortedFamilyListsEveryArticleOnceAndTotalsFromZero)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Empresa empresa;
    lprueba::Principal principal;
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("ARTICULO.DBF"));
        // 150 articles of one family, each 2 below its minimum; their descriptions reverse the
        // codes' order; one article of another family.
        for (int i = 1; i <= 151; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO"))
                .setAsString(QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')));
            t.fieldByName(QStringLiteral("DESCRIPCIO"))
                .setAsString(QStringLiteral("Artículo %1").arg(1000 - i, 4, 10, QLatin1Char('0')));
            t.fieldByName(QStringLiteral("FAMILIA"))
                .setAsString(i == 151 ? QStringLiteral("OTRA") : QStringLiteral("FERRETERIA"));
            t.fieldByName(QStringLiteral("STOCK")).setAsFloat(i);
            t.fieldByName(QStringLiteral("STOCKMIN")).setAsFloat(i + 2);
            t.post();
        }
    }
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Listados"), true));
    impprueba::ImpresionEnCups enCups;
    NombreImpresora = QStringLiteral("Listados");
    InstalarVistaPrevia();
    auto l = std::make_unique<TLSto>();
    l->Todos = false;
    l->PorFamilia = true;
    l->FamiliaPorConcepto = true;
    // The stored family is FERRETERIA, so rows come out only if the match ignores case.
    l->Desde = l->Hasta = QStringLiteral("ferreteria");
    l->BajoMinimos = true;
    l->LineasResaltadas = true;
    l->now = QDateTime(QDate(2026, 2, 14), QTime(9, 0));
    QString trabajo;
    bool abierta = false;
    QTimer reloj;
    reloj.setInterval(10);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        // With no preview yet, or with its Print button still disabled, the callback returns and
        // looks again 10 ms later.
        auto *v = qobject_cast<TQRStandardPreview *>(QApplication::activeModalWidget());
        if (!v || !v->Print->isEnabled())
            return;
        // Stopped first, because the calls below may run the event loop and enter this callback
        // again.
        reloj.stop();
        abierta = true;
        // Read while the report is alive, since the test looks for this file again once the report
        // is gone.
        trabajo = l->ArchivoTrabajo();
        v->resize(1000, 760);
        Guardar(v, QStringLiteral("listart_existencias_vista_previa"));
        v->TodasLasPaginasClick();
        EXPECT_EQ(l->ArchivoTrabajo(), trabajo) << "the same sorted file for the print";
        // Closing the dialog is what lets Ejecutar return.
        v->reject();
    });
    reloj.start();
    ASSERT_TRUE(l->Ejecutar(true));
    // Takes out the preview window installed above, so that it does not stay in place for later
    // tests.
    report::setPreviewWindow({});
    EXPECT_TRUE(abierta);
    ASSERT_FALSE(trabajo.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(trabajo));
    l.reset();
    EXPECT_FALSE(QFileInfo::exists(trabajo)) << "the sorted file goes with the report";

    const auto trabajos = servidor.Trabajos(QStringLiteral("Listados"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    const QString texto = servidor.TextoDocumento(trabajos[0].id);
    // pdftotext ends each page with a form feed. Skipping the empty piece after the last one makes
    // last() a real page.
    const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(paginas.size(), 3);
    qint64 existencias = 0;
    int anterior = 10000;
    for (int i = 1; i <= 150; ++i) {
        const QString codigo = QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(texto.count(codigo), 1) << i;
        // By description: the codes come in reverse.
        const int posicion = int(texto.indexOf(codigo));
        // A0001 is printed last, so positions fall as i grows. A missing code would give -1 and
        // pass here, which is why its count is checked first.
        EXPECT_LT(posicion, anterior) << i;
        anterior = posicion;
        // Article i has a stock of i, so the sum ends at 150 × 151 / 2 = 11325.
        existencias += i;
    }
    EXPECT_FALSE(texto.contains(QStringLiteral("A0151"))) << "another family";
    // The last footer holds the whole run's totals, counted from zero for the print.
    EXPECT_TRUE(paginas.last().contains(FormatoCantidad(double(existencias))))
        << paginas.last().toStdString();
    // Each of the 150 articles is 2 short of its minimum: 150 × 2 = 300.
    EXPECT_TRUE(paginas.last().contains(QStringLiteral("300")));
    for (const QString &p : paginas)
        EXPECT_TRUE(p.contains(QStringLiteral("Acumulado")));
}

} // namespace
