/*
 * Checks what a listing dialog does with its preview, print and publish buttons, and how the
 * printer window chooses and stores a printer. The preview window, the print output and the e-mail
 * calls are replaced by recorders, so a click can be judged by what reached them. Modal windows
 * are answered by AlAbrirse, which has to be started before the click that opens them. The printer
 * choice lives in variables shared by the whole process, so the tests set the ones they depend on
 * first.
 */
#include "output/correolistados.h"
#include "output/dialogo2.h"
#include "output/listado.h"
#include "output/paginahtml.h"
#include "output/qrstandardpreview.h"
#include "output/selimpresora.h"

#include "core/bitbtnmenu.h"
#include "core/estado.h"
#include "core/iniprograma.h"
#include "cups_prueba.h"
#include "frame/lanzadores.h"
#include "platform/report/preview.h"
#include "platform/text/inifile.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/output/listado_prueba.h"
#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPointer>
#include <QTimer>

using lprueba::TLVentas;

namespace {

// Runs `paso` on the next modal window of the class once it is up; the watcher is returned (it
// goes once it has run).
template <class T, class F>
QPointer<QTimer> AlAbrirse(F paso)
{
    // The timer looks every 10 ms and keeps running until a window of class T is the active modal
    // one. It fires from that window's own event loop, while the code that opened it is still
    // waiting. Whatever the step captures by reference must outlive the timer.
    auto *reloj = new QTimer;
    reloj->setInterval(10);
    QObject::connect(reloj, &QTimer::timeout, [reloj, paso] {
        if (auto *v = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // The timer stops before the step runs. A step that enters another event loop would
            // otherwise let it fire again and answer the window twice. It is deleted later because
            // its own signal is still being handled.
            reloj->stop();
            reloj->deleteLater();
            paso(v);
        }
    });
    reloj->start();
    return reloj;
}

// A listing dialog of the tests' listing, with the rows and title it is given.
class TVPrueba : public TVDialogo2 {
public:
    // Rows and title are read each time a listing is created, so a test can change them between
    // two clicks on the same dialog.
    std::vector<lprueba::Fila> filas = lprueba::FilasDePrueba();
    QString titulo = QStringLiteral("Ventas: <enero> / 2026");
    int creados = 0;
    std::unique_ptr<TListado> CrearListado() override
    {
        ++creados;
        auto l = std::make_unique<TLVentas>(filas);
        l->title = titulo;
        return l;
    }
};

// The e-mail calls installed for the test's lifetime: a library present that records each page.
struct CorreoGrabado {
    // This copy is made before the constructor body replaces the calls, so it holds the ones to
    // put back.
    TCorreoListados anterior = CorreoListados();
    QStringList nombres;
    QList<QStringList> paginas;
    // The answer the recorder gives as to whether a message was created. It is read at each call,
    // so a test can change it while the dialog is open.
    bool creado = true;
    CorreoGrabado()
    {
        CorreoListados().Presente = [] { return true; };
        CorreoListados().EnviarHTMLPorDorizev = [this](const QString &n, const QStringList &l) {
            nombres += n;
            // The whole list is added as one element, so paginas[i] holds the lines sent under
            // nombres[i].
            paginas += l;
            return creado;
        };
    }
    ~CorreoGrabado() { CorreoListados() = anterior; }
};

// The pages the preview window would show, counted instead of shown.
struct VistaContada {
    int vistas = 0;
    report::PreviewWindow anterior;
    VistaContada()
    {
        anterior = report::setPreviewWindow([this](report::Report &) { ++vistas; });
    }
    ~VistaContada() { report::setPreviewWindow(anterior); }
};

QByteArray Leer(const QString &fichero)
{
    // A file that cannot be opened reads as empty, so comparing it with a real page fails.
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(TVDialogo2, VisualizarPreviewsAndImprimirPrintsEachAFreshListingThenCloseTheDialog)
{
    AplicacionDeWidgets();
    VistaContada vista;
    NombreImpresora = QStringLiteral("Listados");
    ImpresoraCalidad = 0;
    std::vector<report::PrintSettings> trabajos;
    const report::PrintOutput anterior = report::setPrintOutput(
        [&](const std::vector<report::Page> &, const report::PrintSettings &s, QString *) {
            trabajos.push_back(s);
            return 1;
        });
    TVPrueba d;
    ASSERT_TRUE(MostrarActiva(&d));
    EXPECT_TRUE(d.BtnVisualizar->isDefault());
    EXPECT_TRUE(d.BtnAyuda->isVisible());
    EXPECT_FALSE(d.BtnAyuda->isEnabled());
    d.BtnVisualizar->click();
    EXPECT_EQ(vista.vistas, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Previewing closed the dialog, so it is shown again before printing.
    ASSERT_TRUE(MostrarActiva(&d));
    d.BtnImprimir->click();
    // Put back before the size check, which would leave the test on failure. The recorder refers
    // to a local list.
    report::setPrintOutput(anterior);
    ASSERT_EQ(trabajos.size(), 1u);
    EXPECT_EQ(trabajos[0].printer, u"Listados");
    EXPECT_EQ(trabajos[0].quality, report::Quality::High);
    // One listing for the preview and one for the print: neither output reuses the other's.
    EXPECT_EQ(d.creados, 2);
    EXPECT_EQ(d.result(), QDialog::Accepted);

    d.HabilitarBotones(false);
    // The list in braces needs a single type, and BtnPublicar is of a class of its own, so it is
    // cast to the common base.
    for (QPushButton *b :
         {d.BtnImprimir, d.BtnVisualizar, static_cast<QPushButton *>(d.BtnPublicar)})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(d.BtnCerrar->isEnabled());
}

TEST(TVDialogo2, WithoutTheEmailLibraryPublicarSavesThePageUnderTheTitlesFileName)
{
    AplicacionDeWidgets();
    QTemporaryDir carpeta;
    TVPrueba d;
    d.titulo = QStringLiteral("a/b: <c>");
    ASSERT_TRUE(MostrarActiva(&d));
    EXPECT_EQ(d.BtnPublicar->PopupMenu(), nullptr) << "no menu without the e-mail library";
    QString propuesto;
    const QString fichero = carpeta.filePath(QStringLiteral("listado.htm"));
    AlAbrirse<QFileDialog>([&](QFileDialog *g) {
        EXPECT_EQ(g->windowTitle(), u"Guardar en fichero HTML");
        EXPECT_EQ(g->defaultSuffix(), u"htm");
        // The proposed name is kept before the test picks its own file. Each of the characters / :
        // < > in the title becomes a hyphen and spaces stay, so "a/b: <c>" gives "a-b- -c-".
        propuesto = QFileInfo(g->selectedFiles().value(0)).completeBaseName();
        g->selectFile(fichero);
        // selectFile leaves the name box alone while it has the focus, which the dialog may or
        // may not have been given by now: the name is typed there as a user would.
        if (auto *nombre = g->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nombre->setText(QFileInfo(fichero).fileName());
        // accept() is protected in QFileDialog but public in QDialog. As it is virtual, the call
        // through the base still runs the file dialog's own version.
        static_cast<QDialog *>(g)->accept();
    });
    d.BtnPublicar->click();
    EXPECT_EQ(propuesto, u"a-b- -c-");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // A second listing with the same rows and title gives the expected page, and the file must
    // match it byte for byte.
    TLVentas l(lprueba::FilasDePrueba());
    l.title = d.titulo;
    QStringList lineas;
    ASSERT_TRUE(l.Publicar(lineas));
    EXPECT_EQ(Leer(fichero), BytesPaginaHTML(lineas));
}

TEST(TVDialogo2, ACancelledSaveOrNothingQualifyingWritesNothingAndKeepsTheDialogOpen)
{
    AplicacionDeWidgets();
    QTemporaryDir carpeta;
    TVPrueba d;
    ASSERT_TRUE(MostrarActiva(&d));
    AlAbrirse<QFileDialog>([&](QFileDialog *g) {
        g->selectFile(carpeta.filePath(QStringLiteral("no.htm")));
        g->reject();
    });
    d.BtnPublicar->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(QDir(carpeta.path()).isEmpty());

    pruebas::CapturaMensajes mensajes;
    // With no rows nothing qualifies, so publishing and printing should each show a message and
    // stop there.
    d.filas.clear();
    bool dialogo = false;
    QPointer<QTimer> vigia = AlAbrirse<QFileDialog>([&](QFileDialog *g) {
        dialogo = true;
        g->reject();
    });
    d.BtnPublicar->click();
    d.BtnImprimir->click();
    // Gives the 10 ms watcher time for several looks, so a file dialog opened late would still be
    // noticed.
    QTest::qWait(50);
    EXPECT_FALSE(dialogo) << "no file dialog when nothing qualifies";
    EXPECT_EQ(mensajes.textos.size(), 2) << "the message once per output";
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    // The watcher is still running if no dialog appeared, and it refers to the local variables of
    // this test. If it did run, the pointer is null and deleting it does nothing.
    delete vigia.data();
}

TEST(TVDialogo2, WithTheEmailLibraryPublicarOffersItsMenuAndRunsTheDefaultItem)
{
    AplicacionDeWidgets();
    // Installed before the dialog exists, so the library is present whenever the dialog asks for
    // it.
    CorreoGrabado correo;
    // The value chooses the default item of the menu: 0 is sending by e-mail and 1 is saving as a
    // file.
    PublicarOpcionPorOmision = 0;
    TVPrueba d;
    ASSERT_TRUE(MostrarActiva(&d));
    ASSERT_EQ(d.BtnPublicar->PopupMenu(), d.PopupPublicar);
    QStringList items;
    for (QAction *a : d.PopupPublicar->actions())
        items += a->text();
    EXPECT_EQ(items,
              (QStringList{"Enviar por correo electrónico...", "Guardar como fichero HTML..."}));
    EXPECT_EQ(d.PopupPublicar->defaultAction(), d.EnviarPorCorreo);

    correo.creado = false; // the library reports no message created: the dialog stays
    d.BtnPublicar->click();
    ASSERT_EQ(correo.nombres, QStringList{QStringLiteral("Ventas- -enero- - 2026")});
    // The name sent has hyphens in place of the special characters, while the page keeps the real
    // title, with "<" written as an HTML entity.
    EXPECT_TRUE(correo.paginas[0].contains(u"  <TITLE>Ventas: &lt;enero> / 2026</TITLE>"_qs));
    EXPECT_NE(d.result(), QDialog::Accepted);
    correo.creado = true;
    d.BtnPublicar->click();
    // The count includes the first attempt, which the library refused.
    EXPECT_EQ(correo.nombres.size(), 2);
    EXPECT_EQ(d.result(), QDialog::Accepted);

    PublicarOpcionPorOmision = 1; // saving is the default item
    TVPrueba otro;
    ASSERT_TRUE(MostrarActiva(&otro));
    EXPECT_EQ(otro.PopupPublicar->defaultAction(), otro.GuardarHTML);
    bool guardar = false;
    AlAbrirse<QFileDialog>([&](QFileDialog *g) {
        guardar = true;
        g->reject();
    });
    otro.BtnPublicar->click();
    EXPECT_TRUE(guardar);
    // Still two, so the default item that saves does not go through the e-mail library.
    EXPECT_EQ(correo.nombres.size(), 2);
}

// The printer dialog on the queues of a CUPS server of the test's own.
TEST(TVSelImpresora, ChoosesAmongTheInstalledQueuesAndStoresTheFourValuesOnlyOnOK)
{
    AplicacionDeWidgets();
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    // Oficina is added as the default queue. It is the one shown further down when the stored
    // printer is not installed.
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Oficina"), true));
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Almacen")));
    // Declared after the server, so it is destroyed first and the program's printers are put back
    // while the server still exists.
    impprueba::ImpresionEnCups enCups;

    NombreImpresora = QStringLiteral("Almacen");
    ImpresoraBandeja = 1;
    ImpresoraCalidad = 2;
    ImpresoraColor = 1;
    {
        TVSelImpresora d;
        d.Cargar();
        EXPECT_EQ(d.windowTitle(), u"Seleccionar impresora");
        EXPECT_EQ(d.Impresora->count(), 2);
        EXPECT_EQ(d.Impresora->currentText(), u"Almacen");
        EXPECT_EQ(d.Bandeja->currentText(), u"Bandeja superior");
        EXPECT_EQ(d.Bandeja->count(), 12);
        EXPECT_EQ(d.Calidad->checkedButton()->text(), u"&Baja");
        EXPECT_EQ(d.Color->checkedButton()->text(), u"&Color");
        // The dialog was never shown, so isVisible() would be false for all its buttons.
        // isHidden() tells whether this one was hidden on purpose.
        EXPECT_FALSE(d.BtnAyuda->isHidden());
        EXPECT_FALSE(d.BtnAyuda->isEnabled());
    }

    // A stored printer no longer installed shows the current one; Cancel keeps the stored name.
    NombreImpresora = QStringLiteral("Vieja");
    AlAbrirse<TVSelImpresora>([](TVSelImpresora *d) {
        EXPECT_EQ(d->Impresora->currentText(), u"Oficina");
        d->BtnCancelar->click();
    });
    EXPECT_FALSE(TVSelImpresora::Seleccionar());
    EXPECT_EQ(NombreImpresora, u"Vieja");

    // The stored name is still "Vieja", and the step leaves the printer box alone. Accepting
    // therefore stores "Oficina", the printer the window was showing.
    AlAbrirse<TVSelImpresora>([](TVSelImpresora *d) {
        d->Bandeja->setCurrentIndex(d->Bandeja->findText(QStringLiteral("Cassette")));
        // The ids of the buttons are the values stored: 3 for the quality here and 0 for the
        // colour on the next line.
        d->Calidad->button(3)->click();
        d->Color->button(0)->click();
        d->BtnAceptar->click();
    });
    EXPECT_TRUE(TVSelImpresora::Seleccionar());
    EXPECT_EQ(NombreImpresora, u"Oficina");
    EXPECT_EQ(ImpresoraBandeja, 12);
    EXPECT_EQ(ImpresoraCalidad, 3);
    EXPECT_EQ(ImpresoraColor, 0);

    // The choice is saved with the program settings.
    QTemporaryDir carpeta;
    text::IniFile ini(carpeta.filePath(QStringLiteral("Quantoria.ini")));
    EscribirIniPrograma(ini);
    EXPECT_EQ(ini.readString(QStringLiteral("General"), QStringLiteral("Impresora"), {}),
              u"Oficina");
    // The default given to each integer read differs from the expected value, so a key that was
    // not written cannot pass.
    EXPECT_EQ(ini.readInteger(QStringLiteral("General"), QStringLiteral("Impresora Bandeja"), 0),
              12);
    EXPECT_EQ(ini.readInteger(QStringLiteral("General"), QStringLiteral("Impresora Calidad"), 0),
              3);
    EXPECT_EQ(ini.readInteger(QStringLiteral("General"), QStringLiteral("Impresora Color"), 1), 0);
}

TEST(TVSelImpresora, IsOpenedFromTheMainMenuAndFromThePreviewWhichAppliesTheChoice)
{
    AplicacionDeWidgets();
    GuardaLanzadores lanzadores;
    RegistrarSeleccionarImpresora();
    EXPECT_TRUE(bool(Lanzador(QStringLiteral("SeleccionarImpresora1"))));

    const TImpresorasSistema dos{{QStringLiteral("Oficina"), QStringLiteral("Listados")},
                                 QStringLiteral("Oficina")};
    // A fixed list of two printers takes the place of the system's, so no print server is needed
    // here.
    const auto fuente = FijarFuenteImpresoras([dos] { return dos; });
    NombreImpresora = QStringLiteral("Oficina");
    TLVentas l(lprueba::FilasNumeradas(10));
    l.prepare();
    TQRStandardPreview v(l);
    ASSERT_TRUE(v.SeleccionarImpresora->isEnabled());
    AlAbrirse<TVSelImpresora>([](TVSelImpresora *d) {
        d->Impresora->setCurrentIndex(1);
        d->Calidad->button(1)->click();
        d->BtnAceptar->click();
    });
    v.SeleccionarImpresora->trigger();
    FijarFuenteImpresoras(fuente);
    // The choice must reach the listing being previewed as well as the program's own setting.
    // Quality 1 becomes Medium in the listing.
    EXPECT_EQ(l.printer.printer, u"Listados");
    EXPECT_EQ(l.printer.quality, report::Quality::Medium);
    EXPECT_EQ(NombreImpresora, u"Listados");
}
