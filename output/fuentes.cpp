/*
 * Turns a Windows font name, point size and style bits into a QFont, swapping the name for a
 * Liberation family when the table has one.
 */
#include "output/fuentes.h"

namespace {

struct Sustituta {
    const char *windows;
    const char *familia;
};

// The first three are metric-compatible; the others are the nearest of the same kind, used by
// formats made on machines with other default fonts.
constexpr Sustituta kSustitutas[] = {
    {"Arial", "Liberation Sans"},         {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},   {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"}, {"Microsoft Sans Serif", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},        {"Verdana", "Liberation Sans"},
    {"Times", "Liberation Serif"},        {"MS Serif", "Liberation Serif"},
    {"Courier", "Liberation Mono"},       {"Lucida Console", "Liberation Mono"},
    {"Small Fonts", "Liberation Sans"},
};

} // namespace

// Compares whole names without regard to case or outer spaces, so " arial " gives Liberation Sans
// but "Arial Black" finds no match.
QString FamiliaDeFuente(const QString &nombreWindows)
{
    const QString nombre = nombreWindows.trimmed();
    for (const Sustituta &s : kSustitutas)
        if (nombre.compare(QLatin1String(s.windows), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.familia);
    // An unlisted name comes back as given, untrimmed.
    return nombreWindows;
}

QFont FuenteWindows(const QString &nombreWindows, int puntos, int estilo)
{
    QFont fuente(FamiliaDeFuente(nombreWindows));
    // QFont rejects sizes of zero or less, so these keep the default size.
    if (puntos > 0)
        fuente.setPointSize(puntos);
    // The style is a bit mask: 5 (1 + 4) gives bold underlined.
    fuente.setBold(estilo & 1);
    fuente.setItalic(estilo & 2);
    fuente.setUnderline(estilo & 4);
    return fuente;
}
