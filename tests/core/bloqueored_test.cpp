// Network locks and the record-lock wait: lock names, the RED table, one lock per process, waits
// that end, cancel or fail, and other workstations (worker processes) that hold, crash or store
// documents of one series at the same time.
#include "core/bloqueored.h"
#include "core/edtable.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/numeracion.h"
#include "tests/comun/captura_mensajes.h"
#include "puesto_prueba.h"
#include "raiz_prueba.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/writegroup.h"
#include "platform/db/table.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// gtest looks for PrintTo in the namespace of the argument's type, the global one for QString, so
// this stands outside the unnamed namespace. Without it a failed comparison would not show the
// string as readable text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

namespace ErrorCode = db::ErrorCode;

// A wait notice that records what it was shown and lets the test act on each pause.
struct EsperaVista {
    QStringList mostradas;
    // Runs on across waits, so a test that compares pause numbers in a second wait has to set it
    // back to 0 first.
    int pausas = 0;
    // Notices built and not yet destroyed; 0 after a wait shows that its notice is gone, whichever
    // way the wait ended.
    int vivas = 0;
    // Receives the number of the pause, counted from 1. Returning true cancels the wait; the
    // default lets it go on.
    std::function<bool(int pausa)> alPausar = [](int) { return false; };
};

// Keeps nothing itself, because a notice is gone once its wait ends: what it saw goes to an
// EsperaVista owned by the test, which must outlive it.
class EsperaDePrueba final : public TEsperaBloqueo {
public:
    explicit EsperaDePrueba(EsperaVista &vista) : vista_(vista) { ++vista_.vivas; }
    ~EsperaDePrueba() override { --vista_.vivas; }
    void Mostrar(const QString &tabla) override { vista_.mostradas << tabla; }
    // Returns without sleeping and ignores its argument, so waits run at full speed and a test can
    // change the lock from inside the pause, with no second thread.
    bool Pausa(int) override { return vista_.alPausar(++vista_.pausas); }

private:
    EsperaVista &vista_;
};

// Puts the test's notice in place for one scope. Declare it after its EsperaVista, so that the old
// factory is back before the object that the new one refers to is destroyed.
class EsperaInstalada {
public:
    // FijarFabricaEspera hands back the factory it replaces, which is kept for the destructor.
    explicit EsperaInstalada(EsperaVista &vista)
            : anterior_(
                  FijarFabricaEspera([&vista] { return std::make_unique<EsperaDePrueba>(vista); }))
    {
    }
    ~EsperaInstalada() { FijarFabricaEspera(std::move(anterior_)); }

private:
    TFabricaEspera anterior_;
};

// A fresh data root, with the process's RED cursor let go before and after.
class BloqueoRed : public ::testing::Test {
protected:
    // raiz_ is a member, so it is set up before this body runs and torn down after the
    // destructor's body. The cursor is thus released while the data root still exists.
    BloqueoRed() { LiberarTablaRed(); }
    ~BloqueoRed() override { LiberarTablaRed(); }

    // Creates the table if it is missing and opens it in the company's folder. Calling it for two
    // objects with one name gives two cursors on the same table, which is how tests play two users
    // within one process.
    void Abrir(db::Table &t, const QString &nombre, const QString &etiqueta = QString())
    {
        CrearTablaSiFalta(nombre, true, QString());
        t.setDatabaseName(DirDatos);
        t.setTableName(nombre);
        t.setIndexName(etiqueta);
        t.open();
    }
    // Rows of RED, by lock name.
    QStringList FilasRed()
    {
        db::Table red;
        red.setDatabaseName(DirRed);
        red.setTableName(QStringLiteral("RED"));
        red.open();
        QStringList filas;
        for (red.first(); !red.eof(); red.next())
            filas << red.field(0).asString();
        return filas;
    }
    // True when another cursor finds the lock row of the name locked.
    bool RedBloqueada(const QString &nombre)
    {
        // False may mean an unlocked row or no row at all, so a false result does not prove that
        // the row exists. A cursor of its own is used in order to see the lock from outside.
        db::Table red;
        red.setDatabaseName(DirRed);
        red.setTableName(QStringLiteral("RED"));
        red.setIndexName(QStringLiteral("FICHERO"));
        red.open();
        return red.findKey({nombre}) && red.isCurrentLocked();
    }
    QStringList Args(const char *orden, QStringList mas) const
    {
        return QStringList{QString::fromLatin1(orden)} + mas;
    }

    // The company's code is also the first part of the lock names expected below, and the worker
    // processes receive it together with the root.
    RaizDePrueba raiz_{QStringLiteral("00017")};
};

} // namespace

TEST(NombreBloqueo, CompanyDigitsAndNormalisedFileName)
{
    // The name is the last folder if it consists of digits, then a backslash, then the file name
    // in capitals with its extension. "ingreso1" and "INGRESO1.DBF" in folder 00017 give one
    // string, so workstations that write the table differently still compete for the same row.
    struct Caso {
        const char *carpeta, *tabla, *esperado;
    } casos[] = {
        {"/datos/red/00017/", "INGRESO1.DBF", "00017\\INGRESO1.DBF"},
        {"/datos/red/00017", "ingreso1", "00017\\INGRESO1.DBF"},
        {"C:\\RED\\00001\\", "Cliente.dbf", "00001\\CLIENTE.DBF"},
        {"/datos/red/", "EMPRESA", "\\EMPRESA.DBF"},
        {"/datos/red2/", "EMPRESA.DBF", "\\EMPRESA.DBF"}, // digits not a whole folder name
        {"", "_CAJA", "\\_CAJA.DBF"},
        {"/datos/00003/", "/otra/PLAZOS2.DBF", "00003\\PLAZOS2.DBF"},
    };
    for (const Caso &c : casos) {
        // The table is not opened, so the folders need not exist.
        db::Table t;
        t.setDatabaseName(QString::fromUtf8(c.carpeta));
        t.setTableName(QString::fromUtf8(c.tabla));
        EXPECT_EQ(NombreBloqueo(t), QString::fromUtf8(c.esperado)) << c.carpeta << " " << c.tabla;
    }
}

TEST_F(BloqueoRed, FirstLockCreatesRedAndOneRowPerTableWhateverTheCase)
{
    // The checks on the creation of RED mean something only if it is not there yet.
    ASSERT_FALSE(db::tableExists(DirRed, QStringLiteral("RED")));
    db::Table ingresos, otra, empresa;
    ingresos.setDatabaseName(DirDatos);
    ingresos.setTableName(QStringLiteral("ingreso1.dbf"));
    otra.setDatabaseName(DirDatos);
    otra.setTableName(QStringLiteral("INGRESO1"));
    empresa.setDatabaseName(DirRed);
    empresa.setTableName(QStringLiteral("EMPRESA"));

    BloquearEnRed(ingresos);
    EXPECT_TRUE(HayBloqueoRed());
    EXPECT_TRUE(RedBloqueada(QStringLiteral("00017\\INGRESO1.DBF")));
    {
        // The inner block closes this cursor before the lock is released, so it plays no part in
        // the checks that follow.
        db::Table red;
        red.setDatabaseName(DirRed);
        red.setTableName(QStringLiteral("RED"));
        red.open();
        ASSERT_EQ(red.fieldDefs().size(), 1);
        EXPECT_EQ(red.fieldDefs()[0].name, QStringLiteral("FICHERO"));
        EXPECT_EQ(red.fieldDefs()[0].type, db::FieldType::Character);
        EXPECT_EQ(red.fieldDefs()[0].width, 100);
        EXPECT_EQ(red.indexNames(), QStringList{QStringLiteral("FICHERO")});
    }
    DesbloquearRed();
    EXPECT_FALSE(HayBloqueoRed());
    EXPECT_FALSE(RedBloqueada(QStringLiteral("00017\\INGRESO1.DBF")));

    BloquearEnRed(otra); // the same table, named otherwise: the same row
    BloquearEnRed(empresa); // another table: its row, and the first lock goes
    EXPECT_FALSE(RedBloqueada(QStringLiteral("00017\\INGRESO1.DBF")));
    EXPECT_TRUE(RedBloqueada(QStringLiteral("\\EMPRESA.DBF")));
    DesbloquearRed();
    DesbloquearRed(); // harmless without a lock
    // Three locks leave two rows: unlocking keeps the row, and a later lock on the same table uses
    // it again.
    EXPECT_EQ(FilasRed(), (QStringList{QStringLiteral("00017\\INGRESO1.DBF"),
                                       QStringLiteral("\\EMPRESA.DBF")}));
}

TEST_F(BloqueoRed, WaitThatEndsFailsOrIsCancelled)
{
    // Two cursors on the same single record: t is the one that waits and otro the one that holds
    // the lock.
    db::Table t, otro;
    Abrir(t, QStringLiteral("CLIENTE"));
    t.append();
    t.field(0).setAsString(QStringLiteral("000001"));
    t.post();
    Abrir(otro, QStringLiteral("CLIENTE"));
    EsperaVista vista;
    EsperaInstalada instalada(vista);

    // A free record: edit at once, no notice.
    EditarConEspera(t);
    EXPECT_EQ(t.state(), db::Table::State::Edit);
    t.cancel();
    EXPECT_EQ(vista.pausas, 0);
    EXPECT_TRUE(vista.mostradas.isEmpty());

    // Held by another cursor until the third pause: the notice names the table, and goes.
    otro.edit();
    // The lock is released from inside the wait. Attempts before the third pause fail, the third
    // pause cancels the other edit, and the next attempt succeeds, which leaves pausas at exactly
    // 3.
    vista.alPausar = [&](int pausa) {
        if (pausa == 3)
            otro.cancel();
        return false;
    };
    EditarConEspera(t);
    EXPECT_EQ(t.state(), db::Table::State::Edit);
    // One entry for three pauses: the notice is shown once per wait, not once per attempt.
    EXPECT_EQ(vista.mostradas, QStringList{QStringLiteral("CLIENTE")});
    EXPECT_EQ(vista.pausas, 3);
    EXPECT_EQ(vista.vivas, 0);
    t.cancel();

    // Cancelled: the caller gets the engine's "record locked" with the cancel text.
    otro.edit();
    // The counter stands at 3 after the previous wait. Without this reset the first pause would be
    // number 4, the test for pause 2 would not be met and the wait would not end.
    vista.pausas = 0;
    vista.alPausar = [](int pausa) { return pausa == 2; };
    try {
        EditarConEspera(t);
        ADD_FAILURE() << "the wait should have been cancelled";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), ErrorCode::RecordLocked);
        EXPECT_EQ(e.message(), TextoEsperaCancelada(QStringLiteral("CLIENTE")));
    }
    // A cancelled wait leaves the cursor browsing, so there is no half-open edit for the caller to
    // undo.
    EXPECT_EQ(t.state(), db::Table::State::Browse);
    EXPECT_EQ(vista.vivas, 0);

    // Another error after waiting reaches the caller unchanged: the record was deleted meanwhile.
    vista.alPausar = [&](int) {
        // otro is still editing from the step above, so BorrarConEspera meets a lock first and
        // pauses. The deletion then ends that lock, and the next attempt finds the record gone.
        otro.deleteRecord();
        return false;
    };
    try {
        BorrarConEspera(t);
        ADD_FAILURE() << "a deleted record cannot be edited";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), ErrorCode::RecordDeleted);
    }
    EXPECT_EQ(vista.vivas, 0);
}

TEST_F(BloqueoRed, FailedPostReleasesTheLockAndKeepsTheRecord)
{
    db::Table t;
    Abrir(t, QStringLiteral("CLIENTE"), QStringLiteral("CODIGO"));
    // Makes the post fail at a chosen moment, while GrabarConBloqueo is storing, without needing a
    // second record with the same key.
    t.setBeforePost([](db::Table &) {
        throw db::EngineError(ErrorCode::KeyViolation, QStringLiteral("repetido"));
    });
    t.append();
    t.field(0).setAsString(QStringLiteral("000001"));
    EXPECT_THROW(GrabarConBloqueo(t), db::EngineError);
    EXPECT_FALSE(HayBloqueoRed());
    EXPECT_FALSE(RedBloqueada(QStringLiteral("00017\\CLIENTE.DBF")));
    // The failed record stays pending with its values, so the same insertion can be stored once
    // the cause is removed. The second call does just that, and the table ends with one record.
    EXPECT_EQ(t.state(), db::Table::State::Insert);
    t.setBeforePost({});
    GrabarConBloqueo(t);
    EXPECT_FALSE(HayBloqueoRed());
    EXPECT_EQ(t.recordCount(), 1u);
}

TEST_F(BloqueoRed, AnotherWorkstationsLockIsWaitedOutAndDiesWithItsProcess)
{
    db::Table ingresos;
    ingresos.setDatabaseName(DirDatos);
    ingresos.setTableName(QStringLiteral("INGRESO1"));
    EsperaVista vista;
    EsperaInstalada instalada(vista);
    // Orders for the worker process: what to do, the root, the company and the table. The table is
    // in small letters here and in capitals in this process, yet both must reach the same lock
    // row.
    const QStringList retener{QStringLiteral("retener"), raiz_.raiz(), QStringLiteral("00017"),
                              QStringLiteral("ingreso1.dbf")};

    // Released by the other workstation: this one proceeds.
    {
        Puesto otro(retener);
        // Waiting for this line ensures that the other process has the lock; otherwise this one
        // could get it first and there would be no wait to test.
        ASSERT_EQ(otro.Linea(), QStringLiteral("held"));
        vista.alPausar = [&](int pausa) {
            // The first pause tells the worker to go on and then waits for its confirmation, so
            // the lock is already free at the next attempt.
            if (pausa == 1) {
                otro.Seguir();
                EXPECT_EQ(otro.Linea(), QStringLiteral("released"));
            }
            return false;
        };
        BloquearEnRed(ingresos);
        // The notice names RED and not INGRESO1, since the wait is for the lock row.
        EXPECT_EQ(vista.mostradas, QStringList{QStringLiteral("RED.DBF")});
        DesbloquearRed();
    }
    // Killed while holding it: the lock goes with the process.
    {
        Puesto otro(retener);
        ASSERT_EQ(otro.Linea(), QStringLiteral("held"));
        vista.pausas = 0;
        // A killed process runs no unlocking code, so the lock can go only because the system
        // drops the locks of a process that has ended.
        vista.alPausar = [&](int pausa) {
            if (pausa == 2)
                otro.Matar();
            return false;
        };
        BloquearEnRed(ingresos);
        // A lower bound and not an exact count, as further pauses may pass before the killed
        // process has let go.
        EXPECT_GE(vista.pausas, 2);
        DesbloquearRed();
    }
    // A record lock of a killed workstation goes too.
    {
        db::Table t;
        Abrir(t, QStringLiteral("CLIENTE"));
        t.append();
        t.field(0).setAsString(QStringLiteral("000001"));
        t.post();
        // This worker holds record 1 of the table itself and not a row of RED, so EditarConEspera
        // is the call that waits.
        Puesto otro({QStringLiteral("registro"), raiz_.empresa(), QStringLiteral("CLIENTE"),
                     QStringLiteral("1")});
        ASSERT_EQ(otro.Linea(), QStringLiteral("held"));
        vista.pausas = 0;
        vista.alPausar = [&](int pausa) {
            if (pausa == 2)
                otro.Matar();
            return false;
        };
        EditarConEspera(t);
        EXPECT_GE(vista.pausas, 2);
        t.cancel();
    }
    // Two network locks on one table share a row, and the record lock on CLIENTE adds none.
    EXPECT_EQ(FilasRed(), QStringList{QStringLiteral("00017\\INGRESO1.DBF")});
}

TEST_F(BloqueoRed, WorkstationsStoringOneSeriesAtOnceGetUniqueNumbersWithoutGaps)
{
    db::Table ingresos;
    // The table is created and closed before the workers start, so they find it there and compete
    // just for RED and for the numbers.
    Abrir(ingresos, QStringLiteral("INGRESO1"), QStringLiteral("NUMERO"));
    ingresos.close();
    constexpr int kPuestos = 4, kDocumentos = 12;
    std::vector<std::unique_ptr<Puesto>> puestos;
    // Every process is started before the first one is waited for below; starting and awaiting
    // them one by one would leave nothing running at the same time.
    for (int p = 0; p < kPuestos; ++p)
        puestos.push_back(std::make_unique<Puesto>(
            QStringList{QStringLiteral("grabar"), raiz_.raiz(), QStringLiteral("00017"),
                        QString::number(kDocumentos), QStringLiteral("P%1-").arg(p)}));
    QMap<QString, QString> numeroDe; // document tag -> number the workstation was told
    int renumerados = 0;
    for (auto &puesto : puestos) {
        // A worker prints its renumbering notice on a line before the document it belongs to, so
        // the text is held here until that document's line arrives.
        QString avisoPendiente;
        for (const QString &linea : puesto->Terminar()) {
            if (linea.startsWith(QStringLiteral("aviso "))) {
                avisoPendiente = linea.mid(6);
                continue;
            }
            const QStringList partes = linea.split(u' ', Qt::SkipEmptyParts);
            ASSERT_EQ(partes.size(), 5) << linea.toStdString(); // doc TAG series number renumbered
            ASSERT_EQ(partes[0], QStringLiteral("doc"));
            // The stored number has two spaces between series and digits. Splitting on spaces
            // separates them, so they are joined again to compare with the table.
            const QString numero = partes[2] + QStringLiteral("  ") + partes[3];
            numeroDe[partes[1]] = numero;
            if (partes[4] == u'1') {
                ++renumerados;
                EXPECT_EQ(avisoPendiente, TEdTable::TextoRenumerado(QuitarSerie(numero)));
            } else {
                // A document that kept its proposed number must not have announced a change.
                EXPECT_TRUE(avisoPendiente.isEmpty()) << avisoPendiente.toStdString();
            }
            avisoPendiente.clear();
        }
    }
    // Half the documents start from a stale proposal, so they must have been renumbered.
    EXPECT_GE(renumerados, kPuestos * kDocumentos / 2 - 1);
    // The map is keyed by tag, so a repeated or lost document would leave fewer than 4 x 12 = 48
    // entries.
    ASSERT_EQ(numeroDe.size(), kPuestos * kDocumentos);

    // Stored once each, under the number its workstation was told; numbers 1..n of the year.
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(QStringLiteral("INGRESO1"));
    t.setIndexName(QStringLiteral("NUMERO"));
    t.open();
    QStringList numeros;
    QSet<QString> etiquetas;
    for (t.first(); !t.eof(); t.next()) {
        const QString etiqueta = t.fieldByName(QStringLiteral("NOMBREF")).asString();
        EXPECT_FALSE(etiquetas.contains(etiqueta)) << etiqueta.toStdString();
        etiquetas << etiqueta;
        // A tag that no worker reported gives an empty string from value() and fails here too.
        EXPECT_EQ(numeroDe.value(etiqueta), t.fieldByName(QStringLiteral("NUMERO")).asString());
        numeros << t.fieldByName(QStringLiteral("NUMERO")).asString();
    }
    // Has to be an ASSERT, because first() below needs a list that is not empty.
    ASSERT_EQ(numeros.size(), kPuestos * kDocumentos);
    const QString primero = numeros.first();
    // Rows come in the order of the NUMERO index, so each number must be the successor of the one
    // before; a gap or a duplicate breaks the chain.
    for (int i = 1; i < numeros.size(); ++i)
        EXPECT_EQ(numeros[i], IncrementarCodigo(numeros[i - 1]))
            << "after " << numeros[i - 1].toStdString();
    // Only the series and the final digits are compared, so the part between them may change with
    // the year.
    EXPECT_TRUE(primero.startsWith(QStringLiteral("A  "))) << primero.toStdString();
    EXPECT_TRUE(primero.endsWith(QStringLiteral("00001"))) << primero.toStdString();
    // The workstations created RED and the lock row at once: one of each, nothing left behind.
    EXPECT_EQ(FilasRed(), QStringList{QStringLiteral("00017\\INGRESO1.DBF")});
    // Names that start with a point are hidden on Unix, so the listing needs the Hidden filter to
    // find such leftovers.
    EXPECT_EQ(QDir(DirRed).entryList({QStringLiteral(".red-*")}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

TEST_F(BloqueoRed, CancelledWaitRollsTheCallersGroupBack)
{
    db::Table t, otro;
    Abrir(t, QStringLiteral("CLIENTE"));
    for (const char *codigo : {"000001", "000002"}) {
        t.append();
        t.field(0).setAsString(QString::fromLatin1(codigo));
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Antes"));
        t.post();
    }
    Abrir(otro, QStringLiteral("CLIENTE"));
    // Only the second record is held, so the first change goes through and there is something to
    // undo.
    otro.setRecNo(2);
    otro.edit(); // another user on the second customer
    EsperaVista vista;
    vista.alPausar = [](int pausa) { return pausa == 3; };
    EsperaInstalada instalada(vista);

    // The group lives inside the lambda: when the cancelled wait throws, it is destroyed without
    // reaching commit, and that takes back the change already posted to record 1.
    auto cambiarAmbos = [&] {
        db::WriteGroup grupo(DirDatos);
        t.setRecNo(1);
        EditarConEspera(t);
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Después"));
        t.post();
        t.setRecNo(2);
        EditarConEspera(t); // cancelled: the group goes back
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Después"));
        t.post();
        grupo.commit();
    };
    EXPECT_THROW(cambiarAmbos(), db::EngineError);
    otro.cancel();
    // A fresh cursor reads what the table holds, not what t may still have in its buffer.
    db::Table leer;
    Abrir(leer, QStringLiteral("CLIENTE"));
    for (leer.first(); !leer.eof(); leer.next())
        EXPECT_EQ(leer.fieldByName(QStringLiteral("NOMBRE")).asString(), QStringLiteral("Antes"));
    leer.setRecNo(1);
    // Record 1 was edited inside the group, so its lock must go together with the change.
    EXPECT_FALSE(leer.isCurrentLocked());
}
