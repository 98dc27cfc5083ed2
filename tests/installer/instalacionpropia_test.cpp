// A per-user installation that is its own server: the data root with its version file, the
// program INI naming it (other keys kept) and the server mode in the registry store.
#include "installer/instalacionpropia.h"

#include "core/claves.h"
#include "core/empresaini.h"
#include "core/iniprograma.h"
#include "core/version.h"
#include "installer/raizdatos.h"
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Test fixture that moves three process-wide settings into one temporary folder: the program
// folder, the registry store file and XDG_DATA_HOME. The code under test finds its places through
// these, so without the fixture a run would write into the real installation of whoever starts it.
class Instalacion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The call returns the folder that was set before, and TearDown hands that value back so
        // later tests in the same process see the earlier setting.
        anterior_ = FijarDirectorioPrograma(carpeta_.filePath(QStringLiteral("programa")));
        reg::Registry::setStoreFiles(carpeta_.filePath(QStringLiteral("registro.reg")), {});
        // The user's data folder (launchers, the proposed data root) is the test's too.
        datosAnteriores_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(carpeta_.filePath(QStringLiteral("casa"))));
    }
    void TearDown() override
    {
        // qgetenv gives a null array for a variable that was not set and a non-null one for a
        // variable set to nothing. Testing isNull keeps the two apart, so an unset variable is
        // unset again and does not come back empty.
        if (datosAnteriores_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", datosAnteriores_);
        reg::Registry::setStoreFiles({}, {});
        FijarDirectorioPrograma(anterior_);
    }
    QTemporaryDir carpeta_;
    QString anterior_;
    QByteArray datosAnteriores_;
};

TEST_F(Instalacion, PreparesTheDataRootTheProgramIniAndTheServerMode)
{
    {
        // An unrelated key goes into the INI first. It must still read "Oficina" after the
        // installation has written its own key to the same file.
        text::IniFile ini(FicheroIniPrograma());
        ini.writeString(QStringLiteral("General"), QStringLiteral("Impresora"),
                        QStringLiteral("Oficina"));
        ASSERT_TRUE(ini.updateFile());
    }
    // Both answers must be false beforehand, or the true ones after the call would prove nothing.
    EXPECT_FALSE(InstalacionPreparada());
    EXPECT_FALSE(EsServidor());
    const QString datos = carpeta_.filePath(QStringLiteral("datos"));
    PrepararInstalacionPropia(datos);

    EXPECT_TRUE(InstalacionPreparada());
    EXPECT_TRUE(EsServidor());
    EXPECT_TRUE(QFile::exists(datos + QStringLiteral("/EMPRESA._BF")));
    EXPECT_EQ(LeerVersionRaiz(datos), VersionPrograma());
    const text::IniFile ini(FicheroIniPrograma());
    // The root is handed over as ".../datos" and stored as ".../datos/", so code that reads this
    // key gets the trailing slash.
    EXPECT_EQ(ini.readString(QStringLiteral("General"), QStringLiteral("Directorio de red")),
              datos + u'/');
    EXPECT_EQ(ini.readString(QStringLiteral("General"), QStringLiteral("Impresora")),
              QStringLiteral("Oficina"));
    EXPECT_NE(DirectorioDatosPropio(), DirectorioPrograma()) << "never the program's folder";
    // The same call also registers the e-mail folder, because no other was named in the registry.
    EXPECT_EQ(DirectorioRegistrado(ClaveDorizev), DirectorioCorreoPropio());
}

TEST_F(Instalacion, TheEmailFolderIsNamedOnceAndAnotherOneIsKept)
{
    reg::Registry r(reg::RootKey::LocalMachine);
    ASSERT_TRUE(r.openKey(ClaveDorizev, true));
    r.writeString(QStringLiteral("Directorio"), carpeta_.filePath(QStringLiteral("correo")));
    PrepararInstalacionPropia(carpeta_.filePath(QStringLiteral("datos")));
    // The value was written without a trailing slash and DirectorioRegistrado gives it back with
    // one: "correo" reads as "correo/".
    EXPECT_EQ(DirectorioRegistrado(ClaveDorizev), carpeta_.filePath(QStringLiteral("correo/")));
    // With the value gone there is nothing left to keep, so the next call must fill in the default
    // folder.
    r.deleteValue(QStringLiteral("Directorio"));
    PrepararCorreoPropio();
    EXPECT_EQ(DirectorioRegistrado(ClaveDorizev), DirectorioCorreoPropio());
    EXPECT_FALSE(DirectorioCorreoPropio().startsWith(DirectorioDatosPropio()));
}

TEST_F(Instalacion, ADataRootThatCannotBeMadeIsReportedAndTheIniIsNotTouched)
{
    // A plain file in the middle of the path stops the folder from being made even for root, which
    // a folder without write permission would not do.
    QFile bloqueo(carpeta_.filePath(QStringLiteral("fichero")));
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
    bloqueo.close();
    try {
        PrepararInstalacionPropia(bloqueo.fileName() + QStringLiteral("/datos"));
        // Reached when nothing was thrown. FAIL returns from the test and does not throw, so the
        // handler below never sees it.
        FAIL() << "a folder under a file cannot be made";
    } catch (const ErrorInstalacion &e) {
        EXPECT_EQ(e.numero(), 1);
    }
    // The INI file does not exist at all here, which shows that the data root is made before the
    // INI and the registry are written.
    EXPECT_FALSE(QFile::exists(FicheroIniPrograma()));
    EXPECT_FALSE(EsServidor());
}

TEST_F(Instalacion, TheTaxFormLibrariesFolderIsLaidLinkedAndNamedOnce)
{
    const QString build = carpeta_.filePath(QStringLiteral("build"));
    QDir().mkpath(build);
    QFile lib(build + QStringLiteral("/libzareroz.so"));
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    // The content need not be a real library, since the test looks at the link and its target and
    // never loads it.
    lib.write("biblioteca");
    lib.close();
    PrepararModelosPropios({build});
    const QString modelos = DirectorioModelosPropio();
    EXPECT_EQ(DirectorioRegistrado(ClaveAEAT), modelos);
    EXPECT_TRUE(QFileInfo(modelos + QStringLiteral("trimestrales")).isDir());
    // File names are appended straight to modelos, so DirectorioModelosPropio must end in a slash.
    EXPECT_EQ(QFileInfo(modelos + QStringLiteral("libzareroz.so")).symLinkTarget(), lib.fileName());
    // Again: the link is renewed and a folder named elsewhere is kept.
    reg::Registry r(reg::RootKey::LocalMachine);
    ASSERT_TRUE(r.openKey(ClaveAEAT, true));
    r.writeString(QStringLiteral("Directorio"), carpeta_.filePath(QStringLiteral("otra")));
    PrepararModelosPropios({build});
    EXPECT_EQ(DirectorioRegistrado(ClaveAEAT), carpeta_.filePath(QStringLiteral("otra/")));
    // QFileInfo::exists follows links, so this also fails for a link whose target is gone. The
    // program's own folder is still served although the registry names another one.
    EXPECT_TRUE(QFileInfo::exists(modelos + QStringLiteral("libzareroz.so")));
}

} // namespace
