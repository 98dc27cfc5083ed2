// The instalment state of a document being edited: rebuilding on a new total, toggling paid
// marks, turning the document paid and unpaid under both settings of "Borrar plazos", loading and
// storing through the store, the currency switch, date cells and the title clicks.
#include "documents/plazos.h"

#include "core/estado.h"
#include "core/reloj.h"
#include "tests/comun/captura_mensajes.h"

#include <QMap>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Builds a row from its mark, date, description and amount. The mark "1" is the document's own
// row, an empty one is pending, "X" is an instalment paid by toggling it, and "A" is one created
// already paid.
TFilaPlazo F(const char *marca, const char *fecha, const char *concepto, const char *importe)
{
    return {QString::fromUtf8(marca), QString::fromUtf8(fecha), QString::fromUtf8(concepto),
            QString::fromUtf8(importe)};
}

QStringList Marcas(const TFilasPlazos &filas)
{
    QStringList t;
    for (const TFilaPlazo &f : filas)
        t << f.Marca;
    return t;
}

QStringList Importes(const TFilasPlazos &filas)
{
    QStringList t;
    for (const TFilaPlazo &f : filas)
        t << f.Importe;
    return t;
}

// PLAZOS kept in memory, by letter and number.
class AlmacenEnMemoria final : public TAlmacenPlazos {
public:
    // A document with nothing stored gives an empty list, because QMap::value returns a default
    // value for a missing key.
    TFilasPlazos CargarPlazosDocumento(QChar letra, const QString &numero) override
    {
        return filas.value(letra + numero);
    }
    void GuardarPlazosDocumento(const TFilasPlazos &f, bool enEuros, const QString &numeroNuevo,
                                const QString &numeroAnterior, QChar letra) override
    {
        // The old entry is removed before the new one is inserted. When the number has not changed
        // both keys are the same, and the opposite order would delete the rows just stored.
        filas.remove(letra + numeroAnterior);
        filas.insert(letra + numeroNuevo, f);
        euros = enEuros;
    }
    void BorrarPlazosDocumento(QChar letra, const QString &numero) override
    {
        filas.remove(letra + numero);
    }

    // The key joins the letter and the padded number, such as "F   2500007". Tests that look in
    // the map directly must write the spaces too.
    QMap<QString, TFilasPlazos> filas;
    bool euros = false;
};

// The fixture has the same name as the class it tests, so the latter has to be written
// ::TPlazosDocumento inside it. Each test starts with an unpaid document of 10/03/2025 whose three
// terms give three instalments.
class TPlazosDocumento : public ::testing::Test {
protected:
    // The two global settings are copied in the initialiser list, before the body changes them,
    // and the destructor restores them. Tests can therefore change either one without affecting
    // the next.
    TPlazosDocumento() : borrarPlazos_(BorrarPlazos), formatos_(FormatosPlazos)
    {
        BorrarPlazos = true;
        FormatosPlazos = {};
        plazos_.FormaPago = QStringLiteral("30/60/90 días");
        plazos_.Numero = QStringLiteral("   2500007");
        plazos_.Fecha = QStringLiteral("10/03/2025");
        plazos_.Iniciar(false, 1, true);
    }
    ~TPlazosDocumento() override
    {
        BorrarPlazos = borrarPlazos_;
        FormatosPlazos = formatos_;
    }

    // Fixes today as 12/03/2025, two days after the document's date. Inserted rows and rejected
    // dates must receive this day. It is declared before plazos_, so the clock is already fixed
    // when that object is built.
    RelojFijo reloj_{QDateTime(QDate(2025, 3, 12), QTime(9, 0))};
    bool borrarPlazos_;
    std::array<QString, 5> formatos_;
    AlmacenEnMemoria almacen_;
    ::TPlazosDocumento plazos_{0, &almacen_};
};

const QString kPregunta = QStringLiteral("Ahora el total adeudado es cero.\r\rEl documento quedará "
                                         "marcado como pagado y los asientos que reflejan los "
                                         "pagos se borrarán.");

TEST_F(TPlazosDocumento, ANewTotalRebuildsTheScheduleOnlyWhenItChanged)
{
    EXPECT_TRUE(plazos_.NuevoTotal(100));
    // Row 0 holds the document's total with its sign changed, and the instalments add up to
    // 100,00. The figures agree with dividing what remains by the instalments left: 100/3 gives
    // 33,33, then 66,67/2 gives 33,34, and 33,33 is left.
    EXPECT_EQ(Importes(plazos_.Filas()), (QStringList{"-100,00", "33,33", "33,34", "33,33"}));
    EXPECT_EQ(plazos_.Adeudado(), 100);
    EXPECT_EQ(plazos_.TextoAdeudado(), QStringLiteral("100,00 Euros"));
    EXPECT_EQ(plazos_.FilaActual(), 0);
    EXPECT_EQ(plazos_.ColumnaActual(), 1);

    // A hand-made change shows whether the rows were rebuilt. With the same total it must survive,
    // since rebuilding would overwrite the text.
    plazos_.Filas()[1].Concepto = QStringLiteral("tocado");
    EXPECT_FALSE(plazos_.NuevoTotal(100));
    EXPECT_EQ(plazos_.Filas()[1].Concepto, QStringLiteral("tocado"));

    EXPECT_TRUE(plazos_.NuevoTotal(90));
    EXPECT_EQ(Importes(plazos_.Filas()), (QStringList{"-90,00", "30,00", "30,00", "30,00"}));

    // Opening another document starts again from a kept total of 0.
    plazos_.Iniciar(false, 1, true);
    EXPECT_EQ(plazos_.Total(), 0);
    EXPECT_TRUE(plazos_.NuevoTotal(90));
}

TEST_F(TPlazosDocumento, HiddenEditorOrDisabledGridOnlyRecomputeTheOwedAmount)
{
    // With the form hidden no rows are built, so there is nothing to add up and the owed amount is
    // 0 in spite of the new total. The second half gets the same result with the form visible and
    // the grid disabled.
    plazos_.FormularioVisible = false;
    plazos_.NuevoTotal(100);
    EXPECT_TRUE(plazos_.Filas().isEmpty());
    EXPECT_EQ(plazos_.Adeudado(), 0);

    plazos_.FormularioVisible = true;
    plazos_.Iniciar(false, 1, false);
    plazos_.NuevoTotal(100);
    EXPECT_TRUE(plazos_.Filas().isEmpty());
    EXPECT_EQ(plazos_.Adeudado(), 0);
}

TEST_F(TPlazosDocumento, TheDocumentsOwnRowCannotBeToggled)
{
    plazos_.NuevoTotal(100);
    // A copy of the rows, so that the comparisons below notice a change in any row and not just in
    // the one toggled.
    const TFilasPlazos antes = plazos_.Filas();
    pruebas::CapturaMensajes mensajes;
    plazos_.ConmutaPago(0);
    EXPECT_EQ(mensajes.textos,
              QStringList{QStringLiteral(
                  "La línea referente al importe del documento no admite cambios.")});
    EXPECT_EQ(plazos_.Filas(), antes);
    plazos_.ConmutaPago(99); // beyond the rows: nothing
    EXPECT_EQ(plazos_.Filas(), antes);
}

TEST_F(TPlazosDocumento, TogglingPaidMarksLowersAndRaisesTheOwedAmount)
{
    plazos_.NuevoTotal(100);
    pruebas::CapturaMensajes mensajes;
    plazos_.ConmutaPago(2);
    EXPECT_EQ(Marcas(plazos_.Filas()), (QStringList{"1", "", "X", ""}));
    // Row 2 holds 33,34, so 100 - 33,34 leaves 66,66 to pay. EXPECT_EQ compares doubles exactly,
    // so the amount must not carry a rounding remainder.
    EXPECT_EQ(plazos_.Adeudado(), 66.66);
    EXPECT_FALSE(plazos_.Pagado());
    plazos_.ConmutaPago(2);
    EXPECT_EQ(Marcas(plazos_.Filas()), (QStringList{"1", "", "", ""}));
    EXPECT_EQ(plazos_.Adeudado(), 100);
    EXPECT_TRUE(mensajes.textos.isEmpty());
}

TEST_F(TPlazosDocumento, PayingTheLastInstalmentAsksFirstWhenPaidInstalmentsAreDeleted)
{
    plazos_.NuevoTotal(100);
    plazos_.ConmutaPago(1);
    plazos_.ConmutaPago(2);
    {
        // This capture answers No and lives only inside the block, so that the one answering Yes
        // further down is the only one active later. After a No the last instalment stays pending
        // and 33,33 is still owed.
        pruebas::CapturaMensajes no(mrNo);
        plazos_.ConmutaPago(3);
        EXPECT_EQ(no.textos, QStringList{kPregunta});
    }
    EXPECT_EQ(Marcas(plazos_.Filas()), (QStringList{"1", "X", "X", ""}));
    EXPECT_EQ(plazos_.Adeudado(), 33.33);
    EXPECT_FALSE(plazos_.Pagado());
    EXPECT_TRUE(plazos_.Habilitado());

    pruebas::CapturaMensajes si(mrYes);
    plazos_.ConmutaPago(3);
    EXPECT_EQ(si.textos, QStringList{kPregunta});
    // After a Yes the rows are dropped and the grid is disabled, unlike the next test, where the
    // paid rows remain and the grid can still be used.
    EXPECT_TRUE(plazos_.Pagado());
    EXPECT_TRUE(plazos_.Filas().isEmpty());
    EXPECT_FALSE(plazos_.Habilitado());
    EXPECT_EQ(plazos_.Adeudado(), 0);

    // Stored so, the document has no instalment rows and owes nothing.
    plazos_.GuardarPlazos(plazos_.Numero);
    EXPECT_TRUE(almacen_.filas.value(QStringLiteral("F   2500007")).isEmpty());
}

TEST_F(TPlazosDocumento, WithoutDeletingPaidInstalmentsTheDocumentTurnsPaidAtOnceAndKeepsThem)
{
    // With this setting off no rows are going to be lost, so no question is asked. The document
    // becomes paid as soon as the third instalment is marked.
    BorrarPlazos = false;
    plazos_.NuevoTotal(100);
    pruebas::CapturaMensajes mensajes;
    plazos_.ConmutaPago(1);
    plazos_.ConmutaPago(2);
    plazos_.ConmutaPago(3);
    EXPECT_TRUE(mensajes.textos.isEmpty());
    EXPECT_TRUE(plazos_.Pagado());
    EXPECT_EQ(Marcas(plazos_.Filas()), (QStringList{"1", "X", "X", "X"}));
    EXPECT_TRUE(plazos_.Habilitado());
    EXPECT_EQ(plazos_.Adeudado(), 0);
}

TEST_F(TPlazosDocumento, MarkingPaidTurnsPendingRowsCreatedPaidOrRebuildsThemWhenTheyDoNotAddUp)
{
    BorrarPlazos = false;
    plazos_.NuevoTotal(100);
    plazos_.ConmutaPago(1);
    pruebas::CapturaMensajes mensajes;
    plazos_.CambiarPagado(true);
    EXPECT_TRUE(mensajes.textos.isEmpty());
    // The instalment already paid keeps its "X", and only the pending ones become "A". The
    // difference shows which rows were paid one by one and which by marking the whole document.
    EXPECT_EQ(Marcas(plazos_.Filas()), (QStringList{"1", "X", "A", "A"}));
    EXPECT_EQ(plazos_.Adeudado(), 0);

    // Rows edited so that they no longer add up: rebuilt, all created paid.
    plazos_.CambiarPagado(false);
    EXPECT_EQ(Marcas(plazos_.Filas()), (QStringList{"1", "", "", ""}));
    // The instalments now add up to 33,33 + 50 + 33,33 = 116,66 against a total of 100. The
    // message is shown and the rows are built again, all with "A".
    plazos_.Filas()[2].Importe = QStringLiteral("50");
    plazos_.CambiarPagado(true);
    EXPECT_EQ(mensajes.textos,
              QStringList{QStringLiteral(
                  "La suma de los plazos no coincide con el total.\rSerán recalculados "
                  "prescindiendo de los actuales.")});
    EXPECT_EQ(Marcas(plazos_.Filas()), (QStringList{"1", "A", "A", "A"}));
    EXPECT_EQ(Importes(plazos_.Filas()), (QStringList{"-100,00", "33,33", "33,34", "33,33"}));
    EXPECT_EQ(plazos_.Adeudado(), 0);
    EXPECT_TRUE(plazos_.Habilitado());
}

TEST_F(TPlazosDocumento, UnmarkingPaidRegeneratesThePendingInstalments)
{
    plazos_.NuevoTotal(100);
    plazos_.CambiarPagado(true);
    EXPECT_TRUE(plazos_.Filas().isEmpty());
    EXPECT_FALSE(plazos_.Habilitado());
    // Marking the document paid emptied the rows, so these are built again from the total of 100
    // that the object still keeps.
    plazos_.CambiarPagado(false);
    EXPECT_TRUE(plazos_.Habilitado());
    EXPECT_FALSE(plazos_.Pagado());
    EXPECT_EQ(Importes(plazos_.Filas()), (QStringList{"-100,00", "33,33", "33,34", "33,33"}));
    EXPECT_EQ(plazos_.Adeudado(), 100);

    // Without deleting paid instalments, unmarking drops the marks of the old rows too.
    BorrarPlazos = false;
    plazos_.ConmutaPago(1);
    plazos_.CambiarPagado(true);
    plazos_.CambiarPagado(false);
    EXPECT_EQ(Marcas(plazos_.Filas()), (QStringList{"1", "", "", ""}));
}

TEST_F(TPlazosDocumento, LoadingTakesStoredRowsAsTheyAreOrBuildsTheSchedule)
{
    // The rows are stored out of order on purpose. After loading they must follow their dates,
    // March, April and May, with the document's row first. Of the 100 total, 50 is paid and 50 is
    // owed.
    almacen_.filas.insert(QStringLiteral("F   2500007"),
                          {F("", "10/05/2025", "b", "50,00"), F("1", "10/03/2025", "a", "-100,00"),
                           F("X", "10/04/2025", "c", "50,00")});
    plazos_.Iniciar(false, 50, false);
    plazos_.RecuperaPlazos(true, false);
    EXPECT_TRUE(plazos_.Habilitado());
    EXPECT_EQ(Marcas(plazos_.Filas()), (QStringList{"1", "X", ""}));
    EXPECT_EQ(plazos_.Adeudado(), 50);

    // Nothing stored for a paid document shown with "Borrar plazos": no rows.
    plazos_.Numero = QStringLiteral("   2500008");
    plazos_.Iniciar(true, 0, false);
    plazos_.RecuperaPlazos(true, false);
    EXPECT_TRUE(plazos_.Filas().isEmpty());

    // A pasted document that is not paid owes something until its totals are computed.
    plazos_.Iniciar(false, 0, true);
    plazos_.RecuperaPlazos(true, true);
    // Only the document's own row exists at this point. The instalments appear once NuevoTotal
    // supplies an amount: 20/3 gives 6,67, then 13,33/2 gives 6,67, and 6,66 is left.
    EXPECT_EQ(Marcas(plazos_.Filas()), QStringList{"1"});
    plazos_.NuevoTotal(20);
    EXPECT_EQ(Importes(plazos_.Filas()), (QStringList{"-20,00", "6,67", "6,67", "6,66"}));

    // Storing under a new number moves the rows; deleting removes them.
    plazos_.GuardarPlazos(QStringLiteral("   2500007"));
    EXPECT_FALSE(almacen_.filas.contains(QStringLiteral("F   2500007")));
    EXPECT_EQ(almacen_.filas.value(QStringLiteral("F   2500008")), plazos_.Filas());
    EXPECT_TRUE(almacen_.euros);
    plazos_.BorrarPlazos();
    EXPECT_TRUE(almacen_.filas.isEmpty());
}

TEST_F(TPlazosDocumento, SwitchingCurrencyConvertsPaidRowsAndRebuildsAroundThem)
{
    pruebas::CapturaMensajes mensajes;
    plazos_.NuevoTotal(120.20);
    plazos_.ConmutaPago(1);
    ASSERT_EQ(plazos_.Filas()[1].Importe, QStringLiteral("40,07"));
    // The caller supplies the new total instead of letting it be worked out here. 120,20 € at
    // 166,386 pesetas are 19999,60, rounded to 20000.
    plazos_.CambiarMoneda(moPesetas, 20000);
    // 40,07 € are 6667,09 pts, rounded 6667; the remaining 13333 in three new instalments.
    EXPECT_EQ(Marcas(plazos_.Filas()), (QStringList{"1", "X", "", "", ""}));
    EXPECT_EQ(Importes(plazos_.Filas()), (QStringList{"-20000", "6667", "4444", "4445", "4444"}));
    EXPECT_EQ(plazos_.Adeudado(), 13333);
    EXPECT_EQ(plazos_.TextoAdeudado(), QStringLiteral("13.333 Ptas"));
}

TEST_F(TPlazosDocumento, DateCellsAreNormalisedWhenLeft)
{
    plazos_.NuevoTotal(100);
    pruebas::CapturaMensajes mensajes;
    // The short date is completed as 01/01/2025. It is now the earliest of all, so the row moves
    // to the top, even above the document's own row of 10/03/2025.
    plazos_.Filas()[3].Fecha = QStringLiteral("1/1");
    plazos_.SalirDeFecha(3);
    EXPECT_EQ(plazos_.Filas()[0].Fecha,
              QStringLiteral("01/01/2025")); // normalised and sorted first
    plazos_.Filas()[3].Fecha = QString();
    plazos_.SalirDeFecha(3);
    EXPECT_TRUE(mensajes.textos.isEmpty());
    // Leaving the cell empty made that row today's and sorted it upwards, so index 3 now holds
    // another instalment. This impossible date is reported and also replaced by today, which is
    // why two rows end up with 12/03/2025.
    plazos_.Filas()[3].Fecha = QStringLiteral("31/02/2025");
    plazos_.SalirDeFecha(3);
    EXPECT_EQ(mensajes.textos, QStringList{QStringLiteral("Fecha errónea")});
    EXPECT_EQ(Marcas(plazos_.Filas()).size(), 4);
    int hoy = 0;
    for (const TFilaPlazo &f : plazos_.Filas())
        hoy += f.Fecha == QStringLiteral("12/03/2025");
    EXPECT_EQ(hoy, 2);
}

TEST_F(TPlazosDocumento, InsertedRowsAreEmptyAndDatedToday)
{
    plazos_.NuevoTotal(100);
    // The row is asked for at position 2 but ends up at 1. Its date, 12/03/2025, comes after the
    // document's row and before the first instalment. Its empty amount leaves the owed total at
    // 100.
    plazos_.InsertarPlazo(2);
    ASSERT_EQ(plazos_.Filas().size(), 5);
    EXPECT_EQ(plazos_.Filas()[1], F("", "12/03/2025", "", ""));
    EXPECT_EQ(plazos_.FilaActual(), 1);
    EXPECT_EQ(plazos_.Adeudado(), 100);
    plazos_.VaciaPlazo(2);
    EXPECT_EQ(plazos_.Filas()[2], F("", "12/03/2025", "", ""));
}

TEST_F(TPlazosDocumento, TitleClicksOpenThePickersExceptOnTheDocumentsRow)
{
    QStringList abiertos;
    // The pickers are replaced by functions that note the row and column they receive, so no
    // window opens and the target cell can be checked.
    plazos_.Selectores.CalendarioEnCelda = [&](qsizetype f, int c) {
        abiertos << QStringLiteral("calendario %1 %2").arg(f).arg(c);
    };
    plazos_.Selectores.CalculadoraEnCelda = [&](qsizetype f, int c) {
        abiertos << QStringLiteral("calculadora %1 %2").arg(f).arg(c);
    };
    plazos_.NuevoTotal(100);
    pruebas::CapturaMensajes mensajes;
    plazos_.PulsarTitulo(1);
    plazos_.PulsarTitulo(3);
    EXPECT_EQ(mensajes.textos.size(), 2);
    EXPECT_TRUE(abiertos.isEmpty());
    // Moves off row 0, where both clicks were refused with a message. The picker gets the current
    // row and the column of the clicked title, so the calendar opens on 2 1 although the current
    // cell is 2 2. Title 2 opens nothing.
    plazos_.FijarCelda(2, 2);
    plazos_.PulsarTitulo(1);
    plazos_.PulsarTitulo(3);
    plazos_.PulsarTitulo(2);
    EXPECT_EQ(abiertos,
              (QStringList{QStringLiteral("calendario 2 1"), QStringLiteral("calculadora 2 3")}));
}

TEST_F(TPlazosDocumento, PurchaseDocumentsUseTheirOwnWordsAndTexts)
{
    // The text at index 4 is used by document type 5. %1 takes the instalment's number and %2 the
    // document's without its leading spaces, which gives "Pedido 2500003, plazo 1".
    FormatosPlazos[4] = QStringLiteral("Pedido %2, plazo %1");
    ::TPlazosDocumento pedido(5);
    pedido.FormaPago = QStringLiteral("30/60");
    pedido.Numero = QStringLiteral("   2500003");
    pedido.Fecha = QStringLiteral("10/03/2025");
    pedido.Iniciar(false, 1, true);
    pedido.NuevoTotal(10);
    ASSERT_EQ(pedido.Filas().size(), 3);
    EXPECT_EQ(pedido.Filas()[0].Concepto, QStringLiteral("Importe ped. 2500003"));
    EXPECT_EQ(pedido.Filas()[1].Concepto, QStringLiteral("Pedido 2500003, plazo 1"));
    // This object was built without a store, and saving must then throw instead of losing the rows
    // silently.
    EXPECT_THROW(pedido.GuardarPlazos(QString()), std::logic_error);

    ::TPlazosDocumento gasto(4);
    gasto.FormaPago = QStringLiteral("Contado");
    gasto.Numero = QStringLiteral("   2500004");
    gasto.Fecha = QStringLiteral("10/03/2025");
    // The document starts as paid, so the single instalment of "Contado" is created with the mark
    // "A". The other texts were left empty by the fixture, so its description uses the default
    // wording.
    gasto.Iniciar(true, 0, true);
    gasto.NuevoTotal(10);
    EXPECT_EQ(Marcas(gasto.Filas()), (QStringList{"1", "A"}));
    EXPECT_EQ(gasto.Filas()[1].Concepto, QStringLiteral("Plazo nº 1 fra. 2500004"));
}

} // namespace
