// Unit Comun: bank identifiers and the texts of the bank files.
//
// Customers, suppliers, the company and every direct-debit document store their account as a
// spaced IBAN ("ESkk BBBB OOOO DDNN NNNN NNNN", 29 characters, fields named CCC) and the bank's
// BIC (11 characters, fields named BIC). Here the typed texts are checked and normalised, the BIC
// and the bank's name are taken from the bank directory NRBE.DBF of the data root, and the IBAN is
// turned into the classic 23-character account "BBBB OOOO DD NNNNNNNNNN". Wrong input never
// raises: the user is told and the result is empty, so an editor cannot keep a wrong account.
//
// Also here: the two converters that prepare names and addresses for the fixed-width bank files.
#pragma once

#include <QChar>
#include <QString>

class QLabel;

namespace db {
class Field;
class Table;
} // namespace db

// ---- Check digits ----

// Control digit of a run of digits: each digit times its weight (from the rightmost digit
// leftwards 6, 3, 7, 9, 10, 5, 8, 4, 2, 1, repeating), r = 11 - (sum mod 11); r = 11 gives '0',
// r = 10 gives '1', otherwise the digit r. A CCC's first control digit is that of bank and branch
// (8 digits), its second that of the 10 account digits. REQUIRES: only digits.
QChar DigitoControlCCC(const QString &digitos);

// Remainder of the decimal number written in the text divided by the modulus, digit by digit, so
// texts of any length work. -1 when the text holds anything but digits. REQUIRES: modulo > 0.
int ModuloNumerico(const QString &digitos, int modulo);

// The two check digits an unspaced IBAN should carry (ISO 13616, mod 97) over its characters 5 to
// 24 and its first two characters; capitals A-Z count as 10-35. An empty text when a character of
// those is neither a digit nor a capital, or the text is shorter than 24.
QString DigitosControlIBAN(const QString &iban);

// ---- Stored identifiers ----
// Checks of an account or BIC as it stands in a record, for what leaves the program (the bank
// files): they show no message and change nothing.

// True when the text, blanks removed, is a CCC: 20 digits whose two control digits are right.
bool CCCCorrecto(const QString &ccc);

// True when the text, blanks removed, is an IBAN whose check digits are right (ISO 13616): two
// capitals, two digits and 11 to 30 digits or capitals, the whole worth 1 modulo 97 once its first
// four characters are moved to the end. A Spanish IBAN ("ES") must moreover have 24 characters,
// digits after the country, and a right CCC, as ValidarIBAN asks of a typed one.
bool IBANCorrecto(const QString &iban);

// True when the text is a BIC (ISO 9362) as banks take it: 8 or 11 characters, six capitals (bank
// and country), then two capitals or digits (location) and, with 11, three more (branch).
bool BICCorrecto(const QString &bic);

// ---- Typed identifiers ----

// Checks and normalises a typed IBAN: blanks removed, cut to 30; empty stays empty. Otherwise it
// must have 24 characters ("El IBAN debe especificarse con sus 24 caracteres."), characters 5 to
// 24 must be digits whose CCC control digits are right, and the typed check digits must be right
// ("IBAN incorrecto"); check digits typed as "99" are the user's way of asking for them: the
// question to correct them puts them in place on Yes and empties the result on No. The accepted
// IBAN is returned spaced in groups of four (29 characters). Letters are not upper-cased, so
// lower-case country letters make it incorrect. With a field, the field receives the result.
void ValidarIBAN(db::Field *campo, const QString &texto, QString &resultado);
QString ValidarIBAN(const QString &texto);

// Checks and completes a typed BIC: blanks removed, cut to 11; empty stays empty; 8 characters get
// "XXX"; any other length but 11 is refused ("El BIC se solicita con 11 caracteres, o en su
// defecto, con 8.") with an empty result. With a field, the field receives the result.
void ValidarBIC(db::Field *campo, const QString &texto, QString &resultado);
QString ValidarBIC(const QString &texto);

// ---- Bank directory ----

// BIC11 of the bank of positions 6 to 9 of a spaced IBAN in DirRed's NRBE.DBF; empty when the IBAN
// is empty, the bank is not listed, or the directory cannot be read.
QString BICDeIBAN(const QString &ibanEspaciado);

// NOMBRE of the IBAN's bank when that bank's BIC11 equals the BIC exactly; empty otherwise, also
// when either text is empty.
QString NombreBancoDeIBAN(const QString &ibanEspaciado, const QString &bic);

// The label shows NombreBancoDeIBAN (an empty label when there is none).
void MostrarNombreBanco(const QString &ibanEspaciado, const QString &bic, QLabel *etiqueta);

// ---- Accounts of earlier generations ----
// Earlier data kept the classic account "BBBB OOOO DD NNNNNNNNNN" (23 characters); the data
// upgrade and the transfer turn it into the spaced IBAN and take the BIC of its bank.

// The spaced IBAN (29 characters, "ES" and the check digits, then the 20 digits in groups of four)
// of an account whose characters other than digits removed leave exactly 20 digits; empty
// otherwise. The account's own control digits are not judged: the IBAN keeps them as they are.
QString IBANDeCuenta(const QString &cuenta);

// BIC11 of the bank of the account's first four characters in DirRed's NRBE.DBF; empty for an
// empty account, a bank not listed or a directory that cannot be read.
QString BICDeCuenta(const QString &cuenta);
// The same on a bank directory the caller holds open on its tag "NRBE" (for many accounts).
QString BICDeCuenta(const QString &cuenta, db::Table &nrbe);

// ---- Conversions ----

// The classic account "BBBB OOOO DD NNNNNNNNNN" (23 characters) of a spaced IBAN; an empty text
// for any length but 29.
QString CCCDeIBAN(const QString &ibanEspaciado);

// Text for the AEB files: upper case (a character whose capital lies outside the Windows code page
// keeps its form), À Á → A, È É → E, Ì Í → I, Ò Ó → O, Ù Ú Ü → U. Ñ, Ç, ¡, ª, º and ¿ stay; they
// become the DOS bytes 0xA5, 0x80, 0xAD, 0xA6, 0xA7, 0xA8 when the record is written in code page
// 850.
QString MayusculasOEM(const QString &texto);

// Text for the SEPA files: À Á → A, Ç → C, È É → E, Ì Í → I, Ñ → N, Ò Ó → O, Ù Ú Ü → U and the
// same in lower case; then only the SEPA basic set remains (blank ' ( ) + , - . / 0-9 : ? A-Z
// a-z), every other character deleted.
QString TextoSEPA(const QString &texto);
