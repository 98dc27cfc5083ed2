// CerrarTablas and ReabrirTablas: the program's cursors of the data root closed by name and
// reopened as they were, a browse's grid included.
#include "frame/cerrartablas.h"

#include "core/dm1.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/hintdbgrid.h"
#include "core/iniprograma.h"
#include "ficheros_prueba.h"
#include "platform/db/error.h"
#include "platform/db/maintenance.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/core/raiz_prueba.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CerrarTablas : public ::testing::Test {
protected:
    CerrarTablas()
    {
        AplicacionDeWidgets();
        TVPruebas::NombreTabla = QStringLiteral("PRUEBA");
        db::createTable(DirDatos, DisenoPrueba(QStringLiteral("PRUEBA")));
        QList<TFilaPrueba> filas;
        for (int i = 1; i <= 5; ++i)
            filas.append({QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')), QStringLiteral("N")});
        LlenarPrueba(DirDatos, QStringLiteral("PRUEBA"), filas);
        ventana_ = std::make_unique<TVPruebas>(nullptr);
    }
    ~CerrarTablas() override
    {
        ventana_.reset();
        delete DM1;
        DM1 = nullptr;
    }

    RaizDePrueba raiz_;
    std::unique_ptr<TVPruebas> ventana_;
};

TEST_F(CerrarTablas, ABrowseIsReopenedOnItsRecordWithItsColumnsWidthsAndTitleColours)
{
    TVPruebas &v = *ventana_;
    v.DBGrid1->horizontalHeader()->moveSection(2, 0); // FECHA first
    v.DBGrid1->horizontalHeader()->resizeSection(0, 99);
    v.EntrarEdit(1); // CODIGO's title navy
    v.Tabla.setRecNo(3);
    const QList<TCampoRejilla> antes = v.Campos();
    ASSERT_EQ(v.CampoDeColumna(0), QStringLiteral("FECHA"));

    ::CerrarTablas({QStringLiteral("prueba")});
    EXPECT_FALSE(v.Tabla.isOpen());
    EXPECT_FALSE(v.Editor->Tabla.isOpen());
    EXPECT_TRUE(v.DibujoSuspendido);
    EXPECT_EQ(TablasCerradas(), 2);
    ReabrirTablas();
    EXPECT_EQ(TablasCerradas(), 0);
    ASSERT_TRUE(v.Tabla.isOpen());
    EXPECT_TRUE(v.Editor->Tabla.isOpen());
    EXPECT_FALSE(v.DibujoSuspendido);
    EXPECT_EQ(v.Tabla.recNo(), 3u);
    EXPECT_EQ(v.CampoDeColumna(0), QStringLiteral("FECHA"));
    EXPECT_EQ(v.DBGrid1->horizontalHeader()->sectionSize(0), 99);
    ASSERT_EQ(v.Campos().size(), antes.size());
    for (int i = 0; i < antes.size(); ++i) {
        EXPECT_EQ(v.Campos()[i].Campo, antes[i].Campo);
        EXPECT_EQ(v.Campos()[i].Titulo, antes[i].Titulo);
        EXPECT_EQ(v.Campos()[i].Tipo, antes[i].Tipo);
        EXPECT_EQ(v.Campos()[i].Visible, antes[i].Visible);
        EXPECT_EQ(v.Campos()[i].ColorTitulo, antes[i].ColorTitulo);
    }
    EXPECT_EQ(v.ColumnaBusqueda1, v.ColumnaDeCampo(QStringLiteral("CODIGO")));
    EXPECT_EQ(
        v.DBGrid1->Modelo()->headerData(v.ColumnaBusqueda1, Qt::Horizontal, Qt::ForegroundRole),
        QVariant(QBrush(QColor(0, 0, 128))));
    EXPECT_EQ(v.DBGrid1->Modelo()->currentRow(), 2);
}

TEST_F(CerrarTablas, NamesMatchTheWholeFileNameWithoutRegardToCaseAndAccents)
{
    struct Caso {
        QStringList nombres;
        bool cierra;
    };
    const Caso casos[] = {
        {{QStringLiteral("PRUEBA")}, true},
        {{QStringLiteral("prueba")}, true},
        {{QStringLiteral("OTRA"), QStringLiteral("Prueba")}, true},
        {{QStringLiteral("PRUEBA.DBF")}, false}, // the table holds its name without extension
        {{QStringLiteral("PRUEB")}, false},
        {{QString()}, true}, // one empty name: every table
        {{QString(), QStringLiteral("OTRA")}, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombres.join(u',').toStdString());
        ::CerrarTablas(c.nombres);
        EXPECT_EQ(ventana_->Tabla.isOpen(), !c.cierra);
        ReabrirTablas();
        EXPECT_TRUE(ventana_->Tabla.isOpen());
    }
}

TEST_F(CerrarTablas, OneEmptyNameClosesTheDataModuleAndCompaniesButNotATableOutsideTheRoot)
{
    DM1 = new TDM1;
    CrearTablaSiFalta(QString(), true, QString());
    DM1->TablaEmp.open(DirRed, QStringLiteral("EMPRESA"));
    QTemporaryDir fuera;
    db::createTable(fuera.path(), DisenoPrueba(QStringLiteral("FUERA")));
    db::Table ajena;
    ajena.open(fuera.path(), QStringLiteral("FUERA"));
    QObject propietario;
    RegistrarCursor(&ajena, &propietario);

    ::CerrarTablas({QString()});
    EXPECT_FALSE(DM1->TablaEmp.isOpen());
    EXPECT_FALSE(ventana_->Tabla.isOpen());
    EXPECT_TRUE(ajena.isOpen());
    ReabrirTablas();
    EXPECT_TRUE(DM1->TablaEmp.isOpen());
    EXPECT_TRUE(ventana_->Tabla.isOpen());
    OlvidarCursoresDe(&propietario);
}

TEST_F(CerrarTablas, ABrowseWithMoreColumnsThanTheSnapshotHoldsEndsTheProgramBeforeClosing)
{
    for (int i = 0; i < 70; ++i)
        ventana_->Campos().append({QStringLiteral("X%1").arg(i), QString(), 0, 10, false, {}});
    try {
        ::CerrarTablas({QString()});
        ADD_FAILURE() << "no failure";
    } catch (const EFinPrograma &e) {
        EXPECT_EQ(e.mensaje(), TextoEstructuraSeguridad);
    }
    EXPECT_TRUE(ventana_->Tabla.isOpen());
    EXPECT_EQ(TablasCerradas(), 0);
}

TEST_F(CerrarTablas, ATableThatFailsToReopenStopsTheReopeningWithItsError)
{
    db::Table otra;
    otra.open(DirDatos, QStringLiteral("PRUEBA"));
    QObject propietario;
    RegistrarCursor(&otra, &propietario);
    ::CerrarTablas({QStringLiteral("PRUEBA")});
    EXPECT_EQ(TablasCerradas(), 3);
    // The table's file goes meanwhile: the first table to reopen fails.
    QFile::rename(QDir(DirDatos).filePath(QStringLiteral("PRUEBA.DBF")),
                  QDir(DirDatos).filePath(QStringLiteral("PRUEBA.OLD")));
    EXPECT_THROW(ReabrirTablas(), db::EngineError);
    EXPECT_EQ(TablasCerradas(), 0);
    EXPECT_FALSE(ventana_->Tabla.isOpen());
    EXPECT_FALSE(ventana_->DibujoSuspendido); // the window draws again (an empty grid)
    OlvidarCursoresDe(&propietario);
}

// LUGAR: twelve records, codes 000001 to 000012, names in runs of equal keys (A x4, B x4, C x4);
// records 1, 2 and 5 deleted, so a pack renumbers every record after them.
void CrearLugar()
{
    db::createTable(DirDatos, DisenoPrueba(QStringLiteral("LUGAR")));
    QList<TFilaPrueba> filas;
    for (int i = 1; i <= 12; ++i)
        filas.append(
            {QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')), QString(QChar(u'A' + (i - 1) / 4))});
    LlenarPrueba(DirDatos, QStringLiteral("LUGAR"), filas);
    db::Table t;
    t.open(DirDatos, QStringLiteral("LUGAR"));
    for (quint32 r : {1u, 2u, 5u}) {
        t.setRecNo(r);
        t.deleteRecord();
    }
}

QString CodigoDe(const db::Table &t) { return t.fieldByName(QStringLiteral("CODIGO")).asString(); }

// A cursor on each tag (and one in record-number order) closed, the table packed, and the cursor
// reopened: it stands on the same record although its number changed, also among equal names.
TEST_F(CerrarTablas, ACursorGoesBackToItsRecordByKeyAfterAPackRenumberedTheRecords)
{
    CrearLugar();
    const struct {
        const char *indice;
        quint32 registro;
        const char *por; // why the case is there
    } casos[] = {
        {"CODIGO", 8, "a unique key"},
        {"NOMBRE", 8, "the third of the live B records"},
        {"NOMBRE", 6, "the first of the live B records"},
        {"NOMBRE", 12, "the last of the C records and of the table"},
        {"", 7, "record-number order"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        QDir(DirDatos).removeRecursively();
        QDir().mkpath(DirDatos);
        CrearLugar();
        db::Table t;
        t.open(DirDatos, QStringLiteral("LUGAR"), QString::fromLatin1(c.indice));
        QObject propietario;
        RegistrarCursor(&t, &propietario);
        t.setRecNo(c.registro);
        const QString codigo = CodigoDe(t);
        const quint32 posicion = t.seqNo();
        ::CerrarTablas({QStringLiteral("LUGAR")});
        ASSERT_FALSE(t.isOpen());
        db::packTable(DirDatos, QStringLiteral("LUGAR"));
        ReabrirTablas();
        ASSERT_TRUE(t.isOpen());
        EXPECT_EQ(CodigoDe(t), codigo);
        EXPECT_EQ(t.recNo(), c.registro - 3) << "the pack renumbered the record";
        EXPECT_EQ(t.seqNo(), posicion);
        EXPECT_EQ(t.indexName(), QString::fromLatin1(c.indice));
        OlvidarCursoresDe(&propietario);
    }
}

// What another workstation changes while the tables are closed: a record deleted leaves the
// cursor on the record that followed it (the last when none did), or on the last record of its
// key when others of the key are left; a record added with the same key does not move it off its
// own.
TEST_F(CerrarTablas, ACursorWhoseRecordWentStandsOnTheRecordThatFollowedIt)
{
    const struct {
        const char *indice;
        quint32 registro;
        QList<quint32> borrados; // deleted elsewhere while closed
        const char *nombreNuevo; // a record added elsewhere while closed, or none
        const char *esperado; // the code the cursor stands on
    } casos[] = {
        {"CODIGO", 8, {8}, nullptr, "000009"},
        {"CODIGO", 12, {12}, nullptr, "000011"},
        {"NOMBRE", 7, {7}, nullptr, "000008"},
        // Fewer B records than its place: the last of them.
        {"NOMBRE", 8, {6, 7}, nullptr, "000008"},
        // Its key is still there, one record fewer: the last record of the key.
        {"NOMBRE", 8, {8}, nullptr, "000007"},
        // A new B record goes after the others of its key: the cursor keeps its own.
        {"NOMBRE", 7, {}, "B", "000007"},
        {"", 7, {7}, nullptr, "000008"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.indice) + " " + c.esperado);
        QDir(DirDatos).removeRecursively();
        QDir().mkpath(DirDatos);
        CrearLugar();
        db::Table t;
        t.open(DirDatos, QStringLiteral("LUGAR"), QString::fromLatin1(c.indice));
        QObject propietario;
        RegistrarCursor(&t, &propietario);
        t.setRecNo(c.registro);
        ::CerrarTablas({QStringLiteral("LUGAR")});
        {
            db::Table otra;
            otra.open(DirDatos, QStringLiteral("LUGAR"));
            for (quint32 r : c.borrados) {
                otra.setRecNo(r);
                otra.deleteRecord();
            }
            if (c.nombreNuevo) {
                otra.append();
                otra.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("000013"));
                otra.fieldByName(QStringLiteral("NOMBRE"))
                    .setAsString(QString::fromLatin1(c.nombreNuevo));
                otra.post();
            }
        }
        db::packTable(DirDatos, QStringLiteral("LUGAR"));
        ReabrirTablas();
        ASSERT_TRUE(t.isOpen());
        EXPECT_NE(t.recNo(), 0u);
        EXPECT_EQ(CodigoDe(t), QString::fromLatin1(c.esperado));
        OlvidarCursoresDe(&propietario);
    }
}

class ReabrirVistasDe : public CerrarTablas {};

TEST_F(ReabrirVistasDe,
       OtherViewsOfTheFileAreReopenedOnTheirRecordButAViewInTheMiddleOfAChangeIsLeft)
{
    db::Table editor; // the cursor that has just stored a record
    editor.open(DirDatos, QStringLiteral("prueba.dbf"), QStringLiteral("CODIGO"));
    db::Table cambiando; // another window's cursor with a change not yet stored
    cambiando.open(DirDatos, QStringLiteral("PRUEBA"), QStringLiteral("CODIGO"));
    QObject propietario;
    RegistrarCursor(&editor, &propietario);
    RegistrarCursor(&cambiando, &propietario);
    ventana_->Tabla.setRecNo(4);
    cambiando.setRecNo(2);
    cambiando.edit();
    cambiando.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("A medias"));
    editor.append();
    editor.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("000006"));
    editor.post();

    ::ReabrirVistasDe(editor);
    EXPECT_TRUE(ventana_->Tabla.isOpen());
    EXPECT_EQ(ventana_->Tabla.recNo(), 4u);
    EXPECT_EQ(ventana_->Tabla.recordCount(), 6u);
    EXPECT_EQ(ventana_->DBGrid1->Modelo()->rowCount(), 6);
    EXPECT_EQ(editor.recNo(), 6u); // the caller's own cursor stays as it is
    ASSERT_EQ(cambiando.state(), db::Table::State::Edit);
    cambiando.post();
    db::Table t;
    t.open(DirDatos, QStringLiteral("PRUEBA"));
    t.setRecNo(2);
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBRE")).asString().trimmed(),
              QStringLiteral("A medias"));
    OlvidarCursoresDe(&propietario);
}

} // namespace
