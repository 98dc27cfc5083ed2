// TVOpciones offscreen: the pages a workstation and the server see, each control stored under its
// key of the program INI and Empresa.ini after the program's saves, the editing rules of the
// controls, Cancel after a password change, the company row held while the dialog is open, and
// the switch of sizes and colours driven from the last page.
#include "frame/opciones.h"

#include "../core/raiz_prueba.h"
#include "captura_mensajes.h"
#include "dbfread.h"
#include "opciones_prueba.h"
#include "otro_puesto.h"
#include "tests/comun/aplicacion_widgets.h"

#include "core/cambiotallas.h"
#include "core/crc.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/ficheros.h"
#include "core/hintstringgrid.h"
#include "core/iniprograma.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "core/vaviso.h"
#include "documents/estructuras.h"
#include "frame/clave.h"
#include "frame/lanzadores.h"
#include "frame/mapamenu.h"
#include "frame/paginatyc.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/faults.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using opciones::FilaBloqueadaEnOtroPuesto;
using opciones::Opciones;

// ---- Rules of the controls ----

TEST(TVOpcionesReglas, TaxGridKeysAsTheUserTypesThem)
{
    // Each case gives the column, the text already in the cell, the key typed and the key expected
    // back. A null QChar means the key is refused. Column 0 holds the tax name and takes letters;
    // the other columns hold rates and take digits and a decimal separator.
    struct Caso {
        int col;
        const char *celda;
        QChar tecla, resultado;
        const char *porque;
    } casos[] = {
        {0, "IV", u'a', u'A', "names are upper case"},
        {0, "IVAX", u'b', u'B', "a fifth letter is taken"},
        {0, "IVAXY", u'c', QChar(), "a sixth letter is refused"},
        {0, "IVA", u'1', QChar(), "no digits in a name"},
        {0, "IVA", u'ñ', QChar(), "only A to Z"},
        {1, "7", u'.', u',', "the thousands separator becomes the decimal one"},
        {2, "", u'4', u'4', "digits"},
        {3, "10", u',', u',', "the decimal separator"},
        {4, "", u'a', QChar(), "no letters in a rate"},
        {1, "", u'-', QChar(), "no sign"},
    };
    // The reason is printed with a failure, because the line number is the same for each case of
    // the loop.
    for (const Caso &c : casos)
        EXPECT_EQ(TeclaImpuesto(c.col, QString::fromUtf8(c.celda), c.tecla), c.resultado)
            << c.porque;
}

// These rules are plain functions, so they are checked without building the dialog: each takes the
// text of a control and returns the example, the stored form or the warning.
TEST(TVOpcionesReglas, ExamplesListsAndSuffixFollowTheirRules)
{
    // The example fills the template with fixed sample values, 1 for %1 and ABC/1234567 for %2, so
    // the user sees a typical instalment text.
    EXPECT_EQ(EjemploPlazo(QStringLiteral("Plazo %1 de %2")),
              QStringLiteral("Plazo 1 de ABC/1234567"));
    // The cut comes after the sample values are put in and counts characters, not bytes:
    // "Vencimiento número 1 de la fac" has 30 characters, though its "ú" takes two bytes in UTF-8.
    EXPECT_EQ(EjemploPlazo(QStringLiteral("Vencimiento número %1 de la factura %2")),
              QStringLiteral("Vencimiento número 1 de la fac")); // cut to 30
    EXPECT_EQ(EjemploCabecera(QStringLiteral("Albarán %1 del %2")),
              QStringLiteral("Albarán 1234 del 01/01/2002"));
    // The suffix is padded with zeros on the left up to three digits; one that already has three
    // is left alone.
    EXPECT_EQ(NormalizarSufijo(QStringLiteral("7")), QStringLiteral("007"));
    EXPECT_EQ(NormalizarSufijo(QStringLiteral("123")), QStringLiteral("123"));
    // An empty line and one made of spaces are both dropped, and the order of the others is kept.
    EXPECT_EQ(CopiarListaSinBlancos(
                  {QStringLiteral("A"), QString(), QStringLiteral("  "), QStringLiteral("B")}),
              QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    // "Camisas" has 7 characters, within the limit of 14, and an empty text means that there is
    // nothing to warn about.
    EXPECT_TRUE(
        AvisoListaLarga(QStringLiteral("&Familias"), 14, {QStringLiteral("Camisas")}).isEmpty());
    // Only "Pantalones vaqueros" goes over the limit: its first 14 characters are "Pantalones
    // vaq", and that is the one item the message lists. The caption loses its "&", which marks the
    // shortcut letter of a label and is not part of the name.
    const QString aviso =
        AvisoListaLarga(QStringLiteral("&Familias"), 14,
                        {QStringLiteral("Camisas"), QStringLiteral("Pantalones vaqueros"),
                         QStringLiteral("Zapatos")});
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("La lista \"Familias\" contiene elementos que, por "
                                                "exceder los 14 caracteres")));
    EXPECT_TRUE(aviso.contains(QStringLiteral("será la siguiente:\r\r\"Pantalones vaq\"\r\rEn "
                                              "cualquier caso, lo que es imprescindible es que los "
                                              "14 primeros")));
}

// The roots of the tree are headings with no page of their own, so a move that lands on one must
// go on in the same direction until it finds a page.
TEST(TVOpcionesReglas, TheTreeSkipsItsRootsAndStopsAtTheFirstPage)
{
    // Quantoria, 3 pages, Empresa activa, 6 pages.
    const QList<bool> raices = {true,  false, false, false, true, false,
                                false, false, false, false, false};
    // desde is the current node, hacia the node the user moves to and destino the node that must
    // end up selected. The sign of hacia - desde gives the direction: from 3 to 4 it is downwards,
    // and as 4 is a root the answer is 5.
    struct Caso {
        int desde, hacia, destino;
        const char *porque;
    } casos[] = {
        {2, 3, 3, "a page is itself"},
        {3, 4, 5, "down onto a root: the first page below it"},
        {5, 4, 3, "up onto a root: the last page above it"},
        {1, 0, 1, "up from the first page: nothing happens"},
        {10, 11, 10, "past the end: nothing happens"},
    };
    // The last case asks for node 11 in a list whose last index is 10, so the range has to be
    // checked before the list is read. When there is nowhere to go the answer is desde, which
    // leaves the selection where it was.
    for (const Caso &c : casos)
        EXPECT_EQ(DestinoNodo(raices, c.desde, c.hacia), c.destino) << c.porque;
}

// ---- The dialog ----

TEST_F(Opciones, AWorkstationSeesItsOwnPagesAndTheNoticeUntilItIsTurnedOff)
{
    // SetUp installed a function that reads this member when it is called, so changing it before
    // the dialog is built is enough to make this a workstation.
    servidor = false;
    // SetUp turns the notice off so that it does not stop the other tests with a modal window;
    // this test needs it on.
    OpcionesDM.AvisarConfiguracion = true;
    int avisos = 0;
    // The first round meets the notice and turns it off for good. The second has no timer to close
    // a notice, so it can only go through if the dialog opens without one.
    for (int vez = 0; vez < 2; ++vez) {
        // The timer is queued before the dialog is built because the notice is modal and holds the
        // code that shows it. Its event loop then fires the timer, which answers it from inside.
        if (vez == 0)
            QTimer::singleShot(0, [&avisos] {
                auto *aviso = qobject_cast<TVAvi *>(QApplication::activeModalWidget());
                // With no notice on screen the count stays at 0 and the check after the loop
                // reports it, instead of a null pointer being used.
                if (!aviso)
                    return;
                ++avisos;
                EXPECT_TRUE(aviso->LabelHTML1->Caption().contains(
                    QStringLiteral("deberá operar desde el servidor")));
                // The box is ticked before the button closes the notice, since its state at that
                // moment is what turns AvisarConfiguracion off.
                aviso->CheckBox1->setChecked(true);
                aviso->Button1->click();
            });
        TVOpciones d;
        d.show();
        EXPECT_FALSE(d.ConfigurarEmpresa);
        EXPECT_EQ(d.PaginasVisibles(), QList<int>({0, 1, 2})) << "no company pages, no e-mail";
        EXPECT_EQ(d.PaginaActual(), 0);
        EXPECT_TRUE(d.GroupVisibles->isEnabled());
        EXPECT_FALSE(d.Table1.isOpen());
        EXPECT_FALSE(FilaBloqueadaEnOtroPuesto()) << "a workstation never opens the company row";
        d.reject();
    }
    EXPECT_EQ(avisos, 1);
    EXPECT_FALSE(OpcionesDM.AvisarConfiguracion);
}

// Every control changed on the server with a company open, Aceptar, then the program's two saves:
// each option under its key of the program INI and of Empresa.ini, the headings in the company
// row, and the row let go.
TEST_F(Opciones, OnTheServerEveryControlIsStoredUnderItsKey)
{
    TVOpciones d;
    d.show();
    ASSERT_TRUE(d.ConfigurarEmpresa);
    // Page 3 is the e-mail page, offered while RutaDorizev names a folder, so here the list goes
    // from 2 to 4. Pages 4 to 9 belong to the company and need both the server and an open
    // company.
    EXPECT_EQ(d.PaginasVisibles(), QList<int>({0, 1, 2, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(FilaBloqueadaEnOtroPuesto()) << "the company row is held while the dialog is open";

    // Page 1
    const QStringList impuestos[2] = {
        {QStringLiteral("TVA"), QStringLiteral("0"), QStringLiteral("5,5"), QStringLiteral("10"),
         QStringLiteral("20")},
        {QStringLiteral("REC"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1,4"),
         QStringLiteral("5,2")}};
    // Row 0 is the tax and row 1 the surcharge: the name in column 0 and four rates after it. The
    // cells are set directly, so the rules for typed keys play no part here.
    for (int fila = 0; fila < 2; ++fila)
        for (int col = 0; col < 5; ++col)
            d.IVAGrid->setCells(col, fila, impuestos[fila][col]);
    d.ComboIdioma->setCurrentIndex(2);
    // These five boxes get mixed values, three off and two on, matched below by three "No" and two
    // "Sí" under the keys ending in "pagados por omisión".
    d.CheckBox4->setChecked(false);
    d.CheckBox5->setChecked(false);
    d.CheckBox21->setChecked(true);
    d.CheckBox6->setChecked(true);
    d.CheckBox16->setChecked(false);
    d.GrupoDetenerse->button(0)->setChecked(true);
    d.CheckPreguntar->setChecked(true);
    // Page 2
    d.CheckBox1->setChecked(false);
    d.CheckBox2->setChecked(false);
    d.CheckBox3->setChecked(true);
    d.CheckLineas->setChecked(false);
    d.EditMargen->setValue(7);
    // Page 3
    d.GrupoLector->button(2)->setChecked(true);
    d.CheckBox20->setChecked(true);
    // The port list must be usable once CheckBox20 is ticked. It starts at COM1, so finding COM3
    // in the file later proves that the new choice was stored.
    EXPECT_TRUE(d.ComboBox1->isEnabled());
    EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("COM1"));
    d.ComboBox1->setCurrentText(QStringLiteral("COM3"));
    d.ComboBox3->setCurrentIndex(1);
    d.CheckBox23->setChecked(true);
    d.CheckBox25->setChecked(true);
    EXPECT_TRUE(d.EditComando->isEnabled());
    // "Tiques" is the printer that SetUp installs: the drawer's port may be the name of a printer,
    // not just a serial port.
    d.ComboBox2->setCurrentText(QStringLiteral("Tiques"));
    d.EditComando->setText(QStringLiteral("27+'p'+0"));
    d.CheckBox26->setChecked(false);
    // Page 5
    d.IrAPagina(4);
    // The caption already carries "TVA", the name put in the grid of the first page, although
    // nothing has been stored yet. It is therefore built from the control and not from NombreIVA.
    EXPECT_EQ(
        d.CheckAjustaTique->text(),
        QStringLiteral("Aj&ustar el TVA incluido de los tiques para conseguir el total exacto"));
    EXPECT_EQ(d.ContextoAyuda(), 606);
    d.EditSufijo->setText(QStringLiteral("7"));
    // Each of these boxes is set to the opposite of the current option. Whatever the defaults are,
    // the stored value has to change, so a control that Aceptar forgot would be noticed.
    d.CheckBorrarPla->setChecked(!BorrarPlazos);
    d.CheckModificarCompra->setChecked(!ModificarCompra);
    d.CheckRotura->setChecked(!AvisoExistencias);
    // The button's id stands for the option: 1 is the discount in the lines, 0 the other choice.
    // The checks at the end rely on the same numbering.
    d.GrupoDto->button(DescuentoEnLineas ? 0 : 1)->setChecked(true);
    d.CheckFormatos->setChecked(!FormatosPorActividad);
    d.CheckAjustaTique->setChecked(!AjustarTiques);
    d.EditCopia->setText(QStringLiteral("COPIA CLIENTE"));
    d.EditDuplicado->setText(QStringLiteral("DUPLICADO CLIENTE"));
    d.Check3000->setChecked(!ImpedirTiques3000);
    // The number of days counts only while this box is ticked; with it off, zero days are stored,
    // as the next test shows.
    d.CheckInformar->setChecked(true);
    d.EditDias->setValue(12);
    d.CheckWW->setChecked(!PermitirConcatenar);
    // Page 6: blank lines dropped, a long item stored whole.
    d.Memo[0]->setPlainText(QStringLiteral("Camisas\n\nPantalones vaqueros\n"));
    d.Memo[1]->setPlainText(QStringLiteral("Contado"));
    d.Memo[2]->setPlainText(QStringLiteral("Norte\nSur"));
    d.Memo[3]->setPlainText(QStringLiteral("Recibo"));
    // Page 7
    for (int i = 0; i < 10; ++i)
        d.DBEdit[i]->setText(QStringLiteral("Gasto %1").arg(i + 1));
    // Pages 8 and 9
    for (int i = 0; i < 5; ++i)
        d.EditTextoPla[i]->setText(QStringLiteral("P%1 ").arg(i) + QStringLiteral("%1/%2"));
    // arg(i) is applied before the second piece is added, so it uses up only the first %1. For i =
    // 0 the control gets "C0 %1 de %2", with the template's own placeholders intact.
    for (int i = 0; i < 3; ++i)
        d.EditTextoCab[i]->setText(QStringLiteral("C%1 ").arg(i) + QStringLiteral("%1 de %2"));
    // The samples follow the text as it changes, before anything is stored: "P0 %1/%2" with 1 and
    // ABC/1234567 gives "P0 1/ABC/1234567".
    EXPECT_EQ(d.EjemploPla[0]->text(), QStringLiteral("P0 1/ABC/1234567"));
    EXPECT_EQ(d.EjemploCab[0]->text(), QStringLiteral("C0 1234 de 01/01/2002"));

    // The capture has to exist before Aceptar, since it answers the message boxes and keeps their
    // texts. An empty list means that Aceptar had nothing to object to.
    pruebas::CapturaMensajes mensajes;
    d.BtnAceptarClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(mensajes.textos, QStringList());
    // The dialog object is still alive here, so it is Aceptar that frees the row and not the
    // destructor.
    EXPECT_FALSE(FilaBloqueadaEnOtroPuesto()) << "Aceptar lets the row go";
    // Aceptar leaves the options in memory and these two calls write the files, so both must come
    // before the files are read back.
    ASSERT_TRUE(GuardarIniPrograma());
    ASSERT_TRUE(GuardarEmpresaIni());

    const text::IniFile programa(FicheroIni);
    struct Clave {
        const char *seccion, *clave;
        QString valor;
    };
    // The tax key mixes the two rows of the grid column by column: both names first, then each
    // rate of the tax followed by its surcharge. So "5,5" goes with "1", "10" with "1,4" and "20"
    // with "5,2". The rates are quoted because their decimal comma would otherwise look like the
    // separator of the list.
    const Clave clavesPrograma[] = {
        {"General", "IVA y RE",
         QStringLiteral("(TVA,REC,\"0\",\"0\",\"5,5\",\"1\",\"10\",\"1,4\",\"20\",\"5,2\")")},
        {"General", "Idioma en letras", QStringLiteral("2")},
        {"General", "Ingresos pagados por omisión", QStringLiteral("No")},
        {"General", "Albaranes pagados por omisión", QStringLiteral("No")},
        {"General", "Presupuestos pagados por omisión", QStringLiteral("Sí")},
        {"General", "Gastos pagados por omisión", QStringLiteral("Sí")},
        {"General", "Pedidos pagados por omisión", QStringLiteral("No")},
        {"General", "Detenerse en campo libre", QStringLiteral("No")},
        {"General", "Preguntar cancelar", QStringLiteral("Sí")},
        {"General", "Sugerencias moneda", QStringLiteral("No")},
        {"General", "Sugerencias largo", QStringLiteral("No")},
        {"General", "Sugerencias fichero", QStringLiteral("Sí")},
        {"General", "Resaltar líneas", QStringLiteral("No")},
        {"General", "Margen extra inferior", QStringLiteral("7")},
        {"General", "Velocidad del lector de CB", QStringLiteral("Rápido")},
        {"General", "Facilitar tiques seguidos", QStringLiteral("No")},
        {"Visor de cliente", "Usar visor", QStringLiteral("Sí")},
        {"Visor de cliente", "Puerto", QStringLiteral("COM3")},
        {"Visor de cliente", "Formato", QStringLiteral("2 x 40")},
        {"Cajón portamonedas", "Usar en ingresos", QStringLiteral("No")},
        {"Cajón portamonedas", "Usar en albaranes", QStringLiteral("Sí")},
        {"Cajón portamonedas", "Usar en presupuestos", QStringLiteral("No")},
        {"Cajón portamonedas", "Usar en ventas en mostrador", QStringLiteral("Sí")},
        {"Cajón portamonedas", "Puerto", QStringLiteral("Tiques")},
        {"Cajón portamonedas", "Comando", QStringLiteral("27+'p'+0")},
    };
    // The names of sections and keys hold accents, so they are converted as UTF-8; read as Latin-1
    // they would not match those in the file.
    for (const Clave &c : clavesPrograma)
        EXPECT_EQ(programa.readString(QString::fromUtf8(c.seccion), QString::fromUtf8(c.clave)),
                  c.valor)
            << c.clave;
    EXPECT_EQ(programa.sectionExists(QStringLiteral("Internet")),
              text::IniFile(FicheroIni).sectionExists(QStringLiteral("Internet")));

    const text::IniFile empresa(FicheroEmpresaIni());
    // The empty line typed between the two families is gone, and the item with a space in it is
    // quoted. Of the instalment and heading formats the first and the last are checked, which
    // would show a shift in the order of the controls.
    const Clave clavesEmpresa[] = {
        {"Funcionamiento", "Sufijo en recibos", QStringLiteral("007")},
        {"Funcionamiento", "Días aviso alb", QStringLiteral("12")},
        {"Funcionamiento", "Texto copia", QStringLiteral("COPIA CLIENTE")},
        {"Funcionamiento", "Texto duplicado", QStringLiteral("DUPLICADO CLIENTE")},
        {"Listas", "Familias", QStringLiteral("(Camisas,\"Pantalones vaqueros\")")},
        {"Listas", "Formas de pago", QStringLiteral("(Contado)")},
        {"Listas", "Rutas", QStringLiteral("(Norte,Sur)")},
        {"Listas", "Conceptos", QStringLiteral("(Recibo)")},
        {"Formatos de plazos", "Ingresos", QStringLiteral("P0 %1/%2")},
        {"Formatos de plazos", "Pedidos", QStringLiteral("P4 %1/%2")},
        {"Formatos de cabeceras", "Albaranes", QStringLiteral("C0 %1 de %2")},
        {"Formatos de cabeceras", "Pedidos", QStringLiteral("C2 %1 de %2")},
    };
    for (const Clave &c : clavesEmpresa)
        EXPECT_EQ(empresa.readString(QString::fromUtf8(c.seccion), QString::fromUtf8(c.clave)),
                  c.valor)
            << c.clave;
    const QString F = QStringLiteral("Funcionamiento");
    EXPECT_EQ(empresa.readBool(F, QStringLiteral("Borrar plazos"), false), BorrarPlazos);
    EXPECT_EQ(BorrarPlazos, d.CheckBorrarPla->isChecked());
    struct Casilla {
        const char *clave;
        QCheckBox *casilla;
    } casillas[] = {
        {"Borrar plazos", d.CheckBorrarPla},    {"Modificar compra", d.CheckModificarCompra},
        {"Aviso existencias", d.CheckRotura},   {"Formatos por actividad", d.CheckFormatos},
        {"Ajustar tiques", d.CheckAjustaTique}, {"Impedir tiques 3000", d.Check3000},
        {"Permitir concatenar", d.CheckWW},
    };
    // The default passed to readBool is the opposite of the value expected, so a key missing from
    // the file makes the check fail instead of passing by chance.
    for (const Casilla &c : casillas)
        EXPECT_EQ(empresa.readBool(F, QString::fromUtf8(c.clave), !c.casilla->isChecked()),
                  c.casilla->isChecked())
            << c.clave;
    EXPECT_EQ(empresa.readBool(F, QStringLiteral("Descuento en líneas"), false),
              d.GrupoDto->checkedId() == 1);
    // Empresa opens its own read-only cursor, so it sees what was posted to the table and not what
    // the dialog's controls hold.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Empresa(QStringLiteral("EPIGRAFE%1").arg(i + 1)),
                  QStringLiteral("Gasto %1").arg(i + 1));
    // The list in memory must be refreshed as well. It counts from 0, so index 9 is heading 10;
    // value() returns an empty text if the list is too short.
    EXPECT_EQ(ListaEpigrafes.value(9), QStringLiteral("Gasto 10"));
}

// The edge cases of the controls: a rate typed with ".", a sixth letter, the suffix, the days and
// their check box, a drawer command that does not read, a blank tax name.
TEST_F(Opciones, TheControlsKeepToTheirRules)
{
    TVOpciones d;
    d.show();
    // Keys go to the grid, whose first key opens the cell's editor, then to that editor; Enter
    // stores the cell and does not reach the dialog's default button.
    auto teclear = [&d](int col, int row, const QString &texto) {
        // The cell is chosen first, because the editor opens on the current column and row.
        d.IVAGrid->setCol(col);
        d.IVAGrid->setRow(row);
        QTest::keyClick(d.IVAGrid, texto[0].toLatin1());
        auto *editor = d.IVAGrid->findChild<QLineEdit *>();
        // An ASSERT leaves only this lambda, not the test, so the checks that follow a failed call
        // still run.
        ASSERT_TRUE(editor && d.IVAGrid->EditorMode());
        Teclear(editor, texto.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt may hold back deferred deletions during processEvents, so they are sent explicitly.
        // Otherwise the next call's findChild could return the editor of the previous cell.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // The "7" opens the editor, the "." becomes the decimal comma and the "x" is refused, which
    // leaves "7,".
    teclear(1, 0, QStringLiteral("7.x"));
    EXPECT_EQ(d.IVAGrid->Cells(1, 0), QStringLiteral("7,")) << "the rate typed with a dot";
    teclear(0, 1, QStringLiteral("recarg"));
    EXPECT_EQ(d.IVAGrid->Cells(0, 1), QStringLiteral("RECAR")) << "a sixth letter refused";
    // Enter has been pressed twice in the grid by now; had it reached the default button, the
    // dialog would have closed.
    EXPECT_TRUE(d.isVisible());

    // Leaving the suffix pads it; leaving the days puts them within 0 to 30.
    auto salir = [](QWidget *control) {
        // The event is sent straight to the control, so the rule for leaving it runs whichever
        // widget really has the focus.
        QFocusEvent fuera(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(control, &fuera);
    };
    d.IrAPagina(4);
    d.EditSufijo->selectAll();
    // The letter does not survive, and the "7" that remains is padded to "007" on leaving.
    Teclear(d.EditSufijo, QStringLiteral("7a"));
    salir(d.EditSufijo);
    EXPECT_EQ(d.EditSufijo->text(), QStringLiteral("007"));
    d.CheckInformar->setChecked(true);
    EXPECT_TRUE(d.EditDias->isEnabled());
    d.EditDias->selectAll();
    Teclear(d.EditDias, QStringLiteral("45"));
    salir(d.EditDias);
    EXPECT_EQ(d.EditDias->value(), 30);
    d.CheckInformar->setChecked(false);
    EXPECT_FALSE(d.EditDias->isEnabled());

    // A drawer command that does not read: its message, nothing stored, the dialog open.
    d.IVAGrid->setCells(0, 0, QStringLiteral("   "));
    // The quote opened before the p is not closed, so the command cannot be read. The blank tax
    // name set just above is wrong too, but only the message about the command is expected, since
    // it stops Aceptar first.
    d.EditComando->setText(QStringLiteral("27+'p"));
    const QString antes = NombreIVA;
    // This option is the witness: its box is flipped before Aceptar, so if the option itself has
    // not moved after the error, the command was checked before anything was stored.
    const bool preguntarAntes = PreguntarCancelar;
    d.CheckPreguntar->setChecked(!preguntarAntes);
    {
        // The inner block ends this capture before the next one starts, so the texts of the two
        // attempts are not mixed.
        pruebas::CapturaMensajes mensajes;
        d.BtnAceptarClick();
        ASSERT_EQ(mensajes.textos.size(), 1);
        EXPECT_TRUE(mensajes.textos[0].startsWith(QStringLiteral("Faltan comillas")));
    }
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(PreguntarCancelar, preguntarAntes);
    // A blank tax name: its message, the previous name kept, the rest stored.
    d.EditComando->setText(QStringLiteral("27"));
    // Unlike the bad command, a blank tax name does not stop Aceptar: the name alone is left out
    // and the other options go through.
    pruebas::CapturaMensajes mensajes;
    d.BtnAceptarClick();
    EXPECT_EQ(mensajes.textos, QStringList({TVOpciones::TextoNombreImpuestoNoValido}));
    EXPECT_EQ(NombreIVA, antes);
    EXPECT_EQ(PreguntarCancelar, !preguntarAntes);
    // The box was unticked above, so 0 is stored although the control had been brought to 30.
    EXPECT_EQ(DiasAvisoAlbaranes, 0);
    // The number 27 in the command is the byte 0x1b. The length is given explicitly so that
    // exactly one byte is compared.
    EXPECT_EQ(OpcionesDM.ComandoCajon, QByteArray("\x1b", 1));
}

// A new password is stored only as its hash and only by Aceptar; Cancel asks first and, when
// the user leaves anyway, nothing of it is stored.
TEST_F(Opciones, APasswordChangeIsStoredOnlyByAceptar)
{
    // The round that cancels goes first: it stores nothing, so the second one also starts with an
    // empty CLAVE. In the other order the check for an empty field before Aceptar would fail.
    for (const bool aceptar : {false, true}) {
        TVOpciones d;
        d.show();
        // BtnClaveClick does not return until the password window closes, so the answer is queued
        // beforehand and runs inside that window's event loop.
        QTimer::singleShot(0, [] {
            auto *clave = qobject_cast<TVClave *>(QApplication::activeModalWidget());
            if (!clave)
                return;
            clave->Edit2->setText(QStringLiteral("NUEVA"));
            clave->Edit3->setText(QStringLiteral("NUEVA"));
            clave->BitBtn2->click();
        });
        d.BtnClaveClick();
        ASSERT_TRUE(d.ClaveCambiada);
        EXPECT_EQ(Empresa(QStringLiteral("CLAVE")), QString()) << "nothing stored yet";
        if (aceptar) {
            pruebas::CapturaMensajes mensajes;
            d.BtnAceptarClick();
            const QString hash = Empresa(QStringLiteral("CLAVE"));
            // The stored text is checked through ClaveCorrecta and not against a fixed value, so
            // the test does not depend on how the hash is written.
            EXPECT_TRUE(ClaveCorrecta(QStringLiteral("NUEVA"), hash));
            EXPECT_FALSE(hash.contains(QStringLiteral("NUEVA")));
            continue;
        }
        // Cancel: No keeps the dialog open, Yes leaves without the password.
        {
            // reject asks before losing the new password. The block ends the capture that answers
            // No, so that the one answering Yes can take its place.
            pruebas::CapturaMensajes mensajes(mrNo);
            d.reject();
            EXPECT_EQ(mensajes.textos, QStringList({TVOpciones::TextoSalirSinClave}));
            EXPECT_TRUE(d.isVisible());
        }
        pruebas::CapturaMensajes mensajes(mrYes);
        d.reject();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(Empresa(QStringLiteral("CLAVE")), QString());
        // The row is free while the dialog object still exists, so cancelling lets it go by
        // itself.
        EXPECT_FALSE(FilaBloqueadaEnOtroPuesto());
    }
}

// With no company open the always-visible windows are off and no window is opened on Aceptar.
TEST_F(Opciones, WithoutACompanyTheAlwaysVisibleWindowsAreDisabled)
{
    // The code is cleared before the dialog is built. Without a company the server too sees only
    // pages 0 to 2.
    EmpresaCodigo.clear();
    TVOpciones d;
    d.show();
    EXPECT_FALSE(d.GroupVisibles->isEnabled());
    EXPECT_EQ(d.PaginasVisibles(), QList<int>({0, 1, 2}));
    int abiertas = 0;
    // The replacement counts the windows asked for and returns true as if they had opened. It
    // holds a reference to a local variable, so the previous opener must be put back before the
    // test ends.
    const TAbridorVentanas anterior = FijarAbridorVentanas([&abiertas](int) {
        ++abiertas;
        return true;
    });
    // setChecked works even on a box in a disabled group, so the tick is real and it is up to
    // Aceptar not to open the window.
    d.CheckVisibles[1]->setChecked(true);
    pruebas::CapturaMensajes mensajes;
    d.BtnAceptarClick();
    FijarAbridorVentanas(anterior);
    EXPECT_EQ(abiertas, 0);
    EXPECT_EQ(mensajes.textos, QStringList());
}

// Ctrl+Tab walks the pages, passing over the roots; the first page stays the first.
TEST_F(Opciones, CtrlTabWalksThePagesOverTheRoots)
{
    TVOpciones d;
    // The keys below go to the widget with the focus, which is null when no window is active, so
    // the test stops here if the dialog cannot be activated.
    ASSERT_TRUE(MostrarActiva(&d));
    QList<int> vistas{d.PaginaActual()};
    // Nine pages are offered and the first is already showing, so eight presses reach page 9 and
    // the ninth must leave it there. That is why 9 comes twice at the end.
    for (int i = 0; i < 9; ++i) {
        // The focus is asked for again at each press, because changing page can move it to another
        // control.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        vistas << d.PaginaActual();
    }
    EXPECT_EQ(vistas, QList<int>({0, 1, 2, 4, 5, 6, 7, 8, 9, 9}));
    // Qt delivers Shift+Tab as Key_Backtab, so the backward walk has to send that key and not
    // Key_Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d.PaginaActual(), 8);
    d.IrAPagina(4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    // Going back from 4 passes over both the root in between and page 3, which is not offered
    // here, and lands on 2.
    EXPECT_EQ(d.PaginaActual(), 2);
    d.IrAPagina(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d.PaginaActual(), 0);
}

// The e-mail options are set before the dialog is built, because it fills page 3 from them;
// Aceptar then carries the controls back to the same options.
TEST_F(Opciones, WithTheEMailModuleItsPageIsOfferedAndStored)
{
    RutaDorizev = QStringLiteral("Dorizev/"); // named only: nothing is written there
    PublicarOpcionPorOmision = 1;
    EnviarAlSalir = true;
    UsarPropio = true;
    TVOpciones d;
    d.show();
    EXPECT_EQ(d.PaginasVisibles(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    d.IrAPagina(3);
    EXPECT_EQ(d.PaginaActual(), 3);
    EXPECT_TRUE(d.GrupoPublicar->button(1)->isChecked());
    EXPECT_TRUE(d.CheckEnviarSalir->isChecked());
    EXPECT_TRUE(d.CheckUsarPropio->isChecked());
    // The three controls are changed from the values they were loaded with, so the checks after
    // Aceptar cannot pass on the old ones.
    d.GrupoPublicar->button(0)->setChecked(true);
    d.CheckEnviarSalir->setChecked(false);
    d.CheckUsarPropio->setChecked(false);
    d.BtnAceptarClick();
    EXPECT_EQ(PublicarOpcionPorOmision, 0);
    EXPECT_FALSE(EnviarAlSalir);
    EXPECT_FALSE(UsarPropio);

    // Without the module the page is not offered and its options stay as they are.
    RutaDorizev.clear();
    // The first dialog is still in scope but has been accepted, so it no longer holds the company
    // row when this one opens. The absence of the module is seen by a dialog built after the path
    // is cleared.
    TVOpciones sin;
    sin.show();
    EXPECT_FALSE(sin.PaginasVisibles().contains(3));
    sin.BtnAceptarClick();
    EXPECT_EQ(PublicarOpcionPorOmision, 0);
    EXPECT_FALSE(UsarPropio);
}

// The menu reaches the dialog through a launcher registered under the name of the menu item; this
// test follows that path from the registration to the window.
TEST_F(Opciones, TheMenuItemOpensTheDialog)
{
    GuardaLanzadores guarda;
    // An empty launcher is put under the name first, so the one found later can only come from
    // RegistrarOpciones and not from an earlier registration.
    RegistrarLanzador(QStringLiteral("Opciones1"), {});
    EXPECT_FALSE(Lanzador(QStringLiteral("Opciones1")));
    RegistrarOpciones();
    const TLanzador l = Lanzador(QStringLiteral("Opciones1"));
    ASSERT_TRUE(l.Dialogo);
    // The dialog is created without a parent, so nothing else would delete it and the unique_ptr
    // has to own it.
    std::unique_ptr<QDialog> d(l.Dialogo(nullptr));
    EXPECT_TRUE(qobject_cast<TVOpciones *>(d.get()));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Opciones"));
}

// ---- Sizes, colours and batches ----

namespace {

// ARTICULO with three articles and their stocks, CONTENI1 and CONTENI2 with a few lines each.
void CrearArticulosYLineas()
{
    CrearTablaSiFalta(QStringLiteral("ARTICULO"), true, QString());
    db::Table art;
    art.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
    // One stock has decimals and one is negative, so the total also shows that neither is rounded
    // or dropped: 12.5 - 2 + 4 = 14.5.
    const std::pair<const char *, double> articulos[] = {
        {"CAMISA", 12.5}, {"FALDA", -2}, {"GORRA", 4}};
    for (const auto &[codigo, stock] : articulos) {
        art.append();
        art.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(codigo));
        art.fieldByName(QStringLiteral("STOCK")).setAsFloat(stock);
        art.post();
    }
    art.close();
    for (const QChar digito : {u'1', u'2'}) {
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraCONTENI(), digito),
                        {.overwrite = true});
        db::Table t;
        t.open(DirDatos, QStringLiteral("CONTENI") + digito);
        // Four lines are spread over three articles with i % 3: CAMISA, FALDA, GORRA and CAMISA
        // again, in quantities 1 to 4.
        for (int i = 0; i < 4; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO"))
                .setAsString(QString::fromLatin1(articulos[i % 3].first));
            t.fieldByName(QStringLiteral("CANTIDAD")).setAsInteger(i + 1);
            t.post();
        }
    }
}

} // namespace

// The page works on its own lists, which start as copies of ListaTallas and ListaColores; the
// rules below are enforced as the rows change, not left for Aceptar.
TEST_F(Opciones, TheSizesPageKeepsItsRowsDistinctAndSidesExclusive)
{
    TVOpciones d;
    d.show();
    TPaginaTyC &p = *d.PaginaTyC;
    EXPECT_EQ(p.Tallas(), ListaTallas);
    EXPECT_EQ(p.Colores(), ListaColores);
    p.CheckTallas->setChecked(true);
    p.CheckColores->setChecked(true);
    EXPECT_TRUE(p.GroupTallas->isEnabled());
    // Traceability and sizes or colours exclude each other both ways: ticking it clears the other
    // two boxes and disables their group, and ticking colours afterwards clears it.
    p.CheckTrazabilidad->setChecked(true);
    EXPECT_FALSE(p.CheckTallas->isChecked());
    EXPECT_FALSE(p.CheckColores->isChecked());
    EXPECT_FALSE(p.GroupTallas->isEnabled());
    p.CheckColores->setChecked(true);
    EXPECT_FALSE(p.CheckTrazabilidad->isChecked());

    // Deleting every size row leaves one with "36"; an inserted one gets the next free code.
    while (p.GridTallas->RowCount() > 2)
        p.Eliminar(p.GridTallas);
    // Two rows are the heading and one size. Deleting that last size does not empty the grid but
    // leaves the code "36".
    p.Eliminar(p.GridTallas);
    EXPECT_EQ(p.Tallas(), QStringList({QStringLiteral("36")}));
    // The new row goes above the current one. As "36" is taken it gets "38", hence the order 38,
    // 36.
    p.Insertar(p.GridTallas);
    p.GridTallas->OcultarEditor();
    EXPECT_EQ(p.Tallas(), QStringList({QStringLiteral("38"), QStringLiteral("36")}));
    p.FijarCelda(p.GridTallas, 0, 1, QStringLiteral("xl"));
    p.Insertar(p.GridTallas);
    p.GridTallas->OcultarEditor();
    // Row 1 is now the row just inserted, above "XL". Without its space and in capitals "x l"
    // would be "XL" again, so the repeated code is told apart as "XL00".
    p.FijarCelda(p.GridTallas, 0, 1, QStringLiteral("x l"));
    EXPECT_EQ(p.Tallas(),
              QStringList({QStringLiteral("XL00"), QStringLiteral("XL"), QStringLiteral("36")}));

    // Colours: a repeated name gets a number, a repeated code the nearest free one, through the
    // picker too.
    const int filas = p.GridColores->RowCount();
    p.Insertar(p.GridColores);
    p.GridColores->OcultarEditor();
    EXPECT_EQ(p.GridColores->RowCount(), filas + 1);
    const int fila = p.GridColores->Row();
    p.FijarCelda(p.GridColores, 1, fila, QStringLiteral("blanco"));
    EXPECT_EQ(p.GridColores->Cells(1, fila), QStringLiteral("blanco2"));
    // This stands in for the colour picker: it puts the chosen code in its second argument and
    // returns true, as when the user accepts. White is chosen on purpose, since the list already
    // holds it.
    p.ElegirColor = [](const QString &, QString &elegido) {
        elegido = QStringLiteral("0FFFFFF");
        return true;
    };
    p.ElegirColorFila(fila);
    const QString codigo = p.GridColores->Cells(0, fila);
    EXPECT_NE(codigo, QStringLiteral("0FFFFFF"));
    // The first free code of the shell of radius 1 around white: red -1, green -1, blue -1.
    EXPECT_EQ(codigo, QStringLiteral("0FEFEFE"));
    // The entries of Colores() begin with their code, so the pattern is anchored at the start; a
    // single match proves that the code is not repeated.
    EXPECT_EQ(p.Colores().filter(QRegularExpression(QStringLiteral("^") + codigo)).size(), 1);
}

// Switching sizes and colours on from the dialog: the question, the lines tables with CTC, one
// generic TALLASYC row per article with its stock, Empresa.ini at once and the closing notice.
TEST_F(Opciones, SwitchingSizesAndColoursOnFromTheLastPageRestructuresTheCompany)
{
    // The articles and lines must exist before the switch, which gives each article its stock row
    // and adds a field to the lines tables.
    CrearArticulosYLineas();
    db::Table propia; // a cursor of this process, let go through the hook and opened again
    propia.open(DirDatos, QStringLiteral("CONTENI1"));
    GuardaLanzadores guarda;
    RegistrarOpciones();
    // The switch needs the tables closed everywhere, this process included. The hook closes propia
    // when it is asked to; without it the test's own cursor would stand in the way.
    const TSoltarTablasTyC anterior =
        FijarSoltarTablasTyC([&propia](const QStringList &) { propia.close(); });
    TVOpciones d;
    d.show();
    d.PaginaTyC->CheckTallas->setChecked(true);
    d.PaginaTyC->CheckColores->setChecked(true);

    // "No" to the question: nothing changes and the dialog stays.
    {
        // With No the question is the only message: the switch is given up before any table is
        // touched.
        pruebas::CapturaMensajes no(mrNo);
        d.BtnAceptarClick();
        ASSERT_EQ(no.textos.size(), 1);
        EXPECT_TRUE(no.textos[0].startsWith(QStringLiteral("Ha elegido ")));
    }
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(UsarTallas);

    // Another workstation holding CONTENI1: its message, nothing changes, the dialog stays.
    {
        // The folder is copied so that the other workstation's code keeps its own value and does
        // not depend on the global DirDatos.
        const QString carpeta = DirDatos;
        pruebas::OtroPuesto otro([carpeta](const std::function<void()> &esperar) {
            db::Table t;
            t.open(carpeta, QStringLiteral("CONTENI1"));
            esperar();
        });
        // The switch must not be tried until the other workstation really has the table open, or
        // the refusal below would not be tested.
        ASSERT_TRUE(otro.Listo());
        pruebas::CapturaMensajes si(mrYes);
        d.BtnAceptarClick();
        // The first text is the question, answered Yes this time, and the second the refusal
        // because a table is in use.
        ASSERT_EQ(si.textos.size(), 2);
        EXPECT_TRUE(si.textos[1].startsWith(
            QStringLiteral("Para llevar a cabo la reestructuración es preciso "
                           "que los ficheros no estén abiertos en otra "
                           "aplicación o en otro ordenador.")))
            << si.textos[1].toStdString();
    }
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(UsarTallas);
    // The file itself is read, not the options in memory, to make sure that a refused switch has
    // not already added the field.
    EXPECT_FALSE(dbfread::LeerTabla(DirDatos, QStringLiteral("CONTENI1"))
                     .campos.contains(QStringLiteral("CTC")));

    pruebas::CapturaMensajes si(mrYes);
    d.BtnAceptarClick();
    // The hook refers to propia, a local variable, so the previous one is put back as soon as the
    // switch is over.
    FijarSoltarTablasTyC(anterior);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(si.textos.size(), 2);
    EXPECT_TRUE(si.textos[1].contains(QStringLiteral("Quantoria se cerrará")));
    EXPECT_TRUE(UsarTallas && UsarColores && UsarTallasOColores);
    for (const QString &t : {QStringLiteral("CONTENI1"), QStringLiteral("CONTENI2")}) {
        const dbfread::Tabla l = dbfread::LeerTabla(DirDatos, t);
        // CTC is added after the existing fields, and the four lines written at the start are all
        // still there.
        EXPECT_EQ(l.campos.value(l.campos.size() - 1), QStringLiteral("CTC"));
        EXPECT_EQ(l.filas.size(), 4);
    }
    const dbfread::Tabla tyc = dbfread::LeerTabla(DirDatos, QStringLiteral("TALLASYC"));
    ASSERT_EQ(tyc.filas.size(), 3);
    double total = 0;
    for (const QJsonValue &v : tyc.filas) {
        // The generic row has no size or colour: its key ends in eleven "#", the length of a size
        // such as XL00 plus a colour code such as 0FEFEFE.
        EXPECT_TRUE(v.toObject()
                        .value(QStringLiteral("CTC"))
                        .toString()
                        .endsWith(QStringLiteral("###########")));
        total += v.toObject().value(QStringLiteral("STOCK")).toDouble();
    }
    EXPECT_DOUBLE_EQ(total, 14.5);
    // GuardarEmpresaIni is not called in this test, so these keys can only have been written by
    // the switch itself.
    const text::IniFile empresa(FicheroEmpresaIni());
    EXPECT_TRUE(
        empresa.readBool(QStringLiteral("Tallas y colores"), QStringLiteral("Usar tallas"), false));
    EXPECT_TRUE(empresa.readBool(QStringLiteral("Tallas y colores"), QStringLiteral("Usar colores"),
                                 false));
}

// While the dialog is open another workstation's edit of the company row is refused (its
// EditarConEspera waits); once the dialog has closed by Cancel the row is free, and Cancel has
// stored nothing, not even the options just changed.
TEST_F(Opciones, TheCompanyRowIsHeldWhileTheDialogIsOpenAndCancelStoresNothing)
{
    auto d = std::make_unique<TVOpciones>();
    d->show();
    EXPECT_TRUE(FilaBloqueadaEnOtroPuesto());
    // This is a copy and not a reference, so it keeps the values from before the controls are
    // touched.
    const TEstadoProceso antes = EstadoProceso;
    // One control is changed for each kind of storage: a program option, the tax name, a company
    // text, a heading of the company row, a list and the sizes switch.
    d->CheckPreguntar->setChecked(!PreguntarCancelar);
    d->IVAGrid->setCells(0, 0, QStringLiteral("TVA"));
    d->EditCopia->setText(QStringLiteral("OTRA"));
    d->DBEdit[0]->setText(QStringLiteral("Otro gasto"));
    d->Memo[0]->setPlainText(QStringLiteral("Otra familia"));
    d->PaginaTyC->CheckTallas->setChecked(true);
    d->reject();
    // The dialog has been rejected but not destroyed, so the row must have been freed by Cancel.
    EXPECT_FALSE(FilaBloqueadaEnOtroPuesto());
    EXPECT_EQ(PreguntarCancelar, antes.PreguntarCancelar);
    EXPECT_EQ(NombreIVA, antes.NombreIVA);
    EXPECT_EQ(TextoCopia, antes.TextoCopia);
    EXPECT_EQ(ListaFamilias, antes.ListaFamilias);
    EXPECT_FALSE(UsarTallas);
    EXPECT_EQ(Empresa(QStringLiteral("EPIGRAFE1")), QString());
}

// A write that fails during the switch started from the dialog: its message, the switches left
// as they were, no stock row doubled; the next Aceptar completes the switch with every stock.
TEST_F(Opciones, AWriteFailingDuringTheSwitchLeavesItToBeCompletedByTheNextAceptar)
{
    CrearArticulosYLineas();
    GuardaLanzadores guarda;
    // The fault exists only between the hook and the reset after Aceptar, so what the dialog
    // writes while opening, or while closing later, is not affected.
    std::optional<db::WriteFault> fallo;
    int bien = 0;
    // The hook runs when the switch asks for the tables to be let go, just before it changes them,
    // and arms the fault there. It reads bien by reference, so each round uses its current value.
    const TSoltarTablasTyC anterior =
        FijarSoltarTablasTyC([&](const QStringList &) { fallo.emplace(bien); });
    // An early failure may come before TALLASYC has been created, so a missing table counts as no
    // rows and is not an error.
    auto filasTyC = [] {
        QStringList claves;
        if (!db::findTableFile(DirDatos, QStringLiteral("TALLASYC")).isEmpty())
            for (const QJsonValue &v :
                 dbfread::LeerTabla(DirDatos, QStringLiteral("TALLASYC")).filas)
                claves << v.toObject().value(QStringLiteral("CTC")).toString();
        return claves;
    };
    bool completo = false;
    // bien sets how late the fault comes. It takes the values 0, 1, 2, 3, 4, 8, 16 and so on up to
    // 256, close together at first and then doubling to reach the end quickly. The data is not
    // rebuilt between rounds, so each one also has to go on from what the failed one before it
    // left.
    for (bien = 0; !completo && bien < 400; bien = bien < 4 ? bien + 1 : bien * 2) {
        SCOPED_TRACE(bien);
        TVOpciones d;
        d.show();
        d.PaginaTyC->CheckTallas->setChecked(true);
        pruebas::CapturaMensajes si(mrYes);
        d.BtnAceptar->click();
        // The fault is removed before anything is checked, so that it cannot hit the reads below
        // or the closing of the dialog.
        fallo.reset();
        completo = UsarTallas;
        if (!completo) {
            // A failed round shows at least two messages, the question and the error. The notice
            // that the program will close must not be among them, since it belongs to a finished
            // switch.
            EXPECT_GE(si.textos.size(), 2);
            EXPECT_FALSE(
                si.textos.join(QString()).contains(QStringLiteral("Quantoria se cerrará")));
            const text::IniFile empresa(FicheroEmpresaIni());
            EXPECT_FALSE(empresa.readBool(QStringLiteral("Tallas y colores"),
                                          QStringLiteral("Usar tallas"), false));
        }
        const QStringList claves = filasTyC();
        // A set drops repeated keys, so it is as large as the list only when no article has two
        // generic rows.
        EXPECT_EQ(QSet<QString>(claves.begin(), claves.end()).size(), claves.size())
            << "a stock row doubled";
        if (d.isVisible())
            d.reject();
    }
    FijarSoltarTablasTyC(anterior);
    // If the fault still stopped the last round, one more Aceptar runs without it, the previous
    // hook being back in place, and must complete the switch.
    if (!completo) {
        TVOpciones d;
        d.show();
        d.PaginaTyC->CheckTallas->setChecked(true);
        pruebas::CapturaMensajes si(mrYes);
        d.BtnAceptar->click();
    }
    ASSERT_TRUE(UsarTallas);
    const dbfread::Tabla tyc = dbfread::LeerTabla(DirDatos, QStringLiteral("TALLASYC"));
    ASSERT_EQ(tyc.filas.size(), 3);
    double total = 0;
    for (const QJsonValue &v : tyc.filas)
        total += v.toObject().value(QStringLiteral("STOCK")).toDouble();
    // The total is the same 14.5 as in a switch without failures, so the interrupted attempts have
    // neither lost a stock nor added one twice.
    EXPECT_DOUBLE_EQ(total, 14.5);
    for (const QString &t : {QStringLiteral("CONTENI1"), QStringLiteral("CONTENI2")})
        EXPECT_TRUE(dbfread::LeerTabla(DirDatos, t).campos.contains(QStringLiteral("CTC")));
}
