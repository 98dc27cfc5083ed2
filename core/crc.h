// Unit Crc: the stored texts of access passwords (EMPRESA.CLAVE).
//
// A password is never kept: the table holds a salted, slow hash of it, PBKDF2-HMAC-SHA256 with a
// random 16-byte salt, written with its parameters as one text ("PBKDF2-SHA256$<iterations>$
// <salt>$<key>", salt and key in unpadded Base64), so that a stolen table does not give the
// passwords away and the cost can grow later without breaking stored texts. Older data holds
// the eight-character CRC-32 text of the password (TextoCRC); it is still accepted, and the
// caller replaces it by a hash at the next correct password (EsTextoAntiguo).
//
// Passwords are typed in upper case, up to 10 characters (the edits of the password dialog); the
// functions here take the text as typed and compare it exactly.
#pragma once

#include <QString>

// The iterations of a new hash.
inline constexpr int IteracionesClave = 200000;

// The CRC-32 text of older data: empty when the text is only blanks; otherwise the eight upper-case
// hexadecimal digits, least significant first, of the CRC-32 (reflected polynomial $EDB88320)
// of the text's Windows-1252 bytes, blanks included, started at 0 and without final inversion.
QString TextoCRC(const QString &texto);

// The stored text of a new password: empty for a password of blanks only (no password);
// otherwise a new hash with a fresh salt from the system's random source. Each call gives another
// text for the same password.
QString TextoClave(const QString &clave);

// True when the typed password matches the stored text: an empty stored text (no password)
// accepts anything; a hash text is checked with its own salt and iterations; an older CRC text is
// compared with TextoCRC of the password. A damaged stored text accepts nothing.
bool ClaveCorrecta(const QString &clave, const QString &almacenado);

// True when the stored text is an older CRC text (eight characters, not a hash) that should be
// replaced by TextoClave once the password has been given correctly.
bool EsTextoAntiguo(const QString &almacenado);
