// TVSelCol offscreen: a code loaded and chosen again by each result button, the colour buttons
// (a secondary too close to the principal replaced after the message), the swap, and the
// recovery edit that only takes a well-formed code.
#include "frame/seleccionarcolor.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(TVSelCol, EachResultButtonClosesTheDialogWithTheCodeOfItsPattern)
{
    AplicacionDeWidgets();
    const std::pair<int, const char *> casos[] = {
        {0, "00000FF"}, {1, "1FFF00F"}, {2, "2FFF00F"}, {3, "3FFF00F"}, {4, "4FFF00F"}};
    for (const auto &[boton, codigo] : casos) {
        TVSelCol v;
        v.Iniciar(QStringLiteral("00000FF")); // plain red: white secondary
        QTimer::singleShot(0, &v, [&v, boton] { v.BitBtn[boton]->click(); });
        ASSERT_TRUE(v.Elegir());
        EXPECT_EQ(v.Codigo(), QString::fromLatin1(codigo));
    }
    TVSelCol v;
    v.Iniciar(QStringLiteral("3F00F00"));
    QWidget *foco = nullptr;
    QTimer::singleShot(0, &v, [&v, &foco] {
        foco = v.focusWidget();
        v.BotonCancelar->click();
    });
    EXPECT_FALSE(v.Elegir());
    // The focus waits on the button of the loaded code's pattern.
    EXPECT_EQ(foco, v.BitBtn[3]);
}

TEST(TVSelCol, ASecondaryChosenTooCloseToThePrincipalIsReplacedAfterTheMessage)
{
    AplicacionDeWidgets();
    TVSelCol v;
    v.Iniciar(QStringLiteral("0302010")); // principal 0x302010: digits "321", blue first
    v.PedirColor = [](TColor, TColor &elegido) {
        elegido = 0x2F1F0F; // blue 0x2F rounds to 3, green 0x1F to 2, red 0x0F to 1
        return true;
    };
    pruebas::CapturaMensajes mensajes;
    v.Button1Click(true);
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_EQ(mensajes.textos.first(), TVSelCol::TextoColoresParecidos);
    EXPECT_EQ(v.Seleccion().ColorSecundario, 0xC0D0E0); // the complement of "321"
    // A colour far enough is taken silently.
    v.PedirColor = [](TColor, TColor &elegido) {
        elegido = 0x00FF00;
        return true;
    };
    v.Button1Click(true);
    EXPECT_EQ(mensajes.textos.size(), 1);
    EXPECT_EQ(v.Seleccion().ColorSecundario, 0x00FF00);
    // Cancelled: nothing changes.
    v.PedirColor = [](TColor, TColor &) { return false; };
    v.Button1Click(false);
    EXPECT_EQ(v.Seleccion().ColorPrincipal, 0x302010);
    v.BitBtn8Click();
    EXPECT_EQ(v.Seleccion().ColorPrincipal, 0x00FF00);
    EXPECT_EQ(v.Seleccion().ColorSecundario, 0x302010);
}

TEST(TVSelCol, TheRecoveryEditTakesHexadecimalCapitalsAndLoadsOnlyAWholeCode)
{
    AplicacionDeWidgets();
    TVSelCol v;
    v.Iniciar(QStringLiteral("0FFFFFF"));
    v.show();
    v.Edit1->setFocus();
    QTest::keyClicks(v.Edit1, QStringLiteral("0abc"));
    EXPECT_EQ(v.Edit1->text(), QStringLiteral("0ABC"));
    EXPECT_FALSE(v.Button3->isEnabled()); // too short
    QTest::keyClicks(v.Edit1, QStringLiteral("xg-"));
    EXPECT_EQ(v.Edit1->text(), QStringLiteral("0ABC"));
    v.Edit1->setText(QStringLiteral("1ABCDEF"));
    EXPECT_TRUE(v.Button3->isEnabled());
    EXPECT_TRUE(v.Button3->isDefault());
    v.Button3->click();
    EXPECT_EQ(v.Codigo(), QStringLiteral("1ABCDEF"));
    EXPECT_EQ(v.Seleccion().ColorPrincipal, 0xD0E0F0);
    EXPECT_EQ(v.Seleccion().ColorSecundario, 0xA0B0C0);
    v.Edit1->setText(QStringLiteral("5ABCDEF")); // no such pattern
    EXPECT_FALSE(v.Button3->isEnabled());
    v.hide();
}
