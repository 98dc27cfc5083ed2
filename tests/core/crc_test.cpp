// The stored texts of access passwords: the older CRC text, the salted hash that replaces it, and
// the damaged texts that must open nothing.
#include "core/crc.h"

#include "core/estructuras.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(TextoCRC, GivesTheEightDigitsOfOlderDataLeastSignificantFirst)
{
    struct Caso {
        const char *texto, *esperado, *porque;
    } casos[] = {
        {"abc", "0D8956AC", "the text older data shows for abc"},
        {"", "", "no password"},
        {"    ", "", "blanks only are no password"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TextoCRC(QString::fromUtf8(c.texto)), QString::fromLatin1(c.esperado))
            << c.porque;
    EXPECT_NE(TextoCRC(QStringLiteral(" ABC")), TextoCRC(QStringLiteral("ABC")));
    EXPECT_NE(TextoCRC(QStringLiteral("ABC")), TextoCRC(QStringLiteral("abc")));
}

TEST(TextoClave, IsASaltedHashThatFitsTheFieldAndOnlyTheSamePasswordOpens)
{
    const QString a = TextoClave(QStringLiteral("SECRETO"));
    const QString b = TextoClave(QStringLiteral("SECRETO"));
    EXPECT_NE(a, b); // a fresh salt each time
    EXPECT_LE(a.size(), AnchoClave);
    EXPECT_TRUE(a.startsWith(QStringLiteral("PBKDF2-SHA256$200000$"))) << a.toStdString();
    EXPECT_FALSE(a.contains(QStringLiteral("SECRETO")));
    EXPECT_FALSE(EsTextoAntiguo(a));
    EXPECT_TRUE(ClaveCorrecta(QStringLiteral("SECRETO"), a));
    EXPECT_TRUE(ClaveCorrecta(QStringLiteral("SECRETO"), b));
    EXPECT_TRUE(ClaveCorrecta(QStringLiteral("SECRETO"), a + QStringLiteral("   "))); // padded
    EXPECT_FALSE(ClaveCorrecta(QStringLiteral("SECRETA"), a));
    EXPECT_FALSE(ClaveCorrecta(QStringLiteral("secreto"), a));
    EXPECT_FALSE(ClaveCorrecta(QString(), a));
    EXPECT_EQ(TextoClave(QStringLiteral("   ")), QString()); // blanks: no password
}

TEST(ClaveCorrecta, AcceptsTheOlderCrcTextAndAnythingWithoutPassword)
{
    EXPECT_TRUE(EsTextoAntiguo(TextoCRC(QStringLiteral("ABC"))));
    EXPECT_TRUE(ClaveCorrecta(QStringLiteral("ABC"), TextoCRC(QStringLiteral("ABC"))));
    EXPECT_FALSE(ClaveCorrecta(QStringLiteral("ABD"), TextoCRC(QStringLiteral("ABC"))));
    EXPECT_TRUE(ClaveCorrecta(QStringLiteral("CUALQUIERA"), QStringLiteral("   ")));
    EXPECT_FALSE(EsTextoAntiguo(QString()));
}

TEST(ClaveCorrecta, ADamagedStoredTextOpensNothing)
{
    const QStringList partes = TextoClave(QStringLiteral("X")).split(u'$');
    ASSERT_EQ(partes.size(), 4);
    const auto con = [&](int i, const QString &v) {
        QStringList p = partes;
        p[i] = v;
        return p.join(u'$');
    };
    struct Caso {
        QString almacenado;
        const char *porque;
    } casos[] = {
        {con(0, QStringLiteral("PBKDF2-SHA1")), "another scheme"},
        {con(1, QStringLiteral("0")), "no iterations"},
        {con(1, QStringLiteral("-5")), "negative iterations"},
        {con(1, QStringLiteral("999999999")), "iterations that would hang the window"},
        {con(1, QStringLiteral("abc")), "iterations that are no number"},
        {con(2, QString()), "no salt"},
        {con(2, QStringLiteral("***")), "a salt that is no Base64"},
        {con(3, partes[3].left(10)), "a key cut short, as a narrower field would leave it"},
        {partes.mid(0, 3).join(u'$'), "a part missing"},
        {partes.join(u'$') + QStringLiteral("$x"), "a part too many"},
        {QStringLiteral("1234567"), "seven characters: neither text"},
    };
    for (const auto &c : casos)
        EXPECT_FALSE(ClaveCorrecta(QStringLiteral("X"), c.almacenado)) << c.porque;
}

} // namespace
