// Runs every test of the executable inside a GuardaEstadoPruebas, so the process-wide state and
// hooks a test changes (and forgets to put back) never reach the next test of the same run.
#include "guarda_estado.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class EstadoPorPrueba : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        guarda_ = std::make_unique<GuardaEstadoPruebas>();
    }
    void OnTestEnd(const ::testing::TestInfo &) override { guarda_.reset(); }

private:
    std::unique_ptr<GuardaEstadoPruebas> guarda_;
};

const bool registrado = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EstadoPorPrueba);
    return true;
}();

} // namespace
