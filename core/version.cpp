#include "core/version.h"

#include "core/ficheros.h"

#include <QFile>
#include <QRegularExpression>

TVersion VersionPrograma()
{
    return {QUANTORIA_VERSION_MAYOR, QUANTORIA_VERSION_MENOR, QUANTORIA_VERSION_REVISION};
}

QByteArray TextoVersionRaiz(const TVersion &version)
{
    return QStringLiteral("%1.%2.%3\n")
        .arg(version.Mayor)
        .arg(version.Menor)
        .arg(version.Revision)
        .toUtf8();
}

TVersion LeerVersionRaiz(const QString &dirRed)
{
    const QString ruta = BuscarFichero(dirRed, FicheroVersionRaiz);
    if (ruta.isEmpty())
        return {};
    QFile fichero(ruta);
    if (!fichero.open(QIODevice::ReadOnly))
        return {};
    const QString linea = QString::fromUtf8(fichero.readLine(64)).trimmed();
    static const QRegularExpression patron(QStringLiteral("^(\\d{1,6})\\.(\\d{1,6})\\.(\\d{1,6})"));
    const QRegularExpressionMatch m = patron.match(linea);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

bool VersionMasNueva(const TVersion &servidor, const TVersion &local)
{
    if (servidor.Mayor != local.Mayor)
        return false;
    return servidor.Menor > local.Menor ||
           (servidor.Menor == local.Menor && servidor.Revision > local.Revision);
}
