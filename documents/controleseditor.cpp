/*
 * Builds the labels of a form at absolute pixel positions, each 18 pixels high; the parent passed
 * in owns them, so a caller need not delete them.
 */
#include "documents/controleseditor.h"

#include <QFrame>

namespace controleseditor {

QLabel *Etiqueta(const QString &texto, QWidget *padre, int x, int y, int w)
{
    auto *l = new QLabel(texto, padre);
    l->setGeometry(x, y, w, 18);
    return l;
}

QLabel *Cifra(QWidget *padre, const QString &nombre, int x, int y, int w)
{
    auto *l = new QLabel(padre);
    l->setObjectName(nombre);
    l->setGeometry(x, y, w, 18);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

} // namespace controleseditor
