// Window, menu and desktop services: placing drop-downs, frames, enabling, default buttons, menu
// items and the printers' menu, shortening texts, browse windows by number, bank-account
// windows, the document printers around a change, and opening addresses from records safely.
#include "core/serviciosventanas.h"

#include "aplicacion_prueba.h"
#include "core/estado.h"
#include "core/iniprograma.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/aplicacion_widgets.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Takes the addresses the desktop would open.
class Escritorio : public QObject {
    Q_OBJECT
public:
    // Takes over these schemes for the whole process: QDesktopServices::openUrl on one of them
    // calls Abrir here instead of starting a program. The schemes that must be refused are in the
    // list too, so that an address wrongly let through is recorded and fails the test instead of
    // reaching the desktop. Abrir is given by name, so it has to stay a slot with this exact
    // spelling.
    Escritorio()
    {
        for (const char *esquema : {"http", "https", "mailto", "file", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(esquema), this, "Abrir");
    }
    // The handlers are global and point to this object, so they are taken off before it goes. The
    // list must match the constructor's: a scheme missing here would stay routed to a destroyed
    // object.
    ~Escritorio() override
    {
        for (const char *esquema : {"http", "https", "mailto", "file", "ftp", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(esquema));
    }
    QStringList abiertas;

public slots:
    void Abrir(const QUrl &url) { abiertas << url.toString(); }
};

} // namespace

TEST(SituarDesplegable, OpensBelowTheCellOrAboveItNearTheBottomOfTheScreen)
{
    AplicacionDeWidgets();
    const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    QWidget ventana;
    // The sizes leave room under the first cell but not under the second. With the window at 50
    // and the control 10 further down, the second cell starts at screen height - 160 from the top
    // (60 + height - 130 - 30) and ends 18 lower, at height - 82; a drop-down 120 high would pass
    // the bottom by 38.
    ventana.setGeometry(pantalla.left() + 100, pantalla.top() + 50, 300, pantalla.height() - 100);
    QWidget control(&ventana);
    control.setGeometry(10, 10, 200, pantalla.height() - 130);
    ventana.show();
    QWidget desplegable(nullptr, Qt::Popup);
    desplegable.resize(150, 120);
    const QRect arriba(5, 20, 60, 18);
    SituarDesplegable(&desplegable, &control, arriba);
    // The cell ends at 20 + 18 = 38, where the drop-down starts, two pixels to the left of the
    // cell (5 - 2 = 3). The cell is in the control's coordinates and the popup, having no parent,
    // in the screen's, hence mapToGlobal.
    EXPECT_EQ(desplegable.pos(), control.mapToGlobal(QPoint(5 - 2, 38)));
    const QRect abajo(5, control.height() - 30, 60, 18);
    SituarDesplegable(&desplegable, &control, abajo);
    // Above the cell, the top is the cell's top less the drop-down's 120 and a gap of 3; the
    // horizontal place is the same as below.
    EXPECT_EQ(desplegable.pos(), control.mapToGlobal(QPoint(3, abajo.top() - 120 - 3)));
}

TEST(DibujarMarco3D, DrawsABlackOutlineAndRaisedInnerEdges)
{
    AplicacionDePrueba();
    QImage imagen(20, 20, QImage::Format_RGB32);
    imagen.fill(qRgb(100, 100, 100));
    QPainter p(&imagen);
    // An unusual pen is set first, so that the comparison after the call shows that the frame
    // gives the painter back with the pen it had.
    p.setPen(QPen(Qt::red, 3));
    // A QRect made from two points includes both, so this one covers pixels 2 to 11. The black
    // outline falls one pixel outside it, at 1, and the raised edges on its own border, at 2 and
    // 11.
    DibujarMarco3D(p, QRect(QPoint(2, 2), QPoint(11, 11)));
    EXPECT_EQ(p.pen(), QPen(Qt::red, 3));
    // The painting is finished before the pixels are read.
    p.end();
    EXPECT_EQ(imagen.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(imagen.pixel(1, 6), qRgb(0, 0, 0));
    EXPECT_EQ(imagen.pixel(12, 12), qRgb(100, 100, 100)); // right and bottom are excluded
    EXPECT_EQ(imagen.pixel(2, 6), qRgb(255, 255, 255)); // left edge
    EXPECT_EQ(imagen.pixel(6, 2), qRgb(255, 255, 255)); // top edge
    EXPECT_NE(imagen.pixel(6, 11), qRgb(255, 255, 255)); // bottom edge in shadow
    EXPECT_EQ(imagen.pixel(6, 6), qRgb(100, 100, 100)); // inside untouched
}

TEST(HabilitarControles, EnablesTheDirectChildrenAndTheContainer)
{
    AplicacionDeWidgets();
    QWidget panel;
    auto *a = new QPushButton(&panel);
    auto *interior = new QWidget(&panel);
    auto *nieto = new QPushButton(interior);
    // Disabled on its own account: Qt keeps such a widget disabled when its parent is enabled
    // again, so it can only come back if somebody enables it directly. That is what makes the last
    // check tell direct children from deeper ones.
    nieto->setEnabled(false);
    HabilitarControles(&panel, false);
    EXPECT_FALSE(panel.isEnabled());
    EXPECT_FALSE(a->isEnabled());
    HabilitarControles(&panel, true);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(interior->isEnabled());
    EXPECT_FALSE(nieto->isEnabled()); // not a direct child
}

TEST(BotonPorDefecto, LeavesOneDefaultButtonInTheWindow)
{
    AplicacionDeWidgets();
    QWidget ventana;
    auto *a = new QPushButton(&ventana);
    auto *b = new QPushButton(&ventana);
    // The window is a plain QWidget. Qt moves the default mark from one button to another by
    // itself only inside a QDialog, so here BotonPorDefecto has to clear the first button.
    a->setDefault(true);
    BotonPorDefecto(b);
    EXPECT_FALSE(a->isDefault());
    EXPECT_TRUE(b->isDefault());
}

TEST(EnfocarRadioGroup, TheCheckedButtonTakesTheFocus)
{
    AplicacionDeWidgets();
    QWidget ventana;
    QButtonGroup grupo;
    auto *uno = new QRadioButton(QStringLiteral("Uno"), &ventana);
    auto *dos = new QRadioButton(QStringLiteral("Dos"), &ventana);
    uno->move(0, 0);
    dos->move(0, 30);
    grupo.addButton(uno);
    grupo.addButton(dos);
    dos->setChecked(true);
    // Without an active window no widget has the focus, so the test stops here if the window
    // cannot be activated.
    ASSERT_TRUE(MostrarActiva(&ventana));
    // The focus starts on the unchecked button, so that the call has to move it.
    uno->setFocus();
    EnfocarRadioGroup(&grupo);
    EXPECT_TRUE(dos->hasFocus());
}

TEST(AnadirOpcionMenu, AddsAnItemWithItsPropertiesAndHandler)
{
    AplicacionDeWidgets();
    QMenu menu;
    int pulsado = 0;
    // The two numbers go to different places: 120 is read back from the "HelpContext" property and
    // 7 from the action's data().
    QAction *opcion =
        AnadirOpcionMenu(&menu, QStringLiteral("&Clientes"), QKeySequence(QStringLiteral("Ctrl+L")),
                         120, 7, [&] { ++pulsado; });
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(opcion->text(), QStringLiteral("&Clientes"));
    EXPECT_EQ(opcion->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    EXPECT_EQ(opcion->property("HelpContext").toInt(), 120);
    EXPECT_EQ(opcion->data().toInt(), 7);
    opcion->trigger();
    EXPECT_EQ(pulsado, 1);
}

TEST(LlenarMenuImpresoras, ListsThePrintersNumberedAndMarksTheCurrentOne)
{
    AplicacionDeWidgets();
    // Replaces the system's printers with two fixed ones, so the result does not depend on the
    // machine. The second name has an ampersand on purpose, to tell the text shown from the name
    // kept.
    FijarFuenteImpresoras([] {
        return TImpresorasSistema{{QStringLiteral("Oficina"), QStringLiteral("Tinta & Co")}, {}};
    });
    QMenu menu;
    // An entry from an earlier filling: the menu must end with two items and not three, as filling
    // replaces what was there.
    menu.addAction(QStringLiteral("vieja"));
    QAction *pulsada = nullptr;
    LlenarMenuImpresoras(&menu, QStringLiteral("Tinta & Co"), [&](QAction *a) { pulsada = a; });
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("1. Oficina"));
    // A single "&" in a menu text marks the shortcut letter and would not be seen, so it is
    // doubled in the text. The data keeps the name as the system gives it, and it is the place to
    // read the printer from.
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("2. Tinta && Co"));
    EXPECT_EQ(menu.actions()[1]->data().toString(), QStringLiteral("Tinta & Co"));
    EXPECT_FALSE(menu.actions()[0]->isChecked());
    EXPECT_TRUE(menu.actions()[1]->isChecked());
    EXPECT_TRUE(menu.menuAction()->isEnabled());
    menu.actions()[0]->trigger();
    EXPECT_EQ(pulsada, menu.actions()[0]);
    // Without a current printer: disabled and empty.
    LlenarMenuImpresoras(&menu, QString(), [&](QAction *a) { pulsada = a; });
    // The source still offers two printers: the empty current name alone empties the menu and
    // disables it.
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_FALSE(menu.menuAction()->isEnabled());
}

TEST(BandasOcultas, IsTrueWhenNoToolbarIsVisible)
{
    AplicacionDeWidgets();
    QMainWindow ventana;
    QToolBar *a = ventana.addToolBar(QStringLiteral("A"));
    QToolBar *b = ventana.addToolBar(QStringLiteral("B"));
    // The window is never shown, so isVisible() is false for both bars from the start. This
    // expectation holds only if the function looks at whether the bars themselves were hidden.
    EXPECT_FALSE(BandasOcultas(&ventana));
    a->hide();
    EXPECT_FALSE(BandasOcultas(&ventana));
    b->hide();
    EXPECT_TRUE(BandasOcultas(&ventana));
}

TEST(HandleVentanaActiva, IsTheActiveWindowOrElseTheMainOne)
{
    AplicacionDeWidgets();
    QWidget principal;
    FijarVentanaPrincipal(&principal);
    // A window may already be active when the test starts, and it would be returned instead; the
    // main window is only expected when there is none.
    if (QApplication::activeWindow() == nullptr) {
        EXPECT_EQ(HandleVentanaActiva(), &principal);
    }
    QWidget activa;
    ASSERT_TRUE(MostrarActiva(&activa));
    EXPECT_EQ(HandleVentanaActiva(), &activa);
}

TEST(RecortarTexto, CutsFourCharactersAtATimeAndEndsWhenNothingIsLeftToCut)
{
    AplicacionDeWidgets();
    const QFontMetrics fm(QApplication::font());
    const QString largo = QStringLiteral("Distribuciones Alimentarias del Norte");
    // Room for the first word only, so the text has to be cut and the dots must fit in the same
    // width.
    const int ancho = fm.horizontalAdvance(QStringLiteral("Distribuciones"));
    const QString corto = RecortarTexto(largo, ancho, fm);
    EXPECT_TRUE(corto.endsWith(QStringLiteral("...")));
    EXPECT_LE(fm.horizontalAdvance(corto), ancho);
    // Without its three dots the result is the start of the original: the cutting is done from the
    // end.
    EXPECT_TRUE(largo.startsWith(corto.chopped(3)));
    EXPECT_EQ(RecortarTexto(largo, 10000, fm), largo);
    // No room at all: the cutting ends at "..." instead of going on for ever; a text of three
    // characters or fewer has nothing to cut.
    EXPECT_EQ(RecortarTexto(largo, 0, fm), QStringLiteral("..."));
    // The result is wider than the room given here, so a caller cannot count on the text fitting
    // when the width is very small.
    EXPECT_EQ(RecortarTexto(QStringLiteral("abc"), 0, fm), QStringLiteral("abc"));
    EXPECT_EQ(RecortarTexto(QString(), 0, fm), QString());
}

TEST(EsMensajeOcultaHint, KeysButtonsWheelActivationAndLeavingCloseAHint)
{
    for (QEvent::Type t :
         {QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride, QEvent::MouseButtonPress,
          QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::Wheel,
          QEvent::NonClientAreaMouseMove, QEvent::WindowActivate, QEvent::WindowDeactivate,
          QEvent::Leave})
        EXPECT_TRUE(EsMensajeOcultaHint(t)) << t;
    // Moving the mouse inside the window leaves the hint open, while moving it over the frame
    // (NonClientAreaMouseMove, above) closes it.
    for (QEvent::Type t :
         {QEvent::MouseMove, QEvent::Paint, QEvent::Timer, QEvent::Enter, QEvent::Resize})
        EXPECT_FALSE(EsMensajeOcultaHint(t)) << t;
}

TEST(NumeroVentana, ComparesTheCaptionPrefixExactly)
{
    // "art" and the empty prefix give 13, the number for no known window, which
    // AbrirVentanaPorNumero refuses. The case of the letters counts.
    const struct {
        const char *prefijo;
        int numero;
    } casos[] = {{"Emp", 1},  {"Art", 2},  {"Cli", 3},  {"Pro", 4}, {"Age", 5},
                 {"Ing", 6},  {"Alb", 7},  {"Pre", 8},  {"Ven", 9}, {"Gas", 10},
                 {"Ped", 11}, {"Bie", 12}, {"art", 13}, {"", 13}};
    for (const auto &c : casos)
        EXPECT_EQ(NumeroVentana(QString::fromLatin1(c.prefijo)), c.numero) << c.prefijo;
}

TEST(AbrirVentanaPorNumero, OpensThroughTheRegisteredOpenerOrSaysItCouldNot)
{
    pruebas::CapturaMensajes mensajes;
    QList<int> abiertas;
    // The opener notes each number it gets and fails for 12. It holds references to this test's
    // variables, so it must be replaced before the test ends, as the last step does.
    FijarAbridorVentanas([&](int n) {
        abiertas << n;
        return n != 12;
    });
    AbrirVentanaPorNumero(3);
    EXPECT_EQ(abiertas, QList<int>{3});
    EXPECT_TRUE(mensajes.textos.isEmpty());
    // Two kinds of failure with the same message: 0 and 13 are out of the range 1 to 12, and 12 is
    // valid but its opener returns false.
    for (int n : {0, 13, 12}) {
        AbrirVentanaPorNumero(n);
        EXPECT_EQ(
            mensajes.textos.last(),
            QStringLiteral("Ha sido imposible hacer siempre visible la ventana nº %1").arg(n));
    }
    EXPECT_EQ(abiertas, (QList<int>{3, 12})); // 0 and 13 never reach the opener
    // No browse-window unit yet: the window cannot be opened, and the user is told.
    FijarAbridorVentanas({});
    AbrirVentanaPorNumero(2);
    // One message each for 0, 13, 12 and now 2.
    EXPECT_EQ(mensajes.textos.size(), 4);
}

TEST(CerrarVentanasCuenta, DestroysTheWindowsOfTheAccountOrAllOfThem)
{
    AplicacionDeWidgets();
    // A QPointer turns null when its widget is destroyed. The checks come straight after the call,
    // with no event loop in between, so the windows must be deleted at once and not with
    // deleteLater().
    QPointer<QWidget> caixa = new QWidget;
    QPointer<QWidget> caixa2 = new QWidget;
    QPointer<QWidget> bbva = new QWidget;
    RegistrarVentanaCuenta(caixa, [] { return QStringLiteral("_CAIXA.DBF"); });
    RegistrarVentanaCuenta(caixa2, [] { return QStringLiteral("_caixa.dbf"); });
    RegistrarVentanaCuenta(bbva, [] { return QStringLiteral("_BBVA.DBF"); });
    // The account's name is matched with the table's file name without regard to case: "Caixa"
    // takes both "_CAIXA.DBF" and "_caixa.dbf".
    CerrarVentanasCuenta(QStringLiteral("Caixa"));
    EXPECT_TRUE(caixa.isNull());
    EXPECT_TRUE(caixa2.isNull());
    EXPECT_FALSE(bbva.isNull());
    // A destroyed window also leaves the list, so no dangling pointer is handed out.
    EXPECT_EQ(VentanasCuenta(), QList<QWidget *>{bbva.data()});
    // An empty name means every account.
    CerrarVentanasCuenta(QString());
    EXPECT_TRUE(bbva.isNull());
    EXPECT_TRUE(VentanasCuenta().isEmpty());
}

TEST(ReiniciarImpresores, ResetsAndNotifiesTheFivePrintersInOrder)
{
    // The five printers write to one shared log, so that it shows the order between them and not
    // only that each was called. A "+" marks a reset with guardar true, "-" one with false, and
    // "!" a notice.
    struct Impresor : TImpresorReiniciable {
        Impresor(QStringList &l, QString n) : log(l), nombre(std::move(n)) {}
        void ReiniciarFormato(bool guardar) override { log << nombre + (guardar ? "+" : "-"); }
        void AvisarCambioFormato() override { log << nombre + "!"; }
        QStringList &log;
        QString nombre;
    };
    QStringList log;
    Impresor f(log, "F"), a(log, "A"), p(log, "P"), m(log, "M"), d(log, "D");
    ReiniciarImpresores(); // none registered yet: nothing to do
    EXPECT_TRUE(log.isEmpty());
    FijarImpresoresDocumento({&f, &a, &p, &m, &d});
    ReiniciarImpresores();
    NotificarImpresores();
    // The resets are all made with guardar true, and the notices come from the second call, so
    // every printer has been reset before the first one is told.
    EXPECT_EQ(log, (QStringList{"F+", "A+", "P+", "M+", "D+", "F!", "A!", "P!", "M!", "D!"}));
}

TEST(ProgramaAsociado, IsTheDesktopsHandlerOfTheExtensionsType)
{
    QStringList preguntados;
    // Takes the place of the desktop's query. It is asked by content type and not by extension,
    // and notes the types to show which extensions get this far.
    FijarConsultaAsociacion([&](const QString &tipo) {
        preguntados << tipo;
        return tipo == QLatin1String("text/html") ? QStringLiteral("navegador.desktop") : QString();
    });
    EXPECT_EQ(ProgramaAsociado(QStringLiteral(".html")), QStringLiteral("navegador.desktop"));
    EXPECT_EQ(ProgramaAsociado(QStringLiteral("htm")), QStringLiteral("navegador.desktop"));
    EXPECT_EQ(ProgramaAsociado(QStringLiteral(".pdf")), QString());
    EXPECT_EQ(ProgramaAsociado(QStringLiteral(".nadaconocido")), QString());
    EXPECT_EQ(ProgramaAsociado(QString()), QString());
    // The unknown and the empty extension are answered without asking. ".html" and "htm" ask for
    // the same type, so the dot is optional.
    EXPECT_EQ(preguntados, (QStringList{"text/html", "text/html", "application/pdf"}));
}

TEST(AbrirURL, OpensOnlyWebAndMailAddressesAsDataForTheDesktop)
{
    AplicacionDeWidgets();
    Escritorio escritorio;
    pruebas::CapturaMensajes mensajes;
    // Web addresses are opened only while a browser is set; the end of the test clears it.
    ProgramaNavegador = QStringLiteral("navegador.desktop");
    const struct {
        const char *direccion;
        const char *abierta; // empty: nothing opened
        bool mensaje;
    } casos[] = {
        {"www.empresa.es", "http://www.empresa.es", false},
        {"  https://tienda.es/catalogo?p=1  ", "https://tienda.es/catalogo?p=1", false},
        {"HTTP://EMPRESA.ES", "http://empresa.es", false},
        {"www.empresa.es:8080/x", "http://www.empresa.es:8080/x", false},
        {"mailto:ana@empresa.es", "mailto:ana@empresa.es", false},
        {"mailto:ana@empresa.es?subject=x&attach=/etc/passwd", "mailto:ana@empresa.es", false},
        {"file:///etc/passwd", "", true},
        {"javascript:alert(1)", "", true},
        {"ftp://ficheros.es", "", true},
        {"C:\\Windows\\calc.exe", "", true},
        {"http://", "", true},
        {"", "", false},
    };
    for (const auto &c : casos) {
        // Emptied for every row, so that what one address opened or said is not counted for the
        // next.
        escritorio.abiertas.clear();
        mensajes.textos.clear();
        AbrirURL(QString::fromLatin1(c.direccion));
        EXPECT_EQ(escritorio.abiertas,
                  *c.abierta ? QStringList{QString::fromLatin1(c.abierta)} : QStringList())
            << c.direccion;
        // An empty address is the one case that neither opens anything nor shows a message: a
        // blank field is not an error.
        EXPECT_EQ(!mensajes.textos.isEmpty(), c.mensaje) << c.direccion;
    }
    // Without a browser web addresses open nothing; mail still goes to the mail program.
    ProgramaNavegador.clear();
    escritorio.abiertas.clear();
    AbrirURL(QStringLiteral("www.empresa.es"));
    AbrirURL(QStringLiteral("mailto:ana@empresa.es"));
    EXPECT_EQ(escritorio.abiertas, QStringList{QStringLiteral("mailto:ana@empresa.es")});
}

TEST(EnviarCorreoMAPI, OpensANewMessageToTheAddressAlone)
{
    AplicacionDeWidgets();
    Escritorio escritorio;
    // Takes a bare address and adds "mailto:" itself; as in AbrirURL, what follows "?" is cut off.
    EXPECT_TRUE(EnviarCorreoMAPI(QStringLiteral("luis@correo.es?body=hola")));
    EXPECT_EQ(escritorio.abiertas, QStringList{QStringLiteral("mailto:luis@correo.es")});
    EXPECT_FALSE(EnviarCorreoMAPI(QString()));
    // A line break could start another header line in the message, so the address is refused whole
    // and not cut at the break.
    EXPECT_FALSE(EnviarCorreoMAPI(QStringLiteral("a@b.es\nBcc: c@d.es")));
    // Still the first message alone: the two refusals reached no handler.
    EXPECT_EQ(escritorio.abiertas.size(), 1);
}

#include "serviciosventanas_test.moc"
