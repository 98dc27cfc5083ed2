/*
 * Delivers messages over SMTP in three layers: sendMime makes one blocking libcurl transfer and
 * sorts its result, sendPending applies it to the outbox, and SendJob runs that on a worker
 * thread. The text passes from the outbox file through Upload and readData to the server, while
 * debugData picks the server's replies into Conversation for the failure text. An outcome with
 * accountFailure set stops further connections and is handed to the messages that follow. The
 * worker only posts its reports; the signals are emitted in the job object's own thread.
 */
#include "platform/mail/smtp.h"

#include <QMetaObject>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace mail {

namespace {

// sendMime may run on several threads at once, and libcurl's global setup has to be complete
// before the first handle is made.
void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The text being sent and how much of it libcurl has already taken; it must outlive the transfer.
struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

// libcurl calls this until it returns 0, which means the end of the data. With a 16384-byte
// buffer, 40000 bytes go as 16384, 16384, 7232 and then 0.
size_t readData(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const size_t n = std::min<size_t>(size * count, size_t(u->data.size() - u->pos));
    std::memcpy(buffer, u->data.constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

// Keeps the server's last answer (never what we sent: that holds the login).
struct Conversation {
    QByteArray lastReply;
};

int debugData(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    // Only lines received from the server pass this test. Each one that is not blank replaces the
    // one before, so what remains after a failure is the latest reply, cut to 300 bytes.
    if (type == CURLINFO_HEADER_IN) {
        QByteArray line(data, qsizetype(size));
        line = line.trimmed();
        if (!line.isEmpty())
            static_cast<Conversation *>(user)->lastReply = line.left(300);
    }
    return 0;
}

bool hasFromHeader(const QByteArray &mime)
{
    // Only the part before the first blank line is searched, so "From:" in the body does not
    // count; without a blank line the whole text is taken as headers.
    const qsizetype end = mime.indexOf("\r\n\r\n");
    // The line break put in front lets the first header match too, and requiring it before the
    // name keeps "X-From:" from matching.
    const QByteArray headers = "\r\n" + (end < 0 ? mime : mime.left(end)).toLower();
    return headers.contains("\r\nfrom:");
}

// Control characters become spaces and runs of spaces are joined, so the reply fits in a one-line
// reason.
QString replyText(const QByteArray &reply)
{
    QString s = QString::fromUtf8(reply);
    for (QChar &c : s)
        if (c.unicode() < 0x20)
            c = u' ';
    return s.simplified();
}

} // namespace

SendOutcome sendMime(const Account &account, const QString &password, const QByteArray &mime,
                     const QStringList &recipients)
{
    SendOutcome out;
    const QString server = account.server.trimmed();
    if (!account.usable()) {
        out.accountFailure = true;
        out.reason = QStringLiteral("La cuenta de correo-e no está completa: falta el servidor o "
                                    "la dirección del remitente.");
        return out;
    }
    if (!account.user.isEmpty() && account.security == Security::None) {
        out.accountFailure = true;
        out.reason = QStringLiteral("La cuenta pide usuario y contraseña, y la contraseña sólo "
                                    "se envía por una conexión cifrada: elija STARTTLS o TLS en "
                                    "la cuenta.");
        return out;
    }
    QStringList to;
    for (const QString &r : recipients)
        if (isAddress(r))
            to.append(r);
    // This is the message's own failure: accountFailure stays false and a batch goes on to the
    // next one.
    if (to.isEmpty()) {
        out.reason = QStringLiteral("El mensaje no tiene ningún destinatario.");
        return out;
    }

    initCurl();
    CURL *curl = curl_easy_init();
    if (!curl) {
        out.reason = QStringLiteral("No hay memoria para enviar el mensaje.");
        return out;
    }
    const QString host = server.contains(u':') ? u'[' + server + u']' : server;
    // With smtps the connection is encrypted from the first byte; with smtp it starts plain and is
    // upgraded as CURLOPT_USE_SSL asks below.
    const QByteArray url =
        (account.security == Security::Tls ? QByteArray("smtps://") : QByteArray("smtp://")) +
        host.toUtf8() + ':' + QByteArray::number(account.port);
    Upload upload;
    // The header can simply go in front because the text begins with its headers.
    if (!hasFromHeader(mime))
        upload.data = "From: <" + account.sender.toLatin1() + ">\r\n";
    upload.data += mime;
    Conversation talk;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist *rcpt = nullptr;
    for (const QString &r : to)
        rcpt = curl_slist_append(rcpt, ("<" + r.toLatin1() + ">").constData());
    const QByteArray from = "<" + account.sender.toLatin1() + ">";
    const QByteArray user = account.user.toUtf8();
    QByteArray secret = password.toUtf8();
    const QByteArray authorities = account.authorities.toLocal8Bit();

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process
    // while this runs on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // CURLUSESSL_ALL makes the transfer fail if the server does not offer STARTTLS, instead of
    // going on unencrypted.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     account.security == Security::None ? long(CURLUSESSL_NONE)
                                                        : long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, in addition to the chain check
    // above.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a file of its own, the account uses libcurl's default authorities.
    if (!authorities.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, authorities.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, secret.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readData);
    // libcurl keeps only the pointer here, as it does for errorBuffer and talk below, so all three
    // must live until the handle is cleaned up.
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(account.connectSeconds));
    // A stalled server is given up after idleSeconds without progress; a slow line may still take
    // its time over a large attachment.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(account.idleSeconds));
    // A limit on the whole transfer that grows with the size, one second for each 2048 bytes: 10
    // MiB adds 5120 seconds to the two waiting times.
    curl_easy_setopt(
        curl, CURLOPT_TIMEOUT,
        long(account.connectSeconds + account.idleSeconds + upload.data.size() / 2048));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // The debug function is called only in verbose mode; without this, lastReply would stay empty.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugData);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &talk);

    const CURLcode code = curl_easy_perform(curl);
    long response = 0;
    // Has to be read before the cleanup, which destroys the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    secret.fill('\0');

    if (code == CURLE_OK) {
        out.sent = true;
        return out;
    }
    const QString reply = replyText(talk.lastReply);
    const QString said =
        reply.isEmpty() ? QString() : QStringLiteral(" El servidor dice: \"%1\".").arg(reply);
    const QString where = QStringLiteral("%1 (puerto %2)").arg(server).arg(account.port);
    const QByteArray detail(errorBuffer);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        out.accountFailure = true;
        out.reason = QStringLiteral("No se encuentra el servidor de correo %1.").arg(server);
        break;
    case CURLE_COULDNT_CONNECT:
        out.accountFailure = true;
        out.reason = QStringLiteral("No se ha podido conectar con el servidor de correo %1: no "
                                    "está en marcha o no admite conexiones.")
                         .arg(where);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        // If the server never said anything, the other messages would fare the same. Once it has
        // replied, the time-out is put down to this message alone.
        out.accountFailure = talk.lastReply.isEmpty();
        out.reason =
            QStringLiteral("El servidor de correo %1 no ha respondido a tiempo.").arg(where);
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        out.accountFailure = true;
        out.reason = QStringLiteral("El certificado del servidor de correo %1 no es de confianza "
                                    "o no corresponde a ese nombre, así que no se le ha enviado "
                                    "nada.")
                         .arg(where);
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        out.accountFailure = true;
        out.reason = QStringLiteral("No se ha podido establecer la conexión cifrada con el "
                                    "servidor de correo %1.")
                         .arg(where);
        break;
    case CURLE_USE_SSL_FAILED:
        out.accountFailure = true;
        out.reason = QStringLiteral("El servidor de correo %1 no admite conexiones cifradas "
                                    "(STARTTLS); no se le ha enviado nada.")
                         .arg(where);
        break;
    case CURLE_LOGIN_DENIED:
        out.accountFailure = true;
        // Reported apart from accountFailure so that the receiver of messageDone can tell a
        // refused login from other account problems.
        out.loginDenied = true;
        out.reason = QStringLiteral("El servidor de correo ha rechazado el usuario o la "
                                    "contraseña.") +
                     said;
        break;
    default:
        // libcurl's result code does not say which SMTP command was refused, so the start of its
        // error text is used. None of the cases below marks the account as failed.
        if (detail.startsWith("RCPT failed")) {
            out.reason =
                QStringLiteral("El servidor de correo ha rechazado un destinatario.") + said;
        } else if (detail.startsWith("MAIL failed")) {
            out.reason = QStringLiteral("El servidor de correo ha rechazado el remitente.") + said;
        } else if (response >= 400) {
            // SMTP replies from 400 up are refusals, temporary in the 400s and permanent in the
            // 500s.
            out.reason = QStringLiteral("El servidor de correo ha rechazado el mensaje.") + said;
        } else {
            out.reason = QStringLiteral("Se ha cortado la conexión con el servidor de correo %1 "
                                        "antes de que aceptara el mensaje.")
                             .arg(where);
        }
    }
    return out;
}

BatchResult
sendPending(Outbox &outbox, const Account &account, const QString &password,
            const std::atomic_bool &cancel,
            const std::function<void(int index, int total, const OutboxEntry &)> &progress,
            const std::function<void(const OutboxEntry &, const SendOutcome &)> &done)
{
    BatchResult result;
    // A snapshot: messages queued while the batch runs wait for the next one.
    const QList<OutboxEntry> pending = outbox.list(false);
    result.total = int(pending.size());
    SendOutcome accountFailure;
    for (int i = 0; i < pending.size(); ++i) {
        if (cancel) {
            result.cancelled = true;
            break;
        }
        const OutboxEntry &e = pending[i];
        if (progress)
            progress(i, result.total, e);
        SendOutcome outcome;
        QString error;
        // After an account failure the loop still visits the remaining messages, so each gets its
        // reason recorded, counts as failed and is reported through done, without a new
        // connection.
        if (accountFailure.accountFailure) {
            outcome = accountFailure;
        } else if (const auto mime = outbox.mime(e.id, &error)) {
            outcome = sendMime(account, password, *mime, e.to);
            if (outcome.accountFailure)
                accountFailure = outcome;
        } else {
            // Another window sent or deleted it meanwhile.
            continue;
        }
        if (outcome.sent) {
            if (outbox.markSent(e.id, &error)) {
                ++result.sent;
            } else {
                // Accepted by the server but still in the outbox: say so, never resend silently.
                outcome.sent = false;
                outcome.reason = QStringLiteral("El servidor aceptó el mensaje, pero no se ha "
                                                "podido pasar a enviados: ") +
                                 error;
                // The text in error is already part of the reason, so this call may overwrite it.
                outbox.setReason(e.id, outcome.reason, &error);
                ++result.failed;
            }
        } else {
            outbox.setReason(e.id, outcome.reason, &error);
            ++result.failed;
        }
        if (done)
            done(e, outcome);
    }
    // sent and failed can add up to less than total: messages after a cancel, and those whose text
    // could no longer be read, are in neither.
    return result;
}

SendJob::SendJob(const QString &outboxFolder, const Account &account, const QString &password,
                 QObject *parent)
        : QObject(parent), folder_(outboxFolder), account_(account), password_(password)
{
}

SendJob::~SendJob()
{
    // The worker looks at this flag between messages, so the join below can last as long as the
    // transfer in progress.
    cancel_ = true;
    if (thread_.joinable())
        thread_.join();
}

void SendJob::start()
{
    // A second start during a run does nothing. running_ needs no lock because the worker never
    // touches it directly; it is cleared by a call posted to this object's thread.
    if (running_)
        return;
    running_ = true;
    cancel_ = false;
    thread_ = std::thread([this] {
        // The worker has its own Outbox, and it can read the account and password without a lock
        // because they do not change after construction.
        Outbox outbox(folder_);
        const BatchResult r = sendPending(
            outbox, account_, password_, cancel_,
            [this](int index, int total, const OutboxEntry &e) {
                // Runs the lambda later in this object's thread. The values are captured by copy
                // because the entry belongs to a list in the worker that may be gone by then.
                QMetaObject::invokeMethod(
                    this,
                    [this, index, total, subject = e.subject] {
                        emit messageStarted(index, total, subject);
                    },
                    Qt::QueuedConnection);
            },
            [this](const OutboxEntry &e, const SendOutcome &o) {
                QMetaObject::invokeMethod(
                    this,
                    [this, id = e.id, subject = e.subject, o] {
                        emit messageDone(id, subject, o.sent, o.reason, o.loginDenied);
                    },
                    Qt::QueuedConnection);
            });
        // Posted last, so finished arrives after the reports of all messages. The join belongs
        // here because a thread cannot join itself, and a std::thread must be joined before start
        // assigns a new one to thread_.
        QMetaObject::invokeMethod(
            this,
            [this, r] {
                if (thread_.joinable())
                    thread_.join();
                // Cleared before the signal, so a slot connected to finished can call start again.
                running_ = false;
                emit finished(r.sent, r.failed, r.cancelled);
            },
            Qt::QueuedConnection);
    });
}

} // namespace mail
