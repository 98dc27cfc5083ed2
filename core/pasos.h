// Unit Pasos: long work done in small steps on the GUI thread.
//
// TPasos runs a step function from the event loop: at each turn it calls the step as many times
// as fit in a few milliseconds, then returns to the loop, so the window keeps answering (a change
// of an input can restart the work, a click can stop it) without a thread and without a nested
// processEvents loop. The step says whether more work remains. An exception from a step stops the
// work and is handed to AlFallar (by default the application's error box).
#pragma once

#include <QObject>

#include <exception>
#include <functional>

class QTimer;

class TPasos : public QObject {
    Q_OBJECT
public:
    // paso: one small piece of work; false when the work is done.
    TPasos(std::function<bool()> paso, QObject *parent = nullptr);

    // Starts the work at the next turn of the event loop (already running: goes on).
    void Iniciar();
    // Stops the work; the step is not called again until Iniciar.
    void Detener();
    bool EnMarcha() const;

    // Milliseconds of steps per turn (10 by default).
    void FijarPresupuesto(int milisegundos) { presupuesto_ = milisegundos; }

    // Runs the steps until the work is done or stopped, here and now (window-free callers and
    // tests). Exceptions reach the caller.
    void Completar();

    std::function<void(std::exception_ptr)> AlFallar;
    // Asked before each turn: false stops the work (a click on the status bar's progress, which
    // removes it) and emits detenido.
    std::function<bool()> Seguir;

signals:
    // The step said the work is done.
    void terminado();
    // Seguir answered false.
    void detenido();

private:
    void Turno();
    std::function<bool()> paso_;
    QTimer *temporizador_;
    int presupuesto_ = 10;
};
