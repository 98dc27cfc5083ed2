// The recipients of forms 190 and 180 on small companies: which expenses count under which key,
// grouping by key and name, the order of first appearance, the year's bounds, pesetas, the
// percentage of the last rent, the province of the supplier and the missing tables.
#include "platform/db/error.h"
#include "taxforms/vorm180y190/perceptores.h"
#include "tests/taxforms/vorm180y190/empresa190.h"

#include <QFile>

#include <gtest/gtest.h>

using pruebas190::Empresa190;
using pruebas190::G;
using pruebas190::Gasto;

namespace {

constexpr int kSueldos = 2, kAlquileres = 4, kOtro = 6;

TParametros190 Parametros(bool es190, int ano = 2024)
{
    TParametros190 p;
    p.Es190 = es190;
    p.CarpetaEmpresa = DirDatos;
    p.Ano = ano;
    p.EpigrafeSueldos = kSueldos;
    p.EpigrafeAlquileres = kAlquileres;
    return p;
}

QDate D(int mes, int dia) { return QDate(2024, mes, dia); }

struct Esperado {
    const char *clave;
    const char *nif;
    const char *provincia;
    qint64 integro, retenido;
    int porcentaje = 0;
};

void Comparar(const QList<TPerceptor> &lista, std::initializer_list<Esperado> esperados)
{
    ASSERT_EQ(lista.size(), qsizetype(esperados.size()));
    qsizetype i = 0;
    for (const Esperado &e : esperados) {
        const TPerceptor &p = lista[i++];
        SCOPED_TRACE(e.clave);
        EXPECT_EQ(p.Clave, QString::fromUtf8(e.clave));
        EXPECT_EQ(p.Cifras.NIF, QString::fromUtf8(e.nif));
        EXPECT_EQ(p.Cifras.Provincia, QString::fromUtf8(e.provincia));
        EXPECT_EQ(p.Cifras.Integro, e.integro);
        EXPECT_EQ(p.Cifras.Retenido, e.retenido);
        EXPECT_EQ(p.Cifras.NacimientoOPorcentaje, e.porcentaje);
    }
}

// One company for both forms: payroll with and without withholding, a professional, rents at two
// percentages, a supplier that is payroll and professional, an empty NIF, pesetas, the years
// around and a supplier missing from the supplier file.
void Llenar(Empresa190 &e)
{
    Empresa190::Proveedor(QStringLiteral("000001"), QStringLiteral("Pérez López, Ana"),
                          QStringLiteral("18001 Granada"));
    Empresa190::Proveedor(QStringLiteral("000002"), QStringLiteral("Casero, S.L."),
                          QStringLiteral("28080 Madrid"));
    Empresa190::Proveedor(QStringLiteral("000003"), QStringLiteral("Doble"),
                          QStringLiteral("07001 Palma"));
    Gasto g = G(QDate(2023, 12, 31), QStringLiteral("Pérez López, Ana"), kSueldos, 999);
    e.Anadir(g); // the year before
    g = G(D(1, 1), QStringLiteral("Doble"), kOtro, 1000, 150, 15);
    g.cif = QStringLiteral("12345678-Z");
    e.Anadir(g); // professional: G
    g = G(D(1, 31), QStringLiteral("Pérez López, Ana"), kSueldos, 1500.10);
    g.cif = QStringLiteral("11111111H");
    e.Anadir(g); // payroll without withholding: A
    g = G(D(2, 1), QStringLiteral("Casero, S.L."), kAlquileres, 800, 152, 19);
    g.cif = QStringLiteral("B-22222222");
    e.Anadir(g); // rent: never in 190
    g = G(D(2, 15), QStringLiteral("Doble"), kSueldos, 2000, 300, 15);
    g.cif = QStringLiteral("12345678Z");
    e.Anadir(g); // the same supplier under A, after its G
    e.Anadir(G(D(3, 1), QStringLiteral("Sin retención"), kOtro, 5000)); // not in either
    g = G(D(3, 2), QStringLiteral("Anónimo/1"), kOtro, 100, 15, 15);
    e.Anadir(g); // empty NIF: grouped by its entity-filtered name
    g = G(D(4, 1), QStringLiteral("anonimo/1"), kOtro, 100.01, 15, 15);
    e.Anadir(g);
    g = G(D(5, 1), QStringLiteral("Pérez López, Ana"), kSueldos, 1500, 225.05, 15);
    g.cif = QStringLiteral("11111111H");
    e.Anadir(g);
    g = G(D(6, 1), QStringLiteral("Pesetero"), kOtro, 100000, 15000, 15);
    g.euro = false;
    g.cif = QStringLiteral("33333333P");
    e.Anadir(g); // 601,01 and 90,15 euros; not in the supplier file: province "01"
    g = G(D(7, 1), QStringLiteral("Casero, S.L."), kAlquileres, 800, 56, 7);
    g.cif = QStringLiteral("B-22222222");
    e.Anadir(g); // the last rent decides the percentage
    g = G(D(8, 1), QStringLiteral("Casero, S.L."), kAlquileres, 500);
    g.cif = QStringLiteral("B-22222222");
    e.Anadir(g); // rent without withholding: not in 180
    g = G(D(12, 31), QStringLiteral("Otro casero"), kAlquileres, 1000, -190, 19);
    e.Anadir(g); // 31 December counts; a negative withholding is a withholding
    e.Anadir(G(QDate(2025, 1, 1), QStringLiteral("Doble"), kSueldos, 777)); // the year after
}

} // namespace

TEST(ClavePerceptor, PayrollRentAndWithholdingDecideTheKeyOfEachForm)
{
    struct Caso {
        bool es190;
        int epigrafe;
        qint64 retenido;
        QChar clave;
    } casos[] = {
        {true, kSueldos, 0, u'A'},       {true, kSueldos, 100, u'A'}, {true, kAlquileres, 100, {}},
        {true, kOtro, 100, u'G'},        {true, kOtro, 0, {}},        {true, kOtro, -1, u'G'},
        {false, kAlquileres, 100, u'1'}, {false, kAlquileres, 0, {}}, {false, kSueldos, 100, {}},
        {false, kOtro, 100, {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ClavePerceptor(c.es190, c.epigrafe, c.retenido, kSueldos, kAlquileres), c.clave)
            << c.es190 << " " << c.epigrafe << " " << c.retenido;
}

TEST(CalcularPerceptores, Form190TakesPayrollUnderAAndOtherWithholdingsUnderGInOrderOfFirstExpense)
{
    RaizDePrueba raiz;
    Empresa190 e;
    Llenar(e);
    Comparar(CalcularPerceptores(Parametros(true)),
             {
                 {"GDOBLE", "12345678Z", "07", 100000, 15000},
                 {"APEREZ LOPEZ, ANA", "11111111H", "18", 300010, 22505},
                 {"ADOBLE", "12345678Z", "07", 200000, 30000},
                 {"GANONIMO/1", "", "01", 20001, 3000},
                 {"GPESETERO", "33333333P", "01", 60101, 9015},
             });
}

TEST(CalcularPerceptores, Form180TakesOnlyWithheldRentWithTheLastPercentage)
{
    RaizDePrueba raiz;
    Empresa190 e;
    Llenar(e);
    Comparar(CalcularPerceptores(Parametros(false)),
             {
                 {"1CASERO, S.L.", "B22222222", "28", 160000, 20800, 700},
                 {"1OTRO CASERO", "", "01", 100000, -19000, 1900},
             });
}

TEST(CalcularPerceptores, AnEmptyYearGivesNoRecipientAndAMissingTableThrows)
{
    RaizDePrueba raiz;
    Empresa190 e;
    Llenar(e);
    EXPECT_TRUE(CalcularPerceptores(Parametros(true, 2022)).isEmpty());
    e.Cerrar();
    QFile::remove(DirDatos + QStringLiteral("GASTOS1.DBF"));
    QFile::remove(DirDatos + QStringLiteral("GASTOS1.MDX"));
    EXPECT_THROW(CalcularPerceptores(Parametros(true)), db::EngineError);
    EXPECT_THROW(CalcularPerceptores(Parametros(true, 0)), db::EngineError);
}
