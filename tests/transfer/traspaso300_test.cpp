// The transfers of generations 3.00 and 4.00 on installations written by the tests: the layouts
// that result, the cases of each generation's record changes, the accounts, formats and settings.
#include "traspaso300_prueba.h"

#include "core/bancos.h"
#include "platform/text/inifile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A field that is absent, null or not text gives an empty string, because QJsonValue::toString
// falls back to one. An expected empty value therefore means "no text here", not that the field
// exists.
QString Texto(const QJsonObject &o, const char *campo)
{
    return o[QLatin1String(campo)].toString();
}
// A field that is absent or not a number gives 0, so an expected 0 says nothing about the field
// being there; the layout comparison covers that.
double Numero(const QJsonObject &o, const char *campo)
{
    return o[QLatin1String(campo)].toDouble();
}

// The rows of a table whose field starts with the text.
QJsonArray FilasQueEmpiezan(const QJsonArray &filas, const char *campo, const QString &inicio)
{
    // Rows keep the order of the table, and the checks by index on expense and order rows below
    // depend on it.
    QJsonArray r;
    for (const QJsonValue &v : filas)
        if (v.toObject()[QLatin1String(campo)].toString().startsWith(inicio))
            r.append(v);
    return r;
}

// Looks the bank up by the first four characters of the account in the NRBE table of DirRed, which
// the RaizTraspaso300 constructor sets, so a root must exist before the call. An unknown bank
// gives an empty string. The lookup needs no complete account: a 19-digit one still yields its
// BIC.
QString BICDe(const QString &cuenta)
{
    db::Table nrbe;
    nrbe.open(DirRed, QStringLiteral("NRBE.DBF"), QStringLiteral("NRBE"),
              db::Table::Access::ReadOnly);
    return nrbe.findKey({cuenta.left(4)})
               ? nrbe.fieldByName(QStringLiteral("BIC11")).asString().trimmed()
               : QString();
}

// The log runs through both companies in the order they were transferred. The maps are keyed by
// upper-case table name without extension, so a per-activity table is found as CONTENI1 or
// PLAZOS1.
struct Resultado {
    QStringList log;
    QMap<QString, QJsonArray> primera, segunda;
};

// One assistant serves both transfers, while each Traspasar call builds its own engine. The tables
// are read once both companies are in, so damage done to the first by the second transfer would
// show too.
Resultado TraspasarAmbas(const RaizTraspaso300 &raiz)
{
    Resultado r;
    AsistentePrueba a;
    raiz.Traspasar(a, QStringLiteral("00001"));
    raiz.Traspasar(a, QStringLiteral("00002"));
    r.log = a.log;
    r.primera = LeerCarpetaConDbfread(raiz.empresa(QStringLiteral("00001")));
    r.segunda = LeerCarpetaConDbfread(raiz.empresa(QStringLiteral("00002")));
    return r;
}

// What both generations must give alike.
void ComprobarComunes(const RaizTraspaso300 &raiz, const Resultado &r)
{
    // The joined text is for finding part of a line. Where r.log.contains is used instead,
    // QStringList compares whole entries and the full line must match.
    const QString log = r.log.join(u'\n');
    EXPECT_EQ(DiferenciasConLaDeclaracion(raiz.empresa(QStringLiteral("00001"))), QStringList());
    EXPECT_EQ(DiferenciasConLaDeclaracion(raiz.empresa(QStringLiteral("00002"))), QStringList());

    // Activities 1 and 3 named: three sets of per-activity tables, three captions.
    for (const char *t : {"CONTENI", "PLAZOS", "INGRESO", "ALBARAN", "PRESUPU", "MOSTRAD", "GASTOS",
                          "PEDIDOS", "BIENES"})
        for (int d = 1; d <= 3; ++d)
            EXPECT_TRUE(r.primera.contains(QLatin1String(t) + QString::number(d))) << t << d;
    // The second company has a single activity, so its tables stop at the suffix 1.
    EXPECT_FALSE(r.segunda.contains(QStringLiteral("CONTENI2")));
    for (int d = 1; d <= 3; ++d)
        EXPECT_TRUE(r.log.contains(
            QStringLiteral("Traspasando el fichero CONTENIDO (%1ª actividad)").arg(d)))
            << d;
    // Being a whole-line match, this is not satisfied by the numbered captions of the first
    // company; the line has to come from the second one.
    EXPECT_TRUE(r.log.contains(QStringLiteral("Traspasando el fichero CONTENIDO")))
        << "one activity: no caption";
    EXPECT_TRUE(r.log.contains(QStringLiteral("Traspasando el fichero BANCOS (_CAJA)")));

    // Accounts: the 23-character one to IBAN and BIC, the 19-digit one emptied and named.
    const QString iban = IBANDeCuenta(antigua300::kCuenta);
    // A Spanish IBAN has 24 characters; written in six groups of four it takes five blanks more,
    // 29 in all. A failed ASSERT leaves this helper but not the test that called it, which goes on
    // with its own checks.
    ASSERT_EQ(iban.size(), 29);
    const QString bic = BICDe(antigua300::kCuenta);
    // Without this, an NRBE lookup that found nothing would make the BIC comparisons below pass
    // with empty text on both sides.
    ASSERT_FALSE(bic.isEmpty());
    const QJsonArray clientes = r.primera.value(QStringLiteral("CLIENTE"));
    // Three outcomes: account and BIC both present, neither present, and an account emptied while
    // its BIC is kept. The {} entries are null strings, which QString compares as equal to empty
    // ones.
    const struct {
        const char *codigo;
        QString ccc, bic;
    } cuentas[] = {{"000001", iban, bic}, {"000002", {}, {}}, {"000003", {}, bic}};
    for (const auto &c : cuentas) {
        const QJsonObject o = FilaDe(clientes, "CODIGO", QLatin1String(c.codigo));
        EXPECT_EQ(Texto(o, "CCC"), c.ccc) << c.codigo;
        EXPECT_EQ(Texto(o, "BIC"), c.bic) << c.codigo;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Cuenta vaciada en CLIENTE, registro 3: \"%1\"")
                                 .arg(antigua300::kCuentaMala)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Cuenta vaciada en INGRESO1, registro 1: \"%1\"")
                                 .arg(antigua300::kCuentaMala)));
    // The expected IBAN comes from IBANDeCuenta itself, so python3-stdnum gives a second opinion
    // on both the check digits and the grouping in fours.
    EXPECT_EQ(IBANRechazados({iban}), QStringList());

    // Keys widened alike in headers, lines and instalments.
    const QJsonArray ingresos = r.primera.value(QStringLiteral("INGRESO1"));
    // Document numbers are ten characters wide here: three blanks and seven digits. dbfread strips
    // trailing blanks but keeps leading ones, so the blanks are part of the value to look for.
    const QJsonObject factura = FilaDe(ingresos, "NUMERO", QStringLiteral("   0000012"));
    EXPECT_EQ(Texto(factura, "FECHAOPERA"), QStringLiteral("05/03/2001"));
    EXPECT_EQ(Texto(factura, "DIRECCIONF"), QStringLiteral("C/ MAYOR 1"));
    EXPECT_EQ(Texto(factura, "CIUDADF"), QStringLiteral("MADRID"));
    EXPECT_EQ(Texto(factura, "CCC"), QString());
    EXPECT_EQ(Texto(factura, "BIC"), bic) << "19 digits: the bank still known";
    EXPECT_EQ(Texto(FilaDe(ingresos, "NUMERO", QStringLiteral("   0000013")), "CCC"), iban);
    const QJsonArray lineas = r.primera.value(QStringLiteral("CONTENI1"));
    // The key of a line is the document letter, the ten-character number and a four-digit line
    // number: "F" + "   0000012" + "0001". If lines were widened differently from headers, they
    // would no longer join.
    EXPECT_EQ(Texto(lineas[0].toObject(), "RFALIN"), QStringLiteral("F   00000120001"));
    EXPECT_EQ(Texto(lineas[1].toObject(), "RFALIN"), QStringLiteral("S"));
    const QJsonArray plazos = r.primera.value(QStringLiteral("PLAZOS1"));
    EXPECT_EQ(FilasQueEmpiezan(plazos, "REFERENCIA", QStringLiteral("F   0000012")).size(), 1);
    // FilaDe reports a failure when no row has the widened number; it then returns an empty
    // object, so this comparison fails as well.
    EXPECT_EQ(Texto(FilaDe(r.primera.value(QStringLiteral("MOSTRAD1")), "NUMERO",
                           QStringLiteral("   0000001")),
                    "NUMERO"),
              QStringLiteral("   0000001"));

    // Withholding: over the bases 11.6, over the total 10.0; bases adding up to 0 give 0.
    EXPECT_DOUBLE_EQ(Numero(factura, "RETENCION"), 11.6);
    // This is the same invoice number in the second company, whose TIPORET is true as checked
    // below; that is the case computed over the total. The two results differ by a factor of 1.16:
    // 11.6 / 1.16 = 10.
    EXPECT_DOUBLE_EQ(Numero(FilaDe(r.segunda.value(QStringLiteral("INGRESO1")), "NUMERO",
                                   QStringLiteral("   0000012")),
                            "RETENCION"),
                     10.0);
    EXPECT_DOUBLE_EQ(Numero(FilaDe(ingresos, "NUMERO", QStringLiteral("   0000014")), "RETENCION"),
                     0);

    // The quote's pending rows: 300 + 200, its own row not counted.
    EXPECT_DOUBLE_EQ(Numero(FilaDe(r.primera.value(QStringLiteral("PRESUPU1")), "NUMERO",
                                   QStringLiteral("   0000020")),
                            "PENDIENTE"),
                     500);

    // Suppliers start without withholding; agents keep their rows.
    const QJsonObject proveedor = r.primera.value(QStringLiteral("PROVEEDO"))[0].toObject();
    EXPECT_DOUBLE_EQ(Numero(proveedor, "RETENCION"), 0);
    EXPECT_FALSE(proveedor[QStringLiteral("EXENTO")].toBool());
    EXPECT_EQ(Texto(r.primera.value(QStringLiteral("AGENTE"))[0].toObject(), "NOMBRE"),
              QStringLiteral("AGENTE UNO"));
    EXPECT_EQ(r.primera.value(QStringLiteral("_CAJA")).size(), 1);

    // The company row and its settings file.
    const QJsonArray empresas = dbfread::Leer(raiz.raiz(), QStringLiteral("EMPRESA"));
    const QJsonObject e1 = FilaDe(empresas, "CODIGO", QStringLiteral("00001"));
    EXPECT_EQ(Texto(e1, "CCC"), iban);
    EXPECT_EQ(Texto(e1, "BIC"), bic);
    EXPECT_EQ(Texto(e1, "CLAVE"), QStringLiteral("1A2B3C4D"));
    EXPECT_EQ(Texto(e1, "ACTIVIDAD3"), QStringLiteral("TALLER"));
    EXPECT_DOUBLE_EQ(Numero(e1, "RETENCION"), 15);
    const QJsonObject e2 = FilaDe(empresas, "CODIGO", QStringLiteral("00002"));
    EXPECT_TRUE(e2[QStringLiteral("TIPORET")].toBool());
    EXPECT_EQ(Texto(e2, "CCC"), QString());
    const text::IniFile ini(raiz.empresa() + QStringLiteral("/Empresa.ini"));
    EXPECT_EQ(ini.readString(u"Funcionamiento"_qs, u"Sin cabeceras"_qs), u"Sí"_qs);
    EXPECT_EQ(ini.readString(u"Funcionamiento"_qs, u"Descuento en líneas"_qs), u"No"_qs);
    EXPECT_EQ(ini.readString(u"Funcionamiento"_qs, u"Aviso existencias"_qs), u"Sí"_qs);
}

// Fingerprints the old installation, transfers both companies, runs the common checks and then
// those particular to 3.00: article prices converted from pesetas, instalment rows created for
// unpaid expenses and orders, and the agents' permissions turned into logicals.
TEST(TTraspasador300, TwoCompaniesComeInTheCurrentLayoutWithEveryCaseOfTheGeneration)
{
    RaizTraspaso300 raiz('3');
    // Taken before the transfer starts, so the comparison at the end shows whatever the engine
    // changed in its source.
    const auto instalacion = antigua::Contenido(raiz.origen());
    const Resultado r = TraspasarAmbas(raiz);
    ComprobarComunes(raiz, r);
    const QString log = r.log.join(u'\n');

    // Prices from pesetas to euros, the widest of each old width whole.
    const QJsonArray articulos = r.primera.value(QStringLiteral("ARTICULO"));
    const QJsonObject a1 = FilaDe(articulos, "CODIGO", QStringLiteral("A1"));
    // The rate is 166.386 pesetas to the euro, rounded to cents: 1000 / 166.386 = 6.0101 gives
    // 6.01, and 2000 / 166.386 = 12.0202 gives 12.02.
    EXPECT_DOUBLE_EQ(Numero(a1, "COMPRA"), 6.01);
    EXPECT_DOUBLE_EQ(Numero(a1, "VENTA1"), 12.02);
    const QJsonObject maximo = FilaDe(articulos, "CODIGO", QStringLiteral("MAX"));
    for (const auto &[campo, ancho] : antigua300::AnchosPrecio()) {
        const double esperado = std::round(antigua300::PrecioMaximo(ancho) / 166.386 * 100) / 100;
        // The tolerance absorbs binary fractions but is below one cent, so a price that is off by
        // 0.01 fails.
        EXPECT_NEAR(Numero(maximo, campo), esperado, 0.0051) << campo << " of width " << ancho;
    }
    // Lines and bank movements stay in pesetas.
    EXPECT_DOUBLE_EQ(Numero(r.primera.value(QStringLiteral("CONTENI1"))[0].toObject(), "PRECIO"),
                     1000);
    EXPECT_FALSE(r.primera.value(QStringLiteral("CONTENI1"))[0].toObject()[u"EURO"_qs].toBool());
    EXPECT_DOUBLE_EQ(Numero(r.primera.value(QStringLiteral("_CAJA"))[0].toObject(), "IMPORTE"),
                     50000);

    // Unpaid expense 0000007: pending 11600 and its two rows; the paid one 0 and none.
    const QJsonArray gastos = r.primera.value(QStringLiteral("GASTOS1"));
    EXPECT_DOUBLE_EQ(Numero(FilaDe(gastos, "NUMERO", QStringLiteral("   0000007")), "PENDIENTE"),
                     11600);
    EXPECT_DOUBLE_EQ(Numero(FilaDe(gastos, "NUMERO", QStringLiteral("   0000008")), "PENDIENTE"),
                     0);
    EXPECT_DOUBLE_EQ(Numero(FilaDe(gastos, "NUMERO", QStringLiteral("   0000008")), "RETENCION"),
                     15.0);
    const QJsonArray plazos = r.primera.value(QStringLiteral("PLAZOS1"));
    // PLAZOS1 holds the instalments of several kinds of document, told apart by the first letter
    // of REFERENCIA: F for invoices, G for expenses, D for orders.
    const QJsonArray filasGasto = FilasQueEmpiezan(plazos, "REFERENCIA", QStringLiteral("G"));
    // Has to be an ASSERT, since the loop below indexes both rows.
    ASSERT_EQ(filasGasto.size(), 2);
    // An unpaid expense gets a row of TIPO 1 with the whole amount in negative and an instalment
    // row with the same amount in positive, so the pair adds up to 0: -11600 + 11600. The order
    // matters, as the rows are compared by position.
    const struct {
        const char *tipo;
        double importe;
        const char *concepto;
    } esperadas[] = {{"1", -11600, "Importe de la fra. 0000007"},
                     {"", 11600, "Plazo nº 1 de la fra. 0000007"}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject o = filasGasto[i].toObject();
        EXPECT_EQ(Texto(o, "REFERENCIA"), QStringLiteral("G   0000007"));
        EXPECT_EQ(Texto(o, "TIPO"), QLatin1String(esperadas[i].tipo));
        EXPECT_DOUBLE_EQ(Numero(o, "IMPORTE"), esperadas[i].importe);
        // The text contains "º", which takes two bytes in this source's UTF-8; reading it as
        // Latin-1 would give two wrong characters.
        EXPECT_EQ(Texto(o, "CONCEPTO"), QString::fromUtf8(esperadas[i].concepto));
        EXPECT_EQ(Texto(o, "FECHA"), QStringLiteral("05/03/2001"));
    }
    // An order: base, VAT and surcharge.
    const QJsonArray filasPedido = FilasQueEmpiezan(plazos, "REFERENCIA", QStringLiteral("D"));
    ASSERT_EQ(filasPedido.size(), 2);
    // As with the expenses, the second row is the instalment itself. CONCEPTO shows the number
    // without the blanks that pad it in REFERENCIA.
    EXPECT_EQ(Texto(filasPedido[1].toObject(), "CONCEPTO"),
              QStringLiteral("Plazo nº 1 del ped. 0000003"));
    EXPECT_DOUBLE_EQ(Numero(filasPedido[1].toObject(), "IMPORTE"), 120);
    EXPECT_FALSE(
        r.primera.value(QStringLiteral("PEDIDOS1"))[0].toObject()[u"RECIBIDO"_qs].toBool());

    // The agents' permissions were numbers in the old program's restructure: the last
    // restructure makes them the declared logicals and says so.
    EXPECT_TRUE(log.contains(QStringLiteral("Ajustada la estructura de AGENTE a la actual: ")))
        << log.toStdString();
    // The log gives field, old type and width, then new type and width: a one-digit numeric became
    // a one-byte logical.
    EXPECT_TRUE(log.contains(QStringLiteral("MOSTRADOR: N 1 → L 1")));
    EXPECT_FALSE(log.contains(QStringLiteral("Ajustada la estructura de PLAZOS1")))
        << "the restructure of the instalments leaves nothing to close";

    // The old installation is only read.
    EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.origen()), instalacion), QStringList());
}

// Makes the same common checks as the 3.00 test, then covers what differs in 4.00: articles may
// already be in euros, and expenses bring their own pending amounts, so no instalment rows are
// made for them.
TEST(TTraspasador400, TwoCompaniesComeInTheCurrentLayoutWithEveryCaseOfTheGeneration)
{
    RaizTraspaso300 raiz('4');
    const auto instalacion = antigua::Contenido(raiz.origen());
    const Resultado r = TraspasarAmbas(raiz);
    ComprobarComunes(raiz, r);

    // Articles in pesetas to euros, those in euros kept; EURO gone, RFAPROV tagged.
    const QJsonArray articulos = r.primera.value(QStringLiteral("ARTICULO"));
    EXPECT_DOUBLE_EQ(Numero(FilaDe(articulos, "CODIGO", QStringLiteral("A1")), "COMPRA"), 6.01);
    // E1 is already in euros. Converting it again would give 6.01 / 166.386 = 0.04, so an
    // unchanged 6.01 proves it was left alone.
    EXPECT_DOUBLE_EQ(Numero(FilaDe(articulos, "CODIGO", QStringLiteral("E1")), "COMPRA"), 6.01);
    EXPECT_DOUBLE_EQ(Numero(FilaDe(articulos, "CODIGO", QStringLiteral("E1")), "VENTA1"), 12.5);
    // Asks for the key itself, because toBool would give false for a missing field as well as for
    // a false one.
    EXPECT_FALSE(articulos[0].toObject().contains(QStringLiteral("EURO")));

    // Expenses keep their pending amounts and get no instalments; EURO as it was.
    const QJsonArray gastos = r.primera.value(QStringLiteral("GASTOS1"));
    EXPECT_DOUBLE_EQ(Numero(FilaDe(gastos, "NUMERO", QStringLiteral("   0000007")), "PENDIENTE"),
                     11600);
    EXPECT_TRUE(FilasQueEmpiezan(r.primera.value(QStringLiteral("PLAZOS1")), "REFERENCIA",
                                 QStringLiteral("G"))
                    .isEmpty());
    const QJsonArray ingresos = r.primera.value(QStringLiteral("INGRESO1"));
    EXPECT_TRUE(FilaDe(ingresos, "NUMERO", QStringLiteral("   0000013"))[u"EURO"_qs].toBool());

    // Capital goods get their invoice field and tag.
    EXPECT_EQ(Texto(r.primera.value(QStringLiteral("BIENES1"))[0].toObject(), "DESCRIPCIO"),
              QStringLiteral("FURGONETA"));

    // No formats in the old installation: no count line; no lists: nothing in Listas.
    EXPECT_FALSE(r.log.join(u'\n').contains(QStringLiteral("fichero(s) de formato")));
    EXPECT_TRUE(r.log.contains(QStringLiteral("Traspasada la configuración de la empresa")));
    EXPECT_FALSE(text::IniFile(raiz.empresa() + QStringLiteral("/Empresa.ini"))
                     .sectionExists(QStringLiteral("Listas")));
    EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.origen()), instalacion), QStringList());
}

// Adds formats, a format index and program settings to the old installation, transfers one company
// and closes the transfer, then follows each item to its new place: formats and lists to the
// company folder, the index and the program settings to DirLocal.
TEST(TTraspasador400, FormatsListsAndSettingsComeWithTheirKeys)
{
    RaizTraspaso300 raiz('4');
    const QString carpetaFormatos = raiz.origen() + QStringLiteral("/00001");
    // Creates the parent folder first, as Otros does not exist yet. An ASSERT inside a lambda
    // returns from the lambda only, so the test continues after a failed write.
    const auto escribir = [](const QString &ruta, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(ruta).path());
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // An invoice format in Windows-1252 with CRLF: the listed lines change, the rest stays.
    const QByteArray factura = "[Objeto1]\r\ncampo=dir_cli\r\n[Objeto2]\r\nCampo=DIR_CLI \r\n"
                               "[Objeto3]\r\nCAMPO=%RET_DOC\r\nTexto=Direcci\xf3n\r\n";
    escribir(carpetaFormatos + QStringLiteral("/Factura.fmt"), factura);
    escribir(carpetaFormatos + QStringLiteral("/Recibo.fmt"),
             "[A]\nCampo=C>DIRECCIONF\nCampo=dir_cli\n");
    escribir(carpetaFormatos + QStringLiteral("/Ticket.fmt"), "[T]\nCampo=DIR_CLI\n");
    // The delivery note's format of the same file name in another folder.
    escribir(raiz.origen() + QStringLiteral("/Otros/Factura.fmt"), "[B]\ncampo=ciu_cli\n");
    // The index holds absolute Windows paths whose case differs from the disk: OTROS\FACTURA.FMT
    // stands for Otros/Factura.fmt. The engine has to find them under the given source folder,
    // whatever the drive and the case.
    escribir(raiz.origen() + QStringLiteral("/Formatos.ini"),
             "[00001]\r\nfactura=C:\\QN400\\00001\\Factura.fmt\r\n"
             "albaran=C:\\QN400\\OTROS\\FACTURA.FMT\r\n"
             "Ticket=C:\\QN400\\00001\\TICKET.FMT\r\n"
             "Recibo=C:\\QN400\\00001\\Recibo.fmt\r\n"
             "Pedido=C:\\QN400\\00001\\NoExiste.fmt\r\n");
    // The byte \xed is "í" in Windows-1252. The literal is split after it because a hexadecimal
    // escape takes every hex digit that follows, and the "c" of "culos" would be read as part of
    // the number.
    escribir(raiz.origen() + QStringLiteral("/Quantoria.ini"),
             "[General]\r\nFamilias=(BEBIDAS,COMIDAS)\r\nRutas=\r\nImpresora=Laser\r\n"
             "Ingresos pagados por defecto=S\xed\r\n"
             "[Visor de cliente]\r\nPuerto=COM2\r\nMensaje=Bienvenido\r\n"
             "[Ficheros]\r\nArt\xed"
             "culos=1\r\n");

    AsistentePrueba a;
    {
        // Traspasar would drop its engine after the company, so the test holds one itself to call
        // FinalizarTraspaso on the same object. The block destroys it before the results are read.
        auto motor = raiz.Motor(a);
        motor->VivoverozEmpresa(raiz.origen(), QStringLiteral("00001"), u'4');
        motor->FinalizarTraspaso();
    }
    const QString empresa = raiz.empresa() + u'/';
    // A missing file gives a marker text in place of an empty array, so the failed comparison says
    // what happened.
    const auto leer = [](const QString &ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(falta)");
    };
    // Names match in either case and the key is rewritten as "Campo". The second object stays as
    // it was because of the blank after DIR_CLI. The CRLF endings and the byte \xf3 come through
    // untouched.
    EXPECT_EQ(leer(empresa + QStringLiteral("Factura.fmt")),
              QByteArray("[Objeto1]\r\nCampo=F>DIRECCIONF\r\n[Objeto2]\r\nCampo=DIR_CLI \r\n"
                         "[Objeto3]\r\nCampo=F>RETENCION\r\nTexto=Direcci\xf3n\r\n"));
    // Two source folders hold a Factura.fmt and both land in the same company folder; the suffix
    // keeps the delivery note's format from overwriting the invoice's.
    EXPECT_EQ(leer(empresa + QStringLiteral("Factura (2).fmt")),
              QByteArray("[B]\nCampo=F>CIUDADF\n"));
    // Receipts follow the other renaming: C> becomes Z>, while dir_cli, which an invoice format
    // would have changed, stays.
    EXPECT_EQ(leer(empresa + QStringLiteral("Recibo.fmt")),
              QByteArray("[A]\nCampo=Z>DIRECCIONF\nCampo=dir_cli\n"));
    // The same DIR_CLI line that changes in an invoice is kept here, so the renaming depends on
    // the kind of document and not on the content alone.
    EXPECT_EQ(leer(empresa + QStringLiteral("Ticket.fmt")), QByteArray("[T]\nCampo=DIR_CLI\n"));
    // Five keys in the index but four files: NoExiste.fmt is not counted.
    EXPECT_TRUE(a.log.contains(QStringLiteral("Traspasado(s) 4 fichero(s) de formato")));

    const text::IniFile formatos(DirLocal + QStringLiteral("formatos.ini"));
    EXPECT_EQ(formatos.readString(u"00001"_qs, u"factura"_qs), empresa + u"Factura.fmt"_qs);
    EXPECT_EQ(formatos.readString(u"00001"_qs, u"albaran"_qs), empresa + u"Factura (2).fmt"_qs);
    // The key Ticket is renamed Tique, and the path takes the file's case from the disk,
    // Ticket.fmt, not the TICKET.FMT of the index.
    EXPECT_EQ(formatos.readString(u"00001"_qs, u"Tique"_qs), empresa + u"Ticket.fmt"_qs);
    EXPECT_FALSE(formatos.valueExists(u"00001"_qs, u"Ticket"_qs));
    EXPECT_FALSE(formatos.valueExists(u"00001"_qs, u"Pedido"_qs)) << "a missing file is skipped";

    const text::IniFile listas(empresa + QStringLiteral("Empresa.ini"));
    // The list moves from the General section of the old program settings to the Listas section of
    // this company's own file.
    EXPECT_EQ(listas.readString(u"Listas"_qs, u"Familias"_qs), u"(BEBIDAS,COMIDAS)"_qs);
    EXPECT_FALSE(listas.valueExists(u"Listas"_qs, u"Rutas"_qs)) << "an empty list writes nothing";

    const text::IniFile programa(FicheroIni);
    EXPECT_EQ(programa.readString(u"General"_qs, u"Impresora"_qs), u"Laser"_qs);
    // Both key and value are checked: "por defecto" becomes "por omisión", and the Windows-1252
    // "S\xed" reads as "Sí".
    EXPECT_EQ(programa.readString(u"General"_qs, u"Ingresos pagados por omisión"_qs), u"Sí"_qs);
    EXPECT_FALSE(programa.valueExists(u"General"_qs, u"Ingresos pagados por defecto"_qs));
    EXPECT_EQ(programa.readString(u"Visor de cliente"_qs, u"Mensaje"_qs), u"Bienvenido"_qs);
    EXPECT_EQ(programa.readString(u"Ficheros"_qs, u"Artículos"_qs), u"1"_qs);
    EXPECT_EQ(a.log.count(QStringLiteral("Traspasada la configuración de Quantoria")), 1);
}

TEST(TTraspasador300, ADamagedSourceTableStopsTheCompanyWithASpanishMessageAndLosesNothing)
{
    for (const char generacion : {'3', '4'}) {
        RaizTraspaso300 raiz(generacion);
        const QString tabla = raiz.origen() + QStringLiteral("/00001/GASTOS1.DBF");
        {
            // A record that claims more rows than the file holds and a number that is no number.
            QFile f(tabla);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray b = f.readAll();
            // The last five bytes go while the record count in the header stays, so the table
            // announces more data than it has. Shrinking the file to 0 also moves the write
            // position back to the start.
            b.truncate(b.size() - 5);
            f.resize(0);
            f.write(b);
        }
        // Both fingerprints are taken after the damage, which would otherwise count as a change;
        // the block above has closed the file by then, so its bytes are on disk.
        const auto instalacion = antigua::Contenido(raiz.origen());
        const auto datos = antigua::Contenido(raiz.raiz());
        AsistentePrueba a;
        try {
            raiz.Traspasar(a);
            ADD_FAILURE() << "the transfer went on over a damaged table";
        } catch (const ETraspaso &e) {
            EXPECT_TRUE(e.mensaje().startsWith(QStringLiteral("No se pudo traspasar el fichero "
                                                              "GASTOS1")))
                << e.mensaje().toStdString();
        }
        // The data root must be identical to what it was, with nothing left over from tables
        // handled before GASTOS1 failed.
        EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.raiz()), datos), QStringList());
        EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.origen()), instalacion),
                  QStringList());
    }
}

TEST(TTraspasador300, WithoutTheBankDirectoryNoCompanyIsTouched)
{
    RaizTraspaso300 raiz('3');
    // Accounts need this table to get their BIC. Traspasar both builds the engine and runs it, so
    // the exception may come from either step; the fingerprint is taken after the deletion so that
    // it does not count as a change.
    db::deleteTable(raiz.raiz(), QStringLiteral("NRBE"));
    const auto datos = antigua::Contenido(raiz.raiz());
    AsistentePrueba a;
    try {
        raiz.Traspasar(a);
        ADD_FAILURE() << "an engine without NRBE.DBF";
    } catch (const ETraspaso &e) {
        EXPECT_TRUE(e.mensaje().contains(QStringLiteral("NRBE.DBF"))) << e.mensaje().toStdString();
    }
    EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.raiz()), datos), QStringList());
}

TEST(RenombrarCampos, ChangesOnlyTheListedLinesOfItsMode)
{
    // Mode 1 turns the old names into F> fields and leaves C> ones; mode 2 turns C> into Z> and
    // leaves the old names. The whole line must match, so a blank before or after prevents the
    // change. Line endings, a missing final one and empty lines are kept.
    const struct {
        int modo;
        QByteArray entrada, salida;
    } casos[] = {
        {1, "campo=dir_cli", "Campo=F>DIRECCIONF"},
        {1, "Campo=CIU_CLI\r\n", "Campo=F>CIUDADF\r\n"},
        {1, "campo=dir_cli ", "campo=dir_cli "},
        {1, " campo=dir_cli", " campo=dir_cli"},
        {1, "Campo=C>DIRECCIONF\n", "Campo=C>DIRECCIONF\n"},
        {2, "campo=c>ciudadf\n", "Campo=Z>CIUDADF\n"},
        {2, "Campo=DIR_CLI\n", "Campo=DIR_CLI\n"},
        {1, "a\n\nb", "a\n\nb"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(RenombrarCampos(c.entrada, c.modo), c.salida) << c.entrada.constData();
}

} // namespace
