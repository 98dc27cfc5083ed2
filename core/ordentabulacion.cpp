#include "core/ordentabulacion.h"

#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

// Two controls on one row: the middle of either lies within the other's vertical span.
bool MismaFila(const QRect &a, const QRect &b)
{
    const int ma = a.center().y(), mb = b.center().y();
    return (ma >= b.top() && ma <= b.bottom()) || (mb >= a.top() && mb <= a.bottom());
}

// The children in reading order: rows from the top, each row from the left.
QList<QWidget *> Ordenados(QList<QWidget *> hijos)
{
    std::stable_sort(hijos.begin(), hijos.end(), [](QWidget *a, QWidget *b) {
        return a->geometry().top() < b->geometry().top();
    });
    QList<QWidget *> r;
    while (!hijos.isEmpty()) {
        const QRect ancla = hijos.first()->geometry();
        QList<QWidget *> fila, resto;
        for (QWidget *w : hijos)
            (MismaFila(ancla, w->geometry()) ? fila : resto) << w;
        std::stable_sort(fila.begin(), fila.end(), [](QWidget *a, QWidget *b) {
            return a->geometry().left() < b->geometry().left();
        });
        r += fila;
        hijos = resto;
    }
    return r;
}

void Recorrer(QWidget *c, QList<QWidget *> &orden);

void Hijo(QWidget *w, QList<QWidget *> &orden)
{
    if (auto *t = qobject_cast<QTabWidget *>(w)) {
        orden << t->tabBar();
        for (int i = 0; i < t->count(); ++i)
            Recorrer(t->widget(i), orden);
        return;
    }
    if (auto *s = qobject_cast<QStackedWidget *>(w)) {
        for (int i = 0; i < s->count(); ++i)
            Recorrer(s->widget(i), orden);
        return;
    }
    if (auto *a = qobject_cast<QScrollArea *>(w); a && a->widget()) {
        Recorrer(a->widget(), orden);
        return;
    }
    const bool caja = qobject_cast<QGroupBox *>(w) && !static_cast<QGroupBox *>(w)->isCheckable();
    if (!caja && (w->focusPolicy() & Qt::TabFocus)) {
        orden << w;
        return;
    }
    Recorrer(w, orden);
}

void Recorrer(QWidget *c, QList<QWidget *> &orden)
{
    QList<QWidget *> hijos;
    for (QObject *o : c->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            hijos << w;
    for (QWidget *w : Ordenados(hijos))
        Hijo(w, orden);
}

} // namespace

QList<QWidget *> OrdenLectura(QWidget *contenedor)
{
    QList<QWidget *> orden;
    if (contenedor)
        Recorrer(contenedor, orden);
    return orden;
}

void OrdenarTabulacion(QWidget *ventana)
{
    const QList<QWidget *> orden = OrdenLectura(ventana);
    for (qsizetype i = 1; i < orden.size(); ++i)
        QWidget::setTabOrder(orden[i - 1], orden[i]);
}
