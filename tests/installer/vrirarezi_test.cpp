// The installer's wizard offscreen, on a user's folders in a temporary folder: the pages it opens
// on for what is installed, its rules, a whole installation from the build's installation folder
// and the uninstallation from the copy it leaves.
#include "installer/vrirarezi.h"

#include "core/estructuras.h"
#include "core/mensajes.h"
#include "core/version.h"
#include "frame/acerca.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "installer/ejecucion.h"
#include "installer/fondo.h"
#include "installer/raizdatos.h"
#include "masters/estructuras.h"
#include "platform/db/maintenance.h"
#include "platform/db/catalog.h"
#include "platform/db/layout.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/platform/report/cupsd_prueba.h"
#include "tests/installer/instalacion_prueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Runs the wizard class TVRirarezi through its own widgets and checks pages, texts, files and keys
// after each step. SetUp lays out a home, a registry store and a source folder with small
// archives; Entorno() hands these to a wizard, Arrancar() picks the entry page or refuses, and
// Siguiente() walks on from there. Instalar() and FijarValor() seed an earlier state without the
// wizard, while Cajas answers the message boxes and must exist before the wizard that raises them.
// The registry store setting outlives a single test, so TearDown resets it. The closing tests, on
// the background bands and the network mounts, call plain functions and need no window.
class Rirarezi : public ::testing::Test {
protected:
    // The application object comes first because no widget can be built without one, and the
    // wizards are built right after this in the test bodies.
    void SetUp() override
    {
        AplicacionDeWidgets();
        ASSERT_TRUE(tmp.isValid());
        // The home and the source folder are siblings under the temporary folder, so a test can
        // wipe the home between cases and still install from the same source.
        casa = tmp.filePath(u"casa"_qs);
        d = DisposicionEn(casa);
        QDir().mkpath(d.raiz);
        origen = tmp.filePath(u"origen"_qs);
        // From here the keys written by FijarValor, by the installation and by the wizard meet in
        // one file inside the test's own layout, not in the user's real store.
        reg::Registry::setStoreFiles(d.registro, {});
        CrearOrigen(origen);
    }
    // The store files are set on the class, not on an object, so without this reset the next test
    // would start on a path in a deleted temporary folder.
    void TearDown() override { reg::Registry::setStoreFiles({}, {}); }

    // Builds a fresh description at each call from the fixture's current values. A test that wants
    // another source folder must therefore change `origen` before calling it, and one that wants
    // the uninstaller changes `programa` in the returned copy.
    TEntornoRirarezi Entorno() const
    {
        TEntornoRirarezi e;
        e.disposicion = d;
        e.origen = origen + u'/';
        e.programa = origen + u"/rirarezi"_qs;
        const TVersion v = VersionPrograma();
        e.version = {v.Mayor, v.Menor, v.Revision, 0};
        // Captures the fixture, not a copy of the list, so mounts set after the wizard has started
        // are still seen when it asks. The environment must not outlive the fixture for the same
        // reason.
        e.unidadesRed = [this] { return montajes; };
        return e;
    }

    // Answers every box, recording its text; questions get `respuesta`.
    struct Cajas {
        // Texts in the order the boxes appeared. Tests often join them into one string, so that an
        // unexpected extra box makes the comparison fail as well.
        QStringList textos;
        TModalResult respuesta = mrYes;
        // A box offering Yes counts as a question and gets `respuesta`, which a test may change
        // between two steps; other boxes get OK. The lambda holds `this`, so a Cajas must stay
        // where it was made. Being the last member, the handler is destroyed before the fields it
        // writes to.
        ManejadorMensajesTemporal manejador{[this](const PeticionMensaje &p) {
            textos << p.texto;
            return p.botones.contains(mbYes) ? respuesta : mrOk;
        }};
    };

    // Checks both conditions before clicking because click() is ignored on a disabled button but
    // still acts on a hidden one. A fatal failure here leaves this helper alone: the calling test
    // goes on with its next line.
    void Siguiente(TVRirarezi &w, const QString &esperada)
    {
        ASSERT_TRUE(w.BtnSiguiente->isVisible() && w.BtnSiguiente->isEnabled())
            << "on " << w.PaginaActual().toStdString();
        w.BtnSiguiente->click();
        ASSERT_EQ(w.PaginaActual(), esperada);
    }

    // An installation made before, as the run leaves it.
    void Instalar(QChar modo, const QString &dirRed = {})
    {
        // Calls the run directly, with no window and no pages. It therefore leaves what
        // EjecutarInstalacion itself makes, but not the `desinstalar` copy, which the
        // reinstallation test relies on.
        TPeticionInstalacion p;
        p.disposicion = d;
        p.origen = origen;
        p.modulos.modo = modo;
        p.modulos.programa = true;
        p.modulos.dorizev = true;
        // Of the five tax groups just the first is installed.
        p.modulos.hacienda = {true, false, false, false, false};
        p.dirRed = dirRed.isEmpty() ? d.datosPropuestos : dirRed;
        EjecutarInstalacion(p);
    }

    // Writes one text value, opening the key with `true` because the tests use it on a new store
    // where the key may not exist yet.
    void FijarValor(const QString &clave, const QString &nombre, const QString &valor)
    {
        reg::Registry r(reg::RootKey::LocalMachine);
        ASSERT_TRUE(r.openKey(clave, true));
        ASSERT_TRUE(r.writeString(nombre, valor));
    }

    // Declared before the other fields, so it is destroyed after them; its destructor removes the
    // whole tree the test worked in.
    QTemporaryDir tmp;
    QString casa, origen;
    TDisposicion d;
    // Mount points reported to the wizard as network drives. Empty unless a test sets it, which
    // means a computer without network folders.
    QStringList montajes;
};

// The path is Inst1, Leame, Inst2, Inst3, Inst4, InstModulos, Inst6, then two steps back and a
// cancelled wizard. The run is not started, so the last check can demand that no product folder
// exists.
TEST_F(Rirarezi, ANewInstallationWalksItsPagesAndTheSummaryListsTheChoice)
{
    Cajas cajas;
    TVRirarezi w(Entorno());
    ASSERT_TRUE(w.Arrancar());
    w.show();
    EXPECT_EQ(w.PaginaActual(), u"Inst1"_qs);
    EXPECT_EQ(w.windowTitle(), u"Instalación de Zidividir 5"_qs);
    // This label belongs to the warning about replacing another mode, which has no place where
    // nothing is installed. The Back button is off because the history is still empty.
    EXPECT_FALSE(w.Label1_3->isVisible());
    EXPECT_FALSE(w.BtnAnterior->isEnabled());
    Siguiente(w, u"Leame"_qs);
    EXPECT_EQ(w.MemoLeame->toPlainText(), u"Contrato de prueba.\n"_qs);

    // The acceptance line blinks: 800 ms shown, 200 hidden.
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 800);
    EXPECT_TRUE(w.LabelL_2->isVisible());
    // The timer's slot is called by hand, so the blink is checked without waiting for real time:
    // the first call hides the line and sets 200 ms, the second shows it and sets 800 ms again.
    w.Timer1Timer();
    EXPECT_FALSE(w.LabelL_2->isVisible());
    EXPECT_EQ(w.Timer1->interval(), 200);
    w.Timer1Timer();
    EXPECT_TRUE(w.LabelL_2->isVisible());
    EXPECT_EQ(w.Timer1->interval(), 800);

    Siguiente(w, u"Inst2"_qs);
    // Leaving the licence page must stop the timer, otherwise it would go on toggling a label on a
    // page no longer shown.
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.ComboDir->currentText(), NormalizarCarpeta(d.raiz, false));
    EXPECT_TRUE(w.ComboDir->isEnabled());
    // The top item of the folder tree repeats the proposed folder between angle brackets.
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->text(0), u"<"_qs + w.ComboDir->currentText() + u'>');
    Siguiente(w, u"Inst3"_qs);
    EXPECT_FALSE(w.BtnSiguiente->isEnabled()) << "no mode chosen yet";
    w.CheckServidor->click();
    // This label appears for a workstation; the test without the first tax archive checks the
    // opposite case.
    EXPECT_FALSE(w.LabelR2_4->isVisible());
    // A server's data root: proposed, made when missing, never the program folder.
    Siguiente(w, u"Inst4"_qs);
    EXPECT_EQ(w.EditCarpeta->text(), NormalizarCarpeta(d.datosPropuestos, false));
    EXPECT_TRUE(w.BtnSiguiente->isEnabled());
    // Each setText is judged at once, without a click: the program folder turns Next off, and a
    // path where neither `nueva` nor `Datos` exists yet turns it on again.
    w.EditCarpeta->setText(d.CarpetaPrograma());
    EXPECT_FALSE(w.BtnSiguiente->isEnabled());
    w.EditCarpeta->setText(tmp.filePath(u"nueva/Datos"_qs));
    EXPECT_TRUE(w.BtnSiguiente->isEnabled());
    Siguiente(w, u"InstModulos"_qs);
    EXPECT_TRUE(w.PanelT->isVisible());
    EXPECT_EQ(w.CheckHacienda->checkState(), Qt::Checked);
    // With no module chosen there is nothing to install.
    for (QCheckBox *c : {w.CheckPrograma, w.CheckDorizev, w.CheckHacienda})
        if (c->checkState() != Qt::Unchecked)
            c->click();
    // Clicking the group's box clears the items of its list.
    EXPECT_EQ(w.CLBHacienda->item(0)->checkState(), Qt::Unchecked) << "the group follows its box";
    EXPECT_FALSE(w.BtnSiguiente->isEnabled());
    // The dependence also runs the other way: one ticked item out of several puts the group's box
    // in its partial state, and that alone is enough to go on.
    w.CLBHacienda->item(3)->setCheckState(Qt::Checked);
    EXPECT_EQ(w.CheckHacienda->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(w.BtnSiguiente->isEnabled());
    // The program joins the single tax form while Dorizev stays off, which is why the summary
    // below ends with two modules.
    w.CheckPrograma->click();
    Siguiente(w, u"Inst6"_qs);
    // On the summary page Next gives way to BtnRirarezi, the button that starts the run.
    EXPECT_FALSE(w.BtnSiguiente->isVisible());
    const QString fabricante = d.CarpetaFabricante();
    // The whole text is compared, so order, blank lines and tabs count. The tax line says "uno o
    // más" for the one form ticked above, without naming it.
    EXPECT_EQ(w.Resumen->toPlainText(),
              QStringList({u"Directorio raíz de la instalación:"_qs, u'\t' + fabricante,
                           u"Directorio de instalación de Zidividir 5:"_qs,
                           u'\t' + fabricante + u"/QN5"_qs, QString(),
                           u"Modo de la instalación/reinstalación:"_qs, u"\tRED (SERVIDOR)"_qs,
                           QString(), u"Instalación/reinstalación de los siguientes módulos:"_qs,
                           u"\tZidividir 5"_qs,
                           u"\tUno o más módulos de impresión de Zareroz de Hacienda"_qs})
                  .join(u'\n'));
    EXPECT_EQ(w.Titulo9->text(), u"Instalando Zidividir 5 versión RED (SERVIDOR)..."_qs);

    // Back through the history to the mode page, and closing before the end asks.
    w.BtnAnterior->click();
    // The second step back passes InstModulos and lands on Inst4, where Next has to be visible
    // again after being hidden on the summary.
    w.BtnAnterior->click();
    EXPECT_EQ(w.PaginaActual(), u"Inst4"_qs);
    EXPECT_TRUE(w.BtnSiguiente->isVisible());
    // With No the close is refused and the window stays; the same close() with Yes then lets it
    // go.
    cajas.respuesta = mrNo;
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(cajas.textos.value(0), u"¿Desea cancelar la instalación de Zidividir 5?"_qs);
    cajas.respuesta = mrYes;
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(QFileInfo::exists(fabricante)) << "nothing written";
}

// Each case builds an installed state from scratch and starts a new wizard on it. Versions are
// compared by major and minor number: a revision 3 higher still opens Reinst1, while a minor
// number 1 higher makes Arrancar() return false. Mode M leads to the new-installation page with
// the replacement warning, and a key whose program is missing counts as nothing installed.
TEST_F(Rirarezi, WhatIsInstalledChoosesTheEntryPageAndAnInstalledNewerVersionStops)
{
    struct Caso {
        const char *version; // of the installed program; null: the key without its program
        QChar modo;
        bool arranca;
        const char *pagina;
        bool reemplaza; // Label1_3 and Label1_4 shown
    };
    const TVersion v = VersionPrograma();
    const QByteArray mayor = QByteArray::number(v.Mayor);
    const QByteArray menor = QByteArray::number(v.Menor);
    const QByteArray masRevision =
        mayor + '.' + menor + '.' + QByteArray::number(v.Revision + 3) + ".0";
    const QByteArray masMenor = mayor + '.' + QByteArray::number(v.Menor + 1) + ".0.0";
    const QByteArray igual = mayor + '.' + menor + ".0.0";
    // The cases keep bare pointers into the byte arrays above, which works because those are named
    // variables that live until the end of the test.
    const Caso casos[] = {
        {masRevision.constData(), u'S', true, "Reinst1", false}, // release numbers never block
        {masMenor.constData(), u'S', false, "", false},
        {igual.constData(), u'P', true, "Reinst1", false},
        {igual.constData(), u'M', true, "Inst1", true},
        {nullptr, u'S', true, "Inst1", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.version ? c.version : "sin programa");
        // Without this wipe the last case, which has no program, would find the files left by the
        // one before it.
        QDir(casa).removeRecursively();
        QDir().mkpath(d.raiz);
        const QString programa = d.CarpetaPrograma();
        if (c.version) {
            EscribirFichero(programa + u"/quantoria"_qs, "#!/bin/sh\n");
            EscribirFichero(programa + u"/MANIFIESTO.INI"_qs, Manifiesto("quantoria", c.version));
        }
        // Written in every case, also the one without a program, to show that the key alone does
        // not make an installation.
        FijarValor(u"\\SOFTWARE\\Verozera\\Zidividir 5"_qs, u"Directorio"_qs, programa);
        FijarValor(u"\\SOFTWARE\\Verozera\\Zidividir 5"_qs, u"Versión"_qs, QString(c.modo));
        Cajas cajas;
        TVRirarezi w(Entorno());
        ASSERT_EQ(w.Arrancar(), c.arranca);
        if (!c.arranca) {
            // The marker %1 occurs twice and one arg() fills both. With an own version of 5.2.7,
            // for example, the text would name 5.2.7 as the one to install and 5.3.0 as the one
            // installed.
            EXPECT_EQ(cajas.textos.value(0),
                      QStringLiteral("La versión que quiere instalar (%1.%2.%3) es anterior a la "
                                     "que ya hay instalada (%1.%4.0).\r\rSi desea proceder con la "
                                     "instalación, deberá desinstalar antes la versión antigua.")
                          .arg(v.Mayor)
                          .arg(v.Menor)
                          .arg(v.Revision)
                          .arg(v.Menor + 1));
            // A refused start has no page to look at, so the window is not shown.
            continue;
        }
        w.show();
        EXPECT_EQ(w.PaginaActual(), QLatin1String(c.pagina));
        EXPECT_EQ(w.Label1_3->isVisible(), c.reemplaza);
        EXPECT_EQ(w.Label1_4->isVisible(), c.reemplaza);
        if (c.reemplaza) {
            EXPECT_EQ(w.Label1_4->text(), u"Si continúa con la instalación REEMPLAZARÁ la versión "
                                          "MONOPUESTO por la versión RED."_qs);
        }
        if (QLatin1String(c.pagina) == u"Reinst1"_qs) {
            EXPECT_EQ(w.Operacion(), u"reinstalación"_qs);
            // The mode recorded in the key is already ticked on the mode page before the user gets
            // there: S ticks the server box, P the workstation one.
            EXPECT_TRUE((c.modo == u'S' ? w.CheckServidor : w.CheckPuesto)->isChecked());
            EXPECT_EQ(w.Label2_2->text(), programa);
        }
        if (c.version) {
            // Installed: past the licence straight to the mode.
            Siguiente(w, u"Leame"_qs);
            // Inst2, where the folder is chosen, is left out here, even for mode M, which entered
            // by Inst1 like a new installation.
            Siguiente(w, u"Inst3"_qs);
        }
        // hide() and not close(), because closing an unfinished wizard asks whether to cancel.
        w.hide();
    }
}

// Installs directly with a data folder other than the proposed one, reinstalls through the wizard,
// and then uninstalls from the link on the reinstallation page. The data folder has to survive all
// three.
TEST_F(Rirarezi, AReinstallationKeepsTheModeAndProposesTheDataFolderInUse)
{
    // The final slash matters: the INI is later compared with this exact text, and file names are
    // appended to it directly. The wizard shows the normalized form instead.
    const QString datos = tmp.filePath(u"otros/Datos/"_qs);
    Instalar(u'S', datos);
    const QString desinstalar = d.CarpetaPrograma() + u"/desinstalar"_qs;
    EXPECT_FALSE(QFile::exists(desinstalar)) << "made by the wizard's run only";
    {
        // The block ends the first wizard and its box handler before the second pair is made on
        // the same installation.
        Cajas cajas;
        TVRirarezi w(Entorno());
        ASSERT_TRUE(w.Arrancar());
        w.show();
        EXPECT_EQ(w.PaginaActual(), u"Reinst1"_qs);
        EXPECT_EQ(w.windowTitle(), u"Reinstalación de Zidividir 5"_qs);
        EXPECT_EQ(w.Label2_1->text(), u"Zidividir 5 versión RED (SERVIDOR) ya está instalado en "
                                      "este equipo, en la siguiente carpeta:"_qs);
        Siguiente(w, u"Leame"_qs);
        Siguiente(w, u"Inst3"_qs);
        EXPECT_TRUE(w.CheckServidor->isChecked());
        Siguiente(w, u"Inst4"_qs);
        EXPECT_EQ(w.EditCarpeta->text(), NormalizarCarpeta(datos, false));
        Siguiente(w, u"InstModulos"_qs);
        Siguiente(w, u"Inst6"_qs);
        EXPECT_EQ(w.Titulo8->text(), u"Preparado para la reinstalación"_qs);
        // The spy is made before the click so that it is connected when the run ends.
        QSignalSpy fin(&w, &TVRirarezi::EjecucionTerminada);
        w.BtnRirarezi->click();
        // The run goes on in the event loop after click() returns. wait() turns that loop and
        // counts signals that arrive after it is called, so the run must not finish inside the
        // click itself.
        ASSERT_TRUE(fin.wait(30000));
        EXPECT_EQ(cajas.textos.join(u" | "_qs), u"Fin de la instalación."_qs);
    }
    EXPECT_EQ(text::IniFile(d.iniPrograma).readString(u"General"_qs, u"Directorio de red"_qs),
              datos);
    EXPECT_TRUE(QFileInfo(desinstalar).isExecutable());

    // The link of the reinstallation page leads to the uninstallation, after a question.
    Cajas cajas;
    TVRirarezi w(Entorno());
    ASSERT_TRUE(w.Arrancar());
    w.show();
    // With No the page must not change. That question is already text 0, so the one answered Yes
    // is found at index 1 below.
    cajas.respuesta = mrNo;
    w.Label2_5Click();
    EXPECT_EQ(w.PaginaActual(), u"Reinst1"_qs);
    cajas.respuesta = mrYes;
    w.Label2_5Click();
    EXPECT_EQ(cajas.textos.value(1), u"¿Está seguro de que desea desinstalar Zidividir 5?"_qs);
    EXPECT_EQ(w.PaginaActual(), u"Desinst1"_qs);
    EXPECT_EQ(w.Operacion(), u"desinstalación"_qs);
    EXPECT_FALSE(w.BtnSiguiente->isVisible());
    EXPECT_EQ(w.Label3_3->text(), NormalizarCarpeta(datos, false));
    // Unlike the installation, the removal is complete when click() returns, so nothing is waited
    // for. The program folder goes as a whole, and the data folder keeps its files.
    w.BtnDesinstalar->click();
    EXPECT_FALSE(QFileInfo::exists(d.CarpetaPrograma()));
    EXPECT_TRUE(QFile::exists(datos + u"EMPRESA._BF"_qs));
}

// Two runs on the same folders. The first stops halfway and leaves extracted files but no key, so
// the second still counts as a new installation and passes through Inst2 again.
TEST_F(Rirarezi, AMissingArchiveStopsTheRunWithItsMessageAndTheNextRunCompletesIt)
{
    // Walks to the summary by the pages of a new installation; reaching Inst2 is in itself a check
    // that the failed run did not pass for an installed program.
    auto recorrer = [&](TVRirarezi &w) {
        ASSERT_TRUE(w.Arrancar());
        w.show();
        Siguiente(w, u"Leame"_qs);
        Siguiente(w, u"Inst2"_qs);
        Siguiente(w, u"Inst3"_qs);
        w.CheckServidor->click();
        Siguiente(w, u"Inst4"_qs);
        Siguiente(w, u"InstModulos"_qs);
        Siguiente(w, u"Inst6"_qs);
    };
    const QString archivo = origen + u"/DORIZEV.ZIP"_qs;
    const QString apartado = tmp.filePath(u"DORIZEV.ZIP"_qs);
    {
        Cajas cajas;
        TVRirarezi w(Entorno());
        recorrer(w);
        // The archive has to be present while the pages are walked, since a missing archive can
        // switch its module off there, as MOD1.ZIP does for the tax group. Moving it now leaves
        // the module chosen and the run without its file.
        ASSERT_TRUE(QFile::rename(archivo, apartado)); // gone between the summary and the run
        QSignalSpy fin(&w, &TVRirarezi::EjecucionTerminada);
        w.BtnRirarezi->click();
        ASSERT_TRUE(fin.wait(30000));
        EXPECT_EQ(cajas.textos.join(u" | "_qs),
                  u"No se encuentra el fichero de instalación:\r\tDORIZEV.ZIP.\r\rNo se puede "
                  "realizar la instalación."_qs);
        // A failed run ends the wizard just as a good one does: it is marked finished and the
        // window closes without the cancel question.
        EXPECT_TRUE(w.Terminado());
        EXPECT_FALSE(w.isVisible());
    }
    // What was extracted before stays; no key was written yet.
    EXPECT_TRUE(QFile::exists(d.CarpetaPrograma() + u"/quantoria"_qs));
    // The same object is asked again after the second run, when the key must be there.
    reg::Registry r(reg::RootKey::LocalMachine);
    EXPECT_FALSE(r.keyExists(u"\\SOFTWARE\\Verozera\\Zidividir 5"_qs));

    ASSERT_TRUE(QFile::rename(apartado, archivo));
    Cajas cajas;
    TVRirarezi w(Entorno());
    recorrer(w);
    QSignalSpy fin(&w, &TVRirarezi::EjecucionTerminada);
    w.BtnRirarezi->click();
    ASSERT_TRUE(fin.wait(30000));
    EXPECT_EQ(cajas.textos.join(u" | "_qs), u"Fin de la instalación."_qs);
    EXPECT_TRUE(r.keyExists(u"\\SOFTWARE\\Verozera\\Zidividir 5"_qs));
    EXPECT_TRUE(QFile::exists(d.CarpetaFabricante() + u"/Dorizev/dorizev.txt"_qs));
}

// The letters in Flags stand for installed products, and Q is this one, as the per-user
// installation test shows. While another letter is present, the folder page is fixed to the
// recorded root.
TEST_F(Rirarezi, AnotherProductsLetterForcesTheRecordedRoot)
{
    const QString otraRaiz = tmp.filePath(u"otra"_qs);
    QDir().mkpath(otraRaiz + u"/Verozera"_qs);
    // The recorded path ends in the maker's folder, whereas the page shows the folder above it;
    // the summary then adds `Verozera/QN5` again.
    FijarValor(u"\\SOFTWARE\\Verozera"_qs, u"Path"_qs, otraRaiz + u"/Verozera"_qs);
    // Q is not counted as another product: QS leaves one letter, S, and gives the singular text,
    // while SR leaves two and gives the plural.
    for (const auto &[flags, texto] :
         {std::pair{u"QS"_qs, u"Ya hay instalado otro programa de Verozera; no puede escoger otra "
                              "carpeta."_qs},
          std::pair{u"SR"_qs, u"Ya hay instalados otros programas de Verozera; no puede escoger "
                              "otra carpeta."_qs}}) {
        FijarValor(u"\\SOFTWARE\\Verozera"_qs, u"Flags"_qs, flags);
        Cajas cajas;
        TVRirarezi w(Entorno());
        ASSERT_TRUE(w.Arrancar());
        w.show();
        Siguiente(w, u"Leame"_qs);
        Siguiente(w, u"Inst2"_qs);
        EXPECT_EQ(w.ComboDir->currentText(), otraRaiz);
        EXPECT_FALSE(w.ComboDir->isEnabled());
        EXPECT_EQ(w.Label4_8->text(), texto);
        Siguiente(w, u"Inst3"_qs);
        w.CheckServidor->click();
        Siguiente(w, u"Inst4"_qs);
        Siguiente(w, u"InstModulos"_qs);
        Siguiente(w, u"Inst6"_qs);
        EXPECT_TRUE(w.Resumen->toPlainText().contains(u'\t' + otraRaiz + u"/Verozera/QN5"_qs));
        w.hide();
    }
}

// Also covers the workstation's path: the folder comes from a network mount, and the summary names
// the mode PUESTO with no tax line.
TEST_F(Rirarezi, WithoutTheFirstTaxArchiveTheWholeTaxGroupIsOff)
{
    // Removed before the wizard is made. MOD1.ZIP alone decides for the group, so the box and its
    // whole list are off.
    ASSERT_TRUE(QFile::remove(origen + u"/MOD1.ZIP"_qs));
    Cajas cajas;
    TVRirarezi w(Entorno());
    ASSERT_TRUE(w.Arrancar());
    w.show();
    Siguiente(w, u"Leame"_qs);
    Siguiente(w, u"Inst2"_qs);
    Siguiente(w, u"Inst3"_qs);
    w.CheckPuesto->click();
    EXPECT_TRUE(w.LabelR2_4->isVisible());
    // A workstation's server folder: a data root of this major version, under a network mount.
    const QString montaje = tmp.filePath(u"montaje"_qs);
    // Set while the wizard is already open, on the page before the one that lists the mounts;
    // entering Inst4 is what has to pick it up.
    montajes = {montaje};
    InstalarRaizDatos(montaje + u"/Datos"_qs);
    Siguiente(w, u"Inst4"_qs);
    EXPECT_EQ(w.Tree->topLevelItemCount(), 1);
    EXPECT_EQ(w.Tree->topLevelItem(0)->text(0), montaje);
    // The mount itself is just the top of the tree. The folder that Next accepts is the data root
    // inside it.
    w.EditCarpeta->setText(montaje + u"/Datos"_qs);
    Siguiente(w, u"InstModulos"_qs);
    EXPECT_FALSE(w.CheckHacienda->isEnabled());
    EXPECT_FALSE(w.CLBHacienda->isEnabled());
    EXPECT_FALSE(w.PanelT->isVisible()) << "Vivoveroz goes on a server only";
    Siguiente(w, u"Inst6"_qs);
    EXPECT_FALSE(w.Resumen->toPlainText().contains(u"Hacienda"_qs));
    EXPECT_TRUE(w.Resumen->toPlainText().contains(u"\tRED (PUESTO)"_qs));
    w.hide();
}

// The version file in the server folder decides. A higher minor number is accepted, because a
// server may be updated before its workstations; major version 4, another product's name or no
// file at all turn Next off.
TEST_F(Rirarezi, AWorkstationTakesOnlyAServerFolderOfThisProductAndMajorVersion)
{
    const QString montaje = tmp.filePath(u"montaje"_qs);
    montajes = {montaje};
    const QString buena = montaje + u"/Datos"_qs;
    InstalarRaizDatos(buena);
    const TVersion v = VersionPrograma();
    struct Caso {
        QByteArray fichero;
        bool valida;
    } casos[] = {
        {TextoVersionRaiz({v.Mayor, v.Menor + 1, 0}) + "Zidividir 5\n", true},
        {TextoVersionRaiz({4, 0, 0}) + "Zidividir 5\n", false},
        {TextoVersionRaiz(v) + "Otro producto\n", false},
        {QByteArray(), false}, // no version file
    };
    Cajas cajas;
    TVRirarezi w(Entorno());
    ASSERT_TRUE(w.Arrancar());
    w.show();
    Siguiente(w, u"Leame"_qs);
    Siguiente(w, u"Inst2"_qs);
    Siguiente(w, u"Inst3"_qs);
    w.CheckPuesto->click();
    Siguiente(w, u"Inst4"_qs);
    for (const Caso &c : casos) {
        const QString carpeta = montaje + u"/caso"_qs;
        // The folder is made anew for each case, so the last one, which has no version file, does
        // not find the file of the case before.
        QDir(carpeta).removeRecursively();
        QDir().mkpath(carpeta);
        if (!c.fichero.isEmpty())
            EscribirFichero(carpeta + u'/' + FicheroVersionRaiz, c.fichero);
        // The tested path is the same in every round, and a line edit reports no change when it is
        // given the text it already has. Passing through a good folder first forces a new check
        // and also starts each case with Next enabled.
        w.EditCarpeta->setText(buena);
        w.EditCarpeta->setText(carpeta);
        EXPECT_EQ(w.BtnSiguiente->isEnabled(), c.valida) << c.fichero.constData();
    }
    w.hide();
}

// Installs a workstation by the wizard, then plays the program's start against two states of the
// server's version file.
TEST_F(Rirarezi, AWorkstationIsToldOfTheServersUpdateAtItsStart)
{
    // The server, on a mount, and this workstation installed on it through the wizard.
    const QString datos = tmp.filePath(u"montaje/Datos/"_qs);
    montajes = {tmp.filePath(u"montaje"_qs)};
    InstalarRaizDatos(datos);
    {
        Cajas cajas;
        TVRirarezi w(Entorno());
        ASSERT_TRUE(w.Arrancar());
        w.show();
        Siguiente(w, u"Leame"_qs);
        Siguiente(w, u"Inst2"_qs);
        Siguiente(w, u"Inst3"_qs);
        w.CheckPuesto->click();
        Siguiente(w, u"Inst4"_qs);
        w.EditCarpeta->setText(datos);
        Siguiente(w, u"InstModulos"_qs);
        Siguiente(w, u"Inst6"_qs);
        QSignalSpy fin(&w, &TVRirarezi::EjecucionTerminada);
        w.BtnRirarezi->click();
        ASSERT_TRUE(fin.wait(30000));
        EXPECT_EQ(cajas.textos.join(u'|').toStdString(), "Fin de la instalación.");
    }
    EXPECT_EQ(text::IniFile(d.iniPrograma).readString(u"General"_qs, u"Directorio de red"_qs),
              datos);

    // The program's start on this workstation, before and after the server's update.
    const QString dirRedAntes = DirRed;
    DirRed = datos;
    // Setting an empty function takes away any answer fixed for the tests, so that EsServidor()
    // reads the installation just made; the former function is returned and restored below.
    const auto esServidor = FijarEsServidor({});
    EXPECT_FALSE(EsServidor()) << "the installation says: a workstation";
    const TVersion v = VersionPrograma();
    // The server updated to a higher minor version: told; then this workstation reinstalled
    // from the same installer, its program and the server's installation agree: not told.
    for (const auto &[servidor, aviso] :
         {std::pair{TVersion{v.Mayor, v.Menor + 1, 0}, true}, std::pair{v, false}}) {
        // Rewriting the version file is all it takes to imitate the server's update: one minor
        // number higher gives one notice, the same version gives none.
        EscribirFichero(datos + FicheroVersionRaiz, TextoVersionRaiz(servidor) + "Zidividir 5\n");
        // A new recorder in each round, so that the count below starts from zero.
        Cajas cajas;
        ActualizarPuesto();
        EXPECT_EQ(cajas.textos.size(), aviso ? 1 : 0) << servidor.Menor;
    }
    FijarEsServidor(esServidor);
    DirRed = dirRedAntes;
}

// Checks both sides of an uninstallation: what belongs to the product goes, while the companies'
// data, the tax forms saved by the user and the parts shared with another product stay.
TEST_F(Rirarezi, TheUninstallerCopyRemovesTheInstallationAndListsWhatItCouldNot)
{
    Instalar(u'S');
    // The data that stay, another product's share of the e-mail module, and a file of the
    // installation replaced by a link that is not followed.
    EscribirFichero(d.datosPropuestos + u"00001/CLIENTE.DBF"_qs, "clientes");
    EscribirFichero(d.datosPropuestos + u"EMPRESA.DBF"_qs, "empresas");
    const QString pdf = d.CarpetaFabricante() + u"/AEAT/Trimestrales/303-2026-1T.pdf"_qs;
    EscribirFichero(pdf, "%PDF");
    // QS says that two products use this module. The uninstallation may take out just its own Q,
    // so the key must end as S and the module's folder must keep its files.
    FijarValor(u"\\SOFTWARE\\Verozera\\Dorizev"_qs, u"Flags"_qs, u"QS"_qs);
    FijarValor(u"\\SOFTWARE\\Verozera\\Dorizev"_qs, u"Directorio"_qs,
               d.CarpetaFabricante() + u"/Dorizev"_qs);
    EscribirFichero(d.CarpetaFabricante() + u"/Dorizev/buzon.txt"_qs, "correo");
    const QString manual = d.CarpetaPrograma() + u"/ayuda/manual.txt"_qs;
    // The link takes the place of an installed file and points into the source folder. It has to
    // be reported, not removed, and its target must not be touched.
    ASSERT_TRUE(QFile::remove(manual));
    ASSERT_TRUE(QFile::link(origen + u"/LICENCIA.TXT"_qs, manual));

    TEntornoRirarezi e = Entorno();
    // The path of the running program is what turns the wizard into the uninstaller: with the
    // usual `rirarezi` path the same installation would open on Reinst1.
    e.programa = d.CarpetaPrograma() + u"/desinstalar"_qs;
    Cajas cajas;
    TVRirarezi w(e);
    ASSERT_TRUE(w.Arrancar());
    w.show();
    EXPECT_EQ(w.PaginaActual(), u"Desinst1"_qs);
    EXPECT_EQ(w.windowTitle(), u"Desinstalación de Zidividir 5"_qs);
    EXPECT_FALSE(w.BtnSiguiente->isVisible());
    EXPECT_TRUE(w.PanelDesinst->isVisible());
    EXPECT_EQ(w.Label3_3->text(), NormalizarCarpeta(d.datosPropuestos, false));
    EXPECT_EQ(w.Label4->text(), u"Desinstalando Zidividir 5 versión RED (SERVIDOR)..."_qs);
    w.BtnDesinstalar->click();
    EXPECT_TRUE(w.Terminado());
    EXPECT_FALSE(w.isVisible());
    // Fatal, because the next line indexes the list. One box carries both the end message and what
    // could not be removed, so a leftover does not stop the rest.
    ASSERT_EQ(cajas.textos.size(), 1);
    EXPECT_EQ(cajas.textos[0],
              u"Fin de la desinstalación.\r\rNo se ha podido quitar:\r"_qs + manual);

    EXPECT_FALSE(QFileInfo::exists(d.CarpetaPrograma() + u"/quantoria"_qs));
    EXPECT_FALSE(QFileInfo::exists(d.CarpetaPrograma() + u"/desinstalar"_qs));
    EXPECT_FALSE(QFileInfo::exists(d.aplicaciones + u"/quantoria-quantoria.desktop"_qs));
    reg::Registry r(reg::RootKey::LocalMachine);
    EXPECT_FALSE(r.keyExists(u"\\SOFTWARE\\Verozera\\Zidividir 5"_qs));
    EXPECT_TRUE(QFile::exists(d.datosPropuestos + u"00001/CLIENTE.DBF"_qs));
    EXPECT_TRUE(QFile::exists(d.datosPropuestos + u"EMPRESA.DBF"_qs));
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(QFile::exists(d.datosPropuestos + u"EMPRESA._BF"_qs));
    EXPECT_TRUE(QFile::exists(d.CarpetaFabricante() + u"/Dorizev/buzon.txt"_qs));
    ASSERT_TRUE(r.openKeyReadOnly(u"\\SOFTWARE\\Verozera\\Dorizev"_qs));
    EXPECT_EQ(r.readString(u"Flags"_qs), u"S"_qs);
    // 20 bytes is the length of "Contrato de prueba." with its line end, the licence text shown by
    // the wizard in the first test.
    EXPECT_EQ(QFile(origen + u"/LICENCIA.TXT"_qs).size(), 20) << "the link's target stays";

    // Nothing installed any more: the uninstaller has nothing to do.
    Cajas otra;
    // Started from the same environment as before. The newer recorder, made while the first still
    // exists, is the one that receives the box.
    TVRirarezi despues(e);
    EXPECT_FALSE(despues.Arrancar());
    EXPECT_EQ(otra.textos.value(0), u"¡Zidividir 5 no está instalado en este ordenador!"_qs);
}

// A table in the structure of the generation before: no BIC, the account in its 23 characters,
// and the tax code 15 wide.
void CrearTablaVieja(const QString &carpeta, db::TableLayout t, const QString &codigo)
{
    // The structure arrives by value, so the caller's current definition stays as it is while the
    // older field list is built from it.
    QList<db::FieldDef> campos;
    for (db::FieldDef f : t.fields) {
        if (f.name == u"BIC"_qs)
            continue;
        if (f.name == u"CCC"_qs)
            f.width = 23;
        if (f.name == u"CIF"_qs)
            f.width = 15;
        campos << f;
    }
    t.fields = campos;
    QDir().mkpath(carpeta);
    db::createTable(carpeta, t, {.overwrite = true});
    db::Table tabla;
    tabla.open(carpeta, t.name);
    // One record with just its code is enough to give the upgrade a row to carry over.
    tabla.append();
    tabla.fieldByName(u"CODIGO"_qs).setAsString(codigo);
    tabla.post();
}

// Gives 0 when the table has no such field, so a check for a width also proves that the field
// exists.
int AnchoCampo(const QString &carpeta, const QString &tabla, const QString &campo)
{
    db::Table t;
    t.open(carpeta, tabla);
    for (const db::FieldDef &f : t.fieldDefs())
        if (f.name == campo)
            return f.width;
    return 0;
}

// The one test that installs the archives of the real build. It upgrades tables of the older
// structure on the way and finally starts the installed program as a separate process.
TEST_F(Rirarezi, APerUserServerFromTheBuildsFolderUpgradesTheCompanyAndTheProgramStarts)
{
    // Replaces the small source made by SetUp, and has to come before Entorno(), which copies the
    // path.
    origen = QStringLiteral(QUANTORIA_BINARY_DIR "/instalacion");
    ASSERT_TRUE(QFile::exists(origen + u"/PROG1.ZIP"_qs)) << "built by carpeta_instalacion";
    // The data of an earlier installation: the companies' table and one company.
    CrearTablaVieja(d.datosPropuestos, EstructuraEMPRESA(), u"00001"_qs);
    // A company's tables lie in a subfolder named by its code, here the 00001 recorded in the
    // companies' table, so the upgrade must go from that table to the folder.
    CrearTablaVieja(d.datosPropuestos + u"00001"_qs, EstructuraCLIENTE(), u"000001"_qs);

    // Lives outside the wizard's block because its texts are read after the window is gone.
    Cajas cajas;
    TEntornoRirarezi e = Entorno();
    {
        TVRirarezi w(e);
        ASSERT_TRUE(w.Arrancar());
        w.show();
        Siguiente(w, u"Leame"_qs);
        EXPECT_TRUE(w.MemoLeame->toPlainText().startsWith(u"CONTRATO DE LICENCIA"_qs));
        Siguiente(w, u"Inst2"_qs);
        Siguiente(w, u"Inst3"_qs);
        w.CheckServidor->click();
        Siguiente(w, u"Inst4"_qs);
        EXPECT_EQ(w.EditCarpeta->text(), NormalizarCarpeta(d.datosPropuestos, false));
        Siguiente(w, u"InstModulos"_qs);
        // The build lays the archives of every tax form (MOD1-5).
        ASSERT_TRUE(w.CheckHacienda->isEnabled());
        for (int i = 0; i < w.CLBHacienda->count(); ++i)
            w.CLBHacienda->item(i)->setCheckState(Qt::Checked);
        EXPECT_TRUE(w.CheckVivoveroz->isEnabled());
        // This extra module accounts for the second box checked after the run.
        w.CheckVivoveroz->click();
        Siguiente(w, u"Inst6"_qs);
        QSignalSpy fin(&w, &TVRirarezi::EjecucionTerminada);
        w.BtnRirarezi->click();
        // Read straight after the click: the progress page is shown while the work is still to be
        // done, and without a way out until it ends.
        EXPECT_EQ(w.PaginaActual(), u"Instalacion"_qs);
        EXPECT_FALSE(w.BtnSalir->isVisible());
        // Four times the limit of the other tests, as the real archives are extracted and the
        // tables converted.
        ASSERT_TRUE(fin.wait(120000));
        EXPECT_FALSE(w.isVisible());
    }
    // Fatal, because both texts are then read by index; on failure the boxes that did appear are
    // printed.
    ASSERT_EQ(cajas.textos.size(), 2) << cajas.textos.join(u" | "_qs).toStdString();
    EXPECT_EQ(cajas.textos[0], u"Fin de la instalación."_qs);
    EXPECT_TRUE(cajas.textos[1].contains(u"Vivoveroz"_qs));

    // Files, manifest, keys and letters, the program INI, launchers, the data root.
    const QString programa = d.CarpetaPrograma();
    for (const char *f : {"quantoria", "vivoveroz", "desinstalar"})
        EXPECT_TRUE(QFileInfo(programa + u'/' + QLatin1String(f)).isExecutable()) << f;
    const TVersion v = VersionPrograma();
    EXPECT_EQ(VersionFichero(programa + u"/quantoria"_qs),
              (TVersionFichero{v.Mayor, v.Menor, v.Revision, 0}));
    EXPECT_EQ(DescripcionFichero(programa + u"/quantoria"_qs), u"Zidividir 5"_qs);
    // The tax-form libraries went up into the tax-form folder the program looks in.
    const QString aeat = d.CarpetaFabricante() + u"/AEAT"_qs;
    for (const char *f : {"libzareroz.so", "libvorm180y190.so", "libvorm347.so", "libvorm390.so"})
        EXPECT_TRUE(QFile::exists(aeat + u'/' + QLatin1String(f))) << f;
    reg::Registry r(reg::RootKey::LocalMachine);
    ASSERT_TRUE(r.openKeyReadOnly(u"\\SOFTWARE\\Verozera\\AEAT"_qs));
    EXPECT_EQ(r.readString(u"Directorio"_qs), aeat);
    ASSERT_TRUE(r.openKeyReadOnly(u"\\SOFTWARE\\Verozera\\Zidividir 5"_qs));
    EXPECT_EQ(r.readString(u"Directorio"_qs), programa);
    EXPECT_EQ(r.readString(u"Versión"_qs), u"S"_qs);
    ASSERT_TRUE(r.openKeyReadOnly(u"\\SOFTWARE\\Verozera"_qs));
    // With nothing else installed, this product's letter stands alone.
    EXPECT_EQ(r.readString(u"Flags"_qs), u"Q"_qs);
    EXPECT_EQ(text::IniFile(d.iniPrograma).readString(u"General"_qs, u"Directorio de red"_qs),
              d.datosPropuestos);
    for (const char *l : {"quantoria-quantoria.desktop", "quantoria-vivoveroz.desktop"})
        EXPECT_TRUE(QFile::exists(d.aplicaciones + u'/' + QLatin1String(l))) << l;
    EXPECT_TRUE(QFile::exists(d.datosPropuestos + u"CLIENTE._BF"_qs));
    // The code was 15 wide in the table made above, so 20 shows that the company's own folder was
    // converted and not just the common tables.
    EXPECT_EQ(AnchoCampo(d.datosPropuestos + u"00001"_qs, u"CLIENTE"_qs, u"CIF"_qs), 20)
        << "the company's customers upgraded";
    // The older table had no BIC at all; 11 instead of 0 means the field was added.
    EXPECT_EQ(AnchoCampo(d.datosPropuestos, u"EMPRESA"_qs, u"BIC"_qs), 11);

    // The installed program, as this user starts it on a computer with a printer, reaches its
    // main window with the companies' window.
    ServidorCups cups;
    // The checks on the installation are done by now, so a computer without CUPS skips just the
    // start of the program.
    if (!cups.listo() || !cups.AnadirCola(u"Oficina"_qs, true))
        GTEST_SKIP() << "no CUPS server of the tests' own: " << cups.motivo().toStdString();
    // HOME and the XDG folders all lead into the test's home, so the child process finds the
    // installation made here and neither reads nor writes the settings of whoever runs the tests.
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(u"HOME"_qs, casa);
    entorno.insert(u"XDG_DATA_HOME"_qs, casa + u"/.local/share"_qs);
    entorno.insert(u"XDG_CONFIG_HOME"_qs, casa + u"/.config"_qs);
    entorno.insert(u"XDG_CONFIG_DIRS"_qs, casa + u"/xdg"_qs);
    entorno.insert(u"XDG_DATA_DIRS"_qs, casa + u"/xdgdatos"_qs);
    entorno.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    entorno.insert(u"QUANTORIA_TIEMPO_ARRANQUE"_qs, u"1"_qs);
    // Taken out so that a value set around the tests does not reach the child, which must find its
    // data as a user's own start would.
    entorno.remove(u"QUANTORIA_REGISTRO"_qs);
    QProcess quantoria;
    quantoria.setProcessEnvironment(entorno);
    quantoria.start(programa + u"/quantoria"_qs, {});
    ASSERT_TRUE(quantoria.waitForStarted(30000));
    QByteArray salida;
    // Ends on the expected line, on the child's exit or after 600 turns. The wait watches standard
    // output, the default channel, while the line is read from standard error, so a turn may last
    // its full 100 ms: about a minute in all.
    for (int i = 0; i < 600 && !salida.contains("ventana principal mostrada") &&
                    quantoria.state() == QProcess::Running;
         ++i) {
        quantoria.waitForReadyRead(100);
        salida += quantoria.readAllStandardError();
    }
    // The program would stay open on its main window, so it is killed; waiting for its end keeps
    // the QProcess from being destroyed with the child still running.
    quantoria.kill();
    quantoria.waitForFinished(30000);
    EXPECT_TRUE(salida.contains("ventana principal mostrada")) << salida.constData();
}

// In these cases the step is the height divided by one less than the number of bands, in whole
// numbers, plus 1: 768 / 250 gives 3, so 4; 768 / 4 gives 192, so 193. At height 100 there are 101
// bands rather than 251, with a step of 100 / 100 + 1 = 2.
TEST(BandasFondo, TheGradientHasItsBandsAtEachColourDepth)
{
    struct Caso {
        int alto, profundidad, bandas, paso;
    } casos[] = {
        {768, 24, 251, 4},
        {768, 8, 51, 16},
        {768, 4, 5, 193},
        {100, 32, 101, 2},
    };
    for (const Caso &c : casos) {
        const QList<TBandaFondo> b = BandasFondo(c.alto, c.profundidad);
        ASSERT_EQ(b.size(), c.bandas) << c.profundidad;
        EXPECT_EQ(b.first().color, QColor(245, 250, 255));
        EXPECT_EQ(b.last().color, QColor(13, 33, 100));
        // The second band starts where the first, one step high, ends, so there is no gap between
        // them.
        EXPECT_EQ(b[1].y, c.paso);
        EXPECT_EQ(b[1].alto, c.paso);
    }
    // 4 bands: each component moves a quarter of the way at a time.
    EXPECT_EQ(BandasFondo(768, 4)[1].color, QColor(245 - 58, 250 - 54, 255 - 38));
    // A window without height gives an empty list, so callers must not count on a first band.
    EXPECT_TRUE(BandasFondo(0, 24).isEmpty());
}

// Works on a text in the format of the system's mount table, so the result does not depend on the
// computer. The cifs, nfs4 and nfs rows give their mount points in table order; the local disk and
// tmpfs are left out.
TEST(UnidadesDeRed, OnlyNetworkFileSystemsAreListed)
{
    // The table writes a space inside a path as the octal escape \040, which must come back as a
    // real space: `/mnt/nfs\040uno` becomes `/mnt/nfs uno`.
    const QByteArray tabla = "/dev/sda1 / ext4 rw 0 0\n"
                             "//servidor/datos /mnt/datos cifs rw 0 0\n"
                             "servidor:/srv /mnt/nfs\\040uno nfs4 rw 0 0\n"
                             "tmpfs /tmp tmpfs rw 0 0\n"
                             "s:/x /mnt/viejo nfs rw 0 0\n";
    EXPECT_EQ(UnidadesDeRed(tabla),
              QStringList({u"/mnt/datos"_qs, u"/mnt/nfs uno"_qs, u"/mnt/viejo"_qs}));
}

} // namespace
