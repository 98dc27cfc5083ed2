// Fixtures of the format editor's tests: a catalogue with every kind of entry, and helpers to
// read a file's bytes and its keys.
#pragma once

#include "output/imprform.h"
#include "platform/text/inifile.h"

#include <QFile>
#include <QMap>
#include <QString>

#include <bitset>

namespace maqprueba {

// Header fields, totals, line fields (one money, one multi-line) and a bar-code entry.
inline TCatalogo Catalogo()
{
    TCatalogo c;
    auto entrada = [&](const char *codigo, const char *descripcion, bool linea, bool totales,
                       bool numerico, bool dinero, bool barras = false) {
        TEntradaCatalogo e;
        e.Codigo = QString::fromLatin1(codigo);
        e.Descripcion = QString::fromUtf8(descripcion);
        e.Linea = linea;
        e.Totales = totales;
        e.Numerico = numerico;
        e.Dinero = dinero;
        e.CodigoBarras = barras;
        e.Multilinea = QLatin1String(codigo) == QLatin1String("CONCEPTO");
        c.append(e);
    };
    entrada("E>NOMBRE", "Nombre empresa", false, false, false, false); // 0
    entrada("F>NUMERO", "Número y Serie", false, false, false, false); // 1
    entrada("CODIGO", "Código artículo", true, false, false, false); // 2
    entrada("CONCEPTO", "Descripción artículo", true, false, false, false); // 3
    entrada("IMPORTE", "Importe artículo", true, false, true, true); // 4
    entrada("TOTAL_DOC", "Total documento", false, true, true, true); // 5
    entrada("SUBTOT", "Subtotal", false, true, true, true); // 6
    entrada("EAN", "Código de barras", true, false, false, false, true); // 7
    return c;
}

inline std::bitset<256> Todos()
{
    std::bitset<256> b;
    b.set();
    return b;
}

inline QByteArray Bytes(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every section's keys and values, in file order, for comparing formats key for key.
inline QMap<QString, QStringList> Claves(const QString &ruta)
{
    const text::IniFile ini(ruta);
    QMap<QString, QStringList> claves;
    for (const QString &s : ini.readSections())
        claves[s] = ini.readSectionValues(s);
    return claves;
}

} // namespace maqprueba
