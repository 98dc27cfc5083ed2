// Forms 111, 115 and 130 end to end, offscreen: the program's settlement windows present their
// figures through "&Presentar", the built libzareroz.so (loaded from the registered folder)
// shows them, has the agency's stand-in module check and print them through a CUPS queue of the
// test's own, and exports the file into a folder of the test; every field read at its position
// equals the settlement's figures carried through the form's chain. And what the library does
// with a damaged company table or a module that leaves no usable PDF.
#include "core/epigrafes.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/capturas.h"
#include "tests/core/raiz_prueba.h"
#include "tests/platform/report/cupsd_prueba.h"
#include "tests/taxforms/conducir.h"
#include "tests/taxforms/empresa340.h"
#include "tests/treasury/ano_concurrido.h"
#include "tests/treasury/documentos_prueba.h"
#include "treasury/enlacezareroz.h"
#include "treasury/liquidariva.h"
#include "treasury/liquidarretenciones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QAbstractProxyModel>
#include <QFileSystemModel>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using pruebas::Conducir;
using pruebas::Instalacion;
using pruebas::Pulsar;
using pruebas::Responder;

namespace {

// Turns the event loop until the settlement window stops reporting Calculando(), or until 20
// seconds have gone. The do-while makes at least one pass, so a calculation started by an event
// still in the queue gets its chance before the first check. The ASSERT leaves this helper alone,
// not the test that called it.
template <typename D>
void Esperar(const D &dialogo)
{
    QDeadlineTimer limite(20000);
    do
        QCoreApplication::processEvents();
    while (dialogo.Calculando() && !limite.hasExpired());
    ASSERT_FALSE(dialogo.Calculando());
}

// Gives what the user would read in a named widget, trying a label, then a line edit, then a combo
// box. A name that matches none of the three adds a non-fatal failure and returns an empty text,
// so the caller's remaining comparisons still run.
QString Texto(QWidget *w, const char *nombre)
{
    if (auto *l = w->findChild<QLabel *>(QString::fromLatin1(nombre)))
        return l->text();
    if (auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(nombre)))
        return e->text();
    if (auto *c = w->findChild<QComboBox *>(QString::fromLatin1(nombre)))
        return c->currentText();
    ADD_FAILURE() << nombre;
    return {};
}

// Replaces the whole text of a line edit. setText emits textChanged but not textEdited, so only
// handlers of the first signal react to it.
void Poner(QWidget *w, const char *nombre, const QString &texto)
{
    auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(nombre));
    ASSERT_NE(e, nullptr) << nombre;
    e->setText(texto);
}

void Elegir(QWidget *w, const char *nombre, int item)
{
    auto *c = w->findChild<QComboBox *>(QString::fromLatin1(nombre));
    ASSERT_NE(c, nullptr) << nombre;
    c->setCurrentIndex(item);
    // setCurrentIndex emits currentIndexChanged but not activated, which Qt keeps for a choice
    // made by the user. Emitting it by hand runs the handlers tied to that signal too, even when
    // the item was already the current one.
    emit c->activated(item);
}

// The export dialog filled as the user does, then accepted.
void DatosInternet(QWidget *w, const QString &carpeta, const QMap<const char *, QString> &cajas)
{
    // A wrong window at this step means the sequence of windows has changed, so the step stops
    // before touching anything.
    ASSERT_EQ(w->objectName(), QStringLiteral("VDatInt"));
    // The map is ordered by the addresses of the names, not by their text, so the boxes are filled
    // in no particular order. A box missing from the map keeps what the dialog put in it; an empty
    // map fills none.
    for (auto i = cajas.begin(); i != cajas.end(); ++i) {
        auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(i.key()));
        ASSERT_NE(e, nullptr) << i.key();
        // isHidden tells whether this box itself was hidden, whatever the state of its parents, so
        // a box the form does not ask for is caught here.
        EXPECT_FALSE(e->isHidden()) << i.key();
        e->setText(i.value());
    }
    auto *arbol = w->findChild<QTreeView *>(QStringLiteral("DirTree"));
    // The tree shows a proxy over the file system model. The folder's index belongs to the source
    // model and has to be mapped, since an index of one model means nothing to a view of another.
    // The folder must already exist, which is why the tests make it beforehand.
    auto *vista = qobject_cast<QAbstractProxyModel *>(arbol->model());
    ASSERT_NE(vista, nullptr);
    auto *modelo = qobject_cast<QFileSystemModel *>(vista->sourceModel());
    arbol->setCurrentIndex(vista->mapFromSource(modelo->index(carpeta)));
    auto *aceptar = w->findChild<QPushButton *>(QStringLiteral("Button1"));
    EXPECT_TRUE(aceptar->isEnabled());
    // The click waits for the event loop, so this step has returned before the dialog closes and
    // the next window opens. A direct click could open that window inside this call.
    QTimer::singleShot(0, aceptar, &QAbstractButton::click);
}

// Reads a field by its position counted from 1, as the tables below give it: position 8 and width
// 5 are bytes 7 to 11. The record is Latin-1, one byte to a character, so positions hold after
// accented letters. Past the end of the record the text comes out short and the comparison fails.
QString Campo(const QByteArray &r, int posicion, int ancho)
{
    return QString::fromLatin1(r.mid(posicion - 1, ancho));
}

// Whole cents of a figure shown, "N" first when negative, in `ancho` places.
QString Importe(const QString &texto, int ancho)
{
    // "228,05 Euros" in 13 places gives "0000000022805"; "-1.234,50" gives "N000000123450", the
    // sign taking one of the places.
    QString t = texto;
    // Dropping both separators leaves whole cents because amounts are shown with two decimals. A
    // count such as "2" has no separators and is merely padded, so the same helper serves the
    // number of recipients.
    t.remove(QStringLiteral(" Euros")).remove(QLatin1Char('.')).remove(QLatin1Char(','));
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo)
        t = t.mid(1);
    // rightJustified does not cut a longer text, so a figure too big for its field makes the
    // comparison fail instead of losing digits.
    t = t.rightJustified(negativo ? ancho - 1 : ancho, QLatin1Char('0'));
    return negativo ? QLatin1Char('N') + t : t;
}

// A file that is missing or cannot be opened gives an empty array, which the size check after each
// export then turns into a failure.
QByteArray Leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets up a company on disk and in the program's globals, so that a request started from a
// settlement window finds the table row, the ini file, the printer name and a main window. The
// tests add their own documents, printer queue and export folder.
class Presentar : public ::testing::Test {
protected:
    // Runs before SetUp, which creates a QWidget; Qt needs the application object to exist by
    // then.
    Presentar() { AplicacionDeWidgets(); }
    void SetUp() override
    {
        // The table is created only if the root does not have it yet, so the row below goes into
        // whichever one is there.
        if (!QFile::exists(DirRed + QStringLiteral("EMPRESA.DBF")))
            db::createTable(DirRed, EstructuraEMPRESA());
        db::Table t;
        t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("00001"));
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Juan García Muñoz"));
        // The hyphen does not reach the records, where the tests expect "12345678Z".
        t.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("12345678-Z"));
        // The postcode leads the city, and its first two digits, 17, are what the form window
        // shows as delegation and the records carry as "00017".
        t.fieldByName(QStringLiteral("CIUDAD")).setAsString(QStringLiteral("17001 Girona"));
        // The records take the account without spaces and without the leading "ES91": twenty
        // digits, "21000418450200051332".
        t.fieldByName(QStringLiteral("CCC"))
            .setAsString(QStringLiteral("ES91 2100 0418 4502 0005 1332"));
        t.post();
        t.close();
        // The first name kept from an earlier form.
        text::IniFile ini(DirDatos + QStringLiteral("Empresa.ini"));
        // With this first name kept apart, the form window shows it in its own box and the rest of
        // the company's name, in capitals and without the accent on the I, as surnames.
        ini.writeString(QStringLiteral("Zareroz"), QStringLiteral("Nombre"),
                        QStringLiteral("JUAN"));
        ASSERT_TRUE(ini.updateFile());
        // Must match the CODIGO of the row added above.
        EmpresaCodigo = QStringLiteral("00001");
        // The same name the tests give to the CUPS queue. In the tests that add no queue it names
        // a printer that does not exist, and a notice comes up before the form.
        NombreImpresora = QStringLiteral("Pruebas");
        ListaEpigrafes = EpigrafesPorOmision; // wages 0, rents 4
        principal_ = std::make_unique<QWidget>();
        // Keeps the previous main window so TearDown can put it back.
        antes_ = FijarVentanaPrincipal(principal_.get());
    }
    // Runs before principal_ is destroyed, so the program does not keep a pointer to a dead
    // window.
    void TearDown() override { FijarVentanaPrincipal(antes_); }

    // Enters an expense at 21 % VAT under the epigraph that decides which form it belongs to: 4
    // goes to the 115, 0 and 7 to the two groups of the 111. The amount withheld is given, not
    // worked out from the base.
    void Gasto(const QDate &fecha, double base, int epigrafe, double retenido,
               const QString &nombre)
    {
        pruebas::Documento d = pruebas::Doc(fecha, base, 21);
        d.epigrafe = epigrafe, d.retenido = retenido, d.nombre = nombre;
        empresa_.Gasto(d);
    }

    // Opens the ini file anew at each call, so it sees what the library has written since. The key
    // is taken as UTF-8 because some have accents, such as "Delegación".
    QString Zareroz(const char *clave)
    {
        text::IniFile ini(DirDatos + QStringLiteral("Empresa.ini"));
        return ini.readString(QStringLiteral("Zareroz"), QString::fromUtf8(clave));
    }

    // Declared before empresa_, so it is built first and destroyed last.
    RaizDePrueba raiz_;
    pruebas::Empresa empresa_;
    std::unique_ptr<QWidget> principal_;
    QWidget *antes_ = nullptr;
};

} // namespace

// Two requests in a row from one settlement window: the first prints the form, the second exports
// it as a complementary declaration by direct debit. The figures on screen must be the same in the
// settlement, the form window and the record.
TEST_F(Presentar, Form115PrintedThenExportedFromTheSettlement)
{
    ServidorCups cups;
    if (!cups.listo())
        GTEST_SKIP() << cups.motivo().toStdString();
    ASSERT_TRUE(cups.AnadirCola(QStringLiteral("Pruebas"), true));
    Instalacion inst;
    // DatosInternet selects this folder in the tree, so it has to be there before the dialog
    // opens.
    QDir().mkpath(inst.Exportar());
    // The first two rents fall in December, with the landlord's name in different case; the third
    // is in November and must stay out of the monthly figures: 114 + 114,05 = 228,05.
    Gasto(QDate(2012, 12, 5), 600, 4, 114, QStringLiteral("Casero"));
    Gasto(QDate(2012, 12, 6), 600.25, 4, 114.05, QStringLiteral("CASERO"));
    Gasto(QDate(2012, 11, 6), 800, 4, 152, QStringLiteral("Otro casero"));
    TVLiq115 d;
    d.show();
    // A year of two digits; the record and the file name must still say 2012.
    d.EditNum1->setText(QStringLiteral("12"));
    // Switches the settlement from quarters to months. The months' combo counts from 0, so 11 is
    // December.
    d.RadioButton2->click();
    d.ComboBox2->setCurrentIndex(11);
    Esperar(d);
    // Read after the wait, since until then the labels may show figures of an earlier period.
    const QString num = d.Label1Num->text(), per = d.Label1Per->text(), ret = d.Label1Ret->text();
    EXPECT_EQ(ret, QStringLiteral("228,05 Euros"));

    // Printed: the module makes the PDF, the queue takes it, the window closes.
    QString apellidos, nombre, periodo, delegacion, resultado;
    // The click starts the request and the steps answer the windows it opens, in order. What the
    // form window shows is copied into variables and compared afterwards, when the window has
    // gone.
    Conducir([&] { d.BtnAeat->click(); }, {[&](QWidget *w) {
                 ASSERT_EQ(w->objectName(), QStringLiteral("VMods"));
                 EXPECT_EQ(w->windowTitle(), QStringLiteral("Impresión del modelo 115"));
                 EXPECT_EQ(Texto(w, "RIC1"), num);
                 EXPECT_EQ(Texto(w, "RIC2"), per);
                 EXPECT_EQ(Texto(w, "RIC3"), ret);
                 apellidos = Texto(w, "EditApellidos");
                 nombre = Texto(w, "EditNombre");
                 periodo = Texto(w, "ComboPeriodo");
                 delegacion = Texto(w, "EditDelegacion");
                 resultado = Texto(w, "LabelResultado115");
                 Guardar(w, QStringLiteral("zareroz_115"));
                 Pulsar(w, "BtnImprimir");
             }});
    EXPECT_EQ(apellidos, QStringLiteral("GARCIA MUÑOZ"));
    EXPECT_EQ(nombre, QStringLiteral("JUAN"));
    EXPECT_EQ(periodo, QStringLiteral("12"));
    EXPECT_EQ(delegacion, QStringLiteral("17"));
    EXPECT_EQ(resultado, ret);
    QStringList llamadas = inst.Llamadas();
    // Printing takes one run of the module. V=N marks that run and V=S the one that exports;
    // inst.Entrada uses the same letters to tell their input files apart.
    ASSERT_EQ(llamadas.size(), 1);
    const QString t = inst.Trimestrales();
    EXPECT_EQ(llamadas[0],
              QStringLiteral("E=%1RT2012|R=%1ERRORES.TXT|P=%1mod115-2012.pdf|V=N").arg(t));
    const QByteArray impreso = inst.Entrada("N");
    ASSERT_EQ(impreso.size(), 753);
    // Positions 242 to 341 hold the contact, which is asked for in the export dialog alone; the
    // exported record below has it filled.
    EXPECT_EQ(Campo(impreso, 242, 100), QString(100, QLatin1Char(' '))); // no contact printed
    ASSERT_EQ(cups.Trabajos(QStringLiteral("Pruebas"), 1).size(), 1);
    // The delegation is kept once the form has been printed. The test with unusable PDFs checks
    // that a failed printing leaves the key empty.
    EXPECT_EQ(Zareroz("Delegación"), QStringLiteral("17"));
    // The library must be unloaded between requests, so the second one below starts by loading it
    // again.
    EXPECT_FALSE(LibreriaZarerozCargada(lzZareroz));

    // A second request in a row: a complementary declaration paid by direct debit, exported.
    QString ruta;
    // Here the list returned holds the text of the one message box at the end; the form and the
    // export dialog add nothing to it.
    const QStringList textos =
        Conducir([&] { d.BtnAeat->click(); },
                 {
                     [&](QWidget *w) {
                         ASSERT_EQ(w->objectName(), QStringLiteral("VMods"));
                         // Marks the declaration as complementary. The number typed next is
                         // expected at position 229, and the 28,05 at 187, leaving 228,05 - 28,05
                         // = 200,00 at 200.
                         w->findChild<QCheckBox *>(QStringLiteral("CheckComp115"))->click();
                         Poner(w, "EditJust115", QStringLiteral("1150000000012"));
                         // The library's own amount box: reached as the line edit it is.
                         Poner(w, "EditDeduc115", QStringLiteral("28,05"));
                         // The second way of paying is direct debit: it puts " D" at 701, the
                         // amount at 703 and the company's account at 716.
                         Elegir(w, "ComboPago115", 1);
                         Pulsar(w, "BtnExportar");
                     },
                     [&](QWidget *w) {
                         Guardar(w, QStringLiteral("zareroz_datint_115"));
                         // The boxes land in different parts of the record: contact at 242,
                         // telephone at 342, observations at 351, earlier code at 213 and label
                         // letters at 22.
                         DatosInternet(w, inst.Exportar(),
                                       {{"Edit1", QStringLiteral("JUAN GARCIA")},
                                        {"Edit2", QStringLiteral("972000000")},
                                        {"Edit3", QStringLiteral("SEGUNDA")},
                                        {"Edit4", QStringLiteral("1234567890ABCDEF")},
                                        {"Edit5", QStringLiteral("GARC")}});
                     },
                     [](QWidget *w) { Responder(w, QMessageBox::Yes); },
                 });
    ASSERT_EQ(textos.size(), 1);
    // The exported file's name is made of the form, the year and the period, the month here with
    // two digits.
    ruta = inst.Exportar() + QStringLiteral("/Modelo115-2012-12");
    EXPECT_TRUE(textos[0].contains(ruta)) << textos[0].toStdString();
    const QByteArray r = Leer(ruta);
    ASSERT_EQ(r.size(), 753);
    // The file in the user's folder must be, byte for byte, the one the module was given to check.
    EXPECT_EQ(r, inst.Entrada("S"));
    // Position counted from 1, width and expected text. Texts are padded with blanks on the right
    // and amounts with zeros on the left, so a field shifted by one byte shows at once.
    struct {
        int posicion, ancho;
        QString valor;
    } campos[] = {
        {1, 6, QStringLiteral("11501 ")},
        {7, 1, QStringLiteral("U")},
        {8, 5, QStringLiteral("00017")},
        {13, 9, QStringLiteral("12345678Z")},
        {22, 4, QStringLiteral("GARC")},
        {26, 30, QStringLiteral("GARCIA MUÑOZ").leftJustified(30)},
        {56, 15, QStringLiteral("JUAN").leftJustified(15)},
        {149, 4, QStringLiteral("2012")},
        {153, 2, QStringLiteral("12")},
        {155, 6, Importe(num, 6)},
        {161, 13, Importe(per, 13)},
        {174, 13, Importe(ret, 13)},
        {187, 13, QStringLiteral("0000000002805")},
        {200, 13, QStringLiteral("0000000020000")},
        {213, 16, QStringLiteral("1234567890ABCDEF")},
        {229, 13, QStringLiteral("1150000000012")},
        {242, 100, QStringLiteral("JUAN GARCIA").leftJustified(100)},
        {342, 9, QStringLiteral("972000000")},
        {351, 350, QStringLiteral("SEGUNDA").leftJustified(350)},
        {701, 2, QStringLiteral(" D")},
        {703, 13, QStringLiteral("0000000020000")},
        {716, 20, QStringLiteral("21000418450200051332")},
        {736, 2, QDate::currentDate().toString(QStringLiteral("dd"))},
        {748, 4, QDate::currentDate().toString(QStringLiteral("yyyy"))},
    };
    // The position is printed with a failure to tell which field is wrong, and the loop goes on to
    // the rest.
    for (const auto &c : campos)
        EXPECT_EQ(Campo(r, c.posicion, c.ancho), c.valor) << c.posicion;
    // Looks at the bytes themselves, at offset 25 for position 26: Ñ must be the single byte D1.
    // In UTF-8 it would take two and push the fields after it out of place.
    EXPECT_EQ(r.mid(25, 12), QByteArray("GARCIA MU\xD1OZ"));
    // Contact, telephone and label letters typed in the export dialog are kept in the company's
    // ini file, while the first name stays as SetUp wrote it.
    EXPECT_EQ(Zareroz("Contacto"), QStringLiteral("JUAN GARCIA"));
    EXPECT_EQ(Zareroz("Teléfono"), QStringLiteral("972000000"));
    EXPECT_EQ(Zareroz("Letras"), QStringLiteral("GARC"));
    EXPECT_EQ(Zareroz("Nombre"), QStringLiteral("JUAN"));
    EXPECT_EQ(Zareroz("Localidad"), QString()); // only 130 and 303 keep a place
}

// The module first checks and prints the form, and a Yes to its message goes on to the export.
// Figures are followed from the settlement through the form window to the record, for wages and
// professionals apart.
TEST_F(Presentar, Form111ValidatedThenExportedFromTheSettlement)
{
    ServidorCups cups;
    if (!cups.listo())
        GTEST_SKIP() << cups.motivo().toStdString();
    ASSERT_TRUE(cups.AnadirCola(QStringLiteral("Pruebas"), true));
    Instalacion inst;
    QDir().mkpath(inst.Exportar());
    // Wages: two recipients, 3.000 paid and 225,50 + 225,50 = 451 withheld. Professionals: one
    // recipient, 800,01 paid and 120 withheld. Together 571,00.
    Gasto(QDate(2012, 11, 5), 1500, 0, 225.5, QStringLiteral("Ana"));
    Gasto(QDate(2012, 11, 6), 1500, 0, 225.5, QStringLiteral("Luis"));
    Gasto(QDate(2012, 10, 6), 800.01, 7, 120, QStringLiteral("Gestoría"));
    TVLiq110 d;
    d.show();
    d.EditNum1->setText(QStringLiteral("12"));
    // Quarters count from 0, so 3 is the fourth, and the October expense belongs to it as well.
    d.ComboBox1->setCurrentIndex(3);
    Esperar(d);
    const QString n1 = d.Label1Num->text(), p1 = d.Label1Per->text(), r1 = d.Label1Ret->text();
    const QString n2 = d.Label2Num->text(), p2 = d.Label2Per->text(), r2 = d.Label2Ret->text();
    const QString total = d.LabelTotal->text();
    EXPECT_EQ(total, QStringLiteral("571,00 Euros"));
    QString mostrado;
    const QStringList textos = Conducir(
        [&] { d.BtnAeat->click(); },
        {
            [&](QWidget *w) {
                ASSERT_EQ(w->objectName(), QStringLiteral("VMods"));
                EXPECT_EQ(w->windowTitle(), QStringLiteral("Validación del modelo 111"));
                // The box exists but is hidden for this form; findChild finds hidden widgets too,
                // so the pointer is valid.
                EXPECT_TRUE(
                    w->findChild<QLineEdit *>(QStringLiteral("EditDelegacion"))->isHidden());
                // The RTD labels carry the wages and the AED ones the professionals, in the order
                // recipients, paid and withheld.
                for (auto c : {std::pair{"RTD1", n1},
                               {"RTD2", p1},
                               {"RTD3", r1},
                               {"AED1", n2},
                               {"AED2", p2},
                               {"AED3", r2}})
                    EXPECT_EQ(Texto(w, c.first), c.second) << c.first;
                EXPECT_EQ(Texto(w, "ComboPeriodo"), QStringLiteral("4T"));
                mostrado = Texto(w, "Label110Total");
                Guardar(w, QStringLiteral("zareroz_111"));
                // Paying in cash leaves the twenty places of the account, from 500, blank although
                // the company has one.
                Elegir(w, "ComboPago110", 2);
                // For this form the button leads through four windows in all: this one, the
                // message that the data are valid, the export dialog and the final message.
                Pulsar(w, "BtnImprimir");
            },
            [](QWidget *w) { Responder(w, QMessageBox::Yes); },
            [&](QWidget *w) {
                // Neither observations nor the earlier code nor the label letters for 111.
                for (const char *n : {"Edit3", "Edit4", "Edit5"})
                    EXPECT_TRUE(w->findChild<QLineEdit *>(QString::fromLatin1(n))->isHidden()) << n;
                DatosInternet(w, inst.Exportar(),
                              {{"Edit1", QStringLiteral("ÀNGEL PEÑA")},
                               {"Edit2", QStringLiteral("912345678")}});
            },
            [](QWidget *w) { Responder(w, QMessageBox::Yes); },
        });
    EXPECT_EQ(mostrado, total);
    ASSERT_EQ(textos.size(), 2);
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("Los datos son válidos.")));
    const QStringList llamadas = inst.Llamadas();
    // The order matters: the checking run with V=N comes first, the export with V=S after the user
    // has said Yes.
    ASSERT_EQ(llamadas.size(), 2);
    EXPECT_TRUE(llamadas[0].endsWith(QStringLiteral("mod111-2012.pdf|V=N")));
    EXPECT_TRUE(llamadas[1].endsWith(QStringLiteral("mod111-2012.pdf|V=S")));
    // Two runs of the module but a single print job, as the export does not print again.
    ASSERT_EQ(cups.Trabajos(QStringLiteral("Pruebas"), 1).size(), 1);
    const QByteArray r = Leer(inst.Exportar() + QStringLiteral("/Modelo111-2012-4T"));
    ASSERT_EQ(r.size(), 1202);
    EXPECT_EQ(r, inst.Entrada("S"));
    // The first 549 bytes are the declaration proper. The contact starts at position 550 and is
    // filled in just for the export, so from there on the two files may differ.
    EXPECT_EQ(r.left(549), inst.Entrada("N").left(549)); // the same form printed and exported
    // A group takes 42 places: 8 for recipients, 17 for the amount paid and 17 for the withheld.
    // The 42 zeros at 113 are one empty group and the 252 at 197 are six more.
    struct {
        int posicion, ancho;
        QString valor;
    } campos[] = {
        {1, 10, QStringLiteral("<T11101> I")},
        {11, 9, QStringLiteral("12345678Z")},
        {20, 45, QStringLiteral("GARCIA MUÑOZ JUAN").leftJustified(45)},
        {65, 6, QStringLiteral("20124T")},
        {71, 8, Importe(n1, 8)},
        {79, 17, Importe(p1, 17)},
        {96, 17, Importe(r1, 17)},
        {113, 42, QString(42, QLatin1Char('0'))},
        {155, 8, Importe(n2, 8)},
        {163, 17, Importe(p2, 17)},
        {180, 17, Importe(r2, 17)},
        {197, 252, QString(252, QLatin1Char('0'))},
        {449, 17, Importe(total, 17)},
        {466, 17, QString(17, QLatin1Char('0'))},
        {483, 17, Importe(total, 17)},
        {500, 20, QString(20, QLatin1Char(' '))}, // in cash
        {520, 1, QStringLiteral("0")},
        {521, 29, QString(29, QLatin1Char(' '))},
        {550, 100, QStringLiteral("ÀNGEL PEÑA").leftJustified(100)},
        {650, 9, QStringLiteral("912345678")},
        {659, 533, QString(533, QLatin1Char(' '))},
        {1192, 9, QStringLiteral("</T11101>")},
    };
    for (const auto &c : campos)
        EXPECT_EQ(Campo(r, c.posicion, c.ancho), c.valor) << c.posicion;
    EXPECT_EQ(Zareroz("Contacto"), QStringLiteral("ÀNGEL PEÑA"));
}

// Starts from the function that opens the form, with no settlement window. The first request
// prints and leaves a town behind; the second must offer that town again and export the same
// figures.
TEST_F(Presentar, Form130PrintedThenExportedTwiceInARow)
{
    ServidorCups cups;
    if (!cups.listo())
        GTEST_SKIP() << cups.motivo().toStdString();
    ASSERT_TRUE(cups.AnadirCola(QStringLiteral("Pruebas"), true));
    Instalacion inst;
    QDir().mkpath(inst.Exportar());
    // The income-tax settlement's figures of a second quarter.
    auto presentar = [] {
        // The second argument is the quarter counted from 0, so 1 gives "2T" in the record and in
        // the file name. The income, 25.000,50, and the expenses, 13.000,25, are expected at 77
        // and 90.
        EXPECT_TRUE(EjecutarModelo_130(2013, 1, 0, 25000.5, 13000.25, 1200, 150.75, 0, 0));
    };
    // 12.000,25 of profit, 20 % 2.400,05, less 1.200 and 150,75: 1.049,30.
    const QString esperado = QStringLiteral("1.049,30 Euros");
    QString resultado;
    Conducir(presentar, {[&](QWidget *w) {
                 ASSERT_EQ(w->objectName(), QStringLiteral("VMods"));
                 EXPECT_EQ(w->windowTitle(), QStringLiteral("Impresión del modelo 130"));
                 EXPECT_EQ(Texto(w, "LabelAERend"), QStringLiteral("12.000,25 Euros"));
                 EXPECT_EQ(Texto(w, "LabelAE20"), QStringLiteral("2.400,05 Euros"));
                 resultado = Texto(w, "LabelResultado130");
                 // The town is typed in the first request alone. It is kept as "Localidad", and
                 // the window of the second request must show it.
                 Poner(w, "EditLocalidad130", QStringLiteral("GIRONA"));
                 Guardar(w, QStringLiteral("zareroz_130"));
                 Pulsar(w, "BtnImprimir");
             }});
    EXPECT_EQ(resultado, esperado);
    EXPECT_EQ(Zareroz("Localidad"), QStringLiteral("GIRONA"));
    ASSERT_EQ(cups.Trabajos(QStringLiteral("Pruebas"), 1).size(), 1);

    QString localidad;
    Conducir(presentar, {
                            [&](QWidget *w) {
                                localidad = Texto(w, "EditLocalidad130");
                                Pulsar(w, "BtnExportar");
                            },
                            [&](QWidget *w) {
                                DatosInternet(w, inst.Exportar(),
                                              {{"Edit1", QStringLiteral("JUAN GARCIA")},
                                               {"Edit2", QStringLiteral("972000000")},
                                               {"Edit3", QStringLiteral("NADA")},
                                               {"Edit5", QStringLiteral("GARC")}});
                            },
                            [](QWidget *w) { Responder(w, QMessageBox::Yes); },
                        });
    EXPECT_EQ(localidad, QStringLiteral("GIRONA"));
    const QByteArray r = Leer(inst.Exportar() + QStringLiteral("/Modelo130-2013-2T"));
    ASSERT_EQ(r.size(), 880);
    // The amounts from 77 onwards follow the sum step by step: income, expenses, profit, 20 % of
    // it, and the two amounts taken off. The result, 1.049,30, is then repeated at 155, 220, 311
    // and 324.
    struct {
        int posicion, ancho;
        QString valor;
    } campos[] = {
        {1, 7, QStringLiteral("13001 I")},
        {8, 5, QStringLiteral("00017")},
        {13, 13, QStringLiteral("12345678ZGARC")},
        {71, 6, QStringLiteral("20132T")},
        {77, 13, QStringLiteral("0000002500050")},
        {90, 13, QStringLiteral("0000001300025")},
        {103, 13, QStringLiteral("0000001200025")},
        {116, 13, QStringLiteral("0000000240005")},
        {129, 13, QStringLiteral("0000000120000")},
        {142, 13, QStringLiteral("0000000015075")},
        {155, 13, Importe(esperado, 13)},
        {168, 52, QString(52, QLatin1Char('0'))},
        {220, 13, Importe(esperado, 13)},
        {311, 13, Importe(esperado, 13)},
        {324, 13, Importe(esperado, 13)},
        {337, 1, QStringLiteral("2")},
        {338, 20, QStringLiteral("21000418450200051332")},
        {358, 30, QString(30, QLatin1Char(' '))},
        {388, 100, QStringLiteral("JUAN GARCIA").leftJustified(100)},
        {488, 9, QStringLiteral("972000000")},
        {497, 4, QStringLiteral("NADA")},
        {847, 16, QStringLiteral("GIRONA").leftJustified(16)},
    };
    for (const auto &c : campos)
        EXPECT_EQ(Campo(r, c.posicion, c.ancho), c.valor) << c.posicion;
    EXPECT_FALSE(LibreriaZarerozCargada(lzZareroz));
}

// Without a printer queue each request first says so (the library still opens its window).
static void CerrarAviso(QWidget *w)
{
    // Guards against closing the form itself: if the notice does not come up, the first window is
    // VMods and the step fails.
    EXPECT_NE(w->objectName(), QStringLiteral("VMods"));
    auto *d = qobject_cast<QDialog *>(w);
    ASSERT_NE(d, nullptr);
    // Left to the event loop so that the dialog closes after this step has returned.
    QTimer::singleShot(0, d, &QDialog::reject);
}

// The company's table is spoilt after SetUp has filled and closed it. The library has to tell the
// user, give control back and unload, without having run the module.
TEST_F(Presentar, ADamagedCompanyTableIsReportedInsideTheLibrary)
{
    Instalacion inst;
    {
        QFile f(DirRed + QStringLiteral("EMPRESA.DBF"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A DBF header takes 32 bytes and each field description another 32, so 37 bytes cannot
        // hold even one field, whatever their value.
        f.write(QByteArray(37, '\x7f'));
    }
    // The call returns true although the form cannot be prepared: the failure is told by the
    // library in its own message, not by the return value.
    const QStringList textos =
        Conducir([] { EXPECT_TRUE(EjecutarModelo_115(2013, 0, 1, 100, 19)); },
                 {CerrarAviso, [](QWidget *w) { Responder(w, QMessageBox::Ok); }});
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("No se ha podido preparar el modelo")))
        << textos[0].toStdString();
    EXPECT_FALSE(LibreriaZarerozCargada(lzZareroz));
    EXPECT_TRUE(inst.Llamadas().isEmpty());
}

// Three ways for printing to fail: no PDF, a broken PDF and no input file. In each the user gets
// one message, and the form window stays open to try again or leave.
TEST_F(Presentar, AModuleThatLeavesNoUsablePdfPrintsNothing)
{
    Instalacion inst;
    for (const char *modo : {"sinpdf", "pdfroto"}) {
        SCOPED_TRACE(modo);
        // Set before the request so that it is in force when the module runs, and removed after
        // the loop for the last case.
        qputenv("FALSO_MODO", modo);
        // The form window is met twice: once to print and, after the error message, again, still
        // open, to be closed with Button4.
        const QStringList textos =
            Conducir([] { EXPECT_TRUE(EjecutarModelo_130(2013, 0, 0, 1000, 0, 0, 0, 0, 0)); },
                     {CerrarAviso, [](QWidget *w) { Pulsar(w, "BtnImprimir"); },
                      [](QWidget *w) { Responder(w, QMessageBox::Ok); },
                      [](QWidget *w) {
                          EXPECT_EQ(w->objectName(), QStringLiteral("VMods")); // stays open
                          Pulsar(w, "Button4");
                      }});
        ASSERT_EQ(textos.size(), 1);
        EXPECT_TRUE(textos[0].contains(QStringLiteral("mod130-2013.pdf")))
            << textos[0].toStdString();
        // With nothing printed, the delegation must not be kept.
        EXPECT_EQ(Zareroz("Delegación"), QString());
    }
    // An empty date: no print input file is left, the module is not run.
    qunsetenv("FALSO_MODO");
    const QStringList textos =
        Conducir([] { EXPECT_TRUE(EjecutarModelo_115(2013, 0, 1, 100, 19)); },
                 {CerrarAviso,
                  [](QWidget *w) {
                      // The date is cleared in the window, so the failure comes while the input
                      // file is being written, before the module's turn.
                      Poner(w, "EditFecha115", QString());
                      Pulsar(w, "BtnImprimir");
                  },
                  [](QWidget *w) { Responder(w, QMessageBox::Ok); },
                  [](QWidget *w) { Pulsar(w, "Button4"); }});
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].contains(QStringLiteral("El archivo con los datos no se ha creado.")))
        << textos[0].toStdString();
    // One run for each of the two modes above and none for the request with the empty date.
    EXPECT_EQ(inst.Llamadas().size(), 2);
    // The name of the input file depends on the year alone, so the 130 runs above may have left an
    // RT2013. It may stay, as long as it is not a 115.
    EXPECT_FALSE(QFile::exists(inst.Trimestrales() + QStringLiteral("RT2013")) &&
                 Leer(inst.Trimestrales() + QStringLiteral("RT2013")).startsWith("115"));
}

// Two rates in the sales and one in the purchases, followed to the record. The form window adds "
// Euros" to two of the settlement's totals but shows the result as the settlement does.
TEST_F(Presentar, Form303ValidatedThenExportedFromTheSettlement)
{
    ServidorCups cups;
    if (!cups.listo())
        GTEST_SKIP() << cups.motivo().toStdString();
    ASSERT_TRUE(cups.AnadirCola(QStringLiteral("Pruebas"), true));
    Instalacion inst;
    QDir().mkpath(inst.Exportar());
    // One invoice with two rates: Doc gives the base at 21 % and the next line adds 400,05 at 10 %
    // in the second slot.
    pruebas::Documento f = pruebas::Doc(QDate(2013, 5, 10), 1234.56, 21);
    f.base[1] = 400.05, f.iva[1] = 10;
    empresa_.Ingreso(f);
    empresa_.Ingreso(pruebas::Doc(QDate(2013, 6, 1), 99.99, 21));
    empresa_.Gasto(pruebas::Doc(QDate(2013, 4, 3), 500.5, 21));
    TVLiqIVA d;
    d.show();
    d.EditNum1->setText(QStringLiteral("2013"));
    // Quarters count from 0: this is the second, April to June, which takes in the three
    // documents.
    d.ComboBox1->setCurrentIndex(1);
    Esperar(d);
    const QString devengado = d.LabelDevengado->text(), deducible = d.LabelDeducible->text(),
                  resultado = d.LabelResultado->text();
    QString total;
    Conducir([&] { d.BtnAeat->click(); },
             {
                 [&](QWidget *w) {
                     ASSERT_EQ(w->objectName(), QStringLiteral("VMods"));
                     total = Texto(w, "LabelTotal");
                     EXPECT_EQ(Texto(w, "LabelDevengado"), devengado + QStringLiteral(" Euros"));
                     EXPECT_EQ(Texto(w, "LabelDeducible"), deducible + QStringLiteral(" Euros"));
                     Guardar(w, QStringLiteral("zareroz_303"));
                     Pulsar(w, "BtnImprimir");
                 },
                 [](QWidget *w) { Responder(w, QMessageBox::Yes); },
                 [&](QWidget *w) { DatosInternet(w, inst.Exportar(), {}); },
                 [](QWidget *w) { Responder(w, QMessageBox::Yes); },
             });
    // Compared with no " Euros" added, unlike the other two totals.
    EXPECT_EQ(total, resultado);
    const QByteArray r = Leer(inst.Exportar() + QStringLiteral("/Modelo303-2013-2T"));
    ASSERT_EQ(r.size(), 1353);
    // The declaration handed to the user and the one the module checked must be the same bytes.
    EXPECT_EQ(r, inst.Entrada("S"));
    // The settlement's rows: 21 % (1.234,56 + 99,99) and 10 % (400,05).
    EXPECT_EQ(Campo(r, 72, 39), QStringLiteral("00000000000133455"
                                               "02100"
                                               "00000000000028026"));
    // 400,05 at 10 % is 40,005, which goes up to 40,01.
    EXPECT_EQ(Campo(r, 111, 39), QStringLiteral("00000000000040005"
                                                "01000"
                                                "00000000000004001"));
    EXPECT_EQ(Campo(r, 340, 17), Importe(devengado, 17));
    // The purchase has no rate in its row, just base and tax: 500,50 at 21 % is 105,105, written
    // as 10511 cents.
    EXPECT_EQ(Campo(r, 357, 34), QStringLiteral("00000000000050050"
                                                "00000000000010511"));
    EXPECT_EQ(Campo(r, 612, 17), Importe(deducible, 17));
    EXPECT_EQ(Campo(r, 753, 17), Importe(resultado, 17));
    EXPECT_EQ(Campo(r, 860, 17), Importe(resultado, 17));
    ASSERT_EQ(cups.Trabajos(QStringLiteral("Pruebas"), 1).size(), 1);
}

namespace {

// Cents in `ancho` places, "N" first when negative.
QString Ceros(qint64 centimos, int ancho)
{
    // The sign is taken off first and its N uses one of the places: -2805 in 13 gives
    // "N000000002805". Counts go through it as well, being plain whole numbers.
    const QString c = QString::number(std::abs(centimos));
    return centimos < 0 ? QLatin1Char('N') + c.rightJustified(ancho - 1, QLatin1Char('0'))
                        : c.rightJustified(ancho, QLatin1Char('0'));
}

// Turns the script's cents into the text the program shows, so labels are compared as text,
// separators and currency included.
QString Euros(qint64 centimos) { return FormatoImporte(moEuros, centimos / 100.0); }

} // namespace

// The expected figures come from a separate computation over the generated tables, not from the
// settlement, so a mistake shared by the settlement and the form would show. The 111 is exported
// and the 115 printed, and both records are read.
TEST_F(Presentar, Forms111And115OfABusyYearCarryTheIndependentFigures)
{
    ServidorCups cups;
    if (!cups.listo())
        GTEST_SKIP() << cups.motivo().toStdString();
    ASSERT_TRUE(cups.AnadirCola(QStringLiteral("Pruebas"), true));
    Instalacion inst;
    QDir().mkpath(inst.Exportar());
    pruebas::AnoConcurrido(2012, 2012u);
    const QJsonObject x = pruebas::Independiente(2012, QStringLiteral("0"));
    // An empty object would make the expected figures zero, so the test stops here if the
    // computation gave nothing.
    ASSERT_FALSE(x.isEmpty());
    {
        // 111 of the fourth quarter: wages and professionals, validated and exported.
        const QJsonArray g1 = x.value(QStringLiteral("R111T3")).toArray()[0].toArray();
        const QJsonArray g2 = x.value(QStringLiteral("R111T3")).toArray()[1].toArray();
        const qint64 total = g1[2].toInteger() + g2[2].toInteger();
        // Without withholdings in the quarter, comparing zeros with zeros would prove nothing.
        ASSERT_GT(total, 0);
        TVLiq110 d;
        d.show();
        d.EditNum1->setText(QStringLiteral("2012"));
        d.ComboBox1->setCurrentIndex(3);
        Esperar(d);
        Conducir([&] { d.BtnAeat->click(); },
                 {
                     [&](QWidget *w) {
                         ASSERT_EQ(w->objectName(), QStringLiteral("VMods"));
                         EXPECT_EQ(Texto(w, "RTD1"), QString::number(g1[0].toInteger()));
                         EXPECT_EQ(Texto(w, "RTD2"), Euros(g1[1].toInteger()));
                         EXPECT_EQ(Texto(w, "RTD3"), Euros(g1[2].toInteger()));
                         EXPECT_EQ(Texto(w, "AED1"), QString::number(g2[0].toInteger()));
                         EXPECT_EQ(Texto(w, "AED2"), Euros(g2[1].toInteger()));
                         EXPECT_EQ(Texto(w, "AED3"), Euros(g2[2].toInteger()));
                         EXPECT_EQ(Texto(w, "Label110Total"), Euros(total));
                         Pulsar(w, "BtnImprimir");
                     },
                     [](QWidget *w) { Responder(w, QMessageBox::Yes); },
                     [&](QWidget *w) {
                         DatosInternet(w, inst.Exportar(),
                                       {{"Edit1", QStringLiteral("JUAN GARCIA")},
                                        {"Edit2", QStringLiteral("972000000")}});
                     },
                     [](QWidget *w) { Responder(w, QMessageBox::Yes); },
                 });
        const QByteArray r = Leer(inst.Exportar() + QStringLiteral("/Modelo111-2012-4T"));
        ASSERT_EQ(r.size(), 1202);
        EXPECT_EQ(Campo(r, 10, 1), QStringLiteral("I"));
        // Position 71 and 42 places take the whole group at once: 8 + 17 + 17. The second group is
        // at 155, after one that is not compared here.
        EXPECT_EQ(Campo(r, 71, 42), Ceros(g1[0].toInteger(), 8) + Ceros(g1[1].toInteger(), 17) +
                                        Ceros(g1[2].toInteger(), 17));
        EXPECT_EQ(Campo(r, 155, 42), Ceros(g2[0].toInteger(), 8) + Ceros(g2[1].toInteger(), 17) +
                                         Ceros(g2[2].toInteger(), 17));
        // Total withheld, a zero amount and the total again, in three consecutive fields of 17.
        EXPECT_EQ(Campo(r, 449, 51), Ceros(total, 17) + Ceros(0, 17) + Ceros(total, 17));
    }
    {
        // 115 of every month of the third quarter and of the quarter itself, printed.
        for (const int periodo : {2, 10, 11, 12}) {
            SCOPED_TRACE(periodo);
            const QString clave = periodo < 4 ? QStringLiteral("R115T%1").arg(periodo)
                                              : QStringLiteral("R115M%1").arg(periodo - 4);
            const QJsonArray g = x.value(clave).toArray()[0].toArray();
            TVLiq115 d;
            d.show();
            d.EditNum1->setText(QStringLiteral("2012"));
            // A quarter uses the first combo, with the window as it opens; a month needs the radio
            // button first and then the second combo. For 10 the item is 6, July.
            if (periodo < 4) {
                d.ComboBox1->setCurrentIndex(periodo);
            } else {
                d.RadioButton2->click();
                d.ComboBox2->setCurrentIndex(periodo - 4);
            }
            Esperar(d);
            QString resultado;
            Conducir([&] { d.BtnAeat->click(); }, {[&](QWidget *w) {
                         ASSERT_EQ(w->objectName(), QStringLiteral("VMods"));
                         EXPECT_EQ(Texto(w, "RIC1"), QString::number(g[0].toInteger()));
                         EXPECT_EQ(Texto(w, "RIC2"), Euros(g[1].toInteger()));
                         EXPECT_EQ(Texto(w, "RIC3"), Euros(g[2].toInteger()));
                         resultado = Texto(w, "LabelResultado115");
                         Pulsar(w, "BtnImprimir");
                     }});
            EXPECT_EQ(resultado, Euros(g[2].toInteger()));
            // Read inside the loop, before the next period prints its own form.
            const QByteArray r = inst.Entrada("N");
            ASSERT_EQ(r.size(), 753);
            // The record counts from 1: quarter 2 gives "3T", and month 10 gives 10 - 3 = 7,
            // padded to "07".
            EXPECT_EQ(Campo(r, 153, 2),
                      periodo < 4 ? QStringLiteral("%1T").arg(periodo + 1)
                                  : QStringLiteral("%1").arg(periodo - 3, 2, 10, QLatin1Char('0')));
            // Recipients in 6 places and four amounts of 13, 58 in all: paid, withheld, nothing to
            // deduct as the declaration is not complementary, and the result, equal to the
            // withheld.
            EXPECT_EQ(Campo(r, 155, 58), Ceros(g[0].toInteger(), 6) + Ceros(g[1].toInteger(), 13) +
                                             Ceros(g[2].toInteger(), 13) + Ceros(0, 13) +
                                             Ceros(g[2].toInteger(), 13));
        }
    }
}

// Form 303 of a busy year's first and third quarters (the third merges the old rates with the new
// ones), from the settlement through the library to the exported record: every rate row, the
// deductible rows, the totals and the result equal the independent computation.
TEST_F(Presentar, Form303OfABusyYearCarriesTheIndependentFigures)
{
    ServidorCups cups;
    if (!cups.listo())
        GTEST_SKIP() << cups.motivo().toStdString();
    ASSERT_TRUE(cups.AnadirCola(QStringLiteral("Pruebas"), true));
    Instalacion inst;
    QDir().mkpath(inst.Exportar());
    pruebas::AnoConcurrido(2012, 2012u);
    const QJsonObject x = pruebas::Independiente(2012, QStringLiteral("0"));
    ASSERT_FALSE(x.isEmpty());
    // Writes a rate row of the script as the record has it. The rate comes as text and becomes
    // hundredths: "5.2" gives 520 and so "00520". It is rounded because multiplying a double by
    // 100 can land just beside the whole number.
    const auto fila = [](const QJsonArray &f) {
        const qint64 tipo = qRound64(f[0].toString().toDouble() * 100);
        return Ceros(f[1].toInteger(), 17) + Ceros(tipo, 5) + Ceros(f[2].toInteger(), 17);
    };
    // Quarters counted from 0; the script's key uses the same number, while the file name adds one
    // and ends in 1T or 3T.
    for (const int trimestre : {0, 2}) {
        SCOPED_TRACE(trimestre);
        const QJsonObject t = x.value(QStringLiteral("T%1").arg(trimestre)).toObject();
        TVLiqIVA d;
        d.show();
        d.EditNum1->setText(QStringLiteral("2012"));
        d.ComboBox1->setCurrentIndex(trimestre);
        Esperar(d);
        Conducir([&] { d.BtnAeat->click(); },
                 {
                     [&](QWidget *w) {
                         ASSERT_EQ(w->objectName(), QStringLiteral("VMods"));
                         Pulsar(w, "BtnImprimir");
                     },
                     [](QWidget *w) { Responder(w, QMessageBox::Yes); },
                     [&](QWidget *w) { DatosInternet(w, inst.Exportar(), {}); },
                     [](QWidget *w) { Responder(w, QMessageBox::Yes); },
                 });
        const QByteArray r =
            Leer(inst.Exportar() + QStringLiteral("/Modelo303-2012-%1T").arg(trimestre + 1));
        ASSERT_EQ(r.size(), 1353);
        // The output VAT rows (72, three of 39) and the surcharge rows (189), in any order.
        for (const auto &[clave, desde] : {std::pair{"dev", 72}, std::pair{"rec", 189}}) {
            QStringList esperadas, escritas;
            for (const QJsonValue &f : t.value(QLatin1String(clave)).toArray())
                esperadas << fila(f.toArray());
            for (int k = 0; k < 3; ++k) {
                const QString f = Campo(r, desde + 39 * k, 39);
                // A row of zeros is a place no rate has used and is left out, so the two lists
                // also have to agree in how many rates there are.
                if (f != QString(39, QLatin1Char('0')))
                    escritas << f;
            }
            esperadas.sort();
            escritas.sort();
            EXPECT_EQ(escritas, esperadas) << clave;
        }
        // The tax due adds the third figure of the rows in both lists, surcharge included.
        qint64 devengado = 0;
        for (const char *clave : {"dev", "rec"})
            for (const QJsonValue &f : t.value(QLatin1String(clave)).toArray())
                devengado += f.toArray()[2].toInteger();
        // Both hold a base and its tax. The deductible total adds the two taxes, while the record
        // carries the pairs one after the other, at 357 and 391.
        const QJsonArray corr = t.value(QStringLiteral("corr")).toArray();
        const QJsonArray bien = t.value(QStringLiteral("bien")).toArray();
        const qint64 deducible = corr[1].toInteger() + bien[1].toInteger();
        EXPECT_EQ(Campo(r, 340, 17), Ceros(devengado, 17));
        EXPECT_EQ(Campo(r, 357, 34),
                  Ceros(corr[0].toInteger(), 17) + Ceros(corr[1].toInteger(), 17));
        EXPECT_EQ(Campo(r, 391, 34),
                  Ceros(bien[0].toInteger(), 17) + Ceros(bien[1].toInteger(), 17));
        EXPECT_EQ(Campo(r, 612, 17), Ceros(deducible, 17));
        // The amount to offset and the result come straight from the script, not from a sum made
        // here.
        EXPECT_EQ(Campo(r, 668, 17), Ceros(t.value(QStringLiteral("compensar")).toInteger(), 17));
        EXPECT_EQ(Campo(r, 753, 17), Ceros(t.value(QStringLiteral("resultado")).toInteger(), 17));
    }
}

namespace {

// EXPECT is used since the fatal ASSERT macros cannot be used in a function that returns a value.
// The message names the box that was not found.
QCheckBox *Caja(QWidget *w, const char *nombre)
{
    auto *c = w->findChild<QCheckBox *>(QString::fromLatin1(nombre));
    EXPECT_NE(c, nullptr) << nombre;
    return c;
}

} // namespace

// One request goes through the form window several times: February with the goods ticked by hand,
// refused at the question, and then the fourth quarter, exported up to the summary. A second
// request must write the same bytes.
TEST_F(Presentar, Form340FromItsLinkGoodsQuestionExportSummaryAndASecondRequest)
{
    ServidorCups cups;
    if (!cups.listo())
        GTEST_SKIP() << cups.motivo().toStdString();
    ASSERT_TRUE(cups.AnadirCola(QStringLiteral("Pruebas"), true));
    Instalacion inst;
    QDir().mkpath(inst.Exportar());
    using pruebas340::Empresa340;
    // The sale comes to 121,00 with its 21 % and the purchase to 55,00 with its 10 %, the 176,00
    // expected in the summary and in the record.
    Empresa340::Fila("INGRESO1", {{"NUMERO", "A  0000001"},
                                  {"FECHA", QDate(2013, 10, 5)},
                                  {"CIF", "B99999999"},
                                  {"NOMBREF", "Cliente"},
                                  {"BASE1", 100.0},
                                  {"IVA1", 21.0},
                                  {"EURO", true}});
    Empresa340::Fila("GASTOS1", {{"NUMERO", "   0000007"},
                                 {"FECHA", QDate(2013, 11, 5)},
                                 {"CIF", "B11111111"},
                                 {"NOMBREF", "Proveedor"},
                                 {"BASE1", 50.0},
                                 {"IVA1", 10.0},
                                 {"EURO", true}});
    // The fourth quarter is to be written; the February file below must not appear at all.
    const QString ruta = inst.Exportar() + QStringLiteral("/Modelo340-2013-4T");
    const QString ruta02 = inst.Exportar() + QStringLiteral("/Modelo340-2013-02");
    auto exportar = [&](QWidget *w) {
        DatosInternet(
            w, inst.Exportar(),
            {{"Edit1", QStringLiteral("Juan García")}, {"Edit2", QStringLiteral("972000000")}});
    };
    QString total;
    // The list holds the texts of the message boxes, including the goods' question, which is
    // answered by hand. A window too many or too few shifts the steps after it, so their order is
    // part of what is tested.
    const QStringList textos = Conducir(
        [] { EXPECT_TRUE(EjecutarModelo_340()); },
        {
            [&](QWidget *w) {
                ASSERT_EQ(w->objectName(), QStringLiteral("VMods"));
                EXPECT_EQ(w->windowTitle(), QStringLiteral("Presentación del modelo 340"));
                // The library keeps its own clock: the year and period are chosen here (the
                // default period has its own case on the window linked in).
                Poner(w, "EditEjercicio", QStringLiteral("2013"));
                // Items 0 to 3 are the quarters and the months follow, so 3 is "4T" and 5, further
                // down, is February.
                Elegir(w, "ComboPeriodo", 3);
                EXPECT_EQ(Texto(w, "ComboPeriodo"), QStringLiteral("4T"));
                EXPECT_TRUE(Caja(w, "CheckBienes")->isChecked());
                EXPECT_FALSE(Caja(w, "CheckTiques")->isChecked());
                // The invoice boxes cannot be cleared.
                Caja(w, "CheckFacEmi")->click();
                Caja(w, "CheckFactRec")->click();
                EXPECT_TRUE(Caja(w, "CheckFacEmi")->isChecked());
                EXPECT_TRUE(Caja(w, "CheckFactRec")->isChecked());
                // Wages and social security cannot have invoices without VAT.
                EXPECT_FALSE(Caja(w, "epi0")->isEnabled());
                EXPECT_FALSE(Caja(w, "epi1")->isEnabled());
                EXPECT_TRUE(Caja(w, "epi4")->isEnabled());
                EXPECT_EQ(Caja(w, "epi9")->text(), QStringLiteral("&0. ") + EpigrafesPorOmision[9]);
                EXPECT_TRUE(w->findChild<QPushButton *>(QStringLiteral("BtnImprimir"))->isHidden());
                EXPECT_TRUE(w->findChild<QLineEdit *>(QStringLiteral("EditSust340"))->isHidden());
                // Ticking the box uncovers the number's line edit. The second click undoes it, so
                // the export below goes out as an ordinary declaration.
                Caja(w, "CheckSust340")->click();
                EXPECT_FALSE(w->findChild<QLineEdit *>(QStringLiteral("EditSust340"))->isHidden());
                Caja(w, "CheckSust340")->click();
                Guardar(w, QStringLiteral("zareroz_340"));
                // February: goods cleared; ticking them again is told about.
                Elegir(w, "ComboPeriodo", 5);
                EXPECT_FALSE(Caja(w, "CheckBienes")->isChecked());
                // The click opens a message, so it is left to the event loop; the next step then
                // meets that message as its own window.
                QTimer::singleShot(0, Caja(w, "CheckBienes"), &QAbstractButton::click);
            },
            [](QWidget *w) { Responder(w, QMessageBox::Ok); },
            [](QWidget *w) { Pulsar(w, "BtnExportar"); },
            exportar,
            [](QWidget *w) { Responder(w, QMessageBox::Yes); },
            // The goods' question: No writes nothing.
            [](QWidget *w) {
                auto *m = qobject_cast<QMessageBox *>(w);
                ASSERT_NE(m, nullptr);
                EXPECT_TRUE(m->text().contains(QStringLiteral("¿Está seguro de querer continuar?")))
                    << m->text().toStdString();
                // The button is looked up by its text without the "&" of its shortcut, so the test
                // does not depend on the order of the buttons.
                QAbstractButton *no = nullptr;
                for (QAbstractButton *b : m->buttons())
                    if (b->text().remove(u'&') == QStringLiteral("No"))
                        no = b;
                ASSERT_NE(no, nullptr);
                QTimer::singleShot(0, no, &QAbstractButton::click);
            },
            [&](QWidget *w) {
                ASSERT_EQ(w->objectName(), QStringLiteral("VMods"));
                // Back at the form after the No, with no February file written. Going back to the
                // fourth quarter must tick the goods by itself.
                EXPECT_FALSE(QFile::exists(ruta02));
                Elegir(w, "ComboPeriodo", 3);
                EXPECT_TRUE(Caja(w, "CheckBienes")->isChecked());
                Pulsar(w, "BtnExportar");
            },
            exportar,
            [](QWidget *w) { Responder(w, QMessageBox::Yes); },
            [&](QWidget *w) {
                ASSERT_EQ(w->objectName(), QStringLiteral("Res340"));
                EXPECT_EQ(w->windowTitle(),
                          QStringLiteral("Resumen de la información incluida en el fichero"));
                // One sale, one purchase and two records in all, although the goods were asked
                // for: the company has none entered.
                EXPECT_EQ(Texto(w, "LN1"), QStringLiteral("1"));
                EXPECT_EQ(Texto(w, "LN2"), QStringLiteral("1"));
                EXPECT_EQ(Texto(w, "LNT"), QStringLiteral("2"));
                total = Texto(w, "LTT");
                Guardar(w, QStringLiteral("zareroz_res340"));
                Pulsar(w, "Aceptar");
            },
        });
    // Four messages: the notice on ticking the goods, the one after each of the two exports'
    // dialogs, and the goods' question. The summary is a window of its own and does not count.
    EXPECT_EQ(textos.size(), 4);
    EXPECT_EQ(total, QStringLiteral("176,00"));
    EXPECT_FALSE(QFile::exists(ruta02));
    const QByteArray r = Leer(ruta);
    // Three records of 500 bytes: the declarant's and one for each invoice.
    ASSERT_EQ(r.size(), 1500);
    EXPECT_EQ(Campo(r, 1, 17), QStringLiteral("1340201312345678Z"));
    EXPECT_EQ(Campo(r, 59, 9), QStringLiteral("972000000"));
    EXPECT_EQ(Campo(r, 68, 11), QStringLiteral("JUAN GARCIA"));
    EXPECT_EQ(Campo(r, 108, 30),
              QStringLiteral("3402013120001  ") + QString(13, u'0') + QStringLiteral("4T"));
    EXPECT_EQ(Campo(r, 138, 9), QStringLiteral("000000002"));
    // A blank for the sign, where a negative amount would have its N, and then the total in cents.
    EXPECT_EQ(Campo(r, 183, 18), QStringLiteral(" 00000000000017600"));
    EXPECT_EQ(inst.Entrada("S"), r);
    // The module ran once: the February request, refused at the question, did not get that far.
    ASSERT_EQ(inst.Llamadas().size(), 1);
    EXPECT_TRUE(inst.Llamadas().value(0).endsWith(QStringLiteral("|V=S")));

    // A second request in a row, the same file again.
    QFile::remove(ruta);
    // With the fourth quarter chosen from the start, neither the notice nor the goods' question
    // comes up, and four steps are enough.
    Conducir([] { EXPECT_TRUE(EjecutarModelo_340()); },
             {
                 [](QWidget *w) {
                     Poner(w, "EditEjercicio", QStringLiteral("2013"));
                     Elegir(w, "ComboPeriodo", 3);
                     Pulsar(w, "BtnExportar");
                 },
                 exportar,
                 [](QWidget *w) { Responder(w, QMessageBox::Yes); },
                 [](QWidget *w) { Pulsar(w, "Aceptar"); },
             });
    // Nothing the first request kept may change the second file.
    EXPECT_EQ(Leer(ruta), r);
    EXPECT_EQ(inst.Llamadas().size(), 2);
    EXPECT_FALSE(LibreriaZarerozCargada(lzZareroz));
}
