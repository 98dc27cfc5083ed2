// The windows of invoices, delivery notes and quotes offscreen, opened from the main menu: their
// captions, columns and series, the searches while typing and by a dropped row, the editor they
// drive, the grid menu by its tags with the later commands disabled, the drag rules of the main
// toolbar, "Conmutar facturado", copying and pasting a document with its lines into the same and
// into another company, and the search inside documents' lines and instalments.
#include "documents/vdocumentos.h"

#include "documents/edfap.h"

#include "documentos_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/busqueda_prueba.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/comun/dbfread.h"
#include "tests/comun/dialogo_contado.h"
#include "tests/core/raiz_prueba.h"

#include "core/aplicacion.h"
#include "core/bloqueored.h"
#include "core/controleshint.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/hintdbgrid.h"
#include "core/hintstringgrid.h"
#include "core/reloj.h"
#include "core/seriesdocumentos.h"
#include "frame/buscar.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"

#include "platform/db/faults.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// In the global namespace because gtest finds it through QString's own namespace; failed
// comparisons then print readable text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace docprueba;
using pruebas::DialogoContado;

namespace {

// Indexed by the document kind: 0 invoices, 1 delivery notes, 2 quotes. The order must match the
// td constants.
const char *const kItems[] = {"Ingresos1", "Albaranes1", "Presupuestos1"};

// gtest builds a new one for each test, so a test starts with its own tables, data module and main
// window, and the destructor takes back the global state that the constructor set.
class VDocumentos : public ::testing::Test {
protected:
    VDocumentos()
    {
        // Qt needs its application object before the first widget is created, so this goes ahead
        // of the main window.
        AplicacionDeWidgets();
        // The date matters to the tests: the stored documents use the same day, and the first
        // invoice of an empty company is expected as 2600001, with the 26 of 2026.
        FijarReloj(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
        FicheroIni = raiz_.raiz() + QStringLiteral("/../Quantoria.ini");
        EmpresaCodigo = QStringLiteral("00001");
        Compania(Ninguno);
        // Ending the program becomes a call that does nothing, so it cannot stop the test run; the
        // earlier function is kept for the destructor.
        anteriorFin_ = FijarTerminarPrograma([] {});
        RegistrarDocumentos();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
    }
    ~VDocumentos() override
    {
        // The main window goes while the data module still exists, and the module is freed last of
        // the two.
        vqn_.reset();
        // The services a test installs hold lambdas that capture its locals by reference. Those
        // locals are already gone when this runs, so the services must not stay behind for the
        // next test.
        FijarServiciosDocumentos({});
        FijarTerminarPrograma(anteriorFin_);
        // The global pointer is cleared before the object it points to is freed.
        DM1 = nullptr;
        dm_.reset();
        LiberarTablaRed();
        LiberarReloj();
    }

    // The company folder's tables for the mode (articles, documents, customers), and a data
    // module on it.
    void Compania(Modo m)
    {
        // The previous module is released before the tables are created anew, and the next one is
        // built when they exist. Tests call this again to change mode or company.
        DM1 = nullptr;
        dm_.reset();
        CrearTablas(m);
        for (const char *t : {"CLIENTE", "AGENTE"})
            CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
        dm_ = std::make_unique<TDM1>();
        DM1 = dm_.get();
    }

    // A stored document of the kind with its lines and instalments, its customer and mark.
    static void Documento(int tipo, const QString &numero, const QString &cliente,
                          const QList<Linea> &lineas, const TFilasPlazos &plazos = {},
                          bool facturado = false)
    {
        // The document is stored first with its lines and instalments; the customer and the
        // remaining header fields are not among the arguments here, so they are written into the
        // stored row afterwards.
        Guardar(tipo, numero, QString(), Filas(lineas), plazos);
        db::Table cab;
        cab.open(DirDatos, TablaCabecera(tipo), QStringLiteral("NUMERO"));
        // A number is three characters of series followed by the digits, brought to the key's
        // width of 10: "   25" is 25 in the general series and "B  7" is 7 in series B. A failed
        // ASSERT leaves just this helper, and the test that called it goes on.
        ASSERT_TRUE(cab.findKey({AjustarAncho(numero, 10)}));
        cab.edit();
        cab.fieldByName(QStringLiteral("NOMBREF")).setAsString(cliente);
        cab.fieldByName(QStringLiteral("FORMAPAGO")).setAsString(QStringLiteral("Contado"));
        cab.fieldByName(QStringLiteral("FECHAOPERA")).setAsDate(QDate(2026, 3, 14));
        cab.fieldByName(QStringLiteral("DIRECCIONF")).setAsString(QStringLiteral("Plaza Nueva 3"));
        cab.fieldByName(QStringLiteral("CIUDADF")).setAsString(QStringLiteral("41001 Sevilla"));
        cab.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("J87654321"));
        // Invoices are left out, so the argument has no effect for them.
        if (tipo != tdIngresos)
            cab.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(facturado);
        cab.post();
    }

    // Runs the launcher behind the menu item and then looks for the window it opened, because the
    // launcher reports success but does not hand over the window. Returns null when either step
    // fails, which is why the tests assert the result before using it.
    TVDocumentos *Abrir(int tipo)
    {
        const TLanzador lanzador = Lanzador(QString::fromLatin1(kItems[tipo]));
        EXPECT_TRUE(lanzador.Accion);
        if (!lanzador.Accion || !lanzador.Accion(nullptr))
            return nullptr;
        for (TFicheros *f : VentanasFicheroAbiertas())
            if (auto *v = qobject_cast<TVDocumentos *>(f); v && v->Tipo == tipo)
                return v;
        return nullptr;
    }

    // The current row's number with its series in front and no padding behind, such as "   25".
    static QString Numero(TVDocumentos *v)
    {
        return v->Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    }
    // Walks the window's own table and so moves its current row; a test that needs a certain row
    // afterwards has to position the table again.
    static QStringList Numeros(TVDocumentos *v)
    {
        QStringList r;
        for (v->Tabla.first(); !v->Tabla.eof(); v->Tabla.next())
            r << Numero(v);
        return r;
    }
    // What the user does once the modal editor is up; then it is cancelled if still open.
    static void AlEditar(TEdFAP *ed, std::function<void(TEdFAP &)> accion)
    {
        // Must be called before the action that opens the editor: that action blocks in the modal
        // loop, and it is this loop that fires the timer. The action therefore runs, and its
        // captured locals are filled, before the blocked call returns.
        QTimer::singleShot(0, ed, [ed, accion] {
            ASSERT_TRUE(EsperarHasta([ed] { return ed->isVisible(); }));
            accion(*ed);
            // An action that pressed accept has normally closed the editor already. Otherwise
            // cancelling ends the modal loop, without which the test would hang.
            if (ed->isVisible())
                ed->BtnCancelar->click();
        });
    }
    static bool Soltar(QWidget *destino, const QMimeData *datos)
    {
        // Sends the two events of a drag straight to the widget, with no mouse involved. The drop
        // follows even when the entry was refused; the result tells whether the entry was
        // accepted.
        QDragEnterEvent entra(QPoint(5, 5), Qt::CopyAction, datos, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(destino, &entra);
        QDropEvent suelta(QPointF(5, 5), Qt::CopyAction, datos, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(destino, &suelta);
        return entra.isAccepted();
    }

    // An empty company folder with the mode's tables.
    void CompaniaNueva(Modo m)
    {
        // The constructor has already made tables without sizes or batches. For another mode the
        // module is released, the folder is emptied and the tables are created from nothing.
        DM1 = nullptr;
        dm_.reset();
        QDir(DirDatos).removeRecursively();
        QDir().mkpath(DirDatos);
        Compania(m);
    }
    // The search dialog's search for the text, with the look inside the documents: the numbers
    // it found, without the series.
    static QStringList Buscar(TVBuscar &b, const QString &texto)
    {
        b.CheckBox1->setChecked(false);
        return pruebas::BuscarEnDialogo(b, texto);
    }

    // Declared first and so destroyed last, after the module and the main window that work under
    // this folder.
    RaizDePrueba raiz_;
    std::unique_ptr<TDM1> dm_;
    GuardaLanzadores lanzadores_;
    std::unique_ptr<TVQN> vqn_;
    TFinPrograma anteriorFin_;
};

// One unit of ART1 at 10 with no discount and 21 of VAT. The quantity of 1 is what the stock
// checks below count on.
const QList<Linea> kUna = {{"ART1", "Camisa azul", "", "", "1", "10", "0", "21"}};

TEST_F(VDocumentos, EachWindowOpensFromTheMenuInTheCurrentSeriesWithItsCaptionAndColumns)
{
    // Set before the windows open, because the column titles are made from them: "IGIC 1" and
    // "Recargo 3" are expected further down.
    NombreIVA = QStringLiteral("IGIC");
    NombreRE = QStringLiteral("Recargo");
    const char *const titulos[] = {"Ingresos", "Albaranes", "Presupuestos"};
    const int ayudas[] = {336, 350, 356};
    for (int tipo : {tdIngresos, tdAlbaranes, tdPresupuestos}) {
        SCOPED_TRACE(titulos[tipo]);
        Documento(tipo, QStringLiteral("   25"), QStringLiteral("Zapatería Sol"), kUna);
        // 25 is the beginning of 250, so typing and deleting one digit must move between the two
        // rows. The different customers let the search by name tell them apart, and the document
        // in series B must stay hidden until that series is chosen.
        Documento(tipo, QStringLiteral("   250"), QStringLiteral("Bazar Luna"), kUna);
        Documento(tipo, QStringLiteral("B  7"), QStringLiteral("Bazar Luna"), kUna);
        TVDocumentos *v = Abrir(tipo);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->windowTitle(), QString::fromLatin1(titulos[tipo]));
        EXPECT_EQ(v->property("HelpContext").toInt(), ayudas[tipo]);
        EXPECT_TRUE(v->EsHijaMdi());
        EXPECT_EQ(v->EdFAP->TipoDocumento, tipo);
        EXPECT_EQ(v->Edit2->CampoDrop(), QStringLiteral("NOMBREF"));

        QStringList columnas;
        // Hidden fields are skipped, so the list holds the titles a user sees, in their order.
        for (const TCampoRejilla &c : v->Campos())
            if (c.Visible)
                columnas << c.Titulo;
        const QStringList primeras = {QStringLiteral("Número"), QStringLiteral("Fecha"),
                                      QStringLiteral("Cliente"), QStringLiteral("Dirección"),
                                      QStringLiteral("Ciudad")};
        // Delivery notes and quotes begin with the "S/F" column, which moves the five common ones
        // along by one; invoices do not have it there.
        if (tipo == tdIngresos) {
            EXPECT_EQ(columnas.mid(0, 5), primeras);
        } else {
            EXPECT_EQ(columnas.value(0), QStringLiteral("S/F"));
            EXPECT_EQ(columnas.mid(1, 5), primeras);
        }
        for (const char *t : {"Base 1", "IGIC 1", "Recargo 3", "Exento IGIC", "IGIC incluido",
                              "Dto.", "Retención", "Pendiente", "F. Operación", "IBAN"})
            EXPECT_TRUE(columnas.contains(QString::fromUtf8(t))) << t;
        EXPECT_FALSE(columnas.contains(QStringLiteral("EURO")));

        // The general series shows its own documents; another series its.
        EXPECT_EQ(Numeros(v), (QStringList{QStringLiteral("   25"), QStringLiteral("   250")}));
        EnviarSerie(tipo, QStringLiteral("B  "));
        EXPECT_EQ(Numeros(v), QStringList{QStringLiteral("B  7")});
        // Back to the general series, since the searches below look for its numbers.
        EnviarSerie(tipo, QStringLiteral("   "));

        // By number (the series goes before it) and by customer, while typing.
        v->Edit1->setFocus();
        // Called directly, so the search field is chosen without depending on a focus event
        // arriving offscreen.
        v->EntrarEdit(1);
        v->Edit1->clear();
        Teclear(v->Edit1, QStringLiteral("250"));
        EXPECT_EQ(Numero(v), QStringLiteral("   250"));
        // The text is now "25", and the search must go back to the shorter number instead of
        // staying on 250.
        v->Edit1->backspace();
        EXPECT_EQ(Numero(v), QStringLiteral("   25"));
        v->Edit2->setFocus();
        v->EntrarEdit(2);
        // Lower case finds "Zapatería Sol": the search by customer ignores case and needs just the
        // beginning.
        Teclear(v->Edit2, QStringLiteral("zap"));
        EXPECT_EQ(Numero(v), QStringLiteral("   25"));

        // A row dropped on "Cliente" finds that customer's documents.
        v->Edit1->setFocus();
        v->EntrarEdit(1);
        v->Edit1->clear();
        // The last search left the table on 25. The dragged data is taken from the current row, so
        // the table is moved to 250 first.
        Teclear(v->Edit1, QStringLiteral("250"));
        ASSERT_EQ(Numero(v), QStringLiteral("   250"));
        // The grid hands over a new object that the caller must free.
        std::unique_ptr<QMimeData> fila(v->DBGrid1->DatosArrastre());
        EXPECT_TRUE(Soltar(v->Edit2, fila.get()));
        EXPECT_EQ(v->Edit2->text(), QStringLiteral("Bazar Luna"));
        EXPECT_EQ(v->Tabla.fieldByName(QStringLiteral("NOMBREF")).asString(),
                  QStringLiteral("Bazar Luna"));
        ::Guardar(vqn_.get(),
                  QStringLiteral("vdocumentos_") + QString::fromLatin1(titulos[tipo]).toLower());
    }
}

// The three commands open the same modal editor. Each opening is noted and then cancelled, so the
// stored table must come out unchanged.
TEST_F(VDocumentos, InsertModifyAndDeleteReachTheKindsEditor)
{
    pruebas::CapturaMensajes mensajes;
    Documento(tdAlbaranes, QStringLiteral("   3"), QStringLiteral("Bazar Luna"), kUna);
    TVDocumentos *v = Abrir(tdAlbaranes);
    ASSERT_TRUE(v);
    QStringList vistos;
    // Notes the title and the number and leaves the editor open; the helper then cancels it.
    const auto ver = [&](TEdFAP &e) {
        vistos << e.windowTitle() + u':' + e.EditNUMERO->text().trimmed();
    };
    // One call serves one opening, so it is repeated before each command.
    AlEditar(v->EdFAP, ver);
    v->Insertar();
    AlEditar(v->EdFAP, ver);
    v->Modificar();
    AlEditar(v->EdFAP, ver);
    // With true the document is shown in the editor before it is deleted, and cancelling there
    // keeps it.
    v->Borrar(true);
    ASSERT_EQ(vistos.size(), 3) << mensajes.textos.join(u'\n').toStdString();
    // A new document is offered the number after the highest stored one, 3 + 1 = 4; the other two
    // commands show the current row, 3.
    EXPECT_EQ(vistos[0], QStringLiteral("Edición de Albaranes:4"));
    EXPECT_EQ(vistos[1], QStringLiteral("Edición de Albaranes:3"));
    EXPECT_EQ(vistos[2], QStringLiteral("Edición de Albaranes:3"));
    EXPECT_EQ(dbfread::Leer(DirDatos, QStringLiteral("ALBARAN1")).size(), 1) << "all cancelled";
}

// "Cortar" copies the row and deletes it without the delete view: a document goes with its lines
// and instalments, and its stock comes back, as from the editor's "Borrar".
TEST_F(VDocumentos, ADeleteWithoutTheViewTakesTheLinesAndInstalmentsWithTheDocument)
{
    pruebas::CapturaMensajes mensajes;
    // Read from the file on disk and not through the window's tables, so it shows what was really
    // written. Without an ART1 row it gives -1.
    const auto stock = [] {
        for (const QJsonValue &f : dbfread::Leer(DirDatos, QStringLiteral("ARTICULO")))
            if (f.toObject().value(QStringLiteral("CODIGO")).toString() == QLatin1String("ART1"))
                return f.toObject().value(QStringLiteral("STOCK")).toDouble();
        return -1.0;
    };
    const double antes = stock();
    Documento(tdIngresos, QStringLiteral("   5"), QStringLiteral("Bazar Luna"), kUna);
    // Storing the invoice takes its one unit; without this check the return of the stock at the
    // end would prove nothing.
    ASSERT_EQ(stock(), antes - 1);
    TVDocumentos *v = Abrir(tdIngresos);
    ASSERT_TRUE(v);
    v->Tabla.first();
    v->Borrar(false);
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("INGRESO1")).isEmpty())
        << mensajes.textos.join(u'\n').toStdString();
    // The table held this document's lines alone, so any row left would be an orphan.
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("CONTENI1")).isEmpty());
    EXPECT_TRUE(dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1")).isEmpty());
    EXPECT_EQ(stock(), antes);
}

TEST_F(VDocumentos, TheGridMenuFollowsItsTagsAndLaterCommandsStayDisabled)
{
    // One pending and one invoiced note: the menu and the drag rules depend on the mark of the
    // current row.
    Documento(tdAlbaranes, QStringLiteral("   1"), QStringLiteral("Uno"), kUna, {}, false);
    Documento(tdAlbaranes, QStringLiteral("   2"), QStringLiteral("Dos"), kUna, {}, true);
    TVDocumentos *ing = Abrir(tdIngresos);
    TVDocumentos *alb = Abrir(tdAlbaranes);
    ASSERT_TRUE(ing && alb);
    QStringList textos;
    for (QAction *a : ing->PopupMenu1->actions())
        textos << a->text();
    EXPECT_FALSE(textos.contains(QStringLiteral("Enviar por correo-e")));
    // Starts one place before "Listado..." to take in the separator, whose text is empty.
    EXPECT_EQ(
        textos.mid(textos.indexOf(QStringLiteral("Listado...")) - 1),
        (QStringList{QString(), QStringLiteral("Listado..."), QStringLiteral("Imprimir duplicado"),
                     QStringLiteral("Abonar..."), QStringLiteral("Estadística..."), QString(),
                     QStringLiteral("Guardar como PDF..."), QStringLiteral("Configurar...")}));

    // The menu is refreshed first, as when it is opened, because that is when the items are
    // enabled or disabled for the current row. Separators and items without a tag are left out.
    const auto habilitados = [](TVDocumentos *v) {
        v->MenuPopup();
        QStringList r;
        for (QAction *a : v->PopupMenu1->actions())
            if (!a->isSeparator() && a->isEnabled() && a->data().isValid())
                r << a->text();
        return r;
    };
    // No service installed: an empty invoices table, a pending and an invoiced delivery note.
    EXPECT_EQ(habilitados(ing), QStringList{});
    // Switching the mark needs no service, so it is the one command left for a pending note.
    ASSERT_TRUE(alb->Tabla.findKey({AjustarAncho(QStringLiteral("   1"), 10)}));
    EXPECT_EQ(habilitados(alb), QStringList{QStringLiteral("Conmutar facturado")});
    vqn_->PrimeraEmpresaAbierta();
    // Activating the window is what sets the toolbar buttons for it, so it is called again after
    // each change of services or menus.
    alb->Activada();
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(vqn_->BotonHerramientas(i)->isEnabled()) << i;
    // A button that is disabled must refuse a dropped row as well as a click.
    std::unique_ptr<QMimeData> fila(alb->DBGrid1->DatosArrastre());
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(alb->AceptaArrastre(fila.get(), i)) << "disabled button " << i;

    // With the services of the later units every command is there, by its tag.
    QStringList llamadas;
    TServiciosDocumentos s;
    s.Listado = [&](int t, const QString &c) {
        llamadas << QStringLiteral("L%1 %2").arg(t).arg(c);
    };
    s.ImprimirDuplicado = [&](int t, const QString &n, bool) {
        llamadas << QStringLiteral("D%1 %2").arg(t).arg(n);
    };
    s.GuardarPDF = [&](int, const QString &) {};
    // Captured by reference and asked again when the menu opens, so changing it below needs no new
    // installation of the services.
    bool paginado = true;
    s.FormatoPaginado = [&](int) { return paginado; };
    s.Configurar = [&](int t) { llamadas << QStringLiteral("C%1").arg(t); };
    s.Abonar = [&](const QString &n) { llamadas << QStringLiteral("A ") + n; };
    s.Estadistica = [&](int tipo) { llamadas << QStringLiteral("E%1").arg(tipo); };
    s.Facturar = [&](int t, const QString &n) {
        llamadas << QStringLiteral("F%1 %2").arg(t).arg(n);
    };
    s.NombreFormato = [](int t) { return QStringLiteral("Formato%1.fmt").arg(t); };
    FijarServiciosDocumentos(s);
    const QStringList todos = {
        QStringLiteral("Conmutar facturado"),  QStringLiteral("Listado..."),
        QStringLiteral("Imprimir duplicado"),  QStringLiteral("Facturar..."),
        QStringLiteral("Guardar como PDF..."), QStringLiteral("Configurar...")};
    EXPECT_EQ(habilitados(alb), todos);
    // A format without pages cannot be saved as PDF, even though the service for it is installed.
    paginado = false;
    EXPECT_FALSE(habilitados(alb).contains(QStringLiteral("Guardar como PDF...")))
        << "a text e-mail format";
    paginado = true;
    ASSERT_TRUE(alb->Tabla.findKey({AjustarAncho(QStringLiteral("   2"), 10)}));
    EXPECT_FALSE(habilitados(alb).contains(QStringLiteral("Facturar..."))) << "invoiced";
    // The invoices table has no rows, so the commands that act on a row stay disabled although
    // their services exist.
    EXPECT_EQ(habilitados(ing), (QStringList{QStringLiteral("Configurar...")}))
        << "an empty table: tag 1 only";

    alb->Activada();
    EXPECT_EQ(vqn_->BotonHerramientas(1)->toolTip(),
              QStringLiteral("Imprimir con \"Formato1.fmt\""));
    EXPECT_EQ(vqn_->BotonHerramientas(5)->toolTip(), QStringLiteral("Configurar \"Formato1.fmt\""));
    for (int i : {0, 1, 5})
        EXPECT_TRUE(vqn_->BotonHerramientas(i)->isEnabled()) << i;
    EXPECT_FALSE(vqn_->BotonHerramientas(2)->isEnabled()) << "no e-mail";
    EXPECT_FALSE(vqn_->BotonHerramientas(3)->isEnabled()) << "no conversion yet";
    EXPECT_FALSE(vqn_->BotonHerramientas(4)->isEnabled()) << "delivery notes have no statistics";
    // Leaving the window puts the plain hints back, without the name of its format.
    alb->Desactivada();
    EXPECT_EQ(vqn_->BotonHerramientas(1)->toolTip(), QStringLiteral("Imprimir"));
    EXPECT_EQ(vqn_->BotonHerramientas(5)->toolTip(), QStringLiteral("Configurar"));

    // The drag rules: button 3 once its main item exists, only rows not invoiced; never 5.
    int conversiones = 0;
    // The dialog must be registered first, the menus rebuilt next and the window activated last;
    // button 3 is enabled when the window finds the new item in the main menu. The dialog stands
    // in for the real one and counts its uses.
    RegistrarDialogo(QStringLiteral("ConAlb1"),
                     [&](QWidget *p) { return new DialogoContado(p, conversiones); });
    vqn_->ActualizarMenus();
    alb->Activada();
    EXPECT_TRUE(vqn_->BotonHerramientas(3)->isEnabled());
    // The current row is still note 2, the invoiced one. The data keeps the row it was taken from,
    // so a second object is made after moving to note 1.
    std::unique_ptr<QMimeData> facturada(alb->DBGrid1->DatosArrastre());
    EXPECT_FALSE(alb->AceptaArrastre(facturada.get(), 3)) << "an invoiced row";
    ASSERT_TRUE(alb->Tabla.findKey({AjustarAncho(QStringLiteral("   1"), 10)}));
    std::unique_ptr<QMimeData> pendiente(alb->DBGrid1->DatosArrastre());
    EXPECT_TRUE(alb->AceptaArrastre(pendiente.get(), 3));
    EXPECT_FALSE(alb->AceptaArrastre(pendiente.get(), 5));
    EXPECT_TRUE(alb->AceptaArrastre(pendiente.get(), 0));
    // A row from another grid of the same class is refused: the kind of data is not enough, it has
    // to come from this window's grid.
    THintDBGrid otra;
    std::unique_ptr<QMimeData> ajena(otra.DatosArrastre());
    EXPECT_FALSE(alb->AceptaArrastre(ajena.get(), 3)) << "only from its own grid";
    // Dropping a row and clicking a button do different things. The row on button 3 invoices that
    // note, on 0 lists its customer and on 1 prints its duplicate, while the click on 3 opens the
    // conversion dialog. Hence three calls in this order and a count of 1.
    alb->SoltarEnBoton(pendiente.get(), 3);
    alb->SoltarEnBoton(pendiente.get(), 0);
    alb->SoltarEnBoton(pendiente.get(), 1);
    alb->BotonPrincipal(3);
    EXPECT_EQ(conversiones, 1);
    EXPECT_EQ(llamadas, (QStringList{QStringLiteral("F1    1"), QStringLiteral("L1 Uno"),
                                     QStringLiteral("D1    1")}));

    // Invoices: statistics on button 4 by click only; a row on button 3 credits it.
    Documento(tdIngresos, QStringLiteral("   9"), QStringLiteral("Nueve"), kUna);
    int abonos = 0;
    RegistrarDialogo(QStringLiteral("Abono1"),
                     [&](QWidget *p) { return new DialogoContado(p, abonos); });
    vqn_->ActualizarMenus();
    // The invoice was stored after this window was opened, so its table has to be read again.
    ing->Actualizar();
    ing->Tabla.first();
    ing->Activada();
    EXPECT_TRUE(vqn_->BotonHerramientas(4)->isEnabled());
    std::unique_ptr<QMimeData> factura(ing->DBGrid1->DatosArrastre());
    EXPECT_FALSE(ing->AceptaArrastre(factura.get(), 4));
    EXPECT_FALSE(ing->AceptaArrastre(factura.get(), 5));
    EXPECT_TRUE(ing->AceptaArrastre(factura.get(), 3));
    // Drops the delivery notes' calls, so the list below holds the invoice's alone.
    llamadas.clear();
    // The row on button 3 credits invoice "   9" through the service, and the click on 4 asks for
    // the statistics of kind 0.
    ing->SoltarEnBoton(factura.get(), 3);
    ing->BotonPrincipal(4);
    EXPECT_EQ(llamadas, (QStringList{QStringLiteral("A    9"), QStringLiteral("E0")}));
}

TEST_F(VDocumentos, AFormatChangeRefreshesTheHintsOfItsOwnKindOnly)
{
    // The format's name is captured by reference: a new value shows in the hints once the window
    // asks for it again.
    QString nombre = QStringLiteral("Primero");
    TServiciosDocumentos s;
    // Empty, but installed: the hints under test belong to the print and configure buttons.
    s.ImprimirDuplicado = [](int, const QString &, bool) {};
    s.Configurar = [](int) {};
    s.NombreFormato = [&](int t) { return nombre + QString::number(t) + QStringLiteral(".fmt"); };
    FijarServiciosDocumentos(s);
    TVDocumentos *alb = Abrir(tdAlbaranes);
    ASSERT_TRUE(alb);
    alb->Activada();
    ASSERT_EQ(vqn_->FicheroActivo(), alb);
    const auto pistas = [&] {
        return QStringList{vqn_->BotonHerramientas(1)->toolTip(),
                           vqn_->BotonHerramientas(5)->toolTip()};
    };
    const QStringList antes = {QStringLiteral("Imprimir con \"Primero1.fmt\""),
                               QStringLiteral("Configurar \"Primero1.fmt\"")};
    EXPECT_EQ(pistas(), antes);
    nombre = QStringLiteral("Segundo");
    // By now the service already answers "Segundo", so hints that still say "Primero" show that
    // the window did not ask again for another kind.
    for (int otro : {0, 2, 3, 4}) {
        emit Aplicacion().formatoCambiado(otro);
        EXPECT_EQ(pistas(), antes) << "printer " << otro;
    }
    emit Aplicacion().formatoCambiado(1);
    EXPECT_EQ(pistas(), (QStringList{QStringLiteral("Imprimir con \"Segundo1.fmt\""),
                                     QStringLiteral("Configurar \"Segundo1.fmt\"")}));
}

TEST_F(VDocumentos, ConmutarFacturadoFromTheMenuShowsTheStoredMarkAlsoAfterAFailure)
{
    Documento(tdAlbaranes, QStringLiteral("   1"), QStringLiteral("Uno"), kUna);
    TVDocumentos *v = Abrir(tdAlbaranes);
    ASSERT_TRUE(v);
    v->Tabla.first();
    // Read from the window's current row; the file is read separately below, and both must agree.
    const auto marca = [v] {
        return v->Tabla.fieldByName(QStringLiteral("FACTURADO")).asBoolean();
    };
    const auto stock = [] {
        return dbfread::Leer(DirDatos, QStringLiteral("ARTICULO"))[0]
            .toObject()
            .value(QStringLiteral("STOCK"))
            .toDouble();
    };
    const double antes = stock();
    {
        pruebas::CapturaMensajes mensajes;
        // Write failures last as long as this object. The block ends before the second try, which
        // then runs normally.
        db::WriteFault averia(1);
        // Refreshes the menu first, since a disabled action ignores its trigger.
        v->MenuPopup();
        v->ConmutarFacturado1->trigger();
        EXPECT_EQ(mensajes.textos.size(), 1) << "the failure is shown";
    }
    // After the failure neither the row on screen, the file nor the stock may show half of the
    // change.
    EXPECT_FALSE(marca());
    EXPECT_FALSE(dbfread::Leer(DirDatos, QStringLiteral("ALBARAN1"))[0]
                     .toObject()
                     .value(QStringLiteral("FACTURADO"))
                     .toBool());
    EXPECT_EQ(stock(), antes);
    v->ConmutarFacturado1->trigger();
    EXPECT_TRUE(marca());
    // Marking the note as invoiced gives back the one unit it had taken.
    EXPECT_EQ(stock(), antes + 1);
}

// An invoice with size-and-colour lines copied, and pasted into the same company and into another:
// the editor opens on the series' next number with those lines; stored, header and lines are as
// pasted and the instalments and stock follow them; cancelled, nothing is written.
TEST_F(VDocumentos, APastedInvoiceOpensItsEditorOnTheNextNumberWithItsLines)
{
    pruebas::CapturaMensajes mensajes;
    raiz_.FijarActividad(0);
    // The module is released before its folder is removed, and the tables are then made with size
    // and colour columns, which the lines below need.
    DM1 = nullptr;
    dm_.reset();
    QDir(DirDatos).removeRecursively();
    QDir().mkpath(DirDatos);
    Compania(Tallas);
    // Different quantities, 2 and 1, so the stock of each article shows which line was counted.
    const QList<Linea> lineas = {
        {"ART1", "Camisa roja M", "M", "0FF0000", "2", "10", "0", "21"},
        {"ART2", "Pantalón azul XL", "XL", "00000FF", "1", "30", "0", "21"}};
    Documento(tdIngresos, QStringLiteral("   7"), QStringLiteral("Bazar Luna"), lineas);
    TVDocumentos *v = Abrir(tdIngresos);
    ASSERT_TRUE(v);
    v->Tabla.first();
    v->Copiar();
    // The lines travel in the clipboard with the header, which is what lets them be pasted into a
    // company that does not have the invoice.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("CONTENIDO=")));

    const auto stock = [](const char *codigo) {
        for (const QJsonValue &f : dbfread::Leer(DirDatos, QStringLiteral("ARTICULO")))
            if (f.toObject().value(QStringLiteral("CODIGO")).toString() == QLatin1String(codigo))
                return f.toObject().value(QStringLiteral("STOCK")).toDouble();
        return -1.0;
    };
    // Opens the editor, reads its number and its lines, then accepts or cancels. With an empty
    // expected number it opens the copied invoice itself, number 7, to get the lines that the
    // pasted ones are compared with.
    const auto pegar = [&](bool aceptar, const QString &esperado) -> QStringList {
        QStringList grid;
        QString numero;
        AlEditar(v->EdFAP, [&](TEdFAP &e) {
            numero = e.EditNUMERO->text().trimmed();
            // Row 0 and column 0 are skipped, so the cells run from the code to the VAT.
            for (int f = 1; f < e.GridCont->RowCount(); ++f) {
                QStringList celdas;
                for (int c = 1; c <= ColIVA; ++c)
                    celdas << e.GridCont->Cells(c, f).trimmed();
                grid << celdas.join(u'|');
            }
            if (aceptar)
                e.BtnAceptar->click();
        });
        if (esperado.isEmpty())
            v->Modificar(); // the copied invoice as its editor shows it
        else
            v->Pegar(true);
        EXPECT_EQ(numero, esperado.isEmpty() ? QStringLiteral("7") : esperado);
        return grid;
    };

    const QStringList original = pegar(false, QString());
    ASSERT_EQ(original.size(), 2);
    EXPECT_TRUE(original[0].startsWith(QStringLiteral("ART1|Camisa roja M|")));

    // Cancelled: nothing written.
    const QJsonArray antes = dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"));
    // The number 8 is offered but not used up: the next paste, which is accepted, gets 8 again.
    EXPECT_EQ(pegar(false, QStringLiteral("8")), original);
    EXPECT_EQ(dbfread::Leer(DirDatos, QStringLiteral("INGRESO1")).size(), 1);
    EXPECT_EQ(dbfread::Leer(DirDatos, QStringLiteral("CONTENI1")), antes);

    // Stored in the same company.
    const double art1 = stock("ART1");
    EXPECT_EQ(pegar(true, QStringLiteral("8")), original);
    ASSERT_EQ(dbfread::Leer(DirDatos, QStringLiteral("INGRESO1")).size(), 2)
        << mensajes.textos.join(u'\n').toStdString();
    const auto lineasDe = [](const QString &rfalin) {
        QStringList r;
        for (const QJsonValue &f : dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"))) {
            const QJsonObject o = f.toObject();
            // The reference begins with the letter, the series and the number. The blank after the
            // 8 in "F   8 " keeps the lines of a number such as 80 from matching.
            if (o.value(QStringLiteral("RFALIN")).toString().startsWith(rfalin))
                r << o.value(QStringLiteral("CODIGO")).toString() + u'|' +
                         o.value(QStringLiteral("CONCEPTO")).toString() + u'|' +
                         o.value(QStringLiteral("CTC")).toString() + u'|' +
                         QString::number(o.value(QStringLiteral("CANTIDAD")).toDouble()) + u'|' +
                         (o.value(QStringLiteral("VALESTOCK")).toBool() ? u'S' : u'N');
        }
        return r;
    };
    EXPECT_EQ(lineasDe(QStringLiteral("F   8 ")), lineasDe(QStringLiteral("F   7 ")));
    EXPECT_EQ(lineasDe(QStringLiteral("F   8 ")).size(), 2);
    // The pasted line of ART1 has a quantity of 2.
    EXPECT_EQ(stock("ART1"), art1 - 2);
    const QJsonArray cab = dbfread::Leer(DirDatos, QStringLiteral("INGRESO1"));
    EXPECT_EQ(cab[1].toObject().value(QStringLiteral("NOMBREF")).toString(),
              QStringLiteral("Bazar Luna"));
    int plazos = 0;
    for (const QJsonValue &f : dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1")))
        plazos += f.toObject()
                      .value(QStringLiteral("REFERENCIA"))
                      .toString()
                      .startsWith(QStringLiteral("F   8"));
    EXPECT_GT(plazos, 0) << "the instalments follow the pasted document";

    // Read now, because the helper reads the current company's folder and that changes on the next
    // line.
    const QStringList copiadas = lineasDe(QStringLiteral("F   7 "));
    // Into another company, whose first invoice takes the year's first number.
    DirDatos = DirRed + QStringLiteral("00002/");
    QDir().mkpath(DirDatos);
    // The new company's tables and module must exist before the open windows are moved over to
    // them.
    Compania(Tallas);
    EmpresaCodigo = QStringLiteral("00002");
    // Takes the code of the company being left; the new one is already in the global.
    CambiarEmpresaVentanas(QStringLiteral("00001"));
    ASSERT_TRUE(v->Tabla.isEmpty());
    EXPECT_EQ(pegar(true, QStringLiteral("2600001")), original);
    EXPECT_EQ(dbfread::Leer(DirDatos, QStringLiteral("INGRESO1")).size(), 1)
        << mensajes.textos.join(u'\n').toStdString();
    // No blank at the end this time: three characters of series and seven digits fill the ten of
    // the number.
    EXPECT_EQ(lineasDe(QStringLiteral("F   2600001")), copiadas);
    // ART2 starts with 5 in the newly created tables, and the pasted line takes 1.
    EXPECT_EQ(stock("ART2"), 5 - 1);
}

// The search dialog over every field also looks in each document's lines and instalments: by a
// line's description, its size or colour, an instalment's concept; number 25 never answers for
// the lines of 250.
TEST_F(VDocumentos, TheSearchFindsDocumentsByTheirLinesAndInstalments)
{
    CompaniaNueva(Tallas);
    // The numbers 25 and 250 share their beginning, so a lookup of lines by number without its
    // full width would mix them up. Only 25 is given an instalment text.
    Documento(tdIngresos, QStringLiteral("   25"), QStringLiteral("Uno"),
              {{"ART1", "Camisa de lino", "L", "0FF0000", "1", "10", "0", "21"}},
              {{QStringLiteral("X"), QStringLiteral("14/03/2026"),
                QStringLiteral("Señal del taller"), QStringLiteral("5")}});
    Documento(tdIngresos, QStringLiteral("   250"), QStringLiteral("Dos"),
              {{"ART2", "Pantalón de pana", "XL", "00000FF", "1", "30", "0", "21"}});
    // One capture for all the searches below, so the single message at the end shows that those
    // with a result gave none.
    pruebas::CapturaMensajes mensajes;
    TVDocumentos *v = Abrir(tdIngresos);
    ASSERT_TRUE(v);
    TVBuscar b(vqn_.get());
    b.Preparar(*v);
    const auto buscar = [&](const QString &texto) { return Buscar(b, texto); };
    EXPECT_EQ(buscar(QStringLiteral("lino")), QStringList{QStringLiteral("25")});
    EXPECT_EQ(buscar(QStringLiteral("pana")), QStringList{QStringLiteral("250")});
    // The colour is stored as "00000FF": the search inside the lines ignores case.
    EXPECT_EQ(buscar(QStringLiteral("00000ff")), QStringList{QStringLiteral("250")});
    EXPECT_EQ(buscar(QStringLiteral("taller")), QStringList{QStringLiteral("25")});
    EXPECT_EQ(buscar(QStringLiteral("ninguna")), QStringList{});
    EXPECT_EQ(mensajes.textos, QStringList{TVBuscar::TextoNoHallado});
}

TEST_F(VDocumentos, TheSearchFindsADocumentByALinesBatch)
{
    // With batches the lines keep a batch and an expiry where the sizes test keeps size and
    // colour, so the same search must look at other contents.
    CompaniaNueva(Lotes);
    Documento(tdAlbaranes, QStringLiteral("   25"), QStringLiteral("Uno"),
              {{"ART1", "Camisa", "L2", "01/06/2030", "1", "10", "0", "21"}});
    Documento(tdAlbaranes, QStringLiteral("   250"), QStringLiteral("Dos"),
              {{"ART2", "Pantalón", "B7", "01/01/2031", "1", "30", "0", "21"}});
    TVDocumentos *v = Abrir(tdAlbaranes);
    ASSERT_TRUE(v);
    TVBuscar b(vqn_.get());
    b.Preparar(*v);
    // The batch is stored as "B7" and found in lower case.
    EXPECT_EQ(Buscar(b, QStringLiteral("b7")), QStringList{QStringLiteral("250")});
    EXPECT_EQ(Buscar(b, QStringLiteral("L2")), QStringList{QStringLiteral("25")});
}

} // namespace

TEST_F(VDocumentos, WithTheEMailModuleEnviarPorCorreoEAndButtonTwoEMailTheRow)
{
    // Set before the window opens, so that its menu has the item when it is read below.
    RutaDorizev = raiz_.raiz() + QStringLiteral("/../Dorizev/");
    Documento(tdIngresos, QStringLiteral("   9"), QStringLiteral("Nueve"), kUna);
    TVDocumentos *ing = Abrir(tdIngresos);
    ASSERT_TRUE(ing);
    QStringList textos;
    for (QAction *a : ing->PopupMenu1->actions())
        textos << a->text();
    const qsizetype duplicado = textos.indexOf(QStringLiteral("Imprimir duplicado"));
    // Without this a missing item would give -1, and the check below would look at the first item
    // of the menu.
    ASSERT_GE(duplicado, 0);
    EXPECT_EQ(textos.value(duplicado + 1), QStringLiteral("Enviar por correo-e"));
    ing->Tabla.first();
    ing->MenuPopup();
    // The module's path brings the item into the menu; a service to send with is needed as well
    // before it is enabled.
    EXPECT_FALSE(ing->Enviar1->isEnabled()) << "nothing installed to send it";
    vqn_->PrimeraEmpresaAbierta();
    ing->Activada();
    EXPECT_FALSE(vqn_->BotonHerramientas(2)->isEnabled());

    QStringList llamadas;
    TServiciosDocumentos s;
    s.EnviarCorreo = [&](int t, const QString &n, bool euros) {
        llamadas << QStringLiteral("M%1 %2 %3").arg(t).arg(n).arg(euros);
    };
    FijarServiciosDocumentos(s);
    ing->MenuPopup();
    EXPECT_TRUE(ing->Enviar1->isEnabled());
    // Installing the service does not touch the toolbar by itself here; activating the window
    // again sets button 2.
    ing->Activada();
    EXPECT_TRUE(vqn_->BotonHerramientas(2)->isEnabled());
    ing->Enviar1->trigger();
    vqn_->BotonHerramientas(2)->click();
    // The menu item and the button each make one call, and both send kind 0, number "   9" and
    // true for the last argument.
    EXPECT_EQ(llamadas, (QStringList(2, QStringLiteral("M0    9 1"))));

    // Without the module the item is not there and the button does nothing.
    RutaDorizev.clear();
    ing->Activada();
    EXPECT_FALSE(vqn_->BotonHerramientas(2)->isEnabled());
    // Called directly, since a disabled button ignores clicks: the command itself must also check
    // for the module.
    ing->BotonPrincipal(2);
    EXPECT_EQ(llamadas.size(), 2);
}
