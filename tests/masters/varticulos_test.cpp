// TVArticulos offscreen inside the main window: its columns, the two searches while typing, a
// code read by a bar-code scanner and the Tab it sends after it, texts that are not scans, the
// search over each article's batches (also through the search dialog), the pick that the
// lookups of articles open, and copying and pasting an article with its stock break-down.
#include "masters/varticulos.h"

#include "core/dm1.h"
#include "core/estado.h"
#include "core/opcionesdm.h"
#include "core/controleshint.h"
#include "core/rapidos.h"
#include "core/textos.h"
#include "core/hintstringgrid.h"
#include "frame/buscar.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "masters/desglose.h"
#include "masters/edart.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/busqueda_prueba.h"
#include "tests/core/raiz_prueba.h"
#include "tests/core/stock_prueba.h"

#include "platform/db/error.h"
#include "platform/db/exclusiveuse.h"
#include "platform/db/faults.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QTreeWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture has the same name as the window under test, so inside it ::TVArticulos is the window
// and TVArticulos the fixture. It sets up the tables, the data module and a main window, in that
// order, then registers the articles window. Tests add their rows with Articulos, open the browse
// with Abrir and ask Actual where it stands.
class TVArticulos : public ::testing::Test {
protected:
    TVArticulos()
    {
        AplicacionDeWidgets();
        FicheroIni = raiz_.raiz() + QStringLiteral("/../Quantoria.ini");
        EmpresaCodigo = QStringLiteral("00001");
        stock::CrearTablas();
        DM1 = &dm_;
        // The handler that ends the program is replaced by one that does nothing, and the previous
        // one is kept to be put back in the destructor.
        anteriorFin_ = FijarTerminarPrograma([] {});
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
        RegistrarArticulos();
    }
    ~TVArticulos() override
    {
        // The browse window goes first, while the main window and the data module still exist.
        // ventana_ is a QPointer, so it is null if the window has already been destroyed and is
        // then not deleted twice.
        if (ventana_)
            delete ventana_.data();
        vqn_.reset();
        RegistrarVentanaFichero(arArticulos, {});
        FijarTerminarPrograma(anteriorFin_);
        DM1 = nullptr;
    }

    // Stores the rows through a table of its own, with the code and the description as the only
    // fields set. Tests call it before opening the browse.
    static void Articulos(const QList<std::pair<const char *, const char *>> &filas)
    {
        db::Table t;
        stock::Abrir(t, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        for (const auto &[codigo, descripcion] : filas) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromUtf8(codigo));
            t.fieldByName(QStringLiteral("DESCRIPCIO")).setAsString(QString::fromUtf8(descripcion));
            t.post();
        }
    }
    ::TVArticulos *Abrir()
    {
        // The cast gives null if the name opens a window of another class, which the tests check.
        // The pointer is kept because Actual and the destructor work on it.
        ventana_ = qobject_cast<::TVArticulos *>(
            AbrirVentanaFicheroPorNombre(QStringLiteral("TVArticulos")));
        return ventana_.data();
    }
    // Needs ventana_ to be set, so it may be called only after Abrir. The code is trimmed because
    // the tests compare it with unpadded text.
    QString Actual() const
    {
        return ventana_->Tabla.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
    }
    // A key pressed and released at that time (milliseconds), as the keyboard or a scanner
    // sends it.
    static void Tecla(QWidget *w, int tecla, const QString &texto, quint64 instante)
    {
        // Press and release carry the same given timestamp. The speed that the window measures
        // thus comes from the test's numbers and not from how fast the machine runs it.
        for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(tipo, tecla, Qt::NoModifier, texto);
            e.setTimestamp(instante);
            QApplication::sendEvent(w, &e);
        }
    }
    // Digits typed one every `paso` milliseconds from `inicio`; returns the time of the last.
    static quint64 Leer(QWidget *w, const QString &digitos, quint64 inicio, quint64 paso)
    {
        // Thirteen digits from 1000 at steps of 5 give 1060, the time of the last key; the loop
        // has by then added one step too many, which the return takes off. The key code is an
        // offset from Key_0, so the text may hold digits only.
        quint64 t = inicio;
        for (QChar c : digitos) {
            Tecla(w, Qt::Key_0 + (c.unicode() - u'0'), QString(c), t);
            t += paso;
        }
        return t - paso;
    }

    // Declared first and so destroyed last, after the data module and the windows that use files
    // under this root.
    RaizDePrueba raiz_;
    GuardaLanzadores lanzadores_;
    TDM1 dm_;
    std::unique_ptr<TVQN> vqn_;
    QPointer<::TVArticulos> ventana_;
    TFinPrograma anteriorFin_;
};

TEST_F(TVArticulos, ShowsTheArticleFieldsInItsColumnsAndOpensFromTheMenuAndByName)
{
    EXPECT_TRUE(bool(Lanzador(QStringLiteral("Articulos1"))));
    ::TVArticulos *v = Abrir();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Artículos"));
    EXPECT_TRUE(v->EsHijaMdi());
    // Fields that are not visible are left out. Each of the others is written as field, title and
    // type number, so one comparison covers the columns, their order and their kind.
    QStringList columnas;
    for (const TCampoRejilla &c : v->Campos())
        if (c.Visible)
            columnas << QStringLiteral("%1:%2:%3").arg(c.Campo, c.Titulo).arg(c.Tipo);
    EXPECT_EQ(
        columnas,
        (QStringList{"CODIGO:Código:0", "DESCRIPCIO:Descripción:0", "FAMILIA:Familia:0",
                     "PROVEEDOR:Proveedor:0", "RFAPROV:Rfa. Proveedor:0", "IVAINCL:IVA incluido:4",
                     "IVA:IVA:5", "DESCUENTO:Dto.:3", "SINDTO:Sin dto.:4", "STOCK:Existencias:1",
                     "STOCKMIN:Existencias mínimas:1", "COMPRA:Compra:20", "MARGEN1:Margen 1:3",
                     "MARGEN2:Margen 2:3", "MARGEN3:Margen 3:3", "VENTA1:Venta 1:20",
                     "VENTA2:Venta 2:20", "VENTA3:Venta 3:20", "COMISION:Comisión:3"}));
    EXPECT_TRUE(v->EdArt);
    EXPECT_EQ(v->Editor, v->EdArt);
    // The listings and statistics have no dialogs yet: visible, disabled.
    EXPECT_FALSE(v->Listado1->isEnabled());
    EXPECT_FALSE(v->Estadistica1->isEnabled());
    EXPECT_EQ(v->BotonesPrincipales, 0);
    // The main menu's item opens the same window.
    EXPECT_TRUE(Lanzador(QStringLiteral("Articulos1")).Accion(nullptr));
    // Using the menu item while the window is open does not create a second one.
    EXPECT_EQ(VentanaArticulos(), v);
}

TEST_F(TVArticulos, InsertingThroughTheBrowseStoresTheArticleAndMovesTheBrowseToIt)
{
    Articulos({{"A1", "Zapato"}, {"C2", "Cinturón"}});
    ::TVArticulos *v = Abrir();
    ASSERT_TRUE(v);
    // Insertar stays in the editor until it closes, so the editor's steps are queued before the
    // call.
    QTimer::singleShot(0, v, [v] {
        TEdArt *e = v->EdArt;
        ASSERT_TRUE(e->isVisible());
        Teclear(e->EditCODIGO, QStringLiteral("b5"));
        // The focus never leaves the field here, so the typed code is handed over to the record
        // explicitly.
        db::FieldLink::of(e->EditCODIGO)->commit();
        e->Tabla.fieldByName(QStringLiteral("DESCRIPCIO")).setAsString(QStringLiteral("Bota"));
        e->BtnAceptar->click();
    });
    v->Insertar();
    // The code was typed as "b5" and stored in capitals. The browse stands on the new record,
    // which sorts between A1 and C2.
    EXPECT_EQ(Actual(), QStringLiteral("B5"));
    EXPECT_EQ(v->Tabla.recordCount(), 3u);
}

TEST_F(TVArticulos, FindsByCodeAndByDescriptionWhileTyping)
{
    Articulos({{"A1", "Zapato"}, {"B7", "Camisa"}, {"B70", "Bolso"}, {"C2", "Cinturón"}});
    ::TVArticulos *v = Abrir();
    ASSERT_TRUE(v);
    ASSERT_TRUE(MostrarActiva(vqn_.get()));
    Enfocar(v->Edit1);
    // The first B in code order is B7. The digits typed next are added to the text, which becomes
    // B70 and moves the browse on by one record.
    Teclear(v->Edit1, QStringLiteral("b"));
    EXPECT_EQ(Actual(), QStringLiteral("B7"));
    Teclear(v->Edit1, QStringLiteral("70"));
    EXPECT_EQ(v->Edit1->text(), QStringLiteral("B70"));
    EXPECT_EQ(Actual(), QStringLiteral("B70"));
    Enfocar(v->Edit2);
    Teclear(v->Edit2, QStringLiteral("cin"));
    // Searching by description switches the table to that index, so the nearest match is found in
    // the order of the descriptions and no longer in that of the codes.
    EXPECT_EQ(v->Tabla.indexName(), QStringLiteral("DESCRIPCIO"));
    EXPECT_EQ(Actual(), QStringLiteral("C2"));
    // Three backspaces remove "cin" before "zap" is typed, so the search has to follow both the
    // shrinking and the growing text.
    Teclear(v->Edit2, QStringLiteral("\b\b\bzap"));
    EXPECT_EQ(Actual(), QStringLiteral("A1"));
}

TEST_F(TVArticulos, AScannedBarCodeFindsItsArticleAndTheTabAfterItIsDropped)
{
    Articulos({{"1", "Uno"}, {"1234", "Tornillo"}, {"5555", "Tuerca"}, {"9", "Nueve"}});
    OpcionesDM.TiempoPorCaracterLector = 1e-6; // 86,4 ms per character
    ::TVArticulos *v = Abrir();
    ASSERT_TRUE(v);
    ASSERT_TRUE(MostrarActiva(vqn_.get()));
    Enfocar(v->Edit1);
    // One digit every 5 ms is well under the limit of 86.4 ms, so this counts as a scan. The last
    // digit, 7, is dropped as the check digit and the leading zeros go, which leaves 1234. Article
    // 1 is there to show that the search does not stop at a shorter code.
    const quint64 fin = Leer(v->Edit1, QStringLiteral("0000000012347"), 1000, 5);
    EXPECT_EQ(v->Edit1->text(), QStringLiteral("1234"));
    EXPECT_EQ(v->Edit1->selectedText(), QStringLiteral("1234"));
    EXPECT_EQ(Actual(), QStringLiteral("1234"));
    // Whether a Tab at that time is the reader's, to be dropped.
    auto delLector = [v](quint64 instante) {
        // The event is only shown to TabDeLector and never delivered, so asking does not move the
        // focus or change the text.
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        e.setTimestamp(instante);
        return v->TabDeLector(&e);
    };
    EXPECT_TRUE(delLector(fin + 20)) << "within the reader's time: dropped";
    EXPECT_FALSE(delLector(fin + 200)) << "later than a reader types: a Tab of the user";
    // The same Tab sent for real: the focus stays in the field and the code is kept, ready for the
    // next reading.
    Tecla(v->Edit1, Qt::Key_Tab, QStringLiteral("\t"), fin + 20);
    EXPECT_TRUE(v->Edit1->hasFocus());
    EXPECT_EQ(v->Edit1->text(), QStringLiteral("1234"));
    EXPECT_EQ(Actual(), QStringLiteral("1234"));

    // Other keys pass: a digit right after the scan replaces the selected code.
    Tecla(v->Edit1, Qt::Key_5, QStringLiteral("5"), fin + 25);
    // The scan left its code selected, so the digit replaces 1234 instead of extending it, and the
    // search moves to 5555.
    EXPECT_EQ(v->Edit1->text(), QStringLiteral("5"));
    EXPECT_EQ(Actual(), QStringLiteral("5555"));
    // The time alone would still pass, 30 ms after the scan, but another key has come in between.
    EXPECT_FALSE(delLector(fin + 30)) << "only right after a code taken";

    // A scan that finds no article takes nothing: its Tab is not the reader's.
    v->Edit1->clear();
    // Without the zeros and the check digit this would be 9999, which is not an article. The text
    // therefore stays complete in the field, and a Tab 20 ms later is an ordinary one.
    const quint64 otro = Leer(v->Edit1, QStringLiteral("0000000099997"), 3000, 5);
    EXPECT_EQ(v->Edit1->text(), QStringLiteral("0000000099997"));
    EXPECT_FALSE(delLector(otro + 20));

    // A 12-digit code too.
    Enfocar(v->Edit1);
    v->Edit1->clear();
    // Twelve digits follow the same rule: without the zeros and the final 6, 000000055556 is 5555.
    Leer(v->Edit1, QStringLiteral("000000055556"), 5000, 5);
    EXPECT_EQ(v->Edit1->text(), QStringLiteral("5555"));
    EXPECT_EQ(Actual(), QStringLiteral("5555"));
}

TEST_F(TVArticulos, TextsThatAreNoScanOfAnArticleAreSearchedAsTyped)
{
    // The codes are chosen so that a wrong conversion lands on a different record: 000000012347 is
    // an article in its own right, yet read as a scan it would give 1234.
    Articulos({{"1234", "Tornillo"},
               {"1234567890123", "Trece dígitos"},
               {"000000012347", "Código de doce"},
               {"A", "Letra"}});
    ::TVArticulos *v = Abrir();
    ASSERT_TRUE(v);
    struct Caso {
        const char *texto, *actual, *por;
    } casos[] = {
        {"1234567890123", "1234567890123", "does not begin with 0"},
        {"00000001234A7", "1234", "holds a letter"},
        {"0000000099997", "000000012347", "no article 9999: the nearest match stays"},
        {"000000012347", "000000012347", "the current article's code is the text itself"},
        {"00000012347", "1234", "eleven digits"},
    };
    // Where no code matches, the browse stands on the first one not below the text. 00000001234A7
    // comes after 000000012347, since A sorts after 7, so it stops at 1234; 0000000099997 comes
    // before it, having one more zero, so it stops at 000000012347. The field keeps the text as it
    // was set in every case.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.por);
        v->Edit1->clear();
        v->Edit1->setText(QString::fromUtf8(c.texto));
        EXPECT_EQ(v->Edit1->text(), QString::fromUtf8(c.texto));
        EXPECT_EQ(Actual(), QString::fromUtf8(c.actual));
    }
    EXPECT_EQ(CodigoDeLectura(QStringLiteral("0000000000005")), QStringLiteral(""))
        << "one character always stays: the check digit, which goes";
    // The zeros go first and the check digit afterwards: 15 remains and gives 1.
    EXPECT_EQ(CodigoDeLectura(QStringLiteral("0000000000015")), QStringLiteral("1"));
}

TEST_F(TVArticulos, TheSearchOverBatchesFindsTheArticlesThatHoldABatch)
{
    Articulos({{"A1", "Leche"}, {"A2", "Queso"}, {"A3", "Pan"}});
    // A1 has two batches, A2 one and A3 none, so the searches can tell one article from another
    // and also meet an article without batches.
    stock::FilaTrz(QStringLiteral("A1"), QStringLiteral("L-100"), QDate(2027, 3, 1), 4);
    stock::FilaTrz(QStringLiteral("A1"), QStringLiteral("L-101"), QDate(2027, 4, 1), 2);
    stock::FilaTrz(QStringLiteral("A2"), QStringLiteral("AB-7"), QDate(2026, 12, 31), 12.5);
    ::TVArticulos *v = Abrir();
    ASSERT_TRUE(v);
    auto encontrados = [&](const QString &texto) {
        // As the search dialog calls it: "INI", each record's key, "FIN".
        const QString plegado = NormalizarBusqueda(texto);
        // A text with * or ? is matched as a pattern; any other text is looked for inside the
        // batch's fields. The folded text is passed both as text and as pattern, and this flag
        // says which applies.
        const bool comodin = texto.contains(u'*') || texto.contains(u'?');
        QStringList r;
        EXPECT_FALSE(v->BusquedaExtra(QStringLiteral("INI"), {}, {}, false));
        // Walks the browse's own table and offers each article once, so an article appears once in
        // the result however many of its batches match.
        for (v->Tabla.first(); !v->Tabla.eof(); v->Tabla.next())
            if (v->BusquedaExtra(Actual(), plegado, plegado, comodin))
                r << Actual();
        EXPECT_FALSE(v->BusquedaExtra(QStringLiteral("FIN"), {}, {}, false));
        return r;
    };
    // Without batches in use nothing is looked at.
    EXPECT_TRUE(encontrados(QStringLiteral("ab-7")).isEmpty());

    UsarTrazabilidad = true;
    EXPECT_EQ(encontrados(QStringLiteral("ab-7")), QStringList{"A2"});
    // Both batches of A1, L-100 and L-101, contain this text.
    EXPECT_EQ(encontrados(QStringLiteral("L-10")), QStringList{"A1"});
    EXPECT_EQ(encontrados(QStringLiteral("12,5")), QStringList{"A2"}) << "the stock's text";
    EXPECT_EQ(encontrados(QStringLiteral("/2027")), QStringList{"A1"}) << "the expiry's text";
    EXPECT_EQ(encontrados(QStringLiteral("l-1?1")), QStringList{"A1"}) << "a wildcard pattern";
    EXPECT_TRUE(encontrados(QStringLiteral("zz")).isEmpty());

    // The dialog's protocol: INI opens, FIN closes, and a stopped search closes on destruction.
    const QString trazabil = QDir(DirDatos).filePath(QStringLiteral("TRAZABIL.DBF"));
    {
        TBuscarEnLotes lotes;
        EXPECT_FALSE(lotes(QStringLiteral("INI"), {}, {}, false));
        // Exclusive use is refused while another holder has the file open, so the exception shows
        // that INI opened the batches. Where it succeeds, the temporary object gives the file up
        // again at the end of the statement.
        EXPECT_THROW(db::ExclusiveUse{trazabil}, db::EngineError) << "held during the search";
        EXPECT_TRUE(lotes(QStringLiteral("A1"), QStringLiteral("l-101"), {}, false));
        EXPECT_FALSE(lotes(QStringLiteral("A3"), QStringLiteral("l-101"), {}, false));
        // With the flag set the pattern counts and the plain text may be empty; in the calls above
        // it is the other way round.
        EXPECT_TRUE(lotes(QStringLiteral("A2"), {}, QStringLiteral("ab-*"), true));
        EXPECT_FALSE(lotes(QStringLiteral("FIN"), {}, {}, false));
        EXPECT_NO_THROW(db::ExclusiveUse{trazabil}) << "closed by FIN";
        // Opens the batches again with no FIN after it, so it is the end of the block that has to
        // close them.
        lotes(QStringLiteral("INI"), {}, {}, false);
    }
    EXPECT_NO_THROW(db::ExclusiveUse{trazabil}) << "a stopped search leaves nothing open";
}

TEST_F(TVArticulos, ALookupOfArticlesPicksFromTheBrowseWindow)
{
    Articulos({{"A1", "Zapato"}, {"B7", "Camisa"}});
    QWidget forma;
    auto *edit = new QLineEdit(&forma);
    auto *boton = new TRBase(&forma);
    boton->setArchivo(arArticulos);
    boton->setDevuelve(QStringLiteral("CODIGO"));
    boton->setIndice(QStringLiteral("CODIGO"));
    boton->setCampoEdit(edit);
    forma.show();
    // The text already in the field is where the lookup starts: "b" puts the browse on B7, which
    // is then picked without moving.
    edit->setText(QStringLiteral("b"));
    bool enDialogo = false;
    QTimer::singleShot(50, [&] {
        ::TVArticulos *v = VentanaArticulos();
        ASSERT_TRUE(v);
        // During the pick the window must be neither a child of the main window's area nor inside
        // the main window at all.
        enDialogo = !v->EsHijaMdi() && v->window() != vqn_.get();
        v->Seleccionar();
    });
    boton->click();
    EXPECT_TRUE(enDialogo);
    EXPECT_EQ(edit->text(), QStringLiteral("B7"));
    ::TVArticulos *v = VentanaArticulos();
    ASSERT_TRUE(v);
    // The lookup opened this window, not Abrir, so it is stored here for the destructor to delete.
    ventana_ = v;
    EXPECT_TRUE(v->EsHijaMdi()) << "back in the main window after the pick";
}

TEST_F(TVArticulos, TheSearchDialogFindsTheArticlesThatHoldABatch)
{
    Articulos({{"A1", "Leche"}, {"A2", "Queso"}, {"A3", "Pan"}});
    stock::FilaTrz(QStringLiteral("A1"), QStringLiteral("L-100"), QDate(2027, 3, 1), 4);
    stock::FilaTrz(QStringLiteral("A3"), QStringLiteral("L-100"), QDate(2027, 3, 2), 1);
    stock::FilaTrz(QStringLiteral("A2"), QStringLiteral("AB-7"), QDate(2026, 12, 31), 12.5);
    UsarTrazabilidad = true;
    ::TVArticulos *v = Abrir();
    ASSERT_TRUE(v);
    TVBuscar b;
    b.Preparar(*v);
    ASSERT_EQ(b.ListBox1->selectedItems().size(), b.ListBox1->count()) << "every field chosen";
    // The keys are sorted because the test is about which articles are found and not about the
    // order in which the search lists them.
    const auto buscar = [&](const QString &texto) {
        QStringList claves = pruebas::BuscarEnDialogo(b, texto);
        claves.sort();
        return claves;
    };
    EXPECT_EQ(buscar(QStringLiteral("l-100")), (QStringList{"A1", "A3"}));
    EXPECT_EQ(buscar(QStringLiteral("ab-7")), QStringList{"A2"});
    EXPECT_EQ(buscar(QStringLiteral("queso")), QStringList{"A2"}) << "the article's own fields";
    const QString trazabil = QDir(DirDatos).filePath(QStringLiteral("TRAZABIL.DBF"));
    EXPECT_NO_THROW(db::ExclusiveUse{trazabil}) << "the batches closed after the search";
}

TEST_F(TVArticulos, ACopyCarriesTheBreakDownLinesOfItsMode)
{
    Articulos({{"CAMISA", "Camisa"}});
    // The article has a size and colour row and a batch at the same time, so what the copy carries
    // depends on the mode alone.
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   00000FF"), 3, 1);
    stock::FilaTrz(QStringLiteral("CAMISA"), QStringLiteral("L-1"), QDate(2027, 3, 1), 4);
    ::TVArticulos *v = Abrir();
    ASSERT_TRUE(v);
    struct Caso {
        bool tallas, lotes;
        const char *lineas; // the break-down lines, after the record's
    };
    const Caso casos[] = {
        {false, false, ""},
        {true, false, "TYC1=M   00000FF;3;1"},
        {false, true, "TRZ1=CAMISA;L-1;01/03/2027;4"},
    };
    for (const Caso &c : casos) {
        // The flags change between copies with the window still open, so Copiar has to look at
        // them on each call.
        UsarTallas = UsarTallasOColores = c.tallas;
        UsarColores = c.tallas;
        UsarTrazabilidad = c.lotes;
        v->Copiar();
        const QStringList texto =
            QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QStringList desglose;
        for (const QString &l : texto)
            if (l.startsWith(QStringLiteral("TYC")) || l.startsWith(QStringLiteral("TRZ")))
                desglose << l;
        // The lines are joined into one text, so with both features off the result must be empty,
        // while the record's own lines are still there.
        EXPECT_EQ(desglose.join(u'|'), QString::fromUtf8(c.lineas));
        EXPECT_TRUE(texto.contains(QStringLiteral("CODIGO=CAMISA")));
    }
}

TEST_F(TVArticulos, APastedArticleShowsTheCopiedBreakDownAndStoresItUnderItsNewCode)
{
    UsarTallas = UsarColores = UsarTallasOColores = true;
    ListaColores = {QStringLiteral("0FF0000Azul"), QStringLiteral("00000FFRojo")};
    Articulos({{"100", "Camisa"}});
    stock::FilaTyC(QStringLiteral("100"), QStringLiteral("M   00000FF"), 3, 1);
    stock::FilaTyC(QStringLiteral("100"), QStringLiteral("L   0FF0000"), 2, 1);
    stock::FilaTyC(QStringLiteral("100"), QStringLiteral("L   00000FF"), 4, 0);
    // The total equals the sum of the rows, 3 + 2 + 4 = 9. The check at the end of the test looks
    // for articles whose rows and total disagree.
    stock::FijarExistencias(QStringLiteral("100"), 9);
    ::TVArticulos *v = Abrir();
    ASSERT_TRUE(v);
    v->Copiar();

    // A paste whose store fails midway stores nothing: neither the article nor its rows.
    QString codigo;
    {
        pruebas::CapturaMensajes mensajes;
        QTimer::singleShot(0, v->EdArt, [&] {
            ::TEdArt &e = *v->EdArt;
            // The new code is taken from the open editor, since after a failed store there is no
            // record to read it from.
            codigo = e.Tabla.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
            {
                // The fault covers this click alone; its block ends before the editor is
                // cancelled.
                db::WriteFault fallo(3);
                e.BtnAceptar->click();
            }
            // Lets pending events finish before asking whether the editor is still open.
            QCoreApplication::processEvents();
            if (e.isVisible()) // failed before the article's post: open to try again
                e.BtnCancelar->click();
        });
        v->Pegar(true);
        EXPECT_FALSE(mensajes.textos.isEmpty());
    }
    ASSERT_FALSE(codigo.isEmpty());
    // The code that the editor proposed must exist in neither table.
    EXPECT_EQ(stock::Existencias(codigo), QStringLiteral("(no existe)"));
    EXPECT_TRUE(stock::FilasTyC(codigo).isEmpty());

    QStringList celdas;
    bool marcado = false;
    QTimer::singleShot(0, v->EdArt, [&] {
        ::TEdArt &e = *v->EdArt;
        codigo = e.Tabla.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
        marcado = e.CheckTyC->isChecked();
        // The grid is read before Aceptar. A colour takes two columns, its code and name in the
        // heading and two numbers in each size's row. "M   |3|1||" has its last two cells blank
        // because the copied article has no row for M in Azul.
        for (int f = 0; f < e.GridTyC->RowCount(); ++f)
            celdas << e.GridTyC->Rows(f).join(u'|');
        e.BtnAceptar->click();
        // If the store fails the editor stays open, and Pegar would never return; cancelling lets
        // the test go on to its checks.
        if (e.isVisible())
            e.BtnCancelar->click();
    });
    v->Pegar(true);
    EXPECT_NE(codigo, QStringLiteral("100"));
    EXPECT_TRUE(marcado);
    EXPECT_EQ(celdas,
              (QStringList{"|00000FF|Rojo|0FF0000|Azul", "||||", "L   |4|0|2|1", "M   |3|1||"}));
    EXPECT_EQ(stock::Existencias(codigo), QStringLiteral("9"));
    // The blank cell of M in Azul is stored as a row with 0, so the copy has four rows where the
    // original has three. The total is still 9.
    EXPECT_EQ(stock::FilasTyC(codigo),
              (QStringList{"L   00000FF=4", "L   0FF0000=2", "M   00000FF=3", "M   0FF0000=0"}));
    EXPECT_EQ(stock::FilasTyC(QStringLiteral("100")),
              (QStringList{"L   00000FF=4", "L   0FF0000=2", "M   00000FF=3"}))
        << "the copied article keeps its own rows";
    EXPECT_TRUE(stock::FilasQueNoSuman().isEmpty())
        << stock::FilasQueNoSuman().join(u'\n').toStdString();
}

TEST_F(TVArticulos,
       APasteFailingAtAnyWriteNeverLeavesRowsWithoutTheirArticleWhenAceptarIsPressedAgain)
{
    UsarTallas = UsarColores = UsarTallasOColores = true;
    ListaColores = {QStringLiteral("0FF0000Azul"), QStringLiteral("00000FFRojo")};
    Articulos({{"100", "Camisa"}});
    stock::FilaTyC(QStringLiteral("100"), QStringLiteral("M   00000FF"), 3, 1);
    stock::FilaTyC(QStringLiteral("100"), QStringLiteral("L   0FF0000"), 2, 1);
    // 3 + 2 = 5, so the article's total and its rows agree before the copy.
    stock::FijarExistencias(QStringLiteral("100"), 5);
    ::TVArticulos *v = Abrir();
    ASSERT_TRUE(v);
    v->Copiar();

    // Each write of the store fails in turn; the user then presses Aceptar again, as anyone
    // would while the editor is still open. Whatever happens, an article is stored with its
    // rows or neither is.
    bool fallo = true;
    // The fault moves one write further on each round, from 0 up. The loop ends with the first
    // store in which no write fails, when every position has had its turn; 200 is a limit against
    // an endless run.
    for (int escrituras = 0; fallo && escrituras < 200; ++escrituras) {
        QString codigo;
        pruebas::CapturaMensajes mensajes;
        QTimer::singleShot(0, v->EdArt, [&] {
            ::TEdArt &e = *v->EdArt;
            codigo = e.Tabla.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
            {
                db::WriteFault f(escrituras);
                e.BtnAceptar->click();
                // Read while the fault still exists. A count of zero means that the store finished
                // before reaching the chosen write.
                fallo = f.failures() > 0;
            }
            QCoreApplication::processEvents();
            if (e.isVisible())
                e.BtnAceptar->click();
            QCoreApplication::processEvents();
            // The last way out: if the second Aceptar did not close the editor either, cancelling
            // makes Pegar return.
            if (e.isVisible())
                e.BtnCancelar->click();
        });
        v->Pegar(true);
        ASSERT_FALSE(codigo.isEmpty());
        const QStringList filas = stock::FilasTyC(codigo);
        // Both outcomes are accepted, as the second attempt may or may not succeed. What must hold
        // is that without an article there are no rows, and with one both copied rows are there.
        if (stock::Existencias(codigo) == QStringLiteral("(no existe)"))
            EXPECT_TRUE(filas.isEmpty())
                << "rows stored without their article after failing write " << escrituras;
        else
            EXPECT_TRUE(filas.contains(QStringLiteral("L   0FF0000=2")) &&
                        filas.contains(QStringLiteral("M   00000FF=3")))
                << filas.join(u' ').toStdString() << " after failing write " << escrituras;
    }
    EXPECT_FALSE(fallo) << "the store still failed after 200 writes";
    // Looks at the whole stock, so it also covers the copies that earlier rounds left stored.
    EXPECT_TRUE(stock::FilasQueNoSuman().isEmpty())
        << stock::FilasQueNoSuman().join(u'\n').toStdString();
}

} // namespace
