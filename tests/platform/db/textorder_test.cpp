// The engine's text order in public (sorttable.h): what a walk of a character tag would give,
// without walking it.
#include "platform/db/sorttable.h"

#include "dbtest.h"

#include <algorithm>

namespace {

using namespace dbtest;

// A walk of the NOMBRE tag is the reference for two in-memory sorts of the same names: one calls
// compareTextKeys on each pair, the other compares the results of textSortKey. Both must reproduce
// the walk, so the two functions also have to agree with each other.
TEST(TextOrder, TextsSortAsTheTagWalksThem)
{
    QTemporaryDir dir;
    db::TableLayout l = clientLayout();
    l.indexes = {{QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE")}};
    db::createTable(dir.path(), l);
    const QStringList nombres = {
        QStringLiteral("gomez"),   QStringLiteral("Gómez"),  QStringLiteral("GOMEZ"),
        QStringLiteral("Ñandú"),   QStringLiteral("Nube"),   QStringLiteral("Oso"),
        QStringLiteral("  Alba"),  QStringLiteral("12 Sur"), QStringLiteral("álvarez"),
        QStringLiteral("Alvarez"), QStringLiteral(""),       QStringLiteral("Zoe €")};
    db::Table t;
    t.open(dir.path(), QStringLiteral("CLIENTE"), QStringLiteral("NOMBRE"));
    for (const QString &n : nombres)
        addClient(t, QStringLiteral("X"), n);
    QStringList walk;
    for (t.first(); !t.eof(); t.next())
        walk << t.fieldByName(QStringLiteral("NOMBRE")).asString();

    QStringList porComparacion = nombres, porClave = nombres;
    std::stable_sort(
        porComparacion.begin(), porComparacion.end(),
        [](const QString &a, const QString &b) { return db::compareTextKeys(a, b, 40) < 0; });
    // The keys are compared with plain <, so the key itself has to carry the whole order, accents
    // and blanks included.
    std::stable_sort(porClave.begin(), porClave.end(), [](const QString &a, const QString &b) {
        return db::textSortKey(a, 40) < db::textSortKey(b, 40);
    });
    // The names are compared as written, with no cut: each is shorter than 40, and "  Alba" must
    // come back with its leading blanks.
    EXPECT_EQ(porComparacion, walk);
    EXPECT_EQ(porClave, walk);
}

TEST(TextOrder, BothLevelsOfTheOrderAndTheKeyWidth)
{
    EXPECT_EQ(db::compareTextPrimary(QStringLiteral("Gómez"), QStringLiteral("GOMEZ")), 0);
    EXPECT_NE(db::compareTextKeys(QStringLiteral("Gómez"), QStringLiteral("GOMEZ"), 10), 0);
    // By base letters alone NANDU would come before NUBE; this order holds only because Ñ counts
    // as a letter after N.
    EXPECT_LT(db::compareTextKeys(QStringLiteral("Nube"), QStringLiteral("Ñandú"), 10), 0);
    EXPECT_EQ(db::compareTextKeys(QStringLiteral("abc"), QStringLiteral("abc   "), 6), 0)
        << "keys are blank-padded to the width";
    EXPECT_EQ(db::compareTextKeys(QStringLiteral("abcdef"), QStringLiteral("abcxyz"), 3), 0)
        << "and cut to it";
}

} // namespace
