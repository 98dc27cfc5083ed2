// Texts compared outside a table list exactly as a character tag lists them.
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/db/textkey.h"
#include "tests/platform/db/dbtest.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace dbtest;

// Twenty short names go into a table with a tag on NOMBRE, and walking that tag gives the
// reference list. The same names, cut and sorted in memory with compareTextKeys, must come out in
// the same order. Field, cut and comparison all use a width of 10, because a different width in
// one of them would compare other texts than the tag holds.
TEST(TextKey, SortsTextsAsTheTagOfTheirWidthWalksThem)
{
    const QStringList nombres = {
        QStringLiteral("NUÑEZ"),      QStringLiteral("NUNEZ"),   QStringLiteral("NUOVO"),
        QStringLiteral("Ñandú"),      QStringLiteral("ñandu"),   QStringLiteral("OBRAS"),
        QStringLiteral("ZAPATA"),     QStringLiteral("álvarez"), QStringLiteral("ALVAREZ"),
        QStringLiteral("AB"),         QStringLiteral("A B"),     QStringLiteral("A1"),
        QStringLiteral("ÇELIK"),      QStringLiteral("CELIK"),   QStringLiteral("D´ORS"),
        QStringLiteral("D'ORS"),      QStringLiteral("DORS"),    QStringLiteral("ABCDEFGHIJ_CUT"),
        QStringLiteral("ABCDEFGHIJ"), QStringLiteral(""),
    };
    QTemporaryDir dir;
    db::TableLayout l = clientLayout();
    l.fields[1] = C("NOMBRE", 10);
    l.indexes = {{QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE")}};
    db::createTable(dir.path(), l);
    db::Table t;
    t.open(dir.path(), QStringLiteral("CLIENTE"), QStringLiteral("NOMBRE"));
    for (const QString &n : nombres)
        addClient(t, QString(), n);
    QStringList porEtiqueta;
    for (t.first(); !t.eof(); t.next())
        porEtiqueta << t.fieldByName(QStringLiteral("NOMBRE")).asString();

    QStringList ordenados;
    // Mirrors what the table gives back: "ABCDEFGHIJ_CUT" is read as "ABCDEFGHIJ", so the uncut
    // names could never equal the walk.
    for (const QString &n : nombres)
        ordenados << n.left(10).trimmed();
    // Stable, so texts that compare equal stay in the order they were added.
    std::stable_sort(ordenados.begin(), ordenados.end(), [](const QString &a, const QString &b) {
        return db::compareTextKeys(a, b, 10) < 0;
    });
    EXPECT_EQ(ordenados, porEtiqueta);
    EXPECT_EQ(
        db::compareTextKeys(QStringLiteral("ABCDEFGHIJ_CUT"), QStringLiteral("ABCDEFGHIJ"), 10), 0);
    EXPECT_EQ(db::compareTextKeys(QStringLiteral("ANA "), QStringLiteral("ANA"), 10), 0);
    EXPECT_LT(db::compareTextKeys(QStringLiteral("NUNEZ"), QStringLiteral("NUÑEZ"), 10), 0);
    // Together with the line above, this places Ñ after N and before O at the third letter.
    EXPECT_LT(db::compareTextKeys(QStringLiteral("NUÑEZ"), QStringLiteral("NUOVO"), 10), 0);
}
