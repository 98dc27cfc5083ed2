/*
 * Scans captions for a marked letter and, from each matching label without a buddy, follows Qt's
 * focus chain until a control can take it.
 */
#include "core/aceleradores.h"

#include <QLabel>
#include <QString>

bool TieneAcelerador(const QString &texto)
{
    // Stops one short of the end, so a lone "&" closing the text marks nothing.
    for (qsizetype i = 0; i + 1 < texto.size(); ++i) {
        if (texto[i] != u'&')
            continue;
        if (texto[i + 1] != u'&')
            return true;
        ++i; // "&&" writes one "&"
    }
    return false;
}

void CompletarAceleradores(QWidget *ventana)
{
    if (!ventana)
        return;
    for (QLabel *etiqueta : ventana->findChildren<QLabel *>()) {
        if (etiqueta->buddy() || etiqueta->textFormat() == Qt::RichText ||
            !TieneAcelerador(etiqueta->text()))
            continue;
        // The chain is a ring: coming back to the label means no control was found.
        for (QWidget *w = etiqueta->nextInFocusChain(); w && w != etiqueta;
             w = w->nextInFocusChain()) {
            if (w->window() != etiqueta->window())
                break;
            if ((w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QLabel *>(w)) {
                etiqueta->setBuddy(w);
                break;
            }
        }
    }
}
