// The main window: the menu map with its captions, shortcuts and enabling, the repetition of the
// last option on F3, the option windows kept until the end, the clipboard commands and the
// context-menu mirror on the active browse window, the notifications, the activity switch, the
// menus that follow the company's options, the launchers and the toolbar layout in the program
// INI.
#include "frame/qn.h"

#include "core/aplicacion.h"
#include "core/claves.h"
#include "core/dm1.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/iniprograma.h"
#include "core/mensajes.h"
#include "frame/lanzadores.h"
#include "frame/mapamenu.h"
#include "instalacion_prueba.h"
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"
#include "tests/comun/aplicacion_widgets.h"
#include "ventanas_prueba.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The messages shown, each answered as the given result.
struct Mensajes {
    // Each message is added to the list and answered at once, so no window waits for a user. The
    // handler holds the address of this object, which therefore must not be copied or moved.
    explicit Mensajes(TModalResult respuesta = mrOk)
            : manejador([this, respuesta](const PeticionMensaje &p) {
                  textos << p.texto;
                  return respuesta;
              })
    {
    }
    QStringList textos;
    // Declared after the list, so the handler is installed when the list already exists and is
    // removed before the list is destroyed.
    ManejadorMensajesTemporal manejador;
};

class VentanaPrincipal : public ::testing::Test {
protected:
    // Prepares the application and the common state but makes no window: a test may first register
    // its options and then call Crear, which finds them when it sets the menus.
    void SetUp() override
    {
        AplicacionDeWidgets();
        InicializarComun();
        InicializarBasico();
    }
    void Crear()
    {
        vqn = std::make_unique<TVQN>();
        vqn->setEnabled(true);
    }
    // An ASSERT inside a helper ends only the helper; the test goes on with the failure noted.
    void Activar() { ASSERT_TRUE(MostrarActiva(vqn.get())); }
    QAction *Op(const char *nombre) { return vqn->Opcion(QString::fromLatin1(nombre)); }

    InstalacionDePrueba instalacion;
    GuardaLanzadores lanzadores;
    // The last member is the first destroyed, so the main window goes while the launchers and the
    // test installation still stand.
    std::unique_ptr<TVQN> vqn;
};

TEST_F(VentanaPrincipal, EveryItemOfTheMenuMapStandsWithItsCaptionAndShortcut)
{
    Crear();
    QStringList barra;
    for (QAction *a : vqn->menuBar()->actions())
        barra << a->text();
    EXPECT_EQ(barra.join(u'|').toStdString(),
              "&Fichero|&Editar|&Contabilidad|&Operaciones|&Listados|Esta&dística|B&ancos|"
              "Co&rreo-e|O&tros|Extras|&Ventana|A&yuda");
    int items = 0;
    // A std::function because the lambda calls itself for each submenu. An ASSERT that fails in it
    // leaves only the level being gone through.
    std::function<void(const QList<TOpcionMenu> &)> revisar = [&](const QList<TOpcionMenu> &ops) {
        for (const TOpcionMenu &o : ops) {
            // An entry without a name has no action to look up, and it is left out of the count.
            if (o.Nombre.isEmpty())
                continue;
            ++items;
            QAction *a = vqn->Opcion(o.Nombre);
            ASSERT_NE(a, nullptr) << o.Nombre.toStdString();
            EXPECT_EQ(a->text(), o.Titulo) << o.Nombre.toStdString();
            EXPECT_EQ(a->shortcut(), o.Atajo) << o.Nombre.toStdString();
            // Nothing is registered: only the main window's own items may work.
            if (o.Como != TComoAbre::Propia && o.Submenu.isEmpty()) {
                EXPECT_FALSE(a->isEnabled()) << o.Nombre.toStdString();
            }
            revisar(o.Submenu);
        }
    };
    for (const TMenuPrincipal &m : MapaMenu())
        revisar(m.Opciones);
    // The total includes the items inside submenus. It has to be changed together with the menu
    // map, and it catches an item lost or added by mistake.
    EXPECT_EQ(items, 84);

    struct Caso {
        const char *nombre, *titulo;
        QKeySequence atajo;
        bool habilitada;
    };
    // Written out by hand, apart from the map: the walk above compares the window with the map, so
    // a wrong caption in the map itself would pass it.
    const Caso casos[] = {
        {"Empresas1", "&Empresas", {}, false}, // the companies window is not registered
        {"Salir1", "Salir", QKeySequence(Qt::ALT | Qt::Key_F4), true},
        {"Repetirlaltimaopcin1", "&Repetir la última opción", QKeySequence(Qt::Key_F3), false},
        {"Cortar1", "&Cortar", QKeySequence(Qt::CTRL | Qt::Key_X), false},
        {"Copiar1", "C&opiar", QKeySequence(Qt::CTRL | Qt::Key_C), false},
        {"Pegar1", "&Pegar", QKeySequence(Qt::CTRL | Qt::Key_V), false},
        {"LiquidarIVA1", "Liquidar &IVA (Mod. 303)...", {}, false},
        {"Administrador1", "&Admimistrador de correo-e...", QKeySequence(Qt::Key_F11), false},
        {"EnviarPendientes1", "&Enviar los mensajes pendientes", QKeySequence(Qt::Key_F12), false},
        {"Mod190", "Modelo 1&90...", {}, false},
        {"Contenido1", "A&yuda", {}, false}, // no help content exists
        {"Acercade1", "&Acerca de...", {}, true},
        {"Cascada1", "&Cascada", {}, true},
        {"Hacercopiadeseguridad1", "&Hacer copia de seguridad...", {}, false}, // no backup program
    };
    for (const Caso &c : casos) {
        QAction *a = Op(c.nombre);
        ASSERT_NE(a, nullptr) << c.nombre;
        EXPECT_EQ(a->text().toStdString(), c.titulo);
        EXPECT_EQ(a->shortcut(), c.atajo) << c.nombre;
        EXPECT_EQ(a->isEnabled(), c.habilitada) << c.nombre;
        EXPECT_TRUE(a->isVisible()) << c.nombre;
    }
    // Hidden until their module exists: the e-mail menu and its button, the extra modules, the
    // accounting program, the batch and size-and-colour items.
    EXPECT_FALSE(vqn->Menu(QStringLiteral("Correo1"))->menuAction()->isVisible());
    // A button reports itself visible only once its window is shown; before this call the check on
    // the hidden button would prove nothing. The actions above and below keep their own visibility
    // and do not depend on it.
    vqn->show();
    EXPECT_FALSE(vqn->BotonHerramientas(2)->isVisible());
    EXPECT_TRUE(vqn->BotonHerramientas(3)->isVisible());
    EXPECT_FALSE(vqn->MenuExtras()->menuAction()->isVisible());
    EXPECT_FALSE(Op("Sumavel1")->isVisible());
    EXPECT_FALSE(Op("TrzLot1")->isVisible());
    EXPECT_FALSE(Op("CrpTYC1")->isVisible());
    // The toolbars: six disabled buttons and "Repetir"; twelve file buttons, only "Empresas"
    // enabled at design (and disabled while its window does not exist).
    EXPECT_EQ(vqn->BotonHerramientas(0)->text(), QStringLiteral("Listados"));
    EXPECT_EQ(vqn->BotonHerramientas(5)->text(), QStringLiteral("Configurar"));
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(vqn->BotonHerramientas(i)->isEnabled()) << i;
    EXPECT_EQ(vqn->BotonFichero(11)->toolTip(), QStringLiteral("Bienes de inversión"));
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(vqn->BotonFichero(i)->isEnabled()) << i;
    // Their menu items show the same icons.
    for (int i = 0; i < 12; ++i) {
        // Copies of one icon share the cache key, so equal keys mean that menu and button use the
        // same icon and not two that look alike.
        const QIcon icono = vqn->Opcion(OpcionesFicheros()[i])->icon();
        EXPECT_FALSE(icono.isNull()) << i;
        EXPECT_EQ(icono.cacheKey(), vqn->BotonFichero(i)->icon().cacheKey()) << i;
    }
    EXPECT_FALSE(Op("Repetirlaltimaopcin1")->icon().isNull());
}

TEST_F(VentanaPrincipal, ItemsOfTheCompaniesDataWaitForTheFirstCompanyAndForTheirWindow)
{
    int abiertas = 0;
    // The registered function returns whether the option ran. Counting and returning the count
    // serves both ends, as it is not zero from the first call on.
    RegistrarAccion(QStringLiteral("Empresas1"), [&](QAction *) { return ++abiertas; });
    RegistrarAccion(QStringLiteral("Articulos1"), [&](QAction *) { return ++abiertas; });
    RegistrarDialogo(QStringLiteral("ListDoc1"),
                     [](QWidget *p) { return new DialogoQueSeCierra(p); });
    RegistrarAccion(QStringLiteral("Correspondencia1"), [](QAction *) { return true; });
    // Created after the registrations, so the enabling checked next already takes them into
    // account.
    Crear();
    EXPECT_TRUE(Op("Empresas1")->isEnabled());
    EXPECT_TRUE(vqn->BotonFichero(0)->isEnabled());
    // Registered and still disabled: these items need both a window of their own and an open
    // company, while the companies window needs only the first.
    EXPECT_FALSE(Op("Articulos1")->isEnabled());
    EXPECT_FALSE(Op("ListDoc1")->isEnabled());
    // One registered option of the e-mail menu is enough for the whole menu to appear; with none
    // it stays hidden.
    EXPECT_TRUE(vqn->Menu(QStringLiteral("Correo1"))->menuAction()->isVisible());

    vqn->PrimeraEmpresaAbierta();
    EXPECT_TRUE(Op("Articulos1")->isEnabled());
    EXPECT_TRUE(Op("ListDoc1")->isEnabled());
    EXPECT_FALSE(Op("Clientes1")->isEnabled()) << "nothing registered for it";
    EXPECT_TRUE(vqn->BotonFichero(1)->isEnabled());
    EXPECT_FALSE(vqn->BotonFichero(2)->isEnabled());

    // The button and the menu item reach the registered functions alike: one call for the articles
    // and one for the companies make two.
    vqn->BotonFichero(1)->click();
    Op("Empresas1")->trigger();
    EXPECT_EQ(abiertas, 2);
    EXPECT_EQ(vqn->Repeticion(), nullptr) << "browse windows are not recorded";
}

TEST_F(VentanaPrincipal, TheRepetitionNamesMenuAndItemAndF3ShowsTheSameOptionWindowAgain)
{
    int mostrado = 0;
    QList<QDialog *> hechos;
    // Keeps each window made, so that the number of windows can be compared with the number of
    // times one was shown.
    RegistrarDialogo(QStringLiteral("ListDoc1"), [&](QWidget *p) {
        hechos << new DialogoQueSeCierra(p, &mostrado);
        return hechos.last();
    });
    Crear();
    vqn->PrimeraEmpresaAbierta();
    // The shortcut below is sent as a key press, which needs the main window to be the active one.
    Activar();

    Op("ListDoc1")->trigger();
    EXPECT_EQ(mostrado, 1);
    // The names of the menu and of the item go in without their accelerator marks, leaving the one
    // of the caption itself.
    EXPECT_EQ(Op("Repetirlaltimaopcin1")->text().toStdString(),
              "&Repetir la última opción (Listados / Listado de documentos...)");
    EXPECT_TRUE(Op("Repetirlaltimaopcin1")->isEnabled());
    EXPECT_EQ(vqn->BotonRepetir()->toolTip().toStdString(),
              "Repetir (Listados / Listado de documentos...)");
    EXPECT_TRUE(vqn->BotonRepetir()->isEnabled());

    PulsarF3(vqn.get());
    EXPECT_EQ(mostrado, 2);
    vqn->BotonRepetir()->click();
    EXPECT_EQ(mostrado, 3);
    // Three showings, by the menu, by F3 and by the button, with a single call of the factory.
    ASSERT_EQ(hechos.size(), 1) << "the option window is made once and kept";
    EXPECT_EQ(hechos[0]->parent(), vqn.get());

    // An item of a submenu names the submenu.
    RegistrarAccion(QStringLiteral("Mod347"), [](QAction *) { return true; });
    // The option was registered when the window already existed, so the menus have to be updated
    // before its item can be triggered.
    vqn->ActualizarMenus();
    Op("Mod347")->trigger();
    // The menu named is the one that holds the item directly, not the top one of the bar.
    EXPECT_EQ(Op("Repetirlaltimaopcin1")->text().toStdString(),
              "&Repetir la última opción (Resúmenes anuales de Hacienda / Modelo 347...)");
}

TEST_F(VentanaPrincipal, F3ForgetsTheRepetitionWhenItsItemHasBeenDisabledSince)
{
    int mostrado = 0;
    RegistrarDialogo(QStringLiteral("LiquidarIVA1"),
                     [&](QWidget *p) { return new DialogoQueSeCierra(p, &mostrado); });
    Crear();
    vqn->PrimeraEmpresaAbierta();
    Activar();
    Op("LiquidarIVA1")->trigger();
    // The option has to be recorded before its item is disabled, or the key below would have
    // nothing to forget.
    ASSERT_EQ(vqn->Repeticion(), Op("LiquidarIVA1"));

    vqn->FijarEmpresaEnRE(true); // a company under the surcharge regime opened
    // The recorded item is looked at when the key is pressed. As it is now disabled the window is
    // not shown, which leaves the count at 1, and the caption, the tooltip and the button go back
    // to their initial state.
    PulsarF3(vqn.get());
    EXPECT_EQ(mostrado, 1);
    EXPECT_EQ(vqn->Repeticion(), nullptr);
    EXPECT_EQ(Op("Repetirlaltimaopcin1")->text().toStdString(), "&Repetir la última opción");
    EXPECT_FALSE(Op("Repetirlaltimaopcin1")->isEnabled());
    EXPECT_EQ(vqn->BotonRepetir()->toolTip(), QStringLiteral("Repetir"));
    EXPECT_FALSE(vqn->BotonRepetir()->isEnabled());
}

TEST_F(VentanaPrincipal, OnlyOptionsThatRanAreRecordedAndModalWindowsAreMadeForEachUse)
{
    int mostrado = 0;
    // Gets one entry for each window made, with the parent it was given. Two triggers must leave
    // two entries, unlike the option windows that are made once and kept.
    QList<QWidget *> propietarios;
    RegistrarDialogo(QStringLiteral("Opciones1"), [&](QWidget *p) {
        propietarios << p;
        return new DialogoQueSeCierra(p, &mostrado);
    });
    // Returning false says that the option did not run, and the previous repetition must then
    // stay. The next one returns true and must not be recorded either, because of which option it
    // is.
    RegistrarAccion(QStringLiteral("Mod190"), [](QAction *) { return false; }); // no library
    RegistrarAccion(QStringLiteral("Optimizar1"), [](QAction *) { return true; });
    Crear();
    vqn->PrimeraEmpresaAbierta();

    Op("Opciones1")->trigger();
    Op("Opciones1")->trigger();
    EXPECT_EQ(mostrado, 2);
    EXPECT_EQ(propietarios, (QList<QWidget *>{vqn.get(), vqn.get()}))
        << "made for each use, owned by the main window";
    EXPECT_EQ(vqn->Repeticion(), Op("Opciones1"));

    Op("Mod190")->trigger();
    EXPECT_EQ(vqn->Repeticion(), Op("Opciones1")) << "the request found no library";
    Op("Optimizar1")->trigger();
    EXPECT_EQ(vqn->Repeticion(), Op("Opciones1")) << "the optimisation is never recorded";

    // Records an item of the articles without running it: nothing is registered here for the stock
    // option and it still becomes the repetition.
    vqn->RepetirEnArticulos(1);
    EXPECT_EQ(vqn->Repeticion(), Op("Existencias1"));
}

TEST_F(VentanaPrincipal, AbrirDialogoFromAnotherSenderShowsTheErrorAndRecordsNothing)
{
    Crear();
    Mensajes mensajes;
    int mostrado = 0;
    // The caller's variable keeps the window between calls. While it points to one, AbrirDialogo
    // shows that one again and does not call the factory.
    QPointer<QDialog> variable;
    QObject otro;
    // The sender is not a menu action. The window is shown all the same; what is lost is the
    // repetition, and the message says why.
    vqn->AbrirDialogo(
        variable, [&](QWidget *p) { return new DialogoQueSeCierra(p, &mostrado); }, &otro);
    EXPECT_EQ(mostrado, 1);
    EXPECT_EQ(mensajes.textos, QStringList{QStringLiteral("El llamador no es TMenuItem")});
    EXPECT_EQ(vqn->Repeticion(), nullptr);
    QDialog *primero = variable;
    // The sender is a menu action this time, so the repetition is recorded, and the variable must
    // still hold the window of the first call.
    vqn->AbrirDialogo(
        variable, [&](QWidget *p) { return new DialogoQueSeCierra(p, &mostrado); }, Op("ListDoc1"));
    EXPECT_EQ(variable, primero);
    EXPECT_EQ(vqn->Repeticion(), Op("ListDoc1"));
}

TEST_F(VentanaPrincipal, ClipboardCommandsAndTheContextMenuMirrorActOnTheActiveBrowseWindow)
{
    Crear();
    Activar();
    // The state of the paste item depends on the clipboard, so it has to start empty for the first
    // checks.
    QGuiApplication::clipboard()->clear();
    auto *fichero = new FicheroDePrueba(QStringLiteral("Clientes"));
    QMdiSubWindow *hija = vqn->AreaMdi()->addSubWindow(fichero);
    hija->show();
    vqn->AreaMdi()->setActiveSubWindow(hija);
    // The activation of the child window and the clipboard's change are handled through events;
    // the enabling is checked after they have been delivered.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Op("Copiar1")->isEnabled());
    EXPECT_TRUE(Op("Cortar1")->isEnabled());
    EXPECT_FALSE(Op("Pegar1")->isEnabled());

    QTest::keyClick(vqn.get(), Qt::Key_C, Qt::ControlModifier);
    // Cutting is a copy followed by a deletion. The calls expected are thus a copy from the key, a
    // copy and a deletion from here, and the paste.
    Op("Cortar1")->trigger();
    QGuiApplication::clipboard()->setText(QStringLiteral("EURO=Sí\nCODIGO=000001"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Op("Pegar1")->isEnabled());
    Op("Pegar1")->trigger();
    EXPECT_EQ(fichero->llamadas.join(u'|').toStdString(), "copiar|copiar|borrar|pegar y editar");

    fichero->vacia = true;
    // Changing the flag of the test window sends no signal, so the enabling has to be asked for.
    vqn->RevisaPortapapeles();
    EXPECT_FALSE(Op("Copiar1")->isEnabled());
    EXPECT_FALSE(Op("Cortar1")->isEnabled());

    // The toolbar buttons call the window's main-button operation with their index.
    vqn->BotonHerramientas(3)->setEnabled(true);
    vqn->BotonHerramientas(3)->click();
    EXPECT_EQ(fichero->llamadas.last(), QStringLiteral("boton 3"));

    // "&Menú emergente" mirrors the window's context menu, updated first.
    QMenu *editar = vqn->Menu(QStringLiteral("Editar1"));
    // The mirror is filled when the Edit menu is about to open. The signal is emitted by hand so
    // that no real menu has to be opened.
    emit editar->aboutToShow();
    QMenu *emergente = vqn->Menu(QStringLiteral("MenuEmergente"));
    EXPECT_EQ(emergente->title().toStdString(), "Menú &emergente de Clientes");
    EXPECT_TRUE(emergente->menuAction()->isEnabled());
    ASSERT_EQ(emergente->actions().size(), 2);
    EXPECT_EQ(emergente->actions()[0]->text(), QStringLiteral("&Buscar..."));
    EXPECT_EQ(fichero->llamadas.last(), QStringLiteral("menu"));

    // Deletes the browse window inside it as well, so its pointer must not be used from here on.
    // The next opening of the menu has to leave the mirror empty and disabled.
    delete hija;
    emit editar->aboutToShow();
    EXPECT_EQ(emergente->title().toStdString(), "Menú &emergente");
    EXPECT_FALSE(emergente->menuAction()->isEnabled());
    EXPECT_TRUE(emergente->actions().isEmpty());
    QGuiApplication::clipboard()->clear();
}

TEST_F(VentanaPrincipal, AWindowWithoutCopyAndPasteKeepsCutCopyAndPasteDisabledAndCutDeletesNothing)
{
    Crear();
    Activar();
    // The same text that enables the paste in the previous test, so here only the window can be
    // the reason for the disabled items.
    QGuiApplication::clipboard()->setText(QStringLiteral("EURO=Sí\nCODIGO=000001"));
    auto *fichero = new FicheroDePrueba(QStringLiteral("Clientes"));
    fichero->copia = false;
    QMdiSubWindow *hija = vqn->AreaMdi()->addSubWindow(fichero);
    hija->show();
    vqn->AreaMdi()->setActiveSubWindow(hija);
    QCoreApplication::processEvents();
    vqn->RevisaPortapapeles();
    EXPECT_FALSE(Op("Copiar1")->isEnabled());
    EXPECT_FALSE(Op("Cortar1")->isEnabled());
    EXPECT_FALSE(Op("Pegar1")->isEnabled());
    // Even when triggered, a cut of a window that cannot copy deletes nothing.
    Op("Cortar1")->setEnabled(true);
    Op("Cortar1")->trigger();
    Op("Pegar1")->setEnabled(true);
    Op("Pegar1")->trigger();
    EXPECT_TRUE(fichero->llamadas.isEmpty()) << fichero->llamadas.join(u'|').toStdString();
    QGuiApplication::clipboard()->clear();
}

TEST_F(VentanaPrincipal, DestroyingItWithBrowseWindowsOpenDestroysThemFirst)
{
    Crear();
    Activar();
    // Guarded pointers turn null when their object is destroyed, which is how the test knows that
    // the windows went with the main one.
    QList<QPointer<FicheroDePrueba>> ficheros;
    for (const char *titulo : {"Clientes", "Artículos", "Agentes"}) {
        auto *f = new FicheroDePrueba(QString::fromUtf8(titulo));
        ficheros.append(f);
        vqn->AreaMdi()->addSubWindow(f)->show();
    }
    QCoreApplication::processEvents();
    vqn.reset(); // the children's activation while they go must not reach a half-gone window
    for (const auto &f : ficheros)
        EXPECT_TRUE(f.isNull());
}

TEST_F(VentanaPrincipal, SeriesAndFormatNotificationsReachEveryListenerOnce)
{
    Crear();
    // The spies listen to the application object and not to the main window, which only starts the
    // notification.
    QSignalSpy series(&Aplicacion(), &TAplicacion::serieCambiada);
    QSignalSpy formatos(&Aplicacion(), &TAplicacion::formatoCambiado);
    vqn->FijarSerie(4, QStringLiteral("AB "));
    // The new series is also stored in the shared state, at the same index that the signal
    // carries.
    EXPECT_EQ(SerieActual[4], QStringLiteral("AB "));
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series[0][0].toInt(), 4);
    EXPECT_EQ(series[0][1].toString(), QStringLiteral("AB "));
    vqn->AvisarFormato(2);
    ASSERT_EQ(formatos.size(), 1);
    EXPECT_EQ(formatos[0][0].toInt(), 2);
}

TEST_F(VentanaPrincipal, TheActivitySwitchMakesTheTablesEmptiesTheOptionWindowsAndBlanksTheSeries)
{
    // The folder of the company has to exist before the data module prepares the tables of the
    // first activity in it.
    DirDatos = DirRed + QStringLiteral("00001/");
    QDir().mkpath(DirDatos);
    EmpresaCodigo = QStringLiteral("00001");
    TDM1 dm;
    // The global pointer now leads to a local object. It must be set to null before the test ends,
    // and after the main window has gone.
    DM1 = &dm;
    DM1->PrepararTablasActividad(true);
    DialogoQueSeCierra *conversion = nullptr;
    RegistrarDialogo(QStringLiteral("ConAlb1"), [&](QWidget *p) {
        conversion = new DialogoQueSeCierra(p);
        return conversion;
    });
    Crear();
    vqn->PrimeraEmpresaAbierta();
    Op("ConAlb1")->trigger();
    ASSERT_NE(conversion, nullptr);
    auto *fichero = new FicheroDePrueba(QStringLiteral("Ingresos"));
    vqn->AreaMdi()->addSubWindow(fichero)->show();
    vqn->ConstruirActividades({QStringLiteral("Tienda"), QStringLiteral("Taller")});
    EXPECT_EQ(vqn->Actividades()->count(), 2);
    EXPECT_TRUE(vqn->Actividades()->isVisibleTo(vqn.get()));
    EXPECT_TRUE(Op("Actividad1")->isChecked());
    EXPECT_EQ(Op("Actividad2")->text(), QStringLiteral("&2. Actividad Taller"));
    EXPECT_EQ(Op("Actividad2")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_2));
    // A series that is not blank, so that the switch has something to erase.
    SerieActual[0] = QStringLiteral("X  ");

    int alertas = 0;
    // The function's answer decides whether to stop: false goes on and makes the tables, true,
    // used further down, gives up the switch.
    FijarConfirmarBDVacia([&](const QString &) {
        ++alertas;
        return false;
    });
    // Choosing the tab makes the whole switch, as a user would. The index counts from 0 and the
    // digit in the table names from 1, so index 1 is the digit 2 and the table INGRESO2.
    vqn->Actividades()->setCurrentIndex(1);
    EXPECT_EQ(ActividadActual, 1);
    EXPECT_EQ(DigitoActividad, QChar(u'2'));
    EXPECT_GT(alertas, 0) << "the new activity's tables are asked for first";
    EXPECT_TRUE(QFile::exists(DirDatos + QStringLiteral("INGRESO2.DBF")));
    EXPECT_EQ(conversion->vaciado, 1);
    EXPECT_EQ(SerieActual[0], QStringLiteral("   "));
    EXPECT_TRUE(Op("Actividad2")->isChecked());
    // The complete list is compared: the open browse window is relocated once and nothing else is
    // asked of it.
    EXPECT_EQ(fichero->llamadas, QStringList{QStringLiteral("reubicar")});

    // The activity already current: nothing at all.
    vqn->CambiarActividad(1);
    EXPECT_EQ(conversion->vaciado, 1);

    // The user stops at the alert of the third activity's tables: the second stays current.
    FijarConfirmarBDVacia([](const QString &) { return true; });
    Mensajes mensajes;
    vqn->ConstruirActividades(
        {QStringLiteral("Tienda"), QStringLiteral("Taller"), QStringLiteral("Web")});
    Op("Actividad3")->trigger();
    // A switch given up must leave everything as it was. The tab and the checked item go back to
    // the second activity too, although the third was the one chosen.
    EXPECT_EQ(ActividadActual, 1);
    EXPECT_EQ(DigitoActividad, QChar(u'2'));
    EXPECT_EQ(vqn->Actividades()->currentIndex(), 1);
    EXPECT_TRUE(Op("Actividad2")->isChecked());
    EXPECT_TRUE(mensajes.textos.isEmpty()) << "stopping at the alert says nothing more";
    // The order counts: first the browse window, then the main one, and last the pointer to the
    // data module, which is still alive at that moment.
    delete vqn->AreaMdi()->subWindowList().value(0);
    vqn.reset();
    DM1 = nullptr;
}

TEST_F(VentanaPrincipal, MenusFollowTheCompanysSizesColoursAndBatches)
{
    Crear();
    struct Caso {
        bool tallas, colores, lotes, servidor;
        const char *titulo; // empty: hidden
    };
    // The title depends on sizes and colours, and the item shows only on the server: the fourth
    // case has both and stays hidden. The batch items follow their own option alone.
    const Caso casos[] = {
        {true, false, false, true, "Personalizar códigos de barras con tallas..."},
        {false, true, false, true, "Personalizar códigos de barras con colores..."},
        {true, true, false, true, "Personalizar códigos de barras con tallas y colores..."},
        {true, true, false, false, ""},
        {false, false, true, true, ""},
    };
    for (const Caso &c : casos) {
        UsarTallas = c.tallas;
        UsarColores = c.colores;
        // This state is normally derived from the two before it; the test sets the variables
        // directly and has to keep them in agreement.
        UsarTallasOColores = c.tallas || c.colores;
        UsarTrazabilidad = c.lotes;
        FijarEsServidor([&] { return c.servidor; });
        ASSERT_TRUE(EnlacesEmpresaIni().AjustarMenus);
        EnlacesEmpresaIni().AjustarMenus(); // as after Empresa.ini is read
        const std::string titulo = c.titulo;
        EXPECT_EQ(Op("CrpTYC1")->isVisible(), !titulo.empty()) << titulo;
        if (!titulo.empty()) {
            EXPECT_EQ(Op("CrpTYC1")->text().toStdString(), titulo);
        }
        EXPECT_EQ(Op("TrzLot1")->isVisible(), c.lotes);
        EXPECT_EQ(Op("CadLot1")->isVisible(), c.lotes);
    }
    // Only the name of the tax changes in the caption; the accelerator and the number of the form
    // stay.
    NombreIVA = QStringLiteral("IGIC");
    OpcionesDM.AplicarOpciones();
    EXPECT_EQ(Op("LiquidarIVA1")->text().toStdString(), "Liquidar &IGIC (Mod. 303)...");
}

TEST_F(VentanaPrincipal, TheBackupLauncherWarnsOnAWorkstationAndAsksOnTheServer)
{
    Crear();
    {
        // The inner block removes the first message handler before the second one is installed.
        FijarEsServidor([] { return false; });
        Mensajes mensajes;
        vqn->CopiaDeSeguridad(true);
        EXPECT_EQ(mensajes.textos.join(u'|').toStdString(),
                  "Las copias de seguridad deben hacerse/restaurarse en el SERVIDOR.");
    }
    FijarEsServidor([] { return true; });
    // Answering no is essential here: a yes would go on to close the program and open the one that
    // makes the copies.
    Mensajes no(mrNo);
    vqn->CopiaDeSeguridad(false);
    ASSERT_EQ(no.textos.size(), 1);
    EXPECT_EQ(no.textos[0].toStdString(),
              "¿Desea restaurar una copia de seguridad?\r\r(Si responde \"Sí\" Quantoria se "
              "cerrará y se abrirá el programa de Copias de Seguridad.)");
    EmpresaCodigo = QStringLiteral("00012");
    // The argument chooses between making a copy, true, and restoring one, false. The same list
    // receives the message, so the last text is looked at.
    vqn->CopiaDeSeguridad(true);
    EXPECT_TRUE(no.textos.last().startsWith(
        QStringLiteral("¿Desea realizar una copia de seguridad de la empresa 00012?")));
}

TEST_F(VentanaPrincipal, TheAccountingProgramShowsOnlyWhenInstalled)
{
    Crear();
    const QString carpeta = instalacion.Ruta(QStringLiteral("sumavel"));
    QDir().mkpath(carpeta);
    reg::Registry registro(reg::RootKey::LocalMachine);
    // The second argument creates the key when it is not there, as in a test registry that starts
    // empty.
    ASSERT_TRUE(registro.openKey(ClaveSumavel, true));
    ASSERT_TRUE(registro.writeString(QStringLiteral("Directorio"), carpeta));
    vqn->BuscarSumavel();
    EXPECT_FALSE(Op("Sumavel1")->isVisible()) << "the folder holds no program";

    // The file takes the program's name in the registered folder and gets the permission to
    // execute, after which the same search makes the item visible.
    QFile programa(carpeta + QStringLiteral("/Sumavel"));
    ASSERT_TRUE(programa.open(QIODevice::WriteOnly));
    programa.write("#!/bin/sh\n");
    programa.close();
    programa.setPermissions(programa.permissions() | QFileDevice::ExeOwner);
    vqn->BuscarSumavel();
    EXPECT_TRUE(Op("Sumavel1")->isVisible());
    EXPECT_EQ(vqn->RutaSumavel(), programa.fileName());
}

TEST_F(VentanaPrincipal, TheToolbarLayoutIsReadFromAndWrittenToTheProgramIni)
{
    {
        text::IniFile ini(instalacion.Ini());
        // A band is stored as its name, its visibility, its placing and its width. Only the first
        // is given here, and the window has to add the missing one after it, with its default
        // state.
        ini.writeString(QStringLiteral("Barra de Herramientas"), QStringLiteral("_Banda1"),
                        QStringLiteral("Ficheros,Oculta,Sigue,200"));
        ini.writeString(QStringLiteral("Barra de Herramientas"), QStringLiteral("Etiquetas"),
                        QStringLiteral("Sí"));
        ini.writeString(QStringLiteral("Ficheros"), QStringLiteral("Clientes"),
                        QStringLiteral("siempre visible"));
        ASSERT_TRUE(ini.updateFile());
    }
    Crear();
    TDisposicionBandas d = vqn->Disposicion();
    ASSERT_EQ(d.Bandas.size(), 2);
    EXPECT_EQ(d.Bandas[0].Texto, QStringLiteral("Ficheros"));
    EXPECT_FALSE(d.Bandas[0].Visible);
    EXPECT_EQ(d.Bandas[1].Texto, QStringLiteral("Herramientas"));
    EXPECT_TRUE(d.Etiquetas);
    EXPECT_EQ(vqn->BarraDeHerramientas()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    // The pop-up menu of the bands shows them and toggles one.
    std::unique_ptr<QMenu> popup(vqn->createPopupMenu());
    QStringList textos;
    for (QAction *a : popup->actions())
        textos << (a->isSeparator()
                       ? QStringLiteral("-")
                       : a->text() + (a->isChecked() ? QStringLiteral("+") : QStringLiteral("")));
    EXPECT_EQ(textos.join(u'|').toStdString(),
              "Etiquetas+|Dibujo de fondo+|-|Ficheros|Herramientas+");
    // The separator counts as an action, so index 3 is the files band, which becomes visible, and
    // index 0 the labels, which are turned off.
    popup->actions()[3]->trigger();
    popup->actions()[0]->trigger();
    Activar();

    // Set before closing, because the rewriting of the windows kept visible depends on a company
    // being open. With none open the section must end up removed.
    EmpresaCodigo = QStringLiteral("00001");
    vqn->close();
    const text::IniFile ini(instalacion.Ini());
    EXPECT_EQ(ini.readString(QStringLiteral("Barra de Herramientas"), QStringLiteral("Etiquetas")),
              QStringLiteral("No"));
    EXPECT_EQ(
        ini.readString(QStringLiteral("Barra de Herramientas"), QStringLiteral("Dibujo de fondo")),
        QStringLiteral("Sí"));
    const QStringList banda1 =
        ini.readString(QStringLiteral("Barra de Herramientas"), QStringLiteral("_Banda1"))
            .split(u',');
    // Checked with an ASSERT since the entries are read by index below. The width depends on the
    // screen and the style, so it only has to be greater than zero.
    ASSERT_EQ(banda1.size(), 4);
    EXPECT_EQ(banda1.mid(0, 3).join(u','), QStringLiteral("Ficheros,Visible,Sigue"));
    EXPECT_GT(banda1[3].toInt(), 0);
    EXPECT_TRUE(ini.readString(QStringLiteral("Barra de Herramientas"), QStringLiteral("_Banda2"))
                    .startsWith(QStringLiteral("Herramientas,Visible,Sigue,")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Ficheros")))
        << "with a company open the windows kept visible write themselves again";
    EXPECT_FALSE(
        ini.readString(QStringLiteral("General"), QStringLiteral("Directorio de red")).isEmpty());
}

TEST(ColorSugerencia, AHintNamingACurrencyGetsTheOtherCurrencysColour)
{
    EXPECT_EQ(ColorSugerencia(QStringLiteral("1.000 Ptas")), 0x00DDDDFF);
    EXPECT_EQ(ColorSugerencia(QStringLiteral("6,01 Euros")), 0x00DDFFDD);
    // With both currencies in the hint, the result is the colour of a hint that names pesetas
    // alone. A hint with neither gives no colour at all, and the caller must allow for an empty
    // result.
    EXPECT_EQ(ColorSugerencia(QStringLiteral("6,01 Euros = 1.000 Ptas")), 0x00DDDDFF);
    EXPECT_FALSE(ColorSugerencia(QStringLiteral("Clientes")).has_value());
}

} // namespace
