// How many events of one kind an object received while the counter watched it.
#pragma once

#include <QEvent>
#include <QObject>

namespace pruebas {

// Installed as an event filter; lets every event through.
class EventosContados : public QObject {
public:
    explicit EventosContados(QEvent::Type tipo) : tipo_(tipo) {}
    int veces = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        veces += e->type() == tipo_;
        return false;
    }

private:
    QEvent::Type tipo_;
};

} // namespace pruebas
