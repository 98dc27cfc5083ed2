// The orders browse on a small company with its document printers: opened from the main menu's
// "Pedidos1"; its columns and the "S/F" dot; orders typed through its editor, received, switched
// invoiced from the grid menu and deleted, their stock read back by python3-dbfread; its menu,
// main-toolbar buttons, drags and hints; printing from the grid; a pasted order.
#include "documents/pedidos.h"

#include "documents/edpedidos.h"
#include "documents/vdocumentos.h"
#include "documents/correodocumentos.h"

#include "documentos_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/dbfread.h"
#include "tests/comun/dialogo_contado.h"
#include "tests/output/impresor_prueba.h"
#include "tests/platform/mail/ventanas_prueba.h"

#include "core/aplicacion.h"
#include "core/controleshint.h"
#include "core/estado.h"
#include "core/hintdbgrid.h"
#include "core/hintstringgrid.h"
#include "core/toolbuttonmenu.h"
#include "core/reloj.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "output/confdorizev.h"
#include "output/guardarpdf.h"
#include "output/impresor.h"
#include "output/prgce.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// GoogleTest finds this overload through argument-dependent lookup. QString lives in the global
// namespace, so the function has to stay there too and not in the anonymous namespace below. It
// also prints the elements when two QStringLists differ.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace docprueba;

namespace {

const QString kProveedor = QStringLiteral("Proveedor Siete S.L.");

// Gives each test its own temporary company, a fixed clock, a registered orders browse and a main
// window. The static helpers drive the windows as a user would, then read the results straight
// from the DBF files. A test therefore checks what was stored and not what a window still holds in
// memory.
class VPedidos : public ::testing::Test {
protected:
    // The clock is fixed before the company is made. The pasted-order test expects number 2600002,
    // whose first two digits are those of this year. The format file is written before
    // ReiniciarFormato, so that the printer starts from a file that already exists.
    VPedidos()
    {
        FijarReloj(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
        e_ = std::make_unique<impprueba::EmpresaImpresion>();
        FicheroIni = ini_.filePath(QStringLiteral("Quantoria.ini"));
        OpcionesDM.AvisarFormatos = false;
        OpcionesDM.PagoPendientePorOmision[tdPedidos] = true;
        // A one-page order format: its number at the top.
        e_->Formato(QFileInfo(ImpresorD()->RutaFormato()).fileName(),
                    QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\nPapel=9\n"
                                   "[Banda0]\nAlto=20\n[Objeto1]\nBanda=0\nTipo=2\n"
                                   "Campo=F>NUMERO\nPosX=10\nPosY=5\nTamX=40\nTamY=5\n"));
        ImpresorD()->ReiniciarFormato(false);
        // Replaces the routine that ends the program with one that does nothing, so a test cannot
        // close the process. The previous routine is kept and the destructor puts it back.
        anteriorFin_ = FijarTerminarPrograma([] {});
        RegistrarPedidos();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
    }
    // The main window goes first, while the company and the services still exist. Then the
    // services are emptied, which also drops lambdas that captured a test's local variables. The
    // clock is released last, and the temporary folder goes after this body, since ini_ is the
    // first member declared.
    ~VPedidos() override
    {
        vqn_.reset();
        FijarServiciosDocumentos({});
        FijarTerminarPrograma(anteriorFin_);
        e_.reset();
        LiberarReloj();
    }

    // Opens the browse through the launcher registered under the menu's name, so the registration
    // is tested as well. Returns nullptr when there is no launcher or it reports failure, so
    // callers must check the result before using it.
    TVPedidos *Abrir()
    {
        const TLanzador lanzador = Lanzador(QStringLiteral("Pedidos1"));
        EXPECT_TRUE(lanzador.Accion);
        if (!lanzador.Accion || !lanzador.Accion(nullptr))
            return nullptr;
        return VentanaPedidos();
    }
    // Call this before the code that opens the editor. The zero timer fires from the event loop
    // that runs while the editor is open, waits until the window shows, and then performs the
    // action. With ed as the timer's context, nothing fires if the editor is destroyed first.
    static void AlEditar(TEdPed *ed, std::function<void(TEdPed &)> accion)
    {
        QTimer::singleShot(0, ed, [ed, accion] {
            ASSERT_TRUE(EsperarHasta([ed] { return ed->isVisible(); }));
            accion(*ed);
            // If the action left the editor open, for example because accepting was refused, it is
            // cancelled here. Otherwise the call that opened it would not return and the test
            // would hang.
            if (ed->isVisible())
                ed->BtnCancelar->click();
        });
    }
    // An order typed through the window's editor, received or not; its number.
    static QString Escribir(TVPedidos *v, const QList<Linea> &lineas, bool recibido)
    {
        QString numero;
        AlEditar(v->EdPed, [&](TEdPed &e) {
            e.Tabla.fieldByName(QStringLiteral("NOMBREF")).setAsString(kProveedor);
            e.Tabla.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("B77777777"));
            e.PonerFilas(Filas(lineas));
            e.Calcula();
            // click() emits clicked as a user's click does, which setChecked() would not. It
            // toggles the box, so this relies on a new order starting as not received.
            if (recibido)
                e.CheckRECIB->click();
            // With zero copies, accepting the order sends nothing to the printer. The e-mail test
            // depends on it, since it expects the job list to be empty after typing an order.
            e.EditCopias->setValue(0);
            // Read before accepting, while the editor still holds this order. The value keeps its
            // leading spaces, as the key search and the line prefixes need.
            numero = e.Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
            e.BtnAceptar->click();
        });
        // The action prepared above runs inside this call, so numero is already filled when it
        // returns. The same fact makes it valid for the action to capture local variables by
        // reference.
        v->Insertar();
        return numero;
    }
    // Refreshes before searching, so that orders just stored through the editor are found. The
    // ASSERT leaves only this function, so the calling test goes on after a failed search.
    static void Ir(TVPedidos *v, const QString &numero)
    {
        v->Tabla.refresh();
        ASSERT_TRUE(v->Tabla.findKey({numero}));
    }
    // Reads the stock from the file on disk, not through the browse's table. An article that is
    // not found gives -1. The tests compare differences from a starting value, so they don't
    // depend on the initial stock.
    static double Stock(const char *codigo)
    {
        for (const QJsonValue &a : dbfread::Leer(DirDatos, QStringLiteral("ARTICULO")))
            if (a.toObject().value(QStringLiteral("CODIGO")).toString() ==
                QString::fromLatin1(codigo))
                return a.toObject().value(QStringLiteral("STOCK")).toDouble();
        return -1;
    }
    // Returns the order's stored header, or an empty object when there is none, which is how the
    // deletion steps check that it has gone. The number read is adjusted to 10 characters before
    // comparing, because the program's own numbers carry leading spaces.
    static QJsonObject Cabecera(const QString &numero)
    {
        for (const QJsonValue &v : dbfread::Leer(DirDatos, QStringLiteral("PEDIDOS1")))
            if (AjustarAncho(v.toObject().value(QStringLiteral("NUMERO")).toString(), 10) == numero)
                return v.toObject();
        return {};
    }
    // Returns one text per stored line whose RFALIN begins with the prefix, in file order, such as
    // "ART1|Camisa|4|S". Callers pass the letter D followed by the 10-character number. The final
    // letter is S or N for VALESTOCK, so l.back() is enough to read the mark.
    static QStringList LineasDe(const QString &prefijo)
    {
        QStringList r;
        for (const QJsonValue &f : dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"))) {
            const QJsonObject o = f.toObject();
            if (o.value(QStringLiteral("RFALIN")).toString().startsWith(prefijo))
                r << o.value(QStringLiteral("CODIGO")).toString() + u'|' +
                         o.value(QStringLiteral("CONCEPTO")).toString() + u'|' +
                         QString::number(o.value(QStringLiteral("CANTIDAD")).toDouble()) + u'|' +
                         (o.value(QStringLiteral("VALESTOCK")).toBool() ? u'S' : u'N');
        }
        return r;
    }
    // Runs MenuPopup first, because that is where the entries are enabled or disabled for the
    // current row. Separators and actions that carry no data are left out of the result.
    static QStringList Habilitados(TVPedidos *v)
    {
        v->MenuPopup();
        QStringList r;
        for (QAction *a : v->PopupMenu1->actions())
            if (!a->isSeparator() && a->isEnabled() && a->data().isValid())
                r << a->text();
        return r;
    }

    QTemporaryDir ini_;
    std::unique_ptr<impprueba::EmpresaImpresion> e_;
    GuardaLanzadores lanzadores_;
    std::unique_ptr<TVQN> vqn_;
    TFinPrograma anteriorFin_;
};

// The quantities 4 and 1 are the stock movements expected for ART1 and ART2 in the life-cycle
// test. Changing them here means changing its table too.
const QList<Linea> kLineas = {{"ART1", "Camisa", "", "", "4", "10", "0", "21"},
                              {"ART2", "Pantalón", "", "", "1", "30", "0", "21"}};

} // namespace

TEST_F(VPedidos, TheMenuOpensTheBrowseWhoseColumnsShowTheDotOnOrdersNotInvoiced)
{
    pruebas::CapturaMensajes mensajes;
    vqn_->PrimeraEmpresaAbierta();
    vqn_->ActualizarMenus();
    ASSERT_TRUE(vqn_->Opcion(QStringLiteral("Pedidos1")));
    EXPECT_TRUE(vqn_->Opcion(QStringLiteral("Pedidos1"))->isEnabled());
    TVPedidos *v = Abrir();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Pedidos"));
    EXPECT_TRUE(v->EsHijaMdi());
    EXPECT_EQ(v->EdPed->windowTitle(), QStringLiteral("Edición de Pedidos"));
    QStringList columnas;
    // Hidden columns are skipped, so the order checked below is the one the user sees from the
    // left. EURO must not appear among them.
    for (const TCampoRejilla &c : v->Campos())
        if (c.Visible)
            columnas << c.Titulo;
    EXPECT_EQ(columnas.mid(0, 4),
              (QStringList{QStringLiteral("S/F"), QStringLiteral("Número"), QStringLiteral("Fecha"),
                           QStringLiteral("Proveedor")}));
    for (const char *t : {"Base 1", "IVA 2", "RE 3", "Retenido", "Pendiente", "F. Operación",
                          "Recibido", "Forma de pago", "Epígrafe", "Deducible"})
        EXPECT_TRUE(columnas.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(columnas.contains(QStringLiteral("EURO")));

    // Three orders are stored, and only the middle one is later switched to invoiced. A dot drawn
    // on the wrong row, or on all of them, would therefore show up in the final comparison.
    const QString a = Escribir(v, kLineas, false);
    const QString b = Escribir(v, kLineas, true);
    const QString c = Escribir(v, kLineas, false);
    ASSERT_EQ(dbfread::Leer(DirDatos, QStringLiteral("PEDIDOS1")).size(), 3)
        << mensajes.textos.join(u'\n').toStdString();
    Ir(v, b);
    // MenuPopup has to run before trigger(), since Qt ignores a trigger on a disabled action and
    // this call sets the enabled state for the current row.
    v->MenuPopup();
    v->ConmutarFacturado1->trigger();
    ASSERT_TRUE(Cabecera(b).value(QStringLiteral("FACTURADO")).toBool());

    // The dot is drawn in the cells of the orders not invoiced only.
    v->resize(900, 400);
    // Going to the first record puts the three orders in rows 0 to 2. The pending events are then
    // processed, so that the new size and the scroll are in effect before the grid is grabbed.
    v->Tabla.first();
    QCoreApplication::processEvents();
    THintDBGrid *g = v->DBGrid1;
    const int columna = v->ColumnaDeCampo(QStringLiteral("FACTURADO"));
    const QColor verde(0, 128, 0);
    const QImage imagen = g->viewport()->grab().toImage();
    QStringList conPunto;
    for (int fila = 0; fila < 3; ++fila) {
        const QRect r = g->visualRect(g->Modelo()->index(fila, columna));
        // The grabbed image is measured in device pixels and visualRect in logical ones, so the
        // rectangle is scaled by the device pixel ratio. On a screen with ratio 2, a cell at x =
        // 20 starts at pixel 40.
        const QImage celda = imagen.copy(
            QRect(r.topLeft() * imagen.devicePixelRatio(), r.size() * imagen.devicePixelRatio()));
        int n = 0;
        for (int y = 0; y < celda.height(); ++y)
            for (int x = 0; x < celda.width(); ++x)
                n += celda.pixelColor(x, y) == verde;
        // Counts pixels of exactly this green and asks for more than 10, so a few stray pixels are
        // not taken for a dot. Blended pixels at the dot's edge have another colour and don't
        // count.
        if (n > 10)
            conPunto << g->Modelo()
                            ->index(fila, v->ColumnaDeCampo(QStringLiteral("NUMERO")))
                            .data()
                            .toString()
                            .trimmed();
    }
    EXPECT_EQ(conPunto, (QStringList{a.trimmed(), c.trimmed()}));
}

// An order's life through the browse and its editor: stock in only while received and not
// invoiced, read back from the files after each step.
TEST_F(VPedidos, TheGridsConmutarFacturadoAndTheEditorMoveStockOnlyForReceivedOrders)
{
    pruebas::CapturaMensajes mensajes;
    TVPedidos *v = Abrir();
    ASSERT_TRUE(v);
    const double art1 = Stock("ART1"), art2 = Stock("ART2");
    // The two stock figures are totals against the start of the test, not the change made by one
    // step. valeStock has one letter for each stored line of the received order, and is empty once
    // that order is deleted.
    struct Paso {
        const char *que;
        std::function<void()> hacer;
        double art1, art2; // moved since the start
        const char *valeStock; // each line of the received order
    };
    // Filled in by the first two steps and used by the later ones, which capture them by
    // reference. Each step starts from the state the previous one left, so the steps cannot be
    // reordered or run alone.
    QString recibido, pendiente;
    const QList<Paso> pasos = {
        {"a received order typed and stored brings its articles in",
         [&] { recibido = Escribir(v, kLineas, true); }, 4, 1, "SS"},
        {"an order not received moves nothing", [&] { pendiente = Escribir(v, kLineas, false); }, 4,
         1, "SS"},
        {"Conmutar facturado on the received order takes them out",
         [&] {
             Ir(v, recibido);
             v->MenuPopup();
             v->ConmutarFacturado1->trigger();
         },
         0, 0, "NN"},
        {"and again brings them back",
         [&] {
             Ir(v, recibido);
             v->MenuPopup();
             v->ConmutarFacturado1->trigger();
         },
         4, 1, "SS"},
        {"on the order not received it switches the mark only",
         [&] {
             // This order was never received, so it brought nothing in and the totals stay at 4
             // and 1. The mark remains set afterwards, and the next step and the last one both
             // count on that.
             Ir(v, pendiente);
             v->MenuPopup();
             v->ConmutarFacturado1->trigger();
             EXPECT_TRUE(Cabecera(pendiente).value(QStringLiteral("FACTURADO")).toBool());
         },
         4, 1, "SS"},
        {"Facturar is offered only on an order not invoiced",
         [&] {
             // With an invoicing service present, the entry depends only on the order's own mark.
             // By now pendiente is invoiced, while recibido has been switched twice and is back to
             // not invoiced. The service is removed at the end, so it doesn't reach the later
             // steps.
             TServiciosDocumentos s;
             s.Facturar = [](int, const QString &) {};
             FijarServiciosDocumentos(s);
             Ir(v, pendiente);
             EXPECT_FALSE(Habilitados(v).contains(QStringLiteral("Facturar...")));
             Ir(v, recibido);
             EXPECT_TRUE(Habilitados(v).contains(QStringLiteral("Facturar...")));
             FijarServiciosDocumentos({});
         },
         4, 1, "SS"},
        {"the received order deleted from the grid takes its articles out",
         [&] {
             // The order is received and not invoiced, so its articles are in stock. Deleting it
             // must take 4 and 1 out again, which brings both totals back to zero and leaves no
             // lines behind.
             Ir(v, recibido);
             v->Borrar(false);
             EXPECT_TRUE(Cabecera(recibido).isEmpty());
         },
         0, 0, ""},
        {"the invoiced one deleted moves nothing",
         [&] {
             // The order was marked invoiced earlier and never moved any stock. Taking its
             // articles out here would give totals of -4 and -1.
             Ir(v, pendiente);
             v->Borrar(false);
             EXPECT_TRUE(Cabecera(pendiente).isEmpty());
         },
         0, 0, ""},
    };
    for (const Paso &p : pasos) {
        SCOPED_TRACE(p.que);
        p.hacer();
        EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
        EXPECT_DOUBLE_EQ(Stock("ART1") - art1, p.art1);
        EXPECT_DOUBLE_EQ(Stock("ART2") - art2, p.art2);
        QString marcas;
        // Joins the last letter of each line. Two lines that both count in stock give "SS", and a
        // deleted order gives an empty text.
        for (const QString &l : LineasDe(u'D' + recibido))
            marcas += l.back();
        EXPECT_EQ(marcas, QString::fromLatin1(p.valeStock));
        // Before the second step pendiente is still empty, and the prefix "D" alone would also
        // match the received order's lines, which are marked S. For that reason no lines are read
        // until the order exists.
        for (const QString &l : pendiente.isEmpty() ? QStringList() : LineasDe(u'D' + pendiente))
            EXPECT_TRUE(l.endsWith(u'N')) << l.toStdString();
    }
}

TEST_F(VPedidos, MenuButtonsDragsAndHintsFollowTheOrderPrinterAndTheServices)
{
    pruebas::CapturaMensajes mensajes;
    vqn_->PrimeraEmpresaAbierta();
    TVPedidos *v = Abrir();
    ASSERT_TRUE(v);
    QStringList textos;
    for (QAction *a : v->PopupMenu1->actions())
        textos << a->text();
    // The slice starts one position before the entry to take in its separator, which shows as an
    // empty text. It runs to the end of the menu, so an entry added after these makes the
    // comparison fail.
    EXPECT_EQ(
        textos.mid(textos.indexOf(QStringLiteral("Conmutar facturado")) - 1),
        (QStringList{QString(), QStringLiteral("Conmutar facturado"), QStringLiteral("Listado..."),
                     QStringLiteral("Imprimir"), QStringLiteral("Facturar..."), QString(),
                     QStringLiteral("Guardar como PDF..."), QStringLiteral("Configurar...")}));
    EXPECT_EQ(Habilitados(v), QStringList{QStringLiteral("Configurar...")}) << "no orders yet";
    const QString a = Escribir(v, kLineas, false);
    const QString b = Escribir(v, kLineas, true);
    // Order b becomes invoiced here and a stays as typed. The drag checks further down need one of
    // each, and the browse is left on a.
    Ir(v, b);
    v->MenuPopup();
    v->ConmutarFacturado1->trigger();
    Ir(v, a);
    // Listado and Facturar stay disabled because no service has been set for them yet. Both are
    // provided near the end of this test.
    EXPECT_EQ(Habilitados(v),
              (QStringList{QStringLiteral("Conmutar facturado"), QStringLiteral("Imprimir"),
                           QStringLiteral("Guardar como PDF..."), QStringLiteral("Configurar...")}))
        << "no listing or invoicing of orders yet";

    // Printing from the grid: one copy of the stored order.
    e_->trabajos.clear();
    v->MenuPopup();
    v->Imprimir1->trigger();
    ASSERT_EQ(e_->trabajos.size(), 1u) << mensajes.textos.join(u'\n').toStdString();
    e_->trabajos.clear();
    // The main toolbar's button 1 must do the same as the Imprimir entry. The job list is emptied
    // before each print, so that each count refers to one action.
    v->BotonPrincipal(1);
    EXPECT_EQ(e_->trabajos.size(), 1u);

    // Activation: button 5's drop-down is the editor's format menu, the hints name the format.
    const QString formato = ImpresorD()->NombreFormato();
    v->Activada();
    ASSERT_EQ(vqn_->FicheroActivo(), v);
    for (int i : {1, 5})
        EXPECT_TRUE(vqn_->BotonHerramientas(i)->isEnabled()) << i;
    // The later checks show what some of these buttons need: 0 goes with the listing, 2 with
    // e-mail and 3 with converting orders. None of those is installed at this point, so they stay
    // disabled even with an order selected.
    for (int i : {0, 2, 3, 4})
        EXPECT_FALSE(vqn_->BotonHerramientas(i)->isEnabled()) << i;
    EXPECT_EQ(vqn_->BotonHerramientas(1)->toolTip(),
              QStringLiteral("Imprimir con \"%1\"").arg(formato));
    EXPECT_EQ(vqn_->BotonHerramientas(5)->toolTip(),
              QStringLiteral("Configurar \"%1\"").arg(formato));
    auto *boton5 = qobject_cast<TToolButtonMenu *>(vqn_->BotonHerramientas(5));
    ASSERT_TRUE(boton5);
    EXPECT_EQ(boton5->PopupMenu(), v->EdPed->PopupMenu1);
    // Another format chosen for orders is named at once, in the browse and in the editor.
    e_->Formato(QStringLiteral("otro.fmt"), QStringLiteral("[Documento]\nFormato=Formato\n"));
    // Starts from the current services and replaces only the file dialog, so the other printer
    // services keep working. The replacement returns the new format's path at once and no dialog
    // waits for an answer.
    TServiciosImpresores si = ServiciosImpresores();
    si.OpenFmtDialog = [](const QString &, const QString &) {
        return DirDatos + QStringLiteral("otro.fmt");
    };
    FijarServiciosImpresores(si);
    ImpresorD()->ElegirFormato();
    EXPECT_EQ(vqn_->BotonHerramientas(1)->toolTip(), QStringLiteral("Imprimir con \"otro.fmt\""));
    EXPECT_EQ(v->EdPed->BtnImprimir->toolTip(), QStringLiteral("Imprimir con \"otro.fmt\""));
    // Leaving the browse must restore the general hints and remove the drop-down menu, which
    // belongs to this window's editor and not to the main window.
    v->Desactivada();
    EXPECT_EQ(vqn_->BotonHerramientas(1)->toolTip(), QStringLiteral("Imprimir"));
    EXPECT_EQ(vqn_->BotonHerramientas(5)->toolTip(), QStringLiteral("Configurar"));
    EXPECT_EQ(boton5->PopupMenu(), nullptr);

    // Convertir: offered once the main menu's item exists; a row lands on it only when its
    // order is not invoiced and the invoicing of orders is there.
    int conversiones = 0;
    // Registering the dialog is not enough by itself. ActualizarMenus must run again to take it
    // into account, and Activada then sets up the toolbar afresh after the Desactivada above.
    RegistrarDialogo(QStringLiteral("ConPed1"),
                     [&](QWidget *p) { return new pruebas::DialogoContado(p, conversiones); });
    vqn_->ActualizarMenus();
    v->Activada();
    EXPECT_TRUE(vqn_->BotonHerramientas(3)->isEnabled());
    v->BotonPrincipal(3);
    EXPECT_EQ(conversiones, 1);
    // The drag data is made from the current row, which is still order a. The caller owns the
    // returned object, hence the unique_ptr.
    std::unique_ptr<QMimeData> pendiente(v->DBGrid1->DatosArrastre());
    EXPECT_FALSE(v->AceptaArrastre(pendiente.get(), 3)) << "no invoicing of orders yet";
    QStringList llamadas;
    // The first argument tells the services the kind of document, and orders arrive as 5. Each
    // call is noted as text, such as "F5" with the order's number or "L5" with the supplier's
    // name.
    TServiciosDocumentos s;
    s.Facturar = [&](int t, const QString &n) {
        llamadas << QStringLiteral("F%1 %2").arg(t).arg(n);
    };
    s.Listado = [&](int t, const QString &p) {
        llamadas << QStringLiteral("L%1 %2").arg(t).arg(p);
    };
    FijarServiciosDocumentos(s);
    EXPECT_TRUE(v->AceptaArrastre(pendiente.get(), 3));
    EXPECT_FALSE(v->AceptaArrastre(pendiente.get(), 5));
    EXPECT_TRUE(v->AceptaArrastre(pendiente.get(), 0));
    THintDBGrid otra;
    std::unique_ptr<QMimeData> ajena(otra.DatosArrastre());
    EXPECT_FALSE(v->AceptaArrastre(ajena.get(), 3)) << "only from its own grid";
    // The drop on button 3 invoices the dragged order and the drop on button 0 asks for a listing
    // of its supplier. These are the only two calls expected by the end.
    v->SoltarEnBoton(pendiente.get(), 3);
    v->SoltarEnBoton(pendiente.get(), 0);
    Ir(v, b);
    ASSERT_TRUE(v->Tabla.fieldByName(QStringLiteral("FACTURADO")).asBoolean());
    std::unique_ptr<QMimeData> facturado(v->DBGrid1->DatosArrastre());
    EXPECT_FALSE(v->AceptaArrastre(facturado.get(), 3)) << "an invoiced order";
    // On the invoiced order MenuPopup disables Facturar, so the trigger does nothing. Another
    // entry in llamadas would mean that an order could be invoiced twice.
    v->MenuPopup();
    v->Facturar1->trigger();
    EXPECT_EQ(llamadas,
              (QStringList{QStringLiteral("F5 ") + a, QStringLiteral("L5 ") + kProveedor}));
}

TEST_F(VPedidos, APastedOrderOpensOnTheNextNumberWithTheClipboardsLinesAndStoresThem)
{
    pruebas::CapturaMensajes mensajes;
    TVPedidos *v = Abrir();
    ASSERT_TRUE(v);
    const QString a = Escribir(v, kLineas, false);
    Ir(v, a);
    v->Copiar();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("CONTENIDO=")));
    QString numero;
    int filas = 0;
    // Prepared before Pegar, because the editor is open only while that call runs. The number and
    // the row count are taken before accepting, while the editor still shows the pasted order.
    AlEditar(v->EdPed, [&](TEdPed &e) {
        numero = e.EditNUMERO->text();
        filas = ContarFilasDatos(*e.GridCont);
        e.EditCopias->setValue(0);
        e.BtnAceptar->click();
    });
    v->Pegar(true);
    EXPECT_EQ(numero, QStringLiteral("2600002"));
    EXPECT_EQ(filas, 2);
    ASSERT_EQ(dbfread::Leer(DirDatos, QStringLiteral("PEDIDOS1")).size(), 2)
        << mensajes.textos.join(u'\n').toStdString();
    // The prefix is the letter D and the number padded to 10 characters, three spaces and seven
    // digits. Comparing whole lines covers code, description, quantity and stock mark together.
    EXPECT_EQ(LineasDe(QStringLiteral("D   2600002")), LineasDe(u'D' + a));
}

TEST_F(VPedidos, EnviarPorCorreoEAsksASupplierWithoutAddressForOneStoresItAndTheNextOrderFindsIt)
{
    RutaDorizev = ini_.filePath(QStringLiteral("Dorizev/"));
    const GuardaConfDorizev guardaConf;
    // Setting the subject template returns the previous one, which the last line puts back. With
    // an empty template the subject begins with the program's own "Pedido nº ", as checked below.
    const TPlantillaAsuntoPDF plantilla = FijarPlantillaAsuntoPDF({});
    // Installed before the browse is opened. Its menu then has the e-mail entry right after
    // Imprimir, where the menu test finds Facturar instead.
    InstalarCorreoDocumentos();
    TVPedidos *v = Abrir();
    ASSERT_TRUE(v);
    QStringList textos;
    for (QAction *a : v->PopupMenu1->actions())
        textos << a->text();
    EXPECT_EQ(textos.value(textos.indexOf(QStringLiteral("Imprimir")) + 1),
              QStringLiteral("Enviar por correo-e"));
    const QString numero = Escribir(v, kLineas, false);
    Ir(v, numero);
    vqn_->PrimeraEmpresaAbierta();
    v->Activada();
    EXPECT_TRUE(vqn_->BotonHerramientas(2)->isEnabled());

    // Cancelled: nothing sent, nothing printed.
    AlAbrirse<TVPrgCE>([](TVPrgCE *d) { d->BtnCancelar->click(); });
    vqn_->BotonHerramientas(2)->click();
    EXPECT_TRUE(e_->correos.isEmpty());
    EXPECT_TRUE(e_->trabajos.empty());

    AlAbrirse<TVPrgCE>([](TVPrgCE *d) {
        EXPECT_TRUE(d->CheckBox1->isVisible());
        d->Edit1->setText(QStringLiteral("pedidos@proveedorsiete.es"));
        // Ticking the box is what makes the address be kept in the supplier's record. Only then
        // can the second message go out without asking.
        d->CheckBox1->setChecked(true);
        d->BtnAceptar->click();
    });
    v->Enviar1->trigger();
    ASSERT_EQ(e_->correos.size(), 1);
    EXPECT_EQ(e_->correos[0].destinatario, QStringLiteral("pedidos@proveedorsiete.es"));
    EXPECT_TRUE(e_->correos[0].asunto.startsWith(QStringLiteral("Pedido nº ")));
    EXPECT_TRUE(e_->trabajos.empty()) << "send mode 1 only e-mails";
    QString direccion;
    // The supplier is looked up by name in the file itself. If no row matches, direccion stays
    // empty and the comparison fails.
    for (const QJsonValue &p : dbfread::Leer(DirDatos, QStringLiteral("PROVEEDO")))
        if (p.toObject().value(QStringLiteral("NOMBREF")).toString() == kProveedor)
            direccion = p.toObject().value(QStringLiteral("DORIZEV")).toString();
    EXPECT_EQ(direccion, QStringLiteral("pedidos@proveedorsiete.es"));

    // The next one goes straight to the stored address.
    vqn_->BotonHerramientas(2)->click();
    ASSERT_EQ(e_->correos.size(), 2);
    EXPECT_EQ(e_->correos[1].destinatario, QStringLiteral("pedidos@proveedorsiete.es"));
    FijarPlantillaAsuntoPDF(plantilla);
}
