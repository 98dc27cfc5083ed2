/*
 * Drives the format editor as a user would, through its named controls, the mouse and the
 * keyboard, and checks the outcome in the format held in memory, in the saved file and in the
 * report the print engine builds from it. The TVMaquetor tests construct the editor over a path in
 * a temporary folder and call Abrir before touching it. Two tests also go through
 * ConfiguraFormato, whose modal loop is answered by a timer queued before the call.
 * CapturaMensajes collects the message texts, so a refusal can be counted and compared. The
 * raw-string formats in the middle are the files that must come through a save or a cancel.
 */
#include "maquetor_prueba.h"

#include "aplicacion_widgets.h"
#include "captura_mensajes.h"
#include "capturas.h"
#include "output/formeditor/maquetor.h"
#include "tests/output/formatos_prueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using maqprueba::Bytes;
using maqprueba::Catalogo;
using maqprueba::Claves;
using maqprueba::Todos;

namespace {

// Finds a child by object name, so renaming a control in the editor breaks these tests at run time
// and not when compiling. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value. The callers dereference the result at once, so a missing control
// prints its name and then crashes the test.
template <class W>
W *Control(QWidget *ventana, const char *nombre)
{
    // fromLatin1 is enough here because the object names passed in are plain ASCII.
    W *w = ventana->findChild<W *>(QString::fromLatin1(nombre));
    EXPECT_NE(w, nullptr) << nombre;
    return w;
}

// Writes the text into a line edit as the user would: everything selected and typed over.
void Reescribir(QLineEdit *e, const QString &texto)
{
    // The steps depend on their order: the focus comes first so the keys act on this field, and
    // the selection must exist before Delete can clear the old text.
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    Teclear(e, texto);
    // Tab takes the focus out of the field, which makes QLineEdit emit editingFinished. Without
    // it, an edit that is only taken over on that signal would stay in the widget and never reach
    // the object.
    QTest::keyClick(e, Qt::Key_Tab);
}

// One expected object of the saved format: band index, type number, rectangle in millimetres and
// field code. Objects without a field carry "", which compares equal to a null QString as well.
struct Colocado {
    int banda, tipo;
    QRectF lugar;
    const char *campo;
};

} // namespace

// ---- Building a format ----

TEST(TVMaquetor, AnInvoiceBuiltFromNothingIsReadBackByTheLoaderWithEveryObjectWherePlaced)
{
    // Positions in the returned indexes matter throughout: AnadirObjeto answers the index of the
    // new object, counted from 0, and the checks after loading use those same indexes.
    AplicacionDeWidgets();
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("factura.fmt"));
    // EscribirFormato serves here only to obtain a path in the folder. The PNG saved on the next
    // line replaces its empty content, so the image object has a real picture to point at.
    const QString logo = EscribirFormato(carpeta, QStringLiteral("logo.png"), QString());
    QImage(20, 10, QImage::Format_RGB32).save(logo, "PNG");
    TVMaquetor editor(nullptr, ruta, false, QStringLiteral("factura"), Catalogo(), Todos());
    ASSERT_TRUE(editor.Abrir());
    EXPECT_EQ(editor.NumBandas(), 3);
    ASSERT_TRUE(MostrarActiva(&editor));

    // The document format has three bands: 0 is the page header, 1 the detail and 2 the page
    // footer, as the engine's report shows further down. Each has its own height control, numbered
    // like the band.
    Control<QDoubleSpinBox>(&editor, "Alto0")->setValue(60);
    Control<QDoubleSpinBox>(&editor, "Alto1")->setValue(6);
    Control<QDoubleSpinBox>(&editor, "Alto2")->setValue(30);
    Control<QDoubleSpinBox>(&editor, "Superior")->setValue(10);
    // The digits in these two names are bit values. Checking 1 and 4 must be saved as 1 + 4 = 5,
    // which is read back below as PagImpresion and again as the footer's tag.
    Control<QCheckBox>(&editor, "PagImpresion1")->setChecked(true);
    Control<QCheckBox>(&editor, "PagImpresion4")->setChecked(true);

    // A fixed text, placed by the toolbar and a click on the header at 20 × 5 mm.
    THojaFormato *hoja = editor.Hoja();
    // The tool must be checked before the click, since it is what turns a click on the sheet into
    // a new object of type 0.
    editor.findChild<QAction *>(QStringLiteral("Anadir0"))->setChecked(true);
    const QRectF cabecera = hoja->RectanguloBanda(0);
    // RectanguloBanda is in widget pixels and the scales are pixels per millimetre, so the offset
    // is multiplied up from 20 and 5 mm. toPoint rounds to a whole pixel, yet the loaded position
    // must be exactly 20, 5: the editor snaps what the mouse gives it.
    QTest::mouseClick(
        hoja, Qt::LeftButton, {},
        (cabecera.topLeft() + QPointF(20 * hoja->EscalaX(), 5 * hoja->EscalaY())).toPoint());
    // An ASSERT, because the typing below goes to the object just added and the later indexes
    // count on it being number 0.
    ASSERT_EQ(editor.Formato().Objetos.size(), 1);
    editor.findChild<QAction *>(QStringLiteral("Anadir0"))->setChecked(false);
    Reescribir(Control<QLineEdit>(&editor, "TextoObjeto"), QStringLiteral("FACTURA"));

    EXPECT_EQ(editor.AnadirObjeto(2, 0, {20, 20}, QStringLiteral("F>NUMERO")), 1);
    EXPECT_EQ(editor.AnadirObjeto(5, 1, {0, 0}, QStringLiteral("CODIGO")), 2);
    EXPECT_EQ(editor.AnadirObjeto(5, 1, {100, 0}, QStringLiteral("IMPORTE")), 3);
    // A new object becomes the selected one, so the property controls act on the object added on
    // the line before. This check box therefore belongs to index 3, the file name below to index 4
    // and the rounded corners to index 5. Moving one of these lines past another AnadirObjeto
    // would change the wrong object.
    Control<QCheckBox>(&editor, "MostrarMoneda")->setChecked(true);
    EXPECT_EQ(editor.AnadirObjeto(3, 0, {150, 5}), 4);
    Reescribir(Control<QLineEdit>(&editor, "Fichero"), logo);
    EXPECT_EQ(editor.AnadirObjeto(4, 0, {10, 30}), 5);
    Control<QCheckBox>(&editor, "EsqRedondeadas")->setChecked(true);
    EXPECT_EQ(editor.AnadirObjeto(6, 0, {100, 40}, QStringLiteral("F>NUMERO")), 6);
    EXPECT_EQ(editor.AnadirObjeto(2, 2, {120, 10}, QStringLiteral("TOTAL_DOC")), 7);
    EXPECT_EQ(editor.AnadirObjeto(1, 2, {0, 20}), 8);
    // The size is rounded to half millimetres: 80.3 becomes 80.5 and 20.2 becomes 20, as the
    // expected table has it for index 5.
    editor.RedimensionarObjeto(5, {80.3, 20.2});
    ASSERT_TRUE(editor.Guardar());
    EXPECT_TRUE(editor.Guardado());

    // Reads the file with the loader and not through the editor, so a mistake that the editor
    // makes both when writing and when showing cannot hide. The false asks for a document and not
    // for labels.
    TFormato leido;
    ASSERT_EQ(LeerFormatoFichero(ruta, false, leido), ffNinguno);
    EXPECT_EQ(leido.Alto[0], 60);
    EXPECT_EQ(leido.Alto[1], 6);
    EXPECT_EQ(leido.Alto[2], 30);
    EXPECT_EQ(leido.Superior, 10);
    EXPECT_EQ(leido.PagImpresion, 5);
    // In the order the objects were added, which is also the order in the file. Sizes not set by
    // the test are the editor's defaults: 30 × 5 for texts and fields, 30 × 20 for type 3 and 30 ×
    // 12 for type 6.
    const QList<Colocado> esperado = {{0, 0, {20, 5, 30, 5}, ""},
                                      {0, 2, {20, 20, 30, 5}, "F>NUMERO"},
                                      {1, 5, {0, 0, 30, 5}, "CODIGO"},
                                      {1, 5, {100, 0, 30, 5}, "IMPORTE"},
                                      {0, 3, {150, 5, 30, 20}, ""},
                                      {0, 4, {10, 30, 80.5, 20}, ""},
                                      {0, 6, {100, 40, 30, 12}, "F>NUMERO"},
                                      {2, 2, {120, 10, 30, 5}, "TOTAL_DOC"},
                                      {2, 1, {0, 20, 30, 5}, ""}};
    // An ASSERT, since the loop indexes the loaded list by the length of the expected one.
    ASSERT_EQ(leido.Objetos.size(), esperado.size());
    for (int i = 0; i < esperado.size(); ++i) {
        const TObjetoFormato &o = leido.Objetos[i];
        // Objects are numbered from 1 in the file, while the list counts from 0.
        EXPECT_EQ(o.Numero, i + 1);
        EXPECT_EQ(o.Banda, esperado[i].banda) << i;
        EXPECT_EQ(o.Tipo, esperado[i].tipo) << i;
        EXPECT_EQ(QRectF(o.PosX, o.PosY, o.TamX, o.TamY), esperado[i].lugar) << i;
        EXPECT_EQ(o.Campo, QString::fromLatin1(esperado[i].campo)) << i;
    }
    EXPECT_EQ(leido.Objetos[0].Texto, QStringLiteral("FACTURA"));
    EXPECT_TRUE(leido.Objetos[3].MostrarMoneda);
    EXPECT_EQ(leido.Objetos[4].Fichero, logo);
    EXPECT_TRUE(leido.Objetos[5].EsqRedondeadas);
    EXPECT_EQ(leido.Objetos[1].Alineacion, 0);
    EXPECT_EQ(leido.Objetos[3].Alineacion, 1) << "numeric fields start right-aligned";

    // The engine builds every object into its band at those millimetres.
    std::unique_ptr<TInformeFormato> informe;
    // A report is generated from the saved file to prove that the engine accepts it too. If
    // loading fails, the captured messages are printed with the failure.
    TEstadoFormato estado;
    bool recargar = true;
    pruebas::CapturaMensajes mensajes;
    const TResultadoFormato r =
        ImprimirFormato(mfGenerar, ruta, recargar, QStringLiteral("factura"), informe, estado,
                        false, nullptr, nullptr, nullptr, moEuros, moEuros, Catalogo(), 1);
    ASSERT_TRUE(r.Cargado) << mensajes.textos.join(u'|').toStdString();
    // The header holds indexes 0, 1, 4, 5 and 6, the detail 2 and 3, the footer 7 and 8: nine
    // objects in all, none lost.
    EXPECT_EQ(informe->Informe.pageHeader->controls.size(), 5u);
    EXPECT_EQ(informe->Informe.detail->controls.size(), 2u);
    EXPECT_EQ(informe->Informe.pageFooter->controls.size(), 2u);
    EXPECT_EQ(informe->Informe.pageHeader->controls[0]->geometry, QRectF(20, 5, 30, 5));
    EXPECT_EQ(informe->Informe.pageFooter->tag, 5);
    Guardar(&editor, QStringLiteral("maquetor_factura"));
}

// A field's place depends on its catalogue entry: in a document, line entries go in band 1 and the
// others in bands 0 and 2. The rule has to hold for the three ways of placing an object: dragging,
// AnadirObjeto and the band list.
TEST(TVMaquetor, ALineFieldIsRefusedOutsideTheDetailBandAndAHeaderFieldInsideIt)
{
    AplicacionDeWidgets();
    QTemporaryDir carpeta;
    TVMaquetor editor(nullptr, carpeta.filePath(QStringLiteral("f.fmt")), false,
                      QStringLiteral("factura"), Catalogo(), Todos());
    ASSERT_TRUE(editor.Abrir());
    ASSERT_TRUE(MostrarActiva(&editor));
    pruebas::CapturaMensajes mensajes;
    const int linea = editor.AnadirObjeto(5, 1, {10, 0}, QStringLiteral("CODIGO"));
    ASSERT_EQ(linea, 0);

    // Dragged by the mouse from the detail band onto the header: refused, left where it was.
    THojaFormato *hoja = editor.Hoja();
    // Both points are taken before the drag. The second drag starts from the same point, which
    // only works because the refused one leaves the object in place.
    const QPoint desde = hoja->RectanguloObjeto(linea).center().toPoint();
    const QPoint hasta = hoja->RectanguloBanda(0).center().toPoint();
    QTest::mousePress(hoja, Qt::LeftButton, {}, desde);
    QTest::mouseMove(hoja, hasta);
    QTest::mouseRelease(hoja, Qt::LeftButton, {}, hasta);
    // An ASSERT, because the next line reads the first message. One drag must give one message,
    // not one for each mouse move.
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_EQ(mensajes.textos[0],
              QStringLiteral("Los campos de línea sólo pueden ir en la banda de detalle."));
    EXPECT_EQ(editor.Formato().Objetos[0].Banda, 1);
    EXPECT_EQ(editor.Formato().Objetos[0].PosX, 10);

    // Dragged within its band it moves, snapped to the grid.
    QTest::mousePress(hoja, Qt::LeftButton, {}, desde);
    // 5.2 mm to the right from 10 mm would be 15.2; the snap brings it to 15.
    const QPoint poco = desde + QPoint(int(5.2 * hoja->EscalaX()), 0);
    QTest::mouseMove(hoja, poco);
    QTest::mouseRelease(hoja, Qt::LeftButton, {}, poco);
    EXPECT_EQ(editor.Formato().Objetos[0].PosX, 15);
    EXPECT_EQ(editor.Formato().Objetos[0].Banda, 1);

    // Each row is refused for one reason, given in por_que and printed when the row fails. The
    // rows cover both directions of the band rule, for fields and for bar codes, and a code that
    // is not in the catalogue.
    struct Caso {
        int tipo, banda;
        const char *campo;
        const char *por_que;
    };
    const Caso rechazados[] = {
        {5, 0, "CODIGO", "a line field in the header"},
        {5, 2, "IMPORTE", "a line field in the footer"},
        {2, 1, "F>NUMERO", "a header field in the detail band"},
        {2, 0, "CODIGO", "a line code as a header field"},
        {6, 1, "F>NUMERO", "a header code as a bar code in the detail band"},
        {2, 0, "NOEXISTE", "a code the catalogue does not have"},
    };
    for (const Caso &c : rechazados) {
        // Emptied on each pass, so the count of 1 below belongs to this row alone.
        mensajes.textos.clear();
        EXPECT_EQ(editor.AnadirObjeto(c.tipo, c.banda, {0, 0}, QString::fromLatin1(c.campo)), -1)
            << c.por_que;
        EXPECT_EQ(mensajes.textos.size(), 1) << c.por_que;
    }
    EXPECT_EQ(editor.Formato().Objetos.size(), 1);
    // The band chosen in the object's tab is checked the same way.
    mensajes.textos.clear();
    // The property controls act on the selected object, so it is selected before its band is
    // changed.
    editor.Seleccionar(0);
    Control<QComboBox>(&editor, "Banda")->setCurrentIndex(0);
    EXPECT_EQ(mensajes.textos.size(), 1);
    EXPECT_EQ(editor.Formato().Objetos[0].Banda, 1);
    // The list must go back to band 1 as well; otherwise it would show a band the object is not
    // in.
    EXPECT_EQ(Control<QComboBox>(&editor, "Banda")->currentIndex(), 1);
}

// CamposOfrecidos takes a type and a band and answers indexes into the catalogue, in the order the
// user sees them. A disabled entry is missing from the offer and is also refused when asked for by
// its code.
TEST(TVMaquetor, OnlyEnabledEntriesAreOfferedAndTheFlagsOrderTheChoice)
{
    AplicacionDeWidgets();
    QTemporaryDir carpeta;
    // Bit n enables entry n of Catalogo(), so these numbers follow the order of its entries.
    // Inserting an entry there shifts both the bits and the expected lists.
    std::bitset<256> habilitados = Todos();
    habilitados.reset(0); // E>NOMBRE
    habilitados.reset(4); // IMPORTE
    TVMaquetor editor(nullptr, carpeta.filePath(QStringLiteral("f.fmt")), false,
                      QStringLiteral("factura"), Catalogo(), habilitados);
    ASSERT_TRUE(editor.Abrir());
    // The entries that are not line fields are 0, 1, 5 and 6; without the disabled 0, the header
    // is offered 1, 5 and 6 in catalogue order.
    EXPECT_EQ(editor.CamposOfrecidos(2, 0), (QList<int>{1, 5, 6}));
    EXPECT_EQ(editor.CamposOfrecidos(2, 2), (QList<int>{5, 6, 1})) << "totals first in the footer";
    // Line entries are 2, 3, 4 and 7. With 4 disabled, 2, 3 and 7 are left.
    EXPECT_EQ(editor.CamposOfrecidos(5, 1), (QList<int>{2, 3, 7}));
    EXPECT_EQ(editor.CamposOfrecidos(6, 1), (QList<int>{7, 2, 3})) << "bar-code entries first";
    pruebas::CapturaMensajes mensajes;
    EXPECT_EQ(editor.AnadirObjeto(2, 0, {0, 0}, QStringLiteral("E>NOMBRE")), -1);
    EXPECT_EQ(editor.AnadirObjeto(5, 1, {0, 0}, QStringLiteral("IMPORTE")), -1);
    EXPECT_EQ(mensajes.textos.size(), 2);

    // The field list of an object shows descriptions of the enabled entries only; "Mostrar
    // moneda" is there for money fields.
    ASSERT_EQ(editor.AnadirObjeto(2, 2, {0, 0}, QStringLiteral("TOTAL_DOC")), 0);
    auto *campo = Control<QComboBox>(&editor, "Campo");
    QStringList vistos;
    for (int i = 0; i < campo->count(); ++i)
        vistos.append(campo->itemText(i));
    // The same order as indexes 5, 6, 1 above, now as the user reads it.
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Total documento"), QStringLiteral("Subtotal"),
                                   QStringLiteral("Número y Serie")}));
    EXPECT_TRUE(Control<QCheckBox>(&editor, "MostrarMoneda")->isEnabled());
    // Position 2 in the list is F>NUMERO, which is not a money field. Choosing it must change the
    // object's field and also disable the currency check box that TOTAL_DOC had enabled.
    campo->setCurrentIndex(2);
    EXPECT_EQ(editor.Formato().Objetos[0].Campo, QStringLiteral("F>NUMERO"));
    EXPECT_FALSE(Control<QCheckBox>(&editor, "MostrarMoneda")->isEnabled());
}

// The third constructor argument chooses labels. Their only band is number 0, and it takes the
// line fields that a document accepts in band 1.
TEST(TVMaquetor, ALabelFormatHasOneBandAndItsColumns)
{
    AplicacionDeWidgets();
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("etiqueta.fmt"));
    TVMaquetor editor(nullptr, ruta, true, QStringLiteral("Etiqueta de articulo"), Catalogo(),
                      Todos());
    ASSERT_TRUE(editor.Abrir());
    EXPECT_EQ(editor.NumBandas(), 1);
    // Looked up with findChild directly, because Control would report a missing widget as a
    // failure and here it must be missing.
    EXPECT_EQ(editor.findChild<QDoubleSpinBox *>(QStringLiteral("Alto1")), nullptr);
    EXPECT_EQ(editor.findChild<QCheckBox *>(QStringLiteral("PagImpresion1")), nullptr);
    // Taken before the columns change, as the full width to compare with. With 3 columns the band
    // must be a third of it, to within one pixel.
    const QRectF una = editor.Hoja()->RectanguloBanda(0);
    Control<QSpinBox>(&editor, "NumColumnas")->setValue(3);
    Control<QCheckBox>(&editor, "Preguntar")->setChecked(true);
    Control<QDoubleSpinBox>(&editor, "Alto0")->setValue(35);
    EXPECT_NEAR(editor.Hoja()->RectanguloBanda(0).width(), una.width() / 3, 1)
        << "the band is one label of the sheet's three";
    pruebas::CapturaMensajes mensajes;
    EXPECT_EQ(editor.AnadirObjeto(5, 0, {2, 2}, QStringLiteral("CONCEPTO")), 0);
    EXPECT_EQ(editor.AnadirObjeto(6, 0, {2, 10}, QStringLiteral("EAN")), 1);
    // Here it is the header field that is refused, and the file read back below holds just the two
    // accepted objects.
    EXPECT_EQ(editor.AnadirObjeto(2, 0, {2, 20}, QStringLiteral("F>NUMERO")), -1);
    ASSERT_TRUE(editor.Guardar());
    TFormato leido;
    ASSERT_EQ(LeerFormatoFichero(ruta, true, leido), ffNinguno);
    EXPECT_TRUE(leido.Etiquetas);
    EXPECT_EQ(leido.NumColumnas, 3);
    EXPECT_TRUE(leido.Preguntar);
    EXPECT_EQ(leido.Alto[0], 35);
    ASSERT_EQ(leido.Objetos.size(), 2);
    EXPECT_EQ(leido.Objetos[1].Campo, QStringLiteral("EAN"));
    // A band the format does not have must not leave a section in the file either.
    EXPECT_FALSE(text::IniFile(ruta).sectionExists(QStringLiteral("Banda1")));
}

// Each key press is one undo step. The object starts at 10, 10 with the default size 30 × 10;
// Right and Down move it by 1 mm to 11, 11, and Shift with Right widens it to 31.
TEST(TVMaquetor, ArrowKeysMoveAndResizeAndCopyDeleteAndUndoGoBackStepByStep)
{
    AplicacionDeWidgets();
    QTemporaryDir carpeta;
    TVMaquetor editor(nullptr, carpeta.filePath(QStringLiteral("f.fmt")), false,
                      QStringLiteral("factura"), Catalogo(), Todos());
    ASSERT_TRUE(editor.Abrir());
    ASSERT_TRUE(MostrarActiva(&editor));
    ASSERT_EQ(editor.AnadirObjeto(4, 0, {10, 10}), 0);
    QWidget *hoja = editor.Hoja();
    hoja->setFocus();
    QTest::keyClick(hoja, Qt::Key_Right);
    QTest::keyClick(hoja, Qt::Key_Down);
    QTest::keyClick(hoja, Qt::Key_Right, Qt::ShiftModifier);
    // Read only before the next key. Adding or deleting objects may move the list's elements, so
    // the later checks ask Formato() again.
    const TObjetoFormato &o = editor.Formato().Objetos[0];
    EXPECT_EQ(QRectF(o.PosX, o.PosY, o.TamX, o.TamY), QRectF(11, 11, 31, 10));
    QTest::keyClick(hoja, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(editor.Formato().Objetos.size(), 2);
    // The copy is placed 1 mm further right than its original, 11 + 1 = 12, and becomes the
    // selected object, so the Delete below removes the copy and not the original.
    EXPECT_EQ(editor.Formato().Objetos[1].PosX, 12);
    EXPECT_EQ(editor.Seleccionado(), 1);
    QTest::keyClick(hoja, Qt::Key_Delete);
    EXPECT_EQ(editor.Formato().Objetos.size(), 1);
    // Undo walks back: the copy again, then the resize, the moves, and the object itself.
    QTest::keyClick(hoja, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.Formato().Objetos.size(), 2);
    QTest::keyClick(hoja, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.Formato().Objetos.size(), 1);
    QTest::keyClick(hoja, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.Formato().Objetos[0].TamX, 30);
    // Six changes were made: add, two moves, resize, copy and delete. Three are undone by key
    // above and three by calls here, going through x = 11 back to 10 and then to an empty format.
    // The seventh call finds nothing left and answers false.
    EXPECT_TRUE(editor.Deshacer());
    EXPECT_TRUE(editor.Deshacer());
    EXPECT_EQ(editor.Formato().Objetos[0].PosX, 10);
    EXPECT_TRUE(editor.Deshacer());
    EXPECT_TRUE(editor.Formato().Objetos.isEmpty());
    EXPECT_FALSE(editor.Deshacer());
}

// ---- Files kept as they are ----

namespace {

// A document with content that an editor could easily lose or rewrite: the section [Notas], a gap
// in the numbering from Objeto3 to Objeto5, decimal commas, accented keys and a text ending in
// dots. All of it must be saved as it stands, so 210,5 keeps its comma and 40 does not become
// 40,0.
const char *const kDocumentoDesconocido = R"([Documento]
Formato=Formato
Etiquetas=0
Papel=27
PapelAncho=210,5
PapelAlto=148
Orientación=1
Color=1
Calidad=3
Origen=7
Impresora=Oficina
NumCopias=2
EditorVersión=4.2
[Banda0]
Alto=40,5
Rejilla=1
[Banda1]
Alto=5
[Banda2]
Alto=20
PagImpresión=3
[Objeto1]
Banda=0
Tipo=0
Texto=Total..
PosX=10,5
PosY=2
TamX=40
TamY=6
FNombre=Times New Roman
FTamaño=14
Estilo=5
Bloqueado=1
[Objeto2]
Banda=1
Tipo=5
Campo=CODIGO
PosX=0
PosY=0
TamX=25,25
TamY=5
[Objeto3]
Banda=2
Tipo=4
TipoFigura=4
BordeColor=255
BordeGrosor=0
RellenoColor=65280
RellenoTipo=1
PosX=0
PosY=0
TamX=180
TamY=0,5
[Objeto5]
Banda=0
Tipo=0
Texto=Huérfano.
[Notas]
Autor=Contabilidad
)";

// A label format with one bar-code object. It also serves as a file of the wrong kind when a
// document is asked for.
const char *const kEtiquetas = R"([Documento]
Formato=Formato
Etiquetas=1
Papel=9
[Etiquetas]
Preguntar=1
NumColumnas=3
[Banda0]
Alto=37
[Objeto1]
Banda=0
Tipo=6
Campo=EAN
TipoCodigo=0
PosX=2
PosY=2
TamX=50
TamY=15
)";

// A document with Texto=1. Its Com keys skip from Com2 to Com7 and hold expressions, which have to
// be written back character by character.
const char *const kTexto = R"([Documento]
Formato=Formato
Etiquetas=0
Texto=1
Puerto=COM2
Ilimitado=1
Com0=12
Com1=27+'E'
Com2=27+'F'
Com7=27+'@'
SaltoPágina=0
LíneasBlanco=3
PapelAncho=80
PapelAlto=66
[Banda0]
Alto=10
[Banda1]
Alto=1
[Banda2]
Alto=4
[Objeto1]
Banda=1
Tipo=5
Campo=CONCEPTO
PosX=0
PosY=0
TamX=40
TamY=1
TipoTexto=2
)";

// A document without objects and with its own paper size. The overwrite test starts from it
// because it names no printer, and the last test offers it where labels are expected.
const char *const kRollo = R"([Documento]
Formato=Formato
Etiquetas=0
Papel=28
PapelAncho=80
PapelAlto=100
[Banda0]
Alto=30
[Banda1]
Alto=4
[Banda2]
Alto=15
)";

} // namespace

// A save must not normalise, reorder or complete a file that nobody edited. The same document is
// run twice, the second time written with the ansi flag.
TEST(TVMaquetor, FixtureFormatsOpenedAndSavedUnchangedKeepEveryKeyAndValue)
{
    AplicacionDeWidgets();
    struct Caso {
        const char *nombre;
        const char *texto;
        bool etiquetas;
        bool ansi;
    };
    const Caso casos[] = {
        {"documento.fmt", kDocumentoDesconocido, false, false},
        {"antiguo.fmt", kDocumentoDesconocido, false, true},
        {"etiquetas.fmt", kEtiquetas, true, false},
        {"texto.fmt", kTexto, false, false},
        {"rollo.fmt", kRollo, false, false},
    };
    for (const Caso &c : casos) {
        QTemporaryDir carpeta;
        const QString ruta = EscribirFormato(carpeta, QString::fromLatin1(c.nombre),
                                             QString::fromUtf8(c.texto), c.ansi);
        // Both copies are taken before the editor opens the file, so a change made on opening
        // would show too.
        const QByteArray antes = Bytes(ruta);
        const auto claves = Claves(ruta);
        TVMaquetor editor(nullptr, ruta, c.etiquetas, QStringLiteral("factura"), Catalogo(),
                          Todos());
        ASSERT_TRUE(editor.Abrir()) << c.nombre;
        // The window is shown and its events processed before asking Modificado, because filling
        // controls can emit change signals that would mark the format as edited.
        editor.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(editor.Modificado()) << c.nombre << ": showing it changes nothing";
        ASSERT_TRUE(editor.Guardar()) << c.nombre;
        EXPECT_EQ(Claves(ruta), claves) << c.nombre;
        // For the ansi file only the keys and values are held to be equal; its bytes are not
        // compared.
        if (!c.ansi) {
            EXPECT_EQ(Bytes(ruta), antes) << c.nombre << ": not one byte changes";
        }
        editor.close();
    }
}

// Edits live in memory until Guardar. Three different ones are made here, an added object, another
// paper and a deleted object, so that the question on closing has something to ask about.
TEST(TVMaquetor, ACancelledEditLeavesTheFileByteForByte)
{
    AplicacionDeWidgets();
    QTemporaryDir carpeta;
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("factura.fmt"),
                                         QString::fromUtf8(kDocumentoDesconocido));
    const QByteArray antes = Bytes(ruta);
    TVMaquetor editor(nullptr, ruta, false, QStringLiteral("factura"), Catalogo(), Todos());
    ASSERT_TRUE(editor.Abrir());
    ASSERT_TRUE(MostrarActiva(&editor));
    editor.AnadirObjeto(0, 0, {1, 1});
    Control<QComboBox>(&editor, "Papel")->setCurrentIndex(9);
    editor.Seleccionar(0);
    QTest::keyClick(editor.Hoja(), Qt::Key_Delete);
    ASSERT_TRUE(editor.Modificado());
    {
        // "Cancelar" in the question keeps the window open; "No" closes it unsaved.
        pruebas::CapturaMensajes cancelar(mrCancel);
        // The argument of CapturaMensajes is the answer given to the question. It sits in its own
        // block so that this answer ends before the next one, mrNo, begins.
        editor.reject();
        ASSERT_EQ(cancelar.textos.size(), 1);
        EXPECT_EQ(cancelar.textos[0],
                  QStringLiteral("¿Desea guardar los cambios del formato \"factura.fmt\"?"));
        EXPECT_TRUE(editor.isVisible());
    }
    pruebas::CapturaMensajes no(mrNo);
    editor.reject();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(editor.Guardado());
    EXPECT_EQ(Bytes(ruta), antes);

    // Through the call: the answer is "unchanged" and the path is not touched.
    QString fichero = ruta;
    // Queued before the call because ConfiguraFormato does not return until its dialog closes; the
    // timer fires inside that modal loop. The capture answering mrNo is still in scope, so it also
    // answers the question this reject raises.
    QTimer::singleShot(0, [] {
        auto *v = qobject_cast<TVMaquetor *>(QApplication::activeModalWidget());
        ASSERT_NE(v, nullptr);
        v->AnadirObjeto(4, 0, {0, 0});
        v->reject();
    });
    EXPECT_FALSE(ConfiguraFormato(nullptr, fichero, carpeta.path(), QStringLiteral("factura"), 0,
                                  Catalogo(), Todos()));
    EXPECT_EQ(fichero, ruta);
    EXPECT_EQ(Bytes(ruta), antes);
}

// The editor has to notice that the file on disk is no longer the one it read or last saved. Its
// own first save must not count as a foreign change.
TEST(TVMaquetor, AFormatChangedBehindTheEditorIsOverwrittenOnlyWhenTheUserSaysSo)
{
    AplicacionDeWidgets();
    QTemporaryDir carpeta;
    const QString ruta =
        EscribirFormato(carpeta, QStringLiteral("factura.fmt"), QString::fromUtf8(kRollo));
    TVMaquetor editor(nullptr, ruta, false, QStringLiteral("factura"), Catalogo(), Todos());
    ASSERT_TRUE(editor.Abrir());
    editor.AnadirObjeto(0, 0, {5, 5});
    {
        // An unchanged file is saved without a question.
        pruebas::CapturaMensajes mensajes;
        ASSERT_TRUE(editor.Guardar());
        EXPECT_TRUE(mensajes.textos.isEmpty());
    }
    // Another workstation saves its own change.
    text::IniFile otro(ruta);
    // The second writer opens the file after the editor's save, so it starts from the current
    // content and adds one key that the editor has not seen.
    otro.writeString(QStringLiteral("Documento"), QStringLiteral("Impresora"),
                     QStringLiteral("Almacén"));
    ASSERT_TRUE(otro.updateFile());
    const QByteArray suyo = Bytes(ruta);
    editor.AnadirObjeto(4, 0, {5, 15});
    {
        // Answering no must leave the other's bytes in place and the format still marked as
        // modified, so the user can try again. The second attempt below asks once more.
        pruebas::CapturaMensajes no(mrNo);
        EXPECT_FALSE(editor.Guardar());
        ASSERT_EQ(no.textos.size(), 1);
        EXPECT_TRUE(no.textos[0].contains(QStringLiteral("ha sido modificado desde otro puesto")));
        EXPECT_EQ(Bytes(ruta), suyo);
        EXPECT_TRUE(editor.Modificado());
    }
    {
        pruebas::CapturaMensajes si(mrYes);
        EXPECT_TRUE(editor.Guardar());
        EXPECT_EQ(si.textos.size(), 1);
    }
    // The two objects are the ones added before and after the foreign change. The file is replaced
    // and not merged, which is why the printer written by the other is gone.
    TFormato leido;
    ASSERT_EQ(LeerFormatoFichero(ruta, false, leido), ffNinguno);
    EXPECT_EQ(leido.Objetos.size(), 2);
    EXPECT_TRUE(leido.Impresora.isEmpty()) << "the editor's format replaced the other's";
    EXPECT_TRUE(leido.Rollo);
}

// The flag after the document name is the kind wanted: 0 for a document, 1 for labels.
TEST(ConfiguraFormato, ANewPathOpensAnEmptyFormatOfTheCallersKindAndAForeignFileIsNeverWritten)
{
    AplicacionDeWidgets();
    QTemporaryDir carpeta;
    // A missing path (here the default one of the document name) is a new format.
    QString fichero;
    // ConfiguraFormato blocks until the dialog closes, so the work inside it is queued first.
    // Guardar comes before accept: the call answers true here for a format that was saved.
    QTimer::singleShot(0, [] {
        auto *v = qobject_cast<TVMaquetor *>(QApplication::activeModalWidget());
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->Formato().Objetos.isEmpty());
        EXPECT_TRUE(v->Formato().Etiquetas);
        v->AnadirObjeto(0, 0, {1, 1});
        v->Guardar();
        v->accept();
    });
    EXPECT_TRUE(ConfiguraFormato(nullptr, fichero, carpeta.path(),
                                 QStringLiteral("Etiqueta de articulo"), 1, Catalogo(), Todos()));
    // The path started empty and comes back filled in, built from the folder, the document name
    // and ".fmt", so the caller learns where the format went.
    EXPECT_EQ(fichero, carpeta.filePath(QStringLiteral("Etiqueta de articulo.fmt")));
    TFormato leido;
    EXPECT_EQ(LeerFormatoFichero(fichero, true, leido), ffNinguno);

    // A file can be refused for two reasons, told apart by the message: it is not a format at all,
    // or it is one of the wrong kind. A file without the Etiquetas key falls in the second group,
    // and so do labels asked for as a document and the reverse.
    struct Caso {
        const char *texto;
        quint8 flag;
        const char *mensaje;
    };
    const Caso casos[] = {
        {"[Documento]\nFormato=Plantilla\nEtiquetas=0\n", 0,
         "no es un fichero de formato válido o está dañado."},
        {"Esto no es un INI\n", 0, "no es un fichero de formato válido o está dañado."},
        {"[Documento]\nFormato=Formato\n", 0, "no es un fichero de formato válido para factura."},
        {kEtiquetas, 0, "no es un fichero de formato válido para factura."},
        {kRollo, 1, "no es un fichero de formato válido para factura."},
    };
    for (const Caso &c : casos) {
        const QString ruta =
            EscribirFormato(carpeta, QStringLiteral("ajeno.fmt"), QString::fromUtf8(c.texto));
        const QByteArray antes = Bytes(ruta);
        // A copy, because the call takes the path by reference and may change it, while ruta is
        // still needed to read the bytes afterwards.
        QString f = ruta;
        pruebas::CapturaMensajes mensajes;
        // No timer is queued here, so the call has to return by itself. If an editor opened for
        // one of these files, the test would hang in its modal loop.
        EXPECT_FALSE(ConfiguraFormato(nullptr, f, carpeta.path(), QStringLiteral("factura"), c.flag,
                                      Catalogo(), Todos()));
        ASSERT_EQ(mensajes.textos.size(), 1) << c.texto;
        // Only the end is compared, which is the part that tells the two reasons apart.
        EXPECT_TRUE(mensajes.textos[0].endsWith(QString::fromUtf8(c.mensaje)))
            << mensajes.textos[0].toStdString();
        EXPECT_EQ(mensajes.peticiones[0].tipo, mtError);
        EXPECT_EQ(Bytes(ruta), antes);
    }
}
