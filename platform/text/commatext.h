// Comma texts: a list of strings as one line, the way the suite's settings files store lists.
//
// Items are joined by ","; an item that holds a blank, a control character, a "," or a double
// quote is written in double quotes with inner quotes doubled. Reading splits on "," and on
// blanks outside quotes, so an unquoted "a b" is two items.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace text {

// The comma text of a list: {"Contado", "30 días"} gives Contado,"30 días". A list of one empty
// item gives "" (two quotes) so that it reads back as one item; an empty list an empty text.
QString toCommaText(const QStringList &items);

// The items of a comma text. An empty or blank text gives an empty list; a "," at the very end
// adds an empty item; a quoted item without its closing quote runs to the end of the text.
QStringList fromCommaText(QStringView text);

} // namespace text
