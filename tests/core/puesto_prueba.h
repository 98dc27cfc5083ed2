// Another workstation for multi-process tests: a worker program (tests/core/coreworker.cpp by
// default) run with QProcess, read line by line, told to go on, killed.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class Puesto {
public:
#ifdef COREWORKER_PATH
    explicit Puesto(const QStringList &args) : Puesto(QStringLiteral(COREWORKER_PATH), args) {}
#endif
    Puesto(const QString &programa, const QStringList &args)
    {
        proceso_.setProgram(programa);
        proceso_.setArguments(args);
        proceso_.start();
        EXPECT_TRUE(proceso_.waitForStarted()) << args.join(' ').toStdString();
    }
    ~Puesto()
    {
        if (proceso_.state() != QProcess::NotRunning) {
            proceso_.kill();
            proceso_.waitForFinished(10000);
        }
    }
    QString Linea()
    {
        while (!proceso_.canReadLine())
            if (!proceso_.waitForReadyRead(20000))
                return QStringLiteral("<sin respuesta: %1>")
                    .arg(QString::fromLocal8Bit(proceso_.readAllStandardError()));
        return QString::fromUtf8(proceso_.readLine()).trimmed();
    }
    void Seguir() { proceso_.write("\n"); }
    void Matar()
    {
        proceso_.kill();
        proceso_.waitForFinished(10000);
    }
    // Waits for the end (at most `ms`), checks the worker ended well, and returns what it printed
    // since the last Linea.
    QStringList Terminar(int ms = 60000)
    {
        proceso_.closeWriteChannel();
        // A worker may have ended while the test ran its own event loop; waiting for a process
        // already finished answers false.
        if (proceso_.state() != QProcess::NotRunning) {
            EXPECT_TRUE(proceso_.waitForFinished(ms));
        }
        EXPECT_EQ(proceso_.exitCode(), 0);
        return QString::fromUtf8(proceso_.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    qint64 Pid() const { return proceso_.processId(); }
    bool Terminado() const { return proceso_.state() == QProcess::NotRunning; }
    QProcess &Proceso() { return proceso_; }

private:
    QProcess proceso_;
};
