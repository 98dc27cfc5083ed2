// Text helpers for the fixed-width bank files written by the remittance writers.
//
// They encode records and read and write amounts for the published bank layouts; the texts of
// names and accounts come from the core helpers (core/bancos.h, core/numeracion.h). The writers
// are the only users.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace textobanco {

// The bytes of an AEB record (texts prepared with MayusculasOEM): the text in the DOS code page
// 850 (Ñ 0xA5, Ç 0x80, ¡ 0xAD, ª 0xA6, º 0xA7, ¿ 0xA8); a character the page lacks becomes '?'.
QByteArray CodificarAEB(const QString &registro);

// The bytes of a SEPA record. The SEPA fields hold only ASCII after TextoSEPA; a stray character
// elsewhere becomes '?'.
QByteArray CodificarSEPA(const QString &registro);

// Only the digits of the text.
QString Digitos(const QString &texto);

// Reads an amount as the receipts grid shows it ("1.234,56 Euros", "-12,00", "7") into cents:
// "." separates thousands, "," decimals, a "-" anywhere makes it negative, the rest (currency
// name, blanks) is ignored; a third decimal rounds half away from zero. False when the text holds
// no digit or more than one decimal comma.
bool LeerCentimos(const QString &texto, qint64 &centimos);

// Cents as the user reads them: "1.234,56 Euros".
QString FormatoCentimos(qint64 centimos);

} // namespace textobanco
