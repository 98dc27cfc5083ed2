// Bank accounts as tables and their figures: an account made from the BANCOS template under the
// name as typed (read back by python3-dbfread), found in any letter case, renamed and deleted only
// when no other workstation holds it; the balance at a date and the statement of a period, to the
// cent, in euros and in pesetas.
#include "treasury/cuentas.h"
#include "treasury/saldos.h"

#include "core/errores.h"
#include "core/estado.h"
#include "tests/comun/dbfread.h"
#include "tests/comun/otro_puesto.h"
#include "tests/core/raiz_prueba.h"

#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Tests bank accounts as files on disk and the figures worked out from them. The tests that touch
// files start from a RaizDePrueba, make accounts with CrearCuenta, add rows with Movimiento, and
// then check the outcome through Ficheros, ListarCuentas and an independent read of the table.
// CodigoDe turns a refusal into a number that can be compared. The Saldos fixture gives the
// balance and statement tests the same five movements, so changing one of them changes the figures
// expected in both.
QStringList Ficheros()
{
    QStringList r = QDir(DirDatos).entryList({QStringLiteral("_*")}, QDir::Files);
    r.sort();
    return r;
}

// Appends one row through db::Table directly, so the stored amount and currency flag are exactly
// the ones given. With euro false, importe is in pesetas. The file name comes from FicheroCuenta,
// so cuenta may be typed in another letter case, as "CAJA" is below.
void Movimiento(const QString &cuenta, QDate fecha, const char *concepto, double importe,
                bool euro = true)
{
    db::Table t;
    t.open(DirDatos, FicheroCuenta(cuenta));
    t.append();
    t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
    t.fieldByName(QStringLiteral("CONCEPTO")).setAsString(QString::fromUtf8(concepto));
    t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(importe);
    t.fieldByName(QStringLiteral("EURO")).setAsBoolean(euro);
    t.post();
}

// Gives 0 when f throws nothing, the engine's code for a db::EngineError and -1 for an EQuantoria.
// Any other exception passes through and fails the test.
int CodigoDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const db::EngineError &e) {
        return e.code();
    } catch (const EQuantoria &) {
        return -1;
    }
    return 0;
}

TEST(Cuentas, AnAccountKeepsItsNameAsTypedAndIsFoundInAnyCase)
{
    RaizDePrueba raiz;
    CrearCuenta(QStringLiteral("Caja"));
    CrearCuenta(QStringLiteral("Banco Uno")); // two in a row
    // An account is a DBF and its MDX. Comparing the whole list also shows any extra file whose
    // name starts with an underscore.
    EXPECT_EQ(Ficheros(),
              (QStringList{QStringLiteral("_Banco Uno.DBF"), QStringLiteral("_Banco Uno.MDX"),
                           QStringLiteral("_Caja.DBF"), QStringLiteral("_Caja.MDX")}));
    EXPECT_EQ(ListarCuentas(), (QStringList{QStringLiteral("Banco Uno"), QStringLiteral("Caja")}));
    // Read with a reader other than the engine that wrote the table; comparing the list also fixes
    // the order of the fields.
    const dbfread::Tabla leida = dbfread::LeerTabla(DirDatos, QStringLiteral("_Caja"));
    EXPECT_EQ(leida.campos, (QStringList{QStringLiteral("FECHA"), QStringLiteral("CONCEPTO"),
                                         QStringLiteral("IMPORTE"), QStringLiteral("EURO")}));
    EXPECT_TRUE(leida.filas.isEmpty());
    // The browse opens it upper-cased; the index names its table.
    Movimiento(QStringLiteral("CAJA"), QDate(2026, 1, 2), "Ingreso efectivo", 10);
    db::Table t;
    // The account was created as "Caja", written as "CAJA" and is opened here as "caja" on its
    // FECHA index. The single record proves that the three spellings reach one table.
    t.open(DirDatos, FicheroCuenta(QStringLiteral("caja")), QStringLiteral("FECHA"));
    EXPECT_EQ(t.recordCount(), 1u);
    EXPECT_EQ(CodigoDe([] { CrearCuenta(QStringLiteral("CAJA")); }), db::ErrorCode::TableExists);
    // Still two files for each of two accounts: the refused creation left nothing behind.
    EXPECT_EQ(Ficheros().size(), 4);
}

TEST(Cuentas, BadNamesAndNamesTakenAreRefusedAndNothingIsLost)
{
    RaizDePrueba raiz;
    CrearCuenta(QStringLiteral("Caja"));
    CrearCuenta(QStringLiteral("Banco"));
    Movimiento(QStringLiteral("Caja"), QDate(2026, 1, 2), "Recibo", 25.5);
    // -1 stands for a name refused by the program's own exception, TableExists for one that
    // differs from an existing account only in letter case. "Añil" is refused although "Café"
    // passes further down, so accented letters are not refused as a group.
    const struct {
        const char *nuevo;
        int codigo;
    } casos[] = {
        {"../x", -1},
        {"a.b", -1},
        {"a/b", -1},
        {"Añil", -1},
        {"", -1},
        {"   ", -1},
        {"BANCO", db::ErrorCode::TableExists},
        {"banco", db::ErrorCode::TableExists},
    };
    // The list is checked after each refusal, so a rename that went halfway shows up at the name
    // that caused it.
    for (const auto &c : casos) {
        EXPECT_EQ(
            CodigoDe([&] { RenombrarCuenta(QStringLiteral("Caja"), QString::fromUtf8(c.nuevo)); }),
            c.codigo)
            << c.nuevo;
        EXPECT_EQ(ListarCuentas(), (QStringList{QStringLiteral("Banco"), QStringLiteral("Caja")}))
            << c.nuevo;
    }
    EXPECT_EQ(dbfread::Leer(DirDatos, QStringLiteral("_Caja")).size(), 1);
    for (const char *n : {"Caja 2", "Café"})
        EXPECT_TRUE(NombreCuentaValido(QString::fromUtf8(n))) << n;
    // Only plain letters, so the length is the one thing it can be refused for.
    EXPECT_FALSE(NombreCuentaValido(QString(101, u'a')));

    // The old name is matched in any case and the new one kept as typed. The index and the row
    // must move along with the table.
    RenombrarCuenta(QStringLiteral("CAJA"), QStringLiteral("Caja Chica"));
    EXPECT_EQ(ListarCuentas(),
              (QStringList{QStringLiteral("Banco"), QStringLiteral("Caja Chica")}));
    EXPECT_TRUE(Ficheros().contains(QStringLiteral("_Caja Chica.MDX")));
    EXPECT_EQ(dbfread::Leer(DirDatos, QStringLiteral("_Caja Chica")).size(), 1);
}

TEST(Cuentas, AnAccountHeldByAnotherWorkstationIsNeitherDeletedNorRenamed)
{
    RaizDePrueba raiz;
    CrearCuenta(QStringLiteral("Caja"));
    Movimiento(QStringLiteral("Caja"), QDate(2026, 1, 2), "Recibo", 25.5);
    {
        // The table must stay open while esperar waits, since that is what holds the file. The
        // enclosing block ends the hold before the last deletion, which has to succeed.
        pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
            db::Table t;
            t.open(DirDatos, FicheroCuenta(QStringLiteral("Caja")));
            esperar();
        });
        // Without the other holder the deletion below would really remove the account.
        ASSERT_TRUE(otro.Listo());
        EXPECT_EQ(CodigoDe([] { BorrarCuenta(QStringLiteral("caja")); }), db::ErrorCode::FileInUse);
        EXPECT_EQ(CodigoDe([] { RenombrarCuenta(QStringLiteral("Caja"), QStringLiteral("Otra")); }),
                  db::ErrorCode::FileInUse);
        EXPECT_EQ(ListarCuentas(), QStringList{QStringLiteral("Caja")});
        EXPECT_EQ(dbfread::Leer(DirDatos, QStringLiteral("_Caja")).size(), 1);
    }
    BorrarCuenta(QStringLiteral("caja"));
    EXPECT_TRUE(ListarCuentas().isEmpty());
    EXPECT_TRUE(Ficheros().isEmpty());
}

// In euros the movements are 6,01, 100,10, -0,35, -50 and 0,01, which add up to 55,77. Two fall on
// the same day, and the first is stored in pesetas.
class Saldos : public ::testing::Test {
protected:
    void SetUp() override
    {
        CrearCuenta(QStringLiteral("Caja"));
        Movimiento(QStringLiteral("Caja"), QDate(2001, 12, 31), "Apertura", 1000, false);
        Movimiento(QStringLiteral("Caja"), QDate(2026, 1, 5), "Transferencia", 100.10);
        Movimiento(QStringLiteral("Caja"), QDate(2026, 1, 5), "Comisiones", -0.35);
        Movimiento(QStringLiteral("Caja"), QDate(2026, 2, 1), "Cheque", -50);
        Movimiento(QStringLiteral("Caja"), QDate(2026, 3, 1), "Recibo", 0.01);
    }
    // Completar has to run before Saldo is read.
    static double Saldo(QDate fecha, TMoneda moneda = moEuros)
    {
        TCalculoSaldo s(FicheroCuenta(QStringLiteral("Caja")), fecha, moneda);
        s.Completar();
        return s.Saldo();
    }
    // A member, so the data root is in place before SetUp creates the account and lasts through
    // the test.
    RaizDePrueba raiz_;
};

TEST_F(Saldos, TheBalanceAtADateCountsEveryMovementUpToThatDayToTheCent)
{
    // 1000 pesetas are 6,01 euros.
    const struct {
        QDate fecha;
        TMoneda moneda;
        double saldo;
    } casos[] = {
        {QDate(2001, 12, 30), moEuros, 0}, // before the first movement
        {QDate(2001, 12, 31), moEuros, 6.01}, // a movement's own day included
        {QDate(2026, 1, 4), moEuros, 6.01},
        {QDate(2026, 1, 5), moEuros, 105.76},
        {QDate(2026, 2, 1), moEuros, 55.76},
        {QDate(2099, 1, 1), moEuros, 55.77},
        // Pesetas: each euro movement converted and rounded to whole pesetas on its own.
        {QDate(2026, 1, 5), moPesetas, 1000 + 16655 - 58},
        {QDate(2099, 1, 1), moPesetas, 1000 + 16655 - 58 - 8319 + 2},
    };
    // Rounding once at the end would differ: the euro movements add up to 49,76, or 8.279 pesetas,
    // while rounded one by one they give 16.655 - 58 - 8.319 + 2 = 8.280.
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(Saldo(c.fecha, c.moneda), c.saldo)
            << c.fecha.toString(Qt::ISODate).toStdString() << " " << int(c.moneda);
}

TEST_F(Saldos, TheStatementCarriesTheBalanceBeforeThePeriodAndARunningBalance)
{
    // Both ends of the period count: the movements of 5 January and 1 February are rows, the one
    // of 2001 goes into the balance before, and the one of 1 March is left out.
    TCalculoExtracto e(FicheroCuenta(QStringLiteral("caja")), QDate(2026, 1, 5), QDate(2026, 2, 1),
                       moEuros);
    e.Completar();
    EXPECT_DOUBLE_EQ(e.SaldoAnterior(), 6.01);
    ASSERT_EQ(e.Lineas().size(), 3);
    EXPECT_EQ(e.Lineas()[0].concepto, QStringLiteral("Transferencia"));
    // 6,01 + 100,10; then -0,35 gives 105,76 and -50 gives 55,76.
    EXPECT_DOUBLE_EQ(e.Lineas()[0].saldo, 106.11);
    EXPECT_DOUBLE_EQ(e.Lineas()[1].importe, -0.35);
    EXPECT_DOUBLE_EQ(e.Lineas()[2].saldo, 55.76);
    EXPECT_DOUBLE_EQ(e.SaldoFinal(), 55.76);

    // An empty period: one balance twice, no rows.
    TCalculoExtracto vacio(FicheroCuenta(QStringLiteral("Caja")), QDate(2026, 2, 2),
                           QDate(2026, 2, 28), moEuros);
    vacio.Completar();
    EXPECT_TRUE(vacio.Lineas().isEmpty());
    EXPECT_DOUBLE_EQ(vacio.SaldoAnterior(), 55.76);
    EXPECT_DOUBLE_EQ(vacio.SaldoFinal(), 55.76);
}

TEST(Saldo, UnitsRoundEachMovementToTheDisplayCurrency)
{
    // The result is in cents for euros and in whole pesetas for pesetas. At 166,386 pesetas to the
    // euro, 1000 pesetas are 6,0101 euros, so 601; -0,35 euros are -58,2 pesetas and 0,01 euros
    // are 1,66, so 2.
    EXPECT_EQ(UnidadesEnMoneda(100.10, true, moEuros), 10010);
    EXPECT_EQ(UnidadesEnMoneda(1000, false, moEuros), 601);
    EXPECT_EQ(UnidadesEnMoneda(-0.35, true, moPesetas), -58);
    EXPECT_EQ(UnidadesEnMoneda(0.01, true, moPesetas), 2);
    EXPECT_EQ(NombreDeCuenta(QStringLiteral("_Caja Chica.DBF")), QStringLiteral("Caja Chica"));
}

} // namespace
