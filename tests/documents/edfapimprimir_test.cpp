// The sales-document editor's printing, offscreen: the "Previsualizar" page of an invoice typed
// and not stored, laid out by the kind's format exactly as its print; "I&mprimir" storing, then
// printing its copies; the document codes and the lines the editor answers the format engine
// with; the format editor, the format choice and the format's printer reached from the editor.
#include "documents/edfap.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/output/cups_prueba.h"
#include "tests/output/impresor_prueba.h"

#include "core/aplicacion.h"
#include "core/barraestado.h"
#include "core/epigrafes.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/opcionesdm.h"
#include "core/series.h"
#include "documents/correodocumentos.h"
#include "documents/vdocumentos.h"
#include "output/confdorizev.h"
#include "output/dorizev.h"
#include "output/estructuras.h"
#include "platform/mail/account.h"
#include "platform/mail/outbox.h"
#include "platform/mail/windows.h"
#include "tests/platform/mail/servidor_prueba.h"
#include "output/formeditor/maquetor.h"
#include "installer/formatospredefinidos.h"
#include "output/guardarpdf.h"
#include "output/vistapagina.h"
#include "platform/db/faults.h"
#include "platform/dbwidgets/dbcontrols.h"
#include "platform/text/inifile.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup. QString lives in the global
// namespace, so it has to stand here and not in the unnamed namespace below. With it a failed
// EXPECT_EQ on two strings prints readable text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using docprueba::Linea;
using impprueba::EmpresaImpresion;

namespace {

// A field object of a band.
QString Objeto(int n, int banda, const QString &campo, double x, double y, double ancho,
               double alto = 5)
{
    // Line fields (kind 5) go in the detail band, the document's (kind 2) outside it.
    return QStringLiteral("[Objeto%1]\nBanda=%2\nTipo=%8\nCampo=%3\nPosX=%4\nPosY=%5\nTamX=%6\n"
                          "TamY=%7\n")
        .arg(n)
        .arg(banda)
        .arg(campo)
        .arg(x)
        .arg(y)
        .arg(ancho)
        .arg(alto)
        .arg(banda == 1 ? 5 : 2);
}

// An A4 invoice format: the header with the party, number and company; the detail with code,
// description (wrapped at 60 mm), quantity and amount; the footer with the tax summary, the
// instalments and the total. `detalle` is the detail band's height in millimetres.
QString FormatoFactura(double detalle = 6)
{
    QString objetos;
    // Raised before each use, so the sections run without gaps from Objeto1 to Objeto15.
    int n = 0;
    auto anadir = [&](int banda, const char *campo, double x, double y, double ancho,
                      double alto = 5) {
        objetos += Objeto(++n, banda, QString::fromLatin1(campo), x, y, ancho, alto);
    };
    anadir(0, "F>NOMBREF", 10, 5, 90);
    anadir(0, "F>NUMERO", 120, 5, 40);
    anadir(0, "C>TELEFONO", 10, 12, 40);
    anadir(0, "E>NOMBRE", 120, 12, 70);
    anadir(1, "CODIGO", 10, 0, 20);
    anadir(1, "CONCEPTO", 32, 0, 60);
    anadir(1, "CANTIDAD", 100, 0, 20);
    anadir(1, "IMPORTE", 150, 0, 40);
    // The tax fields are 16 mm high, not the usual 5, because their value comes as several lines,
    // one for each VAT rate.
    anadir(2, "BASE_DOC", 10, 0, 40, 16);
    anadir(2, "%IVA_DOC", 52, 0, 20, 16);
    anadir(2, "IVA_DOC", 74, 0, 30, 16);
    anadir(2, "F>RETENIDO", 106, 0, 30);
    // The instalment fields start at 18 mm, just under the tax block that ends at 16, and end at
    // 34, inside the 40 mm footer. They are tall for the same reason: one line per instalment.
    anadir(2, "FECH_PLAZ", 10, 18, 30, 16);
    anadir(2, "IMPO_PLAZ", 42, 18, 30, 16);
    anadir(2, "TOTAL_PAG", 150, 0, 40);
    // NumCopias=2 is what the tests lean on when they expect the copies box at 2 and two jobs per
    // print. One test swaps this exact text for NumCopias=1, so its spelling matters. The objects
    // go in with the last arg(), so nothing inside them is searched for place markers.
    return QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\nPapel=9\nNumCopias=2\n"
                          "[Banda0]\nAlto=25\n[Banda1]\nAlto=%1\n[Banda2]\nAlto=40\n%2")
        .arg(detalle)
        .arg(objetos);
}

// What pages show: each text with where it stands, in order, one a line.
QStringList TextosPagina(const report::Page &p)
{
    // Items other than texts are skipped. Positions are cut to two decimals, so 10.004 and 10.00
    // both give "10.00" and rounding noise does not fail a comparison. Wrapped lines are joined
    // with a bar, so a text broken at another word gives another string.
    QStringList t;
    for (const report::Item &i : p.items)
        if (const auto *texto = std::get_if<report::TextItem>(&i))
            t += QStringLiteral("%1,%2 %3")
                     .arg(texto->rect.left(), 0, 'f', 2)
                     .arg(texto->rect.top(), 0, 'f', 2)
                     .arg(texto->lines.join(u'|'));
    return t;
}

// Meant for comparing two layouts whole: a moved, rewrapped, added or lost text changes the
// result.
QString Textos(const std::vector<report::Page> &paginas)
{
    QStringList t;
    for (const report::Page &p : paginas)
        t += TextosPagina(p);
    return t.join(u'\n');
}

// The qualified name picks the shared helper of impprueba over the local TextosPagina. The tests
// use this result for contains() searches, and Textos() for exact comparison.
QString Todo(const std::vector<report::Page> &paginas)
{
    QStringList t;
    for (const report::Page &p : paginas)
        t += impprueba::TextosPagina(p);
    return t.join(u'\n');
}

// Descripcion(3) gives "palabra1 palabra2 palabra3". The numbered words show where a long text was
// wrapped or cut: finding "palabra10" means that a ten-word text got to its end.
QString Descripcion(int n)
{
    QStringList palabras;
    for (int i = 0; i < n; ++i)
        palabras << QStringLiteral("palabra%1").arg(i + 1);
    return palabras.join(u' ');
}

// The company to print from, with the invoice format above, and an invoice editor on it.
class EdFAPImpresion : public ::testing::Test {
protected:
    // The options are globals shared by the whole process, so they are set again for each test.
    // The rate of 15 is the one Factura() writes in RETENCION.
    void SetUp() override
    {
        e_ = std::make_unique<EmpresaImpresion>();
        OpcionesDM.AvisarFormatos = false;
        RetencionEmpresa = 15;
        OpcionesDM.PagoPendientePorOmision[tdIngresos] = true;
        e_->Formato(QStringLiteral("factura.fmt"), FormatoFactura());
    }
    // The editor works on the company's tables and formats, so it is destroyed first. The members
    // are declared in the order that gives the same result.
    void TearDown() override
    {
        ed_.reset();
        e_.reset();
    }

    // Not modal, so that showing the editor returns and the test can go on driving it. The ASSERT
    // needs a void function and leaves just this helper: a test goes on after a failure here. If
    // an editor is still held, the new one is built before the old one is destroyed.
    void Nuevo()
    {
        ed_ = std::make_unique<TEdFAP>(nullptr, tdIngresos);
        ed_->setModal(false);
        ed_->Preparar(1);
        ASSERT_TRUE(MostrarActiva(ed_.get()));
    }
    void Teclear(QLineEdit *edit, const QString &texto)
    {
        // Selecting all makes the typed text replace what the field held, which matters when a
        // test types a field that Factura() has already filled.
        Enfocar(edit);
        edit->selectAll();
        ::Teclear(edit, texto);
        // Focus goes to another field so that the edited one is really left and what the editor
        // does on leaving it takes place. EditCIF is the usual destination; when it is the one
        // typed, the address is used instead. The cast gives both branches of the conditional one
        // pointer type.
        Enfocar(ed_->EditCIF == edit ? ed_->EditDIRECCIONF
                                     : static_cast<QLineEdit *>(ed_->EditCIF));
    }
    // The invoice of the preview: the fiscal name typed, three VAT rates, withholding, a long
    // description, instalments by the payment terms.
    void Factura(int lineasExtra = 0)
    {
        Teclear(ed_->EditNOMBREF, QStringLiteral("Cliente Uno S.A."));
        Teclear(ed_->EditDIRECCIONF, QStringLiteral("Avenida Sur, 9"));
        Teclear(ed_->EditCIUDADF, QStringLiteral("28002 Madrid"));
        Teclear(ed_->EditCIF, QStringLiteral("A11111111"));
        ed_->EditRETIENE->setChecked(true);
        ed_->Tabla.fieldByName(QStringLiteral("RETENCION")).setAsFloat(15);
        // The payment terms are set both in the record and in the box that shows them, so that the
        // two agree whichever one the instalments are worked out from.
        ed_->Tabla.fieldByName(QStringLiteral("FORMAPAGO"))
            .setAsString(QStringLiteral("30/60 días"));
        ed_->EditFORMAPAGO->setEditText(QStringLiteral("30/60 días"));
        // Each row is code, description, two cells left empty, quantity, price, discount and VAT
        // rate. The priced rows come to 3 x 20 = 60.00 at 21 %, 2 x 25 less 10 % = 45.00 at 10 %,
        // and 12.50 at 4 %. The third row has just a description, so it is a comment line with no
        // amount.
        QList<Linea> lineas = {
            {QStringLiteral("ART1"),
             QStringLiteral("Tornillo de acero"),
             {},
             {},
             QStringLiteral("3"),
             QStringLiteral("20"),
             QStringLiteral("0"),
             QStringLiteral("21")},
            {QStringLiteral("ART2"),
             Descripcion(10),
             {},
             {},
             QStringLiteral("2"),
             QStringLiteral("25"),
             QStringLiteral("10"),
             QStringLiteral("10")},
            {QString(), QStringLiteral("Entrega en tienda"), {}, {}, {}, {}, {}, {}},
            {QStringLiteral("ART2"),
             QStringLiteral("Tuerca ñ"),
             {},
             {},
             QStringLiteral("1"),
             QStringLiteral("12,5"),
             QStringLiteral("0"),
             QStringLiteral("4")}};
        // The extra lines are numbered from 1, so a test can look for the last one by name:
        // Factura(45) ends with "Arandela 45", after the four fixed rows.
        for (int i = 0; i < lineasExtra; ++i)
            lineas.append({QStringLiteral("ART1"),
                           QStringLiteral("Arandela %1").arg(i + 1),
                           {},
                           {},
                           QStringLiteral("1"),
                           QStringLiteral("1"),
                           QStringLiteral("0"),
                           QStringLiteral("21")});
        // The order counts: the rows first, then the totals from the rows, then the instalments,
        // which are parts of the total.
        ed_->PonerFilas(docprueba::Filas(lineas));
        ed_->Calcula();
        ed_->CalcPlazos();
    }
    // "I&mprimir" with a priced line without its quantity, which the store refuses; gives the
    // lines as they were, to put back.
    TFilasTexto ImprimirSinCantidad()
    {
        // An untouched copy of the rows is kept and the quantity is cleared in a second one. The
        // first row is a priced line (ART1 at 20 in Factura()), which is what makes its missing
        // quantity an error and not a comment.
        const TFilasTexto filas = ed_->Filas();
        TFilasTexto sinCantidad = filas;
        sinCantidad[0][ColCantidad].clear();
        ed_->PonerFilas(sinCantidad);
        ed_->BtnImprimir->click();
        // Work that the click has left in the event queue runs here, before the caller looks at
        // the outcome.
        QCoreApplication::processEvents();
        return filas;
    }
    void Previsualizar()
    {
        // QTabWidget reports a change just when the index differs. Going through the first tab
        // makes the move to the preview a real change each time, so the pages are laid out again
        // even if the preview was already showing.
        ed_->PageControl1->setCurrentIndex(0);
        ed_->PageControl1->setCurrentIndex(2);
        QCoreApplication::processEvents();
    }
    TVistaPagina &Vista() { return *ed_->VistaPagina; }

    // Comes first among the members because a QApplication has to exist before any widget is
    // built.
    QApplication &aplicacion_ = AplicacionDeWidgets();
    std::unique_ptr<EmpresaImpresion> e_;
    std::unique_ptr<TEdFAP> ed_;
};

} // namespace

TEST_F(EdFAPImpresion, ThePreviewShowsTheTypedInvoiceAsItsPrintAndImprimirStoresThenPrintsIt)
{
    pruebas::CapturaMensajes mensajes;
    // Kept across both rounds, since they share one company: the first stores 2600001 and the
    // second 2600002.
    int numero = 0;
    // Concatenating changes how the lines are split into detail bands, so the match between
    // preview and print is checked both ways.
    for (const bool concatenar : {false, true}) {
        SCOPED_TRACE(concatenar ? "Permitir concatenar" : "sin concatenar");
        PermitirConcatenar = concatenar;
        // Jobs captured in the earlier round would upset both the count and the indexes checked
        // below.
        e_->trabajos.clear();
        Nuevo();
        EXPECT_EQ(ed_->EditCopias->value(), 2) << "the format's copies";
        EXPECT_TRUE(ed_->BtnImprimir->isEnabled());
        EXPECT_TRUE(ed_->BtnImprimir->isDefault());
        EXPECT_EQ(ed_->BtnImprimir->toolTip(), QStringLiteral("Imprimir con \"factura.fmt\""));
        EXPECT_EQ(ed_->BtnConfigurar->toolTip(), QStringLiteral("Configurar \"factura.fmt\""));
        EXPECT_TRUE(ed_->PageControl1->isTabVisible(2));
        Factura();
        Previsualizar();
        ASSERT_EQ(Vista().NumPaginas(), 1) << mensajes.textos.join(u'\n').toStdString();
        EXPECT_EQ(Vista().LabelPagina->text(), QStringLiteral("Página 1 de 1"));
        EXPECT_FALSE(Vista().ToolButton4->isEnabled());
        EXPECT_FALSE(Vista().ToolButton5->isEnabled());
        // A copy of the pages is held, because it is compared with the printed jobs after the
        // editor has stored the invoice and closed.
        const std::vector<report::Page> vista = Vista().Paginas();
        const QString texto = Todo(vista);
        EXPECT_TRUE(texto.contains(QStringLiteral("Cliente Uno S.A."))) << "the name as typed";
        // Factura() does not type this telephone number, so its presence shows that the C> field
        // was answered from the customer's record.
        EXPECT_TRUE(texto.contains(QStringLiteral("912345678"))) << "the customer's record";
        EXPECT_TRUE(texto.contains(QStringLiteral("Comercial Pruebas S.L."))) << "the company's";
        EXPECT_TRUE(texto.contains(QStringLiteral("palabra10"))) << "the long description whole";
        // The text is cut at its first space, which leaves the figure without what follows it.
        EXPECT_TRUE(texto.contains(ed_->LabelTotal->text().section(u' ', 0, 0)))
            << texto.toStdString();
        if (!concatenar)
            Guardar(ed_.get(), QStringLiteral("edfap_previsualizar"));

        // With no copies to print the default button passes from "I&mprimir" to "Ac&eptar", so
        // Enter stores the invoice without printing.
        ed_->EditCopias->setValue(0);
        EXPECT_FALSE(ed_->BtnImprimir->isEnabled());
        EXPECT_TRUE(ed_->BtnAceptar->isDefault());
        // The copies go back to 2 before the click because Qt ignores click() on a disabled
        // button.
        ed_->EditCopias->setValue(2);
        ed_->BtnImprimir->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(ed_->isVisible()) << mensajes.textos.join(u'\n').toStdString();
        db::Table cabecera;
        // The table is opened on its NUMERO index, which is the one findKey() searches. The key
        // keeps the stored layout: three characters for the series, blank here, and then the seven
        // digits.
        cabecera.open(DirDatos, QStringLiteral("INGRESO1.DBF"), QStringLiteral("NUMERO"));
        EXPECT_TRUE(cabecera.findKey({QStringLiteral("   260000%1").arg(++numero)}))
            << "stored before printing";
        // Stops the test on a wrong count, because the two jobs are indexed next.
        ASSERT_EQ(e_->trabajos.size(), 2u) << "one job per copy";
        // The stored document prints as it was shown: every text at its place.
        EXPECT_EQ(Textos(e_->trabajos[0]), Textos(vista));
        EXPECT_EQ(Textos(e_->trabajos[1]), Textos(vista));
        // The old editor goes before the next round's is built; Nuevo() alone would have both
        // alive for a moment.
        ed_.reset();
    }
}

// One invoice goes through three tries in the same editor: refused for a missing quantity, failed
// while writing, and stored. The typed data has to survive the first two for the third to work
// without typing anything again.
TEST_F(EdFAPImpresion, AStoreRefusedOrFailingPrintsNothingAndTheEditorStaysOpen)
{
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Factura();
    const TFilasTexto filas = ImprimirSinCantidad();
    EXPECT_TRUE(ed_->isVisible());
    EXPECT_TRUE(e_->trabajos.empty());
    ASSERT_FALSE(mensajes.textos.isEmpty());
    EXPECT_TRUE(mensajes.textos.last().startsWith(QStringLiteral("Cantidad omitida")));
    // The quantity comes back before the write fault is set, so that the second try can fail for
    // no other cause than the fault.
    ed_->PonerFilas(filas);
    {
        // The fault acts while this object lives. The braces end it before the last click, which
        // has to succeed.
        db::WriteFault fallo(0, db::WriteFault::Kind::Fail, true);
        ed_->BtnImprimir->click();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(ed_->isVisible());
    EXPECT_TRUE(e_->trabajos.empty()) << "a failed store prints nothing";
    // This is the number the invoice would have taken, so not finding it shows that the failed
    // store left no header behind. The table is closed again before the editor writes for the last
    // time.
    db::Table cabecera;
    cabecera.open(DirDatos, QStringLiteral("INGRESO1.DBF"), QStringLiteral("NUMERO"));
    EXPECT_FALSE(cabecera.findKey({QStringLiteral("   2600001")}));
    cabecera.close();
    // The editor stores and prints once the fault is gone.
    ed_->BtnImprimir->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ed_->isVisible()) << mensajes.textos.join(u'\n').toStdString();
    // Exactly the two copies of the good try: neither of the earlier ones left a job.
    EXPECT_EQ(e_->trabajos.size(), 2u);
}

// The same path as with captured jobs, but through a real CUPS queue and with the cash drawer in
// use. The refused try comes first, so that the checks after it can tell what a store sets off
// from what a click alone does.
TEST_F(EdFAPImpresion, ImprimirStoresThenPrintsItsCopiesOnTheVirtualPdfPrinterAndOpensTheDrawer)
{
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("PDF"), true));
    // While this object lives the pages go to CUPS and not to e_->trabajos, which is why that list
    // is expected to be empty at the end.
    const impprueba::ImpresionEnCups enCups;
    OpcionesDM.UsarCajon[tdIngresos] = true;
    OpcionesDM.PuertoCajon = QStringLiteral("COM1");
    // The length is given because the command holds a zero byte: taken as a plain C string it
    // would end after two of its five bytes.
    OpcionesDM.ComandoCajon = QByteArray("\x1Bp\x00\x19\xFA", 5);
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Factura();
    ASSERT_EQ(ed_->EditCopias->value(), 2);
    // A store refused sends nothing to the printer.
    const TFilasTexto filas = ImprimirSinCantidad();
    ASSERT_TRUE(ed_->isVisible());
    EXPECT_TRUE(servidor.Trabajos(QStringLiteral("PDF"), 0).isEmpty());
    EXPECT_TRUE(e_->pty.Leer(50).isEmpty()) << "no drawer without a store";
    ed_->PonerFilas(filas);

    ed_->BtnImprimir->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(ed_->isVisible()) << mensajes.textos.join(u'\n').toStdString();
    // Compared with the command sent once, although two copies are printed: the drawer goes with
    // the store and not with each copy.
    EXPECT_EQ(e_->pty.Leer(), OpcionesDM.ComandoCajon) << "the drawer opened after the store";

    const auto trabajos = servidor.Trabajos(QStringLiteral("PDF"), 2);
    ASSERT_EQ(trabajos.size(), 2) << "one job per copy";
    for (const auto &trabajo : trabajos) {
        EXPECT_TRUE(trabajo.completado);
        const QString texto = servidor.TextoDocumento(trabajo.id);
        // The page shows the number in its printed form, so the stored key, with its blank series,
        // goes through NumeroConSerie() before the search.
        EXPECT_TRUE(texto.contains(NumeroConSerie(QStringLiteral("   2600001"))))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Cliente Uno S.A.")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Tornillo de acero")));
    }
    EXPECT_GT(QFileInfo(servidor.Salida(QStringLiteral("PDF"))).size(), 0)
        << "the printer wrote what it was sent";
    EXPECT_TRUE(e_->trabajos.empty()) << "nothing captured: the pages went to CUPS";
}

// Uses "Ac&eptar" and not "I&mprimir", which shows that the drawer depends on the store and on the
// option of the document's kind, and needs no printing.
TEST_F(EdFAPImpresion, AStoreOpensTheCashDrawerWhenTheKindUsesIt)
{
    for (const bool usar : {false, true}) {
        SCOPED_TRACE(usar);
        OpcionesDM.UsarCajon[tdIngresos] = usar;
        OpcionesDM.PuertoCajon = QStringLiteral("COM1");
        OpcionesDM.ComandoCajon = QByteArray("\x1Bp\x00\x19\xFA", 5);
        Nuevo();
        Factura();
        ed_->BtnAceptar->click();
        QCoreApplication::processEvents();
        ASSERT_FALSE(ed_->isVisible());
        // With the option off the expected value is an empty array, so anything sent to the port
        // fails the test.
        EXPECT_EQ(e_->pty.Leer(), usar ? OpcionesDM.ComandoCajon : QByteArray());
        EXPECT_TRUE(e_->trabajos.empty()) << "\"Ac&eptar\" stores without printing";
        ed_.reset();
    }
}

TEST_F(EdFAPImpresion, AFormatChosenForItsPrinterIsNamedInTheEditorAndOneForAnotherIsNot)
{
    e_->Formato(QStringLiteral("otra.fmt"), FormatoFactura());
    e_->Formato(QStringLiteral("presupuesto.fmt"), FormatoFactura());
    Nuevo();
    // Both hints are taken before any choice, so that the first half can check that nothing moved
    // and the second that both did.
    const QStringList antes = {ed_->BtnImprimir->toolTip(), ed_->BtnConfigurar->toolTip()};
    ASSERT_EQ(antes.value(0),
              QStringLiteral("Imprimir con \"") + ImpresoresFAP(0)->NombreFormato() + u'"');
    QString elegido;
    // Starts from the services in force and replaces just the format dialog, so the others go on
    // as they were. The lambda reads `elegido` by reference, so each assignment below sets the
    // answer to the next ElegirFormato().
    TServiciosImpresores s = ServiciosImpresores();
    s.OpenFmtDialog = [&](const QString &, const QString &) { return elegido; };
    FijarServiciosImpresores(s);
    elegido = DirDatos + QStringLiteral("presupuesto.fmt");
    // The choice is made on another kind's printer, and the open invoice editor has to leave its
    // own hints alone.
    ImpresoresFAP(2)->ElegirFormato();
    EXPECT_EQ((QStringList{ed_->BtnImprimir->toolTip(), ed_->BtnConfigurar->toolTip()}), antes)
        << "the quotes printer's format";
    elegido = DirDatos + QStringLiteral("otra.fmt");
    ImpresoresFAP(0)->ElegirFormato();
    EXPECT_EQ(ed_->BtnImprimir->toolTip(), QStringLiteral("Imprimir con \"otra.fmt\""));
    EXPECT_EQ(ed_->BtnConfigurar->toolTip(), QStringLiteral("Configurar \"otra.fmt\""));
}

TEST_F(EdFAPImpresion, ThreePagesArePagedByButtonsKeysAndWheelAndRenderedAgainOnEachVisit)
{
    pruebas::CapturaMensajes mensajes;
    // Detail bands of 12 mm, twice the usual height. The four fixed lines and 45 extra ones take
    // at least 49 x 12 = 588 mm, nearly two A4 sheets of 297 mm before any header or footer, so a
    // third page is needed.
    e_->Formato(QStringLiteral("factura.fmt"), FormatoFactura(12));
    // The format was rewritten under the same name, and a printer keeps the report it has loaded.
    // This makes it read the file again.
    ImpresoresFAP(0)->ReiniciarFormato(false);
    Nuevo();
    Factura(45);
    Previsualizar();
    ASSERT_EQ(Vista().NumPaginas(), 3) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_EQ(Vista().LabelPagina->text(), QStringLiteral("Página 1 de 3"));
    EXPECT_FALSE(Vista().ToolButton4->isEnabled());
    Vista().ToolButton5->click();
    EXPECT_EQ(Vista().LabelPagina->text(), QStringLiteral("Página 2 de 3"));
    EXPECT_TRUE(Vista().ToolButton4->isEnabled());
    EXPECT_TRUE(Vista().ToolButton5->isEnabled());
    // The keys are sent to the editor's window and not to the view, so this also checks that the
    // editor hands them on to the preview.
    QTest::keyClick(ed_.get(), Qt::Key_PageDown);
    EXPECT_EQ(Vista().PaginaActual(), 3);
    EXPECT_FALSE(Vista().ToolButton5->isEnabled());
    QTest::keyClick(ed_.get(), Qt::Key_PageDown);
    EXPECT_EQ(Vista().PaginaActual(), 3) << "no page after the last";
    QTest::keyClick(ed_.get(), Qt::Key_PageUp);
    EXPECT_EQ(Vista().PaginaActual(), 2);
    // PaginaActual() counts from 1 and the vector from 0, so index 1 is the page being shown.
    EXPECT_TRUE(Vista().Paginas()[1].items.size() > 0);

    // Scrolling a page wider than the view: keys by 20 pixels, Ctrl to the ends, the wheel by
    // its delta over 5.
    Vista().ToolButton3->click();
    EXPECT_EQ(Vista().Zoom(), 2);
    QScrollBar *barra = Vista().ScrollBox1->verticalScrollBar();
    // There must be room to scroll, or the steps of 20 and 48 pixels checked below would be cut
    // short by the end of the bar.
    ASSERT_GT(barra->maximum(), 100);
    EXPECT_EQ(barra->value(), 0);
    QTest::keyClick(ed_.get(), Qt::Key_Down);
    EXPECT_EQ(barra->value(), 20);
    QTest::keyClick(ed_.get(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(barra->value(), barra->maximum());
    QTest::keyClick(ed_.get(), Qt::Key_Up);
    EXPECT_EQ(barra->value(), barra->maximum() - 20);
    QTest::keyClick(ed_.get(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(barra->value(), 0);
    // Qt gives 120 per wheel notch, negative towards the user. Two notches are -240, and 240 / 5 =
    // 48 pixels down. The event goes to the viewport, the widget that receives the wheel in a
    // scroll area.
    QWheelEvent abajo(QPointF(50, 80), Vista().mapToGlobal(QPointF(50, 80)), QPoint(),
                      QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Vista().ScrollBox1->viewport(), &abajo);
    EXPECT_EQ(barra->value(), 48) << "two notches back";
    Vista().ToolButton5->click();
    EXPECT_EQ(barra->value(), 0) << "another page starts at its top";

    // The zooms: real size, the whole page in the view, the page's width.
    QList<QSize> tamanos;
    // The order matters: the page's width comes last, so the rest of the test runs at that zoom,
    // where the page can still be scrolled.
    for (QToolButton *b : {Vista().ToolButton1, Vista().ToolButton2, Vista().ToolButton3}) {
        b->click();
        tamanos.append(Vista().ScrollBox1->shownPageSize());
    }
    EXPECT_EQ(Vista().Zoom(), 2);
    EXPECT_LE(tamanos[1].height(), Vista().height());
    EXPECT_GT(tamanos[2].width(), tamanos[1].width());
    EXPECT_NE(tamanos[0], tamanos[1]);
    Guardar(ed_.get(), QStringLiteral("edfap_previsualizar_ancho"));

    // Back to the lines, one line removed from the end, and back: rendered again, on the page it
    // was on, scrolled as it was.
    ASSERT_EQ(Vista().PaginaActual(), 3);
    // A value other than 0 is needed to tell a position that was kept from a page shown again from
    // its top.
    barra->setValue(40);
    ed_->PageControl1->setCurrentIndex(0);
    TFilasTexto filas = ed_->Filas();
    // Drops "Arandela 45", the last line. The 48 that remain still take three pages, so page 3
    // exists to go back to.
    filas.removeLast();
    ed_->PonerFilas(filas);
    ed_->Calcula();
    ed_->PageControl1->setCurrentIndex(2);
    EXPECT_EQ(Vista().PaginaActual(), 3);
    EXPECT_EQ(barra->value(), 40);
    EXPECT_FALSE(Todo(Vista().Paginas()).contains(QStringLiteral("Arandela 45")));
    EXPECT_TRUE(Todo(Vista().Paginas()).contains(QStringLiteral("Arandela 44")));
    EXPECT_EQ(Vista().NumPaginas(), 3);
}

// A format with Texto=1 is printed as text, with no drawn pages to show. The format is in place
// before the editor opens, and the editor is expected to hide the preview tab and start on the
// first one.
TEST_F(EdFAPImpresion, ATextFormatHasNoPreviewPage)
{
    e_->Formato(QStringLiteral("factura.fmt"),
                QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\nTexto=1\nPuerto=COM1\n"
                               "[Banda0]\nAlto=2\n[Banda1]\nAlto=1\n[Banda2]\nAlto=1\n"));
    ImpresoresFAP(0)->ReiniciarFormato(false);
    Nuevo();
    EXPECT_FALSE(ed_->PageControl1->isTabVisible(2));
    EXPECT_EQ(ed_->PageControl1->currentIndex(), 0);
}

namespace {

// One question to the editor: the code asked, the answer expected and the longest answer allowed.
// The default of 255 leaves the tested values whole; the case with 5 shows "Cliente Uno S.A." cut
// to "Clien".
struct CasoCodigo {
    const char *codigo;
    QString valor;
    int maximo = 255;
};

} // namespace

TEST_F(EdFAPImpresion, EveryDocumentCodeIsAnsweredFromTheEditor)
{
    Nuevo();
    Factura();
    ed_->Tabla.fieldByName(QStringLiteral("CCC")).setAsString(impprueba::kIban);
    // The first three characters are the series, padded with blanks, and the rest is the number.
    // From this value F>NUMERO gives "B/2600007", SER gives "B" and NUM gives "2600007".
    ed_->Tabla.fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("B  2600007"));
    ed_->Calcula();
    // A reference into the editor's own totals, so the cases that use it are built before the next
    // Calcula() changes them.
    const TTotalesDocumento &t = ed_->Totales().Totales();
    QString plazosFechas, plazosConceptos, plazosImportes;
    // Row 0 holds the headings. Rows marked "1" in the first column are left out, as the editor is
    // expected to do, and each value ends with a line break, the last one included.
    for (int row = 1; row < ed_->GridPlazos->RowCount(); ++row) {
        if (ed_->GridPlazos->Cells(0, row).trimmed() == QLatin1String("1"))
            continue;
        plazosFechas += ed_->GridPlazos->Cells(1, row) + QStringLiteral("\r\n");
        plazosConceptos += ed_->GridPlazos->Cells(2, row) + QStringLiteral("\r\n");
        plazosImportes += ed_->GridPlazos->Cells(3, row) + QStringLiteral("\r\n");
    }
    // Without at least one date the instalment cases would compare empty with empty and show
    // nothing.
    ASSERT_TRUE(plazosFechas.contains(QStringLiteral("/20"))) << "instalments to print";
    // The three rates are joined in the order of the labels, each ended by a line break even if
    // its label is blank, so that base, rate and tax stay level across the columns.
    auto lista = [](const std::array<QLabel *, 3> &l) {
        return l[0]->text() + QStringLiteral("\r\n") + l[1]->text() + QStringLiteral("\r\n") +
               l[2]->text() + QStringLiteral("\r\n");
    };
    // Withholding separates the two totals: TOTAL_PAG is the amount to pay and TOTAL_DOC adds what
    // was withheld. CCC gives the account in full, while NCO and CCCO put stars over part of it.
    // E>CLAVE is expected to come back empty in capitals and in small letters, and so are an
    // unknown table prefix and an unknown code.
    const QList<CasoCodigo> casos = {
        {"F>NOMBREF", QStringLiteral("Cliente Uno S.A.")},
        {"F>NOMBREF", QStringLiteral("Clien"), 5},
        {"F>CIF", QStringLiteral("A11111111")},
        {"F>NUMERO", QStringLiteral("B/2600007")},
        {"NUM", QStringLiteral("2600007")},
        {"SER", QStringLiteral("B")},
        {"F>RETENIDO", ed_->LabelRet->text()},
        {"F>RETENCION", QStringLiteral("15")},
        {"C>TELEFONO", QStringLiteral("912345678")},
        {"E>NOMBRE", QStringLiteral("Comercial Pruebas S.L.")},
        {"E>CLAVE", QString()},
        {"E>clave", QString()},
        {"X>NOMBRE", QString()},
        {"BASE_DOC", lista(ed_->LabelBI)},
        {"%IVA_DOC", lista(ed_->LabelPI)},
        {"IVA_DOC", lista(ed_->LabelIVA)},
        {"%RE_DOC", lista(ed_->LabelPR)},
        {"RE_DOC", lista(ed_->LabelRE)},
        {"FECH_PLAZ", plazosFechas},
        {"CONC_PLAZ", plazosConceptos},
        {"IMPO_PLAZ", plazosImportes},
        {"TOTAL_PAG", ed_->LabelTotal->text()},
        {"TOTALODOC", ed_->LabelTotal->text()},
        {"TOTAL_DOC", FormatoImporte(moEuros, t.Total + t.Retenido)},
        {"SUBTOT", FormatoImporte(moEuros, t.Bruto)},
        {"DTOTOT", FormatoImporte(moEuros, t.ImporteDescuento)},
        {"NCO", QStringLiteral("ES9* 2100 0418 **** **** *332")},
        {"CCC", QStringLiteral("2100 0418 45 0200051332")},
        {"CCCO", QStringLiteral("2100 0418 4* *******332")},
        {"OTRO", QString()},
    };
    // The questions are asked between AbrirTablasVista() and CerrarTablasVista(), since the C> and
    // E> codes need the customer's and the company's tables.
    ed_->AbrirTablasVista();
    for (const CasoCodigo &c : casos) {
        // The starting text tells a code answered with an empty value from one that left the
        // variable as it was.
        QString valor = QStringLiteral("sin tocar");
        ed_->_NDE(QString::fromLatin1(c.codigo), valor, c.maximo);
        EXPECT_EQ(valor, c.valor) << c.codigo;
    }
    ed_->CerrarTablasVista();

    // Without withholding, and with a fiscal name no customer has.
    ed_->EditRETIENE->setChecked(false);
    ed_->Calcula();
    ed_->Tabla.fieldByName(QStringLiteral("NOMBREF")).setAsString(QStringLiteral("Nadie"));
    // Too short to hold an account number: NCO gives it back as it is, and CCC and CCCO come back
    // empty.
    ed_->Tabla.fieldByName(QStringLiteral("CCC")).setAsString(QStringLiteral("ES12 3456"));
    ed_->Tabla.fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("   2600007"));
    // Opened anew after the changes, so that the customer is looked up by the new name. "Nadie"
    // has no record, so C>TELEFONO is empty and not the earlier customer's number.
    ed_->AbrirTablasVista();
    // With the box unticked, the withheld amount is printed as a formatted zero and the rate as
    // "0", not as blanks. A number whose series is blank has no slash in F>NUMERO, and SER calls
    // the series "General".
    for (const CasoCodigo &c :
         {CasoCodigo{"SER", QStringLiteral("General")},
          CasoCodigo{"F>NUMERO", QStringLiteral("2600007")},
          CasoCodigo{"F>RETENIDO", FormatoImporte(moEuros, 0)},
          CasoCodigo{"F>RETENCION", QStringLiteral("0")}, CasoCodigo{"C>TELEFONO", QString()},
          CasoCodigo{"NCO", QStringLiteral("ES12 3456")}, CasoCodigo{"CCC", QString()},
          CasoCodigo{"CCCO", QString()}}) {
        QString valor = QStringLiteral("sin tocar");
        ed_->_NDE(QString::fromLatin1(c.codigo), valor, c.maximo);
        EXPECT_EQ(valor, c.valor) << c.codigo;
    }
    ed_->CerrarTablasVista();
}

namespace {

// The bands the line callback gives, asked as the format engine asks: each band's fields in the
// order given.
QList<QStringList> Bandas(TEdFAP &ed, TQRDBCampo &concepto, const QStringList &campos)
{
    // Stands in for the fields other than CONCEPTO. The description is asked with the real field,
    // because its width and wrapping decide which line is carried to the next band.
    TQRDBCampo otro;
    QList<QStringList> bandas;
    bool sinMas = false;
    QString nada;
    // Request 0 starts the lines, 1 moves on to the next band, and 2, below, asks for the value of
    // one field. The limit of 50 ends the loop if the callback does not say that the lines are
    // over.
    for (int peticion = 0; bandas.size() < 50; peticion = 1) {
        ed._ORE(nullptr, peticion, 255, nada, QString(), sinMas);
        // Looked at before the fields are asked, since there is no band to read once the lines
        // have run out.
        if (sinMas)
            break;
        QStringList banda;
        for (const QString &c : campos) {
            // Declared inside the loop, so a field that the callback leaves unanswered reads as
            // empty and not as the field before it.
            QString valor;
            bool ignorado = false;
            ed._ORE(c == QLatin1String("CONCEPTO") ? &concepto : &otro, 2, 255, valor, c, ignorado);
            banda << valor;
        }
        bandas << banda;
    }
    return bandas;
}

} // namespace

TEST_F(EdFAPImpresion, TheLinesGiveOneBandEachOrCarryTheirLastWrappedLineWhenConcatenating)
{
    Nuevo();
    const QString larga = Descripcion(10); // wraps at 40 mm
    const QString comentario = QStringLiteral("Comentario corto");
    ed_->PonerFilas(docprueba::Filas({{QStringLiteral("ART1"),
                                       larga,
                                       {},
                                       {},
                                       QStringLiteral("2"),
                                       QStringLiteral("10"),
                                       QStringLiteral("0"),
                                       QStringLiteral("21")},
                                      {QString(), comentario, {}, {}, {}, {}, {}, {}},
                                      {QStringLiteral("ART2"),
                                       QStringLiteral("Tuerca"),
                                       {},
                                       {},
                                       QStringLiteral("1"),
                                       QStringLiteral("5"),
                                       QStringLiteral("0"),
                                       QStringLiteral("21")}}));
    ed_->Calcula();
    report::Band banda;
    TQRDBCampo &concepto = *banda.add<TQRDBCampo>();
    // 40 mm wide, so that the ten-word description needs several lines.
    concepto.geometry = QRectF(0, 0, 40, 5);
    concepto.WordWrap = true;
    concepto.FijarCampo(QStringLiteral("CONCEPTO"));
    // The expected pieces come from the field's own wrapping and not from fixed text, so they hold
    // whatever font the machine has. With fewer than two lines there would be nothing to carry
    // over.
    const QStringList lineas = concepto.Lineas(larga);
    ASSERT_GE(lineas.size(), 2);
    // The carried line ends in a space, which separates it from a comment that may follow it in
    // the same band.
    const QString ultima = lineas.last() + u' ';
    const QString primeras = lineas.mid(0, lineas.size() - 1).join(u' ');

    PermitirConcatenar = false;
    // Both orders are tried because a format may place the amount before the description, and the
    // answers must not depend on which is asked first.
    for (const QStringList &orden :
         {QStringList{QStringLiteral("CONCEPTO"), QStringLiteral("IMPORTE")},
          QStringList{QStringLiteral("IMPORTE"), QStringLiteral("CONCEPTO")}}) {
        const QList<QStringList> b = Bandas(*ed_, concepto, orden);
        ASSERT_EQ(b.size(), 3) << "one band per line";
        EXPECT_EQ(b[0][orden.indexOf(QStringLiteral("CONCEPTO"))], larga);
        // A comment line has no amount, so it prints a blank and not a zero.
        EXPECT_EQ(b[1][orden.indexOf(QStringLiteral("IMPORTE"))], QString());
    }

    PermitirConcatenar = true;
    for (const QStringList &orden :
         {QStringList{QStringLiteral("CONCEPTO"), QStringLiteral("IMPORTE")},
          QStringList{QStringLiteral("IMPORTE"), QStringLiteral("CONCEPTO")}}) {
        SCOPED_TRACE(orden.join(u',').toStdString());
        const int c = orden.indexOf(QStringLiteral("CONCEPTO"));
        const int i = orden.indexOf(QStringLiteral("IMPORTE"));
        const QList<QStringList> b = Bandas(*ed_, concepto, orden);
        // Three lines and one carried band. The priced line gives its amount, 2 x 10 = 20, in its
        // first band, with the description short of its last wrapped line. The short comment that
        // follows keeps its own band and does not join the carried text.
        ASSERT_EQ(b.size(), 4) << "the priced line's last wrapped line gets a band of its own";
        EXPECT_EQ(b[0][c], primeras);
        EXPECT_EQ(b[0][i], FormatoImporte(moEuros, 20));
        EXPECT_EQ(b[1][c], ultima);
        EXPECT_EQ(b[1][i], QString()) << "the carried band shows nothing else";
        EXPECT_EQ(b[2][c], comentario);
        EXPECT_EQ(b[3][c], QStringLiteral("Tuerca"));
        EXPECT_EQ(b[3][i], FormatoImporte(moEuros, 5));
    }

    // A long comment flows into the comment after it as one paragraph; an empty line ends it.
    const QString comentarioLargo = Descripcion(14) + QStringLiteral(" final");
    ed_->PonerFilas(
        docprueba::Filas({{QString(), comentarioLargo, {}, {}, {}, {}, {}, {}},
                          {QString(), QStringLiteral("sigue"), {}, {}, {}, {}, {}, {}},
                          {QString(), QString(), {}, {}, {}, {}, {}, {}},
                          {QString(), QStringLiteral("otro"), {}, {}, {}, {}, {}, {}}}));
    const QStringList l2 = concepto.Lineas(comentarioLargo);
    ASSERT_GE(l2.size(), 2);
    const QList<QStringList> b = Bandas(*ed_, concepto, {QStringLiteral("CONCEPTO")});
    // Four lines and four bands, but the text has moved. Band 0 holds the long comment without its
    // last wrapped line, band 1 that line followed by "sigue", and band 3 "otro", which the empty
    // line keeps apart.
    ASSERT_EQ(b.size(), 4);
    EXPECT_EQ(b[0][0], l2.mid(0, l2.size() - 1).join(u' '));
    EXPECT_EQ(b[1][0], l2.last() + QStringLiteral(" sigue"));
    EXPECT_EQ(b[3][0], QStringLiteral("otro"));
}

TEST_F(EdFAPImpresion, GuardarComoPDFHandsThePreviewsPagesWithTheNumberAndKind)
{
    Nuevo();
    Factura();
    Previsualizar();
    ASSERT_EQ(Vista().NumPaginas(), 1);
    EXPECT_FALSE(Vista().ToolButton6->isEnabled()) << "no PDF writer";
    std::vector<report::Page> paginas;
    QString numero;
    int tipo = -1;
    // Copies the services in force and adds a writer that just records what it is given. The type
    // starts at -1, so a call that does not happen cannot pass for a good one.
    TServiciosImpresores s = ServiciosImpresores();
    s.GuardarPDF = [&](const std::vector<report::Page> &p, const QString &n, int t) {
        paginas = p;
        numero = n;
        tipo = t;
    };
    FijarServiciosImpresores(s);
    // The preview is entered again because the button takes its state from the services when the
    // page is shown.
    Previsualizar();
    ASSERT_TRUE(Vista().ToolButton6->isEnabled());
    Vista().ToolButton6->click();
    // The number arrives in its stored form, with the blank series, although the invoice has not
    // been stored yet.
    EXPECT_EQ(numero, QStringLiteral("   2600001"));
    EXPECT_EQ(tipo, tdIngresos);
    EXPECT_EQ(Textos(paginas), Textos(Vista().Paginas()));
}

TEST_F(EdFAPImpresion, GuardarComoPDFWritesThePreviewAsAProtectedFileWithTheNumberAndCustomer)
{
    pruebas::CapturaMensajes mensajes;
    InstalarGuardarPDF();
    Nuevo();
    Factura();
    Previsualizar();
    ASSERT_EQ(Vista().NumPaginas(), 1) << mensajes.textos.join(u'\n').toStdString();
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("factura.pdf"));
    // If the dialog does not open, this text stays and the check for an empty proposal fails.
    QString propuesto = QStringLiteral("(sin diálogo)");
    // Queued before the click because the file dialog is modal: click() does not return until it
    // closes, and the timer fires inside its event loop. An ASSERT in the lambda leaves the
    // lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // "fileNameEdit" is the object name that Qt's own file dialog gives its name box.
        const auto *nombre = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        propuesto = nombre ? nombre->text() : QString();
        d->selectFile(ruta);
        // QFileDialog::accept() is protected, so it is called by name through the meta-object; the
        // direct connection runs it at once.
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    Vista().ToolButton6->click();
    EXPECT_TRUE(propuesto.isEmpty()) << "no e-mail settings: no name proposed";
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
    ASSERT_TRUE(QFile::exists(ruta));
    QProcess comprobar;
    // qpdf ends with 0 when it finds neither errors nor warnings in the file's structure. A
    // machine without the tool fails at the wait that follows.
    comprobar.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), ruta});
    ASSERT_TRUE(comprobar.waitForFinished(60000));
    EXPECT_EQ(comprobar.exitCode(), 0) << comprobar.readAllStandardOutput().toStdString();
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {ruta, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(60000));
    const QString salida = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(salida.contains(QStringLiteral("2600001"))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("Cliente Uno S.A.")));
    EXPECT_TRUE(salida.contains(QStringLiteral("Comercial Pruebas S.L.")));
}

// The invoice format laid by the installer, on a stored invoice with a general discount,
// surcharge and withholding, as "Guardar como PDF" writes it: every figure a reader needs to follow
// the lines to the amount to pay is on the page, and they add up.
TEST_F(EdFAPImpresion, TheDefaultInvoiceFormatShowsTheFiguresFromTheLinesToTheAmountToPay)
{
    pruebas::CapturaMensajes mensajes;
    e_->Formato(QStringLiteral("factura.fmt"),
                QString::fromUtf8(FormatoPredefinido(QStringLiteral("Factura.fmt"))));
    ImpresoresFAP(0)->ReiniciarFormato(false);
    Nuevo();
    Factura();
    Teclear(ed_->EditDESCUENTO, QStringLiteral("5"));
    ed_->EditRE->click();
    ed_->Calcula();
    // Read before the store, while the editor still has the invoice; the export and the search in
    // the table both go by this number.
    const QString numero = ed_->Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    ed_->BtnAceptar->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(ed_->isVisible()) << mensajes.textos.join(u'\n').toStdString();

    InstalarGuardarPDF();
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("factura.pdf"));
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->selectFile(ruta);
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    ImpresoresFAP(0)->ExportarPDF(numero);
    ASSERT_TRUE(QFile::exists(ruta)) << mensajes.textos.join(u'\n').toStdString();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString pagina = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QStringList cifras;
    // Takes figures in the Spanish style with exactly two decimals, such as "60,00" or "1.234,56".
    // Whole numbers, dates and percentages without decimals are left out.
    static const QRegularExpression numeroEnPagina(QStringLiteral("-?[0-9.]*[0-9],[0-9]{2}\\b"));
    for (auto m = numeroEnPagina.globalMatch(pagina); m.hasNext();)
        cifras << m.next().captured();

    // The figures computed here: each line rounded, the gross sum of quantity by price, 5 % off
    // each VAT group's sum, the taxes and the surcharge on each base, 15 % withheld on the bases;
    // the discount shown is all that separates the gross sum from the bases.
    auto R = [](double x) { return std::floor(x * 100 + 0.5 + 1e-7) / 100; };
    const double lineas[] = {R(3 * 20.0), R(2 * 25 * 0.9), R(1 * 12.5)};
    const struct {
        double suma, iva, re;
    } grupos[] = {{lineas[0], 21, 5.2}, {lineas[1], 10, 1.4}, {lineas[2], 4, 0.5}};
    // Quantity by price without the line discount: 60.00 + 50.00 + 12.50 = 122.50.
    const double bruto = R(3 * 20.0) + R(2 * 25.0) + R(1 * 12.5);
    double bases = 0, total = 0;
    QList<double> impuestos;
    for (const auto &g : grupos) {
        // The discount is taken from each VAT group and rounded there, not on the whole sum:
        // 57.00, 42.75 and 11.88, in all 111.63. VAT and surcharge are then rounded one by one on
        // each base, and the total comes to 131.98.
        const double base = R(g.suma * 0.95);
        const double iva = R(base * g.iva / 100), re = R(base * g.re / 100);
        bases += base;
        total += base + iva + re;
        impuestos << base << iva << re;
    }
    // 122.50 - 111.63 = 10.87, which joins the 5.00 off the second line and the 5.87 of the
    // general 5 %. The withholding is 15 % of 111.63, 16.74 once rounded, and leaves 131.98 -
    // 16.74 = 115.24 to pay.
    const double descuento = bruto - bases;
    const double retenido = R(bases * 0.15);
    // Keeps the figure alone, in the form the regular expression captures, so that the two can be
    // compared as text.
    auto cifra = [](double x) { return FormatoImporte(moEuros, x).section(u' ', 0, 0); };
    for (double x : lineas)
        EXPECT_TRUE(cifras.contains(cifra(x))) << "line " << x;
    for (double x : impuestos)
        EXPECT_TRUE(cifras.contains(cifra(x))) << "base or tax " << x;
    EXPECT_TRUE(cifras.contains(cifra(bruto))) << "gross sum";
    EXPECT_TRUE(cifras.contains(cifra(descuento))) << "general discount";
    EXPECT_TRUE(cifras.contains(cifra(total))) << "total";
    EXPECT_TRUE(cifras.contains(cifra(retenido))) << "withheld";
    EXPECT_TRUE(cifras.contains(cifra(total - retenido))) << "to pay";
    EXPECT_TRUE(pagina.contains(QStringLiteral("Importe bruto")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Retención")));
    // The stored header agrees with the page to the cent.
    db::Table cabecera;
    cabecera.open(DirDatos, QStringLiteral("INGRESO1.DBF"), QStringLiteral("NUMERO"));
    ASSERT_TRUE(cabecera.findKey({numero}));
    // Compared as formatted text, so that differences below a cent in the stored numbers do not
    // count.
    EXPECT_EQ(cifra(cabecera.fieldByName(QStringLiteral("RETENIDO")).asFloat()), cifra(retenido));
    EXPECT_EQ(cifra(cabecera.fieldByName(QStringLiteral("PENDIENTE")).asFloat()),
              cifra(total - retenido));
    // The whole page is printed once, and just when some check has failed, to show which figure is
    // missing.
    if (HasFailure())
        ADD_FAILURE() << pagina.toStdString();
}

TEST_F(EdFAPImpresion, ConfigurarEditsTheFormatFormatoChoosesAnotherAndImpresoraStoresItsPrinter)
{
    pruebas::CapturaMensajes mensajes;
    InstalarEditorFormatos();
    Nuevo();
    // "Config.": the format editor on the kind's format; a saved change prints at the next print.
    QString abierto;
    QTimer::singleShot(0, [&] {
        auto *v = qobject_cast<TVMaquetor *>(QApplication::activeModalWidget());
        ASSERT_NE(v, nullptr);
        abierto = v->Fichero();
        ASSERT_GE(v->AnadirObjeto(0, 0, QPointF(10, 19)), 0);
        auto *t = v->findChild<QLineEdit *>(QStringLiteral("TextoObjeto"));
        ASSERT_NE(t, nullptr);
        // The new text is typed with key events, as a user would, so that the format editor gets
        // its usual edit signals before the save.
        t->selectAll();
        t->del();
        QTest::keyClicks(t, QStringLiteral("CAMBIADO"));
        v->Guardar();
        v->accept();
    });
    // The click returns when the lambda above has saved and accepted the format editor, so
    // `abierto` is set by the time it is checked.
    ed_->BtnConfigurar->click();
    EXPECT_EQ(abierto, DirDatos + QStringLiteral("factura.fmt"));
    Factura();
    Previsualizar();
    EXPECT_TRUE(Todo(Vista().Paginas()).contains(QStringLiteral("CAMBIADO")));

    // A cancelled edit keeps the cached report, even of a file changed behind it.
    e_->Formato(QStringLiteral("factura.fmt"), FormatoFactura());
    QTimer::singleShot(0, [] {
        auto *v = qobject_cast<TVMaquetor *>(QApplication::activeModalWidget());
        ASSERT_NE(v, nullptr);
        v->reject();
    });
    ed_->BtnConfigurar->click();
    Previsualizar();
    EXPECT_TRUE(Todo(Vista().Paginas()).contains(QStringLiteral("CAMBIADO")));

    // "Formato...": another format, used at once and named in the hints.
    e_->Formato(
        QStringLiteral("OTRA.FMT"),
        FormatoFactura().replace(QStringLiteral("NumCopias=2"), QStringLiteral("NumCopias=1")));
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->selectFile(DirDatos + QStringLiteral("OTRA.FMT"));
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    ed_->Formato1->trigger();
    EXPECT_EQ(ed_->BtnImprimir->toolTip(), QStringLiteral("Imprimir con \"OTRA.FMT\""));
    Previsualizar();
    EXPECT_FALSE(Todo(Vista().Paginas()).contains(QStringLiteral("CAMBIADO")));

    // "Impresora": the installed printers, the system's default checked while the format names
    // none; a choice is stored in the format file alone.
    const QString ruta = DirDatos + QStringLiteral("OTRA.FMT");
    // Sends the signal that fills the printers' submenu without opening the menu, which would wait
    // for the user.
    emit ed_->PopupMenu1->aboutToShow();
    const QList<QAction *> impresoras = ed_->Impresora1->actions();
    ASSERT_EQ(impresoras.size(), 1);
    EXPECT_TRUE(ed_->Impresora1->menuAction()->isEnabled());
    EXPECT_TRUE(impresoras[0]->isChecked());
    impresoras[0]->trigger();
    // Read back from the file itself, so that the choice is seen to be on disk and not just in
    // memory.
    EXPECT_EQ(
        text::IniFile(ruta).readString(QStringLiteral("Documento"), QStringLiteral("Impresora")),
        QStringLiteral("Oficina"));
    const QString formatos = DirLocal + QStringLiteral("formatos.ini");
    ReiniciarImpresores();
    // The chosen format is kept per company: the section is the company's code, the key is the
    // kind of document and the value is the full path.
    EXPECT_EQ(text::IniFile(formatos).readString(EmpresaCodigo, QStringLiteral("factura")), ruta);
    ed_->BtnCancelar->click();
}

TEST_F(EdFAPImpresion,
       UnderImpresionYCorreoEAStoredInvoicePrintsQueuesItsMessageAndTheSendDeliversIt)
{
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("PDF"), true));
    const impprueba::ImpresionEnCups enCups;
    // The station with the e-mail module, its outbox, the default policy ("Impresión y correo-e"
    // after editing), a body of its own and the company's e-mail format for the invoice format.
    QTemporaryDir modulo;
    RutaDorizev = modulo.path() + u'/';
    const GuardaConfDorizev guardaConf;
    GuardarConfDorizev();
    // A factory and not one shared object: each call opens an outbox on the folder that
    // RutaDorizev names at that moment.
    FijarBandejaCorreo([] { return std::make_unique<TBandejaDorizev>(RutaDorizev); });
    const TServiciosDocumentos documentos = ServiciosDocumentos();
    // Setting an empty template gives back the one in force, which is kept to be restored.
    const TPlantillaAsuntoPDF plantilla = FijarPlantillaAsuntoPDF({});
    // Restores in its destructor, so the global services and the template are put back even when
    // an ASSERT leaves the test halfway.
    struct Restaurar {
        TServiciosDocumentos d;
        TPlantillaAsuntoPDF p;
        ~Restaurar()
        {
            FijarServiciosDocumentos(d);
            FijarPlantillaAsuntoPDF(p);
        }
    } restaurar{documentos, plantilla};
    InstalarCorreoDocumentos();
    QFile cuerpo(DirLocal + QStringLiteral("Factura.rtf"));
    ASSERT_TRUE(cuerpo.open(QIODevice::WriteOnly));
    cuerpo.write("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs20 Estimado cliente:\\par "
                 "Le adjuntamos la factura.\\par}");
    cuerpo.close();
    // The e-mail format shows the company's tax number where the printed one shows its name.
    // Finding that number in the attachment later proves which of the two formats was used.
    e_->Formato(QStringLiteral("factura correo.fmt"),
                FormatoFactura().replace(QStringLiteral("E>NOMBRE"), QStringLiteral("E>CIF")));
    db::createTable(DirDatos, EstructuraCORRESPO());
    {
        // The braces close both tables before the editor opens the company's files. The CORRESPO
        // row pairs the printed format with the one for e-mail, and the customer gets the address
        // that the message must go to.
        db::Table t;
        t.open(DirDatos, QStringLiteral("CORRESPO"));
        t.append();
        t.fieldByName(QStringLiteral("NORMAL")).setAsString(QStringLiteral("factura.fmt"));
        t.fieldByName(QStringLiteral("DORIZEV")).setAsString(QStringLiteral("factura correo.fmt"));
        t.post();
        db::Table clientes;
        clientes.open(DirDatos, QStringLiteral("CLIENTE"), QStringLiteral("NOMBREF"));
        ASSERT_TRUE(clientes.findKey({QStringLiteral("Cliente Uno S.A.")}));
        clientes.edit();
        clientes.fieldByName(QStringLiteral("DORIZEV"))
            .setAsString(QStringLiteral("compras@clienteuno.es"));
        clientes.post();
    }
    // Everything after this depends on the mode being printing plus e-mail, so the test stops here
    // if it is another.
    ASSERT_EQ(ModoEnvioDorizev(0, ecEditar), meImprimirYCorreo);

    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Factura();
    ed_->BtnImprimir->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(ed_->isVisible()) << mensajes.textos.join(u'\n').toStdString();
    // The message is queued without a word to the user; any notice would show up here.
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_EQ(servidor.Trabajos(QStringLiteral("PDF"), 2).size(), 2) << "the copies printed";

    mail::Outbox bandeja(RutaDorizev);
    const QList<mail::OutboxEntry> pendientes = bandeja.list(false);
    ASSERT_EQ(pendientes.size(), 1);
    const QString asunto = QStringLiteral("Factura nº ") +
                           NumeroConSerie(QStringLiteral("   2600001")) +
                           QStringLiteral(" de Comercial Pruebas S.L.");
    EXPECT_EQ(pendientes[0].subject, asunto);
    EXPECT_EQ(pendientes[0].to, QStringList{QStringLiteral("compras@clienteuno.es")});
    QString error;
    const auto mensaje = bandeja.read(pendientes[0].id, &error);
    ASSERT_TRUE(mensaje) << error.toStdString();
    // The RTF body has become plain text: its paragraph mark is a line break and the font commands
    // are gone.
    EXPECT_EQ(mensaje->text, QStringLiteral("Estimado cliente:\nLe adjuntamos la factura."));
    ASSERT_EQ(mensaje->attachments.size(), 1);
    EXPECT_EQ(mensaje->attachments[0].name, SanearNombreFichero(asunto) + QStringLiteral(".pdf"));
    QTemporaryDir dir;
    QFile pdf(dir.filePath(QStringLiteral("f.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(mensaje->attachments[0].data);
    pdf.close();
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {pdf.fileName(), QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(60000));
    const QString enPdf = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(enPdf.contains(QStringLiteral("B12345678"))) << "the e-mail format of CORRESPO";
    EXPECT_TRUE(enPdf.contains(QStringLiteral("Tornillo de acero")));

    // A customer without an address: printed only, nobody asked.
    Nuevo();
    Factura();
    // Typed over the name that Factura() put in, so that the invoice is for someone who has no
    // record with an address.
    Teclear(ed_->EditNOMBREF, QStringLiteral("Cliente de paso"));
    ed_->BtnImprimir->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(ed_->isVisible()) << mensajes.textos.join(u'\n').toStdString();
    // Four in all: two copies of the first invoice and two of this one. The outbox still holds one
    // message.
    EXPECT_EQ(servidor.Trabajos(QStringLiteral("PDF"), 4).size(), 4);
    EXPECT_EQ(bandeja.pendingCount(), 1);

    // "&Enviar los mensajes pendientes" delivers it to the server.
    ServidorSmtp smtp({});
    mail::Account cuenta;
    cuenta.sender = QStringLiteral("facturas@comercial.es");
    cuenta.server = QStringLiteral("127.0.0.1");
    cuenta.port = smtp.puerto();
    cuenta.security = mail::Security::None;
    cuenta.connectSeconds = cuenta.idleSeconds = 5;
    ASSERT_TRUE(mail::writeAccount(modulo.path(), cuenta, &error)) << error.toStdString();
    mail::Prompts avisos;
    QStringList informes;
    // The notices are collected in a list and no dialog opens. Errors go to the same list, so a
    // failed delivery would also break the comparison with the single expected text.
    avisos.inform = [&](QWidget *, const QString &t) { informes << t; };
    avisos.error = avisos.inform;
    const mail::Prompts anteriores = mail::setPrompts(avisos);
    EnviarDorizev(nullptr, false);
    // The former prompts return before the checks, because the lambdas refer to a list local to
    // this test.
    mail::setPrompts(anteriores);
    EXPECT_EQ(informes, QStringList{QStringLiteral("Se ha enviado un mensaje.")});
    const auto recibidos = smtp.recibidos();
    ASSERT_EQ(recibidos.size(), 1);
    EXPECT_EQ(recibidos[0].destinatarios, QStringList{QStringLiteral("compras@clienteuno.es")});
    // A delivered message is no longer pending, so another send would not repeat it.
    EXPECT_EQ(bandeja.pendingCount(), 0);
}
