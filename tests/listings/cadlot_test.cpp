// Batch expiry: which batches the listing gives for the days and families chosen, and the
// dialog's rules.
#include "listings/cadlot.h"

#include "tests/listings/lotes_prueba.h"

#include "aplicacion_widgets.h"
#include "capturas.h"
#include "core/editnum.h"
#include "core/reloj.h"
#include "tests/comun/captura_mensajes.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

using lpruebas::EmpresaConLotes;

// A fixed today makes the dates below exact. June has 30 days, so 30 days on is 01/07/2025, 29 is
// 30/06/2025 and 31 is 02/07/2025.
const QDateTime kHoy(QDate(2025, 6, 1), QTime(10, 0));

// The members are built before SetUp runs, so the batches and articles are written with the
// company and the fixed clock already in place. GoogleTest builds a new fixture for each test,
// which therefore starts from the same rows.
class CadLot : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto lote = [](const char *codigo, const char *lote, QDate caducidad, double stock) {
            QVariantMap m{{QStringLiteral("CODIGO"), QString::fromLatin1(codigo)},
                          {QStringLiteral("LOTE"), QString::fromLatin1(lote)},
                          {QStringLiteral("STOCK"), stock}};
            // A default-built QDate is invalid, so a batch given {} is written without the
            // CADUCIDAD field.
            if (caducidad.isValid())
                m.insert(QStringLiteral("CADUCIDAD"), caducidad);
            EmpresaConLotes::Escribir(QStringLiteral("TRAZABIL"), m);
        };
        lote("A1", "L1", {2025, 6, 1}, 5); // today
        lote("A2", "L2", {2025, 7, 1}, 3); // today + 30
        lote("A2", "L3", {2025, 7, 2}, 1); // today + 31
        lote("A1", "L0", {2025, 5, 1}, 2); // expired already
        lote("A3", "L4", {}, 4); // no expiry date
        // This batch and the next two expire inside the 30-day limit yet appear in no expected
        // list: stock of zero, negative stock and a blank batch code each keep a row out.
        lote("A1", "L5", {2025, 6, 10}, 0);
        lote("A1", "L6", {2025, 6, 10}, -1);
        lote("A1", "", {2025, 6, 5}, 3);
        lote("ZZ", "L7", {2025, 6, 3}, 1); // its article is gone
        const auto articulo = [](const char *codigo, const QString &familia) {
            EmpresaConLotes::Escribir(QStringLiteral("ARTICULO"),
                                      {{QStringLiteral("CODIGO"), QString::fromLatin1(codigo)},
                                       {QStringLiteral("FAMILIA"), familia}});
        };
        // A1 and A3 have the same family written with different case and accent, so one filter has
        // to find both.
        articulo("A1", QStringLiteral("Lácteos"));
        articulo("A2", QStringLiteral("Carnes"));
        articulo("A3", QStringLiteral("LACTEOS"));
    }

    RaizDePrueba raiz_;
    EmpresaConLotes empresa_;
    RelojFijo reloj_{kHoy};
};

// Gives each published row as one text, such as "01/06/2025|A1|L1|5" (expiry, article, batch,
// stock). An empty family list means no filter.
QStringList Listado(int dias, const QStringList &familias)
{
    TLCad l;
    l.FechaLimite = Hoy().addDays(dias);
    l.TodasFamilias = familias.isEmpty();
    // The listing is handed the families already folded, in the form the dialog also gives them:
    // "Lácteos" becomes "lacteos".
    for (const QString &f : familias)
        l.FamiliasElegidas << NormalizarBusqueda(f);
    QStringList filas;
    // The first published row and the first column of each row are dropped, so the cases compare
    // only the batch data.
    for (const QStringList &f : lpruebas::Publicado(l).mid(1))
        filas << f.mid(1).join(u'|');
    return filas;
}

TEST_F(CadLot, TheListingHoldsTheBatchesInStockUpToTheLimitInExpiryOrder)
{
    pruebas::CapturaMensajes mensajes; // where nothing qualifies
    const struct {
        const char *porque;
        int dias;
        QStringList familias;
        QStringList filas;
    } casos[] = {
        {"0 days: today and the expired ones; no date first, empty",
         0,
         {},
         {"|A3|L4|4", "01/05/2025|A1|L0|2", "01/06/2025|A1|L1|5"}},
        {"30 days: the limit date is in, an article gone listed without a family filter",
         30,
         {},
         {"|A3|L4|4", "01/05/2025|A1|L0|2", "01/06/2025|A1|L1|5", "03/06/2025|ZZ|L7|1",
          "01/07/2025|A2|L2|3"}},
        {"29 days: the day before the limit leaves it out",
         29,
         {},
         {"|A3|L4|4", "01/05/2025|A1|L0|2", "01/06/2025|A1|L1|5", "03/06/2025|ZZ|L7|1"}},
        {"31 days: the day after comes in",
         31,
         {},
         {"|A3|L4|4", "01/05/2025|A1|L0|2", "01/06/2025|A1|L1|5", "03/06/2025|ZZ|L7|1",
          "01/07/2025|A2|L2|3", "02/07/2025|A2|L3|1"}},
        {"families folded: \"lácteos\" takes Lácteos and LACTEOS; the article gone is out",
         30,
         {QStringLiteral("LÁCTEOS")},
         {"|A3|L4|4", "01/05/2025|A1|L0|2", "01/06/2025|A1|L1|5"}},
        {"another family", 30, {QStringLiteral("carnes")}, {"01/07/2025|A2|L2|3"}},
        {"a family without batches", 30, {QStringLiteral("Pescados")}, {}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Listado(c.dias, c.familias), c.filas) << c.porque;
}

TEST_F(CadLot, TheConditionsNameTheLimitDate)
{
    TLCad l;
    l.FechaLimite = QDate(2025, 7, 1);
    // The steps are called by hand, in this order, to read the conditions without publishing;
    // afterRun must then leave no table open.
    ASSERT_TRUE(l.Preparar());
    ASSERT_TRUE(l.ListadoBeforePrint());
    EXPECT_EQ(l.TextoParametros(), QStringLiteral("Lotes que caducan el \\01/07/2025\\ o antes"));
    EXPECT_EQ(l.title, QStringLiteral("Caducidad de lotes"));
    l.afterRun();
    EXPECT_EQ(l.TablasAbiertas(), 0);
}

TEST_F(CadLot, TheDialogNeedsAFamilyTickedWhenFilteringAndShowsTheLimitDate)
{
    AplicacionDeWidgets();
    // Set before the dialog is shown, since its list of families is filled from here.
    ListaFamilias = {QStringLiteral("Carnes"), QStringLiteral("Lácteos")};
    TVCadLot d;
    d.show();
    // Nothing has been typed yet: the dialog starts at 30 days, counted from the fixed today.
    EXPECT_EQ(d.Label5->text(), QStringLiteral("(El 01/07/2025 o antes)"));
    // The number box and the spin box hold the same value: a change in either reaches the label,
    // and this one also reaches the other control.
    d.EditNum1->setValor(0);
    EXPECT_EQ(d.Label5->text(), QStringLiteral("(El 01/06/2025 o antes)"));
    EXPECT_EQ(d.UpDown1->value(), 0);
    d.UpDown1->setValue(2);
    EXPECT_EQ(d.Label5->text(), QStringLiteral("(El 03/06/2025 o antes)"));
    EXPECT_EQ(d.CheckListBox1->count(), 2);
    EXPECT_TRUE(d.BtnVisualizar->isEnabled());
    EXPECT_FALSE(d.CheckListBox1->isEnabled());
    d.RadioButton2->setChecked(true);
    EXPECT_TRUE(d.CheckListBox1->isEnabled());
    EXPECT_TRUE(d.BtnVisualizar->isEnabled()); // every family ticked when shown
    // Unticks every family. With the filter still chosen nothing could be listed, so both buttons
    // go off.
    d.Label4Click();
    EXPECT_FALSE(d.BtnVisualizar->isEnabled());
    EXPECT_FALSE(d.BtnImprimir->isEnabled());
    // Item 1 is "Lácteos", the family expected below in its folded form.
    d.CheckListBox1->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(d.BtnVisualizar->isEnabled());
    auto listado = d.CrearListado();
    // The pointer only gives access to the listing's own fields; `listado` keeps the ownership.
    auto *l = dynamic_cast<TLCad *>(listado.get());
    ASSERT_TRUE(l);
    EXPECT_FALSE(l->TodasFamilias);
    EXPECT_EQ(l->FamiliasElegidas, QStringList{QStringLiteral("lacteos")});
    EXPECT_EQ(l->FechaLimite, QDate(2025, 6, 3));
    // With the families unticked again, choosing all of them must be enough to enable the button:
    // the ticks count only while filtering.
    d.Label4Click();
    d.RadioButton1->setChecked(true);
    EXPECT_TRUE(d.BtnVisualizar->isEnabled());
    Guardar(&d, QStringLiteral("cadlot"));
    d.hide();

    // Without families only "&Todas las familias" can be chosen.
    ListaFamilias.clear();
    // The filter is chosen while the dialog is hidden, so showing it has to move the choice back
    // to all families as well as disable this option.
    d.RadioButton2->setChecked(true);
    d.show();
    EXPECT_FALSE(d.RadioButton2->isEnabled());
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_EQ(d.CheckListBox1->count(), 0);
}

} // namespace
