/*
 * Loads, saves and checks the account a station sends mail through, kept as keys of one section in
 * an ini file of the caller's folder. readAccount fills each gap with a default, so a missing key
 * still gives a complete struct. writeAccount stores what it is given without asking usable(), so
 * a caller has to ask that itself before sending.
 */
#include "platform/mail/account.h"

#include "platform/mail/message.h"
#include "platform/text/inifile.h"

#include <QDir>

namespace mail {

namespace {

const QString kSeccion = QStringLiteral("Cuenta");

QString fileOf(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Cuenta.ini"));
}

} // namespace

bool Account::usable() const
{
    // A host name or an address: nothing else may reach the URL the server is reached by.
    const QString host = server.trimmed();
    if (host.isEmpty())
        return false;
    // isLetterOrNumber accepts letters of any script; the 0x7F test is what keeps "ñ" out.
    for (QChar c : host)
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':' || c == u'_') ||
            c.unicode() > 0x7F)
            return false;
    return isAddress(sender) && port > 0 && port < 65536;
}

int defaultPort(Security security)
{
    switch (security) {
    case Security::None:
        return 25;
    case Security::StartTls:
        return 587;
    case Security::Tls:
        return 465;
    }
    // Reached only by a value outside the enum, such as a cast number.
    return 587;
}

Account readAccount(const QString &folder)
{
    const text::IniFile ini(fileOf(folder));
    Account a;
    a.sender = ini.readString(kSeccion, QStringLiteral("Remitente"));
    a.senderName = ini.readString(kSeccion, QStringLiteral("Nombre"));
    a.server = ini.readString(kSeccion, QStringLiteral("Servidor"));
    const int seguridad = ini.readInteger(kSeccion, QStringLiteral("Seguridad"), 1);
    // Any number but 0 and 2, say 7, reads as StartTls, so an unknown value does not select plain
    // SMTP.
    a.security = seguridad == 0   ? Security::None
                 : seguridad == 2 ? Security::Tls
                                  : Security::StartTls;
    // Needs the security read above: "Seguridad" 2 without "Puerto" gives 465.
    a.port = ini.readInteger(kSeccion, QStringLiteral("Puerto"), defaultPort(a.security));
    a.user = ini.readString(kSeccion, QStringLiteral("Usuario"));
    a.authorities = ini.readString(kSeccion, QStringLiteral("Autoridades"));
    // A wait of 0 or less becomes one second.
    a.connectSeconds =
        std::max(1, ini.readInteger(kSeccion, QStringLiteral("Espera de conexión"), 30));
    a.idleSeconds = std::max(1, ini.readInteger(kSeccion, QStringLiteral("Espera"), 60));
    return a;
}

bool writeAccount(const QString &folder, const Account &account, QString *error)
{
    QDir().mkpath(folder);
    text::IniFile ini(fileOf(folder));
    // An ini that already reports an error is left before the first key is set.
    if (!ini.errorString().isEmpty()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    ini.writeString(kSeccion, QStringLiteral("Remitente"), account.sender.trimmed());
    ini.writeString(kSeccion, QStringLiteral("Nombre"), headerText(account.senderName));
    ini.writeString(kSeccion, QStringLiteral("Servidor"), account.server.trimmed());
    ini.writeInteger(kSeccion, QStringLiteral("Puerto"), account.port);
    // Stored as the enum's number, which readAccount compares with 0 and 2: renumbering the enum
    // would change what saved files mean.
    ini.writeInteger(kSeccion, QStringLiteral("Seguridad"), int(account.security));
    ini.writeString(kSeccion, QStringLiteral("Usuario"), account.user.trimmed());
    ini.writeString(kSeccion, QStringLiteral("Autoridades"), account.authorities);
    ini.writeInteger(kSeccion, QStringLiteral("Espera de conexión"), account.connectSeconds);
    ini.writeInteger(kSeccion, QStringLiteral("Espera"), account.idleSeconds);
    if (!ini.updateFile()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    return true;
}

} // namespace mail
