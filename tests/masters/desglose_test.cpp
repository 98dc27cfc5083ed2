// The article's stock break-down without its window: loading in the four modes, totals, batches,
// sizes and colours applied from a list, storing with the article as one group (rows following the
// code it is finally stored with, never another article's rows), deleting, and the clipboard lines.
#include "masters/desglose.h"

#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/edtable.h"
#include "core/estado.h"
#include "core/reloj.h"
#include "tests/core/raiz_prueba.h"
#include "tests/core/stock_prueba.h"
#include "tests/qt_printers.h"

#include "platform/db/error.h"
#include "platform/db/writegroup.h"

#include <gtest/gtest.h>

namespace {

using stock::FijarModo;

// The cells of the grid, row by row, "|" between cells.
QStringList Celdas(const TRejillaDesglose &r)
{
    // One string per row. Empty cells keep their separator, so a row of n columns shows n - 1
    // bars: "L   |2|1||" has five columns, the last two empty.
    QStringList filas;
    for (int f = 0; f < r.Filas(); ++f) {
        QStringList celdas;
        // Cells are addressed by column first and row second, here and in EscribirCelda and
        // FijarCelda.
        for (int c = 0; c < r.Columnas(); ++c)
            celdas.append(r.Celda(c, f));
        filas.append(celdas.join(u'|'));
    }
    return filas;
}

// An article editor without its window: the article table held in edit (or insert) and its
// break-down.
class Editor {
public:
    explicit Editor(int modo)
    {
        // The mode goes first, before the article table is opened and the break-down prepared, so
        // that both start under it.
        FijarModo(modo);
        tabla.setDatabaseName(DirDatos);
        tabla.setTableName(QStringLiteral("ARTICULO"));
        tabla.setIndexName(QStringLiteral("CODIGO"));
        tabla.open();
        desglose.Preparar();
    }
    // Holds a stored article and loads its break-down.
    void Editar(const QString &codigo)
    {
        // A missing article is reported without stopping the test, so a wrong code shows up here
        // first.
        EXPECT_TRUE(tabla.findKey({codigo}));
        EditarConEspera(tabla);
        // Remembers the code the rows are stored under. It is set before loading, and it keeps the
        // old code if the field is changed later, so that storing can find the rows to move.
        desglose.CodigoRecordado = codigo;
        desglose.CargarDesglose();
    }
    void Insertar(const QString &codigo = QString())
    {
        tabla.append();
        tabla.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
        // A new article has no rows of its own yet, so no earlier code may stay remembered from an
        // article edited before.
        desglose.CodigoRecordado.clear();
        desglose.CargarDesglose();
    }
    void Aceptar()
    {
        // The storing of the article is passed in as a function, so the break-down can run it
        // inside its own group and write the rows with it: both stay or neither does.
        desglose.GrabarConDesglose([this] { GrabarConBloqueo(tabla); });
    }
    QString Campo(const char *nombre)
    {
        return tabla.fieldByName(QString::fromLatin1(nombre)).asString();
    }
    void FijarCodigo(const QString &codigo)
    {
        tabla.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
    }

    // dm and tabla come before the break-down, which is built on references to them: they must
    // exist first and be destroyed after it.
    TDM1 dm;
    TEdTable tabla;
    ::TDesgloseArticulo desglose{tabla, dm};
};

// The fixture bears the name of the class under test and hides it inside this namespace; the
// leading :: in Editor picks the global one.
class TDesgloseArticulo : public ::testing::Test {
protected:
    TDesgloseArticulo()
    {
        // Called at both ends of a test, so that nothing held for one temporary root is carried
        // over to the next.
        LiberarTablaRed();
        stock::CrearTablas();
    }
    ~TDesgloseArticulo() override { LiberarTablaRed(); }

    RaizDePrueba raiz_;
    // The date is fixed at 4 May 2026: new batches take it as their expiry, and it decides which
    // batches have expired.
    RelojFijo reloj_{QDateTime(QDate(2026, 5, 4), QTime(12, 0))};
};

TEST_F(TDesgloseArticulo, ANewArticleShowsTheGenericSizeColourOrBatchTicked)
{
    struct Caso {
        int modo;
        // Modes: 1 sizes, 2 colours, 3 both, 4 batches. In the first three, each size or colour
        // takes two columns, the stock and then the minimum; mode 3 adds a leading column for the
        // sizes.
        QStringList celdas;
    } casos[] = {
        {1, {"####|", "|", "|"}},
        {2, {"#######|(Genérico)", "|", "|"}},
        {3, {"|#######|(Genérico)", "||", "####||"}},
        {4, {"Lote|AA-0000", "Caducidad|01/01/1000", "Existencias|"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.modo);
        Editor e(c.modo);
        e.Insertar();
        EXPECT_EQ(Celdas(e.desglose.Rejilla), c.celdas);
        EXPECT_TRUE(e.desglose.Marcado());
        EXPECT_FALSE(e.desglose.StockEditable());
        // Batches have no row for a minimum, so the article's own field stays open in mode 4; in
        // the other modes it is a total of the grid.
        EXPECT_EQ(e.desglose.StockMinEditable(), c.modo == 4);
        // The cells are blank, yet the total written to the article is 0 and not an empty text.
        EXPECT_EQ(e.Campo("STOCK"), QStringLiteral("0"));
    }
}

TEST_F(TDesgloseArticulo, AnArticleWithoutBreakDownKeepsItsStockWhenTicked)
{
    stock::Articulo(QStringLiteral("CAMISA"), 7);
    // The plain row has a key of 11 blanks, 4 for the size and 7 for the colour, with a stock of 7
    // and a minimum of 2.
    stock::FilaTyC(QStringLiteral("CAMISA"), QString(11, u' '), 7, 2);
    stock::Articulo(QStringLiteral("LECHE"), 7);
    stock::FilaTrz(QStringLiteral("LECHE"), QString(), QDate(), 7);
    struct Caso {
        int modo;
        const char *codigo;
        QStringList celdas;
    } casos[] = {
        {1, "CAMISA", {"####|", "|", "7|2"}},
        {2, "CAMISA", {"#######|(Genérico)", "|", "7|2"}},
        {3, "CAMISA", {"|#######|(Genérico)", "||", "####|7|2"}},
        // The generic batch holds the stock it had: ticking does not empty STOCK.
        {4, "LECHE", {"Lote|AA-0000", "Caducidad|01/01/1000", "Existencias|7"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.modo);
        Editor e(c.modo);
        e.Editar(QString::fromLatin1(c.codigo));
        EXPECT_FALSE(e.desglose.Marcado());
        EXPECT_TRUE(e.desglose.StockEditable());
        EXPECT_EQ(e.Campo("STOCK"), QStringLiteral("7"));
        // The generic entry already shows the figures while unticked, so ticking has something to
        // total: 7 before and 7 after.
        EXPECT_EQ(Celdas(e.desglose.Rejilla), c.celdas);
        e.desglose.Marcar(true);
        EXPECT_EQ(e.Campo("STOCK"), QStringLiteral("7"));
        EXPECT_FALSE(e.desglose.StockEditable());
        // Gives up the record held in edit, so the next mode finds the article as it was stored.
        e.tabla.cancel();
    }
}

TEST_F(TDesgloseArticulo, AnArticleWithoutRowsLoadsAsItsPlainRowAndStoresIt)
{
    stock::Articulo(QStringLiteral("CAMISA"), 7);
    stock::Articulo(QStringLiteral("LECHE"), 5);
    for (int modo : {3, 4}) {
        SCOPED_TRACE(modo);
        Editor e(modo);
        const QString codigo = modo == 4 ? QStringLiteral("LECHE") : QStringLiteral("CAMISA");
        e.Editar(codigo);
        EXPECT_FALSE(e.desglose.Marcado());
        EXPECT_EQ(e.Campo("STOCK"), modo == 4 ? QStringLiteral("5") : QStringLiteral("7"));
        // Storing writes the row that was missing, taking the article's own stock: 7 under the
        // blank size and colour, or 5 under the blank batch.
        e.Aceptar();
        EXPECT_EQ(stock::Existencias(codigo),
                  modo == 4 ? QStringLiteral("5") : QStringLiteral("7"));
        EXPECT_EQ(modo == 4 ? stock::FilasTrz(codigo) : stock::FilasTyC(codigo),
                  modo == 4 ? QStringList{" =5"} : QStringList{"           =7"});
    }
    // An empty list means that no article's stock differs from the sum of its rows.
    EXPECT_EQ(stock::FilasQueNoSuman(), QStringList());
}

TEST_F(TDesgloseArticulo, SizesAndColoursSortByCodeAndTotalIntoStockAndMinimum)
{
    stock::Articulo(QStringLiteral("CAMISA"), 0);
    Editor e(3);
    e.Editar(QStringLiteral("CAMISA"));
    e.desglose.Marcar(true);
    // Sizes are padded to four characters and sorted, so M and L come back as "L   " and "M   ".
    e.desglose.AplicarTallas({QStringLiteral("M"), QStringLiteral("L")});
    // A colour code has seven characters with red in the lowest byte: 00000FF is shown as Rojo and
    // 0FF0000 as Azul. They sort as text, which puts red first.
    e.desglose.AplicarColores({QStringLiteral("0FF0000"), QStringLiteral("00000FF")});
    EXPECT_EQ(e.desglose.EnviarTallas(), (QStringList{"L   ", "M   "}));
    EXPECT_EQ(e.desglose.EnviarColores(), (QStringList{"00000FF", "0FF0000"}));
    // Row 2 is the first size, below the heading and the empty row. Columns 1 and 2 are the stock
    // and minimum of red, 3 and 4 those of blue.
    e.desglose.EscribirCelda(1, 2, QStringLiteral("2")); // L, red
    e.desglose.EscribirCelda(2, 2, QStringLiteral("1"));
    e.desglose.EscribirCelda(3, 3, QStringLiteral("3")); // M, blue
    e.desglose.EscribirCelda(4, 3, QStringLiteral("1"));
    // The stock becomes 2 + 3 = 5 and the minimum 1 + 1 = 2, with the blank cells adding nothing.
    EXPECT_EQ(e.Campo("STOCK"), QStringLiteral("5"));
    EXPECT_EQ(e.Campo("STOCKMIN"), QStringLiteral("2"));
    EXPECT_EQ(Celdas(e.desglose.Rejilla),
              (QStringList{"|00000FF|Rojo|0FF0000|Azul", "||||", "L   |2|1||", "M   |||3|1"}));
    // The whole grid is stored, two sizes by two colours. The pairs left blank become rows with 0,
    // which is why the reloaded grid shows 0 where this one shows nothing.
    e.Aceptar();
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA")),
              (QStringList{"L   00000FF=2", "L   0FF0000=0", "M   00000FF=0", "M   0FF0000=3"}));
    EXPECT_EQ(stock::Existencias(QStringLiteral("CAMISA")), QStringLiteral("5"));

    // Loaded again as stored.
    Editor otra(3);
    otra.Editar(QStringLiteral("CAMISA"));
    EXPECT_TRUE(otra.desglose.Marcado());
    EXPECT_EQ(Celdas(otra.desglose.Rejilla),
              (QStringList{"|00000FF|Rojo|0FF0000|Azul", "||||", "L   |2|1|0|0", "M   |0|0|3|1"}));
}

TEST_F(TDesgloseArticulo, ColoursLoadFromTheTablesAndFromTheClipboard)
{
    // Rows kept by size and colour before the company dropped its sizes: each lands on its colour,
    // the rows of one colour adding up.
    stock::Articulo(QStringLiteral("CAMISA"), 7);
    // The key is the size in 4 characters and the colour in 7. With colours alone in use the size
    // is disregarded, so the two 0FF0000 rows meet: 2 + 1 = 3 in stock and 1 + 1 = 2 as minimum.
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   0FF0000"), 2, 1);
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("####00000FF"), 4);
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("L   0FF0000"), 1, 1);
    const QStringList celdas{"00000FF|Rojo|0FF0000|Azul", "|||", "4|0|3|2"};
    Editor e(2);
    // These lines come from the stored rows and not from the grid, so the two rows of one colour
    // are still apart. They follow the key, with "####" ahead of the letters.
    const QStringList lineas = LineasPortapapeles(e.dm, QStringLiteral("CAMISA"));
    EXPECT_EQ(lineas, (QStringList{"TYC1=####00000FF;4;0", "TYC2=L   0FF0000;1;1",
                                   "TYC3=M   0FF0000;2;1"}));
    e.Editar(QStringLiteral("CAMISA"));
    EXPECT_TRUE(e.desglose.Marcado());
    EXPECT_EQ(Celdas(e.desglose.Rejilla), celdas);
    EXPECT_EQ(e.desglose.EnviarColores(), (QStringList{"00000FF", "0FF0000"}));
    EXPECT_EQ(e.Campo("STOCK"), QStringLiteral("7"));
    EXPECT_EQ(e.Campo("STOCKMIN"), QStringLiteral("2"));
    // Storing replaces the three old rows by one per colour under the generic size "####";
    // otherwise the old sizes would be counted again beside them.
    e.Aceptar();
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA")),
              (QStringList{"####00000FF=4", "####0FF0000=3"}));

    // The same lines pasted from the articles browse into a new article.
    e.desglose.Pegando = true;
    // While Pegando is set, loading takes the break-down from this text and not from the tables.
    // The lines before the TYC ones belong to the article itself.
    e.desglose.TextoPegado = QStringLiteral("EURO=True\r\nCODIGO=CAMISA\r\nSTOCK=7\r\n") +
                             lineas.join(QStringLiteral("\r\n"));
    e.Insertar(QStringLiteral("COPIA"));
    // Switched off straight after loading, so that a later load reads the tables again.
    e.desglose.Pegando = false;
    EXPECT_TRUE(e.desglose.Marcado());
    // The pasted lines add up by colour just as the stored rows did, so the grid is the same.
    EXPECT_EQ(Celdas(e.desglose.Rejilla), celdas);
    EXPECT_EQ(e.Campo("STOCK"), QStringLiteral("7"));
    e.Aceptar();
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("COPIA")),
              (QStringList{"####00000FF=4", "####0FF0000=3"}));
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA")),
              (QStringList{"####00000FF=4", "####0FF0000=3"}));
    EXPECT_EQ(stock::FilasQueNoSuman(), QStringList());
}

TEST_F(TDesgloseArticulo, AplicarTallasKeepsTheFiguresOfTheSizesThatStay)
{
    stock::Articulo(QStringLiteral("CAMISA"), 9);
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("L   #######"), 4, 1);
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   #######"), 5, 2);
    Editor e(1);
    e.Editar(QStringLiteral("CAMISA"));
    EXPECT_EQ(Celdas(e.desglose.Rejilla), (QStringList{"L   ||M   |", "|||", "4|1|5|2"}));
    // M stays with its 5 and 2 although it changes column; L goes, while S and XL come in blank.
    // The total therefore drops from 9 to 5.
    e.desglose.AplicarTallas({QStringLiteral("XL"), QStringLiteral("M"), QStringLiteral("S")});
    EXPECT_EQ(Celdas(e.desglose.Rejilla), (QStringList{"M   ||S   ||XL  |", "|||||", "5|2||||"}));
    EXPECT_EQ(e.Campo("STOCK"), QStringLiteral("5"));
    // The only size replaced: its place is reused, its figures gone.
    e.desglose.AplicarTallas({QStringLiteral("S")});
    EXPECT_EQ(Celdas(e.desglose.Rejilla), (QStringList{"S   |", "|", "|"}));
    e.desglose.AplicarTallas({QStringLiteral("XS")});
    EXPECT_EQ(Celdas(e.desglose.Rejilla), (QStringList{"XS  |", "|", "|"}));
    // No size at all: the generic one.
    e.desglose.AplicarTallas({});
    EXPECT_EQ(Celdas(e.desglose.Rejilla), (QStringList{"####|", "|", "|"}));
    // Releases the article without storing, since the changes were wanted in the grid only.
    e.tabla.cancel();

    Editor c(2);
    c.Insertar(QStringLiteral("PANTALON"));
    // Only the first seven characters are the code, and the name is worked out from it, so the
    // text after 0FF0000 is dropped. A colour without a known name shows its code in brackets.
    c.desglose.AplicarColores(
        {QStringLiteral("0FF0000Azul de la lista"), QStringLiteral("0123456")});
    EXPECT_EQ(Celdas(c.desglose.Rejilla),
              (QStringList{"0123456|(0123456)|0FF0000|Azul", "|||", "|||"}));
}

TEST_F(TDesgloseArticulo, ACodeChangeMovesTheRowsAndUntickingLeavesOnePlainRow)
{
    for (int modo : {1, 4}) {
        SCOPED_TRACE(modo);
        // Each mode works in a root of its own, or the B1 stored in the first pass would still be
        // there in the second.
        RaizDePrueba raiz;
        stock::CrearTablas();
        stock::Articulo(QStringLiteral("A1"), 5);
        if (modo == 4) {
            stock::FilaTrz(QStringLiteral("A1"), QStringLiteral("L1"), QDate(2027, 1, 1), 2);
            stock::FilaTrz(QStringLiteral("A1"), QStringLiteral("L2"), QDate(2027, 2, 1), 3);
        } else {
            stock::FilaTyC(QStringLiteral("A1"), QStringLiteral("L   #######"), 2);
            stock::FilaTyC(QStringLiteral("A1"), QStringLiteral("M   #######"), 3);
        }
        {
            Editor e(modo);
            e.Editar(QStringLiteral("A1"));
            // The field changes after loading, so the remembered code is still A1 and the rows
            // have to move to B1 with the article.
            e.FijarCodigo(QStringLiteral("B1"));
            e.Aceptar();
        }
        const auto filas = [modo](const char *c) {
            return modo == 4 ? stock::FilasTrz(QString::fromLatin1(c))
                             : stock::FilasTyC(QString::fromLatin1(c));
        };
        // Moved and not copied: nothing may remain under the old code.
        EXPECT_EQ(filas("A1"), QStringList());
        EXPECT_EQ(filas("B1"), modo == 4 ? (QStringList{"L1 01/01/2027=2", "L2 01/02/2027=3"})
                                         : (QStringList{"L   #######=2", "M   #######=3"}));
        {
            Editor e(modo);
            e.Editar(QStringLiteral("B1"));
            // Unticked before the stock is typed, because a ticked article's STOCK is the total of
            // its rows. The 8 then replaces the 2 + 3 and becomes the single plain row.
            e.desglose.Marcar(false);
            e.tabla.fieldByName(QStringLiteral("STOCK")).setAsFloat(8);
            e.Aceptar();
        }
        EXPECT_EQ(filas("B1"), modo == 4 ? QStringList{" =8"} : QStringList{"           =8"});
        EXPECT_EQ(stock::FilasQueNoSuman(), QStringList());
        // Called before this pass's temporary root goes out of scope.
        LiberarTablaRed();
    }
}

TEST_F(TDesgloseArticulo, ExpiredBatchesWithoutStockGoOnYesButTheGreatestStays)
{
    stock::Articulo(QStringLiteral("LECHE"), 4);
    // On 4 May 2026 this is the one batch both expired and empty. AA-0002 has expired but holds 4,
    // and AA-0003 is empty but lasts until December.
    stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("AA-0001"), QDate(2026, 1, 1), 0);
    stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("AA-0002"), QDate(2026, 2, 1), 4);
    stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("AA-0003"), QDate(2026, 12, 1), 0);
    {
        // Stands in for the user: it answers yes to the questions and keeps their texts.
        stock::CapturaPreguntas preguntas(true);
        Editor e(4);
        e.Editar(QStringLiteral("LECHE"));
        e.Aceptar();
        EXPECT_EQ(preguntas.textos,
                  QStringList{QStringLiteral(
                      "Hay lotes caducados que no tienen existencias.\r\r¿Desea eliminarlos?")});
    }
    EXPECT_EQ(stock::FilasTrz(QStringLiteral("LECHE")),
              (QStringList{"AA-0002 01/02/2026=4", "AA-0003 01/12/2026=0"}));

    // The greatest batch stays even when it expired without stock; No keeps them all.
    stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("AA-0000"), QDate(2026, 3, 1), 0);
    // From 1 January 2027 AA-0003 has expired as well, so it is now kept only for being the
    // greatest batch.
    RelojFijo despues(QDateTime(QDate(2027, 1, 1), QTime(12, 0)));
    // The No comes first because it changes nothing, which leaves the same rows for the Yes. After
    // both, AA-0000 is the one that has gone.
    for (bool si : {false, true}) {
        stock::CapturaPreguntas preguntas(si);
        Editor e(4);
        e.Editar(QStringLiteral("LECHE"));
        e.Aceptar();
        EXPECT_EQ(preguntas.textos.size(), 1);
    }
    EXPECT_EQ(stock::FilasTrz(QStringLiteral("LECHE")),
              (QStringList{"AA-0002 01/02/2026=4", "AA-0003 01/12/2026=0"}));
}

TEST_F(TDesgloseArticulo, BatchGridEditing)
{
    stock::Articulo(QStringLiteral("LECHE"), 6);
    stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("AA-0009"), QDate(2026, 9, 1), 4);
    stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("AA-0002"), QDate(2026, 6, 1), 2);
    stock::CapturaPreguntas mensajes(true);
    Editor e(4);
    e.Editar(QStringLiteral("LECHE"));
    // Loaded in expiry order.
    EXPECT_EQ(Celdas(e.desglose.Rejilla),
              (QStringList{"Lote|AA-0002|AA-0009", "Caducidad|01/06/2026|01/09/2026",
                           "Existencias|2|4"}));
    // The new batch takes the greatest code plus one, with the carry: AA-0009 gives AA-0010.
    e.desglose.NuevoLote();
    // Column 0 holds the headings, so the third batch stands in column 3, and the grid moves
    // there.
    EXPECT_EQ(e.desglose.Rejilla.Columna, 3);
    EXPECT_EQ(Celdas(e.desglose.Rejilla)[0], QStringLiteral("Lote|AA-0002|AA-0009|AA-0010"));
    // The proposed expiry is today by the fixed clock.
    EXPECT_EQ(e.desglose.Rejilla.Celda(3, 1), QStringLiteral("04/05/2026"));
    // The decimal sign is the comma, and the total follows at once: 2 + 4 + 1,5 = 7,5.
    e.desglose.EscribirCelda(3, 2, QStringLiteral("1,5"));
    EXPECT_EQ(e.Campo("STOCK"), QStringLiteral("7,5"));
    // A blank batch gets the next one; a bad expiry is reported and becomes the generic one.
    e.desglose.EscribirCelda(3, 0, QStringLiteral("  "));
    // The column being written does not count towards the greatest code, so the answer is AA-0010
    // again and not AA-0011.
    EXPECT_EQ(e.desglose.Rejilla.Celda(3, 0), QStringLiteral("AA-0010"));
    e.desglose.EscribirCelda(3, 1, QStringLiteral("31/02/2026"));
    EXPECT_EQ(mensajes.textos, QStringList{QStringLiteral("Fecha errónea")});
    EXPECT_EQ(e.desglose.Rejilla.Celda(3, 1), QStringLiteral("01/01/1000"));
    // Typed batches are trimmed and put in capitals before they are kept.
    e.desglose.EscribirCelda(3, 0, QStringLiteral(" l7 "));
    EXPECT_EQ(e.desglose.Rejilla.Celda(3, 0), QStringLiteral("L7"));

    // Wrong batches keep the editor open on the offending column.
    e.desglose.EscribirCelda(3, 0, QStringLiteral("AA-0002"));
    EXPECT_TRUE(e.desglose.HayLoteIncorrecto());
    EXPECT_EQ(mensajes.textos.last(), QStringLiteral("Lote duplicado."));
    // Of the two equal batches, in columns 1 and 3, the later one is pointed out.
    EXPECT_EQ(e.desglose.Rejilla.Columna, 3);
    e.desglose.EscribirCelda(3, 0, QStringLiteral("L7"));
    // Written straight into the grid, because EscribirCelda would fill a blank batch with the next
    // code and the empty case could not arise.
    e.desglose.Rejilla.FijarCelda(2, 0, QString());
    EXPECT_TRUE(e.desglose.HayLoteIncorrecto());
    EXPECT_EQ(mensajes.textos.last(), QStringLiteral("Lote vacío."));
    EXPECT_EQ(e.desglose.Rejilla.Columna, 2);
    e.desglose.Rejilla.FijarCelda(2, 0, QStringLiteral("AA-0009"));
    EXPECT_FALSE(e.desglose.HayLoteIncorrecto());

    // Removing a batch totals again; the last one left is reset instead.
    e.desglose.Rejilla.Columna = 2;
    e.desglose.EliminarLote();
    EXPECT_EQ(e.Campo("STOCK"), QStringLiteral("3,5"));
    e.desglose.EliminarLote();
    // This call finds a single batch left. The grid keeps at least one, so it goes back to the
    // generic batch with no stock.
    e.desglose.EliminarLote();
    EXPECT_EQ(Celdas(e.desglose.Rejilla),
              (QStringList{"Lote|AA-0000", "Caducidad|01/01/1000", "Existencias|"}));
    EXPECT_EQ(e.Campo("STOCK"), QStringLiteral("0"));
    e.tabla.cancel();
}

TEST_F(TDesgloseArticulo, RowsTakeTheCodeTheArticleIsFinallyStoredWith)
{
    // The editor proposed P0002; another workstation stored it (with its rows) meanwhile.
    stock::Articulo(QStringLiteral("P0001"), 1);
    stock::Articulo(QStringLiteral("P0002"), 4);
    stock::FilaTyC(QStringLiteral("P0002"), QStringLiteral("M   #######"), 4);
    // Catches the messages raised while storing, so that none waits for a user.
    stock::CapturaPreguntas avisos(true);
    Editor e(1);
    // P0002 is already taken, so storing has to give the new article the next code, P0003.
    e.Insertar(QStringLiteral("P0002"));
    e.desglose.AplicarTallas({QStringLiteral("S")});
    e.desglose.EscribirCelda(0, 2, QStringLiteral("6"));
    e.Aceptar();
    EXPECT_TRUE(e.tabla.Renumerado());
    EXPECT_EQ(e.Campo("CODIGO"), QStringLiteral("P0003"));
    // The rows must be written with the code known after the article is stored. With the proposed
    // one, the 6 of size S would land among the rows of the other P0002.
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("P0003")), QStringList{"S   #######=6"});
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("P0002")), QStringList{"M   #######=4"});
    EXPECT_EQ(stock::Existencias(QStringLiteral("P0003")), QStringLiteral("6"));
    EXPECT_EQ(stock::FilasQueNoSuman(), QStringList());
}

TEST_F(TDesgloseArticulo, CodesSharingThirteenCharactersNeverTouchEachOthersBatches)
{
    // Fourteen characters each, differing in the last one, so a comparison cut at thirteen would
    // take one article for the other.
    const QString a = QStringLiteral("ABCDEFGHIJKLM1"), b = QStringLiteral("ABCDEFGHIJKLM2");
    // Also fourteen long, a leading character 0xFF and the thirteen shared ones. It is not the
    // code of either article, so its row must come through untouched.
    const QString marca =
        QString(QChar(0xFF)) + QStringLiteral("ABCDEFGHIJKLM"); // left by an old save
    stock::Articulo(a, 3);
    stock::FilaTrz(a, QStringLiteral("L1"), QDate(2027, 1, 1), 3);
    stock::Articulo(b, 7);
    stock::FilaTrz(b, QStringLiteral("L1"), QDate(2027, 1, 1), 7);
    stock::FilaTrz(marca, QStringLiteral("L9"), QDate(2027, 1, 1), 9);
    {
        Editor e(4);
        e.Editar(a);
        // The batch after L1 is L2, dated 4 May 2026, and it stands in column 2. Listed by expiry
        // it comes before L1, which lasts until 2027.
        e.desglose.NuevoLote();
        e.desglose.EscribirCelda(2, 2, QStringLiteral("2"));
        e.Aceptar();
    }
    {
        Editor e(4);
        e.Editar(b);
        // The only batch of b is reset and not removed, so b keeps one generic row with 0.
        e.desglose.EliminarLote();
        e.Aceptar();
    }
    EXPECT_EQ(stock::FilasTrz(a), (QStringList{"L2 04/05/2026=2", "L1 01/01/2027=3"}));
    EXPECT_EQ(stock::FilasTrz(b), (QStringList{"AA-0000 01/01/1000=0"}));
    EXPECT_EQ(stock::FilasTrz(marca), (QStringList{"L9 01/01/2027=9"}));
    EXPECT_EQ(stock::FilasQueNoSuman(), QStringList());
}

TEST_F(TDesgloseArticulo, ACancelledWaitForARowLeavesTheArticleAndItsRowsAsTheyWere)
{
    stock::Articulo(QStringLiteral("CAMISA"), 9);
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("L   #######"), 4);
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   #######"), 5);
    db::Table otro; // another desk holds a row
    stock::Abrir(otro, QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
    // The key is the code padded to 14 characters, then 4 for the size and 7 for the colour. It
    // has to match exactly for the M row to be the one held.
    ASSERT_TRUE(otro.findKey({QStringLiteral("CAMISA        M   #######")}));
    otro.edit();
    // A wait that gives up at the first pause, as if the user had cancelled it.
    class Cancela final : public TEsperaBloqueo {
    public:
        void Mostrar(const QString &) override {}
        bool Pausa(int) override { return true; }
    };
    // The replacement applies to the whole process, so the previous factory is kept and put back
    // after the attempt.
    const TFabricaEspera anterior = FijarFabricaEspera([] { return std::make_unique<Cancela>(); });
    Editor e(1);
    e.Editar(QStringLiteral("CAMISA"));
    // Both sizes change, 4 and 5 each becoming 1, but just the M row is held elsewhere. The L row,
    // free to be written, must go back to 4 along with the article.
    e.desglose.EscribirCelda(0, 2, QStringLiteral("1"));
    e.desglose.EscribirCelda(2, 2, QStringLiteral("1"));
    EXPECT_EQ(e.Campo("STOCK"), QStringLiteral("2"));
    try {
        e.Aceptar();
        // Reached only if storing succeeds, which would mean that the held row was ignored.
        ADD_FAILURE() << "the cancelled wait did not fail";
    } catch (const db::EngineError &ex) {
        EXPECT_EQ(ex.code(), db::ErrorCode::RecordLocked);
    }
    FijarFabricaEspera(anterior);
    // The other desk lets its row go before the stored figures are read.
    otro.cancel();
    EXPECT_EQ(stock::Existencias(QStringLiteral("CAMISA")), QStringLiteral("9"));
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA")),
              (QStringList{"L   #######=4", "M   #######=5"}));
    // The failure must not leave the rows' table open behind it.
    EXPECT_FALSE(e.dm.TablaTyC.isOpen());
}

TEST_F(TDesgloseArticulo, DeletingTheArticleDeletesItsRowsAndNoOtherArticles)
{
    stock::Articulo(QStringLiteral("CAMISA"), 9);
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("L   #######"), 4);
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   #######"), 5);
    // This code begins with the whole of the other one, so a delete that matched by the start of
    // the key would take its row too.
    stock::Articulo(QStringLiteral("CAMISA2"), 1);
    stock::FilaTyC(QStringLiteral("CAMISA2"), QStringLiteral("L   #######"), 1);
    Editor e(1);
    e.Editar(QStringLiteral("CAMISA"));
    // As with storing, the deletion of the article is passed in and runs in one group with that of
    // its rows.
    e.desglose.BorrarConDesglose([&] { BorrarConEspera(e.tabla); });
    EXPECT_EQ(stock::Existencias(QStringLiteral("CAMISA")), QStringLiteral("(no existe)"));
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA")), QStringList());
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA2")), QStringList{"L   #######=1"});
    // A delete that fails after the article was deleted goes back whole.
    ASSERT_TRUE(e.tabla.findKey({QStringLiteral("CAMISA2")}));
    EXPECT_THROW(e.desglose.BorrarConDesglose([&] {
        BorrarConEspera(e.tabla);
        // Thrown once the article has been deleted inside the group, so the undoing covers a
        // deletion already made and the exception still reaches the caller.
        throw std::runtime_error("no");
    }),
                 std::runtime_error);
    EXPECT_EQ(stock::Existencias(QStringLiteral("CAMISA2")), QStringLiteral("1"));
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA2")), QStringList{"L   #######=1"});
}

TEST_F(TDesgloseArticulo, ABreakDownCopiedFromOneArticleIsPastedIntoANewOne)
{
    for (int modo : {3, 4}) {
        SCOPED_TRACE(modo);
        RaizDePrueba raiz;
        stock::CrearTablas();
        stock::Articulo(QStringLiteral("ORIGEN"), 9);
        if (modo == 4) {
            // Added with the later batch first: the clipboard lines keep this order, while the
            // pasted article lists its batches by expiry.
            stock::FilaTrz(QStringLiteral("ORIGEN"), QStringLiteral("L2"), QDate(2027, 2, 1), 4);
            stock::FilaTrz(QStringLiteral("ORIGEN"), QStringLiteral("L1"), QDate(2027, 1, 1), 5);
        } else {
            stock::FilaTyC(QStringLiteral("ORIGEN"), QStringLiteral("L   00000FF"), 2, 1);
            stock::FilaTyC(QStringLiteral("ORIGEN"), QStringLiteral("M   00000FF"), 3);
            stock::FilaTyC(QStringLiteral("ORIGEN"), QStringLiteral("M   0FF0000"), 4, 2);
        }
        Editor e(modo);
        // Taken from the stored rows of ORIGEN, without loading that article into the editor.
        const QStringList lineas = LineasPortapapeles(e.dm, QStringLiteral("ORIGEN"));
        EXPECT_EQ(lineas, modo == 4 ? (QStringList{"TRZ1=ORIGEN;L2;01/02/2027;4",
                                                   "TRZ2=ORIGEN;L1;01/01/2027;5"})
                                    : (QStringList{"TYC1=L   00000FF;2;1", "TYC2=M   00000FF;3;0",
                                                   "TYC3=M   0FF0000;4;2"}));
        e.desglose.Pegando = true;
        e.desglose.TextoPegado = QStringLiteral("EURO=True\r\nCODIGO=ORIGEN\r\nSTOCK=9\r\n") +
                                 lineas.join(QStringLiteral("\r\n"));
        // The text carries the code ORIGEN, in the batch lines too, but the rows have to be stored
        // under the new article's COPIA.
        e.Insertar(QStringLiteral("COPIA"));
        e.desglose.Pegando = false;
        EXPECT_TRUE(e.desglose.Marcado());
        EXPECT_EQ(e.Campo("STOCK"), QStringLiteral("9"));
        e.Aceptar();
        // Three pairs were copied but four rows are stored: the grid crosses two sizes with two
        // colours, and the missing pair, L with 0FF0000, is written with 0.
        EXPECT_EQ(modo == 4 ? stock::FilasTrz(QStringLiteral("COPIA"))
                            : stock::FilasTyC(QStringLiteral("COPIA")),
                  modo == 4 ? (QStringList{"L1 01/01/2027=5", "L2 01/02/2027=4"})
                            : (QStringList{"L   00000FF=2", "L   0FF0000=0", "M   00000FF=3",
                                           "M   0FF0000=4"}));
        EXPECT_EQ(stock::FilasQueNoSuman(), QStringList());
        LiberarTablaRed();
    }
}

} // namespace
