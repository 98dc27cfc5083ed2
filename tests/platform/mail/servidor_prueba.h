// An SMTP server for the e-mail tests (servidor_smtp.py, on 127.0.0.1 and a free port), and a
// certification authority with a server certificate for 127.0.0.1 made by openssl.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// An authority ("ca.pem") and a certificate for 127.0.0.1 signed by it ("servidor.pem" with
// "servidor.key"), plus a second authority that signed nothing ("otra.pem"). Made once.
struct Certificados {
    // Full paths inside the static folder of CertificadosDePrueba, valid until the process ends.
    QString autoridad, otraAutoridad, certificado, clave;
};

// The files are made on the first call and shared by later ones. The folder is declared before the
// paths because the lambda writes into it.
inline const Certificados &CertificadosDePrueba()
{
    static QTemporaryDir dir;
    static Certificados c = [] {
        // Runs in the temporary folder, which is why the commands use bare file names, and waits
        // for the end because later commands read the files of earlier ones. A failure is recorded
        // but does not stop the sequence.
        auto openssl = [](const QStringList &args) {
            QProcess p;
            p.setWorkingDirectory(dir.path());
            p.start(QStringLiteral("openssl"), args);
            p.waitForFinished(20000);
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        };
        // Shared by the three requests: each makes a new P-256 key, and -nodes leaves it
        // unencrypted so that nothing asks for a passphrase.
        const QStringList ec = {
            QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        // Both authorities get the same subject, so otra.pem matches the issuer name in the
        // server's certificate and only the key tells them apart.
        for (const char *nombre : {"ca", "otra"})
            openssl(
                QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                QStringList{
                    QStringLiteral("-keyout"), QString::fromLatin1(nombre) + QStringLiteral(".key"),
                    QStringLiteral("-out"), QString::fromLatin1(nombre) + QStringLiteral(".pem"),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=Autoridad de prueba"), QStringLiteral("-addext"),
                    QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                    QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
        // Without -x509 this writes a signing request, not a self-signed certificate.
        openssl(QStringList{QStringLiteral("req")} + ec +
                QStringList{QStringLiteral("-keyout"), QStringLiteral("servidor.key"),
                            QStringLiteral("-out"), QStringLiteral("servidor.csr"),
                            QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
        // Clients that connect by address look for an IP entry among the alternative names, so the
        // common name alone would not do.
        QFile ext(dir.filePath(QStringLiteral("ext.cnf")));
        if (ext.open(QIODevice::WriteOnly))
            ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        // Closing flushes the text to disk before openssl reads it.
        ext.close();
        openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                 QStringLiteral("servidor.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                 QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                 QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                 QStringLiteral("servidor.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                 QStringLiteral("-extfile"), QStringLiteral("ext.cnf")});
        return Certificados{dir.filePath(QStringLiteral("ca.pem")),
                            dir.filePath(QStringLiteral("otra.pem")),
                            dir.filePath(QStringLiteral("servidor.pem")),
                            dir.filePath(QStringLiteral("servidor.key"))};
    }();
    return c;
}

// The server, running while the object lives.
class ServidorSmtp {
public:
    struct Opciones {
        QString modo = QStringLiteral("plano"); // plano, starttls, tls, corte
        QString usuario, contrasena;
        QStringList rechazar;
    };

    // Returns once the server has announced its port, so a test can connect straight away, or once
    // waiting for it has failed.
    explicit ServidorSmtp(const Opciones &o)
    {
        QStringList args = {
            QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/platform/mail/servidor_smtp.py"),
            QStringLiteral("--salida"), salida_.path(), QStringLiteral("--modo"), o.modo};
        // Only the TLS modes ask for certificates, so the other two never run openssl.
        if (o.modo == u"starttls" || o.modo == u"tls")
            args << QStringLiteral("--cert") << CertificadosDePrueba().certificado
                 << QStringLiteral("--clave") << CertificadosDePrueba().clave;
        if (!o.usuario.isEmpty())
            args << QStringLiteral("--usuario") << o.usuario << QStringLiteral("--contrasena")
                 << o.contrasena;
        for (const QString &r : o.rechazar)
            args << QStringLiteral("--rechazar") << r;
        proceso_.start(QStringLiteral("/usr/bin/python3"), args);
        QByteArray linea;
        // The line may arrive in pieces, so output is gathered until a line feed; ten seconds of
        // silence or the end of the process also stops the loop.
        while (!linea.contains('\n') && proceso_.waitForReadyRead(10000))
            linea += proceso_.readAllStandardOutput();
        // "PUERTO 40123" loses its first 7 characters and gives 40123; any other line leaves the
        // port at 0.
        if (linea.startsWith("PUERTO "))
            puerto_ = linea.mid(7).trimmed().toInt();
        EXPECT_GT(puerto_, 0) << proceso_.readAllStandardError().toStdString();
    }
    ~ServidorSmtp()
    {
        proceso_.kill();
        // Waiting here means the server has ended before the members, its output folder among
        // them, are destroyed.
        proceso_.waitForFinished(5000);
    }

    int puerto() const { return puerto_; }
    // The messages accepted, in order: the MIME bytes and the envelope recipients.
    struct Recibido {
        QByteArray mime;
        QStringList destinatarios;
    };
    // Reads the folder afresh on each call: 1.eml with 1.rcpt, then 2.eml with 2.rcpt, up to the
    // first number without an .eml file. The .rcpt file holds one recipient per line.
    QList<Recibido> recibidos() const
    {
        QList<Recibido> out;
        for (int n = 1;; ++n) {
            QFile f(salida_.filePath(QString::number(n) + QStringLiteral(".eml")));
            if (!f.open(QIODevice::ReadOnly))
                break;
            QFile r(salida_.filePath(QString::number(n) + QStringLiteral(".rcpt")));
            r.open(QIODevice::ReadOnly);
            out.append(
                {f.readAll(), QString::fromUtf8(r.readAll()).split(u'\n', Qt::SkipEmptyParts)});
        }
        return out;
    }

private:
    // Declared before the process, so it is destroyed after it.
    QTemporaryDir salida_;
    QProcess proceso_;
    int puerto_ = 0;
};
