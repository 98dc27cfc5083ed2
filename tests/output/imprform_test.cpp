/*
 * Runs ImprimirFormato on formats written to a temporary folder and checks the pages, PDFs,
 * images, jobs and messages that result. A Documento plays the calling program: its callbacks
 * supply fields and lines and count the requests. The fixture swaps the source of printers and the
 * print output while a test runs, so graphic jobs gather in `trabajos` instead of reaching a
 * queue. Positions are read back from the PDF with pdftotext, or straight from the text items of
 * the pages when exact millimetres matter. Hooks are shared by the whole process, so whatever a
 * test installs has to be put back afterwards.
 */
#include "output/imprform.h"

#include "output/fuentes.h"
#include "platform/db/catalog.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include "core/iniprograma.h"
#include "core/mensajes.h"
#include "formatos_prueba.h"
#include "pintura.h"
#include "platform/text/numformat.h"
#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr double kPuntosPorMm = 72.0 / 25.4;

// The caller's side of a print: a document of `lineas` lines, counting what it is asked.
struct Documento {
    // With 29 lines to a page of the invoice, 60 lines give a first, a middle and a last page,
    // which the footer tests rely on.
    int lineas = 60;
    // The line the walk stands on, counted from 1; request 0 puts it back there.
    int actual = 0;
    // Counts requests for unknown codes too, because it goes up before the code is looked at.
    int pedidosCampo = 0;
    int primeras = 0; // requests 0: one per copy
    // Written with a thousands point and a decimal comma; the invoice prints it as 1.234,50.
    QString total = QStringLiteral("1.234,5");
    QString concepto(int n) const { return QStringLiteral("Artículo número %1").arg(n); }

    // The returned function keeps a pointer to this Documento, which therefore has to outlive the
    // print. A code it does not know leaves `valor` as it came.
    TValorCampo campo()
    {
        return [this](const QString &codigo, QString &valor, int) {
            ++pedidosCampo;
            if (codigo == QLatin1String("F>NUMERO"))
                valor = QStringLiteral("A/000123");
            else if (codigo == QLatin1String("TOTAL_DOC"))
                valor = total;
        };
    }
    // Serves both the walk and the values: request 0 goes to the first line, 1 to the next, and
    // other requests ask for the field named by `codigo`. It holds `this` as campo() does.
    TValorLinea linea()
    {
        return [this](TQRLabel *, int peticion, int, QString &valor, const QString &codigo,
                      bool &sinMas) {
            if (peticion == 0) {
                ++primeras;
                actual = 1;
            } else if (peticion == 1) {
                ++actual;
            } else if (codigo == QLatin1String("CODIGO")) {
                valor = QStringLiteral("C%1").arg(actual, 3, 10, QLatin1Char('0'));
            } else if (codigo == QLatin1String("CONCEPTO")) {
                valor = concepto(actual);
            } else if (codigo == QLatin1String("IMPORTE")) {
                valor = text::floatToStr(actual * 1.5);
            }
            sinMas = actual > lineas;
        };
    }
};

// A word of pdftotext's bounding boxes, in millimetres.
struct Palabra {
    // Counted from 1, in the order the pages come out.
    int pagina;
    QString texto;
    // Left, top, right and bottom, with y growing downwards from the top of the page.
    double x0, y0, x1, y1;
};

// Runs pdftotext with its output on stdout and scans it once, counting page tags so that a word
// gets the number of the last page opened. If the tool cannot run, the output is empty and so is
// the list, so a caller that needs words has to check for that.
QList<Palabra> PalabrasPdf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString salida = QString::fromUtf8(p.readAllStandardOutput());
    QList<Palabra> palabras;
    int pagina = 0;
    // Two alternatives: a page tag, which leaves the five groups empty, or a word with xMin, yMin,
    // xMax, yMax and its text. Entities in the text are not decoded, so a word with an ampersand
    // would come back escaped.
    static const QRegularExpression re(
        QStringLiteral(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" )re"
                       R"re(yMax="([\d.]+)">([^<]*)</word>)re"));
    auto it = re.globalMatch(salida);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++pagina;
            continue;
        }
        palabras.append({pagina, m.captured(5), m.captured(1).toDouble() / kPuntosPorMm,
                         m.captured(2).toDouble() / kPuntosPorMm,
                         m.captured(3).toDouble() / kPuntosPorMm,
                         m.captured(4).toDouble() / kPuntosPorMm});
    }
    return palabras;
}

// The first word of that text on the page, at or below `desde` millimetres from its top.
const Palabra *Buscar(const QList<Palabra> &palabras, int pagina, const QString &texto,
                      double desde = 0)
{
    // The result points into `palabras`, so the list must stay alive and unchanged while it is
    // used. When a text occurs twice, the order in pdftotext's output decides.
    for (const Palabra &p : palabras)
        if (p.pagina == pagina && p.texto == texto && p.y0 >= desde)
            return &p;
    return nullptr;
}

// Matches whole words exactly: "Total" does not count "Totales".
int Contar(const QList<Palabra> &palabras, int pagina, const QString &texto)
{
    int n = 0;
    for (const Palabra &p : palabras)
        n += p.pagina == pagina && p.texto == texto;
    return n;
}

class ImprimirFormatoTest : public ::testing::Test {
protected:
    // Installs the two hooks and keeps what they held before. Oficina is the default printer and
    // Almacen a second installed one.
    void SetUp() override
    {
        AsegurarAplicacionGrafica();
        anterior_ = FijarFuenteImpresoras([] {
            return TImpresorasSistema{{QStringLiteral("Oficina"), QStringLiteral("Almacen")},
                                      QStringLiteral("Oficina")};
        });
        // Stores a copy of the pages and settings, since the report may be cleared or rebuilt
        // after the call.
        salida_ = FijarSalidaImpresora([this](const std::vector<report::Page> &paginas,
                                              const report::PrintSettings &ajustes, QString *) {
            trabajos.push_back({paginas, ajustes});
            // Ids run 101, 102 and so on while the list is not cleared. They must not be 0, which
            // is how the output says that a job was refused.
            return int(trabajos.size()) + 100;
        });
    }
    // Also undoes an output or a printer source that a test installed on top of the fixture's own.
    void TearDown() override
    {
        FijarFuenteImpresoras(anterior_);
        FijarSalidaImpresora(salida_);
    }

    // Lays the format out (mode 5) and leaves the pages in `informe`.
    std::vector<report::Page> Generar(const QString &ruta, Documento &doc,
                                      TMoneda monedaDoc = moEuros, TMoneda monedaImp = moEuros)
    {
        // Together with the reset below, this makes every call read the file afresh, so a test may
        // rewrite the format between calls.
        bool recargar = true;
        informe.reset();
        ImprimirFormato(mfGenerar, ruta, recargar, QStringLiteral("factura"), informe, estado,
                        false, doc.campo(), doc.linea(), nullptr, monedaDoc, monedaImp,
                        CatalogoFactura(), 1);
        // A format that could not be loaded leaves no report; the empty list then fails the
        // caller's size check instead of dereferencing null.
        return informe ? informe->Informe.pages() : std::vector<report::Page>{};
    }

    // Writes to the same file name each time, so the words of one PDF must be read before the next
    // is made.
    QString Pdf(const std::vector<report::Page> &paginas)
    {
        const QString ruta = carpeta.filePath(QStringLiteral("salida.pdf"));
        QFile f(ruta);
        EXPECT_TRUE(report::writePdf(paginas, f, QStringLiteral("FACTURA")));
        // Closed before returning so that the external tools find the whole file on disk.
        f.close();
        return ruta;
    }

    // One call of the print output, held by value.
    struct Trabajo {
        std::vector<report::Page> paginas;
        report::PrintSettings ajustes;
    };
    std::vector<Trabajo> trabajos;
    // Deleted with its contents when the fixture is destroyed; gtest builds a new fixture for each
    // test.
    QTemporaryDir carpeta;
    // The cached report and its state, handed to successive calls so that a later one can reuse
    // what an earlier one loaded.
    std::unique_ptr<TInformeFormato> informe;
    TEstadoFormato estado;

private:
    // What the hooks held before SetUp, needed by TearDown.
    std::function<TImpresorasSistema()> anterior_;
    TSalidaImpresora salida_;
};

TEST_F(ImprimirFormatoTest, EveryTextOfAnInvoiceLiesWhereItsFormatPutsIt)
{
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), FormatoFactura());
    Documento doc;
    const auto paginas = Generar(ruta, doc);
    // The room is 297 − 10 − 60 − 40 − 12 = 175 mm, and 175 / 6 = 29.2, so 29 whole lines fit.
    // Sixty lines split into 29, 29 and 2.
    ASSERT_EQ(paginas.size(), 3u) << "175 mm of room hold 29 lines of 6 mm";
    const QList<Palabra> palabras = PalabrasPdf(Pdf(paginas));
    ASSERT_FALSE(palabras.isEmpty()) << "pdftotext found no text";

    constexpr double kTolerancia = 0.5;
    // Margins and band heights of the invoice format in millimetres; the offsets added below are
    // the positions of its objects.
    const double izquierdo = 15, superior = 10, cabecera = 60, detalle = 6;
    // The title and the number on every page.
    for (int p = 1; p <= 3; ++p) {
        const Palabra *titulo = Buscar(palabras, p, QStringLiteral("FACTURA"));
        ASSERT_NE(titulo, nullptr) << "page " << p;
        EXPECT_NEAR(titulo->x0, izquierdo + 20, kTolerancia);
        EXPECT_NEAR(titulo->y0, superior + 5, kTolerancia);
        const Palabra *numero = Buscar(palabras, p, QStringLiteral("A/000123"));
        ASSERT_NE(numero, nullptr);
        EXPECT_NEAR(numero->x0, izquierdo + 120, kTolerancia);
    }
    // Each line: its code at the left, its amount ending at PosX + TamX.
    for (int n = 1; n <= 60; ++n) {
        SCOPED_TRACE(n);
        const int pagina = (n - 1) / 29 + 1;
        const int fila = (n - 1) % 29;
        const Palabra *codigo =
            Buscar(palabras, pagina, QStringLiteral("C%1").arg(n, 3, 10, QLatin1Char('0')));
        ASSERT_NE(codigo, nullptr);
        EXPECT_NEAR(codigo->x0, izquierdo + 0, kTolerancia);
        EXPECT_NEAR(codigo->y0, superior + cabecera + fila * detalle, kTolerancia);
        const QString importe = text::formatFloat(u"#,##0.00###", n * 1.5);
        const Palabra *cantidad = Buscar(palabras, pagina, importe);
        ASSERT_NE(cantidad, nullptr) << importe.toStdString();
        // The right edge is compared because the amounts are aligned to the right: 15 + 140 + 40 =
        // 195 mm, whatever their length.
        EXPECT_NEAR(cantidad->x1, izquierdo + 140 + 40, kTolerancia);
        EXPECT_NEAR(cantidad->y0, codigo->y0, kTolerancia);
        // pdftotext splits "Artículo número 5" into words, so the number stands alone and must lie
        // to the right of where the description starts.
        const Palabra *palabra = Buscar(palabras, pagina, QString::number(n));
        ASSERT_NE(palabra, nullptr);
        EXPECT_GT(palabra->x0, izquierdo + 30);
    }
    // The footer on the bottom margin: 297 − 12 − 40 = 245 is its top.
    for (int p = 1; p <= 3; ++p) {
        const Palabra *total = Buscar(palabras, p, QStringLiteral("1.234,50"));
        ASSERT_NE(total, nullptr) << "page " << p;
        EXPECT_NEAR(total->x1, izquierdo + 130 + 50, kTolerancia);
        EXPECT_NEAR(total->y0, 245 + 30, kTolerancia);
        const Palabra *pagina = Buscar(palabras, p, QString::number(p), 245);
        ASSERT_NE(pagina, nullptr);
        EXPECT_NEAR(pagina->x0, izquierdo, kTolerancia);
        EXPECT_NEAR(pagina->y0, 245 + 30, kTolerancia);
    }
}

TEST_F(ImprimirFormatoTest, TheFooterLeavesOutThePagesOfPagImpresion)
{
    struct Caso {
        // A sum of the pages that lose the footer: 1 the first, 2 the last, 4 those between. So 3
        // leaves it on the middle page alone and 7 removes it everywhere.
        int pagImpresion;
        bool primera, intermedia, ultima;
    };
    const Caso casos[] = {
        {0, true, true, true},  {1, false, true, true},  {2, true, true, false},
        {4, true, false, true}, {3, false, true, false}, {7, false, false, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.pagImpresion);
        const QString ruta =
            EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), FormatoFactura(c.pagImpresion));
        Documento doc;
        // The 60 default lines give three pages, one of each kind. The word "Total" is printed by
        // the footer, so counting it shows whether the band is there.
        const auto palabras = PalabrasPdf(Pdf(Generar(ruta, doc)));
        EXPECT_EQ(Contar(palabras, 1, QStringLiteral("Total")), c.primera ? 1 : 0);
        EXPECT_EQ(Contar(palabras, 2, QStringLiteral("Total")), c.intermedia ? 1 : 0);
        EXPECT_EQ(Contar(palabras, 3, QStringLiteral("Total")), c.ultima ? 1 : 0);
    }
}

TEST_F(ImprimirFormatoTest, AOnePageDocumentCountsAsItsLastPage)
{
    // Pairs of PagImpresion and footers expected. A single page is treated as the last and not as
    // the first: 1 does not remove its footer, 2 does, and 4 concerns middle pages.
    const int casos[][2] = {{1, 1}, {2, 0}, {4, 1}};
    for (const auto &c : casos) {
        const QString ruta =
            EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), FormatoFactura(c[0]));
        Documento doc;
        doc.lineas = 3;
        const auto paginas = Generar(ruta, doc);
        ASSERT_EQ(paginas.size(), 1u);
        EXPECT_EQ(Contar(PalabrasPdf(Pdf(paginas)), 1, QStringLiteral("Total")), c[1])
            << "PagImpresión " << c[0];
    }
}

// The colour of the image at a point in millimetres.
QColor ColorEn(const QImage &imagen, double xMm, double yMm)
{
    // Pixels per millimetre, 11.81, which must agree with the resolution given to pdftoppm. 155 mm
    // falls on pixel 1830.
    const double escala = 300 / 25.4;
    return imagen.pixelColor(int(xMm * escala), int(yMm * escala));
}

// Lightness runs from 0 to 255. Pure red and green have about 127, so coloured shapes do not count
// as ink and black text does.
bool Oscuro(QColor c) { return c.lightness() < 100; }

TEST_F(ImprimirFormatoTest, ShapesFillsRoundedCornersAndTurnedTextAreInPlaceAt300Dpi)
{
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), FormatoFactura());
    Documento doc;
    // Two lines keep the document on one page, the one that is rasterised.
    doc.lineas = 2;
    const QString pdf = Pdf(Generar(ruta, doc));
    QProcess p;
    const QString raiz = carpeta.filePath(QStringLiteral("pagina"));
    // With -singlefile the tool writes one page and adds no page number, so the name is exactly
    // the root plus ".png".
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, raiz});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QImage imagen(raiz + QStringLiteral(".png"));
    ASSERT_FALSE(imagen.isNull());

    // The box: from (115, 30) to (195, 60) mm, green inside, red border 3 px (0,79 mm) wide.
    const QColor verde(0, 255, 0), rojo(255, 0, 0);
    // Adds up the differences of the three channels and accepts less than 60 of a possible 765,
    // which allows for blended edge pixels.
    auto cerca = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) <
               60;
    };
    EXPECT_TRUE(cerca(ColorEn(imagen, 155, 45), verde)) << "filled";
    // The border points are taken 0.3 mm inside the edge of the box, within the 0.79 mm of the
    // line.
    EXPECT_TRUE(cerca(ColorEn(imagen, 155, 30.3), rojo)) << "top border";
    EXPECT_TRUE(cerca(ColorEn(imagen, 115.3, 45), rojo)) << "left border";
    EXPECT_TRUE(cerca(ColorEn(imagen, 194.7, 45), rojo)) << "right border";
    EXPECT_TRUE(cerca(ColorEn(imagen, 155, 59.7), rojo)) << "bottom border";
    // Only 0.2 mm from both edges: a square corner would be red here, while the curve of a rounded
    // one passes further in.
    EXPECT_TRUE(cerca(ColorEn(imagen, 115.2, 30.2), Qt::white)) << "the corner is rounded off";
    EXPECT_TRUE(cerca(ColorEn(imagen, 116.6, 30.3), rojo) ||
                cerca(ColorEn(imagen, 116.6, 30.3), verde))
        << "1,5 mm from the corner the border has begun";
    EXPECT_TRUE(cerca(ColorEn(imagen, 114.5, 45), Qt::white)) << "nothing outside";

    // The turned text in (15, 25)-(25, 65): its ink is taller than wide and inside the box.
    const double escala = 300 / 25.4;
    // Starts null and grows by union with each dark pixel. The area scanned reaches 5 mm beyond
    // the box on every side, so text that strayed out of it would widen the rectangle and fail the
    // limits below.
    QRect tinta;
    for (int y = int(20 * escala); y < int(70 * escala); ++y)
        for (int x = int(10 * escala); x < int(30 * escala); ++x)
            if (Oscuro(imagen.pixelColor(x, y)))
                tinta |= QRect(x, y, 1, 1);
    ASSERT_FALSE(tinta.isEmpty());
    // Text that had not been turned would be wider than tall.
    EXPECT_GT(tinta.height(), 3 * tinta.width());
    EXPECT_GE(tinta.left(), int(15 * escala));
    EXPECT_LE(tinta.right(), int(25 * escala));
    // The middle of the box, (25 + 65) / 2 = 45 mm, within one millimetre.
    EXPECT_NEAR((tinta.top() + tinta.bottom()) / 2.0 / escala, 45, 1.0) << "centred";
}

// A ticket on 80 mm roll paper: header 20, line 5, footer 15, margins 3 and 4.
QString FormatoTique()
{
    // CONCEPTO gets 20 mm, less than its text needs, to force wrapping. PapelAlto is 100, yet the
    // page is expected to come out longer.
    return QStringLiteral(R"([Documento]
Formato=Formato
Etiquetas=0
Papel=28
PapelAncho=80
PapelAlto=100
Superior=3
Inferior=4
[Banda0]
Alto=20
[Banda1]
Alto=5
[Banda2]
Alto=15
[Objeto1]
Banda=1
Tipo=5
Campo=CODIGO
TamX=20
TamY=5
[Objeto2]
Banda=1
Tipo=5
Campo=CONCEPTO
PosX=20
TamX=20
TamY=5
)");
}

TEST_F(ImprimirFormatoTest, RollPaperComesOutAsOnePageAsLongAsWhatIsPrinted)
{
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Tique.fmt"), FormatoTique());
    Documento doc;
    doc.lineas = 40;
    bool recargar = true;
    const auto r =
        ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("Tique"), informe, estado, false,
                        doc.campo(), doc.linea(), nullptr, moEuros, moEuros, CatalogoFactura(), 1);
    ASSERT_EQ(trabajos.size(), 1u);
    // Forty lines of at least 5 mm take 200 mm, twice the paper height in the format, and still
    // must not break the page.
    ASSERT_EQ(trabajos[0].paginas.size(), 1u);
    const report::Page &pagina = trabajos[0].paginas[0];
    EXPECT_DOUBLE_EQ(pagina.size.width(), 80);
    // Margins, header and footer plus 1, and each line. The description wraps over 20 mm
    // ("Artículo número 12" is wider) and stretches every line by one more row.
    double detalle = 0;
    // The format names no font, so the expected heights are measured with the Arial 10 that the
    // layout falls back on.
    QFont fuente = FuenteWindows(QStringLiteral("Arial"), 10);
    // A line is as high as its band, 5 mm, or as its wrapped description if that is higher.
    for (int n = 1; n <= 40; ++n)
        detalle += std::max(5.0, report::wrapText(fuente, doc.concepto(n), 20).size() *
                                     report::lineHeight(fuente));
    // The fixed part is 3 + 4 + 20 + 15 + 1 = 43 mm, and the rest is the sum of the lines.
    EXPECT_NEAR(pagina.size.height(), 3 + 4 + 20 + 15 + 1 + detalle, 1e-6);
    EXPECT_GT(detalle, 40 * 5) << "stretched lines lengthen the roll";
    // The id of the first job in the fixture's output, passed on unchanged.
    EXPECT_EQ(r.Trabajos, QList<int>{101});
}

// Labels on A4: 3 across, 8 down (37,125 mm), the code printed at the top left of each.
QString FormatoEtiquetas(bool preguntar = true)
{
    // Eight rows of 37.125 mm make exactly the 297 mm of the sheet, and three columns share its
    // 210 mm at 70 each. The decimal comma is the format's own notation.
    return QStringLiteral(R"([Documento]
Formato=Formato
Etiquetas=1
NumCopias=1
[Etiquetas]
Preguntar=%1
NumColumnas=3
[Banda0]
Alto=37,125
[Objeto1]
Banda=0
Tipo=5
Campo=CODIGO
PosX=2
PosY=2
TamX=50
TamY=5
)")
        .arg(preguntar ? 1 : 0);
}

// The top-left corner of every text whose first line is `texto`, page by page.
QList<QPointF> Posiciones(const std::vector<report::Page> &paginas, const QString &texto)
{
    // Reads the laid-out items and not the PDF, so it gives the corner of the object's box without
    // rounding or the shape of the letters. Items of other kinds are passed over, and an absent
    // text gives an empty list.
    QList<QPointF> posiciones;
    for (const report::Page &p : paginas)
        for (const report::Item &item : p.items)
            if (const auto *t = std::get_if<report::TextItem>(&item))
                if (!t->lines.isEmpty() && t->lines.first() == texto)
                    posiciones.append(t->rect.topLeft());
    return posiciones;
}

TEST_F(ImprimirFormatoTest, LabelsStartAtTheRowAndColumnTheUserGives)
{
    const QString ruta =
        EscribirFormato(carpeta, QStringLiteral("Etiqueta.fmt"), FormatoEtiquetas());
    int preguntas = 0;
    // The answer is the number of positions to leave empty, counted row by row: row 2, column 2 of
    // three columns is 3 × 1 + 1 = 4.
    const auto anterior = FijarPreguntaPosicion([&](int columnas, int filas) {
        ++preguntas;
        EXPECT_EQ(columnas, 3);
        EXPECT_EQ(filas, 8);
        return columnas * (2 - 1) + (2 - 1); // row 2, column 2
    });
    Documento doc;
    doc.lineas = 22;
    bool recargar = true;
    ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("Etiqueta de articulo"), informe,
                    estado, true, nullptr, doc.linea(), nullptr, moEuros, moEuros,
                    CatalogoFactura(), 2);
    // Put back before the assertions, because a failed ASSERT leaves the test at once and the hook
    // refers to its local counter.
    FijarPreguntaPosicion(anterior);
    EXPECT_EQ(preguntas, 2) << "asked before each copy";
    ASSERT_EQ(trabajos.size(), 2u);
    const auto &paginas = trabajos[0].paginas;
    ASSERT_EQ(paginas.size(), 2u) << "4 empty positions and 22 labels pass one sheet of 24";
    const double ancho = 210.0 / 3, alto = 37.125;
    // Label n sits at position n + 3 (from 0), row by row.
    for (int n = 1; n <= 22; ++n) {
        SCOPED_TRACE(n);
        // Label 1 takes position 4: column 1, row 1, so its text is at x = 70 + 2 and y = 37.125 +
        // 2. Label 21 takes position 24, which wraps to the first place of the second sheet.
        const int posicion = n + 3;
        const QList<QPointF> en =
            Posiciones(paginas, QStringLiteral("C%1").arg(n, 3, 10, QLatin1Char('0')));
        // Both sheets are searched, so a label printed twice would also be caught here.
        ASSERT_EQ(en.size(), 1);
        EXPECT_NEAR(en[0].x(), (posicion % 3) * ancho + 2, 1e-9);
        EXPECT_NEAR(en[0].y(), ((posicion % 24) / 3) * alto + 2, 1e-9);
    }
    // The modulo above does not tell the sheets apart; this pins label 21 to the second.
    EXPECT_EQ(Posiciones({paginas[1]}, QStringLiteral("C021")).size(), 1);
}

TEST_F(ImprimirFormatoTest, LabelsWithoutTheQuestionStartAtTheFirstPosition)
{
    const QString ruta =
        EscribirFormato(carpeta, QStringLiteral("Etiqueta.fmt"), FormatoEtiquetas(false));
    // Preguntar=0 has to prevent the call altogether; the 0 returned just satisfies the signature.
    const auto anterior = FijarPreguntaPosicion([](int, int) {
        ADD_FAILURE() << "not asked";
        return 0;
    });
    Documento doc;
    doc.lineas = 2;
    bool recargar = true;
    ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("Etiqueta"), informe, estado, true,
                    nullptr, doc.linea(), nullptr, moEuros, moEuros, CatalogoFactura(), 1);
    FijarPreguntaPosicion(anterior);
    ASSERT_EQ(trabajos.size(), 1u);
    // Position 0 leaves nothing but PosX and PosY.
    EXPECT_EQ(Posiciones(trabajos[0].paginas, QStringLiteral("C001")),
              QList<QPointF>{QPointF(2, 2)});
}

TEST_F(ImprimirFormatoTest, CopiesAreSeparateJobsEachAskingTheCallbacksAgain)
{
    struct Caso {
        int copias;
        int numCopias; // the format's own
        int trabajos;
    };
    // With -1 the format's NumCopias decides, and 0 there prints nothing. Zero or more in the call
    // overrides it: 0 beats 3, and 3 beats 1.
    const Caso casos[] = {{-1, 2, 2}, {-1, 0, 0}, {0, 3, 0}, {3, 1, 3}, {1, 5, 1}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.copias << " / NumCopias " << c.numCopias);
        // The fixture's list spans the whole test, so it is emptied for each case.
        trabajos.clear();
        QString texto = FormatoFactura();
        texto.replace(QStringLiteral("NumCopias=1"),
                      QStringLiteral("NumCopias=%1").arg(c.numCopias));
        const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), texto);
        Documento doc;
        doc.lineas = 3;
        bool recargar = true;
        const auto r = ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("factura"),
                                       informe, estado, false, doc.campo(), doc.linea(), nullptr,
                                       moEuros, moEuros, CatalogoFactura(), c.copias);
        EXPECT_EQ(int(trabajos.size()), c.trabajos);
        EXPECT_EQ(r.Trabajos.size(), c.trabajos);
        // Request 0 is made once at the start of a copy, so its count equals the jobs.
        EXPECT_EQ(doc.primeras, c.trabajos) << "the lines start again for every copy";
        EXPECT_EQ(doc.pedidosCampo, 2 * c.trabajos) << "two document fields per copy";
        for (const Trabajo &t : trabajos) {
            EXPECT_EQ(t.ajustes.jobTitle, QStringLiteral("Zidividir 5: factura"));
            EXPECT_EQ(t.ajustes.printer, QStringLiteral("Oficina"));
        }
    }
}

TEST_F(ImprimirFormatoTest, TheFormatsPrinterIsUsedWhenInstalledElseTheDefault)
{
    const struct {
        const char *impresora;
        const char *usada;
    } casos[] = {{"Almacen", "Almacen"}, {"Despacho", "Oficina"}, {"", "Oficina"}};
    for (const auto &c : casos) {
        trabajos.clear();
        QString texto = FormatoFactura();
        // This takes the place of the NumCopias line, and the call asks for one copy itself.
        texto.replace(QStringLiteral("NumCopias=1"),
                      QStringLiteral("Impresora=%1").arg(QString::fromUtf8(c.impresora)));
        const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), texto);
        Documento doc;
        doc.lineas = 1;
        bool recargar = true;
        ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("factura"), informe, estado,
                        false, doc.campo(), doc.linea(), nullptr, moEuros, moEuros,
                        CatalogoFactura(), 1);
        ASSERT_EQ(trabajos.size(), 1u);
        EXPECT_EQ(trabajos[0].ajustes.printer, QString::fromUtf8(c.usada));
    }
}

TEST_F(ImprimirFormatoTest, WithNoPrinterAtAllNothingIsPrintedAndTheUserIsTold)
{
    // Saves the fixture's source, not the original one; TearDown still restores the latter.
    const auto anterior = FijarFuenteImpresoras([] { return TImpresorasSistema{}; });
    QStringList mensajes;
    // Collects the messages and answers them, so no dialog waits for a user.
    ManejadorMensajesTemporal manejador([&](const PeticionMensaje &p) {
        mensajes.append(p.texto);
        return mrOk;
    });
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), FormatoFactura());
    Documento doc;
    bool recargar = true;
    const auto r = ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("factura"), informe,
                                   estado, false, doc.campo(), doc.linea(), nullptr, moEuros,
                                   moEuros, CatalogoFactura(), 1);
    FijarFuenteImpresoras(anterior);
    EXPECT_TRUE(trabajos.empty());
    EXPECT_TRUE(r.Trabajos.isEmpty());
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].startsWith(QStringLiteral("No hay ninguna impresora")));
}

TEST_F(ImprimirFormatoTest, AJobTheServerRefusesStopsTheCopiesWithAMessage)
{
    // The previous output is not kept here because TearDown restores the one from before SetUp.
    FijarSalidaImpresora(
        [this](const std::vector<report::Page> &p, const report::PrintSettings &a, QString *error) {
            trabajos.push_back({p, a});
            *error = QStringLiteral("La cola está detenida.");
            // Zero instead of an id means refused; the reason travels in `error`.
            return 0;
        });
    QStringList mensajes;
    ManejadorMensajesTemporal manejador([&](const PeticionMensaje &p) {
        mensajes.append(p.texto);
        return mrOk;
    });
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), FormatoFactura());
    Documento doc;
    bool recargar = true;
    const auto r = ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("factura"), informe,
                                   estado, false, doc.campo(), doc.linea(), nullptr, moEuros,
                                   moEuros, CatalogoFactura(), 3);
    // Three copies were asked for and one was attempted: the refusal ends the loop, and its 0 is
    // not listed among the jobs.
    EXPECT_EQ(trabajos.size(), 1u);
    EXPECT_TRUE(r.Trabajos.isEmpty());
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].contains(QStringLiteral("La cola está detenida.")));
}

TEST_F(ImprimirFormatoTest, ReloadFalseKeepsTheCachedReportAndTrueReadsTheFileAgain)
{
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), FormatoFactura());
    Documento doc;
    doc.lineas = 1;
    bool recargar = true;
    auto imprimir = [&] {
        trabajos.clear();
        ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("factura"), informe, estado,
                        false, doc.campo(), doc.linea(), nullptr, moEuros, moEuros,
                        CatalogoFactura(), 1);
        // Packs both titles into one number: 1 for FACTURA, 10 for ALBARÁN, 11 if both were
        // printed and 0 if neither. at() throws if no job was made.
        return Posiciones(trabajos.at(0).paginas, QStringLiteral("FACTURA")).size() +
               10 * Posiciones(trabajos.at(0).paginas, QStringLiteral("ALBARÁN")).size();
    };
    EXPECT_EQ(imprimir(), 1);
    // ImprimirFormato clears the caller's flag, and the next print depends on that to use the
    // cached report.
    EXPECT_FALSE(recargar);
    QString cambiado = FormatoFactura();
    // The closing full stop belongs to the file's notation and is not printed, which is why the
    // searches above leave it out.
    cambiado.replace(QStringLiteral("Texto=FACTURA."), QStringLiteral("Texto=ALBARÁN."));
    EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), cambiado);
    EXPECT_EQ(imprimir(), 1) << "reload false: the cached report";
    recargar = true;
    EXPECT_EQ(imprimir(), 10) << "reload true: the file read again";
    EXPECT_FALSE(recargar);

    // With the file gone a reload must fail, and the report cached from the earlier prints must
    // not be used in its place.
    QFile::remove(ruta);
    recargar = true;
    ManejadorMensajesTemporal manejador([](const PeticionMensaje &) { return mrOk; });
    const auto r =
        ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("factura"), informe, estado,
                        false, nullptr, nullptr, nullptr, moEuros, moEuros, CatalogoFactura(), 1);
    EXPECT_FALSE(r.Cargado);
    EXPECT_FALSE(recargar) << "cleared also when loading failed";
    EXPECT_EQ(informe, nullptr);
}

TEST_F(ImprimirFormatoTest, ARefusedFormatShowsItsMessageAndPrintsNothing)
{
    QStringList mensajes;
    ManejadorMensajesTemporal manejador([&](const PeticionMensaje &p) {
        mensajes.append(p.texto);
        return mrOk;
    });
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), FormatoFactura());
    Documento doc;
    bool recargar = true;
    // The invoice is requested as a label format, a use it is not valid for.
    ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("Etiqueta de articulo"), informe,
                    estado, true, doc.campo(), doc.linea(), nullptr, moEuros, moEuros,
                    CatalogoFactura(), 1);
    EXPECT_TRUE(trabajos.empty());
    // The format is refused before the document is asked for anything; both counts are zero or
    // more, so a zero sum means both are zero.
    EXPECT_EQ(doc.pedidosCampo + doc.primeras, 0);
    EXPECT_EQ(mensajes, QStringList{MensajeFalloFormato(ffNoValidoPara, ruta,
                                                        QStringLiteral("Etiqueta de articulo"))});
}

TEST_F(ImprimirFormatoTest, AFieldOutsideTheCatalogueOrItsBandIsLeftOut)
{
    QString texto = FormatoFactura();
    // Five objects to be dropped: an unknown field, a line field in the header, a document field
    // in the detail, a band that does not exist and an unknown type.
    texto += QStringLiteral("[Objeto11]\nBanda=0\nTipo=2\nCampo=NOEXISTE\nPosX=50\nTamX=20\n"
                            "[Objeto12]\nBanda=0\nTipo=5\nCampo=CODIGO\nPosX=50\nTamX=20\n"
                            "[Objeto13]\nBanda=1\nTipo=2\nCampo=F>NUMERO\nPosX=100\nTamX=20\n"
                            "[Objeto14]\nBanda=7\nTipo=0\nTexto=Perdido.\n"
                            "[Objeto15]\nBanda=0\nTipo=9\n");
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), texto);
    Documento doc;
    doc.lineas = 2;
    const auto paginas = Generar(ruta, doc);
    ASSERT_EQ(paginas.size(), 1u);
    // Had the one in the detail been accepted, there would be three: the header's and one for each
    // of the two lines.
    EXPECT_EQ(Posiciones(paginas, QStringLiteral("A/000123")).size(), 1) << "only the header's";
    EXPECT_EQ(Posiciones(paginas, QStringLiteral("C001")).size(), 1) << "only the detail's";
    EXPECT_EQ(Posiciones(paginas, QStringLiteral("Perdido")).size(), 0);
    // Refused objects leave no entry among the report's document fields either.
    EXPECT_EQ(informe->Campos.size(), 2) << "F>NUMERO and TOTAL_DOC";
}

TEST_F(ImprimirFormatoTest, AFooterTotalOfAPesetaDocumentShowsTheSameEurosOnEveryPage)
{
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), FormatoFactura());
    Documento doc;
    // At 166.386 pesetas to the euro this is 10.00 euros.
    doc.total = QStringLiteral("1663,86");
    const auto paginas = Generar(ruta, doc, moPesetas, moEuros);
    ASSERT_EQ(paginas.size(), 3u);
    // The amount has to be converted from the original on each page; converting the previous
    // page's result again would show 0,06 on the second.
    for (size_t p = 0; p < paginas.size(); ++p)
        EXPECT_EQ(Posiciones({paginas[p]}, QStringLiteral("10,00")).size(), 1) << p;
}

// The outbox of the e-mail library as the tests see it.
struct BandejaGrabada : TBandejaCorreo {
    // Kept apart from the outbox because ImprimirFormato receives the outbox as its own object,
    // which may be gone when the test looks at the results.
    struct Registro {
        QStringList mensajes;
        QStringList paginas;
    };
    explicit BandejaGrabada(Registro &r) : r_(r) {}
    // Joins address, subject and body in one string so that a single comparison covers all three
    // and their order.
    QByteArray InsertarDorizev(const QString &d, const QString &a, const QString &c) override
    {
        r_.mensajes.append(d + QLatin1Char('|') + a + QLatin1Char('|') + c);
        return QByteArray("00000001");
    }
    void InsertarMetafile(const QByteArray &id, const QString &nombre,
                          const report::Page &) override
    {
        // Recording the id shows that the pages are attached to the message just inserted.
        r_.paginas.append(QString::fromLatin1(id) + QLatin1Char(' ') + nombre);
    }
    Registro &r_;
};

TEST_F(ImprimirFormatoTest, EmailModeQueuesOneMessageWithEveryPageWhateverTheCopies)
{
    BandejaGrabada::Registro registro;
    const auto anterior =
        FijarBandejaCorreo([&] { return std::make_unique<BandejaGrabada>(registro); });
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), FormatoFactura());
    Documento doc;
    bool recargar = true;
    ImprimirFormato(mfCorreo, ruta, recargar, QStringLiteral("factura"), informe, estado, false,
                    doc.campo(), doc.linea(), nullptr, moEuros, moEuros, CatalogoFactura(), 3,
                    QStringLiteral("cliente@example.com"), QStringLiteral("Factura A/000123"),
                    QStringLiteral("Adjuntamos la factura."));
    // The factory refers to the local record, so it is removed before the checks can leave the
    // test.
    FijarBandejaCorreo(anterior);
    EXPECT_TRUE(trabajos.empty()) << "nothing printed";
    EXPECT_EQ(
        registro.mensajes,
        QStringList{QStringLiteral("cliente@example.com|Factura A/000123|Adjuntamos la factura.")});
    // One entry per page of the 60-line invoice, although the call asked for three copies.
    EXPECT_EQ(registro.paginas,
              (QStringList{QStringLiteral("00000001 Página 1"), QStringLiteral("00000001 Página 2"),
                           QStringLiteral("00000001 Página 3")}));
    EXPECT_TRUE(informe->Informe.pages().empty()) << "pages discarded after sending";
}

TEST_F(ImprimirFormatoTest, EmailWithoutTheLibrarySendsNothingAndSaysNothing)
{
    // An empty function is how the absence of the e-mail library is expressed.
    const auto anterior = FijarBandejaCorreo({});
    QStringList mensajes;
    ManejadorMensajesTemporal manejador([&](const PeticionMensaje &p) {
        mensajes.append(p.texto);
        return mrOk;
    });
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), FormatoFactura());
    Documento doc;
    bool recargar = true;
    const auto r = ImprimirFormato(mfCorreo, ruta, recargar, QStringLiteral("factura"), informe,
                                   estado, false, doc.campo(), doc.linea(), nullptr, moEuros,
                                   moEuros, CatalogoFactura(), 1, QStringLiteral("a@b.es"));
    FijarBandejaCorreo(anterior);
    // The format itself was read, so the result does not report a loading failure.
    EXPECT_TRUE(r.Cargado);
    EXPECT_TRUE(mensajes.isEmpty());
    EXPECT_TRUE(trabajos.empty());
}

TEST_F(ImprimirFormatoTest, EmailOfARollPaperOrTextFormatIsRefused)
{
    BandejaGrabada::Registro registro;
    const auto anterior =
        FijarBandejaCorreo([&] { return std::make_unique<BandejaGrabada>(registro); });
    QList<PeticionMensaje> mensajes;
    ManejadorMensajesTemporal manejador([&](const PeticionMensaje &p) {
        mensajes.append(p);
        return mrOk;
    });
    QString texto = FormatoFactura();
    // Texto=1 makes the invoice a text-mode format; together with the ticket on roll paper it
    // covers both grounds for refusal.
    texto.replace(QStringLiteral("Papel=9"),
                  QStringLiteral("Texto=1\nPapelAncho=80\nPapelAlto=200"));
    const QString rutas[] = {EscribirFormato(carpeta, QStringLiteral("Tique.fmt"), FormatoTique()),
                             EscribirFormato(carpeta, QStringLiteral("Texto.fmt"), texto)};
    for (const QString &ruta : rutas) {
        Documento doc;
        bool recargar = true;
        ImprimirFormato(mfCorreo, ruta, recargar, QStringLiteral("Tique"), informe, estado, false,
                        doc.campo(), doc.linea(), nullptr, moEuros, moEuros, CatalogoFactura(), 1);
        // The refusal comes before the layout starts, so the lines are not even begun.
        EXPECT_EQ(doc.primeras, 0);
    }
    FijarBandejaCorreo(anterior);
    EXPECT_TRUE(registro.mensajes.isEmpty());
    ASSERT_EQ(mensajes.size(), 2);
    for (const PeticionMensaje &m : mensajes) {
        // The text carries bold tags, and the request has to be flagged as marked up along with
        // it.
        EXPECT_TRUE(m.marcado);
        EXPECT_TRUE(m.texto.startsWith(QStringLiteral(
            "Se está intentando enviar por correo-e un documento cuyo formato está en "
            "<B>modo texto</B> o emplea <B>papel de rollo</B>")));
        EXPECT_TRUE(m.texto.endsWith(
            QStringLiteral("<B>Correo-e | Correspondencia entre formatos...</B>")));
    }
}

TEST_F(ImprimirFormatoTest, ATextFormatWaitsForTheTextPrinter)
{
    QString texto = FormatoFactura();
    // Exercises what the text printer needs: a port whose colon must be removed, and a command
    // written as a character code plus a quoted character, which becomes the two bytes ESC and @.
    texto.replace(QStringLiteral("Papel=9"),
                  QStringLiteral("Texto=1\nPapelAncho=80\nPapelAlto=66\nPuerto=COM2:\n"
                                 "Com7=27+'@'\nNumCopias=2"));
    // Header and footer of 60 and 40 would exceed the paper height of 66, so both are cut to 10.
    texto.replace(QStringLiteral("[Banda0]\nAlto=60"), QStringLiteral("[Banda0]\nAlto=10"));
    texto.replace(QStringLiteral("[Banda2]\nAlto=40"), QStringLiteral("[Banda2]\nAlto=10"));
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Texto.fmt"), texto);
    int llamadas = 0;
    // Takes the place of the text printer and checks the state it is given.
    const auto anterior =
        FijarImpresionTexto([&](TInformeFormato &, TEstadoFormato &e, int c, db::Table *) {
            ++llamadas;
            EXPECT_FALSE(e.Grafico);
            EXPECT_EQ(e.Puerto, QStringLiteral("COM2"));
            EXPECT_EQ(e.Comandos[7], QByteArray("\x1b@"));
            EXPECT_EQ(e.Copias, 2);
            EXPECT_EQ(c, -1); // the text printer's own rule for −1
            return 1;
        });
    Documento doc;
    bool recargar = true;
    ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("Tique"), informe, estado, false,
                    doc.campo(), doc.linea(), nullptr, moEuros, moEuros, CatalogoFactura(), -1);
    FijarImpresionTexto(anterior);
    // One call for the two copies of the format: repeating them is left to the text printer.
    EXPECT_EQ(llamadas, 1);
    EXPECT_TRUE(trabajos.empty());
}

TEST_F(ImprimirFormatoTest, WithoutALineCallbackTheLinesComeFromATableCursorLeftWhereItWas)
{
    db::TableLayout estructura;
    estructura.name = QStringLiteral("LINEAS");
    // The field names are the codes used by the invoice's line objects, which is how the columns
    // are found without a callback.
    estructura.fields = {{QStringLiteral("CODIGO"), db::FieldType::Character, 14, 0},
                         {QStringLiteral("CONCEPTO"), db::FieldType::Character, 40, 0},
                         {QStringLiteral("IMPORTE"), db::FieldType::Numeric, 12, 2}};
    db::createTable(carpeta.path(), estructura);
    db::Table tabla;
    tabla.setDatabaseName(carpeta.path());
    tabla.setTableName(QStringLiteral("LINEAS"));
    tabla.open();
    // Thirty rows are one more than a page holds.
    for (int n = 1; n <= 30; ++n) {
        tabla.append();
        tabla.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("T%1").arg(n));
        tabla.fieldByName(QStringLiteral("CONCEPTO")).setAsString(QStringLiteral("Fila %1").arg(n));
        tabla.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(n * 2.5);
        tabla.post();
    }
    // Neither the first nor the last record, so the test sees both that the walk starts at the top
    // and that the cursor is put back.
    tabla.setRecNo(7);

    // Value 2 drops the footer of the last page, which shows which page was taken for the last.
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), FormatoFactura(2));
    Documento doc;
    bool recargar = true;
    ImprimirFormato(mfGenerar, ruta, recargar, QStringLiteral("factura"), informe, estado, false,
                    doc.campo(), nullptr, &tabla, moEuros, moEuros, CatalogoFactura(), 1);
    const auto &paginas = informe->Informe.pages();
    ASSERT_EQ(paginas.size(), 2u) << "29 rows and 1";
    // The left margin, 15, and the first detail row, 10 + 60 = 70. Whole texts are compared, so
    // T10 does not match T1.
    EXPECT_EQ(Posiciones(paginas, QStringLiteral("T1")), QList<QPointF>{QPointF(15, 70)});
    EXPECT_EQ(Posiciones({paginas[1]}, QStringLiteral("T30")).size(), 1);
    EXPECT_EQ(Posiciones(paginas, QStringLiteral("75,00")).size(), 1) << "30 × 2,5 as money";
    EXPECT_EQ(Posiciones({paginas[0]}, QStringLiteral("Total")).size(), 1)
        << "the first page is not the last, though the cursor stood on the last record when "
           "it ended";
    EXPECT_EQ(Posiciones({paginas[1]}, QStringLiteral("Total")).size(), 0)
        << "the walk's end makes the last page";
    EXPECT_EQ(tabla.recNo(), 7u) << "back on its record";
}

} // namespace
