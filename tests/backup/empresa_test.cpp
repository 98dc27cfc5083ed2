// The company's row through the descriptor: every field type comes back as it was, a Windows
// set's texts are read, and the row is written only where it may be.
#include "backup/empresa.h"

#include "core/estructuras.h"
#include "otro_puesto.h"
#include "platform/db/catalog.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace resguardo;

namespace {

// A temporary data root whose EMPRESA table has rows 00003, 00005 and 00007. The tests lean on
// that spacing: 00004 is a missing row, 00007 a taken code, and 00008 the next new one, because
// the next code follows the highest and gaps are not filled.
class EmpresaPrueba : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a folder
        // that was not made.
        ASSERT_TRUE(tmp_.isValid());
        db::createTable(tmp_.path(), EstructuraEMPRESA());
        db::Table t;
        t.open(tmp_.path(), "EMPRESA", "CODIGO");
        for (const char *codigo : {"00003", "00005", "00007"}) {
            t.append();
            t.fieldByName("CODIGO").setAsString(codigo);
            // The name repeats the code, so a test can tell from NOMBRE alone whether a row still
            // holds its own data or was overwritten with another company's.
            t.fieldByName("NOMBRE").setAsString(QStringLiteral("Empresa %1").arg(codigo));
            t.post();
        }
    }
    // Deleted with its contents when the fixture is destroyed; gtest builds a new fixture for each
    // test, so no rows or folders carry over.
    QTemporaryDir tmp_;
};

} // namespace

// The round trip goes from the first row to a field list, to the descriptor's bytes, back to a
// list, into a second row and to a list again; the two lists must be equal. VACIO is left unset on
// purpose of the null check at the end.
TEST(CamposDeFila, EveryFieldTypeComesBackThroughTheDescriptor)
{
    QTemporaryDir tmp;
    db::TableLayout l;
    l.name = "TIPOS";
    l.fields = {
        {"CODIGO", db::FieldType::Character, 5, 0}, {"TEXTO", db::FieldType::Character, 30, 0},
        {"IMPORTE", db::FieldType::Numeric, 12, 2}, {"FACTOR", db::FieldType::Float, 15, 4},
        {"ALTA", db::FieldType::Date, 8, 0},        {"ACTIVA", db::FieldType::Logical, 1, 0},
        {"VACIO", db::FieldType::Numeric, 8, 0}};
    db::createTable(tmp.path(), l);
    db::Table t;
    t.open(tmp.path(), "TIPOS");
    t.append();
    t.fieldByName("CODIGO").setAsString("00001");
    // The accented letter, the apostrophes and the comma are the hard part of this text: the
    // sample sets in these tests put their values between apostrophes, so inner ones must not end
    // the value early.
    t.fieldByName("TEXTO").setAsString("Peñalver 'El Cruce', S.L.");
    t.fieldByName("IMPORTE").setAsFloat(-1234.5);
    t.fieldByName("FACTOR").setAsFloat(0.0625);
    t.fieldByName("ALTA").setAsDate(QDate(2003, 2, 1));
    t.fieldByName("ACTIVA").setAsBoolean(true);
    t.post();

    Descriptor d;
    d.version = VersionCopia;
    d.numFicheros = 1;
    d.campos = CamposDeFila(t);
    const Descriptor leido = DecodificarDescriptor(CodificarDescriptor(d));
    t.append();
    // The code is set apart from the descriptor's fields. A row's identity belongs to the table it
    // is written into, and the rest of its data comes from the set.
    t.fieldByName("CODIGO").setAsString("00002");
    EscribirCamposEnFila(t, leido);
    t.post();
    t.first();
    const QList<QPair<QString, QString>> primera = CamposDeFila(t);
    t.last();
    EXPECT_EQ(CamposDeFila(t), primera);
    // The cursor is still on the last row, so this and the date check look at the row that was
    // written from the descriptor, not at the source row.
    EXPECT_TRUE(t.fieldByName("VACIO").isNull()) << "a blank number stays blank, not 0";
    EXPECT_EQ(t.fieldByName("ALTA").asDate(), QDate(2003, 2, 1));
}

TEST(CamposDeFila, TheTextsOfASetWrittenOnWindowsAreRead)
{
    QTemporaryDir tmp;
    db::createTable(tmp.path(), EstructuraEMPRESA());
    db::Table t;
    t.open(tmp.path(), "EMPRESA");
    // The literal is cut after \xF1 because a hex escape takes in every hex digit that follows,
    // and the "a" of "alver" is one. The lone byte F1 is ñ in Windows-1252 and is not valid UTF-8
    // before an "a".
    const Descriptor d =
        DecodificarDescriptor("[EMPRESA]\r\nVERSION=Zidividir 5\r\nNUM_FICHEROS=2\r\n"
                              "NOMBRE='Pe\xF1"
                              "alver'\r\nRETENCION='15,5'\r\n"
                              "TIPORET='TRUE'\r\nRE='false'\r\n");
    t.append();
    t.fieldByName("CODIGO").setAsString("00001");
    EscribirCamposEnFila(t, d);
    t.post();
    EXPECT_EQ(t.fieldByName("NOMBRE").asString(), QStringLiteral("Peñalver"));
    // The decimal comma of the text must be understood whatever the locale: '15,5' has to become
    // 15.5, not 15 or 155.
    EXPECT_DOUBLE_EQ(t.fieldByName("RETENCION").asFloat(), 15.5);
    EXPECT_TRUE(t.fieldByName("TIPORET").asBoolean());
    EXPECT_FALSE(t.fieldByName("RE").asBoolean());
    // A blank logical could also read as false, so this check is what shows that 'false' was
    // really stored.
    EXPECT_FALSE(t.fieldByName("RE").isNull());
}

// The bool argument chooses the mode: false rewrites a row that must exist, true appends a row
// whose code must be free. The same fields of 00003 are used for both.
TEST_F(EmpresaPrueba, ActualizarEmpresaRewritesAnotherCompanyOrAppendsTheNextCode)
{
    Descriptor d;
    d.campos = CamposEmpresa(tmp_.path(), "00003");
    EXPECT_EQ(SiguienteCodigo(tmp_.path()), "00008");
    QString error;
    ASSERT_TRUE(ActualizarEmpresa(tmp_.path(), d, "00005", false, &error)) << qPrintable(error);
    ASSERT_TRUE(ActualizarEmpresa(tmp_.path(), d, "00008", true, &error)) << qPrintable(error);
    // Rows found under different codes give equal lists, which can only hold if the list leaves
    // the code out. That is also what lets one company's fields be written onto another without
    // changing its code.
    EXPECT_EQ(CamposEmpresa(tmp_.path(), "00005"), d.campos);
    EXPECT_EQ(CamposEmpresa(tmp_.path(), "00008"), d.campos);
    EXPECT_EQ(SiguienteCodigo(tmp_.path()), "00009");
}

// Three refusals are tried: rewriting a row that does not exist, appending a code already in use,
// and a value that its field cannot hold. The first two messages must name the code concerned.
TEST_F(EmpresaPrueba, ActualizarEmpresaRefusesAMissingRowOrATakenCodeAndChangesNothing)
{
    Descriptor d;
    d.campos = {{"NOMBRE", "Otra"}};
    QString error;
    EXPECT_FALSE(ActualizarEmpresa(tmp_.path(), d, "00004", false, &error));
    EXPECT_TRUE(error.contains("00004"));
    EXPECT_FALSE(ActualizarEmpresa(tmp_.path(), d, "00007", true, &error));
    EXPECT_TRUE(error.contains("00007"));
    // The valid NOMBRE comes before the bad RETENCION, so writing field by field straight into the
    // table would already have changed the name when the number fails. The check on the name below
    // proves that nothing of the row was kept.
    d.campos = {{"NOMBRE", "Otra"}, {"RETENCION", "no es un número"}};
    EXPECT_FALSE(ActualizarEmpresa(tmp_.path(), d, "00005", false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(CamposEmpresa(tmp_.path(), "00005").front().second, "Empresa 00005");
    EXPECT_EQ(SiguienteCodigo(tmp_.path()), "00008");
}

namespace {

// Joins a folder's files into one byte array, as name, NUL, bytes, NUL, so that two folders can be
// compared with ==. QDir sorts the names by default, which makes the result independent of the
// order on disk. Subfolders are not entered, and a folder that does not exist gives an empty
// array.
QByteArray Contenido(const QString &carpeta)
{
    QByteArray todo;
    QDir dir(carpeta);
    for (const QString &n : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile f(dir.filePath(n));
        f.open(QIODevice::ReadOnly);
        todo += n.toUtf8() + '\0' + f.readAll() + '\0';
    }
    return todo;
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper alone: the
// calling test goes on, marked as failed.
void Escribir(const QString &ruta, const QByteArray &datos)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// Adds a folder per company to the table, and the two halves of the work: a backup of 00003 into
// tmp/copia and a restore from there onto a chosen code.
class RestaurarEmpresaPrueba : public EmpresaPrueba {
protected:
    void SetUp() override
    {
        EmpresaPrueba::SetUp();
        for (const char *c : {"00003", "00005", "00007"})
            QDir().mkpath(tmp_.path() + "/" + c);
        Escribir(tmp_.path() + "/00003/Empresa.ini", "[Empresa]\n");
        Escribir(tmp_.path() + "/00003/DATOS.BIN", QByteArray(5000, 'x'));
        // A file that 00003 does not have. After a restore onto 00005 the folder can equal
        // original_ only if this file is gone, so a restore that merely copied over the old files
        // would be noticed.
        Escribir(tmp_.path() + "/00005/OTRO.BIN", "de la 00005");
        original_ = Contenido(tmp_.path() + "/00003");
    }

    // The row's fields are a parameter, not read from the table, so that a test can make a set
    // whose row is impossible to write. A second call backs up into the same folder.
    void Copiar(const QList<QPair<QString, QString>> &campos)
    {
        Copia c;
        c.carpetaEmpresa = tmp_.path() + "/00003";
        c.codigo = "00003";
        c.campos = campos;
        c.destino = tmp_.path() + "/copia";
        ASSERT_TRUE(HacerCopiaEnCarpeta(c).ok());
    }

    // An empty code asks for a new company; the code really used comes back through final.
    Resultado Restaurar(const QString &codigo, QString *final)
    {
        Restauracion r;
        r.raizDatos = tmp_.path();
        r.codigo = codigo;
        r.origen = tmp_.path() + "/copia";
        return RestaurarEmpresa(r, final);
    }

    QByteArray original_;
};

} // namespace

// Covers the three targets in turn. A new company (00008) and another company (00005) take folder
// and row from the set; the company the set came from takes the folder and keeps its present row.
TEST_F(RestaurarEmpresaPrueba, TheRowFollowsTheFolderOntoAnotherOrANewCompanyOnly)
{
    const auto campos = CamposEmpresa(tmp_.path(), "00003");
    Copiar(campos);
    QString final;
    ASSERT_TRUE(Restaurar("", &final).ok());
    EXPECT_EQ(final, "00008");
    EXPECT_EQ(Contenido(tmp_.path() + "/00008"), original_);
    EXPECT_EQ(CamposEmpresa(tmp_.path(), "00008"), campos);

    ASSERT_TRUE(Restaurar("00005", &final).ok());
    EXPECT_EQ(Contenido(tmp_.path() + "/00005"), original_);
    EXPECT_EQ(CamposEmpresa(tmp_.path(), "00005"), campos);

    Descriptor otro;
    otro.campos = {{"NOMBRE", "Cambiada después"}};
    // The row of 00003 is changed after the backup, so the set now holds an older name. If the
    // restore wrote the row, the name would go back to "Empresa 00003".
    ASSERT_TRUE(ActualizarEmpresa(tmp_.path(), otro, "00003", false, nullptr));
    ASSERT_TRUE(Restaurar("00003", &final).ok());
    EXPECT_EQ(CamposEmpresa(tmp_.path(), "00003").front().second, "Cambiada después")
        << "a backup of the same company leaves its row";
}

TEST_F(RestaurarEmpresaPrueba, ARowThatCannotBeWrittenPutsTheFolderBack)
{
    // The backup stores the fields as text and succeeds; the bad number shows up when the restore
    // tries to write the row, at a time when the folder has already been dealt with and has to be
    // put back.
    Copiar({{"NOMBRE", "Otra"}, {"RETENCION", "no es un número"}});
    const QByteArray antes = Contenido(tmp_.path() + "/00005");
    QString final;
    const Resultado r = Restaurar("00005", &final);
    EXPECT_EQ(r.estado, Resultado::Fallido);
    EXPECT_TRUE(r.mensaje.contains("No se pudo actualizar la empresa 00005"))
        << qPrintable(r.mensaje);
    EXPECT_EQ(Contenido(tmp_.path() + "/00005"), antes);
    EXPECT_EQ(CamposEmpresa(tmp_.path(), "00005").front().second, "Empresa 00005");

    // The same failure on a new company has no earlier folder to return to, so both the folder and
    // the row of 00008 must be absent afterwards, and the code stays free.
    EXPECT_EQ(Restaurar("", &final).estado, Resultado::Fallido);
    EXPECT_FALSE(QFileInfo::exists(tmp_.path() + "/00008")) << "no folder without its row";
    EXPECT_EQ(SiguienteCodigo(tmp_.path()), "00008");

    // Here the table says 00008 is free but a folder of that name exists. The set is a good one
    // this time, so the failure comes from the folder, whose file must survive.
    QDir().mkpath(tmp_.path() + "/00008");
    Escribir(tmp_.path() + "/00008/SUELTO.TXT", "de nadie");
    Copiar(CamposEmpresa(tmp_.path(), "00003"));
    const Resultado suelta = Restaurar("", &final);
    EXPECT_EQ(suelta.estado, Resultado::Fallido);
    EXPECT_TRUE(QFileInfo::exists(tmp_.path() + "/00008/SUELTO.TXT"));
}

TEST_F(RestaurarEmpresaPrueba, ARestoreKilledAtEveryStepOfTheSwapLeavesTheCompanyWholeOldOrNew)
{
    // Onto another company, so the swap carries the row too: the folder is swapped, the row
    // written, the note that would let the next run finish removed, the previous folder removed.
    Copiar(CamposEmpresa(tmp_.path(), "00003"));
    // A master copy of the whole data root, set included. Each round works on a fresh copy of it,
    // so that one killed restore cannot influence the next; "/." makes cp take the contents,
    // hidden entries too.
    QTemporaryDir modelo;
    ASSERT_EQ(QProcess::execute("cp", {"-a", tmp_.path() + "/.", modelo.path()}), 0);
    const QByteArray vieja = Contenido(tmp_.path() + "/00005");
    const auto filaVieja = CamposEmpresa(tmp_.path(), "00005");
    auto filaNueva = CamposEmpresa(tmp_.path(), "00003");

    // Killed at step n of the restore's own (paso) or at the n-th write of the engine (corte).
    for (const bool delMotor : {false, true}) {
        int cortes = 0;
        // The number of steps is not known beforehand: n grows until a child finishes without
        // being killed, which means that n lies past the last step. Steps count from 1 because
        // pasos is raised before it is compared.
        for (int n = delMotor ? 0 : 1;; ++n) {
            QTemporaryDir raiz;
            ASSERT_EQ(QProcess::execute("cp", {"-a", modelo.path() + "/.", raiz.path()}), 0);
            const auto restaurar = [&] {
                Restauracion r;
                r.raizDatos = raiz.path();
                r.codigo = "00005";
                r.origen = raiz.path() + "/copia";
                // _exit leaves at once, so the forked copy neither goes on into the rest of the
                // test nor removes temporary folders the parent still uses.
                if (!RestaurarEmpresa(r, nullptr).ok())
                    _exit(4);
            };
            pruebas::FinDelHijo fin;
            if (delMotor) {
                fin = pruebas::EjecutarConCorte(n, restaurar);
            } else {
                const pid_t hijo = fork();
                if (hijo == 0) {
                    int pasos = 0;
                    // Set in the child after the fork, so the hook exists in its memory alone and
                    // the parent's own restore below runs undisturbed.
                    FijarPasoDeRestauracion([&] {
                        if (++pasos == n)
                            ::kill(::getpid(), SIGKILL);
                    });
                    restaurar();
                    _exit(0);
                }
                waitpid(hijo, &fin.estado, 0);
            }
            if (fin.Completo())
                break;
            ASSERT_TRUE(fin.Matado()) << "n " << n;
            ++cortes;
            CompletarRestauraciones(raiz.path()); // what the next run does first
            const QByteArray carpeta = Contenido(raiz.path() + "/00005");
            const auto fila = CamposEmpresa(raiz.path(), "00005");
            // Folder and row must come from the same side. A new folder with the old row, or the
            // reverse, fails even though each half is whole by itself.
            EXPECT_TRUE((carpeta == vieja && fila == filaVieja) ||
                        (carpeta == original_ && fila == filaNueva))
                << (delMotor ? "engine write " : "step ") << n;
            Restauracion r;
            r.raizDatos = raiz.path();
            r.codigo = "00005";
            r.origen = raiz.path() + "/copia";
            EXPECT_TRUE(RestaurarEmpresa(r, nullptr).ok()) << "the next run, after " << n;
            EXPECT_EQ(Contenido(raiz.path() + "/00005"), original_);
            EXPECT_TRUE(QDir(raiz.path())
                            .entryList({".resguardo-*"}, QDir::AllEntries | QDir::Hidden)
                            .isEmpty());
        }
        // Guards against a loop that ends at once and proves nothing: if the hook were not called,
        // the first child would finish and no kill would have been tried. Four matches the steps
        // listed at the top of the test.
        EXPECT_GE(cortes, delMotor ? 1 : 4);
    }
}
