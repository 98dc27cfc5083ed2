// Another workstation in a test, as a child process made with fork(): one that holds a table (or
// a lock) open while the test works beside it, or one that runs a step and is killed at a given
// write of the engine, as a workstation switched off mid-write would be.
// REQUIRES: the test runs no other thread that the child could need (fork copies only the caller).
#pragma once

#include "platform/db/faults.h"

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace pruebas {

// A child process that opens what `abrir` opens and keeps it open until Soltar (or the end of the
// object). `abrir` runs in the child: it opens, then calls the `esperar` it is given, which returns
// when the test lets go. Listo() says whether the child got as far as `esperar`.
class OtroPuesto {
public:
    using Abrir = std::function<void(const std::function<void()> &esperar)>;

    explicit OtroPuesto(const Abrir &abrir)
    {
        int aviso[2], fin[2];
        if (pipe(aviso) != 0)
            return;
        if (pipe(fin) != 0) {
            ::close(aviso[0]);
            ::close(aviso[1]);
            return;
        }
        hijo_ = fork();
        if (hijo_ == 0) {
            ::close(aviso[0]);
            ::close(fin[1]);
            bool esperado = false;
            try {
                abrir([&] {
                    esperado = true;
                    char c = 'o';
                    (void)!::write(aviso[1], &c, 1);
                    (void)!::read(fin[0], &c, 1);
                });
            } catch (...) {
            }
            if (!esperado) {
                const char c = 'x';
                (void)!::write(aviso[1], &c, 1);
            }
            _exit(0);
        }
        ::close(aviso[1]);
        ::close(fin[0]);
        fin_ = fin[1];
        char c = 0;
        listo_ = hijo_ > 0 && ::read(aviso[0], &c, 1) == 1 && c == 'o';
        ::close(aviso[0]);
    }
    ~OtroPuesto() { Soltar(); }
    OtroPuesto(const OtroPuesto &) = delete;
    OtroPuesto &operator=(const OtroPuesto &) = delete;

    bool Listo() const { return listo_; }

    // Lets the child close what it holds and waits for its end. Once only; later calls do nothing.
    void Soltar()
    {
        if (fin_ >= 0) {
            // Only a child waiting in `esperar` reads the pipe; one that never got there has left
            // (or is leaving) on its own, and writing to its closed end would raise SIGPIPE here.
            if (listo_)
                (void)!::write(fin_, "f", 1);
            ::close(fin_);
            fin_ = -1;
        }
        if (hijo_ > 0) {
            waitpid(hijo_, nullptr, 0);
            hijo_ = -1;
        }
    }

private:
    pid_t hijo_ = -1;
    int fin_ = -1;
    bool listo_ = false;
};

// How a child run ended, as waitpid told it.
struct FinDelHijo {
    int estado = -1;
    // The step ran to its end.
    bool Completo() const { return estado >= 0 && WIFEXITED(estado) && WEXITSTATUS(estado) == 0; }
    // The child died at the write it was to crash at.
    bool Matado() const
    {
        return estado >= 0 && WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL;
    }
};

// Runs `paso` in a child process whose engine lets `bien` writes through and is killed at the next
// (SIGKILL, as kill -9 would leave the files). An exception out of `paso` ends the child neither
// complete nor killed.
inline FinDelHijo EjecutarConCorte(int bien, const std::function<void()> &paso)
{
    const pid_t hijo = fork();
    if (hijo < 0)
        return {};
    if (hijo == 0) {
        int codigo = 0;
        try {
            db::WriteFault corte(bien, db::WriteFault::Kind::Crash);
            paso();
        } catch (...) {
            codigo = 3;
        }
        _exit(codigo);
    }
    FinDelHijo fin;
    if (waitpid(hijo, &fin.estado, 0) != hijo)
        fin.estado = -1;
    return fin;
}

} // namespace pruebas
