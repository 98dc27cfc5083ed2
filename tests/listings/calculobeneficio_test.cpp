// The profit chart's figures without a window: each record's amount to the cent and which records
// of which sources count.
#include "listings/calculobeneficio.h"

#include "core/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "tests/listings/listados_prueba.h"
#include "treasury/estructuras.h"

#include <gtest/gtest.h>

namespace {

using lpruebas::Empresa;

// Literals with accents or ñ are decoded as UTF-8 whatever the system's own encoding is.
QString U(const char *t) { return QString::fromUtf8(t); }

// Each test starts from a fresh company with an empty goods table. The tests write their own
// documents and goods, so every expected total can be worked out from the lines of the test
// itself.
class Beneficio : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The company's goods table for activity 1 has to exist before Bien writes to BIENES1 and
        // before the first test opens it.
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraBIENES(), u'1'));
    }
    // Adds one goods record. The order of the calls matters, since ImporteRegistroToTheCent finds
    // the records by their number. With euro false, base is an amount in pesetas, while iva stays
    // a percentage.
    static void Bien(const QDate &fecha, double base, double iva, bool euro = true)
    {
        Empresa::Escribir(QStringLiteral("BIENES1"), {{QStringLiteral("FCOMIENZO"), fecha},
                                                      {QStringLiteral("BASE"), base},
                                                      {QStringLiteral("IVA"), iva},
                                                      {QStringLiteral("EURO"), euro}});
    }
    // Declared before empresa_, so the test root is built first and destroyed last.
    RaizDePrueba raiz_;
    Empresa empresa_;
};

TEST_F(Beneficio, ImporteRegistroToTheCent)
{
    const QDate d(2024, 3, 1);
    const QString F = QStringLiteral("INGRESO1");
    // PENDIENTE is an amount still owed, not a share. For record 2 the total to pay is 100 + 21 -
    // 15 = 106, so 53 pending means that 53 has been paid.
    const auto pagado = [](double retenido, double pendiente) {
        return QVariantMap{{QStringLiteral("RETENIDO"), retenido},
                           {QStringLiteral("PENDIENTE"), pendiente}};
    };
    // Record 1: base 100 at 21 % with a 5,2 % surcharge, paid.
    Empresa::Cabecera(F, QStringLiteral("   2400001"), d, U("A"), 100, 21,
                      {{QStringLiteral("RE1"), 5.2}, {QStringLiteral("PENDIENTE"), 0.0}});
    // 2: base 100 at 21 %, 15 % withheld, 53 pending (half paid).
    Empresa::Cabecera(F, QStringLiteral("   2400002"), d, U("A"), 100, 21, pagado(15, 53));
    // 3: its credit note.
    Empresa::Cabecera(F, QStringLiteral("   2400003"), d, U("A"), -100, 21, pagado(-15, -53));
    // 4: 10.000 pesetas without VAT.
    Empresa::Cabecera(F, QStringLiteral("   2400004"), d, U("A"), 10000, 0,
                      {{QStringLiteral("EURO"), false}});
    // 5: nothing paid of 121.
    Empresa::Cabecera(F, QStringLiteral("   2400005"), d, U("A"), 100, 21, pagado(0, 121));
    Bien(d, 1000, 21); // goods record 1
    Bien(d, 0, 21); // 2: no base, no VAT
    Bien(d, 100000, 21, false); // 3: in pesetas

    // With soloPagado and something pending, the expected figure is the sum really paid, 106 - 53
    // = 53, whether or not recargo is set. It is not a share of the base, which would give 50.
    // Pesetas are divided by 166.386: 10000 gives 60.10, and goods of 100000 plus 21 % VAT give
    // 121000, that is 727.22.
    const struct {
        const char *por;
        TTipoFuente tipo;
        int registro;
        bool recargo, soloPagado;
        TMoneda moneda;
        double esperado;
    } casos[] = {
        {"bases alone without the surcharge", tfIngreso, 1, false, false, moEuros, 100.00},
        {"VAT and surcharge under it", tfIngreso, 1, true, false, moEuros, 126.20},
        {"paid whole: not cut", tfIngreso, 1, true, true, moEuros, 126.20},
        {"half paid, bases: the paid part", tfIngreso, 2, false, true, moEuros, 53.00},
        {"half paid, not asked", tfIngreso, 2, false, false, moEuros, 100.00},
        {"half paid under the surcharge", tfIngreso, 2, true, true, moEuros, 53.00},
        {"credit note paid in part", tfIngreso, 3, false, true, moEuros, -53.00},
        {"credit note whole", tfIngreso, 3, true, false, moEuros, -121.00},
        {"pesetas into euros", tfIngreso, 4, false, false, moEuros, 60.10},
        {"pesetas stay", tfIngreso, 4, false, false, moPesetas, 10000},
        {"nothing paid counts nothing", tfIngreso, 5, false, true, moEuros, 0},
        {"goods without surcharge: the base", tfBienes, 1, false, false, moEuros, 1000.00},
        {"goods under the surcharge: with their VAT", tfBienes, 1, true, false, moEuros, 1210.00},
        {"goods are never cut by what is paid", tfBienes, 1, true, true, moEuros, 1210.00},
        {"goods without a base", tfBienes, 2, true, false, moEuros, 0},
        {"goods in pesetas", tfBienes, 3, true, false, moEuros, 727.22},
    };
    // setRecNo goes by position, so registro holds only while the records above are written in
    // their numbered order. The comparison leaves no room for unrounded results: 10000 / 166.386
    // is 60.1012..., and only the figure rounded to the cent passes.
    for (const auto &c : casos) {
        db::Table t;
        t.open(DirDatos, c.tipo == tfBienes ? QStringLiteral("BIENES1") : F);
        t.setRecNo(quint32(c.registro));
        EXPECT_DOUBLE_EQ(ImporteRegistro(t, c.tipo, c.recargo, c.soloPagado, c.moneda), c.esperado)
            << c.por;
    }
}

TEST_F(Beneficio, SourcesCountWhatThePeriodHoldsAndSkipWhatWasInvoiced)
{
    // Writes a document at 0 % VAT, so its base is also its total and the sums below can be added
    // by eye.
    const auto doc = [](const char *tabla, const char *numero, QDate fecha, double base,
                        QVariantMap resto = {}) {
        Empresa::Cabecera(QString::fromLatin1(tabla), QString::fromLatin1(numero), fecha, U("X"),
                          base, 0, resto);
    };
    // Marks delivery notes and tickets already invoiced. Their amounts, 4000 and 7000, are far
    // larger than the rest, so counting one by mistake would show at once in the total.
    const QVariantMap facturado{{QStringLiteral("FACTURADO"), true}};
    doc("INGRESO1", "   2400001", QDate(2024, 1, 10), 100);
    doc("INGRESO1", "   2300001", QDate(2023, 12, 31), 5000); // before the period
    doc("ALBARAN1", "   2400001", QDate(2024, 2, 1), 40);
    doc("ALBARAN1", "   2400002", QDate(2024, 2, 2), 4000, facturado);
    doc("MOSTRAD1", "   2400001", QDate(2024, 3, 1), 7);
    doc("MOSTRAD1", "   2400002", QDate(2024, 3, 2), 7000, facturado);
    doc("GASTOS1", "   2400001", QDate(2024, 4, 1), 30);
    doc("GASTOS1", "   2500001", QDate(2025, 1, 1), 3000); // after it
    Bien(QDate(2023, 6, 1), 999, 21); // goods only before the period: nothing

    // Income over all sources is 100 + 40 + 7 = 147 and expenses are 30, which makes four points.
    // In fuentes the first flag is for invoices, the fourth for expenses and the last for goods.
    const struct {
        const char *por;
        std::array<bool, 5> fuentes;
        double ingresos, gastos;
        int puntos;
    } casos[] = {
        {"every source", {true, true, true, true, true}, 147, 30, 4},
        {"invoices only (the invoices browse)", {true, false, false, false, false}, 100, 0, 1},
        {"expenses only (the expenses browse)", {false, false, false, true, false}, 0, 30, 1},
        {"goods only, none in the period", {false, false, false, false, true}, 0, 0, 0},
    };
    for (const auto &c : casos) {
        TCalculoBeneficio::Condiciones cond;
        // The documents of 31/12/2023 and 1/1/2025 lie one day outside these bounds, one on each
        // side.
        cond.Desde = QDate(2024, 1, 1);
        cond.Hasta = QDate(2024, 12, 31);
        cond.Fuentes = c.fuentes;
        TCalculoBeneficio calculo(cond);
        int puntos = 0;
        // Called once for each amount counted, so it has to be set before Completar runs. Series 2
        // is expenses and 1 is income; the check tells them apart by the amount 30, which no
        // income document may therefore use.
        calculo.AlAnotar = [&](int serie, double importe, const QDate &fecha) {
            ++puntos;
            EXPECT_TRUE(fecha >= cond.Desde && fecha <= cond.Hasta) << c.por;
            EXPECT_EQ(serie, importe == 30 ? 2 : 1) << c.por;
        };
        // The totals and the number of points are read only after this call has gone through all
        // the sources.
        calculo.Completar();
        EXPECT_DOUBLE_EQ(calculo.Ingresos(), c.ingresos) << c.por;
        EXPECT_DOUBLE_EQ(calculo.Gastos(), c.gastos) << c.por;
        EXPECT_EQ(puntos, c.puntos) << c.por;
    }
}

} // namespace
