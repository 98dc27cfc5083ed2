// The installation run and the uninstallation on a user's folders: what the run leaves, what the
// uninstaller removes and what it must keep, and both killed at each of their writes.
#include "installer/corte.h"
#include "installer/desinstalacion.h"
#include "installer/ejecucion.h"
#include "tests/comun/otro_puesto.h"
#include "tests/installer/instalacion_prueba.h"

#include "installer/raizdatos.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sets up a whole user's home under a temporary folder: d holds the paths derived from casa,
// origen the archives, and the registry is pointed at a file of that home. The tests install with
// Peticion(), alter what users or other programs could alter, and uninstall with
// TDesinstalacion(d).
class Desinstalacion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Must come before CrearOrigen, since Preparar is what gives origen its value.
        Preparar(tmp.filePath(u"casa"_qs));
        CrearOrigen(origen);
    }
    // The store files are set through a static function and outlive the fixture, so they are
    // cleared here lest the next test use the registry of a deleted folder.
    void TearDown() override { reg::Registry::setStoreFiles({}, {}); }

    // Can be called again within a test to move to a fresh home: casa, d and the registry store
    // change together, while origen stays the same and its archives need not be rebuilt.
    void Preparar(const QString &nuevaCasa)
    {
        casa = nuevaCasa;
        d = DisposicionEn(casa);
        QDir().mkpath(d.raiz);
        origen = tmp.filePath(u"origen"_qs);
        reg::Registry::setStoreFiles(d.registro, {});
    }

    // The request shared by the tests: the program, the e-mail module and the first and fourth tax
    // form archives, with the data root at its proposed place. A workstation test passes 'P' and
    // replaces dirRed by the server's folder.
    TPeticionInstalacion Peticion(QChar modo = u'S') const
    {
        TPeticionInstalacion p;
        p.disposicion = d;
        p.origen = origen;
        p.instalador = origen + u"/rirarezi"_qs;
        p.modulos.modo = modo;
        p.modulos.programa = true;
        p.modulos.dorizev = true;
        p.modulos.hacienda = {true, false, false, true, false};
        p.dirRed = d.datosPropuestos;
        return p;
    }

    QString Programa() const { return d.CarpetaPrograma(); }
    QString Fabricante() const { return d.CarpetaFabricante(); }

    bool Clave(const QString &ruta) const
    {
        reg::Registry r(reg::RootKey::LocalMachine);
        return r.keyExists(ruta);
    }
    // A missing key gives an empty string, so a comparison with the expected text fails without a
    // separate check that the key exists.
    QString Valor(const QString &clave, const QString &nombre) const
    {
        reg::Registry r(reg::RootKey::LocalMachine);
        return r.openKeyReadOnly(clave) ? r.readString(nombre) : QString();
    }
    // Stands in for another program's writes. The second argument of openKey creates the key when
    // it is missing, which the other product's key needs.
    void FijarValor(const QString &clave, const QString &nombre, const QString &valor)
    {
        reg::Registry r(reg::RootKey::LocalMachine);
        ASSERT_TRUE(r.openKey(clave, true));
        ASSERT_TRUE(r.writeString(nombre, valor));
    }

    QTemporaryDir tmp;
    QString casa, origen;
    TDisposicion d;
};

TEST_F(Desinstalacion, TheRunLeavesFilesKeysDataRootAndLaunchersAndRecordsWhatIsItsOwn)
{
    QStringList etapas;
    TAvisosInstalacion avisos;
    // Starts and ends go into one list as "+1", "-1" and so on, so the comparison below checks
    // that no stage begins before the previous one has ended, besides their number and order.
    avisos.empiezaEtapa = [&](int etapa, qint64) { etapas << u"+"_qs + QString::number(etapa); };
    avisos.terminaEtapa = [&](int etapa) { etapas << u"-"_qs + QString::number(etapa); };
    EjecutarInstalacion(Peticion(), avisos);
    EXPECT_EQ(etapas, QStringList({u"+1"_qs, u"-1"_qs, u"+2"_qs, u"-2"_qs, u"+3"_qs, u"-3"_qs}));

    for (const char *f :
         {"QN5/quantoria", "QN5/desinstalar", "QN5/ayuda/manual.txt", "Maquet/maquet.txt",
          "Extras/extras.txt", "Dorizev/dorizev.txt", "AEAT/libzareroz.so", "AEAT/libvorm390.so"})
        EXPECT_TRUE(QFileInfo(Fabricante() + u'/' + QLatin1String(f)).isFile()) << f;
    EXPECT_TRUE(QFileInfo(Programa() + u"/desinstalar"_qs).isExecutable());
    // Versión holds the mode letter and not a number: S here, and P in the workstation test.
    EXPECT_EQ(Valor(u"\\SOFTWARE\\Verozera\\Zidividir 5"_qs, u"Versión"_qs), u"S"_qs);
    EXPECT_EQ(Valor(u"\\SOFTWARE\\Verozera\\Zidividir 5"_qs, u"Directorio"_qs), Programa());
    // The keys that several products may use carry one letter per product in Flags. The
    // uninstallation takes out the Q and keeps the key while other letters remain.
    EXPECT_EQ(Valor(u"\\SOFTWARE\\Verozera"_qs, u"Flags"_qs), u"Q"_qs);
    EXPECT_EQ(Valor(u"\\SOFTWARE\\Verozera\\Dorizev"_qs, u"Flags"_qs), u"Q"_qs);
    EXPECT_TRUE(Clave(u"\\SOFTWARE\\Verozera\\AEAT\\390"_qs));
    EXPECT_FALSE(Clave(u"\\SOFTWARE\\Verozera\\AEAT\\190"_qs)) << "not chosen";
    const text::IniFile ini(d.iniPrograma);
    EXPECT_EQ(ini.readString(u"General"_qs, u"Directorio de red"_qs), d.datosPropuestos)
        << "a server's data root is never its program folder";
    EXPECT_TRUE(QFile::exists(d.datosPropuestos + u"EMPRESA._BF"_qs));
    EXPECT_TRUE(QFile::exists(d.aplicaciones + u"/quantoria-quantoria.desktop"_qs));

    // The data root is the user's: nothing of it is recorded.
    for (const TElementoInstalado &e : TRegistroInstalacion::Leer(d.FicheroRegistro()))
        EXPECT_FALSE(e.ruta.startsWith(d.datosPropuestos.chopped(1))) << e.ruta.toStdString();
}

TEST_F(Desinstalacion, TheRunMakesFolders0755AndFiles0644WhateverTheCallersUmask)
{
    // Zero lets all permissions through and 077 removes those of group and others. The run has to
    // set its modes explicitly to get the same result under both: a file asked for as 0644 would
    // come out as 0600 under 077.
    for (const mode_t mascara : {mode_t(0), mode_t(077)}) {
        // The mask goes into the name as three octal digits, giving casa-000 and casa-077, so the
        // second pass does not start on the folders of the first.
        Preparar(tmp.filePath(QStringLiteral("casa-%1").arg(mascara, 3, 8, QChar(u'0'))));
        // The umask belongs to the whole process, so it is changed just around the run and put
        // back before anything else is created.
        const mode_t anterior = ::umask(mascara);
        EjecutarInstalacion(Peticion());
        ::umask(anterior);
        QStringList mal;
        int vistos = 0;
        QDirIterator it(casa, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString ruta = it.next();
            struct stat st {};
            // lstat looks at the entry itself, so a link would be judged by its own mode and not
            // by its target's.
            ASSERT_EQ(::lstat(QFile::encodeName(ruta).constData(), &st), 0);
            const mode_t modo = st.st_mode & 07777;
            // Folders 0755; files 0644, or 0755 for the programs (the archive's execute bits).
            const QString nombre = QFileInfo(ruta).fileName();
            const bool programa = nombre == u"quantoria"_qs || nombre == u"desinstalar"_qs;
            // Wrong entries are collected with their mode and relative path and reported together,
            // so one run shows the whole extent of a failure.
            if (modo != (S_ISDIR(st.st_mode) || programa ? 0755 : 0644))
                mal << QStringLiteral("%1 %2")
                           .arg(modo, 4, 8, QChar(u'0'))
                           .arg(QDir(casa).relativeFilePath(ruta));
            ++vistos;
        }
        // Without a minimum, a walk that found nothing would pass with an empty list of errors.
        EXPECT_GT(vistos, 30);
        EXPECT_TRUE(mal.isEmpty()) << "umask " << std::oct << mascara << ":\n"
                                   << mal.join(u'\n').toStdString();
    }
}

// Each file added after the installation holds open a chain of recorded folders, and the added key
// does the same in the registry. The test checks that exactly those chains survive and that the
// rest goes.
TEST_F(Desinstalacion, RemovesWhatWasRecordedAndKeepsTheDataAndWhatOthersUse)
{
    EjecutarInstalacion(Peticion());
    // What users and other programs put there afterwards.
    const QString empresa = d.datosPropuestos + u"00001/"_qs;
    EscribirFichero(empresa + u"CLIENTE.DBF"_qs, "clientes");
    EscribirFichero(d.datosPropuestos + u"EMPRESA.DBF"_qs, "empresas");
    // This user file lies two levels below the maker folder, so Trimestrales, AEAT and the maker
    // folder must all stay although they were installed.
    EscribirFichero(Fabricante() + u"/AEAT/Trimestrales/303-2026-1T.pdf"_qs, "%PDF");
    EscribirFichero(Programa() + u"/notas.txt"_qs, "del usuario");
    // Another product of the maker shares the e-mail module: its letter on the key.
    FijarValor(u"\\SOFTWARE\\Verozera\\Dorizev"_qs, u"Flags"_qs, u"QS"_qs);
    // A key of another product under the maker's key: it keeps Verozera, and SOFTWARE above it,
    // from being empty and so from being removed.
    FijarValor(u"\\SOFTWARE\\Verozera\\Otro"_qs, u"Directorio"_qs, Fabricante() + u"/Otro"_qs);
    EscribirFichero(Fabricante() + u"/Otro/otro.txt"_qs, "otro producto");

    QStringList etapas;
    TAvisosDesinstalacion avisos;
    avisos.empiezaEtapa = [&](int etapa) { etapas << QString::number(etapa); };
    const QStringList noBorrados = TDesinstalacion(d).Ejecutar(avisos);
    EXPECT_EQ(etapas, QStringList({u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}));
    // The list returned holds what could not be removed. Joined and compared as text, a failure
    // prints the paths themselves.
    EXPECT_EQ(noBorrados.join(u", "_qs).toStdString(), "") << "kept on purpose is not a failure";

    for (const char *f : {"QN5/quantoria", "QN5/desinstalar", "QN5/ayuda", "Maquet", "Extras",
                          "AEAT/libzareroz.so", "AEAT/libvorm390.so", "AEAT/MANIFIESTO.INI"})
        EXPECT_FALSE(QFileInfo::exists(Fabricante() + u'/' + QLatin1String(f))) << f;
    for (const char *k : {"\\SOFTWARE\\Verozera\\Zidividir 5", "\\SOFTWARE\\Verozera\\Maquetor",
                          "\\SOFTWARE\\Verozera\\AEAT", "\\SOFTWARE\\Verozera\\Extras"})
        EXPECT_FALSE(Clave(QString::fromUtf8(k))) << k;
    EXPECT_FALSE(QFile::exists(d.aplicaciones + u"/quantoria-quantoria.desktop"_qs));
    EXPECT_FALSE(QFile::exists(d.menus + u"/quantoria-zidividir5.menu"_qs));
    // The folders and the key that still hold what others put there stay recorded, so that a
    // later uninstallation removes them once emptied.
    QStringList quedan;
    for (const TElementoInstalado &e : TRegistroInstalacion::Leer(d.FicheroRegistro()))
        quedan << e.ruta;
    // Sorted because the order inside the record is not what is being checked.
    quedan.sort();
    // notas.txt keeps Programa(), the PDF keeps Trimestrales and AEAT, and the other product keeps
    // the maker folder and both keys. The Dorizev folder and key still exist but are absent here:
    // they have passed to the product whose letter remains.
    EXPECT_EQ(quedan.join(u'\n').toStdString(),
              QStringList({Fabricante(), Fabricante() + u"/AEAT"_qs,
                           Fabricante() + u"/AEAT/Trimestrales"_qs, Programa(),
                           u"HKEY_LOCAL_MACHINE\\SOFTWARE"_qs,
                           u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera"_qs})
                  .join(u'\n')
                  .toStdString());

    // The data, the user's file, the other product's key and folder, and the shared module.
    for (const QString &f :
         {empresa + u"CLIENTE.DBF"_qs, d.datosPropuestos + u"EMPRESA.DBF"_qs,
          d.datosPropuestos + u"EMPRESA._BF"_qs,
          Fabricante() + u"/AEAT/Trimestrales/303-2026-1T.pdf"_qs, Programa() + u"/notas.txt"_qs,
          Fabricante() + u"/Otro/otro.txt"_qs, Fabricante() + u"/Dorizev/dorizev.txt"_qs})
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    // From "QS" the uninstallation takes its own Q and leaves S; the key's other values, like
    // Directorio, stay as they were.
    EXPECT_EQ(Valor(u"\\SOFTWARE\\Verozera\\Dorizev"_qs, u"Flags"_qs), u"S"_qs);
    EXPECT_EQ(Valor(u"\\SOFTWARE\\Verozera\\Dorizev"_qs, u"Directorio"_qs),
              Fabricante() + u"/Dorizev"_qs);
    EXPECT_TRUE(Clave(u"\\SOFTWARE\\Verozera\\Otro"_qs));
    EXPECT_TRUE(QFileInfo(d.raiz).isDir());
}

// Puts in the way what a recorded path may have turned into since the installation: a link, a
// folder where a file was, a data root inside an installed folder, and a recorded path outside the
// installation.
TEST_F(Desinstalacion, NeverFollowsALinkNorRemovesAFolderHoldingDataAndListsWhatStayed)
{
    EjecutarInstalacion(Peticion());
    // A recorded file replaced by a link to a file elsewhere, another by a folder.
    const QString fuera = tmp.filePath(u"fuera.txt"_qs);
    EscribirFichero(fuera, "ajeno");
    const QString manual = Programa() + u"/ayuda/manual.txt"_qs;
    ASSERT_TRUE(QFile::remove(manual));
    ASSERT_TRUE(QFile::link(fuera, manual));
    const QString extras = Fabricante() + u"/Extras/extras.txt"_qs;
    ASSERT_TRUE(QFile::remove(extras));
    // The path of the old file becomes a folder with something in it, so an uninstaller that
    // trusted the recorded type or removed recursively would delete dentro.txt.
    EscribirFichero(extras + u"/dentro.txt"_qs, "carpeta");
    // A recorded folder replaced by a link to a folder elsewhere.
    const QString ajena = tmp.filePath(u"ajena"_qs);
    EscribirFichero(ajena + u"/maquet.txt"_qs, "no es nuestro");
    ASSERT_TRUE(QDir(Fabricante() + u"/Maquet"_qs).removeRecursively());
    ASSERT_TRUE(QFile::link(ajena, Fabricante() + u"/Maquet"_qs));
    // The program INI points the data root at the maker folder itself.
    text::IniFile ini(d.iniPrograma);
    // Trimestrales lies inside AEAT, so AEAT becomes a folder that holds a data root and must be
    // kept, even though the installation recorded it as its own.
    ini.writeString(u"General"_qs, u"Directorio de red"_qs,
                    Fabricante() + u"/AEAT/Trimestrales/"_qs);
    ASSERT_TRUE(ini.updateFile());

    // A record that names a file elsewhere.
    const QString ajeno = tmp.filePath(u"ajeno.txt"_qs);
    EscribirFichero(ajeno, "ajeno");
    // Appended to the same file that the uninstallation reads, so being recorded is shown not to
    // be enough: the path must also belong to the installation's folders.
    TRegistroInstalacion(d.FicheroRegistro()).Anotar(TElementoInstalado::Tipo::Fichero, ajeno);

    const QStringList noBorrados = TDesinstalacion(d).Ejecutar();
    EXPECT_TRUE(noBorrados.contains(ajeno)) << noBorrados.join(u", "_qs).toStdString();
    EXPECT_TRUE(QFile::exists(ajeno));
    EXPECT_TRUE(noBorrados.contains(manual)) << noBorrados.join(u", "_qs).toStdString();
    EXPECT_TRUE(noBorrados.contains(extras)) << noBorrados.join(u", "_qs).toStdString();
    // "ajeno" is 5 bytes long; the size shows that the target was neither deleted nor emptied
    // through the link.
    EXPECT_EQ(QFile(fuera).size(), 5) << "the link's target stays";
    EXPECT_TRUE(QFile::exists(ajena + u"/maquet.txt"_qs)) << "a linked folder is not entered";
    EXPECT_TRUE(QFileInfo(Fabricante() + u"/AEAT"_qs).isDir()) << "it holds a data root";
    // Keeping the folder does not protect the installed files in it: the library is still removed
    // from AEAT.
    EXPECT_FALSE(QFileInfo::exists(Fabricante() + u"/AEAT/libzareroz.so"_qs));
    EXPECT_TRUE(QFileInfo(casa).isDir());
    // What stayed stays recorded, so a later uninstallation tries it again.
    EXPECT_TRUE(TRegistroInstalacion::Leer(d.FicheroRegistro())
                    .contains(TElementoInstalado{TElementoInstalado::Tipo::Fichero, manual, {}}));
}

// The data lie outside casa, in a folder that the workstation merely names in its INI. Neither run
// may lay a data root in the home, and the uninstallation must leave the server's folder as it
// found it.
TEST_F(Desinstalacion, AWorkstationReachesTheServersDataAndKeepsThem)
{
    // The server's data folder, as another computer's installation left it.
    const QString servidor = tmp.filePath(u"servidor/Datos/"_qs);
    InstalarRaizDatos(servidor);
    TPeticionInstalacion p = Peticion(u'P');
    p.dirRed = servidor;
    EjecutarInstalacion(p);
    EXPECT_EQ(Valor(u"\\SOFTWARE\\Verozera\\Zidividir 5"_qs, u"Versión"_qs), u"P"_qs);
    EXPECT_EQ(text::IniFile(d.iniPrograma).readString(u"General"_qs, u"Directorio de red"_qs),
              servidor);
    EXPECT_FALSE(QFileInfo::exists(d.datosPropuestos)) << "a workstation lays no data root";
    // Taken after the installation, so the comparison at the end covers the uninstallation alone.
    const QStringList antes = Estado(tmp.filePath(u"servidor"_qs), {});
    EXPECT_EQ(TDesinstalacion(d).Ejecutar().join(u", "_qs).toStdString(), "");
    // Nobody has added files this time, so the program folder goes whole, unlike in the test where
    // a user's file keeps it.
    EXPECT_FALSE(QFileInfo::exists(Programa()));
    EXPECT_EQ(Diferencias(Estado(tmp.filePath(u"servidor"_qs), {}), antes), "");
}

// Kills at each write: the installation run and the uninstallation, each killed at every one of
// their own writes in a child process, then run again by the parent, end as uninterrupted ones;
// a killed installation is also uninstalled whole.
class DesinstalacionCortada : public Desinstalacion {
protected:
    // Prepares both starting points and both expected results once: the home before and after an
    // installation, and the states after an uninterrupted installation and uninstallation. Copies
    // must be taken before the step that changes the home, hence this order.
    void SetUp() override
    {
        Desinstalacion::SetUp();
        limpia = tmp.filePath(u"limpia"_qs);
        CopiarArbol(casa, limpia);
        // The reference runs, uninterrupted.
        EjecutarInstalacion(Peticion());
        instalada = Estado(casa, d);
        instaladaCopia = tmp.filePath(u"instalada"_qs);
        CopiarArbol(casa, instaladaCopia);
        // An uninstallation that leaves something behind here would make a poor reference, so the
        // test stops instead of comparing against it.
        ASSERT_EQ(TDesinstalacion(d).Ejecutar().join(u", "_qs).toStdString(), "");
        desinstalada = Estado(casa, d);
    }

    // Puts the copy back at the same path casa, since d and the registry store were set for it.
    // The archives lie outside casa and are not touched.
    void Restaurar(const QString &desde)
    {
        ASSERT_TRUE(QDir(casa).removeRecursively());
        CopiarArbol(desde, casa);
    }

    // Runs `paso` in a child killed at write `bien`; true when the child was killed there.
    bool Matar(int bien, const std::function<void()> &paso)
    {
        // The child works on the same files on disk but on its own copy of memory, so a SIGKILL
        // leaves the disk half written and the parent's objects intact.
        const pid_t hijo = fork();
        if (hijo == 0) {
            int codigo = 0;
            try {
                TCorteInstalacion corte(bien);
                paso();
            } catch (...) {
                // An exception must not look like a finished run: code 3 makes the parent's check
                // on the exit status fail.
                codigo = 3;
            }
            // Leaves without running destructors or the rest of the test. An ordinary return would
            // let the child's QTemporaryDir delete the folder the parent is still using.
            _exit(codigo);
        }
        int estado = 0;
        EXPECT_EQ(waitpid(hijo, &estado, 0), hijo);
        EXPECT_TRUE(WIFSIGNALED(estado) || (WIFEXITED(estado) && WEXITSTATUS(estado) == 0))
            << "write " << bien;
        // False means that the step was not killed, which the loops below take as the sign that
        // there are no more writes to try.
        return WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL;
    }

    // The state without what the user keeps: the data root and the formats beside it, the program
    // INI naming it, and the maker folder that holds them.
    static QStringList SinDatos(QStringList estado)
    {
        estado.removeIf([](const QString &l) {
            for (const char *c : {".local/share/Verozera/Datos", ".local/share/Verozera/Formatos",
                                  ".local/share/Verozera/Quantoria"})
                if (l.startsWith(QLatin1String(c)))
                    return true;
            // Compared whole and not as a prefix: just the line for the maker folder itself is
            // dropped, and anything else left below it still counts as a difference.
            return l == u".local/share/Verozera/"_qs;
        });
        return estado;
    }

    QString limpia, instaladaCopia;
    QStringList instalada, desinstalada;
};

TEST_F(DesinstalacionCortada,
       AnInstallationKilledAtAnyWriteIsCompletedByTheNextOneAndUninstalledWhole)
{
    int cortes = 0;
    // The number of writes is not known beforehand: bien grows until a run ends without being
    // killed. HasFailure() also ends the loop, so one fault is not repeated for each later write.
    for (int bien = 0; !HasFailure(); ++bien) {
        Restaurar(limpia);
        if (!Matar(bien, [&] { EjecutarInstalacion(Peticion()); }))
            break;
        ++cortes;
        // Alternates two ways on from a kill. After write 0 the installation is run again,
        // compared and then uninstalled; after write 1 the half-made installation is uninstalled
        // directly.
        if (bien % 2 == 0) {
            EjecutarInstalacion(Peticion());
            EXPECT_EQ(Diferencias(Estado(casa, d), instalada), "")
                << "run again after a kill at write " << bien;
        }
        TDesinstalacion(d).Ejecutar();
        // User data is left out on both sides because a run killed early may not have laid the
        // data root, whereas the reference uninstallation kept one.
        EXPECT_EQ(Diferencias(SinDatos(Estado(casa, d)), SinDatos(desinstalada)), "")
            << "uninstalled after a kill at write " << bien;
    }
    // Makes sure the loop did kill runs: if the very first one ended by itself, nothing would have
    // been tested and nothing else would fail.
    EXPECT_GT(cortes, 30);
}

TEST_F(DesinstalacionCortada, AnUninstallationKilledAtAnyWriteIsCompletedByTheNextOne)
{
    int cortes = 0;
    for (int bien = 0; !HasFailure(); ++bien) {
        // Starts from the copy of the finished installation, so a round costs a copy and not a new
        // installation.
        Restaurar(instaladaCopia);
        if (!Matar(bien, [&] { TDesinstalacion(d).Ejecutar(); }))
            break;
        ++cortes;
        // What the killed run had already removed must not be reported as a failure by the second
        // one, although it may still be in the record.
        EXPECT_EQ(TDesinstalacion(d).Ejecutar().join(u", "_qs).toStdString(), "")
            << "write " << bien;
        // The full states are compared, without SinDatos: the data root was complete before the
        // kill and has to come through both runs unchanged.
        EXPECT_EQ(Diferencias(Estado(casa, d), desinstalada), "")
            << "after a kill at write " << bien;
    }
    EXPECT_GT(cortes, 20);
}

} // namespace
