/*
 * Prints small text formats to a pseudo-terminal that stands for COM1 and compares the bytes that
 * arrive with the exact stream expected. Each format is built as a string, written to a temporary
 * file and run through ImprimirFormato, which asks the Documento callbacks for field values and
 * detail lines. The fixture installs the text printing function and the port table before a test
 * and puts the previous function back afterwards. Expected pages are put together from the same
 * pieces: start command, header, detail, padding, footer and page end. The last test checks the
 * word wrapping on its own.
 */
#include "output/imprtexto.h"

#include "aplicacion_widgets.h"
#include "captura_mensajes.h"
#include "formatos_prueba.h"
#include "pty_prueba.h"

#include "core/puertos.h"
#include "tests/qt_printers.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using pruebas::ParPty;
using pruebas::TablaPuertosDePrueba;

// Without an argument this is a blank line, which is also what a band without objects prints per
// line of its height.
QByteArray L(const QByteArray &texto = {}) { return texto + "\r\n"; }
QByteArray Vacias(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += "\r\n";
    return b;
}

// The commands every format of these tests carries: start, page end, bold, double width,
// condensed.
const QByteArray kInicio("\x1b@", 2), kFinPagina("\x0c", 1),
    kNegrita("\x1b"
             "E",
             2),
    kFinNegrita("\x1b"
                "F",
                2),
    kAncha("\x0e", 1), kFinAncha("\x14", 1), kEstrecha("\x0f", 1), kFinEstrecha("\x12", 1);

// A text format for COM1 of `columnas` × `lineas`, with bands of 1 line unless told, and the
// objects given as sections.
QString FormatoTexto(int lineas, const QString &objetos, const QString &documento = {},
                     double cabecera = 1, double detalle = 1, double pie = 1, int pagImpresion = 0)
{
    // The Com entries give the same bytes as the constants above, Com0=12 being the page end and
    // Com7 the start, so the two must change together. The documento text lands before [Banda0]
    // and so extends the [Documento] section. The objects are substituted last, so a percent sign
    // in them is not taken for a placeholder.
    return QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\nTexto=1\nPuerto=COM1:\n"
                          "PapelAncho=40\nPapelAlto=%1\nSuperior=0\nInferior=0\nIzquierdo=0\n"
                          "Derecho=0\nCom0=12\nCom1=27+'E'\nCom2=27+'F'\nCom3=14\nCom4=20\n"
                          "Com5=15\nCom6=18\nCom7=27+'@'\n%2[Banda0]\nAlto=%3\n[Banda1]\nAlto=%4\n"
                          "[Banda2]\nAlto=%5\nPagImpresión=%6\n%7")
        .arg(lineas)
        .arg(documento)
        .arg(cabecera)
        .arg(detalle)
        .arg(pie)
        .arg(pagImpresion)
        .arg(objetos);
}

// The caller of a print: the lines of a document and its number and total.
struct Documento {
    QStringList conceptos;
    // Index of the current line, from 0; the printed codes count from 1, so index 0 gives C1 and
    // 1,5.
    int actual = 0;
    TValorCampo campo()
    {
        // A code it does not know leaves valor as it came.
        return [](const QString &codigo, QString &valor, int) {
            if (codigo == QLatin1String("F>NUMERO"))
                valor = QStringLiteral("A/000123");
            else if (codigo == QLatin1String("TOTAL_DOC"))
                valor = QStringLiteral("1234,5");
        };
    }
    TValorLinea linea()
    {
        // The callback captures this, so the Documento must outlive the print. Request 0 rewinds
        // to the first line and 1 steps to the next; other requests ask for the value of a field.
        return [this](TQRLabel *objeto, int peticion, int, QString &valor, const QString &codigo,
                      bool &sinMas) {
            if (peticion == 0)
                actual = 0;
            else if (peticion == 1)
                ++actual;
            else if (codigo == QLatin1String("CODIGO"))
                valor = QStringLiteral("C%1").arg(actual + 1);
            else if (codigo == QLatin1String("IMPORTE"))
                valor = QStringLiteral("%1,5").arg(actual + 1);
            else if (codigo == QLatin1String("CONCEPTO")) {
                valor = conceptos.value(actual);
                // An object that wraps its text is also handed the text itself, so that its row
                // can grow to the number of wrapped lines.
                if (auto *ajuste = dynamic_cast<TAjusteTexto *>(objeto))
                    ajuste->FijarTexto(valor);
            }
            // Set on every request, the rewind included, so a document with no lines reports its
            // end from the start: 0 >= 0.
            sinMas = actual >= conceptos.size();
        };
    }
};

class ImprimirTextoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        tabla.Asignar(QStringLiteral("COM1"), pty.ruta());
        // The function that was installed before is kept so that TearDown can restore it for other
        // tests.
        anterior = FijarImpresionTexto(ImprimirTexto);
    }
    void TearDown() override { FijarImpresionTexto(anterior); }

    QByteArray Imprimir(const QString &formato, Documento &doc, int copias = 1)
    {
        // Each call starts with no report loaded, a fresh state and recargar set, so a format from
        // an earlier print is not reused when the same file name is written again.
        const QString ruta = EscribirFormato(carpeta, QStringLiteral("Texto.fmt"), formato);
        std::unique_ptr<TInformeFormato> informe;
        TEstadoFormato estado;
        bool recargar = true;
        ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("Factura"), informe, estado,
                        false, doc.campo(), doc.linea(), nullptr, moEuros, moEuros,
                        CatalogoFactura(), copias);
        return pty.Leer();
    }

    // Declared before the table that holds its path, so it is destroyed after it.
    ParPty pty;
    TablaPuertosDePrueba tabla;
    QTemporaryDir carpeta;
    TImpresionTexto anterior;
};

QString Texto(int n, const char *texto, double x, double y, double ancho, const QString &mas = {})
{
    // The dot after the text is not printed: "Texto=AB." gives AB. Extra keys go at the end of the
    // object's section, and n must differ between objects of one format.
    return QStringLiteral("[Objeto%1]\nBanda=0\nTipo=0\nTexto=%2.\nPosX=%3\nPosY=%4\nTamX=%5\n"
                          "TamY=1\n%6")
        .arg(n)
        .arg(QString::fromUtf8(texto))
        .arg(x)
        .arg(y)
        .arg(ancho)
        .arg(mas);
}

// A one-page document of one empty detail line on a page of 6: the header line given, then the
// detail, padding and footer.
QByteArray PaginaConCabecera(const QByteArray &cabecera)
{
    // One header, one detail, three blank and one footer line make the 6 of the page.
    return kInicio + L(cabecera) + L() + Vacias(3) + L() + kFinPagina;
}

TEST_F(ImprimirTextoTest, ObjectsOfALineAreComposedByteForByte)
{
    // Columns are counted from 0, and blanks after the last character are not sent. Condensed: 6
    // columns * 1,667 hold 10 characters, so KL is cut. Centred: "abc" in 10 leaves 7 blanks, 4 of
    // them on the left; "abcdefghij" in 6 loses two characters at each end. Auto width: the right
    // edge is 10 + 2 = 12, so five characters start at column 7.
    const struct {
        QString objetos;
        QByteArray cabecera;
        const char *por_que;
    } casos[] = {
        {Texto(1, "AB", 5, 0, 4) + Texto(2, "CD", 20, 0, 4), "     AB             CD",
         "two objects at columns 5 and 20"},
        {Texto(1, "0123456789", 0, 0, 10) + Texto(2, "XY", 3, 0, 2), "0123456789\r   XY",
         "an object left of the line's end overprints after a carriage return"},
        {Texto(1, "AB", 0, 0, 4, QStringLiteral("TipoTexto=1\n")) + Texto(2, "CD", 10, 0, 2),
         kAncha + "AB" + kFinAncha + "\r" + QByteArray(10, ' ') + "CD",
         "after double width the next object restarts the line"},
        {Texto(1, "ABCDEFGHIJKL", 0, 0, 6, QStringLiteral("TipoTexto=2\n")) +
             Texto(2, "CD", 12, 0, 2),
         kEstrecha + "ABCDEFGHIJ" + kFinEstrecha + "\r" + QByteArray(12, ' ') + "CD",
         "condensed type holds 1,667 characters per column and restarts the line"},
        {Texto(1, "Total", 2, 0, 8, QStringLiteral("Estilo=1\n")),
         "  " + kNegrita + "Total" + kFinNegrita, "a bold object is wrapped in its commands"},
        {Texto(1, "1.234,56", 0, 0, 6, QStringLiteral("Alineación=1\n")), "234,56",
         "right alignment keeps the last characters"},
        {Texto(1, "12", 0, 0, 6, QStringLiteral("Alineación=1\n")), "    12",
         "right alignment pads on the left"},
        {Texto(1, "abc", 0, 0, 10, QStringLiteral("Alineación=2\n")), "    abc",
         "centred, the extra blank on the left"},
        {Texto(1, "abcdefghij", 0, 0, 6, QStringLiteral("Alineación=2\n")), "cdefgh",
         "centred and too long keeps the middle"},
        {Texto(1, "abcdefghij", 0, 0, 4), "abcd", "left alignment keeps the first characters"},
        {Texto(1, "Año € ç É", 0, 0, 20), "A\xa4o ? \x87 \x90",
         "accents in CP850; a sign it lacks as a question mark"},
        {Texto(1, "12345", 10, 0, 2, QStringLiteral("AutoAncho=1\nAlineación=1\n")), "       12345",
         "auto width takes the text's width; right-aligned it ends at the right edge"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por_que);
        // One line is needed for anything to print; the detail band has no objects, so it comes
        // out blank.
        Documento doc{{QStringLiteral("x")}};
        EXPECT_EQ(Imprimir(FormatoTexto(6, c.objetos), doc), PaginaConCabecera(c.cabecera));
    }
}

TEST_F(ImprimirTextoTest, PagesEndAsTheFormatSays)
{
    const QString pie = QStringLiteral("[Objeto1]\nBanda=2\nTipo=0\nTexto=PIE.\nPosX=0\nPosY=0\n"
                                       "TamX=3\nTamY=1\n");
    // With a page of 6, header, detail and footer leave 3 lines of padding. A top margin of 2
    // takes its lines from that padding: 2 + 1 + 1 + 1 + 1 = 6. The three lines sent in place of
    // the page-end command come after the footer and are not part of the 6.
    const struct {
        QString documento;
        int pagImpresion;
        QByteArray esperado;
        const char *por_que;
    } casos[] = {
        {QString(), 0, kInicio + L() + L() + Vacias(3) + L("PIE") + kFinPagina,
         "padding down to the footer, the footer, the page-end command"},
        {QString(), 2, kInicio + L() + L() + Vacias(3) + L() + kFinPagina,
         "a footer kept off the last page is blank lines of its height"},
        {QString(), 1, kInicio + L() + L() + Vacias(3) + L("PIE") + kFinPagina,
         "a footer kept off the first page prints on a one-page document: it is the last"},
        {QStringLiteral("Ilimitado=1\n"), 0, kInicio + L() + L() + L("PIE") + kFinPagina,
         "an unlimited page sends no padding before the footer"},
        {QStringLiteral("SaltoPágina=0\nLíneasBlanco=3\n"), 0,
         kInicio + L() + L() + Vacias(3) + L("PIE") + Vacias(3),
         "without the page-end command, three blank lines"},
        {QStringLiteral("Superior=2\n"), 0,
         kInicio + Vacias(2) + L() + L() + Vacias(1) + L("PIE") + kFinPagina,
         "the top margin is blank lines and shortens the page"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por_que);
        Documento doc{{QStringLiteral("x")}};
        QString f = FormatoTexto(6, pie, c.documento, 1, 1, 1, c.pagImpresion);
        // The base text already sets Superior=0; it is removed so that the section holds the key
        // once, with the value of the case.
        if (c.documento.contains(QLatin1String("Superior")))
            f.replace(QStringLiteral("Superior=0\n"), QString());
        EXPECT_EQ(Imprimir(f, doc), c.esperado);
    }
}

TEST_F(ImprimirTextoTest, CopiesMinusOneIsOneCopyZeroIsNoneAndNoLinesSendNothing)
{
    const QString objetos = Texto(1, "T", 0, 0, 1);
    // Starts with the start command, so two copies in a row carry it twice.
    const QByteArray una = PaginaConCabecera("T");
    const struct {
        int copias;
        int lineas;
        QByteArray esperado;
        const char *por_que;
    } casos[] = {
        {-1, 1, una, "−1 is one copy, whatever the format's own number"},
        {0, 1, QByteArray(), "0 prints nothing"},
        {2, 1, una + una, "two copies, each from its start"},
        {1, 0, QByteArray(), "no lines: not even the header"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por_que);
        Documento doc;
        for (int i = 0; i < c.lineas; ++i)
            doc.conceptos.append(QStringLiteral("x"));
        // The 3 in the format differs from every count tried, so a print that used it instead of
        // the argument would show.
        QString f = FormatoTexto(6, objetos, QStringLiteral("NumCopias=3\n"));
        EXPECT_EQ(Imprimir(f, doc, c.copias), c.esperado);
    }
}

// Lines of code, description (wrapped at 10) and amount; page numbers in the header; the total
// in the footer.
QString FormatoLineas(int lineasPagina)
{
    // Tipo 1 with Sistema=3 prints the page number, Tipo 2 a field of the document and Tipo 5 a
    // field of the line. The description is 10 wide from column 4 and the amount 8 wide from
    // column 15, which leaves column 14 blank between them. Fila and kPie below repeat these
    // positions and must follow any change here.
    return FormatoTexto(
        lineasPagina,
        QStringLiteral(
            "[Objeto1]\nBanda=0\nTipo=1\nSistema=3\nPosX=0\nPosY=0\nTamX=3\nTamY=1\n"
            "[Objeto2]\nBanda=0\nTipo=2\nCampo=F>NUMERO\nPosX=10\nPosY=0\nTamX=10\nTamY=1\n"
            "[Objeto3]\nBanda=1\nTipo=5\nCampo=CODIGO\nPosX=0\nPosY=0\nTamX=3\nTamY=1\n"
            "[Objeto4]\nBanda=1\nTipo=5\nCampo=CONCEPTO\nPosX=4\nPosY=0\nTamX=10\nTamY=1\n"
            "[Objeto5]\nBanda=1\nTipo=5\nCampo=IMPORTE\nPosX=15\nPosY=0\nTamX=8\nTamY=1\n"
            "Alineación=1\n"
            "[Objeto6]\nBanda=2\nTipo=2\nCampo=TOTAL_DOC\nPosX=10\nPosY=0\nTamX=10\nTamY=1\n"
            "Alineación=1\n"),
        QString(), 1, 1, 1, 0);
}

// A detail row: code at 0, description at 4, amount right-aligned in 8 at 15.
QByteArray Fila(const char *codigo, const char *concepto, const char *importe)
{
    // Widths 4 + 11 + 8 put the amount's last character in column 22. Padding does not cut, so a
    // code longer than 4 or a description longer than 11 would shift the rest of the row.
    return L(QByteArray(codigo).leftJustified(4, ' ') +
             QByteArray(concepto).leftJustified(11, ' ') +
             QByteArray(importe).rightJustified(8, ' '));
}

// 1234,5 formatted as euros, right-aligned in the 10 columns from column 10: 12 blanks and 8
// characters.
const QByteArray kPie = L("            1.234,50");

TEST_F(ImprimirTextoTest, LineFieldsWrapAndPagesCarryTheirHeaderAndFooter)
{
    Documento doc{{QStringLiteral("Uno"), QStringLiteral("Dos palabras largas"),
                   QStringLiteral("Tres"), QStringLiteral("Cuatro")}};
    // Page of 7: header, 5 lines of room above the footer.
    const QByteArray esperado =
        kInicio + L("1         A/000123") + Fila("C1", "Uno", "1,50") + Fila("C2", "Dos", "2,50") +
        L("    palabras") + L("    largas") + Fila("C3", "Tres", "3,50") + kPie + kFinPagina +
        L("2         A/000123") + Fila("C4", "Cuatro", "4,50") + Vacias(4) + kPie + kFinPagina;
    // The first three lines take 1 + 3 + 1 = 5 rows and fill page 1, so the fourth opens page 2,
    // where 4 blank lines lead down to the footer. The start command goes out once per copy, not
    // per page, and the wrapped rows carry the description alone.
    EXPECT_EQ(Imprimir(FormatoLineas(7), doc), esperado);
}

TEST_F(ImprimirTextoTest, ARowThatGrewPastTheRoomAboveTheFooterStartsTheNextPage)
{
    // Page of 5: header, 3 lines of room. The second line wraps into 3 lines where only 2
    // remain: it moves to page 2, and page 1 keeps its footer on its own last line.
    Documento doc{{QStringLiteral("Uno"), QStringLiteral("Dos tres cuatro cinco")}};
    // Page 1 is header, one row, two blanks and footer; page 2 is header, three rows and footer: 5
    // lines each.
    const QByteArray esperado = kInicio + L("1         A/000123") + Fila("C1", "Uno", "1,50") +
                                Vacias(2) + kPie + kFinPagina + L("2         A/000123") +
                                Fila("C2", "Dos tres", "2,50") + L("    cuatro") + L("    cinco") +
                                kPie + kFinPagina;
    const QByteArray llegado = Imprimir(FormatoLineas(5), doc);
    EXPECT_EQ(llegado, esperado);
    // Every form holds exactly its 5 lines.
    for (const QByteArray &pagina : llegado.mid(kInicio.size()).split('\x0c')) {
        // The stream ends in a form feed, so the split leaves an empty piece at the end that is
        // not a page.
        if (!pagina.isEmpty()) {
            EXPECT_EQ(pagina.count("\r\n"), 5) << pagina.toStdString();
        }
    }
}

TEST_F(ImprimirTextoTest, ARowTallerThanAPageIsPrintedAsItIs)
{
    Documento doc{{QStringLiteral("uno dos tres cuatro cinco seis siete")}};
    const QByteArray llegado = Imprimir(FormatoLineas(5), doc);
    // The text wraps into 5 rows where a page has room for 3. Moving it to another page would not
    // help, so it is neither split nor preceded by an empty page, and this form has 1 + 5 + 1 = 7
    // lines. "cinco seis" is exactly 10 characters and stays on one row.
    EXPECT_EQ(llegado, kInicio + L("1         A/000123") + Fila("C1", "uno dos", "1,50") +
                           L("    tres") + L("    cuatro") + L("    cinco seis") + L("    siete") +
                           kPie + kFinPagina);
}

TEST_F(ImprimirTextoTest, AnUnusablePortIsReportedAndNothingIsPrinted)
{
    // Replaces the pseudo-terminal with a device that is not a terminal, so the speed and parity
    // given here cannot be set on it.
    tabla.Asignar(QStringLiteral("COM1"), QStringLiteral("/dev/null"),
                  QStringLiteral("9600,n,8,1"));
    // Must exist before the print, so that the message is collected here.
    pruebas::CapturaMensajes mensajes;
    Documento doc{{QStringLiteral("x")}};
    EXPECT_TRUE(Imprimir(FormatoTexto(6, Texto(1, "T", 0, 0, 1)), doc).isEmpty());
    // Stops the test if the count is wrong, since the next check reads the first message.
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_TRUE(mensajes.textos[0].contains(QStringLiteral("El puerto COM1 no admite")))
        << qPrintable(mensajes.textos[0]);
}

TEST_F(ImprimirTextoTest, CancelarInThePortWindowStopsTheOutput)
{
    // A long document on a port nobody reads: the window shows, Cancelar ends the print.
    Documento doc;
    // Nothing reads the pseudo-terminal until the print has returned, so its buffer fills and the
    // output stalls with most of the document unsent.
    for (int i = 0; i < 20000; ++i)
        doc.conceptos.append(QStringLiteral("Línea de un documento muy largo"));
    bool cancelado = false;
    QTimer vigia;
    // The print call does not return until it ends, so the button has to be pressed from a timer
    // that fires while it waits. The flag makes it press once and later proves that the window did
    // appear.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget *v = VentanaPuerto();
        if (v && v->isVisible() && !cancelado) {
            cancelado = true;
            v->findChild<QPushButton *>()->click();
        }
    });
    vigia.start(50);
    // The extra key goes right after Texto=1 so that it falls in the [Documento] section.
    const QString ruta =
        EscribirFormato(carpeta, QStringLiteral("Texto.fmt"),
                        FormatoLineas(66).replace(QStringLiteral("Texto=1\n"),
                                                  QStringLiteral("Texto=1\nIlimitado=1\n")));
    std::unique_ptr<TInformeFormato> informe;
    TEstadoFormato estado;
    bool recargar = true;
    ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("Factura"), informe, estado, false,
                    doc.campo(), doc.linea(), nullptr, moEuros, moEuros, CatalogoFactura(), 1);
    EXPECT_TRUE(cancelado);
    EXPECT_EQ(VentanaPuerto(), nullptr) << "the port is closed";
    // C20000 is the code of the last line, so its absence shows that the output stopped before the
    // end.
    EXPECT_FALSE(pty.Leer().contains("C20000"));
}

TEST(AjustarTexto, WrapsBetweenWordsAndCutsLongWords)
{
    // The width is inclusive: "uno dos" is 7 characters and fits in 7. A word longer than the
    // width is cut into full pieces, 15 letters in 6 giving 6, 6 and 3. A carriage return and line
    // feed count as one break, and an empty text gives one empty line, not an empty list.
    const struct {
        const char *texto;
        int ancho;
        QStringList lineas;
    } casos[] = {
        {"Dos palabras largas", 10, {"Dos", "palabras", "largas"}},
        {"uno dos tres", 7, {"uno dos", "tres"}},
        {"abcdefghijklmno", 6, {"abcdef", "ghijkl", "mno"}},
        {"corto", 10, {"corto"}},
        {"a\r\nb", 10, {"a", "b"}},
        {"", 5, {""}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(AjustarTexto(QString::fromUtf8(c.texto), c.ancho), c.lineas) << c.texto;
}

} // namespace
