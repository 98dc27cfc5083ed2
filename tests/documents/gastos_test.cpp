// The expenses browse on a small company: opened from the main menu's "Gastos1", an expense typed
// in its editor and stored, copied and pasted with its lines, found by what its lines say, its
// grid columns, and the listing and statistics commands waiting for their units.
#include "documents/gastos.h"

#include "documents/edgastos.h"
#include "documents/vdocumentos.h"

#include "documentos_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/busqueda_prueba.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/dbfread.h"
#include "tests/core/raiz_prueba.h"

#include "platform/dbwidgets/dbcontrols.h"

#include "core/bloqueored.h"
#include "core/controleshint.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/hintdbgrid.h"
#include "core/hintstringgrid.h"
#include "core/reloj.h"
#include "frame/buscar.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Drives the expenses browse through its real windows and checks the outcome in the tables on
// disk. The fixture builds a small company with one supplier, a fixed clock, DM1 and the main
// window; Abrir then reaches the browse through its registered launcher. Escribir queues its
// typing before the modal editor opens, and the editor's own event loop runs it. The clock, DM1,
// the document services and the end-of-program hook are process-wide, so the destructor puts them
// back for the next test.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace docprueba;

namespace {

class VGastos : public ::testing::Test {
protected:
    VGastos()
    {
        // Qt needs its application object before a widget is built, so this comes ahead of TVQN.
        AplicacionDeWidgets();
        // The expected numbers such as 2600001 start with the 26 of this year; another date here
        // changes them.
        FijarReloj(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
        FicheroIni = raiz_.raiz() + QStringLiteral("/../Quantoria.ini");
        EmpresaCodigo = QStringLiteral("00001");
        CrearTablas(Ninguno);
        CrearTablaSiFalta(QStringLiteral("PROVEEDO"), true, QString());
        db::Table p;
        AbrirEn(p, QStringLiteral("PROVEEDO"), QStringLiteral("CODIGO"));
        p.append();
        p.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("000001"));
        // Escribir types this same name, and the checks on NOMBREF and on the listing call expect
        // it.
        p.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Mayorista Norte"));
        p.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("A11111111"));
        p.fieldByName(QStringLiteral("FORMAPAGO")).setAsString(QStringLiteral("Contado"));
        p.post();
        dm_ = std::make_unique<TDM1>();
        DM1 = dm_.get();
        // With an empty hook, a request to end the program leaves the test process running. The
        // previous hook is kept for the destructor.
        anteriorFin_ = FijarTerminarPrograma([] {});
        // Abrir looks "Gastos1" up among the launchers, so the registration has to come before it.
        RegistrarGastos();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
    }
    ~VGastos() override
    {
        // The windows go while DM1 still points at a live object; DM1 is then cleared before the
        // object itself is destroyed.
        vqn_.reset();
        // Services set by a test capture its local list by reference, so they must not outlive it.
        FijarServiciosDocumentos({});
        FijarTerminarPrograma(anteriorFin_);
        DM1 = nullptr;
        dm_.reset();
        LiberarTablaRed();
        LiberarReloj();
    }

    // Returns null when no action is registered under the name, so callers assert the result
    // before using it.
    TVGastos *Abrir()
    {
        const TLanzador lanzador = Lanzador(QStringLiteral("Gastos1"));
        EXPECT_TRUE(lanzador.Accion);
        if (!lanzador.Accion || !lanzador.Accion(nullptr))
            return nullptr;
        return VentanaGastos();
    }
    // What the user does once the modal editor is up; then it is cancelled if still open.
    static void AlEditar(TEdGas *ed, std::function<void(TEdGas &)> accion)
    {
        // The timer is queued first and fires inside the modal editor's event loop, so AlEditar
        // has to be called before Insertar, Pegar or Borrar, which do not return until the editor
        // closes. Lambdas may therefore capture the caller's locals by reference. With ed as
        // context, Qt drops the call if the editor is destroyed.
        QTimer::singleShot(0, ed, [ed, accion] {
            ASSERT_TRUE(EsperarHasta([ed] { return ed->isVisible(); }));
            accion(*ed);
            if (ed->isVisible())
                ed->BtnCancelar->click();
        });
    }
    // Selecting the old text makes the typing replace it, and moving the focus to the next field
    // makes this one finish its edit. The inner call needs its :: because this member hides the
    // free function.
    static void Teclear(QLineEdit *edit, QLineEdit *siguiente, const QString &texto)
    {
        Enfocar(edit);
        edit->selectAll();
        ::Teclear(edit, texto);
        Enfocar(siguiente);
    }
    // An expense typed through the window's editor: the supplier and the lines, then accepted.
    static void Escribir(TVGastos *v, const QList<Linea> &lineas)
    {
        AlEditar(v->EdGas, [&](TEdGas &e) {
            Teclear(e.EditNOMBREF, e.EditCIF, QStringLiteral("Mayorista Norte"));
            // The rows are put into the grid directly, not typed, so Calcula is called by hand
            // before accepting.
            e.PonerFilas(Filas(lineas));
            e.Calcula();
            e.BtnAceptar->click();
        });
        v->Insertar();
    }
    // Reads the file on disk, not the window, and gives "code|text|quantity" for each line whose
    // key starts with the prefix. A quantity of 3.0 prints as "3".
    static QStringList LineasDe(const QString &prefijo)
    {
        QStringList r;
        for (const QJsonValue &f : dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"))) {
            const QJsonObject o = f.toObject();
            if (o.value(QStringLiteral("RFALIN")).toString().startsWith(prefijo))
                r << o.value(QStringLiteral("CODIGO")).toString() + u'|' +
                         o.value(QStringLiteral("CONCEPTO")).toString() + u'|' +
                         QString::number(o.value(QStringLiteral("CANTIDAD")).toDouble());
        }
        return r;
    }

    RaizDePrueba raiz_;
    std::unique_ptr<TDM1> dm_;
    GuardaLanzadores lanzadores_;
    std::unique_ptr<TVQN> vqn_;
    TFinPrograma anteriorFin_;
};

} // namespace

TEST_F(VGastos, TheMenuOpensTheBrowseWhoseEditorStoresAnExpenseWithItsStock)
{
    pruebas::CapturaMensajes mensajes;
    vqn_->PrimeraEmpresaAbierta();
    vqn_->ActualizarMenus();
    ASSERT_TRUE(vqn_->Opcion(QStringLiteral("Gastos1")));
    EXPECT_TRUE(vqn_->Opcion(QStringLiteral("Gastos1"))->isEnabled());
    TVGastos *v = Abrir();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Gastos"));
    EXPECT_TRUE(v->EsHijaMdi());
    EXPECT_EQ(v->Edit2->CampoDrop(), QStringLiteral("NOMBREF"));
    QStringList columnas;
    for (const TCampoRejilla &c : v->Campos())
        if (c.Visible)
            columnas << c.Titulo;
    // The first three columns are fixed in order; those below are checked for presence only.
    EXPECT_EQ(columnas.mid(0, 3), (QStringList{QStringLiteral("Número"), QStringLiteral("Fecha"),
                                               QStringLiteral("Proveedor")}));
    for (const char *t : {"Base 1", "IVA 2", "RE 3", "Nº Factura", "Sin cont.", "Epígrafe",
                          "Deducible", "F. Operación"})
        EXPECT_TRUE(columnas.contains(QString::fromUtf8(t))) << t;

    Escribir(v, {{"ART1", "Camisa de algodón", "", "", "3", "6", "0", "21"}});
    const QJsonArray cab = dbfread::Leer(DirDatos, QStringLiteral("GASTOS1"));
    ASSERT_EQ(cab.size(), 1) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_EQ(cab[0].toObject().value(QStringLiteral("NOMBREF")).toString(),
              QStringLiteral("Mayorista Norte"));
    // The key prefix is the letter G, three blanks for the empty series and the number.
    EXPECT_EQ(LineasDe(QStringLiteral("G   2600001")),
              QStringList{QStringLiteral("ART1|Camisa de algodón|3")});
    db::Table a;
    AbrirEn(a, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
    ASSERT_TRUE(a.findKey({QStringLiteral("ART1")}));
    // An expense brings goods in: ART1 starts at 14 and the line adds 3, giving 17.
    EXPECT_DOUBLE_EQ(a.fieldByName(QStringLiteral("STOCK")).asFloat(), 14 + 3);
    EXPECT_EQ(v->Tabla.fieldByName(QStringLiteral("NUMERO")).asString(),
              QStringLiteral("   2600001"))
        << "the browse stands on the stored expense";

    // "Cortar" deletes it through the editor: its lines, instalments and stock go with it.
    v->Borrar(false);
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("GASTOS1")).isEmpty())
        << mensajes.textos.join(u'\n').toStdString();
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("CONTENI1")).isEmpty());
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1")).isEmpty());
    // This cursor was opened before the deletion, so it is refreshed before the stock is read
    // again.
    a.refresh();
    ASSERT_TRUE(a.findKey({QStringLiteral("ART1")}));
    EXPECT_DOUBLE_EQ(a.fieldByName(QStringLiteral("STOCK")).asFloat(), 14);
}

TEST_F(VGastos, APastedExpenseOpensOnTheNextNumberWithItsLinesAndTheSearchLooksIntoLines)
{
    pruebas::CapturaMensajes mensajes;
    TVGastos *v = Abrir();
    ASSERT_TRUE(v);
    Escribir(v, {{"ART1", "Camisa de lino", "", "", "2", "6", "0", "21"},
                 {"ART2", "Pantalón de pana", "", "", "1", "20", "0", "10"}});
    ASSERT_EQ(dbfread::Leer(DirDatos, QStringLiteral("GASTOS1")).size(), 1);
    v->Tabla.first();
    v->Copiar();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("CONTENIDO=")));

    QString numero;
    int filas = 0;
    AlEditar(v->EdGas, [&](TEdGas &e) {
        // Read before accepting, so this is the number the editor proposes: 2600002 after the
        // stored 2600001.
        numero = e.EditNUMERO->text();
        filas = ContarFilasDatos(*e.GridCont);
        e.BtnAceptar->click();
    });
    v->Pegar(true);
    EXPECT_EQ(numero, QStringLiteral("2600002"));
    EXPECT_EQ(filas, 2);
    ASSERT_EQ(dbfread::Leer(DirDatos, QStringLiteral("GASTOS1")).size(), 2)
        << mensajes.textos.join(u'\n').toStdString();
    // Compares code, text and quantity of the copied lines with those of the original.
    EXPECT_EQ(LineasDe(QStringLiteral("G   2600002")), LineasDe(QStringLiteral("G   2600001")));

    TVBuscar b(vqn_.get());
    b.Preparar(*v);
    b.CheckBox1->setChecked(false);
    // "pana" was typed only in the second line's text, so finding both expenses means that the
    // search went through the lines.
    EXPECT_EQ(pruebas::BuscarEnDialogo(b, QStringLiteral("pana")),
              (QStringList{QStringLiteral("2600001"), QStringLiteral("2600002")}));
    EXPECT_EQ(pruebas::BuscarEnDialogo(b, QStringLiteral("seda")), QStringList{});
}

TEST_F(VGastos, ListingAndStatisticsWaitForTheirServicesAndThenGoWithTheExpenseKind)
{
    pruebas::CapturaMensajes mensajes;
    TVGastos *v = Abrir();
    ASSERT_TRUE(v);
    QStringList textos;
    for (QAction *a : v->PopupMenu1->actions())
        textos << a->text();
    // A separator has an empty text. Starting one entry before "Listado..." and running to the end
    // also proves that these are the last entries.
    EXPECT_EQ(
        textos.mid(textos.indexOf(QStringLiteral("Listado...")) - 1),
        (QStringList{QString(), QStringLiteral("Listado..."), QStringLiteral("Estadística...")}));
    v->MenuPopup();
    EXPECT_FALSE(v->Listado1->isEnabled());
    EXPECT_FALSE(v->Estadistica1->isEnabled());
    EXPECT_EQ(v->BotonesDisponibles(), 0);

    QStringList llamadas;
    TServiciosDocumentos s;
    // Records the kind and the supplier: "L4:" is a listing of kind 4 with no supplier given.
    s.Listado = [&](int tipo, const QString &proveedor) {
        llamadas << QStringLiteral("L%1:%2").arg(tipo).arg(proveedor);
    };
    s.Estadistica = [&](int tipo) { llamadas << QStringLiteral("E%1").arg(tipo); };
    FijarServiciosDocumentos(s);
    // Bit n stands for button n, so buttons 0 and 4 give 1 + 16 = 17. The window was already open
    // when the services were set.
    EXPECT_EQ(v->BotonesDisponibles(), (1u << 0) | (1u << 4));
    v->BotonPrincipal(0);
    v->BotonPrincipal(4);
    // Button 1 is not in the mask, and pressing it must add no third call.
    v->BotonPrincipal(1);
    EXPECT_EQ(llamadas, (QStringList{QStringLiteral("L4:"), QStringLiteral("E4")}));

    // A row dropped on the listing button lists its supplier's expenses; other buttons refuse it.
    Escribir(v, {{"ART1", "Camisa de lino", "", "", "1", "6", "0", "21"}});
    v->Tabla.first();
    // The caller owns the drag data, hence the unique_ptr.
    std::unique_ptr<QMimeData> fila(v->DBGrid1->DatosArrastre());
    ASSERT_TRUE(fila);
    // Button 4 is available by now but still refuses a row; only the listing takes a supplier from
    // it.
    EXPECT_FALSE(v->AceptaArrastre(fila.get(), 4));
    EXPECT_TRUE(v->AceptaArrastre(fila.get(), 0));
    llamadas.clear();
    v->SoltarEnBoton(fila.get(), 0);
    EXPECT_EQ(llamadas, QStringList{QStringLiteral("L4:Mayorista Norte")});
}

// The delete view shows the expense with its lines, and its "Borrar" takes everything out.
TEST_F(VGastos, TheDeleteViewShowsTheLinesAndDeletesTheExpenseWithThem)
{
    pruebas::CapturaMensajes mensajes;
    TVGastos *v = Abrir();
    ASSERT_TRUE(v);
    Escribir(v, {{"ART1", "Camisa de lino", "", "", "2", "6", "0", "21"},
                 {"ART2", "Pantalón de pana", "", "", "1", "20", "0", "10"}});
    ASSERT_EQ(dbfread::Leer(DirDatos, QStringLiteral("GASTOS1")).size(), 1);
    v->Tabla.first();
    int lineas = 0;
    // Starts true, and the count above at 0, so the checks fail if the editor never opens.
    bool rejillaHabilitada = true;
    AlEditar(v->EdGas, [&](TEdGas &e) {
        lineas = ContarFilasDatos(*e.GridCont);
        rejillaHabilitada = e.GridCont->isEnabled();
        e.BtnBorrar->click();
    });
    // With true the editor is shown and its own button deletes; the first test passes false and
    // queues no user action.
    v->Borrar(true);
    EXPECT_EQ(lineas, 2);
    EXPECT_FALSE(rejillaHabilitada);
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("GASTOS1")).isEmpty())
        << mensajes.textos.join(u'\n').toStdString();
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("CONTENI1")).isEmpty());
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1")).isEmpty());
}
