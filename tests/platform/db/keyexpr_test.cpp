/*
 * Checks that index expressions written as text parse against a field list and give the right key
 * bytes for a stored record. Parsing sees only the field list and evaluation only raw record
 * bytes, so what record() builds has to agree with kFields. Accepted expressions are checked for
 * type, length and bytes, STR() for its rounding, blank values for their keys, and unusable
 * expressions for the EngineError that parsing must throw.
 */
#include "platform/db/keyexpr.h"
#include "platform/db/error.h"
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// Order and widths fix where each value lies, and record() must append in the same order. After
// the deletion flag in byte 0, CODIGO takes bytes 1-6, NOMBRE 7-16, FAMILIA 17-20, FECHA 21-28,
// IMPORTE 29-37 and PAGADO byte 38.
const QList<FieldDef> kFields = {
    {QStringLiteral("CODIGO"), FieldType::Character, 6, 0},
    {QStringLiteral("NOMBRE"), FieldType::Character, 10, 0},
    {QStringLiteral("FAMILIA"), FieldType::Character, 4, 0},
    {QStringLiteral("FECHA"), FieldType::Date, 8, 0},
    {QStringLiteral("IMPORTE"), FieldType::Numeric, 9, 2},
    {QStringLiteral("PAGADO"), FieldType::Logical, 1, 0},
};

// A record as stored: deletion flag, then the fields.
QByteArray record(const char *codigo, const char *nombre, const char *familia, const char *fecha,
                  const char *importe)
{
    // The last argument cuts a value that is too long, so it cannot shift the fields after it.
    auto pad = [](QByteArray s, int w) { return s.leftJustified(w, ' ', true); };
    QByteArray r(" ");
    r += pad(codigo, 6);
    // Converted before padding because the width counts code page bytes: "Peñón azul" is 12 bytes
    // in UTF-8 but 10 here.
    r += pad(text::fromUnicode(QString::fromUtf8(nombre)), 10);
    r += pad(familia, 4);
    r += pad(fecha, 8);
    r += pad(importe, 9).rightJustified(9, ' ', true);
    r += 'F';
    return r;
}

} // namespace

TEST(KeyExpression, EvaluatesTheFormsTagsUse)
{
    const QByteArray rec = record("000123", "Peñón azul", "FRUT", "20260315", "  1234.50");
    struct Case {
        const char *expression;
        KeyType type;
        QByteArray key;
    };
    // Lower-case field names must match too. STR(IMPORTE) without arguments gives width 10 and no
    // decimals, so 1234.50 becomes 1235 behind six spaces.
    const Case cases[] = {
        {"CODIGO", KeyType::Character, "000123"},
        {"familia+codigo", KeyType::Character, "FRUT000123"},
        {"UPPER(NOMBRE)", KeyType::Character, text::fromUnicode(QStringLiteral("PEÑÓN AZUL"))},
        {"DTOS(FECHA)", KeyType::Character, "20260315"},
        {"FAMILIA+DTOS(FECHA)", KeyType::Character, "FRUT20260315"},
        {"STR(IMPORTE,10,1)", KeyType::Character, "    1234.5"},
        {"STR(IMPORTE)", KeyType::Character, "      1235"},
        {"UPPER(FAMILIA+NOMBRE)", KeyType::Character,
         "FRUT" + text::fromUnicode(QStringLiteral("PEÑÓN AZUL"))},
    };
    for (const Case &c : cases) {
        const KeyExpression e = KeyExpression::parse(QString::fromLatin1(c.expression), kFields);
        EXPECT_EQ(e.type(), c.type) << c.expression;
        EXPECT_EQ(e.length(), c.key.size()) << c.expression;
        EXPECT_EQ(e.evaluate(rec), c.key) << c.expression;
    }
    const KeyExpression num = KeyExpression::parse(QStringLiteral("IMPORTE"), kFields);
    EXPECT_EQ(num.type(), KeyType::Numeric);
    EXPECT_EQ(num.length(), 12);
    const KeyExpression date = KeyExpression::parse(QStringLiteral("FECHA"), kFields);
    EXPECT_EQ(date.type(), KeyType::Date);
    EXPECT_EQ(date.length(), 8);
    // The stored text is also eight bytes long, so only this comparison shows that a bare date
    // gives an encoded key, not the text of DTOS().
    EXPECT_EQ(date.evaluate(rec), dateKey(QDate(2026, 3, 15)));
    EXPECT_TRUE(KeyExpression::parse(QStringLiteral("CODIGO"), kFields).isSingleField());
    EXPECT_EQ(KeyExpression::parse(QStringLiteral("FAMILIA+CODIGO"), kFields).fieldNames(),
              (QStringList{QStringLiteral("FAMILIA"), QStringLiteral("CODIGO")}));
}

// STR() rounds a number's decimal digits half away from zero, as the suite shows the number, not
// its binary value; a value that rounds to zero has no sign.
TEST(KeyExpression, StrRoundsTheShownDigitsHalfAwayFromZero)
{
    const QList<FieldDef> fields = {{QStringLiteral("VALOR"), FieldType::Numeric, 10, 3}};
    struct Case {
        const char *stored;
        const char *expression;
        QByteArray key;
    };
    // As a double, 2.675 lies slightly below its decimal value and would round to 2.67; working on
    // the shown digits gives 2.68. With one decimal, 9999.950 becomes 10000.0, seven characters
    // for a width of six, so the key is all asterisks.
    const Case cases[] = {
        {"     0.150", "STR(VALOR,6,1)", "   0.2"}, {"    -0.150", "STR(VALOR,6,1)", "  -0.2"},
        {"     2.675", "STR(VALOR,6,2)", "  2.68"}, {"    -2.675", "STR(VALOR,6,2)", " -2.68"},
        {"     1.005", "STR(VALOR,6,2)", "  1.01"}, {"     0.140", "STR(VALOR,6,1)", "   0.1"},
        {"    -0.040", "STR(VALOR,6,1)", "   0.0"}, {"    -0.400", "STR(VALOR,6)", "     0"},
        {"     2.500", "STR(VALOR,6)", "     3"},   {"    -2.500", "STR(VALOR)", "        -3"},
        {"  9999.950", "STR(VALOR,6,1)", "******"}, {"          ", "STR(VALOR,6,2)", "  0.00"},
    };
    for (const Case &c : cases) {
        const KeyExpression e = KeyExpression::parse(QString::fromLatin1(c.expression), fields);
        EXPECT_EQ(e.evaluate(QByteArray(" ") + c.stored), c.key) << c.stored << " " << c.expression;
    }
}

TEST(KeyExpression, BlankDatesAndNumbers)
{
    const QByteArray rec = record("1", "x", "F", "        ", "         ");
    EXPECT_EQ(KeyExpression::parse(QStringLiteral("DTOS(FECHA)"), kFields).evaluate(rec),
              QByteArray(8, ' '));
    EXPECT_EQ(KeyExpression::parse(QStringLiteral("FECHA"), kFields).evaluate(rec),
              dateKey(QDate()));
    // A blank number shares its key with a stored zero, so the index cannot tell them apart.
    EXPECT_EQ(KeyExpression::parse(QStringLiteral("IMPORTE"), kFields).evaluate(rec),
              numericKey(0));
}

TEST(KeyExpression, RejectsWhatItCannotIndex)
{
    const char *bad[] = {
        "", // empty
        "NOEXISTE", // unknown field
        "PAGADO", // logical field
        "CODIGO+IMPORTE", // numeric joined to text
        "FECHA+CODIGO", // date joined to text
        "UPPER(IMPORTE)", // UPPER of a number
        "DTOS(CODIGO)", // DTOS of text
        "STR(CODIGO)", // STR of text
        "LOWER(CODIGO)", // unknown function
        "UPPER(CODIGO", // missing parenthesis
        "CODIGO NOMBRE", // trailing text
        "STR(IMPORTE,30)", // width out of range
    };
    for (const char *e : bad) {
        try {
            KeyExpression::parse(QString::fromLatin1(e), kFields);
            // Reached only when parse() returns without throwing; the failure is recorded and the
            // loop goes on to the next expression.
            ADD_FAILURE() << "accepted: " << e;
        } catch (const EngineError &err) {
            EXPECT_FALSE(err.message().isEmpty());
        }
    }
}
