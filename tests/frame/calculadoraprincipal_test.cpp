// The main window's calculator: the item opens it on zero as a tool window of the main window, at
// the place kept in the program INI, and keeps the place where the user leaves it.
#include "frame/calculadoraprincipal.h"

#include "core/calculadora.h"
#include "core/estado.h"
#include "core/iniprograma.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "instalacion_prueba.h"
#include "platform/text/inifile.h"
#include "tests/comun/aplicacion_widgets.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What the calculator showed while it was open.
struct Vista {
    bool abierta = false;
    QString pantalla;
    QWidget *propietario = nullptr;
    bool herramienta = false;
    QPoint posicion;
    QSize tamano;
};

class CalculadoraPrincipal : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        InicializarComun();
        InicializarBasico();
        RegistrarCalculadora();
        vqn = std::make_unique<TVQN>();
        vqn->setEnabled(true);
        vqn->show();
    }
    void TearDown() override { vqn.reset(); }

    QAction *Item() { return vqn->Opcion(QStringLiteral("Calculadora1")); }

    // Chooses the item; while the calculator is open, `accion` runs on it, then Escape closes it.
    Vista Abrir(std::function<void(TVCalculadora &)> accion = {})
    {
        Vista vista;
        auto intento = std::make_shared<std::function<void()>>();
        *intento = [&, accion, intento] {
            auto *c = dynamic_cast<TVCalculadora *>(QApplication::activeModalWidget());
            if (!c || !c->isVisible()) {
                QTimer::singleShot(5, *intento);
                return;
            }
            vista.abierta = true;
            vista.pantalla = c->PantallaPanel->text();
            vista.propietario = c->parentWidget();
            vista.herramienta = (c->windowFlags() & Qt::WindowType_Mask) == Qt::Tool;
            vista.posicion = c->pos();
            vista.tamano = c->size();
            if (accion)
                accion(*c);
            QTest::keyClick(c, Qt::Key_Escape);
        };
        QTimer::singleShot(0, *intento);
        vqn->ActualizarMenus();
        Item()->trigger();
        return vista;
    }

    static QPoint PosicionGuardada()
    {
        const text::IniFile ini(FicheroIniPrograma());
        return {ini.readInteger(QStringLiteral("Calculadora"), QStringLiteral("X"), -1),
                ini.readInteger(QStringLiteral("Calculadora"), QStringLiteral("Y"), -1)};
    }
    static void GuardarPosicion(const QPoint &p)
    {
        text::IniFile ini(FicheroIniPrograma());
        ini.writeInteger(QStringLiteral("Calculadora"), QStringLiteral("X"), p.x());
        ini.writeInteger(QStringLiteral("Calculadora"), QStringLiteral("Y"), p.y());
        ASSERT_TRUE(ini.updateFile());
    }
    // Just above the activity tabs, at their left (the tabs hidden: under the MDI area).
    QPoint SobreLasPestanas(int altura) const
    {
        const QMdiArea *mdi = vqn->AreaMdi();
        const QPoint origen = vqn->Actividades()->isVisible()
                                  ? vqn->Actividades()->mapToGlobal(QPoint(0, 0))
                                  : mdi->mapToGlobal(QPoint(0, mdi->height()));
        return {origen.x(), origen.y() - altura};
    }

    InstalacionDePrueba instalacion;
    GuardaLanzadores lanzadores;
    std::unique_ptr<TVQN> vqn;
};

TEST_F(CalculadoraPrincipal, TheItemOpensTheCalculatorOnZeroAsAToolWindowOfTheMainWindow)
{
    ASSERT_TRUE(Item()->isEnabled()) << "no company is needed";
    const Vista vista = Abrir([](TVCalculadora &c) {
        QTest::keyClicks(&c, QStringLiteral("7*6"));
        QTest::keyClick(&c, Qt::Key_Return);
        EXPECT_EQ(c.PantallaPanel->text(), QStringLiteral("42  "));
    });
    ASSERT_TRUE(vista.abierta);
    EXPECT_EQ(vista.pantalla, QStringLiteral("0  "));
    EXPECT_EQ(vista.propietario, vqn.get());
    EXPECT_TRUE(vista.herramienta);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "it is freed when it closes";
    EXPECT_EQ(vqn->Repeticion(), Item()) << "recorded for repetition";

    // The next opening starts from zero again, not from the last result.
    EXPECT_EQ(Abrir().pantalla, QStringLiteral("0  "));
}

TEST_F(CalculadoraPrincipal, ThePlaceWhereTheUserLeavesItIsKeptForTheNextOpening)
{
    const QSize pantalla = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QPoint movida(pantalla.width() / 3 + 7, pantalla.height() / 4 + 3);
    const Vista primera = Abrir([&](TVCalculadora &c) { c.move(movida); });
    ASSERT_TRUE(primera.abierta);
    EXPECT_NE(primera.posicion, movida);
    EXPECT_EQ(PosicionGuardada(), movida) << "written into the program INI as it closed";

    // Other keys of the file stay; the calculator opens where it was left, even after the main
    // window was made anew.
    vqn.reset();
    vqn = std::make_unique<TVQN>();
    vqn->setEnabled(true);
    vqn->show();
    EXPECT_FALSE(text::IniFile(FicheroIniPrograma())
                     .readString(QStringLiteral("General"), QStringLiteral("Directorio de red"))
                     .isEmpty());
    const Vista segunda = Abrir();
    ASSERT_TRUE(segunda.abierta);
    EXPECT_EQ(segunda.posicion, movida);
    EXPECT_EQ(PosicionGuardada(), movida);
}

TEST_F(CalculadoraPrincipal, WithNoPlaceKeptItOpensJustAboveTheActivityTabs)
{
    const Vista sinPestanas = Abrir();
    ASSERT_TRUE(sinPestanas.abierta);
    EXPECT_EQ(sinPestanas.posicion, SobreLasPestanas(sinPestanas.tamano.height()));

    text::IniFile ini(FicheroIniPrograma());
    ini.eraseSection(QStringLiteral("Calculadora"));
    ASSERT_TRUE(ini.updateFile());
    vqn->ConstruirActividades({QStringLiteral("Tienda"), QStringLiteral("Taller")});
    ASSERT_TRUE(EsperarHasta([&] { return vqn->Actividades()->isVisible(); }));
    const Vista conPestanas = Abrir();
    EXPECT_EQ(conPestanas.posicion, SobreLasPestanas(conPestanas.tamano.height()));
    EXPECT_NE(conPestanas.posicion, sinPestanas.posicion);
}

TEST_F(CalculadoraPrincipal, APlaceOnNoScreenGivesWayToTheDefaultSoTheCalculatorCanBeSeen)
{
    const QSize medida = Abrir().tamano;
    const QRect escritorio = QGuiApplication::primaryScreen()->virtualGeometry();
    for (const QPoint lejos : {QPoint(escritorio.right() + 500, escritorio.top()),
                               QPoint(escritorio.left() - 3000, escritorio.bottom() + 3000)}) {
        GuardarPosicion(lejos);
        const Vista vista = Abrir();
        ASSERT_TRUE(vista.abierta);
        EXPECT_EQ(vista.posicion, SobreLasPestanas(medida.height()));
    }
    // A place partly off the screen but reachable is kept as it stands.
    const QPoint alBorde(escritorio.right() - medida.width() * 2 / 3, escritorio.top() + 10);
    GuardarPosicion(alBorde);
    EXPECT_EQ(Abrir().posicion, alBorde);
}

} // namespace
