// Busy years settled by the program and, apart, by a script over python3-dbfread with exact
// decimals: every quarter and every month must agree to the cent.
#include "core/estado.h"
#include "platform/db/table.h"
#include "tests/treasury/ano_concurrido.h"
#include "tests/treasury/documentos_prueba.h"
#include "treasury/calculoiva.h"
#include "treasury/calculoretenciones.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <random>

#include <gtest/gtest.h>

namespace {

using pruebas::AnoConcurrido;
using pruebas::Independiente;

// Whole cents make the comparison exact. It serves for rates too, where 5.2 becomes 520.
qint64 Centimos(double v) { return RedondearEntero(v * 100); }

// Each expected row is an array of rate, base and tax, with the rate as text and the other two
// already in cents. Rows are paired by index, so the order of the rates is checked too.
void Comparar(const TTablaTipos &t, const QJsonArray &esperadas)
{
    // Fatal so that the loop cannot index past the shorter side. It leaves only this helper, and
    // the caller goes on with its other figures.
    ASSERT_EQ(t.Numero(), esperadas.size());
    for (int i = 0; i < t.Numero(); ++i) {
        const QJsonArray e = esperadas[i].toArray();
        EXPECT_EQ(Centimos(t.Huecos[i].Tipo), Centimos(e[0].toString().toDouble())) << i;
        EXPECT_EQ(Centimos(t.Huecos[i].Base), e[1].toInteger()) << i;
        EXPECT_EQ(Centimos(t.Huecos[i].Cuota), e[2].toInteger()) << i;
    }
}

} // namespace

TEST(LiquidacionAnual, EveryQuarterAndMonthOfABusyYearAgreesWithAnIndependentComputation)
{
    // These years reach two special rules: capital goods are still read in 2008, and the third
    // quarter of 2012 merges the old and new rates.
    for (const int ano : {2008, 2012}) {
        SCOPED_TRACE(ano);
        RaizDePrueba raiz;
        pruebas::Empresa empresa;
        AnoConcurrido(ano, unsigned(ano));
        // Kept as text so that the script gets the exact decimal 123.45, while the program gets it
        // as a double. Only 2012 starts with an amount to carry over.
        const QString anterior = ano == 2012 ? QStringLiteral("123.45") : QStringLiteral("0");
        // Stored under the year before, where the settlement of ano looks for it, so it must be
        // written before any Calcular.
        GuardarCompensacion(ano - 1, anterior.toDouble());
        const QJsonObject esperado = Independiente(ano, anterior);
        ASSERT_FALSE(esperado.isEmpty());
        // Indices start at 0, so the keys run from T0 to T3 and from M0 to M11.
        for (const bool mensual : {false, true})
            for (int indice = 0; indice < (mensual ? 12 : 4); ++indice) {
                const QString clave =
                    (mensual ? QStringLiteral("M") : QStringLiteral("T")) + QString::number(indice);
                SCOPED_TRACE(clave.toStdString());
                TEntradasIVA e;
                e.Ano = ano;
                e.Mensual = mensual;
                e.Indice = indice;
                TCalculoIVA calculo(e);
                const TResultadoIVA &r = calculo.Calcular();
                const QJsonObject x = esperado.value(clave).toObject();
                // A missing key would read as empty arrays and zeros, which could pass against an
                // empty settlement. Requiring some charged tax rules that out.
                ASSERT_FALSE(x.value(QStringLiteral("dev")).toArray().isEmpty());
                Comparar(r.Devengado, x.value(QStringLiteral("dev")).toArray());
                Comparar(r.Recargo, x.value(QStringLiteral("rec")).toArray());
                // Both arrays hold a base followed by its tax, in cents.
                const QJsonArray corr = x.value(QStringLiteral("corr")).toArray();
                const QJsonArray bien = x.value(QStringLiteral("bien")).toArray();
                EXPECT_EQ(Centimos(r.BaseCorrientes), corr[0].toInteger());
                EXPECT_EQ(Centimos(r.CuotaCorrientes), corr[1].toInteger());
                EXPECT_EQ(Centimos(r.BaseBienes), bien[0].toInteger());
                EXPECT_EQ(Centimos(r.CuotaBienes), bien[1].toInteger());
                EXPECT_EQ(Centimos(r.Exenta), x.value(QStringLiteral("exenta")).toInteger());
                EXPECT_EQ(Centimos(r.Compensar), x.value(QStringLiteral("compensar")).toInteger());
                EXPECT_EQ(Centimos(r.Resultado), x.value(QStringLiteral("resultado")).toInteger());
            }
        // The prefix plus the period index gives the script's key, such as R115M11 for December.
        // Only the first form splits payees into two groups.
        const struct {
            const char *prefijo;
            bool mensual, dos;
            int periodos;
        } formas[] = {
            {"R111T", false, true, 4}, {"R115T", false, false, 4}, {"R115M", true, false, 12}};
        for (const auto &f : formas)
            for (int indice = 0; indice < f.periodos; ++indice) {
                const QString clave = QString::fromLatin1(f.prefijo) + QString::number(indice);
                SCOPED_TRACE(clave.toStdString());
                TEntradasRetenciones e;
                e.Ano = ano;
                e.Mensual = f.mensual;
                e.Indice = indice;
                e.DosGrupos = f.dos;
                // These headings are not passed to Independiente, so its figures must rest on the
                // same two numbers.
                e.EpigrafeSueldos = 0;
                e.EpigrafeAlquileres = 4;
                TCalculoRetenciones calculo(e);
                calculo.Calcular();
                const QJsonArray x = esperado.value(clave).toArray();
                // The second group is checked for the one-group forms too: an absent entry reads
                // as 0, so anything wrongly put there shows up.
                for (int g = 0; g < 2; ++g) {
                    const QJsonArray eg = x[g].toArray();
                    // Only the number of payees is compared here, not their names.
                    EXPECT_EQ(calculo.Grupos()[g].Perceptores.size(), eg[0].toInteger()) << g;
                    EXPECT_EQ(Centimos(calculo.Grupos()[g].Base), eg[1].toInteger()) << g;
                    EXPECT_EQ(Centimos(calculo.Grupos()[g].Retenido), eg[2].toInteger()) << g;
                }
            }
    }
}
