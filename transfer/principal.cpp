/*
 * Walks the user through six pages that gather the old generation, its folder, the companies and
 * the options, then runs the transfer on a worker thread. BtnSiguienteClick changes the pages and
 * prepares each one from what the earlier ones left in generacion_, mascara_ and carpetaOrigen_,
 * so they have to be visited in order. BtnVivoverozClick reads the widgets, hands copies of the
 * choices to the thread, and FinDelTraspaso restores the buttons when it ends. Calls from the
 * engine are passed to the window's own thread, posted when no answer is needed and blocking when
 * one is. The log in Memo is also the source of the printed pages.
 */
#include "transfer/principal.h"

#include "core/cursorespera.h"
#include "core/mensajes.h"
#include "platform/db/error.h"
#include "platform/report/page.h"
#include "platform/report/print.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/text/codepage.h"
#include "transfer/traspaso205.h"
#include "transfer/traspaso400.h"

#include <QAbstractFileIconProvider>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// One row for each radio button of the second page, in the same order. texto is more than a label:
// it is compared with "2.xx" and its first character picks the engine class.
struct Generacion {
    const char *texto;
    const char *carpeta; // below the home folder
    // Name patterns separated by semicolons, split before the folder is searched.
    const char *mascara;
    // Counts matching files, not patterns: the first row has two patterns but needs three files,
    // such as qn.bat and two .mem files.
    int ficheros;
};

const Generacion kGeneraciones[] = {
    {"2.xx", "QN220", "qn.bat;*.mem", 3},
    {"3.00", "QN300", "qnw.exe;empresa.dbf;empresa.mdx;empresa._bf;empresa._dx", 5},
    {"4.00", "QN400", "quantoria.exe;empresa.dbf;empresa.mdx;empresa._bf;empresa._dx;factura._tf",
     5},
};

QLabel *Etiqueta(const QString &texto, QWidget *padre, bool negrita = false)
{
    auto *l = new QLabel(texto, padre);
    l->setWordWrap(true);
    if (negrita) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// The page has no parent until PageControl1 takes it with addWidget. Its layout comes back through
// contenido, so the caller can go on adding below the title.
QWidget *Pagina(const QString &titulo, QVBoxLayout *&contenido)
{
    auto *p = new QWidget;
    contenido = new QVBoxLayout(p);
    QLabel *t = Etiqueta(titulo, p, true);
    QFont f = t->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    t->setFont(f);
    contenido->addWidget(t);
    return p;
}

// The folder tree shows names only: the desktop's icon theme is not needed to pick a folder.
class SinIconos : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType) const override { return {}; }
    QIcon icon(const QFileInfo &) const override { return {}; }
};

// Plain text replacement of "%s", not printf formatting, so other percent signs in the text or the
// value stay as they are.
QString Formatear(const char *formato, const QString &valor)
{
    return QString::fromUtf8(formato).replace(QStringLiteral("%s"), valor);
}

} // namespace

// Works in two passes, in millimetres: first the lines are cut to the page width, then each
// resulting line gets a row on a page. Cutting first matters because a continuation takes a row of
// its own and so moves what follows.
std::vector<report::Page> PaginasDelRegistro(const QStringList &lineas, const QFont &fuente)
{
    const QSizeF a4(210, 297);
    const double margen = 15;
    // Font size from points to millimetres, plus 30% spacing. At 9 points: 9 * 25.4 / 72 = 3.175,
    // times 1.3 = 4.13 mm, which gives 64 rows in the 267 mm between margins. A font set in pixels
    // reports -1 points and falls back to the 3 mm minimum.
    const double alto = qMax(3.0, fuente.pointSizeF() * 25.4 / 72 * 1.3);
    // At least one row, even for a huge font: porPagina is used below as a divisor.
    const int porPagina = qMax(1, int((a4.height() - 2 * margen) / alto));
    // A line wider than the page goes on in the next ones, cut at a blank where there is one
    // (the pages are laid out at 96 dots per inch).
    const QFontMetricsF medidas(fuente);
    // 180 mm of text width come to about 680 dots.
    const double ancho = (a4.width() - 2 * margen) * 96 / 25.4;
    QStringList impresas;
    for (QString linea : lineas) {
        while (medidas.horizontalAdvance(linea) > ancho) {
            // Starting at 1 means that every turn takes at least one character off the line, so
            // the loop ends even if a single character is wider than the page.
            qsizetype corte = 1;
            while (corte < linea.size() &&
                   medidas.horizontalAdvance(linea.left(corte + 1)) <= ancho)
                ++corte;
            // The search starts at corte itself, so a blank just after the last character that
            // fits also counts. In "abc def" with corte 5, the blank at 3 leaves "abc" here and
            // "def" for the next turn. A blank at 0 is passed over, as cutting there would print
            // an empty line.
            const qsizetype blanco = linea.lastIndexOf(u' ', corte);
            if (blanco > 0)
                corte = blanco;
            impresas << linea.left(corte);
            // Trimming drops the blank at the cut, so a continuation starts at the margin.
            linea = linea.mid(corte).trimmed();
        }
        impresas << linea;
    }
    std::vector<report::Page> paginas;
    for (int i = 0; i < impresas.size(); ++i) {
        if (i % porPagina == 0)
            paginas.push_back(report::Page{a4, {}});
        // An empty line draws nothing but still uses up its row, because the row comes from i.
        if (impresas[i].isEmpty())
            continue;
        report::TextItem t;
        t.rect = QRectF(margen, margen + (i % porPagina) * alto, a4.width() - 2 * margen, alto);
        t.lines = {impresas[i]};
        t.font = fuente;
        paginas.back().items.push_back(t);
    }
    // An empty log still gives one blank page, so the caller never gets an empty list.
    if (paginas.empty())
        paginas.push_back(report::Page{a4, {}});
    return paginas;
}

// Builds all the pages at once. The order of the addWidget calls on PageControl1 fixes the page
// indexes that the handlers compare with: 1 generation, 2 folder, 3 companies, 5 log. Moving a
// page means changing those numbers too.
TVVivoveroz::TVVivoveroz(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Traspaso de datos a Zidividir 5"));
    auto *raiz = new QVBoxLayout(this);
    auto *centro = new QHBoxLayout;
    raiz->addLayout(centro, 1);

    auto *izquierda = new QFrame(this);
    izquierda->setFrameShape(QFrame::StyledPanel);
    izquierda->setMinimumWidth(110);
    auto *li = new QVBoxLayout(izquierda);
    LabelPaso = Etiqueta(QStringLiteral("Paso 1"), izquierda, true);
    li->addWidget(LabelPaso);
    li->addStretch();
    centro->addWidget(izquierda);

    PageControl1 = new QStackedWidget(this);
    centro->addWidget(PageControl1, 1);

    // Set anew by each call to Pagina; from then on c is the layout of the page being built.
    QVBoxLayout *c;
    // Paso1
    QWidget *p1 = Pagina(QStringLiteral("Introducción"), c);
    c->addWidget(Etiqueta(
        QStringLiteral("Este programa traspasa los datos de una versión anterior de Quantoria a "
                       "Zidividir 5: empresas, artículos, clientes, proveedores, documentos y "
                       "bancos. Los datos de la versión anterior no se modifican."),
        p1));
    c->addWidget(
        Etiqueta(QStringLiteral("(Si está reinstalando Zidividir 5 no necesita realizar un "
                                "traspaso; en tal caso pulse el botón \"Salir\".)"),
                 p1));
    c->addStretch();
    PageControl1->addWidget(p1);

    // Paso2
    QWidget *p2 = Pagina(QStringLiteral("Versión anterior"), c);
    RB1_1 = new QRadioButton(QStringLiteral("Quantoria &2.20, 2.15 y 2.10 (MS-DOS)"), p2);
    RB1_2 = new QRadioButton(QStringLiteral("Quantoria &3.00"), p2);
    RB1_3 = new QRadioButton(QStringLiteral("Quantoria &4.00"), p2);
    // The signal is clicked, not toggled, so it answers the user's own choice and not a change
    // made by code.
    for (QRadioButton *r : {RB1_1, RB1_2, RB1_3}) {
        c->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &TVVivoveroz::RB1_1Click);
    }
    c->addWidget(
        Etiqueta(QStringLiteral("(Si dispone de una versión de Quantoria anterior a la 2.10 "
                                "no podrá realizar el traspaso con este programa.)"),
                 p2));
    c->addStretch();
    PageControl1->addWidget(p2);

    // Paso3
    QWidget *p3 = Pagina(QStringLiteral("Localización de la versión anterior"), c);
    Label2_1 = Etiqueta(QString(), p3);
    c->addWidget(Label2_1);
    c->addWidget(Etiqueta(
        QStringLiteral("Debe especificar la carpeta donde se encuentra instalada dicha versión:"),
        p3));
    carpetas_ = new QFileSystemModel(this);
    // The model does not take ownership of its icon provider, so this one is static and outlives
    // every window.
    static SinIconos sinIconos;
    carpetas_->setIconProvider(&sinIconos);
    // Set before setRootPath, which starts the reading. The model then keeps no watch on the
    // folders it shows, and later changes on disk do not appear by themselves.
    carpetas_->setOption(QFileSystemModel::DontWatchForChanges);
    carpetas_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    carpetas_->setRootPath(QDir::rootPath());
    DirTree = new QTreeView(p3);
    DirTree->setModel(carpetas_);
    // Column 0 is the name; size, type and date are hidden.
    for (int i = 1; i < carpetas_->columnCount(); ++i)
        DirTree->hideColumn(i);
    DirTree->header()->hide();
    c->addWidget(DirTree, 1);
    // The selection model exists only after setModel, so this connection has to follow it.
    connect(DirTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TVVivoveroz::DirTreeDirChange);
    LabelDir = Etiqueta(QString(), p3);
    c->addWidget(LabelDir);
    Label2_2 = Etiqueta(QString(), p3);
    c->addWidget(Label2_2);
    c->addWidget(
        Etiqueta(QStringLiteral("IMPORTANTE: El programa de traspaso no puede leer los datos "
                                "almacenados en  una copia de seguridad; solamente puede "
                                "leerlos de una instalación del programa."),
                 p3));
    PageControl1->addWidget(p3);

    // Paso4
    QWidget *p4 = Pagina(QStringLiteral("Empresas que desea traspasar"), c);
    Label3_1 = Etiqueta(QString(), p4);
    c->addWidget(Label3_1);
    EmprOrigen = new QListWidget(p4);
    EmprOrigen->setSortingEnabled(true);
    c->addWidget(EmprOrigen, 1);
    // Ticking a box arrives here as a change of the item. Items get their flags and check state
    // before they join the list, so filling it does not raise this signal.
    connect(EmprOrigen, &QListWidget::itemChanged, this, &TVVivoveroz::EmprOrigenClickCheck);
    Label3_2 = Etiqueta(QString(), p4);
    c->addWidget(Label3_2);
    c->addWidget(Etiqueta(QStringLiteral("Si se produce un error durante el traspaso, la empresa "
                                         "destino (versión 5) quedará inservible. Usted deberá "
                                         "solucionar el problema que produjo el error y reintentar "
                                         "el traspaso."),
                          p4));
    PageControl1->addWidget(p4);

    // Paso5
    QWidget *p5 = Pagina(QStringLiteral("Opciones del traspaso"), c);
    c->addWidget(Etiqueta(QStringLiteral("Códigos de empresa"), p5, true));
    c->addWidget(
        Etiqueta(QStringLiteral("El programa de traspaso siempre intenta mantener el mismo "
                                "código de las empesas que traspasa. Por ejemplo, la empresa "
                                "origen 00001 se traspasará a la empresa destino 00001."),
                 p5));
    c->addWidget(Etiqueta(
        QStringLiteral("Indique qué hacer en caso de que el código de la empresa esté en uso:"),
        p5));
    Sobreescribir_ = new QRadioButton(
        QStringLiteral("S&obreescribir los datos existentes por los traspasados."), p5);
    NuevaEmpresa = new QRadioButton(
        QStringLiteral("&Utilizar un código de empresa nuevo no utilizado por otras empresas"), p5);
    // With this default, sobreescribir_ stays false unless the user picks the other button.
    NuevaEmpresa->setChecked(true);
    c->addWidget(Sobreescribir_);
    c->addWidget(NuevaEmpresa);
    // Radio buttons exclude each other among those with the same parent. The two error options sit
    // in this frame so that choosing one does not clear the choice about company codes; the frame
    // also lets BtnSiguienteClick hide them together.
    Panel2 = new QFrame(p5);
    auto *lp = new QVBoxLayout(Panel2);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->addWidget(Etiqueta(QStringLiteral("Errores en los ficheros de origen"), Panel2, true));
    Label4_1 = Etiqueta(QString(), Panel2);
    lp->addWidget(Label4_1);
    RadioButton3 = new QRadioButton(QStringLiteral("&Detener el traspaso completamente"), Panel2);
    RadioButton4 = new QRadioButton(
        QStringLiteral("D&etener el traspaso de la empresa y continuar traspasando otras empresas"),
        Panel2);
    RadioButton4->setChecked(true);
    lp->addWidget(RadioButton3);
    lp->addWidget(RadioButton4);
    c->addWidget(Panel2);
    c->addStretch();
    PageControl1->addWidget(p5);

    // Paso6
    QWidget *p6 = Pagina(QStringLiteral("Preparado para comenzar el traspaso"), c);
    c->addWidget(
        Etiqueta(QStringLiteral("Pulse el botón \"Vivoveroz\" para comenzar el traspaso. "
                                "Abajo aparecerán indicaciones del estado y progreso de la "
                                "operación, así como las posibles incidencias que se "
                                "produzcan."),
                 p6));
    Memo = new QPlainTextEdit(p6);
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Asked first because Qt would otherwise put another font in place of a missing one; without
    // it Memo keeps the dialog's font.
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        Memo->setFont(QFont(QStringLiteral("Tahoma")));
    c->addWidget(Memo, 1);
    PageControl1->addWidget(p6);

    auto *botones = new QHBoxLayout;
    BtnImprimir = new QPushButton(QStringLiteral("&Imprimir incidencias"), this);
    BtnVivoveroz = new QPushButton(QStringLiteral("&Vivoveroz"), this);
    BtnAnterior = new QPushButton(QStringLiteral("<< &Anterior"), this);
    BtnSiguiente = new QPushButton(QStringLiteral("&Siguiente >>"), this);
    BtnSalir = new QPushButton(QStringLiteral("Salir"), this);
    BtnImprimir->hide();
    BtnVivoveroz->hide();
    BtnAnterior->setEnabled(false);
    BtnSiguiente->setDefault(true);
    botones->addWidget(BtnImprimir);
    botones->addStretch();
    // Buttons in a dialog are auto-default and take over the Enter key when they get the focus.
    // Turning that off leaves Enter with BtnSiguiente.
    for (QPushButton *b : {BtnVivoveroz, BtnAnterior, BtnSiguiente, BtnSalir}) {
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    raiz->addLayout(botones);
    // The lambdas give the direction in place of the checked flag that clicked carries.
    connect(BtnSiguiente, &QPushButton::clicked, this, [this] { BtnSiguienteClick(true); });
    connect(BtnAnterior, &QPushButton::clicked, this, [this] { BtnSiguienteClick(false); });
    connect(BtnVivoveroz, &QPushButton::clicked, this, &TVVivoveroz::BtnVivoverozClick);
    connect(BtnSalir, &QPushButton::clicked, this, &TVVivoveroz::BtnSalirClick);
    connect(BtnImprimir, &QPushButton::clicked, this, &TVVivoveroz::BtnImprimirClick);
    resize(640, 480);
}

// The worker uses this object through its captured pointer, so it has to finish before the members
// are destroyed. FinDelTraspaso sets hilo_ to null, and then there is nothing to wait for.
TVVivoveroz::~TVVivoveroz()
{
    if (hilo_) {
        cancelar = true;
        hilo_->wait();
    }
}

// A path that the model cannot find leaves the selection as it was.
void TVVivoveroz::SeleccionarCarpeta(const QString &carpeta)
{
    const QModelIndex i = carpetas_->index(QDir::cleanPath(carpeta));
    if (!i.isValid())
        return;
    DirTree->setCurrentIndex(i);
    DirTree->scrollTo(i);
    // Called directly because currentChanged is not emitted when the folder was already the
    // current one.
    DirTreeDirChange();
}

// Empty when nothing is selected in the tree; DirTreeDirChange relies on this to keep the next
// button off.
QString TVVivoveroz::CarpetaSeleccionada() const
{
    return carpetas_->filePath(DirTree->currentIndex());
}

int TVVivoveroz::EmpresasMarcadas() const
{
    int n = 0;
    for (int i = 0; i < EmprOrigen->count(); ++i)
        n += EmprOrigen->item(i)->checkState() == Qt::Checked;
    return n;
}

// First sets what depends on the page number alone, then lets the switch refine it for the page
// being entered. The cases may turn off the BtnSiguiente that was just enabled, so the order
// matters.
void TVVivoveroz::BtnSiguienteClick(bool adelante)
{
    // Held between 0 and 5, so a step beyond either end stays on the same page.
    const int pagina = qBound(0, PageControl1->currentIndex() + (adelante ? 1 : -1), 5);
    PageControl1->setCurrentIndex(pagina);
    LabelPaso->setText(QStringLiteral("Paso %1").arg(pagina + 1));
    BtnAnterior->setEnabled(pagina > 0);
    BtnSiguiente->setEnabled(pagina < 5);
    BtnSiguiente->setVisible(pagina < 5);
    BtnVivoveroz->setVisible(pagina == 5);
    if (pagina == 5) {
        BtnVivoveroz->setEnabled(true);
        BtnVivoveroz->setFocus();
    }
    switch (pagina) {
    case 1:
        // On a first visit no generation is chosen and the button stays off until RB1_1Click turns
        // it on.
        BtnSiguiente->setEnabled(RB1_1->isChecked() || RB1_2->isChecked() || RB1_3->isChecked());
        for (QRadioButton *r : {RB1_1, RB1_2, RB1_3})
            if (r->isChecked())
                r->setFocus();
        break;
    case 2: {
        const int g = RB1_3->isChecked() ? 2 : RB1_2->isChecked() ? 1 : 0;
        const Generacion &gen = kGeneraciones[g];
        // generacion_ is still empty only on the first visit, so the usual folder is proposed once
        // and a folder picked later is kept. The test has to come before the assignment below.
        if (generacion_.isEmpty())
            SeleccionarCarpeta(QDir::homePath() + u'/' + QLatin1String(gen.carpeta));
        generacion_ = QLatin1String(gen.texto);
        mascara_ = QString::fromLatin1(gen.mascara).split(u';');
        ficherosEsperados_ = gen.ficheros;
        Label2_1->setText(
            Formatear("El programa de traspaso debe conocer dónde se encuentra "
                      "instalada la versión %s de Quantoria para poder leer los datos.",
                      generacion_));
        Label2_2->setText(Formatear(
            "Si la versión %s no se encuentra en este ordenador o en alguno de la red local, no "
            "podrá acceder a sus datos y, por tanto, no podrá realizar el traspaso, por lo que "
            "deberá salir de este programa ahora.",
            generacion_));
        Label3_1->setText(Formatear(
            "Escoja las empresas existentes en la versión %s que desea traspasar a Zidividir 5:",
            generacion_));
        Label3_2->setText(
            Formatear("El traspaso leerá los datos de la empresa origen (versión %s) y "
                      "los reescribirá en la empresa destino (versión 5).",
                      generacion_));
        Label4_1->setText(Formatear("Los ficheros de la versión %s pueden contener errores por "
                                    "diversas causas. Indique qué hacer en caso de producirse un "
                                    "error:",
                                    generacion_));
        // Repeated here because the call made through SeleccionarCarpeta ran before the new mask
        // and file count were set, and a change of generation alters the verdict on the same
        // folder.
        DirTreeDirChange();
        DirTree->setFocus();
        break;
    }
    case 3:
        // Coming back from the options keeps the list and its ticks, and the next button stays
        // enabled.
        if (!adelante)
            break;
        EmprOrigen->clear();
        // The folder is fixed here; the listing and the transfer both use this copy, not the tree.
        carpetaOrigen_ = CarpetaSeleccionada();
        if (generacion_ == QLatin1String("2.xx")) {
            // This generation has no companies table to read, so its one company is written in the
            // same "code - name" form as the others.
            auto *item = new QListWidgetItem(QStringLiteral("00001 - Única empresa existente"));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            EmprOrigen->addItem(item);
        } else {
            ListarEmpresas();
        }
        // A new list has no ticks; EmprOrigenClickCheck enables the button with the first one.
        BtnSiguiente->setEnabled(false);
        EmprOrigen->setFocus();
        break;
    case 4:
        (Sobreescribir_->isChecked() ? Sobreescribir_ : NuevaEmpresa)->setFocus();
        // Whether to go on with other companies is a question only when two or more are ticked.
        if (adelante)
            Panel2->setVisible(EmpresasMarcadas() > 1);
        break;
    case 5:
        // Each arrival at the last page starts with an empty log, which also clears the one of a
        // failed run.
        Memo->clear();
        BtnImprimir->hide();
        break;
    default:
        break;
    }
}

void TVVivoveroz::ListarEmpresas()
{
    // The companies table of the old installation, read-only: one item per row.
    TCursorEspera espera;
    // Sorting is off while rows are added, so they are not reordered at each insertion; one
    // sortItems at the end does it by text, and so by code.
    EmprOrigen->setSortingEnabled(false);
    try {
        // Read from a copy: opening the installation's own table could write into it.
        const TCopiaDeOrigen copia(carpetaOrigen_, QStringLiteral("EMPRESA.DBF"));
        db::Table tabla;
        tabla.setCodePage(text::CodePage::Windows1252);
        tabla.open(copia.Carpeta(), QStringLiteral("EMPRESA.DBF"), {}, db::Table::Access::ReadOnly);
        for (tabla.first(); !tabla.eof(); tabla.next()) {
            // BtnVivoverozClick gets the code back by cutting this text at the first " - ", so the
            // separator has to be the same in both places.
            auto *item = new QListWidgetItem(QStringLiteral("%1 - %2").arg(
                tabla.fieldByName(QStringLiteral("CODIGO")).asString().trimmed(),
                tabla.fieldByName(QStringLiteral("NOMBRE")).asString().trimmed()));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            EmprOrigen->addItem(item);
        }
    } catch (const db::EngineError &e) {
        // After a failure the page stays open. If no row was added there is nothing to tick, so
        // the wizard cannot go forward from it.
        MostrarError(
            QStringLiteral("No se pudo leer el fichero de empresas \"%1\":\r\r%2")
                .arg(QDir::toNativeSeparators(carpetaOrigen_ + QStringLiteral("/EMPRESA.DBF")),
                     e.message()));
    } catch (const EQuantoria &e) {
        MostrarError(
            QStringLiteral("No se pudo leer el fichero de empresas \"%1\":\r\r%2")
                .arg(QDir::toNativeSeparators(carpetaOrigen_ + QStringLiteral("/EMPRESA.DBF")),
                     e.mensaje()));
    }
    EmprOrigen->sortItems();
}

void TVVivoveroz::RB1_1Click()
{
    if (PageControl1->currentIndex() == 1)
        BtnSiguiente->setEnabled(true);
}

void TVVivoveroz::DirTreeDirChange()
{
    const QString carpeta = CarpetaSeleccionada();
    LabelDir->setText(QDir::toNativeSeparators(carpeta));
    // The tree can also move while another page is shown, and the next button then belongs to that
    // page.
    if (PageControl1->currentIndex() != 2)
        return;
    // The files of the folder that match the mask, in any letter case.
    const QStringList ficheros =
        carpeta.isEmpty() ? QStringList() : QDir(carpeta).entryList(mascara_, QDir::Files);
    // The count has to be exact. For 3.00, a folder without empresa.mdx gives 4 matches against
    // the 5 expected and the button stays off.
    BtnSiguiente->setEnabled(!carpeta.isEmpty() && ficheros.size() == ficherosEsperados_);
}

void TVVivoveroz::EmprOrigenClickCheck()
{
    if (PageControl1->currentIndex() == 3)
        BtnSiguiente->setEnabled(EmpresasMarcadas() > 0);
}

// Touches the widget directly, so it has to run on the window's thread; the worker goes through
// AgregarLinea. Moving the cursor keeps the last line in view.
void TVVivoveroz::Anadir(const QString &linea)
{
    Memo->appendPlainText(linea);
    Memo->moveCursor(QTextCursor::End);
}

void TVVivoveroz::Cambiar(const QString &linea)
{
    QTextCursor c(Memo->document()->lastBlock());
    c.select(QTextCursor::BlockUnderCursor);
    // Narrows the selection to the text of the last line. BlockUnderCursor also takes in the break
    // before it, and replacing that would join the new text to the previous line.
    c.movePosition(QTextCursor::StartOfBlock);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(linea);
    Memo->moveCursor(QTextCursor::End);
}

// Posted without waiting, so the engine is not held up by repainting. The lambda keeps its own
// copy of the line because the call returns before it runs.
void TVVivoveroz::AgregarLinea(const QString &linea)
{
    QMetaObject::invokeMethod(
        this, [this, linea] { Anadir(linea); }, Qt::QueuedConnection);
}

// Goes through the same queue as AgregarLinea, so the line replaced is the last one posted before
// this call.
void TVVivoveroz::CambiarUltimaLinea(const QString &linea)
{
    QMetaObject::invokeMethod(
        this, [this, linea] { Cambiar(linea); }, Qt::QueuedConnection);
}

// The worker stops here until the user answers, which is why the lambda can capture locals by
// reference. It must not be called from the window's own thread: a blocking call to one's own
// thread never returns.
bool TVVivoveroz::AceptarDatosCorruptos(const QString &mensaje)
{
    bool aceptar = false;
    QMetaObject::invokeMethod(
        this,
        [&] {
            aceptar = MensajeBotones(mensaje, mtError, {mbOK, mbCancel}, mbOK) == mrOk;
        },
        Qt::BlockingQueuedConnection);
    return aceptar;
}

void TVVivoveroz::Avisar(const QString &mensaje)
{
    QMetaObject::invokeMethod(
        this, [&] { MostrarAviso(mensaje); }, Qt::BlockingQueuedConnection);
}

// Override cursors form a stack in Qt, so each call with true needs a later one with false.
void TVVivoveroz::CursorDeEspera(bool espera)
{
    QMetaObject::invokeMethod(
        this,
        [espera] {
            if (espera)
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QGuiApplication::restoreOverrideCursor();
        },
        Qt::QueuedConnection);
}

// Everything the worker needs from the widgets is read here and captured by value, since widgets
// may be used only from the window's thread. The flags are reset because a failed transfer can be
// tried again from the same window.
void TVVivoveroz::BtnVivoverozClick()
{
    BtnAnterior->setEnabled(false);
    BtnVivoveroz->setEnabled(false);
    BtnSalir->setText(QStringLiteral("Cancelar"));
    ocupado_ = true;
    todoBien = true;
    cancelar = false;
    Anadir(QStringLiteral("INICIO DEL TRASPASO"));
    Anadir(QString());
    QStringList codigos;
    for (int i = 0; i < EmprOrigen->count(); ++i)
        if (EmprOrigen->item(i)->checkState() == Qt::Checked)
            codigos << EmprOrigen->item(i)->text().section(QStringLiteral(" - "), 0, 0);
    sobreescribir_ = Sobreescribir_->isChecked();
    const bool detener = RadioButton3->isChecked();
    const QString carpeta = carpetaOrigen_;
    // "3.00" gives '3'. generacion_ cannot be empty here, as the third page sets it on the way to
    // this one.
    const QChar generacion = generacion_.at(0);
    hilo_ = QThread::create([this, codigos, detener, carpeta, generacion] {
        // Marks the run as failed even when there is no text to show. With a text, the worker
        // waits in Avisar until the box is closed.
        const auto fallo = [this](const QString &mensaje) {
            todoBien = false;
            if (!mensaje.isEmpty())
                Avisar(mensaje);
        };
        // One engine serves all the ticked companies. If it cannot be created the thread just
        // returns, and finished still brings the window to FinDelTraspaso.
        std::unique_ptr<TTraspasador> t;
        try {
            if (generacion == u'4')
                t = std::make_unique<TTraspasador400>(*this);
            else if (generacion == u'3')
                t = std::make_unique<TTraspasador300>(*this);
            else
                t = std::make_unique<TTraspasador205>(*this);
        } catch (const EQuantoria &e) {
            fallo(e.mensaje());
            return;
        } catch (const db::EngineError &e) {
            fallo(e.message());
            return;
        }
        for (const QString &codigo : codigos) {
            try {
                t->VivoverozEmpresa(carpeta, codigo, generacion);
                // Success goes straight to the next company; the test of detener is reached only
                // after a failure.
                continue;
            } catch (const EQuantoria &e) {
                fallo(e.mensaje());
            } catch (const db::EngineError &e) {
                fallo(e.message());
            } catch (const std::exception &e) {
                fallo(QString::fromLocal8Bit(e.what()));
            }
            if (detener)
                break;
        }
        // One failed company is enough to skip this closing step, even if the others went well.
        if (todoBien)
            t->FinalizarTraspaso();
    });
    // The window lives in another thread than the one that emits, so the slot is queued behind the
    // log lines already posted and the closing lines come last.
    connect(hilo_, &QThread::finished, this, &TVVivoveroz::FinDelTraspaso);
    hilo_->start();
}

void TVVivoveroz::FinDelTraspaso()
{
    // finished is emitted just before the thread really ends, so it is waited for before it is
    // released.
    hilo_->wait();
    hilo_->deleteLater();
    hilo_ = nullptr;
    ocupado_ = false;
    BtnSalir->setText(QStringLiteral("Salir"));
    // After a good run both buttons go away and the same transfer cannot be started again from
    // here.
    BtnVivoveroz->setVisible(!todoBien);
    BtnAnterior->setVisible(!todoBien);
    Anadir(QString());
    Anadir(QString());
    Anadir(QStringLiteral("FIN DEL TRASPASO"));
    if (!todoBien) {
        // Replaces the closing line just added instead of writing a second one.
        Cambiar(QStringLiteral("FIN DEL TRASPASO - HUBO PROBLEMAS"));
    } else if (generacion_ == QLatin1String("2.xx")) {
        Anadir(QString());
        Anadir(QStringLiteral(
            "RECUERDE: debe editar la ficha de la empresa traspasada y rellenar sus campos."));
    }
    BtnImprimir->show();
    BtnSalir->setFocus();
    if (todoBien)
        cerrarSinPreguntar_ = true;
    else
        BtnAnterior->setEnabled(true);
    emit TraspasoTerminado();
}

// The same button closes the window when idle and asks to cancel during a run. Cancelling only
// raises a flag: the window stays open until the worker ends. Once it is raised, the question is
// not repeated.
void TVVivoveroz::BtnSalirClick()
{
    if (!ocupado_) {
        close();
        return;
    }
    if (!cancelar &&
        Confirmar(QStringLiteral("¿Seguro que desea cancelar el traspaso de esta empresa?")))
        cancelar = true;
}

// The Escape key arrives here. The base version would hide the dialog without passing through
// closeEvent and its questions.
void TVVivoveroz::reject() { BtnSalirClick(); }

// Does not call the base version, which would call reject and come back to BtnSalirClick. During a
// run the event is refused and becomes a request to cancel.
void TVVivoveroz::closeEvent(QCloseEvent *event)
{
    if (ocupado_) {
        event->ignore();
        BtnSalirClick();
        return;
    }
    // On the first page nothing has been chosen yet, and after a good run nothing is left to lose,
    // so neither asks.
    if (PageControl1->currentIndex() == 0 || cerrarSinPreguntar_ ||
        Confirmar(QStringLiteral("¿Esta seguro de querer abandonar el proceso de traspaso?")))
        event->accept();
    else
        event->ignore();
}

bool TVVivoveroz::ImprimirRegistro(const QString &impresora, QString *error)
{
    report::PrintSettings ajustes;
    ajustes.printer = impresora;
    ajustes.jobTitle = windowTitle();
    // Any result of zero or less counts as a failure, and the reason is then expected in *error.
    return report::printPages(PaginasDelRegistro(Memo->toPlainText().split(u'\n'), Memo->font()),
                              ajustes, error) > 0;
}

void TVVivoveroz::BtnImprimirClick()
{
    QPrinter impresora;
    QPrintDialog dialogo(&impresora, this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!ImprimirRegistro(impresora.printerName(), &error))
        MostrarError(error);
}
