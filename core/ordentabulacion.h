// The order in which Tab and Shift+Tab go through a window's controls: reading order, row by row
// from the top and each row from the left, taking each box, page and panel whole where it stands
// (a tab page's controls follow its tab bar, all pages in turn). Controls that share a row are
// those whose vertical spans hold each other's middle. GUI thread only.
#pragma once

#include <QList>

class QWidget;

// The controls under the container that take the focus by Tab, in reading order. Composite
// controls (a combo box, a spin box, a grid) count as one.
QList<QWidget *> OrdenLectura(QWidget *contenedor);

// Makes the window's Tab order the reading order of its controls.
void OrdenarTabulacion(QWidget *ventana);
