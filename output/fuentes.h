// Fonts of printed formats and reports.
//
// Formats, labels and listings name Windows fonts ("Arial", "Times New Roman", "Courier New").
// Here they are drawn with the Liberation fonts, whose glyph widths match those fonts, so that a
// text fills the same width as its format was designed for. Every printing unit asks for its
// fonts through here.
#pragma once

#include <QFont>
#include <QString>

// The family that draws the named Windows font on this system: "Liberation Sans",
// "Liberation Serif" or "Liberation Mono" for the fonts they stand in for (any letter case);
// any other name is returned unchanged and left to the font matcher.
QString FamiliaDeFuente(const QString &nombreWindows);

// A font for the named Windows font at the given size in points, with the style bits of the
// format files: 1 bold, 2 italic, 4 underlined (other bits are ignored).
QFont FuenteWindows(const QString &nombreWindows, int puntos, int estilo = 0);
