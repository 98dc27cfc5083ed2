// Stock movements of document lines: the article, its size-and-colour or batch rows, the new
// batch in its expiry place, the price update of purchases, the group of writes a movement joins
// or makes, and the opening and closing of the stock tables.
#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/errores.h"
#include "core/estado.h"
#include "espera_prueba.h"
#include "raiz_prueba.h"
#include "tests/qt_printers.h"
#include "stock_prueba.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/writegroup.h"

#include <gtest/gtest.h>

namespace {

// Which break-down of the stock is on: none, rows by size and colour, or rows by batch.
enum class Modo { Ninguno, TallasColores, Lotes };
enum class Operacion { Salida, Entrada, AnularSalida, AnularEntrada };

// Assigns all the option globals each time, so nothing of an earlier mode remains and the two
// break-downs are not on together.
void FijarModo(Modo modo)
{
    UsarTallas = UsarColores = UsarTallasOColores = modo == Modo::TallasColores;
    UsarTrazabilidad = modo == Modo::Lotes;
}

// The articles every case starts from, by mode.
void DatosIniciales(Modo modo)
{
    // The rows of an article that has both add up to its STOCK figure, which the tests rely on:
    // CAMISA 6 + 4 = 10, LECHE 10 + 5 + 2 = 17. The odd articles cover the other paths: one with a
    // single plain row, one with no rows, and FANTASMA, which has a row but no article.
    stock::CrearTablas();
    switch (modo) {
    case Modo::TallasColores:
        stock::Articulo(QStringLiteral("CAMISA"), 10);
        stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   0FF0000"), 6);
        stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("L   0FF0000"), 4);
        stock::Articulo(QStringLiteral("PANTALON"), 7);
        // The plain row has eleven blanks where the size and colour would stand; a movement whose
        // combination has no row falls back on it.
        stock::FilaTyC(QStringLiteral("PANTALON"), QString(11, u' '), 7); // no break-down
        stock::Articulo(QStringLiteral("CINTURON"), 3); // no rows at all
        stock::FilaTyC(QStringLiteral("FANTASMA"), QStringLiteral("M   0FF0000"), 2); // no article
        break;
    case Modo::Lotes:
        stock::Articulo(QStringLiteral("LECHE"), 17);
        // The generic batch, which takes the lines that name no batch. Its date in the year 1000
        // sorts it before the real expiries.
        stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("AA-0000"), QDate(1000, 1, 1), 10);
        stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("L1"), QDate(2025, 3, 1), 5);
        stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("L3"), QDate(2025, 9, 1), 2);
        stock::Articulo(QStringLiteral("QUESO"), 4);
        stock::FilaTrz(QStringLiteral("QUESO"), QString(), QDate(), 4); // no break-down
        stock::Articulo(QStringLiteral("PAN"), 2); // no rows at all
        stock::FilaTrz(QStringLiteral("FANTASMA"), QStringLiteral("L1"), QDate(2025, 3, 1), 2);
        break;
    case Modo::Ninguno:
        stock::Articulo(QStringLiteral("CLAVO"), 3);
        break;
    }
}

// One movement as a row of a test table. The members after cantidad have defaults, so a row names
// only what its case is about: a plain sale that counts for stock and is not forced needs three or
// four values.
struct Movimiento {
    Operacion op;
    const char *codigo;
    double cantidad;
    // Sizes and colours: the size and colour (11 characters) or a whole CTC (25); batches: the
    // batch.
    const char *clave = "";
    QDate caducidad = {};
    bool valeStock = true;
    bool forzar = false;
};

// Builds the line that TDM1 receives. It reads UsarTallasOColores, so FijarModo must have run
// before, or the key would land in the wrong member.
TLineaStock Linea(const Movimiento &m)
{
    TLineaStock l;
    l.Codigo = QString::fromLatin1(m.codigo);
    l.Cantidad = TDecimal::DeReal(m.cantidad);
    l.ValeStock = m.valeStock;
    const QString clave = QString::fromLatin1(m.clave);
    if (UsarTallasOColores)
        l.CTC = clave.size() == 25 ? clave : AjustarAncho(l.Codigo, 14) + clave;
    else
        l.Lote = clave;
    l.Caducidad = m.caducidad;
    return l;
}

// Sends the movement to the matching TDM1 method, with the stock tables already opened by the
// caller. The forced flag reaches just the sale and the purchase, since the cancelling methods
// take no such argument.
void Aplicar(TDM1 &dm, const Movimiento &m)
{
    const TLineaStock l = Linea(m);
    switch (m.op) {
    case Operacion::Salida:
        dm.SalidaStock(l, m.forzar);
        break;
    case Operacion::Entrada:
        // The two false values leave prices alone and say that the document's prices are without
        // VAT; the price update has its own tests below.
        dm.EntradaStock(l, false, false, m.forzar);
        break;
    case Operacion::AnularSalida:
        dm.AnularSalidaStock(l);
        break;
    case Operacion::AnularEntrada:
        dm.AnularEntradaStock(l);
        break;
    }
}

using O = Operacion;
// Expiries chosen around the LECHE rows: Ene25 falls before L1, Mar25 equals it, Jun25 lies
// between L1 and L3, and Ene30 comes after both.
const QDate Mar25(2025, 3, 1), Jun25(2025, 6, 1), Sep25(2025, 9, 1), Ene25(2025, 1, 1),
    Ene30(2030, 1, 1);

} // namespace

TEST(SalidaStock, MovesTheArticleAndItsRowsSoTheyAlwaysAddUp)
{
    // The movements run in order, then the STOCK figure and the rows of codigo are compared as
    // text. Selling 5 of CAMISA in M leaves 10 - 5 = 5 in STOCK and 6 - 5 = 1 in the row, so 4 + 1
    // still matches. Selling one S, which has no row, adds a row of -1, and 4 + 6 - 1 = 9 matches
    // too. For batches the order of filas counts as well: a new batch has to appear at its expiry
    // place, and one without expiry is stored with the generic batch's date and follows it.
    struct Caso {
        const char *porque;
        Modo modo;
        QList<Movimiento> movimientos;
        const char *codigo, *existencias;
        QStringList filas;
    } casos[] = {
        {"a sale takes from the combination and the article",
         Modo::TallasColores,
         {{O::Salida, "CAMISA", 5, "M   0FF0000"}},
         "CAMISA",
         "5",
         {"L   0FF0000=4", "M   0FF0000=1"}},
        {"a purchase puts into them",
         Modo::TallasColores,
         {{O::Entrada, "CAMISA", 2, "L   0FF0000"}},
         "CAMISA",
         "12",
         {"L   0FF0000=6", "M   0FF0000=6"}},
        {"a line that does not count for stock moves nothing",
         Modo::TallasColores,
         {{O::Salida, "CAMISA", 5, "M   0FF0000", {}, false}},
         "CAMISA",
         "10",
         {"L   0FF0000=4", "M   0FF0000=6"}},
        {"unless forced",
         Modo::TallasColores,
         {{O::Salida, "CAMISA", 5, "M   0FF0000", {}, false, true}},
         "CAMISA",
         "5",
         {"L   0FF0000=4", "M   0FF0000=1"}},
        {"cancelling a line that did not count moves nothing",
         Modo::TallasColores,
         {{O::AnularSalida, "CAMISA", 5, "M   0FF0000", {}, false}},
         "CAMISA",
         "10",
         {"L   0FF0000=4", "M   0FF0000=6"}},
        {"cancelling a sale puts it back",
         Modo::TallasColores,
         {{O::Salida, "CAMISA", 5, "M   0FF0000"}, {O::AnularSalida, "CAMISA", 5, "M   0FF0000"}},
         "CAMISA",
         "10",
         {"L   0FF0000=4", "M   0FF0000=6"}},
        {"cancelling a purchase takes it out",
         Modo::TallasColores,
         {{O::Entrada, "CAMISA", 3, "M   0FF0000"}, {O::AnularEntrada, "CAMISA", 3, "M   0FF0000"}},
         "CAMISA",
         "10",
         {"L   0FF0000=4", "M   0FF0000=6"}},
        {"an unknown article moves not even its combination",
         Modo::TallasColores,
         {{O::Salida, "FANTASMA", 2, "M   0FF0000"}},
         "FANTASMA",
         "(no existe)",
         {"M   0FF0000=2"}},
        {"a combination without a row moves the plain row",
         Modo::TallasColores,
         {{O::Salida, "PANTALON", 2, "M   0FF0000"}},
         "PANTALON",
         "5",
         {"           =5"}},
        {"a combination without a row and no plain row gets its row",
         Modo::TallasColores,
         {{O::Salida, "CAMISA", 1, "S   0FF0000"}},
         "CAMISA",
         "9",
         {"L   0FF0000=4", "M   0FF0000=6", "S   0FF0000=-1"}},
        {"and the next line of it moves that row",
         Modo::TallasColores,
         {{O::Salida, "CAMISA", 1, "S   0FF0000"}, {O::Entrada, "CAMISA", 3, "S   0FF0000"}},
         "CAMISA",
         "12",
         {"L   0FF0000=4", "M   0FF0000=6", "S   0FF0000=2"}},
        {"an article without rows keeps its stock in STOCK alone",
         Modo::TallasColores,
         {{O::Salida, "CINTURON", 1, "M   0FF0000"}},
         "CINTURON",
         "2",
         {}},
        {"a CTC naming another article moves the line's own article",
         Modo::TallasColores,
         {{O::Salida, "CAMISA", 1, "PANTALON      M   0FF0000"}},
         "CAMISA",
         "9",
         {"L   0FF0000=4", "M   0FF0000=5"}},
        {"stock goes below zero", Modo::Ninguno, {{O::Salida, "CLAVO", 5}}, "CLAVO", "-2", {}},
        {"a new batch takes its expiry place, the last row appended",
         Modo::Lotes,
         {{O::Entrada, "LECHE", 4, "L2", Jun25}},
         "LECHE",
         "21",
         {"AA-0000 01/01/1000=10", "L1 01/03/2025=5", "L2 01/06/2025=4", "L3 01/09/2025=2"}},
        {"a sale of a batch without a row creates it below zero",
         Modo::Lotes,
         {{O::Salida, "LECHE", 3, "L0", Ene25}},
         "LECHE",
         "14",
         {"AA-0000 01/01/1000=10", "L0 01/01/2025=-3", "L1 01/03/2025=5", "L3 01/09/2025=2"}},
        {"a batch expiring last goes last",
         Modo::Lotes,
         {{O::Entrada, "LECHE", 1, "L9", Ene30}},
         "LECHE",
         "18",
         {"AA-0000 01/01/1000=10", "L1 01/03/2025=5", "L3 01/09/2025=2", "L9 01/01/2030=1"}},
        {"equal expiries keep the order they came in",
         Modo::Lotes,
         {{O::Entrada, "LECHE", 1, "L1B", Mar25}},
         "LECHE",
         "18",
         {"AA-0000 01/01/1000=10", "L1 01/03/2025=5", "L1B 01/03/2025=1", "L3 01/09/2025=2"}},
        {"a batch without expiry goes after the generic batch",
         Modo::Lotes,
         {{O::Entrada, "LECHE", 1, "LX"}},
         "LECHE",
         "18",
         {"AA-0000 01/01/1000=10", "LX 01/01/1000=1", "L1 01/03/2025=5", "L3 01/09/2025=2"}},
        {"an existing batch moves",
         Modo::Lotes,
         {{O::Salida, "LECHE", 2, "L1", Mar25}},
         "LECHE",
         "15",
         {"AA-0000 01/01/1000=10", "L1 01/03/2025=3", "L3 01/09/2025=2"}},
        {"a line without batch moves the generic batch",
         Modo::Lotes,
         {{O::Salida, "LECHE", 1, ""}},
         "LECHE",
         "16",
         {"AA-0000 01/01/1000=9", "L1 01/03/2025=5", "L3 01/09/2025=2"}},
        {"an article without batches moves its plain row",
         Modo::Lotes,
         {{O::Salida, "QUESO", 1, "L5", Mar25}},
         "QUESO",
         "3",
         {" =3"}},
        {"an article without rows keeps its stock in STOCK alone",
         Modo::Lotes,
         {{O::Entrada, "PAN", 1, "L1", Mar25}},
         "PAN",
         "3",
         {}},
        {"an unknown article moves not even its batch",
         Modo::Lotes,
         {{O::Salida, "FANTASMA", 1, "L1", Mar25}},
         "FANTASMA",
         "(no existe)",
         {"L1 01/03/2025=2"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porque);
        // Each case gets its own root, tables and TDM1, so stock moved by one case does not reach
        // the next. The mode is set before the data and before Aplicar, which reads it through
        // Linea.
        RaizDePrueba raiz;
        FijarModo(c.modo);
        DatosIniciales(c.modo);
        TDM1 dm;
        {
            // The inner scope closes the stock tables before the results are read back.
            TArticulosAbiertos abiertos(dm, true);
            for (const Movimiento &m : c.movimientos)
                Aplicar(dm, m);
        }
        const QString codigo = QString::fromLatin1(c.codigo);
        EXPECT_EQ(stock::Existencias(codigo), QString::fromLatin1(c.existencias));
        // Without a break-down the size-and-colour rows are read, and the expected list is empty.
        EXPECT_EQ(c.modo == Modo::Lotes ? stock::FilasTrz(codigo) : stock::FilasTyC(codigo),
                  c.filas);
        // Takes no article code, so it is not limited to the one the case names; it must come back
        // empty even where the movement was refused or created a row.
        EXPECT_EQ(stock::FilasQueNoSuman(), QStringList());
    }
}

TEST(SalidaStock, ReadsTheLineFromALinesRecord)
{
    RaizDePrueba raiz;
    FijarModo(Modo::TallasColores);
    DatosIniciales(Modo::TallasColores);
    db::TableLayout capa;
    // The record has just the fields a sale by size and colour needs. It has no batch, expiry or
    // price field, so the overload that reads a table has to cope with their absence.
    capa.name = QStringLiteral("LINEAS");
    capa.fields = {{QStringLiteral("CODIGO"), db::FieldType::Character, 14, 0},
                   {QStringLiteral("CANTIDAD"), db::FieldType::Numeric, 16, 3},
                   {QStringLiteral("VALESTOCK"), db::FieldType::Logical, 1, 0},
                   {QStringLiteral("CTC"), db::FieldType::Character, 25, 0}};
    db::createTable(DirDatos, capa);
    db::Table lineas;
    stock::Abrir(lineas, QStringLiteral("LINEAS"), QString());
    lineas.append();
    lineas.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("CAMISA"));
    lineas.fieldByName(QStringLiteral("CANTIDAD")).setAsFloat(2.5);
    lineas.fieldByName(QStringLiteral("VALESTOCK")).setAsBoolean(true);
    lineas.fieldByName(QStringLiteral("CTC"))
        .setAsString(QStringLiteral("CAMISA        L   0FF0000"));
    lineas.post();
    TDM1 dm;
    TArticulosAbiertos abiertos(dm, true);
    // Reads the line from the table's current record, the one just posted. A fraction shows that
    // the quantity is not rounded: 10 - 2.5 = 7,5 in STOCK and 4 - 2.5 = 1,5 in the L row.
    dm.SalidaStock(lineas, false);
    EXPECT_EQ(stock::Existencias(QStringLiteral("CAMISA")), QStringLiteral("7,5"));
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA")),
              (QStringList{"L   0FF0000=1,5", "M   0FF0000=6"}));
}

TEST(EntradaStock, UpdatesThePurchasePriceAndTheSalePricesOfTheMargins)
{
    // One purchase and the prices it should leave. The values run in order: line price, quantity,
    // discount, VAT rate, whether the price is in euros, whether the document includes VAT, the
    // article's stored prices, whether to modify them, and the four results. In the first case
    // 12,1 / 1,21 = 10 is the new purchase price, and the margin of 50 makes 10 x 1,5 = 15. With
    // VAT put in, 10 x 1,21 = 12,1, and a margin of 10 makes 13,31.
    struct Caso {
        const char *porque;
        const char *precio;
        double cantidad, descuento, iva;
        bool euro, ivaIncluidoDocumento;
        // Purchase price first, then a margin and a sale price for each of the three sale prices,
        // then whether the article's prices include VAT. In {8, 50, 12} the margin already fits, 8
        // x 1,5 = 12, and the rest stays at its default.
        stock::Precios articulo;
        bool modificar;
        const char *compra, *venta1, *venta2, *venta3;
    } casos[] = {
        {"VAT taken out: 12,10 at 21 % is 10,00, a margin of 50 gives 15,00, a margin of 0 keeps "
         "its price",
         "12,1",
         5,
         0,
         21,
         true,
         true,
         {8, 50, 12, 0, 7, 0, 9},
         true,
         "10",
         "15",
         "7",
         "9"},
        {"VAT put in when the article's price includes it and the document's does not",
         "10",
         1,
         0,
         21,
         true,
         false,
         {8, 10, 0, 0, 0, 0, 0, true},
         true,
         "12,1",
         "13,31",
         "0",
         "0"},
        {"equal choices leave VAT alone; the discount comes off",
         "10",
         1,
         10,
         21,
         true,
         true,
         {8, 0, 3, 0, 0, 0, 0, true},
         true,
         "9",
         "3",
         "0",
         "0"},
        {"the written decimals of the line's price are kept",
         "1,2345",
         1,
         0,
         0,
         true,
         false,
         {8, 33.33, 0, 0, 0, 0, 0},
         true,
         "1,2345",
         "1,646",
         "0",
         "0"},
        {"a price in pesetas goes to euros with the decimals of the stored purchase price",
         "1664",
         1,
         0,
         0,
         false,
         false,
         {1.5, 0, 0, 0, 0, 0, 0},
         true,
         "10",
         "0",
         "0",
         "0"},
        {"three decimals written in the stored purchase price give three",
         "1664",
         1,
         0,
         0,
         false,
         false,
         {1.234, 0, 0, 0, 0, 0, 0},
         true,
         "10,001",
         "0",
         "0",
         "0"},
        {"a price of 0 changes no price",
         "0",
         1,
         0,
         21,
         true,
         false,
         {8, 50, 12},
         true,
         "8",
         "12",
         "0",
         "0"},
        {"a quantity of 0 changes no price",
         "12",
         0,
         0,
         21,
         true,
         false,
         {8, 50, 12},
         true,
         "8",
         "12",
         "0",
         "0"},
        {"a negative quantity changes no price",
         "12",
         -1,
         0,
         21,
         true,
         false,
         {8, 50, 12},
         true,
         "8",
         "12",
         "0",
         "0"},
        {"without ModificarPrecios nothing changes",
         "12",
         1,
         0,
         21,
         true,
         false,
         {8, 50, 12},
         false,
         "8",
         "12",
         "0",
         "0"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porque);
        RaizDePrueba raiz;
        stock::CrearTablas();
        stock::Articulo(QStringLiteral("TORNILLO"), 0, c.articulo);
        TDM1 dm;
        TArticulosAbiertos abiertos(dm, true);
        TLineaStock l;
        l.Codigo = QStringLiteral("TORNILLO");
        l.Cantidad = TDecimal::DeReal(c.cantidad);
        l.ValeStock = true;
        // The price travels as text because its written decimals matter: 1,2345 has to be stored
        // with all four, which a value rounded to cents would lose.
        l.Precio = QString::fromLatin1(c.precio);
        l.Descuento = TDecimal::DeReal(c.descuento);
        l.IVA = TDecimal::DeReal(c.iva);
        l.Euro = c.euro;
        // The arguments are, in order, whether to modify prices, whether the document's prices
        // include VAT, and whether to force the movement.
        dm.EntradaStock(l, c.modificar, c.ivaIncluidoDocumento, false);
        const QString codigo = QStringLiteral("TORNILLO");
        EXPECT_EQ(stock::Campo(codigo, QStringLiteral("COMPRA")), QString::fromLatin1(c.compra));
        EXPECT_EQ(stock::Campo(codigo, QStringLiteral("VENTA1")), QString::fromLatin1(c.venta1));
        EXPECT_EQ(stock::Campo(codigo, QStringLiteral("VENTA2")), QString::fromLatin1(c.venta2));
        EXPECT_EQ(stock::Campo(codigo, QStringLiteral("VENTA3")), QString::fromLatin1(c.venta3));
        // The article starts at 0, so its stock ends equal to the quantity, -1 included. This
        // shows that the cases which leave prices alone still move stock.
        EXPECT_EQ(stock::Existencias(codigo), QString::number(c.cantidad).replace(u'.', u','));
    }
}

TEST(EntradaStock, PriceDecimalsComeFromTheStoredTextNotFromTheFieldsDeclaredDecimals)
{
    // COMPRA is declared with five decimals: read as "1,50000" a pesetas line would give 10,00084.
    RaizDePrueba raiz;
    stock::CrearTablas();
    stock::Articulo(QStringLiteral("TORNILLO"), 0, {1.5});
    db::TableLayout capa;
    capa.name = QStringLiteral("LINEAS");
    capa.fields = {{QStringLiteral("CODIGO"), db::FieldType::Character, 14, 0},
                   {QStringLiteral("CANTIDAD"), db::FieldType::Numeric, 16, 3},
                   {QStringLiteral("PRECIO"), db::FieldType::Numeric, 20, 5},
                   {QStringLiteral("DESCUENTO"), db::FieldType::Numeric, 6, 2},
                   {QStringLiteral("IVA"), db::FieldType::Numeric, 5, 2},
                   {QStringLiteral("VALESTOCK"), db::FieldType::Logical, 1, 0},
                   {QStringLiteral("EURO"), db::FieldType::Logical, 1, 0}};
    db::createTable(DirDatos, capa);
    db::Table lineas;
    stock::Abrir(lineas, QStringLiteral("LINEAS"), QString());
    // Two lines, pesetas first and euros second, so that first() and last() pick them below.
    // DESCUENTO and IVA are not filled in, and the expected prices count them as 0.
    for (bool euro : {false, true}) {
        lineas.append();
        lineas.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("TORNILLO"));
        lineas.fieldByName(QStringLiteral("CANTIDAD")).setAsFloat(1);
        lineas.fieldByName(QStringLiteral("PRECIO")).setAsFloat(euro ? 12.1 : 1664);
        lineas.fieldByName(QStringLiteral("VALESTOCK")).setAsBoolean(true);
        lineas.fieldByName(QStringLiteral("EURO")).setAsBoolean(euro);
        lineas.post();
    }
    TDM1 dm;
    TArticulosAbiertos abiertos(dm, true);
    lineas.first();
    // 1664 pesetas at 166,386 to the euro is 10,00084. The stored 1.5 counts as a price with few
    // decimals, so the result is cut to 10,00 and reads as 10.
    dm.EntradaStock(lineas, true, false, false);
    EXPECT_EQ(stock::Campo(QStringLiteral("TORNILLO"), QStringLiteral("COMPRA")),
              QStringLiteral("10"));
    // The line's own price, stored as 12.10000, was written with one decimal: two are kept.
    lineas.last();
    dm.EntradaStock(lineas, true, false, false);
    EXPECT_EQ(stock::Campo(QStringLiteral("TORNILLO"), QStringLiteral("COMPRA")),
              QStringLiteral("12,1"));
}

namespace {

using pruebas::EsperaInstalada;

// Keeps the size-and-colour tables open for the whole test, so a test can put several movements in
// one write group or let a movement make its own.
class MovimientosEnGrupo : public ::testing::Test {
protected:
    void SetUp() override
    {
        FijarModo(Modo::TallasColores);
        DatosIniciales(Modo::TallasColores);
        dm_.AbrirArticulos(true);
    }
    // Pairs with the open in SetUp, also when a test fails half way, since the framework runs it
    // after a failed assertion too.
    void TearDown() override { dm_.CerrarArticulos(); }

    // A sale of CAMISA, by default from the M row, which starts at 6. It counts for stock and is
    // not forced.
    Movimiento Venta(double cantidad, const char *tallaColor = "M   0FF0000")
    {
        return {O::Salida, "CAMISA", cantidad, tallaColor};
    }
    // Compares CAMISA with what DatosIniciales wrote. The state check matters as much as the
    // figures: a table left in edit after a failure would carry the half-made change into the next
    // movement.
    void EsperarSinCambios()
    {
        EXPECT_EQ(stock::Existencias(QStringLiteral("CAMISA")), QStringLiteral("10"));
        EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA")),
                  (QStringList{"L   0FF0000=4", "M   0FF0000=6"}));
        for (db::Table *t : {&dm_.TablaEntSal, &dm_.TablaTyC})
            EXPECT_EQ(t->state(), db::Table::State::Browse);
    }

    // Declared before dm_, so dm_ is destroyed first, while the root it worked in still exists.
    RaizDePrueba raiz_;
    TDM1 dm_;
};

} // namespace

TEST_F(MovimientosEnGrupo, TwoLinesOfOneArticleJoinTheCallersGroupWithoutWaitingOnThemselves)
{
    // Called when a movement has to wait for a lock. Returning true gives up the wait, so a
    // movement that blocked on its own group would fail the test instead of hanging it.
    EsperaInstalada espera([](int) -> bool {
        ADD_FAILURE() << "a movement waited on its own group";
        return true;
    });
    {
        db::WriteGroup grupo(DirDatos);
        Aplicar(dm_, Venta(2));
        Aplicar(dm_, Venta(1));
        Aplicar(dm_, Venta(1, "S   0FF0000")); // a new row, then moved again below
        Aplicar(dm_, Venta(1, "S   0FF0000"));
        // Read inside the group, before any commit: 10 - 2 - 1 - 1 - 1 = 5. Leaving the scope
        // without commit() then undoes all four sales.
        EXPECT_EQ(stock::Existencias(QStringLiteral("CAMISA")), QStringLiteral("5"));
        // Not committed: everything goes back together, the new row too.
    }
    EsperarSinCambios();
    {
        db::WriteGroup grupo(DirDatos);
        Aplicar(dm_, Venta(2));
        Aplicar(dm_, Venta(1, "L   0FF0000"));
        // With the commit the same kind of sales stay: STOCK 10 - 2 - 1 = 7, M 6 - 2 = 4, L 4 - 1
        // = 3.
        grupo.commit();
    }
    EXPECT_EQ(stock::Existencias(QStringLiteral("CAMISA")), QStringLiteral("7"));
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA")),
              (QStringList{"L   0FF0000=3", "M   0FF0000=4"}));
}

TEST_F(MovimientosEnGrupo, ACancelledWaitForTheCombinationLeavesNothingHalfMoved)
{
    db::Table otro; // another desk holds the combination
    stock::Abrir(otro, QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
    ASSERT_TRUE(otro.findKey({QStringLiteral("CAMISA        M   0FF0000")}));
    // Editing locks the record, so the sale below has to wait for it.
    otro.edit();
    // Lets the earlier pauses pass and gives up at pausa 3; the sale then fails with RecordLocked
    // instead of waiting on.
    EsperaInstalada espera([](int pausa) { return pausa == 3; }); // the user cancels
    try {
        Aplicar(dm_, Venta(2));
        FAIL() << "the cancelled wait did not fail";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), db::ErrorCode::RecordLocked);
    }
    // Ends the other table's edit and frees the record, which the sale at the end needs.
    otro.cancel();
    EsperarSinCambios();
    // Nothing stays locked: the next sale goes through at once.
    Aplicar(dm_, Venta(2));
    EXPECT_EQ(stock::Existencias(QStringLiteral("CAMISA")), QStringLiteral("8"));
}

TEST_F(MovimientosEnGrupo, AFailureAfterTheCombinationWasWrittenUndoesItToo)
{
    // The price update divides by 1 + VAT/100 after the combination row is posted: a rate of
    // -100 fails there.
    TLineaStock l = Linea({O::Entrada, "CAMISA", 2, "M   0FF0000"});
    l.Precio = QStringLiteral("10");
    l.IVA = TDecimal(-100);
    // The second true says that the document includes VAT. This article's prices do not, so VAT
    // has to be taken out, and that is the division that fails; with equal choices VAT is left
    // alone. No caller's group is open here, so the movement's own group has to undo the row.
    EXPECT_THROW(dm_.EntradaStock(l, true, true, false), EQuantoria);
    EsperarSinCambios();
}

TEST_F(MovimientosEnGrupo, AFailedMovementInTheCallersGroupRollsBackWithIt)
{
    TLineaStock l = Linea({O::Entrada, "CAMISA", 2, "M   0FF0000"});
    l.Precio = QStringLiteral("10");
    l.IVA = TDecimal(-100);
    try {
        // The group lives inside the try block, so the exception destroys it uncommitted before
        // the checks run. The sale of 3 from the L row had succeeded, yet it must go back with the
        // failed purchase.
        db::WriteGroup grupo(DirDatos);
        Aplicar(dm_, Venta(3, "L   0FF0000"));
        dm_.EntradaStock(l, true, true, false);
        grupo.commit();
        FAIL() << "the movement did not fail";
    } catch (const EQuantoria &) {
    }
    EsperarSinCambios();
}

namespace {

// Removes the company's batches table, so that opening it fails.
bool QuitarTablaLotes()
{
    db::Table trz;
    stock::Abrir(trz, QStringLiteral("TRAZABIL"), QString());
    // The table is opened just to learn its file's path, and closed before the removal because
    // some systems refuse to delete an open file.
    const QString ruta = trz.filePath();
    trz.close();
    return QFile::remove(ruta);
}

} // namespace

TEST(AbrirArticulos, OpensAndClosesTheStockTablesOfTheCompanysOptions)
{
    RaizDePrueba raiz;
    stock::CrearTablas();
    TDM1 dm;
    int refrescos = 0;
    // Counts the refreshes; the count is checked against the number of closes.
    dm.RefrescarArticulos = [&] { ++refrescos; };
    // conTallasYLotes is the argument to AbrirArticulos; tyc and trz say which row table should
    // then be open. A row table needs both its option and the argument: batches on with false
    // opens STOCK alone, and no option with true does the same.
    struct Caso {
        Modo modo;
        bool conTallasYLotes, tyc, trz;
    } casos[] = {
        {Modo::TallasColores, true, true, false},
        {Modo::Lotes, true, false, true},
        {Modo::Lotes, false, false, false},
        {Modo::Ninguno, true, false, false},
    };
    for (const Caso &c : casos) {
        FijarModo(c.modo);
        dm.AbrirArticulos(c.conTallasYLotes);
        EXPECT_TRUE(dm.TablaEntSal.isOpen());
        EXPECT_EQ(dm.TablaTyC.isOpen(), c.tyc);
        EXPECT_EQ(dm.TablaTrz.isOpen(), c.trz);
        EXPECT_EQ(dm.TablaEntSal.databaseName(), DirDatos);
        dm.CerrarArticulos();
        EXPECT_FALSE(dm.TablaEntSal.isOpen() || dm.TablaTyC.isOpen() || dm.TablaTrz.isOpen());
    }
    EXPECT_EQ(refrescos, 4);

    // A missing batches table: nothing is left open.
    FijarModo(Modo::Lotes);
    ASSERT_TRUE(QuitarTablaLotes());
    // The call fails on the batches table, and whatever it had opened before that must be closed
    // again, because no caller's close will follow a failed open.
    EXPECT_THROW(dm.AbrirArticulos(true), db::EngineError);
    EXPECT_FALSE(dm.TablaEntSal.isOpen() || dm.TablaTrz.isOpen());
}

// A window storing document after document holds the stock tables open across its stores: each
// store's own open and close inside the hold closes nothing (a refresh each time), the outermost
// close closes what any of them opened, and a nested open that fails leaves the holder's tables.
TEST(AbrirArticulos, NestedOpensCloseTheTablesOnlyAtTheOutermostClose)
{
    RaizDePrueba raiz;
    stock::CrearTablas();
    TDM1 dm;
    int refrescos = 0;
    dm.RefrescarArticulos = [&] { ++refrescos; };
    FijarModo(Modo::TallasColores);
    // The holder asks for STOCK alone, so it is the inner opens that add the size-and-colour
    // table.
    dm.AbrirArticulos(false);
    for (int i = 0; i < 2; ++i) {
        // Opens on construction and closes at the end of each pass, as a store would inside the
        // window's hold.
        TArticulosAbiertos tienda(dm, true);
        EXPECT_TRUE(dm.TablaEntSal.isOpen() && dm.TablaTyC.isOpen());
    }
    EXPECT_TRUE(dm.TablaEntSal.isOpen());
    // The holder did not ask for this table, yet it stays open once an inner open has added it, so
    // the second pass finds it already there.
    EXPECT_TRUE(dm.TablaTyC.isOpen()) << "closed by an inner close";
    // Three opens have been made by now but just two closes, so it is the close that refreshes,
    // even when it closes no table.
    EXPECT_EQ(refrescos, 2);
    dm.CerrarArticulos();
    EXPECT_FALSE(dm.TablaEntSal.isOpen() || dm.TablaTyC.isOpen());
    EXPECT_EQ(refrescos, 3);
    // One close too many closes nothing more and throws nothing.
    dm.CerrarArticulos();

    // The mode changes while no table is open, so the next open decides afresh which row table it
    // needs.
    FijarModo(Modo::Lotes);
    ASSERT_TRUE(QuitarTablaLotes());
    dm.AbrirArticulos(false);
    EXPECT_THROW(dm.AbrirArticulos(true), db::EngineError);
    EXPECT_TRUE(dm.TablaEntSal.isOpen());
    // A single close is enough here: the failed nested open did not count as a level, or STOCK
    // would still be open after this.
    dm.CerrarArticulos();
    EXPECT_FALSE(dm.TablaEntSal.isOpen());
}
