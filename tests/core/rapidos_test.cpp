// The quick buttons driven as a user drives them: a date edit completed on leaving, moved by its
// keys and filled from the calendar; a numeric edit filled from the calculator; and a code edit
// checked against a master table of a company folder when it is left, filled by a real modal pick
// in a browse window registered for its file, or from that window's current record.
#include "core/dm1.h"
#include "core/editbase.h"
#include "core/calculadora.h"
#include "core/calendario.h"
#include "core/calend.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/rapidos.h"
#include "core/reloj.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"
#include "tests/core/ventana_prueba.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs `accion` on the modal window of type T once it is up.
template <typename T>
void CuandoModal(std::function<void(T &)> accion)
{
    auto intento = std::make_shared<std::function<void()>>();
    *intento = [accion, intento] {
        auto *v = dynamic_cast<T *>(QApplication::activeModalWidget());
        if (!v || !v->isVisible()) {
            QTimer::singleShot(5, *intento);
            return;
        }
        accion(*v);
        if (v->isVisible())
            v->reject();
    };
    QTimer::singleShot(0, *intento);
}

// A window with the edit under test, another edit to leave it for, and the button.
template <typename Boton, typename Edit = QLineEdit>
struct Ventana {
    QWidget ventana;
    Edit *edit = new Edit(&ventana);
    QLineEdit *otro = new QLineEdit(&ventana);
    Boton *boton = new Boton(&ventana);

    Ventana()
    {
        auto *l = new QHBoxLayout(&ventana);
        l->addWidget(edit);
        l->addWidget(otro);
        boton->setCampoEdit(edit);
        EXPECT_TRUE(MostrarActiva(&ventana));
        edit->setFocus(Qt::TabFocusReason);
    }
    void Salir() { otro->setFocus(Qt::TabFocusReason); }
    void Volver() { edit->setFocus(Qt::TabFocusReason); }
};

// ---- TRFecha ----

class RFecha : public ::testing::Test {
protected:
    RFecha() { AplicacionDeWidgets(); }
    RelojFijo reloj_{QDateTime(QDate(2004, 3, 31), QTime(10, 0))};
};

TEST_F(RFecha, LeavingCompletesTheTypedDate)
{
    struct Caso {
        const char *tecleado;
        int forzarAno;
        const char *queda;
        bool aviso;
    } casos[] = {
        {"5", 0, "05/03/2004", false},   {"5", 2001, "05/03/2001", false},
        {"7/2", 0, "07/02/2004", false}, {"1/1/05", 0, "01/01/2005", false},
        {"31/2", 0, "", true},           {"", 0, "", false},
    };
    for (const Caso &k : casos) {
        pruebas::CapturaMensajes mensajes;
        Ventana<TRFecha> v;
        v.boton->setForzarAno(k.forzarAno);
        Teclear(v.edit, QString::fromLatin1(k.tecleado));
        v.Salir();
        EXPECT_EQ(v.edit->text(), QString::fromLatin1(k.queda)) << k.tecleado;
        EXPECT_EQ(mensajes.textos, k.aviso ? QStringList{u"Fecha errónea"_qs} : QStringList{})
            << k.tecleado;
    }
}

TEST_F(RFecha, KeysMoveTheDate)
{
    struct Caso {
        const char *desde;
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        const char *hasta;
    } casos[] = {
        {"31/01/2004", Qt::Key_Up, Qt::ControlModifier, "29/02/2004"},
        {"31/12/2003", Qt::Key_Up, {}, "01/01/2004"},
        {"01/03/2004", Qt::Key_Down, {}, "29/02/2004"},
        {"31/03/2004", Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, "29/02/2004"},
        {"15/02/2004", Qt::Key_End, Qt::ControlModifier, "29/02/2004"},
        {"15/06/2005", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, "31/12/2005"},
        {"15/02/2004", Qt::Key_Home, Qt::ControlModifier, "1/02/2004"},
        {"15/06/2005", Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, "1/01/2005"},
        {"15/06/2005", Qt::Key_End, {}, "15/06/2005"}, // only the caret moves
        {"no", Qt::Key_Up, {}, "no"}, // no date: the key is the edit's
    };
    for (const Caso &k : casos) {
        Ventana<TRFecha> v;
        v.edit->setText(QString::fromLatin1(k.desde));
        v.edit->setCursorPosition(0);
        QTest::keyClick(v.edit, k.tecla, k.mods);
        EXPECT_EQ(v.edit->text(), QString::fromLatin1(k.hasta)) << k.desde << " " << k.tecla;
    }
    // Ctrl+Shift+End, then leaving: a complete date stays.
    Ventana<TRFecha> v;
    v.edit->setText(u"3/4/2005"_qs);
    QTest::keyClick(v.edit, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    v.Salir();
    EXPECT_EQ(v.edit->text(), u"31/12/2005"_qs);
}

TEST_F(RFecha, OnlyDateCharactersAndHAreTyped)
{
    Ventana<TRFecha> v;
    Teclear(v.edit, u"1a2-b./"_qs);
    EXPECT_EQ(v.edit->text(), u"12-./"_qs);
    QTest::keyClick(v.edit, 'h');
    EXPECT_EQ(v.edit->text(), u"31/03/2004"_qs);
    EXPECT_EQ(v.edit->selectedText(), u"31/03/2004"_qs);

    // In a forced year without 29 February, H on that day gives the 28th.
    RelojFijo bisiesto(QDateTime(QDate(2004, 2, 29), QTime(9, 0)));
    v.boton->setForzarAno(2003);
    v.edit->clear();
    QTest::keyClick(v.edit, 'H');
    EXPECT_EQ(v.edit->text(), u"28/02/2003"_qs);
}

TEST_F(RFecha, TheCalendarStartsOnTheEditsDateAndWritesThePickedOne)
{
    Ventana<TRFecha> v;
    v.edit->setText(u"20/8/2005"_qs);
    QDate inicio;
    CuandoModal<TVCalendario>([&](TVCalendario &c) {
        inicio = c.Fecha();
        QTest::keyClick(c.Calend1, Qt::Key_PageDown);
        QTest::keyClick(c.Calend1, Qt::Key_Return);
    });
    QTest::keyClick(v.edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(inicio, QDate(2005, 8, 20));
    EXPECT_EQ(v.edit->text(), u"20/09/2005"_qs);
    // The edit is the one focused in its window again.
    MostrarActiva(&v.ventana);
    EXPECT_TRUE(v.edit->hasFocus());

    // An empty edit starts on today; Escape leaves the edit alone.
    v.edit->clear();
    CuandoModal<TVCalendario>([&](TVCalendario &c) {
        inicio = c.Fecha();
        QTest::keyClick(c.Calend1, Qt::Key_Escape);
    });
    v.boton->click();
    EXPECT_EQ(inicio, QDate(2004, 3, 31));
    EXPECT_EQ(v.edit->text(), QString());
}

TEST_F(RFecha, RebindingLetsTheOldEditGo)
{
    Ventana<TRFecha> v;
    v.boton->setCampoEdit(v.otro);
    Teclear(v.edit, u"ab"_qs);
    EXPECT_EQ(v.edit->text(), u"ab"_qs);
    QTest::keyClicks(v.otro, u"ab"_qs);
    EXPECT_EQ(v.otro->text(), QString());
}

// ---- TRNumero ----

class RNumero : public ::testing::Test {
protected:
    RNumero() { AplicacionDeWidgets(); }
};

TEST_F(RNumero, TheCalculatorStartsOnTheEditsNumberAndWritesTheResult)
{
    struct Caso {
        const char *texto;
        int largoMaximo;
        const char *teclas;
        double inicio;
        const char *queda;
    } casos[] = {
        {"12,5", 32767, "*2", 12.5, "25"}, {"1.234,5", 32767, "+0,25", 1234.5, "1234,75"},
        {"abc", 32767, "+1", 0, "1"},      {"9", 2, "*20", 9, "9"}, // "180" does not fit: dropped
        {"2", 32767, "/3", 2, "0,667"},
    };
    for (const Caso &k : casos) {
        Ventana<TRNumero> v;
        v.edit->setText(QString::fromUtf8(k.texto));
        v.edit->setMaxLength(k.largoMaximo);
        double inicio = -1;
        CuandoModal<TVCalculadora>([&](TVCalculadora &c) {
            inicio = c.Maquina().Valor();
            QTest::keyClicks(&c, QString::fromUtf8(k.teclas));
            QTest::keyClick(&c, Qt::Key_Return, Qt::ControlModifier);
        });
        QTest::keyClick(v.edit, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(inicio, k.inicio) << k.texto;
        EXPECT_EQ(v.edit->text(), QString::fromUtf8(k.queda)) << k.texto;
    }
    // Escape keeps the edit's text.
    Ventana<TRNumero> v;
    v.edit->setText(u"7"_qs);
    CuandoModal<TVCalculadora>([](TVCalculadora &c) {
        QTest::keyClicks(&c, u"+1"_qs);
        QTest::keyClick(&c, Qt::Key_Escape);
    });
    v.boton->click();
    EXPECT_EQ(v.edit->text(), u"7"_qs);
}

// ---- TRBase and the lookups of the data module ----

class RBase : public ::testing::Test {
protected:
    RBase()
    {
        AplicacionDeWidgets();
        DM1 = &dm_;
        Llenar(u"CLIENTE"_qs, {{u"000012"_qs, u"García López, Ana"_qs},
                               {u"000007"_qs, u"Gómez Ruiz, Juan"_qs},
                               {u"000031"_qs, u"Gómez Sanz, Pedro"_qs}});
        Llenar(u"AGENTE"_qs, {{u"005"_qs, u"Marta"_qs}});
        Llenar(u"ARTICULO"_qs, {{u"12"_qs, u"Tornillo"_qs}, {u"000012"_qs, u"Tuerca"_qs}});
    }

    static void Llenar(const QString &nombre, const QList<std::pair<QString, QString>> &filas)
    {
        CrearTablaSiFalta(nombre, true, QString());
        db::Table t;
        t.open(DirDatos, nombre);
        for (const auto &[codigo, nombreFila] : filas) {
            t.append();
            t.fieldByName(u"CODIGO"_qs).setAsString(codigo);
            t.field(1).setAsString(nombreFila);
            t.post();
        }
    }

    RaizDePrueba raiz_;
    TDM1 dm_;
};

TEST_F(RBase, LeavingTheEditChecksTheTypedCode)
{
    struct Caso {
        TArchivo archivo;
        const char *devuelve;
        const char *indice;
        const char *tecleado;
        const char *queda;
        bool selecciona;
    } casos[] = {
        {arClientes, "CODIGO", "CODIGO", "12", "000012", true},
        {arClientes, "CODIGO", "CODIGO", "99", "000099", false},
        {arClientes, "NOMBRE", "CODIGO", "12", "García López, Ana", true},
        {arClientes, "NOMBRE", "CODIGO", "13", "13", false},
        {arAgentes, "CODIGO", "CODIGO", "5", "005", true},
        {arArticulos, "CODIGO", "CODIGO", "12", "12", true}, // article codes are never padded
        {arArticulos, "CODIGO", "CODIGO", "1", "1", false},
        // A name is never padded with zeros, whatever file it comes from.
        {arClientes, "NOMBRE", "NOMBRE", "Gómez Ruiz, Juan", "Gómez Ruiz, Juan", true},
    };
    for (const Caso &k : casos) {
        Ventana<TRBase> v;
        v.boton->setArchivo(k.archivo);
        v.boton->setDevuelve(QString::fromLatin1(k.devuelve));
        v.boton->setIndice(QString::fromLatin1(k.indice));
        QSignalSpy selecciones(v.boton, &TRBase::OnSelecciona);
        Teclear(v.edit, QString::fromUtf8(k.tecleado));
        v.Salir();
        EXPECT_EQ(v.edit->text(), QString::fromUtf8(k.queda)) << k.tecleado;
        EXPECT_EQ(selecciones.count(), k.selecciona ? 1 : 0) << k.tecleado;
        // Leaving again without typing checks nothing more.
        v.Volver();
        v.Salir();
        EXPECT_EQ(selecciones.count(), k.selecciona ? 1 : 0) << k.tecleado;
    }
}

TEST_F(RBase, AMissingTableIsReportedAndTheEditKept)
{
    QFile::remove(DirDatos + u"PROVEEDO.DBF"_qs);
    pruebas::CapturaMensajes mensajes;
    Ventana<TRBase> v;
    v.boton->setArchivo(arProveedores);
    v.boton->setDevuelve(u"CODIGO"_qs);
    v.boton->setIndice(u"CODIGO"_qs);
    QSignalSpy selecciones(v.boton, &TRBase::OnSelecciona);
    Teclear(v.edit, u"4"_qs);
    v.Salir();
    EXPECT_EQ(mensajes.textos.size(), 1);
    EXPECT_EQ(v.edit->text(), u"4"_qs);
    EXPECT_EQ(selecciones.count(), 0);
}

TEST_F(RBase, ThePickOfTheBrowseWindowFillsTheEdit)
{
    auto ventana = TVentanaPrueba::Registrar(arClientes, u"CODIGO"_qs, u"NOMBRE"_qs);
    Ventana<TRBase> v;
    v.boton->setArchivo(arClientes);
    v.boton->setDevuelve(u"CODIGO"_qs);
    v.boton->setIndice(u"CODIGO"_qs);
    ASSERT_TRUE(v.boton->isEnabled());
    QSignalSpy selecciones(v.boton, &TRBase::OnSelecciona);

    // Typed "0000" starts the search; Down moves to the second customer by code; Enter chooses.
    Teclear(v.edit, u"0000"_qs);
    QString buscado;
    CuandoModal<TVentanaPrueba>([&](TVentanaPrueba &w) {
        buscado = w.Edit->text();
        QTest::keyClick(w.Edit, Qt::Key_Down);
        QTest::keyClick(w.Edit, Qt::Key_Return);
    });
    QTest::mouseClick(v.boton, Qt::LeftButton);
    EXPECT_EQ(buscado, u"0000"_qs);
    EXPECT_EQ((*ventana)->bandas, QList<int>{1});
    EXPECT_EQ(v.edit->text(), u"000012"_qs);
    EXPECT_EQ(selecciones.count(), 1);
    // Taken from the file: leaving does not check it again.
    v.Salir();
    EXPECT_EQ(selecciones.count(), 1);

    // Escape: nothing chosen, the edit keeps its text.
    v.Volver();
    v.edit->setText(u"x"_qs);
    CuandoModal<TVentanaPrueba>([](TVentanaPrueba &w) { QTest::keyClick(w.Edit, Qt::Key_Escape); });
    v.boton->click();
    EXPECT_EQ(v.edit->text(), u"x"_qs);
    EXPECT_EQ(selecciones.count(), 1);
}

TEST_F(RBase, ANameEditPicksInTheNameBandAndABoundEditGetsItsField)
{
    auto ventana = TVentanaPrueba::Registrar(arClientes, u"CODIGO"_qs, u"NOMBRE"_qs);
    // A document-like table with the customer's name, bound to the edit.
    db::Table doc;
    {
        db::TableLayout l;
        l.name = u"DOCPRUEBA"_qs;
        l.fields = {db::FieldDef{u"CLIENTE"_qs, db::FieldType::Character, 40, 0}};
        db::createTable(DirDatos, l);
    }
    doc.open(DirDatos, u"DOCPRUEBA"_qs);
    doc.append();
    db::DataSource fuente(&doc);
    Ventana<TRBase, TDBEditBase> v;
    v.edit->setDataSource(&fuente);
    v.edit->setDataField(u"CLIENTE"_qs);
    v.boton->setArchivo(arClientes);
    v.boton->setDevuelve(u"NOMBRE"_qs);
    v.boton->setIndice(u"CODIGO"_qs);
    v.Volver();
    CuandoModal<TVentanaPrueba>([](TVentanaPrueba &w) {
        QTest::keyClicks(w.Edit, u"gomez s"_qs);
        QTest::keyClick(w.Edit, Qt::Key_Return);
    });
    QTest::keyClick(v.edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ((*ventana)->bandas, QList<int>{2});
    EXPECT_EQ(doc.fieldByName(u"CLIENTE"_qs).asString().trimmed(), u"Gómez Sanz, Pedro"_qs);
    EXPECT_EQ(v.edit->text(), u"Gómez Sanz, Pedro"_qs);
}

TEST_F(RBase, ADocumentNumberFromABrowseShowingOneSeriesLosesTheSeries)
{
    CrearTablaSiFalta(u"INGRESO1"_qs, true, QString());
    {
        db::Table t;
        t.open(DirDatos, u"INGRESO1"_qs);
        for (const char *numero : {"   0000004", "A  0000001", "A  0000002"}) {
            t.append();
            t.fieldByName(u"NUMERO"_qs).setAsString(QString::fromLatin1(numero));
            t.post();
        }
    }
    auto ventana = TVentanaPrueba::Registrar(arIngresos, u"NUMERO"_qs, u"NOMBREF"_qs);
    ClaseVentanaFichero(arIngresos)->Abrir();
    (*ventana)->tabla.setFilter(u"NUMERO = 'A  *'"_qs);
    (*ventana)->tabla.setFiltered(true);

    Ventana<TRBase> v;
    v.boton->setArchivo(arIngresos);
    v.boton->setDevuelve(u"NUMERO"_qs);
    v.boton->setIndice(u"NUMERO"_qs);
    CuandoModal<TVentanaPrueba>([](TVentanaPrueba &w) {
        QTest::keyClick(w.Edit, Qt::Key_Down);
        QTest::keyClick(w.Edit, Qt::Key_Return);
    });
    v.boton->click();
    EXPECT_EQ((*ventana)->bandas, QList<int>{1});
    EXPECT_EQ(v.edit->text(), u"0000002"_qs);

    // Unfiltered, the number is taken whole.
    (*ventana)->tabla.setFiltered(false);
    (*ventana)->tabla.first();
    QTest::mouseClick(v.boton, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(v.edit->text(), u"   0000004"_qs);
}

TEST_F(RBase, AltTakesTheCurrentRecordOpeningTheWindowBehindTheOthers)
{
    auto ventana = TVentanaPrueba::Registrar(arClientes, u"CODIGO"_qs, u"NOMBRE"_qs);
    Ventana<TRBase> v;
    v.boton->setArchivo(arClientes);
    v.boton->setDevuelve(u"CODIGO"_qs);
    v.boton->setIndice(u"CODIGO"_qs);
    QSignalSpy selecciones(v.boton, &TRBase::OnSelecciona);

    // Alt+click with the window closed: opened, sent behind, its first record taken.
    QTest::mouseClick(v.boton, Qt::LeftButton, Qt::AltModifier);
    ASSERT_TRUE(*ventana);
    EXPECT_EQ((*ventana)->relegada, 1);
    EXPECT_EQ(v.edit->text(), u"000007"_qs);
    EXPECT_EQ(selecciones.count(), 1);

    // Alt+Enter in the edit: the window's current record, the window left where it is.
    (*ventana)->tabla.last();
    QTest::keyClick(v.edit, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(v.edit->text(), u"000031"_qs);
    EXPECT_EQ((*ventana)->relegada, 1);
    EXPECT_EQ(selecciones.count(), 2);

    // Ctrl+Enter after an Alt+click is the modal pick all the same.
    QTest::mouseClick(v.boton, Qt::LeftButton, Qt::AltModifier);
    bool elegida = false;
    CuandoModal<TVentanaPrueba>([&](TVentanaPrueba &w) {
        elegida = true;
        QTest::keyClick(w.Edit, Qt::Key_Escape);
    });
    QTest::keyClick(v.edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(elegida);
}

TEST_F(RBase, AFileWithoutItsWindowHasTheButtonDisabledAndSaysSo)
{
    pruebas::CapturaMensajes mensajes;
    Ventana<TRBase> v;
    v.boton->setArchivo(arConceptos);
    EXPECT_FALSE(v.boton->isEnabled());
    QTest::keyClick(v.edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(mensajes.textos,
              QStringList{u"No se puede tener acceso a esta clase de ventana."_qs});
    // Registering a window enables the button.
    EXPECT_EQ(RegistrarVentanaFichero(arConceptos, {[] { return nullptr; }, {}}).Abrir, nullptr);
    auto ventana = TVentanaPrueba::Registrar(arClientes, u"CODIGO"_qs, u"NOMBRE"_qs);
    v.boton->setArchivo(arClientes);
    EXPECT_TRUE(v.boton->isEnabled());
}

TEST_F(RBase, FileNamesFollowTheActivity)
{
    EXPECT_EQ(FicheroArchivo(arClientes), u"CLIENTE.DBF"_qs);
    RaizDePrueba::FijarActividad(2);
    EXPECT_EQ(FicheroArchivo(arIngresos), u"INGRESO3.DBF"_qs);
    EXPECT_EQ(FicheroArchivo(arPedidos), u"PEDIDOS3.DBF"_qs);
    EXPECT_EQ(NombreArchivo(arGastos), u"_GASTOS"_qs);
}

} // namespace
