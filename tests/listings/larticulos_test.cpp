// The three article listings read back from their published pages: the price list's prices in
// both currencies, its family titles and orders; the stock listing's filters, shortfall and size
// and colour break-down; the inventory's valuation.
#include "listings/linv.h"
#include "listings/lsto.h"
#include "listings/ltar.h"

#include "core/desglosadortyc.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/core/stock_prueba.h"
#include "tests/listings/listados_prueba.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <variant>

#include <gtest/gtest.h>

namespace {

using lpruebas::Empresa;

// Runs the price list, the stock listing and the inventory over small sets of articles and
// compares the rows they publish with rows written out by hand. A test stores its articles in
// ARTICULO, sets the public fields of a listing and calls Filas, which publishes it and drops the
// column header. The articles must be stored before the listing runs, and the size and colour
// tests also set shared break-down flags first. Towards the end the inventory's footer is compared
// with the sum an outside script makes from the same table, and the grey bands are measured on the
// laid out pages. This helper makes an expected row from UTF-8 literals.
QStringList F(std::initializer_list<const char *> celdas)
{
    QStringList l;
    for (const char *c : celdas)
        l << QString::fromUtf8(c);
    return l;
}

// An article: code, description and the other fields given.
void Art(const char *codigo, const char *descripcion, QVariantMap campos = {})
{
    // campos is the function's own copy, and insert replaces a key already there, so the two
    // arguments win over a CODIGO or DESCRIPCIO passed in the map.
    campos.insert(QStringLiteral("CODIGO"), QString::fromUtf8(codigo));
    campos.insert(QStringLiteral("DESCRIPCIO"), QString::fromUtf8(descripcion));
    Empresa::Escribir(QStringLiteral("ARTICULO"), campos);
}

// The published rows without the column header's.
QList<QStringList> Filas(TListado &l)
{
    // Each call runs the listing again, which the work file test below relies on.
    QList<QStringList> filas = lpruebas::Publicado(l);
    // removeFirst needs a non-empty list, and a listing that published nothing comes back as an
    // empty one.
    if (!filas.isEmpty())
        filas.removeFirst();
    return filas;
}

class LArticulos : public ::testing::Test {
protected:
    // Descriptions are measured in the printer's fonts. The sorted work files go to a folder of
    // this test's own: the program folder is shared by every test process running at once.
    LArticulos()
    {
        // Members are built before this body runs, so local_ already has its folder when DirLocal
        // is pointed at it.
        AplicacionDeWidgets();
        DirLocal = local_.path() + u'/';
    }
    RaizDePrueba raiz_;
    Empresa empresa_;
    // Declared last and so destroyed first: the folder and what is left in it go before empresa_
    // and raiz_.
    QTemporaryDir local_;
};

// ---- Price list ----

TEST_F(LArticulos, PriceListRowsInEitherCurrencyKeepTheWrittenDecimals)
{
    const struct {
        const char *porque;
        double precio;
        int iva; // index into the VAT table: 3 is 21 %, 0 is 0 %
        bool incluido;
        TMoneda moneda;
        bool dual;
        // 0 takes the purchase price and 1 to 3 the sale price of that number; the case for 3
        // expects 3,00 although precio is 8.
        int tarifa;
        // Row class, code, description, price without VAT, rate, price with VAT and, when dual,
        // that last price in the other currency. 12,5 at 21 % gives 15,125, printed 15,13, and
        // 15,125 x 166,386 = 2516,59, printed 2.517.
        QStringList fila;
    } casos[] = {
        {"12,5 at 21 % without VAT, dual in euros", 12.5, 3, false, moEuros, true, 1,
         F({"", "A", "Camisa", "12,50", "21", "15,13", "2.517"})},
        {"the same price holding the VAT", 12.5, 3, true, moEuros, true, 1,
         F({"", "A", "Camisa", "10,33", "21", "12,50", "2.080"})},
        {"four written decimals: four in euros, two in pesetas", 1.2345, 0, false, moEuros, true, 1,
         F({"", "A", "Camisa", "1,2345", "0", "1,2345", "205,4"})},
        {"a listing in pesetas, euros beside", 12.5, 3, false, moPesetas, true, 1,
         F({"", "A", "Camisa", "2.080", "21", "2.517", "15,13"})},
        {"one currency only", 12.5, 3, false, moEuros, false, 1,
         F({"", "A", "Camisa", "12,50", "21", "15,13"})},
        {"the purchase price", 8, 3, false, moEuros, true, 0,
         F({"", "A", "Camisa", "8,00", "21", "9,68", "1.611"})},
        {"tariff 3", 8, 3, false, moEuros, true, 3,
         F({"", "A", "Camisa", "3,00", "21", "3,63", "604"})},
    };
    // A fresh root and company for each case, hiding the fixture's, so that article A of one case
    // is not listed in the next.
    for (const auto &c : casos) {
        RaizDePrueba raiz;
        Empresa empresa;
        // COMPRA and VENTA1 share the case's price while VENTA2 and VENTA3 are fixed at other
        // values, so a listing that reads the wrong tariff prints another figure.
        Art("A", "Camisa",
            {{QStringLiteral("COMPRA"), c.precio},
             {QStringLiteral("VENTA1"), c.precio},
             {QStringLiteral("VENTA2"), 2.0},
             {QStringLiteral("VENTA3"), 3.0},
             {QStringLiteral("IVA"), c.iva},
             {QStringLiteral("IVAINCL"), c.incluido}});
        TLTar l;
        l.Moneda = c.moneda;
        l.Dual = c.dual;
        l.Tarifa = quint8(c.tarifa);
        EXPECT_EQ(Filas(l), QList<QStringList>{c.fila}) << c.porque;
    }
}

// Several values are those of the price list above before rounding: 15,125 is 12,5 x 1,21,
// 2516,58825 is that in pesetas and 10,330578 is 12,5 / 1,21. Rounding halves to even would give
// 15,12 and, for 0,5, zero.
TEST(RedondearDecimales, RoundsHalfAwayFromZeroAtTheDecimalsAsked)
{
    const struct {
        int decimales;
        double valor, esperado;
    } casos[] = {{2, 15.125, 15.13},   {2, -15.125, -15.13},  {0, 2516.58825, 2517},
                 {4, 1.23455, 1.2346}, {2, 10.330578, 10.33}, {0, 0.5, 1}};
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(RedondearDecimales(c.decimales, c.valor), c.esperado)
            << c.decimales << " " << c.valor;
    // Two decimals are the least a price is shown with, even for a whole 12; further ones count
    // only if the price has them.
    EXPECT_EQ(DecimalesPrecio(12.5), 2);
    EXPECT_EQ(DecimalesPrecio(12), 2);
    EXPECT_EQ(DecimalesPrecio(1.2345), 4);
}

class LTarOrden : public LArticulos {
protected:
    // Codes, descriptions and families sort differently on purpose. FRUTAS and Frutas must fall
    // under one title, Pan has no family, and ZZZ1 sorts after a bound of "ZZZ".
    void SetUp() override
    {
        Art("A1", "Pera", {{QStringLiteral("FAMILIA"), QStringLiteral("FRUTAS")}});
        Art("B1", "Lechuga", {{QStringLiteral("FAMILIA"), QStringLiteral("VERDURAS")}});
        Art("A2", "Manzana", {{QStringLiteral("FAMILIA"), QStringLiteral("Frutas")}});
        Art("C1", "Pan", {});
        Art("Z9", "Ajo", {{QStringLiteral("FAMILIA"), QStringLiteral("VERDURAS")}});
        Art("ZZZ1", "Col", {{QStringLiteral("FAMILIA"), QStringLiteral("VERDURAS")}});
    }
    // Code and description of each row ("" for blank rows), the row's class first.
    static QList<QStringList> Orden(TLTar &l)
    {
        QList<QStringList> filas;
        // value() gives an empty string past the end of a row, so a short blank row also becomes
        // three empty cells.
        for (const QStringList &f : Filas(l))
            filas << QStringList{f.value(0), f.value(1), f.value(2)};
        return filas;
    }
};

TEST_F(LTarOrden, EachOrderListsTheRangeFamiliesUnderTheirTitles)
{
    const struct {
        const char *porque;
        // 0 is by code, 1 by description, 2 by family and code, 3 by family and description. The
        // bounds are codes in order 0 and family names in order 3.
        int orden;
        bool todos;
        // Both ends belong to the range. Families compare without regard to case, so "verduras"
        // takes in the articles stored as VERDURAS, while the code bound "ZZZ" leaves out ZZZ1,
        // which is longer and sorts after it.
        const char *desde, *hasta;
        // Shading restarts after each title: A1 is white and A2 grey under frutas, then B1 is
        // white again under verduras. Without a title the first row is grey, as C1 is.
        bool resaltadas;
        QList<QStringList> filas;
    } casos[] = {
        {"by family and code: a title per family, a blank row between, none for a blank family",
         2,
         true,
         "",
         "",
         false,
         {F({"", "C1", "Pan"}), F({"", "", ""}), F({"nfam", "", "frutas"}), F({"", "A1", "Pera"}),
          F({"", "A2", "Manzana"}), F({"", "", ""}), F({"nfam", "", "verduras"}),
          F({"", "B1", "Lechuga"}), F({"", "Z9", "Ajo"}), F({"", "ZZZ1", "Col"})}},
        {"shaded: the first block after a title is white",
         2,
         true,
         "",
         "",
         true,
         {F({"g", "C1", "Pan"}), F({"", "", ""}), F({"nfam", "", "frutas"}), F({"", "A1", "Pera"}),
          F({"g", "A2", "Manzana"}), F({"", "", ""}), F({"nfam", "", "verduras"}),
          F({"", "B1", "Lechuga"}), F({"g", "Z9", "Ajo"}), F({"", "ZZZ1", "Col"})}},
        {"by family and description, the last family of the range whole",
         3,
         false,
         "FRUTAS",
         "verduras",
         false,
         {F({"nfam", "", "frutas"}), F({"", "A2", "Manzana"}), F({"", "A1", "Pera"}),
          F({"", "", ""}), F({"nfam", "", "verduras"}), F({"", "Z9", "Ajo"}),
          F({"", "ZZZ1", "Col"}), F({"", "B1", "Lechuga"})}},
        {"by description, no titles",
         1,
         true,
         "",
         "",
         false,
         {F({"", "Z9", "Ajo"}), F({"", "ZZZ1", "Col"}), F({"", "B1", "Lechuga"}),
          F({"", "A2", "Manzana"}), F({"", "C1", "Pan"}), F({"", "A1", "Pera"})}},
        {"from a code with an empty end: to the last code",
         0,
         false,
         "B1",
         "",
         false,
         {F({"", "B1", "Lechuga"}), F({"", "C1", "Pan"}), F({"", "Z9", "Ajo"}),
          F({"", "ZZZ1", "Col"})}},
        {"a code range ends at its bound",
         0,
         false,
         "B1",
         "ZZZ",
         false,
         {F({"", "B1", "Lechuga"}), F({"", "C1", "Pan"}), F({"", "Z9", "Ajo"})}},
    };
    for (const auto &c : casos) {
        TLTar l;
        l.Orden = quint8(c.orden);
        l.Todos = c.todos;
        l.Desde = QString::fromUtf8(c.desde);
        l.Hasta = QString::fromUtf8(c.hasta);
        l.LineasResaltadas = c.resaltadas;
        EXPECT_EQ(Orden(l), c.filas) << c.porque;
    }
}

TEST_F(LTarOrden, TheSortedWorkFileServesEveryRunAndGoesWithTheReport)
{
    // Kept outside the block so that the path can still be checked once the listing is gone.
    QString trabajo;
    {
        TLTar l;
        // An order by family and description, which makes the listing write a sorted work file.
        l.Orden = 3;
        const auto primera = Filas(l);
        trabajo = l.ArchivoTrabajo();
        ASSERT_FALSE(trabajo.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(trabajo));
        EXPECT_EQ(Filas(l), primera); // a second run reads the same file
        EXPECT_EQ(l.ArchivoTrabajo(), trabajo);
        EXPECT_TRUE(l.TextoParametros().contains(QStringLiteral("todos los artículos")));
    }
    // Leaving the block destroyed the listing, and its work file must have gone with it.
    EXPECT_FALSE(QFileInfo::exists(trabajo));
}

TEST_F(LArticulos, AnEmptyDescriptionTakesOneRowAndTheListingEnds)
{
    Art("A", "");
    Art("B", "Botón");
    {
        TLTar l;
        l.Dual = false;
        const auto filas = Filas(l);
        ASSERT_EQ(filas.size(), 2);
        EXPECT_EQ(filas[0].value(1), QStringLiteral("A"));
        // Preparar opens the way for prepare, which lays out the pages; two details here mean that
        // the empty description took neither zero rows nor an endless run of them.
        ASSERT_TRUE(l.Preparar());
        l.prepare();
        EXPECT_EQ(l.detailCount(), 2);
    }
    // Stored after the price list has run, since that one counts exactly two articles.
    Art("C", "", {{QStringLiteral("STOCK"), 1.0}});
    {
        TLSto l;
        l.IgnorarSinExistencias = true; // A and B have none
        const auto filas = Filas(l);
        ASSERT_EQ(filas.size(), 2); // C and the footer
        EXPECT_EQ(filas[0], F({"", "C", "", "1", "0"}));
        ASSERT_TRUE(l.Preparar());
        l.prepare();
        // The footer is a published row but not a detail, hence one here against the two rows
        // above.
        EXPECT_EQ(l.detailCount(), 1);
    }
    {
        // No filter is set: the inventory leaves out A and B, which have no stock, by itself.
        TLInv l;
        const auto filas = Filas(l);
        ASSERT_EQ(filas.size(), 2);
        ASSERT_TRUE(l.Preparar());
        l.prepare();
        EXPECT_EQ(l.detailCount(), 1);
    }
}

TEST_F(LArticulos, NothingInTheRangeIsNothingToList)
{
    Art("A", "Uno");
    TLTar l;
    l.Todos = false;
    l.Desde = QStringLiteral("B");
    l.Hasta = QStringLiteral("C");
    // With A as the one article and a range from B to C, Preparar answers false, so a caller knows
    // before any layout that there is nothing to print.
    EXPECT_FALSE(l.Preparar());
}

// ---- Stock ----

class LSto : public LArticulos {
protected:
    // Stock against minimum: A is short by 3, B sits exactly on it, C is empty, D is negative with
    // no minimum, and ZZZ1 has decimals. The supplier is spelt both Prov and prov to check that
    // case does not matter.
    void SetUp() override
    {
        Art("A", "Dos bajo cinco",
            {{QStringLiteral("STOCK"), 2.0},
             {QStringLiteral("STOCKMIN"), 5.0},
             {QStringLiteral("FAMILIA"), QStringLiteral("F1")},
             {QStringLiteral("PROVEEDOR"), QStringLiteral("Prov")}});
        Art("B", "Cinco en cinco",
            {{QStringLiteral("STOCK"), 5.0},
             {QStringLiteral("STOCKMIN"), 5.0},
             {QStringLiteral("FAMILIA"), QStringLiteral("F1")}});
        Art("C", "Cero",
            {{QStringLiteral("STOCK"), 0.0},
             {QStringLiteral("STOCKMIN"), 1.0},
             {QStringLiteral("PROVEEDOR"), QStringLiteral("Prov")}});
        Art("D", "Abono",
            {{QStringLiteral("STOCK"), -1.0}, {QStringLiteral("FAMILIA"), QStringLiteral("F1")}});
        Art("ZZZ1", "Boli",
            {{QStringLiteral("STOCK"), 7.5},
             {QStringLiteral("STOCKMIN"), 10.0},
             {QStringLiteral("FAMILIA"), QStringLiteral("F1")},
             {QStringLiteral("PROVEEDOR"), QStringLiteral("prov")}});
    }
};

TEST_F(LSto, BelowMinimumListsTheShortfallAndAllCanIgnoreNoStock)
{
    const struct {
        const char *porque;
        // bajo adds the shortfall as a last column and its sum to the footer: 3 + 1 + 1 + 2,5 =
        // 7,5. D is listed because -1 is under its minimum of 0. ignorar drops stock of zero or
        // less, so the footer goes from 13,5 to 14,5 when D's -1 is left out.
        bool bajo, ignorar;
        QList<QStringList> filas;
    } casos[] = {
        {"below minimum: 2 under 5 short by 3, 5 and 5 not",
         true,
         false,
         {F({"", "A", "Dos bajo cinco", "2", "5", "3"}), F({"", "C", "Cero", "0", "1", "1"}),
          F({"", "D", "Abono", "-1", "0", "1"}), F({"", "ZZZ1", "Boli", "7,5", "10", "2,5"}),
          F({"", "Acumulado ..............", "8,5", "7,5"})}},
        {"all, ignoring stock 0 and -1",
         false,
         true,
         {F({"", "A", "Dos bajo cinco", "2", "5"}), F({"", "B", "Cinco en cinco", "5", "5"}),
          F({"", "ZZZ1", "Boli", "7,5", "10"}), F({"", "Acumulado ..............", "14,5", ""})}},
        {"all",
         false,
         false,
         {F({"", "A", "Dos bajo cinco", "2", "5"}), F({"", "B", "Cinco en cinco", "5", "5"}),
          F({"", "C", "Cero", "0", "1"}), F({"", "D", "Abono", "-1", "0"}),
          F({"", "ZZZ1", "Boli", "7,5", "10"}), F({"", "Acumulado ..............", "13,5", ""})}},
    };
    for (const auto &c : casos) {
        TLSto l;
        l.BajoMinimos = c.bajo;
        l.IgnorarSinExistencias = c.ignorar;
        EXPECT_EQ(Filas(l), c.filas) << c.porque;
    }
}

TEST_F(LSto, AFamilyOrSupplierTakesEveryCodeByCodeOrByConcept)
{
    const auto codigos = [](TLSto &l) {
        QStringList c;
        for (const QStringList &f : Filas(l))
            c << f.value(1);
        // The footer has its label in the same cell as the codes, so it would pass for one.
        c.removeLast(); // the footer
        return c;
    };
    const struct {
        const char *porque;
        // concepto orders by description instead of code: Abono, Boli, Cinco, Dos gives D, ZZZ1,
        // B, A.
        bool familia, concepto;
        const char *nombre;
        QStringList codigos;
    } casos[] = {
        {"family by code, ZZZ1 included", true, false, "F1", {"A", "B", "D", "ZZZ1"}},
        {"family by concept", true, true, "f1", {"D", "ZZZ1", "B", "A"}},
        {"supplier by code, any spelling", false, false, "PROV", {"A", "C", "ZZZ1"}},
        {"supplier by concept", false, true, "Prov", {"ZZZ1", "C", "A"}},
    };
    for (const auto &c : casos) {
        TLSto l;
        l.Todos = false;
        // Exactly one of PorFamilia and PorProveedor is set, and the matching order flag goes with
        // it.
        l.PorFamilia = c.familia;
        l.FamiliaPorConcepto = c.familia && c.concepto;
        l.PorProveedor = !c.familia;
        l.ProveedorPorConcepto = !c.familia && c.concepto;
        // A single family or supplier is a range whose two ends are the same name.
        l.Desde = l.Hasta = QString::fromUtf8(c.nombre);
        EXPECT_EQ(codigos(l), c.codigos) << c.porque;
    }
}

class LStoTyC : public LArticulos {
protected:
    void SetUp() override
    {
        stock::FijarModo(3);
        stock::CrearTablas();
        // The article's own STOCK is not what the listing shows with sizes and colours in use.
        Art("A", "Camiseta",
            {{QStringLiteral("STOCK"), 99.0},
             {QStringLiteral("COMPRA"), 10.0},
             {QStringLiteral("IVA"), 3}});
        // Code, size padded with blanks followed by the colour, stock and minimum. The rows
        // expected below show 0FF0000 as Azul and 00000FF as Rojo: the blue part of the colour
        // comes first.
        stock::FilaTyC(QStringLiteral("A"), QStringLiteral("M   0FF0000"), 2, 5);
        stock::FilaTyC(QStringLiteral("A"), QStringLiteral("L   0FF0000"), 4, 1);
        stock::FilaTyC(QStringLiteral("A"), QStringLiteral("M   00000FF"), 0, 3);
        // B has stock 3 of its own but no combinations, so the stock listing shows it with 0.
        Art("B", "Sin nada", {{QStringLiteral("STOCK"), 3.0}});
    }
    // Runs before the fixture's members are destroyed, so the closing happens while the test's
    // folders still exist.
    void TearDown() override { DesglosadorTyC().Cerrar(); }
    // These flags are shared state and not fields of a listing, so they must be set before it
    // runs. HayDesglose has to agree with the other two, which is why the three are set together.
    static void Desglose(bool tallas, bool colores)
    {
        DesglosePorTallas = tallas;
        DesglosePorColores = colores;
        HayDesglose = tallas || colores;
    }
};

TEST_F(LStoTyC, WithSizesInUseTheFiguresAreTheCombinationsThatPass)
{
    const struct {
        const char *porque;
        // The filters act on each combination before adding up. Below minimum, M in blue (2 of 5)
        // and M in red (0 of 3) pass and L in blue (4 of 1) does not, so the article shows 2, 8
        // and 6. Ignoring no stock leaves out M in red instead: 2 + 4 = 6 against 5 + 1 = 6.
        bool bajo, ignorar, tallas, colores;
        QList<QStringList> filas;
    } casos[] = {
        {"no break-down: the sums of every combination",
         false,
         false,
         false,
         false,
         {F({"", "A", "Camiseta", "6", "9"}), F({"", "B", "Sin nada", "0", "0"}),
          F({"", "Acumulado ..............", "6", ""})}},
        {"below minimum: only the combinations short",
         true,
         false,
         false,
         false,
         {F({"", "A", "Camiseta", "2", "8", "6"}), F({"", "Acumulado ..............", "2", "6"})}},
        {"ignoring no stock: the combinations with stock",
         false,
         true,
         false,
         false,
         {F({"", "A", "Camiseta", "6", "6"}), F({"", "Acumulado ..............", "6", ""})}},
        {"by colour: a row per colour under the article",
         false,
         false,
         false,
         true,
         {F({"", "A", "Camiseta", "6", "9"}), F({"", "", "* Rojo", "0", "3"}),
          F({"", "", "* Azul", "6", "6"}), F({"", "B", "Sin nada", "0", "0"}),
          F({"", "Acumulado ..............", "6", ""})}},
        {"by size and colour, below minimum",
         true,
         false,
         true,
         true,
         {F({"", "A", "Camiseta", "2", "8", "6"}), F({"", "", "* M / Rojo", "0", "3", "3"}),
          F({"", "", "* M / Azul", "2", "5", "3"}), F({"", "Acumulado ..............", "2", "6"})}},
    };
    for (const auto &c : casos) {
        Desglose(c.tallas, c.colores);
        TLSto l;
        l.BajoMinimos = c.bajo;
        l.IgnorarSinExistencias = c.ignorar;
        EXPECT_EQ(Filas(l), c.filas) << c.porque;
        l.prepare();
        // Laid out for printing as well, the few rows must fit on one page in every case.
        EXPECT_EQ(l.pages().size(), 1u) << c.porque;
    }
}

// Unlike the stock listing, the article's row keeps its own STOCK: 99 x 12,10 = 1.197,90. The size
// rows are valued at the same price, 4 x 12,10 = 48,40 for L, but do not enter the footer, whose
// 102 is 99 + 3.
TEST_F(LStoTyC, TheInventoryListsEveryGroupValuedAtTheArticlesPrice)
{
    Desglose(true, false);
    TLInv l;
    l.IncluirIVA = true;
    EXPECT_EQ(Filas(l), (QList<QStringList>{
                            F({"", "A", "Camiseta", "12,10", "99", "1.197,90"}),
                            F({"", "", "* L", "", "4", "48,40"}),
                            F({"", "", "* M", "", "2", "24,20"}),
                            F({"", "B", "Sin nada", "0,00", "3", "0,00"}),
                            F({"", "Acumulado ..............", "102", "1.197,90"}),
                        }));
}

// ---- Inventory ----

TEST_F(LArticulos, InventoryPricesFollowTheVATChoiceAndPesetasRoundFirst)
{
    const struct {
        const char *porque;
        // incluido says whether the stored price holds the VAT, incluir whether the listing should
        // show it. When they differ the price is converted and rounded before multiplying: 10 /
        // 1,21 is 8,26, and three of them are 24,78, not the 24,79 of the exact quotient.
        bool incluido, incluir;
        TMoneda moneda;
        QStringList fila;
    } casos[] = {
        {"price without VAT, VAT included in the listing", false, true, moEuros,
         F({"", "A", "Tornillo", "12,10", "3", "36,30"})},
        {"price without VAT, listed without", false, false, moEuros,
         F({"", "A", "Tornillo", "10,00", "3", "30,00"})},
        {"price with VAT, listed with it", true, true, moEuros,
         F({"", "A", "Tornillo", "10,00", "3", "30,00"})},
        {"price with VAT, taken out", true, false, moEuros,
         F({"", "A", "Tornillo", "8,26", "3", "24,78"})},
        // 12,10 euros are 2.013,2706 pesetas: 2.013 before multiplying (not 6.039,81 rounded).
        {"pesetas: the price rounded before it is multiplied", false, true, moPesetas,
         F({"", "A", "Tornillo", "2.013", "3", "6.039"})},
    };
    for (const auto &c : casos) {
        RaizDePrueba raiz;
        Empresa empresa;
        Art("A", "Tornillo",
            {{QStringLiteral("STOCK"), 3.0},
             {QStringLiteral("COMPRA"), 10.0},
             {QStringLiteral("IVA"), 3},
             {QStringLiteral("IVAINCL"), c.incluido}});
        TLInv l;
        l.IncluirIVA = c.incluir;
        l.Moneda = c.moneda;
        const auto filas = Filas(l);
        // Stops the test here if a row is missing, since both positions are read next.
        ASSERT_EQ(filas.size(), 2) << c.porque;
        EXPECT_EQ(filas[0], c.fila) << c.porque;
        // With one article the footer's value must equal that of its row.
        EXPECT_EQ(filas[1].value(3), c.fila.value(5)) << c.porque;
    }
}

TEST_F(LArticulos, InventoryNeverListsNoStockAndFoldsTheFamilyOfASupplier)
{
    // The code serves as description too, and a price of 1 keeps the stock as what decides whether
    // an article is listed.
    const auto a = [](const char *codigo, double stock, const char *familia, const char *prov) {
        Art(codigo, codigo,
            {{QStringLiteral("STOCK"), stock},
             {QStringLiteral("COMPRA"), 1.0},
             {QStringLiteral("FAMILIA"), QString::fromUtf8(familia)},
             {QStringLiteral("PROVEEDOR"), QString::fromUtf8(prov)}});
    };
    // Families of 14 characters, the field's width.
    a("A", 1, "TORNILLERÍA-AB", "Ferretes");
    a("B", 0, "TORNILLERÍA-AB", "Ferretes");
    a("C", -2, "TORNILLERÍA-AB", "Ferretes");
    // Lower case and without the accent, yet it belongs to the same family as the others.
    a("D", 2, "tornilleria-ab", "Ferretes");
    a("E", 4, "CLAVOS", "Ferretes");
    a("F", 8, "TORNILLERÍA-AB", "Otro");
    a("ZZZ1", 16, "TORNILLERÍA-AB", "Ferretes");
    const auto codigos = [](TLInv &l) {
        QStringList c;
        for (const QStringList &f : Filas(l))
            c << f.value(1);
        return c;
    };
    const struct {
        const char *porque;
        bool proveedor, familia;
        const char *nombreFamilia;
        QStringList codigos;
        // The text shows the family as it was asked for, "Tornillería-ABCD", although the search
        // uses its first 14 characters, "Tornillería-AB".
        const char *condiciones;
    } casos[] = {
        {"everything with stock",
         false,
         false,
         "",
         {"A", "D", "E", "F", "ZZZ1", "Acumulado .............."},
         "Inventario de \\todos los artículos\\\nPrecios sin IVA"},
        {"one supplier, one family folded, cut to 14",
         true,
         true,
         "Tornillería-ABCD",
         {"A", "D", "ZZZ1", "Acumulado .............."},
         "Inventario del proveedor \\\"Ferretes\"\\ y  la familia \\\"Tornillería-ABCD\"\\\n"
         "Precios sin IVA"},
        {"one family alone, its last code included",
         false,
         true,
         "TORNILLERÍA-AB",
         {"A", "D", "F", "ZZZ1", "Acumulado .............."},
         "Inventario de la familia \\\"TORNILLERÍA-AB\"\\\nPrecios sin IVA"},
    };
    for (const auto &c : casos) {
        TLInv l;
        l.SoloProveedor = c.proveedor;
        // Set in every case, also with SoloProveedor off, when it must have no effect: the last
        // case lists F, which is from another supplier.
        l.NombreProveedor = QStringLiteral("Ferretes");
        l.SoloFamilia = c.familia;
        l.NombreFamilia = QString::fromUtf8(c.nombreFamilia);
        EXPECT_EQ(codigos(l), c.codigos) << c.porque;
        EXPECT_EQ(l.TextoParametros(), QString::fromUtf8(c.condiciones)) << c.porque;
    }
}

} // namespace

namespace {

// The footer of the inventory computed apart from the program (python3-dbfread, exact decimals).
QString Independiente(bool incluir, TMoneda moneda)
{
    QStringList tipos;
    // Articles store a position in the VAT table and not a rate, so the script is given the rates
    // in table order.
    for (const TTipoIVA &t : TiposIVA)
        tipos << QString::number(t.IVA);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/listings/linv_independiente.py"),
             QDir::cleanPath(DirDatos), incluir ? QStringLiteral("1") : QStringLiteral("0"),
             moneda == moPesetas ? QStringLiteral("p") : QStringLiteral("e"), tipos.join(u',')});
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. If the script fails or takes over two minutes, the test is marked failed and whatever
    // was printed is still compared.
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // trimmed takes off the line end that the script's output may carry.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A figure as printed, in units of 10^-decimales ("1.234,5" with 2 gives 123450).
qint64 Unidades(const QString &texto, int decimales)
{
    // Whole units let the two sides be compared as exact integers, with no binary fractions or
    // separators involved.
    return TDecimal::DeTexto(texto).Unidades(decimales);
}

TEST_F(LArticulos, OnThousandsOfArticlesTheInventoryFooterIsTheExactSumAnOutsideReaderFinds)
{
    {
        // The table lives in this block alone, so it is gone before the listings and the outside
        // script read the same file.
        db::Table t;
        t.open(DirDatos, QStringLiteral("ARTICULO.DBF"));
        // A fixed seed gives the same 3000 articles in each run, so a difference can be
        // reproduced. Adding or moving a call to azar changes the articles that follow.
        quint32 x = 12345;
        const auto azar = [&x](quint32 n) {
            // Unsigned arithmetic wraps at 32 bits, which this kind of generator counts on.
            x = x * 1103515245u + 12345u;
            // The lowest bits of such a sequence repeat after few steps, so eight of them are
            // dropped before taking the remainder.
            return (x >> 8) % n;
        };
        for (int i = 0; i < 3000; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO"))
                .setAsString(QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')));
            t.fieldByName(QStringLiteral("DESCRIPCIO"))
                .setAsString(QStringLiteral("Artículo %1").arg(i));
            // Stock from -2 to 60, a third with decimals; prices with up to four decimals.
            double stock = double(azar(63)) - 2;
            if (i % 3 == 0)
                stock += double(azar(1000)) / 1000;
            t.fieldByName(QStringLiteral("STOCK")).setAsFloat(stock);
            // From 0 to 199,9999 in steps of a ten-thousandth, so rounding the price comes into
            // play in both currencies.
            t.fieldByName(QStringLiteral("COMPRA")).setAsFloat(double(azar(2000000)) / 10000);
            // A position from 0 to 3 in the VAT table, not a percentage.
            t.fieldByName(QStringLiteral("IVA")).setAsFloat(azar(4));
            t.fieldByName(QStringLiteral("IVAINCL")).setAsBoolean(azar(2) == 1);
            t.post();
        }
    }
    for (const bool incluir : {false, true})
        for (const TMoneda moneda : {moEuros, moPesetas}) {
            TLInv l;
            l.IncluirIVA = incluir;
            l.Moneda = moneda;
            const auto filas = Filas(l);
            ASSERT_FALSE(filas.isEmpty());
            const QStringList pie = filas.last();
            // Number of articles without the footer, stock in thousandths and value in cents or
            // whole pesetas, joined by bars. The script has to print the same form for the texts
            // to match.
            const QString programa = QStringLiteral("%1|%2|%3")
                                         .arg(filas.size() - 1)
                                         .arg(Unidades(pie.value(2), 3))
                                         .arg(Unidades(pie.value(3), moneda == moEuros ? 2 : 0));
            EXPECT_EQ(programa, Independiente(incluir, moneda))
                << "incluir " << incluir << ", moneda " << int(moneda);
        }
}

} // namespace

namespace {

// The tops (millimetres, rounded) of the grey bands of each printed page.
QList<QList<int>> Grises(const TListado &l)
{
    QList<QList<int>> paginas;
    for (const report::Page &p : l.pages()) {
        // Added before looking for bands, so a page without any keeps its place as an empty list
        // and the positions match the page numbers.
        paginas.append(QList<int>());
        // A page mixes kinds of items; get_if gives null for those that are not shapes, and shapes
        // with another brush are passed over.
        for (const auto &item : p.items)
            if (const auto *s = std::get_if<report::ShapeItem>(&item))
                if (s->brush == TListadoBloques::Gris)
                    paginas.last() << qRound(s->rect.top());
    }
    return paginas;
}

TEST_F(LArticulos, PrintedBlocksAlternateGreyAndWhiteEachPageStartingGrey)
{
    // Enough rows to go past the first page. The last page needs at least three of them, since it
    // too must show two grey bands.
    for (int i = 0; i < 80; ++i)
        Art(QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData(), "Uno",
            {{QStringLiteral("STOCK"), 1.0}});
    TLSto l;
    l.LineasResaltadas = true;
    ASSERT_TRUE(l.Preparar());
    l.prepare();
    const auto grises = Grises(l);
    ASSERT_GE(grises.size(), 2);
    for (const auto &pagina : grises) {
        // Two bands are needed on each page to measure the distance between them.
        ASSERT_GE(pagina.size(), 2);
        // Every other block: the grey bands stand two rows apart.
        EXPECT_EQ(pagina[1] - pagina[0], 2 * qRound(l.DetailBand1->height)) << pagina[0];
    }
    // The second page starts grey again, at its first row.
    EXPECT_EQ(grises[1][0], grises[0][0]);
}

} // namespace
