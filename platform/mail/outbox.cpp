/*
 * Maps each outbox operation to files under one base folder: whether a message is pending or sent
 * is decided by which subfolder holds its file, so there is no index to keep in step. Text goes in
 * through writeFile, shared by queue, replace and setReason, and comes back through mime, which
 * read then decodes. An identifier passes validId before any file named after it is opened,
 * changed or deleted, and newId makes the ones queue uses. Operations on one message report
 * failure by their return value, with a Spanish text if the caller gave an error pointer.
 */
#include "platform/mail/outbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <mutex>

namespace mail {

namespace {

// One hook for the whole process, built on first use. No lock guards it, so set it while no other
// thread is writing.
Outbox::WriteFault &writeFault()
{
    static Outbox::WriteFault fault;
    return fault;
}

const QString kPendientes = QStringLiteral("Pendientes");
const QString kEnviados = QStringLiteral("Enviados");

// Identifiers become file names, so a value that could lead to another folder must not pass:
// "../../AB" has eight characters but fails at the first dot. Lower case fails too, matching the
// toUpper in newId.
bool validId(const QByteArray &id)
{
    if (id.size() != 8)
        return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

QString failure(const QString &what, const QString &path, const QString &why)
{
    // The three texts go in with a single arg call, so a path that itself contains "%3" is not
    // substituted again.
    return QStringLiteral("%1 \"%2\":\r%3").arg(what, QDir::toNativeSeparators(path), why);
}

} // namespace

Outbox::Outbox(const QString &folder) : folder_(QDir::fromNativeSeparators(folder))
{
    // The path functions append subfolder names directly, so they rely on this closing slash.
    if (!folder_.endsWith(u'/'))
        folder_ += u'/';
}

Outbox::WriteFault Outbox::setWriteFault(WriteFault fault)
{
    return std::exchange(writeFault(), std::move(fault));
}

QString Outbox::pendingPath(const QByteArray &id, const char *suffix) const
{
    return folder_ + kPendientes + u'/' + QString::fromLatin1(id) + QLatin1String(suffix);
}

QString Outbox::sentPath(const QByteArray &id) const
{
    return folder_ + kEnviados + u'/' + QString::fromLatin1(id) + QLatin1String(".eml");
}

QByteArray Outbox::newId() const
{
    // The time in milliseconds in base 36, so that names sort in the order messages were queued
    // (eight characters last until 2059); a name taken is passed over.
    static std::mutex mutex;
    // Shared by all Outbox objects of the process. Starting from last + 1 keeps identifiers rising
    // when two calls fall in the same millisecond or the clock is set back: with last = 1000 and
    // the clock at 998, the search starts at 1001.
    static qint64 last = 0;
    const std::lock_guard<std::mutex> lock(mutex);
    qint64 ms = std::max(QDateTime::currentMSecsSinceEpoch(), last + 1);
    for (;; ++ms) {
        // For example, 1700000000000 gives "LOYW3V28". The fixed width matters: digits sort before
        // letters in ASCII, so comparing names of equal length byte by byte is the same as
        // comparing the times.
        const QByteArray id = QByteArray::number(ms, 36).toUpper().rightJustified(8, '0').right(8);
        if (!QFileInfo::exists(pendingPath(id, ".eml")) && !QFileInfo::exists(sentPath(id))) {
            // Keeps the time actually used, which may be ahead of the clock after taken names were
            // skipped.
            last = ms;
            return id;
        }
    }
}

bool Outbox::writeFile(const QString &path, const QByteArray &bytes, QString *error) const
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = failure(QStringLiteral("No se ha podido crear la carpeta"),
                             QFileInfo(path).absolutePath(), QStringLiteral("Acceso denegado."));
        return false;
    }
    // Until commit, the bytes go to a temporary file and the target stays as it was, so each early
    // return below leaves the previous contents in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = failure(QStringLiteral("No se ha podido escribir el mensaje"), path,
                             file.errorString());
        return false;
    }
    constexpr qint64 kBlock = 64 * 1024;
    // For 150000 bytes the hook sees 0, 65536 and 131072, and the last block has 18928 bytes.
    // Empty input skips the loop and still commits an empty file.
    for (qint64 done = 0; done < bytes.size(); done += kBlock) {
        if (writeFault() && !writeFault()(done)) {
            file.cancelWriting();
            if (error)
                *error = failure(QStringLiteral("No se ha podido escribir el mensaje"), path,
                                 QStringLiteral("Error de escritura en el disco."));
            return false;
        }
        const qint64 n = std::min(kBlock, bytes.size() - done);
        if (file.write(bytes.constData() + done, n) != n) {
            // Copied before cancelWriting so that the text is the one for the failed write.
            const QString why = file.errorString();
            file.cancelWriting();
            if (error)
                *error = failure(QStringLiteral("No se ha podido escribir el mensaje"), path, why);
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = failure(QStringLiteral("No se ha podido escribir el mensaje"), path,
                             file.errorString());
        return false;
    }
    return true;
}

bool Outbox::queue(const Message &message, QByteArray *id, QString *error)
{
    const QByteArray nuevo = newId();
    if (!writeFile(pendingPath(nuevo, ".eml"), toMime(message), error))
        return false;
    // Set only after the file is in place; on failure the caller's variable keeps its old value.
    if (id)
        *id = nuevo;
    return true;
}

bool Outbox::replace(const QByteArray &id, const Message &message, QString *error)
{
    if (!validId(id) || !QFileInfo::exists(pendingPath(id, ".eml"))) {
        if (error)
            *error = QStringLiteral("El mensaje ya no está pendiente de envío.");
        return false;
    }
    // The identifier is reused, so the edited message keeps its place in the queue.
    if (!writeFile(pendingPath(id, ".eml"), toMime(message), error))
        return false;
    // Done after the new text is in place, so a failed write keeps the old reason. There may be no
    // such file, hence the unchecked result.
    QFile::remove(pendingPath(id, ".motivo"));
    return true;
}

QList<OutboxEntry> Outbox::list(bool sent) const
{
    QList<OutboxEntry> out;
    const QDir dir(folder_ + (sent ? kEnviados : kPendientes));
    for (const QFileInfo &fi : dir.entryInfoList({QStringLiteral("*.eml")}, QDir::Files)) {
        const QByteArray id = fi.completeBaseName().toLatin1();
        if (!validId(id))
            continue;
        // Another window may move or delete the file after the folder was listed; such an entry is
        // left out.
        QFile f(fi.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The headers are enough for the list; attachments are counted by their headers.
        const QByteArray bytes = f.readAll();
        OutboxEntry e;
        e.id = id;
        e.sent = sent;
        // A file that cannot be decoded is still listed, with its identifier and file time, so it
        // can be seen and removed.
        if (const auto m = fromMime(bytes)) {
            e.to = m->to;
            e.subject = m->subject;
            e.date = m->date.isValid() ? m->date : fi.lastModified();
            e.attachments = int(m->attachments.size());
        } else {
            e.date = fi.lastModified();
        }
        if (!sent) {
            QFile r(pendingPath(id, ".motivo"));
            if (r.open(QIODevice::ReadOnly))
                e.reason = QString::fromUtf8(r.readAll());
        }
        out.append(e);
    }
    // Comparing the identifiers as bytes gives the queue order without depending on how the folder
    // listing was sorted.
    std::stable_sort(out.begin(), out.end(),
                     [](const OutboxEntry &a, const OutboxEntry &b) { return a.id < b.id; });
    return out;
}

// Goes by file names without opening anything, so it is cheap, but it also counts a file that list
// would skip because it cannot be opened.
int Outbox::pendingCount() const
{
    int n = 0;
    const QDir dir(folder_ + kPendientes);
    for (const QString &name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files))
        if (validId(QFileInfo(name).completeBaseName().toLatin1()))
            ++n;
    return n;
}

std::optional<QByteArray> Outbox::mime(const QByteArray &id, QString *error) const
{
    if (validId(id)) {
        // Messages move from pending to sent, so looking in this order still finds one that is
        // moved between the two attempts.
        for (const QString &path : {pendingPath(id, ".eml"), sentPath(id)}) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                return f.readAll();
        }
    }
    if (error)
        *error = QStringLiteral("El mensaje ya no está en la bandeja de salida.");
    return std::nullopt;
}

std::optional<Message> Outbox::read(const QByteArray &id, QString *error) const
{
    // The error text may come from either step: mime when there is no file, fromMime when its text
    // cannot be decoded.
    const auto bytes = mime(id, error);
    if (!bytes)
        return std::nullopt;
    return fromMime(*bytes, error);
}

bool Outbox::remove(const QByteArray &id, QString *error)
{
    bool any = false;
    if (validId(id)) {
        // Both folders are tried. The first deletion that fails ends the call and leaves the
        // reason file alone.
        for (const QString &path : {pendingPath(id, ".eml"), sentPath(id)}) {
            if (!QFileInfo::exists(path))
                continue;
            if (!QFile::remove(path)) {
                if (error)
                    *error = failure(QStringLiteral("No se ha podido suprimir el mensaje"), path,
                                     QStringLiteral("Acceso denegado."));
                return false;
            }
            any = true;
        }
        QFile::remove(pendingPath(id, ".motivo"));
    }
    if (!any && error)
        *error = QStringLiteral("El mensaje ya no está en la bandeja de salida.");
    return any;
}

bool Outbox::markSent(const QByteArray &id, QString *error)
{
    const QString from = pendingPath(id, ".eml");
    const QString to = sentPath(id);
    if (!validId(id) || !QFileInfo::exists(from)) {
        if (error)
            *error = QStringLiteral("El mensaje ya no está pendiente de envío.");
        return false;
    }
    // The folder may not exist before the first message is sent. If it cannot be created, the
    // rename below fails and reports it.
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::rename does not overwrite: an existing file of that name in the sent folder makes it
    // fail, and the message stays pending.
    if (!QFile::rename(from, to)) {
        if (error)
            *error = failure(QStringLiteral("No se ha podido pasar a enviados el mensaje"), from,
                             QStringLiteral("Acceso denegado."));
        return false;
    }
    QFile::remove(pendingPath(id, ".motivo"));
    return true;
}

bool Outbox::setReason(const QByteArray &id, const QString &reason, QString *error)
{
    // Checked first so that no reason file is written for a message that has already left the
    // queue.
    if (!validId(id) || !QFileInfo::exists(pendingPath(id, ".eml"))) {
        if (error)
            *error = QStringLiteral("El mensaje ya no está pendiente de envío.");
        return false;
    }
    return writeFile(pendingPath(id, ".motivo"), reason.toUtf8(), error);
}

} // namespace mail
