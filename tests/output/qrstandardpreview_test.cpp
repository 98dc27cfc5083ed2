/*
 * Drives the print preview window and its page range dialog the way a user would, through buttons,
 * keys and menu actions, and checks the page shown, the zoom and the records that reach the
 * printer. Most tests build a listing and a window over it, act on the window, and compare its
 * panels with the view and the caught print jobs with the expected records. Modal windows block
 * the call that opens them, so the steps to run inside them are armed beforehand with a timer.
 * Tests that replace the process-wide preview window or print output put the earlier one back at
 * the end.
 */
#include "output/qrrangopaginas.h"
#include "output/qrstandardpreview.h"
#include "platform/report/pageview.h"
#include "platform/report/preview.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/platform/report/cupsd_prueba.h"
#include "tests/platform/report/listado_prueba.h"
#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>

using rprueba::ListadoPrueba;
using rprueba::Registros;
using rprueba::Trabajos;

namespace {

// Runs `paso` on the next modal window of the class once it is up (looked for every 10 ms
// without blocking, so that a window that processes events before its own loop is waited for).
template <class T, class F>
void AlAbrirse(F paso)
{
    // On the heap because it outlives this call: the caller arms it and then triggers the action
    // that opens the window, whose own event loop delivers the ticks. Whatever `paso` captures by
    // reference must still exist when that window comes up.
    auto *reloj = new QTimer;
    reloj->setInterval(10);
    QObject::connect(reloj, &QTimer::timeout, [reloj, paso] {
        // With no modal window the cast gets null and yields null, and a modal window of another
        // class yields null too, so in both cases the timer goes on looking.
        if (auto *v = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before the step runs, since a step may itself process events (printing,
            // sending keys) and a further tick would run it a second time on the same window. The
            // deletion is deferred because this code is running from the timer's own signal.
            reloj->stop();
            reloj->deleteLater();
            paso(v);
        }
    });
    reloj->start();
}

// A listing of `paginas` pages in its preview window, shown and active at `tamano`, with the
// print jobs it sends caught (the application first, then the listing the window reads).
struct ConAplicacion {
    // As a base class it is constructed before the members of the derived struct, so the
    // QApplication exists by the time the window member is built. It has to stay without data
    // members, or the structured bindings the tests make over VistaMostrada would no longer
    // compile.
    ConAplicacion() { AplicacionDeWidgets(); }
};
struct VistaMostrada : ConAplicacion {
    explicit VistaMostrada(int paginas, QSize tamano = {900, 600}) : l(paginas), v(l.r)
    {
        v.resize(tamano);
        // Kept as a result instead of asserted here, because GoogleTest's fatal assertions cannot
        // be used in a constructor; each test that uses the struct asserts it before going on.
        mostrada = MostrarActiva(&v);
    }
    // The order of these four members matters twice: the window is built over the listing's report
    // and so must come after it and be destroyed before it, and the tests unpack the struct by
    // position as `[l, t, v, mostrada]`.
    ListadoPrueba l;
    Trabajos t;
    TQRStandardPreview v;
    bool mostrada = false;
};

} // namespace

TEST(TQRRangoPaginas, ImprimirIsEnabledOnlyForAWholeRangeWithinTheReport)
{
    AplicacionDeWidgets();
    struct Caso {
        const char *desde, *hasta;
        bool habilitado;
        // Checked for refused ranges as well: a reversed 5 to 3 is still answered as 5 and 3, and
        // only the button tells that it cannot be printed.
        int primera, ultima; // what the dialog answers
        const char *por;
    };
    // All the cases start from Setup(3, 7). An empty box falls back on that position, so "" with
    // "7" gives 3 to 7 and is accepted, while "8" with "" gives 8 to 7 and is refused. The long
    // run of nines is answered as 999999999, which still fits an int.
    const Caso casos[] = {
        {"3", "7", true, 3, 7, "the proposed range: the page shown to the last"},
        {"3", "8", false, 3, 8, "Hasta beyond the last page"},
        {"0", "7", false, 0, 7, "Desde 0"},
        {"5", "3", false, 5, 3, "a reversed range"},
        {"4", "4", true, 4, 4, "a single page"},
        {"7", "7", true, 7, 7, "the last page alone"},
        {"1", "7", true, 1, 7, "the whole report"},
        {"", "7", true, 3, 7, "an empty Desde reads its up-down's position"},
        {"3", "", true, 3, 7, "an empty Hasta reads its up-down's position"},
        {"8", "", false, 8, 7, "Desde beyond the last page"},
        {"3", "99999999999", false, 3, 999999999,
         "a number too long is cut, never taken for no number"},
    };
    for (const Caso &c : casos) {
        // A new dialog for each case, because the cases with an empty box count on the up-downs
        // still standing at 3 and 7.
        TQRRangoPaginas d;
        d.Setup(3, 7);
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("3"));
        EXPECT_EQ(d.Edit2->text(), QStringLiteral("7"));
        d.Edit1->setText(QString::fromUtf8(c.desde));
        d.Edit2->setText(QString::fromUtf8(c.hasta));
        EXPECT_EQ(d.Button1->isEnabled(), c.habilitado) << c.por;
        EXPECT_EQ(d.Desde(), c.primera) << c.por;
        EXPECT_EQ(d.Hasta(), c.ultima) << c.por;
    }
}

TEST(TQRRangoPaginas, EditsTakeDigitsOnlyAndTheUpDownsWriteTheirPosition)
{
    AplicacionDeWidgets();
    TQRRangoPaginas d;
    d.Setup(2, 9);
    ASSERT_TRUE(MostrarActiva(&d));
    d.Edit1->clear();
    Enfocar(d.Edit1);
    // Of the five characters typed only the 4 is kept; the minus sign is dropped too, so a
    // negative page cannot be typed.
    Teclear(d.Edit1, QStringLiteral("a-4 x"));
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("4"));
    d.PaginaFinal->stepBy(-1);
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("8"));
    // From 8, five steps would give 13; the last page given to Setup, 9, holds it.
    d.PaginaFinal->stepBy(5);
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("9")) << "no wrap: the up-down stops at the last";
    // The typed 4 has moved the up-down, so one step gives 5; counting from the 2 of Setup it
    // would have given 3. The range is then 5 to 9, which leaves the print button enabled.
    d.PaginaInicio->stepBy(1);
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("5")) << "the up-down followed the typed number";
    EXPECT_TRUE(d.Button1->isEnabled());
    EXPECT_TRUE(d.Button1->isDefault());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Rango de páginas"));
}

TEST(TQRStandardPreview, OpensOnPageOneZoomedToTheWidthWithItsToolsAndKeyGuide)
{
    VistaMostrada m(9, {1000, 700});
    auto &[l, t, v, mostrada] = m;
    ASSERT_TRUE(mostrada);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Listado de prueba"));
    EXPECT_EQ(v.Panel0->text(), QStringLiteral("Página 1 de 9"));
    EXPECT_TRUE(v.ZoomToWidth->isChecked());
    EXPECT_FALSE(v.Zoom100->isChecked());
    EXPECT_EQ(v.QRPreview->fit(), report::PageView::Fit::PageWidth);
    EXPECT_EQ(v.Edit1->text(), QString::number(v.QRPreview->zoom()));
    EXPECT_TRUE(v.Print->isEnabled()) << "the report has finished generating";
    EXPECT_EQ(v.Panel1->Texto(), TQRStandardPreview::GuiaTeclas);
    QStringList menu;
    // Separators are written as "-" so that a single comparison covers the texts, their order and
    // where the groups divide.
    for (QAction *a : v.MenuPaginas->actions())
        menu += a->isSeparator() ? QStringLiteral("-") : a->text();
    EXPECT_EQ(menu, (QStringList{"Todas las páginas", "Esta página", "Rango de páginas...", "-",
                                 "Seleccionar impresora..."}));
    EXPECT_TRUE(v.SeleccionarImpresora->isVisible());
    EXPECT_TRUE(v.SeleccionarImpresora->isEnabled());
    EXPECT_FALSE(v.SpeedButton1->isEnabled());
    EXPECT_EQ(v.Print->toolTip(), QStringLiteral("Imprimir (Ctrl+I)"));
    v.NextPageClick();
    Guardar(&v, QStringLiteral("vista_previa_listado"));

    // A report with an empty title gets the fallback window title.
    ListadoPrueba sinTitulo(1);
    sinTitulo.r.title.clear();
    TQRStandardPreview otra(sinTitulo.r);
    EXPECT_EQ(otra.windowTitle(), QStringLiteral("Print Preview"));
}

TEST(TPanelGuia, TheKeyGuideDrawsItsPiecesWithoutMarkersAndTheArrowLettersAsArrows)
{
    // Backslashes enclose bold text and bars enclose arrow letters, which come out bold as well: ß
    // is left, á up, â down and à right. Where a closing backslash meets an opening bar, as after
    // "Mayús+", no empty piece appears between them.
    const auto piezas = TPanelGuia::Piezas(QStringLiteral("\\Fin\\: ir; |ßáâà|, \\Mayús+\\|ß|."));
    QStringList textos;
    QList<bool> negritas;
    for (const auto &p : piezas) {
        textos += p.texto;
        negritas += p.negrita;
    }
    EXPECT_EQ(textos, (QStringList{"Fin", ": ir; ", QStringLiteral("←↑↓→"), ", ", "Mayús+",
                                   QStringLiteral("←"), "."}));
    EXPECT_EQ(negritas, (QList<bool>{true, false, true, false, true, true, false}));
}

TEST(TQRStandardPreview, ProgressIsWrittenInStepsOfFiveAndGivesWayToTheKeyGuide)
{
    AplicacionDeWidgets();
    ListadoPrueba l(2);
    TQRStandardPreview v(l.r);
    const QString guia = TQRStandardPreview::GuiaTeclas;
    struct Paso {
        int progreso;
        QString panel;
    };
    // The steps run in order on one window, and what is expected depends on the one before: 7
    // keeps "5%" because it is less than five further on, while 42 is written as it is, not
    // rounded to 40. Below 5 and at 99 the key guide is shown.
    const Paso pasos[] = {{0, guia},   {3, guia},   {5, "5%"},   {7, "5%"},
                          {10, "10%"}, {42, "42%"}, {98, "98%"}, {99, guia}};
    for (const Paso &p : pasos) {
        v.QRPreviewProgressUpdate(p.progreso);
        EXPECT_EQ(v.Panel1->Texto(), p.panel) << p.progreso;
    }
}

TEST(TQRStandardPreview, ButtonsAndKeysMoveThroughThePages)
{
    VistaMostrada m(7);
    auto &[l, t, v, mostrada] = m;
    ASSERT_TRUE(mostrada);
    auto pagina = [&] { return v.QRPreview->pageNumber(); };
    v.LastPageClick();
    EXPECT_EQ(v.Panel0->text(), QStringLiteral("Página 7 de 7"));
    // On the last page the next button leaves the page as it is, and further down the previous
    // button does the same on the first.
    v.NextPageClick();
    EXPECT_EQ(pagina(), 7);
    v.PrevPageClick();
    EXPECT_EQ(v.Panel0->text(), QStringLiteral("Página 6 de 7"));
    v.FirstPageClick();
    v.PrevPageClick();
    EXPECT_EQ(pagina(), 1);

    QTest::keyClick(&v, Qt::Key_End);
    EXPECT_EQ(pagina(), 7);
    QTest::keyClick(&v, Qt::Key_Home);
    EXPECT_EQ(pagina(), 1);
    QTest::keyClick(&v, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pagina(), 7);
    QTest::keyClick(&v, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(pagina(), 1);

    // Page Down scrolls a view height, and at the bottom goes to the next page's top.
    QScrollBar *vertical = v.QRPreview->verticalScrollBar();
    // Without a scroll range the first Page Down would already be at the bottom and would turn the
    // page, so the checks that follow would mean nothing.
    ASSERT_GT(vertical->maximum(), 0) << "the page is taller than the view at its width";
    QTest::keyClick(&v, Qt::Key_PageDown);
    EXPECT_EQ(pagina(), 1);
    // The scroll bar stops at its maximum, so when less than a view height remains below, the move
    // is shorter.
    EXPECT_EQ(vertical->value(), std::min(vertical->maximum(), v.QRPreview->viewport()->height()));
    // Goes to the bottom first, so that the next Page Down turns the page however many view
    // heights the page takes.
    QTest::keyClick(&v, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(vertical->value(), vertical->maximum());
    QTest::keyClick(&v, Qt::Key_PageDown);
    EXPECT_EQ(pagina(), 2);
    EXPECT_EQ(vertical->value(), 0);
    // Page Up at the top shows the previous page from its bottom.
    QTest::keyClick(&v, Qt::Key_PageUp);
    EXPECT_EQ(pagina(), 1);
    EXPECT_EQ(vertical->value(), vertical->maximum());
    QTest::keyClick(&v, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(vertical->value(), 0);
    QTest::keyClick(&v, Qt::Key_Down);
    EXPECT_EQ(vertical->value(), vertical->singleStep());
    QTest::keyClick(&v, Qt::Key_Down, Qt::ShiftModifier);
    // One step from the plain Down before it plus three now makes 4; the Shift with Ctrl that
    // follows adds a single one, making 5.
    EXPECT_EQ(vertical->value(), 4 * vertical->singleStep()) << "Shift alone: three steps";
    QTest::keyClick(&v, Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(vertical->value(), 5 * vertical->singleStep())
        << "Shift with Ctrl: neither Ctrl's jump nor Shift's three steps";
    EXPECT_EQ(v.Panel0->text(), QStringLiteral("Página 1 de 7"));
}

TEST(TQRStandardPreview, ZoomKeysStepToMultiplesOfTwentyFive)
{
    VistaMostrada m(2);
    auto &[l, t, v, mostrada] = m;
    ASSERT_TRUE(mostrada);
    struct Caso {
        int desde;
        Qt::Key tecla;
        int zoom;
        bool pulsado100;
    };
    // From 110 a step goes to the neighbouring multiple, 125 or 100; from a multiple it moves a
    // whole 25, so 100 goes to 75 or 125. At 250 and at 25 the zoom stays where it is, which are
    // the two ends of the range.
    const Caso casos[] = {
        {110, Qt::Key_Plus, 125, false}, {110, Qt::Key_Minus, 100, true},
        {100, Qt::Key_Minus, 75, false}, {100, Qt::Key_Plus, 125, false},
        {250, Qt::Key_Plus, 250, false}, {25, Qt::Key_Minus, 25, false},
    };
    for (const Caso &c : casos) {
        v.QRPreview->setZoom(c.desde);
        // The keypad modifier is what tells the numeric pad's key from the main keyboard's; the
        // same plus without it, tried below, leaves the zoom at 110.
        QTest::keyClick(&v, c.tecla, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_EQ(v.QRPreview->zoom(), c.zoom) << c.desde;
        EXPECT_EQ(v.Edit1->text(), QString::number(c.zoom)) << c.desde;
        EXPECT_EQ(v.UpDown1->value(), c.zoom) << c.desde;
        EXPECT_EQ(v.Zoom100->isChecked(), c.pulsado100) << c.desde;
        EXPECT_FALSE(v.ZoomToWidth->isChecked());
    }
    v.QRPreview->setZoom(110);
    QTest::keyClick(&v, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(v.QRPreview->zoom(), 110) << "only the numeric pad's + zooms";
    v.UpDown1->stepBy(1);
    EXPECT_EQ(v.QRPreview->zoom(), 125) << "the up-down's arrow is the same step";

    QTest::keyClick(&v, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(v.QRPreview->zoom(), 100);
    EXPECT_TRUE(v.Zoom100->isChecked());
    QTest::keyClick(&v, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(v.ZoomToWidth->isChecked());
    EXPECT_FALSE(v.Zoom100->isChecked());
    // The zoom that fits the width is kept to compare it with the whole-page fit that follows.
    const int ancho = v.QRPreview->zoom();
    v.ZoomFitClick();
    EXPECT_TRUE(v.ZoomFit->isChecked());
    EXPECT_LT(v.QRPreview->zoom(), ancho) << "a portrait page fits whole at less than its width";
    EXPECT_EQ(v.Edit1->text(), QString::number(v.QRPreview->zoom()));
    v.resize(1200, 900);
    // The event loop has to run for the resize to be handled before the two values are compared.
    QTest::qWait(20);
    EXPECT_EQ(v.Edit1->text(), QString::number(v.QRPreview->zoom()))
        << "a resize fits again and the up-down follows";
}

TEST(TQRStandardPreview, TheGoToPageBoxTakesAPageOfTheReportOnly)
{
    VistaMostrada m(7);
    auto &[l, t, v, mostrada] = m;
    ASSERT_TRUE(mostrada);
    struct Caso {
        const char *texto;
        int pagina;
        bool aviso;
    };
    // The cases share one window, so a refused entry is checked against the page left by the last
    // accepted one: "8" and "0" stay on 4, and the empty text stays on 7.
    const Caso casos[] = {{"4", 4, false},  {"8", 4, true},  {"0", 4, true},
                          {"dos", 4, true}, {"7", 7, false}, {"", 7, true}};
    for (const Caso &c : casos) {
        pruebas::CapturaMensajes mensajes;
        QString propuesto;
        // Armed before the key is sent, because Ctrl+P does not return until the dialog closes.
        // That is also why the step can safely refer to locals of this turn of the loop.
        AlAbrirse<QInputDialog>([&](QInputDialog *d) {
            propuesto = d->textValue();
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Ir a página"));
            EXPECT_EQ(d->labelText(), QStringLiteral("Especifique número de página"));
            d->setTextValue(QString::fromUtf8(c.texto));
            d->accept();
        });
        QTest::keyClick(&v, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(v.QRPreview->pageNumber(), c.pagina) << c.texto;
        EXPECT_EQ(mensajes.textos,
                  c.aviso ? QStringList{"No ha especificado un número válido."} : QStringList{})
            << c.texto;
        // Filled in only by the step above, so this fails as well if the dialog never came up.
        EXPECT_FALSE(propuesto.isEmpty());
    }
}

TEST(TQRStandardPreview, ThisPagePrintsOnlyItWithTheDataPreparedAgainUnderTheRaisedFlag)
{
    VistaMostrada m(9);
    auto &[l, t, v, mostrada] = m;
    ASSERT_TRUE(mostrada);
    v.QRPreview->setPageNumber(4);
    v.EstaPagina->trigger();
    ASSERT_EQ(t.paginas.size(), 1);
    // Each page of the listing carries the record of its own number, so the records caught tell
    // which pages were printed.
    EXPECT_EQ(t.paginas[0], Registros({4}));
    // The list gets one entry for each preparation, with the state of the flag at that moment:
    // down when the listing was first made, raised when it was prepared again to print.
    EXPECT_EQ(l.bandera, (QList<bool>{false, true})) << "prepared again under the raised flag";
    EXPECT_FALSE(report::previewPrinting());
    EXPECT_EQ(v.QRPreview->pageNumber(), 4);
    EXPECT_EQ(v.Panel0->text(), QStringLiteral("Página 4 de 9"));

    // Printing everything right after a single page shows that the limit to page 4 did not outlast
    // its job.
    v.TodasLasPaginas->trigger();
    ASSERT_EQ(t.paginas.size(), 2);
    EXPECT_EQ(t.paginas[1], Registros({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(l.r.printer.firstPage, 0) << "the report's own prints are whole again";
    EXPECT_EQ(l.r.printer.lastPage, 0);
}

TEST(TQRStandardPreview, ARangeOpensOnThePageShownAndPrintsExactlyItsPagesOrNothingOnCancel)
{
    VistaMostrada m(7);
    auto &[l, t, v, mostrada] = m;
    ASSERT_TRUE(mostrada);
    v.QRPreview->setPageNumber(3);

    AlAbrirse<TQRRangoPaginas>([](TQRRangoPaginas *d) {
        EXPECT_EQ(d->Edit1->text(), QStringLiteral("3"));
        EXPECT_EQ(d->Edit2->text(), QStringLiteral("7"));
        d->Button2->click();
    });
    v.RangoDePaginas->trigger();
    EXPECT_TRUE(t.paginas.isEmpty());
    EXPECT_EQ(l.bandera, (QList<bool>{false})) << "Cancel raises no flag and prepares nothing";

    AlAbrirse<TQRRangoPaginas>([](TQRRangoPaginas *d) {
        // Only the end is changed; the start keeps the page shown, 3, so pages 3 to 5 are printed.
        d->Edit2->setText(QStringLiteral("5"));
        d->Button1->click();
    });
    v.RangoDePaginas->trigger();
    ASSERT_EQ(t.paginas.size(), 1);
    EXPECT_EQ(t.paginas[0], Registros({3, 4, 5}));
    EXPECT_EQ(l.bandera, (QList<bool>{false, true}));
    EXPECT_FALSE(report::previewPrinting());
}

TEST(TQRStandardPreview, AFailedPrintIsShownAndLeavesTheFlagDownAndThePagesInView)
{
    VistaMostrada m(7);
    auto &[l, t, v, mostrada] = m;
    ASSERT_TRUE(mostrada);
    v.QRPreview->setPageNumber(5);
    {
        pruebas::CapturaMensajes mensajes;
        // While this text is set, the caught print fails with it, and the user must see it
        // unaltered.
        t.rechazo = QStringLiteral("No se encuentra la impresora \"Oficina\".");
        v.EstaPagina->trigger();
        EXPECT_EQ(mensajes.textos, QStringList{t.rechazo});
        EXPECT_FALSE(report::previewPrinting());
    }
    {
        // The listing's data fails while it is prepared again: its message, the flag down, and
        // the pages of the last complete run still shown.
        pruebas::CapturaMensajes mensajes;
        // Cleared so that the message checked below can come only from the listing's own failure.
        t.rechazo.clear();
        l.fallo = 3;
        v.TodasLasPaginas->trigger();
        ASSERT_EQ(mensajes.textos.size(), 1);
        EXPECT_TRUE(mensajes.textos[0].contains(QStringLiteral("No se puede leer el registro.")))
            << mensajes.textos[0].toStdString();
        EXPECT_FALSE(report::previewPrinting());
        EXPECT_TRUE(t.paginas.isEmpty());
        // The run that failed must not replace the pages already in view: all seven remain, still
        // at page 5, and the print after the failure is cleared uses that same page.
        EXPECT_EQ(v.QRPreview->pageCount(), 7);
        EXPECT_EQ(v.Panel0->text(), QStringLiteral("Página 5 de 7"));
    }
    l.fallo = 0;
    v.EstaPagina->trigger();
    ASSERT_EQ(t.paginas.size(), 1) << "the preview prints again after a failure";
    EXPECT_EQ(t.paginas[0], Registros({5}));
}

TEST(TQRStandardPreview, ThePreviewIsModalAndTheReportCanBePrintedAgainAfterIt)
{
    AplicacionDeWidgets();
    // The setter returns the window installed before, which is put back at the end so that other
    // tests in the process find it unchanged.
    const report::PreviewWindow anterior = report::setPreviewWindow({});
    InstalarVistaPrevia();
    ListadoPrueba l(3);
    Trabajos t;
    bool visto = false;
    // Has to be armed before report::preview, which returns only when the window closes; the
    // Escape at the end of the step is what closes it. `visto` then proves that the checks in here
    // were run.
    AlAbrirse<TQRStandardPreview>([&](TQRStandardPreview *v) {
        visto = true;
        EXPECT_TRUE(v->isModal());
        EXPECT_TRUE(v->windowState() & Qt::WindowMaximized);
        v->LastPageClick();
        v->EstaPagina->trigger();
        QTest::keyClick(v, Qt::Key_Escape);
    });
    EXPECT_TRUE(report::preview(l.r));
    EXPECT_TRUE(visto);
    ASSERT_EQ(t.paginas.size(), 1);
    EXPECT_EQ(t.paginas[0], Registros({3}));
    // Closed, the listing is still there: printed whole by its dialog again.
    EXPECT_GT(l.r.print(), 0);
    ASSERT_EQ(t.paginas.size(), 2);
    EXPECT_EQ(t.paginas[1], Registros({1, 2, 3}));
    // Three preparations: when the listing was made, for the page printed from the preview, with
    // the flag raised, and for the listing's own print, with it down again.
    EXPECT_EQ(l.bandera, (QList<bool>{false, true, false}));
    report::setPreviewWindow(anterior);
}

TEST(TQRStandardPreview, ThisPageReachesTheVirtualPdfPrinterAlone)
{
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("PDF"), true));
    AplicacionDeWidgets();
    // No job catcher is used here and the print output is cleared, so the job goes through to the
    // queue of the test server, where its text is read back.
    const report::PrintOutput anterior = report::setPrintOutput({});
    ListadoPrueba l(9);
    TQRStandardPreview v(l.r);
    v.QRPreview->setPageNumber(4);
    {
        pruebas::CapturaMensajes mensajes;
        v.EstaPagina->trigger();
        EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
    }
    const auto trabajos = servidor.Trabajos(QStringLiteral("PDF"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    const QString salida = servidor.TextoDocumento(trabajos[0].id);
    EXPECT_TRUE(salida.contains(QStringLiteral("Registro 4"))) << salida.toStdString();
    // A sample of the other records. With nine of them no number begins another, so finding
    // "Registro 1" could not be due to a "Registro 10".
    for (int n : {1, 2, 3, 5, 9})
        EXPECT_FALSE(salida.contains(QStringLiteral("Registro %1").arg(n))) << n;
    report::setPrintOutput(anterior);
}

TEST(TQRStandardPreview, AReportStillBeingLaidOutShowsItsFirstPageAndGrowsFromTheEventLoop)
{
    AplicacionDeWidgets();
    // A millisecond a record: slices of the event loop lay a few pages each.
    auto despacio = [](report::Report &r) {
        // The capture copies the present reader before the assignment replaces it; the new
        // function therefore calls the original and not itself.
        r.needData = [leer = r.needData] {
            QThread::usleep(1000);
            return leer();
        };
    };
    ListadoPrueba l(400);
    despacio(l.r);
    l.r.expectedDetails = 400;
    l.r.startPrepare();
    // Lays out a first part before the window exists, so that it has page 1 to show while the rest
    // is still pending.
    l.r.prepareSome(1);
    TQRStandardPreview v(l.r);
    v.resize(900, 600);
    ASSERT_TRUE(MostrarActiva(&v));
    // Holds because 400 records at a millisecond or more each take at least 0.4 seconds, far more
    // than opening the window leaves time for.
    EXPECT_FALSE(v.Print->isEnabled()) << "printing waits for the end of the run";
    EXPECT_EQ(v.QRPreview->pageNumber(), 1);
    ASSERT_TRUE(EsperarHasta([&] { return l.r.finished(); }, 10000));
    // Lets the window handle what is still queued when the run ends, before its panels are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(v.Panel0->text(), u"Página 1 de 400");
    EXPECT_TRUE(v.Print->isEnabled());
    EXPECT_EQ(v.Panel1->Texto(), TQRStandardPreview::GuiaTeclas);
    EXPECT_EQ(l.preparaciones, 2) << "laid out once when made, once in slices";

    // Closed halfway through, the run stops where it stands.
    ListadoPrueba otro(2000);
    despacio(otro.r);
    int finales = 0;
    otro.r.afterRun = [&] { ++finales; };
    const report::PreviewWindow anterior = report::setPreviewWindow([](report::Report &r) {
        TQRStandardPreview w(r);
        w.show();
        QCoreApplication::processEvents();
    });
    ASSERT_TRUE(report::previewWhileLaying(otro.r));
    report::setPreviewWindow(anterior);
    // A run cut short still counts as finished: it keeps the pages laid so far, at least one and
    // fewer than 2000, and its closing handler is called exactly once.
    EXPECT_TRUE(otro.r.finished());
    EXPECT_LT(otro.r.pages().size(), 2000u);
    EXPECT_GE(otro.r.pages().size(), 1u);
    EXPECT_EQ(finales, 1);
}
