// The optimisation of a company's tables: packed with their tags consistent, a table in use on
// another workstation reported and passed over, a damaged index rebuilt, a killed run harmless.
#include "frame/optimizar.h"

#include "../core/ayudapruebas.h"
#include "../core/raiz_prueba.h"
#include "captura_mensajes.h"
#include "otro_puesto.h"
#include "tests/comun/aplicacion_widgets.h"

#include "frame/cierretablas.h"
#include "ficheros_prueba.h"

#include "core/animacion.h"
#include "core/estructuras.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/faults.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

// The data root with its companies table.
struct Raiz : RaizDePrueba {
    Raiz() { db::createTable(DirRed, EstructuraEMPRESA()); }
};

db::TableLayout Disposicion(const QString &nombre)
{
    db::TableLayout l;
    l.name = nombre;
    l.fields = {{QStringLiteral("CODIGO"), db::FieldType::Character, 6, 0},
                {QStringLiteral("NOMBRE"), db::FieldType::Character, 30, 0},
                {QStringLiteral("IMPORTE"), db::FieldType::Numeric, 10, 2}};
    l.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false},
                 {QStringLiteral("NOMBRE"), QStringLiteral("UPPER(NOMBRE)"), false, false}};
    return l;
}

// A table of `filas` records in the company folder, every third one deleted; returns the live
// codes in CODIGO order.
QStringList CrearTabla(const QString &nombre, int filas)
{
    db::createTable(DirDatos, Disposicion(nombre));
    db::Table t;
    t.open(DirDatos, nombre);
    QStringList vivos;
    for (int i = 0; i < filas; ++i) {
        t.append();
        const QString codigo = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Nombre %1").arg(i));
        t.post();
        if (i % 3 == 0)
            t.deleteRecord();
        else
            vivos.append(codigo);
    }
    return vivos;
}

QStringList Codigos(const QString &nombre)
{
    db::Table t;
    t.open(DirDatos, nombre, QStringLiteral("CODIGO"), db::Table::Access::ReadOnly);
    EXPECT_TRUE(t.checkIndexes().isEmpty()) << qPrintable(nombre);
    QStringList c;
    for (t.first(); !t.eof(); t.next())
        c.append(t.fieldByName(QStringLiteral("CODIGO")).asString());
    return c;
}

// The records the file holds, deleted ones included (from its size).
qint64 RegistrosEnFichero(const QString &nombre)
{
    const QString ruta = db::findTableFile(DirDatos, nombre);
    const qint64 ancho = 1 + 6 + 30 + 10;
    const qint64 cabecera = 32 + 3 * 32 + 1;
    return (QFileInfo(ruta).size() - cabecera) / ancho;
}

// Every box answered Yes (the question) and kept.
struct Respuestas : pruebas::CapturaMensajes {
    Respuestas() : pruebas::CapturaMensajes(mrYes) {}
    QStringList DeEstaParte() const
    {
        QStringList t;
        for (const QString &s : textos)
            if (s.startsWith(QStringLiteral("Es imposible optimizar")))
                t.append(s);
        return t;
    }
};

// The calls the browse base would install, recorded.
struct Cierres {
    QStringList registro;
    TCierreTablas antes;
    Cierres()
    {
        antes = FijarCierreTablas({[this](const QStringList &n) {
                                       registro.append(QStringLiteral("cerrar:") + n.join(u','));
                                   },
                                   [this] { registro.append(QStringLiteral("reabrir")); }});
    }
    ~Cierres() { FijarCierreTablas(antes); }
};

} // namespace

TEST(TablasDeCarpeta, FindsDbfFilesInAnyLetterCaseAndNothingElse)
{
    QTemporaryDir dir;
    for (const char *f : {"CLIENTE.DBF", "CLIENTE.MDX", "ingreso1.dbf", "Gastos1.Dbf", "QJ0001.JNL",
                          "EMPRESA._bf", "notas.dbf.txt", ".dbf"})
        pruebas::EscribirFichero(dir.filePath(QString::fromLatin1(f)), "x");
    QDir(dir.path()).mkpath(QStringLiteral(".qw-1234/X.DBF"));
    QDir(dir.path()).mkpath(QStringLiteral("CARPETA.DBF"));
    EXPECT_EQ(TablasDeCarpeta(dir.path()),
              (QStringList{"CLIENTE.DBF", "Gastos1.Dbf", "ingreso1.dbf"}));
}

// Deleted records are gone from the files, every tag matches the records, and the program's
// tables are closed for the run and reopened after it; the window ends hidden at the last step.
TEST(TVOptimizar, PacksEveryTableOfTheCompanyAndTheCompaniesTable)
{
    AplicacionDeWidgets();
    Raiz raiz;
    const QStringList clientes = CrearTabla(QStringLiteral("CLIENTE"), 30);
    const QStringList gastos = CrearTabla(QStringLiteral("gastos1"), 12);
    // Journals and work folders of the engine are no tables.
    pruebas::EscribirFichero(QDir(DirDatos).filePath(QStringLiteral("QJ0001.JNL")), "journal");
    QDir(DirDatos).mkpath(QStringLiteral(".qw-99"));
    Cierres cierres;
    Respuestas r;
    TVOptimizar v;
    ASSERT_TRUE(v.Optimizar(QStringLiteral("00001")));
    EXPECT_TRUE(r.DeEstaParte().isEmpty()) << qPrintable(r.DeEstaParte().join(u'\n'));
    ASSERT_GE(r.textos.size(), 1);
    EXPECT_EQ(r.textos[0],
              QStringLiteral("Para optimizar los ficheros ningún otro usuario puede estar "
                             "utilizándolos. Compruebe que Quantoria no esté abierto en más "
                             "equipos.\r\r¿Desea continuar?"));
    EXPECT_EQ(Codigos(QStringLiteral("CLIENTE")), clientes);
    EXPECT_EQ(Codigos(QStringLiteral("GASTOS1")), gastos);
    EXPECT_EQ(RegistrosEnFichero(QStringLiteral("CLIENTE")), clientes.size());
    EXPECT_EQ(RegistrosEnFichero(QStringLiteral("GASTOS1")), gastos.size());
    EXPECT_EQ(cierres.registro, (QStringList{"cerrar:", "reabrir"}));
    EXPECT_EQ(v.ProgressBar1->maximum(), 3);
    EXPECT_EQ(v.ProgressBar1->value(), 3);
    EXPECT_EQ(v.Estado->text(), QStringLiteral("Espere, por favor..."));
    EXPECT_FALSE(v.isVisible());
}

// The optimisation animation plays from the window's creation through the run, and stops on its
// last frame when "Espere, por favor..." is shown, before the tables are reopened.
TEST(TVOptimizar, TheAnimationPlaysFromCreationAndStopsOnItsLastFrameAtTheEnd)
{
    AplicacionDeWidgets();
    Raiz raiz;
    CrearTabla(QStringLiteral("CLIENTE"), 6);
    Respuestas r;
    TVOptimizar v;
    EXPECT_EQ(v.Animate1->Nombre(), AnimacionOptimizando);
    EXPECT_TRUE(v.Animate1->Activa());
    QStringList vistos;
    const TCierreTablas antes = FijarCierreTablas(
        {[&v, &vistos](const QStringList &) {
             vistos.append(QStringLiteral("cerrar:%1").arg(v.Animate1->Activa()));
         },
         [&v, &vistos] {
             vistos.append(QStringLiteral("reabrir:%1:%2:%3")
                               .arg(v.Animate1->Activa())
                               .arg(v.Animate1->Fotograma() == v.Animate1->Fotogramas() - 1)
                               .arg(v.Estado->text()));
         }});
    ASSERT_TRUE(v.Optimizar(QStringLiteral("00001")));
    FijarCierreTablas(antes);
    EXPECT_EQ(vistos, (QStringList{"cerrar:1", "reabrir:0:1:Espere, por favor..."}));
    EXPECT_FALSE(v.Animate1->Activa());
    EXPECT_EQ(v.Animate1->Fotograma(), v.Animate1->Fotogramas() - 1);
}

// A browse on a record that comes after deleted ones, among records of equal name, with its
// columns moved and resized: after the optimisation (which renumbers the records) it shows the
// same record, on the same row, with the same columns.
TEST(TVOptimizar, BrowseWindowsShowTheSameRecordAndColumnsAfterwards)
{
    AplicacionDeWidgets();
    Raiz raiz;
    TVPruebas::NombreTabla = QStringLiteral("PRUEBA");
    db::createTable(DirDatos, DisenoPrueba(QStringLiteral("PRUEBA")));
    QList<TFilaPrueba> filas;
    for (int i = 1; i <= 20; ++i)
        filas.append({QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')),
                      i % 2 ? QStringLiteral("Pares") : QStringLiteral("Nones")});
    LlenarPrueba(DirDatos, QStringLiteral("PRUEBA"), filas);
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("PRUEBA"));
        for (quint32 r : {1u, 2u, 4u, 9u}) {
            t.setRecNo(r);
            t.deleteRecord();
        }
    }
    TVPruebas v(nullptr);
    v.DBGrid1->horizontalHeader()->moveSection(2, 0); // FECHA first
    v.DBGrid1->horizontalHeader()->resizeSection(1, 123);
    v.EntrarEdit(2); // by NOMBRE: ten records of each name
    v.Tabla.setRecNo(15); // the sixth live "Pares" in NOMBRE order (3, 5, 7, 11, 13, 15)
    const QList<TCampoRejilla> antes = v.Campos();
    const int fila = v.DBGrid1->Modelo()->currentRow();
    Respuestas r;
    TVOptimizar o;
    ASSERT_TRUE(o.Optimizar(QStringLiteral("00001")));
    EXPECT_TRUE(r.DeEstaParte().isEmpty()) << qPrintable(r.DeEstaParte().join(u'\n'));
    ASSERT_TRUE(v.Tabla.isOpen());
    EXPECT_EQ(v.Tabla.recNo(), 11u) << "the pack renumbered it";
    EXPECT_EQ(v.Tabla.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("000015"));
    EXPECT_EQ(v.Tabla.indexName(), QStringLiteral("NOMBRE"));
    EXPECT_EQ(v.DBGrid1->Modelo()->currentRow(), fila);
    EXPECT_EQ(v.CampoDeColumna(0), QStringLiteral("FECHA"));
    EXPECT_EQ(v.DBGrid1->horizontalHeader()->sectionSize(1), 123);
    ASSERT_EQ(v.Campos().size(), antes.size());
    for (int i = 0; i < antes.size(); ++i) {
        EXPECT_EQ(v.Campos()[i].Campo, antes[i].Campo);
        EXPECT_EQ(v.Campos()[i].Ancho, antes[i].Ancho);
        EXPECT_EQ(v.Campos()[i].Visible, antes[i].Visible);
    }
    EXPECT_FALSE(v.DibujoSuspendido);
}

// A table that fails to reopen at the end is the run's failure: it comes out of the run as its
// error, after every table was packed, for the caller to show; the program goes on.
TEST(OptimizarFicheros, ATableThatFailsToReopenComesOutAsTheRunsError)
{
    Raiz raiz;
    const QStringList clientes = CrearTabla(QStringLiteral("CLIENTE"), 6);
    pruebas::CapturaMensajes mensajes;
    const TCierreTablas antes = FijarCierreTablas(
        {[](const QStringList &) {},
         [] { throw db::EngineError(db::ErrorCode::TableNotFound, QStringLiteral("No está")); }});
    QStringList estados;
    TSeguimientoOptimizacion s;
    s.Estado = [&estados](const QString &e) { estados.append(e); };
    EXPECT_THROW(OptimizarFicheros(QStringLiteral("00001"), s), db::EngineError);
    FijarCierreTablas(antes);
    EXPECT_EQ(estados.value(estados.size() - 1), QStringLiteral("Espere, por favor..."));
    EXPECT_EQ(RegistrosEnFichero(QStringLiteral("CLIENTE")), clientes.size());
}

TEST(TVOptimizar, NoToTheQuestionChangesNothing)
{
    AplicacionDeWidgets();
    Raiz raiz;
    CrearTabla(QStringLiteral("CLIENTE"), 6);
    const QByteArray antes =
        pruebas::LeerFichero(db::findTableFile(DirDatos, QStringLiteral("CLIENTE")));
    Cierres cierres;
    pruebas::CapturaMensajes no(mrNo);
    TVOptimizar v;
    EXPECT_FALSE(v.Optimizar(QStringLiteral("00001")));
    EXPECT_EQ(pruebas::LeerFichero(db::findTableFile(DirDatos, QStringLiteral("CLIENTE"))), antes);
    EXPECT_TRUE(cierres.registro.isEmpty());
}

TEST(TVOptimizar, ACompanyWithoutTablesPacksOnlyTheCompaniesTable)
{
    AplicacionDeWidgets();
    Raiz raiz;
    Respuestas r;
    TVOptimizar v;
    ASSERT_TRUE(v.Optimizar(QStringLiteral("00001")));
    EXPECT_EQ(v.ProgressBar1->maximum(), 1);
    EXPECT_EQ(v.ProgressBar1->value(), 1);
    EXPECT_TRUE(r.DeEstaParte().isEmpty()) << qPrintable(r.DeEstaParte().join(u'\n'));
}

// Another workstation (a child process) keeps a table open: its name, in capitals, gets the
// in-use box, it is left as it was, and the tables after it are packed.
TEST(TVOptimizar, ATableOpenElsewhereGetsItsMessageAndTheRestArePacked)
{
    AplicacionDeWidgets();
    Raiz raiz;
    CrearTabla(QStringLiteral("albaran1"), 9);
    const QStringList clientes = CrearTabla(QStringLiteral("CLIENTE"), 9);
    const qint64 antes = RegistrosEnFichero(QStringLiteral("ALBARAN1"));
    pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
        db::Table suya;
        suya.open(DirDatos, QStringLiteral("albaran1"));
        esperar();
    });
    ASSERT_TRUE(otro.Listo());
    Respuestas r;
    TVOptimizar v;
    ASSERT_TRUE(v.Optimizar(QStringLiteral("00001")));
    otro.Soltar();
    EXPECT_EQ(r.DeEstaParte(), QStringList{TextoOptimizacionEnUso(QStringLiteral("ALBARAN1.DBF"))});
    EXPECT_TRUE(r.DeEstaParte().value(0).startsWith(
        QStringLiteral("Es imposible optimizar \"ALBARAN1.DBF\".\r\rQuizás otro usuario")));
    EXPECT_EQ(RegistrosEnFichero(QStringLiteral("ALBARAN1")), antes);
    EXPECT_EQ(Codigos(QStringLiteral("CLIENTE")), clientes);
    EXPECT_EQ(RegistrosEnFichero(QStringLiteral("CLIENTE")), clientes.size());
}

// A table whose index is spoilt gets it rebuilt from its template (the rebuild speaks for itself)
// with no box of the optimisation, and its records are all there afterwards.
TEST(OptimizarTabla, ADamagedIndexIsRebuiltWithoutAMessageOfItsOwn)
{
    Raiz raiz;
    // The empty template in the data root that the rebuild starts from.
    db::createTable(DirRed, Disposicion(QStringLiteral("PRUEBA")));
    QFile::rename(QDir(DirRed).filePath(QStringLiteral("PRUEBA.DBF")),
                  QDir(DirRed).filePath(QStringLiteral("PRUEBA._BF")));
    QFile::rename(QDir(DirRed).filePath(QStringLiteral("PRUEBA.MDX")),
                  QDir(DirRed).filePath(QStringLiteral("PRUEBA._DX")));
    const QStringList vivos = CrearTabla(QStringLiteral("PRUEBA"), 15);
    const QString mdx = QDir(DirDatos).filePath(QStringLiteral("PRUEBA.MDX"));
    QByteArray b = pruebas::LeerFichero(mdx);
    b.replace(0, 40, QByteArray(40, '\x55'));
    pruebas::EscribirFichero(mdx, b);
    Respuestas r;
    EXPECT_EQ(OptimizarTabla(QStringLiteral("PRUEBA.DBF"), DirDatos), roIndiceRegenerado);
    EXPECT_TRUE(r.DeEstaParte().isEmpty()) << qPrintable(r.DeEstaParte().join(u'\n'));
    EXPECT_EQ(Codigos(QStringLiteral("PRUEBA")), vivos);
}

// Any other failure gets the second box with the engine's text, and the run goes on.
TEST(TVOptimizar, AnotherFailureIsReportedWithTheEnginesText)
{
    AplicacionDeWidgets();
    Raiz raiz;
    pruebas::EscribirFichero(QDir(DirDatos).filePath(QStringLiteral("ROTA.DBF")), "no table");
    const QStringList clientes = CrearTabla(QStringLiteral("CLIENTE"), 6);
    Respuestas r;
    TVOptimizar v;
    ASSERT_TRUE(v.Optimizar(QStringLiteral("00001")));
    ASSERT_EQ(r.DeEstaParte().size(), 1);
    EXPECT_TRUE(r.DeEstaParte()[0].startsWith(
        QStringLiteral("Es imposible optimizar \"ROTA.DBF\" debido al siguiente error:\r\r«")))
        << qPrintable(r.DeEstaParte()[0]);
    EXPECT_TRUE(r.DeEstaParte()[0].endsWith(
        QStringLiteral("»\r\rQuantoria optimizará el resto de los archivos.")));
    EXPECT_EQ(RegistrosEnFichero(QStringLiteral("CLIENTE")), clientes.size());
}

// A run killed at any write (a child process) leaves every table usable, with its live records
// and its tags consistent, packed or not; the next run packs what is left.
TEST(OptimizarFicheros, ARunKilledMidwayLeavesEveryTableUsable)
{
    Raiz raiz;
    bool completo = false;
    bool vistoAMedias = false;
    for (int bien = 0; !completo; bien = bien < 6 ? bien + 1 : bien * 3 / 2) {
        SCOPED_TRACE(bien);
        QDir(DirDatos).removeRecursively();
        QDir().mkpath(DirDatos);
        const QStringList a = CrearTabla(QStringLiteral("ALBARAN1"), 20);
        const QStringList c = CrearTabla(QStringLiteral("CLIENTE"), 20);
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(bien, [] {
            // The run without its window: a forked child stays away from the display.
            pruebas::CapturaMensajes mensajes;
            OptimizarFicheros(QStringLiteral("00001"));
        });
        ASSERT_TRUE(fin.Completo() || fin.Matado()) << "the child ended otherwise: " << fin.estado;
        completo = fin.Completo();
        EXPECT_EQ(Codigos(QStringLiteral("ALBARAN1")), a);
        EXPECT_EQ(Codigos(QStringLiteral("CLIENTE")), c);
        if (RegistrosEnFichero(QStringLiteral("ALBARAN1")) == a.size() &&
            RegistrosEnFichero(QStringLiteral("CLIENTE")) > c.size())
            vistoAMedias = true;
        Respuestas r;
        OptimizarFicheros(QStringLiteral("00001"));
        EXPECT_TRUE(r.DeEstaParte().isEmpty()) << qPrintable(r.DeEstaParte().join(u'\n'));
        EXPECT_EQ(RegistrosEnFichero(QStringLiteral("CLIENTE")), c.size());
        ASSERT_LT(bien, 100000) << "the run never completed";
    }
    EXPECT_TRUE(vistoAMedias);
}
