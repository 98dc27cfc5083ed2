#include "core/iconos.h"

#include <QFile>
#include <QString>

static void RegistrarRecursoIconos() { Q_INIT_RESOURCE(iconos); }

namespace {

void PrepararTemas()
{
    static const bool hecho = [] {
        RegistrarRecursoIconos();
        // Without a desktop the theme is Qt's empty default: the Tango theme stands in for it, and
        // under any desktop theme it fills the names that theme lacks.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Tango"));
        if (QIcon::fallbackThemeName().isEmpty() ||
            QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Tango"));
        return true;
    }();
    (void)hecho;
}

} // namespace

QIcon IconoTema(const QString &nombre)
{
    PrepararTemas();
    const QString propio = QStringLiteral(":/iconos/") + nombre + QStringLiteral(".png");
    QIcon reserva;
    if (QFile::exists(propio))
        reserva = QIcon(propio);
    return QIcon::fromTheme(nombre, reserva);
}
