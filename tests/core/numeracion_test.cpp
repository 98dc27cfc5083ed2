/*
 * Tests how the next free code is worked out from the last key of an open table, for document
 * numbers with a series and for plain master codes, and how the series filter is written, read
 * back and copied. Each test creates real tables in a temporary root, appends keys and compares
 * the next code with a literal. For documents the table must be filtered by series first, because
 * that filter decides which keys count.
 */
#include "core/ficheros.h"
#include "core/numeracion.h"
#include "core/reloj.h"
#include "aplicacion_prueba.h"
#include "tests/comun/captura_mensajes.h"
#include "raiz_prueba.h"

#include "platform/db/table.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// A table of the company folder created from its template, open on the tag.
class TablaDePrueba {
public:
    // The table has to exist before it is opened, hence the creation first. Tests declare their
    // RaizDePrueba ahead of these objects, so the tables are destroyed before it.
    TablaDePrueba(const QString &nombre, const QString &etiqueta)
    {
        CrearTablaSiFalta(nombre, true, QString());
        tabla.setDatabaseName(DirDatos);
        tabla.setTableName(nombre);
        tabla.setIndexName(etiqueta);
        tabla.open();
    }
    // Writes just the first field of each record, in the order given, so a test can make the file
    // order differ from the key order.
    void Agregar(const QStringList &claves)
    {
        for (const QString &clave : claves) {
            tabla.append();
            tabla.field(0).setAsString(clave);
            tabla.post();
        }
    }
    db::Table tabla;
};

} // namespace

TEST(SiguienteCodigo, DocumentNumbersOfASeries)
{
    RaizDePrueba raiz;
    RelojFijo reloj(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    TablaDePrueba ingresos(QStringLiteral("INGRESO1"), QStringLiteral("NUMERO"));
    db::Table &t = ingresos.tabla;

    FiltrarSerie(t, QStringLiteral("A"));
    // Three characters of series padded with blanks, two digits of the year and a counter of five:
    // 2026 gives 26 and then 00001.
    EXPECT_EQ(SiguienteCodigo(t, true), QStringLiteral("A  2600001")); // empty series: the year
    // Other series and the general one do not count; the index, not the file order, gives the last.
    ingresos.Agregar({QStringLiteral("B  2600007"), QStringLiteral("A  2600003"),
                      QStringLiteral("A  2600002"), QStringLiteral("   2600009")});
    FiltrarSerie(t, QStringLiteral("A"));
    // 2600003 is the highest key of A although 2600002 was appended after it, so the next is
    // 2600004.
    EXPECT_EQ(SiguienteCodigo(t, true), QStringLiteral("A  2600004"));
    FiltrarSerie(t, QStringLiteral("   "));
    EXPECT_EQ(SiguienteCodigo(t, true), QStringLiteral("   2600010"));
    FiltrarSerie(t, QStringLiteral("C"));
    EXPECT_EQ(SiguienteCodigo(t, true), QStringLiteral("C  2600001"));

    // The year enters only the first number: a series begun last year continues from its last one.
    RelojFijo otroAno(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
    ingresos.Agregar({QStringLiteral("D  2599999")});
    FiltrarSerie(t, QStringLiteral("D"));
    // The seven digits are incremented as one number, so 2599999 carries into the year digits and
    // gives 2600000, even with the clock in 2027.
    EXPECT_EQ(SiguienteCodigo(t, true), QStringLiteral("D  2600000"));
    FiltrarSerie(t, QStringLiteral("E"));
    // E has no rows, so its first number takes the year from the clock now in force, 27.
    EXPECT_EQ(SiguienteCodigo(t, true), QStringLiteral("E  2700001"));
}

TEST(SiguienteCodigo, AnExhaustedSeriesIsReportedNeverAnEmptyKey)
{
    RaizDePrueba raiz;
    TablaDePrueba ingresos(QStringLiteral("INGRESO1"), QStringLiteral("NUMERO"));
    ingresos.Agregar({QStringLiteral("Z  9999999"), QStringLiteral("Y  9999998")});
    FiltrarSerie(ingresos.tabla, QStringLiteral("Y"));
    // The highest number, 9999999, can still be given out; the series is exhausted when that one
    // is already stored.
    EXPECT_EQ(SiguienteCodigo(ingresos.tabla, true), QStringLiteral("Y  9999999"));
    FiltrarSerie(ingresos.tabla, QStringLiteral("Z"));
    pruebas::CapturaMensajes mensajes;
    try {
        SiguienteCodigo(ingresos.tabla, true);
        ADD_FAILURE() << "an exhausted series must not give a key";
    } catch (const ESerieAgotada &e) {
        // The user sees exactly one message, with the same text that the exception carries.
        EXPECT_EQ(mensajes.textos, QStringList{e.mensaje()});
        EXPECT_TRUE(e.mensaje().contains(QStringLiteral("serie Z "))) << e.mensaje().toStdString();
    }

    TablaDePrueba agentes(QStringLiteral("AGENTE"), QStringLiteral("CODIGO"));
    agentes.Agregar({QStringLiteral("999")});
    // Without a series the limit is the width of the code: after 999 no three-digit code is left.
    EXPECT_THROW(SiguienteCodigo(agentes.tabla, false), ESerieAgotada);
    // The same capture is still active, so this counts the message for Z and the one for AGENTE.
    EXPECT_EQ(mensajes.textos.size(), 2);
}

TEST(SiguienteCodigo, MasterCodesWithoutSeries)
{
    RaizDePrueba raiz;
    TablaDePrueba clientes(QStringLiteral("CLIENTE"), QStringLiteral("CODIGO"));
    EXPECT_EQ(SiguienteCodigo(clientes.tabla, false), QStringLiteral("000001"));
    clientes.Agregar({QStringLiteral("000009"), QStringLiteral("000002")});
    // The number grows from 9 to 10 and the zeros on the left keep the code at six characters; the
    // AGENTE code below has three.
    EXPECT_EQ(SiguienteCodigo(clientes.tabla, false), QStringLiteral("000010"));
    TablaDePrueba agentes(QStringLiteral("AGENTE"), QStringLiteral("CODIGO"));
    EXPECT_EQ(SiguienteCodigo(agentes.tabla, false), QStringLiteral("001"));
}

TEST(Series, FiltersOfSeries)
{
    RaizDePrueba raiz;
    TablaDePrueba ingresos(QStringLiteral("INGRESO1"), QStringLiteral("NUMERO"));
    db::Table &t = ingresos.tabla;
    ingresos.Agregar({QStringLiteral("A  2600001"), QStringLiteral("AB 2600001")});

    // Reading the series of a table with no filter is a programming error, reported as a
    // logic_error that names the table.
    try {
        SerieDeFiltro(t);
        ADD_FAILURE();
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Table INGRESO1 is not filtered");
    }
    // This filter lacks the padding to three characters and the final asterisk that FiltrarSerie
    // writes, so no series can be read from it.
    t.setFilter(QStringLiteral("NUMERO = 'A'"));
    try {
        SerieDeFiltro(t);
        ADD_FAILURE();
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Table INGRESO1 has bad filter");
    }

    // A quote typed into a series cannot change what the filter selects.
    FiltrarSerie(t, QStringLiteral("A'"));
    EXPECT_EQ(t.filter(), QStringLiteral("NUMERO = 'A  *'"));
    EXPECT_TRUE(t.filtered());
    EXPECT_EQ(SerieDeFiltro(t), QStringLiteral("A  "));
    // The padding blanks are part of the prefix, so 'A  *' leaves out the key of series AB.
    EXPECT_EQ(t.recordCount(), 1u);
    FiltrarSerie(t, QStringLiteral("*"));
    // A typed asterisk does not act as a wildcard either: it ends up as the blank series, which
    // has no rows here.
    EXPECT_EQ(t.filter(), QStringLiteral("NUMERO = '   *'"));
    EXPECT_EQ(t.recordCount(), 0u);

    db::Table copia;
    copia.setDatabaseName(DirDatos);
    copia.setTableName(QStringLiteral("INGRESO1"));
    copia.open();
    // Lower case is accepted and turned into upper case, so ab selects the AB row.
    FiltrarSerie(t, QStringLiteral("ab"));
    CopiarFiltro(t, copia);
    EXPECT_EQ(copia.filter(), QStringLiteral("NUMERO = 'AB *'"));
    EXPECT_TRUE(copia.filtered());
    EXPECT_EQ(copia.recordCount(), 1u);
    // The copy takes the filtered state too: once it is off in the source, the second table shows
    // both rows again.
    t.setFiltered(false);
    CopiarFiltro(t, copia);
    EXPECT_FALSE(copia.filtered());
    EXPECT_EQ(copia.recordCount(), 2u);

    // Qt needs an application object before any widget is created.
    AplicacionDePrueba();
    QComboBox combo;
    combo.addItems({QStringLiteral("X"), QStringLiteral("Y")});
    MostrarSerieEnCombo(&combo, QStringLiteral("B1 2600001"));
    // The two earlier items are replaced by the series of the number, its first three characters
    // with the blank kept.
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("B1 "));
}
