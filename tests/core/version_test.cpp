// The suite's version and the data root's version file: the workstation update rule and what a
// damaged or missing file reads as.
#include "core/version.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(VersionMasNueva, OnlyAHigherMinorOrReleaseOfTheSameMajorIsNewer)
{
    struct Caso {
        TVersion servidor, local;
        bool nueva;
    };
    const Caso casos[] = {
        {{5, 10, 0}, {5, 9, 3}, true}, // minor higher
        {{5, 9, 4}, {5, 9, 3}, true}, // release higher
        {{5, 9, 3}, {5, 9, 3}, false}, // the same
        {{6, 0, 0}, {5, 9, 3}, false}, // another major never updates
        {{5, 8, 9}, {5, 9, 0}, false}, // older
        {{0, 0, 0}, {5, 0, 0}, false}, // no version file
    };
    for (const Caso &c : casos)
        EXPECT_EQ(VersionMasNueva(c.servidor, c.local), c.nueva)
            << c.servidor.Mayor << '.' << c.servidor.Menor << '.' << c.servidor.Revision;
}

TEST(LeerVersionRaiz, ReadsTheFileInAnyLetterCaseAndAnythingElseAsZero)
{
    QTemporaryDir carpeta;
    EXPECT_EQ(LeerVersionRaiz(carpeta.path()), TVersion{});
    struct Caso {
        const char *nombre;
        QByteArray bytes;
        TVersion version;
    };
    const Caso casos[] = {
        {"QUANTORIA.VER", TextoVersionRaiz({5, 9, 3}), {5, 9, 3}},
        {"quantoria.ver", "5.10.0\r\n", {5, 10, 0}},
        {"QUANTORIA.VER", "5.9", {}},
        {"QUANTORIA.VER", "cinco", {}},
        {"QUANTORIA.VER", "", {}},
        {"QUANTORIA.VER", QByteArray("\xff\xfe\x00\x01", 4), {}},
    };
    for (const Caso &c : casos) {
        for (const QString &f : QDir(carpeta.path()).entryList(QDir::Files))
            QFile::remove(carpeta.filePath(f));
        QFile f(carpeta.filePath(QString::fromLatin1(c.nombre)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(LeerVersionRaiz(carpeta.path()), c.version) << c.bytes.toStdString();
    }
    EXPECT_EQ(TextoVersionRaiz({5, 9, 3}), QByteArray("5.9.3\n"));
}

} // namespace
