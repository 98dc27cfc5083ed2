// The shared units of the tax-form libraries: texts of the agency's files, the record writers,
// versions, provinces and accounts.
#include "core/claves.h"
#include "platform/registry/registry.h"
#include "taxforms/common/comun.h"
#include "taxforms/common/registro.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

TEST(ComunModelos, TextsOfTheAgencyFiles)
{
    // One input and what each of the three functions makes of it.
    struct Caso {
        const char *entrada, *mayusculas, *nombre, *razon;
    } casos[] = {
        {"Cal Pagès", "CAL PAGES", "CAL PAGES", "CAL PAGES"},
        {"  josé   maría  ", "JOSE MARIA ", "JOSE MARIA ", "JOSE MARIA "},
        {"Peña Çalçots, S.L.", "PEÑA ÇALÇOTS, S.L.", "PEÑA ÇALÇOTS, S.L.", "PEÑA ÇALÇOTS, S.L."},
        {"Güell & Hijos 2000; Ltd_", "GUELL & HIJOS 2000; LTD_", "GUELL  HIJOS  LTD",
         "GUELL & HIJOS 2000; LTD_"},
        {"àÉîÖû", "AEIOU", "AEIOU", "AEIOU"},
        {"O'Neil-Ruiz: (x)", "O'NEIL-RUIZ: (X)", "O'NEIL-RUIZ X", "O'NEIL-RUIZ: X"},
    };
    // Accents go, but Ñ and Ç stay. Leading spaces are removed and inner runs shrink to one, while
    // a trailing run still leaves one space. TextoNombre also drops digits and signs such as "&"
    // without closing the gap, hence the double spaces in "GUELL  HIJOS  LTD". TextoRazonSocial
    // keeps those and the colon but drops the brackets.
    for (const Caso &c : casos) {
        const QString e = QString::fromUtf8(c.entrada);
        EXPECT_EQ(MayusculasSinAcentos(e), QString::fromUtf8(c.mayusculas)) << c.entrada;
        EXPECT_EQ(TextoNombre(e), QString::fromUtf8(c.nombre)) << c.entrada;
        EXPECT_EQ(TextoRazonSocial(e), QString::fromUtf8(c.razon)) << c.entrada;
    }
    // Only capital letters count as part of the number: the small "b" disappears together with the
    // hyphen, the dot and the space. Text must therefore be in capitals beforehand if its letter
    // matters.
    EXPECT_EQ(LimpiarNIF(QStringLiteral("b-12.345 678")), QStringLiteral("12345678"));
    EXPECT_EQ(LimpiarNIF(QStringLiteral("B-12345678")), QStringLiteral("B12345678"));
}

TEST(ComunModelos, VersionsProvincesAndAccounts)
{
    // Versions are compared part by part as numbers: 10 is more than 6, although as text "1.10"
    // would sort before "1.6".
    EXPECT_TRUE(VersionMinima(QStringLiteral("1.10"), QStringLiteral("1.6")));
    EXPECT_FALSE(VersionMinima(QStringLiteral("1.5"), QStringLiteral("1.6")));
    EXPECT_TRUE(VersionMinima(QStringLiteral("21.0"), QStringLiteral("1.6")));
    // A version of a single number gets ".0", so the result has at least two parts for the
    // comparison.
    EXPECT_EQ(VersionDeSalidaJava(QStringLiteral("openjdk version \"21\" 2023-09-19")),
              QStringLiteral("21.0"));
    EXPECT_EQ(VersionDeSalidaJava(QStringLiteral("java version \"1.8.0_391\"")),
              QStringLiteral("1.8.0_391"));
    EXPECT_EQ(VersionDeSalidaJava(QStringLiteral("nothing")), QString());

    // The province is the first two digits of a five-digit code. "53" and "00" lie outside the
    // range of provinces, "08" is too short and "MADRID" has no code, so they all fall back to
    // "01".
    struct {
        const char *ciudad, *provincia;
    } provincias[] = {{"28001 MADRID", "28"}, {"53001 X", "01"},       {"MADRID", "01"},
                      {"08", "01"},           {"52006 MELILLA", "52"}, {"00100", "01"}};
    for (auto p : provincias)
        EXPECT_EQ(ProvinciaDeCodigoPostal(QString::fromUtf8(p.ciudad)),
                  QString::fromUtf8(p.provincia))
            << p.ciudad;

    // The country code and its check digits are dropped and the other 20 digits are regrouped as
    // 4, 4, 2 and 10. An account already in that form passes through unchanged, and one with too
    // few digits gives an empty text.
    EXPECT_EQ(CCCDeIBANModelo(QStringLiteral("ES91 2100 0418 4502 0005 1332")),
              QStringLiteral("2100 0418 45 0200051332"));
    EXPECT_EQ(CCCDeIBANModelo(QStringLiteral("2100 0418 45 0200051332")),
              QStringLiteral("2100 0418 45 0200051332"));
    EXPECT_EQ(CCCDeIBANModelo(QStringLiteral("ES91 2100 0418 4502 0005")), QString());

    // ValidarCCC can open a message box, so the widget application must exist first, and the
    // capture object answers in the user's place.
    AplicacionDeWidgets();
    pruebas::CapturaMensajes mensajes;
    EXPECT_EQ(ValidarCCC(QStringLiteral("2100 0418 45 0200051332")),
              QStringLiteral("2100 0418 45 0200051332"));
    // An untouched input mask means no account was entered: the result is empty and no message
    // appears. One missing digit, as below, does bring a message.
    EXPECT_EQ(ValidarCCC(QStringLiteral("____ ____ __ __________")), QString());
    EXPECT_TRUE(mensajes.textos.isEmpty());
    EXPECT_EQ(ValidarCCC(QStringLiteral("2100 0418 45 020005133_")), QString());
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_EQ(mensajes.textos[0],
              QStringLiteral("La cuenta debe especificarse con sus 20 dígitos."));
    {
        // Wrong check digits: corrected when the user agrees, else no account.
        pruebas::CapturaMensajes si(mrYes);
        // The check digits come from weighted sums modulo 11. For bank and branch 21000418 the sum
        // is 95, 95 mod 11 is 7, and 11 - 7 = 4. For the account number the sum is 105, 105 mod 11
        // is 6, and 11 - 6 = 5. So "00" is corrected to "45".
        EXPECT_EQ(ValidarCCC(QStringLiteral("21000418000200051332")),
                  QStringLiteral("2100 0418 45 0200051332"));
        // The newer capture receives the question although the outer one is still alive.
        ASSERT_EQ(si.peticiones.size(), 1);
        EXPECT_EQ(si.peticiones[0].tipo, mtConfirmation);
    }
    pruebas::CapturaMensajes no(mrNo);
    EXPECT_EQ(ValidarCCC(QStringLiteral("21000418000200051332")), QString());
}

TEST(ComunModelos, RecordWritersKeepEveryWidthAndRefuseWhatDoesNotFit)
{
    // A writing step and the exact characters it must produce. The agency reads fields by
    // position, so the width matters as much as the value.
    struct Caso {
        std::function<void(TRegistroAEAT &)> escribir;
        const char *esperado;
    } casos[] = {
        {[](TRegistroAEAT &r) { r.WNum(3, 2, 21); }, "02100"},
        {[](TRegistroAEAT &r) { r.WNum(4, 0, -5); }, "N005"},
        {[](TRegistroAEAT &r) { r.WMonS(14, -1.5); }, "N0000000000150"},
        {[](TRegistroAEAT &r) { r.WMonS(14, 1.5); }, " 0000000000150"},
        {[](TRegistroAEAT &r) { r.WMonN(17, 0); }, "00000000000000000"},
        {[](TRegistroAEAT &r) { r.WMon(15, 25000000); }, "00000002500000000"},
        {[](TRegistroAEAT &r) { r.WMon(15, -0.005); }, "N0000000000000001"},
        {[](TRegistroAEAT &r) { r.WMon(15, 1.005); }, "00000000000000101"},
        {[](TRegistroAEAT &r) { r.WCif(QStringLiteral("12345678")); }, "012345678"},
        {[](TRegistroAEAT &r) { r.WCif(QStringLiteral("B1234567")); }, "B1234567 "},
        {[](TRegistroAEAT &r) { r.WCif(QString()); }, "         "},
        {[](TRegistroAEAT &r) { r.WStr(QStringLiteral("ABCDEF"), 4); }, "ABCD"},
        {[](TRegistroAEAT &r) { r.WStr(QString(), 20); }, "                    "},
        {[](TRegistroAEAT &r) { r.WFecha(QDate(2013, 5, 7)); }, "20130507"},
    };
    // Each case gets a fresh record. WNum and WMon take the integer digits, and WMon adds two
    // decimals, so 15 gives 17 characters. WMonS and WMonN take the total width. A minus is
    // written as "N" in the first place, within the width. 1.005 must give 101 cents although the
    // nearest double lies just below it, so plain binary rounding would be one cent short. An
    // all-digit tax number is filled with a zero on the left, one with a letter with a space on
    // the right.
    for (const Caso &c : casos) {
        TRegistroAEAT r;
        c.escribir(r);
        EXPECT_TRUE(r.Valido()) << c.esperado << " " << r.Error().toStdString();
        EXPECT_EQ(r.Texto(), QString::fromLatin1(c.esperado));
    }
    // Wider than its field, in either sign; beyond 32 bits it still counts.
    TRegistroAEAT ancho;
    // Names the field about to be written; the error text starts with that name.
    ancho.Casilla(QStringLiteral("Total"));
    ancho.WMon(15, 1e15);
    EXPECT_FALSE(ancho.Valido());
    EXPECT_TRUE(ancho.Error().startsWith(QStringLiteral("Total:")));
    // 1e15 has 16 integer digits for 15 places. The record turns invalid but still grows by the
    // full 17 characters, so later fields keep their positions.
    EXPECT_EQ(ancho.Longitud(), 17);
    TRegistroAEAT negativo;
    // Three places cannot hold four digits and a sign.
    negativo.WNum(3, 0, -1000);
    EXPECT_FALSE(negativo.Valido());
    TRegistroAEAT grande;
    grande.WMon(15, 999999999999.99);
    EXPECT_TRUE(grande.Valido());
    // The amount is 99999999999999 cents, 14 digits, filled with three zeros to 17. A 32-bit count
    // of cents would overflow long before that.
    EXPECT_EQ(grande.Texto(), QStringLiteral("00099999999999999"));
    // A character outside the agency's code page is reported, never written.
    TRegistroAEAT euro;
    euro.Casilla(QStringLiteral("Nombre"));
    euro.WStr(QStringLiteral("A€B"), 5);
    EXPECT_FALSE(euro.Valido());
    // One bad character leaves the whole record without bytes, not just its field, so no partial
    // line can reach a file.
    EXPECT_TRUE(euro.Bytes().isEmpty());
    TRegistroAEAT latin;
    latin.WStr(QStringLiteral("PEÑA Ç"), 7);
    // Ñ and Ç take one byte each, D1 and C7, so the width in characters is also the width in
    // bytes. The six characters are filled with one space to seven.
    EXPECT_EQ(latin.Bytes(), QByteArray("PE\xD1"
                                        "A \xC7 "));
}

TEST(ComunModelos, AgencyFilesAreWholeOrAbsent)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("Modelo303-2013-05"));
    QString error;
    ASSERT_TRUE(GrabarFicheroAEAT(ruta, QByteArray("uno\r\n"), &error));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("uno\r\n"));
    f.close();
    // A folder that does not exist: nothing is left, the message says why.
    EXPECT_FALSE(GrabarFicheroAEAT(dir.filePath(QStringLiteral("no/hay")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // Only the first file may be in the folder: neither the successful writing nor the failed one
    // leaves a temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("Modelo303-2013-05")});
}

// A child process rewrites the file without pause and is killed, each round a little later. After
// each kill the file must equal one of the two contents, byte for byte.
TEST(ComunModelos, AWriterKilledAtAnyMomentLeavesTheOldFileOrTheNewOneWhole)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("Modelo111-2013-1T"));
    // The two contents differ in length and in every byte, so a mixture or a cut file matches
    // neither.
    const QByteArray viejo(1202, 'v');
    QString error;
    ASSERT_TRUE(GrabarFicheroAEAT(ruta, viejo, &error));
    // Large enough that a kill often lands in the middle of the writing.
    const QByteArray nuevo(8 * 1024 * 1024, 'n');
    int enMedio = 0;
    for (int i = 0; i < 12; ++i) {
        // The child never leaves its loop: if it returned, it would run the remaining tests a
        // second time. Odd rounds write the new content and even ones the old, so the file changes
        // in both directions.
        const pid_t hijo = fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            for (;;) {
                QString e;
                GrabarFicheroAEAT(ruta, i % 2 ? nuevo : viejo, &e);
            }
        }
        // The wait grows from 2 ms in the first round to 35 ms in the last, which moves the kill
        // to different points of the writing.
        usleep(2000 + 3000 * i);
        kill(hijo, SIGKILL);
        int estado = 0;
        // Waits until the child is really gone before reading; otherwise it might still replace
        // the file during the check. This also clears the dead process.
        waitpid(hijo, &estado, 0);
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << i;
        const QByteArray leido = f.readAll();
        EXPECT_TRUE(leido == viejo || leido == nuevo) << i << " " << leido.size();
        // Temporary files of a killed writer may stay beside it, never under the file's name.
        enMedio += QDir(dir.path()).entryList(QDir::Files).size() - 1;
    }
    // Recorded and not checked, because it depends on timing. A leftover that stays is counted
    // again in each later round.
    RecordProperty("temporales", enMedio);
}

TEST(ComunModelos, DownloadPagesComeFromTheSettingsWhenTheyAreWebAddresses)
{
    QTemporaryDir reg;
    // Points the registry at a file in the temporary folder, so the test does not write to the
    // real settings. The last line of the test puts the default back.
    reg::Registry::setStoreFiles(reg.filePath(QStringLiteral("registro.reg")));
    // Nothing is stored yet, so these are the built-in addresses. They must be read before the
    // loop writes its values.
    EXPECT_TRUE(DireccionDescarga(QStringLiteral("DescargaJava")).startsWith(u"https://"));
    EXPECT_TRUE(DireccionDescarga(QStringLiteral("DescargaImpresora")).startsWith(u"http"));
    struct {
        const char *valor;
        bool tomada;
    } casos[] = {
        {"https://intranet.example/java", true}, {"http://servidor:631/admin", true},
        {"file:///etc/passwd", false},           {"javascript:alert(1)", false},
        {"no es una direccion", false},          {"", false},
    };
    for (auto c : casos) {
        reg::Registry r(reg::RootKey::LocalMachine);
        ASSERT_TRUE(r.openKey(ClaveAEAT, true));
        r.writeString(QStringLiteral("DescargaJava"), QString::fromLatin1(c.valor));
        const QString url = DireccionDescarga(QStringLiteral("DescargaJava"));
        // A stored web address is returned as it is. For the other values the result must differ
        // from what was stored and, as the next check shows, still be a web address.
        EXPECT_EQ(url == QLatin1String(c.valor), c.tomada) << c.valor;
        EXPECT_TRUE(url.startsWith(u"http")) << c.valor;
    }
    reg::Registry::setStoreFiles({});
}
