// The order of texts in a character tag, for code above the engine that groups or bounds names
// the way an index walk would meet them.
//
// A character tag orders its keys in Spanish dictionary order (letter case and accents ignored
// first, then the bytes; see the engine's README). A listing that reads a date range and groups by
// name, or compares a name with the bounds a user typed, uses this call so that its order is the
// tag's to the byte.
#pragma once

#include <QByteArray>
#include <QString>

namespace db {

// Compares two texts as a character tag of `width` bytes orders their keys: each written in
// Windows-1252 (a character it cannot hold as "?"), cut or blank-padded to the width. <0, 0 or >0;
// 0 only when the two keys are the same bytes. REQUIRES: width >= 0.
int compareTextKeys(const QString &a, const QString &b, int width);

// The same comparison on the first level only (case and accents ignored): texts that compare
// equal this way lie together in the tag.
int compareTextKeysPrimary(const QString &a, const QString &b, int width);

// A byte string whose memcmp order is compareTextKeys' order for texts of that width (texts that
// compare equal give equal strings): for sorting many names at once. 2 × width bytes.
QByteArray textSortKey(const QString &text, int width);

} // namespace db
