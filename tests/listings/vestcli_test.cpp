// The customer statistics dialog offscreen: opened from a customer row dropped on the customers
// browse's "Estadísticas" button, its figures and articles grid, the steps through the fiscal
// names, the currency switch, and a listing asked and stopped with "Cerrar".
#include "listings/listados.h"
#include "listings/vestcli.h"

#include <QLineEdit>
#include <QTest>

#include "core/barraestado.h"
#include "core/hintdbgrid.h"
#include "core/hintstringgrid.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "frame/tipofichero.h"
#include "masters/clientes.h"
#include "masters/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/report/preview.h"
#include "tests/comun/capturas.h"
#include "tests/listings/listados_prueba.h"
#include "tests/masters/maestros_prueba.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

namespace {

using lpruebas::Empresa;

// Drives the customer statistics dialog over four customers, two of them with the same fiscal
// name, and a handful of documents. AlAbrir() sets the checks to run once the dialog is up; the
// action that opens it comes afterwards, and the counter shows that they ran. Esperar() lets a
// computation finish before figures are read, and Rejilla() turns the articles grid into text. The
// fixture gives the program a temporary folder for its work tables, so the last test can count
// them during and after a listing.
QString U(const char *t) { return QString::fromUtf8(t); }

class VEstCli : public maestros::Maestros {
protected:
    // Runs after the constructor of Maestros, whose vqn_ it uses. The tables are created first
    // because the rows below go into them.
    VEstCli()
    {
        for (const db::TableLayout &l :
             {EstructuraINGRESO(), EstructuraALBARAN(), EstructuraCONTENI()})
            db::createTable(DirDatos, EstructuraDeActividad(l, u'1'));
        db::createTable(DirDatos, EstructuraARTICULO());
        // A folder that belongs to this test alone, so TablasDeTrabajo() counts no other files.
        // The program expects the closing slash.
        DirLocal = local_.path() + u'/';
        RegistrarListados();
        vqn_->PrimeraEmpresaAbierta();
        vqn_->ActualizarMenus();
        // Two customers share "Casa Pepe" so that the steps by name can be seen to pass both at
        // once.
        for (auto [codigo, nombre] : {std::pair{"000001", "Ana"},
                                      {"000002", "Casa Pepe"},
                                      {"000003", "Casa Pepe"},
                                      {"000004", "Zoe"}})
            Registro(QStringLiteral("CLIENTE"), {{"CODIGO", U(codigo)}, {"NOMBREF", U(nombre)}});
        for (auto [codigo, desc] : {std::pair{"A1", "Aceite"}, {"B2", "Berenjena"}, {"C3", "Col"}})
            Registro(QStringLiteral("ARTICULO"), {{"CODIGO", U(codigo)}, {"DESCRIPCIO", U(desc)}});
        // rfalin is the document letter, its ten-character number and a four-digit line: "F" + "
        // 2400001" + "0001". A comment line is written with VALESTOCK off.
        const auto linea = [](const char *rfalin, const char *codigo, double cantidad,
                              double precio, bool comentario = false) {
            Empresa::Escribir(QStringLiteral("CONTENI1"),
                              {{QStringLiteral("RFALIN"), U(rfalin)},
                               {QStringLiteral("CODIGO"), U(codigo)},
                               {QStringLiteral("CANTIDAD"), cantidad},
                               {QStringLiteral("PRECIO"), precio},
                               {QStringLiteral("IVA"), 21.0},
                               {QStringLiteral("VALESTOCK"), !comentario},
                               {QStringLiteral("COMENTARIO"), comentario}});
        };
        // The 30 is the sum of its lines, 1 × 10 + 2 × 10. With the delivery note's 10 the
        // customer reaches 40, before tax.
        Empresa::Cabecera(QStringLiteral("INGRESO1"), QStringLiteral("   2400001"),
                          QDate(2024, 2, 1), U("Casa Pepe"), 30, 21);
        linea("F   24000010001", "C3", 1, 10);
        // A line without a code or amount, set between the two articles; it must not add a row to
        // the grid.
        linea("F   24000010002", "", 0, 0, true);
        linea("F   24000010003", "A1", 2, 10);
        Empresa::Cabecera(QStringLiteral("ALBARAN1"), QStringLiteral("   2400001"),
                          QDate(2024, 3, 1), U("Casa Pepe"), 10, 21);
        linea("A   24000010001", "A1", 1, 10);
        Empresa::Cabecera(QStringLiteral("INGRESO1"), QStringLiteral("   2400002"),
                          QDate(2024, 5, 5), U("Ana"), 5, 21);
        linea("F   24000020001", "B2", 1, 5);
    }
    // The last test installs a preview that refers to its own local variables, so it must not
    // remain set once that test is over.
    ~VEstCli() override { report::setPreviewWindow({}); }

    // Runs `mirar` on the statistics once the dialog is up, then closes it.
    static void AlAbrir(std::function<void(TVEstCli &)> mirar, int *vistos)
    {
        AlAbrirModal(std::move(mirar), vistos);
    }
    // Waits up to ten seconds with the event loop running. It has to follow each change whose
    // figures are then read, or the previous customer's may still be on show.
    static void Esperar(TVEstCli &d)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.Calculando(); }, 10000));
    }
    // Cells() takes the column first. Rows with an empty first cell are left out, so a grid with
    // no articles gives an empty list whatever its row count.
    static QStringList Rejilla(const TVEstCli &d)
    {
        QStringList filas;
        for (int r = 0; r < d.StringGrid1->RowCount(); ++r)
            if (!d.StringGrid1->Cells(0, r).isEmpty())
                filas << d.StringGrid1->Rows(r).join(u'|');
        return filas;
    }
    // Counts the table files in the work folder. A file is listed once even if both patterns match
    // it.
    int TablasDeTrabajo() const
    {
        return int(QDir(local_.path())
                       .entryList({QStringLiteral("*.DBF"), QStringLiteral("*.dbf")}, QDir::Files)
                       .size());
    }

    QTemporaryDir local_;
};

TEST_F(VEstCli, ADroppedCustomerShowsItsFiguresAndStepsByFiscalName)
{
    TVClientes *ventana = Abrir<TVClientes>(QStringLiteral("Clientes1"));
    ASSERT_TRUE(ventana);
    ventana->Tabla.refresh();
    // The name is the one thing that stops this loop, so it relies on the "Casa Pepe" rows written
    // by the fixture.
    for (ventana->Tabla.first();
         ventana->Tabla.fieldByName(QStringLiteral("NOMBREF")).asString() != U("Casa Pepe");)
        ventana->Tabla.next();
    // The button is checked after the window has been activated on the chosen row. Number 4 is the
    // same button in the three calls that take it.
    ventana->Activada();
    ASSERT_TRUE(vqn_->BotonHerramientas(4)->isEnabled());
    // The test owns the dragged data and uses it twice, to ask whether button 4 accepts it and
    // then to drop it, so it has to live until the end.
    std::unique_ptr<QMimeData> fila(ventana->DBGrid1->DatosArrastre());
    ASSERT_TRUE(ventana->AceptaArrastre(fila.get(), 4));
    int vistos = 0;
    AlAbrir(
        [](TVEstCli &d) {
            EXPECT_TRUE(d.RadioButton2->isChecked());
            EXPECT_EQ(d.Edit1->text(), U("Casa Pepe"));
            EXPECT_EQ(d.Edit2->text(), U("Casa Pepe"));
            d.Edit3->setText(QStringLiteral("01/01/2024"));
            d.Edit4->setText(QStringLiteral("31/12/2024"));
            Esperar(d);
            EXPECT_EQ(d.LabelCliente->text(), U("Casa Pepe"));
            // 30 of the invoice and 10 of the delivery note. Both kinds of document count, as the
            // dates below also show: the first is the invoice's, the last the note's.
            EXPECT_EQ(d.LabelFacturado->text(), U("40,00 Euros"));
            EXPECT_EQ(d.LabelPrimera->text(), U("01/02/2024"));
            EXPECT_EQ(d.LabelUltima->text(), U("01/03/2024"));
            // A1 adds 2 units of the invoice to 1 of the note. The grid runs A1, C3 although the
            // invoice has them the other way round.
            EXPECT_EQ(Rejilla(d),
                      (QStringList{U("A1|Aceite|3|30,00 Euros"), U("C3|Col|1|10,00 Euros")}));
            d.resize(640, 520);
            Guardar(&d, QStringLiteral("estadistica_clientes"));

            // F5: the same customer in pesetas, each document and line converted.
            ASSERT_TRUE(d.FormKeyDown(Qt::Key_F5));
            Esperar(d);
            // At 166.386 pesetas per euro, 30 gives 4992 and 10 gives 1664, in all 6656.
            // Converting the total of 40 at once would give 6655, so this figure proves that the
            // rounding is done by document.
            EXPECT_EQ(d.LabelFacturado->text(), U("6.656 Ptas"));
            EXPECT_EQ(Rejilla(d),
                      (QStringList{U("A1|Aceite|3|4.992 Ptas"), U("C3|Col|1|1.664 Ptas")}));
            ASSERT_TRUE(d.FormKeyDown(Qt::Key_F5));
            Esperar(d);

            // "Sig&uiente" passes both customers of the name.
            d.BtnSiguiente->click();
            Esperar(d);
            // One step from "Casa Pepe" lands on "Zoe", not on the second customer of the same
            // name. Having no documents, she shows a zero, blank dates and an empty grid.
            EXPECT_EQ(d.ClienteActual, U("Zoe"));
            EXPECT_EQ(d.LabelFacturado->text(), U("0,00 Euros"));
            EXPECT_TRUE(d.LabelPrimera->text().isEmpty());
            EXPECT_TRUE(d.LabelUltima->text().isEmpty());
            EXPECT_TRUE(Rejilla(d).isEmpty());
            d.BtnSiguiente->click();
            Esperar(d);
            // The step past the end leaves "Zoe" in place and turns the button off; going back
            // turns it on again.
            EXPECT_FALSE(d.BtnSiguiente->isEnabled()) << "past the last name";
            EXPECT_EQ(d.ClienteActual, U("Zoe"));
            d.BtnAnterior->click();
            Esperar(d);
            EXPECT_EQ(d.ClienteActual, U("Casa Pepe"));
            EXPECT_TRUE(d.BtnSiguiente->isEnabled());
            d.BtnAnterior->click();
            Esperar(d);
            EXPECT_EQ(d.ClienteActual, U("Ana"));
            EXPECT_EQ(Rejilla(d), (QStringList{U("B2|Berenjena|1|5,00 Euros")}));
            d.BtnSiguiente->click();
            Esperar(d);
            EXPECT_EQ(d.ClienteActual, U("Casa Pepe"));
            d.BtnSiguiente->click();
            Esperar(d);
            EXPECT_EQ(d.ClienteActual, U("Zoe"));
        },
        &vistos);
    // The callback is already set. The wait does not assume that the dialog opens within the drop
    // itself.
    ventana->SoltarEnBoton(fila.get(), 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return vistos == 1; }, 20000));
    EXPECT_EQ(vqn_->Repeticion(), vqn_->Opcion(QStringLiteral("EstCli1")));
}

TEST_F(VEstCli, InvalidInputsStopTheComputationAndDisableTheButtons)
{
    int vistos = 0;
    AlAbrir(
        [](TVEstCli &d) {
            d.DeUno(U("Zoe"));
            EXPECT_TRUE(d.BtnVisualizar->isEnabled());
            // Ò ranks as O, so the first bound is still before "Zoe". "Zurita" comes after it,
            // which reverses the range and turns the buttons off.
            d.Edit1->setText(U("Òscar")); // still before "Zoe" in the name order
            EXPECT_TRUE(d.BtnVisualizar->isEnabled());
            d.Edit1->setText(U("Zurita"));
            EXPECT_FALSE(d.BtnVisualizar->isEnabled());
            EXPECT_FALSE(d.BtnSiguiente->isEnabled());
            EXPECT_FALSE(d.BtnAgilizar->isEnabled());
            // With every customer asked for, the reversed names no longer matter, though they are
            // still in the edits. The dates do: a final date of 1990 turns the button off again.
            d.RadioButton1->click();
            EXPECT_TRUE(d.BtnVisualizar->isEnabled()) << "every customer";
            d.Edit4->setText(QStringLiteral("01/01/1990"));
            EXPECT_FALSE(d.BtnVisualizar->isEnabled()) << "the final date before the initial";
            Esperar(d);
            d.CheckDetallar->setChecked(false);
            EXPECT_FALSE(d.CheckUno->isEnabled());
            d.CheckDetallar->setChecked(true);
            EXPECT_TRUE(d.CheckUno->isEnabled());
        },
        &vistos);
    vqn_->Opcion(QStringLiteral("EstCli1"))->trigger();
    EXPECT_EQ(vistos, 1);
}

TEST_F(VEstCli, CerrarStopsAPreparationAndNoWorkTableIsLeft)
{
    int vistas = 0;
    QStringList paginas;
    // Stands in for the preview window: it prepares the report in steps to its end and counts the
    // showing. Two work tables must exist at that moment.
    report::setPreviewWindow([&](report::Report &r) {
        while (!r.prepareSome(100)) {
        }
        ++vistas;
        EXPECT_EQ(TablasDeTrabajo(), 2) << "the listing reads them while it is shown";
    });
    int vistos = 0;
    AlAbrir(
        [&](TVEstCli &d) {
            d.Edit3->setText(QStringLiteral("01/01/2024"));
            d.Edit4->setText(QStringLiteral("31/12/2024"));
            d.BtnVisualizar->click();
            // The click returns with the preparation still under way, which leaves time for
            // "Cerrar" to stop it.
            EXPECT_TRUE(d.Preparando());
            d.BtnCerrar->click();
            EXPECT_FALSE(d.Preparando()) << "stopped";
            EXPECT_TRUE(d.isVisible()) << "the dialog stays";
            EXPECT_FALSE(d.BarraDeEstado1->HayProgreso());
            // Gives a step still pending the chance to run; if one survived the stop, a preview or
            // a work table would appear.
            QTest::qWait(50);
            EXPECT_EQ(vistas, 0);
            EXPECT_EQ(TablasDeTrabajo(), 0);
            // Asked again mid-computation: the customer is finished first, then the listing.
            d.Edit4->setText(QStringLiteral("30/12/2024"));
            d.BtnVisualizar->click();
            // Changing the date started a computation. It is already over when the click returns,
            // so the listing does not start on half-made figures.
            EXPECT_FALSE(d.Calculando());
            EXPECT_TRUE(QTest::qWaitFor([&] { return vistas == 1; }, 20000));
        },
        &vistos);
    vqn_->Opcion(QStringLiteral("EstCli1"))->trigger();
    EXPECT_EQ(vistos, 1);
    EXPECT_EQ(vistas, 1);
    // The work tables were there during the preview and are gone once the dialog has closed. The
    // single preview shows that the stopped listing did not come back.
    EXPECT_EQ(TablasDeTrabajo(), 0);
}

} // namespace
