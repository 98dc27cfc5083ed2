// The label dialogs in the main window: made once by their menu items and kept, emptied and
// their format choices stored when another company is opened, kept as they are over a switch of
// activity; their configure buttons open the format editor with their catalogues.
#include "output/etiquetas/etiart.h"
#include "output/etiquetas/eticorn.h"

#include "frame/empresas.h"
#include "platform/text/inifile.h"
#include "tests/frame/empresa_prueba.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

// Runs the dialogs from the menu of the main window. SetUp leaves company 00001 active and puts a
// recorder in place of the format editor; Abrir opens a dialog, closes it and hands back its
// pointer, which the tests go on using while it is hidden.
class EtiquetasEnEmpresa : public ConEmpresas {
protected:
    void SetUp() override
    {
        ConEmpresas::SetUp();
        RegistrarEtiquetas();
        // The first company needs its second activity, since a test switches to tab index 1.
        Empresa({QStringLiteral("00001"),
                 QStringLiteral("Uno"),
                 {QStringLiteral("Tienda"), QStringLiteral("Taller")}});
        Empresa({QStringLiteral("00002"), QStringLiteral("Dos"), {QStringLiteral("Tienda")}});
        CodigoEmpresaNueva = QStringLiteral("00001");
        IrA(QStringLiteral("00001"));
        ::ActivarEmpresa(fichero.tabla, true);
        // Already names the company the first test moves to, so that test has only to call IrA and
        // ActivarEmpresa.
        CodigoEmpresaNueva = QStringLiteral("00002");
        // Each call becomes one text: file name, folder, base name, flag, number of fields in the
        // catalogue and number of enabled bits. Returning true ends the call at once, with no
        // editor shown.
        anterior_ = FijarConfiguradorEtiquetas(
            [this](QWidget *, QString &fichero, const QString &dir, const QString &base,
                   quint8 flag, const TCatalogo &campos, const std::bitset<256> &habilitados) {
                llamadas << QStringLiteral("%1|%2|%3|%4|%5|%6")
                                .arg(QFileInfo(fichero).fileName(), dir, base)
                                .arg(flag)
                                .arg(campos.size())
                                .arg(habilitados.count());
                return true;
            });
    }
    void TearDown() override
    {
        // The recorder captures this, so it must be gone before the fixture is destroyed.
        FijarConfiguradorEtiquetas(anterior_);
        ConEmpresas::TearDown();
    }

    // Chooses the item; the dialog, once up, gets a row in its selected list and is closed.
    template <class T>
    T *Abrir(const char *item, const QStringList &fila)
    {
        // Stays null if no dialog of type T came up, which is why the tests assert on the result
        // before using it.
        T *abierto = nullptr;
        // Has to be set before trigger(), which does not return until the modal dialog is closed.
        // For the same reason the captured references are still valid when it runs.
        CuandoModal<T>([&](T &d) {
            abierto = &d;
            if (!fila.isEmpty())
                d.AgregarFila(fila);
            d.reject();
        });
        vqn->Opcion(QString::fromLatin1(item))->trigger();
        return abierto;
    }

    QStringList llamadas;
    TConfiguradorEtiquetas anterior_;
};

TEST_F(EtiquetasEnEmpresa, AnotherCompanyEmptiesTheDialogsAndStoresTheirFormats)
{
    auto *corn = Abrir<TVEtiCorN>("EtiCorN1", {" ", "Bar Manolo", "Plaza 3", "18001 Granada", "2"});
    // Four columns here: code, description, price and count. The size and colour columns appear
    // only when those are in use.
    auto *art = Abrir<TVEtiArt>("EtiArt1", {"CAM01", "Camisa", "20,00 Euros", "1"});
    ASSERT_NE(corn, nullptr);
    ASSERT_NE(art, nullptr);
    // The empty row adds nothing, so the list checked next still holds just the row from the first
    // opening.
    EXPECT_EQ(Abrir<TVEtiCorN>("EtiCorN1", {}), corn) << "made once and kept";
    EXPECT_FALSE(corn->StringGrid2->Vacia());
    EXPECT_TRUE(corn->BtnImprimir->toolTip().contains(
        QStringLiteral("\"Etiqueta de correspondencia.fmt\"")));
    EXPECT_EQ(art->BtnConfigurar->toolTip(),
              QStringLiteral("Configurar \"Etiqueta de articulo.fmt\""));

    // Another activity keeps the lists.
    vqn->Actividades()->setCurrentIndex(1);
    EXPECT_FALSE(corn->StringGrid2->Vacia());
    EXPECT_FALSE(art->StringGrid2->Vacia());

    // Same two steps as in SetUp: go to the company, then activate it. The dialogs are not
    // reopened, so what follows shows that the activation itself emptied them.
    IrA(QStringLiteral("00002"));
    ::ActivarEmpresa(fichero.tabla, true);
    EXPECT_TRUE(corn->StringGrid2->Vacia());
    EXPECT_TRUE(art->StringGrid2->Vacia());
    EXPECT_FALSE(corn->BtnImprimir->isEnabled());
    EXPECT_EQ(corn->GroupBox4->title(), QStringLiteral("&Seleccionados 0 destinatarios"));
    // The choices are filed under the company being left, 00001, with the format's base name as
    // key. Only file names are compared, since the stored value may include a folder.
    const text::IniFile ini(DirLocal + QStringLiteral("formatos.ini"));
    EXPECT_EQ(QFileInfo(ini.readString(QStringLiteral("00001"),
                                       QStringLiteral("Etiqueta de correspondencia"), {}))
                  .fileName(),
              QStringLiteral("Etiqueta de correspondencia.fmt"));
    EXPECT_EQ(QFileInfo(ini.readString(QStringLiteral("00001"),
                                       QStringLiteral("Etiqueta de articulo"), {}))
                  .fileName(),
              QStringLiteral("Etiqueta de articulo.fmt"));
}

TEST_F(EtiquetasEnEmpresa, EachConfigureButtonOpensTheEditorWithItsCatalogue)
{
    auto *corn = Abrir<TVEtiCorN>("EtiCorN1", {});
    auto *art = Abrir<TVEtiArt>("EtiArt1", {});
    ASSERT_NE(corn, nullptr);
    ASSERT_NE(art, nullptr);
    // click() works on a hidden dialog too. The order of these two clicks is the order of the
    // entries in llamadas.
    corn->BtnConfigurar->click();
    art->BtnConfigurar->click();
    // In "1|8|8" the flag is 1 and the catalogue has 8 fields, with 8 bits enabled; articles have
    // 12 and 12. A field added to either catalogue changes these numbers.
    EXPECT_EQ(
        llamadas,
        (QStringList{QStringLiteral("Etiqueta de correspondencia.fmt|%1|Etiqueta de "
                                    "correspondencia|1|8|8")
                         .arg(DirDatos),
                     QStringLiteral("Etiqueta de articulo.fmt|%1|Etiqueta de articulo|1|12|12")
                         .arg(DirDatos)}));
}

} // namespace
