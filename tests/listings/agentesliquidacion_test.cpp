// The agents browse settles its current agent: "Listado..." and the toolbar's "Listados" open the
// agents' settlement with "&Sólo uno:" and the agent's name, and record it as the last option.
#include "listings/vliq.h"

#include "core/editbase.h"
#include "core/rapidos.h"
#include "masters/agentes.h"
#include "tests/masters/maestros_prueba.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>

namespace {

class AgentesLiquidacion : public maestros::Maestros {};

TEST_F(AgentesLiquidacion, TheBrowseOpensTheSettlementForItsCurrentAgent)
{
    RegistrarLiquidaciones();
    vqn_->PrimeraEmpresaAbierta();
    vqn_->ActualizarMenus();
    Registro(QStringLiteral("AGENTE"), {{"CODIGO", QStringLiteral("001")},
                                        {"NOMBRE", QStringLiteral("Luis Pérez")},
                                        {"COMISION", 3.0}});
    TVAgentes *ventana = Abrir<TVAgentes>(QStringLiteral("Agentes1"));
    ASSERT_TRUE(ventana);
    ventana->Tabla.refresh();
    ventana->Tabla.first();
    int vistos = 0;
    const auto mirar = [&] {
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<TVLiqAge *>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            ++vistos;
            EXPECT_TRUE(d->RadioButton2->isChecked());
            EXPECT_EQ(d->Edit1->text(), QStringLiteral("Luis Pérez"));
            EXPECT_TRUE(d->BtnVisualizar->isEnabled());
            d->reject();
        });
    };
    mirar();
    ventana->MenuPopup();
    ASSERT_TRUE(ventana->Listado1->isEnabled());
    ventana->Listado1->trigger();
    mirar();
    ventana->BotonPrincipal(0);
    EXPECT_EQ(vistos, 2);
    EXPECT_EQ(vqn_->Repeticion(), vqn_->Opcion(QStringLiteral("LiqAge1")));
}

} // namespace
