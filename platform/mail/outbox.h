// The outbox: messages waiting to be sent and those sent, one MIME file each (message.h), in a
// folder of the e-mail module.
//
// Layout of the folder: "Pendientes/" holds the messages waiting, "<id>.eml", and beside one that
// failed, "<id>.motivo" with the reason of its last failure (UTF-8 text); "Enviados/" holds the
// messages the server accepted. An identifier is 8 characters 0-9 and A-Z, unique in both, that
// sort in the order the messages were queued.
//
// Every file is written whole under a temporary name and renamed when complete (QSaveFile), so a
// failure or a kill leaves either the previous file or none, never half a message; a message
// moves to "Enviados/" by a rename. Several windows and processes of one user may use one outbox:
// every call reads the folder afresh. Any thread; one object is not shared between threads.
#pragma once

#include "platform/mail/message.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace mail {

struct OutboxEntry {
    QByteArray id;
    bool sent = false;
    QString reason; // the last failure, for a pending message; empty when none
    QStringList to;
    QString subject;
    QDateTime date; // when queued (to the second)
    int attachments = 0;
};

class Outbox {
public:
    // The outbox in `folder` (created on first write).
    explicit Outbox(const QString &folder);

    QString folder() const { return folder_; }

    // Queues a message: written whole, then visible. False with a Spanish `error` when it could
    // not be written; nothing is then left in the outbox.
    bool queue(const Message &message, QByteArray *id, QString *error);
    // Replaces a pending message (a message opened, edited and accepted again); its reason goes.
    bool replace(const QByteArray &id, const Message &message, QString *error);

    // The messages, pending or sent, in the order they were queued.
    QList<OutboxEntry> list(bool sent) const;
    int pendingCount() const;

    // The MIME text and the decoded message of a pending (or else sent) message.
    std::optional<QByteArray> mime(const QByteArray &id, QString *error) const;
    std::optional<Message> read(const QByteArray &id, QString *error) const;

    // Removes a message (pending or sent) and its reason.
    bool remove(const QByteArray &id, QString *error);
    // Moves a pending message to the sent ones, removing its reason.
    bool markSent(const QByteArray &id, QString *error);
    // Records why a pending message was not sent.
    bool setReason(const QByteArray &id, const QString &reason, QString *error);

    // Test seam: called before each block of a file is written with the bytes written so far;
    // false makes the write fail there. Null: writes never fail on purpose. Returns the previous.
    using WriteFault = std::function<bool(qint64 written)>;
    static WriteFault setWriteFault(WriteFault fault);

private:
    QString pendingPath(const QByteArray &id, const char *suffix) const;
    QString sentPath(const QByteArray &id) const;
    QByteArray newId() const;
    bool writeFile(const QString &path, const QByteArray &bytes, QString *error) const;

    QString folder_;
};

} // namespace mail
