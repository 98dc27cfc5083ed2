/*
 * Sets up single report controls, prints them onto an empty report::Page and reads back the items
 * they add; the money formatter is called directly on strings. A control needs its geometry and
 * properties before print(), which appends to the page and can be called again. Positions are in
 * millimetres. A turned label yields a custom item with no text or rectangle to compare, so its
 * page is rendered and the dark pixels are measured.
 */
#include "output/imprformctrls.h"

#include "pintura.h"
#include "tests/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(TFormatoDinero, FormatsEachLineForThePrintCurrency)
{
    struct Caso {
        TMoneda documento, impresion;
        bool otraMoneda, mostrarMoneda;
        const char *valor;
        const char *texto;
        const char *porque;
    };
    // At the fixed rate of 166,386 pesetas to the euro, 1663,86 pesetas are 10,00 euros, and 10
    // euros are 1663,86 pesetas, rounded to 1.664. In the list of bases the final line break adds
    // no line to the result.
    const Caso casos[] = {
        {moPesetas, moEuros, false, true, "1663,86", "10,00 Euros",
         "pesetas printed in euros, with the currency's name"},
        {moEuros, moEuros, true, false, "10", "(1.664)",
         "the other currency: pesetas without decimals, in parentheses"},
        {moEuros, moEuros, false, false, "1234,5", "1.234,50", "euros keep 2 to 5 decimals"},
        {moEuros, moEuros, false, false, "0,123456", "0,12346", "at most 5 decimals"},
        {moPesetas, moPesetas, false, true, "1500", "1.500 Ptas", "pesetas"},
        {moEuros, moEuros, false, false, "100\r\n21\r\n4,5\r\n", "100,00\n21,00\n4,50",
         "a list of bases, one per line"},
        {moEuros, moEuros, false, false, "100\r\n\r\n4,5", "100,00\n\n4,50",
         "an empty line stays empty"},
        {moEuros, moEuros, true, false, "(1.664)", "(1.664)", "already in parentheses: unchanged"},
        {moNinguna, moNinguna, false, false, "12,5", "12,5", "no currency"},
    };
    for (const Caso &c : casos) {
        TFormatoDinero f;
        f.MonedaDocumento = c.documento;
        f.MonedaImpresion = c.impresion;
        f.OtraMoneda = c.otraMoneda;
        f.MostrarMoneda = c.mostrarMoneda;
        EXPECT_EQ(f.Formatear(QString::fromUtf8(c.valor)), QString::fromUtf8(c.texto)) << c.porque;
    }
}

TEST(TQRDinero, PrintsFromTheValueItWasGivenEveryTime)
{
    AsegurarAplicacionGrafica();
    TQRDinero d;
    d.geometry = QRectF(0, 0, 40, 5);
    d.MonedaDocumento = moPesetas;
    d.MonedaImpresion = moEuros;
    d.FijarTexto(QStringLiteral("1663,86"));
    report::Page pagina;
    // The second print would give 0,06 if the first had stored its converted text, because 10,00
    // would be converted again as pesetas.
    d.print(pagina, {}, {});
    d.print(pagina, {}, {});
    ASSERT_EQ(pagina.items.size(), 2u);
    for (const auto &item : pagina.items)
        EXPECT_EQ(std::get<report::TextItem>(item).lines, QStringList{QStringLiteral("10,00")});
}

TEST(TQRFigura, RoundedCornersAreThreeMillimetresWhateverTheSize)
{
    // The three millimetres are the corner's diameter, hence a radius of 1.5. Two very different
    // sizes rule out a radius derived from the sides.
    for (QSizeF tamano : {QSizeF(10, 5), QSizeF(150, 90)}) {
        TQRFigura f;
        f.geometry = QRectF(QPointF(), tamano);
        f.EsqRedondeadas = true;
        report::Page pagina;
        f.print(pagina, {}, {});
        EXPECT_DOUBLE_EQ(std::get<report::ShapeItem>(pagina.items[0]).cornerRadius, 1.5);
    }
    TQRFigura elipse;
    elipse.Shape = 1;
    elipse.EsqRedondeadas = true;
    report::Page pagina;
    elipse.print(pagina, {}, {});
    EXPECT_EQ(std::get<report::ShapeItem>(pagina.items[0]).cornerRadius, 0) << "rectangles only";
}

TEST(TQRLabelR, ATurnedTextDrawsCentredInItsRectangle)
{
    AsegurarAplicacionGrafica();
    TQRLabelR l;
    l.geometry = QRectF(10, 10, 10, 40);
    l.Font = QFont(QStringLiteral("Liberation Sans"), 14);
    l.Caption = QStringLiteral("VERTICAL");
    l.Angulo = 90;
    report::Page pagina{QSizeF(40, 60), {}};
    l.print(pagina, {}, {});
    ASSERT_TRUE(std::holds_alternative<report::CustomItem>(pagina.items[0]));
    const QImage imagen = report::pageImage(pagina, 300);
    // Starts null, and uniting a null QRect with a pixel gives that pixel, so this grows into the
    // bounding box of the dark pixels.
    QRect tinta;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            if (imagen.pixelColor(x, y).lightness() < 100)
                tinta |= QRect(x, y, 1, 1);
    const double mm = 300 / 25.4;
    // Taller than wide proves the turn, and a blank page fails here too, since 0 is not greater
    // than 0. The expected centre is 10 + 10/2 = 15 across and 10 + 40/2 = 30 down.
    EXPECT_GT(tinta.height(), 3 * tinta.width());
    EXPECT_NEAR(tinta.center().x() / mm, 15, 1.0);
    EXPECT_NEAR(tinta.center().y() / mm, 30, 1.0);
}

TEST(TQRLabel, AutoSizeKeepsTheEdgeOfItsAlignment)
{
    AsegurarAplicacionGrafica();
    const struct {
        int alineacion;
        bool izquierda; // the left edge stays, else the right
    } casos[] = {{0, true}, {1, false}};
    for (const auto &c : casos) {
        TQRLabel l;
        l.geometry = QRectF(20, 0, 100, 5);
        l.Font = QFont(QStringLiteral("Liberation Sans"), 10);
        l.Caption = QStringLiteral("Corto");
        l.AutoSize = true;
        l.Alineacion = c.alineacion;
        report::Page pagina;
        l.print(pagina, {}, {});
        // The rectangle shrinks from 100 mm to the text's width. Left-aligned it still starts at
        // 20; right-aligned it still ends at 20 + 100 = 120.
        const QRectF r = std::get<report::TextItem>(pagina.items[0]).rect;
        EXPECT_NEAR(r.width(), report::textWidth(l.Font, l.Caption), 1e-9);
        if (c.izquierda)
            EXPECT_DOUBLE_EQ(r.left(), 20);
        else
            EXPECT_DOUBLE_EQ(r.right(), 120);
    }
}

} // namespace
