// The second workstation of the sharing tests: tests/platform/db/dbworker run with QProcess.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace dbtest {

// A worker process (tests/platform/db/dbworker.cpp) on the test's folder.
class Worker {
public:
    explicit Worker(const QStringList &args)
    {
        process_.setProgram(QStringLiteral(DBWORKER_PATH));
        process_.setArguments(args);
        process_.start();
        EXPECT_TRUE(process_.waitForStarted()) << args.join(' ').toStdString();
    }
    ~Worker()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            process_.waitForFinished(10000);
        }
    }
    // The next line the worker prints (blocks until it comes).
    QString line()
    {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(20000))
                return QStringLiteral("<no answer: %1>")
                    .arg(QString::fromLocal8Bit(process_.readAllStandardError()));
        return QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    // Lets a waiting worker go on, without waiting for it.
    void tell()
    {
        process_.write("\n");
        process_.waitForBytesWritten(10000);
    }
    // Lets a waiting worker go on, and waits for it to end; returns everything else it printed.
    // mayBeKilled: the worker may kill itself (a crash test), so its exit is not checked.
    QString finish(bool mayBeKilled = false)
    {
        process_.write("\n");
        process_.closeWriteChannel();
        EXPECT_TRUE(process_.state() == QProcess::NotRunning || process_.waitForFinished(60000));
        if (!mayBeKilled) {
            EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
        }
        return QString::fromLocal8Bit(process_.readAll()).trimmed();
    }
    int exitCode() const { return process_.exitCode(); }
    // True while the worker has not ended.
    bool running()
    {
        process_.waitForFinished(0);
        return process_.state() != QProcess::NotRunning;
    }
    // Kills the worker where it stands (kill -9), as a workstation that dies.
    void kill()
    {
        process_.kill();
        EXPECT_TRUE(process_.waitForFinished(10000));
    }

private:
    QProcess process_;
};

} // namespace dbtest
