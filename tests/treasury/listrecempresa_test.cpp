// The receipts window from the main menu of an open company: "Impresión de &recibos..." opens it
// (made once and kept), its due search fills the grids, and a switch of activity empties them.
#include "treasury/listrec.h"

#include "core/hintstringgrid.h"
#include "frame/empresas.h"
#include "tests/frame/empresa_prueba.h"

#include "platform/db/table.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

// Works on a company opened through the main window, with the data written straight into its
// tables afterwards.
class RecibosEnEmpresa : public ConEmpresas {
protected:
    void SetUp() override
    {
        ConEmpresas::SetUp();
        RegistrarRecibos();
        // Two activities, because the test ends by switching to the second one. The rows below go
        // to the first, whose tables end in 1.
        Empresa({QStringLiteral("00001"),
                 QStringLiteral("Uno"),
                 {QStringLiteral("Tienda"), QStringLiteral("Taller")}});
        CodigoEmpresaNueva = QStringLiteral("00001");
        IrA(QStringLiteral("00001"));
        ::ActivarEmpresa(fichero.tabla, true);
        // The setter follows the type inside the QVariant; 40.0 and 20.0 must stay doubles, or
        // they would be stored through setAsString.
        auto fila = [](const QString &tabla, const QList<std::pair<const char *, QVariant>> &v) {
            db::Table t;
            t.open(DirDatos, tabla);
            t.append();
            for (const auto &[campo, valor] : v) {
                db::Field &f = t.fieldByName(QString::fromLatin1(campo));
                if (valor.typeId() == QMetaType::QDate)
                    f.setAsDate(valor.toDate());
                else if (valor.typeId() == QMetaType::Double)
                    f.setAsFloat(valor.toDouble());
                else if (valor.typeId() == QMetaType::Bool)
                    f.setAsBoolean(valor.toBool());
                else
                    f.setAsString(valor.toString());
            }
            t.post();
        };
        // The bank details are on the invoice itself; this setup writes no customer row for Ana.
        fila(QStringLiteral("INGRESO1"), {{"NUMERO", "   0000001"},
                                          {"NOMBREF", "Ana"},
                                          {"CCC", "ES70 0049 1500 0105 1234 5678"},
                                          {"BIC", "BSCHESMMXXX"},
                                          {"PENDIENTE", 40.0},
                                          {"EURO", true}});
        for (int i = 1; i <= 2; ++i)
            fila(QStringLiteral("PLAZOS1"), {{"REFERENCIA", "F   0000001"},
                                             {"FECHA", QDate(2026, 1, i)},
                                             {"CONCEPTO", QStringLiteral("Plazo %1").arg(i)},
                                             {"IMPORTE", 20.0},
                                             {"EURO", true}});
    }
};

TEST_F(RecibosEnEmpresa, TheMenuItemOpensTheDeskAndASwitchOfActivityEmptiesItsGrids)
{
    QAction *item = vqn->Opcion(QStringLiteral("ListRec1"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    // Filled in by the callback and used after the dialog closes, so it relies on the window being
    // kept: if closing deleted it, the checks at the end would read a dangling pointer.
    TVListRec *abierta = nullptr;
    // Has to be set before trigger(), which opens the window as a modal dialog and does not return
    // until the reject() at the end of the callback.
    CuandoModal<TVListRec>([&](TVListRec &v) {
        abierta = &v;
        EXPECT_FALSE(v.BitBtn7->isEnabled()) << "nothing selected to print";
        EXPECT_TRUE(v.BitBtn9->isEnabled());
        EXPECT_EQ(v.BitBtn7->toolTip(), QStringLiteral("Imprimir con \"Recibo.fmt\""));
        EXPECT_EQ(v.BitBtn9->toolTip(), QStringLiteral("Configurar \"Recibo.fmt\""));
        v.EditFecha->setText(QStringLiteral("31/01/2026"));
        // The search fills the available grid with both instalments, due on 1 and 2 January, and
        // the next two clicks leave them in the selected grid; printing is enabled just then.
        v.BtnBuscarFecha->click();
        v.BitBtn4->click();
        v.BitBtn3->click();
        EXPECT_TRUE(v.BitBtn7->isEnabled());
        // "Co&nfigurar" hands the format editor the whole receipt catalogue as a label format.
        int entradas = -1, flag = -1;
        // Starts at 0, and the two above at -1, so if the configurator were never called the
        // checks below would fail instead of passing on leftover values.
        size_t habilitados = 0;
        QString base;
        // Replaces the format editor with one that notes its arguments and returns false, as if
        // nothing had been accepted. It refers to locals of this callback, so the earlier one goes
        // back right after the click.
        const TConfiguradorEtiquetas anterior = FijarConfiguradorEtiquetas(
            [&](QWidget *, QString &, const QString &, const QString &nombreBase, quint8 f,
                const TCatalogo &campos, const std::bitset<256> &h) {
                entradas = int(campos.size());
                flag = f;
                habilitados = h.count();
                base = nombreBase;
                return false;
            });
        v.BitBtn9->click();
        FijarConfiguradorEtiquetas(anterior);
        EXPECT_EQ(entradas, 19);
        EXPECT_EQ(flag, 1);
        // As many bits set as the catalogue has entries: no field of the receipt is held back from
        // the format.
        EXPECT_EQ(habilitados, 19u);
        EXPECT_EQ(base, QStringLiteral("Recibo"));
        v.reject();
    });
    item->trigger();
    // Still null if the window never opened, and every line below goes through it.
    ASSERT_NE(abierta, nullptr);
    EXPECT_EQ(abierta->RecibosSeleccionados->Cells(2, 1), QStringLiteral("Plazo 1"));
    EXPECT_EQ(abierta->RecibosSeleccionados->Cells(2, 2), QStringLiteral("Plazo 2"));
    EXPECT_TRUE(abierta->BtnADisco->isEnabled());

    // Index 1 is "Taller". The window is closed by now but alive, and must still react: receipts
    // of "Tienda" left in its grids would belong to the tables of another activity.
    vqn->Actividades()->setCurrentIndex(1);
    EXPECT_EQ(abierta->RecibosSeleccionados->Cells(0, 1), QString());
    EXPECT_EQ(abierta->Disponibles->Cells(0, 1), QString());
    EXPECT_FALSE(abierta->BtnADisco->isEnabled());
}

} // namespace
