// The size and colour break-down of the listings: grouping an article's TALLASYC rows by the
// chosen break-down, the filters, walking past the end, reading again after a filter or company
// change, and the statistics' entries and exits written into their work table.
#include "core/desglosadortyc.h"

#include "core/errores.h"
#include "core/estado.h"
#include "core/textos.h"
#include "tests/core/raiz_prueba.h"
#include "tests/core/stock_prueba.h"
#include "tests/qt_printers.h"

#include "platform/db/catalog.h"
#include "platform/db/layout.h"
#include "platform/db/table.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Each entry as "description|stock|minimum|shortfall".
QStringList Lineas(TTyCDesglosador &d)
{
    QStringList lineas;
    for (d.Posicionar(0); !d.Fin(); d.Siguiente()) {
        QString desc, e, m, f;
        d.Descripcion(desc);
        d.TextoExistencias(e);
        d.TextoMinimo(m);
        d.TextoFalta(f);
        lineas << QStringList{desc, e, m, f}.join(u'|');
    }
    return lineas;
}

class Desglosador : public ::testing::Test {
protected:
    Desglosador()
    {
        UsarTallas = UsarColores = UsarTallasOColores = true;
        ListaColores = {QStringLiteral("0FF0000Azul"), QStringLiteral("00000FFRojo")};
        stock::CrearTablas();
        stock::FilaTyC(QStringLiteral("A1"), QStringLiteral("M   0FF0000"), 5, 2);
        stock::FilaTyC(QStringLiteral("A1"), QStringLiteral("M   00000FF"), 1, 3);
        stock::FilaTyC(QStringLiteral("A1"), QStringLiteral("L   0FF0000"), 0.5, 0);
        stock::FilaTyC(QStringLiteral("A1"), QStringLiteral("####0000000"), -1, 0);
        stock::FilaTyC(QStringLiteral("A10"), QStringLiteral("M   0FF0000"), 100, 0);
        // A row with neither figure counts for nothing.
        db::Table t;
        stock::Abrir(t, QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
        t.append();
        t.fieldByName(QStringLiteral("CTC")).setAsString(AjustarAncho("A1", 14) + "S   0FF0000");
        t.post();
    }
    ~Desglosador() override { d_.Cerrar(); }

    void Desglose(bool tallas, bool colores)
    {
        DesglosePorTallas = tallas;
        DesglosePorColores = colores;
        HayDesglose = tallas || colores;
    }

    RaizDePrueba raiz_;
    TTyCDesglosador d_;
};

} // namespace

TEST_F(Desglosador, GroupsTheRowsByTheChosenBreakDown)
{
    struct Caso {
        bool tallas, colores;
        QStringList lineas;
    } casos[] = {
        {false, true, {"* Sin nombre|-1|0|1", "* Rojo|1|3|2", "* Azul|5,5|2|0"}},
        {true, false, {"* (Genérica)|-1|0|1", "* L|0,5|0|0", "* M|6|5|2"}},
        {true,
         true,
         {"* (Genérica) / Sin nombre|-1|0|1", "* L / Azul|0,5|0|0", "* M / Rojo|1|3|2",
          "* M / Azul|5|2|0"}},
        {false, false, {"* |5,5|5|3"}},
    };
    for (const Caso &c : casos) {
        Desglose(c.tallas, c.colores);
        d_.PonerFiltros(false, false);
        d_.Cargar(QStringLiteral("A1"));
        EXPECT_EQ(Lineas(d_), c.lineas) << c.tallas << c.colores;
        EXPECT_DOUBLE_EQ(d_.TotalExistencias, 5.5);
        EXPECT_DOUBLE_EQ(d_.TotalMinimo, 5);
        EXPECT_DOUBLE_EQ(d_.TotalFalta, 3); // -1 below a minimum of 0 falls short by 1
    }
}

TEST_F(Desglosador, FiltersKeepOnlyRowsWithStockOrBelowTheirMinimum)
{
    Desglose(true, true);
    d_.PonerFiltros(false, true);
    d_.Cargar(QStringLiteral("A1"));
    EXPECT_EQ(Lineas(d_), (QStringList{"* (Genérica) / Sin nombre|-1|0|1", "* M / Rojo|1|3|2"}));
    d_.PonerFiltros(true, false);
    d_.Cargar(QStringLiteral("A1"));
    EXPECT_EQ(Lineas(d_),
              (QStringList{"* L / Azul|0,5|0|0", "* M / Rojo|1|3|2", "* M / Azul|5|2|0"}));
    EXPECT_DOUBLE_EQ(d_.TotalExistencias, 6.5);
    d_.Cargar(QStringLiteral("NADA"));
    EXPECT_TRUE(d_.Fin());
    EXPECT_DOUBLE_EQ(d_.TotalExistencias, 0);
}

TEST_F(Desglosador, ReadingPastTheLastEntryFails)
{
    Desglose(false, false);
    d_.Cargar(QStringLiteral("A1"));
    d_.Siguiente();
    ASSERT_TRUE(d_.Fin());
    try {
        (void)d_.Existencias();
        ADD_FAILURE() << "no failure past the end";
    } catch (const EQuantoria &e) {
        EXPECT_EQ(e.mensaje(),
                  QStringLiteral("Final alcanzado en el desglosador de tallas y colores."));
    }
    QString texto;
    EXPECT_THROW(d_.Descripcion(texto), EQuantoria);
    EXPECT_THROW(d_.TextoFalta(texto), EQuantoria);
}

TEST_F(Desglosador, ASecondLoadReadsAgainAfterAFilterOrCompanyChange)
{
    Desglose(false, false);
    d_.Cargar(QStringLiteral("A1"));
    stock::FilaTyC(QStringLiteral("A1"), QStringLiteral("XL  0FF0000"), 10, 0);
    d_.Cargar(QStringLiteral("A1"));
    EXPECT_DOUBLE_EQ(d_.TotalExistencias, 5.5); // the same article stays as loaded
    d_.PonerFiltros(false, false);
    d_.Cargar(QStringLiteral("A1"));
    EXPECT_DOUBLE_EQ(d_.TotalExistencias, 15.5);

    const QString primera = DirDatos;
    DirDatos = DirRed + QStringLiteral("00002/");
    QDir().mkpath(DirDatos);
    stock::CrearTablas();
    stock::FilaTyC(QStringLiteral("A1"), QStringLiteral("M   0FF0000"), 7, 0);
    d_.Cargar(QStringLiteral("A1"));
    EXPECT_DOUBLE_EQ(d_.TotalExistencias, 7);
    // Closed before the table is replaced, and opened again on the next load.
    d_.Cerrar();
    db::deleteTable(DirDatos, QStringLiteral("TALLASYC"));
    DirDatos = primera;
    d_.Cargar(QStringLiteral("A1"));
    EXPECT_DOUBLE_EQ(d_.TotalExistencias, 15.5);
}

// ---- Entries and exits of the statistics ----

namespace {

db::TableLayout TrabajoEstadistica()
{
    using db::FieldType;
    return {QStringLiteral("ESTTYC"),
            {{"ARTICULO", FieldType::Character, 14},
             {"CTC", FieldType::Character, 25},
             {"DESCRIPCIO", FieldType::Character, 40},
             {"ENTPTAS", FieldType::Numeric, 15, 2},
             {"SALPTAS", FieldType::Numeric, 15, 2},
             {"ENTCAN", FieldType::Numeric, 12, 3},
             {"SALCAN", FieldType::Numeric, 12, 3},
             {"ENTULT", FieldType::Date, 8},
             {"SALULT", FieldType::Date, 8}},
            {{"ARTICULO", "ARTICULO"}, {"CTC", "CTC"}}};
}

// Every row as "ARTICULO|CTC|DESCRIPCIO|ENTPTAS|SALPTAS|ENTCAN|SALCAN|ENTULT|SALULT", by CTC.
QStringList Filas(const QString &carpeta)
{
    db::Table t;
    t.open(carpeta, QStringLiteral("ESTTYC"), QStringLiteral("CTC"));
    QStringList filas;
    for (t.first(); !t.eof(); t.next()) {
        QStringList campos;
        for (int i = 0; i < t.fieldCount(); ++i)
            campos << t.field(i).asString().trimmed();
        filas << campos.join(u'|');
    }
    return filas;
}

} // namespace

TEST_F(Desglosador, EntriesAndExitsAreWrittenPerCombinationEveryRowPosted)
{
    Desglose(true, false);
    db::createTable(DirDatos, TrabajoEstadistica());
    TTyCDesglosadorEA ea;
    ea.Acumular(AjustarAncho("A1", 14) + "M   0FF0000", false, 10, 2, QDate(2026, 3, 1));
    ea.Acumular(AjustarAncho("A1", 14) + "M   00000FF", true, 4, 1, QDate(2026, 4, 2));
    ea.Acumular(AjustarAncho("A1", 14) + "L   00000FF", true, 3, 1, QDate(2026, 2, 5));
    ea.Acumular(AjustarAncho("A1", 14) + "M   00000FF", true, 6, 2, QDate(2026, 1, 9));
    EXPECT_EQ(ea.Cuenta(), 2);
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("ESTTYC"), QStringLiteral("ARTICULO"));
        t.append();
        t.fieldByName(QStringLiteral("ARTICULO")).setAsString(QStringLiteral("A1"));
        t.post();
        ea.Volcar(false, t);
        EXPECT_EQ(t.indexName(), QStringLiteral("ARTICULO"));
        t.close(); // a close cancels an unposted row: every row must be posted already
    }
    EXPECT_EQ(Filas(DirDatos),
              (QStringList{"A1||||||||", "|A1            L|* L|0|3|0|1||05/02/2026",
                           "|A1            M|* M|10|10|2|3|01/03/2026|02/04/2026"}));

    // Merged into the rows of a second run: sums grow, the later dates win.
    TTyCDesglosadorEA otra;
    otra.Acumular(AjustarAncho("A1", 14) + "M   0FF0000", false, 1, 1, QDate(2026, 2, 1));
    otra.Acumular(AjustarAncho("A1", 14) + "S   0FF0000", false, 2, 2, QDate(2026, 6, 1));
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("ESTTYC"), QStringLiteral("ARTICULO"));
        ASSERT_TRUE(t.findKey({QStringLiteral("A1")}));
        otra.Volcar(true, t);
    }
    EXPECT_EQ(Filas(DirDatos),
              (QStringList{"A1||||||||", "|A1            L|* L|0|3|0|1||05/02/2026",
                           "|A1            M|* M|11|10|3|3|01/03/2026|02/04/2026",
                           "A1|A1            S|* S|2|0|2|0|01/06/2026|"}));
}
