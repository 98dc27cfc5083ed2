// The HTML-like label on the screen (links clicked with the mouse, cursor, sizes in its font),
// the message box built on it, ConfirmarHTML and the notice box.
#include "core/labelhtml.h"
#include "core/vaviso.h"

#include "tests/comun/captura_mensajes.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/qt_printers.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `accion` on the modal window that the next call opens, once it is up.
void AlAbrirseModal(std::function<void(QWidget *)> accion)
{
    // Must be called before the call that opens the box, because that call blocks in its own event
    // loop and the timers run there. While no modal widget is active, the attempt repeats every 5
    // ms.
    auto intento = std::make_shared<std::function<void()>>();
    *intento = [accion, intento] {
        if (QWidget *modal = QApplication::activeModalWidget())
            accion(modal);
        else
            QTimer::singleShot(5, *intento);
    };
    QTimer::singleShot(0, *intento);
}

// Suits a link that sits on one line. The bounding box of a link that wraps spans both lines, and
// its centre may miss the text. The index counts from 0.
QPoint CentroEnlace(const TLabelHTML &label, int indice)
{
    return label.RegionEnlace(indice).boundingRect().center();
}

TEST(TLabelHTML, ALinkClickCallsEnlaceAndAClickElsewhereIsAnOrdinaryClick)
{
    AplicacionDeWidgets();
    QWidget ventana;
    TLabelHTML label(u"Haga <A>clic aquí</A> para descargar"_qs, &ventana);
    label.setAutoSize(true);
    ASSERT_TRUE(MostrarActiva(&ventana));
    QSignalSpy enlaces(&label, &TLabelHTML::enlace);
    QSignalSpy clics(&label, &TLabelHTML::clicked);
    ASSERT_EQ(label.NumeroEnlaces(), 1);
    EXPECT_EQ(label.TextoEnlace(0), u"clic aquí"_qs);

    const QPoint enlace = CentroEnlace(label, 0);
    QTest::mouseMove(&label, enlace);
    EXPECT_EQ(label.EnlaceActivo(), 0);
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, enlace);
    ASSERT_EQ(enlaces.size(), 1);
    // The signal numbers links from 1, whereas RegionEnlace, TextoEnlace and EnlaceActivo count
    // from 0 and EnlaceActivo gives -1 for none. Index 0 therefore arrives here as 1.
    EXPECT_EQ(enlaces[0][0].toInt(), 1);
    EXPECT_EQ(enlaces[0][1].toString(), u"clic aquí"_qs);
    // A click on a link emits enlace instead of clicked, so code connected to both does not react
    // twice.
    EXPECT_EQ(clics.size(), 0);

    const QPoint fuera(2, label.height() / 2); // on "Haga"
    QTest::mouseMove(&label, fuera);
    EXPECT_EQ(label.EnlaceActivo(), -1);
    EXPECT_NE(label.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, fuera);
    EXPECT_EQ(clics.size(), 1);
    EXPECT_EQ(enlaces.size(), 1);

    // A disabled label: its links neither change the cursor nor call enlace.
    label.setEnabled(false);
    QTest::mouseMove(&label, enlace);
    EXPECT_NE(label.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, enlace);
    // Still the one signal from the first click: the click on the disabled label added none.
    EXPECT_EQ(enlaces.size(), 1);
}

TEST(TLabelHTML, ALinkOverTwoLinesIsOneLinkAndLinksCountInTextOrder)
{
    AplicacionDeWidgets();
    TLabelHTML label(u"<A>primero</A> y luego <A>un enlace bastante largo que se parte</A>"_qs);
    label.setWordWrap(true);
    // The width comes from the label's own font, so the second link breaks whatever font the
    // platform supplies: "un enlace" ends the first line and the rest of the link has to go below.
    label.resize(QFontMetrics(label.font()).horizontalAdvance(u"primero y luego un enlace"_qs),
                 200);
    ASSERT_EQ(label.NumeroEnlaces(), 2);
    const QRegion segundo = label.RegionEnlace(1);
    EXPECT_GT(segundo.boundingRect().height(), QFontMetrics(label.font()).height()); // two lines
    QSignalSpy enlaces(&label, &TLabelHTML::enlace);
    label.show();
    // QRegion orders its rectangles from top to bottom, so the last one lies on the lower line.
    // Clicking there shows that the continuation still answers as link 2 and not as a third link.
    const QRect ultimo = *(segundo.end() - 1);
    QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, ultimo.center());
    ASSERT_EQ(enlaces.size(), 1);
    EXPECT_EQ(enlaces[0][0].toInt(), 2);
}

TEST(TLabelHTML, SizesFollowTheLinesInTheLabelsFont)
{
    AplicacionDeWidgets();
    TLabelHTML label(u"uno<BR><BR>dos"_qs);
    label.setAutoSize(true);
    const QFontMetrics fm(label.font());
    // The two breaks make three lines, the middle one empty. One extra pixel is added once for the
    // whole label, not once per line.
    EXPECT_EQ(label.sizeHint().height(), 3 * fm.height() + 1);
    EXPECT_EQ(label.size(), label.sizeHint()); // placed by hand: it sized itself
    label.setCaption(u"uno"_qs);
    EXPECT_EQ(label.height(), fm.height() + 1);

    // With word wrap the height follows the width; an empty label keeps one line.
    TLabelHTML ajuste(u"una frase con bastantes palabras para partirse en varias líneas"_qs);
    ajuste.setWordWrap(true);
    EXPECT_TRUE(ajuste.hasHeightForWidth());
    // At 80 pixels the sentence needs several lines; 2000 is meant to hold it in one, which the
    // next check confirms as a single line height plus the pixel.
    EXPECT_GT(ajuste.heightForWidth(80), ajuste.heightForWidth(2000));
    EXPECT_EQ(ajuste.heightForWidth(2000), fm.height() + 1);
    TLabelHTML vacia;
    vacia.setAutoSize(true);
    EXPECT_EQ(vacia.sizeHint().height(), fm.height() + 1);

    // Malformed mark-up is drawn, never refused.
    TLabelHTML mal(u"<B <C> <A>sin fin &ABC; <C highlight>texto"_qs);
    mal.setAutoSize(true);
    // Being wider than "texto" alone shows that the text before the last tag also takes up room.
    EXPECT_GT(mal.sizeHint().width(), fm.horizontalAdvance(u"texto"_qs));
    EXPECT_FALSE(mal.grab().isNull());
}

TEST(MensajeHTML, GoesThroughTheMessageSeamAsAMarkedUpRequest)
{
    AplicacionDeWidgets();
    // While this object lives, requests are recorded and answered with -2 instead of opening a
    // box. That is the value a click on the second link would give, so it must come back
    // unchanged.
    pruebas::CapturaMensajes mensajes(-2);
    EXPECT_EQ(MensajeHTML(u"Pulse <A>aquí</A> o <A>allí</A>"_qs, mtWarning, {mbCancel, mbOK},
                          u"Tahoma"_qs),
              -2);
    ASSERT_EQ(mensajes.peticiones.size(), 1);
    const PeticionMensaje &p = mensajes.peticiones[0];
    EXPECT_TRUE(p.marcado);
    EXPECT_EQ(p.texto, u"Pulse <A>aquí</A> o <A>allí</A>"_qs);
    EXPECT_EQ(p.tipo, mtWarning);
    EXPECT_EQ(p.botones, (QList<TMsgDlgBtn>{mbOK, mbCancel})); // the platform's order
    // With OK and Cancel both present, Return means OK and Escape means Cancel, whatever order the
    // caller listed them in.
    EXPECT_EQ(p.porOmision, mbOK);
    EXPECT_EQ(p.resultadoEscape, mrCancel);
    EXPECT_EQ(p.fuente, u"Tahoma"_qs);

    MensajeHTMLFmt(u"Factura <B>%s</B> de %d líneas"_qs, {u"A/0000123"_qs, 3}, mtInformation,
                   {mbOK});
    EXPECT_EQ(mensajes.textos.last(), u"Factura <B>A/0000123</B> de 3 líneas"_qs);
    EXPECT_EQ(mensajes.peticiones.last().fuente, u"MS Sans Serif"_qs);
}

TEST(MensajeHTML, ConfirmarHTMLIsAYesNoQuestionInMarkUp)
{
    AplicacionDeWidgets();
    for (auto [respuesta, esperado] :
         {std::pair{mrYes, true}, std::pair{mrNo, false}, std::pair{-1, false}}) {
        // A new capture for each answer keeps peticiones[0] the request of this round. The answer
        // -1, a click on the first link, must count as a refusal: only mrYes confirms.
        pruebas::CapturaMensajes mensajes(respuesta);
        EXPECT_EQ(ConfirmarHTML(u"¿Borrar <B>todo</B>?"_qs), esperado);
        const PeticionMensaje &p = mensajes.peticiones[0];
        EXPECT_TRUE(p.marcado);
        EXPECT_EQ(p.tipo, mtConfirmation);
        EXPECT_EQ(p.botones, (QList<TMsgDlgBtn>{mbYes, mbNo}));
        EXPECT_EQ(p.porOmision, mbYes);
        EXPECT_EQ(p.resultadoEscape, mrNo);
        EXPECT_EQ(p.fuente, u"MS Sans Serif"_qs);
    }
}

TEST(MensajeHTML, TheBoxAnswersMinusTheLinkNumberOrTheButtonsResult)
{
    AplicacionDeWidgets();
    // One request feeds the two boxes below, so the link and the button are tried from the same
    // starting point.
    const PeticionMensaje p =
        PeticionHTML(u"Vea <A>la ayuda</A> o <A>la web</A>.<BR>Segunda línea."_qs, mtInformation,
                     {mbOK}, u"Fuente Que No Existe"_qs);
    {
        std::unique_ptr<QDialog> caja = CrearDialogoHTML(p);
        ASSERT_TRUE(MostrarActiva(caja.get()));
        auto *lh = caja->findChild<TLabelHTML *>(u"LH"_qs);
        ASSERT_NE(lh, nullptr);
        EXPECT_EQ(lh->font().family(), u"Arial"_qs); // the font asked for is not installed
        EXPECT_TRUE(lh->WordWrap());
        // Long text wraps instead of stretching the box: the label takes at most half the width of
        // the primary screen, plus one pixel.
        EXPECT_LE(lh->width(), QGuiApplication::primaryScreen()->geometry().width() / 2 + 1);
        EXPECT_EQ(caja->windowTitle(), u"Información"_qs);
        QTest::mouseClick(lh, Qt::LeftButton, Qt::NoModifier, CentroEnlace(*lh, 1));
        // Index 1 is link number 2, and its negative is the result. Negative values keep link
        // answers apart from the button results, and the click also closes the box.
        EXPECT_EQ(caja->result(), -2);
        EXPECT_FALSE(caja->isVisible());
    }
    {
        std::unique_ptr<QDialog> caja = CrearDialogoHTML(p);
        ASSERT_TRUE(MostrarActiva(caja.get()));
        QPushButton *aceptar = caja->findChild<QPushButton *>();
        ASSERT_NE(aceptar, nullptr);
        EXPECT_EQ(aceptar->text(), u"Aceptar"_qs);
        EXPECT_TRUE(aceptar->isDefault());
        QTest::mouseClick(aceptar, Qt::LeftButton);
        EXPECT_EQ(caja->result(), mrOk);
    }
    {
        // Escape answers as the request says; exec returns what MostrarPeticion returns.
        FijarManejadorMensajes({});
        // With the handler cleared, requests open a real box again. The key press has to be
        // scheduled first, since MostrarPeticion does not return until the box closes.
        AlAbrirseModal([](QWidget *caja) { QTest::keyClick(caja, Qt::Key_Escape); });
        EXPECT_EQ(
            MostrarPeticion(PeticionHTML(u"¿Seguir?"_qs, mtConfirmation, {mbYes, mbNo}, QString())),
            mrNo);
        AlAbrirseModal([](QWidget *caja) {
            // The text is compared with its ampersand, because QPushButton::text() keeps the
            // shortcut mark. If no button matched, nothing would close the box and the call below
            // would not return.
            for (QPushButton *b : caja->findChildren<QPushButton *>())
                if (b->text() == u"&Sí"_qs)
                    b->click();
        });
        EXPECT_TRUE(ConfirmarHTML(u"¿Seguir <B>ahora</B>?"_qs));
    }
}

TEST(TVAvi, ShowsTheNoticeAndTellsWhetherToShowItAgain)
{
    AplicacionDeWidgets();
    TVAvi aviso;
    QStringList pulsados;
    // The callback receives the link number, counted from 1, and the link's text, so the only link
    // gives "1 esto".
    aviso.Preparar(u"Lea <A>esto</A>"_qs, [&](int n, const QString &t) {
        pulsados << QStringLiteral("%1 %2").arg(n).arg(t);
    });
    EXPECT_EQ(aviso.windowTitle(), u"Aviso importante"_qs);
    EXPECT_EQ(aviso.LabelHTML1->Caption(), u"Lea <A>esto</A>"_qs);
    EXPECT_EQ(aviso.CheckBox1->text(), u"&No volver a mostrar este aviso nunca más"_qs);
    EXPECT_EQ(aviso.Button1->text(), u"Continuar"_qs);
    ASSERT_TRUE(MostrarActiva(&aviso));
    QTest::mouseClick(aviso.LabelHTML1, Qt::LeftButton, Qt::NoModifier,
                      CentroEnlace(*aviso.LabelHTML1, 0));
    EXPECT_EQ(pulsados, QStringList{u"1 esto"_qs});
    aviso.hide();

    for (bool marcar : {false, true}) {
        bool mostrar = true;
        AlAbrirseModal([marcar](QWidget *caja) {
            // The cast relies on the active modal widget being the TVAvi that Avisar opens below;
            // no other modal window may be up at that moment.
            auto *avi = static_cast<TVAvi *>(caja);
            if (marcar)
                QTest::mouseClick(avi->CheckBox1, Qt::LeftButton);
            QTest::keyClick(avi, Qt::Key_Return); // the default button
        });
        TVAvi otro;
        otro.Avisar(u"Un aviso"_qs, mostrar);
        // Avisar takes mostrar by reference and writes the answer there. Ticking the box turns it
        // false, meaning the notice is not to be shown again; leaving it clear keeps it true.
        EXPECT_EQ(mostrar, !marcar);
    }
}

} // namespace
