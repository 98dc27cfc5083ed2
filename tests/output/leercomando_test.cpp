/*
 * Checks the text notation of printer commands in both directions: CodificarComando writes bytes
 * as text and LeerComando reads them back. Further tables hold texts that only the reader takes,
 * texts longer than the caller's maximum and texts it must refuse. A CapturaMensajes stands by
 * during the reading, so its list shows whether a message was asked for: none for a good text, one
 * for a bad one.
 */
#include "output/edprocs.h"

#include "core/comandos.h"
#include "core/mensajes.h"
#include "tests/comun/captura_mensajes.h"

#include <gtest/gtest.h>

namespace {

QByteArray Bytes(std::initializer_list<int> valores)
{
    QByteArray b;
    for (int v : valores)
        b.append(char(v));
    return b;
}

} // namespace

TEST(LeerComando, BytesComeBackFromTheirText)
{
    // The table marks the ends of the quoted range: 32 and 126 come out inside quotes, while 31
    // and 127 stay numbers.
    struct Caso {
        QByteArray bytes;
        const char *texto; // what the writer gives for them
    } casos[] = {
        {Bytes({27, 112, 0, 25, 250}), "27+'p'+0+25+250"},
        {Bytes({27, 112, 0, '<', 240}), "27+'p'+0+'<'+240"},
        {Bytes({27, 64}), "27+'@'"},
        {QByteArray("ABC"), "'ABC'"},
        {Bytes({'A', 39, 'B'}), "'A'+39+'B'"}, // a quote only as its number
        {Bytes({0}), "0"},
        {Bytes({255, 127, 31, 32, 126}), "255+127+31+' ~'"},
        {Bytes({13, 10, 9, 12, 7, 8}), "13+10+9+12+7+8"},
        {QByteArray(), ""},
    };
    pruebas::CapturaMensajes buzon;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        const QString texto = CodificarComando(c.bytes);
        EXPECT_EQ(texto, QString::fromLatin1(c.texto));
        // The old content shows that the reader replaces what the array held; the empty text must
        // leave it empty, not untouched.
        QByteArray leidos("basura");
        EXPECT_TRUE(LeerComando(texto, leidos, 255));
        EXPECT_EQ(leidos, c.bytes);
    }
    EXPECT_TRUE(buzon.peticiones.isEmpty());
}

TEST(LeerComando, ReadsValidTextsTheWriterNeverGives)
{
    struct Caso {
        const char *texto;
        QByteArray bytes;
    } casos[] = {
        {"''", QByteArray()}, // an empty quoted text
        {"''+7", Bytes({7})},     {"'a'+'b'", QByteArray("ab")},  {"007", Bytes({7})},
        {"'+'", QByteArray("+")}, {"' 27 '", QByteArray(" 27 ")}, // blanks are allowed inside quotes
        {"'ñ'", Bytes({0xF1})}, // quoted characters are Windows-1252 bytes
    };
    pruebas::CapturaMensajes buzon;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        QByteArray leidos;
        // Decoded as UTF-8 so that "ñ" is one character, which then gives the single byte 0xF1.
        EXPECT_TRUE(LeerComando(QString::fromUtf8(c.texto), leidos, 255));
        EXPECT_EQ(leidos, c.bytes);
    }
    EXPECT_TRUE(buzon.peticiones.isEmpty());
}

TEST(LeerComando, CutsAtTheCallersMaximum)
{
    pruebas::CapturaMensajes buzon;
    QByteArray leidos;
    // 25 bytes, of which a text format keeps 20.
    ASSERT_TRUE(LeerComando(QStringLiteral("'ABCDEFGHIJKLMNOPQRSTUVWXY'"), leidos, 20));
    EXPECT_EQ(leidos, QByteArray("ABCDEFGHIJKLMNOPQRST"));
    // The maximum counts bytes of the result, not characters of the text: 27 takes one of the 20,
    // the letters A to S the other 19, and the closing 13 is dropped without a message.
    ASSERT_TRUE(LeerComando(QStringLiteral("27+'ABCDEFGHIJKLMNOPQRSTUVW'+13"), leidos, 20));
    EXPECT_EQ(leidos, Bytes({27}) + QByteArray("ABCDEFGHIJKLMNOPQRS"));
    EXPECT_TRUE(buzon.peticiones.isEmpty());
}

TEST(LeerComando, AMalformedTextGivesNoBytesAndSaysSo)
{
    struct Caso {
        const char *texto;
        const char *error;
    } casos[] = {
        {"27+", "Comando sin terminar"},
        {"27+A", "Comando sin terminar"},
        {"'abc", "Faltan comillas"},
        {"27+'abc", "Faltan comillas"},
        {"'", "Faltan comillas"},
        {"27 64", "Comando no válido"},
        {"+27", "Comando no válido"},
        {"27++64", "Comando no válido"},
        {"'it''s'", "Comando no válido"}, // a doubled quote is no escape
        {"27'p'", "Comando no válido"}, // items must be joined by "+"
        {"'p'27", "Comando no válido"},
        {"x", "Comando no válido"},
        {" 27", "Comando no válido"},
        {"256", "Número superior a 255"},
        {"27+1000", "Número superior a 255"},
        {"99999999999999999999", "Número superior a 255"}, // too long for any integer
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        // A new capture for each case, so that the count of one below is this text's own message.
        pruebas::CapturaMensajes buzon;
        const QString texto = QString::fromUtf8(c.texto);
        QByteArray leidos("basura");
        EXPECT_FALSE(LeerComando(texto, leidos, 255));
        EXPECT_TRUE(leidos.isEmpty());
        // An ASSERT, because the lines below index the first request.
        ASSERT_EQ(buzon.peticiones.size(), 1);
        EXPECT_EQ(buzon.peticiones[0].tipo, mtError);
        EXPECT_EQ(buzon.peticiones[0].botones, QList<TMsgDlgBtn>{mbOK});
        EXPECT_EQ(buzon.peticiones[0].texto, QString::fromUtf8(c.error) +
                                                 QStringLiteral(":\r      ") + texto +
                                                 QStringLiteral("\r\rSe desharán los cambios."));
    }
}
