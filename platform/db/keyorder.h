// Key order of the production index: how two stored keys of a tag compare.
//
// Character keys follow a Spanish dictionary order over Windows-1252 bytes: letter case and accents
// are ignored at first (Ñ sorts between N and O), keys equal on that level are ordered by their
// bytes, and byte 0xFF sorts after everything (callers use it as the top sentinel). Outside the
// letters the byte order stands, so blanks sort before digits and digits before letters. A fixed
// table of 256 weights does this; no locale library takes part, so the order never changes with
// the machine.
//
// Numeric keys are the 12-byte BCD form of the .mdx file and compare as numbers; date keys are the
// 8-byte Julian day number (a little-endian double, 0 for a blank date) and compare as numbers.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace db {

enum class KeyType : char { Character = 'C', Numeric = 'N', Date = 'D' };

// Primary weight of one byte (letters folded to their base letter); for tests and diagnostics.
std::uint16_t primaryWeight(unsigned char byte);

// Compares two character keys of the same length: <0, 0 or >0. Equal only when the bytes are.
int compareCharKeys(const unsigned char *a, const unsigned char *b, int length);

// Compares two character keys on the first level only (case and accents ignored): the keys that
// compare equal this way lie together in the key order.
int comparePrimary(const unsigned char *a, const unsigned char *b, int length);

// Whether the character keys between prefix padded with the lowest byte and prefix padded with
// 0xFF all begin with prefix: so when no other byte weighs as any byte of it (blanks, digits,
// most punctuation), since a key that differs inside the prefix is then ordered by that byte's
// weight, outside those bounds. A letter shares its weight with its other case and its accented
// forms, whose keys lie among the prefix's.
bool onlyPrefixKeysWithin(const QByteArray &prefix);

// Compares two keys of a tag with the given type and stored length (12 for numeric, 8 for date).
int compareKeys(KeyType type, const unsigned char *a, const unsigned char *b, int length);

// For sorting many keys at once (building a tag): a byte string per key whose memcmp order is the
// key order (reversed for a descending tag), so that keys comparing equal give equal strings and
// the others compare as compareKeys() says. Character keys give the rank of each byte's weight
// followed by the bytes themselves (2 x length), numeric keys 12 bytes, date keys 8.
int sortKeyLength(KeyType type, int length);
void makeSortKey(KeyType type, const unsigned char *key, int length, bool descending,
                 unsigned char *out);
// Eight bytes of the sort key from offset on, most significant first (zeros past its end): a
// sort compares words, and looks further only among keys whose words so far are equal.
std::uint64_t sortKeyWord(KeyType type, const unsigned char *key, int length, bool descending,
                          int offset);

} // namespace db
