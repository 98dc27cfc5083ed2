// The bulk tools from the main menu, offscreen: each opens from its item and becomes the repeat
// item, and the links between the deletion of a range and the deletion of a year.
#include "listings/borblo.h"
#include "listings/listados.h"

#include "capturas.h"
#include "frame/suprimirejercicio.h"
#include "tests/listings/menu_prueba.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class MenuHerramientas : public lpruebas::MenuListados {
protected:
    void SetUp() override
    {
        RegistrarSuprimirEjercicio();
        MenuListados::SetUp();
    }
};

TEST_F(MenuHerramientas, EachToolOpensFromItsMenuItemAndBecomesTheRepeatItem)
{
    const struct {
        const char *item;
        const char *titulo;
    } items[] = {{"ModPre1", "Modificación automática de precios"},
                 {"AsgCom1", "Asignar comisiones a artículos"},
                 {"AgeRut1", "Asignar agentes a clientes por ruta"},
                 {"StockACero1", "Poner todas las existencias a cero"},
                 {"BorBlo1", "Borrar un rango de documentos"}};
    for (const auto &i : items) {
        QAction *a = vqn_->Opcion(QString::fromLatin1(i.item));
        ASSERT_TRUE(a && a->isEnabled()) << i.item;
        int vistos = 0;
        AlAbrir<QDialog>(
            [&](QDialog &d) {
                EXPECT_EQ(d.windowTitle(), QString::fromUtf8(i.titulo));
                Guardar(&d, QStringLiteral("herramientas_") + QString::fromLatin1(i.item));
            },
            &vistos);
        a->trigger();
        EXPECT_EQ(vistos, 1) << i.item;
        EXPECT_EQ(vqn_->Repeticion(), a) << i.item;
    }
}

// "pinche aquí." of each dialog closes it and opens the other once it has gone.
TEST_F(MenuHerramientas, TheRangeAndTheYearDeletionsLinkToEachOther)
{
    const struct {
        const char *desde, *hacia;
    } enlaces[] = {{"BorBlo1", "Suprimir un ejercicio"},
                   {"Suprimir1", "Borrar un rango de documentos"}};
    for (const auto &e : enlaces) {
        SCOPED_TRACE(e.desde);
        int primero = 0, segundo = 0;
        AlAbrir<QDialog>(
            [&](QDialog &d) {
                auto *enlace = d.findChild<QLabel *>(QStringLiteral("Label5"));
                ASSERT_TRUE(enlace);
                EXPECT_TRUE(enlace->isEnabled());
                // The other comes up only after this one has gone.
                QTimer::singleShot(0, [&] {
                    AlAbrir<QDialog>(
                        [&](QDialog &otro) {
                            EXPECT_EQ(otro.windowTitle(), QString::fromUtf8(e.hacia));
                            EXPECT_EQ(primero, 1);
                        },
                        &segundo);
                });
                emit enlace->linkActivated(QStringLiteral("#"));
                EXPECT_FALSE(d.isVisible());
            },
            &primero);
        vqn_->Opcion(QString::fromLatin1(e.desde))->trigger();
        for (int i = 0; i < 50 && segundo == 0; ++i)
            QApplication::processEvents();
        EXPECT_EQ(primero, 1);
        EXPECT_EQ(segundo, 1);
    }
}

} // namespace
