// A busy shop's five years in a company folder, for benchmarks: articles, customers, and income
// invoices with their lines and instalments, all in the activity's tables made from their layouts
// with their production indexes.
//
// Sizes: `escala` 1 gives 10,000 articles, 20,000 customers and 250,000 invoices (2021 to 2025,
// series "   ", numbers year and five digits), with 1 to 7 lines each (about a million) and three
// instalment rows each (750,000: the invoice's own row and two instalments). The big tables are
// filled in one group of writes without their tags, which are then built in one pass each.
#pragma once

#include <QString>

#include <vector>

class QTemporaryDir;

struct TTamanoTienda {
    int articulos = 0, clientes = 0, facturas = 0, lineas = 0, plazos = 0;
};

// Lays a data root in `raiz` (templates, RED) with company "00001" and fills it; sets DirRed,
// DirDatos and the activity (1) of the process. Deterministic for a given escala.
TTamanoTienda GenerarTienda(const QString &raiz, double escala = 1.0);

// A benchmark's start: reads --escala=F and --carpeta=DIR from the command line (what is left, the
// program's name first, goes to `resto` for the benchmark library), answers every message with Ok,
// and generates the shop in that folder or, without one, in `temporal`, printing its size and the
// time it took.
TTamanoTienda GenerarTiendaDeBench(int argc, char **argv, const QTemporaryDir &temporal,
                                   std::vector<char *> &resto);

// A benchmark's run over the shop: the benchmark library on `resto`, reporting its ratios.
void CorrerBenchDeTienda(std::vector<char *> &resto);

// A benchmark's end: the shop's network lock let go, the data module forgotten and the process's
// peak memory printed. Answers the program's exit code.
int TerminarBenchDeTienda();
