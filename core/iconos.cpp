#include "core/iconos.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QStandardPaths>
#include <QString>

static void RegistrarRecursoIconos() { Q_INIT_RESOURCE(iconos); }

namespace {

// Where an icon theme keeps a name, in the order looked up: the toolbars' size first.
const char *const kTamanos[] = {"24x24", "22x22", "32x32", "16x16", "48x48"};
const char *const kContextos[] = {"actions",    "apps",   "mimetypes", "places",
                                  "categories", "status", "devices"};

// The file of the name in the installed Tango theme (freedesktop layout), or "" when none. The
// theme is read from its folders, without Qt's theme loader, whose global state outlives
// nothing that is destroyed after it at exit.
QString EnTema(const QString &nombre)
{
    static const QStringList carpetas = [] {
        QStringList r;
        for (const QString &d : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                          QStringLiteral("icons/Tango"),
                                                          QStandardPaths::LocateDirectory))
            r << d;
        return r;
    }();
    for (const QString &carpeta : carpetas)
        for (const char *tamano : kTamanos)
            for (const char *contexto : kContextos) {
                const QString f = carpeta + u'/' + QLatin1String(tamano) + u'/' +
                                  QLatin1String(contexto) + u'/' + nombre + QStringLiteral(".png");
                if (QFile::exists(f))
                    return f;
            }
    return {};
}

} // namespace

QIcon IconoTema(const QString &nombre)
{
    static const bool registrado = (RegistrarRecursoIconos(), true);
    (void)registrado;
    QString fichero = EnTema(nombre);
    if (fichero.isEmpty())
        fichero = QStringLiteral(":/iconos/") + nombre + QStringLiteral(".png");
    const QPixmap imagen(fichero);
    return imagen.isNull() ? QIcon() : QIcon(imagen);
}
