// The program's start from end to end on a per-user installation in a temporary folder: the
// stages on the splash, the main window with its menus, a repetition on F3, the settings written
// at the close; a start-up failure that ends cleanly; a second start that brings the first
// forward. The main window's screenshot goes into the build tree (capturas/).
#include "frame/arranque.h"

#include "core/dm1.h"
#include "core/estado.h"
#include "core/iniprograma.h"
#include "core/instancia.h"
#include "core/mensajes.h"
#include "frame/acerca.h"
#include "frame/edempresas.h"
#include "frame/empresas.h"
#include "core/vaviso.h"
#include "empresa_prueba.h"
#include "tests/comun/captura_mensajes.h"
#include "platform/db/faults.h"
#include "platform/dbwidgets/dbcontrols.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "instalacion_prueba.h"
#include "platform/text/inifile.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/capturas.h"
#include "ventanas_prueba.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// Drives a run of the program as a user would: waits for the splash to offer "Aceptar" and
// presses it, then runs `enLaVentana` once the main window takes input.
class Guion : public QObject {
public:
    std::function<void(TVAcerca &)> enElSplash;
    std::function<void(TVQN &)> enLaVentana;

    Guion()
    {
        reloj_.setInterval(10);
        QObject::connect(&reloj_, &QTimer::timeout, this, [this] { Paso(); });
        reloj_.start();
    }

private:
    void Paso()
    {
        if (ocupado_)
            return;
        ocupado_ = true;
        TVAcerca *splash = TVAcerca::Splash();
        if (fase_ == 0 && splash && splash->BotonAceptar()->isVisible()) {
            if (enElSplash)
                enElSplash(*splash);
            fase_ = 1;
            splash->BotonAceptar()->click();
        } else if (fase_ == 1 && !splash && TVQN::VQN() && TVQN::VQN()->isEnabled()) {
            fase_ = 2;
            reloj_.stop();
            if (enLaVentana)
                enLaVentana(*TVQN::VQN());
            TVQN::VQN()->close();
        }
        ocupado_ = false;
    }

    QTimer reloj_;
    int fase_ = 0;
    bool ocupado_ = false;
};

class Arranque : public ::testing::Test {
protected:
    void SetUp() override { AplicacionDeWidgets(); }
    InstalacionDePrueba instalacion;
    GuardaLanzadores lanzadores;
};

TEST_F(Arranque, WalksTheStagesShowsTheMainWindowRepeatsWithF3AndSavesTheProgramIni)
{
    ASSERT_FALSE(QFile::exists(instalacion.Raiz() + QStringLiteral("EMPRESA.DBF")));
    QStringList estadosAlAbrirEmpresas;
    bool empresaCreada = false;
    RegistrarAccion(QStringLiteral("Empresas1"), [&](QAction *) {
        estadosAlAbrirEmpresas = TVAcerca::Splash()->Estados();
        empresaCreada = QFile::exists(DirRed + QStringLiteral("EMPRESA.DBF"));
        return true;
    });
    int mostrado = 0;
    RegistrarDialogo(QStringLiteral("ListDoc1"),
                     [&](QWidget *p) { return new DialogoQueSeCierra(p, &mostrado); });

    QStringList estados;
    QElapsedTimer reloj;
    qint64 hastaLaVentana = -1;
    Guion guion;
    guion.enElSplash = [&](TVAcerca &splash) {
        hastaLaVentana = reloj.elapsed();
        estados = splash.Estados();
        EXPECT_TRUE(splash.EsPresentacion());
        EXPECT_EQ(splash.LabelVersion()->text(), QStringLiteral("ver 5.0.0"));
        EXPECT_TRUE(TVQN::VQN()->isVisible());
        EXPECT_FALSE(TVQN::VQN()->isEnabled()) << "only the splash takes input";
        Guardar(&splash, QStringLiteral("quantoria-presentacion"));
    };
    guion.enLaVentana = [&](TVQN &vqn) {
        EXPECT_NE(DM1, nullptr);
        EXPECT_EQ(vqn.windowTitle(), QStringLiteral("Quantoria"));
        ASSERT_TRUE(MostrarActiva(&vqn));
        Guardar(&vqn, QStringLiteral("quantoria-principal"));

        // The menus open with their items in place.
        for (const char *nombre : {"Fichero1", "Editar1", "Listados1", "Ayuda1"}) {
            QMenu *menu = vqn.Menu(QString::fromLatin1(nombre));
            menu->popup(vqn.mapToGlobal(QPoint(10, 10)));
            EXPECT_TRUE(EsperarHasta([&] { return menu->isVisible(); })) << nombre;
            menu->hide();
        }
        EXPECT_TRUE(vqn.Opcion(QStringLiteral("Empresas1"))->isEnabled());
        EXPECT_FALSE(vqn.Opcion(QStringLiteral("ListDoc1"))->isEnabled()) << "no company yet";

        // A repetition recorded from a menu item, and repeated with F3.
        vqn.PrimeraEmpresaAbierta();
        vqn.Opcion(QStringLiteral("ListDoc1"))->trigger();
        EXPECT_EQ(vqn.Opcion(QStringLiteral("Repetirlaltimaopcin1"))->text().toStdString(),
                  "&Repetir la última opción (Listados / Listado de documentos...)");
        PulsarF3(&vqn);
        EXPECT_EQ(mostrado, 2);

        // The files band hidden through the bands' pop-up menu.
        std::unique_ptr<QMenu> popup(vqn.createPopupMenu());
        popup->actions().last()->trigger();
        EXPECT_TRUE(vqn.BarraDeFicheros()->isHidden());
    };
    reloj.start();
    const int codigo = EjecutarQuantoria();
    EXPECT_EQ(codigo, 0);
    // Not a check: the figure is for people (the splash is polled every 10 ms).
    std::printf("Quantoria: ventana principal mostrada %lld ms después de empezar\n",
                static_cast<long long>(hastaLaVentana));

    EXPECT_EQ(estados.join(u'|').toStdString(),
              "Iniciando Quantoria...|...creando ventana principal...|...leyendo la "
              "configuración...|...organizando estructura de datos...|...iniciando "
              "ventanas...|...ejecutando.");
    EXPECT_EQ(estadosAlAbrirEmpresas.size(), 5) << "the companies window opens at its stage";
    EXPECT_TRUE(empresaCreada) << "EMPRESA is made from its template before";
    EXPECT_TRUE(QFile::exists(instalacion.Raiz() + QStringLiteral("EMPRESA.DBF")));
    EXPECT_EQ(TVQN::VQN(), nullptr);
    EXPECT_EQ(DM1, nullptr);

    const text::IniFile ini(instalacion.Ini());
    EXPECT_EQ(ini.readString(QStringLiteral("General"), QStringLiteral("Directorio de red")),
              instalacion.Raiz());
    EXPECT_EQ(ini.readString(QStringLiteral("Barra de Herramientas"), QStringLiteral("Etiquetas")),
              QStringLiteral("No"));
    EXPECT_TRUE(ini.readString(QStringLiteral("Barra de Herramientas"), QStringLiteral("_Banda1"))
                    .startsWith(QStringLiteral("Herramientas,Visible,Sigue,")));
    EXPECT_TRUE(ini.readString(QStringLiteral("Barra de Herramientas"), QStringLiteral("_Banda2"))
                    .startsWith(QStringLiteral("Ficheros,Oculta,Sigue,")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("General"), QStringLiteral("Sugerencias largo")))
        << "the program's settings are written back at the end";

    // The next start reads the layout the last one saved.
    bool oculta = false;
    Guion otro;
    otro.enLaVentana = [&](TVQN &vqn) { oculta = vqn.BarraDeFicheros()->isHidden(); };
    EXPECT_EQ(EjecutarQuantoria(), 0);
    EXPECT_TRUE(oculta);
}

TEST_F(Arranque, ANewUserIsWelcomedCreatesACompanyAndOpensIt)
{
    RegistrarEmpresas();
    pruebas::CapturaMensajes mensajes;
    QString abierta, titulo;
    QStringList tablas;
    Guion guion;
    guion.enLaVentana = [&](TVQN &vqn) {
        TVEmpresas *v = VentanaEmpresas();
        ASSERT_NE(v, nullptr) << "the companies window opens at start-up";
        CuandoVisible(v->EdEmp, [v] {
            TEdEmp &e = *v->EdEmp;
            const auto teclear = [](db::DBEdit *edit, const QString &texto) {
                QTest::keyClicks(edit, texto);
                edit->commit();
            };
            teclear(e.EditNOMBRE, QStringLiteral("Mi empresa"));
            teclear(e.EditDIRECCION, QStringLiteral("Calle Mayor 1"));
            teclear(e.EditCIUDAD, QStringLiteral("50001 Zaragoza"));
            teclear(e.EditCIF, QStringLiteral("12345678"));
            teclear(e.EditACTIVIDAD1, QStringLiteral("Comercio"));
            e.BtnAceptar->click();
        });
        v->Insertar();
        // The notice about sizes and colours of the first opening, read and closed.
        CuandoModal<TVAvi>([](TVAvi &aviso) { aviso.Button1->click(); });
        v->Seleccionar();
        abierta = EmpresaCodigo;
        titulo = vqn.windowTitle();
        tablas = QDir(DirDatos).entryList({QStringLiteral("*.DBF")}, QDir::Files);
    };
    EXPECT_EQ(EjecutarQuantoria(), 0);
    ASSERT_FALSE(mensajes.textos.isEmpty());
    EXPECT_EQ(mensajes.textos[0], TextoBienvenida());
    EXPECT_EQ(abierta, QStringLiteral("00001"));
    EXPECT_EQ(titulo, QStringLiteral("Quantoria - [00001: Mi empresa]"));
    EXPECT_TRUE(tablas.contains(QStringLiteral("CLIENTE.DBF"))) << tablas.join(u' ').toStdString();
}

TEST_F(Arranque, AMissingCompaniesTemplateShowsItsMessageAndEndsWithNoWindowLeft)
{
    ASSERT_TRUE(QFile::remove(instalacion.Raiz() + QStringLiteral("EMPRESA._BF")));
    QStringList mensajes;
    ManejadorMensajesTemporal manejador([&](const PeticionMensaje &p) {
        mensajes << p.texto;
        return mrOk;
    });
    Guion guion; // never reaches the splash's button
    EXPECT_EQ(EjecutarQuantoria(), 1);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].startsWith(
        QStringLiteral("Ha sido imposible localizar una instalación válida en el servidor")))
        << mensajes[0].toStdString();
    EXPECT_EQ(TVQN::VQN(), nullptr);
    EXPECT_EQ(TVAcerca::Splash(), nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
}

TEST_F(Arranque, ADataRootOnAWindowsShareIsRefusedWithItsMessageAndGetsNoFile)
{
    const QString raiz = QFileInfo(instalacion.Raiz()).canonicalFilePath();
    const QStringList antes = QDir(raiz).entryList(QDir::Files | QDir::Hidden);
    db::SimulatedFileSystem smb(raiz, 0xFF534D42); // cifs
    QStringList mensajes;
    ManejadorMensajesTemporal manejador([&](const PeticionMensaje &p) {
        mensajes << p.texto;
        return mrOk;
    });
    Guion guion; // never reaches the splash's button
    EXPECT_EQ(EjecutarQuantoria(), 1);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].contains(QStringLiteral("\"%1\"").arg(raiz)) &&
                mensajes[0].contains(QStringLiteral("SMB/CIFS")))
        << mensajes[0].toStdString();
    EXPECT_EQ(TVQN::VQN(), nullptr);
    EXPECT_EQ(TVAcerca::Splash(), nullptr);
    EXPECT_EQ(QDir(raiz).entryList(QDir::Files | QDir::Hidden), antes);
}

TEST_F(Arranque, AnUnreachableDataRootEndsBeforeAnyWindow)
{
    {
        text::IniFile ini(instalacion.Ini());
        ini.writeString(QStringLiteral("General"), QStringLiteral("Directorio de red"),
                        instalacion.Ruta(QStringLiteral("no-existe")));
        ASSERT_TRUE(ini.updateFile());
    }
    QStringList mensajes;
    ManejadorMensajesTemporal manejador([&](const PeticionMensaje &p) {
        mensajes << p.texto;
        return mrOk;
    });
    EXPECT_EQ(EjecutarQuantoria(), 1);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].startsWith(QStringLiteral("La carpeta de red ")))
        << mensajes[0].toStdString();
    EXPECT_EQ(TVAcerca::Splash(), nullptr);
    EXPECT_EQ(TVQN::VQN(), nullptr);
}

TEST_F(Arranque, ASecondStartBringsTheRunningCopyForwardAndEnds)
{
    TInstanciaUnica primera;
    ASSERT_FALSE(primera.ActivarInstanciaPrevia(TituloAplicacion, true));
    int pedidas = 0;
    QObject::connect(&primera, &TInstanciaUnica::activacionPedida, [&] { ++pedidas; });
    const QByteArray antes = [&] {
        QFile f(instalacion.Ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_EQ(EjecutarQuantoria(), 0);
    EXPECT_TRUE(EsperarHasta([&] { return pedidas == 1; }));
    EXPECT_EQ(TVQN::VQN(), nullptr);
    QFile f(instalacion.Ini());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes) << "the running copy owns the program INI";
}

} // namespace
