// The empty-database alert: its text for the data, activity and company, and the user's choice.
#include "core/alertabdvacia.h"
#include "core/estado.h"
#include "core/ficheros.h"

#include "tests/comun/captura_mensajes.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/qt_printers.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class AlertaBDVacia : public ::testing::Test {
protected:
    AlertaBDVacia() { AplicacionDeWidgets(); }
};

// Presses the alert's button (nullptr: closes the window) once it is up.
void Responder(const char *boton)
{
    auto intento = std::make_shared<std::function<void()>>();
    *intento = [boton, intento] {
        auto *alerta = qobject_cast<TVAlerta *>(QApplication::activeModalWidget());
        if (!alerta) {
            QTimer::singleShot(5, *intento);
            return;
        }
        if (boton)
            alerta->findChild<QPushButton *>(QString::fromLatin1(boton))->click();
        else
            alerta->close();
    };
    QTimer::singleShot(0, *intento);
}

TEST_F(AlertaBDVacia, TheTextNamesTheDataTheActivityAndTheCompany)
{
    EmpresaNombre = u"Comercial Sur"_qs;
    ActividadActual = 1;
    TVAlerta alerta;
    alerta.Preparar(u"ALBARANES"_qs);
    const QString texto = alerta.LabelHTML1->Caption();
    EXPECT_TRUE(texto.contains(
        u"base de datos de <b>ALBARANES</b> dentro de la <b>SEGUNDA ACTIVIDAD</b> de la "
        u"empresa <b>Comercial Sur</b>."_qs))
        << texto.toStdString();
    EXPECT_TRUE(texto.startsWith(
        u"<b>ES MUY IMPORTANTE QUE LEA CON DETENIMIENTO ESTE AVISO</b><br><br>"_qs));
    EXPECT_EQ(alerta.windowTitle(), u"Alerta"_qs);
    EXPECT_EQ(alerta.Titulo->text(), u"ALERTA"_qs);
    EXPECT_EQ(alerta.BtnContinuar->text(), u"Continuar"_qs);
    EXPECT_EQ(alerta.BtnAbortar->text(), u"Abortar"_qs);
    EXPECT_TRUE(alerta.BtnAbortar->isDefault());
    ActividadActual = 2;
    alerta.Preparar(u"FACTURAS DE INGRESOS"_qs);
    EXPECT_TRUE(alerta.LabelHTML1->Caption().contains(u"<b>TERCERA ACTIVIDAD</b>"_qs));
}

TEST_F(AlertaBDVacia, ContinuarGoesOnAndAnythingElseStopsAfterSendingTheUserToSupport)
{
    EmpresaNombre = u"Comercial Sur"_qs;
    ActividadActual = 0;
    struct Case {
        const char *boton;
        bool parar;
    };
    for (const Case &c :
         {Case{"BtnContinuar", false}, Case{"BtnAbortar", true}, Case{nullptr, true}}) {
        pruebas::CapturaMensajes mensajes;
        Responder(c.boton);
        EXPECT_EQ(ConfirmarBDVacia(u"CLIENTES"_qs), c.parar) << (c.boton ? c.boton : "closed");
        EXPECT_EQ(mensajes.textos,
                  c.parar
                      ? QStringList{u"Póngase en contacto con el servicio técnico de Verozera."_qs}
                      : QStringList{});
    }

    // Installed, it is what a missing table's creation asks.
    InstalarAlertaBDVacia();
    const TConfirmarBDVacia instalado = FijarConfirmarBDVacia({});
    ASSERT_TRUE(bool(instalado));
    Responder("BtnContinuar");
    EXPECT_FALSE(instalado(u"ARTÍCULOS"_qs));
}

} // namespace
