#include "core/pasos.h"

#include "core/errores.h"

#include <QElapsedTimer>
#include <QTimer>

TPasos::TPasos(std::function<bool()> paso, QObject *parent)
        : QObject(parent), paso_(std::move(paso)), temporizador_(new QTimer(this))
{
    temporizador_->setInterval(0);
    connect(temporizador_, &QTimer::timeout, this, &TPasos::Turno);
}

void TPasos::Iniciar()
{
    if (!temporizador_->isActive())
        temporizador_->start();
}

void TPasos::Detener() { temporizador_->stop(); }

bool TPasos::EnMarcha() const { return temporizador_->isActive(); }

void TPasos::Turno()
{
    if (Seguir && !Seguir()) {
        temporizador_->stop();
        emit detenido();
        return;
    }
    QElapsedTimer reloj;
    reloj.start();
    try {
        do {
            if (!paso_()) {
                temporizador_->stop();
                emit terminado();
                return;
            }
            if (!temporizador_->isActive())
                return; // stopped by what the step set off
        } while (reloj.elapsed() < presupuesto_);
    } catch (...) {
        temporizador_->stop();
        if (AlFallar)
            AlFallar(std::current_exception());
        else
            MostrarFallo(std::current_exception());
    }
}

void TPasos::Completar()
{
    temporizador_->stop();
    while (paso_()) {
    }
    emit terminado();
}
