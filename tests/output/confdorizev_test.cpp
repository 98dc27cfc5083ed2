/*
 * Checks how the e-mail settings of a company are loaded, turned into a sending mode and saved.
 * Subjects and policies live in formatos.ini, in a section named after the company code, and the
 * bodies in one .rtf file per kind of document, both under DirLocal. The code under test keeps the
 * loaded settings between calls and depends on globals such as EmpresaCodigo and RutaDorizev.
 * GuardarConfDorizev therefore has two uses here: it writes accepted changes, and it makes the
 * next query read the disk again. A test that alters the files or the company calls it before
 * asking anything.
 */
#include "output/confdorizev.h"

#include "core/estado.h"
#include "core/series.h"
#include "platform/text/inifile.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/ayudapruebas.h"
#include "tests/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using pruebas::EscribirFichero;
using pruebas::LeerFichero;

namespace {

// The \'ba escape stands for the º of code page 1252. The tests compare this body byte by byte, so
// a rewrite with the same text but other RTF would show.
const QByteArray kCuerpo = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Tahoma;}}\\f0\\fs20 Estimado "
                           "cliente:\\par  le adjuntamos la factura n\\'ba %1.\\par}";

// Each test gets its own temporary folder as DirLocal. guarda_ is built before SetUp changes any
// global, and as it is declared after local_ it is destroyed while the folder still exists.
class ConfDorizevTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(local_.isValid());
        // The final slash is needed: Fichero only joins the two strings.
        DirLocal = local_.path() + u'/';
        // A non-empty path is what makes the module count as present in these tests; the folder
        // itself is not created here.
        RutaDorizev = local_.path() + QStringLiteral("/Dorizev/");
        EmpresaCodigo = QStringLiteral("001");
        EmpresaNombre = QStringLiteral("Ferretería Ibáñez");
        GuardarConfDorizev(); // nothing loaded from another test
    }
    QString Fichero(const QString &nombre) const { return DirLocal + nombre; }

    QTemporaryDir local_;
    GuardaConfDorizev guarda_;
};

} // namespace

TEST_F(ConfDorizevTest, ModoEnvioDorizevFollowsEachKindsPolicyPerEvent)
{
    struct Caso {
        // Kinds are 0 invoice, 1 delivery note, 2 quote and 3 order. Modes are 0 print only, 2
        // print and e-mail, 3 ask, and 4 ask with yes and no to all.
        int tipo, evento;
        const char *clave; // the key set to `valor` first; null: a fresh station
        int valor;
        bool modulo;
        quint8 modo;
        const char *por;
    };
    // A stored 0, 1 or 2 becomes mode 0, 2 or 3, except that 2 becomes 4 for reprints. For
    // instance, Abonar_0 = 2 gives 3, while the reprint default of 2 gives 4.
    const Caso casos[] = {
        {0, ecEditar, nullptr, 0, true, 2, "fresh station: after editing prints and e-mails"},
        {3, ecEditar, nullptr, 0, true, 2, "orders too"},
        {0, ecReimprimir, nullptr, 0, true, 4, "a reprint asks, with yes and no to all"},
        {2, ecReimprimir, nullptr, 0, true, 4, "quotes too"},
        {1, ecFacturar, nullptr, 0, true, 2, "invoicing into delivery notes e-mails"},
        {0, ecAbonar, nullptr, 0, true, 0, "a credit note prints only"},
        {2, ecFacturar, "Facturar_0", 1, true, 0, "no quote comes out of invoicing"},
        {3, ecFacturar, nullptr, 0, true, 0, "nor an order"},
        {1, ecAbonar, "Abonar_0", 1, true, 0, "only invoices are credited"},
        {0, ecAbonar, "Abonar_0", 2, true, 3, "asking outside reprints has no batch answers"},
        {0, ecEditar, "Editar_0", 2, true, 3, "asking after editing"},
        {1, ecReimprimir, "Reimprimir_1", 1, true, 2, "a setting of its own kind"},
        {1, ecReimprimir, "Reimprimir_1", 0, true, 0, "print only"},
        {0, ecEditar, "Editar_0", 7, true, 0, "a value out of range prints only"},
        {0, ecEditar, "Editar_0", 1, false, 0, "without the module everything prints only"},
        {0, ecReimprimir, nullptr, 0, false, 0, "fresh station without the module"},
        {4, ecEditar, nullptr, 0, true, 0, "no such kind"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.por);
        // Each row starts without the file, so a key written for one row cannot reach the next.
        QFile::remove(Fichero(QStringLiteral("formatos.ini")));
        if (c.clave) {
            text::IniFile ini(Fichero(QStringLiteral("formatos.ini")));
            // The key joins the event and the number of the kind, as in Reimprimir_1 for
            // reprinting delivery notes.
            ini.writeInteger(QStringLiteral("001 - Correo-e"), QString::fromLatin1(c.clave),
                             c.valor);
            ASSERT_TRUE(ini.updateFile());
        }
        const QString ruta = RutaDorizev;
        // An empty path means that the module is missing. It is put back after the check, or the
        // rows that follow would all print only.
        if (!c.modulo)
            RutaDorizev.clear();
        // This has to come after the file and the path are in place, since the next query loads
        // from them.
        GuardarConfDorizev(); // read again
        EXPECT_EQ(ModoEnvioDorizev(c.tipo, c.evento), c.modo);
        RutaDorizev = ruta;
    }
}

TEST_F(ConfDorizevTest, AFreshStationOffersTheDefaultSubjectsAndPolicies)
{
    LeerConfDorizev();
    const TConfDorizev &c = ConfDorizev();
    EXPECT_EQ(c.Asunto[0], QStringLiteral("Factura nº %1 de %2"));
    EXPECT_EQ(c.Asunto[1], QStringLiteral("Albarán nº %1 de %2"));
    EXPECT_EQ(c.Asunto[3], QStringLiteral("Pedido nº %1 de %2"));
    EXPECT_EQ(c, TConfDorizev::PorOmision());
    QString asunto, cuerpo;
    // In the subject %1 becomes the document number and %2 the company name. No .rtf file exists
    // here, so the body stays empty.
    TextosCorreoDorizev(0, QStringLiteral("A/000123"), asunto, cuerpo);
    // The number as the program shows it.
    EXPECT_EQ(asunto, QStringLiteral("Factura nº ") + NumeroConSerie(QStringLiteral("A/000123")) +
                          QStringLiteral(" de Ferretería Ibáñez"));
    EXPECT_TRUE(cuerpo.isEmpty());
}

TEST_F(ConfDorizevTest, SettingsReachTheDiskOnlyAfterTheyWereAcceptedAndAtTheNextSave)
{
    EscribirFichero(Fichero(QStringLiteral("Factura.rtf")), kCuerpo);
    // This body is not RTF, so the test also covers a file of plain text.
    EscribirFichero(Fichero(QStringLiteral("Presupuesto.rtf")), "sin formato: €");
    LeerConfDorizev();
    EXPECT_EQ(ConfDorizev().Cuerpo[0], kCuerpo);
    // Read and saved without a change: nothing is written.
    EXPECT_TRUE(GuardarConfDorizev());
    EXPECT_FALSE(QFile::exists(Fichero(QStringLiteral("formatos.ini"))));
    EXPECT_FALSE(QFile::exists(Fichero(QStringLiteral("Albarán.rtf"))));

    // Work on a copy: the changes count only once AceptarConfDorizev receives them.
    TConfDorizev c = ConfDorizev();
    c.Asunto[1] = QStringLiteral("Albarán %1");
    c.Cuerpo[1] = "{\\rtf1 Nuevo\\par}";
    c.Reimprimir[2] = 0;
    c.Facturar[1] = 2;
    c.Abonar = 1;
    AceptarConfDorizev(c);
    // Accepted, but not yet saved.
    EXPECT_FALSE(QFile::exists(Fichero(QStringLiteral("formatos.ini"))));
    // The accepted policy already applies before it is on disk: Abonar = 1 gives mode 2.
    EXPECT_EQ(ModoEnvioDorizev(0, ecAbonar), 2);
    EXPECT_TRUE(GuardarConfDorizev());

    const text::IniFile ini(Fichero(QStringLiteral("formatos.ini")));
    const QString s = QStringLiteral("001 - Correo-e");
    EXPECT_EQ(ini.readString(s, QStringLiteral("Asunto1")), QStringLiteral("Albarán %1"));
    // Saving writes the subjects that did not change as well.
    EXPECT_EQ(ini.readString(s, QStringLiteral("Asunto0")), QStringLiteral("Factura nº %1 de %2"));
    // The fallback of -1 is no valid policy, so a missing key cannot pass for the stored 0.
    EXPECT_EQ(ini.readInteger(s, QStringLiteral("Reimprimir_2"), -1), 0);
    EXPECT_EQ(ini.readInteger(s, QStringLiteral("Facturar_1"), -1), 2);
    EXPECT_EQ(ini.readInteger(s, QStringLiteral("Abonar_0"), -1), 1);
    // Kinds without a policy get no key: quotes are not invoiced into, and only invoices are
    // credited.
    EXPECT_FALSE(ini.valueExists(s, QStringLiteral("Facturar_2")));
    EXPECT_FALSE(ini.valueExists(s, QStringLiteral("Abonar_1")));
    // A body nobody edited keeps its bytes; the edited one is written; the others exist, empty.
    EXPECT_EQ(LeerFichero(Fichero(QStringLiteral("Factura.rtf"))), kCuerpo);
    EXPECT_EQ(LeerFichero(Fichero(QStringLiteral("Albarán.rtf"))),
              QByteArray("{\\rtf1 Nuevo\\par}"));
    EXPECT_EQ(LeerFichero(Fichero(QStringLiteral("Presupuesto.rtf"))),
              QByteArray("sin formato: €"));
    EXPECT_TRUE(QFile::exists(Fichero(QStringLiteral("Pedido.rtf"))));
    EXPECT_TRUE(LeerFichero(Fichero(QStringLiteral("Pedido.rtf"))).isEmpty());
    // A plain body reaches the message as its letters.
    QString asunto, cuerpo;
    TextosCorreoDorizev(2, QStringLiteral("7"), asunto, cuerpo);
    EXPECT_EQ(cuerpo, QStringLiteral("sin formato: €"));
}

TEST_F(ConfDorizevTest, TwoCompaniesKeepTheirSectionsApart)
{
    LeerConfDorizev();
    TConfDorizev c = ConfDorizev();
    c.Editar[0] = 0;
    AceptarConfDorizev(c);
    ASSERT_TRUE(GuardarConfDorizev());

    // The settings of 001 were saved just before, so this query loads those of 002.
    EmpresaCodigo = QStringLiteral("002");
    EXPECT_EQ(ModoEnvioDorizev(0, ecEditar), 2); // the other company has its defaults
    c = ConfDorizev();
    c.Editar[0] = 2;
    AceptarConfDorizev(c);
    ASSERT_TRUE(GuardarConfDorizev());

    EmpresaCodigo = QStringLiteral("001");
    EXPECT_EQ(ModoEnvioDorizev(0, ecEditar), 0);
    // Called before the company changes, so that the settings loaded for 001 are not the ones used
    // for 002.
    GuardarConfDorizev();
    EmpresaCodigo = QStringLiteral("002");
    // The 2 stored for 002 means ask, mode 3, while 001 keeps its 0.
    EXPECT_EQ(ModoEnvioDorizev(0, ecEditar), 3);
}

TEST_F(ConfDorizevTest, AFormatosIniThatCannotBeReadIsNotReplaced)
{
    // A folder where the file should be: it cannot be read, so it is not written either.
    ASSERT_TRUE(QDir().mkpath(Fichero(QStringLiteral("formatos.ini"))));
    LeerConfDorizev();
    TConfDorizev c = ConfDorizev();
    c.Editar[1] = 0;
    AceptarConfDorizev(c);
    // Collects the messages from here on, so the failed save can be checked to tell the user
    // exactly once.
    pruebas::CapturaMensajes mensajes;
    EXPECT_FALSE(GuardarConfDorizev());
    EXPECT_EQ(mensajes.textos.size(), 1);
    EXPECT_TRUE(QFileInfo(Fichero(QStringLiteral("formatos.ini"))).isDir());
}
