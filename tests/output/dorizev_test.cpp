/*
 * Takes mail from the registry value that locates the module, through the outbox, to a local SMTP
 * server, and reads back what arrived. The fixture keeps the registry store, the account and the
 * outbox in temporary folders and replaces the prompts and the printer list. Tests queue an
 * invoice through the print-format engine or a listing through the compose window, then send what
 * is pending. Order counts: the registry value has to be there before InstalarDorizev sets
 * RutaDorizev, and the account is written once the server has a port to give.
 */
#include "output/dorizev.h"

#include "captura_mensajes.h"
#include "core/claves.h"
#include "core/estado.h"
#include "core/iniprograma.h"
#include "core/textos.h"
#include "formatos_prueba.h"
#include "platform/mail/account.h"
#include "platform/mail/windows.h"
#include "platform/registry/registry.h"
#include "platform/text/numformat.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/platform/mail/correo_prueba.h"
#include "tests/platform/mail/servidor_prueba.h"
#include "tests/platform/mail/ventanas_prueba.h"
#include "tests/qt_printers.h"

#include <QJsonArray>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// The caller's side of an invoice of `lineas` lines (three A4 pages with the test format).
struct Factura {
    int lineas = 60;
    // Current line, counted from 1. It lives outside the callback because the engine asks for the
    // columns of one line in separate calls.
    int actual = 0;
    // Answers the document-level fields; a code it does not know leaves valor as it came.
    TValorCampo campo()
    {
        return [](const QString &codigo, QString &valor, int) {
            if (codigo == QLatin1String("F>NUMERO"))
                valor = QStringLiteral("A/000123");
            else if (codigo == QLatin1String("TOTAL_DOC"))
                valor = QStringLiteral("1.234,50");
        };
    }
    // The callable keeps a pointer to this Factura, which therefore has to outlive the print that
    // uses it.
    TValorLinea linea()
    {
        return [this](TQRLabel *, int peticion, int, QString &valor, const QString &codigo,
                      bool &sinMas) {
            // Request 0 goes to the first line, 1 moves to the next, and other requests read a
            // column of the current one. With actual at 2, CODIGO gives C002 and IMPORTE the text
            // of 3.0.
            if (peticion == 0)
                actual = 1;
            else if (peticion == 1)
                ++actual;
            else if (codigo == QLatin1String("CODIGO"))
                valor = QStringLiteral("C%1").arg(actual, 3, 10, QLatin1Char('0'));
            else if (codigo == QLatin1String("CONCEPTO"))
                valor = QStringLiteral("Señalización número %1").arg(actual);
            else if (codigo == QLatin1String("IMPORTE"))
                valor = text::floatToStr(actual * 1.5);
            // Set on each request, whatever was asked. With 60 lines it turns true when request 1
            // takes actual to 61.
            sinMas = actual > lineas;
        };
    }
};

// The accents are RTF hexadecimal escapes of Windows-1252 bytes, so the literal itself is plain
// ASCII. The generator group must not reach the message text, and the bold run is there to be
// found again in the HTML part.
const char kCuerpoRtf[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}"
    "{\\*\\generator Riched20}\\f0\\fs20 Estimado cliente:\\par "
    "Le adjuntamos la factura n\\'ba A/000123 de \\b Ferreter\\'eda Ib\\'e1\\'f1ez\\b0 .\\par}";

// The order matters: the envelope recipients and the To header are both compared with this list as
// it stands.
const QStringList kTres = {u"ana@cliente.es"_qs, u"luis@cliente.es"_qs,
                           u"gestoria@asesores.com"_qs};

class DorizevTest : public ::testing::Test {
protected:
    // The store is redirected before the key is opened, so that the value written below lands in
    // the temporary file.
    void SetUp() override
    {
        AplicacionDeWidgets();
        qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // the desktop's keyring stays out
        reg::Registry::setStoreFiles(registro_.filePath(u"registro.reg"_qs));
        reg::Registry r(reg::RootKey::LocalMachine);
        ASSERT_TRUE(r.openKey(ClaveDorizev, true));
        r.writeString(u"Directorio"_qs, modulo.path());
        // The previous opener is kept for TearDown and an empty one stands in during the test.
        bandejaAnterior_ = FijarBandejaCorreo({});
        // Has to follow the registry write: RutaDorizev is taken from that value, with a slash
        // added at the end, as the next check shows.
        InstalarDorizev();
        ASSERT_EQ(RutaDorizev, modulo.path() + u'/');
        mail::Prompts p;
        // Answers with the same password the sending test gives its SMTP server. The ñ takes a
        // non-ASCII password through the login.
        p.password = [](QWidget *, const QString &, const QString &) -> std::optional<QString> {
            return u"clave ñ"_qs;
        };
        promptsAnteriores_ = mail::setPrompts(p);
        // One fixed printer, so that the print engine sees the same list on whatever machine runs
        // the tests.
        impresoras_ = FijarFuenteImpresoras([] {
            return TImpresorasSistema{{QStringLiteral("Oficina")}, QStringLiteral("Oficina")};
        });
        EmpresaNombre = u"Ferretería Ibáñez, S.L."_qs;
    }
    // The hooks outlive the fixture object, so what SetUp replaced is put back; the registry store
    // is detached while its temporary folder still exists.
    void TearDown() override
    {
        FijarBandejaCorreo(bandejaAnterior_);
        mail::setPrompts(promptsAnteriores_);
        FijarFuenteImpresoras(impresoras_);
        reg::Registry::setStoreFiles({});
    }

    // Writes the account that sending reads from the module folder, pointing at the local server's
    // port. A failed ASSERT here leaves this helper only; the calling test goes on.
    void Cuenta(int puerto)
    {
        mail::Account a;
        a.sender = u"facturas@ferreteria.es"_qs;
        a.senderName = u"Ferretería Ibáñez"_qs;
        a.server = u"127.0.0.1"_qs;
        a.port = puerto;
        a.security = mail::Security::StartTls;
        a.user = u"ana"_qs;
        // The test server's certificate comes from this private authority, which the system does
        // not know, so the account has to name it for StartTLS to be accepted.
        a.authorities = CertificadosDePrueba().autoridad;
        // Five seconds, so that a server that does not answer fails the test soon instead of
        // holding it.
        a.connectSeconds = a.idleSeconds = 5;
        QString error;
        ASSERT_TRUE(mail::writeAccount(modulo.path(), a, &error));
    }

    // Prints an invoice in mail mode, starting with no report object and with recargar set, so one
    // call inherits nothing from another. The callbacks point into the local f, which lives until
    // the print returns. The tests judge the outcome by the messages shown and by the outbox, not
    // by the returned value.
    TResultadoFormato EnviarFactura(const QString &destinatarios, const QString &asunto)
    {
        const QString ruta =
            EscribirFormato(formatos_, QStringLiteral("Factura.fmt"), FormatoFactura());
        Factura f;
        bool recargar = true;
        std::unique_ptr<TInformeFormato> informe;
        TEstadoFormato estado;
        return ImprimirFormato(mfCorreo, ruta, recargar, QStringLiteral("factura"), informe, estado,
                               false, f.campo(), f.linea(), nullptr, moEuros, moEuros,
                               CatalogoFactura(), 1, destinatarios, asunto,
                               QString::fromLatin1(kCuerpoRtf));
    }

    // Module folder, where the account and the outbox live. Its path() has no final slash, while
    // RutaDorizev does.
    QTemporaryDir modulo;

private:
    QTemporaryDir registro_, formatos_;
    TAbrirBandeja bandejaAnterior_;
    mail::Prompts promptsAnteriores_;
    std::function<TImpresorasSistema()> impresoras_;
};

// Runs an external tool, waits up to 30 seconds and returns its standard output read as UTF-8.
// Pass codigo where the exit status matters and leave it null where the text is enough.
QString Ejecutar(const QString &programa, const QStringList &args, int *codigo = nullptr)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(30000);
    if (codigo)
        *codigo = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// An empty path is how LocalizarDorizev says there is no module; a path that is found comes back
// with a final slash. Null and empty strings compare equal in Qt, so either passes for the empty
// cases.
TEST(LocalizarDorizev, TheModuleIsPresentOnlyWithAFolderItCanWrite)
{
    QTemporaryDir dir;
    reg::Registry::setStoreFiles(dir.filePath(u"registro.reg"_qs));
    // An ordinary file, used below as the registered directory: the path exists but cannot serve
    // as a folder.
    QFile fichero(dir.filePath(u"fichero"_qs));
    ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
    fichero.close();
    struct Case {
        const char *why;
        QString directorio; // null: no value at all
        QString esperada;
    };
    const Case cases[] = {
        {"no value in the registry", QString(), QString()},
        {"an existing folder", dir.path(), dir.path() + u'/'},
        {"a folder still to be made", dir.filePath(u"nueva/correo"_qs),
         dir.filePath(u"nueva/correo/"_qs)},
        {"a file where the folder should be", fichero.fileName(), QString()},
    };
    // The cases share one store, and each either deletes the value or overwrites it, so none
    // depends on the one before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        reg::Registry r(reg::RootKey::LocalMachine);
        ASSERT_TRUE(r.openKey(ClaveDorizev, true));
        if (c.directorio.isNull())
            r.deleteValue(u"Directorio"_qs);
        else
            r.writeString(u"Directorio"_qs, c.directorio);
        EXPECT_EQ(LocalizarDorizev(), c.esperada);
    }
    // Detached here, before dir goes out of scope and takes the store file with it.
    reg::Registry::setStoreFiles({});
}

TEST_F(DorizevTest, ADocumentAndAListingLeaveExactlyAsQueued)
{
    // The server is built first because the account needs the port it listens on.
    ServidorSmtp servidor({u"starttls"_qs, u"ana"_qs, u"clave ñ"_qs, {}});
    Cuenta(servidor.puerto());
    pruebas::CapturaMensajes mensajes;

    // A three-page invoice by mode 1 of the format engine, to three recipients.
    const QString asunto = u"Factura nº A/000123 de Ferretería Ibáñez"_qs;
    EnviarFactura(mail::joinRecipients(kTres), asunto);
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'|').toStdString();
    // Queued but not yet sent; delivery waits for EnviarDorizev below.
    EXPECT_EQ(mail::Outbox(modulo.path()).pendingCount(), 1);

    // A listing page stored as an attachment and sent from the compose window.
    const QStringList lineas = {u"<html><body>"_qs, u"<h1>Clientes de Logroño</h1>"_qs,
                                u"<p>Señalizaciones Ibáñez, S.L. — 1.234,50 €</p>"_qs,
                                u"</body></html>"_qs};
    const QString anexo = u"Listado de clientes.htm"_qs;
    ASSERT_TRUE(GuardarAnexo(anexo, lineas));
    // Arranged before the call because the compose window opens inside NuevoConAnexo, which
    // returns once the window is accepted.
    AlAbrirse<mail::ComposeDialog>([](mail::ComposeDialog *d) {
        d->findChild<QLineEdit *>(u"Asunto"_qs)->setText(u"Listado de clientes, año 2024"_qs);
        d->accept();
    });
    EXPECT_TRUE(NuevoConAnexo(nullptr, u"gestoria@asesores.com"_qs, anexo));
    // The stored file is gone before anything is sent, so the bytes checked at the end must have
    // travelled inside the queued message.
    EXPECT_FALSE(QFile::exists(RutaDorizev + u"Anexos/"_qs + anexo)) << "the stored file goes";

    EnviarDorizev(nullptr, false);
    EXPECT_EQ(mensajes.textos, QStringList{u"Se han enviado 2 mensajes."_qs});
    // Messages arrive in the order they were queued: the invoice is 0 and the listing 1.
    const auto recibidos = servidor.recibidos();
    ASSERT_EQ(recibidos.size(), 2);

    // The invoice, as Python's email package reads it.
    EXPECT_EQ(recibidos[0].destinatarios, kTres);
    // A parser independent of the mail code under test, so an encoding mistake shared by its
    // writer and its reader would still show.
    const QJsonObject p = LeerConPython(recibidos[0].mime);
    EXPECT_EQ(p[u"subject"_qs].toString(), asunto);
    EXPECT_EQ(p[u"to"_qs].toArray().toVariantList(), QVariantList(kTres.cbegin(), kTres.cend()));
    EXPECT_EQ(p[u"from"_qs].toArray()[0].toString(), u"facturas@ferreteria.es"_qs);
    // The first \par becomes a line break, and the last one leaves no empty line at the end.
    EXPECT_EQ(p[u"text"_qs].toString(),
              u"Estimado cliente:\nLe adjuntamos la factura nº A/000123 de Ferretería Ibáñez."_qs);
    EXPECT_TRUE(p[u"html"_qs].toString().contains(u"font-weight:bold\">Ferretería Ibáñez<"_qs))
        << p[u"html"_qs].toString().toStdString();
    EXPECT_FALSE(p[u"text"_qs].toString().contains(u"Riched20"_qs));
    const QJsonArray anexos = p[u"attachments"_qs].toArray();
    ASSERT_EQ(anexos.size(), 1);
    // The subject holds a slash, in A/000123, which cannot stand in a file name; hence the cleaned
    // form is expected.
    EXPECT_EQ(anexos[0][u"name"_qs].toString(), SanearNombreFichero(asunto) + u".pdf"_qs);

    // Its PDF: sound, three pages, and the texts of the document.
    const auto factura = mail::fromMime(recibidos[0].mime);
    // Guards the dereference and the index used below.
    ASSERT_TRUE(factura && factura->attachments.size() == 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"factura.pdf"_qs);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(factura->attachments[0].data);
    // Closed before the tools run, since they are other processes and read what has reached the
    // disk.
    f.close();
    // Starts at a failing value, so the check needs a status really set by Ejecutar.
    int codigo = -1;
    Ejecutar(u"qpdf"_qs, {u"--check"_qs, pdf}, &codigo);
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(Ejecutar(u"qpdf"_qs, {u"--show-npages"_qs, pdf}).trimmed(), u"3"_qs);
    // The dash sends the extracted text to standard output, where Ejecutar picks it up.
    const QString texto = Ejecutar(u"pdftotext"_qs, {pdf, u"-"_qs});
    EXPECT_TRUE(texto.contains(u"A/000123"_qs));
    EXPECT_TRUE(texto.contains(u"Señalización número 1"_qs));
    EXPECT_TRUE(texto.contains(u"Señalización número 60"_qs));

    // The listing: its page in Windows-1252 with CR LF, byte for byte.
    EXPECT_EQ(recibidos[1].destinatarios, QStringList{u"gestoria@asesores.com"_qs});
    const QJsonObject l = LeerConPython(recibidos[1].mime);
    EXPECT_EQ(l[u"subject"_qs].toString(), u"Listado de clientes, año 2024"_qs);
    EXPECT_EQ(l[u"attachments"_qs].toArray()[0][u"name"_qs].toString(), anexo);
    const auto listado = mail::fromMime(recibidos[1].mime);
    ASSERT_TRUE(listado && listado->attachments.size() == 1);
    // Built from the same lines with CR LF after each one, the last included. The final check pins
    // the encoding: ñ must be the single byte F1 and not the two bytes of UTF-8.
    QByteArray esperado;
    for (const QString &linea : lineas)
        esperado += text::fromUnicode(linea) + "\r\n";
    EXPECT_EQ(listado->attachments[0].data, esperado);
    EXPECT_TRUE(esperado.contains("Logro\xF1o"));
}

// Each case must show exactly one message and leave the outbox as empty as before.
TEST_F(DorizevTest, ADocumentThatCannotBeQueuedIsShownAndNothingIsLeft)
{
    struct Case {
        const char *why;
        QString destinatarios;
        bool falloEscritura;
        QString mensaje;
    };
    // A comma does not separate recipients within an item, and a line break must not pass, as it
    // could add a header of its own to the message. The last case has a good address, so that
    // writing is what fails.
    const Case cases[] = {
        {"two addresses in one item", u"ana@cliente.es, luis@cliente.es"_qs, false,
         u"no es una dirección de correo-e válida"_qs},
        {"a line break in the address", u"ana@cliente.es\r\nBcc: x@y.es"_qs, false,
         u"no es una dirección de correo-e válida"_qs},
        {"the outbox cannot be written", u"ana@cliente.es"_qs, true,
         u"No se ha podido escribir el mensaje"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        pruebas::CapturaMensajes mensajes;
        mail::Outbox::WriteFault anterior;
        if (c.falloEscritura)
            anterior = mail::Outbox::setWriteFault([](qint64) { return false; });
        EnviarFactura(c.destinatarios, u"Factura nº 1"_qs);
        // Put back before the checks: a failed ASSERT returns from the test and would leave the
        // fault active for later ones.
        if (c.falloEscritura)
            mail::Outbox::setWriteFault(anterior);
        ASSERT_EQ(mensajes.textos.size(), 1);
        EXPECT_TRUE(mensajes.textos[0].contains(c.mensaje)) << mensajes.textos[0].toStdString();
        EXPECT_EQ(mail::Outbox(modulo.path()).pendingCount(), 0);
        // Hidden files are listed too, so that a partly written file left behind under a hidden
        // name is also noticed.
        QDir pendientes(modulo.filePath(u"Pendientes"_qs));
        EXPECT_TRUE(pendientes.entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// SetUp has already installed the module, so the value is deleted and InstalarDorizev run again to
// empty RutaDorizev. After that the calls must do nothing, and without showing any message.
TEST_F(DorizevTest, WithoutTheModuleNothingIsOfferedOrQueued)
{
    reg::Registry r(reg::RootKey::LocalMachine);
    ASSERT_TRUE(r.openKey(ClaveDorizev, true));
    r.deleteValue(u"Directorio"_qs);
    InstalarDorizev();
    EXPECT_TRUE(RutaDorizev.isEmpty());
    pruebas::CapturaMensajes mensajes;
    EXPECT_FALSE(GuardarAnexo(u"a.htm"_qs, {u"x"_qs}));
    EXPECT_FALSE(NuevoConAnexo(nullptr, u"a@b.es"_qs, u"a.htm"_qs));
    EnviarDorizev(nullptr, false);
    EnviarFactura(u"ana@cliente.es"_qs, u"Factura"_qs);
    EXPECT_TRUE(mensajes.textos.isEmpty());
    // Looks in the temporary folder by its own path, since RutaDorizev is now empty.
    EXPECT_EQ(mail::Outbox(modulo.path()).pendingCount(), 0);
}
