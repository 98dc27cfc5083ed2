// The checks of a lines grid before a document is stored: each grid, the message it stops at and
// the cell it points to.
#include "documents/lineasdoc.h"

#include "documentos_prueba.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"

#include "core/dm1.h"
#include "core/estado.h"

#include <gtest/gtest.h>

using namespace docprueba;

namespace {

// Rows of the grid as "code|description|qty|price|discount|VAT" (with batches: "code|description|
// batch|expiry|qty|price|discount|VAT").
TFilasTexto Rejilla(const QStringList &filas)
{
    // Cell 0 is put in front of the text's own fields, so the first field is column 1.
    // "A|Tornillo|2|1,5|0|21" gives seven cells: code in 1, description in 2, quantity in 3, price
    // in 4, discount in 5 and VAT in 6. The columns expected in the cases count this way.
    TFilasTexto r;
    for (const QString &f : filas)
        r.append(QStringList{QString()} + f.split(u'|'));
    return r;
}

// A refused case is compared by its message and cell, an accepted one by its rows afterwards; the
// fields that do not apply to a case stay empty.
struct CasoValidar {
    const char *por;
    QStringList filas;
    bool aceptado;
    const char *mensaje; // its first line
    // Row first, counted from 0, then column, counted from 1: {1, 3} is the quantity of the second
    // row.
    TCeldaRejilla celda;
    QStringList despues; // the rows afterwards, when accepted
};

} // namespace

TEST(ValidarLineas, StopsAtTheFirstFaultyCellWithItsMessage)
{
    RaizDePrueba raiz;
    Configurar(Ninguno);
    // Five bars split into six empty fields, as many as a filled row has without batches.
    const QString vacia = QStringLiteral("|||||");
    // A single empty row stays, while blank rows after a filled one are removed, also when their
    // cells hold spaces. The price decides what a row is: with one, description, quantity,
    // discount and VAT are required; without one the row is a comment, so "|Nota|5||10|21" loses
    // its 5, 10 and 21, and "A||2||0|21" keeps just its code.
    const CasoValidar casos[] = {
        {"the only row empty is kept and accepted", {vacia}, true, "", {}, {vacia}},
        {"trailing empty rows go",
         {QStringLiteral("A|Tornillo|2|1,5|0|21"), vacia, QStringLiteral("  | | |  | | ")},
         true,
         "",
         {},
         {QStringLiteral("A|Tornillo|2|1,5|0|21")}},
        {"a priced row without description",
         {QStringLiteral("A||2|1,5|0|21")},
         false,
         "Concepto omitido.",
         {0, 2},
         {}},
        {"a price without quantity",
         {QStringLiteral("A|Tornillo||1,5|0|21")},
         false,
         "Cantidad omitida.",
         {0, 3},
         {}},
        {"a price without discount",
         {QStringLiteral("A|Tornillo|2|1,5||21")},
         false,
         "Descuento omitido.",
         {0, 5},
         {}},
        {"a price without VAT",
         {QStringLiteral("A|Tornillo|2|1,5|0|")},
         false,
         "IVA omitido.",
         {0, 6},
         {}},
        {"a fault in the second row after a good first",
         {QStringLiteral("A|Tornillo|2|1,5|0|21"), QStringLiteral("|Portes||3|0|21")},
         false,
         "Cantidad omitida.",
         {1, 3},
         {}},
        {"a row without price is a comment: its numbers emptied",
         {QStringLiteral("|Nota|5||10|21"), QStringLiteral("B|Tuerca|1|0,2|0|21")},
         true,
         "",
         {},
         {QStringLiteral("|Nota||||"), QStringLiteral("B|Tuerca|1|0,2|0|21")}},
        {"no description and no price: a blank comment, accepted",
         {QStringLiteral("A||2||0|21")},
         true,
         "",
         {},
         {QStringLiteral("A|||||")}},
    };
    for (const CasoValidar &c : casos) {
        SCOPED_TRACE(c.por);
        // A new capture for each grid, so the counts below belong to this case alone.
        pruebas::CapturaMensajes mensajes;
        // Not const: the check edits the rows it is given, and an accepted case compares those
        // edited rows.
        TFilasTexto filas = Rejilla(c.filas);
        TCeldaRejilla celda;
        EXPECT_EQ(ValidarLineas(filas, &celda), c.aceptado);
        if (c.aceptado) {
            EXPECT_TRUE(mensajes.textos.isEmpty());
            EXPECT_EQ(filas, Rejilla(c.despues));
        } else {
            // ASSERT, since the lines below read the first text and the first request; with none
            // captured they would index an empty list.
            ASSERT_EQ(mensajes.textos.size(), 1);
            EXPECT_TRUE(mensajes.textos[0].startsWith(QString::fromUtf8(c.mensaje)))
                << mensajes.textos[0].toStdString();
            EXPECT_EQ(mensajes.peticiones[0].tipo, mtError);
            EXPECT_EQ(celda, c.celda);
        }
    }
}

TEST(NormalizarLineaComentario, EmptiesTheNumbersAndTheSizeColourOrBatchCells)
{
    RaizDePrueba raiz;
    struct Caso {
        Modo modo;
        const char *fila, *despues;
    };
    // A comment's size and colour cells become blanks of fixed width, four and seven characters,
    // while batch and expiry become empty. The last row has a price, 2, and so comes out as it
    // went in even when forced.
    const Caso casos[] = {
        {Tallas, "|Nota|M|0FF0000|5||1|21", "|Nota|    |       ||||"},
        {Lotes, "|Nota|L1|01/03/2030|5||1|21", "|Nota||||||"},
        {Ninguno, "|Nota|5||1|21", "|Nota||||"},
        {Ninguno, "A|Con precio|5|2|1|21", "A|Con precio|5|2|1|21"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.fila);
        // The mode is set before the row is normalised, because it decides which columns hold the
        // numbers: the quantity is in column 3 without batches or sizes and in column 5 with them.
        Configurar(c.modo);
        TFilasTexto filas = Rejilla({QString::fromLatin1(c.fila)});
        NormalizarLineaComentario(filas, 0, false); // one row and no force: left alone
        EXPECT_EQ(filas, Rejilla({QString::fromLatin1(c.fila)}));
        // The call above changed nothing, so the same grid serves for the forced one.
        NormalizarLineaComentario(filas, 0, true);
        EXPECT_EQ(filas, Rejilla({QString::fromLatin1(c.despues)}));
    }
}

TEST(UltimaFilaVacia, OnlyBlankCellsFromColumnOneCount)
{
    // No rows at all counts as an empty last row, so a caller need not test for it first.
    EXPECT_TRUE(UltimaFilaVacia({}));
    // The "x" stands in column 0, which is not looked at, and a cell of spaces counts as blank.
    EXPECT_TRUE(UltimaFilaVacia({{QStringLiteral("x"), QStringLiteral("  "), QString()}}));
    EXPECT_FALSE(UltimaFilaVacia({{QString(), QString(), QStringLiteral("a")}}));
    // The last row decides: the blank one before it does not make the answer true.
    EXPECT_FALSE(UltimaFilaVacia(
        {{QString(), QString()}, {QString(), QString(), QString(), QStringLiteral("1")}}));
}

TEST(ComprobarLotes, ChecksBatchAndExpiryAgainstTheArticlesRows)
{
    RaizDePrueba raiz;
    TDM1 dm;
    // The global pointer is kept so that it can be put back before the local module is destroyed.
    TDM1 *anterior = DM1;
    DM1 = &dm;
    CrearTablas(Lotes);
    { // ART3 registered without batches
        db::Table t;
        AbrirEn(t, QStringLiteral("TRAZABIL"), QStringLiteral("CODIGO"));
        t.append();
        // ART3 gets a row with stock but neither batch nor expiry, so entering either for it is
        // refused. ART9 has no row at all, and its batch "ZZ" passes.
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("ART3"));
        t.fieldByName(QStringLiteral("STOCK")).setAsFloat(3);
        t.post();
    }
    struct Caso {
        const char *por;
        QStringList filas;
        // These two decide what an unknown batch means: "LX" is refused on a sale being inserted,
        // but accepted on a purchase or on a sale being changed.
        bool compra, insertando, aceptado;
        const char *mensaje;
        TCeldaRejilla celda;
        const char *caducidadDespues; // of the faulty row (or row 0)
    };
    const QString bien = QStringLiteral("ART1|Leche|L2|01/06/2030|1|1|0|4");
    // With batches the batch is column 3 and the expiry column 4. The wrong expiry is refused
    // although the check repairs it: 01/01/2030 becomes 01/06/2030 in the grid, and the cell
    // returned still points at it.
    const Caso casos[] = {
        {"good batches, a comment and an article without rows",
         {bien, QStringLiteral("|Nota||||||"), QStringLiteral("ART9|Otro|ZZ||1|1|0|4")},
         false,
         true,
         true,
         "",
         {},
         "01/06/2030"},
        {"a batch on an article without batches",
         {bien, QStringLiteral("ART3|Pan|X1||1|1|0|4")},
         false,
         true,
         false,
         "Debe suprimir un lote.\r\rEl artículo \"ART3\"",
         {1, 3},
         ""},
        {"an expiry on an article without batches",
         {QStringLiteral("ART3|Pan||01/01/2030|1|1|0|4")},
         false,
         true,
         false,
         "Debe suprimir una fecha de caducidad.",
         {0, 4},
         "01/01/2030"},
        {"a missing batch",
         {QStringLiteral("ART1|Leche||01/06/2030|1|1|0|4")},
         true,
         false,
         false,
         "Lote omitido.\r\rDebe especificar un lote para el artículo \"ART1\".",
         {0, 3},
         "01/06/2030"},
        {"a missing expiry",
         {QStringLiteral("ART1|Leche|L1||1|1|0|4")},
         true,
         false,
         false,
         "Fecha de caducidad omitida.",
         {0, 4},
         ""},
        {"a wrong expiry is corrected in the grid",
         {QStringLiteral("ART1|Leche|L2|01/01/2030|1|1|0|4")},
         true,
         true,
         false,
         "El lote \"L2\" del artículo \"ART1\" se ha introducido con una fecha de caducidad "
         "errónea.\rEl programa ha puesto la correcta.",
         {0, 4},
         "01/06/2030"},
        {"an unknown batch on a sale being inserted",
         {QStringLiteral("ART1|Leche|LX|01/01/2031|1|1|0|4")},
         false,
         true,
         false,
         "El lote \"LX\" no existe dentro del artículo \"ART1\".",
         {0, 3},
         "01/01/2031"},
        {"an unknown batch on a purchase",
         {QStringLiteral("ART1|Leche|LX|01/01/2031|1|1|0|4")},
         true,
         true,
         true,
         "",
         {},
         "01/01/2031"},
        {"an unknown batch on a sale being changed",
         {QStringLiteral("ART1|Leche|LX|01/01/2031|1|1|0|4")},
         false,
         false,
         true,
         "",
         {},
         "01/01/2031"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.por);
        pruebas::CapturaMensajes mensajes;
        TFilasTexto filas = Rejilla(c.filas);
        TCeldaRejilla celda;
        EXPECT_EQ(ComprobarLotes(filas, c.compra, c.insertando, &celda), c.aceptado);
        // The batch table must be closed again whether the grid was accepted or refused.
        EXPECT_FALSE(dm.TablaTrz.isOpen());
        // An accepted case leaves no faulty cell, so its row 0 is read instead. For the fault at
        // {1, 3} it is the second row's expiry that is compared.
        const qsizetype fila = c.aceptado ? 0 : c.celda.Fila;
        EXPECT_EQ(CeldaDe(filas, fila, 4), QString::fromLatin1(c.caducidadDespues));
        if (c.aceptado) {
            EXPECT_TRUE(mensajes.textos.isEmpty());
        } else {
            ASSERT_EQ(mensajes.textos.size(), 1);
            EXPECT_TRUE(mensajes.textos[0].startsWith(QString::fromUtf8(c.mensaje)))
                << mensajes.textos[0].toStdString();
            EXPECT_EQ(celda, c.celda);
        }
    }
    DM1 = anterior;
}
