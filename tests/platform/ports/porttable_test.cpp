#include "platform/ports/porttable.h"
#include "platform/ports/serialmode.h"

#include "platform/text/inifile.h"

#include <gtest/gtest.h>

namespace {

TEST(PortTable, DefaultsMapTheFourSerialAndParallelPorts)
{
    const ports::PortTable t;
    const struct {
        const char *nombre;
        const char *dispositivo;
    } casos[] = {
        {"COM1", "/dev/ttyS0"}, {"com4", "/dev/ttyS3"}, {"LPT1", "/dev/lp0"}, {"Lpt4", "/dev/lp3"}};
    for (const auto &c : casos) {
        const ports::PortEntry *e = t.find(QString::fromLatin1(c.nombre));
        ASSERT_NE(e, nullptr) << c.nombre;
        EXPECT_EQ(e->device, QString::fromLatin1(c.dispositivo));
        EXPECT_TRUE(e->mode.isEmpty());
    }
    for (const char *fuera : {"COM5", "LPT0", "PRN", "/etc/passwd", "", "COM1:"})
        EXPECT_EQ(t.find(QString::fromLatin1(fuera)), nullptr) << fuera;
}

TEST(PortTable, TheProgramIniChangesDevicesAddsNamesAndGivesModes)
{
    const text::IniFile ini = text::IniFile::fromText(
        QStringLiteral("[Puertos]\nCOM1=/dev/ttyUSB0\nCOM1:=9600,n,8,1\nCOM5=/dev/ttyACM0\n"
                       "COM5:= 19200,e,7,2 \nLPT2=relative/file\nLPT3:=9600,n,8,1\n"
                       "COM9:=4800,n,8,1\n"));
    const ports::PortTable t = ports::PortTable::fromIni(ini);
    EXPECT_EQ(t.find(QStringLiteral("COM1"))->device, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(t.find(QStringLiteral("COM1"))->mode, QStringLiteral("9600,n,8,1"));
    EXPECT_EQ(t.find(QStringLiteral("COM5"))->device, QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(t.find(QStringLiteral("COM5"))->mode, QStringLiteral("19200,e,7,2"));
    // A device that is not an absolute path is ignored.
    EXPECT_EQ(t.find(QStringLiteral("LPT2"))->device, QStringLiteral("/dev/lp1"));
    // A mode alone does not make a name a port.
    EXPECT_EQ(t.find(QStringLiteral("COM9")), nullptr);
}

TEST(SerialMode, ModeStringsReadOrAreRefusedWithTheirReason)
{
    const struct {
        const char *texto;
        bool valido;
        int baud;
        char paridad;
        int datos;
        int parada;
        char flujo;
        const char *motivo;
    } casos[] = {
        {"9600,n,8,1", true, 9600, 'n', 8, 1, 0, ""},
        {"96,N,8,1", true, 9600, 'n', 8, 1, 0, ""},
        {"19,e,7,2", true, 19200, 'e', 7, 2, 0, ""},
        {"115200,o,8,1,p", true, 115200, 'o', 8, 1, 'p', ""},
        {"9600,n,8,1,x", true, 9600, 'n', 8, 1, 'x', ""},
        {"2400", true, 2400, 0, 0, 0, 0, ""}, // the rest stays as the device has it
        {"baud=1200 parity=e data=7 stop=2", true, 1200, 'e', 7, 2, 0, ""},
        {"9601,n,8,1", false, 0, 0, 0, 0, 0, "la velocidad 9601 no es válida"},
        {"9600,z,8,1", false, 0, 0, 0, 0, 0, "la paridad z no es válida"},
        {"9600,n,9,1", false, 0, 0, 0, 0, 0, "los bits de datos 9 no son válidos"},
        {"9600,n,8,3", false, 0, 0, 0, 0, 0, "los bits de parada 3 no son válidos"},
        {"9600,n,8,1,r", false, 0, 0, 0, 0, 0, "el control de flujo r no es válido"},
        {"9600,n,8,1,x,1", false, 0, 0, 0, 0, 0, "sobran partes"},
        {"speed=9600", false, 0, 0, 0, 0, 0, "no se reconoce"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        QString motivo;
        const auto m = ports::parseSerialMode(QString::fromLatin1(c.texto), &motivo);
        ASSERT_EQ(m.has_value(), c.valido) << qPrintable(motivo);
        if (!m) {
            EXPECT_TRUE(motivo.contains(QString::fromUtf8(c.motivo))) << qPrintable(motivo);
            continue;
        }
        EXPECT_EQ(m->baud, c.baud);
        EXPECT_EQ(m->parity, c.paridad);
        EXPECT_EQ(m->dataBits, c.datos);
        EXPECT_EQ(m->stopBits, c.parada);
        EXPECT_EQ(m->handshake, c.flujo);
    }
}

} // namespace
