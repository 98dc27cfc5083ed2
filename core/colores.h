// Colours of the suite: its colour numbers, their names, and the currency colours.
//
// A colour is kept as the suite's colour number (TColor): 0x00BBGGRR for a fixed colour (blue
// in the high byte, red in the low one) or 0xFF0000nn for the system colour of index nn, which
// follows the desktop's palette. Names are the suite's colour identifiers without their "cl"
// ("Navy", "BtnFace"), read without regard to case; settings files and the label mark-up use them.
#pragma once

#include "core/basico.h"

#include <QColor>
#include <QString>

class QPalette;

using TColor = qint32;

// Fixed colours.
inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000,
                        clOlive = 0x008080, clNavy = 0x800000, clPurple = 0x800080,
                        clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF,
                        clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000,
                        clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                        clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF,
                        clMedGray = 0xA4A0A0;
// No colour, and the control's own colour.
inline constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;
// System colours (clBtnFace lives with the process state, core/estado.h).
inline constexpr TColor clWindow = TColor(0xFF000005), clWindowText = TColor(0xFF000008),
                        clHighlight = TColor(0xFF00000D), clBtnShadow = TColor(0xFF000010),
                        clBtnText = TColor(0xFF000012), clBtnHighlight = TColor(0xFF000014),
                        clInfoBk = TColor(0xFF000018);

// The colour named by an identifier without its "cl", in any letter case; false when there is
// no such identifier.
bool ColorPorNombre(const QString &nombre, TColor *color);

// The colour of a hexadecimal text of 1 to 6 digits read as a colour number (blue-green-red from
// high to low byte: "0000FF" is red); false for an empty, longer or non-hexadecimal text.
bool ColorHexadecimal(const QString &digitos, TColor *color);

// The Qt colour of a colour number; system colours from the palette, clNone transparent,
// clDefault the palette's text colour.
QColor QColorDe(TColor color, const QPalette &paleta);

// Colours of amounts and currency marks, of amounts in grid cells, and of the background of a
// hint that shows the other currency, indexed by TMoneda (moNinguna: the text's own colour,
// clWindowText, and the hint colour clInfoBk).
inline constexpr TColor ColoresMoneda[3] = {clWindowText, clRed, clGreen};
inline constexpr TColor ColoresMonedaCelda[3] = {clWindowText, clMaroon, clGreen};
inline constexpr TColor ColoresMonedaFondo[3] = {clInfoBk, 0x00DDFFDD, 0x00DDDDFF};
