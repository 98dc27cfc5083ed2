// Labels printed for real, to a PDF queue of a CUPS server of the test's own: the document the
// queue received holds each label's texts as many times as its count, and an outside scanner
// reads the bar codes the labels carry.
#include "output/etiquetas/etiart.h"
#include "output/etiquetas/eticorn.h"

#include "core/formatoscb.h"
#include "installer/formatospredefinidos.h"
#include "tests/output/cups_prueba.h"

#include "etiquetas_prueba.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What zbarimg reads on every page of the PDF (rendered by pdftoppm), one code per entry.
QStringList CodigosLeidos(const QString &pdf)
{
    // Both tools come from the PATH. ADD_FAILURE is used because this function returns a value,
    // where the fatal ASSERT macros don't compile; the empty list then reaches the caller's
    // comparison as well.
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (zbarimg.isEmpty() || pdftoppm.isEmpty()) {
        ADD_FAILURE() << "zbarimg or pdftoppm is not installed; run scripts/setup";
        return {};
    }
    QTemporaryDir carpeta;
    QProcess render;
    // pdftoppm writes one PNG per page, at 200 dpi, with "p" as the start of each name. They go to
    // the temporary folder, which is deleted with its contents on return.
    render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                            pdf, carpeta.filePath(QStringLiteral("p"))});
    // False also when the program could not start, not just after the 60 seconds are over.
    if (!render.waitForFinished(60000))
        return {};
    QStringList codigos;
    for (const QString &png : QDir(carpeta.path()).entryList({QStringLiteral("*.png")})) {
        QProcess escaner;
        // Without --raw each line would open with the kind of bar code and a colon; -q leaves out
        // the closing summary. What remains is one bare code per line.
        escaner.start(zbarimg,
                      {QStringLiteral("-q"), QStringLiteral("--raw"), carpeta.filePath(png)});
        if (!escaner.waitForFinished(60000))
            return {};
        for (const QString &l :
             QString::fromLatin1(escaner.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            codigos << l.trimmed();
    }
    return codigos;
}

// Prints through a real queue and reads the result back. SetUp creates the queue and enCups_, the
// test fills a dialog and clicks print, then drops enCups_, and only after that do Lineas and
// Documento ask the server for the job.
class EtiquetasEnCups : public EmpresaEtiquetas {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so on a machine without a usable server the test body is
        // skipped rather than failed.
        if (!servidor_.listo())
            GTEST_SKIP() << "a CUPS server cannot be started here: "
                         << servidor_.motivo().toStdString();
        ASSERT_TRUE(servidor_.AnadirCola(QStringLiteral("Etiquetas"), true));
        enCups_ = std::make_unique<impprueba::ImpresionEnCups>();
        // Whatever position the printing asks for, the answer is 0, with no dialog to wait on.
        pregunta_ = FijarPreguntaPosicion([](int, int) { return 0; });
    }
    void TearDown() override
    {
        if (enCups_) {
            FijarPreguntaPosicion(pregunta_);
            enCups_.reset();
        }
    }

    // The document of the queue's only job.
    QString Documento()
    {
        // Anything but exactly one completed job gives an empty string, so labels split over two
        // jobs are not taken for a good run.
        const auto trabajos = servidor_.Trabajos(QStringLiteral("Etiquetas"), 1);
        if (trabajos.size() != 1 || !trabajos[0].completado)
            return {};
        return servidor_.Documento(trabajos[0].id);
    }
    // The lines of text of that document, trimmed.
    QStringList Lineas()
    {
        const auto trabajos = servidor_.Trabajos(QStringLiteral("Etiquetas"), 1);
        if (trabajos.size() != 1)
            return {};
        QStringList lineas;
        // The tests count whole entries with QStringList::count, so a line that kept its leading
        // spaces would not match.
        for (const QString &l : servidor_.TextoDocumento(trabajos[0].id).split(u'\n'))
            lineas << l.trimmed();
        return lineas;
    }
    // Writes the predefined format into the company folder, replacing a file of that name, with
    // the extra text after it. A failed ASSERT here leaves only this helper, and the test goes on.
    static void Formato(const QString &nombre, const QByteArray &anadido = {})
    {
        QFile f(DirDatos + nombre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(FormatoPredefinido(nombre) + anadido);
    }

    // Declared before enCups_, so it is destroyed after it.
    ServidorCups servidor_;
    std::unique_ptr<impprueba::ImpresionEnCups> enCups_;
    TPreguntarPosicion pregunta_;
};

TEST_F(EtiquetasEnCups, MailingLabelsPrintTheirCopiesAndTheirCodeAsABarCode)
{
    Cliente("000031", QStringLiteral("Ferretería Núñez"), QStringLiteral("18001 Granada"), {}, "",
            QStringLiteral("Ana"));
    Cliente("000032", QStringLiteral("Librería Sol"), QStringLiteral("18002 Granada"));
    // The added object prints the field COBA, and it is the one the scanner has to find: the codes
    // expected at the end are those of the two customers.
    Formato(QStringLiteral("Etiqueta de correspondencia.fmt"),
            "[Objeto6]\nBanda=0\nTipo=6\nCampo=COBA\nPosX=40\nPosY=28\nTamX=55\nTamY=12\n"
            "TipoCodigo=1\n");
    TVEtiCorN d;
    // The range F to Fz takes in "Ferretería Núñez" and leaves out "Librería Sol", which the
    // second round adds with L to Lz. Each round sets its own count first, 3 and then 1, so the
    // document should hold four labels.
    d.EditDesde->setText(QStringLiteral("F"));
    d.EditHasta->setText(QStringLiteral("Fz"));
    d.EditCopias->setText(QStringLiteral("3"));
    d.BtnRango->click();
    d.BitBtn5->click();
    d.EditDesde->setText(QStringLiteral("L"));
    d.EditHasta->setText(QStringLiteral("Lz"));
    d.EditCopias->setText(QStringLiteral("1"));
    d.BtnRango->click();
    d.BitBtn5->click();
    d.BtnImprimir->click();
    enCups_.reset();

    const QStringList lineas = Lineas();
    EXPECT_EQ(lineas.count(QStringLiteral("Ferretería Núñez")), 3)
        << lineas.join(u'|').toStdString();
    EXPECT_EQ(lineas.count(QStringLiteral("A/A. Ana")), 3);
    EXPECT_EQ(lineas.count(QStringLiteral("Librería Sol")), 1);
    // indexOf gives -1 for a text that is absent, which would pass here; the counts above are what
    // show that both names were printed.
    EXPECT_LT(lineas.indexOf(QStringLiteral("Ferretería Núñez")),
              lineas.indexOf(QStringLiteral("Librería Sol")));
    // The scanner reports each different code once, wherever it stands.
    QStringList codigos = CodigosLeidos(Documento());
    // Sorted because the order in which codes are found on a page is not part of what is tested.
    codigos.sort();
    EXPECT_EQ(codigos, (QStringList{"000031", "000032"}));
}

TEST_F(EtiquetasEnCups, ArticleLabelsCarryTheCompanysCodeOfTheirSizeAndColour)
{
    UsarTallas = UsarColores = UsarTallasOColores = true;
    Articulo(QStringLiteral("1234"), QStringLiteral("Camisa de lino"), 20);
    Formato(QStringLiteral("Etiqueta de articulo.fmt"));
    QString esperado;
    // The size is padded to four characters and the colour is the seven-character code of
    // "00000FFRojo" in ListaColores. The row added below must carry the same two strings, or its
    // label would not match esperado.
    FormatosCB().ComponerCB(QStringLiteral("1234"), QStringLiteral("M   "),
                            QStringLiteral("00000FF"), esperado);
    ASSERT_EQ(esperado.size(), 12) << esperado.toStdString();
    TVEtiArt d;
    d.show();
    d.AgregarFila({"1234", "Camisa de lino", "M   ", "00000FF", "20,00 Euros", "2"});
    // The row was put in directly, and click() does nothing on a disabled button, so it is enabled
    // by hand.
    d.BtnImprimir->setEnabled(true);
    d.BtnImprimir->click();
    enCups_.reset();

    const QStringList lineas = Lineas();
    EXPECT_EQ(lineas.count(QStringLiteral("Camisa de lino")), 2) << lineas.join(u'|').toStdString();
    EXPECT_EQ(lineas.count(QStringLiteral("20,00 Euros")), 2);
    const QStringList codigos = CodigosLeidos(Documento());
    // Two labels with the same code make one entry. The check is fatal because the loop below
    // would pass on an empty list.
    ASSERT_EQ(codigos.size(), 1) << codigos.join(u' ').toStdString();
    // Only the start is compared, as the code read may be longer than the 12 characters composed,
    // for instance by a check digit.
    for (const QString &c : codigos)
        EXPECT_TRUE(c.startsWith(esperado)) << c.toStdString() << " for " << esperado.toStdString();
}

} // namespace
