// The order editor's printing, offscreen: the "Previsualizar" page of an order typed and not
// stored, laid out by the order format exactly as its print, with the supplier's codes; the
// copies and "I&mprimir" storing first, then printing; the header codes and the lines the editor
// answers the format engine with; a real print on a CUPS queue and a PDF file.
#include "documents/edpedidos.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/output/cups_prueba.h"
#include "tests/output/impresor_prueba.h"

#include "core/barraestado.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/opcionesdm.h"
#include "core/series.h"
#include "output/guardarpdf.h"
#include "output/impresor.h"
#include "output/vistapagina.h"
#include "platform/db/faults.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ostream>

// Sits in the global namespace, where QString lives, so GoogleTest finds it by argument-dependent
// lookup and a failed EXPECT_EQ shows quoted text instead of the object's bytes.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using docprueba::Linea;
using impprueba::EmpresaImpresion;

namespace {

// The name also leads to the supplier's record: the P> codes give its telephone while NOMBREF
// holds this text, and nothing once a test writes "Nadie" there.
const QString kProveedor = QStringLiteral("Proveedor Siete S.L.");

// Writes one [ObjetoN] section of the format file. Tipo is derived from the band, 5 for the detail
// band 1 and 2 for the others, which is why it is the eighth argument although it comes third in
// the text.
QString Objeto(int n, int banda, const QString &campo, double x, double y, double ancho,
               double alto = 5)
{
    // Each arg() call fills the lowest-numbered marker left in the whole string, text already put
    // in included, so a field name holding a percent sign and a digit would be altered by a later
    // call.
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

// An A4 order format: the supplier, number and company above; code, description (wrapped at
// 60 mm), supplier's reference, quantity and amount in the detail; the bases and total below.
QString FormatoPedido()
{
    QString objetos;
    int n = 0;
    // Numbers the objects as they are added, so the sections run from Objeto1 to Objeto11 without
    // a gap and one more call is enough to add a field.
    auto anadir = [&](int banda, const char *campo, double x, double y, double ancho,
                      double alto = 5) {
        objetos += Objeto(++n, banda, QString::fromLatin1(campo), x, y, ancho, alto);
    };
    anadir(0, "D>NOMBREF", 10, 5, 90);
    anadir(0, "F>NUMERO", 120, 5, 40);
    anadir(0, "P>TELEFONO", 10, 12, 40);
    anadir(0, "E>NOMBRE", 120, 12, 70);
    anadir(1, "CODIGO", 10, 0, 20);
    anadir(1, "CONCEPTO", 32, 0, 60);
    anadir(1, "RFAPROV", 94, 0, 20);
    anadir(1, "CANTIDAD", 116, 0, 20);
    anadir(1, "IMPORTE", 150, 0, 40);
    // The one object 16 high instead of 5: its value can hold up to three lines, one per label of
    // LabelBI, as lista() builds it in the test of the codes.
    anadir(2, "BASE_DOC", 10, 0, 40, 16);
    anadir(2, "TOTAL_PAG", 150, 0, 40);
    // NumCopias=2 is what EditCopias shows in a new order, so a test that leaves that field alone
    // expects two print jobs.
    return QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\nPapel=9\nNumCopias=2\n"
                          "[Banda0]\nAlto=25\n[Banda1]\nAlto=6\n[Banda2]\nAlto=30\n%1")
        .arg(objetos);
}

// Flattens the pages into one string, so comparing two results checks the texts and their order
// but not their places on the paper.
QString Todo(const std::vector<report::Page> &paginas)
{
    QStringList t;
    for (const report::Page &p : paginas)
        t += impprueba::TextosPagina(p);
    return t.join(u'\n');
}

// The last two fields are fixed at "0" and "21", which leaves the amount as quantity by price: "3"
// and "20" give the 60 that the bands test expects for ART1. Numbers are passed as text with a
// decimal comma, as in "12,5".
Linea Articulo(const char *codigo, const QString &concepto, const char *cantidad,
               const char *precio)
{
    return {QString::fromLatin1(codigo),
            concepto,
            {},
            {},
            QString::fromLatin1(cantidad),
            QString::fromLatin1(precio),
            QStringLiteral("0"),
            QStringLiteral("21")};
}

Linea Comentario(const QString &texto) { return {QString(), texto, {}, {}, {}, {}, {}, {}}; }

// The usual order is Nuevo, then Pedido, then Previsualizar where pages are wanted. Jobs sent to
// the test printer are read back from e_->trabajos, and stored orders through Guardado.
class EdPedImpresion : public ::testing::Test {
protected:
    // A failed ASSERT in here makes GoogleTest skip the test body, so no test runs against a
    // half-built company; TearDown still runs, and resetting an empty pointer does nothing.
    void SetUp() override
    {
        e_ = std::make_unique<EmpresaImpresion>();
        OpcionesDM.AvisarFormatos = false;
        OpcionesDM.PagoPendientePorOmision[tdPedidos] = true;
        ASSERT_NE(ImpresorD(), nullptr);
        // The layout is written under the very file name ImpresorD() already uses, and before
        // ReiniciarFormato, so the file is in place when the format is started again.
        e_->Formato(QFileInfo(ImpresorD()->RutaFormato()).fileName(), FormatoPedido());
        ImpresorD()->ReiniciarFormato(false);
        db::Table a;
        a.open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"));
        ASSERT_TRUE(a.findKey({QStringLiteral("ART1")}));
        a.edit();
        // Only ART1 gets a supplier's reference. The bands test relies on ART2 having none, to see
        // an empty RFAPROV for a known article.
        a.fieldByName(QStringLiteral("RFAPROV")).setAsString(QStringLiteral("REF-77"));
        a.post();
    }
    void TearDown() override
    {
        // The editor goes before the company, because its table works on the company's data.
        ed_.reset();
        e_.reset();
    }

    void Nuevo()
    {
        ed_ = std::make_unique<TEdPed>(nullptr);
        // The tests click and type from the same thread that shows the editor, so it must be shown
        // without blocking them.
        ed_->setModal(false);
        ed_->Preparar(1);
        ASSERT_TRUE(MostrarActiva(ed_.get()));
    }
    // An order to the supplier with two articles and a comment.
    void Pedido(const QString &proveedor = kProveedor)
    {
        // The header is written straight to the editor's record, then come the rows, and Calcula
        // last, so that the total labels the tests read match both. The two articles amount to 3 x
        // 20 = 60 and 2 x 12,5 = 25, which is 85 before tax.
        ed_->Tabla.fieldByName(QStringLiteral("NOMBREF")).setAsString(proveedor);
        ed_->Tabla.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("B77777777"));
        ed_->PonerFilas(
            docprueba::Filas({Articulo("ART1", QStringLiteral("Tornillo de acero"), "3", "20"),
                              Comentario(QStringLiteral("Entregar por la mañana")),
                              Articulo("ART2", QStringLiteral("Tuerca ñ"), "2", "12,5")}));
        ed_->Calcula();
    }
    // Read it before a click that may close the editor; the tests keep the result to look the
    // order up afterwards.
    QString Numero() const { return ed_->Tabla.fieldByName(QStringLiteral("NUMERO")).asString(); }
    bool Guardado(const QString &numero) const
    {
        // Looks through a table of its own instead of the editor's record, so an order that is
        // only typed does not count as stored.
        db::Table t;
        t.open(DirDatos, QStringLiteral("PEDIDOS1.DBF"), QStringLiteral("NUMERO"));
        return t.findKey({numero});
    }
    void Previsualizar()
    {
        // QTabWidget signals a change only when the index differs, so passing through tab 0 makes
        // the move to tab 2 a change even if the preview was already showing.
        ed_->PageControl1->setCurrentIndex(0);
        ed_->PageControl1->setCurrentIndex(2);
        QCoreApplication::processEvents();
    }
    TVistaPagina &Vista() { return *ed_->VistaPagina; }

    // Declared first, so the application object exists before any widget is built.
    QApplication &aplicacion_ = AplicacionDeWidgets();
    std::unique_ptr<EmpresaImpresion> e_;
    std::unique_ptr<TEdPed> ed_;
};

} // namespace

TEST_F(EdPedImpresion, ThePreviewShowsTheTypedOrderAsItsPrintAndImprimirStoresThenPrintsIt)
{
    pruebas::CapturaMensajes mensajes;
    const QString formato = ImpresorD()->NombreFormato();
    Nuevo();
    EXPECT_EQ(ed_->BtnConfigurar->text(), QStringLiteral("Configurar"));
    EXPECT_EQ(ed_->EditCopias->value(), 2) << "the format's copies";
    EXPECT_TRUE(ed_->BtnImprimir->isEnabled());
    EXPECT_TRUE(ed_->BtnImprimir->isDefault());
    EXPECT_EQ(ed_->BtnImprimir->toolTip(), QStringLiteral("Imprimir con \"%1\"").arg(formato));
    EXPECT_EQ(ed_->BtnConfigurar->toolTip(), QStringLiteral("Configurar \"%1\"").arg(formato));
    ASSERT_TRUE(ed_->PageControl1->isTabVisible(2));
    Pedido();
    Previsualizar();
    ASSERT_EQ(Vista().NumPaginas(), 1) << mensajes.textos.join(u'\n').toStdString();
    // Pages and text are taken now because the click on BtnImprimir below closes the editor; the
    // text is then compared with each printed job.
    const std::vector<report::Page> vista = Vista().Paginas();
    const QString texto = Todo(vista);
    EXPECT_TRUE(texto.contains(kProveedor)) << texto.toStdString();
    // Pedido types only the name and the CIF, so this telephone can reach the page only through
    // the supplier's record.
    EXPECT_TRUE(texto.contains(QStringLiteral("934567890"))) << "the supplier's record";
    EXPECT_TRUE(texto.contains(QStringLiteral("Comercial Pruebas S.L."))) << "the company's";
    EXPECT_TRUE(texto.contains(QStringLiteral("REF-77"))) << "the article's supplier reference";
    EXPECT_TRUE(texto.contains(QStringLiteral("Entregar por la mañana")));
    // Takes what stands before the first blank: of a label such as "12,10 €" only "12,10" is
    // sought on the page.
    EXPECT_TRUE(texto.contains(ed_->LabelTotal->text().section(u' ', 0, 0)));

    const QString numero = Numero();
    ed_->BtnImprimir->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ed_->isVisible()) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_TRUE(Guardado(numero)) << "stored before printing";
    // ASSERT and not EXPECT, since the next lines index both jobs.
    ASSERT_EQ(e_->trabajos.size(), 2u) << "one job per copy";
    EXPECT_EQ(Todo(e_->trabajos[0]), texto) << "printed as previewed";
    EXPECT_EQ(Todo(e_->trabajos[1]), texto);
}

TEST_F(EdPedImpresion, WithNoCopiesImprimirIsDisabledAndEnterAcceptsWithoutPrinting)
{
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Pedido();
    // With zero copies the default button moves from BtnImprimir to BtnAceptar, and that is the
    // button Return reaches from a line edit of the dialog.
    ed_->EditCopias->setValue(0);
    EXPECT_FALSE(ed_->BtnImprimir->isEnabled());
    EXPECT_TRUE(ed_->BtnAceptar->isDefault());
    const QString numero = Numero();
    Enfocar(ed_->EditCIF);
    QTest::keyClick(ed_->EditCIF, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ed_->isVisible()) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_TRUE(Guardado(numero));
    EXPECT_TRUE(e_->trabajos.empty());
}

TEST_F(EdPedImpresion, AStoreFailingPrintsNothingAndTheEditorStaysOpen)
{
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Pedido();
    const QString numero = Numero();
    {
        // The fault lives only inside this block. The lookup and the second click come after it,
        // so they work on a file that can be written again.
        db::WriteFault fallo(0, db::WriteFault::Kind::Fail, true);
        ed_->BtnImprimir->click();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(ed_->isVisible());
    EXPECT_TRUE(e_->trabajos.empty()) << "a failed store prints nothing";
    EXPECT_FALSE(Guardado(numero));
    ed_->BtnImprimir->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ed_->isVisible()) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_TRUE(Guardado(numero));
    // Two jobs, the copies of the second click alone; the failed one has left nothing to be
    // printed late.
    EXPECT_EQ(e_->trabajos.size(), 2u);
}

namespace {

// One question to the format engine's header callback and its expected answer. The limit cuts the
// value: with 5 the supplier's name comes back as "Prove".
struct CasoCodigo {
    const char *codigo;
    QString valor;
    int maximo = 255;
};

} // namespace

TEST_F(EdPedImpresion, EveryOrderCodeIsAnsweredFromTheEditor)
{
    Nuevo();
    Pedido();
    ed_->Tabla.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("B77777777"));
    // The stored form keeps the series and the number in one padded text. The cases below read it
    // back as "B/2600007", and split into "B" and "2600007".
    ed_->Tabla.fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("B  2600007"));
    ed_->Calcula();
    const TTotalesDocumento &t = ed_->Totales().Totales();
    // Builds the expected multi-line value from the labels: it stops at the first blank one and
    // ends every line, the last included, with CR LF. The else belongs to the if inside the loop.
    auto lista = [](const std::array<QLabel *, 3> &l) {
        QString v;
        for (QLabel *x : l)
            if (!x->text().trimmed().isEmpty())
                v += x->text() + QStringLiteral("\r\n");
            else
                break;
        return v;
    };
    // If the labels were blank, the BASE_DOC case would compare empty with empty and prove
    // nothing.
    ASSERT_FALSE(lista(ed_->LabelBI).isEmpty());
    // The expected texts are copied here, so the later change of supplier and withholding does not
    // touch them. TOTAL_DOC adds the withheld amount back to the total, while TOTAL_PAG and
    // TOTALODOC follow the label.
    const QList<CasoCodigo> casos = {
        {"D>NOMBREF", kProveedor},
        {"F>NOMBREF", kProveedor},
        {"D>NOMBREF", QStringLiteral("Prove"), 5},
        {"D>CIF", QStringLiteral("B77777777")},
        {"F>NUMERO", QStringLiteral("B/2600007")},
        {"NUM", QStringLiteral("2600007")},
        {"SER", QStringLiteral("B")},
        {"F>RETENIDO", FormatoImporte(moEuros, 0)},
        {"F>RETENCION", QStringLiteral("0")},
        {"P>TELEFONO", QStringLiteral("934567890")},
        {"P>TELEFONO", QStringLiteral("9345"), 4},
        {"C>TELEFONO", QString()},
        {"E>NOMBRE", QStringLiteral("Comercial Pruebas S.L.")},
        {"E>CLAVE", QString()},
        {"E>clave", QString()},
        {"X>NOMBRE", QString()},
        {"BASE_DOC", lista(ed_->LabelBI)},
        {"%IVA_DOC", lista(ed_->LabelPI)},
        {"IVA_DOC", lista(ed_->LabelIVA)},
        {"TOTAL_PAG", ed_->LabelTotal->text()},
        {"TOTALODOC", ed_->LabelTotal->text()},
        {"TOTAL_DOC", FormatoImporte(moEuros, t.Total + t.Retenido)},
        {"SUBTOT", FormatoImporte(moEuros, t.Bruto)},
        {"DTOTOT", FormatoImporte(moEuros, t.ImporteDescuento)},
        {"NCO", QString()},
        {"OTRO", QString()},
    };
    // The codes that read other records are asked between this call and CerrarTablasVista. The
    // pair is repeated further down, after the supplier has changed.
    ed_->AbrirTablasVista();
    for (const CasoCodigo &c : casos) {
        // A marker no code answers with: an expected empty value then proves that the callback
        // really cleared the string.
        QString valor = QStringLiteral("sin tocar");
        ed_->_NDE(QString::fromLatin1(c.codigo), valor, c.maximo);
        EXPECT_EQ(valor, c.valor) << c.codigo;
    }
    ed_->CerrarTablasVista();

    // A supplier not in the file: its codes read empty; withholding shown.
    ed_->Tabla.fieldByName(QStringLiteral("NOMBREF")).setAsString(QStringLiteral("Nadie"));
    ed_->EditRETIENE->setChecked(true);
    ed_->Tabla.fieldByName(QStringLiteral("RETENCION")).setAsFloat(15);
    ed_->Calcula();
    ed_->AbrirTablasVista();
    for (const CasoCodigo &c :
         {CasoCodigo{"P>TELEFONO", QString()}, CasoCodigo{"F>RETENIDO", ed_->LabelRet->text()},
          CasoCodigo{"F>RETENCION", QStringLiteral("15")}}) {
        QString valor = QStringLiteral("sin tocar");
        ed_->_NDE(QString::fromLatin1(c.codigo), valor, c.maximo);
        EXPECT_EQ(valor, c.valor) << c.codigo;
    }
    ed_->CerrarTablasVista();
}

namespace {

// The bands the line callback gives, asked as the format engine asks.
QList<QStringList> Bandas(TEdPed &ed, TQRDBCampo &concepto, const QStringList &campos)
{
    // Stands in for every field but the description, which needs the real one because its width
    // decides how much text fits in a band.
    TQRDBCampo otro;
    QList<QStringList> bandas;
    bool sinMas = false;
    QString nada;
    ed.AbrirTablasVista();
    // Request 0 asks for the first line and request 1 for each later one. The limit of 50 ends the
    // loop if the callback never reports the end.
    for (int peticion = 0; bandas.size() < 50; peticion = 1) {
        ed._ORE(nullptr, peticion, 255, nada, QString(), sinMas);
        if (sinMas)
            break;
        QStringList banda;
        for (const QString &c : campos) {
            QString valor;
            bool ignorado = false;
            // Request 2 asks for one field of the current line. Its flag is a separate variable,
            // so that only the line requests can end the loop.
            ed._ORE(c == QLatin1String("CONCEPTO") ? &concepto : &otro, 2, 255, valor, c, ignorado);
            banda << valor;
        }
        bandas << banda;
    }
    ed.CerrarTablasVista();
    return bandas;
}

} // namespace

TEST_F(EdPedImpresion, ThreeLinesGiveThreeBandsAndALongLastCommentCarriesIntoAFourth)
{
    Nuevo();
    report::Band banda;
    TQRDBCampo &concepto = *banda.add<TQRDBCampo>();
    concepto.WordWrap = true;
    concepto.FijarCampo(QStringLiteral("CONCEPTO"));
    // Carrying text into another line needs this global switch as well as the field's WordWrap.
    PermitirConcatenar = true;
    // A 120-character comment and a field as wide as wraps it into three lines.
    QString larga;
    // The numbered words make lost or repeated text visible. Nine words of 9 characters and four
    // of 10 give 121, and the cut to 120 takes only the final blank, so the text ends in
    // "palabra13".
    for (int i = 1; larga.size() < 120; ++i)
        larga += QStringLiteral("palabra%1 ").arg(i);
    larga = larga.left(120).trimmed();
    ASSERT_GT(larga.size(), 80);
    // The wrapping depends on the font in use, so the width is searched for instead of fixed: the
    // first one tried that gives three lines is kept. The size check on envuelta below fails if
    // none did.
    for (double ancho = 40; ancho < 200; ancho += 2) {
        concepto.geometry = QRectF(0, 0, ancho, 5);
        if (concepto.Lineas(larga).size() == 3)
            break;
    }
    const QStringList campos = {QStringLiteral("CODIGO"), QStringLiteral("CONCEPTO"),
                                QStringLiteral("RFAPROV"), QStringLiteral("IMPORTE")};

    const QList<Linea> tres = {Articulo("ART1", QStringLiteral("Tornillo"), "3", "20"),
                               Articulo("ART2", QStringLiteral("Tuerca"), "2", "5"),
                               Articulo("ART9", QStringLiteral("Arandela"), "1", "1")};
    ed_->PonerFilas(docprueba::Filas(tres));
    QList<QStringList> b = Bandas(*ed_, concepto, campos);
    ASSERT_EQ(b.size(), 3);
    EXPECT_EQ(b[0], (QStringList{QStringLiteral("ART1"), QStringLiteral("Tornillo"),
                                 QStringLiteral("REF-77"), FormatoImporte(moEuros, 60)}));
    EXPECT_EQ(b[1][2], QString()) << "an article without a supplier's reference";
    EXPECT_EQ(b[2][2], QString()) << "an unknown article";

    // The comment wrapping into three lines prints two and carries the third.
    const QStringList envuelta = concepto.Lineas(larga);
    ASSERT_EQ(envuelta.size(), 3) << envuelta.join(u'|').toStdString();
    QList<Linea> conComentario = tres;
    conComentario.append(Comentario(larga));
    ed_->PonerFilas(docprueba::Filas(conComentario));
    b = Bandas(*ed_, concepto, campos);
    ASSERT_EQ(b.size(), 5) << "three lines, the comment, the carried text";
    // The wrapped lines come without the blank they were broken at, so it is put back to compare
    // with the band's text.
    EXPECT_EQ(b[3][1], envuelta.mid(0, 2).join(u' '));
    // The carried text ends in a blank, which separates it from the description that may follow,
    // as in the " fin" case.
    EXPECT_EQ(b[4][1], envuelta[2] + u' ');
    EXPECT_EQ(b[4][0], QString());
    EXPECT_EQ(b[4][3], QString());

    // Followed by another comment, the carried text starts that one's description.
    conComentario.append(Comentario(QStringLiteral("fin")));
    ed_->PonerFilas(docprueba::Filas(conComentario));
    b = Bandas(*ed_, concepto, campos);
    // Still five bands: the carried text shares the band of "fin" instead of taking its own.
    ASSERT_EQ(b.size(), 5);
    EXPECT_EQ(b[4][1], envuelta[2] + QStringLiteral(" fin"));
}

TEST_F(EdPedImpresion, ImprimirPrintsTheStoredOrderOnACupsQueue)
{
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("PDF"), true));
    // Must stay alive while the editor prints; being declared after the server, it is also
    // destroyed before it.
    const impprueba::ImpresionEnCups enCups;
    pruebas::CapturaMensajes mensajes;
    Nuevo();
    Pedido();
    // One copy instead of the format's two, so that a single job is expected on the queue.
    ed_->EditCopias->setValue(1);
    const QString total = ed_->LabelTotal->text().section(u' ', 0, 0);
    ed_->BtnImprimir->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(ed_->isVisible()) << mensajes.textos.join(u'\n').toStdString();
    const auto trabajos = servidor.Trabajos(QStringLiteral("PDF"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    const QString texto = servidor.TextoDocumento(trabajos[0].id);
    EXPECT_TRUE(texto.contains(kProveedor)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Tornillo de acero")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Tuerca")));
    EXPECT_TRUE(texto.contains(total)) << total.toStdString();
}

TEST_F(EdPedImpresion, GuardarComoPDFWritesAFileQpdfAccepts)
{
    pruebas::CapturaMensajes mensajes;
    InstalarGuardarPDF();
    Nuevo();
    Pedido();
    Previsualizar();
    ASSERT_EQ(Vista().NumPaginas(), 1) << mensajes.textos.join(u'\n').toStdString();
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("pedido.pdf"));
    // Queued before the click, because the click does not return while the modal dialog is open;
    // the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        if (auto *nombre = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nombre->setText(ruta);
        d->selectFile(ruta);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    Vista().ToolButton6->click();
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
    ASSERT_TRUE(QFile::exists(ruta));
    QProcess comprobar;
    comprobar.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), ruta});
    // Also fails when qpdf cannot be started, so the tool has to be installed for this test, as
    // does pdftotext below.
    ASSERT_TRUE(comprobar.waitForFinished(60000));
    EXPECT_EQ(comprobar.exitCode(), 0) << comprobar.readAllStandardOutput().toStdString();
    QProcess texto;
    // The dash makes pdftotext write to standard output, from where the text is read.
    texto.start(QStringLiteral("pdftotext"), {ruta, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(60000));
    const QString salida = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(salida.contains(kProveedor)) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("Tornillo de acero")));
}
