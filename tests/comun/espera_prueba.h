// A record-lock wait that a test steers: no window, and each pause asks the test whether to go on.
#pragma once

#include "core/bloqueored.h"

#include <functional>
#include <memory>
#include <utility>

namespace pruebas {

// The wait notice: nothing shown; pause n (from 1) cancels the wait when alPausar(n) is true.
class EsperaDePrueba final : public TEsperaBloqueo {
public:
    explicit EsperaDePrueba(std::function<bool(int)> alPausar) : alPausar_(std::move(alPausar)) {}
    void Mostrar(const QString &) override {}
    bool Pausa(int) override { return alPausar_(++pausas_); }

private:
    std::function<bool(int)> alPausar_;
    int pausas_ = 0;
};

// Every wait of the process uses an EsperaDePrueba while the object lives (each wait counts its
// own pauses); the previous maker comes back at its end.
class EsperaInstalada {
public:
    explicit EsperaInstalada(std::function<bool(int)> alPausar)
            : anterior_(FijarFabricaEspera(
                  [alPausar] { return std::make_unique<EsperaDePrueba>(alPausar); }))
    {
    }
    ~EsperaInstalada() { FijarFabricaEspera(std::move(anterior_)); }
    EsperaInstalada(const EsperaInstalada &) = delete;
    EsperaInstalada &operator=(const EsperaInstalada &) = delete;

private:
    TFabricaEspera anterior_;
};

} // namespace pruebas
