// The "all / one:" radio pairs of the selection dialogs, on a small window of their own.
#include "listings/radioconedicion.h"

#include "tests/comun/aplicacion_widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A dialog as the tools build theirs: the pairs' member goes before the window's widgets do.
struct Ventana : QWidget {
    int validaciones = 0;
    QRadioButton *todos = new QRadioButton(QStringLiteral("&Todos"), this);
    QRadioButton *uno = new QRadioButton(QStringLiteral("&Uno:"), this);
    QLineEdit *nombre = new QLineEdit(this);
    QLineEdit *hasta = new QLineEdit(this); // "one"'s second edit
    QRadioButton *todas = new QRadioButton(QStringLiteral("T&odas"), this);
    QRadioButton *una = new QRadioButton(QStringLiteral("U&na:"), this);
    QComboBox *familia = new QComboBox(this);
    QLineEdit *porcentaje = new QLineEdit(this);
    std::unique_ptr<TRadiosConEdicion> radios =
        std::make_unique<TRadiosConEdicion>([this] { ++validaciones; });

    Ventana()
    {
        auto *l = new QVBoxLayout(this);
        for (QWidget *w : std::initializer_list<QWidget *>{porcentaje, todos, uno, nombre, hasta,
                                                           todas, una, familia})
            l->addWidget(w);
        familia->setEditable(true);
        todos->setAutoExclusive(false);
        uno->setAutoExclusive(false);
        todas->setAutoExclusive(false);
        una->setAutoExclusive(false);
        radios->Unir(todos, uno, nombre);
        radios->Anadir(uno, hasta);
        radios->Unir(todas, una, familia);
        radios->Vigilar(porcentaje);
    }
};

TEST(TRadiosConEdicion, EnteringAnEditChecksItsRadioAndEveryChangeValidates)
{
    AplicacionDeWidgets();
    Ventana v;
    ASSERT_TRUE(MostrarActiva(&v));
    v.porcentaje->setFocus();

    v.nombre->setFocus();
    EXPECT_TRUE(v.uno->isChecked());
    EXPECT_FALSE(v.una->isChecked());
    v.familia->lineEdit()->setFocus(); // the combo's own line edit counts as the combo
    EXPECT_TRUE(v.una->isChecked());
    v.uno->setChecked(false);
    v.hasta->setFocus();
    EXPECT_TRUE(v.uno->isChecked());

    v.validaciones = 0;
    v.nombre->setText(QStringLiteral("Proveedor"));
    v.hasta->setText(QStringLiteral("Proveedor Z"));
    v.familia->setEditText(QStringLiteral("Bebidas"));
    v.porcentaje->setText(QStringLiteral("10"));
    v.todos->setChecked(true);
    EXPECT_EQ(v.validaciones, 5);

    v.porcentaje->setFocus();
    v.uno->click(); // a click on "one" puts the focus in its first edit
    EXPECT_TRUE(v.nombre->hasFocus());
}

TEST(TRadiosConEdicion, OnceGoneNothingOfTheDialogRunsAsItsWidgetsGo)
{
    AplicacionDeWidgets();
    Ventana v;
    ASSERT_TRUE(MostrarActiva(&v));
    v.nombre->setFocus();
    v.radios.reset();
    v.validaciones = 0;
    v.una->setChecked(false);
    v.familia->setFocus();
    v.nombre->setText(QStringLiteral("x"));
    v.porcentaje->setText(QStringLiteral("1"));
    v.una->setChecked(true);
    EXPECT_EQ(v.validaciones, 0);
    EXPECT_TRUE(v.una->isChecked()); // set by hand above, not by entering the combo
    v.una->setChecked(false);
    v.familia->lineEdit()->setFocus();
    EXPECT_FALSE(v.una->isChecked());
    v.uno->setChecked(false);
    v.hasta->setFocus();
    v.hasta->setText(QStringLiteral("y"));
    EXPECT_FALSE(v.uno->isChecked());
    EXPECT_EQ(v.validaciones, 0);
}

} // namespace
