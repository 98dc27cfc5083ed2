// Keyboard help: the text a control's tag or kind chooses, and the data module writing it into the
// status bar of the focused control's window whenever the focus moves.
#include "core/ayudateclado.h"

#include "core/barraestado.h"
#include "core/dialogo1.h"
#include "core/dm1.h"
#include "core/editnum.h"
#include "tests/comun/aplicacion_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

const QString kAlt = QStringLiteral("\\Ctrl+Intro\\ y \\Alt+Intro\\ disponibles");

QString T(int n) { return TextosAyudaTeclado[n]; }

// A browse window as the help sees it.
class Ficheros : public QWidget, public TAyudaFicheros {
public:
    bool seleccion = false;
    bool modificar = false;
    bool SeleccionHabilitada() const override { return seleccion; }
    bool ModificarHabilitado() const override { return modificar; }
};

} // namespace

TEST(TextoAyudaTeclado, TheTagChoosesTheTextAndItsSuffix)
{
    AplicacionDeWidgets();
    QLineEdit edit;
    const struct {
        int tag;
        QString esperado;
    } casos[] = {
        {0, T(25) + "."},
        {34, T(34) + "."},
        {334, T(34) + ". " + kAlt + "."},
        {1334, T(34) + ". " + kAlt + "."}, // the thousands do not count
        {627, T(27) + ". \\Ctrl+Intro\\ disponible."},
        {900, T(25) + " Nombre fiscal."},
        {933, T(33) + " Nombre fiscal."},
        {300, T(25) + ". " + kAlt + "."},
        {49, QString()}, // past the list: no text
        {999, QString()}, // 99 after the hint marker
        {-5, QString()},
    };
    edit.setToolTip(QStringLiteral("Nombre fiscal"));
    for (const auto &c : casos) {
        FijarTag(&edit, c.tag);
        EXPECT_EQ(TextoAyudaTeclado(&edit), c.esperado) << c.tag;
    }
    EXPECT_EQ(TextoAyudaTeclado(nullptr), QString());
}

TEST(TextoAyudaTeclado, TextZeroIsChosenByTheControlsKind)
{
    AplicacionDeWidgets();
    QWidget ventana;
    const auto num = [&](bool negativo, bool entero) {
        auto *e = new TEditNum(&ventana);
        e->setNegativo(negativo);
        e->setEntero(entero);
        return e;
    };
    const auto boton = [&](const char *titulo, const char *propiedad = nullptr,
                           QVariant valor = {}) {
        auto *b = new QPushButton(QString::fromUtf8(titulo), &ventana);
        if (propiedad)
            b->setProperty(propiedad, valor);
        return b;
    };
    auto *multiple = new QListWidget(&ventana);
    multiple->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *editable = new QComboBox(&ventana);
    editable->setEditable(true);
    auto *grupo = new QGroupBox(&ventana);
    auto *enGrupo = new QRadioButton(grupo);
    auto *marcado = new QWidget(&ventana);
    marcado->setProperty("Columns", 3);
    auto *enTres = new QRadioButton(marcado);
    const struct {
        QWidget *control;
        QString esperado;
    } casos[] = {
        {num(true, true), T(9) + "."},
        {num(true, false), T(8) + "."},
        {num(false, true), T(7) + "."},
        {num(false, false), T(6) + "."},
        {new QCheckBox(&ventana), T(5) + "."},
        {new QTabWidget(&ventana), T(24) + "."},
        {boton("&Aceptar"), T(2) + "."},
        {boton("OK"), T(2) + "."},
        {boton("&Cancelar", "Cancel", true), T(3) + "cancelar."},
        {boton("A&yuda", "Kind", QStringLiteral("bkHelp")), T(1) + "."},
        {boton("&Búsqueda..."), T(17) + "busqueda."},
        {new QListWidget(&ventana), T(13) + "."},
        {multiple, T(14) + "."},
        {new QComboBox(&ventana), T(15) + "."},
        {editable, T(16) + "."},
        {editable->lineEdit(), T(16) + "."}, // the inner edit speaks for its combo box
        {new QRadioButton(&ventana), T(19) + "."},
        {enGrupo, T(21) + "."},
        {enTres, T(20) + "."},
        {new QLineEdit(&ventana), T(25) + "."},
        {new QWidget(&ventana), T(0) + "."},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TextoAyudaTeclado(c.control), c.esperado) << c.control->metaObject()->className();
}

TEST(TextoAyudaTeclado, InABrowseWindowTheWindowChooses)
{
    AplicacionDeWidgets();
    Ficheros ventana;
    auto *rejilla = new QWidget(&ventana);
    auto *series = new QComboBox(&ventana);
    EXPECT_EQ(TextoAyudaTeclado(rejilla), T(22) + "."); // an empty table
    ventana.modificar = true;
    EXPECT_EQ(TextoAyudaTeclado(rejilla), T(11) + ".");
    ventana.seleccion = true; // a modal pick
    EXPECT_EQ(TextoAyudaTeclado(rejilla), T(23) + ".");
    EXPECT_EQ(TextoAyudaTeclado(series), T(46) + ".");
    FijarTag(rejilla, 28);
    EXPECT_EQ(TextoAyudaTeclado(rejilla), T(28) + ".");
}

TEST(MostrarAyudaTeclado, TheFocusedControlsHelpGoesToItsWindowsStatusBar)
{
    AplicacionDeWidgets();
    auto modulo = std::make_unique<TDM1>();
    TVDialogo1 dialogo;
    auto *codigo = new QLineEdit(dialogo.Cuerpo);
    FijarTag(codigo, 334);
    auto *caja = new QVBoxLayout(dialogo.Cuerpo);
    caja->addWidget(codigo);
    ASSERT_TRUE(MostrarActiva(&dialogo));
    Enfocar(codigo);
    EXPECT_EQ(dialogo.BarraDeEstado1->TextoAyuda(), T(34) + ". " + kAlt + ".");
    Enfocar(dialogo.BtnCancelar);
    EXPECT_EQ(dialogo.BarraDeEstado1->TextoAyuda(), T(3) + "cancelar.");
    Enfocar(dialogo.BtnAceptar);
    EXPECT_EQ(dialogo.BarraDeEstado1->TextoAyuda(), T(2) + ".");
    // A window without a status bar: nothing happens, and the dialog's bar keeps its text.
    QWidget sinBarra;
    auto *otro = new QLineEdit(&sinBarra);
    ASSERT_TRUE(MostrarActiva(&sinBarra));
    Enfocar(otro);
    EXPECT_EQ(dialogo.BarraDeEstado1->TextoAyuda(), T(2) + ".");
    // Gone with the data module.
    modulo.reset();
    ASSERT_TRUE(MostrarActiva(&dialogo));
    Enfocar(codigo);
    EXPECT_EQ(dialogo.BarraDeEstado1->TextoAyuda(), T(2) + ".");
}
