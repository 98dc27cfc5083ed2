/*
 * Drives the window that edits the e-mail settings through its widgets, with real key presses
 * where focus matters. The window has one tab per kind of document, and the same subject, body and
 * policy controls show the values of the current tab. Changes stay in the window until it is
 * accepted; then they rule ModoEnvioDorizev at once, but reach formatos.ini and the .rtf files
 * only when GuardarConfDorizev is called. The tests follow that path in both directions, from
 * files to widgets and from widgets to files.
 */
#include "output/correoe/conce.h"

#include "correoe_prueba.h"
#include "platform/text/rtf.h"
#include "tests/comun/capturas.h"
#include "tests/core/ayudapruebas.h"
#include "tests/qt_printers.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

namespace {

// RTF gives font sizes in half points, so \fs20 is the 10 that the size box must show.
const QByteArray kFactura = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil Tahoma;}}\\f0\\fs20 "
                            "Estimado cliente:\\par Le adjuntamos la factura.\\par}";

// The base class prepares the company; the invoice body is written before the settings are read,
// so the window opens with a body only on the first tab.
class ConCETest : public EmpresaCorreo {
protected:
    ConCETest()
    {
        pruebas::EscribirFichero(DirLocal + u"Factura.rtf"_qs, kFactura);
        LeerConfDorizev();
    }
    std::unique_ptr<TVConCE> Ventana()
    {
        // The window has no parent, so the returned pointer is its only owner.
        auto v = std::make_unique<TVConCE>(nullptr, ConfDorizev());
        v->show();
        // Focus only moves inside an active window; without this the checks on hasFocus and the
        // focus changes would not work.
        QApplication::setActiveWindow(v.get());
        return v;
    }
};

} // namespace

TEST_F(ConCETest, TabsShowEachKindsSubjectBodyAndOnlyItsPolicies)
{
    auto v = Ventana();
    Guardar(v.get(), u"tvconce"_qs);
    struct Caso {
        int tab;
        const char *asunto;
        bool facturar, abonar;
        int editar, reimprimir;
    };
    // Editing defaults to index 1, print and e-mail, and reprinting to index 2, ask. Invoicing is
    // offered for invoices and delivery notes, crediting for invoices alone.
    const Caso casos[] = {
        {0, "Factura nº %1 de %2", true, true, 1, 2},
        {1, "Albarán nº %1 de %2", true, false, 1, 2},
        {2, "Presupuesto nº %1 de %2", false, false, 1, 2},
        {3, "Pedido nº %1 de %2", false, false, 1, 2},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tab);
        v->TabControl1->setCurrentIndex(c.tab);
        EXPECT_EQ(v->EditAsunto->text(), QString::fromUtf8(c.asunto));
        // isVisible is true only when the window itself is shown, which Ventana has done.
        EXPECT_EQ(v->ComboFacturar->isVisible(), c.facturar);
        EXPECT_EQ(v->LabelFacturar->isVisible(), c.facturar);
        EXPECT_EQ(v->ComboAbonar->isVisible(), c.abonar);
        EXPECT_EQ(v->ComboEditar->currentIndex(), c.editar);
        EXPECT_EQ(v->ComboReimprimir->currentIndex(), c.reimprimir);
        EXPECT_EQ(v->ComboEditar->itemText(1), u"Impresión y correo-e"_qs);
    }
    // Back to the invoices, the only kind with a body, after going through the other tabs; the
    // text must still be there.
    v->TabControl1->setCurrentIndex(0);
    EXPECT_EQ(v->RichEdit1->toPlainText(), u"Estimado cliente:\nLe adjuntamos la factura."_qs);
    EXPECT_EQ(v->ComboFuente->currentFont().family(), QFont(u"Tahoma"_qs).family());
    EXPECT_EQ(v->ComboTamano->currentText(), u"10"_qs);
}

TEST_F(ConCETest, CtrlTabGoesThroughTheTabsCyclicallyFromTheEditor)
{
    auto v = Ventana();
    v->RichEdit1->setFocus();
    QTest::keyClick(v->RichEdit1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(v->TabControl1->currentIndex(), 1);
    // Three more presses, sent to the subject box this time, go 1, 2, 3 and wrap round to 0.
    QTest::keyClick(v->EditAsunto, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(v->EditAsunto, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(v->EditAsunto, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(v->TabControl1->currentIndex(), 0);
    // Qt reports Shift+Tab as Key_Backtab, so going backwards arrives as a different key. From tab
    // 0 it wraps to 3.
    QTest::keyClick(v->RichEdit1, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(v->TabControl1->currentIndex(), 3);
    EXPECT_EQ(v->RichEdit1->toPlainText(), QString()) << "the orders' body, no tab typed into it";
}

TEST_F(ConCETest, TheExampleExpandsTheSubjectWith1234AndTheCompanyName)
{
    auto v = Ventana();
    EXPECT_EQ(v->LabelEjemplo->text(), u"Factura nº 1234 de Ferretería Ibáñez"_qs);
    // The placeholders are in reverse order here, so each must be replaced by its number and not
    // by its position. The example follows the text without leaving the box.
    v->EditAsunto->setText(u"%2: su documento %1"_qs);
    EXPECT_EQ(v->LabelEjemplo->text(), u"Ferretería Ibáñez: su documento 1234"_qs);
}

TEST_F(ConCETest, StyleKeysAndTheSizeBoxFormatTheSelection)
{
    auto v = Ventana();
    QTextCursor c = v->RichEdit1->textCursor();
    c.movePosition(QTextCursor::Start);
    c.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor); // "Estimado"
    v->RichEdit1->setTextCursor(c);
    v->RichEdit1->setFocus();
    // Ctrl+N, Ctrl+K and Ctrl+S set bold, italic and underline on the selected word.
    QTest::keyClick(v->RichEdit1, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(v->RichEdit1, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(v->RichEdit1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(v->BtnNegrita->isChecked());
    EXPECT_TRUE(v->BtnCursiva->isChecked());
    EXPECT_TRUE(v->BtnSubrayado->isChecked());
    QTest::keyClick(v->RichEdit1, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(v->ComboTamano->hasFocus());
    v->ComboTamano->setEditText(u"18"_qs);
    // Enter applies the size to the selection and returns the focus to the body, so the word must
    // still be selected for the checks below.
    QTest::keyClick(v->ComboTamano->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(v->isVisible()) << "Enter in the size box does not accept the window";
    EXPECT_TRUE(v->RichEdit1->hasFocus());
    const QTextCharFormat f = v->RichEdit1->textCursor().charFormat();
    EXPECT_TRUE(f.fontWeight() >= QFont::Bold);
    EXPECT_TRUE(f.fontItalic());
    EXPECT_TRUE(f.fontUnderline());
    EXPECT_EQ(f.fontPointSize(), 18);
    // Not a size, or 0: the size shown when the box was entered comes back.
    for (const char *malo : {"0", ""}) {
        SCOPED_TRACE(malo);
        // The order matters: entering the box records the 18, the bad text replaces it, and moving
        // the focus away brings the 18 back.
        v->ComboTamano->setFocus();
        v->ComboTamano->setEditText(QString::fromLatin1(malo));
        v->RichEdit1->setFocus();
        EXPECT_EQ(v->ComboTamano->currentText(), u"18"_qs);
        EXPECT_EQ(v->RichEdit1->textCursor().charFormat().fontPointSize(), 18);
    }
    v->ComboTamano->setFocus();
    // Typed as keys, because setEditText does not pass through the filter on what the user types.
    QTest::keyClicks(v->ComboTamano->lineEdit(), u"ab"_qs);
    EXPECT_FALSE(v->ComboTamano->currentText().contains(u'a')) << "digits only";
    v->RichEdit1->setFocus();
    QTest::keyClick(v->RichEdit1, Qt::Key_F, Qt::ControlModifier);
    // The font box is editable, so the focus may be on the box itself or on the line edit inside
    // it.
    EXPECT_TRUE(v->ComboFuente->hasFocus() ||
                v->ComboFuente->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(ConCETest, CancelRestoresEveryPolicyAndAcceptReachesTheDiskAtTheNextSave)
{
    {
        std::unique_ptr<QDialog> d(CrearConCE(nullptr));
        // CrearConCE returns a plain QDialog; the cast is unchecked and relies on the object being
        // a TVConCE.
        auto *v = static_cast<TVConCE *>(d.get());
        v->ComboEditar->setCurrentIndex(1);
        // Policies are changed on two tabs, so cancelling must also forget those of the tab that
        // is not showing.
        v->TabControl1->setCurrentIndex(1);
        v->ComboReimprimir->setCurrentIndex(0);
        v->TabControl1->setCurrentIndex(0);
        v->ComboEditar->setCurrentIndex(1);
        v->ComboAbonar->setCurrentIndex(1);
        v->reject();
    }
    EXPECT_EQ(ModoEnvioDorizev(0, ecAbonar), 0) << "a cancelled policy mails nothing";
    EXPECT_EQ(ModoEnvioDorizev(1, ecReimprimir), 4);
    EXPECT_TRUE(GuardarConfDorizev());
    // After a cancel there is nothing to write, so the save succeeds without creating the file.
    EXPECT_FALSE(QFile::exists(DirLocal + u"formatos.ini"_qs));

    {
        std::unique_ptr<QDialog> d(CrearConCE(nullptr));
        auto *v = static_cast<TVConCE *>(d.get());
        v->show();
        QApplication::setActiveWindow(v);
        // Set on the invoices' tab and then left behind: accepting from another tab must still
        // keep it.
        v->ComboAbonar->setCurrentIndex(1);
        v->TabControl1->setCurrentIndex(1); // Albaranes
        v->EditAsunto->setText(u"Albarán %1"_qs);
        v->RichEdit1->setFocus();
        v->RichEdit1->moveCursor(QTextCursor::End);
        QTest::keyClicks(v->RichEdit1, u"Muchas gracias, se"_qs);
        v->RichEdit1->insertPlainText(u"ñor"_qs); // the test's keyboard types ASCII only
        // With nothing selected, Ctrl+N affects only the text inserted next. That gives two runs:
        // "Muchas gracias, señor" in normal weight and " García" in bold.
        QTest::keyClick(v->RichEdit1, Qt::Key_N, Qt::ControlModifier);
        v->RichEdit1->insertPlainText(u" García"_qs);
        v->BtnAceptar->click();
    }
    EXPECT_EQ(ModoEnvioDorizev(0, ecAbonar), 2);
    EXPECT_FALSE(QFile::exists(DirLocal + u"formatos.ini"_qs)) << "not before the next save";
    EXPECT_TRUE(GuardarConfDorizev());
    // The invoice's body was not edited: its bytes stay as they were.
    EXPECT_EQ(pruebas::LeerFichero(DirLocal + u"Factura.rtf"_qs), kFactura);
    const QString albaran = DirLocal + u"Albarán.rtf"_qs;
    const text::RtfDocument leido = text::readRtf(pruebas::LeerFichero(albaran));
    EXPECT_EQ(leido.plainText(), u"Muchas gracias, señor García"_qs);
    // These two checks stop the test before the indexes below could go out of range.
    ASSERT_FALSE(leido.paragraphs.isEmpty());
    ASSERT_EQ(leido.paragraphs[0].runs.size(), 2);
    EXPECT_FALSE(leido.paragraphs[0].runs[0].format.bold);
    EXPECT_TRUE(leido.paragraphs[0].runs[1].format.bold);

    // An outside reader reads the same text.
    QProcess unrtf;
    unrtf.start(u"unrtf"_qs, {u"--text"_qs, albaran});
    // This also fails when unrtf cannot be started, so the program has to be installed.
    ASSERT_TRUE(unrtf.waitForFinished(30000));
    // Its text mode writes the document's own code page.
    const QString salida = QString::fromLatin1(unrtf.readAllStandardOutput());
    EXPECT_TRUE(salida.contains(u"Muchas gracias, señor García"_qs)) << salida.toStdString();
    // Drops what is loaded, so the next line proves that the accepted policy was stored.
    GuardarConfDorizev();
    EXPECT_EQ(ModoEnvioDorizev(0, ecAbonar), 2) << "read back from the disk";
    QString asunto, cuerpo;
    TextosCorreoDorizev(1, u"5"_qs, asunto, cuerpo);
    // Only the start is compared, as the number follows in the form the program shows it.
    EXPECT_TRUE(asunto.startsWith(u"Albarán "_qs));
}

TEST_F(ConCETest, EscapeInTheBodyPressesCancel)
{
    auto v = Ventana();
    v->RichEdit1->setFocus();
    // The key goes to the body editor and not to the window, so the editor must not keep it for
    // itself.
    QTest::keyClick(v->RichEdit1, Qt::Key_Escape);
    EXPECT_EQ(v->result(), QDialog::Rejected);
    // Rejected is also the initial result of a dialog, so it is the hidden window that shows it
    // was closed.
    EXPECT_FALSE(v->isVisible());
}
