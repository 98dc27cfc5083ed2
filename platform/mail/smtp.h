// Sending the outbox through an SMTP server (libcurl).
//
// A message counts as sent only when the server has accepted its data (the answer to the end of
// DATA); anything short of that (a refused recipient, a dropped connection, a time-out) leaves it
// pending in the outbox with a Spanish reason. The server's certificate is always checked (TLS
// from the start, or STARTTLS, which must succeed), and a password is only ever sent over an
// encrypted connection: a plain account with a user is refused before connecting.
//
// The calls block: windows run them on a thread of their own (SendJob). Nothing is logged; the
// password lives only in the caller's memory and libcurl's handle for the duration of one
// message.
#pragma once

#include "platform/mail/account.h"
#include "platform/mail/outbox.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

namespace mail {

struct SendOutcome {
    bool sent = false;
    // Why not: the same for every message (the server cannot be reached, the certificate, the
    // login), or this message's own (a refused recipient, a dropped connection).
    bool accountFailure = false;
    bool loginDenied = false; // the server refused the user or the password
    QString reason;
};

// Sends one MIME text to the recipients, from the account's sender; a From header is added in
// front when the text has none. Any thread.
SendOutcome sendMime(const Account &account, const QString &password, const QByteArray &mime,
                     const QStringList &recipients);

struct BatchResult {
    int total = 0;
    int sent = 0;
    int failed = 0;
    bool cancelled = false;
};

// Sends the outbox's pending messages, oldest first, one at a time: a sent one moves to the sent
// messages, a failed one stays pending with its reason. After a failure of the account itself
// (server, certificate, login) the rest are not tried and get the same reason. `cancel` is looked
// at between messages: the message being sent is finished first. `progress` is called before
// each message (index from 0) and `done` after it, on the calling thread.
BatchResult
sendPending(Outbox &outbox, const Account &account, const QString &password,
            const std::atomic_bool &cancel,
            const std::function<void(int index, int total, const OutboxEntry &)> &progress,
            const std::function<void(const OutboxEntry &, const SendOutcome &)> &done);

// sendPending on a thread of its own, reporting to the thread that made the job through queued
// signals. Delete it only after finished() (or it waits for the thread).
class SendJob : public QObject {
    Q_OBJECT
public:
    SendJob(const QString &outboxFolder, const Account &account, const QString &password,
            QObject *parent = nullptr);
    ~SendJob() override;

    void start();
    // Stops after the message being sent.
    void cancel() { cancel_ = true; }
    bool running() const { return running_; }

signals:
    void messageStarted(int index, int total, const QString &subject);
    void messageDone(const QByteArray &id, const QString &subject, bool sent, const QString &reason,
                     bool loginDenied);
    void finished(int sent, int failed, bool cancelled);

private:
    QString folder_;
    Account account_;
    QString password_;
    std::atomic_bool cancel_{false};
    bool running_ = false;
    std::thread thread_;
};

} // namespace mail
