#include "core/estado.h"

#include "guarda_estado.h"

#include <gtest/gtest.h>

namespace {

// Changes a little of everything the guard keeps.
void CambiarVariosAjustes(TDM1 *otroDM1)
{
    DirDatos = QStringLiteral("/otra/empresa/");
    EmpresaCodigo = QStringLiteral("00042");
    ActividadActual = 2;
    UsarTallas = UsarTallasOColores = true;
    ListaColores = {QStringLiteral("0FF0000Rojo")};
    TiposIVA[3].IVA = 23;
    NombreIVA = QStringLiteral("IGIC");
    OpcionesDM.TiempoPorCaracterLector = 1;
    FijarManejadorMensajes([](const PeticionMensaje &) { return mrYes; });
    FijarReloj(QDateTime(QDate(2031, 5, 6), QTime(7, 8)));
    FijarDirectorioPrograma(QStringLiteral("/tmp/otro-programa/"));
    FijarEsServidor([] { return true; });
    AlCambiarTituloLiquidarIVA = [](const QString &) {};
    DM1 = otroDM1;
}

void EsperarValoresIniciales()
{
    const TEstadoProceso inicial;
    EXPECT_EQ(DirDatos, inicial.DirDatos);
    EXPECT_EQ(EmpresaCodigo, inicial.EmpresaCodigo);
    EXPECT_EQ(ActividadActual, 0);
    EXPECT_FALSE(UsarTallas);
    EXPECT_FALSE(UsarTallasOColores);
    EXPECT_TRUE(ListaColores.isEmpty());
    EXPECT_EQ(TiposIVA[3].IVA, 21);
    EXPECT_EQ(NombreIVA, QStringLiteral("IVA"));
    EXPECT_EQ(OpcionesDM.TiempoPorCaracterLector, inicial.OpcionesDM.TiempoPorCaracterLector);
    EXPECT_FALSE(MomentoFijado().has_value());
    EXPECT_FALSE(AlCambiarTituloLiquidarIVA);
    EXPECT_EQ(DM1, nullptr);
    // No handler answers boxes: without a QApplication a box is answered as Escape would.
    const ManejadorMensajes manejador = FijarManejadorMensajes({});
    EXPECT_FALSE(manejador);
}

TEST(GuardaEstadoPruebas, PutsBackEveryValueAndHookTheGuardedCodeChanged)
{
    TDM1 *falso = reinterpret_cast<TDM1 *>(0x1);
    {
        GuardaEstadoPruebas guarda;
        CambiarVariosAjustes(falso);
        EXPECT_EQ(TiposIVA[3].IVA, 23);
        EXPECT_EQ(DM1, falso);
    }
    EsperarValoresIniciales();
    EXPECT_NE(DirectorioPrograma(), QStringLiteral("/tmp/otro-programa/"));
}

// Run in one process (the test executable alone), the first case leaves its changes behind on
// purpose and the second finds the initial state; run case by case they pass as well.
TEST(EstadoEntrePruebas, AFirstCaseChangesSeveralSettingsAndLeavesThem)
{
    CambiarVariosAjustes(reinterpret_cast<TDM1 *>(0x1));
    SUCCEED();
}

TEST(EstadoEntrePruebas, TheNextCaseSeesTheInitialState) { EsperarValoresIniciales(); }

} // namespace
