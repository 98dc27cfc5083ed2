// A CUPS server of the tests' own: cupsd started on a socket in a temporary folder, with queues
// that write what they print into files there (the virtual PDF printer's driver), and this
// process's CUPS calls pointed at it. Nothing of the system's CUPS is touched.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <cstdlib>

// The constructor does all the setup and stops at the first step that fails, leaving the reason in
// motivo() and listo() false. Callers check listo() before adding queues or printing. The server
// address is set for the process through its environment, so two of these objects should not be
// alive at once.
class ServidorCups {
public:
    ServidorCups()
    {
        const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
        const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        if (!QFile::exists(cupsd) || !QFile::exists(ppd)) {
            motivo_ = QStringLiteral("cupsd or the virtual PDF printer is not installed");
            return;
        }
        if (!carpeta_.isValid()) {
            motivo_ = carpeta_.errorString();
            return;
        }
        const QDir d(carpeta_.path());
        for (const char *sub : {"etc", "spool", "spool/tmp", "cache", "state", "log", "out"})
            d.mkpath(QString::fromLatin1(sub));
        // The filters run as the server's own user: the folders must be open to it.
        QFile::setPermissions(carpeta_.path(), QFileDevice::Permissions(0x7777));
        // Each hex digit of Qt's permission flags covers one class of user, so 7777 gives read,
        // write and execute to all of them. It is set explicitly because mkpath is subject to the
        // process's umask.
        for (const char *sub : {"etc", "spool", "spool/tmp", "cache", "state", "log", "out"})
            QFile::setPermissions(d.filePath(QString::fromLatin1(sub)),
                                  QFileDevice::Permissions(0x7777));
        socket_ = d.filePath(QStringLiteral("cups.sock"));
        // Listens on the local socket alone and asks for no authentication, so lpadmin runs
        // without a password. PreserveJobFiles keeps the received documents in the spool, where
        // Documento() looks for them.
        Escribir(
            QStringLiteral("etc/cupsd.conf"),
            QStringLiteral(
                "Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\nPreserveJobFiles Yes\n"
                "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                "    Order deny,allow\n  </Limit>\n</Policy>\n")
                .arg(socket_));
        Escribir(QStringLiteral("etc/cups-files.conf"),
                 QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                "CacheDir %1/cache\nStateDir %1/state\n"
                                "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                "PageLog %1/log/page_log\nPrintcap %1/state/printcap\n"
                                "FileDevice Yes\nSystemGroup root\n")
                     .arg(carpeta_.path()));
        servidor_.setProgram(cupsd);
        // With -f cupsd stays in the foreground, so servidor_ remains the real server process and
        // the destructor can stop it.
        servidor_.setArguments({QStringLiteral("-f"), QStringLiteral("-c"),
                                d.filePath(QStringLiteral("etc/cupsd.conf")), QStringLiteral("-s"),
                                d.filePath(QStringLiteral("etc/cups-files.conf"))});
        servidor_.setProcessChannelMode(QProcess::MergedChannels);
        servidor_.start();
        if (!servidor_.waitForStarted(5000)) {
            motivo_ = QStringLiteral("cupsd cannot start: ") + servidor_.errorString();
            return;
        }
        // A started process is not yet listening, so the socket file is awaited for up to 5
        // seconds, 100 tries of 50 ms.
        for (int i = 0; i < 100 && !QFile::exists(socket_); ++i)
            QThread::msleep(50);
        if (!QFile::exists(socket_)) {
            motivo_ = QStringLiteral("cupsd did not open its socket: ") +
                      QString::fromLocal8Bit(servidor_.readAll());
            return;
        }
        // The variable reaches the programs started from here, while cupsSetServer changes the
        // address for CUPS calls made directly in this process.
        qputenv("CUPS_SERVER", socket_.toLocal8Bit());
        cupsSetServer(socket_.toLocal8Bit().constData());
        listo_ = true;
    }

    // Asks the server to end and kills it if it has not done so within 5 seconds. After a
    // constructor that gave up early there is no process, and only the address is reset.
    ~ServidorCups()
    {
        if (servidor_.state() != QProcess::NotRunning) {
            servidor_.terminate();
            if (!servidor_.waitForFinished(5000)) {
                servidor_.kill();
                servidor_.waitForFinished(5000);
            }
        }
        qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }

    bool listo() const { return listo_; }
    QString motivo() const { return motivo_; }

    // Adds a queue of the virtual PDF printer that writes into out/<name>.prn; the default one
    // when `porOmision`.
    bool AnadirCola(const QString &nombre, bool porOmision = false)
    {
        // The -E comes after -p, where it enables the queue and makes it accept jobs; placed
        // before, lpadmin takes it as a request for encryption.
        if (!Lpadmin({QStringLiteral("-p"), nombre, QStringLiteral("-E"), QStringLiteral("-v"),
                      QStringLiteral("file://") + Salida(nombre), QStringLiteral("-P"),
                      QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")}))
            return false;
        return !porOmision || Lpadmin({QStringLiteral("-d"), nombre});
    }

    // The document of a job as the server received it (kept in its spool).
    QString Documento(int trabajo) const
    {
        // Job 7 gives spool/d00007-001: the id padded to five digits, then the number of the
        // document within the job, here the first.
        return QDir(carpeta_.path())
            .filePath(QStringLiteral("spool/d%1-001").arg(trabajo, 5, 10, QLatin1Char('0')));
    }

    // The text of a job's document (a PDF) as pdftotext reads it; empty when it cannot.
    QString TextoDocumento(int trabajo) const
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {Documento(trabajo), QStringLiteral("-")});
        if (!p.waitForFinished(60000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Gives both the destination set in AnadirCola() and the place where a test finds the printed
    // result, so the two cannot drift apart.
    QString Salida(const QString &cola) const
    {
        return QDir(carpeta_.path()).filePath(QStringLiteral("out/%1.prn").arg(cola));
    }

    // Waits until every job of the queue has ended; the jobs' ids and titles, oldest first, with
    // whether each completed.
    struct Trabajo {
        int id;
        QString titulo;
        bool completado;
    };
    // Polls for up to 20 seconds, 400 tries of 50 ms, until at least `esperados` jobs are listed
    // and all have ended. When time runs out it returns the last list seen, which may be short or
    // hold unfinished jobs, so callers check its size and `completado`.
    QList<Trabajo> Trabajos(const QString &cola, int esperados)
    {
        QList<Trabajo> lista;
        for (int intento = 0; intento < 400; ++intento) {
            lista.clear();
            cups_job_t *jobs = nullptr;
            const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, cola.toUtf8().constData(), 0,
                                       CUPS_WHICHJOBS_ALL);
            bool terminados = true;
            for (int i = 0; i < n; ++i) {
                // The final job states, canceled, aborted and completed, are the highest values,
                // so one comparison covers them all.
                terminados = terminados && jobs[i].state >= IPP_JSTATE_CANCELED;
                // The title is copied into a QString before cupsFreeJobs releases the array it
                // points into.
                lista.append({jobs[i].id, QString::fromUtf8(jobs[i].title),
                              jobs[i].state == IPP_JSTATE_COMPLETED});
            }
            cupsFreeJobs(n, jobs);
            if (terminados && lista.size() >= esperados)
                break;
            QThread::msleep(50);
        }
        std::sort(lista.begin(), lista.end(),
                  [](const Trabajo &a, const Trabajo &b) { return a.id < b.id; });
        return lista;
    }

private:
    void Escribir(const QString &relativo, const QString &texto)
    {
        QFile f(QDir(carpeta_.path()).filePath(relativo));
        if (f.open(QIODevice::WriteOnly))
            f.write(texto.toUtf8());
    }

    // True only if lpadmin ends within 30 seconds, without crashing and with exit code 0; a
    // missing program also gives false.
    bool Lpadmin(const QStringList &argumentos)
    {
        QProcess p;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("CUPS_SERVER"), socket_);
        p.setProcessEnvironment(entorno);
        p.start(QStringLiteral("lpadmin"), argumentos);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

    // Declared before servidor_ and therefore destroyed after it, so the folder is still there
    // while the server process is being torn down.
    QTemporaryDir carpeta_;
    QProcess servidor_;
    QString socket_;
    QString motivo_;
    bool listo_ = false;
};
