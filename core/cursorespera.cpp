#include "core/cursorespera.h"

#include <QCursor>
#include <QGuiApplication>

TCursorEspera::TCursorEspera()
{
    // The override-cursor list belongs to the graphical application; a plain one has none.
    activo_ = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (activo_)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TCursorEspera::~TCursorEspera()
{
    if (activo_)
        QGuiApplication::restoreOverrideCursor();
}
