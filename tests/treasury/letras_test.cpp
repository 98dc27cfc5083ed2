// Amounts in words: each language's tables, genders, cents and the boundaries of its groups.
#include "treasury/letras.h"

#include "platform/text/numformat.h"

#include <gtest/gtest.h>

namespace {

// Checks the routines that write an amount in words, one for each of four languages, and the entry
// that picks one by language code. Fixed tables go through Comprobar, which calls the routine it
// is given and compares the whole text, and a second kind of table sets the same amounts side by
// side in the four languages. A long sweep then ties the words to the figures FormatoNumero
// prints, so that an amount cannot read one way in digits and another in letters. The tests share
// only constants and helpers, so they can run in any order.
constexpr TMoneda kNinguna = moNinguna;
constexpr TMoneda kPesetas = moPesetas;
constexpr TMoneda kEuros = moEuros;

// One row: importe is in units of the currency with the cents as decimals, and texto is the
// complete text expected, so a wrong capital, space or accent fails as well.
struct Caso {
    TMoneda moneda;
    double importe;
    const char *texto;
};

// The language routines have one signature, so a plain function pointer stands for any of them.
// EXPECT lets the loop go on after a mismatch, and one run reports all the rows that differ.
void Comprobar(QString (*rutina)(TMoneda, double), std::initializer_list<Caso> casos)
{
    for (const Caso &c : casos) {
        // Puts the amount and the currency into the failure message, because the check below has
        // the same source position for every row.
        SCOPED_TRACE(::testing::Message() << c.importe << " moneda " << int(c.moneda));
        // toStdString gives UTF-8, so the literals have to be stored as UTF-8 too for the accents
        // to match.
        EXPECT_EQ(rutina(c.moneda, c.importe).toStdString(), std::string(c.texto));
    }
}

// The number agrees with its noun: 21 gives Veintiún euros but Veintiuna pesetas, and 555 pesetas
// begins with Quinientas. Exactly 100 is Cien while 101 is Ciento un, and 1000 is Mil with no Un
// before it. When there are no whole units the cents carry the currency's name, as in Cincuenta
// céntimos de euro.
TEST(ImporteEnLetra, ReadsAmountsInCastilian)
{
    // The last rows cover the edges: zero is written out, the sign is dropped (-16.40 reads as
    // 16.40), and 0.999 rounds to 1.00, so the carry reaches the units and no cents are read.
    Comprobar(ImporteEnLetraCastellano,
              {
                  {kEuros, 1, "Un euro"},
                  {kPesetas, 1, "Una peseta"},
                  {kEuros, 21.21, "Veintiún euros con veintiún céntimos"},
                  {kPesetas, 21, "Veintiuna pesetas"},
                  {kEuros, 31, "Treinta y un euros"},
                  {kPesetas, 99, "Noventa y nueve pesetas"},
                  {kEuros, 0.50, "Cincuenta céntimos de euro"},
                  {kEuros, 0.01, "Un céntimo de euro"},
                  {kNinguna, 0.30, "Treinta céntimos"},
                  {kPesetas, 100, "Cien pesetas"},
                  {kEuros, 101, "Ciento un euros"},
                  {kEuros, 200, "Doscientos euros"},
                  {kPesetas, 555, "Quinientas cincuenta y cinco pesetas"},
                  {kEuros, 1000, "Mil euros"},
                  {kPesetas, 1001, "Mil una pesetas"},
                  {kEuros, 1001, "Mil un euros"},
                  {kPesetas, 200000, "Doscientas mil pesetas"},
                  {kEuros, 21000, "Veintiún mil euros"},
                  {kEuros, 1000000, "Un millón euros"},
                  {kEuros, 2000000, "Dos millones euros"},
                  {kPesetas, 2000000, "Dos millones pesetas"},
                  {kEuros, 1234567.89,
                   "Un millón doscientos treinta y cuatro mil quinientos sesenta y siete euros "
                   "con ochenta y nueve céntimos"},
                  {kNinguna, 12, "Doce"},
                  {kEuros, 0, "Cero euros"},
                  {kPesetas, 0, "Cero pesetas"},
                  {kNinguna, 0, "Cero"},
                  {kEuros, -16.40, "Dieciséis euros con cuarenta céntimos"},
                  {kEuros, 0.999, "Un euro"},
              });
}

// Here two also changes with the gender, alone and inside compounds: Dous euros, Dúas pesetas,
// Vintedúas, Duascentas. The cents are joined with "e" where Castilian has "con", and the plural
// of millón is millóns.
TEST(ImporteEnLetra, ReadsAmountsInGalician)
{
    Comprobar(ImporteEnLetraGallego,
              {
                  {kEuros, 2, "Dous euros"},
                  {kPesetas, 2, "Dúas pesetas"},
                  {kEuros, 0.01, "Un céntimo de euro"},
                  {kPesetas, 1, "Unha peseta"},
                  {kEuros, 1, "Un euro"},
                  {kEuros, 21, "Vinteún euros"},
                  {kPesetas, 22, "Vintedúas pesetas"},
                  {kEuros, 27, "Vintesete euros"},
                  {kEuros, 35.50, "Trinta e cinco euros e cincuenta céntimos"},
                  {kEuros, 100, "Cen euros"},
                  {kEuros, 101, "Cento un euros"},
                  {kPesetas, 200, "Duascentas pesetas"},
                  {kEuros, 250, "Douscentos cincuenta euros"},
                  {kPesetas, 500, "Cincocentas pesetas"},
                  {kEuros, 1000, "Mil euros"},
                  {kEuros, 1001, "Mil un euros"},
                  {kEuros, 1000000, "Un millón euros"},
                  {kEuros, 2000000, "Dous millóns euros"},
                  {kEuros, 0, "Cero euros"},
                  {kPesetas, 0, "Cero pesetas"},
              });
}

// Hyphens and elision are the points to keep: Vint-i-cinc, Dos-cents, and "d'euro" before a vowel
// against "de pesseta". The feminine reaches both halves of the hundreds, so 200 pesetas is
// Dues-centes.
TEST(ImporteEnLetra, ReadsAmountsInCatalan)
{
    Comprobar(ImporteEnLetraCatalan, {
                                         {kEuros, 25, "Vint-i-cinc euros"},
                                         {kPesetas, 1, "Una pesseta"},
                                         {kEuros, 0.50, "Cinquanta cèntims d'euro"},
                                         {kPesetas, 0.50, "Cinquanta cèntims de pesseta"},
                                         {kEuros, 1, "Un euro"},
                                         {kEuros, 21, "Vint-i-un euros"},
                                         {kPesetas, 22, "Vint-i-dues pessetes"},
                                         {kEuros, 45.01, "Quaranta-cinc euros amb un cèntim"},
                                         {kEuros, 100, "Cent euros"},
                                         {kEuros, 101, "Cent un euros"},
                                         {kEuros, 200, "Dos-cents euros"},
                                         {kPesetas, 200, "Dues-centes pessetes"},
                                         {kEuros, 1000, "Mil euros"},
                                         {kEuros, 1001, "Mil un euros"},
                                         {kEuros, 1000000, "Un milió euros"},
                                         {kEuros, 2000000, "Dos milions euros"},
                                         {kEuros, 0, "Zero euros"},
                                         {kPesetas, 0, "Zero pessetes"},
                                     });
}

// Word order is what sets Basque apart: one follows its noun (Euro bat, Milioi bat euro) while the
// other numbers precede it (Bi pezeta).
TEST(ImporteEnLetra, ReadsAmountsInBasque)
{
    // "eta" joins a thousand to a small remainder (1005 is Mila eta bost) but is left out before
    // an even hundred (2100 is Bi mila ehun). The cents keep the word euro even after whole euros,
    // as 35.01 shows.
    Comprobar(ImporteEnLetraEuskera,
              {
                  {kEuros, 1, "Euro bat"},
                  {kEuros, 1000, "Mila euro"},
                  {kEuros, 1005, "Mila eta bost euro"},
                  {kEuros, 35.01, "Hogeita hamabost euro eta euro zentimo bat"},
                  {kPesetas, 2, "Bi pezeta"},
                  {kEuros, 21, "Hogeita bat euro"},
                  {kEuros, 40, "Berrogei euro"},
                  {kEuros, 99, "Laurogeita hemeretzi euro"},
                  {kEuros, 100, "Ehun euro"},
                  {kEuros, 101, "Ehun eta bat euro"},
                  {kEuros, 1001, "Mila eta bat euro"},
                  {kEuros, 2100, "Bi mila ehun euro"},
                  {kEuros, 1000000, "Milioi bat euro"},
                  {kEuros, 2000000, "Bi milioi euro"},
                  {kEuros, 0.25, "Hogeita bost euro zentimo"},
                  {kNinguna, 0.01, "Zentimo bat"},
                  {kNinguna, 1, "Bat"},
                  {kEuros, 0, "Zero euro"},
                  {kPesetas, 0, "Zero pezeta"},
              });
}

// The words say the amount the figures show: half cents and near-halves read as their figures
// round them, in every language and currency.
TEST(ImporteEnLetra, WordsSayTheRoundedFigures)
{
    // Hides the outer Caso inside this test. The texts are filled by position, so the order
    // castellano, catalan, euskera, gallego must match the rows below.
    struct Caso {
        double importe;
        const char *castellano;
        const char *catalan;
        const char *euskera;
        const char *gallego;
    };
    // Amounts such as 1.005 and 2.675 have no exact double and are stored a little under the half
    // cent, so rounding the raw binary value would lose a cent. The large amount is just over
    // 2^26, where neighbouring doubles lie about 0.000000015 apart and the error is far greater
    // than near 1.
    const Caso casos[] = {
        {2.385, "Dos euros con treinta y nueve céntimos", "Dos euros amb trenta-nou cèntims",
         "Bi euro eta hogeita hemeretzi euro zentimo", "Dous euros e trinta e nove céntimos"},
        {1.005, "Un euro con un céntimo", "Un euro amb un cèntim", "Euro bat eta euro zentimo bat",
         "Un euro e un céntimo"},
        {0.995, "Un euro", "Un euro", "Euro bat", "Un euro"},
        {0.005, "Un céntimo de euro", "Un cèntim d'euro", "Euro zentimo bat", "Un céntimo de euro"},
        {-2.675, "Dos euros con sesenta y ocho céntimos", "Dos euros amb seixanta-vuit cèntims",
         "Bi euro eta hirurogeita zortzi euro zentimo", "Dous euros e sesenta e oito céntimos"},
        {21.215, "Veintiún euros con veintidós céntimos", "Vint-i-un euros amb vint-i-dos cèntims",
         "Hogeita bat euro eta hogeita bi euro zentimo", "Vinteún euros e vintedous céntimos"},
        {67108864.085,
         "Sesenta y siete millones ciento ocho mil ochocientos sesenta y cuatro euros con nueve "
         "céntimos",
         "Seixanta-set milions cent vuit mil vuit-cents seixanta-quatre euros amb nou cèntims",
         "Hirurogeita zazpi milioi ehun eta zortzi mila zortzirehun eta hirurogeita lau euro eta "
         "bederatzi euro zentimo",
         "Sesenta e sete millóns cento oito mil oitocentos sesenta e catro euros e nove céntimos"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(::testing::Message() << c.importe);
        EXPECT_EQ(ImporteEnLetraCastellano(kEuros, c.importe).toStdString(), c.castellano);
        EXPECT_EQ(ImporteEnLetraCatalan(kEuros, c.importe).toStdString(), c.catalan);
        EXPECT_EQ(ImporteEnLetraEuskera(kEuros, c.importe).toStdString(), c.euskera);
        EXPECT_EQ(ImporteEnLetraGallego(kEuros, c.importe).toStdString(), c.gallego);
    }
    // The rounding holds for pesetas with decimals too: 2.385 reads as 2.39.
    EXPECT_EQ(ImporteEnLetraCastellano(kPesetas, 2.385),
              QStringLiteral("Dos pesetas con treinta y nueve céntimos"));
    // Without a currency the units are feminine, as with pesetas: Una, not Un.
    EXPECT_EQ(ImporteEnLetraCastellano(kNinguna, 1.005), QStringLiteral("Una con un céntimo"));

    // Every half cent up to a thousand euros, and a spread of them up to ten million: the words of
    // the amount are those of its figures (FormatoNumero of the rounded amount, read back).
    QString (*const rutinas[])(TMoneda, double) = {ImporteEnLetraCastellano, ImporteEnLetraCatalan,
                                                   ImporteEnLetraEuskera, ImporteEnLetraGallego};
    // mitad counts half cents, 200 to the euro, and stays odd because it starts at 1 and both
    // steps are even; an even value would be a whole cent and test no rounding. Below 200000 (1000
    // euros) the step is 2, and beyond it 200000 plus a varying even amount, so the cents differ
    // from one sample to the next.
    for (qint64 mitad = 1; mitad < 2000000000;
         mitad += mitad < 200000 ? 2 : 200000 + 2 * (mitad % 7919)) {
        // Builds the decimal text with integers and only then converts it, so no arithmetic error
        // gets in. For mitad 477 the whole part is 2 and 77 * 5 is 385, giving "2.385"; adding
        // 1000 and cutting the first digit keeps the leading zeros, as in "005".
        const double importe = text::strToFloat(QString::number(mitad / 200) + u'.' +
                                                QString::number(1000 + mitad % 200 * 5).mid(1));
        // Rounds first and formats afterwards, the path the words are compared with.
        const QString cifras = FormatoNumero(kEuros, RedondearImporte(kEuros, importe));
        // A second formatter must give the same figures from the unrounded amount, or the
        // comparison below would rest on a wrong reference.
        ASSERT_EQ(cifras, text::formatFixed(importe, 2, true)) << importe;
        // Reading the figures back gives an amount already at whole cents, so both calls must
        // agree if the routine rounds as the figures do.
        for (auto rutina : rutinas)
            ASSERT_EQ(rutina(kEuros, importe), rutina(kEuros, TextoAReal(cifras))) << importe;
    }
}

TEST(ImporteEnLetra, TheLanguageChoosesTheRoutine)
{
    // One variable serves all the calls, so each result replaces the one before, and the last
    // check depends on what the call before it left there.
    QString texto;
    // The sign is dropped by this way in as well.
    ImporteEnLetra(kEuros, texto, -25, LetrasCatalan);
    EXPECT_EQ(texto, QStringLiteral("Vint-i-cinc euros"));
    ImporteEnLetra(kEuros, texto, 1, LetrasEuskera);
    EXPECT_EQ(texto, QStringLiteral("Euro bat"));
    ImporteEnLetra(kPesetas, texto, 2, LetrasGallego);
    EXPECT_EQ(texto, QStringLiteral("Dúas pesetas"));
    ImporteEnLetra(kEuros, texto, 1, LetrasCastellano);
    EXPECT_EQ(texto, QStringLiteral("Un euro"));
    // 4 is none of the language codes used above. The text must still be that of the call before,
    // not empty and not Siete euros.
    ImporteEnLetra(kEuros, texto, 7, 4);
    EXPECT_EQ(texto, QStringLiteral("Un euro")); // an unknown language leaves the text alone
}

} // namespace
