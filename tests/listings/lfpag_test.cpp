// The sales by payment method read back from the published page.
#include "listings/lfpag.h"

#include "tests/listings/listados_prueba.h"

#include <gtest/gtest.h>

namespace {

using lpruebas::Empresa;

// Checks how the listing groups documents by payment method, with expected rows worked out by hand
// from the amounts stored. Documento() writes headers with 21% VAT, a TLFPag with its period and
// document kinds set is published, and the rows read back are compared with those F() builds.
// Totals include VAT, so a base of 100 counts as 121.
QStringList F(std::initializer_list<const char *> celdas)
{
    QStringList l;
    for (const char *c : celdas)
        l << QString::fromUtf8(c);
    return l;
}

void Documento(const char *tabla, const char *numero, QDate fecha, double base, const char *forma,
               bool facturado = false)
{
    // For INGRESO1 the facturado argument is dropped and the field is not written. The table name
    // is wrapped in QByteArray to compare its text, not two pointers.
    QVariantMap m{{QStringLiteral("FORMAPAGO"), QString::fromUtf8(forma)}};
    if (QByteArray(tabla) != "INGRESO1")
        m.insert(QStringLiteral("FACTURADO"), facturado);
    Empresa::Cabecera(QString::fromUtf8(tabla), QString::fromUtf8(numero), fecha,
                      QStringLiteral("Cliente"), base, 21, m);
}

class LFPag : public ::testing::Test {
protected:
    RaizDePrueba raiz_;
    Empresa empresa_;
};

TEST_F(LFPag, MethodsAreSummedUnderTheFirstNameMetLargestFirst)
{
    // Tickets are read before invoices, invoices before delivery notes, each by date.
    Documento("MOSTRAD1", "   0000001", {2025, 1, 2}, 100, "tarjeta"); // 121
    Documento("MOSTRAD1", "   0000002", {2025, 1, 3}, 10, "Contado"); // 12,10
    Documento("MOSTRAD1", "   0000003", {2025, 1, 4}, 50, "Tarjeta", true); // 60,50, invoiced
    Documento("INGRESO1", "   0000001", {2025, 1, 5}, 200, "TARJETA"); // 242
    // An empty payment method is not skipped: it gets a row of its own with a blank name.
    Documento("INGRESO1", "   0000002", {2025, 1, 6}, 10, ""); // 12,10
    Documento("ALBARAN1", "   0000001", {2025, 1, 7}, 10, "contado", true); // 12,10, invoiced
    Documento("ALBARAN1", "   0000002", {2025, 2, 7}, 1000, "Giro"); // outside January

    // With everything counted, tarjeta is 121 + 60,50 + 242 = 423,50 of 459,80, or 92%. Ignoring
    // invoiced documents takes off 60,50 and one 12,10, leaving 363,00 of 387,20. Contado and the
    // blank method then tie at 12,10, and Contado stays ahead because its ticket is read before
    // the invoice.
    const struct {
        const char *porque;
        bool ignorar;
        QList<QStringList> filas;
    } casos[] = {
        {"every document; equal totals keep the order met; whole percentages",
         false,
         {F({"g", "tarjeta", "423,50", "92%"}), F({"", "Contado", "24,20", "5%"}),
          F({"g", "", "12,10", "3%"}), F({"", "Acumulado...", "459,80", ""})}},
        {"invoiced tickets and delivery notes ignored, never invoices",
         true,
         {F({"g", "tarjeta", "363,00", "94%"}), F({"", "Contado", "12,10", "3%"}),
          F({"g", "", "12,10", "3%"}), F({"", "Acumulado...", "387,20", ""})}},
    };
    for (const auto &c : casos) {
        TLFPag l;
        l.Desde = QDate(2025, 1, 1);
        l.Hasta = QDate(2025, 1, 31);
        l.ConMostrador = l.ConFacturas = l.ConAlbaranes = true;
        l.IgnorarFacturados = c.ignorar;
        l.LineasResaltadas = true;
        auto filas = lpruebas::Publicado(l);
        ASSERT_FALSE(filas.isEmpty());
        EXPECT_EQ(filas.takeFirst(), F({"", "Forma de pago", "Total", "%"}));
        EXPECT_EQ(filas, c.filas) << c.porque;
        // The same object is published again, so sums left over from an earlier run would show up
        // as larger totals.
        EXPECT_EQ(lpruebas::Publicado(l), lpruebas::Publicado(l)) << "a second run lists the same";
    }
}

TEST_F(LFPag, AZeroGrandTotalGivesZeroPercent)
{
    // Both methods cancel out, 121 - 121 and 60,50 - 60,50, so the percentages would divide by a
    // grand total of zero. The rows are still listed, in the order met since they tie.
    Documento("INGRESO1", "   0000001", {2025, 1, 5}, 100, "Contado");
    Documento("INGRESO1", "   0000002", {2025, 1, 6}, -100, "Contado");
    Documento("INGRESO1", "   0000003", {2025, 1, 7}, 50, "Giro");
    Documento("INGRESO1", "   0000004", {2025, 1, 8}, -50, "giro");
    TLFPag l;
    l.Desde = QDate(2025, 1, 1);
    l.Hasta = QDate(2025, 1, 31);
    l.ConMostrador = false;
    l.ConFacturas = true;
    auto filas = lpruebas::Publicado(l);
    ASSERT_FALSE(filas.isEmpty());
    filas.removeFirst();
    EXPECT_EQ(filas,
              (QList<QStringList>{F({"", "Contado", "0,00", "0%"}), F({"", "Giro", "0,00", "0%"}),
                                  F({"", "Acumulado...", "0,00", ""})}));
}

TEST_F(LFPag, NothingInThePeriodPreparesNothing)
{
    TLFPag l;
    l.Desde = QDate(2025, 1, 1);
    l.Hasta = QDate(2025, 1, 31);
    // With no documents stored, Preparar() has to return false and leave no table open, as the
    // test makes no closing call after it.
    EXPECT_FALSE(l.Preparar());
    EXPECT_EQ(l.TablasAbiertas(), 0);
}

} // namespace
