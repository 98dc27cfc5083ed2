// The settlements of agents and sellers to the cent, read back from their published pages.
#include "listings/lliq.h"

#include "tests/listings/listados_prueba.h"

#include <gtest/gtest.h>

namespace {

using lpruebas::Empresa;

// Each expected row starts with the highlight cell, "g" or empty, ahead of the visible columns.
// The cells are read as UTF-8 so that "Comisión" and "Liquidación"-like accents compare equal to
// the published text.
QStringList F(std::initializer_list<const char *> celdas)
{
    QStringList l;
    for (const char *c : celdas)
        l << QString::fromUtf8(c);
    return l;
}

// Agents' and sellers' settlements share this data. gtest builds a new fixture for each test, so
// no test sees records written by another.
class Liquidaciones : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto articulo = [](const char *codigo, double comision) {
            Empresa::Escribir(QStringLiteral("ARTICULO"),
                              {{QStringLiteral("CODIGO"), QString::fromUtf8(codigo)},
                               {QStringLiteral("COMISION"), comision}});
        };
        articulo("A1", 10);
        articulo("A2", 5);
        const auto agente = [](const char *codigo, const char *nombre, double comision) {
            Empresa::Escribir(QStringLiteral("AGENTE"),
                              {{QStringLiteral("CODIGO"), QString::fromUtf8(codigo)},
                               {QStringLiteral("NOMBRE"), QString::fromUtf8(nombre)},
                               {QStringLiteral("COMISION"), comision}});
        };
        // The invoices below carry their own COMISION, 4 or 5 for this agent, so a settlement that
        // took the 3 % on file would miss the expected amounts.
        agente("1", "Luis", 3);
        // Tickets carry no rate in their header, so the seller's rate has to come from here: 100
        // at 2,5 % gives 2,50.
        agente("2", "Ana", 2.5);
        const QString t = QStringLiteral("INGRESO1");
        const auto factura = [&](const char *numero, QDate fecha, const char *cliente, double base,
                                 const char *agente, double comision, double pendiente,
                                 QVariantMap resto = {}) {
            // resto is the lambda's own copy. These inserts come after the caller's extra fields,
            // so agent, rate and pending amount are the parameters' even if the map already held
            // them.
            resto.insert(QStringLiteral("AGENTE"), QString::fromUtf8(agente));
            resto.insert(QStringLiteral("COMISION"), comision);
            resto.insert(QStringLiteral("PENDIENTE"), pendiente);
            Empresa::Cabecera(t, QString::fromUtf8(numero), fecha, QString::fromUtf8(cliente), base,
                              21, resto);
        };
        const auto linea = [](const char *rfalin, const char *codigo, double cantidad,
                              double precio, double descuento, bool valeStock, bool euro = true) {
            Empresa::Escribir(QStringLiteral("CONTENI1"),
                              {{QStringLiteral("RFALIN"), QString::fromUtf8(rfalin)},
                               {QStringLiteral("CODIGO"), QString::fromUtf8(codigo)},
                               {QStringLiteral("CANTIDAD"), cantidad},
                               {QStringLiteral("PRECIO"), precio},
                               {QStringLiteral("DESCUENTO"), descuento},
                               {QStringLiteral("IVA"), 21.0},
                               {QStringLiteral("VALESTOCK"), valeStock},
                               {QStringLiteral("EURO"), euro}});
        };
        // A general discount of 10 %: per article (2 × 100 at 10 %) + (300 less 10 % at 5 %),
        // a line without VALESTOCK and an article gone earn nothing: 33,50 less 10 % = 30,15.
        factura("   0000001", {2025, 1, 10}, "Cliente 1", 1000, "Luis", 4, 0,
                {{QStringLiteral("DESCUENTO"), 10.0}});
        linea("F   00000010001", "A1", 2, 100, 0, true);
        linea("F   00000010002", "A2", 1, 300, 10, true);
        // If it were counted, this line would add 50,00 (5 × 100 at 10 %) before the general
        // discount, so a missed VALESTOCK check shows up in the total.
        linea("F   00000010003", "A1", 5, 100, 0, false);
        linea("F   00000010004", "GONE", 1, 500, 0, true);
        // Prices with VAT: 121 without its 21 % is 100, at 10 %.
        factura("   0000002", {2025, 1, 15}, "Cliente 2", 500, "LUÍS", 5, 605,
                {{QStringLiteral("IVAINCL"), true}});
        linea("F   00000020001", "A1", 1, 121, 0, true);
        factura("   0000003", {2025, 1, 20}, "Cliente 3", 300, "", 4, 0); // no agent
        // It has no lines, so per article it earns 0,00 while its base of -100 still lowers the
        // accumulated base.
        factura("   0000004", {2025, 1, 25}, "Cliente 4", -100, "Luis", 4, -121); // credit note
        // In pesetas: 10.000 at 10 % is 1.000 pesetas, 6,01 euros.
        factura("   0000005", {2025, 2, 1}, "Cliente 5", 10000, "Pedro", 10, 0,
                {{QStringLiteral("EURO"), false}});
        // The line repeats the invoice's EURO = false because its price is in pesetas too. In
        // euros the base is listed as 10.000 / 166,386 = 60,10.
        linea("F   00000050001", "A1", 1, 10000, 0, true, false);

        const auto tique = [](const char *numero, QDate fecha, double base, const char *vendedor) {
            Empresa::Cabecera(QStringLiteral("MOSTRAD1"), QString::fromUtf8(numero), fecha, {},
                              base, 21, {{QStringLiteral("AGENTE"), QString::fromUtf8(vendedor)}});
        };
        tique("   0000001", {2025, 1, 2}, 100, "Ana");
        tique("   0000002", {2025, 1, 3}, 40, "ANA"); // not a NOMBRE key: rate 0
        tique("   0000003", {2025, 1, 4}, 50, ""); // no seller: never listed
        tique("   0000004", {2025, 1, 5}, 33.33, "Nadie"); // not on file: rate 0
    }

    // Members are built in this order and destroyed in reverse, so the test root exists before the
    // company and outlasts it.
    RaizDePrueba raiz_;
    Empresa empresa_;
};

struct Caso {
    const char *porque;
    // Applied after the dates are set, on a listing otherwise at its defaults, so a case states
    // just what differs.
    std::function<void(TLLiqAge &)> elegir;
    QList<QStringList> filas; // details and footer
};

TEST_F(Liquidaciones, AgentsAreSettledToTheCent)
{
    // The footers add up the rows: 1.000 + 500 - 100 + 60,10 = 1.460,10. Per article, the % column
    // is the commission earned over the base and not a stored rate: 30,15 of 1.000 is 3,015 %,
    // shown as 3, and 10 of 500 is 2.
    const Caso casos[] = {
        {"per invoice, every agent: a blank agent is never listed",
         [](TLLiqAge &) {},
         {F({"", "10/01/2025", "0000001", "Cliente 1", "1.000,00", "4", "40,00"}),
          F({"", "15/01/2025", "0000002", "Cliente 2", "500,00", "5", "25,00"}),
          F({"", "25/01/2025", "0000004", "Cliente 4", "-100,00", "4", "-4,00"}),
          F({"", "01/02/2025", "0000005", "Cliente 5", "60,10", "10", "6,01"}),
          F({"", "Acumulado ..........", "1.460,10", "67,01"})}},
        {"only collected: PENDIENTE exactly zero, the credit note left out",
         [](TLLiqAge &l) { l.SoloCobradas = true; },
         {F({"", "10/01/2025", "0000001", "Cliente 1", "1.000,00", "4", "40,00"}),
          F({"", "01/02/2025", "0000005", "Cliente 5", "60,10", "10", "6,01"}),
          F({"", "Acumulado ..........", "1.060,10", "46,01"})}},
        {"one agent, without regard to case and accents",
         [](TLLiqAge &l) {
             l.Todos = false;
             // It has to match both "Luis" and "LUÍS", which gives 1.000 + 500 - 100 = 1.400 and
             // 40 + 25 - 4 = 61.
             l.Nombre = QStringLiteral("luis");
         },
         {F({"", "10/01/2025", "0000001", "Cliente 1", "1.000,00", "4", "40,00"}),
          F({"", "15/01/2025", "0000002", "Cliente 2", "500,00", "5", "25,00"}),
          F({"", "25/01/2025", "0000004", "Cliente 4", "-100,00", "4", "-4,00"}),
          F({"", "Acumulado ..........", "1.400,00", "61,00"})}},
        {"per article: VAT taken out, both discounts, no stock lines, an article gone",
         [](TLLiqAge &l) { l.PorArticulos = true; },
         {F({"", "10/01/2025", "0000001", "Cliente 1", "1.000,00", "3", "30,15"}),
          F({"", "15/01/2025", "0000002", "Cliente 2", "500,00", "2", "10,00"}),
          F({"", "25/01/2025", "0000004", "Cliente 4", "-100,00", "0", "0,00"}),
          F({"", "01/02/2025", "0000005", "Cliente 5", "60,10", "10", "6,01"}),
          F({"", "Acumulado ..........", "1.460,10", "46,16"})}},
        {"per article in pesetas: rounded in euros, converted and rounded again",
         [](TLLiqAge &l) {
             l.PorArticulos = true;
             // 30,15 × 166,386 rounds to 5.017 and 10 × 166,386 to 1.664. The footer adds these
             // rounded rows to 6.681; converting the sum of 40,15 euros instead would give 6.680.
             l.Moneda = moPesetas;
             l.Todos = false;
             l.Nombre = QStringLiteral("Luis");
         },
         {F({"", "10/01/2025", "0000001", "Cliente 1", "166.386", "3", "5.017"}),
          F({"", "15/01/2025", "0000002", "Cliente 2", "83.193", "2", "1.664"}),
          F({"", "25/01/2025", "0000004", "Cliente 4", "-16.639", "0", "0"}),
          F({"", "Acumulado ..........", "232.940", "6.681"})}},
    };
    for (const Caso &c : casos) {
        TLLiqAge l;
        l.Desde = QDate(2025, 1, 1);
        l.Hasta = QDate(2025, 12, 31);
        c.elegir(l);
        auto filas = lpruebas::Publicado(l);
        // Stops here on an empty listing, since first() and removeFirst() need at least one row.
        ASSERT_FALSE(filas.isEmpty()) << c.porque;
        EXPECT_EQ(filas.first(), F({"", "Fecha", "Factura", "Cliente", "Base", "%", "Comisión"}));
        filas.removeFirst();
        EXPECT_EQ(filas, c.filas) << c.porque;
        // Publishing must leave no table open, whichever options were chosen.
        EXPECT_EQ(l.TablasAbiertas(), 0);
    }
}

TEST_F(Liquidaciones, SellersEarnTheirOwnRateAndZeroWhenNotOnFile)
{
    TLLiqVen l;
    l.Desde = QDate(2025, 1, 1);
    l.Hasta = QDate(2025, 1, 31);
    // The "g" alternates over the rows listed, not over the tickets read: ticket 3 is skipped, so
    // ticket 4 is the third row and highlighted.
    l.LineasResaltadas = true;
    EXPECT_EQ(lpruebas::Publicado(l),
              (QList<QStringList>{F({"", "Fecha", "Tique", "Vendedor", "Base", "%", "Incentivo"}),
                                  F({"g", "02/01/2025", "0000001", "Ana", "100,00", "2,5", "2,50"}),
                                  F({"", "03/01/2025", "0000002", "ANA", "40,00", "0", "0,00"}),
                                  F({"g", "05/01/2025", "0000004", "Nadie", "33,33", "0", "0,00"}),
                                  F({"", "Acumulado ..........", "173,33", "2,50"})}));
}

TEST_F(Liquidaciones, ConditionsTextOfTheAgents)
{
    TLLiqAge l;
    l.Desde = QDate(2025, 1, 1);
    l.Hasta = QDate(2025, 3, 31);
    l.SoloCobradas = true;
    l.PorArticulos = true;
    // The listing is driven by hand here: the conditions text is read after Preparar and
    // ListadoBeforePrint, without publishing any rows.
    ASSERT_TRUE(l.Preparar());
    l.ListadoBeforePrint();
    EXPECT_EQ(l.TextoParametros(),
              QStringLiteral("Liquidación de \\todos los agentes\\. Sólo \\facturas cobradas\\\n"
                             "Desde el día \\\"01/01/2025\"\\ hasta el día \\\"31/03/2025\"\\. "
                             "Por \\artículos\\"));
    // Since nothing ran the listing to its end, the test has to call this itself before checking
    // that the tables are closed.
    l.afterRun();
    EXPECT_EQ(l.TablasAbiertas(), 0);
}

} // namespace
