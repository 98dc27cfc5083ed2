/*
 * Checks how a document's pages are saved as PDF: the file name proposed from a subject template,
 * the dialog in which the user chooses the path, and the file written there. The dialog is modal,
 * so AlDialogo must be called before the save and answers from a timer inside its loop. The
 * written file is examined with the external programs pdfinfo and pdftotext, which must be
 * installed. Company name and template are global state, which Entorno sets up and clears around a
 * test.
 */
#include "output/guardarpdf.h"

#include "aplicacion_widgets.h"
#include "core/estado.h"
#include "output/impresor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// An A4 page in millimetres with a single line of text, enough for pdftotext to find it again in
// the file.
report::Page Pagina(const QString &texto)
{
    report::Page p;
    p.size = QSizeF(210, 297);
    report::TextItem t;
    t.rect = QRectF(10, 10, 150, 10);
    t.lines = {texto};
    t.font = QFont(QStringLiteral("Liberation Sans"), 12);
    p.items.push_back(t);
    return p;
}

// Answers the save dialog when it shows: `elegir` gets the dialog and the name it proposes and
// returns the path to accept, or an empty text to cancel.
void AlDialogo(const std::function<QString(QFileDialog &, const QString &)> &elegir)
{
    // elegir is captured by copy because the timer fires after AlDialogo has returned. What the
    // caller's own lambda captures by reference must still outlive the save.
    QTimer::singleShot(0, [elegir] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QStringLiteral("GuardarPDF"));
        // This is the name field inside Qt's own file dialog. If it is not there, the replacement
        // text makes the caller's comparison of the name fail instead of crashing.
        const auto *nombre = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QString ruta = elegir(*d, nombre ? nombre->text() : QStringLiteral("(sin campo)"));
        if (ruta.isEmpty()) {
            QMetaObject::invokeMethod(d, "reject", Qt::DirectConnection);
            return;
        }
        d->selectFile(ruta);
        // accept is protected in QFileDialog, so it is invoked by name; the direct connection runs
        // it at once, after the path has been selected.
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
}

QString Salida(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    // A program that cannot be started also fails here, and the empty output then fails the
    // caller's check.
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Clears the company name and the template when the test ends, even after a failed ASSERT, so one
// test's template cannot name another test's file.
struct Entorno {
    Entorno()
    {
        AplicacionDeWidgets();
        EmpresaNombre = QStringLiteral("Comercial Pruebas S.L.");
    }
    ~Entorno()
    {
        FijarPlantillaAsuntoPDF({});
        EmpresaNombre.clear();
    }
    QTemporaryDir dir;
};

} // namespace

// %1 is the document number and %2 the company. A run of blanks inside the number becomes one
// hyphen and leading blanks are dropped, so "A  0000012" gives "A-0000012". Colon, quotes,
// asterisk and question mark each become a hyphen, while the company's blanks stay. An empty
// template gives an empty name.
TEST(NombrePropuestoPDF, ExpandsTheSubjectTemplateAndReplacesWhatAFileNameCannotHold)
{
    EmpresaNombre = QStringLiteral("Pruebas: \"Uno\" S.L.");
    struct Caso {
        const char *plantilla, *numero, *esperado;
    };
    const Caso casos[] = {
        {"Factura nº %1 de %2", "A  0000012", "Factura nº A-0000012 de Pruebas- -Uno- S.L."},
        {"Albarán %1", "   0000007", "Albarán 0000007"},
        {"%1*%2?", "B  1", "B-1-Pruebas- -Uno- S.L.-"},
        {"", "A  0000012", ""},
    };
    // EXPECT and not ASSERT, so that a failed row still lets the company name be cleared below.
    for (const Caso &c : casos)
        EXPECT_EQ(NombrePropuestoPDF(QString::fromUtf8(c.plantilla), QString::fromLatin1(c.numero)),
                  QString::fromUtf8(c.esperado))
            << c.plantilla;
    EmpresaNombre.clear();
}

// Through the printers' service, as "Guardar como PDF" reaches it: the kind's subject template
// names the file, the chosen path gets the pages, titled with the file name and the company as
// author.
TEST(GuardarPDF, ProposesTheKindsNameAndWritesThePagesWhereTheUserSays)
{
    Entorno e;
    InstalarGuardarPDF();
    // Only kind 2 has a template, so the proposed name also proves that the kind passed to the
    // service reaches it.
    FijarPlantillaAsuntoPDF(
        [](int tipo) { return tipo == 2 ? QStringLiteral("Presupuesto nº %1 de %2") : QString(); });
    const QString ruta = e.dir.filePath(QStringLiteral("presupuesto.pdf"));
    QString propuesto;
    AlDialogo([&](QFileDialog &, const QString &nombre) {
        propuesto = nombre;
        return ruta;
    });
    ServiciosImpresores().GuardarPDF({Pagina(QStringLiteral("PRESUPUESTO P/0000031"))},
                                     QStringLiteral("P  0000031"), 2);
    EXPECT_EQ(propuesto, QStringLiteral("Presupuesto nº P-0000031 de Comercial Pruebas S.L."));
    ASSERT_TRUE(QFile::exists(ruta));
    const QString info = Salida(QStringLiteral("pdfinfo"), {ruta});
    // The title is the name the user chose, not the proposed one. The run of blanks is pdfinfo's
    // column padding and is part of the text compared.
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           presupuesto.pdf")))
        << qPrintable(info);
    EXPECT_TRUE(info.contains(QStringLiteral("Author:          Comercial Pruebas S.L.")));
    EXPECT_TRUE(info.contains(QStringLiteral("Creator:         Brunafel")));
    EXPECT_TRUE(Salida(QStringLiteral("pdftotext"), {ruta, QStringLiteral("-")})
                    .contains(QStringLiteral("PRESUPUESTO P/0000031")));
}

TEST(GuardarPDF, WithoutEmailSettingsProposesNoNameAndCancelWritesNothing)
{
    Entorno e;
    // Starts with a text that is not empty, so finding it empty afterwards proves that the dialog
    // was shown and proposed nothing.
    QString propuesto = QStringLiteral("(no mostrado)");
    AlDialogo([&](QFileDialog &, const QString &nombre) {
        propuesto = nombre;
        return QString();
    });
    GuardarPDF({Pagina(QStringLiteral("FACTURA"))}, QStringLiteral("A  0000012"), 0);
    EXPECT_TRUE(propuesto.isEmpty()) << qPrintable(propuesto);
    EXPECT_TRUE(QDir(e.dir.path()).entryList(QDir::Files).isEmpty());
    // A file written under a relative name would land in the working directory and not in the
    // temporary folder, so both are searched.
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
}
