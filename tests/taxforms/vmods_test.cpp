// The quarterly forms' window in the test's own process: the company's boxes, the 303 page's
// grids and result lists, and the export dialog's boxes per form.
#include "core/estado.h"
#include "core/epigrafes.h"
#include "core/estructuras.h"
#include "core/reloj.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "taxforms/common/comun.h"
#include "taxforms/common/dlleditnum.h"
#include "taxforms/zareroz/controles.h"
#include "taxforms/zareroz/vmods.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Leaves EMPRESA holding one record for code 00001, whichever call this is: the first call appends
// it and later calls in the same root edit it. The tests call it before preparing a window,
// because the window reads the company from this table.
void Empresa(const QString &nombre, const QString &cif)
{
    // The table is created when it is missing and kept otherwise, so a loop may call this once per
    // case.
    if (!QFile::exists(DirRed + QStringLiteral("EMPRESA.DBF")))
        db::createTable(DirRed, EstructuraEMPRESA());
    db::Table t;
    t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
    // Looking up the code first keeps a repeated call from adding a second 00001 record. Either
    // branch leaves the table in a state where the fields below can be set and posted.
    if (t.findKey({QStringLiteral("00001")}))
        t.edit();
    else
        t.append();
    t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("00001"));
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(nombre);
    t.fieldByName(QStringLiteral("CIF")).setAsString(cif);
    // The postal code leads the town's text. Its first two digits, 28, are what the tests expect
    // in EditDelegacion.
    t.fieldByName(QStringLiteral("CIUDAD")).setAsString(QStringLiteral("28001 Madrid"));
    t.post();
}

// Stores the first name that CargarDatosEmpresa looks for in the company's name. An empty text is
// written too, which clears the name left by an earlier case.
void NombreGuardado(const QString &nombre)
{
    text::IniFile ini(DirDatos + QStringLiteral("Empresa.ini"));
    ini.writeString(QStringLiteral("Zareroz"), QStringLiteral("Nombre"), nombre);
    // A failed write ends this helper and marks the test as failed, but the calling test carries
    // on.
    ASSERT_TRUE(ini.updateFile());
}

} // namespace

// Each case writes the company and the saved name, loads them into a new window and compares the
// boxes. Later blocks type into the boxes and press the glyph button, with no company loaded.
TEST(VMods, CompanyDataFillTheCommonBoxes)
{
    // Qt needs its application object before the first widget is built, so this comes ahead of any
    // TVMods.
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    // The first three fields are input and the last three are the expected boxes. The company
    // keeps the digits of its name, while the person in the second case loses the 2 but keeps the
    // space before it, hence the trailing blank in "JUAN GARCIA LOPEZ ". In the third case the
    // saved JUAN is cut from the front and goes to the name box.
    struct Caso {
        const char *nombre, *cif, *guardado, *apellidos, *nombrePila, *nif;
    } casos[] = {
        {"Talleres 2000, S.A.", "A-28/000001", "", "TALLERES 2000, S.A.", "", "A28000001"},
        {"Juan García López 2", "12345678-z", "", "JUAN GARCIA LOPEZ ", "", "12345678"},
        {"Juan García López", "12345678Z", "JUAN", "GARCIA LOPEZ", "JUAN", "12345678Z"},
        // The name saved is a whole word only.
        {"Juana Pérez", "12345678Z", "JUAN", "JUANA PEREZ", "", "12345678Z"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Empresa(QString::fromUtf8(c.nombre), QString::fromUtf8(c.cif));
        NombreGuardado(QString::fromUtf8(c.guardado));
        // A new window per case, so that no box keeps text from the case before.
        TVMods v;
        v.CargarDatosEmpresa(DirRed, QStringLiteral("00001"), nullptr);
        EXPECT_EQ(v.EditCIF->text(), QString::fromUtf8(c.nif));
        EXPECT_EQ(v.EditApellidos->text(), QString::fromUtf8(c.apellidos));
        EXPECT_EQ(v.EditNombre->text(), QString::fromUtf8(c.nombrePila));
        EXPECT_EQ(v.EditDelegacion->text(), QStringLiteral("28"));
    }
    {
        // What each common box lets through.
        TVMods t;
        // The text is sent as key presses because the filters act on typing. A refused character
        // leaves its neighbours alone: "jose 2 o'neil" loses the 2 and keeps both spaces around
        // it. The surnames, unlike the name, accept digits, the ampersand and the comma, but not
        // parentheses.
        struct {
            QLineEdit *caja;
            const char *tecleado, *queda;
        } teclas[] = {
            {t.EditEjercicio, "20a1-3", "2013"},
            {t.EditCIF, "12x34z5", "12X345"},
            {t.EditCIF, "b1234567c", "B1234567"},
            {t.EditNombre, "jose 2 o'neil", "JOSE  O'NEIL"},
            {t.EditApellidos, "ruiz & hijos, 2 (s.l.)", "RUIZ & HIJOS, 2 S.L."},
            {t.EditFecha300, "1a/2-13", "1/2-13"},
        };
        for (auto &k : teclas) {
            // EditCIF appears in two rows and the window is shared, so the box is emptied before
            // each one.
            k.caja->clear();
            QTest::keyClicks(k.caja, QString::fromUtf8(k.tecleado));
            EXPECT_EQ(k.caja->text(), QString::fromUtf8(k.queda)) << k.tecleado;
        }
    }
    // The glyph button moves the first word of the surnames into the name.
    TVMods v;
    v.EditApellidos->setText(QStringLiteral("MARIA  DEL MAR"));
    v.EditNombre->setText(QStringLiteral("ANA"));
    // MARIA is added after ANA with one space, and both spaces that followed it are dropped,
    // leaving "DEL MAR".
    v.BitBtn1Click();
    EXPECT_EQ(v.EditNombre->text(), QStringLiteral("ANA MARIA"));
    EXPECT_EQ(v.EditApellidos->text(), QStringLiteral("DEL MAR"));
    v.EditApellidos->setText(QStringLiteral("SOLO "));
    // With a single word nothing would remain as surname, so the click leaves the box as it was,
    // trailing space included.
    v.BitBtn1Click();
    EXPECT_EQ(v.EditApellidos->text(), QStringLiteral("SOLO "));
}

// Follows one settlement through successive edits: every change to a cell or box must reach the
// total, the result list and the payment list without any further call. The steps build on each
// other, so their order matters.
TEST(VMods, Page303RecomputesOnEveryChange)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Empresa(QStringLiteral("Cal Pagès"), QStringLiteral("B12345678"));
    const char *cab3[] = {"Base", "%", "Cuota"};
    const char *fila[] = {"1.000,00", "21", "210,00"};
    // Cells go row by row with the headings first. The model's row count includes that heading
    // row, so 2 rows and 3 columns give a single data row, which the grid shows as row 0.
    const char *celdas[] = {cab3[0], cab3[1], cab3[2], fila[0], fila[1], fila[2]};
    // The same cells serve both models; they differ in the last field alone, 1 here and 0 in the
    // next, and the one with 0 shows up as an empty grid row.
    const QnTablaModelo dev{2, 3, celdas, 1};
    const QnTablaModelo rec{2, 3, celdas, 0};
    const char *cab2[] = {"Base", "Cuota", "500", "105"};
    const QnTablaModelo ded{2, 2, cab2, 1};
    TVMods v;
    // The quarter is counted from 1 here: 2 selects "2T". Preparar115 and Preparar130 count from
    // 0.
    v.Preparar303(DirRed, QStringLiteral("00001"), 2013, 2, &dev, &rec, &ded, 0, 0,
                  QStringLiteral("Oficina"));
    EXPECT_EQ(v.ComboPeriodo->currentText(), QStringLiteral("2T"));
    // The grid drops the thousands point of "1.000,00", since a point typed there stands for the
    // decimal comma.
    EXPECT_EQ(v.StringGrid1->item(0, 0)->text(), QStringLiteral("1000,00"));
    EXPECT_EQ(v.StringGrid2->item(0, 0)->text(), QString()); // hidden in the settlement
    // 210 charged less 105 deducted; the hidden second grid adds nothing.
    EXPECT_EQ(v.LabelTotal->text(), QStringLiteral("105,00 Euros"));
    EXPECT_EQ(v.ComboRes300->currentText(), QStringLiteral("A ingresar"));
    EXPECT_EQ(v.ComboPago300->count(), 3);
    // A base recomputes its row's quota; a quota typed stays.
    v.StringGrid1->item(0, 0)->setText(QStringLiteral("2000"));
    EXPECT_EQ(v.StringGrid1->item(0, 2)->text(), QStringLiteral("420,00"));
    EXPECT_EQ(v.LabelTotal->text(), QStringLiteral("315,00 Euros"));
    v.StringGrid1->item(0, 2)->setText(QStringLiteral("50"));
    EXPECT_EQ(v.StringGrid1->item(0, 2)->text(), QStringLiteral("50"));
    // 50 - 105 = -55. A negative total swaps the result list for one of two entries and hides the
    // payment list.
    EXPECT_EQ(v.LabelTotal->text(), QStringLiteral("-55,00 Euros"));
    EXPECT_EQ(v.ComboRes300->count(), 2);
    EXPECT_EQ(v.ComboRes300->currentText(), QStringLiteral("A compensar"));
    EXPECT_TRUE(v.ComboPago300->isHidden());
    // Half the difference.
    v.EditAtribuible->AsignarValor(50);
    EXPECT_EQ(v.LabelAtribuible->text(), QStringLiteral("-27,50 Euros"));
    // The amount brought in is subtracted from the attributable part: -27.5 - (-27.5) = 0, and a
    // zero result selects "Sin actividad".
    v.EditAComp->AsignarValor(-27.5);
    EXPECT_EQ(v.ComboRes300->currentText(), QStringLiteral("Sin actividad"));
}

// Checks which boxes the dialog shows for each form, then when its accept button is enabled, and
// last that cancelling keeps the stored contact.
TEST(VMods, ExportDialogAsksWhatEachFormNeeds)
{
    AplicacionDeWidgets();
    // The first three fields go to Preparar and the other four are the expected visibility of
    // Panel1, Edit3, Edit4 and Edit5. The previous declaration's box, Edit4, follows the
    // complementaria flag in these rows, and the letters' box, Edit5, appears in the one row that
    // has a panel and a natural person.
    struct Caso {
        int pagina;
        bool fisica, complementaria;
        bool panel, observaciones, anterior, letras;
    } casos[] = {
        {pm303, true, false, false, false, false, false},
        {pm340, false, false, true, false, false, false},
        {pm111, false, true, true, false, true, false},
        {pm115, true, true, true, true, true, true},
        {pm130, false, true, true, true, true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.pagina);
        TVDatInt d;
        d.Preparar(c.pagina, QStringLiteral("03"), c.fisica, c.complementaria,
                   QStringLiteral("2013"));
        // The dialog is not on screen, so isVisible() would be false for everything; isHidden()
        // tells whether a widget was hidden explicitly.
        EXPECT_EQ(!d.Panel1->isHidden(), c.panel);
        // A box inside a hidden panel does not report itself as hidden, so the boxes are checked
        // when the panel is there.
        if (c.panel) {
            EXPECT_EQ(!d.Edit3->isHidden(), c.observaciones);
            EXPECT_EQ(!d.Edit4->isHidden(), c.anterior);
            EXPECT_EQ(!d.Edit5->isHidden(), c.letras);
        }
        EXPECT_EQ(d.Edit6->text(),
                  QStringLiteral("Modelo") + CodigoModelo(c.pagina) + QStringLiteral("-2013-03"));
    }
    TVDatInt d;
    d.Preparar(pm340, QStringLiteral("01"), false, false, QStringLiteral("2013"));
    d.SeleccionarCarpeta(QDir::tempPath());
    d.Edit1->setText(QStringLiteral("ANA"));
    d.Edit2->setText(QStringLiteral("91234567"));
    // Folder and name are already set, so the telephone alone holds the button back: 8 digits are
    // too few, 9 enable it.
    EXPECT_FALSE(d.Button1->isEnabled());
    d.Edit2->setText(QStringLiteral("912345678"));
    EXPECT_TRUE(d.Button1->isEnabled());
    // The tree's top is "Drives", not a folder to write into.
    const QModelIndex top = d.DirTree->model()->index(0, 0);
    EXPECT_EQ(top.data().toString(), QStringLiteral("Drives"));
    d.DirTree->setCurrentIndex(top);
    EXPECT_EQ(d.Carpeta(), QString());
    EXPECT_FALSE(d.Button1->isEnabled());
    // Choosing a real folder again must bring the button back, with name and telephone untouched.
    d.SeleccionarCarpeta(QDir::tempPath());
    EXPECT_EQ(d.Carpeta(), QDir::tempPath());
    EXPECT_TRUE(d.Button1->isEnabled());
    d.Edit6->clear();
    // The nine characters that Windows refuses in file names are dropped as they are typed, and
    // the letters between them stay.
    QTest::keyClicks(d.Edit6, QStringLiteral("a/b:c*d?e\"f|g<h>i\\j"));
    EXPECT_EQ(d.Edit6->text(), QStringLiteral("abcdefghij"));
    QTest::keyClicks(d.Edit2, QStringLiteral("x"));
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("912345678"));
    // Cancelled: the contact kept in the settings stays.
    Comun().ModContacto = QStringLiteral("PEPE");
    pruebas::CapturaMensajes mensajes(mrYes);
    // Queued before Ejecutar because that call does not return until the dialog is answered; the
    // click runs from the dialog's own event loop.
    QTimer::singleShot(0, &d, [&d] { d.Button2->click(); });
    EXPECT_FALSE(d.Ejecutar(pm340, QStringLiteral("01"), false, false, QStringLiteral("2013")));
    EXPECT_EQ(Comun().ModContacto, QStringLiteral("PEPE"));
    LiberarComun();
}

namespace {

// Reads a figure by object name whether the page shows it in a label or in an edit box, so one
// table of expectations can mix both. An unknown name records a failure and gives an empty text,
// which lets the caller's loop go on to the other figures.
QString Texto(QWidget *w, const char *nombre)
{
    if (auto *l = w->findChild<QLabel *>(QString::fromLatin1(nombre)))
        return l->text();
    if (auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(nombre)))
        return e->text();
    ADD_FAILURE() << nombre;
    return {};
}

// Finds a numeric box by object name. A missing one is reported under that name and comes back as
// null.
TDLLNum *Caja(QWidget *w, const char *nombre)
{
    auto *e = w->findChild<TDLLNum *>(QString::fromLatin1(nombre));
    EXPECT_NE(e, nullptr) << nombre;
    return e;
}

// Typed as a user does: the box focused in its active window, then left.
void Teclear(QLineEdit *e, const QString &texto)
{
    // A widget holds the keyboard focus only while its window is the active one, so the window is
    // activated first.
    QApplication::setActiveWindow(e->window());
    e->setFocus();
    // Without focus, leaving the box would raise no event and the checks after it would mean
    // nothing, so the typing stops here.
    ASSERT_TRUE(e->hasFocus());
    e->clear();
    QTest::keyClicks(e, texto);
    // Losing the focus is what makes a box complete its text, such as "1-2-9" into "01/02/2009".
    e->clearFocus();
}

} // namespace

// Loads a settlement into the 111 page, checks the figures shown, then types into two further
// boxes and reads everything back through Datos111.
TEST(VMods, Page111ShowsTheSettlementsFiguresAndRecomputes)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Empresa(QStringLiteral("Cal Pagès"), QStringLiteral("B12345678"));
    TVMods v;
    v.show();
    // Quarter 2, then two groups of count, base and withholding: 3 / 5000.005 / 1234.56 for the
    // RTD boxes and 1 / 800 / 120 for the AED ones. The total is 1234.56 + 120 = 1354.56.
    v.Preparar111(DirRed, QStringLiteral("00001"), 2013, 2, 3, 5000.005, 1234.56, 1, 800, 120,
                  QStringLiteral("Oficina"));
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Validación del modelo 111"));
    EXPECT_EQ(v.BtnImprimir->text(), QStringLiteral("Val&idar"));
    EXPECT_TRUE(v.EditDelegacion->isHidden());
    EXPECT_EQ(v.ComboPeriodo->count(), 4);
    EXPECT_EQ(v.ComboPeriodo->currentText(), QStringLiteral("2T"));
    struct {
        const char *caja, *texto;
    } figuras[] = {{"RTD1", "3"},
                   {"RTD2", "5.000,01 Euros"}, // a half cent passed goes up
                   {"RTD3", "1.234,56 Euros"},
                   {"AED1", "1"},
                   {"AED2", "800,00 Euros"},
                   {"AED3", "120,00 Euros"},
                   {"Label110Total", "1.354,56 Euros"},
                   {"LabelResultado110", "1.354,56 Euros"}};
    for (auto f : figuras)
        EXPECT_EQ(Texto(&v, f.caja), QString::fromUtf8(f.texto)) << f.caja;
    EXPECT_EQ(v.Pago110.Res->currentText(), QStringLiteral("A ingresar"));
    EXPECT_FALSE(v.Pago110.CCC->isHidden());
    // Keys: counts take digits only; amounts a sign and one decimal comma.
    Teclear(Caja(&v, "DIM1"), QStringLiteral("-1,2x3"));
    // The sign, the comma and the x are refused one by one and the digits close up, giving 123.
    EXPECT_EQ(Caja(&v, "DIM1")->ValorEntero(), 123);
    Teclear(Caja(&v, "DIM3"), QStringLiteral("-1354,56"));
    // A negative withholding of the same size cancels the total. At zero the result is "Negativa",
    // with nothing to pay and so no payment list or account.
    EXPECT_EQ(Texto(&v, "Label110Total"), QStringLiteral("0,00 Euros"));
    EXPECT_EQ(v.Pago110.Res->currentText(), QStringLiteral("Negativa"));
    EXPECT_TRUE(v.Pago110.Pago->isHidden());
    EXPECT_TRUE(v.Pago110.CCC->isHidden());
    const TDatos111 d = v.Datos111();
    // The DIM boxes land at index 8 of the arrays, and Trimestre counts from 0, so the "2T" on
    // screen is 1.
    EXPECT_EQ(d.Perceptores[8], 123);
    EXPECT_DOUBLE_EQ(d.Retenciones[8], -1354.56);
    EXPECT_EQ(d.Trimestre, 1);
}

// Runs the same checks on the payment section of three pages. Each case prepares its page so that
// 300 is due, which lets the loop use one set of figures.
TEST(VMods, PaymentAndComplementaryBoxesOfEachPage)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Empresa(QStringLiteral("Juan García López"), QStringLiteral("12345678Z"));
    struct Caso {
        const char *pagina;
        std::function<void(TVMods &)> preparar;
        // A pointer to member, because every pass builds its own window; v.*c.seccion picks the
        // page's section out of it.
        TSeccionPago TVMods::*seccion;
    } casos[] = {
        {"111",
         [](TVMods &v) {
             v.Preparar111(DirRed, QStringLiteral("00001"), 2013, 1, 1, 1000, 300, 0, 0, 0, {});
         },
         &TVMods::Pago110},
        {"115",
         [](TVMods &v) {
             v.Preparar115(DirRed, QStringLiteral("00001"), 2013, 0, 1, 1500, 300, {});
         },
         &TVMods::Pago115},
        {"130",
         [](TVMods &v) {
             // The 130 reaches 300 by another path: 20 % of an income of 1500 with no expenses.
             v.Preparar130(DirRed, QStringLiteral("00001"), 2013, 0, 0, 1500, 0, 0, 0, 0, 0, {});
         },
         &TVMods::Pago130},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.pagina);
        TVMods v;
        // The checks below use isVisible(), which is true only if the window and every parent are
        // shown as well, so they also prove that the right page is in front.
        v.show();
        c.preparar(v);
        TSeccionPago &s = v.*c.seccion;
        // 300 to pay: the account for debit and direct debit, not for cash.
        EXPECT_EQ(s.Res->currentText(), QStringLiteral("A ingresar"));
        for (int pago : {0, 1, 2}) {
            s.Pago->setCurrentIndex(pago);
            // setCurrentIndex does not emit activated, the signal Qt keeps for a user's choice, so
            // it is sent by hand.
            emit s.Pago->activated(pago);
            EXPECT_EQ(s.CCC->isVisible(), pago != 2) << pago;
            EXPECT_EQ(s.LabelCCC->isVisible(), pago != 2) << pago;
        }
        // The complementary declaration's boxes: shown when ticked; emptied when unticked.
        EXPECT_FALSE(s.Just->isVisible());
        EXPECT_FALSE(s.Deduc->isVisible());
        s.Comp->click();
        EXPECT_TRUE(s.Just->isVisible());
        EXPECT_TRUE(s.Deduc->isVisible());
        QTest::keyClicks(s.Just, QStringLiteral("12a3"));
        EXPECT_EQ(s.Just->text(), QStringLiteral("123"));
        // 300 - 300 = 0, which takes the result to "Negativa" and hides the payment list and the
        // account.
        s.Deduc->AsignarValor(300);
        EXPECT_EQ(s.Res->currentText(), QStringLiteral("Negativa"));
        EXPECT_TRUE(s.Pago->isHidden());
        EXPECT_FALSE(s.CCC->isVisible());
        s.Comp->click();
        EXPECT_FALSE(s.Just->isVisible());
        EXPECT_EQ(s.Just->text(), QString());
        EXPECT_EQ(s.Deduc->Valor(), 0);
        EXPECT_EQ(s.Res->currentText(), QStringLiteral("A ingresar"));
        // The loop above left the list on 2, cash. Going through "Negativa" and back starts it
        // again at 0, and that is why the account is visible once more.
        EXPECT_EQ(s.Pago->currentIndex(), 0);
        EXPECT_TRUE(s.CCC->isVisible());
    }
}

// Checks how the period number maps to the list, the default date and its keys, and that the
// result follows the withholding typed.
TEST(VMods, Page115PeriodsDateAndResult)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    // Fixes today as 20/04/2013, which both the default date and the "H" key are compared with.
    RelojFijo reloj(QDateTime(QDate(2013, 4, 20), QTime(10, 0)));
    Empresa(QStringLiteral("Cal Pagès"), QStringLiteral("B12345678"));
    struct {
        int periodo;
        const char *texto;
    } periodos[] = {{0, "1T"}, {3, "4T"}, {4, "01"}, {6, "03"}, {15, "12"}};
    for (auto p : periodos) {
        TVMods v;
        v.Preparar115(DirRed, QStringLiteral("00001"), 2013, p.periodo, 2, 1500, 300, {});
        EXPECT_EQ(v.ComboPeriodo->currentText(), QString::fromLatin1(p.texto));
        EXPECT_EQ(v.ComboPeriodo->count(), 16);
    }
    TVMods v;
    v.show();
    v.Preparar115(DirRed, QStringLiteral("00001"), 2013, 0, 2, 1500, 300, {});
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Impresión del modelo 115"));
    EXPECT_EQ(v.BtnImprimir->text(), QStringLiteral("&Imprimir"));
    EXPECT_FALSE(v.EditDelegacion->isHidden());
    EXPECT_EQ(v.EditDelegacion->text(), QStringLiteral("28"));
    EXPECT_EQ(v.EditFecha115->text(), QStringLiteral("20/04/2013"));
    EXPECT_EQ(v.LabelResultado115->text(), QStringLiteral("300,00 Euros"));
    // "H" puts today's date; a typed date is completed on leaving.
    Teclear(v.EditFecha115, QStringLiteral("x5h"));
    EXPECT_EQ(v.EditFecha115->text(), QStringLiteral("20/04/2013"));
    Teclear(v.EditFecha115, QStringLiteral("1-2-9"));
    EXPECT_EQ(v.EditFecha115->text(), QStringLiteral("01/02/2009"));
    // RIC3 held the 300 prepared; the result now takes the typed amount, sign included.
    Teclear(v.RIC3, QStringLiteral("-20,5"));
    EXPECT_EQ(v.LabelResultado115->text(), QStringLiteral("-20,50 Euros"));
    EXPECT_EQ(v.Pago115.Res->currentText(), QStringLiteral("Negativa"));
}

// Follows the 130's chain of sums from income to result, with the two places where a loss is cut
// to 0, then a second window for the farming regime.
TEST(VMods, Page130ChainRegimeAndTheFourthQuarter)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Empresa(QStringLiteral("Juan García López"), QStringLiteral("12345678Z"));
    {
        TVMods v;
        // 10000 - 4000 = 6000, of which 20 % is 1200; less the 500 and 100 already paid or
        // withheld, 600 remain.
        v.Preparar130(DirRed, QStringLiteral("00001"), 2013, 0, 0, 10000, 4000, 500, 100, 0, 0, {});
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Impresión del modelo 130"));
        EXPECT_EQ(v.ComboPeriodo->count(), 4);
        struct {
            const char *caja, *texto;
        } cifras[] = {{"LabelAERend", "6.000,00 Euros"},  {"LabelAE20", "1.200,00 Euros"},
                      {"LabelAETotal", "600,00 Euros"},   {"LabelTLSuma", "600,00 Euros"},
                      {"LabelTotal130", "600,00 Euros"},  {"LabelResultado130", "600,00 Euros"},
                      {"LabelPorc", "2% de los ingresos"}};
        for (auto c : cifras)
            EXPECT_EQ(Texto(&v, c.caja), QString::fromUtf8(c.texto)) << c.caja;
        // Expenses above income: the rendimiento shows the loss, its 20 % nothing.
        v.AEGas->AsignarValor(12000);
        EXPECT_EQ(v.LabelAERend->text(), QStringLiteral("-2.000,00 Euros"));
        EXPECT_EQ(v.LabelAE20->text(), QStringLiteral("0,00 Euros"));
        // The cut is made twice: the 20 % of a loss counts as 0, then 0 - 600 = -600 is shown as
        // it is but enters the sum as 0.
        EXPECT_EQ(v.LabelAETotal->text(), QStringLiteral("-600,00 Euros"));
        EXPECT_EQ(v.LabelTLSuma->text(), QStringLiteral("0,00 Euros"));
        // The reduction takes the difference below 0.
        v.TLMinoracion->AsignarValor(50);
        EXPECT_EQ(v.LabelTLDiferencia->text(), QStringLiteral("-50,00 Euros"));
        EXPECT_EQ(v.Pago130.Res->currentText(), QStringLiteral("A deducir"));
        // The same result moved to the fourth quarter cannot be deducted later.
        v.ComboPeriodo->setCurrentIndex(3);
        EXPECT_EQ(v.Pago130.Res->currentText(), QStringLiteral("Negativa"));
        v.ComboPeriodo->setCurrentIndex(1);
        EXPECT_EQ(v.Pago130.Res->currentText(), QStringLiteral("A deducir"));
        // The reduction takes no sign.
        Teclear(v.TLMinoracion, QStringLiteral("-7"));
        EXPECT_EQ(v.TLMinoracion->Valor(), 7);
    }
    TVMods v;
    v.Preparar130(DirRed, QStringLiteral("00001"), 2013, 3, 2, 50000.005, 123, 77, 0, 0, 0, {});
    EXPECT_EQ(v.LabelPorc->text(), QStringLiteral("1% de los ingresos"));
    EXPECT_EQ(v.AAIng->text(), QStringLiteral("50.000,01 Euros"));
    EXPECT_EQ(v.AEIng->Valor(), 0); // expenses and earlier payments are not placed for farming
    EXPECT_EQ(v.AEGas->Valor(), 0);
    // 1 % of 50000.01 is 500.0001, shown as 500,00.
    EXPECT_EQ(v.LabelAA2->text(), QStringLiteral("500,00 Euros"));
    EXPECT_EQ(v.ComboPeriodo->currentText(), QStringLiteral("4T"));
    EXPECT_EQ(v.Datos130().Porcentaje, 1);
}

// First tests the key rules as plain functions, with no window, then checks on a real grid that
// the keys are wired to them.
TEST(VMods, GridKeysOfForm303)
{
    // Columns are 0 for the base, 1 for the rate and 2 for the quota. The text, whether the cell
    // is being edited and the cursor decide the answer: a second comma is refused while editing
    // "1,2", but passes when no edit is open because the key replaces the text.
    struct Caso {
        char tecla;
        int columna;
        const char *texto;
        bool editando;
        int cursor;
        TTeclaRejilla resultado;
    } casos[] = {
        {'5', 0, "", false, 0, TTeclaRejilla::Pasar},
        {'.', 0, "12", true, 2, TTeclaRejilla::Decimal}, // the thousands key is the decimal
        {',', 0, "12", true, 2, TTeclaRejilla::Pasar},
        {',', 0, "1,2", true, 3, TTeclaRejilla::Anular}, // one decimal comma
        {'.', 2, "1,2", true, 1, TTeclaRejilla::Anular},
        {',', 0, "1,2", false, 0, TTeclaRejilla::Pasar}, // starts a new text
        {'-', 0, "12", false, 0, TTeclaRejilla::Signo},
        {'-', 2, "12", true, 2, TTeclaRejilla::Signo},
        {'-', 0, "12", true, 0, TTeclaRejilla::Pasar}, // typed at the start
        {'-', 0, "-12", true, 0, TTeclaRejilla::Signo},
        {'-', 1, "21", false, 0, TTeclaRejilla::Anular}, // the rate takes no sign
        {'a', 0, "", false, 0, TTeclaRejilla::Anular},
        {' ', 0, "", true, 0, TTeclaRejilla::Anular},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ClasificarTeclaRejilla(QLatin1Char(c.tecla), c.columna,
                                         QString::fromLatin1(c.texto), c.editando, c.cursor),
                  c.resultado)
            << c.tecla << " " << c.columna << " " << c.texto;
    EXPECT_EQ(CambiarSignoTexto(QStringLiteral("-1,5")), QStringLiteral("1,5"));
    EXPECT_EQ(CambiarSignoTexto(QStringLiteral("1,5")), QStringLiteral("-1,5"));

    // On the window: a minus on a quota toggles its sign and recomputes the total.
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Empresa(QStringLiteral("Cal Pagès"), QStringLiteral("B12345678"));
    const char *celdas[] = {"Base", "%", "Cuota", "1.000,00", "21", "210,00"};
    const QnTablaModelo dev{2, 3, celdas, 1};
    const char *cab2[] = {"Base", "Cuota"};
    // A heading and no data row, so nothing is deducted and the total is 210 + 210 = 420.
    const QnTablaModelo ded{1, 2, cab2, 1};
    TVMods v;
    v.show();
    v.Preparar303(DirRed, QStringLiteral("00001"), 2013, 1, &dev, &dev, &ded, 0, 0, {});
    EXPECT_EQ(v.LabelTotal->text(), QStringLiteral("420,00 Euros"));
    v.StringGrid1->setFocus();
    v.StringGrid1->setCurrentCell(0, 2);
    // The key goes to the grid with no editor open. The quota turns to -210 and the total to -210
    // + 210 = 0.
    QTest::keyClick(v.StringGrid1, Qt::Key_Minus);
    EXPECT_EQ(v.StringGrid1->item(0, 2)->text(), QStringLiteral("-210,00"));
    EXPECT_EQ(v.LabelTotal->text(), QStringLiteral("0,00 Euros"));
    v.StringGrid1->setCurrentCell(0, 1);
    QTest::keyClick(v.StringGrid1, Qt::Key_Minus);
    EXPECT_EQ(v.StringGrid1->item(0, 1)->text(), QStringLiteral("21"));
    // The percentage box takes one decimal comma and no sign.
    Teclear(v.EditAtribuible, QStringLiteral("-50,5,5"));
    // The sign and the second comma are refused, so the last 5 becomes the second decimal: 50,55.
    EXPECT_DOUBLE_EQ(v.EditAtribuible->Valor(), 50.55);
}

// Opens the 340 page on a fixed day and checks the period proposed, the heading boxes and the
// goods tick.
TEST(VMods340, DefaultPeriodOnFifteenJanuaryAndTheHeadingBoxes)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    // The table exists but stays empty, so the page is prepared here without a company record.
    if (!QFile::exists(DirRed + QStringLiteral("EMPRESA.DBF")))
        db::createTable(DirRed, EstructuraEMPRESA());
    // In mid January the period proposed is the last quarter of the year before: 4T of 2013.
    RelojFijo reloj(QDateTime(QDate(2014, 1, 15), QTime(9, 0)));
    // The two numbers are heading indexes, and the box at each is disabled. There are ten boxes, 0
    // to 9, so 10, -3 and 42 match none: {9, 10} disables box 9 alone.
    struct Caso {
        int sueldos, seguridad;
        QList<int> desactivadas;
    } casos[] = {{0, 1, {0, 1}}, {10, 10, {}}, {-3, 42, {}}, {9, 10, {9}}};
    for (const Caso &c : casos) {
        TVMods v;
        v.Preparar340(raiz.raiz() + u'/', QStringLiteral("00001"), 2, EpigrafesPorOmision,
                      c.sueldos, c.seguridad, false, QString());
        EXPECT_EQ(v.EditEjercicio->text(), QStringLiteral("2013"));
        EXPECT_EQ(v.ComboPeriodo->currentText(), QStringLiteral("4T"));
        EXPECT_EQ(v.ComboPeriodo->count(), 16);
        EXPECT_TRUE(v.CheckBienes->isChecked());
        for (int n = 0; n < 10; ++n)
            EXPECT_EQ(v.Epi[n]->isEnabled(), !c.desactivadas.contains(n)) << n;
        const TDatos340 d = v.Datos340({});
        EXPECT_EQ(d.Actividad, QStringLiteral("2"));
        // Periods count from 0 here, so "4T" is 3.
        EXPECT_EQ(d.Periodo, 3);
        // The goods tick depends on the period: it stays on for the list's last entry, 15, as for
        // 4T, and goes off for 14.
        v.ComboPeriodo->setCurrentIndex(15);
        EXPECT_TRUE(v.CheckBienes->isChecked());
        v.ComboPeriodo->setCurrentIndex(14);
        EXPECT_FALSE(v.CheckBienes->isChecked());
    }
}
