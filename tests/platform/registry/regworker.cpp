// Another process writing the same registry store, for the sharing tests:
//
//   regworker FILE TAG N    N writes through fresh handles on the store FILE: value "v<i>" of key
//                           HKEY_CURRENT_USER\Software\Prueba\TAG set to "TAG <i> ñ", and value
//                           "Último" of the key both processes share, Software\Prueba\Común, set
//                           to TAG.
//
// A failed write prints "error TEXT" and exits with 2.
#include "platform/registry/registry.h"

#include <cstdio>
#include <cstdlib>

namespace {

int fail(const reg::Registry &r, const char *what)
{
    std::printf("error %s %s\n", what, r.errorString().toUtf8().constData());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    reg::Registry::setStoreFiles(QString::fromLocal8Bit(argv[1]));
    const QString tag = QString::fromLocal8Bit(argv[2]);
    const int n = std::atoi(argv[3]);
    for (int i = 1; i <= n; ++i) {
        reg::Registry r(reg::RootKey::CurrentUser);
        if (!r.openKey(QStringLiteral("\\Software\\Prueba\\") + tag, true))
            return fail(r, "openKey");
        if (!r.writeString(QStringLiteral("v%1").arg(i), QStringLiteral("%1 %2 ñ").arg(tag).arg(i)))
            return fail(r, "writeString");
        if (!r.openKey(QStringLiteral("\\Software\\Prueba\\Común"), true))
            return fail(r, "openKey");
        if (!r.writeString(QStringLiteral("Último"), tag))
            return fail(r, "writeString");
    }
    return 0;
}
