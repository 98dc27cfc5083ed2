// What the installer finds installed: read back from the keys an installation writes.
#include "installer/deteccion.h"

#include "core/version.h"
#include "installer/instalacion.h"
#include "installer/raizdatos.h"
#include "installer/registroinstalacion.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A case blocks when the installed major.minor is higher than the installer's. The parts compare
// as numbers: 5.10 is above 5.9 because 10 > 9, though as text it would sort before. The major
// decides first, so an installer 6.0 is not blocked by 5.99.
TEST(InstaladaMasNueva, OnlyTheMajorAndMinorNumbersBlock)
{
    struct Caso {
        TVersionFichero instalador, instalada;
        bool bloquea;
    } casos[] = {
        {{5, 9, 0, 0}, {5, 9, 3, 0}, false}, // release numbers never block
        {{5, 9, 0, 0}, {5, 9, 0, 7}, false}, {{5, 9, 0, 0}, {5, 10, 0, 0}, true},
        {{5, 9, 0, 0}, {6, 0, 0, 0}, true},  {{6, 0, 0, 0}, {5, 99, 0, 0}, false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(InstaladaMasNueva(c.instalador, c.instalada), c.bloquea)
            << c.instalada[0] << "." << c.instalada[1] << "." << c.instalada[2];
}

// Walks one machine through three states in order: an empty store, keys without a program, keys
// with a program and its manifest. Each step builds on the files the one before left.
TEST(DetectarInstalacion, ReadsBackWhatAnInstallationWroteAndAProgramThatIsGone)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const TDisposicion d = DisposicionSistema(tmp.filePath(u"sistema"_qs));
    // The first argument is the user's store, which nothing here creates; the list holds the
    // machine-wide one, where the keys below are written.
    reg::Registry::setStoreFiles(tmp.filePath(u"usuario.reg"_qs), {d.registro});

    EXPECT_FALSE(DetectarInstalacion().instalado);
    EXPECT_TRUE(DetectarInstalacion().modo.isNull());

    TModulosElegidos m;
    m.programa = true;
    m.hacienda = {true, false, false, false, true};
    TRegistroInstalacion registro;
    EscribirClavesInstalacion(d, m, registro);
    {
        reg::Registry r(reg::RootKey::LocalMachine);
        ASSERT_TRUE(r.openKey(u"\\SOFTWARE\\Verozera"_qs, false));
        // The installation itself wrote only Q for this product. With QSA the other two letters
        // are what detection counts, so otrosProductos is 2.
        ASSERT_TRUE(r.writeString(u"Flags"_qs, u"QSA"_qs)); // two other products of the maker
    }

    TInstalacionDetectada sinPrograma = DetectarInstalacion();
    EXPECT_FALSE(sinPrograma.instalado);
    EXPECT_EQ(sinPrograma.modo, u'?') << "the key is there, the program is not";

    QDir().mkpath(d.CarpetaPrograma());
    {
        // An empty file of this name is enough to count as installed; the version comes from the
        // manifest. The inner block closes both files, so the manifest's buffered text is on disk
        // before detection reads it.
        QFile f(QDir(d.CarpetaPrograma()).filePath(u"quantoria"_qs));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QFile manifiesto(FicheroManifiesto(d.CarpetaPrograma()));
        ASSERT_TRUE(manifiesto.open(QIODevice::WriteOnly));
        manifiesto.write("[quantoria]\nVersión=5.2.1.0\n");
    }
    const TInstalacionDetectada i = DetectarInstalacion();
    EXPECT_TRUE(i.instalado);
    EXPECT_EQ(i.modo, u'S');
    EXPECT_EQ(DescripcionModo(i.modo), u"RED (SERVIDOR)"_qs);
    EXPECT_EQ(i.version, (TVersionFichero{5, 2, 1, 0}));
    EXPECT_EQ(i.carpetaPrograma, d.CarpetaPrograma());
    EXPECT_EQ(i.raiz, d.raiz);
    EXPECT_EQ(i.otrosProductos, 2);
    EXPECT_EQ(i.hacienda, (std::array<bool, 5>{true, false, false, false, true}));
    EXPECT_EQ(i.carpetasHacienda[4], d.CarpetaFabricante() + u"/AEAT/Zareroz"_qs);
    EXPECT_FALSE(i.dorizev);
    // The store files are process-wide, so they are reset before the temporary folder goes.
    reg::Registry::setStoreFiles({}, {});
}

TEST(CarpetaServidorValida, AcceptsOnlyADataRootOfThisProductAndMajorVersion)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Taken from the running program, so the cases stay right when the major version changes.
    const QByteArray mayor = QByteArray::number(VersionPrograma().Mayor);
    struct Caso {
        const char *porque;
        const char *fichero; // null: none
        QByteArray contenido;
        bool valida;
    } casos[] = {
        {"a data root of this product", "QUANTORIA.VER", mayor + ".3.1\nZidividir 5\n", true},
        {"in another letter case", "quantoria.ver", mayor + ".0.0\r\nZidividir 5\r\n", true},
        {"another product", "QUANTORIA.VER", mayor + ".0.0\nOtro programa\n", false},
        {"no product line (an earlier installation)", "QUANTORIA.VER", mayor + ".0.0\n", false},
        {"another major version", "QUANTORIA.VER",
         QByteArray::number(VersionPrograma().Mayor - 1) + ".9.9\nZidividir 5\n", false},
        {"no version file", nullptr, {}, false},
    };
    int n = 0;
    for (const Caso &c : casos) {
        // A folder for each case, named 1, 2 and so on, keeps one case's version file from
        // answering for another.
        const QString carpeta = tmp.filePath(QString::number(++n));
        QDir().mkpath(carpeta);
        if (c.fichero) {
            QFile f(QDir(carpeta).filePath(QLatin1String(c.fichero)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.contenido);
        }
        EXPECT_EQ(CarpetaServidorValida(carpeta), c.valida) << c.porque;
    }
    // A folder that does not exist is refused like one without a version file.
    EXPECT_FALSE(CarpetaServidorValida(tmp.filePath(u"nohay"_qs)));
}

// Ties the check to the writer: what InstalarRaizDatos lays must pass, whatever the hand-written
// cases above say.
TEST(CarpetaServidorValida, AcceptsTheDataRootTheInstallerLays)
{
    QTemporaryDir tmp;
    InstalarRaizDatos(tmp.filePath(u"Datos"_qs));
    EXPECT_TRUE(CarpetaServidorValida(tmp.filePath(u"Datos"_qs)));
}

} // namespace
