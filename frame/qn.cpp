/*
 * Builds the program's main window: an MDI area with a tab strip for the activities, a menu bar
 * made from a table, and two toolbars. Menu items, toolbar buttons and the repeat command meet in
 * AlPulsarOpcion, which looks up an action's object name and runs either built-in code or a
 * registered launcher. Menus must be built before the toolbars, because the buttons look up
 * actions by name, share their icons and trigger them. Enabled states are recomputed from a few
 * flags, the clipboard and the active child window. Closing saves the layout, deletes the child
 * windows and then accepts the event.
 */
#include "frame/qn.h"

#include "core/iconos.h"

#include "core/aplicacion.h"
#include "core/barraestado.h"
#include "core/basico.h"
#include "core/claves.h"
#include "core/cursorespera.h"
#include "core/dm1.h"
#include "core/empresaini.h"
#include "core/errores.h"
#include "core/ficheros.h"
#include "core/estado.h"
#include "core/iniprograma.h"
#include "core/opcionesdm.h"
#include "core/seriesdocumentos.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "core/toolbuttonmenu.h"
#include "frame/acerca.h"
#include "frame/extras.h"
#include "frame/mapamenu.h"
#include "frame/operacionesficheros.h"
#include "frame/tipofichero.h"
#include "platform/text/inifile.h"
#include "platform/text/numformat.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

namespace {

// The two-tone background of the toolbars: the button face over a slightly darker lower half.
QBrush DibujoDeFondo(const QPalette &paleta)
{
    // Each channel of the lower half drops by 10 but stops at 0, so 240 becomes 230 and 5 becomes
    // 0.
    const QColor cara = paleta.color(QPalette::Button);
    const QColor oscura(qMax(0, cara.red() - 10), qMax(0, cara.green() - 10),
                        qMax(0, cara.blue() - 10));
    // The 8 by 64 image is used as a brush, so it repeats across the bar: rows 0 to 31 take the
    // face colour and rows 32 to 63 the darker one.
    QImage imagen(8, 64, QImage::Format_RGB32);
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            imagen.setPixelColor(x, y, y < 32 ? cara : oscura);
    return QBrush(imagen);
}

// The caption of an item's menu (the menu it stands in), for the repetition's caption.
QString TituloMenuDe(const QAction *item)
{
    // An action can sit in several widgets, toolbars among them. The first one that is a menu
    // gives the title, and an action in no menu gives an empty string.
    for (QObject *objeto : item->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(objeto))
            return menu->title();
    return {};
}

// Whether the widget is, or lies inside, the program's status bar.
bool EnBarraDeEstado(const QWidget *w)
{
    // The walk starts at the widget itself and climbs through its parents. A null pointer gives
    // false at once.
    for (; w; w = w->parentWidget())
        if (qobject_cast<const TBarraDeEstado *>(w))
            return true;
    return false;
}

// One row per main toolbar button. The row's position matters as much as its contents, because the
// index is what the active window receives for clicks and drops.
struct TBotonHerramienta {
    const char *nombre;
    // Read as UTF-8 because of the accents; the other two strings are read as Latin-1.
    const char *texto;
    const char *icono; // freedesktop name
    // Makes the button a TToolButtonMenu, which a button needs before setPopupMenu can be called
    // on it.
    bool conMenu;
};

} // namespace

// Picks the tooltip background from the currency word in the hint: "Ptas" gives the moEuros colour
// and "Euros" the moPesetas one. "Ptas" is tested first, so it wins in a text with both, and
// nullopt means the normal colour stays.
std::optional<TColor> ColorSugerencia(const QString &texto)
{
    if (texto.contains(QLatin1String("Ptas")))
        return ColoresMonedaFondo[moEuros];
    if (texto.contains(QLatin1String("Euros")))
        return ColoresMonedaFondo[moPesetas];
    return std::nullopt;
}

// Gives null while no main window is registered, or when the registered one is of another class.
TVQN *TVQN::VQN() { return qobject_cast<TVQN *>(VentanaPrincipal()); }

TVQN::TVQN(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("VQN"));
    setWindowTitle(NombreProducto);
    InstalarFicheros();
    resize(1024, 720);

    auto *centro = new QWidget(this);
    auto *disposicion = new QVBoxLayout(centro);
    disposicion->setContentsMargins(0, 0, 0, 0);
    disposicion->setSpacing(0);
    mdi_ = new QMdiArea(centro);
    mdi_->setObjectName(QStringLiteral("ClienteMDI"));
    mdi_->setBackground(QColorDe(ColorDeFondo, palette()));
    // A child window larger than what the main window leaves it is reached by scrolling.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    disposicion->addWidget(mdi_, 1);
    pestanas_ = new QTabBar(centro);
    pestanas_->setObjectName(QStringLiteral("TabControl1"));
    pestanas_->setShape(QTabBar::RoundedSouth);
    pestanas_->setExpanding(false);
    pestanas_->hide();
    disposicion->addWidget(pestanas_);
    setCentralWidget(centro);
    // QTabBar reports -1 when its last tab goes, which is no activity to select. Code that changes
    // tabs itself must block this signal, or it would start an activity change.
    connect(pestanas_, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0)
            SeleccionarActividad(i);
    });

    // CrearBarras depends on what CrearMenus leaves behind: the actions registered by name, whose
    // icons it sets, and the stamp menu it hangs on the print button.
    CrearMenus();
    CrearBarras();

    FijarVentanaPrincipal(this);
    // These global hooks capture this window, so the destructor has to clear them.
    EnlacesEmpresaIni().AjustarMenus = [this] { AjustarMenus(); };
    AlCambiarTituloLiquidarIVA = [this](const QString &titulo) {
        if (QAction *a = Opcion(QStringLiteral("LiquidarIVA1")))
            a->setText(titulo);
    };
    // Filtering on the application lets this window see tooltip events for widgets in its dialogs
    // and child windows too, not just its own.
    qApp->installEventFilter(this);

    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TVQN::RevisaPortapapeles);
    // The clipboard check comes first because Habilitada reads back the enabled state it leaves on
    // items of the Portapapeles kind.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] {
        RevisaPortapapeles();
        ActualizarMenus();
    });

    hayImpresora_ = !ImpresorasInstaladas().Nombres.isEmpty();
    const QString copias = QCoreApplication::applicationDirPath() + QStringLiteral("/resguardo");
    if (QFileInfo(copias).isExecutable())
        programaCopias_ = copias;

    OpcionesDM.AplicarOpciones();

    MostrarEstadoArranque(QStringLiteral("...leyendo la configuración..."));
    // Reading starts from the layout as built, so a missing or unreadable ini file still leaves a
    // complete layout to apply.
    TDisposicionBandas bandas = Disposicion();
    if (!FicheroIni.isEmpty()) {
        const text::IniFile ini(FicheroIni);
        if (ini.errorString().isEmpty())
            LeerDisposicionBandas(ini, bandas);
    }
    AplicarDisposicion(bandas);

    // Puts the repeat item and its button in the state they have when there is nothing to repeat:
    // plain caption and disabled.
    QuitarRepeticion();
    AjustarMenus();
    ActualizarMenus();
    RevisaPortapapeles();
    // The window is left disabled, so it takes no user input until setEnabled(true) is called on
    // it.
    setEnabled(false);
}

TVQN::~TVQN()
{
    // Taken off first, so that events sent during the deletions below don't reach eventFilter,
    // which asks mdi_ for the active window.
    qApp->removeEventFilter(this);
    // The MDI children go while this window is still whole: their destruction activates other
    // children, which this window would hear with its members already gone.
    disconnect(mdi_, nullptr, this, nullptr);
    const QList<QMdiSubWindow *> hijas = mdi_->subWindowList();
    qDeleteAll(hijas);
    // Both hooks hold a pointer to this window and would dangle if they outlived it.
    EnlacesEmpresaIni().AjustarMenus = nullptr;
    AlCambiarTituloLiquidarIVA = nullptr;
    // Another window may have been registered in the meantime, and that registration must stay.
    if (VentanaPrincipal() == this)
        FijarVentanaPrincipal(nullptr);
}

// ---- Building ----

void TVQN::CrearMenus()
{
    // Fills a menu from its table and calls itself for submenus, which is why it is a
    // std::function captured by reference rather than a plain lambda. It must not outlive this
    // method.
    std::function<void(QMenu *, const QList<TOpcionMenu> &)> llenar =
        [&](QMenu *menu, const QList<TOpcionMenu> &opciones) {
            for (const TOpcionMenu &o : opciones) {
                // An entry without a name stands for a separator and has no action to register.
                if (o.Nombre.isEmpty()) {
                    menu->addSeparator();
                    continue;
                }
                QAction *accion = nullptr;
                // MenuEmergente becomes a submenu even if its table entry has no children, because
                // Editar1Click fills it each time the Edit menu opens.
                if (!o.Submenu.isEmpty() || o.Nombre == QLatin1String("MenuEmergente")) {
                    QMenu *sub = menu->addMenu(o.Titulo);
                    sub->setObjectName(o.Nombre);
                    menus_.insert(o.Nombre, sub);
                    // A submenu is reachable in two ways under one name: as a menu through menus_
                    // and as an action through opciones_. The latter lets ActualizarMenus enable
                    // it like an ordinary item.
                    accion = sub->menuAction();
                    llenar(sub, o.Submenu);
                } else {
                    accion = menu->addAction(o.Titulo);
                    accion->setShortcut(o.Atajo);
                    connect(accion, &QAction::triggered, this,
                            [this, accion] { AlPulsarOpcion(accion); });
                }
                // The object name is the key AlPulsarOpcion uses to find the table entry, so it
                // must match the key in opciones_.
                accion->setObjectName(o.Nombre);
                opciones_.insert(o.Nombre, accion);
            }
        };
    for (const TMenuPrincipal &m : MapaMenu()) {
        QMenu *menu = menuBar()->addMenu(m.Titulo);
        menu->setObjectName(m.Nombre);
        menu->menuAction()->setObjectName(m.Nombre);
        menus_.insert(m.Nombre, menu);
        llenar(menu, m.Opciones);
        connect(menu, &QMenu::aboutToShow, this, [this] { ActualizarMenus(); });
    }
    // This runs after the general aboutToShow handler, since Qt calls slots in the order they were
    // connected. The state that Editar1Click gives the context submenu therefore stands over the
    // one from ActualizarMenus.
    connect(Menu(QStringLiteral("Editar1")), &QMenu::aboutToShow, this, [this] {
        RevisaPortapapeles();
        Editar1Click();
    });
    // Hidden while it is empty; ActualizarMenus decides again from the number of actions in the
    // extras menu.
    Menu(QStringLiteral("Extras1"))->menuAction()->setVisible(false);

    // The accounting program stands at the right of the menu bar, visible only when installed.
    sumavel_ = new QAction(QStringLiteral("Su&mavel"), this);
    sumavel_->setObjectName(QStringLiteral("Sumavel1"));
    // The path is filled in by BuscarSumavel and is empty when no executable was found.
    connect(sumavel_, &QAction::triggered, this, [this] {
        if (!rutaSumavel_.isEmpty() && !QProcess::startDetached(rutaSumavel_, {}))
            MostrarErrorFmt(QStringLiteral("No se pudo abrir el programa %s."), {rutaSumavel_});
    });
    opciones_.insert(sumavel_->objectName(), sumavel_);
    botonSumavel_ = new QToolButton(menuBar());
    botonSumavel_->setDefaultAction(sumavel_);
    botonSumavel_->setAutoRaise(true);
    menuBar()->setCornerWidget(botonSumavel_, Qt::TopRightCorner);
    botonSumavel_->hide();
    sumavel_->setVisible(false);

    popupSello_ = new QMenu(this);
    popupSello_->setObjectName(QStringLiteral("PopupSello"));
    const QStringList sellos = {QStringLiteral("Original"), QStringLiteral("Copia"),
                                QStringLiteral("Duplicado")};
    // The position in the list is the stamp number handed on for printing: Original is 0, Copia 1
    // and Duplicado 2. Changing the order changes what gets printed.
    for (int i = 0; i < sellos.size(); ++i) {
        QAction *a = popupSello_->addAction(sellos[i]);
        a->setObjectName(sellos[i]);
        connect(a, &QAction::triggered, this, [this, i] { OriCopDupClick(i); });
    }
    popupSello_->setDefaultAction(popupSello_->actions().last());
}

void TVQN::CrearBarras()
{
    herramientas_ = new QToolBar(QStringLiteral("Herramientas"), this);
    herramientas_->setObjectName(QStringLiteral("BarraDeHerramientas"));
    ficheros_ = new QToolBar(QStringLiteral("Ficheros"), this);
    ficheros_->setObjectName(QStringLiteral("BarraDeFicheros"));
    for (QToolBar *barra : {herramientas_, ficheros_}) {
        barra->setMovable(false);
        barra->setIconSize(QSize(24, 24));
    }

    // The index of each row is a contract with the active window, which gets it in BotonPrincipal,
    // AceptaArrastre and SoltarEnBoton. Index 1 also receives the stamp menu and index 2 is the
    // mail button that ActualizarMenus shows or hides.
    const TBotonHerramienta botones[] = {
        {"ToolButton1", "Listados", "document-print-preview", false},
        {"ToolButton2", "Imprimir", "document-print", true},
        {"ToolButton3", "Correo-e", "mail-message-new", false},
        {"ToolButton4", "Convertir", "view-refresh", false},
        {"ToolButton5", "Estadísticas", "x-office-presentation", false},
        {"ToolButton6", "Configurar", "preferences-system", true},
    };
    for (int i = 0; i < 6; ++i) {
        const TBotonHerramienta &b = botones[i];
        QToolButton *boton =
            b.conMenu ? new TToolButtonMenu(herramientas_) : new QToolButton(herramientas_);
        boton->setObjectName(QString::fromLatin1(b.nombre));
        boton->setText(QString::fromUtf8(b.texto));
        boton->setToolTip(boton->text());
        boton->setIcon(IconoTema(QString::fromLatin1(b.icono)));
        boton->setAutoRaise(true);
        boton->setMinimumSize(45, 31);
        boton->setEnabled(false);
        // Without this Qt delivers no drag events to the button, and eventFilter would have none
        // to pass on.
        boton->setAcceptDrops(true);
        boton->installEventFilter(this);
        // The button holds no logic: the active browse window decides what number i means, and
        // without one the click does nothing. Exceptions are caught here because they must not
        // travel through Qt's event loop.
        connect(boton, &QToolButton::clicked, this, [this, i] {
            if (TOperacionesFicheros *f = FicheroActivo()) {
                try {
                    f->BotonPrincipal(i);
                } catch (...) {
                    MostrarFallo();
                }
            }
        });
        QAction *lugar = herramientas_->addWidget(boton);
        if (i == 2)
            accionCorreo_ = lugar; // the toolbar shows its widgets through these actions
        botones_.append(boton);
    }
    repetir_ = new QToolButton(herramientas_);
    repetir_->setObjectName(QStringLiteral("TBRepetir"));
    repetir_->setText(QStringLiteral("Repetir"));
    repetir_->setIcon(IconoTema(QStringLiteral("edit-redo")));
    repetir_->setAutoRaise(true);
    repetir_->setMinimumSize(45, 31);
    connect(repetir_, &QToolButton::clicked, this, &TVQN::Repetir);
    herramientas_->addWidget(repetir_);
    if (QAction *a = Opcion(QStringLiteral("Repetirlaltimaopcin1")))
        a->setIcon(repetir_->icon());

    const char *iconos[] = {"go-home",          "package-x-generic",    "x-office-address-book",
                            "address-book-new", "system-users",         "x-office-document",
                            "mail-forward",     "x-office-spreadsheet", "accessories-calculator",
                            "go-down",          "mail-send-receive",    "system-file-manager"};
    // Runs parallel to the icon list above and to OpcionesFicheros(): entry i in all three belongs
    // to the same button. Both lists here have twelve entries, and a new button needs one in each.
    const QStringList avisos = {QStringLiteral("Empresas"),
                                QStringLiteral("Artículos"),
                                QStringLiteral("Clientes"),
                                QStringLiteral("Proveedores"),
                                QStringLiteral("Agentes"),
                                QStringLiteral("Ingresos"),
                                QStringLiteral("Albaranes"),
                                QStringLiteral("Presupuestos"),
                                QStringLiteral("Ventas en mostrador"),
                                QStringLiteral("Gastos"),
                                QStringLiteral("Pedidos"),
                                QStringLiteral("Bienes de inversión")};
    for (int i = 0; i < avisos.size(); ++i) {
        auto *boton = new QToolButton(ficheros_);
        boton->setObjectName(QStringLiteral("BotonFichero%1").arg(i + 1));
        boton->setText(avisos[i]);
        boton->setToolTip(avisos[i]);
        boton->setIcon(IconoTema(QString::fromLatin1(iconos[i])));
        boton->setAutoRaise(true);
        // A first state only; ActualizarMenus later gives each button the state of its menu item.
        boton->setEnabled(i == 0);
        // The click triggers the menu item instead of opening anything itself, so it takes the
        // same path through AlPulsarOpcion, including the record for the repeat command. value(i)
        // gives an empty name when i is out of range, and no action is then found.
        connect(boton, &QToolButton::clicked, this, [this, i] {
            if (QAction *a = Opcion(OpcionesFicheros().value(i)); a && a->isEnabled())
                a->trigger();
        });
        // The menu item shows the button's icon too.
        if (QAction *a = Opcion(OpcionesFicheros().value(i)))
            a->setIcon(boton->icon());
        ficheros_->addWidget(boton);
        botonesFicheros_.append(boton);
    }
    // The cast holds only because row 1 of the table has conMenu set. Moving that row or clearing
    // its flag makes it invalid.
    static_cast<TToolButtonMenu *>(botones_[1])->setPopupMenu(popupSello_);
    // A short click prints through the normal handler, while holding the button down opens the
    // stamp menu.
    botones_[1]->setPopupMode(QToolButton::DelayedPopup);
    // A starting width for Disposicion to report while the bar is not on screen and has no
    // measured width.
    anchos_.insert(herramientas_->windowTitle(), 328);
    addToolBar(Qt::TopToolBarArea, herramientas_);
    addToolBar(Qt::TopToolBarArea, ficheros_);
    orden_ = {herramientas_, ficheros_};
}

// ---- Toolbar layout ----

TDisposicionBandas TVQN::Disposicion() const
{
    // Describes the bars in the order kept in orden_, which AplicarDisposicion maintains. The
    // result can be fed back to AplicarDisposicion or written to the ini file.
    TDisposicionBandas d;
    d.Etiquetas = etiquetas_;
    d.DibujoDeFondo = dibujoDeFondo_;
    for (QToolBar *barra : orden_) {
        TBanda banda;
        banda.Texto = barra->windowTitle();
        // isHidden tells whether the bar was hidden explicitly. isVisible would be false for both
        // bars while the main window itself is not shown, as in the constructor.
        banda.Visible = !barra->isHidden();
        banda.Inicia = toolBarBreak(barra);
        // A width is measured only on a bar that is on screen; otherwise the last known one is
        // used. Before the first showing the tools bar thus reports 328, and the files bar 0 if
        // none was recorded.
        const int medido = barra->isVisible() ? barra->width() : 0;
        banda.Ancho = medido > 0 ? medido : anchos_.value(banda.Texto);
        d.Bandas.append(banda);
    }
    return d;
}

void TVQN::AplicarDisposicion(const TDisposicionBandas &disposicion)
{
    // Bars are matched by their title, so a layout that spells a title differently does not find
    // its bar.
    QHash<QString, QToolBar *> porTexto;
    for (QToolBar *barra : {herramientas_, ficheros_})
        porTexto.insert(barra->windowTitle(), barra);
    // Both bars are taken out first so they can be added again in the new order. removeToolBar
    // also hides them, so each must be shown or hidden explicitly afterwards.
    for (QToolBar *barra : porTexto)
        removeToolBar(barra);
    orden_.clear();
    for (const TBanda &banda : disposicion.Bandas) {
        // take removes the bar from the table, so a band named twice places it once, and an
        // unknown name gives null and is skipped. What is left over at the end are the bars the
        // layout did not mention.
        QToolBar *barra = porTexto.take(banda.Texto);
        if (!barra)
            continue;
        // A break before the first bar would leave an empty row at the top, so its flag is
        // ignored.
        if (!orden_.isEmpty() && banda.Inicia)
            addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, barra);
        barra->setVisible(banda.Visible);
        // A width of 0 means unknown and must not overwrite a recorded one.
        if (banda.Ancho > 0)
            anchos_.insert(banda.Texto, banda.Ancho);
        orden_.append(barra);
    }
    for (QToolBar *barra : porTexto) { // bands the layout did not name keep their place at the end
        addToolBar(Qt::TopToolBarArea, barra);
        barra->show();
        orden_.append(barra);
    }
    etiquetas_ = disposicion.Etiquetas;
    dibujoDeFondo_ = disposicion.DibujoDeFondo;
    AplicarEtiquetas();
    AplicarFondo();
}

void TVQN::AplicarEtiquetas()
{
    herramientas_->setToolButtonStyle(etiquetas_ ? Qt::ToolButtonTextUnderIcon
                                                 : Qt::ToolButtonIconOnly);
    // These buttons were added as widgets, so the style is set on each of them as well as on the
    // bar. The files bar is left alone and keeps its icons without text.
    for (QToolButton *b : botones_ + QList<QToolButton *>{repetir_}) {
        b->setToolButtonStyle(herramientas_->toolButtonStyle());
        b->setMinimumSize(45, etiquetas_ ? 30 : 31);
    }
}

void TVQN::AplicarFondo()
{
    for (QToolBar *barra : {herramientas_, ficheros_}) {
        // Each call starts again from the window's palette, so switching the pattern off brings
        // back the plain background without having to remember it.
        QPalette paleta = palette();
        if (dibujoDeFondo_)
            paleta.setBrush(QPalette::Window, DibujoDeFondo(palette()));
        barra->setPalette(paleta);
        barra->setBackgroundRole(QPalette::Window);
        barra->setAutoFillBackground(dibujoDeFondo_);
    }
}

void TVQN::Etiquetas1Click()
{
    // The change is kept in the member alone until closeEvent saves the layout.
    etiquetas_ = !etiquetas_;
    AplicarEtiquetas();
}

void TVQN::Dibujodefondo1Click()
{
    dibujoDeFondo_ = !dibujoDeFondo_;
    AplicarFondo();
}

// QMainWindow calls this for a right click on the toolbar area and takes ownership of the menu. It
// is built anew each time, so the check marks show the current state.
QMenu *TVQN::createPopupMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *etiquetas = menu->addAction(QStringLiteral("Etiquetas"));
    etiquetas->setCheckable(true);
    etiquetas->setChecked(etiquetas_);
    connect(etiquetas, &QAction::triggered, this, &TVQN::Etiquetas1Click);
    QAction *fondo = menu->addAction(QStringLiteral("Dibujo de fondo"));
    fondo->setCheckable(true);
    fondo->setChecked(dibujoDeFondo_);
    connect(fondo, &QAction::triggered, this, &TVQN::Dibujodefondo1Click);
    menu->addSeparator();
    for (const TBanda &banda : Disposicion().Bandas) {
        QAction *a = menu->addAction(banda.Texto);
        a->setCheckable(true);
        a->setChecked(banda.Visible);
        const QString texto = banda.Texto;
        // The title is copied into the lambda and looked up on click, since the band it came from
        // is a temporary.
        connect(a, &QAction::triggered, this, [this, texto] { // QuitarBanda
            for (QToolBar *barra : {herramientas_, ficheros_})
                if (barra->windowTitle() == texto)
                    barra->setVisible(barra->isHidden());
        });
    }
    return menu;
}

// ---- Menus ----

QAction *TVQN::Opcion(const QString &nombre) const { return opciones_.value(nombre); }

// Gives null for an unknown name, as Opcion does. Callers that use the result directly rely on the
// name being in the menu table.
QMenu *TVQN::Menu(const QString &nombre) const { return menus_.value(nombre); }

TOperacionesFicheros *TVQN::FicheroActivo() const
{
    // currentSubWindow still answers when the program has lost the focus, unlike activeSubWindow.
    // A child whose widget is not a browse window gives null, so callers must test the result.
    QMdiSubWindow *hija = mdi_->currentSubWindow();
    return hija ? dynamic_cast<TOperacionesFicheros *>(hija->widget()) : nullptr;
}

// Works in two steps: first whether the item can do anything at all, then whether the present
// state allows it. An item that needs a company but has no launcher stays disabled even with a
// company open.
bool TVQN::Habilitada(const QString &nombre) const
{
    const TOpcionMenu *o = OpcionMenu(nombre);
    if (!o)
        return false;
    // An item can act if it is handled in this class, opens a submenu or has a registered
    // launcher. For the two backup items that is replaced by whether the backup program was found.
    bool hecha = o->Como == TComoAbre::Propia || !o->Submenu.isEmpty() || bool(Lanzador(nombre));
    if (nombre == QLatin1String("Hacercopiadeseguridad1") ||
        nombre == QLatin1String("Restaurarcopiadeseguridad1"))
        hecha = !programaCopias_.isEmpty();
    if (!hecha)
        return false;
    switch (o->Habilitacion) {
    case THabilitacion::Siempre:
        return true;
    case THabilitacion::Empresa:
        return empresaAbierta_;
    case THabilitacion::EmpresaSinRE:
        return empresaAbierta_ && !empresaEnRE_;
    case THabilitacion::Impresora:
        return hayImpresora_;
    case THabilitacion::Repeticion:
        return repeticion_ != nullptr;
    case THabilitacion::Portapapeles:
        // The state set by RevisaPortapapeles is returned unchanged, so that method must run first
        // for the answer to be current.
        return Opcion(nombre)->isEnabled();
    case THabilitacion::VentanaActiva:
        return mdi_->currentSubWindow() != nullptr;
    case THabilitacion::CuentaActiva: {
        QMdiSubWindow *hija = mdi_->currentSubWindow();
        return hija && VentanasCuenta().contains(hija->widget());
    }
    case THabilitacion::Nunca:
        return false;
    }
    return false;
}

void TVQN::ActualizarMenus()
{
    for (auto it = opciones_.cbegin(); it != opciones_.cend(); ++it) {
        const TOpcionMenu *o = OpcionMenu(it.key());
        // Actions without an entry in the menu table keep the state their own code gave them.
        if (!o)
            continue;
        it.value()->setEnabled(Habilitada(it.key()));
        if (o->Visibilidad == TVisibilidad::Lotes)
            it.value()->setVisible(UsarTrazabilidad);
    }
    // Without the e-mail module its menu and button are hidden.
    bool correo = false;
    // One item of the mail menu with a launcher is enough to show it; separators have no name and
    // are left out.
    for (const TMenuPrincipal &m : MapaMenu())
        if (m.Nombre == QLatin1String("Correo1"))
            for (const TOpcionMenu &o : m.Opciones)
                correo = correo || (!o.Nombre.isEmpty() && Lanzador(o.Nombre));
    Menu(QStringLiteral("Correo1"))->menuAction()->setVisible(correo);
    accionCorreo_->setVisible(correo);
    QMenu *extras = MenuExtras();
    extras->menuAction()->setVisible(!extras->actions().isEmpty());
    // Each file button copies the rule of its menu item, so the two can't disagree.
    for (int i = 0; i < botonesFicheros_.size(); ++i)
        botonesFicheros_[i]->setEnabled(Habilitada(OpcionesFicheros().value(i)));
    // The stamps can be chosen only while a printing function is registered for them.
    for (QAction *a : popupSello_->actions())
        a->setEnabled(bool(EnlacesPrincipal().ImprimirConSello));
}

// Single entry point for the table's menu items, also reached by file buttons and the repeat
// command. Items of the Propia kind are handled here by name; the others go to their launcher in
// the way their kind demands. Anything thrown is shown to the user and goes no further.
void TVQN::AlPulsarOpcion(QAction *item)
{
    const QString nombre = item->objectName();
    const TOpcionMenu *o = OpcionMenu(nombre);
    if (!o)
        return;
    try {
        if (o->Como == TComoAbre::Propia) {
            if (nombre == QLatin1String("Salir1"))
                close();
            else if (nombre == QLatin1String("Repetirlaltimaopcin1"))
                Repetir();
            else if (nombre == QLatin1String("Copiar1")) {
                // The condition is tested again here, because the item's enabled state dates from
                // the last RevisaPortapapeles and may be out of date.
                if (TOperacionesFicheros *f = FicheroActivo(); f && f->PuedeCopiar())
                    f->Copiar();
                RevisaPortapapeles();
            } else if (nombre == QLatin1String("Cortar1")) {
                // Never a delete without the copy that goes before it.
                if (TOperacionesFicheros *f = FicheroActivo(); f && f->PuedeCopiar()) {
                    f->Copiar();
                    f->Borrar(false);
                }
                RevisaPortapapeles();
            } else if (nombre == QLatin1String("Pegar1")) {
                if (TOperacionesFicheros *f = FicheroActivo(); f && f->PuedePegar())
                    f->Pegar(true);
                RevisaPortapapeles();
            } else if (nombre == QLatin1String("Hacercopiadeseguridad1"))
                CopiaDeSeguridad(true);
            else if (nombre == QLatin1String("Restaurarcopiadeseguridad1"))
                CopiaDeSeguridad(false);
            else if (nombre == QLatin1String("Cascada1"))
                mdi_->cascadeSubWindows();
            else if (nombre == QLatin1String("Organizariconos1"))
                OrganizarIconos();
            else if (nombre == QLatin1String("Asistenciaremota1"))
                AbrirURL(QStringLiteral("http://") + DireccionWebFabricante +
                         QStringLiteral("/aremota.php"));
            else if (nombre == QLatin1String("Acercade1"))
                AcercaDe();
            return;
        }
        const TLanzador lanzador = Lanzador(nombre);
        switch (o->Como) {
        case TComoAbre::Ventana:
            if (lanzador.Accion)
                lanzador.Accion(item);
            break;
        case TComoAbre::Dialogo:
            // The subscript creates an empty entry on first use and passes it by reference, so
            // AbrirDialogo stores the new dialog in the table for the next opening.
            if (lanzador.Dialogo)
                AbrirDialogo(dialogos_[nombre], lanzador.Dialogo, item);
            break;
        case TComoAbre::Modal:
            if (lanzador.Dialogo) {
                // Unlike the Dialogo kind, this one is built for each use. The unique_ptr destroys
                // it even when exec throws, whether or not it has this window as parent.
                std::unique_ptr<QDialog> ventana(
                    lanzador.Dialogo(o->PropietarioPrincipal ? this : nullptr));
                ventana->exec();
                ventana.reset();
                if (o->Registra)
                    PonerRepeticion(item);
            }
            break;
        case TComoAbre::Accion:
            // The item becomes the one to repeat only if the launcher reports success and the
            // table asks for it. A modal dialog, in contrast, is recorded however it was closed.
            if (lanzador.Accion && lanzador.Accion(item) && o->Registra)
                PonerRepeticion(item);
            break;
        case TComoAbre::Propia:
            break;
        }
    } catch (...) {
        MostrarFallo();
    }
}

void TVQN::Editar1Click()
{
    QMenu *emergente = Menu(QStringLiteral("MenuEmergente"));
    QMdiSubWindow *hija = mdi_->currentSubWindow();
    emergente->menuAction()->setEnabled(hija != nullptr);
    // clear deletes only actions the submenu owns. Those borrowed from a child's context menu are
    // merely taken out and remain with their owner.
    emergente->clear();
    if (!hija) {
        emergente->setTitle(QStringLiteral("Menú &emergente"));
        return;
    }
    emergente->setTitle(QStringLiteral("Menú &emergente de ") + hija->widget()->windowTitle());
    TOperacionesFicheros *f = FicheroActivo();
    QMenu *contextual = f ? f->MenuContextual() : nullptr;
    if (!contextual)
        return;
    emit contextual->aboutToShow(); // its items update as for a right click
    // The actions are shared rather than copied, so choosing one here runs the same code as in the
    // context menu.
    emergente->addActions(contextual->actions());
}

void TVQN::RevisaPortapapeles()
{
    // Cut and copy need an active browse window that can copy and whose table has a record. Paste
    // needs text on the clipboard and, if a browse window is active, its consent.
    TOperacionesFicheros *f = FicheroActivo();
    const bool registro = f && f->PuedeCopiar() && !f->TablaVacia();
    Opcion(QStringLiteral("Cortar1"))->setEnabled(registro);
    Opcion(QStringLiteral("Copiar1"))->setEnabled(registro);
    Opcion(QStringLiteral("Pegar1"))
        ->setEnabled((!f || f->PuedePegar()) && !QGuiApplication::clipboard()->text().isEmpty());
}

void TVQN::OrganizarIconos()
{
    // The minimised windows in a row along the bottom of the area.
    int x = 0;
    for (QMdiSubWindow *hija : mdi_->subWindowList()) {
        if (!hija->isMinimized())
            continue;
        // Each window sits with its lower edge on the viewport's bottom and starts where the last
        // one ended. Three windows 160 wide land at x 0, 160 and 320; with a height of 30 in a
        // viewport of 600, y is 570.
        hija->move(x, mdi_->viewport()->height() - hija->height());
        x += hija->width();
    }
}

void TVQN::AcercaDe()
{
    TVAcerca acerca(this);
    acerca.exec();
}

void TVQN::OriCopDupClick(int sello)
{
    TOperacionesFicheros *f = FicheroActivo();
    if (!f || f->TablaVacia() || !EnlacesPrincipal().ImprimirConSello)
        return;
    // FicheroActivo returned a window, so there is a current child here and it needs no test.
    QWidget *ventana = mdi_->currentSubWindow()->widget();
    // The document type is read from the first three characters of the window title. Numbers 6 to
    // 9 are printed with the stamp; 5 or 10 does nothing.
    const int numero = NumeroVentana(ventana->windowTitle().left(3));
    if (numero >= 6 && numero <= 9)
        EnlacesPrincipal().ImprimirConSello(ventana, numero, sello);
}

// ---- Repetition ----

void TVQN::PonerRepeticion(QAction *item)
{
    if (!item)
        return;
    // Remembers the action itself, so repeating means triggering it again with whatever state it
    // has then.
    repeticion_ = item;
    const QString s = (QStringLiteral(" (") + QuitarAcelerador(TituloMenuDe(item)) +
                       QStringLiteral(" / ") + QuitarAcelerador(item->text()) + u')')
                          .left(255);
    QAction *repetir = Opcion(QStringLiteral("Repetirlaltimaopcin1"));
    repetir->setText(QStringLiteral("&Repetir la última opción") + s);
    repetir->setEnabled(true);
    repetir_->setToolTip(QStringLiteral("Repetir") + s);
    repetir_->setEnabled(true);
}

void TVQN::QuitarRepeticion()
{
    repeticion_ = nullptr;
    QAction *repetir = Opcion(QStringLiteral("Repetirlaltimaopcin1"));
    repetir->setText(QStringLiteral("&Repetir la última opción"));
    repetir->setEnabled(false);
    repetir_->setToolTip(QStringLiteral("Repetir"));
    repetir_->setEnabled(false);
}

void TVQN::Repetir()
{
    if (!repeticion_) {
        QuitarRepeticion();
        return;
    }
    ActualizarMenus(); // the item's state as it stands now
    // An item that can no longer be used, for example because its window is gone, is forgotten, so
    // the repeat command does not stay enabled for something it can't do.
    if (repeticion_->isEnabled())
        repeticion_->trigger();
    else
        QuitarRepeticion();
}

void TVQN::RepetirEnArticulos(int pagina)
{
    // Turns a page number into the matching listing item, so that the repeat command leads back to
    // that page. A number outside the list changes nothing.
    if (pagina >= 0 && pagina < OpcionesListadosArticulos().size())
        PonerRepeticion(Opcion(OpcionesListadosArticulos()[pagina]));
}

void TVQN::AbrirDialogo(QPointer<QDialog> &variable, const TFabricaDialogo &fabrica,
                        QObject *sender)
{
    // The dialog is created once and kept, so it holds its contents between openings. The QPointer
    // turns null if the dialog is destroyed elsewhere, and it is then built again.
    if (!variable)
        variable = fabrica(this);
    variable->exec();
    // The item is recorded after the dialog closes, whatever the user answered. A caller that is
    // not an action gets the error at that point, not before the dialog opens.
    if (auto *item = qobject_cast<QAction *>(sender))
        PonerRepeticion(item);
    else
        MostrarError(QStringLiteral("El llamador no es TMenuItem"));
}

bool TVQN::AbrirDialogoPreparado(const QString &item,
                                 const std::function<void(QDialog *)> &preparar)
{
    // Opens the same stored dialog as the menu item would, but lets the caller set it up first.
    // False means that no dialog is registered under that name and nothing was opened.
    const TLanzador lanzador = Lanzador(item);
    if (!lanzador.Dialogo)
        return false;
    QPointer<QDialog> &variable = dialogos_[item];
    if (!variable)
        variable = lanzador.Dialogo(this);
    // Runs at each opening, on a reused dialog as well as on a new one, and before exec takes
    // over.
    if (preparar)
        preparar(variable);
    variable->exec();
    if (QAction *opcion = Opcion(item))
        PonerRepeticion(opcion);
    return true;
}

// ---- Company and activity ----

void TVQN::PrimeraEmpresaAbierta()
{
    // The flag must be set before ActualizarMenus, which reads it for the items that need a
    // company.
    empresaAbierta_ = true;
    if (TExtras *extras = TExtras::Instancia())
        extras->HabilitarOpcionesEmpresa();
    ActualizarMenus();
}

void TVQN::FijarEmpresaEnRE(bool enRE)
{
    empresaEnRE_ = enRE;
    ActualizarMenus();
}

void TVQN::ConstruirActividades(const QStringList &nombres)
{
    QMenu *ventana = Menu(QStringLiteral("Ventana1"));
    // The old items leave the name table before they are deleted, since ActualizarMenus walks that
    // table and would meet dangling pointers.
    for (QAction *a : opcionesActividad_) {
        opciones_.remove(a->objectName());
        ventana->removeAction(a);
        delete a;
    }
    opcionesActividad_.clear();
    // Removing and adding tabs changes the current one, and each change would otherwise call
    // SeleccionarActividad in the middle of the rebuild.
    const QSignalBlocker bloqueo(pestanas_);
    while (pestanas_->count() > 0)
        pestanas_->removeTab(0);
    // A QActionGroup is exclusive by default, so checking one activity unchecks the previous one.
    auto *grupo = new QActionGroup(ventana);
    for (int i = 0; i < nombres.size(); ++i) {
        pestanas_->addTab(nombres[i]);
        // "&2. Actividad Taller", Alt+2: MenuActividadClick
        QAction *a =
            ventana->addAction(QStringLiteral("&%1. Actividad %2").arg(i + 1).arg(nombres[i]));
        // Activities count from 0 inside and from 1 for the user: index 1 gets the name Actividad2
        // and the shortcut Alt+2.
        a->setShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + i)));
        a->setObjectName(QStringLiteral("Actividad%1").arg(i + 1));
        a->setCheckable(true);
        a->setData(i);
        grupo->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { SeleccionarActividad(i); });
        opcionesActividad_.append(a);
        opciones_.insert(a->objectName(), a);
    }
    pestanas_->setVisible(!nombres.isEmpty());
    // The current activity may lie outside the new list, and then no menu item is checked.
    // setChecked emits toggled but not triggered, so marking the item does not start a change of
    // activity.
    if (ActividadActual >= 0 && ActividadActual < nombres.size()) {
        pestanas_->setCurrentIndex(ActividadActual);
        opcionesActividad_[ActividadActual]->setChecked(true);
    }
}

void TVQN::SeleccionarActividad(int indice)
{
    // Kept so that a failed change can be undone, because CambiarActividad sets the new number
    // before it prepares the tables.
    const int anterior = ActividadActual;
    try {
        CambiarActividad(indice);
    } catch (...) {
        // The new activity's tables could not be made: stay on the previous one.
        ActividadActual = anterior;
        // The digit is one above the index, as a character: activity 2 has '3'. Both globals must
        // go back together.
        DigitoActividad = QChar(u'1' + anterior);
        MostrarFallo();
    }
    // The tab and the menu item are set from ActividadActual, which after a failure is the old
    // activity, so a tab the user clicked jumps back. Without the blocker, moving it would call
    // this method again.
    const QSignalBlocker bloqueo(pestanas_);
    if (ActividadActual < pestanas_->count())
        pestanas_->setCurrentIndex(ActividadActual);
    if (ActividadActual < opcionesActividad_.size())
        opcionesActividad_[ActividadActual]->setChecked(true);
}

void TVQN::CambiarActividad(int indice)
{
    // Choosing the current activity again costs nothing and leaves dialogs and windows as they
    // are.
    if (indice == ActividadActual)
        return;
    const TCursorEspera espera;
    // The printers are reset while the old activity is still current and notified once everything
    // has moved to the new one, but only if formats differ by activity.
    if (FormatosPorActividad)
        ReiniciarImpresores();
    // PrepararTablasActividad is given no activity number, so both globals are set before it. If
    // it throws, the dialogs have not been emptied nor the windows moved yet.
    ActividadActual = indice;
    DigitoActividad = QChar(u'1' + indice);
    if (DM1)
        DM1->PrepararTablasActividad(false);
    VaciarDialogos();
    ReubicarVentanasActividad();
    if (FormatosPorActividad)
        NotificarImpresores();
}

void TVQN::VaciarDialogos()
{
    // The dialogs are known here only by item name. One that was never opened, or was destroyed,
    // gives null, and one without an invokable Vaciar() is passed over.
    for (const char *nombre : {"ConAlb1", "ConPre1", "ConPed1", "ConVen1", "ListRec1"}) {
        QDialog *d = dialogos_.value(QString::fromLatin1(nombre));
        if (d && d->metaObject()->indexOfMethod("Vaciar()") >= 0)
            QMetaObject::invokeMethod(d, "Vaciar", Qt::DirectConnection);
    }
    BorrarSeries();
}

namespace {

// Calls a method by name on those of the listed dialogs that exist and offer it, so this class
// needs none of their headers.
void InvocarEnEtiquetas(const QHash<QString, QPointer<QDialog>> &dialogos, const char *metodo)
{
    // The receipts window keeps a receipt format as the label dialogs keep theirs.
    for (const char *nombre : {"EtiCorN1", "EtiArt1", "ListRec1"}) {
        QDialog *d = dialogos.value(QString::fromLatin1(nombre));
        // indexOfMethod wants the full signature, such as "Limpiar()", while invokeMethod takes
        // the bare name; hence the parentheses added here.
        if (d && d->metaObject()->indexOfMethod(QByteArray(metodo) + "()") >= 0)
            QMetaObject::invokeMethod(d, metodo, Qt::DirectConnection);
    }
}

} // namespace

void TVQN::LimpiarEtiquetas() { InvocarEnEtiquetas(dialogos_, "Limpiar"); }

void TVQN::ReiniciarFormatosEtiquetas() { InvocarEnEtiquetas(dialogos_, "ReiniciarFormato"); }

void TVQN::ReubicarVentanasActividad()
{
    // Children that are not browse windows have nothing tied to the activity here and are skipped.
    for (QMdiSubWindow *hija : mdi_->subWindowList())
        if (auto *f = dynamic_cast<TOperacionesFicheros *>(hija->widget()))
            f->ReubicarActividad();
}

void TVQN::AjustarMenus()
{
    QAction *tyc = Opcion(QStringLiteral("CrpTYC1"));
    // The item needs sizes or colours in use and the program running as server.
    const bool visible = UsarTallasOColores && EsServidor();
    tyc->setVisible(visible);
    // The three pieces give "tallas", "colores" or "tallas y colores"; the joining word appears
    // only when both are in use.
    if (visible)
        tyc->setText(
            text::format(u"Personalizar códigos de barras con %s%s%s...",
                         {ElegirTexto(UsarTallas, QStringLiteral("tallas"), QString()),
                          ElegirTexto(UsarTallas && UsarColores, QStringLiteral(" y "), QString()),
                          ElegirTexto(UsarColores, QStringLiteral("colores"), QString())}));
    for (const char *nombre : {"TrzLot1", "CadLot1"})
        Opcion(QString::fromLatin1(nombre))->setVisible(UsarTrazabilidad);
}

// ---- Notifications ----

void TVQN::FijarSerie(int tipo, const QString &serie) { EnviarSerie(tipo, serie); }

void TVQN::AvisarFormato(int impresor) { emit Aplicacion().formatoCambiado(impresor); }

// ---- Launchers ----

void TVQN::BuscarSumavel()
{
    // Cleared first, so a search that finds nothing hides the item and its button even if an
    // earlier one had succeeded.
    rutaSumavel_.clear();
    const QString carpeta = DirectorioRegistrado(ClaveSumavel);
    if (!carpeta.isEmpty()) {
        const QString ruta = BuscarFichero(carpeta, QStringLiteral("Sumavel"));
        if (!ruta.isEmpty() && QFileInfo(ruta).isExecutable())
            rutaSumavel_ = ruta;
    }
    sumavel_->setVisible(!rutaSumavel_.isEmpty());
    botonSumavel_->setVisible(!rutaSumavel_.isEmpty());
    menuBar()->update();
}

void TVQN::CopiaDeSeguridad(bool hacer)
{
    if (!EsServidor()) {
        MostrarAviso(QStringLiteral("Las copias de seguridad deben hacerse/restaurarse en el "
                                    "SERVIDOR."));
        return;
    }
    // Without an open company the code comes from the function registered for the active window,
    // if there is one. It may remain empty, and the question and the arguments then leave the
    // company out.
    QString codigo = EmpresaCodigo;
    if (codigo.isEmpty() && EnlacesPrincipal().EmpresaDeVentana)
        codigo = EnlacesPrincipal().EmpresaDeVentana();
    const QString deEmpresa =
        codigo.isEmpty() ? QString() : text::format(u" de la empresa %s", {codigo});
    if (!ConfirmarFmt(QStringLiteral("¿Desea %s una copia de seguridad%s?\r\r(Si responde "
                                     "\"Sí\" %s se cerrará y se abrirá el programa de Copias de "
                                     "Seguridad.)"),
                      {hacer ? QStringLiteral("realizar") : QStringLiteral("restaurar"), deEmpresa,
                       NombreProducto}))
        return;
    // The first argument says what to do, h to make a copy and r to restore one, and the company
    // code follows if known. For company 001 a copy is started with "h" and "001".
    QStringList argumentos = {hacer ? QStringLiteral("h") : QStringLiteral("r")};
    if (!codigo.isEmpty())
        argumentos.append(codigo);
    // The other program is started before this one closes, so a failure leaves the user in a
    // working program. It is started detached so that it survives this program's exit.
    if (programaCopias_.isEmpty() || !QProcess::startDetached(programaCopias_, argumentos)) {
        MostrarErrorFmt(QStringLiteral("Se produjo un error al intentar abrir el programa de "
                                       "Copias de Seguridad.\r\rPuede usted intentar abrir el "
                                       "programa manualmente desde el menú de %s > Copias de "
                                       "Seguridad."),
                        {NombreProducto});
        return;
    }
    // Goes through closeEvent, so the layout is saved and the child windows are deleted as in a
    // normal exit.
    close();
}

// ---- Events ----

bool TVQN::eventFilter(QObject *objeto, QEvent *evento)
{
    // Tooltips are drawn here so that their background can follow the currency. Widgets without a
    // tooltip and those in the status bar keep Qt's own handling.
    if (evento->type() == QEvent::ToolTip && objeto->isWidgetType()) {
        auto *w = static_cast<QWidget *>(objeto);
        const QString texto = w->toolTip();
        if (!texto.isEmpty() && !EnBarraDeEstado(w)) {
            // Taken once, at the first tooltip, before a colour has been set here. Each tooltip
            // starts from it, so the colour of one hint does not carry over to the next.
            static const QPalette normal = QToolTip::palette();
            QPalette paleta = normal;
            if (const std::optional<TColor> color = ColorSugerencia(texto))
                paleta.setColor(QPalette::ToolTipBase, QColorDe(*color, normal));
            QToolTip::setPalette(paleta);
            auto *ayuda = static_cast<QHelpEvent *>(evento);
            // Shown 19 pixels below the pointer, clear of the cursor.
            QToolTip::showText(ayuda->globalPos() + QPoint(0, 19), texto, w);
            return true;
        }
    }
    // Drags over the main toolbar's buttons go to the active browse window.
    const int indice = botones_.indexOf(qobject_cast<QToolButton *>(objeto));
    // Objects that are not tool buttons cast to null, which is not in the list, so they give -1
    // and pass through.
    if (indice >= 0) {
        TOperacionesFicheros *f = FicheroActivo();
        switch (evento->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // One cast serves both cases, because QDragEnterEvent derives from QDragMoveEvent.
            auto *arrastre = static_cast<QDragMoveEvent *>(evento);
            if (f && f->AceptaArrastre(arrastre->mimeData(), indice))
                arrastre->acceptProposedAction();
            else
                arrastre->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *suelta = static_cast<QDropEvent *>(evento);
            // The window is asked again at the drop, with the same data and button index as during
            // the drag.
            if (f && f->AceptaArrastre(suelta->mimeData(), indice)) {
                suelta->acceptProposedAction();
                try {
                    f->SoltarEnBoton(suelta->mimeData(), indice);
                } catch (...) {
                    MostrarFallo();
                }
            }
            // The event is consumed even when the drop was refused, so the button itself never
            // handles it.
            return true;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(objeto, evento);
}

void TVQN::closeEvent(QCloseEvent *evento)
{
    // Company settings and layout are saved first, while the child windows and toolbars still
    // exist. Errors in saving the layout are shown but do not keep the program open.
    GuardarEmpresaIni();
    if (!FicheroIni.isEmpty()) {
        text::IniFile ini(FicheroIni);
        if (!ini.errorString().isEmpty()) {
            MostrarError(ini.errorString());
        } else {
            if (!EmpresaCodigo.isEmpty())
                ini.eraseSection(QStringLiteral("Ficheros"));
            // Must come while the bars are still on screen, since only then does Disposicion
            // report measured widths.
            EscribirDisposicionBandas(ini, Disposicion());
            if (!ini.updateFile())
                MostrarError(ini.errorString());
        }
    }
    const QList<QMdiSubWindow *> hijas = mdi_->subWindowList(QMdiArea::CreationOrder);
    // The newest window goes first: with A, B and C opened in that order, C is deleted, then B,
    // then A. The loop runs over a copy of the list, which the deletions do not alter.
    for (auto it = hijas.crbegin(); it != hijas.crend(); ++it)
        delete *it;
    // Mail goes out last, after the child windows have been destroyed, and only if the option is
    // on and a sending function is registered.
    if (EnviarAlSalir && EnlacesPrincipal().EnviarCorreoAlSalir)
        EnlacesPrincipal().EnviarCorreoAlSalir();
    evento->accept();
}
