// Renumbering a year's expenses: date order, the rows that follow them, the stops that change
// nothing, a table held elsewhere and runs killed at every write.
#include "core/comun.h"
#include "core/estructuras.h"
#include "core/series.h"
#include "documents/estructuras.h"
#include "documents/tiposdocumento.h"
#include "platform/db/catalog.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"
#include "tests/comun/otro_puesto.h"
#include "tests/core/raiz_prueba.h"
#include "treasury/estructuras.h"
#include "treasury/ordgastos.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>

#include <csignal>

namespace {

// Starts each test with the four tables empty. raiz_ is a member, so it is built before the
// constructor body creates the tables and is destroyed after the test's own work is done.
class OrdGastos : public ::testing::Test {
protected:
    OrdGastos()
    {
        // The layouts are made for activity 1, which is why the tests open names ending in 1, such
        // as GASTOS1.
        for (const db::TableLayout &l :
             {EstructuraGASTOS(), EstructuraCONTENI(), EstructuraPLAZOS(), EstructuraBIENES()})
            db::createTable(DirDatos, EstructuraDeActividad(l, u'1'));
    }

    // Without a tag the rows are walked in record order, which Foto relies on; a tag is given
    // where rows are looked up by key.
    static void Abrir(db::Table &t, const QString &nombre, const QString &etiqueta = QString())
    {
        t.open(DirDatos, nombre, etiqueta);
    }

    // An expense with `lineas` lines, one instalment per line naming it, and a capital good.
    static void Gasto(const QString &numero, const QDate &fecha, int lineas = 1, bool bien = true)
    {
        {
            // The tables are locals, closed when their scope ends. None may stay open here,
            // because OrdenarGastos needs them in exclusive mode and would answer EnUso.
            db::Table g;
            Abrir(g, QStringLiteral("GASTOS1"));
            g.append();
            g.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
            g.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
            g.post();
        }
        db::Table l;
        Abrir(l, QStringLiteral("CONTENI1"));
        db::Table p;
        Abrir(p, QStringLiteral("PLAZOS1"));
        for (int i = 1; i <= lineas; ++i) {
            l.append();
            // The key comes from the program's own ClaveLinea, so the fixture stores lines in the
            // form that LeerLineas is later asked to find.
            l.fieldByName(QStringLiteral("RFALIN")).setAsString(ClaveLinea(u'G', numero, i));
            l.fieldByName(QStringLiteral("CONCEPTO"))
                .setAsString(QStringLiteral("línea %1").arg(i));
            l.post();
            p.append();
            p.fieldByName(QStringLiteral("REFERENCIA")).setAsString(ReferenciaPlazos(u'G', numero));
            // The concept ends with the number as QuitarSerie leaves it. SiguenAlGasto looks for
            // that same ending under the new number, so the wording "fra. " must stay equal in
            // both places.
            p.fieldByName(QStringLiteral("CONCEPTO"))
                .setAsString(
                    QStringLiteral("Pago %1 fra. %2").arg(i).arg(QuitarSerie(numero).trimmed()));
            p.post();
        }
        // With bien false the expense has no capital good, so a test can also cover expenses that
        // have nothing to follow them in BIENES1.
        if (bien) {
            db::Table b;
            Abrir(b, QStringLiteral("BIENES1"));
            b.append();
            // FACTURA holds the trimmed form given by NumeroConSerie, not the padded NUMERO. The
            // lookup in SiguenAlGasto has to build it the same way.
            b.fieldByName(QStringLiteral("FACTURA")).setAsString(NumeroConSerie(numero).trimmed());
            // Records the number the good was created under, which keeps the goods distinguishable
            // in Foto.
            b.fieldByName(QStringLiteral("DESCRIPCIO")).setAsString(numero);
            b.post();
        }
    }

    // Every row of the four tables, in record order, as one text each.
    static QStringList Foto()
    {
        QStringList filas;
        // Each text starts with its table's name and the rows keep their record order, so two
        // photos are equal only if the same rows stand in the same places with the same values.
        auto volcar = [&](const QString &tabla, const QStringList &campos) {
            db::Table t;
            Abrir(t, tabla);
            for (t.first(); !t.eof(); t.next()) {
                QString fila = tabla;
                for (const QString &c : campos)
                    fila += u'|' + t.fieldByName(c).asString();
                filas << fila;
            }
        };
        volcar(QStringLiteral("GASTOS1"), {QStringLiteral("NUMERO"), QStringLiteral("FECHA")});
        volcar(QStringLiteral("CONTENI1"), {QStringLiteral("RFALIN"), QStringLiteral("CONCEPTO")});
        volcar(QStringLiteral("PLAZOS1"),
               {QStringLiteral("REFERENCIA"), QStringLiteral("CONCEPTO")});
        volcar(QStringLiteral("BIENES1"),
               {QStringLiteral("FACTURA"), QStringLiteral("DESCRIPCIO")});
        return filas;
    }

    // The number now held by the expense of that date.
    static QString NumeroDe(const QDate &fecha)
    {
        // The date serves as the identity of an expense, since the number is what changes. The
        // first match wins, so a test must not repeat a date it asks for; a date not found gives
        // an empty text, which equals none of the expected numbers.
        db::Table g;
        Abrir(g, QStringLiteral("GASTOS1"));
        for (g.first(); !g.eof(); g.next())
            if (g.fieldByName(QStringLiteral("FECHA")).asDate() == fecha)
                return g.fieldByName(QStringLiteral("NUMERO")).asString();
        return QString();
    }

    // Lines, instalments (with the number in their concept) and goods read under `numero`.
    static void SiguenAlGasto(const QString &numero, int lineas)
    {
        // The helper is called several times in a test, so a failure has to say which number it
        // was checking.
        SCOPED_TRACE(numero.toStdString());
        db::Table l;
        Abrir(l, QStringLiteral("CONTENI1"), QStringLiteral("RFALIN"));
        EXPECT_EQ(LeerLineas(l, u'G', numero).size(), lineas);
        db::Table p;
        Abrir(p, QStringLiteral("PLAZOS1"), QStringLiteral("REFERENCIA"));
        EXPECT_EQ(ContarPlazos(p, u'G', numero), lineas);
        // ContarPlazos does not look at the concept. This second count requires both the reference
        // and the number in the text, so an instalment that moved but kept its old wording makes
        // it fall short of lineas.
        int conNumero = 0;
        for (p.first(); !p.eof(); p.next())
            if (p.fieldByName(QStringLiteral("REFERENCIA")).asString().trimmed() ==
                    ReferenciaPlazos(u'G', numero).trimmed() &&
                p.fieldByName(QStringLiteral("CONCEPTO"))
                    .asString()
                    .endsWith(QStringLiteral("fra. ") + QuitarSerie(numero).trimmed()))
                ++conNumero;
        EXPECT_EQ(conNumero, lineas);
        // findKey searches through the FACTURA tag, so the table is opened with it. An expense
        // created without a capital good would fail here and must not be passed to this helper.
        db::Table b;
        Abrir(b, QStringLiteral("BIENES1"), QStringLiteral("FACTURA"));
        EXPECT_TRUE(b.findKey({NumeroConSerie(numero).trimmed()}));
    }

    RaizDePrueba raiz_;
};

// By date the old numbers 2, 3 and 1 become 1, 2 and 3, so each new number is still held by
// another expense when the run begins. The line counts 1, 3 and 2 are all different, which shows
// whose lines ended up under each number.
TEST_F(OrdGastos, ExpensesTakeTheNumbersInDateOrderWithTheirLinesInstalmentsAndGoods)
{
    Gasto(QStringLiteral("A  2600001"), QDate(2026, 3, 15), 2);
    Gasto(QStringLiteral("A  2600002"), QDate(2026, 1, 2), 1);
    Gasto(QStringLiteral("A  2600003"), QDate(2026, 2, 20), 3);
    // Another series of the year and the same series of another year stay as they are.
    Gasto(QStringLiteral("B  2600001"), QDate(2026, 1, 1), 1);
    Gasto(QStringLiteral("A  2500007"), QDate(2025, 12, 31), 1);

    const ResultadoOrdenarGastos r =
        OrdenarGastos(2026, QStringLiteral("A"), QStringLiteral("2600001"));
    ASSERT_EQ(r.fin, FinOrdenarGastos::Ordenado) << r.mensaje.toStdString();
    // Five expenses exist, but only the three of series A in 2026 count.
    EXPECT_EQ(r.gastos, 3);
    EXPECT_EQ(NumeroDe(QDate(2026, 1, 2)), QStringLiteral("A  2600001"));
    EXPECT_EQ(NumeroDe(QDate(2026, 2, 20)), QStringLiteral("A  2600002"));
    EXPECT_EQ(NumeroDe(QDate(2026, 3, 15)), QStringLiteral("A  2600003"));
    SiguenAlGasto(QStringLiteral("A  2600001"), 1);
    SiguenAlGasto(QStringLiteral("A  2600002"), 3);
    SiguenAlGasto(QStringLiteral("A  2600003"), 2);
    EXPECT_EQ(NumeroDe(QDate(2026, 1, 1)), QStringLiteral("B  2600001"));
    EXPECT_EQ(NumeroDe(QDate(2025, 12, 31)), QStringLiteral("A  2500007"));
    SiguenAlGasto(QStringLiteral("B  2600001"), 1);
    SiguenAlGasto(QStringLiteral("A  2500007"), 1);
}

// Short initial numbers make short keys: the lines stay under the padded prefix, so number 1 never
// reads the lines of 10.
TEST_F(OrdGastos, AOneDigitInitialNumberKeepsTheLinesReadWithTheirExpense)
{
    // The blank series takes three spaces. By date the old numbers are 11, 10 and 12, so they
    // become 1, 2 and 3 with 1, 2 and 3 lines.
    Gasto(QStringLiteral("   0000010"), QDate(2026, 5, 1), 2);
    Gasto(QStringLiteral("   0000011"), QDate(2026, 4, 1), 1);
    Gasto(QStringLiteral("   0000012"), QDate(2026, 6, 1), 3);
    const ResultadoOrdenarGastos r = OrdenarGastos(26, QString(), QStringLiteral("1"));
    // The year typed as 26 is not 2026 here: OrdenarGastos takes it as it is.
    EXPECT_EQ(r.fin, FinOrdenarGastos::SinGastos);
    // AnoDeOrdenar turns the typed 26 into 2026 before the call; the same arguments with a plain
    // 26 have just found no expense.
    ASSERT_EQ(OrdenarGastos(AnoDeOrdenar(26), QString(), QStringLiteral("1")).fin,
              FinOrdenarGastos::Ordenado);
    // The new numbers take the width of the initial one: "1" gives three spaces and a single
    // digit, not seven digits padded with zeros.
    EXPECT_EQ(NumeroDe(QDate(2026, 4, 1)), QStringLiteral("   1"));
    EXPECT_EQ(NumeroDe(QDate(2026, 5, 1)), QStringLiteral("   2"));
    EXPECT_EQ(NumeroDe(QDate(2026, 6, 1)), QStringLiteral("   3"));
    SiguenAlGasto(QStringLiteral("   1"), 1);
    SiguenAlGasto(QStringLiteral("   2"), 2);
    SiguenAlGasto(QStringLiteral("   3"), 3);
}

TEST(AnoDeOrdenar, TwoDigitYearsFallInTheWindowOthersAreTakenAsTheyAre)
{
    // The cases sit on both sides of each limit: 80 gives 2080 and 81 gives 1981, 99 gives 1999
    // and 100 stays 100.
    const struct {
        int tecleado, ano;
    } casos[] = {{0, 2000},  {24, 2024}, {80, 2080}, {81, 1981},
                 {85, 1985}, {99, 1999}, {100, 100}, {2026, 2026}};
    for (const auto &c : casos)
        EXPECT_EQ(AnoDeOrdenar(c.tecleado), c.ano) << c.tecleado;
}

TEST_F(OrdGastos, YearsTypedAsTwoDigitsRenumberTheirCentury)
{
    // The two expenses share the blank series and differ in year, so each run must pick its own
    // and leave the other. The second run would fail if the first had taken the 1985 expense too.
    Gasto(QStringLiteral("   0000005"), QDate(2024, 7, 1), 1);
    Gasto(QStringLiteral("   0000009"), QDate(1985, 7, 1), 1);
    ASSERT_EQ(OrdenarGastos(AnoDeOrdenar(24), QString(), QStringLiteral("2400001")).fin,
              FinOrdenarGastos::Ordenado);
    ASSERT_EQ(OrdenarGastos(AnoDeOrdenar(85), QString(), QStringLiteral("8500001")).fin,
              FinOrdenarGastos::Ordenado);
    EXPECT_EQ(NumeroDe(QDate(2024, 7, 1)), QStringLiteral("   2400001"));
    EXPECT_EQ(NumeroDe(QDate(1985, 7, 1)), QStringLiteral("   8500001"));
}

// The stops change nothing in any of the four tables.
TEST_F(OrdGastos, OverlapTooShortNoExpenseAndATableHeldElsewhereChangeNothing)
{
    // Numbers run against dates: i = 0 gives 2600012 on 1 January and i = 11 gives 2600001 on 12
    // January. Lines vary from 1 to 3 and only even values of i get a capital good.
    for (int i = 0; i < 12; ++i)
        Gasto(QStringLiteral("A  26000%1").arg(12 - i, 2, 10, QChar(u'0')), QDate(2026, 1, 1 + i),
              1 + i % 3, i % 2 == 0);
    Gasto(QStringLiteral("A  2600013"), QDate(2025, 11, 30), 1); // last year's, in the way
    const QStringList antes = Foto();

    // Twelve expenses starting at 2600002 would end at 2600013, the number held by the expense of
    // 2025.
    ResultadoOrdenarGastos r = OrdenarGastos(2026, QStringLiteral("A"), QStringLiteral("2600002"));
    EXPECT_EQ(r.fin, FinOrdenarGastos::Solapamiento);
    EXPECT_EQ(r.mensaje, QStringLiteral("Solapamiento en el gasto nº A/2600013.\rEsa factura no es "
                                        "del año 2026.\r\rImposible reordenar."));
    EXPECT_EQ(Foto(), antes);

    // Twelve numbers from 5 reach 16, which does not fit in the single digit of the initial
    // number.
    r = OrdenarGastos(2026, QStringLiteral("A"), QStringLiteral("5"));
    EXPECT_EQ(r.fin, FinOrdenarGastos::Corto);
    EXPECT_EQ(r.mensaje,
              QStringLiteral("El número inicial es demasiado corto.\r\rImposible reordenar."));
    EXPECT_EQ(Foto(), antes);

    r = OrdenarGastos(2027, QStringLiteral("A"), QStringLiteral("2700001"));
    EXPECT_EQ(r.fin, FinOrdenarGastos::SinGastos);
    EXPECT_EQ(r.mensaje, QStringLiteral("No hay gastos en ese año."));

    // The tables are held one at a time, so a stop is proved for each of them, including those the
    // run might reach after others are already open.
    for (const char *tabla : {"GASTOS1", "CONTENI1", "PLAZOS1", "BIENES1"}) {
        pruebas::OtroPuesto otro([tabla](const std::function<void()> &esperar) {
            db::Table t;
            t.open(DirDatos, QString::fromLatin1(tabla));
            // The table stays open while this call waits, since t is a local of the function the
            // other workstation runs.
            esperar();
        });
        // Without this check the renumbering could start before the table is really held, and then
        // succeed.
        ASSERT_TRUE(otro.Listo());
        r = OrdenarGastos(2026, QStringLiteral("A"), QStringLiteral("2600001"));
        EXPECT_EQ(r.fin, FinOrdenarGastos::EnUso) << tabla;
        EXPECT_EQ(r.mensaje, QStringLiteral("Ha sido imposible abrir el archivo ") + tabla +
                                 QStringLiteral(".DBF en modo exclusivo.\r\rCompruebe que ninguna "
                                                "otra aplicación o usuario lo tiene abierto."));
        // Taken while the other workstation still has the table open: Foto opens it shared, which
        // can coexist with that.
        EXPECT_EQ(Foto(), antes);
    }
    // Free again, the same renumbering goes through.
    EXPECT_EQ(OrdenarGastos(2026, QStringLiteral("A"), QStringLiteral("2600001")).fin,
              FinOrdenarGastos::Ordenado);
    // From 2600001 the twelve expenses end at 2600012, just below the one of 2025, so nothing
    // overlaps and that one keeps its number.
    EXPECT_EQ(NumeroDe(QDate(2026, 1, 1)), QStringLiteral("A  2600001"));
    EXPECT_EQ(NumeroDe(QDate(2025, 11, 30)), QStringLiteral("A  2600013"));
}

// One expense fits in 9999999. With a second, the next number would be 10000000, eight digits
// where the initial one has seven, so the answer is Corto.
TEST_F(OrdGastos, TheLastNumberServesExactlyOneExpense)
{
    Gasto(QStringLiteral("   0000001"), QDate(2026, 2, 1), 2);
    ASSERT_EQ(OrdenarGastos(2026, QString(), QStringLiteral("9999999")).fin,
              FinOrdenarGastos::Ordenado);
    SiguenAlGasto(QStringLiteral("   9999999"), 2);
    Gasto(QStringLiteral("   0000002"), QDate(2026, 3, 1), 1);
    EXPECT_EQ(OrdenarGastos(2026, QString(), QStringLiteral("9999999")).fin,
              FinOrdenarGastos::Corto);
}

// A company that never recorded a capital good may lack their table: the rest is renumbered.
TEST_F(OrdGastos, WithoutTheCapitalGoodsTableTheRestIsRenumbered)
{
    // No goods are created, since the table is about to be deleted. The earlier date carries the
    // higher number, so the run has a real change to make.
    Gasto(QStringLiteral("   0000002"), QDate(2026, 2, 1), 2, false);
    Gasto(QStringLiteral("   0000001"), QDate(2026, 3, 1), 1, false);
    db::deleteTable(DirDatos, QStringLiteral("BIENES1"));
    ASSERT_EQ(OrdenarGastos(2026, QString(), QStringLiteral("2600001")).fin,
              FinOrdenarGastos::Ordenado);
    EXPECT_EQ(NumeroDe(QDate(2026, 2, 1)), QStringLiteral("   2600001"));
    EXPECT_EQ(NumeroDe(QDate(2026, 3, 1)), QStringLiteral("   2600002"));
}

// A run killed at every write (and just before its commit): the next opener finds every row under
// the old numbers or every row under the new ones.
TEST_F(OrdGastos, ARunKilledAnywhereLeavesAllOldOrAllNew)
{
    // By date the old numbers 2, 4, 3 and 1 become 1, 2, 3 and 4. The third keeps its number, and
    // the fourth expense has no capital good.
    Gasto(QStringLiteral("A  2600001"), QDate(2026, 3, 15), 2);
    Gasto(QStringLiteral("A  2600002"), QDate(2026, 1, 2), 1);
    Gasto(QStringLiteral("A  2600003"), QDate(2026, 2, 20), 3);
    Gasto(QStringLiteral("A  2600004"), QDate(2026, 1, 20), 1, false);
    const QStringList antes = Foto();
    // Any outcome other than Ordenado becomes an exception, so a run that refuses to renumber does
    // not end like one that did the work.
    auto correr = [] {
        if (OrdenarGastos(2026, QStringLiteral("A"), QStringLiteral("2600001")).fin !=
            FinOrdenarGastos::Ordenado)
            throw std::runtime_error("not renumbered");
    };
    QStringList despues;
    {
        // The outcome of a whole run, then the fixture back as it was.
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(1 << 30, correr);
        ASSERT_TRUE(fin.Completo());
        despues = Foto();
        ASSERT_NE(despues, antes);
        // Renumbering back in the original number order is not possible by date; rebuild instead.
    }
    // Empties the tables and adds the rows in the original order, because Foto compares record
    // order too. An ASSERT inside a lambda leaves only the lambda, so the test goes on after a
    // failure here.
    auto rehacer = [&] {
        for (const char *t : {"GASTOS1", "CONTENI1", "PLAZOS1", "BIENES1"})
            db::emptyTable(DirDatos, QString::fromLatin1(t));
        Gasto(QStringLiteral("A  2600001"), QDate(2026, 3, 15), 2);
        Gasto(QStringLiteral("A  2600002"), QDate(2026, 1, 2), 1);
        Gasto(QStringLiteral("A  2600003"), QDate(2026, 2, 20), 3);
        Gasto(QStringLiteral("A  2600004"), QDate(2026, 1, 20), 1, false);
        ASSERT_EQ(Foto(), antes);
    };
    rehacer();
    {
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(1 << 30, [&] {
            // The hook is set inside the function the child process runs, so the test's own
            // process is not affected. SIGKILL cannot be handled: no destructor runs and nothing
            // is tidied up before the process dies.
            FijarEtapaOrdenarGastos([](int n) {
                if (n == 2)
                    ::raise(SIGKILL);
            });
            correr();
        });
        EXPECT_TRUE(fin.Matado());
        EXPECT_EQ(Foto(), antes);
    }
    bool completo = false;
    // Each pass lets one more write through than the last, starting at none, until a run gets to
    // its end. This way the cut falls at every write without the test knowing how many there are.
    for (int bien = 0; !completo; ++bien) {
        // Keeps the loop from running forever if no run ever completes.
        ASSERT_LT(bien, 400) << "the run never completed";
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(bien, correr);
        ASSERT_TRUE(fin.Completo() || fin.Matado()) << bien;
        completo = fin.Completo();
        const QStringList ahora = Foto();
        EXPECT_TRUE(ahora == antes || ahora == despues) << "write " << bien;
        // A run can be killed once the new numbers already hold. The old ones must then be put
        // back, or the next pass would start from rows already in order; after the complete run
        // they stay for the final check.
        if (ahora == despues) {
            if (!completo)
                rehacer();
        }
    }
    EXPECT_EQ(Foto(), despues);
}

} // namespace
