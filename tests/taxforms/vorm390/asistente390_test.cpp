// The built libvorm390.so loaded through the program's link from the menu item "Modelo &390...",
// offscreen, driven as a user would: the first name split from the settings, the date keys, the
// tax-number filter, the activity chooser, page 2 computed with the ticket question, the export
// into a folder, and a second request after the library was unloaded. Also the refusals: a
// company missing from the companies table, a missing "cnae.txt".
#include "core/claves.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/fechas.h"
#include "core/reloj.h"
#include "frame/lanzadores.h"
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/capturas.h"
#include "tests/taxforms/vorm390/empresa390.h"
#include "treasury/enlacezareroz.h"
#include "tests/taxforms/ventanas_modales.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

#include <gtest/gtest.h>

using pruebas390::D;
using pruebas390::Empresa390;

using namespace pruebas;

namespace {

// The library and the agency's form-390 files in a registered folder, for the object's lifetime.
class Instalacion {
public:
    // Sets up the store, the registry entry, the library and its data files, in that order. With
    // conCnae false the CNAE file is left out, which is the refusal the last test needs.
    explicit Instalacion(bool conCnae = true)
    {
        // The library reads the registry through its own copy of the store, which follows the
        // environment; the program's side is pointed at the same file.
        qputenv("QUANTORIA_REGISTRO", QFile::encodeName(reg_.path()));
        reg::Registry::setStoreFiles(reg_.filePath(QStringLiteral("registro.reg")));
        reg::Registry r(reg::RootKey::LocalMachine);
        EXPECT_TRUE(r.openKey(ClaveAEAT, true));
        r.writeString(QStringLiteral("Directorio"), carpeta_.path());
        // The built library is copied next to the data files, so the registered folder holds
        // everything and the build folder stays untouched.
        EXPECT_TRUE(QFile::copy(QStringLiteral(VORM390_LIB),
                                carpeta_.filePath(QStringLiteral("libvorm390.so"))));
        QDir(carpeta_.path()).mkpath(QStringLiteral("390"));
        if (conCnae)
            Escribir(QStringLiteral("390/CNAE.TXT"),
                     "011 Cultivos no perennes\r\n4711 Comercio al por menor en establecimientos "
                     "no especializados\r\n");
        // The key is the first character, the epigraph the next four and the description the rest:
        // "16471COMERCIO..." gives 1, 6471 and the text, as the first test later reads in EditC1,
        // EditIAE1 and EditAct1. A three-digit epigraph is padded with a space.
        Escribir(QStringLiteral("390/Epigrafe.TAB"),
                 "16471COMERCIO MENOR DE PRODUCTOS ALIMENTICIOS\r\n1861 ALQUILER DE VIVIENDAS\r\n");
        // Comes last, when the registry entry and the copied library are already in place.
        BuscarTodasLibreriasZareroz();
    }
    // The settings are undone first and the search for libraries is repeated after that. The
    // temporary folders are members, so they still exist while this body runs and are deleted only
    // afterwards.
    ~Instalacion()
    {
        qunsetenv("QUANTORIA_REGISTRO");
        reg::Registry::setStoreFiles({});
        BuscarTodasLibreriasZareroz();
    }

private:
    void Escribir(const QString &nombre, const QByteArray &datos)
    {
        QFile f(carpeta_.filePath(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }
    QTemporaryDir reg_, carpeta_;
};

// Runs the action once the condition holds (a modal window closing returns to its caller only
// after its own loop ends, so the wizard may be on top before the caller has gone on).
void Cuando(QWidget *w, std::function<bool()> condicion, std::function<void()> accion,
            int intentos = 500)
{
    // Always from a timer of its own: the action may open a modal box, which the driver's timer
    // cannot answer while the step that called this is still running in it.
    QTimer::singleShot(intentos == 500 ? 0 : 20, w, [=] {
        // The first look comes at once and the 500 after it are 20 ms apart, so the wait lasts
        // about 10 seconds. When the tries run out the failure is recorded but the action still
        // runs, so the steps that close the window get their chance and the test doesn't hang.
        if (condicion() || intentos == 0) {
            EXPECT_GT(intentos, 0) << "the condition never held";
            accion();
            return;
        }
        // The count handed on is below 500, so only the first call gets the zero delay. The widget
        // is the timer's context: if it is destroyed, the pending check is dropped.
        Cuando(w, condicion, accion, intentos - 1);
    });
}

// An amount typed as the user types it: the box focused in its active window, then left.
void Teclear(QWidget *w, const char *edit, const QString &texto)
{
    auto *e = Hijo<QLineEdit>(w, edit);
    // A widget gets the focus only in the active window, and offscreen no user activates it.
    QApplication::setActiveWindow(e->window());
    e->setFocus();
    ASSERT_TRUE(e->hasFocus());
    e->clear();
    QTest::keyClicks(e, texto);
    // Losing the focus makes QLineEdit emit editingFinished, the signal that typing alone doesn't
    // give.
    e->clearFocus();
}

QString Texto(QWidget *w, const char *edit) { return Hijo<QLineEdit>(w, edit)->text(); }
QString Etiqueta(QWidget *w, const char *l) { return Hijo<QLabel>(w, l)->text(); }

// A company with one person in the companies table, its settings and one document of each kind for
// 2024. The members are built before SetUp runs, so the activity tables already exist when it
// writes to them.
class Asistente390 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Widgets need an application object, so this comes before anything that could open a
        // window.
        AplicacionDeWidgets();
        db::createTable(DirRed, EstructuraEMPRESA());
        db::Table t;
        t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("00001"));
        // The first name is also stored as "Nombre" in the settings below, which lets the wizard
        // split this into JUAN and GARCIA LOPEZ. The dash in the tax number is dropped there too.
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Juan García López"));
        t.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("12345678-Z"));
        t.post();
        t.close();
        EmpresaCodigo = QStringLiteral("00001");
        text::IniFile ini(DirDatos + QStringLiteral("Empresa.ini"));
        ini.writeString(QStringLiteral("Zareroz"), QStringLiteral("Nombre"),
                        QStringLiteral("JUAN"));
        ini.writeString(QStringLiteral("Zareroz"), QStringLiteral("Localidad"),
                        QStringLiteral("GRANADA"));
        // The amount carried into 2024; it lowers the result on page 3 from 178,00 to 167,50.
        ini.writeString(QStringLiteral("Zareroz"), QStringLiteral("Compensar 2023"),
                        QStringLiteral("10,5"));
        ASSERT_TRUE(ini.updateFile());
        // VAT of 210 on the invoice, 42 on the expense and 10 on the ticket. Every figure checked
        // on page 2 and in the XML comes from these three.
        e_.Ingreso(D(QDate(2024, 2, 1), 1000, 21));
        e_.Gasto(D(QDate(2024, 5, 1), 200, 21));
        e_.Tique(D(QDate(2024, 7, 1), 100, 10));
        // The tables are released here, since the library opens them by itself later.
        e_.Cerrar();
    }

    static bool Cargada() { return LibreriaZarerozCargada(lzVorm390); }

    // Members are built in this order and destroyed in reverse, so the company and the launchers
    // go before the root they were made in.
    RaizDePrueba raiz_;
    Empresa390 e_;
    GuardaLanzadores lanzadores_;
};

} // namespace

TEST_F(Asistente390, FromTheMenuItemThroughTheWizardToTheFileAndASecondRequest)
{
    Instalacion inst;
    // Registered after the installation, so the launcher finds the library in its folder.
    RegistrarModelosHacienda();
    QTemporaryDir destino;
    const TLanzador l = Lanzador(QStringLiteral("Mod390"));
    ASSERT_TRUE(l.Accion);

    // One step per modal window, in the order they appear. A step ends with the click that opens
    // or closes a window, and the next step gets whatever window is on top then.
    QList<Paso> todo;
    todo << [](QWidget *w) {
        // A message box here means that the wizard refused to open. Its text is reported and the
        // box closed, otherwise its loop would go on waiting.
        if (auto *m = qobject_cast<QMessageBox *>(w)) {
            ADD_FAILURE() << m->text().toStdString();
            Aceptar(w);
            return;
        }
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Modelo 390"));
        EXPECT_EQ(Texto(w, "EditNombre"), QStringLiteral("JUAN"));
        EXPECT_EQ(Texto(w, "EditApellidos"), QStringLiteral("GARCIA LOPEZ"));
        EXPECT_EQ(Texto(w, "EditCIF"), QStringLiteral("12345678Z"));
        EXPECT_EQ(Texto(w, "EditMunicipio"), QStringLiteral("GRANADA"));
        EXPECT_FALSE(Hijo<QPushButton>(w, "BtnAnterior")->isEnabled());
        // The key "h" in a date box stands for today.
        Escribir(w, "EditFecha", QStringLiteral("h"));
        EXPECT_EQ(Texto(w, "EditFecha"), FechaATexto(Hoy()));
        Escribir(w, "EditPoder1", QStringLiteral("1-2-9"));
        // The short date is completed on leaving the box, so the signal is sent by hand: "1-2-9"
        // becomes 01/02/2009.
        emit Hijo<QLineEdit>(w, "EditPoder1")->editingFinished();
        EXPECT_EQ(Texto(w, "EditPoder1"), QStringLiteral("01/02/2009"));
        // Trial values are cleared again so that they don't end up in the exported file.
        Escribir(w, "EditPoder1", QString());
        // The leading letter stays and is raised to a capital, while the b between digits is
        // dropped. A closing letter after eight digits is kept, as the next value shows.
        Escribir(w, "EditNIFDC", QStringLiteral("a1b2"));
        EXPECT_EQ(Texto(w, "EditNIFDC"), QStringLiteral("A12"));
        Escribir(w, "EditNIFDC", QStringLiteral("12345678z"));
        EXPECT_EQ(Texto(w, "EditNIFDC"), QStringLiteral("12345678Z"));
        Escribir(w, "EditNIFDC", QString());
        Escribir(w, "EditNombre", QStringLiteral("juan2"));
        EXPECT_EQ(Texto(w, "EditNombre"), QStringLiteral("JUAN"));
        // This change must outlive the wizard: it is checked in the settings file and again in the
        // second request.
        Escribir(w, "EditMunicipio", QStringLiteral("motril"));
        // The year picks the documents, the "Compensar 2023" entry and the name of the file.
        Escribir(w, "EditEjercicio", QStringLiteral("2024"));
        Guardar(w, QStringLiteral("vm390_pagina1"));
        Pulsar(w, "Button1");
    };
    todo << [](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Selección de actividad"));
        Hijo<QListWidget>(w, "ListBox1")->setCurrentRow(9); // Comercio menor
        // Of the two epigraphs in Epigrafe.TAB, only 6471 belongs to the chosen row.
        ASSERT_EQ(Hijo<QListWidget>(w, "ListBox2")->count(), 1);
        Guardar(w, QStringLiteral("vm390_selector"));
        Pulsar(w, "Button1");
    };
    // Back on the wizard (checked once the chooser's call has written the row).
    todo << [](QWidget *w) {
        Cuando(
            w, [w] { return !Texto(w, "EditAct1").isEmpty(); },
            [w] {
                EXPECT_EQ(Texto(w, "EditAct1"),
                          QStringLiteral("COMERCIO MENOR DE PRODUCTOS ALIMENTICIOS"));
                EXPECT_EQ(Texto(w, "EditC1"), QStringLiteral("1"));
                EXPECT_EQ(Texto(w, "EditIAE1"), QStringLiteral("6471"));
                // Leaving page 1 starts the calculation, which first asks about the tickets in the
                // next step's box.
                Hijo<QPushButton>(w, "BtnSiguiente")->click();
            });
    };
    todo << [](QWidget *w) {
        EXPECT_TRUE(qobject_cast<QMessageBox *>(w)->text().contains(QStringLiteral("tiques")));
        // Accepting includes the ticket, which is where the 10,00 in ROC4 comes from.
        Aceptar(w);
    };
    todo << [&](QWidget *w) {
        // The label says "Calculando" while the figures are being worked out; reading them earlier
        // would check an unfinished page.
        Cuando(
            w, [w] { return !Etiqueta(w, "Label9").contains(QStringLiteral("Calculando")); },
            [&, w] {
                // Pages count from zero, so 1 is the second page and the 5 further down is the
                // sixth.
                EXPECT_EQ(Pagina(w), 1);
                // 1000 at 21 % is 210, the ticket's 100 at 10 % is 10 and the expense's 200 at 21
                // % is 42, so the result is 210 + 10 - 42 = 178.
                EXPECT_EQ(Etiqueta(w, "ROC5"), QStringLiteral("210,00 Euros"));
                EXPECT_EQ(Etiqueta(w, "ROC4"), QStringLiteral("10,00 Euros"));
                EXPECT_EQ(Etiqueta(w, "LabelCuota3"), QStringLiteral("42,00 Euros"));
                EXPECT_EQ(Etiqueta(w, "LabelRG"), QStringLiteral("178,00 Euros"));
                Guardar(w, QStringLiteral("vm390_pagina2"));
                Hijo<QPushButton>(w, "BtnSiguiente")->click();
                // 178,00 less the 10,50 carried from 2023.
                EXPECT_EQ(Etiqueta(w, "LabelLiquidacion"), QStringLiteral("167,50 Euros"));
                Guardar(w, QStringLiteral("vm390_pagina3"));
                Hijo<QPushButton>(w, "BtnSiguiente")->click();
                Escribir(w, "ProAct1", QStringLiteral("comercio"));
                Teclear(w, "ProO1", QStringLiteral("1000"));
                Teclear(w, "ProD1", QStringLiteral("856"));
                // 856 of 1000 is 85.6 %, shown as a whole 86; the file carries the same figure as
                // 86.00.
                EXPECT_EQ(Etiqueta(w, "ProPorc1"), QStringLiteral("86 %"))
                    << Texto(w, "ProO1").toStdString() << "|" << Texto(w, "ProD1").toStdString();
                // Index 1 is the second line of CNAE.TXT, 4711, which the file holds as 471. Index
                // 2 of the type box comes out as G.
                Hijo<QComboBox>(w, "ComboCNAE1")->setCurrentIndex(1);
                Hijo<QComboBox>(w, "ProTipo1")->setCurrentIndex(2);
                Hijo<QPushButton>(w, "BtnSiguiente")->click();
                EXPECT_FALSE(Hijo<QCheckBox>(w, "CheckImp")->isEnabled());
                Hijo<QPushButton>(w, "BtnSiguiente")->click();
                EXPECT_EQ(Pagina(w), 5);
                auto *arbol = Hijo<QTreeView>(w, "DirTree");
                auto *modelo = qobject_cast<QFileSystemModel *>(arbol->model());
                // Choosing the folder in the tree is enough for the label to name both the file
                // and the folder.
                arbol->setCurrentIndex(modelo->index(destino.path()));
                EXPECT_EQ(
                    Etiqueta(w, "Label18"),
                    QStringLiteral("Se creará el archivo \"Modelo 390 2024.xml\" en la carpeta "
                                   "\"%1\"")
                        .arg(destino.path()));
                auto *b = Hijo<QPushButton>(w, "BtnSiguiente");
                // The button that moved between pages becomes the finishing one, so the next press
                // exports.
                EXPECT_EQ(b->text(), QStringLiteral("&Terminar"));
                Guardar(w, QStringLiteral("vm390_pagina6"));
                Pulsar(w, "BtnSiguiente");
            });
    };
    todo << [&](QWidget *w) {
        EXPECT_TRUE(qobject_cast<QMessageBox *>(w)->text().startsWith(
            QStringLiteral("En la carpeta \"%1\" se ha creado el fichero \"Modelo 390 2024.xml\"")
                .arg(destino.path())));
        Aceptar(w);
    };
    todo << [](QWidget *w) {
        // After the export the finishing button is off, and leaving is the way to end the wizard.
        EXPECT_FALSE(Hijo<QPushButton>(w, "BtnSiguiente")->isEnabled());
        Pulsar(w, "BtnSalir");
    };
    Conducir([&] { EXPECT_TRUE(l.Accion(nullptr)); }, todo);
    // The library is unloaded once the wizard has closed, and the second request below must load
    // it afresh.
    EXPECT_FALSE(Cargada());

    QFile f(destino.filePath(QStringLiteral("Modelo 390 2024.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray x = f.readAll();
    EXPECT_TRUE(x.startsWith("<AEATIVA2024><IdDoc><CodModelo>390</CodModelo><Ejercicio>2024"));
    EXPECT_TRUE(x.contains("<PersFisica><Ident><NIF>12345678Z</NIF><Ape1>GARCIA LOPEZ</Ape1>"
                           "<Nombre>JUAN</Nombre></Ident></PersFisica>"));
    EXPECT_TRUE(x.contains("<Pral><Descripcion>COMERCIO MENOR DE PRODUCTOS ALIMENTICIOS"
                           "</Descripcion><Clave>1</Clave><Epigrafe>6471</Epigrafe></Pral>"));
    // The file uses a decimal point and always two decimals, unlike the comma on the pages.
    EXPECT_TRUE(x.contains("<Tipo21><BI>1000.00</BI><Cuota>210.00</Cuota></Tipo21>"));
    EXPECT_TRUE(x.contains("<LiqAnual><SumResultados>178.00</SumResultados>"
                           "<CompCuotasEjercicioAnterior>10.50</CompCuotasEjercicioAnterior>"
                           "<ResLiquidacion>167.50</ResLiquidacion></LiqAnual>"));
    EXPECT_TRUE(x.contains("<Pro><Actividad>COMERCIO</Actividad><CNAE>471</CNAE>"
                           "<ImpOper>1000.00</ImpOper><ImpOperConDrchoDed>856.00"
                           "</ImpOperConDrchoDed><Tipo>G</Tipo><Porc>86.00</Porc></Pro>"));
    // Opened anew after the wizard closed, so it reads what the library left on disk.
    text::IniFile ini(DirDatos + QStringLiteral("Empresa.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("Zareroz"), QStringLiteral("Nombre")),
              QStringLiteral("JUAN"));
    EXPECT_EQ(ini.readString(QStringLiteral("Zareroz"), QStringLiteral("Localidad")),
              QStringLiteral("MOTRIL"));
    // The export of 2024 must not touch the amount carried from the year before.
    EXPECT_EQ(ini.readString(QStringLiteral("Zareroz"), QStringLiteral("Compensar 2023")),
              QStringLiteral("10,5"));

    // A second request loads the library again and works.
    Conducir([&] { EXPECT_TRUE(l.Accion(nullptr)); }, {[](QWidget *w) {
                 EXPECT_EQ(Texto(w, "EditMunicipio"), QStringLiteral("MOTRIL"));
                 // Checked from inside the step, the only moment at which the library is expected
                 // to be loaded.
                 EXPECT_TRUE(Cargada());
                 Pulsar(w, "BtnSalir");
             }});
    EXPECT_FALSE(Cargada());
}

TEST_F(Asistente390, ALegalPersonKeepsItsWholeNameForTheSurnamesBox)
{
    {
        // The block ends the table's life before the wizard looks the company up.
        db::Table t;
        t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("00003"));
        t.fieldByName(QStringLiteral("NOMBRE"))
            .setAsString(QStringLiteral("Pagès/Hijos & Cía., S.L. (2)"));
        t.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("B-12345674"));
        t.post();
    }
    EmpresaCodigo = QStringLiteral("00003");
    Instalacion inst;
    RegistrarModelosHacienda();
    Conducir([&] { EXPECT_TRUE(Lanzador(QStringLiteral("Mod390")).Accion(nullptr)); },
             {[](QWidget *w) {
                 // Capitals, no accents and no brackets, while the slash, ampersand, comma and
                 // points stay. The settings still hold JUAN as the first name, but this name
                 // doesn't contain it, so nothing is split off and EditNombre stays empty.
                 EXPECT_EQ(Texto(w, "EditApellidos"), QStringLiteral("PAGES/HIJOS & CIA., S.L. 2"));
                 EXPECT_EQ(Texto(w, "EditNombre"), QString());
                 EXPECT_EQ(Texto(w, "EditCIF"), QStringLiteral("B12345674"));
                 Pulsar(w, "BtnSalir");
             }});
}

TEST_F(Asistente390, AMissingCompanyOrCnaeFileStopsTheWizardWithAMessage)
{
    {
        // The block removes this installation before the next one is made, since both use the same
        // environment variable and registry store.
        Instalacion inst(false);
        RegistrarModelosHacienda();
        // The action returns true even when the wizard is refused, so the message is what tells
        // the two apart. Conducir returns the texts it met, and exactly one is expected.
        const QStringList textos =
            Conducir([&] { EXPECT_TRUE(Lanzador(QStringLiteral("Mod390")).Accion(nullptr)); },
                     {[](QWidget *w) { Aceptar(w); }});
        ASSERT_EQ(textos.size(), 1);
        EXPECT_TRUE(textos[0].contains(QStringLiteral("cnae.txt"))) << textos[0].toStdString();
    }
    {
        Instalacion inst;
        RegistrarModelosHacienda();
        // SetUp adds only company 00001, so this code isn't found and the message must name it.
        // This time the CNAE file is present, which leaves the company as the only reason to
        // refuse.
        EmpresaCodigo = QStringLiteral("00002");
        const QStringList textos =
            Conducir([&] { EXPECT_TRUE(Lanzador(QStringLiteral("Mod390")).Accion(nullptr)); },
                     {[](QWidget *w) { Aceptar(w); }});
        ASSERT_EQ(textos.size(), 1);
        EXPECT_TRUE(textos[0].contains(QStringLiteral("00002"))) << textos[0].toStdString();
    }
}
