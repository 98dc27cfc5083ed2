// The status bar: its currency panel clicked as a user clicks it, the switch of a window's
// amounts and of a record being edited, progress and the key-range percentage.
#include "core/barraestado.h"
#include "core/editnum.h"

#include "tests/comun/captura_mensajes.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/qt_printers.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(TRangoClaves, AKeyIsPlacedByItsFourCharactersAfterTheCommonPrefix)
{
    TRangoClaves rango;
    rango.ClaveInicial(u"FACTURA123"_qs);
    rango.ClaveFinal(u"FACTURA999"_qs);
    // The digits followed by a blank: "123 " and "999 " read as big-endian numbers.
    EXPECT_EQ(rango.Numero(u"FACTURA123"_qs), 0x31323320u);
    EXPECT_EQ(rango.Numero(u"FACTURA999"_qs), 0x39393920u);
    EXPECT_EQ(rango.Porcentaje(u"FACTURA500"_qs), 50); // 49,73 rounded
    EXPECT_EQ(rango.Porcentaje(u"FACTURA123"_qs), 0);
    EXPECT_EQ(rango.Porcentaje(u"FACTURA999"_qs), 100);
    EXPECT_LT(*rango.Porcentaje(u"FACTURA000"_qs), 0); // outside the range, passed on as it is

    // Index form: upper case, no accents; the top bit is cleared.
    TRangoClaves nombres;
    nombres.ClaveInicial(u"álvarez"_qs);
    nombres.ClaveFinal(u"ZAPATA"_qs);
    EXPECT_EQ(nombres.Numero(u"álvarez"_qs), nombres.Numero(u"ALVAREZ"_qs));
    EXPECT_EQ(nombres.Numero(u"ÑÑÑÑ"_qs) & 0x80000000u, 0u);

    // Equal first and last keys: no span, no position.
    TRangoClaves igual;
    igual.ClaveInicial(u"ABC1"_qs);
    igual.ClaveFinal(u"ABC1"_qs);
    EXPECT_FALSE(igual.Porcentaje(u"ABC1"_qs).has_value());
}

// A window with a converting bar, two amounts and a percentage.
class TBarraDeEstadoEnVentana : public ::testing::Test {
protected:
    TBarraDeEstadoEnVentana()
    {
        auto *caja = new QVBoxLayout(&ventana);
        caja->addWidget(&pesetas);
        caja->addWidget(&porcentaje);
        caja->addWidget(&boton);
        caja->addWidget(&barra);
        pesetas.setMoneda(moPesetas);
        pesetas.setValor(1000);
        porcentaje.setUnidades(u"%"_qs);
        porcentaje.setValor(16);
        ventana.resize(400, 150);
        EXPECT_TRUE(MostrarActiva(&ventana));
        Enfocar(&boton);
    }

    QApplication &app = AplicacionDeWidgets();
    QWidget ventana;
    TEditNum pesetas{&ventana}, porcentaje{&ventana};
    QPushButton boton{QStringLiteral("Otro"), &ventana};
    TBarraDeEstado barra{&ventana};
};

TEST_F(TBarraDeEstadoEnVentana, TheConverterAddsTheCurrencyPanelAndTheCurrencyFollowsIt)
{
    EXPECT_EQ(barra.MonedaActual(), moNinguna);
    barra.setEuros(true);
    EXPECT_EQ(barra.MonedaActual(), moNinguna); // no converter: no currency, whatever Euros says
    // ...and the window's amounts do not follow a bar without converter: they keep their
    // currency instead of losing it.
    EXPECT_EQ(pesetas.Moneda(), moPesetas);
    EXPECT_EQ(pesetas.text(), u"1.000 Ptas"_qs);
    barra.setEuros(false);
    for (bool on : {true, false, true})
        barra.setConversor(on);
    EXPECT_TRUE(barra.Conversor());
    EXPECT_TRUE(barra.Convierte());
    EXPECT_EQ(barra.RectanguloPanel(0).width(), barra.width() - 40);
    EXPECT_EQ(barra.RectanguloPanel(1).width(), 40);
    EXPECT_EQ(barra.MonedaActual(), moPesetas);
    barra.setConversor(false);
    EXPECT_FALSE(barra.Convierte());
}

TEST_F(TBarraDeEstadoEnVentana, AClickOnTheRightmost38PixelsSwitchesTheWindowsAmounts)
{
    barra.setConversor(true);
    QSignalSpy cambios(&barra, &TBarraDeEstado::cambiaMoneda);
    const int y = barra.height() / 2;
    QTest::mouseMove(&barra, QPoint(barra.width() - 39, y));
    EXPECT_NE(barra.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&barra, Qt::LeftButton, Qt::NoModifier, QPoint(barra.width() - 39, y));
    EXPECT_FALSE(barra.Euros());
    QTest::mouseMove(&barra, QPoint(barra.width() - 38, y));
    EXPECT_EQ(barra.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(barra.toolTip(), u"Haga clic o pulse F5"_qs);
    QTest::mouseClick(&barra, Qt::LeftButton, Qt::NoModifier, QPoint(barra.width() - 38, y));
    EXPECT_TRUE(barra.Euros());
    EXPECT_EQ(cambios.size(), 1);
    EXPECT_EQ(pesetas.Moneda(), moEuros);
    EXPECT_EQ(pesetas.text(), u"6,01012 Euros"_qs);
    EXPECT_EQ(porcentaje.Moneda(), moNinguna); // edits without currency never follow
    EXPECT_EQ(porcentaje.text(), u"16 %"_qs);
    QTest::mouseClick(&barra, Qt::LeftButton, Qt::NoModifier, QPoint(barra.width() - 1, y));
    EXPECT_EQ(pesetas.Valor(), 1000);
    EXPECT_EQ(cambios.size(), 2);

    // With Convierte off the bar only shows the currency.
    barra.setConvierte(false);
    QTest::mouseMove(&barra, QPoint(barra.width() - 10, y));
    EXPECT_NE(barra.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&barra, Qt::LeftButton, Qt::NoModifier, QPoint(barra.width() - 10, y));
    EXPECT_FALSE(barra.Euros());
    EXPECT_EQ(cambios.size(), 2);
}

TEST_F(TBarraDeEstadoEnVentana, ProgressRunsUntilTerminarProgresoOrAClickOnIt)
{
    EXPECT_FALSE(barra.HayProgreso());
    barra.PosicionProgreso(5); // nothing to move
    barra.IniciarProgreso(10, 20);
    ASSERT_TRUE(barra.HayProgreso());
    EXPECT_EQ(barra.BarraProgreso()->value(), 10);
    EXPECT_EQ(barra.BarraProgreso()->width(), barra.RectanguloPanel(0).width());
    barra.PosicionProgreso(15);
    EXPECT_EQ(barra.BarraProgreso()->value(), 15);
    barra.TerminarProgreso();
    EXPECT_FALSE(barra.HayProgreso());

    // A scan over keys, stopped by the user with a click on the bar.
    barra.ClaveInicial(u"000001"_qs);
    barra.ClaveFinal(u"000100"_qs);
    barra.IniciarPorcentaje();
    int registros = 0;
    for (int codigo = 1; codigo <= 100 && barra.HayProgreso(); ++codigo) {
        ++registros;
        barra.ProgresoClave(QStringLiteral("%1").arg(codigo, 6, 10, QLatin1Char('0')));
        if (codigo == 50) {
            // Keys are places among bytes, not numbers: "050 " lies 2 % of the way from "001 "
            // to "100 " after the common "000".
            EXPECT_EQ(barra.BarraProgreso()->value(), 2);
            QTest::mouseClick(barra.BarraProgreso(), Qt::LeftButton);
        }
    }
    EXPECT_EQ(registros, 50);
    EXPECT_FALSE(barra.HayProgreso());
}

// A record editor: its table, a bound name, a bound amount and the bar.
class Editor : public QWidget, public TVentanaDeRegistro {
public:
    explicit Editor(db::Table *t) : tabla(t) {}
    db::Table *TablaDeRegistro() const override { return tabla; }
    db::Table *tabla;
};

TEST(TBarraDeEstado, SwitchingInAnEditorKeepsWhatIsBeingTypedAndSetsEuro)
{
    AplicacionDeWidgets();
    QTemporaryDir dir;
    db::TableLayout l;
    l.name = QStringLiteral("FACTURA");
    l.fields = {{QStringLiteral("NOMBRE"), db::FieldType::Character, 20, 0},
                {QStringLiteral("TOTAL"), db::FieldType::Numeric, 12, 2},
                {QStringLiteral("EURO"), db::FieldType::Logical, 1, 0}};
    db::createTable(dir.path(), l);
    db::Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(l.name);
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("TOTAL")).setAsFloat(1000);
    t.fieldByName(QStringLiteral("EURO")).setAsBoolean(false);

    Editor editor(&t);
    db::DataSource fuente(&t);
    auto *caja = new QVBoxLayout(&editor);
    auto *nombre = new db::DBEdit(&editor);
    nombre->setDataSource(&fuente);
    nombre->setDataField(QStringLiteral("NOMBRE"));
    auto *total = new TDBEditNum(&editor);
    total->setDataSource(&fuente);
    total->setDataField(QStringLiteral("TOTAL"));
    total->setMoneda(moPesetas);
    auto *barra = new TBarraDeEstado(&editor);
    for (QWidget *w : std::initializer_list<QWidget *>{nombre, total, barra})
        caja->addWidget(w);
    barra->setConversor(true);
    ASSERT_TRUE(MostrarActiva(&editor));
    EXPECT_EQ(barra->Dueno(), &editor);

    // The amount being typed reaches its field before the edits convert.
    Enfocar(total);
    total->selectAll();
    Teclear(total, u"2000"_qs);
    barra->setEuros(true);
    EXPECT_EQ(t.fieldByName(QStringLiteral("TOTAL")).asFloat(), 12.02); // 2000 pesetas in euros
    EXPECT_TRUE(t.fieldByName(QStringLiteral("EURO")).asBoolean());
    barra->setEuros(false);
    EXPECT_EQ(t.fieldByName(QStringLiteral("TOTAL")).asFloat(), 2000);
    EXPECT_FALSE(t.fieldByName(QStringLiteral("EURO")).asBoolean());

    // The same for a text being typed.
    Enfocar(nombre);
    Teclear(nombre, u"Pérez"_qs);
    barra->setEuros(true);
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBRE")).asString(), u"Pérez"_qs);

    // Setting the same value again applies the display formats to a record just loaded.
    t.post();
    Enfocar(nombre);
    t.fieldByName(QStringLiteral("TOTAL"))
        .table()
        .setFieldDisplayFormat(QStringLiteral("TOTAL"), QStringLiteral("0"));
    fuente.setTable(nullptr);
    fuente.setTable(&t);
    EXPECT_EQ(total->text(), u"12"_qs);
    barra->setEuros(true);
    EXPECT_EQ(total->text(), u"12,02 Euros"_qs);
}

} // namespace
