// Text helpers for the fixed-width bank files written by the remittance writers.
//
// They prepare names, concepts, account codes and document numbers for the published bank
// layouts. They live in the namespace `textobanco` so that they never clash with the core
// helpers of the same names that the account checks will bring; the writers are the only users.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace textobanco {

// Text for a SEPA field: accented Latin letters (À Á, Ç, È É, Ì Í, Ñ, Ò Ó, Ù Ú Ü and their lower
// case) become their plain letter; then only the SEPA basic set remains (blank ' ( ) + , - . /
// 0-9 : ? A-Z a-z); every other character is deleted.
QString TextoSEPA(const QString &texto);

// Text for an AEB field: upper case (characters whose capital lies outside Latin-1 keep their
// form), À Á → A, È É → E, Ì Í → I, Ò Ó → O, Ù Ú Ü → U. Ñ, Ç, ¡, ª, º and ¿ stay, to become their
// DOS code-page bytes when the record is encoded with CodificarAEB.
QString MayusculasOEM(const QString &texto);

// The bytes of an AEB record: the text in the DOS code page 850 (Ñ 0xA5, Ç 0x80, ¡ 0xAD, ª 0xA6,
// º 0xA7, ¿ 0xA8); a character the page lacks becomes '?'.
QByteArray CodificarAEB(const QString &registro);

// The bytes of a SEPA record. The SEPA fields hold only ASCII after TextoSEPA; a stray character
// elsewhere becomes '?'.
QByteArray CodificarSEPA(const QString &registro);

// The classic 23-character account "BBBB OOOO DD NNNNNNNNNN" of a spaced 29-character IBAN
// ("ESkk BBBB OOOO DDNN NNNN NNNN"); an empty text for any other length.
QString CCCDeIBAN(const QString &ibanEspaciado);

// The display form of a document number (series of 3 + number): the trimmed series, "/" and the
// number; the number alone for the blank series.
QString NumeroConSerie(const QString &numero);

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
