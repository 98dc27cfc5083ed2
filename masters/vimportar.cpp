/*
 * Walks the user through four pages that load a text list into the articles, customers or
 * suppliers table. Siguiente acts on the current page: leaving the first one reads the file, finds
 * its separator and fills the preview, and the last one runs the import. asignaciones_ runs
 * parallel to campos_, one entry per destination field, and is what the third page edits and
 * TImportador receives. Page changes go through IrAPagina, which also sets the title and the
 * buttons. While the import runs, Avance lets window events through, so reject() can raise
 * cancelar_ and the next call of Avance asks the importer to stop.
 */
#include "masters/vimportar.h"

#include "core/cursorespera.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/labelhtml.h"
#include "core/mensajes.h"
#include "frame/lanzadores.h"
#include "masters/importador.h"

#include "platform/db/table.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString TextoSiguiente = QStringLiteral("&Siguiente >>>");
const QString TextoImportar = QStringLiteral("&Importar");

// Indexed by page number, so the order must follow that of the addWidget calls on Paginas.
// IrAPagina replaces the second title when the file's format is not valid.
const char *const TitulosPaginas[] = {"Ficheros de origen y destino",
                                      "Examinar el contenido del fichero de origen",
                                      "Asignar campos", "Listo para importar"};

// Takes the place of the preview grid on the second page when DetectarSeparador finds no
// separator.
const QString TextoFormatoInvalido = QStringLiteral(
    "El fichero origen debe ser un <B>texto</B> con <B>un registro por línea</B>. Cada línea "
    "debe tener <B>el mismo número de campos</B> separados por <B>coma</B>, <B>punto y coma</B> "
    "o por <B>tabuladores</B>.<BR><BR>Pulse el botón <B>Anterior</B> para realizar una nueva "
    "selección.");

THintStringGrid *Rejilla(QWidget *padre, const char *nombre, int fijasCol, int fijasFila)
{
    auto *r = new THintStringGrid(padre);
    r->setObjectName(QString::fromLatin1(nombre));
    r->setFixedCols(fijasCol);
    r->setFixedRows(fijasFila);
    return r;
}

} // namespace

// Builds the pages in the order of their indexes, then the buttons. IrAPagina(0) comes last
// because it sets the title and the state of widgets that must exist by then.
TVImportar::TVImportar(QWidget *parent) : TVDialogo0(parent)
{
    setObjectName(QStringLiteral("VImportar"));
    setWindowTitle(QStringLiteral("Importar datos"));
    campos_.clear();

    auto *vertical = new QVBoxLayout(Panel1);
    vertical->setContentsMargins(8, 8, 8, 4);
    Titulo = new QLabel(Panel1);
    Titulo->setObjectName(QStringLiteral("Titulo"));
    QFont negrita = Titulo->font();
    negrita.setBold(true);
    negrita.setPointSizeF(negrita.pointSizeF() * 1.2);
    Titulo->setFont(negrita);
    vertical->addWidget(Titulo);
    Paginas = new QStackedWidget(Panel1);
    Paginas->setObjectName(QStringLiteral("Paginas"));
    vertical->addWidget(Paginas, 1);

    // Page 1: the kind and the file.
    auto *p1 = new QWidget(Paginas);
    auto *l1 = new QVBoxLayout(p1);
    l1->addWidget(new QLabel(QStringLiteral("Fichero que recibirá los datos:"), p1));
    rb1 = new QRadioButton(QStringLiteral("&Artículos"), p1);
    rb2 = new QRadioButton(QStringLiteral("&Clientes"), p1);
    rb3 = new QRadioButton(QStringLiteral("&Proveedores"), p1);
    auto *grupoTipo = new QButtonGroup(this);
    int id = 0;
    for (QRadioButton *rb : {rb1, rb2, rb3}) {
        // The name is made before id grows, so the names run from rb1 to rb3 while the group ids
        // run from 0 to 2.
        rb->setObjectName(QStringLiteral("rb%1").arg(id + 1));
        grupoTipo->addButton(rb, id++);
        l1->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, [this] { TipoPulsado(); });
    }
    // Articles with a stock break-down take their rows from the editor, not from a flat list.
    rb1->setEnabled(!UsarTallasOColores && !UsarTallas && !UsarColores && !UsarTrazabilidad);
    auto *etiquetaFichero =
        new QLabel(QStringLiteral("&Fichero del que se extraerán los datos:"), p1);
    l1->addSpacing(8);
    l1->addWidget(etiquetaFichero);
    auto *filaFichero = new QHBoxLayout;
    Edit1 = new QLineEdit(p1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    etiquetaFichero->setBuddy(Edit1);
    Button1 = new QPushButton(QStringLiteral("E&xaminar"), p1);
    Button1->setObjectName(QStringLiteral("Button1"));
    filaFichero->addWidget(Edit1, 1);
    filaFichero->addWidget(Button1);
    l1->addLayout(filaFichero);
    LabelHTML5 = new TLabelHTML(
        QStringLiteral("<C maroon>El fichero de destino <B>no está vacío</B>. Se recomienda "
                       "realizar una <B>copia de seguridad</B> de la empresa antes de continuar."),
        p1);
    LabelHTML5->setObjectName(QStringLiteral("LabelHTML5"));
    LabelHTML5->setWordWrap(true);
    LabelHTML5->setVisible(false);
    l1->addWidget(LabelHTML5);
    l1->addStretch(1);
    Paginas->addWidget(p1);
    // Fires for typed text and for the setText after "Examinar" alike, so both ways of giving the
    // file update the button.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { HabilitarSiguiente(); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        const QString f = ElegirFichero(this);
        // An empty name means that the file dialog was cancelled; the path already in the edit
        // stays.
        if (!f.isEmpty())
            Edit1->setText(f);
    });
    // A callable member, read at the moment of the click, so assigning another function replaces
    // the file dialog.
    ElegirFichero = [](QWidget *padre) {
        return QFileDialog::getOpenFileName(padre, QStringLiteral("Abrir"), QString(),
                                            QStringLiteral("Textos (*.txt *.csv *.tab);;"
                                                           "Todos los ficheros (*)"));
    };

    // Page 2: the first lines, or why the file is no list.
    auto *p2 = new QWidget(Paginas);
    auto *l2 = new QVBoxLayout(p2);
    GroupBox1 = new QGroupBox(QStringLiteral("Estos son los primeros registros del fichero de "
                                             "origen"),
                              p2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *lg = new QVBoxLayout(GroupBox1);
    HintStringGrid1 = Rejilla(GroupBox1, "HintStringGrid1", 0, 0);
    lg->addWidget(HintStringGrid1);
    l2->addWidget(GroupBox1, 1);
    LabelFormato = new TLabelHTML(TextoFormatoInvalido, p2);
    LabelFormato->setObjectName(QStringLiteral("LabelFormato"));
    LabelFormato->setWordWrap(true);
    l2->addWidget(LabelFormato);
    l2->addStretch(0);
    Paginas->addWidget(p2);

    // Page 3: the assignments.
    auto *p3 = new QWidget(Paginas);
    auto *l3 = new QVBoxLayout(p3);
    auto *filaMuestra = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("<"), p3);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setToolTip(QStringLiteral("Línea anterior"));
    Button3 = new QPushButton(QStringLiteral(">"), p3);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setToolTip(QStringLiteral("Línea siguiente"));
    HintStringGrid2 = Rejilla(p3, "HintStringGrid2", 0, 0);
    // One row only: this grid shows a single record at a time, and Button2 and Button3 step
    // through the records read.
    HintStringGrid2->setRowCount(1);
    // Room for one row, a horizontal scroll bar under it and 6 pixels more: with a 24-pixel row
    // and a 16-pixel bar the height is 46.
    HintStringGrid2->setFixedHeight(
        HintStringGrid2->verticalHeader()->defaultSectionSize() +
        HintStringGrid2->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6);
    filaMuestra->addWidget(Button2);
    filaMuestra->addWidget(HintStringGrid2, 1);
    filaMuestra->addWidget(Button3);
    l3->addLayout(filaMuestra);
    // The fixed column holds the titles of the destination fields and the other one what the
    // sample record would give them. Row i belongs to campos_[i] and asignaciones_[i].
    HintStringGrid3 = Rejilla(p3, "HintStringGrid3", 1, 0);
    HintStringGrid3->setColCount(2);
    HintStringGrid3->setColWidths(0, 170);
    HintStringGrid3->horizontalHeader()->setStretchLastSection(true);
    l3->addWidget(HintStringGrid3, 1);
    BtnAssign = new QPushButton(
        QStringLiteral("Asig&nar la columna seleccionada arriba a la fila seleccionada abajo"), p3);
    BtnAssign->setObjectName(QStringLiteral("BtnAssign"));
    l3->addWidget(BtnAssign);
    LabelHTML2 = new TLabelHTML(
        QStringLiteral("También puede asignar un campo del fichero de origen a la fila "
                       "correspondiente en el fichero de destino <B>arrastrando y soltando</B> "
                       "con el ratón. Tenga en cuenta que puede asignar más de un campo del "
                       "fichero de origen al mismo campo de destino para <B>concatenar datos</B>. "
                       "Para <B>borrar</B> las asignaciones realizadas a un campo de destino haga "
                       "clic en su título."),
        p3);
    LabelHTML2->setObjectName(QStringLiteral("LabelHTML2"));
    LabelHTML2->setWordWrap(true);
    l3->addWidget(LabelHTML2);
    Paginas->addWidget(p3);
    connect(Button2, &QPushButton::clicked, this, [this] { MostrarMuestra(muestra_ - 1); });
    connect(Button3, &QPushButton::clicked, this, [this] { MostrarMuestra(muestra_ + 1); });
    connect(BtnAssign, &QPushButton::clicked, this, [this] { Asignar(); });
    connect(HintStringGrid2, &QAbstractItemView::doubleClicked, this, [this] { Asignar(); });
    connect(HintStringGrid3, &QAbstractItemView::doubleClicked, this, [this] { Asignar(); });
    connect(HintStringGrid3->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int fila) { TituloPulsado(fila); });
    // Mouse and drag events of an item view are delivered to its viewport, not to the view, so the
    // filter goes there. The destination's viewport must also accept drops, or it would get no
    // drag events.
    HintStringGrid2->viewport()->installEventFilter(this);
    HintStringGrid3->viewport()->installEventFilter(this);
    HintStringGrid3->viewport()->setAcceptDrops(true);

    // Page 4: the mode and the run.
    auto *p4 = new QWidget(Paginas);
    auto *l4 = new QVBoxLayout(p4);
    LabelHTML3 = new TLabelHTML(QStringLiteral("<B>Quantoria</B> está listo para importar los "
                                               "datos.<BR>Pulse el botón <B>Importar</B> para "
                                               "proceder."),
                                p4);
    LabelHTML3->setObjectName(QStringLiteral("LabelHTML3"));
    LabelHTML3->setWordWrap(true);
    l4->addWidget(LabelHTML3);
    LabelHTML6 = new TLabelHTML(p4);
    LabelHTML6->setObjectName(QStringLiteral("LabelHTML6"));
    LabelHTML6->setWordWrap(true);
    l4->addWidget(LabelHTML6);
    RadioButton1 = new QRadioButton(QStringLiteral("S&ustituirlos por los nuevos"), p4);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // "Sustituir" is the default; Importar passes the state of this button alone to the importer,
    // the other being its opposite.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("&Conservar los antiguos"), p4);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    l4->addWidget(RadioButton1);
    l4->addWidget(RadioButton2);
    Label6 = new QLabel(p4);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setVisible(false);
    l4->addWidget(Label6);
    LabelHTML4 = new TLabelHTML(p4);
    LabelHTML4->setObjectName(QStringLiteral("LabelHTML4"));
    LabelHTML4->setVisible(false);
    l4->addWidget(LabelHTML4);
    ListaErrores = new QPlainTextEdit(p4);
    ListaErrores->setObjectName(QStringLiteral("ListaErrores"));
    ListaErrores->setReadOnly(true);
    ListaErrores->setVisible(false);
    l4->addWidget(ListaErrores, 1);
    l4->addStretch(0);
    Paginas->addWidget(p4);

    // The buttons.
    auto *botones = new QHBoxLayout;
    BtnAnterior = new QPushButton(QStringLiteral("<<< &Anterior"), Panel1);
    BtnAnterior->setObjectName(QStringLiteral("BtnAnterior"));
    BtnSiguiente = new QPushButton(TextoSiguiente, Panel1);
    BtnSiguiente->setObjectName(QStringLiteral("BtnSiguiente"));
    BtnAyuda = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton),
                               QStringLiteral("A&yuda"), Panel1);
    BtnAyuda->setObjectName(QStringLiteral("BtnAyuda"));
    BtnAyuda->setEnabled(false); // no help content exists
    BtnCancelar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                  QStringLiteral("Cancelar"), Panel1);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setProperty("Cancel", true);
    for (QPushButton *b : {BtnAnterior, BtnSiguiente, BtnAyuda, BtnCancelar}) {
        b->setMinimumSize(81, 25);
        // In a dialog an auto-default button takes the Enter key when it has the focus. Turning
        // this off leaves Enter to the one default button, BtnSiguiente until the import ends and
        // then BtnCancelar.
        b->setAutoDefault(false);
    }
    botones->addWidget(BtnAnterior);
    botones->addWidget(BtnSiguiente);
    botones->addStretch(1);
    botones->addWidget(BtnAyuda);
    botones->addWidget(BtnCancelar);
    vertical->addLayout(botones);
    BtnSiguiente->setDefault(true);
    connect(BtnSiguiente, &QPushButton::clicked, this, [this] { Siguiente(); });
    connect(BtnAnterior, &QPushButton::clicked, this, [this] { Anterior(); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    auto *siguiente = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    // The last page is left out, so this shortcut moves between pages but cannot start the import.
    connect(siguiente, &QShortcut::activated, this, [this] {
        if (BtnSiguiente->isEnabled() && Paginas->currentIndex() < 3)
            Siguiente();
    });
    auto *anterior = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), this);
    connect(anterior, &QShortcut::activated, this, [this] {
        if (BtnAnterior->isEnabled())
            Anterior();
    });

    FijarTamanoDiseno(QSize(560, 420));
    IrAPagina(0);
}

// Gives tiNinguno while no kind is chosen. HabilitarSiguiente keeps the first page closed in that
// case, so the later pages can count on a real kind.
int TVImportar::TipoElegido() const
{
    if (rb1->isChecked())
        return tiArticulos;
    if (rb2->isChecked())
        return tiClientes;
    if (rb3->isChecked())
        return tiProveedores;
    return tiNinguno;
}

int TVImportar::Pagina() const { return Paginas->currentIndex(); }

// Takes a page from 0 to 3, with no range check. The stack must change first, because
// HabilitarSiguiente and ComprobarAsignaciones do nothing unless their own page is the current
// one.
void TVImportar::IrAPagina(int pagina)
{
    Paginas->setCurrentIndex(pagina);
    Titulo->setText(QString::fromUtf8(TitulosPaginas[pagina]));
    if (pagina == 1 && !formatoValido_)
        Titulo->setText(QStringLiteral("El formato del fichero origen no es válido"));
    BtnAnterior->setEnabled(pagina > 0);
    BtnSiguiente->setText(pagina == 3 ? TextoImportar : TextoSiguiente);
    switch (pagina) {
    case 0:
        HabilitarSiguiente();
        break;
    case 1:
        // With an invalid format the only way on is back, to choose another file.
        BtnSiguiente->setEnabled(formatoValido_);
        break;
    case 2:
        ComprobarAsignaciones();
        break;
    default:
        BtnSiguiente->setEnabled(true);
        break;
    }
}

// Opens the chosen destination table read-only just to learn whether it has records, and shows the
// backup warning if so. When the table cannot be opened the failure is shown, conDatos stays false
// and the warning is hidden; the user can still go on.
void TVImportar::TipoPulsado()
{
    const int tipo = TipoElegido();
    bool conDatos = false;
    try {
        db::Table tabla;
        tabla.open(DirDatos, TablaDestino(tipo), EtiquetaDestino(tipo),
                   db::Table::Access::ReadOnly);
        conDatos = !tabla.isEmpty();
    } catch (...) {
        MostrarFallo();
    }
    LabelHTML5->setVisible(conDatos);
    HabilitarSiguiente();
}

// Needs a kind and a path that names an existing file. The page test keeps this rule from
// overriding the state that another page gave the button.
void TVImportar::HabilitarSiguiente()
{
    if (Paginas->currentIndex() == 0)
        BtnSiguiente->setEnabled(TipoElegido() != tiNinguno && QFileInfo(Edit1->text()).isFile());
}

// Reads and decodes the whole file named in Edit1. On failure it has already told the user and
// leaves *texto untouched, so callers just return. It is called for the preview and again by
// Importar, so the import works on the content the file has at that moment.
bool TVImportar::LeerFichero(QString *texto)
{
    QFile f(Edit1->text());
    if (!f.open(QIODevice::ReadOnly)) {
        MostrarError(QStringLiteral("No se puede leer el fichero %1:\n%2")
                         .arg(QDir::toNativeSeparators(Edit1->text()), f.errorString()));
        return false;
    }
    const QByteArray bytes = f.readAll();
    // readAll has no failure result of its own: it returns the bytes it got. Without this test a
    // read broken off halfway would pass for a shorter file.
    if (f.error() != QFileDevice::NoError) {
        MostrarError(QStringLiteral("No se puede leer el fichero %1:\n%2")
                         .arg(QDir::toNativeSeparators(Edit1->text()), f.errorString()));
        return false;
    }
    *texto = DecodificarFichero(bytes);
    return true;
}

void TVImportar::Siguiente()
{
    switch (Paginas->currentIndex()) {
    case 0: {
        QString texto;
        if (!LeerFichero(&texto))
            return;
        // The separator is judged, and the preview filled, from the first 10 lines at most.
        previas_ = PrimerasLineas(texto, 10);
        const std::optional<QChar> sep = DetectarSeparador(previas_);
        formatoValido_ = sep.has_value();
        // Without a detected separator formatoValido_ is false and the semicolon only serves to
        // let PrepararVistaPrevia split the lines.
        separador_ = sep.value_or(u';');
        // Must come before MostrarMuestra, which reads registros_ and the column count of the
        // sample grid set here.
        PrepararVistaPrevia();
        const int tipo = TipoElegido();
        // compare gives non-zero when the paths differ, ignoring case. Coming back to the first
        // page and leaving it with the same kind and path therefore keeps the user's assignments;
        // a change of either resets them.
        if (tipo != ultimoTipo_ || Edit1->text().compare(ultimoFichero_, Qt::CaseInsensitive)) {
            ultimoTipo_ = tipo;
            ultimoFichero_ = Edit1->text();
            RellenarDestino();
            MostrarMuestra(0);
        } else {
            // The same file may have fewer lines now, so the sample index is clamped: with index 7
            // and 3 records it becomes 2, and with no records 0.
            MostrarMuestra(qMin(muestra_, qMax(0, int(registros_.size()) - 1)));
        }
        IrAPagina(1);
        break;
    }
    case 1:
        IrAPagina(2);
        break;
    case 2:
        // Built on leaving this page since its wording depends on the chosen kind, which can
        // change each time the user goes back.
        LabelHTML6->setCaption(
            QStringLiteral("¿Qué desea hacer con los registros de los <B>%1</B> cuyo <B>%2</B> "
                           "ya exista en la base de datos?")
                .arg(PluralDestino(TipoElegido()), NombreClaveDestino(TipoElegido())));
        IrAPagina(3);
        break;
    case 3:
        Importar();
        break;
    }
}

void TVImportar::Anterior()
{
    const int pagina = Paginas->currentIndex();
    if (pagina > 0)
        IrAPagina(pagina - 1);
}

// Splits the lines in previas_ into registros_ and sizes both grids for them. Records may differ
// in length; the longest one gives the number of columns.
void TVImportar::PrepararVistaPrevia()
{
    registros_.clear();
    // Starts at 1 so that an empty file still gives one column, and the division by columnas
    // further down is never by zero.
    int columnas = 1;
    for (const QString &l : previas_) {
        registros_.append(DividirLinea(l, separador_));
        columnas = qMax(columnas, int(registros_.last().size()));
    }
    GroupBox1->setVisible(formatoValido_);
    LabelFormato->setVisible(!formatoValido_);
    HintStringGrid1->setColCount(columnas);
    HintStringGrid1->setRowCount(qMax(1, int(registros_.size())));
    // A record shorter than the longest writes no cells past its end, so texts of an earlier file
    // must be gone before filling.
    HintStringGrid1->Vaciar();
    const QFontMetrics fm(HintStringGrid1->font());
    QList<int> anchos(columnas, 0);
    for (int f = 0; f < registros_.size(); ++f)
        for (int c = 0; c < registros_[f].size(); ++c) {
            HintStringGrid1->setCells(c, f, registros_[f][c]);
            anchos[c] = qMax(anchos[c], fm.horizontalAdvance(registros_[f][c]));
        }
    int total = 0;
    for (int c = 0; c < columnas; ++c) {
        HintStringGrid1->setColWidths(c, anchos[c] + 6);
        total += anchos[c] + 6;
    }
    // The sample grid: the same columns; spread over its width when they do not fill it.
    HintStringGrid2->setColCount(columnas);
    // With 4 columns that need 300 pixels in all and a viewport of 500, each gets 500 / 4 + 5 =
    // 130; if they need 500 or more, each keeps its own width.
    const int cliente = HintStringGrid2->viewport()->width();
    for (int c = 0; c < columnas; ++c)
        HintStringGrid2->setColWidths(c, total < cliente ? cliente / columnas + 5 : anchos[c] + 6);
}

// Starts the assignments afresh from each field's Inicial. Filling both lists here keeps them the
// same length, which the loops and index checks of the other methods rely on.
void TVImportar::RellenarDestino()
{
    campos_ = CamposDestino(TipoElegido());
    asignaciones_.clear();
    for (const TCampoDestino &c : campos_)
        asignaciones_.append(c.Inicial);
    HintStringGrid3->setRowCount(qMax(1, int(campos_.size())));
    for (int i = 0; i < campos_.size(); ++i)
        HintStringGrid3->setCells(0, i, campos_[i].Titulo);
}

// Shows, for each destination field, what the current sample record would put in it. It must run
// after every change of asignaciones_ or muestra_, since nothing else updates the second column.
void TVImportar::RefrescarDestino()
{
    const QStringList registro =
        muestra_ < registros_.size() ? registros_[muestra_] : QStringList();
    for (int i = 0; i < campos_.size(); ++i) {
        const QString valor = ValorAsignado(asignaciones_, i, registro);
        QString texto;
        // Tested before the value, so a field that keeps existing records says so even when the
        // sample gives it an empty text.
        if (ConservaExistentes(campos_[i], asignaciones_[i]))
            texto = QStringLiteral(" NUEVOS: \"%1\" · EXISTENTES: no se modifica").arg(valor);
        else if (!valor.isEmpty())
            texto = u'"' + valor + u'"';
        else
            texto = QStringLiteral(" no se modifica");
        HintStringGrid3->setCells(1, i, texto);
    }
}

void TVImportar::MostrarMuestra(int k)
{
    // Index 0 passes even without records: the sample is then shown blank and both arrows are
    // disabled. Other indexes out of range change nothing.
    if (k < 0 || (k > 0 && k >= registros_.size()))
        return;
    muestra_ = k;
    const QStringList registro = k < registros_.size() ? registros_[k] : QStringList();
    for (int c = 0; c < HintStringGrid2->ColCount(); ++c)
        HintStringGrid2->setCells(c, 0, c < registro.size() ? registro[c] : QString());
    Button2->setEnabled(k > 0);
    // With 3 records, index 1 leaves the arrow enabled (2 < 3) and index 2 disables it.
    Button3->setEnabled(k + 1 < registros_.size());
    RefrescarDestino();
}

void TVImportar::ComprobarAsignaciones()
{
    if (Paginas->currentIndex() == 2)
        BtnSiguiente->setEnabled(::ComprobarAsignaciones(campos_, asignaciones_));
}

// The common end of the button, the double clicks and the drop. A grid without a current cell or a
// drop with a negative column is ignored here, so callers need not check.
void TVImportar::AsignarA(int fila, int columna)
{
    if (fila < 0 || fila >= asignaciones_.size() || columna < 0)
        return;
    // The old assignment is passed in and replaced by the result, so a field can gather more than
    // one source column.
    asignaciones_[fila] = AsignarColumna(asignaciones_[fila], columna);
    RefrescarDestino();
    ComprobarAsignaciones();
}

void TVImportar::Asignar() { AsignarA(HintStringGrid3->Row(), HintStringGrid2->Col()); }

void TVImportar::TituloPulsado(int fila)
{
    // The grid keeps one row even when campos_ is empty, so a click on a title may have no field
    // behind it.
    if (fila < 0 || fila >= campos_.size())
        return;
    // A required field goes back to its initial assignment instead of being left empty; the others
    // lose theirs, the initial one included.
    asignaciones_[fila] = campos_[fila].Requerido ? campos_[fila].Inicial : QString();
    RefrescarDestino();
    ComprobarAsignaciones();
}

// Carries a column from the sample grid to a destination row. On the first grid it notes the press
// and starts the drag; on the second it takes over the drag events. Presses go on to the base, so
// selection and double clicks keep working.
bool TVImportar::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == HintStringGrid2->viewport()) {
        if (evento->type() == QEvent::MouseButtonPress) {
            const auto *e = static_cast<QMouseEvent *>(evento);
            const QModelIndex i = HintStringGrid2->indexAt(e->position().toPoint());
            // A press outside the cells gives -1, which stops the following moves from starting a
            // drag.
            columnaArrastre_ = i.isValid() ? i.column() : -1;
            inicioArrastre_ = e->position().toPoint();
        } else if (evento->type() == QEvent::MouseMove && columnaArrastre_ >= 0) {
            const auto *e = static_cast<QMouseEvent *>(evento);
            // The distance keeps a slightly shaky click from becoming a drag.
            if ((e->buttons() & Qt::LeftButton) &&
                (e->position().toPoint() - inicioArrastre_).manhattanLength() >=
                    QApplication::startDragDistance()) {
                auto *datos = new QMimeData;
                datos->setData(MimeColumnaImportar, QByteArray::number(columnaArrastre_));
                auto *arrastre = new QDrag(HintStringGrid2);
                arrastre->setMimeData(datos);
                // Reset before exec, which runs its own event loop until the drop; a later move
                // then needs a new press to start another drag.
                columnaArrastre_ = -1;
                arrastre->exec(Qt::CopyAction);
                return true;
            }
        }
    } else if (objeto == HintStringGrid3->viewport()) {
        switch (evento->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Enter and move events both derive from QDropEvent, so one cast serves the two.
            auto *e = static_cast<QDropEvent *>(evento);
            const QModelIndex i = HintStringGrid3->indexAt(e->position().toPoint());
            if (e->mimeData()->hasFormat(MimeColumnaImportar) && i.isValid()) {
                // The row under the pointer becomes the current one, which shows the user where
                // the column will land.
                HintStringGrid3->setRow(i.row() + HintStringGrid3->FixedRows());
                e->acceptProposedAction();
            } else {
                e->ignore();
            }
            // Stops the event here in both cases, so the view's own drag handling cannot change
            // the answer just given.
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(evento);
            const QModelIndex i = HintStringGrid3->indexAt(e->position().toPoint());
            bool ok = false;
            const int columna = e->mimeData()->data(MimeColumnaImportar).toInt(&ok);
            // Data of another kind lacks this format, so toInt works on an empty array and leaves
            // ok false.
            if (ok && i.isValid()) {
                AsignarA(i.row() + HintStringGrid3->FixedRows(), columna);
                e->acceptProposedAction();
            }
            return true;
        }
        default:
            break;
        }
    }
    return TVDialogo0::eventFilter(objeto, evento);
}

void TVImportar::MostrarCuentas(int importados, int ignorados)
{
    QString texto = QStringLiteral("<B>%1</B> registros importados").arg(importados);
    if (ignorados > 0)
        texto += QStringLiteral("<BR><B>%1</B> registros ignorados").arg(ignorados);
    LabelHTML4->setCaption(texto);
}

// Called by the importer as it advances; false asks it to stop. The screen is refreshed at most
// every 200 ms so that drawing does not slow the run, but cancelar_ is looked at on every call.
bool TVImportar::Avance(int pasada, int linea, int importados, int ignorados)
{
    // A few times a second: the counts and the window (the "Cancelar" button among it).
    if (reloj_.elapsed() >= 200) {
        reloj_.restart();
        // Pass 1 only checks lines, so it shows the line number; the counts have a meaning from
        // the next pass on.
        if (pasada == 1)
            LabelHTML4->setCaption(QStringLiteral("Comprobando la línea <B>%1</B>").arg(linea));
        else {
            Label6->setText(QStringLiteral("Importando datos..."));
            MostrarCuentas(importados, ignorados);
        }
        QApplication::processEvents();
    }
    return !cancelar_;
}

// Reads the file again and runs the importer with the separator and assignments settled on the
// earlier pages. A failure, a cancellation or erroneous lines end in reintentar, which leaves the
// page ready for another try; only a complete run goes on to open the table's window.
void TVImportar::Importar()
{
    QString texto;
    if (!LeerFichero(&texto))
        return;
    // Must be set before the run: it makes reject() ask for a stop instead of closing the dialog
    // under the importer.
    importando_ = true;
    cancelar_ = false;
    // Avance processes events during the run, so with these enabled a click could change the page
    // or start a second import inside the first.
    BtnAnterior->setEnabled(false);
    BtnSiguiente->setEnabled(false);
    LabelHTML6->setVisible(false);
    RadioButton1->setVisible(false);
    RadioButton2->setVisible(false);
    ListaErrores->setVisible(false);
    LabelHTML4->setVisible(true);
    LabelHTML4->setCaption(QString());
    Label6->setVisible(true);
    Label6->setStyleSheet(QString());
    Label6->setText(QStringLiteral("Importando datos..."));
    reloj_.start();

    TResultadoImportacion r;
    bool fallo = false;
    {
        // The block ends the wait cursor before the results are shown and the table's window
        // opens.
        TCursorEspera espera;
        try {
            TImportador importador(TipoElegido(), texto, separador_, asignaciones_,
                                   RadioButton1->isChecked());
            importador.Avance = [this](int pasada, int linea, int importados, int ignorados) {
                return Avance(pasada, linea, importados, ignorados);
            };
            r = importador.Importar();
        } catch (...) {
            fallo = true;
            // Cleared before the message, so that reject() no longer treats the run as going on.
            importando_ = false;
            MostrarFallo();
        }
    }
    importando_ = false;
    // Gives back the buttons and the choice hidden at the start. ListaErrores is left alone, so
    // the erroneous lines stay in view beside the reason.
    const auto reintentar = [this](const QString &porque) {
        Label6->setText(porque + QStringLiteral(" No se ha importado ningún registro."));
        BtnAnterior->setEnabled(true);
        BtnSiguiente->setEnabled(true);
        LabelHTML6->setVisible(true);
        RadioButton1->setVisible(true);
        RadioButton2->setVisible(true);
    };
    // Goes first because after an exception r still holds its initial values and says nothing
    // about the run. Cancellation comes before the errors, so a run stopped halfway does not show
    // a partial list of them.
    if (fallo) {
        LabelHTML4->setCaption(QString());
        reintentar(QStringLiteral("La importación no ha podido terminar."));
        return;
    }
    if (r.Cancelada) {
        LabelHTML4->setCaption(QString());
        reintentar(QStringLiteral("Importación cancelada."));
        return;
    }
    if (r.ErroresTotales > 0) {
        LabelHTML4->setCaption(
            r.ErroresTotales == 1
                ? QStringLiteral("<B>1</B> línea errónea")
                : QStringLiteral("<B>%1</B> líneas erróneas").arg(r.ErroresTotales));
        QStringList lineas;
        for (const TLineaErronea &e : r.Errores)
            lineas.append(TextoLineaErronea(e));
        // The importer may count more errors than it keeps: with 250 counted and 100 kept, the
        // last line reads "... y 150 más".
        if (r.ErroresTotales > r.Errores.size())
            lineas.append(QStringLiteral("... y %1 más").arg(r.ErroresTotales - r.Errores.size()));
        ListaErrores->setPlainText(lineas.join(u'\n'));
        ListaErrores->setVisible(true);
        reintentar(QStringLiteral("Corrija el fichero y vuelva a importarlo."));
        return;
    }
    MostrarCuentas(r.Importados, r.Ignorados);
    Label6->setText(QStringLiteral("Importación terminada"));
    Label6->setStyleSheet(QStringLiteral("color: maroon"));
    // BtnAnterior and BtnSiguiente stay disabled after a complete import, so the same file cannot
    // be imported twice from here. The cancel button is the way out, and with importando_ false it
    // closes the dialog.
    BtnCancelar->setText(QStringLiteral("Salir"));
    BtnCancelar->setDefault(true);
    AbrirVentanaFichero();
}

// Opens the browse window of the table just filled, through the launcher registered under its menu
// name. Items is indexed by the kind, so its order must match the ti constants; a negative kind
// stands for none.
void TVImportar::AbrirVentanaFichero()
{
    static const char *const Items[] = {"Articulos1", "Clientes1", "Proveedores1"};
    const int tipo = TipoElegido();
    if (tipo < 0)
        return;
    const TLanzador lanzador = Lanzador(QString::fromLatin1(Items[tipo]));
    // No launcher is registered under that name; the import is already done, so nothing is
    // reported.
    if (!lanzador.Accion)
        return;
    try {
        lanzador.Accion(nullptr);
    } catch (...) {
        MostrarFallo();
    }
}

// Reached from the cancel button and, as in any QDialog, from Esc or closing the window. During a
// run the dialog must outlive the importer, whose callback uses it, so the request is only noted.
void TVImportar::reject()
{
    if (importando_) {
        cancelar_ = true; // the run stops at its next line and rolls back
        return;
    }
    TVDialogo0::reject();
}

// Makes the dialog available under the name "Importar1"; a new one is created for each request,
// owned by the given widget.
void RegistrarImportar()
{
    RegistrarDialogo(QStringLiteral("Importar1"),
                     [](QWidget *propietario) { return new TVImportar(propietario); });
}
