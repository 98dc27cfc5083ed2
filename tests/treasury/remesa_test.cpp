// Bank remittance files: golden files for the three formats, the refusals, and the rules that
// tie records and totals together.
#include "core/bancos.h"
#include "core/reloj.h"
#include "treasury/remesa.h"
#include "treasury/textobanco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace {

// Customers and invoices kept in memory, looked up as the tables would be.
class OrigenFalso : public OrigenRemesa {
public:
    // Names are not checked for repeats, so adding the same one twice makes two namesakes, which
    // the lookup by name returns together.
    void cliente(const QString &nombre, const ClienteRemesa &datos)
    {
        clientes_.append({nombre, datos});
    }
    void factura(const FacturaRemesa &datos) { facturas_.append(datos); }

    // Compares the name exactly and returns every match in the order it was added: an empty list
    // for an unknown name, two entries for the name that Origen() adds twice. The choice between
    // namesakes is left to the code that writes the file.
    QList<ClienteRemesa> clientesPorNombreFiscal(const QString &nombreFiscal) override
    {
        QList<ClienteRemesa> encontrados;
        for (const auto &[nombre, datos] : clientes_)
            if (nombre == nombreFiscal)
                encontrados.append(datos);
        return encontrados;
    }
    // The number has to match character for character, padding included: "   0000045" is found
    // only with its three leading blanks. The first match wins, and an unknown number gives
    // nullopt.
    std::optional<FacturaRemesa> factura(const QString &numero) override
    {
        for (const FacturaRemesa &f : facturas_)
            if (f.numero == numero)
                return f;
        return std::nullopt;
    }

    // Public so that a test can damage one record in place. Cases address it by position in the
    // order of Origen(): 1 is kGuell, 2 the first kPerez.
    QList<std::pair<QString, ClienteRemesa>> clientes_;
    // Also addressed by position: 0 is A  0000123, 1 is 0000045 and 2 is B  0000007, the one
    // without an account.
    QList<FacturaRemesa> facturas_;
};

// These names are the link between receipts and customers. Both Origen() and Recibos() use the
// constants, since a single different letter would turn a good receipt into an unknown customer.
const QString kBegona = QStringLiteral("Begoña Ibáñez Peña");
const QString kGuell = QStringLiteral("Construcciones Güell y Cía., S.A.");
const QString kPerez = QStringLiteral("Juan Pérez López");
const QString kNandu = QStringLiteral("Talleres Ñandú, S.L.");

// Returns a new set each time, so a case may change its copy without touching the next one. Add
// new entries at the end: the refusal cases pick customers and invoices by index.
OrigenFalso Origen()
{
    OrigenFalso o;
    o.cliente(kBegona, {"000001", "12345678Z", "ES40 0182 2370 4600 1122 3344", "BBVAESMMXXX"});
    o.cliente(kGuell, {"000002", "A58818501", "ES40 0182 2370 4600 1122 3344", "BBVAESMMXXX"});
    o.cliente(kPerez, {"000003", "11111111H", "", ""});
    // The tax id is stored with a hyphen while the receipt for this customer types 22222222J, so
    // the good files also prove that separators are ignored when namesakes are told apart. The
    // other kPerez has no account, so choosing the wrong one would be noticed.
    o.cliente(kPerez, {"000004", "22222222-J", "ES14 3058 0990 2627 1234 5678", "CCRIES2AXXX"});
    o.cliente(kNandu, {"000005", "B28000008", "", ""});
    o.factura({"A  0000123", QDate(2026, 2, 13), "12345678Z", "ES70 0049 1500 0105 1234 5678",
               "BSCHESMMXXX", "C/ Mayor, 1", "28013 Madrid"});
    o.factura({"   0000045", QDate(2026, 1, 30), "11111111H", "ES30 2080 5801 1101 2345 6789",
               "CAGLESMMXXX", "Rúa Nova, 8", "15705 Santiago"});
    o.factura({"B  0000007", QDate(2026, 2, 27), "B28000008", "", "", "Avda. de Ávila, 33 bajo",
               "05002   Ávila"});
    return o;
}

// Settings that are good for all three formats; each test changes only the field it is about. The
// collection date, 20 March 2026, falls between the due dates of Recibos(), so it can't be
// mistaken for one of them in a record.
DatosRemesa Datos(int formato, const QString &fichero)
{
    DatosRemesa d;
    d.formato = formato;
    d.presentador = QStringLiteral("FERRETERÍA MUÑOZ, S.L.");
    d.ordenante = QStringLiteral("Ferretería Muñoz, S.L.");
    d.nif = QStringLiteral("B86000001");
    d.sufijo = QStringLiteral("000");
    d.iban = QStringLiteral("ES91 2100 0418 4502 0005 1332");
    d.fecha = QDate(2026, 3, 20);
    d.fichero = fichero;
    d.codigoProvincia = QStringLiteral("280000000");
    d.cpPoblacion = QStringLiteral("28013 Madrid");
    return d;
}

// An empty `enlace` makes a typed receipt, whose customer is looked up by name and, among
// namesakes, by `cif`. A linked one carries the ten characters of the invoice number followed by
// the instalment: "A  0000123" + "17".
ReciboRemesa Recibo(const QDate &vto, const QString &nombre, const QString &concepto,
                    const QString &importe, const QString &enlace = QString(),
                    const QString &cif = QString())
{
    return {vto, nombre, concepto, importe, enlace, cif};
}

// Linked and typed receipts, accents and Ñ, two namesakes told apart by tax id.
QList<ReciboRemesa> Recibos()
{
    // Cases change these by index: 0 and 3 are linked to invoices, 1 and 2 are typed, and 2 needs
    // its tax id. The amounts add up to 13.324,51 Euros, which the case about the AEB total builds
    // on.
    return {
        Recibo(QDate(2026, 3, 15), kBegona, QStringLiteral("Plazo nº 1 factura A/0000123"),
               QStringLiteral("1.234,56 Euros"),
               QStringLiteral("A  0000123") + QStringLiteral("17")),
        Recibo(QDate(2026, 3, 31), kGuell, QStringLiteral("Mantenimiento de marzo: ¿revisión?"),
               QStringLiteral("89,90 Euros")),
        Recibo(QDate(2026, 4, 5), kPerez, QStringLiteral("Portes"), QStringLiteral("0,05 Euros"),
               QString(), QStringLiteral("22222222J")),
        Recibo(QDate(2026, 3, 1), kPerez, QStringLiteral("Importe factura 0000045"),
               QStringLiteral("12.000,00 Euros"),
               QStringLiteral("   0000045") + QStringLiteral("3")),
    };
}

// A Cuaderno 58 receipt of an invoice without account: collected at the invoice's address.
ReciboRemesa ReciboSinCuenta()
{
    // Neither the customer nor the invoice has an IBAN or BIC, so it can only go out in Cuaderno
    // 58, using the postcode and town of the invoice. The other formats have to refuse it.
    return Recibo(QDate(2026, 4, 27), kNandu, QStringLiteral("Plazo nº 2 factura B/0000007"),
                  QStringLiteral("300,00 Euros"),
                  QStringLiteral("B  0000007") + QStringLiteral("21"));
}

QByteArray Leer(const QString &ruta)
{
    // A file that can't be opened reads as empty, the same as an empty one. Tests that must tell
    // the two apart ask QFileInfo::exists instead.
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The records of a file, each checked for its fixed length and its CR LF.
QList<QByteArray> Registros(const QByteArray &contenido, int longitud)
{
    // The checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a value,
    // which a function returning a list can't do. A bad record is therefore reported and the
    // reading goes on.
    QList<QByteArray> registros;
    qsizetype inicio = 0;
    while (inicio < contenido.size()) {
        // The last record must end in CR LF too. When none is found the loop has to stop, because
        // `inicio` could no longer advance.
        const qsizetype fin = contenido.indexOf("\r\n", inicio);
        EXPECT_NE(fin, -1) << "record without CR LF at " << inicio;
        if (fin == -1)
            break;
        // The length is counted in bytes without the CR LF: a 600-byte record starting at 0 ends
        // at 600, and the next one starts at 602.
        EXPECT_EQ(fin - inicio, longitud) << "record " << registros.size() + 1;
        registros.append(contenido.mid(inicio, fin - inicio));
        inicio = fin + 2;
    }
    return registros;
}

// Characters `desde`..`hasta` (1-based, inclusive) of a record, as the layouts number them.
QByteArray Campo(const QByteArray &registro, int desde, int hasta)
{
    // Campo(r, 46, 62) takes 17 bytes from offset 45. On a record that is too short, mid() returns
    // fewer bytes, so the comparison fails without reading beyond the end.
    return registro.mid(desde - 1, hasta - desde + 1);
}

// ISO 7064 MOD 97-10 computed apart from the writer: letters to numbers, then the remainder of the
// whole decimal text taken nine digits at a time.
QString DigitosControlIndependientes(const QString &nif)
{
    // B86000001 becomes 11 86000001 14 28 00: B is 11, E is 14 and S is 28, with two zeros where
    // the check digits will go. Only letters and digits may come in; a hyphen would be copied as
    // it is and spoil the conversion of its piece.
    QString numero;
    for (QChar c : nif + QStringLiteral("ES00"))
        numero += c.isLetter() ? QString::number(c.toUpper().unicode() - 'A' + 10) : QString(c);
    qint64 resto = 0;
    // The remainder stays under 97, so multiplying it by 10^9 and adding nine digits fits easily
    // in 64 bits. For B86000001 the pieces are 118600000, which leaves 40, and 1142800.
    for (qsizetype i = 0; i < numero.size(); i += 9) {
        const QString trozo = numero.mid(i, 9);
        // The last piece may have fewer than nine digits, so the power follows its real length: 40
        // * 10^7 + 1142800 leaves 76.
        qint64 potencia = 1;
        for (qsizetype k = 0; k < trozo.size(); ++k)
            potencia *= 10;
        resto = (resto * potencia + trozo.toLongLong()) % 97;
    }
    // The remainder runs from 0 to 96 and the result from 98 down to 2, hence the padding to two
    // digits. A remainder of 76 gives "22".
    return QStringLiteral("%1").arg(98 - resto, 2, 10, QChar(u'0'));
}

// Every test gets its own empty folder and a stopped clock, so no test sees the files of another
// and the golden files don't change with the day.
class Remesa : public ::testing::Test {
protected:
    // Only builds the path; nothing is created. Tests may therefore check afterwards that no file
    // exists there.
    QString ruta(const QString &nombre = QStringLiteral("Recibos.txt")) const
    {
        return dir_.filePath(nombre);
    }
    // Files of the folder other than the one asked for: a temporary left behind would show here.
    QStringList otrosFicheros(const QString &nombre = QStringLiteral("Recibos.txt")) const
    {
        // Hidden files are listed as well, so a temporary whose name starts with a dot would not
        // go unnoticed.
        QStringList lista = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
        lista.removeAll(nombre);
        return lista;
    }

    QTemporaryDir dir_;
    // A member, so that it lives as long as the test: the writers receive no clock as an argument,
    // yet the dates and identifiers they write are expected to show this instant, down to the 123
    // milliseconds.
    RelojFijo reloj_{QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15, 123))};
};

// `nombre` is both the golden file to compare with and the name of the copy kept when they differ.
// `conSinCuenta` adds the receipt without account, and `longitud` is the record length in bytes
// without CR LF.
struct CasoGolden {
    const char *nombre;
    int formato;
    bool conSinCuenta;
    int longitud;
};

// gtest finds this overload by the type of its argument. Without it a failing case would be shown
// as the raw bytes of the struct, pointer included.
void PrintTo(const CasoGolden &caso, std::ostream *os) { *os << caso.nombre; }

class RemesaGolden : public Remesa, public ::testing::WithParamInterface<CasoGolden> {};

// The file is written with fixed data and a fixed clock, checked record by record and then
// compared whole with the stored one. Any change to Origen(), Datos(), Recibos() or the clock also
// changes what the golden files must hold.
TEST_P(RemesaGolden, WritesTheFileByteForByteAsPublished)
{
    const CasoGolden caso = GetParam();
    OrigenFalso origen = Origen();
    QList<ReciboRemesa> recibos = Recibos();
    // Placed between two receipts with account, so that the golden file also fixes where the
    // address record goes when other receipts follow.
    if (caso.conSinCuenta)
        recibos.insert(2, ReciboSinCuenta());
    QString error;
    const bool ok = caso.formato == RemesaSEPA1914
                        ? EscribirFicheroSEPA(Datos(caso.formato, ruta()), recibos, origen, error)
                        : EscribirFicheroAEB(caso.formato == RemesaAEB58,
                                             Datos(caso.formato, ruta()), recibos, origen, error);
    ASSERT_TRUE(ok) << error.toStdString();
    const QByteArray escrito = Leer(ruta());
    // Called for its checks alone; the list is not needed. A wrong length is reported with the
    // number of the record, which is easier to follow than a difference between whole files.
    Registros(escrito, caso.longitud);

    // The macros are string literals joined to the path when compiling, so the test finds the
    // golden files from whatever folder it is run in. If one can't be read, Leer() gives an empty
    // array and the comparison fails.
    const QString golden =
        QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/treasury/golden/") + caso.nombre;
    const QByteArray esperado = Leer(golden);
    // The copy has to go outside the folder of the fixture, which is deleted with everything in it
    // when the test ends.
    if (escrito != esperado) {
        // Left beside the build for a look at what changed.
        QFile f(QStringLiteral(QUANTORIA_BINARY_DIR "/") + caso.nombre);
        if (f.open(QIODevice::WriteOnly))
            f.write(escrito);
    }
    EXPECT_EQ(escrito, esperado) << "differs from " << golden.toStdString();
    EXPECT_TRUE(otrosFicheros().isEmpty());
}

// The AEB formats use records of 162 bytes and SEPA of 600. Only Cuaderno 58 gets the receipt
// without account, because the other two would refuse the whole remittance.
INSTANTIATE_TEST_SUITE_P(Formatos, RemesaGolden,
                         ::testing::Values(CasoGolden{"remesa_sepa1914.txt", RemesaSEPA1914, false,
                                                      600},
                                           CasoGolden{"remesa_aeb19.txt", RemesaAEB19, false, 162},
                                           CasoGolden{"remesa_aeb58.txt", RemesaAEB58, true, 162}),
                         [](const auto &info) {
                             // gtest wants unique names made of letters, digits and underscores,
                             // so the file name with its dot won't do. The name depends on the
                             // format alone: a second case of the same format would need something
                             // more to tell it apart.
                             return std::string(info.param.formato == 0   ? "SEPA"
                                                : info.param.formato == 1 ? "AEB19"
                                                                          : "AEB58");
                         });

// The digits are compared with a separate calculation, so an error in the writer can't confirm
// itself. The NIFs have the letter in front, at the end or at both ends, and one begins with eight
// zeros.
TEST_F(Remesa, IdentificadorAcreedorCarriesISO7064CheckDigits)
{
    for (const QString &nif :
         {QStringLiteral("B86000001"), QStringLiteral("12345678Z"), QStringLiteral("X1234567L"),
          QStringLiteral("A58818501"), QStringLiteral("00000000T")}) {
        SCOPED_TRACE(nif.toStdString());
        EXPECT_EQ(IdentificadorAcreedor(nif), DigitosControlIndependientes(nif));
    }
    // Separators typed with the NIF take no part.
    EXPECT_EQ(IdentificadorAcreedor(QStringLiteral("B-86000001")),
              IdentificadorAcreedor(QStringLiteral("B86000001")));

    // In the file: "ES", the digits, the business code and the NIF; another suffix keeps the digits.
    OrigenFalso origen = Origen();
    QString error;
    // Both files go to the same path, the second replacing the first. The expected identifiers are
    // ES22000B86000001 and ES22007B86000001: the suffix is written after the check digits but
    // takes no part in them.
    for (const QString &sufijo : {QStringLiteral("000"), QStringLiteral("007")}) {
        DatosRemesa datos = Datos(RemesaSEPA1914, ruta());
        datos.sufijo = sufijo;
        ASSERT_TRUE(EscribirFicheroSEPA(datos, Recibos(), origen, error)) << error.toStdString();
        const QList<QByteArray> r = Registros(Leer(ruta()), 600);
        const QByteArray esperado =
            ("ES" + DigitosControlIndependientes(datos.nif) + sufijo + datos.nif).toLatin1();
        // The identifier is padded in a field of 35 bytes, hence the trimming. It starts at
        // position 11 in the two opening records and at 3 in the totals. With four receipts in
        // records 2 to 5, the totals that carry it are 6 and 7.
        EXPECT_EQ(Campo(r[0], 11, 45).trimmed(), esperado);
        EXPECT_EQ(Campo(r[1], 11, 45).trimmed(), esperado);
        EXPECT_EQ(Campo(r[6], 3, 37).trimmed(), esperado);
        EXPECT_EQ(Campo(r[7], 3, 37).trimmed(), esperado);
    }
}

TEST_F(Remesa, IdentificadorAcreedorIsAcceptedByPythonStdnum)
{
    // The test needs an outside program, so without it the result is a skip and not a failure.
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "no system Python";
    // The function returns just the two digits; the country, the suffix 000 and the NIF are added
    // here to form the whole identifier that stdnum checks.
    const QString id = QStringLiteral("ES") + IdentificadorAcreedor(QStringLiteral("B86000001")) +
                       QStringLiteral("000B86000001");
    QProcess python;
    // The exit code carries the answer: 0 for a valid identifier, 1 for a rejected one and 3 when
    // the module can't be imported. The separate 3 is what lets the test skip in that case without
    // hiding a real rejection.
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import sys\ntry:\n from stdnum.eu import at_02\nexcept ImportError:\n sys.exit(3)\n"
             "sys.exit(0 if at_02.is_valid(sys.argv[1]) else 1)"),
         id});
    // False if Python didn't start or took more than 30 seconds; the exit code would mean nothing
    // then.
    ASSERT_TRUE(python.waitForFinished(30000));
    if (python.exitCode() == 3)
        GTEST_SKIP() << "python3-stdnum not installed";
    EXPECT_EQ(python.exitCode(), 0) << id.toStdString();
}

TEST_F(Remesa, MessageIdentifierAndCreationDateComeFromTheClock)
{
    // PRE, the date 20260302, the time 093015, the milliseconds 123, then 00 and the NIF. The
    // milliseconds make two files created in the same second differ.
    EXPECT_EQ(IdentificadorMensaje(QStringLiteral("B86000001")),
              QStringLiteral("PRE2026030209301512300B86000001"));
    OrigenFalso origen = Origen();
    QString error;
    ASSERT_TRUE(EscribirFicheroSEPA(Datos(RemesaSEPA1914, ruta()), Recibos(), origen, error));
    const QList<QByteArray> r = Registros(Leer(ruta()), 600);
    // Two dates with different sources: the creation date is the day of the clock, 2 March, while
    // the collection date in the second record is the one in Datos(), 20 March, and not the due
    // date of a receipt.
    EXPECT_EQ(Campo(r[0], 116, 123), "20260302");
    EXPECT_EQ(Campo(r[0], 124, 158).trimmed(), "PRE2026030209301512300B86000001");
    EXPECT_EQ(Campo(r[1], 46, 53), "20260320"); // the collection date of the dialog
}

TEST_F(Remesa, OneSEPAReceiptMakesSixRecords)
{
    OrigenFalso origen = Origen();
    QString error;
    // Receipt 1 is the plainest: typed, with a single customer of that name who has an account of
    // his own.
    ASSERT_TRUE(EscribirFicheroSEPA(Datos(RemesaSEPA1914, ruta()), {Recibos()[1]}, origen, error));
    const QList<QByteArray> r = Registros(Leer(ruta()), 600);
    ASSERT_EQ(r.size(), 6);
    QByteArrayList tipos;
    for (const QByteArray &registro : r)
        tipos.append(registro.left(2));
    EXPECT_EQ(tipos, QByteArrayList({"01", "02", "03", "04", "05", "99"}));
    // The amount goes in cents without a separator and filled with zeros to 17 digits: 89,90 Euros
    // is 8990.
    EXPECT_EQ(Campo(r[3], 46, 62), "00000000000008990");
    EXPECT_EQ(Campo(r[3], 63, 70), "00000001");
    // Each total counts the records it closes and itself: 02, 03 and 04 make 3, the 05 raises it
    // to 4, and the last record counts the whole file, 6, with the 01 and the 99.
    EXPECT_EQ(Campo(r[3], 71, 80), "0000000003");
    EXPECT_EQ(Campo(r[4], 63, 72), "0000000004");
    EXPECT_EQ(Campo(r[5], 28, 37), "0000000006");
}

// Two typed receipts that are exactly alike must still get different mandate references, so the
// reference can't be made from the customer and the concept alone. Both are marked OOFF, the SEPA
// code for a one-off debit.
TEST_F(Remesa, OneCustomerTwiceWithDifferentMandates)
{
    OrigenFalso origen = Origen();
    const ReciboRemesa recibo = Recibos()[1];
    QString error;
    ASSERT_TRUE(
        EscribirFicheroSEPA(Datos(RemesaSEPA1914, ruta()), {recibo, recibo}, origen, error));
    const QList<QByteArray> r = Registros(Leer(ruta()), 600);
    ASSERT_EQ(r.size(), 7);
    EXPECT_NE(Campo(r[2], 46, 80), Campo(r[3], 46, 80));
    EXPECT_EQ(Campo(r[2], 81, 84), "OOFF");
    EXPECT_EQ(Campo(r[3], 81, 84), "OOFF");
}

TEST_F(Remesa, TheDebtorIdentificationKindFollowsTheSetting)
{
    OrigenFalso origen = Origen();
    QString error;
    DatosRemesa datos = Datos(RemesaSEPA1914, ruta());
    // The setting "_" is written as a blank at position 331 of the receipt record, while "0" goes
    // in as typed.
    datos.tidRecibos = QStringLiteral("_");
    ASSERT_TRUE(EscribirFicheroSEPA(datos, {Recibos()[1]}, origen, error));
    EXPECT_EQ(Campo(Registros(Leer(ruta()), 600)[2], 331, 331), " ");
    datos.tidRecibos = QStringLiteral("0");
    ASSERT_TRUE(EscribirFicheroSEPA(datos, {Recibos()[1]}, origen, error));
    EXPECT_EQ(Campo(Registros(Leer(ruta()), 600)[2], 331, 331), "0");
}

TEST_F(Remesa, Cuaderno58CountsTheAddressRecords)
{
    OrigenFalso origen = Origen();
    QString error;
    // The receipt without account goes in the middle, so the list of types shows that its 5676
    // record comes straight after its own 5670 and before the next receipt.
    const QList<ReciboRemesa> recibos = {Recibos()[0], ReciboSinCuenta(), Recibos()[1]};
    ASSERT_TRUE(EscribirFicheroAEB(true, Datos(RemesaAEB58, ruta()), recibos, origen, error));
    const QList<QByteArray> r = Registros(Leer(ruta()), 162);
    ASSERT_EQ(r.size(), 8);
    QByteArrayList tipos;
    for (const QByteArray &registro : r)
        tipos.append(registro.left(4));
    EXPECT_EQ(tipos,
              QByteArrayList({"5170", "5370", "5670", "5670", "5676", "5670", "5870", "5970"}));
    // Without an account the 20 digits of the field are zeros; the address travels in the 5676
    // record that follows.
    EXPECT_EQ(Campo(r[3], 69, 88), QByteArray(20, '0'));
    // The address record counts as a record but not as a receipt. There are 3 receipts in both
    // totals; the 5870 counts 6 records, from the 5370 to itself, and the 5970 counts all 8.
    EXPECT_EQ(Campo(r[6], 105, 114), "0000000003");
    EXPECT_EQ(Campo(r[6], 115, 124), "0000000006");
    EXPECT_EQ(Campo(r[7], 105, 114), "0000000003");
    EXPECT_EQ(Campo(r[7], 115, 124), "0000000008");
}

// Each refusal names its cause, writes nothing and leaves an older file of the same name as it was.
struct CasoRechazo {
    const char *porque;
    int formato;
    // Receives new copies of good data and spoils one thing in them, so the refusal can only come
    // from that change.
    std::function<void(DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &)> preparar;
    // The text looked for in the error. One test accepts it anywhere in the message and the other
    // requires the message to begin with it.
    QString mensaje;
};

TEST_F(Remesa, RefusalsLeaveNoHalfWrittenFile)
{
    const QList<CasoRechazo> casos = {
        {"unknown fiscal name", RemesaAEB19,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) {
             r[1].nombre = QStringLiteral("Nadie");
         },
         QStringLiteral("El nombre \"Nadie\" no aparece como nombre fiscal en ningún cliente.")},
        {"invoice not in the table", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) {
             // The first ten characters are the invoice, A  0000999, and the last 3 is the
             // instalment. The message shows the blanks after the series as a slash.
             r[3].enlacePlazo = QStringLiteral("A  00009993");
         },
         QStringLiteral("La factura A/0000999 no está en el fichero.")},
        {"negative receipt", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) {
             r[2].importe = QStringLiteral("-15,00 Euros");
         },
         QStringLiteral("El recibo de \"Juan Pérez López\" con el concepto \"Portes\" tiene un "
                        "importe de -15,00 Euros.")},
        {"zero receipt", RemesaAEB19,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) {
             r[2].importe = QStringLiteral("0,00 Euros");
         },
         QStringLiteral("tiene un importe de 0,00 Euros")},
        {"amount over 11 digits in SEPA", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) {
             // In cents this is 100000000000, twelve digits. The greatest amount that fits in
             // eleven is 999.999.999,99 Euros.
             r[1].importe = QStringLiteral("1.000.000.000,00 Euros");
         },
         QStringLiteral("no cabe en el formato del fichero, que admite como máximo 999.999.999,99 "
                        "Euros por recibo")},
        {"amount over 10 digits in AEB", RemesaAEB58,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) {
             // The AEB limit is one digit lower: 100.000.000,00 Euros is 10000000000 cents, eleven
             // digits where ten fit.
             r[1].importe = QStringLiteral("100.000.000,00 Euros");
         },
         QStringLiteral("admite como máximo 99.999.999,99 Euros por recibo")},
        {"AEB total over 10 digits", RemesaAEB19,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) {
             // Each receipt fits by itself and only the sum does not: 60.000.000,00 +
             // 40.000.000,00 + 1.234,56 + 0,05 = 100.001.234,61 Euros.
             r[1].importe = QStringLiteral("60.000.000,00 Euros");
             r[3].importe = QStringLiteral("40.000.000,00 Euros");
         },
         QStringLiteral("El total de los recibos (100.001.234,61 Euros) no cabe")},
        {"typed namesake without tax id", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) { r[2].cif.clear(); },
         QStringLiteral("Hay 2 clientes con el nombre fiscal \"Juan Pérez López\"")},
        {"typed namesake with a tax id neither has", RemesaAEB19,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) {
             r[2].cif = QStringLiteral("33333333P");
         },
         QStringLiteral("pero ninguno con el NIF \"33333333P\"")},
        {"namesakes sharing the tax id", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &o) {
             // The other namesake has 22222222-J, which is the same id once the hyphen is ignored.
             // The tax id then no longer decides, and the remittance is refused rather than
             // charged to the first one found.
             o.clientes_[2].second.cif = QStringLiteral("22222222J");
         },
         QStringLiteral(
             "Hay 2 clientes con el nombre fiscal \"Juan Pérez López\" y el NIF \"22222222J\"")},
        {"typed receipt, customer without account (SEPA)", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) {
             r.append(Recibo(QDate(2026, 5, 1), kNandu, "x", "1,00"));
         },
         QStringLiteral("El cliente \"Talleres Ñandú, S.L.\" carece de IBAN/BIC.")},
        {"linked receipt, invoice without BIC (SEPA)", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &o) { o.facturas_[0].bic.clear(); },
         QStringLiteral("La factura A/0000123 carece de IBAN/BIC.")},
        {"linked receipt without account in Cuaderno 19", RemesaAEB19,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) { r.append(ReciboSinCuenta()); },
         QStringLiteral("La factura B/0000007 carece de IBAN/BIC.")},
        {"typed receipt without account in Cuaderno 58", RemesaAEB58,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) {
             // In Cuaderno 58 an address can replace the account only for a linked receipt,
             // because the address is taken from the invoice. A typed receipt has no invoice and
             // still needs an account.
             r.append(Recibo(QDate(2026, 5, 1), kNandu, "x", "1,00"));
         },
         QStringLiteral("El cliente \"Talleres Ñandú, S.L.\" carece de IBAN/BIC.")},
        {"address with a four-digit postcode", RemesaAEB58,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &o) {
             o.facturas_[2].ciudadF = QStringLiteral("0500 Ávila");
             r.append(ReciboSinCuenta());
         },
         QStringLiteral("La factura nº B/0000007 carece de un domicilio de pago válido. Debe tener "
                        "IBAN/BIC o, "
                        "en su defecto, dirección, código postal y población.")},
        {"address in province 60", RemesaAEB58,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &o) {
             // The postcode has its five digits, but they begin with 60 and Spanish provinces run
             // from 01 to 52.
             o.facturas_[2].ciudadF = QStringLiteral("60001 Ávila");
             r.append(ReciboSinCuenta());
         },
         QStringLiteral("La factura nº B/0000007 carece de un domicilio de pago válido.")},
        {"company without town", RemesaAEB58,
         [](DatosRemesa &d, QList<ReciboRemesa> &, OrigenFalso &) {
             // A postcode followed by blanks only: the blanks must not pass for a town.
             d.cpPoblacion = QStringLiteral("28013  ");
         },
         QStringLiteral(
             "Debe especificar la localidad del ordenante en la ficha de la empresa, dentro del "
             "campo 'CP y Población'.")},
        {"foreign account in an AEB file", RemesaAEB19,
         [](DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &o) {
             o.clientes_[1].second.ccc = QStringLiteral("PT50 0002 0123 1234 5678 9015 4");
         },
         QStringLiteral("no es una cuenta española válida")},
    };
    for (const CasoRechazo &caso : casos) {
        SCOPED_TRACE(caso.porque);
        {
            // The inner block closes the file, and so puts its content on disk, before the writer
            // works on the same path.
            QFile antiguo(ruta());
            ASSERT_TRUE(antiguo.open(QIODevice::WriteOnly));
            antiguo.write("fichero anterior\r\n");
        }
        // All three are built again for each case, and `preparar` runs before the writer sees
        // them, so no change reaches the following case.
        DatosRemesa datos = Datos(caso.formato, ruta());
        QList<ReciboRemesa> recibos = Recibos();
        OrigenFalso origen = Origen();
        caso.preparar(datos, recibos, origen);
        QString error;
        const bool ok =
            caso.formato == RemesaSEPA1914
                ? EscribirFicheroSEPA(datos, recibos, origen, error)
                : EscribirFicheroAEB(caso.formato == RemesaAEB58, datos, recibos, origen, error);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(caso.mensaje)) << error.toStdString();
        // The old content must be intact, which would fail if the target were opened for writing
        // before the last check had passed.
        EXPECT_EQ(Leer(ruta()), "fichero anterior\r\n");
        EXPECT_TRUE(otrosFicheros().isEmpty()) << otrosFicheros().join(u',').toStdString();
    }
}

// Each of these would reach the bank as a file it rejects or as a wrong debit: refused before a
// byte is written, no file left behind, and the message names the customer or the invoice.
TEST_F(Remesa, RefusesWrongAccountsEmptyListsAndRepeatedInstalmentsLeavingNoFile)
{
    // Shared beginning of the messages about customer 1. They must name the customer, because the
    // user has to know whose record to correct.
    const QString guell = QStringLiteral("El cliente \"Construcciones Güell y Cía., S.A.\"");
    const QList<CasoRechazo> casos = {
        {"typed receipt, IBAN check digits wrong (SEPA)", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &o) {
             o.clientes_[1].second.ccc = QStringLiteral("ES41 0182 2370 4600 1122 3344");
         },
         guell + QStringLiteral(" tiene un IBAN erróneo.")},
        {"linked receipt, two digits of the invoice's IBAN swapped (SEPA)", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &o) {
             // 0105 became 0150 while the check digits stayed at 70. Two neighbouring digits
             // exchanged is a common typing slip that the check digits are meant to catch.
             o.facturas_[0].ccc = QStringLiteral("ES70 0049 1500 0150 1234 5678");
         },
         QStringLiteral("La factura A/0000123 tiene un IBAN erróneo.")},
        {"IBAN check digits right over a wrong CCC (SEPA)", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &o) {
             // The control digits of the account are 46 where 45 is right, and the IBAN digits
             // were worked out again over the wrong account, giving 29. The IBAN check alone would
             // accept it, so the CCC digits have to be checked as well.
             o.facturas_[1].ccc = QStringLiteral("ES29 2100 0418 4602 0005 1332");
         },
         QStringLiteral("La factura 0000045 tiene un IBAN erróneo.")},
        {"BIC of nine characters (SEPA)", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &o) {
             // A BIC has eight or eleven characters; nine is neither.
             o.clientes_[1].second.bic = QStringLiteral("BBVAESMMX");
         },
         guell + QStringLiteral(" tiene un BIC erróneo.")},
        {"BIC with a digit in its country (SEPA)", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &o) {
             // Characters 5 and 6 of a BIC are the country and have to be letters.
             o.facturas_[0].bic = QStringLiteral("BSCH3SMMXXX");
         },
         QStringLiteral("La factura A/0000123 tiene un BIC erróneo.")},
        {"BIC in lower case (SEPA)", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &o) {
             // The BIC is not changed to upper case for the user; it is refused as typed.
             o.clientes_[1].second.bic = QStringLiteral("bbvaesmmxxx");
         },
         guell + QStringLiteral(" tiene un BIC erróneo.")},
        {"typed receipt, CCC control digit wrong (AEB 19)", RemesaAEB19,
         [](DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &o) {
             o.clientes_[1].second.ccc = QStringLiteral("ES40 0182 2370 4700 1122 3344");
         },
         guell + QStringLiteral(" tiene un IBAN erróneo.")},
        {"linked receipt, account digit wrong (AEB 58)", RemesaAEB58,
         [](DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &o) {
             o.facturas_[0].ccc = QStringLiteral("ES70 0049 1500 0105 1234 5679");
         },
         QStringLiteral("La factura A/0000123 tiene un IBAN erróneo.")},
        {"IBAN check digits wrong over a right CCC (AEB 19)", RemesaAEB19,
         [](DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &o) {
             // The account field of an AEB record has only 20 digits, so the 31 would not be seen
             // in the file. It is refused all the same, since it shows that the account was
             // mistyped somewhere.
             o.facturas_[1].ccc = QStringLiteral("ES31 2080 5801 1101 2345 6789");
         },
         QStringLiteral("La factura 0000045 tiene un IBAN erróneo.")},
        {"foreign IBAN of Spanish length (AEB 19)", RemesaAEB19,
         [](DatosRemesa &, QList<ReciboRemesa> &, OrigenFalso &o) {
             o.clientes_[1].second.ccc = QStringLiteral("DE89 3704 0044 0532 0130 00");
         },
         QStringLiteral(
             "El IBAN \"DE89 3704 0044 0532 0130 00\" del cliente \"Construcciones Güell y Cía., "
             "S.A.\" no es una cuenta española válida.")},
        {"collection account with wrong check digits", RemesaAEB19,
         [](DatosRemesa &d, QList<ReciboRemesa> &, OrigenFalso &) {
             // The company's own account is checked like those of the debtors, and its message
             // names no customer or invoice.
             d.iban = QStringLiteral("ES92 2100 0418 4502 0005 1332");
         },
         QStringLiteral("El IBAN de la cuenta de cobro es erróneo.")},
        {"no receipts (SEPA)", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) { r.clear(); },
         QStringLiteral("No hay recibos seleccionados: el fichero no tendría ningún cobro.")},
        {"no receipts (AEB 58)", RemesaAEB58,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) { r.clear(); },
         QStringLiteral("No hay recibos seleccionados: el fichero no tendría ningún cobro.")},
        {"the same instalment twice (SEPA)", RemesaSEPA1914,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) { r.append(r[0]); },
         QStringLiteral(
             "El plazo \"Plazo nº 1 factura A/0000123\" de la factura A/0000123 está seleccionado "
             "dos veces.\rElimine uno de ellos para no cobrarlo dos veces.")},
        {"the same instalment twice, apart (AEB 19)", RemesaAEB19,
         [](DatosRemesa &, QList<ReciboRemesa> &r, OrigenFalso &) { r.insert(1, r[3]); },
         QStringLiteral("El plazo \"Importe factura 0000045\" de la factura 0000045 está "
                        "seleccionado dos veces.")},
    };
    // Unlike the other table of refusals, there is no earlier file here, so the check is that none
    // appears. An instalment counts as repeated wherever its copy stands: in the last case the two
    // are at positions 1 and 4.
    for (const CasoRechazo &caso : casos) {
        SCOPED_TRACE(caso.porque);
        DatosRemesa datos = Datos(caso.formato, ruta());
        QList<ReciboRemesa> recibos = Recibos();
        OrigenFalso origen = Origen();
        caso.preparar(datos, recibos, origen);
        QString error;
        const bool ok =
            caso.formato == RemesaSEPA1914
                ? EscribirFicheroSEPA(datos, recibos, origen, error)
                : EscribirFicheroAEB(caso.formato == RemesaAEB58, datos, recibos, origen, error);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.startsWith(caso.mensaje)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(ruta()));
        EXPECT_TRUE(otrosFicheros().isEmpty()) << otrosFicheros().join(u',').toStdString();
    }
}

// The counterpart of the refusals: repeated receipts are stopped only when they are linked to an
// instalment. Two typed ones may well be two real charges, so both must be written.
TEST_F(Remesa, TypedReceiptsAlikeAndEightCharacterBICsAreWritten)
{
    OrigenFalso origen = Origen();
    origen.clientes_[1].second.bic = QStringLiteral("BBVAESMM");
    const ReciboRemesa recibo = Recibos()[1];
    QString error;
    ASSERT_TRUE(EscribirFicheroSEPA(Datos(RemesaSEPA1914, ruta()), {recibo, recibo}, origen, error))
        << error.toStdString();
    const QList<QByteArray> r = Registros(Leer(ruta()), 600);
    ASSERT_EQ(r.size(), 7);
    // The BIC field has eleven bytes, and a BIC of eight characters is filled with blanks on the
    // right.
    EXPECT_EQ(Campo(r[2], 108, 118), "BBVAESMM   ");
    ASSERT_TRUE(
        EscribirFicheroAEB(false, Datos(RemesaAEB19, ruta()), {recibo, recibo}, origen, error))
        << error.toStdString();
    // Two opening records, the two receipts and two totals.
    EXPECT_EQ(Registros(Leer(ruta()), 162).size(), 6);
}

// Generated debtor accounts, right and damaged as typing damages them: a file is written exactly
// when python3-stdnum takes the account as a Spanish IBAN, in SEPA and in AEB alike.
TEST_F(Remesa, DebtorAccountsAreTakenExactlyWhenPythonStdnumTakesThem)
{
    // With a fixed seed the standard guarantees the same sequence from mt19937 everywhere, so a
    // failing account comes out again in the next run. Adding or moving a call to `azar` changes
    // every account after it.
    std::mt19937 azar(1914);
    const auto digitos = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s.append(QChar(u'0' + int(azar() % 10)));
        return s;
    };
    QStringList cuentas;
    for (int i = 0; i < 150; ++i) {
        QString ccc = digitos(20);
        // A CCC is eight digits of bank and branch, two control digits and ten of account. The
        // first control digit covers the eight and the second the ten: 0182 2370 and 0011223344
        // give 4 and 6. One account in four keeps random digits here.
        if (i % 4 != 3) {
            ccc[8] = DigitoControlCCC(ccc.left(8));
            ccc[9] = DigitoControlCCC(ccc.mid(10));
        }
        QString iban = QStringLiteral("ES") + digitos(2) + ccc;
        // Must come after the CCC is finished, because the IBAN digits cover its control digits
        // too. One account in three keeps the random pair it was given.
        if (i % 3 != 2)
            iban.replace(2, 2, DigitosControlIBAN(iban));
        if (i % 5 == 4) { // one digit typed wrong after the check digits were right
            const int k = 4 + int(azar() % 20);
            // Adds from 1 to 9 and keeps the last figure, so the digit never stays as it was: 7
            // plus 5 gives 2. `k` runs from 4 to 23, the twenty digits after the check digits.
            iban[k] = QChar(u'0' + (iban[k].unicode() - u'0' + 1 + int(azar() % 9)) % 10);
        }
        // From right to left, so that each blank leaves the positions still to come where they
        // were. The result is in groups of four, as people type it.
        for (int p : {20, 16, 12, 8, 4})
            iban.insert(p, u' ');
        cuentas.append(iban);
    }
    QProcess python;
    // A test before may leave the working folder inside a data root already removed, where
    // python3 -c cannot import.
    python.setWorkingDirectory(QDir::tempPath());
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("import sys\nfrom stdnum.es import iban\n"
                                              "for linea in sys.stdin.read().splitlines():\n"
                                              "    print(iban.is_valid(linea))\n")});
    // Here Python is required: without it the test fails, whereas the check of the creditor
    // identifier is skipped.
    ASSERT_TRUE(python.waitForStarted());
    python.write(cuentas.join(u'\n').toUtf8() + '\n');
    // The script reads its input to the end before it answers. Without closing the channel it
    // would go on waiting and the test would stop at the time limit.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList juicios =
        QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Also protects the loop below, which takes the verdict of each account by its index. If the
    // import fails nothing is printed, the sizes differ and Python's own error is shown.
    ASSERT_EQ(juicios.size(), cuentas.size())
        << "python3-stdnum must be installed for /usr/bin/python3: "
        << python.readAllStandardError().toStdString();
    int aceptadas = 0;
    for (qsizetype i = 0; i < cuentas.size(); ++i) {
        SCOPED_TRACE(cuentas[i].toStdString());
        const bool valida = juicios[i] == u"True";
        aceptadas += valida;
        OrigenFalso origen = Origen();
        // Customer 1 is the one charged by the typed receipt Recibos()[1], so this account is the
        // only thing that varies between files.
        origen.clientes_[1].second.ccc = cuentas[i];
        for (int formato : {RemesaSEPA1914, RemesaAEB19}) {
            // A file left by the previous format or account would make the check for existence
            // pass or fail for the wrong reason.
            QFile::remove(ruta());
            QString error;
            const DatosRemesa datos = Datos(formato, ruta());
            const bool ok = formato == RemesaSEPA1914
                                ? EscribirFicheroSEPA(datos, {Recibos()[1]}, origen, error)
                                : EscribirFicheroAEB(false, datos, {Recibos()[1]}, origen, error);
            EXPECT_EQ(ok, valida) << formato << ' ' << error.toStdString();
            EXPECT_EQ(QFileInfo::exists(ruta()), valida) << formato;
            if (!valida) {
                EXPECT_EQ(
                    error,
                    QStringLiteral(
                        "El cliente \"Construcciones Güell y Cía., S.A.\" tiene un IBAN erróneo."));
            }
        }
    }
    // Of the 150 accounts, 60 get right digits at every step and no later damage; a few more may
    // be right by chance. The wide margins make sure that both answers are well represented, since
    // a test where all were refused would prove little.
    EXPECT_GT(aceptadas, 30);
    EXPECT_LT(aceptadas, 120);
}

TEST_F(Remesa, ARefusedReceiptLeavesNoFile)
{
    OrigenFalso origen = Origen();
    QList<ReciboRemesa> recibos = Recibos();
    // The wrong receipt is the last one, after three good ones, so a writer that put out records
    // as it went would already have written something.
    recibos[3].importe = QStringLiteral("-1,00 Euros");
    QString error;
    EXPECT_FALSE(EscribirFicheroSEPA(Datos(RemesaSEPA1914, ruta()), recibos, origen, error));
    EXPECT_FALSE(QFileInfo::exists(ruta()));
    EXPECT_TRUE(otrosFicheros().isEmpty());
}

// Neither folder of the path exists. The writer has to return false with a message for the user,
// and not create the folders or fail silently.
TEST_F(Remesa, AMissingFolderGivesAMessage)
{
    OrigenFalso origen = Origen();
    QString error;
    EXPECT_FALSE(EscribirFicheroAEB(false,
                                    Datos(RemesaAEB19, dir_.filePath("no/existe/Recibos.txt")),
                                    Recibos(), origen, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("No se ha podido crear el fichero")))
        << error.toStdString();
}

TEST(DomicilioLibrado, JoinsPostcodeAndTown)
{
    struct Caso {
        const char *ciudad;
        bool ok;
        const char *cp;
        const char *poblacion;
    };
    // The limits of the rule: the blanks around the town are dropped, and none is needed after the
    // postcode, as in 52001Melilla. 52 is the last province accepted.
    const Caso casos[] = {
        {"28013 Madrid", true, "28013", "Madrid"},
        {"05002   Ávila ", true, "05002", "Ávila"},
        {"52001Melilla", true, "52001", "Melilla"},
        {"2801 Madrid", false, "", ""}, // four digits
        {"280130 Madrid", false, "", ""}, // six digits
        {"53001 Nada", false, "", ""}, // no province 53
        {"00001 Nada", false, "", ""}, // nor 00
        {"28013", false, "", ""}, // no town
        {"Madrid 28013", false, "", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ciudad);
        QString cp, poblacion;
        EXPECT_EQ(DomicilioLibrado(QString::fromUtf8(c.ciudad), cp, poblacion), c.ok);
        // When the text is refused nothing is asked of `cp` and `poblacion`; callers should look
        // at the result first.
        if (c.ok) {
            EXPECT_EQ(cp, QString::fromUtf8(c.cp));
            EXPECT_EQ(poblacion, QString::fromUtf8(c.poblacion));
        }
    }
}

TEST(TextoBanco, ConvertsTextsToWhatBankFilesHold)
{
    using namespace textobanco;
    EXPECT_EQ(CodificarAEB(MayusculasOEM(QStringLiteral("ñandú, çà ¡sí! ª º ¿€?"))),
              QByteArray("\xA5"
                         "ANDU, \x80"
                         "A \xAD"
                         "SI! \xA6 \xA7 \xA8"
                         "??"));
}

TEST(TextoBanco, AmountsAreWholeCents)
{
    struct Caso {
        const char *texto;
        bool ok;
        qint64 centimos;
    };
    // A missing decimal part counts as zeros and a third decimal is rounded, so 1,005 is 101
    // cents. The largest amount doesn't fit in 32 bits. A text without digits or with two commas
    // is refused.
    const Caso casos[] = {
        {"1.234,56 Euros", true, 123456},
        {"0,05 Euros", true, 5},
        {"7", true, 700},
        {"12,5", true, 1250},
        {"1,005", true, 101},
        {"-3,00 Euros", true, -300},
        {"999.999.999,99", true, 99999999999},
        {"Euros", false, 0},
        {"1,2,3", false, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        // Starts at a value that no row expects, so a function that returned true without setting
        // it would be caught.
        qint64 centimos = -1;
        EXPECT_EQ(textobanco::LeerCentimos(QString::fromUtf8(c.texto), centimos), c.ok);
        if (c.ok) {
            EXPECT_EQ(centimos, c.centimos);
        }
    }
    // The way back: the last two digits are the cents, and points separate the thousands of the
    // remaining 1000001.
    EXPECT_EQ(textobanco::FormatoCentimos(100000129), QStringLiteral("1.000.001,29 Euros"));
}

} // namespace
