// Test helper: the faults of a declared table layout, as texts (empty when the layout is sound).
//
// A sound layout can be written as a dBASE IV table with its production index: table and field
// names the file format holds, widths the field types allow, unique names, and tags whose key
// expressions use only known fields in the supported forms (a field; fields joined with "+";
// UPPER(), DTOS(), STR()) with a key of at most 100 bytes.
#pragma once

#include "platform/db/layout.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace comprobar {

// Table base names are file names of at most 8 characters (the index header and the per-activity
// digit rely on it); a per-activity base name leaves room for its digit.
inline QStringList ErroresDeEstructura(const db::TableLayout &t, int anchoMaximoNombre = 8)
{
    using db::FieldType;
    QStringList errores;
    static const QRegularExpression nombreValido(QStringLiteral("^[A-Z][A-Z0-9_]{0,9}$"));
    if (!nombreValido.match(t.name).hasMatch() || t.name.size() > anchoMaximoNombre)
        errores << QStringLiteral("nombre de tabla no válido: '%1'").arg(t.name);
    if (t.fields.isEmpty() || t.fields.size() > 255)
        errores << QStringLiteral("%1: %2 campos").arg(t.name).arg(t.fields.size());

    QHash<QString, db::FieldDef> campos;
    int registro = 1; // the deletion flag
    for (const db::FieldDef &f : t.fields) {
        const QString donde = t.name + QLatin1Char('.') + f.name;
        if (!nombreValido.match(f.name).hasMatch())
            errores << QStringLiteral("nombre de campo no válido: '%1'").arg(donde);
        if (campos.contains(f.name))
            errores << QStringLiteral("campo repetido: %1").arg(donde);
        campos.insert(f.name, f);
        registro += f.width;
        bool bien = true;
        switch (f.type) {
        case FieldType::Character:
            bien = f.width >= 1 && f.width <= 254 && f.decimals == 0;
            break;
        case FieldType::Numeric:
        case FieldType::Float:
            // Room for the sign, the digits and the point: decimals <= width - 2.
            bien = f.width >= 1 && f.width <= 20 && f.decimals >= 0 &&
                   (f.decimals == 0 || f.decimals <= f.width - 2);
            break;
        case FieldType::Date:
            bien = f.width == 8 && f.decimals == 0;
            break;
        case FieldType::Logical:
            bien = f.width == 1 && f.decimals == 0;
            break;
        case FieldType::Memo:
            bien = f.width == 10 && f.decimals == 0;
            break;
        }
        if (!bien)
            errores << QStringLiteral("ancho no válido: %1 (%2,%3)")
                           .arg(donde)
                           .arg(f.width)
                           .arg(f.decimals);
    }
    if (registro > 4000)
        errores << QStringLiteral("%1: registro de %2 bytes").arg(t.name).arg(registro);

    if (t.indexes.size() > 47)
        errores << QStringLiteral("%1: %2 etiquetas").arg(t.name).arg(t.indexes.size());
    QSet<QString> etiquetas;
    static const QRegularExpression termino(
        QStringLiteral("^(?:(UPPER|DTOS)\\(([A-Z0-9_]+)\\)|STR\\(([A-Z0-9_]+)(?:,(\\d+)(?:,(\\d+))?"
                       ")?\\)|([A-Z0-9_]+))$"));
    for (const db::IndexDef &ix : t.indexes) {
        const QString donde = t.name + QLatin1Char(':') + ix.name;
        if (!nombreValido.match(ix.name).hasMatch())
            errores << QStringLiteral("nombre de etiqueta no válido: '%1'").arg(donde);
        if (etiquetas.contains(ix.name))
            errores << QStringLiteral("etiqueta repetida: %1").arg(donde);
        etiquetas.insert(ix.name);

        const QStringList terminos =
            QString(ix.expression).remove(QLatin1Char(' ')).split(QLatin1Char('+'));
        int ancho = 0;
        for (const QString &texto : terminos) {
            const QRegularExpressionMatch m = termino.match(texto);
            if (!m.hasMatch()) {
                errores << QStringLiteral("expresión no admitida en %1: '%2'")
                               .arg(donde, ix.expression);
                continue;
            }
            const QString funcion = m.captured(1);
            const QString nombre = !m.captured(2).isEmpty()   ? m.captured(2)
                                   : !m.captured(3).isEmpty() ? m.captured(3)
                                                              : m.captured(6);
            if (!campos.contains(nombre)) {
                errores << QStringLiteral("campo desconocido en %1: '%2'").arg(donde, nombre);
                continue;
            }
            const db::FieldDef &f = campos.value(nombre);
            const bool numerico = f.type == FieldType::Numeric || f.type == FieldType::Float;
            bool caracter = true; // whether the term gives a character key
            if (funcion == QLatin1String("UPPER")) {
                if (f.type != FieldType::Character)
                    errores << QStringLiteral("UPPER de un campo no carácter en %1").arg(donde);
                ancho += f.width;
            } else if (funcion == QLatin1String("DTOS")) {
                if (f.type != FieldType::Date)
                    errores << QStringLiteral("DTOS de un campo no fecha en %1").arg(donde);
                ancho += 8;
            } else if (texto.startsWith(QLatin1String("STR("))) {
                if (!numerico)
                    errores << QStringLiteral("STR de un campo no numérico en %1").arg(donde);
                ancho += m.captured(4).isEmpty() ? 10 : m.captured(4).toInt();
            } else if (f.type == FieldType::Character) {
                ancho += f.width;
            } else if (numerico || f.type == FieldType::Date) {
                caracter = false;
                ancho +=
                    f.type == FieldType::Date ? 8 : 12; // dBASE IV numeric keys are 12-byte BCD
            } else {
                errores << QStringLiteral("campo sin clave posible en %1: '%2'").arg(donde, nombre);
            }
            if (!caracter && terminos.size() > 1)
                errores << QStringLiteral("mezcla de tipos en %1: '%2'").arg(donde, ix.expression);
        }
        if (ancho > 100)
            errores << QStringLiteral("clave de %1 bytes en %2").arg(ancho).arg(donde);
    }
    return errores;
}

} // namespace comprobar
