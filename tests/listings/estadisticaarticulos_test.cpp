// The article statistics dialog offscreen: opened from a row dropped on the articles browse's
// button, its figures and chart, stepping through articles and families, F5, the listing asked
// while the chart is still being computed, a cancelled listing and an empty one.
#include "listings/estadisticaarticulos.h"

#include "core/barraestado.h"
#include "core/dm1.h"
#include "core/iniprograma.h"
#include "core/ventanasfichero.h"
#include "frame/tipofichero.h"
#include "core/hintdbgrid.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "listings/grafest.h"
#include "listings/listados.h"
#include "masters/varticulos.h"
#include "output/imprform.h"
#include "output/qrstandardpreview.h"
#include "platform/report/preview.h"
#include "platform/report/print.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/listings/estart_prueba.h"
#include "tests/output/listado_prueba.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using estart::D;

// Drives the statistics dialog through its widgets, as a user would, and compares the texts, chart
// values and print jobs that come out. The fixture sets up the application, a test root, a company
// and a shop, and catches print jobs in memory. Chart and listing go on working after the call
// that starts them, so tests poll Calculando and Preparando through Esperar before they read
// results. Where a modal window blocks the test, a timer set beforehand does the checking from
// inside its event loop.
struct ConAplicacion {
    ConAplicacion() { AplicacionDeWidgets(); }
};

// The hooks installed by the constructor capture this fixture, so the destructor puts the former
// ones back while the members still exist.
class VEstArt : public ::testing::Test {
protected:
    VEstArt()
    {
        // Keeps the pages of each job instead of printing them and returns the number of jobs so
        // far, which is above zero from the first one. The output that was in force is kept in
        // salida_.
        salida_ = report::setPrintOutput(
            [this](const std::vector<report::Page> &p, const report::PrintSettings &, QString *) {
                trabajos_.push_back(p);
                return int(trabajos_.size());
            });
        // One fixed printer name, so the result does not depend on what the machine has installed.
        fuente_ = FijarFuenteImpresoras([] {
            return TImpresorasSistema{{QStringLiteral("Oficina")}, QStringLiteral("Oficina")};
        });
    }
    ~VEstArt() override
    {
        report::setPrintOutput(salida_);
        FijarFuenteImpresoras(fuente_);
    }
    // The dialog shown for 2025, its first chart computed.
    std::unique_ptr<TVEstArt> Dialogo()
    {
        // The dates go in before show(), because showing the dialog already starts the chart.
        auto d = std::make_unique<TVEstArt>();
        d->Edit3->setText(QStringLiteral("01/01/2025"));
        d->Edit4->setText(QStringLiteral("31/12/2025"));
        d->show();
        Esperar(*d);
        return d;
    }
    // Waits up to 2000 turns of 5 ms, about ten seconds; qWait runs the event loop, which lets the
    // work advance. A failed ASSERT leaves only this function, so the calling test carries on
    // after it. The assertion looks at Calculando alone.
    static void Esperar(TVEstArt &d)
    {
        for (int i = 0; i < 2000 && (d.Calculando() || d.Preparando()); ++i)
            QTest::qWait(5);
        ASSERT_FALSE(d.Calculando());
    }
    // The displayed texts in a fixed order: four for entries, four for exits and three for the
    // balance. kA1 follows the same order.
    static QStringList Cifras(const TVEstArt &d)
    {
        QStringList c;
        for (const QLabel *l : {d.LabelE, d.LabelCE, d.LabelTE, d.LabelUE, d.LabelS, d.LabelCS,
                                d.LabelTS, d.LabelUS, d.LabelB, d.LabelCB, d.LabelTB})
            c << l->text();
        return c;
    }
    // Adds up the points of one series. This gives the total only while the chart is not
    // accumulated; once it is, the last point already holds it.
    static double Serie(const TGrafEst &g, int serie)
    {
        double total = 0;
        for (int k = 0; k < g.NumPuntos; ++k)
            total += g.Valor(serie, k);
        return total;
    }

    // Members are built from top to bottom and destroyed in reverse, so the application comes
    // before everything else here and outlives it.
    ConAplicacion aplicacion_;
    RaizDePrueba raiz_;
    lpruebas::Empresa empresa_;
    estart::Tienda tienda_;
    lprueba::Principal principal_;
    // One entry for each print job, holding its pages; empty means nothing was printed.
    std::vector<std::vector<report::Page>> trabajos_;
    report::PrintOutput salida_;
    std::function<TImpresorasSistema()> fuente_;
};

// What article A1 shows for 2025. Entries: 20,00 over 20 units gives 1,00 each; exits: 18,00 over
// 10 units gives 1,80. The balance is exits less entries: 18 - 20 = -2,00 and 10 - 20 = -10.
const QStringList kA1{"20,00", "20",         "1,00",  "01/03/2025", "18,00", "10",
                      "1,80",  "10/03/2025", "-2,00", "-10",        "-0,20"};

TEST_F(VEstArt, ADroppedArticleRowOpensItsFiguresAndChart)
{
    GuardaLanzadores lanzadores;
    TDM1 dm;
    // The global points at a local object, so it is set back to null before the test ends.
    DM1 = &dm;
    RegistrarListados();
    RegistrarArticulos();
    auto vqn = std::make_unique<TVQN>();
    vqn->setEnabled(true);
    vqn->PrimeraEmpresaAbierta();
    vqn->ActualizarMenus();
    QAction *menu = vqn->Opcion(QStringLiteral("EstArt1"));
    ASSERT_TRUE(menu && menu->isEnabled());
    QPointer<TFicheros> ventana = AbrirVentanaFicheroPorNombre(QStringLiteral("TVArticulos"));
    auto *articulos = qobject_cast<TVArticulos *>(ventana.data());
    ASSERT_TRUE(articulos);
    // BotonesPrincipales has one bit for each button; button 4 is the bit of value 16.
    EXPECT_TRUE(articulos->BotonesPrincipales & (1u << 4)) << "button 4 enabled";
    ASSERT_TRUE(articulos->Tabla.findKey({QStringLiteral("A1")}));
    std::unique_ptr<QMimeData> fila(articulos->DBGrid1->DatosArrastre());
    ASSERT_TRUE(articulos->AceptaArrastre(fila.get(), 4));
    bool visto = false;
    // Queued before the drop, because the drop opens a modal dialog and does not return until it
    // closes. The lambda runs inside that dialog's event loop. If it finds no dialog, its ASSERT
    // leaves only the lambda, and visto stays false for the check further down.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<TVEstArt *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        visto = true;
        EXPECT_TRUE(d->RadioButton2->isChecked());
        EXPECT_EQ(d->Edit1->text(), QStringLiteral("A1"));
        EXPECT_EQ(d->Edit2->text(), QStringLiteral("A1"));
        d->Edit3->setText(QStringLiteral("01/01/2025"));
        d->Edit4->setText(QStringLiteral("31/12/2025"));
        Esperar(*d);
        EXPECT_EQ(Cifras(*d), kA1);
        // The panel cuts the description after 22 characters and adds dots, while Label4 keeps it
        // whole.
        EXPECT_EQ(d->Panel4->text(), QStringLiteral("A1 - Agua mineral de manant..."));
        EXPECT_EQ(d->Label4->text(), QStringLiteral("Agua mineral de manantial 1,5 l"));
        EXPECT_DOUBLE_EQ(Serie(*d->GrafEst1, 0), 18) << "exits as series 1";
        EXPECT_DOUBLE_EQ(Serie(*d->GrafEst1, 1), 20) << "entries as series 2";
        EXPECT_TRUE(d->BtnImpGraf->isEnabled());
        Guardar(d, QStringLiteral("estadistica_articulos"));
        // Closes the dialog, which lets SoltarEnBoton return.
        d->reject();
    });
    articulos->SoltarEnBoton(fila.get(), 4);
    for (int i = 0; i < 200 && !visto; ++i)
        QTest::qWait(5);
    EXPECT_TRUE(visto);
    EXPECT_EQ(vqn->Repeticion(), menu);
    // The browse goes before the main window; the QPointer tells whether it still exists.
    if (ventana)
        delete ventana.data();
    vqn.reset();
    RegistrarVentanaFichero(arArticulos, {});
    DM1 = nullptr;
}

TEST_F(VEstArt, PreviousAndNextStepThroughArticles)
{
    auto d = Dialogo();
    EXPECT_EQ(d->ClaveActual, QStringLiteral("A1")) << "the first of all articles";
    // Each step gives the button to press, the code expected and its exits. O1 has none, yet it is
    // stepped onto like the others.
    const struct {
        bool siguiente;
        const char *clave;
        const char *salidas;
    } pasos[] = {{true, "A10", "5,00"}, {true, "B1", "6,01"}, {true, "C1", "3,00"},
                 {true, "O1", "0,00"},  {true, "Z1", "2,00"}, {false, "O1", "0,00"},
                 {false, "C1", "3,00"}};
    for (const auto &p : pasos) {
        (p.siguiente ? d->BtnSiguiente : d->BtnAnterior)->click();
        Esperar(*d);
        EXPECT_EQ(d->ClaveActual, QString::fromLatin1(p.clave));
        EXPECT_EQ(d->LabelS->text(), QString::fromLatin1(p.salidas)) << p.clave;
    }
    // Three clicks with no wait between them, from C1 through B1 and A10 to A1: a step must work
    // while the previous chart is still being computed.
    for (int i = 0; i < 3; ++i)
        d->BtnAnterior->click();
    Esperar(*d);
    EXPECT_EQ(d->ClaveActual, QStringLiteral("A1"));
    d->BtnAnterior->click();
    EXPECT_FALSE(d->BtnAnterior->isEnabled()) << "before the first article";
    EXPECT_EQ(d->ClaveActual, QStringLiteral("A1"));
    EXPECT_EQ(Cifras(*d), kA1) << "the chart stays";
}

TEST_F(VEstArt, FamiliesInEverySpellingAreOneAndStepInTheTagsOrder)
{
    auto d = Dialogo();
    d->ModoFamilias->setChecked(true);
    Esperar(*d);
    EXPECT_EQ(d->RadioButton1->text(), QStringLiteral("&Todas las familias"));
    EXPECT_EQ(d->ClaveActual, QStringLiteral("bebidas")) << "Z1 without family is passed";
    EXPECT_EQ(d->Panel4->text(), QStringLiteral("Familia \"bebidas\""));
    // 18,00 of A1, 5,00 of A10 and 3,00 of C1.
    EXPECT_EQ(d->LabelS->text(), QStringLiteral("26,00")) << "A1, A10 and C1";
    EXPECT_EQ(d->LabelCS->text(), QStringLiteral("16"));
    // Typing a family also moves the choice from all families to RadioButton2, and any spelling
    // leads to the same key.
    for (const char *f : {"BEBIDAS", "Bebidas"}) {
        d->ComboBox1->setEditText(QString::fromLatin1(f));
        Esperar(*d);
        EXPECT_TRUE(d->RadioButton2->isChecked());
        EXPECT_EQ(d->ClaveActual, QStringLiteral("bebidas")) << f;
        EXPECT_EQ(d->LabelS->text(), QStringLiteral("26,00")) << f;
    }
    d->BtnSiguiente->click();
    EXPECT_EQ(d->ClaveActual, QStringLiteral("bolleria")) << "a family of one article";
    EXPECT_EQ(d->LabelE->text(), QStringLiteral("10,00"));
    d->BtnSiguiente->click();
    EXPECT_EQ(d->ClaveActual, QString::fromUtf8("òleos"));
    d->BtnSiguiente->click();
    EXPECT_FALSE(d->BtnSiguiente->isEnabled()) << "past the last family";
    EXPECT_EQ(d->ClaveActual, QString::fromUtf8("òleos"));
    // Stepping back from the end enables the next button again.
    d->BtnAnterior->click();
    EXPECT_TRUE(d->BtnSiguiente->isEnabled());
    EXPECT_EQ(d->ClaveActual, QStringLiteral("bolleria"));
    d->BtnAnterior->click();
    EXPECT_EQ(d->ClaveActual, QStringLiteral("bebidas"));
    d->BtnAnterior->click();
    EXPECT_FALSE(d->BtnAnterior->isEnabled()) << "an article without family before it";
    // Accumulated: the last point of each series is its total.
    d->CheckBox1->click();
    // Paints the chart once in its new mode before its values are read.
    d->GrafEst1->grab();
    EXPECT_DOUBLE_EQ(d->GrafEst1->Valor(0, d->GrafEst1->NumPuntos - 1), 26);
    EXPECT_DOUBLE_EQ(d->GrafEst1->Valor(1, d->GrafEst1->NumPuntos - 1), 20);
}

TEST_F(VEstArt, F5CountsTheFiguresInPesetasLineByLine)
{
    auto d = Dialogo();
    QTest::keyClick(d.get(), Qt::Key_F5);
    Esperar(*d);
    EXPECT_FALSE(d->BarraDeEstado1->Euros());
    EXPECT_EQ(d->GrafEst1->Moneda, moPesetas);
    EXPECT_EQ(d->ClaveActual, QStringLiteral("A1")) << "the same article again";
    // At 166.386 pesetas to the euro, 18,00 comes to 2994.948 and shows as 2995; 20,00 comes to
    // 3327.72 and shows as 3328.
    EXPECT_EQ(d->LabelS->text(), FormatoNumero(moPesetas, 2995)) << "18,00 euros";
    EXPECT_EQ(d->LabelE->text(), FormatoNumero(moPesetas, 3328)) << "20,00 euros";
    EXPECT_EQ(d->Panel4->text() + QStringLiteral(" (en Ptas)"), d->TituloImpreso());
}

TEST_F(VEstArt, VisualizarWhileTheChartIsComputedGetsTheFinishedChartFirst)
{
    // Built by hand because Dialogo() would wait for the chart, and here it must still be under
    // way.
    auto d = std::make_unique<TVEstArt>();
    d->Edit3->setText(QStringLiteral("01/01/2025"));
    d->Edit4->setText(QStringLiteral("31/12/2025"));
    d->show();
    ASSERT_TRUE(d->Calculando()) << "the showing started the chart";
    InstalarVistaPrevia();
    bool vista = false;
    QTimer reloj;
    reloj.setInterval(10);
    // The click on BtnVisualizar blocks while the preview is open, so this timer looks for it
    // every 10 ms and acts once its Print button is enabled. It stops itself first, so the checks
    // run once.
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto *v = qobject_cast<TQRStandardPreview *>(QApplication::activeModalWidget());
        if (!v || !v->Print->isEnabled())
            return;
        reloj.stop();
        vista = true;
        EXPECT_FALSE(d->Calculando());
        EXPECT_EQ(Cifras(*d), kA1) << "the chart was finished before the listing";
        EXPECT_GE(d->GrafEst1->Estado, TGrafEst::Completo);
        v->reject();
    });
    reloj.start();
    d->BtnVisualizar->click();
    EXPECT_FALSE(d->Calculando());
    Esperar(*d);
    // Takes the preview window out again, so that it does not stay installed for later tests.
    report::setPreviewWindow({});
    EXPECT_TRUE(vista);
    EXPECT_TRUE(QDir(DirLocal).entryList(QDir::Files).isEmpty()) << "the work table is gone";
}

TEST_F(VEstArt, CancelDuringTheListingStopsItAndLeavesNoWorkTable)
{
    auto d = Dialogo();
    d->BtnOK->click();
    // The click returns with the listing still being prepared, and no events are run before the
    // cancel, so the cancel surely lands in the middle.
    ASSERT_TRUE(d->Preparando());
    EXPECT_TRUE(d->BarraDeEstado1->HayProgreso());
    EXPECT_EQ(QDir(DirLocal).entryList(QDir::Files).size(), 1) << "the work table";
    // While a listing is being prepared this button stops it and keeps the dialog open.
    d->BitBtn3->click();
    Esperar(*d);
    EXPECT_FALSE(d->Preparando());
    EXPECT_FALSE(d->BarraDeEstado1->HayProgreso());
    EXPECT_TRUE(d->isVisible()) << "the dialog stays";
    EXPECT_TRUE(trabajos_.empty()) << "nothing printed";
    EXPECT_TRUE(QDir(DirLocal).entryList(QDir::Files).isEmpty());
    // Printed to the end: one job, and the dialog closes.
    pruebas::CapturaMensajes mensajes;
    d->BtnOK->click();
    Esperar(*d);
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'|').toStdString();
    EXPECT_EQ(trabajos_.size(), 1u);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(QDir(DirLocal).entryList(QDir::Files).isEmpty());
}

TEST_F(VEstArt, AnEmptyListingSaysSoAndTheButtonsFollowTheInputs)
{
    auto d = Dialogo();
    pruebas::CapturaMensajes mensajes;
    // The shop has no movements in 2020, so the figures drop to zero and the listing has nothing
    // to print.
    d->Edit3->setText(QStringLiteral("01/01/2020"));
    d->Edit4->setText(QStringLiteral("31/12/2020"));
    Esperar(*d);
    EXPECT_EQ(d->LabelE->text(), QStringLiteral("0,00"));
    d->BtnOK->click();
    Esperar(*d);
    EXPECT_EQ(mensajes.textos,
              (QStringList{QStringLiteral("No hay artículos que cumplan esos requisitos.")}));
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(trabajos_.empty());
    // A final date before the initial one, or no box ticked.
    d->Edit4->setText(QStringLiteral("01/12/2019"));
    // 01/12/2019 falls before the initial 01/01/2020, which rules out both listing and stepping.
    EXPECT_FALSE(d->BtnVisualizar->isEnabled());
    EXPECT_FALSE(d->BtnSiguiente->isEnabled());
    d->Edit4->setText(QStringLiteral("31/12/2020"));
    EXPECT_TRUE(d->BtnVisualizar->isEnabled());
    for (QCheckBox *c : {d->CheckEnt, d->CheckSal, d->CheckBal})
        c->setChecked(false);
    // With no series ticked there is nothing to list, but stepping through articles still works.
    EXPECT_FALSE(d->BtnVisualizar->isEnabled());
    EXPECT_TRUE(d->BtnSiguiente->isEnabled());
    EXPECT_TRUE(d->PanelEnt->isChecked()) << "a lowered swatch: the series is hidden";
    EXPECT_EQ(d->GrafEst1->Visible, (std::array<bool, 3>{false, false, false}));
    // A range whose first code is above the second.
    d->CheckEnt->setChecked(true);
    // One series is ticked again first, so the reversed range from Z1 to A1 is the only thing left
    // to disable the button.
    d->RadioButton2->setChecked(true);
    d->Edit1->setText(QStringLiteral("Z1"));
    d->Edit2->setText(QStringLiteral("A1"));
    EXPECT_FALSE(d->BtnVisualizar->isEnabled());
}

} // namespace
