// The wait notice on the screen: its texts, only its own input taken while it polls, and Escape
// or its button cancelling the wait.
#include "core/bloqueored.h"
#include "core/ventanaespera.h"
#include "aplicacion_prueba.h"

#include "platform/db/error.h"

#include <QDialog>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const db::EngineError kBloqueado(db::ErrorCode::RecordLocked, QStringLiteral("bloqueado"));

// A key event of a keyboard of the test's own, kept for the whole run: the platform's default
// keyboard would be destroyed after the lists it unregisters from when the test program exits.
QKeyEvent *Tecla(QEvent::Type tipo, int tecla, const QString &texto = QString())
{
    static const QInputDevice *teclado = new QInputDevice(QStringLiteral("teclado de prueba"), 1,
                                                          QInputDevice::DeviceType::Keyboard);
    return new QKeyEvent(tipo, tecla, Qt::NoModifier, 0, 0, 0, texto, false, 1, teclado);
}

// Showing a window makes the platform register its input devices as children of the test's
// static application, which outlives the device registry at exit; they go first.
// Call once windows were shown, so that it runs before the registry goes.
void SoltarDispositivosAlSalir()
{
    static const bool limpieza = [] {
        std::atexit([] {
            const QList<const QInputDevice *> dispositivos = QInputDevice::devices();
            for (const QInputDevice *d : dispositivos)
                if (d->parent() == QCoreApplication::instance())
                    delete d;
        });
        return true;
    }();
    (void)limpieza;
}

QStringList Textos(QDialog *ventana)
{
    QStringList textos;
    for (QLabel *l : ventana->findChildren<QLabel *>())
        textos << l->text();
    return textos;
}

} // namespace

TEST(VentanaEspera, ShowsTheTableAndEndsWhenTheRecordIsFree)
{
    AplicacionDePrueba();
    QLineEdit otraVentana;
    otraVentana.show();
    bool temporizador = false;
    QTimer::singleShot(1, &otraVentana, [&] { temporizador = true; });

    int intentos = 0;
    QStringList vistos;
    QStringList cortados;
    bool visible = false;
    EsperarDesbloqueo(QStringLiteral("CLIENTE.DBF"), [&] {
        if (++intentos == 2) {
            visible = VentanaEsperaActiva() && VentanaEsperaActiva()->isVisible();
            vistos = Textos(VentanaEsperaActiva());
            // Every text whole inside the box, with the machine's fonts.
            for (QLabel *l : VentanaEsperaActiva()->findChildren<QLabel *>())
                if (!VentanaEsperaActiva()->rect().contains(l->geometry()) ||
                    l->width() < l->fontMetrics().horizontalAdvance(l->text()))
                    cortados << l->text();
            // Input for another window while the wait polls goes nowhere.
            QCoreApplication::postEvent(&otraVentana,
                                        Tecla(QEvent::KeyPress, Qt::Key_A, QStringLiteral("a")));
        }
        if (intentos < 5)
            throw kBloqueado;
    });
    EXPECT_EQ(intentos, 5);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(cortados.isEmpty()) << cortados.join(u'\n').toStdString();
    EXPECT_EQ(vistos, (QStringList{TextoRegistroBloqueado(QStringLiteral("CLIENTE.DBF")),
                                   QStringLiteral("Esperando desbloqueo...")}));
    EXPECT_EQ(VentanaEsperaActiva(), nullptr);
    EXPECT_TRUE(otraVentana.text().isEmpty());
    EXPECT_FALSE(temporizador); // no timer of the program fired during the wait
    QCoreApplication::processEvents();
    SoltarDispositivosAlSalir();
}

TEST(VentanaEspera, EscapeOrCancelarEndsTheWaitWithTheEngineError)
{
    AplicacionDePrueba();
    for (bool conBoton : {false, true}) {
        int intentos = 0;
        try {
            EsperarDesbloqueo(QStringLiteral("RED.DBF"), [&] {
                if (++intentos == 3) {
                    QDialog *ventana = VentanaEsperaActiva();
                    ASSERT_NE(ventana, nullptr);
                    if (conBoton) {
                        QPushButton *boton = ventana->findChild<QPushButton *>();
                        ASSERT_NE(boton, nullptr);
                        EXPECT_EQ(boton->text(), QStringLiteral("Cancelar"));
                        QCoreApplication::postEvent(
                            boton, Tecla(QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" ")));
                        QCoreApplication::postEvent(
                            boton, Tecla(QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" ")));
                    } else {
                        QCoreApplication::postEvent(ventana,
                                                    Tecla(QEvent::KeyPress, Qt::Key_Escape));
                    }
                }
                throw kBloqueado;
            });
            ADD_FAILURE() << "the wait should have been cancelled";
        } catch (const db::EngineError &e) {
            EXPECT_EQ(e.code(), db::ErrorCode::RecordLocked);
            EXPECT_EQ(e.message(), TextoEsperaCancelada(QStringLiteral("RED.DBF")));
        }
        EXPECT_GE(intentos, 3);
        EXPECT_EQ(VentanaEsperaActiva(), nullptr);
    }
    SoltarDispositivosAlSalir();
}
