// The stock warning before a sales document is stored: each line compared alone with the stock of
// its article, combination or batch, the earlier quantities of a document being modified, the
// questions' exact texts, the answer No, and the table closed on every path.
#include "core/columnastyc.h"
#include "core/combogrid.h"
#include "core/comun.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "tests/comun/aplicacion_widgets.h"
#include "raiz_prueba.h"
#include "tests/qt_printers.h"
#include "stock_prueba.h"

#include "platform/db/error.h"

#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The ways of telling units of stock apart that the cases cover: by article alone, by size, by
// colour, by both, or by batch.
enum class Modo { Ninguno, Tallas, Colores, TallasColores, Lotes };

// The company options and the lines grid's columns as the editors lay them out for the options.
void FijarModo(Modo modo)
{
    UsarTallas = modo == Modo::Tallas || modo == Modo::TallasColores;
    UsarColores = modo == Modo::Colores || modo == Modo::TallasColores;
    UsarTallasOColores = UsarTallas || UsarColores;
    UsarTrazabilidad = modo == Modo::Lotes;
    // The column numbers are globals, so those of an earlier case are cleared first. Rejilla takes
    // a negative number as an absent column.
    ColTallaLote = ColColorCaducidad = -1;
    int insertadas = 0;
    if (UsarTrazabilidad) {
        ColTallaLote = 3;
        ColColorCaducidad = 4;
        insertadas = 2;
    } else {
        // Colour takes column 3 when it is alone and gives it up to the size when both are in use.
        // With both, size is 3, colour 4, quantity 5 and price 6; with colours only, colour is 3
        // and quantity 4.
        if (UsarColores) {
            ColColorCaducidad = 3;
            ++insertadas;
        }
        if (UsarTallas) {
            ColTallaLote = 3;
            if (UsarColores)
                ColColorCaducidad = 4;
            ++insertadas;
        }
    }
    ColCantidad = insertadas + 3;
    ColPrecio = insertadas + 4;
    // Turned on for each mode, so a test that wants the warning off has to clear it after this
    // call.
    AvisoExistencias = true;
    // Each entry is a seven-character code followed by the name: 00000FF is the code of "Rojo",
    // the name the questions must show.
    ListaColores = {QStringLiteral("0FF0000Azul"), QStringLiteral("00000FFRojo")};
}

// A line of the grid: code, quantity and the size-or-batch and colour-or-expiry cells.
struct Fila {
    // The last two cells default to empty, so a line without size, colour or batch gives only its
    // code and quantity.
    const char *codigo, *cantidad;
    const char *tallaLote = "";
    const char *colorCaducidad = "";
};

// The grid's rows laid out by the current column numbers.
TFilasTexto Rejilla(const QList<Fila> &filas)
{
    TFilasTexto rejilla;
    for (const Fila &f : filas) {
        // Wide enough for the two columns after the price: 7 cells without added columns, 9 with
        // two. FijarModo has to run first, since the cells are placed by its numbers.
        QStringList celdas(ColPrecio + 3);
        celdas[1] = QString::fromUtf8(f.codigo);
        celdas[2] = QStringLiteral("Descripción");
        celdas[ColCantidad] = QString::fromUtf8(f.cantidad);
        // Without this check the -1 of an absent column would be used as an index.
        if (ColTallaLote >= 0)
            celdas[ColTallaLote] = QString::fromUtf8(f.tallaLote);
        if (ColColorCaducidad >= 0)
            celdas[ColColorCaducidad] = QString::fromUtf8(f.colorCaducidad);
        rejilla.append(celdas);
    }
    return rejilla;
}

void Datos()
{
    // The tables have to exist before rows are added. Each article has a total of its own, and its
    // combinations or batches have others, so a question that quotes the wrong figure can be told
    // apart.
    stock::CrearTablas();
    stock::Articulo(QStringLiteral("CLAVO"), 5);
    stock::Articulo(QStringLiteral("ESCASO"), 1);
    stock::Articulo(QStringLiteral("CAMISA"), 9);
    // The key is the size padded to four characters followed by the seven of the colour. A part
    // filled with # is the generic one, and eleven blanks are the plain row. This row goes in
    // first because DanarPrimerStockTyC damages the first record.
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   00000FF"), 2); // sizes and colours
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   #######"), 1); // sizes only
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("####00000FF"), 3); // colours only
    stock::FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("###########"), 1);
    stock::FilaTyC(QStringLiteral("CAMISA"), QString(11, u' '), 2); // plain row
    stock::Articulo(QStringLiteral("LECHE"), 7);
    stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("AA-0000"), QDate(1000, 1, 1), 2);
    // The questions about L1 must quote this 5 and not the 7 of the article, which also counts the
    // other batch.
    stock::FilaTrz(QStringLiteral("LECHE"), QStringLiteral("L1"), QDate(2025, 3, 1), 5);
}

// Writes letters over the STOCK of TALLASYC's first record, as a damaged file would hold them.
void DanarPrimerStockTyC()
{
    QFile f(DirDatos + QStringLiteral("TALLASYC.DBF"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray cabecera = f.read(12);
    // A DBF header keeps its own length in bytes 8 and 9, low byte first. The casts to quint8 stop
    // a byte above 127 from being taken as negative.
    const int longitudCabecera = quint8(cabecera[8]) | (quint8(cabecera[9]) << 8);
    // Skips the header, the one-byte deletion flag and the 25 bytes of CTC to land on STOCK in the
    // first record.
    ASSERT_TRUE(f.seek(longitudCabecera + 1 + 25)); // deletion flag, CTC
    f.write("ABCDEFGHIJKLMNOP");
}

// The common ending of the questions. Being a QString, it also turns the literals added in front
// of it into one.
const QString kFin = QStringLiteral(".\r\r¿Continuar de todas formas?");

} // namespace

TEST(ComprobarExistencias, AsksForEachLineAboveTheStockOfItsUnit)
{
    // The question texts keep the quantity as typed, so "1.500", read as one thousand five
    // hundred, and "2,5" come back in the same form. An empty guardadas means a new document.
    struct Caso {
        const char *porque;
        Modo modo;
        QList<Fila> filas;
        QList<Fila> guardadas; // the stored document's lines, when modifying
        QStringList preguntas;
    } casos[] = {
        {"stock 5 and a line of 5: the test is strictly less",
         Modo::Ninguno,
         {{"CLAVO", "5"}},
         {},
         {}},
        {"stock 5 and two lines of 3: each line is compared alone",
         Modo::Ninguno,
         {{"CLAVO", "3"}, {"CLAVO", "3"}},
         {},
         {}},
        {"a line above the stock",
         Modo::Ninguno,
         {{"CLAVO", "1.500"}},
         {},
         {"Del artículo CLAVO salen 1.500 unidad(es) y sólo dispone de 5" + kFin}},
        {"modifying: 1 left plus the stored 4 is less than 6",
         Modo::Ninguno,
         {{"ESCASO", "6"}},
         {{"ESCASO", "4"}},
         {"Del artículo ESCASO salen 6 unidad(es) y sólo dispone de 5" + kFin}},
        {"modifying: the stored 5 make room for 6",
         Modo::Ninguno,
         {{"ESCASO", "6"}},
         {{"ESCASO", "5"}},
         {}},
        {"blank codes, quantities of 0 or less and unknown articles pass",
         Modo::Ninguno,
         {{"", "9"}, {"CLAVO", "0"}, {"CLAVO", "-8"}, {"NADA", "9"}},
         {},
         {}},
        {"size and colour",
         Modo::TallasColores,
         {{"CAMISA", "3", "M", "00000FF"}},
         {},
         {"Del artículo CAMISA salen 3 unidad(es) en la talla M y en el color Rojo y sólo dispone "
          "de 2" +
          kFin}},
        {"a colour read from the list's name and code",
         Modo::TallasColores,
         {{"CAMISA", "2,5", "M", "00000ffRojo"}},
         {},
         {"Del artículo CAMISA salen 2,5 unidad(es) en la talla M y en el color Rojo y sólo "
          "dispone de 2" +
          kFin}},
        {"the generic size and colour",
         Modo::TallasColores,
         {{"CAMISA", "4", "####", "#######"}},
         {},
         {"Del artículo CAMISA salen 4 unidad(es) en la talla (Genérica) y en el color (Genérico) "
          "y sólo dispone de 1" +
          kFin}},
        {"no size and colour: the plain row, without parts",
         Modo::TallasColores,
         {{"CAMISA", "4", "", ""}},
         {},
         {"Del artículo CAMISA salen 4 unidad(es) y sólo dispone de 2" + kFin}},
        {"sizes only",
         Modo::Tallas,
         {{"CAMISA", "2", "M"}},
         {},
         {"Del artículo CAMISA salen 2 unidad(es) en la talla M y sólo dispone de 1" + kFin}},
        {"colours only",
         Modo::Colores,
         {{"CAMISA", "4", "", "00000FF"}},
         {},
         {"Del artículo CAMISA salen 4 unidad(es) en el color Rojo y sólo dispone de 3" + kFin}},
        {"modifying a combination",
         Modo::TallasColores,
         {{"CAMISA", "3", "M", "00000FF"}},
         {{"CAMISA", "1", "M", "00000FF"}},
         {}},
        {"a combination without a row, or an unknown article, passes",
         Modo::TallasColores,
         {{"CAMISA", "9", "XL", "00000FF"}, {"NADA", "9", "M", "00000FF"}},
         {},
         {}},
        {"a batch",
         Modo::Lotes,
         {{"LECHE", "6", "L1", "01/03/2025"}},
         {},
         {"Del artículo LECHE salen 6 unidad(es) del lote L1 y sólo dispone de 5" + kFin}},
        {"modifying a batch",
         Modo::Lotes,
         {{"LECHE", "6", "L1", "01/03/2025"}},
         {{"LECHE", "2", "L1", "01/03/2025"}},
         {}},
        {"a batch without a row, or an unknown article, passes",
         Modo::Lotes,
         {{"LECHE", "9", "L7", "01/03/2025"}, {"NADA", "9", "L1", "01/03/2025"}},
         {},
         {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porque);
        // A new root and new tables for each case, so no stock is carried over from the one
        // before.
        RaizDePrueba raiz;
        // Comes before the calls to Rejilla, which place the cells by the column numbers set here.
        FijarModo(c.modo);
        Datos();
        // The stored quantities reach ComprobarExistencias through shared state, not as an
        // argument, so this must run before it. They are added back to the stock: ESCASO has 1,
        // and with 4 stored the limit is 5, so 6 asks; with 5 stored the limit is 6 and the same
        // line passes.
        TotalizarArticulos(Rejilla(c.guardadas));
        // Answers Yes throughout, so the check goes on to the last line and the list holds each
        // question in order.
        stock::CapturaPreguntas preguntas(true);
        TDM1 dm;
        // False means that no line was refused, either because nothing was asked or because the
        // answers were Yes.
        EXPECT_FALSE(dm.ComprobarExistencias(Rejilla(c.filas), !c.guardadas.isEmpty()));
        EXPECT_EQ(preguntas.textos, c.preguntas);
        EXPECT_FALSE(dm.TablaEntSal.isOpen() || dm.TablaTyC.isOpen() || dm.TablaTrz.isOpen());
    }
}

TEST(ComprobarExistencias, AnswerNoStopsAtThatLine)
{
    RaizDePrueba raiz;
    FijarModo(Modo::Ninguno);
    Datos();
    // The three lines are each above their stock (6 over 5, 2 over 1, 7 over 5), so only the
    // answers decide where the check stops.
    const TFilasTexto filas = Rejilla({{"CLAVO", "6"}, {"ESCASO", "2"}, {"CLAVO", "7"}});
    int respuestas = 0;
    stock::CapturaPreguntas preguntas([&] { return ++respuestas == 1; }); // Yes, then No
    TDM1 dm;
    // Starts at a value that is no line's index, so the 1 expected below must come from the call.
    // The index counts from 0 and has no title row: 1 is the line of ESCASO.
    qsizetype rechazada = -1;
    EXPECT_TRUE(dm.ComprobarExistencias(filas, false, &rechazada));
    EXPECT_EQ(rechazada, 1);
    EXPECT_EQ(preguntas.textos.size(), 2); // the third line is not asked about
    for (const PeticionMensaje &p : preguntas.peticiones) {
        EXPECT_EQ(p.tipo, mtConfirmation);
        EXPECT_EQ(p.botones, (QList<TMsgDlgBtn>{mbYes, mbNo}));
    }
    EXPECT_FALSE(dm.TablaEntSal.isOpen());
}

TEST(ComprobarExistencias, WithoutTheOptionOpensNothingAndAsksNothing)
{
    RaizDePrueba raiz;
    FijarModo(Modo::Ninguno);
    // Has to follow FijarModo, which turns the option on.
    AvisoExistencias = false;
    // Answers No, so a question asked by mistake would also turn the result into true.
    stock::CapturaPreguntas preguntas(false);
    TDM1 dm; // no tables at all: any opening would fail
    EXPECT_FALSE(dm.ComprobarExistencias(Rejilla({{"CLAVO", "9"}}), false));
    EXPECT_TRUE(preguntas.textos.isEmpty());
}

TEST(ComprobarExistencias, TheTableIsClosedWhenAQuestionOrALookupThrows)
{
    // One mode for each kind of lookup: by article, by combination and by batch.
    for (Modo modo : {Modo::Ninguno, Modo::TallasColores, Modo::Lotes}) {
        RaizDePrueba raiz;
        FijarModo(modo);
        Datos();
        // Throws from inside the question, while the check is under way. The exception must reach
        // the caller unchanged and still leave the tables closed.
        ManejadorMensajesTemporal falla([](const PeticionMensaje &) -> TModalResult {
            throw std::runtime_error("the box failed");
        });
        TDM1 dm;
        // The 9 is above the stock of each unit used here (5, 2 and 5), so the question is sure to
        // be asked.
        const TFilasTexto filas =
            Rejilla({modo == Modo::Ninguno ? Fila{"CLAVO", "9"}
                     : modo == Modo::Lotes ? Fila{"LECHE", "9", "L1", "01/03/2025"}
                                           : Fila{"CAMISA", "9", "M", "00000FF"}});
        EXPECT_THROW(dm.ComprobarExistencias(filas, false), std::runtime_error);
        EXPECT_FALSE(dm.TablaEntSal.isOpen() || dm.TablaTyC.isOpen() || dm.TablaTrz.isOpen());
    }
    // A lookup that fails: the stock of the combination found is not a number in the file.
    RaizDePrueba raiz;
    FijarModo(Modo::TallasColores);
    Datos();
    // Done after Datos has written the file and before dm opens it. The damaged record is CAMISA
    // in size M and colour 00000FF, the very one the line below looks up.
    DanarPrimerStockTyC();
    stock::CapturaPreguntas preguntas(true);
    TDM1 dm;
    // The failure now comes from reading the stock, before there is anything to ask, so it takes a
    // different way out from the one in the loop above.
    EXPECT_THROW(dm.ComprobarExistencias(Rejilla({{"CAMISA", "9", "M", "00000FF"}}), false),
                 db::EngineError);
    EXPECT_FALSE(dm.TablaTyC.isOpen());
}

TEST(ComprobarExistencias, AtANoTheLinesGridShowsThatLinesQuantity)
{
    AplicacionDeWidgets();
    const struct Caso {
        Modo modo;
        bool enPestana; // the grid on the second page of a tab widget, or straight in its window
        QList<Fila> filas; // the second line is above its stock, so is the third
    } casos[] = {
        {Modo::TallasColores,
         true,
         {{"CAMISA", "1", "M", "00000FF"},
          {"CAMISA", "3", "M", "00000FF"},
          {"CAMISA", "9", "M", "00000FF"}}},
        {Modo::Lotes,
         true,
         {{"LECHE", "2", "L1", "01/03/2025"},
          {"LECHE", "6", "L1", "01/03/2025"},
          {"LECHE", "9", "L1", "01/03/2025"}}},
        {Modo::Ninguno, true, {{"CLAVO", "5"}, {"CLAVO", "6"}, {"ESCASO", "9"}}},
        {Modo::Ninguno, false, {{"CLAVO", "5"}, {"CLAVO", "6"}, {"ESCASO", "9"}}},
    };
    const QStringList titulos{"", "Código", "Descripción", "Cantidad", "Precio", "Dto.", "IVA"};
    for (const Caso &c : casos) {
        // Gives each case a number of its own: 31 and 41 for the combination and batch cases, 1
        // and 0 for the plain ones with and without tabs.
        SCOPED_TRACE(int(c.modo) * 10 + c.enPestana);
        RaizDePrueba raiz;
        FijarModo(c.modo);
        Datos();
        // A sales editor's lines grid on its page, laid out for the company's options.
        QWidget ventana;
        auto *capa = new QVBoxLayout(&ventana);
        auto *cabecera = new QLineEdit;
        auto *rejilla = new TComboGrid;
        auto *pestanas = new QTabWidget;
        auto *lineas = new QWidget;
        // Adding the widgets to pages and layouts hands them over to ventana, which deletes them
        // at the end of the case.
        if (c.enPestana) {
            pestanas->addTab(cabecera, QStringLiteral("Cabecera"));
            pestanas->addTab(lineas, QStringLiteral("Líneas"));
            (new QVBoxLayout(lineas))->addWidget(rejilla);
            capa->addWidget(pestanas);
        } else {
            capa->addWidget(cabecera);
            capa->addWidget(rejilla);
        }
        rejilla->setColCount(7);
        // One row more than the lines, for the titles in row 0.
        rejilla->setRowCount(int(c.filas.size()) + 1);
        for (int col = 0; col < 7; ++col)
            rejilla->setCells(col, 0, titulos[col]);
        // Forces a full layout whatever the options. The added columns land at the numbers
        // FijarModo has already set, so the cells built by Rejilla match the grid.
        quint8 estado = 0xFF;
        ColumnasTYC(estado, *rejilla, false);
        const TFilasTexto filas = Rejilla(c.filas);
        // Lines count from 0 and grid rows from 1, below the titles.
        for (int fila = 0; fila < filas.size(); ++fila)
            for (int col = 0; col < rejilla->ColCount(); ++col)
                rejilla->setCells(col, fila + 1, CeldaDe(filas, fila, col));
        ASSERT_TRUE(MostrarActiva(&ventana));
        // Focus starts away from the grid, and in the tab cases on the first page, so that the
        // final checks can only pass if the check itself moved it.
        cabecera->setFocus();
        rejilla->setRow(1);
        rejilla->setCol(1);
        TDM1 dm;
        {
            // The inner scope ends this capture before the next one begins, so each counts its own
            // questions: two here, for the second and third lines, and one after the No.
            stock::CapturaPreguntas preguntas(true); // Yes: nothing moves
            EXPECT_FALSE(dm.ComprobarExistencias(*rejilla, false));
            EXPECT_EQ(preguntas.textos.size(), 2);
        }
        EXPECT_EQ(rejilla->Row(), 1);
        EXPECT_EQ(rejilla->Col(), 1);
        // A tab widget without pages has -1 as its current index, which is the case when the grid
        // stands straight in the window.
        EXPECT_EQ(pestanas->currentIndex(), c.enPestana ? 0 : -1);
        stock::CapturaPreguntas preguntas(false);
        // The first line fits its stock, so the No falls on the second, and the third is not asked
        // about.
        EXPECT_TRUE(dm.ComprobarExistencias(*rejilla, false));
        EXPECT_EQ(preguntas.textos.size(), 1);
        // Row 2 is the second line, index 1, plus the title row.
        EXPECT_EQ(rejilla->Row(), 2);
        EXPECT_EQ(rejilla->Col(), ColCantidad);
        // Ties the column number to the title, so that a wrong ColCantidad cannot agree with
        // itself in the check above.
        EXPECT_EQ(rejilla->Cells(ColCantidad, 0), QStringLiteral("Cantidad"));
        EXPECT_EQ(pestanas->currentIndex(), c.enPestana ? 1 : -1);
        // Focus may arrive only once events have been processed, hence the wait instead of a
        // direct check.
        EXPECT_TRUE(EsperarHasta([&] { return rejilla->hasFocus(); }));
        EXPECT_FALSE(dm.TablaEntSal.isOpen() || dm.TablaTyC.isOpen() || dm.TablaTrz.isOpen());
        if (!c.enPestana) {
            // Without tabs these two were never given a parent, so no other widget deletes them.
            delete pestanas;
            delete lineas;
        }
    }
}
