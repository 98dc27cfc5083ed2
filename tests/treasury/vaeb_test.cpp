// The remittance dialog: what enables "Crear el &fichero", the IBAN's bank giving its BIC, the
// suffix zero-filled, the date caption of each format, a Cuaderno 58 without a province closing
// as cancelled, an existing file answered No keeping the dialog open, and F6's switch of the SEPA
// identification type.
#include "treasury/vaeb.h"

#include "core/bancos.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/core/raiz_prueba.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The dialog is built in SetUp and not as a plain member, because a widget needs the application
// object and members are constructed before SetUp runs. `propio` owns it; `dialogo` is only a
// shorthand for the tests.
class DialogoRemesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        propio = std::make_unique<TVAEB>();
        dialogo = propio.get();
        // The handler reads `respuesta` through `this` at each call, so a test can change the
        // answer halfway. It points into the fixture, which is why TearDown puts the previous
        // handler back before the fixture is destroyed.
        anterior_ = FijarManejadorMensajes([this](const PeticionMensaje &p) {
            mensajes << p.texto;
            return respuesta;
        });
        // NIF, names and suffix are given unpolished so the first test can see them normalised:
        // b-86000001 becomes B86000001, 7 becomes 007, and the names come back in capitals,
        // accents included.
        DatosRemesa d;
        d.presentador = d.ordenante = QStringLiteral("Ferretería Muñoz");
        d.nif = QStringLiteral("b-86000001");
        d.sufijo = QStringLiteral("7");
        d.iban = QStringLiteral("ES91 2100 0418 4502 0005 1332");
        d.codigoProvincia = QStringLiteral("28001 Mad");
        d.cpPoblacion = QStringLiteral("28001 Madrid");
        dialogo->Poner(d, QStringLiteral("CAIXESBBXXX"));
        // A fresh temporary folder means no Recibos.txt exists, so accepting raises no overwrite
        // question unless a test creates the file.
        dialogo->setCarpeta(carpeta.path());
    }
    void TearDown() override { FijarManejadorMensajes(anterior_); }

    RaizDePrueba raiz;
    QTemporaryDir carpeta;
    std::unique_ptr<TVAEB> propio;
    TVAEB *dialogo = nullptr;
    QStringList mensajes;
    TModalResult respuesta = mrNo;
    ManejadorMensajes anterior_;
};

TEST_F(DialogoRemesa, FilledFromTheCompanyItIsReadyAndGivesItsValuesBack)
{
    EXPECT_EQ(dialogo->Edit3->text(), QStringLiteral("B86000001"));
    EXPECT_EQ(dialogo->Edit4->text(), QStringLiteral("007")) << "the suffix zero-filled";
    EXPECT_EQ(dialogo->Edit5->text(), QStringLiteral("Recibos.txt"));
    EXPECT_TRUE(dialogo->BitBtn1->isEnabled());
    dialogo->BitBtn1Click();
    EXPECT_EQ(dialogo->result(), QDialog::Accepted);
    const DatosRemesa d = dialogo->Datos();
    EXPECT_EQ(d.formato, RemesaSEPA1914);
    EXPECT_EQ(d.fichero, carpeta.filePath(QStringLiteral("Recibos.txt")));
    EXPECT_EQ(d.iban, QStringLiteral("ES91 2100 0418 4502 0005 1332"));
    EXPECT_EQ(d.presentador, QStringLiteral("FERRETERÍA MUÑOZ"));
}

TEST_F(DialogoRemesa, EachMissingDatumDisablesTheButton)
{
    const struct {
        QLineEdit *edit;
        const char *texto;
    } casos[] = {{dialogo->Edit1, ""},
                 {dialogo->Edit2, ""},
                 {dialogo->Edit3, ""},
                 {dialogo->Edit4, "12"},
                 {dialogo->MaskEdit1, "ES91 2100 0418 4502 0005"},
                 {dialogo->MaskEdit2, "CAIXESBB"},
                 {dialogo->EditFecha, ""},
                 {dialogo->Edit5, ""}};
    // Each row breaks one field of a complete form and then restores it. The second expectation
    // shows that the button recovers, so a later row cannot pass because of an earlier one.
    for (const auto &c : casos) {
        const QString antes = c.edit->text();
        c.edit->setText(QString::fromLatin1(c.texto));
        EXPECT_FALSE(dialogo->BitBtn1->isEnabled()) << c.edit->objectName().toStdString();
        c.edit->setText(antes);
        EXPECT_TRUE(dialogo->BitBtn1->isEnabled());
    }
    dialogo->Edit5->clear();
    // Real key events are needed here: setText() bypasses a line edit's validator. The field is
    // cleared first so that the result is just what was typed.
    QTest::keyClicks(dialogo->Edit5, QStringLiteral("a/b*c?"));
    EXPECT_EQ(dialogo->Edit5->text(), QStringLiteral("abc")) << "/ * ? cannot be typed";
}

TEST_F(DialogoRemesa, AnIBANOfAnUnknownBankLeavesTheBICEmptyUntilOneIsTyped)
{
    // A well-formed account, so that only bank 9999 is unknown: the standard weights give control
    // digits 8 and 5, hence 99990418 85 0200051332.
    const QString cuenta =
        QStringLiteral("99990418") + DigitoControlCCC(QStringLiteral("99990418")) +
        DigitoControlCCC(QStringLiteral("0200051332")) + QStringLiteral("0200051332");
    dialogo->MaskEdit1->setText(IBANDeCuenta(cuenta));
    // setText() does not emit editingFinished, so the signal is raised by hand to make the dialog
    // look up the bank. The BIC set in SetUp must disappear.
    dialogo->MaskEdit1->editingFinished();
    EXPECT_EQ(dialogo->BIC(), QString());
    EXPECT_FALSE(dialogo->BitBtn1->isEnabled());
    dialogo->MaskEdit2->setText(QStringLiteral("ABCDESMMXXX"));
    EXPECT_TRUE(dialogo->BitBtn1->isEnabled());
}

TEST_F(DialogoRemesa, TheDateCaptionFollowsTheFormat)
{
    dialogo->RadioFormato[1]->click();
    EXPECT_EQ(dialogo->LabelFecha->text(), QStringLiteral("F&echa presentación"));
    dialogo->RadioFormato[0]->click();
    EXPECT_EQ(dialogo->LabelFecha->text(), QStringLiteral("F&echa cobro"));
}

TEST_F(DialogoRemesa, ACuaderno58NeedsTheProvinceOfTheCompanysPostcode)
{
    // 60 is no Spanish province, "Madrid" has no digits, and 28001 yields 28 padded with zeros to
    // nine characters, 280000000.
    for (const char *ciudad : {"60001 Marte", "Madrid", "28001 Mad"}) {
        SCOPED_TRACE(ciudad);
        DatosRemesa d = dialogo->Datos();
        d.codigoProvincia = QString::fromLatin1(ciudad).left(9);
        dialogo->Poner(d, dialogo->BIC());
        // Neither Accepted nor Rejected is -1, so this marks the dialog as not yet closed and
        // removes the previous round's result.
        dialogo->setResult(-1);
        mensajes.clear();
        // Chosen after Poner(), since the data handed over carry a format of their own.
        dialogo->RadioFormato[2]->click();
        dialogo->BitBtn1Click();
        if (QByteArray(ciudad).startsWith("28")) {
            EXPECT_EQ(dialogo->result(), QDialog::Accepted);
            EXPECT_EQ(dialogo->Datos().codigoProvincia, QStringLiteral("280000000"));
        } else {
            EXPECT_EQ(dialogo->result(), QDialog::Rejected);
            ASSERT_EQ(mensajes.size(), 1);
            EXPECT_TRUE(mensajes[0].startsWith(QStringLiteral("Para la confección del fichero")));
        }
    }
}

TEST_F(DialogoRemesa, AnExistingFileAnsweredNoKeepsTheDialogOpenWithItsValues)
{
    QFile f(carpeta.filePath(QStringLiteral("Recibos.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // An edit made after filling, so the later check proves the refusal did not reload the form.
    dialogo->Edit1->setText(QStringLiteral("OTRO PRESENTADOR"));
    dialogo->setResult(-1);
    dialogo->BitBtn1Click();
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].contains(QStringLiteral("ya existe. ¿Desea sobrescribirlo?")));
    EXPECT_EQ(dialogo->result(), -1) << "still open";
    EXPECT_EQ(dialogo->Edit1->text(), QStringLiteral("OTRO PRESENTADOR"));
    // The same click on the same file now gets Yes and closes the dialog.
    respuesta = mrYes;
    dialogo->BitBtn1Click();
    EXPECT_EQ(dialogo->result(), QDialog::Accepted);
}

TEST_F(DialogoRemesa, F6SwitchesTheSEPAIdentificationTypeOnYes)
{
    // The type is a global, so the test sets its own start. The path is 0, still 0 after No, _
    // after Yes, and 0 after a second Yes; each question describes the type being switched to.
    TIDRecibos = QLatin1Char('0');
    EXPECT_TRUE(dialogo->TeclaF6(Qt::Key_F6));
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].contains(QStringLiteral("se rellenarán con espacios en blanco.")));
    EXPECT_EQ(TIDRecibos, QLatin1Char('0')) << "No changes nothing";
    respuesta = mrYes;
    dialogo->TeclaF6(Qt::Key_F6);
    EXPECT_EQ(TIDRecibos, QLatin1Char('_'));
    dialogo->TeclaF6(Qt::Key_F6);
    EXPECT_TRUE(mensajes.last().contains(QStringLiteral("se rellenarán con ceros.")));
    EXPECT_EQ(TIDRecibos, QLatin1Char('0'));
    // The return value tells whether the key was F6, not whether anything changed: the refused
    // switch above also returned true.
    EXPECT_FALSE(dialogo->TeclaF6(Qt::Key_F7));
}

} // namespace
