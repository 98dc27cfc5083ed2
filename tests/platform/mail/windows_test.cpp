#include "platform/mail/windows.h"

#include "platform/mail/passwords.h"

#include "servidor_prueba.h"
#include "ventanas_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/qt_printers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class Ventanas : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        // The desktop's own keyring stays out of the tests: without a session bus there is none.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        mail::Prompts p;
        p.confirm = [this](QWidget *, const QString &t) {
            preguntas.append(t);
            return respuesta;
        };
        p.inform = [this](QWidget *, const QString &t) { avisos.append(t); };
        p.error = [this](QWidget *, const QString &t) { errores.append(t); };
        p.password = [this](QWidget *, const QString &, const QString &) -> std::optional<QString> {
            ++contrasenasPedidas;
            return u"clave"_qs;
        };
        anteriores_ = mail::setPrompts(p);
        mail::clearRememberedPasswords();
    }
    void TearDown() override
    {
        mail::setPrompts(anteriores_);
        mail::clearRememberedPasswords();
    }

    void Cuenta(int puerto, const QString &usuario = {})
    {
        mail::Account a;
        a.sender = u"yo@empresa.es"_qs;
        a.server = u"127.0.0.1"_qs;
        a.port = puerto;
        a.security = usuario.isEmpty() ? mail::Security::None : mail::Security::StartTls;
        a.user = usuario;
        a.authorities = CertificadosDePrueba().autoridad;
        a.connectSeconds = a.idleSeconds = 5;
        QString error;
        ASSERT_TRUE(mail::writeAccount(dir.path(), a, &error));
    }

    QTemporaryDir dir;
    QStringList preguntas, avisos, errores;
    bool respuesta = true;
    int contrasenasPedidas = 0;

private:
    mail::Prompts anteriores_;
};

mail::ComposeDialog *Escribir(mail::ComposeDialog *d, const QString &para, const QString &asunto,
                              const QString &cuerpo)
{
    d->findChild<QLineEdit *>(u"Para"_qs)->setText(para);
    d->findChild<QLineEdit *>(u"Asunto"_qs)->setText(asunto);
    d->findChild<QTextEdit *>(u"Cuerpo"_qs)->setPlainText(cuerpo);
    return d;
}

} // namespace

TEST_F(Ventanas, ComposeRefusesRecipientsThatAreNotOneAddressEachAndKeepsTheText)
{
    mail::Message borrador;
    borrador.to = {u"ana@b.es"_qs};
    mail::ComposeDialog d(nullptr, borrador);
    Escribir(&d, u"ana@b.es, luis@b.es"_qs, u"Hola"_qs, u"Texto"_qs);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Rejected) << "still open";
    ASSERT_EQ(errores.size(), 1);
    Escribir(&d, u""_qs, u"Hola"_qs, u"Texto"_qs);
    d.accept();
    EXPECT_EQ(errores.size(), 2) << "no recipient at all";
    Escribir(&d, u"ana@b.es; luis@b.es"_qs, u"Hola\r\nBcc: x@y.es"_qs, u"Línea ñ"_qs);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const mail::Message m = d.message();
    EXPECT_EQ(m.to, QStringList({u"ana@b.es"_qs, u"luis@b.es"_qs}));
    EXPECT_EQ(m.subject, u"Hola  Bcc: x@y.es"_qs);
    EXPECT_EQ(m.text, u"Línea ñ"_qs);
    EXPECT_TRUE(m.html.contains(u"Línea ñ"_qs));
}

TEST_F(Ventanas, TheManagerComposesOpensDeletesAndSends)
{
    ServidorSmtp servidor({u"starttls"_qs, u"ana"_qs, u"clave"_qs, {}});
    Cuenta(servidor.puerto(), u"ana"_qs);
    mail::ManagerWindow administrador(nullptr, dir.path());
    auto *tabla = administrador.findChild<QTableWidget *>(u"Mensajes"_qs);
    ASSERT_EQ(tabla->rowCount(), 0);

    for (const QString &asunto : {u"Primero"_qs, u"Segundo"_qs}) {
        AlAbrirse<mail::ComposeDialog>([asunto](mail::ComposeDialog *d) {
            Escribir(d, u"cliente@b.es"_qs, asunto, u"Cuerpo"_qs)->accept();
        });
        administrador.findChild<QPushButton *>(u"Nuevo"_qs)->click();
    }
    ASSERT_EQ(tabla->rowCount(), 2);
    EXPECT_EQ(tabla->item(0, 2)->text(), u"Primero"_qs);
    EXPECT_EQ(tabla->item(0, 1)->text(), u"cliente@b.es"_qs);

    // A pending message opened, changed and accepted again.
    tabla->selectRow(1);
    AlAbrirse<mail::ComposeDialog>([](mail::ComposeDialog *d) {
        EXPECT_EQ(d->findChild<QLineEdit *>(u"Asunto"_qs)->text(), u"Segundo"_qs);
        d->findChild<QLineEdit *>(u"Asunto"_qs)->setText(u"Segundo, corregido"_qs);
        d->accept();
    });
    administrador.findChild<QPushButton *>(u"Abrir"_qs)->click();
    ASSERT_EQ(tabla->rowCount(), 2);
    EXPECT_EQ(tabla->item(1, 2)->text(), u"Segundo, corregido"_qs);

    // Deleting asks first; "No" keeps it.
    tabla->selectRow(0);
    respuesta = false;
    administrador.findChild<QPushButton *>(u"Suprimir"_qs)->click();
    EXPECT_EQ(tabla->rowCount(), 2);
    respuesta = true;
    administrador.findChild<QPushButton *>(u"Suprimir"_qs)->click();
    ASSERT_EQ(tabla->rowCount(), 1);
    EXPECT_EQ(preguntas.size(), 2);
    EXPECT_TRUE(preguntas[0].contains(u"Primero"_qs));

    administrador.findChild<QPushButton *>(u"Enviar"_qs)->click();
    EXPECT_EQ(contrasenasPedidas, 1) << "asked once, kept for the run";
    EXPECT_EQ(tabla->rowCount(), 0);
    EXPECT_EQ(avisos, QStringList{u"Se ha enviado un mensaje."_qs});
    ASSERT_EQ(servidor.recibidos().size(), 1);
    EXPECT_TRUE(servidor.recibidos()[0].mime.contains("Subject: Segundo, corregido"));
    administrador.showSent(true);
    EXPECT_EQ(tabla->rowCount(), 1);
}

TEST_F(Ventanas, AtExitTheQuestionComesOnlyWithMailPending)
{
    ServidorSmtp servidor({});
    Cuenta(servidor.puerto());
    EXPECT_EQ(mail::sendPendingInteractive(nullptr, dir.path(), true), 0);
    EXPECT_TRUE(preguntas.isEmpty());
    EXPECT_TRUE(avisos.isEmpty()) << "nothing at all when nothing is pending";
    EXPECT_EQ(mail::sendPendingInteractive(nullptr, dir.path(), false), 0);
    EXPECT_EQ(avisos, QStringList{u"No hay mensajes de correo-e pendientes de envío."_qs});

    mail::Outbox bandeja(dir.path());
    mail::Message m;
    m.to = {u"a@b.es"_qs};
    m.subject = u"Pendiente"_qs;
    QString error;
    ASSERT_TRUE(bandeja.queue(m, nullptr, &error));
    ASSERT_TRUE(bandeja.queue(m, nullptr, &error));
    respuesta = false;
    EXPECT_EQ(mail::sendPendingInteractive(nullptr, dir.path(), true), 0);
    EXPECT_EQ(preguntas, QStringList{u"Quedan 2 mensajes de correo-e pendientes de envío. ¿Desea "
                                     "enviarlos ahora?"_qs});
    EXPECT_EQ(bandeja.pendingCount(), 2);
    respuesta = true;
    EXPECT_EQ(mail::sendPendingInteractive(nullptr, dir.path(), true), 2);
    EXPECT_EQ(bandeja.pendingCount(), 0);
}

TEST_F(Ventanas, FailuresAreReportedWithTheirReasonsAndARefusedPasswordIsAskedAgain)
{
    ServidorSmtp servidor({u"starttls"_qs, u"ana"_qs, u"otra"_qs, {}});
    Cuenta(servidor.puerto(), u"ana"_qs);
    mail::Outbox bandeja(dir.path());
    mail::Message m;
    m.to = {u"a@b.es"_qs};
    m.subject = u"Factura nº 5"_qs;
    QString error;
    ASSERT_TRUE(bandeja.queue(m, nullptr, &error));
    EXPECT_EQ(mail::sendPendingInteractive(nullptr, dir.path(), false), 0);
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(
        errores[0].contains(u"Factura nº 5: El servidor de correo ha rechazado el usuario"_qs))
        << errores[0].toStdString();
    EXPECT_EQ(bandeja.pendingCount(), 1);
    mail::sendPendingInteractive(nullptr, dir.path(), false);
    EXPECT_EQ(contrasenasPedidas, 2) << "the refused password was forgotten";
}

TEST_F(Ventanas, CancelarInTheProgressWindowStopsAfterTheMessageInHandAndLosesNone)
{
    ServidorSmtp servidor({});
    Cuenta(servidor.puerto());
    mail::Outbox bandeja(dir.path());
    QString error;
    constexpr int kTotal = 20;
    for (int i = 0; i < kTotal; ++i) {
        mail::Message m;
        m.to = {u"a@b.es"_qs};
        m.subject = u"Mensaje %1"_qs.arg(i);
        m.attachments.append({u"anexo.pdf"_qs, QByteArray(200000, 'x'), {}});
        ASSERT_TRUE(bandeja.queue(m, nullptr, &error));
    }
    AlAbrirse<mail::SendDialog>(
        [](mail::SendDialog *d) { d->findChild<QPushButton *>(u"Cancelar"_qs)->click(); });
    const int enviados = mail::sendPendingInteractive(nullptr, dir.path(), false);
    EXPECT_LT(enviados, kTotal);
    EXPECT_EQ(int(servidor.recibidos().size()), enviados) << "what the server took is sent";
    EXPECT_EQ(bandeja.pendingCount(), kTotal - enviados) << "the rest still pending";
    EXPECT_EQ(int(bandeja.list(true).size()), enviados);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(u"El envío se ha interrumpido"_qs)) << avisos[0].toStdString();
}
