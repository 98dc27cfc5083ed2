// A browse window as the picker of its file: the lookup button of an edit and an extra module
// asking by class name both reach it through its one registration; the pick runs modally outside
// the MDI area and puts the window back afterwards. Also a grid row dropped on the window's
// buttons and the wheel turned anywhere over the window.
#include "core/dm1.h"
#include "core/hintdbgrid.h"
#include "core/rapidos.h"
#include "frame/barrabandas.h"
#include "frame/extras.h"
#include "frame/qn.h"
#include "ficheros_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Drives modal picks, row drags and wheel turns against a browse window over a small PRUEBA table,
// and checks where the cursor, the window and the chosen value end up. The fixture builds the
// table, the main window and the registration; ventana_ is filled once something opens the window.
// A pick blocks its caller, so a test queues its keystrokes with AlElegir before starting one.
// PrintTo makes gtest show a QString as quoted text when a check fails.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Runs the action on the pick dialog once it is up (its window given the focus, as a desktop
// does).
void AlElegir(std::function<void(QDialog &, TVPruebas &)> accion, int intentos = 500)
{
    // Runs inside the pick's own event loop, so AlElegir has to be called before the call that
    // blocks. With the default 500 retries it looks 501 times, about 2.5 seconds, then gives up
    // without running the action. Whatever the action captures by reference must last until the
    // pick ends.
    QTimer::singleShot(5, [=] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        TVPruebas *v = d ? d->findChild<TVPruebas *>() : nullptr;
        if (!d || !v || !d->isVisible()) {
            if (intentos > 0)
                AlElegir(accion, intentos - 1);
            return;
        }
        QApplication::setActiveWindow(d);
        accion(*d, *v);
    });
}

void Tecla(QWidget *w, Qt::Key tecla)
{
    // The key goes to the focused widget, as from a real keyboard, so a focus moved by one key
    // counts for the next; w gets it only when nothing has the focus.
    QWidget *foco = QApplication::focusWidget();
    QTest::keyClick(foco ? foco : w, tecla);
}

class TFicherosEleccion : public ::testing::Test {
protected:
    TFicherosEleccion()
    {
        AplicacionDeWidgets();
        DM1 = &dm_;
        EmpresaCodigo = QStringLiteral("00001");
        TVPruebas::NombreTabla = QStringLiteral("PRUEBA");
        db::createTable(DirDatos, DisenoPrueba(QStringLiteral("PRUEBA")));
        QList<TFilaPrueba> filas = {{QStringLiteral("000001"), QStringLiteral("Uno")},
                                    {QStringLiteral("000007"), QStringLiteral("Siete")},
                                    {QStringLiteral("000012"), QStringLiteral("Doce")},
                                    {QStringLiteral("000030"), QStringLiteral("Treinta")}};
        // Sixty consecutive codes, 000100 to 000159, after four with gaps between them.
        for (int i = 100; i < 160; ++i)
            filas.append({QStringLiteral("000%1").arg(i), QStringLiteral("Fila %1").arg(i)});
        LlenarPrueba(DirDatos, QStringLiteral("PRUEBA"), filas);
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
        vqn_->show();
        // The browse unit's one registration: by class name and as the customers' picker.
        RegistrarClaseFichero(ventana_, arClientes);
    }
    ~TFicherosEleccion() override
    {
        // The registrations fill ventana_ when a pick opens the window, so they are replaced by
        // empty ones while that member still exists. The main window then goes before DM1 is
        // cleared.
        RegistrarClaseFichero(QStringLiteral("TVPruebas"), {});
        RegistrarVentanaFichero(arClientes, {});
        ventana_.clear();
        vqn_.reset();
        LiberarTablaRed();
        DM1 = nullptr;
    }
    QString Actual() const
    {
        return ventana_->Tabla.fieldByName(QStringLiteral("CODIGO")).asString();
    }

    // Declared first, so it is built before the data module and destroyed after it.
    RaizDePrueba raiz_;
    TDM1 dm_;
    std::unique_ptr<TVQN> vqn_;
    QPointer<TVPruebas> ventana_;
};

TEST_F(TFicherosEleccion, ALookupButtonPicksInTheBrowseWindowAndTheChosenCodeGoesIntoTheEdit)
{
    QWidget formulario;
    auto *edit = new QLineEdit(&formulario);
    auto *boton = new TRBase(&formulario);
    auto *fila = new QHBoxLayout(&formulario);
    fila->addWidget(edit);
    fila->addWidget(boton);
    boton->setCampoEdit(edit);
    boton->setArchivo(arClientes);
    boton->setDevuelve(QStringLiteral("CODIGO"));
    boton->setIndice(QStringLiteral("CODIGO"));
    ASSERT_TRUE(MostrarActiva(&formulario));
    edit->setFocus();
    edit->setText(QStringLiteral("8"));

    // The code band was hidden by the user: the pick shows it.
    ASSERT_TRUE(AbrirVentanaFichero(ventana_));
    ventana_->CoolBar1->FijarVisible(2, false);

    QString buscado, alElegir;
    bool fueraDelMdi = false;
    AlElegir([&](QDialog &, TVPruebas &v) {
        buscado = v.Edit1->text();
        alElegir = v.Tabla.fieldByName(QStringLiteral("CODIGO")).asString();
        fueraDelMdi = !v.SubVentana() && v.Edit1->isVisibleTo(&v);
        v.Edit1->setFocus();
        // Down moves from 000012, where the search stopped, to 000030, so the edit must receive
        // the row current at Return and not the one first found.
        Tecla(v.Edit1, Qt::Key_Down);
        Tecla(v.Edit1, Qt::Key_Return);
    });
    QTest::mouseClick(boton, Qt::LeftButton);
    EXPECT_EQ(buscado, u"8");
    // The typed 8 is looked up as 000008, which falls between 000007 and 000012; the cursor goes
    // forward to 000012, not back to 000007.
    EXPECT_EQ(alElegir, u"000012") << "the nearest record after 000008";
    EXPECT_TRUE(fueraDelMdi);
    EXPECT_EQ(edit->text(), u"000030");
    ASSERT_TRUE(ventana_);
    EXPECT_TRUE(ventana_->SubVentana()) << "back in the MDI area";
    EXPECT_TRUE(ventana_->EsHijaMdi());
    EXPECT_TRUE(ventana_->CoolBar1->Visible(2)) << "the band stays shown";
    EXPECT_EQ(VentanaFicheroAbierta(TVPruebas::staticMetaObject), 1);
    EXPECT_FALSE(ventana_->ToolButton5->isEnabled()) << "Selección only while picking";

    // Escape: nothing chosen, the edit keeps its text, the window stays open in the MDI area.
    edit->setFocus();
    edit->setText(QStringLiteral("x"));
    AlElegir([](QDialog &, TVPruebas &v) {
        v.Edit2->setFocus();
        Tecla(v.Edit2, Qt::Key_Escape);
    });
    boton->click();
    EXPECT_EQ(edit->text(), u"x");
    ASSERT_TRUE(ventana_);
    EXPECT_TRUE(ventana_->SubVentana());
    // One subwindow after two picks: the same window went out and came back, with no second one or
    // empty frame left behind.
    EXPECT_EQ(vqn_->AreaMdi()->subWindowList().size(), 1);
}

TEST_F(TFicherosEleccion, AnExtraModulesPickByClassNameOpensTheWindowAndGivesTheChosenField)
{
    // No action is queued here, so an unregistered class must answer nullopt without opening a
    // modal dialog.
    EXPECT_EQ(ElegirDeFicheroPorNombre(QStringLiteral("TVOtra"), 1, QString()), std::nullopt);

    // Not open yet: the registration opens it; the name band searches by name.
    AlElegir([](QDialog &, TVPruebas &v) {
        v.Edit2->setFocus();
        Tecla(v.Edit2, Qt::Key_Return);
    });
    // With 2 the search and the result are both by name: Sie finds Siete. The calls with 1 work on
    // the code.
    EXPECT_EQ(ElegirDeFicheroPorNombre(QStringLiteral("TVPruebas"), 2, QStringLiteral("Sie")),
              std::optional<QString>(QStringLiteral("Siete")));
    ASSERT_TRUE(ventana_);
    EXPECT_TRUE(ventana_->SubVentana()) << "a window made for the pick stays as an MDI child";

    // The same search for 12 gives 000012 when accepted further down, so this nullopt comes from
    // the rejection and not from a failed search.
    AlElegir([](QDialog &d, TVPruebas &) { d.reject(); });
    EXPECT_EQ(ElegirDeFicheroPorNombre(QStringLiteral("TVPruebas"), 1, QStringLiteral("12")),
              std::nullopt);

    // A selector of its own stands in for the window, and going back gives the window again.
    RegistrarSelectorFichero(QStringLiteral("TVPruebas"),
                             [](int, const QString &) { return QStringLiteral("fijo"); });
    EXPECT_EQ(ElegirDeFicheroPorNombre(QStringLiteral("TVPruebas"), 1, QString()),
              std::optional<QString>(QStringLiteral("fijo")));
    RegistrarSelectorFichero(QStringLiteral("TVPruebas"), {});
    AlElegir([](QDialog &, TVPruebas &v) {
        v.Edit1->setFocus();
        Tecla(v.Edit1, Qt::Key_Return);
    });
    EXPECT_EQ(ElegirDeFicheroPorNombre(QStringLiteral("TVPruebas"), 1, QStringLiteral("12")),
              std::optional<QString>(QStringLiteral("000012")));
}

TEST_F(TFicherosEleccion, ARowDroppedOnModificarOpensItsEditorAndOnlyTheWindowsOwnRowsAreTaken)
{
    TVPruebas *v = AbrirVentanaFichero(ventana_);
    ASSERT_TRUE(v);
    // The drag data is made with the cursor on 000012, the row whose name, Doce, the editor must
    // show at the end.
    ASSERT_TRUE(v->Tabla.findKey({QStringLiteral("000012")}));
    std::unique_ptr<QMimeData> propia(v->DBGrid1->DatosArrastre());
    THintDBGrid otra;
    std::unique_ptr<QMimeData> ajena(otra.DatosArrastre());
    EXPECT_TRUE(v->AceptaArrastre(propia.get(), 0));
    EXPECT_FALSE(v->AceptaArrastre(ajena.get(), 0)) << "a row of another grid";

    // Sends the drop even when the enter event was refused, so the drop handling must itself leave
    // a foreign row alone. The result is the answer to the enter event only.
    const auto soltar = [](QWidget *boton, const QMimeData *datos) {
        QDragEnterEvent entra(QPoint(5, 5), Qt::CopyAction, datos, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(boton, &entra);
        const bool aceptado = entra.isAccepted();
        QDropEvent suelta(QPointF(5, 5), Qt::CopyAction, datos, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(boton, &suelta);
        return aceptado;
    };
    EXPECT_FALSE(soltar(v->ToolButton2, ajena.get()));
    EXPECT_FALSE(v->Editor->isVisible());

    QString editado;
    // Queued first because the editor holds up the drop event until it is closed; the timer runs
    // meanwhile, notes the name and cancels. An editor that is not visible gives an empty text,
    // which fails the last check.
    QTimer::singleShot(0, v, [&] {
        auto *e = static_cast<TVEdPrueba *>(v->Editor);
        editado = e->isVisible() ? e->Nombre->text() : QString();
        e->BtnCancelar->click();
    });
    EXPECT_TRUE(soltar(v->ToolButton2, propia.get()));
    EXPECT_EQ(editado, u"Doce");
}

TEST_F(TFicherosEleccion, TheWheelOverTheSearchEditsScrollsTheGrid)
{
    TVPruebas *v = AbrirVentanaFichero(ventana_);
    ASSERT_TRUE(v);
    v->Tabla.first();
    ASSERT_EQ(Actual(), u"000001");
    // A wheel notch is 120 units of angle delta, negative for down, so this is -360. The event
    // goes to the edit, not to the grid, and the check asks only that the record changed, not by
    // how many rows.
    QWheelEvent rueda(QPointF(5, 5), v->Edit2->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, -120 * 3), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v->Edit2, &rueda);
    EXPECT_NE(Actual(), u"000001") << "three notches down move the table";
}

} // namespace
