// TEdAge and TVAgentes offscreen: the three-digit code, the required commission (0 is one), a
// typed code that belongs to another agent, the hidden access code and permissions, and the
// settlement offered only while the main window has it.
#include "masters/edagentes.h"

#include "core/editnum.h"
#include "masters/agentes.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/masters/maestros_prueba.h"
#include "tests/qt_printers.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace maestros;

namespace {

// The fixture has the same name as the editor it tests, so the editor has to be written ::TEdAge
// inside this namespace. GoogleTest builds a new fixture for each test, which gives each one its
// own window.
class TEdAge : public Maestros {
protected:
    TEdAge()
    {
        ventana = Abrir<TVAgentes>(QStringLiteral("Agentes1"));
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_TRUE(ventana);
    }
    void Insertar(std::function<void(::TEdAge &)> accion)
    {
        // The action is registered before the editor opens, since it is what types into the editor
        // and presses its buttons. The tests read what it collected as soon as this method
        // returns.
        AlMostrarse(ventana->EdAge, std::move(accion));
        ventana->Insertar();
    }

    TVAgentes *ventana = nullptr;
};

TEST_F(TEdAge, ASevenTypedBecomes007AndABlankCommissionIsRefusedWhileZeroIsAccepted)
{
    pruebas::CapturaMensajes mensajes;
    QStringList vistos;
    Insertar([&](::TEdAge &e) {
        // With no agents in the table the editor proposes 001; the 7 typed over it is padded to
        // three digits.
        vistos << e.EditCODIGO->text();
        Escribir(e.EditCODIGO, QStringLiteral("7"));
        vistos << e.EditCODIGO->text();
        Escribir(e.EditNOMBRE, QStringLiteral("Vendedor de tienda"));
        // The commission is still blank, so this click must leave the editor open, which is
        // recorded as "1" for visible. The second click, with 0 typed, stores the agent.
        e.BtnAceptar->click();
        vistos << QString::number(e.isVisible());
        Escribir(e.EditCOMISION, QStringLiteral("0"));
        e.BtnAceptar->click();
    });
    EXPECT_EQ(vistos,
              (QStringList{QStringLiteral("001"), QStringLiteral("007"), QStringLiteral("1")}));
    // The list holds exactly one message, so the second click must not have raised another.
    EXPECT_EQ(mensajes.textos,
              QStringList{::TVEditor::TextoCampoObligatorio(QStringLiteral("Comisión"))});
    EXPECT_EQ(Filas(QStringLiteral("AGENTE"),
                    {"CODIGO", "NOMBRE", "COMISION", "CLAVE", "MOSTRADOR", "CLIENTE"}),
              QStringList{QStringLiteral("007|Vendedor de tienda|0|||")})
        << "the access code and the permissions stay empty";
}

TEST_F(TEdAge, TypingTheCodeOfAnotherAgentEditsThatAgentAndKeepsItsPermissions)
{
    // The access code and MOSTRADOR are filled in because the editor does not show them: a store
    // that wrote blanks over them would show up in the final row.
    Registro(QStringLiteral("AGENTE"), {{"CODIGO", QStringLiteral("003")},
                                        {"NOMBRE", QStringLiteral("Marta")},
                                        {"COMISION", 2.0},
                                        {"CLAVE", QStringLiteral("secreto")},
                                        {"MOSTRADOR", true}});
    pruebas::CapturaMensajes mensajes;
    Insertar([&](::TEdAge &e) {
        // The insertion turns into an edit as soon as the code is typed: 3 becomes 003, which
        // exists, and Marta's name is there before anything is accepted.
        Escribir(e.EditCODIGO, QStringLiteral("3"));
        EXPECT_EQ(e.EditNOMBRE->text(), QStringLiteral("Marta"));
        Escribir(e.EditCOMISION, QStringLiteral("2,5"));
        e.BtnAceptar->click();
    });
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'/').toStdString();
    // A single row is expected, with the commission changed from 2 to 2,5, so no second 003 was
    // added.
    EXPECT_EQ(Filas(QStringLiteral("AGENTE"), {"CODIGO", "COMISION", "CLAVE", "MOSTRADOR"}),
              QStringList{QStringLiteral("003|2,5|secreto|True")});
}

TEST_F(TEdAge, TheBrowseShowsCodeNameAndCommissionOnly)
{
    QStringList visibles;
    for (const TCampoRejilla &c : ventana->Campos())
        if (c.Visible)
            visibles << c.Campo + u'=' + c.Titulo;
    EXPECT_EQ(visibles, (QStringList{QStringLiteral("CODIGO=Cód."), QStringLiteral("NOMBRE=Nombre"),
                                     QStringLiteral("COMISION=Comisión")}));
    // These fields must have no column at all (-1), which is stricter than being left out of the
    // visible ones above.
    for (const char *campo : {"CLAVE", "MOSTRADOR", "INGRESO", "ALBARAN", "PRESUPUEST", "ARTICULO",
                              "CLIENTE", "PROVEEDOR"})
        EXPECT_EQ(ventana->ColumnaDeCampo(QString::fromLatin1(campo)), -1) << campo;
}

TEST_F(TEdAge, TheSettlementIsOfferedOnlyWhileTheMainWindowHasIt)
{
    Registro(
        QStringLiteral("AGENTE"),
        {{"CODIGO", QStringLiteral("001")}, {"NOMBRE", QStringLiteral("Uno")}, {"COMISION", 1.0}});
    // The agent was added after the fixture had opened the window, so its table is read again and
    // placed on that row.
    ventana->Tabla.refresh();
    ventana->Tabla.first();
    // The menu entry's state is worked out when the menu pops up, so the test calls this by hand
    // before each look at Listado1.
    ventana->MenuPopup();
    EXPECT_FALSE(ventana->Listado1->isEnabled()) << "no settlement built";
    ventana->BotonPrincipal(0); // nothing to run: nothing happens
    ventana->Activada();
    EXPECT_FALSE(vqn_->BotonHerramientas(0)->isEnabled());

    // Once the settlement registers its launcher, the main window's item runs it.
    vqn_->PrimeraEmpresaAbierta();
    int liquidaciones = 0;
    RegistrarDialogo(QStringLiteral("LiqAge1"),
                     [&](QWidget *p) { return new DialogoContado(p, liquidaciones); });
    // The main window's menus are brought up to date first, and then Activada carries the new
    // state to the tool button.
    vqn_->ActualizarMenus();
    ventana->Activada();
    EXPECT_TRUE(vqn_->BotonHerramientas(0)->isEnabled());
    ventana->MenuPopup();
    // A disabled QAction ignores trigger(), so the test stops here rather than go on to a
    // misleading count.
    ASSERT_TRUE(ventana->Listado1->isEnabled());
    ventana->Listado1->trigger();
    ventana->BotonPrincipal(0);
    // One run comes from the menu entry and one from the tool button.
    EXPECT_EQ(liquidaciones, 2);
}

} // namespace
