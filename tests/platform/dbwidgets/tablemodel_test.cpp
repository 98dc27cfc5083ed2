// The table model: rows in the cursor's order read page by page, the row of the cursor both ways,
// and freshness after this process's writes and another workstation's.
#include "platform/dbwidgets/tablemodel.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/platform/db/dbtest.h"
#include "tests/platform/db/worker.h"

#include "platform/db/error.h"
#include "platform/dbwidgets/datasource.h"

#include <QSignalSpy>
#include <QTableView>

using namespace dbtest;
using db::Table;
using db::TableModel;

namespace {

class ModeloTabla : public DbTest {
protected:
    // CLIENTE with a tag on CODIGO and n records whose codes run backwards, so record order and
    // tag order differ.
    void fill(int n)
    {
        AplicacionDeWidgets();
        db::TableLayout layout = clientLayout();
        layout.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
        openNew(t, layout);
        for (int i = 0; i < n; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO"))
                .setAsString(QString::number(n - i).rightJustified(6, u'0'));
            t.fieldByName(QStringLiteral("NOMBRE"))
                .setAsString(QStringLiteral("Cliente %1").arg(n - i));
            t.fieldByName(QStringLiteral("SALDO")).setAsFloat(i * 1.5);
            t.post();
        }
        t.setIndexName(QStringLiteral("CODIGO"));
        t.first();
    }

    QString cell(const TableModel &m, int row, int col)
    {
        return m.data(m.index(row, col)).toString();
    }

    Table t;
};

} // namespace

TEST_F(ModeloTabla, RowsFollowTheCursorsOrderReadAPageAtATime)
{
    fill(500);
    TableModel m;
    m.setTable(&t);
    ASSERT_EQ(m.rowCount(), 500);
    EXPECT_EQ(m.columnCount(), t.fieldCount());
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOMBRE"));
    // Rows far apart, as a view that jumps would ask for them.
    for (int row : {0, 63, 64, 250, 499, 130}) {
        EXPECT_EQ(cell(m, row, 0), QString::number(row + 1).rightJustified(6, u'0')) << row;
        EXPECT_EQ(m.recNoAt(row), quint32(500 - row)) << row;
    }
    EXPECT_FALSE(m.data(m.index(600, 0)).isValid());
    // Numbers right, texts left.
    EXPECT_EQ(m.data(m.index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              int(Qt::AlignRight));
    EXPECT_EQ(m.data(m.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              int(Qt::AlignLeft));
    // Chosen fields and a formatter.
    m.setFieldNames({QStringLiteral("NOMBRE"), QStringLiteral("CODIGO")});
    m.setCellFormatter([](db::Field &f, TableModel::CellText &c) {
        c.text = f.asString().toUpper();
        c.color = Qt::red;
    });
    EXPECT_EQ(m.columnCount(), 2);
    EXPECT_EQ(cell(m, 9, 0), QStringLiteral("CLIENTE 10"));
    EXPECT_EQ(m.data(m.index(9, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    // The reader stands on the row asked for.
    db::Table *r = m.recordAt(42);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("000043"));
}

TEST_F(ModeloTabla, TheCurrentRowFollowsTheCursorBothWays)
{
    fill(300);
    TableModel m;
    QSignalSpy cambios(&m, &TableModel::currentRowChanged);
    m.setTable(&t);
    EXPECT_EQ(m.currentRow(), 0);
    t.last();
    EXPECT_EQ(m.currentRow(), 299);
    ASSERT_TRUE(t.findKey({QStringLiteral("000150")}));
    EXPECT_EQ(m.currentRow(), 149);
    EXPECT_EQ(m.headerData(149, Qt::Vertical).toString().isEmpty(), false); // the indicator
    EXPECT_TRUE(m.headerData(148, Qt::Vertical).toString().isEmpty());
    EXPECT_FALSE(cambios.isEmpty());
    ASSERT_TRUE(m.setCurrentRow(200));
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("000201"));
    EXPECT_EQ(m.currentRow(), 200);
    EXPECT_FALSE(m.setCurrentRow(300));
    // A new view: record order.
    t.setIndexName(QString());
    EXPECT_EQ(m.currentRow(), 0);
    EXPECT_EQ(cell(m, 0, 0), QStringLiteral("000300"));
    t.append();
    EXPECT_EQ(m.currentRow(), -1); // a new record has no row yet
    t.cancel();
    t.close();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.currentRow(), -1);
}

TEST_F(ModeloTabla, WritesOfThisProcessReachTheRowsFromTheEventLoopOrAtTheCursorsNextMove)
{
    fill(100);
    TableModel m;
    m.setTable(&t);
    EXPECT_EQ(cell(m, 0, 1), QStringLiteral("Cliente 1"));
    Table otro;
    otro.setDatabaseName(folder());
    otro.setTableName(QStringLiteral("CLIENTE"));
    otro.open();
    otro.setIndexName(QStringLiteral("CODIGO"));
    ASSERT_TRUE(otro.findKey({QStringLiteral("000001")}));
    otro.edit();
    otro.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Cambiado"));
    otro.post();
    addClient(otro, QStringLiteral("000000"), QStringLiteral("Nuevo"));
    QSignalSpy filas(&m, &TableModel::rowsInserted);
    QCoreApplication::processEvents();
    EXPECT_EQ(m.rowCount(), 101);
    EXPECT_EQ(filas.size(), 1);
    EXPECT_EQ(cell(m, 0, 1), QStringLiteral("Nuevo"));
    EXPECT_EQ(cell(m, 1, 1), QStringLiteral("Cambiado"));
    // The window's own cursor deletes: heard at once, and its row is where it now stands.
    ASSERT_TRUE(t.findKey({QStringLiteral("000050")}));
    t.deleteRecord();
    EXPECT_EQ(m.rowCount(), 100);
    EXPECT_EQ(cell(m, m.currentRow(), 0), t.fieldByName(QStringLiteral("CODIGO")).asString());
}

// A till storing a ticket under a big browse: the appended records' rows come where the view's
// order puts them (none for a record outside its filter), the rows before them are not read or
// repainted again; any other write makes every row be read again.
TEST_F(ModeloTabla, AppendsOfThisProcessInsertOnlyTheirRowsWhereTheViewsOrderPutsThem)
{
    fill(100);
    t.setFilter(QStringLiteral("CODIGO = '0000*'")); // 000001 to 000099
    t.setFiltered(true);
    t.first();
    TableModel m;
    m.setTable(&t);
    ASSERT_EQ(m.rowCount(), 99);
    for (int row = 0; row < 99; row += 10)
        cell(m, row, 0); // the pages a view has read
    QSignalSpy insertadas(&m, &TableModel::rowsInserted);
    QSignalSpy cambiadas(&m, &TableModel::dataChanged);
    QSignalSpy reiniciado(&m, &TableModel::modelReset);
    Table otro;
    otro.setDatabaseName(folder());
    otro.setTableName(QStringLiteral("CLIENTE"));
    otro.open();
    addClient(otro, QStringLiteral("00005X"), QStringLiteral("En medio"));
    addClient(otro, QStringLiteral("000200"), QStringLiteral("Fuera del filtro"));
    addClient(otro, QStringLiteral("0000ZZ"), QStringLiteral("Al final"));
    QCoreApplication::processEvents();
    EXPECT_EQ(m.rowCount(), 101);
    ASSERT_EQ(insertadas.size(), 2);
    EXPECT_EQ(insertadas[0][1].toInt(), 59);
    EXPECT_EQ(insertadas[0][2].toInt(), 59);
    EXPECT_EQ(insertadas[1][1].toInt(), 100);
    EXPECT_TRUE(cambiadas.isEmpty());
    EXPECT_TRUE(reiniciado.isEmpty());
    const struct {
        int fila;
        const char *codigo;
    } filas[] = {{0, "000001"},  {58, "000059"}, {59, "00005X"},
                 {60, "000060"}, {99, "000099"}, {100, "0000ZZ"}};
    for (const auto &f : filas)
        EXPECT_EQ(cell(m, f.fila, 0), QString::fromLatin1(f.codigo)) << f.fila;
    // The window's cursor going to the new record: its row, at once.
    ASSERT_TRUE(t.findKey({QStringLiteral("0000ZZ")}));
    EXPECT_EQ(m.currentRow(), 100);

    // A change of a stored record may move any row: all are read again.
    otro.setIndexName(QStringLiteral("CODIGO"));
    ASSERT_TRUE(otro.findKey({QStringLiteral("000001")}));
    otro.edit();
    otro.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Cambiado"));
    otro.post();
    addClient(otro, QStringLiteral("000000"), QStringLiteral("Primero"));
    QCoreApplication::processEvents();
    EXPECT_EQ(m.rowCount(), 102);
    EXPECT_FALSE(cambiadas.isEmpty());
    EXPECT_EQ(cell(m, 0, 1), QStringLiteral("Primero"));
    EXPECT_EQ(cell(m, 1, 1), QStringLiteral("Cambiado"));
    EXPECT_EQ(cell(m, 60, 0), QStringLiteral("00005X"));
}

// The window's cursor staying on its record while a till appends around it: its row moves down
// with each row inserted before it, without the count of the keys before it, and is still right
// after the rows are read again.
TEST_F(ModeloTabla, TheCurrentRowMovesDownWithTheRowsAppendedBeforeIt)
{
    fill(100);
    TableModel m;
    m.setTable(&t);
    ASSERT_TRUE(t.findKey({QStringLiteral("000070")}));
    ASSERT_EQ(m.currentRow(), 69);
    Table otro;
    otro.setDatabaseName(folder());
    otro.setTableName(QStringLiteral("CLIENTE"));
    otro.open();
    const struct {
        const char *codigo;
        int fila; // of 000070 afterwards
    } casos[] = {{"00005X", 70}, {"0000ZZ", 70}, {"000000", 71}, {"00007A", 71}};
    for (const auto &c : casos) {
        addClient(otro, QString::fromLatin1(c.codigo));
        QCoreApplication::processEvents();
        EXPECT_EQ(m.currentRow(), c.fila) << c.codigo;
        EXPECT_EQ(cell(m, c.fila, 0), QStringLiteral("000070")) << c.codigo;
        EXPECT_EQ(int(t.seqNo()) - 1, c.fila) << c.codigo;
    }
    t.next();
    EXPECT_EQ(cell(m, m.currentRow(), 0), QStringLiteral("000071"));
    t.prior();
    EXPECT_EQ(m.currentRow(), 71);
    // A change of a stored record: every row read again, the current one found again.
    otro.setIndexName(QStringLiteral("CODIGO"));
    ASSERT_TRUE(otro.findKey({QStringLiteral("000000")}));
    otro.deleteRecord();
    QCoreApplication::processEvents();
    ASSERT_TRUE(t.findKey({QStringLiteral("000070")}));
    EXPECT_EQ(m.currentRow(), 70);
    EXPECT_EQ(cell(m, 70, 0), QStringLiteral("000070"));
}

TEST_F(ModeloTabla, AnotherWorkstationsAppendsAreSeenOnRevalidation)
{
    fill(50);
    TableModel m;
    m.setRefreshInterval(0);
    m.setTable(&t);
    {
        Worker w({QStringLiteral("append"), folder(), QStringLiteral("CLIENTE"),
                  QStringLiteral("5"), QStringLiteral("X")});
        w.finish();
    }
    EXPECT_EQ(m.rowCount(), 50); // nothing is read until asked
    m.revalidate();
    EXPECT_EQ(m.rowCount(), 55);
    EXPECT_EQ(cell(m, 50, 0), QStringLiteral("X1"));
    EXPECT_EQ(cell(m, 54, 0), QStringLiteral("X5"));
    // The timer does the same.
    m.setRefreshInterval(20);
    {
        Worker w({QStringLiteral("append"), folder(), QStringLiteral("CLIENTE"),
                  QStringLiteral("1"), QStringLiteral("Y")});
        w.finish();
    }
    EXPECT_TRUE(EsperarHasta([&] { return m.rowCount() == 56; }));
}

TEST_F(ModeloTabla, AViewJumpsToTheMiddleAndTheEndOfALargeTable)
{
    AplicacionDeWidgets();
    db::TableLayout layout = clientLayout();
    layout.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
    openNew(t, layout);
    for (int i = 0; i < 6000; ++i) {
        t.append();
        t.fieldByName(QStringLiteral("CODIGO"))
            .setAsString(QString::number(i).rightJustified(6, u'0'));
        t.post();
    }
    t.setIndexName(QStringLiteral("CODIGO"));
    TableModel m;
    m.setTable(&t);
    QTableView vista;
    vista.setModel(&m);
    vista.resize(400, 300);
    ASSERT_TRUE(MostrarActiva(&vista));
    vista.scrollTo(m.index(3000, 0), QAbstractItemView::PositionAtTop);
    vista.grab();
    EXPECT_EQ(vista.indexAt(QPoint(5, 5)).row(), 3000);
    EXPECT_EQ(cell(m, 3000, 0), QStringLiteral("003000"));
    vista.scrollToBottom();
    vista.grab();
    EXPECT_EQ(cell(m, 5999, 0), QStringLiteral("005999"));
}
