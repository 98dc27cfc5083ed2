// The backup program's setting: its command line, the last folder of each company, the removable
// disks mounted and the names it shows.
#include "backup/programa.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace resguardo;

TEST(LeerOrden, OnlyALowerCaseHOrRWithACodeIsAnOrder)
{
    struct Caso {
        QStringList argumentos;
        Orden::Tipo tipo;
    };
    // Each refused case breaks one condition: an upper-case letter, a missing code, no arguments,
    // an unknown letter.
    const Caso casos[] = {
        {{"h", "00003"}, Orden::Hacer},
        {{"r", "00003"}, Orden::Restaurar},
        {{"H", "00003"}, Orden::Ninguna},
        {{"h"}, Orden::Ninguna},
        {{}, Orden::Ninguna},
        {{"x", "00003"}, Orden::Ninguna},
    };
    for (const Caso &c : casos) {
        const Orden o = LeerOrden(c.argumentos);
        EXPECT_EQ(o.tipo, c.tipo) << qPrintable(c.argumentos.join(' '));
        // The code is compared for real orders alone; what it holds after Ninguna is left open.
        if (c.tipo != Orden::Ninguna)
            EXPECT_EQ(o.codigo, "00003");
    }
}

TEST(UltimaCarpeta, IsKeptPerCompanyInTheDataRoot)
{
    QTemporaryDir raiz;
    // Nothing has been saved yet, so the last argument comes back as the default.
    EXPECT_EQ(LeerUltimaCarpeta(raiz.path(), "00003", "/media"), "/media");
    QString error;
    ASSERT_TRUE(GuardarUltimaCarpeta(raiz.path(), "00003", "/srv/copias/00003", &error))
        << qPrintable(error);
    ASSERT_TRUE(GuardarUltimaCarpeta(raiz.path(), "00005", "/media/usb", &error));
    EXPECT_EQ(LeerUltimaCarpeta(raiz.path(), "00003", "/media"), "/srv/copias/00003");
    EXPECT_EQ(LeerUltimaCarpeta(raiz.path(), "00005", "/media"), "/media/usb");
    // "(Crea" is what the first five characters of the "(Crear nueva empresa...)" entry give where
    // a code is expected. Nothing is saved under it, so the default applies.
    EXPECT_EQ(LeerUltimaCarpeta(raiz.path(), "(Crea", "/media"), "/media");
    EXPECT_TRUE(QFile::exists(raiz.path() + "/Resguardo.INI"));
}

TEST(DiscosExtraibles, CountsMediaWhosePartitionOrDiskIsRemovable)
{
    QTemporaryDir sys;
    // Builds a small copy of the system's block device tree: the removable flag lies in the disk's
    // folder, the partition is a folder inside it, and a link with the device's name points to
    // whichever is mounted. For sdb1 the flag is thus found one level above the link's target.
    const auto dispositivo = [&](const QString &disco, const char *removible,
                                 const QString &particion = {}) {
        QDir().mkpath(sys.path() + "/devices/" + disco + "/" + particion);
        QFile f(sys.path() + "/devices/" + disco + "/removable");
        f.open(QIODevice::WriteOnly);
        f.write(removible);
        const QString nombre = particion.isEmpty() ? disco : particion;
        QFile::link(sys.path() + "/devices/" + disco + "/" + particion, sys.path() + "/" + nombre);
    };
    dispositivo("sda", "0", "sda1");
    dispositivo("sdb", "1", "sdb1");
    dispositivo("sr0", "1");
    // Mount tables write a space as the octal escape \040, which must be undone for the path to
    // exist. sda1 drops out by its flag of 0 and proc because it is no device.
    const QString montajes = "/dev/sda1 / ext4 rw 0 0\n"
                             "proc /proc proc rw 0 0\n"
                             "/dev/sdb1 /media/ana/MI\\040USB vfat rw 0 0\n"
                             "/dev/sr0 /media/cd iso9660 ro 0 0\n";
    EXPECT_EQ(DiscosExtraibles(montajes, sys.path()),
              QStringList({"/media/ana/MI USB", "/media/cd"}));
}

TEST(ElegirDisco, TakesTheChosenMountPointElseTheOnlyOne)
{
    // The final slash does not count when comparing. With no match a single disk is taken, while
    // two disks or none give an empty text instead of a guess.
    EXPECT_EQ(ElegirDisco("/media/b/", {"/media/a", "/media/b"}), "/media/b");
    EXPECT_EQ(ElegirDisco("/srv", {"/media/a"}), "/media/a");
    EXPECT_EQ(ElegirDisco("/srv", {"/media/a", "/media/b"}), "");
    EXPECT_EQ(ElegirDisco("/media/a", {}), "");
}

TEST(NombreVisible, ShowsUpperCaseNamesWithOnlyTheirFirstLetterUp)
{
    EXPECT_EQ(NombreVisible("CLIENTE.DBF"), "Cliente.dbf");
    // A name that already has lower-case letters is left alone. In "0001.FMT" the first character
    // is a digit, so no letter stays upper case.
    EXPECT_EQ(NombreVisible("Empresa.ini"), "Empresa.ini");
    EXPECT_EQ(NombreVisible("0001.FMT"), "0001.fmt");
    EXPECT_EQ(NombreVisible(""), "");
}
