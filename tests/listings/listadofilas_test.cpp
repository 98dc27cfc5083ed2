// The listing pattern on laid-out pages: each page's footer is the running total of the rows
// printed on it and before it, to the cent, also where a row moves to the next page or stretches
// over two lines; every page starts with a grey row.
#include "listings/ldoc.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/listings/listados_prueba.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using lpruebas::Empresa;

TEST(TListadoFilas, EachPageFooterIsTheExactSumOfTheRowsAboveItAndEachPageStartsGrey)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Empresa empresa;
    // Amounts whose doubles do not add up exactly (0,1 + 0,2), names that wrap now and then.
    for (int i = 1; i <= 170; ++i)
        Empresa::Cabecera(
            QStringLiteral("INGRESO1"), QStringLiteral("   %1").arg(i, 7, 10, QLatin1Char('0')),
            QDate(2025, 3, 1 + i % 28),
            i % 7 == 0 ? QStringLiteral("Distribuciones y Representaciones Comerciales %1").arg(i)
                       : QStringLiteral("Cliente %1").arg(i),
            0.1 * i + 0.07, 0, {{QStringLiteral("PENDIENTE"), 0.0}});
    TLDoc l;
    l.Desde = QDate(2025, 3, 1);
    l.Hasta = QDate(2025, 3, 31);
    l.LineasResaltadas = true;
    l.title = TLDoc::TituloDe(elIngresos);
    ASSERT_TRUE(l.Preparar());
    l.prepare();
    ASSERT_GE(l.pages().size(), 3u);
    const double xImporte = l.setup.margins.left() + l.CImporte->geometry.left();
    const double xCliente = l.setup.margins.left() + l.CCliente->geometry.left();
    qint64 acumulado = 0; // cents
    int filas = 0;
    for (size_t p = 0; p < l.pages().size(); ++p) {
        const report::Page &pagina = l.pages()[p];
        double pie = -1, primeraFila = 1e9;
        QString textoPie;
        for (const report::Item &item : pagina.items) {
            const auto *t = std::get_if<report::TextItem>(&item);
            if (!t || std::abs(t->rect.left() - xImporte) > 0.01 || t->lines.isEmpty())
                continue;
            const QString texto = t->lines.join(QString());
            if (texto == QStringLiteral("Importe"))
                continue;
            if (t->rect.top() > pie) {
                if (pie >= 0) { // the earlier candidate was a row
                    acumulado += qRound64(TextoAReal(textoPie) * 100);
                    ++filas;
                }
                pie = t->rect.top();
                textoPie = texto;
            } else {
                acumulado += qRound64(TextoAReal(texto) * 100);
                ++filas;
            }
        }
        for (const report::Item &item : pagina.items)
            if (const auto *t = std::get_if<report::TextItem>(&item);
                t && std::abs(t->rect.left() - xCliente) < 0.01 && !t->lines.isEmpty() &&
                t->lines.value(0) != u"Cliente")
                primeraFila = std::min(primeraFila, t->rect.top());
        // The last text in the amount column is the footer's "Acumulado".
        EXPECT_EQ(textoPie, FormatoNumero(moEuros, double(acumulado) / 100)) << "page " << p + 1;
        bool gris = false;
        for (const report::Item &item : pagina.items)
            if (const auto *s = std::get_if<report::ShapeItem>(&item);
                s && s->filled && s->brush == QColor(0xF0, 0xF0, 0xF0) &&
                s->rect.top() <= primeraFila && s->rect.bottom() > primeraFila)
                gris = true;
        EXPECT_TRUE(gris) << "page " << p + 1 << " starts with a grey row";
    }
    EXPECT_EQ(filas, 170);
    EXPECT_EQ(l.Acumulado(1), TDecimal::DeUnidades(acumulado, 2));
    l.afterRun();
}

} // namespace
