// The texts and key filters shared by the annual wizards.
#include "taxforms/common/asistenteanual.h"
#include "taxforms/common/paginasanual.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/aplicacion_widgets.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QStackedWidget>

#include <gtest/gtest.h>

// In the table, izquierda is the text after its first word has gone to the end, and derecha the
// text after its last word has come to the front. With two words both give the same result.
TEST(AsistenteAnual, WordShiftsMoveTheFirstOrLastWordAcross)
{
    struct Caso {
        const char *texto, *izquierda, *derecha;
    } casos[] = {
        {"GARCIA LOPEZ ANA", "LOPEZ ANA GARCIA", "ANA GARCIA LOPEZ"},
        {"GARCIA  LOPEZ", "LOPEZ GARCIA", "LOPEZ GARCIA"}, // the blanks after the word dropped
        {"GARCIA", "GARCIA", "GARCIA"}, // no blank
        {"GARCIA ", "GARCIA ", "GARCIA "}, // the only blank is the last character
        {"", "", ""},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(DesplazarIzquierda(QString::fromUtf8(c.texto)), QString::fromUtf8(c.izquierda))
            << c.texto;
        EXPECT_EQ(DesplazarDerecha(QString::fromUtf8(c.texto)), QString::fromUtf8(c.derecha))
            << c.texto;
    }
    // The two shifts undo each other when single blanks separate the words. GARCIA  LOPEZ, with
    // two blanks, would come back with one.
    EXPECT_EQ(DesplazarDerecha(DesplazarIzquierda(QStringLiteral("GARCIA LOPEZ ANA"))),
              QStringLiteral("GARCIA LOPEZ ANA"));
}

TEST(AsistenteAnual, NameFiltersKeepTheAnnualSetsAndPostalCodesNeedAProvince)
{
    // Blanks at the start go and double ones become one, but the blank left before the dropped 2/3
    // stays at the end. Ñ, Ç and the loose accent belong to the set.
    EXPECT_EQ(TextoNombreAnual(QStringLiteral("  d´ors  muñoz, peça 2/3")),
              QStringLiteral("D´ORS MUÑOZ, PEÇA "));
    // The set for companies also keeps digits, the ampersand, the slash and the semicolon; the
    // exclamation mark is dropped.
    EXPECT_EQ(TextoRazonSocialAnual(QStringLiteral("Pérez & Hijos 2/3; S.L.!")),
              QStringLiteral("PEREZ & HIJOS 2/3; S.L."));
    // The NIF chooses the filter. Digits with a closing letter mean a person, whose name loses its
    // digits; a leading B, or no NIF at all, keeps them.
    EXPECT_EQ(FiltroNombrePorNIF(QStringLiteral("12345678Z"), QStringLiteral("Pérez 2000")),
              QStringLiteral("PEREZ "));
    EXPECT_EQ(FiltroNombrePorNIF(QStringLiteral("B1234567"), QStringLiteral("Pérez 2000")),
              QStringLiteral("PEREZ 2000"));
    EXPECT_EQ(FiltroNombrePorNIF(QString(), QStringLiteral("Pérez 2000")),
              QStringLiteral("PEREZ 2000"));
    // The city must start with five digits whose first two are a province. 52 is accepted, 53 and
    // 00 are not, and 1800 is one digit short; a refusal returns an empty text.
    EXPECT_EQ(CodigoPostalDeCiudad(QStringLiteral("18001 Granada")), QStringLiteral("18001"));
    EXPECT_EQ(CodigoPostalDeCiudad(QStringLiteral("52001 Melilla")), QStringLiteral("52001"));
    EXPECT_EQ(CodigoPostalDeCiudad(QStringLiteral("53001 Nada")), QString());
    EXPECT_EQ(CodigoPostalDeCiudad(QStringLiteral("00001 Nada")), QString());
    EXPECT_EQ(CodigoPostalDeCiudad(QStringLiteral("1800 Granada")), QString());
}

// The text enters through insert, as a paste does, and the filter must keep what would have
// remained had the characters been typed one at a time. In x1y2 the X uses up the one letter
// allowed, so the y is dropped and the 2 still enters: X12.
TEST(AsistenteAnual, KeyFiltersTreatPastedTextAsTypedKeys)
{
    AplicacionDeWidgets();
    struct Caso {
        TFiltroTeclas::TTipo tipo;
        int longitud;
        const char *pegado, *queda;
    } casos[] = {
        {TFiltroTeclas::ftDigitos, 9, "958-12 34x56", "958123456"},
        {TFiltroTeclas::ftDigitos, 4, "2024 y 2025", "2024"},
        {TFiltroTeclas::ftPersona, 40, "peña núñez 2, d´ors/ç", "PEÑA NUÑEZ , D´ORSÇ"},
        {TFiltroTeclas::ftEntidad, 40, "cal pagès, s.l. 1/2 (b)", "CAL PAGES, S.L. 1/2 B"},
        {TFiltroTeclas::ftNIF, 9, "b-1234-567", "B1234567"},
        {TFiltroTeclas::ftNIF, 9, "12345678z9a", "12345678Z"}, // one letter, then digits only
        {TFiltroTeclas::ftNIF, 9, "x1y2", "X12"},
        {TFiltroTeclas::ftNIF, 9, "X1234567L", "X1234567"}, // the X is the one letter
        {TFiltroTeclas::ftNIFExtranjero, 9, "x1234567l", "X1234567L"}, // a leading X not counted
        {TFiltroTeclas::ftNIFExtranjero, 9, "12345678z9a", "12345678Z"},
        {TFiltroTeclas::ftNIFExtranjero, 9, "b-1234-567c", "B1234567"},
        {TFiltroTeclas::ftFecha, 10, "1/2/2025 ab", "1/2/2025"},
    };
    for (const Caso &c : casos) {
        QLineEdit e;
        // QLineEdit does not take ownership of its validator, so the box is also given as parent
        // and deletes it.
        e.setValidator(new TFiltroTeclas(c.tipo, c.longitud, &e));
        e.insert(QString::fromUtf8(c.pegado));
        EXPECT_EQ(e.text(), QString::fromUtf8(c.queda)) << c.pegado;
    }
    QLineEdit fecha;
    fecha.setValidator(new TFiltroTeclas(TFiltroTeclas::ftFecha, 10, &fecha));
    fecha.insert(QStringLiteral("12/h"));
    // The text depends on the day of the run, so its length is checked instead of its value: ten
    // characters, as in 15/12/2026.
    EXPECT_EQ(fecha.text().size(), 10); // "H" puts today's date
    EXPECT_FALSE(fecha.text().contains(QLatin1Char('H'), Qt::CaseInsensitive));
}

namespace {

// The frame alone, with page 1's additional data on its only page.
class AsistenteMinimo : public TAsistenteAnual {
public:
    // The page is added inside the function passed to Montar, with Notebook1 as its parent, as it
    // is for the page data of the frame.
    AsistenteMinimo() : TAsistenteAnual(QStringLiteral("Minimo"), QStringLiteral("Prueba"), nullptr)
    {
        Montar([this] { Notebook1->addWidget(DatosAdicionales(Notebook1)); }, 0, QSize(400, 300));
    }
    // With a single page there is nowhere to move, so both buttons do nothing.
    void BtnSiguienteClick() override {}
    void BtnAnteriorClick() override {}
};

} // namespace

TEST(AsistenteAnual, ThePresentationDateIsNormalisedWhenLeftAndClearedWhenItIsNoDate)
{
    AplicacionDeWidgets();
    struct Caso {
        const char *tecleado, *queda;
        bool error;
    } casos[] = {
        {"1/2/24", "01/02/2024", false},
        {"15/12/2026", "15/12/2026", false},
        {"31/02/2024", "", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tecleado);
        // The wizard and the message capture are new for each case, so textos holds the messages
        // of that case alone.
        AsistenteMinimo a;
        pruebas::CapturaMensajes mensajes;
        a.EditPresentacion->setText(QString::fromUtf8(c.tecleado));
        // Has to follow setText, which clears the modified mark; without the mark the text would
        // be taken as set by the program and left alone.
        a.EditPresentacion->setModified(true);
        // Sent by hand in place of moving the focus. The day comes first and a year of two digits
        // is completed: 1/2/24 becomes 01/02/2024. 31/02/2024 has the right form but is no day, so
        // the box is emptied and one message appears.
        emit a.EditPresentacion->editingFinished();
        EXPECT_EQ(a.EditPresentacion->text(), QString::fromUtf8(c.queda));
        EXPECT_EQ(mensajes.textos,
                  c.error ? QStringList{QStringLiteral("Fecha errónea.")} : QStringList{});
    }
    // A text set by the program, not typed, is left as it stands.
    AsistenteMinimo a;
    a.EditPresentacion->setText(QStringLiteral("1/2/24"));
    emit a.EditPresentacion->editingFinished();
    EXPECT_EQ(a.EditPresentacion->text(), QStringLiteral("1/2/24"));
}
