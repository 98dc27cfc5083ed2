// Test helper: a declared field of a layout by name.
#pragma once

#include "platform/db/layout.h"

#include <optional>

namespace comprobar {

inline std::optional<db::FieldDef> Campo(const db::TableLayout &t, const QString &nombre)
{
    for (const db::FieldDef &f : t.fields)
        if (f.name == nombre)
            return f;
    return std::nullopt;
}

// The width of a field, or -1 when the layout lacks it.
inline int Ancho(const db::TableLayout &t, const char *nombre)
{
    const auto f = Campo(t, QString::fromLatin1(nombre));
    return f ? f->width : -1;
}

} // namespace comprobar
