// The dialog "Plazos pagados o pendientes" from the menu: the rules of its output buttons and the
// choices it hands to the listing, with its lookup and date buttons and its currency switch.
#include "core/barraestado.h"
#include "core/comun.h"
#include "core/rapidos.h"
#include "core/estado.h"
#include "frame/lanzadores.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/capturas.h"
#include "tests/core/raiz_prueba.h"
#include "treasury/vlistplazos.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

TEST(VentanaListPla, FromTheMenuTheButtonsFollowTheChoicesAndTheListingTakesThem)
{
    AplicacionDeWidgets();
    GuardaLanzadores guarda;
    RaizDePrueba raiz;
    RegistrarListadoPlazos();
    const TLanzador l = Lanzador(QStringLiteral("ListPla1"));
    ASSERT_TRUE(l.Dialogo);
    std::unique_ptr<QDialog> d(l.Dialogo(nullptr));
    auto *v = qobject_cast<TVListPla *>(d.get());
    ASSERT_NE(v, nullptr);
    v->show();
    EXPECT_TRUE(v->BtnVisualizar->isEnabled());
    v->Gastos->setChecked(true);
    EXPECT_EQ(v->GroupBox1->title(), QStringLiteral("Proveedores"));
    v->RadioButton2->setChecked(true);
    EXPECT_FALSE(v->BtnVisualizar->isEnabled()); // one party, no name
    v->Edit1->setText(QStringLiteral("Núñez"));
    EXPECT_TRUE(v->BtnVisualizar->isEnabled());
    v->Edit3->setText(QStringLiteral("1/3/26"));
    v->Edit4->setText(QStringLiteral("1/2/26"));
    EXPECT_FALSE(v->BtnVisualizar->isEnabled()); // initial after final
    v->Edit4->setText(QStringLiteral("31/3/26"));
    EXPECT_TRUE(v->BtnVisualizar->isEnabled());
    v->Pendientes->setChecked(true);
    EXPECT_FALSE(v->CheckOmitir->isEnabled());
    v->CheckOmitir->setChecked(false);

    TPeticionPlazos p = v->Peticion();
    EXPECT_FALSE(p.pagados);
    EXPECT_EQ(p.tipo, 1);
    EXPECT_EQ(p.parte, QStringLiteral("Núñez"));
    EXPECT_EQ(p.desde, QDate(2026, 3, 1));
    EXPECT_EQ(p.hasta, QDate(2026, 3, 31));
    EXPECT_TRUE(p.omitirPagados); // always for pending instalments

    // One document: the party group is disabled, the number goes with the current series.
    v->RadioButton4->setChecked(true);
    EXPECT_FALSE(v->GroupBox1->isEnabled());
    EXPECT_FALSE(v->BtnVisualizar->isEnabled());
    SerieActual[4] = QStringLiteral("B  ");
    v->Edit2->setText(QStringLiteral("2600004"));
    EXPECT_TRUE(v->BtnVisualizar->isEnabled());
    p = v->Peticion();
    EXPECT_EQ(p.numero, QStringLiteral("B  2600004"));
    EXPECT_TRUE(p.parte.isEmpty());
    Guardar(v, QStringLiteral("VListPla"));

    // The lookups follow the kind: its documents, and customers or suppliers by fiscal name.
    const struct {
        QRadioButton *tipo;
        TArchivo documentos, partes;
    } casos[] = {{v->Ingresos, arIngresos, arClientes},
                 {v->Gastos, arGastos, arProveedores},
                 {v->Albaranes, arAlbaranes, arClientes}};
    for (const auto &c : casos) {
        c.tipo->setChecked(true);
        EXPECT_EQ(v->RBase1->Archivo(), c.documentos);
        EXPECT_EQ(v->RBase2->Archivo(), c.partes);
    }
    EXPECT_EQ(v->RBase1->CampoEdit(), v->Edit2);
    EXPECT_EQ(v->RBase2->CampoEdit(), v->Edit1);
    EXPECT_EQ(v->RBase2->Devuelve(), QStringLiteral("NOMBREF"));
    // A document or a party taken from its browse chooses "one".
    v->RadioButton3->setChecked(true);
    v->Edit2->setText(QStringLiteral("0000123"));
    emit v->RBase1->OnSelecciona();
    EXPECT_TRUE(v->RadioButton4->isChecked());
    v->RadioButton3->setChecked(true);
    v->RadioButton1->setChecked(true);
    emit v->RBase2->OnSelecciona();
    EXPECT_TRUE(v->RadioButton2->isChecked());
    // The dates have their calendars.
    EXPECT_GE(v->findChildren<TRFecha *>().size(), 2);

    // The status bar's switch: the listing in pesetas.
    EXPECT_EQ(v->Peticion().moneda, moEuros);
    v->BarraDeEstado1->setEuros(false);
    EXPECT_EQ(v->Peticion().moneda, moPesetas);
}

} // namespace
