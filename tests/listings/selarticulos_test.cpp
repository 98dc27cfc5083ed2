// The articles a selection walks, in the order of its tag.
#include "listings/selarticulos.h"

#include "platform/db/table.h"
#include "tests/listings/listados_prueba.h"

#include <gtest/gtest.h>

namespace {

using lpruebas::Empresa;

// Seeds eight articles in a scratch company and checks which ones a selection yields, and in what
// order. Articulo() writes the rows and Codigos() gathers the codes that RecorrerArticulos()
// visits, so a case comes down to a selection and a list of codes. Two tests go further: one walks
// a table narrowed by TSelArticulos, the other stops a walk from inside the visit. The last test
// needs no data, as LimitesEnOrden() looks just at the two bounds.
void Articulo(const char *codigo, const char *descripcion, const char *familia,
              const char *proveedor)
{
    Empresa::Escribir(QStringLiteral("ARTICULO"),
                      {{QStringLiteral("CODIGO"), QString::fromUtf8(codigo)},
                       {QStringLiteral("DESCRIPCIO"), QString::fromUtf8(descripcion)},
                       {QStringLiteral("FAMILIA"), QString::fromUtf8(familia)},
                       {QStringLiteral("PROVEEDOR"), QString::fromUtf8(proveedor)}});
}

QStringList Codigos(const TSeleccionArticulos &s)
{
    QStringList codigos;
    // The visit returns true to ask for the next article; false would end the walk there. The code
    // is trimmed so that the expected lists can be written without padding.
    RecorrerArticulos(DirDatos, s, [&](const db::Table &t) {
        codigos << t.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
        return true;
    });
    return codigos;
}

class SelArticulos : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows are written in code order except ZZZ1 and ZZZZ, so a walk that ignored its tag
        // would give another list. The two "Pan" descriptions, D4 before E5, settle how equal keys
        // come out.
        Articulo("A1", "Manzana", "FRUTAS", "Huerta");
        Articulo("ZZZ1", "Pera", "FRUTAS", "Huerta");
        Articulo("ZZZZ", "Ciruela", "Frutas", "Vergel");
        Articulo("B2", "Lechuga", "VERDURAS", "Huerta");
        Articulo("C3", "Tomate", "verduras", "Vergel");
        Articulo("D4", "Pan", "", "Horno");
        Articulo("E5", "Pan", "PANADERIAFRESCA", "Horno");
        Articulo("F6", "Acelga", "Verdurás", "huerta");
    }
    RaizDePrueba raiz_;
    Empresa empresa_;
};

TEST_F(SelArticulos, RangesTakeEveryCodeOfTheirLastFamilyOrSupplierWhateverTheCase)
{
    using S = TSeleccionArticulos;
    // A selection is: order, all or not, first bound, last bound, family. From "B" to "ZZZ" leaves
    // out ZZZ1 and ZZZZ, which sort after the bare "ZZZ", yet a family range must keep both.
    // PANADERIAFRESCA has 15 letters, so both typed bounds and E5's family meet in their first 14.
    // From "c" to "Pz" the descriptions run Ciruela, Lechuga, Manzana, Pan, Pan, Pera; Acelga and
    // Tomate fall outside.
    const struct {
        const char *porque;
        S seleccion;
        QStringList codigos;
    } casos[] = {
        {"every article by code",
         {S::siCodigo, true, {}, {}, {}},
         {"A1", "B2", "C3", "D4", "E5", "F6", "ZZZ1", "ZZZZ"}},
        {"a code range ends at its bound",
         {S::siCodigo, false, "B", "ZZZ", {}},
         {"B2", "C3", "D4", "E5", "F6"}},
        {"a code range with an empty end goes to the last code",
         {S::siCodigo, false, "E", "", {}},
         {"E5", "F6", "ZZZ1", "ZZZZ"}},
        {"one family takes every code, ZZZ1 and ZZZZ included, in either case",
         {S::siFamilia, false, "FRUTAS", "FRUTAS", {}},
         {"A1", "ZZZ1", "ZZZZ"}},
        {"a family typed in lower case",
         {S::siFamilia, false, "frutas", "frutas", {}},
         {"A1", "ZZZ1", "ZZZZ"}},
        {"a family range: the last family whole, whatever its spelling, by code",
         {S::siFamilia, false, "PANADERIAFRESCA", "VERDURAS", {}},
         {"E5", "B2", "C3", "F6"}},
        {"a family text longer than the field is cut to its 14 characters",
         {S::siFamilia, false, "PANADERIAFRESCAS Y MAS", "PANADERIAFRESCAS", {}},
         {"E5"}},
        {"one supplier in any spelling, its codes in order",
         {S::siProveedor, false, "Huerta", "Huerta", {}},
         {"A1", "B2", "F6", "ZZZ1"}},
        {"one supplier and one family, folded (case, accents)",
         {S::siProveedor, false, "Huerta", "Huerta", "VERDURAS"},
         {"B2", "F6"}},
        {"descriptions in order, equal ones by their records",
         {S::siDescripcion, false, "c", "Pz", {}},
         {"ZZZZ", "B2", "A1", "D4", "E5", "ZZZ1"}},
        {"nothing between the bounds", {S::siFamilia, false, "GRANOS", "LACTEOS", {}}, {}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Codigos(c.seleccion), c.codigos) << c.porque;
}

TEST_F(SelArticulos, TheRangeIsTheTablesViewSoASortTakesOnlyTheSelection)
{
    db::Table t;
    t.open(DirDatos, QStringLiteral("articulo.dbf"), {}, db::Table::Access::ReadOnly);
    // Narrows t itself, so the plain first/next loop below sees three rows without testing the
    // family. sel has to stay alive for as long as t is walked.
    TSelArticulos sel(t, {TSeleccionArticulos::siFamilia, false, "frutas", "FRUTAS", {}});
    QStringList vistos;
    for (t.first(); !t.eof(); t.next())
        vistos << t.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
    EXPECT_EQ(vistos, QStringList({"A1", "ZZZ1", "ZZZZ"}));
}

TEST_F(SelArticulos, AWalkStopsWhenTheVisitSaysSo)
{
    int vistos = 0;
    // The visit answers true, true, false: the article at which it says stop is counted too, hence
    // 3 and not 2.
    const qint64 n =
        RecorrerArticulos(DirDatos, {}, [&](const db::Table &) { return ++vistos < 3; });
    EXPECT_EQ(n, 3);
    EXPECT_EQ(vistos, 3);
}

TEST(LimitesEnOrden, BoundsCompareAsTheTagsOrderThemApartFromCaseAndAccents)
{
    // An empty last bound leaves the range open, so "ZZZ" to "" is in order while "ZZZ1" to "ZZZ"
    // is not. Ñ ranks as N, which puts "Ñu" before "Oso".
    const struct {
        const char *desde, *hasta;
        bool enOrden;
    } casos[] = {
        {"a", "A", true},     {"M", "b", false},      {"b", "M", true},
        {"ZZZ", "", true},    {"ZZZ1", "ZZZ", false}, {"Ñu", "Oso", true},
        {"Oso", "Ñu", false}, {"1", "A", true},       {"canción", "CANCION", true},
    };
    for (const auto &c : casos)
        EXPECT_EQ(LimitesEnOrden(QString::fromUtf8(c.desde), QString::fromUtf8(c.hasta)), c.enOrden)
            << c.desde << " / " << c.hasta;
}

} // namespace
