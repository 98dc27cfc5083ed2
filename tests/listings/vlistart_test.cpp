// The article listings dialog offscreen: each menu item opening its page, the repeat item naming
// the page last used, the enabling rules of each page, the break-down combo on pages 1 and 2, the
// settings each page hands its listing, and the articles browse presetting the ranges.
#include "listings/vlistart.h"

#include "listings/linv.h"
#include "listings/listados.h"
#include "listings/lsto.h"
#include "listings/ltar.h"

#include "aplicacion_widgets.h"
#include "capturas.h"
#include "core/columnastyc.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/hintdbgrid.h"
#include "core/rapidos.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "masters/varticulos.h"
#include "tests/core/stock_prueba.h"
#include "tests/listings/listados_prueba.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Exercises the article listings dialog over a main window and stock tables made for each test.
// SetUp registers the windows, opens a company and then refreshes the menus, so that the tests
// find their items enabled; TearDown undoes this in the opposite direction and empties the
// process-wide pointers and hooks. Modal openings are checked by queueing a function with AlAbrir
// before the call that opens the dialog. What the user last chose, such as the page or the order,
// outlives one opening, and several tests rely on it from one step to the next.
class VListArt : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Widgets need a QApplication before the first of them is built, so this goes ahead of
        // everything else.
        AplicacionDeWidgets();
        FicheroIni = raiz_.raiz() + QStringLiteral("/../Quantoria.ini");
        EmpresaCodigo = QStringLiteral("00001");
        stock::CrearTablas();
        // The global points at a member of the fixture, so TearDown has to clear it before that
        // member is destroyed.
        DM1 = &dm_;
        RegistrarArticulos();
        RegistrarListados();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
        vqn_->PrimeraEmpresaAbierta();
        // The menus are refreshed last, once the registrations and the open company are in place,
        // because the tests require their items to be enabled.
        vqn_->ActualizarMenus();
    }
    void TearDown() override
    {
        // The pointer turns null by itself when the window has already been destroyed, so the
        // browse is not deleted twice. It goes before the main window.
        if (ventana_)
            delete ventana_.data();
        vqn_.reset();
        // The registered hooks are emptied too, or they would reach the next test.
        ListadoArticulos() = {};
        RegistrarVentanaFichero(arArticulos, {});
        DM1 = nullptr;
    }
    // Runs `mirar` on the modal dialog once it is up, then closes it.
    static void AlAbrir(std::function<void(TVListArt &)> mirar, int *vistos)
    {
        // The counter is added to, not reset, so one variable can count several openings in a row.
        AlAbrirModal(std::move(mirar), vistos);
    }
    // Stores one article with the four fields the listing ranges can be preset from. The texts are
    // read as UTF-8.
    static void Articulo(const char *codigo, const char *descripcion, const char *familia,
                         const char *proveedor)
    {
        db::Table t;
        stock::Abrir(t, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromUtf8(codigo));
        t.fieldByName(QStringLiteral("DESCRIPCIO")).setAsString(QString::fromUtf8(descripcion));
        t.fieldByName(QStringLiteral("FAMILIA")).setAsString(QString::fromUtf8(familia));
        t.fieldByName(QStringLiteral("PROVEEDOR")).setAsString(QString::fromUtf8(proveedor));
        t.post();
    }

    // Members are destroyed in reverse order, so the temporary root, declared first, outlasts the
    // data module and the main window that work on its tables.
    RaizDePrueba raiz_;
    GuardaLanzadores lanzadores_;
    TDM1 dm_;
    std::unique_ptr<TVQN> vqn_;
    QPointer<TVArticulos> ventana_;
};

TEST_F(VListArt, EachItemOpensItsPageAndTheRepeatItemIsThePageLastUsed)
{
    // Both lists are indexed by page number: item 0 opens page 0, and so on.
    const QStringList items = {"Tarifas1", "Existencias1", "Inventario1"};
    const QStringList capturas = {"listart_tarifas", "listart_existencias", "listart_inventario"};
    for (int pagina = 0; pagina < 3; ++pagina) {
        QAction *a = vqn_->Opcion(items[pagina]);
        ASSERT_TRUE(a && a->isEnabled()) << items[pagina].toStdString();
        int vistos = 0;
        AlAbrir(
            [&](TVListArt &d) {
                EXPECT_EQ(d.windowTitle(), QStringLiteral("Listado de artículos"));
                EXPECT_EQ(d.PageControl1->currentIndex(), pagina);
                // "Líneas resaltadas" stands on the active page.
                EXPECT_TRUE(d.PageControl1->currentWidget()->isAncestorOf(d.CheckLineas));
                EXPECT_TRUE(d.CheckLineas->isVisible());
                Guardar(&d, capturas[pagina]);
            },
            &vistos);
        a->trigger();
        EXPECT_EQ(vistos, 1);
        EXPECT_EQ(vqn_->Repeticion(), a);
    }
    // Opened on the price list, left on the inventory: the inventory is what F3 repeats.
    int vistos = 0;
    // The page is changed while the dialog is up, which is what makes the repeat item differ from
    // the item triggered.
    AlAbrir([](TVListArt &d) { d.PageControl1->setCurrentIndex(2); }, &vistos);
    vqn_->Opcion(QStringLiteral("Tarifas1"))->trigger();
    EXPECT_EQ(vqn_->Repeticion(), vqn_->Opcion(QStringLiteral("Inventario1")));
    AlAbrir([](TVListArt &d) { EXPECT_EQ(d.PageControl1->currentIndex(), 2); }, &vistos);
    vqn_->Repetir();
    // One opening from the menu and one from Repetir, counted in the same variable.
    EXPECT_EQ(vistos, 2);
}

TEST_F(VListArt, TheOutputButtonsFollowEachPagesChoices)
{
    TVListArt d;
    d.show();
    // Reads the button at each call, so every expectation sees the choices made just before it.
    const auto habilitados = [&] { return d.BtnVisualizar->isEnabled(); };

    d.PageControl1->setCurrentIndex(0);
    EXPECT_TRUE(habilitados()) << "every article";
    d.RadioTDesde->click();
    d.EditTDesde->setText(QStringLiteral("M"));
    d.EditTHasta->setText(QStringLiteral("B"));
    EXPECT_FALSE(habilitados()) << "M after B";
    d.EditTHasta->clear();
    EXPECT_TRUE(habilitados()) << "an empty end lists to the last article";
    // Order 1 goes by description, where the ends are compared without regard to case; "manzana"
    // to "MANZANA" is then a range of one word and not a reversed one.
    d.GroupTOrden->button(1)->click();
    d.EditTDesde->setText(QStringLiteral("manzana"));
    d.EditTHasta->setText(QStringLiteral("MANZANA"));
    EXPECT_TRUE(habilitados()) << "letter case aside";
    // The radio group hands back the name of the field for the chosen order, here that of button
    // 1.
    EXPECT_EQ(d.RBase1->Devuelve(), QStringLiteral("DESCRIPCIO"));
    d.GroupTOrden->button(3)->click();
    EXPECT_EQ(d.RBase2->Devuelve(), QStringLiteral("FAMILIA"));
    // Going back to the order by code rewrites what was already typed, turning "manzana" into
    // "MANZANA".
    d.GroupTOrden->button(0)->click();
    EXPECT_EQ(d.EditTDesde->text(), QStringLiteral("MANZANA")) << "codes in capitals";

    d.PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(habilitados());
    EXPECT_FALSE(d.RadioSConcepto1->isEnabled());
    // Each choice brings its own pair of options: RadioSConcepto1 goes with the family and
    // RadioSConcepto2 with the supplier.
    d.RadioSFamilia->click();
    EXPECT_TRUE(d.RadioSConcepto1->isEnabled());
    EXPECT_FALSE(d.RadioSConcepto2->isEnabled());
    EXPECT_FALSE(habilitados()) << "a blank family";
    d.EditSFamilia->setCurrentText(QStringLiteral("FRUTAS"));
    EXPECT_TRUE(habilitados());
    d.RadioSProveedor->click();
    EXPECT_FALSE(habilitados()) << "a blank supplier";
    EXPECT_TRUE(d.RadioSConcepto2->isEnabled());
    d.EditSProveedor->setText(QStringLiteral("Huerta"));
    EXPECT_TRUE(habilitados());
    d.RadioSDesde->click();
    // The end still holds its initial ZZZ. ZZZ1 begins with the same letters and is longer, so it
    // sorts after it and the range is reversed.
    d.EditSDesde->setText(QStringLiteral("ZZZ1"));
    EXPECT_FALSE(habilitados()) << "ZZZ1 after ZZZ";
    EXPECT_TRUE(d.CheckSIgnorar->isEnabled());
    d.GroupSListar->button(1)->click();
    EXPECT_FALSE(d.CheckSIgnorar->isEnabled()) << "only with Todas";

    d.PageControl1->setCurrentIndex(2);
    EXPECT_TRUE(habilitados());
    d.RadioIProveedor->click();
    EXPECT_FALSE(habilitados()) << "one supplier without a name";
    d.EditIProveedor->setText(QStringLiteral("Huerta"));
    EXPECT_TRUE(habilitados());
    // Supplier and family are separate choices on this page. The supplier stays filled in, so the
    // refusal comes from the blank family.
    d.RadioIFamilia->click();
    EXPECT_FALSE(habilitados()) << "one family without a name";
    d.EditIFamilia->setCurrentText(QStringLiteral("FRUTAS"));
    EXPECT_TRUE(habilitados());
    // Typing into an edit chooses its radio button.
    d.RadioITodosPro->click();
    // The focus alone moves the choice, with no text typed; the pending events are run first so
    // that the change of focus has been delivered.
    d.EditIProveedor->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(d.RadioIProveedor->isChecked());
}

TEST_F(VListArt, TheBreakDownComboStandsOnTheStockAndInventoryPagesWithSizesInUse)
{
    // The mode is set before the dialog is built. Mode 3 uses both sizes and colours, mode 0
    // neither.
    stock::FijarModo(3);
    TVListArt d;
    int vistos = 0;
    AlAbrir(
        [](TVListArt &d) {
            for (int pagina : {0, 1, 2}) {
                d.PageControl1->setCurrentIndex(pagina);
                // Page 0, the price list, has no break-down, so the combo has to hide there and
                // come back on the other two.
                const bool visible = pagina > 0;
                EXPECT_EQ(d.ComboTyC->isVisible(), visible) << pagina;
                if (visible) {
                    // It is a single combo that moves between pages, so its parent page is checked
                    // after each change and not just its visibility.
                    EXPECT_TRUE(d.PageControl1->currentWidget()->isAncestorOf(d.ComboTyC));
                    EXPECT_EQ(d.ComboTyC->count(), 4);
                }
            }
            d.PageControl1->setCurrentIndex(1);
            d.ComboTyC->setCurrentIndex(2); // "Colores"
            Guardar(&d, QStringLiteral("listart_existencias_desglose"));
            auto l = d.CrearListado();
            EXPECT_TRUE(dynamic_cast<TLSto *>(l.get()));
            // The break-down is handed over in these shared variables and not in fields of the
            // listing; entry 2 must leave the one for sizes off and the one for colours on.
            EXPECT_TRUE(HayDesglose);
            EXPECT_FALSE(DesglosePorTallas);
            EXPECT_TRUE(DesglosePorColores);
        },
        &vistos);
    // Returns when the check queued above has run and the dialog has been closed.
    d.exec();
    EXPECT_EQ(vistos, 1);

    stock::FijarModo(0);
    TVListArt sin;
    sin.show();
    sin.PageControl1->setCurrentIndex(1);
    EXPECT_FALSE(sin.ComboTyC->isVisible()) << "no sizes or colours";
}

TEST_F(VListArt, EachPageHandsItsChoicesToItsListing)
{
    // The dialog is never shown here: CrearListado reads the controls, so it can be called as soon
    // as they are set.
    TVListArt d;
    d.PageControl1->setCurrentIndex(0);
    d.RadioTDesde->click();
    d.EditTDesde->setText(QStringLiteral("A"));
    d.GroupTTarifa->button(2)->click();
    d.GroupTOrden->button(3)->click();
    d.CheckBox1->setChecked(false);
    auto l0 = d.CrearListado();
    auto *tar = dynamic_cast<TLTar *>(l0.get());
    ASSERT_TRUE(tar);
    // The price list number is the id of the button clicked in its group, and so is the order
    // below.
    EXPECT_EQ(tar->Tarifa, 2);
    EXPECT_EQ(tar->Orden, 3);
    EXPECT_FALSE(tar->Todos);
    EXPECT_EQ(tar->Desde, QStringLiteral("A"));
    // The end was not touched, so it keeps ZZZ, which stands for listing up to the last article.
    EXPECT_EQ(tar->Hasta, QStringLiteral("ZZZ"));
    EXPECT_FALSE(tar->Dual);
    EXPECT_EQ(tar->NombreTarifa, QStringLiteral("Tarifa 2"));
    EXPECT_EQ(tar->NombreOrden, QStringLiteral("Familia + concepto"));
    EXPECT_EQ(tar->Moneda, moEuros);

    d.PageControl1->setCurrentIndex(1);
    d.RadioSFamilia->click();
    d.EditSFamilia->setCurrentText(QStringLiteral("FRUTAS"));
    d.RadioSConcepto1->click();
    auto l1 = d.CrearListado();
    auto *sto = dynamic_cast<TLSto *>(l1.get());
    ASSERT_TRUE(sto);
    EXPECT_TRUE(sto->PorFamilia);
    EXPECT_TRUE(sto->FamiliaPorConcepto);
    // One family travels as a range whose two ends are equal, FRUTAS to FRUTAS.
    EXPECT_EQ(sto->Desde, QStringLiteral("FRUTAS"));
    EXPECT_EQ(sto->Hasta, QStringLiteral("FRUTAS"));
    EXPECT_TRUE(sto->IgnorarSinExistencias);
    // The same dialog builds a second listing after one more click, while the first one, in l1,
    // stays alive with its own settings.
    d.GroupSListar->button(1)->click();
    auto l1b = d.CrearListado();
    auto *bajo = dynamic_cast<TLSto *>(l1b.get());
    EXPECT_TRUE(bajo->BajoMinimos);
    // The tick itself was not changed. Listing by minimum is what turns the option off in the
    // listing.
    EXPECT_FALSE(bajo->IgnorarSinExistencias) << "only without Bajo mínimos";

    d.PageControl1->setCurrentIndex(2);
    d.RadioIProveedor->click();
    d.EditIProveedor->setText(QStringLiteral("Huerta"));
    d.CheckIIncluir->setChecked(true);
    auto l2 = d.CrearListado();
    auto *inv = dynamic_cast<TLInv *>(l2.get());
    ASSERT_TRUE(inv);
    EXPECT_TRUE(inv->SoloProveedor);
    EXPECT_EQ(inv->NombreProveedor, QStringLiteral("Huerta"));
    // Only the supplier was chosen, so the family condition must stay off.
    EXPECT_FALSE(inv->SoloFamilia);
    EXPECT_TRUE(inv->IncluirIVA);
}

TEST_F(VListArt, TheArticlesBrowsePresetsTheActivePagesRangesFromItsArticle)
{
    Articulo("B2", "Lechuga", "VERDURAS", "Huerta");
    ventana_ =
        qobject_cast<TVArticulos *>(AbrirVentanaFicheroPorNombre(QStringLiteral("TVArticulos")));
    ASSERT_TRUE(ventana_);
    TVArticulos *v = ventana_.data();
    // A mask with one bit per button: 1 | 1 << 4 is 17, bits 0 and 4.
    EXPECT_EQ(v->BotonesPrincipales, 1 | 1 << 4) << "button 0: the listings; 4: the statistics";
    v->MenuPopup();
    EXPECT_TRUE(v->Listado1->isEnabled());
    EXPECT_TRUE(v->Estadistica1->isEnabled());

    int vistos = 0;
    // Button 0: the dialog as it was.
    AlAbrir(
        [](TVListArt &d) {
            EXPECT_TRUE(d.RadioTTodos->isChecked());
            // The order chosen here is kept after the dialog closes and decides the next preset:
            // by family, the range starts at VERDURAS and not at the code B2.
            d.GroupTOrden->button(2)->click(); // by family, for the preset below
        },
        &vistos);
    v->BotonPrincipal(0);
    EXPECT_EQ(vqn_->Repeticion(), vqn_->Opcion(QStringLiteral("Tarifas1")));
    // "Listado...": the range from the article by the page's order.
    AlAbrir(
        [](TVListArt &d) {
            EXPECT_TRUE(d.RadioTDesde->isChecked());
            EXPECT_EQ(d.EditTDesde->text(), QStringLiteral("VERDURAS"));
            EXPECT_EQ(d.EditTHasta->text(), QStringLiteral("ZZZ"));
            // Leaving the dialog on the stock page makes that page the one the next opening
            // presets.
            d.PageControl1->setCurrentIndex(1);
        },
        &vistos);
    v->Listado1->trigger();
    EXPECT_EQ(vqn_->Repeticion(), vqn_->Opcion(QStringLiteral("Existencias1")));
    // A row dropped on button 0: the stock page's code range, family and supplier.
    AlAbrir(
        [](TVListArt &d) {
            EXPECT_TRUE(d.RadioSDesde->isChecked());
            EXPECT_EQ(d.EditSDesde->text(), QStringLiteral("B2"));
            EXPECT_EQ(d.EditSHasta->text(), QStringLiteral("ZZZ"));
            EXPECT_EQ(d.EditSFamilia->currentText(), QStringLiteral("VERDURAS"));
            EXPECT_EQ(d.EditSProveedor->text(), QStringLiteral("Huerta"));
            d.PageControl1->setCurrentIndex(2);
        },
        &vistos);
    // The drag data belongs to the caller, so a unique_ptr takes it. The same row is dropped twice
    // below.
    std::unique_ptr<QMimeData> fila(v->DBGrid1->DatosArrastre());
    ASSERT_TRUE(v->AceptaArrastre(fila.get(), 0));
    EXPECT_TRUE(v->AceptaArrastre(fila.get(), 4)) << "the statistics take a row too";
    EXPECT_FALSE(v->AceptaArrastre(fila.get(), 1));
    v->SoltarEnBoton(fila.get(), 0);
    AlAbrir(
        [](TVListArt &d) {
            EXPECT_TRUE(d.RadioIProveedor->isChecked());
            EXPECT_EQ(d.EditIProveedor->text(), QStringLiteral("Huerta"));
            EXPECT_TRUE(d.RadioIFamilia->isChecked());
            EXPECT_EQ(d.EditIFamilia->currentText(), QStringLiteral("VERDURAS"));
            EXPECT_TRUE(d.BtnVisualizar->isEnabled());
        },
        &vistos);
    // The same drop as before now fills the inventory page, because the previous opening was left
    // on it. Supplier and family are preset together.
    v->SoltarEnBoton(fila.get(), 0);
    // Four openings: button 0, the menu item and two drops.
    EXPECT_EQ(vistos, 4);
    EXPECT_EQ(vqn_->Repeticion(), vqn_->Opcion(QStringLiteral("Inventario1")));
}

} // namespace
