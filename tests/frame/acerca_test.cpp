// The about box and the workstation update check at start-up.
#include "frame/acerca.h"

#include "core/empresaini.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/version.h"
#include "tests/comun/aplicacion_widgets.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(TVAcerca, AsTheAboutBoxShowsVersionEditionAndItsButton)
{
    AplicacionDeWidgets();
    TVAcerca acerca;
    EXPECT_FALSE(acerca.EsPresentacion());
    EXPECT_EQ(acerca.LabelVersion()->text(), QStringLiteral("ver 5.0.0"));
    EXPECT_EQ(acerca.findChild<QLabel *>(QStringLiteral("LD1"))->text(),
              QStringLiteral("Versión Red"));
    EXPECT_EQ(acerca.size(), QSize(454, 248));
    QTimer::singleShot(0, &acerca, [&] {
        EXPECT_TRUE(acerca.BotonAceptar()->isVisible());
        EXPECT_EQ(TVAcerca::Splash(), nullptr) << "the about box runs no start-up";
        acerca.BotonAceptar()->click();
    });
    acerca.exec();
}

TEST(ActualizarPuesto, AWorkstationIsToldWhenTheServersInstallationIsNewer)
{
    QTemporaryDir raiz;
    DirRed = raiz.path() + u'/';
    const TVersion local = VersionPrograma();
    struct Caso {
        TVersion servidor;
        bool servidorEsEste;
        bool aviso;
    };
    const Caso casos[] = {
        {{local.Mayor, local.Menor + 1, 0}, false, true},
        {{local.Mayor, local.Menor, local.Revision + 1}, false, true},
        {local, false, false},
        {{local.Mayor + 1, 0, 0}, false, false},
        {{local.Mayor, local.Menor + 1, 0}, true, false}, // the server itself never checks
    };
    for (const Caso &c : casos) {
        QFile f(raiz.filePath(FicheroVersionRaiz));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(TextoVersionRaiz(c.servidor));
        f.close();
        FijarEsServidor([&] { return c.servidorEsEste; });
        QStringList mensajes;
        ManejadorMensajesTemporal manejador([&](const PeticionMensaje &p) {
            mensajes << p.texto;
            return mrOk;
        });
        ActualizarPuesto();
        ASSERT_EQ(mensajes.size(), c.aviso ? 1 : 0) << c.servidor.Menor;
        if (c.aviso) {
            EXPECT_TRUE(mensajes[0].startsWith(
                QStringLiteral(
                    "Quantoria ha sido actualizado en el Servidor a la versión %1.%2.%3.")
                    .arg(c.servidor.Mayor)
                    .arg(c.servidor.Menor)
                    .arg(c.servidor.Revision)));
        }
    }
}

} // namespace
