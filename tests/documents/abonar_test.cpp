// The credit-note window, the new-series dialog and the delivery-note warning walked offscreen:
// "Abonar..." of the invoices browse and the main menu's "Abono1", the questions before the
// writing, "nueva..." of the rectifying series, series typed or pasted, "nueva serie..." of a
// browse, and the warning's window over a table of dates.
#include "documents/abonar.h"
#include "documents/abono.h"
#include "documents/avisaralbaranes.h"
#include "documents/estructuras.h"
#include "documents/nuevaserie.h"
#include "documents/vdocumentos.h"

#include "conversor_prueba.h"
#include "documentos_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/comun/dbfread.h"
#include "tests/core/raiz_prueba.h"

#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/hintstringgrid.h"
#include "core/numeracion.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "masters/estructuras.h"

#include "platform/db/catalog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace convprueba;

namespace {

// Types the text into the widget key by key, as a keyboard does (also keys QTest has no name for).
void TeclearTexto(QWidget *w, const QString &texto)
{
    // Each character goes as its own press and release, carrying the text itself with an unknown
    // key code, so the widget has to judge the text. sendEvent delivers at once and does not take
    // ownership, so the events can live on the stack and the text is in the widget on return.
    for (const QChar c : texto) {
        QKeyEvent pulsada(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent soltada(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &pulsada);
        QApplication::sendEvent(w, &soltada);
    }
}

// Answers the next new-series dialog: types `texto` and accepts, or cancels when empty.
void ResponderNuevaSerie(const QString &texto)
{
    // Must be called before the code that opens the dialog: a zero timer waits for the next event
    // loop to run, and that is the dialog's own modal loop. The text is captured by copy because
    // this function has returned by then.
    QTimer::singleShot(0, [texto] {
        auto *d = qobject_cast<TVNueSer *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        if (texto.isEmpty()) {
            d->BtnCancelar->click();
            return;
        }
        TeclearTexto(d->Edit1, texto);
        d->BtnAceptar->click();
    });
}

// The stock of an article.
double Existencias(const char *codigo)
{
    // Opened read-only and afresh on each call, so it reads the stock as stored, even while the
    // credit-note window is up. An unknown code gives -999, which no expected stock in these tests
    // matches.
    db::Table a;
    a.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"),
           db::Table::Access::ReadOnly);
    return a.findKey({QString::fromLatin1(codigo)})
               ? a.fieldByName(QStringLiteral("STOCK")).asFloat()
               : -999;
}

// Fixture for the window tests. It points the program's globals at a temporary data root, installs
// the data module, registers the windows under test and brings up the main menu with its first
// company open. The destructor undoes this in the opposite sense, so nothing registered or pointed
// to here outlasts the test.
class VAbono : public ::testing::Test {
protected:
    VAbono()
    {
        AplicacionDeWidgets();
        // The fixed year decides the numbers expected below: 2026 gives 26, followed by a
        // five-digit count, so the first credit note is "R  2600001".
        FijarReloj(QDateTime(QDate(2026, 4, 2), QTime(10, 0)));
        FicheroIni = raiz_.raiz() + QStringLiteral("/../Quantoria.ini");
        EmpresaCodigo = QStringLiteral("00001");
        docprueba::CrearTablas(docprueba::Ninguno);
        for (const char *t : {"CLIENTE", "PROVEEDO", "AGENTE"})
            CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
        // DM1 is a plain global pointer and dm_ is the owner. It is set before the main menu is
        // built, and the destructor clears it before the object goes.
        dm_ = std::make_unique<TDM1>();
        DM1 = dm_.get();
        // Ending the program is replaced by an empty function, so a request to quit cannot stop
        // the test run. The previous handler is kept and put back by the destructor.
        anteriorFin_ = FijarTerminarPrograma([] {});
        // Series are held padded to three characters; the comparisons in these tests need the two
        // trailing blanks.
        SerieRectificativa = QStringLiteral("R  ");
        SinCabeceras = false;
        BorrarPlazos = true;
        RegistrarDocumentos();
        RegistrarAbonos();
        RegistrarNuevaSerie();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
        vqn_->PrimeraEmpresaAbierta();
    }
    ~VAbono() override
    {
        // The main menu goes first, while the services and the data module that it was built on
        // still stand. DM1 is cleared before dm_ is released, so the global does not point at a
        // destroyed object.
        vqn_.reset();
        FijarServiciosDocumentos({});
        TFicheros::FijarPedirSerie({});
        FijarTerminarPrograma(anteriorFin_);
        DM1 = nullptr;
        dm_.reset();
        LiberarTablaRed();
        LiberarReloj();
    }

    // Runs `accion` on the credit-note window once it is up modally, then closes it.
    static void AlMostrar(std::function<void(TVAbono &)> accion)
    {
        // Call this before triggering the action that opens the window. The trigger blocks in the
        // window's modal loop, the timer fires there, and the reject at the end lets the trigger
        // return. That blocking also keeps alive the test's locals which `accion` captures by
        // reference. An action may close the window itself, hence the visibility check.
        QTimer::singleShot(0, [accion] {
            auto *v = qobject_cast<TVAbono *>(QApplication::activeModalWidget());
            ASSERT_NE(v, nullptr);
            accion(*v);
            if (v->isVisible())
                v->reject();
        });
    }

    // The number is ten characters wide: three of series, blank here, and seven digits. The lines
    // give 3 x 20 = 60 at the default rate and 1 x 10 = 10 at 4, two separate bases, and the
    // invoice starts out unpaid.
    QString Factura(const char *numero = "   0000001")
    {
        return Crear({tdIngresos,
                      QString::fromLatin1(numero),
                      QStringLiteral("Ferretería Sur"),
                      {L("ART1", "3", "20"), L("ART2", "1", "10", "4")},
                      QStringLiteral("30")});
    }

    // The registrations made here go when the test ends.
    GuardaLanzadores lanzadores_;
    // Declared before dm_ and vqn_ because members are destroyed in reverse order: the data root
    // must outlast the objects that work on its tables.
    RaizDePrueba raiz_;
    std::unique_ptr<TDM1> dm_;
    std::unique_ptr<TVQN> vqn_;
    std::function<void()> anteriorFin_;
};

// Walks the whole path from the browse: the popup enables the action, the action opens the window
// with the invoice filled in, and accepting writes the credit note. What the window showed is
// copied out to locals and checked after it has closed.
TEST_F(VAbono, AbonarOfTheInvoicesBrowseCreditsTheInvoiceAndLeavesItPaid)
{
    const QString f = Factura();
    ASSERT_TRUE(vqn_->Opcion(QStringLiteral("Abono1"))->isEnabled());
    const TLanzador lanzador = Lanzador(QStringLiteral("Ingresos1"));
    ASSERT_TRUE(lanzador.Accion && lanzador.Accion(nullptr));
    TVDocumentos *ing = VentanaIngresos();
    ASSERT_NE(ing, nullptr);
    ing->Tabla.first();
    ing->MenuPopup();
    ASSERT_TRUE(ing->Abonar1->isEnabled());
    // Records the text of each message and answers the questions with yes, so here the original
    // invoice is to be left paid.
    pruebas::CapturaMensajes mensajes(mrYes);
    QString numero, rectificativa;
    bool imprimir = true;
    AlMostrar([&](TVAbono &v) {
        numero = v.Edit1->text();
        rectificativa = v.ComboRectificativa->currentText();
        Guardar(&v, QStringLiteral("abonar"));
        // Zero copies has to disable printing while Aceptar stays usable; the state is read before
        // the click because accepting changes the window.
        v.EditNum1->setValue(0);
        imprimir = v.BtnImprimir->isEnabled();
        v.BtnAceptar->click();
        EXPECT_TRUE(v.isVisible()) << "Aceptar keeps the window";
    });
    ing->Abonar1->trigger();
    // The action to repeat is the main menu's entry, even though the window was opened from the
    // browse.
    EXPECT_EQ(vqn_->Repeticion(), vqn_->Opcion(QStringLiteral("Abono1")));
    EXPECT_EQ(numero, QStringLiteral("0000001"));
    EXPECT_EQ(rectificativa, QStringLiteral("R  "));
    EXPECT_FALSE(imprimir) << "no copies, no printing";
    // Order matters: the question about the unpaid original comes before the writing, and the
    // notice with the new number after it.
    ASSERT_EQ(mensajes.textos,
              (QStringList{QStringLiteral("La factura original (0000001) no está pagada.\r"
                                          "¿Desea dejarla como pagada?"),
                           QStringLiteral("Se ha creado la factura rectificativa nº R/2600001.")}));
    // Read through the separate DBF reader, not the program's own tables. The invoice is row 0 and
    // the credit note row 1, with the bases negated: 60 becomes -60 and 10 becomes -10.
    const QJsonArray ingresos = dbfread::Leer(DirDatos, QStringLiteral("INGRESO1"));
    ASSERT_EQ(ingresos.size(), 2);
    const QJsonObject abono = ingresos[1].toObject();
    EXPECT_EQ(abono[QStringLiteral("NUMERO")].toString(), QStringLiteral("R  2600001"));
    EXPECT_DOUBLE_EQ(abono[QStringLiteral("BASE1")].toDouble(), -60);
    EXPECT_DOUBLE_EQ(abono[QStringLiteral("BASE2")].toDouble(), -10);
    EXPECT_DOUBLE_EQ(ingresos[0].toObject()[QStringLiteral("PENDIENTE")].toDouble(), 0);
    EXPECT_TRUE(Plazos(tdIngresos, f).isEmpty()) << "Borrar plazos on: no row stays";
    EXPECT_EQ(SerieActual[0], QStringLiteral("R  ")) << "the series is announced";
    EXPECT_EQ(ing->Tabla.fieldByName(QStringLiteral("NUMERO")).asString(),
              QStringLiteral("R  2600001"))
        << "the browse stands on the credit note";
}

// Aceptar says which credit note it made and clears the number, so Aceptar waits for another
// invoice; the number typed again is refused, naming that credit note, and nothing is written: the
// goods come back into stock once. With the separator and without it ("Sin cabeceras").
TEST_F(VAbono, AceptarSaysWhatItMadeAndTheSameInvoiceAgainIsRefused)
{
    // Both rounds share one data root, so the second uses invoice 0000002 and finds the first
    // round's documents already there. The checks therefore compare with values taken within the
    // round instead of fixed totals.
    for (const bool sinCabeceras : {false, true}) {
        SCOPED_TRACE(sinCabeceras);
        SinCabeceras = sinCabeceras;
        const QString f = Factura(sinCabeceras ? "   0000002" : "   0000001");
        // Taken after the invoice has been written, so its 3 units are already out and the credit
        // note must give exactly antes + 3.
        const double antes = Existencias("ART1");
        // Answering no leaves the original unpaid. The refusal must still come without asking
        // about payment again, which is why three messages are expected and not four.
        pruebas::CapturaMensajes mensajes(mrNo);
        QString abono, numero = QStringLiteral("?");
        bool aceptar = true, visible = false;
        double tras = 0;
        QStringList numeros;
        AlMostrar([&](TVAbono &v) {
            // The invoice's series and number, as the user chooses and types them.
            const auto elegir = [&v, &f] {
                // The first three characters of the number are the series as the combo lists it;
                // for "   0000002" that selects the blank series and types 0000002.
                v.ComboSerie->setCurrentIndex(v.ComboSerie->findText(f.left(3)));
                v.Edit1->setText(QuitarSerie(f).trimmed());
            };
            elegir();
            v.BtnAceptar->click();
            numero = v.Edit1->text();
            aceptar = v.BtnAceptar->isEnabled();
            tras = Existencias("ART1");
            numeros = Numeros(tdIngresos);
            // The credit note is the last number in the list, since the blank series sorts before
            // R; the check on its prefix below confirms it.
            abono = numeros.last();
            // Accepting cleared the number and disabled the button, so the invoice has to be
            // entered again before the second click can do anything.
            elegir();
            v.BtnAceptar->click();
            visible = v.isVisible();
        });
        vqn_->Opcion(QStringLiteral("Abono1"))->trigger();
        EXPECT_TRUE(numero.isEmpty()) << numero.toStdString();
        EXPECT_FALSE(aceptar);
        EXPECT_TRUE(visible);
        ASSERT_TRUE(abono.startsWith(QStringLiteral("R  "))) << abono.toStdString();
        // The invoice has two lines; the separator adds a third at the head unless headings are
        // off.
        EXPECT_EQ(LineasDe(tdIngresos, abono).size(), sinCabeceras ? 2 : 3);
        EXPECT_EQ(mensajes.textos.join(u'|'),
                  QStringList({TextoDejarPagada(f), TextoAbonoCreado(abono),
                               TextoFacturaYaAbonada(f, abono)})
                      .join(u'|'));
        // The comparison above uses the program's own text functions. This one spells the sentence
        // out, so a mistake in those functions cannot hide on both sides.
        EXPECT_EQ(mensajes.textos.value(1),
                  QStringLiteral("Se ha creado la factura rectificativa nº R/") +
                      QuitarSerie(abono) + u'.');
        EXPECT_DOUBLE_EQ(tras, antes + 3);
        EXPECT_DOUBLE_EQ(Existencias("ART1"), tras) << "the goods came back once";
        EXPECT_EQ(Numeros(tdIngresos), numeros) << "nothing written the second time";
    }
}

TEST_F(VAbono, TheSameSeriesIsAskedAndNoWritesNothingAndKeepsTheWindow)
{
    Factura();
    // The question must guard both ways of writing the credit note, so one round goes through
    // Aceptar and the other through Imprimir.
    for (bool imprimir : {false, true}) {
        pruebas::CapturaMensajes mensajes(mrNo);
        bool visible = false;
        AlMostrar([&](TVAbono &v) {
            v.Edit1->setText(QStringLiteral("0000001"));
            // The invoice belongs to the blank series; choosing the same one for the credit note
            // is what raises the question.
            MostrarSerieEnCombo(v.ComboRectificativa, QStringLiteral("   "));
            // With no copies the print button is disabled and its click would do nothing, so the
            // round for Imprimir needs at least one.
            v.EditNum1->setValue(1);
            ASSERT_EQ(v.ComboSerie->currentText(), QStringLiteral("   "));
            ASSERT_EQ(v.ComboRectificativa->currentText(), QStringLiteral("   "));
            ASSERT_TRUE((imprimir ? v.BtnImprimir : v.BtnAceptar)->isEnabled());
            (imprimir ? v.BtnImprimir : v.BtnAceptar)->click();
            visible = v.isVisible();
        });
        vqn_->Opcion(QStringLiteral("Abono1"))->trigger();
        EXPECT_TRUE(visible);
        // A single message: after the no, neither the payment question nor a creation notice may
        // follow, and the invoice remains the sole document.
        ASSERT_EQ(mensajes.textos.size(), 1);
        EXPECT_TRUE(mensajes.textos[0].contains(QStringLiteral("serie especial aparte")));
        EXPECT_EQ(Numeros(tdIngresos).size(), 1);
    }
}

TEST_F(VAbono, AMissingInvoiceIsToldAndNothingIsWritten)
{
    // Only number 0000001 exists, so the 0000007 typed below is missing although the series has
    // documents.
    Factura();
    pruebas::CapturaMensajes mensajes;
    AlMostrar([&](TVAbono &v) {
        v.Edit1->setText(QStringLiteral("0000007"));
        v.BtnAceptar->click();
    });
    vqn_->Opcion(QStringLiteral("Abono1"))->trigger();
    EXPECT_EQ(mensajes.textos, QStringList{QStringLiteral("La factura nº 0000007 no existe.")});
    EXPECT_EQ(Numeros(tdIngresos).size(), 1);
}

TEST_F(VAbono, NuevaAsksForASeriesAndCancelKeepsThePreviousOne)
{
    Factura();
    QStringList vistas;
    AlMostrar([&](TVAbono &v) {
        // Dropping the list down adds "nueva..." as its last entry; closing it with that entry
        // selected opens the new-series dialog. The two calls stand for the user's opening and
        // closing of the combo.
        v.DesplegarRectificativa();
        vistas << v.ComboRectificativa->itemText(v.ComboRectificativa->count() - 1)
               << v.ComboRectificativa->currentText();
        v.ComboRectificativa->setCurrentIndex(v.ComboRectificativa->count() - 1);
        // The answer is queued before the list closes, because closing it blocks in the dialog
        // until somebody answers.
        ResponderNuevaSerie(QString());
        v.CerrarRectificativa();
        // After the cancel the combo is back on "R  " and holds one entry: the "nueva..." row must
        // not remain as if it were a series.
        vistas << v.ComboRectificativa->currentText()
               << QString::number(v.ComboRectificativa->count());
        v.DesplegarRectificativa();
        v.ComboRectificativa->setCurrentIndex(v.ComboRectificativa->count() - 1);
        // Typed in small letters and two characters long: it comes back as "RB ", in capitals and
        // padded to three.
        ResponderNuevaSerie(QStringLiteral("rb"));
        v.CerrarRectificativa();
        vistas << v.ComboRectificativa->currentText();
        // Each window close stores the option.
        v.reject();
    });
    vqn_->Opcion(QStringLiteral("Abono1"))->trigger();
    EXPECT_EQ(vistas,
              (QStringList{QStringLiteral("nueva..."), QStringLiteral("R  "), QStringLiteral("R  "),
                           QStringLiteral("1"), QStringLiteral("RB ")}));
    // The chosen series reaches the global when the window closes, so it is the default for the
    // next credit note.
    EXPECT_EQ(SerieRectificativa, QStringLiteral("RB "));
}

TEST_F(VAbono, WithoutHeadingsTheCheckBoxIsClearAndNoSeparatorIsWritten)
{
    Factura();
    // Set before the window opens, because the check box takes its first state from it.
    SinCabeceras = true;
    pruebas::CapturaMensajes mensajes(mrNo);
    // Starts as true, the opposite of what is expected, so the test also fails if the window never
    // came up.
    bool marcada = true;
    AlMostrar([&](TVAbono &v) {
        marcada = v.CheckBox1->isChecked();
        v.Edit1->setText(QStringLiteral("0000001"));
        v.BtnAceptar->click();
    });
    vqn_->Opcion(QStringLiteral("Abono1"))->trigger();
    EXPECT_FALSE(marcada);
    // Two lines are the invoice's own, and the first is not a comment, so no separator was put in
    // front.
    const QList<TLineaDocumento> l = LineasDe(tdIngresos, QStringLiteral("R  2600001"));
    ASSERT_EQ(l.size(), 2);
    EXPECT_FALSE(l[0].Comentario);
    EXPECT_NE(Campo(tdIngresos, QStringLiteral("   0000001"), "PENDIENTE").toDouble(), 0)
        << "answered no: the original stays unpaid";
}

// ---- New series ----

TEST_F(VAbono, ANewSeriesTakesOnlyDigitsAndCapitalsTypedOrPasted)
{
    // Typed and pasted text must end alike. Typed "b-1 c" drops the dash and the blank and gives
    // B1C; pasted "abcd" is cut to three characters, ABC; "ñ" is refused although it is a letter.
    const struct {
        const char *entrada;
        bool pegado;
        const char *texto;
    } casos[] = {
        {"a", false, "A"},       {"ñ", false, ""},      {"-", false, ""},      {" ", false, ""},
        {"b-1 c", false, "B1C"}, {"ñ-x y", true, "XY"}, {"abcd", true, "ABC"}, {"Zé9", true, "Z9"},
    };
    for (const auto &c : casos) {
        TVNueSer d;
        d.show();
        // insert hands over the whole string at once, as a paste does, while typing lets the field
        // judge one character at a time.
        if (c.pegado)
            d.Edit1->insert(QString::fromUtf8(c.entrada));
        else
            TeclearTexto(d.Edit1, QString::fromUtf8(c.entrada));
        EXPECT_EQ(d.Edit1->text(), QString::fromUtf8(c.texto)) << c.entrada;
        // Aceptar is enabled exactly when some character got through: the test looks at whether
        // the expected text has a first character.
        EXPECT_EQ(d.BtnAceptar->isEnabled(), *c.texto != 0) << c.entrada;
    }
    {
        TVNueSer vista;
        vista.show();
        TeclearTexto(vista.Edit1, QStringLiteral("B2"));
        Guardar(&vista, QStringLiteral("nuevaserie"));
    }
    // The same dialog is asked twice on purpose: the cancel must empty Serie, or the "A  " of the
    // first answer would pass for a second choice.
    TVNueSer d;
    ResponderNuevaSerie(QStringLiteral("A"));
    EXPECT_TRUE(d.PedirSerie());
    EXPECT_EQ(d.Serie, QStringLiteral("A  "));
    ResponderNuevaSerie(QString());
    EXPECT_FALSE(d.PedirSerie());
    EXPECT_TRUE(d.Serie.isEmpty());
}

TEST_F(VAbono, NuevaSerieOfABrowseCreatesTheSeriesAndCancelKeepsThePreviousOne)
{
    Factura();
    const TLanzador lanzador = Lanzador(QStringLiteral("Ingresos1"));
    ASSERT_TRUE(lanzador.Accion && lanzador.Accion(nullptr));
    TVDocumentos *ing = VentanaIngresos();
    ASSERT_NE(ing, nullptr);
    ing->ListarSeries();
    QComboBox *combo = ing->ComboSerie;
    const int ultimo = combo->count() - 1;
    ASSERT_EQ(combo->itemText(ultimo), TFicheros::TextoNuevaSerie);
    auto *modelo = qobject_cast<QStandardItemModel *>(combo->model());
    ASSERT_NE(modelo, nullptr);
    EXPECT_TRUE(modelo->item(ultimo)->isEnabled());

    // Selecting the entry in code does not open the dialog; SerieElegida does, as when the user
    // picks it, so the answer is queued in between.
    combo->setCurrentIndex(ultimo);
    ResponderNuevaSerie(QString());
    ing->SerieElegida();
    // Runs whatever the choice left queued before the combo and the current series are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(combo->currentText(), QStringLiteral("   "));
    EXPECT_EQ(SerieActual[0], QStringLiteral("   "));

    // The list is built again and its length read anew, because the cancel may have changed the
    // entries and the old index might no longer be the last.
    ing->ListarSeries();
    combo->setCurrentIndex(combo->count() - 1);
    ResponderNuevaSerie(QStringLiteral("B"));
    ing->SerieElegida();
    QCoreApplication::processEvents();
    EXPECT_EQ(combo->currentText(), QStringLiteral("B  "));
    EXPECT_EQ(SerieActual[0], QStringLiteral("B  "));
    EXPECT_TRUE(ing->TablaVacia()) << "no document of B yet";
}

// ---- Delivery notes due for invoicing ----

class AvisoAlbaranes : public ::testing::Test {
protected:
    // Fixture with two customers and no delivery-note tables; each test adds its notes with Nota.
    // Dates are passed to the search directly, so the clock is not fixed here.
    AvisoAlbaranes()
    {
        AplicacionDeWidgets();
        EmpresaCodigo = QStringLiteral("00001");
        db::createTable(DirDatos, EstructuraCLIENTE());
        db::Table c;
        c.open(DirDatos, QStringLiteral("CLIENTE.DBF"), QString());
        for (const auto &[codigo, nombre] :
             {std::pair{"000001", "Ferretería Sur"}, std::pair{"000002", "Bazar Norte"}}) {
            c.append();
            c.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(codigo));
            c.fieldByName(QStringLiteral("NOMBREF")).setAsString(QString::fromUtf8(nombre));
            c.post();
        }
    }
    // A delivery note of an activity.
    static void Nota(int actividad, const QDate &fecha, const char *nombre, bool facturado = false)
    {
        const QString tabla = QStringLiteral("ALBARAN%1.DBF").arg(actividad);
        // A table is created with an activity's first note. An activity that got none has no file,
        // and that is how the tests produce a missing table.
        if (!QFile::exists(DirDatos + tabla))
            db::createTable(DirDatos, EstructuraDeActividad(EstructuraCabecera(tdAlbaranes),
                                                            QChar(u'0' + actividad)));
        db::Table t;
        t.open(DirDatos, tabla, QString());
        t.append();
        t.fieldByName(QStringLiteral("NUMERO"))
            .setAsString(QStringLiteral("   %1").arg(t.recordCount() + 1, 7, 10, QLatin1Char('0')));
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
        // The note carries the customer's name and no code, so the search has to find the code in
        // CLIENTE by name.
        t.fieldByName(QStringLiteral("NOMBREF")).setAsString(QString::fromUtf8(nombre));
        t.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(facturado);
        t.post();
    }
    static QStringList Filas(const TAvisoAlbaranes &a)
    {
        // Flattens each row to "code|name" for comparison. Heading rows carry "*" as their code,
        // and a customer not found in CLIENTE has an empty one.
        QStringList r;
        for (const TFilaAvisoAlbaranes &f : a.Filas)
            r << f.Codigo + u'|' + f.Nombre;
        return r;
    }
    RaizDePrueba raiz_;
};

TEST_F(AvisoAlbaranes, TheWindowStartsOneCalendarMonthBackAndLastsTheWarningDays)
{
    // When the previous month is shorter, the start falls back to its last day: 31 March gives 28
    // February, or 29 in a leap year. January goes back to December of the year before.
    const struct {
        QDate hoy, inicio;
    } casos[] = {
        {QDate(2026, 3, 20), QDate(2026, 2, 20)},
        {QDate(2026, 3, 31), QDate(2026, 2, 28)},
        {QDate(2028, 3, 31), QDate(2028, 2, 29)},
        {QDate(2026, 1, 15), QDate(2025, 12, 15)},
    };
    for (const auto &c : casos)
        EXPECT_EQ(InicioAvisoAlbaranes(c.hoy), c.inicio) << c.hoy.toString().toStdString();
}

TEST_F(AvisoAlbaranes, ListsEachCustomerOnceWithItsCodeOnlyForNotesInsideTheWindow)
{
    Nota(1, QDate(2026, 2, 19), "Bazar Norte"); // the day before the window
    Nota(1, QDate(2026, 2, 20), "Ferretería Sur");
    Nota(1, QDate(2026, 2, 26), "FERRETERÍA SUR"); // the same customer, another case
    Nota(1, QDate(2026, 2, 27), "Bazar Norte"); // the day after the window
    Nota(1, QDate(2026, 2, 22), "Bazar Norte", true); // invoiced
    Nota(1, QDate(2026, 2, 23), "Desconocido");
    // From 20 March the window starts on 20 February and covers seven days, the 26th included.
    // Bazar Norte's notes of the 19th and 27th fall outside and the one of the 22nd is invoiced,
    // so that customer is absent.
    const TAvisoAlbaranes a = BuscarAlbaranesPendientes(QDate(2026, 3, 20), 7, 1);
    EXPECT_EQ(Filas(a), (QStringList{QStringLiteral("000001|Ferretería Sur"),
                                     QStringLiteral("|Desconocido")}));
    EXPECT_TRUE(a.Ilegibles.isEmpty());
    EXPECT_TRUE(BuscarAlbaranesPendientes(QDate(2026, 3, 20), 0, 1).Filas.isEmpty())
        << "0 days: no warning";
    EXPECT_TRUE(BuscarAlbaranesPendientes(QDate(2026, 6, 20), 7, 1).Filas.isEmpty())
        << "nothing due";
}

TEST_F(AvisoAlbaranes, HeadingRowsOnlyWithTwoActivitiesAndAMissingTableIsSkipped)
{
    Nota(1, QDate(2026, 2, 28), "Bazar Norte");
    Nota(3, QDate(2026, 3, 1), "Ferretería Sur");
    // 31 March: from 28 February.
    EXPECT_EQ(Filas(BuscarAlbaranesPendientes(QDate(2026, 3, 31), 7, 1)),
              QStringList{QStringLiteral("000002|Bazar Norte")});
    // The last argument is how many activities to look at: with 1, above, activity 3 goes unread
    // and no headings appear. From 28 February seven days reach 6 March, so both notes are due.
    const TAvisoAlbaranes a = BuscarAlbaranesPendientes(QDate(2026, 3, 31), 7, 3);
    EXPECT_EQ(
        Filas(a),
        (QStringList{QStringLiteral("*|Actividad 1"), QStringLiteral("000002|Bazar Norte"),
                     QStringLiteral("*|Actividad 3"), QStringLiteral("000001|Ferretería Sur")}));
    EXPECT_TRUE(a.Ilegibles.isEmpty()) << "activity 2 has no table";

    TVInfAlb d(nullptr, 7);
    for (const TFilaAvisoAlbaranes &f : a.Filas)
        d.AnadirFila(f);
    EXPECT_EQ(d.Grid1->RowCount(), 4) << "the first row fills the empty one";
    EXPECT_TRUE(d.Label1->text().contains(QStringLiteral("próximos 7 días")));
    d.show();
    Guardar(&d, QStringLiteral("avisaralbaranes"));
}

TEST_F(AvisoAlbaranes, AnUnreadableTableIsNamedAndTheOthersAreStillRead)
{
    Nota(1, QDate(2026, 2, 28), "Bazar Norte");
    Nota(2, QDate(2026, 2, 28), "Ferretería Sur");
    {
        // ReadWrite keeps the rest of the file and overwrites its first 32 bytes, where a DBF
        // keeps its header. The table exists but cannot be read, unlike a missing one, which is
        // skipped without a word.
        QFile f(DirDatos + QStringLiteral("ALBARAN1.DBF"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(32, '\xAB'));
    }
    const TAvisoAlbaranes a = BuscarAlbaranesPendientes(QDate(2026, 3, 31), 7, 2);
    ASSERT_EQ(a.Ilegibles.size(), 1);
    EXPECT_TRUE(a.Ilegibles[0].startsWith(QStringLiteral("ALBARAN1.DBF"), Qt::CaseInsensitive));
    // The damaged table gets no heading of its own, and the readable one keeps its heading because
    // two activities were asked for.
    EXPECT_EQ(Filas(a), (QStringList{QStringLiteral("*|Actividad 2"),
                                     QStringLiteral("000001|Ferretería Sur")}));
}

} // namespace
