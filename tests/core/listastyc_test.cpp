// The rows of the company's size and colour lists as the options dialog validates them, and the
// colour picker's codes, colours and rounding: tables of cases.
#include "core/listastyc.h"
#include "core/seleccioncolor.h"
#include "core/tallasycolores.h"

#include <gtest/gtest.h>

// Blanks go first, then the text is cut to four characters and put in capitals. A taken code
// counts on from its digits, by two for a two-digit size and by one for a single digit: 36 tries
// 38, then 40. When the next number would need another digit, as after 9 or 98, the result is
// "0000".
TEST(ValidarTalla, TypedSizesBecomeUniqueCodesOfUpToFourCapitals)
{
    struct Caso {
        const char *texto;
        QStringList otras;
        const char *esperado;
        const char *por_que;
    };
    const Caso casos[] = {
        {"36", {QStringLiteral("36")}, "38", "a second 36 skips one size"},
        {"36", {QStringLiteral("36"), QStringLiteral("38")}, "40", "and the next while taken"},
        {"8", {QStringLiteral("8")}, "9", "a one-digit size counts by one"},
        {"9", {QStringLiteral("9")}, "0000", "running out of digits"},
        {"98", {QStringLiteral("98")}, "0000", "the second count runs out"},
        {"xl", {}, "XL", "upper case"},
        {"xl", {QStringLiteral("XL")}, "XL00", "a code without digits is filled with zeros"},
        {"s", {QStringLiteral("S")}, "S000", "up to four characters"},
        {"XXXL", {QStringLiteral("XXXL")}, "0000", "four characters without digits"},
        {"M1", {QStringLiteral("M1")}, "M2", "the digits of a mixed code count"},
        {" x l ", {}, "XL", "blanks removed"},
        {"12345", {}, "1234", "the first four characters"},
        {"", {}, "36", "empty is the default size"},
        {"  ", {QStringLiteral("36")}, "38", "the default is validated too"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ValidarTalla(QString::fromUtf8(c.texto), c.otras), QString::fromUtf8(c.esperado))
            << c.por_que;
}

// The comparison ignores case but the typed case is kept, so "blanco" beside "Blanco" becomes
// "blanco2". The suffix starts at 2 and grows while taken. A numbered relative does not count as a
// clash: "Verde" stays beside "Verde2".
TEST(ValidarNombreColor, NamesAreTrimmedAndMadeUniqueWithoutRegardToCase)
{
    struct Caso {
        const char *texto;
        QStringList otros;
        const char *esperado;
    };
    const Caso casos[] = {
        {"blanco", {QStringLiteral("Blanco")}, "blanco2"},
        {"Rojo", {QStringLiteral("Rojo"), QStringLiteral("Rojo2")}, "Rojo3"},
        {"  Azul marino ", {}, "Azul marino"},
        {"", {}, "Nuevo color"},
        {"   ", {QStringLiteral("Nuevo color")}, "Nuevo color2"},
        {"Verde", {QStringLiteral("Verde2")}, "Verde"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ValidarNombreColor(QString::fromUtf8(c.texto), c.otros),
                  QString::fromUtf8(c.esperado))
            << c.texto;
}

TEST(ValidarCodigoColor, ARepeatedCodeTakesTheFirstFreeCodeOfTheNearestShell)
{
    struct Caso {
        const char *codigo;
        QStringList otros;
        const char *esperado;
        const char *por_que;
    };
    // Plain codes are 0 + BBGGRR; the search steps red outermost, blue innermost, from -r to +r.
    const Caso casos[] = {
        {"0FFFFFF", {}, "0FFFFFF", "a free code stays"},
        {"0FFFFFF", {QStringLiteral("0FFFFFF")}, "0FEFEFE", "white: all three one down first"},
        {"0FFFFFF",
         {QStringLiteral("0FFFFFF"), QStringLiteral("0FEFEFE")},
         "0FFFEFE",
         "then blue back to 255"},
        {"0102030", {QStringLiteral("0102030")}, "00F1F2F", "red, green and blue one down"},
        {"0FF00FF",
         {QStringLiteral("0FF00FF"), QStringLiteral("0FE00FE")},
         "0FF00FE",
         "green stays within 0: blue back up"},
    };
    for (const Caso &c : casos) {
        // The second argument is the row's previous code, which comes back only when the search
        // finds nothing free. Each case here leaves a free code, so it must not appear.
        const TCodigoColorValidado v =
            ValidarCodigoColor(QString::fromUtf8(c.codigo), QStringLiteral("0ABCDEF"), c.otros);
        EXPECT_FALSE(v.agotado);
        EXPECT_EQ(v.codigo, QString::fromUtf8(c.esperado)) << c.por_que;
    }
    // Black: every step down is refused, so the first candidate is red 0, green 0, blue +1.
    EXPECT_EQ(ValidarCodigoColor(QStringLiteral("0000000"), QString(), {QStringLiteral("0000000")})
                  .codigo,
              QStringLiteral("0010000"));
    // A patterned code changes only the low four bits of each component.
    int r = 0, g = 0, b = 0;
    // A patterned code lists three digits of the secondary colour and then three of the principal,
    // each as blue, green, red. A component joins the principal's digit (high) with the
    // secondary's (low), so 1642531 reads as red 0x12, green 0x34, blue 0x56. The first candidate
    // steps all three down by one, to 0x11, 0x33 and 0x55, and the principal colour is untouched.
    const TCodigoColorValidado p =
        ValidarCodigoColor(QStringLiteral("1642531"), QString(), {QStringLiteral("1642531")});
    DescomponerColor(p.codigo, r, g, b);
    EXPECT_EQ(p.codigo.at(0), u'1');
    EXPECT_EQ(r & 0xF0, 0x10);
    EXPECT_EQ(g & 0xF0, 0x30);
    EXPECT_EQ(b & 0xF0, 0x50);
    EXPECT_EQ(p.codigo, ComponerColor(u'1', 0x11, 0x33, 0x55));
}

TEST(ValidarCodigoColor, WhenNoCodeIsLeftTheRowKeepsItsPreviousCodeAndSaysSo)
{
    // Every patterned code of pattern 4 around 0x?0, 0x?0, 0x?0 with these high bits taken.
    QStringList todos;
    // The loops fill the list with all 16 x 16 x 16 = 4096 combinations of low bits. The code
    // tried below is one of them, and as its high bits and pattern may not change, the search has
    // nowhere left to go.
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b)
                todos << ComponerColor(u'4', 0x10 | r, 0x20 | g, 0x30 | b);
    const TCodigoColorValidado v =
        ValidarCodigoColor(ComponerColor(u'4', 0x15, 0x25, 0x35), QStringLiteral("4ABCDEF"), todos);
    EXPECT_TRUE(v.agotado);
    EXPECT_EQ(v.codigo, QStringLiteral("4ABCDEF"));
    EXPECT_FALSE(MensajeColorAgotado().isEmpty());
}

// The arguments are the pattern, the component and the step. For pattern 2, 0x1F - 15 = 0x10 keeps
// the high digit and is accepted, while 0x1F + 1 = 0x20 alters it and is refused, although both
// fit in a byte.
TEST(DesplazamientoValido, PlainComponentsStayInAByteAndPatternedOnesInTheirLowFourBits)
{
    EXPECT_TRUE(DesplazamientoValido(u'0', 255, 0));
    EXPECT_FALSE(DesplazamientoValido(u'0', 255, 1));
    EXPECT_FALSE(DesplazamientoValido(u'0', 0, -1));
    EXPECT_TRUE(DesplazamientoValido(u'0', 0, 200));
    EXPECT_TRUE(DesplazamientoValido(u'2', 0x1F, -15));
    EXPECT_FALSE(DesplazamientoValido(u'2', 0x1F, 1));
    EXPECT_FALSE(DesplazamientoValido(u'2', 0x10, 16));
}

// A low digit of 8 or more rounds up: 0x98 gives A, while 0x87 stays at 8. 0xF8 would round to 16,
// which is no single digit, so it is held at F.
TEST(TSeleccionColor, ChannelBytesRoundToTheirHighDigit)
{
    const std::pair<int, char> casos[] = {{0x98, 'A'}, {0xF8, 'F'}, {0x87, '8'}, {0x00, '0'},
                                          {0x08, '1'}, {0xFF, 'F'}, {0x7F, '8'}};
    for (const auto &[byte, digito] : casos)
        EXPECT_EQ(TSeleccionColor::RedondearDigito(byte), QChar(QLatin1Char(digito))) << byte;
}

TEST(TSeleccionColor, LoadingACodeGivesItsPrincipalAndSecondaryColours)
{
    struct Caso {
        const char *codigo;
        TColor principal, secundario;
    };
    // A plain code holds only the principal, and the secondary is supplied: black beside white,
    // white beside black or red. In a patterned code each digit becomes the high half of a byte,
    // so 1FFF00F gives secondary 0xF0F0F0 and principal 0x0000F0.
    const Caso casos[] = {
        {"0FFFFFF", 0xFFFFFF, 0x000000},
        {"0000000", 0x000000, 0xFFFFFF},
        {"00000FF", 0x0000FF, 0xFFFFFF},
        {"1FFF00F", 0x0000F0, 0xF0F0F0},
        // Both F00 (a blue principal and an equal secondary): the secondary silently becomes the
        // complement 0FF.
        {"1F00F00", 0xF00000, 0x00F0F0},
    };
    for (const Caso &c : casos) {
        TSeleccionColor s;
        s.Iniciar(QString::fromLatin1(c.codigo));
        EXPECT_EQ(s.ColorPrincipal, c.principal) << c.codigo;
        EXPECT_EQ(s.ColorSecundario, c.secundario) << c.codigo;
        // The code stays as loaded, even in the last case, where the secondary colour no longer
        // matches its digits.
        EXPECT_EQ(s.Codigo, QString::fromLatin1(c.codigo));
    }
}

TEST(TSeleccionColor, EachPatternGivesItsCodeAndTooCloseColoursAreKeptApart)
{
    TSeleccionColor s;
    s.ColorPrincipal = 0x0000FF; // red
    s.ColorSecundario = 0xFFFFFF;
    EXPECT_EQ(s.CodigoDePatron(u'1'), QStringLiteral("1FFF00F"));
    EXPECT_EQ(s.CodigoDePatron(u'4'), QStringLiteral("4FFF00F"));
    EXPECT_EQ(s.CodigoDePatron(u'0'), QStringLiteral("00000FF"));
    EXPECT_EQ(s.ColorContorno(), 1);
    s.Intercambiar();
    // After the swap white is the principal, so its digits FFF move to the end and red's 00F come
    // first. Pattern 0 ignores the secondary and writes the principal in full bytes.
    EXPECT_EQ(s.CodigoDePatron(u'2'), QStringLiteral("200FFFF"));
    EXPECT_EQ(s.CodigoDePatron(u'0'), QStringLiteral("0FFFFFF"));

    // A secondary chosen that rounds to the principal's digits is replaced by the complement.
    s.ColorPrincipal = 0x102030;
    s.ColorSecundario = 0x0F1F2F; // 0x0F rounds up to 1, 0x1F to 2, 0x2F to 3: "123" both
    EXPECT_TRUE(s.SepararColores());
    // The complement is taken digit by digit from F: 1, 2, 3 become E, D, C, each in the high half
    // of its byte. Only the secondary moves.
    EXPECT_EQ(s.ColorSecundario, 0xE0D0C0);
    EXPECT_EQ(s.ColorPrincipal, 0x102030);
    // The result tells whether anything changed. The colours now differ, so a second call leaves
    // them alone and returns false.
    EXPECT_FALSE(s.SepararColores());
}
