#include "core/teclas.h"

#include <QKeyEvent>

QChar CaracterTecleado(const QKeyEvent *tecla)
{
    const QString texto = tecla->text();
    if (texto.isEmpty() || (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return QChar();
    const QChar c = texto[0];
    return c.unicode() >= 32 && c.unicode() != 127 ? c : QChar();
}

bool EsIntro(const QKeyEvent *tecla)
{
    return tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
}

bool ConCtrl(const QKeyEvent *tecla) { return tecla->modifiers() & Qt::ControlModifier; }
