/*
 * Checks the print formats and e-mail bodies the installer carries, from the installed bytes to a
 * printed page. The first tests install a data root and compare its files with the built-in
 * contents; the next loads each format and holds its objects to their band, their page and the
 * field codes its kind may use. Those codes come from the sets built at the top, shared by the
 * format check and the printing test. The last test generates the invoice with made-up values and
 * looks for them among the page's texts.
 */
#include "installer/formatospredefinidos.h"

#include "installer/raizdatos.h"
#include "output/formato.h"
#include "output/imprform.h"
#include "platform/text/rtf.h"
#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Splits at single spaces. Adjacent literals are joined by the compiler before this runs, so each
// piece but the last must end in a space, or two codes would fuse into one. An empty text would
// give a set holding one empty code, which is why sets without codes are written {} below.
QSet<QString> Conjunto(const char *codigos)
{
    QSet<QString> s;
    for (const QString &c : QString::fromUtf8(codigos).split(QLatin1Char(' ')))
        s.insert(c);
    return s;
}

// The codes each format may use, as the printers, the label dialogs and the receipts window offer
// them; line fields apart from the others.
struct Codigos {
    // Codes allowed in any band other than the detail band.
    QSet<QString> documento;
    // Codes allowed in the detail band, which is printed once for each line.
    QSet<QString> linea;
};

// Built on the first call and kept until the process ends, so the references to it that the case
// table holds stay valid. Its line codes are also reused by the tickets and orders.
const Codigos &CodigosVenta()
{
    static const Codigos c{
        Conjunto("E>NOMBRE E>DIRECCION E>CIUDAD E>CIF F>NUMERO F>FECHA F>DESCUENTO BASE_DOC "
                 "%IVA_DOC IVA_DOC TOTAL_DOC TOTALODOC F>FORMAPAGO SUBTOT DTOTOT F>NOMBREF "
                 "F>DIRECCIONF F>CIUDADF F>CIF C>TELEFONO C>MOVIL C>FAX C>LIBRE1 C>LIBRE2 C>LIBRE3 "
                 "C>CODIGO %RE_DOC RE_DOC F>RETENIDO F>RETENCION TOTAL_PAG F>CCC F>DOMICILIA "
                 "FECH_PLAZ CONC_PLAZ IMPO_PLAZ F>AGENTE C>RUTA C>CONTACTO C>NOMBRE C>DIRECCION "
                 "C>CIUDAD COPDUP NUM SER NCO F>FECHAOPERA F>BIC CCC CCCO"),
        Conjunto("CODIGO CONCEPTO TALLA COLOR LOTE CADUCIDAD CANTIDAD PRECIO DESCUENTO IVA "
                 "IMPORTE")};
    return c;
}

// A shorter list of document codes than the invoice's, without the customer's details, plus ENT
// and CAM; the line codes are the same.
const Codigos &CodigosTique()
{
    static const Codigos c{
        Conjunto("E>NOMBRE E>DIRECCION E>CIUDAD E>CIF F>NUMERO F>FECHA F>DESCUENTO BASE_DOC "
                 "%IVA_DOC IVA_DOC TOTAL_DOC TOTALODOC F>FORMAPAGO SUBTOT DTOTOT F>AGENTE COPDUP "
                 "NUM SER ENT CAM"),
        CodigosVenta().linea};
    return c;
}

// Adding two sets gives their union: the invoice's line codes and RFAPROV, which only orders may
// use.
const Codigos &CodigosPedido()
{
    static const Codigos c{
        Conjunto("E>NOMBRE E>DIRECCION E>CIUDAD E>CIF F>NUMERO F>FECHA F>DESCUENTO BASE_DOC "
                 "%IVA_DOC IVA_DOC TOTAL_DOC TOTALODOC F>FORMAPAGO SUBTOT DTOTOT %RE_DOC RE_DOC "
                 "F>RETENIDO F>RETENCION TOTAL_PAG FECH_PLAZ CONC_PLAZ IMPO_PLAZ D>NOMBREF "
                 "P>DIRECCIONF P>CIUDADF D>CIF P>TELEFONO P>MOVIL P>FAX P>LIBRE1 P>LIBRE2 P>LIBRE3 "
                 "P>CODIGO E>CCC P>CONTACTO P>NOMBRE P>DIRECCION P>CIUDAD NUM SER F>FECHAOPERA "
                 "E>BIC"),
        CodigosVenta().linea + Conjunto("RFAPROV")};
    return c;
}

// No document codes at all: a field placed outside the detail band would be looked up in an empty
// set and fail.
const Codigos &CodigosRecibo()
{
    static const Codigos c{{},
                           Conjunto("NRE VTO EMI F>FECHA IMP IML CON CLI Z>DIRECCIONF Z>CIUDADF "
                                    "Y>CIF Y>DOMICILIA CCC BIC X>1 X>2 X>3 X>4 EMP")};
    return c;
}

const Codigos &CodigosArticulo()
{
    static const Codigos c{
        {}, Conjunto("COD DES PVP PVPO A>FAMILIA A>PROVEEDOR TAL COL LOT CAD CBLC CB")};
    return c;
}

const Codigos &CodigosCorrespondencia()
{
    static const Codigos c{{}, Conjunto("NOM CON DIR CIU C>TELEFONO C>FAX CODI COBA")};
    return c;
}

// Installing one data root must fill two folders: the root itself and "Formatos predefinidos"
// beside it, under the same parent. Both copies must equal the built-in bytes exactly.
TEST(InstalarFormatosPredefinidos, TheDataRootAndThePredefinedFolderGetEveryFormat)
{
    QTemporaryDir tmp;
    const QString raiz = QDir(tmp.path()).filePath(QStringLiteral("Verozera/QN5"));
    InstalarRaizDatos(raiz);
    const QString predefinidos =
        QDir(tmp.path()).filePath(QStringLiteral("Verozera/Formatos predefinidos"));
    ASSERT_EQ(NombresFormatosPredefinidos().size(), 8);
    for (const QString &nombre : NombresFormatosPredefinidos()) {
        SCOPED_TRACE(nombre.toStdString());
        const QByteArray esperado = FormatoPredefinido(nombre);
        ASSERT_FALSE(esperado.isEmpty());
        // In the root the extension's dot becomes an underscore, so "Factura.fmt" is looked for as
        // "Factura_fmt"; the predefined folder keeps the plain name.
        QFile enRaiz(QDir(raiz).filePath(NombreEnRaizDatos(nombre)));
        ASSERT_TRUE(enRaiz.open(QIODevice::ReadOnly));
        EXPECT_EQ(enRaiz.readAll(), esperado);
        QFile enPredefinidos(QDir(predefinidos).filePath(nombre));
        ASSERT_TRUE(enPredefinidos.open(QIODevice::ReadOnly));
        EXPECT_EQ(enPredefinidos.readAll(), esperado);
    }
    EXPECT_EQ(NombreEnRaizDatos(QStringLiteral("Etiqueta de articulo.fmt")),
              QStringLiteral("Etiqueta de articulo_fmt"));
    // An unknown name gives empty bytes and no error, so the isEmpty check in the loop is what
    // catches a listed name without contents.
    EXPECT_TRUE(FormatoPredefinido(QStringLiteral("Otro.fmt")).isEmpty());
}

// Reads each body twice, with the program's own RTF reader and with the unrtf tool, so that a
// mistake shared by the program's writer and reader would still show.
TEST(InstalarFormatosPredefinidos, TheDataRootGetsTheFourEMailBodiesAsRtfThatOutsideReadersRead)
{
    QTemporaryDir tmp;
    const QString raiz = QDir(tmp.path()).filePath(QStringLiteral("Verozera/QN5"));
    InstalarRaizDatos(raiz);
    struct Caso {
        const char *nombre, *enRaiz, *saludo, *documento;
    };
    const Caso casos[] = {
        {"Factura.rtf", "Factura_rtf", "Estimado cliente:", "la factura"},
        {"Albarán.rtf", "Albarán_rtf", "Estimado cliente:", "el albarán"},
        {"Presupuesto.rtf", "Presupuesto_rtf", "Estimado cliente:", "el presupuesto"},
        {"Pedido.rtf", "Pedido_rtf", "Estimados señores:", "nuestro pedido"},
    };
    ASSERT_EQ(NombresCuerposPredefinidos().size(), 4);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = QDir(raiz).filePath(QString::fromUtf8(c.enRaiz));
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes, CuerpoPredefinido(QString::fromUtf8(c.nombre)));
        const QString texto = text::readRtf(bytes).plainText();
        EXPECT_TRUE(texto.startsWith(QString::fromUtf8(c.saludo))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.documento))) << texto.toStdString();
        QProcess unrtf;
        unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), ruta});
        // This is false both when unrtf takes over 30 seconds and when it cannot be started, so
        // the tool must be installed for the test to pass.
        ASSERT_TRUE(unrtf.waitForFinished(30000));
        // Each output byte is read as one character, so "el albarán" is found only if the tool
        // writes the accented letter as a single Latin-1 byte.
        EXPECT_TRUE(QString::fromLatin1(unrtf.readAllStandardOutput())
                        .contains(QString::fromUtf8(c.documento)));
    }
    EXPECT_TRUE(CuerpoPredefinido(QStringLiteral("Otro.rtf")).isEmpty());
}

// Loads each format from a file as the program would and checks its geometry and fields. Receipts
// and both labels are read as label formats; the ticket is the only one on a roll.
TEST(InstalarFormatosPredefinidos, EachFormatLoadsAsItsKindWithEveryObjectInsideItsBandAndPage)
{
    struct Caso {
        const char *nombre;
        bool etiquetas;
        // A reference to one of the static sets above, which outlive the table.
        const Codigos &codigos;
        bool rollo;
    };
    const Caso casos[] = {
        {"Factura.fmt", false, CodigosVenta(), false},
        {"Albaran.fmt", false, CodigosVenta(), false},
        {"Presupuesto.fmt", false, CodigosVenta(), false},
        {"Tique.fmt", false, CodigosTique(), true},
        {"Pedido.fmt", false, CodigosPedido(), false},
        {"Recibo.fmt", true, CodigosRecibo(), false},
        {"Etiqueta de articulo.fmt", true, CodigosArticulo(), false},
        {"Etiqueta de correspondencia.fmt", true, CodigosCorrespondencia(), false},
    };
    QTemporaryDir tmp;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString nombre = QString::fromUtf8(c.nombre);
        const QString ruta = tmp.filePath(nombre);
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(FormatoPredefinido(nombre));
        // Closed by hand because the format is read again by path while f is still in scope;
        // unflushed bytes would be missing.
        f.close();

        TFormato formato;
        ASSERT_EQ(LeerFormatoFichero(ruta, c.etiquetas, formato), ffNinguno);
        EXPECT_FALSE(formato.Texto);
        EXPECT_EQ(formato.Rollo, c.rollo);
        if (!c.rollo) {
            EXPECT_EQ(formato.Papel, 9) << "A4";
            EXPECT_TRUE(EsFormatoPaginado(ruta));
        } else {
            EXPECT_EQ(formato.TamanoPagina().width(), 80) << "80 mm roll";
        }
        ASSERT_FALSE(formato.Objetos.isEmpty());
        // The width one object may use: the page less its side margins, shared among the columns
        // for labels. A 210 mm page with margins of 5 and 5 and 2 columns leaves 100 mm for each
        // label.
        const double ancho =
            (formato.TamanoPagina().width() - formato.Izquierdo - formato.Derecho) /
            (c.etiquetas ? formato.NumColumnas : 1);
        if (c.etiquetas) {
            const double alto =
                formato.TamanoPagina().height() - formato.Superior - formato.Inferior;
            // Band 0's height is the height of a label, so this ratio is the number of rows. With
            // 280 mm free and labels of 40 mm there are 7; below 1 not even one label would fit.
            EXPECT_GE(alto / formato.Alto[0], 1) << "at least one row";
            EXPECT_LE(std::floor(alto / formato.Alto[0]) * formato.Alto[0], alto + 1e-9);
        }
        const int detalle = formato.BandaDetalle();
        for (const TObjetoFormato &o : formato.Objetos) {
            SCOPED_TRACE(o.Numero);
            ASSERT_GE(o.Banda, 0);
            // Labels have band 0 alone, the others bands 0 to 2. This and the check before it are
            // fatal because the band is used as an index into Alto a few lines down.
            ASSERT_LE(o.Banda, c.etiquetas ? 0 : 2);
            EXPECT_GE(o.PosX, 0);
            EXPECT_GE(o.PosY, 0);
            // The 1e-9 absorbs floating-point rounding, so an object that ends exactly at the edge
            // still passes.
            EXPECT_LE(o.PosX + o.TamX, ancho + 1e-9) << "inside the page";
            EXPECT_LE(o.PosY + o.TamY, formato.Alto[o.Banda] + 1e-9) << "inside its band";
            ASSERT_GE(o.Tipo, 0);
            ASSERT_LE(o.Tipo, 6);
            // Only objects of these three types have their Campo checked against the code sets;
            // the rest are held to position and size alone.
            if (o.Tipo == 2 || o.Tipo == 5 || o.Tipo == 6) {
                // The same code can be right in one band and wrong in another: CANTIDAD belongs in
                // the invoice's detail band and F>NUMERO outside it.
                const bool enDetalle = o.Banda == detalle;
                EXPECT_TRUE((enDetalle ? c.codigos.linea : c.codigos.documento).contains(o.Campo))
                    << o.Campo.toStdString();
                if (c.etiquetas) {
                    EXPECT_NE(o.Tipo, 2) << "label values come from the line callback";
                }
            }
        }
    }
}

} // namespace

namespace {

// Prints the invoice with values that name their own field, so a text found on the page shows
// which field put it there.
TEST(InstalarFormatosPredefinidos, TheDefaultInvoicePrintsEveryValueItIsGiven)
{
    // Another test in the same process may have created the application already, and Qt allows
    // only one. Its argc and argv must last as long as it does, hence the statics; the object is
    // left alive until the process ends.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char nombre[] = "test_installer";
        static char *argv[] = {nombre, nullptr};
        new QApplication(argc, argv);
    }
    QTemporaryDir tmp;
    const QString ruta = tmp.filePath(QStringLiteral("Factura.fmt"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(FormatoPredefinido(QStringLiteral("Factura.fmt")));
    f.close();

    TCatalogo catalogo;
    // The catalogue offers the invoice's whole code set. The first flag tells line codes from
    // document codes; a later one is set for TOTAL_DOC alone, and the last for CONCEPTO alone.
    for (const QString &c : CodigosVenta().documento)
        catalogo.append(
            {QString(), c, false, false, false, false, c == u"TOTAL_DOC", false, false});
    for (const QString &c : CodigosVenta().linea)
        catalogo.append({QString(), c, true, false, false, false, false, false, c == u"CONCEPTO"});
    int linea = 0;
    std::unique_ptr<TInformeFormato> informe;
    TEstadoFormato estado;
    bool recargar = true;
    ImprimirFormato(
        mfGenerar, ruta, recargar, QStringLiteral("factura"), informe, estado, false,
        [](const QString &codigo, QString &valor, int) {
            // Document values are the code in angle brackets, so E>NOMBRE prints as "<E>NOMBRE>".
            // TOTAL_DOC gets a number instead, because it is expected to come out formatted as an
            // amount, "121,00 Euros".
            valor = codigo == u"TOTAL_DOC" ? QStringLiteral("121") : u"<"_qs + codigo + u">"_qs;
        },
        [&](TQRLabel *, int peticion, int, QString &valor, const QString &codigo, bool &sinMas) {
            // Request 0 goes to the first line, 1 to the next, and others stay where they are;
            // request 2 asks for a value. The end is reported once linea is 4, so three lines
            // print and CONCEPTO3 belongs to the last.
            linea = peticion == 0 ? 1 : peticion == 1 ? linea + 1 : linea;
            if (peticion == 2)
                valor = codigo + QString::number(linea);
            sinMas = linea > 3;
        },
        nullptr, moEuros, moEuros, catalogo, 1);
    ASSERT_NE(informe, nullptr);
    const auto &paginas = informe->Informe.pages();
    ASSERT_EQ(paginas.size(), 1u);
    QStringList textos;
    // A page holds items of several kinds; only text items are gathered, one entry for each of
    // their printed lines.
    for (const auto &item : paginas[0].items)
        if (const auto *t = std::get_if<report::TextItem>(&item))
            textos += t->lines;
    // contains compares whole lines, so a value cut short or joined to another text would not
    // match. FACTURA comes from neither callback: they give codes in brackets, codes with a
    // number, or 121.
    for (const char *esperado : {"<E>NOMBRE>", "<F>NUMERO>", "<F>NOMBREF>", "<BASE_DOC>",
                                 "121,00 Euros", "CODIGO1", "CONCEPTO3", "IMPORTE2", "FACTURA"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado;
}

} // namespace
