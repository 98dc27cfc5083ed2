// The party totals of form 347 on small companies: the threshold to the cent, what counts and
// what does not, the rent mark, merged names, the order of the list, pesetas, quarters and the
// addresses of parties missing from their master files.
#include "platform/db/error.h"
#include "tests/taxforms/vorm347/empresa347.h"
#include "taxforms/vorm347/declarados.h"

#include <gtest/gtest.h>

using pruebas347::Empresa347;
using pruebas347::F;
using pruebas347::Factura;

namespace {

// The computation receives these numbers in its parameters, so they need not be the ones the
// wizard's test uses, where wages are 0 and social security 1.
constexpr int kSueldos = 2, kSeguridadSocial = 3, kAlquileres = 4;

// DirDatos is read when the function is called, so a test calls it after setting up its root and
// company.
TParametros347 Parametros(int ano)
{
    TParametros347 p;
    p.CarpetaEmpresa = DirDatos;
    p.Actividad = u'1';
    p.Ano = ano;
    p.EpigrafeSueldos = kSueldos;
    p.EpigrafeAlquileres = kAlquileres;
    p.EpigrafeSeguridadSocial = kSeguridadSocial;
    return p;
}

QDate D(int mes, int dia) { return QDate(2024, mes, dia); }

} // namespace

// Tax and surcharge are rounded group by group in the document's own currency, and pesetas are
// converted at the end. In the last case 1.005 plus 101 gives 1.106 pesetas, 6,65 euros;
// converting the unrounded 1.105,5 would give 6,64.
TEST(ImporteDocumento347, AddsEachGroupsTaxAndSurchargeRoundedInItsCurrency)
{
    struct Caso {
        // The three arrays run in parallel: base[i] is taxed at iva[i] and surcharged at re[i]. A
        // rate whose base is zero, like the 4 in the third case, has no effect.
        double base[3], iva[3], re[3];
        bool euro;
        qint64 centimos;
        const char *por;
    } casos[] = {
        {{2483.52, 0, 0}, {21, 0, 0}, {0, 0, 0}, true, 300506, "521,5392 of VAT rounds to 521,54"},
        {{2400, 0, 0}, {21, 0, 0}, {5.2, 0, 0}, true, 302880, "surcharge added"},
        {{100, 50, 0}, {21, 10, 4}, {0, 0, 0}, true, 17600, "an empty group adds nothing"},
        {{0.05, 0, 0}, {21, 0, 0}, {0, 0, 0}, true, 6, "1,05 cents of VAT round to 1"},
        {{-100, 0, 0}, {21, 0, 0}, {0, 0, 0}, true, -12100, "a credit note subtracts"},
        {{500000, 0, 0}, {16, 0, 0}, {0, 0, 0}, false, 348587, "580.000 pesetas are 3.485,87"},
        {{1005, 0, 0},
         {10, 0, 0},
         {0, 0, 0},
         false,
         665,
         "100,5 pesetas of VAT round to 101 before the conversion"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ImporteDocumento347(c.base, c.iva, c.re, c.euro), c.centimos) << c.por;
}

// Each name stands for one rule, so a failure points to the rule broken. Absent from the expected
// list are Debajo, Otro año, Abono, Nóminas and Asesor.
TEST(CalcularDeclarados, KeepsThePartiesOfTheYearFromTheThresholdOnAsTheReturnAsks)
{
    RaizDePrueba raiz;
    Empresa347 e;
    // Customers.
    e.Ingreso(F(D(5, 10), QStringLiteral("Umbral, S.L."), 2483.52, 21)); // 3.005,06
    e.Ingreso(F(D(5, 10), QStringLiteral("Debajo, S.L."), 3005.05)); // one cent short
    Factura profesional = F(D(6, 1), QStringLiteral("Profesional"), 2500, 21);
    profesional.retenido = 375; // withholding not subtracted: 3.025,00
    e.Ingreso(profesional);
    // The last day of the first quarter and the first of the second: each 2.000 must land in its
    // own quarter, and their sum passes the threshold.
    e.Ingreso(F(D(3, 31), QStringLiteral("Trimestres"), 2000));
    e.Ingreso(F(D(4, 1), QStringLiteral("Trimestres"), 2000));
    // One day before and one day after the year asked for; either amount would be listed if its
    // date let it in.
    e.Ingreso(F(QDate(2023, 12, 31), QStringLiteral("Otro año"), 9000)); // another year
    e.Ingreso(F(QDate(2025, 1, 1), QStringLiteral("Otro año"), 9000));
    Factura pesetas = F(D(8, 1), QStringLiteral("Pesetero"), 500000, 16);
    pesetas.euro = false;
    e.Ingreso(pesetas);
    e.Ingreso(F(D(2, 1), QStringLiteral("Abono"), 4000));
    // The threshold is applied to the year's balance: 4.000 less 1.500 leaves 2.500, so the party
    // is left out.
    e.Ingreso(F(D(5, 1), QStringLiteral("Abono"), -1500)); // one quarter alone over the threshold
    e.Ingreso(F(D(9, 9), QStringLiteral("Mixto"), 4000));
    // Suppliers.
    e.Gasto(F(D(7, 7), QStringLiteral("Mixto"), 3500));
    Factura recargo = F(D(1, 15), QStringLiteral("Recargo, S.A."), 2400, 21, 5.2);
    e.Gasto(recargo);
    for (int epigrafe : {kSueldos, kSeguridadSocial}) {
        Factura f = F(D(2, 2), QStringLiteral("Nóminas"), 50000);
        f.epigrafe = epigrafe;
        e.Gasto(f);
    }
    Factura retenido = F(D(2, 2), QStringLiteral("Asesor"), 50000);
    // An expense with withholding is left out whole, however large, while the income of
    // Profesional with withholding counts in full.
    retenido.retenido = 7500;
    e.Gasto(retenido);
    Factura alquiler = F(D(1, 5), QStringLiteral("Casero"), 2000);
    alquiler.epigrafe = kAlquileres;
    // Casero's rent comes before his ordinary expense, so the party takes the rent mark. For Otro
    // casero the order is reversed.
    e.Gasto(alquiler);
    e.Gasto(F(D(2, 5), QStringLiteral("Casero"), 2000));
    e.Gasto(F(D(1, 5), QStringLiteral("Otro casero"), 2000));
    // The same object is used again and keeps its rent epigraph; the earlier call has already
    // entered Casero's document.
    alquiler.nombre = QStringLiteral("Otro casero");
    alquiler.fecha = D(2, 5);
    e.Gasto(alquiler); // rent only on a later expense: not marked
    e.Gasto(F(D(3, 1), QStringLiteral("Gestoría Pérez"), 2000));
    // Capitals, accents and the exclamation mark do not tell names apart, so 2.000 and 1.005,06
    // reach the threshold together, in two different quarters.
    e.Gasto(F(D(6, 1), QStringLiteral("GESTORIA PEREZ!"), 1005.06)); // merges: 3.005,06

    const QList<TDeclarado> lista = CalcularDeclarados(Parametros(2024));

    // The key is a letter, A for suppliers and B for customers, followed by the normalised name.
    // The list is sorted by it, so all the suppliers come first. Amounts are in cents.
    struct Esperado {
        const char *clave;
        qint64 total;
        std::array<qint64, 4> trimestres;
        bool alquiler;
    } esperados[] = {
        {"ACASERO", 400000, {400000, 0, 0, 0}, true},
        {"AGESTORIA PEREZ", 300506, {200000, 100506, 0, 0}, false},
        {"AMIXTO", 350000, {0, 0, 350000, 0}, false},
        {"AOTRO CASERO", 400000, {400000, 0, 0, 0}, false},
        {"ARECARGO, S.A.", 302880, {302880, 0, 0, 0}, false},
        {"BMIXTO", 400000, {0, 0, 400000, 0}, false},
        {"BPESETERO", 348587, {0, 0, 348587, 0}, false},
        {"BPROFESIONAL", 302500, {0, 302500, 0, 0}, false},
        {"BTRIMESTRES", 400000, {200000, 200000, 0, 0}, false},
        {"BUMBRAL, S.L.", 300506, {0, 300506, 0, 0}, false},
    };
    // Stops the test on a wrong count, since the loop below indexes the list by the expected size.
    ASSERT_EQ(lista.size(), std::size(esperados));
    for (size_t i = 0; i < std::size(esperados); ++i) {
        const Esperado &x = esperados[i];
        SCOPED_TRACE(x.clave);
        EXPECT_EQ(lista[qsizetype(i)].Clave, QString::fromUtf8(x.clave));
        EXPECT_EQ(lista[qsizetype(i)].Cifras.Total, x.total);
        EXPECT_EQ(lista[qsizetype(i)].Cifras.Trimestres, x.trimestres);
        EXPECT_EQ(lista[qsizetype(i)].Cifras.Arrendamiento, x.alquiler);
        EXPECT_EQ(lista[qsizetype(i)].Cifras.TipoVia, 68);
    }
}

TEST(CalcularDeclarados, ListsNamesInTheSpanishOrderOfTheNameTag)
{
    RaizDePrueba raiz;
    Empresa347 e;
    // 5.000 puts every name over the threshold, so the order is the one thing that can differ.
    for (const char *n : {"Nuovo", "Núñez", "Nunez", "Zapata", "Ñandú", "Obras"})
        e.Ingreso(F(D(1, 1), QString::fromUtf8(n), 5000));
    QStringList claves;
    for (const TDeclarado &d : CalcularDeclarados(Parametros(2024)))
        claves << d.Clave;
    // Ñ sorts between N and O, not after Z as its byte would.
    EXPECT_EQ(claves, QStringList({QStringLiteral("BNUNEZ"), QStringLiteral("BNUÑEZ"),
                                   QStringLiteral("BNUOVO"), QStringLiteral("BÑANDU"),
                                   QStringLiteral("BOBRAS"), QStringLiteral("BZAPATA")}));
}

// The parties cover both kinds with and without a master record. Where no address is found, the
// expected province is 01 and the street, town and postal code stay empty.
TEST(CalcularDeclarados, TakesAddressesFromTheMasterFileOrAsTheMissingPartyAllows)
{
    RaizDePrueba raiz;
    Empresa347 e;
    // The extra blanks are there to be removed: the street is expected as AVDA. CONSTITUCION 3.
    e.Proveedor(QStringLiteral("000001"), QStringLiteral("Papelería"),
                QStringLiteral("  Avda. Constitución  3"), QStringLiteral("28001 Madrid"));
    e.Cliente(QStringLiteral("000001"), QStringLiteral("Con ficha"),
              QStringLiteral("Plaza Nueva 1"), QStringLiteral("41001 Sevilla (Sevilla)"));
    e.Gasto(F(D(1, 1), QStringLiteral("Papelería"), 4000));
    e.Gasto(F(D(1, 1), QStringLiteral("Proveedor sin ficha"), 4000));
    Factura conFicha = F(D(1, 1), QStringLiteral("Con ficha"), 4000);
    // Contradicts the master record on purpose. The record wins, so Sevilla and 41 are expected,
    // not Barcelona and 08.
    conFicha.ciudad = QStringLiteral("08001 Barcelona");
    e.Ingreso(conFicha);
    Factura sinFicha = F(D(1, 2), QStringLiteral("Cliente sin ficha"), 2000);
    sinFicha.direccion = QStringLiteral("c/ Mayor, 1");
    // The province in brackets is cut off, which leaves GRANADA as the town; the first two digits
    // of the postal code give province 18.
    sinFicha.ciudad = QStringLiteral("18001 Granada (Granada)");
    sinFicha.cif = QStringLiteral("B-1234567-8");
    e.Ingreso(sinFicha);
    // Also needed for the amount: 2.000 from each invoice are required to pass the threshold.
    Factura segunda = F(D(1, 3), QStringLiteral("Cliente sin ficha"), 2000);
    segunda.ciudad = QStringLiteral("29001 Málaga"); // the first invoice's address stays
    e.Ingreso(segunda);
    Factura persona = F(D(1, 3), QStringLiteral("Pérez 2000, Juan"), 4000);
    // The NIF of a person, so the name goes through the person filter: 2000 is dropped and the
    // blank before the comma remains.
    persona.cif = QStringLiteral("12345678-Z");
    e.Ingreso(persona);

    const QList<TDeclarado> lista = CalcularDeclarados(Parametros(2024));
    struct Esperado {
        const char *clave, *nif, *provincia, *via, *municipio, *postal;
    } esperados[] = {
        {"APAPELERIA", "", "28", "AVDA. CONSTITUCION 3", "MADRID", "28001"},
        {"APROVEEDOR SIN FICHA", "", "01", "", "", ""},
        {"BCLIENTE SIN FICHA", "B12345678", "18", "C/ MAYOR, 1", "GRANADA", "18001"},
        {"BCON FICHA", "", "41", "PLAZA NUEVA 1", "SEVILLA", "41001"},
        // A natural person's name loses the characters outside the person set.
        {"BPEREZ , JUAN", "12345678Z", "01", "", "", ""},
    };
    ASSERT_EQ(lista.size(), std::size(esperados));
    for (size_t i = 0; i < std::size(esperados); ++i) {
        const Esperado &x = esperados[i];
        const TCifras &c = lista[qsizetype(i)].Cifras;
        SCOPED_TRACE(x.clave);
        EXPECT_EQ(lista[qsizetype(i)].Clave, QString::fromUtf8(x.clave));
        EXPECT_EQ(c.NIF, QString::fromUtf8(x.nif));
        EXPECT_EQ(c.Provincia, QString::fromUtf8(x.provincia));
        // The province of the property starts out equal to that of the party.
        EXPECT_EQ(c.ProvinciaInmueble, c.Provincia);
        EXPECT_EQ(c.NombreVia, QString::fromUtf8(x.via));
        EXPECT_EQ(c.Municipio, QString::fromUtf8(x.municipio));
        EXPECT_EQ(c.CodigoPostal, QString::fromUtf8(x.postal));
    }
}

TEST(CalcularDeclarados, AMissingTableStopsTheComputationWithTheEnginesError)
{
    RaizDePrueba raiz;
    Empresa347 e;
    e.Gasto(F(D(1, 1), QStringLiteral("Alguien"), 4000));
    // The tables are closed before their files are deleted from under the engine.
    e.Cerrar();
    // Only the income table goes; the expense entered above is still there, so the error must come
    // out even though part of the data can be read.
    QFile::remove(DirDatos + QStringLiteral("INGRESO1.DBF"));
    QFile::remove(DirDatos + QStringLiteral("INGRESO1.MDX"));
    EXPECT_THROW(CalcularDeclarados(Parametros(2024)), db::EngineError);
    // Nothing is left in the company folder.
    EXPECT_FALSE(QFileInfo::exists(DirDatos + QStringLiteral("borreme.dbf")));
    EXPECT_THROW(CalcularDeclarados(Parametros(0)), db::EngineError);
}
