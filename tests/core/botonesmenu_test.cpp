// Buttons with a drop-down menu, pressed and released as a user does.
#include "core/bitbtnmenu.h"
#include "core/toolbuttonmenu.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/qt_printers.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class TBitBtnMenu : public ::testing::Test {
protected:
    TBitBtnMenu()
    {
        correo = menu.addAction(u"Enviar por correo"_qs);
        html = menu.addAction(u"Guardar como HTML"_qs);
        auto *caja = new QVBoxLayout(&dialogo);
        caja->addWidget(&edit);
        caja->addWidget(&boton);
        boton.setPopupMenu(&menu);
        boton.setDefault(true);
        boton.setFixedSize(100, 25);
        EXPECT_TRUE(MostrarActiva(&dialogo));
    }
    ~TBitBtnMenu() override { menu.hide(); }

    QApplication &app = AplicacionDeWidgets();
    QDialog dialogo;
    QLineEdit edit{&dialogo};
    ::TBitBtnMenu boton{u"Publicar"_qs, &dialogo};
    QMenu menu;
    QAction *correo, *html;
};

TEST_F(TBitBtnMenu, WithoutAClickHandlerTheMenusDefaultItemRuns)
{
    QSignalSpy porCorreo(correo, &QAction::triggered);
    QTest::mouseClick(&boton, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
    EXPECT_EQ(porCorreo.size(), 0); // no default item: nothing
    menu.setDefaultAction(correo);
    QTest::mouseClick(&boton, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
    EXPECT_EQ(porCorreo.size(), 1);
    Enfocar(&edit);
    QTest::keyClick(&edit, Qt::Key_Return); // the dialog's default button
    EXPECT_EQ(porCorreo.size(), 2);
    EXPECT_FALSE(menu.isVisible());

    // With a click handler the click is the handler's.
    int clics = 0;
    QObject::connect(&boton, &QPushButton::clicked, &boton, [&] { ++clics; });
    QTest::mouseClick(&boton, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
    EXPECT_EQ(clics, 1);
    EXPECT_EQ(porCorreo.size(), 2);
}

TEST_F(TBitBtnMenu, APressOnTheDropDownPartOpensTheMenuAndDoesNotClick)
{
    QSignalSpy clics(&boton, &QPushButton::clicked);
    QSignalSpy abierto(&boton, &::TBitBtnMenu::menuAbierto);
    QTest::mousePress(&boton, Qt::LeftButton, Qt::NoModifier, QPoint(90, 12));
    QTest::mouseRelease(&boton, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); // released anywhere
    EXPECT_EQ(abierto.size(), 1);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(clics.size(), 0);
    EXPECT_FALSE(boton.isDown());
    menu.hide();

    // The border: x = width - 18 is the main part.
    QTest::mousePress(&boton, Qt::LeftButton, Qt::NoModifier, QPoint(82, 12));
    QTest::mouseRelease(&boton, Qt::LeftButton, Qt::NoModifier, QPoint(82, 12));
    EXPECT_EQ(abierto.size(), 1);
    EXPECT_EQ(clics.size(), 1);

    // A press on the main part released on the drop-down part is an ordinary click.
    QTest::mousePress(&boton, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
    QTest::mouseRelease(&boton, Qt::LeftButton, Qt::NoModifier, QPoint(90, 12));
    EXPECT_EQ(clics.size(), 2);
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(TBitBtnMenu, TheArrowIsDrawnInTheTextColourAndInTheShadowWhenDisabled)
{
    const auto flecha = [&] {
        const QImage imagen = boton.grab().toImage();
        return imagen.pixelColor(boton.width() - 10, boton.height() / 2);
    };
    EXPECT_EQ(flecha().rgb(), boton.palette().color(QPalette::Active, QPalette::ButtonText).rgb());
    boton.setEnabled(false);
    EXPECT_EQ(flecha().rgb(),
              boton.palette().color(QPalette::Active, QPalette::Dark).rgb()); // the button shadow

    // Without a menu it is an ordinary button.
    ::TBitBtnMenu simple(u"Aceptar"_qs, &dialogo);
    QSignalSpy clics(&simple, &QPushButton::clicked);
    simple.setFixedSize(100, 25);
    simple.show();
    QTest::mouseClick(&simple, Qt::LeftButton, Qt::NoModifier, QPoint(95, 12));
    EXPECT_EQ(clics.size(), 1);
}

TEST(TToolButtonMenu, OnlyTheBottomRightCornerOpensTheMenu)
{
    AplicacionDeWidgets();
    QWidget barra;
    TToolButtonMenu boton(&barra);
    boton.setText(u"Imprimir"_qs);
    boton.setFixedSize(40, 40);
    QMenu menu;
    menu.addAction(u"Vista preliminar"_qs);
    boton.setPopupMenu(&menu);
    ASSERT_TRUE(MostrarActiva(&barra));
    QSignalSpy clics(&boton, &QToolButton::clicked);
    QSignalSpy abierto(&boton, &TToolButtonMenu::menuAbierto);
    struct Case {
        QPoint punto;
        bool menu;
    };
    for (const Case &c : {Case{{35, 35}, true}, Case{{31, 31}, true}, Case{{30, 35}, false},
                          Case{{35, 30}, false}, Case{{10, 10}, false}}) {
        const int antes = int(clics.size());
        QTest::mouseClick(&boton, Qt::LeftButton, Qt::NoModifier, c.punto);
        EXPECT_EQ(menu.isVisible(), c.menu) << c.punto.x() << "," << c.punto.y();
        EXPECT_EQ(clics.size() - antes, c.menu ? 0 : 1);
        menu.hide();
    }
    EXPECT_EQ(abierto.size(), 2);
}

} // namespace
