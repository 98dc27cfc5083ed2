// The suite's error beep: a code that could not be found, a key refused, a message box. Without
// a graphical application it is silent.
#pragma once

#include <functional>

// Sounds the beep (QApplication::beep), or calls the handler a test set in its place.
void Pitido();

// Test seam: while set, `manejador` is called instead of the sound (an empty one restores it).
// Returns the previous handler. GUI thread only.
std::function<void()> FijarPitido(std::function<void()> manejador);
