// The log of a run printed on a printer of a CUPS server of the test's own (the virtual PDF
// printer): every line of it is on the paper.
#include "traspaso_prueba.h"

#include "aplicacion_widgets.h"
#include "captura_mensajes.h"
#include "tests/platform/report/cupsd_prueba.h"
#include "transfer/principal.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(TVVivoveroz, ThePrintedLogHoldsEveryLineOfTheRun)
{
    AplicacionDeWidgets();
    ServidorCups servidor;
    if (!servidor.listo() || !servidor.AnadirCola(QStringLiteral("Incidencias"), true))
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    RaizTraspaso raiz;
    pruebas::CapturaMensajes cajas;
    TVVivoveroz w;
    w.show();
    w.BtnSiguiente->click();
    w.RB1_1->click();
    w.BtnSiguiente->click();
    w.SeleccionarCarpeta(raiz.origen());
    w.BtnSiguiente->click();
    w.EmprOrigen->item(0)->setCheckState(Qt::Checked);
    w.BtnSiguiente->click();
    w.BtnSiguiente->click();
    QSignalSpy fin(&w, &TVVivoveroz::TraspasoTerminado);
    w.BtnVivoveroz->click();
    ASSERT_TRUE(fin.wait(20000));

    QString error;
    ASSERT_TRUE(w.ImprimirRegistro(QStringLiteral("Incidencias"), &error)) << error.toStdString();
    const auto trabajos = servidor.Trabajos(QStringLiteral("Incidencias"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    EXPECT_TRUE(trabajos[0].completado);
    EXPECT_EQ(trabajos[0].titulo, QStringLiteral("Traspaso de datos a Zidividir 5"));
    // The PDF's text may join "fi" as one ligature character.
    const QString papel = servidor.TextoDocumento(trabajos[0].id)
                              .normalized(QString::NormalizationForm_KC)
                              .simplified();
    ASSERT_FALSE(papel.isEmpty());
    const QStringList lineas = w.Memo->toPlainText().split(u'\n');
    ASSERT_GT(lineas.size(), 40);
    for (const QString &linea : lineas)
        EXPECT_TRUE(papel.contains(linea.normalized(QString::NormalizationForm_KC).simplified()))
            << linea.toStdString();
}
