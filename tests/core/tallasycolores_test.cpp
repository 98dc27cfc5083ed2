// Size, colour and batch keys: fitting sizes and keys, normalising colour codes and composing the
// CTC of a line under each choice of sizes and colours.
#include "core/tallasycolores.h"

#include "core/dm1.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/reloj.h"
#include "raiz_prueba.h"

#include <gtest/gtest.h>

namespace {

// Sets the size and colour switches for a test and clears them at the end.
class TallasYColoresEnUso {
public:
    // The switches are globals that the key functions read. The third one must stay the "or" of
    // the other two, as it does when the company's options are set.
    TallasYColoresEnUso(bool tallas, bool colores)
    {
        UsarTallas = tallas;
        UsarColores = colores;
        UsarTallasOColores = tallas || colores;
    }
    // Puts the switches to false and not to what they were before, so two of these objects must
    // not be alive at once: the inner one would switch off the outer one's choice.
    ~TallasYColoresEnUso() { UsarTallas = UsarColores = UsarTallasOColores = false; }
};

} // namespace

TEST(NormalizarColor, KeepsTheMarksAndMakesEveryOtherCodeSevenValidCharacters)
{
    // Each position has its own rule. In "5abc12x" the 5 is not a pattern from 0 to 4 and becomes
    // 0, "abc" goes to capitals and the final x, no hexadecimal digit, becomes 0: "0ABC120". Short
    // codes are filled with zeros and long ones cut. Seven blanks stay blank, but an empty text
    // becomes seven zeros, a real colour, so callers must tell the two apart beforehand.
    struct Caso {
        const char *codigo, *esperado;
    } casos[] = {
        {"5abc12x", "0ABC120"}, {"#######", "#######"},  {"       ", "       "},
        {"1fff00f", "1FFF00F"}, {"4ABCD", "4ABCD00"},    {"0FF0000extra", "0FF0000"},
        {"", "0000000"},        {"#######x", "#######"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(NormalizarColor(QString::fromUtf8(c.codigo)), QString::fromUtf8(c.esperado))
            << c.codigo;
}

TEST(AjustarTalla, PadsOrCutsToFourAndCTCToTwentyFive)
{
    EXPECT_EQ(AjustarTalla(QStringLiteral("S")), QStringLiteral("S   "));
    EXPECT_EQ(AjustarTalla(QStringLiteral("XXXLL")), QStringLiteral("XXXL"));
    EXPECT_EQ(AjustarTalla(QString()), QStringLiteral("    "));
    EXPECT_EQ(AjustarCTC(QStringLiteral("CAMISA")).size(), 25);
    // The key is 14 characters of article, 4 of size and 7 of colour, 25 in all: "CAMISA" has 6,
    // so 19 blanks are added.
    EXPECT_EQ(AjustarCTC(QStringLiteral("CAMISA")), QStringLiteral("CAMISA") + QString(19, u' '));
    EXPECT_EQ(AjustarCTC(QString(30, u'A')), QString(25, u'A'));
}

TEST(ComponerCTC, FollowsTheSwitchesAndBlanksSizeAndColourTogether)
{
    // A part that is not in use is filled with "#", while a missing one leaves blanks. For the
    // first row "CAMISA" is filled to 14, "M" to 4 and the colour goes to capitals. When size or
    // colour is blank, both are left blank, so no key is half filled.
    struct Caso {
        bool tallas, colores;
        const char *talla, *color, *esperado;
    } casos[] = {
        {true, true, "M", "0ff0000", "CAMISA        M   0FF0000"},
        {true, false, "M", "0ff0000", "CAMISA        M   #######"},
        {false, true, "M", "0ff0000", "CAMISA        ####0FF0000"},
        {true, true, "", "0ff0000", "CAMISA                   "}, // a blank size blanks the colour
        {true, true, "M", "", "CAMISA                   "}, // an empty colour cell is blank
        {true, true, "M", "       ", "CAMISA                   "},
        {true, true, "####", "#######", "CAMISA        ###########"},
    };
    for (const Caso &c : casos) {
        // Made inside the loop, so that each row's switches are cleared before the next row sets
        // its own.
        TallasYColoresEnUso enUso(c.tallas, c.colores);
        EXPECT_EQ(ComponerCTC(QStringLiteral("CAMISA"), QString::fromUtf8(c.talla),
                              QString::fromUtf8(c.color)),
                  QString::fromUtf8(c.esperado))
            << c.tallas << c.colores << " '" << c.talla << "' '" << c.color << "'";
    }
}

TEST(NombreColor, NamesACodeFromTheCompanysColourList)
{
    // An entry is the 7-character code with the name right behind it. The code appears twice here
    // to show which entry wins.
    ListaColores = {QStringLiteral("0FFFFFFBlanco"), QStringLiteral("1FFF00FListas rojas"),
                    QStringLiteral("1FFF00FOtra")};
    EXPECT_EQ(NombreColor(QStringLiteral("1FFF00F")),
              QStringLiteral("Listas rojas")); // the first entry
    EXPECT_EQ(NombreColor(QStringLiteral("0FFFFFFx")),
              QStringLiteral("Blanco")); // 7 characters count
    EXPECT_EQ(NombreColor(QStringLiteral("#######")), QStringLiteral("(Genérico)"));
    // The code is not normalised before the search, so it has to come already in capitals, as
    // NormalizarColor leaves it.
    EXPECT_EQ(NombreColor(QStringLiteral("0ffffff")), QString()); // exactly, case included
    // Without a name in the list the code is shown in brackets, so the user still sees something
    // to tell it by.
    EXPECT_EQ(NombreOCodigoColor(QStringLiteral("0123456")), QStringLiteral("(0123456)"));
    EXPECT_EQ(NombreOCodigoColor(QStringLiteral("0FFFFFF")), QStringLiteral("Blanco"));
    // The list is global: it is emptied so that later tests do not find these names.
    ListaColores.clear();
}

TEST(SiguienteCodigoAlfanumerico, StepsTheLastCharacterAndCarriesLeftKeepingTheLength)
{
    // 9 turns to 0 and Z to A, each carrying to the left; other signs are stepped over. "AA-9999"
    // goes through four nines, passes the hyphen and raises the second A: "AB-0000". The length
    // never grows, so the last code wraps to the first ("99" to "00", "Z" to "A") and the result
    // can be lower than the code given. Small letters do not move.
    struct Caso {
        const char *codigo, *esperado;
    } casos[] = {{"A9", "B0"},           {"Z", "A"}, {"1-9", "2-0"},         {"99", "00"},
                 {"AZ9", "BA0"},         {"", ""},   {"AA-0009", "AA-0010"}, {"AA-9999", "AB-0000"},
                 {"AA-0000", "AA-0001"}, {"a", "a"}};
    for (const Caso &c : casos)
        EXPECT_EQ(SiguienteCodigoAlfanumerico(QString::fromLatin1(c.codigo)),
                  QString::fromLatin1(c.esperado))
            << c.codigo;
}

TEST(ValorColor, ReadsTheSixDigitsAsOneColourNumber)
{
    // The first character, the pattern, takes no part in the number; the other six are read as
    // hexadecimal in the order blue, green, red, so red is the low byte.
    EXPECT_EQ(ValorColor(QStringLiteral("#######")), 0xFFFFFF);
    EXPECT_EQ(ValorColor(QStringLiteral("00000FF")), 0x0000FF); // red
    EXPECT_EQ(ValorColor(QStringLiteral("0FF0000")), 0xFF0000); // blue
    EXPECT_EQ(ValorColor(QStringLiteral("1FFF00F")), 0xFFF00F); // both colours packed
    EXPECT_EQ(ValorColor(QStringLiteral("0abcxyz")), 0xABC000); // normalised first
}

TEST(DecodificarColor, SplitsPlainAndPatternedCodesForDrawing)
{
    // In a patterned code three digits make a colour, each as the high half of a byte: "400F8FF"
    // gives 0x0000F0 from "00F" and 0x80F0F0 from "8FF". A plain code uses all six digits for the
    // first colour and sets the second to 0.
    struct Caso {
        const char *codigo;
        int patron;
        TColor primero, segundo;
    } casos[] = {
        {"#######", 0, 0xFFFFFF, 0},        {"00000FF", 0, 0x0000FF, 0},
        {"1FFF00F", 1, 0xF0F0F0, 0x0000F0}, {"400F8FF", 4, 0x0000F0, 0x80F0F0},
        {"3123456", 3, 0x102030, 0x405060},
    };
    for (const Caso &c : casos) {
        // Starting values that no row expects, so a result the function forgot to write would
        // show.
        int patron = -1;
        TColor primero = 1, segundo = 1;
        DecodificarColor(QString::fromLatin1(c.codigo), patron, primero, segundo);
        EXPECT_EQ(patron, c.patron) << c.codigo;
        EXPECT_EQ(primero, c.primero) << c.codigo;
        EXPECT_EQ(segundo, c.segundo) << c.codigo;
    }
    int patron = 0;
    TColor a = 0, b = 0;
    DecodificarColor(QStringLiteral("       "), patron, a, b);
    // Only the pattern is checked for a blank code: a caller must look at it before using the two
    // colours.
    EXPECT_TRUE(patron < 0 || patron > 4); // a blank code has no pattern to draw
}

TEST(ColorComplementario, TurnsEachDigitIntoFifteenMinusItAsTheHighBits)
{
    EXPECT_EQ(ColorComplementario(QStringLiteral("F00")), 0x00F0F0);
    EXPECT_EQ(ColorComplementario(QStringLiteral("000")), 0xF0F0F0);
    // Digit by digit: 15 - 8 = 7, 15 - 10 = 5 and 15 - 1 = 14, placed as high halves: 70, 50 and
    // E0. Small letters are accepted.
    EXPECT_EQ(ColorComplementario(QStringLiteral("8a1")), 0x7050E0);
}

TEST(ComponerColor, BuildsPlainAndPatternedCodesAndDescomponerColorGivesTheBytesBack)
{
    // With pattern 0 the bytes are written plainly as blue, green, red. With any other the low
    // halves go first and the high halves after: for pattern 4 the plain digits EFCDAB become
    // "FDB" and "ECA".
    struct Caso {
        char patron;
        int rojo, verde, azul;
        const char *codigo;
    } casos[] = {
        {'1', 0x12, 0x34, 0x56, "1642531"}, // plain digits 563412 taken as 2, 4, 6, 1, 3, 5
        {'0', 0xFF, 0, 0, "00000FF"},       {'0', 0, 0, 0xFF, "0FF0000"},
        {'0', 0xFF, 0xFF, 0xFF, "0FFFFFF"}, {'3', 0x0F, 0x00, 0xFF, "3F0FF00"},
        {'4', 0xAB, 0xCD, 0xEF, "4FDBECA"},
    };
    for (const Caso &c : casos) {
        const QString codigo = ComponerColor(QChar::fromLatin1(c.patron), c.rojo, c.verde, c.azul);
        EXPECT_EQ(codigo, QString::fromLatin1(c.codigo)) << c.codigo;
        int r = -1, g = -1, b = -1;
        // Only the code is passed: its first character tells whether the digits have to be put
        // back in their plain order, so both functions must agree on that order.
        DescomponerColor(codigo, r, g, b);
        EXPECT_EQ(r, c.rojo) << c.codigo;
        EXPECT_EQ(g, c.verde) << c.codigo;
        EXPECT_EQ(b, c.azul) << c.codigo;
    }
    // A patterned code's digits 1-3 are the first colour's and 4-6 the second's, whatever bytes
    // they came from: stripes of red on almost white.
    int r = 0, g = 0, b = 0;
    // Putting "FFF00F" back in plain order gives "0F0FFF": blue 0x0F, green 0x0F and red 0xFF.
    // Composing these bytes with the same pattern returns the same code.
    DescomponerColor(QStringLiteral("1FFF00F"), r, g, b);
    EXPECT_EQ(ComponerColor(u'1', r, g, b), QStringLiteral("1FFF00F"));
    DescomponerColor(QStringLiteral("#######"), r, g, b);
    EXPECT_EQ(QList<int>({r, g, b}), QList<int>({255, 255, 255}));
    EXPECT_EQ(ColorAHex(0xFF), QStringLiteral("0000FF"));
    EXPECT_EQ(ColorAHex(0x1ABCDEF), QStringLiteral("ABCDEF")); // the low 24 bits only
}

TEST(MismoCodigo, IgnoresBlanksAndLeadingZeros)
{
    // Blanks go first, wherever they are, and then the zeros at the start: "0 36" becomes "036"
    // and then "36". Zeros further in count, so "A1" and "A01" differ, and codes made only of
    // zeros are all the same.
    struct Caso {
        const char *a, *b;
        bool igual;
    } casos[] = {
        {"036", "36", true},  {" 36", "36", true},  {"0", "00", true}, {"36", "360", false},
        {"0 36", "36", true}, {"A1", "A01", false}, {"", "", true},    {"000", "0", true},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(MismoCodigo(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.igual)
            << "'" << c.a << "' '" << c.b << "'";
}

namespace {

// The company's stock tables TALLASYC and TRAZABIL with the given rows.
void FilasTallasYColores(const QStringList &ctcs)
{
    // A failed ASSERT leaves only this helper; the test that called it would go on without the
    // rows.
    ASSERT_TRUE(CrearTablaSiFalta(QStringLiteral("TALLASYC"), true, QString()));
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(QStringLiteral("TALLASYC"));
    t.open();
    for (const QString &ctc : ctcs) {
        t.append();
        // Only the key is filled in, as the lists are built from it alone.
        t.fieldByName(QStringLiteral("CTC")).setAsString(ctc);
        t.post();
    }
}

struct FilaLote {
    const char *codigo, *lote;
    QDate caducidad;
};

void FilasTrazabilidad(const QList<FilaLote> &filas)
{
    ASSERT_TRUE(CrearTablaSiFalta(QStringLiteral("TRAZABIL"), true, QString()));
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(QStringLiteral("TRAZABIL"));
    t.open();
    // The date of a row may be a null QDate, as for the article that is not kept by batches.
    for (const FilaLote &f : filas) {
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(f.codigo));
        t.fieldByName(QStringLiteral("LOTE")).setAsString(QString::fromLatin1(f.lote));
        t.fieldByName(QStringLiteral("CADUCIDAD")).setAsDate(f.caducidad);
        t.post();
    }
}

} // namespace

TEST(ListaTallasColores, ListsTheArticlesSizesOrColoursOrTheGenericListWithoutRows)
{
    RaizDePrueba raiz;
    TDM1 dm;
    // The lists are read through the tables of the module DM1 points to, so it has to be set
    // before the first call.
    DM1 = &dm;
    TallasYColoresEnUso enUso(true, true);
    ListaTallas = {QStringLiteral("S"), QStringLiteral("XL")};
    ListaColores = {QStringLiteral("0FFFFFFBlanco"), QStringLiteral("00000FFRojo")};
    FilasTallasYColores({
        QStringLiteral("CAMISA        S   0FFFFFF"),
        QStringLiteral("CAMISA        S   00000FF"),
        QStringLiteral("CAMISA        XL  0FFFFFF"),
        QStringLiteral("CAMISA        ###########"),
        QStringLiteral("CAMISAS       M   0123456"), // another article sharing the prefix
        QStringLiteral("ZAPATO        40  #######"),
    });
    // CAMISA has two rows of size S and one of XL, and each size is listed once; the generic row
    // comes first because "#" sorts before letters. Sizes keep their 4 characters, and a colour is
    // its name followed by its code, so the key can be built again from the entry. An article
    // without rows gets a blank entry, the generic one and the company's own list, in that list's
    // order.
    const struct {
        const char *articulo;
        bool tallas;
        QStringList esperada;
    } casos[] = {
        {"CAMISA", true, {"(Genérica)", "S   ", "XL  "}},
        {"CAMISA", false, {"(Genérico)#######", "Rojo00000FF", "Blanco0FFFFFF"}}, // CTC order
        {"CAMISAS", false, {"0123456"}}, // a colour without a name: its code alone
        {"PANTALON", true, {"    ", "(Genérica)", "S   ", "XL  "}},
        {"PANTALON", false, {"       ", "(Genérico)#######", "Blanco0FFFFFF", "Rojo00000FF"}},
        {"", true, {"    ", "(Genérica)", "S   ", "XL  "}},
        {"ZZZ", true, {"    ", "(Genérica)", "S   ", "XL  "}}, // past the last row
    };
    for (const auto &c : casos) {
        // An old entry is left in the list to show that the call replaces its contents.
        QStringList lista{QStringLiteral("antes")};
        ListaTallasColores(QString::fromLatin1(c.articulo), c.tallas, lista);
        EXPECT_EQ(lista, c.esperada) << c.articulo << " " << c.tallas;
        // The call opened the table itself, so it must also close it, even when the search runs
        // past the last row.
        EXPECT_FALSE(dm.TablaTyC.isOpen());
    }
    // A caller that holds the table open keeps it open.
    dm.AbrirTallasYColores();
    QStringList lista;
    ListaTallasColores(QStringLiteral("ZAPATO"), true, lista);
    // ZAPATO has a row in the table, so only its own size is listed, without the blank and generic
    // entries.
    EXPECT_EQ(lista, QStringList{QStringLiteral("40  ")});
    EXPECT_TRUE(dm.TablaTyC.isOpen());
    dm.TablaTyC.close();
    ListaTallas.clear();
    ListaColores.clear();
}

TEST(ListaTallasColores, ListsAnArticlesBatchesWithTheirExpiryWhileBatchesAreInUse)
{
    RaizDePrueba raiz;
    TDM1 dm;
    DM1 = &dm;
    // With batches in use the sizes list, though not empty, must not appear: an article without
    // rows gets an empty list instead of the company's sizes.
    UsarTrazabilidad = true;
    ListaTallas = {QStringLiteral("S")};
    FilasTrazabilidad({
        {"LECHE", "L1", QDate(2026, 7, 1)},
        {"LECHE", "AA-0000", QDate(1000, 1, 1)},
        {"PAN", "", QDate()}, // an article not kept by batches
        {"QUESO", "Q7", QDate(2027, 1, 31)},
    });
    // L1 comes before AA-0000, as the rows were put in, though its name and date are both later.
    // Batches are given only when sizes are asked for; the colour list stays empty, and so does
    // that of an article whose only row has a blank batch.
    const struct {
        const char *articulo;
        bool tallas;
        QStringList esperada;
    } casos[] = {
        {"LECHE", true, {"L1 (01/07/2026)", "AA-0000 (01/01/1000)"}},
        {"LECHE", false, {}},
        {"PAN", true, {}},
        {"SAL", true, {}},
        {"", true, {}},
    };
    for (const auto &c : casos) {
        QStringList lista{QStringLiteral("antes")};
        ListaTallasColores(QString::fromLatin1(c.articulo), c.tallas, lista);
        EXPECT_EQ(lista, c.esperada) << c.articulo << " " << c.tallas;
        EXPECT_FALSE(dm.TablaTrz.isOpen());
    }
    ListaTallas.clear();
}

namespace {

// A grid whose list holds some entries; records what it was asked.
class RejillaFalsa : public TRejillaLotes {
public:
    explicit RejillaFalsa(QStringList lista) : lista_(std::move(lista)) {}
    // Takes an entry only when the text is exactly the same. Each question is noted before it is
    // answered, so the count includes the refused ones, and elegida changes only on success.
    bool ElegirEntradaLista(const QString &entrada) override
    {
        preguntas.append(entrada);
        if (!lista_.contains(entrada))
            return false;
        elegida = entrada;
        return true;
    }
    QStringList preguntas;
    QString elegida;

private:
    QStringList lista_;
};

} // namespace

TEST(LeerLoteCaducidad, ReadsTheBatchAndAnExpiryInsideItsWindowByTheFirstOrderThatFits)
{
    // The expiry is judged against today's date, so the clock is fixed at 1 June 2026; otherwise
    // the rows near the limits would change their result with time.
    const RelojFijo reloj(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    // With a two-digit year the date takes six characters: "261231l9" cannot be read with four
    // because its seventh character is a letter. In "L045231122026" the last eight give 31/12/2026
    // and what is before them is the batch. On the old side 29 days pass and 30 do not; on the far
    // side 3650 pass and 3653 do not.
    struct Caso {
        const char *leido;
        int maximo;
        bool resultado;
        const char *lote;
        QDate caducidad;
        const char *por;
    } casos[] = {
        {"20261231L0452", 10, true, "L0452", QDate(2026, 12, 31), "Amd at the start"},
        {"20261231", 10, true, "20261231", QDate(2026, 12, 31),
         "only the date: it is the batch too"},
        {"L045231122026", 10, true, "L0452", QDate(2026, 12, 31), "dmA at the end"},
        {"261231l9", 10, true, "L9", QDate(2026, 12, 31), "amd: two-digit year, batch in capitals"},
        {"20261231ABCDEFGHIJKL", 10, true, "ABCDEFGHIJ", QDate(2026, 12, 31),
         "a batch is 10 at most"},
        {"20261231ABCDEFGHIJKL", 4, true, "ABCD", QDate(2026, 12, 31), "and the caller's maximum"},
        {"20260503X", 10, true, "X", QDate(2026, 5, 3), "29 days old"},
        {"20260502X", 10, false, "", QDate(), "30 days old"},
        {"20360529X", 10, true, "X", QDate(2036, 5, 29), "3650 days ahead"},
        {"20360601X", 10, false, "", QDate(), "3653 days ahead"},
        {"20261331X", 10, false, "", QDate(), "no such month in any order"},
        {"2026", 10, false, "", QDate(), "shorter than any date"},
        {"", 10, false, "", QDate(), "nothing scanned"},
    };
    for (const Caso &c : casos) {
        // Both results start with other values, so the refused rows show that a failure clears
        // them and does not leave the earlier batch in place.
        QString lote = QStringLiteral("previo");
        QDate caducidad(2000, 1, 1);
        EXPECT_EQ(
            LeerLoteCaducidad(QString::fromLatin1(c.leido), nullptr, lote, c.maximo, caducidad),
            c.resultado)
            << c.por;
        EXPECT_EQ(lote, QString::fromLatin1(c.lote)) << c.por;
        EXPECT_EQ(caducidad, c.caducidad) << c.por;
    }
}

TEST(LeerLoteCaducidad, WithAGridTakesTheListEntryBuiltFromTheParts)
{
    const RelojFijo reloj(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    QString lote;
    QDate caducidad;
    // The entries have the form in which ListaTallasColores gives the batches, "batch
    // (dd/mm/yyyy)". The two must stay alike, since the grid is searched by this whole text.
    RejillaFalsa rejilla({QStringLiteral("L0452 (31/12/2026)"), QStringLiteral("L9 (31/12/2026)")});
    EXPECT_TRUE(LeerLoteCaducidad(QStringLiteral("20261231L0452"), &rejilla, lote, 10, caducidad));
    EXPECT_EQ(rejilla.elegida, QStringLiteral("L0452 (31/12/2026)"));
    // The first order already gives an entry of the list, so no other is asked for.
    EXPECT_EQ(rejilla.preguntas.size(), 1);
    // No date check with a grid: an expiry long past is taken when the list holds it.
    RejillaFalsa antigua({QStringLiteral("AA-0000 (01/01/1000)")});
    EXPECT_TRUE(
        LeerLoteCaducidad(QStringLiteral("10000101AA-0000"), &antigua, lote, 10, caducidad));
    // Every order is asked for before giving up.
    RejillaFalsa vacia({});
    EXPECT_FALSE(LeerLoteCaducidad(QStringLiteral("20261231L0452"), &vacia, lote, 10, caducidad));
    // One question for each order. The text ends in letters and digits that make no date, but the
    // orders that read it from the end are asked for as well.
    EXPECT_EQ(vacia.preguntas.size(), 12);
    EXPECT_EQ(vacia.preguntas.first(), QStringLiteral("L0452 (31/12/2026)"));
}
