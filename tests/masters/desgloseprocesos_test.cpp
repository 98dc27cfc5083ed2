// The break-down stored while other workstations work: a store killed at each of its writes leaves
// the article and its rows as they were, and a sale on another desk waits for the editor that
// holds the article instead of being overwritten by the grid's figures.
#include "masters/desglose.h"

#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/edtable.h"
#include "core/estado.h"
#include "core/reloj.h"
#include "tests/core/puesto_prueba.h"
#include "tests/core/raiz_prueba.h"
#include "tests/core/stock_prueba.h"
#include "tests/qt_printers.h"

#include "platform/db/table.h"

#include <gtest/gtest.h>

namespace {

using stock::FijarModo;

// CAMISA by sizes (mode 1) and LECHE by batches (mode 4), as the worker expects them.
void Datos(int modo)
{
    FijarModo(modo);
    stock::CrearTablas();
    // In both modes the rows add up to the article's stock of 10 (5+3+2 for the batches, 4+5+1 for
    // the sizes), so a row total that is off later comes from the store or the sale and not from
    // this data.
    if (modo == 4) {
        stock::Articulo(QStringLiteral("LECHE"), 10);
        stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("L1"), QDate(2027, 1, 1), 5);
        stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("L2"), QDate(2027, 2, 1), 3);
        stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("L3"), QDate(2027, 3, 1), 2);
    } else {
        stock::Articulo(QStringLiteral("CAMISA"), 10);
        stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("L   #######"), 4);
        stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   #######"), 5);
        stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("XL  #######"), 1);
    }
}

QStringList Filas(int modo)
{
    return modo == 4 ? stock::FilasTrz(QStringLiteral("LECHE"))
                     : stock::FilasTyC(QStringLiteral("CAMISA"));
}

QString Existencias(int modo)
{
    return stock::Existencias(modo == 4 ? QStringLiteral("LECHE") : QStringLiteral("CAMISA"));
}

// Opens the article table and the row table of the mode one after the other; an empty list from
// checkIndexes is the pass, and the table's name is printed with a failure.
void IndicesSanos(int modo)
{
    for (const char *t : {"ARTICULO", modo == 4 ? "TRAZABIL" : "TALLASYC"}) {
        db::Table tabla;
        stock::Abrir(tabla, QString::fromLatin1(t), QString());
        EXPECT_EQ(tabla.checkIndexes(), QStringList()) << t;
    }
}

const QString kWorker = QStringLiteral(MASTERSWORKER_PATH);

} // namespace

// The number of writes in a store is not written down here. The kill point moves up by one on each
// pass until the worker outlives it and answers "guardado", so every earlier write has been a kill
// point by then.
TEST(GrabarConDesglose, AStoreKilledAtAnyWriteLeavesTheArticleAndItsRowsAsTheyWere)
{
    for (int modo : {1, 4}) {
        const QStringList antes =
            modo == 4 ? QStringList{"L1 01/01/2027=5", "L2 01/02/2027=3", "L3 01/03/2027=2"}
                      : QStringList{"L   #######=4", "M   #######=5", "XL  #######=1"};
        // The full store changes, removes and adds a row in each mode: L1 or L and M get new
        // figures, L3 or XL goes, and L4 or S appears. The new stock is their sum, 7+50+3=60 or
        // 11+12+13=36.
        const QStringList despues =
            modo == 4 ? QStringList{"L4 " + FechaATexto(Hoy()) + "=7", "L1 01/01/2027=50",
                                    "L2 01/02/2027=3"}
                      : QStringList{"L   #######=11", "M   #######=12", "S   #######=13"};
        bool completo = false;
        // The limit stops the loop after nine kill points if the worker never finishes, and the
        // check after the loop then fails.
        for (int matarEn = 1; !completo && matarEn < 10; ++matarEn) {
            SCOPED_TRACE(
                QStringLiteral("mode %1, killed at write %2").arg(modo).arg(matarEn).toStdString());
            // A new root and new data on each pass keep what a killed store left behind out of the
            // next one.
            RaizDePrueba raiz;
            Datos(modo);
            Puesto puesto(kWorker, {QStringLiteral("guardar"), raiz.raiz(), QStringLiteral("00001"),
                                    QString::number(modo), QString::number(matarEn)});
            const QString linea = puesto.Linea();
            completo = linea == QStringLiteral("guardado");
            if (completo) {
                EXPECT_EQ(Filas(modo), despues);
                EXPECT_EQ(Existencias(modo),
                          modo == 4 ? QStringLiteral("60") : QStringLiteral("36"));
            } else {
                // Only the missing answer counts as a kill. Another reply, such as an error text,
                // fails here instead of passing for one.
                EXPECT_TRUE(linea.startsWith(QStringLiteral("<sin respuesta")))
                    << linea.toStdString();
                EXPECT_EQ(Filas(modo), antes);
                EXPECT_EQ(Existencias(modo), QStringLiteral("10"));
            }
            EXPECT_EQ(stock::FilasQueNoSuman(), QStringList());
            IndicesSanos(modo);
        }
        EXPECT_TRUE(completo) << "the store never ended";
    }
}

// This process plays the editor and the worker plays the sale. The worker's two answers, "espera"
// and "vendido", fix the order of the steps without timed waits.
TEST(GrabarConDesglose, ASaleOnAnotherDeskWaitsForTheEditorHoldingTheArticle)
{
    for (int modo : {1, 4}) {
        SCOPED_TRACE(modo);
        RaizDePrueba raiz;
        Datos(modo);
        TDM1 dm;
        TEdTable tabla;
        stock::Abrir(tabla, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        const QString codigo = modo == 4 ? QStringLiteral("LECHE") : QStringLiteral("CAMISA");
        ASSERT_TRUE(tabla.findKey({codigo}));
        // The article is taken before its rows are loaded and before the sale starts; taken later,
        // the sale could go through first and would have nothing to wait for.
        EditarConEspera(tabla);
        TDesgloseArticulo desglose(tabla, dm);
        desglose.Preparar();
        desglose.CodigoRecordado = codigo;
        desglose.CargarDesglose();

        Puesto venta(kWorker, {QStringLiteral("vender"), raiz.raiz(), QStringLiteral("00001"),
                               QString::number(modo)});
        // Reading this answer before touching the grid proves that the sale was already waiting
        // when the figures were typed and stored.
        EXPECT_EQ(venta.Linea(), QStringLiteral("espera"));
        // The shelf counted meanwhile: the figures typed into the grid.
        if (modo == 4) {
            // The first argument is the row and the second the column of the quantity: L1 goes
            // from 5 to 20 here, and M from 5 to 8 in the other mode.
            desglose.EscribirCelda(1, 2, QStringLiteral("20"));
        } else {
            desglose.EscribirCelda(2, 2, QStringLiteral("8"));
        }
        desglose.GrabarConDesglose([&] { GrabarConBloqueo(tabla); });
        EXPECT_EQ(venta.Linea(), QStringLiteral("vendido"));
        venta.Terminar();
        // The sale came after the count, not under it.
        EXPECT_EQ(Filas(modo),
                  modo == 4
                      ? (QStringList{"L1 01/01/2027=19", "L2 01/02/2027=3", "L3 01/03/2027=2"})
                      : (QStringList{"L   #######=4", "M   #######=7", "XL  #######=1"}));
        // The count gives 20+3+2=25 or 4+8+1=13, and the sale takes one unit off. A sale
        // overwritten by the grid would leave 25 or 13.
        EXPECT_EQ(Existencias(modo), modo == 4 ? QStringLiteral("24") : QStringLiteral("12"));
        EXPECT_EQ(stock::FilasQueNoSuman(), QStringList());
        LiberarTablaRed();
    }
}
