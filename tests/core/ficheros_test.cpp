/*
 * Exercises the file helpers and the creation of database tables from templates, working on real
 * files in temporary folders. Table creation copies a template pair, stamps the new table's name
 * into the index and may first ask through a replaceable alert hook. The tests then open the
 * result through the database engine, or read its bytes, to prove that it is usable. Failure cases
 * compare the folder before and after, since a refused or broken creation must leave no partial
 * files and must keep existing rows.
 */
#include "core/ficheros.h"
#include "core/iniprograma.h"
#include "raiz_prueba.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/faults.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, the same as an empty file, so existence has to be
// checked separately where the difference matters.
QByteArray Leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. The assertion leaves just this helper when opening fails; the
// calling test carries on with the failure recorded.
void Escribir(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The table name a production index says it belongs to (offset 4, up to 16 bytes).
QByteArray NombreEnIndice(const QString &ruta)
{
    // A name that fills all 16 bytes has no terminating zero, so the cut falls back to the full
    // width.
    QByteArray nombre = Leer(ruta).mid(4, 16);
    return nombre.left(nombre.indexOf('\0') < 0 ? 16 : nombre.indexOf('\0'));
}

// Records the names the empty-database alert is asked about and answers with `parar`.
struct AlertaCapturada {
    // The hook holds a pointer to this object, so the object must stay where it was built and live
    // until the hook is replaced. The default answer, false, lets the creation go on.
    explicit AlertaCapturada(bool parar = false)
    {
        anterior = FijarConfirmarBDVacia([this, parar](const QString &nombre) {
            nombres.append(nombre);
            return parar;
        });
    }
    // Puts the earlier hook back, which also drops the pointer to this object. Nested captures
    // therefore have to end in reverse order.
    ~AlertaCapturada() { FijarConfirmarBDVacia(std::move(anterior)); }
    QStringList nombres;
    TConfirmarBDVacia anterior;
};

} // namespace

TEST(Ficheros, PlainFileServices)
{
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    EXPECT_FALSE(ExisteFichero(d + QStringLiteral("nada.txt")));
    EXPECT_FALSE(ExisteFichero(dir.path())); // a folder is no file
    // 5003 bytes with a distinct ending, so a copy that stops early or loses its tail does not
    // compare equal.
    Escribir(d + QStringLiteral("a.bin"), QByteArray(5000, 'x') + "fin");
    EXPECT_TRUE(ExisteFichero(d + QStringLiteral("a.bin")));

    // The target already exists with other content, so the copy has to replace it and not append
    // to it.
    Escribir(d + QStringLiteral("b.bin"), "anterior, mas largo que nada");
    CopiarFichero(d + QStringLiteral("a.bin"), d + QStringLiteral("b.bin"));
    EXPECT_EQ(Leer(d + QStringLiteral("b.bin")), Leer(d + QStringLiteral("a.bin")));
    EXPECT_THROW(CopiarFichero(d + QStringLiteral("falta.bin"), d + QStringLiteral("c.bin")),
                 EInOutError);
    // A missing source must fail before the target is created, or an empty c.bin would remain.
    EXPECT_FALSE(QFile::exists(d + QStringLiteral("c.bin")));
    EXPECT_THROW(CopiarFichero(d + QStringLiteral("a.bin"), d + QStringLiteral("no/existe/c.bin")),
                 EInOutError);

    EXPECT_EQ(IncluirBarra(QStringLiteral("/datos")), QStringLiteral("/datos/"));
    EXPECT_EQ(IncluirBarra(QStringLiteral("/datos/")), QStringLiteral("/datos/"));

    // The result is an eight-digit name without its extension, and the search starts at zero.
    EXPECT_EQ(FicheroTemporalLibre(d, QStringLiteral("DBF")), QStringLiteral("00000000"));
    Escribir(d + QStringLiteral("00000000.DBF"), "x");
    Escribir(d + QStringLiteral("00000001.DBF"), "x");
    Escribir(d + QStringLiteral("00000003.DBF"), "x");
    // With 0, 1 and 3 taken the first gap is 2, not the number after the highest. The folder is
    // given without its final slash here and with it elsewhere; both work.
    EXPECT_EQ(FicheroTemporalLibre(dir.path(), QStringLiteral("DBF")), QStringLiteral("00000002"));
    // Names are counted for one extension at a time: the DBF files do not occupy 00000000 for MDX.
    EXPECT_EQ(FicheroTemporalLibre(d, QStringLiteral("MDX")), QStringLiteral("00000000"));

    Escribir(d + QStringLiteral("Conteni._Bf"), "x");
    // The search ignores letter case but returns the name as it is spelled on disk, which is what
    // a case-sensitive file system needs to open it. No match gives an empty string.
    EXPECT_EQ(BuscarFichero(dir.path(), QStringLiteral("CONTENI._bf")),
              d + QStringLiteral("Conteni._Bf"));
    EXPECT_EQ(BuscarFichero(dir.path(), QStringLiteral("PLAZOS._bf")), QString());
}

TEST(Ficheros, PerActivityNames)
{
    // A trailing digit is not enough: _CAJA1 is refused for its base name, while INGRESO4 and
    // BIENES0 carry digits outside the 1 to 3 seen in the accepted rows. The extension is
    // optional, and names with nothing before it are refused.
    const struct {
        const char *nombre;
        bool deActividad;
    } casos[] = {
        {"_CAJA1.DBF", false},  {"CONTENI3.DBF", true},  {"ARTICULO.DBF", false},
        {"PLAZOS1.DBF", true},  {"INGRESO4.DBF", false}, {"CONTENI2", true},
        {"BIENES0.DBF", false}, {".DBF", false},         {"", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(EsTablaDeActividad(QString::fromUtf8(c.nombre)), c.deActividad) << c.nombre;
    // Activities count from 0 but the file digit counts from 1, so activity 2 gives CONTENI3. Just
    // the digit changes; letter case and extension stay as given.
    EXPECT_EQ(TablaDeActividad(QStringLiteral("CONTENI1.DBF"), 2), QStringLiteral("CONTENI3.DBF"));
    EXPECT_EQ(TablaDeActividad(QStringLiteral("plazos3.dbf"), 0), QStringLiteral("plazos1.dbf"));
    EXPECT_EQ(TablaDeActividad(QStringLiteral("GASTOS1"), 1), QStringLiteral("GASTOS2"));
    // The inverse mapping: digit 3 is activity 2.
    EXPECT_EQ(ActividadDeTabla(QStringLiteral("CONTENI3.DBF")), 2);
    EXPECT_EQ(ActividadDeTabla(QStringLiteral("PLAZOS1")), 0);

    db::Table lineas, articulos;
    lineas.setTableName(QStringLiteral("CONTENI1.DBF"));
    articulos.setTableName(QStringLiteral("ARTICULO.DBF"));
    // The current activity is a global, so it is saved here and put back right after the one call
    // that depends on it.
    const int antes = ActividadActual;
    ActividadActual = 1;
    AsignarTablasFormulario({&lineas, &articulos}, QStringLiteral("/empresa/00002/"));
    ActividadActual = antes;
    // Activity 1 selects digit 2. ARTICULO has no digit to change, yet it receives the folder like
    // the other table.
    EXPECT_EQ(lineas.tableName(), QStringLiteral("CONTENI2.DBF"));
    EXPECT_EQ(lineas.databaseName(), QStringLiteral("/empresa/00002/"));
    EXPECT_EQ(articulos.tableName(), QStringLiteral("ARTICULO.DBF"));
    EXPECT_EQ(articulos.databaseName(), QStringLiteral("/empresa/00002/"));
}

TEST(CrearTablaSiFalta, CreatesAPerActivityTableWithItsOwnIndexAfterTheAlert)
{
    RaizDePrueba raiz;
    AlertaCapturada alerta;
    const QString nombre = QStringLiteral("LAS LÍNEAS DE CONTENIDO DE TODOS LOS DOCUMENTOS");
    // The second argument chooses silence: false asks the alert first, true creates without
    // asking. The result is true when the table itself had to be made.
    EXPECT_TRUE(CrearTablaSiFalta(QStringLiteral("CONTENI2"), false, nombre));
    EXPECT_EQ(alerta.nombres, QStringList{nombre});
    // The template's index carries a name of its own, so this shows that the copy was stamped for
    // activity table 2.
    EXPECT_EQ(NombreEnIndice(raiz.empresa() + QStringLiteral("/CONTENI2.MDX")),
              QByteArray("CONTENI2"));

    // The copy is a working table with its index: rows are found by key.
    db::Table t;
    t.setDatabaseName(raiz.empresa());
    // Lower case on purpose: the engine must find the files that were created in upper case.
    t.setTableName(QStringLiteral("conteni2.dbf"));
    t.setIndexName(QStringLiteral("RFALIN"));
    t.open();
    // The higher key goes in first, so the lookup below cannot succeed merely by landing on the
    // first key entered in ascending order.
    for (const char *clave : {"F   26000020002", "F   26000020001"}) {
        t.append();
        t.fieldByName(QStringLiteral("RFALIN")).setAsString(QString::fromLatin1(clave));
        t.post();
    }
    EXPECT_TRUE(t.findKey({QStringLiteral("F   26000020001")}));
    t.close();

    // Present now: nothing is created and nobody is asked.
    EXPECT_FALSE(CrearTablaSiFalta(QStringLiteral("CONTENI2"), false, nombre));
    EXPECT_EQ(alerta.nombres.size(), 1);
}

TEST(CrearTablaSiFalta, CompaniesTableSilentCreationAndTemplatesInAnyCase)
{
    RaizDePrueba raiz;
    AlertaCapturada alerta;
    // An empty table name stands for the companies table, which belongs in the data root and not
    // in a company's folder.
    EXPECT_TRUE(CrearTablaSiFalta(QString(), true, QString()));
    EXPECT_TRUE(QFile::exists(raiz.raiz() + QStringLiteral("/EMPRESA.DBF")));
    EXPECT_TRUE(QFile::exists(raiz.raiz() + QStringLiteral("/EMPRESA.MDX")));
    EXPECT_FALSE(QFile::exists(raiz.empresa() + QStringLiteral("/EMPRESA.DBF")));

    // Templates written in another letter case are still found.
    const QString bf = BuscarFichero(raiz.raiz(), QStringLiteral("PLAZOS._bf"));
    const QString dx = BuscarFichero(raiz.raiz(), QStringLiteral("PLAZOS._dx"));
    ASSERT_FALSE(bf.isEmpty());
    // The two halves of the template get different spellings, so each must be looked up without
    // regard to case.
    ASSERT_TRUE(QFile::rename(bf, raiz.raiz() + QStringLiteral("/plazos._bf")));
    ASSERT_TRUE(QFile::rename(dx, raiz.raiz() + QStringLiteral("/Plazos._DX")));
    EXPECT_TRUE(CrearTablaSiFalta(QStringLiteral("PLAZOS3"), true, QStringLiteral("LOS PLAZOS")));
    EXPECT_TRUE(alerta.nombres.isEmpty());
    EXPECT_EQ(NombreEnIndice(raiz.empresa() + QStringLiteral("/PLAZOS3.MDX")),
              QByteArray("PLAZOS3"));

    // A table of another name made from a named template (a bank account from BANCOS).
    EXPECT_TRUE(
        CrearTablaSiFalta(QStringLiteral("_CAJA1"), true, QString(), QStringLiteral("BANCOS")));
    // The stamp must be the new table's name, not that of the template it was copied from.
    EXPECT_EQ(NombreEnIndice(raiz.empresa() + QStringLiteral("/_CAJA1.MDX")), QByteArray("_CAJA1"));
    db::Table caja;
    caja.setDatabaseName(raiz.empresa());
    caja.setTableName(QStringLiteral("_CAJA1"));
    EXPECT_NO_THROW(caja.open());
}

TEST(CrearTablaSiFalta, StoppingAtTheAlertOrAMissingTemplateEndsTheProgramWithoutFiles)
{
    RaizDePrueba raiz;
    {
        AlertaCapturada alerta(true);
        // Caught by hand because the exception's message is checked too: stopping at the alert
        // ends the program with an empty text, as the user has already decided.
        try {
            CrearTablaSiFalta(QStringLiteral("INGRESO1"), false,
                              QStringLiteral("FACTURAS DE INGRESOS"));
            ADD_FAILURE() << "the program should end";
        } catch (const EFinPrograma &e) {
            EXPECT_TRUE(e.mensaje().isEmpty());
        }
        EXPECT_EQ(alerta.nombres, QStringList{QStringLiteral("FACTURAS DE INGRESOS")});
        EXPECT_FALSE(QFile::exists(raiz.empresa() + QStringLiteral("/INGRESO1.DBF")));
    }
    // With the template gone, creation has nothing to copy. This time the exception carries a
    // text, which names the network folder in upper case.
    QFile::remove(BuscarFichero(raiz.raiz(), QStringLiteral("ALBARAN._bf")));
    try {
        CrearTablaSiFalta(QStringLiteral("ALBARAN1"), true, QStringLiteral("ALBARANES"));
        ADD_FAILURE() << "the program should end";
    } catch (const EFinPrograma &e) {
        EXPECT_EQ(
            e.mensaje(),
            QStringLiteral("Ha sido imposible localizar una instalación válida en el servidor (") +
                DirRed.toUpper() +
                QStringLiteral(").\r\rVerifique que las conexiones de la red son correctas y que "
                               "la instalación en el servidor está bien."));
    }
    // Covers both endings above: neither the declined table nor the one without a template left a
    // file behind.
    EXPECT_TRUE(QDir(raiz.empresa()).entryList(QDir::Files).isEmpty());
}

TEST(CrearTablaSiFalta, AMissingIndexOfATableWithRowsIsRebuiltFromThem)
{
    RaizDePrueba raiz;
    AlertaCapturada alerta;
    ASSERT_TRUE(CrearTablaSiFalta(QStringLiteral("CLIENTE"), true, QString()));
    {
        db::Table t;
        t.setDatabaseName(raiz.empresa());
        t.setTableName(QStringLiteral("CLIENTE"));
        t.open();
        // Entered out of order, so that key order and row order differ: 000002 is the last row,
        // 000003 the last key.
        for (const char *codigo : {"000003", "000001", "000002"}) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(codigo));
            t.fieldByName(QStringLiteral("NOMBRE"))
                .setAsString(QStringLiteral("Cliente ") + QString::fromLatin1(codigo));
            t.post();
        }
    }
    ASSERT_TRUE(QFile::remove(raiz.empresa() + QStringLiteral("/CLIENTE.MDX")));

    // False because the table was there, even though its index had to be made again. The alert is
    // enabled here, which lets the next line prove that it was not used.
    EXPECT_FALSE(CrearTablaSiFalta(QStringLiteral("CLIENTE"), false, QStringLiteral("CLIENTES")));
    EXPECT_TRUE(alerta.nombres.isEmpty()); // only the index was missing
    db::Table t;
    t.setDatabaseName(raiz.empresa());
    t.setTableName(QStringLiteral("CLIENTE"));
    t.setIndexName(QStringLiteral("CODIGO"));
    t.open();
    EXPECT_TRUE(t.checkIndexes().isEmpty()) << t.checkIndexes().join(u'\n').toStdString();
    EXPECT_EQ(t.recordCount(), 3u);
    EXPECT_TRUE(t.findKey({QStringLiteral("000002")}));
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBRE")).asString(), QStringLiteral("Cliente 000002"));
    // Last in index order is 000003; a walk in row order would stop at 000002.
    t.last();
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("000003"));
}

TEST(CorregirNombreMDX, WritesTheTableNameWhereTheIndexKeepsIt)
{
    RaizDePrueba raiz;
    ASSERT_TRUE(CrearTablaSiFalta(QStringLiteral("BIENES1"), true, QString()));
    const QString ruta = raiz.empresa() + QStringLiteral("/BIENES1.MDX");
    const QByteArray antes = Leer(ruta);
    EXPECT_THROW(CorregirNombreMDX(raiz.empresa(), QStringLiteral("NOHAY1")), EInOutError);
    // After the rename the file is called BIENES3 but still says BIENES1 inside, which is the
    // mismatch the next call repairs.
    QFile::rename(ruta, raiz.empresa() + QStringLiteral("/BIENES3.MDX"));
    // Given in lower case, the name is still stored in upper case.
    CorregirNombreMDX(raiz.empresa(), QStringLiteral("bienes3"));
    const QByteArray despues = Leer(raiz.empresa() + QStringLiteral("/BIENES3.MDX"));
    EXPECT_EQ(NombreEnIndice(raiz.empresa() + QStringLiteral("/BIENES3.MDX")),
              QByteArray("BIENES3"));
    // Nothing else in the file changes.
    EXPECT_EQ(despues.left(4), antes.left(4));
    // The name field covers bytes 4 to 19, so the comparison resumes at 20.
    EXPECT_EQ(despues.mid(20), antes.mid(20));
}

TEST(CrearTablaSiFalta, ADamagedIndexTemplateLeavesNothingHalfDone)
{
    RaizDePrueba raiz;
    AlertaCapturada alerta;
    // Too short to hold a table name: the new table and its copied index both go again.
    Escribir(BuscarFichero(raiz.raiz(), QStringLiteral("INGRESO._dx")), "corto");
    // The failure comes while stamping the name, since "corto" has 5 bytes and the name field ends
    // at byte 20. Both files have been copied by then and must be removed.
    EXPECT_THROW(CrearTablaSiFalta(QStringLiteral("INGRESO1"), true, QString()), EInOutError);
    EXPECT_TRUE(QDir(raiz.empresa()).entryList(QDir::Files).isEmpty());

    // An existing table with rows keeps them when the index made for it cannot be read.
    ASSERT_TRUE(CrearTablaSiFalta(QStringLiteral("AGENTE"), true, QString()));
    {
        db::Table t;
        t.setDatabaseName(raiz.empresa());
        t.setTableName(QStringLiteral("AGENTE"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("001"));
        t.post();
    }
    // The raw bytes are kept, so even a changed header would be noticed and not just a lost row.
    const QByteArray tabla = Leer(raiz.empresa() + QStringLiteral("/AGENTE.DBF"));
    ASSERT_TRUE(QFile::remove(raiz.empresa() + QStringLiteral("/AGENTE.MDX")));
    // Long enough to take the name stamp, so this failure comes later, from the engine reading the
    // index. That is why a different exception type is expected.
    Escribir(BuscarFichero(raiz.raiz(), QStringLiteral("AGENTE._dx")), QByteArray(4096, '\x7F'));
    EXPECT_THROW(CrearTablaSiFalta(QStringLiteral("AGENTE"), true, QString()), db::EngineError);
    EXPECT_FALSE(QFile::exists(raiz.empresa() + QStringLiteral("/AGENTE.MDX")));
    EXPECT_EQ(Leer(raiz.empresa() + QStringLiteral("/AGENTE.DBF")), tabla);
}

TEST(CrearTablaSiFalta, AFolderOnAShareTheEngineRefusesGetsNoCopyAndNoAlert)
{
    RaizDePrueba raiz;
    AlertaCapturada alerta;
    ASSERT_TRUE(CrearTablaSiFalta(QStringLiteral("AGENTE"), true, QString()));
    ASSERT_TRUE(QFile::remove(raiz.empresa() + QStringLiteral("/AGENTE.MDX")));
    // Hidden files are listed too, so a leftover with a dotted name would also show as a
    // difference.
    const QStringList antes = QDir(raiz.empresa()).entryList(QDir::Files | QDir::Hidden);

    // Runs one creation and requires the engine's refusal, with the specific code and the
    // offending folder in the message. The path is compared in canonical form because the
    // temporary folder may be reached through a symbolic link.
    const auto rechazada = [](const std::function<void()> &crear, const QString &carpeta) {
        try {
            crear();
            ADD_FAILURE() << "not refused";
        } catch (const db::EngineError &e) {
            EXPECT_EQ(e.code(), db::ErrorCode::UnsafeFileSystem);
            EXPECT_TRUE(e.message().contains(QFileInfo(carpeta).canonicalFilePath()))
                << e.message().toStdString();
        }
    };
    {
        // The folder passes for a network share for as long as this object lives, so both attempts
        // must stay inside the block.
        db::SimulatedFileSystem smb(raiz.empresa(), 0xFF534D42); // cifs
        rechazada(
            [] {
                // The alert is enabled and the table is missing, so a question would be asked if
                // the refusal did not come first.
                CrearTablaSiFalta(QStringLiteral("INGRESO1"), false, QStringLiteral("FACTURAS"));
            },
            raiz.empresa());
        // Here just the index is missing; rebuilding it has to be refused as well as creating a
        // whole table.
        rechazada([] { CrearTablaSiFalta(QStringLiteral("AGENTE"), true, QString()); },
                  raiz.empresa());
    }
    EXPECT_TRUE(alerta.nombres.isEmpty());
    EXPECT_EQ(QDir(raiz.empresa()).entryList(QDir::Files | QDir::Hidden), antes);
    {
        // The companies table at start-up, the data root on sshfs.
        db::SimulatedFileSystem fuse(raiz.raiz(), 0x65735546);
        rechazada([] { CrearTablaSiFalta(QString(), true, QString()); }, raiz.raiz());
        EXPECT_FALSE(QFile::exists(raiz.raiz() + QStringLiteral("/EMPRESA.DBF")));
    }
    // Back on a local disk, both are made.
    EXPECT_TRUE(CrearTablaSiFalta(QStringLiteral("INGRESO1"), true, QString()));
    // False again means that the table existed; the index file checked next is the part that was
    // made.
    EXPECT_FALSE(CrearTablaSiFalta(QStringLiteral("AGENTE"), true, QString()));
    EXPECT_TRUE(QFile::exists(raiz.empresa() + QStringLiteral("/AGENTE.MDX")));
}
