// The order of a character tag, for texts held outside a table.
//
// Code that groups or sorts names in memory, and must list them as a character tag of the engine
// would (Spanish dictionary order over Windows-1252, see the tag order of the engine), compares
// them here: both texts are encoded as the table would store them, cut or blank-padded to the
// field's width, and compared as that tag compares its keys.
#pragma once

#include <QString>

namespace db {

// <0, 0 or >0 as a character tag on a field of `width` characters orders the two texts. Texts
// equal after cutting and padding compare 0. Characters outside Windows-1252 are stored as the
// table would store them (replaced), so they compare as that replacement.
int compareTextKeys(const QString &a, const QString &b, int width);

} // namespace db
