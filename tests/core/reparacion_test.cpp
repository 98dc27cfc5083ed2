// Index repair from the templates and from the declared layouts, going to a record by number,
// and sorting into a work table.
#include "ayudapruebas.h"
#include "otro_puesto.h"
#include "raiz_prueba.h"

#include "core/estado.h"
#include "core/estructuras.h"
#include "core/ordenartabla.h"
#include "core/reparacion.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "output/estructuras.h"
#include "treasury/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/exclusiveuse.h"
#include "platform/db/faults.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Builds the small layout shared by the tests below: four fields and three tags. The NOMBRE and
// FECHA tags are expressions rather than plain fields, so a rebuild has to evaluate them. The name
// is a parameter because the same layout serves as template, damaged table and scratch table.
db::TableLayout Disposicion(const QString &nombre)
{
    db::TableLayout l;
    l.name = nombre;
    l.fields = {{QStringLiteral("CODIGO"), db::FieldType::Character, 6, 0},
                {QStringLiteral("NOMBRE"), db::FieldType::Character, 30, 0},
                {QStringLiteral("IMPORTE"), db::FieldType::Numeric, 10, 2},
                {QStringLiteral("FECHA"), db::FieldType::Date, 8, 0}};
    l.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
                 {QStringLiteral("NOMBRE"), QStringLiteral("UPPER(NOMBRE)"), false, false},
                 {QStringLiteral("FECHA"), QStringLiteral("DTOS(FECHA)"), false, false}};
    return l;
}

// Takes a snapshot of a folder, keyed by relative path, so that two snapshots compare equal only
// when no file was added, removed or changed. Hidden files and subfolders are included, so a work
// folder left behind shows up as an extra key. A folder is stored with empty content, as there is
// nothing to read from it.
QMap<QString, QByteArray> Contenido(const QString &carpeta)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(carpeta, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out.insert(QDir(carpeta).relativeFilePath(p),
                   QFileInfo(p).isDir() ? QByteArray() : pruebas::LeerFichero(p));
    }
    return out;
}

// Fixture for the repair from templates. It lays out two folders under a temporary root: "red",
// which the global DirRed points to and which holds the templates, and "00001", which holds the
// company's tables. The fixture has the same name as the function under test, so the tests must
// call it as ::RegenerarMDX.
class RegenerarMDX : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirRed = QDir(raiz.path()).filePath(QStringLiteral("red"));
        carpeta = QDir(raiz.path()).filePath(QStringLiteral("00001"));
        QDir().mkpath(DirRed);
        QDir().mkpath(carpeta);
    }
    // DirRed is a global, so it is cleared here; otherwise later tests in the same process would
    // see the path of a deleted folder.
    void TearDown() override { DirRed.clear(); }

    // The template of base (e.g. "CLIENTE", "CONTENI") in the data root, extensions in mixed case.
    void Plantilla(const QString &base)
    {
        // The files are created under their ordinary names and then renamed. For "CLIENTE" the
        // result is "cliente._bf" and "CLIENTE._DX", so the repair must find its templates
        // whatever the case of their names.
        db::createTable(DirRed, Disposicion(base));
        QFile::rename(QDir(DirRed).filePath(base + QStringLiteral(".DBF")),
                      QDir(DirRed).filePath(base.toLower() + QStringLiteral("._bf")));
        QFile::rename(QDir(DirRed).filePath(base + QStringLiteral(".MDX")),
                      QDir(DirRed).filePath(base + QStringLiteral("._DX")));
    }

    // Six records: two with every field empty, one deleted; the index then spoilt.
    void TablaDanada(const QString &nombre)
    {
        db::createTable(carpeta, Disposicion(nombre));
        db::Table t;
        t.setDatabaseName(carpeta);
        t.setTableName(nombre);
        t.open();
        // Only B, A, C and D get values. The two empty strings leave their records wholly blank,
        // which makes them the ones the repair is expected to drop.
        const QStringList codigos = {"B", "", "A", "", "C", "D"};
        for (const QString &c : codigos) {
            t.append();
            if (!c.isEmpty()) {
                t.fieldByName(QStringLiteral("CODIGO")).setAsString(c);
                t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("nombre ") + c);
            }
            t.post();
        }
        // Record 6 is D, the last one appended. With it deleted and the blank records 2 and 4
        // dropped, the codes that must survive are B, A and C, in that order.
        t.setRecNo(6);
        t.deleteRecord();
        t.close();
        const QString mdx = QDir(carpeta).filePath(nombre + QStringLiteral(".MDX"));
        QByteArray b = pruebas::LeerFichero(mdx);
        // Overwrites the first 40 bytes without changing the length, so the index file is still
        // there with its full size but its header can no longer be read.
        b.replace(0, 40, QByteArray(40, '\x55'));
        pruebas::EscribirFichero(mdx, b);
    }

    // Reads the codes with no index selected, so they come in record order: B, A, C rather than
    // the sorted A, B, C. It also checks that the rebuilt tags agree with the records, so each
    // test that calls it verifies the index as well as the data.
    QStringList Codigos(const QString &nombre)
    {
        db::Table t;
        t.setDatabaseName(carpeta);
        t.setTableName(nombre);
        t.open();
        EXPECT_EQ(t.checkIndexes(), QStringList());
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(QStringLiteral("CODIGO")).asString();
        return out;
    }

    QTemporaryDir raiz;
    QString carpeta;
};

// Covers the call made with a table object after its open has failed. The name is given in lower
// case, while the messages and the resulting files must carry the upper-case name found on disk.
TEST_F(RegenerarMDX, RebuildsFromTheTemplateDroppingEmptyRecords)
{
    Plantilla(QStringLiteral("CLIENTE"));
    TablaDanada(QStringLiteral("CLIENTE"));
    // A header count behind the file's size: the records beyond it are recovered too.
    const QString dbf = QDir(carpeta).filePath(QStringLiteral("CLIENTE.DBF"));
    QByteArray b = pruebas::LeerFichero(dbf);
    // Byte 4 is the low byte of the record count in a dBASE header, so a file of six records now
    // claims two. A and C are records 3 and 5, beyond that count, and must still be in the result.
    b[4] = 2;
    pruebas::EscribirFichero(dbf, b);

    db::Table t;
    t.setDatabaseName(carpeta);
    t.setTableName(QStringLiteral("cliente"));
    try {
        t.open();
        // Reaching this line means the damage went unnoticed, and the rest of the test would prove
        // nothing about repairing.
        ADD_FAILURE() << "opened with a damaged index";
    } catch (const db::EngineError &e) {
        EXPECT_TRUE(EsErrorIndice(e.code()));
    }
    pruebas::CapturaMensajes mensajes;
    // The file name and folder are left empty, so both have to come from the table object. The
    // next test does the reverse: a null table with an explicit name and folder.
    EXPECT_TRUE(::RegenerarMDX(&t, QString(), QString()));
    // Comparing the whole list fixes the order too: the notice comes before the work, the success
    // message after it, and nothing in between.
    EXPECT_EQ(
        mensajes.textos,
        (QStringList{
            QStringLiteral(
                "El fichero de datos \"CLIENTE.DBF\" tiene el fichero índice MDX corrupto.\r\r"
                "Regenerando fichero índice MDX.\r(Esta operación puede tardar varios minutos.)"),
            QStringLiteral("Fichero índice MDX de CLIENTE.DBF regenerado con éxito.")}));
    EXPECT_EQ(Codigos(QStringLiteral("CLIENTE")), (QStringList{"B", "A", "C"}));
    // Only the two table files may remain, so the listing fails if a work folder, a backup copy or
    // a lock file stays behind.
    EXPECT_EQ(QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"CLIENTE.DBF", "CLIENTE.MDX"}));
}

// CONTENI2 has no template of its own: the repair must drop the final digit and use the one for
// CONTENI. The template's index carries the name CONTENI, so the repair also has to write the real
// table name into it.
TEST_F(RegenerarMDX, PerActivityTableKeepsItsNameInTheIndex)
{
    Plantilla(QStringLiteral("CONTENI"));
    TablaDanada(QStringLiteral("CONTENI2"));
    // The work folder of an earlier repair still there: the next number is used, the old one kept.
    pruebas::EscribirFichero(QDir(carpeta).filePath(QStringLiteral("_Borrame001/resto")), "x");
    pruebas::CapturaMensajes mensajes;
    EXPECT_TRUE(::RegenerarMDX(nullptr, QStringLiteral("conteni2.dbf"), carpeta));
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"_Borrame001"});
    EXPECT_EQ(pruebas::LeerFichero(QDir(carpeta).filePath(QStringLiteral("_Borrame001/resto"))),
              QByteArray("x"));
    // The table name is stored in the index from offset 4. Nine bytes are compared, the eight
    // letters and the closing zero, and the explicit size is needed because QByteArray would
    // otherwise stop at that zero.
    EXPECT_EQ(
        pruebas::LeerFichero(QDir(carpeta).filePath(QStringLiteral("CONTENI2.MDX"))).mid(4, 9),
        QByteArray("CONTENI2\0", 9));
    EXPECT_EQ(Codigos(QStringLiteral("CONTENI2")), (QStringList{"B", "A", "C"}));
}

// Runs the repair through three kinds of failure on the same damaged table. This works because
// each failure must leave the folder identical to the first snapshot, so the next attempt starts
// from the same state and the last one can still succeed.
TEST_F(RegenerarMDX, FailuresReportOnceAndLeaveTheTableAsItWas)
{
    TablaDanada(QStringLiteral("CLIENTE"));
    const auto antes = Contenido(carpeta);
    {
        // No template.
        pruebas::CapturaMensajes mensajes;
        EXPECT_FALSE(::RegenerarMDX(nullptr, QStringLiteral("CLIENTE"), carpeta));
        // The first message is the notice that the repair is starting, the second the reason it
        // failed. ASSERT is used because the next check indexes the list.
        ASSERT_EQ(mensajes.textos.size(), 2);
        EXPECT_EQ(mensajes.textos[1],
                  QStringLiteral("Imposible regenerar fichero índice MDX de \"CLIENTE.DBF\".\r\r"
                                 "Error al copiar fichero (CopyFile)."));
        EXPECT_EQ(Contenido(carpeta), antes);
    }
    Plantilla(QStringLiteral("CLIENTE"));
    {
        // Open in this process, then by another workstation (a child process): the engine's
        // "in use", and nothing changes.
        const QString ruta = QDir(carpeta).filePath(QStringLiteral("CLIENTE.DBF"));
        for (bool otroProceso : {false, true}) {
            SCOPED_TRACE(otroProceso);
            // Exactly one of these two holders is filled in each round. Both are declared inside
            // the loop, so the table is released at the end of the round, before the next one or
            // the disk tests need it.
            std::unique_ptr<db::ExclusiveUse> retenida;
            std::optional<pruebas::OtroPuesto> otro;
            if (otroProceso) {
                // The child process takes the table and then blocks in esperar, which keeps its
                // exclusive use alive while the parent attempts the repair.
                otro.emplace([&ruta](const std::function<void()> &esperar) {
                    db::ExclusiveUse suya(ruta);
                    esperar();
                });
                // The repair may only be tried once the child holds the table; without this wait
                // it could run first and succeed.
                ASSERT_TRUE(otro->Listo());
            } else {
                retenida = std::make_unique<db::ExclusiveUse>(ruta);
            }
            pruebas::CapturaMensajes mensajes;
            EXPECT_FALSE(::RegenerarMDX(nullptr, QStringLiteral("CLIENTE"), carpeta));
            ASSERT_EQ(mensajes.textos.size(), 2);
            EXPECT_TRUE(mensajes.textos[1].startsWith(QStringLiteral(
                "Imposible regenerar fichero índice MDX de \"CLIENTE.DBF\".\r\rError 2803: ")))
                << mensajes.textos[1].toStdString();
            EXPECT_EQ(Contenido(carpeta), antes);
        }
    }
    // A full disk at any write.
    bool hecho = false;
    // Raises the number of writes that succeed before the fault by one each round, so the failure
    // falls on each write of the repair in turn until a round gets through. The limit of 300 only
    // keeps the loop from running on; reaching it leaves hecho false and fails the check after the
    // loop.
    for (int bien = 0; !hecho && bien < 300; ++bien) {
        SCOPED_TRACE(bien);
        pruebas::CapturaMensajes mensajes;
        {
            // The inner block ends the fault before the checks, because opening the table below
            // may itself need to write.
            db::WriteFault fallo(bien);
            hecho = ::RegenerarMDX(nullptr, QStringLiteral("CLIENTE"), carpeta);
        }
        if (!hecho) {
            EXPECT_TRUE(mensajes.textos.last().contains(QStringLiteral("Error 2402: ")))
                << mensajes.textos.last().toStdString();
            // The table's next opener clears the swap mark that a regeneration failing after
            // setting it could not: then not a byte has changed.
            db::ExclusiveUse(QDir(carpeta).filePath(QStringLiteral("CLIENTE.DBF")));
            EXPECT_EQ(Contenido(carpeta), antes);
        }
    }
    EXPECT_TRUE(hecho);
    EXPECT_EQ(Codigos(QStringLiteral("CLIENTE")), (QStringList{"B", "A", "C"}));
}

// ---- Repair from the declared layouts ----

// A company of the data root laid by the installer, with the layouts the program declares.
class RepararIndiceDeclarado : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegistrarEstructurasMaestros();
        RegistrarEstructurasDocumentos();
        RegistrarEstructurasTesoreria();
        RegistrarEstructurasSalida();
    }
    void TearDown() override { OlvidarEstructuras(); }

    // The invoices of the first activity: n records, every seventh deleted.
    static void Facturas(int n)
    {
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraINGRESO(), u'1'));
        db::Table t;
        t.open(DirDatos, QStringLiteral("INGRESO1"));
        // Gathers the appends into one group of writes, finished by the commit at the end.
        db::WriteGroup grupo(DirDatos);
        for (int i = 1; i <= n; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("NUMERO"))
                .setAsString(QStringLiteral("   %1").arg(i, 7, 10, QLatin1Char('0')));
            t.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2026, 1, 1).addDays(i % 300));
            t.fieldByName(QStringLiteral("NOMBREF"))
                .setAsString(QStringLiteral("Cliente %1").arg(i % 13));
            t.fieldByName(QStringLiteral("BASE1")).setAsFloat(i * 1.25);
            t.post();
            if (i % 7 == 0)
                t.deleteRecord();
        }
        grupo.commit();
    }

    // Every live record's fields as text, in record order.
    static QStringList Registros(const QString &tabla)
    {
        db::Table t;
        t.open(DirDatos, tabla, QString(), db::Table::Access::ReadOnly);
        QStringList r;
        for (t.first(); !t.eof(); t.next()) {
            QStringList campos;
            for (int i = 0; i < t.fieldCount(); ++i)
                campos << t.field(i).asString();
            r << campos.join(u'|');
        }
        return r;
    }

    // The tags, with every tag consistent with the records.
    static QStringList Etiquetas(const QString &tabla)
    {
        db::Table t;
        t.open(DirDatos, tabla, QString(), db::Table::Access::ReadOnly);
        EXPECT_EQ(t.checkIndexes(), QStringList()) << tabla.toStdString();
        QStringList r = t.indexNames();
        r.sort();
        return r;
    }

    RaizDePrueba raiz_;
};

// The lookup ignores folder, extension and case, and accepts an activity digit only where the
// layout is kept per activity: INGRESO2 is found, but INGRESO4 and CLIENTE1 are not. CORRESPO is
// found with no tags at all, which is a different answer from having no layout.
TEST_F(RepararIndiceDeclarado, EachTableFileFindsTheLayoutItIsDeclaredWith)
{
    const struct {
        const char *fichero, *estructura;
        int etiquetas;
    } casos[] = {
        {"CLIENTE.DBF", "CLIENTE", 3},   {"cliente", "CLIENTE", 3},
        {"INGRESO2.DBF", "INGRESO2", 3}, {"/datos/00001/Conteni3.dbf", "CONTENI3", 2},
        {"_Caja.DBF", "_CAJA", 1},       {"BANCOS.DBF", "BANCOS", 1},
        {"EMPRESA.DBF", "EMPRESA", 2},   {"BIENES1.DBF", "BIENES1", 3},
        {"CORRESPO.DBF", "CORRESPO", 0}, {"INGRESO4.DBF", nullptr, 0},
        {"OTRA.DBF", nullptr, 0},        {"CLIENTE1.DBF", nullptr, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.fichero);
        const std::optional<db::TableLayout> e =
            EstructuraDeclarada(QString::fromLatin1(c.fichero));
        ASSERT_EQ(e.has_value(), c.estructura != nullptr);
        if (!e)
            continue;
        EXPECT_EQ(e->name, QString::fromLatin1(c.estructura));
        EXPECT_EQ(e->indexes.size(), c.etiquetas);
    }
    // Emptying the registry removes CLIENTE but not EMPRESA, whose layout does not depend on the
    // registration done in SetUp.
    OlvidarEstructuras();
    EXPECT_FALSE(EstructuraDeclarada(QStringLiteral("CLIENTE.DBF")));
    EXPECT_TRUE(EstructuraDeclarada(QStringLiteral("EMPRESA.DBF"))) << "the data root's own";
}

// A lost index comes back with every declared tag and the records as they were; one that serves
// the table is only looked at; a table no layout declares is left alone.
TEST_F(RepararIndiceDeclarado, ALostIndexComesBackWithEveryDeclaredTag)
{
    const QString tabla = QStringLiteral("INGRESO1");
    const QString mdx = DirDatos + QStringLiteral("INGRESO1.MDX");
    // Puts the index of an empty table beside a table with records: the tags are right but hold no
    // keys. The old file is removed first because QFile::copy refuses to overwrite, and the name
    // is rewritten so that the index appears to belong to INGRESO1.
    const auto plantilla = [&mdx] {
        QFile::remove(mdx);
        ASSERT_TRUE(QFile::copy(db::findTableFile(DirRed, QStringLiteral("INGRESO._DX")), mdx));
        db::writeIndexTableName(mdx, QStringLiteral("INGRESO1"));
    };
    // Each case damages a fresh table through perder, then states the result the repair must
    // return and the tags that must exist afterwards, in sorted order.
    const struct Caso {
        const char *por;
        std::function<void()> perder;
        TReparacionIndice resultado;
        QStringList etiquetas;
    } casos[] = {
        {"sound", [] {}, TReparacionIndice::Sano, {"FECHA", "NOMBREF", "NUMERO"}},
        {"missing",
         [&mdx] { QFile::remove(mdx); },
         TReparacionIndice::Reparado,
         {"FECHA", "NOMBREF", "NUMERO"}},
        {"emptied",
         [&mdx] { pruebas::EscribirFichero(mdx, QByteArray()); },
         TReparacionIndice::Reparado,
         {"FECHA", "NOMBREF", "NUMERO"}},
        {"an empty table's index copied beside it",
         plantilla,
         TReparacionIndice::Reparado,
         {"FECHA", "NOMBREF", "NUMERO"}},
        {"missing, and the table says it has none, with an empty index beside",
         [&] {
             // The order matters: the index has to be gone when the header is fitted, so that the
             // header records that there is none, and only then is the empty index put beside the
             // table.
             QFile::remove(mdx);
             db::fitHeaderToFile(DirDatos + QStringLiteral("INGRESO1.DBF"));
             plantilla();
         },
         TReparacionIndice::Reparado,
         {"FECHA", "NOMBREF", "NUMERO"}},
        {"short of a declared tag, with one of its own",
         [] {
             // Leaves NUMERO and CIF only. The repair must add the missing FECHA and NOMBREF and
             // keep CIF, although the layout does not declare it, so four tags are expected.
             db::rebuildIndex(DirDatos, QStringLiteral("INGRESO1"),
                              {{QStringLiteral("NUMERO"), QStringLiteral("NUMERO")},
                               {QStringLiteral("CIF"), QStringLiteral("CIF")}});
         },
         TReparacionIndice::Reparado,
         {"CIF", "FECHA", "NOMBREF", "NUMERO"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.por);
        // Starts each case from an empty folder, so damage from the case before cannot carry over.
        QDir(DirDatos).removeRecursively();
        QDir().mkpath(DirDatos);
        Facturas(60);
        const QStringList registros = Registros(tabla);
        ASSERT_EQ(registros.size(), 52);
        c.perder();
        // Taken after the damage and before the repair; it is compared only in the sound case,
        // where not a byte may differ.
        const auto antes = Contenido(DirDatos);
        pruebas::CapturaMensajes mensajes;
        EXPECT_EQ(::RepararIndiceDeclarado(DirDatos, QStringLiteral("INGRESO1.DBF")), c.resultado);
        // Repairing a single table stays silent and answers through its return value; the message
        // boxes belong to the repair of the whole company.
        EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
        EXPECT_EQ(Etiquetas(tabla), c.etiquetas);
        EXPECT_EQ(Registros(tabla), registros);
        if (c.resultado == TReparacionIndice::Sano) {
            EXPECT_EQ(Contenido(DirDatos), antes) << "only looked at";
        }
        db::Table t;
        // Uses the rebuilt tag for a real search. The first invoice is dated 2 January 2026, so
        // the search must land on a record.
        t.open(DirDatos, tabla, QStringLiteral("FECHA"), db::Table::Access::ReadOnly);
        t.findNearest({QDate(2026, 1, 2)});
        EXPECT_FALSE(t.eof());
    }
    db::createTable(DirDatos, Disposicion(QStringLiteral("OTRA")));
    QFile::remove(DirDatos + QStringLiteral("OTRA.MDX"));
    EXPECT_EQ(::RepararIndiceDeclarado(DirDatos, QStringLiteral("OTRA.DBF")),
              TReparacionIndice::SinDeclarar);
    EXPECT_FALSE(QFile::exists(DirDatos + QStringLiteral("OTRA.MDX")));
}

// A table another workstation has open is left as it is: the repair says the engine's "in use",
// and over the company the box names the table and the others are still repaired.
TEST_F(RepararIndiceDeclarado, ATableInUseElsewhereIsLeftAsItIs)
{
    Facturas(20);
    db::createTable(DirDatos, EstructuraCLIENTE());
    const QString ruta = DirDatos + QStringLiteral("INGRESO1.DBF");
    // Opened there before its index was lost.
    pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
        db::Table suya;
        suya.open(DirDatos, QStringLiteral("INGRESO1"));
        esperar();
    });
    // The index may be removed only after the child has the table open, or the child would be the
    // one to meet the missing index.
    ASSERT_TRUE(otro.Listo());
    QFile::remove(DirDatos + QStringLiteral("INGRESO1.MDX"));
    QFile::remove(DirDatos + QStringLiteral("CLIENTE.MDX"));
    const QByteArray dbf = pruebas::LeerFichero(ruta);
    try {
        ::RepararIndiceDeclarado(DirDatos, QStringLiteral("INGRESO1.DBF"));
        ADD_FAILURE() << "repaired a table in use";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), db::ErrorCode::FileInUse);
    }
    pruebas::CapturaMensajes mensajes;
    RepararIndicesEmpresa();
    // Just one message: INGRESO1 is reported, and the successful repair of CLIENTE says nothing.
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_TRUE(mensajes.textos[0].startsWith(QStringLiteral(
        "Imposible regenerar fichero índice MDX de \"INGRESO1.DBF\".\r\rError 2803: ")))
        << mensajes.textos[0].toStdString();
    otro.Soltar();
    EXPECT_EQ(pruebas::LeerFichero(ruta), dbf);
    EXPECT_FALSE(QFile::exists(DirDatos + QStringLiteral("INGRESO1.MDX")));
    EXPECT_EQ(Etiquetas(QStringLiteral("CLIENTE")).size(), 3);
}

// The rebuild of a large table tells its progress, from nothing to every record read.
TEST_F(RepararIndiceDeclarado, ALargeTablesRebuildTellsItsProgress)
{
    Facturas(7000);
    QFile::remove(DirDatos + QStringLiteral("INGRESO1.MDX"));
    QList<std::pair<quint64, quint64>> vistos;
    RepararIndicesEmpresa([&vistos](const QString &fichero, quint64 hechos, quint64 total) {
        EXPECT_EQ(fichero, QStringLiteral("INGRESO1.DBF"));
        vistos.append({hechos, total});
    });
    ASSERT_GE(vistos.size(), 3);
    EXPECT_EQ(vistos.first(), (std::pair<quint64, quint64>{0, 21000}));
    EXPECT_EQ(vistos.last(), (std::pair<quint64, quint64>{21000, 21000}));
    // The size that counts as a long rebuild lies somewhere above 180, the figure for 60 records
    // and three tags, and no higher than 21000.
    EXPECT_TRUE(ReconstruccionLarga(21000));
    EXPECT_FALSE(ReconstruccionLarga(3 * 60));
    EXPECT_EQ(Etiquetas(QStringLiteral("INGRESO1")).size(), 3);
}

// Records 1 to 3 hold the codes 0 to 2, so arriving at record 3 must read "2". Number 2 is deleted
// and number 9 is past the end; both answer false.
TEST(IrARegistro, GoesToLiveRecordsOnly)
{
    QTemporaryDir dir;
    db::createTable(dir.path(), Disposicion(QStringLiteral("T")));
    db::Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("T"));
    t.open();
    for (int i = 0; i < 3; ++i) {
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::number(i));
        t.post();
    }
    t.setRecNo(2);
    t.deleteRecord();
    EXPECT_TRUE(IrARegistro(t, 3));
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("2"));
    EXPECT_FALSE(IrARegistro(t, 2));
    EXPECT_FALSE(IrARegistro(t, 9));
}

TEST(OrdenarTabla, SortsIntoTheNextFreeWorkFileOfDirLocal)
{
    QTemporaryDir dir;
    // The sort writes into the folder named by this global, which is cleared at the end of the
    // test.
    DirLocal = dir.path();
    db::createTable(dir.path(), Disposicion(QStringLiteral("T")));
    db::Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("T"));
    t.open();
    // Each lower-case letter goes in before its capital. Sorting by character code would give A,
    // B, a, b, so the expected a, A, b, B shows both that case is ignored and that ties stay in
    // table order.
    for (const char *n : {"b", "B", "a", "A"}) {
        t.append();
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QString::fromLatin1(n));
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(n));
        t.post();
    }
    QString nombre;
    ASSERT_TRUE(OrdenarTabla(t, {2, 1}, nombre));
    EXPECT_EQ(nombre, QDir(dir.path()).filePath(QStringLiteral("00000000.dbf")));
    db::Table s;
    s.setDatabaseName(dir.path());
    s.setTableName(QStringLiteral("00000000.dbf"));
    s.open();
    QStringList orden;
    for (s.first(); !s.eof(); s.next())
        orden << s.fieldByName(QStringLiteral("CODIGO")).asString();
    EXPECT_EQ(orden,
              (QStringList{"a", "A", "b", "B"})); // case ignored: ties keep the table's order
    // The first result still exists, so the number moves on from 00000000 to 00000001.
    ASSERT_TRUE(OrdenarTabla(t, {2}, nombre));
    EXPECT_EQ(QFileInfo(nombre).fileName(), QStringLiteral("00000001.dbf"));

    pruebas::CapturaMensajes mensajes;
    // The table has four fields, so 9 names none of them: the sort returns false and tells the
    // user once.
    EXPECT_FALSE(OrdenarTabla(t, {9}, nombre));
    EXPECT_EQ(mensajes.textos,
              QStringList{QStringLiteral(
                  "Ha sido imposible ordenar el archivo por los campos solicitados.")});
    DirLocal.clear();
}

// Two program instances sharing a folder can look for a free scratch name at the same moment: the
// one whose table lands second must take the next name, not fail the sort or the listing.
TEST(OrdenarTabla, AScratchNameTakenMeanwhileOrInAnotherCaseGoesToTheNextName)
{
    QTemporaryDir dir;
    db::createTable(dir.path(), Disposicion(QStringLiteral("00000000")));
    QStringList probados;
    const QString ruta = CrearConNombreLibre(dir.path(), [&](const QString &nombre) {
        probados << nombre;
        // Only the first call plays the rival. Its table makes the second createTable fail because
        // the file exists, and the search must answer that by trying 00000002.
        if (probados.size() == 1) // another workstation makes this very name first
            db::createTable(dir.path(), Disposicion(nombre));
        return db::createTable(dir.path(), Disposicion(nombre));
    });
    EXPECT_EQ(probados, (QStringList{"00000001", "00000002"}));
    EXPECT_EQ(QFileInfo(ruta).fileName().toUpper(), QStringLiteral("00000002.DBF"));

    // A name taken in lower case is not given again in upper case.
    QFile otro(QDir(dir.path()).filePath(QStringLiteral("00000003.dbf")));
    ASSERT_TRUE(QFile::copy(ruta, otro.fileName()));
    probados.clear();
    CrearConNombreLibre(dir.path(), [&](const QString &nombre) {
        probados << nombre;
        return db::createTable(dir.path(), Disposicion(nombre));
    });
    EXPECT_EQ(probados, QStringList{"00000004"});

    // Any other failure is the caller's, at once.
    probados.clear();
    // An error other than a taken name is not retried: the callback runs once, with 00000005, and
    // the exception reaches the caller.
    EXPECT_THROW(CrearConNombreLibre(dir.path(),
                                     [&](const QString &nombre) -> QString {
                                         // The return type is written out because a body that only
                                         // throws would be deduced as void, while the callback has
                                         // to return a path.
                                         probados << nombre;
                                         throw db::EngineError(db::ErrorCode::FileNoAccess,
                                                               QStringLiteral("sin acceso"));
                                     }),
                 db::EngineError);
    EXPECT_EQ(probados, QStringList{"00000005"});
}

} // namespace
