// The Tab order of a window as a user meets it: Tab (or Shift+Tab) pressed on whatever has the
// focus, from a control, until the focus comes back to it.
#pragma once

#include <QApplication>
#include <QList>
#include <QTest>
#include <QWidget>

// The controls the focus visits, the first one included, in order, each once even when it keeps
// the focus over several keys (a grid's cells); stops when the focus is back on the first or
// after `maximo` keys.
inline QList<QWidget *> RecorridoTab(QWidget *desde, bool adelante, int maximo = 400)
{
    desde->setFocus(adelante ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    QCoreApplication::processEvents();
    QList<QWidget *> visitados{QApplication::focusWidget()};
    for (int i = 0; i < maximo; ++i) {
        QWidget *foco = QApplication::focusWidget();
        if (!foco)
            break;
        QTest::keyClick(foco, adelante ? Qt::Key_Tab : Qt::Key_Backtab,
                        adelante ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QWidget *nuevo = QApplication::focusWidget();
        if (nuevo == visitados.first())
            break;
        if (nuevo != visitados.last())
            visitados << nuevo;
    }
    return visitados;
}
