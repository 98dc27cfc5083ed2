// The built libzareroz.so loaded through the program's link, offscreen: the 303 window filled
// from a settlement's grids, validated by the agency's module (a script in Java's place that
// honours the module's switches, exit code, "ERRORES.TXT" and PDF), printed to a CUPS queue of
// the test's own and exported into a folder whose path holds blanks and quotes.
#include "core/claves.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/core/raiz_prueba.h"
#include "tests/platform/report/cupsd_prueba.h"
#include "tests/taxforms/conducir.h"
#include "treasury/enlacezareroz.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QAbstractProxyModel>
#include <QFileSystemModel>

#include <gtest/gtest.h>

#include <functional>

namespace {

using pruebas::Conducir;
using pruebas::Instalacion;
using pruebas::Paso;
using pruebas::Pulsar;
using pruebas::Responder;

// With mostrada false the rows are still passed but the grid counts as hidden, and its figures
// must not reach the form.
TTablaModelo Tabla(QList<QStringList> filas, bool mostrada = true)
{
    return TTablaModelo{std::move(filas), mostrada};
}

class Zareroz : public ::testing::Test {
protected:
    // The fixture's members are constructed before SetUp runs, so raiz_ exists when the company
    // table is created.
    void SetUp() override
    {
        AplicacionDeWidgets();
        db::createTable(DirRed, EstructuraEMPRESA());
        db::Table t;
        t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
        t.append();
        // The same code goes into EmpresaCodigo below, which is what ties the window to this
        // record.
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("00001"));
        // Written with an accent and small letters so that the window's conversion shows: "CAL
        // PAGES, S.L.".
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Cal Pagès, S.L."));
        // The dash has to be gone in the window and in the exported record, where the number fills
        // exactly nine places.
        t.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("B-12345674"));
        // The first two digits of this postcode are what the test expects as the delegation, 17.
        t.fieldByName(QStringLiteral("CIUDAD")).setAsString(QStringLiteral("17001 Girona"));
        t.fieldByName(QStringLiteral("CCC"))
            .setAsString(QStringLiteral("ES91 2100 0418 4502 0005 1332"));
        t.post();
        t.close();
        EmpresaCodigo = QStringLiteral("00001");
        // The name of the queue the first test adds to its own CUPS server.
        NombreImpresora = QStringLiteral("Pruebas");
    }

    // The settlement's figures: output 21 % and 10 %, surcharge hidden, input current goods.
    bool Presentar()
    {
        // Month 6 becomes the second quarter, "02" in the record and in the file name. Each grid
        // starts with its heading row, and two end in a blank one, as data the form has to cope
        // with. The hidden surcharge of 519,95 would raise the result if it were read. The last
        // two figures are the 12,50 to compensate and a 300 that is carried to a field of its own.
        return EjecutarModelo_300(
            2013, 6,
            Tabla({{QStringLiteral("Base"), QStringLiteral("%"), QStringLiteral("Cuota")},
                   {QStringLiteral("1.000,00"), QStringLiteral("21"), QStringLiteral("210,00")},
                   {QStringLiteral("400,00"), QStringLiteral("10"), QStringLiteral("40,00")},
                   {QString(), QString(), QString()}}),
            Tabla({{QStringLiteral("Base"), QStringLiteral("%"), QStringLiteral("Cuota")},
                   {QStringLiteral("9.999,00"), QStringLiteral("5,2"), QStringLiteral("519,95")}},
                  false),
            Tabla({{QStringLiteral("Base"), QStringLiteral("Cuota")},
                   {QStringLiteral("750,00"), QStringLiteral("150,00")},
                   {QString(), QString()}}),
            12.5, 300);
    }

    RaizDePrueba raiz_;
};

} // namespace

// Chooses a folder in the export dialog's tree and the file name, then accepts.
void Exportar(QWidget *w, const QString &carpeta)
{
    EXPECT_EQ(w->objectName(), QStringLiteral("VDatInt"));
    auto *arbol = w->findChild<QTreeView *>(QStringLiteral("DirTree"));
    ASSERT_NE(arbol, nullptr);
    // The tree shows a proxy over the file system model, so the folder's index is taken from the
    // source model and mapped before it is selected.
    auto *vista = qobject_cast<QAbstractProxyModel *>(arbol->model());
    ASSERT_NE(vista, nullptr);
    auto *modelo = qobject_cast<QFileSystemModel *>(vista->sourceModel());
    ASSERT_NE(modelo, nullptr);
    // Only the folder and the name are asked for form 303.
    EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("Panel1"))->isVisible());
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("Edit6"))->text(),
              QStringLiteral("Modelo303-2013-02"));
    arbol->setCurrentIndex(vista->mapFromSource(modelo->index(carpeta)));
    auto *aceptar = w->findChild<QPushButton *>(QStringLiteral("Button1"));
    EXPECT_TRUE(aceptar->isEnabled());
    // Queued, so this step returns before the dialog reacts to the click.
    QTimer::singleShot(0, aceptar, &QAbstractButton::click);
}

// Positions count from 1, as a record layout does, while mid counts from 0: Campo(r, 10, 1) reads
// the byte at index 9.
QString Campo(const QByteArray &registro, int posicion, int ancho)
{
    return QString::fromLatin1(registro.mid(posicion - 1, ancho));
}

TEST_F(Zareroz, ValidatedPrintedAndExportedThroughTheProgramsLink)
{
    // Printing needs a CUPS server of the test's own; where one cannot be started the test is
    // skipped with the reason and does not fail.
    ServidorCups cups;
    if (!cups.listo())
        GTEST_SKIP() << cups.motivo().toStdString();
    ASSERT_TRUE(cups.AnadirCola(QStringLiteral("Pruebas"), true));
    Instalacion inst;
    ASSERT_TRUE(LibreriaZarerozInstalada(lzZareroz));
    // The export step selects this folder in a file system model, which can only give an index for
    // a folder that exists.
    QDir().mkpath(inst.Exportar());
    QString total, cif, apellidos, delegacion;
    // The steps run in order, one for each window that appears: the form, the first message, the
    // export dialog and the closing message. Only the two messages answered through Responder
    // leave a text in textos.
    const QStringList textos = Conducir(
        [&] { EXPECT_TRUE(Presentar()); },
        {
            [&](QWidget *w) {
                EXPECT_EQ(w->objectName(), QStringLiteral("VMods"));
                // Copied into the test's variables during the step, because the window belongs to
                // the library and is gone once the request ends.
                cif = w->findChild<QLineEdit *>(QStringLiteral("EditCIF"))->text();
                apellidos = w->findChild<QLineEdit *>(QStringLiteral("EditApellidos"))->text();
                delegacion = w->findChild<QLineEdit *>(QStringLiteral("EditDelegacion"))->text();
                total = w->findChild<QLabel *>(QStringLiteral("LabelTotal"))->text();
                // The place is typed by hand here; later it is looked for in the record, in the
                // settings and in the second request.
                w->findChild<QLineEdit *>(QStringLiteral("EditLocalidad300"))
                    ->setText(QStringLiteral("GIRONA"));
                Pulsar(w, "BtnImprimir");
            },
            [](QWidget *w) { Responder(w, QMessageBox::Yes); },
            [&](QWidget *w) { Exportar(w, inst.Exportar()); },
            [](QWidget *w) { Responder(w, QMessageBox::Yes); },
        });
    EXPECT_EQ(cif, QStringLiteral("B12345674"));
    EXPECT_EQ(apellidos, QStringLiteral("CAL PAGES, S.L."));
    EXPECT_EQ(delegacion, QStringLiteral("17"));
    // 250 output, 150 input, 12,50 to compensate.
    EXPECT_EQ(total, QStringLiteral("87,50 Euros"));
    ASSERT_EQ(textos.size(), 2);
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("Los datos son válidos.")))
        << textos[0].toStdString();
    const QString ruta = inst.Exportar() + QStringLiteral("/Modelo303-2013-02");
    EXPECT_TRUE(textos[1].contains(ruta)) << textos[1].toStdString();

    // The module runs twice: with V=N on the working file RT2013, then with V=S on the exported
    // file. Both runs share the error report and the PDF path.
    const QStringList llamadas = inst.Llamadas();
    ASSERT_EQ(llamadas.size(), 2);
    const QString t = inst.Trimestrales();
    EXPECT_EQ(llamadas[0],
              QStringLiteral("E=%1RT2013|R=%1ERRORES.TXT|P=%1mod303-2013.pdf|V=N").arg(t));
    // The placeholders are numbered by argument, not by position: %1 is the quarterly folder and
    // %2 the exported path, though %2 comes first in the text.
    EXPECT_EQ(llamadas[1],
              QStringLiteral("E=%2|R=%1ERRORES.TXT|P=%1mod303-2013.pdf|V=S").arg(t, ruta));
    const auto trabajos = cups.Trabajos(QStringLiteral("Pruebas"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    EXPECT_TRUE(trabajos[0].completado);

    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray r = f.readAll();
    // The record has a fixed length, so every field checked below depends on those before it
    // keeping their width.
    ASSERT_EQ(r.size(), 1353);
    // The exported file must be byte for byte what the module was given in both runs, so the copy
    // the user keeps is the one that was validated.
    EXPECT_EQ(r, inst.Entrada("S"));
    EXPECT_EQ(r, inst.Entrada("N"));
    EXPECT_EQ(Campo(r, 10, 1), QStringLiteral("I"));
    EXPECT_EQ(Campo(r, 11, 9), QStringLiteral("B12345674"));
    EXPECT_EQ(Campo(r, 70, 2), QStringLiteral("02"));
    // The settlement's figures carried through the chain.
    EXPECT_EQ(Campo(r, 72, 39), QStringLiteral("00000000000100000"
                                               "02100"
                                               "00000000000021000"));
    EXPECT_EQ(Campo(r, 111, 39), QStringLiteral("00000000000040000"
                                                "01000"
                                                "00000000000004000"));
    // The grid's blank third row gives a line of zeros, not of blanks.
    EXPECT_EQ(Campo(r, 150, 39), QStringLiteral("00000000000000000"
                                                "00000"
                                                "00000000000000000"));
    // Three lines of 39 places, 117 in all, stay at zero although the hidden grid carried figures.
    EXPECT_EQ(Campo(r, 189, 117), QString(117, QLatin1Char('0'))); // surcharge grid hidden
    EXPECT_EQ(Campo(r, 340, 17), QStringLiteral("00000000000025000"));
    EXPECT_EQ(Campo(r, 357, 34), QStringLiteral("00000000000075000"
                                                "00000000000015000"));
    EXPECT_EQ(Campo(r, 612, 17), QStringLiteral("00000000000015000"));
    // Output less input, 250 - 150 = 100; the percentage that follows is 100,00, so the next field
    // repeats the 100.
    EXPECT_EQ(Campo(r, 629, 17), QStringLiteral("00000000000010000"));
    EXPECT_EQ(Campo(r, 646, 5), QStringLiteral("10000"));
    EXPECT_EQ(Campo(r, 651, 17), QStringLiteral("00000000000010000"));
    EXPECT_EQ(Campo(r, 668, 17), QStringLiteral("00000000000001250"));
    EXPECT_EQ(Campo(r, 702, 17), QStringLiteral("00000000000030000"));
    // 100,00 less the 12,50 to compensate is 87,50, the total the window showed. The 300 in the
    // field before takes no part in it.
    EXPECT_EQ(Campo(r, 753, 17), QStringLiteral("00000000000008750"));
    EXPECT_EQ(Campo(r, 787, 17), QStringLiteral("00000000000008750"));
    EXPECT_EQ(Campo(r, 859, 1), QStringLiteral("2"));
    EXPECT_EQ(Campo(r, 860, 17), QStringLiteral("00000000000008750"));
    // Only the twenty digits of the account are kept, without the blanks or the leading ES91 of
    // the stored number.
    EXPECT_EQ(Campo(r, 877, 20), QStringLiteral("21000418450200051332"));
    // Texts are filled with blanks on the right up to their width, 16 here.
    EXPECT_EQ(Campo(r, 1311, 16), QStringLiteral("GIRONA          "));
    EXPECT_EQ(Campo(r, 1327, 2), QDate::currentDate().toString(QStringLiteral("dd")));

    // The place and the delegation are saved with the company's settings once the form has gone
    // through.
    text::IniFile ini(DirDatos + QStringLiteral("Empresa.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("Zareroz"), QStringLiteral("Localidad")),
              QStringLiteral("GIRONA"));
    EXPECT_EQ(ini.readString(QStringLiteral("Zareroz"), QStringLiteral("Delegación")),
              QStringLiteral("17"));
    // The library is unloaded when the request ends, so anything it remembers between requests has
    // to come from a file.
    EXPECT_FALSE(LibreriaZarerozCargada(lzZareroz));

    // A second request in a row: the place comes back from the company's settings.
    QString localidad;
    Conducir([&] { EXPECT_TRUE(Presentar()); }, {[&](QWidget *w) {
                 localidad = w->findChild<QLineEdit *>(QStringLiteral("EditLocalidad300"))->text();
                 // Button4 leaves the window without printing, so the place read just before can
                 // only come from what the first request saved.
                 Pulsar(w, "Button4");
             }});
    EXPECT_EQ(localidad, QStringLiteral("GIRONA"));
}

// Without a printer queue each request first says so (the library still opens its window).
void Cerrar(QWidget *w)
{
    // Guards the order of the steps: if the notice about the printer did not come first, this
    // would close the form itself.
    EXPECT_NE(w->objectName(), QStringLiteral("VMods"));
    auto *d = qobject_cast<QDialog *>(w);
    ASSERT_NE(d, nullptr);
    QTimer::singleShot(0, d, &QDialog::reject);
}

TEST_F(Zareroz, TheModulesFailureAndItsErrorReportPrintNothing)
{
    // No CUPS server is started here, so each request begins with the notice that Cerrar
    // dismisses.
    Instalacion inst;
    ASSERT_TRUE(LibreriaZarerozInstalada(lzZareroz));
    // The module cannot run: the message, the window stays open.
    qputenv("FALSO_MODO", "fallo");
    QStringList textos = Conducir([&] { EXPECT_TRUE(Presentar()); },
                                  {
                                      Cerrar,
                                      [](QWidget *w) { Pulsar(w, "BtnImprimir"); },
                                      [](QWidget *w) { Responder(w, QMessageBox::Ok); },
                                      [](QWidget *w) {
                                          // After the module's failure the next window is the form
                                          // again, so the user can correct it or leave.
                                          EXPECT_EQ(w->objectName(), QStringLiteral("VMods"));
                                          Pulsar(w, "Button4");
                                      },
                                  });
    // Only the message answered through Responder is recorded; the notice closed by Cerrar adds no
    // text.
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(
        textos[0].startsWith(QStringLiteral("Ha sido imposible ejecutar el programa de la AEAT.")));
    // The module reports errors: shown, nothing printed, the settings untouched.
    qputenv("FALSO_MODO", "errores");
    QString informe;
    Conducir([&] { EXPECT_TRUE(Presentar()); },
             {
                 Cerrar,
                 [](QWidget *w) { Pulsar(w, "BtnImprimir"); },
                 [&](QWidget *w) {
                     // Reported errors open a window of their own with the contents of the report,
                     // instead of a message box.
                     EXPECT_EQ(w->objectName(), QStringLiteral("VErrores"));
                     informe =
                         w->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
                     Pulsar(w, "BitBtn1");
                 },
                 [](QWidget *w) { Pulsar(w, "Button4"); },
             });
    EXPECT_TRUE(informe.startsWith(QStringLiteral("Casilla 01: la base no cuadra")));
    // The successful request in the test above writes this file; after two failed ones it must not
    // exist.
    EXPECT_FALSE(QFile::exists(DirDatos + QStringLiteral("Empresa.ini")));
    // One call for each request: the run that failed is recorded too, and neither request went on
    // to the second run that prints.
    EXPECT_EQ(inst.Llamadas().size(), 2);
}
