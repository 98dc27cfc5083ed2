// The size and colour dialogs of the article editor and the bar-code pattern wizard, offscreen:
// the saved combinations (also written by two workstations at once), the choice of sizes and
// colours, and the wizard's pages.
#include "masters/combinacionestyc.h"
#include "masters/conftyc.h"
#include "masters/crptyc.h"
#include "masters/pattyc.h"
#include "masters/reglascrptyc.h"

#include "core/combogrid.h"
#include "core/dm1.h"
#include "core/rapidos.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "core/formatoscb.h"
#include "frame/lanzadores.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"
#include "tests/core/stock_prueba.h"
#include "tests/core/ventana_prueba.h"
#include "tests/qt_printers.h"

#include "platform/text/inifile.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The three flags are separate globals, so they are set together: EnUso(false, true) turns sizes
// off and leaves both colours and the combined flag on. Tests that need another mode call it
// before the dialog is built.
void EnUso(bool tallas, bool colores)
{
    UsarTallas = tallas;
    UsarColores = colores;
    UsarTallasOColores = tallas || colores;
}

// The text is returned untrimmed, so the comparisons also check the padding of sizes: "M   " and
// "M" are different results here.
QStringList Items(const QListWidget *l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

QStringList Items(const QComboBox *c)
{
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    return items;
}

// Opens the company's ini file again on each call, so the answer is what has been stored and not
// what a dialog still holds. A name that has been deleted reads as an empty string.
QString Valor(const QString &nombre)
{
    return text::IniFile(FicheroEmpresaIni()).readString(combinaciones::Seccion, nombre);
}

// Common ground for the dialog tests: a data root of their own, company 00001, and both features
// in use. raiz_ is a member, so it is built before the constructor body runs. A colour entry is a
// seven-character code followed by its name: "0FF0000Azul" is the code 0FF0000 and the name Azul.
class Dialogos : public ::testing::Test {
protected:
    Dialogos()
    {
        AplicacionDeWidgets();
        EmpresaCodigo = QStringLiteral("00001");
        EnUso(true, true);
        ListaTallas = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")};
        ListaColores = {QStringLiteral("0FF0000Azul"), QStringLiteral("00000FFRojo")};
    }
    RaizDePrueba raiz_;
};

} // namespace

// ---- Saved combinations ----

TEST(Combinaciones, StoredValuesReadBackAsTheirLists)
{
    // Two parenthesised lists inside an outer pair, sizes first, either of which may be empty. A
    // size with trailing blanks comes in quotes, which keep the blanks when it is read back. A
    // flat "(S,M)" and an empty text are refused.
    struct Caso {
        const char *valor;
        bool leido;
        QStringList tallas, colores;
    } casos[] = {
        {"((),(0FF0000))", true, {}, {"0FF0000"}},
        {"((\"M   \",XL),(0FF0000,00000FF))", true, {"M   ", "XL"}, {"0FF0000", "00000FF"}},
        {"((S),())", true, {"S"}, {}},
        {"(S,M)", false, {}, {}},
        {"", false, {}, {}},
    };
    for (const Caso &c : casos) {
        // The lists start with a filler entry, so the comparisons prove that Leer replaces their
        // contents even when it returns false: a refused value must leave both lists empty.
        QStringList t{"x"}, col{"y"};
        EXPECT_EQ(combinaciones::Leer(QString::fromUtf8(c.valor), t, col), c.leido) << c.valor;
        EXPECT_EQ(t, c.tallas) << c.valor;
        EXPECT_EQ(col, c.colores) << c.valor;
    }
    // The way back quotes just the size that ends in blanks: "M   " gets quotes, L stays bare.
    EXPECT_EQ(combinaciones::Texto({"M   ", "L"}, {"0FF0000"}),
              QStringLiteral("((\"M   \",L),(0FF0000))"));
}

TEST_F(Dialogos, ACombinationSavedOnAWorkstationSurvivesTheServersWrite)
{
    // The previous handler is kept because the setting is global and has to be put back at the end
    // of the test.
    const auto anterior = FijarEsServidor([] { return true; });
    LeerEmpresaIni(); // the server opened the company before the combination was saved
    // The order is the point here: the settings were read before this save, so the copy in memory
    // knows nothing of VERANO. Writing that copy afterwards must merge with the file rather than
    // replace the section.
    combinaciones::Guardar(QStringLiteral("VERANO"), {"M   "}, {"0FF0000"});
    ASSERT_TRUE(GuardarEmpresaIni());
    EXPECT_EQ(Valor(QStringLiteral("VERANO")), QStringLiteral("((\"M   \"),(0FF0000))"));
    FijarEsServidor(anterior);
}

TEST_F(Dialogos, CombinationsAndCompanySettingsWrittenAtOnceByTwoProcessesAreAllKept)
{
    const QStringList raiz{raiz_.raiz(), QStringLiteral("00001")};
    // This variable has the same name as the namespace, yet combinaciones::Seccion still compiles
    // further down, because the lookup of a name before :: ignores variables.
    QProcess combinaciones, empresa;
    combinaciones.start(QStringLiteral(TYCWORKER_PATH),
                        QStringList{QStringLiteral("combinaciones")} + raiz +
                            QStringList{QStringLiteral("C"), QStringLiteral("40")});
    // Both workers are started before either is waited for, so that their writes to the same ini
    // file can overlap. Waiting for the first one here would turn the test into two runs in
    // sequence.
    empresa.start(QStringLiteral(TYCWORKER_PATH), QStringList{QStringLiteral("empresa")} + raiz +
                                                      QStringList{QStringLiteral("40")});
    ASSERT_TRUE(combinaciones.waitForFinished(120000));
    ASSERT_TRUE(empresa.waitForFinished(120000));
    // The worker prints "error TEXT" when it fails, so comparing its whole output also shows the
    // reason in the test's log.
    EXPECT_EQ(combinaciones.readAllStandardOutput().trimmed(), "guardadas 40");
    EXPECT_EQ(empresa.readAllStandardOutput().trimmed(), "escrita 40");
    text::IniFile ini(FicheroEmpresaIni());
    // The worker saved C1 to C40 one at a time, so a single write lost to the other process shows
    // up as one missing name, and i tells which.
    for (int i = 1; i <= 40; ++i)
        EXPECT_EQ(ini.readString(combinaciones::Seccion, QStringLiteral("C%1").arg(i)),
                  QStringLiteral("((\"M   \"),(0FF0000))"))
            << i;
    EXPECT_EQ(ini.readString(TFmtsCB::Seccion, QStringLiteral("Patrón 1")),
              QStringLiteral("AAAAAAAATTCC"));
}

// ---- TVPatTyC ----

TEST_F(Dialogos, TheNameTakesCapitalsAndRefusesBlanks)
{
    TVPatTyC d;
    QTest::keyClicks(d.Edit1, QStringLiteral("ab c1"));
    // The ñ goes as a hand-made event with key code 0, so its text is all that the dialog has to
    // go by.
    QKeyEvent enie(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ñ"));
    QApplication::sendEvent(d.Edit1, &enie);
    QTest::keyClicks(d.Edit1, QStringLiteral("-."));
    // From "ab c1", "ñ" and "-." there remain the letters and the digit, in capitals and in typing
    // order; the blank, the hyphen and the full stop are dropped.
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("ABC1Ñ"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Combinaciones de tallas y colores"));
}

TEST_F(Dialogos, SavingUnderAnExistingNameAsksAndDecliningKeepsTheDialogOpen)
{
    combinaciones::Guardar(QStringLiteral("INVIERNO"), {"XL"}, {});
    TVPatTyC d;
    d.AgregarTalla(QStringLiteral("M   "));
    d.AgregarColor(QStringLiteral("0FF0000"));
    EXPECT_EQ(d.TextoCombinacion(), QStringLiteral("((\"M   \"),(0FF0000))"));
    // MostrarParaGuardar does not return until the dialog closes, so the steps are queued first
    // and run inside its event loop.
    QTimer::singleShot(0, &d, [&d] {
        d.Edit1->setText(QStringLiteral("INVIERNO"));
        EXPECT_TRUE(d.BtnEliminar->isEnabled());
        // Answers No to the question and records its text. It is still alive when the second
        // capture is created below, which from then on gives the answer Yes; that is why no.textos
        // is checked before.
        pruebas::CapturaMensajes no(mrNo);
        d.BtnGuardar->click();
        EXPECT_EQ(no.textos,
                  QStringList{"Ya existe una combinación con ese nombre. ¿Desea sobrescribirla?"});
        EXPECT_TRUE(d.isVisible());
        // After No the file still has the old lists, XL and no colours, although the dialog
        // already holds M and 0FF0000.
        EXPECT_EQ(Valor(QStringLiteral("INVIERNO")), QStringLiteral("((XL),())"));
        pruebas::CapturaMensajes si(mrYes);
        d.BtnGuardar->click();
    });
    EXPECT_EQ(d.MostrarParaGuardar(), QDialog::Accepted);
    EXPECT_FALSE(d.BtnAceptar->isVisible());
    EXPECT_EQ(Valor(QStringLiteral("INVIERNO")), QStringLiteral("((\"M   \"),(0FF0000))"));
}

TEST_F(Dialogos, ChoosingAStoredCombinationGivesItsLists)
{
    {
        // The values are written straight into the file, so the test fixes the stored format too
        // and does not depend on Guardar. The block closes the file object before the dialog
        // opens.
        text::IniFile ini(FicheroEmpresaIni());
        ini.writeString(combinaciones::Seccion, QStringLiteral("AZULES"),
                        QStringLiteral("((),(0FF0000))"));
        ini.writeString(combinaciones::Seccion, QStringLiteral("BASICO"),
                        QStringLiteral("((S,M),(00000FF))"));
        ASSERT_TRUE(ini.updateFile());
    }
    // The size list starts with "L" because AZULES has no sizes: the choice has to empty the
    // caller's list, not just leave it alone.
    QStringList tallas{"L"}, colores;
    // The dialog is created inside UsarCombinacionTyC, so the queued steps have no pointer to it
    // and find it as the active modal widget.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TVPatTyC *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_FALSE(d->Edit1->isVisible());
        EXPECT_EQ(Items(d->ListBox1), (QStringList{"AZULES", "BASICO"}));
        EXPECT_FALSE(d->BtnAceptar->isEnabled());
        QListWidgetItem *item = d->ListBox1->item(0);
        // Emitting the signal stands for a mouse click on the row. Until then Aceptar is off, as
        // the list opens with nothing chosen.
        emit d->ListBox1->itemClicked(item);
        EXPECT_TRUE(d->BtnAceptar->isEnabled());
        d->BtnAceptar->click();
    });
    ASSERT_TRUE(UsarCombinacionTyC(nullptr, tallas, colores));
    EXPECT_EQ(tallas, QStringList());
    EXPECT_EQ(colores, QStringList{"0FF0000"});
}

TEST_F(Dialogos, DeletingACombinationAsksAndRemovesItAtOnce)
{
    combinaciones::Guardar(QStringLiteral("FUERA"), {"S"}, {});
    TVPatTyC d;
    d.Edit1->setText(QStringLiteral("FUERA"));
    {
        // The capture that answers No lives in its own block, so it is gone before the one that
        // answers Yes is created.
        pruebas::CapturaMensajes no(mrNo);
        d.BtnEliminar->click();
    }
    EXPECT_FALSE(Valor(QStringLiteral("FUERA")).isEmpty());
    pruebas::CapturaMensajes si(mrYes);
    d.BtnEliminar->click();
    EXPECT_EQ(si.textos, QStringList{"¿Está seguro de querer eliminar la combinación FUERA?"});
    EXPECT_TRUE(Valor(QStringLiteral("FUERA")).isEmpty());
    // The deletion reaches the file and the list at the same moment, with no Guardar in between,
    // and the button goes off because the name typed no longer matches a combination.
    EXPECT_EQ(d.ListBox1->count(), 0);
    EXPECT_FALSE(d.BtnEliminar->isEnabled());
}

// ---- TVConfTyC ----

TEST_F(Dialogos, AnArticleWithoutSizesStartsWithEverySizeAvailable)
{
    TVConfTyC d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Configuración de tallas y colores del artículo"));
    // The company's sizes S, M, L come out padded to four characters and sorted, with the extra
    // entry "####" ahead of the letters.
    EXPECT_EQ(Items(d.ListBox2), (QStringList{"####", "L   ", "M   ", "S   "}));
    EXPECT_TRUE(Items(d.ListBox1).isEmpty());
    // "M" is padded to "M   " before it is looked up, so it matches the available entry and moves
    // across instead of appearing in both lists.
    d.AgregarTalla(QStringLiteral("M"));
    d.AgregarColor(QStringLiteral("0FF0000"));
    d.AgregarColor(QStringLiteral("0123456")); // deleted from the company's list
    EXPECT_EQ(Items(d.ListBox1), QStringList{"M   "});
    EXPECT_EQ(Items(d.ListBox2), (QStringList{"####", "L   ", "S   "}));
    // A colour that the company no longer has is kept and shown by its bare code, so opening the
    // dialog does not lose it from the article.
    EXPECT_EQ(Items(d.ListBox3), (QStringList{"0123456", "0FF0000Azul"}));
    EXPECT_EQ(Items(d.ListBox4), (QStringList{"#######", "00000FFRojo"}));
    // The result holds codes alone: the entry "0FF0000Azul" gives back "0FF0000".
    EXPECT_EQ(d.ColoresEnUso(), (QStringList{"0123456", "0FF0000"}));
    // The selected entries move at once.
    d.ListBox2->item(0)->setSelected(true);
    d.ListBox2->item(2)->setSelected(true);
    // The available sizes are ####, L and S at this point, so rows 0 and 2 move #### and S. The
    // list in use is sorted again, which puts M between them.
    d.SpeedButton1->click();
    EXPECT_EQ(d.TallasEnUso(), (QStringList{"####", "M   ", "S   "}));
    // Row 1 is 0FF0000Azul. The Delete key takes it out of use just as a button would, and 0123456
    // remains.
    d.ListBox3->item(1)->setSelected(true);
    QTest::keyClick(d.ListBox3, Qt::Key_Delete);
    EXPECT_EQ(d.ColoresEnUso(), QStringList{"0123456"});
}

TEST_F(Dialogos, ConfigurarTyCTouchesOnlyTheFeaturesInUse)
{
    EnUso(false, true);
    QStringList tallas{"M   "}, colores{"0FF0000"};
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TVConfTyC *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Configuración de colores del artículo"));
        EXPECT_FALSE(d->GrupoTallas->isVisible());
        // Azul is already in use, so the available list is "#######" in row 0 and Rojo in row 1.
        d->ListBox4->item(1)->setSelected(true); // Rojo
        d->SpeedButton3->click();
        d->BtnAceptar->click();
    });
    ASSERT_TRUE(ConfigurarTyC(nullptr, tallas, colores));
    // With sizes off the caller's size list must come back as it was given, even though the dialog
    // was accepted. The colour list comes back sorted by code, so the new 00000FF precedes
    // 0FF0000.
    EXPECT_EQ(tallas, QStringList{"M   "});
    EXPECT_EQ(colores, (QStringList{"00000FF", "0FF0000"}));
}

// ---- The pattern wizard ----

TEST(ReglasCrpTYC, LettersAreTypedOnlyWhereTheirSegmentStaysInOnePiece)
{
    // The cursor is the position where the letter would go in. A letter may extend its own run at
    // either end or start a new segment at a boundary: in AAAACC an A fits at 0 or 4, but at 6 it
    // would leave a second run after the Cs. A T also needs sizes in use, and B is refused even at
    // the end.
    struct Caso {
        const char *texto;
        int cursor;
        char letra;
        bool tallas, colores, admitida;
    } casos[] = {
        {"AAAACC", 2, 'T', true, true, false}, // inside the A segment
        {"AAAACC", 6, 'T', true, true, true},
        {"AAAACC", 4, 'T', true, true, true}, // between A and C
        {"AAAACC", 6, 'A', true, true, false}, // A away from its run
        {"AAAACC", 4, 'A', true, true, true},
        {"AAAACC", 0, 'A', true, true, true},
        {"AAAACC", 5, 'C', true, true, true},
        {"AAAACC", 6, 'T', false, true, false}, // sizes not in use
        {"AAAACC", 2, 'X', true, true, false},
        {"AAAACC", 6, 'X', true, true, true},
        {"AAAACC", 6, 'B', true, true, false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(LetraPatronAdmitida(QString::fromLatin1(c.texto), c.cursor, QChar(c.letra),
                                      c.tallas, c.colores),
                  c.admitida)
            << c.texto << " " << c.cursor << " " << c.letra;
}

TEST(ReglasCrpTYC, IncidencesOfAMapping)
{
    // Each pair is the left and the right column. A repetition is reported on the later row: L
    // repeats the 95 of M, so row 0 stays blank and row 1 gets the text. The last row collects two
    // remarks, its repeated M and the letter in 9A.
    bool bloqueo = false;
    const QStringList i = IncidenciasCorrespondencia(
        {{"M", "95"}, {"L", "95"}, {"", "97"}, {"36", "36"}, {"M", "9A"}}, true, 2, 12, bloqueo);
    EXPECT_TRUE(bloqueo);
    EXPECT_EQ(i, (QStringList{"", "Repetición (col. der.). ", "Celda vacía. ", "Línea inútil. ",
                              "Repetición (col. izq.). Las letras en CB no son recomendables."}));
    // A useless line and letters in the bar code are remarks that do not block: without a
    // repetition or an empty cell the flag comes back false.
    IncidenciasCorrespondencia({{"36", "36"}, {"S", "AB"}}, true, 2, 13, bloqueo);
    EXPECT_FALSE(bloqueo);
}

namespace {

// Adds to Dialogos what the wizard needs: the data module, the stock tables and the pattern list.
// Loading an empty ini leaves one pattern, the standard AAAAAAAATTCC. The list is shared by the
// whole process, so it is emptied at the end; DM1 is cleared in the destructor body, before dm_
// itself is destroyed.
class Asistente : public Dialogos {
protected:
    Asistente()
    {
        DM1 = &dm_;
        stock::CrearTablas();
        FormatosCB().Cargar(text::IniFile::fromText(QString()));
    }
    ~Asistente() override
    {
        FormatosCB().Vaciar();
        DM1 = nullptr;
    }
    TDM1 dm_;
};

} // namespace

TEST_F(Asistente, ColoursOnlyDropTheSizeSegmentSkipTheSizePageAndComposeOnTheTest)
{
    EnUso(false, true);
    TVCrpTYC w;
    w.BtnSiguiente->click();
    EXPECT_EQ(w.PageControl1->currentIndex(), 1);
    w.BtnSiguiente->click();
    // The standard AAAAAAAATTCC loses its TT because sizes are off. For the same reason the next
    // step goes from page 2 to page 4, past the size page.
    EXPECT_EQ(w.EditPatron->text(), QStringLiteral("AAAAAAAACC"));
    EXPECT_EQ(w.Titulo->text(),
              QStringLiteral("Estándar - Plantilla del código de barras a generar"));
    w.BtnSiguiente->click();
    EXPECT_EQ(w.PageControl1->currentIndex(), 4);
    w.BtnSiguiente->click();
    ASSERT_EQ(w.PageControl1->currentIndex(), 5);
    EXPECT_EQ(w.BtnSiguiente->text(), QStringLiteral("&Guardar"));
    w.EditCodigo->setText(QStringLiteral("1234"));
    // Called directly because the test never moves the focus out of the code field.
    w.EditCodigoExit();
    // This combo shows the name before the code, the reverse of the company's list: "0FF0000Azul"
    // there is "Azul0FF0000" here.
    w.ComboColor->setCurrentIndex(w.ComboColor->findText(QStringLiteral("Azul0FF0000")));
    // The code 1234 is padded to the eight As, 00001234, and Azul adds its two digits, 22.
    EXPECT_EQ(w.EditCB->text(), QStringLiteral("0000123422"));
    // Nothing reaches the company's list before "&Guardar".
    EXPECT_EQ(FormatosCB().Patron(0).Patron, QStringLiteral("AAAAAAAATTCC"));
    w.BtnSiguiente->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(FormatosCB().Patron(0).Patron, QStringLiteral("AAAAAAAACC"));
}

TEST_F(Asistente, TheTestPageReadsACodeBackIntoArticleSizeAndColour)
{
    stock::Articulo(QStringLiteral("1234"), 0);
    stock::FilaTyC(QStringLiteral("1234"), QStringLiteral("M   0FF0000"), 1);
    TVCrpTYC w;
    for (int i = 0; i < 5; ++i)
        w.BtnSiguiente->click();
    ASSERT_EQ(w.PageControl1->currentIndex(), 5);
    // Split by the standard pattern: 00001234 is the article 1234, 95 the size M and 22 the colour
    // Azul.
    w.EditCB->setText(QStringLiteral("000012349522"));
    EXPECT_EQ(w.EditCodigo->text(), QStringLiteral("1234"));
    EXPECT_EQ(w.ComboTalla->currentText(), QStringLiteral("M   "));
    EXPECT_EQ(w.ComboColor->currentText(), QStringLiteral("Azul0FF0000"));
    // Ten digits do not fit a pattern of twelve, so the fields of the earlier reading are cleared
    // instead of being left beside a code they do not belong to.
    w.EditCB->setText(QStringLiteral("0000123495"));
    EXPECT_EQ(w.EditCodigo->text(), QString());
    EXPECT_EQ(w.ComboColor->currentIndex(), -1);
}

// The test page's lookup button picks an article: its sizes and colours fill the combos, each on
// its first entry, the focus on the size combo; the colour combo shows its entry as a swatch.
TEST_F(Asistente, TheTestPagesLookupPicksAnArticleAndFillsItsSizesAndColours)
{
    stock::Articulo(QStringLiteral("1234"), 0);
    stock::FilaTyC(QStringLiteral("1234"), QStringLiteral("M   0FF0000"), 1);
    stock::FilaTyC(QStringLiteral("1234"), QStringLiteral("S   00000FF"), 1);
    // Puts a test window in the place of the articles window for the lookup. The registration is
    // global, so the last line of the test removes it.
    auto ventana =
        TVentanaPrueba::Registrar(arArticulos, QStringLiteral("CODIGO"), QStringLiteral("CODIGO"));
    TVCrpTYC w;
    w.show();
    // The focus is checked later, and that needs an active window.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (int i = 0; i < 5; ++i)
        w.BtnSiguiente->click();
    ASSERT_EQ(w.PageControl1->currentIndex(), 5);
    w.EditCodigo->setText(QStringLiteral("12"));
    // The lookup blocks inside click() until its window closes, so accepting the pick is queued
    // beforehand.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(*ventana);
        (*ventana)->accept();
    });
    w.RBase1->click();
    EXPECT_EQ(w.EditCodigo->text(), QStringLiteral("1234"));
    EXPECT_EQ(Items(w.ComboTalla), (QStringList{"M   ", "S   "}));
    EXPECT_EQ(Items(w.ComboColor), (QStringList{"Azul0FF0000", "Rojo00000FF"}));
    EXPECT_EQ(w.ComboTalla->currentIndex(), 0);
    EXPECT_EQ(w.ComboColor->currentIndex(), 0);
    EXPECT_EQ(w.focusWidget(), w.ComboTalla);
    EXPECT_FALSE(w.EditCB->text().isEmpty()) << "the bar code composed for the pick";
    // The closed colour combo: the swatch of Azul (0FF0000 is blue) at the field's left.
    const QImage imagen = w.ComboColor->grab().toImage();
    // Looks for one pure blue pixel in the left third of the combo, over its full height, so the
    // check does not depend on the exact place of the swatch.
    bool azul = false;
    for (int x = 0; x < imagen.width() / 3 && !azul; ++x)
        for (int y = 0; y < imagen.height() && !azul; ++y)
            azul = imagen.pixelColor(x, y) == QColor(0, 0, 255);
    EXPECT_TRUE(azul);
    RegistrarVentanaFichero(arArticulos, {});
}

TEST_F(Asistente, ShorteningAMappedSegmentAsksAndNoRestoresTheText)
{
    TVCrpTYC w;
    w.BtnSiguiente->click();
    w.BtnSiguiente->click();
    ASSERT_EQ(w.PageControl1->currentIndex(), 2);
    // The length stays at twelve, but a T has become an A: nine As, one T and two Cs. Only the
    // sizes lose a place, hence a single question.
    w.EditPatron->setText(QStringLiteral("AAAAAAAAATCC"));
    {
        pruebas::CapturaMensajes no(mrNo);
        w.BtnSiguiente->click();
        ASSERT_EQ(no.textos.size(), 1);
        EXPECT_TRUE(no.textos[0].contains(QStringLiteral("<B>tallas</B>")));
    }
    EXPECT_EQ(w.PageControl1->currentIndex(), 2);
    EXPECT_EQ(w.EditPatron->text(), QStringLiteral("AAAAAAAATTCC"));
    // The text has to be entered again, since answering No put the old pattern back.
    w.EditPatron->setText(QStringLiteral("AAAAAAAAATCC"));
    pruebas::CapturaMensajes si(mrYes);
    w.BtnSiguiente->click();
    EXPECT_EQ(w.PageControl1->currentIndex(), 3);
    EXPECT_EQ(w.GridTallas->item(1, 1)->text(), QStringLiteral("5")); // M: 95 keeps its last digit
}

TEST_F(Asistente, TypingAPatternKeepsEachSegmentInOnePiece)
{
    TVCrpTYC w;
    w.BtnSiguiente->click();
    w.BtnSiguiente->click();
    w.EditPatron->setText(QStringLiteral("AAAACC"));
    w.EditPatron->setCursorPosition(2);
    QTest::keyClicks(w.EditPatron, QStringLiteral("t"));
    EXPECT_EQ(w.EditPatron->text(), QStringLiteral("AAAACC"));
    // At the end the letters are accepted and turned into capitals, while the same key between the
    // As changed nothing.
    w.EditPatron->setCursorPosition(6);
    QTest::keyClicks(w.EditPatron, QStringLiteral("tt"));
    EXPECT_EQ(w.EditPatron->text(), QStringLiteral("AAAACCTT"));
    // setText does not go through the key filter, so the pattern itself is judged here: As and Xs
    // alone leave Siguiente off.
    w.EditPatron->setText(QStringLiteral("AAAAXX"));
    EXPECT_FALSE(w.BtnSiguiente->isEnabled());
}

TEST_F(Asistente, ADuplicateBarCodeCodeBlocksNavigation)
{
    TVCrpTYC w;
    for (int i = 0; i < 3; ++i)
        w.BtnSiguiente->click();
    ASSERT_EQ(w.PageControl1->currentIndex(), 3);
    EXPECT_TRUE(w.BtnSiguiente->isEnabled());
    // 94 already belongs to another row. The remark appears in the third column, and both
    // navigation buttons go off, so the page cannot be left in either direction until the cell is
    // corrected.
    w.GridTallas->item(1, 1)->setText(QStringLiteral("94"));
    EXPECT_EQ(w.GridTallas->item(1, 2)->text(), QStringLiteral("Repetición (col. der.). "));
    EXPECT_FALSE(w.BtnSiguiente->isEnabled());
    EXPECT_FALSE(w.BtnAnterior->isEnabled());
    w.GridTallas->item(1, 1)->setText(QStringLiteral("95"));
    EXPECT_TRUE(w.BtnSiguiente->isEnabled());
    // Cancelling discards every change.
    w.reject();
    // The wizard works on its own copy of the patterns, so after a cancel the shared list still
    // has just the standard one.
    EXPECT_EQ(FormatosCB().Cuenta(), 1);
}

TEST_F(Asistente, TheStandardPatternIsNeitherRenamedMovedNorDeleted)
{
    FormatosCB().Agregar(QStringLiteral("B"));
    FormatosCB().Agregar(QStringLiteral("C"));
    TVCrpTYC w;
    w.BtnSiguiente->click();
    w.GridNombres->setCurrentCell(0, 0);
    EXPECT_FALSE(w.GridNombres->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(w.BtnSubir->isEnabled());
    EXPECT_FALSE(w.BtnBajar->isEnabled());
    EXPECT_FALSE(w.BtnBorrar->isEnabled());
    w.GridNombres->setCurrentCell(1, 0);
    // B is in row 1, directly below the standard pattern. It may not go up, because that would
    // move the standard out of row 0.
    EXPECT_FALSE(w.BtnSubir->isEnabled());
    EXPECT_TRUE(w.BtnBajar->isEnabled());
    w.BtnBajar->click();
    EXPECT_EQ(w.Formatos.NombreDe(2), QStringLiteral("B"));
    // The selection follows the moved pattern, so pressing the button again would act on B and not
    // on C, which took its place.
    EXPECT_EQ(w.GridNombres->currentRow(), 2);
    w.BtnNuevo->click();
    EXPECT_EQ(w.Formatos.NombreDe(3), QStringLiteral("Nuevo patrón"));
    EXPECT_EQ(w.Formatos.Patron(3).Patron, QStringLiteral("AAAATTTTCCCC"));
    // A name of blanks is not stored; the pattern gets the default name instead.
    w.GridNombres->item(1, 0)->setText(QStringLiteral("  "));
    EXPECT_EQ(w.Formatos.NombreDe(1), QStringLiteral("Nuevo patrón"));
}

TEST_F(Asistente, TheMenuItemOpensTheWizard)
{
    GuardaLanzadores guarda;
    RegistrarPersonalizarCB();
    const TLanzador l = Lanzador(QStringLiteral("CrpTYC1"));
    ASSERT_TRUE(l.Dialogo);
    // The launcher is called with no parent, so nothing else owns the dialog and the test has to
    // delete it.
    std::unique_ptr<QDialog> d(l.Dialogo(nullptr));
    EXPECT_TRUE(qobject_cast<TVCrpTYC *>(d.get()));
}

TEST_F(Dialogos, UsingACombinationDeletedMeanwhileSaysSoAndAppliesNothing)
{
    combinaciones::Guardar(QStringLiteral("OTRO"), {"S"}, {});
    TVPatTyC d;
    d.Edit1->setText(QStringLiteral("OTRO"));
    ASSERT_TRUE(d.BtnAceptar->isEnabled());
    // The dialog has already checked the name and enabled Aceptar, so the deletion happens behind
    // its back. Aceptar must therefore read the combination again rather than rely on its list.
    combinaciones::Eliminar(QStringLiteral("OTRO")); // on another workstation
    pruebas::CapturaMensajes captura;
    d.BtnAceptar->click();
    EXPECT_EQ(captura.textos, QStringList{"La combinación OTRO no existe o está dañada."});
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.ListBox1->count(), 0);
    EXPECT_FALSE(d.BtnAceptar->isEnabled());
    EXPECT_TRUE(d.Tallas.isEmpty());
}
