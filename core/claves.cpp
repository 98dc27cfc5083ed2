#include "core/claves.h"

#include "platform/registry/registry.h"

QString DirectorioRegistrado(const QString &clave)
{
    reg::Registry registro(reg::RootKey::LocalMachine);
    if (!registro.openKeyReadOnly(clave))
        return {};
    QString carpeta = registro.readString(QStringLiteral("Directorio"));
    if (!carpeta.isEmpty() && !carpeta.endsWith(QLatin1Char('/')))
        carpeta += QLatin1Char('/');
    return carpeta;
}
