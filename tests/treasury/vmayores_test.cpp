// The dialog "Clientes/proveedores que superan cantidad" from the menu: the scan and its listing,
// a scan stopped by "Cerrar", nobody reaching the amount, the quarterly breakdown's dates, the
// amount as typed, and the link to form 347.
#include "core/barraestado.h"
#include "core/comun.h"
#include "core/editnum.h"
#include "core/rapidos.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "frame/lanzadores.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/report/preview.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/core/raiz_prueba.h"
#include "tests/treasury/instalacion_modelos.h"
#include "treasury/lmayores.h"
#include "treasury/vmayores.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

void Ingreso(const char *nombre, const QDate &fecha, double base)
{
    db::Table t;
    t.open(DirDatos, QStringLiteral("INGRESO1"));
    t.append();
    t.fieldByName(QStringLiteral("NOMBREF")).setAsString(QString::fromUtf8(nombre));
    t.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("B12345678"));
    t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
    t.fieldByName(QStringLiteral("BASE1")).setAsFloat(base);
    t.fieldByName(QStringLiteral("IVA1")).setAsFloat(21);
    t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
    t.post();
}

TEST(VentanaMayores, FromTheMenuItListsThoseReachingTheAmountAndCerrarStopsTheScan)
{
    AplicacionDeWidgets();
    GuardaLanzadores guarda;
    RaizDePrueba raiz;
    db::createTable(DirDatos, EstructuraDeActividad(EstructuraINGRESO(), u'1'));
    Ingreso("Exacto", QDate(2026, 2, 1), 2483.52); // 3.005,06 with its VAT
    Ingreso("Corto", QDate(2026, 5, 1), 2483.51); // a cent less
    for (int i = 0; i < 300; ++i)
        Ingreso("Menudo", QDate(2026, 1, 1).addDays(i), 1);

    QStringList listados;
    const report::PreviewWindow anterior = report::setPreviewWindow([&](report::Report &r) {
        auto *l = static_cast<TLMay *>(&r); // the only listing this dialog makes
        ASSERT_NE(l, nullptr);
        ASSERT_TRUE(l->Preparar());
        l->prepare();
        QStringList textos;
        for (const auto &pagina : l->pages())
            for (const auto &item : pagina.items)
                if (const auto *t = std::get_if<report::TextItem>(&item))
                    textos << t->lines.join(u' ');
        listados << textos.join(u'|');
    });

    RegistrarMayores();
    const TLanzador lz = Lanzador(QStringLiteral("Mayores1"));
    ASSERT_TRUE(lz.Dialogo);
    std::unique_ptr<QDialog> d(lz.Dialogo(nullptr));
    auto *v = qobject_cast<TVMayores *>(d.get());
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(MostrarActiva(v));
    EXPECT_EQ(EnUnidades(v->EditCantidad->Valor(), moEuros), 300506); // "500.000 Ptas"
    EXPECT_FALSE(v->Label5->isVisible()); // no form-347 library here
    v->FechaInicial->setText(QStringLiteral("1/1/26"));
    v->FechaFinal->setText(QStringLiteral("31/12/26"));
    v->FechaChange();
    EXPECT_TRUE(v->CheckDesglosar->isEnabled());
    v->FechaFinal->setText(QStringLiteral("30/12/26"));
    v->FechaChange();
    EXPECT_FALSE(v->CheckDesglosar->isEnabled());
    v->FechaFinal->setText(QStringLiteral("31/12/26"));
    v->FechaChange();
    Guardar(v, QStringLiteral("VMayores"));

    // "Cerrar" while the scan runs: nothing listed, the dialog stays open.
    v->BtnVisualizar->click();
    EXPECT_TRUE(v->Examinando());
    v->BtnCerrar->click();
    EXPECT_FALSE(v->Examinando());
    QCoreApplication::processEvents();
    EXPECT_TRUE(v->isVisible());
    EXPECT_TRUE(listados.isEmpty());

    // A whole scan lists the party reaching the amount exactly, not the one a cent short.
    v->BtnVisualizar->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v->Examinando(); }, 20000));
    ASSERT_EQ(listados.size(), 1);
    EXPECT_TRUE(listados[0].contains(QStringLiteral("Exacto")));
    EXPECT_FALSE(listados[0].contains(QStringLiteral("Corto")));
    EXPECT_TRUE(listados[0].contains(QStringLiteral("1T = 3.005,06"))) << listados[0].toStdString();

    // Nobody reaching the amount: the message, nothing listed.
    ASSERT_TRUE(MostrarActiva(v));
    v->EditCantidad->setValor(1000000);
    pruebas::CapturaMensajes m;
    v->BtnVisualizar->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v->Examinando(); }, 20000));
    EXPECT_EQ(m.textos, QStringList({"No hay nadie que cumpla esos requisitos."}));
    EXPECT_EQ(listados.size(), 1);
    report::setPreviewWindow(anterior);
}

// "500.000 Ptas" is shown in euros as 3.005,06, and while typing the box holds that amount, the
// one the scan compares with, not the five decimals of the conversion; back in pesetas it is
// 500.000 again.
TEST(VentanaMayores, TheAmountBoxHoldsTheAmountAsShownAlsoWhileTyping)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    TVMayores v;
    ASSERT_TRUE(MostrarActiva(&v));
    EXPECT_EQ(v.EditCantidad->text(), FormatoImporte(moEuros, 3005.06));
    v.EditCantidad->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.EditCantidad->hasFocus(); }, 2000));
    EXPECT_EQ(v.EditCantidad->text(), QStringLiteral("3005,06"));
    EXPECT_EQ(v.EditCantidad->Valor(), 3005.06);
    EXPECT_EQ(v.Peticion().cantidad, 3005.06);
    v.Clientes->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.EditCantidad->hasFocus(); }, 2000));
    EXPECT_EQ(v.EditCantidad->text(), FormatoImporte(moEuros, 3005.06));
    v.BarraDeEstado1->setEuros(false);
    EXPECT_EQ(v.EditCantidad->Valor(), 500000);
    EXPECT_EQ(v.Peticion().moneda, moPesetas);
    v.BarraDeEstado1->setEuros(true);
    EXPECT_EQ(v.EditCantidad->Valor(), 3005.06);
    // The dates have their calendars and the amount its calculator.
    EXPECT_EQ(v.RFechaInicial->CampoEdit(), v.FechaInicial);
    EXPECT_EQ(v.RFechaFinal->CampoEdit(), v.FechaFinal);
    EXPECT_EQ(v.RCantidad->CampoEdit(), v.EditCantidad);
    EXPECT_TRUE(v.RFechaInicial->isVisible() && v.RCantidad->isVisible());
}

// "pinche aquí." closes the dialog, and once it has closed the main menu's form 347 runs once; the
// note and its link are there only while the form-347 library is installed.
TEST(VentanaMayores, TheLinkRunsForm347OnceTheDialogHasClosed)
{
    AplicacionDeWidgets();
    GuardaLanzadores guarda;
    RaizDePrueba raiz;
    {
        pruebas::Instalacion sin{QString()};
        TVMayores v;
        ASSERT_TRUE(MostrarActiva(&v));
        EXPECT_FALSE(v.Label4->isVisible());
        EXPECT_FALSE(v.Label5->isVisible());
    }
    pruebas::Instalacion modelos;
    ASSERT_TRUE(LibreriaZarerozInstalada(lzVorm347));
    TVMayores v;
    ASSERT_TRUE(MostrarActiva(&v));
    EXPECT_TRUE(v.Label4->isVisible());
    EXPECT_TRUE(v.Label5->isVisible());
    QList<bool> llamadas; // whether the dialog was still visible at each call
    RegistrarAccion(QStringLiteral("Mod347"), [&](QAction *) {
        llamadas << v.isVisible();
        return true;
    });
    emit v.Label5->linkActivated(QStringLiteral("#"));
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(v.result(), int(QDialog::Rejected));
    EXPECT_TRUE(llamadas.isEmpty()); // not from inside the dialog's own handler
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(llamadas, QList<bool>({false}));
}

} // namespace
