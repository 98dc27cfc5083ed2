#include "aplicacion_widgets.h"
#include "captura_mensajes.h"
#include "pty_prueba.h"

#include "core/estado.h"
#include "documents/visorcliente.h"

#include <gtest/gtest.h>

namespace {

using pruebas::ParPty;
using pruebas::TablaPuertosDePrueba;

class VisorEnPty {
public:
    explicit VisorEnPty(const char *formato)
    {
        AplicacionDeWidgets();
        tabla.Asignar(QStringLiteral("COM2"), pty.ruta(), QStringLiteral("9600,n,8,1"));
        OpcionesDM.Visor =
            TVisorCliente{true, QStringLiteral("COM2"), QString::fromLatin1(formato)};
    }
    ParPty pty;
    TablaPuertosDePrueba tabla;
};

QByteArray Bytes(const char *texto) { return QByteArray(texto); }

TEST(TVisor, LinesAreLaidOutByteForByte)
{
    const struct {
        const char *formato;
        const char *i1, *d1, *i2, *d2;
        QByteArray esperado;
        const char *por_que;
    } casos[] = {
        {"2 x 20", "Total", "", "", "12.345,67 E",
         Bytes("\fTotal               ") + "         12.345,67 E",
         "a total on the right of the second line"},
        {"2 x 20", "Una descripción larguísima", "9,99", "", "",
         Bytes("\fUna descripci\xA2n 9,99") + QByteArray(20, ' '),
         "a long left text is cut to leave one blank; the accent in CP850"},
        {"2 x 40", "Entrega", "50,00", "Cambio", "7,26",
         Bytes("\fEntrega") + QByteArray(28, ' ') + "50,00" + "Cambio" + QByteArray(30, ' ') +
             "7,26",
         "lines of forty characters"},
        {"2x20", "Nueva venta", "", "", "", Bytes("\fNueva venta") + QByteArray(69, ' '),
         "any other format is two lines of forty"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por_que);
        VisorEnPty v(c.formato);
        pruebas::CapturaMensajes mensajes;
        Visor().MostrarLineas(QString::fromUtf8(c.i1), QString::fromUtf8(c.d1),
                              QString::fromUtf8(c.i2), QString::fromUtf8(c.d2));
        EXPECT_EQ(v.pty.Leer(), c.esperado);
        EXPECT_TRUE(mensajes.textos.isEmpty());
    }
}

TEST(TVisor, AnArticleShowsItsAmountWithVATAtTheRightEnd)
{
    const struct {
        bool ivaIncluido, euros;
        double iva, descuento, precio, cantidad;
        QByteArray esperado; // empty: nothing sent
        const char *por_que;
    } casos[] = {
        {false, true, 21, 0, 2.00, 3,
         Bytes("\fArt\xA1"
               "culo") +
             QByteArray(22, ' ') + "  x3  7,26",
         "quantity 3 at 2,00 plus 21 %"},
        {false, true, 21, 0, 2.00, 1,
         Bytes("\fArt\xA1"
               "culo") +
             QByteArray(26, ' ') + "  2,42",
         "quantity 1 shows no multiplier"},
        {false, true, 21, 0, 2.00, -1,
         Bytes("\fArt\xA1"
               "culo") +
             QByteArray(25, ' ') + "  -2,42",
         "a returned unit shows no multiplier either"},
        {true, true, 21, 10, 12.10, 1,
         Bytes("\fArt\xA1"
               "culo") +
             QByteArray(25, ' ') + "  10,89",
         "VAT-included price, 10 % off: the net back to gross"},
        {false, false, 16, 0, 1000, 2,
         Bytes("\fArt\xA1"
               "culo") +
             QByteArray(21, ' ') + "  x2  2.320",
         "pesetas round to whole units"},
        {false, true, 21, 100, 5.00, 1, QByteArray(), "an amount of 0 leaves the display as it is"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por_que);
        VisorEnPty v("2 x 20");
        Visor().MostrarArticulo(QStringLiteral("Artículo"), c.ivaIncluido, c.euros, c.iva,
                                c.descuento, c.precio, c.cantidad);
        const QByteArray llegado = v.pty.Leer();
        EXPECT_EQ(llegado, c.esperado);
        if (!c.esperado.isEmpty()) {
            EXPECT_EQ(llegado.size(), 41);
        }
    }
}

TEST(TVisor, TheTextIsCutTo255CharactersWithItsFormFeed)
{
    VisorEnPty v("2 x 40");
    Visor().Mostrar(QString(300, QLatin1Char('a')));
    EXPECT_EQ(v.pty.Leer(), Bytes("\f") + QByteArray(254, 'a'));
}

TEST(TVisor, AnUnpluggedDisplayGivesOneMessagePerAttemptNamingThePortAndTheSaleGoesOn)
{
    AplicacionDeWidgets();
    TablaPuertosDePrueba tabla;
    tabla.Asignar(QStringLiteral("COM3"), QStringLiteral("/nonexistent/ttyUSB7"));
    OpcionesDM.Visor = TVisorCliente{true, QStringLiteral("COM3"), QStringLiteral("2 x 20")};
    pruebas::CapturaMensajes mensajes;
    Visor().Mostrar(QStringLiteral("Nueva venta"));
    Visor().MostrarLineas(QStringLiteral("Total"), QString(), QString(), QStringLiteral("1,00"));
    ASSERT_EQ(mensajes.textos.size(), 2);
    for (const QString &t : mensajes.textos) {
        EXPECT_TRUE(t.startsWith(QStringLiteral("Error al escribir en el visor de cliente.")));
        EXPECT_TRUE(t.contains(QStringLiteral("COM3"))) << qPrintable(t);
    }
}

TEST(TVisor, SerialSettingsTheDisplayRefusesAreReportedNamingThePort)
{
    AplicacionDeWidgets();
    TablaPuertosDePrueba tabla;
    tabla.Asignar(QStringLiteral("COM1"), QStringLiteral("/dev/null"),
                  QStringLiteral("9600,n,8,1"));
    OpcionesDM.Visor = TVisorCliente{true, QStringLiteral("COM1"), QStringLiteral("2 x 20")};
    pruebas::CapturaMensajes mensajes;
    Visor().Mostrar(QStringLiteral("Total"));
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_TRUE(mensajes.textos[0].contains(
        QStringLiteral("El puerto COM1 no admite la configuración \"9600,n,8,1\"")))
        << qPrintable(mensajes.textos[0]);
}

} // namespace
