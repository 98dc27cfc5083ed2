/*
 * Stores named sets of sizes and colours as single text values in the company's settings file.
 * Texto and Leer are the two directions of the format; Guardar and Eliminar pass their one change
 * to Cambiar, which loads, edits and replaces the file. Each call opens the file anew, so nothing
 * is cached between calls.
 */
#include "masters/combinacionestyc.h"

#include "core/empresaini.h"
#include "core/errores.h"

#include "platform/text/commatext.h"
#include "platform/text/inifile.h"

#include <functional>

namespace combinaciones {

namespace {

// Reads Empresa.ini, applies the change and replaces the file; the file's lock is held from the
// reading again to the rename (IniFile::updateFile), so a concurrent writer's keys survive.
void Cambiar(const std::function<void(text::IniFile &)> &cambio)
{
    text::IniFile ini(FicheroEmpresaIni());
    // A file that could not be read stops here, before the change, so it is never replaced by one
    // holding only the new key.
    if (!ini.errorString().isEmpty())
        throw EQuantoria(ini.errorString());
    cambio(ini);
    if (!ini.updateFile())
        throw EQuantoria(ini.errorString());
}

} // namespace

QString Texto(const QStringList &tallas, const QStringList &colores)
{
    // Both texts go in one arg() call, so a "%2" inside a size name is not taken for a
    // placeholder.
    return QStringLiteral("((%1),(%2))").arg(text::toCommaText(tallas), text::toCommaText(colores));
}

bool Leer(const QString &valor, QStringList &tallas, QStringList &colores)
{
    tallas.clear();
    colores.clear();
    const qsizetype p = valor.indexOf(QStringLiteral("),("));
    if (p < 0 || !valor.startsWith(QStringLiteral("((")) || !valor.endsWith(QStringLiteral("))")))
        return false;
    tallas = text::fromCommaText(QStringView(valor).mid(2, p - 2));
    // For "((S,M),(1,2))", p is 5: the sizes are 3 characters from 2, the colours 13 - 2 - 8 = 3
    // characters from 8.
    const qsizetype desde = p + 3;
    colores = text::fromCommaText(QStringView(valor).mid(desde, valor.size() - 2 - desde));
    return true;
}

QStringList Nombres() { return text::IniFile(FicheroEmpresaIni()).readSection(Seccion); }

QString Valor(const QString &nombre)
{
    return text::IniFile(FicheroEmpresaIni()).readString(Seccion, nombre);
}

void Guardar(const QString &nombre, const QStringList &tallas, const QStringList &colores)
{
    Cambiar([&](text::IniFile &ini) { ini.writeString(Seccion, nombre, Texto(tallas, colores)); });
}

void Eliminar(const QString &nombre)
{
    Cambiar([&](text::IniFile &ini) { ini.deleteKey(Seccion, nombre); });
}

} // namespace combinaciones
