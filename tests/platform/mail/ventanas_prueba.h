// Acting on the modal windows the e-mail module opens, from the event loop they run.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Calls `accion` with the first modal window of type D to show, once, from its event loop.
template <class D>
void AlAbrirse(std::function<void(D *)> accion)
{
    auto *t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, accion] {
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget())) {
            t->stop();
            t->deleteLater();
            accion(d);
        }
    });
    t->start();
}
