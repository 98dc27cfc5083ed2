// The steps of an installation after the copy: keys, the program INI, a server's data, launchers;
// system-wide into folders a test chooses, per user as prepararquantoria does it.
#include "installer/instalacion.h"

#include "core/claves.h"
#include "core/iniprograma.h"
#include "core/version.h"
#include "installer/registroinstalacion.h"
#include "platform/registry/regfile.h"
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"
#include "treasury/enlacezareroz.h"

#include <QFileInfo>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so its absence shows up in the caller's comparison.
QByteArray Leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every key and value of a store file, "key|name=value", with the folder raiz written as "~".
QStringList Claves(const QString &fichero, const QString &raiz)
{
    const reg::RegDocument doc = reg::readRegFile(fichero).document;
    QStringList lineas;
    // Each key also gets a line of its own, so a key without values still counts in a comparison.
    // Writing the root as "~" lets stores made under different folders be compared:
    // "/tmp/a/casa/.config" and "/tmp/a/otra/.config" both become "~/.config".
    for (const QString &k : doc.keys()) {
        lineas << k;
        for (const reg::RegValue &v : doc.values(reg::foldKey(k)))
            lineas << k + u'|' + v.name + u'=' + QString(v.text).replace(raiz, u"~"_qs);
    }
    // Sorted, so the order in which keys were written makes no difference.
    lineas.sort();
    return lineas;
}

// Relative paths of the files, sorted so that two trees compare as lists. Empty folders and files
// whose name starts with a dot are left out, and a folder that does not exist gives an empty list.
QStringList Ficheros(const QString &carpeta)
{
    QStringList f;
    QDirIterator it(carpeta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        f << QDir(carpeta).relativeFilePath(it.next());
    f.sort();
    return f;
}

// Runs prepararquantoria as a user whose folders are all in one temporary home.
void Prepararquantoria(const QString &casa)
{
    QDir().mkpath(casa);
    // Starts from the real environment so the program can still run, then moves the home and the
    // XDG folders under casa, so that the tester's own settings are neither read nor changed.
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(u"HOME"_qs, casa);
    entorno.insert(u"XDG_DATA_HOME"_qs, casa + u"/.local/share"_qs);
    entorno.insert(u"XDG_CONFIG_HOME"_qs, casa + u"/.config"_qs);
    entorno.insert(u"XDG_CONFIG_DIRS"_qs, casa + u"/xdg"_qs);
    entorno.insert(u"XDG_DATA_DIRS"_qs, casa + u"/xdgdatos"_qs);
    // Removed so that a value set in the tester's environment does not reach the child process.
    entorno.remove(u"QUANTORIA_REGISTRO"_qs);
    QProcess p;
    p.setProcessEnvironment(entorno);
    p.start(QStringLiteral(QUANTORIA_BINARY_DIR "/apps/prepararquantoria/prepararquantoria"), {});
    // Also false when the program cannot be started. A fatal check here ends only this function,
    // so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(p.waitForFinished(120000));
    // The error output is read here only if the exit code is wrong, since the message is evaluated
    // on failure alone; otherwise it is still there for the next line to examine.
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_TRUE(p.readAllStandardError().isEmpty()) << "nothing missing";
}

// Points the process-wide settings (registry stores, program folder, system INI) into a temporary
// folder for one test and puts them back afterwards. googletest makes a new fixture for each test,
// so no files carry over.
class PasosInstalacion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        usuario = tmp.filePath(u"usuario/registro.reg"_qs);
        // Only the path is set; the file does not exist yet, which lets a test check that nothing
        // wrote to the user's store.
        reg::Registry::setStoreFiles(usuario, {});
        // The call returns the folder set before, kept so that TearDown can restore it.
        anterior = FijarDirectorioPrograma(tmp.filePath(u"programa"_qs));
    }
    // Runs even when a fatal check ended the test early. The temporary folder is deleted later,
    // with the fixture, so by then these settings no longer point into it.
    void TearDown() override
    {
        reg::Registry::setStoreFiles({}, {});
        FijarDirectorioPrograma(anterior);
        FijarFicheroIniSistema({});
    }
    QTemporaryDir tmp;
    QString usuario, anterior;
};

// Writes a system-wide installation under a temporary prefix, then reads it as another user of the
// computer would: first the raw store file, then through the registry and INI classes.
TEST_F(PasosInstalacion, ASystemWideInstallationWritesTheMachineWideFilesThatEveryUserReadsFirst)
{
    const TDisposicion d = DisposicionSistema(tmp.filePath(u"sistema"_qs));
    EXPECT_EQ(d.CarpetaPrograma(), tmp.filePath(u"sistema/opt/Verozera/QN5"_qs));
    TModulosElegidos m;
    m.programa = true;
    // The second and fourth modules are chosen, which must give the keys AEAT\190 and AEAT\390 and
    // no others among the tax forms.
    m.hacienda = {false, true, false, true, false};
    TRegistroInstalacion registro(d.FicheroRegistro());
    EscribirClavesInstalacion(d, m, registro);
    EscribirDirectorioRed(d.iniPrograma, d.datosPropuestos);
    EXPECT_FALSE(QFile::exists(usuario)) << "nothing in the installing user's store";

    const QString raiz = tmp.filePath(u"sistema"_qs);
    const QStringList claves = Claves(d.registro, raiz);
    // Each entry is compared whole, key, name and value, with the prefix already turned into "~".
    // Form 190 shares the Zareroz folder, while 390 has its own.
    for (const char *esperada : {
             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera|Path=~/opt/Verozera",
             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera|Flags=Q",
             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\Zidividir 5|Directorio=~/opt/Verozera/QN5",
             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\Zidividir 5|Versión=S",
             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\Maquetor|Directorio=~/opt/Verozera/Maquet",
             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\Extras|Flags=Q",
             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\AEAT|Directorio=~/opt/Verozera/AEAT",
             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\AEAT\\190|Directorio=~/opt/Verozera/AEAT/"
             "Zareroz",
             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\AEAT\\390|Directorio=~/opt/Verozera/AEAT/390",
         })
        EXPECT_TRUE(claves.contains(QString::fromUtf8(esperada))) << esperada;
    // Looks through the whole list, key lines included, so even a key left without values for a
    // module that was not chosen would fail.
    for (const QString &k : claves)
        EXPECT_FALSE(k.contains(u"Dorizev"_qs) || k.contains(u"Trimestrales"_qs) ||
                     k.contains(u"\\180"_qs) || k.contains(u"\\347"_qs))
            << k.toStdString() << ": not chosen";

    // A user of the computer, with a store and an INI of their own, reads both.
    reg::Registry::setStoreFiles(usuario, {d.registro});
    // The user's store still has no file, so the folder read below can only come from the
    // machine-wide store. The false tells openKey not to create a missing key.
    reg::Registry r(reg::RootKey::LocalMachine);
    ASSERT_TRUE(r.openKey(u"\\SOFTWARE\\Verozera\\Zidividir 5"_qs, false));
    EXPECT_EQ(r.readString(u"Directorio"_qs), d.CarpetaPrograma());
    FijarFicheroIniSistema(d.iniPrograma);
    QDir().mkpath(d.datosPropuestos);
    // Nothing above writes the user's own INI, so the data root is expected from the system one
    // just set.
    const text::IniFile propio(FicheroIniPrograma());
    EXPECT_EQ(LeerDirectorioRed(propio), d.datosPropuestos);
    const text::IniFile sistema(d.iniPrograma);
    EXPECT_EQ(sistema.readSections(), QStringList{u"General"_qs});
    EXPECT_EQ(sistema.readSection(u"General"_qs), QStringList{u"Directorio de red"_qs})
        << "the machine-wide INI holds the data root alone";

    // Keys and values are recorded for the uninstaller.
    const QList<TElementoInstalado> anotados = TRegistroInstalacion::Leer(d.FicheroRegistro());
    // The record is read back from its file while registro is still alive, so entries must reach
    // the disk as they are made, not when the object is destroyed. A key is recorded with its path
    // and an empty name.
    EXPECT_TRUE(anotados.contains(
        TElementoInstalado{TElementoInstalado::Tipo::Clave,
                           u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\AEAT\\390"_qs,
                           {}}));
}

// Lays a server's data root and the launchers without writing any keys, then checks the version
// file, the desktop entries and the menu file.
TEST_F(PasosInstalacion, AServerDataRootNamesTheProductAndLaunchersFollowThePrograms)
{
    TDisposicion d = DisposicionSistema(tmp.filePath(u"sistema"_qs));
    QDir().mkpath(d.CarpetaPrograma());
    // Empty files are enough here: a launcher depends on the program's file being present. The
    // third program is left out on purpose, so that its launcher must be missing.
    for (const char *p : {"quantoria", "vivoveroz"}) {
        QFile f(QDir(d.CarpetaPrograma()).filePath(QLatin1String(p)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    InstalarDatosServidor(d, d.datosPropuestos, {});
    const QByteArray version = Leer(QDir(d.datosPropuestos).filePath(FicheroVersionRaiz));
    // value(1) gives empty bytes when there is no second line, so a short file fails the
    // comparison and does not read past the end.
    EXPECT_EQ(version.split('\n').value(1), QByteArray("Zidividir 5"));
    EXPECT_EQ(LeerVersionRaiz(d.datosPropuestos), VersionPrograma());
    EXPECT_TRUE(
        QFileInfo(QDir(d.datosPropuestos).filePath(u"../Formatos predefinidos"_qs)).isDir());

    TRegistroInstalacion registro;
    CrearLanzadores(d, registro);
    // entryList sorts by name, which fixes the order expected here, and the exact comparison also
    // rules out extra launchers.
    EXPECT_EQ(QDir(d.aplicaciones).entryList(QDir::Files),
              QStringList({u"quantoria-quantoria.desktop"_qs, u"quantoria-vivoveroz.desktop"_qs}))
        << "no launcher for the backup program that is not there";
    // The sub-menu: a directory entry and a well-formed menu file naming it.
    const QString directorio =
        QDir(d.directoriosMenu).filePath(u"quantoria-zidividir5.directory"_qs);
    ASSERT_TRUE(QFile::exists(directorio));
    QXmlStreamReader menu(Leer(QDir(d.menus).filePath(u"quantoria-zidividir5.menu"_qs)));
    QStringList textos;
    // Gathers the texts in document order, skipping indentation. atEnd is also true after a parse
    // error, so the loop stops on malformed XML and hasError must be checked afterwards.
    while (!menu.atEnd())
        if (menu.readNext() == QXmlStreamReader::Characters && !menu.isWhitespace())
            textos << menu.text().toString();
    EXPECT_FALSE(menu.hasError()) << menu.errorString().toStdString();
    EXPECT_EQ(textos, QStringList({u"Applications"_qs, u"Zidividir 5"_qs,
                                   u"quantoria-zidividir5.directory"_qs, u"X-Zidividir-5"_qs}));
    const QString validador = QStandardPaths::findExecutable(u"desktop-file-validate"_qs);
    // The skip ends the test at this point, so it comes after the checks that need no outside
    // tool.
    if (validador.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup installs it)";
    // The menu's directory entry is validated along with the launchers, as both use the desktop
    // entry format.
    QStringList entradas{directorio};
    for (const QString &f : QDir(d.aplicaciones).entryList(QDir::Files))
        entradas << QDir(d.aplicaciones).filePath(f);
    for (const QString &f : entradas) {
        QProcess p;
        p.start(validador, {f});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0)
            << (p.readAllStandardOutput() + p.readAllStandardError()).constData();
    }
}

// Makes the same per-user server installation twice, once by running the program and once by
// calling the installer's steps here, and compares what each leaves. A change to only one of the
// two ways shows up as a difference.
TEST_F(PasosInstalacion, PrepararquantoriaLeavesWhatAPerUserServerInstallationLeaves)
{
    // The build's program folder lies in neither home, so Claves does not shorten it to "~" and
    // any value naming it must be literally the same in both stores.
    const QString programas = QStringLiteral(QUANTORIA_BINARY_DIR "/apps/quantoria");

    // prepararquantoria, as a user whose folders are all in one temporary home.
    const QString casa = tmp.filePath(u"casa"_qs);
    ASSERT_NO_FATAL_FAILURE(Prepararquantoria(casa));

    // The same installation in process, step by step as the installer makes it, in another home.
    const QString otra = tmp.filePath(u"otra"_qs);
    TDisposicion d;
    d.raiz = otra + u"/.local/share/"_qs;
    d.aplicaciones = otra + u"/.local/share/applications"_qs;
    d.directoriosMenu = otra + u"/.local/share/desktop-directories"_qs;
    d.menus = otra + u"/.config/menus/applications-merged"_qs;
    d.registro = otra + u"/.config/quantoria/registro.reg"_qs;
    d.iniPrograma = otra + u"/.local/share/Verozera/Quantoria/Quantoria.ini"_qs;
    d.datosPropuestos = otra + u"/.local/share/Verozera/Datos/"_qs;
    d.programa = programas;
    // The second home's store takes the place of the user's store, with no machine-wide one, so
    // the keys written through correo below land in the file compared later. It must be set before
    // those writes.
    reg::Registry::setStoreFiles(d.registro, {});
    TRegistroInstalacion registro(d.FicheroRegistro());
    TModulosElegidos m;
    // No tax-form module is chosen; the AEAT folder is named by hand further down.
    m.programa = true;
    EscribirClavesInstalacion(d, m, registro);
    InstalarDatosServidor(d, d.datosPropuestos, {});
    CrearLanzadores(d, registro);
    // A per-user installation also names the e-mail module's folder in the user's data folder.
    reg::Registry correo(reg::RootKey::LocalMachine);
    // Opened with true, so the key is created if the steps above did not make it.
    ASSERT_TRUE(correo.openKey(ClaveDorizev, true));
    ASSERT_TRUE(correo.writeString(u"Directorio"_qs, otra + u"/.local/share/QuantoriaCorreo/"_qs));
    // And the tax-form libraries' folder.
    ASSERT_TRUE(correo.openKey(ClaveAEAT, true));
    ASSERT_TRUE(correo.writeString(u"Directorio"_qs, otra + u"/.local/share/Verozera/AEAT/"_qs));

    // Each store is read with its own home as the root, so paths that differ only in the home
    // compare equal.
    EXPECT_EQ(Claves(casa + u"/.config/quantoria/registro.reg"_qs, casa), Claves(d.registro, otra));
    const text::IniFile suya(casa + u"/.local/share/Verozera/Quantoria/Quantoria.ini"_qs);
    const text::IniFile nuestra(d.iniPrograma);
    EXPECT_EQ(suya.readString(u"General"_qs, u"Directorio de red"_qs).replace(casa, u"~"_qs),
              nuestra.readString(u"General"_qs, u"Directorio de red"_qs).replace(otra, u"~"_qs));
    // Two missing values would also have passed the comparison above; this one demands the real
    // path.
    EXPECT_EQ(suya.readString(u"General"_qs, u"Directorio de red"_qs),
              casa + u"/.local/share/Verozera/Datos/"_qs);
    EXPECT_EQ(Ficheros(casa + u"/.local/share/Verozera/Datos"_qs), Ficheros(d.datosPropuestos));
    EXPECT_EQ(Ficheros(casa + u"/.local/share/applications"_qs), Ficheros(d.aplicaciones));
    EXPECT_EQ(Ficheros(casa + u"/.config/menus"_qs), Ficheros(otra + u"/.config/menus"_qs));
    // Guards the list comparisons: two empty or missing data folders would have been equal too.
    EXPECT_FALSE(Ficheros(d.datosPropuestos).isEmpty());
    // Checked apart because Ficheros lists no folders, so an empty one would go unnoticed.
    EXPECT_TRUE(QFileInfo(casa + u"/.local/share/Verozera/AEAT/trimestrales"_qs).isDir());
    // True for a link even if its target is gone; the next test checks that the libraries really
    // lead to a file.
    EXPECT_TRUE(QFileInfo(casa + u"/.local/share/Verozera/AEAT/libzareroz.so"_qs).isSymLink());
}

// Where the program looks for the tax-form libraries (the folder the registry names, the file name
// of each library) it finds all four, and the companion programs stand beside the program; an
// installation prepared before one of the libraries existed gets it when prepared again.
TEST_F(PasosInstalacion, PrepararquantoriaLeavesEveryLibraryAndProgramWhereTheProgramLooks)
{
    const QString casa = tmp.filePath(u"casa"_qs);
    ASSERT_NO_FATAL_FAILURE(Prepararquantoria(casa));
    // The lookups below run in this process, so its registry is pointed at the store the child
    // process has just written.
    reg::Registry::setStoreFiles(casa + u"/.config/quantoria/registro.reg"_qs, {});
    const char *const bases[] = {"zareroz", "vorm347", "vorm180y190", "vorm390"};
    // Searches again on each call, because the test changes the folder between calls. isFile
    // follows links, so a link whose target is gone counts as not found. The names come out in the
    // order of bases, which the expected texts rely on.
    const auto encontradas = [&bases] {
        QStringList r;
        for (const char *base : bases) {
            const QString ruta = BuscarLibreriasZareroz(QString::fromLatin1(base));
            if (!ruta.isEmpty() && QFileInfo(ruta).isFile())
                r << QString::fromLatin1(base);
        }
        return r.join(u' ');
    };
    const QString todas = u"zareroz vorm347 vorm180y190 vorm390"_qs;
    EXPECT_EQ(encontradas(), todas);
    EXPECT_EQ(DirectorioRegistrado(ClaveAEAT), casa + u"/.local/share/Verozera/AEAT/"_qs);
    // The programs are looked for in the build folder, not in the home: only the data, keys and
    // launchers are made there.
    const QString programas = QStringLiteral(QUANTORIA_BINARY_DIR "/apps/quantoria/");
    for (const char *programa : {"quantoria", "resguardo", "vivoveroz"})
        EXPECT_TRUE(QFileInfo(programas + QString::fromLatin1(programa)).isExecutable())
            << programa;

    // Prepared before form 390's library existed: the next preparation adds it.
    ASSERT_TRUE(QFile::remove(casa + u"/.local/share/Verozera/AEAT/libvorm390.so"_qs));
    // Proves the removal took effect and hid only this library; without it the last check could
    // pass although the second run had added nothing.
    ASSERT_EQ(encontradas(), u"zareroz vorm347 vorm180y190"_qs);
    // The second run works on a home that is already prepared, so it must also succeed with the
    // earlier keys and files in place.
    ASSERT_NO_FATAL_FAILURE(Prepararquantoria(casa));
    EXPECT_EQ(encontradas(), todas);
}

} // namespace
