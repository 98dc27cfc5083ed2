// The article entry of the lines grid on a small company of articles (codes, descriptions,
// supplier references, bar codes with leading zeros, sizes and colours, batches with stock and
// expiry, SINDTO, article discounts, prices with and without VAT): the lookup chain, the price by
// tariff, VAT inclusion, exemption and currency, the discount rule, the defaults of batch, size
// and colour, the next cell, scans adding up, suggestions, the keys and the scanner timing.
#include "documents/entradaarticulos.h"

#include "articulos_prueba.h"

#include "core/dm1.h"
#include "core/estado.h"
#include "core/formatoscb.h"
#include "core/ficheros.h"
#include "core/textos.h"
#include "core/reloj.h"
#include "tests/comun/captura_mensajes.h"
#include "masters/estructuras.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"

#include <gtest/gtest.h>

using namespace artprueba;

namespace {

// The defaults go in first and the text after them, so the text is what stays in its cell. Those
// defaults are the row's own values in the tests below, such as quantity 1 and discount 7. Column
// 1 is the code and column 2 the description.
TFilasTexto UnaLinea(const QString &texto = QString(), int columna = 1)
{
    TFilasTexto filas{QStringList()};
    LineaNormal(filas, 0);
    filas[0][columna] = texto;
    return filas;
}

// Gives the entry the function that fills a blank row. The tests of repeated scans use it, since
// there the entry itself has to add or reset rows.
TEntradaArticulos &Entrada(TEntradaArticulos &e)
{
    e.LineaNormal = LineaNormal;
    return e;
}

} // namespace

TEST(TEntradaArticulos, LookupChainFindsCodesDescriptionsReferencesAndScans)
{
    Empresa empresa;
    // Two of the rows traced: "0000000012345" loses its last digit and then the zeros, leaving
    // 1234; "000000012349" ends in another digit and still leaves 1234, as that digit is dropped
    // without being checked.
    struct Caso {
        const char *texto;
        int columna;
        const char *codigo; // "" not found
    } casos[] = {
        {"1234", 1, "1234"},
        {"Pantalón vaquero", 2, "1234"},
        {"Pantalón", 2, ""}, // descriptions are sought by their whole text
        {"PROV-77", 1, "CAMISA"}, // a supplier's reference gives the article's own code
        {"0000000012345", 1, "1234"}, // 13 digits: check digit and leading zeros dropped
        {"000000012349", 1, "1234"}, // 12 digits, the check digit not verified
        {"0000000055556", 1, "GORRA"}, // the scanned-code rules on the supplier references
        {"00000012345", 1, ""}, // 11 digits: only the bar-code patterns would read it
        {"0000000000000", 1, ""}, // nothing left once the zeros go
        {"camisa", 1, ""}, // codes are exact
        {"", 1, ""},
    };
    TEntradaArticulos e;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        // New for each case, so a found article cannot pass on to the next one; the entry object
        // itself is shared by them all.
        TArticuloLinea a;
        QString talla, color;
        const bool hallado =
            e.BuscarArticulo(QString::fromUtf8(c.texto), c.columna, a, talla, color);
        EXPECT_EQ(hallado, *c.codigo != 0);
        if (hallado) {
            EXPECT_EQ(a.Codigo, QString::fromLatin1(c.codigo));
        }
    }
}

TEST(TEntradaArticulos, SizeColourCodesGoThroughTheDecodeHookOnlyWhileSizesOrColoursAreInUse)
{
    Empresa empresa(Tallas);
    TEntradaArticulos e;
    int llamadas = 0;
    // Stands in for the bar-code patterns: it knows one code only and counts how often it is
    // asked. The count shows whether the entry consulted it at all.
    e.DescomponerCB = [&llamadas](const QString &leido, TCodigoTallaColor &r) {
        ++llamadas;
        if (leido != QStringLiteral("8412345678901"))
            return false;
        r = {QStringLiteral("CAMISA"), QStringLiteral("M"), QStringLiteral("0FF0000")};
        return true;
    };
    TFilasTexto filas = UnaLinea(QStringLiteral("8412345678901"));
    const TEntradaLinea r = e.ArticuloEnLinea(filas, 0, 1, {}, false);
    EXPECT_TRUE(r.Encontrado);
    EXPECT_EQ(filas[0][1], QStringLiteral("CAMISA"));
    // The size is stored padded to four characters, so "M" from the hook becomes "M" and three
    // blanks in the cell.
    EXPECT_EQ(filas[0][ColTallaLote], QStringLiteral("M   "));
    EXPECT_EQ(filas[0][ColColorCaducidad], QStringLiteral("0FF0000"));
    EXPECT_EQ(r.Siguiente, (TCeldaRejilla{0, ColTallaLote}));
    EXPECT_GT(llamadas, 0);

    // Without the hook the code is read as a plain article: not found, the text stays.
    e.DescomponerCB = {};
    // The row is built anew because the earlier call replaced the scanned text with CAMISA.
    filas = UnaLinea(QStringLiteral("8412345678901"));
    EXPECT_FALSE(e.ArticuloEnLinea(filas, 0, 1, {}, false).Encontrado);
    EXPECT_EQ(filas[0][1], QStringLiteral("8412345678901"));

    // Without sizes or colours in use the patterns are never asked.
    Configurar(Ninguno);
    // The counter starts again and the new hook accepts everything, so a single call to it would
    // show in the count.
    llamadas = 0;
    e.DescomponerCB = [&llamadas](const QString &, TCodigoTallaColor &) {
        ++llamadas;
        return true;
    };
    filas = UnaLinea(QStringLiteral("8412345678901"));
    EXPECT_FALSE(e.ArticuloEnLinea(filas, 0, 1, {}, false).Encontrado);
    EXPECT_EQ(llamadas, 0);
}

// By default a scan is read through the company's own bar-code patterns.
TEST(TEntradaArticulos, AScanOfTheCompanysSizeAndColourBarCodeGivesTheArticleSizeAndColour)
{
    Empresa empresa(Tallas);
    TDM1 dm; // the patterns read an article's sizes and colours through the data module
    // The global points to a local object, so it has to be cleared before the function ends.
    DM1 = &dm;
    TFmtsCB antes;
    // The patterns are shared by the whole program. They are saved here and put back before the
    // first EXPECT, and no ASSERT stands in between that could leave early and skip the restoring.
    antes.Asignar(FormatosCB());
    FormatosCB().Cargar(text::IniFile::fromText(QString())); // the standard pattern
    // Three places for the size, two for the colour and seven for the article. With M as 702 and
    // the colour as 51 the label must begin with 70251.
    FormatosCB().FijarPatron(QStringLiteral("TTTCCAAAAAAA"));
    FormatosCB().LeerTallas({{QStringLiteral("M"), QStringLiteral("702")}});
    FormatosCB().LeerColores({{QStringLiteral("0FF0000"), QStringLiteral("51")}});
    QString etiqueta;
    FormatosCB().ComponerCB(QStringLiteral("CAMISA"), QStringLiteral("M"),
                            QStringLiteral("0FF0000"), etiqueta);
    // No hook is set here, unlike in the test above, so the scan goes through the patterns just
    // loaded.
    TEntradaArticulos e;
    TFilasTexto filas = UnaLinea(etiqueta);
    const TEntradaLinea r = e.ArticuloEnLinea(filas, 0, 1, {}, false);
    FormatosCB().Asignar(antes);
    DM1 = nullptr;
    EXPECT_TRUE(etiqueta.startsWith(QStringLiteral("70251"))) << etiqueta.toStdString();
    EXPECT_TRUE(r.Encontrado);
    EXPECT_EQ(filas[0][1], QStringLiteral("CAMISA"));
    EXPECT_EQ(filas[0][ColTallaLote], QStringLiteral("M   "));
    EXPECT_EQ(filas[0][ColColorCaducidad], QStringLiteral("0FF0000"));
}

TEST(TEntradaArticulos, PriceFollowsTariffVatInclusionExemptionAndCurrency)
{
    Empresa empresa;
    // The amounts follow from 21 % VAT: 12,10 / 1,21 = 10,00 and 10,00 x 1,21 = 12,10. In pesetas,
    // 10 x 166,386 = 1663,86 is rounded to the whole peseta, 1664,00.
    struct Caso {
        const char *codigo;
        int tarifa;
        bool conIVA, exento, euros;
        const char *precio, *iva;
    } casos[] = {
        {"CAMISA", 0, false, false, true, "10,00", "21"}, // 12,10 with VAT, taken out
        {"CAMISA", 0, true, false, true, "12,10", "21"},
        {"CAMISA", 0, true, true, true, "10,00", "0"}, // exempt counts as without VAT
        {"CAMISA", 1, true, false, true, "11,00", "21"},
        {"CAMISA", 2, true, false, true, "10,00", "21"},
        {"1234", 0, false, false, true, "10,00", "21"},
        {"1234", 0, true, false, true, "12,10", "21"}, // added for a document with VAT
        {"1234", 0, false, false, false, "1664,00", "21"}, // pesetas
        {"NETO", 0, false, false, true, "8,00", "4"},
    };
    TEntradaArticulos e;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " tarifa " + std::to_string(c.tarifa));
        TFilasTexto filas = UnaLinea(QString::fromLatin1(c.codigo));
        // The order of the values is tariff, VAT included, exempt, in euros.
        TPoliticaVenta p{c.tarifa, c.conIVA, c.exento, c.euros};
        ASSERT_TRUE(e.ArticuloEnLinea(filas, 0, 1, p, false).Encontrado);
        EXPECT_EQ(filas[0][ColPrecio], QString::fromLatin1(c.precio));
        EXPECT_EQ(filas[0][ColIVA], QString::fromLatin1(c.iva));
    }
}

TEST(TEntradaArticulos, DiscountIsZeroForSinDtoTheArticlesWhenSetElseTheRowsOwn)
{
    Empresa empresa;
    // One article for each branch of the rule: NETO is marked SINDTO and gets 0 in spite of the 10
    // % on its record, 1234 has its own 5, and CAMISA has none, so the 7 already in the row stays.
    const struct {
        const char *codigo, *descuento;
    } casos[] = {{"NETO", "0"}, {"1234", "5"}, {"CAMISA", "7"}};
    TEntradaArticulos e;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        TFilasTexto filas = UnaLinea(QString::fromLatin1(c.codigo));
        ASSERT_TRUE(e.ArticuloEnLinea(filas, 0, 1, {}, false).Encontrado);
        EXPECT_EQ(filas[0][ColDescuento], QString::fromLatin1(c.descuento));
        EXPECT_EQ(filas[0][ColCantidad], QStringLiteral("1"));
    }
}

TEST(TEntradaArticulos, DefaultsOfBatchSizeAndColourAndTheNextCell)
{
    // A null clave means that the mode has no such columns to compare; an empty one means that
    // nothing is proposed.
    struct Caso {
        Modo modo;
        const char *codigo;
        const char *clave, *colorOCaducidad;
        bool alaTalla; // the next cell is the size column, else the quantity
    } casos[] = {
        // The first batch with stock that is not the pending mark.
        {Lotes, "LECHE", "L3", "01/04/2027", false},
        // All batches without stock: the first one (earliest expiry).
        {Lotes, "AGUA", "A1", "01/05/2027", false},
        // No batches at all: emptied.
        {Lotes, "1234", "", "", false},
        // The article's first combination in CTC order.
        {Tallas, "CAMISA", "L   ", "00000FF", true},
        {Tallas, "CAMISETA", "XL  ", "0000000", true},
        // No combination: the cells stay blank and the quantity is next.
        {Tallas, "1234", "", "", false},
        {Ninguno, "1234", nullptr, nullptr, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " mode " + std::to_string(c.modo));
        // Built inside the loop because the mode decides which columns exist and where they are,
        // and it has to be set before the row is made.
        Empresa empresa(c.modo);
        TEntradaArticulos e;
        TFilasTexto filas = UnaLinea(QString::fromLatin1(c.codigo));
        // The index is negative when neither sizes nor batches are in use, so the row must not be
        // touched through it.
        if (ColTallaLote >= 0) {
            // The marks have to disappear: LECHE and AGUA overwrite them, and 1234 has to empty
            // both cells under batches.
            filas[0][ColTallaLote] = QStringLiteral("??");
            if (c.modo == Lotes)
                filas[0][ColColorCaducidad] = QStringLiteral("??");
        }
        const TEntradaLinea r = e.ArticuloEnLinea(filas, 0, 1, {}, false);
        ASSERT_TRUE(r.Encontrado);
        if (c.clave) {
            // Under batches an empty expectation is compared too, since the cells must have been
            // cleared; under sizes only a proposed combination is.
            if (c.modo == Lotes || *c.clave) {
                EXPECT_EQ(filas[0][ColTallaLote], QString::fromLatin1(c.clave));
                EXPECT_EQ(filas[0][ColColorCaducidad], QString::fromLatin1(c.colorOCaducidad));
            }
        }
        // A proposed batch of a sale still sends the cursor to the quantity; only a proposed size
        // stops it at its own column.
        EXPECT_EQ(r.Siguiente, (TCeldaRejilla{0, c.alaTalla ? ColTallaLote : ColCantidad}));
    }
}

namespace {

// The purchase prices of the fixture's articles (its sale prices stay as they are).
void PreciosDeCompra()
{
    db::Table a;
    a.open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"));
    for (const auto &[codigo, compra] : {std::pair{"CAMISA", 6.05}, std::pair{"1234", 4.0},
                                         std::pair{"NETO", 5.5}, std::pair{"LECHE", 0.6}}) {
        ASSERT_TRUE(a.findKey({QString::fromLatin1(codigo)}));
        a.edit();
        a.fieldByName(QStringLiteral("COMPRA")).setAsFloat(compra);
        a.post();
    }
}

// Fills a purchase policy. The tariff 2 is there on purpose: if it were read, CAMISA would come
// out at a sale price instead of its COMPRA.
TPoliticaVenta Compra(bool pedido, bool conIVA = false, bool exento = false, bool euros = true)
{
    TPoliticaVenta p;
    p.Tarifa = 2; // a purchase has no tariff: whatever is set is not read
    p.IVAIncluido = conIVA;
    p.Exento = exento;
    p.EnEuros = euros;
    p.Compra = true;
    p.Pedido = pedido;
    return p;
}

} // namespace

TEST(TEntradaArticulos, APurchaseTakesThePurchasePriceAndKeepsTheRowsDiscount)
{
    Empresa empresa;
    PreciosDeCompra();
    // The sums: 6,05 / 1,21 = 5,00, then 4,00 x 1,21 = 4,84, and 4 x 166,386 = 665,54, which
    // rounds to 666 pesetas.
    struct Caso {
        const char *codigo;
        bool conIVA, exento, euros;
        const char *precio, *iva;
    } casos[] = {
        // CAMISA's prices include VAT: COMPRA 6,05 is 5,00 without it.
        {"CAMISA", false, false, true, "5,00", "21"},
        {"CAMISA", true, false, true, "6,05", "21"},
        {"1234", false, false, true, "4,00", "21"},
        {"1234", true, false, true, "4,84", "21"},
        {"1234", false, true, true, "4,00", "0"},
        {"1234", false, false, false, "666,00", "21"}, // pesetas
        {"NETO", false, false, true, "5,50", "4"}, // SINDTO and its 10 % mean nothing here
    };
    TEntradaArticulos e;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + (c.conIVA ? " with VAT" : "") +
                     (c.euros ? "" : " pesetas"));
        TFilasTexto filas = UnaLinea(QString::fromLatin1(c.codigo));
        ASSERT_TRUE(
            e.ArticuloEnLinea(filas, 0, 1, Compra(false, c.conIVA, c.exento, c.euros), false)
                .Encontrado);
        EXPECT_EQ(filas[0][ColPrecio], QString::fromLatin1(c.precio));
        EXPECT_EQ(filas[0][ColIVA], QString::fromLatin1(c.iva));
        // A sale would give 0 for NETO and 5 for 1234, so the same 7 in every case shows that a
        // purchase reads neither the mark nor the article's discount.
        EXPECT_EQ(filas[0][ColDescuento], QStringLiteral("7")); // the row's own, untouched
    }
    // Re-pricing a purchase replaces a typed price by the purchase price, not a tariff's.
    TFilasTexto filas = UnaLinea(QStringLiteral("1234"));
    // A price no rule would give, so finding 4,84 afterwards proves that the typed one was
    // replaced.
    filas[0][ColPrecio] = QStringLiteral("99");
    e.RecalcularPrecios(filas, Compra(false, true));
    EXPECT_EQ(filas[0][ColPrecio], QStringLiteral("4,84"));
}

TEST(TEntradaArticulos, APurchaseProposesThePendingBatchOnAnOrderAndTheLastBatchOnAnExpense)
{
    // AGUA tells the rules apart: a sale proposes its first batch, A1, and an expense its last,
    // A2. LECHE gives L3 either way.
    struct Caso {
        const char *codigo;
        bool pedido;
        const char *lote, *caducidad;
    } casos[] = {
        {"LECHE", true, "***PDTE", "01/01/1000"}, // given on receipt
        {"LECHE", false, "L3", "01/04/2027"}, // the last row, stock or not
        {"AGUA", true, "***PDTE", "01/01/1000"},
        {"AGUA", false, "A2", "01/06/2027"},
        {"1234", true, "", ""}, // no batch rows: nothing proposed
        {"1234", false, "", ""},
    };
    Empresa empresa(Lotes);
    TEntradaArticulos e;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + (c.pedido ? " order" : " expense"));
        TFilasTexto filas = UnaLinea(QString::fromLatin1(c.codigo));
        // Filled beforehand, so that the cases of 1234 show the cells being emptied and not just
        // left blank.
        filas[0][ColTallaLote] = QStringLiteral("??");
        filas[0][ColColorCaducidad] = QStringLiteral("??");
        const TEntradaLinea r = e.ArticuloEnLinea(filas, 0, 1, Compra(c.pedido), false);
        ASSERT_TRUE(r.Encontrado);
        EXPECT_EQ(filas[0][ColTallaLote], QString::fromLatin1(c.lote));
        EXPECT_EQ(filas[0][ColColorCaducidad], QString::fromLatin1(c.caducidad));
        // The proposed batch is typed over: the cursor goes to it, else to the quantity.
        EXPECT_EQ(r.Siguiente, (TCeldaRejilla{0, *c.lote ? ColTallaLote : ColCantidad}));
    }
}

TEST(TEntradaArticulos, BlankOrUnknownCodesEmptyTheBatchAndAReadersUnknownCodeBeeps)
{
    Empresa empresa(Lotes);
    TEntradaArticulos e;
    // The first text stands for a blank code cell and the second for a code no article has. Both
    // lose the batch and the expiry, but what was typed stays in the cell so it can be corrected.
    for (const char *texto : {"", "NOEXISTE"}) {
        SCOPED_TRACE(texto);
        TFilasTexto filas = UnaLinea(QString::fromLatin1(texto));
        filas[0][ColTallaLote] = QStringLiteral("L9");
        filas[0][ColColorCaducidad] = QStringLiteral("01/01/2030");
        const TEntradaLinea tecleado = e.ArticuloEnLinea(filas, 0, 1, {}, false);
        EXPECT_FALSE(tecleado.Encontrado);
        EXPECT_FALSE(tecleado.Pitido);
        EXPECT_EQ(filas[0][ColTallaLote], QString());
        EXPECT_EQ(filas[0][ColColorCaducidad], QString());
        EXPECT_EQ(filas[0][1], QString::fromLatin1(texto));
        // The same row is entered again as if by a reader. The beep is for a text that was read
        // and not found, so a blank cell stays silent even then.
        EXPECT_EQ(e.ArticuloEnLinea(filas, 0, 1, {}, true).Pitido, *texto != 0);
    }
}

TEST(TEntradaArticulos, RepeatedScansAddUpAndDifferentSizesMakeTheirOwnLines)
{
    {
        Empresa empresa;
        TEntradaArticulos e;
        Entrada(e);
        TFilasTexto filas = UnaLinea();
        // Each scan is written to the row the previous one moved the cursor to, as a reader typing
        // into the grid would do.
        qsizetype fila = 0;
        for (int i = 0; i < 3; ++i) {
            filas[fila][1] = QStringLiteral("0000000012345");
            const TEntradaLinea r = e.ArticuloEnLinea(filas, fila, 1, {}, true);
            ASSERT_TRUE(r.Encontrado);
            // Only the first scan adds a row. Traced: it fills row 0 and opens row 1; the second
            // is written in row 1, found to be the same article, added to row 0, and row 1 is
            // blank again for the third.
            EXPECT_EQ(r.FilaNueva, i == 0);
            fila = r.Siguiente.Fila;
            EXPECT_EQ(r.Siguiente.Columna, 1);
        }
        ASSERT_EQ(filas.size(), 2);
        EXPECT_EQ(filas[0][1], QStringLiteral("1234"));
        EXPECT_EQ(filas[0][ColCantidad], QStringLiteral("3"));
        EXPECT_EQ(filas[1][1], QString());
        // The waiting row has its defaults back, including quantity 1, and none of the last scan.
        EXPECT_EQ(filas[1][ColCantidad], QStringLiteral("1"));
    }
    {
        Empresa empresa(Tallas);
        TEntradaArticulos e;
        Entrada(e);
        // The last digit chooses the size, 1 for M and anything else for L; codes that do not
        // begin with 84 are declined.
        e.DescomponerCB = [](const QString &leido, TCodigoTallaColor &r) {
            r = {QStringLiteral("CAMISA"),
                 leido.endsWith(u'1') ? QStringLiteral("M") : QStringLiteral("L"),
                 QStringLiteral("0FF0000")};
            return leido.startsWith(QStringLiteral("84"));
        };
        TFilasTexto filas = UnaLinea();
        qsizetype fila = 0;
        // The third scan repeats the first after another size has come between, so the matching
        // row has to be found further up and not only just above.
        for (const char *leido : {"8400000000001", "8400000000002", "8400000000001"}) {
            filas[fila][1] = QString::fromLatin1(leido);
            const TEntradaLinea r = e.ArticuloEnLinea(filas, fila, 1, {}, true);
            ASSERT_TRUE(r.Encontrado);
            fila = r.Siguiente.Fila;
        }
        // Two filled rows and the blank one waiting for the next scan: M counted twice, L once.
        ASSERT_EQ(filas.size(), 3);
        EXPECT_EQ(filas[0][ColTallaLote], QStringLiteral("M   "));
        EXPECT_EQ(filas[0][ColCantidad], QStringLiteral("2"));
        EXPECT_EQ(filas[1][ColTallaLote], QStringLiteral("L   "));
        EXPECT_EQ(filas[1][ColCantidad], QStringLiteral("1"));
        EXPECT_EQ(filas[2][1], QString());
    }
}

TEST(TEntradaArticulos, RepricingAndExemptionChangeArticleRowsOnly)
{
    Empresa empresa;
    TEntradaArticulos e;
    TFilasTexto filas = UnaLinea(QStringLiteral("CAMISA"));
    // Tariff 0, VAT included, not exempt, in euros: CAMISA enters at 12,10, so the 11,00 of tariff
    // 1 below has to come from the re-pricing.
    ASSERT_TRUE(e.ArticuloEnLinea(filas, 0, 1, {0, true, false, true}, false).Encontrado);
    filas.append(UnaLinea(QStringLiteral("XX"))); // an unknown code with a typed price
    filas[1][ColPrecio] = QStringLiteral("3,00");
    filas[1][ColIVA] = QStringLiteral("10");
    filas.append(UnaLinea(QStringLiteral("1234"))); // a comment row on an article code
    filas[2][2] = QStringLiteral("comentario");

    e.RecalcularPrecios(filas, {1, true, false, true});
    EXPECT_EQ(filas[0][ColPrecio], QStringLiteral("11,00"));
    // The code finds no article, so there is no price to take and the typed one is kept.
    EXPECT_EQ(filas[1][ColPrecio], QStringLiteral("3,00"));
    EXPECT_EQ(filas[2][ColPrecio], QString());

    // Marking the document exempt sets the VAT to 0 in all three rows, whether or not the code is
    // known.
    e.CambiarExento(filas, {1, true, true, true});
    for (qsizetype f = 0; f < 3; ++f)
        EXPECT_EQ(filas[f][ColIVA], QStringLiteral("0"));
    // Taking the mark away reads the rate again from the article. XX has none to read, so it stays
    // at 0 and the 10 typed before is not recovered.
    e.CambiarExento(filas, {1, true, false, true});
    EXPECT_EQ(filas[0][ColIVA], QStringLiteral("21"));
    EXPECT_EQ(filas[1][ColIVA], QStringLiteral("0"));
    EXPECT_EQ(filas[2][ColIVA], QStringLiteral("21"));
}

TEST(TEntradaArticulos, SuggestsOnlyAfterThreeCharactersAndForAUniqueMatch)
{
    Empresa empresa;
    TEntradaArticulos e;
    const QString ventanaCamisa = QStringLiteral("CAMISETA");
    // ventana is the text of the record the browse stands on, or null without a browse. With it
    // "CAM" is settled as CAMISETA, although the articles alone leave two candidates.
    struct Caso {
        int columna;
        const char *tecleado;
        const QString *ventana;
        const char *sugerencia;
    } casos[] = {
        {1, "GO", nullptr, ""}, // two characters are not enough
        {1, "GOR", nullptr, "GORRA"},
        {1, "CAM", nullptr, ""}, // CAMISA and CAMISETA
        {1, "CAMISE", nullptr, "CAMISETA"},
        {1, "GORRA", nullptr, ""}, // the text itself
        {1, "CAM", &ventanaCamisa, "CAMISETA"}, // the browse's record comes first
        {2, "Cam", nullptr, ""},
        {2, "Camiseta", nullptr, "Camiseta de tirantes"},
        {2, "Pan", nullptr, "Pantalón vaquero"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tecleado);
        // The suggestion is the whole text and not just the part still to be typed; nothing is
        // suggested when it would equal what is typed.
        EXPECT_EQ(e.Sugerencia(c.columna, QString::fromUtf8(c.tecleado), c.ventana),
                  QString::fromUtf8(c.sugerencia));
    }
}

TEST(OrdenarPorCodigo, DropsCommentRowsAndSortsByCodeOnlyWhenSomeRowHasAPrice)
{
    RaizDePrueba raiz;
    Configurar(Ninguno);
    // Makes a row as wide as the VAT column requires. The description is set on the comment rows
    // too, so a row with an empty code still carries text.
    auto fila = [](const char *codigo, const char *precio) {
        QStringList f(ColIVA + 1);
        f[1] = QString::fromLatin1(codigo);
        f[2] = QString::fromLatin1(codigo) + QStringLiteral(" texto");
        f[ColPrecio] = QString::fromLatin1(precio);
        return f;
    };
    // No row has a price here, so the call returns false and must leave both the order and the
    // comment row as they were.
    TFilasTexto comentarios{fila("", ""), fila("B", "")};
    const TFilasTexto antes = comentarios;
    EXPECT_FALSE(OrdenarPorCodigo(comentarios));
    EXPECT_EQ(comentarios, antes);

    // The two A rows have different prices to show that rows with the same code keep their order:
    // A2 stays before A4.
    TFilasTexto filas{fila("C", "1"), fila("", ""), fila("A", "2"), fila("B", "3"), fila("A", "4")};
    EXPECT_TRUE(OrdenarPorCodigo(filas));
    QStringList orden;
    // Code and price together identify each row; four come out of five, as the comment row is
    // dropped.
    for (const QStringList &f : filas)
        orden << f[1] + f[ColPrecio];
    EXPECT_EQ(orden, (QStringList{"A2", "A4", "B3", "C1"}));
}

TEST(FijarTextoLista, ListEntriesStoreTheCodes)
{
    RaizDePrueba raiz;
    // Each list entry is shown in one form and stored in another: a colour keeps only the
    // seven-character code at its end, and a batch entry fills both cells, the expiry coming from
    // the brackets.
    struct Caso {
        Modo modo;
        int columna; // 0 size or batch, 1 colour or expiry
        const char *texto;
        const char *clave, *otra;
    } casos[] = {
        {Tallas, 0, "(Genérica)", "####", ""},
        {Tallas, 0, "XL  ", "XL  ", ""},
        {Tallas, 1, "Rojo0FF0000", "", "0FF0000"},
        {Lotes, 0, "L3 (01/04/2027)", "L3", "01/04/2027"},
        {Lotes, 0, "sin fecha", "", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        Configurar(c.modo);
        TFilasTexto filas{QStringList(ColIVA + 1)};
        // Under batches the expiry starts with a mark, so the entry without a bracketed date
        // proves that this cell is emptied as well. Under sizes it starts blank and only the
        // colour case fills it.
        filas[0][ColColorCaducidad] = c.modo == Lotes ? QStringLiteral("x") : QString();
        FijarTextoLista(filas, 0, c.columna == 0 ? ColTallaLote : ColColorCaducidad,
                        QString::fromUtf8(c.texto));
        EXPECT_EQ(filas[0][ColTallaLote], QString::fromUtf8(c.clave));
        EXPECT_EQ(filas[0][ColColorCaducidad], QString::fromUtf8(c.otra));
    }
}

TEST(DecidirTeclaLineas, KeysFollowTheColumnRules)
{
    RaizDePrueba raiz;
    Configurar(Tallas);
    // Texts exactly at the limit of their columns, 14 characters for the code and 100 for the
    // description, so one more key has to be refused, wrapped or, with a selection to replace, let
    // through.
    const QString code14(14, u'A'), desc100(100, u'a');
    using A = TAccionTecla;
    // caracter is the key as it is to be used, which can differ from the one pressed: "a" becomes
    // "A" in the code and a point becomes a comma in a number. It is compared for refused keys as
    // well.
    struct Caso {
        const char *nombre;
        int columna;
        QChar tecla;
        QString texto;
        bool editor, seleccion, exento, concatenar;
        A accion;
        QChar caracter;
    } casos[] = {
        {"exempt VAT refuses a digit", ColIVA, u'5', "", true, false, true, false, A::AvisoExento,
         u'5'},
        {"exempt VAT lets Tab leave", ColIVA, QChar(9), "", false, false, true, false, A::Pasar,
         QChar(9)},
        {"exempt VAT drops Ctrl+Backspace", ColIVA, QChar(127), "", false, false, true, false,
         A::Anular, QChar(127)},
        {"code is upper-cased", 1, u'a', "", true, false, false, false, A::Pasar, u'A'},
        {"full code refuses", 1, u'B', code14, true, false, false, false, A::Rechazar, u'B'},
        {"full code with selection passes", 1, u'b', code14, true, true, false, false, A::Pasar,
         u'B'},
        {"full code, editor closed, passes", 1, u'b', code14, false, false, false, false, A::Pasar,
         u'B'},
        {"backspace always passes", 1, QChar(8), code14, true, false, false, false, A::Pasar,
         QChar(8)},
        {"full description refuses", 2, u'x', desc100, true, false, false, false, A::Rechazar,
         u'x'},
        {"full description wraps", 2, u'x', desc100, true, false, false, true, A::Partir, u'x'},
        {"minus toggles a number", ColCantidad, u'-', "3", true, false, false, false,
         A::CambiarSigno, u'-'},
        {"minus starts an empty one", ColCantidad, u'-', "", true, false, false, false, A::Pasar,
         u'-'},
        {"point types the comma", ColPrecio, u'.', "3", true, false, false, false, A::Pasar, u','},
        {"second comma refused", ColPrecio, u',', "3,5", true, false, false, false, A::Rechazar,
         u','},
        {"letter refused in a number", ColDescuento, u'x', "", true, false, false, false,
         A::Rechazar, u'x'},
        {"quantity at 12 refuses", ColCantidad, u'1', "123456789012", true, false, false, false,
         A::Rechazar, u'1'},
        {"discount at 5 refuses", ColDescuento, u'1', "12,50", true, false, false, false,
         A::Rechazar, u'1'},
        {"Ctrl+Enter calculator", ColPrecio, QChar(10), "", false, false, false, false,
         A::Calculadora, QChar(10)},
        {"Ctrl+Enter list", ColTallaLote, QChar(10), "", false, false, false, false,
         A::MostrarLista, QChar(10)},
        {"Ctrl+Enter list open", ColTallaLote, QChar(10), "", true, false, false, false, A::Anular,
         QChar(10)},
        {"Ctrl+Enter browse", 2, QChar(10), "", false, false, false, false, A::ElegirArticulo,
         QChar(10)},
        {"Ctrl+Enter in VAT dropped", ColIVA, QChar(10), "", false, false, false, false, A::Anular,
         QChar(10)},
        {"list column has no limit", ColColorCaducidad, u'z', QString(20, u'x'), true, false, false,
         false, A::Pasar, u'z'},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // A global the decision reads: with it on, a full description is split into another line
        // instead of refusing the key. It is set for every case, so no case inherits the one
        // before.
        PermitirConcatenar = c.concatenar;
        const TDecisionTecla d =
            DecidirTeclaLineas(c.columna, c.tecla, c.texto, c.editor, c.seleccion, c.exento);
        // Compared as int so that a failure prints the number of the action.
        EXPECT_EQ(int(d.Accion), int(c.accion));
        EXPECT_EQ(d.Caracter, c.caracter);
    }
    // Adds or removes the leading minus. An empty cell does not come this way, as the table above
    // lets the minus itself be typed there.
    EXPECT_EQ(CambiarSigno(QStringLiteral("3,5")), QStringLiteral("-3,5"));
    EXPECT_EQ(CambiarSigno(QStringLiteral("-3,5")), QStringLiteral("3,5"));
    EXPECT_EQ(TextoAvisoExento(),
              QStringLiteral("No es posible editar la columna del IVA en un documento exento.\r\r"
                             "Si lo desea puede quitar la marca de exento al documento."));
}

TEST(MedirTecleo, CountsFastKeysInTheCodeOrBatchColumnOnly)
{
    RaizDePrueba raiz;
    Configurar(Lotes);
    // The limit is held as a fraction of a day: 0,0864 seconds over the 86400 of a day.
    OpcionesDM.TiempoPorCaracterLector = 0.0864 / 86400; // "Normal": 86,4 ms
    // The count and the time of the last key outlive a call, so each sequence has to start by
    // resetting them.
    ReiniciarTecleo();
    // The first key has no earlier one to be measured against, so it counts 0. The next come 10
    // and 40 ms later, both under the limit, and the second of these turns the reader mode on.
    EXPECT_EQ(MedirTecleo(1, 1000), 0);
    EXPECT_EQ(MedirTecleo(1, 1010), 1);
    EXPECT_FALSE(ModoLector());
    EXPECT_EQ(MedirTecleo(1, 1050), 2);
    EXPECT_TRUE(ModoLector());
    // A gap of 87 ms against a limit of 86,4 breaks the run, and the count has to start again.
    EXPECT_EQ(MedirTecleo(1, 1050 + 87), 0); // at least the time per character: typed by hand
    EXPECT_EQ(MedirTecleo(ColTallaLote, 1140), 1); // the batch column counts too
    // The key is only 10 ms after the last, but the quantity is not a column that is scanned into,
    // so the count returns to 0.
    EXPECT_EQ(MedirTecleo(ColCantidad, 1150), 0);
    Configurar(Ninguno);
    ReiniciarTecleo();
    MedirTecleo(1, 0);
    MedirTecleo(1, 1);
    // With batches not in use column 3 is an ordinary one, so even a key 1 ms later resets the run
    // begun in the code column.
    EXPECT_EQ(MedirTecleo(3, 2), 0);
}

TEST(DecidirTeclaLineas, APurchaseTypesItsBatchAndExpiryWithTheirOwnFiltersAndLimits)
{
    RaizDePrueba raiz;
    Configurar(Lotes);
    using A = TAccionTecla;
    // As in the earlier table of keys, but with the purchase flag instead of the selection and
    // exemption ones, which are both passed as false below.
    struct Caso {
        const char *nombre;
        int columna;
        QChar tecla;
        QString texto;
        bool editor, compra;
        A accion;
        QChar caracter;
    } casos[] = {
        {"batch upper-cases", ColTallaLote, u'l', "", true, true, A::Pasar, u'L'},
        {"batch takes the pending mark's star", ColTallaLote, u'*', "", true, true, A::Pasar, u'*'},
        {"batch takes a blank", ColTallaLote, u' ', "L", true, true, A::Pasar, u' '},
        {"batch refuses a comma", ColTallaLote, u',', "", true, true, A::Rechazar, u','},
        {"batch refuses an accented letter", ColTallaLote, u'\u00f1', "", true, true, A::Rechazar,
         u'\u00d1'},
        {"batch at 20 refuses", ColTallaLote, u'A', QString(20, u'B'), true, true, A::Rechazar,
         u'A'},
        {"batch at 19 takes one more", ColTallaLote, u'A', QString(19, u'B'), true, true, A::Pasar,
         u'A'},
        {"expiry takes digits", ColColorCaducidad, u'3', "", true, true, A::Pasar, u'3'},
        {"expiry takes a slash", ColColorCaducidad, u'/', "01", true, true, A::Pasar, u'/'},
        {"expiry refuses letters", ColColorCaducidad, u'x', "", true, true, A::Rechazar, u'x'},
        {"H is today", ColColorCaducidad, u'h', "", true, true, A::Hoy, u'h'},
        {"expiry at 10 refuses", ColColorCaducidad, u'1', "01/01/2027", true, true, A::Rechazar,
         u'1'},
        {"Ctrl+Enter on the expiry is the calendar", ColColorCaducidad, QChar(10), "", false, true,
         A::Calendario, QChar(10)},
        {"Ctrl+Enter on the batch is dropped", ColTallaLote, QChar(10), "", false, true, A::Anular,
         QChar(10)},
        // The same columns of a sale are lists.
        {"a sale's batch is a list", ColTallaLote, QChar(10), "", false, false, A::MostrarLista,
         QChar(10)},
        {"a sale's expiry takes anything", ColColorCaducidad, u'x', "", true, false, A::Pasar,
         u'x'},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The last argument turns the batch and expiry columns from lists into typed cells. That
        // is why Ctrl+Enter opens a list on the batch of a sale and is dropped on that of a
        // purchase.
        const TDecisionTecla d =
            DecidirTeclaLineas(c.columna, c.tecla, c.texto, c.editor, false, false, c.compra);
        EXPECT_EQ(int(d.Accion), int(c.accion));
        EXPECT_EQ(d.Caracter, c.caracter);
    }
    EXPECT_FALSE(EsColumnaLista(ColTallaLote, true));
    EXPECT_TRUE(EsColumnaLista(ColTallaLote, false));
    // Sizes and colours are lists in a purchase as in a sale.
    Configurar(Tallas);
    EXPECT_TRUE(EsColumnaLista(ColTallaLote, true));
    // A length of 0 means no limit, the rule for the columns filled from a list.
    EXPECT_EQ(LongitudColumna(ColTallaLote, true), 0);
}

TEST(FijarTextoLoteCompra, ATypedBatchIsCutAndUpperCasedAndAReadersCodeFillsTheExpiry)
{
    RaizDePrueba raiz;
    // The fixed day completes short dates, so "5/7" becomes 05/07/2026, and keeps the results the
    // same whenever the test is run.
    RelojFijo reloj(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    pruebas::CapturaMensajes mensajes;
    Configurar(Lotes);
    // A batch is cut to ten characters first: "  lote-0001/abcdefghij" leaves two blanks and
    // "lote-000", then is trimmed and upper-cased to LOTE-000. A reader's code is split first,
    // eight digits of year, month and day and then the batch, so L0452 is kept whole.
    struct Caso {
        int columna; // 0 batch, 1 expiry
        const char *texto;
        bool lector;
        const char *lote, *caducidad;
    } casos[] = {
        {0, "  lote-0001/abcdefghij", false, "LOTE-000", "previa"}, // cut before trimmed
        {0, "20261231L0452", true, "L0452", "31/12/2026"},
        // Typed by hand the same text is a batch like any other.
        {0, "20261231L0452", false, "20261231L0", "previa"},
        // A reader's code whose date lies out of range is a plain batch.
        {0, "20201231L0452", true, "20201231L0", "previa"},
        {1, "5/7", false, "previo", "05/07/2026"},
        {1, "31/2/27", false, "previo", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        TFilasTexto filas{QStringList(ColIVA + 1)};
        // Both cells start in lower case with a text of their own, so a cell the call should not
        // touch is recognised by it.
        filas[0][ColTallaLote] = QStringLiteral("previo");
        filas[0][ColColorCaducidad] = QStringLiteral("previa");
        FijarTextoLoteCompra(filas, 0, c.columna == 0 ? ColTallaLote : ColColorCaducidad,
                             QString::fromLatin1(c.texto), c.lector);
        EXPECT_EQ(filas[0][ColTallaLote], QString::fromLatin1(c.lote));
        EXPECT_EQ(filas[0][ColColorCaducidad], QString::fromLatin1(c.caducidad));
    }
    // One message in all, from 31/2/27, whose cell is emptied. The reader's code with its date out
    // of range gives no warning.
    EXPECT_EQ(mensajes.textos, QStringList{QStringLiteral("Fecha errónea")});
    // Moving by months keeps the day where it exists and otherwise takes the last of the month:
    // 31/01/2027 plus one month is 28/02/2027. Days and months both carry over into the
    // neighbouring month or year, and a text that is no date gives an empty one.
    const struct {
        const char *texto;
        int dias, meses;
        const char *movida;
    } fechas[] = {
        {"31/01/2027", 1, 0, "01/02/2027"}, {"01/03/2027", -1, 0, "28/02/2027"},
        {"31/01/2027", 0, 1, "28/02/2027"}, {"15/01/2027", 0, -1, "15/12/2026"},
        {"no es fecha", 1, 0, ""},
    };
    for (const auto &f : fechas)
        EXPECT_EQ(MoverFecha(QString::fromLatin1(f.texto), f.dias, f.meses),
                  QString::fromLatin1(f.movida))
            << f.texto;
}
