// Customers and suppliers over an amount: the totals of a small fixture where each rule shows, and
// a busy year's totals against a computation apart from the program (python3-dbfread).
#include "core/comun.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/core/raiz_prueba.h"
#include "tests/treasury/ano_concurrido.h"
#include "treasury/estructuras.h"
#include "treasury/lmayores.h"
#include "treasury/mayores.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// The defaults let the income rows stop after the VAT rate: euros, and heading 0. Field order
// matters, since the tests fill it by position.
struct Doc {
    const char *nombre, *cif;
    QDate fecha;
    double base, iva;
    bool euro = true;
    int epigrafe = 0;
};

// Each document uses a single base and rate, BASE1 and IVA1. EPIGRAFE is written just where the
// table has it, so the same rows can go to income or expenses.
void Escribir(const QString &tabla, const QList<Doc> &docs)
{
    db::Table t;
    t.open(DirDatos, tabla);
    for (const Doc &d : docs) {
        t.append();
        t.fieldByName(QStringLiteral("NOMBREF")).setAsString(QString::fromUtf8(d.nombre));
        t.fieldByName(QStringLiteral("CIF")).setAsString(QString::fromUtf8(d.cif));
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(d.fecha);
        t.fieldByName(QStringLiteral("BASE1")).setAsFloat(d.base);
        t.fieldByName(QStringLiteral("IVA1")).setAsFloat(d.iva);
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(d.euro);
        if (t.fieldExists(QStringLiteral("EPIGRAFE")))
            t.fieldByName(QStringLiteral("EPIGRAFE")).setAsInteger(d.epigrafe);
        t.post();
    }
}

// The four tables of activity 1 are created empty for each test; DirDatos is used in the
// constructor body, when the raiz_ member is already built.
class Mayores : public ::testing::Test {
protected:
    Mayores()
    {
        for (const db::TableLayout &l :
             {EstructuraINGRESO(), EstructuraGASTOS(), EstructuraMOSTRAD(), EstructuraBIENES()})
            db::createTable(DirDatos, EstructuraDeActividad(l, u'1'));
    }
    RaizDePrueba raiz_;
};

QDate F(int m, int d) { return QDate(2026, m, d); }

TEST_F(Mayores, PartiesReachingTheAmountExactlyAreListedACentLessNot)
{
    // 2.483,52 at 21% is 3.005,06 with its VAT; 2.483,51 one cent less.
    Escribir(QStringLiteral("INGRESO1"),
             {{"Exacto", "11111111H", F(1, 10), 1000, 21},
              {"Exacto", "11111111H", F(5, 3), 1483.52, 21},
              {"Corto", "22222222J", F(2, 1), 2483.51, 21},
              {"Dos NIF", "B2", F(1, 5), 2000, 0},
              {"Dos NIF", "A1", F(3, 9), 1005.06, 0},
              {"Pesetas", "33333333P", F(11, 30), 500000, 0, false},
              {"dos nif", "C3", F(4, 1), 5000, 0}, // another name, byte for byte
              {"Fuera", "44444444A", QDate(2025, 12, 31), 9000, 0}});
    TPeticionMayores p;
    p.desde = QDate(2026, 1, 1);
    p.hasta = QDate(2026, 12, 31);
    // The division gives 3005.0605..., slightly more than 3005.06. "Exacto" totals 3005.06
    // (1210.00 + 1795.06) and must be listed, so the amount has to be compared in whole cents;
    // against the raw double it would fall short. "Corto" stays at 3005.05.
    p.cantidad = 500000 / PesetasPorEuro; // "500.000 Ptas" as the edit holds it
    p.trimestres = true;
    const QList<TParteMayor> lista = ReunirMayores(p);
    QStringList nombres;
    for (const TParteMayor &m : lista) {
        nombres << m.nombre;
        // The breakdown must add up to the total for every party, so rounding cannot differ
        // between the two.
        qint64 suma = 0;
        for (qint64 t : m.trimestre)
            suma += t;
        EXPECT_EQ(suma, m.total) << m.nombre.toStdString();
    }
    // Parties are grouped by name, so the two CIF of "Dos NIF" make one entry of 2000 + 1005.06.
    // The order is by bytes, which puts the lower-case "dos nif" after "Pesetas". "Fuera" is dated
    // one day before the period.
    EXPECT_EQ(nombres, QStringList({"Dos NIF", "Exacto", "Pesetas", "dos nif"}));
    ASSERT_EQ(lista.size(), 4);
    EXPECT_EQ(lista[0].cif, QStringLiteral("B2")); // the first in date order
    EXPECT_EQ(lista[0].total, 300506);
    EXPECT_EQ(lista[1].total, 300506);
    // 1000 at 21% is 1210.00 in January, and 1483.52 at 21% is 1795.0592, rounded to 1795.06, in
    // May; hence the first two quarters and zeros after them.
    EXPECT_EQ(lista[1].trimestre, (std::array<qint64, 4>{121000, 179506, 0, 0}));
    EXPECT_EQ(lista[2].total, 300506);
    // 30 November falls in the fourth quarter, index 3. The 500000 pesetas divided by 166.386 are
    // 3005.06 euros.
    EXPECT_EQ(lista[2].trimestre[3], 300506);

    // In pesetas the same documents add up in whole pesetas.
    p.moneda = moPesetas;
    // Now the amount and the totals are whole pesetas, not cents. "Exacto" still reaches it:
    // 1210.00 euros are 201327 pesetas and 1795.06 are 298673, which make 500000 exactly.
    p.cantidad = 500000;
    const QList<TParteMayor> pesetas = ReunirMayores(p);
    // Without this an empty list would pass the loop below with nothing checked.
    ASSERT_FALSE(pesetas.isEmpty());
    for (const TParteMayor &m : pesetas)
        EXPECT_GE(m.total, 500000) << m.nombre.toStdString();
}

TEST_F(Mayores, PayrollAndSocialSecurityExpensesNeverCount)
{
    Escribir(QStringLiteral("GASTOS1"), {{"Gestoría", "B1", F(1, 1), 3000, 0, true, 2},
                                         {"Gestoría", "B1", F(2, 1), 3000, 0, true, 7},
                                         {"Gestoría", "B1", F(3, 1), 3000, 0, true, 8},
                                         {"Casero", "B9", F(3, 1), 3005.06, 0, true, 1}});
    // No dates are given, and the expenses of 2026 are expected all the same: an empty period sets
    // no limit here.
    TPeticionMayores p;
    p.tipo = 1;
    p.cantidad = 3005.06;
    // Headings 7 and 8 are the ones to leave out. If they counted, "Gestoría" would reach 9000 and
    // enter the list; with heading 2 alone it has 3000 and stays under 3005.06.
    p.sueldos = 7;
    p.seguridadSocial = 8;
    const QList<TParteMayor> lista = ReunirMayores(p);
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista[0].nombre, QStringLiteral("Casero"));
    // Lowering the amount shows that "Gestoría" was missing for its total and not removed as a
    // party. It comes second, after "Casero".
    p.cantidad = 3000;
    const QList<TParteMayor> otra = ReunirMayores(p);
    ASSERT_EQ(otra.size(), 2);
    EXPECT_EQ(otra[1].total, 300000); // only the heading-2 expense
}

// The published page's table, with and without the quarterly breakdown: a party with an address
// takes three rows, one without it a single row; the rows typed from the listing's HTML layout.
TEST(TLMay, ThePublishedRowsFollowTheLayoutWithAndWithoutAddressOrBreakdown)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    TParteMayor a;
    // The angle brackets check the escaping: the expected row has "&lt;" for the opening one and
    // leaves the closing one as it is.
    a.nombre = QStringLiteral("Almacenes <Sur>, S.L.");
    a.direccion = QStringLiteral("Calle Mayor, 1");
    a.ciudad = QStringLiteral("50001 Zaragoza");
    a.cif = QStringLiteral("B11111111");
    // The quarters add up to the total, 300556 cents, and one of them is zero, which the breakdown
    // still prints.
    a.trimestre = {100000, 200506, 0, 50};
    a.total = 300556;
    TParteMayor b;
    b.nombre = QStringLiteral("Sin Domicilio");
    b.cif = QStringLiteral("22222222J");
    b.trimestre = {0, 0, 400000, 0};
    b.total = 400000;
    auto euros = [](qint64 c) { return FormatoImporte(moEuros, double(c) / 100); };
    const QString raya = QStringLiteral("\r\n<TR><TD COLSPAN=3><HR COLOR=BLACK SIZE=1></TD></TR>");
    for (bool trimestres : {true, false}) {
        TPeticionMayores p;
        p.desde = QDate(2026, 1, 1);
        p.hasta = QDate(2026, 12, 31);
        p.cantidad = 3005.06;
        p.trimestres = trimestres;
        TLMay l(p, {a, b});
        QStringList lineas;
        ASSERT_TRUE(l.Publicar(lineas));
        // indexOf compares whole entries, so the table tag, the headings and the spacer row must
        // come as one entry with its line breaks inside.
        const qsizetype inicio = lineas.indexOf(QStringLiteral(
            "<table WIDTH=100% BORDER=0 CELLSPACING=0 CELLPADDING=2>\r\n<TR><TH WIDTH=15%>CIF/NIF"
            "</TH><TH WIDTH=70%>Razón social</TH><TH WIDTH=15% ID=d>Importe</TH></TR>\r\n"
            "<TR><TD HEIGHT=8 COLSPAN=3></TD></TR>"));
        ASSERT_GE(inicio, 0) << lineas.join(u'\n').toStdString();
        // The breakdown closes the current row and opens another, with the four quarters in its
        // middle cell, so that the amount cell that follows lands on the new row. Without it the
        // text is empty and the amount stays on the row of the city or the name.
        auto desglose = [&](const TParteMayor &m) {
            if (!trimestres)
                return QString();
            QStringList q;
            for (int i = 0; i < 4; ++i)
                q << QStringLiteral("%1T = %2").arg(i + 1).arg(euros(m.trimestre[size_t(i)]));
            return QStringLiteral("<TD></TD></TR><TR><TD></TD><TD>") +
                   q.join(QStringLiteral(" / ")) + QStringLiteral("</TD>");
        };
        // Four entries: one for each party with its rule, the sum 300556 + 400000 = 700556, and
        // the end of the table.
        const QStringList esperadas = {
            QStringLiteral("<TR><TD ROWSPAN=3 VALIGN=TOP>B11111111</TD><TD COLSPAN=2>Almacenes "
                           "&lt;Sur>, S.L.</TD></TR>\r\n<TR><TD COLSPAN=2>Calle Mayor, 1</TD>"
                           "</TR>\r\n<TR><TD>50001 Zaragoza</TD>") +
                desglose(a) + QStringLiteral("<TD ID=d>") + euros(300556) +
                QStringLiteral("</TD></TR>") + raya,
            QStringLiteral("<TR CLASS=lin><TD>22222222J</TD><TD>Sin Domicilio</TD>") + desglose(b) +
                QStringLiteral("<TD ID=d>") + euros(400000) + QStringLiteral("</TD></TR>") + raya,
            QStringLiteral("<TR><TD HEIGHT=8 COLSPAN=3></TD></TR>\r\n<TR><TD COLSPAN=2 ID=d>"
                           "Acumulado ..........</TD><TD ID=d><B>") +
                euros(700556) + QStringLiteral("</B></TD></TR>"),
            QStringLiteral("</TABLE>"),
        };
        // Takes the entries right after the headings, so an extra or misplaced row fails as much
        // as a wrong one.
        EXPECT_EQ(lineas.mid(inicio + 1, esperadas.size()), esperadas)
            << "breakdown " << trimestres;
        // The conditions name the period and the amount.
        EXPECT_TRUE(lineas.join(QString()).contains(QStringLiteral("01/01/2026")));
        EXPECT_TRUE(lineas.join(QString()).contains(FormatoImporte(moEuros, 3005.06)));
    }
}

// Each false case breaks one condition: a day late at the start, a day early at the end, two
// years, or a date missing on either side.
TEST(TrimestresPosibles, OnlyTheFirstOfJanuaryToTheLastOfDecemberOfOneYear)
{
    const struct {
        QDate desde, hasta;
        bool posible;
    } casos[] = {{QDate(2026, 1, 1), QDate(2026, 12, 31), true},
                 {QDate(2026, 1, 2), QDate(2026, 12, 31), false},
                 {QDate(2026, 1, 1), QDate(2026, 12, 30), false},
                 {QDate(2025, 1, 1), QDate(2026, 12, 31), false},
                 {QDate(), QDate(2026, 12, 31), false},
                 {QDate(2026, 1, 1), QDate(), false}};
    for (const auto &c : casos)
        EXPECT_EQ(TrimestresPosibles(c.desde, c.hasta), c.posible)
            << c.desde.toString().toStdString() << c.hasta.toString().toStdString();
}

// Every party's total and quarters of a busy year, to the cent, against the independent script.
TEST_F(Mayores, ABusyYearsTotalsAgreeToTheCentWithAnIndependentComputation)
{
    pruebas::AnoConcurrido(2012, 347);
    // 0 goes over INGRESO1 and 1 over GASTOS1, and the script gets the matching file.
    for (int tipo = 0; tipo < 2; ++tipo) {
        SCOPED_TRACE(tipo);
        TPeticionMayores p;
        p.tipo = tipo;
        p.desde = QDate(2012, 1, 1);
        p.hasta = QDate(2012, 12, 31);
        p.trimestres = true;
        // The headings left out are 3 and 4 for expenses, handed to the script as "3,4"; income
        // leaves none out, with -1 here and an empty argument there. Both sides must be changed
        // together.
        p.sueldos = tipo == 1 ? 3 : -1;
        p.seguridadSocial = tipo == 1 ? 4 : -1;
        TReunirMayores r(p);
        int antes = 0;
        while (r.Paso()) {
            EXPECT_GE(r.Progreso(), antes);
            antes = r.Progreso();
        }
        QProcess py;
        // The script reads the same DBF files directly from the data directory, with the same
        // period, and shares none of the program's arithmetic.
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/treasury/mayores_independiente.py"),
                  QDir::cleanPath(DirDatos), tipo == 0 ? "INGRESO1.DBF" : "GASTOS1.DBF",
                  "2012-01-01", "2012-12-31", tipo == 1 ? "3,4" : ""});
        // Waits up to two minutes. A missing interpreter also ends here, as waitForFinished()
        // returns false when the process did not start.
        ASSERT_TRUE(py.waitForFinished(120000));
        ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        const QJsonObject apartes = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
        const QList<TParteMayor> todos = r.Todos();
        // Equal sizes, together with the lookup by name below, rule out a party present on just
        // one side.
        ASSERT_EQ(todos.size(), apartes.size());
        for (const TParteMayor &m : todos) {
            SCOPED_TRACE(m.nombre.toStdString());
            // A name that the script does not have gives an empty object, whose total reads as 0
            // and so differs from any real one.
            const QJsonObject o = apartes[m.nombre].toObject();
            EXPECT_EQ(m.total, o[QStringLiteral("total")].toInteger());
            for (int q = 0; q < 4; ++q)
                EXPECT_EQ(m.trimestre[q], o[QStringLiteral("trim")].toArray()[q].toInteger()) << q;
        }
    }
}

} // namespace
