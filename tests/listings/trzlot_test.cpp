// Batch tracing: the trace of a batch against an independent reader's, the dialog's states and
// the report's published rows.
#include "listings/trzlot.h"

#include "tests/listings/lotes_prueba.h"

#include "aplicacion_widgets.h"
#include "capturas.h"
#include "core/basico.h"
#include "core/editbase.h"
#include "core/rapidos.h"
#include "tests/comun/captura_mensajes.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using lpruebas::EmpresaConLotes;

// Writes batches L1 to L5 and l1 of one article over orders, expenses, invoices, delivery notes, a
// ticket and a quote, then checks what TrazarLote() makes of them. Filas() flattens a trace to
// text so that it can be compared both with lists written by hand and with the output of a
// separate script. The dialog and report tests run on the same batches: the dialog through its
// edits and buttons, the report filled by hand without the dialog. Changing a seeded quantity or
// date means changing the expected rows of several tests.
class TrzLot : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString a1 = QStringLiteral("A1");
        // Batch L1: one order brings 10, two invoices take 3 and 2.
        EmpresaConLotes::Cabecera(QStringLiteral("PEDIDOS1"), QStringLiteral("   0000001"),
                                  {2025, 1, 2}, QStringLiteral("Proveedor Uno"), 100, 21);
        // The arguments are document letter, number, line, date, article, quantity, whether the
        // line moves stock, and batch. The letter and the number have to match the header above,
        // as the trace takes the name from there.
        EmpresaConLotes::Linea(u'D', QStringLiteral("   0000001"), 1, {2025, 1, 2}, a1, 10, true,
                               QStringLiteral("L1"));
        EmpresaConLotes::Cabecera(QStringLiteral("INGRESO1"), QStringLiteral("   0000001"),
                                  {2025, 1, 5}, QStringLiteral("Cliente Uno"), 30, 21);
        EmpresaConLotes::Linea(u'F', QStringLiteral("   0000001"), 1, {2025, 1, 5}, a1, 3, true,
                               QStringLiteral("L1"));
        EmpresaConLotes::Cabecera(QStringLiteral("INGRESO1"), QStringLiteral("   0000002"),
                                  {2025, 1, 6}, QStringLiteral("Cliente Dos"), 20, 21);
        // A fractional quantity, so that decimals are covered: the exits of L1 are 3 + 2.5 = 5.5,
        // which Filas() writes as 5500.
        EmpresaConLotes::Linea(u'F', QStringLiteral("   0000002"), 1, {2025, 1, 6}, a1, 2.5, true,
                               QStringLiteral("L1"));
        // The same batch of another article, and a batch differing only in case.
        EmpresaConLotes::Linea(u'F', QStringLiteral("   0000002"), 2, {2025, 1, 6},
                               QStringLiteral("A2"), 7, true, QStringLiteral("L1"));
        // Were batches matched without regard to case, this unit would raise the exits of L1 to
        // 6.5 and L1 and l1 would share one trace.
        EmpresaConLotes::Linea(u'F', QStringLiteral("   0000002"), 3, {2025, 1, 6}, a1, 1, true,
                               QStringLiteral("l1"));
        // L2 only sold; L3 only bought, on an expense of series A.
        EmpresaConLotes::Linea(u'F', QStringLiteral("   0000001"), 2, {2025, 1, 5}, a1, 1, true,
                               QStringLiteral("L2"));
        EmpresaConLotes::Cabecera(QStringLiteral("GASTOS1"), QStringLiteral("A  0000001"),
                                  {2025, 2, 1}, QStringLiteral("Proveedor Dos"), 40, 21);
        // With a series the number is shown as "A/0000001", the blanks giving way to a slash.
        EmpresaConLotes::Linea(u'G', QStringLiteral("A  0000001"), 1, {2025, 2, 1}, a1, 4, true,
                               QStringLiteral("L3"));
        // L4 on a quote and on an invoice line that moved no stock.
        EmpresaConLotes::Cabecera(QStringLiteral("PRESUPU1"), QStringLiteral("   0000001"),
                                  {2025, 3, 1}, QStringLiteral("Cliente Uno"), 10, 21);
        // The false marks a line that moves no stock. L4 has just such lines, so it is listed
        // among the article's batches but its trace is empty.
        EmpresaConLotes::Linea(u'P', QStringLiteral("   0000001"), 1, {2025, 3, 1}, a1, 5, false,
                               QStringLiteral("L4"));
        EmpresaConLotes::Linea(u'F', QStringLiteral("   0000002"), 4, {2025, 1, 6}, a1, 5, false,
                               QStringLiteral("L4"));
        // L5: a ticket, a delivery note, and an invoice whose header was deleted.
        EmpresaConLotes::Linea(u'M', QStringLiteral("   0000007"), 1, {2025, 4, 1}, a1, 1, true,
                               QStringLiteral("L5"));
        EmpresaConLotes::Cabecera(QStringLiteral("ALBARAN1"), QStringLiteral("   0000003"),
                                  {2025, 4, 2}, QStringLiteral("Cliente Tres"), 10, 21);
        EmpresaConLotes::Linea(u'A', QStringLiteral("   0000003"), 1, {2025, 4, 2}, a1, 2, true,
                               QStringLiteral("L5"));
        // No header is written for number 9. The trace must keep the line, with "*** no encontrado
        // ***" as its name, and count its 3 units in the total of 6.
        EmpresaConLotes::Linea(u'F', QStringLiteral("   0000009"), 1, {2025, 4, 3}, a1, 3, true,
                               QStringLiteral("L5"));
        // A line without an article's batch, and a comment line.
        EmpresaConLotes::Linea(u'F', QStringLiteral("   0000001"), 3, {2025, 1, 5}, a1, 1, true);
    }

    // Writes a row as Doc|Numero|Fecha|Nombre|thousandths. The quantity is text in the row; it is
    // turned into a number and rounded to a whole count of thousandths, so "2,5" becomes 2500 and
    // neither its format nor a floating-point remainder affects the comparison.
    static QStringList Filas(const std::vector<TFilaTraza> &traza)
    {
        QStringList l;
        for (const TFilaTraza &f : traza)
            l << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(f.Doc, f.Numero, f.Fecha, f.Nombre)
                     .arg(qRound64(TextoAReal(f.Cantidad) * 1000));
        return l;
    }

    RaizDePrueba raiz_;
    EmpresaConLotes empresa_;
};

TEST_F(TrzLot, EachTraceIsTheIndependentReadersAndNamesItsDocuments)
{
    // Entries come before exits, each group under a title row that has just a name and the group's
    // total. A group without lines has no title: L2 starts at SALIDAS and L3 ends after ENTRADAS.
    // In L1 the exits add up as 3000 + 2500 = 5500.
    const struct {
        const char *lote;
        QStringList esperado; // the trace's rows as Filas writes them
    } casos[] = {
        {"L1",
         {"|||ENTRADAS|10000", "Ped|0000001|02/01/2025|Proveedor Uno|10000", "|||SALIDAS|5500",
          "Fra|0000001|05/01/2025|Cliente Uno|3000", "Fra|0000002|06/01/2025|Cliente Dos|2500"}},
        {"l1", {"|||SALIDAS|1000", "Fra|0000002|06/01/2025|Cliente Dos|1000"}},
        {"L2", {"|||SALIDAS|1000", "Fra|0000001|05/01/2025|Cliente Uno|1000"}},
        {"L3", {"|||ENTRADAS|4000", "Gas|A/0000001|01/02/2025|Proveedor Dos|4000"}},
        {"L4", {}},
        {"L5",
         {"|||SALIDAS|6000", "Tiq|0000007|01/04/2025|Compra anónima|1000",
          "Alb|0000003|02/04/2025|Cliente Tres|2000",
          "Fra|0000009|03/04/2025|*** no encontrado ***|3000"}},
        {"L9", {}},
    };
    for (const auto &c : casos) {
        const QString lote = QString::fromLatin1(c.lote);
        const QStringList nuestras = Filas(TrazarLote(DirDatos, u'1', QStringLiteral("A1"), lote));
        EXPECT_EQ(nuestras, c.esperado) << c.lote;
        // The script gets the article and the batch and must print the same five-part rows as
        // Filas(), so a change of format has to be made in both.
        EXPECT_EQ(nuestras, lpruebas::Independiente(QStringLiteral("trzlot_independiente.py"),
                                                    {QStringLiteral("A1"), lote}))
            << c.lote;
    }
}

TEST_F(TrzLot, TheBatchListOffersEveryLinesBatchAndTheTraceOnlyStockMovingOnes)
{
    // L4 is offered although it has no trace, and the line without a batch adds no empty entry.
    // Capitals sort before small letters, which leaves l1 last.
    EXPECT_EQ(LotesDeArticulo(DirDatos, u'1', QStringLiteral("A1")),
              (QStringList{"L1", "L2", "L3", "L4", "L5", "l1"}));
    EXPECT_TRUE(LotesDeArticulo(DirDatos, u'1', QStringLiteral("ZZ")).isEmpty());
}

TEST_F(TrzLot, TheDialogCollapsesOnEveryChangeAndShowsTheTraceWhenFound)
{
    AplicacionDeWidgets();
    // Collects the messages shown while it lives, so the text of the failed trace can be checked
    // further down.
    pruebas::CapturaMensajes mensajes;
    TVTrzLot d;
    d.show();
    EXPECT_FALSE(d.BtnVer->isEnabled());
    EXPECT_FALSE(d.BtnTrazar->isEnabled());
    d.Edit1->setText(QStringLiteral("a1")); // the edit turns it to upper case as typed
    // Typed key by key, unlike the code above. The upper case matters for the result: L1 traces to
    // five rows, l1 would give two.
    QTest::keyClicks(d.Edit2, QStringLiteral("l1"));
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("L1"));
    EXPECT_TRUE(d.BtnTrazar->isEnabled());
    EXPECT_TRUE(d.BtnTrazar->isDefault());
    EXPECT_FALSE(d.BtnVisualizar->isEnabled());

    d.BtnTrazar->click();
    ASSERT_TRUE(d.Trazado());
    EXPECT_TRUE(d.Grid->isEnabled());
    EXPECT_TRUE(d.Resultado->isVisible());
    EXPECT_TRUE(d.BtnVisualizar->isEnabled());
    // Two titles, one order and two invoices. Column 3 is the name, where a title row carries its
    // text.
    EXPECT_EQ(d.Modelo->rowCount(), 5);
    EXPECT_EQ(d.Modelo->index(0, 3).data().toString(), QStringLiteral("ENTRADAS"));
    Guardar(&d, QStringLiteral("trzlot_trazado"));

    // Any change of the batch collapses the dialog again.
    d.Edit2->setText(QStringLiteral("L4"));
    EXPECT_FALSE(d.Trazado());
    EXPECT_FALSE(d.Resultado->isVisible());
    EXPECT_FALSE(d.BtnVisualizar->isEnabled());
    // L4 traces to nothing, so the dialog stays collapsed and tells the user. The list of messages
    // has one entry, which also proves that the successful trace before it showed none.
    d.BtnTrazar->click();
    EXPECT_FALSE(d.Trazado());
    EXPECT_EQ(mensajes.textos, QStringList{"No se pudieron hallar trazas de ese lote."});

    // "ver l&otes": the list replaces the edit until the code changes.
    d.BtnVerClick();
    EXPECT_FALSE(d.Edit2->isVisible());
    EXPECT_TRUE(d.ComboBox1->isVisible());
    // The same six batches that LotesDeArticulo() gives for A1.
    EXPECT_EQ(d.ComboBox1->count(), 6);
    d.ComboBox1->setCurrentText(QStringLiteral("L5"));
    d.BtnTrazar->click();
    ASSERT_TRUE(d.Trazado());
    auto listado = d.CrearListado();
    // l points into listado, which keeps the ownership and must outlive it.
    auto *l = dynamic_cast<TLTrzLot *>(listado.get());
    ASSERT_TRUE(l);
    // The hidden edit still dates from the L4 attempt; L5 shows that the batch was taken from the
    // list.
    EXPECT_EQ(l->LoteTrazado, QStringLiteral("L5"));
    // The batches listed belong to A1, so another article empties the list, brings the edit back
    // and leaves nothing to trace.
    d.Edit1->setText(QStringLiteral("A2"));
    EXPECT_TRUE(d.Edit2->isVisible());
    EXPECT_FALSE(d.ComboBox1->isVisible());
    EXPECT_EQ(d.ComboBox1->count(), 0);
    EXPECT_FALSE(d.BtnTrazar->isEnabled());
}

TEST_F(TrzLot, TheReportPublishesTheTraceWithBlackTitlesAndShadingRestartingBelowThem)
{
    TLTrzLot l;
    l.CodigoArticulo = QStringLiteral("A1");
    l.LoteTrazado = QStringLiteral("L1");
    l.LineasResaltadas = true;
    // The report does not trace by itself here: the rows have to be in place before Publicar().
    l.Filas = TrazarLote(DirDatos, u'1', QStringLiteral("A1"), QStringLiteral("L1"));
    QStringList lineas;
    ASSERT_TRUE(l.Publicar(lineas));
    const QString html = lineas.join(u'\n');
    EXPECT_TRUE(html.contains(QStringLiteral("#nfon {color:#ffffff;")));
    EXPECT_EQ(l.title, QStringLiteral("Trazado del lote L1"));
    EXPECT_EQ(l.TextoParametros(), QStringLiteral("Artículo \\A1\\"));
    // Titles carry nfon; the first line under each title is white, the next grey.
    QStringList clases;
    // The group holds the row's ID with a leading space, which trimmed() drops; a row without one
    // gives an empty string. The row of column headings does not match the pattern, so five
    // entries are expected.
    static const QRegularExpression fila(QStringLiteral("<TR( ID=\\w+)?><TD>"));
    for (auto m = fila.globalMatch(html); m.hasNext();)
        clases << m.next().captured(1).trimmed();
    // Without the restart the shading would run on past the second title: the first invoice would
    // be grey and the second white.
    EXPECT_EQ(clases, (QStringList{"ID=nfon", "", "ID=nfon", "", "ID=g"}));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<TR ID=nfon><TD></TD><TD></TD><TD></TD><TD>SALIDAS</TD><TD ID=d>5,5</TD></TR>")));
    auto filas = lpruebas::Filas(lineas);
    // The first value of a row is its ID, empty if it has none. With the two titles gone, the
    // headings and three document lines remain, and filas[3] is the second invoice, shaded "g".
    filas.removeIf([](const QStringList &f) { return f.value(0) == u"nfon"; }); // the line rows
    ASSERT_EQ(filas.size(), 4);
    EXPECT_EQ(filas[0], (QStringList{"", "Doc", "Número", "Fecha", "Nombre", "Cantidad"}));
    EXPECT_EQ(filas[3], (QStringList{"g", "Fra", "0000002", "06/01/2025", "Cliente Dos", "2,5"}));
}

} // namespace
