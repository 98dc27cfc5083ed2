// The password of the e-mail account: kept in the desktop's keyring (Secret Service through
// QtKeychain), never in a file or a log.
//
// Without a keyring (none running, or it refuses) the password lives only in this process's
// memory: it is asked once per run and forgotten at exit. A password read or written in this
// run is also kept in memory for the rest of it, so the keyring is asked once.
// GUI thread (the keyring is reached through the event loop, waited for here).
#pragma once

#include <QString>

#include <optional>

namespace mail {

// The keyring entry of an account: its user at its server.
QString passwordKey(const QString &user, const QString &server);

// The password stored for the key, from memory or the keyring; none when neither has it.
std::optional<QString> readPassword(const QString &key);

// Keeps the password in memory and stores it in the keyring. False when the keyring could not
// store it (it is then kept for this run only); `error` says why.
bool storePassword(const QString &key, const QString &password, QString *error = nullptr);

// Removes it from memory and from the keyring.
void forgetPassword(const QString &key);

// Drops what this run keeps in memory (tests: a new run).
void clearRememberedPasswords();

} // namespace mail
