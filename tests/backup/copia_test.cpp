// Backing a company up into a folder and restoring it: byte-for-byte round trips, and every way a
// run can fail (a damaged set, a cancel, a kill, a company in use) leaving the previous backup or
// the company as it was.
#include "backup/copia.h"

#include "contenido_prueba.h"
#include "otro_puesto.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace resguardo;

namespace {

using pruebas::Aleatorios;
using pruebas::Contenido;
using pruebas::Escribir;
using pruebas::Leer;

// Empty when both folders hold the same files with the same bytes; otherwise the names that differ.
std::string Diferencias(const Contenido &a, const Contenido &b)
{
    // A name that is missing from b or has other bytes there is listed plain, and a name found
    // only in b gets a "+". With a = {X: 1} and b = {X: 2, Y: 3} the result is "X +Y ". Comparing
    // the result with "" therefore makes a failing test print the names rather than megabytes of
    // file contents.
    std::string d;
    for (const auto &[nombre, bytes] : a)
        if (!b.count(nombre) || b.at(nombre) != bytes)
            d += nombre.toStdString() + " ";
    for (const auto &[nombre, bytes] : b)
        if (!a.count(nombre))
            d += "+" + nombre.toStdString() + " ";
    return d;
}

// A data root with two companies: 00003, which is backed up, and 00005, which holds a single
// unrelated file. The backup goes to copias/00003 beside the data root, not inside it, because a
// destination that touches the company folder is refused. Hacer and Restaurar share these paths,
// so a test sets up its case by changing the folders between the two calls.
class CopiaPrueba : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        raiz_ = tmp_.path() + "/raiz";
        ASSERT_TRUE(QDir().mkpath(Empresa("00003")));
        ASSERT_TRUE(QDir().mkpath(Empresa("00005")));
        db::TableLayout cliente;
        cliente.name = QStringLiteral("CLIENTE");
        cliente.fields = {{"CODIGO", db::FieldType::Character, 6, 0},
                          {"SALDO", db::FieldType::Numeric, 12, 2}};
        db::createTable(Empresa("00003"), cliente);
        {
            // The inner scope ends the table object before its files are read into original_ and
            // before a run starts. A company whose table is open elsewhere makes both runs fail.
            db::Table t;
            t.open(Empresa("00003"), QStringLiteral("CLIENTE"));
            for (int i = 0; i < 50; ++i) {
                t.append();
                t.fieldByName("CODIGO").setAsString(QString::number(i));
                t.fieldByName("SALDO").setAsFloat(i * 1.25);
                t.post();
            }
        }
        Escribir(Empresa("00003") + "/Empresa.ini", "[Empresa]\nNombre=Peña\n");
        // The sizes are chosen for their edges: no bytes at all, exactly 4096, one byte more than
        // that, and 3 << 20 = 3145728 bytes. The last one is larger than the capacities used to
        // fill a destination and has to be cut when the set goes onto small disks.
        Escribir(Empresa("00003") + "/VACIO.FMT", {});
        Escribir(Empresa("00003") + "/BLOQUE.FMT", Aleatorios(4096, 1));
        Escribir(Empresa("00003") + "/BLOQUE1.FMT", Aleatorios(4097, 2));
        Escribir(Empresa("00003") + "/GRANDE.DAT", Aleatorios(3 << 20, 3));
        // Taken at this point on purpose: the journal and the work file are written afterwards, so
        // original_ is exactly what a backup should contain. A fixture file that belongs in the
        // backup has to be written above this line.
        original_ = Leer(Empresa("00003"));
        // What the engine leaves while it works is never part of a backup.
        Escribir(Empresa("00003") + "/QJ00001.JNL", "journal");
        Escribir(Empresa("00003") + "/.qw-trabajo", "work");
        // A file that no backup of 00003 contains. After a restore onto 00005 it would show up as
        // a "+" name if the old contents were mixed with the restored ones instead of being
        // replaced.
        Escribir(Empresa("00005") + "/OTRA.DBF.BAK", "de la 00005");
        copia_ = tmp_.path() + "/copias/00003";
        // Only the parent is created. copia_ itself does not exist until the first Hacer(), which
        // lets the tests tell a new destination folder from a replaced one.
        ASSERT_TRUE(QDir().mkpath(tmp_.path() + "/copias"));
    }

    QString Empresa(const QString &codigo) const { return raiz_ + "/" + codigo; }

    // Runs a backup of 00003 into copia_ without setting confirmarBorrado, so a destination with
    // foreign files makes it fail instead of asking. A progress callback that returns true cancels
    // the run.
    Resultado Hacer(Progreso progreso = {}, qint64 capacidad = -1) const
    {
        Copia c;
        c.carpetaEmpresa = Empresa("00003");
        c.codigo = "00003";
        c.campos = {{"NOMBRE", "Peñalver S.L."}, {"ALTA", "01/02/2003"}, {"RE", "True"}};
        c.destino = copia_;
        c.progreso = std::move(progreso);
        c.capacidad = capacidad;
        return HacerCopiaEnCarpeta(c);
    }

    // Restores the set in copia_ into the given code, which need not exist yet: 00008 is used as a
    // new company. No pedirVolumen is set, so a set that needs a second disk ends in an error.
    Resultado Restaurar(const QString &codigo, Progreso progreso = {}, qint64 capacidad = -1) const
    {
        Restauracion r;
        r.raizDatos = raiz_;
        r.codigo = codigo;
        r.origen = copia_;
        r.progreso = std::move(progreso);
        r.capacidad = capacidad;
        return RestaurarCopia(r);
    }

    // The names in a folder that start with the work prefix of the runs.
    static QStringList Restos(const QString &carpeta)
    {
        // The Hidden filter is needed because the prefix starts with a dot, and QDir leaves such
        // names out otherwise. Without it the list would be empty whatever the runs left behind.
        return QDir(carpeta).entryList({".resguardo-*"}, QDir::AllEntries | QDir::Hidden);
    }

    // Runs fn in a child process that kills itself at the n-th progress call; false when the
    // child ended otherwise (the run finished before the n-th call).
    static bool MatarEn(int n, const std::function<void(Progreso)> &fn)
    {
        // The child gets its own copy of the memory but works on the same temporary folder, so
        // what it had written when it died is what the parent then inspects. A gtest failure
        // recorded in the child would not reach the parent, so the checks belong after this call.
        const pid_t hijo = fork();
        if (hijo == 0) {
            // The counter lives in the child, so each call of MatarEn starts again from zero.
            // SIGKILL cannot be caught, which means no destructor or cleanup code runs, as in a
            // real kill. If the n-th call never comes, the child leaves through _exit, which skips
            // the destructors too: otherwise its copy of tmp_ would delete the folder the parent
            // is still using.
            int llamadas = 0;
            fn([&](qint64, qint64) {
                if (++llamadas == n)
                    ::kill(::getpid(), SIGKILL);
                return false;
            });
            ::_exit(0);
        }
        int estado = 0;
        ::waitpid(hijo, &estado, 0);
        // This is what ends the callers' loops: they raise n by one until a child finishes by
        // itself, which means that a kill at each progress call has been tried.
        return WIFSIGNALED(estado);
    }

    // Removes the whole tree when the fixture is destroyed, so each test starts with folders of
    // its own.
    QTemporaryDir tmp_;
    QString raiz_, copia_;
    // The files of 00003 as SetUp left them, without the journal and the work file: the expected
    // result of a backup and of a restore.
    Contenido original_;
};

} // namespace

TEST_F(CopiaPrueba, HacerCopiaEnCarpetaWritesEveryFileAndTheDescriptorUnderTheLastMarker)
{
    ASSERT_TRUE(Hacer().ok());
    Contenido copia = Leer(copia_);
    // The marker's name carries the company code, the disk number and whether it is the last disk;
    // its content is the descriptor. A set that fits one folder is disk 1 and last at once.
    const QByteArray marcador = QFile::encodeName(NombreMarcador({"00003", 1, true}));
    ASSERT_TRUE(copia.count(marcador));
    const Descriptor d = DecodificarDescriptor(copia[marcador]);
    // The marker is not one of the company's files, so it is taken out before the comparison with
    // original_.
    copia.erase(marcador);
    EXPECT_EQ(Diferencias(copia, original_), "") << "journals and work files are not copied";
    EXPECT_EQ(d.version, VersionCopia);
    // The count in the descriptor includes the marker file itself, hence the + 1.
    EXPECT_EQ(d.numFicheros, int(original_.size()) + 1);
    EXPECT_EQ(d.Campo("NOMBRE"), QStringLiteral("Peñalver S.L."));
    ASSERT_TRUE(d.ficheros.has_value());
    ASSERT_EQ(d.ficheros->size(), qsizetype(original_.size()));
    // The sizes already match, and at() throws for a listed name the company does not have, so a
    // foreign name in the list fails the test. Size and checksum are worked out again from the
    // original bytes, not from the copied ones.
    for (const FicheroCopia &f : *d.ficheros) {
        const QByteArray &bytes = original_.at(QFile::encodeName(f.nombre));
        EXPECT_EQ(f.tamano, bytes.size()) << qPrintable(f.nombre);
        EXPECT_EQ(f.crc, Crc32(0, bytes.constData(), bytes.size())) << qPrintable(f.nombre);
    }
    EXPECT_TRUE(Restos(tmp_.path() + "/copias").isEmpty());
}

TEST_F(CopiaPrueba, AjenosEnDestinoNamesAllButOneEarlierSetsMarkerAndListedFiles)
{
    const QString otra = tmp_.path() + "/otra";
    QDir().mkpath(otra);
    EXPECT_EQ(AjenosEnDestino(otra), QStringList()) << "empty";
    EXPECT_EQ(AjenosEnDestino(tmp_.path() + "/no-existe"), QStringList());
    Escribir(otra + "/carta.odt", "importante");
    EXPECT_EQ(AjenosEnDestino(otra), QStringList{"carta.odt"});
    // The bytes C2 AC are the "¬" of a last marker in UTF-8. The literal is split because a hex
    // escape takes in all the hex digits that follow it, and "01" would become part of the escape.
    Escribir(otra + "/00007\xC2\xAC"
                    "01",
             "");
    EXPECT_EQ(AjenosEnDestino(otra), QStringList{"carta.odt"})
        << "an earlier set of another company without a file list: its marker alone is its own";

    ASSERT_TRUE(Hacer().ok());
    EXPECT_EQ(AjenosEnDestino(copia_), QStringList());
    Escribir(copia_ + "/hoja.ods", "");
    QDir().mkpath(copia_ + "/fotos");
    EXPECT_EQ(AjenosEnDestino(copia_), (QStringList{"fotos/", "hoja.ods"}));
    // With a second marker the earlier set is no longer recognised, so its own files count as
    // foreign too. The total is the company's files plus four: the set's marker, the new marker,
    // fotos/ and hoja.ods.
    Escribir(copia_ + "/00004+02", "");
    EXPECT_EQ(AjenosEnDestino(copia_).size(), qsizetype(original_.size()) + 4)
        << "two markers: no set is known";
}

TEST_F(CopiaPrueba, ABackupWithNobodyToAskLeavesAFolderOfTheUsersAsItWas)
{
    struct Caso {
        const char *por_que;
        std::function<void(const QString &destino)> preparar;
        // What the question must list, in this order. Folders carry a trailing "/", and the files
        // of the earlier set are not named.
        QStringList ajenos;
    };
    const Caso casos[] = {
        {"a Documentos folder holding only subfolders",
         [](const QString &d) {
             QDir().mkpath(d + "/fotos");
             QDir().mkpath(d + "/facturas/2024");
             Escribir(d + "/fotos/playa.jpg", Aleatorios(3000, 9));
             Escribir(d + "/facturas/2024/F-001.pdf", "%PDF-1.4");
         },
         {"facturas/", "fotos/"}},
        {"an earlier set beside the user's own files",
         [&](const QString &d) {
             ASSERT_TRUE(Hacer().ok());
             // The destination was created empty just before; it is removed so that the finished
             // backup can be renamed into its place. The rename also takes copia_ away, so the
             // next case's Hacer() starts without a previous backup.
             QDir().rmdir(d);
             ASSERT_TRUE(QDir().rename(copia_, d));
             Escribir(d + "/hoja.ods", "cuentas de casa");
             Escribir(d + "/escaneo.pdf", "%PDF-1.4");
         },
         {"escaneo.pdf", "hoja.ods"}},
        {"an earlier set with a folder put in it",
         [&](const QString &d) {
             ASSERT_TRUE(Hacer().ok());
             QDir().rmdir(d);
             ASSERT_TRUE(QDir().rename(copia_, d));
             QDir().mkpath(d + "/notas");
         },
         {"notas/"}},
    };
    for (const Caso &c : casos) {
        const QString destino = tmp_.path() + "/Documentos";
        QDir(destino).removeRecursively();
        QDir().mkpath(destino);
        c.preparar(destino);
        // Read with its subfolders, because the first case has no file at the top level: Leer
        // would give an empty map before and after, and a loss would go unnoticed.
        const Contenido antes = pruebas::LeerArbol(destino);
        // confirmarBorrado stays unset for the first run. That stands for a run with nobody to
        // ask, and it must fail rather than delete anything.
        Copia copia;
        copia.carpetaEmpresa = Empresa("00003");
        copia.codigo = "00003";
        copia.destino = destino;
        const Resultado r = HacerCopiaEnCarpeta(copia);
        EXPECT_FALSE(r.ok()) << c.por_que;
        EXPECT_EQ(pruebas::LeerArbol(destino), antes) << c.por_que;
        // The work folder of a run lies beside its destination, here directly under tmp_, so that
        // is where a leftover would be found.
        EXPECT_TRUE(Restos(tmp_.path()).isEmpty()) << c.por_que;

        // Asked: the folder and what would go; "No" keeps it all, "Sí" leaves the set alone.
        for (const bool si : {false, true}) {
            // "No" has to come before "Sí": the refused run leaves the folder untouched, so the
            // accepted one is asked about the same names. Starting empty also shows whether the
            // question was put at all.
            QStringList preguntado;
            copia.confirmarBorrado = [&](const QString &carpeta, const QStringList &nombres) {
                EXPECT_EQ(carpeta, destino);
                preguntado = nombres;
                return si;
            };
            EXPECT_EQ(HacerCopiaEnCarpeta(copia).estado,
                      si ? Resultado::Hecho : Resultado::Cancelado)
                << c.por_que;
            EXPECT_EQ(preguntado, c.ajenos) << c.por_que;
            if (!si) {
                EXPECT_EQ(pruebas::LeerArbol(destino), antes) << c.por_que;
            }
        }
        Contenido ahora = pruebas::LeerArbol(destino);
        // erase returns how many entries it removed, so 1 proves that the marker was there. What
        // remains must equal original_, which means that the user's files and subfolders are gone
        // after the "Sí".
        EXPECT_EQ(ahora.erase(QFile::encodeName(NombreMarcador({"00003", 1, true}))), 1u);
        EXPECT_EQ(Diferencias(ahora, original_), "") << c.por_que;
    }
}

TEST_F(CopiaPrueba, ARestoreKeepsTheCompanyFoldersModeOwnerAndGroupAndABackupFolderTheUsualMode)
{
    const auto modo = [](const QString &ruta) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(ruta).constData(), &st), 0) << qPrintable(ruta);
        return st;
    };
    // Only root may give a folder to another account. Without root the owner and group stay those
    // of the test process, and the comparisons below still hold.
    const bool administrador = ::geteuid() == 0;
    // Another account's company, shared with a group: the folder keeps all of it.
    ASSERT_EQ(::chmod(QFile::encodeName(Empresa("00003")).constData(), 02770), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Empresa("00005")).constData(), 0750), 0);
    if (administrador) {
        ASSERT_EQ(::chown(QFile::encodeName(Empresa("00003")).constData(), 4242, 4343), 0);
        ASSERT_EQ(::chown(QFile::encodeName(Empresa("00005")).constData(), 4244, 4345), 0);
    }
    // Read back after chmod and chown, so the comparison uses what the file system really kept,
    // the setgid bit of 02770 included.
    const struct stat antes = modo(Empresa("00003"));

    // A fixed mask makes the expected mode independent of the environment: 0777 without 022 is
    // 0755. The mask belongs to the whole process, so the old one is kept and put back after the
    // restores.
    const mode_t mascara = ::umask(022);
    const Resultado h = Hacer();
    ASSERT_TRUE(h.ok()) << qPrintable(h.mensaje);
    EXPECT_EQ(modo(copia_).st_mode & 07777, 0755u) << "a new folder's usual mode";
    // 0750 differs from what the mask would give, so the second backup shows whether the mode is
    // taken over from the folder it replaces.
    ASSERT_EQ(::chmod(QFile::encodeName(copia_).constData(), 0750), 0);
    ASSERT_TRUE(Hacer().ok());
    EXPECT_EQ(modo(copia_).st_mode & 07777, 0750u) << "a replaced folder keeps its mode";

    // 00003 replaces an existing folder and must keep that folder's own attributes. 00008 has no
    // folder yet and takes them from 00005, the last company there: 0750, not the 02770 of the
    // company that was backed up.
    for (const char *codigo : {"00003", "00008"}) {
        const Resultado r = Restaurar(codigo);
        ASSERT_TRUE(r.ok()) << qPrintable(r.mensaje);
    }
    ::umask(mascara);
    const struct stat restaurada = modo(Empresa("00003"));
    EXPECT_EQ(restaurada.st_mode & 07777, antes.st_mode & 07777);
    EXPECT_EQ(restaurada.st_gid, antes.st_gid);
    EXPECT_EQ(restaurada.st_uid, antes.st_uid);
    // A new company is made as the last one there.
    const struct stat nueva = modo(Empresa("00008")), hermana = modo(Empresa("00005"));
    EXPECT_EQ(nueva.st_mode & 07777, 0750u);
    EXPECT_EQ(nueva.st_gid, hermana.st_gid);
    EXPECT_EQ(nueva.st_uid, hermana.st_uid);
}

TEST_F(CopiaPrueba, ARestoreKeepsTheCompanysSubfoldersAlsoWhenKilledOrRefused)
{
    ASSERT_TRUE(Hacer().ok());
    QDir().mkpath(Empresa("00003") + "/Correo/enviados");
    Escribir(Empresa("00003") + "/Correo/enviados/factura.eml", "From: tienda");
    QDir().mkpath(Empresa("00003") + "/PDF");
    // Keeps just the entries below Correo/ and PDF/. The company's own files change with a
    // restore, so they have to stay out of this comparison.
    const auto subcarpetas = [&] {
        Contenido c = pruebas::LeerArbol(Empresa("00003"));
        std::erase_if(c, [](const auto &e) {
            return !e.first.startsWith("Correo/") && !e.first.startsWith("PDF/");
        });
        return c;
    };
    const Contenido propias = subcarpetas();
    // The four entries are Correo/, Correo/enviados/, Correo/enviados/factura.eml and PDF/. The
    // count makes sure that the comparisons below do not pass on two empty maps.
    ASSERT_EQ(propias.size(), 4u);

    const Resultado r = Restaurar("00003");
    ASSERT_TRUE(r.ok()) << qPrintable(r.mensaje);
    EXPECT_EQ(subcarpetas(), propias);
    // Leer skips subfolders, so this compares the company's files alone: NUEVO files would go,
    // while the subfolders stay.
    EXPECT_EQ(Diferencias(Leer(Empresa("00003")), original_), "");

    // The row cannot be written: the previous folder comes back with its subfolders.
    Restauracion fallida;
    fallida.raizDatos = raiz_;
    fallida.codigo = "00003";
    fallida.origen = copia_;
    // Returning false here makes the restore fail at the point where the company's folder is being
    // substituted, later than the failures caused by a damaged set.
    fallida.alSustituir = [](QString *error) {
        *error = "sin fila";
        return false;
    };
    EXPECT_EQ(RestaurarCopia(fallida).estado, Resultado::Fallido);
    EXPECT_EQ(subcarpetas(), propias);

    // After a kill the subfolders may be away from the company's folder for a moment, so
    // LimpiarRestos runs before they are compared. Each round starts from what the previous one
    // left, as repeated crashes would.
    int n = 1;
    while (MatarEn(n, [&](Progreso p) { Restaurar("00003", std::move(p)); })) {
        LimpiarRestos(raiz_);
        EXPECT_EQ(subcarpetas(), propias) << "killed at call " << n;
        ++n;
    }
    // Guards against a loop that ends at once: at least five kills must have happened for the
    // checks above to mean something.
    EXPECT_GT(n, 5);
    // The progress calls do not reach the moments between the folder changes, so a second loop
    // kills at the steps the restore reports through this hook. The hook counts down: with paso =
    // 3 it goes 2, 1, 0 and the child dies at the third step.
    int paso = 0;
    auto anterior = FijarPasoDeRestauracion([&] {
        if (--paso == 0)
            ::kill(::getpid(), SIGKILL);
    });
    for (int k = 1;; ++k) {
        const pid_t hijo = fork();
        if (hijo == 0) {
            // Set in the child only. The parent's paso stays 0, and a step there would take it to
            // -1, which never matches.
            paso = k;
            Restaurar("00003");
            ::_exit(0);
        }
        int estado = 0;
        ::waitpid(hijo, &estado, 0);
        // Cleaning up and comparing come before the exit test, so the last round, in which the
        // child finished the restore undisturbed, is checked as well.
        LimpiarRestos(raiz_);
        EXPECT_EQ(subcarpetas(), propias) << "killed at step " << k;
        if (!WIFSIGNALED(estado))
            break;
    }
    // The hook refers to paso, a local of this test, so it must not outlive it. The previous hook
    // goes back before the test returns.
    FijarPasoDeRestauracion(anterior);
}

TEST_F(CopiaPrueba, RestaurarCopiaGivesTheCompanyBackByteForByteOntoItselfAnotherAndANewCode)
{
    ASSERT_TRUE(Hacer().ok());
    // The company changes after the backup; the restore takes it back to the backup's bytes.
    Escribir(Empresa("00003") + "/BLOQUE.FMT", "cambiado");
    // With the changed BLOQUE.FMT and the removed VACIO.FMT this covers the three ways a company
    // can drift from its backup: the restore has to overwrite one file, drop one and bring one
    // back.
    Escribir(Empresa("00003") + "/NUEVO.TXT", "después de la copia");
    QFile::remove(Empresa("00003") + "/VACIO.FMT");
    // 00003 is the company itself, 00005 an existing company whose OTRA.DBF.BAK must disappear,
    // and 00008 a code without a folder.
    for (const QString codigo : {"00003", "00005", "00008"}) {
        const Resultado r = Restaurar(codigo);
        ASSERT_TRUE(r.ok()) << qPrintable(codigo) << qPrintable(r.mensaje);
        EXPECT_EQ(Diferencias(Leer(Empresa(codigo)), original_), "") << qPrintable(codigo);
    }
    EXPECT_TRUE(Restos(raiz_).isEmpty());
    db::Table t;
    t.open(Empresa("00008"), QStringLiteral("CLIENTE"));
    // Equal bytes are already proven; opening the table also shows that the restored company works
    // under another code, with the 50 records from SetUp.
    EXPECT_EQ(t.recordCount(), 50u);
}

TEST_F(CopiaPrueba, ADamagedSetIsReportedAndTheCompanyStaysAsItWas)
{
    // One way of spoiling a finished set: danar changes the backup folder and mensaje is a part of
    // the error the restore must then report.
    struct Caso {
        const char *por_que;
        std::function<void(const QString &copia)> danar;
        const char *mensaje;
    };
    const QByteArray marcador = QFile::encodeName(NombreMarcador({"00003", 1, true}));
    const Caso casos[] = {
        {"one byte changed",
         [](const QString &c) {
             QFile f(c + "/BLOQUE1.FMT");
             f.open(QIODevice::ReadWrite);
             // BLOQUE1.FMT has 4097 bytes, so offset 4096 is its last one, just past a 4096-byte
             // boundary. getChar moves the position on, hence the second seek. Flipping one bit
             // leaves the size as it was, so the checksum has to find the damage.
             f.seek(4096);
             char b;
             f.getChar(&b);
             f.seek(4096);
             f.putChar(char(b ^ 1));
         },
         "dañado"},
        {"a file cut short", [](const QString &c) { QFile::resize(c + "/GRANDE.DAT", 1000); },
         "dañado"},
        {"a file missing", [](const QString &c) { QFile::remove(c + "/Empresa.ini"); },
         "incompleta"},
        {"the last volume missing",
         [&](const QString &c) {
             // The same marker without the last sign claims that more disks follow. Nobody can be
             // asked for one in Restaurar, so the run stops at disk 2.
             QFile::rename(c + "/" + QFile::decodeName(marcador),
                           c + "/" + NombreMarcador({"00003", 1, false}));
         },
         "Falta el disco nº 2"},
        {"a file listed twice and another left out of the list, that one damaged",
         [&](const QString &c) {
             const QString ruta = c + "/" + QFile::decodeName(marcador);
             QFile f(ruta);
             f.open(QIODevice::ReadOnly);
             QByteArray texto = f.readAll();
             f.close();
             // The comma before and the ".FMT" after keep the two names apart: ",BLOQUE.FMT" does
             // not match inside ",BLOQUE1.FMT".
             const qsizetype uno = texto.indexOf(",BLOQUE1.FMT");
             const qsizetype otro = texto.indexOf(",BLOQUE.FMT");
             ASSERT_GT(uno, 0);
             ASSERT_GT(otro, 0);
             // BLOQUE1.FMT's line becomes a second line of BLOQUE.FMT.
             const qsizetype inicio = texto.lastIndexOf('=', uno) + 1;
             const qsizetype fin = texto.indexOf('\n', uno);
             const qsizetype inicioOtro = texto.lastIndexOf('=', otro) + 1;
             const qsizetype finOtro = texto.indexOf('\n', otro);
             // Only the part after "=" is replaced, so the number of entries and their keys stay
             // the same and a plain count would not notice. All four positions were taken before
             // this line, because the replacement may shift the text behind it.
             texto.replace(inicio, fin - inicio, texto.mid(inicioOtro, finOtro - inicioOtro));
             Escribir(ruta, texto);
             // The damaged file is now the one the list no longer mentions, so checking the listed
             // files alone would find nothing. The restore has to reject the list itself.
             QFile d(c + "/BLOQUE1.FMT");
             d.open(QIODevice::ReadWrite);
             d.seek(10);
             d.putChar('X');
         },
         "dañada"},
        {"another generation",
         [&](const QString &c) {
             QFile f(c + "/" + QFile::decodeName(marcador));
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write("[EMPRESA]\nVERSION=Zidividir 4\nNUM_FICHEROS=7\n");
         },
         "no contiene una copia"},
    };
    // Makes the company differ from its backup. Without it, a restore that went ahead in spite of
    // the damage would leave the same bytes as before, and the comparison would still pass.
    Escribir(Empresa("00003") + "/NUEVO.TXT", "después de la copia");
    for (const Caso &c : casos) {
        // Each case starts from a fresh, complete set, so that the damage of one does not hide the
        // next one's error.
        QDir(copia_).removeRecursively();
        ASSERT_TRUE(Hacer().ok());
        const Contenido antes = Leer(Empresa("00003"));
        c.danar(copia_);
        const Resultado r = Restaurar("00003");
        EXPECT_EQ(r.estado, Resultado::Fallido) << c.por_que;
        EXPECT_TRUE(r.mensaje.contains(QString::fromUtf8(c.mensaje)))
            << c.por_que << ": " << qPrintable(r.mensaje);
        EXPECT_EQ(Diferencias(Leer(Empresa("00003")), antes), "") << c.por_que;
        EXPECT_TRUE(Restos(raiz_).isEmpty()) << c.por_que;
    }
}

TEST_F(CopiaPrueba, AnOlderSetWithoutAFileListRestoresOnItsMarkers)
{
    ASSERT_TRUE(Hacer().ok());
    const QString marcador = copia_ + "/" + NombreMarcador({"00003", 1, true});
    QFile f(marcador);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray texto = f.readAll();
    f.close();
    // The list is cut off at its section heading and the rest of the descriptor stays. Without
    // sizes and checksums to compare, the set has to be accepted on what remains.
    texto.truncate(texto.indexOf("[FICHEROS]"));
    Escribir(marcador, texto);
    const Resultado r = Restaurar("00005");
    ASSERT_TRUE(r.ok()) << qPrintable(r.mensaje);
    EXPECT_EQ(Diferencias(Leer(Empresa("00005")), original_), "");
}

TEST_F(CopiaPrueba, ASetWrittenOnWindowsRestores)
{
    QDir().mkpath(copia_);
    for (const auto &[nombre, bytes] : original_)
        Escribir(copia_ + "/" + QFile::decodeName(nombre), bytes);
    // The last marker's sign as the single Windows-1252 byte, the descriptor in Windows-1252.
    const QByteArray marcador = QFile::encodeName(copia_) + "/00003\xAC"
                                                            "01";
    // Written through the C library because the lone byte AC is not valid UTF-8, so QFile could
    // not produce this name from a QString.
    FILE *f = ::fopen(marcador.constData(), "wb");
    ASSERT_NE(f, nullptr);
    // Line ends are CR LF, values are quoted and there is no file list. F1 is "ñ" in Windows-1252;
    // the literal breaks after it because the "a" of "alver" is also a hex digit and would be
    // taken into the escape.
    const QByteArray descriptor = "[EMPRESA]\r\nVERSION=Zidividir 5\r\nNUM_FICHEROS=" +
                                  QByteArray::number(qsizetype(original_.size()) + 1) +
                                  "\r\nNOMBRE='Pe\xF1"
                                  "alver'\r\nRE='TRUE'\r\n";
    ::fwrite(descriptor.constData(), 1, descriptor.size(), f);
    ::fclose(f);

    CopiaEncontrada encontrada;
    ASSERT_EQ(LocalizarCopia(copia_, encontrada), Localizacion::Encontrada);
    // Both spellings of the sign, the single byte and the UTF-8 pair, must read as the same
    // marker.
    EXPECT_EQ(encontrada.marcador, (Marcador{"00003", 1, true}));
    EXPECT_EQ(encontrada.descriptor.Campo("NOMBRE"), QStringLiteral("Peñalver"));
    const Resultado r = Restaurar("00005");
    ASSERT_TRUE(r.ok()) << qPrintable(r.mensaje);
    EXPECT_EQ(Diferencias(Leer(Empresa("00005")), original_), "");
    ::unlink(marcador.constData()); // a name the temporary folder's removal cannot spell
}

TEST_F(CopiaPrueba, LocalizarCopiaToldApartNoSetSeveralSetsAndALaterVolume)
{
    const QString origen = tmp_.path() + "/origen";
    QDir().mkpath(origen);
    CopiaEncontrada e;
    EXPECT_EQ(LocalizarCopia(origen, e), Localizacion::Ninguna);
    // The "+02" marks disk 2 of a set that continues, so the set is recognised but it is the wrong
    // disk to begin with.
    Escribir(origen + "/00003+02", "");
    EXPECT_EQ(LocalizarCopia(origen, e), Localizacion::OtroDisco);
    EXPECT_EQ(e.marcador.disco, 2);
    Escribir(origen + "/00004\u00AC01", "");
    EXPECT_EQ(LocalizarCopia(origen, e), Localizacion::Varias);
}

TEST_F(CopiaPrueba, ACancelledOrFailedBackupLeavesThePreviousOne)
{
    ASSERT_TRUE(Hacer().ok());
    const Contenido previa = Leer(copia_);
    Escribir(Empresa("00003") + "/NUEVO.TXT", "después de la copia");
    // Calls with pos < tam are those made before the end is reached; the second of them returns
    // true, which cancels the run with part of the data already written.
    int llamadas = 0;
    // Stopped in the middle of the largest file.
    const Resultado r = Hacer([&](qint64 pos, qint64 tam) { return pos < tam && ++llamadas == 2; });
    EXPECT_EQ(r.estado, Resultado::Cancelado);
    EXPECT_EQ(Diferencias(Leer(copia_), previa), "");
    EXPECT_TRUE(Restos(tmp_.path() + "/copias").isEmpty());

    QFile::remove(Empresa("00003") + "/NUEVO.TXT");
    // The folder takes the name of the file just removed, so the run meets a subfolder where a
    // file was and must still succeed.
    QDir().mkpath(Empresa("00003") + "/NUEVO.TXT"); // a folder is not a file: skipped
    ASSERT_TRUE(Hacer().ok());
}

TEST_F(CopiaPrueba, ABackupKilledAtAnyStepLeavesThePreviousOneAndTheNextRunCleansUp)
{
    ASSERT_TRUE(Hacer().ok());
    const Contenido previa = Leer(copia_);
    Escribir(Empresa("00003") + "/NUEVO.TXT", "después de la copia");
    int n = 1;
    while (MatarEn(n, [&](Progreso p) { Hacer(std::move(p)); })) {
        EXPECT_EQ(Diferencias(Leer(copia_), previa), "") << "killed at call " << n;
        // One leftover, not n of them: each run removes the folder of the killed run before it and
        // leaves its own. The kill at the very first call already finds a work folder.
        EXPECT_EQ(Restos(tmp_.path() + "/copias").size(), 1) << "only the killed run's folder";
        ++n;
    }
    EXPECT_GT(n, 5);
    // The child that ended the loop has completed a backup already; this run in the parent shows
    // that the destination is still usable after the kills.
    ASSERT_TRUE(Hacer().ok());
    EXPECT_TRUE(Restos(tmp_.path() + "/copias").isEmpty());
    EXPECT_TRUE(Leer(copia_).count("NUEVO.TXT"));
}

TEST_F(CopiaPrueba, ARestoreKilledAtAnyStepLeavesTheCompanyWholeAndTheNextRunCleansUp)
{
    ASSERT_TRUE(Hacer().ok());
    Escribir(Empresa("00003") + "/NUEVO.TXT", "después de la copia");
    const Contenido antes = Leer(Empresa("00003"));
    int n = 1;
    while (MatarEn(n, [&](Progreso p) { Restaurar("00003", std::move(p)); })) {
        // Read without calling LimpiarRestos first, so the company's files must be whole right
        // after the kill. Both states are accepted because a late kill may come after the
        // exchange, and the following rounds then start from the restored files.
        const Contenido ahora = Leer(Empresa("00003"));
        EXPECT_TRUE(ahora == antes || ahora == original_) << "killed at call " << n;
        ++n;
    }
    EXPECT_GT(n, 5);
    ASSERT_TRUE(Restaurar("00003").ok());
    EXPECT_EQ(Diferencias(Leer(Empresa("00003")), original_), "");
    EXPECT_TRUE(Restos(raiz_).isEmpty());
}

TEST_F(CopiaPrueba, ACompanyOpenElsewhereStopsBothRunsBeforeAnythingChanges)
{
    ASSERT_TRUE(Hacer().ok());
    const Contenido previa = Leer(copia_);
    Escribir(Empresa("00003") + "/NUEVO.TXT", "después de la copia");
    const Contenido antes = Leer(Empresa("00003"));
    // The table stays open as long as esperar() has not returned, since t is destroyed only after
    // it. Both runs below therefore meet a company in use.
    pruebas::OtroPuesto otro([&](const std::function<void()> &esperar) {
        db::Table t;
        t.open(Empresa("00003"), QStringLiteral("CLIENTE"));
        esperar();
    });
    ASSERT_TRUE(otro.Listo());
    const Resultado h = Hacer();
    EXPECT_EQ(h.estado, Resultado::Fallido);
    // The message has to tell the user which table is open; the comparison ignores case so that
    // the spelling of the name does not matter.
    EXPECT_TRUE(h.mensaje.contains("CLIENTE", Qt::CaseInsensitive)) << qPrintable(h.mensaje);
    EXPECT_EQ(Diferencias(Leer(copia_), previa), "");
    const Resultado r = Restaurar("00003");
    EXPECT_EQ(r.estado, Resultado::Fallido);
    EXPECT_EQ(Diferencias(Leer(Empresa("00003")), antes), "");
}

TEST_F(CopiaPrueba, ADestinationOrDataRootFillingUpLeavesThePreviousBackupAndTheCompany)
{
    ASSERT_TRUE(Hacer().ok());
    const Contenido previa = Leer(copia_);
    Escribir(Empresa("00003") + "/NUEVO.TXT", "después de la copia");
    const Contenido antes = Leer(Empresa("00003"));
    // 2 << 20 is 2097152 bytes, less than the 3145728 of GRANDE.DAT alone, so the space runs out
    // whatever the order of the files. The same limit is used for the restore below.
    const Resultado h = Hacer({}, 2 << 20);
    EXPECT_EQ(h.estado, Resultado::Fallido);
    EXPECT_TRUE(h.mensaje.contains("No hay más espacio libre")) << qPrintable(h.mensaje);
    EXPECT_EQ(Diferencias(Leer(copia_), previa), "");
    EXPECT_TRUE(Restos(tmp_.path() + "/copias").isEmpty());

    const Resultado r = Restaurar("00003", {}, 2 << 20);
    EXPECT_EQ(r.estado, Resultado::Fallido);
    EXPECT_TRUE(r.mensaje.contains("No hay más espacio libre")) << qPrintable(r.mensaje);
    EXPECT_EQ(Diferencias(Leer(Empresa("00003")), antes), "");
    EXPECT_TRUE(Restos(raiz_).isEmpty());
}

TEST_F(CopiaPrueba, ABackupIntoOrAroundTheCompanyFolderIsRefused)
{
    const Contenido antes = Leer(Empresa("00003"));
    // In turn: the company's folder itself, a folder inside it, the data root, and the folder
    // above that. A backup replaces its destination, so the last two would take the company with
    // them.
    for (const QString destino :
         {Empresa("00003"), Empresa("00003") + "/copia", raiz_, tmp_.path()}) {
        Copia c;
        c.carpetaEmpresa = Empresa("00003");
        c.codigo = "00003";
        c.destino = destino;
        EXPECT_EQ(HacerCopiaEnCarpeta(c).estado, Resultado::Fallido) << qPrintable(destino);
    }
    EXPECT_EQ(Diferencias(Leer(Empresa("00003")), antes), "");
    // The refusal has to come before anything is removed: 00005 lies in the data root, so its file
    // would be lost if that destination were cleared.
    EXPECT_TRUE(QFileInfo::exists(raiz_ + "/00005/OTRA.DBF.BAK"));
}

TEST(CarpetaPermitida, RefusesTheRootTheDataRootAndTheMakersTreeInsideOrAround)
{
    // One destination and the expected answer. The data root is /srv/quantoria in each case;
    // fabricante is a second tree to keep out of, and extraible says whether the folder is on a
    // removable disk.
    struct Caso {
        const char *carpeta;
        const char *fabricante;
        bool extraible;
        bool permitida;
    };
    // A folder is refused when it is a protected tree, lies inside it or contains it, as /srv
    // does. Case is ignored, so /SRV/Quantoria/copias is refused too. Whole path parts count, not
    // the beginning of the text: /srv/quantoria2 is allowed. The root stays refused on a removable
    // disk as well.
    const Caso casos[] = {
        {"/srv/copias", "/opt/verozera", false, true},
        {"/", "/opt/verozera", false, false},
        {"/", "/opt/verozera", true, false},
        {"/proc", "", false, false},
        {"/srv/quantoria", "/opt/verozera", false, false},
        {"/srv/quantoria/00003", "/opt/verozera", false, false},
        {"/SRV/Quantoria/copias", "/opt/verozera", false, false},
        {"/srv", "/opt/verozera", false, false},
        {"/srv/quantoria2", "/opt/verozera", false, true},
        {"/opt/verozera/copias", "/opt/verozera", false, false},
        {"/opt/verozera/copias", "", false, true},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(CarpetaPermitida(c.carpeta, "/srv/quantoria", c.fabricante, c.extraible),
                  c.permitida)
            << c.carpeta << " (" << c.fabricante << ")";
}

namespace {

// Three removable disks as small folders with a capacity.
class DiscosPrueba : public CopiaPrueba {
protected:
    QString Disco(int n) const { return tmp_.path() + "/disco" + QString::number(n); }

    // capacidad applies to the disks, but when capacidadResto is given it takes over from disk 2
    // on, which lets a test fill the first disk to the byte and leave the others roomy. The number
    // of disks used comes back through discos.
    Resultado HacerEnDiscos(qint64 capacidad, int *discos, Progreso progreso = {},
                            qint64 capacidadResto = -1)
    {
        for (int n = 1; n <= 4; ++n)
            QDir().mkpath(Disco(n));
        CopiaEnDiscos cd;
        cd.copia.carpetaEmpresa = Empresa("00003");
        cd.copia.codigo = "00003";
        cd.copia.campos = {{"NOMBRE", "Peñalver S.L."}};
        cd.copia.progreso = std::move(progreso);
        // There are four disks; asking for a fifth gives a null name, which means that no disk was
        // put in.
        cd.pedirDisco = [this](int n) { return n <= 4 ? Disco(n) : QString(); };
        cd.capacidad = [=](int n) {
            return n > 1 && capacidadResto >= 0 ? capacidadResto : capacidad;
        };
        return HacerCopiaEnDiscos(cd, discos);
    }

    // The restore starts on disk 1 and calls pedir, with the number and the company code, for the
    // volumes after it. A test hands over a wrong disk or none through this function.
    Resultado RestaurarDeDiscos(const QString &codigo,
                                std::function<QString(int, const QString &)> pedir)
    {
        Restauracion r;
        r.raizDatos = raiz_;
        r.codigo = codigo;
        r.origen = Disco(1);
        r.pedirVolumen = std::move(pedir);
        return RestaurarCopia(r);
    }
};

} // namespace

TEST_F(DiscosPrueba, AFileCutAcrossThreeDisksIsJoinedAgainByTheRestore)
{
    int discos = 0;
    ASSERT_TRUE(HacerEnDiscos(1500000, &discos).ok());
    // Two disks hold 3000000 bytes, less than GRANDE.DAT alone, and three hold 4500000, enough for
    // the whole set. So the file must be cut on the way.
    ASSERT_EQ(discos, 3);
    // Disk 1 has the descriptor under "+", disk 2 an empty "+", disk 3 an empty "¬".
    const Contenido d1 = Leer(Disco(1)), d2 = Leer(Disco(2)), d3 = Leer(Disco(3));
    const auto marcador = [](int n, bool ultimo) {
        return QFile::encodeName(NombreMarcador({"00003", n, ultimo}));
    };
    ASSERT_TRUE(d1.count(marcador(1, false)));
    EXPECT_EQ(DecodificarDescriptor(d1.at(marcador(1, false))).numFicheros,
              int(original_.size()) + 1);
    EXPECT_TRUE(d2.count(marcador(2, false)) && d2.at(marcador(2, false)).isEmpty());
    EXPECT_TRUE(d3.count(marcador(3, true)) && d3.at(marcador(3, true)).isEmpty());
    // Each disk carries its piece under the file's own name, and the pieces joined in disk order
    // give the original bytes.
    EXPECT_EQ(d1.at("GRANDE.DAT") + d2.at("GRANDE.DAT") + d3.at("GRANDE.DAT"),
              original_.at("GRANDE.DAT"));
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(EsVolumen(Disco(n), "00003", n)) << n;
    // A volume has to match in both respects: the same folder is refused for another disk number
    // and for another company.
    EXPECT_FALSE(EsVolumen(Disco(2), "00003", 3));
    EXPECT_FALSE(EsVolumen(Disco(2), "00004", 2));

    Escribir(Empresa("00003") + "/NUEVO.TXT", "después de la copia");
    const Resultado r = RestaurarDeDiscos("00003", [&](int n, const QString &codigo) {
        EXPECT_EQ(codigo, "00003");
        return Disco(n);
    });
    ASSERT_TRUE(r.ok()) << qPrintable(r.mensaje);
    EXPECT_EQ(Diferencias(Leer(Empresa("00003")), original_), "");
}

TEST_F(DiscosPrueba, AFileThatGetsNoByteOntoAFullDiskLeavesAnEmptyPieceAndRestores)
{
    // Disk 1 holds exactly the descriptor and the files before GRANDE.DAT (the descriptor
    // measured on a set that fits one disk).
    int discos = 0;
    ASSERT_TRUE(HacerEnDiscos(1 << 30, &discos).ok());
    ASSERT_EQ(discos, 1);
    // The capacity is the size of the descriptor plus the files that sort before GRANDE.DAT in
    // byte order. Disk 1 is then full to the last byte when that file's turn comes.
    qint64 capacidad =
        Leer(Disco(1)).at(QFile::encodeName(NombreMarcador({"00003", 1, true}))).size();
    for (const auto &[nombre, bytes] : original_)
        if (nombre < "GRANDE.DAT")
            capacidad += bytes.size();
    const Resultado h = HacerEnDiscos(capacidad, &discos, {}, 1 << 30);
    ASSERT_TRUE(h.ok()) << qPrintable(h.mensaje);
    EXPECT_EQ(discos, 2);
    const Contenido d1 = Leer(Disco(1));
    // The piece must exist although it is empty; the whole file follows on disk 2.
    ASSERT_TRUE(d1.count("GRANDE.DAT"));
    EXPECT_TRUE(d1.at("GRANDE.DAT").isEmpty());
    EXPECT_EQ(Leer(Disco(2)).at("GRANDE.DAT"), original_.at("GRANDE.DAT"));
    const Resultado r =
        RestaurarDeDiscos("00005", [&](int n, const QString &) { return Disco(n); });
    ASSERT_TRUE(r.ok()) << qPrintable(r.mensaje);
    EXPECT_EQ(Diferencias(Leer(Empresa("00005")), original_), "");
}

TEST_F(DiscosPrueba, WrongOrMissingDisksAreRefusedAndTheCompanyStaysAsItWas)
{
    int discos = 0;
    ASSERT_TRUE(HacerEnDiscos(1500000, &discos).ok());
    ASSERT_EQ(discos, 3);
    CopiaEncontrada encontrada;
    EXPECT_EQ(LocalizarCopia(Disco(2), encontrada), Localizacion::OtroDisco) << "disk 2 first";
    EXPECT_EQ(encontrada.marcador.disco, 2);
    EXPECT_EQ(LocalizarCopia(Disco(1), encontrada), Localizacion::Encontrada);

    // Another backup's disk 2 where disk 2 is asked for.
    const QString otra = tmp_.path() + "/otra";
    QDir().mkpath(otra);
    // The right disk number but another company's code, and with a GRANDE.DAT of its own, so going
    // by the number or the file name alone would join foreign bytes to the company's file.
    Escribir(otra + "/00004+02", "");
    Escribir(otra + "/GRANDE.DAT", "no es esta");

    Escribir(Empresa("00003") + "/NUEVO.TXT", "después de la copia");
    const Contenido antes = Leer(Empresa("00003"));
    struct Caso {
        const char *por_que;
        std::function<QString(int)> disco;
        const char *mensaje;
    };
    // Disk 1 is opened directly, so the first question is for disk 2. In the second case n + 1
    // answers it with disk 3 of the same set, which has the right code but the wrong number.
    const Caso casos[] = {
        {"another backup's disk", [&](int n) { return n == 2 ? otra : Disco(n); },
         "no es el disco nº 2"},
        {"disk 3 given for disk 2", [&](int n) { return Disco(n + 1); }, "no es el disco nº 2"},
        {"the last disk missing", [&](int n) { return n == 3 ? QString() : Disco(n); },
         "Falta el disco nº 3"},
    };
    for (const Caso &c : casos) {
        const Resultado r =
            RestaurarDeDiscos("00003", [&](int n, const QString &) { return c.disco(n); });
        EXPECT_EQ(r.estado, Resultado::Fallido) << c.por_que;
        EXPECT_TRUE(r.mensaje.contains(QString::fromUtf8(c.mensaje))) << qPrintable(r.mensaje);
        EXPECT_EQ(Diferencias(Leer(Empresa("00003")), antes), "") << c.por_que;
    }
}

TEST_F(DiscosPrueba, ACancelledBackupLeavesNoLastMarker)
{
    int discos = 0;
    int llamadas = 0;
    const Resultado r = HacerEnDiscos(
        1500000, &discos, [&](qint64 pos, qint64 tam) { return pos < tam && ++llamadas == 2; });
    EXPECT_EQ(r.estado, Resultado::Cancelado);
    // Without a last marker the disks cannot pass for a complete set, even though files have
    // already been written to them.
    for (int n = 1; n <= 3; ++n)
        for (const auto &[nombre, bytes] : Leer(Disco(n)))
            if (auto m = LeerMarcador(nombre))
                EXPECT_FALSE(m->ultimo) << n;
    CopiaEncontrada encontrada;
    // Disk 1 does have its marker and is found as a set, so it is the restore that must notice the
    // missing end, here with each disk it asks for being handed over.
    ASSERT_EQ(LocalizarCopia(Disco(1), encontrada), Localizacion::Encontrada);
    EXPECT_EQ(RestaurarDeDiscos("00005", [&](int n, const QString &) { return Disco(n); }).estado,
              Resultado::Fallido);
}
