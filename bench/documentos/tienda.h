// A busy shop's five years in a company folder, for benchmarks: articles, customers, and income
// invoices with their lines and instalments, all in the activity's tables made from their layouts
// with their production indexes.
//
// Sizes: `escala` 1 gives 10,000 articles, 20,000 customers and 250,000 invoices (2021 to 2025,
// series "   ", numbers year and five digits), with 1 to 7 lines each (about a million) and three
// instalment rows each (750,000: the invoice's own row and two instalments). Customers and
// invoices carry an IBAN and a BIC; the last twentieth of the invoices (12,500) still owe both
// their instalments (25,000 pending). The big tables are filled in one group of writes without
// their tags, which are then built in one pass each. Sixty capital goods (twelve a year) carry
// their depreciation schedules, one in eight disposed of.
//
// The shop also has a till: 200,000 counter-sale tickets (40,000 a year, numbers year and five
// digits like the invoices), with 1 to 6 lines each (about 700,000 more lines under the letter M),
// VAT included, by five sellers. Every article carries an EAN-13 in RFAPROV (CodigoBarras), as
// a supplier's label would, and a sale price with VAT included.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QTemporaryDir;
namespace benchreport {
class RatioReporter;
}
class TDM1;

struct TTamanoTienda {
    int articulos = 0, clientes = 0, facturas = 0, lineas = 0, plazos = 0, bienes = 0;
    int tiques = 0, lineasTiques = 0;
};

// The EAN-13 on article i's label (RFAPROV of "A" + six digits of i): "84", ten digits of i and
// the check digit.
QString CodigoBarras(int articulo);

// Ten lines of the shop's articles (two of each at 12,50, 21 %), varied by `semilla`.
QList<QStringList> DiezLineasTienda(int semilla, const TTamanoTienda &tamano);
// Stores an income invoice of the general series as its editor does, with the engine's syncs on:
// the header under its network lock, the lines with their stock and three instalments, one group
// of writes. `anterior` empty: a new invoice proposed as `numero`; else that invoice renumbered.
// Returns the number stored.
QString GuardarFacturaTienda(const QString &numero, const QString &anterior,
                             const QList<QStringList> &filas);

namespace benchreport {
class RatioReporter;
}

// Lays a data root in `raiz` (templates, RED) with company "00001" and fills it; sets DirRed,
// DirDatos and the activity (1) of the process. Deterministic for a given escala.
TTamanoTienda GenerarTienda(const QString &raiz, double escala = 1.0);

// Adds to the shop's company the bank account "_" + nombre (layout BANCOS, tag FECHA) with
// `movimientos` movements spread evenly over the shop's five years (2021 to 2025), a tenth of
// them in pesetas, signed amounts with cents. Returns the balance at 31/12/2025 in euro cents,
// each movement rounded to the cent as the program converts it, for the benchmark to check.
qint64 GenerarCuentaBanco(const QString &nombre, int movimientos);
// The shop's other sales, for the listings: the agents file (eight agents "Agente 1".., four
// counter sellers "Vendedor 1"..), counter-sale tickets (as many as invoices, a seller on nine in
// ten, one in twenty invoiced) and delivery notes (two fifths as many, four in five invoiced),
// 2021 to 2025 in the general series, each with a payment method. The invoices already carry an
// agent, a commission rate and a payment method, the articles a commission rate.
struct TTamanoVentas {
    int agentes = 0, tiques = 0, albaranes = 0;
};
TTamanoVentas GenerarVentas(const TTamanoTienda &tienda);

// A benchmark's program over the shop, made after the application: reads --escala=F and
// --carpeta=DIR from the command line (what is left, the program's name first, goes to the
// benchmark library), answers every message with Ok, generates the shop in that folder or, without
// one, in a temporary folder, printing its size and the time it took, and installs the data
// module. run() runs the benchmarks, reporting their ratios; at its end the shop's network lock is
// let go, the data module forgotten and the process's peak memory printed.
class BenchDeTienda {
public:
    BenchDeTienda(int argc, char **argv);
    ~BenchDeTienda();
    BenchDeTienda(const BenchDeTienda &) = delete;
    BenchDeTienda &operator=(const BenchDeTienda &) = delete;

    const TTamanoTienda &tamano() const { return tamano_; }
    // The temporary folder (the shop's, unless --carpeta named another).
    QString temporal() const;
    // `ratios`, when given, prints the program's ratios from the run's results.
    void run(const std::function<void(const benchreport::RatioReporter &)> &ratios = {});

private:
    std::unique_ptr<QTemporaryDir> temporal_;
    std::vector<char *> resto_;
    TTamanoTienda tamano_;
    std::unique_ptr<TDM1> dm_;
};
