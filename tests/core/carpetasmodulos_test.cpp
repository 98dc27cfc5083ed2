// Each user's own folders of the shared modules after a system-wide installation.
#include "core/carpetasmodulos.h"

#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, because QFile::open does not make missing ones. The ASSERT
// returns only from this helper, so the calling test carries on after a failure here.
void Escribir(const QString &ruta, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(PrepararCarpetasModulos, EachUserGetsWritableFoldersLinkingTheSystemsFilesNamedInTheirStore)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString sistema = tmp.filePath(u"opt/Verozera/AEAT"_qs);
    Escribir(sistema + u"/libzareroz.so"_qs, "biblioteca");
    Escribir(sistema + u"/Trimestrales/mipf.jar"_qs, "modulo");
    const QString maquina = tmp.filePath(u"etc/registro.reg"_qs);
    // The machine-wide store names two folders that exist under sistema and one, /no/existe, that
    // does not, so a single call covers both outcomes.
    Escribir(maquina,
             ("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\AEAT]\n\"Directorio\"=\"" + sistema +
              "\"\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\AEAT\\Trimestrales]\n"
              "\"Directorio\"=\"" +
              sistema +
              "/Trimestrales\"\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\Dorizev]\n"
              "\"Directorio\"=\"/no/existe\"\n")
                 .toUtf8());
    // Only the machine store has been written at this point; the user's path is passed before any
    // file exists there.
    reg::Registry::setStoreFiles(tmp.filePath(u"usuario/registro.reg"_qs), {maquina});

    const QString datos = tmp.filePath(u"casa"_qs);
    PrepararCarpetasModulos(datos);
    const QString propia = datos + u"/Verozera/AEAT"_qs;
    reg::Registry r(reg::RootKey::LocalMachine);
    ASSERT_TRUE(r.openKey(u"\\SOFTWARE\\Verozera\\AEAT"_qs, false));
    EXPECT_EQ(r.readString(u"Directorio"_qs), propia);
    ASSERT_TRUE(r.openKey(u"\\SOFTWARE\\Verozera\\AEAT\\Trimestrales"_qs, false));
    EXPECT_EQ(r.readString(u"Directorio"_qs), propia + u"/Trimestrales"_qs);
    ASSERT_TRUE(r.openKey(u"\\SOFTWARE\\Verozera\\Dorizev"_qs, false));
    EXPECT_EQ(r.readString(u"Directorio"_qs), u"/no/existe"_qs) << "a folder that is not there";

    // The folder must be a real one and the file inside it a link: a linked folder would send
    // whatever the user writes into the system's own folder.
    const QFileInfo enlace(propia + u"/Trimestrales/mipf.jar"_qs);
    EXPECT_TRUE(enlace.isSymLink());
    EXPECT_TRUE(QFileInfo(propia + u"/Trimestrales"_qs).isDir());
    EXPECT_FALSE(QFileInfo(propia + u"/Trimestrales"_qs).isSymLink()) << "a folder of the user's";
    QFile leido(propia + u"/libzareroz.so"_qs);
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    EXPECT_EQ(leido.readAll(), QByteArray("biblioteca"));

    // A new library of a reinstallation reaches the user at the next start; the user's own
    // choice of folder is kept.
    Escribir(sistema + u"/libvorm390.so"_qs, "390");
    // The second call runs over a folder that already holds the links of the first and must still
    // add the missing one.
    PrepararCarpetasModulos(datos);
    EXPECT_TRUE(QFileInfo(propia + u"/libvorm390.so"_qs).isSymLink());
    {
        reg::Registry u(reg::RootKey::LocalMachine);
        ASSERT_TRUE(u.openKey(u"\\SOFTWARE\\Verozera\\AEAT"_qs, false));
        ASSERT_TRUE(u.writeString(u"Directorio"_qs, tmp.filePath(u"elegida"_qs)));
    }
    // The library exists before the call, so its absence from the old folder below shows that the
    // folder was passed over, not that there was nothing to link.
    Escribir(sistema + u"/libvorm347.so"_qs, "347");
    PrepararCarpetasModulos(datos);
    EXPECT_FALSE(QFileInfo::exists(propia + u"/libvorm347.so"_qs))
        << "the user chose another folder";
    // Opens the key again through the first Registry object, since the value was written through
    // another one.
    ASSERT_TRUE(r.openKey(u"\\SOFTWARE\\Verozera\\AEAT"_qs, false));
    EXPECT_EQ(r.readString(u"Directorio"_qs), tmp.filePath(u"elegida"_qs));
    // The store paths are static and point into tmp, which is deleted on return, so they are
    // cleared for the tests that follow.
    reg::Registry::setStoreFiles({}, {});
}

} // namespace
