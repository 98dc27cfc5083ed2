// TEdArt offscreen, driven as the articles browse drives it, ARTICULO read back after each step:
// new articles and the VAT-included choice they hand on, sale prices following the purchase
// price, the labels and headings, Ctrl+I and Ctrl+D, the discount switched off, the code of
// another article, the required fields, the description, the supplier lookup and deleting; and
// the stock break-down under the prices in its four modes, stored and deleted with the article.
#include "masters/edart.h"

#include "masters/combinacionestyc.h"
#include "masters/desglose.h"
#include "masters/pattyc.h"

#include "core/bitbtnmenu.h"
#include "core/dm1.h"
#include "core/editnum.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/hintstringgrid.h"
#include "core/rapidos.h"
#include "core/reloj.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"
#include "tests/core/stock_prueba.h"
#include "tests/core/ventana_prueba.h"

#include "platform/dbwidgets/dbcontrols.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QCheckBox>
#include <QGroupBox>

#include <functional>
#include <memory>

namespace {

// The browse side of the editor: its own cursor on ARTICULO.
class FicheroDeArticulos : public TFicheroDeEditor {
public:
    // The cursor a test positions with findKey or first before calling Editar(false, ...) or
    // Borrar; the record it stands on is the one edited or deleted. The fixture opens it in code
    // order.
    db::Table tabla;
    // Returned by reference, so the editor works with this very cursor and can move it, as the
    // test that types an existing code into a new record checks.
    db::Table &TablaFichero() override { return tabla; }
    bool ModificarHabilitado() const override { return true; }
    bool BorrarHabilitado() const override { return true; }
    void ActualizaBotones() override {}
    void Activar() override {}
};

// The values Guardar stores. The tests fill it by position, so the order of the fields matters:
// code, description, purchase price, first margin, first sale price.
struct Articulo {
    QString codigo, descripcion;
    double compra = 0, margen1 = 0, venta1 = 0;
    double descuento = 0;
};

// Gives each test an empty set of tables, a data module and an editor wired to a browse cursor. It
// bears the name of the class under test, which is why the editor is written ::TEdArt throughout.
// A test first queues the user's actions with AlMostrarse, then calls Editar or Borrar, and
// afterwards reads the stored rows with Filas.
class TEdArt : public ::testing::Test {
protected:
    // The order matters: the application must exist before the first widget, the tables before the
    // cursor opens one of them, and DM1 is set before the editor is built.
    TEdArt()
    {
        AplicacionDeWidgets();
        stock::CrearTablas();
        CrearTablaSiFalta(QStringLiteral("PROVEEDO"), true, QString());
        DM1 = &dm_;
        fichero.tabla.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        editor = std::make_unique<::TEdArt>(nullptr);
        editor->Fichero = &fichero;
    }
    // Taken down in reverse: the editor goes first because it holds a pointer to fichero, then the
    // cursor closes, and DM1 is cleared before dm_ itself is destroyed with the members.
    ~TEdArt() override
    {
        editor.reset();
        fichero.tabla.close();
        DM1 = nullptr;
    }

    // What the user does once the editor is up; Cancelar closes it if the action left it open.
    void AlMostrarse(std::function<void(::TEdArt &)> accion)
    {
        // The action is queued here and runs once the event loop turns inside Editar or Borrar, so
        // this call must come before them. The tests' lambdas capture locals by reference; that
        // holds because the editor is run while those locals are still in scope.
        QTimer::singleShot(0, editor.get(), [this, accion] {
            // A failed ASSERT leaves just this lambda. One that fails inside the action likewise
            // returns from the action alone, so the click on Cancelar below still closes the
            // editor.
            ASSERT_TRUE(editor->isVisible());
            accion(*editor);
            if (editor->isVisible())
                editor->BtnCancelar->click();
        });
    }
    static void Escribir(QLineEdit *edit, const QString &texto)
    {
        // Selecting the whole text first makes the typing replace what the edit showed instead of
        // adding to it.
        edit->selectAll();
        Teclear(edit, texto);
        // Hands the typed text to the field at once, without moving the focus. Prices that depend
        // on the field are recomputed by the time this returns, so the caller can check them on
        // the next line.
        db::FieldLink::of(edit)->commit();
    }
    // The description is a multi-line edit with a commit of its own, so it can't go through
    // Escribir, which takes a QLineEdit.
    static void Descripcion(::TEdArt &e, const QString &texto)
    {
        e.EditDESCRIPCIO->selectAll();
        Teclear(e.EditDESCRIPCIO, texto);
        e.EditDESCRIPCIO->commit();
    }
    static void Foco(QWidget *w, QEvent::Type tipo)
    {
        // The event is sent straight to the widget and handled before sendEvent returns. The focus
        // handlers therefore run without depending on which window is active offscreen.
        QFocusEvent evento(tipo, Qt::TabFocusReason);
        QApplication::sendEvent(w, &evento);
    }
    // Stores an article through the browse's cursor, with rate 3, VAT not included and discounts
    // allowed. The remaining fields stay as append leaves them. Callers position the cursor again
    // afterwards with findKey or first.
    void Guardar(const Articulo &a)
    {
        fichero.tabla.append();
        auto campo = [&](const char *n) -> db::Field & {
            return fichero.tabla.fieldByName(QString::fromLatin1(n));
        };
        campo("CODIGO").setAsString(a.codigo);
        campo("DESCRIPCIO").setAsString(a.descripcion);
        campo("COMPRA").setAsFloat(a.compra);
        campo("MARGEN1").setAsFloat(a.margen1);
        campo("VENTA1").setAsFloat(a.venta1);
        campo("IVA").setAsInteger(3);
        campo("IVAINCL").setAsBoolean(false);
        campo("SINDTO").setAsBoolean(false);
        fichero.tabla.post();
    }
    // The stored articles: each as "field=value" for the fields asked, in code order.
    QStringList Filas(const QStringList &campos)
    {
        // A second cursor, read-only, is opened on each call, so the result shows what has been
        // posted and not what the editor or the browse holds in its record buffer.
        QStringList filas;
        db::Table t;
        t.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        for (; !t.eof(); t.next()) {
            QStringList valores;
            for (const QString &c : campos) {
                const db::Field &f = t.fieldByName(c);
                // Numbers are printed without trailing zeros, so 12.50 reads "12.5", and with six
                // significant digits at most. A null number goes through asString instead and
                // reads as nothing: "MARGEN2=" means blank, which a 0 would not give.
                const bool numero =
                    f.type() == db::FieldType::Numeric || f.type() == db::FieldType::Float;
                valores << c + u'=' +
                               (numero && !f.isNull() ? QString::number(f.asFloat())
                                                      : f.asString().trimmed());
            }
            filas << valores.join(u' ');
        }
        return filas;
    }

    // Declared first so that it is destroyed last: the data module, the cursor and the editor are
    // gone before the test's root directory is.
    RaizDePrueba raiz_;
    TDM1 dm_;
    FicheroDeArticulos fichero;
    std::unique_ptr<::TEdArt> editor;
};

// The order here is the order of the "field=value" pairs in the expected strings.
const QStringList kPrecios = {"CODIGO", "COMPRA", "MARGEN1", "VENTA1", "IVA", "IVAINCL", "SINDTO"};

TEST_F(TEdArt, TwoNewArticlesInARowTheSecondStartingWithTheFirstOnesVatIncluded)
{
    // The choice travels from one article to the next through the global OpcionesDM, so the first
    // half of the test means something just if it starts out false.
    ASSERT_FALSE(OpcionesDM.IvaIncluidoArticulos);
    // Starts as the opposite of what is expected, so the check after Editar also fails if the
    // action didn't run.
    bool incluidoAlEmpezar = true;
    AlMostrarse([&](::TEdArt &e) {
        incluidoAlEmpezar = e.EditIVAINC->isChecked();
        EXPECT_EQ(e.EditIVA->currentIndex(), 3) << "21 % by default";
        EXPECT_TRUE(e.EditCODIGO->text().isEmpty());
        Escribir(e.EditCODIGO, QStringLiteral("cam1"));
        EXPECT_EQ(e.EditCODIGO->text(), QStringLiteral("CAM1")) << "typed in upper case";
        Descripcion(e, QStringLiteral("Camisa"));
        // The margin is typed before the purchase price: entering the purchase price then works
        // out 10 × 1.25 = 12.5. The next test types them the other way round and gets its sale
        // prices too.
        Escribir(e.EditMARGEN1, QStringLiteral("25"));
        Escribir(e.EditCOMPRA, QStringLiteral("10"));
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("VENTA1")).asFloat(), 12.5);
        // Ticking the box changes what the labels show, not the prices already typed: VENTA1 is
        // still stored as 12.5.
        e.EditIVAINC->click();
        EXPECT_EQ(e.LabelPreciosVenta->text(), QStringLiteral("Precios sin IVA"));
        e.BtnAceptar->click();
    });
    // The first argument asks for a new record; false opens the one under the browse's cursor. The
    // result is true when the editor was closed by accepting.
    ASSERT_TRUE(editor->Editar(true, true));
    EXPECT_FALSE(incluidoAlEmpezar);
    EXPECT_EQ(Filas(kPrecios), QStringList{"CODIGO=CAM1 COMPRA=10 MARGEN1=25 VENTA1=12.5 IVA=3 "
                                           "IVAINCL=True SINDTO=False"});
    EXPECT_TRUE(OpcionesDM.IvaIncluidoArticulos);

    AlMostrarse([&](::TEdArt &e) {
        incluidoAlEmpezar = e.EditIVAINC->isChecked();
        EXPECT_EQ(e.LabelPreciosCompra->text(), QStringLiteral("Precios sin IVA"));
        Escribir(e.EditCODIGO, QStringLiteral("CAM2"));
        Descripcion(e, QStringLiteral("Camisa azul"));
        e.BtnAceptar->click();
    });
    // The same editor object is shown a second time, so this also checks that nothing but the VAT
    // choice is left over from the first article.
    ASSERT_TRUE(editor->Editar(true, true));
    EXPECT_TRUE(incluidoAlEmpezar);
    EXPECT_EQ(Filas({"CODIGO", "DESCRIPCIO", "IVAINCL"}),
              (QStringList{"CODIGO=CAM1 DESCRIPCIO=Camisa IVAINCL=True",
                           "CODIGO=CAM2 DESCRIPCIO=Camisa azul IVAINCL=True"}));
}

TEST_F(TEdArt, SalePricesFollowThePurchasePriceAndItsMarginsAsTyped)
{
    // The sale price keeps as many decimals as the purchase price was typed with, and two at
    // least. So 1.234 × 1.10 = 1.3574 is kept as 1.357, while 1.2 × 1.33 = 1.596 is rounded to
    // 1.60.
    struct Caso {
        const char *compra, *margen;
        double venta;
        const char *por;
    } casos[] = {
        {"10", "25", 12.5, "two decimals at most: cents"},
        {"1,234", "10", 1.357, "three decimals typed: three kept"},
        {"1,2", "33", 1.6, "one decimal typed: cents"},
    };
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.por);
        // Each case needs a code of its own, P1 to P3: typing a code that exists into a new record
        // would open that article instead.
        const QString codigo = QStringLiteral("P%1").arg(++n);
        AlMostrarse([&](::TEdArt &e) {
            Escribir(e.EditCODIGO, codigo);
            Descripcion(e, QStringLiteral("Precio"));
            Escribir(e.EditCOMPRA, QString::fromUtf8(c.compra));
            Escribir(e.EditMARGEN1, QString::fromUtf8(c.margen));
            e.BtnAceptar->click();
        });
        ASSERT_TRUE(editor->Editar(true, true));
        // The record was posted by the editor's own table, so the browse's cursor is refreshed
        // before the new code is looked for.
        fichero.tabla.refresh();
        ASSERT_TRUE(fichero.tabla.findKey({codigo}));
        EXPECT_DOUBLE_EQ(fichero.tabla.fieldByName(QStringLiteral("VENTA1")).asFloat(), c.venta);
    }

    // A margin of 0 keeps a typed sale price; a typed sale price leaves its margin alone.
    AlMostrarse([&](::TEdArt &e) {
        Escribir(e.EditCODIGO, QStringLiteral("P9"));
        Descripcion(e, QStringLiteral("Precio"));
        // Typed before the purchase price and with its margin blank. When 4 is entered below, 7.5
        // must survive, since there is no margin to compute another price from.
        Escribir(e.EditVENTA2, QStringLiteral("7,5"));
        Escribir(e.EditMARGEN3, QStringLiteral("50"));
        Escribir(e.EditCOMPRA, QStringLiteral("4"));
        // Must come after the purchase price: with a margin of 50 that entry sets VENTA3 to 4 ×
        // 1.5 = 6, and the typed 5.99 then replaces it while the margin stays at 50.
        Escribir(e.EditVENTA3, QStringLiteral("5,99"));
        e.BtnAceptar->click();
    });
    ASSERT_TRUE(editor->Editar(true, true));
    // The last row is the right one because the rows come in code order and P9 sorts after P1 to
    // P3.
    EXPECT_EQ(Filas({"CODIGO", "MARGEN2", "VENTA2", "MARGEN3", "VENTA3"}).last(),
              QStringLiteral("CODIGO=P9 MARGEN2= VENTA2=7.5 MARGEN3=50 VENTA3=5.99"));
}

TEST_F(TEdArt, ReopeningAnArticleKeepsItsTypedSalePriceUntilThePurchasePriceChanges)
{
    // The sale price is deliberately not what the margin gives: 10 × 1.25 is 12.5, so a needless
    // recomputation would show up as a change from 13.
    Guardar({QStringLiteral("A1"), QStringLiteral("Bolso"), 10, 25, 13});
    ASSERT_TRUE(fichero.tabla.findKey({QStringLiteral("A1")}));
    AlMostrarse([&](::TEdArt &e) {
        // Entering and leaving the purchase and margin edits shows their texts for typing and
        // back: no price changes.
        Foco(e.EditCOMPRA, QEvent::FocusIn);
        // With the focus in it the edit shows the bare figure for typing. Going in and out
        // rewrites the text of the edit, which must not count as a new price.
        EXPECT_EQ(e.EditCOMPRA->text(), QStringLiteral("10"));
        Foco(e.EditCOMPRA, QEvent::FocusOut);
        Foco(e.EditMARGEN1, QEvent::FocusIn);
        EXPECT_EQ(e.EditMARGEN1->text(), QStringLiteral("25"));
        Foco(e.EditMARGEN1, QEvent::FocusOut);
        Descripcion(e, QStringLiteral("Bolso grande"));
        e.BtnAceptar->click();
    });
    ASSERT_TRUE(editor->Editar(false, true));
    EXPECT_EQ(Filas({"DESCRIPCIO", "VENTA1"}), QStringList{"DESCRIPCIO=Bolso grande VENTA1=13"});

    AlMostrarse([&](::TEdArt &e) {
        // A real change of the purchase price does recompute: 8 × 1.25 = 10 replaces the typed 13.
        Escribir(e.EditCOMPRA, QStringLiteral("8"));
        e.BtnAceptar->click();
    });
    ASSERT_TRUE(editor->Editar(false, true));
    EXPECT_EQ(Filas({"COMPRA", "VENTA1"}), QStringList{"COMPRA=8 VENTA1=10"});
}

TEST_F(TEdArt, LabelsShowThePricesWithoutVatAndTheDiscountWhenVatIsIncluded)
{
    AlMostrarse([&](::TEdArt &e) {
        // The labels show the other side of the price typed: with VAT while the box is unticked,
        // without VAT once it is ticked.
        EXPECT_EQ(e.LabelPreciosVenta->text(), QStringLiteral("Precios con IVA"));
        e.EditIVAINC->click();
        EXPECT_EQ(e.LabelPreciosCompra->text(), QStringLiteral("Precios sin IVA"));
        EXPECT_EQ(e.LabelPreciosVenta->text(), QStringLiteral("Precios sin IVA"));
        Escribir(e.EditVENTA, QStringLiteral("121"));
        // 121 / 1.21 = 100 at the default rate of 21 %.
        EXPECT_EQ(e.LabelVENTA1->text(), QStringLiteral("100,00 Euros"));
        // isVisibleTo asks whether the label itself is hidden within the editor, whatever the
        // state of the window around it.
        EXPECT_FALSE(e.LabelConDescuento->isVisibleTo(&e));
        Escribir(e.EditCOMPRA, QStringLiteral("60,5"));
        EXPECT_EQ(e.LabelCOMPRA->text(), QStringLiteral("50,00 Euros"));
        Escribir(e.EditDESCUENTO, QStringLiteral("10"));
        // The discount comes off the sale price: 100 × 0.9 = 90. The purchase label stays at 60.5
        // / 1.21 = 50.
        EXPECT_EQ(e.LabelVENTA1->text(), QStringLiteral("90,00 Euros"));
        EXPECT_EQ(e.LabelCOMPRA->text(), QStringLiteral("50,00 Euros")) << "no discount on it";
        EXPECT_TRUE(e.LabelConDescuento->isVisibleTo(&e));
        EXPECT_EQ(e.LabelConDescuento->text(), QStringLiteral("(con descuento)"));
        e.EditIVAINC->click();
        EXPECT_EQ(e.LabelVENTA1->text(), QStringLiteral("131,77 Euros")) << "121 × 0,9 × 1,21";
        e.EditIVA->setCurrentIndex(2);
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("IVA")).asString(), QStringLiteral("2"));
        // The discounted price is 121 × 0.9 = 108.9, and 108.9 × 1.10 = 119.79. Choosing a rate
        // refreshes the label at once, with no price typed again.
        EXPECT_EQ(e.LabelVENTA1->text(), QStringLiteral("119,79 Euros")) << "at 10 %";
    });
    // The action leaves the editor open, so AlMostrarse cancels it and nothing is stored. That is
    // why this test can do without a code and a description.
    editor->Editar(true, true);
}

TEST_F(TEdArt, CtrlIAddsTheVatToATypedPriceAndCtrlDDeductsIt)
{
    AlMostrarse([&](::TEdArt &e) {
        // The margin has to be in the field first, so that each change of the purchase price below
        // has something to recompute VENTA1 from.
        Escribir(e.EditMARGEN1, QStringLiteral("25"));
        // Typed without Escribir on purpose: the key must work on the text still in the edit,
        // before it has been committed to the field.
        e.EditCOMPRA->selectAll();
        Teclear(e.EditCOMPRA, QStringLiteral("100"));
        QTest::keyClick(e.EditCOMPRA, Qt::Key_I, Qt::ControlModifier);
        EXPECT_EQ(e.EditCOMPRA->text(), QStringLiteral("121,00"));
        // The result is left selected, so whatever is typed next replaces it.
        EXPECT_EQ(e.EditCOMPRA->selectedText(), QStringLiteral("121,00"));
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("VENTA1")).asFloat(), 151.25)
            << "a new purchase price recomputes the sale prices";
        // The reverse step: 121 / 1.21 = 100, and VENTA1 follows down from 121 × 1.25 = 151.25 to
        // 125.
        QTest::keyClick(e.EditCOMPRA, Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(e.EditCOMPRA->text(), QStringLiteral("100,00"));
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("VENTA1")).asFloat(), 125);
        e.EditCOMPRA->commit();
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("COMPRA")).asFloat(), 100);

        // On a sale price too.
        Escribir(e.EditVENTA3, QStringLiteral("10"));
        e.EditVENTA3->selectAll();
        QTest::keyClick(e.EditVENTA3, Qt::Key_I, Qt::ControlModifier);
        e.EditVENTA3->commit();
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("VENTA3")).asFloat(), 12.1);

        // A rate of 0 lets the keys pass: nothing changes.
        e.EditIVA->setCurrentIndex(0);
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("IVA")).asString(), QStringLiteral("0"));
        e.EditCOMPRA->selectAll();
        Teclear(e.EditCOMPRA, QStringLiteral("100"));
        QTest::keyClick(e.EditCOMPRA, Qt::Key_I, Qt::ControlModifier);
        QTest::keyClick(e.EditCOMPRA, Qt::Key_D, Qt::ControlModifier);
        // The text is still "100" and not "100,00": the keys did not even rewrite the figure.
        EXPECT_EQ(e.EditCOMPRA->text(), QStringLiteral("100"));
    });
    editor->Editar(true, true);
}

TEST_F(TEdArt, TheVatComboFollowsTheFieldAndABlankRateSelectsTheFirstItem)
{
    AlMostrarse([&](::TEdArt &e) {
        // The field is changed directly here, to check the way from the field to the combo; the
        // earlier tests go from the combo to the field.
        db::Field &iva = e.Tabla.fieldByName(QStringLiteral("IVA"));
        iva.setAsInteger(1);
        EXPECT_EQ(e.EditIVA->currentIndex(), 1);
        // A blank rate shows the same item as rate 0. It does not fall back to the 21 % a new
        // article starts with.
        iva.clear();
        EXPECT_EQ(e.EditIVA->currentIndex(), 0);
        iva.setAsInteger(7); // outside the table: no item, no rate to show
        EXPECT_EQ(e.EditIVA->currentIndex(), -1);
        Escribir(e.EditVENTA, QStringLiteral("10"));
        EXPECT_TRUE(e.LabelVENTA1->text().isEmpty());
        e.EditVENTA->selectAll();
        QTest::keyClick(e.EditVENTA, Qt::Key_I, Qt::ControlModifier);
        e.EditVENTA->commit();
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("VENTA1")).asFloat(), 10);
    });
    editor->Editar(true, true);
}

TEST_F(TEdArt, AlwaysWithoutDiscountBlanksAndGreysTheDiscount)
{
    AlMostrarse([&](::TEdArt &e) {
        Escribir(e.EditCODIGO, QStringLiteral("D1"));
        Descripcion(e, QStringLiteral("Oferta"));
        // A discount is typed first so that ticking the box has something to blank.
        Escribir(e.EditDESCUENTO, QStringLiteral("5"));
        e.EditSINDTO->click();
        EXPECT_TRUE(e.Tabla.fieldByName(QStringLiteral("DESCUENTO")).isNull());
        EXPECT_FALSE(e.EditDESCUENTO->isEnabled());
        // Compared with the editor's own palette, not with fixed colours, so the check holds under
        // whatever style or theme the tests run.
        EXPECT_EQ(e.EditDESCUENTO->palette().color(QPalette::Base),
                  e.palette().color(QPalette::Button));
        e.EditSINDTO->click();
        EXPECT_TRUE(e.EditDESCUENTO->isEnabled());
        EXPECT_EQ(e.EditDESCUENTO->palette().color(QPalette::Base),
                  e.palette().color(QPalette::Base));
        // Ticked again before accepting, so the stored record must have both the box set and the
        // discount blank.
        e.EditSINDTO->click();
        e.BtnAceptar->click();
    });
    ASSERT_TRUE(editor->Editar(true, true));
    EXPECT_EQ(Filas({"CODIGO", "DESCUENTO", "SINDTO"}),
              QStringList{"CODIGO=D1 DESCUENTO= SINDTO=True"});

    // Shown again, the discount stays greyed.
    fichero.tabla.refresh();
    fichero.tabla.first();
    // Starts true so that the final check fails if the action didn't run. The greying must come
    // from loading the record, as nobody clicks the box this time.
    bool habilitado = true;
    AlMostrarse([&](::TEdArt &e) { habilitado = e.EditDESCUENTO->isEnabled(); });
    editor->Editar(false, true);
    EXPECT_FALSE(habilitado);
}

TEST_F(TEdArt, TheCodeOfAnExistingArticleTypedIntoANewRecordOpensThatArticle)
{
    Guardar({QStringLiteral("B2"), QStringLiteral("Bolso"), 10, 25, 13});
    Guardar({QStringLiteral("C3"), QStringLiteral("Cinturón"), 4, 0, 9});
    // The browse starts on B2. Finding it on C3 later proves that the editor moved it there.
    fichero.tabla.first();
    AlMostrarse([&](::TEdArt &e) {
        // Typed into the new record, which is given up when the code turns out to exist. The
        // stored rows below must show no trace of this text.
        Descripcion(e, QStringLiteral("Se pierde"));
        Escribir(e.EditCODIGO, QStringLiteral("C3"));
        EXPECT_EQ(e.Tabla.state(), db::Table::State::Edit);
        EXPECT_EQ(e.EditDESCRIPCIO->toPlainText(), QStringLiteral("Cinturón"));
        EXPECT_EQ(e.CodigoRecordado(), QStringLiteral("C3"));
        EXPECT_EQ(fichero.tabla.fieldByName(QStringLiteral("CODIGO")).asString().trimmed(),
                  QStringLiteral("C3"));
        // The labels are redone for the article loaded: 4 × 1.21 = 4.84. Its margin is 0, so
        // loading it leaves the sale price of 9 alone.
        EXPECT_EQ(e.LabelCOMPRA->text(), QStringLiteral("4,84 Euros"));
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("VENTA1")).asFloat(), 9);
        Escribir(e.EditVENTA, QStringLiteral("9,5"));
        e.BtnAceptar->click();
    });
    // The editor was asked for a new record but ends up changing C3. It still returns true, and
    // the table keeps its two rows.
    ASSERT_TRUE(editor->Editar(true, true));
    EXPECT_EQ(Filas({"CODIGO", "DESCRIPCIO", "VENTA1"}),
              (QStringList{"CODIGO=B2 DESCRIPCIO=Bolso VENTA1=13",
                           "CODIGO=C3 DESCRIPCIO=Cinturón VENTA1=9.5"}));
}

TEST_F(TEdArt, EachRequiredFieldIsRefusedWithItsMessage)
{
    struct Caso {
        const char *codigo, *descripcion, *falta;
    } casos[] = {
        {"", "Sin código", "Código"}, {"X1", "", "Descripción"}, {"X1", "   ", "Descripción"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.falta);
        // Created anew for each case, so its list holds the messages of that case alone. It must
        // outlive the Editar call, during which the message appears.
        pruebas::CapturaMensajes mensajes;
        bool abierto = false;
        AlMostrarse([&](::TEdArt &e) {
            Escribir(e.EditCODIGO, QString::fromUtf8(c.codigo));
            Descripcion(e, QString::fromUtf8(c.descripcion));
            e.BtnAceptar->click();
            // Has to be read here, inside the action: right after it AlMostrarse cancels the
            // editor, which would then be hidden whatever Aceptar did.
            abierto = e.isVisible();
        });
        EXPECT_FALSE(editor->Editar(true, true));
        EXPECT_TRUE(abierto);
        EXPECT_EQ(mensajes.textos,
                  QStringList{TVEditor::TextoCampoObligatorio(QString::fromUtf8(c.falta))});
    }
    EXPECT_TRUE(Filas({"CODIGO"}).isEmpty());
}

TEST_F(TEdArt, TheDescriptionHoldsNoLineBreaksAndEnterAccepts)
{
    AlMostrarse([&](::TEdArt &e) {
        Escribir(e.EditCODIGO, QStringLiteral("M1"));
        // Holds both kinds of line break. Each one, the two-character \r\n included, must become a
        // single space.
        QApplication::clipboard()->setText(QStringLiteral("Mesa\r\nde pino\nmaciza"));
        e.EditDESCRIPCIO->paste();
        EXPECT_EQ(e.EditDESCRIPCIO->toPlainText(), QStringLiteral("Mesa de pino maciza"));
        Teclear(e.EditDESCRIPCIO, QString(120, u'x'));
        // The pasted text takes 19 characters, so 81 of the 120 typed are taken and the rest are
        // dropped.
        EXPECT_EQ(e.EditDESCRIPCIO->toPlainText().size(), 100) << "no more than the field holds";
        // Return accepts the editor instead of starting a new line. The text was not committed by
        // the test, so accepting must also carry it into the record.
        QTest::keyClick(e.EditDESCRIPCIO, Qt::Key_Return);
    });
    ASSERT_TRUE(editor->Editar(true, true));
    const QStringList filas = Filas({"DESCRIPCIO"});
    ASSERT_EQ(filas.size(), 1);
    EXPECT_TRUE(filas[0].startsWith(QStringLiteral("DESCRIPCIO=Mesa de pino macizax")));
    EXPECT_FALSE(filas[0].contains(u'\n'));

    // Escape in the description closes the editor without storing.
    fichero.tabla.refresh();
    fichero.tabla.first();
    AlMostrarse([&](::TEdArt &e) {
        Descripcion(e, QStringLiteral("Otra"));
        // The new text has already been committed to the editor's record; Escape has to discard it
        // there, and the stored description still begins with "Mesa".
        QTest::keyClick(e.EditDESCRIPCIO, Qt::Key_Escape);
        EXPECT_FALSE(e.isVisible());
    });
    EXPECT_FALSE(editor->Editar(false, true));
    EXPECT_TRUE(Filas({"DESCRIPCIO"})[0].startsWith(QStringLiteral("DESCRIPCIO=Mesa")));
}

TEST_F(TEdArt, TheSupplierIsPickedThroughTheSuppliersWindowByItsName)
{
    {
        // The suppliers are written in a block of their own, so this cursor is gone before the
        // editor and the suppliers' window are used.
        db::Table p;
        p.open(DirDatos, QStringLiteral("PROVEEDO"), QStringLiteral("CODIGO"));
        for (const auto &[codigo, nombre] :
             {std::pair{"000001", "Tejidos del Sur"}, std::pair{"000002", "Zapatos Norte"}}) {
            p.append();
            p.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(codigo));
            p.fieldByName(QStringLiteral("NOMBRE")).setAsString(QString::fromLatin1(nombre));
            p.fieldByName(QStringLiteral("NOMBREF")).setAsString(QString::fromLatin1(nombre));
            p.post();
        }
    }
    auto ventana = TVentanaPrueba::Registrar(arProveedores, QStringLiteral("CODIGO"),
                                             QStringLiteral("NOMBRE"));
    AlMostrarse([&](::TEdArt &e) {
        Escribir(e.EditCODIGO, QStringLiteral("Z1"));
        Descripcion(e, QStringLiteral("Zapato"));
        ASSERT_TRUE(e.RBase1->isEnabled());
        e.EditPROVEEDOR->setText(QStringLiteral("Zap"));
        // Queued before the click, because the click doesn't return until the window has been
        // closed. This accepts it from inside its event loop.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(*ventana);
            (*ventana)->accept();
        });
        e.RBase1->click();
        EXPECT_EQ((*ventana)->bandas, QList<int>{2}) << "searched by name";
        // The part of the name typed, "Zap", is replaced by the full name of the supplier chosen;
        // it is the name, not the code, that the article stores.
        EXPECT_EQ(e.EditPROVEEDOR->text(), QStringLiteral("Zapatos Norte"));
        e.BtnAceptar->click();
    });
    ASSERT_TRUE(editor->Editar(true, true));
    EXPECT_EQ(Filas({"CODIGO", "PROVEEDOR"}), QStringList{"CODIGO=Z1 PROVEEDOR=Zapatos Norte"});
    // The registration is not tied to the fixture, so it is taken back here to keep the window out
    // of later tests.
    RegistrarVentanaFichero(arProveedores, {});
}

TEST_F(TEdArt, DeleteRemovesTheArticle)
{
    Guardar({QStringLiteral("B2"), QStringLiteral("Bolso"), 10, 25, 13});
    Guardar({QStringLiteral("C3"), QStringLiteral("Cinturón"), 4, 0, 9});
    ASSERT_TRUE(fichero.tabla.findKey({QStringLiteral("B2")}));
    bool soloBorrar = false;
    AlMostrarse([&](::TEdArt &e) {
        // When deleting, the editor shows the record for confirmation: Borrar takes the place of
        // Aceptar and the edits are disabled. Taken before the click, which closes it.
        soloBorrar =
            e.BtnBorrar->isVisible() && !e.BtnAceptar->isVisible() && !e.EditCOMPRA->isEnabled();
        e.BtnBorrar->click();
    });
    editor->Borrar();
    EXPECT_TRUE(soloBorrar);
    EXPECT_EQ(Filas({"CODIGO"}), QStringList{"CODIGO=C3"});
}

// ---- The stock break-down ----

using stock::FijarModo;

// Types a figure or text into a cell of the break-down grid as the user does: the cell's editor
// opened on it, the text typed, Enter.
void EscribirCelda(::TEdArt &e, int col, int row, const QString &texto)
{
    // Cells are addressed by column first, then row, as in the grid's own Cells(col, row).
    THintStringGrid *g = e.GridTyC;
    g->setFocus();
    g->setSelection({col, row, col, row});
    g->MostrarEditor();
    QLineEdit *editor = nullptr;
    // The grid may keep more than one line edit among its children; the visible one is the editor
    // just opened.
    for (QLineEdit *l : g->findChildren<QLineEdit *>())
        if (l->isVisible())
            editor = l;
    ASSERT_NE(editor, nullptr);
    editor->setText(texto);
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets whatever Enter has queued run before the caller reads the totals or opens the next
    // cell.
    QCoreApplication::processEvents();
}

// One string per grid row with its cells joined by bars, so empty cells show as bars in a row: "L
// |||2|1" has its first two figures blank.
QStringList CeldasRejilla(const THintStringGrid *g)
{
    QStringList filas;
    for (int f = 0; f < g->RowCount(); ++f)
        filas << g->Rows(f).join(u'|');
    return filas;
}

// Adds articles with stock already broken down. A test sets the mode with FijarModo before Editar
// shows the editor, then works on the grid or the stock edit and checks the rows kept for the
// article beside its own totals.
class TEdArtDesglose : public TEdArt {
protected:
    TEdArtDesglose()
    {
        // CAMISA: two size-and-colour rows; LECHE: three batches; BOLSO: no rows at all.
        stock::Articulo(QStringLiteral("CAMISA"), 5);
        // The key is 11 characters: the size padded to four, then seven for the colour. The
        // figures after it are stock and minimum, and the stocks 3 and 2 add up to the article's
        // 5.
        stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   00000FF"), 3, 1);
        stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("L   0FF0000"), 2, 1);
        // Its code begins with CAMISA, so storing or deleting by a partial match of the code would
        // damage its row, and the tests would notice.
        stock::Articulo(QStringLiteral("CAMISA2"), 1);
        stock::FilaTyC(QStringLiteral("CAMISA2"), QStringLiteral("M   00000FF"), 1, 0);
        stock::Articulo(QStringLiteral("LECHE"), 10);
        stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("AA-0001"), QDate(2026, 7, 1), 4);
        stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("AA-0002"), QDate(2026, 8, 1), 6);
        stock::Articulo(QStringLiteral("BOLSO"), 7);
        // The articles were written through other cursors, so the browse must be refreshed before
        // findKey can be counted on to see them.
        fichero.tabla.refresh();
    }
    void Editar(const QString &codigo)
    {
        ASSERT_TRUE(fichero.tabla.findKey({codigo}));
        editor->Editar(false, true);
    }

    // Holds today at 4 May 2026. The expiry date proposed for a new batch comes from it, so the
    // test can expect a fixed text.
    RelojFijo reloj_{QDateTime(QDate(2026, 5, 4), QTime(12, 0))};
};

TEST_F(TEdArtDesglose, TheBreakDownIsLaidOutByTheCompanysSwitchesAndF8TicksIt)
{
    // BOLSO has no rows: it loads as its plain row holding 7, not ticked. F8 ticks it: the
    // generic size, colour or batch holding 7, so the stock stays 7.
    struct Caso {
        int modo;
        const char *casilla;
        const char *stockMarcado;
        const char *celdas;
    };
    // celdas is the grid read row by row with all the cells in one string, so the ends of the rows
    // are not marked. The 7 in each shows the whole stock placed on the single generic entry.
    const Caso casos[] = {
        {0, "", "7", ""},
        {1, "Tallas (F8)", "7", "####||||7|"},
        {2, "Colores (F8)", "7", "#######|(Genérico)|||7|"},
        {3, "Tallas y colores (F8)", "7", "|#######|(Genérico)||||####|7|"},
        {4, "Trazabilidad (F8)", "7", "Lote|AA-0000|Caducidad|01/01/1000|Existencias|7"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.modo);
        FijarModo(c.modo);
        AlMostrarse([&](::TEdArt &e) {
            EXPECT_EQ(e.ModoDesglose(), c.modo);
            EXPECT_EQ(e.CheckTyC->isVisible(), c.modo != 0);
            EXPECT_FALSE(e.GroupTyC->isVisible()) << "not ticked: the grid hidden";
            EXPECT_FALSE(e.EditSTOCK->isReadOnly());
            // The panel holds the prices box whole (grown to its rows with the machine's
            // fonts), and the break-down's check box under it.
            EXPECT_GT(e.Panel1->height(), e.GroupBoxPrecios->geometry().bottom());
            if (c.modo != 0) {
                EXPECT_GT(e.CheckTyC->y(), e.GroupBoxPrecios->geometry().bottom());
                EXPECT_GT(e.Panel1->height(), e.CheckTyC->geometry().bottom());
            }
            QTest::keyClick(e.EditDESCRIPCIO, Qt::Key_F8);
            if (c.modo == 0) {
                EXPECT_FALSE(e.CheckTyC->isChecked()) << "F8 does nothing without break-down";
                // Leaves the action early; AlMostrarse then cancels the editor and the loop goes
                // on to the next mode.
                return;
            }
            EXPECT_EQ(e.CheckTyC->text(), QString::fromUtf8(c.casilla));
            EXPECT_TRUE(e.CheckTyC->isChecked());
            EXPECT_TRUE(e.GroupTyC->isVisible());
            EXPECT_TRUE(e.EditSTOCK->isReadOnly()) << "the grid drives the stock";
            // With sizes or colours the grid has minimums and drives this edit too. Batches have
            // no minimum in the grid, so in mode 4 it is still typed by hand.
            EXPECT_EQ(e.EditSTOCKMIN->isReadOnly(), c.modo != 4);
            EXPECT_EQ(e.LabelSTOCK->text(), QStringLiteral("Existencias"));
            EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("STOCK")).asString(),
                      QString::fromUtf8(c.stockMarcado));
            EXPECT_EQ(CeldasRejilla(e.GridTyC).join(u'|'), QString::fromUtf8(c.celdas));
            EXPECT_EQ(e.BtnConfigurar->isVisible(), c.modo != 4);
            EXPECT_EQ(e.BtnCombinaciones->isVisible(), c.modo != 4);
            EXPECT_EQ(e.BtnInsLote->isVisible(), c.modo == 4);
            EXPECT_EQ(e.BtnSupLote->isVisible(), c.modo == 4);
            EXPECT_GE(e.Panel1->height(), 481);
            // F8 elsewhere goes to the grid; in the grid it unticks the box.
            QTest::keyClick(e.EditDESCRIPCIO, Qt::Key_F8);
            // Already ticked, F8 from outside the grid must not untick the box, or a second press
            // in the description would undo the break-down.
            EXPECT_TRUE(e.CheckTyC->isChecked());
            QTest::keyClick(e.GridTyC, Qt::Key_F8);
            EXPECT_FALSE(e.CheckTyC->isChecked());
            EXPECT_FALSE(e.GroupTyC->isVisible());
            EXPECT_FALSE(e.EditSTOCK->isReadOnly());
            // The & marks the shortcut letter. It is there while the stock can be typed and gone
            // while the grid drives it.
            EXPECT_EQ(e.LabelSTOCK->text(), QStringLiteral("E&xistencias"));
        });
        Editar(QStringLiteral("BOLSO"));
    }
    EXPECT_EQ(stock::Existencias(QStringLiteral("BOLSO")), QStringLiteral("7"))
        << "nothing stored by Cancelar";
}

TEST_F(TEdArtDesglose, SizesAndColoursLoadWithTheArticleAndAceptarStoresThemWithItsStock)
{
    FijarModo(3);
    QStringList celdas;
    AlMostrarse([&](::TEdArt &e) {
        EXPECT_TRUE(e.CheckTyC->isChecked());
        EXPECT_TRUE(e.EditSTOCK->isReadOnly());
        celdas = CeldasRejilla(e.GridTyC);
        // L with the blue colour (its first colour by code): 4 and minimum 2.
        EscribirCelda(e, 1, 2, QStringLiteral("4"));
        EscribirCelda(e, 2, 2, QStringLiteral("2"));
        // The total follows the grid without waiting for Aceptar: 3 + 2 + 4 = 9. The minimum goes
        // the same way, 1 + 1 + 2 = 4, and is checked once stored.
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("STOCK")).asFloat(), 9) << "at once";
        EXPECT_EQ(e.EditSTOCK->text(), QStringLiteral("9"));
        Descripcion(e, QStringLiteral("Camisa"));
        e.BtnAceptar->click();
        EXPECT_FALSE(e.isVisible());
    });
    Editar(QStringLiteral("CAMISA"));
    EXPECT_EQ(celdas,
              (QStringList{"|00000FF|Rojo|0FF0000|Azul", "||||", "L   |||2|1", "M   |3|1||"}));
    EXPECT_EQ(stock::Existencias(QStringLiteral("CAMISA")), QStringLiteral("9"));
    EXPECT_EQ(stock::Campo(QStringLiteral("CAMISA"), QStringLiteral("STOCKMIN")),
              QStringLiteral("4"));
    // Each crossing of the grid is stored, the one left blank too: M with 0FF0000 had no row
    // before and now has one with 0.
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA")),
              (QStringList{"L   00000FF=4", "L   0FF0000=2", "M   00000FF=3", "M   0FF0000=0"}));
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA2")), QStringList{"M   00000FF=1"});
    EXPECT_TRUE(stock::FilasQueNoSuman().isEmpty())
        << stock::FilasQueNoSuman().join(u'\n').toStdString();
}

TEST_F(TEdArtDesglose, UntickingTheBreakDownLeavesOnePlainRowHoldingTheTypedStock)
{
    FijarModo(1);
    AlMostrarse([&](::TEdArt &e) {
        // The focus must be in the grid: F8 pressed elsewhere would leave the box ticked.
        e.GridTyC->setFocus();
        QTest::keyClick(e.GridTyC, Qt::Key_F8);
        EXPECT_FALSE(e.CheckTyC->isChecked());
        // The edit takes typing again now that the box is unticked, and its figure replaces the
        // sum of the rows.
        Escribir(e.EditSTOCK, QStringLiteral("9"));
        Descripcion(e, QStringLiteral("Camisa"));
        e.BtnAceptar->click();
    });
    Editar(QStringLiteral("CAMISA"));
    EXPECT_EQ(stock::Existencias(QStringLiteral("CAMISA")), QStringLiteral("9"));
    // The plain row has a key of 11 blanks, no size and no colour. It replaces both broken-down
    // rows, so the stock is not counted twice.
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA")), QStringList{QString(11, u' ') + "=9"});
    EXPECT_TRUE(stock::FilasQueNoSuman().isEmpty());
}

TEST_F(TEdArtDesglose, ARepeatedBatchKeepsTheEditorOpenAndTheBatchesAreStoredWithTheArticle)
{
    FijarModo(4);
    pruebas::CapturaMensajes mensajes;
    bool abiertoTrasError = false;
    QStringList celdas;
    AlMostrarse([&](::TEdArt &e) {
        e.BtnInsLote->click();
        // Columns are batches here: row 0 is the code, row 1 the expiry and row 2 the stock. The
        // code proposed follows the highest one, AA-0002, and the date is that of the fixed clock.
        EXPECT_EQ(e.GridTyC->Cells(3, 0), QStringLiteral("AA-0003"));
        EXPECT_EQ(e.GridTyC->Cells(3, 1), QStringLiteral("04/05/2026"));
        // Repeats the code of the first batch. The cell accepts it; the refusal comes with
        // Aceptar.
        EscribirCelda(e, 3, 0, QStringLiteral("AA-0001"));
        EscribirCelda(e, 3, 2, QStringLiteral("5"));
        // 4 + 6 + 5 = 15: the new batch counts at once, even while its code is a repeated one.
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("STOCK")).asFloat(), 15);
        Descripcion(e, QStringLiteral("Leche"));
        e.BtnAceptar->click();
        abiertoTrasError = e.isVisible();
        EXPECT_EQ(e.GridTyC->Col(), 3) << "the repeated batch current";
        // With another code the second Aceptar goes through, which shows that the refused one left
        // the editor fit to carry on.
        EscribirCelda(e, 3, 0, QStringLiteral("L-5"));
        celdas = CeldasRejilla(e.GridTyC);
        e.BtnAceptar->click();
    });
    Editar(QStringLiteral("LECHE"));
    EXPECT_TRUE(abiertoTrasError);
    ASSERT_EQ(mensajes.textos, QStringList{"Lote duplicado."});
    EXPECT_EQ(stock::Existencias(QStringLiteral("LECHE")), QStringLiteral("15"));
    // The batch added last comes first, since its expiry in May is before those of July and
    // August.
    EXPECT_EQ(stock::FilasTrz(QStringLiteral("LECHE")),
              (QStringList{"L-5 04/05/2026=5", "AA-0001 01/07/2026=4", "AA-0002 01/08/2026=6"}))
        << "sorted by expiry";
    EXPECT_TRUE(stock::FilasQueNoSuman().isEmpty());
}

TEST_F(TEdArtDesglose, DeletingTheArticleDeletesItsRowsAndNoOtherArticles)
{
    FijarModo(3);
    // Queued before the cursor is placed, which does no harm: the action runs inside Borrar, when
    // the cursor already stands on CAMISA.
    AlMostrarse([&](::TEdArt &e) { e.BtnBorrar->click(); });
    ASSERT_TRUE(fichero.tabla.findKey({QStringLiteral("CAMISA")}));
    editor->Borrar();
    EXPECT_EQ(stock::Existencias(QStringLiteral("CAMISA")), QStringLiteral("(no existe)"));
    EXPECT_TRUE(stock::FilasTyC(QStringLiteral("CAMISA")).isEmpty());
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA2")), QStringList{"M   00000FF=1"});
}

TEST_F(TEdArtDesglose, SizesAndColoursFromTheDialogsReshapeTheGridKeepingTypedFigures)
{
    FijarModo(3);
    QStringList tallas, colores, celdas;
    AlMostrarse([&](::TEdArt &e) {
        // Taken before the grid is reshaped, so the lists hold the sizes and colours the article
        // was loaded with.
        e.EnviarTallasYColores(tallas, colores);
        // What the sizes-and-colours dialog gives back: M and XL, the red colour only.
        e.AplicarTallasYColores({QStringLiteral("M"), QStringLiteral("XL")},
                                {QStringLiteral("00000FF")});
        celdas = CeldasRejilla(e.GridTyC);
        // Just M in red is left with a figure, 3. The 2 of L in blue goes with its row and column,
        // and the total drops from 5 to 3.
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("STOCK")).asFloat(), 3);
        Descripcion(e, QStringLiteral("Camisa"));
        e.BtnAceptar->click();
    });
    Editar(QStringLiteral("CAMISA"));
    EXPECT_EQ(tallas, (QStringList{"L   ", "M   "}));
    EXPECT_EQ(colores, (QStringList{"00000FF", "0FF0000"}));
    EXPECT_EQ(celdas, (QStringList{"|00000FF|Rojo", "||", "M   |3|1", "XL  ||"}));
    // The sizes were given as "M" and "XL" but are stored padded to four characters. XL has no
    // figures typed and is stored with 0.
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA")),
              (QStringList{"M   00000FF=3", "XL  00000FF=0"}));
    EXPECT_TRUE(stock::FilasQueNoSuman().isEmpty());
}

// "Com&binaciones" applies a stored combination as "C&onfigurar" would, and its menu stores the
// article's sizes and colours under a name.
TEST_F(TEdArtDesglose, CombinacionesAppliesAStoredCombinationAndItsMenuSavesTheArticles)
{
    FijarModo(3);
    // Stored before the editor is shown, so that the dialog has it to offer as its first item.
    combinaciones::Guardar(QStringLiteral("VERANO"), {"M   ", "XL  "}, {"00000FF"});
    QStringList celdas;
    AlMostrarse([&](::TEdArt &e) {
        // As with the suppliers' window, this is queued before the click: the dialog is modal and
        // the click returns once it has closed.
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<TVPatTyC *>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            // Raises the list's signal by hand, which spares the test from working out where the
            // item is drawn.
            emit d->ListBox1->itemClicked(d->ListBox1->item(0));
            d->BtnAceptar->click();
        });
        e.BtnCombinaciones->click();
        celdas = CeldasRejilla(e.GridTyC);
        EXPECT_EQ(e.Tabla.fieldByName(QStringLiteral("STOCK")).asFloat(), 3);
        // A second timer for the second dialog, the one the menu opens to ask for a name. It must
        // be queued before trigger, which waits for that dialog.
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<TVPatTyC *>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            d->Edit1->setText(QStringLiteral("CAMISAS"));
            d->BtnGuardar->click();
        });
        const QList<QAction *> acciones = e.BtnCombinaciones->PopupMenu()->actions();
        ASSERT_EQ(acciones.size(), 2);
        EXPECT_EQ(acciones[1]->text(), QStringLiteral("Guardar combinación..."));
        // What is saved is the grid as it now stands, M and XL in red, not the sizes and colours
        // the article came with.
        acciones[1]->trigger();
        Descripcion(e, QStringLiteral("Camisa"));
        e.BtnAceptar->click();
    });
    Editar(QStringLiteral("CAMISA"));
    EXPECT_EQ(celdas, (QStringList{"|00000FF|Rojo", "||", "M   |3|1", "XL  ||"}));
    // Sizes and colours are kept as two nested lists in one text. The sizes are in quotes, with
    // their padding blanks inside them, and the colour has none.
    EXPECT_EQ(combinaciones::Valor(QStringLiteral("CAMISAS")),
              QStringLiteral("((\"M   \",\"XL  \"),(00000FF))"));
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("CAMISA")),
              (QStringList{"M   00000FF=3", "XL  00000FF=0"}));
    EXPECT_TRUE(stock::FilasQueNoSuman().isEmpty());
}

} // namespace
