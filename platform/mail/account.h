// The e-mail account a station sends through: sender, server, port, security and user.
//
// Kept in "Cuenta.ini" (section "Cuenta") of the e-mail module's folder. The password is never
// part of it: it lives in the desktop's keyring (passwords.h).
#pragma once

#include <QString>

namespace mail {

enum class Security {
    None = 0, // plain SMTP: no password is ever sent over it
    StartTls = 1, // SMTP upgraded with STARTTLS, which must succeed
    Tls = 2, // SMTP inside TLS from the first byte (SMTPS)
};

struct Account {
    QString sender; // the From address
    QString senderName; // the name shown with it; may be empty
    QString server;
    int port = 587;
    Security security = Security::StartTls;
    QString user; // empty: the server takes mail without logging in
    // A file of certification authorities to trust besides the system's (a private server);
    // empty: the system's only. The server's certificate is checked either way.
    QString authorities;
    int connectSeconds = 30; // to reach the server and finish the greeting
    int idleSeconds = 60; // longest wait for any answer or progress once connected

    // A server (a host name or an address: letters, digits, ".", "-", "_" and ":"), a valid sender
    // address and a port.
    bool usable() const;
    bool operator==(const Account &) const = default;
};

// The port a security normally uses: 25 plain, 587 STARTTLS, 465 TLS.
int defaultPort(Security security);

// The account of the folder; defaults for a missing file or key.
Account readAccount(const QString &folder);
// Writes it whole (keys "Remitente", "Nombre", "Servidor", "Puerto", "Seguridad", "Usuario",
// "Autoridades", "Espera de conexión", "Espera"). False with a Spanish `error` on failure; the
// previous file then stays.
bool writeAccount(const QString &folder, const Account &account, QString *error);

} // namespace mail
