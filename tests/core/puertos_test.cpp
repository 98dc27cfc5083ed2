#include "aplicacion_prueba.h"
#include "pty_prueba.h"

#include "core/puertos.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using pruebas::ParPty;
using pruebas::TablaPuertosDePrueba;

TEST(Puertos, BytesArriveExactlyWithoutLineFeedTranslation)
{
    AplicacionDePrueba();
    ParPty pty;
    ASSERT_TRUE(pty.valido());
    TablaPuertosDePrueba tabla;
    tabla.Asignar(QStringLiteral("COM1"), pty.ruta());
    QByteArray todos;
    for (int i = 0; i < 256; ++i)
        todos.append(char(i));
    todos.append("\r\n\n");
    {
        TPuertoAbierto abierto(QStringLiteral("COM1"), QStringLiteral("Prueba"), false);
        EscribirPuerto(todos);
        EXPECT_FALSE(PuertoCancelado());
    }
    EXPECT_EQ(pty.Leer(), todos);
}

TEST(Puertos, AnEmptyNameOpensTheFirstParallelPort)
{
    AplicacionDePrueba();
    ParPty pty;
    TablaPuertosDePrueba tabla;
    tabla.Asignar(QStringLiteral("LPT1"), pty.ruta());
    {
        TPuertoAbierto abierto(QString(), QStringLiteral("Prueba"), false);
        EscribirPuerto("hola");
    }
    EXPECT_EQ(pty.Leer(), QByteArray("hola"));
}

TEST(Puertos, TheModeStringOfASerialPortReachesTheLine)
{
    AplicacionDePrueba();
    // A pseudo-terminal keeps the speed and the stop bits; it stays at 8 bits without parity.
    struct Caso {
        const char *nombre;
        const char *modo;
        speed_t velocidad;
        bool dosParadas;
    } casos[] = {
        {"COM1", "9600,n,8,1", B9600, false},
        {"COM2", "19200,n,8,2", B19200, true},
        {"com1", "96,n,8,1", B9600, false}, // lower case is serial too
        {"COM3", "baud=4800 parity=n data=8 stop=2", B4800, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.modo);
        ParPty pty;
        pty.FijarVelocidad(B1200);
        TablaPuertosDePrueba tabla;
        tabla.Asignar(QString::fromLatin1(c.nombre), pty.ruta(), QString::fromLatin1(c.modo));
        TPuertoAbierto abierto(QString::fromLatin1(c.nombre), QStringLiteral("Prueba"), false);
        const termios t = pty.Ajustes();
        EXPECT_EQ(cfgetospeed(&t), c.velocidad);
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.dosParadas);
    }
}

TEST(Puertos, NoModeStringLeavesTheLineAsItWas)
{
    AplicacionDePrueba();
    ParPty pty;
    pty.FijarVelocidad(B2400);
    TablaPuertosDePrueba tabla;
    tabla.Asignar(QStringLiteral("COM1"), pty.ruta());
    TPuertoAbierto abierto(QStringLiteral("COM1"), QStringLiteral("Prueba"), false);
    const termios t = pty.Ajustes();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B2400));
}

TEST(Puertos, APortThatCannotBeUsedIsRefusedNamingItAndNothingIsWrittenAfter)
{
    AplicacionDePrueba();
    struct Caso {
        const char *nombre;
        QString dispositivo; // empty: not in the table
        const char *modo;
        const char *mensaje;
    } casos[] = {
        {"COM7", QString(), "", "El puerto COM7 no está asignado a ningún dispositivo"},
        {"LPT9", QString(), "", "El puerto LPT9 no está asignado"},
        {"COM2", QStringLiteral("/nonexistent/ttyQ9"), "", "No se puede abrir el puerto COM2"},
        {"COM3", QStringLiteral("/dev/null"), "9600,n,8,1",
         "El puerto COM3 no admite la configuración \"9600,n,8,1\""},
        {"COM4", QStringLiteral("@pty"), "9601,n,8,1",
         "El puerto COM4 no admite la configuración \"9601,n,8,1\": la velocidad 9601"},
        {"COM4", QStringLiteral("@pty"), "9600,q,8,1", "la paridad q no es válida"},
        {"COM4", QStringLiteral("@pty"), "19200,e,7,1",
         "El puerto COM4 no admite la configuración \"19200,e,7,1\": el dispositivo no admite"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensaje);
        ParPty previo, destino;
        TablaPuertosDePrueba tabla;
        tabla.Asignar(QStringLiteral("LPT1"), previo.ruta());
        if (!c.dispositivo.isEmpty())
            tabla.Asignar(QString::fromLatin1(c.nombre),
                          c.dispositivo == QLatin1String("@pty") ? destino.ruta() : c.dispositivo,
                          QString::fromLatin1(c.modo));
        AbrirPuerto(QStringLiteral("LPT1"), QStringLiteral("Prueba"), false);
        try {
            AbrirPuerto(QString::fromLatin1(c.nombre), QStringLiteral("Prueba"), false);
            ADD_FAILURE() << "opened";
        } catch (const EPuerto &e) {
            EXPECT_TRUE(e.mensaje().contains(QString::fromUtf8(c.mensaje)))
                << qPrintable(e.mensaje());
        }
        EXPECT_EQ(VentanaPuerto(), nullptr);
        EscribirPuerto("no");
        CerrarPuerto();
        EXPECT_TRUE(previo.Leer(50).isEmpty());
        EXPECT_TRUE(destino.Leer(50).isEmpty());
    }
}

TEST(Puertos, AnUnreadPortShowsItsWindowAndCancelarDropsTheRest)
{
    AplicacionDePrueba();
    ParPty pty;
    TablaPuertosDePrueba tabla;
    tabla.Asignar(QStringLiteral("COM1"), pty.ruta());
    const QByteArray mucho(4 * 1024 * 1024, 'x');
    bool vista = false;
    QString titulo;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget *v = VentanaPuerto();
        if (v && v->isVisible() && !vista) {
            vista = true;
            titulo = v->windowTitle();
            v->findChild<QPushButton *>()->click();
        }
    });
    vigia.start(50);
    AbrirPuerto(QStringLiteral("COM1"), QStringLiteral("Imprimiendo"), false);
    ASSERT_NE(VentanaPuerto(), nullptr);
    EXPECT_FALSE(VentanaPuerto()->isVisible());
    EscribirPuerto(mucho);
    EXPECT_TRUE(vista);
    EXPECT_EQ(titulo, QStringLiteral("Imprimiendo (COM1)"));
    EXPECT_TRUE(PuertoCancelado());
    EscribirPuerto("despues"); // nothing once cancelled
    CerrarPuerto();
    const QByteArray llegado = pty.Leer();
    EXPECT_GT(llegado.size(), 0);
    EXPECT_LT(llegado.size(), mucho.size());
    EXPECT_EQ(llegado, QByteArray(llegado.size(), 'x'));

    // The next opening clears the flag.
    AbrirPuerto(QStringLiteral("COM1"), QStringLiteral("Imprimiendo"), false);
    EXPECT_FALSE(PuertoCancelado());
    EscribirPuerto("ok");
    CerrarPuerto();
    EXPECT_EQ(pty.Leer(), QByteArray("ok"));
}

TEST(Puertos, TheWindowShowsAtOnceWhenAsked)
{
    AplicacionDePrueba();
    ParPty pty;
    TablaPuertosDePrueba tabla;
    tabla.Asignar(QStringLiteral("LPT2"), pty.ruta());
    TPuertoAbierto abierto(QStringLiteral("LPT2"), QStringLiteral("Visor de cliente"), true);
    ASSERT_NE(VentanaPuerto(), nullptr);
    EXPECT_TRUE(VentanaPuerto()->isVisible());
    EXPECT_EQ(VentanaPuerto()->windowTitle(), QStringLiteral("Visor de cliente (LPT2)"));
}

} // namespace
