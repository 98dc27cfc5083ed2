// Customer and supplier cards: the details packed from the top, the route and agent filters, the
// published card's texts, the dialog's rules and the browses that open it.
#include "listings/clipro.h"
#include "listings/listados.h"

#include "tests/listings/lotes_prueba.h"

#include "aplicacion_widgets.h"
#include "capturas.h"
#include "core/editbase.h"
#include "core/rapidos.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "masters/clientes.h"
#include "masters/proveedores.h"
#include "tests/comun/captura_mensajes.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using lpruebas::EmpresaConLotes;

// Writes a customer or a supplier whose details are all made from its code, as "fax000001" for
// 000001, so a value printed on the wrong card or in the wrong row is seen at once.
void Parte(const QString &tabla, const char *codigo, const QString &nombre, const char *ruta,
           const char *agente)
{
    const QString c = QString::fromLatin1(codigo);
    QVariantMap m{{QStringLiteral("CODIGO"), c},
                  {QStringLiteral("NOMBRE"), nombre},
                  {QStringLiteral("DIRECCION"), QStringLiteral("Calle ") + c},
                  {QStringLiteral("CIUDAD"), QStringLiteral("28001 Madrid")},
                  {QStringLiteral("CIF"), QStringLiteral("B") + c},
                  {QStringLiteral("TELEFONO"), QStringLiteral("91") + c},
                  {QStringLiteral("FAX"), QStringLiteral("fax") + c},
                  {QStringLiteral("MOVIL"), QStringLiteral("6") + c},
                  {QStringLiteral("DORIZEV"), c + QStringLiteral("@correo.es")},
                  {QStringLiteral("CONTACTO"), QStringLiteral("Sr. ") + c}};
    // Only customers are given a route and an agent; for suppliers both arguments are ignored.
    if (tabla == u"CLIENTE") {
        m.insert(QStringLiteral("RUTA"), QString::fromUtf8(ruta));
        m.insert(QStringLiteral("AGENTE"), QString::fromLatin1(agente));
    }
    EmpresaConLotes::Escribir(tabla, m);
}

// Four customers, one supplier and one agent. The routes Norte, NORTE and Nórte differ only in
// case and accent, to test the folded filter, and the last customer has no agent at all.
class CliPro : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString c = QStringLiteral("CLIENTE");
        Parte(c, "000001", QStringLiteral("Alfa"), "Norte", "007");
        Parte(c, "000002", QStringLiteral("Beta"), "NORTE", "003"); // an agent not on file
        Parte(c, "000003", QStringLiteral("Gamma"), "Sur", "007");
        Parte(c, "000004", QStringLiteral("Ñu"), "Nórte", "");
        Parte(QStringLiteral("PROVEEDO"), "000001", QStringLiteral("Proveedor Uno"), "", "");
        EmpresaConLotes::Escribir(QStringLiteral("AGENTE"),
                                  {{QStringLiteral("CODIGO"), QStringLiteral("007")},
                                   {QStringLiteral("NOMBRE"), QStringLiteral("Agente Siete")}});
    }

    // Built before empresa_ and destroyed after it.
    RaizDePrueba raiz_;
    EmpresaConLotes empresa_;
};

// The cards published: each card's six rows, each row "first cell|caption|value".
QList<QStringList> Tarjetas(TLCliPro &l)
{
    QList<QStringList> tarjetas;
    const auto filas = lpruebas::Publicado(l);
    // Takes the rows six at a time and leaves out each one's first element, which comes before the
    // cells. An incomplete card at the end is not returned, but the check below the loop reports
    // it.
    for (qsizetype i = 0; i + 6 <= filas.size(); i += 6) {
        QStringList t;
        for (qsizetype j = i; j < i + 6; ++j)
            t << filas[j].mid(1).join(u'|');
        tarjetas << t;
    }
    EXPECT_EQ(filas.size() % 6, 0);
    return tarjetas;
}

// Bounds that take in every name. They are names and not codes; an empty Desde sets no lower
// limit, and "ZZZ" lies above all the names of the fixture, Ñu included.
void Rango(TLCliPro &l)
{
    l.Desde = QString();
    l.Hasta = QStringLiteral("ZZZ");
}

// The left column always holds code, name, address, city, tax number and telephone. The six
// optional details fill the right column in a fixed order, and one that is not chosen leaves no
// gap: those after it move up.
TEST_F(CliPro, ChosenDetailsArePackedFromTheTopAndTheRestLeftEmpty)
{
    {
        TLCliPro l;
        Rango(l);
        const auto t = Tarjetas(l);
        ASSERT_EQ(t.size(), 4);
        EXPECT_EQ(t[0],
                  (QStringList{"000001|Fax:|fax000001", "Alfa|Móvil:|6000001",
                               "Calle 000001|Correo-e:|000001@correo.es",
                               "28001 Madrid|Contacto:|Sr. 000001", "CIF/NIF: B000001|Ruta:|Norte",
                               "Teléfono: 91000001|Agente:|Agente Siete"}));
        // Name order of the NOMBRE tag: Ñ between N and O; an agent not on file shows nothing.
        EXPECT_EQ(t[1][5], QStringLiteral("Teléfono: 91000002|Agente:|"));
        EXPECT_EQ(t[3][1], QStringLiteral("Ñu|Móvil:|6000004"));
    }
    {
        TLCliPro l;
        Rango(l);
        // With no detail chosen the card still has its six rows, and only the caption and value
        // cells are empty.
        l.VerFax = l.VerMovil = l.VerDorizev = l.VerContacto = l.VerRuta = l.VerAgente = false;
        const auto t = Tarjetas(l);
        ASSERT_EQ(t.size(), 4);
        EXPECT_EQ(t[2], (QStringList{"000003||", "Gamma||", "Calle 000003||", "28001 Madrid||",
                                     "CIF/NIF: B000003||", "Teléfono: 91000003||"}));
        EXPECT_FALSE(l.L[0]->enabled);
        EXPECT_FALSE(l.C[5]->enabled);
    }
    {
        TLCliPro l;
        Rango(l);
        // Contact moves up from the fourth place to the second and agent from the sixth to the
        // third; the three rows left over are empty at the bottom.
        l.VerMovil = l.VerDorizev = l.VerRuta = false; // fax, contact, agent
        const auto t = Tarjetas(l);
        ASSERT_EQ(t.size(), 4);
        EXPECT_EQ(t[0], (QStringList{"000001|Fax:|fax000001", "Alfa|Contacto:|Sr. 000001",
                                     "Calle 000001|Agente:|Agente Siete", "28001 Madrid||",
                                     "CIF/NIF: B000001||", "Teléfono: 91000001||"}));
    }
}

TEST_F(CliPro, RouteAndAgentFiltersAndTheSuppliersFourDetails)
{
    // Collects the messages shown, for the block below in which nothing meets the conditions.
    pruebas::CapturaMensajes mensajes;
    // The second row of a card begins with the name, so the text before the first bar is enough to
    // know which cards came out.
    const auto nombres = [](TLCliPro &l) {
        QStringList n;
        for (const QStringList &t : Tarjetas(l))
            n << t[1].section(u'|', 0, 0);
        return n;
    };
    {
        TLCliPro l;
        Rango(l);
        l.Ruta = QStringLiteral("norte"); // folded: Norte, NORTE and Nórte
        l.FiltrarRuta = true;
        l.VerRuta = false;
        EXPECT_EQ(nombres(l), (QStringList{"Alfa", "Beta", "Ñu"}));
        // The text of the conditions is read only after this call. It shows the route as it was
        // typed, "norte", and not as the customers have it.
        l.ListadoBeforePrint();
        EXPECT_EQ(l.TextoParametros(),
                  QStringLiteral("Desde \\\"\"\\ hasta \\\"ZZZ\"\\.\nRuta: \\\"norte\"\\. "));
    }
    {
        TLCliPro l;
        Rango(l);
        // The filter goes by the agent's code, while the conditions show the name. Beta, with
        // agent 003, and Ñu, without one, are left out.
        l.Agente = QStringLiteral("007");
        l.NombreAgente = QStringLiteral("Agente Siete");
        l.FiltrarAgente = true;
        EXPECT_EQ(nombres(l), (QStringList{"Alfa", "Gamma"}));
        l.ListadoBeforePrint();
        EXPECT_TRUE(l.TextoParametros().endsWith(QStringLiteral("Agente: \\\"Agente Siete\"\\.")));
    }
    {
        TLCliPro l;
        Rango(l);
        // Both bounds are included in the range.
        l.Desde = QStringLiteral("Beta");
        l.Hasta = QStringLiteral("Gamma");
        EXPECT_EQ(nombres(l), (QStringList{"Beta", "Gamma"}));
    }
    {
        TLCliPro l;
        Rango(l);
        // No customer has this route: Publicar returns false and gives a message instead of an
        // empty page.
        l.Ruta = QStringLiteral("Oeste");
        l.FiltrarRuta = true;
        QStringList lineas;
        EXPECT_FALSE(l.Publicar(lineas));
        EXPECT_EQ(mensajes.textos.value(0),
                  QStringLiteral("No hay registros que cumplan las condiciones especificadas."));
    }
    {
        // No widget can be made before the application exists, so this call must come before the
        // dialog.
        AplicacionDeWidgets();
        TVCliPro d;
        // Kind 1 is suppliers. As these have no route or agent, both the details and the filters
        // for them are disabled.
        d.Preparar(1, QString());
        EXPECT_FALSE(d.CheckBox[4]->isEnabled());
        EXPECT_FALSE(d.CheckBox[5]->isEnabled());
        EXPECT_FALSE(d.Edit3->isEnabled());
        EXPECT_FALSE(d.Edit4->isEnabled());
        auto listado = d.CrearListado();
        // The pointer is only a view of the listing, which listado goes on owning until the end of
        // the block.
        auto *l = dynamic_cast<TLCliPro *>(listado.get());
        ASSERT_TRUE(l);
        EXPECT_EQ(l->title, QStringLiteral("Listado de proveedores"));
        // Four details are printed, although nothing was unticked here: the rows for route and
        // agent stay empty because of the kind.
        const auto t = Tarjetas(*l);
        ASSERT_EQ(t.size(), 1);
        EXPECT_EQ(t[0], (QStringList{"000001|Fax:|fax000001", "Proveedor Uno|Móvil:|6000001",
                                     "Calle 000001|Correo-e:|000001@correo.es",
                                     "28001 Madrid|Contacto:|Sr. 000001", "CIF/NIF: B000001||",
                                     "Teléfono: 91000001||"}));
    }
}

TEST_F(CliPro, TheCardsTwentyTextsGoIntoTheRowsOfThePage)
{
    TLCliPro l;
    Rango(l);
    // Leaves a single card, the first by name.
    l.Hasta = QStringLiteral("Alfa");
    QStringList lineas;
    ASSERT_TRUE(l.Publicar(lineas));
    const QString html = lineas.join(u'\n');
    // Checked on the page itself, as Tarjetas drops the tags and would not notice a lost style or
    // a cell that has changed its place.
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<TR><TD ID=t8>000001</TD><TD ID=d><I>Fax:</I></TD><TD>fax000001</TD></TR>")));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<TR><TD ID=t12><B><I>Alfa</I></B></TD><TD ID=d><I>Móvil:</I></TD><TD>6000001</TD></TR>")));
    EXPECT_TRUE(html.contains(
        QStringLiteral("<TR><TD><I>Teléfono:</I> 91000001</TD><TD ID=d><I>Agente:</I></TD>"
                       "<TD>Agente Siete</TD></TR>")));
    // The rule spans the three columns of the card: text, caption and value.
    EXPECT_TRUE(html.contains(TListado::FilaRayaHTML(3)));
    EXPECT_FALSE(html.contains(QStringLiteral("(Actividad)")));
}

TEST_F(CliPro, TheDialogFollowsItsChoices)
{
    AplicacionDeWidgets();
    TVCliPro d;
    // isVisible is false for any control of a window not yet shown, so without this the check on
    // CheckLineas would pass whatever the dialog did.
    d.show();
    EXPECT_TRUE(d.BtnVisualizar->isEnabled());
    EXPECT_FALSE(d.CheckLineas->isVisible());
    // Names compare as the NOMBRE tag orders them: accents and case ignored at first.
    d.Edit1->setText(QStringLiteral("Ábaco"));
    d.Edit2->setText(QStringLiteral("abz"));
    EXPECT_TRUE(d.BtnVisualizar->isEnabled());
    // Ñ is a letter after N, so "Ñu" comes after "nz". The range is upside down and the listing
    // cannot be asked for until the upper bound is raised.
    d.Edit1->setText(QStringLiteral("Ñu"));
    d.Edit2->setText(QStringLiteral("nz"));
    EXPECT_FALSE(d.BtnVisualizar->isEnabled());
    d.Edit2->setText(QStringLiteral("ZZZ"));
    EXPECT_TRUE(d.BtnVisualizar->isEnabled());

    // "7" is filled up to the code 007, as the listing made below shows, and the name is looked up
    // at once.
    d.Edit4->setText(QStringLiteral("7"));
    EXPECT_EQ(d.LabelAgente->text(), QStringLiteral("Agente Siete"));
    // With one agent fixed there is no need to print it on every card, so its box is disabled; the
    // route's box does the same below.
    EXPECT_FALSE(d.CheckBox[5]->isEnabled());
    d.Edit3->setEditText(QStringLiteral("Norte"));
    EXPECT_FALSE(d.CheckBox[4]->isEnabled());
    auto listado = d.CrearListado();
    auto *l = dynamic_cast<TLCliPro *>(listado.get());
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Agente, QStringLiteral("007"));
    // A filled filter turns on its condition and turns off the matching detail, so both parts of
    // each pair must change together.
    EXPECT_TRUE(l->FiltrarAgente && l->FiltrarRuta);
    EXPECT_FALSE(l->VerRuta || l->VerAgente);
    EXPECT_EQ(l->title, QStringLiteral("Listado de clientes"));
    // An agent that is not on file clears the name, so the earlier agent's does not stay beside
    // another code.
    d.Edit4->setText(QStringLiteral("9"));
    EXPECT_EQ(d.LabelAgente->text(), QString());
    // Emptying both filters gives the two boxes back.
    d.Edit4->clear();
    d.Edit3->setEditText(QString());
    EXPECT_TRUE(d.CheckBox[4]->isEnabled() && d.CheckBox[5]->isEnabled());
    Guardar(&d, QStringLiteral("clipro"));
}

// Adds the main window to the records of the base fixture, so that the listings can be opened from
// the menu and from the browses as a user does.
class CliProVentanas : public CliPro {
protected:
    void SetUp() override
    {
        // The records are written first, so they are there when the browses open. The application
        // comes before any window, and the listings and browses are registered before the menus
        // are brought up to date.
        CliPro::SetUp();
        AplicacionDeWidgets();
        RegistrarListados();
        RegistrarClientes();
        RegistrarProveedores();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
        vqn_->PrimeraEmpresaAbierta();
        vqn_->ActualizarMenus();
    }
    // The main window is destroyed here, while the company and its folder still exist; the
    // fixture's members go only later.
    void TearDown() override { vqn_.reset(); }

    GuardaLanzadores lanzadores_;
    std::unique_ptr<TVQN> vqn_;
};

TEST_F(CliProVentanas, TheFourItemsOpenTheirDialogsAndTheBatchItemsShowWhileBatchesAreInUse)
{
    const struct {
        const char *item, *titulo;
    } items[] = {{"EstCon1", "Consumidores de un artículo"},
                 {"CliPro1", "Listado de clientes y proveedores"},
                 {"TrzLot1", "Trazar un lote"},
                 {"CadLot1", "Caducidad de lotes"}};
    for (const auto &i : items) {
        QAction *a = vqn_->Opcion(QString::fromLatin1(i.item));
        ASSERT_TRUE(a && a->isEnabled() && a->isVisible()) << i.item;
        int vistos = 0;
        // trigger does not return while the modal dialog is open, so the check is queued first and
        // runs inside the dialog's own event loop. A failed ASSERT only leaves this function, and
        // vistos then stays at 0.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<TVDialogoListado *>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            ++vistos;
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(i.titulo));
            Guardar(d, QStringLiteral("menu_") + QString::fromLatin1(i.item));
            // Closes the dialog; without it trigger would never return and the test would hang.
            d->reject();
        });
        a->trigger();
        EXPECT_EQ(vistos, 1) << i.item;
        // The item just used becomes the one that can be repeated.
        EXPECT_EQ(vqn_->Repeticion(), a) << i.item;
    }
    // Changing the setting does not touch the menu by itself; the items are hidden when the menus
    // are next updated. Only the two batch items go.
    UsarTrazabilidad = false;
    vqn_->ActualizarMenus();
    EXPECT_FALSE(vqn_->Opcion(QStringLiteral("TrzLot1"))->isVisible());
    EXPECT_FALSE(vqn_->Opcion(QStringLiteral("CadLot1"))->isVisible());
    EXPECT_TRUE(vqn_->Opcion(QStringLiteral("EstCon1"))->isVisible());
}

TEST_F(CliProVentanas, BothBrowsesOpenTheCardsOnTheirKindFromTheirParty)
{
    const auto abrir = [this](const char *item) {
        QAction *a = vqn_->Opcion(QString::fromLatin1(item));
        EXPECT_TRUE(a && a->isEnabled()) << item;
        // EXPECT does not stop the test, so a missing item must not be used.
        if (a)
            a->trigger();
    };
    abrir("Clientes1");
    TVClientes *clientes = VentanaClientes();
    ASSERT_TRUE(clientes);
    // Going to the last record makes it likely that a dialog opening on the first customer would
    // be noticed.
    clientes->Tabla.last(); // the customers window goes by its own order
    const QString actual = clientes->Tabla.fieldByName(QStringLiteral("NOMBRE")).asString();
    // Called directly, as no menu is really opened here, so that the state of Listado1 is up to
    // date before it is checked.
    clientes->MenuPopup();
    ASSERT_TRUE(clientes->Listado1->isEnabled());
    int vistos = 0;
    // Queues the check of the next dialog, so it has to be called before each action that opens
    // one. tipo and nombre are copied because the timer fires after this function has returned,
    // while vistos is shared to count across the whole test.
    const auto mirar = [&vistos](int tipo, const QString &nombre) {
        QTimer::singleShot(0, [&vistos, tipo, nombre] {
            auto *d = qobject_cast<TVCliPro *>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            ++vistos;
            EXPECT_EQ(d->RadioGroup1->checkedId(), tipo);
            EXPECT_EQ(d->Edit1->text(), nombre);
            // Box 4, the route, is open to customers only.
            EXPECT_EQ(d->CheckBox[4]->isEnabled(), tipo == 0);
            d->reject();
        });
    };
    mirar(0, actual);
    clientes->Listado1->trigger();
    EXPECT_EQ(vistos, 1);
    // Opening the cards from a browse counts as using the menu item, so the same item is offered
    // for repeating.
    EXPECT_EQ(vqn_->Repeticion(), vqn_->Opcion(QStringLiteral("CliPro1")));
    mirar(0, actual);
    // The browse's main button 0 leads to the same dialog as its menu item, with the same kind and
    // name.
    clientes->BotonPrincipal(0);
    EXPECT_EQ(vistos, 2);

    abrir("Proveedores1");
    TVProveedores *proveedores = VentanaProveedores();
    ASSERT_TRUE(proveedores);
    proveedores->MenuPopup();
    ASSERT_TRUE(proveedores->Listado1->isEnabled());
    // There is only one supplier, so its name is the expected one wherever the browse stands.
    mirar(1, QStringLiteral("Proveedor Uno"));
    proveedores->BotonPrincipal(0);
    EXPECT_EQ(vistos, 3);
    mirar(1, QStringLiteral("Proveedor Uno"));
    proveedores->Listado1->trigger();
    EXPECT_EQ(vistos, 4);
}

} // namespace
