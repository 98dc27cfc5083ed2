// The icons of buttons and menus: by their freedesktop names, from the Tango icon theme where it is
// installed (scripts/setup installs it), else from the set the program carries (core/iconos/,
// public domain), so that a machine without the theme still shows them. GUI thread only.
#pragma once

#include <QIcon>

class QString;

// The icon of the freedesktop name ("document-print"); a null icon for a name neither the themes
// nor the program's set hold.
QIcon IconoTema(const QString &nombre);
