/*
 * Checks the pairs that link a printed format to a second format, from the editing window to the
 * CORRESPO table and back. TVCorrespondencia loads the table into a grid, gets each pair through
 * the replaceable PedirFormatos call, and changes the table when Guardar runs.
 * GuardarCorrespondencia and LeerCorrespondencia do the same without a window. The tests compare
 * the records on disk after edits, refusals, failed writes and a table held open elsewhere, where
 * the old rows have to survive.
 */
#include "output/correoe/correspondencia.h"

#include "correoe_prueba.h"
#include "output/impresor.h"
#include "platform/db/error.h"
#include "platform/db/faults.h"
#include "tests/comun/capturas.h"
#include "tests/comun/dbfread.h"
#include "tests/comun/otro_puesto.h"
#include "tests/qt_printers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class CorrespondenciaTest : public EmpresaCorreo {
protected:
    CorrespondenciaTest()
    {
        // These are the format files the tests may name as existing. "Presupuesto.FMT" is in mixed
        // case on purpose, and "borrado.fmt" is left out so that it counts as missing.
        for (const char *f : {"factura.fmt", "albaran.fmt", "factura correo.fmt", "albaran2.fmt",
                              "Presupuesto.FMT"})
            Formato(QString::fromLatin1(f));
    }

    // Gives each record as "NORMAL>DORIZEV", for example "factura.fmt>factura correo.fmt". The
    // list keeps the order in which the records are read, so comparing it also checks the stored
    // order.
    static QStringList Filas()
    {
        QStringList l;
        for (const QJsonValue &v : dbfread::LeerTabla(DirDatos, QStringLiteral("CORRESPO")).filas)
            l << v[QStringLiteral("NORMAL")].toString() + u'>' +
                     v[QStringLiteral("DORIZEV")].toString();
        return l;
    }
};

} // namespace

TEST_F(CorrespondenciaTest, RowsAreInsertedModifiedDeletedAndStoredInGridOrder)
{
    TVCorrespondencia v;
    ASSERT_TRUE(v.Cargar());
    EXPECT_EQ(v.StringGrid1->rowCount(), 0);
    EXPECT_FALSE(v.BtnModificar->isEnabled());
    EXPECT_FALSE(v.BtnSuprimir->isEnabled());
    QList<QPair<QString, QString>> respuestas = {
        {u"factura.fmt"_qs, u"factura correo.fmt"_qs},
        {u"albaran.fmt"_qs, u"albaran2.fmt"_qs},
        {u"presupuesto.fmt"_qs, u"factura correo.fmt"_qs},
    };
    // Stands in for the window that asks for a pair. Each call uses up one answer, and false means
    // the user cancelled.
    v.PedirFormatos = [&](QString &a, QString &b) {
        if (respuestas.isEmpty())
            return false;
        std::tie(a, b) = respuestas.takeFirst();
        return true;
    };
    v.Insertar();
    v.Insertar();
    v.Insertar();
    EXPECT_TRUE(v.BtnModificar->isEnabled());
    v.show();
    // This takes the window and a name for its capture. The table is written by v.Guardar()
    // further down.
    Guardar(&v, u"tvcorrespondencia"_qs);
    // The grid holds factura, albaran and presupuesto. Row 1 gets a new second format, then row 0
    // is deleted, which leaves albaran and presupuesto in that order. Both now point to "factura
    // correo.fmt", which is allowed, since just the printed format has to be unique.
    v.StringGrid1->setCurrentCell(1, 0);
    respuestas = {{u"albaran.fmt"_qs, u"factura correo.fmt"_qs}};
    v.Modificar();
    v.StringGrid1->setCurrentCell(0, 0);
    QTest::keyClick(v.StringGrid1, Qt::Key_Delete);
    ASSERT_TRUE(v.Guardar());
    // The file of "presupuesto.fmt" is "Presupuesto.FMT": found in any letter case.
    EXPECT_EQ(Filas(), (QStringList{u"albaran.fmt>factura correo.fmt"_qs,
                                    u"presupuesto.fmt>factura correo.fmt"_qs}));

    // Fewer rows later: the surplus record goes, the table holds exactly the grid.
    TVCorrespondencia w;
    ASSERT_TRUE(w.Cargar());
    ASSERT_EQ(w.StringGrid1->rowCount(), 2);
    // Rows are removed from the bottom up, so the index of the remaining row does not shift.
    w.StringGrid1->setCurrentCell(1, 0);
    w.Suprimir();
    w.StringGrid1->setCurrentCell(0, 0);
    w.Suprimir();
    EXPECT_FALSE(w.BtnModificar->isEnabled());
    ASSERT_TRUE(w.Guardar());
    EXPECT_TRUE(Filas().isEmpty());
    EXPECT_TRUE(LeerCorrespondencia().isEmpty());
}

TEST_F(CorrespondenciaTest, APrintedFormatStandsOnceOnInsertionAndOnModification)
{
    TVCorrespondencia v;
    ASSERT_TRUE(v.Cargar());
    QList<QPair<QString, QString>> respuestas = {
        {u"factura.fmt"_qs, u"factura correo.fmt"_qs},
        {u"albaran.fmt"_qs, u"albaran2.fmt"_qs},
        {u"factura.fmt"_qs, u"albaran2.fmt"_qs}, // inserted again
        {u"factura.fmt"_qs, u"albaran2.fmt"_qs}, // the second row made a copy of the first
    };
    // There is no check for an empty list here, so the answers must cover each call: three
    // insertions and one modification, then one more set before the last modification.
    v.PedirFormatos = [&](QString &a, QString &b) {
        std::tie(a, b) = respuestas.takeFirst();
        return true;
    };
    pruebas::CapturaMensajes mensajes;
    v.Insertar();
    v.Insertar();
    v.Insertar();
    v.StringGrid1->setCurrentCell(1, 0);
    v.Modificar();
    const QString duplicado = u"El formato seleccionado para imprimir ya existe en esta ventana.\r"
                              "No es posible duplicarlo."_qs;
    EXPECT_EQ(mensajes.textos, (QStringList{duplicado, duplicado}));
    // Both refusals leave the grid as it was. The third insertion adds no row, and row 1 keeps
    // "albaran.fmt" instead of becoming a second "factura.fmt".
    ASSERT_EQ(v.StringGrid1->rowCount(), 2);
    EXPECT_EQ(v.StringGrid1->item(1, 0)->text(), u"albaran.fmt"_qs);
    // Modifying a row with its own printed format is no duplicate.
    respuestas = {{u"albaran.fmt"_qs, u"factura correo.fmt"_qs}};
    // Row 1 is still the current one after the refusal. The search for duplicates has to pass over
    // the row being modified, or changing just its second format would be refused.
    v.Modificar();
    EXPECT_EQ(v.StringGrid1->item(1, 1)->text(), u"factura correo.fmt"_qs);
    EXPECT_EQ(mensajes.textos.size(), 2);
}

TEST_F(CorrespondenciaTest, AMissingFileIsNamedAndTheTableKeepsItsRows)
{
    // A negative fila means all the rows were stored. Otherwise it is the index of the row that
    // was refused.
    ASSERT_TRUE(GuardarCorrespondencia({{u"factura.fmt"_qs, u"factura correo.fmt"_qs}}).fila < 0);
    const QStringList antes = Filas();
    ASSERT_EQ(antes.size(), 1);

    TVCorrespondencia v;
    ASSERT_TRUE(v.Cargar());
    QList<QPair<QString, QString>> respuestas = {{u"albaran.fmt"_qs, u"borrado.fmt"_qs},
                                                 {u"../fuera.fmt"_qs, u"albaran2.fmt"_qs}};
    v.PedirFormatos = [&](QString &a, QString &b) {
        std::tie(a, b) = respuestas.takeFirst();
        return true;
    };
    v.Insertar();
    pruebas::CapturaMensajes mensajes;
    EXPECT_FALSE(v.Guardar());
    EXPECT_EQ(mensajes.textos, QStringList{u"El formato \"borrado.fmt\" no existe."_qs});
    // The stored pair is row 0 and the inserted one row 1. The missing file is its second format,
    // so the cursor lands on cell (1, 1), where the user has to correct it.
    EXPECT_EQ(v.StringGrid1->currentRow(), 1);
    EXPECT_EQ(v.StringGrid1->currentColumn(), 1);
    EXPECT_EQ(Filas(), antes);
    // A name that leaves the folder is no file of it.
    EXPECT_EQ(GuardarCorrespondencia({{u"../fuera.fmt"_qs, u"albaran2.fmt"_qs}}).fila, 0);
    EXPECT_EQ(Filas(), antes);
}

TEST_F(CorrespondenciaTest, AWriteThatFailsMidwayKeepsEveryMapping)
{
    const TFilasCorrespo viejas = {{u"factura.fmt"_qs, u"factura correo.fmt"_qs},
                                   {u"albaran.fmt"_qs, u"albaran2.fmt"_qs}};
    ASSERT_LT(GuardarCorrespondencia(viejas).fila, 0);
    const QStringList antes = Filas();
    // Three rows replace two, with other contents in each place, so the save has to change
    // existing records and also add one.
    const TFilasCorrespo nuevas = {{u"albaran.fmt"_qs, u"factura correo.fmt"_qs},
                                   {u"presupuesto.fmt"_qs, u"albaran2.fmt"_qs},
                                   {u"factura.fmt"_qs, u"albaran2.fmt"_qs}};
    // Each value places the failure at a different point of the save. All rounds start from the
    // same old rows, because the round before must have left them untouched.
    for (int tras : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(tras);
        {
            // The inner block ends the fault before the table is read back.
            db::WriteFault fallo(tras, db::WriteFault::Kind::Fail, true);
            EXPECT_THROW(GuardarCorrespondencia(nuevas), db::EngineError);
        }
        EXPECT_EQ(Filas(), antes);
        EXPECT_EQ(LeerCorrespondencia(), viejas);
    }
}

TEST_F(CorrespondenciaTest, ATableHeldByAnotherStationGivesTheExclusiveOpenMessage)
{
    const QString carpeta = DirDatos;
    // The other station keeps the table open while esperar() waits for Soltar(). The table closes
    // when the function returns and t goes out of scope.
    pruebas::OtroPuesto otro([carpeta](const std::function<void()> &esperar) {
        db::Table t;
        t.open(carpeta, QStringLiteral("CORRESPO"));
        esperar();
    });
    // Waiting for Listo() makes sure the table is already held when the window tries to load it.
    ASSERT_TRUE(otro.Listo());
    const QString texto =
        u"El fichero \""_qs + IncluirBarra(DirDatos) +
        u"Correspo.dbf\" no puede ser abierto en exclusiva.\r\rO no existe u otra "
        "aplicación o usuario lo mantiene abierto."_qs;
    pruebas::CapturaMensajes mensajes;
    TVCorrespondencia v;
    EXPECT_FALSE(v.Cargar());
    EXPECT_EQ(mensajes.textos, QStringList{texto});
    otro.Soltar();

    // Loaded, then held elsewhere at "&Guardar": the window stays open, the table unchanged.
    ASSERT_TRUE(v.Cargar());
    v.PedirFormatos = [](QString &a, QString &b) {
        a = u"factura.fmt"_qs;
        b = u"albaran2.fmt"_qs;
        return true;
    };
    v.Insertar();
    pruebas::OtroPuesto segundo([carpeta](const std::function<void()> &esperar) {
        db::Table t;
        t.open(carpeta, QStringLiteral("CORRESPO"));
        esperar();
    });
    ASSERT_TRUE(segundo.Listo());
    EXPECT_FALSE(v.Guardar());
    EXPECT_EQ(mensajes.textos, (QStringList{texto, texto}));
    segundo.Soltar();
    EXPECT_TRUE(Filas().isEmpty());
}

TEST_F(CorrespondenciaTest, TVCrpFichTakesTwoDifferentFileNamesAndBrowsesInLowerCase)
{
    struct Caso {
        const char *a, *b;
        bool aceptar;
    };
    // The button needs two plain file names that differ. Spaces alone count as empty, names that
    // differ just in letter case count as the same, and "..", slashes or a drive path are refused
    // because the file must lie in the data folder.
    const Caso casos[] = {
        {"factura.fmt", "correo.fmt", true},
        {"", "correo.fmt", false},
        {"factura.fmt", "  ", false},
        {"Factura.fmt", "FACTURA.FMT", false},
        {"../factura.fmt", "correo.fmt", false},
        {"factura.fmt", "sub/correo.fmt", false},
        {"..", "correo.fmt", false},
        {"factura.fmt", "c:\\correo.fmt", false},
    };
    TVCrpFich d;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.a + std::string(" / ") + c.b);
        d.Edit1->setText(QString::fromLatin1(c.a));
        d.Edit2->setText(QString::fromLatin1(c.b));
        EXPECT_EQ(d.BtnAceptar->isEnabled(), c.aceptar);
    }
    TServiciosImpresores s;
    QString carpetaPedida;
    // Returns a full path in mixed case, as a user might pick it. The window must keep just the
    // file name, in lower case.
    s.OpenFmtDialog = [&](const QString &carpeta, const QString &) {
        carpetaPedida = carpeta;
        return carpeta + u"Factura Correo.FMT"_qs;
    };
    const TServiciosImpresores anteriores = FijarServiciosImpresores(s);
    d.Examinar2->click();
    FijarServiciosImpresores(anteriores);
    EXPECT_EQ(carpetaPedida, DirDatos);
    EXPECT_EQ(d.Edit2->text(), u"factura correo.fmt"_qs);
    d.show();
    Guardar(&d, u"tvcrpfich"_qs);
}
