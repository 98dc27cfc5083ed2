// Numeric edits typed into as a user types: the keys they take, the texts they show focused and
// not, the currency switch that never drifts, the hint in the other currency, and the bound edit's
// field and formats.
#include "core/colores.h"
#include "core/editnum.h"
#include "core/estado.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/qt_printers.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(TValorExacto, ConvertsFromTheValueFirstGivenSoSwitchingNeverDrifts)
{
    TValorExacto v;
    v.Fijar(1000, moPesetas);
    EXPECT_DOUBLE_EQ(v.En(moEuros, false), 1000 / 166.386);
    EXPECT_DOUBLE_EQ(v.En(moEuros, true), 6.01);
    EXPECT_EQ(v.En(moPesetas, true), 1000);
    EXPECT_EQ(v.En(moNinguna, false), 1000); // the number is kept
    v.Fijar(6.01, moEuros);
    EXPECT_DOUBLE_EQ(v.En(moPesetas, false), 6.01 * 166.386); // 999,98
    EXPECT_EQ(v.En(moPesetas, true), 1000);
    v.Fijar(100, moEuros);
    EXPECT_EQ(v.En(moPesetas, false), 16638.6);
    v.Fijar(0.006010121, moEuros); // within 0,001 of 1 peseta: snapped
    EXPECT_EQ(v.En(moPesetas, false), 1);
}

TEST(EditNum, TextsForTypingForShowingAndTheOtherCurrencysHint)
{
    struct Case {
        TMoneda moneda;
        const char *unidades;
        double valor;
        const char16_t *teclear;
        const char16_t *mostrar;
        const char16_t *sugerencia;
    };
    const Case cases[] = {
        {moEuros, "Euros", 1234.5, u"1234,5", u"1.234,50 Euros", u"205.404 Ptas"},
        {moEuros, "Euros", 6.0101210, u"6,01012", u"6,01012 Euros", u"1.000 Ptas"},
        {moEuros, "Euros", 0, u"", u"0,00 Euros", u""},
        {moEuros, "Euros", 100, u"100", u"100,00 Euros", u"16.639 Ptas"},
        {moPesetas, "Ptas", 1234.5678, u"1234,568", u"1.234,568 Ptas", u"7,42 Euros"},
        {moPesetas, "Ptas", -125, u"-125", u"-125 Ptas", u"-0,75 Euros"},
        {moNinguna, "%", 12.5, u"12,5", u"12,5 %", u""},
        {moNinguna, "", 3, u"3", u"3", u""},
    };
    SugerenciasMoneda = true;
    for (const Case &c : cases) {
        EXPECT_EQ(TextoParaTeclear(c.moneda, c.valor), QString::fromUtf16(c.teclear)) << c.valor;
        EXPECT_EQ(TextoMostrado(c.moneda, QString::fromLatin1(c.unidades), c.valor),
                  QString::fromUtf16(c.mostrar));
        EXPECT_EQ(SugerenciaMoneda(c.moneda, c.valor), QString::fromUtf16(c.sugerencia)) << c.valor;
    }
    SugerenciasMoneda = false;
    EXPECT_EQ(SugerenciaMoneda(moEuros, 100), QString());
}

TEST(EditNum, KeysMakeOnlyNumbers)
{
    struct Case {
        int tecla;
        const char16_t *texto;
        Qt::KeyboardModifiers mod;
        const char16_t *enEdit;
        bool entero;
        TMoneda moneda;
        bool negativo;
        TTeclaNumerica resultado;
        const char *por;
    };
    using T = TTeclaNumerica;
    const Case cases[] = {
        {Qt::Key_5, u"5", {}, u"12", false, moNinguna, true, T::Pasar, "digit"},
        {Qt::Key_A, u"a", {}, u"12", false, moNinguna, true, T::Anular, "letter"},
        {Qt::Key_Space, u" ", {}, u"12", false, moNinguna, true, T::Anular, "blank"},
        {Qt::Key_Comma, u",", {}, u"12", false, moPesetas, true, T::Decimal, "comma"},
        {Qt::Key_Period,
         u".",
         {},
         u"12",
         false,
         moPesetas,
         true,
         T::Decimal,
         "the point is a comma too"},
        {Qt::Key_Comma,
         u",",
         {},
         u"1,2",
         false,
         moPesetas,
         true,
         T::Anular,
         "one decimal comma only"},
        {Qt::Key_Comma, u",", {}, u"12", true, moPesetas, true, T::Anular, "whole pesetas"},
        {Qt::Key_Comma, u",", {}, u"12", true, moEuros, true, T::Decimal, "whole euros have cents"},
        {Qt::Key_Minus,
         u"-",
         {},
         u"",
         false,
         moNinguna,
         true,
         T::Pasar,
         "minus in an empty edit is typed"},
        {Qt::Key_Minus,
         u"-",
         {},
         u"125",
         false,
         moNinguna,
         true,
         T::Signo,
         "minus toggles the sign"},
        {Qt::Key_Minus, u"-", {}, u"125", false, moNinguna, false, T::Anular, "no negatives"},
        {Qt::Key_Backspace, u"\b", {}, u"12", false, moNinguna, true, T::Pasar, "backspace"},
        {Qt::Key_Return,
         u"\r",
         {},
         u"12",
         false,
         moNinguna,
         true,
         T::Pasar,
         "Enter is the window's"},
        {Qt::Key_Left, u"", {}, u"12", false, moNinguna, true, T::Pasar, "arrows"},
        {Qt::Key_V, u"\x16", Qt::ControlModifier, u"12", false, moNinguna, true, T::Pasar, "paste"},
    };
    for (const Case &c : cases) {
        const QKeyEvent e(QEvent::KeyPress, c.tecla, c.mod, QString::fromUtf16(c.texto));
        EXPECT_EQ(ClasificarTeclaNumerica(&e, QString::fromUtf16(c.enEdit), c.entero, c.moneda,
                                          c.negativo),
                  c.resultado)
            << c.por;
    }
}

// A window with two numeric edits and a button to take the focus.
class TEditNum : public ::testing::Test {
protected:
    TEditNum()
    {
        auto *caja = new QVBoxLayout(&ventana);
        caja->addWidget(&importe);
        caja->addWidget(&otro);
        caja->addWidget(&boton);
        SugerenciasMoneda = true;
        EXPECT_TRUE(MostrarActiva(&ventana));
        Enfocar(&boton);
    }

    QApplication &app = AplicacionDeWidgets();
    QWidget ventana;
    ::TEditNum importe{&ventana}, otro{&ventana};
    QPushButton boton{QStringLiteral("Otro"), &ventana};
};

TEST_F(TEditNum, AnAmountInEurosShowsThousandsAndItsNameAfterLeavingAndTheBareNumberOnEntering)
{
    importe.setMoneda(moEuros);
    Enfocar(&importe);
    Teclear(&importe, u"1234,5"_qs);
    EXPECT_EQ(importe.Valor(), 1234.5);
    Enfocar(&boton);
    EXPECT_EQ(importe.text(), u"1.234,50 Euros"_qs);
    EXPECT_EQ(importe.toolTip(), u"205.404 Ptas"_qs);
    Enfocar(&importe);
    EXPECT_EQ(importe.text(), u"1234,5"_qs);
    EXPECT_EQ(importe.selectedText(), u"1234,5"_qs);

    // The point key types the decimal comma; a second one is refused.
    Teclear(&importe, u"7.25.5"_qs);
    EXPECT_EQ(importe.text(), u"7,255"_qs);
    // Letters are refused.
    Teclear(&importe, u"x"_qs);
    EXPECT_EQ(importe.text(), u"7,255"_qs);
    Enfocar(&boton);
    EXPECT_EQ(importe.text(), u"7,255 Euros"_qs);
}

TEST_F(TEditNum, WholePesetasRefuseTheCommaAndRoundWhenLeaving)
{
    importe.setMoneda(moPesetas);
    importe.setEntero(true);
    Enfocar(&importe);
    Teclear(&importe, u"12,3"_qs);
    EXPECT_EQ(importe.text(), u"123"_qs);
    importe.setText(u"1234,6"_qs); // a program's text while focused
    EXPECT_EQ(importe.Valor(), 1234.6);
    Enfocar(&boton);
    EXPECT_EQ(importe.text(), u"1.235 Ptas"_qs);
    EXPECT_EQ(importe.Valor(), 1235);
}

TEST_F(TEditNum, MinusTogglesTheSignKeepingTheCaretAmongTheDigits)
{
    Enfocar(&importe);
    Teclear(&importe, u"125"_qs);
    importe.setCursorPosition(3);
    QTest::keyClick(&importe, Qt::Key_Minus);
    EXPECT_EQ(importe.text(), u"-125"_qs);
    EXPECT_EQ(importe.cursorPosition(), 4);
    EXPECT_EQ(importe.Valor(), -125);
    importe.setCursorPosition(2);
    QTest::keyClick(&importe, Qt::Key_Minus);
    EXPECT_EQ(importe.text(), u"125"_qs);
    EXPECT_EQ(importe.cursorPosition(), 1);
    importe.setNegativo(false);
    QTest::keyClick(&importe, Qt::Key_Minus);
    EXPECT_EQ(importe.text(), u"125"_qs);
}

TEST_F(TEditNum, SwitchingTheCurrencyBackAndForthKeepsTheExactValue)
{
    importe.setMoneda(moPesetas);
    otro.setMoneda(moPesetas);
    Enfocar(&importe);
    Teclear(&importe, u"1000"_qs);
    otro.setValor(1000);

    importe.setMoneda(moEuros); // focused: three decimals at most, selected
    otro.setMoneda(moEuros); // not focused: the amount with its name
    EXPECT_EQ(importe.text(), u"6,01"_qs);
    EXPECT_EQ(importe.selectedText(), u"6,01"_qs);
    EXPECT_EQ(otro.text(), u"6,01012 Euros"_qs);
    EXPECT_DOUBLE_EQ(importe.Valor(), 1000 / 166.386);
    EXPECT_DOUBLE_EQ(otro.Valor(), 1000 / 166.386);

    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        importe.setMoneda(moPesetas);
        otro.setMoneda(moPesetas);
        EXPECT_EQ(importe.Valor(), 1000);
        EXPECT_EQ(otro.Valor(), 1000);
        EXPECT_EQ(importe.text(), u"1000"_qs);
        EXPECT_EQ(otro.text(), u"1.000 Ptas"_qs);
        importe.setMoneda(moEuros);
        otro.setMoneda(moEuros);
    }
    // Entering and leaving without typing keeps the exact value too.
    Enfocar(&otro);
    Enfocar(&boton);
    otro.setMoneda(moPesetas);
    EXPECT_EQ(otro.Valor(), 1000);

    // New typing replaces it.
    Enfocar(&importe);
    importe.selectAll();
    Teclear(&importe, u"7"_qs);
    importe.setMoneda(moPesetas);
    EXPECT_DOUBLE_EQ(importe.Valor(), 7 * 166.386);
    EXPECT_EQ(importe.text(), u"1164,702"_qs);
}

TEST_F(TEditNum, UnitsMakeTheEditCurrencyLessWithoutTellingTheWindow)
{
    importe.setMoneda(moEuros);
    importe.setValor(12.5);
    QSignalSpy cambios(&importe, &QLineEdit::textChanged);
    importe.setUnidades(u"%"_qs);
    EXPECT_EQ(cambios.size(), 0);
    EXPECT_EQ(importe.Moneda(), moNinguna);
    EXPECT_EQ(importe.text(), u"12,5 %"_qs);
    EXPECT_EQ(importe.Valor(), 12.5);
    EXPECT_EQ(importe.toolTip(), QString());
    importe.setUnidades(u"una unidad muy larga"_qs);
    EXPECT_EQ(importe.Unidades(), u"una unidad"_qs); // ten characters at most
}

TEST_F(TEditNum, TheCornerTriangleShowsTheCurrencyInItsColour)
{
    const auto esquina = [&] {
        const QImage imagen = importe.grab().toImage();
        return imagen.pixelColor(imagen.width() - 2, imagen.height() - 2);
    };
    importe.setMoneda(moPesetas);
    EXPECT_EQ(esquina(), QColor(Qt::red));
    importe.setMoneda(moEuros);
    EXPECT_EQ(esquina(), QColor(0, 128, 0));
    importe.setMoneda(moNinguna);
    EXPECT_NE(esquina(), QColor(0, 128, 0));
}

// A bound amount on SALDO (N12,2) of a table in edit or on view.
class TDBEditNum : public ::testing::Test {
protected:
    TDBEditNum()
    {
        db::TableLayout l;
        l.name = QStringLiteral("IMPORTES");
        l.fields = {{QStringLiteral("SALDO"), db::FieldType::Numeric, 12, 2},
                    {QStringLiteral("TIPO"), db::FieldType::Numeric, 6, 2}};
        db::createTable(dir.path(), l);
        t.setDatabaseName(dir.path());
        t.setTableName(l.name);
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("SALDO")).setAsFloat(1234.5);
        t.post();
        fuente.setTable(&t);
        fuente.setAutoEdit(false);
        auto *caja = new QVBoxLayout(&ventana);
        edit.setDataSource(&fuente);
        edit.setDataField(QStringLiteral("SALDO"));
        caja->addWidget(&edit);
        caja->addWidget(&boton);
        EXPECT_TRUE(MostrarActiva(&ventana));
        Enfocar(&boton);
    }

    QApplication &app = AplicacionDeWidgets();
    QTemporaryDir dir;
    db::Table t;
    db::DataSource fuente;
    QWidget ventana;
    ::TDBEditNum edit{&ventana};
    QPushButton boton{QStringLiteral("Otro"), &ventana};
};

TEST_F(TDBEditNum, ARecordOnViewOnlyChangesItsDisplayFormat)
{
    edit.setMoneda(moEuros);
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).displayFormat(), u"#,##0.00### Euros"_qs);
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).editFormat(), u"0.#####"_qs);
    EXPECT_EQ(edit.text(), u"1.234,50 Euros"_qs);
    edit.setMoneda(moPesetas);
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 1234.5); // never the stored number
    EXPECT_EQ(edit.text(), u"1.234,5 Ptas"_qs);
    EXPECT_EQ(t.state(), db::Table::State::Browse);

    // Units without a currency on a field without display format.
    ::TDBEditNum tipo(&ventana);
    tipo.setDataSource(&fuente);
    tipo.setDataField(QStringLiteral("TIPO"));
    tipo.setUnidades(u"%"_qs);
    EXPECT_EQ(t.fieldByName(QStringLiteral("TIPO")).displayFormat(), u"#,##0.### %"_qs);
    EXPECT_EQ(tipo.Moneda(), moNinguna);
}

TEST_F(TDBEditNum, ARecordBeingChangedConvertsItsFieldFromTheExactValue)
{
    edit.setMoneda(moPesetas);
    t.edit();
    t.fieldByName(QStringLiteral("SALDO")).setAsFloat(1000);
    EXPECT_EQ(edit.text(), u"1.000 Ptas"_qs);
    edit.setMoneda(moEuros);
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 6.01); // the field's two decimals
    EXPECT_DOUBLE_EQ(edit.Valor(), 1000 / 166.386);
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        edit.setMoneda(moPesetas);
        EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 1000);
        edit.setMoneda(moEuros);
        EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 6.01);
    }

    // What the user types is stored on leaving and becomes the exact value.
    Enfocar(&edit);
    EXPECT_EQ(edit.text(), u"6,01"_qs); // the edit format for typing
    edit.selectAll();
    Teclear(&edit, u"2,5"_qs);
    Enfocar(&boton);
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 2.5);
    EXPECT_EQ(edit.text(), u"2,50 Euros"_qs);
    edit.setMoneda(moPesetas);
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 415.97); // 2,5 x 166,386 in N12,2
    edit.setMoneda(moEuros);
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 2.5);

    // A letter is refused; the comma of a whole-peseta edit too.
    Enfocar(&edit);
    edit.selectAll();
    Teclear(&edit, u"9a"_qs);
    EXPECT_EQ(edit.text(), u"9"_qs);
    Enfocar(&boton);
    EXPECT_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 9);
}

} // namespace
