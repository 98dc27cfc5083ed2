#include "impresor_prueba.h"

#include "output/formato.h"
#include "cups_prueba.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using impprueba::EmpresaImpresion;
using impprueba::kNumero;

constexpr double kPuntosPorMm = 72.0 / 25.4;

struct Palabra {
    QString texto;
    double x0, y0, x1, y1; // millimetres
};

// The words of a PDF document with their boxes.
QList<Palabra> Palabras(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString salida = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Palabra> palabras;
    for (auto it = re.globalMatch(salida); it.hasNext();) {
        const auto m = it.next();
        palabras.append({m.captured(5), m.captured(1).toDouble() / kPuntosPorMm,
                         m.captured(2).toDouble() / kPuntosPorMm,
                         m.captured(3).toDouble() / kPuntosPorMm,
                         m.captured(4).toDouble() / kPuntosPorMm});
    }
    return palabras;
}

const Palabra *Buscar(const QList<Palabra> &palabras, const QString &texto)
{
    for (const Palabra &p : palabras)
        if (p.texto == texto)
            return &p;
    return nullptr;
}

// The rectangle of the object printing the code in the format, in millimetres from the page's
// top-left corner (band tops from the format's own heights).
QRectF Sitio(const TFormato &f, const QString &codigo)
{
    for (const TObjetoFormato &o : f.Objetos) {
        if (o.Campo != codigo)
            continue;
        double arriba = f.Superior;
        if (o.Banda >= 1)
            arriba += f.Alto[0];
        if (o.Banda == 2)
            arriba = f.TamanoPagina().height() - f.Inferior - f.Alto[2];
        return QRectF(f.Izquierdo + o.PosX, arriba + o.PosY, o.TamX, o.TamY);
    }
    return {};
}

TEST(TImpresorFAP, AStoredInvoicePrintsThroughTheDefaultFormatToTheVirtualPdfPrinter)
{
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("PDF"), true));
    EmpresaImpresion e;
    // The company's copy of the default invoice format, as opening the company lays it.
    ASSERT_TRUE(QFile::copy(DirRed + QStringLiteral("Factura_fmt"),
                            DirDatos + QStringLiteral("Factura.fmt")));
    {
        const impprueba::ImpresionEnCups enCups;
        ImpresoresFAP(0)->Imprimir(meImprimir, kNumero, moEuros, 1, 0);
    }

    const auto trabajos = servidor.Trabajos(QStringLiteral("PDF"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    EXPECT_TRUE(trabajos[0].completado);
    // The document the printer received, as the server keeps it.
    const QList<Palabra> palabras = Palabras(servidor.Documento(trabajos[0].id));
    ASSERT_FALSE(palabras.isEmpty()) << "no text in the printed job";

    TFormato f;
    ASSERT_EQ(LeerFormatoFichero(DirDatos + QStringLiteral("Factura.fmt"), false, f), ffNinguno);
    const double tolerancia = 1.0;
    // Left-aligned values start at their object's left edge, inside its height.
    const struct {
        const char *codigo;
        const char *palabra;
        bool derecha;
    } casos[] = {
        {"F>NUMERO", "A/2600001", false}, {"F>NOMBREF", "Cliente", false},
        {"CODIGO", "ART1", false},        {"IMPORTE", "60,00", true},
        {"TOTAL_DOC", "178,45", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        const QRectF sitio = Sitio(f, QString::fromLatin1(c.codigo));
        ASSERT_FALSE(sitio.isEmpty());
        const Palabra *p = Buscar(palabras, QString::fromUtf8(c.palabra));
        if (!p) {
            QStringList todas;
            for (const Palabra &w : palabras)
                todas.append(w.texto);
            FAIL() << c.palabra << " not among: " << todas.join(u' ').toStdString();
        }
        if (c.derecha)
            EXPECT_LE(p->x1, sitio.right() + tolerancia);
        else
            EXPECT_NEAR(p->x0, sitio.left(), tolerancia);
        EXPECT_GE(p->y0, sitio.top() - tolerancia);
        EXPECT_LE(p->y0, sitio.bottom() + tolerancia);
    }
    // The second line sits one detail lower than the first.
    const Palabra *art1 = Buscar(palabras, QStringLiteral("ART1"));
    const Palabra *art2 = Buscar(palabras, QStringLiteral("ART2"));
    ASSERT_NE(art2, nullptr);
    EXPECT_NEAR(art2->y0 - art1->y0, f.Alto[1], 0.5);
    EXPECT_NE(Buscar(palabras, QStringLiteral("Tornillo")), nullptr);
}

TEST(TImpresor, ADrawerOnAPrinterNameIsARawJobOfItsCommand)
{
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    // "COM5" is no port name of the drawer setting: it names a printer.
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("COM5")));
    EmpresaImpresion e;
    OpcionesDM.UsarCajon[3] = true;
    OpcionesDM.PuertoCajon = QStringLiteral("COM5");
    OpcionesDM.ComandoCajon = QByteArray("\x1bp\x00<\xf0", 5);
    ImpresorM()->AbrirCajon();
    const auto trabajos = servidor.Trabajos(QStringLiteral("COM5"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    EXPECT_TRUE(trabajos[0].completado);
    // The job's document is the command's bytes, untouched.
    QFile f(servidor.Documento(trabajos[0].id));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x1bp\x00<\xf0", 5));
    EXPECT_TRUE(e.pty.Leer(50).isEmpty()) << "nothing on the ports";
}

} // namespace
