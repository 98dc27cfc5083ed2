#include "core/reloj.h"

#include <optional>

namespace {
std::optional<QDateTime> momentoFijo;
}

QDateTime Ahora() { return momentoFijo ? *momentoFijo : QDateTime::currentDateTime(); }

QDate Hoy() { return Ahora().date(); }

void FijarReloj(const QDateTime &momento) { momentoFijo = momento; }

void LiberarReloj() { momentoFijo.reset(); }

std::optional<QDateTime> MomentoFijado() { return momentoFijo; }
