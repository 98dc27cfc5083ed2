/*
 * Runs the backup and restore wizard as a dialog of seven stacked pages, from the choice of job to
 * the progress of a run. Mover walks the pages, the folder trees decide whether the start button
 * is on, and the two start handlers gather the choices into a job with callbacks for progress,
 * questions and disks. trabajando_ is the state they share: it is up during a run, and lowering it
 * is how a cancel reaches the copy. A run goes through Empezar, the copy, Terminar and
 * PreguntaFinal in that order, because the window refuses to close while trabajando_ is up. The
 * disks mounted, write protection and the starting of programs come through Entorno, so the caller
 * can replace them.
 */
#include "backup/vresguardo.h"

#include "backup/empresa.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/registry/registry.h"
#include "platform/text/numformat.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAbstractFileIconProvider>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <map>

#include <sys/statvfs.h>
#include <unistd.h>

namespace resguardo {

namespace {

const QString kTitulo = QStringLiteral("Copias de seguridad");
// LlenarListasEmpresas puts this line at row 0 of the restore list, and BtnRestaurarClick knows it
// by that row, not by its text. The wording can change, the position cannot.
const QString kNuevaEmpresa = QStringLiteral("(Crear nueva empresa y restaurar sobre ella.)");
const QString kNoFinalizada = QStringLiteral("Copia de seguridad no finalizada.");

// Formats use Delphi-style places: "%s" takes the next argument and "%1:s" takes the one at index
// 1, counted from 0. So a text can name the same argument twice while the list carries it once, as
// Label17 does with "%0:s".
QString Fmt(const QString &formato, const QVariantList &argumentos)
{
    return text::format(formato, argumentos);
}

// The message boxes of the program: the three questions sound the error beep first.
bool PreguntaAceptar(const QString &texto)
{
    QApplication::beep();
    // Anything but OK counts as a refusal, and the callers then stop the run or do not start it.
    return MensajeBotones(texto, mtInformation, {mbOK, mbCancel}, mbOK) == mrOk;
}
bool PreguntaSiNo(const QString &texto)
{
    QApplication::beep();
    return MensajeBotones(texto, mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes;
}
// Gives back the button itself, not a bool, because its caller treats No (try another disk) and
// Cancel (stop) differently.
TModalResult PreguntaSiNoCancelar(const QString &texto)
{
    QApplication::beep();
    return MensajeBotones(texto, mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes);
}
void Aviso(const QString &texto) { MostrarAviso(texto); }
void AvisoError(const QString &texto) { MostrarError(texto); }

QLabel *Etiqueta(const QString &texto, QWidget *padre)
{
    auto *l = new QLabel(texto, padre);
    l->setWordWrap(true);
    return l;
}

// A page's number is the order in which it was added here, and Mover's tables, AjustarSiguiente,
// Progreso and Empezar use those numbers as plain literals. A page inserted in the middle shifts
// them all. The new page's layout comes back in c.
QWidget *Pagina(QStackedWidget *libro, QVBoxLayout *&c)
{
    auto *p = new QWidget(libro);
    c = new QVBoxLayout(p);
    libro->addWidget(p);
    return p;
}

// Adds the closing slash when it is lacking: "/media/usb" gives "/media/usb/", while "/" stays as
// it is. An empty path stays empty, so that no selection does not turn into the root.
QString ConBarra(const QString &ruta)
{
    return ruta.isEmpty() || ruta.endsWith(u'/') ? ruta : ruta + u'/';
}

// The list line is "code - name" as CargarEmpresas builds it, so the first five characters are the
// code when codes are five long: "00012 - Taller" gives "00012". Without a current line the result
// is empty.
QString Codigo(const QListWidget *lista)
{
    const QListWidgetItem *i = lista->currentItem();
    return i ? i->text().left(5) : QString();
}
QString Linea(const QListWidget *lista)
{
    const QListWidgetItem *i = lista->currentItem();
    return i ? i->text() : QString();
}

// For names and paths that go into labels with markup: a company called "A <B> & C" would
// otherwise lose "<B>" as an unknown tag.
QString Html(const QString &texto) { return texto.toHtmlEscaped(); }

// The folder trees show names only: the desktop's icon theme is not needed to pick a folder.
class SinIconos : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType) const override { return {}; }
    QIcon icon(const QFileInfo &) const override { return {}; }
};

// The folders of this machine, read as the trees open them.
QFileSystemModel *ModeloCarpetas(QObject *padre)
{
    auto *m = new QFileSystemModel(padre);
    // The model does not take ownership of its icon provider, and Refrescar1Click makes new models
    // during the dialog's life, so one static provider outlives them and serves them all.
    static SinIconos sinIconos;
    m->setIconProvider(&sinIconos);
    // With watching off, a folder made by this or another program does not appear by itself. F5
    // and CrearCarpeta go through Refrescar1Click for that reason.
    m->setOption(QFileSystemModel::DontWatchForChanges);
    // Files are left out, so a selection in the trees can only be a folder.
    m->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m->setRootPath(QDir::rootPath());
    return m;
}

// The names a question lists, one a line (the first twenty, then how many more).
QString ListaDeNombres(const QStringList &nombres)
{
    // With 23 names the text has twenty lines and then "... y 3 más", which keeps the message box
    // within the screen for companies with many files.
    constexpr int kMostrados = 20;
    QStringList lineas;
    for (const QString &n : nombres.mid(0, kMostrados))
        lineas.append(u'\t' + n);
    if (nombres.size() > kMostrados)
        lineas.append(Fmt(QStringLiteral("\t... y %d más"), {int(nombres.size() - kMostrados)}));
    return lineas.join(u'\r');
}

// What a backup would delete that it did not write goes only when the user says so.
bool ConfirmarBorradoDestino(const QString &carpeta, const QStringList &nombres)
{
    // No is the default button, so pressing Enter without reading keeps the files. Only an
    // explicit Yes gives true.
    return MensajeBotones(Fmt(QStringLiteral("La carpeta \"%s\" no está vacía y puede contener "
                                             "ficheros importantes. Si continúa, estos ficheros se "
                                             "eliminarán:\r\r%s\r\r¿Desea seguir adelante con la "
                                             "copia de seguridad?"),
                              {carpeta, ListaDeNombres(nombres)}),
                          mtWarning, {mbYes, mbNo}, mbNo) == mrYes;
}

// The company's files that a set lacks go only when the user says so.
bool ConfirmarSobrantes(const QString &carpeta, const QStringList &nombres)
{
    // The company is shown by the last part of its folder: "/datos/00012" gives "00012". carpeta
    // must come without a closing slash, or fileName() would be empty.
    return MensajeBotones(
               Fmt(QStringLiteral("La empresa %s tiene ficheros que no están en la "
                                  "copia de seguridad:\r\r%s\r\rSi continúa, estos "
                                  "ficheros se eliminarán; las carpetas de la empresa se "
                                  "conservan.\r\r¿Desea seguir adelante con la "
                                  "restauración?"),
                   {QFileInfo(carpeta).fileName(), ListaDeNombres(nombres)}),
               mtWarning, {mbYes, mbNo}, mbNo) == mrYes;
}

} // namespace

// Reads the surroundings of a normal run from the registry and the program's folder. A key that
// cannot be opened leaves its field at its default. The functions for disks, write protection and
// starting programs are not set here; the constructor fills in those that are empty.
Entorno EntornoDelSistema()
{
    Entorno e;
    e.raizDatos = DirRed;
    reg::Registry r(reg::RootKey::LocalMachine);
    if (r.openKeyReadOnly(QStringLiteral("\\Software\\Verozera"))) {
        e.carpetaFabricante = r.readString(QStringLiteral("Path"));
        r.closeKey();
    }
    if (r.openKeyReadOnly(QStringLiteral("\\Software\\Verozera\\Zidividir 5"))) {
        const QString v = r.readString(QStringLiteral("Versión"));
        // Just these two values turn network mode on, and with it the question of AvisoRed before
        // each run.
        e.modoRed = v == QLatin1String("S") || v == QLatin1String("P");
        r.closeKey();
    }
    e.carpetaProgramas = QCoreApplication::applicationDirPath();
    return e;
}

// Gives the "code - name" lines that both company lists show, first making the company table from
// its template when there is none. It throws EQuantoria when the table can be neither made nor
// opened. Terminar calls it again after a restore that may have changed the companies.
QStringList CargarEmpresas(const QString &raizDatos)
{
    const QString tabla = QDir(raizDatos).filePath(QStringLiteral("EMPRESA.DBF"));
    if (db::findTableFile(raizDatos, QStringLiteral("EMPRESA")).isEmpty()) {
        const QString plantilla = db::findTableFile(raizDatos, QStringLiteral("EMPRESA._BF"));
        if (plantilla.isEmpty() || !QFile::copy(plantilla, tabla))
            throw EQuantoria(Fmt(QStringLiteral("No se pudo crear el fichero %s.\r\rEl programa "
                                                "de Copias de Seguridad no puede continuar."),
                                 {tabla}));
        const QString indice = db::findTableFile(raizDatos, QStringLiteral("EMPRESA._DX"));
        const QString mdx = QDir(raizDatos).filePath(QStringLiteral("EMPRESA.MDX"));
        // A missing index template is not an error at this point; the table's opening below
        // decides whether the program can go on.
        if (!indice.isEmpty()) {
            // QFile::copy does not overwrite, so an index left from an earlier table has to go
            // first, or it would stay beside the new table.
            QFile::remove(mdx);
            QFile::copy(indice, mdx);
        }
    }
    QStringList lineas;
    try {
        // Goes before the opening of the table, so that the list shows the data root as this call
        // leaves it. Being inside the try, its engine errors are also turned into EQuantoria.
        CompletarRestauraciones(raizDatos);
        db::Table t;
        t.open(raizDatos, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        // The " - " after the code is relied on elsewhere: Codigo cuts the line at five
        // characters, and the constructor looks for the code followed by a blank.
        for (t.first(); !t.eof(); t.next())
            lineas.append(Fmt(QStringLiteral("%s - %s"),
                              {t.fieldByName(QStringLiteral("CODIGO")).asString().left(255),
                               t.fieldByName(QStringLiteral("NOMBRE")).asString().left(255)}));
    } catch (const db::EngineError &e) {
        // Engine errors are translated because Terminar catches EQuantoria alone; a
        // db::EngineError would pass through it.
        throw EQuantoria(Fmt(QStringLiteral("Ha habido problemas al abrir el fichero %s («%s»)."
                                            "\r\rEl programa de Copias de Seguridad no puede "
                                            "continuar."),
                             {tabla, e.message()}));
    }
    return lineas;
}

// Builds the pages in the order of their numbers, fills the lists, gives both trees a first folder
// and then, when orden names a job, walks forward as the user would. The functions missing in
// entorno are completed first, because selecting a folder already asks for the disks mounted.
TVResguardo::TVResguardo(Entorno entorno, const QStringList &empresas, const Orden &orden,
                         QWidget *parent)
        : QDialog(parent), entorno_(std::move(entorno)), empresas_(empresas)
{
    if (!entorno_.discos)
        entorno_.discos = [] { return DiscosExtraibles(); };
    if (!entorno_.protegido)
        entorno_.protegido = [](const QString &disco) {
            struct statvfs sv;
            const QByteArray ruta = QFile::encodeName(disco);
            // Protected means mounted read-only, or not writable by this user with EROFS or EACCES
            // as the cause. Other failures, such as ENOENT for a disk that is no longer there, do
            // not count as protection.
            return (::statvfs(ruta.constData(), &sv) == 0 && (sv.f_flag & ST_RDONLY)) ||
                   (::access(ruta.constData(), W_OK) != 0 && (errno == EROFS || errno == EACCES));
        };
    if (!entorno_.arrancar)
        entorno_.arrancar = [](const QString &programa) {
            return QProcess::startDetached(programa, {});
        };
    setWindowTitle(kTitulo);
    auto *raiz = new QVBoxLayout(this);
    Notebook1 = new QStackedWidget(this);
    raiz->addWidget(Notebook1, 1);
    const QString producto = VersionCopia;
    QVBoxLayout *c = nullptr;

    // 0: what to do.
    QWidget *p0 = Pagina(Notebook1, c);
    Label1 = Etiqueta(Fmt(QStringLiteral("Este programa le permite hacer o restaurar Copias de "
                                         "Seguridad de las empresas de %s."),
                          {producto}),
                      p0);
    c->addWidget(Label1);
    auto *importante = new QGroupBox(QStringLiteral("Importante:"), p0);
    auto *ci = new QVBoxLayout(importante);
    Label2 = Etiqueta(Fmt(QStringLiteral("Con este programa NO puede restaurar copias de "
                                         "seguridad de versiones anteriores de %s. Si desea migrar "
                                         "sus datos de una vesión anterior a la versión 5, utilice "
                                         "el programa Vivoveroz."),
                          {NombreProducto}),
                      importante);
    Label6 = Etiqueta(QStringLiteral("<a href=\"vivoveroz\">Haga clic aquí si desea abrir el "
                                     "programa Vivoveroz</a>"),
                      importante);
    // The link's address is only a word that keeps the label clickable. linkActivated goes to
    // Label6Click and no browser is opened.
    Label6->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(Label6, &QLabel::linkActivated, this, &TVResguardo::Label6Click);
    ci->addWidget(Label2);
    ci->addWidget(Label6);
    c->addWidget(importante);
    auto *que = new QGroupBox(QStringLiteral("¿Que desea hacer?"), p0);
    auto *cq = new QVBoxLayout(que);
    HacerCS = new QRadioButton(QStringLiteral("&Hacer copia de seguridad"), que);
    Label4 = Etiqueta(QStringLiteral("Para guardar una copia de los datos de una empresa en otra "
                                     "carpeta o en discos extraíbles."),
                      que);
    RestaurarCS = new QRadioButton(QStringLiteral("&Restaurar copia de seguridad"), que);
    Label5 = Etiqueta(Fmt(QStringLiteral("Para recuperar los datos de una copia de seguridad "
                                         "realizada anteriormente con este programa y guardarlos "
                                         "en %s."),
                          {producto}),
                      que);
    for (QWidget *w : {static_cast<QWidget *>(HacerCS), static_cast<QWidget *>(Label4),
                       static_cast<QWidget *>(RestaurarCS), static_cast<QWidget *>(Label5)})
        cq->addWidget(w);
    c->addWidget(que);
    c->addStretch();
    // Neither choice is marked at the start, so Siguiente stays off until one is clicked. clicked
    // comes from the user's action and not from setChecked, which is why the start with an order
    // below enables the button itself.
    for (QRadioButton *r : {HacerCS, RestaurarCS})
        connect(r, &QRadioButton::clicked, this, [this] { BtnSiguiente->setEnabled(true); });

    // 1: the company to back up.
    QWidget *p1 = Pagina(Notebook1, c);
    Label8 = Etiqueta(Fmt(QStringLiteral("Con esta opción usted puede hacer una copia de "
                                         "seguridad de cualquier empresa creada en %s. Para ello "
                                         "debe indicar qué empresa desea copiar y en qué "
                                         "dispositivo desea almacenar la copia de seguridad."),
                          {producto}),
                      p1);
    c->addWidget(Label8);
    auto *imp1 = new QGroupBox(QStringLiteral("Importante:"), p1);
    auto *ci1 = new QVBoxLayout(imp1);
    ci1->addWidget(Etiqueta(QStringLiteral("Las copias de seguridad no se comprimen: ocupan lo "
                                           "mismo que los datos de la empresa."),
                            imp1));
    ci1->addWidget(Etiqueta(QStringLiteral("Si la copia no cabe en un disco extraíble, el "
                                           "programa le pedirá los discos que necesite."),
                            imp1));
    ci1->addWidget(Etiqueta(QStringLiteral("Verozera le recomienda guardar varias copias de "
                                           "seguridad en lugares distintos."),
                            imp1));
    c->addWidget(imp1);
    QLabel *label13 =
        Etiqueta(QStringLiteral("¿De qué &empresa desea hacer la copia de seguridad?"), p1);
    c->addWidget(label13);
    QueEmpresaHacer = new QListWidget(p1);
    // The "&" in the label works as a shortcut only through its buddy: here Alt+E takes the focus
    // to the list.
    label13->setBuddy(QueEmpresaHacer);
    c->addWidget(QueEmpresaHacer, 1);
    c->addWidget(Etiqueta(QStringLiteral("Seleccione la empresa y pulse \"Siguiente\"."), p1));

    // 2: the company to restore.
    QWidget *p2 = Pagina(Notebook1, c);
    c->addWidget(Etiqueta(QStringLiteral("Con esta opción usted puede restaurar una copia de "
                                         "seguridad realizada con este programa."),
                          p2));
    auto *imp2 = new QGroupBox(QStringLiteral("Importante:"), p2);
    auto *ci2 = new QVBoxLayout(imp2);
    Label17 = Etiqueta(Fmt(QStringLiteral("Al restaurar no se AÑADEN los datos de la copia de "
                                          "seguridad a la empresa de %s, sino que se borran los "
                                          "datos que actualmente hay en la empresa de %0:s y se "
                                          "colocan en su lugar los de la copia de seguridad."),
                           {producto}),
                       imp2);
    Label19 = Etiqueta(Fmt(QStringLiteral("El resultado final será una empresa en %s con los "
                                          "MISMOS datos que tenía el día que se REALIZÓ la copia "
                                          "de seguridad."),
                           {producto}),
                       imp2);
    ci2->addWidget(Label17);
    ci2->addWidget(Etiqueta(QStringLiteral("Si la restauración no llega a su fin, la empresa "
                                           "queda como estaba."),
                            imp2));
    ci2->addWidget(Label19);
    c->addWidget(imp2);
    QLabel *label16 = Etiqueta(QStringLiteral("¿Qué &empresa desea restaurar?"), p2);
    c->addWidget(label16);
    QueEmpresaRestaurar = new QListWidget(p2);
    label16->setBuddy(QueEmpresaRestaurar);
    c->addWidget(QueEmpresaRestaurar, 1);
    c->addWidget(Etiqueta(QStringLiteral("Seleccione la empresa y pulse \"Siguiente\"."), p2));

    // Both trees share this model, so a folder opened in one is already read for the other, and
    // CarpetaSeleccionada can ask the same model for either tree.
    carpetas_ = ModeloCarpetas(this);
    auto arbol = [this](QWidget *padre) {
        auto *t = new QTreeView(padre);
        t->setModel(carpetas_);
        // Column 0 is the name. The size, type and date columns that follow are hidden, and with
        // the header hidden too the tree is a plain list of folders.
        for (int i = 1; i < carpetas_->columnCount(); ++i)
            t->hideColumn(i);
        t->header()->hide();
        t->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *refrescar = new QAction(QStringLiteral("&Refrescar (F5)"), t);
        connect(refrescar, &QAction::triggered, this, &TVResguardo::Refrescar1Click);
        t->addAction(refrescar);
        return t;
    };

    // 3: where the backup goes.
    QWidget *p3 = Pagina(Notebook1, c);
    QLabel *label28 =
        Etiqueta(QStringLiteral("&Indique dónde desea almacenar la copia de seguridad:"), p3);
    c->addWidget(label28);
    ArbolHacer = arbol(p3);
    label28->setBuddy(ArbolHacer);
    c->addWidget(ArbolHacer, 1);
    Label31 = Etiqueta(Fmt(QStringLiteral("El botón \"Hacer\" sólo se habilitará cuando haya "
                                          "seleccionado una ubicación donde sea posible almacenar "
                                          "una copia de seguridad. (Ni el directorio raíz de los "
                                          "dispositivos ni el árbol %s son ubicaciones válidas.)"),
                           {entorno_.carpetaFabricante}),
                       p3);
    c->addWidget(Label31);
    auto *nueva = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("+"), p3);
    SpeedButton1->setToolTip(QStringLiteral("Crear nueva carpeta"));
    auto *label25 = Etiqueta(QStringLiteral("<a href=\"nueva\">Haga clic aquí para crear una nueva "
                                            "carpeta.</a>"),
                             p3);
    connect(SpeedButton1, &QPushButton::clicked, this, &TVResguardo::SpeedButton1Click);
    connect(label25, &QLabel::linkActivated, this, &TVResguardo::SpeedButton1Click);
    nueva->addWidget(SpeedButton1);
    nueva->addWidget(label25, 1);
    c->addLayout(nueva);
    Label29 = Etiqueta(QString(), p3);
    Label32 = Etiqueta(QStringLiteral("Si es correcto, pulse <b>Hacer</b>."), p3);
    c->addWidget(Label29);
    c->addWidget(Label32);
    BtnHacer = new QPushButton(QStringLiteral("&Hacer"), p3);
    c->addWidget(BtnHacer, 0, Qt::AlignRight);
    connect(BtnHacer, &QPushButton::clicked, this, &TVResguardo::BtnHacerClick);
    // The selection model belongs to the tree's present model and is replaced with it, so
    // Refrescar1Click has to make this connection again.
    connect(ArbolHacer->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TVResguardo::ArbolHacerDirChange);

    // 4: where the backup is.
    QWidget *p4 = Pagina(Notebook1, c);
    QLabel *label23 =
        Etiqueta(QStringLiteral("&Indique la ubicación de la copia de seguridad:"), p4);
    c->addWidget(label23);
    ArbolRestaurar = arbol(p4);
    label23->setBuddy(ArbolRestaurar);
    c->addWidget(ArbolRestaurar, 1);
    c->addWidget(Etiqueta(QStringLiteral("El botón \"Restaurar\" sólo se habilitará cuando haya "
                                         "seleccionado un disco extraíble o una carpeta que "
                                         "contenga una copia de seguridad."),
                          p4));
    Label24 = Etiqueta(QString(), p4);
    Label27 = Etiqueta(QString(), p4);
    c->addWidget(Label24);
    c->addWidget(Label27);
    BtnRestaurar = new QPushButton(QStringLiteral("&Restaurar"), p4);
    c->addWidget(BtnRestaurar, 0, Qt::AlignRight);
    connect(BtnRestaurar, &QPushButton::clicked, this, &TVResguardo::BtnRestaurarClick);
    connect(ArbolRestaurar->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TVResguardo::ArbolRestaurarDirChange);

    // 5 and 6: the progress of a run.
    auto progreso = [this](QLabel *(&l)[5], QProgressBar *&fichero, QProgressBar *&total,
                           QPushButton *&cancelar, const QString &titulo) {
        // Fills the members passed by reference, so the pages for backup and restore are built by
        // the same code. They must be made in this order to become pages 5 and 6, from which
        // Progreso chooses its bar.
        QVBoxLayout *cp = nullptr;
        QWidget *p = Pagina(Notebook1, cp);
        cp->addWidget(Etiqueta(titulo, p));
        for (QLabel *&e : l) {
            e = Etiqueta(QString(), p);
            cp->addWidget(e);
        }
        fichero = new QProgressBar(p);
        // The file bar runs in percent. The total bar counts files, and its range is set by each
        // run once the number is known.
        fichero->setRange(0, 100);
        total = new QProgressBar(p);
        cp->addWidget(fichero);
        cp->addWidget(total);
        cp->addStretch();
        cancelar = new QPushButton(QStringLiteral("&Cancelar"), p);
        // Empezar turns the button on and Terminar turns it off again, so there is nothing to
        // cancel outside a run.
        cancelar->setEnabled(false);
        cp->addWidget(cancelar, 0, Qt::AlignRight);
    };
    QLabel *h[5], *r[5];
    progreso(h, ProcesoHacer, ProcesoHacerTotal, BtnCancelHacer,
             QStringLiteral("Haciendo la copia de seguridad..."));
    progreso(r, ProcesoRestaurar, ProcesoRestaurarTotal, BtnCancelRestaurar,
             QStringLiteral("Restaurando la copia de seguridad..."));
    // On both pages the five labels are, in order, the company, the folder, the disk number
    // (hidden for a plain folder), the present file and its count.
    LabelH1 = h[0], LabelH2 = h[1], LabelH3 = h[2], LabelH4 = h[3], LabelH5 = h[4];
    LabelR1 = r[0], LabelR2 = r[1], LabelR3 = r[2], LabelR4 = r[3], LabelR5 = r[4];
    connect(BtnCancelHacer, &QPushButton::clicked, this, [this] {
        CancelarRun(QStringLiteral("¿Está seguro de querer abortar la copia de seguridad?"));
    });
    connect(BtnCancelRestaurar, &QPushButton::clicked, this, [this] {
        CancelarRun(QStringLiteral("¿Está seguro de querer abortar la restauración de la copia "
                                   "de seguridad?"));
    });

    auto *botones = new QHBoxLayout;
    BtnAnterior = new QPushButton(QStringLiteral("<< &Anterior"), this);
    BtnSiguiente = new QPushButton(QStringLiteral("&Siguiente >>"), this);
    BtnCancelar = new QPushButton(QStringLiteral("Cerrar"), this);
    BtnAnterior->setEnabled(false);
    BtnSiguiente->setEnabled(false);
    BtnSiguiente->setDefault(true);
    botones->addStretch();
    for (QPushButton *b : {BtnAnterior, BtnSiguiente, BtnCancelar}) {
        // Buttons in a dialog become the default when they get the focus. Without this, Enter on
        // Anterior or Cerrar would press them and Siguiente would not keep its role.
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    raiz->addLayout(botones);
    connect(BtnSiguiente, &QPushButton::clicked, this, [this] { Mover(true); });
    connect(BtnAnterior, &QPushButton::clicked, this, [this] { Mover(false); });
    // Goes to close() and not to reject(), so that closeEvent can refuse during a run and offer
    // the way back to the calling program.
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::close);
    connect(Notebook1, &QStackedWidget::currentChanged, this, &TVResguardo::Notebook1PageChanged);
    resize(620, 520);

    LlenarListasEmpresas();
    // Connected after the lists are filled, so that filling them does not call AjustarSiguiente
    // before the first page is set.
    for (QListWidget *l : {QueEmpresaHacer, QueEmpresaRestaurar})
        connect(l, &QListWidget::currentRowChanged, this, &TVResguardo::AjustarSiguiente);
    const QString inicial = QDir::homePath();
    // The two trees start with a selection, which also puts Hacer, Restaurar and their texts in
    // the state that fits it.
    SeleccionarCarpeta(ArbolHacer, inicial);
    SeleccionarCarpeta(ArbolRestaurar, inicial);
    Notebook1->setCurrentIndex(0);
    // The first page added is already the current one, so setCurrentIndex(0) sends no signal and
    // the title is set by hand.
    Notebook1PageChanged();

    // Started by Quantoria: straight to the company, and on to its folder when it is listed.
    if (orden.tipo != Orden::Ninguna) {
        const bool hacer = orden.tipo == Orden::Hacer;
        (hacer ? HacerCS : RestaurarCS)->setChecked(true);
        BtnSiguiente->setEnabled(true);
        Mover(true);
        // From here on, closing the window asks whether to go back to the calling program, even
        // when the company code is not found.
        llamadoDesdePrograma_ = true;
        QListWidget *lista = hacer ? QueEmpresaHacer : QueEmpresaRestaurar;
        // The blank closes the code: "0001 " does not match "00012 - Taller", while "0001" alone
        // would.
        const QString t = orden.codigo + u' ';
        for (int i = lista->count() - 1; i >= 0; --i) {
            if (lista->item(i)->text().startsWith(t)) {
                // The row is set before Mover, which reads the company from the list to find its
                // last folder: it goes from page 1 to 3 or from 2 to 4. When no line matches, the
                // user stays on the company page and chooses.
                lista->setCurrentRow(i);
                Mover(true);
                break;
            }
        }
    }
}

TVResguardo::~TVResguardo() = default;

// The restore list has one line more at the top, so a company at row 3 of the backup list is at
// row 4 of the other. Refilling drops the selection in both, and Siguiente stays off on their
// pages until a company is chosen again.
void TVResguardo::LlenarListasEmpresas()
{
    QueEmpresaHacer->clear();
    QueEmpresaRestaurar->clear();
    QueEmpresaHacer->addItems(empresas_);
    QueEmpresaRestaurar->addItem(kNuevaEmpresa);
    QueEmpresaRestaurar->addItems(empresas_);
    QueEmpresaHacer->setCurrentRow(-1);
    QueEmpresaRestaurar->setCurrentRow(-1);
}

// Moves the tree to carpeta, or to the user's home when that folder no longer exists. If neither
// is found, the tree and its button stay as they were.
void TVResguardo::SeleccionarCarpeta(QTreeView *arbol, const QString &carpeta)
{
    QModelIndex i = carpetas_->index(QDir::cleanPath(carpeta));
    if (!i.isValid())
        i = carpetas_->index(QDir::homePath());
    if (!i.isValid())
        return;
    arbol->setCurrentIndex(i);
    arbol->scrollTo(i);
    // Called even though currentChanged may have done it: when the folder is the same as before no
    // signal comes, yet the company may have changed and the text names it.
    if (arbol == ArbolHacer)
        ArbolHacerDirChange();
    else
        ArbolRestaurarDirChange();
}

// Gives an empty string when the tree has no current folder; the callers test for that before
// using the path.
QString TVResguardo::CarpetaSeleccionada(const QTreeView *arbol) const
{
    return carpetas_->filePath(arbol->currentIndex());
}

// True for the mount point itself and not for folders inside it: with a disk at "/media/usb",
// "/media/usb/" counts and "/media/usb/copias" is handled as an ordinary folder. The disks are
// asked for at each call, so one mounted a moment ago is seen.
bool TVResguardo::EsDisquete(const QString &ruta) const
{
    const QString limpia = QDir::cleanPath(ruta);
    for (const QString &d : entorno_.discos())
        if (QDir::cleanPath(d) == limpia)
            return true;
    return false;
}

// Goes one page forward or back along the path of the chosen job. Pages without a way on, and the
// progress pages 5 and 6, leave everything as it is.
void TVResguardo::Mover(bool adelante)
{
    const bool hacer = HacerCS->isChecked();
    const int pagina = Notebook1->currentIndex();
    int nueva = -1;
    if (adelante) {
        // The row is the present page, the column is 0 for backup and 1 for restore, and -1 means
        // no move. Backup goes 0, 1, 3 and restore 0, 2, 4; for example siguiente[1][0] is 3 and
        // anterior[3][0] brings it back to 1.
        static const int siguiente[5][2] = {{1, 2}, {3, 2}, {3, 4}, {-1, 4}, {-1, -1}};
        if (pagina < 5)
            nueva = siguiente[pagina][hacer ? 0 : 1];
    } else {
        static const int anterior[5][2] = {{-1, -1}, {0, 0}, {1, 0}, {1, 2}, {1, 2}};
        if (pagina < 5)
            nueva = anterior[pagina][hacer ? 0 : 1];
    }
    if (nueva < 0)
        return;
    Notebook1->setCurrentIndex(nueva);
    if (adelante) {
        BtnAnterior->setEnabled(true);
        if (nueva == 3) {
            // The folder is looked up on each arrival, because going back and choosing another
            // company changes which last backup applies. SeleccionarCarpeta then sets the state of
            // Hacer.
            SeleccionarCarpeta(
                ArbolHacer,
                LeerUltimaCarpeta(entorno_.raizDatos, Codigo(QueEmpresaHacer), QDir::homePath()));
            ArbolHacer->setFocus();
        } else if (nueva == 4) {
            Label27->setText(Fmt(QStringLiteral("Si es correcto, pulse <b>Restaurar</b>. La "
                                                "empresa <b>%s</b> se <u>vaciará</u> para poder "
                                                "recibir los datos de la copia de seguridad."),
                                 {Html(Linea(QueEmpresaRestaurar))}));
            SeleccionarCarpeta(ArbolRestaurar,
                               LeerUltimaCarpeta(entorno_.raizDatos, Codigo(QueEmpresaRestaurar),
                                                 QDir::homePath()));
            ArbolRestaurar->setFocus();
        }
    } else {
        BtnAnterior->setEnabled(nueva > 0);
        // This holds for page 0 alone, where a choice is already marked and AjustarSiguiente
        // returns at once. On the other pages the call below decides again.
        BtnSiguiente->setEnabled(true);
    }
    AjustarSiguiente();
}

// Siguiente is on when there is a page to go to and, on the company pages, a company is selected.
// Page 0 is left alone because its radio buttons control it.
void TVResguardo::AjustarSiguiente()
{
    const bool hacer = HacerCS->isChecked();
    const int pagina = Notebook1->currentIndex();
    if (pagina == 0)
        return;
    // The folder page ends the path, 3 for backup and 4 for restore. There Hacer or Restaurar
    // takes over and Siguiente goes off.
    bool habilitado = pagina != (hacer ? 3 : 4) && pagina < 5;
    if (pagina == 1 && !QueEmpresaHacer->currentItem())
        habilitado = false;
    if (pagina == 2 && !QueEmpresaRestaurar->currentItem())
        habilitado = false;
    BtnSiguiente->setEnabled(habilitado);
}

void TVResguardo::Notebook1PageChanged()
{
    QString titulo = kTitulo;
    if (Notebook1->currentIndex() == 3)
        titulo += Fmt(QStringLiteral(" - [%s]"), {Linea(QueEmpresaHacer)});
    else if (Notebook1->currentIndex() == 4)
        titulo += Fmt(QStringLiteral(" - [%s]"), {Linea(QueEmpresaRestaurar)});
    setWindowTitle(titulo);
}

// Decides whether the selected folder can take a backup and shows the confirming text only then.
// BtnHacerClick does not test the folder again, so a new condition for the destination belongs
// here.
void TVResguardo::ArbolHacerDirChange()
{
    const QString ruta = CarpetaSeleccionada(ArbolHacer);
    const bool disco = EsDisquete(ruta);
    // The root is refused unless it is itself a removable disk's mount point, and CarpetaPermitida
    // judges the rest. It is told whether the path is a disk.
    const bool valida =
        !ruta.isEmpty() && (disco || QDir::cleanPath(ruta) != QDir::rootPath()) &&
        CarpetaPermitida(ruta, entorno_.raizDatos, entorno_.carpetaFabricante, disco);
    BtnHacer->setEnabled(valida);
    Label29->setVisible(valida);
    Label32->setVisible(valida);
    Label29->setText(Fmt(QStringLiteral("Según las selecciones actuales, va usted a "
                                        "<u>hacer</u> una copia de seguridad de la empresa "
                                        "<b>%s</b> en <b>%s</b>."),
                         {Html(Linea(QueEmpresaHacer)), Html(ruta)}));
}

void TVResguardo::ArbolRestaurarDirChange()
{
    const QString ruta = CarpetaSeleccionada(ArbolRestaurar);
    const bool disco = EsDisquete(ruta);
    bool valida = false;
    if (!ruta.isEmpty() &&
        CarpetaPermitida(ruta, entorno_.raizDatos, entorno_.carpetaFabricante, disco)) {
        // A disk is accepted without reading it, because the right one may not be in yet:
        // BtnRestaurarClick asks for it and examines it then.
        if (disco) {
            valida = true;
        } else if (QDir::cleanPath(ruta) != QDir::rootPath()) {
            QList<Entrada> lista;
            int ultimos = 0;
            // A folder must hold exactly one file whose name reads as a marker with ultimo set.
            // None, or two of them, leave Restaurar off. A folder that cannot be listed counts
            // none.
            if (ListarFicheros(ruta, lista, nullptr))
                for (const Entrada &e : lista)
                    if (const auto m = LeerMarcador(e.nombre); m && m->ultimo)
                        ++ultimos;
            valida = ultimos == 1;
        }
    }
    BtnRestaurar->setEnabled(valida);
    Label24->setVisible(valida);
    Label27->setVisible(valida);
    Label24->setText(Fmt(QStringLiteral("Según las selecciones actuales, va usted a "
                                        "<u>restaurar</u> una copia de seguridad desde <b>%s</b> "
                                        "en la empresa <b>%s</b>."),
                         {Html(ruta), Html(Linea(QueEmpresaRestaurar))}));
}

void TVResguardo::SpeedButton1Click()
{
    bool ok = false;
    const QString nombre = QInputDialog::getText(
        this, QStringLiteral("Crear nueva carpeta"),
        Fmt(QStringLiteral("Subcarpeta de %s."), {CarpetaSeleccionada(ArbolHacer)}),
        QLineEdit::Normal, QString(), &ok);
    // Cancel leaves ok false and nothing happens. OK with an empty name goes on, so that
    // CrearCarpeta reports it as not valid.
    if (ok)
        CrearCarpeta(nombre);
}

// Makes one folder under the one selected in the backup tree and selects it. Refusing both
// slashes, "." and ".." keeps the new folder directly under its parent: "a/b" is reported, not
// created in two levels.
void TVResguardo::CrearCarpeta(const QString &nombre)
{
    static const QString prohibidos = QStringLiteral("<>:\"\\/|");
    if (nombre.isEmpty() || nombre == QLatin1String(".") || nombre == QLatin1String("..") ||
        std::any_of(nombre.begin(), nombre.end(), [](QChar c) { return prohibidos.contains(c); })) {
        AvisoError(QStringLiteral("El nombre de carpeta especificado no es válido."));
        return;
    }
    const QString padre = CarpetaSeleccionada(ArbolHacer);
    // An empty parent would make QDir use the program's working directory, so it is refused first.
    // mkdir also fails when the folder already exists, and the user gets the same message.
    if (padre.isEmpty() || !QDir(padre).mkdir(nombre)) {
        AvisoError(QStringLiteral("El sistema no pudo crear la carpeta especificada."));
        return;
    }
    Refrescar1Click();
    SeleccionarCarpeta(ArbolHacer, QDir(padre).filePath(nombre));
}

void TVResguardo::Refrescar1Click()
{
    // A new model reads the folders again; both trees keep their selection.
    const QString hacer = CarpetaSeleccionada(ArbolHacer);
    // Both paths are read from the old model before it is replaced, since the trees' indexes mean
    // nothing to the new one.
    const QString restaurar = CarpetaSeleccionada(ArbolRestaurar);
    QFileSystemModel *anterior = carpetas_;
    carpetas_ = ModeloCarpetas(this);
    for (QTreeView *t : {ArbolHacer, ArbolRestaurar}) {
        // Setting a model gives the tree a new selection model and shows its columns again, so the
        // hiding and the connections below have to be repeated for every refresh.
        t->setModel(carpetas_);
        for (int i = 1; i < carpetas_->columnCount(); ++i)
            t->hideColumn(i);
    }
    connect(ArbolHacer->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TVResguardo::ArbolHacerDirChange);
    connect(ArbolRestaurar->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TVResguardo::ArbolRestaurarDirChange);
    // The old model goes only after both trees have left it, and deleteLater waits for the event
    // loop because this may run from a signal still being handled.
    anterior->deleteLater();
    SeleccionarCarpeta(ArbolHacer, hacer);
    SeleccionarCarpeta(ArbolRestaurar, restaurar);
}

void TVResguardo::keyPressEvent(QKeyEvent *event)
{
    // F5 without modifiers refreshes on the two folder pages and is swallowed on the others. Other
    // keys, Escape among them, keep the dialog's handling.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        if (Notebook1->currentIndex() == 3 || Notebook1->currentIndex() == 4)
            Refrescar1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// True means the run may start. Outside network mode that is so without a question. operacion is
// an infinitive that is fitted into the sentence, "hacer" or "restaurar".
bool TVResguardo::AvisoRed(const QString &operacion)
{
    if (!entorno_.modoRed)
        return true;
    return PreguntaAceptar(Fmt(QStringLiteral("Para poder %s una copia de seguridad es "
                                              "IMPRESCINDIBLE\rque ningún otro usuario esté "
                                              "utilizando %s.\r\rPulse \"Aceptar\" cuando esté "
                                              "seguro de poder continuar."),
                               {operacion, QString(VersionCopia)}));
}

// Asks for disk number disco until a fitting one is mounted, and gives its folder, or an empty
// string when the user cancels. With an empty codigo any mounted disk will do, as for writing or
// for the first look at a set; with a code it must be that volume of that company.
QString TVResguardo::PedirDisco(int disco, const QString &codigo, QLabel *etiquetaDisco)
{
    for (;;) {
        const QString donde =
            discoElegido_.isEmpty() ? QStringLiteral("la unidad extraíble") : discoElegido_;
        if (!PreguntaAceptar(
                Fmt(QStringLiteral("Introduzca el disco nº %d en %s."), {disco, donde}))) {
            // Lowering the flag stops the run and also tells BtnRestaurarClick that the failure
            // that follows was the user's choice.
            trabajando_ = false;
            return QString();
        }
        // A new disk can be mounted under another name: if "/media/A" was chosen and only
        // "/media/B" is mounted now, B is taken. With two others mounted the answer is empty and
        // the question comes again.
        const QString carpeta = ElegirDisco(discoElegido_, entorno_.discos());
        if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir())
            continue;
        if (!codigo.isEmpty() && !EsVolumen(carpeta, codigo, disco))
            continue;
        if (etiquetaDisco)
            etiquetaDisco->setText(Fmt(QStringLiteral("Disco nº %d"), {disco}));
        return carpeta;
    }
}

// Called by the copy as a file advances; true tells it to stop. The page on show says which run it
// is, and so which bar to move.
bool TVResguardo::Progreso(qint64 posicion, qint64 tamano)
{
    QProgressBar *barra = Notebook1->currentIndex() == 6 ? ProcesoRestaurar : ProcesoHacer;
    // Position 50 of 200 gives 25. An empty file gives 0 instead of a division by zero, and the
    // product is made in 64 bits, so large files do not overflow before the result is cut to int.
    barra->setValue(tamano > 0 ? int(posicion * 100 / tamano) : 0);
    // The copy keeps the event loop busy, so events are handled here. Without this the window
    // would not repaint and a click on Cancelar would never lower trabajando_.
    QCoreApplication::processEvents();
    return !trabajando_;
}

// Only lowers the flag; the copy learns of it from the next result of Progreso. A click that comes
// when no run is on asks nothing.
void TVResguardo::CancelarRun(const QString &pregunta)
{
    if (trabajando_ && PreguntaSiNo(pregunta))
        trabajando_ = false;
}

// Ends a run in whatever way it went: gives the buttons back and lowers trabajando_, without which
// the close() in PreguntaFinal would be ignored. cambiada asks for the company lists to be read
// again.
void TVResguardo::Terminar(bool exito, bool cambiada)
{
    Q_UNUSED(exito);
    BtnCancelar->setEnabled(true);
    BtnCancelHacer->setEnabled(false);
    BtnCancelRestaurar->setEnabled(false);
    trabajando_ = false;
    if (cambiada) {
        try {
            empresas_ = CargarEmpresas(entorno_.raizDatos);
        } catch (const EQuantoria &e) {
            AvisoError(e.mensaje());
        }
        // When the table could not be read, empresas_ still holds the former lines and the lists
        // are filled with those.
        LlenarListasEmpresas();
    }
}

// Offers another run, with No as the default. Yes returns to the company page of the same job and
// No closes the window. Terminar must have run before.
bool TVResguardo::PreguntaFinal(const QString &texto)
{
    QApplication::beep();
    const bool otra = MensajeBotones(texto, mtConfirmation, {mbNo, mbYes}, mbNo) == mrYes;
    if (otra) {
        // Mover has no way out of pages 5 and 6, so it goes from page 0, whose choice is still
        // marked: backup lands on page 1 and restore on page 2.
        Notebook1->setCurrentIndex(0);
        BtnAnterior->setEnabled(false);
        BtnSiguiente->setEnabled(true);
        Mover(true);
    } else {
        close();
    }
    return otra;
}

// Opens a run: refuses a second one while the first is on, asks the network question, and locks
// the window's navigation. When it gives false nothing has been changed and the handler simply
// returns. pagina must be 5 for backup and 6 for restore.
bool TVResguardo::Empezar(const QString &operacion, QPushButton *cancelar, int pagina)
{
    if (trabajando_ || !AvisoRed(operacion))
        return false;
    BtnAnterior->setEnabled(false);
    BtnCancelar->setEnabled(false);
    cancelar->setEnabled(true);
    trabajando_ = true;
    Notebook1->setCurrentIndex(pagina);
    return true;
}

// Copies the selected company to the selected folder, or to as many removable disks as it takes
// when the folder is a disk's mount point. After Empezar, every way out goes through Terminar and
// PreguntaFinal, so the buttons come back.
void TVResguardo::BtnHacerClick()
{
    if (!Empezar(QStringLiteral("hacer"), BtnCancelHacer, 5))
        return;

    const QString codigo = Codigo(QueEmpresaHacer);
    const QString origen = QDir(entorno_.raizDatos).filePath(codigo);
    const QString destino = ConBarra(CarpetaSeleccionada(ArbolHacer));
    const bool extraible = EsDisquete(destino);
    QList<Entrada> lista;
    ListarFicheros(origen, lista, nullptr);
    // A first figure for the labels: 12 files listed give "1 de 13". alFichero brings its own
    // total with each file and replaces it.
    const int total = lista.size() + 1;
    LabelH3->setVisible(extraible);
    LabelH3->setText(Fmt(QStringLiteral("Disco nº %d"), {1}));
    LabelH1->setText(Linea(QueEmpresaHacer));
    LabelH2->setText(destino);
    LabelH4->setText(QStringLiteral("Empresa"));
    LabelH5->setText(Fmt(QStringLiteral("Fichero %d de %d"), {1, total}));
    ProcesoHacer->setValue(0);
    ProcesoHacerTotal->setRange(0, total);
    ProcesoHacerTotal->setValue(0);

    Copia copia;
    copia.carpetaEmpresa = origen;
    copia.codigo = codigo;
    copia.progreso = [this](qint64 p, qint64 t) { return Progreso(p, t); };
    copia.confirmarBorrado = ConfirmarBorradoDestino;
    copia.alFichero = [this](int numero, int de, const QString &nombre) {
        LabelH4->setText(NombreVisible(nombre));
        LabelH5->setText(Fmt(QStringLiteral("Fichero %d de %d"), {numero, de}));
        ProcesoHacerTotal->setRange(0, de);
        // The bar shows the files already finished: at file 3 of 10 it stands at 2. The maximum is
        // set after a successful copy.
        ProcesoHacerTotal->setValue(numero - 1);
        ProcesoHacer->setValue(0);
        QCoreApplication::processEvents();
    };
    Resultado resultado;
    int discos = 0;
    try {
        // The company's row is read before a copying function is called. If it fails, its message
        // is kept and neither the folder nor a disk is written.
        copia.campos = CamposEmpresa(entorno_.raizDatos, codigo);
    } catch (const EQuantoria &e) {
        resultado.mensaje = e.mensaje();
    } catch (const db::EngineError &e) {
        resultado.mensaje = e.message();
    }
    if (!resultado.mensaje.isEmpty()) {
        // the company's row cannot be read: reported below
    } else if (extraible) {
        // PedirDisco and ElegirDisco look for the next disks at this mount point, so it has to be
        // set before the first request.
        discoElegido_ = QDir::cleanPath(destino);
        // Remembers where each disk was found, so that capacidad, which is given a number, can be
        // asked about a folder. It is captured by reference and must live until HacerCopiaEnDiscos
        // returns.
        std::map<int, QString> carpetas;
        CopiaEnDiscos cd;
        cd.copia = copia;
        cd.pedirDisco = [&](int n) -> QString {
            // The code is empty because these disks are about to be written: they need not belong
            // to any set yet.
            QString carpeta = PedirDisco(n, QString(), LabelH3);
            // A write-protected disk: unprotected and put back in, or the run stops.
            while (!carpeta.isEmpty() && entorno_.protegido(carpeta)) {
                if (!PreguntaAceptar(Fmt(QStringLiteral("El disco %s está protegido contra "
                                                        "escritura.\r\rDesprotégalo y pulse "
                                                        "\"Aceptar\" para reintentar, o pulse "
                                                        "\"Cancelar\" para abortar la operación."),
                                         {carpeta}))) {
                    trabajando_ = false;
                    return QString();
                }
                // The disk is looked for again, since taking it out and putting it back may have
                // changed its mount point.
                carpeta = ElegirDisco(discoElegido_, entorno_.discos());
            }
            if (carpeta.isEmpty())
                return carpeta;
            carpetas[n] = carpeta;
            return carpeta;
        };
        // Set only when the caller brought its own measure; otherwise cd keeps what it had.
        if (entorno_.capacidad)
            cd.capacidad = [&](int n) { return entorno_.capacidad(carpetas[n]); };
        resultado = HacerCopiaEnDiscos(cd, &discos);
    } else {
        copia.destino = destino;
        resultado = HacerCopiaEnCarpeta(copia);
    }
    if (resultado.estado == Resultado::Fallido && !resultado.mensaje.isEmpty())
        AvisoError(resultado.mensaje);
    if (resultado.ok())
        ProcesoHacerTotal->setValue(ProcesoHacerTotal->maximum());
    Terminar(resultado.ok(), false);
    if (resultado.ok()) {
        QString error;
        // The folder is remembered for the next time, while a disk is not. Failing to write it is
        // just a notice: the backup is done and is still reported as a success.
        if (!extraible &&
            !GuardarUltimaCarpeta(entorno_.raizDatos, codigo, QDir::cleanPath(destino), &error))
            Aviso(error);
        // Sent before the final question, which waits for the user, so a listener learns the
        // result without that wait.
        emit RunTerminado(true);
        PreguntaFinal(Fmt(QStringLiteral("Copia de seguridad realizada con éxito.%s\r\r¿Desea "
                                         "hacer una copia de seguridad de otra empresa?"),
                          {extraible ? Fmt(QStringLiteral("\r\rEs aconsejable proteger los %d "
                                                          "discos grabados contra escritura."),
                                           {discos})
                                     : QString()}));
    } else {
        emit RunTerminado(false);
        PreguntaFinal(kNoFinalizada + QStringLiteral("\r\r¿Desea reintentar la copia de "
                                                     "seguridad o hacer la copia de seguridad de "
                                                     "otra empresa?"));
    }
}

// Restores in two stages: first it finds a set and settles with the user what goes over which
// company, touching no data, and then RestaurarEmpresa does the work. objetivo is the company that
// receives the data, empty for a new one.
void TVResguardo::BtnRestaurarClick()
{
    if (!Empezar(QStringLiteral("restaurar"), BtnCancelRestaurar, 6))
        return;

    const bool primero = QueEmpresaRestaurar->currentRow() == 0;
    QString objetivo = primero ? QString() : Codigo(QueEmpresaRestaurar);
    // Tells whether the company list has to be read again after a success. A new company makes it
    // so from the start, and a set from another company does so further down.
    bool cambiada = primero;
    QString origen = ConBarra(CarpetaSeleccionada(ArbolRestaurar));
    const bool extraible = EsDisquete(origen);
    LabelR1->setText(Linea(QueEmpresaRestaurar));
    LabelR2->setText(origen);
    LabelR3->setVisible(extraible);
    LabelR3->setText(Fmt(QStringLiteral("Disco nº %d"), {1}));
    LabelR4->setText(QStringLiteral("Empresa"));
    // The number of files stands in the set's descriptor, which has not been read yet, so a "?"
    // takes its place.
    LabelR5->setText(Fmt(QStringLiteral("Fichero %d de %s"), {1, QStringLiteral("?")}));
    ProcesoRestaurar->setValue(0);
    ProcesoRestaurarTotal->setValue(0);

    // Finding the set and asking the questions (LocalizarCopia).
    const QString enOrigen = QStringLiteral("El directorio de origen (%s) ");
    const QString reintentar =
        enOrigen + QStringLiteral("no contiene una copia de seguridad de %s.\r\rPulse "
                                  "\"Aceptar\" si desea reintentar o \"Cancelar\" para abortar la "
                                  "operación.");
    bool seguir = true;
    CopiaEncontrada copia;
    if (extraible) {
        discoElegido_ = QDir::cleanPath(origen);
        // No code is given, so any disk is accepted here and LocalizarCopia says what is on it.
        origen = PedirDisco(1, QString(), LabelR3);
        seguir = !origen.isEmpty();
    }
    // Before another attempt, takes the disk mounted now. When there is none, the former path
    // stays, so the next message still has a place to name. For an ordinary folder nothing changes
    // and the same path is read again.
    auto otraVez = [&] {
        if (extraible) {
            const QString disco = ElegirDisco(discoElegido_, entorno_.discos());
            if (!disco.isEmpty())
                origen = disco;
        }
    };
    // Each answer goes into seguir. continue tests it and examines the source once more, while
    // break leaves with the last answer, so after the loop seguir means that a set was found and
    // accepted.
    while (seguir) {
        const Localizacion l = LocalizarCopia(origen, copia);
        // A disk of a set, but not its first: the message names the disk and company found and
        // asks for number 1, where the restore begins.
        if (l == Localizacion::OtroDisco) {
            seguir = PreguntaAceptar(
                Fmt(enOrigen + QStringLiteral("contiene el disco nº %d de la empresa %s.\r\r"
                                              "Inserte el disco nº 1 y pulse \"Aceptar\" para "
                                              "reintentar o \"Cancelar\" para abortar la "
                                              "operación."),
                    {origen, copia.marcador.disco, copia.marcador.codigo}));
            otraVez();
            continue;
        }
        // In a folder this ends the run without a retry. On a disk it falls through to the next
        // question, where another disk can be put in.
        if (l == Localizacion::OtraVersion && !extraible) {
            Aviso(Fmt(enOrigen + QStringLiteral("no contiene una copia de seguridad de %s."),
                      {origen, QString(VersionCopia)}));
            seguir = false;
            break;
        }
        if (l != Localizacion::Encontrada) {
            seguir = PreguntaAceptar(Fmt(reintentar, {origen, QString(VersionCopia)}));
            otraVez();
            continue;
        }
        const QString codigoCopia = copia.marcador.codigo;
        // The set is from another company. With a target of 00012 and a set of 00007, Yes puts the
        // data of 00007 over 00012, No looks for another disk and Cancel stops. Yes still leads to
        // the second confirmation below.
        if (!objetivo.isEmpty() && objetivo != codigoCopia) {
            const TModalResult r = PreguntaSiNoCancelar(
                Fmt(enOrigen +
                        QStringLiteral("contiene una copia de seguridad de la empresa %s, no de la "
                                       "empresa %s.\r\rSi desea restaurar la copia de seguridad de "
                                       "%1:s sobre la empresa %2:s pulse \"Sí\".\rSi desea "
                                       "reintentar, inserte el disco apropiado y pulse \"No\".\rEn "
                                       "otro caso, pulse \"Cancelar\" para abortar la operación."),
                    {origen, codigoCopia, objetivo}));
            if (r == mrNo) {
                otraVez();
                continue;
            }
            seguir = r == mrYes;
            if (!seguir)
                break;
        } else if (objetivo == codigoCopia) {
            seguir = PreguntaAceptar(
                QStringLiteral("La copia de seguridad se realizó el día %1 a las %2.\r\r¿Desea "
                               "continuar?")
                    .arg(copia.fecha.toString(QStringLiteral("d/MM/yyyy")),
                         copia.fecha.toString(QStringLiteral("hh:mm"))));
            if (!seguir)
                break;
        }
        // For a new company, or for data of another one, the user sees the name and address kept
        // in the set. A field that the descriptor lacks shows a placeholder.
        if (objetivo.isEmpty() || objetivo != codigoCopia) {
            // ConfirmarRestauracion: whose the set is.
            const Descriptor &d = copia.descriptor;
            seguir =
                MensajeBotones(
                    Fmt(QStringLiteral("La copia de seguridad corresponde a:\r\t(%s) %s\r\t%s\r\t%s"
                                       "\r\tCIF: %s\ry se realizó el día %s.\r\r¿Está seguro de "
                                       "querer restaurarla?"),
                        {codigoCopia,
                         d.Campo(QStringLiteral("NOMBRE"))
                             .value_or(QStringLiteral("<Nombre desconocido>")),
                         d.Campo(QStringLiteral("DIRECCION"))
                             .value_or(QStringLiteral("<Dirección desconocida>")),
                         d.Campo(QStringLiteral("CIUDAD"))
                             .value_or(QStringLiteral("<Población desconocida>")),
                         d.Campo(QStringLiteral("CIF")).value_or(QStringLiteral("<desconocido>")),
                         copia.fecha.toString(QStringLiteral("d/MM/yyyy 'a las' hh:mm"))}),
                    mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes;
            // The restored data carry another company's particulars, so the list's lines may no
            // longer be true. The answer does not matter here, because Terminar reloads only after
            // a success.
            cambiada = true;
        }
        break;
    }

    // Stays Cancelado when the questions ended in a refusal, so that no error box appears, only
    // the final question.
    Resultado resultado{Resultado::Cancelado, {}};
    if (seguir) {
        const QString codigoCopia = copia.marcador.codigo;
        LabelR5->setText(
            Fmt(QStringLiteral("Fichero %d de %d"), {1, copia.descriptor.numFicheros}));
        ProcesoRestaurarTotal->setRange(0, copia.descriptor.numFicheros);
        ProcesoRestaurarTotal->setValue(1);
        Restauracion r;
        r.raizDatos = entorno_.raizDatos;
        r.codigo = objetivo;
        // This is the path where the set was found, which may differ from the folder selected if
        // the disk was changed in between.
        r.origen = origen;
        r.progreso = [this](qint64 p, qint64 t) { return Progreso(p, t); };
        r.confirmarSobrantes = ConfirmarSobrantes;
        r.alFichero = [this](int numero, int de, const QString &nombre) {
            LabelR4->setText(NombreVisible(nombre));
            LabelR5->setText(Fmt(QStringLiteral("Fichero %d de %d"), {numero, de}));
            ProcesoRestaurarTotal->setValue(numero - 1);
            ProcesoRestaurar->setValue(0);
            QCoreApplication::processEvents();
        };
        // Later disks are asked for with the company's code, so PedirDisco keeps asking until the
        // very volume that is due is in. A set in a folder needs no such function.
        if (extraible)
            r.pedirVolumen = [this](int disco, const QString &codigo) {
                return PedirDisco(disco, codigo, LabelR3);
            };
        QString codigoFinal;
        resultado = RestaurarEmpresa(r, &codigoFinal);
        // Turning this into Cancelado avoids an error box for something the user has just decided.
        if (!trabajando_ && resultado.estado == Resultado::Fallido && extraible)
            resultado = {Resultado::Cancelado, {}}; // the user gave up asking for a disk
        Q_UNUSED(codigoCopia);
    }
    if (resultado.estado == Resultado::Fallido && !resultado.mensaje.isEmpty())
        AvisoError(resultado.mensaje);
    if (resultado.ok())
        ProcesoRestaurarTotal->setValue(ProcesoRestaurarTotal->maximum());
    // A failed or cancelled restore does not reload the list, even for a new company.
    Terminar(resultado.ok(), resultado.ok() && cambiada);
    emit RunTerminado(resultado.ok());
    if (resultado.ok())
        PreguntaFinal(QStringLiteral("Copia de seguridad restaurada con éxito.\r\r¿Desea restaurar "
                                     "una copia de seguridad de otra empresa?"));
    else
        PreguntaFinal(kNoFinalizada + QStringLiteral("\r\r¿Desea reintentar la restauración de "
                                                     "esta o de otra empresa?"));
}

// Starts the migration program from the programs' folder and closes this one. If it is missing or
// does not start, the user is told and the wizard stays open.
void TVResguardo::Label6Click()
{
    const QString programa = QDir(entorno_.carpetaProgramas).filePath(QStringLiteral("vivoveroz"));
    if (!QFileInfo::exists(programa)) {
        Aviso(Fmt(QStringLiteral("No se encontró el programa Vivoveroz en donde se esperaba "
                                 "encontrarlo:\r\r\t%s\r\rPosiblemente el programa Vivoveroz no "
                                 "haya sido instalado."),
                  {programa}));
        return;
    }
    if (!entorno_.arrancar(programa)) {
        AvisoError(Fmt(QStringLiteral("Se produjo un error en el sistema al intentar abrir el "
                                      "programa Vivoveroz.\r\rPuede usted intentar abrir el "
                                      "programa manualmente a través del menú de %s > Vivoveroz."),
                       {NombreProducto}));
        return;
    }
    // The user is leaving for another program, so closeEvent must not offer the return to the one
    // that called.
    llamadoDesdePrograma_ = false;
    close();
}

// Escape arrives here. The dialog's own reject would hide the window without a closeEvent, so it
// is turned into a close, and during a run it does nothing.
void TVResguardo::reject()
{
    if (!trabajando_)
        close();
}

void TVResguardo::closeEvent(QCloseEvent *event)
{
    // Closing in the middle of a run would take away the labels and bars that its callbacks use.
    // The user has to cancel first.
    if (trabajando_) {
        event->ignore();
        return;
    }
    if (llamadoDesdePrograma_) {
        // Lowered before the question, so a second close while the box is open does not ask again.
        llamadoDesdePrograma_ = false;
        if (PreguntaSiNo(Fmt(QStringLiteral("¿Desea regresar a %s?"), {QString(VersionCopia)})))
            entorno_.arrancar(
                QDir(entorno_.carpetaProgramas).filePath(QStringLiteral("quantoria")));
    }
    // Not the dialog's own handling, which would reject (and come back here) first.
    event->accept();
}

} // namespace resguardo
