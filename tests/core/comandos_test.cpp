/*
 * Checks both directions between a string of bytes and its text form, in which decimal numbers and
 * quoted runs are joined by plus signs. CodificarComando is compared with exact texts and
 * DecodificarComando with exact bytes. Malformed texts must give false, an emptied result and a
 * single error message, which CapturaMensajes collects for the comparison. A round trip over the
 * 256 byte values ties the two functions together, and the last test covers the length limit.
 */
#include "core/comandos.h"

#include "tests/comun/captura_mensajes.h"

#include "tests/qt_printers.h"

#include <gtest/gtest.h>

namespace {

const QString kAyuda =
    QStringLiteral("\rPuede emplear la ayuda para averiguar cómo escribir el comando.");

// Takes integers so that zeros can appear inside the array; a QByteArray built from a plain
// literal would stop at the first one.
QByteArray bytesDe(std::initializer_list<int> valores)
{
    QByteArray b;
    for (int v : valores)
        b.append(char(v));
    return b;
}

TEST(Comandos, CodificarComandoWritesBytesAsTheirText)
{
    struct Case {
        QByteArray bytes;
        const char *texto;
    };
    // Bytes 32 to 126 are written inside quotes, except 39, the quote itself, which would close
    // the run and so goes as a number. That is why A'B becomes three parts.
    const Case cases[] = {
        {bytesDe({27, 112, 0}), "27+'p'+0"},
        {QByteArray("ABC"), "'ABC'"},
        {QByteArray("A'B"), "'A'+39+'B'"},
        {QByteArray(), ""},
        {bytesDe({27, 112, 0, 25, 250}), "27+'p'+0+25+250"},
        {bytesDe({27, 112, 0, 60, 240}), "27+'p'+0+'<'+240"},
        {bytesDe({127, 31, 32, 126}), "127+31+' ~'"},
        {bytesDe({39}), "39"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodificarComando(c.bytes), QString::fromUtf8(c.texto)) << c.texto;
}

TEST(Comandos, DecodificarComandoReadsEveryValidForm)
{
    struct Case {
        const char *texto;
        QByteArray bytes;
    };
    // Reading accepts more than writing produces: an empty pair of quotes adds no bytes, and
    // leading zeros are allowed.
    const Case cases[] = {
        {"", QByteArray()},
        {"27+'p'+0+25+250", bytesDe({27, 112, 0, 25, 250})},
        {"''", QByteArray()},
        {"''+7", bytesDe({7})},
        {"'a b+c'", QByteArray("a b+c")},
        {"255", bytesDe({255})},
        {"0007", bytesDe({7})},
        {"'ñ'", bytesDe({0xF1})}, // Windows-1252
        {"27+'p'+0+'<'+240", bytesDe({27, 112, 0, 60, 240})},
    };
    pruebas::CapturaMensajes mensajes;
    for (const auto &c : cases) {
        // Starts with other content to show that the result replaces it, also when the text is
        // empty.
        QByteArray bytes("basura");
        EXPECT_TRUE(DecodificarComando(QString::fromUtf8(c.texto), bytes)) << c.texto;
        EXPECT_EQ(bytes, c.bytes) << c.texto;
    }
    EXPECT_TRUE(mensajes.textos.isEmpty());
}

TEST(Comandos, DecodificarComandoRefusesAMalformedTextWithItsMessage)
{
    struct Case {
        const char *texto;
        const char *mensaje;
    };
    // Blanks are refused outside quotes, and a doubled quote is not an escape. The twenty-digit
    // number does not fit in 64 bits and must still be reported as above 255.
    const Case cases[] = {
        {"27+", "Comando sin terminar."},    {"27+a", "Comando sin terminar."},
        {"'abc", "Faltan comillas."},        {"27+'", "Faltan comillas."},
        {"27 + 1", "Comando no válido."},    {" 27", "Comando no válido."},
        {"+27", "Comando no válido."},       {"27++1", "Comando no válido."},
        {"'a'b", "Comando no válido."},      {"'a'7", "Comando no válido."},
        {"27'a'", "Comando no válido."},     {"'it''s'", "Comando no válido."},
        {"256", "Número superior a 255."},   {"1+99999999999999999999", "Número superior a 255."},
        {"300+1", "Número superior a 255."},
    };
    for (const auto &c : cases) {
        pruebas::CapturaMensajes mensajes;
        QByteArray bytes("basura");
        EXPECT_FALSE(DecodificarComando(QString::fromUtf8(c.texto), bytes)) << c.texto;
        EXPECT_TRUE(bytes.isEmpty()) << c.texto;
        // An ASSERT, because the checks below read element 0.
        ASSERT_EQ(mensajes.peticiones.size(), 1) << c.texto;
        EXPECT_EQ(mensajes.textos[0], QString::fromUtf8(c.mensaje) + kAyuda) << c.texto;
        EXPECT_EQ(mensajes.peticiones[0].tipo, mtError);
    }
}

TEST(Comandos, EveryByteRoundTrips)
{
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos.append(char(b));
    QByteArray leidos;
    // The limit of 1000 leaves room for the 256 bytes.
    EXPECT_TRUE(DecodificarComando(CodificarComando(todos), leidos, 1000));
    EXPECT_EQ(leidos, todos);
}

TEST(Comandos, TheMaximumLengthCutsTheBytes)
{
    QByteArray bytes;
    // The text stands for seven bytes. Those beyond the limit of 4 are dropped, and the call still
    // succeeds.
    EXPECT_TRUE(DecodificarComando(u"'abcdef'+7"_qs, bytes, 4));
    EXPECT_EQ(bytes, QByteArray("abcd"));
}

} // namespace
