#include "core/textos.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

#include "tests/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(Textos, PaddingWithZerosOrBlanksNeverCuts)
{
    EXPECT_EQ(RellenarCeros(u"12"_qs, 5), u"00012");
    EXPECT_EQ(RellenarCeros(u"1234567"_qs, 3), u"1234567"); // never cuts
    EXPECT_EQ(RellenarBlancos(u"ab"_qs, 4), u"ab  ");
    EXPECT_EQ(RellenarBlancos(u"abcdef"_qs, 4), u"abcdef");
    EXPECT_EQ(Blancos(3), u"   ");
    EXPECT_EQ(Blancos(-1), u"");
    EXPECT_EQ(AjustarAncho(u"R"_qs, 3), u"R  ");
    EXPECT_EQ(AjustarAncho(u"ABCD"_qs, 3), u"ABC");
    EXPECT_EQ(CopiaIzquierda(u"abcdef"_qs, 2), u"ab");
    EXPECT_EQ(CopiaIzquierda(u"ab"_qs, 5), u"ab");
    EXPECT_EQ(CopiaDerecha(u"abcdef"_qs, 2), u"ef");
    EXPECT_EQ(CopiaDerecha(u"ab"_qs, 5), u"ab");
}

TEST(Textos, QuitarRemovesCharactersBlanksAndDots)
{
    EXPECT_EQ(QuitarCaracter(u"a-b-c"_qs, u'-'), u"abc");
    EXPECT_EQ(QuitarBlancos(u" a b "_qs), u"ab");
    EXPECT_EQ(QuitarPuntos(u"1.234.567"_qs), u"1234567");
    EXPECT_EQ(QuitarBlancosDerecha(u" a b  "_qs), u" a b");
    EXPECT_EQ(FiltrarCaracteres(u"0123456789", u"ES 12-34"_qs), u"1234");
    EXPECT_TRUE(EnBlanco(u""_qs));
    EXPECT_TRUE(EnBlanco(u"   "_qs));
    EXPECT_FALSE(EnBlanco(u"\t"_qs));
    EXPECT_FALSE(EnBlanco(u" x"_qs));
    EXPECT_TRUE(SoloDigitos(u""_qs));
    EXPECT_TRUE(SoloDigitos(u"0123"_qs));
    EXPECT_FALSE(SoloDigitos(u"12a"_qs));
    EXPECT_TRUE(SinDigitos(u""_qs));
    EXPECT_TRUE(SinDigitos(u"abc"_qs));
    EXPECT_FALSE(SinDigitos(u"a1"_qs));
}

TEST(Textos, AcceleratorsAreSetOnTheFirstMatchingLetterAndRemoved)
{
    EXPECT_EQ(PonerAcelerador(u"Liquidar IGIC (Mod. 303)..."_qs, u'I'),
              u"Liquidar &IGIC (Mod. 303)...");
    EXPECT_EQ(PonerAcelerador(u"Liquidar IVA"_qs, u'X'), u"Liquidar IVA");
    EXPECT_EQ(QuitarAcelerador(u"&Sí a &todo"_qs), u"Sí a &todo");
    EXPECT_EQ(QuitarAcelerador(u"Aceptar"_qs), u"Aceptar");
    EXPECT_EQ(ElegirTexto(true, u"a"_qs, u"b"_qs), u"a");
    EXPECT_EQ(ElegirTexto(false, u"a"_qs, u"b"_qs), u"b");
}

TEST(Textos, AnAsteriskInATypedCodeFillsItWithZeros)
{
    struct Case {
        const char *entrada;
        const char *asteriscos;
        const char *punteado;
    };
    const Case cases[] = {
        {"43*1", "4300000001", "43*.1"},
        {"12", "12", "12"},
        {"*5", "0000000005", "*5"},
        {"1*2*3", "1000000023", "1*2.*.3"},
        {"12345678901*", "12345678901", "123.4.5678901*"},
        {"<Auto>", "<Auto>", "<Auto>"},
        {"1234", "1234", "123.4"},
        {"12345", "12345", "123.4.5"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ExpandirAsteriscos(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.asteriscos))
            << c.entrada;
        EXPECT_EQ(PuntearCodigo(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.punteado))
            << c.entrada;
    }
    EXPECT_EQ(NormalizarBusqueda(u"ÁRBOL Pingüino Ñandú ÀÈÇ"_qs), u"arbol pinguino ñandu àèç");
}

TEST(Textos, CoincideComodinMatchesWildcards)
{
    struct Case {
        const char *texto;
        const char *patron;
        bool coincide;
    };
    const Case cases[] = {
        {"", "*", true},
        {"", "", true},
        {"", "**", false},
        {"", "?", false},
        {"abc", "a?c", true},
        {"abc", "A*", false}, // case counts
        {"abc", "a*", true}, // a trailing star takes the rest
        {"abc", "abc*", true},
        {"abc", "*c", true},
        {"abc", "*b*", true},
        {"abc", "*", true},
        {"abc", "ab", false}, // whole text
        {"abc", "abcd", false},
        {"abc", "a*d", false},
        {"aXbXc", "a*b*c", true},
        {"mississippi", "m*iss*pi", true},
        {"mississippi", "m*iss*pa", false},
        {"perez garcia", "*garc?a", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*c", false}, // no blow-up
    };
    for (const auto &c : cases)
        EXPECT_EQ(CoincideComodin(QString::fromUtf8(c.texto), QString::fromUtf8(c.patron)),
                  c.coincide)
            << c.texto << " ~ " << c.patron;
}

TEST(Textos, CompletarNIFAppendsTheDNILetterToDigitsOnly)
{
    struct Case {
        const char *entrada;
        const char *salida;
    };
    const Case cases[] = {
        {"12345678", "12345678-Z"},
        {"12.345.678", "12.345.678-Z"},
        {"00000000", "00000000-T"},
        {"1", "1-R"},
        {"X1234567", "X1234567"}, // a foreign number begins with a letter
        {"12345678Z", "12345678Z"}, // already has its letter
        {"1234567890", "1234567890"}, // ten digits
        {"", ""},
        {"abc", "abc"}, // no digits
        {"123456789", "123456789-B"}, // nine digits still get a letter
    };
    for (const auto &c : cases)
        EXPECT_EQ(CompletarNIF(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.salida))
            << c.entrada;
}

TEST(Textos, CompletarNIFLetterAgreesWithPythonStdnumOnGeneratedNumbers)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "no system Python";
    // Numbers of 1 to 9 digits, leading zeros included, some written with thousands dots.
    QRandomGenerator azar(20260);
    QStringList numeros;
    for (int i = 0; i < 3000; ++i) {
        const int cifras = 1 + i % 9;
        QString n;
        for (int c = 0; c < cifras; ++c)
            n += QChar(u'0' + int(azar.bounded(10)));
        numeros << n;
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys\ntry:\n from stdnum.es import dni\nexcept "
                                 "ImportError:\n sys.exit(3)\nfor l in sys.stdin:\n "
                                 "print(dni.calc_check_digit(l.strip()))")});
    python.write(numeros.join(u'\n').toLatin1() + '\n');
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    if (python.exitCode() == 3)
        GTEST_SKIP() << "python3-stdnum not installed";
    ASSERT_EQ(python.exitCode(), 0);
    const QStringList letras =
        QString::fromLatin1(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(letras.size(), numeros.size());
    for (qsizetype i = 0; i < numeros.size(); ++i) {
        QString escrito = numeros[i];
        if (i % 4 == 0 && escrito.size() > 3)
            escrito.insert(escrito.size() - 3, u'.');
        EXPECT_EQ(CompletarNIF(escrito), escrito + u'-' + letras[i]) << escrito.toStdString();
    }
}

TEST(Textos, ExtraerElementoReadsCommaTextItems)
{
    QString lista = u"IVA,RE,\"0\",\"0\",\"4\",\"0,5\",  \"di\"\"ce\" , fin"_qs;
    QStringList items;
    QString item;
    for (int i = 0; i < 9; ++i) {
        ExtraerElemento(lista, item);
        items << item;
    }
    EXPECT_EQ(items, (QStringList{u"IVA"_qs, u"RE"_qs, u"0"_qs, u"0"_qs, u"4"_qs, u"0,5"_qs,
                                  u"di\"ce"_qs, u"fin"_qs, u""_qs}));
    EXPECT_EQ(lista, u"");

    QString blancos = u"  \t "_qs;
    item = u"anterior"_qs;
    ExtraerElemento(blancos, item);
    EXPECT_EQ(blancos, u"  \t ");
    EXPECT_EQ(item, u""); // a missing item reads as empty

    QString espacios = u"uno dos"_qs;
    ExtraerElemento(espacios, item);
    EXPECT_EQ(item, u"uno");
    EXPECT_EQ(espacios, u"dos");

    QString sinCierre = u"\"abierto"_qs;
    ExtraerElemento(sinCierre, item);
    EXPECT_EQ(item, u"abierto");
    EXPECT_EQ(sinCierre, u"");
}

TEST(Textos, ExtraerCampoSplitsOnTheSeparatorUpToTheWidth)
{
    QString linea = u"uno;dos largo;;tres"_qs;
    QString campo;
    QStringList campos;
    while (ExtraerCampo(linea, campo, u';', 4))
        campos << campo;
    EXPECT_EQ(campos, (QStringList{u"uno"_qs, u"dos "_qs, u""_qs, u"tres"_qs}));
    EXPECT_EQ(campo, u"");
    EXPECT_EQ(linea, u"");
}

TEST(Textos, TemplatesExpandOnceAndFileNamesAreMadeSafe)
{
    EXPECT_EQ(ExpandirPlantilla(u"Factura %1 de %2"_qs, u"0000123"_qs, u"Pérez"_qs),
              u"Factura 0000123 de Pérez");
    EXPECT_EQ(ExpandirPlantilla(u"100%"_qs, u"a"_qs, u"b"_qs), u"100%");
    EXPECT_EQ(ExpandirPlantilla(u"%3 %s %%1"_qs, u"a"_qs, u"b"_qs), u"%3 %s %a");
    EXPECT_EQ(ExpandirPlantilla(u"%2%1"_qs, u"%2"_qs, u"x"_qs),
              u"x%2"); // arguments are not expanded again
    EXPECT_EQ(TituloANombreFichero(u"a\"b/c:d<e>f\\g|h*i?"_qs), u"a-b-c-d-e-f-g-h*i?");
    EXPECT_EQ(SanearNombreFichero(u"a\"b/c:d<e>f\\g|h*i?"_qs), u"a-b-c-d-e-f-g-h-i-");
}

} // namespace
