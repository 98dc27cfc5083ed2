// Consumers of an article: which lines count, the rows on screen and in the listing against an
// independent reader, the stepped computation through the event loop, the neighbouring articles
// and the work table that no listing leaves behind.
#include "listings/lcon.h"
#include "listings/tablatrabajo.h"
#include "listings/vestcon.h"

#include "tests/listings/lotes_prueba.h"

#include "aplicacion_widgets.h"
#include "capturas.h"
#include "core/basico.h"
#include "core/editbase.h"
#include "core/rapidos.h"
#include "core/reloj.h"
#include "output/correolistados.h"
#include "platform/db/error.h"
#include "platform/db/writegroup.h"
#include "tests/comun/captura_mensajes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using lpruebas::EmpresaConLotes;

// Both days belong to the period: lines dated exactly on them are expected in the sums.
const QDate kDesde(2025, 1, 1), kHasta(2025, 12, 31);
// Two names of 45 characters equal in their first 40.
const QString kLargo1 = QStringLiteral("Distribuciones Alimentarias del Norte, SA Uno");
// Both names become "Distribuciones Alimentarias del Norte, S" when cut to 40. The work table
// therefore joins their 5 and 5.5 units in one row of 10.5, while the screen keeps two rows.
const QString kLargo2 = QStringLiteral("Distribuciones Alimentarias del Norte, SA Dos");
const int kGrande = 30000; // lines of the article "BIG"

// Article C1 has lines that must count and lines that must not, C2 has a single line and C0 none.
// The tests compare the screen, the work table and the published listing against the same data.
class LCon : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Invoices kept in a table whose names are wider than the work table's.
        db::TableLayout ingresos = EstructuraDeActividad(EstructuraINGRESO(), u'1');
        // At a width of 50 the table stores the 45-character names whole, so a cut to 40 can only
        // come from the work table.
        for (db::FieldDef &f : ingresos.fields)
            if (f.name == u"NOMBREF")
                f.width = 50;
        // Overwriting replaces the company's own invoice table with the wider one. This has to
        // come before the first invoice is written, or the invoice would be lost with the old
        // table.
        db::CreateOptions reemplazar;
        reemplazar.overwrite = true;
        db::createTable(DirDatos, ingresos, reemplazar);

        const auto factura = [](const char *numero, const QString &nombre) {
            EmpresaConLotes::Cabecera(QStringLiteral("INGRESO1"), QString::fromLatin1(numero),
                                      {2025, 3, 1}, nombre, 1, 21);
        };
        const auto albaran = [](const char *numero, const QString &nombre) {
            EmpresaConLotes::Cabecera(QStringLiteral("ALBARAN1"), QString::fromLatin1(numero),
                                      {2025, 3, 1}, nombre, 1, 21);
        };
        // García, garcía and GARCIA differ only in case and accent: the screen folds them into one
        // row, the listing keeps three.
        factura("   0000001", QStringLiteral("García"));
        factura("   0000002", QStringLiteral("garcía"));
        factura("   0000004", kLargo1);
        factura("   0000005", kLargo2);
        albaran("   0000001", QStringLiteral("GARCIA"));
        albaran("   0000002", QStringLiteral("Zapata"));
        const QString c1 = QStringLiteral("C1");
        // Writes a line of C1. The letter and number tie it to its document, and the last argument
        // says whether it moved stock, which it does unless told otherwise.
        const auto linea = [&c1](QChar letra, const char *numero, int n, QDate fecha,
                                 double cantidad, bool stock = true) {
            EmpresaConLotes::Linea(letra, QString::fromLatin1(numero), n, fecha, c1, cantidad,
                                   stock);
        };
        // What counts for C1 is 2+1+1 on invoice 1, 3 on note 1, then 1, 4, 5, 5.5 and 0.25: 22.75
        // units. Without the 4 units whose invoice is missing, the named rows add up to 18.75.
        linea(u'F', "   0000001", 1, {2025, 3, 1}, 2);
        linea(u'F', "   0000001", 2, kDesde, 1); // both ends of the period count
        linea(u'F', "   0000001", 3, kHasta, 1);
        linea(u'F', "   0000001", 4, {2024, 12, 31}, 9); // before the period
        linea(u'F', "   0000001", 5, {2026, 1, 1}, 9); // after it
        linea(u'F', "   0000001", 6, {2025, 3, 1}, 100, false); // no stock moved
        linea(u'A', "   0000001", 1, {2025, 3, 2}, 3);
        linea(u'F', "   0000002", 1, {2025, 3, 3}, 1);
        linea(u'F', "   0000003", 1, {2025, 3, 4}, 4); // its invoice is gone
        linea(u'F', "   0000004", 1, {2025, 3, 5}, 5);
        linea(u'F', "   0000005", 1, {2025, 3, 6}, 5.5);
        linea(u'A', "   0000002", 1, {2025, 3, 7}, 0.25);
        for (QChar letra : {u'P', u'D', u'G', u'M', u'S'}) // never customers' consumption
            linea(letra, "   0000001", 1, {2025, 3, 1}, 7);
        // The only line of C2. Its 11 units must not show up under C1, and the navigation test
        // expects them under C2.
        EmpresaConLotes::Linea(u'F', QStringLiteral("   0000001"), 9, {2025, 3, 1},
                               QStringLiteral("C2"), 11, true);
        // C0 exists as an article but has no lines, which gives the tests their empty result.
        for (const char *codigo : {"C0", "C1", "C2"})
            EmpresaConLotes::Escribir(
                QStringLiteral("ARTICULO"),
                {{QStringLiteral("CODIGO"), QString::fromLatin1(codigo)},
                 {QStringLiteral("DESCRIPCIO"),
                  QStringLiteral("Artículo ") + QString::fromLatin1(codigo)}});
    }

    // Many lines of one article, for a computation that spans several turns of the event loop.
    static void ArticuloGrande()
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("CONTENI1"));
        // Puts the 30000 new records into one group, which is written by the commit after the
        // loop.
        db::WriteGroup grupo(DirDatos);
        for (int i = 0; i < kGrande; ++i) {
            t.append();
            // Every line names invoice 0000001, so the whole quantity falls to one customer,
            // García.
            t.fieldByName(QStringLiteral("RFALIN"))
                .setAsString(QStringLiteral("F   0000001%1").arg(i + 1, 4, 10, QLatin1Char('0')));
            t.fieldByName(QStringLiteral("FECHA")).setAsDate({2025, 5, 1});
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("BIG"));
            // One unit per line makes the expected total equal to kGrande.
            t.fieldByName(QStringLiteral("CANTIDAD")).setAsFloat(1);
            t.fieldByName(QStringLiteral("VALESTOCK")).setAsBoolean(true);
            t.post();
        }
        grupo.commit();
    }

    // Members are built in this order and destroyed in reverse, so the test root exists before the
    // company and outlasts it.
    RaizDePrueba raiz_;
    EmpresaConLotes empresa_;
    RelojFijo reloj_{QDateTime(QDate(2025, 6, 1), QTime(9, 0))}; // the dialog's period: 2025
};

// The work table of the listing as the report reads it: "name|invoices|notes" in thousandths.
QStringList FilasTrabajo(db::Table &t)
{
    // Quantities become whole thousandths, 10.5 giving 10500, so rows can be compared as text
    // without floating-point noise. The rows keep the order in which the table is walked.
    QStringList filas;
    for (t.first(); !t.eof(); t.next())
        filas << QStringLiteral("%1|%2|%3")
                     .arg(t.fieldByName(QStringLiteral("CLIENTE")).asString())
                     .arg(qRound64(t.fieldByName(QStringLiteral("FACTURA")).asFloat() * 1000))
                     .arg(qRound64(t.fieldByName(QStringLiteral("ALBARAN")).asFloat() * 1000));
    return filas;
}

// Fills the work table directly, without the dialog, and checks it twice: against rows worked out
// by hand and against a Python script that reads the same data.
TEST_F(LCon, TheWorkTableHoldsEachNameCutTo40InTheTagsOrderAsTheIndependentReaderSums)
{
    TTablaTrabajo trabajo(DirLocal, EstructuraConsumidores(), QStringLiteral("CLIENTE"));
    ASSERT_TRUE(
        LlenarConsumidores(trabajo.Tabla(), DirDatos, u'1', QStringLiteral("C1"), kDesde, kHasta));
    const QStringList filas = FilasTrabajo(trabajo.Tabla());
    // Case and accent variants stay apart, in the key order; the two long names share a row.
    EXPECT_EQ(filas,
              (QStringList{"Distribuciones Alimentarias del Norte, S|10500|0", "GARCIA|0|3000",
                           "García|4000|0", "garcía|1000|0", "Zapata|0|250"}));
    QStringList suyas = lpruebas::Independiente(
        QStringLiteral("lcon_independiente.py"),
        {QStringLiteral("C1"), QStringLiteral("20250101"), QStringLiteral("20251231")});
    // Checked before takeLast, which must not be called on an empty list.
    ASSERT_FALSE(suyas.isEmpty());
    // The script's last line holds the units, 22750 thousandths. The rows add up to only 18750,
    // because the 4 units of the missing invoice belong to no name.
    EXPECT_EQ(suyas.takeLast(), QStringLiteral("UNIDADES|22750"));
    // The table's order has garcía before Zapata, but a plain sort puts capitals first and so
    // Zapata before garcía. Sorting a copy gives both lists the same order.
    QStringList nuestras = filas;
    nuestras.sort();
    EXPECT_EQ(nuestras, suyas);

    // An article without lines makes the fill return false, which is how a caller learns that
    // there is nothing to list.
    TTablaTrabajo vacia(DirLocal, EstructuraConsumidores(), QStringLiteral("CLIENTE"));
    EXPECT_FALSE(
        LlenarConsumidores(vacia.Tabla(), DirDatos, u'1', QStringLiteral("C0"), kDesde, kHasta));
}

// Typing a code starts a computation that advances in turns of the event loop. The test keeps the
// loop running until Calculando drops, for ten seconds at most, and then reads labels and grid.
TEST_F(LCon, OnScreenFoldedNamesShareARowAndTheUnitsCountMissingHeaders)
{
    AplicacionDeWidgets();
    TVEstCon d;
    d.show();
    d.Edit1->setText(QStringLiteral("C1"));
    QElapsedTimer limite;
    limite.start();
    while (d.Calculando && !limite.hasExpired(10000))
        QApplication::processEvents();
    ASSERT_FALSE(d.Calculando);
    EXPECT_EQ(d.LabelCodigo->text(), QStringLiteral("C1"));
    EXPECT_EQ(d.LabelDescripcion->text(), QStringLiteral("Artículo C1"));
    EXPECT_EQ(d.LabelArticulo->text(), QStringLiteral("Artículo C1"));
    // Includes the 4 units of the line whose invoice is missing, though no row below shows them.
    EXPECT_EQ(d.LabelUnidades->text(), QStringLiteral("22,75"));
    QStringList filas;
    for (int f = 0; f < d.Modelo->rowCount(); ++f) {
        QStringList celdas;
        for (int c = 0; c < 4; ++c)
            celdas << d.Modelo->Celda(f, c);
        filas << celdas.join(u'|');
    }
    // García joins the three spellings: 4 + 1 invoiced and 3 on a delivery note make 8. The long
    // names appear uncut, and a zero quantity is an empty cell here, where the listing prints 0.
    EXPECT_EQ(filas, (QStringList{"Distribuciones Alimentarias del Norte, SA Dos|5,5||5,5",
                                  "Distribuciones Alimentarias del Norte, SA Uno|5||5",
                                  "García|5|3|8", "Zapata||0,25|0,25"}));
    EXPECT_TRUE(d.StringGrid1->isVisible());
    Guardar(&d, QStringLiteral("consumidores"));

    // Invalid inputs disable output and navigation.
    d.Edit3->setText(QStringLiteral("31/12/2024"));
    // The period would now end in 2024, before it starts, so the buttons that depend on it are
    // disabled.
    EXPECT_FALSE(d.BtnVisualizar->isEnabled());
    EXPECT_FALSE(d.BtnSiguiente->isEnabled());
    EXPECT_FALSE(d.BtnAgilizar->isEnabled());
    // A date without a year is accepted and makes the period valid again.
    d.Edit3->setText(QStringLiteral("31/12"));
    EXPECT_TRUE(d.BtnVisualizar->isEnabled());
}

TEST_F(LCon, TypingWhileAComputationRunsRestartsItWithTheNewArticle)
{
    ArticuloGrande();
    AplicacionDeWidgets();
    TVEstCon d;
    d.show();
    d.Edit1->setText(QStringLiteral("BIG"));
    // Setting the text has already started the computation, before the event loop gets a turn.
    ASSERT_TRUE(d.Calculando);
    QApplication::processEvents(); // one turn: a few milliseconds of steps
    ASSERT_TRUE(d.Calculando);
    EXPECT_EQ(d.LabelCodigo->text(), QStringLiteral("BIG"));
    // The label still lacks the full total, which proves that the change of article below really
    // interrupts a running computation.
    EXPECT_NE(d.LabelUnidades->text(), FormatoCantidad(kGrande));
    d.Edit1->setText(QStringLiteral("C1")); // only moves the running loop back to its start
    ASSERT_TRUE(d.Calculando);
    QElapsedTimer limite;
    limite.start();
    while (d.Calculando && !limite.hasExpired(10000))
        QApplication::processEvents();
    ASSERT_FALSE(d.Calculando);
    EXPECT_EQ(d.UltimoCodigo, QStringLiteral("C1"));
    EXPECT_EQ(d.LabelCodigo->text(), QStringLiteral("C1"));
    // Exactly the units of C1: nothing counted for BIG before the restart is left in the sum.
    EXPECT_EQ(d.LabelUnidades->text(), QStringLiteral("22,75"));
    EXPECT_EQ(d.Modelo->rowCount(), 4);

    // "Agili&zar" runs the rest in a row at the next turn.
    d.Edit1->setText(QStringLiteral("BIG"));
    QApplication::processEvents();
    ASSERT_TRUE(d.Calculando);
    d.BtnAgilizar->click();
    // A single turn has to be enough now, whatever is left of the 30000 lines.
    QApplication::processEvents();
    EXPECT_FALSE(d.Calculando);
    EXPECT_EQ(d.LabelUnidades->text(), FormatoCantidad(kGrande));
    EXPECT_EQ(d.Modelo->Celda(0, 0), QStringLiteral("García"));

    // The same article and period again: nothing to compute.
    d.Edit2->setText(QStringLiteral("1/1"));
    EXPECT_EQ(d.UltimoCodigo, QStringLiteral("BIG"));
}

// Starts at the last article, C2, walks back to C0 and then forward again. A button is disabled
// only by a click that finds no further article, and the article shown then stays.
TEST_F(LCon, PreviousAndNextStepThroughTheArticlesAndStopAtBothEnds)
{
    AplicacionDeWidgets();
    TVEstCon d;
    d.show();
    d.Edit1->setText(QStringLiteral("C2"));
    d.BtnAgilizarClick();
    QApplication::processEvents();
    ASSERT_FALSE(d.Calculando);
    EXPECT_EQ(d.LabelUnidades->text(), QStringLiteral("11"));
    d.BtnSiguiente->click(); // the last article
    EXPECT_FALSE(d.BtnSiguiente->isEnabled());
    EXPECT_EQ(d.LabelCodigo->text(), QStringLiteral("C2"));
    EXPECT_EQ(d.LabelUnidades->text(), QStringLiteral("11"));
    // The labels are read straight after the click with no turn of the event loop, so stepping to
    // a neighbour must finish its computation before the click returns.
    d.BtnAnterior->click();
    EXPECT_TRUE(d.BtnSiguiente->isEnabled());
    EXPECT_EQ(d.LabelCodigo->text(), QStringLiteral("C1"));
    EXPECT_EQ(d.LabelUnidades->text(), QStringLiteral("22,75"));
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("C2")); // the field keeps what was typed
    d.BtnAnterior->click();
    EXPECT_EQ(d.LabelCodigo->text(), QStringLiteral("C0"));
    EXPECT_EQ(d.LabelUnidades->text(), QStringLiteral("0"));
    EXPECT_EQ(d.Modelo->rowCount(), 0);
    d.BtnAnterior->click(); // the first article
    EXPECT_FALSE(d.BtnAnterior->isEnabled());
    EXPECT_EQ(d.LabelCodigo->text(), QStringLiteral("C0"));
    d.BtnSiguiente->click();
    EXPECT_TRUE(d.BtnAnterior->isEnabled());
    EXPECT_EQ(d.LabelCodigo->text(), QStringLiteral("C1"));
    // The listing lists the article of the field, not the one shown.
    d.CodigoActual = QStringLiteral("C1");
    auto listado = d.CrearListado();
    ASSERT_TRUE(dynamic_cast<TLCon *>(listado.get()));
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("C2"));
}

// Replaces the program's function for sending listings with one that keeps the lines, so tests can
// read a listing without sending anything.
class LConListar : public LCon {
protected:
    void SetUp() override
    {
        LCon::SetUp();
        // CorreoListados returns the shared object itself, so a copy is saved before the change
        // and put back in TearDown. The new function captures this fixture and must not outlive
        // it.
        correo_ = CorreoListados();
        CorreoListados().EnviarHTMLPorDorizev = [this](const QString &, const QStringList &lineas) {
            paginas_ << lineas;
            // Taken while the listing is being delivered, the moment at which its work table must
            // still exist.
            tablasDurante_ = EmpresaConLotes::TablasDeTrabajo();
            return true;
        };
    }
    void TearDown() override { CorreoListados() = correo_; }

    TCorreoListados correo_;
    QList<QStringList> paginas_;
    QStringList tablasDurante_;
};

TEST_F(LConListar, TheListingIsTheTestsSumsAndLeavesNoWorkTable)
{
    AplicacionDeWidgets();
    pruebas::CapturaMensajes mensajes;
    TVEstCon d;
    d.show();
    d.CheckLineas->setChecked(true);
    d.Edit1->setText(QStringLiteral("C1"));
    // Called right after typing, with the screen's own computation just started. Listar has to end
    // that one as well as produce the listing.
    d.Listar(true, true);
    ASSERT_EQ(paginas_.size(), 1);
    EXPECT_EQ(tablasDurante_.size(), 2); // the table and its index, while it ran
    EXPECT_TRUE(EmpresaConLotes::TablasDeTrabajo().isEmpty());
    EXPECT_EQ(QDir(DirLocal).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(d.Calculando);
    const auto filas = lpruebas::Filas(paginas_[0]);
    // Names are cut to 40 and spellings stay apart, unlike on screen. The footer adds up the rows,
    // 15.5 + 3.25 = 18.75, so it lacks the 4 units of the missing invoice. The "g" marks every
    // other row because CheckLineas is on.
    EXPECT_EQ(filas, (QList<QStringList>{
                         {"", "Cliente", "En factura", "En albarán", "Total"},
                         {"g", "Distribuciones Alimentarias del Norte, S", "10,5", "0", "10,5"},
                         {"", "GARCIA", "0", "3", "3"},
                         {"g", "García", "4", "0", "4"},
                         {"", "garcía", "1", "0", "1"},
                         {"g", "Zapata", "0", "0,25", "0,25"},
                         {"", "Acumulado .......", "15,5", "3,25", "18,75"}}));
    const QString html = paginas_[0].join(u'\n');
    // The quotes around the description may be written as entities or as plain characters; both
    // are accepted.
    EXPECT_TRUE(html.contains(QStringLiteral("C1: &quot;Artículo C1&quot;")) ||
                html.contains(QStringLiteral("C1: \"Artículo C1\"")));

    // Nothing to list: the message, no listing, no work table.
    d.Edit1->setText(QStringLiteral("C0"));
    d.Listar(true, true);
    EXPECT_EQ(paginas_.size(), 1);
    EXPECT_EQ(mensajes.textos,
              QStringList{QStringLiteral("No hay consumidores que cumplan esos requisitos.")});
    EXPECT_TRUE(EmpresaConLotes::TablasDeTrabajo().isEmpty());

    // A damaged table fails the run after the work table was made: it goes all the same.
    QFile f(DirDatos + QStringLiteral("ALBARAN1.DBF"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // A DBF header takes at least 32 bytes, so a file of 20 cannot be opened as a table.
    f.resize(20);
    f.close();
    d.Edit1->setText(QStringLiteral("C1"));
    EXPECT_THROW(d.Listar(true, true), db::EngineError);
    EXPECT_TRUE(EmpresaConLotes::TablasDeTrabajo().isEmpty());
}

TEST_F(LConListar, ListarStopsARunningComputationFirst)
{
    ArticuloGrande();
    AplicacionDeWidgets();
    TVEstCon d;
    d.show();
    d.Edit1->setText(QStringLiteral("BIG"));
    QApplication::processEvents();
    // Without a computation in progress here, the rest of the test would prove nothing.
    ASSERT_TRUE(d.Calculando);
    d.Listar(true, true);
    EXPECT_FALSE(d.Calculando);
    ASSERT_EQ(paginas_.size(), 1);
    const auto filas = lpruebas::Filas(paginas_[0]);
    // Heading, the single customer and the footer.
    ASSERT_EQ(filas.size(), 3);
    EXPECT_EQ(filas[1].mid(1),
              (QStringList{"García", FormatoCantidad(kGrande), "0", FormatoCantidad(kGrande)}));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(); // the stopped loop never runs again
    EXPECT_FALSE(d.Calculando);
    EXPECT_TRUE(EmpresaConLotes::TablasDeTrabajo().isEmpty());
}

} // namespace
