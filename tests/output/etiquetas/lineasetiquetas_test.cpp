/*
 * Pins down what the label printing takes from its rows: the catalogues of codes, the list
 * captions, the range check, the number of labels per row and the value of each code. The tests
 * drive a row source through Evento: request 0 starts the walk, request 1 moves to the next label,
 * and request 2 asks for the value of a code on the label the walk stands on, so a value may be
 * asked for after a 0 or a 1. Values come partly from the text of the row and partly from a table
 * record found by a lookup function given to the source. The fixture supplies those lookups over a
 * small company of one article, one customer and two suppliers.
 */
#include "output/etiquetas/lineasetiquetas.h"

#include "etiquetas_prueba.h"

#include <gtest/gtest.h>

namespace {

// One expected catalogue entry. The index is part of the expectation, so moving an entry fails the
// test even when its texts are unchanged.
struct CasoCatalogo {
    int indice;
    const char *descripcion;
    const char *codigo;
    QList<int> bytes; // offsets of the flag bytes set
};

// The size is asserted first because the loop indexes the catalogue with the expected positions.
// Flags are compared both ways over bytes 49 to 55: for {49, 52} those two must be non-zero and
// 50, 51, 53, 54 and 55 must be zero, so an extra flag fails as surely as a missing one.
void ComprobarCatalogo(const TCatalogo &catalogo, const QList<CasoCatalogo> &casos)
{
    ASSERT_EQ(catalogo.size(), casos.size());
    for (const CasoCatalogo &c : casos) {
        SCOPED_TRACE(c.codigo);
        const TEntradaCatalogo &e = catalogo[c.indice];
        EXPECT_EQ(e.Descripcion, QString::fromUtf8(c.descripcion));
        EXPECT_EQ(e.Codigo, QString::fromLatin1(c.codigo));
        const QByteArray bytes = BytesEntradaCatalogo(e);
        for (int b = 49; b <= 55; ++b)
            EXPECT_EQ(bytes[b] != 0, c.bytes.contains(b)) << "byte " << b;
    }
}

TEST(CatalogoEtiquetaArticulo, EveryEntryIsALineFieldWithItsOwnFlags)
{
    ComprobarCatalogo(CatalogoEtiquetaArticulo(),
                      {{0, "Código", "COD", {49}},
                       {1, "Descripción", "DES", {49, 55}},
                       {2, "P.V.P.", "PVP", {49, 52}},
                       {3, "P.V.P. en ptas.", "PVPO", {49, 52}},
                       {4, "Familia", "A>FAMILIA", {49}},
                       {5, "Proveedor", "A>PROVEEDOR", {49}},
                       {6, "Talla", "TAL", {49}},
                       {7, "Color", "COL", {49}},
                       {8, "Lote", "LOT", {49}},
                       {9, "Caducidad", "CAD", {49}},
                       {10, "Lote y Cad (cód. barras)", "CBLC", {49, 51}},
                       {11, "Código de barras", "CB", {49, 51}}});
}

// Byte 51 is set just for COBA, the same byte that CB and CBLC set in the article catalogue. CODI
// prints the same code as plain text and leaves it clear.
TEST(CatalogoEtiquetaCorrespondencia, EveryEntryIsALineFieldAndOnlyCOBAABarCode)
{
    ComprobarCatalogo(CatalogoEtiquetaCorrespondencia(),
                      {{0, "Nombre", "NOM", {49}},
                       {1, "Contacto", "CON", {49}},
                       {2, "Dirección", "DIR", {49}},
                       {3, "CP y población", "CIU", {49}},
                       {4, "Teléfono", "C>TELEFONO", {49}},
                       {5, "Fax", "C>FAX", {49}},
                       {6, "Código", "CODI", {49}},
                       {7, "Código de barras", "COBA", {49, 51}}});
}

// A single row with a blank first cell stands for an empty list, so filas = 1 gives 0 there. Zero
// takes the plural like two or three; exactly one row of data drops it from both the adjective and
// the noun.
TEST(RotuloLista, CountsTheRowsOfDataAndDropsThePluralForOne)
{
    struct Caso {
        bool seleccionados;
        int filas;
        bool primeraEnBlanco;
        const char *nombre;
        const char *rotulo;
    } casos[] = {
        {false, 1, true, "destinatario", "&Disponibles 0 destinatarios"},
        {false, 1, false, "destinatario", "&Disponible 1 destinatario"},
        {false, 3, false, "destinatario", "&Disponibles 3 destinatarios"},
        {true, 1, true, "artículo", "&Seleccionados 0 artículos"},
        {true, 1, false, "artículo", "&Seleccionado 1 artículo"},
        {true, 2, false, "artículo", "&Seleccionados 2 artículos"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(
            RotuloLista(c.seleccionados, c.filas, c.primeraEnBlanco, QString::fromUtf8(c.nombre)),
            QString::fromUtf8(c.rotulo));
}

// Equal ends are accepted, even in different case ("zzz" to "ZZZ"), and an empty start comes
// before everything. A longer name sorts after its own prefix, so "ZZZA" is past "ZZZ". Ñ sorts
// before O, and the accent of "Álvarez" does not push it behind B.
TEST(DesdeNoPasaHasta, FollowsTheNameTagsOrderWithoutRegardToCaseOrAccents)
{
    struct Caso {
        const char *desde, *hasta;
        bool bien;
    } casos[] = {
        {"M", "B", false},    {"B", "M", true},        {"b", "M", true},       {"m", "B", false},
        {"a", "A", true},     {"", "ZZZ", true},       {"Álvarez", "B", true}, {"Ñoño", "O", true},
        {"O", "Ñoño", false}, {"Zurita", "ZZZ", true}, {"ZZZA", "ZZZ", false}, {"zzz", "ZZZ", true},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(DesdeNoPasaHasta(QString::fromUtf8(c.desde), QString::fromUtf8(c.hasta)), c.bien)
            << c.desde << " .. " << c.hasta;
}

// ---- The walk ----

// Labels printed per row: the walk as the engine drives it, one label per request 0 or 1 that
// answers there are more.
QList<int> Etiquetas(TLineasEtiquetas &lineas)
{
    QList<int> porFila;
    QString valor;
    bool sinMas = false;
    // The end is tested before FilaActual is read, because the request that reports no more labels
    // prints none and must not be counted.
    for (int peticion = 0;; peticion = 1) {
        lineas.Evento(peticion, QString(), valor, sinMas);
        if (sinMas)
            break;
        // Pads with zeros up to the current row, so a row passed over without a label would show
        // as 0 instead of shifting the counts of the rows after it.
        while (porFila.size() <= lineas.FilaActual())
            porFila.append(0);
        ++porFila[lineas.FilaActual()];
    }
    return porFila;
}

// The last column is the label count, written with a decimal comma. "2,5" rounds up to 3, while an
// empty count and "0" still print one label, giving 3, 3, 1, 1, 1. The walk needs no record, so
// the lookup can be null, and a source without rows ends at request 0.
TEST(TLineasEtiquetas, EachRowPrintsItsLabelCountRoundedAndAtLeastOne)
{
    TLineasEtiCorN lineas({{"1", "A", "", "", "3"},
                           {"2", "B", "", "", "2,5"},
                           {"3", "C", "", "", ""},
                           {"4", "D", "", "", "0"},
                           {"5", "E", "", "", "1"}},
                          nullptr);
    EXPECT_EQ(Etiquetas(lineas), (QList<int>{3, 3, 1, 1, 1}));
    TLineasEtiCorN ninguna({}, nullptr);
    EXPECT_TRUE(Etiquetas(ninguna).isEmpty());
}

// Holds the open tables and the number of article searches. Each table is opened on the index that
// its lookup searches by: CODIGO for articles, NOMBRE for customers and suppliers.
class LineasEtiquetas : public EmpresaEtiquetas {
protected:
    LineasEtiquetas()
    {
        Articulo(QStringLiteral("CAM01"), QStringLiteral("Camisa"), 10, 0, true, 3,
                 QStringLiteral("ROPA"), QStringLiteral("Textiles Pérez"));
        articulos_.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        // The customer and the first supplier share a name on purpose, with different contacts
        // (Ana and Luis), so a test can tell which table answered.
        Cliente("000007", QStringLiteral("Comercial Pérez"), QStringLiteral("18001 Granada"), {},
                "", QStringLiteral("Ana"));
        Proveedor("000009", QStringLiteral("Comercial Pérez"), QStringLiteral("28001 Madrid"),
                  QStringLiteral("Luis"));
        Proveedor("000010", QStringLiteral("Sin Contacto"));
        clientes_.open(DirDatos, QStringLiteral("CLIENTE"), QStringLiteral("NOMBRE"));
        proveedores_.open(DirDatos, QStringLiteral("PROVEEDO"), QStringLiteral("NOMBRE"));
    }

    // The function returns the table itself, standing on the record found, or null when the code
    // does not exist. It captures the fixture, and a later findKey on the same table moves the
    // record under any earlier result.
    TLineasEtiquetas::TBuscarRegistro PorCodigo()
    {
        return [this](const QStringList &fila) -> const db::Table * {
            ++busquedas_;
            return articulos_.findKey({fila.value(0).trimmed()}) ? &articulos_ : nullptr;
        };
    }
    // Searches by the name in column 1, not by the code, and tries customers first; suppliers are
    // searched when no customer has that name.
    TLineasEtiquetas::TBuscarRegistro PorNombre()
    {
        return [this](const QStringList &fila) -> const db::Table * {
            if (clientes_.findKey({fila.value(1)}))
                return &clientes_;
            return proveedores_.findKey({fila.value(1)}) ? &proveedores_ : nullptr;
        };
    }

    // Asks for one value on the current label without moving the walk. A code the source does not
    // know leaves an empty string.
    static QString Valor(TLineasEtiquetas &l, const char *codigo)
    {
        QString valor;
        bool sinMas = false;
        l.Evento(2, QString::fromLatin1(codigo), valor, sinMas);
        return valor;
    }

    db::Table articulos_, clientes_, proveedores_;
    int busquedas_ = 0;
};

// Each case builds a row in the layout its column flags describe: code, description, the optional
// size, colour or lot, then price and count. The price therefore moves from column 2 to column 4
// when size and colour are both present, and PVP must still find it.
TEST_F(LineasEtiquetas, EveryArticleCodeGivesItsValueForEachColumnLayout)
{
    struct Caso {
        const char *codigo;
        TColumnasArticulo columnas;
        QStringList fila;
        const char *valor;
    };
    // The three flags are sizes, colours and lots, in that order.
    const TColumnasArticulo nada{}, tallas{true, false, false}, colores{false, true, false},
        ambos{true, true, false}, lotes{false, false, true};
    const QStringList simple{"CAM01", "Camisa", "12,10 Euros", "4"};
    // Sizes are padded with blanks to four characters and print trimmed. A size or colour made of
    // # signs is the generic one and prints nothing.
    const QStringList conTalla{"CAM01", "Camisa", "M   ", "12,10 Euros", "4"};
    const QStringList generica{"CAM01", "Camisa", "####", "12,10 Euros", "4"};
    const QStringList conColor{"CAM01", "Camisa", "00000FF", "12,10 Euros", "4"};
    const QStringList colorGenerico{"CAM01", "Camisa", "#######", "12,10 Euros", "4"};
    const QStringList conAmbos{"CAM01", "Camisa", "M   ", "00000FF", "12,10 Euros", "4"};
    // Lot and expiry date share a cell. LOT takes the part before the brackets, CAD the date
    // inside them, and CBLC joins both with the date turned round: 05/03/2024 and L7 give
    // "20240305 L7".
    const QStringList conLote{"CAM01", "Camisa", "L7 (05/03/2024)", "12,10 Euros", "4"};
    const QStringList sinLote{"CAM01", "Camisa", "", "12,10 Euros", "4"};
    const QStringList inexistente{"NOHAY", "Otra", "12,10 Euros", "1"};
    // PVPO converts the price text of the row, not the price of the article record: 12.10 x
    // 166.386 = 2013.27, printed as "2.013 Ptas". An unknown field after A> and an article that is
    // not found both give an empty value.
    const Caso casos[] = {
        {"COD", nada, simple, "CAM01"},
        {"DES", nada, simple, "Camisa"},
        {"PVP", nada, simple, "12,10 Euros"},
        {"PVPO", nada, simple, "2.013 Ptas"},
        {"A>FAMILIA", nada, simple, "ROPA"},
        {"A>PROVEEDOR", nada, simple, "Textiles Pérez"},
        {"A>NOEXISTE", nada, simple, ""},
        {"A>FAMILIA", nada, inexistente, ""},
        {"TAL", nada, simple, ""},
        {"TAL", tallas, conTalla, "M"},
        {"TAL", tallas, generica, ""},
        {"COL", colores, conColor, "Rojo"},
        {"COL", colores, colorGenerico, ""},
        {"COL", ambos, conAmbos, "Rojo"},
        {"TAL", ambos, conAmbos, "M"},
        {"PVP", ambos, conAmbos, "12,10 Euros"},
        {"LOT", lotes, conLote, "L7"},
        {"CAD", lotes, conLote, "05/03/2024"},
        {"CBLC", lotes, conLote, "20240305 L7"},
        {"CBLC", lotes, sinLote, ""},
        {"LOT", lotes, sinLote, ""},
        {"LOT", nada, simple, ""},
        {"CB", nada, simple, "CAM01"},
        {"CB", lotes, conLote, "CAM01"},
        {"OTRO", nada, simple, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + c.fila.join(u'|').toStdString());
        // These settings are global, so every case sets all three again and none inherits the
        // previous layout.
        UsarTallas = c.columnas.Tallas;
        UsarColores = c.columnas.Colores;
        UsarTallasOColores = UsarTallas || UsarColores;
        TLineasEtiArt lineas({c.fila}, c.columnas, PorCodigo());
        QString nada;
        // Starts as true so that the assertion below proves the first request really cleared it.
        bool sinMas = true;
        lineas.Evento(0, QString(), nada, sinMas);
        ASSERT_FALSE(sinMas);
        EXPECT_EQ(Valor(lineas, c.codigo), QString::fromUtf8(c.valor));
    }
}

// The article code is filled with zeros to eight characters, 1234 becoming 00001234, and size and
// colour take the remaining four of the twelve.
TEST_F(LineasEtiquetas, TheBarCodeOfASizeAndColourFollowsTheStandardPattern)
{
    UsarTallas = UsarColores = UsarTallasOColores = true;
    TLineasEtiArt lineas({{"1234", "Camisa", "M   ", "00000FF", "12,10 Euros", "1"},
                          {"1234", "Camisa", "####", "#######", "12,10 Euros", "1"}},
                         {true, true, false}, PorCodigo());
    QString cb;
    FormatosCB().ComponerCB(QStringLiteral("1234"), QStringLiteral("M   "),
                            QStringLiteral("00000FF"), cb);
    ASSERT_EQ(cb.size(), 12) << cb.toStdString();
    QString nada;
    bool sinMas = false;
    lineas.Evento(0, QString(), nada, sinMas);
    EXPECT_EQ(Valor(lineas, "CB"), cb);
    EXPECT_TRUE(Valor(lineas, "CB").startsWith(QStringLiteral("00001234")));
    // The first row has a count of 1, so this request already moves to the second row.
    lineas.Evento(1, QString(), nada, sinMas);
    EXPECT_NE(Valor(lineas, "CB"), cb) << "the second row's own size and colour";
}

// Row one prints two labels and row two prints one. The five values asked for cost two searches,
// one per row, although both rows hold the same article: the record is kept for the row, not for
// the code.
TEST_F(LineasEtiquetas, TheArticleOfARowIsLookedUpOncePerRow)
{
    TLineasEtiArt lineas({{"CAM01", "Camisa", "1", "2"}, {"CAM01", "Camisa", "1", "1"}},
                         TColumnasArticulo{}, PorCodigo());
    QString nada;
    bool sinMas = false;
    lineas.Evento(0, QString(), nada, sinMas);
    for (int label = 0; label < 2; ++label) {
        EXPECT_EQ(Valor(lineas, "A>FAMILIA"), QStringLiteral("ROPA"));
        EXPECT_EQ(Valor(lineas, "A>PROVEEDOR"), QStringLiteral("Textiles Pérez"));
        lineas.Evento(1, QString(), nada, sinMas);
    }
    EXPECT_EQ(Valor(lineas, "A>FAMILIA"), QStringLiteral("ROPA"));
    EXPECT_EQ(busquedas_, 2);
}

// A recipient typed by hand has a blank code and a name in neither table, so the codes that need a
// record come out empty while the name still prints from the row. "A/A. " is put before a contact
// and left out when there is none, as for supplier 000010.
TEST_F(LineasEtiquetas, EveryMailingCodeGivesItsValue)
{
    struct Caso {
        const char *codigo;
        QStringList fila;
        const char *valor;
    };
    const QStringList cliente{"000007", "Comercial Pérez", "Calle Mayor 1", "18001 Granada", "1"};
    const QStringList aMano{" ", "Bar Manolo", "Plaza 3", "18002 Granada", "1"};
    const QStringList sinContacto{"000010", "Sin Contacto", "Polígono", "", "1"};
    const Caso casos[] = {
        {"NOM", cliente, "Comercial Pérez"},
        {"DIR", cliente, "Calle Mayor 1"},
        {"CIU", cliente, "18001 Granada"},
        {"CODI", cliente, "000007"},
        {"COBA", cliente, "000007"},
        {"CODI", aMano, ""},
        {"COBA", aMano, ""},
        {"NOM", aMano, "Bar Manolo"},
        {"CON", cliente, "A/A. Ana"}, // the customer of that name before the supplier
        {"C>TELEFONO", cliente, "958 000007"},
        {"C>TELEFONO", sinContacto, "91 000010"},
        {"C>NOHAY", cliente, ""},
        {"C>TELEFONO", aMano, ""},
        {"CON", aMano, ""},
        {"CON", sinContacto, ""},
        {"OTRO", cliente, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + c.fila.join(u'|').toStdString());
        TLineasEtiCorN lineas({c.fila}, PorNombre());
        QString nada;
        bool sinMas = true;
        lineas.Evento(0, QString(), nada, sinMas);
        EXPECT_EQ(Valor(lineas, c.codigo), QString::fromUtf8(c.valor));
    }
}

// Type 3 adds 21% and type 2 adds 10%: 10 becomes 12.10 or 11, and stays 10 when the tax is
// included. Tariff 3 gives the same 6.05 as tariff 1, 5 x 1.21.
TEST_F(LineasEtiquetas, PriceOfTheTariffAddsTheVATUnlessIncluded)
{
    Articulo(QStringLiteral("SIN"), QStringLiteral("Sin IVA"), 5, 10, false, 3);
    Articulo(QStringLiteral("CON"), QStringLiteral("Con IVA"), 5, 10, true, 3);
    Articulo(QStringLiteral("RED"), QStringLiteral("Reducido"), 5, 10, false, 2);
    struct Caso {
        const char *codigo;
        int tarifa;
        double precio;
    } casos[] = {
        {"SIN", 2, 12.10}, {"SIN", 1, 6.05}, {"CON", 2, 10}, {"RED", 2, 11}, {"SIN", 3, 6.05}};
    for (const Caso &c : casos) {
        // PrecioArticulo reads the record the table stands on, so the search has to come first.
        // These articles were added after the fixture opened the table.
        ASSERT_TRUE(articulos_.findKey({QString::fromLatin1(c.codigo)}));
        EXPECT_DOUBLE_EQ(PrecioArticulo(articulos_, c.tarifa), c.precio) << c.codigo;
    }
    ASSERT_TRUE(articulos_.findKey({QStringLiteral("SIN")}));
    EXPECT_EQ(FormatoImporte(moEuros, PrecioArticulo(articulos_, 2)),
              QStringLiteral("12,10 Euros"));
}

} // namespace
