// The main window of the listing dialogs' tests, offscreen, on a company of listados_prueba.h
// with the listings registered: each test opens its dialogs from their menu items.
#pragma once

#include "listings/listados.h"

#include "aplicacion_widgets.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "tests/listings/listados_prueba.h"

#include <gtest/gtest.h>

#include <memory>

namespace lpruebas {

class MenuListados : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        RegistrarListados();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
        vqn_->PrimeraEmpresaAbierta();
        vqn_->ActualizarMenus();
    }
    void TearDown() override { vqn_.reset(); }

    // Runs `mirar` on the modal dialog once it is up, then closes it.
    template <class D = QDialog>
    static void AlAbrir(std::function<void(D &)> mirar, int *vistos)
    {
        AlAbrirModal(std::move(mirar), vistos);
    }

    RaizDePrueba raiz_;
    Empresa empresa_;
    GuardaLanzadores lanzadores_;
    std::unique_ptr<TVQN> vqn_;
};

} // namespace lpruebas
