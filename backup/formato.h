// The backup set: what a backup writes into its volumes and a restore reads back.
//
// A volume (a folder, or the root of a removable disk) holds the company folder's files under
// their own names (a file cut at the end of a disk continues under the same name on the next one)
// and one marker file. A marker's name is eight characters: the five-digit company code, a sign
// and the volume number as two digits from 01. The sign is "+" on every volume but the last and
// "¬" (U+00AC) on the last, so a complete set has exactly one "¬" marker. Sets written on Windows
// spell "¬" as the single Windows-1252 byte 0xAC; such names are read too.
//
// The marker of volume 1 is the descriptor, an INI text with the section "EMPRESA": "VERSION"
// (the product generation, "Zidividir 5"), "NUM_FICHEROS" (the company's files plus one) and one
// key per field of the company's EMPRESA row but CODIGO, in field order, each value the field's
// text between apostrophes. Newer sets add the section "FICHEROS", one key per file ("1", "2",
// ...) whose value is "size,CRC-32 in hexadecimal,name", so the restore can check every byte;
// older sets lack it and restore on their markers alone. Descriptors are written in UTF-8; one
// that is not valid UTF-8 (written on Windows) reads as Windows-1252.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace resguardo {

// The product generation a set must name to be restored.
inline const QString VersionCopia = QStringLiteral("Zidividir 5");
// The sign of the last volume's marker.
inline constexpr QChar SignoUltimo = QChar(0x00AC);

struct Marcador {
    QString codigo; // five digits
    int disco = 0; // from 1
    bool ultimo = false; // "¬" rather than "+"
    bool operator==(const Marcador &) const = default;
};

// The marker's name as this system writes it (the "¬" as U+00AC).
QString NombreMarcador(const Marcador &marcador);
// The file name's bytes read as a marker: five digits, "+" or "¬" (U+00AC in UTF-8, or the single
// byte 0xAC), two digits above 00. Nothing for any other name.
std::optional<Marcador> LeerMarcador(const QByteArray &nombre);

// A file name's bytes as text: UTF-8 when valid, else Windows-1252 (a set from a Windows disk).
QString NombreFichero(const QByteArray &nombre);

struct FicheroCopia {
    QString nombre;
    qint64 tamano = 0;
    quint32 crc = 0;
    bool operator==(const FicheroCopia &) const = default;
};

struct Descriptor {
    QString version; // empty when missing
    int numFicheros = -1; // -1 when missing or not a number
    // EMPRESA's fields but CODIGO, in field order: name and text (without the apostrophes).
    QList<QPair<QString, QString>> campos;
    // Every file of the set with its size and CRC-32; nothing for an older set.
    std::optional<QList<FicheroCopia>> ficheros;
    // The section "FICHEROS" is there but an entry of it does not read, or names a file listed
    // before: the set cannot be trusted.
    bool listaDanada = false;

    // The text of a field (found ignoring case); nothing when the descriptor lacks it.
    std::optional<QString> Campo(const QString &nombre) const;
};

QByteArray CodificarDescriptor(const Descriptor &descriptor);
// Never fails: what is missing or unreadable stays at its default (see listaDanada).
Descriptor DecodificarDescriptor(const QByteArray &bytes);

// The CRC-32 (the one of zip and PNG) of bytes, continuing from crc.
quint32 Crc32(quint32 crc, const char *datos, qsizetype tamano);

} // namespace resguardo
