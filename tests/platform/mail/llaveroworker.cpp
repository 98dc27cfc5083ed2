// A second process for the keyring tests: "escribir KEY PASSWORD" stores a password, "leer KEY"
// prints the one stored (or "NINGUNA"). Each run is a fresh process, so only the keyring can
// carry a password from one run to the next.
#include "platform/mail/passwords.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 4 && a[1] == u"escribir") {
        QString error;
        const bool ok = mail::storePassword(a[2], a[3], &error);
        std::printf("%s\n", ok ? "GUARDADA" : "EN MEMORIA");
        return 0;
    }
    if (a.size() == 3 && a[1] == u"leer") {
        const auto p = mail::readPassword(a[2]);
        std::printf("%s\n", p ? p->toUtf8().constData() : "NINGUNA");
        return 0;
    }
    return 2;
}
