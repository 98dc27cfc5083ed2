// The conversion windows walked as a user walks them, offscreen: the series, the dates that enable
// "&Buscar", the listing, "&Añadir" keeping the selection in party order, the refusal of a row
// already selected, "E&liminar", the captions' plurals and "Ac&eptar"; "Facturar..." of the
// delivery-note browse and of an order preloading its window with the one document. The tables are
// read back by python3-dbfread.
#include "documents/conversores.h"

#include "documents/conversor.h"
#include "documents/vdocumentos.h"

#include "comprobaciones_prueba.h"
#include "conversor_prueba.h"
#include "documentos_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/dbfread.h"
#include "tests/core/raiz_prueba.h"

#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace convprueba;

namespace {

// Each test gets its own data folder, frozen clock, data module and main menu window. Much of what
// the windows use is global state (DM1, DirDatos, EmpresaCodigo, the clock, the registered
// services), so the constructor sets it and the destructor puts back or clears what would
// otherwise reach the next test.
class VConversores : public ::testing::Test {
protected:
    VConversores()
    {
        // Comes first because Qt refuses to build any widget before the application object exists.
        AplicacionDeWidgets();
        // The documents below are dated in March 2026, so the clock stands on the last day of that
        // month and results do not depend on the day of the run.
        FijarReloj(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        FicheroIni = raiz_.raiz() + QStringLiteral("/../Quantoria.ini");
        EmpresaCodigo = QStringLiteral("00001");
        docprueba::CrearTablas(docprueba::Ninguno);
        // The parties' tables are needed besides the document ones; those already present are left
        // alone.
        for (const char *t : {"CLIENTE", "PROVEEDO", "AGENTE"})
            CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
        // DM1 is only a borrowed pointer to the module that dm_ owns.
        dm_ = std::make_unique<TDM1>();
        DM1 = dm_.get();
        // The replaced handler is kept for the destructor. While a test runs, a request to end the
        // program does nothing, so it cannot take the test process down.
        anteriorFin_ = FijarTerminarPrograma([] {});
        // Both registrations must precede the Lanzador and InstanciaConversor lookups by item
        // name, such as "ConAlb1", in the tests.
        RegistrarDocumentos();
        RegistrarConversiones();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
    }
    // The order matters: the menu window goes while the data module is still alive, and DM1 is
    // cleared before its object is freed, so the global never points at a dead module.
    ~VConversores() override
    {
        vqn_.reset();
        FijarServiciosDocumentos({});
        FijarPosicionarVentana({});
        FijarTerminarPrograma(anteriorFin_);
        DM1 = nullptr;
        dm_.reset();
        LiberarTablaRed();
        LiberarReloj();
    }

    // Gives one column of the grid, top to bottom. A row too short to have column c yields an
    // empty string, since QStringList::value does not fail on a bad index.
    static QStringList Columna(const THintStringGrid *g, int c)
    {
        QStringList r;
        for (const QStringList &f : TVConversorDoc::Filas(g))
            r << f.value(c);
        return r;
    }

    // Runs `accion` on the window once it is up modally, then closes it.
    static void AlMostrar(TVConversorDoc *v, std::function<void(TVConversorDoc &)> accion)
    {
        // A zero timer fires only when an event loop runs, here the one of the modal window, so
        // this must be called before the action that opens it. Using v as context drops the call
        // if the window is destroyed first. The reject is what lets the modal call return when the
        // action left the window open.
        QTimer::singleShot(0, v, [v, accion] {
            accion(*v);
            if (v->isVisible())
                v->reject();
        });
    }

    // The registrations made here go when the test ends: later windows' buttons must not see
    // the conversion items.
    GuardaLanzadores lanzadores_;
    // Declared before dm_ and vqn_, so it is destroyed after them and the data folder outlives
    // whatever uses it.
    RaizDePrueba raiz_;
    std::unique_ptr<TDM1> dm_;
    std::unique_ptr<TVQN> vqn_;
    std::function<void()> anteriorFin_;
};

TEST_F(VConversores, DeliveryNotesListedAddedInPartyOrderRemovedAndInvoiced)
{
    // Creates a delivery note with a single line of one unit at 10 and returns the number it was
    // stored under.
    auto nota = [](const char *numero, const char *cliente, int dia, bool facturado = false) {
        Fuente f{tdAlbaranes,
                 QString::fromLatin1(numero),
                 QString::fromLatin1(cliente),
                 {L("ART1", "1", "10")}};
        f.fecha = QDate(2026, 3, dia);
        f.facturado = facturado;
        return Crear(f);
    };
    const QString beta = nota("   1", "Beta", 10);
    const QString alfa = nota("   2", "alfa", 11);
    const QString alfa2 = nota("   3", "Alfa", 12);
    // Already invoiced, so it must not appear in the listing although its date is within the
    // range.
    nota("   4", "Gamma", 12, true);

    auto *v = qobject_cast<TVConAlb *>(Lanzador(QStringLiteral("ConAlb1")).Dialogo(vqn_.get()));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(InstanciaConversor(QStringLiteral("ConAlb1")), v) << "one window per item";
    v->show();
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Facturación de albaranes"));
    EXPECT_EQ(v->ComboSerie->currentText(), QStringLiteral("   "));
    for (QPushButton *b :
         {v->BitBtn5, v->BitBtn6, v->BitBtn7, v->BitBtn8, v->BtnAceptar, v->BotonImprimir})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();

    // Dates: the end before the start disables Buscar; a blank one enables it.
    v->EditFechaIni->setText(QStringLiteral("20/03/2026"));
    v->EditFechaFin->setText(QStringLiteral("01/03/2026"));
    EXPECT_FALSE(v->BitBtn4->isEnabled());
    v->EditFechaFin->clear();
    EXPECT_TRUE(v->BitBtn4->isEnabled());
    // The range now covers the notes of 10, 11 and 12 March.
    v->EditFechaIni->setText(QStringLiteral("01/03/2026"));
    v->EditFechaFin->setText(QStringLiteral("31/03/2026"));
    // One customer: Buscar needs the name.
    v->RadioButton2->setChecked(true);
    EXPECT_FALSE(v->BitBtn4->isEnabled());
    v->RadioButton1->setChecked(true);
    EXPECT_TRUE(v->BitBtn4->isEnabled());

    v->BitBtn4->click();
    // Listed in number order, which is also date order; Gamma is missing because it is invoiced.
    EXPECT_EQ(Columna(v->StringGrid1, 0), (QStringList{beta, alfa, alfa2}));
    // One unit at 10 plus 21 % tax gives 12,10 for each of the three notes.
    EXPECT_EQ(Columna(v->StringGrid1, 3), (QStringList(3, QStringLiteral("12,10"))));
    EXPECT_EQ(v->GroupDisponibles->title(), QStringLiteral("&Disponibles 3 documentos"));
    // Buscar selects every row: one Añadir takes Beta, alfa, Alfa and sorts them alfa, Alfa, Beta.
    v->BitBtn5->click();
    // The comparison ignores case: a plain character-code sort would give Alfa, Beta, alfa. The
    // two equal names keep their listing order, note 2 before note 3.
    EXPECT_EQ(
        Columna(v->StringGrid2, 2),
        (QStringList{QStringLiteral("alfa"), QStringLiteral("Alfa"), QStringLiteral("Beta")}));
    EXPECT_EQ(v->GroupDisponibles->title(), QStringLiteral("&Disponibles 0 documentos"));
    EXPECT_EQ(v->GroupSeleccionados->title(), QStringLiteral("&Seleccionados 3 documentos"));
    EXPECT_TRUE(v->BtnAceptar->isEnabled());
    // Printing depends on the number of copies, so the test compares with the spin box instead of
    // assuming its initial value.
    EXPECT_TRUE(v->BotonImprimir->isEnabled() == (v->Copias1->value() > 0));

    // Listed again, Beta cannot be added twice.
    v->BitBtn4->click();
    {
        pruebas::CapturaMensajes mensajes;
        // The selection is left, top, right, bottom: columns 0 to 3 of row 0, which is Beta in the
        // fresh listing.
        v->StringGrid1->setSelection({0, 0, 3, 0});
        v->BitBtn5->click();
        // The message shows the number without its padding: "   1" becomes 1.
        EXPECT_EQ(mensajes.textos,
                  QStringList{QStringLiteral("El documento nº 1 ya está seleccionado.")});
    }
    EXPECT_EQ(TVConversorDoc::Filas(v->StringGrid2).size(), 3);
    // Beta leaves the selection and does not come back to the available grid.
    v->StringGrid2->setSelection({0, 2, 3, 2});
    v->BitBtn7->click();
    EXPECT_EQ(Columna(v->StringGrid2, 2),
              (QStringList{QStringLiteral("alfa"), QStringLiteral("Alfa")}));
    EXPECT_EQ(v->GroupSeleccionados->title(), QStringLiteral("&Seleccionados 2 documentos"));
    // Row 1 is Alfa; with only alfa left the caption turns to the singular.
    v->StringGrid2->setSelection({0, 1, 3, 1});
    v->BitBtn7->click();
    EXPECT_EQ(v->GroupSeleccionados->title(), QStringLiteral("&Seleccionado 1 documento"));
    v->BitBtn4->click();
    // Row 2 is Alfa because the listing still includes alfa at row 1, even though it is already
    // selected.
    v->StringGrid1->setSelection({0, 2, 3, 2}); // Alfa
    v->BitBtn5->click();
    EXPECT_EQ(Columna(v->StringGrid2, 2),
              (QStringList{QStringLiteral("alfa"), QStringLiteral("Alfa")}));

    {
        pruebas::CapturaMensajes mensajes;
        v->BtnAceptar->click();
        EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
    }
    EXPECT_TRUE(v->isVisible()) << "Aceptar leaves the window open";
    EXPECT_EQ(v->GroupSeleccionados->title(), QStringLiteral("&Seleccionados 0 documentos"));
    EXPECT_FALSE(v->BtnAceptar->isEnabled());

    // Names equal but for case make two invoices; Beta and the invoiced note stay as they were.
    QStringList nombres;
    // Rows are read in file order, so this also checks that the invoices are written in selection
    // order.
    for (const QJsonValue &f : dbfread::Leer(DirDatos, QStringLiteral("INGRESO1")))
        nombres << f.toObject()[QStringLiteral("NOMBREF")].toString();
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("alfa"), QStringLiteral("Alfa")}));
    QStringList marcas;
    for (const QJsonValue &f : dbfread::Leer(DirDatos, QStringLiteral("ALBARAN1")))
        marcas << f.toObject()[QStringLiteral("NOMBREF")].toString() + u'=' +
                      (f.toObject()[QStringLiteral("FACTURADO")].toBool() ? u'S' : u'N');
    // Gamma was marked from the start; only alfa and Alfa changed from N to S.
    EXPECT_EQ(marcas, (QStringList{QStringLiteral("Beta=N"), QStringLiteral("alfa=S"),
                                   QStringLiteral("Alfa=S"), QStringLiteral("Gamma=S")}));
    docprueba::ComprobarStock(docprueba::Ninguno);
    v->hide();
}

TEST_F(VConversores, TheOptionsCheckBoxesFollowAndSetTheCompanyOptions)
{
    ResumirArticulos = false;
    SinCabeceras = true;
    auto *v = qobject_cast<TVConPre *>(InstanciaConversor(QStringLiteral("ConPre1")));
    ASSERT_NE(v, nullptr);
    v->show();
    // CheckBox1 shows the opposite of SinCabeceras: the option is true, so the box starts
    // unchecked, and checking it sets the option to false.
    EXPECT_FALSE(v->CheckBox1->isChecked());
    v->CheckBox1->click();
    EXPECT_FALSE(SinCabeceras);
    v->CheckBox2->click();
    EXPECT_TRUE(ResumirArticulos);
    // Summarising articles excludes headings: checking CheckBox2 unchecks and disables CheckBox1,
    // and unchecking it only enables the box again.
    EXPECT_FALSE(v->CheckBox1->isChecked());
    EXPECT_FALSE(v->CheckBox1->isEnabled());
    v->CheckBox2->click();
    EXPECT_TRUE(v->CheckBox1->isEnabled());
    EXPECT_EQ(v->TipoDestino(), tdIngresos);
    v->Albaranes1->setChecked(true);
    EXPECT_EQ(v->TipoDestino(), tdAlbaranes);
    // The window is emptied when the series changes, as on a change of activity.
    v->Vaciar();
    EXPECT_FALSE(v->BtnAceptar->isEnabled());
    v->hide();
}

TEST_F(VConversores, FacturarOfTheDeliveryNoteBrowseConvertsItsOneRow)
{
    Fuente f{tdAlbaranes,
             QStringLiteral("   8"),
             QStringLiteral("Ferretería Sur"),
             {L("ART2", "2", "15")}};
    const QString n = Crear(f);
    // A second pending note, to prove that only the current row of the browse is converted.
    Crear({tdAlbaranes, QStringLiteral("   9"), QStringLiteral("Otro"), {L("ART1", "1", "1")}});
    // With a company open the four conversion items of the main menu are offered.
    vqn_->PrimeraEmpresaAbierta();
    for (const char *item : {"ConAlb1", "ConPre1", "ConPed1", "ConVen1"})
        EXPECT_TRUE(vqn_->Opcion(QString::fromLatin1(item))->isEnabled()) << item;
    const TLanzador lanzador = Lanzador(QStringLiteral("Albaranes1"));
    // Opens the browse; VentanaAlbaranes is asked for its window only afterwards.
    ASSERT_TRUE(lanzador.Accion && lanzador.Accion(nullptr));
    TVDocumentos *alb = VentanaAlbaranes();
    ASSERT_NE(alb, nullptr);
    alb->Tabla.first();
    // Facturar works on the row under the cursor, so the cursor must be on the first note before
    // the menu is used.
    ASSERT_EQ(alb->Tabla.fieldByName(QStringLiteral("NUMERO")).asString(), n);
    alb->MenuPopup();
    ASSERT_TRUE(alb->Facturar1->isEnabled());
    QStringList seleccion;
    QString parte;
    // Armed before the trigger below, which does not return until the conversion window closes.
    // The captured locals are therefore still alive when the lambda runs.
    AlMostrar(InstanciaConversor(QStringLiteral("ConAlb1")), [&](TVConversorDoc &v) {
        seleccion = Columna(v.StringGrid2, 0);
        parte = v.Edit1->text();
        v.BtnAceptar->click();
    });
    alb->Facturar1->trigger();
    EXPECT_EQ(vqn_->Repeticion(), vqn_->Opcion(QStringLiteral("ConAlb1")))
        << "the conversion item becomes the last option";
    EXPECT_EQ(seleccion, QStringList{n});
    EXPECT_EQ(parte, QStringLiteral("Ferretería Sur"));
    EXPECT_TRUE(Facturado(tdAlbaranes, n));
    const QJsonArray ingresos = dbfread::Leer(DirDatos, QStringLiteral("INGRESO1"));
    ASSERT_EQ(ingresos.size(), 1);
    EXPECT_EQ(ingresos[0].toObject()[QStringLiteral("NOMBREF")].toString(),
              QStringLiteral("Ferretería Sur"));
    // Two units at 15 make a base of 30, before tax.
    EXPECT_DOUBLE_EQ(ingresos[0].toObject()[QStringLiteral("BASE1")].toDouble(), 30);
}

TEST_F(VConversores, FacturarOnAnOrderMakesItsExpense)
{
    const QString pedido = Crear(
        {tdPedidos, QStringLiteral("   3"), QStringLiteral("Mayorista"), {L("ART1", "5", "2")}});
    QStringList seleccion;
    // Same arrangement as for the browse: the timer is set first, then FacturarDocumento opens the
    // window with the order already selected.
    AlMostrar(InstanciaConversor(QStringLiteral("ConPed1")), [&](TVConversorDoc &v) {
        seleccion = Columna(v.StringGrid2, 2);
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Facturación de pedidos"));
        v.BtnAceptar->click();
    });
    FacturarDocumento(tdPedidos, pedido);
    EXPECT_EQ(seleccion, QStringList{QStringLiteral("Mayorista")});
    // An order is a purchase, so the result goes to GASTOS1 and not to INGRESO1.
    const QJsonArray gastos = dbfread::Leer(DirDatos, QStringLiteral("GASTOS1"));
    ASSERT_EQ(gastos.size(), 1);
    EXPECT_EQ(gastos[0].toObject()[QStringLiteral("NOMBREF")].toString(),
              QStringLiteral("Mayorista"));
    EXPECT_TRUE(Facturado(tdPedidos, pedido));
    docprueba::ComprobarStock(docprueba::Ninguno);
}

TEST_F(VConversores, CounterSalesListedAndGatheredIntoOneInvoice)
{
    // The sales are written straight into the header table with no lines, so the amounts come from
    // the BASE1 and IVA1 stored here.
    for (const char *n : {"   1", "   2"}) {
        db::Table t;
        t.open(DirDatos, TablaCabecera(tdMostrador), QStringLiteral("NUMERO"));
        t.append();
        t.fieldByName(QStringLiteral("NUMERO")).setAsString(QString::fromLatin1(n));
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2026, 3, 30));
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        t.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(false);
        t.fieldByName(QStringLiteral("BASE1")).setAsFloat(10);
        t.fieldByName(QStringLiteral("IVA1")).setAsFloat(21);
        t.post();
    }
    auto *v = qobject_cast<TVConVen *>(InstanciaConversor(QStringLiteral("ConVen1")));
    ASSERT_NE(v, nullptr);
    v->show();
    v->BitBtn4->click();
    // The total is in column 2 here, against column 3 for delivery notes: 10 plus 21 % is 12,10.
    EXPECT_EQ(Columna(v->StringGrid1, 2), (QStringList(2, QStringLiteral("12,10"))));
    v->BitBtn6->click();
    v->BitBtn5->click();
    EXPECT_EQ(v->GroupSeleccionados->title(), QStringLiteral("&Seleccionados 2 documentos"));
    v->BtnAceptar->click();
    const QJsonArray ingresos = dbfread::Leer(DirDatos, QStringLiteral("INGRESO1"));
    ASSERT_EQ(ingresos.size(), 1);
    // Both sales end in a single invoice, whose base is 10 + 10 = 20.
    EXPECT_DOUBLE_EQ(ingresos[0].toObject()[QStringLiteral("BASE1")].toDouble(), 20);
    v->hide();
}

} // namespace
