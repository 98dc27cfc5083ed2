/*
 * Checks the message functions from the request they build to the answer they return. Some cases
 * install a temporary handler, through CapturaMensajes or ManejadorMensajesTemporal, that receives
 * the PeticionMensaje and returns a chosen result, so no window opens while it is in scope. Others
 * build the box itself or let a real one run; those call AplicacionDePrueba first and, for a
 * running box, queue the button press beforehand, because the call returns only when the box is
 * answered.
 */
#include "core/mensajes.h"

#include "aplicacion_prueba.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/qt_printers.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

TEST(Mensajes, OneButtonBoxesCarryAceptarAndTheirKind)
{
    struct Case {
        void (*mostrar)(const QString &);
        TMsgDlgType tipo;
    };
    const Case cases[] = {
        {MostrarError, mtError}, {MostrarAviso, mtWarning}, {MostrarInformacion, mtInformation}};
    for (const auto &c : cases) {
        // A new capture for each row, so the size of 1 counts this call alone.
        pruebas::CapturaMensajes mensajes;
        c.mostrar(u"Texto"_qs);
        ASSERT_EQ(mensajes.peticiones.size(), 1);
        const PeticionMensaje &p = mensajes.peticiones[0];
        EXPECT_EQ(p.texto, u"Texto");
        EXPECT_EQ(p.tipo, c.tipo);
        EXPECT_EQ(p.botones, QList<TMsgDlgBtn>{mbOK});
        EXPECT_EQ(p.porOmision, mbOK);
    }
}

TEST(Mensajes, FormatVariantsFillInTheTextBeforeShowingIt)
{
    // One answer serves all four calls, but just ConfirmarFmt turns it into a result. The texts
    // gather in call order, and %.2n gives Spanish grouping and decimals: 1234.5 becomes 1.234,50.
    pruebas::CapturaMensajes mensajes(mrYes);
    MostrarErrorFmt(u"No se encuentra %s"_qs, {u"/datos/CLIENTE.DBF"_qs});
    MostrarAvisoFmt(u"%d encontrado(s)"_qs, {3});
    MostrarInformacionFmt(u"Total: %.2n Euros"_qs, {1234.5});
    EXPECT_TRUE(ConfirmarFmt(u"¿Borrar la factura %s de %s?"_qs, {u"0000123"_qs, u"Pérez"_qs}));
    EXPECT_EQ(mensajes.textos, (QStringList{u"No se encuentra /datos/CLIENTE.DBF"_qs,
                                            u"3 encontrado(s)"_qs, u"Total: 1.234,50 Euros"_qs,
                                            u"¿Borrar la factura 0000123 de Pérez?"_qs}));
}

TEST(Mensajes, ConfirmarAsksYesOrNoAndEscapeIsNo)
{
    {
        pruebas::CapturaMensajes mensajes(mrYes);
        EXPECT_TRUE(Confirmar(u"¿Seguro?"_qs));
        const PeticionMensaje &p = mensajes.peticiones[0];
        EXPECT_EQ(p.tipo, mtConfirmation);
        EXPECT_EQ(p.botones, (QList<TMsgDlgBtn>{mbYes, mbNo}));
        EXPECT_EQ(p.porOmision, mbYes);
        EXPECT_EQ(p.resultadoEscape, mrNo);
    }
    // A refusal, a cancelled box and a box without a result must all read as false, so a caller
    // goes ahead on mrYes and not on a mere absence of mrNo.
    for (TModalResult r : {mrNo, mrCancel, mrNone}) {
        pruebas::CapturaMensajes mensajes(r);
        EXPECT_FALSE(Confirmar(u"¿Seguro?"_qs));
    }
}

TEST(Mensajes, ButtonsStandInTheCallersOrderOrInTheStandardOne)
{
    struct Case {
        QList<TMsgDlgBtn> pedidos;
        TMsgDlgBtn porOmision;
        QList<TMsgDlgBtn> mostrados;
        TModalResult escape;
    };
    const QList<TMsgDlgBtn> diecisiete(17, mbOK);
    // The escape result depends on the buttons shown: mrCancel where mbCancel is there, otherwise
    // mrNo where mbNo is. A lone button differs by kind: mbIgnore still gives mrCancel, while mbOK
    // gives mrOk.
    const Case cases[] = {
        {{mbNo, mbYes}, mbNo, {mbNo, mbYes}, mrNo}, // the caller's order
        {{mbCancel, mbRetry, mbAbort}, mbRetry, {mbCancel, mbRetry, mbAbort}, mrCancel},
        {{mbAll, mbYes, mbNoToAll, mbNo}, mbYes, {mbAll, mbYes, mbNoToAll, mbNo}, mrNo},
        {{mbIgnore}, mbIgnore, {mbIgnore}, mrCancel}, // one button
        {{mbNo, mbYes, mbNo}, mbYes, {mbYes, mbNo}, mrNo}, // repeated: the platform's order
        {diecisiete, mbOK, {mbOK}, mrOk}, // more than 16
    };
    for (const auto &c : cases) {
        const PeticionMensaje p = PeticionBotones(u"t"_qs, mtCustom, c.pedidos, c.porOmision);
        EXPECT_EQ(p.botones, c.mostrados);
        EXPECT_EQ(p.porOmision, c.porOmision);
        EXPECT_EQ(p.resultadoEscape, c.escape);
        // The handler answers with the default button's result, which MensajeBotones must pass
        // back unchanged. The captured request then shows that it settles the buttons just as
        // PeticionBotones did above.
        pruebas::CapturaMensajes mensajes(ResultadoBoton(c.porOmision));
        EXPECT_EQ(MensajeBotones(u"t"_qs, mtCustom, c.pedidos, c.porOmision),
                  ResultadoBoton(c.porOmision));
        EXPECT_EQ(mensajes.peticiones[0].botones, c.mostrados);
    }
}

TEST(Mensajes, TheBoxLaysItsButtonsOutLeftToRight)
{
    AplicacionDePrueba();
    const PeticionMensaje p = PeticionBotones(u"¿Guardar los cambios?\rSe perderán."_qs, mtWarning,
                                              {mbCancel, mbNo, mbYes}, mbNo);
    auto caja = CrearDialogoMensaje(p);
    // The buttons get their final places when the box is laid out for showing, and the sort below
    // compares those places on the screen, not the order in which buttons() lists them.
    caja->show();
    QList<QAbstractButton *> botones = caja->buttons();
    std::sort(botones.begin(), botones.end(), [](QAbstractButton *a, QAbstractButton *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList textos;
    for (QAbstractButton *b : botones)
        textos << b->text();
    EXPECT_EQ(textos, (QStringList{u"Cancelar"_qs, u"&No"_qs, u"&Sí"_qs}));
    ASSERT_NE(caja->defaultButton(), nullptr);
    EXPECT_EQ(caja->defaultButton()->text(), u"&No");
    ASSERT_NE(caja->escapeButton(), nullptr);
    EXPECT_EQ(caja->escapeButton()->text(), u"Cancelar");
    EXPECT_EQ(caja->windowTitle(), u"Aviso");
    // The carriage return in the request must reach the box as a line feed.
    EXPECT_EQ(caja->text(), u"¿Guardar los cambios?\nSe perderán.");
    EXPECT_EQ(caja->icon(), QMessageBox::Warning);
}

TEST(Mensajes, CaptionsAndButtonsAreInSpanish)
{
    EXPECT_EQ(TituloMensaje(mtWarning), u"Aviso");
    EXPECT_EQ(TituloMensaje(mtError), u"Error");
    EXPECT_EQ(TituloMensaje(mtInformation), u"Información");
    EXPECT_EQ(TituloMensaje(mtConfirmation), u"Confirmación");
    EXPECT_EQ(TextoBoton(mbOK), u"Aceptar");
    EXPECT_EQ(TextoBoton(mbYes), u"&Sí");
    EXPECT_EQ(TextoBoton(mbNo), u"&No");
    EXPECT_EQ(TextoBoton(mbCancel), u"Cancelar");
}

TEST(Mensajes, ARealBoxAnswersTheButtonPressed)
{
    AplicacionDePrueba();
    for (const char *pulsar : {"&Sí", "&No"}) {
        // Queued before Confirmar because that call blocks: the zero timer fires inside the box's
        // own event loop, when the box is already the active modal widget.
        QTimer::singleShot(0, [pulsar] {
            auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(caja, nullptr);
            for (QAbstractButton *b : caja->buttons())
                if (b->text() == QString::fromUtf8(pulsar))
                    b->click();
        });
        EXPECT_EQ(Confirmar(u"¿Seguro?"_qs), QString::fromUtf8(pulsar) == u"&Sí") << pulsar;
    }
    QTimer::singleShot(0, [] {
        auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(caja, nullptr);
        caja->reject(); // Escape or the close box
    });
    EXPECT_EQ(MensajeBotones(u"t"_qs, mtInformation, {mbYes, mbNo, mbCancel}, mbYes), mrCancel);
}

TEST(Mensajes, TheArrowCursorShowsWhileABoxIsUpAndThePreviousOneComesBack)
{
    AplicacionDePrueba();
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Starts as a shape that no check expects, so a handler that was not called would show up as a
    // failure.
    Qt::CursorShape durante = Qt::BlankCursor;
    {
        ManejadorMensajesTemporal manejador([&](const PeticionMensaje &) {
            durante = QGuiApplication::overrideCursor()->shape();
            return mrOk;
        });
        MostrarError(u"x"_qs);
    }
    EXPECT_EQ(durante, Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
        // The return type is spelled out because a body that just throws would be deduced as void.
        // The exception leaves through Confirmar, which must put the wait cursor back on the way.
        ManejadorMensajesTemporal manejador([](const PeticionMensaje &) -> TModalResult {
            throw std::runtime_error("la caja falla");
        });
        EXPECT_THROW(Confirmar(u"x"_qs), std::runtime_error);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
        ManejadorMensajesTemporal manejador([&](const PeticionMensaje &) {
            durante = QGuiApplication::overrideCursor()->shape();
            return mrOk;
        });
        MensajeBotones(u"x"_qs, mtCustom, {mbOK, mbCancel}, mbOK); // leaves the cursor alone
    }
    EXPECT_EQ(durante, Qt::WaitCursor);
    // Removes the wait cursor set at the start. A null cursor afterwards proves that none of the
    // calls, the throwing one included, left an extra override on the stack.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Mensajes, AnularTeclaTurnsTheKeyIntoZero)
{
    QChar tecla = u'a';
    AnularTecla(tecla);
    EXPECT_EQ(tecla, QChar(0));
}

TEST(Mensajes, ATemporaryHandlerPutsThePreviousOneBack)
{
    pruebas::CapturaMensajes fuera;
    {
        // While both exist the inner capture gets the message; its destruction must hand messages
        // back to the outer one. The outer list holding just its own text proves both halves.
        pruebas::CapturaMensajes dentro;
        MostrarAviso(u"dentro"_qs);
        EXPECT_EQ(dentro.textos, QStringList{u"dentro"_qs});
    }
    MostrarAviso(u"fuera"_qs);
    EXPECT_EQ(fuera.textos, QStringList{u"fuera"_qs});
}

} // namespace
