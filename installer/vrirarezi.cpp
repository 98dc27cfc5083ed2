/*
 * Runs the installer's wizard, a dialog whose pages are named widgets of a stack that
 * BtnSiguienteClick and BtnAnteriorClick move through. Arrancar must follow the constructor: it
 * detects what is installed, fills the controls and picks the first page. The choices stay in the
 * controls until PrepararResumen fixes the mode and BtnRirareziClick builds a request, which runs
 * on its own thread; progress returns as queued calls and FinEjecucion reports the result.
 * Uninstalling runs on the window's thread instead. In closeEvent, ejecutando_ and terminado_
 * decide whether the window may close and whether it asks first.
 */
#include "installer/vrirarezi.h"

#include "core/errores.h"
#include "core/labelhtml.h"
#include "core/mensajes.h"
#include "core/serviciosventanas.h"
#include "core/version.h"
#include "installer/actualizaciondatos.h"
#include "installer/archivos.h"
#include "installer/desinstalacion.h"
#include "installer/ejecucion.h"
#include "installer/raizdatos.h"
#include "installer/restructurando.h"
#include "platform/db/error.h"
#include "platform/text/inifile.h"
#include "platform/text/numformat.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>
#include <unistd.h>

namespace {

const QString kProducto = QStringLiteral("Zidividir 5");
const QString kEjemploVivoveroz = QStringLiteral("Quantoria (Quantoria 2.xx, 3.00 o 4.00)");

// Two decimals with a decimal comma, in units of 1048576 bytes: 1572864 gives "1,50 MB".
QString MB(qint64 bytes)
{
    return QString::number(double(bytes) / 1048576.0, 'f', 2).replace(u'.', u',') +
           QStringLiteral(" MB");
}

// The form in which folders are shown and compared here, so that "/opt/" and "/opt" count as the
// same folder; the bare root stays "/".
QString SinBarra(const QString &carpeta) { return NormalizarCarpeta(carpeta, false); }

// The name becomes the object name, by which findChild can reach a label that has no field of its
// own, as Arrancar does with Label8_1.
QLabel *Etiqueta(const QString &nombre, const QString &texto, QWidget *padre, bool ajustar = true)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    l->setWordWrap(ajustar);
    return l;
}

QLabel *Titulo(const QString &nombre, const QString &texto, QWidget *padre)
{
    QLabel *l = Etiqueta(nombre, texto, padre);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    l->setFont(f);
    return l;
}

// Works on a copy of the label's own font, so size and family stay as they were. EmpezarEtapa and
// TerminarEtapa use it to mark the stage in progress.
void Negrita(QLabel *l, bool negrita)
{
    QFont f = l->font();
    f.setBold(negrita);
    l->setFont(f);
}

} // namespace

// Takes text in the form of the mounts table, where the fields are device, mount point and type. A
// line "//srv/datos /mnt/datos cifs rw 0 0" gives "/mnt/datos"; a line with fewer than three
// fields, such as the empty one at the end, or with a type not listed in kTipos is skipped. The
// result keeps the table's order without duplicates.
QStringList UnidadesDeRed(const QByteArray &tabla)
{
    static const QList<QByteArray> kTipos = {"cifs", "smb3", "nfs", "nfs4"};
    QStringList puntos;
    for (const QByteArray &linea : tabla.split('\n')) {
        const QList<QByteArray> campos = linea.simplified().split(' ');
        if (campos.size() < 3 || !kTipos.contains(campos[2]))
            continue;
        // The table writes blanks and tabs in paths as octal escapes.
        QByteArray punto = campos[1];
        // The backslash is decoded last. Done first, the text "\134040" would become "\040" and
        // then wrongly a blank, instead of the four characters that it stands for.
        punto.replace("\\040", " ").replace("\\011", "\t").replace("\\134", "\\");
        const QString ruta = QFile::decodeName(punto);
        if (!puntos.contains(ruta))
            puntos << ruta;
    }
    return puntos;
}

// Collects what the dialog needs to know of the running program, so that the dialog itself takes
// it as a parameter. The effective user decides the layout: root gets the system's and other users
// get their own.
TEntornoRirarezi EntornoRirarezi()
{
    TEntornoRirarezi e;
    e.disposicion = ::geteuid() == 0 ? DisposicionSistema() : DisposicionUsuario();
    e.programa = QCoreApplication::applicationFilePath();
    e.origen = QCoreApplication::applicationDirPath() + u'/';
    const TVersion v = VersionPrograma();
    e.version = {v.Mayor, v.Menor, v.Revision, 0};
    // A function and not a list, so the mounts are read again each time LlenarTree asks and a
    // share mounted while the wizard is open can appear. An unreadable table gives no units.
    e.unidadesRed = [] {
        QFile f(QStringLiteral("/proc/self/mounts"));
        return f.open(QIODevice::ReadOnly) ? UnidadesDeRed(f.readAll()) : QStringList();
    };
    return e;
}

// The installation on its own thread, and what it left for the window.
struct TVRirarezi::Ejecucion {
    // Owned by the window: the destructor of TVRirarezi waits for it and deletes it.
    QThread *hilo = nullptr;
    // Written by the thread and read in FinEjecucion, after the thread has finished, so it needs
    // no lock. It keeps its initial value when the run throws.
    TResultadoActualizacion resultado;
    // Null when the run ended without an exception.
    std::exception_ptr error;
};

// Builds the pages but chooses none and detects nothing: that is left to Arrancar, which can
// refuse to go on.
TVRirarezi::TVRirarezi(const TEntornoRirarezi &entorno, QWidget *parent)
        : QDialog(parent), entorno_(entorno)
{
    setObjectName(QStringLiteral("VRirarezi"));
    CrearPaginas();
}

// The running thread writes into ejecucion_ and its notices hold a pointer to this window, so both
// must outlive it: the destructor blocks until the run ends before anything is freed.
TVRirarezi::~TVRirarezi()
{
    if (ejecucion_ && ejecucion_->hilo) {
        ejecucion_->hilo->wait();
        delete ejecucion_->hilo;
    }
}

// The object name is the page's identity: MostrarPagina and PaginaActual work with it, so the
// order in which pages are added carries no meaning. Needs Notebook1 to exist.
QWidget *TVRirarezi::Pagina(const QString &nombre)
{
    auto *p = new QWidget(Notebook1);
    p->setObjectName(nombre);
    Notebook1->addWidget(p);
    return p;
}

// Creates the pages once, with the texts that do not depend on the computer. Labels created empty
// here are filled by Arrancar or on arrival at their page. The variables p and v are reused from
// page to page, so a widget must be added before the next page begins.
void TVRirarezi::CrearPaginas()
{
    auto *caja = new QVBoxLayout(this);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    caja->addWidget(Notebook1, 1);

    // ---- Inst1 ----
    QWidget *p = Pagina(QStringLiteral("Inst1"));
    auto *v = new QVBoxLayout(p);
    Titulo1 =
        Titulo(QStringLiteral("Titulo1"), QStringLiteral("Instalación de %1").arg(kProducto), p);
    v->addWidget(Titulo1);
    v->addWidget(
        Etiqueta(QStringLiteral("Label1_1"),
                 QStringLiteral("Bienvenido al programa de instalación de %1.").arg(kProducto), p));
    v->addWidget(Etiqueta(QStringLiteral("Label1_2"),
                          QStringLiteral("Este asistente le guiará en la instalación de %1 en este "
                                         "ordenador. Pulse \"Siguiente\" para continuar.")
                              .arg(kProducto),
                          p));
    Label1_3 = Etiqueta(QStringLiteral("Label1_3"), QString(), p);
    Label1_4 = Etiqueta(QStringLiteral("Label1_4"), QString(), p);
    v->addWidget(Label1_3);
    v->addWidget(Label1_4);
    auto *red = new QGroupBox(QStringLiteral("Red"), p);
    red->setObjectName(QStringLiteral("Notebook2"));
    auto *vr = new QVBoxLayout(red);
    vr->addWidget(Etiqueta(QStringLiteral("LabelR_1"),
                           QStringLiteral("%1 se instala en red: un SERVIDOR guarda los datos de "
                                          "todas las empresas y cada PUESTO trabaja con ellos.")
                               .arg(kProducto),
                           red));
    vr->addWidget(Etiqueta(QStringLiteral("LabelR_2"),
                           QStringLiteral("Instale primero %1 en el servidor y después en cada "
                                          "puesto de trabajo.")
                               .arg(kProducto),
                           red));
    vr->addWidget(Etiqueta(
        QStringLiteral("LabelR_3"),
        QStringLiteral("Todos los puestos deben cerrar %1 mientras se instala.").arg(kProducto),
        red));
    v->addWidget(red);
    v->addStretch(1);

    // ---- Reinst1 ----
    p = Pagina(QStringLiteral("Reinst1"));
    v = new QVBoxLayout(p);
    v->addWidget(
        Titulo(QStringLiteral("Titulo2"), QStringLiteral("Reinstalación de %1").arg(kProducto), p));
    Label2_1 = Etiqueta(QStringLiteral("Label2_1"), QString(), p);
    Label2_2 = Etiqueta(QStringLiteral("Label2_2"), QString(), p);
    Negrita(Label2_2, true);
    v->addWidget(Label2_1);
    v->addWidget(Label2_2);
    v->addWidget(Etiqueta(QStringLiteral("Label2_3"),
                          QStringLiteral("Si continúa, %1 se instalará de nuevo en esa carpeta; "
                                         "los datos de las empresas se conservan.")
                              .arg(kProducto),
                          p));
    Label2_5 = Etiqueta(
        QStringLiteral("Label2_5"),
        QStringLiteral("<a href=\"#\">Haga clic aquí si lo que quiere es desinstalar %1</a>")
            .arg(kProducto),
        p);
    // A click on the link only switches this same window to the uninstall page, after a
    // confirmation.
    connect(Label2_5, &QLabel::linkActivated, this, [this] { Label2_5Click(); });
    v->addWidget(Label2_5);
    v->addStretch(1);

    // ---- Leame ----
    p = Pagina(QStringLiteral("Leame"));
    v = new QVBoxLayout(p);
    v->addWidget(Titulo(QStringLiteral("TituloLeame"),
                        QStringLiteral("Contrato de licencia de %1").arg(kProducto), p));
    MemoLeame = new QPlainTextEdit(p);
    MemoLeame->setObjectName(QStringLiteral("MemoLeame"));
    MemoLeame->setReadOnly(true);
    v->addWidget(MemoLeame, 1);
    LabelL_2 = Etiqueta(QStringLiteral("LabelL_2"),
                        QStringLiteral("Si usted pulsa el botón \"Siguiente\" se entiende que "
                                       "ACEPTA los términos expuestos en el presente CONTRATO."),
                        p);
    Negrita(LabelL_2, true);
    // The blinking label keeps its room while hidden.
    QSizePolicy politica = LabelL_2->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    LabelL_2->setSizePolicy(politica);
    v->addWidget(LabelL_2);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(800);
    connect(Timer1, &QTimer::timeout, this, &TVRirarezi::Timer1Timer);

    // ---- Inst2 ----
    p = Pagina(QStringLiteral("Inst2"));
    v = new QVBoxLayout(p);
    v->addWidget(
        Titulo(QStringLiteral("Titulo4"), QStringLiteral("Carpeta de %1").arg(kProducto), p));
    v->addWidget(Etiqueta(
        QStringLiteral("Label4_1"),
        QStringLiteral("Escoja la carpeta raíz donde se instalará %1:").arg(kProducto), p));
    ComboDir = new QComboBox(p);
    ComboDir->setObjectName(QStringLiteral("ComboDir"));
    // Connected while the combo is still empty, so ComboDirChange cannot run before TreeView1 has
    // the top item that it writes to.
    connect(ComboDir, &QComboBox::currentTextChanged, this, &TVRirarezi::ComboDirChange);
    v->addWidget(ComboDir);
    Label4_8 = Etiqueta(QStringLiteral("Label4_8"), QString(), p);
    Label4_8->hide();
    v->addWidget(Label4_8);
    v->addWidget(
        Etiqueta(QStringLiteral("Label4_3"),
                 QStringLiteral("Se crearán las siguientes carpetas para %1:").arg(kProducto), p));
    TreeView1 = new QTreeWidget(p);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setSelectionMode(QAbstractItemView::NoSelection);
    // The tree is just a picture of the folders to be made: expandAll opens it and the user cannot
    // fold it. Its top item shows the chosen root, which ComboDirChange writes in place of "<?>".
    TreeView1->setItemsExpandable(false);
    {
        auto *raiz = new QTreeWidgetItem(TreeView1, {QStringLiteral("<?>")});
        auto *fabricante = new QTreeWidgetItem(raiz, {QStringLiteral("Verozera")});
        for (const char *c : {"QN5", "Dorizev", "Maquet", "AEAT", "Extras"})
            new QTreeWidgetItem(fabricante, {QLatin1String(c)});
        TreeView1->expandAll();
    }
    v->addWidget(TreeView1, 1);

    // ---- Inst3 ----
    p = Pagina(QStringLiteral("Inst3"));
    v = new QVBoxLayout(p);
    v->addWidget(Titulo(QStringLiteral("Titulo3"),
                        QStringLiteral("Modo de instalación de %1").arg(kProducto), p));
    v->addWidget(
        Etiqueta(QStringLiteral("Label3_1"),
                 QStringLiteral("Indique si este ordenador será el SERVIDOR de %1 (guarda los "
                                "datos) o un PUESTO de la red local.")
                     .arg(kProducto),
                 p));
    // The two radio buttons share a parent, so Qt makes them exclusive. Neither is ticked in a
    // first installation, which keeps "Siguiente" disabled on this page until the user picks one.
    CheckServidor = new QRadioButton(QStringLiteral("S&ervidor"), p);
    CheckServidor->setObjectName(QStringLiteral("CheckServidor"));
    CheckPuesto = new QRadioButton(QStringLiteral("&Puesto"), p);
    CheckPuesto->setObjectName(QStringLiteral("CheckPuesto"));
    v->addWidget(CheckServidor);
    v->addWidget(CheckPuesto);
    for (QRadioButton *b : {CheckServidor, CheckPuesto})
        connect(b, &QRadioButton::toggled, this, &TVRirarezi::CheckServidorClick);
    LabelR2_4 = Etiqueta(QStringLiteral("LabelR2_4"),
                         QStringLiteral("Recuerde que para poder instalar un PUESTO es necesario "
                                        "haber instalado anteriormente el SERVIDOR en otro "
                                        "ordenador de la red local."),
                         p);
    LabelR2_4->hide();
    v->addWidget(LabelR2_4);
    v->addStretch(1);

    // ---- Inst4 ----
    p = Pagina(QStringLiteral("Inst4"));
    v = new QVBoxLayout(p);
    Label5_1 = Titulo(QStringLiteral("Label5_1"), QString(), p);
    v->addWidget(Label5_1);
    Label5_2 = Etiqueta(QStringLiteral("Label5_2"), QString(), p);
    v->addWidget(Label5_2);
    Tree = new QTreeWidget(p);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    // Subfolders are read when a node is opened, not when the tree is filled, so showing the page
    // does not walk the disk.
    connect(Tree, &QTreeWidget::itemExpanded, this, &TVRirarezi::ExpandirTree);
    connect(Tree, &QTreeWidget::currentItemChanged, this, &TVRirarezi::TreeDirChange);
    v->addWidget(Tree, 1);
    EditCarpeta = new QLineEdit(p);
    EditCarpeta->setObjectName(QStringLiteral("EditCarpeta"));
    // Makes the "&" shortcut in the label's text move the focus to the folder's edit box.
    Label5_2->setBuddy(EditCarpeta);
    connect(EditCarpeta, &QLineEdit::textChanged, this, &TVRirarezi::CarpetaChange);
    v->addWidget(EditCarpeta);

    // ---- InstModulos ----
    p = Pagina(QStringLiteral("InstModulos"));
    v = new QVBoxLayout(p);
    v->addWidget(Titulo(QStringLiteral("Titulo5"), QStringLiteral("Módulos que se instalarán"), p));
    auto *rejilla = new QGridLayout;
    // Adds one module's row: check box, size and information button. The button's field is passed
    // by reference because it is created here, and etiqueta is the number that Image1Click uses to
    // choose its text. Captures by reference are fine, as the lambda is used only while the pages
    // are built.
    auto fila = [&](int n, QCheckBox *caja, QLabel *tamano, QToolButton *&imagen, int etiqueta) {
        rejilla->addWidget(caja, n, 0);
        rejilla->addWidget(tamano, n, 1, Qt::AlignRight);
        imagen = new QToolButton(p);
        imagen->setObjectName(QStringLiteral("Image%1").arg(etiqueta == 0 ? 1 : etiqueta + 2));
        imagen->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
        imagen->setAutoRaise(true);
        connect(imagen, &QToolButton::clicked, this, [this, etiqueta] { Image1Click(etiqueta); });
        rejilla->addWidget(imagen, n, 2);
        // Listens to clicked and not to a state change, so ticking the box from code, as
        // CLBHaciendaClickCheck does with CheckHacienda, does not come back here and start a loop.
        connect(caja, &QCheckBox::clicked, this, [this, caja] { CheckProgramaClick(caja); });
    };
    CheckPrograma = new QCheckBox(QStringLiteral("&%1").arg(kProducto), p);
    CheckPrograma->setObjectName(QStringLiteral("CheckPrograma"));
    LPrograma = Etiqueta(QStringLiteral("LPrograma"), QString(), p, false);
    fila(0, CheckPrograma, LPrograma, Image1, 0);
    CheckDorizev = new QCheckBox(QStringLiteral("Administrador de &Correo-e"), p);
    CheckDorizev->setObjectName(QStringLiteral("CheckDorizev"));
    LDorizev = Etiqueta(QStringLiteral("LDorizev"), QString(), p, false);
    fila(1, CheckDorizev, LDorizev, Image3, 2);
    CheckHacienda = new QCheckBox(QStringLiteral("Zareroz de &Hacienda"), p);
    CheckHacienda->setObjectName(QStringLiteral("CheckHacienda"));
    // The middle state shows that some, but not all, of the models in CLBHacienda are ticked.
    CheckHacienda->setTristate(true);
    LHacienda = Etiqueta(QStringLiteral("LHacienda"), QString(), p, false);
    fila(2, CheckHacienda, LHacienda, Image4, 3);
    CLBHacienda = new QListWidget(p);
    CLBHacienda->setObjectName(QStringLiteral("CLBHacienda"));
    // The order is fixed: row i of this list is element i of ItemsHacienda() and of
    // detectada_.hacienda. Adding or moving a row means changing those arrays as well.
    for (const char *m :
         {"Mod. 111/115/130/303/340", "Mod. 190", "Mod. 180", "Mod. 390", "Mod. 347"}) {
        auto *item = new QListWidgetItem(QString::fromUtf8(m), CLBHacienda);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    CLBHacienda->setMaximumHeight(CLBHacienda->sizeHintForRow(0) * 5 +
                                  2 * CLBHacienda->frameWidth() + 4);
    // Connected after the rows are made, so building them sends nothing. suprimirHacienda_
    // silences the handler while code changes several rows in a row.
    connect(CLBHacienda, &QListWidget::itemChanged, this, [this] {
        if (!suprimirHacienda_)
            CLBHaciendaClickCheck();
    });
    rejilla->addWidget(CLBHacienda, 3, 0, 1, 2);
    v->addLayout(rejilla);
    // The check box, size and button share one panel, so the whole row can be hidden at once when
    // the computer is a PUESTO.
    PanelT = new QWidget(p);
    PanelT->setObjectName(QStringLiteral("PanelT"));
    auto *t = new QHBoxLayout(PanelT);
    t->setContentsMargins(0, 0, 0, 0);
    CheckVivoveroz = new QCheckBox(QStringLiteral("Programa &Vivoveroz"), PanelT);
    CheckVivoveroz->setObjectName(QStringLiteral("CheckVivoveroz"));
    LVivoveroz = Etiqueta(QStringLiteral("LVivoveroz"), QString(), PanelT, false);
    t->addWidget(CheckVivoveroz, 1);
    t->addWidget(LVivoveroz);
    Image6 = new QToolButton(PanelT);
    Image6->setObjectName(QStringLiteral("Image6"));
    Image6->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    Image6->setAutoRaise(true);
    connect(Image6, &QToolButton::clicked, this, [this] { Image1Click(4); });
    connect(CheckVivoveroz, &QCheckBox::clicked, this,
            [this] { CheckProgramaClick(CheckVivoveroz); });
    t->addWidget(Image6);
    v->addWidget(PanelT);
    v->addStretch(1);

    // ---- Inst6 ----
    p = Pagina(QStringLiteral("Inst6"));
    v = new QVBoxLayout(p);
    Titulo8 = Titulo(QStringLiteral("Titulo8"), QString(), p);
    v->addWidget(Titulo8);
    // Has no field: Arrancar finds this label by its name, so the two must agree.
    v->addWidget(Etiqueta(QStringLiteral("Label8_1"), QString(), p));
    Resumen = new QPlainTextEdit(p);
    Resumen->setObjectName(QStringLiteral("Resumen"));
    Resumen->setReadOnly(true);
    v->addWidget(Resumen, 1);
    BtnRirarezi = new QPushButton(QStringLiteral("&Rirarezi"), p);
    BtnRirarezi->setObjectName(QStringLiteral("BtnRirarezi"));
    connect(BtnRirarezi, &QPushButton::clicked, this, &TVRirarezi::BtnRirareziClick);
    v->addWidget(BtnRirarezi, 0, Qt::AlignRight);

    // ---- Instalacion ----
    p = Pagina(QStringLiteral("Instalacion"));
    v = new QVBoxLayout(p);
    Titulo9 = Titulo(QStringLiteral("Titulo9"), QString(), p);
    v->addWidget(Titulo9);
    // Lays out the stages of a run, one label a row in column 1, and leaves column 0 for the
    // arrow. The labels and the arrow go back through the pointers and the reference given. The
    // grid joins the layout that v points to at the time of the call, and is returned so that the
    // arrow can be moved later.
    auto etapas = [&](QWidget *pagina, QLabel *&flecha, const QString &nombreFlecha,
                      const QList<QPair<QLabel **, QPair<QString, QString>>> &lista) {
        auto *g = new QGridLayout;
        flecha = Etiqueta(nombreFlecha, QStringLiteral("➜"), pagina, false);
        QSizePolicy sp = flecha->sizePolicy();
        // The hidden arrow keeps its room, and column 0 has a minimum width, so the stage texts do
        // not shift when the arrow appears or changes row.
        sp.setRetainSizeWhenHidden(true);
        flecha->setSizePolicy(sp);
        flecha->hide();
        int n = 0;
        for (const auto &e : lista) {
            *e.first = Etiqueta(e.second.first, e.second.second, pagina);
            g->addWidget(*e.first, n++, 1);
        }
        g->setColumnStretch(1, 1);
        g->setColumnMinimumWidth(0, flecha->sizeHint().width());
        v->addLayout(g);
        return g;
    };
    QGridLayout *g1 = etapas(
        p, Flecha, QStringLiteral("Flecha"),
        {{&Paso1, {QStringLiteral("Paso1"), QStringLiteral("Copiando ficheros")}},
         {&Paso2,
          {QStringLiteral("Paso2"), QStringLiteral("Modificando registro de configuración")}},
         {&Paso3,
          {QStringLiteral("Paso3"), QStringLiteral("Creando accesos directos en el menú de "
                                                   "aplicaciones")}}});
    g1->addWidget(Flecha, 0, 0);
    // Kept because EmpezarEtapa has to look up a stage's row in the grid that holds it.
    rejillaPasos_ = g1;
    ZipLabel = Etiqueta(QStringLiteral("ZipLabel"), QString(), p, false);
    v->addWidget(ZipLabel);
    Progreso = new QProgressBar(p);
    Progreso->setObjectName(QStringLiteral("Progreso"));
    Progreso->setValue(0);
    v->addWidget(Progreso);
    v->addStretch(1);

    // ---- Desinst1 ----
    p = Pagina(QStringLiteral("Desinst1"));
    v = new QVBoxLayout(p);
    v->addWidget(Titulo(QStringLiteral("Titulo6"),
                        QStringLiteral("Desinstalación de %1").arg(kProducto), p));
    v->addWidget(
        Etiqueta(QStringLiteral("Label3_1"),
                 QStringLiteral("Se quitarán de este ordenador los ficheros, los módulos y "
                                "los accesos directos de %1. Un módulo que use otro "
                                "programa no se quitará.")
                     .arg(kProducto),
                 p));
    PanelDesinst = new QWidget(p);
    PanelDesinst->setObjectName(QStringLiteral("PanelDesinst"));
    auto *pd = new QVBoxLayout(PanelDesinst);
    pd->setContentsMargins(0, 0, 0, 0);
    pd->addWidget(Etiqueta(
        QStringLiteral("Label3_2"),
        QStringLiteral("Los datos de %1 NO se borrarán. Quedarán en la carpeta:").arg(kProducto),
        PanelDesinst));
    Label3_3 = Etiqueta(QStringLiteral("Label3_3"), QString(), PanelDesinst);
    Negrita(Label3_3, true);
    pd->addWidget(Label3_3);
    pd->addWidget(Etiqueta(QStringLiteral("Label3_4"),
                           QStringLiteral("Si vuelve a instalar %1 con esa carpeta de datos, los "
                                          "podrá utilizar de nuevo.")
                               .arg(kProducto),
                           PanelDesinst));
    v->addWidget(PanelDesinst);
    BtnDesinstalar = new QPushButton(QStringLiteral("&Desinstalar"), p);
    BtnDesinstalar->setObjectName(QStringLiteral("BtnDesinstalar"));
    connect(BtnDesinstalar, &QPushButton::clicked, this, &TVRirarezi::BtnDesinstalarClick);
    v->addWidget(BtnDesinstalar, 0, Qt::AlignRight);
    v->addStretch(1);

    // ---- Desinstalacion ----
    p = Pagina(QStringLiteral("Desinstalacion"));
    v = new QVBoxLayout(p);
    Label4 = Titulo(QStringLiteral("Label4"), QString(), p);
    v->addWidget(Label4);
    QGridLayout *g2 = etapas(
        p, FlechaD, QStringLiteral("FlechaD"),
        {{&Etapa1,
          {QStringLiteral("Etapa1"), QStringLiteral("Referencias del registro de configuración")}},
         {&Etapa2, {QStringLiteral("Etapa2"), QStringLiteral("Módulos del programa")}},
         {&Etapa3, {QStringLiteral("Etapa3"), QString()}},
         {&Etapa4, {QStringLiteral("Etapa4"), QStringLiteral("Icono y accesos directos")}}});
    g2->addWidget(FlechaD, 0, 0);
    rejillaEtapas_ = g2;
    // The database engine is part of the program: no stage of its own.
    Etapa3->hide();
    v->addStretch(1);

    // ---- Buttons ----
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    BtnAnterior = new QPushButton(QStringLiteral("<< &Anterior"), this);
    BtnAnterior->setObjectName(QStringLiteral("BtnAnterior"));
    BtnAnterior->setEnabled(false);
    BtnSiguiente = new QPushButton(QStringLiteral("&Siguiente >>"), this);
    BtnSiguiente->setObjectName(QStringLiteral("BtnSiguiente"));
    // The Enter key moves the wizard forward.
    BtnSiguiente->setDefault(true);
    BtnSalir = new QPushButton(QStringLiteral("Salir"), this);
    BtnSalir->setObjectName(QStringLiteral("BtnSalir"));
    botones->addWidget(BtnAnterior);
    botones->addWidget(BtnSiguiente);
    botones->addWidget(BtnSalir);
    caja->addLayout(botones);
    connect(BtnSiguiente, &QPushButton::clicked, this, &TVRirarezi::BtnSiguienteClick);
    connect(BtnAnterior, &QPushButton::clicked, this, &TVRirarezi::BtnAnteriorClick);
    // Goes through closeEvent, which holds the rules for leaving.
    connect(BtnSalir, &QPushButton::clicked, this, &QWidget::close);
    resize(560, 440);
}

QString TVRirarezi::PaginaActual() const
{
    return Notebook1->currentWidget() ? Notebook1->currentWidget()->objectName() : QString();
}

// A name that no page has leaves the current page in place.
void TVRirarezi::MostrarPagina(const QString &nombre)
{
    for (int i = 0; i < Notebook1->count(); ++i)
        if (Notebook1->widget(i)->objectName() == nombre)
            Notebook1->setCurrentIndex(i);
}

// The word is stored in lower case for sentences such as closeEvent's question, and the title gets
// a capital: "reinstalación" gives "Reinstalación de Zidividir 5".
void TVRirarezi::FijarOperacion(const QString &operacion)
{
    operacion_ = operacion;
    const QString titulo =
        QStringLiteral("%1 de %2").arg(operacion.left(1).toUpper() + operacion.mid(1), kProducto);
    setWindowTitle(titulo);
    QGuiApplication::setApplicationDisplayName(titulo);
}

// Ends in "/" so that callers can append a folder name directly: "/opt" gives "/opt/", then
// "/opt/Verozera". An empty choice stays empty instead of turning into the root of the disk.
QString TVRirarezi::Raiz() const
{
    const QString texto = SinBarra(ComboDir->currentText());
    return texto.isEmpty() ? QString() : NormalizarCarpeta(texto, true);
}

// Prepares the dialog for one of three starts: uninstalling, reinstalling, or a first
// installation, which also covers replacing an installation of another mode. Returns false, after
// an error box, when a newer version is installed or when there is nothing to uninstall. Must run
// before the user can press a button, since the handlers read detectada_ and operacion_.
bool TVRirarezi::Arrancar()
{
    const TDisposicion &d = entorno_.disposicion;
    {
        // The inner block ends this object's life as soon as the detection is done.
        const TDestinoRegistro destino(d);
        detectada_ = DetectarInstalacion();
    }
    // Tested before anything else, so neither this program nor its uninstall mode goes on over a
    // newer installation.
    if (detectada_.instalado && InstaladaMasNueva(entorno_.version, detectada_.version)) {
        MostrarErrorFmt(QStringLiteral("La versión que quiere instalar (%d.%d.%d) es anterior a la "
                                       "que ya hay instalada (%d.%d.%d).\r\rSi desea proceder con "
                                       "la instalación, deberá desinstalar antes la versión "
                                       "antigua."),
                        {entorno_.version[0], entorno_.version[1], entorno_.version[2],
                         detectada_.version[0], detectada_.version[1], detectada_.version[2]});
        return false;
    }

    // A module is offered only if the source folder has it. A box can be ticked and disabled at
    // the same time, so later code tests both states before counting a module as chosen.
    const TModulosDisponibles disponibles = ModulosDisponibles(entorno_.origen);
    CheckPrograma->setEnabled(disponibles.programa);
    CheckPrograma->setChecked(disponibles.programa);
    CheckDorizev->setEnabled(disponibles.dorizev);
    // Proposed when it can be installed and is not there yet; the user may still tick it to
    // install it again.
    CheckDorizev->setChecked(disponibles.dorizev && !detectada_.dorizev);
    CheckHacienda->setEnabled(disponibles.hacienda);
    CLBHacienda->setEnabled(disponibles.hacienda);
    Image4->setEnabled(disponibles.hacienda);
    CheckVivoveroz->setEnabled(disponibles.vivoveroz);
    CheckVivoveroz->setChecked(false);

    Label5_1->setText(QStringLiteral("Carpeta del servidor de %1").arg(kProducto));
    const QString descripcion = DescripcionModo(detectada_.modo);
    Label4->setText(QStringLiteral("Desinstalando %1 versión %2...").arg(kProducto, descripcion));

    // The data folder in use, which the uninstall page names and a reinstallation proposes.
    const text::IniFile ini(d.iniPrograma);
    const QString enUso =
        ini.readString(QStringLiteral("General"), QStringLiteral("Directorio de red")).trimmed();
    // When no data folder is recorded, the uninstall page names the proposed one.
    Label3_3->setText(enUso.isEmpty() ? SinBarra(d.datosPropuestos) : SinBarra(enUso));
    // Stays empty when nothing is recorded, which is how LlenarTree knows that it has to propose a
    // folder to a SERVIDOR.
    carpetaServidor_ = SinBarra(enUso);

    // The same program uninstalls when its path contains "desinstalar" in any letter case, be it
    // in the file name or in one of its folders.
    desinstalador_ =
        QFileInfo(entorno_.programa).fileName().toLower().contains(u"desinstalar"_qs) ||
        entorno_.programa.toLower().contains(u"desinstalar"_qs);
    if (desinstalador_) {
        if (!detectada_.instalado) {
            MostrarErrorFmt(QStringLiteral("¡%s no está instalado en este ordenador!"),
                            {kProducto});
            return false;
        }
        BtnAnterior->hide();
        BtnSiguiente->hide();
        // A PUESTO holds no company data of its own, so the notice about the folder where the data
        // stays is left out.
        PanelDesinst->setVisible(detectada_.modo != u'P');
        MostrarPagina(QStringLiteral("Desinst1"));
        FijarOperacion(QStringLiteral("desinstalación"));
    } else if (detectada_.instalado && (detectada_.modo == u'S' || detectada_.modo == u'P')) {
        MostrarPagina(QStringLiteral("Reinst1"));
        FijarOperacion(QStringLiteral("reinstalación"));
        (detectada_.modo == u'S' ? CheckServidor : CheckPuesto)->setChecked(true);
    } else {
        MostrarPagina(QStringLiteral("Inst1"));
        FijarOperacion(QStringLiteral("instalación"));
        // With a program installed at this point its mode is neither S nor P; the two labels then
        // warn that it will be replaced.
        Label1_3->setVisible(detectada_.instalado);
        Label1_4->setVisible(detectada_.instalado);
        Label1_3->setText(QStringLiteral("Actualmente está instalado %1 versión %2.")
                              .arg(kProducto, descripcion));
        Label1_4->setText(QStringLiteral("Si continúa con la instalación REEMPLAZARÁ la versión %1 "
                                         "por la versión %2.")
                              .arg(descripcion, QStringLiteral("RED")));
    }
    Label2_1->setText(QStringLiteral("%1 versión %2 ya está instalado en este equipo, en la "
                                     "siguiente carpeta:")
                          .arg(kProducto, descripcion));
    Label2_2->setText(detectada_.carpetaPrograma);
    Titulo8->setText(QStringLiteral("Preparado para la %1").arg(operacion_));
    if (QLabel *l = findChild<QLabel *>(QStringLiteral("Label8_1")))
        l->setText(QStringLiteral("Se va a realizar la %1 de %2 con estas opciones. Pulse "
                                  "\"Rirarezi\" para empezar.")
                       .arg(operacion_, kProducto));

    // Without the flag, each row changed below would call CLBHaciendaClickCheck; it is called once
    // at the end instead. A reinstallation starts with no model ticked, the other operations with
    // those not installed yet. If only the first is installed, four of five are ticked and
    // CheckHacienda shows the middle state.
    suprimirHacienda_ = true;
    for (int i = 0; i < CLBHacienda->count(); ++i)
        CLBHacienda->item(i)->setCheckState(
            operacion_ != u"reinstalación"_qs && !detectada_.hacienda[size_t(i)] ? Qt::Checked
                                                                                 : Qt::Unchecked);
    suprimirHacienda_ = false;
    CLBHaciendaClickCheck();

    // The roots: the installation's scope, and a recorded one that differs.
    ComboDir->blockSignals(true);
    ComboDir->addItem(SinBarra(d.raiz));
    if (!detectada_.raiz.isEmpty() && SinBarra(detectada_.raiz) != SinBarra(d.raiz))
        ComboDir->addItem(SinBarra(detectada_.raiz));
    // Sorting can put the recorded root before the proposed one, so BtnSiguienteClick looks for it
    // by its text and not by its position.
    ComboDir->model()->sort(0);
    // ComboDirChange has not run for these entries; BtnSiguienteClick calls it on reaching the
    // folder page.
    ComboDir->blockSignals(false);
    historia_.clear();
    terminado_ = false;
    return true;
}

// Works in two steps: the page being left decides the next one, and then the page reached is
// prepared. The usual path is Inst1, Leame, Inst2, Inst3, Inst4, InstModulos, Inst6; a computer
// with the program installed skips Inst2. Checking the input is not done here: the handlers of
// each page enable "Siguiente" when its data is valid.
void TVRirarezi::BtnSiguienteClick()
{
    const QString pagina = PaginaActual();
    // The state of "Anterior" is saved with the page, so going back to the first page disables the
    // button again. The longest path stores six pages, well below the limit of 10.
    if (historia_.size() < 10)
        historia_.append({pagina, BtnAnterior->isEnabled()});
    if (pagina == u"Inst1"_qs || pagina == u"Reinst1"_qs) {
        // The licence is read on the first pass; after going back, the text already loaded is
        // used.
        if (MemoLeame->toPlainText().isEmpty()) {
            QFile f(QDir(entorno_.origen).filePath(QStringLiteral("LICENCIA.TXT")));
            if (!f.open(QIODevice::ReadOnly)) {
                MostrarMensaje(QStringLiteral("La instalación no pudo encontrar el fichero "
                                              "LICENCIA.TXT y no puede continuar."),
                               mtCustom);
                // Set before closing so that closeEvent does not ask whether to cancel.
                terminado_ = true;
                done(QDialog::Rejected);
                return;
            }
            MemoLeame->setPlainText(QString::fromUtf8(f.readAll()));
        }
        MostrarPagina(QStringLiteral("Leame"));
        LabelL_2->setVisible(true);
        Timer1->setInterval(800);
        Timer1->start();
    } else if (pagina == u"Leame"_qs) {
        Timer1->stop();
        const int recordada = ComboDir->findText(SinBarra(detectada_.raiz));
        // The root of an existing installation is not up for choice: the folder page is skipped
        // and the recorded root selected.
        if (detectada_.instalado) {
            MostrarPagina(QStringLiteral("Inst3"));
            if (recordada >= 0)
                ComboDir->setCurrentIndex(recordada);
            // Called directly because the radio buttons may already hold their state and then send
            // no signal. It must come after MostrarPagina, as it sets "Siguiente" only when Inst3
            // is the current page.
            CheckServidorClick();
        } else {
            MostrarPagina(QStringLiteral("Inst2"));
            ComboDir->setCurrentIndex(0);
            Label4_8->show();
            // Other programs of the same maker already use the recorded root, so it is selected
            // and the combo is locked.
            if (detectada_.otrosProductos > 0 && recordada >= 0) {
                ComboDir->setCurrentIndex(recordada);
                ComboDir->setEnabled(false);
                // The one suffix goes into three words: with 1 the text reads "instalado otro
                // programa", with 2 "instalados otros programas".
                const QString s = detectada_.otrosProductos == 1 ? QString() : QStringLiteral("s");
                Label4_8->setText(QStringLiteral("Ya hay instalado%1 otro%1 programa%1 de "
                                                 "Verozera; no puede escoger otra carpeta.")
                                      .arg(s));
                BtnSiguiente->setFocus();
            } else {
                Label4_8->clear();
                ComboDir->setFocus();
            }
            // Selecting the index that was already current sends no signal, so the tree's top item
            // and "Siguiente" are brought up to date here.
            ComboDirChange();
        }
    } else if (pagina == u"Inst2"_qs) {
        MostrarPagina(QStringLiteral("Inst3"));
        CheckServidorClick();
    } else if (pagina == u"Inst3"_qs) {
        MostrarPagina(QStringLiteral("Inst4"));
        // After MostrarPagina on purpose: filling the page ends in CarpetaChange, which sets
        // "Siguiente" only while Inst4 is shown.
        LlenarTree();
    } else if (pagina == u"Inst4"_qs) {
        MostrarPagina(QStringLiteral("InstModulos"));
    } else if (pagina == u"InstModulos"_qs) {
        MostrarPagina(QStringLiteral("Inst6"));
    }
    const QString llegada = PaginaActual();
    if (llegada == u"InstModulos"_qs) {
        // Recalculated on each arrival, because the sizes depend on the mode and the user may have
        // gone back to change it.
        CalcularTamanos();
        PanelT->setVisible(CheckServidor->isChecked());
        // With no sender it just works out again whether "Siguiente" can be pressed, now that the
        // mode is known.
        CheckProgramaClick(nullptr);
    } else if (llegada == u"Inst6"_qs) {
        BtnSiguiente->hide();
        // Must come before the title below, which uses the modoElegido_ that this call sets.
        PrepararResumen();
        Titulo9->setText(QStringLiteral("Instalando %1 versión %2...")
                             .arg(kProducto, DescripcionModo(modoElegido_)));
    }
    BtnAnterior->setEnabled(true);
}

// Undoes one step of BtnSiguienteClick. Choices made on the pages stay in their controls.
void TVRirarezi::BtnAnteriorClick()
{
    if (historia_.isEmpty())
        return;
    const auto [pagina, anterior] = historia_.takeLast();
    // The blinking belongs to the licence page: the timer stops, and the label is left visible in
    // case it was in its hidden phase.
    if (PaginaActual() == u"Leame"_qs) {
        Timer1->stop();
        LabelL_2->setVisible(true);
    }
    MostrarPagina(pagina);
    BtnAnterior->setEnabled(anterior);
    // Inst6 hides this button, so coming back from there has to show it again. It can be enabled
    // without a check, because the page returned to was left with "Siguiente" and its data had
    // passed.
    BtnSiguiente->setVisible(true);
    BtnSiguiente->setEnabled(true);
}

// Shows the chosen root in the folder tree, as "<?>" when there is none.
void TVRirarezi::ComboDirChange()
{
    const QString texto = SinBarra(ComboDir->currentText());
    TreeView1->topLevelItem(0)->setText(
        0, QStringLiteral("<%1>").arg(texto.isEmpty() ? QStringLiteral("?") : texto));
    // "Siguiente" is shared by the pages, so it is touched only while this one is shown. The root
    // has to exist already.
    if (PaginaActual() == u"Inst2"_qs)
        BtnSiguiente->setEnabled(!texto.isEmpty() && QFileInfo(texto).isDir());
}

// Runs for both radio buttons, so one change of mode can call it twice; it just derives the state
// again from what is ticked, so a repeat does no harm.
void TVRirarezi::CheckServidorClick()
{
    if (PaginaActual() == u"Inst3"_qs)
        BtnSiguiente->setEnabled(CheckServidor->isChecked() || CheckPuesto->isChecked());
    LabelR2_4->setVisible(CheckPuesto->isChecked());
}

// Fills the data folder's page according to the mode. A PUESTO is offered the network folders
// mounted on this computer, and a SERVIDOR its local folders. It then proposes a folder and has it
// checked.
void TVRirarezi::LlenarTree()
{
    const bool puesto = CheckPuesto->isChecked();
    Tree->clear();
    QStringList raices;
    if (puesto) {
        Label5_1->setText(QStringLiteral("Carpeta del servidor de %1").arg(kProducto));
        Label5_2->setText(QStringLiteral("S&eleccione la carpeta %1 del servidor:")
                              .arg(QStringLiteral("de datos")));
        // The function may be unset. With no network folder mounted the tree stays empty, and the
        // path can still be typed in EditCarpeta.
        if (entorno_.unidadesRed)
            raices = entorno_.unidadesRed();
    } else {
        Label5_1->setText(QStringLiteral("Carpeta de datos de %1").arg(kProducto));
        Label5_2->setText(QStringLiteral("S&eleccione la carpeta donde se guardarán los datos de "
                                         "las empresas (se creará si no existe):"));
        // The starting points are the parent of the proposed data folder, the user's home and the
        // root of the disk: a proposal of "/srv/datos" contributes "/srv". Duplicates go when two
        // of them coincide.
        raices << SinBarra(QFileInfo(SinBarra(entorno_.disposicion.datosPropuestos)).absolutePath())
               << QDir::homePath() << QStringLiteral("/");
        raices.removeDuplicates();
    }
    for (const QString &r : raices) {
        auto *item = new QTreeWidgetItem(Tree, {r});
        // The node carries its whole path as data, because the items below the roots show just the
        // folder's name.
        item->setData(0, Qt::UserRole, r);
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // The folder in use when reinstalling (the run command's), else the one proposed to a server.
    QString propuesta = carpetaServidor_;
    // A PUESTO gets no invented proposal: its folder is on another computer and has to be chosen.
    if (propuesta.isEmpty() && !puesto)
        propuesta = SinBarra(entorno_.disposicion.datosPropuestos);
    // setText sends its signal only when the text changes. With the same text, CarpetaChange is
    // called by hand, since the mode may have changed and each mode has its own test.
    if (EditCarpeta->text() != propuesta)
        EditCarpeta->setText(propuesta);
    else
        CarpetaChange();
}

// Reads one level of subfolders the first time a node is opened. A node that already has children
// is not read again until LlenarTree rebuilds the tree.
void TVRirarezi::ExpandirTree(QTreeWidgetItem *item)
{
    if (item->childCount() > 0)
        return;
    const QString ruta = item->data(0, Qt::UserRole).toString();
    const QStringList hijas = QDir(ruta).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &h : hijas) {
        auto *hija = new QTreeWidgetItem(item, {h});
        hija->setData(0, Qt::UserRole, QDir(ruta).filePath(h));
        // Shows the expansion mark before knowing whether there is anything inside; if opening the
        // folder finds no subfolder, the mark is removed below.
        hija->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (hijas.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void TVRirarezi::TreeDirChange()
{
    // There may be no current item, as when the tree has been cleared. Setting the text leads to
    // CarpetaChange, so a folder picked in the tree and a typed one take the same path.
    if (QTreeWidgetItem *item = Tree->currentItem())
        EditCarpeta->setText(item->data(0, Qt::UserRole).toString());
}

// Stores the folder on every change, valid or not, and then decides whether it can be used.
// BtnRirareziClick takes the stored value, so what protects the run is "Siguiente" staying
// disabled for an invalid one.
void TVRirarezi::CarpetaChange()
{
    const QString carpeta = SinBarra(EditCarpeta->text());
    carpetaServidor_ = carpeta;
    if (PaginaActual() != u"Inst4"_qs && PaginaActual() != u"Inst3"_qs)
        return;
    bool valida = false;
    if (CheckPuesto->isChecked()) {
        valida = CarpetaServidorValida(carpeta);
    } else {
        // A server's data root is never inside its program folder, nor a file.
        const QString programa = SinBarra(Raiz() + QStringLiteral("Verozera/QN5"));
        const QFileInfo info(carpeta);
        // A folder that does not exist yet is accepted, but an existing file is not. With the root
        // "/opt/", both "/opt/Verozera/QN5" and "/opt/Verozera/QN5/datos" are refused;
        // "/opt/Verozera/QN5b" passes, because the comparison includes the slash.
        valida = info.isAbsolute() && !(info.exists() && !info.isDir()) && carpeta != programa &&
                 !carpeta.startsWith(programa + u'/') && carpeta != u"/"_qs;
    }
    if (PaginaActual() == u"Inst4"_qs)
        BtnSiguiente->setEnabled(valida);
}

// Element i is row i of the list. The limit of 5 keeps the index inside the array if the list ever
// grows.
std::array<bool, 5> TVRirarezi::ItemsHacienda() const
{
    std::array<bool, 5> items{};
    for (int i = 0; i < CLBHacienda->count() && i < 5; ++i)
        items[size_t(i)] = CLBHacienda->item(i)->checkState() == Qt::Checked;
    return items;
}

// Carries a click on CheckHacienda down to its models and then decides on "Siguiente". Other
// callers pass a different box or null, and for them only the second part applies.
void TVRirarezi::CheckProgramaClick(QCheckBox *emisor)
{
    // The middle state counts as chosen, and a disabled box does not count even when it is ticked.
    auto activa = [](QCheckBox *c) { return c->isEnabled() && c->checkState() != Qt::Unchecked; };
    if (emisor == CheckHacienda && CheckHacienda->isEnabled() &&
        CheckHacienda->checkState() != Qt::PartiallyChecked) {
        // Without the flag, the first row ticked would make CLBHaciendaClickCheck set
        // CheckHacienda to the middle state, and the loop, which reads that state at each turn,
        // would spread it to the remaining rows.
        suprimirHacienda_ = true;
        for (int i = 0; i < CLBHacienda->count(); ++i)
            CLBHacienda->item(i)->setCheckState(CheckHacienda->checkState());
        suprimirHacienda_ = false;
        // Done here because the silenced handler would otherwise have updated the size.
        LHacienda->setText(MB(TamanoHacienda(tamanos_, ItemsHacienda())));
    }
    if (PaginaActual() == u"InstModulos"_qs)
        BtnSiguiente->setEnabled(activa(CheckPrograma) || activa(CheckDorizev) ||
                                 activa(CheckHacienda) ||
                                 (CheckServidor->isChecked() && activa(CheckVivoveroz)));
}

// The opposite direction of CheckProgramaClick: the rows decide the state of the box above them.
// Of five, none ticked gives unchecked, five give checked, and three give the middle state.
void TVRirarezi::CLBHaciendaClickCheck()
{
    int marcados = 0;
    for (int i = 0; i < CLBHacienda->count(); ++i)
        marcados += CLBHacienda->item(i)->checkState() == Qt::Checked;
    CheckHacienda->setCheckState(marcados == 0                      ? Qt::Unchecked
                                 : marcados == CLBHacienda->count() ? Qt::Checked
                                                                    : Qt::PartiallyChecked);
    LHacienda->setText(MB(TamanoHacienda(tamanos_, ItemsHacienda())));
    // Passes null and not CheckHacienda, which would send the box's state back down to the rows.
    CheckProgramaClick(nullptr);
}

void TVRirarezi::CalcularTamanos()
{
    // The leading "::" calls the free function of the same name; without it the name would resolve
    // to this method.
    tamanos_ = ::CalcularTamanos(entorno_.origen, CheckPuesto->isChecked());
    LPrograma->setText(MB(TamanoPrograma(tamanos_)));
    LDorizev->setText(MB(tamanos_[8]));
    LHacienda->setText(MB(TamanoHacienda(tamanos_, ItemsHacienda())));
    LVivoveroz->setText(MB(tamanos_[4]));
}

// Blinks the acceptance notice with unequal phases: 800 ms visible and 200 ms hidden, one second
// in all.
void TVRirarezi::Timer1Timer()
{
    Timer1->stop();
    LabelL_2->setVisible(!LabelL_2->isVisible());
    Timer1->setInterval(LabelL_2->isVisible() ? 800 : 200);
    Timer1->start();
}

// The number comes from the connections made in CrearPaginas: 0, 2 and 3 from the grid's rows, and
// 4, which falls in the default case, from Image6.
void TVRirarezi::Image1Click(int etiqueta)
{
    QString primero, segundo;
    switch (etiqueta) {
    case 0:
        primero =
            text::format(QStringLiteral("Se instalará el programa %s, la ayuda, %sel Editor "
                                        "de Formatos y otros ficheros adicionales necesarios "
                                        "para el correcto funcionamiento del programa."),
                         {kProducto, CheckServidor->isChecked()
                                         ? QStringLiteral("el programa de Copias de Seguridad, ")
                                         : QString()});
        segundo = QStringLiteral("Los manuales en PDF se leen con el visor de documentos PDF del "
                                 "escritorio.");
        break;
    case 2:
        primero =
            QStringLiteral("El módulo de Correo-e permite enviar por correo electrónico "
                           "cualquier listado o documento. Se instalará un Administrador de "
                           "Correo-e que le permitirá gestionar sus correos, escribir nuevos, "
                           "editarlos, adjuntar ficheros...");
        segundo = QStringLiteral("El Administrador de Correo-e es independiente de cualquier otro "
                                 "programa gestor de correo que usted tenga instalado (Microsoft "
                                 "Outlook, Netscape Messenger, Eudora, etc.).");
        break;
    case 3:
        primero = QStringLiteral("Los módulos de impresión de los modelos de Hacienda preparan los "
                                 "ficheros y los impresos de los modelos trimestrales y anuales.");
        segundo = QStringLiteral("La instalación lleva los últimos módulos publicados.");
        break;
    default:
        primero =
            text::format(QStringLiteral("El programa Vivoveroz lee los datos almacenados en la "
                                        "versión antigua de %s y los escribe en %s."),
                         {kEjemploVivoveroz, kProducto});
        segundo =
            QStringLiteral("El programa Vivoveroz <b>no</b> puede leer copias de seguridad de "
                           "la versión antigua, sólo puede leer datos almacenados en una "
                           "instalación realizada en este ordenador (o en otro ordenador de "
                           "la red local que sea accesible desde éste).");
        break;
    }
    MensajeHTML(primero + QStringLiteral("<br><br>") + segundo, mtInformation, {mbOK},
                QStringLiteral("MS Sans Serif"));
}

// Fixes the mode in modoElegido_ and writes the summary. The title, the run and its final message
// use that stored mode; changing it means going back to Inst3 and passing through here again.
void TVRirarezi::PrepararResumen()
{
    modoElegido_ = CheckServidor->isChecked() ? u'S' : u'P';
    // With "/opt/" as the root, the summary shows "/opt/Verozera" and "/opt/Verozera/QN5".
    const QString fabricante = Raiz() + QStringLiteral("Verozera");
    QStringList l;
    l << QStringLiteral("Directorio raíz de la instalación:") << u'\t' + fabricante
      << QStringLiteral("Directorio de instalación de %1:").arg(kProducto)
      << u'\t' + fabricante + QStringLiteral("/QN5") << QString()
      << QStringLiteral("Modo de la instalación/reinstalación:")
      << u'\t' + DescripcionModo(modoElegido_) << QString()
      << QStringLiteral("Instalación/reinstalación de los siguientes módulos:");
    auto activa = [](QCheckBox *c) { return c->isEnabled() && c->checkState() != Qt::Unchecked; };
    if (activa(CheckPrograma))
        l << QStringLiteral("\tZidividir 5");
    if (activa(CheckDorizev))
        l << QStringLiteral("\tAdministrador de correo-e");
    if (activa(CheckHacienda))
        l << QStringLiteral("\tUno o más módulos de impresión de Zareroz de Hacienda");
    // The box can still be ticked from an earlier visit as SERVIDOR, when its panel was visible,
    // so the mode is tested too.
    if (modoElegido_ == u'S' && activa(CheckVivoveroz))
        l << QStringLiteral("\tPrograma Vivoveroz");
    Resumen->setPlainText(l.join(u'\n'));
}

// Serves both the installation and the uninstallation; the arrow passed tells which of the two
// grids holds the stage.
void TVRirarezi::EmpezarEtapa(QLabel *etapa, QLabel *flecha, qint64 maximo)
{
    Negrita(etapa, true);
    // The arrow moves to the stage's row.
    QGridLayout *g = flecha == Flecha ? rejillaPasos_ : rejillaEtapas_;
    int fila = 0, col = 0, filas = 0, columnas = 0;
    g->getItemPosition(g->indexOf(etapa), &fila, &col, &filas, &columnas);
    // Taken out of the layout first, so that the arrow is not held by two cells at once.
    g->removeWidget(flecha);
    g->addWidget(flecha, fila, 0);
    flecha->show();
    // The limit of 1000 is applied before the conversion, so a large 64-bit maximum cannot
    // overflow the int.
    Progreso->setMaximum(int(std::min<qint64>(maximo, 1000)));
    Progreso->setValue(0);
    // Paints at once: during an uninstallation the event loop does not run between stages, and an
    // ordinary update would wait until the end.
    etapa->repaint();
}

// Fills the bar whatever the last progress notice was, so a finished stage does not look
// incomplete.
void TVRirarezi::TerminarEtapa(QLabel *etapa, QLabel *flecha)
{
    Negrita(etapa, false);
    flecha->hide();
    Progreso->setValue(Progreso->maximum());
}

// Turns the choices into a request, prepares the notices and starts the thread, then returns at
// once so that the window keeps responding. The result arrives in FinEjecucion.
void TVRirarezi::BtnRirareziClick()
{
    MostrarPagina(QStringLiteral("Instalacion"));
    BtnAnterior->hide();
    BtnSalir->hide();
    BtnRirarezi->hide();
    // From here until FinEjecucion closeEvent refuses to close the window, so the run cannot be
    // abandoned halfway.
    ejecutando_ = true;

    TPeticionInstalacion peticion;
    peticion.disposicion = entorno_.disposicion;
    // The chosen root replaces the proposed one in the request's copy; entorno_ keeps its own.
    peticion.disposicion.raiz = Raiz();
    peticion.origen = entorno_.origen;
    peticion.instalador = entorno_.programa;
    auto activa = [](QCheckBox *c) { return c->isEnabled() && c->checkState() != Qt::Unchecked; };
    peticion.modulos.modo = modoElegido_;
    peticion.modulos.programa = activa(CheckPrograma);
    peticion.modulos.dorizev = activa(CheckDorizev);
    peticion.modulos.vivoveroz = modoElegido_ == u'S' && activa(CheckVivoveroz);
    // When the module is not chosen the request keeps its default, even if rows of the disabled
    // list are still ticked.
    if (activa(CheckHacienda))
        peticion.modulos.hacienda = ItemsHacienda();
    peticion.dirRed = NormalizarCarpeta(carpetaServidor_, true);

    // What the run tells comes back to this window's thread.
    const qint64 total =
        PlanificarArchivos(peticion.origen, peticion.disposicion.raiz, peticion.modulos)
            .TotalSeleccionado();
    // The notices are called from the installation's thread, and Qt allows widgets to be touched
    // only from the window's. The queued call puts the work in the window's event loop and does
    // not make the installation wait for it.
    auto enVentana = [this](std::function<void()> f) {
        QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
    };
    // Shared pointers, because the notices are copied into the thread and go on being used after
    // this method has returned. progreso is the one notice that uses the two counters.
    auto copiado = std::make_shared<qint64>(0);
    // Starts at -1 so that the first notice is sent even when it is 0.
    auto mostrado = std::make_shared<int>(-1);
    TAvisosInstalacion avisos;
    avisos.empiezaEtapa = [this, enVentana](int etapa, qint64 maximo) {
        enVentana([this, etapa, maximo] {
            // Stage 1 is measured in thousandths, the unit that progreso sends, and not in its own
            // maximum; the other stages use the one they are given.
            EmpezarEtapa(etapa == 1   ? Paso1
                         : etapa == 2 ? Paso2
                                      : Paso3,
                         Flecha, etapa == 1 ? 1000 : maximo);
        });
    };
    avisos.terminaEtapa = [this, enVentana](int etapa) {
        enVentana([this, etapa] {
            TerminarEtapa(etapa == 1 ? Paso1 : etapa == 2 ? Paso2 : Paso3, Flecha);
        });
    };
    avisos.extraccion.nuevoFichero = [this, enVentana](const QString &entrada) {
        enVentana([this, entrada] { ZipLabel->setText(entrada); });
    };
    avisos.extraccion.progreso = [this, enVentana, copiado, mostrado, total](qint64 bytes) {
        *copiado += bytes;
        // With 50000000 of 200000000 bytes copied the result is 250. The limit holds the bar at
        // 1000 if more bytes arrive than planned, and a total of zero avoids the division.
        const int milesimas = total > 0 ? int(std::min<qint64>(1000, *copiado * 1000 / total)) : 0;
        // Sends a call when the figure changes and not for each block of bytes, so the window's
        // queue is not flooded.
        if (milesimas == *mostrado)
            return;
        *mostrado = milesimas;
        enVentana([this, milesimas] { Progreso->setValue(milesimas); });
    };
    avisos.actualizacion.empiezaCambio = [this, enVentana] {
        enVentana([this] {
            // The test runs in the window's thread, so several changes in a row share one wait
            // window, which FinEjecucion deletes.
            if (!rest_) {
                rest_ = new TVRest(this);
                rest_->show();
            }
        });
    };

    ejecucion_ = std::make_unique<Ejecucion>();
    Ejecucion *e = ejecucion_.get();
    // The request and the notices are captured by value because this method's variables are gone
    // while the thread works. The pointer e stays good, as ejecucion_ belongs to the window and
    // its destructor waits for the thread.
    e->hilo = QThread::create([e, peticion, avisos] {
        try {
            e->resultado = EjecutarInstalacion(peticion, avisos);
        } catch (...) {
            // An exception that left the thread's function would end the program; it is kept here
            // and thrown again in FinEjecucion.
            e->error = std::current_exception();
        }
    });
    // Connected before the start, so a very short run cannot finish unnoticed, and queued, so that
    // FinEjecucion runs in the window's thread after the notices already sent.
    connect(e->hilo, &QThread::finished, this, &TVRirarezi::FinEjecucion, Qt::QueuedConnection);
    e->hilo->start();
}

// Ends the run in the window's thread: removes the wait window, shows the error or the final
// message and closes the dialog, with Accepted only if there was no exception.
void TVRirarezi::FinEjecucion()
{
    ejecutando_ = false;
    // Set before the messages and the closing, so that closeEvent no longer asks about cancelling.
    terminado_ = true;
    delete rest_;
    rest_ = nullptr;
    Flecha->hide();
    const std::exception_ptr error = ejecucion_->error;
    bool cerrar = true;
    if (error) {
        try {
            // Thrown again to let the type choose the message. ErrorInstalacion derives from
            // EQuantoria, so its handler has to come before the general one to add the closing
            // sentence of TextoErrorFatal.
            std::rethrow_exception(error);
        } catch (const ErrorInstalacion &e) {
            MostrarError(TextoErrorFatal(e));
        } catch (const ErrorTablaEnUso &e) {
            MostrarError(e.mensaje());
        } catch (const db::EngineError &e) {
            // The run stops on its page, which keeps what was done in sight.
            MostrarError(e.message());
            BtnSalir->show();
            // The one case in which the dialog stays open; "Salir" is shown again because it was
            // hidden when the run started.
            cerrar = false;
        } catch (const EQuantoria &e) {
            MostrarError(e.mensaje());
        } catch (const std::exception &e) {
            MostrarError(QString::fromLocal8Bit(e.what()));
        }
    } else {
        QString fin = QStringLiteral("Fin de la instalación.");
        // The list exists when the data upgrade had to empty bank accounts, and the user is told
        // where to find it.
        if (!ejecucion_->resultado.ficheroCuentas.isEmpty())
            fin += QStringLiteral("\r\rLas cuentas bancarias que no tenían 20 dígitos se han "
                                  "vaciado; la lista está en:\r\t%1")
                       .arg(ejecucion_->resultado.ficheroCuentas);
        MostrarInformacion(fin);
        if (CheckVivoveroz->isEnabled() && CheckVivoveroz->isChecked() && modoElegido_ == u'S')
            MensajeHTMLFmt(QStringLiteral("Para ejecutar el programa <b>Vivoveroz</b> acceda "
                                          "a:<br><br><t><i>Aplicaciones > %s > Vivoveroz</i>"),
                           {kProducto}, mtInformation, {mbOK}, QStringLiteral("MS Sans Serif"));
    }
    // Sent before done(), so whoever listens is told while the dialog is still open, and also when
    // it stays open.
    emit EjecucionTerminada();
    if (cerrar)
        done(error ? QDialog::Rejected : QDialog::Accepted);
}

// Switches a reinstallation to uninstalling. Changing the operation also changes the window's
// title and the word used in closeEvent's question; the navigation buttons go because there is no
// way back to the wizard.
void TVRirarezi::Label2_5Click()
{
    if (!ConfirmarFmt(QStringLiteral("¿Está seguro de que desea desinstalar %s?"), {kProducto}))
        return;
    FijarOperacion(QStringLiteral("desinstalación"));
    BtnAnterior->hide();
    BtnSiguiente->hide();
    MostrarPagina(QStringLiteral("Desinst1"));
}

// Runs the whole uninstallation inside this call, without a thread, so the window handles no
// events until it ends.
void TVRirarezi::BtnDesinstalarClick()
{
    MostrarPagina(QStringLiteral("Desinstalacion"));
    BtnRirarezi->hide();
    BtnSalir->setEnabled(false);
    // Makes closeEvent refuse a close request while files are being removed.
    ejecutando_ = true;
    TAvisosDesinstalacion avisos;
    QLabel *const etapas[] = {Etapa1, Etapa2, Etapa3, Etapa4};
    avisos.empiezaEtapa = [&](int etapa) {
        // Stage 3 has its label hidden and is skipped both here and at its end. Stages count from
        // 1 and the array from 0, so stage 4 is element 3.
        if (etapa != 3)
            EmpezarEtapa(etapas[etapa - 1], FlechaD, 100);
    };
    avisos.terminaEtapa = [&](int etapa) {
        if (etapa != 3)
            TerminarEtapa(etapas[etapa - 1], FlechaD);
    };
    // Short work, file by file: the page repaints at each stage.
    noBorrados_ = TDesinstalacion(entorno_.disposicion).Ejecutar(avisos);
    ejecutando_ = false;
    terminado_ = true;
    // Items that could not be removed are listed in a warning, but the dialog still ends as
    // accepted.
    if (noBorrados_.isEmpty())
        MostrarInformacion(QStringLiteral("Fin de la desinstalación."));
    else
        MostrarAviso(QStringLiteral("Fin de la desinstalación.\r\rNo se ha podido quitar:\r%1")
                         .arg(noBorrados_.join(u'\r')));
    done(QDialog::Accepted);
}

// The single gate for leaving. While a run is going the request is ignored without a question;
// after it ends the window closes without one; before it starts the user has to confirm.
void TVRirarezi::closeEvent(QCloseEvent *event)
{
    if (ejecutando_ || (!terminado_ && !ConfirmarFmt(QStringLiteral("¿Desea cancelar la %s de %s?"),
                                                     {operacion_, kProducto}))) {
        event->ignore();
        return;
    }
    Timer1->stop();
    event->accept();
    // Calls the base class's version on purpose: this class's reject() calls close(), which would
    // lead back here.
    QDialog::reject();
}

// The Escape key makes QDialog call reject(), which by itself would hide the window without a
// question. Sending it through close() applies the rules of closeEvent.
void TVRirarezi::reject() { close(); }
