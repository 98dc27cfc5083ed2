/*
 * Looks for a password in a map held by the process and then in the desktop keyring. QtKeychain
 * jobs are asynchronous; run turns each one into a blocking call by spinning a local event loop,
 * and reading, storing and deleting all go through it.
 */
#include "platform/mail/passwords.h"

#include <QEventLoop>
#include <QHash>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace mail {

namespace {

const QString kServicio = QStringLiteral("Quantoria correo-e");
// A keyring that does not answer is given up after this long.
constexpr int kEsperaMs = 15000;

QHash<QString, QString> &remembered()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

// Runs a keyring job to its end (or the time-out); true when it finished without error.
bool run(QKeychain::Job &job, QKeychain::Error *code, QString *error)
{
    // The callers keep the job on their stack, so QtKeychain must not delete it itself.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kEsperaMs, &loop, &QEventLoop::quit);
    // Tells a finished job from a time-out, since both quit the loop. It also covers a job that
    // finishes inside start(), when quitting a loop not yet running would have no effect.
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&done] { done = true; });
    job.start();
    if (!done)
        loop.exec();
    if (!done) {
        *code = QKeychain::OtherError;
        if (error)
            *error = QStringLiteral("El depósito de contraseñas del escritorio no responde.");
        return false;
    }
    *code = job.error();
    if (*code != QKeychain::NoError && error)
        *error = job.errorString();
    return *code == QKeychain::NoError;
}

} // namespace

QString passwordKey(const QString &user, const QString &server)
{
    return user.trimmed() + u'@' + server.trimmed().toLower();
}

std::optional<QString> readPassword(const QString &key)
{
    if (const auto it = remembered().constFind(key); it != remembered().cend())
        return *it;
    QKeychain::ReadPasswordJob job(kServicio);
    job.setKey(key);
    QKeychain::Error code;
    // A failure is not remembered, so the next call asks the keyring again.
    if (!run(job, &code, nullptr))
        return std::nullopt;
    const QString password = job.textData();
    remembered().insert(key, password);
    return password;
}

bool storePassword(const QString &key, const QString &password, QString *error)
{
    // Done before the keyring is tried, so the password serves this run even if storing it fails.
    remembered().insert(key, password);
    QKeychain::WritePasswordJob job(kServicio);
    job.setKey(key);
    job.setTextData(password);
    QKeychain::Error code;
    return run(job, &code, error);
}

void forgetPassword(const QString &key)
{
    remembered().remove(key);
    QKeychain::DeletePasswordJob job(kServicio);
    job.setKey(key);
    QKeychain::Error code;
    run(job, &code, nullptr);
}

void clearRememberedPasswords() { remembered().clear(); }

} // namespace mail
