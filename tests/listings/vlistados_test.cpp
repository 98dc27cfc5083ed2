// The listing dialogs offscreen: from the main menu and the browses with their presets, their
// enabling rules, the repeat item and the settlements' link.
#include "listings/listados.h"
#include "listings/ldoc.h"
#include "listings/lliq.h"
#include "listings/vliq.h"
#include "listings/vlistdoc.h"
#include "listings/vlistfpago.h"

#include "capturas.h"
#include "core/editbase.h"
#include "core/rapidos.h"
#include "documents/vdocumentos.h"
#include "tests/listings/menu_prueba.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the listing dialogs through the main menu and through the hook that the document browses
// call, checking each one while it is modal. A check is queued with AlAbrir before the dialog is
// triggered, because the trigger comes back only when the dialog has closed; the counter handed
// over proves that the check ran. The fixture adds one thing to its base, the clearing of the
// document services, which live outside the fixture. Where no menu is needed, the dialogs are
// built directly and the state of their output button is read after each choice.
class VListados : public lpruebas::MenuListados {
protected:
    void TearDown() override
    {
        MenuListados::TearDown();
        // An empty set of services replaces the registered one, so a later test cannot call a hook
        // left by this one.
        FijarServiciosDocumentos({});
    }
};

TEST_F(VListados, EachDialogOpensFromItsMenuItemAndBecomesTheRepeatItem)
{
    const struct {
        const char *item;
        const char *titulo;
    } items[] = {{"ListDoc1", "Listado de documentos"},
                 {"ListFPago1", "Ventas por forma de pago"},
                 {"LiqAge1", "Liquidación de agentes"},
                 {"LiqVen1", "Liquidación de vendedores"}};
    for (const auto &i : items) {
        QAction *a = vqn_->Opcion(QString::fromLatin1(i.item));
        ASSERT_TRUE(a && a->isEnabled()) << i.item;
        // Counted afresh for each item: a dialog that never opens leaves 0 here, instead of
        // passing with its checks unrun.
        int vistos = 0;
        // The class named here is the one the four dialogs share, so a single check serves the
        // whole table.
        AlAbrir<TVDialogoListado>(
            [&](TVDialogoListado &d) {
                EXPECT_EQ(d.windowTitle(), QString::fromUtf8(i.titulo));
                Guardar(&d, QStringLiteral("listados_") + QString::fromLatin1(i.item));
            },
            &vistos);
        a->trigger();
        EXPECT_EQ(vistos, 1) << i.item;
        EXPECT_EQ(vqn_->Repeticion(), a) << i.item;
    }
}

TEST_F(VListados, BrowsesOpenTheDocumentsListingOnTheirKindForTheirParty)
{
    // The hook is called directly below, so the test stops here if nothing has been registered.
    ASSERT_TRUE(ServiciosDocumentos().Listado);
    int vistos = 0;
    // A delivery-note browse (series kind 1) is item 2 of the listing's kinds.
    AlAbrir<TVListDoc>(
        [](TVListDoc &d) {
            EXPECT_EQ(d.RadioGroup1->checkedId(), int(elAlbaranes));
            EXPECT_TRUE(d.RadioButton2->isChecked());
            EXPECT_EQ(d.Edit3->text(), QStringLiteral("Gómez"));
            EXPECT_TRUE(d.CheckBox1->isEnabled());
            EXPECT_TRUE(d.BtnVisualizar->isEnabled());
        },
        &vistos);
    // The trailing blanks of the name are trimmed on the way: the dialog shows "Gómez".
    ServiciosDocumentos().Listado(tdAlbaranes, QStringLiteral("Gómez  "));
    EXPECT_EQ(vistos, 1);
    EXPECT_EQ(vqn_->Repeticion(), vqn_->Opcion(QStringLiteral("ListDoc1")));
    // Counter sales have no party: the group stays disabled and every party is listed.
    AlAbrir<TVListDoc>(
        [](TVListDoc &d) {
            EXPECT_EQ(d.RadioGroup1->checkedId(), int(elMostrador));
            EXPECT_FALSE(d.GroupBox2->isEnabled());
            EXPECT_FALSE(d.GrupoPendientes->isEnabled());
            auto l = d.CrearListado();
            auto *doc = dynamic_cast<TLDoc *>(l.get());
            // A failed ASSERT leaves the lambda only, before doc is used; the test body goes on
            // and still checks the counter.
            ASSERT_TRUE(doc);
            EXPECT_TRUE(doc->Todos);
            EXPECT_FALSE(doc->Resumir);
            EXPECT_FALSE(doc->ConPendiente);
            EXPECT_EQ(doc->title, QStringLiteral("Listado de ventas en mostrador"));
        },
        &vistos);
    ServiciosDocumentos().Listado(tdMostrador, QStringLiteral("nadie"));
    EXPECT_EQ(vistos, 2);
}

TEST_F(VListados, OutputButtonsFollowTheChoices)
{
    TVListDoc d;
    // Reads the button anew at each call, so it reflects the edits and clicks made just before.
    const auto habilitados = [&] { return d.BtnVisualizar->isEnabled(); };
    EXPECT_TRUE(habilitados()) << "blank dates list every date";
    d.Edit1->setText(QStringLiteral("31/02/2025"));
    EXPECT_FALSE(habilitados()) << "no such date";
    d.Edit1->setText(QStringLiteral("01/03/2025"));
    d.Edit2->setText(QStringLiteral("28/02/2025"));
    EXPECT_FALSE(habilitados()) << "reversed range";
    // With the end blank the range is valid again, so the refusal that follows comes from the
    // missing name alone.
    d.Edit2->setText(QString());
    d.RadioButton2->click();
    EXPECT_FALSE(habilitados()) << "one party without a name";
    d.Edit3->setText(QStringLiteral("Gómez"));
    EXPECT_TRUE(habilitados());
    d.RadioGroup1->button(elPresupuestos)->click();
    EXPECT_FALSE(d.GrupoPendientes->isEnabled()) << "quotes have no pending amount";
    d.RadioGroup1->button(elGastos)->click();
    EXPECT_EQ(d.GroupBox2->title(), QStringLiteral("Proveedores"));
    EXPECT_FALSE(d.CheckBox1->isEnabled());

    TVLiqAge a;
    EXPECT_TRUE(a.BtnVisualizar->isEnabled());
    a.Edit2->setText(QStringLiteral("45/45/45"));
    EXPECT_FALSE(a.BtnVisualizar->isEnabled()) << "an unreadable date is not the zero date";
    a.Edit2->clear();
    // SoloUno chooses the single agent and fills Edit1 with the name; emptying Edit1 afterwards is
    // therefore enough to disable the output.
    a.SoloUno(QStringLiteral("Luis"));
    EXPECT_TRUE(a.RadioButton2->isChecked());
    EXPECT_TRUE(a.BtnVisualizar->isEnabled());
    a.Edit1->clear();
    EXPECT_FALSE(a.BtnVisualizar->isEnabled());

    TVListFPago f;
    EXPECT_TRUE(f.BtnVisualizar->isEnabled()) << "today to today, counter sales";
    // Counter sales start ticked, so this click unticks the one kind chosen.
    f.CheckBox1->click();
    EXPECT_FALSE(f.BtnVisualizar->isEnabled()) << "no kind chosen";
    EXPECT_FALSE(f.CheckBox4->isEnabled());
    f.CheckBox2->click();
    EXPECT_TRUE(f.BtnVisualizar->isEnabled());
    EXPECT_FALSE(f.CheckBox4->isEnabled()) << "invoices are never invoiced";
    // CheckBox4 needs CheckBox3 ticked; having CheckBox2 ticked as well does not disable it.
    f.CheckBox3->click();
    EXPECT_TRUE(f.CheckBox4->isEnabled());
}

TEST_F(VListados, TheLinkOpensTheOtherSettlementOnceThisOneHasClosed)
{
    int agentes = 0, vendedores = 0;
    AlAbrir<TVLiqAge>([](TVLiqAge &d) { d.Label5Click(); }, &agentes);
    // The sellers' dialog comes up only after the agents' one has gone.
    QTimer::singleShot(0, [&] {
        // Queued from a zero timer, so this check is armed once an event loop runs, after the
        // agents' dialog has been triggered.
        AlAbrir<TVLiqVen>([&](TVLiqVen &) { EXPECT_EQ(agentes, 1) << "after the agents' dialog"; },
                          &vendedores);
    });
    vqn_->Opcion(QStringLiteral("LiqAge1"))->trigger();
    // At most 50 rounds of events: a link that opens nothing fails in the counters below instead
    // of hanging the run.
    for (int i = 0; i < 50 && vendedores == 0; ++i)
        QApplication::processEvents();
    EXPECT_EQ(agentes, 1);
    EXPECT_EQ(vendedores, 1);
    // The repeat item follows the dialog opened last, not the menu item that was triggered.
    EXPECT_EQ(vqn_->Repeticion(), vqn_->Opcion(QStringLiteral("LiqVen1")));
}

} // namespace
