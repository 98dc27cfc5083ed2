#include "platform/mail/smtp.h"

#include "correo_prueba.h"
#include "servidor_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/qt_printers.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kContrasena = u"S3creto-Único"_qs;

mail::Message Mensaje(const QString &asunto, const QStringList &para)
{
    mail::Message m;
    m.from = u"facturas@ferreteria.es"_qs;
    m.to = para;
    m.subject = asunto;
    m.text = u"Le adjuntamos la factura nº 7."_qs;
    m.html = u"<p>Le adjuntamos la <b>factura nº 7</b>.</p>"_qs;
    m.attachments.append({u"Factura nº 7.pdf"_qs, QByteArray(50000, 'p'), {}});
    return m;
}

const QStringList kTres = {u"ana@cliente.es"_qs, u"luis@cliente.es"_qs,
                           u"gestoria@asesores.com"_qs};

mail::Account Cuenta(int puerto, mail::Security seguridad, const QString &usuario = {})
{
    mail::Account a;
    a.sender = u"facturas@ferreteria.es"_qs;
    a.server = u"127.0.0.1"_qs;
    a.port = puerto;
    a.security = seguridad;
    a.user = usuario;
    a.authorities = CertificadosDePrueba().autoridad;
    a.connectSeconds = 5;
    a.idleSeconds = 5;
    return a;
}

// A port on 127.0.0.1 where nothing listens.
int PuertoCerrado()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&dir), sizeof dir);
    socklen_t largo = sizeof dir;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&dir), &largo);
    ::close(s);
    return ntohs(dir.sin_port);
}

bool ContieneEnAlgunFichero(const QString &carpeta, const QByteArray &texto)
{
    QDirIterator it(carpeta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(texto))
            return true;
    }
    return false;
}

} // namespace

TEST(SmtpSend, EachSecurityDeliversTheMessageAsQueued)
{
    struct Case {
        const char *why;
        QString modo;
        mail::Security seguridad;
        bool conUsuario;
    };
    const Case cases[] = {
        {"plain, no login", u"plano"_qs, mail::Security::None, false},
        {"STARTTLS with a login", u"starttls"_qs, mail::Security::StartTls, true},
        {"TLS from the start with a login", u"tls"_qs, mail::Security::Tls, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ServidorSmtp servidor({c.modo,
                               c.conUsuario ? u"ana"_qs : QString(),
                               c.conUsuario ? kContrasena : QString(),
                               {}});
        QTemporaryDir dir;
        mail::Outbox bandeja(dir.path());
        const mail::Message m = Mensaje(u"Factura nº 7 de Ferretería Ibáñez"_qs, kTres);
        QByteArray id;
        QString error;
        ASSERT_TRUE(bandeja.queue(m, &id, &error));
        std::atomic_bool cancelar = false;
        const auto r = mail::sendPending(
            bandeja, Cuenta(servidor.puerto(), c.seguridad, c.conUsuario ? u"ana"_qs : QString()),
            kContrasena, cancelar, {}, {});
        EXPECT_EQ(r.sent, 1);
        EXPECT_EQ(bandeja.pendingCount(), 0);
        ASSERT_EQ(bandeja.list(true).size(), 1);
        const auto recibidos = servidor.recibidos();
        ASSERT_EQ(recibidos.size(), 1);
        EXPECT_EQ(recibidos[0].destinatarios, kTres);
        const QJsonObject p = LeerConPython(recibidos[0].mime);
        EXPECT_EQ(p[u"subject"_qs].toString(), m.subject);
        EXPECT_EQ(p[u"text"_qs].toString(), m.text);
        EXPECT_EQ(p[u"attachments"_qs].toArray()[0][u"name"_qs].toString(), m.attachments[0].name);
        EXPECT_FALSE(ContieneEnAlgunFichero(dir.path(), kContrasena.toUtf8()));
    }
}

TEST(SmtpSend, AFailureKeepsTheMessagePendingWithItsReason)
{
    struct Case {
        const char *why;
        ServidorSmtp::Opciones servidor;
        mail::Security seguridad;
        QString usuario, contrasena;
        QString motivo; // part of the reason
        bool deCuenta;
        bool sinServidor = false;
        bool otraAutoridad = false;
    };
    const Case cases[] = {
        {"the server is down",
         {},
         mail::Security::None,
         {},
         {},
         u"No se ha podido conectar"_qs,
         true,
         true},
        {"a recipient is refused",
         {u"plano"_qs, {}, {}, {u"luis@cliente.es"_qs}},
         mail::Security::None,
         {},
         {},
         u"rechazado un destinatario"_qs,
         false},
        {"a wrong password",
         {u"starttls"_qs, u"ana"_qs, kContrasena, {}},
         mail::Security::StartTls,
         u"ana"_qs,
         u"otra"_qs,
         u"rechazado el usuario o la contraseña"_qs,
         true},
        {"a certificate of an authority not trusted",
         {u"tls"_qs, {}, {}, {}},
         mail::Security::Tls,
         {},
         {},
         u"no es de confianza"_qs,
         true,
         false,
         true},
        {"the connection drops in the data",
         {u"corte"_qs, {}, {}, {}},
         mail::Security::None,
         {},
         {},
         u"Se ha cortado la conexión"_qs,
         false},
        {"STARTTLS asked of a server without it",
         {u"plano"_qs, {}, {}, {}},
         mail::Security::StartTls,
         {},
         {},
         u"no admite conexiones cifradas"_qs,
         true},
        {"a password over a plain connection is never sent",
         {u"plano"_qs, {}, {}, {}},
         mail::Security::None,
         u"ana"_qs,
         kContrasena,
         u"sólo se envía por una conexión cifrada"_qs,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        std::unique_ptr<ServidorSmtp> servidor;
        if (!c.sinServidor)
            servidor = std::make_unique<ServidorSmtp>(c.servidor);
        QTemporaryDir dir;
        mail::Outbox bandeja(dir.path());
        QByteArray id1, id2;
        QString error;
        ASSERT_TRUE(bandeja.queue(Mensaje(u"Primero"_qs, kTres), &id1, &error));
        ASSERT_TRUE(bandeja.queue(Mensaje(u"Segundo"_qs, {u"ana@cliente.es"_qs}), &id2, &error));
        mail::Account cuenta =
            Cuenta(servidor ? servidor->puerto() : PuertoCerrado(), c.seguridad, c.usuario);
        if (c.otraAutoridad)
            cuenta.authorities = CertificadosDePrueba().otraAutoridad;
        std::atomic_bool cancelar = false;
        QList<mail::SendOutcome> resultados;
        mail::sendPending(
            bandeja, cuenta, c.contrasena, cancelar, {},
            [&](const mail::OutboxEntry &, const mail::SendOutcome &o) { resultados.append(o); });
        ASSERT_EQ(resultados.size(), 2);
        EXPECT_FALSE(resultados[0].sent);
        EXPECT_TRUE(resultados[0].reason.contains(c.motivo)) << resultados[0].reason.toStdString();
        EXPECT_EQ(resultados[0].accountFailure, c.deCuenta);
        const auto pendientes = bandeja.list(false);
        ASSERT_GE(pendientes.size(), 1);
        EXPECT_EQ(pendientes[0].id, id1);
        EXPECT_EQ(pendientes[0].reason, resultados[0].reason);
        // A failure of the account stops the batch; a failure of one message does not.
        if (c.deCuenta) {
            EXPECT_EQ(pendientes.size(), 2);
            EXPECT_EQ(pendientes[1].reason, resultados[0].reason);
        } else if (servidor && c.servidor.modo != u"corte") {
            EXPECT_EQ(pendientes.size(), 1);
            EXPECT_TRUE(resultados[1].sent);
        }
        if (servidor && c.servidor.modo != u"plano") {
            EXPECT_TRUE(servidor->recibidos().isEmpty());
        }
        EXPECT_FALSE(ContieneEnAlgunFichero(dir.path(), kContrasena.toUtf8()));
    }
}

TEST(SmtpSend, CancelStopsAfterTheMessageBeingSent)
{
    ServidorSmtp servidor({});
    QTemporaryDir dir;
    mail::Outbox bandeja(dir.path());
    QString error;
    for (int i = 1; i <= 4; ++i) {
        mail::Message m = Mensaje(u"Mensaje %1"_qs.arg(i), {u"ana@cliente.es"_qs});
        ASSERT_TRUE(bandeja.queue(m, nullptr, &error));
    }
    std::atomic_bool cancelar = false;
    const auto r =
        mail::sendPending(bandeja, Cuenta(servidor.puerto(), mail::Security::None), {}, cancelar,
                          [&](int indice, int, const mail::OutboxEntry &) {
                              if (indice == 1)
                                  cancelar = true; // pressed while the second goes
                          },
                          {});
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.sent, 2);
    EXPECT_EQ(servidor.recibidos().size(), 2);
    const auto pendientes = bandeja.list(false);
    ASSERT_EQ(pendientes.size(), 2);
    EXPECT_EQ(pendientes[0].subject, u"Mensaje 3"_qs);
    EXPECT_TRUE(pendientes[0].reason.isEmpty());
}

TEST(SendJob, SendsOffTheCallingThreadAndReportsThroughSignals)
{
    AplicacionDeWidgets();
    ServidorSmtp servidor({});
    QTemporaryDir dir;
    mail::Outbox bandeja(dir.path());
    QString error;
    ASSERT_TRUE(bandeja.queue(Mensaje(u"Uno"_qs, {u"ana@cliente.es"_qs}), nullptr, &error));
    ASSERT_TRUE(bandeja.queue(Mensaje(u"Dos"_qs, {u"nadie@cliente.es"_qs}), nullptr, &error));
    mail::SendJob trabajo(dir.path(), Cuenta(servidor.puerto(), mail::Security::None), {});
    QSignalSpy hechos(&trabajo, &mail::SendJob::messageDone);
    QSignalSpy fin(&trabajo, &mail::SendJob::finished);
    trabajo.start();
    ASSERT_TRUE(fin.wait(20000));
    EXPECT_EQ(hechos.size(), 2);
    EXPECT_EQ(fin[0][0].toInt(), 2);
    EXPECT_FALSE(trabajo.running());
}

TEST(SmtpSend, AnAccountThatIsNotCompleteSendsNothing)
{
    struct Case {
        const char *why;
        QString servidor, remitente;
    };
    const Case cases[] = {
        {"no server", u""_qs, u"a@b.es"_qs},
        {"a server that would change the address reached", u"127.0.0.1/x?y"_qs, u"a@b.es"_qs},
        {"a server with a user part", u"u@127.0.0.1"_qs, u"a@b.es"_qs},
        {"a sender with a line break", u"127.0.0.1"_qs, u"a@b.es\r\nRCPT TO:<x@y.es>"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        mail::Account a = Cuenta(PuertoCerrado(), mail::Security::None);
        a.server = c.servidor;
        a.sender = c.remitente;
        const auto o = mail::sendMime(a, {}, "Subject: x\r\n\r\nx\r\n", {u"a@b.es"_qs});
        EXPECT_FALSE(o.sent);
        EXPECT_TRUE(o.accountFailure);
        EXPECT_TRUE(o.reason.contains(u"no está completa"_qs)) << o.reason.toStdString();
    }
}
