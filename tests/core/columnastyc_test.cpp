// The size, colour and batch columns of the document lines grid following the company's options,
// and the break-down choice of the listings.
#include "core/columnastyc.h"

#include "aplicacion_prueba.h"
#include "core/combogrid.h"
#include "core/estado.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The index is the column number with the options off. Added columns go in at 3, between
// "Descripción" and "Cantidad", so the titles from "Cantidad" on move right.
const QStringList kTitulos{"", "Código", "Descripción", "Cantidad", "Precio", "Dto.", "IVA"};
// Runs parallel to kTitulos. The 265 at index 2 belongs to the description, which pays for the
// added columns, so the expected widths below start from it.
const QList<int> kAnchos{17, 60, 265, 51, 77, 41, 42};

// A lines grid as a document editor lays it out, with one line typed.
void PrepararRejilla(TComboGrid &rejilla)
{
    rejilla.setColCount(7);
    rejilla.setRowCount(2);
    for (int c = 0; c < 7; ++c) {
        rejilla.setCells(c, 0, kTitulos[c]);
        rejilla.setColWidths(c, kAnchos[c]);
    }
    rejilla.setCells(1, 1, QStringLiteral("CAMISA"));
    rejilla.setCells(2, 1, QStringLiteral("Camisa de algodón"));
    rejilla.setCells(3, 1, QStringLiteral("2"));
}

// Sets the combined flag along with the two it derives from, so that no case runs with flags that
// contradict each other.
void Opciones(bool tallas, bool colores, bool lotes)
{
    UsarTallas = tallas;
    UsarColores = colores;
    UsarTallasOColores = tallas || colores;
    UsarTrazabilidad = lotes;
}

} // namespace

TEST(ColumnasTYC, ColumnsAppearAndDisappearWithTheCompanysOptions)
{
    AplicacionDePrueba();
    GuardaEstado guarda;
    TComboGrid rejilla;
    PrepararRejilla(rejilla);
    // Carried from case to case with the same grid, so each call has to undo the previous layout
    // as well as make the new one. 0 stands for the grid just prepared, with no added columns.
    quint8 estado = 0;
    // One row gives the options, the kind of document and the layout expected. A -1 in the last
    // two fields means that the column is absent. The two batch rows differ only in compra, which
    // changes the second title and makes both column types 0 instead of 25 and 26.
    const struct Caso {
        bool tallas, colores, lotes, compra;
        QStringList anadidas; // titles at 3, 4
        QList<int> anchos;
        QList<quint8> tipos;
        int cantidad, tallaLote, colorCaducidad;
    } casos[] = {
        {true, true, false, false, {"Talla", "Color"}, {54, 80}, {21, 22}, 5, 3, 4},
        {false, true, false, false, {"Color"}, {80}, {22}, 4, -1, 3},
        {true, false, false, true, {"Talla"}, {54}, {21}, 4, 3, -1},
        {false, false, true, false, {"Lote", "Caducidad"}, {80, 80}, {25, 26}, 5, 3, 4},
        {false, false, true, true, {"Lote", "       Caducidad"}, {80, 80}, {0, 0}, 5, 3, 4},
        {false, false, false, false, {}, {}, {}, 3, -1, -1},
        {true, true, false, true, {"Talla", "Color"}, {54, 80}, {21, 22}, 5, 3, 4},
    };
    bool compraAnterior = false;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.anadidas.join(u'+').toStdString() + (c.compra ? " compra" : " venta"));
        Opciones(c.tallas, c.colores, c.lotes);
        // The options alone do not tell a purchase grid from a sales one, as the two batch rows
        // show. 0xFF differs from the values 0 and 3 that the calls are seen to leave, so the next
        // call cannot take the grid as already laid out.
        if (c.compra != compraAnterior)
            estado = 0xFF; // another editor's grid: laid out afresh
        compraAnterior = c.compra;
        ColumnasTYC(estado, rejilla, c.compra);
        const int k = int(c.anadidas.size());
        // An ASSERT, because the loops below index columns by this count.
        ASSERT_EQ(rejilla.ColCount(), 7 + k);
        QStringList titulos = kTitulos;
        // Goes from last to first because each title is inserted at the same place: "Color" enters
        // at 3, then "Talla" enters at 3 and pushes it to 4.
        for (int i = k - 1; i >= 0; --i)
            titulos.insert(3, c.anadidas[i]);
        QStringList vistos;
        for (int col = 0; col < rejilla.ColCount(); ++col)
            vistos << rejilla.Cells(col, 0);
        EXPECT_EQ(vistos, titulos);
        int cedido = 0;
        for (int i = 0; i < k; ++i) {
            EXPECT_EQ(rejilla.ColWidths(3 + i), c.anchos[i]);
            EXPECT_EQ(rejilla.TiposColumna.value(3 + i), c.tipos[i]);
            // Each added column costs its width plus one pixel for the grid line: 54 + 1 + 80 + 1
            // = 136 with sizes and colours, which leaves the description 265 - 136 = 129.
            cedido += c.anchos[i] + 1;
        }
        EXPECT_EQ(rejilla.ColWidths(2), 265 - cedido); // the description gives the room
        // The columns after the added ones keep their widths, so column col is compared with the
        // one k places earlier in kAnchos.
        for (int col = 3 + k; col < rejilla.ColCount(); ++col)
            EXPECT_EQ(rejilla.ColWidths(col), kAnchos[col - k]);
        // The column numbers are globals that must follow the layout: quantity is 3 plus the
        // number of added columns, and price, discount and IVA come straight after it.
        EXPECT_EQ(ColCantidad, c.cantidad);
        EXPECT_EQ(ColPrecio, c.cantidad + 1);
        EXPECT_EQ(ColDescuento, c.cantidad + 2);
        EXPECT_EQ(ColIVA, c.cantidad + 3);
        EXPECT_EQ(ColTallaLote, c.tallaLote);
        EXPECT_EQ(ColColorCaducidad, c.colorCaducidad);
        // The typed line keeps its cells under their titles.
        EXPECT_EQ(rejilla.Cells(2, 1), QStringLiteral("Camisa de algodón"));
        EXPECT_EQ(rejilla.Cells(ColCantidad, 1), QStringLiteral("2"));
    }
    // The last case has sizes and colours on, and 3 is what the call leaves for that pair; the
    // next test sees 0 with the options off.
    EXPECT_EQ(estado, 3);
}

TEST(ColumnasTYC, ASecondCallWithTheSameOptionsChangesNothing)
{
    AplicacionDePrueba();
    GuardaEstado guarda;
    TComboGrid rejilla;
    PrepararRejilla(rejilla);
    Opciones(true, true, false);
    quint8 estado = 0;
    ColumnasTYC(estado, rejilla, false);
    rejilla.setColWidths(3, 70); // the user widened the size column
    // 99 is a mark: laying the grid out again would put 5 here and bring the widened column back
    // from 70 to 54.
    ColCantidad = 99;
    ColumnasTYC(estado, rejilla, false);
    EXPECT_EQ(rejilla.ColCount(), 9);
    EXPECT_EQ(rejilla.ColWidths(3), 70);
    EXPECT_EQ(ColCantidad, 99);
    // Options switched off: every added column goes, its width back to the description.
    Opciones(false, false, false);
    ColumnasTYC(estado, rejilla, false);
    EXPECT_EQ(rejilla.ColCount(), 7);
    // The description gets back the widths the columns have now, not those they were given. It had
    // fallen to 265 - 55 - 81 = 129 and regains 71 + 81, ending at 281, which is 16 more than at
    // the start because the user had widened the size column by 16.
    EXPECT_EQ(rejilla.ColWidths(2), 265 - 55 - 81 + 71 + 81);
    EXPECT_EQ(estado, 0);
    EXPECT_EQ(ColCantidad, 3);
}

TEST(LlenarDesglose, OffersTheBreakDownsInUseAndSelectsTheWorkstationsChoice)
{
    AplicacionDePrueba();
    GuardaEstado guarda;
    // The index expected depends on the options in use. With a single option, 1 is that option;
    // with both, 1 is sizes, 2 colours and 3 the two together. A stored choice for an option not
    // in use is ignored, as in the second row, where it gives 0.
    const struct Caso {
        bool tallas, colores, desglosarTallas, desglosarColores;
        QStringList opciones;
        int elegida;
    } casos[] = {
        {true, false, true, false, {"No", "Tallas"}, 1},
        {true, false, false, true, {"No", "Tallas"}, 0},
        {false, true, false, true, {"No", "Colores"}, 1},
        {true, true, false, false, {"No", "Tallas", "Colores", "Tallas y colores"}, 0},
        {true, true, true, false, {"No", "Tallas", "Colores", "Tallas y colores"}, 1},
        {true, true, false, true, {"No", "Tallas", "Colores", "Tallas y colores"}, 2},
        {true, true, true, true, {"No", "Tallas", "Colores", "Tallas y colores"}, 3},
    };
    // Shared by the cases, so each call finds the items left by the one before it.
    QComboBox combo;
    QLabel etiqueta;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.opciones.join(u',').toStdString() + " " + std::to_string(c.desglosarTallas) +
                     std::to_string(c.desglosarColores));
        Opciones(c.tallas, c.colores, false);
        OpcionesDM.DesglosarTallas = c.desglosarTallas;
        OpcionesDM.DesglosarColores = c.desglosarColores;
        // Does nothing in the first case, where the combo is still empty; previas is then empty
        // too and the check of the mark is skipped.
        combo.setItemData(0, 42); // a mark that survives only while the items are not replaced
        QStringList previas;
        for (int i = 0; i < combo.count(); ++i)
            previas << combo.itemText(i);
        LlenarDesglose(combo, etiqueta);
        EXPECT_FALSE(combo.isHidden());
        EXPECT_FALSE(etiqueta.isHidden());
        QStringList opciones;
        for (int i = 0; i < combo.count(); ++i)
            opciones << combo.itemText(i);
        EXPECT_EQ(opciones, c.opciones);
        EXPECT_EQ(combo.currentIndex(), c.elegida);
        // True in the second case and in the last three, whose options repeat those of the case
        // before. The items must then stay in place and only the selection change.
        if (previas == c.opciones) {
            EXPECT_EQ(combo.itemData(0).toInt(), 42);
        }
    }
    // Neither sizes nor colours: both hidden, the items left alone.
    Opciones(false, false, true);
    LlenarDesglose(combo, etiqueta);
    EXPECT_TRUE(combo.isHidden());
    EXPECT_TRUE(etiqueta.isHidden());
    // The four entries of the last case are still there, since hiding the combo does not empty it.
    EXPECT_EQ(combo.count(), 4);
}

TEST(LeerDesglose, StoresTheChoiceOfTheBreakDownsInUseAndSetsTheListingsFlags)
{
    AplicacionDePrueba();
    GuardaEstado guarda;
    // The Antes fields are the stored choices before the call, the desglosar fields those expected
    // after it, and the por fields the flags for the listing. The second row shows the difference:
    // the stored size choice stays true, yet porTallas is false because sizes are not in use.
    const struct Caso {
        bool tallas, colores;
        QStringList opciones;
        int elegida;
        bool tallasAntes, coloresAntes;
        bool desglosarTallas, desglosarColores, porTallas, porColores;
    } casos[] = {
        // Colours only, "Colores": the size choice stays as it was.
        {false, true, {"No", "Colores"}, 1, false, false, false, true, false, true},
        {false, true, {"No", "Colores"}, 1, true, false, true, true, false, true},
        {true, false, {"No", "Tallas"}, 0, true, true, false, true, false, false},
        {true,
         true,
         {"No", "Tallas", "Colores", "Tallas y colores"},
         3,
         false,
         false,
         true,
         true,
         true,
         true},
        {true,
         true,
         {"No", "Tallas", "Colores", "Tallas y colores"},
         2,
         true,
         false,
         false,
         true,
         false,
         true},
        {true,
         true,
         {"No", "Tallas", "Colores", "Tallas y colores"},
         -1,
         true,
         true,
         false,
         false,
         false,
         false}, // nothing selected counts as "No"
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.tallas) + std::to_string(c.colores) + " " +
                     std::to_string(c.elegida));
        Opciones(c.tallas, c.colores, false);
        OpcionesDM.DesglosarTallas = c.tallasAntes;
        OpcionesDM.DesglosarColores = c.coloresAntes;
        QComboBox combo;
        combo.addItems(c.opciones);
        // Needed even for -1, because adding items to an empty combo selects the first one.
        combo.setCurrentIndex(c.elegida);
        // The result must agree with HayDesglose, checked below: true as soon as one of the two
        // break-downs applies.
        EXPECT_EQ(LeerDesglose(combo), c.porTallas || c.porColores);
        EXPECT_EQ(OpcionesDM.DesglosarTallas, c.desglosarTallas);
        EXPECT_EQ(OpcionesDM.DesglosarColores, c.desglosarColores);
        EXPECT_EQ(DesglosePorTallas, c.porTallas);
        EXPECT_EQ(DesglosePorColores, c.porColores);
        EXPECT_EQ(HayDesglose, c.porTallas || c.porColores);
    }
}
