// The built libvorm347.so loaded through the program's link from the menu item "Modelo 3&47...",
// offscreen, driven as a user would: page 1's required boxes, the names shifted both ways, an
// added party, the declarant that cannot be removed, the property group, a new year that drops
// the edits, the export into a folder, and a second request after the library was unloaded.
#include "core/claves.h"
#include "core/epigrafes.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "frame/lanzadores.h"
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/capturas.h"
#include "tests/taxforms/vorm347/empresa347.h"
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

using pruebas347::Empresa347;
using pruebas347::F;
using pruebas347::Factura;

using namespace pruebas;

namespace {

// The library installed in a registered folder of its own, for the object's lifetime.
class Instalacion {
public:
    // The store is redirected before the key is opened, so Directorio is written under reg_ and
    // not in the usual store. The search runs last because it needs both the registered folder and
    // the copied library in place. Both temporary folders already exist here, since members are
    // constructed before the constructor's body runs.
    Instalacion()
    {
        reg::Registry::setStoreFiles(reg_.filePath(QStringLiteral("registro.reg")));
        reg::Registry r(reg::RootKey::LocalMachine);
        EXPECT_TRUE(r.openKey(ClaveAEAT, true));
        r.writeString(QStringLiteral("Directorio"), carpeta_.path());
        EXPECT_TRUE(QFile::copy(QStringLiteral(VORM347_LIB),
                                carpeta_.filePath(QStringLiteral("libvorm347.so"))));
        BuscarTodasLibreriasZareroz();
    }
    // This body runs before reg_ and carpeta_ are destroyed, so the store is put back and the
    // search repeated while the two folders still exist. Their removal comes afterwards, with the
    // members.
    ~Instalacion()
    {
        reg::Registry::setStoreFiles({});
        BuscarTodasLibreriasZareroz();
    }

private:
    QTemporaryDir reg_, carpeta_;
};

// Gives each test a company with three parties that reach the threshold in 2024: García López with
// 4.000 and Umbral with 2.483,52 plus 21 % of VAT, that is 3.005,06, as income, and Casero with
// 5.000 as an expense. With the declarant, page 2 therefore starts with four names. No document is
// dated outside 2024, which makes 2023 an empty year.
class Asistente347 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is created, so this call comes
        // first.
        AplicacionDeWidgets();
        db::createTable(DirRed, EstructuraEMPRESA());
        db::Table t;
        t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("00001"));
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Cal Pagès, S.L."));
        // The hyphen here and the accent in the name are deliberate: page 1 has to show B12345674
        // and CAL PAGES, S.L., which proves that both values are normalised on the way to the
        // labels.
        t.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("B-12345674"));
        t.fieldByName(QStringLiteral("CIUDAD")).setAsString(QStringLiteral("18001 Granada"));
        t.post();
        t.close();
        // The same code as the record just written, which makes it the current company.
        EmpresaCodigo = QStringLiteral("00001");
        ListaEpigrafes = EpigrafesPorOmision; // wages 0, social security 1, rents 4
        text::IniFile ini(DirDatos + QStringLiteral("Empresa.ini"));
        // Page 1 starts with this telephone already in its box. The contact below is replaced by
        // the first test, which then looks for the new one in this same file.
        ini.writeString(QStringLiteral("Zareroz"), QStringLiteral("Teléfono"),
                        QStringLiteral("958123456"));
        ini.writeString(QStringLiteral("Zareroz"), QStringLiteral("Contacto"),
                        QStringLiteral("ANA"));
        ASSERT_TRUE(ini.updateFile());
        Factura persona = F(QDate(2024, 3, 1), QStringLiteral("García López Ana"), 4000);
        persona.cif = QStringLiteral("12345678Z");
        e_.Ingreso(persona);
        e_.Ingreso(F(QDate(2024, 6, 1), QStringLiteral("Umbral, S.L."), 2483.52, 21));
        Factura casero = F(QDate(2024, 1, 5), QStringLiteral("Casero"), 5000);
        // 4 is the number of the rents in the list set above, so Casero arrives on page 3 with
        // CheckLocal already set.
        casero.epigrafe = 4;
        e_.Gasto(casero);
        // Closed after the last document and before a test starts the wizard or renames a table
        // file.
        e_.Cerrar();
    }

    // Reads the process's own memory map, so the answer does not depend on the program's record of
    // its libraries. An unreadable map also gives false, the same as an unloaded library; that is
    // why a test also expects true while the wizard is open.
    static bool Cargada()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libvorm347.so");
    }

    // Declaration order matters: raiz_ is constructed before the company e_ and destroyed after
    // it.
    RaizDePrueba raiz_;
    Empresa347 e_;
    GuardaLanzadores lanzadores_;
};

} // namespace

// The wizard is modal, so the test is written as a list of steps, each receiving the window that
// is open at that moment. A step ends with the click that opens or closes a window, and the next
// step gets the window that follows: wizard, refusal box, wizard, export box, wizard. A click
// added in the middle that opened another box would put the remaining steps out of turn.
TEST_F(Asistente347, FromTheMenuItemThroughTheWizardToTheFileAndASecondRequest)
{
    Instalacion inst;
    RegistrarModelosHacienda();
    QTemporaryDir destino;
    const TLanzador l = Lanzador(QStringLiteral("Mod347"));
    // Everything below calls this action, so the test stops here when the launcher has none.
    ASSERT_TRUE(l.Accion);

    QList<Paso> pasos;
    // Page 1: the required boxes enable the next page.
    pasos << [](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Modelo 347"));
        EXPECT_EQ(Hijo<QLabel>(w, "LabelDeclarante")->text(), QStringLiteral("CAL PAGES, S.L."));
        EXPECT_EQ(Hijo<QLabel>(w, "LabelCIF")->text(), QStringLiteral("B12345674"));
        EXPECT_EQ(Hijo<QLineEdit>(w, "EditTelefono")->text(), QStringLiteral("958123456"));
        auto *siguiente = Hijo<QPushButton>(w, "BtnSiguiente");
        EXPECT_FALSE(Hijo<QPushButton>(w, "BtnAnterior")->isEnabled());
        // With the telephone and contact already filled from the settings, the year completes the
        // page.
        Escribir(w, "EditEjercicio", QStringLiteral("2024"));
        EXPECT_TRUE(siguiente->isEnabled());
        // Five digits are too few, so the page is blocked again although the box is not empty.
        Escribir(w, "EditTelefono", QStringLiteral("95812"));
        EXPECT_FALSE(siguiente->isEnabled());
        // Hyphen, blank and letter are dropped, which leaves the nine digits 958123456.
        Escribir(w, "EditTelefono", QStringLiteral("958-12 34x56"));
        EXPECT_EQ(Hijo<QLineEdit>(w, "EditTelefono")->text(), QStringLiteral("958123456"));
        EXPECT_TRUE(siguiente->isEnabled());
        Escribir(w, "EditPersona", QString());
        EXPECT_FALSE(siguiente->isEnabled());
        // The text is put in capitals, the Ú loses its accent, the Ñ stays and the digit is
        // dropped.
        Escribir(w, "EditPersona", QStringLiteral("peña núñez2"));
        EXPECT_EQ(Hijo<QLineEdit>(w, "EditPersona")->text(), QStringLiteral("PEÑA NUÑEZ"));
        // A year of two digits does not count as filled in.
        Escribir(w, "EditEjercicio", QStringLiteral("24"));
        EXPECT_FALSE(siguiente->isEnabled());
        Escribir(w, "EditEjercicio", QStringLiteral("2024"));
        Guardar(w, QStringLiteral("vm347_pagina1"));
        Siguiente(w);
        // Page 2: the names of the year.
        EXPECT_EQ(Pagina(w), 1);
        EXPECT_EQ(
            Filas(w),
            QStringList({QStringLiteral("CAL PAGES, S.L."), QStringLiteral("CASERO"),
                         QStringLiteral("GARCIA LOPEZ ANA"), QStringLiteral("UMBRAL, S.L.")}));
        auto *grid = Hijo<QTableWidget>(w, "StringGrid1");
        // Row 2 is GARCIA LOPEZ ANA. Each shift is undone by the opposite one before the next
        // check, so the row has its first text again when the test goes on.
        grid->setCurrentCell(2, 0);
        Hijo<QPushButton>(w, "BtnIzq")->click();
        EXPECT_EQ(Filas(w)[2], QStringLiteral("LOPEZ ANA GARCIA"));
        Hijo<QPushButton>(w, "BtnDer")->click();
        EXPECT_EQ(Filas(w)[2], QStringLiteral("GARCIA LOPEZ ANA"));
        // The arrow keys do the same as the buttons: Right brings the last word to the front, Left
        // sends the first one to the end.
        QTest::keyClick(grid, Qt::Key_Right);
        EXPECT_EQ(Filas(w)[2], QStringLiteral("ANA GARCIA LOPEZ"));
        QTest::keyClick(grid, Qt::Key_Left);
        EXPECT_EQ(Filas(w)[2], QStringLiteral("GARCIA LOPEZ ANA"));
        Guardar(w, QStringLiteral("vm347_pagina2"));
        // Row 0 is the declarant. The refusal opens a message box, so this click has to be the
        // last act of the step.
        grid->setCurrentCell(0, 0);
        Pulsar(w, "BtnMenos");
    };
    pasos << [](QWidget *w) {
        EXPECT_EQ(qobject_cast<QMessageBox *>(w)->text(),
                  QStringLiteral("El declarante no puede ser suprimido."));
        Aceptar(w);
    };
    // Captures by reference, so destino must outlive the Conducir call below.
    pasos << [&](QWidget *w) {
        EXPECT_EQ(Filas(w).size(), 4);
        Hijo<QPushButton>(w, "BtnMas")->click();
        EXPECT_EQ(Filas(w).last(), QStringLiteral("APELLIDO1 APELLIDO2 NOMBRE"));
        // The new row goes after the four existing ones and becomes the current row, index 4.
        EXPECT_EQ(Hijo<QTableWidget>(w, "StringGrid1")->currentRow(), 4);
        Siguiente(w);
        // Page 3: the added party's defaults, the property group only for B with rent.
        EXPECT_EQ(Pagina(w), 2);
        Elegir(w, "ComboDeclarado", QStringLiteral("APELLIDO1 APELLIDO2 NOMBRE"));
        // GRANADA agrees with the declarant's own city, 18001 Granada.
        EXPECT_EQ(Hijo<QComboBox>(w, "ComboProvincia")->currentText(), QStringLiteral("GRANADA"));
        EXPECT_EQ(Hijo<QComboBox>(w, "ComboClave")->currentText(), QStringLiteral("A"));
        EXPECT_EQ(Hijo<QComboBox>(w, "ComboVia")->currentText(), QStringLiteral("CALLE"));
        EXPECT_EQ(Hijo<QLineEdit>(w, "EditImporte")->text(), QStringLiteral("0,00 Euros"));
        Elegir(w, "ComboDeclarado", QStringLiteral("CASERO"));
        EXPECT_TRUE(Hijo<QCheckBox>(w, "CheckLocal")->isChecked());
        // Casero is marked as rent but comes from an expense, key A, so the mark alone does not
        // show the group.
        EXPECT_FALSE(Hijo<QGroupBox>(w, "GroupInmueble")->isVisible()); // key A
        Elegir(w, "ComboDeclarado", QStringLiteral("UMBRAL, S.L."));
        EXPECT_EQ(Hijo<QComboBox>(w, "ComboClave")->currentText(), QStringLiteral("B"));
        EXPECT_FALSE(Hijo<QGroupBox>(w, "GroupInmueble")->isVisible());
        Hijo<QCheckBox>(w, "CheckLocal")->setChecked(true);
        EXPECT_TRUE(Hijo<QGroupBox>(w, "GroupInmueble")->isVisible());
        // The two marks exclude each other: setting CheckSeguro clears CheckLocal, and the group
        // disappears with it.
        Hijo<QCheckBox>(w, "CheckSeguro")->setChecked(true);
        EXPECT_FALSE(Hijo<QCheckBox>(w, "CheckLocal")->isChecked());
        EXPECT_FALSE(Hijo<QGroupBox>(w, "GroupInmueble")->isVisible());
        // A new year drops every edit: back to page 1, another year, then this one again.
        Hijo<QPushButton>(w, "BtnAnterior")->click();
        Hijo<QPushButton>(w, "BtnAnterior")->click();
        EXPECT_EQ(Pagina(w), 0);
        // Passing through 2023 forces a new computation. On return to 2024 the added fifth row and
        // Umbral's CheckSeguro must both be gone.
        Escribir(w, "EditEjercicio", QStringLiteral("2023"));
        Siguiente(w);
        EXPECT_EQ(Hijo<QLabel>(w, "Cabecera2")->text(),
                  QStringLiteral(" En el 2023 no hay operaciones de más de 3.005,06 Euros"));
        EXPECT_FALSE(Hijo<QPushButton>(w, "BtnSiguiente")->isEnabled());
        Hijo<QPushButton>(w, "BtnAnterior")->click();
        Escribir(w, "EditEjercicio", QStringLiteral("2024"));
        Siguiente(w);
        EXPECT_EQ(Filas(w).size(), 4);
        EXPECT_EQ(Filas(w)[2], QStringLiteral("GARCIA LOPEZ ANA"));
        Siguiente(w);
        Elegir(w, "ComboDeclarado", QStringLiteral("UMBRAL, S.L."));
        EXPECT_FALSE(Hijo<QCheckBox>(w, "CheckSeguro")->isChecked());
        // The group is opened again because the recomputed party starts without the mark; the
        // property typed below becomes the fifth record of the file.
        Hijo<QCheckBox>(w, "CheckLocal")->setChecked(true);
        EXPECT_TRUE(Hijo<QGroupBox>(w, "GroupInmueble")->isVisible());
        // The filter applies to this box too: capitals, no hyphen, no blank. The result is looked
        // for again in the exported record.
        Escribir(w, "EditNIF", QStringLiteral("b-2222 2222"));
        EXPECT_EQ(Hijo<QLineEdit>(w, "EditNIF")->text(), QStringLiteral("B22222222"));
        Hijo<QComboBox>(w, "ComboSituacion")->setCurrentIndex(1);
        Escribir(w, "EditVia", QStringLiteral("mayor"));
        Escribir(w, "EditNumero", QStringLiteral("12"));
        Escribir(w, "EditMunicipio", QStringLiteral("granada"));
        Escribir(w, "EditCodPostal", QStringLiteral("18010"));
        Guardar(w, QStringLiteral("vm347_pagina3"));
        Siguiente(w);
        // Page 4, then page 5 and the folder.
        EXPECT_EQ(Pagina(w), 3);
        EXPECT_FALSE(Hijo<QCheckBox>(w, "CheckImp")->isEnabled());
        EXPECT_TRUE(Hijo<QCheckBox>(w, "CheckExp")->isChecked());
        // CheckImp is disabled, so without CheckExp no output is chosen and the page cannot be
        // left.
        Hijo<QCheckBox>(w, "CheckExp")->setChecked(false);
        EXPECT_FALSE(Hijo<QPushButton>(w, "BtnSiguiente")->isEnabled());
        Hijo<QCheckBox>(w, "CheckExp")->setChecked(true);
        EXPECT_EQ(Hijo<QPushButton>(w, "BtnSiguiente")->text(), QStringLiteral("&Siguiente >>>"));
        Siguiente(w);
        EXPECT_EQ(Pagina(w), 4);
        EXPECT_EQ(Hijo<QPushButton>(w, "BtnSiguiente")->text(), QStringLiteral("&Terminar"));
        auto *arbol = Hijo<QTreeView>(w, "DirTree");
        auto *modelo = qobject_cast<QFileSystemModel *>(arbol->model());
        // Choosing the folder in the tree is what fills in the label checked next; no path is
        // typed.
        arbol->setCurrentIndex(modelo->index(destino.path()));
        EXPECT_EQ(Hijo<QLabel>(w, "LabelFichero")->text(),
                  QStringLiteral("Se creará el archivo \"Modelo 347 2024\" en la carpeta \"%1\"")
                      .arg(destino.path()));
        Guardar(w, QStringLiteral("vm347_pagina5"));
        Pulsar(w, "BtnSiguiente");
    };
    // The export succeeded, and its message names the folder and the file. The step after this one
    // finds the wizard still open, with its main button disabled so that the export cannot be
    // repeated from there.
    pasos << [&](QWidget *w) {
        EXPECT_TRUE(qobject_cast<QMessageBox *>(w)->text().startsWith(
            QStringLiteral("En la carpeta \"%1\" se ha creado el fichero \"Modelo 347 2024\".")
                .arg(destino.path())));
        Aceptar(w);
    };
    pasos << [](QWidget *w) {
        EXPECT_FALSE(Hijo<QPushButton>(w, "BtnSiguiente")->isEnabled());
        Pulsar(w, "Button4");
    };
    Conducir([&] { EXPECT_TRUE(l.Accion(nullptr)); }, pasos);

    // Two separate checks: the program's own record, and the memory map of the process, where the
    // library must no longer appear.
    EXPECT_FALSE(LibreriaZarerozCargada(lzVorm347));
    EXPECT_FALSE(Cargada());
    QFile f(destino.filePath(QStringLiteral("Modelo 347 2024")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray datos = f.readAll();
    // A record takes 502 bytes: 500 of data, which the slices below use, and 2 of separator.
    // Record n therefore starts at n * 502.
    ASSERT_EQ(datos.size(), 5 * 502); // the declarant, three parties and one property
    const QByteArray uno = datos.left(500);
    EXPECT_EQ(uno.mid(17, 40).trimmed(), QByteArray("CAL PAGES, S.L."));
    // The file holds one byte per character, with Ñ as D1. The literal is split after each escape
    // because the A and the E that follow are hexadecimal digits and would be read as part of it.
    EXPECT_EQ(uno.mid(67, 40).trimmed(), QByteArray("PE\xd1"
                                                    "A NU\xd1"
                                                    "EZ"));
    // The number of parties, three, filled with zeros to nine digits.
    EXPECT_EQ(uno.mid(135, 9), QByteArray("000000003"));
    // The parties follow the declarant in the order of page 2: Casero is record 1, García López 2
    // and Umbral 3.
    const QByteArray umbral = datos.mid(3 * 502, 500);
    EXPECT_EQ(umbral.mid(35, 40).trimmed(), QByteArray("UMBRAL, S.L."));
    EXPECT_EQ(umbral.mid(17, 9), QByteArray("B22222222"));
    // A blank in the place of the sign, then the amount in cents over fifteen digits: 3.005,06 is
    // 300506.
    EXPECT_EQ(umbral.mid(82, 16), QByteArray(" 000000000300506"));
    // The property comes after the last party. Its street was typed in small letters and is
    // written in capitals, and the number 12 is filled out to 00012.
    const QByteArray inmueble = datos.mid(4 * 502, 500);
    EXPECT_EQ(inmueble.at(75), 'I');
    EXPECT_EQ(inmueble.mid(145, 50).trimmed(), QByteArray("MAYOR"));
    EXPECT_EQ(inmueble.mid(198, 5), QByteArray("00012"));
    EXPECT_EQ(inmueble.mid(328, 5), QByteArray("18010"));
    // The contact went to the company's settings, key by key.
    text::IniFile ini(DirDatos + QStringLiteral("Empresa.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("Zareroz"), QStringLiteral("Contacto")).toStdString(),
              "PEÑA NUÑEZ");

    // A second request loads the library again and works.
    Conducir([&] { EXPECT_TRUE(l.Accion(nullptr)); }, {[](QWidget *w) {
                 // Not the ANA of SetUp: the new wizard reads the contact that the first one
                 // saved.
                 EXPECT_EQ(Hijo<QLineEdit>(w, "EditPersona")->text(), QStringLiteral("PEÑA NUÑEZ"));
                 EXPECT_TRUE(Cargada());
                 Pulsar(w, "Button4");
             }});
    EXPECT_FALSE(Cargada());
}

// The expenses table is moved away before the wizard starts and put back while the error box is
// open, so the first computation fails and the second finds the data complete.
TEST_F(Asistente347, AFailedComputationLeavesPageTwoEmptyAndComingBackRetries)
{
    Instalacion inst;
    RegistrarModelosHacienda();
    const QString gastos = DirDatos + QStringLiteral("GASTOS1.DBF");
    ASSERT_TRUE(QFile::rename(gastos, gastos + QStringLiteral(".aparte")));
    QList<Paso> pasos;
    pasos << [](QWidget *w) {
        Escribir(w, "EditEjercicio", QStringLiteral("2024"));
        Escribir(w, "EditPersona", QStringLiteral("ANA"));
        // This click brings up the error box, so the step ends here and the next one receives that
        // box.
        Pulsar(w, "BtnSiguiente");
    };
    pasos << [&](QWidget *w) {
        EXPECT_TRUE(qobject_cast<QMessageBox *>(w) != nullptr);
        // Restored before the box is accepted, so the table is there for the retry.
        QFile::rename(gastos + QStringLiteral(".aparte"), gastos);
        Aceptar(w);
    };
    pasos << [](QWidget *w) {
        EXPECT_EQ(Pagina(w), 1);
        EXPECT_TRUE(Filas(w).isEmpty());
        EXPECT_FALSE(Hijo<QPushButton>(w, "BtnSiguiente")->isEnabled());
        Hijo<QPushButton>(w, "BtnAnterior")->click();
        // The year has not changed since the failure, yet the list is computed again: a failed
        // year must not be remembered as done.
        Siguiente(w);
        EXPECT_EQ(Filas(w).size(), 4);
        Pulsar(w, "Button4");
    };
    Conducir([&] { EXPECT_TRUE(Lanzador(QStringLiteral("Mod347")).Accion(nullptr)); }, pasos);
}
