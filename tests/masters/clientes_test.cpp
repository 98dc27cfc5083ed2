// TVClientes and TVProveedores offscreen: opened from their "Fichero" items, their columns, a
// customers table of 20,000 records found by name and by code while the user types, and the
// options that stay disabled until the listings and statistics exist.
#include "masters/clientes.h"

#include "core/controleshint.h"
#include "core/hintdbgrid.h"
#include "masters/proveedores.h"
#include "tests/masters/maestros_prueba.h"
#include "tests/qt_printers.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QDialog>
#include <QLineEdit>
#include <QToolButton>

using namespace maestros;

namespace {

using TVClientes = Maestros;

// 20,000 customers whose names run "Cliente 00000" .. "Cliente 19999" in a shuffled order of
// codes, and one "Gómez Sanz" among them; written by another process with the engine's syncs off,
// which makes the same files in a fraction of the time.
void VeinteMil()
{
    QProcess trabajador;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QUANTORIA_DB_NOSYNC"), QStringLiteral("1"));
    trabajador.setProcessEnvironment(entorno);
    trabajador.start(QStringLiteral(MASTERSWORKER_PATH),
                     {QStringLiteral("clientes"), QDir::cleanPath(DirRed), QStringLiteral("00001"),
                      QStringLiteral("20000")});
    ASSERT_TRUE(trabajador.waitForFinished(120000));
    EXPECT_EQ(QString::fromUtf8(trabajador.readAllStandardOutput()).trimmed(),
              QStringLiteral("clientes 20000"));
}

TEST_F(TVClientes, ABrowseOf20000CustomersFindsOneByNameAndByCodeWhileTheUserTypes)
{
    VeinteMil();
    auto *v = Abrir<::TVClientes>(QStringLiteral("Clientes1"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Clientes"));
    EXPECT_TRUE(v->EsHijaMdi());

    // By name, letter by letter, accents and letter case aside.
    Entrar(v->Edit2);
    QStringList vistos;
    for (const QString &letra : {QStringLiteral("g"), QStringLiteral("o"), QStringLiteral("m")}) {
        Teclear(v->Edit2, letra);
        vistos << v->Tabla.fieldByName(QStringLiteral("NOMBRE")).asString();
    }
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Gómez Sanz"), QStringLiteral("Gómez Sanz"),
                                   QStringLiteral("Gómez Sanz")}));
    v->Edit2->clear();
    Teclear(v->Edit2, QStringLiteral("cliente 1999"));
    EXPECT_EQ(v->Tabla.fieldByName(QStringLiteral("NOMBRE")).asString(),
              QStringLiteral("Cliente 19990"));

    // By code: a short code is right-aligned with zeros.
    Entrar(v->Edit1);
    Teclear(v->Edit1, QStringLiteral("15000"));
    EXPECT_EQ(v->Tabla.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("015000"));
}

TEST_F(TVClientes, TheColumnsNameTheVatAndSurchargeAndTheStatisticsWaitForTheirItem)
{
    NombreIVA = QStringLiteral("IGIC");
    NombreRE = QStringLiteral("Recargo");
    Registro(QStringLiteral("CLIENTE"), {{"CODIGO", QStringLiteral("000001")},
                                         {"NOMBRE", QStringLiteral("Uno")},
                                         {"DORIZEV", QStringLiteral("uno@example.com")}});
    auto *v = Abrir<::TVClientes>(QStringLiteral("Clientes1"));
    ASSERT_TRUE(v);
    QStringList titulos;
    for (const TCampoRejilla &c : v->Campos())
        if (c.Titulo != c.Campo) // the fields the window names (CIF and BIC keep their own)
            titulos << c.Titulo;
    EXPECT_EQ(
        titulos.mid(0, 12),
        (QStringList{QStringLiteral("Cód."), QStringLiteral("Nombre"), QStringLiteral("Dirección"),
                     QStringLiteral("CP y Población"), QStringLiteral("Nombre fiscal"),
                     QStringLiteral("Dirección fiscal"), QStringLiteral("CP y Población fiscal"),
                     QStringLiteral("Tarifa"), QStringLiteral("Dto."), QStringLiteral("Recargo"),
                     QStringLiteral("Retiene"), QStringLiteral("Exento IGIC")}));
    EXPECT_EQ(titulos.size(), 28);
    EXPECT_EQ(titulos.last(), QStringLiteral("Campo libre 3"));
    EXPECT_EQ(v->Edit2->CampoDrop(), QStringLiteral("NOMBREF"));

    vqn_->PrimeraEmpresaAbierta();
    v->Activada();
    v->MenuPopup();
    EXPECT_FALSE(v->Listado1->isEnabled());
    EXPECT_FALSE(v->Estadistica1->isEnabled());
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(vqn_->BotonHerramientas(i)->isEnabled()) << i;

    int estadisticas = 0;
    RegistrarDialogo(QStringLiteral("EstCli1"),
                     [&](QWidget *p) { return new DialogoContado(p, estadisticas); });
    vqn_->ActualizarMenus();
    v->Activada();
    EXPECT_TRUE(vqn_->BotonHerramientas(4)->isEnabled());
    EXPECT_FALSE(vqn_->BotonHerramientas(0)->isEnabled()) << "no customers listing yet";
    v->MenuPopup();
    EXPECT_FALSE(v->Listado1->isEnabled());
    ASSERT_TRUE(v->Estadistica1->isEnabled());
    v->Estadistica1->trigger();
    v->BotonPrincipal(4);
    EXPECT_EQ(estadisticas, 2);
}

TEST_F(TVClientes, TheSuppliersBrowseShowsTheHeadingByNameAndOffersNoListingYet)
{
    ListaEpigrafes = {QStringLiteral("Compras"), QStringLiteral("Sueldos"),
                      QStringLiteral("Alquileres")};
    Registro(QStringLiteral("PROVEEDO"), {{"CODIGO", QStringLiteral("000001")},
                                          {"NOMBRE", QStringLiteral("Uno")},
                                          {"EPIGRAFE", 2.0}});
    auto *v = Abrir<TVProveedores>(QStringLiteral("Proveedores1"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Proveedores"));
    const int columna = v->ColumnaDeCampo(QStringLiteral("EPIGRAFE"));
    ASSERT_GE(columna, 0);
    EXPECT_EQ(v->DBGrid1->model()->index(0, columna).data().toString(),
              QStringLiteral("Alquileres"));
    v->MenuPopup();
    EXPECT_FALSE(v->Listado1->isEnabled());
}

} // namespace
