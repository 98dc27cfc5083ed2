#include "core/bancos.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/nrbe.h"
#include "aplicacion_prueba.h"
#include "tests/comun/captura_mensajes.h"
#include "raiz_prueba.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

QString Digitos(std::mt19937 &azar, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s.append(QChar(u'0' + int(azar() % 10)));
    return s;
}

// Runs a Python script over the input lines with the system interpreter, where python3-stdnum
// lives, and returns its output lines.
QStringList Oraculo(const QString &guion, const QStringList &entrada)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), guion});
    if (!python.waitForStarted())
        return {};
    python.write(entrada.join(u'\n').toUtf8() + '\n');
    python.closeWriteChannel();
    python.waitForFinished(60000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// A few hundred generated accounts: half with right CCC control digits, the rest with random
// ones; IBAN check digits right, random, or asked for with "99". python3-stdnum judges them.
TEST(IdentificadoresBancarios, AgreeWithAnIndependentImplementation)
{
    std::mt19937 azar(20261213);
    QStringList cuentas; // 20 digits
    QStringList ibanes; // 24 characters, unspaced
    for (int i = 0; i < 400; ++i) {
        QString ccc = Digitos(azar, 20);
        if (i % 2 == 0) {
            ccc[8] = DigitoControlCCC(ccc.mid(0, 8));
            ccc[9] = DigitoControlCCC(ccc.mid(10, 10));
        }
        cuentas.append(ccc);
        QString pais = QStringLiteral("ES");
        if (i % 10 == 9) // other countries exercise the letters of the mod-97 text
            pais = QString(QChar(u'A' + int(azar() % 26))) + QChar(u'A' + int(azar() % 26));
        QString iban = pais + Digitos(azar, 2) + ccc;
        if (i % 3 == 0) // right check digits (stdnum checks this function's digits separately)
            iban.replace(2, 2, DigitosControlIBAN(iban));
        ibanes.append(iban);
    }
    const QString guion = QStringLiteral(R"(
import sys
from stdnum import iban
from stdnum.es import ccc
for linea in sys.stdin.read().split():
    cuenta, numero = linea.split(';')
    print(ccc.calc_check_digits(cuenta), ccc.is_valid(cuenta), iban.calc_check_digits(numero),
          numero.startswith('ES') and iban.is_valid(numero))
)");
    QStringList entrada;
    for (int i = 0; i < cuentas.size(); ++i)
        entrada.append(cuentas[i] + u';' + ibanes[i]);
    const QStringList salida = Oraculo(guion, entrada);
    ASSERT_EQ(salida.size(), cuentas.size())
        << "python3-stdnum must be installed for /usr/bin/python3";

    pruebas::CapturaMensajes respuestas(mrNo);
    int validas = 0, corregibles = 0;
    for (int i = 0; i < cuentas.size(); ++i) {
        const QStringList juicio = salida[i].split(u' ');
        const QString &ccc = cuentas[i];
        const QString &iban = ibanes[i];
        const QString contexto = iban + u' ' + salida[i];
        EXPECT_EQ(QString(DigitoControlCCC(ccc.left(8))) + DigitoControlCCC(ccc.mid(10)), juicio[0])
            << contexto.toStdString();
        EXPECT_EQ(ccc.mid(8, 2) == juicio[0], juicio[1] == u"True") << contexto.toStdString();
        EXPECT_EQ(DigitosControlIBAN(iban), juicio[2]) << contexto.toStdString();
        if (!iban.startsWith(u"ES"))
            continue;
        const bool valida = juicio[3] == u"True";
        validas += valida;
        EXPECT_EQ(!ValidarIBAN(iban).isEmpty(), valida) << contexto.toStdString();

        // The same account with the check digits asked for: accepted exactly when its CCC is right,
        // and then with stdnum's digits.
        const bool cccBien = juicio[1] == u"True";
        corregibles += cccBien;
        pruebas::CapturaMensajes si(mrYes);
        const QString corregido = ValidarIBAN(iban.left(2) + QStringLiteral("99") + iban.mid(4));
        if (!cccBien || juicio[2] == u"99") {
            EXPECT_EQ(corregido.isEmpty(), !cccBien) << contexto.toStdString();
            continue;
        }
        ASSERT_EQ(corregido.size(), 29) << contexto.toStdString();
        EXPECT_EQ(corregido.mid(2, 2), juicio[2]) << contexto.toStdString();
    }
    // The mix really holds both kinds.
    EXPECT_GT(validas, 10);
    EXPECT_GT(corregibles, 100);
}

// Accounts as records hold them, generated and then damaged the way typing damages them (one
// digit changed, two neighbours swapped, check digits made up), Spanish and foreign, spaced or
// not; python3-stdnum judges each. Foreign BBANs follow their country's layout, which stdnum
// checks and IBANCorrecto leaves to the bank.
TEST(IBANCorrecto, AgreesWithPythonStdnumOnGeneratedAccounts)
{
    std::mt19937 azar(17);
    const auto mayusculas = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s.append(QChar(u'A' + int(azar() % 26)));
        return s;
    };
    const auto danar = [&](QString texto, int desde) {
        const int i = desde + int(azar() % (texto.size() - desde - 1));
        if (azar() % 2) {
            const QChar c = texto[i];
            texto[i] = texto[i + 1];
            texto[i + 1] = c;
        } else if (texto[i].isDigit()) {
            texto[i] = QChar(u'0' + (texto[i].unicode() - u'0' + 1 + int(azar() % 9)) % 10);
        }
        return texto;
    };
    QStringList entrada; // kind;text
    for (int i = 0; i < 600; ++i) {
        QString ccc = Digitos(azar, 20);
        if (i % 4 != 3) {
            ccc[8] = DigitoControlCCC(ccc.mid(0, 8));
            ccc[9] = DigitoControlCCC(ccc.mid(10, 10));
        }
        if (i % 5 == 1)
            ccc = danar(ccc, 0);
        entrada.append(QStringLiteral("ccc;") + ccc);

        QString bban;
        QString pais = QStringLiteral("ES");
        switch (i % 10) {
        case 7:
            pais = QStringLiteral("DE");
            bban = Digitos(azar, 18);
            break;
        case 8:
            pais = QStringLiteral("PT");
            bban = Digitos(azar, 21);
            break;
        case 9:
            pais = i % 20 == 9 ? QStringLiteral("GB") : QStringLiteral("NL");
            bban = mayusculas(4) + Digitos(azar, pais == u"GB" ? 14 : 10);
            break;
        default:
            bban = ccc;
            break;
        }
        QString iban = pais + Digitos(azar, 2) + bban;
        if (i % 3 != 2) {
            // Right check digits for this text, computed apart from the function under test.
            QString numero;
            for (QChar c : bban + pais + QStringLiteral("00"))
                numero += c.isDigit() ? QString(c) : QString::number(c.unicode() - u'A' + 10);
            iban.replace(
                2, 2,
                QStringLiteral("%1").arg(98 - ModuloNumerico(numero, 97), 2, 10, QChar(u'0')));
        }
        if (i % 6 == 5)
            iban = danar(iban, 2);
        if (i % 2)
            for (qsizetype p = iban.size() - iban.size() % 4; p > 0; p -= 4)
                iban.insert(p, u' ');
        entrada.append(QStringLiteral("iban;") + iban);
    }
    const QString guion = QStringLiteral(R"(
import sys
from stdnum import iban
from stdnum.es import ccc
for linea in sys.stdin.read().splitlines():
    clase, texto = linea.split(';')
    if clase == 'ccc':
        print(ccc.is_valid(texto))
    elif texto.startswith('ES'):
        print(iban.is_valid(texto))
    else:
        print(iban.is_valid(texto, check_country=False))
)");
    const QStringList salida = Oraculo(guion, entrada);
    ASSERT_EQ(salida.size(), entrada.size())
        << "python3-stdnum must be installed for /usr/bin/python3";
    int validas[2] = {0, 0}, erroneas[2] = {0, 0};
    for (qsizetype i = 0; i < entrada.size(); ++i) {
        const QString texto = entrada[i].section(u';', 1);
        const bool esCCC = entrada[i].startsWith(u"ccc");
        const bool valida = salida[i] == u"True";
        (valida ? validas : erroneas)[esCCC]++;
        EXPECT_EQ(esCCC ? CCCCorrecto(texto) : IBANCorrecto(texto), valida)
            << entrada[i].toStdString();
    }
    // The mix really holds both kinds of each.
    for (int k = 0; k < 2; ++k) {
        EXPECT_GT(validas[k], 100);
        EXPECT_GT(erroneas[k], 100);
    }
}

TEST(IBANCorrecto, RefusesWhatIsNotAnIBAN)
{
    const struct {
        const char *texto;
        bool correcto;
    } casos[] = {
        {"ES91 2100 0418 4502 0005 1332", true},
        {"ES9121000418450200051332", true},
        {"es91 2100 0418 4502 0005 1332", false}, // capitals only, as ValidarIBAN
        {"ES29 2100 0418 4602 0005 1332", false}, // IBAN digits right, CCC wrong
        {"ES91 2100 0418 4502 0005 133", false},
        {"ES91 2100 0418 4502 0005 1332 0", false},
        {"ES91 2100 0418 45AB 0005 1332", false},
        {"PT50 0002 0123 1234 5678 9015 4", true},
        {"PT51 0002 0123 1234 5678 9015 4", false},
        {"", false},
        {"ES", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(IBANCorrecto(QString::fromUtf8(c.texto)), c.correcto) << c.texto;
    EXPECT_TRUE(CCCCorrecto(QStringLiteral("2100 0418 45 0200051332")));
    EXPECT_FALSE(CCCCorrecto(QStringLiteral("2100 0418 46 0200051332")));
    EXPECT_FALSE(CCCCorrecto(QStringLiteral("2100 0418 45 020005133")));
}

// Generated BICs of every length around 8 and 11, letters and digits in every place.
TEST(BICCorrecto, AgreesWithPythonStdnumOnGeneratedBICs)
{
    std::mt19937 azar(11);
    QStringList entrada;
    for (int i = 0; i < 600; ++i) {
        const int longitud = i % 3 == 0 ? 8 : i % 3 == 1 ? 11 : 6 + int(azar() % 8);
        QString bic;
        for (int k = 0; k < longitud; ++k) {
            // Mostly capitals for the bank and country, letters and digits alike after them.
            const int tirada = int(azar() % 100);
            const int digitos = k < 6 ? 2 : 45;
            bic.append(tirada < digitos ? QChar(u'0' + tirada % 10)
                       : tirada < 99    ? QChar(u'A' + tirada % 26)
                                        : QChar(u'x'));
        }
        entrada.append(bic);
    }
    for (const char *conocido :
         {"BBVAESMMXXX", "CAIXESBB", "CCRIES2A", "BSCHESMM123", "BBVAESM", "BBVA3SMMXXX"})
        entrada.append(QString::fromLatin1(conocido));
    // stdnum reads lower case as upper; a stored BIC is written in capitals only.
    const QStringList salida = Oraculo(QStringLiteral(R"(
import sys
from stdnum import bic
for texto in sys.stdin.read().split():
    print(bic.is_valid(texto) and texto == texto.upper())
)"),
                                       entrada);
    ASSERT_EQ(salida.size(), entrada.size())
        << "python3-stdnum must be installed for /usr/bin/python3";
    int validos = 0;
    for (qsizetype i = 0; i < entrada.size(); ++i) {
        validos += salida[i] == u"True";
        EXPECT_EQ(BICCorrecto(entrada[i]), salida[i] == u"True") << entrada[i].toStdString();
    }
    EXPECT_GT(validos, 100);
    EXPECT_LT(validos, 500);
}

TEST(ValidarIBAN, NormalisesRefusesAndAsks)
{
    const struct {
        const char *tecleado;
        TModalResult respuesta; // to the question about the check digits
        const char *resultado;
        const char *mensaje; // the box shown, "" for none
    } casos[] = {
        {"ES9121000418450200051332", mrNo, "ES91 2100 0418 4502 0005 1332", ""},
        {"  es 9121 00041845 0200 051332", mrNo, "", "IBAN incorrecto"}, // lower-case country
        {"ES91 21 00 0418 4502 0005 13 32", mrNo, "ES91 2100 0418 4502 0005 1332", ""},
        {"ES9921000418450200051332", mrYes, "ES91 2100 0418 4502 0005 1332",
         "Los dígitos de control del IBAN no son correctos.\r\r¿Desea que el programa los corrija "
         "por usted?"},
        {"ES9921000418450200051332", mrNo, "",
         "Los dígitos de control del IBAN no son correctos.\r\r¿Desea que el programa los corrija "
         "por usted?"},
        {"ES9021000418450200051332", mrYes, "", "IBAN incorrecto"}, // wrong and not 99: no question
        // IBAN digits right for this text, but its second CCC control digit is wrong.
        {"ES2921000418460200051332", mrYes, "", "IBAN incorrecto"},
        {"ES912100041845020005133", mrYes, "", "El IBAN debe especificarse con sus 24 caracteres."},
        {"ES91210004184502000513321234567", mrYes, "",
         "El IBAN debe especificarse con sus 24 caracteres."},
        {"ES91 2100 0418 45AB 0005 1332", mrYes, "", "IBAN incorrecto"},
        {"   ", mrYes, "", ""},
    };
    ASSERT_EQ(DigitosControlIBAN(QStringLiteral("ES0021000418460200051332")), QStringLiteral("29"));
    for (const auto &c : casos) {
        pruebas::CapturaMensajes respuestas(c.respuesta);
        QString resultado = QStringLiteral("sin tocar");
        ValidarIBAN(nullptr, QString::fromUtf8(c.tecleado), resultado);
        EXPECT_EQ(resultado, QString::fromUtf8(c.resultado)) << c.tecleado;
        EXPECT_EQ(respuestas.textos.join(u'|'), QString::fromUtf8(c.mensaje)) << c.tecleado;
    }
}

TEST(ValidarBIC, CompletesEightAndRefusesOtherLengths)
{
    const QString error =
        QStringLiteral("El BIC se solicita con 11 caracteres, o en su defecto, con 8.");
    const struct {
        const char *tecleado, *resultado;
        bool refusado;
    } casos[] = {
        {"CAIXESBB", "CAIXESBBXXX", false},
        {"CAIX ESBB 123", "CAIXESBB123", false},
        {"CAIXESBB1234", "CAIXESBB123", false}, // 12 characters: cut to 11
        {"CAIXESBB1", "", true},
        {"CAIXESBB12", "", true},
        {"CAIX", "", true},
        {"", "", false},
    };
    for (const auto &c : casos) {
        pruebas::CapturaMensajes respuestas;
        EXPECT_EQ(ValidarBIC(QString::fromUtf8(c.tecleado)), QString::fromUtf8(c.resultado))
            << c.tecleado;
        EXPECT_EQ(respuestas.textos, c.refusado ? QStringList{error} : QStringList{}) << c.tecleado;
    }
}

TEST(ValidarIBAN, WritesTheResultIntoTheField)
{
    QTemporaryDir carpeta;
    db::TableLayout t{QStringLiteral("CUENTAS"), {CampoC("CCC", 29), CampoC("BIC", 11)}, {}};
    db::createTable(carpeta.path(), t);
    db::Table tabla;
    tabla.setDatabaseName(carpeta.path());
    tabla.setTableName(QStringLiteral("CUENTAS"));
    tabla.open();
    tabla.append();
    QString resultado;
    pruebas::CapturaMensajes respuestas;
    ValidarIBAN(&tabla.fieldByName(QStringLiteral("CCC")),
                QStringLiteral("ES9121000418450200051332"), resultado);
    ValidarBIC(&tabla.fieldByName(QStringLiteral("BIC")), QStringLiteral("CAIXESBB"), resultado);
    EXPECT_EQ(tabla.fieldByName(QStringLiteral("CCC")).asString(),
              QStringLiteral("ES91 2100 0418 4502 0005 1332"));
    EXPECT_EQ(tabla.fieldByName(QStringLiteral("BIC")).asString(), QStringLiteral("CAIXESBBXXX"));
    // A refused text empties the field, so a wrong account is never kept.
    ValidarIBAN(&tabla.fieldByName(QStringLiteral("CCC")),
                QStringLiteral("ES9021000418450200051332"), resultado);
    EXPECT_TRUE(tabla.fieldByName(QStringLiteral("CCC")).asString().isEmpty());
    EXPECT_EQ(respuestas.textos, QStringList{QStringLiteral("IBAN incorrecto")});
}

// The bank directory as the installer lays it in a data root.
class DirectorioNRBE : public ::testing::Test {
protected:
    RaizDePrueba raiz_;
};

TEST_F(DirectorioNRBE, FillsTheBICAndShowsTheBankOnlyWhenTheyMatch)
{
    const QString caixa = QStringLiteral("ES91 2100 0418 4502 0005 1332");
    EXPECT_EQ(BICDeIBAN(caixa), QStringLiteral("CAIXESBBXXX"));
    EXPECT_EQ(BICDeIBAN(QStringLiteral("ES80 0049 1500 0512 3456 7892")),
              QStringLiteral("BSCHESMMXXX"));
    EXPECT_EQ(BICDeIBAN(QStringLiteral("ES12 9999 0000 0000 0000 0000")), QString()); // not listed
    EXPECT_EQ(BICDeIBAN(QString()), QString());

    const QString nombreCaixa = [] {
        for (const EntidadBancaria &e : DirectorioBancario())
            if (e.nrbe == u"2100")
                return e.nombre;
        return QString();
    }();
    ASSERT_FALSE(nombreCaixa.isEmpty());
    AplicacionDePrueba();
    QLabel etiqueta(QStringLiteral("anterior"));
    MostrarNombreBanco(caixa, QStringLiteral("CAIXESBBXXX"), &etiqueta);
    EXPECT_EQ(etiqueta.text(), nombreCaixa);
    MostrarNombreBanco(caixa, QStringLiteral("CAIXESBB"), &etiqueta); // must be equal exactly
    EXPECT_EQ(etiqueta.text(), QString());
    MostrarNombreBanco(caixa, QStringLiteral("BSCHESMMXXX"), &etiqueta);
    EXPECT_EQ(etiqueta.text(), QString());
    EXPECT_EQ(NombreBancoDeIBAN(QString(), QStringLiteral("CAIXESBBXXX")), QString());
}

TEST(BICDeIBAN, AMissingDirectoryLeavesTheBICEmpty)
{
    QTemporaryDir raiz;
    const QString anterior = DirRed;
    DirRed = raiz.path() + u'/';
    EXPECT_EQ(BICDeIBAN(QStringLiteral("ES91 2100 0418 4502 0005 1332")), QString());
    EXPECT_EQ(NombreBancoDeIBAN(QStringLiteral("ES91 2100 0418 4502 0005 1332"),
                                QStringLiteral("CAIXESBBXXX")),
              QString());
    DirRed = anterior;
}

TEST(TextosBanco, AccountFormsAndFileTexts)
{
    EXPECT_EQ(CCCDeIBAN(QStringLiteral("ES91 2100 0418 4502 0005 1332")),
              QStringLiteral("2100 0418 45 0200051332"));
    EXPECT_EQ(CCCDeIBAN(QStringLiteral("ES9121000418450200051332")), QString());
    EXPECT_EQ(TextoSEPA(QStringLiteral("Montaña & Cía.")), QStringLiteral("Montana  Cia."));
    EXPECT_EQ(TextoSEPA(QStringLiteral("Güell «Ç» ¿1/2? nº 3")),
              QStringLiteral("Guell C 1/2? n 3"));
    EXPECT_EQ(MayusculasOEM(QStringLiteral("ñandú, çà ¡sí! ª º ¿€?")),
              QStringLiteral("ÑANDU, ÇA ¡SI! ª º ¿€?"));
}
