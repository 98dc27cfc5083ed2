// The mailing labels and the e-mail recipients driven as a user does, on a company with accents,
// routes, agents, a supplier with a customer's name and a delivery note to a customer typed by
// hand.
#include "output/etiquetas/eticorn.h"

#include "core/iniprograma.h"
#include "core/rapidos.h"
#include "core/reloj.h"
#include "installer/formatospredefinidos.h"
#include "output/etiquetas/lineasetiquetas.h"

#include "etiquetas_prueba.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using pruebas::CapturaMensajes;

// Company data shared by the label and the e-mail tests: five customers with varied routes, agents
// and addresses, and two suppliers.
class EtiCorN : public EmpresaEtiquetas {
protected:
    EtiCorN()
    {
        Cliente("000001", QStringLiteral("Álvarez Ruiz"), QStringLiteral("18001 Granada"),
                QStringLiteral("Costa"), "001", QStringLiteral("Ana"),
                QStringLiteral("alvarez@correo.es"));
        Cliente("000002", QStringLiteral("Bar Ñandú"), QStringLiteral("18600 Motril"),
                QStringLiteral("Montaña"), "002", {}, QStringLiteral("nandu@correo.es"));
        // In lower case, to show that sorting ignores case, and with no e-mail address, so the
        // recipients dialog has to leave it out.
        Cliente("000003", QStringLiteral("comercial pérez"), QStringLiteral("29001 Málaga"),
                QStringLiteral("Costa"), "002");
        Cliente("000004", QStringLiteral("Zapatería Sol"), QStringLiteral("18002 Granada"),
                QStringLiteral("Montaña"), "001", {}, QStringLiteral("sol@correo.es"));
        // No route and no agent: it appears in unfiltered ranges and drops out as soon as either
        // filter is set.
        Cliente("000005", QStringLiteral("Mercado Central"), QStringLiteral("14001 Córdoba"), {},
                "", {}, QStringLiteral("mercado@correo.es"));
        // Same code and name as customer 000001 but with another town and contact, so a lookup in
        // the wrong table would show on the printed label.
        Proveedor("000001", QStringLiteral("Álvarez Ruiz"), QStringLiteral("28001 Madrid"),
                  QStringLiteral("Luis"));
        Proveedor("000002", QStringLiteral("Distribuciones Sur"), QStringLiteral("41001 Sevilla"),
                  {}, QStringLiteral("sur@correo.es"));
        ListaRutas = {QStringLiteral("Costa"), QStringLiteral("Montaña")};
    }

    // A grid without data still counts one blank row, so a search that finds nothing reads as a
    // list with one empty string.
    static QStringList Columna(const THintStringGrid *g, int col)
    {
        QStringList c;
        for (int r = 0; r < g->RowCount(); ++r)
            c << g->Cells(col, r);
        return c;
    }
    // Sets the four filters each time, so a route or agent from an earlier search cannot linger.
    // It takes the base dialog, which lets the label and the e-mail tests share it. A failed
    // ASSERT leaves this helper only.
    void Rango(TVEtiquetador2 &d, const QString &desde, const QString &hasta,
               const QString &ruta = {}, const QString &agente = {})
    {
        d.EditDesde->setText(desde);
        d.EditHasta->setText(hasta);
        d.EditRuta->setEditText(ruta);
        d.EditAgente->setText(agente);
        ASSERT_TRUE(d.BtnRango->isEnabled());
        d.BtnRango->click();
    }
};

// The dialog is never shown here, so what is checked is the state its constructor leaves.
TEST_F(EtiCorN, AnEmptyDialogSaysSoInItsCaptionsWithItsListButtonsOff)
{
    TVEtiCorN d;
    EXPECT_EQ(d.GroupBox3->title(), QStringLiteral("&Disponibles 0 destinatarios"));
    EXPECT_EQ(d.GroupBox4->title(), QStringLiteral("&Seleccionados 0 destinatarios"));
    for (QPushButton *b : {d.BitBtn5, d.BitBtn6, d.BitBtn7, d.BitBtn8, d.BtnImprimir})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(d.BtnAyuda->isVisible() || !d.isVisible());
    EXPECT_FALSE(d.BtnAyuda->isEnabled());
    EXPECT_EQ(d.StringGrid1->ColCount(), 5);
    // The copies are the last of the five columns, after code, name, address and town.
    EXPECT_EQ(d.ColumnaCopias(), 4);
}

// Names sort without regard to case or accents: Á counts as A, and "comercial" goes between B and
// M. The route is folded the same way, so CÓSTA finds Costa, while agents are given by code. Route
// and agent together must both match, which leaves one customer.
TEST_F(EtiCorN, ARangeOfNamesFollowsTheNameTagWithRoutesAndAgentsFoldedOrExact)
{
    TVEtiCorN d;
    struct Caso {
        QString desde, hasta, ruta, agente;
        QStringList nombres;
    } casos[] = {
        {{},
         QStringLiteral("ZZZ"),
         {},
         {},
         {"Álvarez Ruiz", "Bar Ñandú", "comercial pérez", "Mercado Central", "Zapatería Sol"}},
        {QStringLiteral("b"), QStringLiteral("m"), {}, {}, {"Bar Ñandú", "comercial pérez"}},
        {{},
         QStringLiteral("ZZZ"),
         QStringLiteral("CÓSTA"),
         {},
         {"Álvarez Ruiz", "comercial pérez"}},
        {{}, QStringLiteral("ZZZ"), QStringLiteral("MONTAÑA"), {}, {"Bar Ñandú", "Zapatería Sol"}},
        {{}, QStringLiteral("ZZZ"), {}, QStringLiteral("001"), {"Álvarez Ruiz", "Zapatería Sol"}},
        {{},
         QStringLiteral("ZZZ"),
         QStringLiteral("Costa"),
         QStringLiteral("002"),
         {"comercial pérez"}},
        {{}, QStringLiteral("ZZZ"), QStringLiteral("Norte"), {}, {""}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE((c.desde + u'-' + c.hasta + u' ' + c.ruta + u' ' + c.agente).toStdString());
        Rango(d, c.desde, c.hasta, c.ruta, c.agente);
        EXPECT_EQ(Columna(d.StringGrid1, 1), c.nombres);
        // The add button follows the result: on when there are rows, off when the search finds
        // none.
        EXPECT_EQ(d.BitBtn5->isEnabled(), c.nombres != QStringList{""});
    }
    // The last search found nothing; one row of data drops the plural.
    EXPECT_EQ(d.GroupBox3->title(), QStringLiteral("&Disponibles 0 destinatarios"));
    Rango(d, QStringLiteral("c"), QStringLiteral("cz"), {}, {});
    // One complete row: code, name, address, town and the default of one copy.
    EXPECT_EQ(d.StringGrid1->Rows(0),
              (QStringList{"000003", "comercial pérez", "Calle de comercial pérez", "29001 Málaga",
                           "1"}));
    EXPECT_EQ(d.GroupBox3->title(), QStringLiteral("&Disponible 1 destinatario"));
}

// The two ends are compared without case: M to B is backwards and turns the button off, while M to
// m counts as equal and is allowed.
TEST_F(EtiCorN, SearchIsDisabledWhenDesdeComesAfterHasta)
{
    TVEtiCorN d;
    d.EditDesde->setText(QStringLiteral("M"));
    d.EditHasta->setText(QStringLiteral("B"));
    EXPECT_FALSE(d.BtnRango->isEnabled());
    d.EditHasta->setText(QStringLiteral("m"));
    EXPECT_TRUE(d.BtnRango->isEnabled());
}

TEST_F(EtiCorN, SuppliersHideTheOptionalFiltersAndTheRecentPage)
{
    TVEtiCorN d;
    // The recent page is made current first, so that hiding it also has to move the user to
    // another page.
    d.PageControl1->setCurrentWidget(d.TabSheet4);
    d.RadioProveedores->setChecked(true);
    EXPECT_TRUE(d.GroupOpcional->isHidden());
    EXPECT_FALSE(d.PageControl1->isTabVisible(d.PageControl1->indexOf(d.TabSheet4)));
    EXPECT_NE(d.PageControl1->currentWidget(), d.TabSheet4);
    EXPECT_EQ(d.RBase1->Archivo(), arProveedores);
    // The route and agent are filled in although their group is hidden; both suppliers must still
    // come out.
    Rango(d, {}, QStringLiteral("ZZZ"), QStringLiteral("Costa"), QStringLiteral("001"));
    EXPECT_EQ(Columna(d.StringGrid1, 1), (QStringList{"Álvarez Ruiz", "Distribuciones Sur"}))
        << "routes and agents are the customers'";
}

// The digits are matched against the start of the town, which begins with the postal code. 18
// finds three customers, and 1800 drops the one at 18600.
TEST_F(EtiCorN, PostalCodesNeedTwoDigitsAndMatchTheStartOfTheTown)
{
    TVEtiCorN d;
    d.EditCP->setText(QStringLiteral("1"));
    EXPECT_FALSE(d.BtnCP->isEnabled());
    d.EditCP->setText(QStringLiteral("18"));
    ASSERT_TRUE(d.BtnCP->isEnabled());
    d.BtnCP->click();
    EXPECT_EQ(Columna(d.StringGrid1, 1),
              (QStringList{"Álvarez Ruiz", "Bar Ñandú", "Zapatería Sol"}));
    d.EditCP->setText(QStringLiteral("1800"));
    d.BtnCP->click();
    EXPECT_EQ(Columna(d.StringGrid1, 1), (QStringList{"Álvarez Ruiz", "Zapatería Sol"}));
}

TEST_F(EtiCorN, RecentDocumentsListTheirCustomersOrTheAddressTypedOnTheDocument)
{
    // The day proposed by the dialog comes from this clock, so it is fixed before the dialog is
    // built.
    const RelojFijo reloj(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    // A delivery note with its own address, which should show only when no customer matches its
    // name.
    auto albaran = [](const char *numero, QDate fecha, const QString &nombre) {
        Registro(QStringLiteral("ALBARAN1"), {{"NUMERO", QString::fromLatin1(numero)},
                                              {"FECHA", fecha},
                                              {"NOMBREF", nombre},
                                              {"DIRECCIONF", QStringLiteral("Plaza Nueva 3")},
                                              {"CIUDADF", QStringLiteral("18009 Granada")}});
    };
    // A customer's fiscal name is its NOMBREF; the fixture leaves it blank, so set two.
    {
        // Notes are matched to customers by fiscal name. It is made different from the ordinary
        // name, so the rows below show which of the two ends up in the list.
        db::Table t;
        t.open(DirDatos, QStringLiteral("CLIENTE"), QStringLiteral("CODIGO"));
        for (const char *c : {"000002", "000004"}) {
            ASSERT_TRUE(t.findKey({QString::fromLatin1(c)}));
            t.edit();
            t.fieldByName(QStringLiteral("NOMBREF"))
                .setAsString(t.fieldByName(QStringLiteral("NOMBRE")).asString() +
                             QStringLiteral(" S.L."));
            t.post();
        }
    }
    // Older than the day asked for, so it must not appear, although its customer exists.
    albaran("   2600001", QDate(2026, 2, 1), QStringLiteral("Bar Ñandú S.L."));
    albaran("   2600002", QDate(2026, 3, 2), QStringLiteral("Zapatería Sol S.L."));
    // No customer has this fiscal name: the row has to come from what the note itself says.
    albaran("   2600003", QDate(2026, 3, 5), QStringLiteral("Bar Manolo"));
    // A second note for customer 000004, which gives a second row; repeats are not merged at this
    // point.
    albaran("   2600004", QDate(2026, 3, 6), QStringLiteral("Zapatería Sol S.L."));
    TVEtiCorN d;
    EXPECT_EQ(d.EditDia->text(), QStringLiteral("10/03/2026"));
    d.RadioDoc[1]->setChecked(true);
    // Neither the day nor the month exists, so the search stays off.
    d.EditDia->setText(QStringLiteral("32/13/2026"));
    EXPECT_FALSE(d.BtnRecientes->isEnabled());
    // Day and month are accepted without leading zeros.
    d.EditDia->setText(QStringLiteral("1/3/2026"));
    ASSERT_TRUE(d.BtnRecientes->isEnabled());
    d.BtnRecientes->click();
    ASSERT_EQ(d.StringGrid1->RowCount(), 3);
    // Name and address come from the customer's record: the ordinary name without S.L., and not
    // the Plaza Nueva 3 written on the note.
    EXPECT_EQ(
        d.StringGrid1->Rows(0),
        (QStringList{"000004", "Zapatería Sol", "Calle de Zapatería Sol", "18002 Granada", "1"}));
    // A single blank in the code column marks a row with no record behind it.
    EXPECT_EQ(d.StringGrid1->Rows(1),
              (QStringList{" ", "Bar Manolo", "Plaza Nueva 3", "18009 Granada", "1"}));
    // The rows follow the order of the notes and not that of the names, or this one would be next
    // to the first.
    EXPECT_EQ(d.StringGrid1->Cells(1, 2), QStringLiteral("Zapatería Sol"));
    // Later than the last of the notes, so the list is emptied rather than left as it was.
    d.EditDia->setText(QStringLiteral("1/4/2026"));
    d.BtnRecientes->click();
    EXPECT_TRUE(d.StringGrid1->Vacia());
}

TEST_F(EtiCorN, RowsMoveByButtonsAndKeysButNotWhileAnEditHasTheFocus)
{
    TVEtiCorN d;
    // Key events and focus need an active window, so the dialog is really shown here.
    ASSERT_TRUE(MostrarActiva(&d));
    Rango(d, {}, QStringLiteral("ZZZ"));
    ASSERT_EQ(d.StringGrid1->RowCount(), 5);
    // "A&ñadir" with the whole list selected moves it, sorted by name.
    d.BitBtn5->click();
    EXPECT_TRUE(d.StringGrid1->Vacia());
    EXPECT_EQ(d.GroupBox4->title(), QStringLiteral("&Seleccionados 5 destinatarios"));
    EXPECT_TRUE(d.BtnImprimir->isEnabled());
    EXPECT_FALSE(d.BitBtn5->isEnabled());

    // Delete on the selected list removes the selected (first) row; "-" the next first.
    d.StringGrid2->setFocus();
    QTest::keyClick(d.StringGrid2, Qt::Key_Delete);
    QTest::keyClick(d.StringGrid2, Qt::Key_Minus);
    // Two of the five rows are gone, the first one each time, which leaves the last three in
    // order.
    EXPECT_EQ(Columna(d.StringGrid2, 1),
              (QStringList{"comercial pérez", "Mercado Central", "Zapatería Sol"}));
    // In an edit "+" and Delete are the edit's.
    Rango(d, QStringLiteral("A"), QStringLiteral("BZ"));
    ASSERT_EQ(d.StringGrid1->RowCount(), 2);
    d.EditDesde->setFocus();
    QTest::keyClick(d.EditDesde, Qt::Key_Plus);
    EXPECT_EQ(d.StringGrid1->RowCount(), 2);
    // The plus sign went into the text instead of moving rows.
    EXPECT_EQ(d.EditDesde->text(), QStringLiteral("A+"));
    // On the list, Insert moves the selection; "+" with nothing left does nothing.
    d.StringGrid1->setFocus();
    d.StringGrid1->SeleccionarTodo();
    QTest::keyClick(d.StringGrid1, Qt::Key_Insert);
    // The three rows that remained plus the two just moved.
    EXPECT_EQ(d.StringGrid2->RowCount(), 5);
    QTest::keyClick(d.StringGrid1, Qt::Key_Plus);
    EXPECT_EQ(d.StringGrid2->RowCount(), 5);
    // "M&arcar todos" and "E&liminar" empty the list and turn printing off.
    d.BitBtn8->click();
    d.BitBtn7->click();
    EXPECT_TRUE(d.StringGrid2->Vacia());
    EXPECT_FALSE(d.BtnImprimir->isEnabled());
    EXPECT_FALSE(d.BitBtn7->isEnabled());
    EXPECT_EQ(d.GroupBox4->title(), QStringLiteral("&Seleccionados 0 destinatarios"));
}

// The range b to bz finds one customer, whose count starts at 1 and is edited in place.
TEST_F(EtiCorN, TheCopiesColumnTakesDigitsOnlyAndAnEmptyCountBecomesOne)
{
    TVEtiCorN d;
    ASSERT_TRUE(MostrarActiva(&d));
    Rango(d, QStringLiteral("b"), QStringLiteral("bz"));
    d.BitBtn5->click();
    TRejillaEtiquetas *g = d.StringGrid2;
    g->setFocus();
    // Column 4 holds the copies. The selection is adjusted by hand after the move, and that is
    // what makes the grid editable.
    g->setCol(4);
    g->AjustarSeleccion();
    EXPECT_TRUE(g->Editable());
    QTest::keyClick(g, Qt::Key_F2);
    ASSERT_TRUE(g->EditorMode());
    QWidget *editor = g->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // Goes to the end so that typing adds to the 1 already there: the X is refused and the 7 makes
    // 17.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_X);
    QTest::keyClick(editor, Qt::Key_7);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view closes its editor from the event loop
    // processEvents does not carry out deferred deletions, and without this the findChild below
    // could return the closed editor instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(g->Cells(4, 0), QStringLiteral("17")) << "the letter is ignored";
    QTest::keyClick(g, Qt::Key_F2);
    ASSERT_TRUE(g->EditorMode());
    editor = g->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // Two backspaces clear the 17; confirming the empty cell must give 1, not a blank or zero.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g->Cells(4, 0), QStringLiteral("1"));
    // Another column takes no typing and selects whole rows again.
    g->setCol(1);
    g->AjustarSeleccion();
    EXPECT_FALSE(g->Editable());
    QTest::keyClick(g, Qt::Key_A);
    EXPECT_EQ(g->Cells(1, 0), QStringLiteral("Bar Ñandú"));
}

// The count typed before a search goes into the rows it finds, so the same customer arrives first
// with 3 copies and then with 2.
TEST_F(EtiCorN, TheSameNameTwiceAddsItsLabelsWhenTheUserSaysSo)
{
    TVEtiCorN d;
    d.EditCopias->setText(QStringLiteral("3"));
    Rango(d, QStringLiteral("m"), QStringLiteral("mz"));
    d.BitBtn5->click();
    d.EditCopias->setText(QStringLiteral("2"));
    Rango(d, QStringLiteral("m"), QStringLiteral("mz"));
    {
        // Its own block, so that this Yes is withdrawn before the later capture answers No.
        CapturaMensajes mensajes(mrYes);
        d.BitBtn5->click();
        ASSERT_EQ(mensajes.textos.size(), 1);
        EXPECT_EQ(mensajes.textos[0],
                  QStringLiteral("\"Mercado Central\" ya está seleccionado.\r\r¿Desea aumentar "
                                 "su número de etiquetas?"));
    }
    ASSERT_EQ(d.StringGrid2->RowCount(), 1);
    // 3 and 2 make 5, in the one row there was.
    EXPECT_EQ(d.StringGrid2->Cells(4, 0), QStringLiteral("5"));
    Rango(d, QStringLiteral("m"), QStringLiteral("mz"));
    CapturaMensajes no(mrNo);
    d.BitBtn5->click();
    // After a No the count stays as it was, and the new copies are not added.
    EXPECT_EQ(d.StringGrid2->Cells(4, 0), QStringLiteral("5"));
}

TEST_F(EtiCorN, OneNameByHandTakesTheCodeOfItsRecordOrABlank)
{
    TVEtiCorN d;
    d.EditNombre->setText(QStringLiteral("Bar Ñandú"));
    // Stands for picking the name in the drop-down list; address and town are then filled from the
    // record.
    emit d.RBase1->OnSelecciona();
    EXPECT_EQ(d.EditDireccion->text(), QStringLiteral("Calle de Bar Ñandú"));
    EXPECT_EQ(d.EditCiudad->text(), QStringLiteral("18600 Motril"));
    ASSERT_TRUE(d.BtnSeleccionar->isEnabled());
    d.BtnSeleccionar->click();
    d.EditNombre->setText(QStringLiteral("Amigo Desconocido"));
    d.EditDireccion->setText(QStringLiteral("Calle 1"));
    // Name, address and town are all required. The town is empty because adding the previous row
    // cleared the fields.
    EXPECT_FALSE(d.BtnSeleccionar->isEnabled()) << "the town is missing";
    d.EditCiudad->setText(QStringLiteral("18000 Granada"));
    d.BtnSeleccionar->click();
    // A name with no record gets a blank as its code. It was added second but comes first, as the
    // rows are sorted by name.
    EXPECT_EQ(Columna(d.StringGrid2, 0), (QStringList{" ", "000002"}));
    EXPECT_EQ(Columna(d.StringGrid2, 1), (QStringList{"Amigo Desconocido", "Bar Ñandú"}));
    EXPECT_TRUE(d.BtnImprimir->isEnabled());
    EXPECT_TRUE(d.EditNombre->text().isEmpty());
}

// ---- Printing ----

class ImpresionEtiCorN : public EtiCorN {
protected:
    // Puts a printer list, an output that stores the pages and an answer for the first label in
    // place of the real ones, and copies the built-in format to the data folder. The answer is
    // read from posicion_ when asked, so a test can set it after construction.
    ImpresionEtiCorN()
            : fuente_(FijarFuenteImpresoras([] {
                  return TImpresorasSistema{{QStringLiteral("Etiquetas")},
                                            QStringLiteral("Etiquetas")};
              })),
              salida_(FijarSalidaImpresora([this](const std::vector<report::Page> &p,
                                                  const report::PrintSettings &, QString *) {
                  paginas_ = p;
                  return 7;
              })),
              pregunta_(FijarPreguntaPosicion([this](int, int) { return posicion_; }))
    {
        QFile f(DirDatos + QStringLiteral("Etiqueta de correspondencia.fmt"));
        f.open(QIODevice::WriteOnly);
        f.write(FormatoPredefinido(QStringLiteral("Etiqueta de correspondencia.fmt")));
    }
    // The output and position hooks point at this object, so they are withdrawn before it goes.
    ~ImpresionEtiCorN() override
    {
        FijarPreguntaPosicion(pregunta_);
        FijarSalidaImpresora(salida_);
        FijarFuenteImpresoras(fuente_);
    }

    // The first line of every text of the pages, in order.
    QStringList Textos() const
    {
        // Texts of several lines come back as one string, joined with blanks; items that are not
        // text are skipped.
        QStringList t;
        for (const report::Page &p : paginas_)
            for (const report::Item &item : p.items)
                if (const auto *texto = std::get_if<report::TextItem>(&item))
                    t << texto->lines.join(u' ');
        return t;
    }

    std::function<TImpresorasSistema()> fuente_;
    TSalidaImpresora salida_;
    TPreguntarPosicion pregunta_;
    // Pages of the last print. It stays empty when printing stops before the output is reached,
    // which the missing format test uses.
    std::vector<report::Page> paginas_;
    // Index of the first label to use on the sheet, counted from 0.
    int posicion_ = 0;
};

TEST_F(ImpresionEtiCorN, EachRowPrintsItsCopiesWithTheCustomerBeforeTheNamesake)
{
    TVEtiCorN d;
    d.EditCopias->setText(QStringLiteral("2"));
    // Finds customer 000001 alone, since its initial Á counts as an A.
    Rango(d, QStringLiteral("a"), QStringLiteral("az"));
    d.BitBtn5->click();
    d.EditNombre->setText(QStringLiteral("Bar Manolo"));
    d.EditDireccion->setText(QStringLiteral("Plaza 3"));
    d.EditCiudad->setText(QStringLiteral("18002 Granada"));
    // Changes the count for the row typed by hand; the one already selected keeps its 2.
    d.EditCopias->setText(QStringLiteral("1"));
    d.BtnSeleccionar->click();
    d.BtnImprimir->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const QStringList textos = Textos();
    EXPECT_EQ(textos.count(QStringLiteral("Álvarez Ruiz")), 2);
    // The grid has no column for the contact, so it has to be read from the customer's record when
    // printing.
    EXPECT_EQ(textos.count(QStringLiteral("A/A. Ana")), 2) << "the customer's contact";
    EXPECT_EQ(textos.count(QStringLiteral("000001")), 2);
    // The contact of the supplier with the same code and name must not be used.
    EXPECT_EQ(textos.count(QStringLiteral("A/A. Luis")), 0);
    EXPECT_EQ(textos.count(QStringLiteral("Bar Manolo")), 1);
    EXPECT_EQ(textos.count(QStringLiteral("18002 Granada")), 1);
    EXPECT_LT(textos.indexOf(QStringLiteral("Álvarez Ruiz")),
              textos.indexOf(QStringLiteral("Bar Manolo")))
        << "sorted by name";
}

TEST_F(ImpresionEtiCorN, TheSheetStartsAtThePositionTheUserGives)
{
    posicion_ = 1; // row 1, column 2 of a sheet of two columns
    TVEtiCorN d;
    d.EditCopias->setText(QStringLiteral("2"));
    Rango(d, QStringLiteral("a"), QStringLiteral("az"));
    d.BitBtn5->click();
    d.BtnImprimir->click();
    QList<QPointF> en;
    for (const report::Page &p : paginas_)
        for (const report::Item &item : p.items)
            if (const auto *t = std::get_if<report::TextItem>(&item))
                if (t->lines.join(u' ') == QStringLiteral("Álvarez Ruiz"))
                    en << t->rect.topLeft();
    // One entry for each of the two copies; the positions are compared below.
    ASSERT_EQ(en.size(), 2);
    // The columns are 105 apart. The first copy takes the second column, and the other wraps to
    // the first column of the next row, so its x is smaller.
    EXPECT_NEAR(en[0].x() - en[1].x(), 105, 0.01) << "the first in the second column";
    EXPECT_GT(en[1].y(), en[0].y()) << "the second on the next row";
}

// Two failures in turn on the same dialog, first the format and then the customer table. Each
// gives one message, and the selected row has to survive both.
TEST_F(ImpresionEtiCorN, AMissingFormatOrTableSaysSoAndKeepsTheDialogAndItsRows)
{
    TVEtiCorN d;
    Rango(d, QStringLiteral("a"), QStringLiteral("az"));
    d.BitBtn5->click();
    // Removed after the rows are selected, so that printing is the first thing to miss it.
    ASSERT_TRUE(QFile::remove(DirDatos + QStringLiteral("Etiqueta de correspondencia.fmt")));
    {
        CapturaMensajes mensajes;
        d.BtnImprimir->click();
        EXPECT_EQ(mensajes.textos.size(), 1);
    }
    // The dialog must not close as accepted, or the user would lose the selection.
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(paginas_.empty());
    EXPECT_EQ(d.StringGrid2->RowCount(), 1);

    ASSERT_TRUE(QFile::remove(DirDatos + QStringLiteral("CLIENTE.DBF")));
    CapturaMensajes mensajes;
    // The range typed earlier is still in the fields, so this repeats the search with the table
    // gone.
    d.BtnRango->click();
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_TRUE(mensajes.textos[0].contains(QStringLiteral("CLIENTE"), Qt::CaseInsensitive))
        << mensajes.textos[0].toStdString();
    EXPECT_EQ(d.StringGrid2->RowCount(), 1) << "the selected rows stay";
}

// ---- The recipients of a message ----

class DirCorE : public EtiCorN {};

TEST_F(DirCorE, ARangeListsOnlyRecordsWithAnAddressAndARepeatOnlyInforms)
{
    TVDirCorE d;
    // Code, name and e-mail address; recipients have no copies column.
    EXPECT_EQ(d.StringGrid1->ColCount(), 3);
    EXPECT_EQ(d.LabelDireccion->text(), QStringLiteral("Co&rreo-e"));
    Rango(d, {}, QStringLiteral("ZZZ"));
    // Four of the five customers, in name order: 000003 has no address and is left out.
    EXPECT_EQ(Columna(d.StringGrid1, 2), (QStringList{"alvarez@correo.es", "nandu@correo.es",
                                                      "mercado@correo.es", "sol@correo.es"}));
    d.BitBtn5->click();
    EXPECT_TRUE(d.BtnEnviar->isEnabled());
    // Finds customer 000002 again, already among the selected ones.
    Rango(d, QStringLiteral("b"), QStringLiteral("bz"));
    CapturaMensajes mensajes;
    d.BitBtn5->click();
    EXPECT_EQ(mensajes.textos,
              QStringList{"\"Bar Ñandú\" ya está seleccionado.\r\rNo será repetido."});
    // Still four. With no copies to add up, the repeat is dropped without asking.
    EXPECT_EQ(d.StringGrid2->RowCount(), 4);
}

TEST_F(DirCorE, RecipientsAreJoinedInNameOrderAndACancelGivesNone)
{
    // PedirDestinatarios does not return while its dialog is open, so the action is queued
    // beforehand and runs from the dialog's own event loop. The timer holds a copy of the action,
    // since the parameter is gone by the time it fires.
    auto tras = [this](std::function<void(TVDirCorE &)> accion) {
        QTimer::singleShot(0, [accion] {
            auto *d = qobject_cast<TVDirCorE *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            accion(*d);
        });
    };
    tras([](TVDirCorE &d) { d.BtnCancelar->click(); });
    // Cancelling gives an empty string, so the caller sees no recipients.
    EXPECT_EQ(PedirDestinatarios(), QString());

    tras([this](TVDirCorE &d) {
        // The last customer by name is added first, so that sorting is needed to get the expected
        // order.
        d.EditNombre->setText(QStringLiteral("Zapatería Sol"));
        emit d.RBase1->OnSelecciona();
        EXPECT_EQ(d.EditDireccion->text(), QStringLiteral("sol@correo.es"));
        d.BtnSeleccionar->click();
        // Adds customers 000001 and 000002 from the list to the one chosen by name.
        Rango(d, QStringLiteral("a"), QStringLiteral("bz"));
        d.BitBtn5->click();
        EXPECT_EQ(Columna(d.StringGrid2, 0), (QStringList{"000001", "000002", "000004"}));
        d.BtnEnviar->click();
    });
    // Addresses in name order, joined with a semicolon and a blank and with no separator at the
    // end.
    EXPECT_EQ(PedirDestinatarios(),
              QStringLiteral("alvarez@correo.es; nandu@correo.es; sol@correo.es"));
}

} // namespace
