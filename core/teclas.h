// What a key event types, for the grids and edits that filter keys themselves. Window-free.
#pragma once

#include <QChar>

class QKeyEvent;

// An ASCII digit, 0 to 9 (QChar::isDigit also takes other scripts' digits).
inline bool EsDigito(QChar c) { return c >= u'0' && c <= u'9'; }

// The character a key types: null for keys that type none, for control characters and for Ctrl
// or Alt combinations.
QChar CaracterTecleado(const QKeyEvent *tecla);

// Enter on either keyboard block, whatever the modifiers.
bool EsIntro(const QKeyEvent *tecla);

// Ctrl held with the key.
bool ConCtrl(const QKeyEvent *tecla);
