// The dialog "Ordenar gastos" from the menu: the renumbering with the question answered, the
// series announced to the expenses browse, a table held by another workstation, and the open
// expenses browse afterwards.
#include "core/comun.h"
#include "core/dm1.h"
#include "core/editnum.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/fechas.h"
#include "core/ficheros.h"
#include "frame/tipofichero.h"
#include "documents/estructuras.h"
#include "documents/gastos.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/comun/otro_puesto.h"
#include "tests/core/raiz_prueba.h"
#include "treasury/estructuras.h"
#include "treasury/vordgastos.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Writes expenses whose numbers disagree with their dates, has the dialog renumber a series, and
// looks each one up again by date. The date identifies an expense throughout, since the number is
// what changes. The first test covers the dialog alone: a table held elsewhere, the answer no, and
// then a real run. The second keeps the expenses browse open during the run and reads the result
// through the browse's own table. Tables must exist before an expense is written, and the globals
// the second test sets are restored once its windows are gone.
void Gasto(const QString &numero, const QDate &fecha)
{
    db::Table t;
    t.open(DirDatos, QStringLiteral("GASTOS1"));
    t.append();
    t.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
    t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
    t.post();
}

// Opens the table anew on each call, so it sees what was stored and not a cursor left from before
// the run. It returns the first row with that date, so the dates in a test must differ; with no
// match the string is null.
QString NumeroDe(const QDate &fecha)
{
    db::Table g;
    g.open(DirDatos, QStringLiteral("GASTOS1"));
    for (g.first(); !g.eof(); g.next())
        if (g.fieldByName(QStringLiteral("FECHA")).asDate() == fecha)
            return g.fieldByName(QStringLiteral("NUMERO")).asString();
    return QString();
}

TEST(VentanaOrdGas, FromTheMenuItRenumbersAndAnnouncesTheSeriesOrSaysWhichTableIsHeld)
{
    AplicacionDeWidgets();
    GuardaLanzadores guarda;
    RaizDePrueba raiz;
    // The expenses are created along with their lines, instalments and assets. Gasto only opens
    // GASTOS1, so this loop has to come before it.
    for (const db::TableLayout &l :
         {EstructuraGASTOS(), EstructuraCONTENI(), EstructuraPLAZOS(), EstructuraBIENES()})
        db::createTable(DirDatos, EstructuraDeActividad(l, u'1'));
    // A number is the series padded to three characters followed by seven digits. By date the
    // order is January, February, March, whereas the numbers start with March, so a correct run
    // changes all three.
    Gasto(QStringLiteral("B  2600001"), QDate(2026, 3, 15));
    Gasto(QStringLiteral("B  2600002"), QDate(2026, 1, 2));
    Gasto(QStringLiteral("B  2600003"), QDate(2026, 2, 20));

    RegistrarOrdenarGastos();
    const TLanzador l = Lanzador(QStringLiteral("OrdGas1"));
    ASSERT_TRUE(l.Dialogo);
    std::unique_ptr<QDialog> d(l.Dialogo(nullptr));
    auto *v = qobject_cast<TVOrdGas *>(d.get());
    ASSERT_NE(v, nullptr);
    v->show();
    // The year is typed with two digits here and with four in the next test; both must select the
    // expenses of 2026.
    v->EditNum1->setText(QStringLiteral("26"));
    v->ComboSerie->setCurrentText(QStringLiteral("B"));
    v->Edit1->setText(QString());
    // Without a first number there is nothing to count from, so the dialog cannot be accepted.
    EXPECT_FALSE(v->BtnAceptar->isEnabled());
    v->Edit1->setText(QStringLiteral("2600001"));
    EXPECT_TRUE(v->BtnAceptar->isEnabled());
    Guardar(v, QStringLiteral("VOrdGas"));

    {
        // Another workstation holds the lines: the message, nothing changed.
        pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
            db::Table t;
            t.open(DirDatos, QStringLiteral("CONTENI1"));
            // Blocks here with the table open, which keeps it in use until otro is destroyed at
            // the end of the block.
            esperar();
        });
        // Waits for the other side to have the table open; clicking earlier could let the
        // renumbering succeed.
        ASSERT_TRUE(otro.Listo());
        pruebas::CapturaMensajes m(mrYes);
        v->BtnAceptar->click();
        // The first text is the question, answered yes, and the second reports the table that
        // could not be opened.
        ASSERT_EQ(m.textos.size(), 2);
        EXPECT_TRUE(m.textos[1].startsWith(
            QStringLiteral("Ha sido imposible abrir el archivo CONTENI1.DBF en modo exclusivo.")));
        // The lines table fails after the question was accepted, yet the expense keeps its number:
        // nothing is renumbered until the tables are held.
        EXPECT_EQ(NumeroDe(QDate(2026, 3, 15)), QStringLiteral("B  2600001"));
    }
    {
        // Answering no does nothing.
        pruebas::CapturaMensajes m(mrNo);
        v->BtnAceptar->click();
        // Just the question, with no message after it.
        EXPECT_EQ(m.textos.size(), 1);
        EXPECT_EQ(NumeroDe(QDate(2026, 3, 15)), QStringLiteral("B  2600001"));
    }
    pruebas::CapturaMensajes m(mrYes);
    v->BtnAceptar->click();
    EXPECT_EQ(m.textos.size(), 1) << m.textos.join(u'|').toStdString();
    // Counting starts at the 2600001 typed and follows the dates: 2 January gets 1, 20 February 2
    // and 15 March 3.
    EXPECT_EQ(NumeroDe(QDate(2026, 1, 2)), QStringLiteral("B  2600001"));
    EXPECT_EQ(NumeroDe(QDate(2026, 2, 20)), QStringLiteral("B  2600002"));
    EXPECT_EQ(NumeroDe(QDate(2026, 3, 15)), QStringLiteral("B  2600003"));
    // The series is stored padded to three characters, as it stands at the head of each number.
    EXPECT_EQ(SerieActual[4], QStringLiteral("B  "));
}

// The expenses browse open on the general series while the dialog renumbers series "B": its views
// are closed for the run and reopened, and it ends on series "B" showing the new numbers in
// number order.
TEST(VentanaOrdGas, TheOpenExpensesBrowseShowsTheRenumberedSeriesAfterwards)
{
    AplicacionDeWidgets();
    // Kept because the working folder belongs to the whole process and would otherwise stay
    // changed for later tests.
    const QString carpetaAntes = QDir::currentPath();
    GuardaLanzadores guarda;
    RaizDePrueba raiz;
    TDM1 dm;
    // Points at a local object, so it is cleared at the end, after the inner block has destroyed
    // the windows.
    DM1 = &dm;
    FicheroIni = raiz.raiz() + QStringLiteral("/../Quantoria.ini");
    EmpresaCodigo = QStringLiteral("00001");
    for (const char *t : {"GASTOS1", "CONTENI1", "PLAZOS1", "BIENES1", "PROVEEDO"})
        CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
    // With an empty function in place, a request to end the program does nothing during the test.
    // The earlier function is put back at the end.
    const TFinPrograma anteriorFin = FijarTerminarPrograma([] {});
    // Starting at 2600007 keeps the old numbers apart from the new ones, 2600001 to 2600003, so
    // rows left over from before the run cannot pass for the result.
    Gasto(QStringLiteral("B  2600007"), QDate(2026, 3, 15));
    Gasto(QStringLiteral("B  2600008"), QDate(2026, 1, 2));
    Gasto(QStringLiteral("B  2600009"), QDate(2026, 2, 20));
    // Belongs to the general series, whose prefix is three blanks. It must not turn up in the rows
    // read at the end.
    Gasto(QStringLiteral("   0000001"), QDate(2026, 1, 1));
    {
        RegistrarGastos();
        RegistrarOrdenarGastos();
        auto vqn = std::make_unique<TVQN>();
        vqn->setEnabled(true);
        const TLanzador gastos = Lanzador(QStringLiteral("Gastos1"));
        ASSERT_TRUE(gastos.Accion);
        ASSERT_TRUE(gastos.Accion(nullptr));
        TVGastos *browse = VentanaGastos();
        ASSERT_NE(browse, nullptr);
        ASSERT_TRUE(browse->Tabla.isOpen());

        std::unique_ptr<QDialog> d(Lanzador(QStringLiteral("OrdGas1")).Dialogo(nullptr));
        auto *v = qobject_cast<TVOrdGas *>(d.get());
        ASSERT_NE(v, nullptr);
        v->show();
        v->EditNum1->setText(QStringLiteral("2026"));
        v->ComboSerie->setCurrentText(QStringLiteral("B"));
        v->Edit1->setText(QStringLiteral("2600001"));
        pruebas::CapturaMensajes m(mrYes);
        v->BtnAceptar->click();
        EXPECT_EQ(m.textos.size(), 1) << m.textos.join(u'|').toStdString();

        // The same window must survive the run: only its tables are closed and reopened, so the
        // pointer taken before is still valid.
        ASSERT_EQ(VentanaGastos(), browse);
        ASSERT_TRUE(browse->Tabla.isOpen());
        ASSERT_NE(browse->ComboSerie, nullptr);
        EXPECT_EQ(browse->ComboSerie->currentText().trimmed(), QStringLiteral("B"));
        QStringList filas;
        // Walks the browse's own table, so both its filter on the series and its order are tested:
        // three rows, without the general one, by rising number.
        for (browse->Tabla.first(); !browse->Tabla.eof(); browse->Tabla.next())
            filas << browse->Tabla.fieldByName(QStringLiteral("NUMERO")).asString() + u'|' +
                         FechaATexto(browse->Tabla.fieldByName(QStringLiteral("FECHA")).asDate());
        EXPECT_EQ(filas, QStringList({"B  2600001|02/01/2026", "B  2600002|20/02/2026",
                                      "B  2600003|15/03/2026"}));
        // The dialog goes first, then the browse through its plain pointer, and the window in vqn
        // last, all while DM1 still points to a live object.
        d.reset();
        browse->close();
        vqn.reset();
    }
    FijarTerminarPrograma(anteriorFin);
    DM1 = nullptr;
    QDir::setCurrent(carpetaAntes);
}

} // namespace
