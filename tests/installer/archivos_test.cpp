// The install archives: which are chosen, their sizes, and an extraction that refuses what would
// land outside its folder and stops at a damaged entry with the file in place untouched.
#include "installer/archivos.h"

#include "installer/procs.h"
#include "installer/raizdatos.h"
#include "installer/registroinstalacion.h"
#include "tests/installer/zip_prueba.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <zip.h>

namespace {

// An unreadable or missing file reads as empty bytes, so a comparison with non-empty content fails
// for a missing file too. Where absence itself matters, the tests ask QFile::exists instead.
QByteArray Leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, so a test can plant a file deep in a target that does not
// exist yet. The ASSERT needs a void function and returns from this helper alone: the calling test
// records the failure but runs on.
void Escribir(const QString &ruta, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every file below a folder with its bytes, for "nothing changed" checks.
QMap<QString, QByteArray> Foto(const QString &carpeta)
{
    // Keys are paths relative to the folder photographed, built up by recursion: a file x inside
    // fuera comes back as "x" from the inner call and is stored as "fuera/x". Two photos can thus
    // be compared as plain maps.
    QMap<QString, QByteArray> foto;
    QDir dir(carpeta);
    for (const QString &f : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QFileInfo info(dir.filePath(f));
        // isDir() follows links, so the second condition is needed: without it a link to a folder
        // would be entered and its contents listed as if they were here.
        if (info.isDir() && !info.isSymLink()) {
            const auto dentro = Foto(info.filePath());
            for (auto it = dentro.begin(); it != dentro.end(); ++it)
                foto.insert(f + u'/' + it.key(), it.value());
            // The folder gets a key of its own ending in a slash, so that an empty folder created
            // or removed between two photos also shows as a difference.
            foto.insert(f + u'/', {});
        } else {
            // A link is recorded by its target and not by the bytes behind it, so redirecting a
            // link counts as a change.
            foto.insert(f,
                        info.isSymLink() ? info.symLinkTarget().toUtf8() : Leer(info.filePath()));
        }
    }
    return foto;
}

// Gives each test a temporary folder with the archives in origen and the program folder at
// destino. The latter follows the layout that PlanificarArchivos derives from the root "raiz", so
// direct extractions and planned ones work on the same path.
class Archivos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        origen = tmp.filePath(QStringLiteral("origen"));
        destino = tmp.filePath(QStringLiteral("raiz/Verozera/QN5"));
        // Just the source folder is made here. destino is left out on purpose for the tests: one
        // that needs it already there must create it, and that decides whether the folder gets
        // recorded as installed.
        QDir().mkpath(origen);
    }
    // Builds the path alone; the archive exists once CrearZip has been given it.
    QString Zip(const QString &nombre) const { return QDir(origen).filePath(nombre); }

    QTemporaryDir tmp;
    QString origen, destino;
};

// Compares, for a set of choices, the whole list of archive numbers that ArchivoSeleccionado
// accepts, so that an archive chosen by mistake fails the test as much as one left out.
TEST(ArchivoSeleccionado, FollowsTheModeAndTheModulesChosen)
{
    struct Caso {
        const char *porque;
        TModulosElegidos modulos;
        QList<int> elegidos;
    };
    // The mode is not set, and the expected lists show that the default counts as a server:
    // archive 2 is chosen here and drops out once modo is 'P'.
    TModulosElegidos servidor;
    servidor.programa = true;
    TModulosElegidos puesto = servidor;
    puesto.modo = u'P';
    TModulosElegidos todo = servidor;
    todo.vivoveroz = todo.dorizev = true;
    // The five flags stand for archives 10 to 14 in order. In solo390 below only the flag at index
    // 3 is set, which gives 10 + 3 = 13.
    todo.hacienda = {true, true, true, true, true};
    TModulosElegidos puestoTodo = todo;
    puestoTodo.modo = u'P';
    TModulosElegidos soloCorreo;
    soloCorreo.dorizev = true;
    TModulosElegidos solo390;
    solo390.hacienda = {false, false, false, true, false};
    // Expected lists must be in ascending order, as the loop below collects them that way. 5, 7
    // and 9 appear in none of them, and 6 is expected only in the two cases with everything
    // chosen.
    const Caso casos[] = {
        {"server program: its programs and the format editor", servidor, {1, 2, 3}},
        {"workstation program: never the server's programs", puesto, {1, 3}},
        {"everything on a server; MOD0 never", todo, {1, 2, 3, 4, 6, 8, 10, 11, 12, 13, 14}},
        {"everything on a workstation: no Vivoveroz", puestoTodo, {1, 3, 6, 8, 10, 11, 12, 13, 14}},
        {"e-mail alone: no extra modules without the program", soloCorreo, {8}},
        {"one tax form alone", solo390, {13}},
        {"nothing chosen", TModulosElegidos{}, {}},
    };
    for (const Caso &c : casos) {
        QList<int> elegidos;
        for (int n = 1; n <= 14; ++n)
            if (ArchivoSeleccionado(n, c.modulos))
                elegidos << n;
        EXPECT_EQ(elegidos, c.elegidos) << c.porque;
    }
}

// Sizes come from the archives' own entries, so the contents are made with distinct lengths: each
// total below can be reached by one combination of archives only.
TEST_F(Archivos, SizesAreTheUncompressedEntriesAndTheWorkstationCountsNoServerPrograms)
{
    CrearZip(Zip(u"PROG1.ZIP"_qs), {{"quantoria", QByteArray(1000, 'a')}, {"b.txt", "12345"}});
    CrearZip(Zip(u"PROG2.ZIP"_qs), {{"resguardo", QByteArray(300, 'r')}});
    CrearZip(Zip(u"MOD1.ZIP"_qs), {{"libzareroz.so", QByteArray(70, 'z')}});
    CrearZip(Zip(u"MOD4.ZIP"_qs), {{"libvorm390.so", QByteArray(40, 'v')}});
    EXPECT_EQ(TamanoArchivo(Zip(u"PROG1.ZIP"_qs)), 1005);
    // An archive that is not there counts as zero bytes and raises no error; it is the extraction
    // that reports it missing.
    EXPECT_EQ(TamanoArchivo(Zip(u"NOHAY.ZIP"_qs)), 0);

    const TTamanosArchivos servidor = CalcularTamanos(origen, false);
    const TTamanosArchivos puesto = CalcularTamanos(origen, true);
    // 1000 + 5 from PROG1 and 300 from PROG2 give 1305. With the workstation flag PROG2 is left
    // out and 1005 remain.
    EXPECT_EQ(TamanoPrograma(servidor), 1305);
    EXPECT_EQ(TamanoPrograma(puesto), 1005);
    // The flags at index 0 and 3 pick MOD1 and MOD4: 70 + 40 = 110. With the first flag off, 40
    // remain.
    EXPECT_EQ(TamanoHacienda(servidor, {true, false, false, true, false}), 110);
    EXPECT_EQ(TamanoHacienda(servidor, {false, false, false, true, false}), 40);

    TModulosElegidos m;
    m.programa = true;
    m.hacienda = {true, false, false, false, false};
    const TPlanArchivos plan = PlanificarArchivos(origen, tmp.filePath(u"raiz"_qs), m);
    // The total is 1375. MOD4.ZIP lies in the source folder too, but its flag is off and its 40
    // bytes must not be added.
    EXPECT_EQ(plan.TotalSeleccionado(), 1005 + 300 + 70);
    EXPECT_EQ(plan.carpetaPrograma, tmp.filePath(u"raiz/Verozera/QN5"_qs));
    // An ASSERT, because index 3 is read next and a shorter list would be read past its end.
    ASSERT_EQ(plan.archivos.size(), 4);
    EXPECT_EQ(plan.archivos[3].destino, tmp.filePath(u"raiz/Verozera/AEAT/Trimestrales"_qs));
}

// Availability depends on which archives lie in the source folder. Four of the five tax form
// archives are there at first and still do not make the group available; adding MOD1.ZIP does.
TEST_F(Archivos, ModulesAreAvailableByTheirArchivesAndTheTaxFormsOnlyWithTheFirstOne)
{
    CrearZip(Zip(u"PROG1.ZIP"_qs), {{"a", "a"}});
    for (const char *n : {"MOD2.ZIP", "MOD3.ZIP", "MOD4.ZIP", "MOD5.ZIP"})
        CrearZip(Zip(QString::fromLatin1(n)), {{"a", "a"}});
    TModulosDisponibles d = ModulosDisponibles(origen);
    EXPECT_TRUE(d.programa);
    EXPECT_FALSE(d.vivoveroz);
    EXPECT_FALSE(d.dorizev);
    EXPECT_FALSE(d.hacienda) << "without MOD1.ZIP the whole group is off";
    CrearZip(Zip(u"MOD1.ZIP"_qs), {{"a", "a"}});
    // Asked again instead of looking at d, which holds the answer from before MOD1.ZIP was added.
    EXPECT_TRUE(ModulosDisponibles(origen).hacienda);
}

TEST_F(Archivos, ExtractsFoldersAndFilesWithTheirModesAndRecordsThem)
{
    // The modes are wider than what may reach the disk: 0777 must end as 0755 and 0666 as 0644, so
    // group and others lose their write permission. The folder has an entry of its own ahead of
    // the file inside it.
    CrearZip(Zip(u"PROG1.ZIP"_qs), {{"quantoria", "#!programa", S_IFREG | 0777},
                                    {"doc/", {}, S_IFDIR | 0755},
                                    {"doc/LEEME.TXT", "léame", S_IFREG | 0666}});
    // Puts an older file where the archive has a newer one, to check the replacement. It also
    // creates destino beforehand, on which the last check about the record depends.
    Escribir(QDir(destino).filePath(u"doc/LEEME.TXT"_qs), "versión anterior");
    TRegistroInstalacion registro(tmp.filePath(u"registro.lst"_qs));
    qint64 bytes = 0;
    QStringList avisados;
    const QStringList puestos =
        ExtraerArchivo(Zip(u"PROG1.ZIP"_qs), destino, registro,
                       {[&](const QString &e) { avisados << e; }, [&](qint64 b) { bytes += b; }});

    // Three entries but two results: the folder entry is neither returned nor announced, and the
    // files are announced in archive order.
    EXPECT_EQ(puestos.size(), 2);
    EXPECT_EQ(avisados, QStringList({u"quantoria"_qs, u"doc/LEEME.TXT"_qs}));
    // The progress callback adds up uncompressed bytes. With this file in UTF-8, "léame" takes 6
    // bytes, so the sum is 10 + 6 = 16.
    EXPECT_EQ(bytes, qint64(QByteArray("#!programa").size() + QByteArray("léame").size()));
    EXPECT_EQ(Leer(QDir(destino).filePath(u"doc/LEEME.TXT"_qs)), QByteArray("léame"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(QDir(destino).filePath(u"quantoria"_qs)).constData(), &st),
              0);
    // The mask 07777 drops the file type but keeps the set-user, set-group and sticky bits, so one
    // of those left on would fail the comparison too.
    EXPECT_EQ(st.st_mode & 07777, 0755u) << "no more than 0755";
    ASSERT_EQ(
        ::stat(QFile::encodeName(QDir(destino).filePath(u"doc/LEEME.TXT"_qs)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // Hidden files are listed because a leftover temporary file would have a name starting with a
    // dot, which a plain listing does not show.
    for (const QString &f : QDir(destino).entryList(QDir::Hidden | QDir::Files))
        EXPECT_FALSE(f.startsWith(u'.')) << "temporary file left: " << f.toStdString();

    // Read back from the file on disk rather than from the object in memory, since a later
    // uninstallation has nothing but that file to go by.
    const QList<TElementoInstalado> leidos = TRegistroInstalacion::Leer(registro.Fichero());
    EXPECT_TRUE(leidos.contains(TElementoInstalado{
        TElementoInstalado::Tipo::Fichero, QDir(destino).filePath(u"quantoria"_qs), {}}));
    EXPECT_TRUE(leidos.contains(TElementoInstalado{
        TElementoInstalado::Tipo::Fichero, QDir(destino).filePath(u"doc/LEEME.TXT"_qs), {}}));
    EXPECT_FALSE(
        leidos.contains(TElementoInstalado{TElementoInstalado::Tipo::Carpeta, destino, {}}))
        << "a folder that was there is not the installation's";
}

TEST_F(Archivos, HostileEntriesAreRefusedNamingEntryAndArchiveAndNothingIsWritten)
{
    // A link already in the target folder that leads outside it.
    const QString fuera = tmp.filePath(u"fuera"_qs);
    // Three places outside the target are watched: this folder, reached through the link, the
    // neighbour file x in the temporary folder, and, by way of the photos, the rest of the
    // temporary tree.
    QDir().mkpath(fuera);
    QDir().mkpath(destino);
    ASSERT_TRUE(QFile::link(fuera, QDir(destino).filePath(u"enlace"_qs)));
    Escribir(QDir(fuera).filePath(u"x"_qs), "fuera");
    const QString otro = tmp.filePath(u"x"_qs);
    Escribir(otro, "vecino");

    struct Caso {
        const char *porque;
        EntradaPrueba mala;
    };
    // In both parent-step cases the path ends one level above destino: "doc/../../x" goes into doc
    // and then two steps up. For the link entry, the content is the path it would point to.
    const Caso casos[] = {
        {"a parent step", {"../x", "malo"}},
        {"a parent step further in", {"doc/../../x", "malo"}},
        {"an absolute path", {QFile::encodeName(otro), "malo"}},
        {"a backslash", {"a\\..\\x", "malo"}},
        {"a link", {"x", QFile::encodeName(otro), S_IFLNK | 0777}},
        {"a set-user entry", {"x", "malo", S_IFREG | 04755}},
        {"a set-group entry", {"x", "malo", S_IFREG | 02755}},
        {"a device", {"x", "", S_IFCHR | 0644}},
        {"through a link already there", {"enlace/x", "malo"}},
    };
    for (const Caso &c : casos) {
        // The whole temporary folder is photographed before the archive is written, so a file or
        // folder created anywhere in it during the refusal shows up, including destino itself.
        const auto antes = Foto(tmp.path());
        const QString archivo = Zip(u"PROG1.ZIP"_qs);
        // A sound entry first: it must not be written either.
        CrearZip(archivo, {{"bueno.txt", "bueno"}, c.mala});
        // A record without a file: had it one inside the temporary folder, its writes could appear
        // in the photo.
        TRegistroInstalacion registro;
        try {
            ExtraerArchivo(archivo, destino, registro);
            // ADD_FAILURE and not FAIL, so the remaining cases still run after one is accepted.
            ADD_FAILURE() << c.porque << ": accepted";
        } catch (const ErrorInstalacion &e) {
            EXPECT_EQ(e.numero(), 4) << c.porque;
            // The error must name the bad entry exactly as the archive spells it, not the path it
            // would resolve to, and the archive by its file name without the folder.
            EXPECT_EQ(e.argumento(), QString::fromUtf8(c.mala.nombre)) << c.porque;
            EXPECT_EQ(e.archivo(), u"PROG1.ZIP"_qs) << c.porque;
            EXPECT_TRUE(
                TextoErrorFatal(e).endsWith(u"\r\rNo se puede realizar la instalación."_qs));
        }
        auto despues = Foto(tmp.path());
        // The archive is rewritten in each round after the first photo is taken, so it differs by
        // design. It is taken out of both photos before they are compared.
        despues.remove(u"origen/PROG1.ZIP"_qs);
        auto sinZip = antes;
        sinZip.remove(u"origen/PROG1.ZIP"_qs);
        EXPECT_EQ(despues, sinZip) << c.porque;
    }
    EXPECT_EQ(Leer(otro), QByteArray("vecino"));
    EXPECT_EQ(Leer(QDir(fuera).filePath(u"x"_qs)), QByteArray("fuera"));
}

// One bit is flipped in the middle entry of three, which shows what happens before, at and after
// the damage: the first file stays, the damaged one leaves the old version, and the last is not
// reached.
TEST_F(Archivos, ADamagedEntryStopsTheRunAndLeavesTheFileInPlaceUntouched)
{
    const QByteArray contenido = "contenido nuevo de la biblioteca, bastante largo para hallarlo";
    CrearZip(Zip(u"PROG1.ZIP"_qs),
             {{"primero.txt", "primero"}, {"dañado.so", contenido}, {"ultimo.txt", "ultimo"}});
    QByteArray bytes = Leer(Zip(u"PROG1.ZIP"_qs));
    // Finding the text as it is requires the entry to be stored uncompressed. The phrase is long
    // so that the match is this entry's data and not a name or a header.
    const qsizetype donde = bytes.indexOf(contenido);
    ASSERT_GE(donde, 0);
    // Changing one bit keeps the length and the headers as they were, so the archive still opens
    // and lists its entries and the fault comes out when the checksum is compared.
    bytes[donde + 10] = char(bytes[donde + 10] ^ 0x01);
    Escribir(Zip(u"PROG1.ZIP"_qs), bytes);
    Escribir(QDir(destino).filePath(u"dañado.so"_qs), "la versión instalada");

    TRegistroInstalacion registro;
    try {
        ExtraerArchivo(Zip(u"PROG1.ZIP"_qs), destino, registro);
        FAIL() << "a damaged entry was installed";
    } catch (const ErrorInstalacion &e) {
        EXPECT_EQ(e.numero(), 5);
        EXPECT_EQ(TextoErrorFatal(e),
                  u"Error de CRC en el fichero dañado.so del archivo PROG1.ZIP.\r\r"
                  "No se puede realizar la instalación."_qs);
    }
    EXPECT_EQ(Leer(QDir(destino).filePath(u"dañado.so"_qs)), QByteArray("la versión instalada"));
    // Nothing is rolled back: what was extracted before the damage remains in place.
    EXPECT_TRUE(QFile::exists(QDir(destino).filePath(u"primero.txt"_qs)));
    EXPECT_FALSE(QFile::exists(QDir(destino).filePath(u"ultimo.txt"_qs)));
    for (const QString &f : QDir(destino).entryList(QDir::Hidden | QDir::Files))
        EXPECT_FALSE(f.startsWith(u'.')) << "temporary file left: " << f.toStdString();
}

// The counterpart for deflated data, where a wrong byte may already break the decompression before
// a checksum can be compared. Both must end in the same error number, 5.
TEST_F(Archivos, ADamagedCompressedEntryStopsTheRunToo)
{
    QByteArray contenido;
    // Gives varied digits (0, 919, 838 and so on) so that the compressed data stays long enough to
    // hold the byte changed below. A run of one repeated character would shrink to almost nothing.
    for (int i = 0; i < 2000; ++i)
        contenido += QByteArray::number(i * 7919 % 1000) + ',';
    CrearZip(Zip(u"PROG1.ZIP"_qs), {{"datos.txt", contenido}}, ZIP_CM_DEFLATE);
    QByteArray bytes = Leer(Zip(u"PROG1.ZIP"_qs));
    // A byte in the middle of the compressed data: past the local header and the name.
    const qsizetype donde = 30 + qsizetype(strlen("datos.txt")) + 200;
    // Keeps the changed byte clear of the end of the archive, where the central directory lies.
    // Damage there would be a fault of the archive's structure and not of the entry's data. The
    // offset is 30 + 9 + 200 = 239.
    ASSERT_LT(donde, bytes.size() - 100);
    bytes[donde] = char(bytes[donde] ^ 0x10);
    Escribir(Zip(u"PROG1.ZIP"_qs), bytes);
    TRegistroInstalacion registro;
    try {
        ExtraerArchivo(Zip(u"PROG1.ZIP"_qs), destino, registro);
        FAIL() << "a damaged entry was installed";
    } catch (const ErrorInstalacion &e) {
        EXPECT_EQ(e.numero(), 5);
        EXPECT_EQ(e.argumento(), u"datos.txt"_qs);
    }
    EXPECT_FALSE(QFile::exists(QDir(destino).filePath(u"datos.txt"_qs)));
    // The target folder may have been created and recorded before the damage was met, so an empty
    // record and one ending in a folder are both right; a file at the end is not.
    EXPECT_TRUE(registro.Elementos().isEmpty() ||
                registro.Elementos().constLast().tipo == TElementoInstalado::Tipo::Carpeta);
}

TEST_F(Archivos, AMissingOrEmptyArchiveIsReportedByName)
{
    // An archive with no entry: its end-of-directory record alone.
    Escribir(Zip(u"VACIO.ZIP"_qs), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    // The record above is 4 signature bytes plus 18 zeros, the 22 bytes a zip file needs at the
    // least. It is given the length 4 explicitly so that the literal's closing zero is not relied
    // on.
    TRegistroInstalacion registro;
    for (const QString &nombre : {u"NOHAY.ZIP"_qs, u"VACIO.ZIP"_qs}) {
        try {
            ExtraerArchivo(Zip(nombre), destino, registro);
            ADD_FAILURE() << nombre.toStdString();
        } catch (const ErrorInstalacion &e) {
            // Missing and empty archives share one error number and one message, which gives the
            // archive's name without its folder.
            EXPECT_EQ(e.numero(), 2);
            EXPECT_EQ(e.mensaje(),
                      u"No se encuentra el fichero de instalación:\r\t%1."_qs.arg(nombre));
        }
    }
}

// Runs plan and installation together. MOD1 brings a library where there is none, MOD4 one older
// than the library in place, so both outcomes of the version comparison are seen in one run.
TEST_F(Archivos, TheRunPutsEachTaxFormLibraryInTheTaxFormFolderNeverOverANewerOne)
{
    CrearZip(Zip(u"PROG1.ZIP"_qs), {{"quantoria", "programa", S_IFREG | 0755}});
    CrearZip(Zip(u"PROG2.ZIP"_qs), {{"resguardo", "copias", S_IFREG | 0755}});
    CrearZip(Zip(u"PROG3.ZIP"_qs), {{"maquet.txt", "editor"}});
    CrearZip(Zip(u"MOD1.ZIP"_qs), {{"libzareroz.so", "zareroz 5.1"},
                                   {"MANIFIESTO.INI", "[libzareroz.so]\nVersión=5.1.0.0\n"},
                                   {"mipf.jar", "modulo"}});
    CrearZip(Zip(u"MOD4.ZIP"_qs), {{"libvorm390.so", "vorm390 5.0"},
                                   {"MANIFIESTO.INI", "[libvorm390.so]\nVersión=5.0.0.0\n"}});
    const QString raiz = tmp.filePath(u"raiz"_qs);
    const QString aeat = raiz + u"/Verozera/AEAT"_qs;
    Escribir(aeat + u"/libvorm390.so"_qs, "vorm390 6.0");
    // The libraries here are plain text, so their versions come from the manifest beside them.
    // Without this section the 6.0 in place would have no version to set against the archive's
    // 5.0.
    Escribir(aeat + u"/MANIFIESTO.INI"_qs, "[libvorm390.so]\nVersión=6.0.0.0\n");

    TModulosElegidos m;
    m.programa = true;
    m.hacienda = {true, false, false, true, false};
    TRegistroInstalacion registro(tmp.filePath(u"registro.lst"_qs));
    InstalarArchivos(PlanificarArchivos(origen, raiz, m), registro);

    EXPECT_EQ(Leer(raiz + u"/Verozera/QN5/quantoria"_qs), QByteArray("programa"));
    EXPECT_EQ(Leer(raiz + u"/Verozera/QN5/resguardo"_qs), QByteArray("copias"));
    EXPECT_EQ(Leer(raiz + u"/Verozera/Maquet/maquet.txt"_qs), QByteArray("editor"));
    EXPECT_EQ(Leer(aeat + u"/libzareroz.so"_qs), QByteArray("zareroz 5.1"));
    // The parentheses around the braces are needed: the preprocessor would otherwise split the
    // macro's arguments at the commas. The version is found in the tax form folder, so the
    // library's manifest section must have got there with it.
    EXPECT_EQ(VersionFichero(aeat + u"/libzareroz.so"_qs), (TVersionFichero{5, 1, 0, 0}));
    // The tax form archives unpack into Trimestrales, but the library must end one level up, in
    // AEAT, with no copy left behind. Other files, such as the jar, stay where they were unpacked.
    EXPECT_FALSE(QFile::exists(aeat + u"/Trimestrales/libzareroz.so"_qs));
    EXPECT_TRUE(QFile::exists(aeat + u"/Trimestrales/mipf.jar"_qs));
    EXPECT_EQ(Leer(aeat + u"/libvorm390.so"_qs), QByteArray("vorm390 6.0")) << "never older";
    EXPECT_TRUE(TRegistroInstalacion::Leer(registro.Fichero())
                    .contains(TElementoInstalado{
                        TElementoInstalado::Tipo::Fichero, aeat + u"/libzareroz.so"_qs, {}}));
}

TEST_F(Archivos, MissingDebianPackagesAreNamedBeforeAnythingIsWritten)
{
    CrearZip(Zip(u"PROG1.ZIP"_qs),
             {{"quantoria", "programa", S_IFREG | 0755},
              {"MANIFIESTO.INI",
               "[quantoria]\nVersión=5.0.0.0\nPaquetes=coreutils paquete-que-no-hay\n"}});
    CrearZip(Zip(u"MOD4.ZIP"_qs),
             {{"libvorm390.so", "390"},
              {"MANIFIESTO.INI", "[libvorm390.so]\nPaquetes=otro-que-no-hay coreutils\n"}});
    TModulosElegidos m;
    m.programa = true;
    m.hacienda = {false, false, false, true, false};
    const QString raiz = tmp.filePath(u"raiz"_qs);
    // Made before the check for dpkg-query and used for both calls below, with the archives
    // rewritten in between.
    const TPlanArchivos plan = PlanificarArchivos(origen, raiz, m);
    if (QStandardPaths::findExecutable(u"dpkg-query"_qs).isEmpty())
        GTEST_SKIP() << "no dpkg-query here";
    try {
        ComprobarPaquetes(plan);
        FAIL() << "missing packages were not noticed";
    } catch (const ErrorInstalacion &e) {
        EXPECT_EQ(e.numero(), 6);
        // Missing packages from both archives are gathered into one message, in archive order.
        // coreutils, named by both manifests, is installed and so must not appear.
        EXPECT_EQ(e.mensaje(), u"Faltan en este ordenador los siguientes paquetes de Debian:\r\t"
                               "paquete-que-no-hay, otro-que-no-hay."_qs);
    }
    // Neither the plan nor the package check may create the root folder, so a refusal at this
    // point leaves no trace.
    EXPECT_FALSE(QFileInfo::exists(raiz));

    // The same plan passes now because ComprobarPaquetes reads the manifests anew from the
    // archives. An archive without a manifest, like this one, asks for no packages.
    CrearZip(Zip(u"MOD4.ZIP"_qs), {{"libvorm390.so", "390"}});
    CrearZip(Zip(u"PROG1.ZIP"_qs), {{"MANIFIESTO.INI", "[quantoria]\nPaquetes=coreutils\n"}});
    EXPECT_NO_THROW(ComprobarPaquetes(plan));
}

TEST_F(Archivos, TheInstallerLeavesACopyOfItselfAsTheUninstaller)
{
    const QString instalador = tmp.filePath(u"origen/rirarezi"_qs);
    {
        // The inner block closes the file and so flushes it to disk; otherwise the copy could read
        // it before its bytes are there.
        QFile f(instalador);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("instalador nuevo");
    }
    QDir().mkpath(destino);
    {
        QFile f(QDir(destino).filePath(u"desinstalar"_qs));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("desinstalador viejo");
    }
    TRegistroInstalacion registro;
    CopiarDesinstalador(instalador, destino, registro);
    const QString copia = QDir(destino).filePath(u"desinstalar"_qs);
    EXPECT_EQ(Leer(copia), QByteArray("instalador nuevo"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(copia).constData(), &st), 0);
    // The source was created as an ordinary file without execute permission, so the copy's 0755 is
    // set by CopiarDesinstalador and not inherited.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // destino was already there, so the copy is the first thing recorded. value(0) gives an empty
    // element when the list is empty, which fails the comparison instead of reading out of range.
    EXPECT_EQ(registro.Elementos().value(0).ruta, copia);
    EXPECT_THROW(CopiarDesinstalador(tmp.filePath(u"nohay"_qs), destino, registro),
                 ErrorInstalacion);
    EXPECT_EQ(Leer(copia), QByteArray("instalador nuevo")) << "a failed copy replaces nothing";
}

} // namespace
