// The built libvorm180y190.so loaded through the program's link from the menu items
// "Modelo 1&90..." and "Modelo 1&80...", offscreen, driven as a user would: page 1 needs the
// delegation and the administration, the pages of each form in both directions, the subkey lists
// and the additional group, the two NIF boxes emptying each other, a foreigner's NIF, the added
// recipient's defaults, the withholder that cannot be removed and the export to a folder.
#include "core/claves.h"
#include "core/epigrafes.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "frame/lanzadores.h"
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/capturas.h"
#include "tests/taxforms/vorm180y190/empresa190.h"
#include "treasury/enlacezareroz.h"
#include "tests/taxforms/ventanas_modales.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

#include <gtest/gtest.h>

using pruebas190::Empresa190;
using pruebas190::G;
using pruebas190::Gasto;

using namespace pruebas;

namespace {

// The library installed in a registered folder of its own, for the object's lifetime.
class Instalacion {
public:
    // The store is redirected before the key is opened, so the folder is written to a temporary
    // registry. The search comes last because it needs both the registered folder and the library
    // already copied into it. The checks are EXPECT because the fatal ones cannot be used in a
    // constructor.
    Instalacion()
    {
        reg::Registry::setStoreFiles(reg_.filePath(QStringLiteral("registro.reg")));
        reg::Registry r(reg::RootKey::LocalMachine);
        EXPECT_TRUE(r.openKey(ClaveAEAT, true));
        r.writeString(QStringLiteral("Directorio"), carpeta_.path());
        EXPECT_TRUE(QFile::copy(QStringLiteral(VORM180Y190_LIB),
                                carpeta_.filePath(QStringLiteral("libvorm180y190.so"))));
        BuscarTodasLibreriasZareroz();
    }
    // Searches again with the store reset, so that the links do not go on pointing to the
    // temporary folder. Both folders still exist here, as members are destroyed after this body.
    ~Instalacion()
    {
        reg::Registry::setStoreFiles({});
        BuscarTodasLibreriasZareroz();
    }

private:
    QTemporaryDir reg_, carpeta_;
};

// Wages 0 and rents 4 as the default headings say; 5 is any other expense.
// Types into a numeric box as a user does, key by key, after emptying it: the box shows its bare
// number only while it has the focus, so its window is made active first.
void Teclear(QWidget *w, const char *edit, const QString &texto)
{
    auto *e = Hijo<QLineEdit>(w, edit);
    w->activateWindow();
    // A failure here leaves only this helper; the step that called it goes on with the box
    // unchanged.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, texto);
    // Leaving the box ends the edit before the caller reads other boxes or changes page.
    e->clearFocus();
}

// Every test starts with one company and three expenses of 2024: wages and a professional, which
// form 190 lists, and a rent, which form 180 lists.
class Asistente190 : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        // Page 1 takes the withholder from this record: the first test expects the name as "CAL
        // PAGES, S.L.", without accent and in capitals, and delegation 18, the start of "18001
        // Granada".
        db::createTable(DirRed, EstructuraEMPRESA());
        db::Table t;
        t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("00001"));
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Cal Pagès, S.L."));
        t.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("B-12345674"));
        t.fieldByName(QStringLiteral("CIUDAD")).setAsString(QStringLiteral("18001 Granada"));
        t.post();
        t.close();
        // Must equal the CODIGO of the record just added.
        EmpresaCodigo = QStringLiteral("00001");
        ListaEpigrafes = EpigrafesPorOmision;
        // Wages of 1500 with nothing withheld: the recipient must be listed all the same.
        Gasto nomina = G(QDate(2024, 1, 31), QStringLiteral("García López Ana"), 0, 1500);
        nomina.cif = QStringLiteral("12345678Z");
        e_.Anadir(nomina);
        // The arguments after the heading are base, amount withheld and percentage: 15 % of 1000
        // is 150. The rent below follows the same order, 19 % of 1000 being 190.
        Gasto asesor = G(QDate(2024, 2, 1), QStringLiteral("Asesor, S.L."), 5, 1000, 150, 15);
        asesor.cif = QStringLiteral("B11111111");
        e_.Anadir(asesor);
        Gasto casero = G(QDate(2024, 3, 1), QStringLiteral("Casero"), 4, 1000, 190, 19);
        casero.cif = QStringLiteral("22222222J");
        e_.Anadir(casero);
        // The expenses are closed before a wizard computes from them, and before the third test
        // renames their file.
        e_.Cerrar();
    }

    // Linux lists in this file what is mapped into the process, so the name appears while the
    // library is loaded.
    static bool Cargada()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libvorm180y190.so");
    }

    // Page 1 filled in: year 2024, telephone, contact, delegation and administration.
    static void Pagina1(QWidget *w)
    {
        Escribir(w, "EditEjercicio", QStringLiteral("2024"));
        Escribir(w, "EditTelefono", QStringLiteral("958123456"));
        Escribir(w, "EditPersona", QStringLiteral("peña núñez"));
        // The delegation is not typed: the box already holds the 18 taken from the company's city.
        Escribir(w, "EditAdministracion", QStringLiteral("001"));
    }

    // Declared first, so the root is built before the company and destroyed after it.
    RaizDePrueba raiz_;
    Empresa190 e_;
    GuardaLanzadores lanzadores_;
};

} // namespace

TEST_F(Asistente190, Form190FromTheMenuItemThroughEveryPageToTheFile)
{
    Instalacion inst;
    RegistrarModelosHacienda();
    QTemporaryDir destino;
    const TLanzador l = Lanzador(QStringLiteral("Mod190"));
    ASSERT_TRUE(l.Accion);

    QList<Paso> pasos;
    // Each step receives one modal window, in the order they appear: wizard, message box, wizard,
    // message box, wizard. A step therefore ends with the press that opens the next window or
    // closes its own; steps added or removed must keep this alternation.
    pasos << [](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Modelo 190"));
        EXPECT_EQ(Hijo<QLabel>(w, "LabelDeclarante")->text(), QStringLiteral("CAL PAGES, S.L."));
        EXPECT_EQ(Hijo<QLineEdit>(w, "EditDelegacion")->text(), QStringLiteral("18"));
        auto *siguiente = Hijo<QPushButton>(w, "BtnSiguiente");
        Escribir(w, "EditEjercicio", QStringLiteral("2024"));
        Escribir(w, "EditTelefono", QStringLiteral("958123456"));
        Escribir(w, "EditPersona", QStringLiteral("peña núñez"));
        EXPECT_FALSE(siguiente->isEnabled()); // no administration yet
        // The letter is dropped and the three digits left complete the box, which enables the next
        // page.
        Escribir(w, "EditAdministracion", QStringLiteral("0a01"));
        EXPECT_EQ(Hijo<QLineEdit>(w, "EditAdministracion")->text(), QStringLiteral("001"));
        EXPECT_TRUE(siguiente->isEnabled());
        // One digit is not enough for a delegation, so the button goes off again; 18 must be put
        // back to go on.
        Escribir(w, "EditDelegacion", QStringLiteral("1"));
        EXPECT_FALSE(siguiente->isEnabled());
        Escribir(w, "EditDelegacion", QStringLiteral("18"));
        Guardar(w, QStringLiteral("vm190_pagina1"));
        Siguiente(w);
        EXPECT_EQ(Pagina(w), 1);
        // The withholder takes row 0, ahead of the recipients. The rent recipient is absent
        // because it belongs to form 180.
        EXPECT_EQ(Filas(w), QStringList({QStringLiteral("CAL PAGES, S.L."),
                                         QStringLiteral("GARCIA LOPEZ ANA"),
                                         QStringLiteral("ASESOR, S.L.")}));
        // Row 0 is the withholder, so this press must be refused with the message the next step
        // expects.
        Hijo<QTableWidget>(w, "StringGrid1")->setCurrentCell(0, 0);
        Pulsar(w, "BtnMenos");
    };
    pasos << [](QWidget *w) {
        EXPECT_EQ(qobject_cast<QMessageBox *>(w)->text(),
                  QStringLiteral("El retenedor no puede ser suprimido."));
        Aceptar(w);
    };
    pasos << [&](QWidget *w) {
        // Still three rows after the refusal. The recipient added now goes last, and its
        // provisional name is what selects it on the next page.
        EXPECT_EQ(Filas(w).size(), 3);
        Hijo<QPushButton>(w, "BtnMas")->click();
        EXPECT_EQ(Filas(w).last(), QStringLiteral("APELLIDO1 APELLIDO2 NOMBRE"));
        Guardar(w, QStringLiteral("vm190_pagina2"));
        Siguiente(w);
        // Page numbers count from zero: 2 is the data page of form 180 and 3 that of form 190, so
        // going on from 1 must jump over 2.
        EXPECT_EQ(Pagina(w), 3); // "3-190"
        Elegir(w, "ComboPerceptor", QStringLiteral("APELLIDO1 APELLIDO2 NOMBRE"));
        EXPECT_EQ(Hijo<QComboBox>(w, "ComboProvincia")->currentText(), QStringLiteral("GRANADA"));
        EXPECT_EQ(Hijo<QComboBox>(w, "ComboClave")->currentText(), QStringLiteral("A"));
        EXPECT_FALSE(Hijo<QComboBox>(w, "ComboSubclave")->isVisible());
        EXPECT_TRUE(Hijo<QGroupBox>(w, "GroupAdicionales")->isVisible());
        EXPECT_EQ(Hijo<QComboBox>(w, "ComboSituacion")->currentText(), QStringLiteral("3"));
        EXPECT_EQ(Hijo<QComboBox>(w, "ComboRelacion")->currentText(), QStringLiteral("1"));
        EXPECT_TRUE(Hijo<QLineEdit>(w, "EditNIFPer")->text().isEmpty());
        // Subkey lists and the additional group.
        Elegir(w, "ComboClave", QStringLiteral("L"));
        auto *subclave = Hijo<QComboBox>(w, "ComboSubclave");
        EXPECT_TRUE(subclave->isVisible());
        EXPECT_TRUE(Hijo<QLabel>(w, "LabelSubclave")->isVisible());
        // Key L offers subkeys 01 to 21, so index 20 holds "21".
        EXPECT_EQ(subclave->count(), 21);
        EXPECT_EQ(subclave->itemText(20), QStringLiteral("21"));
        EXPECT_EQ(subclave->currentText(), QStringLiteral("01"));
        EXPECT_FALSE(Hijo<QGroupBox>(w, "GroupAdicionales")->isVisible());
        Elegir(w, "ComboClave", QStringLiteral("E"));
        EXPECT_FALSE(subclave->isVisible());
        Elegir(w, "ComboClave", QStringLiteral("B"));
        // The list is rebuilt for each key: from 21 entries to three. With key B the additional
        // group depends on the subkey too, shown for 01 and 02 and hidden for 03.
        EXPECT_EQ(subclave->count(), 3);
        EXPECT_TRUE(Hijo<QGroupBox>(w, "GroupAdicionales")->isVisible());
        Elegir(w, "ComboSubclave", QStringLiteral("02"));
        EXPECT_TRUE(Hijo<QGroupBox>(w, "GroupAdicionales")->isVisible());
        // B.03 stays chosen to the end; the exported record is checked for it.
        Elegir(w, "ComboSubclave", QStringLiteral("03"));
        EXPECT_FALSE(Hijo<QGroupBox>(w, "GroupAdicionales")->isVisible());
        // The two NIF boxes empty each other; a foreigner's number is accepted.
        Escribir(w, "EditNIFRep", QStringLiteral("12345678Z"));
        Escribir(w, "EditNIFPer", QStringLiteral("x1234567l"));
        EXPECT_EQ(Hijo<QLineEdit>(w, "EditNIFPer")->text(), QStringLiteral("X1234567L"));
        EXPECT_TRUE(Hijo<QLineEdit>(w, "EditNIFRep")->text().isEmpty());
        Escribir(w, "EditNIFRep", QStringLiteral("12345678Z"));
        EXPECT_TRUE(Hijo<QLineEdit>(w, "EditNIFPer")->text().isEmpty());
        // Leaves the recipient's own NIF filled and the representative's empty, as the record
        // checked below must show.
        Escribir(w, "EditNIFPer", QStringLiteral("X1234567L"));
        EXPECT_TRUE(Hijo<QLineEdit>(w, "EditNIFRep")->text().isEmpty());
        Teclear(w, "EditDinerarias", QStringLiteral("1000"));
        Teclear(w, "EditNacimiento", QStringLiteral("1980")); // hidden by B.03: not written
        Guardar(w, QStringLiteral("vm190_pagina3"));
        // The wages recipient keeps its computed amount.
        Elegir(w, "ComboPerceptor", QStringLiteral("GARCIA LOPEZ ANA"));
        // What was typed for the added recipient must not reach this one, which shows its own NIF
        // and the 1500 of its wages.
        EXPECT_EQ(Hijo<QLineEdit>(w, "EditNIFPer")->text(), QStringLiteral("12345678Z"));
        EXPECT_EQ(Hijo<QLineEdit>(w, "EditDinerarias")->text(), QStringLiteral("1.500,00 Euros"));
        // 3-190 -> 2 -> 3-190 -> 4 -> 3-190 -> 4 -> 5.
        Hijo<QPushButton>(w, "BtnAnterior")->click();
        EXPECT_EQ(Pagina(w), 1);
        // The recipient added by hand must survive this return to page 2; the fourth record of the
        // file depends on it.
        Siguiente(w);
        EXPECT_EQ(Pagina(w), 3);
        Siguiente(w);
        EXPECT_EQ(Pagina(w), 4);
        EXPECT_FALSE(Hijo<QCheckBox>(w, "CheckImp")->isEnabled());
        EXPECT_EQ(Hijo<QCheckBox>(w, "CheckExp")->text(),
                  QStringLiteral("&Exportar datos para el programa de la AEAT o de su Hacienda "
                                 "Foral"));
        Hijo<QPushButton>(w, "BtnAnterior")->click();
        EXPECT_EQ(Pagina(w), 3);
        Siguiente(w);
        // Page 5 is reached without touching the export box, so this relies on the state in which
        // the wizard presents it.
        Siguiente(w);
        EXPECT_EQ(Pagina(w), 5);
        auto *arbol = Hijo<QTreeView>(w, "DirTree");
        auto *modelo = qobject_cast<QFileSystemModel *>(arbol->model());
        // Choosing the folder through the model, not by mouse, is enough for the label to announce
        // the file and its path.
        arbol->setCurrentIndex(modelo->index(destino.path()));
        EXPECT_EQ(Hijo<QLabel>(w, "LabelFichero")->text(),
                  QStringLiteral("Se creará el archivo \"Modelo 190 2024\" en la carpeta \"%1\"")
                      .arg(destino.path()));
        // On the last page this button writes the file and then opens the message of the next
        // step.
        Pulsar(w, "BtnSiguiente");
    };
    pasos << [&](QWidget *w) {
        EXPECT_TRUE(qobject_cast<QMessageBox *>(w)->text().startsWith(
            QStringLiteral("En la carpeta \"%1\" se ha creado el fichero \"Modelo 190 2024\".")
                .arg(destino.path())));
        Aceptar(w);
    };
    pasos << [](QWidget *w) { Pulsar(w, "Button4"); };
    Conducir([&] { EXPECT_TRUE(l.Accion(nullptr)); }, pasos);
    // Once the action returns, the library must be out of the process, not merely its window
    // closed.
    EXPECT_FALSE(Cargada());

    QFile f(destino.filePath(QStringLiteral("Modelo 190 2024")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray datos = f.readAll();
    // Four records, the withholder, two computed recipients and the added one, each of 500
    // characters plus two closing bytes.
    ASSERT_EQ(datos.size(), 4 * 502);
    EXPECT_EQ(datos.mid(107, 13), QByteArray("1900000000000"));
    // The withholder's record counts recipients only: three, though the file has four records.
    EXPECT_EQ(datos.mid(135, 9), QByteArray("000000003"));
    const QByteArray anadido = datos.mid(3 * 502, 500);
    EXPECT_EQ(anadido.mid(17, 9), QByteArray("X1234567L"));
    EXPECT_EQ(anadido.mid(26, 9), QByteArray("         "));
    // Province 18, key B and subkey 03 side by side.
    EXPECT_EQ(anadido.mid(75, 5), QByteArray("18B03"));
    // A blank sign position and then thirteen digits in cents: the 1000 typed becomes 100000.
    EXPECT_EQ(anadido.mid(80, 14), QByteArray(" 0000000100000"));
    EXPECT_EQ(anadido.mid(152, 4), QByteArray("0000")); // hidden year of birth
    text::IniFile ini(DirDatos + QStringLiteral("Empresa.ini"));
    // Delegation 18 and administration 001 are stored joined as one value.
    EXPECT_EQ(ini.readString(QStringLiteral("Zareroz"), QStringLiteral("Delegación")),
              QStringLiteral("18001"));
    EXPECT_EQ(ini.readString(QStringLiteral("Zareroz"), QStringLiteral("Teléfono")),
              QStringLiteral("958123456"));
}

TEST_F(Asistente190, Form180SkipsTheOtherDataPageAndWritesTheRentRecipient)
{
    Instalacion inst;
    RegistrarModelosHacienda();
    QTemporaryDir destino;
    QList<Paso> pasos;
    pasos << [&](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Modelo 180"));
        Pagina1(w);
        Siguiente(w);
        // Of the three expenses only the rent qualifies, so the list has the withholder and one
        // recipient.
        EXPECT_EQ(Filas(w),
                  QStringList({QStringLiteral("CAL PAGES, S.L."), QStringLiteral("CASERO")}));
        Siguiente(w);
        EXPECT_EQ(Pagina(w), 2); // "3-180"
        EXPECT_EQ(Hijo<QComboBox>(w, "ComboModalidad")->currentText(), QStringLiteral("1"));
        EXPECT_EQ(Hijo<QLineEdit>(w, "EditPorcentaje")->text(), QStringLiteral("19 %"));
        EXPECT_EQ(Hijo<QLineEdit>(w, "EditBase")->text(), QStringLiteral("1.000,00 Euros"));
        Escribir(w, "EditNIFRep180", QStringLiteral("12345678Z"));
        EXPECT_TRUE(Hijo<QLineEdit>(w, "EditNIFPer180")->text().isEmpty());
        // Typing the landlord's number back empties the representative's box and restores the
        // value expected in the file.
        Escribir(w, "EditNIFPer180", QStringLiteral("22222222J"));
        EXPECT_TRUE(Hijo<QLineEdit>(w, "EditNIFRep180")->text().isEmpty());
        Teclear(w, "EditDevengo180", QStringLiteral("2024"));
        Guardar(w, QStringLiteral("vm180_pagina3"));
        Siguiente(w);
        EXPECT_EQ(Pagina(w), 4);
        Hijo<QPushButton>(w, "BtnAnterior")->click();
        // Going back from page 4 must also skip the other form's page: to 2 here, where form 190
        // returns to 3.
        EXPECT_EQ(Pagina(w), 2);
        Siguiente(w);
        Siguiente(w);
        EXPECT_EQ(Pagina(w), 5);
        auto *arbol = Hijo<QTreeView>(w, "DirTree");
        auto *modelo = qobject_cast<QFileSystemModel *>(arbol->model());
        arbol->setCurrentIndex(modelo->index(destino.path()));
        Pulsar(w, "BtnSiguiente");
    };
    pasos << [](QWidget *w) { Aceptar(w); };
    pasos << [](QWidget *w) { Pulsar(w, "Button4"); };
    Conducir([&] { EXPECT_TRUE(Lanzador(QStringLiteral("Mod180")).Accion(nullptr)); }, pasos);

    QFile f(destino.filePath(QStringLiteral("Modelo 180 2024")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray datos = f.readAll();
    // Records of this form have 250 characters plus the two closing bytes: one for the withholder
    // and one for the landlord.
    ASSERT_EQ(datos.size(), 2 * 252);
    EXPECT_EQ(datos.left(4), QByteArray("1180"));
    EXPECT_EQ(datos.mid(107, 13), QByteArray("1800000000000"));
    const QByteArray casero = datos.mid(252, 250);
    EXPECT_EQ(casero.mid(17, 9), QByteArray("22222222J"));
    EXPECT_EQ(casero.mid(75, 3), QByteArray("011")); // not in the supplier file
    EXPECT_EQ(casero.mid(78, 14), QByteArray(" 0000000100000"));
    // Two whole digits and two decimals: 19 % is written 1900. The amount after it is in cents, so
    // 190 euros end in 19000.
    EXPECT_EQ(casero.mid(92, 4), QByteArray("1900"));
    EXPECT_EQ(casero.mid(96, 13), QByteArray("0000000019000"));
    EXPECT_EQ(casero.mid(109, 4), QByteArray("2024"));
}

TEST_F(Asistente190, AFailedComputationLeavesPageTwoEmptyAndComingBackRetries)
{
    Instalacion inst;
    RegistrarModelosHacienda();
    const QString gastos = DirDatos + QStringLiteral("GASTOS1.DBF");
    // Moving the expenses table away makes the computation fail when page 1 is left.
    ASSERT_TRUE(QFile::rename(gastos, gastos + QStringLiteral(".aparte")));
    QList<Paso> pasos;
    pasos << [](QWidget *w) {
        Pagina1(w);
        // Pressed as the last act of the step because an error box, not page 2, is what comes
        // next.
        Pulsar(w, "BtnSiguiente");
    };
    pasos << [&](QWidget *w) {
        EXPECT_TRUE(qobject_cast<QMessageBox *>(w) != nullptr);
        // The table returns while the error box is still open, so the retry below finds it.
        QFile::rename(gastos + QStringLiteral(".aparte"), gastos);
        Aceptar(w);
    };
    pasos << [](QWidget *w) {
        // The wizard moves to page 2 in spite of the error, but with no rows, not even the
        // withholder's, and no way forward.
        EXPECT_EQ(Pagina(w), 1);
        EXPECT_TRUE(Filas(w).isEmpty());
        EXPECT_FALSE(Hijo<QPushButton>(w, "BtnSiguiente")->isEnabled());
        // Leaving page 1 again repeats the computation, which now gives the withholder and two
        // recipients.
        Hijo<QPushButton>(w, "BtnAnterior")->click();
        Siguiente(w);
        EXPECT_EQ(Filas(w).size(), 3);
        // A year without withholdings says so and cannot go on.
        Hijo<QPushButton>(w, "BtnAnterior")->click();
        // All the expenses are dated 2024, so the changed year must replace the three rows
        // computed before with the notice in the heading.
        Escribir(w, "EditEjercicio", QStringLiteral("2023"));
        Siguiente(w);
        EXPECT_EQ(Hijo<QLabel>(w, "Cabecera2")->text(),
                  QStringLiteral(" No hay retenciones en el ejercicio 2023"));
        EXPECT_FALSE(Hijo<QPushButton>(w, "BtnSiguiente")->isEnabled());
        Pulsar(w, "Button4");
    };
    Conducir([&] { EXPECT_TRUE(Lanzador(QStringLiteral("Mod190")).Accion(nullptr)); }, pasos);
}
