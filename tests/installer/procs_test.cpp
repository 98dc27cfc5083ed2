// The installer's system set-up: folders, versions, copies that never go back to an older file,
// the letters of the shared registry keys and the launchers of the desktop's menu.
#include "installer/procs.h"

#include "installer/raizdatos.h"
#include "installer/registroinstalacion.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty result as an empty file. Copias::Version
// relies on this to start a manifest that does not exist yet.
QByteArray Leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders and replaces any earlier content. The file is closed, and so flushed,
// when the function returns. A failed ASSERT here leaves this helper but not the test that called
// it.
void Escribir(const QString &ruta, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(NormalizarCarpeta, TrimsAndAddsOrRemovesTheTrailingSlash)
{
    struct Caso {
        const char *ruta;
        bool barra;
        const char *esperada;
    } casos[] = {
        {"  /  ", false, "/"}, // the root keeps its slash
        {"/srv/Datos/", false, "/srv/Datos"},
        {"/srv/Datos//", false, "/srv/Datos"},
        {"/srv/Datos", true, "/srv/Datos/"},
        {"/srv/Datos/", true, "/srv/Datos/"},
        {" /opt/Verozera\\QN5\\ ", false, "/opt/Verozera/QN5"},
        {"", true, ""},
        {"   ", false, ""},
    };
    // A blank path stays empty even when a slash is asked for, so a missing folder name can never
    // turn into "/", the root of the file system. Backslashes become slashes before the result is
    // compared.
    for (const Caso &c : casos)
        EXPECT_EQ(NormalizarCarpeta(QString::fromUtf8(c.ruta), c.barra),
                  QString::fromUtf8(c.esperada))
            << "'" << c.ruta << "' " << c.barra;
}

TEST(CompararVersiones, TheFirstDifferingComponentDecides)
{
    struct Caso {
        TVersionFichero a, b;
        int signo;
    } casos[] = {
        {{5, 0, 0, 0}, {5, 0, 0, 0}, 0},   {{5, 9, 3, 0}, {5, 9, 0, 0}, 1},
        {{5, 9, 0, 0}, {5, 10, 0, 0}, -1}, {{4, 99, 99, 99}, {5, 0, 0, 0}, -1},
        {{5, 0, 0, 2}, {5, 0, 0, 1}, 1},
    };
    for (const Caso &c : casos) {
        const int r = CompararVersiones(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so CompararVersiones is free to return any positive or
        // negative number.
        EXPECT_EQ((r > 0) - (r < 0), c.signo);
    }
}

// Gives each test a source folder "de" and a target folder "a". Versions are not read from the
// program files themselves but from a manifest in the same folder, so a test sets a file's version
// by adding an entry there.
class Copias : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        de = tmp.filePath(u"de"_qs);
        a = tmp.filePath(u"a"_qs);
        QDir().mkpath(de);
        QDir().mkpath(a);
    }
    void Version(const QString &carpeta, const QString &nombre, const char *version)
    {
        // Reads the whole manifest and writes it back with one more section, so entries of other
        // files survive. Calling it twice for one name in one folder would leave two sections with
        // the same heading.
        Escribir(FicheroManifiesto(carpeta), Leer(FicheroManifiesto(carpeta)) + "[" +
                                                 nombre.toUtf8() + "]\nVersión=" + version +
                                                 "\nDescripción=Zidividir 5\n");
    }
    QTemporaryDir tmp;
    QString de, a;
};

TEST_F(Copias, CopiarSiMasRecienteNeverReplacesANewerProgramAndAlwaysCopiesOtherFiles)
{
    struct Caso {
        const char *porque;
        const char *versionOrigen; // null: not versioned
        const char *versionDestino; // null: no target
        bool copia;
    } casos[] = {
        {"an older program stays out", "5.0.0.0", "5.1.0.0", false},
        {"a newer program goes in", "5.2.0.0", "5.1.0.0", true},
        {"the same version goes in", "5.1.0.0", "5.1.0.0", true},
        {"a program with no target goes in", "5.0.0.0", nullptr, true},
        {"a file that is not versioned is always copied", nullptr, "9.0.0.0", true},
    };
    int n = 0;
    for (const Caso &c : casos) {
        // Every case gets a new name, programa1 to programa5, because the folders and manifests
        // are shared and an entry left by one case would otherwise decide the next.
        const QString nombre = QStringLiteral("programa%1").arg(++n);
        Escribir(QDir(de).filePath(nombre), "nuevo");
        if (c.versionOrigen)
            Version(de, nombre, c.versionOrigen);
        if (c.versionDestino) {
            Escribir(QDir(a).filePath(nombre), "instalado");
            Version(a, nombre, c.versionDestino);
        }
        EXPECT_TRUE(CopiarSiMasReciente(de, a, nombre, true)) << c.porque;
        EXPECT_EQ(Leer(QDir(a).filePath(nombre)),
                  c.copia ? QByteArray("nuevo") : QByteArray("instalado"))
            << c.porque;
        EXPECT_FALSE(QFile::exists(QDir(de).filePath(nombre))) << c.porque << ": source kept";
    }
    // The manifest entry travels with a copied program.
    Escribir(QDir(de).filePath(u"quantoria"_qs), "q");
    Version(de, u"quantoria"_qs, "5.3.0.1");
    ASSERT_TRUE(CopiarSiMasReciente(de, a, u"quantoria"_qs, false));
    // The version is looked up in the manifest of the target folder, so this passes only if the
    // copy added the entry there as well.
    EXPECT_EQ(VersionFichero(QDir(a).filePath(u"quantoria"_qs)), (TVersionFichero{5, 3, 0, 1}));
    EXPECT_EQ(DescripcionFichero(QDir(a).filePath(u"quantoria"_qs)), u"Zidividir 5"_qs);
}

TEST_F(Copias, AMissingSourceOrAFailedCopyKeepsTheSource)
{
    EXPECT_FALSE(CopiarSiMasReciente(de, a, u"nohay"_qs, true));

    Escribir(QDir(de).filePath(u"fichero"_qs), "valioso");
    // A folder stands where the copy should go: the copy fails and the source must stay.
    QDir().mkpath(QDir(a).filePath(u"fichero/dentro"_qs));
    EXPECT_FALSE(CopiarSiMasReciente(de, a, u"fichero"_qs, true));
    // The source may be deleted only after the copy has succeeded. Removing it earlier would lose
    // the only copy of the file.
    EXPECT_EQ(Leer(QDir(de).filePath(u"fichero"_qs)), QByteArray("valioso"));
    EXPECT_TRUE(QFileInfo(QDir(a).filePath(u"fichero"_qs)).isDir());
}

TEST_F(Copias, TheManifestGivesVersionsDescriptionsAndThePackagesThatAreMissing)
{
    Escribir(FicheroManifiesto(de), "[quantoria]\nVersión=5.0.0.7\nDescripción=Zidividir 5\n"
                                    "Paquetes=coreutils paquete-que-no-hay-en-debian\n"
                                    "[libzareroz.so]\nVersión=5.1\nPaquetes=coreutils\n"
                                    "[roto]\nVersión=cinco\n");
    EXPECT_EQ(VersionFichero(QDir(de).filePath(u"quantoria"_qs)), (TVersionFichero{5, 0, 0, 7}));
    // Components that are not given count as zero, so "5.1" reads as 5.1.0.0.
    EXPECT_EQ(VersionFichero(QDir(de).filePath(u"libzareroz.so"_qs)),
              (TVersionFichero{5, 1, 0, 0}));
    // A version that is not a number gives all zeros, and the file then counts as not versioned
    // even though the manifest has a section for it.
    EXPECT_EQ(VersionFichero(QDir(de).filePath(u"roto"_qs)), (TVersionFichero{0, 0, 0, 0}));
    EXPECT_FALSE(FicheroVersionado(QDir(de).filePath(u"roto"_qs)));
    EXPECT_EQ(DescripcionFichero(QDir(de).filePath(u"quantoria"_qs)), u"Zidividir 5"_qs);
    // The skip stands after the version checks so that those still run on systems without dpkg.
    if (QStandardPaths::findExecutable(u"dpkg-query"_qs).isEmpty())
        GTEST_SKIP() << "no dpkg-query here";
    // coreutils is named by two sections and is installed, so it must not appear. The result holds
    // just the package that does not exist.
    EXPECT_EQ(PaquetesQueFaltan(de), QStringList{u"paquete-que-no-hay-en-debian"_qs});
}

// Keeps the registry store in a temporary file. The tests work on the "Flags" value of a shared
// key, where each letter stands for one product using it and Q is the letter of this one.
class Letras : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        reg::Registry::setStoreFiles(tmp.filePath(u"registro.reg"_qs), {});
    }
    void TearDown() override { reg::Registry::setStoreFiles({}, {}); }
    void Clave(const QString &clave, const QString &flags, bool conSubclave)
    {
        reg::Registry r(reg::RootKey::LocalMachine);
        // Creates the key when it is missing and sets its flags again when it is there. Subkeys
        // made by an earlier call stay.
        ASSERT_TRUE(r.openKey(clave, true));
        ASSERT_TRUE(r.writeString(u"Flags"_qs, flags));
        if (conSubclave) {
            // Opening the subkey moves the registry object to it, so Flags has to be written
            // before this step.
            ASSERT_TRUE(r.openKey(clave + u"\\Sub"_qs, true));
        }
    }
    QTemporaryDir tmp;
};

TEST_F(Letras, TheKeyGoesOnlyWhenNoOtherProductIsLeft)
{
    const QString clave = u"\\SOFTWARE\\Verozera\\AEAT"_qs;
    reg::Registry r(reg::RootKey::LocalMachine);

    Clave(clave, u"QS"_qs, false);
    // "QS" holds two letters. Without the product's own Q one is left, so the count is 1.
    EXPECT_EQ(ContarOtrosProductos(r, clave), 1);
    // False because S still uses the key. Q is taken out and the key stays with "S".
    EXPECT_FALSE(QuitarLetraProducto(r, clave, false));
    ASSERT_TRUE(r.openKey(clave, false));
    EXPECT_EQ(r.readString(u"Flags"_qs), u"S"_qs);
    r.closeKey();

    Clave(clave, u"Q"_qs, true);
    EXPECT_EQ(ContarOtrosProductos(r, clave), 0);
    // True says that no other product is left, even when the key itself has to stay because of its
    // subkey. The last argument set to true deletes it with everything below.
    EXPECT_TRUE(QuitarLetraProducto(r, clave, false));
    EXPECT_TRUE(r.keyExists(clave)) << "kept for its subkey";
    Clave(clave, u"Q"_qs, true);
    EXPECT_TRUE(QuitarLetraProducto(r, clave, true));
    EXPECT_FALSE(r.keyExists(clave)) << "forced";

    EXPECT_EQ(ContarOtrosProductos(r, clave), 0) << "missing key";
    // A missing key also gives false, so that result alone does not mean that another product
    // remains.
    EXPECT_FALSE(QuitarLetraProducto(r, clave, false));
    AnadirLetraProducto(r, clave);
    EXPECT_FALSE(r.keyExists(clave)) << "adding never creates the key";

    Clave(clave, u"S"_qs, false);
    AnadirLetraProducto(r, clave);
    AnadirLetraProducto(r, clave);
    ASSERT_TRUE(r.openKey(clave, false));
    EXPECT_EQ(r.readString(u"Flags"_qs), u"SQ"_qs) << "added once";
    // An empty name means the key that the registry object has open, so this depends on the
    // openKey above. "SQ" without Q leaves 1.
    EXPECT_EQ(ContarOtrosProductos(r, QString()), 1) << "the open key";
}

TEST(Lanzador, PassesTheDesktopFileValidatorAndIsRecorded)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString programa = tmp.filePath(u"Verozera/QN5/quantoria"_qs);
    // The program file has to exist first, since a launcher is written only for a program that is
    // there.
    Escribir(programa, "#!/bin/sh\n");
    const QString aplicaciones = tmp.filePath(u"applications"_qs);
    TRegistroInstalacion registro;
    // The description has quotes, a percent sign and accented letters, so the validator run below
    // also covers how such text is written.
    CrearLanzador({u"quantoria"_qs, u"Zidividir 5"_qs, programa,
                   u"Gestión de \"facturas\" y 100% almacén"_qs, u"applications-office"_qs},
                  aplicaciones, &registro);
    CrearLanzador({u"resguardo"_qs, u"Copias de seguridad"_qs, tmp.filePath(u"nohay"_qs), {}, {}},
                  aplicaciones, &registro);
    const QString lanzador = QDir(aplicaciones).filePath(u"quantoria-quantoria.desktop"_qs);
    ASSERT_TRUE(QFile::exists(lanzador));
    EXPECT_FALSE(QFile::exists(QDir(aplicaciones).filePath(u"quantoria-resguardo.desktop"_qs)))
        << "no launcher for a program that is not there";
    // The launcher, and the folder it made for it.
    ASSERT_EQ(registro.Elementos().size(), 2);
    // The folder is recorded before the launcher inside it, and the order is part of what is
    // checked.
    EXPECT_EQ(registro.Elementos()[0],
              (TElementoInstalado{TElementoInstalado::Tipo::Carpeta, aplicaciones, {}}));
    EXPECT_EQ(registro.Elementos()[1],
              (TElementoInstalado{TElementoInstalado::Tipo::Lanzador, lanzador, {}}));

    // The checks above need no outside tool, so they have already run when the test is skipped
    // here.
    const QString validador = QStandardPaths::findExecutable(u"desktop-file-validate"_qs);
    if (validador.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup installs it)";
    Escribir(QDir(aplicaciones).filePath(u"quantoria-zidividir5.directory"_qs),
             TextoDirectorioMenu().toUtf8());
    for (const QString &f :
         {lanzador, QDir(aplicaciones).filePath(u"quantoria-zidividir5.directory"_qs)}) {
        QProcess p;
        p.start(validador, {f});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QByteArray salida = p.readAllStandardOutput() + p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), 0) << salida.constData();
        // The validator can print warnings and still exit with 0, so its output has to be empty
        // too.
        EXPECT_TRUE(salida.trimmed().isEmpty()) << salida.constData();
    }
}

} // namespace
