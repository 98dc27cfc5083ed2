#include "core/pitido.h"

#include <QApplication>

#include <utility>

namespace {

std::function<void()> &manejadorPitido()
{
    static std::function<void()> manejador;
    return manejador;
}

} // namespace

void Pitido()
{
    if (const std::function<void()> &m = manejadorPitido()) {
        m();
        return;
    }
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

std::function<void()> FijarPitido(std::function<void()> manejador)
{
    return std::exchange(manejadorPitido(), std::move(manejador));
}
