// The amount a document line counts for in the statistics, to the cent, and the finding of its
// document's header.
#include "listings/importelinea.h"
#include "platform/db/writegroup.h"

#include "core/estado.h"
#include "tests/listings/listados_prueba.h"

#include <gtest/gtest.h>

namespace {

// Checks the amount ImporteLinea gives a document line and the search TCabecerasLineas makes for
// the header of that line. The first tests need no tables: they pass lines and headers built in
// memory, this helper's defaults being 21 % VAT and 5,2 % surcharge in the first of three groups.
// The fixture's tests write headers to INGRESO1 and GASTOS1 first, then build the searcher over
// DirDatos and ask it by line key. A key is a letter, the ten characters of the document number
// and four digits of line, and a search that finds nothing gives null.
TDatosCabecera Cabecera(double descuento, bool incluido, std::array<double, 3> iva = {21, 0, 0},
                        std::array<double, 3> re = {5.2, 0, 0})
{
    TDatosCabecera c;
    c.descuento = descuento;
    c.ivaIncluido = incluido;
    c.iva = iva;
    c.re = re;
    return c;
}

// Each case turns one thing at a time: the letter, the header, the surcharge flag or the currency.
// With the surcharge flag off the expected amount is the bare net, with no VAT either; with it on,
// VAT is added even where the surcharge itself comes to nothing, as in the ticket's 10 x 1,21 =
// 12,10.
TEST(ImporteLinea, CountsTheNetWithVatAndSurchargeOnlyUnderTheSurcharge)
{
    const TDatosCabecera incluido = Cabecera(0, true);
    const TDatosCabecera aparte = Cabecera(0, false);
    const TDatosCabecera descuento = Cabecera(10, false);
    const TDatosCabecera dosGrupos = Cabecera(0, false, {10, 21, 0}, {1.4, 5.2, 0});
    const TDatosCabecera sinGrupo = Cabecera(0, false, {10, 4, 0}, {1.4, 0.5, 0});
    struct Caso {
        // In order: letter, price, quantity, line discount, VAT rate and whether the price is in
        // euros. With that last one false the price is in pesetas, so 1000 becomes 6,01 when euros
        // are asked for.
        TDatosLinea linea;
        // Null stands for a line whose header was not found, and the amount must still come out:
        // 10 x 2 plus 21 % is 24,20.
        const TDatosCabecera *cabecera;
        bool recargo, euros;
        // Already rounded for the currency asked. Half a peseta shows why the order of rounding
        // matters: 0,5 goes to 1 peseta and then to 0,01 euros, while converting first would give
        // 0,003 and so 0,00.
        double esperado;
        const char *por_que;
    } casos[] = {
        {{u'F', 121, 1, 0, 21, true},
         &incluido,
         true,
         true,
         126.20,
         "VAT included: base 100,00, plus 5,2 % of it under the surcharge"},
        {{u'F', 121, 1, 0, 21, true},
         &incluido,
         false,
         true,
         100.00,
         "VAT included without the surcharge: the base"},
        {{u'A', 100, 1, 0, 21, true}, &aparte, true, true, 126.20, "net, VAT and surcharge"},
        {{u'A', 100, 1, 0, 21, true}, &aparte, false, true, 100.00, "the net alone"},
        {{u'F', 10, 3, 5, 21, true},
         &descuento,
         false,
         true,
         25.65,
         "the line's 5 % and the header's 10 %: 30 x 0,95 x 0,9"},
        {{u'F', 10, 3, 5, 21, true},
         &descuento,
         true,
         true,
         32.37,
         "25,65 + 5,39 + 1,33 (each rounded)"},
        {{u'M', 10, 1, 0, 21, true}, &aparte, true, true, 12.10, "a ticket never has surcharge"},
        {{u'S', 10, 2, 0, 21, true},
         nullptr,
         true,
         true,
         24.20,
         "no header: no discount, VAT apart, no surcharge"},
        {{u'F', 100, 1, 0, 21, true},
         &dosGrupos,
         true,
         true,
         126.20,
         "the surcharge of the group whose VAT is the line's"},
        {{u'F', 100, 1, 0, 21, true}, &sinGrupo, true, true, 121.00, "no group matches: no RE"},
        {{u'G', 1000, 1, 0, 21, false}, &aparte, false, true, 6.01, "1.000 pesetas are 6,01 euros"},
        {{u'G', 6.01, 1, 0, 21, true}, &aparte, false, false, 1000, "6,01 euros are 1.000 pesetas"},
        {{u'F', 0.5, 1, 0, 0, false},
         nullptr,
         false,
         true,
         0.01,
         "rounded in pesetas first (1), then converted"},
        {{u'F', 0.125, 1, 0, 0, true}, nullptr, false, true, 0.13, "a half cent goes up"},
        {{u'F', 0.125, -1, 0, 0, true}, nullptr, false, true, -0.13, "and a returned one down"},
        {{u'F', 695.9, 0.15, 0, 0, true},
         nullptr,
         false,
         true,
         104.39,
         "exact: 104,385 is no 104,38499999"},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last binary place and no more, so a result left
    // unrounded, such as 104,385 for 104,39, fails.
    for (const Caso &c : casos)
        EXPECT_DOUBLE_EQ(ImporteLinea(c.linea, c.cabecera, c.recargo, c.euros), c.esperado)
            << c.por_que;
}

TEST(EsEntrada, OrdersReceivedExpensesAndInventoryEntriesBroughtStockIn)
{
    // G counts as an entry here and is also the letter whose headers are searched in GASTOS1
    // below.
    for (QChar l : {u'D', u'E', u'G'})
        EXPECT_TRUE(EsEntrada(l)) << QString(l).toStdString();
    for (QChar l : {u'F', u'A', u'P', u'M', u'S'})
        EXPECT_FALSE(EsEntrada(l)) << QString(l).toStdString();
}

class CabecerasLineas : public ::testing::Test {
protected:
    // Declared before empresa_, so it is built first and destroyed last.
    RaizDePrueba raiz_;
    lpruebas::Empresa empresa_;
};

TEST_F(CabecerasLineas, FindTheHeaderOfALineByItsLetterAndNumber)
{
    lpruebas::Empresa::Cabecera(QStringLiteral("INGRESO1"), QStringLiteral("A  0000007"),
                                QDate(2025, 1, 2), QStringLiteral("Cliente"), 100, 21,
                                {{QStringLiteral("DESCUENTO"), 10.0},
                                 {QStringLiteral("IVAINCL"), true},
                                 {QStringLiteral("RE1"), 5.2}});
    // The same number 7 as in INGRESO1 but with a blank series, so a search in the wrong table or
    // without the series shows up below.
    lpruebas::Empresa::Cabecera(QStringLiteral("GASTOS1"), QStringLiteral("   0000007"),
                                QDate(2025, 1, 2), QStringLiteral("Proveedor"), 100, 10);
    // Built once both headers are stored. The '1' goes with the final digit of the two table
    // names.
    TCabecerasLineas cabeceras(DirDatos, u'1');
    const TDatosCabecera *f = cabeceras.Buscar(QStringLiteral("FA  00000070001"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->descuento, 10);
    EXPECT_TRUE(f->ivaIncluido);
    EXPECT_EQ(f->iva[0], 21);
    EXPECT_EQ(f->re[0], 5.2);
    const TDatosCabecera *g = cabeceras.Buscar(QStringLiteral("G   00000070003"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->iva[0], 10);
    EXPECT_FALSE(g->ivaIncluido);
    EXPECT_TRUE(cabeceras.Buscar(QStringLiteral("FA  00000070002")))
        << "the same document again, from the kept headers";
    // Blank series and number 7 do exist in GASTOS1, but F must not find them there.
    EXPECT_FALSE(cabeceras.Buscar(QStringLiteral("F   00000070001"))) << "another series";
    EXPECT_FALSE(cabeceras.Buscar(QStringLiteral("S   00000070001"))) << "S has no header";
    EXPECT_FALSE(cabeceras.Buscar(QStringLiteral("P   00000070001"))) << "quotes are not read";
    // An empty key is too short to hold a number and must give null like any other miss.
    EXPECT_FALSE(cabeceras.Buscar(QString()));
}

TEST_F(CabecerasLineas, ManyDocumentsFindTheSameHeadersOnceTheTableIsReadWhole)
{
    // A blank series and seven digits: 12 gives "   0000012", the ten characters of a stored
    // number.
    const auto numero = [](int n) {
        return QStringLiteral("   %1").arg(n, 7, 10, QLatin1Char('0'));
    };
    {
        db::WriteGroup grupo(DirDatos);
        // VAT n % 7 and discount n % 5 repeat as a pair only every 35 documents, so a header taken
        // from a neighbour is noticed: document 12 has 5 and 2, document 13 has 6 and 3.
        for (int n = 1; n <= 1200; ++n)
            lpruebas::Empresa::Cabecera(QStringLiteral("GASTOS1"), numero(n), QDate(2025, 1, 2),
                                        QStringLiteral("Proveedor"), 100, n % 7,
                                        {{QStringLiteral("DESCUENTO"), double(n % 5)}});
        // Number 5 again under series B, with VAT 4 where the blank series has 5.
        lpruebas::Empresa::Cabecera(QStringLiteral("GASTOS1"), QStringLiteral("B  0000005"),
                                    QDate(2025, 1, 2), QStringLiteral("Proveedor"), 100, 4);
        // A number stored twice: the tag's first one counts.
        lpruebas::Empresa::Cabecera(QStringLiteral("GASTOS1"), numero(10), QDate(2025, 1, 2),
                                    QStringLiteral("Proveedor"), 100, 99);
        grupo.commit();
    }
    TCabecerasLineas cabeceras(DirDatos, u'1');
    const auto linea = [&](int n) {
        return QStringLiteral("G") + numero(n) + QStringLiteral("0001");
    };
    // The first round finds each document in the table, one by one, until the table is read
    // whole; the second finds every one in what was read.
    std::vector<TDatosCabecera> halladas;
    for (int n = 1; n <= 1200; ++n) {
        const TDatosCabecera *c = cabeceras.Buscar(linea(n));
        ASSERT_TRUE(c) << n;
        // A copy of the header, not the pointer, so the second round compares values however the
        // searcher keeps its own.
        halladas.push_back(*c);
    }
    for (int n = 1; n <= 1200; ++n) {
        const TDatosCabecera *c = cabeceras.Buscar(linea(n));
        ASSERT_TRUE(c) << n;
        // For number 10 this asks for 3, the first one stored, and not the 99 of the repeated one.
        EXPECT_EQ(c->iva[0], n % 7) << n;
        EXPECT_EQ(c->descuento, n % 5) << n;
        EXPECT_EQ(c->iva[0], halladas[size_t(n - 1)].iva[0]) << n;
        EXPECT_EQ(c->descuento, halladas[size_t(n - 1)].descuento) << n;
    }
    const TDatosCabecera *serie = cabeceras.Buscar(QStringLiteral("GB  00000050001"));
    ASSERT_TRUE(serie);
    EXPECT_EQ(serie->iva[0], 4);
    // A number in no table must still give null after 1200 successful searches.
    EXPECT_FALSE(cabeceras.Buscar(QStringLiteral("G   09999990001")));
}

} // namespace
